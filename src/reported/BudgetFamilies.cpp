/*
 * Keeps the amounts settled with three budgets per period and adds them up the tree of rows. A row
 * stores four columns per period, and both the tree evaluation and the record exchange address
 * them by the data kinds 61 to 64. The family takes its rows from the catalogue or from the file;
 * `Parse` then completes the tree and, if `ImportWanted` agrees, fills the rows from the cash-flow
 * statement. `FNeedImportData` carries the wish for an import from construction and loading to
 * `Parse`, which clears it.
 */
#include "reported/BudgetFamilies.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "shell/ProjectCommands.h"

#include <cmath>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TInpBudgetItem, THeaderItem)
KVOR_DEFINE_OBJECT_CLASS(TGlbInpBudgetFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TInpBudgetFamily, TTreeFamily)

namespace {

// The warning of an import that found a cash-flow row of a budget row missing.
constexpr int kMissingSourceWarning = 11781;
// Files of this format and older kept the budget amounts in the cash-flow statement.
constexpr qint32 kLastFlowBudgetFormat = 31;

bool IsBudgetKind(int J)
{
    return J >= kBudgetTotal && J <= kBudgetMunicipal;
}

// The record as a budget row's period record; null for any other record.
TBudgetItemDataStruct *BudgetRecord(void *P)
{
    return CreateStructAs<TTaxItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
}

} // namespace

// ---- TInpBudgetItem -----------------------------------------------------------------------

void TInpBudgetItem::GetData(Currency &AData, int I, int J)
{
    // The column is the kind less 61: the total lies in column 0 and the municipal amount, kind
    // 64, in column 3.
    AData = I >= 1 && I <= GetRange() && IsBudgetKind(J) ? MatrixValue(I, J - kBudgetTotal) : Currency();
}

void TInpBudgetItem::SetData(Currency AData, int I, int J)
{
    // An equal amount returns here as well, so writing back an unchanged figure does not mark the
    // row as modified.
    if (I < 1 || I > GetRange() || !IsBudgetKind(J) || MatrixValue(I, J - kBudgetTotal) == AData)
        return;
    if (StoreMatrixValue(I, J - kBudgetTotal, AData))
        SetModified(true);
}

void TInpBudgetItem::Evaluate(int FromIndex, int ToIndex)
{
    // Index 0 means from the beginning, and an end beyond the range is cut: `Evaluate(0, 99)` on a
    // row of 12 periods treats periods 1 to 12.
    const int a = FromIndex == 0 ? 1 : FromIndex;
    const int n = std::min(ToIndex, GetRange());
    if (n < a)
        return;
    if (GetCount() == 0) {
        for (int p = a; p <= n; ++p) {
            // A leaf with 100 federal, 50 regional and 20 municipal stores 170, replacing whatever
            // total was set before. The value bypasses `SetData`, which would mark the row as
            // modified.
            StoreMatrixValue(p, 0, MatrixValue(p, 1) + MatrixValue(p, 2) + MatrixValue(p, 3));
            if (!EcoFlagSet(efNOCHECKDATA) && HasImport())
                ClearErrorsIn(p, p);
        }
        return;
    }
    // The children come first, because the sums below read the totals they have just computed.
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)))
            child->Evaluate(a, n);
    for (int p = a; p <= n; ++p)
        for (int kind : {kBudgetFederal, kBudgetRegional, kBudgetMunicipal, kBudgetTotal}) {
            Currency sum;
            for (int k = 0; k < GetCount(); ++k)
                if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k))) {
                    Currency v;
                    child->GetData(v, p, kind);
                    sum = sum + v;
                }
            StoreMatrixValue(p, kind - kBudgetTotal, sum);
        }
}

