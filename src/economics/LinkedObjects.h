#pragma once
// Links between a row (the owner, usually a cost row) and a product row (the
// master): the norm of a material per unit of a product, the share of a cost
// a product bears. The owner keeps its links in a master list, which it owns
// and stores; the product keeps a slave list of the same links, which owns
// nothing, is never stored and is rebuilt when the variant is linked after
// loading (each link finds its product again by family, group and ident). A
// link leaves both lists when it is destroyed.

#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/KvorRefs.h"
#include "core/PooledMemory.h"
#include "economics/CostingPasses.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <vector>

class TDependentItem;
// The index a costing pass keeps of one list (NormLinkIndexes.h).
struct TNormListIndex;

class TMasterLinksObject : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TMasterLinksObject)

public:
    explicit TMasterLinksObject(TKvorHostObject *AOwner) : TKvorHostObject(AOwner) {}

    bool DoGetModified() override { return FModified; }
    qint16 DoGetFamilyNo() override { return FOwner ? FOwner->GetFamilyNo() : qint16(0); }
    qint16 GetGroupNo() override { return FOwner ? FOwner->GetGroupNo() : qint16(0); }
    qint16 GetIdentNo() override { return FOwner ? FOwner->GetIdentNo() : qint16(0); }
    void Reorder(int &Index) override;
    void LoadHeadFromStream(TStream &Stream) override;

    // The norms of the list's links as costing copied them, period by
    // period (NormLinkIndexes.cpp): kept from one pass to the next while the
    // list holds the same links and no norm anywhere was written since.
    struct TKeptNorms {
        quint64 Generation = 0;        // the list's ListGeneration when copied
        quint64 Epoch = 0;             // NormsEpoch() when copied; 0 = nothing copied
        size_t Links = 0;
        int Columns = 0;
        std::vector<double> Norms;     // [(P - 1) * Links + i]
        TKeptNormSums Sums;            // worked out from these norms
    };
    TKeptNorms &KeptNorms() { return FKeptNorms; }
    // The list's norm links in list order as costing last found them, with
    // the ListGeneration they were found at: the same while it stays.
    struct TKeptLinks {
        bool Known = false;
        quint64 Generation = 0;
        std::vector<TDependentItem *> Links;
    };
    TKeptLinks &KeptLinks() { return FKeptLinks; }
    // Where the pass that runs keeps its index of the list (PassIndexOf).
    TPassKept<TNormListIndex *> &PassIndex() { return FPassIndex; }

protected:
    bool FModified = false;

private:
    TKeptNorms FKeptNorms;
    TKeptLinks FKeptLinks;
    TPassKept<TNormListIndex *> FPassIndex;
};

// The product row's list of the links that name it: references only.
class TSlaveObject : public TMasterLinksObject
{
    KVOR_OBJECT_CLASS(TSlaveObject)

public:
    explicit TSlaveObject(TKvorHostObject *AOwner);
    ~TSlaveObject() override;

    QString GetName() override;
    void DoSetModified(bool Value) override;
    void GetData(Currency &AData, int I, int J) override;
    void AssignTail(TKvorObject *) override {}
    void LoadTailFromStream(TStream &) override {}
    void SaveTailToStream(TStream &) override {}

    // A set of periods: all of them, or those marked one by one.
    class TLinkChanges
    {
    public:
        // P < 0 marks every period.
        void Mark(int P)
        {
            if (FAll)
                return;
            if (P < 0) {
                FAll = true;
                return;
            }
            const size_t word = size_t(P) / 64;
            if (word >= FPeriods.size())
                FPeriods.resize(word + 1, 0);
            FPeriods[word] |= quint64(1) << (size_t(P) % 64);
        }
        bool Marked(int P) const
        {
            return FAll || (P >= 0 && size_t(P) / 64 < FPeriods.size() && (FPeriods[size_t(P) / 64] >> (size_t(P) % 64) & 1));
        }

    private:
        bool FAll = true;   // a new list: nothing is known of its links
        std::vector<quint64> FPeriods;

