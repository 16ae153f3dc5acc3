/*
 * Keeps the figures of fixed-asset rows in a matrix of fields by period and derives the connected
 * ones. Evaluate goes through the periods in order: cost and wear come from the period before,
 * depreciation follows from the rate or the typed amount, then comes the closing wear, and after
 * all periods the agricultural tax write-off. GetData and SetData reach the same cells by kind
 * number, and the setters treat typed values differently from calculated ones. A row may also have
 * a linked depreciation row for allocation to products and, for a land plot, a land-tax row.
 */
#include "assets/FundsItems.h"

#include "assets/AssetValues.h"
#include "assets/FundsRowMath.h"
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/PrivateMessages.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;

namespace {

// The expense family of a plan's linked depreciation rows, and the info code
// by which a fixed-asset row and its linked row name each other.
constexpr qint16 kDepreciationFamilyNo = 21;
constexpr quint16 kInfoFundsLinkedRow = 283;

// Makes the linked depreciation row of a fixed-asset row in the expense
// family 21; none (null) where the variant has no such family (trade plans).
TKvorItem *CreateLinkedDepreciationItem(TKvorItem *FundsItem)
{
    KVOR_ASSERT(FundsItem != nullptr, "CreateLinkedDepreciationItem");
    // A trade plan keeps its expenses in family 36 and has no family 21: its
    // fixed-asset rows stay unlinked. Any other failure is the caller's.
    auto *family = dynamic_cast<TFamily *>(FundsItem->SearchObject(kDepreciationFamilyNo, 0, 0));
    if (!family || family->GetIdentNo() != kDepreciationFamilyNo)
        return nullptr;
    auto *link = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TLinkedDepreciationItem"_s));
    KVOR_ASSERT(link != nullptr, "CreateLinkedDepreciationItem");
    // The linked row takes the key of its fixed-asset row, by which the two find each other again
    // after reading. Init comes last, when key and flags are set.
    link->SetGroupNo(FundsItem->GetGroupNo());
    link->SetIdentNo(FundsItem->GetIdentNo());
    link->SetEcoFlags(TEcoFlags{efINVISIBLE, efPARENTTUNING}, true);
    link->Init(FundsItem);
    return link;
}

// The bracket opened here is closed by the texts that use it, some of which first add another
// table name.
const QString kSeeStart = u" (см. \"Основные средства на начало планирования\", \"Реализация ОС\""_s;

const bool kFundsItemsTexts = RegisterStringResources({
    {11101, u"Реализация основных средств %s в %s невозможна, т.к. первоначальная стоимость данного вида действующих ОС равна нулю (см. \"Основные средства на начало планирования\", \"Реализация основных средств\")."_s},
    {11111, u"Первоначальная стоимость реализуемых в %s основных средств %s (%.3n %s) превышает первоначальную стоимость данного вида действующих основных средств (%.3n %s) на %.3n %s"_s + kSeeStart + u")."_s},
    {11381, u"Остаточная стоимость реализуемых в %s основных средств %s (%.3n %s) превышает остаточную стоимость действующих основных средств этого вида (%.3n %s)"_s + kSeeStart + u", \"Амортизационные отчисления\")."_s},
    {11121, u"Начисленный износ по реализуемым в %s основным средствам %s (%.3n %s) превышает начисленный износ по данному виду действующих основных средств (%.3n %s) на %.3n %s"_s + kSeeStart + u", \"Амортизационные отчисления\")."_s},
});

} // namespace

// ---- TCustomFundsItem ------------------------------------------------------------------------

Currency TCustomFundsItem::Cell(int I, int R, int First, const char *Place)
{
    // First is 0 for fields that have a value at the start of planning, such as cost and wear, and
    // 1 for those that exist only in periods. Place names the calling method for the failure
    // message.
    Require(HasMatrix() && R < MatrixFields() && I >= First && I < MatrixColumns(), Place);
    return MatrixValue(I, R);
}

void TCustomFundsItem::PutCell(int I, int R, int First, Currency Value, const char *Place)
{
    Require(HasMatrix() && R < MatrixFields() && I >= First && I < MatrixColumns(), Place);
    StoreMatrixValue(I, R, Value);
}

int TCustomFundsItem::MonthsPerPeriod()
{
    const int t = GetTimeType();
    // An unknown period type gives 0, so callers have to test for 0 before they divide by the
    // result.
    return t >= 0 && t < int(MonthsInPeriod.size()) ? MonthsInPeriod[size_t(t)] : 0;
}

Currency TCustomFundsItem::Scaled(Currency Value)
{
    const double scale = GetScaleValue();
    return scale > 0 ? Currency::FromLongDouble(Value.ToLongDouble() / scale) : Value;
}

QString TCustomFundsItem::PeriodTitle(int I, int Case)
{
    // The title names the period that begins on the date given.
    QString title;
    GetPeriodTitle(GetTimeType(), true, qint16(Case), title, GetDate(I - 1));
    return title;
}

QString TCustomFundsItem::CurrencyName()
{
    return GetScaledCurrencyName().toLower();
}

void TCustomFundsItem::SetOptions(const TItemOptions &Value)
{
    // Withdrawing a row from sale clears its sale, then the sold wear, then the sold cost. Wear
    // goes before cost because SetCostSaleValue can refuse a cost below the wear still stored.
    if (!GetInUse() && FOptions.Contains(pioForSale) && !Value.Contains(pioForSale))
        for (int j : {5, 7, 6})
            for (int i = 1; i <= GetRange(); ++i)
                SetData(Currency(), i, j);
    FOptions = Value;
    SetDirty(true);
}

