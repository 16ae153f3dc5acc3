// `TMatResourcesItem`: the plan's material resource rows with sales at book
// value, customs payments and the excise split between consumption, sales and
// the closing stock. The rows it derives from are in MatResourceItems.cpp.

#include "economics/MatResourceItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FlagLetters.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"
#include "economics/MatResourceRowHelpers.h"
#include "economics/VarExpenses.h"
#include "economics/CustomerItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

using namespace eco;
using namespace Qt::StringLiterals;

// Rows work period by period: Evaluate prices what the period has at hand, CalcByNorms takes
// consumption from the norms, and CalcPeriodRest closes the stock, spreads the excise and records
// shortages. A period opens with the closing figures of the one before, so periods must be worked
// out in ascending order. Setters whose value enters that carried balance recompute the later
// periods or mark the row for Evaluate. A group row takes another path and adds up its children.
// GetData and SetData expose the same fields by kind number.
KVOR_DEFINE_OBJECT_CLASS(TMatResourcesItem, TPlanMatResItem)

namespace {

// A stock kept in money is short at or below -0.01.
const Currency kShortValue = Currency::FromRaw(-100);

// The placeholders differ in order: 14091 takes the row's name and then the period, while 14095
// and 14098 take the period first. The argument lists in CalcPeriodRest must keep to this.
const bool kMatResourceSalesTexts = RegisterStringResources({
    {14091, u"Остаток материальных ресурсов \"%s\" на конец %s не может быть отрицательной величиной. "_s},
    {14092, u"Сократите величину реализации или увеличьте приобретение материальных ресурсов "_s},
    {14093, u"(см. \"Материальные ресурсы\")."_s},
    {14095, u"В %s задана выручка от реализации материальных ресурсов \"%s\", но не указано "_s},
    {14096, u"количество реализуемых ресурсов (см. \"Материальные ресурсы\", \"Реализация материальных ресурсов\")."_s},
    {14098, u"В %s задана выручка от реализации материальных ресурсов \"%s\", но не указана "_s},
    {14099, u"балансовая стоимость реализуемых ресурсов (см. \"Материальные ресурсы\", \"Реализация материальных ресурсов\")."_s},
});

bool PaysAgroSingleTax(TKvorObject *Item)
{
    // The answer bars typing of sale proceeds and sale quantity on rows that put excise into cost
    // (GetCanEdit), and adds VAT to the book value of sales in kind 59.
    return Item->GetAgroWithECXN();
}

} // namespace

// ---- TMatResourcesItem ------------------------------------------------------------------------------------

int TMatResourcesItem::GetDefaultFieldsCount()
{
    // The 21st field, index 20, is rfExciseToCost, so it is the one a 20-field row lacks. A
    // StreamFormatVersion of 0 gives the full count.
    return StreamFormatVersion > 0 && StreamFormatVersion < 16 ? 20 : DefaultFieldsCount();
}

void TMatResourcesItem::TellParent()
{
    if (!GetInUse() && FParent)
        FParent->SetModified(true);
}

void TMatResourcesItem::RecalcRestFrom(int I)
{
    // The walk runs to the last period because a closing balance is the next period's opening one:
    // a change in period 3 of 12 alters periods 3 to 12. A row without a parent is left as it is.
    if (GetInUse() || !FParent)
        return;
    for (int t = I; t <= GetRange(); ++t)
        CalcPeriodRest(t);
    FParent->SetModified(true);
}

Currency TMatResourcesItem::GetSValue(int I)
{
    // Adds to the pure cost what the period's consumption bears on top: 1000 pure, 50 of excise to
    // cost, 30 of customs duties and 20 of fees give 1100. Import VAT and import excise stay out
    // and are counted in GetCustomsPayValue instead.
    return GetPureCostValue(I) + GetExciseToCostValue(I) + GetCustomsTaxValue(I) + GetCustomsDutyValue(I);
}

Currency TMatResourcesItem::GetCValue(int I)
{
    // The row's own price reads nothing but the row's matrix: it is kept
    // while the matrix stays as it was. A derived class may read more.
    const bool kept = typeid(*this) == typeid(TMatResourcesItem) && I >= 0 && I < MatrixColumns();
    // One is added so that a matrix at version 0 differs from the 0 that marks a slot as not yet
    // worked out.
    const quint64 version = MatrixVersion() + 1;
    if (kept && size_t(I) < FPriceVersions.size() && FPriceVersions[size_t(I)] == version)
        return FPrices[size_t(I)];
    // The price comes from the full cost of GetSValue, not the pure one: 1100 over 10 units is
    // 110. With no quantity there is nothing to divide by, so the stored price answers, or 0
    // outside the periods.
    const Currency n = GetNValue(I);
    const Currency price =
        n.IsZero() ? (I >= 0 && I <= GetRange() ? MatrixValue(I, mfC) : Currency()) : EcoDivide(GetSValue(I), n);
    if (kept) {
        // A change in the number of columns drops all kept prices, so the two vectors have the
        // matrix's width before they are indexed below.
        if (FPriceVersions.size() != size_t(MatrixColumns())) {
            FPriceVersions.assign(size_t(MatrixColumns()), 0);
            FPrices.assign(size_t(MatrixColumns()), Currency());
        }
        FPrices[size_t(I)] = price;
        FPriceVersions[size_t(I)] = version;
    }
    return price;
}

Currency TMatResourcesItem::GetCustomsPayValue(int I)
{
    // Sums what is paid at customs, including import VAT and import excise, which GetSValue leaves
    // out of the cost.
    return GetCustomsTaxValue(I) + GetCustomsDutyValue(I) + GetImpNDSValue(I) + GetImpExciseValue(I);
}