void TInpBudgetItem::AssignData(void *P)
{
    TBudgetItemDataStruct *r = BudgetRecord(P);
    KVOR_ASSERT(r, "TInpBudgetItem.AssignData");
    // A record dated outside the row's periods is dropped silently here, while `AskData` treats
    // such a date as a broken precondition and asserts.
    const int p = GetDateIndex(r->ItemDate);
    if (p < 1 || p > GetRange())
        return;
    for (int k = 0; k < 4; ++k)
        SetData(BudgetAmount(*r, k), p, kBudgetTotal + k);
}

void TInpBudgetItem::AskData(void *P)
{
    TBudgetItemDataStruct *r = BudgetRecord(P);
    if (!r)
        return;
    const int p = GetDateIndex(r->ItemDate);
    KVOR_ASSERT(p >= 1 && p <= GetRange(), "TInpBudgetItem.AskData");
    for (int k = 0; k < 4; ++k)
        GetData(BudgetAmount(*r, k), p, kBudgetTotal + k);
}

void TInpBudgetItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest, "TInpBudgetItem.ImproveData");
    TBudgetItemDataStruct record;
    record.ItemDate = ADate;
    AskData(&record);
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        const double rate = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        // The rate is rounded to four decimals and applied in whole numbers: 1.23456 gives the
        // factor 12346, and a raw amount of 1000000 becomes 1234600. The division cuts any
        // remainder towards zero.
        const qint64 factor = qint64(std::llround(rate * 10000));
        for (int k = 0; k < 4; ++k)
            BudgetAmount(record, k) = Currency::FromRaw(BudgetAmount(record, k).Raw() * factor / 10000);
    }
    Dest->AssignData(&record);
}

// ---- the families -------------------------------------------------------------------------

TGlbInpBudgetFamily::TGlbInpBudgetFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kBudgetGlobalNo;
}

TInpBudgetFamily::TInpBudgetFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kBudgetFamilyNo;
    FPriority = 106;
    // Version 0 lies outside the test, so only a stream of formats 1 to 31 gets its rows here and
    // asks for the import.
    if (StreamFormatVersion >= 1 && StreamFormatVersion <= kLastFlowBudgetFormat) {
        CreateItemsFromGlobalFamily(this, u"TInpBudgetItem"_s);
        FNeedImportData = true;
    }
}

void TInpBudgetFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    // Rows read from the file carry their own amounts: nothing is to be taken over.
    if (GetCount() > 0 && !(StreamFormatVersion >= 1 && StreamFormatVersion <= kLastFlowBudgetFormat))
        FNeedImportData = false;
}

void TInpBudgetFamily::Parse()
{
    // A file saved without the family gets the catalogue's rows.
    FillBudgetRowsFromCatalogue(this);
    // The catalogue's rows have to be in place before the inherited parse, and the import comes
    // after it because it writes into those rows.
    TTreeFamily::Parse();
    if (ImportWanted())
        ImportFlowData();
    FNeedImportData = false;
}

bool TInpBudgetFamily::ImportWanted()
{
    if (FNeedImportData)
        return true;
    if (GetIsNewProject() || GetSecondary())
        return false;
    // A later file imports only while its cash-flow sources survive and no
    // amount was entered here: what the user typed is never overwritten.
    bool sources = false;
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
        if (!row || row->GetImportFamily() == 0)
            continue;
        for (int p = 1; p <= GetRange(); ++p)
            for (int kind = kBudgetTotal; kind <= kBudgetMunicipal; ++kind) {
                Currency v;
                row->GetData(v, p, kind);
                if (!v.IsZero())
                    return false;
            }
        // Only the first source row of a budget row is probed, the one for the federal budget; a
        // single hit in the whole family is enough.
        sources = sources || SearchObject(row->GetImportFamily(), 0, qint16(row->GetImportIdentNo() + 1));
    }
    return sources;
}

