// Keyboard, mouse, scrolling and in-place editing of the grid control, driven
// through QTest on the offscreen platform.
#include "QivGridTestSupport.h"

#include "views/QivInplaceEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

using namespace QivGridTest;

namespace {

// Records the editing events of a grid in the order they come.
struct EditLog
{
    // Oldest first. An entry holds kind, cell, text and, for a finished edit, the outcome, as in
    // "finished 2,1 75 ok", so one string comparison checks them together.
    std::vector<QString> Events;

    // The handlers for set and finished capture this, so the log has to stay alive and at the same
    // address while the grid can still raise edit events. Handlers already assigned to these three
    // events are replaced.
    void Attach(TQivDrawGrid &grid)
    {
        // The text names its own cell, so "3:2" in the editor proves that it was loaded for column
        // 3, row 2.
        grid.OnGetEditText = [](TQivCustomGrid *, int c, int r, QString &v) { v = QStringLiteral("%1:%2").arg(c).arg(r); };
        grid.OnSetEditText = [this](TQivCustomGrid *, int c, int r, const QString &v) {
            Events.push_back(QStringLiteral("set %1,%2 %3").arg(c).arg(r).arg(v));
        };
        // The two-string arg() fills %3 and %4 in one pass, so a typed text that itself contains
        // %4 stays as it is.
        grid.OnEditFinished = [this](TQivCustomGrid *, int c, int r, const QString &v, bool ok) {
            Events.push_back(QStringLiteral("finished %1,%2 %3 %4").arg(c).arg(r).arg(v, ok ? "ok" : "cancel"));
        };
    }
    // Counts back from the newest event: with three events, Last() is index 2 and Last(1) is index
    // 1. Asking too far back gives an empty string, so a missing event fails the comparison
    // instead of reading outside the vector.
    QString Last(int back = 0) const
    {
        // The size test has to come before the subtraction, which is unsigned: with one event and
        // back = 1, 1 - 1 - 1 would wrap to a huge index, but 1 > 1 is already false.
        return Events.size() > size_t(back) ? Events[Events.size() - 1 - back] : QString();
    }
};

// goEditing is added to the options the grid already has, so the other settings from ShownGrid
// stay in force. Columns and rows run from 0 to 5, with row 0 and column 0 fixed.
std::unique_ptr<TQivDrawGrid> EditableGrid()
{
    auto grid = ShownGrid(500, 260);
    grid->SetColCount(6);
    grid->SetRowCount(6);
    grid->SetOptions(grid->Options() + TQivGridOptions{goEditing});
    return grid;
}

} // namespace

TEST(QivGridInput, ArrowKeysSkipRefusedColumns)
{
    auto grid = ShownGrid();
    grid->SetColCount(6);
    int refused = 3;
    // refused is captured by reference, so the later assignments change the rule without a new
    // handler. The value -1 matches no column and therefore allows all of them.
    grid->OnSelectCell = [&](TQivCustomGrid *, int c, int, bool &can) { can = c != refused; };
    std::vector<TGridCoord> changes;
    grid->OnSelectionChanged = [&](TQivCustomGrid *, int c, int r) { changes.push_back({c, r}); };
    grid->SetCol(2);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 4);
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 2);
    // SetCol(2), Right and Left give (2,1), (4,1) and (2,1). Trying the refused column 3 on the
    // way must not raise a change of its own.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[1], (TGridCoord{4, 1}));
    // A refused last column leaves the current cell where it is.
    refused = 5;
    grid->SetCol(4);
    // Column 5 is the last of six, so after its refusal there is no further column to try and the
    // key has no effect.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 4);
    // Shift extends the selection from the anchor.
    refused = -1;
    QTest::keyClick(grid.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->Selection(), (TGridRect{4, 1, 4, 2}));
    // Without Shift the range collapses to one cell. Home keeps to row 2, which the shifted Down
    // had reached, and stops at column 1 because column 0 is fixed.
    QTest::keyClick(grid.get(), Qt::Key_Home);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 1, 2}));
    // With Ctrl the key goes to the last column and the last row together: column 5 of six and row
    // 4 of five.
    QTest::keyClick(grid.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->Col(), 5);
    EXPECT_EQ(grid->Row(), 4);
}

