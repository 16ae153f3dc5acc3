/*
 * Binds the fixed-asset tree together, evaluates it and compares its opening values with the
 * balance. LoadTailFromStream brings old rows to the present form and notes the file's version;
 * Parse then finds the standard rows and builds the total FRoot, without which Evaluate cannot
 * run. Evaluate takes the main row first and the total after it, and a run from period 0 adds the
 * balance check. FRoot stands outside the row list, so FindItemWord answers for its key
 * separately.
 */
#include "assets/FundsFamily.h"

#include "assets/AssetValues.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/OldInvestConversions.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;
using AssetValues::ScaledWhole;

namespace {

const QString kStartTable = u"Остаточная стоимость %1, указанная в таблице \"Основные средства на начало планирования\" (%.3n %s), "_s;
const QString kOpf = u"действующих основных средств"_s;
const QString kNonOpf = u"нематериальных активов"_s;
const QString kLess = u"меньше заданной в исходном балансе величины (%.3n %s) на %.3n %s."_s;
const QString kMore = u"превышает заданную в исходном балансе величину (%.3n %s) на %.3n %s."_s;

// The first placeholder is filled here, once; the number and currency placeholders stay for
// CheckBalance, whose argument lists must keep their order. The strings above have to be defined
// first, as constants of one source file are initialised in order.
const bool kFundsFamilyTexts = RegisterStringResources({
    {11001, kStartTable.arg(kOpf) + kLess},
    {11011, kStartTable.arg(kOpf) + kMore},
    {11021, kStartTable.arg(kNonOpf) + kLess},
    {11031, kStartTable.arg(kNonOpf) + kMore},
});

} // namespace

TFundsFamily::TFundsFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kFundsFamilyNo;
    FPriority = 25;
}

// Defined here because the header only declares TTotalFundsItem, and the unique_ptr needs the full
// type to delete it.
TFundsFamily::~TFundsFamily() = default;

TFamilyNumbers TFundsFamily::GetWatchedFamilies()
{
    TFamilyNumbers watched;
    for (int n : {26, 29, 104})
        watched.Include(quint8(n));
    return watched;
}

// A dirty row marks its family dirty, but a cleared mark does not travel by itself, so the rows
// are cleared one by one.
void TFundsFamily::AfterDirtyCleared()
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *item = dynamic_cast<TKvorItem *>(GetItems(k)))
            item->SetDirty(false);
}

TKvorItem *TFundsFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == kFundsGroup && AIdentNo == 12 && FRoot)
        return FRoot.get();
    return TTreeFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TFundsFamily::Parse()
{
    RunInUpdate([&] {
        TTreeFamily::Parse();
        AssignStdItem(kFundsGroup, 0, FMainItem);
        AssignStdItem(kFundsGroup, 900, FNonOPF);
        AssignStdItem(kFundsGroup, 100, FLandItem);
        // The old total goes before the new one is built; assigning alone would let two rows with
        // the same key exist for a moment.
        FRoot.reset();
        FRoot = std::make_unique<TTotalFundsItem>(this);
        // FRoot is held by the unique_ptr. Left in the list, it would turn up as an ordinary row
        // in the loops over GetItems.
        RemoveItemFromList(FRoot.get());
        FRoot->SetMainItem(FMainItem);
        FRoot->Init(nullptr);
        // Files before version 25 kept acquisitions of land that were never bought.
        if (FReadVersion >= 1 && FReadVersion <= 24)
            for (int k = FLandItem->GetCount() - 1; k >= 0; --k) {
                // The loop runs from the end because deleting a row shortens the list it walks.
                auto *row = dynamic_cast<TNewFundsItem *>(FLandItem->GetItems(k));
                if (!row || !row->InvestSt())
                    continue;
                Currency bought;
                for (int i = 1; i <= GetRange(); ++i)
                    bought += KindOf(row->InvestSt(), i, 10);
                if (bought.IsZero())
                    delete row;
            }
        // The clean-up belongs to the first Parse after reading. Without this reset a later Parse
        // would also delete new plots that have no purchase yet.
        FReadVersion = 0;
    });
}

void TFundsFamily::Evaluate(int FromIndex, int)
{
    if (!GetModified() && !GetInUse())
        return;
    KVOR_ASSERT(FMainItem != nullptr && FRoot != nullptr, "TFundsFamily.Evaluate");
    // The end index passed in is ignored: each period starts from the closing values of the one
    // before, so a change reaches to the end of the range.
    const int range = GetRange();
    RunInUpdate([&] {
        FMainItem->Evaluate(FromIndex, range);
        FRoot->Evaluate(FromIndex, range);
        SetModified(false);
        // The balance check looks at opening values alone, so a run that starts at a later period
        // keeps its earlier result and messages.
        if (FromIndex != 0)
            return;
        ClearErrorsIn(0, 0, 0, 0);
        CheckBalance(FMainItem, 1220, 11001, 11011, FNonOPF, FLandItem);
        CheckBalance(FNonOPF, 1100, 11021, 11031, nullptr, nullptr);
    });
}

