/*
 * Holds one sum per period and derives the VAT from it at the rate of the tax section on each
 * read. SetData and AssignData both store through SetSValue, which drops periods out of range and
 * leaves the modified mark to the caller. Kinds and record types not handled here fall through to
 * the customer row.
 */
#include "partners/OtherCustomerItems.h"

#include "partners/PartnerItems.h"

using PartnerUnits::RoundRaw;

Currency TOtherCustomerItem::GetNDSRate()
{
    Currency rate;
    if (auto *tax = dynamic_cast<TKvorObject *>(SearchObject(23, 1, 1)))
        tax->GetData(rate, 1, 95);
    return rate;
}

Currency TOtherCustomerItem::GetSValue(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, 0) : Currency();
}

void TOtherCustomerItem::SetSValue(int I, Currency Value)
{
    // The revenue row writes its partners' sums while it evaluates: no
    // comparison and no modification of its own.
    if (I >= 1 && I <= GetRange())
        StoreMatrixValue(I, 0, Value);
}

void TOtherCustomerItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    case 0:
    case 10:
    case 70:
    case 72: AData = GetSValue(I); return;
    case 9:
    // The product is formed in long double, so large raw sums do not overflow an integer; 50 at a
    // rate of 0.2 gives 10.
    case 71: AData = RoundRaw(static_cast<long double>(GetSValue(I).Raw()) * GetNDSRate().Raw() / 10000.0L); return;
    default: TCustomerItem::GetData(AData, I, J);
    }
}

void TOtherCustomerItem::SetData(Currency AData, int I, int J)
{
    // The VAT kinds 9 and 71 are derived and cannot be written.
    if (J == 0 || J == 10)
        SetSValue(I, AData);
}

void TOtherCustomerItem::AskData(void *P)
{
    if (auto *r = CreateStructAs<TCustomerDataStruct>(static_cast<TKvorCreateStruct *>(P))) {
        r->S = GetSValue(IndexOfDate(r->Date));
        return;
    }
    TCustomerItem::AskData(P);
}

void TOtherCustomerItem::AssignData(void *P)
{
    if (auto *r = CreateStructAs<TCustomerDataStruct>(static_cast<TKvorCreateStruct *>(P))) {
        SetSValue(IndexOfDate(r->Date), r->S);
        return;
    }
    TCustomerItem::AssignData(P);
}

KVOR_DEFINE_OBJECT_CLASS(TOtherCustomerItem, TCustomerItem)