void TCustomFundsItem::SetOptions(const TItemOptions &Value, bool Enable)
{
    TItemOptions next = FOptions;
    for (int k = 0; k < kItemOptionCount; ++k)
        if (Value.Contains(TItemOption(k))) {
            if (Enable)
                next.Include(TItemOption(k));
            else
                next.Exclude(TItemOption(k));
        }
    // An unchanged set returns here, so that it neither marks the row modified nor clears sale
    // data.
    if (next == FOptions)
        return;
    SetOptions(next);
    SetModified(true);
}

void TCustomFundsItem::DoSetDirty(bool Value)
{
    // Only a set mark is passed up to the owner; clearing one row says nothing about the others.
    FDirty = Value;
    if (Value && FOwner)
        FOwner->SetDirty(true);
}

Currency TCustomFundsItem::GetDepreciationValue(int I)
{
    return Cell(I, 1, 1, "TCustomFundsItem.GetDepreciationValue");
}

// A typed amount becomes the leading value: the flag makes later calculations keep it and derive
// the rate. With a cost of 1000, typing 20 gives a rate of 2 percent.
void TCustomFundsItem::SetDepreciationValue(int I, Currency Value)
{
    const bool changed = Value != Cell(I, 1, 1, "TCustomFundsItem.SetDepreciationValue");
    PutCell(I, 1, 1, Value, "TCustomFundsItem.SetDepreciationValue");
    if (!changed || !UserEdit())
        return;
    SetModified(true);
    SetFlags(kFundsAmountEntered, true);
    PutCell(I, 3, 1, funds::Percent(Value, GetOrginalCostValue(I)), "TCustomFundsItem.SetDepreciationValue");
}

Currency TCustomFundsItem::GetOrginalCostValue(int I)
{
    return Cell(I, 0, 0, "TCustomFundsItem.GetOrginalCostValue");
}

void TCustomFundsItem::SetOrginalCostValue(int I, Currency Value)
{
    PutCell(I, 0, 0, Value, "TCustomFundsItem.SetOrginalCostValue");
    if (UserEdit())
        SetModified(true);
}

Currency TCustomFundsItem::GetWValue(int I)
{
    return Cell(I, 2, 0, "TCustomFundsItem.GetWValue");
}

void TCustomFundsItem::SetWValue(int I, Currency Value)
{
    PutCell(I, 2, 0, Value, "TCustomFundsItem.SetWValue");
    // Only the wear at the start is input. The wear of later periods is calculated and so does not
    // mark the row modified.
    if (I == 0 && UserEdit())
        SetModified(true);
}

Currency TCustomFundsItem::GetRateValue(int I)
{
    return Cell(I, 3, 1, "TCustomFundsItem.GetRateValue");
}

// The counterpart of SetDepreciationValue: a typed rate clears the flag, and from then on the
// amount follows the rate.
void TCustomFundsItem::SetRateValue(int I, Currency Value)
{
    const bool changed = Value != Cell(I, 3, 1, "TCustomFundsItem.SetRateValue");
    PutCell(I, 3, 1, Value, "TCustomFundsItem.SetRateValue");
    if (!changed || !UserEdit())
        return;
    SetModified(true);
    SetFlags(kFundsAmountEntered, false);
    PutCell(I, 1, 1, funds::PartOf(GetOrginalCostValue(I), Value), "TCustomFundsItem.SetRateValue");
}

Currency TCustomFundsItem::GetECXNRestoreValue(int I)
{
    Currency sum;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)))
            sum += child->GetECXNRestoreValue(I);
    return sum;
}

Currency TCustomFundsItem::GetAcquiredValue(int I)
{
    // A land plot's cost is written as the plot is bought; other rows of
    // this kind acquire nothing.
    if (!InPeriods(I) || !HasMatrix() || !IsLand())
        return Currency();
    return GetOrginalCostValue(I) - GetOrginalCostValue(I - 1);
}

// The residual value sold is found from the books: what was held, plus what was acquired, less
// what was kept. With cost 1000 and wear 400 before, then cost 700, wear 300 and depreciation 20,
// it is 600 - (700 - 280) = 180.
Currency TCustomFundsItem::GetSoldRestValue(int I)
{
    if (!InPeriods(I) || !HasMatrix())
        return Currency();
    const Currency heldCost = GetOrginalCostValue(I - 1);
    const Currency heldWear = GetWValue(I - 1);
    const Currency held = heldWear >= heldCost ? Currency() : heldCost - heldWear;
    const Currency cost = GetOrginalCostValue(I);
    // The closing wear already includes this period's depreciation, which came after the sale, so
    // it is taken out again here.
    const Currency kept = cost > Currency() ? cost - (GetWValue(I) - GetDepreciationValue(I)) : Currency();
    return held + GetAcquiredValue(I) - kept;
}

void TCustomFundsItem::CalcOrginalCostValue(int I)
{
    if (I < 1)
        return;
    Currency p = GetOrginalCostValue(I - 1);
    const Currency w = GetWValue(I - 1);
    if (w >= p)
        p = Currency();
    SetOrginalCostValue(I, p);
    SetWValue(I, w);
    // The leading value stays and the other is derived. PutCell is used because the public setters
    // can flip the flag and recalculate the value that should stay.
    if (FlagSet(kFundsAmountEntered))
        PutCell(I, 3, 1, funds::Percent(GetDepreciationValue(I), p), "TCustomFundsItem.CalcOrginalCostValue");
    else
        PutCell(I, 1, 1, funds::PartOf(p, GetRateValue(I)), "TCustomFundsItem.CalcOrginalCostValue");
}

