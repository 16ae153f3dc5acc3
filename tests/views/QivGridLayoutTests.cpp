// Sizes lists and the plain geometry functions of the grid control.
#include "views/QivGridLayout.h"
#include "views/QivGridSizes.h"

#include <gtest/gtest.h>

namespace {

QString LayoutMessageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EInvalidGridOperation &e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(QivGridSizes, GrowingResetsTheLastExistingEntryAndKeepsTheOthers)
{
    TQivSizesList list;
    list.Create(5, 20);
    for (int i = 0; i < 5; ++i)
        list.Set(i, 30 + i);
    list.Resize(list.Count(), 3, 20);
    ASSERT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Value(0, 20), 30);
    EXPECT_EQ(list.Value(3, 20), 33);
    EXPECT_EQ(list.Value(4, 20), 20); // the last existing row goes back to the default
    EXPECT_EQ(list.Value(7, 20), 20);
    EXPECT_EQ(list.Value(8, 99), 99); // beyond the list: the caller's default
}

TEST(QivGridSizes, ErrorsLeaveTheListUnchanged)
{
    TQivSizesList list;
    list.Create(3, 10);
    list.Set(1, 44);
    EXPECT_EQ(LayoutMessageOf([&] { list.Resize(4, 1, 10); }), "Grid index out of range");
    EXPECT_EQ(LayoutMessageOf([&] { list.Resize(3, -4, 10); }), "Too many rows or columns deleted");
    // The stored count has 16 bits: more entries than it can hold are refused
    // instead of wrapping.
    EXPECT_EQ(LayoutMessageOf([&] { list.Resize(3, TQivSizesList::MaxCount - 2, 10); }), "Grid too large for operation");
    EXPECT_EQ(LayoutMessageOf([&] { list.Create(TQivSizesList::MaxCount + 1, 10); }), "Grid too large for operation");
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Value(1, 0), 44);
    list.Resize(3, TQivSizesList::MaxCount - 3, 10);
    EXPECT_EQ(list.Count(), TQivSizesList::MaxCount);
}

TEST(QivGridSizes, MoveAndAdjustShiftTheEntriesBetween)
{
    TQivSizesList list;
    list.Create(5, 0);
    for (int i = 0; i < 5; ++i)
        list.Set(i, i);
    list.Move(1, 3); // 0 2 3 1 4
    EXPECT_EQ(list.Value(1, -1), 2);
    EXPECT_EQ(list.Value(3, -1), 1);
    list.Move(3, 0); // 1 0 2 3 4
    EXPECT_EQ(list.Value(0, -1), 1);
    EXPECT_EQ(list.Value(1, -1), 0);
    list.Adjust(2, 2, 9); // 1 0 9 9 2 3 4
    EXPECT_EQ(list.Count(), 7);
    EXPECT_EQ(list.Value(2, -1), 9);
    EXPECT_EQ(list.Value(4, -1), 2);
    list.Adjust(0, -3, 0); // 9 2 3 4
    EXPECT_EQ(list.Value(0, -1), 9);
    EXPECT_EQ(LayoutMessageOf([&] { list.Adjust(2, -3, 0); }), "Too many rows or columns deleted");
    list.Resize(4, -4, 0);
    EXPECT_FALSE(list.Exists());
}

namespace {

// A 13-column grid with period groups of three, the indicator shown and the
// first group scrolled to its second column.
TQivGridMetrics PeriodGrid()
{
    TQivGridMetrics m;
    m.ColCount = 13;
    m.RowCount = 20;
    m.FixedCols = 1;
    m.FixedRows = 1;
    m.HeaderPeriod = 3;
    m.ShowIndicator = true;
    m.LeftCol = 2;
    m.TopRow = 1;
    m.DefaultRowHeight = 20;
    m.ClientWidth = 500;
    m.ClientHeight = 300;
    return m;
}

} // namespace

