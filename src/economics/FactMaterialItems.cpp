/*
 * Models a material in a fact variant period by period: what was bought, used, sold and left, as
 * quantity, price and sum. Typed values come in through setters that keep the price and sum of a
 * movement in step. Evaluation then sums child rows for a group, or applies the norms to a leaf
 * and carries its stock from one period to the next, reporting shortages and mismatches with typed
 * stocks. Records keyed by date move the same figures between rows, with conversion of currency or
 * unit where the two rows differ. Joining into a union row builds on those records and finally
 * copies the per-product norms.
 */
#include "economics/FactMaterialItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/RowValues.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/MatResourceRowHelpers.h"
#include "economics/VarExpenses.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFactMaterialExpensesItem, TCustomMatResItem)

namespace {

// An opening stock below -0.001 is already short: the next period reports nothing new.
const Currency kShortOpening = Currency::FromRaw(-10);

// A message is split over consecutive ids, while the calls below name the first id and pass the
// values for all its pieces in one list. The order of placeholders across the pieces must
// therefore match that list: 14111 takes four values and 14112 the next four.
const bool kFactMaterialItemsTexts = RegisterStringResources({
    {14071, u"Рассчитанный остаток ресурса \"%s\" на конец %s (%.2n) отличается "_s},
    {14072, u"от внесенных данных по остатку этого ресурса на начало следующего периода (%.2n)."_s},
    {14075, u"Рассчитанная стоимость остатков ресурса \"%s\" на конец %s (%.3n %s) "_s},
    {14076, u"отличается от внесенных данных по стоимости остатков на начало следующего периода (%.3n %s)."_s},
    {14101, u"Введены некорректные данные по статье \"%s\"."_s},
    {14102, u" Остаток данного вида материальных ресурсов на конец %s меньше 0"_s},
    {14103, u" (см. \"Материальные ресурсы\")."_s},
    {14106, u"Введены некорректные данные по статье \"%s\"."_s},
    {14107, u" Стоимость остатков данного вида материальных ресурсов на конец %s меньше 0"_s},
    {14108, u" (см. \"Материальные ресурсы\")."_s},
    {14111, u"Затраты на производство по статье \"%s\" в %s (%.2n%s) превысили имеющиеся запасы "_s},
    {14112, u"данного вида материальных ресурсов с учетом приобретения этого периода (%.2n%s) на %.2n%s"_s},
    {14113, u" (см. \"Материальные ресурсы\")."_s},
});

// A money value as the variant shows it: in its display scale, to the
// thousandth of the scaled unit.
long double Displayed(Currency Value, double Scale)
{
    // A zero scale counts as 1, which avoids a division by zero.
    const long double shown = Value.ToLongDouble() / (Scale != 0 ? Scale : 1.0);
    return std::round(shown * 1000.0L) / 1000.0L;
}

// A copied material record in the union row's unit: quantities scaled, the
// prices kept on the same sums.
void ConvertMaterialRecord(TMatResourceDataStruct &R, double Factor)
{
    // Zero is the caller's mark for "no conversion".
    if (Factor == 0.0)
        return;
    // With a quantity, the price is derived again from the unchanged sum: factor 1000 turns 2
    // units at 300 (sum 600) into 2000 at 0.3. Without a quantity there is nothing to divide by,
    // so the price itself is divided by the factor, 300 again giving 0.3.
    const auto convert = [Factor](Currency &Nat, Currency &Price, Currency Sum) {
        if (!Nat.IsZero()) {
            Nat = matres::Scaled(Nat, Factor);
            Price = EcoDivide(Sum, Nat);
        } else if (!Price.IsZero()) {
            Price = matres::Scaled(Price, 1.0L / Factor);
        }
    };
    convert(R.N, R.C, R.S);
    convert(R.BuyNat, R.BuyPrice, R.BuySum);
    // The record carries no sale price to convert; the receiving row derives it from the scaled
    // quantity and the sale sum.
    R.SaleNat = matres::Scaled(R.SaleNat, Factor);
    R.RestNat = matres::Scaled(R.RestNat, Factor);
}

} // namespace