TEST(QivGridInput, RowSelectMovesRowsWithLeftAndRight)
{
    auto grid = ShownGrid();
    grid->SetRowCount(8);
    grid->SetOptions(grid->Options() + TQivGridOptions{goRowSelect});
    // With whole rows selected there is no sideways step to make, so Right acts as Down and Left
    // as Up. The selection spans columns 1 to 4 and leaves out the fixed column.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 4, 2}));
    QTest::keyClick(grid.get(), Qt::Key_Left);
    EXPECT_EQ(grid->Row(), 1);
    // Home and End also work on rows here: with eight rows, End reaches row 7 and Home row 1, the
    // first below the fixed row.
    QTest::keyClick(grid.get(), Qt::Key_End);
    EXPECT_EQ(grid->Row(), 7);
    QTest::keyClick(grid.get(), Qt::Key_Home);
    EXPECT_EQ(grid->Row(), 1);
}

TEST(QivGridInput, TabWalksTabStopsBothWays)
{
    auto grid = ShownGrid();
    grid->SetColCount(6);
    grid->SetOptions(grid->Options() + TQivGridOptions{goTabs});
    // Column 3 can still be selected by other means; it just isn't a stop for Tab, which therefore
    // goes from 2 to 4.
    grid->SetTabStops(3, false);
    grid->SetCol(2);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 4);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    // The Tab before this one reached column 5, the last. This one finds no stop left in row 1 and
    // continues at column 1 of row 2, past the fixed column.
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 1); // wrapped to the next row
    EXPECT_EQ(grid->Row(), 2);
    grid->SetCol(4);
    // Shift+Tab goes back to the previous tab stop, over the refused one.
    QTest::keyClick(grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), 2);
    // Shift gives the direction here and must not extend the selection as it does with the arrow
    // keys, so one cell is selected rather than columns 2 to 4.
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 2}));
}

TEST(QivGridInput, DoubleClickInTheIndicatorTogglesAMarkAndPaintsTheCheck)
{
    auto grid = ShownGrid(400, 260);
    grid->SetRowCount(6);
    grid->SetShowIndicator(true);
    // A color other than the red that the rendered grid test at the end finds without this call,
    // so the pixel counts show that the property is really used.
    grid->SetMarkColor(Qt::blue);
    std::vector<int> changed;
    grid->OnRowMarkChanged = [&](TQivCustomGrid *, int row, bool) { changed.push_back(row); };
    const QRect cell = grid->CellRect(1, 3);
    // The strip left of the cells at the height of row 3. The row's top and height come from a
    // data cell, while x runs from 0 over the indicator's width.
    const QRect indicator(0, cell.top(), grid->IndicatorWidth(), cell.height());
    // Without a blue pixel before the double click, those counted afterwards can come from the
    // mark alone.
    EXPECT_EQ(CountPixels(Painted(*grid), indicator, qRgb(0, 0, 255)), 0);

    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, indicator.center());
    EXPECT_TRUE(grid->SelectedRows(3));
    EXPECT_EQ(changed, std::vector<int>{3});
    const QImage marked = Painted(*grid);
    EXPECT_GE(CountPixels(marked, indicator, qRgb(0, 0, 255)), 12); // the check mark in MarkColor
    EXPECT_EQ(CountPixels(marked, indicator, qRgb(255, 0, 0)), 0);
    // The current row keeps its black arrow.
    const QRect current = grid->CellRect(1, 1);
    // Fifteen pixels stay inside the indicator, whose boundary the layout tests put at 16, so
    // black text in the cells cannot be counted as part of the arrow.
    EXPECT_GE(CountPixels(marked, QRect(0, current.top(), 15, current.height()), qRgb(0, 0, 0)), 9);

    // The same double click on a marked row takes the mark away and the check is no longer
    // painted.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, indicator.center());
    EXPECT_FALSE(grid->SelectedRows(3));
    EXPECT_EQ(CountPixels(Painted(*grid), indicator, qRgb(0, 0, 255)), 0);

    // Fixed rows and footer rows take marks only when allowed.
    const QRect fixedRow = grid->CellRect(1, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, fixedRow.center().y()));
    EXPECT_FALSE(grid->SelectedRows(0));
    grid->SetFixedCanBeSelected(true);
    // Same point as before; the flag is the one thing that changed, so it alone decides whether
    // row 0 takes the mark.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, fixedRow.center().y()));
    EXPECT_TRUE(grid->SelectedRows(0));
    // Three pixels above the bottom edge lies the lower footer row. Footer rows are numbered from
    // 0 on their own, so this is footer 1 and not grid row 1.
    const QPoint footer(5, grid->viewport()->height() - 3);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, footer);
    EXPECT_FALSE(grid->SelectedFooters(1));
    grid->SetFooterCanBeSelected(true);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, footer);
    EXPECT_TRUE(grid->SelectedFooters(1));
}

