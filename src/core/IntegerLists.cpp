/*
 * Keeps 32-bit integers in a vector and puts each insertion through a range check and a duplicate
 * rule before the vector changes. Text parsing, copying and stream loading all feed Add, so they
 * obey the settings in force at that moment. FSorted selects how IndexOf searches, and the
 * duplicate rule relies on that search. Clear drops the values but keeps the settings.
 */
#include "core/IntegerLists.h"

#include "core/Exceptions.h"

#include <algorithm>

void TIntegerList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

void TIntegerList::CheckRange(qint32 Value) const
{
    // Equal bounds mean no limit, so the default 0..0 accepts any value; with 1..5 a 6 raises.
    if (FMin != FMax && (Value < FMin || Value > FMax))
        throw EOutOfRange(QStringLiteral("Value must be within %1..%2").arg(FMin).arg(FMax));
}

int TIntegerList::CheckDuplicate(qint32 Value) const
{
    // Under dupAccept the search is skipped, so adding costs no look-up.
    if (FDuplicates != dupIgnore && FDuplicates != dupError)
        return -1;
    const int index = IndexOf(Value);
    if (index < 0)
        return -1;
    if (FDuplicates == dupError)
        throw EListError(QStringLiteral("Повторение значения %1").arg(Value));
    return index;
}

void TIntegerList::Insert(int Index, qint32 Value)
{
    CheckRange(Value);
    // An ignored duplicate returns before Index is looked at, so a bad index goes unreported in
    // that case.
    if (CheckDuplicate(Value) >= 0)
        return;
    if (Index < 0 || Index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    FList.insert(FList.begin() + Index, Value);
}

int TIntegerList::Add(qint32 Value)
{
    CheckRange(Value);
    const int existing = CheckDuplicate(Value);
    if (existing >= 0)
        return existing;
    FList.push_back(Value);
    return Count() - 1;
}

void TIntegerList::AddIntegers(const TIntegerList *List)
{
    // The count is taken once, so adding a list to itself doubles it at most.
    const int n = List->Count();
    for (int i = 0; i < n; ++i)
        Add(List->FList[size_t(i)]);
}

void TIntegerList::SetItem(int Index, qint32 Value)
{
    CheckRange(Value);
    CheckIndex(Index);
    FList[size_t(Index)] = Value;
}

qint32 TIntegerList::GetItem(int Index) const
{
    CheckIndex(Index);
    return FList[size_t(Index)];
}

void TIntegerList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TIntegerList::Remove(qint32 N)
{
    const int index = IndexOf(N);
    if (index >= 0)
        Delete(index);
}

void TIntegerList::Clear()
{
    FList.clear();
}

void TIntegerList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

// NewIndex is the position after the removal: moving 0 to 2 in {1, 2, 3} gives {2, 3, 1}. Equal
// indexes return before any bounds check.
void TIntegerList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    const qint32 value = FList[size_t(CurIndex)];
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, value);
}

int TIntegerList::IndexOf(qint32 N) const
{
    if (FSorted) {
        int index;
        return FindValue(N, index) ? index : -1;
    }
    // The last match, as the list has always answered.
    for (int i = Count() - 1; i >= 0; --i)
        if (FList[size_t(i)] == N)
            return i;
    return -1;
}

