/*
 * Turns numbers into text with the decimals set for their kind and the chosen separators, and
 * keeps those settings in a store. A value or a group is first judged whole or fractional, zero or
 * not; that choice selects one of two patterns cached in the RPrecisionFormat record, which is
 * then applied with the current separators. The record's patterns and epsilon depend on the
 * decimals at the time they were built, so they go stale when a precision changes. The free
 * functions at the end work on one shared settings object, which also supplies the separators for
 * reading typed numbers.
 */
#include "core/DataPrecisions.h"

#include "core/Editions.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

namespace {

constexpr char kPrecisionGroup[] = "Precision";

// A character that can stand between digits without being read as part of a
// number.
bool CanSeparate(QChar ch)
{
    // The null character is below 32 and therefore refused; callers that accept it as "no
    // grouping" test isNull first.
    const char16_t c = ch.unicode();
    if (c < 32 || ch.isSurrogate() || ch.isDigit())
        return false;
    return c != u'+' && c != u'-' && c != u'e' && c != u'E';
}

double EpsilonFor(int decimals)
{
    // Three decimals give 0.001 / 2 = 0.0005, none give 0.5; a negative count is treated as none.
    return std::pow(10.0, -std::max(decimals, 0)) / 2;
}

bool IsWhole(double value, double epsilon)
{
    if (std::isnan(value))
        return false;
    // With epsilon 0.0005, 2.0004 is whole and 2.0006 is not. Infinity needs no test of its own:
    // the subtraction yields NaN, and a comparison with NaN is false.
    return std::fabs(value - std::trunc(value)) < epsilon;
}

bool IsWhole(Currency value, double epsilon)
{
    // Works on the scaled integer, so no binary rounding enters the remainder. The remainder of a
    // negative number is negative in C++, hence the sign change; negating the remainder instead of
    // Raw() also cannot overflow.
    const qint64 fraction = value.Raw() % Currency::kScale;
    return double(fraction < 0 ? -fraction : fraction) / Currency::kScale < epsilon;
}

// An exact test: 0.0001 shown with three decimals reads as zero but does not count as zero here,
// so ZeroText does not replace it.
bool IsZero(double value) { return value == 0; }
bool IsZero(Currency value) { return value.IsZero(); }

// The decimals of a cached "%.<d>n" or "%.<d>f".
int DecimalsOf(const QString &format)
{
    // Drops "%." in front and the letter at the end: "%.10n" has 5 characters, so 2 are read from
    // position 2, giving 10.
    return QStringView(format).mid(2, format.size() - 3).toInt();
}

} // namespace

// ---- RPrecisionFormat ------------------------------------------------------------

RPrecisionFormat::RPrecisionFormat(TTypeEcoData kind)
    : m_Kind(kind), m_Options{pfoNoDecimalZeroes, pfoThousandSeparators}
{
    // m_Precision is still null here, so the epsilon comes from the global settings until
    // SetPrecision names others.
    ClearCache();
}

void RPrecisionFormat::ClearCache()
{
    DblFormatString.clear();
    IntFormatString.clear();
    m_SkipDbl = false;
    m_SkipInt = false;
    m_FractionalEpsylon = EpsilonFor(Precision().GetPrecisionForType(m_Kind));
}

void RPrecisionFormat::SetPrecision(TDataPrecision *precision)
{
    // Only the pointer is kept: the settings object must outlive the record's use of it.
    m_Precision = precision;
    ClearCache();
}

TDataPrecision &RPrecisionFormat::Precision() const
{
    return m_Precision ? *m_Precision : DataPrecision();
}

QString RPrecisionFormat::FormatDouble(double value)
{
    return Precision().FormatValue(value, *this);
}

QString RPrecisionFormat::FormatCurrency(Currency value)
{
    return Precision().FormatValue(value, *this);
}

QStringList RPrecisionFormat::FormatDoubleGroup(std::span<const double> values)
{
    QStringList out;
    Precision().FormatValueGroup(values, out, *this);
    return out;
}

QStringList RPrecisionFormat::FormatCurrencyGroup(std::span<const Currency> values)
{
    QStringList out;
    Precision().FormatValueGroup(values, out, *this);
    return out;
}

