/*
 * Named, typed parameters of a view, with conversions between value types and storage in an ini
 * file or in QSettings. A parameter keeps its value and default as QVariants next to a declared
 * type; the typed setters fix the type and then store, and the typed getters convert on reading.
 * Inside a collection, parameters whose names differ at most in case share the data of the first
 * one, reached through ParamRef, so its cached pointer must be dropped when names or membership
 * change. Saving writes just the values that differ from their defaults, and loading also creates
 * parameters for keys that nobody declared. The free functions at the end build the set for one
 * view kind and connect it to the settings ini file.
 */
#include "core/ViewParams.h"

#include "core/AppConfig.h"
#include "core/IniFiles.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// --- values in QVariant -----------------------------------------------------

QVariant DateTimeVariant(TDateTime value)
{
    QDate date;
    QTime time;
    SplitDateTimeValue(value, date, time);
    // UTC keeps the clock time exactly as given; in local time an hour skipped by a daylight
    // saving change would not be a valid QDateTime.
    return QDateTime(date, time, Qt::UTC);
}

// Takes the date and the clock time as they stand and ignores the time zone, so a value made by
// DateTimeVariant comes back unshifted.
TDateTime DateTimeOf(const QDateTime &dt)
{
    return DateTimeValue(dt.date(), dt.time());
}

// Covers both a variant that was never set and a typed one holding null. The converters below turn
// either into 0, false, an empty text or a zero date instead of raising an error.
bool IsEmpty(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

[[noreturn]] void CannotConvert(const QVariant &v, const char *target)
{
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(QString::fromLatin1(v.typeName()), QString::fromLatin1(target)));
}

// A float as the program reads it: digits with an optional point and exponent.
bool TryParseFloatWithDot(const QString &text, double &value)
{
    static const QRegularExpression pattern(
        u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    value = text.toDouble(&ok);
    // A text can fit the pattern and still be out of range: "1e999" is refused here.
    return ok && std::isfinite(value);
}

// The common numeric route: ToInteger, ToBool, ToCurrency and ToDateTime fall back on it. Raises
// EConvertError when the value has no numeric reading.
double ToDouble(const QVariant &v)
{
    if (IsEmpty(v))
        return 0.0;
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().ToDouble();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        // True counts as -1, so a boolean read through ToInteger gives -1 and not 1; ToBool tests
        // for non-zero and is not affected.
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QDateTime:
        return DateTimeOf(v.toDateTime());
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        double d = 0;
        qint32 i = 0;
        if (TryParseInt32(t, i))
            return i;
        // The second try reads a decimal comma whatever the locale: "1,5" becomes "1.5" and gives
        // 1.5. It works on a copy because replace changes the string in place. "1,234,5" turns
        // into "1.234.5", fits no pattern and ends in the conversion error.
        if (TryParseFloatWithDot(t, d) || TryParseFloatWithDot(QString(t).replace(u',', u'.'), d))
            return d;
        // Matches the words ToText writes for booleans, in any case, so a boolean kept as text can
        // be read back.
        if (t.compare(u"True"_s, Qt::CaseInsensitive) == 0)
            return -1.0;
        if (t.compare(u"False"_s, Qt::CaseInsensitive) == 0)
            return 0.0;
        CannotConvert(v, "Double");
    }
    default:
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            CannotConvert(v, "Double");
        return d;
    }
}

qint32 ToInteger(const QVariant &v)
{
    if (IsEmpty(v))
        return 0;
    if (v.metaType().id() == QMetaType::Int)
        return v.toInt();
    if (v.metaType().id() == QMetaType::QString) {
        qint32 i = 0;
        if (TryParseInt32(v.toString().trimmed(), i))
            return i;
    }
    // Floats, money and dates are rounded half to even, as the run-time
    // library rounds.
    const double d = std::nearbyint(ToDouble(v));
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The cast below is undefined for a value outside the range.
    if (!(d >= std::numeric_limits<qint32>::min() && d <= std::numeric_limits<qint32>::max()))
        CannotConvert(v, "Integer");
    return static_cast<qint32>(d);
}

bool ToBool(const QVariant &v)
{
    if (IsEmpty(v))
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // A text must read as a number or as True or False: "0.5" is true, "0" is false, and any other
    // word raises EConvertError.
    return ToDouble(v) != 0.0;
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3". The point is the
// decimal sign in every locale, which keeps the text readable by TryParseFloatWithDot.
QString ParamFloatText(double d)
{
    return QString::number(d, 'g', 15);
}

QString ToText(const QVariant &v)
{
    if (IsEmpty(v))
        return QString();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return ParamFloatText(v.value<Currency>().ToDouble());
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        return ParamFloatText(v.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken to mean a date without a time, so the time part is left out.
        // ToDateTime accepts both forms.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"dd.MM.yyyy"_s);
        return dt.toString(u"dd.MM.yyyy hh:mm:ss"_s);
    }
    default:
        return v.toString();
    }
}

