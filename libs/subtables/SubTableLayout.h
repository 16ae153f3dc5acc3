#pragma once
// The page layout of a wide table, shared by both document libraries: a
// table's columns fall into fixed columns (row captions), pre columns,
// standard columns repeated once per period, and post columns (totals).
// When they do not fit one page the table is split into sub-tables: every
// sub-table repeats the fixed columns, the first carries the pre columns,
// each carries as many whole periods as the column budget allows, and the
// last carries the post columns. Column widths come from relative weights.
//
// Plain functions without state. The libraries differ only in what the
// settings say (budget rounding, the width unit of separate post columns).
// Every period lands on exactly one sub-table whatever the budget, and no
// setting divides by zero.
//
// A cell may break its text at blanks only: no word or figure is split over
// two lines. A column the weights make narrower than its widest word is
// widened at the cost of columns with room to spare; when a page cannot hold
// the words of its columns, a sub-table holds fewer periods.

#include "core/OfficeConsts.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct TSubTableSettings {
    int FixedCols = 1;
    int PreCols = 0;
    int PostCols = 0;
    // Standard column groups.
    int Periods = 0;
    // Columns of one period as stored: 0 means one column per period, each
    // weighted by its own entry of StdWeights.
    int StoredColsPerPeriod = 1;
    // The column budget of one sub-table.
    int ColumnsOnPage = 5;
    bool SeparatePostCols = false;
    std::vector<int> FixedWeights{45};
    std::vector<int> PreWeights;
    std::vector<int> StdWeights{30};
    std::vector<int> PostWeights;
    // The width the columns share, twips.
    int PageWidth = 0;
    // The budget grows to a whole number of periods when the columns left
    // over come to about half a period or more.
    bool RoundBudget = true;
    // Separate post columns get a width unit of their own (the page less the
    // fixed columns, shared among them) from this many post columns on.
    int OwnPostUnitFrom = 3;
    // The narrowest width of every column of the table (twips): its widest
    // word with the cell's padding. Empty, or a column past its end: none.
    std::vector<int> MinWidths;

    // Columns of one period as used: at least 1.
    int ColsPerPeriod() const { return StoredColsPerPeriod < 1 ? 1 : StoredColsPerPeriod; }
    int ColCount() const;
    int FirstStdCol() const { return FixedCols + PreCols; }
    int FirstPostCol() const { return FirstStdCol() + ColsPerPeriod() * Periods; }
};

// One sub-table: the fixed columns, then the pre columns when Pre, the
// periods [FirstPeriod, FirstPeriod + PeriodCount), the post columns when Post.
struct TSubTable {
    int FirstPeriod = 0;
    int PeriodCount = 0;
    bool Pre = false;
    bool Post = false;
    bool operator==(const TSubTable &) const = default;
};

struct TSubTableLayout {
    // The budget after rounding, and the periods that fit on a middle, the
    // first and the last sub-table (before any guard).
    int Budget = 0;
    int PerMiddle = 0;
    int PerFirst = 0;
    int PerLast = 0;
    std::vector<TSubTable> SubTables;
    // Width of every column of the table in twips.
    std::vector<int> Widths;
};

TSubTableLayout LayOutSubTables(const TSubTableSettings &Settings);

// The table's columns that the sub-table shows, in order.
std::vector<int> SubTableColumns(const TSubTableSettings &Settings, const TSubTable &Sub);

// Which borders of a cell are bold (30 twips) in a framed table: every side
// of header-row, fixed-column and footer-row cells, the bottom of the last
// row, the right side of a row's last cell.
struct TBoldSides {
    bool Top = false;
    bool Left = false;
    bool Bottom = false;
    bool Right = false;
    bool operator==(const TBoldSides &) const = default;
};
TBoldSides BoldBorderSides(const TSubTableSettings &Settings, int FixedRows, int BodyRows, int FooterRows, int Row,
                           int Col);

// The automatic merges of the header rows: period captions in row 0 span
// their period's columns (more than one header row and more than one column
// per period); the other columns' captions span all header rows (two header
// rows or more). Empty where the cell keeps its own mark.
std::optional<TRTFLinkRightType> AutoLinkRight(const TSubTableSettings &Settings, int FixedRows, int Row, int Col);
std::optional<TRTFLinkUpType> AutoLinkUp(const TSubTableSettings &Settings, int FixedRows, int Row, int Col);

// The cells of one row of a sub-table as merged horizontally: each span
// covers Count cells from First and is written as one cell; AlignFrom is the
// cell whose horizontal alignment the merged cell takes. A root absorbs the
// merge cells that follow it; merge cells before a root are joined with it
// (up to the root) into the first of them; merge cells with no root after them stay single.
struct TMergeSpan {
    int First = 0;
    int Count = 1;
    int AlignFrom = 0;
    bool operator==(const TMergeSpan &) const = default;
};
std::vector<TMergeSpan> MergeSpans(const std::vector<TRTFLinkRightType> &Marks);

// Rounded to the nearest whole number, halves to even.
int RoundHalfEven(double Value);

// The width (twips) of the widest piece of Text that a line cannot break:
// pieces end at blanks, tabs and line breaks and after a hyphen; a no-break
// space joins its neighbours. The documents name Times New Roman and Arial
// (or their metric twins); the estimate takes Arial's advances, as wide as
// Times New Roman's or wider, so that the piece fits under either.
int UnbreakableWidth(const QString &Text, int PointSize, bool Bold);

// The room a cell takes beside its text (twips): the gap on either side.
inline constexpr int kCellPaddingTwips = 2 * 108;

// One run of a cell's text, as the width estimate sees it.
struct TCellRun {
    QString Text;
    int PointSize = 0;
    bool Bold = false;
};

// The width a cell of column Col needs (twips): the widest unbreakable piece
// of its runs (RunAt gives run Index of RunCount, or nothing for a child that
// is no run), the first run of the caption column (Col 0) widened by its
// leading blanks, which become the row's level indent; then the cell's
// indents (Indents, twips) and padding. 0 for a cell without words.
int CellWordWidth(int Col, int RunCount, const std::function<std::optional<TCellRun>(int Index)> &RunAt, int Indents);

// Makes MinWidths hold at least Width over the columns [First, First +
// Count), shared evenly: a merged cell's words may use the span's width.
void RequireSpanWidth(std::vector<int> &MinWidths, int First, int Count, int Width);

// The narrowest widths of a table's columns (for MinWidths): for every row,
// the cells as merged by their marks (MarkAt), each span needing the widest
// of NeedAt over its cells (the cell's widest word with its indents and
// padding, 0 for a cell without words).
std::vector<int> ColumnWordWidths(int Rows, int Cols, const std::function<TRTFLinkRightType(int, int)> &MarkAt,
                                  const std::function<int(int, int)> &NeedAt);