void TMatResourcesItem::SetNValue(int I, Currency Value)
{
    // An unchanged quantity ends here, so callers that need the cost refreshed regardless must do
    // it themselves, as CalcByNorms does.
    if (I < 1 || I > GetRange() || MatrixValue(I, mfN) == Value)
        return;
    // Both states are read before RunInUpdate opens an update of its own; asked afterwards,
    // Updating would no longer tell whether the caller had one open.
    const bool wasUpdating = Updating(), loading = GetLoading();
    RunInUpdate([&] {
        StoreMatrixValue(I, mfN, Value);
        // With norms by cost the money is fixed and the price follows: 100 over 20 units gives 5.
        // With norms in quantity the price is fixed and the money follows: 5 x 20 gives 100.
        // During loading the second derivation is skipped, so the stored cost stays as it was.
        if (GetIsNormByCost())
            SetCValue(I, EcoDivide(GetPureCostValue(I), Value));
        else if (!loading)
            StoreMatrixValue(I, mfS, EcoMultiply(GetPurePriceValue(I), Value));
    });
    if (!wasUpdating && !loading)
        SetModified(true);
}

void TMatResourcesItem::SetSaleCostValue(int I, Currency Value)
{
    if (!StoreValue(rfSaleCost, I, Value) || GetInUse())
        return;
    CalcPeriodRest(I);
    TellParent();
}

void TMatResourcesItem::SetSaleSumValue(int I, Currency Value)
{
    // With norms in quantity Evaluate derives this sum from the quantity sold and the pure price,
    // so storing it there must not mark the row for another evaluation.
    if (StoreValue(rfSaleSum, I, Value) && !GetInUse() && GetIsNormByCost())
        SetModified(true);
}

void TMatResourcesItem::SetSaleNatValue(int I, Currency Value)
{
    // Nothing is derived on the spot: the mark makes Evaluate work out the book value of the sale
    // and the balances that depend on it.
    if (StoreValue(rfSaleNat, I, Value) && !GetInUse())
        SetModified(true);
}

void TMatResourcesItem::SetCustomsTaxValue(int I, Currency Value)
{
    // Duties raise the row's cost but the stock balance reads the pure cost, so no period has to
    // be closed again; the parent's sums alone are affected. The same holds for the fees and the
    // import VAT below.
    if (StoreValue(rfCustomsTax, I, Value))
        TellParent();
}

void TMatResourcesItem::SetCustomsDutyValue(int I, Currency Value)
{
    if (StoreValue(rfCustomsDuty, I, Value))
        TellParent();
}

void TMatResourcesItem::SetImpNDSValue(int I, Currency Value)
{
    if (StoreValue(rfImpNDS, I, Value))
        TellParent();
}

void TMatResourcesItem::SetImpExciseValue(int I, Currency Value)
{
    if (StoreValue(rfImpExcise, I, Value))
        RecalcRestFrom(I);
}

void TMatResourcesItem::SetPayExciseValue(int I, Currency Value)
{
    // Paid excise feeds the same pool as import excise and so has the same effect on later
    // periods.
    if (StoreValue(rfPayExcise, I, Value))
        RecalcRestFrom(I);
}

void TMatResourcesItem::SetRestExciseValue(int I, Currency Value)
{
    // A typed opening value (period 0) sets off the recalculation; the later closing values are
    // results of CalcPeriodRest. A group is skipped because SumEvaluate fills its stocks from the
    // children.
    if (!StoreValue(rfRestExcise, I, Value, true) || I != 0 || GetCount() > 0 || GetInUse())
        return;
    for (int t = 1; t <= GetRange(); ++t)
        CalcPeriodRest(t);
    TellParent();
}

void TMatResourcesItem::NotifyCostChanged()
{
    // Norms that calculate work in progress are marked for evaluation when the cost changes; the
    // others are left unmarked.
    matres::ForEachNorm(GetMasterList(), [](TDependentItem *link) {
        if (matres::CalculatesWip(link))
            link->SetModified(true);
    });
}

void TMatResourcesItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    // The flags are stored first, so the norms evaluated next already see the new state. They are
    // evaluated over all periods whether the flag is switched on or off.
    TPlanMatResItem::SetEcoFlags(Value, Enable);
    if (Value.Contains(efCALCNORM))
        matres::ForEachNorm(GetMasterList(), [&](TDependentItem *link) { link->Evaluate(1, GetRange()); });
}

void TMatResourcesItem::SetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    // HasExcise reads FOptions, so the old state has to be taken before the base class replaces
    // the options.
    const bool had = HasExcise();
    const bool will = Value.Contains(pioExcised) || Value.Contains(pioExciseToCost);
    // Losing both excise options clears the excise paid (kind 20) and the import excise (kind 25)
    // of periods 1 to the last, otherwise they would remain stored on a row that no longer spreads
    // them. Moving from one excise option to the other keeps the figures.
    if (had && !will) {
        ClearData(20, 1, GetRange());
        ClearData(25, 1, GetRange());
    }
    TPlanMatResItem::SetOptions(Value);
    // Suppliers are told after the new options are in place, and just when excise as a whole
    // appears or disappears.
    if (had != will && !GetInUse())
        for (int i = 0; i < SupplierCount(); ++i)
            if (auto *supplier = dynamic_cast<TCustomerItem *>(Supplier(i)))
                supplier->SetHasExcise(will);
}

