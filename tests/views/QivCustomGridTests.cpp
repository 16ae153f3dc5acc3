// Properties, counts, marks, the repaint lock and painting of the grid control.
#include "QivGridTestSupport.h"

#include "views/QivGridBitmaps.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace QivGridTest;

namespace {

// Checks the grid control on its own, without a data window: default values, limits on counts,
// width sharing between column groups, row marks, the repaint lock and painted pixels. MessageOf
// runs an operation and returns the text of the grid's own exception, or an empty string when
// nothing was thrown; other exceptions pass through and fail the test. Handlers set on the grid
// log calls or refuse changes, which makes the order of its questions visible. Painting tests use
// a shown grid and read either the calls to OnDrawCell or the resulting image.
QString MessageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EInvalidGridOperation &e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(QivCustomGrid, Defaults)
{
    TQivDrawGrid grid;
    EXPECT_EQ(grid.ColCount(), 5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.FixedCols(), 1);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.HeaderHeight(), 24);
    EXPECT_EQ(grid.HeaderPeriod(), 1);
    EXPECT_EQ(grid.FooterRowCount(), 2);
    EXPECT_EQ(grid.DefaultColWidth(), 64);
    // Row height is the font height plus the margin above and below: 4 twice gives 8. Raising the
    // margins to 6 below gives 12.
    EXPECT_EQ(grid.DefaultRowHeight(), TQivCustomGrid::AbsoluteFontHeight(grid.font(), &grid) + 8);
    EXPECT_EQ(grid.Margins(), 4);
    EXPECT_EQ(grid.IndicatorWidth(), 15);
    EXPECT_EQ(grid.GridLineWidth(), 1);
    EXPECT_FALSE(grid.ShowIndicator());
    EXPECT_EQ(grid.MarkColor(), QColor(255, 0, 0));
    EXPECT_EQ(grid.Options(), (TQivGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                                               goRangeSelect, goPartSizeSync}));
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.LeftCol(), 1);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.Anchor(), (TGridCoord{1, 1}));
    EXPECT_EQ(grid.GridState(), gsNormal);
    EXPECT_FALSE(grid.EditorMode());
    EXPECT_EQ(grid.InplaceEditor(), nullptr);
    EXPECT_FALSE(grid.HasColWidths());
    EXPECT_EQ(grid.SelectedSize(), 0);
    EXPECT_EQ(grid.ScrollBars(), ssBoth);
    EXPECT_EQ(grid.BorderStyle(), bsSingle);
    EXPECT_TRUE(grid.DefaultDrawing());
    EXPECT_EQ(grid.FooterRowHeights(1), grid.DefaultRowHeight());
    EXPECT_EQ(grid.size(), QSize(5 * 64, 5 * grid.DefaultRowHeight()));
    // Only a lower bound is checked, because other grids alive in the same process share the
    // bitmaps and count as users too.
    EXPECT_GE(TQivGridBitmaps::Users(), 1);

    grid.SetMargins(6);
    EXPECT_EQ(grid.DefaultRowHeight(), TQivCustomGrid::AbsoluteFontHeight(grid.font(), &grid) + 12);
    QFont big = grid.font();
    big.setPixelSize(30);
    grid.setFont(big);
    // The default height follows a font change by itself. A font set in pixels counts with exactly
    // that size, so 30 + 12 = 42.
    EXPECT_EQ(grid.DefaultRowHeight(), 30 + 12);
}

TEST(QivCustomGrid, SharedBitmapsLiveAsLongAsTheirLastGrid)
{
    // Counts are compared with this starting value so that the test does not depend on being the
    // only user of the bitmaps.
    const int before = TQivGridBitmaps::Users();
    {
        TQivDrawGrid a;
        TQivDrawGrid b;
        EXPECT_EQ(TQivGridBitmaps::Users(), before + 2);
        EXPECT_EQ(TQivGridBitmaps::Bitmap(TQivGridBitmaps::CHECKEDBMP).size(), QSize(13, 13));
    }
    EXPECT_EQ(TQivGridBitmaps::Users(), before);
    // The bitmaps are released with the last user, which can be observed only if no other grid was
    // alive at the start.
    if (before == 0) {
        EXPECT_TRUE(TQivGridBitmaps::Bitmap(TQivGridBitmaps::CURRENTBMP).isNull());
    }
}

