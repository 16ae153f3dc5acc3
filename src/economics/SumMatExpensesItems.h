#pragma once
// Totals of material expense rows. `TCustomSumMatExpensesItem` carries the
// group's expenses mode and norm-by-cost setting down to its rows, stores its
// values without recalculating them and sums the per-product kinds.
// `TSumMatExpensesItem` is the plan total, above all "Затраты на
// материальные ресурсы" (2, 91) of the cost price family: every period it
// sums its material rows into purchases, consumption, sales, stock, customs
// and excise, and carries the natural stock and the excise balance forward.

#include "economics/MaterialExpenseItems.h"

class TCustomSumMatExpensesItem : public TCustomMatExpensesItem
{
    KVOR_OBJECT_CLASS(TCustomSumMatExpensesItem)

public:
    explicit TCustomSumMatExpensesItem(TKvorHostObject *AOwner)
        : TCustomSumMatExpensesItem(AOwner, DefaultFieldsCount())
    {
    }

    // ---- inherited operations answered here ----
    TVarExpenses DoGetInTotal() override { return FInTotal; }
    void DoSetInTotal(TVarExpenses Value) override;
    bool GetIsNormByCost() override { return FNormByCost; }
    void SetIsNormByCost(bool Value) override;
    bool GetHasDirectCost() override;
    bool GetCanEdit(int, int) override { return false; }
    void SetSValue(int I, Currency Value) override { StoreField(mfS, I, Value); }
    void SetNValue(int I, Currency Value) override { StoreField(mfN, I, Value); }
    void SetCValue(int I, Currency Value) override { StoreField(mfC, I, Value); }
    void SetRestSumValue(int I, Currency Value) override { StoreRestField(mfRestSum, I, Value); }
    void SetRestNatValue(int I, Currency Value) override { StoreRestField(mfRestNat, I, Value); }
    Currency GetSaleSumValue(int I) override { return Field(kSaleSumField, I); }
    void SetSaleSumValue(int I, Currency Value) override { StoreField(kSaleSumField, I, Value); }
    Currency GetSaleNatValue(int I) override { return Field(kSaleNatField, I); }
    void SetSaleNatValue(int I, Currency Value) override { StoreField(kSaleNatField, I, Value); }
    void GetData(Currency &AData, int I, int J) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    static constexpr int kSaleSumField = 8;
    static constexpr int kSaleNatField = 9;

    TCustomSumMatExpensesItem(TKvorHostObject *AOwner, int AFieldsCount)
        : TCustomMatExpensesItem(AOwner, AFieldsCount)
    {
    }
    // Field F of period I in 0..Range, stored as it is inside one update.
    void StoreRestField(int F, int I, Currency Value);

    TVarExpenses FInTotal = veNONE;
    bool FNormByCost = false;
};

class TSumMatExpensesItem : public TCustomSumMatExpensesItem
{
    KVOR_OBJECT_CLASS(TSumMatExpensesItem)

public:
    enum TSumField {
        sfSaleCost = 10,
        sfCustomsTax,
        sfPayExcise,
        sfExcise,
        sfExciseToCost,
        sfRestExcise,
        sfSaleExcise,
        sfNDS,
        sfImpNDS,
        sfImpExcise,
    };
    static constexpr int DefaultFieldsCount() { return 20; }

    explicit TSumMatExpensesItem(TKvorHostObject *AOwner) : TCustomSumMatExpensesItem(AOwner, DefaultFieldsCount()) {}

    Currency GetCustomsTaxValue(int I) { return Field(sfCustomsTax, I); }
    void SetCustomsTaxValue(int I, Currency Value) { StoreField(sfCustomsTax, I, Value); }
    Currency GetExciseToCostValue(int I) { return Field(sfExciseToCost, I); }
    void SetExciseToCostValue(int I, Currency Value) { StoreField(sfExciseToCost, I, Value); }
    Currency GetImpNDSValue(int I) { return Field(sfImpNDS, I); }
    void SetImpNDSValue(int I, Currency Value) { StoreField(sfImpNDS, I, Value); }
    Currency GetImpExciseValue(int I) { return Field(sfImpExcise, I); }
    void SetImpExciseValue(int I, Currency Value) { StoreField(sfImpExcise, I, Value); }

    // ---- inherited operations answered here ----
    // A file of version 10 or lower holds 18 fields per row.
    int GetDefaultFieldsCount() override;
    Currency GetSValue(int I) override;
    Currency GetCValue(int I) override;
    Currency GetSaleCostValue(int I) override { return Field(sfSaleCost, I); }
    void SetSaleCostValue(int I, Currency Value) override { StoreField(sfSaleCost, I, Value); }
    Currency GetCustomsPayValue(int I) override;
    Currency GetPayExciseValue(int I) override { return Field(sfPayExcise, I); }
    void SetPayExciseValue(int I, Currency Value) override { StoreField(sfPayExcise, I, Value); }
    Currency GetExciseValue(int I) override { return Field(sfExcise, I); }
    void SetExciseValue(int I, Currency Value) override { StoreField(sfExcise, I, Value); }
    Currency GetRestExciseValue(int I) override { return RestField(sfRestExcise, I); }
    void SetRestExciseValue(int I, Currency Value) override { StoreRestField(sfRestExcise, I, Value); }
    Currency GetSaleExciseValue(int I) override { return Field(sfSaleExcise, I); }
    void SetSaleExciseValue(int I, Currency Value) override { StoreField(sfSaleExcise, I, Value); }
    Currency GetNDSValue(int I) override { return Field(sfNDS, I); }
    void SetNDSValue(int I, Currency Value) override { StoreField(sfNDS, I, Value); }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;

private:
    // The field behind a data kind this row stores; -1 for other kinds.
    static int FieldOfKind(int J);

    TKvorItem *FNDSItem = nullptr;
};
