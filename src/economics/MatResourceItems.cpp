/*
 * Holds the per-period figures of material resource rows: purchases, stock, usage and the norms
 * that link them to products. Each setter stores its value and derives the partner figure (sum,
 * quantity or price) inside an update, so that the nested setters do not answer each other
 * endlessly. Stock runs as a chain in which a period opens with the balance of the one before, so
 * periods must be recalculated in ascending order. Plan rows also own a list of suppliers, and
 * evaluation copies the suppliers' totals over the row's own purchases. Energy rows map numbered
 * data kinds to these setters and exchange data through records.
 */
#include "economics/MatResourceItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FlagLetters.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "shell/UnitLists.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"
#include "economics/MatResourceRowHelpers.h"
#include "economics/VarExpenses.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TCustomMatResItem, TMaterialExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TPlanMatResItem, TCustomMatResItem)
KVOR_DEFINE_OBJECT_CLASS(TEnergyItem, TPlanMatResItem)

namespace {

// Evaluate compares the parent's number with this one; children of that row take just kinds 4, 5
// and 6 from their suppliers.
constexpr qint16 kEnergyIdent = 5;

// The three pieces read as one message. Their placeholders must keep the order of the eight
// arguments that ReportShortage passes.
const bool kMatResourceItemsTexts = RegisterStringResources({
    {14081, u"Затраты на производство по статье \"%s\" в %s (%.2n%s) превышают имеющиеся запасы "_s},
    {14082, u"данного вида материальных ресурсов с учетом приобретения этого периода (%.2n%s) на %.2n%s "_s},
    {14083, u"(см. \"Материальные ресурсы\")."_s},
});

} // namespace

// ---- TCustomMatResItem --------------------------------------------------------------------------------

TCustomMatResItem::TCustomMatResItem(TKvorHostObject *AOwner, int AFieldsCount)
    : TMaterialExpensesItem(AOwner, AFieldsCount)
{
    // -1 stands for a row that has no unit yet; creation from the shorter record and loading of
    // old streams fall back to the same value.
    FUnitCode = -1;
}

// Returns true only when something was really changed, which callers use to skip marks and
// follow-up calculations. Period 0 is accepted only with Rest set, because it holds the opening
// stock and has no flows of its own.
bool TCustomMatResItem::StoreValue(int F, int I, Currency Value, bool Rest)
{
    if (I < (Rest ? 0 : 1) || I > GetRange() || MatrixValue(I, F) == Value)
        return false;
    RunInUpdate([&] { StoreMatrixValue(I, F, Value); });
    return true;
}

// Plan rows always have their balances calculated; other rows do so only when the owner carries
// the 'm' option. A row without an owner keeps the balances it was given.
bool TCustomMatResItem::NeedRestAutoCalc()
{
    if (GetIsPlan())
        return true;
    TKvorObject *family = Owner();
    return family && family->GetAddOptions().Contains(quint8('m'));
}

// The norms are converted while FOptions still holds the old set. If the field were replaced
// first, SetIsNormByCost could find the wanted basis already in place and return without
// converting anything.
void TCustomMatResItem::SetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    if (FParent) {
        SetIsNormByCost(Value.Contains(pioNormCost));
        SetModified(true);
    }
    FOptions = Value;
}

// Changes the single flag without converting norms; that work belongs to SetIsNormByCost. A row in
// use gets the flag but no dirty or modified mark.
void TCustomMatResItem::SetOption(TItemOption Option, bool Enable)
{
    if (FOptions.Contains(Option) == Enable)
        return;
    if (Enable)
        FOptions.Include(Option);
    else
        FOptions.Exclude(Option);
    if (GetInUse())
        return;
    if (Enable)
        SetDirty(true);
    else
        SetModified(true);
}

// veNONE means "as the parent has it", so the answer may climb several levels until a row with a
// mode of its own is found.
TVarExpenses TCustomMatResItem::DoGetInTotal()
{
    if (FExpensesMode == veNONE && FParent)
        return FParent->GetInTotal();
    return FExpensesMode;
}

// Changes how usage is given for the row and rewrites the norm links to suit the new mode. A group
// passes the mode on to its children, and a row without a parent just stores it.
void TCustomMatResItem::DoSetInTotal(TVarExpenses Value)
{
    const TVarExpenses old = GetInTotal();
    // The effective mode stays the same, yet its storage may change: without local tuning the row
    // goes back to inheriting, and with it the inherited mode is written down as the row's own.
    if (Value == old) {
        if (!EcoFlagSet(efLOCALTUNING))
            FExpensesMode = veNONE;
        else if (FExpensesMode == veNONE && FParent)
            FExpensesMode = FParent->GetInTotal();
        return;
    }
    if (FParent) {
        TMasterObject *list = GetMasterList();
        if (GetCount() > 0) {
            for (int i = 0; i < GetCount(); ++i)
                if (TKvorObject *child = GetItems(i))
                    child->SetInTotal(Value);
        } else if (Value == meINTOTAL) {
            // The usage becomes one total for the row, so the links to products go. Deleting from
            // the end relies on each deleted link leaving the list, otherwise the loop would not
            // finish.
            while (list->GetCount() > 0)
                delete list->GetItems(list->GetCount() - 1);
            list->SetModified(false);
        } else if (old == meINTOTAL || old == veNONE) {
            // Coming from a total there are no norms to convert, so links are built anew from the
            // products and the old usage total is cleared for periods 1 and up.
            if (auto *products = dynamic_cast<TKvorItem *>(GetGainItem()))
                MakeSlaveList(products, list, true);
            RunInUpdate([&] {
                for (int t = 1; t <= GetRange(); ++t)
                    StoreMatrixValue(t, mfN, Currency());
            });
        } else {
            // Per unit to per product the norm is multiplied by the volume
            // (kind 1 of the norm); back it is divided by what the product
            // produced in the period.
            matres::ForEachNorm(list, [&](TDependentItem *link) {
                TKvorItem *product = link->GetMasterItem();
                for (int t = 1; t <= GetRange(); ++t) {
                    double v = 0;
                    if (Value == meFOREACH) {
                        v = link->GetValue(t, 1);
                    } else {
                        const double q = ItemData(product, t, kKindQuantity).ToDouble();
                        // A norm of 50 for a product that made 10 becomes 5. A period without
                        // output gives 0 instead of a division by zero.
                        v = q == 0 ? 0.0 : link->GetValue(t, 0) / q;
                    }
                    link->SetValue(std::isfinite(v) ? v : 0.0, t, 0);
                }
            });
            list->SetModified(false);
        }
        if (!GetInUse())
            SetModified(true);
    }
    // Without local tuning the mode is not kept here, and later reads take it from the parent.
    FExpensesMode = EcoFlagSet(efLOCALTUNING) ? Value : veNONE;
}