Currency ToCurrency(const QVariant &v)
{
    if (IsEmpty(v))
        return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>();
    return Currency::FromDouble(ToDouble(v));
}

// Gives days, with the time of day as a fraction. Texts are tried as date with time, as date, as
// time alone and at last as a plain number, which is how a date saved by SaveToRegistry is read if
// it returns as text.
TDateTime ToDateTime(const QVariant &v)
{
    if (IsEmpty(v))
        return 0.0;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        for (const QString &format : {u"dd.MM.yyyy hh:mm:ss"_s, u"dd.MM.yyyy"_s}) {
            const QDateTime dt = QDateTime::fromString(t, format);
            if (dt.isValid())
                return DateTimeOf(dt);
        }
        const QTime time = QTime::fromString(t, u"hh:mm:ss"_s);
        // A time alone becomes a fraction of a day with no date part: "06:00:00" is 21600000 ms,
        // and divided by 86400000 it gives 0.25.
        if (time.isValid())
            return time.msecsSinceStartOfDay() / 86400000.0;
    }
    return ToDouble(v);
}

// The type an untyped parameter takes from a value written into it. Texts and
// money values give no type: the caller must say what they are.
TVWDataType TypeFromVariant(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return vwSmallint;
    case QMetaType::Int:
        return vwInteger;
    case QMetaType::Float:
    case QMetaType::Double:
        return vwFloat;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return vwDateTime;
    case QMetaType::QByteArray:
        return vwString;
    case QMetaType::Bool:
        return vwBoolean;
    default:
        return vwUnknown;
    }
}

// Strict about the type: an Int 1 and a Double 1.0 are different values here. Two empty values are
// the same only if their types match as well.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (IsEmpty(a))
        return true;
    if (a.metaType() == QMetaType::fromType<Currency>())
        return a.value<Currency>() == b.value<Currency>();
    return a == b;
}

} // namespace

// --- array text -------------------------------------------------------------

QString VWIntegerArrayToText(const TVWIntegerArray &values)
{
    // Each number adds " n,", so 1, 2, 3 give " 1, 2, 3,"; the trimming and the chop below leave
    // "1, 2, 3". An empty array gives an empty text.
    QString text;
    for (qint32 v : values)
        text += QStringLiteral(" %1,").arg(v);
    text = text.trimmed();
    if (text.endsWith(u','))
        text.chop(1);
    return text.trimmed();
}

// Reads the text of VWIntegerArrayToText and looser forms: "1; 2|3" gives 1, 2, 3, and separators
// in a row count as one. Bad words are collected over the whole text, so the one EVWParamError
// names them all and no partial array is returned.
TVWIntegerArray VWTextToIntegerArray(const QString &text)
{
    static const QRegularExpression separators(u"[\\t\\n\\r ,:;|]"_s);
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    TVWIntegerArray values;
    QString problems;
    int wordNo = 0;
    for (const QString &raw : words) {
        ++wordNo;
        const QString word = raw.trimmed();
        qint32 v = 0;
        if (TryParseInt32(word, v)) {
            values.append(v);
            continue;
        }
        // The first character that stops the reading of the word.
        qsizetype bad = 0;
        // For the message only: skips a sign and the ASCII digits after it. In "12a" the scan
        // stops at index 2, reported as 'a' in position 3.
        if (bad < word.size() && (word[bad] == u'-' || word[bad] == u'+'))
            ++bad;
        while (bad < word.size() && word[bad].isDigit() && word[bad].unicode() < 128)
            ++bad;
        if (bad >= word.size())
            bad = word.size() - 1;   // digits only, yet beyond 32 bits
        problems += QStringLiteral("символ '%1' в %2-й позиции %3-го слова \"%4\",\n")
                        .arg(word.mid(bad, 1)).arg(bad + 1).arg(wordNo).arg(word);
    }
    if (!problems.isEmpty())
        throw EVWParamError(
            QStringLiteral("Ошибка при преобразовании строки \"%1\" в массив целых чисел.\r\n"
                           "Строка содержит недопустимые символы:\r\n%2")
                .arg(text, problems));
    return values;
}

// --- TVWParam ---------------------------------------------------------------

TVWParam *TVWParam::ParamRef() const
{
    // Resolved on first use and then cached. The lookup gives the first parameter of that name in
    // the collection, so in a set with "Zoom" and then "zoom" the second one reads and writes the
    // data of the first. Outside a collection, or with an empty name, a parameter refers to
    // itself.
    if (!m_pParamRef) {
        TVWParam *found = nullptr;
        if (m_pCollection && !m_strName.isEmpty())
            found = m_pCollection->FindParam(m_strName);
        m_pParamRef = found ? found : const_cast<TVWParam *>(this);
    }
    return m_pParamRef;
}

