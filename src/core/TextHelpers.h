#pragma once
// Small free routines shared by the whole program: character tests on the
// Cyrillic ANSI code page, character sets and word splitting, the reading of
// numbers typed by the user, tests and updates of item flag sets, copies into
// fixed 8-bit character buffers, the display of a stored date and a short wait
// that keeps the user interface alive. None keeps state.

#include "core/Currency.h"
#include "core/Exceptions.h"
#include "core/FlagLetters.h"
#include "core/KvorObjects.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <cstddef>

// ---- characters ----------------------------------------------------------------

// The byte of a character in the Cyrillic ANSI code page ('?' when it has none).
quint8 WideCharToAnsi(QChar ch);
bool IsDigitChar(QChar ch);      // "0" to "9" only
bool IsCyrillicChar(QChar ch);   // ANSI byte 192 or more: "А" to "я" (not Ё, ё)
bool IsLatinLetter(QChar ch);
bool IsLetterChar(QChar ch);
// A text trimmed as the program trims texts: control characters and blanks
// only, so that a no-break space at either end stays.
QString TrimBlanks(QStringView text);

// Compares two texts without regard to case by the Russian collation, the
// same on every computer: Cyrillic letters in the order of the alphabet with
// ё sorted with е (told apart only when the texts are otherwise equal), then
// Latin letters; blanks, punctuation and digits before letters. Negative, 0
// or positive.
int CompareRussianText(QStringView A, QStringView B);

// ---- character sets and words ------------------------------------------------------

int CountChar(QStringView s, QChar ch);
// The no-break space of printed forms and typed figures.
inline constexpr QChar kNoBreakSpace(0x00A0);

// The set of the bytes of s; the blank is left out unless includeSpaces.
TSysCharSet StrToCharSet(const QByteArray &s, bool includeSpaces);
TSysCharSet AnsiStrToCharSet(const QByteArray &s);
// The members in ascending order of code.
QByteArray CharSetToStr(const TSysCharSet &chars);

// The separators CutToWords splits on. A character above 255 is never one.
inline constexpr TSysCharSet WordSeparators = {32, 33, 35, 36, 38, 42, 44, 46, 47, 58,
                                               59, 63, 92, 95, 124, 160, 185};

// 1-based position of the first character of the n-th word (a maximal run of
// characters not in the separators); 0 when there are fewer words.
int NthWordPosition(int n, QStringView s, const TSysCharSet &separators);
QString ExtractNthWord(int n, QStringView s, const TSysCharSet &separators);
// The leading whole words of text joined by single blanks, as many as fit in
// maxLen characters when the joining blanks are not counted.
QString CutToWords(QStringView text, int maxLen);

// ---- numbers -------------------------------------------------------------------------

// The outcome of reading a number typed by the user: Code 0 for success, the
// 1-based position of the first character that breaks the number (shown as a
// warning), or -1 for a number too large to hold (shown as an error). Message
// is the text to show; empty on success.
struct TNumberTextResult {
    int Code = 0;
    QString Message;
    bool IsOk() const { return Code == 0; }
};

// Reads text as a number: an empty text is 0; the thousands separators are
// removed (a blank and a no-break space both count as one when the thousands
// separator is either of them; such a blank inside the number must stand
// between a leading group of one to three digits and following groups of
// exactly three, or it is refused at its position, while blanks before and
// after the number are allowed); the first decimal separator stands for the
// decimal point; then a sign, digits, a point with digits and an exponent may
// follow leading blanks, and nothing else. The value is left as it was unless
// the text reads. Money is rounded to four decimals, ties to even.
TNumberTextResult ParseCurrencyText(QStringView text, Currency &value, QChar decimalSeparator,
                                    QChar thousandSeparator);
TNumberTextResult ParseDoubleText(QStringView text, double &value, QChar decimalSeparator,
                                  QChar thousandSeparator);

int FloatSign(long double x);
bool HasAnyBits(quint16 a, quint16 b);

// ---- item flags -------------------------------------------------------------------

enum TOwnProductMode : quint8 { opmNONE, opmASMATERIAL, opmSEMIPRODUCT };

bool EcoFlagsIntersect(const TEcoFlags &a, const TEcoFlags &b);
// True when every member of b is in a (an empty b gives true).
bool EcoFlagsContain(const TEcoFlags &a, const TEcoFlags &b);
// Adds or removes the mask; an empty mask changes nothing.
void SetEcoFlags(TEcoFlags &flags, const TEcoFlags &mask, bool enable);
TOwnProductMode GetOwnProductMode(const TEcoFlags &flags);
bool SameAnalysisType(const TAnalysisType &a, const TAnalysisType &b);

// ---- fixed 8-bit buffers ----------------------------------------------------------
// The text is converted to the Cyrillic ANSI code page; each returns dest.

// Copies at most maxLen characters of s and terminates dest (dest holds at
// least maxLen + 1 bytes).
char *StrPLCopyAnsi(char *dest, QStringView s, int maxLen);
// Copies the whole of source when dest (destSize bytes) can hold it, else as
// much as fits; always terminated.
char *StrPCopyAnsi(char *dest, std::size_t destSize, QStringView source);
// Appends s so that dest holds at most maxLen characters, and terminates it.
char *StrPLCatAnsi(char *dest, QStringView s, int maxLen);

// ---- miscellaneous ------------------------------------------------------------------

// A stored date (the day after the date shown) as "dd.mm.yyyy".
QString KvorDateToStr(double value);
// The program's path with its extension replaced by ".chm".
QString GetHelpFileName();
// Processes pending events for the given time (at least once).
void WaitProcessingMessages(int milliseconds);

// Raised by operations that are declared but not built yet.
class ENotRealizedException : public Exception
{
public:
    explicit ENotRealizedException(const QString &funcName);
    const char *ClassName() const noexcept override { return "ENotRealizedException"; }
};
