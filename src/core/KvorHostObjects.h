#pragma once
// Host objects hold an ordered list of children and persist them by class
// name; linked objects enter their owner's list when they are constructed and
// leave it when they are destroyed. The class registry maps class names,
// compared without regard to case, to the classes a host can recreate.
//
// Ownership: a host frees its children when it clears them or is destroyed
// only while ShouldDelete is set (true for hosts made with an owner, false for
// empty ones). Clearing a child's Owner before freeing it is what keeps a
// linked child's destructor from removing itself a second time.

#include "core/IntegerLists.h"
#include "core/KvorObjects.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class TKvorHostObject : public TKvorObject
{
    KVOR_OBJECT_CLASS(TKvorHostObject)

public:
    // `Create`: Duplicates dupIgnore, not sorted, ShouldDelete true.
    explicit TKvorHostObject(TKvorHostObject *AOwner);
    // `CreateEmpty`: no owner, ShouldDelete false.
    explicit TKvorHostObject(TCreateEmpty);
    ~TKvorHostObject() override;

    // ---- operations introduced, in the class's own order ----
    // Bisection over OnCompareFunc order when it is set, else a linear search;
    // Idx is where AItem would be inserted to keep the order.
    virtual bool FindObject(TKvorObject *AItem, int &Idx);
    virtual void SortItems();
    virtual bool NeedStoreChild(TKvorObject *AChild);
    virtual int Add(TKvorObject *AItem);
    virtual int AddObject(TKvorObject *AItem, void *Obj);
    virtual void AddItems(TKvorHostObject *List);
    // Detaches the child (its Owner is cleared when it is this host); never frees it.
    virtual void Delete(int Idx);
    virtual void Exchange(int Index1, int Index2);
    virtual int IndexOf(TKvorObject *AItem);
    // Whether AItem stands in the list; a long list answers from a count of
    // its items kept from the first question on, not by a walk.
    bool Holds(TKvorObject *AItem);
    virtual int IndexOfObject(void *AObject);
    virtual void Insert(int Idx, TKvorObject *AItem);
    virtual void Move(int CurIndex, int NewIndex);
    virtual void Remove(TKvorObject *AItem);
    virtual TKvorObject *FindItem(qint16 AGroupNo, int AIdent);

    // ---- overrides ----
    // Code 10: the empty string; code 651: the number of children (int).
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override;
    void AssignHead(TKvorObject *Source) override;
    void AssignTail(TKvorObject *Source) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void LoadTailFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;
    void SaveTailToStream(TStream &Stream) override;
    void Clear() override;
    // The walks visit each child that is still in the list when its turn
    // comes, once; children the action removes are not visited, children it
    // inserts among those still to come are, children it appends are not.
    void ForEach(const TActionProc &Action, void *Arg) override;
    void ForEachEx(const TActionProcEx &Action, void *Arg) override;
    TKvorObject *FirstThat(const TCompareFunc &Comp, void *Arg) override;
    TKvorObject *LastThat(const TCompareFunc &Comp, void *Arg) override;
    TKvorObject *FirstThatEx(const TCompareFuncEx &Comp, void *Arg) override;
    TKvorObject *LastThatEx(const TCompareFuncEx &Comp, void *Arg) override;

    // ---- non-virtual ----
    int GetCount() const { return int(FObjects.size()); }
    int Count() const { return GetCount(); }
    // Out-of-range indexes are ignored; the getters then answer null.
    TKvorObject *GetItems(int Idx) const;
    void SetItems(int Idx, TKvorObject *AObject);
    void *GetObjects(int Idx) const;
    void SetObjects(int Idx, void *AObject);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool ShouldDelete() const { return FShouldDelete; }
    // EDataObjError when the value would change while the list is not empty.
    void SetShouldDelete(bool Value);
    const TCompareItemsFuncEx &OnCompareFunc() const { return FOnCompareFunc; }
    void SetOnCompareFunc(TCompareItemsFuncEx Value) { FOnCompareFunc = std::move(Value); }
    // Takes Value out of the list without a batch; its Owner stays, it is not freed.
    void RemoveFromList(TKvorObject *Value);
    // Goes up with every change of the child list (insertion, removal,
    // replacement, exchange, sorting) and of a child's key (ChildKeysChanged),
    // so that an index a host keeps over its children knows it is out of date.
    quint64 ListGeneration() const { return FListGeneration; }
    // Tells the host that the key of one of its children (its group or ident
    // number) changed.
    void ChildKeysChanged() { ++FListGeneration; }
    // A new child of the registered class named AClassName with this host as
    // owner; null for an empty name, an unknown name or a class that is not a
    // data-model object.
    TKvorObject *CreateNewKvorObject(const QString &AClassName);
    // Same count and the same child at every index.
    bool Equals(const TKvorHostObject *List) const;
    // The same, for an object of this host's class or a descendant.
    bool Equals(const TKvorObject *Obj) const;

protected:
    // Told each time a child enters or leaves the list (insertion, removal,
    // replacement; a move tells both); a reordering tells nothing. The host's
    // own destructor no longer reaches a derived class's answer.
    virtual void ChildEntered(TKvorObject *) {}
    virtual void ChildLeft(TKvorObject *) {}

private:
    struct TCell {
        TKvorObject *Item;
        void *Object;
        // Item is a linked child of this host: made with it as owner, or back
        // in its list after it left.
        bool Linked = false;
    };
    // A walk in progress; the list keeps its positions right as cells come and go.
    struct TWalk {
        int Next;
        int End;     // upward walks: one past the last index to visit
        bool Downward;
        TWalk *Prev;
    };
    class TWalkGuard;

    void CheckIndex(int Idx) const;
    // A cell of Item and Object at Idx; Linked: Item is known to be a linked
    // child of this host (else the host tells).
    void InsertCell(int Idx, TKvorObject *Item, void *Object, bool Linked);
    TCell TakeCell(int Idx);
    void QuickSort(int L, int R);
    // Whether Child, entering a cell of the list, is a linked child of this
    // host; it is then no longer kept among the children away from the list.
    bool OwnChildEnters(const TKvorObject *Child);
    // A linked child of this host detached from its list without being freed.
    void ChildDetached(const TKvorObject *Child);
    // Makes sure a child just built with this host as owner stands in the list
    // (linked classes put themselves there; others are added here).
    void Adopt(TKvorObject *Child);
    template <class F>
    TKvorObject *WalkUp(F &&Visit);
    template <class F>
    TKvorObject *WalkDown(F &&Visit);

    std::vector<TCell> FObjects;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FShouldDelete = false;
    TCompareItemsFuncEx FOnCompareFunc;
    TWalk *FWalks = nullptr;
    quint64 FListGeneration = 0;
    // How many cells hold each item, once Holds was asked of a long list.
    std::unique_ptr<std::unordered_map<const TKvorObject *, int>> FHeld;
    void HeldEnters(const TKvorObject *Item);
    void HeldLeaves(const TKvorObject *Item);
};

