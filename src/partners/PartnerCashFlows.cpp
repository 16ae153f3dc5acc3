#include "partners/PartnerItems.h"

Currency TPartnerItem::GetAdvanceNDSValue(int, int)
{
    return Currency();
}

Currency TPartnerItem::GetCashFlowValue(int, int)
{
    return Currency();
}

void TPartnerItem::CheckPeriods(int, int)
{
}