// Unless the row is tuned locally, the parent's basis wins over the row's own option, so FOptions
// may hold a pioNormCost that has no effect at the moment.
bool TCustomMatResItem::GetIsNormByCost()
{
    if (!EcoFlagSet(efLOCALTUNING) && FParent)
        if (auto *parent = dynamic_cast<TCustomMatExpensesItem *>(FParent))
            return parent->GetIsNormByCost();
    return FOptions.Contains(pioNormCost);
}

// Switches the norms between quantity and money and converts the stored numbers so that they
// describe the same usage. Groups hand the change to their children; only a row without children
// touches its links.
void TCustomMatResItem::SetIsNormByCost(bool Value)
{
    if (Value == GetIsNormByCost())
        return;
    if (FParent) {
        if (GetCount() > 0) {
            for (int i = 0; i < GetCount(); ++i)
                if (auto *child = dynamic_cast<TExpensesItem *>(GetItems(i)))
                    child->SetIsNormByCost(Value);
        } else {
            // Norms in quantities need quantity data, so the flag is switched on before the
            // conversion.
            if (!Value && !EcoFlagSet(efHASNATDATA))
                SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
            matres::ForEachNorm(GetMasterList(), [&](TDependentItem *link) {
                const bool wip = matres::CalculatesWip(link);
                for (int t = 1; t <= GetRange(); ++t) {
                    // Links that calculate work in progress are not converted through a price.
                    // Going to cost, kind 33 replaces kind 34 and kKindSAlias14 replaces the
                    // quantity kind; going back, both kinds are written with their present values.
                    if (wip) {
                        link->SetValue(link->GetValue(t, Value ? 33 : 34), t, 34);
                        link->SetValue(link->GetValue(t, Value ? kKindSAlias14 : kKindQuantity), t, kKindQuantity);
                        continue;
                    }
                    const double v = link->GetValue(t, 0);
                    double converted = v;
                    if (Value) {
                        // To cost: a norm of 2 at a price of 150 becomes 300.
                        converted = v * GetPurePriceValue(t).ToDouble();
                    } else if (v != 0) {
                        // Back to quantity: when the period has usage, the norm takes its share of
                        // the cost and applies it to the quantity. With a cost of 6000 for 40
                        // units, a norm of 300 gives 300 / 6000 * 40 = 2. Without usage the price
                        // is the only measure left, and a zero price or cost gives 0.
                        const double n = GetNValue(t).ToDouble();
                        if (n == 0) {
                            const double price = GetPurePriceValue(t).ToDouble();
                            converted = price == 0 ? 0.0 : v / price;
                        } else {
                            const double cost = GetPureCostValue(t).ToDouble();
                            converted = cost == 0 ? 0.0 : v / cost * n;
                        }
                    }
                    link->SetValue(std::isfinite(converted) ? converted : 0.0, t, 0);
                }
            });
        }
    }
    if (Value)
        FOptions.Include(pioNormCost);
    else
        FOptions.Exclude(pioNormCost);
    if (FParent)
        SetModified(true);
}

// The sum leads and the price follows: 1200 for 40 units gives a price of 30. The equality check
// at the top also ends the chain of setters calling each other once the figures agree.
void TCustomMatResItem::SetBuySumValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || MatrixValue(I, mfBuySum) == Value)
        return;
    // Both are read before RunInUpdate, so they describe the caller's state and not the update
    // opened here.
    const bool wasUpdating = Updating(), inUse = GetInUse();
    bool mark = !wasUpdating && !inUse;
    RunInUpdate([&] {
        StoreMatrixValue(I, mfBuySum, Value);
        // In a fact row a nested call comes with a sum just worked out from the price, so dividing
        // it back could only bring in rounding. Rows in use take their figures as given, and rows
        // with cost norms keep the price apart from the sum.
        if (!inUse && !(wasUpdating && GetIsFact()) && !GetIsNormByCost()) {
            SetBuyPriceValue(I, EcoDivide(Value, GetBuyNatValue(I)));
            mark = true;
        }
    });
    if (mark)
        SetModified(true);
}

// Quantity has two partners, and the row's kind decides which one gives way. For a row in use the
// number is stored and nothing is derived.
void TCustomMatResItem::SetBuyNatValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || MatrixValue(I, mfBuyNat) == Value)
        return;
    const bool inUse = GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, mfBuyNat, Value);
        if (inUse)
            return;
        // Here the sum is kept: 1200 with a new quantity of 50 gives a price of 24. In the other
        // branch the price is kept, so 50 at a price of 30 gives a sum of 1500. A plan row set to
        // zero quantity goes the second way, as no price follows from a division by zero.
        if ((GetIsPlan() && !Value.IsZero()) || GetCurrentFactor() != 0 || GetIsNormByCost())
            SetBuyPriceValue(I, EcoDivide(GetBuySumValue(I), Value));
        else
            SetBuySumValue(I, EcoMultiply(Value, GetBuyPriceValue(I)));
    });
    if (!inUse)
        SetModified(true);
}

// Derives the sum only when called from outside an update. A nested call from the sum or quantity
// setter merely stores the price, since the sum is already known there.
void TCustomMatResItem::SetBuyPriceValue(int I, Currency Value)
{
    if (I < 1 || I > GetRange() || MatrixValue(I, mfBuyPrice) == Value)
        return;
    const bool derive = !Updating() && !GetInUse() && !GetIsNormByCost();
    RunInUpdate([&] {
        StoreMatrixValue(I, mfBuyPrice, Value);
        if (derive)
            SetBuySumValue(I, EcoMultiply(Value, GetBuyNatValue(I)));
    });
    if (derive)
        SetModified(true);
}

