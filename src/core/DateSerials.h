#pragma once
// Date-time values of the model: a double counting days since 30 December 1899,
// its fraction being the time of day. Stored files and records carry this form;
// it is converted to QDate only where a calendar is needed. No time zone is ever
// involved: a value is a calendar date and a wall-clock time.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <functional>

using TDateTime = double;

// QDate's Julian day number of 30 December 1899 (day 0).
inline constexpr qint64 kDateTimeJulianDelta = 2415019;

// Whole days of a value, truncated toward zero (-1.25 is day -1). NaN or a value
// beyond the 32-bit range raises EInvalidOp.
qint32 TruncDays(TDateTime value);

// The calendar date of a value (whole days truncated toward zero); an invalid
// QDate for NaN or a value outside the years 1 to 9999.
QDate DateTimeToQDate(TDateTime value);
// Day number of a date; an invalid date gives 0.
TDateTime QDateToDateTime(const QDate &date);

bool IsLeapYear(int year);
// Days in a month of a year; 0 for a month outside 1 to 12.
int DaysInAMonth(int year, int month);
int DaysInMonth(TDateTime value);

// Date of a year 1..9999, month and day; false (value untouched) when the date
// does not exist.
bool TryEncodeDate(int year, int month, int day, TDateTime &value);
// As TryEncodeDate; a date that does not exist raises EConvertError.
TDateTime EncodeDate(int year, int month, int day);
// Year, month and day of a value; all three 0 when it has no calendar date.
void DecodeDate(TDateTime value, int &year, int &month, int &day);
// The year and the month (1 to 12) of a value; 0 when it has no calendar date.
int YearOfDate(TDateTime value);
int MonthOfDate(TDateTime value);
// The day (Part 0), the month (1) or the year within its century (2) of a
// value as two digits.
QString TwoDigits(TDateTime value, int Part);

// The same day the given number of months later (or earlier), the day clamped
// to the length of the target month (31 January + 1 month = 28/29 February);
// the time of day is kept.
TDateTime IncMonth(TDateTime value, int months = 1);

// Day of the week numbered 1 (Sunday) to 7 (Saturday), as the program's date
// routines count; 0 when the value has no calendar date.
int DayOfWeek(TDateTime value);


// Today's date as the program's proposals see it: the system's date, unless a
// test installed a clock of its own (an empty one restores the system's).
// Shared by the program and the libraries beside it.
QDate CurrentDate();
void SetCurrentDateSource(std::function<QDate()> source);
