/*
 * Fills and maintains three plan sections: other income and expenses, other cash flows, and
 * opening debts with their repayment. Parse links the rows of a section and keeps pointers to its
 * main ones; Evaluate then writes figures read from other sections and has the totals recomputed,
 * so the pointers come from the last Parse. Two row lists also hold rows that belong elsewhere:
 * the expenses list taxes of the tax section, and the partner debt sum refers to two rows kept
 * under other parents. Those guests are taken out before each new Parse and in the destructors.
 * Loading converts files of older formats after the rows are read, and cloning adjusts the copy to
 * the settings of its destination.
 */
#include "assets/OperationFamilies.h"

#include "assets/AssetValues.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "partners/DebtItems.h"
#include "partners/PayDebtsItems.h"
#include "shell/ProjectCommands.h"

#include <memory>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;

namespace {

constexpr qint16 kLoanServFamilyNo = 30;
constexpr qint16 kCostFamilyNo = 21;
// Groups from this number up hold partner debt rows; lower groups hold the catalogue rows. Reading
// and plan conversion both branch on it.
constexpr qint16 kPartnerDebtGroup = 12000;

// The constant exists for its initialiser, which registers the message text at program start,
// before TCrdReturnFamily::Evaluate can report error 11355. The two placeholders take the amount
// and the currency name, in that order.
const bool kOperationFamiliesTexts = RegisterStringResources({
    {11355, u"Сумма акцизов, приходящаяся на остатки материальных ресурсов на начало планирования, превышает величину "
            u"по строке \"НДС по приобретенным ценностям\" исходного баланса на %.3n %s (см. \"Исходный баланс\", "
            u"\"Материальные ресурсы. Акцизные платежи\")."_s},
});

bool Deleted(TKvorItem *Row)
{
    return Row->FlagSet(kFlagDeleted);
}

// Accepts null because callers pass GetParent() straight in.
void Undelete(TKvorItem *Row)
{
    if (Row && Deleted(Row))
        Row->SetFlags(kFlagDeleted, false);
}

// Null means either that nothing was found or that the object found is not a row, so callers can
// treat both as a section this variant does not have.
TKvorItem *FindRow(TKvorObject *From, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(From->SearchObject(Family, Group, Ident));
}

// For rows the calculation cannot go on without; Place names the operation for the failed check.
// Optional rows go through FindRow instead.
TKvorItem *RequireRow(TKvorObject *From, qint16 Family, qint16 Group, qint16 Ident, const char *Place)
{
    TKvorItem *row = FindRow(From, Family, Group, Ident);
    AssetValues::Require(row != nullptr, Place);
    return row;
}

bool ProductionOrAgro(TKvorObject *Object)
{
    const TCalcType kind = Object->GetEntType();
    return kind == etPRODUCTION || kind == etAGRO;
}

// A value divided by the display scale, to four decimals.
Currency ScaledToObject(TKvorObject *Object, Currency Value)
{
    // A scale of zero or less counts as 1, which keeps the division below defined.
    const double scale = Object->GetScaleValue() > 0 ? Object->GetScaleValue() : 1.0;
    // Raw units are ten-thousandths, hence the factor 10000. With scale 1000, 1234.56 becomes
    // 12345.6, rounds to 12346 and stands for 1.2346.
    return Currency::FromRaw(RoundHalfEvenToInt64(Value.ToLongDouble() * 10000 / scale));
}

// Whether every child of a row is deleted (a row without children counts).
bool NoChildLeft(TKvorItem *Row)
{
    // Children that are not rows are passed over and do not keep the parent visible.
    for (int k = 0; k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)); child && !Deleted(child))
            return false;
    return true;
}

// Parse of the opening debts section installs this as the evaluation of (24, 310). It starts at
// period 1 whatever the caller asks, so it leaves the opening column alone, and a row without
// children gets zeros.
void SumOfPartnerDebts(TKvorItem *Item, int FromIndex, int ToIndex)
{
    for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i) {
        Currency sum;
        for (int k = 0; k < Item->GetCount(); ++k)
            sum += KindOf(Item->GetItems(k), i, 73);
        Item->SetSValue(i, sum);
    }
}

} // namespace

KVOR_DEFINE_OBJECT_CLASS(TOperationFamily, TTreeFamily)
KVOR_DEFINE_OBJECT_CLASS(TOtherOperationFamily, TByGlbFamily)
KVOR_DEFINE_OBJECT_CLASS(TCrdReturnFamily, TByGlbFamily)
KVOR_DEFINE_OBJECT_CLASS(TGlbOtherOperationFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TGlbCrdReturnFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TGlbAbolishFamily, TFamily)

// ---- other income and expenses -----------------------------------------------------------------

TOperationFamily::TOperationFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kOperationFamilyNo;
    FPriority = 65;
}