void TCustomFundsItem::CalcWValue(int I)
{
    if (I < 1)
        return;
    // At this point the wear cell still holds the opening wear, so this step may run once after
    // each CalcOrginalCostValue; a second run would add the depreciation twice. Wear of 400 and
    // depreciation of 20 give 420.
    SetWValue(I, GetOrginalCostValue(I) > Currency() ? GetWValue(I) + GetDepreciationValue(I) : Currency());
}

void TCustomFundsItem::CalcCostsToECXN(int, int)
{
    if (FlagSet(kFundsAutoECXN))
        AutoCalcCostsToECXN();
}

// Limits a typed amount to what is left to depreciate and brings the rate into line. With cost
// 1000, wear 950 and an amount of 80, it stores 50 and a rate of 5 percent. Where the wear already
// exceeds the cost, the amount becomes zero.
Currency TCustomFundsItem::EnteredAmount(int I, Currency P, Currency W)
{
    Currency d = GetDepreciationValue(I);
    if (!d.IsZero() && P < W + d) {
        d = std::max(P - W, Currency());
        PutCell(I, 1, 1, d, "TCustomFundsItem.EnteredAmount");
    }
    PutCell(I, 3, 1, funds::Percent(d, P), "TCustomFundsItem.EnteredAmount");
    return d;
}

// B and R are the cost and residual value held before the sale, P and W the cost and wear left
// after it. Differences up to funds::kOne are not reported.
void TCustomFundsItem::ReportSaleChecks(int I, Currency B, Currency R, Currency P, Currency W)
{
    const Currency sale = GetSaleValue(I);
    const Currency cost = GetCostSaleValue(I);
    const Currency worn = GetRWValue(I);
    // With no cost on the books the other comparisons have no meaning, so this one message ends
    // the check.
    if (sale > Currency() && B.IsZero()) {
        AddError(11101, I, {QuotedName(), PeriodTitle(I)});
        return;
    }
    if (!(B > Currency() && (cost > Currency() || worn > Currency())))
        return;
    const QString money = CurrencyName();
    if (cost > B + funds::kOne)
        AddError(11111, I, {PeriodTitle(I), QuotedName(), Scaled(cost), money, Scaled(B), money, Scaled(cost - B), money});
    else if (R > Currency() && W > P + funds::kOne)
        AddError(11381, I, {PeriodTitle(I), QuotedName(), Scaled(cost - worn), money, Scaled(R), money});
    // Negative wear left means that more was sold than had accrued. Selling wear of 150 where 100
    // had accrued leaves -50, and the message shows 150, 100 and 50.
    if (R > Currency() && W < -funds::kOne)
        AddError(11121, I, {PeriodTitle(I), QuotedName(), Scaled(worn), money, Scaled(worn + W), money, Scaled(-W), money});
}

void TCustomFundsItem::Evaluate(int FromIndex, int ToIndex)
{
    if (FlagSet(kFlagDeleted))
        return;
    // Cell refuses an index beyond the matrix, so the end is limited here.
    ToIndex = std::min(ToIndex, MatrixColumns() - 1);
    RunInUpdate([&] {
        ClearErrorsIn(FromIndex, ToIndex);
        ClearWarningsIn(FromIndex, ToIndex);
        // The order matters twice: a period reads the closing values of the one before it, and the
        // wear step needs the opening values that the cost step has just stored.
        for (int i = std::max(FromIndex, 0); i <= ToIndex; ++i) {
            CalcOrginalCostValue(i);
            CalcWValue(i);
        }
        // The write-off looks at rates and costs of other periods too, so it waits until all of
        // them are calculated.
        if (GetAgroWithECXN())
            CalcCostsToECXN(FromIndex, ToIndex);
    });
    SetModified(false);
}

// Answers by kind number, which is not the matrix row: kind 0 is depreciation in row 1 and kind 1
// is cost in row 0. A bad index or an absent matrix gives zero here instead of the failure that
// Cell would raise. At index 0 only cost, wear and residual value exist.
void TCustomFundsItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || I >= MatrixColumns() || !HasMatrix())
        return;
    const bool period = I >= 1;
    switch (J) {
    case 0:
    case 21: AData = period ? GetDepreciationValue(I) : Currency(); return;
    case 1: AData = GetOrginalCostValue(I); return;
    case 2: AData = period ? GetRateValue(I) : Currency(); return;
    case 3: AData = GetWValue(I); return;
    case 4: AData = RestCostValue(I); return;
    case 5: AData = period ? GetSaleValue(I) : Currency(); return;
    case 6: AData = period ? GetCostSaleValue(I) : Currency(); return;
    case 7: AData = period ? GetRWValue(I) : Currency(); return;
    case 22: AData = period ? GetECXNBaseValue(I) : Currency(); return;
    case 23: AData = period ? GetECXNCostValue(I) : Currency(); return;
    case 24: AData = period ? GetECXNRateValue(I) : Currency(); return;
    case 26: AData = period ? GetECXNRestoreValue(I) : Currency(); return;
    case 60:
    case 99: AData = period ? GetIValue(I) : Currency(); return;
    // The changes since the start of planning, which the forecast balance reads.
    case kResidualChangeKind: AData = period ? RestCostValue(I) - RestCostValue(0) : Currency(); return;
    case kOriginalCostChangeKind: AData = period ? GetOrginalCostValue(I) - GetOrginalCostValue(0) : Currency(); return;
    case kAcquiredKind: AData = period ? GetAcquiredValue(I) : Currency(); return;
    case kSoldRestKind: AData = period ? GetSoldRestValue(I) : Currency(); return;
    default: return;
    }
}

