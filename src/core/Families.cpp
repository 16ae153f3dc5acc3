/*
 * Keeps the items of one section of a variant in an owning list, links them into a tree where the
 * section needs one, and finds sections by number for the manager. Searches by group and ident
 * share one hash of list positions, which is rebuilt when the list generation moves; tree linking
 * and joins depend on it. Problems reported for items gather in two lists made on first use. After
 * loading, parents are unknown until Parse has sorted and linked the list. A modification goes up
 * to the owner as a message, and families watching that number mark themselves modified on
 * receiving it.
 */
#include "core/Families.h"

#include "core/ChildClasses.h"
#include "core/ClassCasts.h"
#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/PrivateMessages.h"

#include <algorithm>

KVOR_DEFINE_OBJECT_CLASS(TFamily, TLinkedHostObject)
KVOR_DEFINE_OBJECT_CLASS(TTreeFamily, TFamily)
KVOR_DEFINE_ABSTRACT_OBJECT_CLASS(TGlbFamily, TFamily)
KVOR_DEFINE_OBJECT_CLASS(TFamilyManager, TKvorHostObject)

std::function<void(TKvorItem *Item)> ItemExpandHook;

namespace {

// Items nest no deeper than this when a stream links them; the items of a
// deeper chain (a damaged file) stay at the top level.
constexpr int kMaxTreeDepth = 256;

// The numbers of the families whose problems count even when the setup hides
// the entry "Прочие".
bool AlwaysCountsProblems(int FamilyNo)
{
    switch (FamilyNo) {
    case 8:
    case 104:
    case 105:
    case 126:
    case 127:
    case 128:
        return true;
    default:
        return false;
    }
}

// Both period bounds are inclusive and a null ACode matches every code. Only the pair -1, -1 means
// all items; one -1 alone still goes to the search by key.
void ClearEntries(TErrorList *List, int AGroup, int AIdent, int FromIndex, int ToIndex, const int *ACode)
{
    if (!List)
        return;
    // An item's problems are found among its own; every item's by a walk.
    if (AGroup != -1 || AIdent != -1) {
        List->DeleteEntriesOf(AGroup, AIdent, FromIndex, ToIndex, ACode);
        return;
    }
    // Runs backwards because a deletion moves the later entries down: going forwards, deleting
    // entry 3 would bring entry 4 to position 3 and the loop would step over it.
    for (int i = List->Count() - 1; i >= 0; --i) {
        const TErrorItem &e = List->Entry(i);
        if (e.FDate < FromIndex || e.FDate > ToIndex)
            continue;
        if (ACode && e.FErrorCode != *ACode)
            continue;
        List->Delete(i);
    }
}

// The order is applied once: the comparison is exchanged while sorting is off, switching sorting
// on orders the entries, and the list then gets its earlier comparison back.
void SortEntries(TErrorList *List)
{
    if (!List)
        return;
    const TErrorList::TErrorCompare previous = List->OnCompare();
    List->SetSorted(false);
    List->SetOnCompare([](const TErrorItem *A, const TErrorItem *B) {
        if (A->FDate != B->FDate)
            return A->FDate < B->FDate ? -1 : 1;
        if (A->FGroupNo != B->FGroupNo)
            return A->FGroupNo < B->FGroupNo ? -1 : 1;
        if (A->FIdentNo != B->FIdentNo)
            return A->FIdentNo < B->FIdentNo ? -1 : 1;
        // Insertion order settles ties, so several entries of one item in one period stay in the
        // order they were reported.
        return A->FOrder < B->FOrder ? -1 : A->FOrder > B->FOrder ? 1 : 0;
    });
    List->SetSorted(true);
    List->SetOnCompare(previous);
}

QString EntryText(const TErrorList *List, int Idx)
{
    return List && Idx >= 0 && Idx < List->Count() ? List->GetStrings(Idx) : QString();
}

} // namespace

// ---- TFamily ----------------------------------------------------------------------------

TFamily::TFamily(TKvorHostObject *AOwner) : TLinkedHostObject(AOwner)
{
    FRange = AOwner ? AOwner->GetRange() : 0;
}

TFamily::~TFamily()
{
    FErrList.reset();
    FWarnList.reset();
}