TOperationFamily::~TOperationFamily()
{
    // Must happen in this body: the expenses row is looked up through the base class, whose
    // destructor runs afterwards.
    ReleaseTaxRows();
    // The tax section sums (16, 4) into its VAT base without owning it. The
    // variant has already let go of a section it is freeing: it is asked
    // through the variant the section was linked in, which still lists the
    // tax section unless that went first (and its base with it).
    TKvorObject *variant = Owner() ? Owner() : FVariant;
    if (TKvorItem *own = TTreeFamily::FindItemWord(16, 4); own && variant)
        if (auto *base = dynamic_cast<TKvorItem *>(variant->SearchObject(eco::kTaxesFamily, 2048, 0)))
            base->RemoveFromList(own);
}

TKvorItem *TOperationFamily::Expenses()
{
    TKvorItem *row = TTreeFamily::FindItemWord(32, 0);
    AssetValues::Require(row != nullptr, "TOperationFamily.Parse");
    return row;
}

// FTaxRows is the record of which children of (32, 0) are borrowed. Only those are taken out, so
// the section's own expenses stay, and calling it again with an empty record does nothing.
void TOperationFamily::ReleaseTaxRows()
{
    if (FTaxRows.empty())
        return;
    if (TKvorItem *expenses = TTreeFamily::FindItemWord(32, 0))
        for (TKvorItem *row : FTaxRows)
            expenses->RemoveFromList(row);
    FTaxRows.clear();
}

void TOperationFamily::Parse()
{
    RunInUpdate([this] {
        // Makes Parse repeatable: the base links only the section's own rows, and the loop below
        // starts from an empty FTaxRows instead of listing the same taxes twice.
        ReleaseTaxRows();
        FVariant = Owner();
        // This row goes before the base class links the tree, so nothing is linked to it.
        if (TKvorItem *old = TTreeFamily::FindItemWord(32, 35))
            delete old;
        TTreeFamily::Parse();
        FOperRoot = nullptr;
        AssignStdItem(48, 0, FOperRoot);
        TKvorItem *expenses = Expenses();
        // The taxes charged to the financial result are listed among the
        // expenses; the tax section keeps them.
        if (TKvorItem *finTax = FindRow(this, eco::kTaxesFamily, 48, 35))
            for (int k = 0; k < finTax->GetCount(); ++k)
                if (auto *tax = dynamic_cast<TKvorItem *>(finTax->GetItems(k))) {
                    // The number of taxes placed so far is the next position, so three taxes land
                    // at 0, 1 and 2, in the tax section's order and ahead of the section's own
                    // expenses.
                    expenses->Insert(std::min(int(FTaxRows.size()), expenses->GetCount()), tax);
                    FTaxRows.push_back(tax);
                }
        // Each Parse hides both sale rows again for this kind of plan. The next EvaluateAssetSales
        // brings back the one that receives a non-zero figure.
        if (GetEntType() == etOTHER)
            for (auto [group, ident] : {std::pair<qint16, qint16>{16, 26}, {32, 27}})
                if (TKvorItem *row = TTreeFamily::FindItemWord(group, ident))
                    row->SetFlags(kFlagDeleted, true);
        // EvaluateCurrencyDifferences fills these two rows only when the currency is the rouble.
        // In another currency nothing here computes them, so a variant with a negative number
        // opens them for typing.
        const int number = GetVarNum();
        if (number < 0 && !GetCurrencyIsRouble())
            for (auto [group, ident] : {std::pair<qint16, qint16>{16, 32}, {32, 34}})
                if (TKvorItem *row = TTreeFamily::FindItemWord(group, ident))
                    row->SetFlags(eco::kNotEditableFlag, false);
        // In a variant with a positive number these standard rows become user rows: a visible one
        // gets the next free user number of its group, and one already marked deleted is really
        // removed. Afterwards the old numbers are no longer found, so a later Parse has nothing to
        // repeat.
        if (number > 0)
            for (auto [group, ident] :
                 {std::pair<qint16, qint16>{16, 12}, {16, 28}, {32, 13}, {32, 29}})
                if (TKvorItem *row = TTreeFamily::FindItemWord(group, ident)) {
                    if (Deleted(row))
                        delete row;
                    else
                        row->SetIdentNo(GetNextUserIdent(group));
                }
    });
}

// Numbering walks down from the result row. Before the first Parse there is no such row and the
// base class does the work.
void TOperationFamily::Reorder(int &Index)
{
    if (FOperRoot)
        FOperRoot->Reorder(Index);
    else
        TTreeFamily::Reorder(Index);
}

// The investment section is among the watched ones because EvaluateLoanCosts asks it whether
// building goes on, which decides where capitalised interest is charged.
TFamilyNumbers TOperationFamily::GetWatchedFamilies()
{
    TFamilyNumbers watched;
    watched.Include(quint8(kInvestFamilyNo));
    watched.Include(quint8(29));
    return watched;
}

void TOperationFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!(GetModified() || GetInUse()))
        return;
    // Period 0 is the opening state and has no income or expenses to compute, so a request for 0
    // to 12 fills 1 to 12.
    const int from = FromIndex == 0 ? 1 : FromIndex;
    RunInUpdate([&] {
        // A plan of other activities keeps its rows of the sale result
        // deleted until a sale gives them a figure: the fixed assets it
        // sells leave its balance too, so the result must reach its profit.
        EvaluateAssetSales(from, ToIndex);
        EvaluateLoanCosts(from, ToIndex);
        // The order of the conditions matters: EvaluateCurrencyDifferences also fills the rows, so
        // it has to stand before the GetInUse test, which could otherwise skip it. The views are
        // told to refresh only when a row appeared or vanished, since new figures alone do not
        // change the list of rows.
        if (GetCurrencyIsRouble() && EvaluateCurrencyDifferences() && !GetInUse())
            if (TKvorObject *owner = Owner())
                owner->Perform(VmFamilyViewsUpdate, quint16(kOperationFamilyNo),
                               intptr_t(static_cast<TKvorObject *>(this)));
        // Comes after the three fillers, as the totals under the root are built from the rows they
        // have just written.
        if (FOperRoot)
            FOperRoot->Evaluate(from, ToIndex);
        // Reached only when everything above succeeded; after an exception the section still
        // counts as modified and is evaluated again.
        SetModified(false);
    });
}

// Splits the net sale result of each period between an income row and a loss row, so at most one
// of them is non-zero. With 500 from the fixed assets and -800 from the materials the net is -300:
// income gets 0 and loss gets 300. Expenses are kept as positive amounts, hence the sign change.
void TOperationFamily::EvaluateAssetSales(int FromIndex, int ToIndex)
{
    // Sections a variant of this kind does not keep leave the rows as they are.
    TKvorItem *assets = FindRow(this, kFundsFamilyNo, 8192, 0);
    if (!assets)
        return;
    // Only production and agricultural plans add the sale of materials; for other kinds the
    // pointer stays null and the fixed assets alone count.
    TKvorItem *materials = ProductionOrAgro(this) ? FindRow(this, kCostFamilyNo, 2, 91) : nullptr;
    TKvorItem *income = RequireRow(this, kOperationFamilyNo, 16, 26, "TOperationFamily.Evaluate");
    TKvorItem *loss = RequireRow(this, kOperationFamilyNo, 32, 27, "TOperationFamily.Evaluate");
    for (int i = FromIndex; i <= ToIndex; ++i) {
        Currency v = KindOf(assets, i, 60);
        if (materials)
            v += KindOf(materials, i, 60);
        if (v >= Currency()) {
            income->SetSValue(i, v);
            loss->SetSValue(i, Currency());
            // A zero result writes zeros but does not bring a hidden row back.
            if (v > Currency())
                Undelete(income);
        } else {
            income->SetSValue(i, Currency());
            loss->SetSValue(i, -v);
            Undelete(loss);
        }
    }
}

// Each of the two cost rows takes its current interest plus, outside building periods, the
// interest that would otherwise be capitalised. With 100 and 40 the row shows 140, or 100 while
// building goes on. A variant without the loan section leaves the rows as they are, while a
// missing investment section means nothing is ever being built.
void TOperationFamily::EvaluateLoanCosts(int FromIndex, int ToIndex)
{
    TKvorItem *investments = FindRow(this, kInvestFamilyNo, 4096, 0);
    if (!FindRow(this, kLoanServFamilyNo, 0, 21))
        return;
    const auto loan = [this](qint16 Ident) {
        return RequireRow(this, kLoanServFamilyNo, 0, Ident, "TOperationFamily.Evaluate");
    };
    struct Cost {
        TKvorItem *Row;
        TKvorItem *Interest;
        TKvorItem *Capitalised;
    } costs[] = {
        {RequireRow(this, kOperationFamilyNo, 32, 20, "TOperationFamily.Evaluate"), loan(21), loan(19)},
        {RequireRow(this, kOperationFamilyNo, 32, 21, "TOperationFamily.Evaluate"), loan(22), loan(20)},
    };
    for (int i = FromIndex; i <= ToIndex; ++i) {
        // Interest on investment loans is an expense while nothing is being built.
        const bool building = investments && KindOf(investments, i, 12) != Currency();
        for (const Cost &c : costs)
            c.Row->SetSValue(i, c.Interest->GetSValue(i) + (building ? Currency() : c.Capitalised->GetSValue(i)));
    }
    // The test covers the whole plan even when only some periods were recomputed, because the row
    // is shown or hidden as a whole. This step only reveals rows; a cost that falls back to zero
    // does not hide its row again.
    const int range = GetRange();
    for (const Cost &c : costs)
        if (Deleted(c.Row)) {
            Currency sum;
            for (int i = 1; i <= range; ++i)
                sum += c.Row->GetSValue(i);
            if (sum > Currency())
                Undelete(c.Row);
        }
}