void TCustomMatResItem::SetRestSumValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange() || MatrixValue(I, mfRestSum) == Value)
        return;
    const bool wasUpdating = Updating(), inUse = GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, mfRestSum, Value);
        // Only the opening stock has a stored price and excise to keep in step; for later periods
        // the value alone is stored.
        if (I != 0)
            return;
        // A stock without value cannot carry excise.
        if (Value.IsZero())
            SetRestExciseValue(0, Currency());
        // A value without a quantity is kept as it is, with no price: a
        // price of the whole value would turn into a value of its own as
        // soon as a quantity is typed.
        if (!wasUpdating || inUse) {
            const Currency n = GetRestNatValue(0);
            SetRestPriceValue(0, n.IsZero() || Value.IsZero() ? Currency() : EcoDivide(Value, n));
        }
    });
    if (I == 0 && !inUse)
        SetModified(true);
    if (!NeedRestAutoCalc() && I > GetBegEcoDateIndex())
        CalcPeriodRest(I);
}

// Sets a stock quantity and, where the balance is entered and not calculated, brings price or
// value in line with it.
void TCustomMatResItem::SetRestNatValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange() || MatrixValue(I, mfRestNat) == Value)
        return;
    const int start = GetBegEcoDateIndex();
    const bool inUse = GetInUse(), autoCalc = NeedRestAutoCalc();
    // With automatic balances CalcPeriodRest writes the quantity and then the value itself, so
    // nothing is derived for periods other than the starting one.
    const bool derive = (I == start || !autoCalc) && !inUse;
    RunInUpdate([&] {
        StoreMatrixValue(I, mfRestNat, Value);
        if (!derive)
            return;
        // The value is kept and the price follows, for example 1000 for 25 units gives 40. A zero
        // quantity clears the price instead of dividing.
        if (GetIsNormByCost() || GetCurrentFactor() != 0 || I == start)
            SetRestPriceValue(I, Value.IsZero() ? Currency() : EcoDivide(GetRestSumValue(I), Value));
        else
            SetRestSumValue(I, EcoMultiply(Value, GetRestPriceValue(I)));
    });
    if (derive)
        SetModified(true);
    if (!autoCalc && I > start && !inUse)
        CalcPeriodRest(I);
}

// Column 0 of the purchase price holds the price of the opening stock; it is free for this because
// the purchase setters refuse period 0. Later periods store no stock price and show the usage
// price, provided both quantity and value are positive.
Currency TCustomMatResItem::GetRestPriceValue(int I)
{
    if (I == 0)
        return MatrixValue(0, mfBuyPrice);
    if (GetRestNatValue(I) > Currency() && GetRestSumValue(I) > Currency())
        return GetPurePriceValue(I);
    return Currency();
}

// Periods other than 0 are ignored, since their price is worked out on reading. For the opening
// stock the value follows from price and quantity unless the call is nested, the row is in use or
// its norms are by cost.
void TCustomMatResItem::SetRestPriceValue(int I, Currency Value)
{
    if (I != 0 || MatrixValue(0, mfBuyPrice) == Value)
        return;
    const bool derive = !GetIsNormByCost() && !GetInUse() && !Updating();
    RunInUpdate([&] {
        StoreMatrixValue(0, mfBuyPrice, Value);
        if (derive)
            SetRestSumValue(0, EcoMultiply(Value, GetRestNatValue(0)));
    });
    if (derive)
        SetModified(true);
}

// The change is reported to the parent and not to the row itself.
void TCustomMatResItem::SetNDSValue(int I, Currency Value)
{
    if (StoreValue(mfNDS, I, Value) && !GetInUse() && FParent)
        FParent->SetModified(true);
}

// The cost is an input only when norms are by cost, so only then does a new value call for another
// evaluation.
void TCustomMatResItem::SetSValue(int I, Currency Value)
{
    if (StoreValue(mfS, I, Value) && !GetInUse() && GetIsNormByCost())
        SetModified(true);
}

// A new price makes a new cost, price times used quantity. Groups and rows with cost norms stop
// after storing, because their cost does not come from this price.
void TCustomMatResItem::SetCValue(int I, Currency Value)
{
    if (!StoreValue(mfC, I, Value) || GetIsNormByCost() || GetCount() > 0)
        return;
    SetSValue(I, EcoMultiply(Value, GetNValue(I)));
    NotifyCostChanged();
}

// Called with a new used quantity N. Either the cost stands and the price gives way (600 for 20
// units makes 30), or the price stands and the cost follows (30 for 20 units makes 600).
void TCustomMatResItem::RecalcByNValue(int I, Currency N)
{
    if (GetCurrentFactor() != 0 || GetIsNormByCost())
        SetCValue(I, EcoDivide(GetPureCostValue(I), N));
    else
        SetSValue(I, EcoMultiply(GetPurePriceValue(I), N));
    SetModified(true);
}

void TCustomMatResItem::RecalcMaterialRest(int T0, int T)
{
    // The order must be ascending, because each period reads the balance that the previous step
    // stored.
    for (int t = T0; t <= T; ++t)
        CalcPeriodRest(t);
}

// Before the row has a parent only the field is set, which keeps creation free of marks. The code
// is stored in 16 bits.
void TCustomMatResItem::SetUnitCode(int Value)
{
    if (Value == FUnitCode)
        return;
    FUnitCode = qint16(Value);
    if (FParent) {
        SetDirty(true);
        TCustomEcoItem::SetUnitCode(Value);
    }
}

TTypeEcoData TCustomMatResItem::GetDataType(int J, int)
{
    // Kinds that differ by whole hundreds share a type, so 105 counts as a quantity just as 5
    // does. Whatever is not listed is a cost.
    switch (J % 100) {
    case 1: case 5: case 11: case 34: case 38: return dtNat;
    case 2: case 6: case 12: case 35: case 39: return dtPrice;
    default: return dtCost;
    }
}

// Counts this row and the rows above it, stopping at one with flag 4, which is not counted. The
// fourth level may still take children, the fifth may not.
bool TCustomMatResItem::CanBeParent()
{
    int depth = 0;
    for (TKvorItem *row = this; row && !row->FlagSet(4); row = row->GetParent())
        ++depth;
    return depth < 5;
}