// Zero stands for "no root item", which is the answer of any family that does not override
// GetRootItem.
qint16 TFamily::GetItemGroupNo()
{
    TKvorItem *root = GetRootItem();
    return root ? root->GetGroupNo() : qint16(0);
}

// Dest loses its items first, so it must be another family than this one; otherwise the source
// would be emptied before the copying starts.
void TFamily::CloneItems(TFamily *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TFamily.CloneItems");
    Dest->Clear();
    int order = 0;
    // Reorder does nothing in this class; a derived family can renumber its items here, before the
    // copies take over their numbers.
    Reorder(order);
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *item = GetItems(i))
            CloneItemInto(Dest, item);
}

void TFamily::CloneItemInto(TFamily *Dest, TKvorObject *Item)
{
    TKvorObject *copy = Dest->CreateNewKvorObject(QString::fromLatin1(Item->ClassName()));
    KVOR_ASSERT(copy != nullptr, "TFamily.CloneItems: class not registered");
    // Creation may already have entered the copy in the list. Adding it only when absent keeps one
    // entry for each object.
    if (Dest->IndexOf(copy) < 0)
        Dest->Add(copy);
    Item->CloneTo(copy);
}

// The class name goes before the item's data so that a reader knows which class to create. A
// skipped item leaves no trace in the stream, not even its name.
void TFamily::SaveOneChild(TKvorObject *Item, TStream &Stream)
{
    if (!NeedStoreChild(Item))
        return;
    WriteString(Stream, QString::fromLatin1(Item->ClassName()));
    Item->SaveToStream(Stream);
}

void TFamily::PrepareJoin(TJoinStruct *P)
{
    P->Field6 = 0;
}

namespace {
// Both halves pass through quint16 to stop sign extension. Group 2 with ident -1 gives 0x0002FFFF;
// widened directly, the -1 would set the upper bits too and wipe out the group.
quint32 ItemKey(qint16 AGroupNo, qint16 AIdentNo)
{
    return quint32(quint16(AGroupNo)) << 16 | quint16(AIdentNo);
}

// The rows of a family as what the key look-ups read of them: every link of
// a variant is found through these when it is opened.
TItemStub *AsKeyedRow(TKvorObject *Item)
{
    thread_local TClassCast<TItemStub> asStub;
    return asStub(Item);
}
} // namespace

// Inserting an existing key replaces its value, so with one key at positions 7 and 2, position 7
// is stored first and 2 overwrites it. Rows that are not TItemStub get no entry and cannot be
// found by key.
void TFamily::RebuildKeyIndex()
{
    FKeyIndex.clear();
    FKeyIndex.reserve(GetCount());
    // From the last to the first, so that of equal keys the first one stays.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (TItemStub *item = AsKeyedRow(GetItems(i)))
            FKeyIndex.insert(ItemKey(item->GetGroupNo(), item->GetIdentNo()), i);
    // Marks which state of the list the positions belong to. The member starts at the greatest
    // 64-bit value, so the first search finds a difference and builds the index.
    FKeyIndexGeneration = ListGeneration();
}

// Only a hit is checked against the item itself; a miss under an unchanged generation is final and
// costs one look-up. Code that changes a key therefore has to advance the list generation for the
// new key to be found reliably.
int TFamily::FindItemIndex(qint16 AGroupNo, qint16 AIdentNo)
{
    if (FKeyIndexGeneration != ListGeneration())
        RebuildKeyIndex();
    const auto it = FKeyIndex.constFind(ItemKey(AGroupNo, AIdentNo));
    if (it == FKeyIndex.constEnd())
        return -1;
    // The index names a position; the item there must still have the key.
    TItemStub *item = AsKeyedRow(GetItems(*it));
    if (item && item->GetGroupNo() == AGroupNo && item->GetIdentNo() == AIdentNo)
        return *it;
    // A key was written without telling the family: look again afresh.
    RebuildKeyIndex();
    // These positions were taken from the list a moment ago, so they need no second check.
    const auto again = FKeyIndex.constFind(ItemKey(AGroupNo, AIdentNo));
    return again == FKeyIndex.constEnd() ? -1 : *again;
}

