#pragma once
// The reported service rows of a fact variant's revenue section: the kind of
// service with its revenue, quantity and price by period. Rouble sums of
// periods before the denomination are read in thousands. The main service
// row of a union stands for the whole and joins nothing.

#include "economics/ServiceGainItems.h"

class TFactServiceItem : public TServiceGainItem
{
    KVOR_OBJECT_CLASS(TFactServiceItem)

public:
    explicit TFactServiceItem(TKvorHostObject *AOwner) : TServiceGainItem(AOwner) {}

    // ---- inherited operations answered here ----
    void JoinTo(TJoinStruct *P) override;
    // A new quantity: the value stays and the price follows it, or, while
    // the section edits values, the price stays and the value follows.
    void RecalcByNValue(int I, Currency N) override;
    Currency GetSRValue(int I) override;
};

class TFactMainServiceItem : public TServiceGainItem
{
    KVOR_OBJECT_CLASS(TFactMainServiceItem)

public:
    explicit TFactMainServiceItem(TKvorHostObject *AOwner) : TServiceGainItem(AOwner) {}

    void JoinTo(TJoinStruct *) override {}
    Currency GetSRValue(int I) override;
};
