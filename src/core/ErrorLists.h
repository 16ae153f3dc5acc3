#pragma once
// Error lists: the problems found in a variant's data (a failed check, a missing
// value, a balance that does not close). They are not exceptions: each family
// keeps one list of errors and one of warnings, and the problems window and the
// statement windows read them back with their period, item key and code.
//
// Texts sort and are searched without regard to case by the Russian alphabet
// (CompareRussianText): ё sorts with е, not after я. The collation is the
// program's own, not the machine's, so the order is the same on every
// computer; two texts compare equal only when they differ in case alone (ё and
// е still differ), so the duplicate check of the description entries never
// merges different messages.

#include "core/DateSerials.h"
#include "core/FormatStrings.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

class TStringList;

// One entry; owned by its list.
struct TErrorItem {
    QString FString;        // the message text
    qint32 FDate = 0;       // whole day number or period index: the caller decides which
    qint32 FErrorCode = 0;  // error code; the resource identifier for resource messages
    qint16 FGroupNo = 0;    // key of the item the message is about, 0 when none
    qint16 FIdentNo = 0;
    qint32 FOrder = 0;      // insertion position + 1 at the time of insertion (not kept up to date)
};

using TFormatArgs = std::vector<TFormatArg>;

class TErrorList
{
public:
    using TNotifyEvent = std::function<void(TErrorList *Sender)>;
    // Negative, 0 or positive as Item1 sorts before, with or after Item2.
    using TErrorCompare = std::function<int(const TErrorItem *Item1, const TErrorItem *Item2)>;

    TErrorList() = default;
    TErrorList(const TErrorList &) = delete;
    TErrorList &operator=(const TErrorList &) = delete;
    virtual ~TErrorList();

    virtual const char *ClassName() const { return "TErrorList"; }

    int Count() const { return FLive; }

    // Adding: each Add... inserts at Count through its Insert... twin and
    // returns the position. Insert positions run from 0 to Count (else
    // EListError); every insert sets FOrder to Index + 1.
    int Add(const QString &S);
    void Insert(int Index, const QString &S);
    int AddDate(const QString &S, TDateTime ADate);
    void InsertDate(int Index, const QString &S, TDateTime ADate);
    int AddDateIndex(const QString &S, int ADateIndex);
    void InsertDateIndex(int Index, const QString &S, int ADateIndex);
    // The description forms refuse a text that Find finds already; Add...
    // then answers the index of the entry holding it.
    int AddDescription(const QString &S, TDateTime ADate, int AErrorCode, int AGroupNo, int AIdentNo);
    void InsertDescription(int Index, const QString &S, TDateTime ADate, int AErrorCode, int AGroupNo,
                           int AIdentNo);
    int AddIndexedDescription(const QString &S, int ADate, int AErrorCode, int AGroupNo, int AIdentNo);
    void InsertIndexedDescription(int Index, const QString &S, int ADate, int AErrorCode, int AGroupNo,
                                  int AIdentNo);
    // Texts from the string resources (ResourceMessage), formatted with Args.
    int AddFmtResourse(int ResID, int ADateIndex, const TFormatArgs &Args);
    void InsertFmtResourse(int Index, int ResID, int ADateIndex, const TFormatArgs &Args);
    int AddFmtDescription(int ResID, int ADateIndex, int AGroupNo, int AIdentNo, const TFormatArgs &Args);
    void InsertFmtDescription(int Index, int ResID, int ADateIndex, int AGroupNo, int AIdentNo,
                              const TFormatArgs &Args);

    // Indexed access; an index outside 0..Count-1 raises EAssertionFailed.
    QString GetStrings(int Index) const;
    void SetStrings(int Index, const QString &Value); // replaces only a (case-sensitively) different text
    TDateTime GetDates(int Index) const;
    void SetDates(int Index, TDateTime Value);        // truncated to whole days
    int GetDateIndices(int Index) const;
    void SetDateIndices(int Index, int Value);
    int GetGroupNos(int Index) const;
    void SetGroupNos(int Index, int Value);
    int GetIdentNos(int Index) const;
    void SetIdentNos(int Index, int Value);
    int GetErrorCode(int Index) const;
    void SetErrorCode(int Index, int Value);
    const TErrorItem &Items(int Index) const;
    // Entry Index, 0..Count-1, unchecked: for a walk over the whole list (an
    // evaluation clears each row's problems of the periods it works out).
    const TErrorItem &Entry(int Index) const { return *FSlots[size_t(SlotOf(Index))]; }

    void Delete(int I);       // EListError outside 0..Count-1
    virtual void Clear();
    // Deletes the entries about the item (AGroupNo, AIdentNo) whose FDate
    // lies in FromIndex..ToIndex and, when ACode is given, whose code is
    // *ACode: the list a walk deleting them one by one leaves, found through
    // the item's own entries rather than a walk over the list.
    void DeleteEntriesOf(int AGroupNo, int AIdentNo, int FromIndex, int ToIndex, const int *ACode);

