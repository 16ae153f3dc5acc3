/*
 * Keeps a list of messages, each with a date index, an error code and the group and ident numbers
 * of the item it is about. Entries live in slots, and a deleted entry leaves an empty slot, so
 * list indexes and slot numbers differ until Squeeze closes the holes. FCounts is a binary indexed
 * tree over the slots that turns an index into a slot, and FByItem leads from an item to its slots
 * in ascending order. Code that adds, drops or reorders slots must keep both in step. Appending
 * and deleting are cheap, while inserting in the middle rebuilds everything.
 */
#include "core/ErrorLists.h"

#include "core/Exceptions.h"
#include "core/StringLists.h"
#include "core/StringResources.h"
#include "core/TextHelpers.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

TErrorList::~TErrorList()
{
    // Freed without notifications: nobody should hear from a dying list.
    FSlots.clear();
}

// Slots

int TErrorList::SelectSlot(int Index) const
{
    // The smallest slot whose entries up to it number Index + 1.
    const int n = int(FCounts.size()) - 1;
    // The walk starts at the largest power of two not above n and halves it, skipping a block of
    // slots while the block holds fewer entries than are still wanted. With three slots, the
    // middle one empty, FCounts is 0, 1, 1, 1: for Index 1 the first block of two holds one entry
    // and is skipped, the next is not, and the answer is slot 2.
    int step = 1;
    while (step * 2 <= n)
        step *= 2;
    int pos = 0, rest = Index + 1;
    for (; step > 0; step /= 2)
        if (pos + step <= n && FCounts[size_t(pos + step)] < rest) {
            pos += step;
            rest -= FCounts[size_t(pos)];
        }
    // The tree counts from one and the slots from zero, so the number of slots skipped is the slot
    // sought. An Index not below Count() would end one past the last slot, hence the range checks
    // in the callers.
    return pos;
}

void TErrorList::Remember(int Slot)
{
    const TErrorItem &item = *FSlots[size_t(Slot)];
    std::vector<int> &held = FByItem[ItemKey(item.FGroupNo, item.FIdentNo)];
    // Kept ascending, because Forget finds a slot by binary search.
    held.insert(std::lower_bound(held.begin(), held.end(), Slot), Slot);
}

// The key is computed from the item itself, so this must run while the slot is still filled and
// its group and ident still have the values they were remembered under.
void TErrorList::Forget(int Slot)
{
    const TErrorItem &item = *FSlots[size_t(Slot)];
    const auto found = FByItem.find(ItemKey(item.FGroupNo, item.FIdentNo));
    if (found == FByItem.end())
        return;
    std::vector<int> &held = found->second;
    if (const auto at = std::lower_bound(held.begin(), held.end(), Slot); at != held.end() && *at == Slot)
        held.erase(at);
    // A key without slots is removed, so the map holds no empty vectors.
    if (held.empty())
        FByItem.erase(found);
}

// Slot numbers are stored in the map, so any shift or reordering of slots makes it stale and calls
// for this rebuild.
void TErrorList::IndexItems()
{
    FByItem.clear();
    for (int slot = 0; slot < int(FSlots.size()); ++slot)
        if (FSlots[size_t(slot)])
            Remember(slot);
}

void TErrorList::Squeeze()
{
    // Without holes an index and its slot are the same number. Code that uses an index directly on
    // FSlots calls this function first.
    if (FLive == int(FSlots.size()))
        return;
    std::erase_if(FSlots, [](const std::unique_ptr<TErrorItem> &Item) { return !Item; });
    FCounts.assign(FSlots.size() + 1, 0);
    // With every slot filled, a count equals the number of slots it covers, which is the lowest
    // set bit of its position: position 6 covers two slots, position 8 covers eight. Element 0 is
    // unused.
    for (size_t i = 1; i < FCounts.size(); ++i)
        FCounts[i] = int(i & (~i + 1));
    IndexItems();
}

void TErrorList::SqueezeWhenHollow()
{
    const int holes = int(FSlots.size()) - FLive;
    // Closing holes passes over the whole list, so it waits until the holes outnumber the entries:
    // 33 holes beside 32 entries are squeezed, 40 beside 50 are not.
    if (holes > 32 && holes > FLive)
        Squeeze();
}

