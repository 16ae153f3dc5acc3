/*
 * Turns extended-precision numbers into text in one of three notations, and runs the line edit
 * that filters, shows and stores such a number. FValue is the number itself and the text is
 * derived from it: setters store a field, correct the range or the value where that matters, and
 * rebuild the text through UpdateText. Typing changes only the text, so Value() keeps its old
 * answer until focusOutEvent reads the text back. Limits come in two layers: CheckRange applies
 * those of the data type, Valid those of Min and Max.
 */
#include "views/NumInps.h"

#include "core/FormatStrings.h"
#include "core/MessageService.h"
#include "core/TextHelpers.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

// A value rounded to a number of significant digits: value = 0 or
// d[0].d[1]d[2]... x 10^exp.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exp = 0;
};

// Lets the library round in scientific notation and then takes the text apart: 1234.5 with
// precision 3 prints as 1.23e+03, which gives digits "123" and exp 3. The precision must be at
// least 1. Zero returns early with the single digit "0" and no sign, even for a negative zero.
DecimalDigits ToDecimal(long double value, int precision)
{
    DecimalDigits r;
    if (value == 0) {
        r.digits = "0";
        return r;
    }
    // With the precision capped at 18 by the caller, a text needs at most about 26 characters:
    // sign, 18 digits, point and an exponent such as e+4932.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                   precision - 1);
    const std::string s(buf, res.ptr);
    size_t i = 0;
    if (s[i] == '-') {
        r.negative = true;
        ++i;
    }
    const size_t e = s.find('e');
    for (; i < e; ++i)
        if (s[i] != '.')
            r.digits += s[i];
    r.exp = std::stoi(s.substr(e + 1));
    return r;
}

// minDigits is a minimum width: exponent 5 with 2 digits gives 05, while 123 is never cut. A
// negative exponent shows its sign whatever plusSign says.
QString ExponentText(int exp, int minDigits, bool plusSign)
{
    QString t = QString::number(std::abs(exp)).rightJustified(minDigits, u'0');
    if (exp < 0)
        return QStringLiteral("E-") + t;
    return (plusSign ? QStringLiteral("E+") : QStringLiteral("E")) + t;
}

// Stays in fixed notation while the integer part fits the precision and exp is at least -5. So
// 0.00001 (exp -5) is written out, while 0.000001 (exp -6) becomes 1E-06 with two exponent digits.
QString GeneralText(const DecimalDigits &d0, int precision, int expDigits, QChar sep)
{
    DecimalDigits d = d0;
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    QString out = d.negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.digits);
    if (d.exp + 1 <= precision && d.exp >= -5) {
        if (d.exp >= 0) {
            // The trailing zeros removed above come back here where they belong to the integer
            // part: 1200 has digits "12" and exp 3, and is padded to four places.
            out += digits.left(d.exp + 1).leftJustified(d.exp + 1, u'0');
            const QString frac = digits.mid(d.exp + 1);
            if (!frac.isEmpty())
                out += sep + frac;
        } else {
            out += u'0' + QString(sep) + QString(-d.exp - 1, u'0') + digits;
        }
        return out;
    }
    out += digits.left(1);
    if (digits.size() > 1)
        out += sep + digits.mid(1);
    return out + ExponentText(d.exp, expDigits, false);
}

// Characters a number may contain as it is typed; everything else is
// swallowed before the key reaches the edit.
bool IsNumberKey(QChar c, QChar sep)
{
    // Judges one character at a time, not the whole text; whether the text is a number is decided
    // in focusOutEvent.
    return c == u'\b' || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || c == u'E' ||
           c == u'e' || c == sep;
}

} // namespace