// ---- fields and setters --------------------------------------------------------------------------

int TFactMaterialExpensesItem::GetDefaultFieldsCount()
{
    // Format versions 1 to 4 give the row three fields; version 0 and those from 5 on use the full
    // count.
    return StreamFormatVersion > 0 && StreamFormatVersion < 5 ? 3 : DefaultFieldsCount();
}

// Guards the period before a field is read. Period 0 is refused, since it holds opening stock and
// no movements. The setters below read the old value through here first, so a bad index stops them
// before anything is stored.
Currency TFactMaterialExpensesItem::CheckedField(int F, int I, const char *Place)
{
    Require(HasMatrix() && I >= 1 && I <= GetRange(), Place);
    return MatrixValue(I, F);
}

Currency TFactMaterialExpensesItem::GetSaleSumValue(int I)
{
    return CheckedField(ffSaleSum, I, "TFactMaterialExpensesItem.GetSaleSumValue");
}

Currency TFactMaterialExpensesItem::GetSaleNatValue(int I)
{
    return CheckedField(ffSaleNat, I, "TFactMaterialExpensesItem.GetSaleNatValue");
}

Currency TFactMaterialExpensesItem::GetSalePriceValue(int I)
{
    return CheckedField(ffSalePrice, I, "TFactMaterialExpensesItem.GetSalePriceValue");
}

void TFactMaterialExpensesItem::SetSValue(int I, Currency Value)
{
    if (CheckedField(mfS, I, "TFactMaterialExpensesItem.SetSValue") == Value)
        return;
    // Only a direct edit derives the other value. The nested SetCValue runs inside the update,
    // sees Updating() and merely stores, so cost and price do not chase each other. With a
    // quantity of 4, a cost of 100 gives a price of 25.
    const bool derive = !Updating() && !GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, mfS, Value);
        if (derive)
            SetCValue(I, EcoDivide(Value, GetNValue(I)));
    });
    if (derive)
        SetModified(true);
}

void TFactMaterialExpensesItem::SetCValue(int I, Currency Value)
{
    if (CheckedField(mfC, I, "TFactMaterialExpensesItem.SetCValue") == Value)
        return;
    // The mirror of SetSValue: with a quantity of 4, a price of 30 gives a cost of 120. Inside an
    // update, or while the row is in use, the price is stored alone.
    const bool derive = !Updating() && !GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, mfC, Value);
        if (derive)
            SetSValue(I, EcoMultiply(Value, GetNValue(I)));
    });
    if (derive)
        SetModified(true);
}

void TFactMaterialExpensesItem::SetSaleSumValue(int I, Currency Value)
{
    if (CheckedField(ffSaleSum, I, "TFactMaterialExpensesItem.SetSaleSumValue") == Value)
        return;
    // Updating() has to be read before RunInUpdate, because inside it the answer would no longer
    // tell a direct edit from a nested one.
    const bool wasUpdating = Updating(), inUse = GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, ffSaleSum, Value);
        // A nested call normally leaves the price alone, so SetSaleNatValue can set the sum from a
        // known price without that price being rounded again. While the row is in use, a nonzero
        // sum derives the price even in an update.
        if (!wasUpdating || (inUse && !Value.IsZero()))
            SetSalePriceValue(I, EcoDivide(Value, GetSaleNatValue(I)));
    });
    if (!inUse)
        SetModified(true);
}