// A missing key arrives here as index -1, for which GetItems is relied on to give null. A row that
// has the key but is no TKvorItem also comes back as null.
TKvorItem *TFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    thread_local TClassCast<TKvorItem> asRow;
    return asRow(GetItems(FindItemIndex(AGroupNo, AIdentNo)));
}

TKvorItem *TFamily::FindItemByCode(qint16 AGroupNo, const QString &ACode)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!item)
            continue;
        const qint16 g = item->GetGroupNo();
        // With AGroupNo 6, groups 2, 3, 4 and 6 qualify. Group 1 shares no bit with it, and group
        // 10 shares one but lies above it.
        if ((g & AGroupNo) != 0 && g <= AGroupNo && item->GetCharCode() == ACode)
            return item;
    }
    return nullptr;
}

qint16 TFamily::GetNextUserIdent(qint16 Mask)
{
    // Starting at 255 makes 256 the first ident given out, whatever lower idents exist: idents 12
    // and 300 lead to 301, 12 alone to 256. Mask is compared for equality here, not bit by bit as
    // in FindItemByCode.
    int greatest = 255;
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TItemStub *>(GetItems(i));
        if (item && (Mask == 0 || item->GetGroupNo() == Mask))
            greatest = std::max<int>(greatest, item->GetIdentNo());
    }
    // An ident past 32767 would wrap to a negative number and collide with other keys.
    if (greatest >= 32767)
        throw EDataObjError(
            QStringLiteral("Нет свободного номера для новой статьи: номер 32767 уже занят (группа %1)").arg(Mask));
    return qint16(greatest + 1);
}

void TFamily::Parse()
{
    DataNotImplemented("Parse");
}

void TFamily::ClearAllData(int FromIndex, int ToIndex)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *item = dynamic_cast<TKvorItem *>(GetItems(i)))
            item->ClearAllData(FromIndex, ToIndex);
}

// The restriction concerns only plans of etAGRO enterprises. There, one flag excludes an item
// while ECXN applies and the other while it does not; an item with neither flag passes in both
// cases.
bool TFamily::CanCloneItem(TKvorItem *Item)
{
    if (GetEntType() != etAGRO || !GetIsPlan())
        return true;
    if (GetAgroWithECXN())
        return !Item->EcoFlagSet(efNOECXN);
    return !Item->EcoFlagSet(efONLYAGROECXN);
}

// ---- object-model operations ------------------------------------------------------

void TFamily::SaveToStream(TStream &Stream)
{
    // Gives a derived family the chance to renumber its items before they are written.
    int order = 0;
    Reorder(order);
    TLinkedHostObject::SaveToStream(Stream);
}

// A stored range of 0 means that none was known at construction, so the inherited answer is used
// instead.
int TFamily::GetRange()
{
    return FRange != 0 ? FRange : TLinkedHostObject::GetRange();
}

// Only a change to true is passed on; clearing the flag stays within the family.
void TFamily::DoSetModified(bool Value)
{
    if (Value == FModified)
        return;
    // Stored before the owner is told. If two families watch each other and the message comes
    // back, the family is already marked and the test above ends the round.
    FModified = Value;
    if (!Value || !FOwner)
        return;
    SetDirty(true);
    FOwner->SetModified(true);
    FOwner->Perform(VmFamilyModified, quint16(FIdentNo), intptr_t(this));
}

bool TFamily::HandleMessage(TMessage &M)
{
    // The limit is tested before the number is narrowed: 300 cut to eight bits would be 44 and
    // pass for family 44. The message counts as handled even when its number is not watched.
    if (M.Msg != VmFamilyModified)
        return TLinkedHostObject::HandleMessage(M);
    // Only numbers 0..255 can be watched.
    if (M.WParam <= 255 && GetWatchedFamilies().Contains(quint8(M.WParam)))
        SetModified(true);
    return true;
}

// Ignored during a load, where LoadHeadFromStream writes the field itself.
void TFamily::SetIdentNo(qint16 Value)
{
    if (Value == FIdentNo || GetLoading())
        return;
    RunInUpdate([&] { FIdentNo = Value; });
}

// AfterDirtyCleared runs only on a real change from dirty to clean, not on clearing a family that
// is already clean.
void TFamily::DoSetDirty(bool Value)
{
    if (Value == FDirty)
        return;
    FDirty = Value;
    if (!Value)
        AfterDirtyCleared();
}