void TMatResourcesItem::TransferDataToSupplier(TKvorItem *ASupplier)
{
    KVOR_ASSERT(ASupplier != nullptr, "TMatResourcesItem.TransferDataToSupplier");
    // Period 0 is not copied, since it holds opening stock and not purchases. The purchase price
    // and quantity go before the sum, so where storing one value re-derives another the sum has
    // the last word. Import excise (25) is copied, the excise paid (20) is not.
    ASupplier->RunInUpdate([&] {
        for (int t = 1; t <= GetRange(); ++t)
            for (int kind : {8, 5, 7, 22, 23, 24, 25})
                ASupplier->SetData(ItemData(this, t, kind), t, kind);
    });
}

Currency TMatResourcesItem::GetNZPValue(int I)
{
    if (!GetNZPCalculation())
        return Currency();
    // A row planned as one total has no norms to ask, so the inherited value answers. Otherwise
    // the norms are added up, with kind 186 for the opening column and 133 for the periods; a sum
    // that is not finite counts as 0.
    if (GetInTotal() == meINTOTAL)
        return TPlanMatResItem::GetNZPValue(I);
    double sum = 0;
    matres::ForEachNorm(GetMasterList(), [&](TDependentItem *link) { sum += link->GetValue(I, I == 0 ? 186 : 133); });
    return std::isfinite(sum) ? Currency::FromDouble(sum) : Currency();
}

void TMatResourcesItem::CalcByNorms(int FromIndex, int ToIndex)
{
    TMasterObject *list = GetMasterList();
    // An empty list stops the work just for a row in use; otherwise the run goes on and stores
    // what the empty list sums to.
    if (list->GetCount() == 0 && GetInUse())
        return;
    // Column 0 is the opening stock and has no consumption. The bound must be raised before the
    // sums are taken, because they are indexed from FromIndex.
    FromIndex = std::max(FromIndex, 1);
    list->Evaluate(FromIndex, ToIndex);
    const bool wip = GetNZPCalculation();
    const bool byCost = GetIsNormByCost();
    const matres::TNormSums sums = matres::NormSums(list, FromIndex, ToIndex, byCost, wip);
    RunInUpdate([&] {
        for (int t = FromIndex; t <= ToIndex; ++t) {
            const size_t at = size_t(t - FromIndex);
            if (byCost) {
                SetSValue(t, sums.Main[at]);
            } else {
                const Currency q = sums.Main[at];
                SetNValue(t, q);
                const int factor = GetCurrentFactor();
                // With a current factor, or with no price yet, the money stands and the price is
                // derived from it: 150 over 30 units gives 5. A zero quantity leaves the price
                // alone.
                if (factor != 0 || GetPurePriceValue(t).IsZero()) {
                    if (!q.IsZero())
                        SetCValue(t, EcoDivide(GetPureCostValue(t), q));
                } else {
                    // SetNValue returns early when the quantity has not changed, so the cost is
                    // worked out here in any case and follows a price that Evaluate has just
                    // renewed: 6 x 30 gives 180.
                    StoreMatrixValue(t, mfS, EcoMultiply(GetPurePriceValue(t), q));
                }
                if (wip)
                    SetData(sums.Quantities[at], t, kKindN);
            }
            if (wip)
                SetData(sums.Money[at], t, kKindSAlias14);
        }
    });
    // Evaluate calls this for one period at a time and tests the list's mark before each call.
    // Clearing the mark before the last period would leave the remaining periods without their
    // norms.
    if (ToIndex == GetRange())
        list->SetModified(false);
}

void TMatResourcesItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    // The inherited cost price is stored first; for a childless row with a semi-finished product
    // it is then overwritten, period by period, with the owner's answer.
    TPlanMatResItem::CalcCostPrice(FromIndex, ToIndex);
    if (GetCount() > 0 || !GetHasSemiFinishedProduct())
        return;
    for (int t = FromIndex; t <= ToIndex; ++t)
        SetCostData(crCostPrice, t, AskRowInfo(Owner(), 254, this, t));
}

void TMatResourcesItem::CalcCostProduct(int FromIndex, int ToIndex)
{
    // Groups and rows whose mode lies above meFOREACH use the general expense calculation, called
    // on TExpensesItem directly so that the classes between are passed over.
    if (GetCount() > 0 || GetInTotal() > meFOREACH) {
        TExpensesItem::CalcCostProduct(FromIndex, ToIndex);
        return;
    }
    TMasterObject *list = GetMasterList();
    if (GetHasSemiFinishedProduct()) {
        // The output is asked of the revenue item, with a different request when work in progress
        // is calculated, while the semi-finished part comes from the norms' kind 14. A row that
        // needs the revenue item and has none cannot go on, hence the exception.
        TKvorObject *revenue = GetGainItem();
        if (!revenue)
            throw EAssertionFailed(u"Assertion failure"_s);
        const quint16 code = GetNZPCalculation() ? 274 : 272;
        for (int t = FromIndex; t <= ToIndex; ++t) {
            SetCostData(crOutput, t, AskRowInfo(revenue, code, this, t));
            SetCostData(crSemiProduct, t, ItemData(list, t, kKindSAlias14));
        }
    } else if (GetNZPCalculation()) {
        // Without a semi-finished product just the norms' output money is stored, and that only
        // where work in progress is calculated.
        const std::vector<Currency> money = list->GetPeriodsData(FromIndex, ToIndex, kKindSAlias14);
        for (int t = FromIndex; t <= ToIndex; ++t)
            SetData(money[size_t(t - FromIndex)], t, kKindSAlias14);
    }
}

