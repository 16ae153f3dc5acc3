/*
 * Drives a numeric edit box through real key presses and focus changes, and through its setters.
 * Typed text passes a character filter first and becomes the value only when the focus leaves; a
 * refused text raises one message, keeps the focus and leaves the old value alone. Values set by
 * the program are checked at once against the range and written back as text. The remaining tests
 * cover the typed readers, which give 0 for a value outside their type, and the number formatting.
 * The scripted message service collects the errors, so it is created before the control that
 * reports to it.
 */
#include "views/NumInps.h"

#include "common/ScriptedMessageService.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window with the control and a second edit to move the focus to.
struct ExitFixture {
    // Must stay the first member: the two edits are constructed with it as parent, and it deletes
    // them when the fixture goes.
    QWidget window;
    TNumInp *edit = new TNumInp(&window);
    QLineEdit *other = new QLineEdit(&window);
    // Counts the exits that were accepted; a refused one must not reach OnExit.
    int exits = 0;

    ExitFixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->OnExit = [this](QObject *) { ++exits; };
        window.show();
        // QApplication::focusWidget() reports the focus of the active window only, so the window
        // is activated before the edit takes the focus.
        QApplication::setActiveWindow(&window);
        edit->setFocus(Qt::TabFocusReason);
    }

    // Types the text over the selection and presses Tab.
    void TypeAndLeave(const QString &text)
    {
        // The selection makes the first key replace the old text. An empty string types no key, so
        // the old text would then remain.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

} // namespace

TEST(NumInp, RefusesOutOfRangeOnExitAndKeepsFocus)
{
    ScriptedMessageService messages;
    ExitFixture f;
    ASSERT_EQ(QApplication::focusWidget(), f.edit);
    f.edit->SetMin(1);
    f.edit->SetMax(10);
    EXPECT_EQ(f.edit->Value(), 1) << "the value follows Min";

    f.TypeAndLeave(QStringLiteral("11"));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, QStringLiteral("Значение должно быть между 1 и 10"));
    EXPECT_EQ(messages.Last().Kind, mdtError);
    EXPECT_EQ(QApplication::focusWidget(), f.edit);
    // The refused text stays in place and selected, so the next key typed replaces it.
    EXPECT_EQ(f.edit->selectedText(), QStringLiteral("11"));
    EXPECT_EQ(f.edit->Value(), 1);
    EXPECT_EQ(f.exits, 0);

    f.TypeAndLeave(QStringLiteral("5"));
    // Still the one message from the refused 11: an accepted value reports nothing.
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(f.edit->Value(), 5);
    EXPECT_EQ(QApplication::focusWidget(), f.other);
    EXPECT_EQ(f.exits, 1);
}

TEST(NumInp, TextThatIsNoNumberIsRefusedOnExit)
{
    ScriptedMessageService messages;
    ExitFixture f;
    f.edit->SetValue(7);
    // These texts consist of characters the typing filter lets through, so only the check on exit
    // can stop them.
    for (const char *text : {"E", "+", "1E", "1,2,3", "-"}) {
        messages.Clear();
        f.TypeAndLeave(QString::fromLatin1(text));
        ASSERT_EQ(messages.Count(), 1) << text;
        EXPECT_EQ(messages.Last().Text,
                  QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(text)));
        EXPECT_EQ(QApplication::focusWidget(), f.edit) << text;
        EXPECT_EQ(f.edit->Value(), 7) << text;
    }
    EXPECT_EQ(f.exits, 0);

    // With validation off any number is stored, but still no non-number.
    messages.Clear();
    f.edit->SetMax(10);
    f.edit->SetValidate(false);
    // The comma is the decimal separator, so this reads as -1.5 * 1000.
    f.TypeAndLeave(QStringLiteral("-1,5E3"));
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(f.edit->Value(), -1500);
    EXPECT_EQ(f.exits, 1);
}