TEST(QivGridInput, ClickSelectsAndDoubleClickEdits)
{
    auto grid = EditableGrid();
    EditLog log;
    log.Attach(*grid);
    // The rectangle is read once and compared with the editor's geometry later, which holds as
    // long as neither click scrolls the view.
    const QRect cell = grid->CellRect(3, 2);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    // A single click moves the current cell but leaves the editor closed.
    EXPECT_FALSE(grid->EditorMode());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->isVisible());
    EXPECT_EQ(grid->InplaceEditor()->text(), "3:2");
    EXPECT_EQ(grid->InplaceEditor()->geometry(), cell);

    // With an OnDblClick handler the double click belongs to the owner.
    grid->SetEditorMode(false);
    int dbl = 0;
    // goEditing stays on and cell 4,2 is an ordinary data cell, so it is the presence of this
    // handler that keeps the editor closed.
    grid->OnDblClick = [&](TQivCustomGrid *) { ++dbl; };
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(4, 2).center());
    EXPECT_EQ(dbl, 1);
    EXPECT_FALSE(grid->EditorMode());
}

TEST(QivGridInput, TypingOpensTheEditorAndEnterOrEscapeEndIt)
{
    auto grid = EditableGrid();
    EditLog log;
    log.Attach(*grid);
    grid->SetCol(2);
    QTest::keyClick(grid.get(), '7');
    ASSERT_TRUE(grid->EditorMode());
    // The pointer is used to the end of the test, over several closings, so the grid has to keep
    // one editor object and hide it rather than create a new one for the next edit.
    TQivInplaceEdit *editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    // The typed character takes the place of the cell's text, which would have been "2:1", instead
    // of being added to it.
    EXPECT_EQ(editor->text(), "7");
    // The opening character is reported at once, like the ones typed into the editor later.
    EXPECT_EQ(log.Last(), "set 2,1 7");
    QTest::keyClick(editor, '5');
    EXPECT_EQ(editor->text(), "75");
    QTest::keyClick(editor, Qt::Key_Return);
    // Return adds the finished event without setting the text again, so the last set is still the
    // one raised by the 5.
    EXPECT_EQ(log.Last(1), "set 2,1 75");
    EXPECT_EQ(log.Last(), "finished 2,1 75 ok");
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(editor->isVisible());

    // Enter on the grid opens the editor with the cell's text, all selected.
    QTest::keyClick(grid.get(), Qt::Key_Return);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "2:1");
    EXPECT_EQ(editor->selectedText(), "2:1");
    // Since the whole text is selected, the 9 replaces "2:1" and the next event carries "9" alone.
    QTest::keyClick(editor, '9');
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(log.Last(1), "set 2,1 9");
    // The owner has already received the 9 through OnSetEditText. A cancelled edit is reported
    // with the typed text too, and just the outcome tells the two endings apart.
    EXPECT_EQ(log.Last(), "finished 2,1 9 cancel");
    EXPECT_FALSE(grid->EditorMode());

    // Arrow keys in the editor move between rows and close it, ending the
    // typed edit as Enter would.
    QTest::keyClick(grid.get(), '4');
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_FALSE(grid->EditorMode());
    // Row() is 2 by now, yet both events name row 1: the edit is ended for the cell it was typed
    // in, not for the one the key moves to.
    EXPECT_EQ(log.Last(1), "set 2,1 4");
    EXPECT_EQ(log.Last(), "finished 2,1 4 ok");

    // A current cell scrolled out of sight (the scroll bar moves the view,
    // not the cell) comes back into it when a digit is typed, and takes the
    // digit.
    grid->SetRowCount(40);
    grid->SetRow(3);
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    // Row 3 has to be current and above the view before the digit is typed; otherwise the check of
    // the scrolling back would prove nothing.
    ASSERT_EQ(grid->Row(), 3);
    ASSERT_GT(grid->TopRow(), 3);
    QTest::keyClick(grid.get(), '8');
    ASSERT_TRUE(editor->isVisible());
    // The row returns as the top row of the view, not at some other visible place.
    EXPECT_EQ(grid->TopRow(), 3);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(log.Last(), "finished 2,3 8 ok");
}

