#pragma once
// The rows of the fixed-assets section of a plan (family 25): existing assets
// held at the start of planning (`TOldFundsItem`), acquisitions bound one to
// one to an investment row of family 26 (`TNewFundsItem`), group rows and the
// main row that total their children (`TSubTotalFundsItem`) and the
// depreciation total that writes the variant's depreciation into the
// expense row (21 or 36; 4, 12) (`TTotalFundsItem`).
//
// Per period a row keeps its initial cost, the depreciation of the period,
// the accumulated wear, the depreciation rate (percent of the initial cost
// per period) and the sales; agricultural variants that pay the unified
// agricultural tax (ECXN) also keep the write-off of acquisition costs for
// that tax. A row with flag $8000 is a land plot: land is not depreciated.
//
// Matrix rows: 0 initial cost, 1 depreciation, 2 wear, 3 rate, 4 sale
// proceeds, 5 cost of sale, 6 wear of sold; old and new rows: 7 ECXN
// write-off, 8 ECXN percent, 9 (new rows) its VAT part; group rows: 7 result
// of sale, 8 ECXN write-off.

#include "core/DescItems.h"
#include "core/FlagLetters.h"

inline constexpr qint16 kFundsFamilyNo = 25;
inline constexpr qint16 kFundsGroup = 8192;

// Flag bits of fixed-asset and investment rows.
inline constexpr quint32 kFundsSystem = 0x1;
inline constexpr quint32 kFundsGroupRow = 0x2;
inline constexpr quint32 kFundsAutoECXN = 0x800;
inline constexpr quint32 kFundsLand = 0x8000;
inline constexpr quint32 kFundsFixedAsset = 0x40000;
inline constexpr quint32 kFundsDepreciable = 0x80000;
inline constexpr quint32 kFundsAmountEntered = 0x20000000;

// Data kinds of a row: its residual value and its original cost less those
// at the start of planning (0 in period 0); the cost that entered the row in
// a period (what was put into service, a land plot's new cost) and the
// residual value that a sale of the period took off the books. A row worn
// out leaves with its cost and wear together and takes no residual value.
inline constexpr int kResidualChangeKind = 40;
inline constexpr int kOriginalCostChangeKind = 41;
inline constexpr int kAcquiredKind = 42;
inline constexpr int kSoldRestKind = 43;

class TCustomInvestItem;

class TCustomFundsItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TCustomFundsItem)

