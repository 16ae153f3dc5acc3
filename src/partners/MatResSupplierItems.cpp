/*
 * Keeps one supplier's deliveries of a material resource per period: purchase sum, quantity and
 * price in matrix rows 0 to 2, customs tax and duty in 3 and 4, excise in 6. Sum, quantity and
 * price are linked, and their setters go through Store, which re-derives one partner value per
 * edit; the other three stand alone. VAT is computed on request from the resource's rate. GetData
 * and SetData address these figures by kind number, and AskData, AssignData and ImproveData carry
 * a period to another row as a record.
 */
#include "partners/MatResSupplierItems.h"

#include "core/ClassCasts.h"
#include "core/Exceptions.h"
#include "core/RowValues.h"
#include "economics/PartnerParents.h"
#include "partners/PartnerItems.h"

using PartnerUnits::RoundRaw;

namespace {

} // namespace

Currency TMatResSupplierItem::GetNDSRate()
{
    // Asked for every period of every payment: the cast is kept per class.
    thread_local TClassCast<IMatResourceRow> asResource;
    auto *resource = asResource(GetParent());
    // A resource rate of 180000 raw becomes 1800, the scale Vat expects. A parent that is no
    // resource row gives rate 0, whereas GetIsNormByCost asserts on it.
    return resource ? RoundRaw(static_cast<long double>(resource->GetNDSRate().Raw()) / 100.0L) : Currency();
}

TItemOptions TMatResSupplierItem::GetItemOptions()
{
    TItemOptions options = FOptions;
    if (TKvorItem *resource = GetParent())
        options = options + resource->GetItemOptions();
    return options;
}

bool TMatResSupplierItem::GetHasExcise()
{
    // Either option is enough, and either may come from the resource instead of this row.
    const TItemOptions options = GetItemOptions();
    return options.Contains(pioExcised) || options.Contains(pioExciseToCost);
}

void TMatResSupplierItem::SetHasExcise(bool Value)
{
    TCustomerItem::SetHasExcise(Value);
    if (!Value && !GetInUse())
        for (int i = 1; i <= GetRange(); ++i)
            SetExciseValue(i, Currency());
}

bool TMatResSupplierItem::GetIsNormByCost()
{
    // Asked for every period of every payment: the cast is kept per class.
    thread_local TClassCast<IMatResourceRow> asResource;
    auto *resource = asResource(GetParent());
    KVOR_ASSERT(resource != nullptr, "TMatResSupplierItem.GetIsNormByCost");
    return resource->GetIsNormByCost();
}

// Writes one cell and, for a direct edit, lets Derive adjust a linked one. The cascade flag is
// read before the update opens; a setter called from Derive then finds Updating() true and stores
// only its own value, which stops sum and price from re-deriving each other endlessly. With
// quantity 10, a new sum of 200 sets price 20 and ends there. Inside an outer update or while in
// use, nothing is derived and the caller must mark the row modified.
template <class F>
void TMatResSupplierItem::Store(int I, int Row, Currency Value, const char *Place, F &&Derive)
{
    Require(HasMatrix() && InRange(I), Place);
    if (Value == MatrixValue(I, Row))
        return;
    const bool cascade = !Updating() && !GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, Row, Value);
        if (cascade)
            Derive();
    });
    if (cascade)
        SetModified(true);
}

void TMatResSupplierItem::SetBuySumValue(int I, Currency Value)
{
    Store(I, 0, Value, "TMatResSupplierItem.SetBuySumValue",
          [&] { SetBuyPriceValue(I, EcoDivide(Value, MatrixValue(I, 1))); });
}

void TMatResSupplierItem::SetBuyPriceValue(int I, Currency Value)
{
    Store(I, 2, Value, "TMatResSupplierItem.SetBuyPriceValue",
          [&] { SetBuySumValue(I, EcoMultiply(Value, MatrixValue(I, 1))); });
}

void TMatResSupplierItem::SetBuyNatValue(int I, Currency Value)
{
    Store(I, 1, Value, "TMatResSupplierItem.SetBuyNatValue", [&] {
        // A non-zero factor keeps the sum and re-derives the price, zero keeps the price. From sum
        // 100, quantity 10, price 10, a quantity of 20 gives price 5 or sum 200. Quantity 0 gives
        // sum 0 under both and leaves the price at 10 for later use.
        if (GetCurrentFactor() != 0 && !Value.IsZero())
            SetBuyPriceValue(I, EcoDivide(MatrixValue(I, 0), Value));
        else
            SetBuySumValue(I, Value.IsZero() ? Currency() : EcoMultiply(Value, MatrixValue(I, 2)));
    });
}

