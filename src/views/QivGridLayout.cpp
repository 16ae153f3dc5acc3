/*
 * Turns a grid's properties and client size into pixel positions and back again: zone boundaries,
 * cell rectangles, the cell or sizing boundary under a point, and scroll positions. CalcGridLayout
 * comes first, because the rectangle, hit-test and last-top-left functions take its result along
 * with the metrics, and the two must belong together. Columns and rows share one set of helpers
 * that see either direction as an Axis: a run of fixed cells, then the scrollable cells from the
 * first visible one on.
 */
#include "views/QivGridLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Sums of widths may exceed the int range for absurd sizes; keep them finite.
int ClampPixels(long long v)
{
    // A quarter of the int range leaves room to add or subtract a few clamped values, as
    // GridBoxRect does with x2 - x1, without overflow.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 4, INT_MAX / 4));
}

// Cells below FixedCount are laid out from FixedStart and cells from First on from FixedBoundary;
// those in between are scrolled out of sight. Extent is the exclusive pixel limit. M points at the
// caller's metrics, so an Axis must not outlive them.
struct Axis
{
    int FixedCount;
    int First; // LeftCol or TopRow
    int Count;
    int FixedStart; // indicator boundary or header boundary
    int FixedBoundary;
    int Extent;
    int LineWidth;
    const TQivGridMetrics *M;
    bool Cols;
    int Size(int i) const { return Cols ? M->ColWidth(i) : M->RowHeight(i); }
};

// Copies the boundaries and the extent out of l, so CalcGridLayout has to fill those before it
// builds an axis.
Axis ColAxis(const TQivGridMetrics &m, const TQivGridLayout &l)
{
    return {m.FixedCols, m.LeftCol, m.ColCount, l.IndicatorBoundary, l.FixedBoundaryX, l.GridExtentX,
            m.ColLineWidth, &m, true};
}

Axis RowAxis(const TQivGridMetrics &m, const TQivGridLayout &l)
{
    return {m.FixedRows, m.TopRow, m.RowCount, l.HeaderBoundary, l.FixedBoundaryY, l.GridExtentY,
            m.RowLineWidth, &m, false};
}

// Start and end (exclusive, without the trailing line) of cells lo..hi.
bool AxisSpan(const Axis &a, int lo, int hi, bool withLine, int &start, int &end)
{
    // Callers may pass the ends in either order.
    if (lo > hi)
        std::swap(lo, hi);
    // A block that starts among the scrolled-away cells begins at FixedBoundary, where the first
    // visible cell starts. With one fixed cell, sizes of 64, lines of 1, FixedBoundary 65 and
    // First 3, cells 2..4 start at 65 and end at 65 + 65 + 65 - 1 = 194.
    long long s;
    if (lo < a.FixedCount) {
        s = a.FixedStart;
        for (int i = 0; i < lo; ++i)
            s += a.Size(i) + a.LineWidth;
    } else if (lo < a.First) {
        s = a.FixedBoundary;
    } else {
        s = a.FixedBoundary;
        for (int i = a.First; i < lo && s <= a.Extent; ++i)
            s += a.Size(i) + a.LineWidth;
    }
    if (s >= a.Extent)
        return false;
    long long e;
    if (hi < a.FixedCount) {
        e = a.FixedStart;
        for (int i = 0; i <= hi; ++i)
            e += a.Size(i) + a.LineWidth;
        e -= a.LineWidth;
    } else if (hi < a.First) {
        // The block ends with the fixed cells. If lo is hidden too, s equals FixedBoundary and the
        // e <= s test below rejects the block, with or without the trailing line.
        e = a.FixedBoundary - a.LineWidth;
    } else {
        e = a.FixedBoundary;
        for (int i = a.First; i <= hi && e <= a.Extent; ++i)
            e += a.Size(i) + a.LineWidth;
        e -= a.LineWidth;
    }
    if (withLine)
        e += a.LineWidth;
    e = std::min<long long>(e, a.Extent);
    if (e <= s)
        return false;
    start = ClampPixels(s);
    end = ClampPixels(e);
    return true;
}

