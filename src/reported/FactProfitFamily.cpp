/*
 * Brings the stored profit rows up to the expected set and computes the profit total from them.
 * Parse adjusts the rows to the project type and file version, lets the base class link the tree,
 * and only then looks up the root and attaches the evaluators. Evaluate starts at the root, whose
 * evaluator runs the rows below it before adding them up.
 */
#include "reported/FactProfitFamily.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "economics/OneDataItems.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TFactProfitFamily, TTreeFamily)

namespace {

constexpr qint16 kProfitGroup = 128;
constexpr qint16 kPaymentsGroup = 2048;
constexpr qint16 kOtherPaymentsIdent = 10;
constexpr qint16 kOtherActivityGroup = 4096;

// The profit total: the other activities and the sales result first (from
// period 0 when asked), then the other children; the total adds them up,
// negative rows subtracted.
void DoEvaluateTotal(TKvorItem *Root, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Root != nullptr, "DoEvaluateTotal");
    // These two rows must exist, and they receive the range as the caller gave it, before it is
    // raised to period 1.
    for (auto [group, ident] : {std::pair{kOtherActivityGroup, qint16(0)}, std::pair{kProfitGroup, qint16(1)}}) {
        auto *row = dynamic_cast<TKvorItem *>(Root->SearchObject(Root->GetFamilyNo(), group, ident));
        KVOR_ASSERT(row != nullptr, "DoEvaluateTotal");
        row->Evaluate(FromIndex, ToIndex);
    }
    FromIndex = std::max(FromIndex, 1);
    // The children are gathered before any of them is evaluated, and the same list then serves the
    // totals.
    std::vector<TKvorItem *> children;
    for (int i = 0; i < Root->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Root->GetItems(i)))
            children.push_back(child);
    // Rows of the profit group are passed over because the sales result was evaluated above.
    for (TKvorItem *child : children)
        if (child->GetGroupNo() != kProfitGroup)
            child->Evaluate(FromIndex, ToIndex);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        // A sales result of 500 and a row of 120 flagged negative give a total of 380.
        Currency total;
        for (TKvorItem *child : children) {
            const Currency s = child->GetSValue(t);
            total = child->EcoFlagSet(efNEGATIVE) ? total - s : total + s;
        }
        Root->SetSValue(t, total);
    }
}

} // namespace

TFactProfitFamily::TFactProfitFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kFactProfitFamily;
    FPriority = 102;
}

// Asserts instead of returning null, so callers can use the result at once.
TKvorItem *TFactProfitFamily::Required(qint16 AGroupNo, qint16 AIdentNo)
{
    TKvorItem *row = FindItemWord(AGroupNo, AIdentNo);
    KVOR_ASSERT(row != nullptr, "TFactProfitFamily.Parse");
    return row;
}

// Must run before the base Parse, so that a row made here is linked together with those read from
// the file.
void TFactProfitFamily::UpgradeProfitItems()
{
    TKvorItem *payments = FindItemWord(kPaymentsGroup, kOtherPaymentsIdent);
    if (GetProjectType() == ptFactMP) {
        // For this project type the row is flagged as deleted, not freed; for the others it is
        // created if missing.
        if (payments)
            payments->SetEcoFlags(TEcoFlags{efDELETED}, true);
    } else if (!payments) {
        TKvorObject *made = CreateNewKvorObject(u"TEcoItem"_s);
        auto *row = dynamic_cast<TKvorItem *>(made);
        if (!row) {
            // Nothing else refers to the object yet, so it is freed before the exception leaves.
            delete made;
            throw EAssertionFailed(u"Assertion failure (TFactProfitFamily.UpgradeProfitItems)"_s);
        }
        TEcoItemCreateStruct record;
        record.ItemGroupNo = kPaymentsGroup;
        record.ItemIdentNo = kOtherPaymentsIdent;
        record.ItemName = u"Прочие платежи из прибыли"_s;
        // The stored flag word 609: total, no editing, no sub-rows, no renaming.
        record.ItemEcoFlags = TEcoFlags{efTOTAL, efNOEDIT, efNOADDSUBITEMS, efNONAMEEDIT};
        // The parent is the root (128, 0), so the new row becomes one of the children the profit
        // total adds up.
        record.ItemParentGroupNo = kProfitGroup;
        record.ItemParentIdentNo = 0;
        record.ItemImportFamily = 107;
        record.ItemImportGroupNo = 11;
        record.ItemImportIdentNo = 1440;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
    const qint32 version = ReadingFormatVersion();
    // Only files of formats 1 to 23 lose these three payment rows and have the other activities
    // renamed. A row that is absent is no trouble, since deleting null does nothing.
    if (version >= 1 && version <= 23) {
        for (qint16 ident : {qint16(11), qint16(12), qint16(0)})
            delete FindItemWord(kPaymentsGroup, ident);
        if (TKvorItem *other = FindItemWord(kOtherActivityGroup, 0))
            other->SetName(u"Прочая деятельность"_s);
    }
}

void TFactProfitFamily::Parse()
{
    RunInUpdate([&] {
        UpgradeProfitItems();
        TTreeFamily::Parse();
        // Looked up after linking; without a root of the right class Parse fails here, and
        // Evaluate relies on the pointer.
        FRootItem = dynamic_cast<TCustomEcoItem *>(Required(kProfitGroup, 0));
        KVOR_ASSERT(FRootItem != nullptr, "TFactProfitFamily.Parse");
        FRootItem->SetOnEvaluate(DoEvaluateTotal);
        Required(kProfitGroup, 1)->SetOnEvaluate(SumEcoItemEvaluate);
        if (GetProjectType() == ptFactMP)
            for (auto [group, ident] : {std::pair{kOtherActivityGroup, qint16(0)}, std::pair{qint16(64), qint16(1)}})
                Required(group, ident)->SetImportGroupNo(111);
    });
}

void TFactProfitFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    try {
        RunInUpdate([&] { FRootItem->Evaluate(std::max(FromIndex, 1), ToIndex); });
    } catch (...) {
        // The flag is cleared on failure too, so the evaluation is not tried again until something
        // marks the family as modified or it is in use.
        SetModified(false);
        throw;
    }
    SetModified(false);
}

TFamilyNumbers TFactProfitFamily::GetWatchedFamilies()
{
    TFamilyNumbers watched;
    // Costs and revenue belong here because the sales result sums rows linked in from those
    // families.
    for (qint16 family : {kFactCostsFamily, kFactGainFamily, qint16(105)})
        watched.Include(quint8(family));
    return watched;
}