void TMatResSupplierItem::SetExciseValue(int I, Currency Value)
{
    Require(HasMatrix() && InRange(I), "TMatResSupplierItem.SetExciseValue");
    if (Value == MatrixValue(I, 6))
        return;
    RunInUpdate([&] { StoreMatrixValue(I, 6, Value); });
    // Unlike Store, this also marks the row inside an outer update; only use suppresses it. No
    // other value depends on the stored excise, as VAT is worked out when asked for.
    if (!GetInUse())
        SetModified(true);
}

void TMatResSupplierItem::SetCustomsTaxValue(int I, Currency Value)
{
    Require(HasMatrix() && InRange(I), "TMatResSupplierItem.SetCustomsTaxValue");
    if (Value == MatrixValue(I, 3))
        return;
    RunInUpdate([&] { StoreMatrixValue(I, 3, Value); });
    if (!GetInUse())
        SetModified(true);
}

void TMatResSupplierItem::SetCustomsDutyValue(int I, Currency Value)
{
    Require(HasMatrix() && InRange(I), "TMatResSupplierItem.SetCustomsDutyValue");
    if (Value == MatrixValue(I, 4))
        return;
    RunInUpdate([&] { StoreMatrixValue(I, 4, Value); });
    if (!GetInUse())
        SetModified(true);
}

Currency TMatResSupplierItem::Vat(Currency Base)
{
    // Raw values carry four decimals: a base of 500.0000 at a rate of 1800 gives 5000000 * 1800 /
    // 10000 = 900000 raw, or 90.0000.
    return RoundRaw(static_cast<long double>(Base.Raw()) * GetNDSRate().Raw() / 10000.0L);
}

Currency TMatResSupplierItem::ImportNDS(int I)
{
    if (!IsImport())
        return Currency();
    // The base takes in the customs tax of row 3 but not the duty of row 4. Purchase 1000, excise
    // 100 and customs tax 50 at 18 % give 207.
    return Vat(Purchase(I) + GetExciseValue(I) + GetCustomsTaxValue(I));
}

void TMatResSupplierItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 1 || (I > GetRange() && J < 200))
        return;
    const bool import = IsImport();
    switch (J) {
    case 4:
    case 70: AData = Purchase(I); return;
    case 5: AData = GetBuyNatValue(I); return;
    case 6: AData = ToVariantCurrency(MatrixValue(I, 2), I); return;
    case 7: AData = MatrixValue(I, 0); return;
    case 8: AData = MatrixValue(I, 2); return;
    // Excise and VAT change places with the import mark, so they are not counted twice: a domestic
    // row answers them in kinds 20 and 28, an imported one in 25 and 24, and there both are also
    // part of the customs total, kind 21.
    case 20: AData = import ? Currency() : GetExciseValue(I); return;
    case 21:
        AData = GetCustomsTaxValue(I) + GetCustomsDutyValue(I) + ImportNDS(I) + (import ? GetExciseValue(I) : Currency());
        return;
    case 22: AData = GetCustomsTaxValue(I); return;
    case 23: AData = GetCustomsDutyValue(I); return;
    case 24: AData = ImportNDS(I); return;
    case 25: AData = import ? GetExciseValue(I) : Currency(); return;
    case 72: AData = import ? Currency() : Purchase(I) + GetExciseValue(I); return;
    case 28:
    case 71: AData = import ? Currency() : Vat(Purchase(I) + GetExciseValue(I)); return;
    case 204: AData = GetLValue(4, I); return;
    case 205: AData = GetUValue(5, I); return;
    case 206: {
        // The average price comes from the totals, not from adding up prices; a zero quantity
        // answers 0 instead of dividing.
        const Currency quantity = GetUValue(5, I);
        AData = quantity.IsZero() ? Currency() : GetLValue(4, I) / quantity;
        return;
    }
    default: TCustomerItem::GetData(AData, I, J);
    }
}

TTypeEcoData TMatResSupplierItem::GetDataType(int J, int I)
{
    switch (J) {
    case 5:
    case 205: return dtNat;
    case 6:
    case 8:
    case 206: return dtPrice;
    case 4:
    case 7:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 28:
    case 70:
    case 71:
    case 72:
    case 204: return dtCost;
    default: return TCustomerItem::GetDataType(J, I);
    }
}