// Tells which unit a group could take from its children. Children with units 7 and 7 give 7, while
// 7 and 9 give -1 for disagreement. 0 means there is nothing to take over: no children, a unit
// already set, or children that have no unit and answer 0 themselves.
int TCustomMatResItem::GetAllowedChangingUnit()
{
    if (GetCount() == 0 || FUnitCode > 0)
        return 0;
    auto *first = dynamic_cast<TKvorItem *>(GetItems(0));
    if (!first)
        return -1;
    const int unit = first->GetUnitCode();
    if (unit == -1 && first->GetAllowedChangingUnit() != 0)
        return -1;
    for (int i = 1; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!child || child->GetUnitCode() != unit || (unit == -1 && child->GetAllowedChangingUnit() != 0))
            return -1;
    }
    return unit != -1 ? unit : 0;
}

void TCustomMatResItem::Insert(int Idx, TKvorObject *AItem)
{
    TMaterialExpensesItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TExpensesItem *>(AItem);
    // When a row gets its first child it turns into a group, and its links go to that child. The
    // number comparison limits this to a child numbered after the row.
    if (!GetInUse() && child && GetCount() == 1 && GetIdentNo() < child->GetIdentNo())
        MoveMasterObjects(child);
}

void TCustomMatResItem::SetDeleted(bool Value)
{
    TMaterialExpensesItem::SetDeleted(Value);
    // The parent still counts this row after the base call, so "the last child" means a count of 1
    // with this row as item 0. Modes above meFOREACH have no norms to hand back; the test depends
    // on the order of the enum values.
    if (!Value || !FParent || FParent->GetCount() != 1 || FParent->GetItems(0) != this || GetInTotal() > meFOREACH)
        return;
    if (FParent->GetIdentNo() < kFirstUserIdent)
        ChangingInTotal(FParent->GetIdentNo());
    else if (auto *parent = dynamic_cast<TExpensesItem *>(FParent); parent && parent->GetMasterList())
        MoveMasterObjects(parent);
}

void TCustomMatResItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    // The norms are brought to the parent's basis before the flag is dropped. Afterwards
    // GetIsNormByCost would already give the parent's answer, and the stored norms would stay
    // unconverted.
    if (Value.Contains(efLOCALTUNING) && !Enable && FParent && FParent->FlagSet(4))
        if (auto *parent = dynamic_cast<TExpensesItem *>(FParent))
            SetIsNormByCost(parent->GetIsNormByCost());
    TMaterialExpensesItem::SetEcoFlags(Value, Enable);
}

// Quantities are multiplied by ARate and prices divided by it, so that sums do not change. From
// tonnes to kilograms the rate is 1000: 2 at 5000 becomes 2000 at 5, and the sum stays 10000. A
// zero rate changes the code and leaves the numbers alone.
void TCustomMatResItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    if (ACode == GetUnitCode())
        return;
    if (GetCount() > 0) {
        TMaterialExpensesItem::SetNewUnitValue(ACode, RecalcMode, ARate);
        return;
    }
    if (ARate != 0) {
        const long double rate = ARate;
        RunInUpdate([&] {
            SetRestNatValue(0, matres::Scaled(GetRestNatValue(0), rate));
            for (int t = 1; t <= GetRange(); ++t) {
                const Currency buyNat = GetBuyNatValue(t);
                if (!buyNat.IsZero()) {
                    const Currency n = matres::Scaled(buyNat, rate);
                    // Written straight to the matrix, since SetBuyNatValue might change the sum.
                    // The price is divided out of the untouched sum, which keeps the three figures
                    // consistent after rounding.
                    StoreMatrixValue(t, mfBuyNat, n);
                    StoreMatrixValue(t, mfBuyPrice, EcoDivide(GetBuySumValue(t), n));
                } else if (const Currency price = GetBuyPriceValue(t); !price.IsZero()) {
                    // Without a quantity there is no sum to divide, so the price itself is scaled:
                    // 5000 becomes 5.
                    StoreMatrixValue(t, mfBuyPrice, matres::Scaled(price, 1.0L / rate));
                }
                const Currency used = MatrixValue(t, mfN);
                if (!used.IsZero()) {
                    const Currency n = matres::Scaled(used, rate);
                    StoreMatrixValue(t, mfN, n);
                    if (const Currency cost = GetPureCostValue(t); !cost.IsZero())
                        StoreMatrixValue(t, mfC, EcoDivide(cost, n));
                } else if (const Currency price = GetPurePriceValue(t); !price.IsZero()) {
                    StoreMatrixValue(t, mfC, matres::Scaled(price, 1.0L / rate));
                }
                if (const Currency sold = GetSaleNatValue(t); !sold.IsZero())
                    SetSaleNatValue(t, matres::Scaled(sold, rate));
            }
            if (GetInTotal() < meINTOTAL)
                matres::ForEachNorm(GetMasterList(), [&](TDependentItem *link) {
                    for (int t = 1; t <= GetRange(); ++t)
                        if (const double v = link->GetValue(t, 0); v != 0)
                            link->SetValue(v * ARate, t, 0);
                });
        });
        SetModified(true);
    }
    // The code is changed after the numbers and also when the rate is zero.
    SetUnitCode(ACode);
}

// Accepts two record layouts and ignores others. The shorter one knows neither resource nor unit,
// so both become -1.
void TCustomMatResItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomMatResItem.CreateParam");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(record)) {
        TEcoItemCreateStruct eco = EcoRecordOf(*r);
        // The base expects the plain record, so it gets a copy of the common part and not the
        // larger structure.
        TCustomEcoItem::CreateParam(&eco);
        SetInTotal(r->ItemInTotal);
        SetOptions(r->ItemOptions);
        SetNDSRate(r->ItemNDSRate);
        FMatResId = r->ItemMatResId;
        SetUnitCode(r->ItemUnitCode);
        return;
    }
    if (auto *r = CreateStructAs<TEcoItemCreateStruct>(record)) {
        TCustomEcoItem::CreateParam(P);
        SetInTotal(r->ItemInTotal);
        SetOptions(r->ItemOptions);
        FMatResId = -1;
        FUnitCode = -1;
    }
}

