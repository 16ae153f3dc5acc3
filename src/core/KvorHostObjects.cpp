#include "core/KvorHostObjects.h"
#include "core/OutsideChildren.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/Exceptions.h"
#include "core/Families.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

using namespace Qt::StringLiterals;

QString ForeignChildMessage(const TKvorHostObject *Host, const QString &ChildClass)
{
    // The section is the host itself or the family that holds it (a host
    // inside a row, such as a leasing agreement).
    const TFamily *section = nullptr;
    for (const TKvorObject *o = Host; o && !section; o = o->Owner())
        section = dynamic_cast<const TFamily *>(o);
    qWarning("A child of class %s in a host of class %s was refused", qPrintable(ChildClass),
             Host ? Host->ClassName() : "(none)");
    if (!section)
        return u"Файл содержит объект недопустимого вида."_s;
    return u"Раздел %1 содержит строку недопустимого вида."_s.arg(const_cast<TFamily *>(section)->GetIdentNo());
}

// ---- children kept outside their owner's list ------------------------------------

namespace {
// A host knows which cells of its list hold its own linked children (those
// constructed with it as their owner) by a mark on the cell, so that it never
// reads an entry to tell: a list may still name an object that is gone.
//
// A linked child that stands in no marked cell of its owner is kept here
// instead, with its owner: taken out by RemoveFromList (an outside child, in
// the order it left), or detached by Delete, Remove or Clear without being
// freed. An entry goes when the child enters its owner's list again (the cell
// is marked) or dies. The table is never freed: objects may die after the
// program's statics.
struct TAwayEntry {
    const TKvorHostObject *Host;
    quint64 Sequence;
    bool Outside;
};
std::unordered_map<const TKvorObject *, TAwayEntry> &AwayTable()
{
    static auto *table = new std::unordered_map<const TKvorObject *, TAwayEntry>;
    return *table;
}

// How many entries of the table are outside children of each host, so that
// a host with none is answered without reading the whole table (a walk over
// a variant asks every row, and the table holds the entries of every open
// variant).
std::unordered_map<const TKvorHostObject *, size_t> &OutsideCounts()
{
    static auto *counts = new std::unordered_map<const TKvorHostObject *, size_t>;
    return *counts;
}

void CountOutside(const TAwayEntry &Entry, bool Entering)
{
    if (!Entry.Outside)
        return;
    auto &counts = OutsideCounts();
    if (Entering) {
        ++counts[Entry.Host];
    } else if (const auto it = counts.find(Entry.Host); it != counts.end() && --it->second == 0) {
        counts.erase(it);
    }
}

// How many entries of the table name a host, by a hash of the host's address:
// a child entering a list whose host's slot counts none is named by no entry,
// and is answered without looking it up in the whole table (the slots stay in
// the caches, the table's entries for many children do not).
constexpr int kHostSlotBits = 12;
using THostSlots = std::array<quint32, (size_t(1) << kHostSlotBits)>;
THostSlots &HostSlots()
{
    static auto *counts = new THostSlots{};
    return *counts;
}

quint32 &HostSlot(const TKvorHostObject *Host)
{
    const quint64 key = quint64(reinterpret_cast<quintptr>(Host)) >> 4;
    return HostSlots()[size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - kHostSlotBits))];
}

void CountHost(const TKvorHostObject *Host, bool Entering)
{
    quint32 &slot = HostSlot(Host);
    if (Entering)
        ++slot;
    else
        --slot;
}

void PutAway(const TKvorObject *Child, const TAwayEntry &Entry)
{
    auto &away = AwayTable();
    if (const auto it = away.find(Child); it != away.end()) {
        CountOutside(it->second, false);
        CountHost(it->second.Host, false);
        it->second = Entry;
    } else {
        away.emplace(Child, Entry);
    }
    CountOutside(Entry, true);
    CountHost(Entry.Host, true);
}

void TakeBack(std::unordered_map<const TKvorObject *, TAwayEntry>::iterator It)
{
    CountOutside(It->second, false);
    CountHost(It->second.Host, false);
    AwayTable().erase(It);
}
quint64 NextOutsideSequence = 0;

// The linked object whose constructor is adding it to its owner right now,
// and the one whose destructor is taking it out.
struct TEntering {
    const TKvorObject *Child;
    const TKvorHostObject *Owner;
};
TEntering Entering{nullptr, nullptr};
const TKvorObject *Leaving = nullptr;

