/*
 * Keeps value, quantity and price of reported service rows in step and passes a row's periods to
 * the union row that takes it in. RecalcByNValue derives one of the three from the other two.
 * JoinTo reads each period through AskData, rescales it and hands it to the target's AssignData;
 * GetSRValue passes sums through DenominatedValue.
 */
#include "reported/FactServiceItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "economics/FactEcoItems.h"
#include "economics/FactProductItems.h"

KVOR_DEFINE_OBJECT_CLASS(TFactServiceItem, TServiceGainItem)
KVOR_DEFINE_OBJECT_CLASS(TFactMainServiceItem, TServiceGainItem)

void TFactServiceItem::RecalcByNValue(int I, Currency N)
{
    // Value 1000 with a new quantity 50 gives price 20; in the other branch price 20 gives value
    // 1000. N itself is not stored here.
    if (GetCurrentFactor() != 0)
        SetCValue(I, EcoDivide(GetSValue(I), N));
    else
        SetSValue(I, EcoMultiply(N, GetCValue(I)));
    if (TKvorObject *owner = Owner())
        owner->SetModified(true);
}

Currency TFactServiceItem::GetSRValue(int I)
{
    return DenominatedValue(this, I, GetSValue(I));
}

void TFactServiceItem::JoinTo(TJoinStruct *P)
{
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    auto *dest = join ? dynamic_cast<TCustomEcoItem *>(join->Dest) : nullptr;
    KVOR_ASSERT(dest != nullptr, "TFactServiceItem.JoinTo");
    if (dest->GetCharCode().isEmpty() && !GetCharCode().isEmpty()) {
        if (auto *gain = dynamic_cast<TGainItem *>(dest))
            gain->SetProductId(GetProductId());
        dest->SetCharCode(GetCharCode());
    }
    // The union row's quantities are in its own unit; this row is left as it is.
    const double factor = GetCount() == 0 ? JoinUnitFactor(this, dest) : 0.0;
    for (TDateTime date : join->Dates) {
        TEcoItemDataStruct record;
        KvorInitEcoItemDataStruct(&record);
        record.Date = date;
        AskData(static_cast<TKvorCreateStruct *>(&record));
        // A zero factor means no conversion, as for a row with rows of its own. The sum stays, so
        // the price is derived anew: 5000 units for 10000 at factor 0.001 become 5 at 2000.
        if (factor != 0.0 && !record.N.IsZero()) {
            record.N = record.N * factor;
            record.C = EcoDivide(record.S, record.N);
        }
        dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
    }
    SetImportIdentNo(dest->GetIdentNo());
}

Currency TFactMainServiceItem::GetSRValue(int I)
{
    return DenominatedValue(this, I, GetSValue(I));
}