void TFactMaterialExpensesItem::SetSaleNatValue(int I, Currency Value)
{
    if (CheckedField(ffSaleNat, I, "TFactMaterialExpensesItem.SetSaleNatValue") == Value)
        return;
    const bool inUse = GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, ffSaleNat, Value);
        // While the row is in use the quantity is stored alone; the price follows when a changed,
        // nonzero sum is set afterwards, which is why AssignData sets the quantity before the sum.
        if (inUse)
            return;
        // A known price stays and the sum follows; without one the price
        // follows from the sum.
        if (const Currency price = GetSalePriceValue(I); !price.IsZero())
            SetSaleSumValue(I, EcoMultiply(Value, price));
        else
            SetSalePriceValue(I, EcoDivide(GetSaleSumValue(I), Value));
    });
    if (!inUse)
        SetModified(true);
}

void TFactMaterialExpensesItem::SetSalePriceValue(int I, Currency Value)
{
    if (CheckedField(ffSalePrice, I, "TFactMaterialExpensesItem.SetSalePriceValue") == Value)
        return;
    // As with the consumption price, the sum follows only a direct edit; calls from the quantity
    // and sum setters arrive inside an update and just store the price.
    const bool derive = !Updating() && !GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, ffSalePrice, Value);
        if (derive)
            SetSaleSumValue(I, EcoMultiply(Value, GetSaleNatValue(I)));
    });
    if (derive)
        SetModified(true);
}

Currency TFactMaterialExpensesItem::GetRestPriceValue(int I)
{
    // The opening price is kept in the purchase price field of period 0, so it can exist without
    // any opening quantity. Later periods derive it from the stock.
    if (I == 0) {
        KVOR_ASSERT(HasMatrix(), "TFactMaterialExpensesItem.GetRestPriceValue");
        return MatrixValue(0, mfBuyPrice);
    }
    const Currency n = GetRestNatValue(I);
    if (n.IsZero())
        return Currency();
    const Currency price = EcoDivide(GetRestSumValue(I), n);
    // Stock of 10 with a cost of -50 would give -5; a negative price is shown as zero.
    return price < Currency() ? Currency() : price;
}

Currency TFactMaterialExpensesItem::GetSRValue(int I)
{
    const Currency s = TCustomMatResItem::GetSRValue(I);
    // A leaf row held in total, with a valid denomination for the period, gives a thousandth of
    // its value: 5000 becomes 5. Groups are left out, so their value is returned as the base class
    // computes it.
    if (!s.IsZero() && GetInTotal() == meINTOTAL && GetCount() == 0 && ValidDenomination(I))
        return s / 1000.0;
    return s;
}

bool TFactMaterialExpensesItem::GetCanEdit(int, int J)
{
    // The figures of a group are overwritten by SumEvaluate, so typing is left to its leaves.
    if (GetCount() > 0)
        return false;
    switch (J) {
    case 1: case 34: return GetCanNatEdit() && GetInTotal() == meINTOTAL;
    case 2: case 6: case 12: case 27: return !GetIsNormByCost();
    case 5: case 11: return GetCanNatEdit();
    default: return true;
    }
}

// ---- data kinds ----------------------------------------------------------------------------------

Currency MaterialStepEndStock(TCustomMatExpensesItem *Row, int I, bool Quantity, bool Stored)
{
    // Stored stocks already include the movements of the periods before them, so the value of the
    // last period of the step is the answer.
    if (Stored)
        return Quantity ? Row->GetRestNatValue(I) : Row->GetRestSumValue(I);
    // Typed stocks: the stock at the start of the step moved by the step's
    // purchases, consumption and sales, also when nothing moved (the stock
    // held is still there).
    const int c = std::max(I - Row->GetLookUpStep(), 0);
    // For a step of 3 and period 6 the start is the stock of period 3 and the movements are those
    // of periods 4 to 6: 100 in stock, 50 bought, 30 used and 10 sold leave 110.
    const Currency bought = Row->GetSumValue(Quantity ? 5 : 4, c + 1, I);
    const Currency used = Row->GetSumValue(Quantity ? 1 : 0, c + 1, I);
    const Currency sold = Row->GetSumValue(Quantity ? 11 : 10, c + 1, I);
    const Currency start = Quantity ? Row->GetRestNatValue(c) : Row->GetRestSumValue(c);
    return start + bought - used - sold;
}