public:
    static constexpr int DefaultFieldsCount() { return 6; }
    explicit TCustomFundsItem(TKvorHostObject *AOwner) : TCustomFundsItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual void SetOptions(const TItemOptions &Value);
    virtual void SetPeriodOfUsed(int Months) { FPeriodOfUsed = Months; }
    virtual Currency GetDepreciationValue(int I);
    virtual void SetDepreciationValue(int I, Currency Value);
    virtual Currency GetOrginalCostValue(int I);
    virtual void SetOrginalCostValue(int I, Currency Value);
    virtual Currency GetWValue(int I);
    virtual void SetWValue(int I, Currency Value);
    virtual Currency GetRateValue(int I);
    virtual void SetRateValue(int I, Currency Value);
    virtual Currency GetSaleValue(int) { return Currency(); }
    virtual void SetSaleValue(int, Currency) {}
    virtual Currency GetCostSaleValue(int) { return Currency(); }
    virtual void SetCostSaleValue(int, Currency) {}
    virtual Currency GetRWValue(int) { return Currency(); }
    virtual void SetRWValue(int, Currency) {}
    virtual Currency GetIValue(int) { return Currency(); }
    virtual void SetIValue(int, Currency) {}
    virtual Currency GetECXNBaseValue(int) { return Currency(); }
    virtual void SetECXNBaseValue(int, Currency) {}
    virtual Currency GetECXNCostValue(int) { return Currency(); }
    virtual void SetECXNCostValue(int, Currency) {}
    virtual Currency GetECXNRateValue(int) { return Currency(); }
    virtual void SetECXNRateValue(int, Currency) {}
    virtual Currency GetECXNRestoreValue(int I);
    // The cost that entered the row in period I (kind 42).
    virtual Currency GetAcquiredValue(int I);
    // The residual value a sale of period I took off the books (kind 43):
    // what the row held after its wear-out step and acquisitions less what
    // it holds before the period's depreciation, so the figures the sale
    // step bounded count as it bounded them.
    virtual Currency GetSoldRestValue(int I);
    virtual void CalcOrginalCostValue(int I);
    virtual void CalcWValue(int I);
    virtual void CalcCostsToECXN(int FromIndex, int ToIndex);
    // The row's depreciation of period I attributed to Product, through the
    // linked depreciation rows of the tree where there are any.
    virtual Currency CalcIndirectCostForProduct(int I, TKvorItem *Product);
    virtual void AutoCalcCostsToECXN() {}

    ~TCustomFundsItem() override;
    // The hidden depreciation expense row that shares this row's
    // depreciation among products; with Create, made when there is none (it
    // stays none where the expense family cannot hold one).
    TKvorItem *ExpenseItem(bool Create = false);
    // The linked row tells its row that it is being freed by someone else
    // (its family going first).
    void LinkItemGone(TKvorItem *Link);
    // Whether this row or a row below it has a linked depreciation row.
    bool HasLinkedDepreciation();
    TItemOptions Options() const { return FOptions; }
    // Adds (Enable) or removes options; marks the row modified when the set changed.
    void SetOptions(const TItemOptions &Value, bool Enable);
    int PeriodOfUsed() const { return FPeriodOfUsed; }
    Currency RestCostValue(int I) { return GetOrginalCostValue(I) - GetWValue(I); }
    bool IsLand() { return FlagSet(kFundsLand); }

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    Currency GetSValue(int I) override;
    // 200, 301, 302 the look-up integrals of the depreciation, the rate and
    // kind 10; 280 the depreciation of a product (a TRowInfoQuery); 283 the
    // linked depreciation row (J = 1 makes it when there is none).
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    // 283: a row to link when none is linked; null frees the linked one.
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    void SetIndirectCostByProduct(TIndirectCostsByProduct Value) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
    TItemOptions GetItemOptions() override { return FOptions; }
    bool GetCanBeDeleted() override { return !FlagSet(kFundsSystem); }
    bool IsSystemItem() override { return FlagSet(kFundsSystem) || (FlagSet(kFundsGroupRow) && !FlagSet(kFundsFixedAsset)); }
    TCalcTypeMode DoGetCalcTypeMode() override { return FlagSet(kFundsSystem) ? ictAllCalcs : ictOwn; }
    TPlanFactModes DoGetPlanFactMode() override { return TPlanFactModes{pfPlan}; }
    bool DoGetDirty() override { return FDirty; }
    void DoSetDirty(bool Value) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    int GetDefaultFieldsCount() override;

protected:
    TCustomFundsItem(TKvorHostObject *AOwner, int AFieldsCount) : TDescItem(AOwner, AFieldsCount) {}

    // The matrix row count of a stream written before the rows carried their count.
    virtual int OldFieldsCount(int Version);
    bool InPeriods(int I) const { return I >= 1 && I < MatrixColumns(); }
    // Row R of period I asserted present, naming Place when it is not.
    Currency Cell(int I, int R, int First, const char *Place);
    void PutCell(int I, int R, int First, Currency Value, const char *Place);
    // The user's edits have side effects; the evaluation's and the reader's do not.
    bool UserEdit() { return !Updating() && !GetLoading(); }
    // Steps shared by the per-period computation of existing and acquired rows.
    Currency EnteredAmount(int I, Currency P, Currency W);
    void ReportSaleChecks(int I, Currency B, Currency R, Currency P, Currency W);
    Currency Scaled(Currency Value);
    QString PeriodTitle(int I, int Case = 1);
    QString QuotedName() { return u'"' + GetName() + u'"'; }
    QString CurrencyName();
    int MonthsPerPeriod();

    // Handles the request to recompute the product shares of the linked rows.
    bool HandleMessage(TMessage &M) override;
    void FreeLinkItem();

    TItemOptions FOptions;
    qint32 FPeriodOfUsed = 0;
    bool FDirty = false;
    TKvorItem *FLinkItem = nullptr;
};

class TFundsItem : public TCustomFundsItem
{
    KVOR_OBJECT_CLASS(TFundsItem)

public:
    // Made only through its descendants; the registry knows it by name alone.
    explicit TFundsItem(TKvorHostObject *AOwner) : TFundsItem(AOwner, 9) {}
    ~TFundsItem() override;

    // ---- operations introduced ----
    TKvorItem *LandTaxItem() const { return FTaxItem; }
    Currency GetLandCost();
    void SetLandCost(Currency Value);
    int LandDateIdx() const { return ILandDate; }
    void SetLandDateIdx(int Value);
    bool ECXN() const { return FECXN; }
    bool ECXNFromBegOfVar() const { return FECXNFromBegOfVar; }