// The counterpart of CreateParam: the base fills a plain record, its contents are carried over,
// and then the fields kept by this class are set. Other record types go to the base untouched.
void TCustomMatResItem::AskParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomMatResItem.AskParam");
    auto *r = CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCustomEcoItem::AskParam(P);
        return;
    }
    TEcoItemCreateStruct eco;
    KvorInitEcoItemCreateStruct(&eco);
    TCustomEcoItem::AskParam(&eco);
    FillMatResourceRecord(eco, *r);
    r->ItemInTotal = GetInTotal();
    r->ItemOptions = FOptions;
    r->ItemMatResId = FMatResId;
    r->ItemUnitCode = FUnitCode;
    // Percent with two decimals, as the dialogs show it.
    r->ItemNDSRate = Currency::FromRaw(std::llround(GetNDSRate().Raw() / 100.0) * 100);
}

// Fields are copied directly and not through the setters, which would convert norms or mark rows.
// The source must be of this class or derived from it.
void TCustomMatResItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TCustomMatResItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TCustomMatResItem.AssignHead");
    RunInUpdate([&] {
        TMaterialExpensesItem::AssignHead(Source);
        FOptions = source->FOptions;
        FExpensesMode = source->FExpensesMode;
        FMatResId = source->FMatResId;
        FUnitCode = source->FUnitCode;
    });
}

// LoadHeadFromStream reads the fields in this same order, so the two must change together.
// FMatResId is not written and is -1 after loading.
void TCustomMatResItem::SaveHeadToStream(TStream &Stream)
{
    TMaterialExpensesItem::SaveHeadToStream(Stream);
    WriteInteger(Stream, qint32(FExpensesMode));
    WriteString(Stream, ItemFlagsToStr(FOptions));
    WriteInteger(Stream, FUnitCode);
}

void TCustomMatResItem::LoadHeadFromStream(TStream &Stream)
{
    const qint32 version = ReadingFormatVersion();
    // Old variants are evaluated again after reading, also when the read fails.
    struct MarkOwner {
        TKvorHostObject *Owner;
        bool Old;
        ~MarkOwner()
        {
            if (Old && Owner)
                Owner->SetModified(true);
        }
    } mark{Owner(), version <= 34};
    RunInUpdate([&] {
        TMaterialExpensesItem::LoadHeadFromStream(Stream);
        // Each read must match what its format version wrote, or all that follows is read from the
        // wrong position. The mode is present from version 19 on.
        if (version > 18)
            FExpensesMode = VarExpensesFromStream(ReadInteger(Stream));
        // Plan rows have options in every version, other rows from version 5 on.
        if (version >= 5 || GetIsPlan())
            FOptions = StrToItemFlags(ReadString(Stream));
        // Version 8 alone has a character code in front of the unit; version 9 and later have just
        // the unit, and earlier ones neither.
        if (version == 8) {
            SetCharCode(ReadString(Stream));
            FUnitCode = UnitIdOfStoredId(ReadInteger(Stream));
        } else if (version >= 9) {
            FUnitCode = UnitIdOfStoredId(ReadInteger(Stream));
        } else {
            FUnitCode = -1;
        }
        FMatResId = -1;
    });
}

// The leading space separates unit from number, because the message texts have none between the
// two placeholders. A row without a unit adds nothing.
QString TCustomMatResItem::UnitText()
{
    const QString title = GetUnitShortTitle();
    return title.isEmpty() ? QString() : u' ' + title;
}

QString TCustomMatResItem::PeriodTitle(int T, qint16 ACase)
{
    QString title;
    // Dates count from 0 and periods from 1, so period T is named by date T - 1.
    GetPeriodTitle(GetTimeType(), true, ACase, title, GetDate(T - 1));
    return title;
}

// Close is negative here. With 10 in stock, 20 bought and 35 used it is -5, and the message gets
// 35 used, Close + Used = 30 available and 5 lacking.
void TCustomMatResItem::ReportShortage(int T, Currency Used, Currency Close, const QString &Unit)
{
    AddErrorDescription(14081, T, GetGroupNo(), GetIdentNo(),
                        {GetName(), PeriodTitle(T, 1), Used, Unit, Close + Used, Unit, -Close, Unit});
}

// Works out the closing stock of period T from the close of T - 1, which must be up to date. Rows
// whose balances are entered by hand are left alone.
void TCustomMatResItem::CalcPeriodRest(int T)
{
    if (T < 1 || T > GetRange() || !NeedRestAutoCalc())
        return;
    // Earlier messages for this period go first, so that a recalculation neither repeats them nor
    // leaves one that no longer applies.
    ClearErrorsIn(T, T);
    const Currency open = GetRestNatValue(T - 1);
    const bool wasShort = open < matres::kShortQuantity;
    const Currency used = GetNValue(T);
    const Currency close = open + GetBuyNatValue(T) - used;
    SetRestNatValue(T, close);
    // A shortage is reported in the period where it begins. If the period already opened short,
    // the message is not repeated, though the negative balance is stored and carried on.
    if (close < matres::kShortQuantity && !wasShort)
        ReportShortage(T, used, close, UnitText());
    // The value moves like the quantity: 1000 plus 2000 bought minus 2400 used leaves 600. A stock
    // of zero or less has no value.
    SetRestSumValue(T, close > Currency() ? GetRestSumValue(T - 1) + GetBuySumValue(T) - GetPureCostValue(T)
                                          : Currency());
}

// ---- TPlanMatResItem ------------------------------------------------------------------------------------

TPlanMatResItem::TPlanMatResItem(TKvorHostObject *AOwner, int AFieldsCount)
    : TCustomMatResItem(AOwner, AFieldsCount), FSuppliers(std::make_unique<TPartnerLinksObject>(this))
{
}

TPlanMatResItem::~TPlanMatResItem()
{
    // A row freed alone frees its supplier rows; a row freed with its
    // whole variant leaves them to their family.
    if (FOwner && FOwner->GetDestroying() && FSuppliers)
        FSuppliers->MarkDestroying();
    FSuppliers.reset();
}

int TPlanMatResItem::SupplierCount()
{
    return FSuppliers->GetCount();
}