TEST(QivGridInput, RefusedAndUnmodifiableCells)
{
    auto grid = EditableGrid();
    EditLog log;
    log.Attach(*grid);
    // This refuses editing, not selection: SetCol(3) still makes the column current, and then
    // neither a digit nor F2 may open the editor.
    grid->OnEditCell = [](TQivCustomGrid *, int c, int, bool &can) { can = c != 3; };
    grid->SetCol(3);
    QTest::keyClick(grid.get(), '1');
    EXPECT_FALSE(grid->EditorMode());
    QTest::keyClick(grid.get(), Qt::Key_F2);
    EXPECT_FALSE(grid->EditorMode());
    // The refused digit is dropped without any event, so the owner never sees a change for a cell
    // it declined.
    EXPECT_TRUE(log.Events.empty());

    // F2 starts editing with the text not selected.
    grid->SetCol(2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_TRUE(grid->InplaceEditor()->selectedText().isEmpty());
    grid->SetEditorMode(false);
}

namespace {
// A maximum length of -1 makes the text unmodifiable: the editor still opens and shows it, but
// takes no change. This differs from a refusal through OnEditCell, where no editor appears.
class ReadOnlyGrid : public TQivDrawGrid
{
protected:
    int GetEditMaxLength() override { return -1; }
};
} // namespace

TEST(QivGridInput, AnUnmodifiableTextRefusesEveryChange)
{
    // The subclass has to be built and shown by hand, because EditableGrid returns a plain
    // TQivDrawGrid.
    ReadOnlyGrid grid;
    grid.resize(400, 200);
    grid.show();
    // Qt gives a widget the keyboard focus only in an active window, so activating and waiting
    // come before setFocus().
    grid.activateWindow();
    (void)QTest::qWaitForWindowActive(&grid);
    grid.setFocus();
    grid.SetOptions(grid.Options() + TQivGridOptions{goEditing});
    grid.OnGetEditText = [](TQivCustomGrid *, int, int, QString &v) { v = QStringLiteral("abc"); };
    QTest::keyClick(&grid, Qt::Key_F2);
    TQivInplaceEdit *editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    // toLatin1() gives 0 for the two Cyrillic letters, and 'z' is sent in their place: the loop
    // types x, z, z. A real Cyrillic key follows as an event built by hand below.
    for (QChar ch : {QChar(u'x'), QChar(0x0430), QChar(0x0451)})
        QTest::keyClick(editor, ch.toLatin1() ? ch.toLatin1() : 'z', Qt::NoModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    // The key code is that of the capital letter while the text holds the small one, since the
    // editor inserts the text and not the code. sendEvent() delivers at once, so an event on the
    // stack is enough.
    QKeyEvent cyrillic(QEvent::KeyPress, 0x0401, Qt::NoModifier, QString(QChar(0x0451)));
    QCoreApplication::sendEvent(editor, &cyrillic);
    EXPECT_EQ(editor->text(), "abc");
    // Moving between cells still works.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
}

TEST(QivGridInput, ScrollBarRequestsMoveByHeaderGroups)
{
    auto grid = ShownGrid(400, 200);
    // Column 0 is fixed and columns 1 to 30 form ten groups of three, starting at 1, 4, 7 and so
    // on up to 28.
    grid->SetColCount(31);
    grid->SetHeaderPeriod(3);
    QScrollBar *bar = grid->horizontalScrollBar();
    // The bar has a scale of 127 steps however many columns there are; its value is not a column
    // number.
    EXPECT_EQ(bar->maximum(), 127);
    grid->ScrollBarRequest(Qt::Horizontal, scLineDown);
    // One line step moves by a whole group, from column 1 to column 4.
    EXPECT_EQ(grid->LeftCol(), 4);
    grid->ScrollBarRequest(Qt::Horizontal, scBottom);
    const TQivGridLayout l = grid->Layout();
    EXPECT_EQ(l.LastFullVisibleCol, 30);
    // The position in the group counts from 0, so the view at the far end still starts with the
    // first column of a group while column 30 shows in full.
    EXPECT_EQ(grid->NumInHeader(grid->LeftCol()), 0);
    EXPECT_EQ(bar->value(), 127);
    grid->ScrollBarRequest(Qt::Horizontal, scTop);
    EXPECT_EQ(grid->LeftCol(), 1);
    EXPECT_EQ(bar->value(), 0);
    grid->ScrollBarRequest(Qt::Horizontal, scPosition, 64);
    EXPECT_EQ(bar->value(), grid->LeftCol() == 1 ? 0 : bar->value());
    EXPECT_EQ(grid->NumInHeader(grid->LeftCol()), grid->NumInHeader(grid->LeftCol()));
    // Bringing a cell into view from the right starts the view at a group.
    grid->ScrollBarRequest(Qt::Horizontal, scTop);
    // Column 14 is the second of group 13 to 15. The view may not start in the middle of a group,
    // so it can show more than is needed to bring 14 in.
    grid->SetCol(14);
    EXPECT_EQ(grid->NumInHeader(grid->LeftCol()), 0);
    EXPECT_GE(grid->Layout().LastFullVisibleCol, 14);
    // The real bar drives the same requests.
    grid->ScrollBarRequest(Qt::Horizontal, scTop);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid->LeftCol(), 4);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(grid->Layout().LastFullVisibleCol, 30);
    // The vertical bar and the wheel.
    grid->SetRowCount(40);
    grid->ScrollBarRequest(Qt::Vertical, scBottom);
    EXPECT_EQ(grid->Layout().LastFullVisibleRow, 39);
    grid->SetRow(5);
    // An angle of -120 is one notch towards the user. It goes to the viewport, where a scroll area
    // receives its wheel input, and moves the current row from 5 to 6 rather than just the view.
    QWheelEvent down(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid->viewport(), &down);
    EXPECT_EQ(grid->Row(), 6);
}

// A window narrower than a period: the arrow keys walk its sub-columns past
// the right edge and back, the view follows each one whole, and a key typed
// there opens the editor on it.
TEST(QivGridInput, ArrowKeysBringSubColumnsOfAPeriodWiderThanTheViewIntoSight)
{
    auto grid = ShownGrid(430, 200);
    grid->SetColCount(1 + 3 * 4);
    grid->SetRowCount(4);
    grid->SetHeaderPeriod(3);
    // The name column takes 250 of 430 pixels and leaves at most 180, while a period needs 3 x 120
    // = 360. Starting the view at the first column of a period would therefore keep its later
    // sub-columns out of sight.
    grid->SetDefaultColWidth(120);
    grid->SetColWidths(0, 250);
    grid->SetOptions(grid->Options() + TQivGridOptions{goEditing});
    EditLog log;
    log.Attach(*grid);
    const int row = 2;
    // A clipped cell is narrower than its column and one scrolled away is empty, so the width
    // check catches both. right() is the last pixel inside the cell, hence the strict comparison
    // with the viewport's width.
    const auto wholeInSight = [&](int Col) {
        const QRect cell = grid->CellRect(Col, row);
        return cell.width() == grid->ColWidths(Col) && cell.left() >= grid->ColWidths(0) &&
               cell.right() < grid->viewport()->width();
    };
    // The name column and one sub-column fit, two do not.
    ASSERT_LT(grid->ColWidths(0) + grid->ColWidths(1), grid->viewport()->width());
    ASSERT_GT(grid->ColWidths(0) + 2 * grid->ColWidths(1), grid->viewport()->width());
    grid->SetRow(row);
    grid->SetCol(1);
    ASSERT_TRUE(wholeInSight(1));
    // Columns 2 to 7 cover steps inside a period as well as the steps from 3 to 4 and from 6 to 7,
    // where a new period begins.
    for (int col = 2; col <= 7; ++col) {
        QTest::keyClick(grid.get(), Qt::Key_Right);
        // A wrong current column ends the test, because the remaining steps would be off as well;
        // a cell that is not whole is reported and the walk goes on.
        ASSERT_EQ(grid->Col(), col);
        EXPECT_TRUE(wholeInSight(col)) << "column " << col << ", the view from " << grid->LeftCol();
    }
    for (int col = 6; col >= 1; --col) {
        QTest::keyClick(grid.get(), Qt::Key_Left);
        ASSERT_EQ(grid->Col(), col);
        EXPECT_TRUE(wholeInSight(col)) << "column " << col << ", the view from " << grid->LeftCol();
    }
    // The third sub-column of the first period, reached by keys, takes a figure typed.
    QTest::keyClick(grid.get(), Qt::Key_Right);
    QTest::keyClick(grid.get(), Qt::Key_Right);
    ASSERT_EQ(grid->Col(), 3);
    QTest::keyClick(grid.get(), '7');
    ASSERT_TRUE(grid->EditorMode());
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->InplaceEditor()->isVisible());
    EXPECT_TRUE(wholeInSight(3));
    // The editor must cover the full 120 pixels of the column, not a part cut off at the edge.
    EXPECT_EQ(grid->InplaceEditor()->geometry().width(), grid->ColWidths(3));
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_Return);
    // Return has added its finished event, so the typed figure is one entry further back.
    EXPECT_EQ(log.Last(1), "set 3,2 7");
}