void TVWParam::Assign(const TVWParam &source)
{
    // The source may itself be a later duplicate whose data sits in another parameter, so the data
    // is taken through its reference while the name is its own.
    const TVWParam &s = *source.ParamRef();
    m_strName = source.m_strName;
    TVWParam &r = *ParamRef();
    r.m_eDataType = s.m_eDataType;
    r.m_vData = s.m_vData;
    r.m_vDefault = s.m_vDefault;
    r.m_bNull = s.m_bNull;
    r.m_bBound = s.m_bBound;
    r.m_pIntArray = s.m_pIntArray;
    // The name may have changed, which can alter the first match for other members too, so every
    // cached reference in the collection goes.
    if (m_pCollection)
        m_pCollection->ForgetReferences();
}

void TVWParam::SetName(const QString &name)
{
    // A rename can make this parameter the first match for others, or end that role, so the whole
    // collection must resolve again, not just this one.
    m_strName = name;
    if (m_pCollection)
        m_pCollection->ForgetReferences();
    else
        m_pParamRef = nullptr;
}

TVWDataType TVWParam::DataType() const
{
    return ParamRef()->m_eDataType;
}

void TVWParam::SetDataType(TVWDataType type)
{
    TVWParam &r = *ParamRef();
    r.m_eDataType = type;
    // The numbers belong to the array type alone; the value variant is left as it is.
    if (type != vwArray)
        r.m_pIntArray.clear();
}

bool TVWParam::IsNull() const
{
    // Judged by the stored value itself, not by the m_bNull flag.
    return IsEmpty(ParamRef()->m_vData);
}

bool TVWParam::Bound() const
{
    return ParamRef()->m_bBound;
}

void TVWParam::SetBound(bool bound)
{
    ParamRef()->m_bBound = bound;
}

QVariant TVWParam::Value() const
{
    return ParamRef()->m_vData;
}

// The single way in for values. Nothing is converted, so the variant's own type may differ from
// the declared one, and the getters bridge the gap when they read. Storing an empty value clears
// the bound flag.
void TVWParam::StoreValue(const QVariant &value)
{
    TVWParam &r = *ParamRef();
    r.m_bNull = value.isNull() && !r.m_vData.isValid();
    r.m_bBound = !IsEmpty(value);
    // A declared type is kept; only an untyped parameter takes one from the value. Text and
    // Currency give none, so it stays vwUnknown after them and cannot be saved yet.
    if (r.m_eDataType == vwUnknown)
        r.m_eDataType = TypeFromVariant(value);
    r.m_vData = value;
}

void TVWParam::SetValue(const QVariant &value)
{
    StoreValue(value);
}

QVariant TVWParam::DefValue() const
{
    return ParamRef()->m_vDefault;
}

// Unlike StoreValue it leaves the null and bound flags alone: a default does not count as a value,
// and the As getters do not fall back on it.
void TVWParam::StoreDefault(const QVariant &value)
{
    TVWParam &r = *ParamRef();
    if (r.m_eDataType == vwUnknown)
        r.m_eDataType = TypeFromVariant(value);
    r.m_vDefault = value;
}

void TVWParam::SetDefValue(const QVariant &value)
{
    StoreDefault(value);
}

// Stores text without declaring a string: an integer parameter given "12" stays an integer and
// AsInteger converts it. SetAsString would change the type.
void TVWParam::SetText(const QString &text)
{
    StoreValue(text);
}

void TVWParam::SetDefText(const QString &text)
{
    StoreDefault(text);
}

QString TVWParam::AsString() const
{
    return ToText(Value());
}

qint32 TVWParam::AsInteger() const
{
    return ToInteger(Value());
}

bool TVWParam::AsBoolean() const
{
    return ToBool(Value());
}

double TVWParam::AsFloat() const
{
    return ToDouble(Value());
}

Currency TVWParam::AsCurrency() const
{
    return ToCurrency(Value());
}

TDateTime TVWParam::AsDateTime() const
{
    return ToDateTime(Value());
}

TVWIntegerArray TVWParam::AsArray() const
{
    const TVWParam &r = *ParamRef();
    return r.m_eDataType == vwArray ? r.m_pIntArray : TVWIntegerArray();
}

void TVWParam::SetAsString(const QString &value)
{
    SetDataType(vwString);
    StoreValue(value);
}

void TVWParam::SetAsInteger(qint32 value)
{
    SetDataType(vwInteger);
    StoreValue(value);
}

void TVWParam::SetAsSmallInt(qint32 value)
{
    // The type goes first in this and the other typed setters. The value is stored as an Int, from
    // which StoreValue would make an untyped parameter vwInteger instead of vwSmallint.
    SetDataType(vwSmallint);
    StoreValue(value);
}