// Splits the signed differences of the loan section into income and expense: 50 goes to income as
// 50, -20 to expense as 20. It always runs over the full range instead of the span being
// evaluated, since whether the rows are shown depends on all periods together.
bool TOperationFamily::EvaluateCurrencyDifferences()
{
    TKvorItem *source = FindRow(this, kLoanServFamilyNo, 0, 33);
    if (!source)
        return false;
    TKvorItem *income = RequireRow(this, kOperationFamilyNo, 16, 32, "TOperationFamily.Evaluate");
    TKvorItem *expense = RequireRow(this, kOperationFamilyNo, 32, 34, "TOperationFamily.Evaluate");
    // Packs both deleted states into one number, the expense's one bit higher, so that a single
    // comparison at the end catches a change in either.
    const quint32 before = (income->GetFlags() & kFlagDeleted) | ((expense->GetFlags() & kFlagDeleted) << 1);
    bool positive = false;
    bool negative = false;
    const int range = GetRange();
    for (int i = 1; i <= range; ++i) {
        const Currency v = source->GetSValue(i);
        income->SetSValue(i, v > Currency() ? v : Currency());
        expense->SetSValue(i, v < Currency() ? -v : Currency());
        positive = positive || v > Currency();
        negative = negative || v < Currency();
    }
    // One positive period is enough to show the row, and its subtotal must appear with it or the
    // row would hang under a hidden parent.
    if (positive && Deleted(income)) {
        Undelete(income);
        Undelete(income->GetParent());
    }
    if (negative && Deleted(expense)) {
        Undelete(expense);
        Undelete(expense->GetParent());
    }
    // With no difference in any period both rows are hidden, and so is a subtotal left without
    // visible children. In the standard layout (16, 11) therefore stays while (16, 31) is still
    // shown. The result row is exempt, and rows already both hidden are not touched.
    if (!positive && !negative && !(Deleted(income) && Deleted(expense)))
        for (TKvorItem *row : {income, expense}) {
            row->SetFlags(kFlagDeleted, true);
            if (TKvorItem *parent = row->GetParent(); parent && parent != FOperRoot && NoChildLeft(parent))
                parent->SetFlags(kFlagDeleted, true);
        }
    const quint32 after = (income->GetFlags() & kFlagDeleted) | ((expense->GetFlags() & kFlagDeleted) << 1);
    return before != after;
}

// Changes only the listing: the tax row keeps its parent in the tax section. FTaxRows is updated
// along with the list, because ReleaseTaxRows relies on it to find the borrowed rows later. A
// variant without this tax row is left unchanged.
void TOperationFamily::PlaceTaxRow(qint16 Ident, bool InCostPrice)
{
    TKvorItem *tax = FindRow(this, eco::kTaxesFamily, 48, Ident);
    if (!tax)
        return;
    TKvorItem *expenses = Expenses();
    const int at = expenses->IndexOf(tax);
    if (InCostPrice) {
        // Both branches test the present position first, so a repeated call neither removes a
        // missing row nor lists one twice.
        if (at >= 0)
            expenses->Remove(tax);
        std::erase(FTaxRows, tax);
    } else if (at < 0) {
        // The property tax goes first; the land tax where it stands among
        // its own parent's rows.
        int position = 0;
        // The index is bounded on both sides: a tax not found among its parent's rows goes to 0,
        // and index 3 in a list of two expenses becomes 2.
        if (Ident != 9)
            if (TKvorItem *parent = tax->GetParent())
                position = std::max(0, parent->IndexOf(tax));
        expenses->Insert(std::min(position, expenses->GetCount()), tax);
        FTaxRows.push_back(tax);
    }
    // The expense total has to be recomputed with or without the moved tax.
    expenses->SetModified(true);
}

// The value passes on as InCostPrice: true takes the property tax out of the expenses, false lists
// it there. An unchanged setting returns early.
void TOperationFamily::SetPropertyTaxInMainCost(bool Value)
{
    if (Value == GetPropertyTaxInMainCost())
        return;
    PlaceTaxRow(9, Value);
}

void TOperationFamily::SetLandTaxInMainCost(bool Value)
{
    if (Value == GetLandTaxInMainCost())
        return;
    PlaceTaxRow(12, Value);
}