// Takes over the item and puts it before list position Index, which the callers have checked to
// lie in 0..Count(). The item's group and ident must be set already, since Remember files it under
// them.
TErrorItem &TErrorList::Place(int Index, std::unique_ptr<TErrorItem> Item)
{
    // The reference stays good after the move, because only the pointer changes hands and the item
    // keeps its address.
    TErrorItem &placed = *Item;
    if (Index == FLive) {
        // At the end: one more slot, its count the entries of the slots it covers.
        FSlots.push_back(std::move(Item));
        const size_t i = FSlots.size();
        const size_t low = i & (~i + 1);
        int count = 1;
        // Adds up the counts of the smaller blocks inside the new one. For the eighth slot these
        // are positions 7, 6 and 4; for the sixth only position 5.
        for (size_t j = i - 1; j > i - low; j -= j & (~j + 1))
            count += FCounts[j];
        FCounts.push_back(count);
        ++FLive;
        Remember(int(i - 1));
        return placed;
    }
    // Once the holes are closed, Index can be used as the slot to insert at.
    Squeeze();
    FSlots.insert(FSlots.begin() + Index, std::move(Item));
    ++FLive;
    // The insertion shifts the slots behind it, so the counts and the item map are built anew.
    FCounts.assign(FSlots.size() + 1, 0);
    for (size_t i = 1; i < FCounts.size(); ++i)
        FCounts[i] = int(i & (~i + 1));
    IndexItems();
    return placed;
}

// Empties the slot but leaves the other slot numbers as they are, so a caller can drop several in
// a row and call SqueezeWhenHollow at the end.
void TErrorList::Drop(int Slot)
{
    Forget(Slot);
    FSlots[size_t(Slot)].reset();
    // Takes one off each block that covers the slot. Among eight slots, slot 4 is counted at
    // positions 5, 6 and 8.
    for (size_t i = size_t(Slot) + 1; i < FCounts.size(); i += i & (~i + 1))
        --FCounts[i];
    --FLive;
}

// Adding

int TErrorList::Add(const QString &S)
{
    const int result = Count();
    Insert(result, S);
    return result;
}

void TErrorList::Insert(int Index, const QString &S)
{
    CheckListIndex(Index, Count());
    auto item = std::make_unique<TErrorItem>();
    item->FString = S;
    // The one-based position at the time of insertion; later insertions, moves and deletions here
    // do not renumber it.
    item->FOrder = Index + 1;
    Place(Index, std::move(item));
}

int TErrorList::AddDate(const QString &S, TDateTime ADate)
{
    const int result = Count();
    InsertDate(result, S, ADate);
    return result;
}

void TErrorList::InsertDate(int Index, const QString &S, TDateTime ADate)
{
    InsertDateIndex(Index, S, TruncDays(ADate));
}

int TErrorList::AddDateIndex(const QString &S, int ADateIndex)
{
    const int result = Count();
    InsertDateIndex(result, S, ADateIndex);
    return result;
}

void TErrorList::InsertDateIndex(int Index, const QString &S, int ADateIndex)
{
    Insert(Index, S);
    // The slot is looked up after the insertion, which may have closed holes and changed the slot
    // numbers.
    FSlots[size_t(SlotOf(Index))]->FDate = ADateIndex;
}

int TErrorList::AddDescription(const QString &S, TDateTime ADate, int AErrorCode, int AGroupNo, int AIdentNo)
{
    return AddIndexedDescription(S, TruncDays(ADate), AErrorCode, AGroupNo, AIdentNo);
}

void TErrorList::InsertDescription(int Index, const QString &S, TDateTime ADate, int AErrorCode, int AGroupNo,
                                   int AIdentNo)
{
    InsertIndexedDescription(Index, S, TruncDays(ADate), AErrorCode, AGroupNo, AIdentNo);
}

int TErrorList::AddIndexedDescription(const QString &S, int ADate, int AErrorCode, int AGroupNo, int AIdentNo)
{
    int found = -1;
    // On a hit the listed entry keeps its own date, code and item; the new ones are dropped.
    if (Find(S, found))
        return found; // the text is listed already: answer where
    const int result = Count();
    PlaceDescription(result, S, ADate, AErrorCode, AGroupNo, AIdentNo);
    return result;
}

