#pragma once
// Material expense rows: one row per kind of material resource, grouped
// under the standard material groups of the cost families of plan and fact
// variants. Besides the cost written off to production (S), a material row
// keeps a small stock balance per period: what was bought, consumed, sold and
// what is left at the end of the period. `TCustomMatExpensesItem` fixes the
// layout of that matrix, the data kinds and captions shared by all material
// rows and the rules for summing quantities in material groups;
// `TMaterialExpensesItem` adds the norms per product from which a row's
// consumption follows the production.

#include "economics/CostItems.h"

#include <memory>

class TCustomMatExpensesItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TCustomMatExpensesItem)

public:
    // Fields of the value matrix shared by every material row.
    enum TMatField { mfS, mfN, mfC, mfBuySum, mfBuyNat, mfBuyPrice, mfRestSum, mfRestNat, mfNDS };
    static constexpr int DefaultFieldsCount() { return 9; }

    explicit TCustomMatExpensesItem(TKvorHostObject *AOwner) : TCustomMatExpensesItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetPurePriceValue(int I);
    virtual Currency GetBuySumValue(int I) { return Field(mfBuySum, I); }
    virtual void SetBuySumValue(int I, Currency Value) { StoreField(mfBuySum, I, Value); }
    virtual Currency GetBuyNatValue(int I) { return Field(mfBuyNat, I); }
    virtual void SetBuyNatValue(int I, Currency Value) { StoreField(mfBuyNat, I, Value); }
    virtual Currency GetBuyPriceValue(int I) { return Field(mfBuyPrice, I); }
    virtual void SetBuyPriceValue(int I, Currency Value) { StoreField(mfBuyPrice, I, Value); }
    virtual Currency GetSaleCostValue(int) { return Currency(); }
    virtual void SetSaleCostValue(int, Currency) {}
    virtual Currency GetSaleSumValue(int) { return Currency(); }
    virtual void SetSaleSumValue(int, Currency) {}
    virtual Currency GetSaleNatValue(int) { return Currency(); }
    virtual void SetSaleNatValue(int, Currency) {}
    virtual Currency GetRestSumValue(int I) { return RestField(mfRestSum, I); }
    virtual void SetRestSumValue(int, Currency) {}
    virtual Currency GetRestNatValue(int I) { return RestField(mfRestNat, I); }
    virtual void SetRestNatValue(int, Currency) {}
    virtual Currency GetRestPriceValue(int I);
    virtual Currency GetCustomsPayValue(int) { return Currency(); }
    virtual Currency GetPayExciseValue(int) { return Currency(); }
    virtual void SetPayExciseValue(int, Currency) {}
    virtual Currency GetExciseValue(int) { return Currency(); }
    virtual void SetExciseValue(int, Currency) {}
    virtual Currency GetRestExciseValue(int) { return Currency(); }
    virtual void SetRestExciseValue(int, Currency) {}
    virtual Currency GetSaleExciseValue(int) { return Currency(); }
    virtual void SetSaleExciseValue(int, Currency) {}
    virtual Currency GetExciseDeductionValue(int I);
    virtual Currency GetNDSValue(int) { return Currency(); }
    virtual void SetNDSValue(int, Currency) {}
    virtual void RecalcMaterialRest(int, int) {}

    // The cost written off to production without its customs and excise parts.
    Currency GetPureCostValue(int I);
    // The caption of data kind J in view I (empty when the kind has none).
    QString KindCaption(int J, int I);

    // ---- inherited operations answered here ----
    int GetFieldsCount() override { return MatrixFields(); }
    // The stored count is read into the matrix as it is; the matrix never shrinks.
    void SetFieldsCount(int) override {}
    int GetUnitCode() override { return FUnitCode; }
    void SetUnitCode(int Value) override { FUnitCode = qint16(Value); }
    bool GetCanNatEdit() override;
    bool GetIsNormByCost() override;
    void SetSumEvaluator(bool) override {}
    bool CheckInTotal(TKvorItem *AItem) override;
    bool CanNatSum() override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void GetData(Currency &AData, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

protected:
    TCustomMatExpensesItem(TKvorHostObject *AOwner, int AFieldsCount) : TExpensesItem(AOwner, AFieldsCount) {}
    // Field F of period I in 1..Range, else 0; the setter stores a changed
    // value inside one update and does nothing else.
    Currency Field(int F, int I);
    void StoreField(int F, int I, Currency Value);
    // Field F of period I in 0..Range, else 0.
    Currency RestField(int F, int I);

    qint16 FUnitCode = 0;
};

class TMaterialExpensesItem : public TCustomMatExpensesItem
{
    KVOR_OBJECT_CLASS(TMaterialExpensesItem)

public:
    explicit TMaterialExpensesItem(TKvorHostObject *AOwner) : TMaterialExpensesItem(AOwner, DefaultFieldsCount()) {}
    ~TMaterialExpensesItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual void MoveMasterObjects(TExpensesItem *Target);
    // The row's consumption from its norms over FromIndex..ToIndex.
    virtual void CalcByNorms(int FromIndex, int ToIndex);

    // The link of the product AIdent; null when none.
    TSlaveLinkedObject *GetMasterItems(qint16 AIdent);
    using TExpensesItem::GetMasterItems;
    void CloneMasterItems(TKvorItem *Target);

    // ---- inherited operations answered here ----
    TMasterObject *GetMasterList() override { return FMasterList.get(); }
    Currency GetSRValue(int I) override;
    Currency GetNRValue(int I) override;
    void CalcCostPrice(int FromIndex, int ToIndex) override;
    void Reorder(int &Index) override;
    void CloneItemTo(TKvorItem *Target) override;
    void Init(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TMaterialExpensesItem(TKvorHostObject *AOwner, int AFieldsCount);

private:
    std::unique_ptr<TMasterObject> FMasterList;
};