// Asked in every walk over a list, in every period of an evaluation.
inline TKvorObject *TKvorHostObject::GetItems(int Idx) const
{
    return Idx >= 0 && Idx < GetCount() ? FObjects[size_t(Idx)].Item : nullptr;
}

// A data-model object that belongs to its owner's list for its whole life.
class TLinkedKvorObject : public TKvorObject
{
    KVOR_OBJECT_CLASS(TLinkedKvorObject)

public:
    explicit TLinkedKvorObject(TKvorHostObject *AOwner);
    ~TLinkedKvorObject() override;
};

// A host that belongs to its owner's list for its whole life. Destroying it
// first leaves the owner's list, then clears (and frees) its own children.
class TLinkedHostObject : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(TLinkedHostObject)

public:
    explicit TLinkedHostObject(TKvorHostObject *AOwner);
    ~TLinkedHostObject() override;
};

// ---- the class registry ----------------------------------------------------------
//
// Each module registers its classes from a registration function that the
// program (and every test that reads streams) calls at start; registering the
// same class again does nothing, so the functions may be called more than once.

using TKvorFactory = TKvorObject *(*)(TKvorHostObject *AOwner);

// Registers a data-model class under Name. A name already registered for
// another factory is a programming error (EAssertionFailed).
void RegisterKvorClass(const QString &Name, TKvorFactory Factory);
void RegisterKvorClass(TKvorObjectClass Class);
// Registers the classes of a subsystem's table in its order (a class
// registered before changes nothing).
void RegisterKvorClasses(std::span<const TKvorObjectClass> Classes);
void RegisterKvorClasses(std::initializer_list<TKvorObjectClass> Classes);
// Registers a name whose class is not a data-model object, unless the name is
// registered already; hosts cannot create it.
void RegisterStreamableClass(const QString &Name);
bool IsClassRegistered(const QString &Name);
// The factory registered under Name (compared without regard to case, untrimmed);
// null for an unknown name or a class that is not a data-model object.
TKvorFactory FindKvorClass(const QString &Name);