// A linked child, constructed with Owner as its owner, enters its list.
void EnterOwner(TKvorObject *Child, TKvorHostObject *Owner)
{
    if (!Owner)
        return;
    const TEntering outer = Entering;
    Entering = TEntering{Child, Owner};
    try {
        Owner->Add(Child);
    } catch (...) {
        Entering = outer;
        throw;
    }
    // An owner whose Add put the child in no cell of its own still answers
    // for it when it comes into its list later.
    if (Entering.Child)
        PutAway(Child, TAwayEntry{Owner, 0, false});
    Entering = outer;
}

// A linked child dies: it is forgotten, then leaves its owner's list.
void LeaveOwner(TKvorObject *Child, TKvorHostObject *Owner)
{
    if (auto &away = AwayTable(); !away.empty())
        if (const auto it = away.find(Child); it != away.end())
            TakeBack(it);
    if (!Owner)
        return;
    const TKvorObject *outer = Leaving;
    Leaving = Child;
    Owner->Remove(Child);
    Leaving = outer;
}
} // namespace

bool TKvorHostObject::OwnChildEnters(const TKvorObject *Child)
{
    if (!Child)
        return false;
    if (Entering.Child == Child && Entering.Owner == this) {
        Entering.Child = nullptr;
        return true;
    }
    if (auto &away = AwayTable(); !away.empty() && HostSlot(this) != 0)
        if (const auto it = away.find(Child); it != away.end() && it->second.Host == this) {
            TakeBack(it);
            return true;
        }
    return false;
}

void TKvorHostObject::ChildDetached(const TKvorObject *Child)
{
    PutAway(Child, TAwayEntry{this, 0, false});
}

std::vector<TKvorObject *> OutsideChildren(const TKvorHostObject *Host)
{
    if (!OutsideCounts().contains(Host))
        return {};
    std::vector<std::pair<quint64, TKvorObject *>> found;
    for (const auto &[child, entry] : AwayTable())
        if (entry.Outside && entry.Host == Host && child->Owner() == Host)
            found.emplace_back(entry.Sequence, const_cast<TKvorObject *>(child));
    std::sort(found.begin(), found.end());
    std::vector<TKvorObject *> children;
    for (const auto &[sequence, child] : found)
        children.push_back(child);
    return children;
}

std::vector<TKvorObject *> OwnedChildren(TKvorHostObject *Host)
{
    std::vector<TKvorObject *> owned;
    for (int k = 0; k < Host->GetCount(); ++k)
        if (TKvorObject *child = Host->GetItems(k); child && child->Owner() == Host)
            owned.push_back(child);
    for (TKvorObject *child : OutsideChildren(Host))
        owned.push_back(child);
    return owned;
}

KVOR_DEFINE_OBJECT_CLASS(TKvorHostObject, TKvorObject)
KVOR_DEFINE_OBJECT_CLASS(TLinkedKvorObject, TKvorObject)
KVOR_DEFINE_OBJECT_CLASS(TLinkedHostObject, TKvorHostObject)

// Registers a walk with its host for the walk's lifetime.
class TKvorHostObject::TWalkGuard
{
public:
    TWalkGuard(TKvorHostObject &Host, TWalk &Walk) : m_host(Host), m_walk(Walk)
    {
        m_walk.Prev = m_host.FWalks;
        m_host.FWalks = &m_walk;
    }
    ~TWalkGuard()
    {
        // Walks end in the reverse order of their start (they nest).
        m_host.FWalks = m_walk.Prev;
    }

private:
    TKvorHostObject &m_host;
    TWalk &m_walk;
};

TKvorHostObject::TKvorHostObject(TKvorHostObject *AOwner) : TKvorObject(AOwner), FShouldDelete(true) {}

TKvorHostObject::TKvorHostObject(TCreateEmpty) : TKvorObject(CreateEmpty) {}

TKvorHostObject::~TKvorHostObject()
{
    ForgetReferences();
    // No change event fires while the object is being destroyed.
    SetOnChange(nullptr);
    SetOnChanging(nullptr);
    TKvorHostObject::Clear();
}

// ---- cells -----------------------------------------------------------------------

void TKvorHostObject::CheckIndex(int Idx) const
{
    if (Idx < 0 || Idx >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Idx));
}

void TKvorHostObject::InsertCell(int Idx, TKvorObject *Item, void *Object, bool Linked)
{
    const TCell cell{Item, Object, Linked || OwnChildEnters(Item)};
    if (size_t(Idx) == FObjects.size())
        FObjects.push_back(cell);
    else
        FObjects.insert(FObjects.begin() + Idx, cell);
    ++FListGeneration;
    HeldEnters(Item);
    for (TWalk *w = FWalks; w; w = w->Prev) {
        if (w->Downward) {
            if (Idx <= w->Next)
                ++w->Next;
        } else {
            if (Idx < w->Next) {
                ++w->Next;
                ++w->End;
            } else if (Idx < w->End) {
                ++w->End;
            }
        }
    }
    if (Item)
        ChildEntered(Item);
}

