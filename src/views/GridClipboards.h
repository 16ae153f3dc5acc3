#pragma once
// Clipboard exchange of grid selections: the selected cells of a grid window
// go to the clipboard as spreadsheet text (cells separated by a tab, every
// row ended by CR LF), and clipboard text is pasted back into a selection
// cell by cell through the rows' reflectors. The routines know nothing of
// periods: for every cell they ask the window that owns the grid ($B0FF with
// a TClipBRecord) which period index and sub-column the grid column stands
// for. The text is Unicode both ways.

#include "core/Currency.h"
#include "core/KvorObjects.h"
#include "views/QivGridTypes.h"

#include <QString>

#include <vector>

class TQivCustomGrid;
class TQivDrawGrid;
class TReflector;

// The cell query sent with $B0FF. The window fills I and J (period index and
// sub-column of AbsColumn), or, for the text query (WParam 3, I the row and J
// the column), Data.
struct TClipBRecord {
    TClipBRecord *Next = nullptr;
    TQivCustomGrid *Grid = nullptr;
    int AbsColumn = 0;
    int I = 0;
    int J = 0;
    QString Data;
    void *Reserved = nullptr;
};

// Clears the record and sets its grid and column.
void InitClipBRecord(TClipBRecord &ARecord, TQivCustomGrid *AGrid, int AbsColumn);

// $B0FF WParam values.
inline constexpr quint16 kCellQueryBoth = 0;
inline constexpr quint16 kCellQueryIndex = 1;
inline constexpr quint16 kCellQuerySubColumn = 2;
inline constexpr quint16 kCellQueryText = 3;

// One parsed clipboard cell: ovtNone (empty), ovtCurrency or ovtBlobString.
struct TBufferRecord {
    TObjValueType RecordType = ovtNone;
    QString StrVal;
    Currency CurrVal;
};
// Rows of cells; rows may differ in length.
using TClipBuffer = std::vector<std::vector<TBufferRecord>>;

// The rows of a grid: entry k is the reflector of grid row FixedRows + k (or null).
using TReflectorRows = std::vector<TReflector *>;

void CopyGridSelection(TQivDrawGrid *AGrid, const TReflectorRows &AList);
// Pastes the clipboard text into AGrid's selection. AFirst receives the first
// reflector that took a value, AMinCol and AMaxCol the lowest and highest grid
// column that took one (null and -1 when none). They are kept up to date cell
// by cell, so when a reflector raises they still tell what was stored before.
void PasteToGridSelection(TQivDrawGrid *AGrid, const TReflectorRows &AList, TReflector *&AFirst, int &AMaxCol,
                          int &AMinCol);

// The text as the clipboard's Unicode text; always true.
bool CopyTextToClipboard(const QString &AText);
// True when the clipboard holds a non-empty text.
bool GetClipboardText(QString &AText);

// Splits tab- and CR LF-separated text into cells. A token that reads as a
// number under the user's decimal separator (no thousands separators)
// becomes ovtCurrency, any other non-empty token ovtBlobString, an empty one
// ovtNone (which keeps its place). A final CR LF adds no row.
void ParseClipText(const QString &AText, TClipBuffer &ABuffer);
void FreeClipBuffer(TClipBuffer &ABuffer);

void NormalizeGridRect(TGridRect &ARect);
bool CellInSelection(const TGridRect &ARect, int ACol, int ARow);
// AText without every character whose code is below 256 and in ASet.
void RemoveChars(const QString &AText, const TSysCharSet &ASet, QString &AResult);
// AText without blanks and the user's thousands separator.
void StripNumberSeparators(const QString &AText, QString &AResult);