void TVWParam::SetAsWord(qint32 value)
{
    SetDataType(vwWord);
    StoreValue(value);
}

void TVWParam::SetAsBoolean(bool value)
{
    SetDataType(vwBoolean);
    StoreValue(value);
}

void TVWParam::SetAsFloat(double value)
{
    SetDataType(vwFloat);
    StoreValue(value);
}

void TVWParam::SetAsCurrency(Currency value)
{
    SetDataType(vwCurrency);
    StoreValue(QVariant::fromValue(value));
}

void TVWParam::SetAsDate(TDateTime value)
{
    // Date, time and date-time parameters all hold a full QDateTime; the declared type decides
    // later how the value is written to the ini file.
    SetDataType(vwDate);
    StoreValue(DateTimeVariant(value));
}

void TVWParam::SetAsTime(TDateTime value)
{
    SetDataType(vwTime);
    StoreValue(DateTimeVariant(value));
}

void TVWParam::SetAsDateTime(TDateTime value)
{
    SetDataType(vwDateTime);
    StoreValue(DateTimeVariant(value));
}

void TVWParam::SetAsArray(const TVWIntegerArray &values)
{
    SetDataType(vwArray);
    // An array is held twice, as numbers for the cell access and as text in the value for AsString
    // and comparison. SetCounter and SetCells rebuild the text after each change to keep the two
    // in step.
    ParamRef()->m_pIntArray = values;
    StoreValue(VWIntegerArrayToText(values));
}

QString TVWParam::DefAsString() const
{
    return ToText(DefValue());
}

qint32 TVWParam::DefAsInteger() const
{
    return ToInteger(DefValue());
}

bool TVWParam::DefAsBoolean() const
{
    return ToBool(DefValue());
}

double TVWParam::DefAsFloat() const
{
    return ToDouble(DefValue());
}

Currency TVWParam::DefAsCurrency() const
{
    return ToCurrency(DefValue());
}

TDateTime TVWParam::DefAsDateTime() const
{
    return ToDateTime(DefValue());
}

// Decides the type when a default is written. An untyped parameter takes the writer's type, a
// matching one keeps its own, and any other gets the fallback. With a small integer default,
// vwUnknown becomes vwSmallint, while vwWord becomes vwInteger.
void TVWParam::AdjustTypeForDefault(TVWDataType writerType, TVWDataType otherwise)
{
    const TVWDataType current = DataType();
    if (current == vwUnknown)
        SetDataType(writerType);
    else if (current != writerType)
        SetDataType(otherwise);
}

void TVWParam::SetDefAsString(const QString &value)
{
    // A string default on a parameter of another type leaves it vwUnknown, since text gives
    // StoreDefault no type either. It then needs a type before it can be saved or loaded;
    // SetDefAsCurrency acts the same way.
    AdjustTypeForDefault(vwString, vwUnknown);
    StoreDefault(value);
}

void TVWParam::SetDefAsInteger(qint32 value)
{
    AdjustTypeForDefault(vwInteger, vwInteger);
    StoreDefault(value);
}

void TVWParam::SetDefAsSmallInt(qint32 value)
{
    AdjustTypeForDefault(vwSmallint, vwInteger);
    StoreDefault(value);
}

void TVWParam::SetDefAsWord(qint32 value)
{
    AdjustTypeForDefault(vwWord, vwInteger);
    StoreDefault(value);
}

void TVWParam::SetDefAsBoolean(bool value)
{
    AdjustTypeForDefault(vwBoolean, vwBoolean);
    StoreDefault(value);
}

void TVWParam::SetDefAsFloat(double value)
{
    AdjustTypeForDefault(vwFloat, vwFloat);
    StoreDefault(value);
}

void TVWParam::SetDefAsCurrency(Currency value)
{
    AdjustTypeForDefault(vwCurrency, vwUnknown);
    StoreDefault(QVariant::fromValue(value));
}

void TVWParam::SetDefAsDate(TDateTime value)
{
    // A date default on a time parameter, or the reverse, widens it to vwDateTime, which can hold
    // both parts.
    AdjustTypeForDefault(vwDate, vwDateTime);
    StoreDefault(DateTimeVariant(value));
}

void TVWParam::SetDefAsTime(TDateTime value)
{
    AdjustTypeForDefault(vwTime, vwDateTime);
    StoreDefault(DateTimeVariant(value));
}

void TVWParam::SetDefAsDateTime(TDateTime value)
{
    AdjustTypeForDefault(vwDateTime, vwDateTime);
    StoreDefault(DateTimeVariant(value));
}

int TVWParam::Counter() const
{
    return static_cast<int>(AsArray().size());
}