TEST(QivGridLayout, BoundariesOfTheZones)
{
    const TQivGridMetrics m = PeriodGrid();
    const TQivGridLayout l = CalcGridLayout(m);
    EXPECT_EQ(l.IndicatorBoundary, 16);
    EXPECT_EQ(l.FixedBoundaryX, 16 + 65);
    EXPECT_EQ(l.HeaderBoundary, 25);
    EXPECT_EQ(l.FixedBoundaryY, 25 + 21);
    EXPECT_EQ(l.FooterHeight, 2 * 21);
    EXPECT_EQ(l.GridExtentY, 300 - 42);
    // Columns 2..7 fit fully (81 + 6 x 65 = 471); column 8 is cut at the edge.
    EXPECT_EQ(l.LastFullVisibleCol, 7);
    EXPECT_EQ(l.FullVisibleBoundaryX, 471);
    EXPECT_EQ(l.GridBoundaryX, 500);
    // Rows 1..10 fit (46 + 10 x 21 = 256 <= 258 + 1).
    EXPECT_EQ(l.LastFullVisibleRow, 10);
}

TEST(QivGridLayout, HeaderColumnsOfPeriodGroups)
{
    TQivGridMetrics m = PeriodGrid();
    m.ColCount = 8; // groups 1..3, 4..6 and the incomplete 7
    EXPECT_EQ(CalcHeaderCol(m, 0), 0);
    EXPECT_EQ(NumInHeader(m, 0), 0);
    EXPECT_EQ(CalcHeaderCol(m, 3), 1);
    EXPECT_EQ(NumInHeader(m, 3), 2);
    EXPECT_EQ(CalcHeaderCol(m, 4), 2);
    EXPECT_EQ(HeaderColCount(m), 4);
    EXPECT_EQ(HeaderColWidth(m, 0), 64);
    EXPECT_EQ(HeaderColWidth(m, 1), 64 + 64 + 1); // only the visible columns 2 and 3
    EXPECT_EQ(HeaderColWidth(m, 2), 3 * 64 + 2);
    EXPECT_EQ(HeaderColWidth(m, 3), 64);
    EXPECT_EQ(HeaderColWidth(m, 4), 1000); // its group lies beyond the last column
}

TEST(QivGridLayout, CellRectAndMouseToCellRoundTrip)
{
    const TQivGridMetrics m = PeriodGrid();
    const TQivGridLayout l = CalcGridLayout(m);
    int checked = 0;
    for (int r = 0; r <= l.LastFullVisibleRow; ++r)
        for (int c = 0; c <= l.LastFullVisibleCol; ++c) {
            const QRect rect = GridCellRect(m, l, c, r);
            if (c >= m.FixedCols && c < m.LeftCol) {
                EXPECT_TRUE(rect.isEmpty()) << "column scrolled out of view: " << c;
                continue;
            }
            ASSERT_FALSE(rect.isEmpty()) << c << "," << r;
            for (QPoint p : {rect.center(), rect.topLeft(), rect.bottomRight()}) {
                int col = -1, row = -1;
                const TQivGridDrawState zone = GridMouseToCell(m, l, p.x(), p.y(), col, row);
                EXPECT_EQ(col, c);
                EXPECT_EQ(row, r);
                EXPECT_EQ(zone.Contains(gdFixed), c < m.FixedCols || r < m.FixedRows);
                EXPECT_FALSE(zone.Contains(gdHeader) || zone.Contains(gdFooter) || zone.Contains(gdIndicator));
            }
            ++checked;
        }
    EXPECT_EQ(checked, 11 * 7);
    // The first scrollable cell starts right after the fixed column.
    EXPECT_EQ(GridCellRect(m, l, 2, 1), QRect(81, 46, 64, 20));
    // A block reaching into hidden columns is clipped to what shows.
    EXPECT_EQ(GridBoxRect(m, l, {1, 1, 3, 1}), QRect(81, 46, 129, 20));
    EXPECT_TRUE(GridBoxRect(m, l, {1, 1, 1, 3}).isEmpty());
}