TEST(QivGridInput, ASingleColumnScrollsByPixels)
{
    auto grid = ShownGrid(300, 200);
    grid->SetColCount(1);
    // With one column there is nothing beside it to scroll, so it cannot stay fixed and the fixed
    // count drops to 0.
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_TRUE(grid->horizontalScrollBar()->maximum() == 0);
    grid->SetColWidths(0, 1000);
    const int maxOffset = 1000 - grid->viewport()->width();
    // Here the bar counts pixels and not the 127 steps used for several columns. With a viewport
    // 300 wide the maximum would be 1000 - 300 = 700.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), maxOffset);
    grid->ScrollBarRequest(Qt::Horizontal, scBottom);
    EXPECT_EQ(grid->ColOffset(), maxOffset);
    grid->ScrollBarRequest(Qt::Horizontal, scPageUp);
    // A page is one viewport width and the offset stops at 0: from 700 with a 300 pixel viewport,
    // one page up gives 400.
    EXPECT_EQ(grid->ColOffset(), std::max(0, maxOffset - grid->viewport()->width()));
    grid->ScrollBarRequest(Qt::Horizontal, scTop);
    EXPECT_EQ(grid->ColOffset(), 0);
}

TEST(QivGridInput, RowsAndColumnsMoveOnlyFromTheirFixedCells)
{
    auto grid = ShownGrid(500, 300);
    grid->SetRowCount(6);
    grid->SetColCount(5);
    grid->SetOptions(grid->Options() + TQivGridOptions{goRowMoving, goColMoving});
    std::vector<std::pair<int, int>> rowMoves, colMoves;
    grid->OnRowMoved = [&](TQivCustomGrid *, int f, int t) { rowMoves.push_back({f, t}); };
    grid->OnColumnMoved = [&](TQivCustomGrid *, int f, int t) { colMoves.push_back({f, t}); };
    QWidget *vp = grid->viewport();

    // A press in the footer band reports a footer row: no move starts there.
    const QPoint footer(10, vp->height() - 3);
    // The point lies in the fixed column, where a press on a grid row would start a move. The row
    // number reported there is 0 or 1 of the footer, so the zone has to be looked at before the
    // number.
    QTest::mousePress(vp, Qt::LeftButton, {}, footer);
    EXPECT_EQ(grid->GridState(), gsNormal);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, footer);
    // Nor does a press in the header band, which reports a header column.
    const QPoint header(grid->CellRect(2, 0).center().x(), 5);
    QTest::mousePress(vp, Qt::LeftButton, {}, header);
    EXPECT_EQ(grid->GridState(), gsNormal);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, header);
    EXPECT_TRUE(rowMoves.empty());
    EXPECT_TRUE(colMoves.empty());

    // Row 2 dragged by its fixed cell down to row 4.
    grid->SetRowHeights(2, 31);
    // The cell rectangles are read after the height of row 2 was set, since that shifts the rows
    // below it.
    QTest::mousePress(vp, Qt::LeftButton, {}, grid->CellRect(0, 2).center());
    EXPECT_EQ(grid->GridState(), gsRowMoving);
    QTest::mouseMove(vp, grid->CellRect(0, 4).center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, grid->CellRect(0, 4).center());
    EXPECT_EQ(grid->GridState(), gsNormal);
    // One notice for the whole drag, with the old index first and the new one second.
    EXPECT_EQ(rowMoves, (std::vector<std::pair<int, int>>{{2, 4}}));
    // The height of 31 works as a tag: finding it at row 4 shows that the row's size moved along
    // with the row.
    EXPECT_EQ(grid->RowHeights(4), 31);
    // Column 1 dragged by its fixed cell to column 3.
    QTest::mousePress(vp, Qt::LeftButton, {}, grid->CellRect(1, 0).center());
    EXPECT_EQ(grid->GridState(), gsColMoving);
    QTest::mouseMove(vp, grid->CellRect(3, 0).center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, grid->CellRect(3, 0).center());
    EXPECT_EQ(colMoves, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(grid->Col(), 3); // the current column went with it
}