// The base class copies the rows first; what follows corrects the copy where the destination's
// currency or agricultural tax setting differs from the source's.
void TOperationFamily::CloneItems(TFamily *Dest)
{
    TTreeFamily::CloneItems(Dest);
    auto *dest = dynamic_cast<TOperationFamily *>(Dest);
    if (!dest)
        return;
    const bool rouble = dest->GetCurrencyIsRouble();
    if (rouble != GetCurrencyIsRouble()) {
        const int range = dest->GetRange();
        for (auto [group, ident] : {std::pair<qint16, qint16>{16, 32}, {32, 34}})
            if (TKvorItem *row = dest->TTreeFamily::FindItemWord(group, ident)) {
                // In a rouble destination the rows are computed and therefore locked; in another
                // currency they are opened for typing. There the copied figures are also cleared
                // from period 1 on, as they were worked out for rouble accounts.
                row->SetFlags(eco::kNotEditableFlag, rouble);
                if (!rouble && !Deleted(row))
                    for (int i = 1; i <= range; ++i)
                        row->SetSValue(i, Currency());
            }
    }
    // The property tax was listed by the source's setting. The destination lists it only when its
    // own setting is off, so the row is placed again.
    if (GetEntType() == etAGRO && GetAgroWithECXN() != dest->GetAgroWithECXN() && !GetPropertyTaxInMainCost())
        dest->PlaceTaxRow(9, dest->GetAgroWithECXN());
}

void TOperationFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    // Needs the rows just read, as the conversion finds, moves and deletes them by number.
    ConvertOldRows(ReadingFormatVersion());
}

// The steps run from the oldest format up and each builds on the one before: version 10 passes
// through all three, version 12 only through the last two. A version of zero or less needs no
// conversion.
void TOperationFamily::ConvertOldRows(qint32 Version)
{
    if (Version <= 0)
        return;
    const int range = GetRange();
    if (Version < 11) {
        CreateOperationEcoItems(this, 11);
        const qint16 expenseFamily = qint16(GetExpensesFamilyNo(GetEntType()));
        // Bank charges used to be a row of the main expenses section. Their state or figures move
        // to (32, 19) here, and the old row is deleted so the cost is not counted in both places.
        if (TKvorItem *old = FindRow(this, expenseFamily, 4, 19)) {
            if (TKvorItem *bank = TTreeFamily::FindItemWord(32, 19)) {
                if (Deleted(old))
                    bank->SetFlags(kFlagDeleted, true);
                else
                    for (int i = 1; i <= range; ++i)
                        bank->SetSValue(i, old->GetSValue(i));
            }
            delete old;
        }
        // Hangs the rent income directly under the heading of its group, the place the standard
        // layout gives it.
        if (TKvorItem *row = TTreeFamily::FindItemWord(16, 4)) {
            row->SetParentIdentNo(0);
            row->SetOrder(20);
        }
    }
    if (Version < 14) {
        CreateOperationEcoItems(this, 14);
        // Rows 11 and 14 are subtotals in the newer layout, so figures stored in them move down to
        // the child rows 31 and 33. A hidden source is not carried over.
        for (auto [group, from, to] : {std::tuple<qint16, qint16, qint16>{16, 11, 31}, {32, 14, 33}})
            if (TKvorItem *source = TTreeFamily::FindItemWord(group, from))
                if (TKvorItem *target = TTreeFamily::FindItemWord(group, to); target && !Deleted(source))
                    source->MoveData(target);
    }
    if (Version <= 22) {
        // Runs backwards because deleting a row shortens the list. The intermediate heading 100
        // disappears, and the rows under it are attached to heading 0 instead.
        for (int k = GetCount() - 1; k >= 0; --k) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
            if (!row)
                continue;
            if (row->GetIdentNo() == 100)
                delete row;
            else if (row->GetParentIdentNo() == 100)
                row->SetParentIdentNo(0);
        }
        // These are the same texts FillOperationFamilyRows gives new templates; a change of
        // wording belongs in both places.
        for (auto [group, name] : {std::pair<qint16, const char16_t *>{48, u"Результат от прочей деятельности"},
                                   {16, u"Прочие доходы"},
                                   {32, u"Прочие расходы"}})
            if (TKvorItem *row = TTreeFamily::FindItemWord(group, 0))
                row->SetName(QString::fromUtf16(name));
    }
}

// ---- other cash flows ----------------------------------------------------------------------------

TOtherOperationFamily::TOtherOperationFamily(TKvorHostObject *AOwner)
    : TByGlbFamily(AOwner, kOtherOperationFamilyNo, 55)
{
}

void TOtherOperationFamily::Parse()
{
    TByGlbFamily::Parse();
    FProfit = TTreeFamily::FindItemWord(16, 0);
    FExpences = TTreeFamily::FindItemWord(32, 0);
    AssetValues::Require(FProfit && FExpences, "TOtherOperationFamily.Parse");
}

// Evaluating the two roots is all there is to do, as no figures are fetched from other sections
// here. The null checks cover a call made before Parse.
void TOtherOperationFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!(GetModified() || GetInUse()))
        return;
    RunInUpdate([&] {
        if (FProfit)
            FProfit->Evaluate(FromIndex, ToIndex);
        if (FExpences)
            FExpences->Evaluate(FromIndex, ToIndex);
    });
}