    // Binary search of S over the texts (which it assumes in ascending
    // order): true and the first matching index in Index when found; Index is
    // left alone otherwise.
    bool Find(const QString &S, int &Index) const;
    int IndexOf(const QString &S) const;
    // First entry of the form "Name=..." whose trimmed name equals Name.
    int IndexOfName(const QString &Name) const;
    int IndexOfDate(TDateTime ADate) const;
    int IndexOfDateIndex(int Index) const;

    // Appends the resource message ResID formatted with Args to the text of
    // entry Index, or, for ResID -1, the first argument as text. Answers Index,
    // or -1 (and changes nothing) for an index outside the list.
    int AppendDescription(int Index, int ResID, const TFormatArgs &Args);
    // The smallest FDate; -1 for an empty list.
    int MinErrorDateIndex() const;

    void BeginUpdate();
    void EndUpdate();
    void Move(int CurIndex, int NewIndex);

    // Sorts by OnCompare, else by text; does nothing while Sorted is set.
    virtual void Sort();
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);

    // Copies the texts and date fields into another list of exactly this
    // class (codes and keys are not copied), or the texts into a string list.
    // Any other destination raises EConvertError.
    void AssignTo(TErrorList *Dest) const;
    void AssignTo(TStringList *Dest) const;
    void AssignTo(std::nullptr_t) const;
    template <class T>
        requires(!std::is_base_of_v<TStringList, T> && !std::is_same_v<T, TErrorList>)
    void AssignTo(T *Dest) const
    {
        RaiseAssignError(Dest ? ClassNameOf(*Dest) : QStringLiteral("nil"));
    }

    const TNotifyEvent &OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    const TNotifyEvent &OnChanging() const { return FOnChanging; }
    void SetOnChanging(TNotifyEvent Value) { FOnChanging = std::move(Value); }
    const TErrorCompare &OnCompare() const { return FOnCompare; }
    void SetOnCompare(TErrorCompare Value) { FOnCompare = std::move(Value); }

    // The message of a resource identifier: the texts of ResID and of the
    // identifiers after it up to the end of its block of ten (1234 reads 1234
    // to 1239), up to the first missing one, joined and formatted with Args.
    static QString ResourceMessage(int ResID, const TFormatArgs &Args);

protected:
    virtual void Changed();
    virtual void Changing();

private:
    template <class T>
    static QString ClassNameOf(const T &object)
    {
        if constexpr (requires { object.ClassName(); })
            return QString::fromLatin1(object.ClassName());
        else
            return DemangledName(typeid(object));
    }
    static QString DemangledName(const std::type_info &type);
    [[noreturn]] void RaiseAssignError(const QString &destClassName) const;

    TErrorItem *CheckedItem(int Index, const char *place) const;
    // The slot of entry Index (0..Count-1).
    int SlotOf(int Index) const { return FLive == int(FSlots.size()) ? Index : SelectSlot(Index); }
    int SelectSlot(int Index) const;
    // The index of the first entry that passes Test; -1 when none does.
    int FirstIndexWhere(const std::function<bool(const TErrorItem &)> &Test) const;
    // Puts a description entry at Index (0..Count), S known to be no duplicate.
    void PlaceDescription(int Index, const QString &S, int ADate, int AErrorCode, int AGroupNo, int AIdentNo);
    // Puts a new entry at Index and answers it.
    TErrorItem &Place(int Index, std::unique_ptr<TErrorItem> Item);
    // Deletes the entry in Slot, leaving a hole.
    void Drop(int Slot);
    // Takes the holes out once they are as many as the entries.
    void SqueezeWhenHollow();
    void Squeeze();
    void IndexItems();
    static quint32 ItemKey(int GroupNo, int IdentNo) { return (quint32(quint16(GroupNo)) << 16) | quint16(IdentNo); }
    void Remember(int Slot);
    void Forget(int Slot);
    void CheckListIndex(int Index, int limit) const;
    int Compare(const TErrorItem *A, const TErrorItem *B) const;
    void QuickSort(int lo, int hi);
    void Exchange(int I, int J);

    // The entries in their order, with a hole where one was deleted until the
    // holes are taken out; FLive counts the entries. FCounts is a Fenwick tree
    // over the slots (1 for an entry, 0 for a hole, from index 1), so that the
    // slot of an entry's index is found in logarithmic time while there are
    // holes; FByItem keeps the slots of each item's entries in ascending order.
    std::vector<std::unique_ptr<TErrorItem>> FSlots;
    std::vector<int> FCounts{0};
    int FLive = 0;
    std::unordered_map<quint32, std::vector<int>> FByItem;
    int FUpdateCount = 0;
    bool FSorted = false;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
    TErrorCompare FOnCompare;
};
