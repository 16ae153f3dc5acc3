// The numeric edit: what it lets the user type, how it reads its text back
// and what its typed readers answer.
#include "ZorvNumEdits.h"

#include "common/ModalDrivers.h"
#include "core/Currency.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixed separators and currency patterns keep the expected texts independent of the regional
// settings of the machine.
TNumFormatSettings RussianMoney()
{
    TNumFormatSettings format;
    format.DecimalSeparator = u',';
    format.ThousandSeparator = u' ';
    format.CurrencyString = u"р."_s;
    format.CurrencyFormat = 1; // "1р."
    format.NegCurrFormat = 5;  // "-1р."
    return format;
}

TEST(ZorvNumEdit, ReadsCurrencyParenthesesAndStopsAtASecondSeparator)
{
    // Parentheses mean a negative number, a currency symbol may stand on either side, and reading
    // ends at a second decimal separator: "12,3,4" gives 12.3. Text without a number and a null
    // string both read as 0.
    const struct {
        QString Text;
        double Value;
    } cases[] = {{u"1 234,56р."_s, 1234.56}, {u"(15)"_s, -15},      {u"12,3,4"_s, 12.3},
                 {u"1E-5"_s, 0.00001},       {u"-7,5"_s, -7.5},     {u"р.-3"_s, -3},
                 {u"abc"_s, 0},              {QString(), 0},        {u"2,5E3"_s, 2500}};
    TZorvNumEdit edit;
    edit.SetFormatSettings(RussianMoney());
    for (const auto &c : cases) {
        edit.setText(c.Text);
        EXPECT_DOUBLE_EQ(edit.Value(), c.Value) << c.Text.toStdString();
    }
}

TEST(ZorvNumEdit, UnsignedTypeSwallowsSignSeparatorAndExponentKeys)
{
    TZorvNumEdit edit;
    edit.SetFormatSettings(RussianMoney());
    edit.SetDataType(TNEDataType::dtWord);
    edit.show();
    edit.setFocus();
    // Typed key by key: the minus, the comma and the E are dropped, while the digits and the plus
    // pass, which leaves "12+3".
    TypeText(&edit, u"1-2,E+3"_s);
    EXPECT_EQ(edit.text(), u"12+3"_s);
    // Backspace still works.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), u"12+"_s);
}

TEST(ZorvNumEdit, FloatTypeTakesOneSeparatorAndExponentOnlyInExponentFormat)
{
    TZorvNumEdit edit;
    edit.SetFormatSettings(RussianMoney());
    edit.show();
    edit.setFocus();
    // The second comma and the e are refused, so the 5 joins the fraction and the text becomes
    // "-1,25".
    TypeText(&edit, u"-1,2,5e"_s);
    EXPECT_EQ(edit.text(), u"-1,25"_s);
    edit.clear();
    edit.SetFloatFormat(TNEFloatFormat::ffExponent);
    // The exponent format admits one exponent letter; the closing E is refused because the text
    // already has one.
    TypeText(&edit, u"3e5E"_s);
    EXPECT_EQ(edit.text(), u"3e5"_s);
}

TEST(ZorvNumEdit, TypedReadersRoundHalfToEvenAndAnswerZeroOutOfRange)
{
    TZorvNumEdit edit;
    edit.SetFormatSettings(RussianMoney());
    // Each reader checks its own range after rounding: 256 is 0 as a byte but 256 as a small
    // integer, and 40000 exceeds 32767 and so is 0 there. Halves go to the even neighbour: 2.5
    // gives 2, 3.5 gives 4. The lowest 32-bit integer is answered with 0 as well.
    const struct {
        double Value;
        int Byte;
        int SmallInt;
        qint64 Integer;
    } cases[] = {{256, 0, 256, 256},       {2.5, 2, 2, 2},           {3.5, 4, 4, 4},
                 {-0.5, 0, 0, 0},          {40000, 0, 0, 40000},    {-2147483648.0, 0, 0, 0},
                 {255, 255, 255, 255}};
    for (const auto &c : cases) {
        edit.SetValue(c.Value);
        EXPECT_EQ(edit.AsByte(), c.Byte) << c.Value;
        EXPECT_EQ(edit.AsSmallInt(), c.SmallInt) << c.Value;
        EXPECT_EQ(edit.AsInteger(), c.Integer) << c.Value;
    }
    edit.SetValue(2147483648.0);
    EXPECT_EQ(edit.AsDWord(), 0u);
    // Currency keeps four decimals, so 1.23456 rounds to 1.2346, which is 12346 in raw units.
    edit.setText(u"1,23456"_s);
    EXPECT_EQ(edit.AsCurrency(), Currency::FromRaw(12346));
}

TEST(ZorvNumEdit, LeavingAnEmptyControlThatMustHoldANumberShowsZero)
{
    QWidget window;
    auto *edit = new TZorvNumEdit(&window);
    auto *other = new QLineEdit(&window);
    edit->SetFormatSettings(RussianMoney());
    edit->SetAllowEmpty(false);
    edit->clear();
    window.show();
    QApplication::setActiveWindow(&window);
    // The edit must hold the focus first: the zero is filled in when focus leaves it, not when it
    // is cleared.
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(edit->text(), u"0"_s);
}

TEST(ZorvNumEdit, TheTextStandsAsAlignedUntilTheControlIsFocused)
{
    QWidget window;
    auto *edit = new TZorvNumEdit(&window);
    auto *other = new QLineEdit(&window);
    edit->SetValue(42);
    window.show();
    QApplication::setActiveWindow(&window);
    other->setFocus();
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(edit->textMargins(), QMargins(1, 1, 0, 0));
    edit->setFocus();
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignLeft));
    // An alignment set while the control has the focus is kept back: the text stays left until the
    // focus moves away.
    edit->SetAlignment(Qt::AlignHCenter);
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignLeft));
    other->setFocus();
    EXPECT_TRUE(edit->alignment().testFlag(Qt::AlignHCenter));
}

TEST(ZorvNumEdit, CurrencyFormatFixesTheDecimalsAndShowsTheSymbolOnlyUnfocused)
{
    TZorvNumEdit edit;
    edit.SetFormatSettings(RussianMoney());
    edit.SetFloatFormat(TNEFloatFormat::ffCurrency);
    // The currency format holds the decimals at two, whatever is asked for.
    edit.SetDecimals(4);
    EXPECT_EQ(edit.Decimals(), 2);
    edit.SetValue(-1234.5);
    // The edit was not shown and has no focus, so it carries the symbol; Value() must still read
    // the decorated text back.
    EXPECT_EQ(edit.text(), u"-1 234,50р."_s);
    EXPECT_DOUBLE_EQ(edit.Value(), -1234.5);
    // Integer types show whole numbers, halves to even.
    edit.SetDataType(TNEDataType::dtInteger);
    edit.SetValue(2.5);
    EXPECT_EQ(edit.text(), u"2"_s);
}

} // namespace
