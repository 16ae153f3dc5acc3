#pragma once
// The reported material total: the group row of the reported costs that sums
// the reported material rows below it (consumption, purchases, sales and
// stock, in value and, when the group sums quantities, in quantity). A union
// of variants joins nothing of it: its rows join on their own.

#include "economics/SumMatExpensesItems.h"

class TFactSumMatExpensesItem : public TCustomSumMatExpensesItem
{
    KVOR_OBJECT_CLASS(TFactSumMatExpensesItem)

public:
    static constexpr int DefaultFieldsCount() { return 10; }
    explicit TFactSumMatExpensesItem(TKvorHostObject *AOwner)
        : TCustomSumMatExpensesItem(AOwner, DefaultFieldsCount())
    {
    }

    // ---- inherited operations answered here ----
    int GetDefaultFieldsCount() override { return DefaultFieldsCount(); }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void JoinTo(TJoinStruct *) override {}

private:
    // The group sums its rows' quantities (flag $4000000).
    bool SumsQuantities() { return FlagSet(0x4000000); }
};