Currency TFactMaterialExpensesItem::StepEndStock(int I, bool Quantity)
{
    // Automatic stocks were stored by CalcPeriodRest and are read back; typed ones are worked out
    // from the movements.
    return MaterialStepEndStock(this, I, Quantity, NeedRestAutoCalc());
}

void TFactMaterialExpensesItem::GetData(Currency &AData, int I, int J)
{
    // The result is cleared first, so a period outside the variant reads as zero.
    AData = Currency();
    if (I < 0 || I > GetRange())
        return;
    switch (J) {
    case 4: AData = MatrixValue(I, mfBuySum); return;
    case 5: AData = MatrixValue(I, mfBuyNat); return;
    case 6: AData = MatrixValue(I, mfBuyPrice); return;
    case 10: AData = MatrixValue(I, ffSaleSum); return;
    case 11: AData = MatrixValue(I, ffSaleNat); return;
    case 12: AData = MatrixValue(I, ffSalePrice); return;
    case 26: AData = MatrixValue(I, mfS); return;
    case 27: AData = MatrixValue(I, mfC); return;
    case 37: AData = MatrixValue(I, mfRestSum); return;
    case 38: AData = MatrixValue(I, mfRestNat); return;
    case 39: AData = GetRestPriceValue(I); return;
    case 287: AData = StepEndStock(I, true); return;
    case 297: AData = StepEndStock(I, false); return;
    default: TCustomMatResItem::GetData(AData, I, J); return;
    }
}

void TFactMaterialExpensesItem::SetData(Currency AData, int I, int J)
{
    // Index 0 passes this check because opening stocks are set there, but the consumption and sale
    // setters accept only periods from 1 on.
    if (I < 0 || I > GetRange())
        return;
    switch (J) {
    case 4: SetBuySumValue(I, AData); return;
    case 5: SetBuyNatValue(I, AData); return;
    case 6: SetBuyPriceValue(I, AData); return;
    case 10: SetSaleSumValue(I, AData); return;
    case 11: SetSaleNatValue(I, AData); return;
    case 12: SetSalePriceValue(I, AData); return;
    case 26: SetSValue(I, AData); return;
    case 27: SetCValue(I, AData); return;
    case 37: SetRestSumValue(I, AData); return;
    case 38: SetRestNatValue(I, AData); return;
    case 39: SetRestPriceValue(I, AData); return;
    default: TExpensesItem::SetData(AData, I, J); return;
    }
}

// ---- evaluation ----------------------------------------------------------------------------------

void TFactMaterialExpensesItem::Evaluate(int FromIndex, int ToIndex)
{
    // A clean row is skipped unless it is in use, so a change has to mark the row modified for its
    // stocks to be carried again.
    if (!GetModified() && !GetInUse())
        return;
    RunInUpdate([&] {
        if (GetCount() > 0) {
            SumEvaluate(FromIndex, ToIndex);
            return;
        }
        // Period 0 holds the opening stock, which is the starting point and is not computed for a
        // leaf.
        FromIndex = std::max(FromIndex, 1);
        // Norms are applied before the stocks, since CalcPeriodRest subtracts the consumption they
        // produce.
        if (GetMasterList()->GetModified() || GetInUse())
            CalcByNorms(FromIndex, ToIndex);
        // Stocks carry to the end of the variant.
        for (int t = FromIndex; t <= GetRange(); ++t)
            CalcPeriodRest(t);
    });
    SetModified(false);
}