// Halving search that needs ascending values. Index receives the match or, when there is none, the
// place where Value would keep the order: 25 in {10, 20, 20, 30} gives 3.
bool TIntegerList::FindValue(qint32 Value, int &Index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (FList[size_t(mid)] < Value) {
            lo = mid + 1;
        } else {
            // A match also moves hi down, so under dupAccept the search goes on to the first of
            // equal values: 20 in {10, 20, 20, 30} is met at 1, then 0 is ruled out and Index is
            // 1.
            hi = mid - 1;
            if (FList[size_t(mid)] == Value) {
                found = true;
                // Without accepted duplicates any match will do: lo = mid now exceeds hi, which
                // ends the loop with Index on it.
                if (FDuplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    Index = lo;
    return found;
}

void TIntegerList::SortValues()
{
    if (!FSorted && Count() > 1)
        std::sort(FList.begin(), FList.end());
}

void TIntegerList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // Sorting must come before the flag is set, because SortValues does nothing once FSorted is
    // true.
    if (Value)
        SortValues();
    FSorted = Value;
}

void TIntegerList::SetMin(qint32 Value)
{
    if (Value == FMin)
        return;
    // The values are tested before either bound changes, so a refusal leaves the range as it was.
    if (std::any_of(FList.begin(), FList.end(), [&](qint32 v) { return v < Value; }))
        throw EOutOfRange(QStringLiteral("Unable to set new minimum value.\rList contains values below %1").arg(Value));
    FMin = Value;
    // The other bound is dragged along to keep FMin <= FMax: with 0..10, a minimum of 20 gives
    // 20..20, which CheckRange reads as no limit until the maximum is raised.
    if (FMax < FMin)
        FMax = FMin;
}

void TIntegerList::SetMax(qint32 Value)
{
    if (Value == FMax)
        return;
    if (std::any_of(FList.begin(), FList.end(), [&](qint32 v) { return v > Value; }))
        throw EOutOfRange(QStringLiteral("Unable to set new maximum value.\rList contains values above %1").arg(Value));
    FMax = Value;
    if (FMax < FMin)
        FMin = FMax;
}

bool TIntegerList::Equals(const TIntegerList *List) const
{
    // Compares values and their order only; the settings play no part, and a null list is unequal.
    return List && FList == List->FList;
}

void TIntegerList::Assign(TStreamable *Source)
{
    auto *source = dynamic_cast<TIntegerList *>(Source);
    if (!source) {
        TStreamable::Assign(Source);
        return;
    }
    // Assigning a list to itself would clear it before copying.
    if (source == this)
        return;
    Clear();
    // The settings are copied before the values because Add checks each value against them.
    FDuplicates = source->FDuplicates;
    FMin = source->FMin;
    FMax = source->FMax;
    FSorted = source->FSorted;
    AddIntegers(source);
}

QString TIntegerList::AsString() const
{
    QString result;
    for (size_t i = 0; i < FList.size(); ++i) {
        if (i > 0)
            result += QLatin1StringView(", ");
        result += QString::number(FList[i]);
    }
    return result;
}

void TIntegerList::SetAsString(const QString &Value)
{
    // Every run of the digits 0..9 is a value; anything else (minus signs
    // included) only separates runs.
    Clear();
    const qsizetype n = Value.size();
    qsizetype i = 0;
    while (i < n) {
        if (Value[i] < u'0' || Value[i] > u'9') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && Value[i] >= u'0' && Value[i] <= u'9')
            ++i;
        const QStringView run = QStringView(Value).mid(start, i - start);
        bool ok = false;
        const int v = run.toInt(&ok);
        // A run beyond 32 bits, such as 2147483648, raises here; the old values are already gone
        // and the runs before it stay added.
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(run));
        Add(v);
    }
}

void TIntegerList::LoadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        // The settings go straight into the fields; the values then pass
        // through Add, so the rules just read apply to them.
        FDuplicates = TDuplicates(ReadInteger(Stream));
        FMin = ReadInteger(Stream);
        FMax = ReadInteger(Stream);
        FSorted = ReadBoolean(Stream);
        ReadListBegin(Stream);
        Clear();
        while (!EndOfList(Stream))
            Add(ReadInteger(Stream));
        ReadListEnd(Stream);
    });
}

void TIntegerList::SaveToStream(TStream &Stream)
{
    // The order of these writes must match the reads in LoadFromStream. No count is stored; the
    // list end marker stops the loading loop.
    WriteInteger(Stream, FDuplicates);
    WriteInteger(Stream, FMin);
    WriteInteger(Stream, FMax);
    WriteBoolean(Stream, FSorted);
    WriteListBegin(Stream);
    for (qint32 v : FList)
        WriteInteger(Stream, v);
    WriteListEnd(Stream);
}
