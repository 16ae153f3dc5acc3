/*
 * Edits one number as text, going between text and double with the separators and currency symbol
 * of a format record. The text is the only place the value is kept, so setters that change the
 * number's form read the value first, change their state and then have ShowValue write the text
 * again. The typed readers start from Value(), which parses the current text. The focus events
 * switch between a bare fixed-point form for editing and the chosen form for display.
 */
#include "ZorvNumEdits.h"

#include "core/Currency.h"
#include "core/DataPrecisions.h"
#include "core/TextHelpers.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cfenv>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Rounds to the nearest integer, halves to even.
long double RoundHalfEven(long double X)
{
    // The rounding mode is set for this one call and then put back, so the result does not depend
    // on the caller's mode: 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(X);
    std::fesetround(mode);
    return r;
}

bool InRange(double X, double Low, double High)
{
    // Both ends count as inside; a NaN fails the comparisons and is outside.
    return X >= Low && X <= High;
}

// Inserts thousands separators into the integer part of a plain "1234.5" text.
QString Grouped(const QString &Plain, const TNumFormatSettings &S)
{
    const bool negative = Plain.startsWith(u'-');
    QString digits = negative ? Plain.mid(1) : Plain;
    const qsizetype point = digits.indexOf(u'.');
    QString integer = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // Works from the right so that the positions still to come stay valid: "1234567" gets a
    // separator at 4 and then at 1, giving "1 234 567". The sign was taken off first, or "-123456"
    // would be grouped as "- 123 456".
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, S.ThousandSeparator);
    QString text = integer;
    if (point >= 0)
        text += S.DecimalSeparator + fraction;
    return negative ? u'-' + text : text;
}

// Amount comes without a sign; the negative forms supply the minus or the parentheses themselves.
// With the default settings a negative 5,00 uses form 8 and becomes "-5,00 р.". Format numbers
// past the listed cases fall into the last form of their group.
QString WithCurrency(const QString &Amount, bool Negative, const TNumFormatSettings &S)
{
    const QString &c = S.CurrencyString;
    if (!Negative) {
        switch (S.CurrencyFormat) {
        case 0: return c + Amount;
        case 1: return Amount + c;
        case 2: return c + u' ' + Amount;
        default: return Amount + u' ' + c;
        }
    }
    switch (S.NegCurrFormat) {
    case 0: return u'(' + c + Amount + u')';
    case 1: return u'-' + c + Amount;
    case 2: return c + u'-' + Amount;
    case 3: return c + Amount + u'-';
    case 4: return u'(' + Amount + c + u')';
    case 5: return u'-' + Amount + c;
    case 6: return Amount + u'-' + c;
    case 7: return Amount + c + u'-';
    case 8: return u'-' + Amount + u' ' + c;
    case 9: return u'-' + c + u' ' + Amount;
    case 10: return Amount + u' ' + c + u'-';
    case 11: return c + u' ' + Amount + u'-';
    case 12: return c + u' ' + u'-' + Amount;
    case 13: return Amount + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + Amount + u')';
    default: return u'(' + Amount + u' ' + c + u')';
    }
}

} // namespace

TNumFormatSettings ProgramNumFormat()
{
    TNumFormatSettings format;
    format.DecimalSeparator = DataPrecision().DecimalSeparator();
    format.ThousandSeparator = DataPrecision().ThousandSeparator();
    return format;
}

// Value is written only on success. For example "(1 234,50 р.)" loses the symbol, is marked
// negative by the parenthesis, keeps "1234,50" and is parsed as "-1234,50".
bool NumEditTextToValue(const QString &Text, const TNumFormatSettings &Format, double &Value)
{
    QString s = Text;
    // The symbol goes first, because its own characters, such as the point in "р.", could
    // otherwise be taken for part of the number.
    if (!Format.CurrencyString.isEmpty()) {
        const qsizetype at = s.indexOf(Format.CurrencyString);
        if (at >= 0)
            s.remove(at, Format.CurrencyString.size());
    }
    bool negative = false;
    const qsizetype minus = s.indexOf(u'-');
    // A minus right after E belongs to the exponent, so "1E-5" stays positive. In "-1E-5" the
    // first minus is the number's sign and is removed here, and the loop below keeps the second.
    if (minus >= 0 && (minus == 0 || (s[minus - 1] != u'E' && s[minus - 1] != u'e'))) {
        s.remove(minus, 1);
        negative = true;
    } else if (s.contains(u'(')) {
        negative = true;
    }
    QString kept;
    bool separatorSeen = false;
    // Characters that cannot belong to a number, thousands separators and spaces among them, are
    // dropped rather than refused. Only a second decimal separator stops the scan: "1,2,3" reads
    // as 1.2.
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == Format.DecimalSeparator) {
            if (separatorSeen)
                break;
            separatorSeen = true;
            kept += c;
        } else if (c == u'+' || c.isDigit() || c == u'E' || c == u'e') {
            kept += c;
        } else if (c == u'-' && i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e')) {
            kept += c;
        }
    }
    if (negative)
        kept.prepend(u'-');
    if (kept.isEmpty() || kept == u"-"_s)
        return false;
    double read = 0;
    if (!ParseDoubleText(kept, read, Format.DecimalSeparator, Format.ThousandSeparator).IsOk())
        return false;
    Value = read;
    return true;
}

