#pragma once
// The finance calendar: an ascending list of whole-day dates, each with an
// identifier, that divides time into periods. A date belongs to the period
// that starts at the last calendar date on or before it. Only the dates are
// stored; identifiers live in memory, so a loaded calendar has none.

#include "core/DateSerials.h"
#include "core/IntegerLists.h"
#include "core/Streamables.h"

#include <functional>
#include <memory>

class TFinCalendar;

using TFinCalendarActionProcEx = std::function<void(TFinCalendar *AnObject, void *Arg)>;

// The identifier of a date whose identifier is not known (a loaded calendar).
inline constexpr qint32 kNoCalendarId = qint32(0x80000000u);

class TFinCalendar : public TStreamable
{
public:
    TFinCalendar();
    ~TFinCalendar() override;
    const char *ClassName() const override { return "TFinCalendar"; }

    // Call OnLoad / OnStore with the calendar and no argument when assigned.
    virtual void Load();
    virtual void Store();

    // Inserts the whole day of ADate with its identifier in order and answers
    // its index; a date already present keeps its identifier.
    int AddDate(TDateTime ADate, qint32 AID);
    // Index of the period holding ADate: the last date on or before it; -1
    // before the first date (and for an empty calendar).
    int IndexOfDate(TDateTime ADate) const;
    // The date that starts the period of ADate; 0 before the first date.
    TDateTime BeginDate(TDateTime ADate) const;
    // The date at Idx (0..Range-1); EAssertionFailed "TFinCalendar.GetDate" otherwise.
    TDateTime GetDate(int Idx) const;
    // The identifier of the period holding the date; kNoCalendarId before the
    // first date and for dates that came from a file.
    qint32 GetID(TDateTime ADate) const;

    int Range() const { return FDateList->Count(); }
    // The first date; 0 for an empty calendar.
    TDateTime StartDate() const;

    const TFinCalendarActionProcEx &OnLoad() const { return FOnLoad; }
    void SetOnLoad(TFinCalendarActionProcEx Value) { FOnLoad = std::move(Value); }
    const TFinCalendarActionProcEx &OnStore() const { return FOnStore; }
    void SetOnStore(TFinCalendarActionProcEx Value) { FOnStore = std::move(Value); }

    void Assign(TStreamable *Source) override;
    // The date list in the integer-list form. The dates must ascend; a damaged
    // list raises EReadError and leaves the calendar unchanged. Every loaded
    // date has no identifier.
    void LoadFromStream(TStream &Stream) override;
    void SaveToStream(TStream &Stream) override;

    const TIntegerList &DateList() const { return *FDateList; }
    const TIntegerList &IDList() const { return *FIDList; }

private:
    std::unique_ptr<TIntegerList> FDateList;
    // Always as long as the date list, so that indexes match.
    std::unique_ptr<TIntegerList> FIDList;
    TFinCalendarActionProcEx FOnLoad;
    TFinCalendarActionProcEx FOnStore;
};