TKvorItem *TPlanMatResItem::Supplier(int Idx)
{
    // Gives null both for an index out of range and for an entry of another type, so callers test
    // the result or check the count first.
    return Idx >= 0 && Idx < FSuppliers->GetCount() ? dynamic_cast<TKvorItem *>(FSuppliers->GetItems(Idx)) : nullptr;
}

TKvorHostObject *TPlanMatResItem::GetPartnerList(qint16)
{
    return FSuppliers.get();
}

// The suppliers' list is marked as well, because Evaluate returns at once for a row not in use
// whose list is unmodified.
void TPlanMatResItem::SetNDSRate(Currency Value)
{
    if (Value == FNDSRate)
        return;
    FNDSRate = Value;
    if (!GetInUse() && FParent) {
        SetModified(true);
        FSuppliers->SetModified(true);
    }
}

bool TPlanMatResItem::GetCanEdit(int I, int J)
{
    // Kinds 44 to 46 are the purchases of a single supplier edited through the row. With no
    // supplier or several there is no one target for the number.
    if (J < 44 || J > 46)
        return TCustomMatResItem::GetCanEdit(I, J);
    if (SupplierCount() != 1)
        return false;
    if (J == 45)
        return true;
    if (J == 46 && GetIsNormByCost())
        return false;
    auto *supplier = dynamic_cast<TCustomerItem *>(Supplier(0));
    // Sum and price go to the supplier without conversion, so both sides must use the same
    // currency and scale. A quantity has no currency and was allowed above.
    return supplier && supplier->ItemCurrencyCode() == GetCurrencyCode() &&
           supplier->ItemScaleValue() == GetScaleValue();
}

TTypeEcoData TPlanMatResItem::GetDataType(int J, int I)
{
    const TTypeEcoData type = TCustomMatResItem::GetDataType(J, I);
    if (type != dtCost)
        return type;
    // Refines what the base reports as a cost by default. The numbers are compared in full here,
    // not modulo 100.
    if (J == 8 || J == 27 || J == 46)
        return dtPrice;
    return J == 45 ? dtNat : type;
}

// Copies the purchases of periods 1 and up. Period 0 is left out, as it holds stock and not a
// purchase.
void TPlanMatResItem::TransferDataToSupplier(TKvorItem *ASupplier)
{
    KVOR_ASSERT(ASupplier != nullptr, "TPlanMatResItem.TransferDataToSupplier");
    ASupplier->RunInUpdate([&] {
        for (int t = 1; t <= GetRange(); ++t)
            for (int kind : {6, 5, 4})
                ASupplier->SetData(ItemData(this, t, kind), t, kind);
    });
}

void TPlanMatResItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    if (ACode == GetUnitCode())
        return;
    // Suppliers are converted only for a row without children, and only when a recalculation with
    // a real rate is asked for.
    const bool suppliersToo = GetCount() == 0 && RecalcMode != 0 && ARate != 0;
    TCustomMatResItem::SetNewUnitValue(ACode, RecalcMode, ARate);
    // The suppliers follow the row: a changed supplier has its row evaluated
    // at once, which then takes purchases already in the new unit.
    if (suppliersToo)
        for (int i = 0; i < SupplierCount(); ++i)
            if (TKvorItem *supplier = Supplier(i))
                supplier->SetNewUnitValue(ACode, RecalcMode, ARate);
}

void TPlanMatResItem::SetDeleted(bool Value)
{
    TCustomMatResItem::SetDeleted(Value);
    if (!Value)
        return;
    auto *parent = dynamic_cast<TPlanMatResItem *>(FParent);
    // With its last child gone the parent buys for itself again, so it takes over the suppliers
    // together with the options.
    if (parent && parent->GetCount() == 1 && parent->GetItems(0) == this) {
        // Runs backwards because SetParent takes a supplier out of this list and would shift the
        // ones behind it.
        for (int i = SupplierCount() - 1; i >= 0; --i)
            if (TKvorItem *supplier = Supplier(i))
                supplier->SetParent(parent);
        parent->SetOptions(FOptions);
    } else if (GetProject() && HasExcise()) {
        // Both excise flags are removed in a copy and set in one call, so the row never passes
        // through a state with just one of them.
        TItemOptions options = FOptions;
        options.Exclude(pioExcised);
        options.Exclude(pioExciseToCost);
        SetOptions(options);
    }
}

// The returned supplier is not attached yet. The caller has to give it a parent, and may fill it
// before that.
TKvorItem *TPlanMatResItem::MakeDefaultSupplier(const TItemOptions &Options, qint32 CurrencyCode, double ScaleValue)
{
    TFamily *family = OwnerFamily();
    TKvorObject *made = family ? family->CreateNewKvorObject(u"TMatResSupplierItem"_s) : nullptr;
    auto *supplier = dynamic_cast<TKvorItem *>(made);
    // An object of the wrong type is deleted before the exception, as nobody else holds it;
    // deleting null does nothing.
    if (!supplier) {
        delete made;
        throw EAssertionFailed(u"Assertion failure (TPlanMatResItem.Init)"_s);
    }
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    // Suppliers of a row form a group numbered from the row's own number, and the parent fields
    // hold the key by which the row is found.
    record.ItemGroupNo = qint16(GetIdentNo() + kSupplierRowsGroupBase);
    record.ItemIdentNo = kOtherSuppliersRowIdent;
    record.ItemName = u"Прочие поставщики"_s;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemOptions = Options;
    record.ItemCScaleId = CurrencyCode;
    record.ItemCScaleValue = ScaleValue;
    record.ItemParentGroupNo = GetGroupNo();
    record.ItemParentIdentNo = GetIdentNo();
    record.ItemOrder = 1;
    supplier->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return supplier;
}

