/*
 * Does the arithmetic of sheet rectangles and reads or writes short texts such as column letters,
 * version numbers and cell references. Rectangles include their right and bottom edges. The number
 * parsers report bad input through zeros or a default result.
 */
#include "core/SheetHelpers.h"

#include "core/TextHelpers.h"

#include <algorithm>
#include <utility>

void NormalizeSheetRect(TxlCellRect &R)
{
    if (R.Right < R.Left)
        std::swap(R.Left, R.Right);
    if (R.Bottom < R.Top)
        std::swap(R.Top, R.Bottom);
}

bool IntersectSheetRect(TxlCellRect &R, const TxlCellRect &A, const TxlCellRect &B)
{
    // The new rectangle is complete before it is assigned, so R may be the same object as A or B.
    R = TxlCellRect{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                    std::min(A.Bottom, B.Bottom)};
    if (!R.Inverted())
        return true;
    R = TxlCellRect();
    return false;
}

bool CellInRect(const TxlCellRect &R, int Col, int Row)
{
    return Col >= R.Left && Col <= R.Right && Row >= R.Top && Row <= R.Bottom;
}

TxlCellRect SheetRectFromSize(int Col, int Row, int Width, int Height)
{
    return TxlCellRect{Col, Row, Col + Width - 1, Row + Height - 1};
}

QString ColumnLetters(int Col)
{
    // For column 28, m = 27 gives B, then 27 / 26 - 1 = 0 gives A: "AB". A column below 1 gives an
    // empty text.
    QString letters;
    // Bijective base 26: there is no zero digit, "Z" is followed by "AA".
    for (int m = Col - 1; m >= 0; m = m / 26 - 1)
        letters.prepend(QChar(u'A' + m % 26));
    return letters;
}

TVersionNumbers ParseVersionNumbers(QStringView Text)
{
    TVersionNumbers version;
    const qsizetype dot = Text.indexOf(u'.');
    if (dot < 0)
        return version;
    bool ok = false;
    const int major = Text.left(dot).trimmed().toInt(&ok);
    if (!ok)
        return version;
    version.Major = major;
    // "16.0.1" leaves "0.1" here, which is no integer, so the minor becomes 0 and the major stays
    // 16.
    version.Minor = Text.mid(dot + 1).trimmed().toInt(&ok);
    if (!ok)
        version.Minor = 0;
    return version;
}

namespace {
bool IsSpaceOrNoBreak(QChar c)
{
    return c == u' ' || c == QChar(0x00A0);
}

int NumberAfter(QStringView Text, QChar Letter)
{
    // "R12C3" gives 12 for R and 3 for C; a missing letter or digits, or a number too large for
    // int, gives 0.
    qsizetype i = Text.indexOf(Letter);
    if (i < 0)
        return 0;
    ++i;
    while (i < Text.size() && !IsDigitChar(Text[i]))
        ++i;
    qsizetype end = i;
    while (end < Text.size() && IsDigitChar(Text[end]))
        ++end;
    bool ok = false;
    const int value = Text.mid(i, end - i).toInt(&ok);
    return ok ? value : 0;
}
} // namespace

QString CollapseBlanks(QStringView Text)
{
    const QString trimmed = TrimBlanks(Text);
    QString result;
    result.reserve(trimmed.size());
    // The first blank of a run is kept as it is, space or no-break.
    for (qsizetype i = 0; i < trimmed.size(); ++i)
        if (!(IsSpaceOrNoBreak(trimmed[i]) && i > 0 && IsSpaceOrNoBreak(trimmed[i - 1])))
            result.append(trimmed[i]);
    return result;
}

int RowFromR1C1(QStringView Text)
{
    return NumberAfter(Text, u'R');
}

int ColFromR1C1(QStringView Text)
{
    return NumberAfter(Text, u'C');
}