int TFamily::DoGetRowCount()
{
    if (GetLoading())
        return 0;
    // While storing, the rows count only if OnStore agrees; loading is tested first and always
    // gives 0.
    if (GetStoring())
        return OnStore() ? GetCount() : 0;
    return GetCount();
}

namespace {
// The order of the tests decides. A fact family named in the hidden set shows 0 even if its number
// is one that always counts. After that, a 0 in the set hides the remaining families: family 5
// then shows 0, while a plan family 8 still shows its full count. The entries themselves are
// untouched.
int ProblemCount(TFamily *Family, const TErrorList *List)
{
    if (!List)
        return 0;
    const int number = Family->GetFamilyNo();
    if (Family->GetIsFact() && number >= 0 && number <= 255 && ProblemsHiddenFamilies.Contains(quint8(number)))
        return 0;
    if (AlwaysCountsProblems(number))
        return List->Count();
    return ProblemsHiddenFamilies.Contains(0) ? 0 : List->Count();
}
} // namespace

int TFamily::DoGetErrorCount()
{
    return ProblemCount(this, FErrList.get());
}

int TFamily::DoGetWarningCount()
{
    return ProblemCount(this, FWarnList.get());
}

TSysCharSet TFamily::DoGetAddOptions()
{
    return RequireOwner()->GetAddOptions();
}

// From another family only the ident is added to the inherited head; priority, flags and problem
// lists stay as they are. A source that is no family supplies the inherited part alone.
void TFamily::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TFamily *>(Source);
    if (!src) {
        TLinkedHostObject::AssignHead(Source);
        return;
    }
    RunInUpdate([&] {
        TLinkedHostObject::AssignHead(Source);
        FIdentNo = src->FIdentNo;
    });
}

// Reads in the order SaveHeadToStream writes: the inherited head, then the ident. A change to one
// needs the same change in the other.
void TFamily::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TLinkedHostObject::LoadHeadFromStream(Stream);
        // A family always owns its items; a stream that says otherwise is damaged.
        if (!ShouldDelete()) {
            // Ownership may be switched on only while the list is empty, since items already
            // present were added when the family was not to free them.
            if (GetCount() > 0)
                RaiseInvalidValue();
            SetShouldDelete(true);
        }
        FIdentNo = qint16(ReadInteger(Stream));
    });
}

void TFamily::SaveHeadToStream(TStream &Stream)
{
    TLinkedHostObject::SaveHeadToStream(Stream);
    WriteInteger(Stream, FIdentNo);
}

void TFamily::SaveTailToStream(TStream &Stream)
{
    // The count includes items SaveOneChild skips: readers go by the end marker.
    const int count = GetCount();
    WriteInteger(Stream, count);
    // An empty family writes just its count, without list markers.
    if (count <= 0)
        return;
    WriteListBegin(Stream);
    try {
        for (int i = 0; i < GetCount(); ++i)
            if (TKvorObject *item = GetItems(i))
                SaveOneChild(item, Stream);
    } catch (...) {
        // Closes the list even when an item fails to save, then lets the original exception go on.
        WriteListEnd(Stream);
        throw;
    }
    WriteListEnd(Stream);
}

// Dest may be of this class or one derived from it, which is what makes the static cast valid;
// null gets the same error as a wrong class. Only items are copied, as the head belongs to
// AssignHead.
void TFamily::CloneTo(TKvorObject *Dest)
{
    if (!Dest || !Dest->KvorClassType()->InheritsFrom(KvorClassType()))
        InvalidCastError(Dest, this);
    auto *dest = static_cast<TFamily *>(Dest);
    dest->RunInUpdate([&] { CloneItems(dest); });
}

// The list appears with the first error; until then the counting, clearing and reading methods
// treat the null pointer as an empty list.
int TFamily::AddError(int FormatId, int Period, TFormatArgs Args)
{
    if (!FErrList)
        FErrList = std::make_unique<TErrorList>();
    return FErrList->AddFmtResourse(FormatId, Period, Args);
}