void TFactMaterialExpensesItem::SumEvaluate(int FromIndex, int ToIndex)
{
    std::vector<TCustomMatExpensesItem *> children;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TCustomMatExpensesItem *>(GetItems(i));
        KVOR_ASSERT(child != nullptr, "TFactMaterialExpensesItem.SumEvaluate");
        children.push_back(child);
    }
    if (!GetInUse() && children.size() == 1)
        ClearErrorsIn(FromIndex, ToIndex);
    // Children are brought up to date before their figures are added; those without changes keep
    // the values they have.
    for (TCustomMatExpensesItem *child : children)
        if (child->GetModified() || GetInUse())
            child->Evaluate(FromIndex, ToIndex);
    // Without this flag quantities of different children are not added, and the group's quantities
    // for the periods are stored as zero.
    const bool natural = EcoFlagSet(efHASNATDATA);
    // The opening column takes part only when asked for, and only stocks are summed there.
    if (FromIndex <= 0) {
        Currency restSum, restNat;
        for (TCustomMatExpensesItem *child : children) {
            restSum += ItemData(child, 0, 37);
            restNat += ItemData(child, 0, 38);
        }
        StoreValue(mfRestSum, 0, restSum, true);
        if (natural)
            StoreValue(mfRestNat, 0, restNat, true);
        FromIndex = 1;
    }
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency s, buySum, saleSum, restSum, n, buyNat, saleNat, restNat;
        for (TCustomMatExpensesItem *child : children) {
            s += ItemData(child, t, 0);
            buySum += ItemData(child, t, 4);
            saleSum += ItemData(child, t, 10);
            restSum += ItemData(child, t, 37);
            if (natural) {
                n += ItemData(child, t, 1);
                buyNat += ItemData(child, t, 5);
                saleNat += ItemData(child, t, 11);
                restNat += ItemData(child, t, 38);
            }
        }
        StoreValue(mfS, t, s);
        StoreValue(mfN, t, n);
        // The group's price is the average weighted by quantity, not the mean of the children's
        // prices: 10 at 5 and 30 at 9 make 320 for 40, which is 8.
        StoreValue(mfC, t, EcoDivide(s, n));
        StoreValue(mfBuySum, t, buySum);
        StoreValue(mfBuyNat, t, buyNat);
        StoreValue(mfBuyPrice, t, EcoDivide(buySum, buyNat));
        StoreValue(ffSaleSum, t, saleSum);
        StoreValue(ffSaleNat, t, saleNat);
        StoreValue(mfRestSum, t, restSum, true);
        StoreValue(mfRestNat, t, restNat, true);
    }
    SetModified(false);
}