// ---- opening debts -------------------------------------------------------------------------------

TCrdReturnFamily::TCrdReturnFamily(TKvorHostObject *AOwner)
    : TByGlbFamily(AOwner, kCrdReturnFamilyNo, 54, "TPayDebtsItem")
{
}

TCrdReturnFamily::~TCrdReturnFamily()
{
    ReleaseSumDebtMembers();
}

// A guest is recognised by its parent: a member whose parent is another row was only added for
// summing. The loop runs backwards because Remove shortens the list.
void TCrdReturnFamily::ReleaseSumDebtMembers()
{
    if (!FSumDebt)
        return;
    for (int k = FSumDebt->GetCount() - 1; k >= 0; --k)
        if (auto *row = dynamic_cast<TKvorItem *>(FSumDebt->GetItems(k)); row && row->GetParent() != FSumDebt)
            FSumDebt->Remove(row);
}

void TCrdReturnFamily::CreateItems(qint16 GlbFamilyNo)
{
    // The rows are debt rows; the base makes them of the class it was given.
    TByGlbFamily::CreateItems(GlbFamilyNo);
}

// The old sum row is emptied of its guests before the base class links everything anew, while
// FSumDebt still points to it. FBudget alone may be missing; Evaluate then finds no row equal to
// it and skips the excise correction.
void TCrdReturnFamily::Parse()
{
    RunInUpdate([this] {
        ReleaseSumDebtMembers();
        TByGlbFamily::Parse();
        FCrdRet = TTreeFamily::FindItemWord(48, 0);
        FBudget = TTreeFamily::FindItemWord(48, 10);
        FLongDebt = TTreeFamily::FindItemWord(24, 100);
        FShortDebt = TTreeFamily::FindItemWord(24, 200);
        FSumDebt = TTreeFamily::FindItemWord(24, 310);
        AssetValues::Require(FCrdRet && FLongDebt && FShortDebt && FSumDebt, "TCrdReturnFamily.Parse");
        for (qint16 ident : {110, 210}) {
            TKvorItem *row = TTreeFamily::FindItemWord(24, ident);
            AssetValues::Require(row != nullptr, "TCrdReturnFamily.Parse");
            // The check keeps a row from being added twice, which would double its amounts in the
            // sum.
            if (FSumDebt->IndexOf(row) < 0)
                FSumDebt->Add(row);
        }
        FSumDebt->SetOnEvaluate(SumOfPartnerDebts);
    });
}

void TCrdReturnFamily::Reorder(int &Index)
{
    for (TKvorItem *row : {FCrdRet, FLongDebt, FShortDebt})
        if (row)
            row->Reorder(Index);
}

TFamilyNumbers TCrdReturnFamily::GetWatchedFamilies()
{
    TFamilyNumbers watched;
    watched.Include(quint8(104));
    return watched;
}

// The last period is ignored: the sum of repayments is always computed to the end of the plan.
// Opening values are fetched only when evaluation starts at period 0.
void TCrdReturnFamily::Evaluate(int FromIndex, int)
{
    if (!(GetModified() || GetInUse()))
        return;
    BeginUpdate();
    try {
        const int range = GetRange();
        Currency excise;
        if (ProductionOrAgro(this))
            if (TKvorItem *materials = FindRow(this, kCostFamilyNo, 2, 91))
                excise = KindOf(materials, 0, 19);
        // A start after period 0 does not check the opening values again, so only messages from
        // period 1 on are cleared and one about the opening balance remains.
        if (FromIndex != 0) {
            ClearErrorsIn(0, 0, 1, range);
        } else {
            ClearErrorsIn(0, 0, 0, range);
            for (int k = 0; k < GetCount(); ++k) {
                auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
                AssetValues::Require(row != nullptr, "TCrdReturnFamily.Evaluate");
                // A row without a linked source keeps the opening value it has.
                if (!row->HasImport())
                    continue;
                TKvorObject *source = row->GetImportItem();
                AssetValues::Require(source != nullptr, "TCrdReturnFamily.Evaluate");
                Currency v = KindOf(source, 0, 0);
                // The budget row receives its balance figure less the excise on opening materials.
                // With 1000 in the balance and 1200 of excise the result is -200: message 11355
                // reports 200, divided by the display scale, and -200 is still stored.
                if (row == FBudget && excise != Currency()) {
                    v -= excise;
                    if (v < Currency())
                        AddErrorDescription(11355, 0, 0, 0, {ScaledToObject(this, -v), GetScaledCurrencyName().toLower()});
                }
                row->SetSValue(0, v);
            }
        }
        // The sum of the partners' repayments follows the rows it reads.
        if (FSumDebt)
            FSumDebt->Evaluate(std::max(FromIndex, 1), range);
    } catch (...) {
        // Unlike the other income and expenses section, this one clears the modified flag on
        // failure too. EndUpdate has to be called on this path as well, to match BeginUpdate
        // before the exception goes on.
        SetModified(false);
        EndUpdate();
        throw;
    }
    SetModified(false);
    EndUpdate();
}