    // ---- inherited operations answered here ----
    Currency GetSaleValue(int I) override;
    void SetSaleValue(int I, Currency Value) override;
    Currency GetCostSaleValue(int I) override;
    void SetCostSaleValue(int I, Currency Value) override;
    Currency GetRWValue(int I) override;
    void SetRWValue(int I, Currency Value) override;
    Currency GetIValue(int I) override;
    Currency GetECXNCostValue(int I) override;
    void SetECXNCostValue(int I, Currency Value) override;
    Currency GetECXNRateValue(int I) override;
    void SetECXNRateValue(int I, Currency Value) override;
    bool GetAgroWithECXN() override { return FECXN; }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    using TKvorItem::SetFlags;
    void SetFlags(quint32 Value, bool Enable) override;
    void Init(void *P) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;

protected:
    TFundsItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomFundsItem(AOwner, AFieldsCount) {}
    // Whether the percent of ECXN write-offs is kept (acquired rows: land only).
    virtual bool KeepsECXNRate() { return true; }
    // An entered write-off or percent derives the other from the base of the period.
    bool UserECXNEdit() { return !Updating() && !GetInUse(); }
    void LinkLandTax();
    void WriteLandCost(int FromIndex, Currency Value);

    TKvorItem *FTaxItem = nullptr;
    Currency FLandCost;
    qint32 ILandDate = 0;
    bool FECXN = false;
    bool FECXNFromBegOfVar = false;
};

class TOldFundsItem : public TFundsItem
{
    KVOR_OBJECT_CLASS(TOldFundsItem)

public:
    static constexpr int DefaultFieldsCount() { return 9; }
    explicit TOldFundsItem(TKvorHostObject *AOwner) : TFundsItem(AOwner, DefaultFieldsCount()) {}

    void SetPeriodOfUsed(int Months) override;
    Currency GetECXNBaseValue(int I) override;
    Currency GetECXNRestoreValue(int I) override;
    void CalcOrginalCostValue(int I) override;
    void CalcCostsToECXN(int FromIndex, int ToIndex) override;
    void AutoCalcCostsToECXN() override;

    void GetData(Currency &AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;

protected:
    int OldFieldsCount(int Version) override { return Version < 25 ? 7 : DefaultFieldsCount(); }

private:
    // The useful life for the write-off: the stored one, else the one the
    // rate of period 1 gives, else Fallback.
    int LifeForECXN(int Fallback);
    void ClearECXNErrors(int FromIndex, int ToIndex);
};

class TNewFundsItem : public TFundsItem
{
    KVOR_OBJECT_CLASS(TNewFundsItem)

public:
    static constexpr int DefaultFieldsCount() { return 10; }
    explicit TNewFundsItem(TKvorHostObject *AOwner) : TFundsItem(AOwner, DefaultFieldsCount()) {}
    ~TNewFundsItem() override;

    TCustomInvestItem *InvestSt() const { return FInvestSt; }
    void SetInvestSt(TCustomInvestItem *Value) { FInvestSt = Value; }
    // The in-service period of the investment row; 0 when none.
    int GetInvestIDate();
    // The rates after the in-service period moved from OldJ to NewI.
    void MoveInService(int OldJ, int NewI);
    Currency GetCostSaleNoVatValue(int I);

    void SetPeriodOfUsed(int Months) override;
    void SetCostSaleValue(int I, Currency Value) override;
    Currency GetSaleValue(int I) override;
    Currency GetCostSaleValue(int I) override;
    Currency GetRWValue(int I) override;
    Currency GetECXNBaseValue(int I) override;
    Currency GetECXNRestoreValue(int I) override;
    Currency GetAcquiredValue(int I) override;
    void CalcOrginalCostValue(int I) override;
    void CalcCostsToECXN(int FromIndex, int ToIndex) override;
    void AutoCalcCostsToECXN() override;

    void GetData(Currency &AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void SetInfo(const void *Param, quint16 Code, int I, int J) override;
    void Init(void *P) override;

protected:
    int OldFieldsCount(int Version) override;
    bool KeepsECXNRate() override { return IsLand(); }
    void LoadHeadFromStream(TStream &Stream) override;

private:
    void CheckECXN(int FromIndex);
    void CalcECXNVat(int ToIndex);

    TCustomInvestItem *FInvestSt = nullptr;
};

class TSubTotalFundsItem : public TCustomFundsItem
{
    KVOR_OBJECT_CLASS(TSubTotalFundsItem)

public:
    static constexpr int DefaultFieldsCount() { return 9; }
    explicit TSubTotalFundsItem(TKvorHostObject *AOwner) : TCustomFundsItem(AOwner, DefaultFieldsCount()) {}

