/*
 * Keeps a list of dates as whole day numbers between two bounds and generates such a list in steps
 * of a year, a quarter or a month. The base class edits, checks and saves, and reaches its
 * subclass through the virtual Clear, Sort and RaiseIndexError. A fresh set of periods needs an
 * emptied list, then the bounds, then the time type; that last step fills the list and sets the
 * bounds again from the dates it made. The sorted flag decides how a date is searched for, and the
 * base date is computed on first use and kept until Clear.
 */
#include "core/DateManagers.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"

#include <algorithm>

namespace {

[[noreturn]] void ListIndexError(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// A value with no calendar date decodes to three zeros and gives "00.00.0000 "; 5 March 2021 gives
// "05.03.2021 ".
QString DateRangeText(TDateTime Value)
{
    // The program shows these dates in the Russian short form, points between
    // the parts; the trailing blank belongs to the message texts.
    int y = 0, m = 0, d = 0;
    DecodeDate(Value, y, m, d);
    return QStringLiteral("%1.%2.%3 ")
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(y, 4, 10, QLatin1Char('0'));
}

TDateManager::TDateManager() = default;

// ---- TDateList ------------------------------------------------------------------------------------

void TDateList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        RaiseIndexError(Index);
}

void TDateList::CheckRange(TDateTime Value) const
{
    // Equal bounds (both unset included) accept any date.
    if (FMin == FMax)
        return;
    // Dates are whole days: the time of day of Value does not count.
    const qint32 d = TruncDays(Value);
    if (d < FMin || d > FMax)
        throw EDateOutOfRange(QStringLiteral("Значение должно лежать в диапазоне от %1 до %2.")
                                  .arg(DateRangeText(FMin), DateRangeText(FMax)));
}

void TDateList::SetSorted(bool Value)
{
    if (Value == FSorted)
        return;
    // Sorting happens only on the change from unsorted to sorted; switching the flag off leaves
    // the dates in their present order.
    if (Value)
        Sort();
    FSorted = Value;
}

void TDateList::SetDate(int Index, TDateTime Value)
{
    CheckRange(Value);
    CheckIndex(Index);
    FList[size_t(Index)] = TruncDays(Value);
}

int TDateList::Add(TDateTime Value)
{
    const int index = Count();
    Insert(index, Value);
    return index;
}

void TDateList::AddDays(const TDateList &Other)
{
    const int n = Other.Count();
    // Dates are read by index, not by iterator, because Add may reallocate FList when Other is
    // this same list. Each date goes through the range check of Add, so a refused one ends the
    // copy with the earlier dates already added.
    for (int i = 0; i < n; ++i)
        Add(Other.FList[size_t(i)]);
}

void TDateList::Delete(int Index)
{
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

void TDateList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

void TDateList::Insert(int Index, TDateTime Value)
{
    CheckRange(Value);
    // Count itself is a valid place here, unlike in CheckIndex: Add relies on it to append.
    if (Index < 0 || Index > Count())
        RaiseIndexError(Index);
    FList.insert(FList.begin() + Index, TruncDays(Value));
}

void TDateList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    const qint32 date = FList[size_t(CurIndex)];
    // NewIndex is the final position, counted after the removal: moving 0 to 2 in {5, 6, 7} leaves
    // {6, 7}, then inserts at the end and gives {6, 7, 5}.
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, date);
}

void TDateList::ReplaceDates(TDuplicates Duplicates, qint32 Lo, qint32 Hi, bool Sorted, TTimeType TimeType,
                             std::vector<qint32> Dates)
{
    RunInUpdate([&] {
        // The virtual Clear runs first, so a subclass also drops what it derived from the old
        // dates, such as the base date of TDateManager.
        Clear();
        FDuplicates = Duplicates;
        FMin = Lo;
        FMax = Hi;
        FSorted = Sorted;
        FTimeType = TimeType;
        FList = std::move(Dates);
    });
}

void TDateList::CopyDates(const TDateList &Source)
{
    if (&Source != this)
        ReplaceDates(Source.FDuplicates, Source.FMin, Source.FMax, Source.FSorted, Source.FTimeType, Source.FList);
}

void TDateList::SaveDates(TStream &Stream)
{
    // LoadFromStream reads these values in exactly this order, so a change here needs the same
    // change there.
    WriteInteger(Stream, FDuplicates);
    WriteInteger(Stream, FMin);
    WriteInteger(Stream, FMax);
    WriteBoolean(Stream, FSorted);
    WriteInteger(Stream, FTimeType);
    WriteListBegin(Stream);
    try {
        for (qint32 date : FList)
            WriteInteger(Stream, date);
    } catch (...) {
        WriteListEnd(Stream);
        throw;
    }
    WriteListEnd(Stream);
}