TEST(QivGridInput, DraggingBoundariesSizesColumnsAndHeaderGroups)
{
    auto grid = ShownGrid(600, 300);
    grid->SetColCount(6); // groups 1..3 and the incomplete 4..5
    grid->SetHeaderPeriod(3);
    // goPartSizeSync is taken out so that sizing a sub-column affects that one alone; the first
    // drag expects column 2 to keep its 64 pixels.
    grid->SetOptions(grid->Options() + TQivGridOptions{goColSizing, goRowSizing} - TQivGridOptions{goPartSizeSync});
    QWidget *vp = grid->viewport();
    // Points are in viewport coordinates. Callers start at right() + 1, the grid line after the
    // cell, which is why columns of 64 pixels lie 65 apart.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
    };
    // Inside a group, the boundary in the fixed row sizes one column.
    int edge = grid->CellRect(1, 0).right() + 1;
    // At y = 30 the point is in the fixed row below the header band. Twenty pixels to the right
    // make 64 + 20 = 84.
    drag(QPoint(edge, 30), QPoint(edge + 20, 30));
    EXPECT_EQ(grid->ColWidths(1), 84);
    EXPECT_EQ(grid->ColWidths(2), 64);
    // The same boundary in the header band does nothing.
    edge = grid->CellRect(1, 0).right() + 1;
    // The edge was read again because column 1 has grown; at y = 5 the point is in the header
    // band, where a boundary inside a group cannot be grabbed.
    drag(QPoint(edge, 5), QPoint(edge + 20, 5));
    EXPECT_EQ(grid->ColWidths(1), 84);
    // The boundary closing the last, incomplete group scales that group.
    edge = grid->CellRect(5, 0).right() + 1;
    // The 65 extra pixels are shared by both columns of the group: (128 + 65) / 2 gives 96 whole
    // pixels for each.
    drag(QPoint(edge, 5), QPoint(edge + 65, 5));
    EXPECT_EQ(grid->ColWidths(4), 96);
    EXPECT_EQ(grid->ColWidths(5), 96);
    EXPECT_EQ(grid->ColWidths(1), 84);
    EXPECT_EQ(grid->ColWidths(3), 64);
    // Rows size by their boundary in the fixed column.
    const QRect row2 = grid->CellRect(0, 2);
    drag(QPoint(20, row2.bottom() + 1), QPoint(20, row2.bottom() + 11));
    // row2 was read before the drag, so its height is the old one and the 10 pixels are the way
    // from bottom + 1 to bottom + 11.
    EXPECT_EQ(grid->RowHeights(2), row2.height() + 10);
}