void RPrecisionFormat::FormatValues(std::span<const double> values, QStringList &out)
{
    Precision().FormatValueGroup(values, out, *this);
}

void RPrecisionFormat::FormatValues(std::span<const Currency> values, QStringList &out)
{
    Precision().FormatValueGroup(values, out, *this);
}

// ---- TDataPrecision -----------------------------------------------------------------

TDataPrecision::TDataPrecision()
    : m_cDecimalSeparator(DefaultFormatSettings().DecimalSeparator),
      m_cThousandSeparator(DefaultFormatSettings().ThousandSeparator),
      m_FormatSettings(DefaultFormatSettings())
{
}

// Covers just the kinds with a setting of their own. dtCostOne is not among them: it reads the
// cost precision in GetPrecisionForType but cannot change it through SetFromControl.
int *TDataPrecision::FieldOf(TTypeEcoData kind)
{
    switch (kind) {
    case dtCost:
        return &m_nCostPrec;
    case dtNat:
        return &m_nQuantityPrec;
    case dtPrice:
        return &m_nPricePrec;
    case dtStaff:
        return &m_nSalaryPrec;
    case dtIndex:
        return &m_nCoefPrec;
    case dtPercent:
        return &m_nPercentPrec;
    case dtDays:
        return &m_nDaysPrec;
    case dtMarks:
        return &m_nQualityPrec;
    default:
        return nullptr;
    }
}

int TDataPrecision::GetPrecisionForType(TTypeEcoData kind) const
{
    switch (kind) {
    case dtCost:
    case dtCostOne:
        return m_nCostPrec;
    case dtNat:
        return m_nQuantityPrec;
    case dtPrice:
        return m_nPricePrec;
    case dtStaff:
        return m_nSalaryPrec;
    case dtIndex:
        return m_nCoefPrec;
    case dtPercent:
        return m_nPercentPrec;
    case dtDays:
        return m_nDaysPrec;
    case dtMarks:
        return m_nQualityPrec;
    case dtFixed1:
        return 1;
    case dtFixed2:
        return 2;
    case dtFixed4:
        return 4;
    default:
        return 0;
    }
}

void TDataPrecision::SetFromControl(int value, TTypeEcoData kind)
{
    if (int *field = FieldOf(kind))
        *field = qBound(0, value, kMaxPrecision);
}

void TDataPrecision::UpdateProjects()
{
    if (OnSendToMainWindow)
        OnSendToMainWindow(VmPrecisionChanged, 0, 0);
}

bool TDataPrecision::SetDecimalSeparator(QChar ch)
{
    // Checked against the thousand separator in force, so two separators cannot trade places
    // through the single setters; SetSeparators does that.
    if (!CanSeparate(ch) || ch == m_cThousandSeparator)
        return false;
    m_cDecimalSeparator = ch;
    return true;
}

bool TDataPrecision::SetThousandSeparator(QChar ch)
{
    // A null character means that numbers are not grouped.
    if ((!ch.isNull() && !CanSeparate(ch)) || ch == m_cDecimalSeparator)
        return false;
    m_cThousandSeparator = ch;
    return true;
}

bool TDataPrecision::SetSeparators(QChar decimal, QChar thousand)
{
    // All tests come before the first assignment, so a refused pair leaves both characters as they
    // were.
    if (decimal == thousand || !CanSeparate(decimal) || (!thousand.isNull() && !CanSeparate(thousand)))
        return false;
    m_cDecimalSeparator = decimal;
    m_cThousandSeparator = thousand;
    return true;
}