TKvorHostObject::TCell TKvorHostObject::TakeCell(int Idx)
{
    const TCell cell = FObjects[size_t(Idx)];
    FObjects.erase(FObjects.begin() + Idx);
    ++FListGeneration;
    HeldLeaves(cell.Item);
    for (TWalk *w = FWalks; w; w = w->Prev) {
        if (w->Downward) {
            if (Idx <= w->Next)
                --w->Next;
        } else {
            if (Idx < w->Next)
                --w->Next;
            if (Idx < w->End)
                --w->End;
        }
    }
    if (cell.Item)
        ChildLeft(cell.Item);
    return cell;
}

void TKvorHostObject::SetItems(int Idx, TKvorObject *AObject)
{
    if (Idx < 0 || Idx >= GetCount() || FObjects[size_t(Idx)].Item == AObject)
        return;
    RunInUpdate([&] {
        TCell &cell = FObjects[size_t(Idx)];
        TKvorObject *old = cell.Item;
        if (cell.Linked)
            ChildDetached(old);
        cell.Item = AObject;
        cell.Linked = OwnChildEnters(AObject);
        ++FListGeneration;
        HeldLeaves(old);
        HeldEnters(AObject);
        if (old)
            ChildLeft(old);
        if (AObject)
            ChildEntered(AObject);
    });
}

void *TKvorHostObject::GetObjects(int Idx) const
{
    return Idx >= 0 && Idx < GetCount() ? FObjects[size_t(Idx)].Object : nullptr;
}

void TKvorHostObject::SetObjects(int Idx, void *AObject)
{
    if (Idx < 0 || Idx >= GetCount() || FObjects[size_t(Idx)].Object == AObject)
        return;
    RunInUpdate([&] { FObjects[size_t(Idx)].Object = AObject; });
}

// ---- the operations introduced ---------------------------------------------------

bool TKvorHostObject::FindObject(TKvorObject *AItem, int &Idx)
{
    if (!FOnCompareFunc) {
        Idx = IndexOf(AItem);
        return Idx >= 0;
    }
    int lo = 0;
    int hi = GetCount() - 1;
    bool found = false;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int c = FOnCompareFunc(FObjects[size_t(mid)].Item, AItem);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (FDuplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    Idx = lo;
    return found;
}

void TKvorHostObject::QuickSort(int L, int R)
{
    // The larger part is sorted in the loop, the smaller one by recursion, so
    // the depth stays logarithmic; the exchanges are those of the plain form.
    while (L < R) {
        int I = L;
        int J = R;
        TKvorObject *const P = FObjects[size_t((L + R) / 2)].Item;
        do {
            while (FOnCompareFunc(FObjects[size_t(I)].Item, P) < 0)
                ++I;
            while (FOnCompareFunc(FObjects[size_t(J)].Item, P) > 0)
                --J;
            if (I <= J) {
                if (I != J && FOnCompareFunc(FObjects[size_t(J)].Item, FObjects[size_t(I)].Item) != 0)
                    Exchange(I, J);
                ++I;
                --J;
            }
        } while (I <= J);
        if (J - L < R - I) {
            if (L < J)
                QuickSort(L, J);
            L = I;
        } else {
            if (I < R)
                QuickSort(I, R);
            R = J;
        }
    }
}

void TKvorHostObject::SortItems()
{
    if (FSorted || GetCount() < 2 || !FOnCompareFunc)
        return;
    RunInUpdate([&] {
        QuickSort(0, GetCount() - 1);
        FSorted = true;
    });
}

void TKvorHostObject::SetSorted(bool Value)
{
    if (!FOnCompareFunc)
        Value = false;
    if (Value == FSorted)
        return;
    if (Value)
        SortItems();
    FSorted = Value;
}

bool TKvorHostObject::NeedStoreChild(TKvorObject *AChild)
{
    KVOR_ASSERT(AChild != nullptr, "TKvorHostObject.NeedStoreChild");
    return AChild->IsStreamed();
}

int TKvorHostObject::Add(TKvorObject *AItem)
{
    int idx = -1;
    RunInUpdate([&] {
        idx = GetCount();
        Insert(idx, AItem);
    });
    return idx;
}

int TKvorHostObject::AddObject(TKvorObject *AItem, void *Obj)
{
    int idx = -1;
    RunInUpdate([&] {
        idx = Add(AItem);
        if (idx >= 0)
            SetObjects(idx, Obj);
    });
    return idx;
}

void TKvorHostObject::AddItems(TKvorHostObject *List)
{
    if (!List || List == this)
        return;
    RunInUpdate([&] {
        for (int i = 0; i < List->GetCount(); ++i)
            AddObject(List->GetItems(i), List->GetObjects(i));
    });
}

void TKvorHostObject::Delete(int Idx)
{
    if (Idx < 0 || Idx >= GetCount())
        return;
    RunInUpdate([&] {
        TKvorObject *child = FObjects[size_t(Idx)].Item;
        if (child && child->Owner() == this)
            child->SetOwner(nullptr);
        if (TakeCell(Idx).Linked && child != Leaving)
            ChildDetached(child);
    });
}

void TKvorHostObject::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    RunInUpdate([&] {
        std::swap(FObjects[size_t(Index1)], FObjects[size_t(Index2)]);
        ++FListGeneration;
    });
}

