/*
 * Converts between day-number values and calendar dates, and does month arithmetic on them.
 * Decoding and encoding both go through QDate, shifted by a fixed Julian day offset, and the other
 * routines build on that pair. A value outside the calendar decodes to zeros, which callers can
 * test because real years begin at 1. The clock behind CurrentDate is the one piece of shared
 * state.
 */
#include "core/DateSerials.h"

#include <utility>

#include "core/Exceptions.h"

#include <cmath>

namespace {

// Day numbers of 1 January 0001 and 31 December 9999.
constexpr qint64 kMinDay = -693593;
constexpr qint64 kMaxDay = 2958465;

} // namespace

qint32 TruncDays(TDateTime value)
{
    // Every 32-bit integer is exact in a double; the test also rejects NaN.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return static_cast<qint32>(value); // truncates toward zero
}

QDate DateTimeToQDate(TDateTime value)
{
    // The limits are one day wider and exclusive because the fraction is cut toward zero: a time
    // of day on 31 December 9999 still belongs to that date. NaN fails the comparison and gives
    // the invalid date.
    if (!(value > double(kMinDay - 1) && value < double(kMaxDay + 1)))
        return {};
    return QDate::fromJulianDay(static_cast<qint64>(value) + kDateTimeJulianDelta);
}

TDateTime QDateToDateTime(const QDate &date)
{
    if (!date.isValid())
        return 0;
    return static_cast<TDateTime>(date.toJulianDay() - kDateTimeJulianDelta);
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int DaysInMonth(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return DaysInAMonth(y, m);
}

bool TryEncodeDate(int year, int month, int day, TDateTime &value)
{
    // A month outside 1 to 12 has 0 days, so the test of the day refuses it as well.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    value = QDateToDateTime(QDate(year, month, day));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return value;
}

void DecodeDate(TDateTime value, int &year, int &month, int &day)
{
    const QDate date = DateTimeToQDate(value);
    if (!date.isValid()) {
        year = month = day = 0;
        return;
    }
    date.getDate(&year, &month, &day);
}

int YearOfDate(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOfDate(TDateTime value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return m;
}

QString TwoDigits(TDateTime value, int Part)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    // Any Part other than 0 or 1 gives the year: 1905 becomes "05".
    return QString::asprintf("%.2d", Part == 0 ? d : Part == 1 ? m : y % 100);
}

TDateTime IncMonth(TDateTime value, int months)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    if (y == 0)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // Month arithmetic in 64 bits so that any month count is safe; a target
    // outside the calendar fails in EncodeDate.
    const qint64 total = qint64(y) * 12 + (m - 1) + months;
    // A negative total becomes year -1, which the next test refuses.
    const qint64 newYear = total >= 0 ? total / 12 : -1;
    const int newMonth = int(total - newYear * 12) + 1;
    if (newYear < 1 || newYear > 9999)
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // The clamped day is not remembered: 31 January 2023 plus one month is 28 February, and one
    // month back from there is 28 January.
    d = qMin(d, DaysInAMonth(int(newYear), newMonth));
    const TDateTime date = EncodeDate(int(newYear), newMonth, d);
    // The time of day follows the sign convention of the value: before day 0
    // the fraction is subtracted.
    const double time = std::fabs(value - std::trunc(value));
    // The sign is that of the new date: -1.25 is 06:00 on 29 December 1899, and one month later is
    // day 30, so the result is 30.25.
    return date >= 0 ? date + time : date - time;
}

int DayOfWeek(TDateTime value)
{
    const QDate date = DateTimeToQDate(value);
    if (!date.isValid())
        return 0;
    // Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
    return date.dayOfWeek() % 7 + 1; // QDate counts Monday 1 .. Sunday 7
}

namespace {

std::function<QDate()> &DateSource()
{
    // Built on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::function<QDate()> source;
    return source;
}

} // namespace

QDate CurrentDate()
{
    return DateSource() ? DateSource()() : QDate::currentDate();
}

void SetCurrentDateSource(std::function<QDate()> source)
{
    DateSource() = std::move(source);
}