TEST(QivGridLayout, HitTestOfHeaderFooterAndIndicator)
{
    const TQivGridMetrics m = PeriodGrid();
    const TQivGridLayout l = CalcGridLayout(m);
    struct Case
    {
        int x, y;
        TQivGridDrawState zone;
        int col, row;
    } cases[] = {
        {5, 60, {gdFixed, gdIndicator}, 0, 1},
        {5, 5, {gdFixed, gdHeader, gdIndicator}, 0, 0},
        {20, 5, {gdFixed, gdHeader}, 0, 0},
        {90, 5, {gdFixed, gdHeader}, 1, 0},   // column 2: group 1
        {220, 5, {gdFixed, gdHeader}, 2, 0},  // column 4: group 2
        {220, 270, {gdFixed, gdFooter}, 4, 0},
        {220, 290, {gdFixed, gdFooter}, 4, 1},
        {5, 290, {gdFixed, gdFooter, gdIndicator}, 0, 1},
        {40, 30, {gdFixed}, 0, 0},
        {499, 100, {}, 8, 3},                 // the cut-off column
    };
    for (const Case &k : cases) {
        int col = -1, row = -1;
        const TQivGridDrawState zone = GridMouseToCell(m, l, k.x, k.y, col, row);
        EXPECT_EQ(zone, k.zone) << k.x << "," << k.y;
        EXPECT_EQ(col, k.col) << k.x << "," << k.y;
        EXPECT_EQ(row, k.row) << k.x << "," << k.y;
    }
    // Beyond the last column and row the hit test answers the last ones.
    TQivGridMetrics small = m;
    small.ColCount = 4;
    small.RowCount = 3;
    const TQivGridLayout sl = CalcGridLayout(small);
    int col = -1, row = -1;
    EXPECT_TRUE(GridMouseToCell(small, sl, 490, 200, col, row).IsEmpty());
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 2);
}

TEST(QivGridLayout, LastTopLeftRoundsToPeriodGroups)
{
    TQivGridMetrics m = PeriodGrid();
    m.LeftCol = 1;
    m.ShowIndicator = false;
    m.ClientWidth = 65 + 4 * 65; // the fixed column and four data columns
    const TQivGridLayout l = CalcGridLayout(m);
    // Columns 9..12 would show the last column; 9 lies inside group 7..9, so
    // the view starts at the next group, 10.
    EXPECT_EQ(LastTopLeftCol(m, l, 12), 10);
    // A target in the first group of the grid starts there.
    EXPECT_EQ(LastTopLeftCol(m, l, 2), 1);
    EXPECT_EQ(LastTopLeftRow(m, l, 19), 19 - (l.GridExtentY - l.FixedBoundaryY + 1) / 21 + 1);
}

TEST(QivGridLayout, ScrollScaleOf127Steps)
{
    EXPECT_EQ(ScrollBarPosition(1, 1, 1), 0);
    EXPECT_EQ(ScrollBarPosition(1, 1, 11), 0);
    EXPECT_EQ(ScrollBarPosition(6, 1, 11), 64); // 63.5 rounds up
    EXPECT_EQ(ScrollBarPosition(11, 1, 11), 127);
    EXPECT_EQ(ScrollBarTopLeft(0, 1, 11), 1);
    EXPECT_EQ(ScrollBarTopLeft(64, 1, 11), 6);
    EXPECT_EQ(ScrollBarTopLeft(127, 1, 11), 11);
    EXPECT_EQ(ScrollBarTopLeft(127, 2, 2), 2);
}

TEST(QivGridLayout, SizingBoundaries)
{
    TQivGridMetrics m = PeriodGrid();
    m.LeftCol = 1;
    m.ShowIndicator = false;
    const TQivGridLayout l = CalcGridLayout(m);
    const int afterCol1 = l.FixedBoundaryX + 64; // boundary inside group 1..3
    const int afterCol3 = l.FixedBoundaryX + 3 * 65 - 1;
    // In the fixed rows every boundary grabs its column.
    TQivSizingHit hit = GridSizingHit(m, l, afterCol1 + 1, 30, true, false);
    EXPECT_EQ(hit.State, gsColSizing);
    EXPECT_EQ(hit.Index, 1);
    EXPECT_FALSE(hit.Header);
    // In the header band a boundary inside a group grabs nothing ...
    EXPECT_EQ(GridSizingHit(m, l, afterCol1, 5, true, false).State, gsNormal);
    // ... and the boundary closing the group grabs the header column.
    hit = GridSizingHit(m, l, afterCol3, 5, true, false);
    EXPECT_EQ(hit.State, gsColSizing);
    EXPECT_EQ(hit.Index, 3);
    EXPECT_TRUE(hit.Header);
    // Data cells never size; rows size in the fixed column only.
    EXPECT_EQ(GridSizingHit(m, l, afterCol1, 100, true, true).State, gsNormal);
    hit = GridSizingHit(m, l, 20, l.FixedBoundaryY + 20, true, true);
    EXPECT_EQ(hit.State, gsRowSizing);
    EXPECT_EQ(hit.Index, 1);
}