        friend class TSlaveObject;
    };

    // The periods in which a figure of one of the links changed since the
    // product last took its links as read (TakeLinkChanges): after a typed
    // figure a product's costing of a period is kept only where none of
    // them changed. A link that comes or goes, or a figure that counts in
    // every period, marks them all.
    void MarkLinkChanged(int P) { FLinkChanges.Mark(P); }
    // Whether a period From..To is marked.
    bool LinksChangedIn(int From, int To) const;
    // What is marked, unmarked at once.
    TLinkChanges TakeLinkChanges();

private:
    TLinkChanges FLinkChanges;
};

// The owner row's list of its links: owned and stored.
class TMasterObject : public TMasterLinksObject
{
    KVOR_OBJECT_CLASS(TMasterObject)

public:
    explicit TMasterObject(TKvorHostObject *AOwner) : TMasterLinksObject(AOwner) {}

    void Init(void *P) override;
    void DoSetModified(bool Value) override;
    void Delete(int Idx) override;
    void GetData(Currency &AData, int I, int J) override;
    // What GetData gives for kind J in each period From..To, at [t - From].
    // The sums are made link by link: a link's figures lie side by side, so
    // it is read through in order once, where asking period by period meets
    // every link again in each period. Each period still adds its links in
    // the list's order.
    std::vector<Currency> GetPeriodsData(int From, int To, int J);
    void Evaluate(int FromIndex, int ToIndex) override;
};

class TSlaveLinkedObject : public TLinkedKvorObject
{
    KVOR_OBJECT_CLASS(TSlaveLinkedObject)

public:
    explicit TSlaveLinkedObject(TKvorHostObject *AOwner);
    ~TSlaveLinkedObject() override;

    // ---- operations introduced, in the class's own order ----
    virtual void ClearMasterRef();
    virtual TKvorItem *GetMasterItem();
    virtual void SetMaster(TKvorHostObject *Value);
    virtual int GetDataCount() { return 0; }

    TKvorHostObject *GetMaster() const { return FMaster; }
    // The row that owns the master list this link stands in.
    TKvorItem *OwnerItem() const;
    qint16 GetMasterIdent() const { return FMasterIdent; }
    qint16 GetMasterGroup() const { return FMasterGroup; }
    qint16 GetMasterFamily() const { return FMasterFamily; }
    void SetMasterIdent(qint16 Value) { FMasterIdent = Value; }
    void SetMasterGroup(qint16 Value) { FMasterGroup = Value; }
    void SetMasterFamily(qint16 Value) { FMasterFamily = Value; }
    qint32 GetOrder() const { return FOrder; }

    // ---- inherited operations answered here ----
    qint16 DoGetFamilyNo() override { return FOwner ? FOwner->GetFamilyNo() : qint16(0); }
    qint16 GetGroupNo() override { return FOwner ? FOwner->GetGroupNo() : qint16(0); }
    qint16 GetIdentNo() override { return FOwner ? FOwner->GetIdentNo() : qint16(0); }
    QString GetName() override;
    bool DoGetModified() override { return FModified; }
    void DoSetModified(bool Value) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void Reorder(int &Index) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &) override {}
    void SaveTailToStream(TStream &) override {}
    void AssignHead(TKvorObject *Source) override;
    void AssignTail(TKvorObject *) override {}

protected:
    // Called when the link is given another master list: what a link keeps
    // of its master goes.
    virtual void MasterChanged() {}

    qint16 FMasterIdent = 0;
    qint16 FMasterGroup = 0;
    qint16 FMasterFamily = 0;
    TKvorHostObject *FMaster = nullptr;
    bool FModified = false;
    qint32 FOrder = 0;

private:
    // The row found for the owner object last asked: costing asks for it per
    // period and norm, and an object's class does not change while it lives.
    mutable const TKvorHostObject *FOwnerKey = nullptr;
    mutable TKvorItem *FOwnerRow = nullptr;
};