QString NumEditFloatToText(double Value, TNEFloatFormat Format, int Precision, int Digits,
                           const TNumFormatSettings &Settings)
{
    // Both counts are clamped before use, so a property set too high or too low still gives a
    // text.
    Precision = qBound(1, Precision, 18);
    Digits = qBound(0, Digits, 18);
    auto local = [&](QString t) { return t.replace(u'.', Settings.DecimalSeparator); };
    switch (Format) {
    case TNEFloatFormat::ffGeneral:
        // The plus of a positive exponent is dropped and the letter made capital: "1e+20" becomes
        // "1E20", while "1e-07" becomes "1E-07".
        return local(QString::number(Value, 'g', Precision).replace(u"e+"_s, u"E"_s).replace(u'e', u'E'));
    case TNEFloatFormat::ffExponent: {
        QString t = QString::number(Value, 'e', Precision - 1);
        const qsizetype e = t.indexOf(u'e');
        const QString mantissa = t.left(e);
        const QString sign = t.mid(e + 1, 1);
        QString exponent = t.mid(e + 2);
        // In this format Digits is the least number of exponent digits, not of decimals. The
        // exponent "03" becomes "3" for Digits 0 or 1, stays "03" for 2 and becomes "0003" for 4;
        // one digit is always left.
        while (exponent.size() > 1 && exponent.startsWith(u'0') && exponent.size() > Digits)
            exponent.remove(0, 1);
        while (exponent.size() < Digits)
            exponent.prepend(u'0');
        return local(mantissa) + u'E' + sign + exponent;
    }
    case TNEFloatFormat::ffFixed:
        return local(QString::number(Value, 'f', Digits));
    case TNEFloatFormat::ffNumber:
        // Grouped puts in the decimal separator itself and looks for a point, so it must get the
        // plain text and not the localised one.
        return Grouped(QString::number(Value, 'f', Digits), Settings);
    case TNEFloatFormat::ffCurrency:
        // The magnitude is formatted alone, since WithCurrency decides where the sign stands.
        return WithCurrency(Grouped(QString::number(std::fabs(Value), 'f', Digits), Settings), Value < 0, Settings);
    }
    return QString();
}

TZorvCustomNumEdit::TZorvCustomNumEdit(QWidget *Parent) : QLineEdit(Parent), m_format(ProgramNumFormat())
{
    resize(90, 21);
    setMaxLength(FDigits);
    ApplyAlignment();
    clear();
}

void TZorvCustomNumEdit::SetFormatSettings(const TNumFormatSettings &Format)
{
    // Read under the old settings, which are the ones the text was written with. Were the decimal
    // separator changed from a comma to a point first, "1234,5" would lose its comma and read as
    // 12345.
    const double value = Value();
    m_format = Format;
    if (FFloatFormat == TNEFloatFormat::ffCurrency)
        FDecimals = m_format.CurrencyDecimals;
    ShowValue(true, value);
}

bool TZorvCustomNumEdit::IsIntegerType() const
{
    // Depends on the order of TNEDataType: the integer types come first, and the unsigned ones
    // lead them. A new type must be placed to suit both this test and the next.
    return FDataType <= TNEDataType::dtInteger;
}

bool TZorvCustomNumEdit::IsUnsignedType() const
{
    return FDataType <= TNEDataType::dtDWord;
}

void TZorvCustomNumEdit::ApplyAlignment()
{
    // Focused, the control edits as a plain edit from the left; otherwise its
    // text stands where the alignment asks, one pixel inside a border.
    setAlignment(FFocused ? (Qt::AlignLeft | Qt::AlignVCenter) : (FAlignment | Qt::AlignVCenter));
    const int inset = hasFrame() ? 1 : 0;
    setTextMargins(inset, inset, 0, 0);
}

void TZorvCustomNumEdit::SetAlignment(Qt::Alignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    ApplyAlignment();
}

void TZorvCustomNumEdit::SetAllowEmpty(bool Value)
{
    if (FAllowEmpty == Value)
        return;
    FAllowEmpty = Value;
    // An empty text is no longer permitted, so it becomes 0 at once. Force is false because
    // ShowValue would otherwise leave the empty text alone.
    if (!FAllowEmpty && IsEmpty())
        ShowValue(false, 0);
}