void TMatResourcesItem::CalcPeriodRest(int T)
{
    // Period 0 is typed or loaded, not calculated, and the code below reads T - 1.
    if (T < 1 || T > GetRange())
        return;
    const bool byCost = GetIsNormByCost();
    Currency open, base, used, sold;
    bool wasShort = false;
    // The balance is kept in the unit the norms use, quantity or money. The base for spreading
    // excise is the purchase plus a positive opening stock: 100 bought on an opening of 40 gives
    // 140, on an opening of -20 it gives 100. wasShort remembers whether the shortage began
    // earlier.
    if (!byCost) {
        open = GetRestNatValue(T - 1);
        wasShort = open < matres::kShortQuantity;
        base = GetBuyNatValue(T) + (open > Currency() ? open : Currency());
        used = GetNValue(T);
        sold = GetSaleNatValue(T);
    } else {
        open = GetRestSumValue(T - 1);
        wasShort = open <= kShortValue;
        base = GetBuySumValue(T) + (open > Currency() ? open : Currency());
        used = GetPureCostValue(T);
        sold = GetSaleSumValue(T);
    }
    // The quantity balance is stored in both modes, even where money decides about a shortage.
    const Currency closeNat = GetRestNatValue(T - 1) + GetBuyNatValue(T) - GetNValue(T) - GetSaleNatValue(T);
    SetRestNatValue(T, closeNat);

    // The excise paid is spread over what the period had at hand: the sold
    // part first, then the consumed part, the rest stays in the stock.
    Currency pool = HasExcise() ? GetRestExciseValue(T - 1) + GetPayExciseValue(T) + GetImpExciseValue(T) : Currency();
    Currency soldExcise, usedExcise;
    // With nothing at hand there is no rate, and the whole pool passes on to the closing stock.
    if (!pool.IsZero() && base > Currency()) {
        // A pool of 300 over a base of 100 gives 3 per unit: 20 sold take 60, 50 consumed take 150
        // and 90 stay in the stock.
        const long double u = static_cast<long double>(pool.Raw()) / static_cast<long double>(base.Raw());
        soldExcise = matres::RawRounded(u * sold.Raw());
        // The share is cut to what the pool holds. If 120 units are sold from a base of 100, their
        // 360 becomes 300 and nothing is left for consumption, so the parts still add up to the
        // pool.
        if (pool < soldExcise) {
            soldExcise = pool;
            pool = Currency();
        } else {
            pool -= soldExcise;
            usedExcise = matres::RawRounded(u * used.Raw());
            if (pool < usedExcise) {
                usedExcise = pool;
                pool = Currency();
            } else {
                pool -= usedExcise;
            }
        }
    }
    const bool toCost = FOptions.Contains(pioExciseToCost);
    // The consumed excise goes to one of two fields, the one GetSValue adds to the cost or the
    // separate one. The other is set to 0, so a change of option does not leave the amount in
    // both.
    SetExciseToCostValue(T, toCost ? usedExcise : Currency());
    SetExciseValue(T, toCost ? Currency() : usedExcise);
    SetSaleExciseValue(T, soldExcise);
    StoreValue(rfRestExcise, T, pool, true);

    Currency control;
    // Consumption counts at its pure cost: duties and excise are not part of the stock's value.
    const Currency moved = GetBuySumValue(T) - GetPureCostValue(T) - GetSaleSumValue(T);
    if (!byCost) {
        // The value moves only with what is bought, used and sold: a stock
        // run short keeps the value of what it lacks until a purchase makes
        // it up, rather than a period without purchases wiping that value
        // out (which would move the inventories with no money paid).
        SetRestSumValue(T, GetRestSumValue(T - 1) + moved);
        control = closeNat;
    } else {
        // Opening 50, bought 100, used 120 and sold 40 close at -10, which is both stored and
        // tested for a shortage.
        control = open + moved;
        SetRestSumValue(T, control);
    }

    // Earlier messages of this period go first, so repeated calculation does not pile them up and
    // a shortage made good loses its message.
    ClearErrorsIn(T, T);
    // A shortage is reported in the period where it starts. If period 3 falls from 0 to -5 it gets
    // the message; period 4 opens at -5 and stays silent.
    if (control < matres::kShortQuantity && !wasShort) {
        // When the period has sales, the message speaks of cutting them; without sales the
        // consumption is to blame and ReportShortage states it in the row's unit or in money.
        if (GetSaleSumValue(T) > Currency()) {
            AddErrorDescription(14091, T, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(T, 2)});
        } else if (!byCost) {
            ReportShortage(T, GetNValue(T), control, UnitText());
        } else {
            // A balance kept in money is reported in money.
            const QString money = GetScaledCurrencyNameWithID(GetScaleID());
            ReportShortage(T, used, control, money.isEmpty() ? QString() : u' ' + money);
        }
    }
    // Proceeds were entered but no stock leaves at book value. With norms by cost the user is
    // asked for that value, otherwise for the quantity sold, from which the value is derived.
    if (GetSaleSumValue(T).IsZero() && GetSaleCostValue(T) > Currency())
        AddErrorDescription(byCost ? 14098 : 14095, T, GetGroupNo(), GetIdentNo(), {PeriodTitle(T, 1), GetName()});
}