TEST(QivCustomGrid, CountsAndFixedCounts)
{
    TQivDrawGrid grid;
    grid.SetColCount(0);
    // A count of 0 is raised to 1. The fixed column then has to go, since fixed columns must be
    // fewer than all columns.
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    grid.SetColCount(6);
    EXPECT_EQ(MessageOf([&] { grid.SetFixedCols(6); }), "Fixed column count must be less than column count");
    EXPECT_EQ(MessageOf([&] { grid.SetFixedRows(5); }), "Fixed row count must be less than row count");
    EXPECT_EQ(MessageOf([&] { grid.SetFixedCols(-1); }), "Grid index out of range");
    // Refused calls leave the old values: fixed columns stay at 0 and fixed rows at 1.
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.FixedRows(), 1);
    grid.SetFixedCols(2);
    // The current cell and the left visible column may not lie among the fixed ones, so both move
    // from their old place to column 2.
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(grid.LeftCol(), 2);

    // A count the sizes lists cannot hold is refused and changes nothing.
    EXPECT_EQ(MessageOf([&] { grid.SetRowCount(TQivSizesList::MaxCount + 1); }), "Grid too large for operation");
    EXPECT_EQ(MessageOf([&] { grid.SetColCount(100000); }), "Grid too large for operation");
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColCount(), 6);
    // Six columns have indexes 0 to 5, so 6 is the first one out of range here and in the two
    // calls below.
    EXPECT_EQ(MessageOf([&] { grid.SetColWidths(6, 10); }), "Grid index out of range");
    EXPECT_EQ(MessageOf([&] { grid.SetCol(6); }), "Grid index out of range");
    EXPECT_EQ(MessageOf([&] { grid.SetSelection({0, 0, 6, 1}); }), "Grid index out of range");
}

TEST(QivCustomGrid, ShrinkingKeepsTheCurrentCellInsideEvenWhenEveryCellIsRefused)
{
    TQivDrawGrid grid;
    grid.SetColCount(10);
    grid.SetCol(8);
    // Set only after SetCol(8), which is a selection that this handler would refuse.
    grid.OnSelectCell = [](TQivCustomGrid *, int, int, bool &can) { can = false; };
    grid.SetColCount(4);
    // Column 8 no longer exists among four, so the current cell goes to the last one, 3. The veto
    // cannot prevent this, as the grid would otherwise point outside itself.
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Anchor().X, 3);
    EXPECT_LE(grid.LeftCol(), 3);
}

TEST(QivCustomGrid, RowHeightsFollowTheRowCount)
{
    TQivDrawGrid grid;
    const int def = grid.DefaultRowHeight();
    for (int r = 0; r < 5; ++r)
        grid.SetRowHeights(r, 30 + r);
    grid.SetRowCount(8);
    EXPECT_EQ(grid.RowHeights(3), 33);
    EXPECT_EQ(grid.RowHeights(4), def); // the last old row is reset with the new ones
    EXPECT_EQ(grid.RowHeights(7), def);
    grid.SetDefaultRowHeight(def + 5);
    // A new default height discards the heights set row by row; there is no merging of the two.
    EXPECT_FALSE(grid.HasRowHeights());
    EXPECT_EQ(grid.RowHeights(0), def + 5);
}

