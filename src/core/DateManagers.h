#pragma once
// The dates of the periods of a variant, and the tables of time types.
//
// A date of a period is the first day after the period: period i runs from the
// date of index i - 1 (inclusive) to the date of index i (exclusive). Item 0
// of a generated list stands for the base period, one step before the first
// period of the variant. Dates are kept as whole day numbers (the date-time
// value truncated toward zero).

#include "core/CmdTargets.h"
#include "core/DateSerials.h"
#include "core/IntegerLists.h"
#include "core/KvorObjects.h"

#include <array>
#include <vector>

// Months in one period and periods in one year, by time type
// (ttNONE, ttYEAR, ttQUARTER, ttMONTH, ttCALENDAR).
inline constexpr std::array<quint16, 5> MonthsInPeriod = {0, 12, 3, 1, 0};
inline constexpr std::array<quint16, 5> PeriodsInYear = {0, 1, 4, 12, 0};

// The value IndexOf answers for a date that is not in the list.
inline constexpr int kDateNotFound = int(0x80000000u);

// What the variant's period list and the export calendar share: a list of
// whole days, the bounds they must lie in, the time type that generated them
// and how the list is kept. The two differ in the errors they raise, in how
// they generate and sort and in their base date.
class TDateList : public TCmdTarget
{
public:
    // ---- operations introduced, in the class's own order ----
    // Range check, then the whole day of Value replaces the date at Index.
    virtual void SetDate(int Index, TDateTime Value);
    virtual void Sort() = 0;
    virtual int Add(TDateTime Value);
    // Empties the list; bounds, time type and flags stay.
    virtual void Clear() { FList.clear(); }
    virtual void Delete(int Index);
    virtual void Exchange(int Index1, int Index2);
    // Range check, then the whole day of Value is inserted at Index (0..Count).
    virtual void Insert(int Index, TDateTime Value);
    virtual void Move(int CurIndex, int NewIndex);

    // ---- properties ----
    int Count() const { return int(FList.size()); }
    TDateTime Min() const { return FMin; }
    TDateTime Max() const { return FMax; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    TTimeType TimeType() const { return FTimeType; }
    const std::vector<qint32> &Days() const { return FList; }

protected:
    // Raises the error of an index outside the list.
    virtual void RaiseIndexError(int Index) const = 0;
    void CheckIndex(int Index) const;
    // Equal bounds (both unset included) accept any date; else a day outside
    // them raises EDateOutOfRange.
    void CheckRange(TDateTime Value) const;
    // Adds the dates of Other, its count taken once (a list added to itself doubles).
    void AddDays(const TDateList &Other);
    // Clear, then the flags, bounds, time type and dates given, in one update;
    // the dates are taken as they are (item 0 of a generated list lies before
    // the minimum and would fail the range check of Add).
    void ReplaceDates(TDuplicates Duplicates, qint32 Lo, qint32 Hi, bool Sorted, TTimeType TimeType,
                      std::vector<qint32> Dates);
    // Takes everything of Source (nothing when Source is this list).
    void CopyDates(const TDateList &Source);
    // Flags, bounds, time type, then the dates as one list.
    void SaveDates(TStream &Stream);

    std::vector<qint32> FList;
    TDuplicates FDuplicates = dupIgnore;
    qint32 FMin = 0;
    qint32 FMax = 0;
    bool FSorted = false;
    TTimeType FTimeType = ttNONE;
};

class TDateManager : public TDateList
{
public:
    // An empty list: bounds 0, ttNONE, not sorted, dupIgnore.
    TDateManager();
    const char *ClassName() const override { return "TDateManager"; }

    // ---- virtual operations, in the class's own order ----
    // Search by halving in a sorted list; Index is where the day would stand.
    // With dupAccept the first of equal dates is found.
    virtual bool FindDate(int &Index, TDateTime Date) const;
    // Generates the list for the time type from the bounds.
    virtual void SetTimeType(TTimeType Value);
    virtual TDateTime GetFirst() const { return GetMin(); }
    virtual void SetFirst(TDateTime Value) { SetMin(Value); }
    virtual void AddDates(const TDateManager *List);
    // -1 for the singular date; kDateNotFound for a date not in the list.
    virtual int IndexOf(TDateTime Value);
    // Clear, then bounds and time type: the list of the variant's periods.
    virtual void ResetDateManager(TTimeType ATimeType, TDateTime AFromTime, TDateTime AToTime);

    // ---- overrides ----
    // Empties the list and forgets the singular date; bounds, time type and flags stay.
    void Clear() override;
    void Sort() override;
    void Assign(TStreamable *Source) override;
    // Reads back what SaveToStream writes; a damaged form leaves the manager unchanged.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    // ---- non-virtual ----
    // The date at Ndx (0..Count-1) or the singular date (-1); any other index
    // raises "Индекс даты %d выходит за допустимый диапазон!".
    TDateTime GetDate(int Ndx);
    int GetCount() const { return Count(); }
    TDateTime GetMin() const { return FMin; }
    TDateTime GetMax() const { return FMax; }
    // Refuse a bound that would leave dates of the list outside it
    // (EDateOutOfRange); a new bound resets the time type to ttNONE.
    void SetMin(TDateTime Value);
    void SetMax(TDateTime Value);
    bool Equals(const TStreamable *Obj) const;
    bool Equals(const TDateManager *List) const;

protected:
    // EListError "List index out of bounds (Index)".
    void RaiseIndexError(int Index) const override;
    TDateTime SingularDate();

    TDateTime FSingularDate = 0;
};

// Search by halving in sorted whole days: true when Day is there; Index is
// where it is or would be inserted. With dupAccept the first of equal days is
// found.
bool FindSortedDay(const std::vector<qint32> &Days, qint32 Day, TDuplicates Duplicates, int &Index);

// "dd.mm.yyyy " (one trailing blank): a bound or a refused date in the range messages.
QString DateRangeText(TDateTime Value);