// A product's share in a cost row (kind 152) and its total (kind 185), by period.
class TProductLinkedObject : public TSlaveLinkedObject
{
    KVOR_OBJECT_CLASS(TProductLinkedObject)

public:
    explicit TProductLinkedObject(TKvorHostObject *AOwner);
    // The master is a product row, not a list: it is not told, and it may be
    // gone already when a variant is freed.
    ~TProductLinkedObject() override { FMaster = nullptr; }

    // The product row, held by a reference that its deletion clears (the
    // products window deletes rows while the cost rows keep their links):
    // null once the product is gone. Read the product here, not through
    // GetMaster, which answers the plain pointer of every link.
    TKvorHostObject *Product() const { return static_cast<TKvorHostObject *>(FProduct.Get()); }

    // The product's share in the row (1.0 = all of it) and the whole
    // allocation base of the linked products / 10000, of period I.
    double Share(int I) const { return Slot(I, 0); }
    void SetShare(int I, double Value) { SetSlot(I, 0, Value); }
    double Total(int I) const { return Slot(I, 1); }
    void SetTotal(int I, double Value) { SetSlot(I, 1, Value); }

    void ClearMasterRef() override;
    int GetDataCount() override { return 2; }
    void Init(void *P) override;
    TObjValueType GetValueType(int) override { return ovtDouble; }
    // Kinds 152 (share) and 185 (total) as doubles.
    void GetValue(void *AValue, int I, int J) override;
    void SetValue(const void *AValue, int I, int J) override;
    // What the base class does with its master, with a deleted product
    // taken for none (its name is then empty).
    QString GetName() override;
    TKvorItem *GetMasterItem() override;
    void SetMaster(TKvorHostObject *Value) override;
    void DoSetModified(bool Value) override;

protected:
    void MasterChanged() override { FProduct.Reset(FMaster); }

private:
    // The base class's plain master forgets a product that is gone, before
    // the base class reads it.
    void ForgetGoneProduct()
    {
        if (!FProduct.Get())
            FMaster = nullptr;
    }

    double Slot(int I, size_t K) const
    {
        return I >= 0 && size_t(I) * 2 + K < FData.size() ? FData[size_t(I) * 2 + K] : 0.0;
    }
    void SetSlot(int I, size_t K, double Value)
    {
        if (I >= 0 && size_t(I) * 2 + K < FData.size())
            FData[size_t(I) * 2 + K] = Value;
    }
    std::vector<double> FData; // per period 0..Range: kind 152, kind 185
    TKvorObjectRef FProduct;   // FMaster while the product lives
};

// Adds V to the running hash H of the figures a costing reads.
inline void MixCostingHash(quint64 &H, quint64 V)
{
    H = (H ^ V) * 0x9E3779B97F4A7C15ull;
    H ^= H >> 31;
}

// A row of values per period that depend on one product: a total for the
// product or a norm per unit of it, kept as doubles in money units.
class TDependentItem : public TSlaveLinkedObject
{
    KVOR_OBJECT_CLASS(TDependentItem)

public:
    explicit TDependentItem(TKvorHostObject *AOwner) : TDependentItem(AOwner, 1) {}
    ~TDependentItem() override;
    TDependentItem(const TDependentItem &) = delete;
    TDependentItem &operator=(const TDependentItem &) = delete;
    // Links and their figures share the pooled memory: a costing walk meets
    // every link of every product in each period.
    static void *operator new(std::size_t Bytes) { return pooledmemory::Allocate(Bytes); }
    static void operator delete(void *Block, std::size_t Bytes) noexcept { pooledmemory::Free(Block, Bytes); }

    // ---- operations introduced, in the class's own order ----
    virtual bool GetOwnerIsMatRes() { return false; }
    virtual bool GetIsNormByCost() { return true; }
    virtual bool GetNeedCalcData(int) { return false; }
    virtual void ClearFields();
    virtual double CalcRealizeData(int) { return 0.0; }
    virtual void CalcCurrentCost(int) {}

