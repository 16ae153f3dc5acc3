#pragma once
// Rows with one value per period: an economic row that keeps only its sum
// (`TOneDataEcoItem`), a named one-value row (`TOneDataItem`), an unnamed row
// that is never stored (`TStorageItem`) and its analysis-range form
// (`TAnlStorageItem`), a row that follows a master row and titles the rows of
// the cash-flow families (`TSimpleItem`), and a row that shows one data kind
// of its master (`TAdapterItem`); with the three summing callbacks they use.

#include "economics/EcoItems.h"

class TOneDataEcoItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TOneDataEcoItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TOneDataEcoItem(TKvorHostObject *AOwner) : TCustomEcoItem(AOwner, DefaultFieldsCount()) {}

    Currency GetNValue(int) override { return Currency(); }
    void SetNValue(int, Currency) override {}
    Currency GetCValue(int) override { return Currency(); }
    void SetCValue(int, Currency) override {}
    void SetSValue(int I, Currency Value) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void Init(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    // In a union of fact variants: the sums of the record's dates go to the
    // target row (the dates come with the record).
    void JoinTo(TJoinStruct *P) override;

    // The base period's sum, which only the summing callback computes.
    void SetBaseSum(Currency Value) { StoreMatrixValue(0, 0, Value); }

protected:
    TOneDataEcoItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount) {}
};

class TOneDataItem : public TDescItem
{
    KVOR_OBJECT_CLASS(TOneDataItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TOneDataItem(TKvorHostObject *AOwner) : TDescItem(AOwner, DefaultFieldsCount()) {}

    void Init(void *P) override;
    bool GetCanEdit(int, int J) override { return J == 0 && GetCount() == 0; }
    TTypeEcoData GetDataType(int J, int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    Currency GetSLValue(int T) override { return GetLValue(0, T); }
    bool HasData(int I) override { return !GetSValue(I).IsZero(); }
    using TKvorObject::HasData;
    // Takes the first value of a one-value (24) or a period (48) record.
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
};

// Its values are kept by the row itself, one per period of its own range
// (which for the analysis rows is not the family's), and are never stored.
class TStorageItem : public TKvorItem
{
    KVOR_OBJECT_CLASS(TStorageItem)

public:
    explicit TStorageItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, 0) {}

    void Init(void *P) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    Currency GetSLValue(int T) override { return GetLValue(0, T); }
    bool HasData(int I) override { return !GetSValue(I).IsZero(); }
    using TKvorObject::HasData;
    bool IsStreamed() override { return false; }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    // Range + 1 values, zeroed when the range changed since the last use.
    std::vector<Currency> &Values();

private:
    std::vector<Currency> FValues;
};

// A storage row over the variant's analysis range.
class TAnlStorageItem : public TStorageItem
{
    KVOR_OBJECT_CLASS(TAnlStorageItem)

public:
    explicit TAnlStorageItem(TKvorHostObject *AOwner) : TStorageItem(AOwner) {}
    int GetRange() override;
    void ChangedTimeRange(int nMonths) override;
};

class TSimpleItem : public TDataItem
{
    KVOR_OBJECT_CLASS(TSimpleItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    // The profit distribution rows (family 42) keep one period after the
    // family's last: the matrix gets it here, where the class is known.
    explicit TSimpleItem(TKvorHostObject *AOwner);

    int GetRange() override;

    using TKvorItem::EcoFlagSet;
    using TKvorItem::SetFlags;

    void SetFlags(quint32, bool) override {}
    bool FlagSet(quint32 Value) override;
    bool EcoFlagSet(const TEcoFlags &Value) override;
    bool EcoFlagSet(TEcoFlag Flag) override;
    bool EcoFlagsSet(const TEcoFlags &Value) override;
    void SetMaster(TKvorItem *Value) override;
    void Init(void *P) override;
    bool GetNoEdit() override;
    TTypeEcoData GetDataType(int J, int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    Currency GetSValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    bool HasData(int I) override { return !GetSValue(I).IsZero(); }
    using TKvorObject::HasData;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

private:
    TKvorItem *RequireMaster(const char *Place) const;
    QString RowTitle(int I, int J);
};

class TAdapterItem : public TDataItem
{
    KVOR_OBJECT_CLASS(TAdapterItem)

public:
    explicit TAdapterItem(TKvorHostObject *AOwner) : TDataItem(AOwner) {}
    int GetDataIndex() const { return FDataIndex; }
    void SetDataIndex(int Value) { FDataIndex = Value; }
    void GetData(Currency &AData, int I, int J) override;

private:
    int FDataIndex = 0;
};

// Children whose parent is the row summed from period 1 (kind 0).
void EcoSumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Rounded sums (kind 100) of the children of the row's own family, period 0 included.
void SumEcoItemEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Sums (kind 0) of the children of the row's own family, period 0 included.
void OneTotalEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
