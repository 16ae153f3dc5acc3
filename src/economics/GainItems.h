#pragma once
// Revenue rows: products, services and other sources of revenue with their
// quantity, price and revenue by period. `TGainItem` adds a product
// identifier, its own unit of measure and the list of links of the rows that
// depend on it; `TNewGainItem` the per-period data of the allocation of
// indirect costs; `TSimpleGainItem` is a revenue row with its sum only, and
// `TFactSimpleGainItem` its reported form.

#include "economics/LinkedObjects.h"
#include "economics/OneDataItems.h"

#include <array>
#include <memory>

class TGainItem : public TCustomEcoItem
{
    KVOR_OBJECT_CLASS(TGainItem)

public:
    explicit TGainItem(TKvorHostObject *AOwner) : TGainItem(AOwner, DefaultFieldsCount()) {}
    ~TGainItem() override;

    // ---- operations introduced, in the class's own order ----
    virtual TItemOptions GetOptions() { return TItemOptions(); }
    virtual void SetOptions(const TItemOptions &) {}
    virtual Currency GetNDSRate() { return Currency(); }
    virtual void SetNDSRate(Currency) {}
    virtual Currency GetNDSValue(int) { return Currency(); }
    virtual void SetNDSValue(int, Currency) {}
    virtual void MoveSlaveObjects(TGainItem *Dest);
    virtual void CalcCostRealize(int, int) {}
    virtual void AddSlaveObject(TSlaveLinkedObject *SlaveItem);

    TSlaveObject *SlaveList() const { return FSlaveList.get(); }
    qint32 GetProductId() const { return FProductId; }
    void SetProductId(qint32 Value) { FProductId = Value; }

    // ---- inherited operations answered here ----
    int GetUnitCode() override { return FUnitCode; }
    void SetUnitCode(int Value) override;
    TItemOptions GetItemOptions() override { return GetOptions(); }
    void GetData(Currency &AData, int I, int J) override;
    int GetAllowedChangingUnit() override;
    bool CanBeParent() override { return GetLevel() < 5; }
    bool CanNatSum() override;
    void Insert(int Idx, TKvorObject *AItem) override;
    void AssignHead(TKvorObject *Source) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void CloneItemTo(TKvorItem *Dest) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TGainItem(TKvorHostObject *AOwner, int AFieldsCount) : TCustomEcoItem(AOwner, AFieldsCount) {}
    // Descendants with dependent rows make their list.
    void CreateSlaveList();

    std::unique_ptr<TSlaveObject> FSlaveList;
    qint32 FProductId = -1;
    qint16 FUnitCode = -1;
};

// Frees every link List names (a product row's list of the links other rows
// hold to it).
void FreeLinksOf(TKvorHostObject *List);

// One record of the allocation of indirect costs for one method in one period.
struct TIndirectCostsRecord {
    quint8 Tag = 0;              // the record's own method once calculated
    Currency Base;
    double Rate = -1.0;          // negative: not calculated
    Currency ExtraBase = Currency::FromRaw(-10000);
};
inline constexpr int kIndirectMethodCount = icmCOUNT + 1;
using TIndirectCostsPeriod = std::array<TIndirectCostsRecord, kIndirectMethodCount>;

// The allocation shares of a row by period and method: each is computed once
// per costing pass, and a pass starts by resetting its period.
class TIndirectCostsMemo
{
public:
    void Resize(int Columns) { FPeriods.assign(size_t(std::max(0, Columns)), TIndirectCostsPeriod()); }
    // Null outside the periods and methods.
    TIndirectCostsRecord *Record(TIndirectCostsMetod AMetod, int I)
    {
        if (I < 0 || size_t(I) >= FPeriods.size() || int(AMetod) >= kIndirectMethodCount)
            return nullptr;
        return &FPeriods[size_t(I)][AMetod];
    }
    const TIndirectCostsRecord &At(TIndirectCostsMetod AMetod, int I) const
    {
        static const TIndirectCostsRecord none;
        if (I < 0 || size_t(I) >= FPeriods.size() || int(AMetod) >= kIndirectMethodCount)
            return none;
        return FPeriods[size_t(I)][AMetod];
    }
    // Every method of period I not computed yet (the bases stay).
    void Reset(int I)
    {
        if (I < 0 || size_t(I) >= FPeriods.size())
            return;
        for (TIndirectCostsRecord &r : FPeriods[size_t(I)]) {
            r.Tag = 0;
            r.Rate = -1.0;
            r.ExtraBase = Currency::FromRaw(-10000);
        }
    }

private:
    std::vector<TIndirectCostsPeriod> FPeriods;
};

class TNewGainItem : public TGainItem
{
    KVOR_OBJECT_CLASS(TNewGainItem)

public:
    explicit TNewGainItem(TKvorHostObject *AOwner) : TNewGainItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual void GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value);
    virtual void CalcIndirectRate(int FromIndex, int ToIndex);
    virtual void CalcIndirectRate(TIndirectCostsMetod AMetod, int I);

    Currency GetIndirectBase(TIndirectCostsMetod AMetod, int I);
    // icmNONE resets the period's records of the whole subtree (bases stay).
    void SetIndirectCostsData(TIndirectCostsMetod AMetod, int I, double Rate, Currency Base);
    void SetIndirectExtraBase(TIndirectCostsMetod AMetod, int I, Currency Value);
    const TIndirectCostsRecord &CalcData(TIndirectCostsMetod AMetod, int I) const;

    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;

protected:
    TNewGainItem(TKvorHostObject *AOwner, int AFieldsCount);
    TIndirectCostsRecord *Record(TIndirectCostsMetod AMetod, int I);
    TIndirectCostsMemo FCalcData;
};

class TSimpleGainItem : public TOneDataEcoItem
{
    KVOR_OBJECT_CLASS(TSimpleGainItem)

public:
    explicit TSimpleGainItem(TKvorHostObject *AOwner) : TOneDataEcoItem(AOwner, DefaultFieldsCount()) {}

    qint32 GetProductId() const { return FProductId; }
    void Init(void *P) override;
    void AssignHead(TKvorObject *Source) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void CloneItemTo(TKvorItem *Dest) override;
    bool CanBeParent() override;
    bool GetCanEdit(int, int) override { return GetCount() == 0; }

private:
    qint32 FProductId = -1;
};

class TFactSimpleGainItem : public TSimpleGainItem
{
    KVOR_OBJECT_CLASS(TFactSimpleGainItem)

public:
    explicit TFactSimpleGainItem(TKvorHostObject *AOwner) : TSimpleGainItem(AOwner) {}
    // Rouble periods before the denomination show thousands.
    Currency GetSRValue(int I) override;
};

// Copies the values of every period of Dest whose date lies in Source's periods.
void CloneEcoValues(TKvorItem *Source, TKvorItem *Dest);

// The unit a row with its own unit OwnUnit may take (-1 not allowed, 0 free):
// a leaf any, a total none, a group without a unit the unit all its children share.
int AllowedChangingUnit(TKvorItem *Row, int OwnUnit);