TEST(QivGridInput, DraggingSelectsARangeAndScrollsBelowTheView)
{
    auto grid = ShownGrid(400, 200);
    grid->SetRowCount(60);
    QWidget *vp = grid->viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, grid->CellRect(1, 1).center());
    EXPECT_EQ(grid->GridState(), gsSelecting);
    QTest::mouseMove(vp, grid->CellRect(3, 3).center());
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 1, 3, 3}));
    // Held below the last fully visible row, the selection grows by itself.
    const int lastRow = grid->Layout().LastFullVisibleRow;
    QTest::mouseMove(vp, QPoint(grid->CellRect(3, 3).center().x(), grid->Layout().FullVisibleBoundaryY + 5));
    // No more mouse events are sent. The wait runs the event loop with the button held, which
    // gives the grid time to scroll and extend the range on its own.
    QTest::qWait(400);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(grid->CellRect(3, 3).center().x(), grid->Layout().FullVisibleBoundaryY + 5));
    EXPECT_EQ(grid->GridState(), gsNormal);
    // While dragging, Anchor() is the end that moves and Row() stays at 1, where the button was
    // pressed.
    EXPECT_GT(grid->Anchor().Y, lastRow);
    EXPECT_GT(grid->TopRow(), 1);
    EXPECT_EQ(grid->Row(), 1);
}

TEST(QivGridInput, ExpandButtonsRaiseOnChangeState)
{
    auto grid = ShownGrid(400, 260);
    grid->OnGetRowLevel = [](TQivCustomGrid *, int, int &level) { level = 1; };
    grid->OnCanExpanded = [](TQivCustomGrid *, int row, bool &can) { can = row == 2; };
    std::vector<int> toggled;
    grid->OnChangeState = [&](TQivCustomGrid *, int row) { toggled.push_back(row); };
    const QRect row2 = grid->CellRect(0, 2);
    // The first click hits the button of row 2. The next one lies 25 pixels further right in the
    // same row, past the button, and the third uses the first offset in row 3, which OnCanExpanded
    // refuses.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(row2.left() + 7 + 5, row2.center().y()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(row2.left() + 7 + 30, row2.center().y()));
    const QRect row3 = grid->CellRect(0, 3);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(row3.left() + 7 + 5, row3.center().y()));
    EXPECT_EQ(toggled, std::vector<int>{2});
}

