/*
 * Checks the Russian and English captions of reporting periods and the number of days in them. A
 * period is given by its kind and its end, written as the first day after it: 1 April 2012 means
 * March for a month and the first quarter for a quarter, and 1 January 2013 means a period of
 * 2012. All tests but the one for balance dates run a table of rows through one or two functions.
 * The adjusted captions differ in their input, since they are worked out from the text of a
 * finished caption and not from a date.
 */
#include "core/PeriodCaptions.h"

#include <gtest/gtest.h>

namespace {

TDateTime D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

// The line break inside a cumulative caption is character 13 alone, with no line feed after it.
QString CR()
{
    return QString(QChar(13));
}

} // namespace

TEST(PeriodCaptions, OnePeriodInRussianAndEnglish)
{
    const struct {
        TTimeType type;
        // Passed to the Russian function only, so a short row still expects the full English month
        // name. It turns ноябрь into нояб, while март stays as it is.
        bool isShort;
        TDateTime date;
        const char *ru;
        const char *en;
    } cases[] = {
        {ttMONTH, false, D(2012, 4, 1), "март 2012 г.", "March 2012"},
        {ttMONTH, true, D(2012, 4, 1), "март 2012 г.", "March 2012"},
        {ttMONTH, true, D(2012, 12, 1), "нояб 2012 г.", "November 2012"},
        {ttMONTH, false, D(2013, 1, 1), "декабрь 2012 г.", "December 2012"},
        {ttMONTH, false, D(2012, 3, 31), "февраль 2012 г.", "February 2012"}, // day clamped to 29
        {ttQUARTER, false, D(2012, 4, 1), "1-й кв. 2012 г.", "1-st quart. 2012"},
        {ttQUARTER, false, D(2012, 7, 1), "2-й кв. 2012 г.", "2-nd quart. 2012"},
        {ttQUARTER, false, D(2012, 10, 1), "3-й кв. 2012 г.", "3-rd quart. 2012"},
        {ttQUARTER, false, D(2013, 1, 1), "4-й кв. 2012 г.", "4-th quart. 2012"},
        {ttYEAR, false, D(2013, 1, 1), "2012 г.", "2012"},
        {ttNONE, false, D(2013, 1, 1), "", ""},
        {ttCALENDAR, false, D(2013, 1, 1), "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GetPeriodCaption(c.type, c.isShort, c.date), QString::fromUtf8(c.ru)) << c.ru;
        EXPECT_EQ(GetPeriodCaptionEn(c.type, c.date), QString::fromUtf8(c.en)) << c.en;
    }
    // Here the second argument chooses the language: false gives Russian and true gives English.
    // The next function takes it the same way and adds "за" or "over" in front.
    EXPECT_EQ(GetPeriodCaptionLang(ttMONTH, false, D(2012, 4, 1)), QStringLiteral("март 2012 г."));
    EXPECT_EQ(GetPeriodCaptionLang(ttMONTH, true, D(2012, 4, 1)), QStringLiteral("March 2012"));
    EXPECT_EQ(GetForPeriodCaption(ttQUARTER, false, D(2012, 4, 1)), QStringLiteral("за 1-й кв. 2012 г."));
    EXPECT_EQ(GetForPeriodCaption(ttYEAR, true, D(2013, 1, 1)), QStringLiteral("over 2012"));
}

TEST(PeriodCaptions, BalanceDates)
{
    // The caption shows the last day of the period, one day before the date passed: 1 April
    // becomes 31 March. With ttYEAR in the next check the result is still the day before the date,
    // in month/day/year order.
    EXPECT_EQ(GetAtDateCaption(nullptr, ttMONTH, false, D(2012, 4, 1)), QStringLiteral("на 31.03.2012 г."));
    EXPECT_EQ(GetAtDateCaption(nullptr, ttYEAR, true, D(2012, 4, 1)), QStringLiteral("on 03/31/2012"));
    QString fd;
    FormatExportDate(nullptr, D(2013, 1, 1), fd);
    EXPECT_EQ(fd, QStringLiteral("31.12.2012 г."));
}

TEST(PeriodCaptions, CumulativeCaptions)
{
    const struct {
        TTimeType type;
        // With cumulative set the months since January are counted and named by the largest
        // fitting unit: 1 June gives 5 months, 1 April the first quarter, 1 July the first
        // half-year, 1 January the whole year before. With prevYear one more year is taken off, so
        // 1 January 2013 gives 2011. With noPrefix both "За" and the line break before the year
        // go.
        bool prevYear, cumulative, noPrefix;
        TDateTime date;
        QString expected;
    } cases[] = {
        {ttMONTH, false, true, false, D(2012, 6, 1), QStringLiteral("За 5 месяцев") + CR() + QStringLiteral(" 2012 г.")},
        {ttMONTH, false, true, true, D(2012, 6, 1), QStringLiteral("5 месяцев 2012 г.")},
        {ttMONTH, false, true, false, D(2012, 2, 1), QStringLiteral("За январь") + CR() + QStringLiteral(" 2012 г.")},
        {ttMONTH, false, true, true, D(2012, 3, 1), QStringLiteral("2 месяца 2012 г.")},
        {ttMONTH, false, true, true, D(2012, 4, 1), QStringLiteral("1-й квартал 2012 г.")},
        {ttMONTH, false, true, true, D(2012, 7, 1), QStringLiteral("1-е полугодие 2012 г.")},
        {ttMONTH, false, true, true, D(2012, 12, 1), QStringLiteral("11 месяцев 2012 г.")},
        {ttMONTH, false, true, false, D(2013, 1, 1), QStringLiteral("За 2012 г.")},
        {ttMONTH, true, true, true, D(2013, 1, 1), QStringLiteral("2011 г.")},
        {ttMONTH, false, false, true, D(2012, 9, 1), QStringLiteral("август 2012 г.")},
        {ttQUARTER, false, false, true, D(2012, 10, 1), QStringLiteral("3-й квартал 2012 г.")},
        {ttQUARTER, false, false, false, D(2013, 1, 1), QStringLiteral("За 4-й квартал") + CR() + QStringLiteral(" 2012 г.")},
        // A quarterly date that ends in January or February names no quarter.
        {ttQUARTER, false, false, true, D(2012, 2, 1), QStringLiteral("2012 г.")},
        {ttYEAR, false, false, false, D(2013, 1, 1), QStringLiteral("За 2012 г.")},
    };
    // The function takes the date before noPrefix, the reverse of the row's order.
    for (const auto &c : cases)
        EXPECT_EQ(GetCumulativePeriodCaption(c.type, c.prevYear, c.cumulative, c.date, c.noPrefix), c.expected)
            << c.expected.toStdString();
}

TEST(PeriodCaptions, RangeCaptions)
{
    const struct {
        TTimeType type;
        bool forPrefix, english;
        // Both dates are ends of periods, so 1 February to 1 April covers January to March. Equal
        // dates give the caption of a single period, with the month name in full.
        TDateTime first, last;
        const char *expected;
    } cases[] = {
        {ttYEAR, false, false, D(2012, 1, 1), D(2013, 1, 1), "2011-2012 гг."},
        {ttYEAR, true, false, D(2013, 1, 1), D(2013, 1, 1), "за 2012 г."},
        {ttQUARTER, false, false, D(2012, 4, 1), D(2012, 10, 1), "1-3-й кв. 2012 г."},
        {ttQUARTER, false, false, D(2013, 1, 1), D(2013, 1, 1), "4-й кв. 2012 г."},
        {ttMONTH, true, false, D(2012, 2, 1), D(2012, 4, 1), "за янв-март 2012 г."},
        {ttMONTH, false, false, D(2012, 10, 1), D(2012, 12, 1), "сен-нояб 2012 г."},
        {ttMONTH, false, false, D(2012, 12, 1), D(2012, 12, 1), "ноябрь 2012 г."},
        {ttYEAR, false, true, D(2012, 1, 1), D(2013, 1, 1), "2011-2012"},
        {ttQUARTER, false, true, D(2012, 4, 1), D(2012, 10, 1), "1-3-rd quart. 2012"},
        {ttMONTH, true, true, D(2012, 2, 1), D(2012, 4, 1), "over Jan-Mar 2012"},
        {ttMONTH, false, true, D(2012, 4, 1), D(2012, 4, 1), "March 2012"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetPeriodRangeCaption(c.type, c.forPrefix, c.english, c.first, c.last), QString::fromUtf8(c.expected))
            << c.expected;
}

TEST(PeriodCaptions, AdjustedCaptionsCountFromTheStartOfTheYear)
{
    const struct {
        TTimeType type;
        // The month or quarter found in the text becomes the end of a range from the start of the
        // year: "за март" turns into "за янв-март". January and the first quarter are already such
        // ranges and stay as they are in Russian. A caption with no year is returned untouched.
        // The English form drops "г." but keeps the space before it, hence the trailing space in
        // the expected texts.
        const char *caption;
        bool english;
        const char *expected;
    } cases[] = {
        {ttMONTH, "за март 2012 г.", false, "за янв-март 2012 г."},
        {ttMONTH, "ноябрь 2012 г.", false, "Янв-ноя 2012 г."},
        {ttMONTH, "за январь 2012 г.", false, "за январь 2012 г."},
        {ttMONTH, "за март 2012 г.", true, "over Jan-Mar 2012 "},
        {ttMONTH, "за январь 2012 г.", true, "over Jan 2012 "},
        {ttMONTH, "Отклонение за март", false, "Отклонение за март"},
        {ttMONTH, "Отклонение за март", true, "Отклонение за март"},
        {ttQUARTER, "за 3-й кв. 2012 г.", false, "за 1-3-й кв. 2012 г."},
        {ttQUARTER, "за 3-й кв. 2012 г.", true, "over 1-3 quart. 2012 "},
        {ttQUARTER, "2-й кв. 2012 г.", false, "1-2-й кв. 2012 г."},
        {ttQUARTER, "за 1-й кв. 2012 г.", false, "за 1-й кв. 2012 г."},
        {ttYEAR, "за 2012 г.", true, "за 2012 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AdjustPeriodCaption(c.type, QString::fromUtf8(c.caption), c.english), QString::fromUtf8(c.expected))
            << c.caption << (c.english ? " (en)" : "");
}

TEST(PeriodCaptions, DaysInPeriod)
{
    const struct {
        TTimeType type;
        // With days360 each month counts as 30 days. With perPeriod the count covers the named
        // period up to the date, otherwise it runs from the start of the year: for 1 April 2012 a
        // month row expects 31 + 29 + 31 = 91 days, or 90 with days360. A quarter that is not
        // complete counts its months so far, so 1 March 2012 gives 31 + 29 = 60.
        bool days360, perPeriod;
        TDateTime date;
        int expected;
    } cases[] = {
        {ttMONTH, false, true, D(2012, 3, 1), 29},
        {ttMONTH, false, true, D(2013, 3, 1), 28},
        {ttMONTH, false, true, D(2013, 1, 15), 31}, // December of 2012; the day is not used
        {ttMONTH, true, true, D(2012, 3, 1), 30},
        {ttYEAR, false, true, D(2013, 1, 1), 366},
        {ttYEAR, false, true, D(2014, 1, 1), 365},
        {ttYEAR, true, true, D(2013, 1, 1), 360},
        {ttYEAR, true, true, D(2013, 4, 1), 90},
        {ttQUARTER, true, true, D(2012, 4, 1), 90},
        {ttQUARTER, true, true, D(2012, 5, 1), 30},
        {ttQUARTER, false, true, D(2012, 3, 1), 60},
        {ttQUARTER, false, true, D(2012, 7, 1), 91},
        {ttMONTH, false, false, D(2012, 4, 1), 91},
        {ttMONTH, true, false, D(2012, 4, 1), 90},
        {ttYEAR, false, false, D(2013, 1, 1), 366},
        {ttNONE, false, true, D(2013, 1, 1), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DaysInPeriod(c.type, c.days360, c.perPeriod, c.date), c.expected);
    // 2000 is a leap year because it divides by 400, while 1900 divides only by 100. A month
    // outside the year gives 0 days.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2012, 13), 0);
}
