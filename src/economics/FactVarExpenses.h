#pragma once
// Reported variable expenses. `TFactSumVarExpenseItem` is the reported group
// of variable expense rows (the direct salary (2, 7) and the other variable
// costs (2, 51)): it holds the way its rows are entered and passes a change
// of it to them. `TFactVarExpenseItem` is the reported variable expense row:
// the plan row with the denomination of reported money and a union join that
// carries the per-product norms to the union's products.

#include "economics/FactEcoItems.h"
#include "economics/VarExpenses.h"

class TFactSumVarExpenseItem : public TFactExpensesItem
{
    KVOR_OBJECT_CLASS(TFactSumVarExpenseItem)

public:
    explicit TFactSumVarExpenseItem(TKvorHostObject *AOwner) : TFactExpensesItem(AOwner, DefaultFieldsCount()) {}

    // ---- inherited operations answered here ----
    TVarExpenses DoGetInTotal() override { return FInTotal; }
    void DoSetInTotal(TVarExpenses Value) override;
    void CalcCostPrice(int FromIndex, int ToIndex) override;
    bool GetCanEdit(int, int) override { return false; }
    bool GetNoEdit() override { return true; }
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    // A group entered as a total cannot be joined into a group of the union
    // entered per product.
    bool CanJoinData(TKvorObject *P, bool Exactly) override;

private:
    TVarExpenses FInTotal = meINTOTAL;
};

class TFactVarExpenseItem : public TVarExpenseItem
{
    KVOR_OBJECT_CLASS(TFactVarExpenseItem)

public:
    explicit TFactVarExpenseItem(TKvorHostObject *AOwner) : TVarExpenseItem(AOwner) {}

    // ---- inherited operations answered here ----
    Currency GetSRValue(int I) override;
    void JoinTo(TJoinStruct *P) override;
};
