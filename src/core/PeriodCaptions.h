#pragma once
// Texts that name periods and ranges of periods in column headers, export
// titles and report lines, in Russian (or English for the English forms), and
// the number of days of a period.
//
// A period is named by its date, the first day after it: a monthly period
// dated 1 April 2012 is March 2012, a yearly one dated 1 January 2013 is 2012.
// Month names always come from the tables below, never from the system's
// locale, whose Russian month names differ from the ones the program shows.

#include "core/DateSerials.h"
#include "core/KvorObjects.h"

#include <QString>
#include <QStringView>

#include <array>

// Name tables, index 1 for January or the first quarter (index 0 is empty).
inline constexpr std::array<QStringView, 13> MonthNamesGenitive = {
    u"", u"января", u"февраля", u"марта", u"апреля", u"мая", u"июня", u"июля",
    u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
inline constexpr std::array<QStringView, 13> MonthNames = {
    u"", u"январь", u"февраль", u"март", u"апрель", u"май", u"июнь", u"июль",
    u"август", u"сентябрь", u"октябрь", u"ноябрь", u"декабрь"};
inline constexpr std::array<QStringView, 13> MonthNamesShort = {
    u"", u"янв", u"фев", u"март", u"апр", u"май", u"июнь", u"июль",
    u"авг", u"сен", u"окт", u"нояб", u"дек"};
inline constexpr std::array<QStringView, 13> MonthNamesEn = {
    u"", u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul",
    u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
inline constexpr std::array<QStringView, 5> QuarterNamesGenitive = {
    u"", u"1-го квартала", u"2-го квартала", u"3-го квартала", u"4-го квартала"};
inline constexpr std::array<QStringView, 5> QuarterNames = {
    u"", u"1-й квартал", u"2-й квартал", u"3-й квартал", u"4-й квартал"};
inline constexpr std::array<QStringView, 5> QuarterOrdinals = {u"", u"1-й", u"2-й", u"3-й", u"4-й"};
inline constexpr std::array<QStringView, 5> QuarterSuffixesEn = {u"", u"st", u"nd", u"rd", u"th"};

// "март 2012 г." (Short: the short month name), "1-й кв. 2012 г.", "2012 г.";
// empty for other time types or a value without a calendar date.
QString GetPeriodCaption(TTimeType timeType, bool Short, TDateTime date);
// "March 2012", "1-st quart. 2012", "2012".
QString GetPeriodCaptionEn(TTimeType timeType, TDateTime date);
QString GetPeriodCaptionLang(TTimeType timeType, bool InEnglish, TDateTime date);
// "за март 2012 г." or "over March 2012".
QString GetForPeriodCaption(TTimeType timeType, bool InEnglish, TDateTime date);
// The balance date of a period: "на 31.03.2012 г." or "on 03/31/2012". The
// sender and the time type are not used; they keep the caption callback's form.
QString GetAtDateCaption(const void *Sender, TTimeType timeType, bool InEnglish, TDateTime date);
// The date formatter of exports: "31.03.2012 г." for a period dated 1 April 2012.
void FormatExportDate(const void *Sender, TDateTime ADate, QString &FD);
// A period counted from the start of the year: "За 5 месяцев\r 2012 г."
// (the carriage return and the prefix left out under NoPrefix).
QString GetCumulativePeriodCaption(TTimeType timeType, bool PrevYear, bool Cumulative, TDateTime date,
                                   bool NoPrefix);
// "за янв-март 2012 г.", "1-3-й кв. 2012 г.", "2011-2012 гг.", "over Jan-Mar 2012".
QString GetPeriodRangeCaption(TTimeType timeType, bool ForPrefix, bool InEnglish, TDateTime firstDate,
                              TDateTime lastDate);
// Turns the caption of one period into one counted from the start of the
// year ("за март 2012 г." -> "за янв-март 2012 г."), in English when asked.
QString AdjustPeriodCaption(TTimeType timeType, const QString &caption, bool InEnglish);

// Days of a month (February 29 in leap years); 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Days of the period dated `date` (PerPeriod), or from the start of its year
// to its end; Days360 counts 30 days a month.
int DaysInPeriod(TTimeType timeType, bool Days360, bool PerPeriod, TDateTime date);