// Walks the scrollable cells to find where they stop and which is the last one shown whole. If not
// even the first fits, lastFull stays at First and fullBoundary at FixedBoundary, so lastFull
// alone does not prove that a cell is fully visible.
void CalcAxis(const Axis &a, int &gridBoundary, int &lastFull, int &fullBoundary)
{
    long long gb = a.FixedBoundary;
    long long full = a.FixedBoundary;
    int last = a.First;
    for (int i = a.First; i < a.Count; ++i) {
        gb += a.Size(i) + a.LineWidth;
        // A cell counts as whole when just its trailing line falls outside. With FixedBoundary 65,
        // Extent 200, sizes of 64 and lines of 1, gb runs 130, 195, 260; 260 exceeds 201, so the
        // grid boundary becomes 200 and the full boundary stays 195.
        if (gb > static_cast<long long>(a.Extent) + a.LineWidth) {
            gb = a.Extent;
            break;
        }
        last = i;
        full = gb;
    }
    gridBoundary = ClampPixels(gb);
    lastFull = last;
    fullBoundary = ClampPixels(full);
}

// Index of the cell under pos when walking from `from` at `start`; the last
// cell of the range when pos lies beyond it.
int WalkTo(const Axis &a, int from, int lastIndex, long long start, int pos, int lineWidth, bool cols)
{
    int i = from;
    long long p = start;
    while (i < lastIndex) {
        p += (cols ? a.M->ColWidth(i) : a.M->RowHeight(i)) + lineWidth;
        if (pos < p)
            break;
        ++i;
    }
    return i;
}

// Walks back from start, taking each cell off the space before Extent, until the next one would
// reach into the fixed cells. With Extent 200, FixedBoundary 65, sizes of 64, lines of 1 and start
// 5, the line goes 201, 136, 71, 6, so the result is 4. A start cell too large for the view is
// returned itself.
int CalcMaxCell(const Axis &a, int start)
{
    int result = start;
    long long line = static_cast<long long>(a.Extent) + a.LineWidth;
    for (int i = start; i >= a.FixedCount; --i) {
        line -= a.Size(i) + a.LineWidth;
        if (line < a.FixedBoundary) {
            // A target of zero size shows nothing, so the view starts at the cell before it, even
            // though that one does not fit whole.
            if (result == start && a.Size(start) <= 0)
                result = i;
            break;
        }
        result = i;
    }
    return result;
}

} // namespace

// The order matters: each boundary builds on the one before, and the two CalcAxis calls come last
// because their axes copy the boundaries and extents already in l.
TQivGridLayout CalcGridLayout(const TQivGridMetrics &m)
{
    TQivGridLayout l;
    const int clw = m.ColLineWidth;
    const int rlw = m.RowLineWidth;
    l.IndicatorBoundary = m.ShowIndicator ? m.IndicatorWidth + clw : 0;
    long long x = l.IndicatorBoundary;
    for (int c = 0; c < m.FixedCols; ++c)
        x += m.ColWidth(c) + clw;
    l.FixedBoundaryX = ClampPixels(x);
    l.HeaderBoundary = m.HeaderHeight + rlw;
    long long y = l.HeaderBoundary;
    for (int r = 0; r < m.FixedRows; ++r)
        y += m.RowHeight(r) + rlw;
    l.FixedBoundaryY = ClampPixels(y);
    l.FooterHeight = m.FooterRowCount > 0 ? ClampPixels(static_cast<long long>(m.FooterRowCount) *
                                                        (m.DefaultRowHeight + clw))
                                          : 0;
    l.GridExtentX = m.ClientWidth;
    // Rows stop above the footer band, so clipping and hit tests on the row axis end there.
    l.GridExtentY = m.ClientHeight - l.FooterHeight;
    CalcAxis(ColAxis(m, l), l.GridBoundaryX, l.LastFullVisibleCol, l.FullVisibleBoundaryX);
    CalcAxis(RowAxis(m, l), l.GridBoundaryY, l.LastFullVisibleRow, l.FullVisibleBoundaryY);
    return l;
}

