#pragma once
// Rows of the reported (fact) costs and expenses. `TEcoItem` is the plain
// reported row and `TFactExpensesItem` the reported expense row, which in
// production and agricultural variants scales what it reports by the
// family's cost-to-cost rate. The three computed rows stand outside their
// family's item list and are never stored: the full cost of sales as the
// income statement gives it (`TFactImportItem`), the difference between that
// cost and the cost computed from the rows (`TFactDifferenceItem`), and the
// rate that reconciles the two (`TFactCostToCostItem`).
//
// Money of a period before the rouble denomination reads divided by 1000.

#include "economics/CostItems.h"

#include <vector>

class TEcoItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TEcoItem)

public:
    explicit TEcoItem(TKvorHostObject *AOwner) : TEcoItem(AOwner, DefaultFieldsCount()) {}

    // ---- inherited operations answered here ----
    void Init(void *P) override;
    TColor GetTextColor() override;
    Currency GetSRValue(int I) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetChildrenModified(bool) override {}
    TVarExpenses DoGetInTotal() override;
    void JoinTo(TJoinStruct *P) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    void LoadHeadFromStream(TStream &Stream) override;

protected:
    TEcoItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount) {}
};

class TFactExpensesItem : public TCustomExpensesItem
{
    KVOR_OBJECT_CLASS(TFactExpensesItem)

public:
    explicit TFactExpensesItem(TKvorHostObject *AOwner) : TFactExpensesItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    // Reported rows keep no cost price of their own; a group of variable
    // expenses has its rows compute theirs.
    virtual void CalcCostPrice(int, int) {}

    // ---- inherited operations answered here ----
    bool CanRename() override { return IsUserItem(); }
    TColor GetTextColor() override;
    Currency GetSRValue(int I) override;
    Currency GetNRValue(int I) override;
    Currency GetCRValue(int I) override;
    TMasterObject *GetProductList() override;
    TVarExpenses DoGetInTotal() override;
    // The total of the section shares its indirect costs over all products.
    TIndirectCostsByProduct GetIndirectCostByProduct() override;
    // Only rows of the costs tree entered as a whole are indirect.
    bool GetIsIndirectCost() override;
    bool GetNatIsCost() override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void JoinTo(TJoinStruct *P) override;
    void SetChildrenModified(bool) override {}

protected:
    TFactExpensesItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomExpensesItem(AOwner, AFieldsCount) {}
    // The family's cost-to-cost rate of period I (1 without a family that keeps one).
    double CostToCostRate(int I);
};

class TFactImportItem : public TEcoItem
{
    KVOR_OBJECT_CLASS(TFactImportItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TFactImportItem(TKvorHostObject *AOwner) : TEcoItem(AOwner, DefaultFieldsCount()) {}

    TKvorItem *ImportRow() const { return FImport; }

    // ---- inherited operations answered here ----
    void Init(void *P) override;
    // Stores the value as it is: nothing is derived from the cost by report.
    void SetSValue(int I, Currency Value) override;
    Currency GetNValue(int) override { return Currency(); }
    Currency GetCValue(int) override { return Currency(); }
    void SetNValue(int, Currency) override {}
    void SetCValue(int, Currency) override {}
    TColor GetTextColor() override { return clNavy; }

protected:
    TFactImportItem(TKvorHostObject *AOwner, int AFieldsCount) : TEcoItem(AOwner, AFieldsCount) {}

    TKvorItem *FImport = nullptr;
};

class TFactDifferenceItem : public TFactImportItem
{
    KVOR_OBJECT_CLASS(TFactDifferenceItem)

public:
    explicit TFactDifferenceItem(TKvorHostObject *AOwner) : TFactImportItem(AOwner, DefaultFieldsCount()) {}

    TKvorItem *SecondRow() const { return FSecond; }

    // ---- inherited operations answered here ----
    void Init(void *P) override;
    TColor GetTextColor() override { return 255; }

protected:
    TFactDifferenceItem(TKvorHostObject *AOwner, int AFieldsCount) : TFactImportItem(AOwner, AFieldsCount) {}
    friend void DifferenceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
    friend void CostToCostEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

    TKvorItem *FSecond = nullptr;
};

// The rate of each period is kept as a number of its own: it is never a
// money value and is never stored in the variant file.
class TFactCostToCostItem : public TFactDifferenceItem
{
    KVOR_OBJECT_CLASS(TFactCostToCostItem)

public:
    explicit TFactCostToCostItem(TKvorHostObject *AOwner) : TFactDifferenceItem(AOwner, DefaultFieldsCount()) {}

    double GetRate(int I);
    void SetRate(int I, double Value);

    // ---- inherited operations answered here ----
    void Init(void *P) override;
    // Every kind reads the rate in fixed point; a negative rate reads 0.
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency, int, int) override {}
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

private:
    std::vector<double> FRates;
};

// Evaluation callbacks of the computed rows.
// S := the import row's S less the second row's S.
void DifferenceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The rate that scales the computed indirect costs so that direct plus
// indirect costs equal the full cost by report: 0 without indirect costs,
// -1 when the report's cost does not exceed the direct costs.
void CostToCostEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

// Value of period I of Item's variant as reported money reads it: divided by
// 1000 in a period before the denomination.
Currency DenominatedValue(TKvorObject *Item, int I, Currency Value);
// Copies Row's values of every date of the dated join record P into P's
// destination row; a date several joined variants share keeps the last one.
void JoinDatedValues(TCustomEcoItem *Row, TJoinStruct *P, const char *Place);
