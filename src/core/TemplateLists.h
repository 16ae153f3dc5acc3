#pragma once
// The program's own generic ordered list. Every index is checked, every
// change is bracketed so that one outermost change announces itself exactly
// once before (OnChanging) and once after (OnChange), and the notification
// hook hears of each element that leaves the list, so that a derived list can
// own its elements. Only deletion notifies; adding, replacing, exchanging and
// moving do not.
//
// A derived list that frees its elements in Notify must call Clear() in its
// own destructor: the base destructor can no longer reach the derived hook.

#include "core/Exceptions.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

KVOR_DECLARE_EXCEPTION(EArgumentException, Exception)

enum TIntListNotification { ilnAdded, ilnExtracted, ilnDeleted };

// The most elements (and slots) a list may hold.
inline constexpr int kMaxTemplateListSize = 134217727;

// The texts of the list's errors; %d is the offending index or size.
QString ListIndexErrorText();
QString ListCapacityErrorText();
QString ListCountErrorText();
// Raises EListError with the message formatted with the number.
[[noreturn]] void RaiseTemplateListError(const QString &message, qint64 data);

template <typename T>
class TemplateList;

template <typename T>
using TIntListNotifyEvent = std::function<void(TemplateList<T> *sender, const T &item,
                                               TIntListNotification action)>;
// Negative when item1 sorts first.
template <typename T>
using TIntListSortCompare = std::function<int(const T &item1, const T &item2)>;

template <typename T>
class TemplateList
{
public:
    using TNotifyEvent = std::function<void(TemplateList<T> *sender)>;

    TemplateList() = default;
    virtual ~TemplateList() { Clear(); }
    TemplateList(const TemplateList &) = delete;
    TemplateList &operator=(const TemplateList &) = delete;

    int Count() const { return int(FList.size()); }
    void SetCount(int newCount)
    {
        if (newCount < 0 || newCount > kMaxTemplateListSize)
            Error(ListCountErrorText(), newCount);
        // No update of its own: each deletion announces itself, so a derived
        // list hears of every element as it goes.
        if (newCount > Capacity())
            SetCapacity(newCount);
        if (newCount > Count()) {
            FList.resize(std::size_t(newCount), T{});
        } else {
            while (Count() > newCount)
                Delete(Count() - 1);
        }
    }
    int Capacity() const { return int(FList.capacity()); }
    void SetCapacity(int newCapacity)
    {
        if (newCapacity < Count() || newCapacity > kMaxTemplateListSize)
            Error(ListCapacityErrorText(), newCapacity);
        if (newCapacity == Capacity())
            return;
        BeginUpdate();
        if (newCapacity > Capacity())
            FList.reserve(std::size_t(newCapacity));
        else
            FList.shrink_to_fit();
        EndUpdate();
    }

    const T &Get(int index) const
    {
        CheckIndex(index, Count());
        return FList[std::size_t(index)];
    }
    const T &operator[](int index) const { return Get(index); }
    void Put(int index, const T &item)
    {
        CheckIndex(index, Count());
        BeginUpdate();
        FList[std::size_t(index)] = item;
        EndUpdate();
    }

    int Add(const T &item)
    {
        Insert(Count(), item);
        return Count() - 1;
    }
    void Insert(int index, const T &item)
    {
        CheckIndex(index, Count() + 1);
        if (Count() >= kMaxTemplateListSize)
            Error(ListCountErrorText(), qint64(Count()) + 1);
        BeginUpdate();
        FList.insert(FList.begin() + index, item);
        EndUpdate();
    }
    void Delete(int index)
    {
        CheckIndex(index, Count());
        BeginUpdate();
        struct Guard { TemplateList *l; ~Guard() { l->EndUpdate(); } } guard{this};
        T item = std::move(FList[std::size_t(index)]);
        FList.erase(FList.begin() + index);
        Notify(item, ilnDeleted);
    }
    // The index the item had, or -1 (and no change at all) when it is absent.
    int Remove(const T &item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }
    void Clear()
    {
        if (FList.empty() && FList.capacity() == 0)
            return;
        BeginUpdate();
        struct Guard { TemplateList *l; ~Guard() { l->EndUpdate(); } } guard{this};
        while (!FList.empty())
            Delete(Count() - 1);
        std::vector<T>().swap(FList);
    }