// Divides excise that is stored on the row alone among its suppliers. If the suppliers show an
// amount in any period, the split has been made and nothing is changed.
void TPlanMatResItem::SpreadOldExcise()
{
    const int range = GetRange();
    for (int t = 1; t <= range; ++t)
        if (!ItemData(FSuppliers.get(), t, 20).IsZero())
            return;
    int first = 1;
    while (first <= range && ItemData(this, first, 20).IsZero())
        ++first;
    std::vector<TKvorItem *> suppliers;
    for (int i = 0; i < SupplierCount(); ++i)
        if (TKvorItem *supplier = Supplier(i))
            suppliers.push_back(supplier);
    for (int t = first; t <= range; ++t) {
        const Currency v = ItemData(this, t, 20);
        if (v.IsZero())
            continue;
        const Currency n = ItemData(this, t, 5), s = ItemData(this, t, 4);
        for (TKvorItem *supplier : suppliers) {
            long double share = 0;
            // The share goes by quantity, or by sum when the period has no quantity. With excise
            // of 90 and a supplier that delivered 30 of 100 units, that supplier gets 27. With
            // neither figure the share is 0.
            if (!n.IsZero())
                share = ItemData(supplier, t, 5).ToLongDouble() / n.ToLongDouble();
            else if (!s.IsZero())
                share = ItemData(supplier, t, 4).ToLongDouble() / s.ToLongDouble();
            supplier->SetData(matres::RawRounded(v.Raw() * share), t, 20);
        }
    }
}

// Sees to it that a row without children has a supplier: its own, those taken over from a parent
// that used to buy for itself, or a newly made default one.
void TPlanMatResItem::Init(void *P)
{
    SetFlags(EcoFlagToStd(efMATRES), true);
    const bool inUse = GetInUse();
    if (GetEntType() == etAGRO && inUse) {
        if (GetAgroWithECXN()) {
            if (FOptions.Contains(pioExcised))
                SetOption(pioExciseToCost, true);
        } else if (GetSecondary() && FOptions.Contains(pioExcised) && FOptions.Contains(pioExciseToCost)) {
            SetOption(pioExciseToCost, false);
        }
    }
    TMaterialExpensesItem::Init(P);
    // Run on each way out after the base Init, so that the suppliers learn of the row's excise
    // whichever path was taken.
    const auto finish = [&] {
        if (!GetInUse() && HasExcise() && GetCount() == 0)
            for (int i = 0; i < SupplierCount(); ++i)
                if (auto *supplier = dynamic_cast<TCustomerItem *>(Supplier(i)))
                    supplier->SetHasExcise(true);
    };
    if (P) {
        finish();
        return;
    }
    if (inUse) {
        const bool fresh = GetIsNewProject() && !GetSecondary();
        // A negative rate counts as not set. Zero counts as not set only in a fresh project read
        // from a format before 11, where the head holds no rate.
        if (FNDSRate < Currency() || (FNDSRate.IsZero() && fresh && StreamFormatVersion < 11)) {
            const qint16 group = fresh && StreamFormatVersion == 0 ? 0 : 2048;
            // The tax row keeps a fraction and this field a percentage, so 0.18 becomes 18.
            if (TKvorObject *rate = SearchObject(kTaxesFamily, group, 1))
                FNDSRate = Currency::FromRaw(ItemData(rate, 1, kKindTaxRate).Raw() * 100);
        }
    }
    // Groups get no suppliers of their own; purchases belong to the rows below them.
    if (GetCount() > 0) {
        finish();
        return;
    }
    if (SupplierCount() > 0) {
        FSuppliers->Init(nullptr);
    } else if (auto *parent = dynamic_cast<TPlanMatResItem *>(FParent); parent && parent->SupplierCount() > 0) {
        // The suppliers are collected first, because each SetParent below changes the parent's
        // list while it would still be walked.
        std::vector<TKvorItem *> moving;
        for (int i = 0; i < parent->SupplierCount(); ++i)
            if (TKvorItem *supplier = parent->Supplier(i))
                moving.push_back(supplier);
        for (TKvorItem *supplier : moving)
            supplier->SetParent(this);
        finish();
        return;
    } else {
        TKvorItem *supplier = MakeDefaultSupplier(TItemOptions(), GetCurrencyCode(), GetScaleValue());
        // Purchases already in the row are copied to the new supplier before it is attached.
        // Otherwise the next evaluation would overwrite them with the totals of an empty supplier.
        if (inUse)
            TransferDataToSupplier(supplier);
        supplier->SetParent(this);
        supplier->Init(nullptr);
    }
    if (HasExcise() && inUse)
        SpreadOldExcise();
    finish();
}

// Replaces the row's purchases with the suppliers' totals for the given periods. Period 0 is
// skipped, since the opening stock does not come from suppliers.
void TPlanMatResItem::Evaluate(int FromIndex, int ToIndex)
{
    if (!FSuppliers->GetModified() && !GetInUse())
        return;
    const bool energy = FParent && FParent->GetIdentNo() == kEnergyIdent;
    TPartnerLinksObject *suppliers = FSuppliers.get();
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        // Sum and quantity go in, and the price follows from them in the setters: 1200 for 40
        // units gives 30.
        SetData(ItemData(suppliers, t, 4), t, 4);
        const Currency quantity = ItemData(suppliers, t, 5);
        SetData(quantity, t, 5);
        // Without a quantity no price can be derived, so the price of a single supplier is taken
        // over as it is. With several there is no one price to take.
        if (quantity.IsZero() && !GetIsNormByCost() && SupplierCount() == 1)
            SetData(ItemData(suppliers, t, 6), t, 6);
        if (energy)
            continue;
        for (int kind : {20, 22, 23, 24})
            SetData(ItemData(suppliers, t, kind), t, kind);
        SetData(HasExcise() ? ItemData(suppliers, t, 25) : Currency(), t, 25);
    }
    // The mark is cleared only when the last period was reached; after a partial run the later
    // periods still need their turn.
    if (ToIndex == GetRange())
        FSuppliers->SetModified(false);
}

void TPlanMatResItem::SaveHeadToStream(TStream &Stream)
{
    TCustomMatResItem::SaveHeadToStream(Stream);
    WriteFloat(Stream, FNDSRate.ToDouble());
}

void TPlanMatResItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TCustomMatResItem::LoadHeadFromStream(Stream);
        // Older heads hold no rate; Init looks one up for them where it applies.
        if (ReadingFormatVersion() > 10) {
            const double rate = ReadFloat(Stream);
            // A rate that is not finite or is too large becomes zero before it can overflow the
            // rounding. Amounts have four decimals, so 18 is stored as 180000.
            FNDSRate = std::isfinite(rate) && std::fabs(rate) < 1e9 ? Currency::FromRaw(std::llround(rate * 10000.0))
                                                                     : Currency();
        }
    });
}

