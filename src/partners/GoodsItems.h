#pragma once
// Goods rows: one kind of goods (or a group of kinds) that the enterprise
// buys, stores, loses in storage and sells. `TCustomGoodsItem` is the common
// base of the plan goods rows and of the reported goods rows; per period it
// keeps the sale value, quantity and price, the purchase value, quantity and
// price, the stock quantity at the end of the period (column 0: the opening
// stock) and the quantity lost. `TCustomPlanGoodsItem` widens the row for
// the plan with the stock value, the customs payments, the VAT and excise
// and the purchase cost of the goods sold.
//
// Matrix of the reported row: 0 S, 1 N, 2 C, 3 BS, 4 BN, 5 BC, 6 GR, 7 GL.
// Matrix of the plan row: 0..6 as above, 7 CP, 9 NDS, 10 CostRest (column 0:
// the opening stock value), 11 GL, 12 PayNDS, 13 ImpNDS, 14 ExpCP,
// 15 GoodsSum, 18 ImpExcise; rows 8, 16 and 17 are kept but not used.
//
// A setter given the value already stored does nothing at all; otherwise it
// stores inside one update and then re-derives what depends on the value.
// Prices follow values and quantities and are 0 for a zero quantity.

#include "economics/EcoItems.h"

class TCustomGoodsItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TCustomGoodsItem)

public:
    static constexpr int DefaultFieldsCount() { return 8; }
    explicit TCustomGoodsItem(TKvorHostObject *AOwner) : TCustomGoodsItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetBSValue(int I);
    virtual void SetBSValue(int I, Currency Value);
    virtual Currency GetBCValue(int I);
    virtual void SetBCValue(int I, Currency Value);
    virtual void SetGRValue(int I, Currency Value);
    virtual Currency GetGLValue(int I);
    virtual void SetGLValue(int I, Currency Value);
    // The cost of the goods sold; a reported row takes its purchase value for it.
    virtual Currency GetGoodsSumValue(int I) { return GetBSValue(I); }
    virtual void SetGoodsSumValue(int, Currency) {}
    // The unit cost of the goods sold.
    virtual Currency GetGoodsPriceValue(int I);
    // The VAT rate, percent x 10000 in the raw value (180000 for 18 %).
    virtual Currency GetNDSRate();
    virtual void SetNDSRate(Currency) {}

    Currency GetBNValue(int I);
    void SetBNValue(int I, Currency Value);
    Currency GetGRValue(int I);
    qint32 GoodsId() const { return FGoodsId; }

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    bool CanNatSum() override;
    bool CanBeParent() override { return GetLevel() < 5; }
    int GetUnitCode() override { return FUnitCode; }
    void SetUnitCode(int Value) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    int GetAllowedChangingUnit() override;
    void Insert(int Idx, TKvorObject *AItem) override;

protected:
    TCustomGoodsItem(TKvorHostObject *AOwner, int AFieldsCount);

    // Matrix rows that differ between the reported and the plan row.
    virtual int GLRow() { return 7; }
    // The quantity the purchase price is taken over: the sale quantity of a
    // reported row, the purchase quantity of a plan row.
    virtual Currency PurchasePriceBase(int I) { return GetNValue(I); }
    // A plan row asks its caption by the kind of a sale or purchase table first.
    virtual bool PlanCaption(int, int, QString &) { return false; }

    bool InRange(int I) { return I >= 1 && I <= GetRange(); }
    bool InStockRange(int I) { return I >= 0 && I <= GetRange(); }
    // Stores a changed value of Row in period I inside one update; false
    // when the value was already there (or the cell is outside the matrix).
    bool Store(int I, int Row, Currency Value);
    // The stock problem of period I: cleared, and raised again when the
    // stock falls below zero in this period.
    void CheckStock(int I);
    bool SummableQuantities() { return GetCount() == 0 || EcoFlagSet(efHASNATDATA); }

    qint32 FGoodsId = -1;
    qint16 FUnitCode = -1;
};

class TCustomPlanGoodsItem : public TCustomGoodsItem
{
    KVOR_OBJECT_CLASS(TCustomPlanGoodsItem)

public:
    static constexpr int DefaultFieldsCount() { return 19; }
    explicit TCustomPlanGoodsItem(TKvorHostObject *AOwner) : TCustomGoodsItem(AOwner, DefaultFieldsCount()) {}

    enum TField {
        fCP = 7, fNDS = 9, fCostRest = 10, fGL = 11, fPayNDS = 12, fImpNDS = 13, fExpCP = 14, fGoodsSum = 15,
        fImpExcise = 18
    };

    Currency GetCostRestValue(int I) { return InStockRange(I) ? MatrixValue(I, fCostRest) : Currency(); }
    void SetCostRestValue(int I, Currency Value);
    Currency GetCPValue(int I) { return Field(fCP, I); }
    void SetCPValue(int I, Currency Value);
    Currency GetNDSValue(int I) { return Field(fNDS, I); }
    void SetNDSValue(int I, Currency Value);
    Currency GetPayNDSValue(int I) { return Field(fPayNDS, I); }
    void SetPayNDSValue(int I, Currency Value);
    Currency GetImpNDSValue(int I) { return Field(fImpNDS, I); }
    void SetImpNDSValue(int I, Currency Value);
    Currency GetImpExciseValue(int I) { return Field(fImpExcise, I); }
    void SetImpExciseValue(int I, Currency Value);
    Currency GetExpCPValue(int I) { return Field(fExpCP, I); }
    void SetExpCPValue(int I, Currency Value);

    // ---- inherited operations answered here ----
    Currency GetGLValue(int I) override { return Field(fGL, I); }
    void SetGLValue(int I, Currency Value) override;
    Currency GetGoodsSumValue(int I) override { return Field(fGoodsSum, I); }
    void SetGoodsSumValue(int I, Currency Value) override;
    void SetSValue(int I, Currency Value) override;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcByCValue(int, Currency) override {}
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    int GetDefaultFieldsCount() override;

protected:
    TCustomPlanGoodsItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomGoodsItem(AOwner, AFieldsCount) {}

    int GLRow() override { return fGL; }
    Currency PurchasePriceBase(int I) override { return GetBNValue(I); }
    bool PlanCaption(int I, int J, QString &Caption) override;
    Currency Field(int F, int I) { return InRange(I) ? MatrixValue(I, F) : Currency(); }
    // The acquisition cost of period I: contract value, customs payments and excise.
    Currency AcquisitionCost(int I) { return GetBSValue(I) + GetCPValue(I) + GetImpExciseValue(I); }
};