int TFamily::AddWarning(int FormatId, int Period, TFormatArgs Args)
{
    if (!FWarnList)
        FWarnList = std::make_unique<TErrorList>();
    return FWarnList->AddFmtResourse(FormatId, Period, Args);
}

int TFamily::AddErrorDescription(int FormatId, int Period, qint16 GroupNo, qint16 IdentNo, TFormatArgs Args)
{
    if (!FErrList)
        FErrList = std::make_unique<TErrorList>();
    return FErrList->AddFmtDescription(FormatId, Period, GroupNo, IdentNo, Args);
}

int TFamily::AddWarningDescription(int FormatId, int Period, qint16 GroupNo, qint16 IdentNo, TFormatArgs Args)
{
    if (!FWarnList)
        FWarnList = std::make_unique<TErrorList>();
    return FWarnList->AddFmtDescription(FormatId, Period, GroupNo, IdentNo, Args);
}

void TFamily::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TFamily.JoinTo");
    // CanJoin is false in this class, so a family that does not override it leaves the destination
    // alone without an error.
    if (!CanJoin())
        return;
    PrepareJoin(P);
    // Items of another family class would be joined into the wrong rows: stop
    // before anything of the destination changes.
    auto *dest = dynamic_cast<TFamily *>(P->Dest);
    if (!dest || dest->KvorClassType() != KvorClassType())
        throw EDataObjError(QStringLiteral("Не совпадают типы семейства источника и приемника"));
    // Each item gets the caller's record with its own destination: a copy of
    // the base part would drop what a derived record carries (the dates of a
    // dated join).
    struct TRestoreDest {
        TJoinStruct *P;
        TKvorObject *Dest;
        ~TRestoreDest() { P->Dest = Dest; }
    } restore{P, P->Dest};
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!item)
            continue;
        // The destination family is held in a local variable because this assignment replaces
        // P->Dest for each item. Items without a counterpart are passed over; none is created. The
        // guard above restores the caller's value even if an item's join throws.
        P->Dest = dest->FindItemWord(item->GetGroupNo(), item->GetIdentNo());
        if (P->Dest)
            item->JoinTo(P);
    }
}

bool TFamily::HasData(int I)
{
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *item = GetItems(i); item && item->HasData(I))
            return true;
    return false;
}

TKvorObject *TFamily::FindItem(qint16 AGroupNo, int AIdent)
{
    // The range is checked before narrowing, because 65537 would otherwise become ident 1 and find
    // a different item.
    if (AIdent < 0 || AIdent > 32767)
        return nullptr;
    return FindItemWord(AGroupNo, qint16(AIdent));
}

// A family number of 0 means this family, and an empty item key means the family itself. For
// family 12, (12, 0, 0) gives the family, (0, 3, 7) its item (3, 7), and (9, 3, 7) goes to the
// inherited search. Three zeros name nothing and give null.
TKvorObject *TFamily::SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    if (AFamilyNo == 0 && AGroupNo == 0 && AIdentNo == 0)
        return nullptr;
    if (AFamilyNo != 0 && AFamilyNo != FIdentNo)
        return TLinkedHostObject::SearchObject(AFamilyNo, AGroupNo, AIdentNo);
    if (AGroupNo != 0 || AIdentNo != 0)
        return FindItemWord(AGroupNo, AIdentNo);
    return this;
}

int TFamily::MinErrorDateIndex()
{
    if (FErrList && FErrList->Count() > 0)
        return FErrList->MinErrorDateIndex();
    // Without errors the answer lies one above the range, 13 for a range of 12, so it does not
    // lower a minimum taken over several families. Warnings have no influence.
    return GetRange() + 1;
}

// ---- error and warning lists ---------------------------------------------------------

TKvorItem *TFamily::GetChildren(int Idx)
{
    TKvorObject *child = GetItems(Idx);
    if (!child)
        return nullptr;
    auto *item = dynamic_cast<TKvorItem *>(child);
    // An object of another class is reported as a bad cast, so that it is not mistaken for an
    // empty position.
    if (!item)
        InvalidCastError(child, this);
    return item;
}

QString TFamily::GetErrors(int Idx) const
{
    return EntryText(FErrList.get(), Idx);
}

QString TFamily::GetWarnings(int Idx) const
{
    return EntryText(FWarnList.get(), Idx);
}