// Accepts the kinds that are stored; derived ones such as the residual value (4) or the sale
// result (60) are ignored without a message. At the start of planning only cost and wear can be
// set.
void TCustomFundsItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I >= MatrixColumns() || !HasMatrix())
        return;
    if (I == 0 && J != 1 && J != 3)
        return;
    switch (J) {
    case 0: SetDepreciationValue(I, AData); return;
    case 1: SetOrginalCostValue(I, AData); return;
    case 2: SetRateValue(I, AData); return;
    case 3: SetWValue(I, AData); return;
    case 5: SetSaleValue(I, AData); return;
    case 6: SetCostSaleValue(I, AData); return;
    case 7: SetRWValue(I, AData); return;
    case 23: SetECXNCostValue(I, AData); return;
    case 24: SetECXNRateValue(I, AData); return;
    default: return;
    }
}

TTypeEcoData TCustomFundsItem::GetDataType(int J, int)
{
    return J == 2 || J == 24 ? dtPercent : dtCost;
}

Currency TCustomFundsItem::GetSValue(int I)
{
    return I >= 1 && I < MatrixColumns() && HasMatrix() ? GetDepreciationValue(I) : Currency();
}

// The caller must pass a destination of the type that belongs to the code. Code 280 works both
// ways: the query brings the product row in and takes its share back.
quint16 TCustomFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 200:
        Dst.Ref<Currency>("TCustomFundsItem.GetInfo(200)") = GetLValue(0, I);
        return Code;
    case 280: {
        auto &query = Dst.Ref<TRowInfoQuery>("TCustomFundsItem.GetInfo(280)");
        query.Value = CalcIndirectCostForProduct(I, query.Row);
        return Code;
    }
    case 283:
        // Asking with J equal to 1 creates the linked row if there is none; any other J only
        // looks.
        Dst.Ref<TKvorItem *>("TCustomFundsItem.GetInfo(283)") = ExpenseItem(J == 1);
        return Code;
    case 301:
        Dst.Ref<Currency>("TCustomFundsItem.GetInfo(301)") = GetLValue(2, I);
        return Code;
    case 302:
        Dst.Ref<Currency>("TCustomFundsItem.GetInfo(302)") = GetLValue(10, I);
        return Code;
    case 313:
        Dst.Ref<bool>("TCustomFundsItem.GetInfo(313)") = FOptions.Contains(pioForSale);
        return Code;
    default: return TDescItem::GetInfo(Dst, Code, I, J);
    }
}

void TCustomFundsItem::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code != 283) {
        TDescItem::SetInfo(Param, Code, I, J);
        return;
    }
    // Code 283 with a row makes it the linked row unless one is already there. Without a row, it
    // deletes the linked row this one has.
    auto *row = static_cast<TKvorItem *>(const_cast<void *>(Param));
    if (!row)
        FreeLinkItem();
    else if (!FLinkItem)
        FLinkItem = row;
}

TCustomFundsItem::~TCustomFundsItem()
{
    // The linked row is alive while it is named here (it says when it goes).
    // A variant being closed frees it with its own family; otherwise the row
    // takes its linked row with it.
    if (FLinkItem && FLinkItem->GetDestroying()) {
        // The linked row is told that its master goes, and the pointer is cleared so that
        // FreeLinkItem below does not delete a row its own family is already freeing.
        FLinkItem->SetInfo(nullptr, kInfoFundsLinkedRow, 0, 0);
        FLinkItem = nullptr;
    }
    FreeLinkItem();
}

void TCustomFundsItem::FreeLinkItem()
{
    // The pointer is cleared before the delete, so a call back from the dying linked row finds
    // nothing here to free again.
    TKvorItem *link = std::exchange(FLinkItem, nullptr);
    delete link;
}

TKvorItem *TCustomFundsItem::ExpenseItem(bool Create)
{
    if (FLinkItem || !Create)
        return FLinkItem;
    TKvorItem *link = CreateLinkedDepreciationItem(this);
    // While it is being created, the linked row can announce itself through SetInfo 283 and fill
    // FLinkItem, so the pointer is tested again. The result stays null where the variant has no
    // family 21.
    if (!FLinkItem)
        FLinkItem = link;
    return FLinkItem;
}

void TCustomFundsItem::LinkItemGone(TKvorItem *Link)
{
    // The comparison keeps the present link when some other row reports that it goes.
    if (FLinkItem == Link)
        FLinkItem = nullptr;
}

bool TCustomFundsItem::HasLinkedDepreciation()
{
    if (FLinkItem)
        return true;
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)); child && child->HasLinkedDepreciation())
            return true;
    return false;
}

