#pragma once
// The export calendar: the export manager's own list of period dates, built
// for the exported window's time type and date window, so that an export
// answers every date question of its rows without the variant's period list.
// Dates are whole days. Date 0 of a generated calendar is the base period,
// one step before the first exported period.

#include "core/CmdTargets.h"
#include "core/DateSerials.h"
#include "core/KvorObjects.h"
#include "core/IntegerLists.h"

#include <memory>
#include <vector>

class TExportDateManager : public TCmdTarget
{
public:
    // An empty list: bounds 0, ttNONE, not sorted, dupIgnore.
    TExportDateManager() = default;
    const char *ClassName() const override { return "TExportDateManager"; }

    // ---- operations introduced, in the class's own order ----
    // Search by halving in a sorted list; Index is where the date is or would be.
    virtual bool Find(TDateTime Date, int &Index) const;
    // Refuses (EDateOutOfRange) a date outside set bounds.
    virtual void SetDate(int Index, TDateTime Date);
    // Sorts the dates unless the list is marked sorted.
    virtual void Sort();
    virtual int Add(TDateTime Date);
    virtual void AddDates(const TExportDateManager &Other);
    virtual void Clear();
    virtual void Delete(int Index);
    virtual void Exchange(int Index1, int Index2);
    // -1 for the base date, kExportDateNotFound for a date not in the list.
    virtual int IndexOf(TDateTime Date) const;
    virtual void Insert(int Index, TDateTime Date);
    virtual void Move(int CurIndex, int NewIndex);

    // ---- inherited operations answered here ----
    void Assign(TStreamable *Source) override;
    // Nothing is read: no export calendar is ever loaded.
    void LoadFromStream(TStream &) override {}
    void SaveToStream(TStream &Stream) override;

    // ---- properties ----
    int Count() const { return int(FList.size()); }
    // Date Index for 0 <= Index < Count; -1 gives the base date, the first
    // date one period back.
    TDateTime Dates(int Index) const;
    TDateTime Min() const { return FMin; }
    TDateTime Max() const { return FMax; }
    // Refused (EDateOutOfRange) when a date of the list would lie outside;
    // a new bound resets the time type to ttNONE and pulls the other along.
    void SetMin(TDateTime Value);
    void SetMax(TDateTime Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    TTimeType TimeType() const { return FTimeType; }
    // Regenerates the list: the first days of the periods of the time type
    // from the earliest to the latest of the bounds and the dates.
    void SetTimeType(TTimeType Value);
    bool Equals(const TExportDateManager &Other) const { return FList == Other.FList; }

private:
    void CheckIndex(int Index) const;
    void CheckRange(TDateTime Date) const;

    std::vector<qint32> FList;
    TDuplicates FDuplicates = dupIgnore;
    qint32 FMin = 0;
    qint32 FMax = 0;
    bool FSorted = false;
    TTimeType FTimeType = ttNONE;
};

// What IndexOf answers for a date that is not in the list.
inline constexpr int kExportDateNotFound = int(0x80000000u);

// The calendar of an export over [From, To]: date 0 is one period before From.
std::unique_ptr<TExportDateManager> CreateExportCalendar(TTimeType ATimeType, TDateTime From, TDateTime To);
