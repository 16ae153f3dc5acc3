#pragma once
// Material resource rows of plan and fact variants.
//
// `TCustomMatResItem` is the row of one kind of material resource (or of a
// user group of them): its options, its own expense mode or its parent's,
// its unit of measure, the rules that keep purchase, opening stock and
// consumption consistent when one of their values is typed, the stock
// balance of a period with its shortage report, and the conversion of its
// norms when the expense mode, the basis of the norms or the unit changes.
//
// `TPlanMatResItem` buys through supplier rows (partner group 18000 of the
// same family) and keeps a VAT rate; `TEnergyItem` is a kind of energy
// (purchases, consumption and stock only); `TMatResourcesItem` adds sales at
// book value, customs payments and the excise paid, split every period
// between consumption, sales and the closing stock.

#include "economics/CostingPasses.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/PartnerParents.h"

#include <memory>
#include <typeinfo>
#include <vector>

class TPartnerLinksObject;
struct TMatResourceDataStruct;

class TCustomMatResItem : public TMaterialExpensesItem, public IMatResourceRow
{
    KVOR_OBJECT_CLASS(TCustomMatResItem)

public:
    explicit TCustomMatResItem(TKvorHostObject *AOwner) : TCustomMatResItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual void SetOptions(const TItemOptions &Value);
    virtual void SetOption(TItemOption Option, bool Enable);
    Currency GetNDSRate() override { return Currency(); }
    virtual void SetNDSRate(Currency) {}
    // The stock balance of period T (T >= 1).
    virtual void CalcPeriodRest(int T);
    virtual void NotifyCostChanged() {}

    TItemOptions Options() const { return FOptions; }
    qint32 MatResId() const { return FMatResId; }
    // Whether the stocks of every period follow from the opening stock.
    bool NeedRestAutoCalc();
    void SetRestPriceValue(int I, Currency Value);

    // ---- inherited operations answered here ----
    TItemOptions GetItemOptions() override { return FOptions; }
    TVarExpenses DoGetInTotal() override;
    void DoSetInTotal(TVarExpenses Value) override;
    bool GetIsNormByCost() override;
    void SetIsNormByCost(bool Value) override;
    void SetBuySumValue(int I, Currency Value) override;
    void SetBuyNatValue(int I, Currency Value) override;
    void SetBuyPriceValue(int I, Currency Value) override;
    void SetRestSumValue(int I, Currency Value) override;
    void SetRestNatValue(int I, Currency Value) override;
    Currency GetRestPriceValue(int I) override;
    Currency GetNDSValue(int I) override { return Field(mfNDS, I); }
    void SetNDSValue(int I, Currency Value) override;
    void SetSValue(int I, Currency Value) override;
    void SetCValue(int I, Currency Value) override;
    void RecalcByNValue(int I, Currency N) override;
    void RecalcMaterialRest(int T0, int T) override;
    void SetUnitCode(int Value) override;
    TTypeEcoData GetDataType(int J, int I) override;
    bool CanBeParent() override;
    int GetAllowedChangingUnit() override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void SetDeleted(bool Value) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TMaterialExpensesItem::SetEcoFlags;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TCustomMatResItem(TKvorHostObject *AOwner, int AFieldsCount);
    // The shortage problem (14081) of period T: Used consumed against a
    // closing balance Close; the unit is the row's, or the money's.
    void ReportShortage(int T, Currency Used, Currency Close, const QString &Unit);
    QString UnitText();
    QString PeriodTitle(int T, qint16 ACase);
    // Stores Value in field F of period I (0..Range when Rest, else
    // 1..Range) inside one update; false when nothing changed.
    bool StoreValue(int F, int I, Currency Value, bool Rest = false);

    TItemOptions FOptions;
    TVarExpenses FExpensesMode = veNONE;
    qint32 FMatResId = -1;
};

class TPlanMatResItem : public TCustomMatResItem
{
    KVOR_OBJECT_CLASS(TPlanMatResItem)

public:
    explicit TPlanMatResItem(TKvorHostObject *AOwner) : TPlanMatResItem(AOwner, DefaultFieldsCount()) {}
    ~TPlanMatResItem() override;

    // ---- operations introduced, in the class's own order ----
    // Copies the row's purchases of every period into Supplier.
    virtual void TransferDataToSupplier(TKvorItem *Supplier);

    TPartnerLinksObject *Suppliers() const { return FSuppliers.get(); }
    int SupplierCount();
    TKvorItem *Supplier(int Idx);
    bool HasExcise() { return FOptions.Contains(pioExcised) || FOptions.Contains(pioExciseToCost); }