// Finds the product's share of this row's depreciation from the first source that applies: linked
// rows below, the row's own linked row, the parent's linked row, and last the product's general
// cost share.
Currency TCustomFundsItem::CalcIndirectCostForProduct(int I, TKvorItem *Product)
{
    // Rows with linked rows below answer for themselves first; the row's own
    // linked row then covers only the children that have none.
    bool linkedBelow = false;
    for (int k = 0; k < GetCount() && !linkedBelow; ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)); child && child->HasLinkedDepreciation())
            linkedBelow = true;
    if (linkedBelow) {
        Currency sum;
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)))
                sum += child->CalcIndirectCostForProduct(I, Product);
        return sum;
    }
    if (FLinkItem)
        return AskRowInfo(FLinkItem, 280, Product, I);
    const Currency d = GetDepreciationValue(I);
    if (d <= Currency())
        return Currency();
    auto *parent = dynamic_cast<TCustomFundsItem *>(GetParent());
    // The parent's allocation is used in proportion to this row's part of its depreciation. With
    // 30 here, 120 in the parent and 40 for the product, the share is 30 * 40 / 120 = 10. Only the
    // direct parent is asked.
    if (parent && parent->FLinkItem) {
        // The parent's own allocation: its answer as a whole would sum this row again.
        const Currency r = AskRowInfo(parent->FLinkItem, 280, Product, I);
        const Currency whole = parent->GetDepreciationValue(I);
        if (r.IsZero() || whole.IsZero())
            return Currency();
        return Currency::FromLongDouble(d.ToLongDouble() * r.ToLongDouble() / whole.ToLongDouble());
    }
    // With no linked row to ask, the product's own cost share decides: depreciation of 30 and a
    // share of 0.2 give 6. Without a product the result is zero.
    double share = 0.0;
    if (Product)
        Product->GetValue(&share, I, eco::kCostShare);
    return Currency::FromLongDouble(d.ToLongDouble() * share);
}

// Drops the separate allocations of the whole subtree, children first, whichever Value is passed.
void TCustomFundsItem::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    for (int k = 0; k < GetCount(); ++k)
        if (auto *child = dynamic_cast<TCustomFundsItem *>(GetItems(k)))
            child->SetIndirectCostByProduct(Value);
    FreeLinkItem();
}

bool TCustomFundsItem::HandleMessage(TMessage &M)
{
    if (M.Msg != VmCalcIndirectRate)
        return TDescItem::HandleMessage(M);
    // The linked row and the children hold their own allocations, so the message goes to both and
    // counts as handled without the inherited handler.
    TCmdTarget::Perform(FLinkItem, VmCalcIndirectRate, quint16(M.WParam), M.LParam);
    for (int k = 0; k < GetCount(); ++k)
        TCmdTarget::Perform(dynamic_cast<TCmdTarget *>(GetItems(k)), VmCalcIndirectRate, quint16(M.WParam), M.LParam);
    return true;
}

// Carries the values of one date to another row through a record. Going by date lets the two plans
// have different starts and scales.
void TCustomFundsItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomFundsItem.ImproveData");
    TFundsDataStruct record;
    KvorInitFundsDataStruct(&record);
    record.ItemDate = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    // The start of a copy that begins later than this row holds the wear
    // reached by then, not the depreciation of that one period.
    const int mine = IndexOfDate(ADate);
    if (Dest->IndexOfDate(ADate) == 0 && mine > 0)
        record.ItemDepreciation = GetWValue(mine);
    // Money is converted at the rate for ADate, each amount in its own field of the record, before
    // the other row takes it over.
    if (Dest->GetScaleID() != GetScaleID()) {
        // Rates and the write-off percent are no money.
        const Currency factor =
            Currency::FromDouble(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate));
        for (Currency *money : {&record.ItemDepreciation, &record.ItemOrigCost, &record.ItemSale,
                                &record.ItemCostSale, &record.ItemSaleWear, &record.ItemECXNCost})
            if (!money->IsZero())
                *money = *money * factor;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TCustomFundsItem::CloneItemTo(TKvorItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomFundsItem.CloneItemTo");
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    AskParam(static_cast<TKvorCreateStruct *>(&record));
    // The head goes first, so that the copy has its options and life before its values arrive.
    Dest->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    // An existing asset brings its values at the start too.
    const int first = dynamic_cast<TOldFundsItem *>(this) ? 0 : 1;
    for (int p = first; p <= Dest->GetRange(); ++p) {
        const TDateTime date = Dest->GetDate(p);
        // Periods are matched by date: period 1 of the copy may be period 5 here. Dates outside
        // this row's range leave the copy's cells as they are.
        const int mine = IndexOfDate(date);
        if (mine >= first && mine <= GetRange())
            ImproveData(Dest, date);
    }
}

void TCustomFundsItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomFundsItem.CreateParam");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TFundsItemCreateStruct>(base)) {
        SetGroupNo(r->ItemGroupNo);
        SetIdentNo(r->ItemIdentNo);
        SetName(r->ItemName);
        TKvorItem::SetFlags(r->ItemFlags);
        // The field is written directly, because SetOptions could clear sale data and would mark
        // the row dirty.
        FOptions = r->ItemOptions;
        // Through the setter: a life given or changed in the row's dialog
        // gives the rates of its periods.
        SetPeriodOfUsed(r->ItemPeriod);
        SetParentGroupNo(r->ItemParentGroupNo);
        SetParentIdentNo(r->ItemParentIdentNo);
        SetOrder(r->ItemOrder);
    } else if (auto *e = CreateStructAs<TEcoItemCreateStruct>(base)) {
        TDescItem::CreateParam(P);
        FOptions = e->ItemOptions;
    }
}

void TCustomFundsItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    r->ItemGroupNo = GetGroupNo();
    r->ItemIdentNo = GetIdentNo();
    r->ItemName = GetName();
    r->ItemFlags = GetFlags();
    r->ItemPeriod = FPeriodOfUsed;
    r->ItemParentGroupNo = GetParentGroupNo();
    r->ItemParentIdentNo = GetParentIdentNo();
    r->ItemOrder = GetOrder();
    r->ItemOptions = FOptions;
}