void TZorvCustomNumEdit::SetAllowNegative(bool Value)
{
    // Unsigned types refuse to have negatives switched on. Switching them off turns a negative
    // value already shown into its magnitude, -5 into 5.
    if (FAllowNegative == Value || (Value && IsUnsignedType()))
        return;
    FAllowNegative = Value;
    if (!Value && this->Value() < 0)
        ShowValue(false, std::fabs(this->Value()));
}

void TZorvCustomNumEdit::SetDecimals(int Value)
{
    // The currency format takes its decimals from the format settings, and unsigned types accept
    // none, so such requests are ignored.
    if (FDecimals == Value || FFloatFormat == TNEFloatFormat::ffCurrency || (IsUnsignedType() && Value != 0))
        return;
    const double value = this->Value();
    FDecimals = Value;
    ShowValue(true, value);
}

void TZorvCustomNumEdit::SetDigits(int Value)
{
    if (FDigits == Value)
        return;
    // Must come before setMaxLength, which cuts a longer text and would change the number read
    // from it.
    const double value = this->Value();
    FDigits = Value;
    setMaxLength(Value);
    ShowValue(true, value);
}

void TZorvCustomNumEdit::SetDataType(TNEDataType Value)
{
    if (FDataType == Value)
        return;
    const double value = this->Value();
    FDataType = Value;
    // Integer types have no display format of their own: they drop to general with no decimals,
    // and SetFloatFormat holds them there.
    if (IsIntegerType()) {
        FFloatFormat = TNEFloatFormat::ffGeneral;
        FDecimals = 0;
    }
    if (IsUnsignedType()) {
        FAllowNegative = false;
        // A negative value cannot survive the change to an unsigned type and is shown as its
        // magnitude, so -3 becomes 3.
        if (value < 0) {
            ShowValue(false, std::fabs(value));
            return;
        }
    }
    ShowValue(true, value);
}

void TZorvCustomNumEdit::SetFloatFormat(TNEFloatFormat Value)
{
    if (!IsFloatType()) {
        FFloatFormat = TNEFloatFormat::ffGeneral;
        return;
    }
    if (FFloatFormat == Value)
        return;
    const double value = this->Value();
    FFloatFormat = Value;
    if (Value == TNEFloatFormat::ffCurrency)
        FDecimals = m_format.CurrencyDecimals;
    ShowValue(true, value);
}

double TZorvCustomNumEdit::Value() const
{
    double value = 0;
    // Infinities and NaN count as unreadable, so callers get a finite number or 0.
    if (text().isEmpty() || !NumEditTextToValue(text(), m_format, value) || !std::isfinite(value))
        return 0;
    return value;
}

quint8 TZorvCustomNumEdit::AsByte() const
{
    const double v = Value();
    // The range is tested before rounding, so 255.4 answers 0 rather than 255, and the cast only
    // sees values that fit. The other integer readers work the same way.
    return InRange(v, 0, 255) ? quint8(RoundHalfEven(v)) : 0;
}

quint16 TZorvCustomNumEdit::AsWord() const
{
    const double v = Value();
    return InRange(v, 0, 65535) ? quint16(RoundHalfEven(v)) : 0;
}

quint32 TZorvCustomNumEdit::AsDWord() const
{
    const double v = Value();
    return InRange(v, 0, 2147483647.0) ? quint32(RoundHalfEven(v)) : 0;
}

qint16 TZorvCustomNumEdit::AsSmallInt() const
{
    const double v = Value();
    return InRange(v, -32768, 32767) ? qint16(RoundHalfEven(v)) : 0;
}

qint32 TZorvCustomNumEdit::AsInteger() const
{
    const double v = Value();
    return InRange(v, -2147483647.0, 2147483647.0) ? qint32(RoundHalfEven(v)) : 0;
}

float TZorvCustomNumEdit::AsSingle() const
{
    const double v = Value();
    return InRange(v, -3.4E38, 3.4E38) ? float(v) : 0;
}

double TZorvCustomNumEdit::AsDouble() const
{
    const double v = Value();
    return InRange(v, -1.7E308, 1.7E308) ? v : 0;
}

Currency TZorvCustomNumEdit::AsCurrency() const
{
    // Currency counts in ten-thousandths, so 1.2345 becomes the raw value 12345. The limits are
    // checked in long double, before the conversion to 64 bits, and anything beyond them answers
    // an empty Currency.
    const long double scaled = static_cast<long double>(Value()) * 10000.0L;
    const long double limit = static_cast<long double>(std::numeric_limits<qint64>::max());
    if (scaled >= limit || scaled < -limit)
        return Currency();
    return Currency::FromRaw(RoundHalfEvenToInt64(scaled));
}

