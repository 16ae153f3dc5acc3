#pragma once
// Families: the sections of a variant (balance sheet lines, products, loans,
// taxes...). A family is a numbered list of items of one kind that owns them
// all in one flat list, keeps the errors and warnings its items report, and
// tells the variant when its data change ($B0DA). A tree family links its
// items into a tree by their parent numbers after loading (`Parse`). The
// family manager holds the families of the program's global lists.

#include "core/CurrencyGuides.h"
#include "core/KvorItems.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

class TErrorList;

// The record the union code passes down from variant to family to item: seven
// 32-bit fields in the original layout. The destination object is the object
// of the destination variant at the receiver's level (the family, then the
// item); the other fields belong to the union code.
struct TJoinStruct {
    qint32 Field1 = 0;
    qint32 Field2 = 0;
    TKvorObject *DestProject = nullptr;
    qint32 Field4 = 0;
    TKvorObject *Dest = nullptr;
    qint32 Field6 = 0;
    qint32 Field7 = 0;
};

// A join record that names the dates of the periods to copy: rows that copy
// their values period by period read it; any other record is not one.
struct TDatedJoinStruct : TJoinStruct {
    static constexpr qint32 kDatedTag = 0x53455444;
    TDatedJoinStruct() { Field2 = kDatedTag; }
    std::vector<TDateTime> Dates;
};
// The record as a dated join record; null for any other record.
inline const TDatedJoinStruct *DatedJoinRecord(const TJoinStruct *P)
{
    return P && P->Field2 == TDatedJoinStruct::kDatedTag ? static_cast<const TDatedJoinStruct *>(P) : nullptr;
}

// What FindItemByCode passes to its search step.
struct TItemCode {
    qint16 GroupNo = 0;
    QString Code;
};

// The hook the view framework installs to apply its expand rules to every item
// that a tree family has linked; none when no view framework runs.
extern std::function<void(TKvorItem *Item)> ItemExpandHook;

class TFamily : public TLinkedHostObject
{
    KVOR_OBJECT_CLASS(TFamily)

public:
    // The family owns its items; its Range is the owner's at this moment.
    explicit TFamily(TKvorHostObject *AOwner);
    ~TFamily() override;

