#pragma once
// The export calendar: the export manager's own list of period dates, built
// for the exported window's time type and date window, so that an export
// answers every date question of its rows without the variant's period list.
// Dates are whole days. Date 0 of a generated calendar is the base period,
// one step before the first exported period.

#include "core/DateManagers.h"

#include <memory>
#include <vector>

class TExportDateManager : public TDateList
{
public:
    // An empty list: bounds 0, ttNONE, not sorted, dupIgnore.
    TExportDateManager() = default;
    const char *ClassName() const override { return "TExportDateManager"; }

    // ---- operations introduced, in the class's own order ----
    // Search by halving in a sorted list; Index is where the date is or would be.
    virtual bool Find(TDateTime Date, int &Index) const;
    virtual void AddDates(const TExportDateManager &Other);
    // -1 for the base date, kExportDateNotFound for a date not in the list.
    virtual int IndexOf(TDateTime Date) const;

    // ---- inherited operations answered here ----
    // Sorts the dates unless the list is marked sorted.
    void Sort() override;
    void Assign(TStreamable *Source) override;
    // Nothing is read: no export calendar is ever loaded.
    void LoadFromStream(TStream &) override {}
    void SaveToStream(TStream &Stream) override;

    // ---- properties ----
    // Date Index for 0 <= Index < Count; -1 gives the base date, the first
    // date one period back.
    TDateTime Dates(int Index) const;
    // Refused (EDateOutOfRange) when a date of the list would lie outside;
    // a new bound resets the time type to ttNONE and pulls the other along.
    void SetMin(TDateTime Value);
    void SetMax(TDateTime Value);
    // Regenerates the list: the first days of the periods of the time type
    // from the earliest to the latest of the bounds and the dates.
    void SetTimeType(TTimeType Value);
    bool Equals(const TExportDateManager &Other) const { return FList == Other.FList; }

private:
    // Exception "Индекс выходит за допустимый диапазон!".
    void RaiseIndexError(int Index) const override;
};

// What IndexOf answers for a date that is not in the list.
inline constexpr int kExportDateNotFound = int(0x80000000u);

// The calendar of an export over [From, To]: date 0 is one period before From.
std::unique_ptr<TExportDateManager> CreateExportCalendar(TTimeType ATimeType, TDateTime From, TDateTime To);