void TVWParam::SetCounter(int count)
{
    TVWParam &r = *ParamRef();
    if (r.m_eDataType != vwArray || count < 0)
        return;
    // Cells added at the end are 0, and cells beyond the new count are lost: 5, 6 resized to 4
    // becomes "5, 6, 0, 0". A negative count or a parameter of another type changes nothing.
    r.m_pIntArray.resize(count, 0);
    r.StoreValue(VWIntegerArrayToText(r.m_pIntArray));
}

qint32 TVWParam::GetCells(int index) const
{
    const TVWParam &r = *ParamRef();
    // Reading outside the array gives 0 and not an error, so a caller cannot tell a missing cell
    // from a zero one; Counter gives the valid range.
    if (r.m_eDataType != vwArray || index < 0 || index >= r.m_pIntArray.size())
        return 0;
    return r.m_pIntArray[index];
}

void TVWParam::SetCells(int index, qint32 value)
{
    TVWParam &r = *ParamRef();
    if (r.m_eDataType != vwArray || index < 0 || index >= r.m_pIntArray.size())
        return;
    r.m_pIntArray[index] = value;
    r.StoreValue(VWIntegerArrayToText(r.m_pIntArray));
}

void TVWParam::RaiseUnknownType() const
{
    const QString message = QStringLiteral("Поле '%1' имеет неизвестный тип").arg(m_strName);
    // Within a collection the message gets the owner's name in front, when ErrorText has one to
    // give.
    throw EVWParamError(m_pCollection ? m_pCollection->ErrorText(message) : message);
}

void TVWParam::RaiseUnsupportedType() const
{
    const QString message =
        QStringLiteral("Поле '%1' имеет тип, который не поддерживается").arg(m_strName);
    throw EVWParamError(m_pCollection ? m_pCollection->ErrorText(message) : message);
}

// The gate before saving, loading and sizing. Both Raise methods throw in every case, so the
// labels do not run into each other.
void TVWParam::CheckStorable() const
{
    switch (DataType()) {
    case vwUnknown:
        RaiseUnknownType();
    case vwLargeint:
    case vwVariant:
        RaiseUnsupportedType();
    default:
        return;
    }
}

int TVWParam::GetDataSize() const
{
    CheckStorable();
    switch (DataType()) {
    case vwString:
    case vwFixedChar:
        // One more than the text length, for a terminator.
        return static_cast<int>(AsString().size()) + 1;
    case vwSmallint:
    case vwWord:
    case vwBoolean:
        return 2;
    case vwInteger:
    case vwDate:
    case vwTime:
        return 4;
    case vwArray:
        return 4 * Counter();
    default:
        return 8;
    }
}

// Both sides are converted to the declared type before comparing, so the text "5" equals the
// integer 5, and a parameter with neither value nor default counts as unchanged. With a default of
// 5 and no value the two differ, as the empty value reads as 0.
bool TVWParam::DiffersFromDefault() const
{
    switch (DataType()) {
    case vwString:
    case vwFixedChar:
        return AsString() != DefAsString();
    case vwSmallint:
    case vwInteger:
    case vwWord:
        return AsInteger() != DefAsInteger();
    case vwBoolean:
        return AsBoolean() != DefAsBoolean();
    case vwFloat:
        return AsFloat() != DefAsFloat();
    case vwCurrency:
        return AsCurrency() != DefAsCurrency();
    case vwDate:
    case vwTime:
    case vwDateTime:
        return AsDateTime() != DefAsDateTime();
    default:
        return true;   // arrays are always written
    }
}

void TVWParam::SaveToIniFile(TCustomIniFile &ini, const QString &section) const
{
    CheckStorable();
    // An unchanged value leaves no key; LoadFromIniFile then supplies the default for it, so
    // changing a default in code also changes what such files load.
    if (!DiffersFromDefault())
        return;
    switch (DataType()) {
    case vwSmallint:
    case vwInteger:
    case vwWord:
        ini.WriteInteger(section, m_strName, AsInteger());
        break;
    case vwBoolean:
        ini.WriteBool(section, m_strName, AsBoolean());
        break;
    case vwFloat:
        ini.WriteFloat(section, m_strName, AsFloat());
        break;
    case vwCurrency:
        ini.WriteFloat(section, m_strName, AsCurrency().ToDouble());
        break;
    case vwDate:
        ini.WriteDate(section, m_strName, AsDateTime());
        break;
    case vwTime:
        ini.WriteTime(section, m_strName, AsDateTime());
        break;
    case vwDateTime:
        ini.WriteDateTime(section, m_strName, AsDateTime());
        break;
    case vwArray:
        ini.WriteString(section, m_strName, VWIntegerArrayToText(AsArray()));
        break;
    default:
        ini.WriteString(section, m_strName, AsString());
        break;
    }
}