int TKvorHostObject::IndexOf(TKvorObject *AItem)
{
    for (int i = 0; i < GetCount(); ++i)
        if (FObjects[size_t(i)].Item == AItem)
            return i;
    return -1;
}

bool TKvorHostObject::Holds(TKvorObject *AItem)
{
    constexpr int kWalked = 32;
    if (!FHeld) {
        if (GetCount() < kWalked)
            return IndexOf(AItem) >= 0;
        FHeld = std::make_unique<std::unordered_map<const TKvorObject *, int>>();
        for (const TCell &cell : FObjects)
            HeldEnters(cell.Item);
    }
    return AItem && FHeld->contains(AItem);
}

void TKvorHostObject::HeldEnters(const TKvorObject *Item)
{
    if (FHeld && Item)
        ++(*FHeld)[Item];
}

void TKvorHostObject::HeldLeaves(const TKvorObject *Item)
{
    if (!FHeld || !Item)
        return;
    if (const auto held = FHeld->find(Item); held != FHeld->end() && --held->second == 0)
        FHeld->erase(held);
}

int TKvorHostObject::IndexOfObject(void *AObject)
{
    for (int i = 0; i < GetCount(); ++i)
        if (FObjects[size_t(i)].Object == AObject)
            return i;
    return -1;
}

void TKvorHostObject::Insert(int Idx, TKvorObject *AItem)
{
    if (Idx < 0 || Idx > GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Idx));
    RunInUpdate([&] { InsertCell(Idx, AItem, nullptr, false); });
}

void TKvorHostObject::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    const TCell cell = TakeCell(CurIndex);
    InsertCell(NewIndex, cell.Item, cell.Object, cell.Linked);
}

void TKvorHostObject::Remove(TKvorObject *AItem)
{
    RunInUpdate([&] {
        const int idx = IndexOf(AItem);
        if (idx >= 0)
            Delete(idx);
    });
}

TKvorObject *TKvorHostObject::FindItem(qint16 AGroupNo, int AIdent)
{
    for (const TCell &cell : FObjects)
        if (cell.Item && cell.Item->GetGroupNo() == AGroupNo && cell.Item->GetIdentNo() == AIdent)
            return cell.Item;
    return nullptr;
}

void TKvorHostObject::RemoveFromList(TKvorObject *Value)
{
    const int idx = IndexOf(Value);
    if (idx < 0)
        return;
    // Value is known by its address only: the list may name an object that
    // is gone. A linked child of this host stays known as an outside child.
    if (TakeCell(idx).Linked)
        PutAway(Value, TAwayEntry{this, NextOutsideSequence++, true});
}

void TKvorHostObject::SetShouldDelete(bool Value)
{
    if (Value == FShouldDelete)
        return;
    if (GetCount() > 0)
        throw EDataObjError(QStringLiteral("Свойство ShouldDelete не может быть изменено, если список не пуст!"));
    FShouldDelete = Value;
}

bool TKvorHostObject::Equals(const TKvorHostObject *List) const
{
    if (!List || List->GetCount() != GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i)
        if (List->FObjects[size_t(i)].Item != FObjects[size_t(i)].Item)
            return false;
    return true;
}

bool TKvorHostObject::Equals(const TKvorObject *Obj) const
{
    if (!Obj || !Obj->KvorClassType()->InheritsFrom(KvorClassType()))
        return false;
    return Equals(static_cast<const TKvorHostObject *>(Obj));
}

// ---- walks -------------------------------------------------------------------------