Currency TMatResourcesItem::GetExciseDeductionValue(int I)
{
    // Rows that put the excise into cost without pioExcised have no deduction, and neither has the
    // opening column.
    if (!FOptions.Contains(pioExcised) || I < 1 || I > GetRange())
        return Currency();
    // The rate of kind K of partner M in period T: a percentage of the
    // excise, or the excise per unit of the base quantity.
    const auto rate = [](TKvorItem *M, int T, int K) -> long double {
        // Raw values carry four decimals, so 50 percent is raw 500000 and becomes 0.5. The other
        // branch divides two raw values, where the scale cancels out, and a zero base quantity
        // gives a rate of 0.
        if (dynamic_cast<IPartnerRow *>(M)->IsCalcExciseByPrc())
            return ItemData(M, T, 32 + K).Raw() / 100.0L / 10000.0L;
        const Currency q = ItemData(M, T, 16);
        return q.IsZero() ? 0.0L : static_cast<long double>(ItemData(M, T, 16 + K).Raw()) / q.Raw();
    };
    Currency total;
    for (int i = 0; i < SupplierCount(); ++i) {
        auto *supplier = dynamic_cast<TCustomerItem *>(Supplier(i));
        // Customs suppliers are left out because the row's import excise is added as a whole in
        // the return below.
        if (!supplier || supplier->Options().Contains(pioCustoms))
            continue;
        TKvorItem *master = supplier->Master();
        if (!dynamic_cast<IPartnerRow *>(master))
            continue;
        // Excise paid in the period itself is deducted by rates 1 to 3, each rounded on its own:
        // 1000 at a rate of 0.5 adds 500.
        const Currency x = ItemData(supplier, I, 20);
        if (x > Currency())
            for (int k = 1; k <= 3; ++k)
                if (const long double r = rate(master, I, k); r > 0)
                    total += matres::RawRounded(x.Raw() * r);
        // The first period has nothing carried from earlier ones.
        if (I == 1)
            continue;
        const Currency d = ItemData(master, I, 39);
        if (d <= Currency())
            continue;
        // The part carried from earlier periods, written off by kind 39.
        Currency carried;
        // Rate 4 is read once, at period I, and applied to the payments of all earlier periods.
        const long double r4 = rate(master, I, 4);
        // An earlier period first writes off its percentage and then adds its own payment, so a
        // payment is first reduced in the following period. With 1000 paid in period 1, rate 4 at
        // 0.5 and 10 percent written off per period, period 2 leaves 450 of the 500, and period 3
        // deducts 45.
        for (int a = 1; a <= I - 1; ++a) {
            if (carried > Currency())
                carried -= matres::RawRounded(carried.Raw() * static_cast<long double>(ItemData(master, a, 39).Raw()) / 100.0L /
                                      10000.0L);
            if (const Currency paid = ItemData(supplier, a, 20); paid > Currency() && r4 > 0)
                carried += matres::RawRounded(paid.Raw() * r4);
        }
        total += matres::RawRounded(carried.Raw() * static_cast<long double>(d.Raw()) / 100.0L / 10000.0L);
    }
    return total + GetImpExciseValue(I);
}

void TMatResourcesItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // A kind above 10000 asks for the same figure one period earlier: 10037 for period 5 is the
    // closing stock value of period 4. The shift comes before the range test, so period 0 then
    // answers 0.
    if (J > 10000) {
        J -= 10000;
        --I;
    }
    if (GetDeleted() || I < 0 || I > PassRange())
        return;
    // For reading, kinds 44 to 46 are the purchase kinds 4 to 6; they differ in SetData.
    if (J >= 44 && J <= 46)
        J -= 40;
    switch (J) {
    case kKindC:
        // The price, which the classes below answer by GetCValue alone:
        // costing asks for it per product and norm, and reads it kept for
        // the pass while the matrix stays (a row of this class itself
        // reads nothing else for it).
        if (!EcoFlagSet(efDELETED))
            AData = GetCValue(I);
        if (CostingPass() != 0 && typeid(*this) == typeid(TMatResourcesItem))
            FPassPrices.Keep(I, MatrixVersion(), AData, MatrixColumns());
        return;
    case 4: case 7: AData = GetBuySumValue(I); return;
    case 5: AData = GetBuyNatValue(I); return;
    case 6: case 8: AData = GetBuyPriceValue(I); return;
    case 9: AData = GetSaleCostValue(I); return;
    case 10: AData = GetSaleSumValue(I); return;
    case 11: AData = GetSaleNatValue(I); return;
    case 12: AData = GetSaleNatValue(I) > Currency() ? GetPurePriceValue(I) : GetSaleNatValue(I); return;
    case 13: AData = GetExciseValue(I) + GetExciseToCostValue(I); return;
    case 16: AData = GetExciseValue(I); return;
    case 17: AData = GetExciseToCostValue(I); return;
    case 18: AData = GetSaleExciseValue(I); return;
    case 19: AData = GetRestExciseValue(I); return;
    case 20: AData = GetPayExciseValue(I); return;
    case 21: AData = GetCustomsPayValue(I); return;
    case 22: AData = GetCustomsTaxValue(I); return;
    case 23: AData = GetCustomsDutyValue(I); return;
    case 24: AData = GetImpNDSValue(I); return;
    case 25: AData = GetImpExciseValue(I); return;
    case 26: AData = GetPureCostValue(I); return;
    case 27: AData = GetPurePriceValue(I); return;
    case 28: AData = GetNDSValue(I); return;
    case 29: AData = GetNValue(I) + GetSaleNatValue(I); return;
    case 37: AData = GetRestSumValue(I); return;
    case 38: AData = GetRestNatValue(I); return;
    case 39: AData = GetRestPriceValue(I); return;
    case 58: AData = GetExciseDeductionValue(I); return;
    case 59: {
        const Currency v = GetSaleSumValue(I);
        // Book value of the sales with the tax that goes with it. An excised row adds the excise
        // of the sold part. Otherwise a single-tax row adds VAT, 1000 at 20 percent giving 1200,
        // and a group then sums its children, whose rates may differ.
        if (HasExcise()) {
            AData = v + GetSaleExciseValue(I);
        } else if (!v.IsZero() && PaysAgroSingleTax(this)) {
            if (GetCount() > 0)
                for (int i = 0; i < GetCount(); ++i)
                    AData += ItemData(GetItems(i), I, 59);
            else
                AData = Currency::FromLongDouble(v.ToLongDouble() * (1.0L + FNDSRate.ToLongDouble() / 100.0L));
        } else {
            AData = v;
        }
        return;
    }
    case 60: {
        Currency sold;
        GetData(sold, I, 59);
        // The gain on sales, cut off at 0: proceeds of 150 against 120 give 30, proceeds of 100
        // against 120 give 0.
        AData = std::max(Currency(), GetSaleCostValue(I) - sold);
        return;
    }
    case 71:
        // VAT on the full cost including duties: 1100 at 20 percent gives 220. A group adds up its
        // children instead of applying its own rate.
        if (GetCount() > 0) {
            for (int i = 0; i < GetCount(); ++i)
                AData += ItemData(GetItems(i), I, 71);
        } else if (const Currency s = GetSValue(I); !s.IsZero()) {
            AData = Currency::FromLongDouble(s.ToLongDouble() * FNDSRate.ToLongDouble() / 100.0L);
        }
        return;
    case 132: {
        // A row planned as one total answers 0 here, whereas GetNZPValue turns to the inherited
        // value.
        if (!GetNZPCalculation() || GetInTotal() == meINTOTAL)
            return;
        double sum = 0;
        matres::ForEachNorm(GetMasterList(), [&](TDependentItem *link) { sum += link->GetValue(I, I == 0 ? 6 : 132); });
        AData = std::isfinite(sum) ? Currency::FromDouble(sum) : Currency();
        return;
    }
    default: TCustomMatExpensesItem::GetData(AData, I, J); return;
    }
}