void TVWParam::LoadFromIniFile(const TCustomIniFile &ini, const QString &section)
{
    // The default goes into each read below, so a missing key sets the parameter to its default,
    // replacing any value it had before.
    CheckStorable();
    switch (DataType()) {
    case vwString:
        SetAsString(ini.ReadString(section, m_strName, DefAsString()));
        break;
    case vwFixedChar:
        // StoreValue keeps the vwFixedChar type; SetAsString would turn the parameter into
        // vwString.
        StoreValue(ini.ReadString(section, m_strName, DefAsString()));
        break;
    case vwSmallint:
        SetAsSmallInt(ini.ReadInteger(section, m_strName, DefAsInteger()));
        break;
    case vwInteger:
        SetAsInteger(ini.ReadInteger(section, m_strName, DefAsInteger()));
        break;
    case vwWord:
        SetAsWord(ini.ReadInteger(section, m_strName, DefAsInteger()));
        break;
    case vwBoolean:
        SetAsBoolean(ini.ReadBool(section, m_strName, DefAsBoolean()));
        break;
    case vwFloat:
        SetAsFloat(ini.ReadFloat(section, m_strName, DefAsFloat()));
        break;
    case vwCurrency: {
        const double units = ini.ReadFloat(section, m_strName, DefAsCurrency().ToDouble());
        Currency value;
        try {
            // The number in the file can lie beyond the range of Currency, which raises EOverflow.
            value = Currency::FromLongDouble(static_cast<long double>(units));
        } catch (const EOverflow &) {
            value = DefAsCurrency();   // a damaged file gives the default
        }
        SetAsCurrency(value);
        break;
    }
    case vwDate:
        SetAsDate(ini.ReadDate(section, m_strName, DefAsDateTime()));
        break;
    case vwTime:
        SetAsTime(ini.ReadTime(section, m_strName, DefAsDateTime()));
        break;
    case vwDateTime:
        SetAsDateTime(ini.ReadDateTime(section, m_strName, DefAsDateTime()));
        break;
    case vwArray:
        // Unlike the numeric cases, a malformed list is not replaced by the default: the
        // EVWParamError leaves this method and ends the loading.
        SetAsArray(VWTextToIntegerArray(ini.ReadString(section, m_strName, DefAsString())));
        break;
    default:
        break;
    }
}

void TVWParam::SaveToRegistry(QSettings &settings) const
{
    CheckStorable();
    if (!DiffersFromDefault()) {
        // A value saved earlier would otherwise survive and be loaded in place of the default. The
        // ini route needs no such step because it erases the whole section first.
        settings.remove(m_strName);
        return;
    }
    switch (DataType()) {
    case vwSmallint:
    case vwInteger:
    case vwWord:
        settings.setValue(m_strName, AsInteger());
        break;
    case vwBoolean:
        settings.setValue(m_strName, AsBoolean());
        break;
    case vwFloat:
        settings.setValue(m_strName, AsFloat());
        break;
    case vwCurrency:
        settings.setValue(m_strName, AsCurrency().ToDouble());
        break;
    case vwDate:
    case vwTime:
    case vwDateTime:
        settings.setValue(m_strName, AsDateTime());
        break;
    case vwArray:
        settings.setValue(m_strName, VWIntegerArrayToText(AsArray()));
        break;
    default:
        settings.setValue(m_strName, AsString());
        break;
    }
}

void TVWParam::LoadFromRegistry(const QSettings &settings)
{
    CheckStorable();
    // A missing key leaves the parameter as it is. This differs from the ini route, which sets the
    // default.
    if (!settings.contains(m_strName))
        return;
    // The stored type need not match the declared one, as some QSettings backends return numbers
    // as text; the converters below even that out and raise EConvertError where they cannot.
    const QVariant v = settings.value(m_strName);
    switch (DataType()) {
    case vwString:
        SetAsString(ToText(v));
        break;
    case vwFixedChar:
        StoreValue(ToText(v));
        break;
    case vwSmallint:
        SetAsSmallInt(ToInteger(v));
        break;
    case vwInteger:
        SetAsInteger(ToInteger(v));
        break;
    case vwWord:
        SetAsWord(ToInteger(v));
        break;
    case vwBoolean:
        SetAsBoolean(ToBool(v));
        break;
    case vwFloat:
        SetAsFloat(ToDouble(v));
        break;
    case vwCurrency:
        SetAsCurrency(ToCurrency(v));
        break;
    case vwDate:
        SetAsDate(ToDateTime(v));
        break;
    case vwTime:
        SetAsTime(ToDateTime(v));
        break;
    case vwDateTime:
        SetAsDateTime(ToDateTime(v));
        break;
    case vwArray:
        SetAsArray(VWTextToIntegerArray(ToText(v)));
        break;
    default:
        break;
    }
}