QString TZorvCustomNumEdit::AsString() const
{
    // Formats the value afresh instead of returning the shown text, so the result keeps the chosen
    // format even while the focused control shows the bare one.
    return NumEditFloatToText(Value(), FFloatFormat, 18, FDecimals, m_format);
}

void TZorvCustomNumEdit::Clear()
{
    if (FAllowEmpty)
        clear();
    else
        ShowValue(false, 0);
}

void TZorvCustomNumEdit::ShowValue(bool Force, double X)
{
    // Force is used when only the form changes: an empty control then stays empty instead of
    // turning into 0.
    if (Force && text().isEmpty())
        return;
    int length = FDigits;
    if (FFloatFormat == TNEFloatFormat::ffExponent) {
        length = FDigits + FDecimals + 3;
    } else if (FFloatFormat == TNEFloatFormat::ffCurrency) {
        // Adds room for the symbol, its space, the sign or parentheses, the digits and the
        // decimals. With the defaults that is 2 + 1 + 1 + 12 + 3 = 19 characters.
        length = int(m_format.CurrencyString.size());
        if (m_format.CurrencyFormat == 2 || m_format.CurrencyFormat == 3)
            length += 1;
        const quint8 neg = m_format.NegCurrFormat;
        length += (neg == 0 || neg == 4 || neg == 14) ? 2 : 1;
        length += FDigits;
        if (m_format.CurrencyDecimals != 0)
            length += FDecimals + 1;
    }
    // The limit has to be set before the text, because QLineEdit cuts what exceeds it.
    setMaxLength(qMax(1, length));
    if (IsIntegerType()) {
        // Written in full without grouping or exponent, after rounding halves to even: 2.5 shows
        // as "2".
        setText(QString::number(double(RoundHalfEven(X)), 'f', 0));
        return;
    }
    TNEFloatFormat format = FFloatFormat;
    // While being edited, an amount is shown without symbol or grouping, matching what
    // focusInEvent puts in.
    if (format == TNEFloatFormat::ffCurrency && FFocused)
        format = TNEFloatFormat::ffFixed;
    setText(NumEditFloatToText(X, format, FDigits, FDecimals, m_format));
}

bool TZorvCustomNumEdit::KeyAllowed(QChar Key) const
{
    if (Key == u'+' || Key.isDigit())
        return true;
    if (Key == u'-')
        return !IsUnsignedType() && FAllowNegative;
    if (!IsFloatType())
        return false;
    // One separator only, and none when no decimals are wanted. The exponent letter below is
    // likewise let in once, and only in the exponent format.
    if (Key == m_format.DecimalSeparator)
        return FDecimals != 0 && !text().contains(m_format.DecimalSeparator);
    if (Key == u'E' || Key == u'e')
        return FFloatFormat == TNEFloatFormat::ffExponent && !text().contains(u'E') && !text().contains(u'e');
    return false;
}

void TZorvCustomNumEdit::keyPressEvent(QKeyEvent *Event)
{
    const QString typed = Event->text();
    // Keys that type nothing (moving, deleting, shortcuts) and backspace pass.
    const bool typing = typed.size() == 1 && typed[0].isPrint()
                        && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typing && !KeyAllowed(typed[0])) {
        // Accepting the refused key ends it here, so it does not travel on to the parent widget.
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TZorvCustomNumEdit::focusInEvent(QFocusEvent *Event)
{
    // The value is read from the display text and written back bare, with neither symbol nor
    // grouping. An empty text is left empty, not turned into 0.
    if (!text().isEmpty())
        setText(NumEditFloatToText(Value(), TNEFloatFormat::ffFixed, FDigits, FDecimals, m_format));
    FFocused = true;
    ApplyAlignment();
    QLineEdit::focusInEvent(Event);
    // Comes after the base handler so that its own selection handling does not undo it; the first
    // key typed then replaces the number.
    selectAll();
}

void TZorvCustomNumEdit::focusOutEvent(QFocusEvent *Event)
{
    // Cleared before the text is rewritten, because ShowValue would otherwise still choose the
    // editing form for currency and ApplyAlignment would keep the text on the left.
    FFocused = false;
    if (!FAllowEmpty) {
        if (text().isEmpty())
            ShowValue(false, 0);
        else
            ShowValue(true, Value());
    } else if (!text().isEmpty()) {
        // Rewriting from Value() also tidies what was typed: a text that does not read, such as a
        // lone "-", becomes 0.
        ShowValue(true, Value());
    }
    ApplyAlignment();
    QLineEdit::focusOutEvent(Event);
}