void TMatResourcesItem::SetData(Currency AData, int I, int J)
{
    // The same shift to the previous period as in GetData, again before the range test.
    if (J > 10000) {
        J -= 10000;
        --I;
    }
    if (I < 0 || I > GetRange())
        return;
    switch (J) {
    case 4: case 7: SetBuySumValue(I, AData); return;
    case 5: SetBuyNatValue(I, AData); return;
    case 6: case 8: SetBuyPriceValue(I, AData); return;
    case 9: SetSaleCostValue(I, AData); return;
    case 10: SetSaleSumValue(I, AData); return;
    case 11: SetSaleNatValue(I, AData); return;
    case 16: SetExciseValue(I, AData); return;
    case 17: SetExciseToCostValue(I, AData); return;
    case 18: SetSaleExciseValue(I, AData); return;
    case 19: SetRestExciseValue(I, AData); return;
    case 20: SetPayExciseValue(I, AData); return;
    case 22: SetCustomsTaxValue(I, AData); return;
    case 23: SetCustomsDutyValue(I, AData); return;
    case 24: SetImpNDSValue(I, AData); return;
    case 25: SetImpExciseValue(I, AData); return;
    case 26:
        // With norms in quantity the cost follows from price and quantity, so a typed cost is
        // ignored.
        if (GetIsNormByCost())
            SetSValue(I, AData);
        return;
    case 28: SetNDSValue(I, AData); return;
    case 37: SetRestSumValue(I, AData); return;
    case 38: SetRestNatValue(I, AData); return;
    case 39: SetRestPriceValue(I, AData); return;
    case 44: case 45: case 46:
        // A purchase typed on the row can be passed on when there is exactly one supplier; with
        // several there is no telling whose it is, and the value is dropped. The supplier gets it
        // first, then the row itself through kinds 4 to 6.
        if (SupplierCount() == 1) {
            Supplier(0)->SetData(AData, I, J - 40);
            SetData(AData, I, J - 40);
        }
        return;
    default: TExpensesItem::SetData(AData, I, J); return;
    }
}

bool TMatResourcesItem::GetCanEdit(int I, int J)
{
    // The inherited rules may forbid editing but cannot allow it alone: a kind not named below
    // stays closed.
    if (!TPlanMatResItem::GetCanEdit(I, J))
        return false;
    if (J == 1 || J == 34)
        return GetInTotal() == meINTOTAL || GetIsNormByCost();
    // Closing excise is calculated, so just the opening column can be typed.
    if (J == 19)
        return I == 0;
    if ((J == 9 || J == 11) && PaysAgroSingleTax(this) && FOptions.Contains(pioExciseToCost))
        return false;
    switch (J) {
    case 9: case 11: case 20: case 28: case 37: case 38: case 44: case 45: return true;
    // With norms in quantity this sum is derived by Evaluate, and a typed value would be
    // overwritten.
    case 10: return GetIsNormByCost();
    case 26: return GetIsNormByCost() && GetInTotal() == meINTOTAL;
    case 46: return !GetIsNormByCost();
    default: return false;
    }
}

void TMatResourcesItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TMatResourcesItem.AskData");
    auto *r = CreateStructAs<TMatResourceDataStruct>(static_cast<TKvorCreateStruct *>(P));
    // A record of another type is answered by the general cost row.
    if (!r) {
        TCostItem::AskData(P);
        return;
    }
    const int a = IndexOfDate(r->Date);
    KVOR_ASSERT(a >= 0 && a <= GetRange(), "TMatResourcesItem.AskData");
    // Column 0 knows stocks but no flows, so the flows listed here are zeroed.
    if (a == 0) {
        for (Currency *v : {&r->S, &r->N, &r->C, &r->BuySum, &r->BuyNat, &r->BuyPrice, &r->SaleNat, &r->SaleSum,
                            &r->SaleCost, &r->CustomsTax, &r->CustomsDuty, &r->ImpNDS})
            *v = Currency();
    } else {
        // Cost and price are given pure because duties travel in fields of their own; the full
        // cost would count them twice at the receiver.
        r->S = GetPureCostValue(a);
        r->N = GetNValue(a);
        r->C = GetPurePriceValue(a);
        r->BuySum = GetBuySumValue(a);
        r->BuyNat = GetBuyNatValue(a);
        r->BuyPrice = GetBuyPriceValue(a);
        r->SaleNat = GetSaleNatValue(a);
        r->SaleSum = GetSaleSumValue(a);
        r->SaleCost = GetSaleCostValue(a);
        r->CustomsTax = GetCustomsTaxValue(a);
        r->CustomsDuty = GetCustomsDutyValue(a);
        r->ImpNDS = GetImpNDSValue(a);
        r->ImpExcise = GetImpExciseValue(a);
        r->PayExcise = GetPayExciseValue(a);
    }
    r->RestNat = GetRestNatValue(a);
    r->RestSum = GetRestSumValue(a);
    r->RestExcise = GetRestExciseValue(a);
    // When storing, the opening stock is also given as a purchase of column 0. It copies the stock
    // fields, so it has to follow their assignment.
    if (a == 0 && GetStoring()) {
        r->BuySum = r->RestSum;
        r->BuyNat = r->RestNat;
        r->BuyPrice = GetRestPriceValue(0);
        r->PayExcise = r->RestExcise;
    }
}

void TMatResourcesItem::AssignPeriodData(int A, const TMatResourceDataStruct &R)
{
    SetBuyNatValue(A, R.BuyNat);
    SetBuyPriceValue(A, R.BuyPrice);
    SetBuySumValue(A, R.BuySum);
    // Cost comes before quantity: SetNValue divides the stored cost by the new quantity, so 100
    // followed by 20 units gives a price of 5. The sale sum is taken just in this mode, as
    // Evaluate derives it in the other.
    if (GetIsNormByCost()) {
        SetSValue(A, R.S);
        SetSaleSumValue(A, R.SaleSum);
    }
    SetNValue(A, R.N);
    SetSaleNatValue(A, R.SaleNat);
    SetCustomsTaxValue(A, R.CustomsTax);
    SetCustomsDutyValue(A, R.CustomsDuty);
    SetImpNDSValue(A, R.ImpNDS);
    // The excise setters close the periods from A on again, so they come after the quantities that
    // CalcPeriodRest reads.
    SetImpExciseValue(A, R.ImpExcise);
    SetSaleCostValue(A, R.SaleCost);
    SetPayExciseValue(A, R.PayExcise);
}

void TMatResourcesItem::AssignData(void *P)
{
    TPlanMatResItem::AssignData(P);
    // The record's cost is written after everything the base class assigns, so it is the last
    // value stored. Dates outside periods 1 to the last are passed over.
    if (auto *r = P ? CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr) {
        const int a = IndexOfDate(r->Date);
        if (a >= 1 && a <= GetRange())
            SetSValue(a, r->S);
    }
}

void TMatResourcesItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TMatResourceDataStruct record;
    KvorInitMatResourceDataStruct(&record);
    record.Date = ADate;
    // The data go through the same record that AskData fills and AssignData reads, so a field
    // added to one has to be added to the other, and to the money list below if it is an amount.
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The rate is rounded to four decimals before use: 0.12346 becomes 0.1235, and an amount
        // of 200 becomes 24.7. Quantities are not scaled.
        const long double r =
            std::llround(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate) * 10000.0) /
            10000.0L;
        std::vector<Currency *> money{&record.BuySum,      &record.BuyPrice,  &record.SaleCost, &record.PayExcise,
                                      &record.CustomsTax,  &record.CustomsDuty, &record.ImpExcise, &record.ImpNDS,
                                      &record.Unused,      &record.RestSum,   &record.RestExcise};
        // Cost and sale sum join the amounts to convert when the norms are by cost, the mode in
        // which AssignPeriodData takes both.
        if (GetIsNormByCost()) {
            money.push_back(&record.S);
            money.push_back(&record.SaleSum);
        }
        for (Currency *v : money)
            *v = matres::Scaled(*v, r);
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

void TMatResourcesItem::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    // The destructor clears the mark on every way out, the group's early return included, and
    // after the setters below have had their chance to set it. A run that stops before the last
    // period keeps the mark, so the rest is still evaluated.
    struct Done {
        TMatResourcesItem *Row;
        bool Whole;
        ~Done()
        {
            if (Whole)
                Row->SetModified(false);
        }
    } done{this, ToIndex == GetRange()};
    RunInUpdate([&] {
        // A group leaves before FromIndex is raised to 1, because SumEvaluate fills the opening
        // column itself.
        if (GetCount() > 0) {
            SumEvaluate(FromIndex, ToIndex);
            return;
        }
        FromIndex = std::max(FromIndex, 1);
        TPlanMatResItem::Evaluate(FromIndex, ToIndex);
        const bool byCost = GetIsNormByCost();
        // One period is finished before the next begins: its price needs the stock that
        // CalcPeriodRest stored for the period before. Within a period the price comes first, then
        // the sales and the norms that use it, and the balance last.
        for (int t = FromIndex; t <= ToIndex; ++t) {
            if (!byCost) {
                // The weighted average price of what the period had at hand.
                const Currency openNat = GetRestNatValue(t - 1);
                const Currency held = GetBuySumValue(t) + GetRestSumValue(t - 1);
                // An opening 10 units worth 100 and a purchase of 30 for 360 give 460 over 40,
                // that is 11.5. Without a positive opening quantity, or with nothing of value at
                // hand, the purchase price is used.
                SetCValue(t, openNat > Currency() && held > Currency() ? EcoDivide(held, GetBuyNatValue(t) + openNat)
                                                                        : GetBuyPriceValue(t));
                SetSaleSumValue(t, EcoMultiply(GetSaleNatValue(t), GetPurePriceValue(t)));
            }
            // Norms are read again when one has changed or the row is in use; otherwise the stored
            // consumption stands.
            if (GetMasterList()->GetModified() || GetInUse())
                CalcByNorms(t, t);
            CalcPeriodRest(t);
        }
    });
}