    Currency GetSaleValue(int I) override { return Cell(I, 4, 1, "TSubTotalFundsItem.GetSaleValue"); }
    void SetSaleValue(int I, Currency V) override { PutCell(I, 4, 1, V, "TSubTotalFundsItem.SetSaleValue"); }
    Currency GetCostSaleValue(int I) override { return Cell(I, 5, 1, "TSubTotalFundsItem.GetCostSaleValue"); }
    void SetCostSaleValue(int I, Currency V) override { PutCell(I, 5, 1, V, "TSubTotalFundsItem.SetCostSaleValue"); }
    Currency GetRWValue(int I) override { return Cell(I, 6, 1, "TSubTotalFundsItem.GetRWValue"); }
    void SetRWValue(int I, Currency V) override { PutCell(I, 6, 1, V, "TSubTotalFundsItem.SetRWValue"); }
    Currency GetIValue(int I) override { return Cell(I, 7, 1, "TSubTotalFundsItem.GetIValue"); }
    void SetIValue(int I, Currency V) override { PutCell(I, 7, 1, V, "TSubTotalFundsItem.SetIValue"); }
    Currency GetECXNCostValue(int I) override { return Cell(I, 8, 1, "TSubTotalFundsItem.GetECXNCostValue"); }
    void SetECXNCostValue(int I, Currency V) override { PutCell(I, 8, 1, V, "TSubTotalFundsItem.SetECXNCostValue"); }
    Currency GetAcquiredValue(int I) override;
    Currency GetSoldRestValue(int I) override;
    void CalcOrginalCostValue(int I) override;
    void CalcWValue(int I) override;
    void CalcCostsToECXN(int FromIndex, int ToIndex) override;
    void AutoCalcCostsToECXN() override;

    void GetData(Currency &AData, int I, int J) override;
    bool GetCanBeDeleted() override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    using TKvorItem::SetFlags;
    void SetFlags(quint32 Value, bool Enable) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Init(void *P) override;

protected:
    int OldFieldsCount(int Version) override { return Version < 25 ? 8 : DefaultFieldsCount(); }

private:
    TCustomFundsItem *Child(int K);
};

// The depreciation total (8192, 12): outside the family's list and never
// stored. It writes the depreciation of the main row's children that are not
// land plots into the expense row (4, 12) and reads its figures from there.
class TTotalFundsItem : public TCustomFundsItem
{
    KVOR_OBJECT_CLASS(TTotalFundsItem)

public:
    explicit TTotalFundsItem(TKvorHostObject *AOwner);

    TKvorItem *Master() const { return FMaster; }
    void SetMainItem(TKvorItem *Value) { FMain = Value; }

    Currency GetDepreciationValue(int I) override;
    void SetDepreciationValue(int I, Currency Value) override;
    Currency GetOrginalCostValue(int I) override;
    Currency GetRateValue(int I) override;
    Currency GetWValue(int) override { return Currency(); }
    Currency GetAcquiredValue(int) override { return Currency(); }
    Currency GetSoldRestValue(int) override { return Currency(); }
    void GetData(Currency &AData, int I, int J) override;
    void CalcOrginalCostValue(int I) override;
    void CalcWValue(int) override {}
    QString GetName() override { return FMaster ? FMaster->GetName() : QString(); }
    void SetName(const QString &Value) override;
    bool IsStreamed() override { return false; }
    void Evaluate(int FromIndex, int ToIndex) override;
    void Init(void *P) override;
    // The depreciation row asks the total for the allocation to products:
    // the main row's tree answers, as the total sums it.
    Currency CalcIndirectCostForProduct(int I, TKvorItem *Product) override;
    void SetIndirectCostByProduct(TIndirectCostsByProduct Value) override;

protected:
    bool HandleMessage(TMessage &M) override;

private:
    Currency MasterKind(int I, int J);
    TCustomFundsItem *MainRow() const { return dynamic_cast<TCustomFundsItem *>(FMain); }

    TKvorItem *FMaster = nullptr;
    TKvorItem *FMain = nullptr;
};