TEST(QivCustomGrid, PartSizeSyncSpreadsWidthsAcrossGroups)
{
    TQivDrawGrid grid;
    grid.SetColCount(12);
    grid.SetHeaderPeriod(3);
    // Groups start after the fixed column: 1 to 3, 4 to 6, 7 to 9, then 10 and 11. Column 5 is
    // second in its group, so 2, 8 and 11 take the width as well.
    grid.SetColWidths(5, 80);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(grid.ColWidths(c), (c == 2 || c == 5 || c == 8 || c == 11) ? 80 : 64) << c;
    grid.SetColWidths(0, 30);
    // The fixed column belongs to no group, so its width is neither spread nor taken from another
    // column.
    EXPECT_EQ(grid.ColWidths(0), 30);
    EXPECT_EQ(grid.ColWidths(3), 64);

    // Without the option a width stays with its column; switching the option
    // on copies the first group's widths to every group.
    grid.SetOptions(grid.Options() - TQivGridOptions{goPartSizeSync});
    grid.SetColWidths(1, 50);
    EXPECT_EQ(grid.ColWidths(4), 64);
    grid.SetOptions(grid.Options() + TQivGridOptions{goPartSizeSync});
    // The first group is the model: column 1 has 50, which overwrites the 64 of columns 4, 7 and
    // 10. The 80 from before already matched in each group.
    for (int c : {1, 4, 7, 10})
        EXPECT_EQ(grid.ColWidths(c), 50) << c;
    for (int c : {2, 5, 8, 11})
        EXPECT_EQ(grid.ColWidths(c), 80) << c;

    grid.SetHeaderPeriod(0); // a period of no columns would divide by zero
    EXPECT_EQ(grid.HeaderPeriod(), 1);
}

TEST(QivCustomGrid, HeaderColumnWidthScalesItsGroup)
{
    TQivDrawGrid grid;
    grid.SetColCount(8);
    grid.SetHeaderPeriod(3);
    // Synchronised widths are turned off so that scaling one group leaves the others alone, as the
    // check on column 4 shows.
    grid.SetOptions(grid.Options() - TQivGridOptions{goPartSizeSync});
    grid.SetColWidths(1, 40);
    grid.SetColWidths(2, 80);
    grid.SetColWidths(3, 120);
    // The header cell covers 40 + 80 + 120 plus the two lines between the columns, 242 in all.
    EXPECT_EQ(grid.HeaderColWidths(1), 242);
    // Writing back the width it reads changes nothing.
    grid.SetHeaderColWidths(1, 242);
    EXPECT_EQ(grid.ColWidths(1), 40);
    EXPECT_EQ(grid.ColWidths(2), 80);
    EXPECT_EQ(grid.ColWidths(3), 120);
    // Twice the width doubles every column (the two inner lines stay).
    grid.SetHeaderColWidths(1, 482);
    // The two lines are taken off before scaling: (482 - 2) / 240 = 2, so 40, 80 and 120 become
    // 80, 160 and 240.
    EXPECT_EQ(grid.ColWidths(1), 80);
    EXPECT_EQ(grid.ColWidths(2), 160);
    EXPECT_EQ(grid.ColWidths(3), 240);
    EXPECT_EQ(grid.ColWidths(4), 64);
    // Eight columns with one fixed give header columns 0 to 3: the fixed one, two full groups and
    // a last one holding column 7 alone.
    EXPECT_EQ(MessageOf([&] { grid.SetHeaderColWidths(4, 10); }), "Grid index out of range");
    // Columns of width 0 share the new width evenly.
    grid.SetColWidths(7, 0);
    grid.SetHeaderColWidths(3, 50);
    // A width of 0 offers no proportion to scale by. The last header column has a single member
    // and no inner line, so it receives all 50.
    EXPECT_EQ(grid.ColWidths(7), 50);
}