void TCustomFundsItem::AssignData(void *P)
{
    // A record of another kind is refused: the dialogs and the copying of
    // variants pass only fixed-asset records here.
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r)
        return;
    // A date outside the periods is passed over without a message.
    const int i = IndexOfDate(r->ItemDate);
    if (i < 1 || i > GetRange())
        return;
    SetDepreciationValue(i, r->ItemDepreciation);
    // The cost of an existing asset is carried forward from its opening value, so the record's
    // cost is not taken for it.
    if (!dynamic_cast<TOldFundsItem *>(this))
        SetOrginalCostValue(i, r->ItemOrigCost);
    // In a user's edit the rate has the last word: if it differs from the one implied by the
    // amount above, it becomes the leading value.
    SetRateValue(i, r->ItemRate);
    // A sale entered alone makes SetSaleValue propose cost and wear; the record's own figures then
    // follow. Cost goes before wear because SetRWValue checks the wear against the stored cost.
    SetSaleValue(i, r->ItemSale);
    SetCostSaleValue(i, r->ItemCostSale);
    SetRWValue(i, r->ItemSaleWear);
    // A record with a zero write-off leaves the present amount and percent alone.
    if (!r->ItemECXNCost.IsZero() && RequireOwner()->GetAgroWithECXN()) {
        SetECXNCostValue(i, r->ItemECXNCost);
        SetECXNRateValue(i, r->ItemECXNRate);
    }
}

void TCustomFundsItem::AskData(void *P)
{
    auto *r = CreateStructAs<TFundsDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TCustomFundsItem.AskData");
    // Unlike AssignData, which passes over a date outside the periods, this method requires a
    // valid one, since the record would otherwise go back unfilled.
    const int i = IndexOfDate(r->ItemDate);
    KVOR_ASSERT(i >= 1 && i <= GetRange(), "TCustomFundsItem.AskData");
    r->ItemDepreciation = GetDepreciationValue(i);
    r->ItemOrigCost = GetOrginalCostValue(i);
    r->ItemRate = GetRateValue(i);
    r->ItemSale = GetSaleValue(i);
    r->ItemCostSale = GetCostSaleValue(i);
    r->ItemSaleWear = GetRWValue(i);
    r->ItemShare = 1000000;
    r->ItemECXNCost = Currency();
    r->ItemECXNRate = Currency();
    if (RequireOwner()->GetAgroWithECXN()) {
        r->ItemECXNCost = GetECXNCostValue(i);
        r->ItemECXNRate = GetECXNRateValue(i);
    }
}

void TCustomFundsItem::CopyData(int J, int FromIndex, int ToIndex)
{
    if (J == -1 || J == -3 || J == -6 || J == -7 || J == -8)
        return;
    // The first period's value is read once and stored through SetData, so connected values such
    // as rate and amount follow in the periods after it.
    Currency value;
    GetData(value, FromIndex, J);
    for (int i = FromIndex + 1; i <= ToIndex; ++i)
        SetData(value, i, J);
}

void TCustomFundsItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (FlagSet(kFlagDeleted) || J == -1 || J == -3 || J == -6 || J == -7 || J == -8)
        return;
    // A group's figures come from its children, so clearing goes down to them and the group's own
    // cells are left alone.
    if (GetCount() > 0) {
        for (int k = 0; k < GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(k)))
                child->ClearData(J, FromIndex, ToIndex);
        return;
    }
    for (int i = FromIndex; i <= ToIndex; ++i)
        SetData(Currency(), i, J);
}

void TCustomFundsItem::AssignHead(TKvorObject *Source)
{
    TDescItem::AssignHead(Source);
    if (auto *src = dynamic_cast<TCustomFundsItem *>(Source)) {
        FOptions = src->FOptions;
        FPeriodOfUsed = src->FPeriodOfUsed;
    }
}

int TCustomFundsItem::OldFieldsCount(int Version)
{
    // Formats before 25 stored four rows: cost, depreciation, wear and rate. Sales and write-offs
    // occupy the rows after them.
    return Version < 25 ? 4 : DefaultFieldsCount();
}

int TCustomFundsItem::GetDefaultFieldsCount()
{
    // Rows written before the matrix carried its count are read with the
    // count of their format; in memory a row always has its full matrix.
    if (StreamFormatVersion > 0 && StreamFormatVersion < 27)
        return std::min(OldFieldsCount(StreamFormatVersion), MatrixFields());
    return MatrixFields();
}

void TCustomFundsItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TDescItem::LoadHeadFromStream(Stream);
        const int version = ReadingFormatVersion();
        // Options exist from format 14 and the life from format 27. Reading a field from an older
        // file would take bytes that belong to the next one.
        if (version > 13)
            FOptions = StrToItemFlags(ReadString(Stream));
        if (version > 26)
            FPeriodOfUsed = ReadInteger(Stream);
    });
}

void TCustomFundsItem::SaveHeadToStream(TStream &Stream)
{
    TDescItem::SaveHeadToStream(Stream);
    // Options and then life: LoadHeadFromStream reads them in this order.
    WriteString(Stream, ItemFlagsToStr(FOptions));
    WriteInteger(Stream, FPeriodOfUsed);
}

// ---- TFundsItem --------------------------------------------------------------------------------

Currency TFundsItem::GetSaleValue(int I)
{
    return Cell(I, 4, 1, "TFundsItem.GetSaleValue");
}

