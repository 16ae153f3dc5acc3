// The export calendar: generation by time type from the bounds, the base
// date before the first, the refused bounds and indexes, and the stream form
// that nothing reads back.
#include "core/Exceptions.h"
#include "core/ExportDateManagers.h"
#include "core/KvorTypes.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// Reads indexes 0 to Count - 1 only, so the base date at index -1 is not part of the result.
std::vector<TDateTime> DatesOf(const TExportDateManager &Calendar)
{
    std::vector<TDateTime> dates;
    for (int i = 0; i < Calendar.Count(); ++i)
        dates.push_back(Calendar.Dates(i));
    return dates;
}

// Returns the message when Call throws E or a class derived from it. A call that returns normally
// gives "no error", which matches no expected text, and other exceptions pass through and fail the
// test.
template <class E>
QString MessageOf(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const E &e) {
        return e.Message();
    }
    return u"no error"_s;
}

TEST(ExportCalendarTest, GeneratesFirstDaysFromOnePeriodBeforeTheStart)
{
    struct Case {
        TTimeType TimeType;
        TDateTime From, To;
        std::vector<TDateTime> Expected;
    };
    // 15 March 2021 less one month is 15 February, whose first day opens the list; it runs on to 1
    // January 2022, twelve dates in all.
    std::vector<TDateTime> months{D(2021, 2, 1)};
    for (int m = 3; m <= 12; ++m)
        months.push_back(D(2021, m, 1));
    months.push_back(D(2022, 1, 1));
    const Case cases[] = {
        {ttMONTH, D(2021, 3, 15), D(2022, 1, 1), months},
        // 20 February 2021 lies in the first quarter.
        {ttQUARTER, D(2021, 5, 20), D(2022, 1, 1),
         {D(2021, 1, 1), D(2021, 4, 1), D(2021, 7, 1), D(2021, 10, 1), D(2022, 1, 1)}},
        {ttYEAR, D(2021, 1, 1), D(2023, 1, 1), {D(2020, 1, 1), D(2021, 1, 1), D(2022, 1, 1), D(2023, 1, 1)}},
        {ttCALENDAR, D(2021, 1, 1), D(2023, 1, 1), {}},
    };
    for (const Case &c : cases) {
        const auto calendar = CreateExportCalendar(c.TimeType, c.From, c.To);
        EXPECT_EQ(DatesOf(*calendar), c.Expected) << int(c.TimeType);
        // ttCALENDAR generates nothing, and front and back need at least one date.
        if (c.Expected.empty())
            continue;
        EXPECT_EQ(calendar->TimeType(), c.TimeType);
        // The bounds are the first and last generated dates, not the arguments: the monthly case
        // starts at 1 February although From is 15 March.
        EXPECT_EQ(calendar->Min(), c.Expected.front());
        EXPECT_EQ(calendar->Max(), c.Expected.back());
    }
}

TEST(ExportCalendarTest, BaseDateIndexesAndTheirErrors)
{
    const auto calendar = CreateExportCalendar(ttMONTH, D(2021, 3, 15), D(2022, 1, 1));
    // Index -1 is the base date, one period before the first: the list starts at 1 February, so
    // this is 1 January.
    EXPECT_EQ(calendar->Dates(-1), D(2021, 1, 1));
    EXPECT_EQ(calendar->IndexOf(D(2021, 1, 1)), -1);
    // February is 0, March 1, April 2 and May 3.
    EXPECT_EQ(calendar->IndexOf(D(2021, 5, 1)), 3);
    // A miss needs a value of its own, because -1 already stands for the base date.
    EXPECT_EQ(calendar->IndexOf(D(2021, 5, 2)), kExportDateNotFound);
    // Setting the flag must not change the answers, neither for a hit nor for a miss.
    calendar->SetSorted(true);
    EXPECT_EQ(calendar->IndexOf(D(2021, 5, 1)), 3);
    EXPECT_EQ(calendar->IndexOf(D(2030, 1, 1)), kExportDateNotFound);

    const QString badIndex = u"Индекс выходит за допустимый диапазон!"_s;
    EXPECT_EQ(MessageOf<Exception>([&] { calendar->Dates(calendar->Count()); }), badIndex);
    EXPECT_EQ(MessageOf<Exception>([&] { calendar->Dates(-2); }), badIndex);
    EXPECT_EQ(MessageOf<Exception>([&] { calendar->Delete(40); }), badIndex);

    // An empty calendar has no first date to step back from.
    TExportDateManager empty;
    EXPECT_THROW(empty.Dates(-1), EListError);
    // IndexOf also depends on the base date, so on an empty calendar it throws instead of
    // answering that the date was not found.
    EXPECT_THROW(empty.IndexOf(D(2021, 1, 1)), EListError);
}