// --- TVWParams --------------------------------------------------------------

TVWParams::TVWParams(QObject *owner) : m_pOwner(owner) {}

TVWParams::~TVWParams() = default;

QString TVWParams::SectionName() const
{
    // Pads the kind with zeros to five digits, enough for any 16-bit number: kind 2 gives
    // "View00002". Saved settings are found by this name, so the view type must be set before
    // loading or saving.
    return QStringLiteral("View%1").arg(m_nViewType, 5, 10, QLatin1Char('0'));
}

TVWParam *TVWParams::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // Gives the parameter that holds the data, so for a repeated name the result is the first one
    // of that name and not the item at this index.
    return m_items[static_cast<std::size_t>(index)]->ParamRef();
}

void TVWParams::SetItem(int index, const TVWParam &param)
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_items[static_cast<std::size_t>(index)]->Assign(param);
}

// The collection owns the new parameter, and the pointer returned stays valid until it is removed
// or the collection is destroyed. With a name already present, the new item's reads and writes go
// to the earlier parameter, so callers check FindParam first.
TVWParam *TVWParams::CreateParam(TVWDataType type, const QString &name)
{
    auto param = std::make_unique<TVWParam>();
    param->m_strName = name;
    param->m_eDataType = type;
    TVWParam *raw = param.get();
    AddParam(std::move(param));
    return raw;
}

void TVWParams::AddParam(std::unique_ptr<TVWParam> param)
{
    if (!param)
        return;
    // A parameter held by another collection has to leave it first, or two unique_ptrs would
    // delete the same object. The pointer is released here and ownership comes back from
    // RemoveParam.
    if (param->m_pCollection && param->m_pCollection != this)
        param = param->m_pCollection->RemoveParam(param.release());
    param->m_pCollection = this;
    // Only the newcomer needs to resolve again: it goes to the end, so it cannot become the first
    // match for a name already present.
    param->m_pParamRef = nullptr;
    m_items.push_back(std::move(param));
}

// Looks for the object itself, not its name, and hands ownership to the caller; gives null when
// the parameter is not in this collection.
std::unique_ptr<TVWParam> TVWParams::RemoveParam(TVWParam *param)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if (it->get() != param)
            continue;
        std::unique_ptr<TVWParam> taken = std::move(*it);
        m_items.erase(it);
        taken->m_pCollection = nullptr;
        taken->m_pParamRef = nullptr;
        // Others may have referred to the parameter that left.
        ForgetReferences();
        return taken;
    }
    return nullptr;
}

void TVWParams::ForgetReferences()
{
    for (auto &item : m_items)
        item->m_pParamRef = nullptr;
}