void TFamily::ClearErrors()
{
    if (FErrList)
        FErrList->Clear();
}

void TFamily::ClearWarnings()
{
    if (FWarnList)
        FWarnList->Clear();
}

void TFamily::ClearErrorsIn(int AGroup, int AIdent, int FromIndex, int ToIndex)
{
    ClearEntries(FErrList.get(), AGroup, AIdent, FromIndex, ToIndex, nullptr);
}

void TFamily::ClearWarningsIn(int AGroup, int AIdent, int FromIndex, int ToIndex)
{
    ClearEntries(FWarnList.get(), AGroup, AIdent, FromIndex, ToIndex, nullptr);
}

void TFamily::ClearErrorsWithCode(int AGroup, int AIdent, int ACode, int FromIndex, int ToIndex)
{
    ClearEntries(FErrList.get(), AGroup, AIdent, FromIndex, ToIndex, &ACode);
}

void TFamily::ClearWarningsWithCode(int AGroup, int AIdent, int ACode, int FromIndex, int ToIndex)
{
    ClearEntries(FWarnList.get(), AGroup, AIdent, FromIndex, ToIndex, &ACode);
}

void TFamily::SortErrors()
{
    SortEntries(FErrList.get());
}

void TFamily::SortWarnings()
{
    SortEntries(FWarnList.get());
}

// Extends an existing entry, so an error must have been added before; the list is not created
// here.
int TFamily::AppendError(int Index, int ResID, const TFormatArgs &Args)
{
    KVOR_ASSERT(FErrList != nullptr, "TFamily.AppendError");
    return FErrList->AppendDescription(Index, ResID, Args);
}

int TFamily::AppendWarning(int Index, int ResID, const TFormatArgs &Args)
{
    KVOR_ASSERT(FWarnList != nullptr, "TFamily.AppendWarning");
    return FWarnList->AppendDescription(Index, ResID, Args);
}

// ---- TTreeFamily ---------------------------------------------------------------------

TTreeFamily::TTreeFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    SetOnCompareFunc(CompareItemOrders);
}

// Each item has its own child list and comparison, which the order of the flat list does not
// reach. The lists are filled by ParseList, so this has to run after it.
void TTreeFamily::ResortSubitems(const TCompareItemsFuncEx &Compare)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TKvorHostObject *>(GetItems(i));
        if (!item)
            continue;
        item->SetSorted(false);
        item->SetOnCompareFunc(Compare);
        item->SetSorted(true);
    }
}

void TTreeFamily::ParseList()
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!item)
            continue;
        TKvorItem *parent = FindItemWord(item->GetParentGroupNo(), item->GetParentIdentNo());
        if (!parent)
            continue;
        // Parent numbers that lead back to the item itself come from a damaged
        // file: the item stays at the top level.
        bool loop = false;
        // Climbs through the links made so far. If A names B and B names A, A goes under B first;
        // for B the climb from A reaches B itself and the link is refused. An item naming itself
        // is caught at the first step. Refusing such links also keeps every later climb finite.
        for (TKvorItem *p = parent; p && !loop; p = p->GetParent())
            loop = p == item;
        if (!loop)
            item->SetParent(parent);
    }
    // A chain deeper than any real tree would exhaust the recursive walks.
    for (int i = 0; i < GetCount(); ++i) {
        auto *item = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!item)
            continue;
        int depth = 0;
        // Counting stops at 257, so an item with 256 ancestors stays and one with more is
        // detached. A detached item shortens the chain of everything below it, and items visited
        // later are measured from that new top.
        for (TKvorItem *p = item->GetParent(); p && depth <= kMaxTreeDepth; p = p->GetParent())
            ++depth;
        if (depth > kMaxTreeDepth)
            item->SetParent(nullptr);
    }
}

void TTreeFamily::Parse()
{
    ParseTree(true);
}

// Sorting comes before linking because the key index holds list positions, and the sorted order
// decides which of two items with equal keys becomes the parent. The hook runs on linked items
// with sorted children.
void TTreeFamily::ParseTree(bool InitItems)
{
    RunInUpdate([&] {
        SortItems();
        ParseList();
        ResortSubitems(CompareItemOrders);
        if (ItemExpandHook)
            for (int i = 0; i < GetCount(); ++i)
                if (auto *item = dynamic_cast<TKvorItem *>(GetItems(i)))
                    ItemExpandHook(item);
        // With InitItems false the condition fails at once and no item is initialised.
        for (int i = GetCount() - 1; InitItems && i >= 0; --i)
            DoInitItem(GetItems(i), nullptr);
    });
}

