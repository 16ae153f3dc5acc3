/*
 * Checks the conversions between calendar dates and serial days, doubles whose whole part counts
 * days from 30.12.1899 and whose fraction is the time of day. Tables of cases run each value
 * through decoding, encoding and the QDate functions, so that the two directions are checked
 * against each other. Outside the years 1 to 9999 the outcome depends on the direction: decoding
 * answers with an invalid date or zeros, while encoding and month steps throw.
 */
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

TEST(DateSerials, SerialDaysMapToCalendarDates)
{
    struct Case {
        TDateTime value;
        QDate date;
        int dayOfWeek; // 1 Sunday .. 7 Saturday
    } const cases[] = {
        {0, QDate(1899, 12, 30), 7},
        {0.75, QDate(1899, 12, 30), 7},
        {-0.75, QDate(1899, 12, 30), 7},   // truncation toward zero, not floor
        {-1.25, QDate(1899, 12, 29), 6},
        {2, QDate(1900, 1, 1), 2},
        {60, QDate(1900, 2, 28), 4},
        {61, QDate(1900, 3, 1), 5},        // 1900 has no 29 February
        {36526, QDate(2000, 1, 1), 7},
        {41000, QDate(2012, 4, 1), 1},
        {-693593, QDate(1, 1, 1), 2},
        {2958465, QDate(9999, 12, 31), 6},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToQDate(c.value), c.date) << c.value;
        EXPECT_EQ(DayOfWeek(c.value), c.dayOfWeek) << c.value;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.value, y, m, d);
        EXPECT_EQ(QDate(y, m, d), c.date) << c.value;
        EXPECT_EQ(EncodeDate(y, m, d), TruncDays(c.value)) << c.value;
        EXPECT_EQ(QDateToDateTime(c.date), TruncDays(c.value)) << c.value;
    }
}

TEST(DateSerials, ValuesWithoutCalendarDate)
{
    // The first two values lie one day past each end of the calendar: 2958465 is 31.12.9999 and
    // -693593 is 01.01.0001.
    for (TDateTime v : {2958466.0, -693594.0, 1e300, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_FALSE(DateTimeToQDate(v).isValid()) << v;
        // Starting from 1 shows that DecodeDate overwrites its outputs with zeros and does not
        // merely leave them alone.
        int y = 1, m = 1, d = 1;
        DecodeDate(v, y, m, d);
        EXPECT_EQ(y + m + d, 0) << v;
        EXPECT_EQ(DayOfWeek(v), 0) << v;
    }
    // An invalid QDate gives 0, which is also the serial of 30.12.1899, so the result alone cannot
    // tell the two apart.
    EXPECT_EQ(QDateToDateTime(QDate()), 0);
    EXPECT_EQ(TruncDays(-1.9), -1);
    EXPECT_THROW(TruncDays(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(TruncDays(3e9), EInvalidOp);
}

TEST(DateSerials, EncodeDateRefusesDatesThatDoNotExist)
{
    const int bad[][3] = {{2013, 2, 29}, {1900, 2, 29}, {0, 1, 1}, {10000, 1, 1},
                          {2012, 13, 1}, {2012, 0, 1}, {2012, 4, 31}, {2012, 1, 0}};
    for (const auto &b : bad) {
        // The marker 123 must survive the call: on failure the output argument keeps the caller's
        // value.
        TDateTime v = 123;
        EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], v));
        EXPECT_EQ(v, 123);
        EXPECT_THROW(EncodeDate(b[0], b[1], b[2]), EConvertError);
    }
    EXPECT_EQ(EncodeDate(2012, 2, 29), 40968);
}

TEST(DateSerials, LeapYearsAndMonthLengths)
{
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2012));
    EXPECT_FALSE(IsLeapYear(2013));
    EXPECT_EQ(DaysInAMonth(2012, 2), 29);
    EXPECT_EQ(DaysInAMonth(2013, 2), 28);
    EXPECT_EQ(DaysInAMonth(2013, 4), 30);
    EXPECT_EQ(DaysInAMonth(2013, 12), 31);
    EXPECT_EQ(DaysInAMonth(2013, 13), 0);
    EXPECT_EQ(DaysInMonth(EncodeDate(2000, 2, 10) + 0.5), 29);
}

TEST(DateSerials, IncMonthClampsTheDayAndKeepsTheTime)
{
    struct Case {
        QDate from;
        int months;
        QDate to;
    } const cases[] = {
        {QDate(2012, 1, 31), 1, QDate(2012, 2, 29)},
        {QDate(2013, 1, 31), 1, QDate(2013, 2, 28)},
        {QDate(2012, 3, 31), -1, QDate(2012, 2, 29)},
        {QDate(2012, 12, 15), 1, QDate(2013, 1, 15)},
        {QDate(2012, 1, 15), -1, QDate(2011, 12, 15)},
        {QDate(2012, 2, 29), 12, QDate(2013, 2, 28)},
        {QDate(2012, 5, 31), -25, QDate(2010, 4, 30)},
        {QDate(2012, 5, 31), 0, QDate(2012, 5, 31)},
    };
    // The month moves first, then the day is cut to the new month's length: 31.05.2012 less 25
    // months lands in April 2010, which gives 30.04.2010.
    for (const auto &c : cases)
        EXPECT_EQ(DateTimeToQDate(IncMonth(QDateToDateTime(c.from), c.months)), c.to)
            << c.from.toString(Qt::ISODate).toStdString() << " + " << c.months;

    EXPECT_DOUBLE_EQ(IncMonth(41000.5), 41030.5);
    // Before day 0 the time of day is stored as a negative fraction.
    EXPECT_DOUBLE_EQ(IncMonth(-1.25), 30.25);                      // 29.12.1899 → 29.01.1900
    // Plain subtraction of 31 days would give -0.75, which is day 0 at 18:00. The right result is
    // day -1 at 06:00, written -1.25.
    EXPECT_DOUBLE_EQ(IncMonth(30.25, -1), -1.25);
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1)), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
    EXPECT_THROW(IncMonth(0, INT_MIN), EConvertError);
    EXPECT_THROW(IncMonth(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

} // namespace
