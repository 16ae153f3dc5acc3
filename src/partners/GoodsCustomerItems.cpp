/*
 * Keeps the period figures of one buyer or one supplier of a plan goods row: value, quantity and
 * price, with export duties on the buyer's side and customs tax and excise on the supplier's. A
 * supplier edit from outside rederives one of the three linked figures from the other two, while
 * values set inside an update or while the row is in use are stored as given. Numbered columns and
 * dated records are two ways into the same matrix cells. VAT rates come from the parent goods row,
 * and option marks decide which duties can be read.
 */
#include "partners/GoodsCustomerItems.h"

#include "core/Exceptions.h"
#include "partners/PartnerItems.h"
#include "partners/PlanGoodsItems.h"

using PartnerUnits::RoundRaw;

KVOR_DEFINE_OBJECT_CLASS(TGoodsCustomerItem, TMainCustomerItem)
KVOR_DEFINE_OBJECT_CLASS(TGoodsSupplierItem, TCustomerItem)

namespace {

// The goods row's VAT rate (percent x 10000) as its partner rows answer it (percent x 100).
Currency PartnerRateOf(TKvorItem *Parent, const char *Place)
{
    // A row not yet under a goods row answers a zero rate, while a parent of another class stops
    // with an assertion that names the caller.
    if (!Parent)
        return Currency();
    auto *goods = dynamic_cast<TGoodsItem *>(Parent);
    if (!goods)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    // Dividing the raw number by 100 turns 20% from 200000 into 2000, the scale on which Vat
    // divides by 10000 to get 0.2 of its base.
    return RoundRaw(static_cast<long double>(goods->GetNDSRate().Raw()) / 100.0L);
}

} // namespace

// ---- TGoodsCustomerItem -----------------------------------------------------------------------

Currency TGoodsCustomerItem::GetNDSRate()
{
    return PartnerRateOf(GetParent(), "TGoodsCustomerItem.GetNDSRate");
}

void TGoodsCustomerItem::RecalcByNValue(int I, Currency N)
{
    // The current factor chooses which figure stays when the quantity changes. With a value of 100
    // and a price of 10, a new quantity of 20 asks for price 100 / 20 = 5 when the factor is set,
    // or for value 20 x 10 = 200 when it is zero.
    if (PartnersCurrentFactor() != 0)
        SetCValue(I, EcoDivide(OwnS(I), N));
    else
        SetSValue(I, EcoMultiply(N, OwnC(I)));
    SetModified(true);
}

void TGoodsCustomerItem::SetExpCustomsValue(int I, Currency Value)
{
    if (!InRange(I) || MatrixValue(I, 3) == Value)
        return;
    // Read before RunInUpdate opens an update of its own, so that only an edit from outside marks
    // the row modified.
    const bool quiet = Updating() || GetInUse();
    RunInUpdate([&] { StoreMatrixValue(I, 3, Value); });
    if (!quiet)
        SetModified(true);
}

void TGoodsCustomerItem::DoSetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    const bool wasExport = IsForExport();
    const bool export_ = Value.Contains(pioExpCustoms);
    auto *master = dynamic_cast<TPartnerItem *>(FMaster);
    // The duties are cleared before the base takes the new options, while the row still carries
    // its export mark. The partner row is told about a lost mark even in use, but about a gained
    // one only outside use.
    if (wasExport && !export_) {
        ClearData(13, 1, GetRange());
        if (master)
            master->SetIsForExport(false);
    } else if (!wasExport && export_ && !GetInUse() && master) {
        master->SetIsForExport(true);
    }
    TMainCustomerItem::DoSetOptions(Value);
}

void TGoodsCustomerItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 13: AData = GetExpCustomsValue(I); return;
    case 18: AData = Currency(); return;
    default: TMainCustomerItem::GetData(AData, I, J);
    }
}

void TGoodsCustomerItem::SetData(Currency AData, int I, int J)
{
    if (J == 13)
        SetExpCustomsValue(I, AData);
    else
        TMainCustomerItem::SetData(AData, I, J);
}

void TGoodsCustomerItem::FillRecord(TCustomerDataStruct &Record, int I)
{
    TMainCustomerItem::FillRecord(Record, I);
    Record.ExportDuty = GetExpCustomsValue(I);
}