// ---- TDateManager ---------------------------------------------------------------------------------

void TDateManager::RaiseIndexError(int Index) const
{
    ListIndexError(Index);
}

TDateTime TDateManager::SingularDate()
{
    // Zero means not computed yet. The base date lies one period before the first item: with
    // quarters and a first item of 1 January 2020 it is 1 October 2019.
    if (FSingularDate == 0) {
        if (FList.empty())
            ListIndexError(0);
        FSingularDate = IncMonth(FList.front(), -int(MonthsInPeriod[FTimeType]));
    }
    return FSingularDate;
}

TDateTime TDateManager::GetDate(int Ndx)
{
    if (Ndx == -1)
        return SingularDate();
    if (Ndx < 0 || Ndx >= GetCount())
        throw Exception(QStringLiteral("Индекс даты %1 выходит за допустимый диапазон!").arg(Ndx));
    return FList[size_t(Ndx)];
}

void TDateManager::SetMin(TDateTime Value)
{
    const qint32 d = TruncDays(Value);
    if (d == FMin)
        return;
    // Item 0 is the base period, one step before the first period, and may lie
    // before the minimum. Dates are whole days, so they are compared with the
    // day of the new bound, not with its time of day.
    for (size_t i = 1; i < FList.size(); ++i)
        if (FList[i] < d)
            throw EDateOutOfRange(QStringLiteral("Невозможно установить новое значение минимума. \n"
                                                 "В списке содержатся значения меньше, чем %1.")
                                      .arg(DateRangeText(Value)));
    FMin = d;
    FTimeType = ttNONE;
    // The other bound follows so that the two do not cross: with bounds 100 and 200, a minimum of
    // 250 gives 250 and 250, and equal bounds accept any date.
    if (FMax < d)
        FMax = d;
}

void TDateManager::SetMax(TDateTime Value)
{
    const qint32 d = TruncDays(Value);
    if (d == FMax)
        return;
    // Item 0 is tested too, unlike in SetMin: the base period may lie before the minimum but not
    // after the maximum.
    for (qint32 date : FList)
        if (date > d)
            throw EDateOutOfRange(QStringLiteral("Невозможно установить новое значение максимума. \n"
                                                 "В списке содержатся значения больше, чем %1.")
                                      .arg(DateRangeText(Value)));
    FMax = d;
    FTimeType = ttNONE;
    if (d < FMin)
        FMin = d;
}

// For 25 in {10, 20, 30} the search passes 20, stops before 30 and answers false with Index 2, the
// place to insert. For 20 in {20, 20, 20} it meets the middle item first: dupAccept goes on to the
// left and gives Index 0, the other modes stop at Index 1.
bool FindSortedDay(const std::vector<qint32> &Days, qint32 Day, TDuplicates Duplicates, int &Index)
{
    int lo = 0;
    int hi = int(Days.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        // The unsigned sum cannot overflow where a sum of two large ints could.
        const int mid = int((unsigned(lo) + unsigned(hi)) / 2);
        if (Days[size_t(mid)] < Day) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (Days[size_t(mid)] == Day) {
                found = true;
                // With hi already at mid - 1, setting lo to mid ends the loop at this item.
                if (Duplicates != dupAccept)
                    lo = mid;
            }
        }
    }
    Index = lo;
    return found;
}

bool TDateManager::FindDate(int &Index, TDateTime Date) const
{
    return FindSortedDay(FList, TruncDays(Date), FDuplicates, Index);
}