bool NumInpTypeLimits(TDataType type, long double &lo, long double &hi) noexcept
{
    switch (type) {
    case TDataType::dtByte: lo = 0; hi = 255; return true;
    case TDataType::dtDouble: lo = -1.7E308L; hi = 1.7E308L; return true;
    case TDataType::dtExtended: return false;
    case TDataType::dtInteger: lo = -32768; hi = 32767; return true;
    // The lower limit is one above the smallest 32-bit value, so -2147483648 counts as out of
    // range.
    case TDataType::dtLongint: lo = -2147483647; hi = 2147483647; return true;
    case TDataType::dtReal: lo = -1.7E38L; hi = 1.7E38L; return true;
    case TDataType::dtShortint: lo = -128; hi = 127; return true;
    // These limits lie inside what a float can hold, so the conversion in AsSingle cannot
    // overflow.
    case TDataType::dtSingle: lo = -3.4E38F; hi = 3.4E38F; return true;
    case TDataType::dtWord: lo = 0; hi = 65535; return true;
    }
    return false;
}

QString NumInpFloatToText(long double value, TNumericType format, int precision, int digits,
                          QChar sep)
{
    // NaN and infinities must leave here: their texts have no digits and no exponent for ToDecimal
    // to split.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The lower bound of 1 matters because ToDecimal asks for precision - 1 digits after the
    // point.
    precision = std::clamp(precision, 1, 18);
    const int expDigits = std::clamp(digits, 0, 4);
    const DecimalDigits d = ToDecimal(value, precision);
    switch (format) {
    case ntGeneral:
        return GeneralText(d, precision, expDigits, sep);
    case ntExponent: {
        QString out = d.negative ? QStringLiteral("-") : QString();
        // The padding is needed for zero, whose only digit is "0": with precision 3 and two
        // exponent digits it shows as 0.00E+00.
        const QString all = QString::fromLatin1(d.digits).leftJustified(precision, u'0');
        out += all.left(1);
        if (precision > 1)
            out += sep + all.mid(1);
        return out + ExponentText(d.exp, expDigits, true);
    }
    case ntFixed: {
        // An integer part longer than the precision cannot be written out honestly: with precision
        // 12, 1E12 has 13 integer digits and goes to the general notation.
        if (d.exp + 1 > precision)
            return GeneralText(d, precision, expDigits, sep);
        // Round to the precision first, then to the decimals: digits beyond
        // the precision show as zeros.
        std::string sci = (d.negative ? "-" : "") + d.digits.substr(0, 1) + "." +
                          d.digits.substr(1) + "e" + std::to_string(d.exp);
        // Reads the rounded digits back as a number: 1234.567 with precision 5 becomes 1234.6 and
        // then shows as 1234.60 with two decimals. Zero arrives as "0.e0", which is still read as
        // 0.
        long double r = 0;
        std::from_chars(sci.data(), sci.data() + sci.size(), r);
        // At most 18 integer digits and 18 decimals get here.
        char buf[128];
        const auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed,
                                       std::clamp(digits, 0, 18));
        QString out = QString::fromLatin1(buf, res.ptr - buf);
        // A negative value that rounds to zero shows without its sign.
        if (out.startsWith(u'-') &&
            std::none_of(out.cbegin(), out.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
            out.remove(0, 1);
        // to_chars writes a point whatever the locale, so the separator is put in last.
        out.replace(u'.', sep);
        return out;
    }
    }
    return QString();
}

// ---------------------------------------------------------------------------

TCustomNumInp::TCustomNumInp(QWidget *parent) : QLineEdit(parent)
{
    // The UpdateText call that follows runs this class's version even for a derived control, whose
    // own part does not exist yet during this constructor.
    resize(85, height());
    UpdateText();
}

void TCustomNumInp::UpdateText()
{
    setText(NumInpFloatToText(FValue, FNumericType, FDigits, FDecimals,
                              DefaultFormatSettings().DecimalSeparator));
}

// Compares with the limits of the data type only. A bound outside them moves to the type's limit,
// but a value outside them becomes 0, not the nearest limit: after a change to dtByte the initial
// range becomes 0 .. 255 and a value of 300 becomes 0. With dtExtended nothing changes.
void TCustomNumInp::CheckRange()
{
    long double lo = 0, hi = 0;
    if (!NumInpTypeLimits(FDataType, lo, hi))
        return;
    if (FMin < lo || FMin > hi)
        FMin = lo;
    if (FMax > hi || FMax < lo)
        FMax = hi;
    if (FValue < lo || FValue > hi)
        FValue = 0;
}

// Answers false for dtExtended, which has no limits to compare with, and for NaN, which fails both
// comparisons.
bool TCustomNumInp::InTypeRange(TDataType type) const noexcept
{
    long double lo = 0, hi = 0;
    return NumInpTypeLimits(type, lo, hi) && FValue >= lo && FValue <= hi;
}

// Ties go to the even integer (the default rounding mode of the FPU).
std::uint8_t TCustomNumInp::AsByte() const
{
    // The range test sees the value before rounding: 254.5 reads as 254, but 255.2 lies above 255
    // and reads as 0.
    return InTypeRange(TDataType::dtByte) ? std::uint8_t(std::nearbyint(FValue)) : 0;
}

double TCustomNumInp::AsDouble() const
{
    return InTypeRange(TDataType::dtDouble) ? double(FValue) : 0;
}

std::int16_t TCustomNumInp::AsInteger() const
{
    return InTypeRange(TDataType::dtInteger) ? std::int16_t(std::nearbyint(FValue)) : 0;
}

std::int32_t TCustomNumInp::AsLongint() const
{
    return InTypeRange(TDataType::dtLongint) ? std::int32_t(std::nearbyint(FValue)) : 0;
}

double TCustomNumInp::AsReal() const
{
    return InTypeRange(TDataType::dtReal) ? double(FValue) : 0;
}

std::int8_t TCustomNumInp::AsShortInt() const
{
    return InTypeRange(TDataType::dtShortint) ? std::int8_t(std::nearbyint(FValue)) : 0;
}

float TCustomNumInp::AsSingle() const
{
    return InTypeRange(TDataType::dtSingle) ? float(FValue) : 0;
}

std::uint16_t TCustomNumInp::AsWord() const
{
    return InTypeRange(TDataType::dtWord) ? std::uint16_t(std::nearbyint(FValue)) : 0;
}

// Shows the message itself, so a caller only has to drop the refused value. NaN is refused while
// FValidate is on, because it fails both comparisons.
bool TCustomNumInp::Valid(long double value)
{
    if (!FValidate || (value >= FMin && value <= FMax))
        return true;
    ShowMessageDialog(Format(QStringLiteral("Значение должно быть между %g и %g"), {FMin, FMax}),
                      mdtError, {mdbOK});
    return false;
}

void TCustomNumInp::SetValue(long double v)
{
    // Assigning the value already held does nothing: no range message appears and the text is not
    // rebuilt.
    if (v != FValue && Valid(v)) {
        FValue = v;
        UpdateText();
    }
}

void TCustomNumInp::SetMin(long double v)
{
    if (v == FMin)
        return;
    FMin = v;
    // The order matters: the new bound is first brought inside the data type, then held at FMax,
    // and only then is the value lifted to it. With maximum 100 and value 5, a minimum of 10 makes
    // the value 10, and a minimum of 200 becomes 100 and takes the value there. This happens even
    // with FValidate off.
    CheckRange();
    if (FMin > FMax)
        FMin = FMax;
    if (FValue < FMin)
        FValue = FMin;
    UpdateText();
}

void TCustomNumInp::SetMax(long double v)
{
    if (v == FMax)
        return;
    FMax = v;
    // Mirrors SetMin: a maximum below FMin is raised to it, and a larger value is then lowered to
    // the maximum.
    CheckRange();
    if (FMax < FMin)
        FMax = FMin;
    if (FValue > FMax)
        FValue = FMax;
    UpdateText();
}

void TCustomNumInp::SetDatatype(TDataType v)
{
    FDataType = v;
    CheckRange();
    UpdateText();
}

void TCustomNumInp::SetDigits(quint16 v)
{
    if (v == FDigits)
        return;
    FDigits = v;
    UpdateText();
}

void TCustomNumInp::SetDecimals(quint16 v)
{
    if (v == FDecimals)
        return;
    FDecimals = v;
    UpdateText();
}

void TCustomNumInp::SetNumericType(TNumericType v)
{
    if (v == FNumericType)
        return;
    FNumericType = v;
    UpdateText();
}

void TCustomNumInp::SetValidate(bool v)
{
    if (v == FValidate)
        return;
    FValidate = v;
    // A value outside the range goes to FMin even when it lies above FMax: with 0 .. 10, a value
    // of 50 becomes 0.
    if (v && (FValue < FMin || FValue > FMax)) {
        FValue = FMin;
        UpdateText();
    }
}

void TCustomNumInp::keyPressEvent(QKeyEvent *event)
{
    // Control-letter combinations (paste, cut, copy, undo, select all) type
    // control characters: swallowed like any other character that cannot be
    // part of a number.
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        event->accept();
        return;
    }
    const QString t = event->text();
    // Keys without a single character, such as the arrows, skip the filter. Delete can carry a
    // control character of its own and must still reach the edit.
    if (t.size() == 1 && event->key() != Qt::Key_Delete) {
        QChar c = t[0];
        // Enter, Escape and Tab belong to the dialog.
        const bool dialogKey = c == u'\r' || c == u'\n' || c == u'\t' || c == u'\x1b';
        if (!dialogKey) {
            if (!IsNumberKey(c, DefaultFormatSettings().DecimalSeparator)) {
                event->accept();
                return;
            }
            // A selection is replaced by the typed character, so it does not count: twelve
            // characters with three selected give 10 and pass, with none selected they give 13 and
            // the key is swallowed. Backspace only shortens the text and is exempt.
            if (c != u'\b' && text().size() - selectedText().size() + 1 > MaxTypedLength) {
                event->accept();
                return;
            }
            if (OnKeyPress) {
                // The handler swallows the character by setting it to null; any other change has
                // no effect, since the original event is passed on.
                OnKeyPress(this, c);
                if (c.isNull()) {
                    event->accept();
                    return;
                }
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomNumInp::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Arriving by keyboard or from code selects the whole number, ready to be overtyped. A mouse
    // click keeps its cursor position, and returning from another window or a menu keeps the
    // selection.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
        event->reason() != Qt::PopupFocusReason)
        selectAll();
}

// Leaving the control stores the typed number. A number out of range, or a
// text that is no number at all, is refused: the user is told, the text is
// selected and the focus comes back, the value stays as it was.
void TCustomNumInp::focusOutEvent(QFocusEvent *event)
{
    // Switching windows and opening menus do not leave the control.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    const QString typed = text();
    double read = 0;
    const TFormatSettings &format = DefaultFormatSettings();
    // An emptied control holds no number.
    bool ok = !typed.trimmed().isEmpty()
              && ParseDoubleText(typed, read, format.DecimalSeparator, format.ThousandSeparator).IsOk();
    const long double v = read;
    if (!ok)
        ShowMessageDialog(QStringLiteral("'%1' is not a valid floating point value").arg(typed),
                          mdtError, {mdbOK});
    else
        ok = Valid(v);
    // The edit's own focus handling runs for accepted and refused texts alike, and before the
    // focus is asked back below.
    QLineEdit::focusOutEvent(event);
    if (ok) {
        FValue = v;
        // Rewrites the typed text in the chosen notation before OnExit runs, so the handler finds
        // value and text in agreement.
        UpdateText();
        if (OnExit)
            OnExit(this);
        return;
    }
    if (isVisible() && isEnabled()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}
