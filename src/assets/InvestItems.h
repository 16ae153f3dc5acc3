#pragma once
// The rows of the investment section of a plan (family 26). Each investment
// object is bound one to one to a fixed-asset row of family 25 with the same
// group and ident: the investment row collects the object's costs period by
// period, and when the object is put into service its capitalised cost
// becomes the initial cost of the fixed-asset row in that period.
//
//   `TOldInvestItem`  unfinished investment of the start (group 0): a first
//                     cost and the period it is put into service;
//   `TNewInvestItem`  a planned object (group 4096): purchases, customs and
//                     import VAT taken from its supplier rows (24000 + ident);
//   `TSumInvestItem`  the root (4096, 0) "ИНВЕСТИЦИИ, всего" and group rows.
//
// Matrix rows: 0 value put into service, 1 unfinished investment at the end
// of the period, 2 purchase cost, 3 second cost component, 4 not used,
// 5 customs fees (kind 23), 6 customs duty (kind 24), 7 import VAT (kind 21).

#include "core/DescItems.h"
#include "core/KvorTypes.h"
#include "economics/PartnerParents.h"

#include <memory>
#include <vector>

inline constexpr qint16 kInvestFamilyNo = 26;
inline constexpr qint16 kInvestGroup = 4096;
// Data kind: the change since the start of planning of the investments in
// progress at their paid cost (bought, not yet put into service), which the
// forecast balance reads. An object put into service leaves them in its
// in-service period, as the fixed-asset row takes it.
inline constexpr int kInProgressChangeKind = 45;
// Data kind: the financing costs capitalised into the objects put into
// service in the period (part of the value they are put into service at),
// which leave the investments in progress with them.
inline constexpr int kCapitalisedInServiceKind = 46;

// The share of the financing costs of a period that each unit of the costs
// of an object under construction carries, by period index.
using TInvestShares = std::vector<double>;

class TNewFundsItem;
class TPartnerLinksObject;

class TCustomInvestItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TCustomInvestItem)

public:
    static constexpr int DefaultFieldsCount() { return 2; }
    explicit TCustomInvestItem(TKvorHostObject *AOwner) : TCustomInvestItem(AOwner, DefaultFieldsCount()) {}
    ~TCustomInvestItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetNAValue(int I);
    virtual void SetNAValue(int I, Currency Value);
    virtual int GetIDate() { return 0; }
    virtual void SetIDate(int) {}
    virtual TNewFundsItem *GetMaster() { return FMaster; }
    // Row 0 of every period; Shares, when given, adds capitalised financing
    // costs (a fraction per period).
    virtual void CalcInvest(const TInvestShares *) {}

    void SetMaster(TNewFundsItem *Value) { FMaster = Value; }

    // ---- inherited operations answered here ----
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    QString GetName() override;
    void SetName(const QString &Value) override;
    bool IsSystemItem() override { return FlagSet(0x1) || FlagSet(0x2); }
    bool GetCanBeDeleted() override { return GetIdentNo() != 0; }
    TCalcTypeMode DoGetCalcTypeMode() override { return FlagSet(0x1) ? ictAllCalcs : ictOwn; }
    TPlanFactModes DoGetPlanFactMode() override { return TPlanFactModes{pfPlan}; }
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    int GetDefaultFieldsCount() override;
    // pmYearSum: the kind summed from the year's first period to I;
    // pmTotal: summed over the look-up step ending at I.
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    using TDescItem::GetDataEx;
    // The create record (an in-service date outside the destination's
    // periods dropped), then the periods both variants hold; group rows
    // (idents of whole hundreds) copy no periods.
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    TCustomInvestItem(TKvorHostObject *AOwner, int AFieldsCount) : TDescItem(AOwner, AFieldsCount) {}
    // The create record for a row of another variant.
    TFundsItemCreateStruct CloneRecord(TKvorItem *Dest);
    bool InPeriods(int I) { return I >= 1 && I <= GetRange() && I < MatrixColumns(); }
    // Binds the fixed-asset row: given (a new pair), or the one of family 25
    // with this row's key (after loading), whose flags the row takes.
    void BindMaster(void *P);
    TKvorItem *VatRow();

    TNewFundsItem *FMaster = nullptr;
    qint32 FIDate = 0;
};

class TOldInvestItem : public TCustomInvestItem
{
    KVOR_OBJECT_CLASS(TOldInvestItem)

public:
    explicit TOldInvestItem(TKvorHostObject *AOwner);

    Currency FirstCost() const { return FFirstCost; }
    void SetFirstCost(Currency Value);