void TMatResSupplierItem::SetData(Currency AData, int I, int J)
{
    // Period 0 holds nothing of a supplier: the setters keep to 1..Range.
    if (!InRange(I))
        return;
    switch (J) {
    // Kinds 4 and 6 are stored unconverted, just like 7 and 8, although reading kind 6 converts to
    // the variant's currency. Computed kinds such as 21, 24 and 28 fall to the default and are
    // ignored.
    case 4:
    case 7: SetBuySumValue(I, AData); return;
    case 5: SetBuyNatValue(I, AData); return;
    case 6:
    case 8: SetBuyPriceValue(I, AData); return;
    case 20:
    case 25: SetExciseValue(I, AData); return;
    case 22: SetCustomsTaxValue(I, AData); return;
    case 23: SetCustomsDutyValue(I, AData); return;
    default: return;
    }
}

void TMatResSupplierItem::DoSetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    // IsImport() is passed as it stands before the new options are stored. The cast in the
    // callback is unchecked, so the rows handed to it must be of this class.
    SetImportOptions(Value, IsImport(), [](TCustomerItem &Row, int I) {
        auto &row = static_cast<TMatResSupplierItem &>(Row);
        row.SetCustomsDutyValue(I, Currency());
        row.SetCustomsTaxValue(I, Currency());
    });
}

void TMatResSupplierItem::SetNewUnitValue(int, int, double ARate)
{
    ScaleQuantities(ARate, 0, 1, 2, [this](int I, Currency V) { SetBuyNatValue(I, V); },
                    [this](int I, Currency V) { SetBuyPriceValue(I, V); });
}

void TMatResSupplierItem::ChangeCurrency(int FromID, int ToID)
{
    // Only sum and price are handed over. Customs payments and excise are left out, as GetData
    // adds them to other amounts without conversion.
    ConvertRows(FromID, ToID, 0, 2, [this](int I, Currency V) { SetBuySumValue(I, V); },
                [this](int I, Currency V) { SetBuyPriceValue(I, V); });
}

void TMatResSupplierItem::AskData(void *P)
{
    auto *r = CreateStructAs<TSupplierDataStruct>(static_cast<TKvorCreateStruct *>(P));
    Require(r != nullptr, "TMatResSupplierItem.AskData");
    const int period = IndexOfDate(r->Date);
    Require(InRange(period), "TMatResSupplierItem.AskData");
    r->BuySum = MatrixValue(period, 0);
    r->Nat = MatrixValue(period, 1);
    r->Price = MatrixValue(period, 2);
    r->Excise = GetExciseValue(period);
    r->CustomsTax = GetCustomsTaxValue(period);
    r->CustomsDuty = GetCustomsDutyValue(period);
    // Computed for the receiver's information; AssignData does not read it back, since the
    // destination works out its own.
    r->ImportNDS = ImportNDS(period);
}

void TMatResSupplierItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TSupplierDataStruct>(base)) {
        const int period = IndexOfDate(r->Date);
        if (!InRange(period))
            return;
        // A copied period keeps the values it was given: none is derived.
        RunInUpdate([&] {
            SetBuyNatValue(period, r->Nat);
            SetBuyPriceValue(period, r->Price);
            SetBuySumValue(period, r->BuySum);
            SetExciseValue(period, r->Excise);
            SetCustomsTaxValue(period, r->CustomsTax);
            SetCustomsDutyValue(period, r->CustomsDuty);
        });
        // Needed because Store does not mark the row inside an update.
        SetModified(true);
    } else if (auto *d = CreateStructAs<TEcoItemDataStruct>(base)) {
        const int period = IndexOfDate(d->Date);
        // This record has no customs payments or excise, so those rows keep what they held. A
        // period outside the row is an error here, while the supplier record above is just
        // skipped.
        Require(InRange(period), "TMatResSupplierItem.AssignData");
        RunInUpdate([&] {
            SetBuyNatValue(period, d->N);
            SetBuyPriceValue(period, d->C);
            SetBuySumValue(period, d->S);
        });
        SetModified(true);
    }
}

void TMatResSupplierItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    // Sum and price form one group of amounts, excise and customs payments another; the quantity
    // is in neither, having no currency.
    ImproveSupplierData(Dest, ADate, {&TSupplierDataStruct::BuySum, &TSupplierDataStruct::Price},
                        {&TSupplierDataStruct::Excise, &TSupplierDataStruct::CustomsTax, &TSupplierDataStruct::CustomsDuty});
}

KVOR_DEFINE_OBJECT_CLASS(TMatResSupplierItem, TCustomerItem)