namespace {

// The values in the order they are written.
struct PrecisionKey {
    const char *name;
    int TDataPrecision::*field;
    int defaultValue;
};
// The names are the keys in the store, so renaming one orphans the saved value. The defaults
// repeat the member initialisers in the class; change both together.
constexpr PrecisionKey kPrecisionKeys[] = {
    {"Cost", &TDataPrecision::m_nCostPrec, 3},         {"Quantity", &TDataPrecision::m_nQuantityPrec, 1},
    {"Price", &TDataPrecision::m_nPricePrec, 3},       {"Salary", &TDataPrecision::m_nSalaryPrec, 0},
    {"Coef", &TDataPrecision::m_nCoefPrec, 3},         {"Percent", &TDataPrecision::m_nPercentPrec, 1},
    {"Days", &TDataPrecision::m_nDaysPrec, 1},         {"Balls", &TDataPrecision::m_nQualityPrec, 1},
};

// The integer stored under a key (a number written as text reads as well).
bool ReadInt(QSettings &ini, const char *key, int &value)
{
    const QVariant stored = ini.value(QLatin1String(key));
    if (!stored.isValid())
        return false;
    bool ok = false;
    // Text such as " 3 " reads as 3, while "3.5" fails. value is written only on success, so a
    // caller's starting value survives a failed read.
    const int read = stored.toString().trimmed().toInt(&ok);
    if (ok)
        value = read;
    return ok;
}

} // namespace

void TDataPrecision::LoadFromIni(QSettings &ini, const QString &section)
{
    ini.beginGroup(section);
    for (const PrecisionKey &key : kPrecisionKeys) {
        int value = 0;
        const bool ok = ReadInt(ini, key.name, value) && value >= 0 && value <= kMaxPrecision;
        // An out-of-range number is replaced by the default, not clamped as in SetFromControl: a
        // stored Cost of 12 gives 3, not 10.
        this->*key.field = ok ? value : key.defaultValue;
    }
    // Separators are stored as character codes, a comma as 44. The range test keeps the code
    // within one QChar; 0 is accepted here and means no grouping for the thousand separator.
    int decimal = m_cDecimalSeparator.unicode();
    int thousand = m_cThousandSeparator.unicode();
    const bool decimalRead = ReadInt(ini, "DecimalSeparator", decimal) && decimal >= 0 && decimal <= 0xFFFF;
    const bool thousandRead = ReadInt(ini, "ThousandSeparator", thousand) && thousand >= 0 && thousand <= 0xFFFF;
    ini.endGroup();

    // Both at once when they make a usable pair, so that exchanging the two
    // characters is not refused half-way; else each one that fits the other.
    const QChar newDecimal = decimalRead ? QChar(char16_t(decimal)) : m_cDecimalSeparator;
    const QChar newThousand = thousandRead ? QChar(char16_t(thousand)) : m_cThousandSeparator;
    if (CanSeparate(newDecimal) && (newThousand.isNull() || CanSeparate(newThousand)) &&
        newDecimal != newThousand) {
        m_cDecimalSeparator = newDecimal;
        m_cThousandSeparator = newThousand;
    } else {
        // The decimal separator goes first and so wins a conflict: with '.' and a blank in force,
        // a stored pair of two commas sets the decimal to a comma, and the thousand separator
        // stays a blank.
        SetDecimalSeparator(newDecimal);
        SetThousandSeparator(newThousand);
    }
}

void TDataPrecision::SaveToIni(QSettings &ini, const QString &section) const
{
    ini.beginGroup(section);
    for (const PrecisionKey &key : kPrecisionKeys)
        ini.setValue(QLatin1String(key.name), this->*key.field);
    ini.setValue(QStringLiteral("DecimalSeparator"), int(m_cDecimalSeparator.unicode()));
    ini.setValue(QStringLiteral("ThousandSeparator"), int(m_cThousandSeparator.unicode()));
    ini.endGroup();
}

void TDataPrecision::LoadFromRegistry()
{
    const std::unique_ptr<QSettings> settings = CreateRegistrySettings();
    LoadFromIni(*settings, QLatin1String(kPrecisionGroup));
}

void TDataPrecision::SaveToRegistry() const
{
    const std::unique_ptr<QSettings> settings = CreateRegistrySettings();
    SaveToIni(*settings, QLatin1String(kPrecisionGroup));
    settings->sync();
}