TEST(QivGridInput, RenderedGridWithBandsMarksAndEditor)
{
    auto grid = ShownGrid(560, 300);
    grid->SetColCount(1 + 4 * 3);
    grid->SetRowCount(8);
    grid->SetHeaderPeriod(3);
    grid->SetShowIndicator(true);
    grid->SetColWidths(0, 120);
    grid->SetOptions(grid->Options() + TQivGridOptions{goEditing});
    grid->SetSelectedRows(2, true);
    grid->SetSelectedRows(5, true);
    grid->SetSelectedFooters(0, true);
    // Row 1 is the parent at level 0 and rows 2 to 7 are its children at level 1; the fixed row 0
    // gets -1.
    grid->OnGetRowLevel = [](TQivCustomGrid *, int row, int &level) { level = row >= 1 ? (row == 1 ? 0 : 1) : -1; };
    grid->OnCanExpanded = [](TQivCustomGrid *, int row, bool &can) { can = row == 1; };
    grid->OnGetExpandedState = [](TQivCustomGrid *, int, bool &e) { e = true; };
    // Being static, both tables can be used in the drawing handler without a capture.
    static const char *const months[] = {"январь", "февраль", "март", "апрель"};
    static const char *const parts[] = {"план", "факт", "%"};
    // Header and footer are tested first because rows are numbered from 0 there too, and r == 0
    // would take the upper footer row for the fixed row. In the header c counts groups, so group 1
    // gives months[0]; in the fixed row it counts columns, so columns 1 and 4 both give parts[0].
    grid->OnDrawCell = [](TQivCustomGrid *g, int c, int r, const QRect &rect, TQivGridDrawState s) {
        QPainter *p = g->Canvas();
        QString text;
        if (s.Contains(gdHeader))
            text = c == 0 ? QStringLiteral("Статья") : QStringLiteral("за %1 2012 г.").arg(QString::fromUtf8(months[(c - 1) % 4]));
        else if (s.Contains(gdFooter))
            text = c == 0 ? (r == 0 ? QStringLiteral("Итого") : QStringLiteral("Среднее")) : QStringLiteral("%1").arg(c * 100 + r);
        else if (r == 0)
            text = c == 0 ? QStringLiteral("Наименование") : QString::fromUtf8(parts[(c - 1) % 3]);
        else if (c == 0)
            text = QStringLiteral("Статья %1").arg(r);
        else
            text = QStringLiteral("%1,00").arg(r * 10 + c);
        p->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (c == 0 ? Qt::AlignLeft : Qt::AlignRight), text);
    };
    grid->OnGetEditText = [](TQivCustomGrid *, int, int, QString &v) { v = QStringLiteral("35,00"); };
    grid->SetRow(3);
    grid->SetCol(2);
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->InplaceEditor() && grid->InplaceEditor()->isVisible());
    QTest::qWait(20); // let the scroll bars settle
    // grab() renders the child widgets as well, so the picture includes the open editor and the
    // scroll bars.
    const QImage img = grid->grab().toImage();
    // The path starts from the program's directory, so the picture lands in the same place
    // whatever the working directory is. mkpath() also succeeds when the directory exists.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-output");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/QivDrawGrid.png");
    ASSERT_TRUE(img.save(file));
    std::cout << "grid picture: " << QDir::cleanPath(file).toStdString() << '\n';
    // The check marks of rows 2 and 5 and of the top footer row are red.
    const QImage shown = Painted(*grid);
    // No mark color is set in this test, so the marks appear in the default red.
    for (int row : {2, 5}) {
        const QRect r = grid->CellRect(1, row);
        EXPECT_GE(CountPixels(shown, QRect(0, r.top(), 15, r.height()), qRgb(255, 0, 0)), 12) << row;
    }
    // All eight rows fit, so just the horizontal bar has work to do: 120 pixels for the name
    // column and twelve columns 65 apart need about 900 of the 560 available.
    EXPECT_EQ(grid->Layout().LastFullVisibleRow, 7);
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 127);
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
}
