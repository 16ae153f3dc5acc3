#pragma once
// Small routines the spreadsheet back ends and the export managers share: the
// inclusive rectangles of sheet cells, A1-style column letters, the version
// text of a spreadsheet application, blank runs in cell texts and the row and
// column of an R1C1 reference.
//
// Rows and columns count from 1; a rectangle's Left and Right are its first
// and last column, Top and Bottom its first and last row, both ends included.

#include <QString>
#include <QStringView>

// An inclusive rectangle of sheet cells. The default one is the empty
// rectangle an intersection answers when nothing is common.
struct TxlCellRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    // An inverted rectangle holds no cells.
    bool Inverted() const { return Right < Left || Bottom < Top; }
    bool operator==(const TxlCellRect &) const = default;
};

// Swaps Left and Right when Right < Left, and Top and Bottom when Bottom < Top.
void NormalizeSheetRect(TxlCellRect &R);
// R becomes A cut to B. When nothing is common, R becomes the empty rectangle
// (0, 0, -1, -1) and the answer is false.
bool IntersectSheetRect(TxlCellRect &R, const TxlCellRect &A, const TxlCellRect &B);
inline int RectColCount(const TxlCellRect &R) { return R.Right - R.Left + 1; }
inline int RectRowCount(const TxlCellRect &R) { return R.Bottom - R.Top + 1; }
bool CellInRect(const TxlCellRect &R, int Col, int Row);
// The rectangle of Width columns and Height rows whose first cell is (Col, Row).
TxlCellRect SheetRectFromSize(int Col, int Row, int Width, int Height);

// The A1-style letters of a column: 1 "A" .. 26 "Z", 27 "AA", 16384 "XFD";
// empty for 0 and below.
QString ColumnLetters(int Col);

struct TVersionNumbers {
    int Major = 0;
    int Minor = 0;
    bool operator==(const TVersionNumbers &) const = default;
};
// "14.0" gives 14 and 0. Without a dot both are 0; the minor number is read
// only when the text before the dot reads as a number.
TVersionNumbers ParseVersionNumbers(QStringView Text);

// The text trimmed, every run of blanks and no-break spaces reduced to its
// first character.
QString CollapseBlanks(QStringView Text);

// The number after the first "R" (or "C") of an R1C1 reference: "R12C3" gives
// row 12 and column 3. Characters between the letter and the first digit are
// skipped; 0 when the letter is missing, no digit follows or the number does
// not fit.
int RowFromR1C1(QStringView Text);
int ColFromR1C1(QStringView Text);