void TFundsItem::SetSaleValue(int I, Currency Value)
{
    PutCell(I, 4, 1, Value, "TFundsItem.SetSaleValue");
    if (GetInUse() || Updating())
        return;
    SetModified(true);
    // A sale entered alone proposes selling what the row holds.
    if (!Value.IsZero() && GetCostSaleValue(I).IsZero()) {
        // The proposal is this period's cost with the wear at the end of the period before.
        // PutCell stores both without the comparison of cost and wear in the two setters below.
        PutCell(I, 5, 1, GetOrginalCostValue(I), "TFundsItem.SetSaleValue");
        PutCell(I, 6, 1, GetWValue(I - 1), "TFundsItem.SetSaleValue");
    }
}

Currency TFundsItem::GetCostSaleValue(int I)
{
    return Cell(I, 5, 1, "TFundsItem.GetCostSaleValue");
}

void TFundsItem::SetCostSaleValue(int I, Currency Value)
{
    // A typed cost below the sold wear is refused and the old value stays. SetRWValue guards the
    // other side, so raising both has to begin with the cost and lowering both with the wear.
    if (Value < Cell(I, 6, 1, "TFundsItem.SetCostSaleValue") && UserEdit()) {
        ShowWarning(u"Первоначальная стоимость реализуемых ОС должна быть больше начисленного износа"_s);
        return;
    }
    PutCell(I, 5, 1, Value, "TFundsItem.SetCostSaleValue");
    if (UserEdit())
        SetModified(true);
}

Currency TFundsItem::GetRWValue(int I)
{
    return Cell(I, 6, 1, "TFundsItem.GetRWValue");
}

void TFundsItem::SetRWValue(int I, Currency Value)
{
    if (!GetInUse() && !Updating() && Value > Cell(I, 5, 1, "TFundsItem.SetRWValue")) {
        ShowWarning(u"Начисленный износ не может превышать первоначальную стоимость"_s);
        return;
    }
    PutCell(I, 6, 1, Value, "TFundsItem.SetRWValue");
    if (UserEdit())
        SetModified(true);
}

Currency TFundsItem::GetIValue(int I)
{
    // The proceeds less the residual value the sale took off the books: the
    // typed cost and wear of what is sold where the sale step applied them,
    // what the row really held where it bounded them (an asset sold beyond
    // what is left, or after it was worn out), so that the result, the
    // fixed assets and the cash always tell one story.
    return GetSaleValue(I) - GetSoldRestValue(I);
}

Currency TFundsItem::GetECXNCostValue(int I)
{
    return Cell(I, 7, 1, "TFundsItem.GetECXNCostValue");
}

void TFundsItem::SetECXNCostValue(int I, Currency Value)
{
    PutCell(I, 7, 1, Value, "TFundsItem.SetECXNCostValue");
    // Calculated amounts stop here. A typed one also sets the percent: 120 against a base of 600
    // gives 20. With a zero base the percent stays as it was.
    if (!UserECXNEdit())
        return;
    SetModified(true);
    const Currency base = GetECXNBaseValue(I);
    if (!base.IsZero() && KeepsECXNRate())
        PutCell(I, 8, 1, funds::Percent(Value, base), "TFundsItem.SetECXNCostValue");
}

Currency TFundsItem::GetECXNRateValue(int I)
{
    return KeepsECXNRate() ? Cell(I, 8, 1, "TFundsItem.GetECXNRateValue") : Currency();
}

void TFundsItem::SetECXNRateValue(int I, Currency Value)
{
    // A row that keeps no percent ignores it here and reports zero when asked; its amount is not
    // touched.
    if (!KeepsECXNRate())
        return;
    PutCell(I, 8, 1, Value, "TFundsItem.SetECXNRateValue");
    if (!UserECXNEdit())
        return;
    SetModified(true);
    PutCell(I, 7, 1, funds::PartOf(GetECXNBaseValue(I), Value), "TFundsItem.SetECXNRateValue");
}

quint16 TFundsItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 314 && IsLand()) {
        Dst.StoreInteger(ILandDate, "TFundsItem.GetInfo(314)");
        return Code;
    }
    return TCustomFundsItem::GetInfo(Dst, Code, I, J);
}

void TFundsItem::SetFlags(quint32 Value, bool Enable)
{
    // Tested before the inherited call changes the flags, so that only a real change from off to
    // on starts the calculation for the whole range.
    const bool turnsOn = (Value & kFundsAutoECXN) && Enable && !FlagSet(kFundsAutoECXN);
    TCustomFundsItem::SetFlags(Value, Enable);
    if (turnsOn && FECXN && !GetInUse())
        CalcCostsToECXN(1, GetRange());
}

// Once a land-tax row is linked, its value at the acquisition period counts. FLandCost is
// refreshed from it, because SetLandCost compares new values with that field.
Currency TFundsItem::GetLandCost()
{
    if (!IsLand())
        return Currency();
    if (!FTaxItem)
        return FLandCost;
    const Currency cost = KindOf(FTaxItem, ILandDate, 60);
    if (cost != FLandCost)
        FLandCost = cost;
    return cost;
}

void TFundsItem::WriteLandCost(int FromIndex, Currency Value)
{
    if (!FTaxItem)
        return;
    // The cost holds from the given period to the end of the range, so all these cells are written
    // inside one update of the tax row, which is then marked modified once.
    FTaxItem->RunInUpdate([&] {
        for (int i = std::max(FromIndex, 0); i <= GetRange(); ++i)
            FTaxItem->SetData(Value, i, 60);
    });
    FTaxItem->SetModified(true);
}

void TFundsItem::SetLandCost(Currency Value)
{
    if (!IsLand() || Value == FLandCost)
        return;
    FLandCost = Value;
    if (!GetInUse())
        SetDirty(true);
    WriteLandCost(ILandDate, Value);
}