    Currency GetNAValue(int I) override;
    void SetNAValue(int, Currency) override {}
    int GetIDate() override { return FIDate; }
    void SetIDate(int Value) override;
    Currency GetSValue(int I) override;
    void SetSValue(int, Currency) override {}
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    // The cost at the start, converted to the destination's scale; no periods.
    void CloneItemTo(TKvorItem *Dest) override;

private:
    Currency FFirstCost;
};

class TInvestItem : public TCustomInvestItem
{
    KVOR_OBJECT_CLASS(TInvestItem)

public:
    static constexpr int DefaultFieldsCount() { return 8; }
    explicit TInvestItem(TKvorHostObject *AOwner) : TInvestItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual Currency GetPValue(int I);
    virtual Currency GetE1Value(int I);
    virtual Currency GetInvestCostValue(int I) { return GetPValue(I) + GetE1Value(I); }
    virtual Currency GetCostValue(int I) { return GetPValue(I) + GetE1Value(I); }
    virtual Currency GetInServiceValue(int) { return Currency(); }
    virtual Currency GetCumulativeCostValue(int I);
    virtual Currency GetSupplyValue(int) { return Currency(); }
    virtual Currency GetInServiceVatValue(int) { return Currency(); }

    void SetPValue(int I, Currency Value);
    void SetE1Value(int I, Currency Value);
    Currency GetCustomsTaxValue(int I) { return Row(I, 5); }
    Currency GetCustomsDutyValue(int I) { return Row(I, 6); }
    Currency GetImpNDSValue(int I) { return Row(I, 7); }
    void SetCustomsTaxValue(int I, Currency Value) { SetCustoms(I, 5, Value, "TInvestItem.SetCustomsTaxValue"); }
    void SetCustomsDutyValue(int I, Currency Value) { SetCustoms(I, 6, Value, "TInvestItem.SetCustomsDutyValue"); }
    void SetImpNDSValue(int I, Currency Value) { SetCustoms(I, 7, Value, "TInvestItem.SetImpNDSValue"); }

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;

protected:
    TInvestItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomInvestItem(AOwner, AFieldsCount) {}
    Currency Row(int I, int R) { return InPeriods(I) ? MatrixValue(I, R) : Currency(); }
    Currency Kind(int I, int J)
    {
        Currency value;
        GetData(value, I, J);
        return value;
    }
    void SetCost(int I, int R, Currency Value, const char *Place);
    void SetCustoms(int I, int R, Currency Value, const char *Place);
};

class TNewInvestItem : public TInvestItem, public IAssetPurchaseRow
{
    KVOR_OBJECT_CLASS(TNewInvestItem)

public:
    explicit TNewInvestItem(TKvorHostObject *AOwner);
    ~TNewInvestItem() override;

    TPartnerLinksObject *Suppliers() const { return FSuppliers.get(); }
    // The VAT rate of asset purchases in its stored form (2000 for 20 %); 0 without the tax row.
    Currency NDSRate();
    Currency GetSupplyVatValue(int I);
    // The costs and customs of the object so far while it is not in service yet.
    Currency PaidInProgress(int I);
    // Whether the row was read without a supplier row; the family then makes
    // the default one ("Прочие поставщики") after linking its list.
    bool NeedsSupplier() const { return FNeedsSupplier; }
    void MakeDefaultSupplier();

    int GetIDate() override { return FlagSet(0x40000) ? FIDate : 0; }
    void SetIDate(int Value) override;
    void CalcInvest(const TInvestShares *Shares) override;
    Currency GetInServiceValue(int I) override;
    Currency GetSupplyValue(int I) override;
    Currency GetInServiceVatValue(int I) override;
    // The financing costs the last CalcInvest capitalised into the object.
    Currency CapitalisedFinancing() const { return FCapitalised; }

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    TKvorHostObject *GetPartnerList(qint16) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

private:
    // A supplier that files of formats 4 to 8 stored inside the row.
    struct TOldSupplier {
        QString Options;
        qint32 CurrencyCode = 0;
        double ScaleValue = 0;
    };
    TKvorItem *OnlySupplier();

    std::unique_ptr<TPartnerLinksObject> FSuppliers;
    std::unique_ptr<TOldSupplier> FOldSupplier;
    bool FNeedsSupplier = false;
    TKvorItem *FTaxItem = nullptr;
    Currency FCapitalised;
};

class TSumInvestItem : public TInvestItem
{
    KVOR_OBJECT_CLASS(TSumInvestItem)

public:
    explicit TSumInvestItem(TKvorHostObject *AOwner) : TInvestItem(AOwner) {}

    void CalcInvest(const TInvestShares *Shares) override;
    Currency GetInServiceValue(int I) override;
    Currency GetSupplyValue(int I) override;

    void GetData(Currency &AData, int I, int J) override;
    QString GetName() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Init(void *) override {}

private:
    TCustomInvestItem *Child(int K);
};
