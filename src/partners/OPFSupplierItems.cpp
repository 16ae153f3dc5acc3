/*
 * Keeps two cost rows and two customs rows per period and derives the purchase, the import VAT and
 * the customs total from them on each read. Costs go through SetCost, which refuses amounts after
 * the parent's IDate, and customs amounts through SetCustoms, which has no such test. Costs are
 * held in the row's currency and converted by Purchase, whereas customs amounts enter the totals
 * as stored. SetData, AssignData and ChangeCurrency use the same setters, so the checks and the
 * modified mark stay in one place.
 */
#include "partners/OPFSupplierItems.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/RowValues.h"
#include "economics/PartnerParents.h"
#include "partners/PartnerItems.h"

using PartnerUnits::RoundRaw;

namespace {

} // namespace

int TOPFSupplierItem::IDate()
{
    auto *plan = dynamic_cast<IAssetPurchaseRow *>(GetParent());
    return plan ? plan->GetIDate() : 0;
}

Currency TOPFSupplierItem::GetNDSRate()
{
    // The tax section keeps the rate of asset purchases; a variant without it charges none.
    auto *tax = dynamic_cast<TKvorObject *>(SearchObject(23, 4096, 1));
    if (!tax)
        return Currency();
    Currency rate;
    tax->GetData(rate, 1, 95);
    return rate;
}

Currency TOPFSupplierItem::GetImpBuyValue(int I)
{
    KVOR_ASSERT(HasMatrix() && InRange(I), "TOPFSupplierItem.GetImpBuyValue");
    return MatrixValue(I, 0);
}

Currency TOPFSupplierItem::GetImpE1Value(int I)
{
    KVOR_ASSERT(HasMatrix() && InRange(I), "TOPFSupplierItem.GetImpE1Value");
    return MatrixValue(I, 1);
}

Currency TOPFSupplierItem::GetCustomsTaxValue(int I)
{
    return InRange(I) && IsImport() ? MatrixValue(I, 2) : Currency();
}

Currency TOPFSupplierItem::GetCustomsDutyValue(int I)
{
    return InRange(I) && IsImport() ? MatrixValue(I, 3) : Currency();
}

// Common setter of both cost rows. With IDate 3, an amount in period 3 is stored, one in period 4
// is refused with a warning, and a zero in period 4 is accepted so that a late cost can be
// cleared. Inside a running update neither the warning nor the modified mark applies; that is left
// to whoever opened the update.
void TOPFSupplierItem::SetCost(int I, int Row, Currency Value, const char *Place)
{
    Require(HasMatrix() && InRange(I), Place);
    if (Value == MatrixValue(I, Row))
        return;
    const bool wasUpdating = Updating();
    const int iDate = IDate();
    if (!wasUpdating && !Value.IsZero() && iDate > 0 && iDate < I) {
        ShowWarning(QStringLiteral("Инвестиционные затраты не могут осуществляться после ввода объекта в действие"));
        return;
    }
    RunInUpdate([&] { StoreMatrixValue(I, Row, Value); });
    if (!GetLoading() && !wasUpdating)
        SetModified(true);
}

void TOPFSupplierItem::SetPValue(int I, Currency Value)
{
    SetCost(I, 0, Value, "TOPFSupplierItem.SetPValue");
}

void TOPFSupplierItem::SetE1Value(int I, Currency Value)
{
    SetCost(I, 1, Value, "TOPFSupplierItem.SetE1Value");
}

// Unlike SetCost, this sets the modified mark even inside a running update, and holds it back only
// while GetInUse answers true.
void TOPFSupplierItem::SetCustoms(int I, int Row, Currency Value, const char *Place)
{
    Require(HasMatrix() && InRange(I), Place);
    if (Value == MatrixValue(I, Row))
        return;
    RunInUpdate([&] { StoreMatrixValue(I, Row, Value); });
    if (!GetInUse())
        SetModified(true);
}

void TOPFSupplierItem::SetCustomsTaxValue(int I, Currency Value)
{
    SetCustoms(I, 2, Value, "TOPFSupplierItem.SetCustomsTaxValue");
}

void TOPFSupplierItem::SetCustomsDutyValue(int I, Currency Value)
{
    SetCustoms(I, 3, Value, "TOPFSupplierItem.SetCustomsDutyValue");
}

bool TOPFSupplierItem::UnderInvestment()
{
    // Rows under the first idents are not purchases of their own.
    TKvorItem *plan = GetParent();
    // Without a parent the answer is false, so the purchase and VAT kinds of a detached row are
    // zero.
    return plan && plan->GetIdentNo() >= 200;
}

Currency TOPFSupplierItem::Purchase(int I)
{
    return ToVariantCurrency(MatrixValue(I, 0), I) + ToVariantCurrency(MatrixValue(I, 1), I);
}

Currency TOPFSupplierItem::ImportNDS(int I)
{
    if (!IsImport() || !UnderInvestment())
        return Currency();
    // The base is the converted purchase plus the customs tax; the duty stays out of it. A
    // purchase of 1000 with a tax of 50 at a rate of 0.2 gives 210, and with a duty of 10 kind 22
    // then totals 50 + 10 + 210 = 270.
    const Currency base = Purchase(I) + GetCustomsTaxValue(I);
    return RoundRaw(static_cast<long double>(base.Raw()) * GetNDSRate().Raw() / 10000.0L);
}

void TOPFSupplierItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // Kinds from 200 on may be asked for a period past the range, because they go to GetLValue and
    // not to the matrix.
    if (I <= 0 || (I > GetRange() && J < 200))
        return;
    switch (J) {
    case 10: AData = ToVariantCurrency(MatrixValue(I, 0), I); return;
    case 11: AData = ToVariantCurrency(MatrixValue(I, 1), I); return;
    case 14:
    case 15:
    case 70:
        if (UnderInvestment())
            AData = Purchase(I);
        return;
    // Kinds 72 and 71 are zero for an imported asset, whose VAT is answered by kind 21 instead.
    case 72:
        if (UnderInvestment() && !IsImport())
            AData = Purchase(I);
        return;
    case 71:
        if (UnderInvestment() && !IsImport())
            AData = RoundRaw(static_cast<long double>(Purchase(I).Raw()) * GetNDSRate().Raw() / 10000.0L);
        return;
    case 17: AData = MatrixValue(I, 0); return;
    case 18: AData = MatrixValue(I, 1); return;
    case 21: AData = ImportNDS(I); return;
    case 22: AData = GetCustomsTaxValue(I) + GetCustomsDutyValue(I) + ImportNDS(I); return;
    case 23: AData = GetCustomsTaxValue(I); return;
    case 24: AData = GetCustomsDutyValue(I); return;
    case 204: AData = GetLValue(14, I); return;
    default: return;
    }
}

void TOPFSupplierItem::SetData(Currency AData, int I, int J)
{
    if (!InRange(I))
        return;
    // The grid refuses these cells: nothing is spent after the asset works.
    if (const int iDate = IDate(); iDate > 0 && I > iDate)
        return;
    switch (J) {
    case 10:
    case 17: SetPValue(I, AData); return;
    case 11:
    case 18: SetE1Value(I, AData); return;
    case 23: SetCustomsTaxValue(I, AData); return;
    case 24: SetCustomsDutyValue(I, AData); return;
    default: return;
    }
}

void TOPFSupplierItem::DoSetOptions(const TItemOptions &Value)
{
    if (Value == FOptions)
        return;
    SetImportOptions(Value, IsImport(), [](TCustomerItem &Row, int I) {
        auto &row = static_cast<TOPFSupplierItem &>(Row);
        row.SetCustomsDutyValue(I, Currency());
        row.SetCustomsTaxValue(I, Currency());
    });
}

void TOPFSupplierItem::ChangeCurrency(int FromID, int ToID)
{
    // Only rows 0 and 1 are converted; the customs rows are not kept in the row's currency and
    // must stay as they are.
    ConvertRows(FromID, ToID, 0, 1, [this](int I, Currency V) { SetPValue(I, V); },
                [this](int I, Currency V) { SetE1Value(I, V); });
}

void TOPFSupplierItem::AskData(void *P)
{
    auto *r = CreateStructAs<TSupplierDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TOPFSupplierItem.AskData");
    const int period = IndexOfDate(r->Date);
    KVOR_ASSERT(InRange(period), "TOPFSupplierItem.AskData");
    r->BuySum = MatrixValue(period, 0);
    r->OtherCosts = MatrixValue(period, 1);
    r->CustomsTax = GetCustomsTaxValue(period);
    r->CustomsDuty = GetCustomsDutyValue(period);
    // Derived value, for the reader of the record only: AssignData does not take it back.
    r->ImportNDS = ImportNDS(period);
}

void TOPFSupplierItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    // A supplier record dated outside the range is ignored, while the general record below asserts
    // its period. The general record has no separate field for the other costs, so its C and N are
    // added together into E1.
    if (auto *r = CreateStructAs<TSupplierDataStruct>(base)) {
        const int period = IndexOfDate(r->Date);
        if (!InRange(period))
            return;
        SetPValue(period, r->BuySum);
        SetE1Value(period, r->OtherCosts);
        SetCustomsTaxValue(period, r->CustomsTax);
        SetCustomsDutyValue(period, r->CustomsDuty);
    } else if (auto *d = CreateStructAs<TEcoItemDataStruct>(base)) {
        const int period = IndexOfDate(d->Date);
        KVOR_ASSERT(InRange(period), "TOPFSupplierItem.AssignData");
        SetPValue(period, d->S);
        SetE1Value(period, d->C + d->N);
    }
}

void TOPFSupplierItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    // The first list names the amounts held in the row's currency, the second those that are not;
    // a new record field must go into the list that matches its currency.
    ImproveSupplierData(Dest, ADate, {&TSupplierDataStruct::BuySum, &TSupplierDataStruct::OtherCosts},
                        {&TSupplierDataStruct::CustomsTax, &TSupplierDataStruct::CustomsDuty, &TSupplierDataStruct::ImportNDS});
}

KVOR_DEFINE_OBJECT_CLASS(TOPFSupplierItem, TCustomerItem)