void TErrorList::InsertIndexedDescription(int Index, const QString &S, int ADate, int AErrorCode, int AGroupNo,
                                          int AIdentNo)
{
    // Checked before the search, so that a bad index is an error even when the text is listed
    // already.
    CheckListIndex(Index, Count());
    int found = -1;
    if (Find(S, found))
        return;
    PlaceDescription(Index, S, ADate, AErrorCode, AGroupNo, AIdentNo);
}

void TErrorList::PlaceDescription(int Index, const QString &S, int ADate, int AErrorCode, int AGroupNo, int AIdentNo)
{
    // The item is filled completely before Place, which files it under its group and ident.
    auto item = std::make_unique<TErrorItem>();
    item->FString = S;
    item->FOrder = Index + 1;
    item->FDate = ADate;
    item->FErrorCode = AErrorCode;
    item->FGroupNo = qint16(AGroupNo);
    item->FIdentNo = qint16(AIdentNo);
    Place(Index, std::move(item));
}

int TErrorList::AddFmtResourse(int ResID, int ADateIndex, const TFormatArgs &Args)
{
    const int result = Count();
    InsertFmtResourse(result, ResID, ADateIndex, Args);
    return result;
}

void TErrorList::InsertFmtResourse(int Index, int ResID, int ADateIndex, const TFormatArgs &Args)
{
    CheckListIndex(Index, Count()); // before the message is assembled
    InsertDateIndex(Index, ResourceMessage(ResID, Args), ADateIndex);
}

int TErrorList::AddFmtDescription(int ResID, int ADateIndex, int AGroupNo, int AIdentNo, const TFormatArgs &Args)
{
    // The resource identifier doubles as the error code of the entry.
    return AddIndexedDescription(ResourceMessage(ResID, Args), ADateIndex, ResID, AGroupNo, AIdentNo);
}

void TErrorList::InsertFmtDescription(int Index, int ResID, int ADateIndex, int AGroupNo, int AIdentNo,
                                      const TFormatArgs &Args)
{
    CheckListIndex(Index, Count());
    InsertIndexedDescription(Index, ResourceMessage(ResID, Args), ADateIndex, ResID, AGroupNo, AIdentNo);
}

namespace {

// A text put in before a full stop may end with one of its own (a currency
// "тыс. руб.", an abbreviated name): the sentence keeps one stop. An
// ellipsis stays as it is.
QString SingleStops(QString Text)
{
    for (qsizetype i = Text.indexOf(u".."); i >= 0; i = Text.indexOf(u"..", i + 1)) {
        // A pair with a further stop before or after it belongs to a longer run and is kept:
        // "руб.." loses one stop, "..." none.
        const bool ellipsis = (i > 0 && Text[i - 1] == u'.') || (i + 2 < Text.size() && Text[i + 2] == u'.');
        if (!ellipsis)
            Text.remove(i, 1);
    }
    return Text;
}

} // namespace

QString TErrorList::ResourceMessage(int ResID, const TFormatArgs &Args)
{
    // The last identifier of ResID's block of ten (floor division, so that a
    // negative identifier stays in its own block).
    const qint64 blockEnd = qint64(ResID) - ((qint64(ResID) % 10 + 10) % 10) + 9;
    QString text;
    // A long message is spread over consecutive identifiers and read up to the first empty string
    // or the end of the block: 1234 reads at most to 1239, and -3 at most to -1.
    for (qint64 id = ResID; id <= blockEnd; ++id) {
        const QString part = LoadResString(int(id));
        if (part.isEmpty())
            break;
        text += part;
    }
    // The parts are joined before formatting, so that the arguments run through the whole message.
    // Stops are reduced last, because it is the arguments that bring in the extra ones.
    return SingleStops(Format(text, Args));
}

// Indexed access

TErrorItem *TErrorList::CheckedItem(int Index, const char *place) const
{
    if (Index < 0 || Index >= Count())
        throw EAssertionFailed(QStringLiteral("Assertion failed: index %1 out of range 0..%2 (TErrorList.%3)")
                                   .arg(Index)
                                   .arg(Count() - 1)
                                   .arg(QLatin1String(place)));
    return FSlots[size_t(SlotOf(Index))].get();
}

