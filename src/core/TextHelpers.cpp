#include "core/TextHelpers.h"

#include "core/Cp1251.h"
#include "core/DateSerials.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

// ---- characters ------------------------------------------------------------------

quint8 WideCharToAnsi(QChar ch)
{
    return quint8(Cp1251::EncodeChar(ch));
}

QString TrimBlanks(QStringView text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first).toString();
}

bool IsDigitChar(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

bool IsCyrillicChar(QChar ch)
{
    return WideCharToAnsi(ch) >= 192;
}

bool IsLatinLetter(QChar ch)
{
    const quint8 b = WideCharToAnsi(ch);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool IsLetterChar(QChar ch)
{
    return IsCyrillicChar(ch) || IsLatinLetter(ch);
}

int CompareRussianText(QStringView A, QStringView B)
{
    // One collator per thread: a collator is not shared between threads.
    thread_local const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(A, B);
}

// ---- character sets and words ---------------------------------------------------------

int CountChar(QStringView s, QChar ch)
{
    return int(s.count(ch));
}

TSysCharSet StrToCharSet(const QByteArray &s, bool includeSpaces)
{
    TSysCharSet set;
    for (char c : s) {
        if (c != ' ' || includeSpaces)
            set.Include(quint8(c));
    }
    return set;
}

TSysCharSet AnsiStrToCharSet(const QByteArray &s)
{
    return StrToCharSet(s, true);
}

QByteArray CharSetToStr(const TSysCharSet &chars)
{
    QByteArray result;
    for (int code = 0; code < 256; ++code) {
        if (chars.Contains(quint8(code)))
            result.append(char(code));
    }
    return result;
}

namespace {

bool IsSeparator(QChar ch, const TSysCharSet &separators)
{
    return ch.unicode() <= 255 && separators.Contains(quint8(ch.unicode()));
}

// 0-based start of the n-th word, -1 when there is none.
qsizetype NthWordStart(int n, QStringView s, const TSysCharSet &separators)
{
    int count = 0;
    qsizetype i = 0;
    const qsizetype len = s.size();
    while (i < len) {
        while (i < len && IsSeparator(s[i], separators))
            ++i;
        if (i >= len)
            break;
        if (++count == n)
            return i;
        while (i < len && !IsSeparator(s[i], separators))
            ++i;
    }
    return -1;
}

int WordCount(QStringView s, const TSysCharSet &separators)
{
    int count = 0;
    bool inWord = false;
    for (QChar ch : s) {
        const bool sep = IsSeparator(ch, separators);
        if (!sep && !inWord)
            ++count;
        inWord = !sep;
    }
    return count;
}

} // namespace

int NthWordPosition(int n, QStringView s, const TSysCharSet &separators)
{
    return int(NthWordStart(n, s, separators) + 1);
}

QString ExtractNthWord(int n, QStringView s, const TSysCharSet &separators)
{
    const qsizetype start = NthWordStart(n, s, separators);
    if (start < 0)
        return QString();
    qsizetype end = start;
    while (end < s.size() && !IsSeparator(s[end], separators))
        ++end;
    return s.mid(start, end - start).toString();
}

QString CutToWords(QStringView text, int maxLen)
{
    QString result;
    const int words = WordCount(text, WordSeparators);
    for (int i = 1; i <= words; ++i) {
        const QString word = ExtractNthWord(i, text, WordSeparators);
        // The joining blanks are not counted against the length.
        if (result.size() + word.size() > maxLen)
            break;
        if (i > 1)
            result += u' ';
        result += word;
    }
    if (result.endsWith(u' '))
        result.chop(1);
    return result;
}

// ---- numbers ----------------------------------------------------------------------------

namespace {


QString InvalidCharMessage(const QString &t, qsizetype code)
{
    if (t == u"-")
        return QStringLiteral("Недопустимый символ \"-\"");
    // A number cut short is refused one place past its end, where there is
    // no character to name.
    const QString ch = code >= 1 && code <= t.size() ? QString(t.at(code - 1)) : QString();
    return QStringLiteral("Недопустимый символ \"%1\" в строке <%2>.").arg(ch, t);
}

QString TooLargeMessage(const QString &t)
{
    return QStringLiteral("Ошибка: слишком большое число %1").arg(t);
}

bool IsAsciiDigit(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

bool IsBlank(QChar ch)
{
    return ch == u' ' || ch == kNoBreakSpace;
}

// Where a blank inside a number is not a thousands separator. A blank
// separates thousands only between a leading group of one to three digits
// (after an optional sign) and following groups of exactly three, as in
// 12 500 or 1 234 567,5; blanks before and after the number are allowed.
// Answers 0, or the 1-based position of the first inner blank that breaks
// the rule: "12 5" must not be read as 125.
qsizetype MisplacedGroupBlank(const QString &t)
{
    qsizetype first = 0, last = t.size();
    while (first < last && IsBlank(t[first]))
        ++first;
    while (last > first && IsBlank(t[last - 1]))
        --last;
    const qsizetype digitsFrom = first < last && (t[first] == u'+' || t[first] == u'-') ? first + 1 : first;
    for (qsizetype i = first; i < last; ++i) {
        if (!IsBlank(t[i]))
            continue;
        qsizetype runStart = i;
        while (runStart > first && IsAsciiDigit(t[runStart - 1]))
            --runStart;
        const qsizetype before = i - runStart;
        const bool leadingGroup = runStart == digitsFrom && before >= 1 && before <= 3;
        const bool followingGroup = runStart > first && IsBlank(t[runStart - 1]) && before == 3;
        qsizetype after = 0;
        while (i + 1 + after < last && IsAsciiDigit(t[i + 1 + after]))
            ++after;
        if (!(leadingGroup || followingGroup) || after != 3)
            return i + 1;
    }
    return 0;
}

// The text as the number reader sees it: thousands separators removed, the
// first decimal separator turned into a point. The separators go first so
// that a point used for thousands does not swallow the decimal point.
QString Normalise(QStringView text, QChar decimalSeparator, QChar thousandSeparator)
{
    QString t = text.toString();
    const bool blankGroups = IsBlank(thousandSeparator);
    if (blankGroups) {
        t.remove(u' ');
        t.remove(kNoBreakSpace);
    } else if (!thousandSeparator.isNull()) {
        t.remove(thousandSeparator);
    }
    if (decimalSeparator != u'.') {
        const qsizetype at = t.indexOf(decimalSeparator);
        if (at >= 0)
            t[at] = u'.';
    }
    return t;
}


// Checks the decimal form: blanks, an optional sign, digits with an optional
// point and fraction (at least one digit), an optional exponent with at least
// one digit, nothing after. Returns 0 or the 1-based position of the first
// character that breaks the form; `number` receives the part to convert and
// `negativeExponent` whether the exponent is below zero.
qsizetype ScanNumber(const QString &t, std::string &number, bool &negativeExponent)
{
    const qsizetype len = t.size();
    qsizetype i = 0;
    while (i < len && t[i] == u' ')
        ++i;
    number.clear();
    negativeExponent = false;
    if (i < len && (t[i] == u'+' || t[i] == u'-')) {
        if (t[i] == u'-')
            number += '-';
        ++i;
    }
    int digits = 0;
    while (i < len && IsAsciiDigit(t[i])) {
        number += char(t[i].unicode());
        ++digits;
        ++i;
    }
    if (i < len && t[i] == u'.') {
        number += '.';
        ++i;
        while (i < len && IsAsciiDigit(t[i])) {
            number += char(t[i].unicode());
            ++digits;
            ++i;
        }
    }
    if (digits == 0)
        return i + 1;
    if (i < len && (t[i] == u'e' || t[i] == u'E')) {
        number += 'e';
        ++i;
        if (i < len && (t[i] == u'+' || t[i] == u'-')) {
            negativeExponent = t[i] == u'-';
            number += char(t[i].unicode());
            ++i;
        }
        int expDigits = 0;
        while (i < len && IsAsciiDigit(t[i])) {
            number += char(t[i].unicode());
            ++expDigits;
            ++i;
        }
        if (expDigits == 0)
            return i + 1;
    }
    return i < len ? i + 1 : 0;
}

// Reads the text into an extended value; false with the result filled in
// when it does not read.
bool ReadExtended(QStringView text, QChar decimalSeparator, QChar thousandSeparator, long double &value,
                  QString &t, TNumberTextResult &result)
{
    if (IsBlank(thousandSeparator)) {
        // A misplaced blank is refused where the user typed it, in the text
        // as typed (with the decimal separator the reader shows as a point).
        QString typed = Normalise(text, decimalSeparator, QChar());
        if (const qsizetype at = MisplacedGroupBlank(typed)) {
            result = {int(qMin<qsizetype>(at, std::numeric_limits<int>::max())), InvalidCharMessage(typed, at)};
            return false;
        }
    }
    t = Normalise(text, decimalSeparator, thousandSeparator);
    if (t.isEmpty()) {
        // Nothing but thousands separators: refused at the first of them.
        result = {1, InvalidCharMessage(text.toString(), 1)};
        return false;
    }
    std::string number;
    bool negativeExponent = false;
    if (const qsizetype code = ScanNumber(t, number, negativeExponent)) {
        result = {int(qMin<qsizetype>(code, std::numeric_limits<int>::max())), InvalidCharMessage(t, code)};
        return false;
    }
    long double read = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), read);
    if (ec == std::errc::result_out_of_range) {
        if (!negativeExponent) {
            result = {-1, TooLargeMessage(t)};
            return false;
        }
        read = 0; // below the smallest extended value
    } else if (ec != std::errc() || end != number.data() + number.size()) {
        result = {1, InvalidCharMessage(t, 1)};
        return false;
    }
    // The reading is rounded to double precision as the stored values are.
    const double asDouble = double(read);
    if (std::isinf(asDouble)) {
        result = {-1, TooLargeMessage(t)};
        return false;
    }
    value = asDouble;
    return true;
}

} // namespace

TNumberTextResult ParseDoubleText(QStringView text, double &value, QChar decimalSeparator, QChar thousandSeparator)
{
    if (text.isEmpty()) {
        value = 0;
        return {};
    }
    TNumberTextResult result;
    QString t;
    long double read = 0;
    if (!ReadExtended(text, decimalSeparator, thousandSeparator, read, t, result))
        return result;
    value = double(read);
    return {};
}

TNumberTextResult ParseCurrencyText(QStringView text, Currency &value, QChar decimalSeparator,
                                    QChar thousandSeparator)
{
    if (text.isEmpty()) {
        value = Currency();
        return {};
    }
    TNumberTextResult result;
    QString t;
    long double read = 0;
    if (!ReadExtended(text, decimalSeparator, thousandSeparator, read, t, result))
        return result;
    try {
        value = Currency::FromRaw(RoundHalfEvenToInt64(read * Currency::kScale));
    } catch (const EOverflow &) {
        return {-1, TooLargeMessage(t)};
    }
    return {};
}

int FloatSign(long double x)
{
    if (x > 0)
        return 1;
    return x == 0 ? 0 : -1;
}

bool HasAnyBits(quint16 a, quint16 b)
{
    return (a & b) != 0;
}

// ---- item flags ----------------------------------------------------------------------

bool EcoFlagsIntersect(const TEcoFlags &a, const TEcoFlags &b)
{
    return !(a - (a - b)).IsEmpty();
}

bool EcoFlagsContain(const TEcoFlags &a, const TEcoFlags &b)
{
    return (b - a).IsEmpty();
}

void SetEcoFlags(TEcoFlags &flags, const TEcoFlags &mask, bool enable)
{
    if (mask.IsEmpty())
        return;
    flags = enable ? flags + mask : flags - mask;
}

TOwnProductMode GetOwnProductMode(const TEcoFlags &flags)
{
    if (flags.Contains(efPRODUCTASMATERIAL))
        return opmASMATERIAL;
    if (flags.Contains(efSEMIPRODUCT))
        return opmSEMIPRODUCT;
    return opmNONE;
}

bool SameAnalysisType(const TAnalysisType &a, const TAnalysisType &b)
{
    return a.CalcType == b.CalcType && a.Basic == b.Basic;
}

// ---- fixed 8-bit buffers ----------------------------------------------------------------

char *StrPLCopyAnsi(char *dest, QStringView s, int maxLen)
{
    const QByteArray bytes = Cp1251::Encode(s.left(qMax(maxLen, 0)));
    std::memcpy(dest, bytes.constData(), size_t(bytes.size()));
    dest[bytes.size()] = '\0';
    return dest;
}

char *StrPCopyAnsi(char *dest, std::size_t destSize, QStringView source)
{
    if (destSize == 0)
        return dest;
    return StrPLCopyAnsi(dest, source, int(qMin<std::size_t>(destSize - 1, std::numeric_limits<int>::max())));
}

char *StrPLCatAnsi(char *dest, QStringView s, int maxLen)
{
    const qsizetype used = qsizetype(std::strlen(dest));
    if (used >= maxLen)
        return dest;
    StrPLCopyAnsi(dest + used, s, int(maxLen - used));
    return dest;
}

// ---- miscellaneous ------------------------------------------------------------------------

QString KvorDateToStr(double value)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(value - 1, y, m, d);
    if (m == 0)
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(d, 2, 10, QChar(u'0'))
        .arg(m, 2, 10, QChar(u'0'))
        .arg(y, 4, 10, QChar(u'0'));
}

QString GetHelpFileName()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString name = program.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return program.path() + u'/' + (dot > 0 ? name.left(dot) : name) + QStringLiteral(".chm");
}

void WaitProcessingMessages(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents();
        if (timer.elapsed() >= milliseconds)
            break;
        // A short nap between rounds keeps the wait from spinning a core.
        QThread::msleep(1);
    } while (timer.elapsed() < milliseconds);
}

ENotRealizedException::ENotRealizedException(const QString &funcName)
    : Exception(QStringLiteral("Функция \"%1\" еще не реализована").arg(funcName))
{
}