void TTreeFamily::AssignStdItem(qint16 AGroupNo, qint16 AIdentNo, TKvorItem *&Item)
{
    // Written before the check, so after a failure the caller's pointer is null and not a leftover
    // from an earlier call.
    Item = FindItemWord(AGroupNo, AIdentNo);
    if (!Item)
        throw EDataObjError(QStringLiteral("%1.AssignStdItem: не найдена стандартная статья(%2, %3)")
                                .arg(QString::fromLatin1(ClassName()))
                                .arg(AGroupNo)
                                .arg(AIdentNo));
}

// ---- TGlbFamily and TFamilyManager ---------------------------------------------------------

int TGlbFamily::DoGetRowCount()
{
    // Unlike the base family, this ignores loading and storing. FDefaultRows is 0 unless a derived
    // class sets it.
    return GetCount() > 0 ? GetCount() : FDefaultRows;
}

// The first family with the number wins. The manager's list may hold only families, and the
// assertion checks this for each entry passed on the way.
TFamily *TFamilyManager::FamilyOf(qint16 AFamilyNo)
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *family = dynamic_cast<TFamily *>(GetItems(i));
        KVOR_ASSERT(family != nullptr, "TFamilyManager.SearchObject");
        if (family->GetIdentNo() == AFamilyNo)
            return family;
    }
    return nullptr;
}

// Here 0 is looked up like any other family number; it does not stand for "this one" as in
// TFamily::SearchObject.
TKvorObject *TFamilyManager::SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    TFamily *family = FamilyOf(AFamilyNo);
    if (!family)
        return nullptr;
    if (AGroupNo == 0 && AIdentNo == 0)
        return family;
    return family->FindItem(AGroupNo, AIdentNo);
}

// TFamily itself answers null to this search, so results come only from families that override it.
TKvorObject *TFamilyManager::SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex)
{
    TFamily *family = FamilyOf(AFamilyNo);
    return family ? family->SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex) : nullptr;
}

// Families with 0, 3 and 5 rows give 1 + 3 + 5 = 9.
int TFamilyManager::DoGetRowCount()
{
    int rows = 0;
    for (int i = 0; i < GetCount(); ++i)
        if (TKvorObject *family = GetItems(i))
            rows += std::max(1, family->GetRowCount());
    return rows;
}

// ---- an item's calls on the family that owns it ---------------------------------------

TFamily *TKvorItem::OwnerFamily() const
{
    // Looks at the direct owner, not at the parent in the tree; an owner that is not a family
    // gives null.
    thread_local TClassCast<TFamily> asFamily;
    return asFamily(FOwner);
}

TKvorItem *TKvorItem::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    TFamily *family = OwnerFamily();
    KVOR_ASSERT(family != nullptr, "TKvorItem.FindItemWord");
    return family->FindItemWord(AGroupNo, AIdentNo);
}

// The item passes its own current key, so entries recorded under an earlier key are not matched.
// RequireOwner is called only for its check, and an owner that is not a family is passed over
// quietly.
void TKvorItem::ClearErrorsIn(int FromIndex, int ToIndex)
{
    RequireOwner();
    if (TFamily *family = OwnerFamily())
        family->ClearErrorsIn(GetGroupNo(), GetIdentNo(), FromIndex, ToIndex);
}

void TKvorItem::ClearWarningsIn(int FromIndex, int ToIndex)
{
    RequireOwner();
    if (TFamily *family = OwnerFamily())
        family->ClearWarningsIn(GetGroupNo(), GetIdentNo(), FromIndex, ToIndex);
}

void TKvorItem::ClearErrorsWithCode(int ACode, int FromIndex, int ToIndex)
{
    RequireOwner();
    if (TFamily *family = OwnerFamily())
        family->ClearErrorsWithCode(GetGroupNo(), GetIdentNo(), ACode, FromIndex, ToIndex);
}