    bool IsNormByNat() { return !GetIsNormByCost(); }
    qint16 GetParentIdentNo() const { return FParentIdentNo; }
    virtual double GetValue(int I, int J);
    virtual void SetValue(double AValue, int I, int J);
    // Adds GetData of kind J of each period From..To to Sums[t - From]. Norm,
    // when not null, is the link's norm of period From == To as a costing
    // walk copied it (CopiedLinksOf).
    virtual void AddPeriodsData(Currency *Sums, int From, int To, int J, const double *Norm);
    Currency GetIntegralValue(int Idx, int T1, int T2);
    Currency GetSumValue(int Idx, int T1, int T2);
    Currency GetIntegralPriceValue(int IdxNat, int IdxCost, int T1, int T2);
    // Asks the memory for the figures of period P that costing reads of the
    // link, ahead of the walk that reads them: a costing pass visits every
    // link of every product in each period, more than the caches hold. The
    // norm (the first row) is left out where the walk reads a copy of it.
    virtual void PrefetchPeriod(int P, bool WithNorm) const
    {
        if (P < 1 || P > FColumns)
            return;
        for (size_t i = size_t(P - 1) + (WithNorm ? 0 : size_t(FColumns)); i < FiguresHeld(); i += size_t(FColumns))
            __builtin_prefetch(&FData[i]);
    }
    // The periods each row of figures holds.
    int FigureColumns() const { return FColumns; }
    // The figure stored in row R of period I (1..Range), as it is held.
    double StoredFigure(int R, int I) const { return RowValue(R, I); }
    // The first row (the norm) of periods 1..FigureColumns() into To[0],
    // To[Stride], To[2 * Stride], ...
    void CopyNorms(double *To, size_t Stride) const
    {
        for (int i = 1; i <= FColumns; ++i)
            To[size_t(i - 1) * Stride] = RowValue(0, i);
    }
    // The same for the link itself, before anything of it is read.
    static void PrefetchLink(const TDependentItem *Link)
    {
        constexpr size_t kLine = 64;
        const char *at = reinterpret_cast<const char *>(Link);
        for (size_t offset = 0; offset < kPrefetchedLinkBytes; offset += kLine)
            __builtin_prefetch(at + offset);
    }
    // The largest link class, rounded up to whole lines (the link classes
    // check that they fit).
    static constexpr size_t kPrefetchedLinkBytes = 320;