// Closes one period from the stock of the period before, so periods must be run in ascending
// order. Automatic stocks are stored and checked for going below zero; typed stocks are left as
// they are and compared with the computed ones.
void TFactMaterialExpensesItem::CalcPeriodRest(int T)
{
    if (T < 1 || T > GetRange())
        return;
    const bool automatic = NeedRestAutoCalc();
    // Typed stocks of the start and of the last period have nothing to be checked against.
    if (!automatic && (T <= GetBegEcoDateIndex() || T >= GetRange()))
        return;
    // Messages of an earlier run for this period are dropped, since the checks below raise them
    // again if they still hold.
    ClearErrorsIn(T, T);
    const QString unit = UnitText();

    const Currency openNat = GetRestNatValue(T - 1);
    // An opening shortage beyond the tolerance silences the shortage messages of this period, so
    // one gap is not reported again in every later period.
    bool low = openNat < kShortOpening;
    const Currency used = GetNValue(T);
    const Currency q = openNat + GetBuyNatValue(T) - used - GetSaleNatValue(T);
    if (automatic) {
        StoreValue(mfRestNat, T, q, true);
        if (q < Currency() && !low) {
            low = true;
            // Where something was sold, the shortage cannot be put down to production alone, so
            // the general message is used. Otherwise production is named: 100 in stock, 20 bought
            // and 130 used give q = -10, shown as 130 used against q + used = 120 available, 10
            // too much.
            if (GetSaleNatValue(T) > Currency())
                AddErrorDescription(14101, T, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(T, 2)});
            else
                AddErrorDescription(14111, T, GetGroupNo(), GetIdentNo(),
                                    {GetName(), PeriodTitle(T, 1), used, unit, q + used, unit, -q, unit});
        }
    } else if (!GetIsNormByCost() && GetRestNatValue(T) != q) {
        AddErrorDescription(14071, T, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(T, 1), q, GetRestNatValue(T)});
    }

    const Currency openSum = GetRestSumValue(T - 1);
    const Currency r = openSum + GetBuySumValue(T) - GetSValue(T) - GetSaleSumValue(T);
    if (automatic) {
        StoreValue(mfRestSum, T, r, true);
        // A negative cost is reported only in the period where it first appears, and not beside a
        // shortage of quantity.
        if (r < Currency() && openSum >= Currency() && !low)
            AddErrorDescription(14106, T, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(T, 2)});
        return;
    }
    const double scale = GetScaleValue();
    const long double typed = Displayed(GetRestSumValue(T), scale), computed = Displayed(r, scale);
    // Sums are compared as displayed, so differences the user cannot see raise no message: at
    // scale 1000, 1234567.8 and 1234568.1 both show 1234.568.
    if (typed != computed) {
        const QString money = QLocale(QLocale::Russian).toLower(GetScaledCurrencyName());
        AddErrorDescription(14075, T, GetGroupNo(), GetIdentNo(),
                            {GetName(), PeriodTitle(T, 2), Currency::FromLongDouble(computed), money,
                             Currency::FromLongDouble(typed), money});
    }
}

// ---- records -------------------------------------------------------------------------------------

void TFactMaterialExpensesItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "Assertion failure");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceDataStruct>(record)) {
        // Records for dates outside this variant are ignored.
        const int a = IndexOfDate(r->Date);
        if (a < 0 || a > GetRange())
            return;
        const int start = GetBegEcoDateIndex();
        // Up to the start period there are only stocks to take over; movements belong to later
        // periods.
        if (a > start) {
            // The order matters: price and quantity first, sum last, so that the exact sum wins
            // over a rounded product. For 3 units at 3.3333 the price alone would give 9.9999, and
            // the sum then restores 10.
            SetBuyNatValue(a, r->BuyNat);
            SetBuyPriceValue(a, r->BuyPrice);
            SetBuySumValue(a, r->BuySum);
            SetNValue(a, r->N);
            SetCValue(a, r->C);
            SetSValue(a, r->S);
            SetSaleNatValue(a, r->SaleNat);
            SetSaleSumValue(a, r->SaleCost);
        }
        SetRestNatValue(a, r->RestNat);
        SetRestSumValue(a, r->RestSum);
        // An opening record with neither quantity nor cost can still carry a price, in the
        // purchase field where AskData puts it when storing.
        if (a == start && r->RestNat.IsZero() && r->RestSum.IsZero() && !r->BuyPrice.IsZero())
            SetRestPriceValue(a, r->BuyPrice);
        return;
    }
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(record)) {
        const int a = IndexOfDate(r->Date);
        if (a < 0 || a > GetRange())
            return;
        // The plain record has no stocks, so its figures are taken as both bought and used: 10
        // bought for 50 and 10 used for 50 leave the stock unchanged.
        SetBuySumValue(a, r->S);
        SetBuyNatValue(a, r->N);
        SetBuyPriceValue(a, r->C);
        SetSValue(a, r->S);
        SetNValue(a, r->N);
        SetCValue(a, r->C);
        return;
    }
    TCustomMatResItem::AssignData(P);
}

void TFactMaterialExpensesItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TFactMaterialExpensesItem.AskData");
    auto *r = CreateStructAs<TMatResourceDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCostItem::AskData(P);
        return;
    }
    const int a = IndexOfDate(r->Date);
    KVOR_ASSERT(a <= GetRange(), "TFactMaterialExpensesItem.AskData");
    r->PayExcise = Currency();
    r->CustomsTax = Currency();
    // Before period 1 there are no movements. The sale fields are not touched here, so the caller
    // must initialise the record first, as ImproveData and JoinTo do.
    if (a < 1) {
        for (Currency *v : {&r->S, &r->N, &r->C, &r->BuySum, &r->BuyNat, &r->BuyPrice})
            *v = Currency();
    } else {
        r->S = GetPureCostValue(a);
        r->N = GetNValue(a);
        r->C = GetPurePriceValue(a);
        r->BuySum = GetBuySumValue(a);
        r->BuyNat = GetBuyNatValue(a);
        r->BuyPrice = GetBuyPriceValue(a);
        r->SaleCost = GetSaleSumValue(a);
        r->SaleNat = GetSaleNatValue(a);
    }
    r->RestNat = GetRestNatValue(a);
    r->RestSum = GetRestSumValue(a);
    // When the variant is being stored, the opening stock also goes into the purchase fields; this
    // is how its price travels, as the record has no field for a stock price.
    if (a == GetBegEcoDateIndex() && GetStoring()) {
        r->BuySum = r->RestSum;
        r->BuyNat = r->RestNat;
        r->BuyPrice = GetRestPriceValue(a);
    }
}

void TFactMaterialExpensesItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TMatResourceDataStruct record;
    KvorInitMatResourceDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        // The rate is rounded to four decimals before use, so 0.0123456 converts as 0.0123. Only
        // money is converted; quantities stay as they are.
        const long double rate =
            std::llround(GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate) * 10000.0) /
            10000.0L;
        for (Currency *v : {&record.S, &record.C, &record.BuySum, &record.BuyPrice, &record.SaleCost, &record.RestSum})
            *v = matres::Scaled(*v, rate);
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

bool TFactMaterialExpensesItem::CanJoinData(TKvorObject *P, bool Exactly)
{
    auto *other = dynamic_cast<TFactMaterialExpensesItem *>(P);
    KVOR_ASSERT(other != nullptr, "Assertion failure");
    if (!TCustomEcoItem::CanJoinData(P, Exactly))
        return false;
    // An exact match needs the same way of holding the data on both sides. The looser one is
    // directional: a row held in total fits only another in total, and a row normed by cost fits
    // only another normed by cost.
    if (Exactly)
        return GetInTotal() == other->GetInTotal() && GetIsNormByCost() == other->GetIsNormByCost();
    return (PerProduct(GetInTotal()) || other->GetInTotal() == meINTOTAL) &&
           (!GetIsNormByCost() || other->GetIsNormByCost());
}

