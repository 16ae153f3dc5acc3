/*
 * Stores one sum per period, unconverted, in matrix row 0 and computes the converted sum and the
 * VAT from it on each read. SetData, AssignData and ChangeCurrency all write through SetSValue,
 * which holds the range test and the modified mark. AskData and AssignData carry the sum between
 * rows as a dated record, and ImproveData joins them to copy one period to another row.
 */
#include "partners/MatSupplierItems.h"

#include "core/Exceptions.h"
#include "partners/PartnerItems.h"

using PartnerUnits::RoundRaw;

Currency TExpenseSupplierItem::GetNDSRate()
{
    Currency rate;
    if (TKvorItem *expense = GetParent())
        expense->GetData(rate, 1, 94);
    return rate;
}

Currency TExpenseSupplierItem::GetSValue(int I)
{
    return ToVariantCurrency(GetBuyImpSumValue(I), I);
}

// Value is stored as given, in the row's currency, while GetSValue converts on the way out. A
// period out of range or an unchanged value leaves the row unmodified.
void TExpenseSupplierItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TExpenseSupplierItem.SetSValue");
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, 0))
        return;
    RunInUpdate([&] { StoreMatrixValue(I, 0, Value); });
    if (!GetLoading() && GetParent())
        SetModified(true);
}

void TExpenseSupplierItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 1 || (I > GetRange() && J < 200))
        return;
    switch (J) {
    case 4:
    case 70:
    case 72: AData = GetSValue(I); return;
    case 7: AData = GetBuyImpSumValue(I); return;
    case 28:
    // Raw values count ten-thousandths: a sum of 100 (1000000) at a rate of 0.2 (2000) gives
    // 200000, which is 20.
    case 71: AData = RoundRaw(static_cast<long double>(GetSValue(I).Raw()) * GetNDSRate().Raw() / 10000.0L); return;
    case 200:
    case 204: AData = GetLValue(4, I); return;
    default: TCustomerItem::GetData(AData, I, J);
    }
}

void TExpenseSupplierItem::SetData(Currency AData, int I, int J)
{
    if (J == 4 || J == 7)
        SetSValue(I, AData);
}

void TExpenseSupplierItem::ChangeCurrency(int FromID, int ToID)
{
    // The outer update makes one change of all periods, each converted at the rate of its own
    // date.
    RunInUpdate([&] {
        for (int i = 1; i <= GetRange(); ++i)
            SetSValue(i, MatrixValue(i, 0) * RoundedScaleRate(GetGuideID(), FromID, ToID, GetDate(i)));
    });
}

void TExpenseSupplierItem::AskData(void *P)
{
    auto *r = CreateStructAs<TSupplierDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TExpenseSupplierItem.AskData");
    // A date outside the range reads as a zero sum.
    r->BuySum = GetBuyImpSumValue(IndexOfDate(r->Date));
}

void TExpenseSupplierItem::AssignData(void *P)
{
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TSupplierDataStruct>(base))
        SetSValue(IndexOfDate(r->Date), r->BuySum);
    else if (auto *d = CreateStructAs<TEcoItemDataStruct>(base))
        SetSValue(IndexOfDate(d->Date), d->S);
}

void TExpenseSupplierItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TExpenseSupplierItem.ImproveData");
    TSupplierDataStruct record;
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode() && ItemScaleID() == GetScaleID())
        record.BuySum = record.BuySum * RateToVariantOf(Dest, ADate);
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

KVOR_DEFINE_OBJECT_CLASS(TExpenseSupplierItem, TCustomerItem)