// With 1 fixed column and a period of 3, columns 1..3 give header column 1 and columns 4..6 give
// 2. A period below 1 counts as 1, which also avoids dividing by zero.
int CalcHeaderCol(const TQivGridMetrics &m, int ACol)
{
    if (ACol < m.FixedCols)
        return ACol;
    return (ACol - m.FixedCols) / std::max(1, m.HeaderPeriod) + m.FixedCols;
}

// Position of the column inside its group; 0 marks the start of a group, and fixed columns give 0
// as well.
int NumInHeader(const TQivGridMetrics &m, int ACol)
{
    if (ACol < m.FixedCols)
        return 0;
    return (ACol - m.FixedCols) % std::max(1, m.HeaderPeriod);
}

int HeaderColCount(const TQivGridMetrics &m)
{
    const int hp = std::max(1, m.HeaderPeriod);
    const int scrollable = std::max(0, m.ColCount - m.FixedCols);
    // Rounds up so that an incomplete last group gets a header column: 8 scrollable columns with a
    // period of 3 make (8 + 2) / 3 = 3 groups.
    return m.FixedCols + (scrollable + hp - 1) / hp;
}

int HeaderGroupFirstCol(const TQivGridMetrics &m, int AHeaderCol)
{
    if (AHeaderCol < m.FixedCols)
        return AHeaderCol;
    const long long f = m.FixedCols + static_cast<long long>(AHeaderCol - m.FixedCols) * std::max(1, m.HeaderPeriod);
    return static_cast<int>(std::min<long long>(f, INT_MAX / 2));
}

// The trailing line is not included; callers add it when they step to the next header column.
int HeaderColWidth(const TQivGridMetrics &m, int AHeaderCol)
{
    if (AHeaderCol < m.FixedCols)
        return m.ColWidth(AHeaderCol);
    const int hp = std::max(1, m.HeaderPeriod);
    int first = HeaderGroupFirstCol(m, AHeaderCol);
    const int last = std::min(first + hp - 1, m.ColCount - 1);
    // LeftCol may lie inside its group; the columns before it are scrolled away and must not
    // count.
    if (CalcHeaderCol(m, m.LeftCol) == AHeaderCol)
        first = std::max(first, m.LeftCol);
    if (first > last)
        return 1000;
    long long w = 0;
    for (int c = first; c <= last; ++c)
        w += m.ColWidth(c);
    w += static_cast<long long>(m.RowLineWidth) * (last - first);
    return ClampPixels(w);
}

QRect GridBoxRect(const TQivGridMetrics &m, const TQivGridLayout &l, const TGridRect &block, bool WithLines)
{
    int x1, x2, y1, y2;
    if (!AxisSpan(ColAxis(m, l), block.Left, block.Right, WithLines, x1, x2))
        return {};
    if (!AxisSpan(RowAxis(m, l), block.Top, block.Bottom, WithLines, y1, y2))
        return {};
    // The spans have exclusive ends, so the rectangle is built from a size rather than from two
    // corners, which QRect would take as inclusive.
    return QRect(QPoint(x1, y1), QSize(x2 - x1, y2 - y1));
}

QRect GridCellRect(const TQivGridMetrics &m, const TQivGridLayout &l, int ACol, int ARow)
{
    return GridBoxRect(m, l, TGridRect{ACol, ARow, ACol, ARow});
}

