// The period text of the variant lists and the extension check of the
// exchange-file dialogs.
#include "shell/VariantDialogs.h"

#include "core/DateSerials.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Two table-driven tests call the dialogs' helper functions directly, so no dialog is opened.
// FormatPeriodRange must overwrite the text it is given, and IsExchangeFileName must judge a path
// by its kind.
TEST(VariantDialogs, PeriodTextMovesBothDatesBackOnePeriod)
{
    // Both dates step back one period, and equal results are written once: two dates of 1 April
    // 2012 give the 1st quarter of 2012 alone.
    struct Case {
        TTimeType TimeType;
        TDateTime From, To;
        QString Text;
    } cases[] = {
        {ttYEAR, EncodeDate(2011, 1, 1), EncodeDate(2013, 1, 1), u"2010 г. - 2012 г."_s},
        {ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2012, 4, 1), u"1-й кв. 2012"_s},
        {ttQUARTER, EncodeDate(2012, 1, 1), EncodeDate(2013, 1, 1), u"4-й кв. 2011 - 4-й кв. 2012"_s},
        {ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1), u"янв. 2012 - дек. 2012"_s},
        {ttMONTH, EncodeDate(2012, 12, 1), EncodeDate(2012, 12, 1), u"нояб. 2012"_s},
        {ttNONE, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1), QString()},
        {ttCALENDAR, EncodeDate(2012, 2, 1), EncodeDate(2013, 1, 1), QString()},
    };
    for (const Case &c : cases) {
        // The old text proves that the ttNONE and ttCALENDAR rows clear it.
        QString text = u"old"_s;
        FormatPeriodRange(c.TimeType, text, c.To, c.From);
        EXPECT_EQ(text, c.Text);
    }
}

TEST(VariantDialogs, ExchangeFileExtensionMustMatchExactlyLetterCaseAside)
{
    // Kind 0 takes .fct and .pln, kind 1 only .fct, kind 2 only .pln. Only the last extension
    // counts, so a.b.pln passes.
    struct Case {
        QString Name;
        int Kind;
        bool Accepted;
    } cases[] = {
        {u"/d/a.fct"_s, 0, true},   {u"/d/a.Fct"_s, 0, true},   {u"/d/a.PLN"_s, 0, true},
        {u"/d/a.pl"_s, 0, false},   {u"/d/a.fc"_s, 0, false},   {u"/d/a.txt"_s, 0, false},
        {u"/d/a.fctx"_s, 0, false}, {u"/d/fct"_s, 0, false},    {u"/d/a.pln"_s, 1, false},
        {u"/d/a.FCT"_s, 1, true},   {u"/d/a.fct"_s, 2, false},  {u"/d/a.b.pln"_s, 2, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsExchangeFileName(c.Name, c.Kind), c.Accepted) << c.Name.toStdString() << " kind " << c.Kind;
}