TEST(ExportCalendarTest, BoundsRefuseDatesOutsideThemAndLeaveTheListAsItWas)
{
    // One quarter before 1 April is 1 January, so the bounds are 1 January and 1 October, the
    // range quoted in the messages below.
    const auto calendar = CreateExportCalendar(ttQUARTER, D(2021, 4, 1), D(2021, 10, 1));
    const std::vector<TDateTime> before = DatesOf(*calendar);
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { calendar->Add(D(2022, 3, 1)); }),
              u"Значение должно лежать в диапазоне от 01.01.2021  до 01.10.2021 ."_s);
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { calendar->SetDate(0, D(2020, 12, 31)); }),
              u"Значение должно лежать в диапазоне от 01.01.2021  до 01.10.2021 ."_s);
    // 1 October is in the list and lies after the proposed maximum, so the old bound stays.
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { calendar->SetMax(D(2021, 9, 1)); }),
              u"Невозможно установить новое значение максимума. \rВ списке содержатся значения больше, чем 01.09.2021 ."_s);
    // 1 January is in the list and would fall below the new minimum; the message already quotes
    // the proposed 1 February as the lower end.
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { calendar->SetMin(D(2021, 2, 1)); }),
              u"Значение должно лежать в диапазоне от 01.02.2021  до 01.10.2021 ."_s);
    EXPECT_EQ(DatesOf(*calendar), before);
    EXPECT_EQ(calendar->TimeType(), ttQUARTER);

    // An accepted bound forgets the time type and pulls the other along.
    calendar->SetMax(D(2022, 6, 1));
    EXPECT_EQ(calendar->TimeType(), ttNONE);
    TExportDateManager bounds;
    bounds.SetMax(D(2021, 5, 1));
    // 1 June lies after the maximum of 1 May, so the maximum moves up with it and the range is
    // never reversed.
    bounds.SetMin(D(2021, 6, 1));
    EXPECT_EQ(bounds.Max(), D(2021, 6, 1));
}

TEST(ExportCalendarTest, CopiesCompareAndTheSavedFormLoadsNothing)
{
    const auto calendar = CreateExportCalendar(ttYEAR, D(2012, 1, 1), D(2013, 1, 1));
    TExportDateManager copy;
    copy.Assign(calendar.get());
    EXPECT_TRUE(copy.Equals(*calendar));
    EXPECT_EQ(copy.TimeType(), ttYEAR);
    EXPECT_EQ(copy.Min(), calendar->Min());

    TMemoryStream s;
    calendar->SaveToStream(s);
    const QByteArray expected = QByteArray::fromHex(
        "0400000000"                                       // duplicates
        "04609E0000" "043BA10000"                          // min, max
        "08" "0401000000"                                  // not sorted, ttYEAR
        "01" "04609E0000" "04CD9F0000" "043BA10000" "00"); // dates
    // Comparing as hex text makes a mismatch readable in the test output.
    EXPECT_EQ(s.Bytes().toHex(), expected.toHex());
    TExportDateManager loaded;
    // Saving left the position at the end; rewinding gives the load the whole saved form, so the
    // position of 0 afterwards shows that it read none of it.
    s.SetPosition(0);
    loaded.LoadFromStream(s);
    EXPECT_EQ(loaded.Count(), 0);
    EXPECT_EQ(s.Position(), 0);
}

} // namespace