// Settles the column from X first, then the row from Y. Points beyond the last column or row still
// yield that last cell, so a caller that needs a real hit must compare with the grid boundaries
// itself.
TQivGridDrawState GridMouseToCell(const TQivGridMetrics &m, const TQivGridLayout &l, int X, int Y, int &ACol,
                                  int &ARow)
{
    TQivGridDrawState state;
    const Axis ca = ColAxis(m, l);
    const Axis ra = RowAxis(m, l);
    if (X < l.FixedBoundaryX) {
        state.Include(gdFixed);
        if (m.ShowIndicator && X < l.IndicatorBoundary) {
            state.Include(gdIndicator);
            ACol = 0;
        } else {
            ACol = WalkTo(ca, 0, std::max(0, m.FixedCols - 1), l.IndicatorBoundary, X, m.ColLineWidth, true);
        }
    } else {
        ACol = WalkTo(ca, m.LeftCol, m.ColCount - 1, l.FixedBoundaryX, X, m.ColLineWidth, true);
    }
    if (Y < l.HeaderBoundary) {
        state.Include(gdFixed).Include(gdHeader);
        ARow = 0;
        // Converts the grid column found above, so this has to follow the X part.
        ACol = CalcHeaderCol(m, ACol);
    } else if (Y >= l.GridExtentY) {
        state.Include(gdFixed).Include(gdFooter);
        const long long step = static_cast<long long>(m.DefaultRowHeight) + m.RowLineWidth;
        long long row = step > 0 ? (static_cast<long long>(Y) - l.GridExtentY) / step : 0;
        ARow = static_cast<int>(std::clamp<long long>(row, 0, std::max(0, m.FooterRowCount - 1)));
    } else if (Y < l.FixedBoundaryY) {
        state.Include(gdFixed);
        ARow = WalkTo(ra, 0, std::max(0, m.FixedRows - 1), l.HeaderBoundary, Y, m.RowLineWidth, false);
    } else {
        ARow = WalkTo(ra, m.TopRow, m.RowCount - 1, l.FixedBoundaryY, Y, m.RowLineWidth, false);
    }
    return state;
}

int LastTopLeftCol(const TQivGridMetrics &m, const TQivGridLayout &l, int ATarget)
{
    // std::clamp needs an upper bound not below the lower one; the inner max ensures that when
    // there are no scrollable columns.
    ATarget = std::clamp(ATarget, m.FixedCols, std::max(m.FixedCols, m.ColCount - 1));
    int c = CalcMaxCell(ColAxis(m, l), ATarget);
    if (NumInHeader(m, c) != 0) {
        // With 1 fixed column, a period of 3 and c = 5, the next group starts at 5 - 1 + 3 = 7.
        // Target 7 moves c there; target 6 leaves it at 5.
        const int next = c - NumInHeader(m, c) + std::max(1, m.HeaderPeriod);
        // The view starts at a group where the target still shows whole: the
        // next one when the target lies in or after it. Otherwise the target's
        // own group is wider than the view, and the view starts inside it; an
        // earlier start would leave the target out of sight.
        if (next <= ATarget)
            c = next;
    }
    return std::max(c, m.FixedCols);
}

int LastTopLeftRow(const TQivGridMetrics &m, const TQivGridLayout &l, int ATarget)
{
    ATarget = std::clamp(ATarget, m.FixedRows, std::max(m.FixedRows, m.RowCount - 1));
    return std::max(CalcMaxCell(RowAxis(m, l), ATarget), m.FixedRows);
}

int ScrollBarPosition(int AFirst, int AFixedCount, int ALastTopLeft)
{
    if (ALastTopLeft <= AFixedCount)
        return 0;
    // For fixed count 1 and last top-left 21, first cell 11 gives 10 * 127 / 20 = 63.5, rounded to
    // 64. ScrollBarTopLeft turns 64 back into 11, but with more than 128 possible first cells
    // several share a position and the way back is approximate.
    const double pos = double(AFirst - AFixedCount) * QivScrollScale / double(ALastTopLeft - AFixedCount);
    return std::clamp(static_cast<int>(std::lround(pos)), 0, QivScrollScale);
}

int ScrollBarTopLeft(int APosition, int AFixedCount, int ALastTopLeft)
{
    if (ALastTopLeft <= AFixedCount)
        return AFixedCount;
    const double v = AFixedCount + double(APosition) * double(ALastTopLeft - AFixedCount) / QivScrollScale;
    return std::clamp(static_cast<int>(std::lround(v)), AFixedCount, ALastTopLeft);
}

namespace {
// A boundary at `line` can be grabbed within a 7-pixel band around it when the
// line is thinner than that, else within the line itself.
bool NearBoundary(int pos, int line, int lineWidth)
{
    if (lineWidth < 7) {
        // For a line at 100 of width 1 the band is 97..103, with the line in its middle.
        const int from = line - (7 - lineWidth) / 2;
        return pos >= from && pos < from + 7;
    }
    return pos >= line && pos < line + lineWidth;
}
} // namespace