void TDateManager::SetTimeType(TTimeType Value)
{
    // With no dates and a bound missing there is nothing to generate from.
    if (FList.empty() && (FMin == 0 || FMax == 0))
        Value = ttNONE;
    // An empty list is generated even when the type is unchanged; ResetDateManager needs this when
    // its arguments repeat the present bounds and type.
    if (Value == FTimeType && !FList.empty())
        return;
    RunInUpdate([&] {
        FTimeType = Value;
        // ttNONE only changes the type; the dates and bounds stay.
        if (Value == ttNONE)
            return;
        qint32 lo = FMin;
        qint32 hi = FMax;
        if (FMin == 0 || FMax == 0) {
            // An unset bound is taken from the list; a set one is widened by it.
            const auto [least, greatest] = std::minmax_element(FList.begin(), FList.end());
            hi = std::max(hi, *greatest);
            lo = FMin == 0 ? *least : std::min(lo, *least);
        }
        // Bounds restored from a damaged stream may cross; the list then runs
        // over the first bound's period alone.
        hi = std::max(hi, lo);
        int year = 0, month = 0, day = 0;
        DecodeDate(lo, year, month, day);
        // The start moves back to the first month of its period: for a quarter, May gives (5 - 1)
        // / 3 * 3 + 1 = 4, April.
        if (Value == ttYEAR)
            month = 1;
        else if (Value == ttQUARTER)
            month = (month - 1) / 3 * 3 + 1;
        const TDateTime start = EncodeDate(year, month, 1);

        Clear();
        // Equal bounds switch off the range check of Add, which would otherwise refuse the base
        // date before the minimum.
        FMin = 0;
        FMax = 0;
        const int step = MonthsInPeriod[Value];
        if (step == 0) {
            // A calendar has no fixed step: nothing can be generated, the list stays empty.
            FSorted = true;
            return;
        }
        // Quarters from 15 February to 10 August 2021 start at 1 January, so the list becomes 1
        // October 2020, then 1 January, 1 April and 1 July 2021. The bounds end as 1 January and 1
        // July 2021.
        for (TDateTime date = IncMonth(start, -step); date <= hi; date = IncMonth(date, step))
            Add(date);
        // Item 1 exists because start is not after lo, and lo is not after hi, so the loop adds at
        // least the base date and start.
        FMin = FList[1];
        FMax = FList.back();
        FSorted = true;
    });
}

void TDateManager::AddDates(const TDateManager *List)
{
    AddDays(*List);
}

void TDateManager::Clear()
{
    TDateList::Clear();
    // The base date derives from the first item, so it must not outlive the list.
    FSingularDate = 0;
}

int TDateManager::IndexOf(TDateTime Value)
{
    if (Value == SingularDate())
        return -1;
    if (!FSorted) {
        for (size_t i = 0; i < FList.size(); ++i)
            if (FList[i] == Value)
                return int(i);
        return kDateNotFound;
    }
    int index = 0;
    return FindDate(index, Value) ? index : kDateNotFound;
}

void TDateManager::Sort()
{
    std::sort(FList.begin(), FList.end());
    FSorted = true;
}

void TDateManager::ResetDateManager(TTimeType ATimeType, TDateTime AFromTime, TDateTime AToTime)
{
    RunInUpdate([&] {
        // The list is emptied first because SetMin and SetMax refuse bounds that would leave dates
        // outside. The type comes last, since a changed bound resets it to ttNONE.
        Clear();
        SetSorted(false);
        SetMin(AFromTime);
        SetMax(AToTime);
        SetTimeType(ATimeType);
    });
}

void TDateManager::Assign(TStreamable *Source)
{
    if (const auto *source = dynamic_cast<TDateManager *>(Source))
        CopyDates(*source);
    else
        TStreamable::Assign(Source);
}

bool TDateManager::Equals(const TStreamable *Obj) const
{
    const auto *other = dynamic_cast<const TDateManager *>(Obj);
    return other && Equals(other);
}

bool TDateManager::Equals(const TDateManager *List) const
{
    // Only the dates count; lists with different bounds, flags or time types can be equal.
    return List && FList == List->FList;
}

void TDateManager::SaveToStream(TStream &Stream)
{
    SaveDates(Stream);
}

void TDateManager::LoadFromStream(TStream &Stream)
{
    const qint32 duplicates = ReadInteger(Stream);
    const qint32 lo = ReadInteger(Stream);
    const qint32 hi = ReadInteger(Stream);
    const bool sorted = ReadBoolean(Stream);
    const qint32 timeType = ReadInteger(Stream);
    // The time type later indexes MonthsInPeriod, which has five entries, so a number outside the
    // enumeration must not get past this point.
    if (duplicates < dupIgnore || duplicates > dupError || timeType < ttNONE || timeType > ttCALENDAR)
        RaiseInvalidValue();
    // Everything is read into locals first, so an error in the stream is raised before any field
    // changes.
    std::vector<qint32> dates;
    ReadListBegin(Stream);
    while (!EndOfList(Stream))
        dates.push_back(ReadInteger(Stream)); // each value consumes at least one byte
    ReadListEnd(Stream);
    ReplaceDates(TDuplicates(duplicates), lo, hi, sorted, TTimeType(timeType), std::move(dates));
}