TEST(QivCustomGrid, RowMarksAndTheirProtocol)
{
    TQivDrawGrid grid;
    grid.SetRowCount(6);
    std::vector<QString> log;
    bool canBeMarked = true;
    bool allowChange = true;
    grid.OnRowCanBeMarked = [&](TQivCustomGrid *, int row, bool &can) {
        log.push_back(QStringLiteral("can %1").arg(row));
        can = canBeMarked;
    };
    grid.OnRowMarkChange = [&](TQivCustomGrid *, int row, bool &allow) {
        log.push_back(QStringLiteral("change %1").arg(row));
        allow = allowChange;
    };
    grid.OnRowMarkChanged = [&](TQivCustomGrid *, int row, bool marked) {
        log.push_back(QStringLiteral("changed %1 %2").arg(row).arg(marked));
    };
    grid.SetSelectedRows(2, true); // the first mark allocates the arrays
    EXPECT_TRUE(grid.SelectedRows(2));
    // The size is that of the mark array, one entry per row, and not the number of marked rows.
    EXPECT_EQ(grid.SelectedSize(), 6);
    // The order is fixed: may the row be marked, is the change allowed, then the notice that it
    // happened. A refusal cuts the sequence short at that point.
    EXPECT_EQ(log, (std::vector<QString>{"can 2", "change 2", "changed 2 1"}));

    // A row that may not be marked stays unmarked without being asked ...
    log.clear();
    canBeMarked = false;
    grid.SetSelectedRows(3, true);
    EXPECT_FALSE(grid.SelectedRows(3));
    EXPECT_EQ(log, (std::vector<QString>{"can 3"}));
    // ... but a marked one can still be unmarked, subject to the veto.
    log.clear();
    allowChange = false;
    grid.SetSelectedRows(2, false);
    EXPECT_TRUE(grid.SelectedRows(2));
    // The first question is asked on unmarking too, but its refusal is ignored there; only the
    // second one can keep the mark.
    EXPECT_EQ(log, (std::vector<QString>{"can 2", "change 2"}));
    allowChange = true;
    grid.SetSelectedRows(2, false);
    EXPECT_FALSE(grid.SelectedRows(2));
    EXPECT_EQ(MessageOf([&] { grid.SetSelectedRows(6, true); }), "Grid index out of range");
    // Reading a row out of range answers false, while writing one throws, as the line above shows.
    EXPECT_FALSE(grid.SelectedRows(60));

    // With the indicator shown, a new row count clears every mark; a new
    // column count keeps them; hiding the indicator frees them.
    canBeMarked = true;
    grid.SetShowIndicator(true);
    grid.SetSelectedRows(4, true);
    grid.SetSelectedFooters(1, true);
    grid.SetColCount(9);
    EXPECT_TRUE(grid.SelectedRows(4));
    EXPECT_TRUE(grid.SelectedFooters(1));
    grid.SetRowCount(7);
    EXPECT_FALSE(grid.SelectedRows(4));
    // The array is still there after the row count changed, now with 7 entries and no mark set.
    EXPECT_EQ(grid.SelectedSize(), 7);
    grid.SetShowIndicator(false);
    EXPECT_EQ(grid.SelectedSize(), 0);
    EXPECT_FALSE(grid.SelectedFooters(1));
}

TEST(QivCustomGrid, RepaintLockSuppressesPaintingUntilTheLastEndUpdate)
{
    auto grid = ShownGrid(300, 200);
    int drawn = 0;
    grid->OnDrawCell = [&](TQivCustomGrid *, int, int, const QRect &, TQivGridDrawState) { ++drawn; };
    // repaint() draws at once, unlike update(), so the counter can be read on the next line. This
    // first pass proves that the handler is reached at all; otherwise the zero below would mean
    // nothing.
    grid->viewport()->repaint();
    ASSERT_GT(drawn, 0);
    drawn = 0;
    grid->BeginUpdate();
    grid->BeginUpdate();
    grid->viewport()->repaint();
    // Locks are counted: two BeginUpdate calls need two EndUpdate calls, and after this one the
    // count is still 1, so painting stays off.
    grid->EndUpdate();
    grid->viewport()->repaint();
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(grid->UpdateLockCount(), 1);
    grid->EndUpdate();
    QApplication::processEvents();
    grid->viewport()->repaint();
    EXPECT_GT(drawn, 0);
}