void TGoodsCustomerItem::TakeRecord(const TCustomerDataStruct &Record, int I)
{
    TMainCustomerItem::TakeRecord(Record, I);
    SetExpCustomsValue(I, Record.ExportDuty);
}

void TGoodsCustomerItem::ConvertRecord(TCustomerDataStruct &Record, double Rate, bool OwnValues)
{
    TMainCustomerItem::ConvertRecord(Record, Rate, OwnValues);
    Record.ExportDuty = Record.ExportDuty * Rate;
}

// ---- TGoodsSupplierItem -----------------------------------------------------------------------

Currency TGoodsSupplierItem::GetNDSRate()
{
    return PartnerRateOf(GetParent(), "TGoodsSupplierItem.GetNDSRate");
}

TItemOptions TGoodsSupplierItem::GetItemOptions()
{
    // Adding the goods row's marks is how the excise mark reaches GetHasExcise. IsImport reads
    // FOptions alone, so a customs mark on the goods row does not make its suppliers importers.
    TItemOptions options = FOptions;
    if (TKvorItem *goods = GetParent())
        options = options + goods->GetItemOptions();
    return options;
}

Currency TGoodsSupplierItem::Vat(Currency Base)
{
    return RoundRaw(static_cast<long double>(Base.Raw()) * GetNDSRate().Raw() / 10000.0L);
}

Currency TGoodsSupplierItem::GetImpNDSValue(int I)
{
    if (!IsImport())
        return Currency();
    // Import VAT is charged on the purchase in the variant's currency plus excise and customs tax:
    // 1000 + 100 + 50 at 20% gives 230.
    return Vat(GetBuySumValue(I) + GetExciseValue(I) + GetCustomsTaxValue(I));
}

template <class F>
bool TGoodsSupplierItem::Store(int I, int Row, Currency Value, F &&Derive)
{
    if (!HasMatrix() || I < 0 || I > GetRange() || Value == MatrixValue(I, Row))
        return false;
    // Derive calls another setter that comes back here. Reading the flag before RunInUpdate lets
    // the outermost edit derive, while nested calls find an update running and only store, so sum
    // and price do not chase each other: a sum of 200 for 10 units stores price 20 and stops.
    const bool cascade = !Updating() && !GetInUse();
    RunInUpdate([&] {
        StoreMatrixValue(I, Row, Value);
        if (cascade)
            Derive();
    });
    if (cascade)
        SetModified(true);
    return true;
}

void TGoodsSupplierItem::SetBuySumValue(int I, Currency Value)
{
    Store(I, 0, Value, [&] { SetBuyPriceValue(I, EcoDivide(Value, MatrixValue(I, 1))); });
}

void TGoodsSupplierItem::SetBuyNatValue(int I, Currency Value)
{
    Store(I, 1, Value, [&] {
        if (GetCurrentFactor() != 0)
            SetBuyPriceValue(I, EcoDivide(MatrixValue(I, 0), Value));
        else
            SetBuySumValue(I, EcoMultiply(Value, MatrixValue(I, 2)));
    });
}

void TGoodsSupplierItem::SetBuyPriceValue(int I, Currency Value)
{
    Store(I, 2, Value, [&] { SetBuySumValue(I, EcoMultiply(Value, MatrixValue(I, 1))); });
}

void TGoodsSupplierItem::SetCustomsTaxValue(int I, Currency Value)
{
    // Store leaves the row unmarked inside a running update; this marks it there too, unless the
    // row is in use.
    if (Store(I, 4, Value, [] {}) && !GetInUse())
        SetModified(true);
}

void TGoodsSupplierItem::SetExciseValue(int I, Currency Value)
{
    if (Store(I, 6, Value, [] {}) && !GetInUse())
        SetModified(true);
}

void TGoodsSupplierItem::SetHasExcise(bool Value)
{
    if (!Value && !GetInUse())
        ClearData(25, 1, GetRange());
}

void TGoodsSupplierItem::DoSetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    SetImportOptions(Value, IsImport(), [](TCustomerItem &Row, int I) {
        static_cast<TGoodsSupplierItem &>(Row).SetCustomsTaxValue(I, Currency());
    });
}

void TGoodsSupplierItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // Columns from 200 up are free of the upper period limit but not of the lower one; other
    // requests outside the plan answer the zero set above.
    if (I < 1 || (I > GetRange() && J < 200))
        return;
    const bool import = IsImport();
    switch (J) {
    case 4:
    case 70: AData = GetBuySumValue(I); return;
    case 5: AData = GetBuyNatValue(I); return;
    case 6: AData = GetBuyPriceValue(I); return;
    case 14: AData = GetBuyImpSumValue(I); return;
    case 16: AData = GetBuyImpPriceValue(I); return;
    case 22: AData = GetCustomsTaxValue(I); return;
    case 24: AData = GetImpNDSValue(I); return;
    case 25: AData = GetImpExciseValue(I); return;
    case 72: AData = import ? Currency() : GetBuySumValue(I); return;
    case 28:
    case 71: AData = import ? Currency() : Vat(GetBuySumValue(I)); return;
    case 204: AData = GetLValue(4, I); return;
    case 205: AData = GetUValue(5, I); return;
    case 206: AData = EcoDivide(GetLValue(4, I), GetUValue(5, I)); return;
    default: return;
    }
}

void TGoodsSupplierItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 4:
    case 14: SetBuySumValue(I, AData); return;
    case 5: SetBuyNatValue(I, AData); return;
    case 6:
    case 16: SetBuyPriceValue(I, AData); return;
    case 22: SetCustomsTaxValue(I, AData); return;
    case 25: SetExciseValue(I, AData); return;
    default: return;
    }
}

TTypeEcoData TGoodsSupplierItem::GetDataType(int J, int)
{
    switch (J) {
    case 5:
    case 205: return dtNat;
    case 6:
    case 16:
    case 206: return dtPrice;
    default: return dtCost;
    }
}

void TGoodsSupplierItem::SetNewUnitValue(int, int, double ARate)
{
    ScaleQuantities(ARate, 0, 1, 2, [this](int I, Currency V) { SetBuyNatValue(I, V); },
                    [this](int I, Currency V) { SetBuyPriceValue(I, V); });
}

void TGoodsSupplierItem::ChangeCurrency(int FromID, int ToID)
{
    ConvertRows(FromID, ToID, 0, 2, [this](int I, Currency V) { SetBuySumValue(I, V); },
                [this](int I, Currency V) { SetBuyPriceValue(I, V); });
}

void TGoodsSupplierItem::AskData(void *P)
{
    auto *r = CreateStructAs<TSupplierDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TGoodsSupplierItem.AskData");
    const int period = IndexOfDate(r->Date);
    KVOR_ASSERT(period >= 1 && period <= GetRange(), "TGoodsSupplierItem.AskData");
    // The record carries the supplier's own currency, not the converted figures of columns 4 and
    // 6.
    r->BuySum = GetBuyImpSumValue(period);
    r->Nat = GetBuyNatValue(period);
    r->Price = GetBuyImpPriceValue(period);
    r->Excise = GetExciseValue(period);
    r->CustomsTax = GetCustomsTaxValue(period);
}

void TGoodsSupplierItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    TDateTime date = 0;
    if (auto *r = CreateStructAs<TSupplierDataStruct>(base))
        date = r->Date;
    else if (auto *d = CreateStructAs<TEcoItemDataStruct>(base))
        date = d->Date;
    else
        return;
    const int period = IndexOfDate(date);
    if (period < 1 || period > GetRange())
        return;
    // A copied period keeps the values it was given: none is derived.
    RunInUpdate([&] {
        if (auto *r = CreateStructAs<TSupplierDataStruct>(base)) {
            SetBuyNatValue(period, r->Nat);
            SetBuyPriceValue(period, r->Price);
            SetBuySumValue(period, r->BuySum);
            SetExciseValue(period, r->Excise);
            SetCustomsTaxValue(period, r->CustomsTax);
        } else if (auto *d = CreateStructAs<TEcoItemDataStruct>(base)) {
            // This record has no customs charges, so the period's excise and tax stay as they
            // were.
            SetBuyNatValue(period, d->N);
            SetBuyPriceValue(period, d->C);
            SetBuySumValue(period, d->S);
        }
    });
    SetModified(true);
}

void TGoodsSupplierItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    // Sum and price, which the getters convert from the supplier's currency, are listed apart from
    // excise and customs tax, which they do not convert.
    ImproveSupplierData(Dest, ADate, {&TSupplierDataStruct::BuySum, &TSupplierDataStruct::Price},
                        {&TSupplierDataStruct::Excise, &TSupplierDataStruct::CustomsTax});
}
