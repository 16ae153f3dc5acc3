#include "reported/FactServiceItems.h"

#include "economics/FactEcoItems.h"

KVOR_DEFINE_OBJECT_CLASS(TFactServiceItem, TServiceGainItem)

Currency TFactServiceItem::GetSRValue(int I)
{
    return DenominatedValue(this, I, GetSValue(I));
}

void RegisterFactServiceClasses()
{
    RegisterKvorClass(&TFactServiceItem::ClassInfo);
}