// The caller decides whole and zero, because in a group they describe all values together rather
// than this one.
template <typename T>
QString TDataPrecision::FormatOne(T value, bool whole, bool zero, bool withUnit, RPrecisionFormat &format)
{
    // Returns before the unit is added, so ZeroText stands alone.
    if (zero && format.m_Options.Contains(pfoZeroSubst))
        return format.ZeroText;
    format.m_SkipDbl = whole;
    format.m_SkipInt = !whole;
    QString &pattern = whole ? format.IntFormatString : format.DblFormatString;
    // Built once and then reused, with the decimals and the grouping letter fixed in it; changing
    // those options later has no effect until ClearCache. For three decimals with both default
    // options, a whole value gets "%.0n" and a fractional one "%.3n".
    if (pattern.isEmpty()) {
        const int decimals = whole && format.m_Options.Contains(pfoNoDecimalZeroes)
                                 ? 0
                                 : std::max(GetPrecisionForType(format.m_Kind), 0);
        pattern = QStringLiteral("%.") + QString::number(decimals) +
                  (format.m_Options.Contains(pfoThousandSeparators) ? u'n' : u'f');
    }
    // Copied on each call, so a new separator takes effect without clearing any record's cache.
    m_FormatSettings.DecimalSeparator = m_cDecimalSeparator;
    m_FormatSettings.ThousandSeparator = m_cThousandSeparator;

    QString text;
    // Read back from the pattern, not from the settings, so the money branch and the Format branch
    // follow the same cached decimals.
    const int decimals = DecimalsOf(pattern);
    if constexpr (std::is_same_v<T, Currency>) {
        // Money has four decimals: its digits are written directly.
        if (decimals <= 4) {
            const QChar grouping = pattern.endsWith(u'n') ? m_cThousandSeparator : QChar();
            text = value.ToString(decimals, m_cDecimalSeparator, grouping);
        } else {
            text = Format(pattern, {TFormatArg(value)}, m_FormatSettings);
        }
    } else {
        text = Format(pattern, {TFormatArg(value)}, m_FormatSettings);
    }

    // A unit "kg" gives "12.5 kg", or "12.5kg" with pfoUnitNoDelim.
    if (withUnit && format.m_Options.Contains(pfoUnitOrCurrency) && !format.MeasureUnit.isEmpty()) {
        if (!format.m_Options.Contains(pfoUnitNoDelim))
            text += u' ';
        text += format.MeasureUnit;
    }
    return text;
}

QString TDataPrecision::FormatValue(double value, RPrecisionFormat &format)
{
    // withUnit is always true for a single value, so pfoUnitOnlyLastInGroup matters only in
    // groups.
    return FormatOne(value, IsWhole(value, format.m_FractionalEpsylon), IsZero(value), true, format);
}

QString TDataPrecision::FormatValue(Currency value, RPrecisionFormat &format)
{
    return FormatOne(value, IsWhole(value, format.m_FractionalEpsylon), IsZero(value), true, format);
}

QString TDataPrecision::FormatValue(double value, TTypeEcoData kind, TPrecisionFormatOptions options,
                                    const QString &zeroText)
{
    RPrecisionFormat format(kind);
    format.m_Precision = this;
    // The constructor took the epsilon from the global settings; this recomputes it for the
    // present object. The options may be set afterwards because the patterns are not built until
    // the first value is formatted.
    format.ClearCache();
    format.m_Options = options;
    format.ZeroText = zeroText;
    return FormatValue(value, format);
}

QString TDataPrecision::FormatValue(Currency value, TTypeEcoData kind, TPrecisionFormatOptions options,
                                    const QString &zeroText)
{
    RPrecisionFormat format(kind);
    format.m_Precision = this;
    format.ClearCache();
    format.m_Options = options;
    format.ZeroText = zeroText;
    return FormatValue(value, format);
}

template <typename T>
void TDataPrecision::FormatGroup(std::span<const T> values, QStringList &out, RPrecisionFormat &format)
{
    // One fraction gives every value decimals: 1, 2.5 and 0 with one decimal become 1.0, 2.5 and
    // 0.0, and the zero is not replaced by ZeroText because the others are not zero. The scan
    // stops once both answers are settled. An empty group leaves out empty.
    bool hasFraction = false, nonZero = false;
    for (const T &value : values) {
        hasFraction = hasFraction || !IsWhole(value, format.m_FractionalEpsylon);
        nonZero = nonZero || !IsZero(value);
        if (hasFraction && nonZero)
            break;
    }
    out.clear();
    out.reserve(qsizetype(values.size()));
    const bool unitOnlyLast = format.m_Options.Contains(pfoUnitOnlyLastInGroup);
    for (size_t i = 0; i < values.size(); ++i)
        out.append(FormatOne(values[i], !hasFraction, !nonZero, !unitOnlyLast || i + 1 == values.size(), format));
}