void TFundsItem::SetLandDateIdx(int Value)
{
    if (Value == ILandDate)
        return;
    if (!GetInUse() && FTaxItem) {
        if (Value < ILandDate) {
            if (FLandCost > Currency())
                FTaxItem->SetData(FLandCost, Value, 60);
        } else {
            // A later purchase leaves the plot untaxed until then: moving from period 3 to 6
            // clears periods 3, 4 and 5.
            for (int i = ILandDate; i < Value; ++i)
                FTaxItem->SetData(Currency(), i, 60);
        }
    }
    ILandDate = Value;
    if (!GetInUse())
        SetDirty(true);
}

TFundsItem::~TFundsItem()
{
    // A plot that goes takes its land-tax row with it; the tax row names the
    // plot and would otherwise point at a freed row. A variant being closed
    // frees the tax row with its own family.
    if (FTaxItem && !GetDestroying()) {
        TKvorItem *tax = std::exchange(FTaxItem, nullptr);
        // The total above the tax row is marked modified while the row can still name its parent;
        // after the delete there would be no way to reach it.
        if (TKvorItem *total = tax->GetParent())
            total->SetModified(true);
        delete tax;
    }
}

void TFundsItem::LinkLandTax()
{
    FTaxItem = nullptr;
    if (!IsLand() || FlagSet(kFundsGroupRow))
        return;
    // The land tax is charged only where the variant keeps a tax section.
    auto *taxes = dynamic_cast<TFamily *>(SearchObject(23, 0, 0));
    if (!taxes)
        return;
    // The tax row has the same key as the plot, which is how an existing one is found after
    // reading instead of a second one being made.
    TKvorItem *row = taxes->FindItemWord(GetGroupNo(), GetIdentNo());
    TKvorItem *parent = taxes->FindItemWord(48, 12);
    KVOR_ASSERT(parent != nullptr, "TFundsItem.Init");
    const bool created = row == nullptr;
    if (created) {
        row = dynamic_cast<TKvorItem *>(taxes->CreateNewKvorObject(u"TOneLandTaxItem"_s));
        KVOR_ASSERT(row != nullptr, "TFundsItem.Init");
        row->SetGroupNo(GetGroupNo());
        row->SetIdentNo(GetIdentNo());
        row->SetEcoFlags(TEcoFlags{efNODELETE, efNONAMEEDIT, efTAX, efLAND}, true);
    }
    // The common land-tax row may be hidden or marked deleted; it becomes visible again because it
    // now has a plot below it.
    parent->SetEcoFlags(TEcoFlags{efDELETED, efINVISIBLE}, false);
    row->SetParent(parent);
    if (created)
        for (int i = 1; i <= GetRange(); ++i)
            if (const Currency rate = KindOf(parent, i, 2); !rate.IsZero())
                row->SetData(rate, i, 2);
    FTaxItem = row;
    row->Init(this);
    if (!GetInUse()) {
        // SetLandCost returns early when the value equals FLandCost. Setting the field to zero
        // first makes it write the cost into the newly linked tax row.
        const Currency cost = FLandCost;
        FLandCost = Currency();
        SetLandCost(cost);
    }
}

void TFundsItem::Init(void *)
{
    LinkLandTax();
    FECXN = GetProject() ? GetProject()->GetAgroWithECXN() : false;
    if (!FECXN) {
        FECXNFromBegOfVar = false;
        return;
    }
    // This option decides whether write-offs count from the start of the variant; the methods for
    // existing assets read it for their percent and for the restored sum.
    FECXNFromBegOfVar = GetProject()->GetAddOptions().Contains(quint8('e'));
    bool automatic = false;
    // A row added during editing is automatic outside kFundsGroup, or when its parent is automatic
    // and it is not land. While a project is being built, this applies only to a new one that is
    // not read from a file.
    if (!GetInUse())
        automatic = GetGroupNo() != kFundsGroup || (FParent && FParent->FlagSet(kFundsAutoECXN) && !IsLand());
    else if (GetIsNewProject() && !GetSecondary() && StreamFormatVersion == 0)
        automatic = FECXNFromBegOfVar || GetGroupNo() != kFundsGroup;
    // The flag is set directly, because SetFlags would start the write-off calculation in the
    // middle of Init.
    if (automatic)
        FFlags |= kFundsAutoECXN;
}

void TFundsItem::CreateParam(void *P)
{
    TCustomFundsItem::CreateParam(P);
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r || !IsLand())
        return;
    // The acquisition period is set before the cost, since SetLandCost writes the tax row from
    // that period on. A missing date or one before the plan gives 0.
    ILandDate = r->ItemIDate > 0 ? std::max(IndexOfDate(r->ItemIDate), 0) : 0;
    SetLandCost(r->ItemLandCost);
}

void TFundsItem::AskParam(void *P)
{
    TCustomFundsItem::AskParam(P);
    auto *r = CreateStructAs<TFundsItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r || !IsLand())
        return;
    // Asked through GetLandCost, so that a value changed in the tax row reaches the record. A
    // period index of 0 is handed over as no date, which CreateParam reads back as 0.
    r->ItemLandCost = GetLandCost();
    r->ItemIDate = ILandDate > 0 ? GetDate(ILandDate) : 0;
}

// ---- registration -------------------------------------------------------------------------------

KVOR_DEFINE_OBJECT_CLASS(TCustomFundsItem, TDescItem)
KVOR_DEFINE_OBJECT_CLASS(TFundsItem, TCustomFundsItem)