void TInpBudgetFamily::ImportFlowData()
{
    TKvorObject *sourceFamily = nullptr;
    bool complete = true;
    const int range = GetRange();
    RunInUpdate([&] {
        for (int k = 0; k < GetCount(); ++k) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
            if (!row || row->GetImportFamily() == 0)
                continue;
            const qint16 family = row->GetImportFamily();
            qint16 ident = row->GetImportIdentNo();
            for (int kind = kBudgetFederal; kind <= kBudgetMunicipal; ++kind) {
                // The three source rows follow the import number directly: number 100 reads the
                // federal amount from 101, the regional one from 102 and the municipal one from
                // 103.
                ++ident;
                auto *source = dynamic_cast<TKvorItem *>(SearchObject(family, 0, ident));
                if (!source) {
                    AddWarningDescription(kMissingSourceWarning, 0, row->GetGroupNo(), row->GetIdentNo(),
                                          {row->GetName(), QString::number(ident)});
                    complete = false;
                    // This leaves only the update function. Amounts already taken stay in the rows
                    // and the family is still marked as modified, but the source rows are not
                    // dropped because `complete` is false.
                    return;
                }
                sourceFamily = source->DoGetFamily();
                for (int p = 1; p <= range; ++p) {
                    Currency v;
                    source->GetData(v, p, 100);
                    row->SetData(v, p, kind);
                }
                // The flag marks the row for `VmDropMarkedFlowItems`, on which the cash-flow
                // family deletes its invisible rows of group 0.
                source->SetEcoFlags(TEcoFlags{efINVISIBLE}, true);
            }
            // `ident` now stands at the third source, so this is the import number plus 10: for
            // number 100, row 110. It is marked without being read, and its absence does not stop
            // the import.
            if (auto *after = dynamic_cast<TKvorItem *>(SearchObject(family, 0, qint16(ident + 7))))
                after->SetEcoFlags(TEcoFlags{efINVISIBLE}, true);
        }
    });
    // The cash-flow rows taken over are dropped only after a complete import.
    if (auto *target = dynamic_cast<TCmdTarget *>(sourceFamily); target && complete)
        target->Perform(VmDropMarkedFlowItems, 0, 0);
    SetModified(true);
}

void TInpBudgetFamily::Evaluate(int FromIndex, int ToIndex)
{
    // Without a catalogue a family has no rows and nothing to evaluate.
    if (GetCount() == 0) {
        SetModified(false);
        return;
    }
    // A modified or open family is evaluated as a tree from its two roots. Otherwise only the rows
    // with an import source that are not exempt from checking are evaluated, one by one.
    if (GetModified() || GetInUse()) {
        for (qint16 group : {kBudgetInGroup, kBudgetOutGroup}) {
            TKvorItem *root = FindItemWord(group, 0);
            KVOR_ASSERT(root, "TInpBudgetFamily.Evaluate");
            root->Evaluate(FromIndex, ToIndex);
        }
    } else {
        for (int k = 0; k < GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(k)); row && row->GetImportFamily() != 0
                                                                     && !row->EcoFlagSet(efNOCHECKDATA))
                row->Evaluate(FromIndex, ToIndex);
    }
    SetModified(false);
}

void FillBudgetRowsFromCatalogue(TFamily *Family)
{
    auto *budget = dynamic_cast<TInpBudgetFamily *>(Family);
    if (!budget || budget->GetCount() > 0 || !budget->SearchObject(kBudgetGlobalNo, 0, 0))
        return;
    CreateItemsFromGlobalFamily(budget, u"TInpBudgetItem"_s);
}

namespace {

// One message is held in two parts under consecutive numbers. The parameters fill the placeholders
// across both: the row's name in the first, the number of the absent source row in the second.
const bool kBudgetFamiliesTexts = RegisterStringResources({
    {kMissingSourceWarning,
     u"Данные статьи \"%s\" расчетов с бюджетом не перенесены из отчета о движении денежных средств:"_s},
    {kMissingSourceWarning + 1, u" в нем нет строки %s. Введите суммы расчетов с бюджетом вручную."_s},
});

} // namespace
