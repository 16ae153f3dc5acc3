#pragma once
// The reported service rows of a fact variant's revenue section: the kind of
// service with its revenue, quantity and price by period. Rouble sums of
// periods before the denomination are read in thousands.

#include "economics/ServiceGainItems.h"

class TFactServiceItem : public TServiceGainItem
{
    KVOR_OBJECT_CLASS(TFactServiceItem)

public:
    explicit TFactServiceItem(TKvorHostObject *AOwner) : TServiceGainItem(AOwner) {}

    // ---- inherited operations answered here ----
    Currency GetSRValue(int I) override;
};

void RegisterFactServiceClasses();