void TFactMaterialExpensesItem::JoinTo(TJoinStruct *P)
{
    constexpr const char *kPlace = "TFactMaterialExpensesItem.JoinTo";
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    auto *target = join ? dynamic_cast<TFactMaterialExpensesItem *>(join->Dest) : nullptr;
    Require(target != nullptr, kPlace);
    // The union row takes its code from the first joined row that has one; later rows do not
    // replace it.
    if (target->GetCharCode().isEmpty() && !GetCharCode().isEmpty()) {
        target->FMatResId = FMatResId;
        target->SetCharCode(GetCharCode());
    }
    // A group is joined through its leaves.
    if (GetCount() > 0)
        return;
    // The factor stays 0, meaning no conversion, unless both units are known and differ. A factor
    // that is not finite is dropped too, and the quantities are then copied unchanged.
    double factor = 0.0;
    const int u = GetUnitCode(), w = target->GetUnitCode();
    if (u > 0 && w > 0 && u != w) {
        Owner()->GetInfo(TInfoDst(&factor), 113, w, u);
        if (!std::isfinite(factor))
            factor = 0.0;
    } else if (w < 0 && EcoFlagSet(efJOINUNITCODE)) {
        // A union row with a negative unit code adopts this row's unit, so no conversion is
        // needed.
        target->SetUnitCode(u);
    }
    TMatResourceDataStruct record;
    for (TDateTime date : join->Dates) {
        KvorInitMatResourceDataStruct(&record);
        record.Date = date;
        AskData(static_cast<TKvorCreateStruct *>(&record));
        ConvertMaterialRecord(record, factor);
        target->AssignData(static_cast<TKvorCreateStruct *>(&record));
        // The opening stock of the union's first joined period, and every
        // stock where the union's stocks are typed.
        const int m = target->IndexOfDate(date);
        if (m == 1 || (m > 1 && !target->NeedRestAutoCalc())) {
            // The two rows may number the same date differently, so the preceding period of the
            // union is looked up here by its date. If this row does not cover that date, the
            // union's stock is left alone.
            const int e = IndexOfDate(target->GetDate(m - 1));
            if (e >= 0 && e <= GetRange()) {
                const Currency nat = GetRestNatValue(e);
                target->StoreValue(mfRestNat, m - 1, factor != 0.0 ? matres::Scaled(nat, factor) : nat, true);
                target->StoreValue(mfRestSum, m - 1, GetRestSumValue(e), true);
            }
        }
    }
    // Norms are tied to products, so they are joined only when both rows are held per product.
    if (PerProduct(target->GetInTotal()) && PerProduct(GetInTotal()))
        JoinNorms(target, join->Dates);
}

void TFactMaterialExpensesItem::JoinNorms(TFactMaterialExpensesItem *Union, const std::vector<TDateTime> &Dates)
{
    constexpr const char *kPlace = "TFactMaterialExpensesItem.JoinTo";
    // The kind of this row's norms that reads as the union row's norms.
    int kind = 0;
    // Kind 0 reads the norms as they are and serves when both rows hold them alike. Otherwise the
    // kind follows the union row: 14 or 3 for meFOREACH, 30 or 31 for the other way, the first of
    // each pair when it is normed by cost.
    if (Union->GetInTotal() != GetInTotal() || Union->GetIsNormByCost() != GetIsNormByCost()) {
        if (Union->GetInTotal() == meFOREACH)
            kind = Union->GetIsNormByCost() ? 14 : 3;
        else
            kind = Union->GetIsNormByCost() ? 30 : 31;
    }
    TMasterObject *links = GetMasterList();
    for (int i = 0; links && i < links->GetCount(); ++i) {
        auto *link = dynamic_cast<TProductSlaveItem *>(links->GetItems(i));
        Require(link != nullptr, kPlace);
        TKvorItem *product = link->GetMasterItem();
        Require(product != nullptr, kPlace);
        // Products are matched between the variants by import number; one with number 0 has no
        // counterpart and its norms are not copied.
        const qint16 ident = product->GetImportIdentNo();
        if (ident == 0)
            continue;
        auto *counterpart = dynamic_cast<TDependentItem *>(Union->GetMasterItems(ident));
        if (!counterpart) {
            // The product must already be in the union, so products have to be joined before the
            // materials that refer to them.
            auto *unionProduct = dynamic_cast<TProductItem *>(Union->SearchObject(2, 1, ident));
            Require(unionProduct != nullptr, kPlace);
            auto *created = new TProductSlaveItem(Union->GetMasterList());
            unionProduct->AddSlaveObject(created);
            created->Init(unionProduct);
            counterpart = created;
        }
        for (TDateTime date : Dates) {
            const int m = Union->IndexOfDate(date), e = IndexOfDate(date);
            // Values are written as kind 0 whatever kind was read, because the reading has already
            // put them in the union row's terms. Dates that either row does not cover are passed
            // over.
            if (m >= 0 && m <= Union->GetRange() && e >= 0 && e <= GetRange())
                counterpart->SetValue(link->GetValue(e, kind), m, 0);
        }
    }
}