// Callers pass Count() as the limit where an entry is inserted, and Count() - 1 where one must
// exist. In an empty list the latter is -1, which refuses every index.
void TErrorList::CheckListIndex(int Index, int limit) const
{
    if (Index < 0 || Index > limit)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

QString TErrorList::GetStrings(int Index) const { return CheckedItem(Index, "GetStrings")->FString; }

void TErrorList::SetStrings(int Index, const QString &Value)
{
    TErrorItem *item = CheckedItem(Index, "SetStrings");
    if (item->FString != Value)
        item->FString = Value;
}

TDateTime TErrorList::GetDates(int Index) const { return CheckedItem(Index, "GetDates")->FDate; }
void TErrorList::SetDates(int Index, TDateTime Value) { CheckedItem(Index, "SetDates")->FDate = TruncDays(Value); }
int TErrorList::GetDateIndices(int Index) const { return CheckedItem(Index, "GetDateIndices")->FDate; }
void TErrorList::SetDateIndices(int Index, int Value) { CheckedItem(Index, "SetDateIndices")->FDate = Value; }
int TErrorList::GetGroupNos(int Index) const { return CheckedItem(Index, "GetGroupNos")->FGroupNo; }
int TErrorList::GetIdentNos(int Index) const { return CheckedItem(Index, "GetIdentNos")->FIdentNo; }

void TErrorList::SetGroupNos(int Index, int Value)
{
    TErrorItem *item = CheckedItem(Index, "SetGroupNos");
    const int slot = SlotOf(Index);
    // The entry leaves the map under its old key and returns under the new one; changing the field
    // first would make Forget look in the wrong place.
    Forget(slot);
    // Narrowed to 16 bits: 70000 would be stored as 4464.
    item->FGroupNo = qint16(Value);
    Remember(slot);
}

void TErrorList::SetIdentNos(int Index, int Value)
{
    TErrorItem *item = CheckedItem(Index, "SetIdentNos");
    const int slot = SlotOf(Index);
    Forget(slot);
    item->FIdentNo = qint16(Value);
    Remember(slot);
}
int TErrorList::GetErrorCode(int Index) const { return CheckedItem(Index, "GetErrorCode")->FErrorCode; }
void TErrorList::SetErrorCode(int Index, int Value) { CheckedItem(Index, "SetErrorCode")->FErrorCode = Value; }
const TErrorItem &TErrorList::Items(int Index) const { return *CheckedItem(Index, "Items"); }

void TErrorList::Delete(int I)
{
    CheckListIndex(I, Count() - 1);
    Drop(SlotOf(I));
    SqueezeWhenHollow();
}

void TErrorList::DeleteEntriesOf(int AGroupNo, int AIdentNo, int FromIndex, int ToIndex, const int *ACode)
{
    // An entry's key is two 16-bit numbers: no entry is about an item outside them.
    if (AGroupNo != qint16(AGroupNo) || AIdentNo != qint16(AIdentNo))
        return;
    const auto found = FByItem.find(ItemKey(AGroupNo, AIdentNo));
    if (found == FByItem.end())
        return;
    // Collected first, because Drop takes slots out of the very vector being read and erases it
    // from the map with its last slot.
    std::vector<int> doomed;
    for (int slot : found->second) {
        const TErrorItem &e = *FSlots[size_t(slot)];
        // Both ends of the date range are included, and a null ACode accepts any error code.
        if (e.FDate >= FromIndex && e.FDate <= ToIndex && (!ACode || e.FErrorCode == *ACode))
            doomed.push_back(slot);
    }
    for (int slot : doomed)
        Drop(slot);
    // Only after the loop: closing holes earlier would renumber the slots still waiting in the
    // list.
    SqueezeWhenHollow();
}

void TErrorList::Clear()
{
    FSlots.clear();
    // One unused element stays, since Place relies on FCounts being one longer than FSlots.
    FCounts.assign(1, 0);
    FLive = 0;
    FByItem.clear();
}

// Searching

int TErrorList::Compare(const TErrorItem *A, const TErrorItem *B) const
{
    // A comparison set from outside governs Sort only; Find keeps to the text order.
    if (FOnCompare)
        return FOnCompare(A, B);
    return CompareRussianText(A->FString, B->FString);
}

// A binary search, dependable only while the entries are in CompareRussianText order; in any other
// order a listed text may be missed. Index is left untouched when nothing is found.
bool TErrorList::Find(const QString &S, int &Index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = CompareRussianText(Entry(mid).FString, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // As hi is already mid - 1, this ends the loop. Among equal texts the answer is
                // the one met first by the search, not necessarily the first in the list.
                lo = mid;
            }
        }
    }
    if (found)
        Index = lo;
    return found;
}

