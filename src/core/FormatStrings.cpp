/*
 * Builds text from a format string whose specifiers have the form
 * %[index:][-][width][.precision]type, with %% for a percent sign. FormatParser walks the string
 * once, copies plain text and takes arguments in order unless an index moves the position.
 * Floating and currency values are first turned into a Decimal, a digit string with an exponent,
 * and are rounded and laid out from those digits; integers are written directly. The finished text
 * is then padded to the width. A malformed specifier, an argument of the wrong kind or a missing
 * argument raises EConvertError.
 */
#include "core/FormatStrings.h"

#include "core/Exceptions.h"

#include <cmath>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Bounds index, width and precision alike, whether written as digits or taken from an argument.
constexpr int kMaxWidth = 9999;
constexpr int kDefaultFixedDecimals = 2;
constexpr int kDefaultSignificant = 15;
constexpr int kMaxSignificant = 18;   // digits a floating value is converted through
// A minimum, not a limit: exponent 5 is written as 005, while a four-digit exponent of an extended
// value keeps all its digits.
constexpr int kExponentDigits = 3;

// The message quotes the whole format string, not the specifier that failed. Being noreturn, it
// lets callers go on without a return of their own.
[[noreturn]] void RaiseInvalid(const QString &format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void RaiseMissing(const QString &format)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

// A number as decimal digits: value = 0.d1d2d3... × 10^exponent. No leading or
// trailing zeros in `digits`; zero has no digits.
struct Decimal {
    // Examples: 1234.5 is digits "12345" with exponent 4, and 0.00123 is "123" with exponent -2. A
    // positive exponent is thus the number of whole digits.
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool nan = false;
    bool infinite = false;
};

// Restores the form the layout functions rely on. Dropping digits at the end leaves the exponent
// alone, since it counts from the front.
void TrimTrailingZeros(Decimal &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // A value that rounds to nothing becomes plain zero without a sign, so -0.001 with two
    // decimals is written 0.00 and not -0.00.
    if (d.digits.empty()) {
        d.exponent = 0;
        d.negative = false;
    }
}

Decimal DecimalOf(long double value)
{
    Decimal d;
    if (std::isnan(value)) {
        d.nan = true;
        return d;
    }
    d.negative = std::signbit(value);
    if (std::isinf(value)) {
        d.infinite = true;
        return d;
    }
    if (value == 0) {
        d.negative = false;
        return d;
    }
    // 18 significant digits, correctly rounded: "d.ddddddddddddddddde±x".
    // Arguments are nearly always doubles, which std::to_chars converts
    // exactly and fast; other extended values go through printf.
    char buf[64];
    // The sign is already stored, so only the magnitude is converted and the text starts with a
    // digit.
    const long double magnitude = std::fabs(value);
    const double asDouble = static_cast<double>(magnitude);
    size_t length = 0;
    // Equality after the trip through double shows that nothing was lost, so the double conversion
    // gives the same digits.
    if (static_cast<long double>(asDouble) == magnitude) {
        const auto r = std::to_chars(buf, buf + sizeof buf, asDouble, std::chars_format::scientific,
                                     kMaxSignificant - 1);
        length = size_t(r.ptr - buf);
    } else {
        length = size_t(std::snprintf(buf, sizeof buf, "%.*Le", kMaxSignificant - 1, magnitude));
    }
    const std::string_view text(buf, length);
    const auto e = text.find('e');
    d.digits.reserve(kMaxSignificant);
    // Takes the digit at index 0 and those from index 2 up to the `e`, stepping over the decimal
    // point by position.
    d.digits.append(text.substr(0, 1)).append(text.substr(2, e - 2));
    int exponent = 0;
    const char *expBegin = text.data() + e + 1;
    // std::from_chars accepts a minus sign but not a plus, so the plus is skipped.
    if (*expBegin == '+')
        ++expBegin;
    std::from_chars(expBegin, text.data() + text.size(), exponent);
    // The text has one digit before the point and Decimal has none, hence the extra 1: 1234.5
    // arrives as 1.2345…e+03 and gets exponent 4.
    d.exponent = exponent + 1;
    TrimTrailingZeros(d);
    return d;
}

// Works on the stored integer, so no binary rounding enters. 12.5 has raw value 125000: six
// digits, exponent 2, trimmed to "125". 0.0005 has raw value 5 and exponent -3.
Decimal DecimalOf(Currency value)
{
    Decimal d;
    const qint64 raw = value.Raw();
    d.negative = raw < 0;
    // Negating as unsigned also works for the smallest qint64, whose magnitude does not fit the
    // signed type.
    const quint64 magnitude = d.negative ? quint64(0) - quint64(raw) : quint64(raw);
    d.digits = std::to_string(magnitude);
    d.exponent = int(d.digits.size()) - 4; // four decimals
    const auto first = d.digits.find_first_not_of('0');
    if (first == std::string::npos)
        d.digits.clear();
    TrimTrailingZeros(d);
    return d;
}

// Keeps `keep` leading digits, rounding the rest half away from zero.
void RoundDigits(Decimal &d, int keep)
{
    // A shorter digit string is left as it is; DigitAt supplies the zeros when the text is
    // written.
    if (keep >= int(d.digits.size()))
        return;
    // The first digit then lies at least two places below the last kept one, so the value is under
    // a tenth of a unit and becomes zero. Example: 0.004 with one decimal has exponent -2 and keep
    // -1.
    if (keep < 0) {
        d.digits.clear();
        TrimTrailingZeros(d);
        return;
    }
    // keep may be 0, in which case the first digit alone decides: 0.5 without decimals becomes 1.
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        // Carries through trailing nines. 9.996 with two decimals keeps "999", which turns into
        // "000"; the 1 put in front and the raised exponent then make it 10.00.
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    TrimTrailingZeros(d);
}

// Digit at position i of the digit string, zeros beyond it.
char DigitAt(const Decimal &d, int i)
{
    return i >= 0 && i < int(d.digits.size()) ? d.digits[i] : '0';
}

// Precision and separators play no part here, but the caller still pads the result to the width.
QString Special(const Decimal &d)
{
    if (d.nan)
        return QStringLiteral("NAN");
    return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString FixedText(Decimal d, int decimals, const TFormatSettings &fs, bool grouped)
{
    // Rounding comes before the whole part is laid out because a carry can add a digit: 999.996
    // has three whole digits before and four after, giving 1000.00.
    RoundDigits(d, d.exponent + decimals);
    QString whole;
    if (d.exponent <= 0) {
        whole = QStringLiteral("0");
    } else {
        whole.reserve(d.exponent + d.exponent / 3);
        for (int i = 0; i < d.exponent; ++i) {
            // A separator goes before a digit when the number of digits left, this one included,
            // divides by three. For 1234567 that is at i = 1 and i = 4. A null separator turns
            // grouping off.
            if (grouped && !fs.ThousandSeparator.isNull() && i > 0 && (d.exponent - i) % 3 == 0)
                whole += fs.ThousandSeparator;
            whole += QLatin1Char(DigitAt(d, i));
        }
    }
    QString text;
    if (d.negative)
        text += u'-';
    text += whole;
    if (decimals > 0) {
        text += fs.DecimalSeparator;
        // The index is negative while a small number still has zeros after the point, and DigitAt
        // answers '0' for it. 0.05 has exponent -1, so the digits are '0' and then '5'.
        for (int i = 0; i < decimals; ++i)
            text += QLatin1Char(DigitAt(d, d.exponent + i));
    }
    return text;
}

QString ExponentPart(int exponent, bool plusSign)
{
    QString text(u'E');
    if (exponent < 0)
        text += u'-';
    else if (plusSign)
        text += u'+';
    text += QString::number(std::abs(exponent)).rightJustified(kExponentDigits, u'0');
    return text;
}

// Pads with zeros to the full count: 1234.5 with 6 significant digits gives 1.23450E+003 when the
// separator is a point.
QString ScientificText(Decimal d, int significant, const TFormatSettings &fs)
{
    RoundDigits(d, significant);
    QString text;
    if (d.negative)
        text += u'-';
    text += QLatin1Char(DigitAt(d, 0));
    if (significant > 1) {
        text += fs.DecimalSeparator;
        for (int i = 1; i < significant; ++i)
            text += QLatin1Char(DigitAt(d, i));
    }
    // Zero has no digits and exponent 0, which would come out as -1 here; it is written with
    // exponent 0 instead.
    return text + ExponentPart(d.digits.empty() ? 0 : d.exponent - 1, true);
}

// Writes no trailing zeros after the point, so significant is an upper limit and not a fixed
// length.
QString GeneralText(Decimal d, int significant, const TFormatSettings &fs)
{
    RoundDigits(d, significant);
    if (d.digits.empty())
        return QStringLiteral("0");
    QString text;
    if (d.negative)
        text += u'-';
    const int count = int(d.digits.size());
    // Decided after rounding. 1234567 with 3 digits has exponent 7 and gives 1.23E006; 0.00001 has
    // exponent -4 and stays in plain form, while 0.000001 becomes 1E-006.
    if (d.exponent > significant || d.exponent < -4) {
        text += QLatin1Char(d.digits[0]);
        if (count > 1) {
            text += fs.DecimalSeparator;
            text += QLatin1String(d.digits.data() + 1, count - 1);
        }
        // The shortest form writes the exponent sign only when it is negative.
        return text + ExponentPart(d.exponent - 1, false);
    }
    if (d.exponent <= 0) {
        text += u'0';
        text += fs.DecimalSeparator;
        text += QString(-d.exponent, u'0');
        text += QLatin1String(d.digits.data(), count);
        return text;
    }
    // DigitAt fills in the zeros trimmed earlier: 1200 is stored as "12" with exponent 4.
    for (int i = 0; i < d.exponent; ++i)
        text += QLatin1Char(DigitAt(d, i));
    if (count > d.exponent) {
        text += fs.DecimalSeparator;
        text += QLatin1String(d.digits.data() + d.exponent, count - d.exponent);
    }
    return text;
}

QString FloatText(const TFormatArg &arg, char type, int precision, const TFormatSettings &fs)
{
    // The kind decides the digits that get rounded. 2.675 as Currency is exact and gives 2.68 with
    // two decimals; as a double it is 2.67499999999999982 and gives 2.67.
    const Decimal d = arg.GetKind() == TFormatArg::Kind::Currency ? DecimalOf(arg.AsCurrency())
                                                                   : DecimalOf(arg.AsExtended());
    if (d.nan || d.infinite)
        return Special(d);
    switch (type) {
    case 'F':
    case 'N': {
        // For F and N the precision counts decimals, for E and G significant digits. A negative
        // precision means none was given.
        const int decimals = precision < 0 ? kDefaultFixedDecimals : qMin(precision, kMaxSignificant);
        // Beyond 18 whole digits the fixed form has no meaningful digits left.
        if (d.exponent > kMaxSignificant)
            return GeneralText(d, kMaxSignificant, fs);
        return FixedText(d, decimals, fs, type == 'N');
    }
    case 'E':
        return ScientificText(d, precision < 0 ? kDefaultSignificant : qBound(1, precision, kMaxSignificant), fs);
    default:
        return GeneralText(d, precision < 0 ? kDefaultSignificant : qBound(1, precision, kMaxSignificant), fs);
    }
}

// Precision is the least number of digits here. The sign is added after the zero padding, so -42
// with precision 5 becomes -00042.
QString IntegerText(const TFormatArg &arg, char type, int precision)
{
    const bool is64 = arg.GetKind() == TFormatArg::Kind::Int64;
    const qint64 value = arg.AsInt();
    QString digits;
    bool negative = false;
    switch (type) {
    case 'D':
        negative = value < 0;
        digits = QString::number(negative ? quint64(0) - quint64(value) : quint64(value));
        break;
    case 'U':
        // A 32-bit argument is narrowed to its own width before it is read as unsigned. In the X
        // form -1 thus gives FFFFFFFF as Integer and sixteen F as Int64.
        digits = QString::number(is64 ? quint64(value) : quint64(quint32(value)));
        break;
    default: // 'X'
        digits = QString::number(is64 ? quint64(value) : quint64(quint32(value)), 16).toUpper();
        break;
    }
    if (precision > digits.size())
        digits = digits.rightJustified(precision, u'0');
    return negative ? QStringLiteral("-") + digits : digits;
}

// Reads one format string in a single pass. It keeps references to the string and the settings and
// a span over the arguments, so all of them must outlive the object.
class FormatParser
{
public:
    FormatParser(const QString &format, std::span<const TFormatArg> args, const TFormatSettings &fs)
        : m_format(format), m_args(args), m_fs(fs)
    {
    }

    QString Run()
    {
        QString out;
        out.reserve(m_format.size() + 16);
        const qsizetype n = m_format.size();
        while (m_pos < n) {
            const qsizetype percent = m_format.indexOf(u'%', m_pos);
            if (percent < 0) {
                out += QStringView(m_format).mid(m_pos);
                break;
            }
            out += QStringView(m_format).mid(m_pos, percent - m_pos);
            m_pos = percent + 1;
            // Handled before Specifier so that %% takes no argument. A lone percent at the end of
            // the string goes on to Specifier, which raises.
            if (Peek() == u'%') {
                out += u'%';
                ++m_pos;
                continue;
            }
            out += Specifier();
        }
        return out;
    }

private:
    // Past the end it gives a null character, which matches no digit or sign, so callers need no
    // length checks of their own.
    QChar Peek() const { return m_pos < m_format.size() ? m_format[m_pos] : QChar(); }
    // Limited to ASCII because Number subtracts '0'; digits of other scripts would give wrong
    // values.
    static bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

    // A number of digits or "*" (taken from the next argument).
    int Number(bool &present)
    {
        // present separates a missing number from a written 0, as both return 0.
        present = true;
        if (Peek() == u'*') {
            ++m_pos;
            // Takes its argument ahead of the value: "%*.*f" uses up width, precision and value in
            // that order.
            const TFormatArg &arg = NextArg();
            if (arg.GetKind() != TFormatArg::Kind::Integer && arg.GetKind() != TFormatArg::Kind::Int64)
                RaiseInvalid(m_format);
            const qint64 v = arg.AsInt();
            if (v > kMaxWidth || v < -kMaxWidth)
                RaiseInvalid(m_format);
            return int(v);
        }
        if (!IsAsciiDigit(Peek())) {
            present = false;
            return 0;
        }
        int v = 0;
        while (IsAsciiDigit(Peek())) {
            v = v * 10 + (Peek().unicode() - '0');
            // Checked after each digit, so v cannot overflow however long the digit run is.
            if (v > kMaxWidth)
                RaiseInvalid(m_format);
            ++m_pos;
        }
        return v;
    }

    // Moves on by one at each call, so the order of calls within Specifier fixes which argument
    // goes where.
    const TFormatArg &NextArg()
    {
        if (m_next < 0 || m_next >= qsizetype(m_args.size()))
            RaiseMissing(m_format);
        return m_args[m_next++];
    }

    QString Specifier()
    {
        bool hasNumber = false;
        // This number may be an index or a width; only a colon after it tells which.
        int number = Number(hasNumber);
        if (Peek() == u':') {
            if (!hasNumber || number < 0)
                RaiseInvalid(m_format);
            ++m_pos;
            // Later specifiers carry on from here: "%1:s %s" prints arguments 1 and 2, counted
            // from 0.
            m_next = number;
            // Forgetting the number makes the next block read a fresh minus sign and width after
            // the colon.
            hasNumber = false;
        }
        bool left = false;
        if (!hasNumber) {
            if (Peek() == u'-') {
                left = true;
                ++m_pos;
            }
            number = Number(hasNumber);
        }
        int width = hasNumber ? number : 0;
        if (width < 0) { // a negative width from "*" left-justifies
            left = true;
            width = -width;
        }
        int precision = -1;
        if (Peek() == u'.') {
            ++m_pos;
            bool hasPrecision = false;
            precision = Number(hasPrecision);
            // A point without a number, or a negative value from "*", counts as no precision, so
            // "%.f" falls back to two decimals.
            if (!hasPrecision || precision < 0)
                precision = -1;
        }
        const QChar typeChar = Peek();
        // Tested before an argument is taken, so a cut-off specifier is reported as invalid even
        // when no arguments are left.
        if (typeChar.isNull())
            RaiseInvalid(m_format);
        ++m_pos;
        const char16_t upper = typeChar.toUpper().unicode();
        // Letters outside ASCII become 0 and end in the default branch, which raises.
        const char type = upper < 128 ? char(upper) : 0;

        const TFormatArg &arg = NextArg();
        const auto kind = arg.GetKind();
        // Kinds are not converted into each other: an integer given to F or a floating value given
        // to D raises.
        const bool integer = kind == TFormatArg::Kind::Integer || kind == TFormatArg::Kind::Int64;
        const bool floating = kind == TFormatArg::Kind::Extended || kind == TFormatArg::Kind::Currency;
        QString text;
        switch (type) {
        case 'D':
        case 'U':
        case 'X':
            if (!integer)
                RaiseInvalid(m_format);
            text = IntegerText(arg, type, precision);
            break;
        case 'E':
        case 'F':
        case 'G':
        case 'N':
            if (!floating)
                RaiseInvalid(m_format);
            text = FloatText(arg, type, precision, m_fs);
            break;
        case 'S':
            if (kind != TFormatArg::Kind::String)
                RaiseInvalid(m_format);
            // For strings the precision is the greatest length: "%.3s" of "abcdef" gives "abc".
            text = precision >= 0 ? arg.AsString().left(precision) : arg.AsString();
            break;
        default:
            RaiseInvalid(m_format);
        }
        // The width is a minimum; longer text is kept whole.
        if (width > text.size())
            text = left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        return text;
    }

    const QString &m_format;
    std::span<const TFormatArg> m_args;
    const TFormatSettings &m_fs;
    // Position of the next unread character.
    qsizetype m_pos = 0;
    // Index of the argument taken next; an index with a colon sets it anew.
    qsizetype m_next = 0;
};

} // namespace

// Hands out the one shared object by reference, so a change made through it affects later Format
// calls that pass no settings.
TFormatSettings &DefaultFormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

// Arguments that no specifier asks for are ignored without an error.
QString Format(const QString &format, std::span<const TFormatArg> args, const TFormatSettings &settings)
{
    return FormatParser(format, args, settings).Run();
}

QString Format(const QString &format, std::span<const TFormatArg> args)
{
    return Format(format, args, DefaultFormatSettings());
}

// The span points into the list's own array, which lives until the caller's full expression ends;
// the returned string is separate from it.
QString Format(const QString &format, std::initializer_list<TFormatArg> args,
               const TFormatSettings &settings)
{
    return Format(format, std::span<const TFormatArg>(args.begin(), args.size()), settings);
}

QString Format(const QString &format, std::initializer_list<TFormatArg> args)
{
    return Format(format, args, DefaultFormatSettings());
}