void TCrdReturnFamily::LoadTailFromStream(TStream &Stream)
{
    const qint32 version = ReadingFormatVersion();
    // Files before version 9 hold plain catalogue rows, which the base class reads. From version 9
    // on, and when no positive version is given, partner rows are stored among them.
    if (version > 0 && version < 9) {
        TByGlbFamily::LoadTailFromStream(Stream);
    } else {
        ReadPartnerDebts(Stream);
    }
    // Before version 14 production and trade plans had one budget row for what is now two. Its
    // non-zero periods are copied to (48, 11); where it is zero the target keeps its own value.
    if (version > 0 && version < 14 && (GetEntType() == etPRODUCTION || GetEntType() == etTRADE)) {
        TKvorItem *budget = TTreeFamily::FindItemWord(48, 10);
        TKvorItem *recovered = TTreeFamily::FindItemWord(48, 11);
        AssetValues::Require(budget && recovered, "TCrdReturnFamily.LoadTailFromStream");
        const int range = GetRange();
        for (int i = 1; i <= range; ++i)
            if (const Currency v = budget->GetSValue(i); v != Currency())
                recovered->SetSValue(i, v);
    }
}

// Each entry starts with its group and number, read ahead of the row so that the right object can
// take the rest. Catalogue rows load into the rows that exist already, while partner rows are
// created.
void TCrdReturnFamily::ReadPartnerDebts(TStream &Stream)
{
    RunInUpdate([&] {
        const qint32 count = ReadInteger(Stream);
        // With no rows the list markers are not read either.
        if (count <= 0)
            return;
        // A row takes at least one byte, so a count above the bytes left proves the file damaged.
        // The count serves only as this check; the loop stops at the end-of-list mark.
        if (count > Stream.Remaining())
            throw EReadError(u"Недопустимое число строк раздела %1 в файле: %2"_s.arg(FIdentNo).arg(count));
        // Receives stored rows that have no place in this section, so that their bytes are
        // consumed and the next entry is read from the right position.
        std::unique_ptr<TKvorItem> scratch(dynamic_cast<TKvorItem *>(CreateNewKvorObject(u"TPayDebtsItem"_s)));
        AssetValues::Require(scratch != nullptr, "TCrdReturnFamily.LoadTailFromStream");
        // Takes the spare row out of the section's list, leaving the unique_ptr as its holder, so
        // it is not treated as a debt row while loading.
        RemoveItemFromList(scratch.get());
        // The partner rows this read makes go again when the stream fails:
        // a damaged file leaves no half-read partner behind.
        std::vector<TKvorObject *> made;
        try {
            ReadListBegin(Stream);
            while (!EndOfList(Stream)) {
                const qint16 group = qint16(ReadInteger(Stream));
                const qint16 ident = qint16(ReadInteger(Stream));
                if (group >= kPartnerDebtGroup) {
                    // One stored entry, one partner debt row.
                    TKvorObject *row = CreateNewKvorObject(u"TPartnerDebtItem"_s);
                    AssetValues::Require(dynamic_cast<TPartnerDebtItem *>(row) != nullptr,
                                         "TCrdReturnFamily.LoadTailFromStream");
                    made.push_back(row);
                    row->LoadFromStream(Stream);
                    continue;
                }
                TKvorItem *row = FindItemWord(group, ident);
                (row ? row : scratch.get())->LoadFromStream(Stream);
            }
            ReadListEnd(Stream);
        } catch (...) {
            // Newest first, then the error goes on to the caller. Catalogue rows already loaded
            // keep what was read; only the created partner rows are undone.
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                delete *it;
            throw;
        }
    });
}

// Rows are matched by group and number, not by position. One without a counterpart is skipped in
// the catalogue groups up to 48, but above them, as with partner debts, it is created in the
// destination with the same class.
void TCrdReturnFamily::CloneItems(TFamily *Dest)
{
    AssetValues::Require(Dest != nullptr, "TCrdReturnFamily.CloneItems");
    for (int k = 0; k < GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
        if (!row)
            continue;
        TKvorItem *counterpart = Dest->FindItemWord(row->GetGroupNo(), row->GetIdentNo());
        if (!counterpart) {
            if (row->GetGroupNo() <= 48)
                continue;
            counterpart = dynamic_cast<TKvorItem *>(Dest->CreateNewKvorObject(QString::fromLatin1(row->ClassName())));
            if (!counterpart)
                continue;
        }
        row->CloneTo(counterpart);
    }
}