TEST(QivCustomGrid, DrawStatesAndRowLevelIndentation)
{
    auto grid = ShownGrid(500, 260);
    grid->SetColCount(8);
    grid->SetRowCount(6);
    grid->SetHeaderPeriod(3);
    grid->SetShowIndicator(true);
    // Row 2 gets level 2 and the others -1, which stands for no indentation.
    grid->OnGetRowLevel = [](TQivCustomGrid *, int row, int &level) { level = row == 2 ? 2 : -1; };
    grid->OnCanExpanded = [](TQivCustomGrid *, int row, bool &can) { can = row == 2; };
    struct Drawn
    {
        int col, row;
        QRect rect;
        TQivGridDrawState state;
    };
    std::vector<Drawn> cells;
    grid->OnDrawCell = [&](TQivCustomGrid *, int c, int r, const QRect &rect, TQivGridDrawState s) {
        cells.push_back({c, r, rect, s});
    };
    grid->viewport()->repaint();
    // Header, footer and data cells can share the same column and row numbers, so the zone flags
    // decide which is meant; * is the intersection of two sets. The result points into cells and
    // is good only until another painting appends to it.
    auto find = [&](int c, int r, TQivGridDrawState zone) -> const Drawn * {
        for (const Drawn &d : cells)
            if (d.col == c && d.row == r && (d.state * TQivGridDrawState{gdHeader, gdFooter, gdIndicator}) == zone)
                return &d;
        return nullptr;
    };
    // The header shows its columns: 0, then the groups 1..3, 4..6 and 7.
    for (int h = 0; h < 4; ++h)
        EXPECT_NE(find(h, 0, {gdHeader}), nullptr) << h;
    // The header numbers its cells by group and not by column, so its last cell is 3.
    EXPECT_EQ(find(4, 0, {gdHeader}), nullptr);
    const Drawn *group = find(1, 0, {gdHeader});
    ASSERT_NE(group, nullptr);
    // Three default columns and the two lines between them, 194 pixels.
    EXPECT_EQ(group->rect.width(), 3 * 64 + 2);
    EXPECT_TRUE(group->state.Contains(gdFixed));
    EXPECT_FALSE(group->state.Contains(gdSelected));
    // Footer rows 0 and 1; the current cell is focused and selected.
    EXPECT_NE(find(2, 1, {gdFooter}), nullptr);
    const Drawn *current = find(1, 1, {});
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->state.Contains(gdFocused));
    EXPECT_TRUE(current->state.Contains(gdSelected));
    EXPECT_FALSE(current->state.Contains(gdFixed));
    // Indicator cells are painted by the grid, not handed to the owner.
    EXPECT_EQ(find(0, 1, {gdIndicator}), nullptr);
    // Level 2 with a button: 15 for the indent and 15 for the button.
    const QRect nameCell = grid->CellRect(0, 2);
    const Drawn *level = find(0, 2, {});
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->rect.left(), nameCell.left() + 30);
    const Drawn *plain = find(0, 3, {});
    ASSERT_NE(plain, nullptr);
    // A row without a level is handed its full cell rectangle; only an indented row gets a
    // narrower one.
    EXPECT_EQ(plain->rect, grid->CellRect(0, 3));
    // The plus box is drawn in white and black on the row's left.
    const QImage img = Painted(*grid);
    // The box starts after the 15 pixels of indent plus 2 and is searched over a width of 13 and
    // the whole row height, so its vertical place does not matter.
    const QRect button(nameCell.left() + 15 + 2, nameCell.top(), 13, nameCell.height());
    EXPECT_GT(CountPixels(img, button, qRgb(255, 255, 255)), 8);
    EXPECT_GT(CountPixels(img, button, qRgb(0, 0, 0)), 8);
}

TEST(QivCustomGrid, SilverGridDrawsGreyDataLines)
{
    auto grid = ShownGrid(500, 200);
    const QRect cell = grid->CellRect(2, 2);
    grid->SetColor(QColor(0xC0, 0xC0, 0xC0));
    QImage img = Painted(*grid);
    // The pixel just right of the cell belongs to the grid line, and the mask removes the alpha
    // byte. Lines are normally 0xC0C0C0 and would vanish on a background of that colour, so the
    // grid darkens them.
    EXPECT_EQ(img.pixel(cell.right() + 1, cell.center().y()) & 0xFFFFFF, 0x808080u);
    grid->SetColor(Qt::white);
    img = Painted(*grid);
    EXPECT_EQ(img.pixel(cell.right() + 1, cell.center().y()) & 0xFFFFFF, 0xC0C0C0u);
    // The area beyond the last column takes the fixed colour.
    const QRect last = grid->CellRect(4, 2);
    // Five columns of 64 take about 320 of the 500 pixels, so a point 5 pixels past the last one
    // is in the empty area even though the grid itself is white.
    EXPECT_EQ(img.pixel(last.right() + 5, last.center().y()) & 0xFFFFFF, grid->FixedColor().rgb() & 0xFFFFFF);
}
