#pragma once
// Geometry of the grid control as plain functions of the grid's properties and
// its client size: boundaries of the zones, cell rectangles, the hit test,
// header-column arithmetic, the last top-left cell and the 0..127 scroll scale.
// Nothing here is stored; the grid derives it afresh whenever it needs it.

#include "views/QivGridSizes.h"
#include "views/QivGridTypes.h"

#include <QRect>

// What the geometry depends on. A grid fills one from its properties
// (TQivCustomGrid::Metrics); tests may fill one by hand.
struct TQivGridMetrics
{
    int ColCount = 5;
    int RowCount = 5;
    int FixedCols = 1;
    int FixedRows = 1;
    int LeftCol = 1;
    int TopRow = 1;
    const TQivSizesList *ColWidths = nullptr;  // absent list: every column DefaultColWidth
    const TQivSizesList *RowHeights = nullptr; // absent list: every row DefaultRowHeight
    int DefaultColWidth = 64;
    int DefaultRowHeight = 20;
    bool ShowIndicator = false;
    int IndicatorWidth = 15;
    int HeaderHeight = 24;
    int HeaderPeriod = 1;
    int FooterRowCount = 2;
    int ColLineWidth = 1; // GridLineWidth when a vertical line option is set, else 0
    int RowLineWidth = 1; // GridLineWidth when a horizontal line option is set, else 0
    int ClientWidth = 0;
    int ClientHeight = 0;

    int ColWidth(int c) const { return ColWidths ? ColWidths->Value(c, DefaultColWidth) : DefaultColWidth; }
    int RowHeight(int r) const { return RowHeights ? RowHeights->Value(r, DefaultRowHeight) : DefaultRowHeight; }
};

// The boundaries of the zones for one client size, in pixels.
struct TQivGridLayout
{
    int IndicatorBoundary = 0;
    int FixedBoundaryX = 0;
    int HeaderBoundary = 0;
    int FixedBoundaryY = 0;
    int FooterHeight = 0;
    int GridExtentX = 0;
    int GridExtentY = 0;
    int GridBoundaryX = 0;
    int GridBoundaryY = 0;
    int LastFullVisibleCol = 0;
    int FullVisibleBoundaryX = 0;
    int LastFullVisibleRow = 0;
    int FullVisibleBoundaryY = 0;
};

TQivGridLayout CalcGridLayout(const TQivGridMetrics &m);

// Header columns: fixed column c is header column c; a scrollable column
// belongs to the group of HeaderPeriod columns that starts at GroupFirstCol.
int CalcHeaderCol(const TQivGridMetrics &m, int ACol);
int NumInHeader(const TQivGridMetrics &m, int ACol);
int HeaderColCount(const TQivGridMetrics &m);
int HeaderGroupFirstCol(const TQivGridMetrics &m, int AHeaderCol);
// Width of header column h: the visible part of LeftCol's group, the whole
// group otherwise, 1000 for a group beyond the last column.
int HeaderColWidth(const TQivGridMetrics &m, int AHeaderCol);

// Pixel rectangle of a block of visible cells: hidden columns and rows are
// clipped away, an entirely hidden block gives an empty rectangle, edges are
// cut at the grid extents. WithLines adds the trailing line (for repainting).
QRect GridBoxRect(const TQivGridMetrics &m, const TQivGridLayout &l, const TGridRect &block, bool WithLines = false);
QRect GridCellRect(const TQivGridMetrics &m, const TQivGridLayout &l, int ACol, int ARow);

// Hit test: the cell under a point and the zone flags of the point (gdFixed,
// gdHeader, gdFooter, gdIndicator). A header point gives its header column and
// row 0; a footer point its footer row.
TQivGridDrawState GridMouseToCell(const TQivGridMetrics &m, const TQivGridLayout &l, int X, int Y, int &ACol,
                                  int &ARow);

// The smallest first column (row) that still shows the target fully; columns
// are rounded up to the start of a header group where the target still shows
// (inside the target's group when that group is wider than the view).
int LastTopLeftCol(const TQivGridMetrics &m, const TQivGridLayout &l, int ATarget);
int LastTopLeftRow(const TQivGridMetrics &m, const TQivGridLayout &l, int ATarget);

// The 0..127 scale of the scroll bars.
constexpr int QivScrollScale = 127;
int ScrollBarPosition(int AFirst, int AFixedCount, int ALastTopLeft);
int ScrollBarTopLeft(int APosition, int AFixedCount, int ALastTopLeft);

// A boundary that the left button would grab for sizing.
struct TQivSizingHit
{
    TQivGridState State = gsNormal; // gsNormal: nothing grabbed
    int Index = -1;                 // column or row whose far boundary is grabbed
    int Pos = 0;                    // pixel position of the boundary
    int Ofs = 0;                    // boundary minus point
    bool Header = false;            // a header-column boundary
};
TQivSizingHit GridSizingHit(const TQivGridMetrics &m, const TQivGridLayout &l, int X, int Y, bool AColSizing,
                            bool ARowSizing);

// Left edge of the header column h as painted (from the header column of
// LeftCol on); used to turn a header sizing position into a width.
int HeaderColLeft(const TQivGridMetrics &m, const TQivGridLayout &l, int AHeaderCol);