// The first match in insertion order, ignoring case. It returns the item itself and not its
// ParamRef, which calls this method and would recurse.
TVWParam *TVWParams::FindParam(const QString &name) const
{
    for (const auto &item : m_items)
        if (item->m_strName.compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

TVWParam &TVWParams::ParamByName(const QString &name) const
{
    TVWParam *param = FindParam(name);
    if (!param)
        throw EVWParamError(ErrorText(QStringLiteral("Параметр '%1' не найден").arg(name)));
    return *param;
}

void TVWParams::GetParamList(QList<TVWParam *> &list, const QString &names) const
{
    qsizetype pos = 0;
    while (pos < names.size()) {
        qsizetype end = names.indexOf(u';', pos);
        if (end < 0)
            end = names.size();
        // The names are separated by semicolons, with spaces around them ignored: "A; B" adds two
        // entries and a trailing semicolon adds none. The list is not cleared first, and an
        // unknown name raises an error after the earlier ones were added.
        list.append(&ParamByName(names.mid(pos, end - pos).trimmed()));
        pos = end + 1;
    }
}

// Compares item by item, so the same parameters in another order are not equal. Names must match
// in case here, although lookup ignores it, and defaults play no part.
bool TVWParams::IsEqual(const TVWParams &other) const
{
    if (Count() != other.Count())
        return false;
    for (int i = 0; i < Count(); ++i) {
        const TVWParam &a = *GetItem(i);
        const TVWParam &b = *other.GetItem(i);
        if (!SameValue(a.Value(), b.Value()) || a.Name() != b.Name()
            || a.DataType() != b.DataType() || a.IsNull() != b.IsNull()
            || a.Bound() != b.Bound())
            return false;
    }
    return true;
}

QString TVWParams::ErrorText(const QString &message) const
{
    if (m_pOwner && m_pOwner->isWidgetType() && !m_pOwner->objectName().isEmpty())
        return QStringLiteral("%1: %2").arg(m_pOwner->objectName(), message);
    return message;
}

void TVWParams::SaveToIniFile(TCustomIniFile &ini) const
{
    const QString section = SectionName();
    // A key written before stays in the file unless the section goes first.
    ini.EraseSection(section);
    for (const auto &item : m_items)
        item->SaveToIniFile(ini, section);
}

// Guesses a type for a key nobody declared, from the narrowest up: "5" becomes an integer, "1.5" a
// float, the rest text. The whole-number test must come first, since "5" also reads as a float.
void TVWParams::DiscoverParam(const QString &name, const QString &rawValue)
{
    const QString value = rawValue.trimmed();
    qint32 i = 0;
    double d = 0;
    if (TryParseInt32(value, i)) {
        CreateParam(vwInteger, name)->SetAsInteger(i);
        return;
    }
    if (TryParseFloatWithDot(value, d)) {
        CreateParam(vwFloat, name)->SetAsFloat(d);
        return;
    }
    const QString separator = QLocale().decimalPoint();
    // Accepts the decimal sign of the user's locale. With a comma locale "1,5" gives 1.5, while
    // the list "1, 2" becomes "1. 2", fails the pattern and is kept as text.
    if (separator != u"."_s && value.contains(separator)
        && TryParseFloatWithDot(QString(value).replace(separator, u"."_s), d)) {
        CreateParam(vwFloat, name)->SetAsFloat(d);
        return;
    }
    // The variant type lasts only until SetAsString, which makes it vwString; a parameter left as
    // vwVariant could not be saved.
    CreateParam(vwVariant, name)->SetAsString(value);
}

void TVWParams::LoadFromIniFile(const TCustomIniFile &ini)
{
    const QString section = SectionName();
    for (const auto &item : m_items)
        item->LoadFromIniFile(ini, section);
    // Runs after the declared parameters so that they keep their own types; only keys without a
    // parameter are guessed. The loop goes over the key list, so m_items may grow meanwhile.
    for (const QString &key : ini.ReadSection(section))
        if (!FindParam(key))
            DiscoverParam(key, ini.ReadString(section, key, QString()));
}

void TVWParams::SaveToRegistry(QSettings &settings) const
{
    settings.beginGroup(SectionName());
    try {
        for (const auto &item : m_items)
            item->SaveToRegistry(settings);
    } catch (...) {
        settings.endGroup();
        throw;
    }
    settings.endGroup();
}

void TVWParams::LoadFromRegistry(QSettings &settings)
{
    const QString group = SectionName();
    // A view with no saved group keeps its present values, and nothing is created.
    if (!settings.childGroups().contains(group))
        return;
    settings.beginGroup(group);
    try {
        for (const auto &item : m_items)
            item->LoadFromRegistry(settings);
        for (const QString &key : settings.childKeys()) {
            if (FindParam(key))
                continue;
            const QVariant v = settings.value(key);
            // The type follows what QSettings returns: whole numbers become vwInteger, and other
            // values, floats and booleans included, are kept as text. A whole number beyond 32
            // bits raises EConvertError on loading.
            TVWDataType type = vwString;
            switch (v.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                type = vwInteger;
                break;
            case QMetaType::QByteArray:
                type = vwVariant;   // binary values cannot be loaded
                break;
            default:
                break;
            }
            CreateParam(type, key)->LoadFromRegistry(settings);
        }
    } catch (...) {
        settings.endGroup();
        throw;
    }
    settings.endGroup();
}

// --- free functions ---------------------------------------------------------

QString VWParamLandscape()
{
    // This name and the next are also the keys in the saved settings. After a rename the old key
    // would load as a separate, undeclared parameter.
    return u"Landscape"_s;
}

QString VWParamColumnsPerPage()
{
    return u"Columns Per Page"_s;
}

std::unique_ptr<TVWParams> CreateViewParams(QObject *owner)
{
    auto params = std::make_unique<TVWParams>(owner);
    // Neither parameter gets a default, so until something is loaded or set they read as false and
    // 0. Declaring them here fixes their types before loading, which would otherwise guess them
    // from the text.
    params->CreateParam(vwBoolean, VWParamLandscape());
    params->CreateParam(vwInteger, VWParamColumnsPerPage());
    return params;
}

std::unique_ptr<TVWParams> CreateViewParamsForKind(QObject *owner, quint16 viewKind)
{
    auto params = CreateViewParams(owner);
    // The kind selects the section, so it is set before the caller can load or save the
    // parameters.
    params->SetViewType(viewKind);
    return params;
}

void LoadVWParamsFromSettings(TVWParams *params)
{
    if (params)
        params->LoadFromIniFile(*GetConfigIniFile(kSettingsIni));
}

void SaveVWParamsToSettings(TVWParams *params)
{
    // Rewrites the whole section of this view in the shared settings file; the sections of other
    // kinds are not touched.
    if (params)
        params->SaveToIniFile(*GetConfigIniFile(kSettingsIni));
}