template <class F>
TKvorObject *TKvorHostObject::WalkUp(F &&Visit)
{
    TWalk walk{0, GetCount(), false, nullptr};
    TWalkGuard guard(*this, walk);
    while (walk.Next < walk.End && walk.Next < GetCount()) {
        TKvorObject *child = FObjects[size_t(walk.Next)].Item;
        ++walk.Next;
        if (child && Visit(child))
            return child;
    }
    return nullptr;
}

template <class F>
TKvorObject *TKvorHostObject::WalkDown(F &&Visit)
{
    TWalk walk{GetCount() - 1, 0, true, nullptr};
    TWalkGuard guard(*this, walk);
    while (walk.Next >= 0 && walk.Next < GetCount()) {
        TKvorObject *child = FObjects[size_t(walk.Next)].Item;
        --walk.Next;
        if (child && Visit(child))
            return child;
    }
    return nullptr;
}

void TKvorHostObject::ForEach(const TActionProc &Action, void *Arg)
{
    WalkUp([&](TKvorObject *child) {
        Action(child, Arg);
        return false;
    });
}

void TKvorHostObject::ForEachEx(const TActionProcEx &Action, void *Arg)
{
    WalkUp([&](TKvorObject *child) {
        Action(child, Arg);
        return false;
    });
}

TKvorObject *TKvorHostObject::FirstThat(const TCompareFunc &Comp, void *Arg)
{
    return WalkUp([&](TKvorObject *child) { return Comp(child, Arg); });
}

TKvorObject *TKvorHostObject::LastThat(const TCompareFunc &Comp, void *Arg)
{
    return WalkDown([&](TKvorObject *child) { return Comp(child, Arg); });
}

TKvorObject *TKvorHostObject::FirstThatEx(const TCompareFuncEx &Comp, void *Arg)
{
    return WalkUp([&](TKvorObject *child) { return Comp(child, Arg); });
}

TKvorObject *TKvorHostObject::LastThatEx(const TCompareFuncEx &Comp, void *Arg)
{
    return WalkDown([&](TKvorObject *child) { return Comp(child, Arg); });
}

// ---- clearing ------------------------------------------------------------------------

void TKvorHostObject::Clear()
{
    if (FObjects.empty())
        return;
    RunInUpdate([&] {
        for (int i = GetCount() - 1; i >= 0; --i) {
            if (i >= GetCount()) // a freed child took others with it
                continue;
            const TCell cell = TakeCell(i);
            if (!cell.Item)
                continue;
            if (cell.Item->Owner() == this)
                cell.Item->SetOwner(nullptr);
            if (FShouldDelete)
                delete cell.Item;
            else if (cell.Linked)
                ChildDetached(cell.Item);
        }
        FObjects.clear();
        FHeld.reset();
        ++FListGeneration;
    });
}

// ---- information -----------------------------------------------------------------

quint16 TKvorHostObject::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 10:
        Dst.Ref<QString>("TKvorHostObject.GetInfo(10)") = QString();
        return 10;
    case 651:
        Dst.StoreInteger(GetCount(), "TKvorHostObject.GetInfo(651)");
        return 651;
    default:
        return TKvorObject::GetInfo(Dst, Code, I, J);
    }
}

// ---- assignment ------------------------------------------------------------------

void TKvorHostObject::Adopt(TKvorObject *Child)
{
    // A linked child stands at the end already; anything else is added, so
    // that no child built here is left without a list.
    if (GetCount() > 0 && FObjects.back().Item == Child)
        return;
    if (IndexOf(Child) < 0)
        Add(Child);
}

void TKvorHostObject::AssignHead(TKvorObject *Source)
{
    KVOR_ASSERT(Source != nullptr, "TKvorHostObject.AssignHead");
    auto *src = dynamic_cast<TKvorHostObject *>(Source);
    if (!src) {
        TKvorObject::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        FDuplicates = src->FDuplicates;
        FSorted = src->FSorted;
        FShouldDelete = src->FShouldDelete;
    });
}

void TKvorHostObject::AssignTail(TKvorObject *Source)
{
    KVOR_ASSERT(Source != nullptr, "TKvorHostObject.AssignTail");
    auto *src = dynamic_cast<TKvorHostObject *>(Source);
    if (!src) {
        TKvorObject::AssignTail(Source);
        return;
    }
    // Assigning a host to itself would clear the very children it copies.
    if (src == this)
        return;
    const bool shouldDelete = FShouldDelete;
    try {
        RunInUpdate([&] {
            Clear();
            for (int i = 0; i < src->GetCount(); ++i) {
                TKvorObject *from = src->GetItems(i);
                if (!from)
                    continue;
                TKvorObjectClass cls = from->KvorClassType();
                KVOR_ASSERT(cls->Construct != nullptr, "TKvorHostObject.AssignTail");
                TKvorObject *copy = cls->Construct(this);
                Adopt(copy);
                copy->Assign(from);
            }
        });
    } catch (...) {
        FShouldDelete = shouldDelete;
        throw;
    }
    FShouldDelete = shouldDelete;
}