    // ---- inherited operations answered here ----
    TKvorHostObject *GetPartnerList(qint16) override;
    Currency GetNDSRate() override { return FNDSRate; }
    void SetNDSRate(Currency Value) override;
    bool GetCanEdit(int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void SetDeleted(bool Value) override;
    void AssignData(void *P) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TPlanMatResItem(TKvorHostObject *AOwner, int AFieldsCount);
    // The values of period A (1..Range) a data record brings: purchases and consumption.
    virtual void AssignPeriodData(int A, const TMatResourceDataStruct &R);
    // A new supplier row "Прочие поставщики" under this row, made from the
    // given options, currency and scale; not yet initialised.
    TKvorItem *MakeDefaultSupplier(const TItemOptions &Options, qint32 CurrencyCode, double ScaleValue);
    // Old files kept the excise paid on the row: it goes to the suppliers by
    // their share of the quantity (else of the cost).
    void SpreadOldExcise();

    std::unique_ptr<TPartnerLinksObject> FSuppliers;
    Currency FNDSRate;
};

class TEnergyItem : public TPlanMatResItem
{
    KVOR_OBJECT_CLASS(TEnergyItem)

public:
    explicit TEnergyItem(TKvorHostObject *AOwner) : TPlanMatResItem(AOwner, DefaultFieldsCount()) {}

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
};

class TMatResourcesItem : public TPlanMatResItem
{
    KVOR_OBJECT_CLASS(TMatResourcesItem)

public:
    enum TResField {
        rfSaleCost = 9,
        rfSaleSum,
        rfSaleNat,
        rfCustomsTax,    // customs duties (kind 22)
        rfCustomsDuty,   // customs fees (kind 23)
        rfImpNDS,
        rfImpExcise,
        rfPayExcise,
        rfExcise,
        rfRestExcise,
        rfSaleExcise,
        rfExciseToCost,
    };
    static constexpr int DefaultFieldsCount() { return 21; }

    explicit TMatResourcesItem(TKvorHostObject *AOwner) : TPlanMatResItem(AOwner, DefaultFieldsCount()) {}

    Currency GetCustomsTaxValue(int I) { return Field(rfCustomsTax, I); }
    void SetCustomsTaxValue(int I, Currency Value);
    Currency GetCustomsDutyValue(int I) { return Field(rfCustomsDuty, I); }
    void SetCustomsDutyValue(int I, Currency Value);
    Currency GetImpNDSValue(int I) { return Field(rfImpNDS, I); }
    void SetImpNDSValue(int I, Currency Value);
    Currency GetImpExciseValue(int I) { return Field(rfImpExcise, I); }
    void SetImpExciseValue(int I, Currency Value);
    Currency GetExciseToCostValue(int I) { return Field(rfExciseToCost, I); }
    void SetExciseToCostValue(int I, Currency Value) { StoreValue(rfExciseToCost, I, Value); }

    // ---- inherited operations answered here ----
    // A file of format version 15 or lower holds 20 fields per row.
    int GetDefaultFieldsCount() override;
    Currency GetSValue(int I) override;
    Currency GetCValue(int I) override;
    void SetNValue(int I, Currency Value) override;
    Currency GetSaleCostValue(int I) override { return Field(rfSaleCost, I); }
    void SetSaleCostValue(int I, Currency Value) override;
    Currency GetSaleSumValue(int I) override { return Field(rfSaleSum, I); }
    void SetSaleSumValue(int I, Currency Value) override;
    Currency GetSaleNatValue(int I) override { return Field(rfSaleNat, I); }
    void SetSaleNatValue(int I, Currency Value) override;
    Currency GetCustomsPayValue(int I) override;
    Currency GetPayExciseValue(int I) override { return Field(rfPayExcise, I); }
    void SetPayExciseValue(int I, Currency Value) override;
    Currency GetExciseValue(int I) override { return Field(rfExcise, I); }
    void SetExciseValue(int I, Currency Value) override { StoreValue(rfExcise, I, Value); }
    Currency GetRestExciseValue(int I) override { return RestField(rfRestExcise, I); }
    void SetRestExciseValue(int I, Currency Value) override;
    Currency GetSaleExciseValue(int I) override { return Field(rfSaleExcise, I); }
    void SetSaleExciseValue(int I, Currency Value) override { StoreValue(rfSaleExcise, I, Value); }
    Currency GetExciseDeductionValue(int I) override;
    Currency GetNZPValue(int I) override;
    void NotifyCostChanged() override;
    void CalcPeriodRest(int T) override;
    void CalcByNorms(int FromIndex, int ToIndex) override;
    void CalcCostPrice(int FromIndex, int ToIndex) override;
    void CalcCostProduct(int FromIndex, int ToIndex) override;
    void TransferDataToSupplier(TKvorItem *Supplier) override;
    void SetOptions(const TItemOptions &Value) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TPlanMatResItem::SetEcoFlags;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void LoadHeadFromStream(TStream &Stream) override;

protected:
    void AssignPeriodData(int A, const TMatResourceDataStruct &R) override;

private:
    // A group sums its children.
    void SumEvaluate(int FromIndex, int ToIndex);
    // Marks the parent modified unless the row is in use.
    void TellParent();
    // CalcPeriodRest over I..Range and the parent told, unless in use.
    void RecalcRestFrom(int I);

    // The price of each period as it was worked out from the matrix, with
    // the matrix version it was worked out at (0: not yet). Costing asks for
    // it per product and norm.
    std::vector<Currency> FPrices;
    std::vector<quint64> FPriceVersions;
    // The price GetData answered during the costing pass that runs.
    TPassPrices FPassPrices;

public:
    // What this row keeps of its prices for a costing pass: null for a
    // derived class, whose price may read more than the row's matrix.
    const TPassPrices *PassPrices() const
    {
        return typeid(*this) == typeid(TMatResourcesItem) ? &FPassPrices : nullptr;
    }
};