void TDataPrecision::FormatValueGroup(std::span<const double> values, QStringList &out, RPrecisionFormat &format)
{
    FormatGroup(values, out, format);
}

void TDataPrecision::FormatValueGroup(std::span<const Currency> values, QStringList &out,
                                      RPrecisionFormat &format)
{
    FormatGroup(values, out, format);
}

QString TDataPrecision::GetPrecisionStringByType(Currency value, TTypeEcoData kind, bool ForView, bool NeedZero)
{
    // pfoNoDecimalZeroes is left out, so whole values keep their decimals: 5 with three decimals
    // reads 5.000.
    TPrecisionFormatOptions options;
    if (ForView)
        options.Include(pfoThousandSeparators);
    if (!NeedZero)
        options.Include(pfoZeroSubst);
    return FormatValue(value, kind, options, QString());
}

// ---- global settings -------------------------------------------------------------------

TDataPrecision &DataPrecision()
{
    // Created on the first call with the default precisions; stored values arrive only through a
    // load.
    static TDataPrecision precision;
    return precision;
}

QString KvorGetFormatStringByType(TTypeEcoData kind, bool ForView, bool NeedZero, Currency value)
{
    try {
        return DataPrecision().GetPrecisionStringByType(value, kind, ForView, NeedZero);
    } catch (...) {
        return QStringLiteral("ERROR in KvorGetFormatStringByType");
    }
}

QString KvorGetFormatStringSigned(TTypeEcoData kind, int mode, bool ForView, bool NeedZero, Currency value)
{
    const QString text = TrimBlanks(KvorGetFormatStringByType(kind, ForView, NeedZero, value));
    // The magnitude of the smallest money value does not exist; it keeps its sign.
    const bool negative = value < Currency() && value.Raw() != std::numeric_limits<qint64>::min();
    switch (mode) {
    case 1:
        // The magnitude is formatted afresh rather than cutting the minus sign from text: -12.5
        // with one decimal gives (12.5).
        if (negative)
            return u'(' + TrimBlanks(KvorGetFormatStringByType(kind, ForView, NeedZero, -value)) + u')';
        return text;
    case 2:
        if (negative)
            return TrimBlanks(KvorGetFormatStringByType(kind, ForView, NeedZero, -value));
        // Zero does not use text, so NeedZero has no influence in this mode; the no-break space
        // keeps the parentheses apart.
        if (value.IsZero())
            return QStringLiteral("(\u00A0)");
        return u'(' + text + u')';
    default:
        return text;
    }
}

int KvorGetPrecisionForType(TTypeEcoData kind)
{
    try {
        return DataPrecision().GetPrecisionForType(kind);
    } catch (...) {
        return 0;
    }
}

namespace {

int ReportNumberText(const TNumberTextResult &result)
{
    // A positive code brings up a warning, a negative one an error, and zero shows nothing; the
    // code itself is passed on unchanged.
    if (result.Code > 0)
        ShowWarning(result.Message);
    else if (result.Code < 0)
        ShowError(result.Message);
    return result.Code;
}

} // namespace

int TextToCurrency(Currency &Value, const QString &Text)
{
    // Uses the separators FormatOne writes with, so typed and displayed numbers follow the same
    // convention.
    const TDataPrecision &precision = DataPrecision();
    return ReportNumberText(
        ParseCurrencyText(Text, Value, precision.DecimalSeparator(), precision.ThousandSeparator()));
}

int TextToDouble(double &Value, const QString &Text)
{
    const TDataPrecision &precision = DataPrecision();
    return ReportNumberText(
        ParseDoubleText(Text, Value, precision.DecimalSeparator(), precision.ThousandSeparator()));
}