// The conversion message is answered here without reaching the base class, even when the plan is
// not a new investment and nothing is cleared.
bool TCrdReturnFamily::HandleMessage(TMessage &M)
{
    if (M.Msg != VmConvertInvestPlan)
        return TByGlbFamily::HandleMessage(M);
    // A new-investment plan starts without debts: the catalogue rows and the
    // standard partners keep their rows empty, other partners go.
    if (GetIsNewInvestPrj()) {
        const int range = GetRange();
        // Backwards, because some rows are deleted on the way. Row (24, 235) is left entirely as
        // it is.
        for (int k = GetCount() - 1; k >= 0; --k) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(k));
            if (!row || (row->GetGroupNo() == 24 && row->GetIdentNo() == 235))
                continue;
            // Numbers below 16 mark the standard partners: (12000, 15) is only emptied, (12000,
            // 16) is deleted.
            if (row->GetGroupNo() < kPartnerDebtGroup || row->GetIdentNo() < 16)
                row->ClearAllData(0, range + 1);
            else
                delete row;
        }
    }
    return true;
}

// ---- global lists --------------------------------------------------------------------------------

TGlbOtherOperationFamily::TGlbOtherOperationFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kGlbOtherOperationFamilyNo;
}

TGlbCrdReturnFamily::TGlbCrdReturnFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kGlbCrdReturnFamilyNo;
}

TGlbAbolishFamily::TGlbAbolishFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kGlbAbolishFamilyNo;
}

// ---- template rows -------------------------------------------------------------------------------

void FillOperationFamilyRows(TFamily *Family)
{
    // The result row (48, 0) serves as the sign that the rows were already made.
    auto *family = dynamic_cast<TOperationFamily *>(Family);
    if (!family || family->TTreeFamily::FindItemWord(48, 0))
        return;
    struct Row {
        qint16 Group;
        qint16 Ident;
        const char16_t *Name;
        TEcoFlags Flags;
        qint16 ParentGroup;
        qint16 ParentIdent;
    };
    const TEcoFlags group{efNOEDIT, efNODELETE};
    // Equal to the flags above but for another purpose: these rows are locked because Evaluate
    // fills them, the others because they are headings. Rows meant for typing carry only
    // efNODELETE.
    const TEcoFlags filled{efNOEDIT, efNODELETE};
    // Parents stand before their children, and the sequence also gives the display order, as
    // ItemOrder counts from 1 to 15 along the table. A row added here must follow its parent.
    const Row rows[] = {
        {48, 0, u"Результат от прочей деятельности", TEcoFlags{efTOTAL, efNOEDIT, efNODELETE}, 0, 0},
        {16, 0, u"Прочие доходы", group + TEcoFlags{efSUBTOTAL}, 48, 0},
        {16, 4, u"Доходы от сдачи имущества в аренду", TEcoFlags{efNODELETE}, 16, 0},
        {16, 26, u"Доходы от реализации имущества", filled, 16, 0},
        {16, 11, u"Курсовые разницы (+)", group + TEcoFlags{efSUBSUBTOTAL}, 16, 0},
        {16, 31, u"Курсовая разница (+) по валютным денежным средствам", TEcoFlags{efNODELETE}, 16, 11},
        {16, 32, u"Курсовая разница (+) по валютным заемным средствам", filled, 16, 11},
        {32, 0, u"Прочие расходы", group + TEcoFlags{efSUBTOTAL, efNEGATIVE}, 48, 0},
        {32, 27, u"Убытки от реализации имущества", filled, 32, 0},
        {32, 20, u"Проценты по рублевым заемным средствам", filled, 32, 0},
        {32, 21, u"Проценты по валютным заемным средствам", filled, 32, 0},
        {32, 19, u"Затраты на услуги банков", TEcoFlags{efNODELETE}, 32, 0},
        {32, 14, u"Курсовые разницы (-)", group + TEcoFlags{efSUBSUBTOTAL}, 32, 0},
        {32, 33, u"Курсовая разница (-) по валютным денежным средствам", TEcoFlags{efNODELETE}, 32, 14},
        {32, 34, u"Курсовая разница (-) по валютным заемным средствам", filled, 32, 14},
    };
    int order = 0;
    for (const Row &r : rows) {
        TKvorObject *row = family->CreateNewKvorObject(u"TOneDataEcoItem"_s);
        AssetValues::Require(row != nullptr, "FillOperationFamilyRows");
        // A fresh record for each row, so no field left from the previous one carries over.
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = r.Group;
        record.ItemIdentNo = r.Ident;
        record.ItemName = QString::fromUtf16(r.Name);
        record.ItemEcoFlags = r.Flags;
        record.ItemParentGroupNo = r.ParentGroup;
        record.ItemParentIdentNo = r.ParentIdent;
        record.ItemOrder = ++order;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}