// ---- persistence ---------------------------------------------------------------------

void TKvorHostObject::SaveHeadToStream(TStream &Stream)
{
    WriteInteger(Stream, FDuplicates);
    WriteBoolean(Stream, FSorted);
    WriteBoolean(Stream, FShouldDelete);
}

void TKvorHostObject::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        const qint32 duplicates = ReadInteger(Stream);
        // A damaged file must not leave a value outside the enumeration.
        if (duplicates < dupIgnore || duplicates > dupError)
            RaiseInvalidValue();
        FDuplicates = TDuplicates(duplicates);
        FSorted = ReadBoolean(Stream);
        // Children already present (made by the constructor) keep the owner
        // they have: a stream that says otherwise is damaged, and believing
        // it would leave them unfreed.
        const bool shouldDelete = ReadBoolean(Stream);
        if (shouldDelete != FShouldDelete && !FObjects.empty())
            RaiseInvalidValue();
        FShouldDelete = shouldDelete;
    });
}

void TKvorHostObject::SaveTailToStream(TStream &Stream)
{
    const int count = GetCount();
    WriteInteger(Stream, count);
    if (count <= 0)
        return;
    WriteListBegin(Stream);
    try {
        for (int i = 0; i < GetCount(); ++i) {
            TKvorObject *child = FObjects[size_t(i)].Item;
            if (child && NeedStoreChild(child)) {
                WriteString(Stream, QString::fromLatin1(child->ClassName()));
                child->SaveToStream(Stream);
            }
        }
    } catch (...) {
        WriteListEnd(Stream);
        throw;
    }
    WriteListEnd(Stream);
}

void TKvorHostObject::LoadTailFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        if (ReadInteger(Stream) <= 0)
            return;
        ReadListBegin(Stream);
        Clear();
        // The children of a list are mostly of one class: a name read again,
        // byte for byte, is neither decoded, translated nor looked up again,
        // and no string is copied for it (a host translates a name the same
        // way throughout one list). The stored bytes of the last name are
        // compared where the stream holds them, before anything is copied.
        QString name;
        TKvorFactory factory = nullptr;
        std::string stored, lastStored;
        while (!EndOfList(Stream)) {
            const bool sameClass = factory && Stream.SkipIfNext(lastStored.data(), qint64(lastStored.size()));
            if (!sameClass)
                ReadStoredString(Stream, stored);
            if (!sameClass && (!factory || stored != lastStored)) {
                factory = nullptr;
                lastStored = stored;
                name = TranslateClassName(StoredString(stored));
                // A class this host does not take would be used as what it is not.
                if (const TKvorObjectClass cls = FindKvorClassType(name);
                    cls && !HostTakesChildClass(KvorClassType(), cls))
                    throw EReadError(ForeignChildMessage(this, QString::fromLatin1(cls->Name)));
                if (!name.trimmed().isEmpty())
                    factory = FindKvorClass(name);
            }
            TKvorObject *child = factory ? factory(this) : nullptr;
            if (!child)
                throw EDataObjError(QStringLiteral("Не зарегистрирован класс \"%1\"").arg(name));
            Adopt(child);
            child->LoadFromStream(Stream);
        }
        ReadListEnd(Stream);
    });
}

TKvorObject *TKvorHostObject::CreateNewKvorObject(const QString &AClassName)
{
    if (AClassName.trimmed().isEmpty())
        return nullptr;
    const TKvorFactory factory = FindKvorClass(AClassName);
    return factory ? factory(this) : nullptr;
}

// ---- linked objects ------------------------------------------------------------------

TLinkedKvorObject::TLinkedKvorObject(TKvorHostObject *AOwner) : TKvorObject(AOwner)
{
    EnterOwner(this, FOwner);
}

TLinkedKvorObject::~TLinkedKvorObject()
{
    LeaveOwner(this, FOwner);
}

TLinkedHostObject::TLinkedHostObject(TKvorHostObject *AOwner) : TKvorHostObject(AOwner)
{
    EnterOwner(this, FOwner);
}