    // ---- inherited operations answered here ----
    void ClearMasterRef() override;
    // The row that owns the master list, remembered for the owner last
    // asked: costing asks for it per norm and period.
    TKvorItem *GetMasterItem() final
    {
        TKvorHostObject *owner = FMaster ? FMaster->Owner() : nullptr;
        if (owner && owner == FMasterKey) [[likely]]
            return FMasterRow;
        return LookUpMasterItem(owner);
    }
    void SetMaster(TKvorHostObject *Value) override;
    int GetDataCount() override { return 1; }
    void Init(void *P) override;
    // Evaluating the row takes its pending change: it is not modified afterwards.
    void Evaluate(int FromIndex, int ToIndex) override;
    TObjValueType GetValueType(int) override { return ovtDouble; }
    void GetValue(void *AValue, int I, int J) override;
    void SetValue(const void *AValue, int I, int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    double GetValueAsDouble(int I, int J) override { return GetValue(I, J); }
    void SetValueAsDouble(int I, int J, double NewValue) override { SetValue(NewValue, I, J); }
    void AssignData(void *P) override;
    void AskData(void *P) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    // ADataCount rows of values, each of the periods 1..Range.
    TDependentItem(TKvorHostObject *AOwner, int ADataCount);
    void MasterChanged() override;
    // Row R of period I (1..Range); 0 and no store outside.
    double RowValue(int R, int I) const
    {
        return I >= 1 && I <= FColumns && size_t(R) * size_t(FColumns) + size_t(I - 1) < FiguresHeld()
                   ? FData[size_t(R) * size_t(FColumns) + size_t(I - 1)]
                   : 0.0;
    }
    void PrefetchRowValue(int R, int I) const
    {
        if (I >= 1 && I <= FColumns && size_t(R) * size_t(FColumns) + size_t(I - 1) < FiguresHeld())
            __builtin_prefetch(&FData[size_t(R) * size_t(FColumns) + size_t(I - 1)]);
    }
    void StoreRowValue(int R, int I, double Value)
    {
        const size_t k = size_t(R) * size_t(FColumns) + size_t(I - 1);
        if (I < 1 || I > FColumns || k >= FigureCount())
            return;
        if (!FData) {
            // Every figure is 0 until one is stored.
            if (std::bit_cast<quint64>(Value) == 0)
                return;
            HoldFigures();
        }
        if (R == 0 && std::bit_cast<quint64>(FData[k]) != std::bit_cast<quint64>(Value))
            NormsWritten();
        StoreFigure(FData[k], Value, I);
    }
    // The norms changed (or the link joined or left a list): a costing pass
    // that runs copies the links again.
    static void NormsWritten() { NoteNormsWritten(); }
    // The list MarkChanged tells; null when none.
    TSlaveObject *ChangeList() const { return FChangeList; }
    // A figure of period P (0..Range) changed; P < 0: one that counts in
    // every period.
    void MarkChanged(int P)
    {
        if (FChangeList)
            FChangeList->MarkLinkChanged(P);
    }
    // Stores Value in the figure At of period P (as MarkChanged) and marks
    // the period, unless At holds the same bits already.
    void StoreFigure(double &At, double Value, int P)
    {
        if (std::bit_cast<quint64>(At) == std::bit_cast<quint64>(Value))
            return;
        At = Value;
        MarkChanged(P);
    }

private:
    TKvorItem *LookUpMasterItem(TKvorHostObject *Owner);

    // The master row found for the master list's owner last asked (see OwnerItem).
    const TKvorHostObject *FMasterKey = nullptr;
    TKvorItem *FMasterRow = nullptr;
    qint16 FParentIdentNo = -1;
    quint16 FRows = 1;           // values per period
    int FColumns = 0;            // periods held per value: the Range at construction
    // FRows x FColumns figures, row by row; period I at I - 1. Made when the
    // first figure is stored or read from a file: until then every figure is
    // 0, and a row read whole from a file is not filled with zeros first.
    double *FData = nullptr;     // from the pooled memory, as the link itself
    size_t FHeld = 0;            // the figures FData holds: FigureCount() once made
    size_t FigureCount() const { return size_t(FRows) * size_t(FColumns); }
    size_t FiguresHeld() const { return FHeld; }
    // Makes the figures, each 0 unless they are to be read at once.
    void HoldFigures(bool Zeroed = true)
    {
        ReleaseFigures();
        const size_t count = FigureCount();
        FData = static_cast<double *>(pooledmemory::Allocate(count * sizeof(double)));
        FHeld = count;
        if (Zeroed)
            std::fill_n(FData, count, 0.0);
    }
    void ReleaseFigures() noexcept
    {
        pooledmemory::Free(FData, FHeld * sizeof(double));
        FData = nullptr;
        FHeld = 0;
    }
    // The master list when it is a product's list: told what changes.
    TSlaveObject *FChangeList = nullptr;
};

// ---- item lists of the selection dialogs --------------------------------------------

struct TItemsListEntry {
    TKvorItem *Item = nullptr;
    bool Linked = false;         // Links hold a link to the item
};
using TItemsFilter = std::function<void(TKvorItem *Item, bool &Accept)>;

// The first link of Links whose master ident is Item's ident; null when none.
TSlaveLinkedObject *FindSlaveLinkedObject(TKvorItem *Item, TKvorHostObject *Links);
// Host's items depth first (each accepted item, then its children).
void MakeItemsListEx(TKvorHostObject *Host, TKvorHostObject *Links, std::vector<TItemsListEntry> *List,
                     const TItemsFilter &Filter = {});
// The leaves only.
void MakeItemsList(TKvorHostObject *Host, TKvorHostObject *Links, std::vector<TItemsListEntry> *List);
