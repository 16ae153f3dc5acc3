/*
 * Builds Russian and English captions for reporting periods and counts the days in them, from a
 * period type and a date. That date is the day after the period's end: 1 April 2024 stands for
 * March, or for the first quarter, of 2024. The functions therefore step back first, by one, three
 * or twelve months to name the period, or by one day to reach its last day. The result is split
 * into year, month and day, and the month is checked before it picks a name. AdjustPeriodCaption
 * alone takes no date: it edits a finished caption by searching for its Russian wording.
 */
#include "core/PeriodCaptions.h"

namespace {

// English month names of the long form ("mmmm" of the English settings).
constexpr std::array<QStringView, 13> kMonthNamesEnLong = {
    u"", u"January", u"February", u"March", u"April", u"May", u"June", u"July",
    u"August", u"September", u"October", u"November", u"December"};

struct Ymd {
    int y = 0, m = 0, d = 0;
    // Checks the month only, which is what keeps the indexes into the month and quarter tables in
    // range. A default Ymd has month 0 and so is not valid.
    bool Valid() const { return m >= 1 && m <= 12; }
};

Ymd Decode(TDateTime value)
{
    Ymd r;
    DecodeDate(value, r.y, r.m, r.d);
    return r;
}

// Pads to four digits, so 987 gives 0987; a longer number is not cut.
QString Year4(int year)
{
    return QString::number(year).rightJustified(4, u'0');
}

QString Two(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2. The
// month must be 1 to 12.
int QuarterOf(int month)
{
    return (month - 1) / 3 + 1;
}

// The date moved back one year, the day clamped in February of a common year.
Ymd YearBefore(TDateTime date)
{
    return Decode(IncMonth(date, -12));
}

void ReplaceFirst(QString &text, QStringView what, QStringView with)
{
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with.toString());
}

// The stems lack their first letter, which stays in the caption with its own case: "Январь"
// becomes "Янв". The two arrays are paired by index and must keep the same order and length.
// March, May, June and July have no entry and stay whole.
void ShortenMonthNames(QString &caption)
{
    static constexpr QStringView kLong[] = {u"нварь", u"евраль", u"прель", u"вгуст",
                                            u"ентябрь", u"ктябрь", u"оябрь", u"екабрь"};
    static constexpr QStringView kShort[] = {u"нв", u"ев", u"пр", u"вг", u"ен", u"кт", u"оя", u"ек"};
    for (size_t i = 0; i < std::size(kLong); ++i)
        caption.replace(kLong[i].toString(), kShort[i].toString(), Qt::CaseInsensitive);
}

// Finds the months by their full names from MonthNames, so it has to run on a caption that
// ShortenMonthNames has not cut.
void TranslatePeriodCaption(QString &caption)
{
    for (int m = 1; m <= 12; ++m)
        caption.replace(MonthNames[m].toString(), MonthNamesEn[m].toString(), Qt::CaseInsensitive);
    ReplaceFirst(caption, u"за", u"over");
}

// Both months are included: 1 to 3 of 2024 gives 31 + 29 + 31 = 91. A first month above the last
// gives 0.
int DaysOfMonths(int year, int firstMonth, int lastMonth)
{
    int days = 0;
    for (int m = firstMonth; m <= lastMonth; ++m)
        days += DaysInAMonth(year, m);
    return days;
}

} // namespace

// For 1 April 2024 a month caption names March 2024, a quarter caption reads "1-й кв. 2024 г." and
// a year caption names 2023. Short affects months only. Other period types and dates that do not
// decode give an empty text.
QString GetPeriodCaption(TTimeType timeType, bool Short, TDateTime date)
{
    switch (timeType) {
    case ttYEAR: {
        const Ymd d = YearBefore(date);
        return d.Valid() ? Year4(d.y) + QStringLiteral(" г.") : QString();
    }
    case ttQUARTER: {
        const Ymd d = Decode(IncMonth(date, -3));
        if (!d.Valid())
            return QString();
        return QStringLiteral("%1-й кв. %2 г.").arg(QuarterOf(d.m)).arg(Year4(d.y));
    }
    case ttMONTH: {
        const Ymd d = Decode(IncMonth(date, -1));
        if (!d.Valid())
            return QString();
        return (Short ? MonthNamesShort[d.m] : MonthNames[d.m]).toString() + u' ' + Year4(d.y) + QStringLiteral(" г.");
    }
    default:
        return QString();
    }
}

QString GetPeriodCaptionEn(TTimeType timeType, TDateTime date)
{
    switch (timeType) {
    case ttYEAR: {
        const Ymd d = YearBefore(date);
        return d.Valid() ? Year4(d.y) : QString();
    }
    case ttQUARTER: {
        const Ymd d = Decode(IncMonth(date, -3));
        if (!d.Valid())
            return QString();
        const int q = QuarterOf(d.m);
        return QStringLiteral("%1-%2 quart. %3").arg(q).arg(QuarterSuffixesEn[q]).arg(Year4(d.y));
    }
    case ttMONTH: {
        const Ymd d = Decode(IncMonth(date, -1));
        return d.Valid() ? kMonthNamesEnLong[d.m].toString() + u' ' + Year4(d.y) : QString();
    }
    default:
        return QString();
    }
}