// Tries fixed columns, then scrollable columns, then rows; the first boundary near the point wins,
// which matters where cells are narrower than the 7-pixel band. Columns are grabbed in the header,
// fixed rows or footer, rows in the fixed columns or indicator.
TQivSizingHit GridSizingHit(const TQivGridMetrics &m, const TQivGridLayout &l, int X, int Y, bool AColSizing,
                            bool ARowSizing)
{
    TQivSizingHit hit;
    const bool inColBands = Y < l.FixedBoundaryY || Y >= l.GridExtentY;
    if (AColSizing && inColBands && X >= l.IndicatorBoundary && m.FixedCols > 0) {
        // The fixed columns (the names) are widened at their right boundary too.
        const int clw = m.ColLineWidth;
        long long pos = l.IndicatorBoundary;
        for (int c = 0; c < m.FixedCols && c < m.ColCount; ++c) {
            const long long right = pos + m.ColWidth(c);
            if (right > m.ClientWidth)
                break;
            if (NearBoundary(X, static_cast<int>(right), clw))
                return {gsColSizing, c, static_cast<int>(right), static_cast<int>(right - X), false};
            pos = right + clw;
        }
    }
    if (AColSizing && X >= l.FixedBoundaryX && inColBands) {
        const int clw = m.ColLineWidth;
        long long pos = l.FixedBoundaryX;
        for (int c = m.LeftCol; c < m.ColCount; ++c) {
            const long long right = pos + m.ColWidth(c);
            if (right > m.ClientWidth) {
                // A column cut off at the client's right edge is grabbed there.
                if (NearBoundary(X, m.ClientWidth, clw)) {
                    hit = {gsColSizing, c, m.ClientWidth, m.ClientWidth - X, false};
                    if (Y < m.HeaderHeight) {
                        // The last column closes its group even when the group is incomplete.
                        if (NumInHeader(m, c + 1) == 0 || c + 1 >= m.ColCount)
                            hit.Header = true;
                        else
                            hit = {};
                    }
                }
                break;
            }
            if (NearBoundary(X, static_cast<int>(right), clw)) {
                if (Y < m.HeaderHeight) {
                    // In the header band only a boundary that closes a group counts.
                    if (c + 1 >= m.ColCount || NumInHeader(m, c + 1) == 0)
                        hit = {gsColSizing, c, static_cast<int>(right), static_cast<int>(right - X), true};
                } else {
                    hit = {gsColSizing, c, static_cast<int>(right), static_cast<int>(right - X), false};
                }
                // A boundary inside a group leaves hit at gsNormal, and the search ends there.
                return hit;
            }
            pos = right + clw;
        }
        return hit;
    }
    if (ARowSizing && Y >= l.FixedBoundaryY && Y < l.GridExtentY && X < l.FixedBoundaryX) {
        const int rlw = m.RowLineWidth;
        long long pos = l.FixedBoundaryY;
        for (int r = m.TopRow; r < m.RowCount; ++r) {
            const long long bottom = pos + m.RowHeight(r);
            if (bottom > l.GridExtentY)
                break;
            if (NearBoundary(Y, static_cast<int>(bottom), rlw))
                return {gsRowSizing, r, static_cast<int>(bottom), static_cast<int>(bottom - Y), false};
            pos = bottom + rlw;
        }
    }
    return hit;
}

int HeaderColLeft(const TQivGridMetrics &m, const TQivGridLayout &l, int AHeaderCol)
{
    if (AHeaderCol < m.FixedCols) {
        long long x = l.IndicatorBoundary;
        for (int h = 0; h < AHeaderCol; ++h)
            x += m.ColWidth(h) + m.ColLineWidth;
        return ClampPixels(x);
    }
    long long x = l.FixedBoundaryX;
    // A header column before LeftCol's group gets FixedBoundaryX. The sum stops once it passes the
    // client width, so positions further right are merely somewhere beyond the edge.
    for (int h = CalcHeaderCol(m, m.LeftCol); h < AHeaderCol && x <= m.ClientWidth; ++h)
        x += HeaderColWidth(m, h) + m.ColLineWidth;
    return ClampPixels(x);
}