    const T &First() const { return Get(0); }
    const T &Last() const { return Get(Count() - 1); }

    void Exchange(int index1, int index2)
    {
        CheckIndex(index1, Count());
        CheckIndex(index2, Count());
        BeginUpdate();
        std::swap(FList[std::size_t(index1)], FList[std::size_t(index2)]);
        EndUpdate();
    }
    void Move(int curIndex, int newIndex)
    {
        if (curIndex == newIndex)
            return;
        CheckIndex(newIndex, Count());
        CheckIndex(curIndex, Count());
        BeginUpdate();
        T item = std::move(FList[std::size_t(curIndex)]);
        FList.erase(FList.begin() + curIndex);
        FList.insert(FList.begin() + newIndex, std::move(item));
        EndUpdate();
    }
    int IndexOf(const T &item) const
    {
        const auto it = std::find(FList.begin(), FList.end(), item);
        return it == FList.end() ? -1 : int(it - FList.begin());
    }
    void Sort(const TIntListSortCompare<T> &compare)
    {
        if (FList.empty())
            return;
        BeginUpdate();
        struct Guard { TemplateList *l; ~Guard() { l->EndUpdate(); } } guard{this};
        // A merge sort stays inside the array even when a comparer is not a
        // strict ordering.
        std::stable_sort(FList.begin(), FList.end(),
                         [&](const T &a, const T &b) { return compare(a, b) < 0; });
    }

    void BeginUpdate()
    {
        if (FUpdateCount == 0)
            Changing();
        ++FUpdateCount;
    }
    void EndUpdate()
    {
        if (FUpdateCount <= 0)
            return;
        --FUpdateCount;
        if (FUpdateCount == 0)
            Changed();
    }
    int UpdateCount() const { return FUpdateCount; }

    TIntListNotifyEvent<T> NotifyEvent;
    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;

    typename std::vector<T>::const_iterator begin() const { return FList.begin(); }
    typename std::vector<T>::const_iterator end() const { return FList.end(); }

    [[noreturn]] static void Error(const QString &message, qint64 data)
    {
        RaiseTemplateListError(message, data);
    }

protected:
    virtual void Notify(const T &item, TIntListNotification action)
    {
        if (NotifyEvent)
            NotifyEvent(this, item, action);
    }
    virtual void Changing()
    {
        if (FUpdateCount == 0 && OnChanging)
            OnChanging(this);
    }
    virtual void Changed()
    {
        if (FUpdateCount == 0 && OnChange)
            OnChange(this);
    }

private:
    static void CheckIndex(int index, int limit)
    {
        if (index < 0 || index >= limit)
            Error(ListIndexErrorText(), index);
    }

    std::vector<T> FList;
    int FUpdateCount = 0;
};

// Walks a list from the first element: MoveNext answers true while there is a
// next element and then stays at the last one.
template <typename T>
class TemplateEnum
{
public:
    explicit TemplateEnum(const TemplateList<T> *source) : Source(source)
    {
        if (!Source)
            throw EArgumentException(QStringLiteral("Nothing to enumerate!"));
    }
    bool MoveNext()
    {
        if (ElemNo >= Source->Count() - 1)
            return false;
        ++ElemNo;
        return true;
    }
    const T &GetCurrent() const { return Source->Get(ElemNo); }
    void Reset() { ElemNo = -1; }

    int ElemNo = -1;
    const TemplateList<T> *Source;
};

template <typename T>
TemplateEnum<T> GetEnumerator(const TemplateList<T> &list)
{
    return TemplateEnum<T>(&list);
}