int TErrorList::FirstIndexWhere(const std::function<bool(const TErrorItem &)> &Test) const
{
    // Counts filled slots only, so it is the list index without a lookup in the tree.
    int index = 0;
    for (const auto &item : FSlots) {
        if (!item)
            continue;
        if (Test(*item))
            return index;
        ++index;
    }
    return -1;
}

int TErrorList::IndexOf(const QString &S) const
{
    // Looks at the entries one by one and ignores case, so unlike Find it needs no order.
    return FirstIndexWhere(
        [&](const TErrorItem &Item) { return QString::compare(Item.FString, S, Qt::CaseInsensitive) == 0; });
}

int TErrorList::IndexOfName(const QString &Name) const
{
    return FirstIndexWhere([&](const TErrorItem &Item) {
        const QString &text = Item.FString;
        const qsizetype eq = text.indexOf(u'=');
        // Blanks around the part before the first "=" are ignored: "Name = 5" answers to "Name".
        // An entry without "=" has no name.
        return eq >= 0 && QStringView(text).left(eq).trimmed().compare(Name, Qt::CaseInsensitive) == 0;
    });
}

int TErrorList::IndexOfDate(TDateTime ADate) const
{
    return IndexOfDateIndex(TruncDays(ADate));
}

int TErrorList::IndexOfDateIndex(int Index) const
{
    return FirstIndexWhere([&](const TErrorItem &Item) { return Item.FDate == Index; });
}

int TErrorList::AppendDescription(int Index, int ResID, const TFormatArgs &Args)
{
    // A bad index is answered with -1 here, not with an exception as in the other indexed
    // functions.
    if (Index < 0 || Index >= Count())
        return -1;
    // ResID -1 stands for a ready text in Args, which is added without a resource and without the
    // reduction of stops.
    const QString tail = ResID == -1 ? Format(QStringLiteral("%s"), Args) : ResourceMessage(ResID, Args);
    FSlots[size_t(SlotOf(Index))]->FString += tail;
    return Index;
}

int TErrorList::MinErrorDateIndex() const
{
    if (FLive == 0)
        return -1;
    // Starts from a real entry, so that the -1 of the empty list cannot win as the minimum.
    int result = Entry(0).FDate;
    for (const auto &item : FSlots)
        if (item)
            result = std::min(result, item->FDate);
    return result;
}

// Notifications

void TErrorList::Changed()
{
    if (FUpdateCount == 0 && FOnChange)
        FOnChange(this);
}

void TErrorList::Changing()
{
    if (FUpdateCount == 0 && FOnChanging)
        FOnChanging(this);
}

void TErrorList::BeginUpdate()
{
    // Announced before the count rises, because Changing is silent once it is above zero. Of
    // nested calls only the outermost pair notifies.
    if (FUpdateCount == 0)
        Changing();
    ++FUpdateCount;
}

void TErrorList::EndUpdate()
{
    KVOR_ASSERT(FUpdateCount > 0, "TErrorList.EndUpdate");
    // Lowered before Changed, which stays silent while the count is above zero.
    --FUpdateCount;
    if (FUpdateCount == 0)
        Changed();
}

void TErrorList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckListIndex(CurIndex, Count() - 1);
    CheckListIndex(NewIndex, Count() - 1);
    BeginUpdate();
    // Both indexes are used as slots below, so there must be no holes.
    Squeeze();
    std::unique_ptr<TErrorItem> item = std::move(FSlots[size_t(CurIndex)]);
    FSlots.erase(FSlots.begin() + CurIndex);
    // NewIndex is the final position, counted after the removal: moving 0 to 2 in A, B, C gives B,
    // C, A.
    FSlots.insert(FSlots.begin() + NewIndex, std::move(item));
    // The counts still hold, since every slot is filled before and after; only the item map has
    // gone stale.
    IndexItems();
    EndUpdate();
}

