#pragma once
// What the input statement families share when they check their data and
// read old files: amounts in the display scale, the captions their messages
// name, the calendar questions of the checks, the message texts, and the user
// lines of older files, kept in a binding list until they become catalogue
// user lines.

#include "core/Currency.h"
#include "core/DateSerials.h"
#include "core/KvorObjects.h"

#include <QString>

#include <algorithm>
#include <initializer_list>

class TErrorList;
class TFamily;
class TFinBindList;
class TFinLocalBaseFamily;
class TFinLocalInpItem;
class TStream;

inline bool IsOneOf(int Value, std::initializer_list<int> Values)
{
    return std::find(Values.begin(), Values.end(), Value) != Values.end();
}

// Sets a flag for the lifetime of the guard (a nested check runs once).
struct TFlagGuard {
    bool &Flag;
    explicit TFlagGuard(bool &F) : Flag(F) { Flag = true; }
    ~TFlagGuard() { Flag = false; }
    TFlagGuard(const TFlagGuard &) = delete;
    TFlagGuard &operator=(const TFlagGuard &) = delete;
};

// A money value in the display scale (divided by the variant's scale),
// rounded to the fixed-point unit: what the checks compare and report.
Currency DisplayAmount(TKvorObject *Obj, Currency Value);
// The variant's scaled currency name in lower case.
QString ScaledCurrencyText(TKvorObject *Obj);
// "На 31 декабря %d г." for the year YearsBack before the year of the day
// before Date; with Wrap put into "(колонка «%s») ".
QString YearEndCaption(int YearsBack, bool Wrap, TDateTime Date);
// The year of the day before Date (the year a period dated Date closes).
int YearOfDayBefore(TDateTime Date);
// The date itself as "dd.mm.yyyy", and as "dd.mm.yyyy г.".
QString DateDigits(TDateTime Date);
QString DateWithYearMark(TDateTime Date);
bool IsFirstOfJanuary(TDateTime Date);
// Periods per year of a time type: year 1, quarter 4, month 12, others 0.
int PeriodsPerYear(TTimeType TimeType);
// Whether Date is the first reporting date of its year for the time type
// (year: January, quarter: April, month: February).
bool IsFirstReportingDate(TTimeType TimeType, TDateTime Date);
// Whether the line has a name at period I (an edition names it there).
bool LineNamedAt(TFinLocalInpItem *Line, int I);
// The number of entries of the list with this code.
int EntriesWithCode(const TErrorList *List, int Code);
// The warning count of a family less its warnings of Code while the user
// hides the period comparisons of bit PeriodBit.
int WarningCountLess(TFamily *Family, int InheritedCount, int Code, quint8 PeriodBit);

// ---- user lines of older files ----

// Reads the short head and values of one old user line into a new record of List.
void ReadBindRecord(TStream &Stream, TFinBindList &List, qint32 Group, qint32 Ident, bool WithValues);
// Makes a line of the family for every record of List: a catalogue user line
// of the record's name under (10103, Group, ParentIdentNo), the family's line
// of that key as parent, the values from the record's block of Columns columns.
void BindUserLines(TFinLocalBaseFamily *Family, TFinBindList &List, qint16 Group, int Columns);
// Stores the block of a record (Columns columns of every period) into Line.
void TakeRecordValues(TFinLocalInpItem *Line, const QByteArray &Block, int Columns);
// The columns per period of a tail of the reading version: 3 above 30, else 2.
int TailColumns();
// Whether the tail may carry the values of its lines (as a line's head does).
bool TailHasValues(TKvorObject *Family);

// The conversion bounds of a form that starts on FormDate: false when the
// conversion does not apply (last period before the date, or a plan whose
// period 0 is not the start). ByDateIndex picks GetDateIndex over IndexOfDate.
bool ConversionBounds(TKvorObject *Family, TDateTime FormDate, bool ByDateIndex, int &StartIdx, int &StopIdx);

// Registers the texts of the input statement messages.
void RegisterInputCheckMessages();