    // ---- operations introduced, in the class's own order ----
    virtual TKvorItem *GetRootItem() { return nullptr; }
    virtual qint16 GetItemGroupNo();
    // Families numbered 0..255 whose modification also marks this family modified.
    virtual TFamilyNumbers GetWatchedFamilies() { return TFamilyNumbers(); }
    virtual void CloneItems(TFamily *Dest);
    virtual void AfterDirtyCleared() {}
    virtual void SaveOneChild(TKvorObject *Item, TStream &Stream);
    virtual void PrepareJoin(TJoinStruct *P);
    virtual bool GetIsOutFamily() { return false; }
    // The first item of the list with this key, through an index of keys
    // that follows the list (see FindItemIndex).
    virtual TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo);
    // The first item whose group shares a bit with AGroupNo and is not above it,
    // and whose code equals ACode exactly.
    virtual TKvorItem *FindItemByCode(qint16 AGroupNo, const QString &ACode);
    virtual TKvorItem *FindItemByCode(int) { return nullptr; }
    // The ident for a new user item of group Mask (any group for 0): one above
    // the greatest, at least 256. EDataObjError when it would pass 32767.
    virtual qint16 GetNextUserIdent(qint16 Mask);
    virtual void Parse();
    virtual void ClearAllData(int FromIndex, int ToIndex);
    virtual bool CanJoin() { return false; }
    virtual bool CanCloneItem(TKvorItem *Item);
    // A copy of Item made in Dest, an object of Item's class, into which Item
    // copies itself.
    void CloneItemInto(TFamily *Dest, TKvorObject *Item);
    // Dynamic operation: families of low priority are recalculated while the user types.
    virtual bool NeedRecalcInInputState() { return FPriority < 120; }
    // Builds what a file of an older form did not hold for the family, as a
    // load without a stream; nothing here.
    virtual void LoadFromNoStream() {}
    // The standard rows of the family in a new variant; nothing here.
    virtual void CreateItemsForNewProject() {}

    // ---- object-model operations answered here ----
    void SaveToStream(TStream &Stream) override;
    int GetRange() override;
    bool DoGetModified() override { return FModified; }
    void DoSetModified(bool Value) override;
    qint16 DoGetFamilyNo() override { return FIdentNo; }
    qint16 GetIdentNo() override { return FIdentNo; }
    void SetIdentNo(qint16 Value) override;
    bool DoGetDirty() override { return FDirty; }
    void DoSetDirty(bool Value) override;
    int DoGetRowCount() override;
    int DoGetCurrentFactor() override { return -1; }
    int DoGetErrorCount() override;
    int DoGetWarningCount() override;
    TSysCharSet DoGetAddOptions() override;
    void AssignHead(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void SaveTailToStream(TStream &Stream) override;
    void Reorder(int &) override {}
    void CloneTo(TKvorObject *Dest) override;
    int AddError(int FormatId, int Period, TFormatArgs Args) override;
    int AddWarning(int FormatId, int Period, TFormatArgs Args) override;
    int AddErrorDescription(int FormatId, int Period, qint16 GroupNo, qint16 IdentNo, TFormatArgs Args) override;
    int AddWarningDescription(int FormatId, int Period, qint16 GroupNo, qint16 IdentNo, TFormatArgs Args) override;
    // Joins the items into the destination family of exactly this class.
    void JoinTo(TJoinStruct *P) override;
    bool HasData(int I) override;
    using TKvorObject::HasData;
    TKvorObject *FindItem(qint16 AGroupNo, int AIdent) override;
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *SearchObjectByCode(qint16, qint16, qint16, int) override { return nullptr; }
    int MinErrorDateIndex() override;

    // ---- further operations ----
    quint16 GetPriority() const { return FPriority; }
    void SetPriority(quint16 Value) { FPriority = Value; }
    TErrorList *ErrorList() const { return FErrList.get(); }
    TErrorList *WarningList() const { return FWarnList.get(); }
    // The item at Idx of the flat list; null outside it.
    TKvorItem *GetChildren(int Idx);
    // The text of an entry, empty when the list is missing or Idx outside it.
    QString GetErrors(int Idx) const;
    QString GetWarnings(int Idx) const;
    // Takes an item out of the list without freeing it.
    void RemoveItemFromList(TKvorObject *Item) { RemoveFromList(Item); }
    void ClearErrors();
    void ClearWarnings();
    // Entries of periods FromIndex..ToIndex of the item (AGroup, AIdent); of every
    // item when both are -1.
    void ClearErrorsIn(int AGroup, int AIdent, int FromIndex, int ToIndex);
    void ClearWarningsIn(int AGroup, int AIdent, int FromIndex, int ToIndex);
    void ClearErrorsWithCode(int AGroup, int AIdent, int ACode, int FromIndex, int ToIndex);
    void ClearWarningsWithCode(int AGroup, int AIdent, int ACode, int FromIndex, int ToIndex);
    // Sorts by period index, group, ident and order of insertion.
    void SortErrors();
    void SortWarnings();
    int AppendError(int Index, int ResID, const TFormatArgs &Args);
    int AppendWarning(int Index, int ResID, const TFormatArgs &Args);
    // The position in the list of the first item with this key, -1 for none.
    // The family keeps an index of keys that it rebuilds on the first search
    // after its list or a key of its items changed (ListGeneration), so that
    // linking a tree and resolving references take one look each instead of
    // a walk of the list.
    int FindItemIndex(qint16 AGroupNo, qint16 AIdentNo);

protected:
    // Answers $B0DA from the variant: a watched family changed.
    bool HandleMessage(TMessage &M) override;

    qint16 FIdentNo = 0;
    quint16 FPriority = 0;
    bool FModified = false;
    bool FDirty = false;
    std::unique_ptr<TErrorList> FErrList;
    std::unique_ptr<TErrorList> FWarnList;
    qint32 FRange = 0;

private:
    void RebuildKeyIndex();

    QHash<quint32, int> FKeyIndex;
    quint64 FKeyIndexGeneration = ~quint64(0);
};

// A family whose items form a tree through their parent numbers.
class TTreeFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TTreeFamily)

public:
    // Items sort by Order, then group, then ident.
    explicit TTreeFamily(TKvorHostObject *AOwner);

    virtual void ResortSubitems(const TCompareItemsFuncEx &Compare);
    // Sorts the flat list, links every item to its parent, sorts the child
    // lists, applies the expand hook and initialises the items last to first.
    void Parse() override;
    // Links every item to the item its parent numbers name.
    void ParseList();
    // The standard item (AGroupNo, AIdentNo); an error naming the family when it is missing.
    void AssignStdItem(qint16 AGroupNo, qint16 AIdentNo, TKvorItem *&Item);

protected:
    // Parse's steps; a family whose items initialise themselves otherwise
    // passes InitItems false.
    void ParseTree(bool InitItems);
};

// A family of a global list that shows a fixed number of rows while empty.
class TGlbFamily : public TFamily
{
    KVOR_OBJECT_CLASS(TGlbFamily)

public:
    explicit TGlbFamily(TKvorHostObject *AOwner) : TFamily(AOwner) {}
    int DoGetRowCount() override;

protected:
    qint32 FDefaultRows = 0;
};

// The holder of the families of the global lists.
class TFamilyManager : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TFamilyManager)

public:
    explicit TFamilyManager(TKvorHostObject *AOwner) : TKvorHostObject(AOwner) {}

    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override;
    TKvorObject *SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex) override;
    // Every family counts at least one row.
    int DoGetRowCount() override;

private:
    TFamily *FamilyOf(qint16 AFamilyNo);
};