QString GetPeriodCaptionLang(TTimeType timeType, bool InEnglish, TDateTime date)
{
    return InEnglish ? GetPeriodCaptionEn(timeType, date) : GetPeriodCaption(timeType, false, date);
}

QString GetForPeriodCaption(TTimeType timeType, bool InEnglish, TDateTime date)
{
    return InEnglish ? QStringLiteral("over ") + GetPeriodCaptionEn(timeType, date)
                     : QStringLiteral("за ") + GetPeriodCaption(timeType, false, date);
}

QString GetAtDateCaption(const void *, TTimeType, bool InEnglish, TDateTime date)
{
    // One day back is the last day of the period: 1 April 2024 gives "на 31.03.2024 г.", or "on
    // 03/31/2024" with the month first in English.
    const Ymd d = Decode(date - 1);
    if (!d.Valid())
        return QString();
    if (InEnglish)
        return QStringLiteral("on ") + Two(d.m) + u'/' + Two(d.d) + u'/' + Year4(d.y);
    return QStringLiteral("на ") + Two(d.d) + u'.' + Two(d.m) + u'.' + Year4(d.y) + QStringLiteral(" г.");
}

void FormatExportDate(const void *, TDateTime ADate, QString &FD)
{
    const Ymd d = Decode(ADate - 1);
    FD = d.Valid() ? Two(d.d) + u'.' + Two(d.m) + u'.' + Year4(d.y) + QStringLiteral(" г.") : QString();
}

QString GetCumulativePeriodCaption(TTimeType timeType, bool PrevYear, bool Cumulative, TDateTime date,
                                   bool NoPrefix)
{
    Ymd d = Decode(date - 1);
    if (!d.Valid())
        return QString();
    if (PrevYear)
        --d.y;
    QString result = QString::number(d.y) + QStringLiteral(" г.");
    QString part;
    // Counted from January, the month number is also the number of months covered, so a period
    // ending in March reads as the first quarter and one ending in May as "5 месяцев".
    if (Cumulative) {
        switch (d.m) {
        case 1:
            part = MonthNames[1].toString();
            break;
        case 2:
        case 4:
            part = QStringLiteral("%1 месяца").arg(d.m);
            break;
        case 3:
            part = QStringLiteral("1-й квартал");
            break;
        case 6:
            part = QStringLiteral("1-е полугодие");
            break;
        case 12:
            // A full year needs no part: it stays empty and the caption is the year alone.
            break;
        default:
            part = QStringLiteral("%1 месяцев").arg(d.m);
            break;
        }
    } else if (timeType == ttMONTH) {
        part = MonthNames[d.m].toString();
    } else if (timeType == ttQUARTER && d.m >= 3) {
        // A quarterly period ends in March, June, September or December; a
        // date that ends in neither of the first two months has no quarter.
        part = QuarterOrdinals[d.m / 3].toString() + QStringLiteral(" квартал");
    }
    if (!part.isEmpty()) {
        // With the prefix, a carriage return splits the caption into two lines before the year;
        // without it the caption stays on one line.
        if (!NoPrefix)
            part += QChar(13);
        result = part + u' ' + result;
    }
    if (!NoPrefix)
        result = QStringLiteral("За ") + result;
    return result;
}

