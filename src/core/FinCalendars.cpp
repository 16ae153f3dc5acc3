/*
 * Keeps the period start days and their identifiers in two integer lists changed in step, so that
 * one index serves both. Lookups by date go through IndexOfDate, whose binary search relies on the
 * strict ascent that AddDate and LoadFromStream keep. Loading and copying replace both lists
 * inside one RunInUpdate call.
 */
#include "core/FinCalendars.h"

#include "core/Exceptions.h"

#include <algorithm>

namespace {

std::unique_ptr<TIntegerList> NewIdList()
{
    // Two periods may share an identifier; a list that ignored the repeated
    // value would fall out of step with the dates.
    auto list = std::make_unique<TIntegerList>();
    list->SetDuplicates(dupAccept);
    return list;
}

} // namespace

TFinCalendar::TFinCalendar() : FDateList(std::make_unique<TIntegerList>()), FIDList(NewIdList()) {}

TFinCalendar::~TFinCalendar() = default;

void TFinCalendar::Load()
{
    if (FOnLoad)
        FOnLoad(this, nullptr);
}

void TFinCalendar::Store()
{
    if (FOnStore)
        FOnStore(this, nullptr);
}

// With days 10, 20, 30, adding 20 answers 1 and drops AID, while adding 25 inserts at index 2 in
// both lists; a day after the last falls through the loop and is appended.
int TFinCalendar::AddDate(TDateTime ADate, qint32 AID)
{
    const qint32 d = TruncDays(ADate);
    const std::vector<qint32> &dates = FDateList->Values();
    for (int i = 0; i < int(dates.size()); ++i) {
        if (dates[size_t(i)] == d)
            return i;
        if (dates[size_t(i)] > d) {
            FDateList->Insert(i, d);
            FIDList->Insert(i, AID);
            return i;
        }
    }
    FDateList->Insert(FDateList->Count(), d);
    FIDList->Insert(FIDList->Count(), AID);
    return FDateList->Count() - 1;
}

int TFinCalendar::IndexOfDate(TDateTime ADate) const
{
    // The dates ascend (every way in keeps them so), so the first date after
    // ADate is found by halving.
    const qint32 d = TruncDays(ADate);
    const std::vector<qint32> &dates = FDateList->Values();
    // One less than the first later date is the last date on or before d: for 10, 20, 30, day 25
    // gives 2 - 1 = 1 and day 5 gives 0 - 1 = -1.
    return int(std::upper_bound(dates.begin(), dates.end(), d) - dates.begin()) - 1;
}

TDateTime TFinCalendar::BeginDate(TDateTime ADate) const
{
    const int i = IndexOfDate(ADate);
    return i < 0 ? 0 : FDateList->GetItem(i);
}

TDateTime TFinCalendar::GetDate(int Idx) const
{
    KVOR_ASSERT(Idx >= 0 && Idx < Range(), "TFinCalendar.GetDate");
    return FDateList->GetItem(Idx);
}

qint32 TFinCalendar::GetID(TDateTime ADate) const
{
    const int i = IndexOfDate(ADate);
    return i < 0 || i >= FIDList->Count() ? kNoCalendarId : FIDList->GetItem(i);
}

TDateTime TFinCalendar::StartDate() const
{
    return Range() == 0 ? 0 : FDateList->GetItem(0);
}

void TFinCalendar::Assign(TStreamable *Source)
{
    auto *source = dynamic_cast<TFinCalendar *>(Source);
    if (!source) {
        TStreamable::Assign(Source);
        return;
    }
    RunInUpdate([&] {
        FDateList->Assign(source->FDateList.get());
        FIDList->Assign(source->FIDList.get());
    });
}

void TFinCalendar::LoadFromStream(TStream &Stream)
{
    auto dates = std::make_unique<TIntegerList>();
    dates->LoadFromStream(Stream);
    const std::vector<qint32> &values = dates->Values();
    // Equal neighbours are refused too; the check runs on the local list, before the calendar's
    // own lists are touched.
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] <= values[i - 1])
            RaiseInvalidValue();
    RunInUpdate([&] {
        FDateList = std::move(dates);
        FIDList = NewIdList();
        // One placeholder per date keeps the lists equally long; the value repeats, hence the list
        // from NewIdList.
        for (int i = 0; i < FDateList->Count(); ++i)
            FIDList->Add(kNoCalendarId);
    });
}

void TFinCalendar::SaveToStream(TStream &Stream)
{
    FDateList->SaveToStream(Stream);
}
