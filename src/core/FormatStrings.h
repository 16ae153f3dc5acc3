#pragma once
// Text formatting of the program's messages, captions and number texts, whose
// format strings are written in this form:
//
//   "%" [index ":"] ["-"] [width] ["." precision] type
//
// Types (upper or lower case): d (integer; precision = minimum digits), u
// (integer as unsigned), x (integer in upper-case hex; precision = minimum
// digits), s (text; precision = maximum characters), f (fixed, 2 decimals by
// default), n (as f with thousand separators), e (scientific, 15 significant
// digits by default, exponent sign and at least three exponent digits), g
// (shortest of fixed and scientific, 15 significant digits by default). Index,
// width and precision may be "*", taken from the next argument (an integer);
// "-" left-justifies within the width; "%%" is a percent sign. After "%n:" the
// following specifiers continue with argument n + 1.
//
// Floating values are converted through their 18 significant decimal digits
// and money values (Currency) through their exact integer digits; the digits
// dropped by the precision round half away from zero. No binary printf of a
// double ever produces the shown digits of a money value.
//
// A specifier that does not parse or that does not fit its argument (a float
// for %d, an integer for %f, a number for %s, ...) raises EConvertError
// "Format '<format>' invalid or incompatible with argument"; a missing argument
// raises EConvertError "No argument for format '<format>'". Widths and
// precisions above 9999 count as invalid so that no format allocates wildly.

#include "core/Currency.h"

#include <QChar>
#include <QString>
#include <QtGlobal>

#include <concepts>
#include <initializer_list>
#include <span>

// Separators used by the float formats.
struct TFormatSettings {
    // The program runs with Russian regional settings: a decimal comma and the
    // no-break space between thousands. The number precision settings may
    // replace both.
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0); // a null character means no grouping
};

// The user's settings that formatting uses when none are given. Main thread
// only, like every user setting of the program.
TFormatSettings &DefaultFormatSettings();

// One argument of Format: an integer (32- or 64-bit; the width matters to %u
// and %x of negative numbers), a floating value, a money value or a text.
class TFormatArg
{
public:
    enum class Kind { Integer, Int64, Extended, Currency, String };

    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char16_t>)
    TFormatArg(T value) noexcept
    {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= 4) {
            m_kind = Kind::Integer;
            m_int = value;
        } else {
            m_kind = Kind::Int64;
            m_int = static_cast<qint64>(value); // 64-bit unsigned keeps its bit pattern
        }
    }
    TFormatArg(double value) noexcept : m_kind(Kind::Extended), m_float(value) {}
    TFormatArg(long double value) noexcept : m_kind(Kind::Extended), m_float(value) {}
    TFormatArg(Currency value) noexcept : m_kind(Kind::Currency), m_int(value.Raw()) {}
    TFormatArg(QString value) : m_kind(Kind::String), m_text(std::move(value)) {}
    TFormatArg(const char *utf8) : m_kind(Kind::String), m_text(QString::fromUtf8(utf8)) {}
    TFormatArg(QChar ch) : m_kind(Kind::String), m_text(ch) {}
    TFormatArg(char16_t ch) : m_kind(Kind::String), m_text(QChar(ch)) {}

    Kind GetKind() const noexcept { return m_kind; }
    qint64 AsInt() const noexcept { return m_int; }
    long double AsExtended() const noexcept { return m_float; }
    Currency AsCurrency() const noexcept { return Currency::FromRaw(m_int); }
    const QString &AsString() const noexcept { return m_text; }

private:
    Kind m_kind = Kind::Integer;
    qint64 m_int = 0;
    long double m_float = 0;
    QString m_text;
};

QString Format(const QString &format, std::span<const TFormatArg> args,
               const TFormatSettings &settings);
QString Format(const QString &format, std::span<const TFormatArg> args);
QString Format(const QString &format, std::initializer_list<TFormatArg> args,
               const TFormatSettings &settings);
QString Format(const QString &format, std::initializer_list<TFormatArg> args);