TLinkedHostObject::~TLinkedHostObject()
{
    LeaveOwner(this, FOwner);
}

// ---- the class registry ----------------------------------------------------------

namespace {
struct TRegistryEntry {
    QString Name;
    TKvorFactory Factory; // null for a class that is not a data-model object
    TKvorObjectClass Class = nullptr; // null when registered by its factory alone
};

// Class names are matched without regard to case. Stored files spell them as
// they were registered, so every spelling met is kept as well: a look-up by
// that spelling needs no case folding.
struct TSpelledClass {
    TKvorFactory Factory = nullptr;
    TKvorObjectClass Class = nullptr;
};

struct TRegistry {
    QHash<QString, TRegistryEntry> ByUpper;
    QHash<QString, TSpelledClass> BySpelling;
    // Every class registered by its class information. Each subsystem's list
    // runs the lists it builds on first, so most classes come again many times.
    QSet<TKvorObjectClass> Classes;

    // The entry of the upper-case key of the name, now also under the name
    // as spelled.
    void Remember(const QString &Name, const QString &Key)
    {
        const TRegistryEntry entry = ByUpper.value(Key);
        BySpelling.insert(Name, TSpelledClass{entry.Factory, entry.Class});
    }
};

TRegistry &Registry()
{
    static TRegistry registry;
    return registry;
}

// The children a host class takes: classes with their descendants, or
// class names taken exactly.
struct TChildClasses {
    std::vector<TKvorObjectClass> Bases;
    QSet<QByteArray> Names;
};

QHash<TKvorObjectClass, TChildClasses> &ChildClassRegistry()
{
    static QHash<TKvorObjectClass, TChildClasses> registry;
    return registry;
}
} // namespace

bool HostTakesChildClass(TKvorObjectClass Host, TKvorObjectClass Child)
{
    const auto &registry = ChildClassRegistry();
    for (TKvorObjectClass cls = Host; cls; cls = cls->Parent)
        if (const auto it = registry.constFind(cls); it != registry.constEnd())
            return Child && (it->Names.contains(QByteArray(Child->Name)) ||
                             std::any_of(it->Bases.begin(), it->Bases.end(),
                                         [&](TKvorObjectClass base) { return Child->InheritsFrom(base); }));
    return true;
}

void RegisterChildClasses(TKvorObjectClass Host, std::initializer_list<TKvorObjectClass> Children)
{
    KVOR_ASSERT(Host != nullptr && Children.size() > 0, "RegisterChildClasses");
    ChildClassRegistry().insert(Host, TChildClasses{std::vector<TKvorObjectClass>(Children), {}});
}

void RegisterChildClassNames(TKvorObjectClass Host, std::initializer_list<const char *> Children)
{
    KVOR_ASSERT(Host != nullptr && Children.size() > 0, "RegisterChildClassNames");
    TChildClasses classes;
    for (const char *name : Children)
        classes.Names.insert(QByteArray(name));
    ChildClassRegistry().insert(Host, classes);
}

void RegisterKvorClass(const QString &Name, TKvorFactory Factory)
{
    KVOR_ASSERT(!Name.trimmed().isEmpty() && Factory != nullptr, "RegisterKvorClass");
    NoteKvorClassInList(Name);
    TRegistry &registry = Registry();
    const QString key = Name.toUpper();
    const auto it = registry.ByUpper.constFind(key);
    if (it != registry.ByUpper.constEnd()) {
        KVOR_ASSERT(it->Factory == Factory, "RegisterKvorClass: name registered for another class");
        registry.Remember(Name, key);
        return;
    }
    registry.ByUpper.insert(key, TRegistryEntry{Name, Factory});
    registry.Remember(Name, key);
}

void RegisterKvorClass(TKvorObjectClass Class)
{
    KVOR_ASSERT(Class != nullptr && Class->Construct != nullptr, "RegisterKvorClass");
    TRegistry &registry = Registry();
    // Registered before: the same class under the same name changes nothing.
    if (registry.Classes.contains(Class)) {
        NoteKvorClassInList(QString::fromLatin1(Class->Name));
        return;
    }
    const QString name = QString::fromLatin1(Class->Name);
    RegisterKvorClass(name, Class->Construct);
    const QString key = name.toUpper();
    registry.ByUpper[key].Class = Class;
    registry.Remember(name, key);
    // Only once registered: a name taken by another class stays refused.
    registry.Classes.insert(Class);
}

void RegisterKvorClasses(std::span<const TKvorObjectClass> Classes)
{
    for (TKvorObjectClass c : Classes)
        RegisterKvorClass(c);
}