// Sorting

void TErrorList::Exchange(int I, int J)
{
    BeginUpdate();
    std::swap(FSlots[size_t(I)], FSlots[size_t(J)]);
    EndUpdate();
}

void TErrorList::QuickSort(int lo, int hi)
{
    while (lo < hi) {
        int i = lo;
        int j = hi;
        // Held by address and not by slot: exchanges move the owning pointers around, but the
        // pivot item itself stays where it is.
        const TErrorItem *pivot = FSlots[size_t(lo + (hi - lo) / 2)].get();
        do {
            // The bounds only matter to a comparison that contradicts itself;
            // a consistent one stops at the pivot.
            while (i <= hi && Compare(FSlots[size_t(i)].get(), pivot) < 0)
                ++i;
            while (j >= lo && Compare(FSlots[size_t(j)].get(), pivot) > 0)
                --j;
            if (i <= j) {
                // Exchanging an entry with itself would only send needless notifications.
                if (i != j)
                    Exchange(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // With a consistent comparison both sides are smaller than the range;
        // force it for any other so that the sort always ends.
        j = std::min(j, hi - 1);
        i = std::max(i, lo + 1);
        // Recurse into the smaller side and loop on the larger one, which keeps
        // the depth logarithmic.
        if (j - lo < hi - i) {
            QuickSort(lo, j);
            lo = i;
        } else {
            QuickSort(i, hi);
            hi = j;
        }
    }
}

void TErrorList::Sort()
{
    if (FSorted || Count() < 2)
        return;
    Changing();
    // The sort exchanges entries by slot: none may be a hole, and the items'
    // slots are taken anew after it.
    Squeeze();
    QuickSort(0, Count() - 1);
    IndexItems();
    Changed();
}

void TErrorList::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    if (Value)
        Sort();
    // Set after sorting, because Sort returns at once when the flag is already on.
    FSorted = Value;
}

// Copying

void TErrorList::AssignTo(TErrorList *Dest) const
{
    if (!Dest)
        RaiseAssignError(QStringLiteral("nil"));
    // The exact class is required: a descendant of TErrorList is refused too.
    if (typeid(*Dest) != typeid(TErrorList))
        RaiseAssignError(QString::fromLatin1(Dest->ClassName()));
    if (Dest == this)
        return; // clearing the destination would lose the source
    Dest->BeginUpdate();
    try {
        Dest->Clear();
        // Only text and date index are copied, in list order and without holes; error code, group
        // and ident are not carried over.
        for (const auto &item : FSlots)
            if (item)
                Dest->AddDateIndex(item->FString, item->FDate);
    } catch (...) {
        // Balances the destination's BeginUpdate before the exception goes on; otherwise its
        // notifications would stay blocked. The destination keeps what was copied so far.
        Dest->EndUpdate();
        throw;
    }
    Dest->EndUpdate();
}

void TErrorList::AssignTo(TStringList *Dest) const
{
    if (!Dest)
        RaiseAssignError(QStringLiteral("nil"));
    Dest->BeginUpdate();
    try {
        Dest->Clear();
        for (const auto &item : FSlots)
            if (item)
                Dest->Add(item->FString);
    } catch (...) {
        Dest->EndUpdate();
        throw;
    }
    Dest->EndUpdate();
}

void TErrorList::AssignTo(std::nullptr_t) const
{
    RaiseAssignError(QStringLiteral("nil"));
}

void TErrorList::RaiseAssignError(const QString &destClassName) const
{
    // The source class is named first, the destination second.
    throw EConvertError(QStringLiteral("Невозможно присвоить объект класса %1 объекту класса %2")
                            .arg(QString::fromLatin1(ClassName()), destClassName));
}

QString TErrorList::DemangledName(const std::type_info &type)
{
    int status = 0;
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails, the raw type name is the answer.
    const QString result = QString::fromLatin1(status == 0 && name ? name : type.name());
    // The buffer was allocated with malloc by __cxa_demangle and belongs to the caller; after a
    // failure it is null, which free accepts.
    std::free(name);
    return result;
}