void TFundsFamily::CheckBalance(TKvorItem *Group, int Line, int Less, int More, TKvorItem *Minus1, TKvorItem *Minus2)
{
    // A variant whose opening balance lacks the line has nothing to compare with.
    auto *line = dynamic_cast<TKvorObject *>(SearchObject(eco::kBalanceFamily, 0, qint16(Line)));
    if (!line)
        return;
    // The main row's residual includes intangibles and land, which are taken off here: 1000 less
    // 150 and 50 is compared as 800. A group marked deleted is not subtracted.
    Currency f = KindOf(Group, 0, 4);
    for (TKvorItem *minus : {Minus1, Minus2})
        if (minus && !minus->FlagSet(kFlagDeleted))
            f -= KindOf(minus, 0, 4);
    Currency b = KindOf(line, 0, 0);
    if (f == b)
        return;
    // The values are compared again after scaling. If the difference disappears in the plan's
    // unit, neither branch below reports it.
    f = ScaledWhole(this, f);
    b = ScaledWhole(this, b);
    const QString money = GetScaledCurrencyName().toLower();
    // Filed with the family's own key (0, 0) so that the next full check clears them.
    if (b > f)
        AddErrorDescription(Less, 0, 0, 0, {f, money, b, money, b - f, money});
    else if (f > b)
        AddErrorDescription(More, 0, 0, 0, {f, money, b, money, f - b, money});
}

// Returns a free ident. For 0 it tries the hundreds from 100 up, passing over 900, until one has
// no row in its whole block; for a group it takes the highest child ident plus one, not counting
// 900.
qint16 TFundsFamily::GetNextUserIdent(qint16 Ident)
{
    int n = Ident;
    if (TKvorItem *group = TTreeFamily::FindItemWord(kFundsGroup, Ident))
        for (int k = 0; k < group->GetCount(); ++k)
            if (auto *c = dynamic_cast<TKvorItem *>(group->GetItems(k)); c && c->GetIdentNo() > n && c->GetIdentNo() != 900)
                n = c->GetIdentNo();
    const auto anyIn = [&](int From, int To) {
        for (int k = 0; k < GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
                row && row->GetGroupNo() == kFundsGroup && row->GetIdentNo() >= From && row->GetIdentNo() <= To)
                return true;
        return false;
    };
    if (Ident == 0) {
        do {
            n += 100;
            if (n == 900)
                n += 100;
        } while (anyIn(n, n + 99));
        return qint16(n);
    }
    ++n;
    // A full block must not run into the next hundred. After child 299, n is 300; if the highest
    // ident above it is 900, the result is (900 + 100) / 100 = 10, so 1001. With nothing above, it
    // is 301.
    if (n % 100 == 0) {
        int above = 0;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
                row && row->GetGroupNo() == kFundsGroup && row->GetIdentNo() > n)
                above = std::max<int>(above, row->GetIdentNo());
        if (above == 0) {
            ++n;
        } else {
            int hundreds = (above + 100) / 100;
            if (hundreds == 9)
                hundreds = 10;
            n = hundreds * 100 + 1;
        }
    }
    return qint16(n);
}

void TFundsFamily::Reorder(int &Index)
{
    // A family not linked yet (a template being written) finds its main row by key.
    TKvorItem *main = FMainItem ? FMainItem : TTreeFamily::FindItemWord(kFundsGroup, 0);
    if (main)
        main->Reorder(Index);
    else
        TTreeFamily::Reorder(Index);
}

// Moves the land group and the rows below it together. The children name their parent by group and
// ident, so changing the group row alone would cut them off.
void TFundsFamily::MoveOldLandRows()
{
    if (TKvorItem *land = TTreeFamily::FindItemWord(kInvestGroup, 100)) {
        land->SetGroupNo(kFundsGroup);
        land->TKvorItem::SetFlags(land->GetFlags() | kFundsLand);
    }
    for (int k = GetCount() - 1; k >= 0; --k) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
        if (row && row->GetGroupNo() == kInvestGroup && row->GetParentIdentNo() == 100) {
            row->SetParentGroupNo(kFundsGroup);
            row->TKvorItem::SetFlags(row->GetFlags() | kFundsLand);
        }
    }
}

void TFundsFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    // Parse runs later and needs to know which version the rows came from, so the number is kept
    // in the family.
    FReadVersion = StreamFormatVersion;
    const int version = ReadingFormatVersion();
    if (version < 14)
        ConvertOldInvestmentsWith(this);
    if (version <= 24)
        MoveOldLandRows();
}

void FillFundsFamilyRows(TFamily *Family)
{
    auto *funds = dynamic_cast<TFundsFamily *>(Family);
    if (!funds || funds->TTreeFamily::FindItemWord(kFundsGroup, 0))
        return;
    struct Row {
        qint16 Ident;
        quint32 Flags;
        const char16_t *Name;
    } rows[] = {
        {0, kFundsSystem, u"Основные средства, всего"},
        {100, kFundsGroupRow | kFundsLand, u"Земельные участки"},
        {900, kFundsGroupRow, u"Нематериальные активы"},
    };
    for (const Row &r : rows) {
        auto *row = new TSubTotalFundsItem(funds);
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        record.ItemGroupNo = kFundsGroup;
        record.ItemIdentNo = r.Ident;
        record.ItemName = QString::fromUtf16(r.Name);
        record.ItemFlags = r.Flags;
        record.ItemOptions = TItemOptions{pioMainWork};
        record.ItemParentGroupNo = r.Ident == 0 ? 0 : kFundsGroup;
        record.ItemOrder = r.Ident;
        // CreateParam takes an untyped pointer and reads it back as TKvorCreateStruct, so the
        // record has to be passed as a pointer to that base.
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}

KVOR_DEFINE_OBJECT_CLASS(TFundsFamily, TTreeFamily)