QString GetPeriodRangeCaption(TTimeType timeType, bool ForPrefix, bool InEnglish, TDateTime firstDate,
                              TDateTime lastDate)
{
    QString result;
    if (!InEnglish) {
        switch (timeType) {
        case ttYEAR: {
            const Ymd a = YearBefore(firstDate), b = YearBefore(lastDate);
            if (!a.Valid() || !b.Valid())
                return QString();
            result = firstDate != lastDate ? Year4(a.y) + u'-' + Year4(b.y) + QStringLiteral(" гг.") : Year4(b.y) + QStringLiteral(" г.");
            break;
        }
        case ttQUARTER:
        case ttMONTH: {
            // Both dates are ends of periods, so each moves back by one period length. Quarters
            // from 1 April to 1 October 2024 become 1 January and 1 July, giving "1-3-й кв. 2024
            // г."; the year comes from the last period.
            const int back = timeType == ttQUARTER ? -3 : -1;
            const TDateTime aDate = IncMonth(firstDate, back), bDate = IncMonth(lastDate, back);
            const Ymd a = Decode(aDate), b = Decode(bDate);
            if (!a.Valid() || !b.Valid())
                return QString();
            if (timeType == ttQUARTER)
                result = aDate != bDate ? QStringLiteral("%1-%2-й кв.").arg(QuarterOf(a.m)).arg(QuarterOf(b.m))
                                        : QStringLiteral("%1-й кв.").arg(QuarterOf(b.m));
            else
                result = aDate != bDate ? MonthNamesShort[a.m].toString() + u'-' + MonthNamesShort[b.m].toString()
                                        : MonthNames[b.m].toString();
            result += u' ' + Year4(b.y) + QStringLiteral(" г.");
            break;
        }
        default:
            break;
        }
        return ForPrefix ? QStringLiteral("за ") + result : result;
    }

    if (firstDate == lastDate) {
        result = GetPeriodCaptionEn(timeType, firstDate);
    } else {
        switch (timeType) {
        case ttYEAR: {
            const Ymd a = YearBefore(firstDate), b = YearBefore(lastDate);
            if (!a.Valid() || !b.Valid())
                return QString();
            result = Year4(a.y) + u'-' + Year4(b.y);
            break;
        }
        case ttQUARTER: {
            const Ymd a = Decode(IncMonth(firstDate, -3)), b = Decode(IncMonth(lastDate, -3));
            if (!a.Valid() || !b.Valid())
                return QString();
            // The ordinal suffix follows the last quarter of the range, the number it stands next
            // to.
            const int qb = QuarterOf(b.m);
            result = QStringLiteral("%1-%2-%3 quart. %4")
                         .arg(QuarterOf(a.m))
                         .arg(qb)
                         .arg(QuarterSuffixesEn[qb])
                         .arg(b.y);
            break;
        }
        case ttMONTH: {
            const Ymd a = Decode(IncMonth(firstDate, -1)), b = Decode(IncMonth(lastDate, -1));
            if (!a.Valid() || !b.Valid())
                return QString();
            result = MonthNamesEn[a.m].toString() + u'-' + MonthNamesEn[b.m].toString() + u' ' + Year4(b.y);
            break;
        }
        default:
            break;
        }
    }
    return ForPrefix ? QStringLiteral("over ") + result : result;
}

QString AdjustPeriodCaption(TTimeType timeType, const QString &caption, bool InEnglish)
{
    QString result = caption;
    // A caption with this text is returned as it came, even when English is asked for.
    if (result.contains(u"Отк"))
        return result;
    if (timeType == ttMONTH) {
        // The missing first letter lets the test match both "Январь" and "январь". A caption that
        // already names January needs no range start.
        if (!result.contains(u"нварь")) {
            if (result.contains(u"за "))
                ReplaceFirst(result, u"за ", u"за январь-");
            else
                result.prepend(u"Январь-");
            // "за март 2024 г." has become "за январь-март 2024 г." and is now cut to "за янв-март
            // 2024 г.". English captions skip this because the translation below looks for full
            // names.
            if (!InEnglish)
                ShortenMonthNames(result);
        }
        if (InEnglish)
            TranslatePeriodCaption(result);
    } else if (timeType == ttQUARTER) {
        if (!result.contains(u"1-й")) {
            if (result.contains(u"за "))
                ReplaceFirst(result, u"за ", u"за 1-");
            else
                result.prepend(u"1-");
        }
        // Translation comes after the range start is inserted, since that step searches for the
        // Russian "за ". "за 2-й кв. 2024 г." turns into "за 1-2-й кв. 2024 г." and then "over 1-2
        // quart. 2024 г.", whose year mark is removed below.
        if (InEnglish) {
            ReplaceFirst(result, u"за", u"over");
            ReplaceFirst(result, u"-й кв.", u" quart.");
        }
    }
    if (InEnglish)
        ReplaceFirst(result, u"г.", u"");
    return result;
}

int DaysInMonth(int year, int month)
{
    return DaysInAMonth(year, month);
}

int DaysInPeriod(TTimeType timeType, bool Days360, bool PerPeriod, TDateTime date)
{
    int y = 0, month = 0, day = 0;
    DecodeDate(date, y, month, day);
    if (month < 1 || month > 12)
        return 0;
    // The period ends in the month before the date's month.
    int m = month - 1;
    // A January date closes December of the year before. The year must drop too, or February would
    // be counted in the wrong year.
    if (m == 0) {
        m = 12;
        --y;
    }
    // Counts from 1 January to the period's end, whatever the type: for 1 April 2024 that is 91
    // days, or 90 with months of 30 days.
    if (!PerPeriod)
        return Days360 ? 30 * m : DaysOfMonths(y, 1, m);
    switch (timeType) {
    case ttYEAR: {
        if (!Days360)
            return DaysOfMonths(y, 1, m);
        const int r = (month - 1) % 12;
        return r == 0 ? 360 : 30 * r;
    }
    case ttQUARTER: {
        // Rounds down to the first month of the quarter, so an unfinished quarter counts only its
        // elapsed months: 1 June 2024 gives m = 5, start month 4, and 30 + 31 = 61 days.
        if (!Days360)
            return DaysOfMonths(y, (m - 1) / 3 * 3 + 1, m);
        // The remainder is the number of elapsed months in the quarter: June gives 5 % 3 = 2, so
        // 60 days. A remainder of 0 means a complete quarter, hence 90 and not 0.
        const int r = (month - 1) % 3;
        return r == 0 ? 90 : 30 * r;
    }
    case ttMONTH:
        return Days360 ? 30 : DaysInMonth(y, m);
    default:
        return 0;
    }
}