void RegisterKvorClasses(std::initializer_list<TKvorObjectClass> Classes)
{
    RegisterKvorClasses(std::span<const TKvorObjectClass>(Classes.begin(), Classes.size()));
}

void RegisterStreamableClass(const QString &Name)
{
    NoteKvorClassInList(Name);
    TRegistry &registry = Registry();
    const QString key = Name.toUpper();
    if (!registry.ByUpper.contains(key))
        registry.ByUpper.insert(key, TRegistryEntry{Name, nullptr});
    registry.Remember(Name, key);
}

bool IsClassRegistered(const QString &Name)
{
    const TRegistry &registry = Registry();
    return registry.BySpelling.contains(Name) || registry.ByUpper.contains(Name.toUpper());
}

TKvorFactory FindKvorClass(const QString &Name)
{
    const TRegistry &registry = Registry();
    const auto spelled = registry.BySpelling.constFind(Name);
    if (spelled != registry.BySpelling.constEnd())
        return spelled->Factory;
    const auto it = registry.ByUpper.constFind(Name.toUpper());
    return it == registry.ByUpper.constEnd() ? nullptr : it->Factory;
}

TKvorObjectClass FindKvorClassType(const QString &Name)
{
    const TRegistry &registry = Registry();
    const auto spelled = registry.BySpelling.constFind(Name);
    if (spelled != registry.BySpelling.constEnd() && spelled->Class)
        return spelled->Class;
    const auto it = registry.ByUpper.constFind(Name.toUpper());
    return it == registry.ByUpper.constEnd() ? nullptr : it->Class;
}

// ---- an object's questions passed to its owner -----------------------------------

namespace {
template <class... T>
inline void KvorUnused(const T &...)
{
}
} // namespace

TKvorObject *TKvorObject::OwnerObject() const
{
    return FOwner;
}

TKvorObject *TKvorObject::RequireOwner() const
{
    if (!FOwner) [[unlikely]]
        NoOwnerError();
    return FOwner;
}

// ---- default bodies of the table rows ----------------------------------------

// These bodies read the owner field themselves: the range, the dates and the
// other settings asked of a row travel up its owners on every call, and a
// call of the exported owner routines per step is paid through the library's
// symbol table.
#define KVOR_DEFINE_OWNER(Ret, Pre, Name, Params, Args, ...)                                     \
    Ret TKvorObject::Pre##Name Params                                                             \
    {                                                                                            \
        if (!FOwner) [[unlikely]]                                                                \
            NoOwnerError();                                                                      \
        TKvorObject *owner = FOwner;                                                             \
        return owner->Pre##Name Args;                                                            \
    }
#define KVOR_DEFINE_ELSE(Ret, Pre, Name, Params, Args, Fallback)                                 \
    Ret TKvorObject::Pre##Name Params                                                             \
    {                                                                                            \
        if (FOwner) {                                                                            \
            TKvorObject *owner = FOwner;                                                         \
            return owner->Pre##Name Args;                                                        \
        }                                                                                        \
        KvorUnused Args;                                                                         \
        return Fallback;                                                                         \
    }
#define KVOR_DEFINE_NOTIMPL(Ret, Pre, Name, Params, Args, Method)                                \
    Ret TKvorObject::Pre##Name Params                                                             \
    {                                                                                            \
        KvorUnused Args;                                                                         \
        DataNotImplemented(Method);                                                              \
    }
#define KVOR_DEFINE_FIXED(Ret, Pre, Name, Params, Args, Value)                                   \
    Ret TKvorObject::Pre##Name Params                                                             \
    {                                                                                            \
        KvorUnused Args;                                                                         \
        return Value;                                                                            \
    }
#define KVOR_DEFINE_NOTHING(Ret, Pre, Name, Params, Args, ...)                                   \
    Ret TKvorObject::Pre##Name Params { KvorUnused Args; }
#define KVOR_DEFINE_CUSTOM(Ret, Pre, Name, Params, Args, ...)

KVOR_OBJECT_OPERATIONS(KVOR_DEFINE_OWNER, KVOR_DEFINE_ELSE, KVOR_DEFINE_NOTIMPL, KVOR_DEFINE_FIXED,
                       KVOR_DEFINE_NOTHING, KVOR_DEFINE_CUSTOM)
KVOR_OBJECT_FURTHER_OPERATIONS(KVOR_DEFINE_OWNER, KVOR_DEFINE_ELSE, KVOR_DEFINE_NOTIMPL, KVOR_DEFINE_FIXED,
                               KVOR_DEFINE_NOTHING, KVOR_DEFINE_CUSTOM)