// Takes a period's figures from a record. A date outside the row's range is skipped without an
// error.
void TPlanMatResItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TPlanMatResItem.AssignData");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceDataStruct>(base)) {
        const int a = IndexOfDate(r->Date);
        if (a < 0 || a > GetRange())
            return;
        if (a >= 1) {
            AssignPeriodData(a, *r);
            // An import into a row that buys from one supplier reaches that supplier.
            if (GetInUse() && GetImportDate() != 0 && SupplierCount() == 1) {
                TKvorItem *supplier = Supplier(0);
                supplier->RunInUpdate([&] {
                    supplier->SetData(r->BuyNat, a, 5);
                    supplier->SetData(r->BuyPrice, a, 6);
                    supplier->SetData(r->BuySum, a, 4);
                });
            }
        } else if (GetLoading()) {
            // A stored period 0 keeps the opening stock in the purchase fields.
            SetRestNatValue(0, r->BuyNat);
            SetRestSumValue(0, r->BuySum);
            // A price without stock cannot be worked out from quantity and value, so it is
            // restored separately.
            if (r->BuyNat.IsZero() && r->BuySum.IsZero() && !r->BuyPrice.IsZero())
                SetRestPriceValue(0, r->BuyPrice);
            SetRestExciseValue(0, r->PayExcise);
        } else {
            SetRestNatValue(0, r->RestNat);
            SetRestSumValue(0, r->RestSum);
            SetRestExciseValue(0, r->RestExcise);
        }
        return;
    }
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(base)) {
        const int a = IndexOfDate(r->Date);
        if (a < 1 || a > GetRange())
            return;
        // The plain record has one quantity, which counts as both bought and used, so such a
        // period leaves the stock unchanged.
        SetBuySumValue(a, r->S);
        SetBuyNatValue(a, r->N);
        SetBuyPriceValue(a, r->C);
        SetNValue(a, r->N);
        return;
    }
    TCustomMatResItem::AssignData(P);
}

// The sum is set last and so prevails when the figures disagree. Outside an update, in a row not
// in use and without cost norms, 40 units at 30 with a sum of 1180 end up with a price of 29.5.
void TPlanMatResItem::AssignPeriodData(int A, const TMatResourceDataStruct &R)
{
    SetBuyNatValue(A, R.BuyNat);
    SetBuyPriceValue(A, R.BuyPrice);
    SetBuySumValue(A, R.BuySum);
    SetNValue(A, R.N);
}

// ---- TEnergyItem ---------------------------------------------------------------------------------------

void TEnergyItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 0 || I > GetRange())
        return;
    // Reading the supplier kinds 44 to 46 gives the row's own purchase figures, while SetData
    // sends the same kinds to the supplier.
    if (J >= 44 && J <= 46)
        J -= 40;
    switch (J) {
    case 4: case 7: AData = GetBuySumValue(I); return;
    case 5: AData = GetBuyNatValue(I); return;
    case 6: case 8: AData = GetBuyPriceValue(I); return;
    case 26: AData = GetPureCostValue(I); return;
    case 27: AData = GetPurePriceValue(I); return;
    case 28: AData = GetNDSValue(I); return;
    case 29: AData = GetNValue(I); return;
    case 37: AData = GetRestSumValue(I); return;
    case 38: AData = GetRestNatValue(I); return;
    case 39: AData = GetRestPriceValue(I); return;
    // Other kinds go straight to TCustomMatExpensesItem.
    default: TCustomMatExpensesItem::GetData(AData, I, J); return;
    }
}

void TEnergyItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I > GetRange())
        return;
    // Takes fewer kinds than GetData: 7, 8, 26, 27 and 29, for example, are not handled here and
    // go on to TExpensesItem.
    switch (J) {
    case 4: SetBuySumValue(I, AData); return;
    case 5: SetBuyNatValue(I, AData); return;
    case 6: SetBuyPriceValue(I, AData); return;
    case 28: SetNDSValue(I, AData); return;
    case 37: SetRestSumValue(I, AData); return;
    case 38: SetRestNatValue(I, AData); return;
    case 39: SetRestPriceValue(I, AData); return;
    case 44: case 45: case 46:
        // The row takes the supplier's value at its next evaluation.
        if (SupplierCount() == 1)
            Supplier(0)->SetData(AData, I, J - 40);
        return;
    default: TExpensesItem::SetData(AData, I, J); return;
    }
}

// Fills the record for the period its date names. Unlike in AssignData, a date outside the range
// is an error here.
void TEnergyItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TEnergyItem.AskData");
    auto *r = CreateStructAs<TMatResourceDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCostItem::AskData(P);
        return;
    }
    const int a = IndexOfDate(r->Date);
    KVOR_ASSERT(a >= 0 && a <= GetRange(), "TEnergyItem.AskData");
    r->SaleNat = r->CustomsTax = r->SaleCost = r->PayExcise = Currency();
    if (a == 0) {
        // Period 0 has no purchases or usage, only the opening stock that is filled in below.
        r->S = r->N = r->C = r->BuySum = r->BuyNat = r->BuyPrice = r->Unused = Currency();
    } else {
        r->S = GetSValue(a);
        r->N = GetNValue(a);
        r->C = GetCValue(a);
        r->BuySum = GetBuySumValue(a);
        r->BuyNat = GetBuyNatValue(a);
        r->BuyPrice = GetBuyPriceValue(a);
    }
    r->RestNat = GetRestNatValue(a);
    r->RestSum = GetRestSumValue(a);
    // For storing, the opening stock is also put into the purchase fields, which is where
    // AssignData looks for it when loading.
    if (a == 0 && GetStoring()) {
        r->BuySum = r->RestSum;
        r->BuyNat = r->RestNat;
        r->BuyPrice = GetRestPriceValue(0);
    }
}

// Copies one period to another row by way of a record, so Dest applies its own rules when it takes
// the data.
void TEnergyItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "ImproveData");
    TMatResourceDataStruct record;
    KvorInitMatResourceDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    // Amounts are converted at the rate of the given date. Quantities have no currency and pass
    // unchanged.
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        const double rate = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        for (Currency *v : {&record.BuySum, &record.BuyPrice, &record.Unused, &record.RestSum})
            *v = matres::Scaled(*v, rate);
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}
