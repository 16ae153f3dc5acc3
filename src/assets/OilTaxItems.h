#pragma once
// The oil extraction tax of one product: the tax row in the plan's expense
// section and the extraction sections under it. Each section holds, period
// by period, its depletion coefficient and the quantity of oil it yields.

#include "core/DescItems.h"
#include "economics/CostItems.h"

class TOilTaxItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TOilTaxItem)

public:
    explicit TOilTaxItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner) {}

    // The tax is charged per unit; the service section's oil tax line is shown.
    void Init(void *P) override;
    // The tax amounts come from the tax section: nothing is derived here.
    void Evaluate(int, int) override {}
    TTypeEcoData GetDataType(int J, int I) override;
    bool CanBeExpanded() override { return false; }
    Currency GetAllocationBaseValue(int I) override { return GetSValue(I); }
    // The whole tax of a period belongs to the product of the same ident.
    Currency GetIndirectCostForProduct(int I, TKvorItem *Product) override;
};

class TOilSectionItem : public TCustomHeaderItem
{
    KVOR_OBJECT_CLASS(TOilSectionItem)

public:
    static constexpr int DefaultFieldsCount() { return 2; }
    enum TField { fCoefficient = 0, fQuantity = 1 };

    explicit TOilSectionItem(TKvorHostObject *AOwner) : TCustomHeaderItem(AOwner, DefaultFieldsCount()) {}

    // Kinds 0 (depletion coefficient) and 1 (quantity) of periods 1..Range.
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    // The 48-byte period record: quantity in N, coefficient in C.
    void AssignData(void *P) override;
    void AskData(void *P) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    Currency GetSValue(int) override { return Currency(); }
    bool IsSystemItem() override { return false; }
};