TEST(NumInp, TypingFilterAndLength)
{
    ScriptedMessageService messages;
    ExitFixture f;
    f.edit->selectAll();
    // Letters other than E, a point (the separator is a comma), blanks and
    // control letters are swallowed.
    QTest::keyClicks(f.edit, QStringLiteral("1a.2 ,5e-"));
    QTest::keyClick(f.edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.edit->text(), QStringLiteral("12,5e-"));

    f.edit->selectAll();
    // Fourteen digits are typed and the last two are dropped at the limit of twelve. Backspace
    // below must still work on a full field.
    QTest::keyClicks(f.edit, QStringLiteral("12345678901234"));
    EXPECT_EQ(f.edit->text(), QStringLiteral("123456789012"));
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->text(), QStringLiteral("12345678901"));

    // The program's own values are shown in full.
    f.edit->SetValue(1234567.8912345L);
    EXPECT_GT(f.edit->text().size(), TCustomNumInp::MaxTypedLength);
}

TEST(NumInp, DataTypeBoundsRangeAndValue)
{
    ScriptedMessageService messages;
    TNumInp n;
    EXPECT_EQ(n.width(), 85);
    EXPECT_EQ(n.text(), QStringLiteral("0"));

    // 300 does not fit a byte, so the change of type resets the value to the new Min, 0, rather
    // than to the nearest bound, 255.
    n.SetValue(300);
    n.SetDatatype(TDataType::dtByte);
    EXPECT_EQ(n.Value(), 0);
    EXPECT_EQ(n.Min(), 0);
    EXPECT_EQ(n.Max(), 255);
    // A bound beyond the data type is cut to the type's own limit.
    n.SetMax(1000);
    EXPECT_EQ(n.Max(), 255);

    // Min above Max is pulled down to Max; a refused value changes nothing.
    n.SetMax(20);
    n.SetMin(30);
    EXPECT_EQ(n.Min(), 20);
    EXPECT_EQ(n.Value(), 20);
    n.SetValue(21);
    EXPECT_EQ(n.Value(), 20);
    EXPECT_EQ(n.text(), QStringLiteral("20"));
    // The single message belongs to the refused 21. Cutting the bounds and moving the value along
    // with them happened silently.
    EXPECT_EQ(messages.Count(), 1);

    // Switching validation back on brings a stray value to Min.
    n.SetValidate(false);
    n.SetMin(0);
    n.SetValue(50);
    EXPECT_EQ(n.Value(), 50);
    n.SetValidate(true);
    // 50 is above Max, which is still 20, yet the value goes to Min and not to the nearer bound.
    EXPECT_EQ(n.Value(), 0);
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The range is tested
// on the unrounded value, so 254.6 still becomes the byte 255. AsInteger is narrower than AsWord
// at the top, as 40000 shows, and AsLongint takes 2147483647 but not -2147483648.
TEST(NumInp, ReadersRoundTiesToEvenWithinTheirType)
{
    ScriptedMessageService messages;
    TNumInp n;
    const struct {
        long double value;
        int asByte, asShortInt, asInteger, asWord;
        long long asLongint;
    } cases[] = {
        {2.5L, 2, 2, 2, 2, 2},
        {3.5L, 4, 4, 4, 4, 4},
        {-2.5L, 0, -2, -2, 0, -2},
        {254.6L, 255, 0, 255, 255, 255},
        {255.4L, 0, 0, 255, 255, 255}, // beyond the limit before rounding
        {256, 0, 0, 256, 256, 256},
        {40000, 0, 0, 0, 40000, 40000},
        {-2147483648.0L, 0, 0, 0, 0, 0},
        {2147483647, 0, 0, 0, 0, 2147483647},
    };
    for (const auto &c : cases) {
        n.SetValue(c.value);
        EXPECT_EQ(n.AsByte(), c.asByte) << double(c.value);
        EXPECT_EQ(n.AsShortInt(), c.asShortInt) << double(c.value);
        EXPECT_EQ(n.AsInteger(), c.asInteger) << double(c.value);
        EXPECT_EQ(n.AsWord(), c.asWord) << double(c.value);
        EXPECT_EQ(n.AsLongint(), c.asLongint) << double(c.value);
    }
    n.SetValue(1E300L);
    EXPECT_EQ(n.AsDouble(), 1E300);
    // 1E300 fits a double but neither of the two narrower readers, and they answer 0 instead of
    // infinity.
    EXPECT_EQ(n.AsSingle(), 0.0f);
    EXPECT_EQ(n.AsReal(), 0.0);
    // Needs a long double with a wider exponent than double, so even AsDouble has to give 0.
    n.SetValue(1E4000L);
    EXPECT_EQ(n.AsDouble(), 0.0);
}

TEST(NumInp, ShownText)
{
    const QChar comma = u',', point = u'.';
    const struct {
        long double value;
        TNumericType type;
        // precision limits the significant digits: 1234567890.123456 at 12 keeps only ",12", and
        // the four decimals are filled up with zeros. digits means decimals for ntFixed but the
        // least number of exponent digits for ntExponent, so 3 gives "E-001". A negative number
        // that rounds to zero loses its sign.
        int precision, digits;
        QChar sep;
        const char *text;
    } cases[] = {
        {12.5L, ntFixed, 12, 3, point, "12.500"},
        {12.5L, ntFixed, 12, 2, comma, "12,50"},
        {-0.001L, ntFixed, 12, 2, comma, "0,00"},
        {1234567890.123456L, ntFixed, 12, 4, comma, "1234567890,1200"},
        {0, ntGeneral, 12, 2, comma, "0"},
        {1.5L, ntGeneral, 12, 2, comma, "1,5"},
        {-1234.0L, ntGeneral, 12, 2, comma, "-1234"},
        {0.0001L, ntGeneral, 12, 2, comma, "0,0001"},
        {0.000001L, ntGeneral, 12, 2, comma, "1E-06"},
        {1E15L, ntGeneral, 12, 0, comma, "1E15"},
        {2.0L / 3, ntGeneral, 4, 2, comma, "0,6667"},
        {12.5L, ntExponent, 4, 2, comma, "1,250E+01"},
        {-0.5L, ntExponent, 3, 3, point, "-5.00E-001"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumInpFloatToText(c.value, c.type, c.precision, c.digits, c.sep),
                  QString::fromLatin1(c.text))
            << c.text;

    // The control feeds its own type and decimals into the same formatting, with a comma as
    // separator.
    TNumInp n;
    n.SetNumericType(ntFixed);
    n.SetDecimals(3);
    n.SetValue(12.5L);
    EXPECT_EQ(n.text(), QStringLiteral("12,500"));
}

TEST(NumInp, ParsesTypedNumbers)
{
    ScriptedMessageService messages;
    ExitFixture f;
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {" 12,5 ", 12.5}, {"-3", -3}, {"+,5", 0.5}, {"1e3", 1000}, {"2E-2", 0.02},
    };
    for (const auto &c : cases) {
        // A value none of the cases contains, so a match below can only come from the text just
        // typed.
        f.edit->SetValue(-77);
        f.TypeAndLeave(QString::fromLatin1(c.text));
        EXPECT_EQ(f.edit->Value(), static_cast<long double>(c.value)) << c.text;
        // The accepted entry let Tab move the focus on; the edit needs it back before it can be
        // left again.
        f.edit->setFocus();
    }
    EXPECT_EQ(messages.Count(), 0);
    // Nothing typed, or a number beyond the range of values, is no number.
    for (const char *text : {"", "1e99999"}) {
        messages.Clear();
        f.edit->SetValue(-77);
        f.edit->selectAll();
        // Empties the field first, because the empty case types nothing and would otherwise leave
        // the valid "-77" in place.
        QTest::keyClick(f.edit, Qt::Key_Delete);
        f.TypeAndLeave(QString::fromLatin1(text));
        EXPECT_EQ(messages.Count(), 1) << text;
        EXPECT_EQ(f.edit->Value(), -77) << text;
        f.edit->setFocus();
    }
}