void TMatResourcesItem::SumEvaluate(int FromIndex, int ToIndex)
{
    std::vector<TCustomMatExpensesItem *> children;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TCustomMatExpensesItem *>(GetItems(i));
        KVOR_ASSERT(child != nullptr, "TMatResourcesItem.SumEvaluate");
        children.push_back(child);
    }
    // Quantities are added just for a group flagged as having them; otherwise its quantity fields
    // are set to 0 and the money alone is summed.
    const bool homogeneous = EcoFlagSet(efHASNATDATA);
    // Children are brought up to date first, since everything below reads their results.
    for (TCustomMatExpensesItem *child : children)
        if (child->GetModified() || GetInUse())
            child->Evaluate(FromIndex, ToIndex);
    // The group's own values are all sums: they are stored as they are, none
    // re-derives another, and the group reports no problems of its own.
    if (FromIndex <= 0) {
        // The opening column has to be ready before the loop, which carries quantity and excise
        // forward from period t - 1.
        Currency restSum, restNat, restExcise;
        for (TCustomMatExpensesItem *child : children) {
            restSum += ItemData(child, 0, 37);
            restNat += child->GetRestNatValue(0);
            restExcise += ItemData(child, 0, 19);
        }
        StoreValue(mfRestSum, 0, restSum, true);
        StoreValue(mfRestNat, 0, homogeneous ? restNat : Currency(), true);
        StoreValue(rfRestExcise, 0, restExcise, true);
        FromIndex = 1;
    }
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency s, n, buySum, buyNat, saleSum, saleNat, saleCost, restSum, duties, impNDS, impExcise, payExcise,
            excise, exciseToCost, saleExcise;
        for (TCustomMatExpensesItem *child : children) {
            // Kind 26 is the pure cost. The group's GetSValue adds duties and excise to it again
            // from the group's own fields, so summing the full cost would count them twice.
            s += ItemData(child, t, 26);
            buySum += ItemData(child, t, 4);
            saleSum += ItemData(child, t, 10);
            if (homogeneous) {
                n += child->GetNValue(t);
                buyNat += ItemData(child, t, 5);
                saleNat += ItemData(child, t, 11);
            }
            saleCost += ItemData(child, t, 9);
            restSum += ItemData(child, t, 37);
            duties += ItemData(child, t, 22) + ItemData(child, t, 23);
            impNDS += ItemData(child, t, 24);
            impExcise += ItemData(child, t, 25);
            payExcise += ItemData(child, t, 20);
            excise += ItemData(child, t, 16);
            exciseToCost += ItemData(child, t, 17);
            saleExcise += ItemData(child, t, 18);
        }
        StoreValue(mfS, t, s);
        StoreValue(mfN, t, n);
        // The group's prices are averages from the sums: 500 over 50 units gives 10.
        StoreValue(mfC, t, EcoDivide(s, n));
        StoreValue(mfBuySum, t, buySum);
        StoreValue(mfBuyNat, t, buyNat);
        StoreValue(mfBuyPrice, t, EcoDivide(buySum, buyNat));
        StoreValue(rfSaleCost, t, saleCost);
        StoreValue(rfSaleSum, t, saleSum);
        StoreValue(rfSaleNat, t, saleNat);
        // Duties and fees are shown together as duties: the fees field of a
        // group stays 0, so its cost and customs payments count them once.
        StoreValue(rfCustomsTax, t, duties);
        StoreValue(rfCustomsDuty, t, Currency());
        StoreValue(rfImpNDS, t, impNDS);
        StoreValue(rfImpExcise, t, impExcise);
        StoreValue(rfPayExcise, t, payExcise);
        StoreValue(rfExcise, t, excise);
        StoreValue(rfExciseToCost, t, exciseToCost);
        StoreValue(rfSaleExcise, t, saleExcise);
        StoreValue(mfRestSum, t, restSum, true);
        // The quantity in stock is carried on from the group's own previous period, while the
        // stock's value above is the sum of the children's.
        StoreValue(mfRestNat, t, homogeneous ? GetRestNatValue(t - 1) + buyNat - n - saleNat : Currency(), true);
        // The excise paid at customs is part of what the children hold, so
        // the group's closing excise is the sum of theirs.
        StoreValue(rfRestExcise, t, GetRestExciseValue(t - 1) + payExcise + impExcise - (excise + exciseToCost + saleExcise),
              true);
    }
    TellParent();
}

void TMatResourcesItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TPlanMatResItem::LoadHeadFromStream(Stream);
        // From version 9 on the head ends with what the base class reads; reading further would
        // shift the stream for all that follows.
        if (ReadingFormatVersion() >= 9)
            return;
        // Old files kept the one supplier's data in the row's head.
        TItemOptions options;
        if (FOptions.Contains(pioCustoms))
            options.Include(pioCustoms);
        // This number is not used but must be read to reach the scale and the currency behind it.
        ReadInteger(Stream);
        const double scale = ReadFloat(Stream);
        const qint32 currency = CurrencyIdToISOCode(ReadInteger(Stream));
        // The supplier takes over the customs option alone. A scale that is not a finite number is
        // replaced by 1.
        TKvorItem *supplier = MakeDefaultSupplier(options, currency, std::isfinite(scale) ? scale : 1.0);
        // The supplier is placed under this row before the purchases are copied into it.
        supplier->SetParent(this);
        TransferDataToSupplier(supplier);
    });
}
