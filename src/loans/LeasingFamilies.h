#pragma once
// The leasing section of a plan variant (`TLeasingFamily`, family 38): the
// leasing agreements, a hidden sum row of their payments and VAT to pay, and
// two total rows (payments with VAT over the look-up step and their running
// total) whose children are the totals of every agreement. After a change it
// evaluates the changed agreements, sums them, and passes the payments to pay
// to the leasing-payments row (4, 55) of the expense section.

#include "core/Families.h"
#include "loans/LeasingItems.h"

#include <memory>

// A total row of the family over all agreements (group 0, ident 2 or 3); its
// children are the agreements' lines 81 (or 82), not owned.
class TRootTotalWithNDS : public TSlaveLeasingItem
{
    KVOR_OBJECT_CLASS(TRootTotalWithNDS)

public:
    explicit TRootTotalWithNDS(TKvorHostObject *AOwner);
    TCustomLeasingItem *Source() override { return nullptr; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency, int, int) override {}
    bool GetCanEdit(int, int) override { return false; }
    bool GetNoEdit() override { return true; }
    bool DoGetModified() override { return false; }
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    bool IsStreamed() override { return false; }
    qint16 DoGetFamilyNo() override { return kLeasingFamilyNo; }

protected:
    // The rows added over A..B, each period converted by the variant's currency factor.
    Currency Sum(int A, int B);
};

class TRootGrandTotal : public TRootTotalWithNDS
{
    KVOR_OBJECT_CLASS(TRootGrandTotal)

public:
    explicit TRootGrandTotal(TKvorHostObject *AOwner);
    void GetData(Currency &AData, int I, int J) override;
    void GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode) override;
    using TKvorObject::GetDataEx;
};

class TLeasingFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TLeasingFamily)

public:
    explicit TLeasingFamily(TKvorHostObject *AOwner);
    ~TLeasingFamily() override;

    TRootLeasingItem *RootItem() const { return FRootItem.get(); }
    TRootTotalWithNDS *RootTotalWithNDS() const { return FRootTotalWithNDS.get(); }
    TRootGrandTotal *RootGrandTotal() const { return FRootGrandTotal.get(); }
    TLeasingItem *Agreement(int Idx) { return dynamic_cast<TLeasingItem *>(GetItems(Idx)); }
    void SetShowOption(TLeasingShowOpt Opt, bool Enable);
    quint8 ShowOptions() const { return FShowOptions; }
    void SetShowOptions(quint8 Value) { FShowOptions = Value & 3; }
    // Refills the total rows with the agreements' totals and tells the windows showing them.
    void LeasingListChanged();

    // ---- inherited operations answered here ----
    void LoadFromStream(TStream &Stream) override;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void Reorder(int &I) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void ChangedTimeRange(int nMonths) override;
    bool NeedTimeRangeChanged() override { return true; }
    bool NeedsEvaluateInInput() override { return true; }
    void CloneItems(TFamily *Dest) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Parse() override;
    void Remove(TKvorObject *AItem) override;
    void Delete(int Idx) override;
    void Clear() override;

private:
    void DetachTotals(TKvorObject *Agreement);

    std::unique_ptr<TRootLeasingItem> FRootItem;
    std::unique_ptr<TRootTotalWithNDS> FRootTotalWithNDS;
    std::unique_ptr<TRootGrandTotal> FRootGrandTotal;
    qint16 FStoredGroupNo = -1;
    quint8 FShowOptions = 0;
    bool FParsed = false;
};
