// What a user meets in the statement windows: the figures as the cells show
// them, a typed figure kept however the cell is left, the menu on the right
// button and on Alt+F10, and the text form offered from the menu.
#include "StatementWindowFixtures.h"

#include "common/PaintedTexts.h"
#include "views/QivInplaceEdit.h"

#include <QContextMenuEvent>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A right click as the platform delivers it: the button, then the context menu request.
void RightClick(QWidget *Widget, QPoint At)
{
    // The request is sent by hand and synchronously, so it can live on the stack and a test can
    // check the menu as soon as this returns.
    QTest::mouseClick(Widget, Qt::RightButton, {}, At);
    QContextMenuEvent request(QContextMenuEvent::Mouse, At, Widget->mapToGlobal(At));
    QApplication::sendEvent(Widget, &request);
}

// The texts painted on the grid's row ARow, left to right.
QStringList PaintedOnRow(TQivDrawGrid *Grid, int ARow)
{
    // The first value cell gives the band its top and height, but the band runs from x 0 across
    // the whole viewport, so texts in the fixed columns are collected too.
    const QRect cell = Grid->CellRect(Grid->FixedCols(), ARow);
    const QRect band(0, cell.top(), Grid->viewport()->width(), cell.height());
    return PaintedTextsIn(Grid->viewport(), band);
}

TEST_F(StatementWindowTest, AFigureWiderThanItsColumnShowsAnOverflowMarkNeverACutNumber)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols();
    const int big = RowOf(form, 1150), small = RowOf(form, 1110);
    ASSERT_GE(big, 0);
    ASSERT_GE(small, 0);
    TypeInCell(grid, col, big, u"123456789012"_s);
    TypeInCell(grid, col, small, u"7"_s);
    // Thousands divides the stored value by 1000, so the typed 123456789012 must be stored as
    // 123456789012000. Checking both figures here means that a failure in the loop below concerns
    // the painting, not the storing.
    EXPECT_DOUBLE_EQ(Thousands(1150, 1, 0), 123456789012.0);
    EXPECT_DOUBLE_EQ(Thousands(1110, 1, 0), 7.0);

    struct Case {
        int Width;
        int Row;
        bool Fits;
    };
    // A narrow window shares its width among the value columns.
    const Case cases[] = {{900, small, true}, {260, small, true}, {260, big, false}};
    // The one-digit figure at width 260 is the control: it shows that the narrow column still
    // paints a number that fits, so the mark on the 12-digit figure comes from its length and not
    // from the width alone.
    for (const Case &c : cases) {
        grid->resize(c.Width, 600);
        Flush();
        // The text comes from the row's reflector and knows nothing of the column width, while the
        // painted texts come from the viewport. Where the figure fits, one painted text must equal
        // it as a whole, because contains compares entire list entries.
        const QString shown = Shown(form, col, c.Row);
        const QStringList painted = PaintedOnRow(grid, c.Row);
        SCOPED_TRACE(c.Width);
        SCOPED_TRACE(shown.toStdString());
        if (c.Fits) {
            EXPECT_TRUE(painted.contains(shown)) << painted.join(u'|').toStdString();
            continue;
        }
        // No part of the figure is painted, only the mark.
        for (const QString &text : painted)
            EXPECT_FALSE(text.contains(u"789"_s)) << text.toStdString();
        // One text made up solely of # is enough, since the row's other cells are painted in the
        // same band. "###" passes; an empty text or "#12" does not.
        EXPECT_TRUE(std::any_of(painted.begin(), painted.end(), [](const QString &t) {
            return !t.isEmpty() && t.count(u'#') == t.size();
        })) << painted.join(u'|').toStdString();
    }
}

TEST_F(StatementWindowTest, AFigureTypedIsStoredWhenTabAClickOnAnotherCellOrShiftTabLeavesTheCell)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols();
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);

    struct Route {
        const char *Name;
        std::function<void()> Leave;
        double Typed;
    };
    // Each route types a different figure, 42, 43 and 44, so a value stored by an earlier route
    // cannot pass for the current one. The lambdas look up the focused widget when they run, which
    // is after the typing has moved the focus into the editor.
    const Route routes[] = {
        {"Tab", [&] { QTest::keyClick(FocusedIn(grid), Qt::Key_Tab); }, 42},
        {"Shift+Tab", [&] { QTest::keyClick(FocusedIn(grid), Qt::Key_Backtab, Qt::ShiftModifier); }, 43},
        {"a click on another cell",
         [&] {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(col, RowOf(form, 1110)).center());
         },
         44},
    };
    for (const Route &r : routes) {
        SCOPED_TRACE(r.Name);
        // The previous route may have moved the current cell, so each pass goes back to the same
        // one before typing.
        grid->SetRow(row);
        grid->SetCol(col);
        grid->setFocus(Qt::OtherFocusReason);
        // QString::number turns 42.0 into "42", which is sent as two keys. The focused widget is
        // looked up again for each key because typing opens the in-place editor, which must hold
        // the focus by the end of the loop.
        for (QChar ch : QString::number(r.Typed))
            QTest::keyClick(FocusedIn(grid), ch.toLatin1());
        ASSERT_EQ(FocusedIn(grid), grid->InplaceEditor());
        r.Leave();
        Flush();
        EXPECT_DOUBLE_EQ(Thousands(1150, 1, 0), r.Typed);
        EXPECT_FALSE(grid->InplaceEditor()->isVisible());
        EXPECT_EQ(m_messages.Count(), 0);
    }
}

TEST_F(StatementWindowTest, TabStoresTheFigureAndGoesOnToTheNextCellToTypeIntoWithTheFocusInTheGrid)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);
    // A cell takes typing when a digit typed into it opens the editor;
    // Escape then leaves it as it was.
    const auto typable = [&](int C, int R) {
        // Probing a cell makes it the current one, so code that calls this has to set the row and
        // column again before it relies on them.
        grid->SetRow(R);
        grid->SetCol(C);
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(grid), Qt::Key_1);
        const bool opened = grid->InplaceEditor() && grid->InplaceEditor()->isVisible();
        if (opened)
            QTest::keyClick(FocusedIn(grid), Qt::Key_Escape);
        Flush();
        // A row without a reflector does not count even if its editor opened, because the end of
        // the test reads the target line's identifier from that reflector.
        return opened && form->InternalGetReflex(R);
    };
    // From the last column of the line Tab goes on to the first cell the
    // user may type into on a line below.
    const int from = grid->ColCount() - 1;
    int nextCol = -1, nextRow = -1;
    // The search goes line by line and left to right, starting below the source line. The break
    // ends the inner loop and the condition on nextRow ends the outer one, so the first match is
    // kept.
    for (int r = row + 1; r < grid->RowCount() && nextRow < 0; ++r)
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            if (typable(c, r)) {
                nextCol = c, nextRow = r;
                break;
            }
    ASSERT_GE(nextRow, 0);
    // The source cell must take typing as well, otherwise the 5 typed below would go nowhere and
    // the check on Tab would prove nothing.
    ASSERT_TRUE(typable(from, row));
    grid->SetRow(row);
    grid->SetCol(from);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(grid), Qt::Key_5);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Tab);
    Flush();
    // The grid column is translated into the period and subcolumn that Thousands expects, so the
    // check holds whatever column happens to be the last.
    EXPECT_DOUBLE_EQ(Thousands(1150, form->GetDateIndex(from), form->GetSubColumn(from)), 5.0);
    EXPECT_EQ(grid->Col(), nextCol);
    EXPECT_EQ(grid->Row(), nextRow);
    // The focus may sit on the grid itself or on a child such as its viewport or editor; both
    // count as being in the grid.
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == grid || grid->isAncestorOf(focus)))
        << (focus ? focus->metaObject()->className() : "nothing");
    // The digits typed next go into that cell.
    QTest::keyClick(FocusedIn(grid), Qt::Key_6);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return);
    Flush();
    // The target line was found by probing, so its identifier is read from the row. Thousands then
    // looks it up with its default family 104 and group 0.
    const qint16 ident = form->InternalGetReflex(nextRow)->GetIdentNo();
    EXPECT_DOUBLE_EQ(Thousands(ident, form->GetDateIndex(nextCol), form->GetSubColumn(nextCol)), 6.0);
}

TEST_F(StatementWindowTest, TheRightButtonOpensTheMenuOfAWritableStatementAndAltF10AnyAtTheGridsClientOrigin)
{
    struct Case {
        bool ReadOnly;
        bool RightButtonOpens;
    };
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.ReadOnly);
        // OpenVariant closes the variant of the previous pass first, so the form and grid pointers
        // have to be fetched anew in each pass.
        OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1), .ReadOnly = c.ReadOnly});
        TBalanceForm *form = OpenBalance();
        ASSERT_NE(form, nullptr);
        TQivDrawGrid *grid = form->grItems;
        RightClick(grid->viewport(),
                          grid->CellRect(grid->FixedCols(), RowOf(form, 1150)).center());
        EXPECT_EQ(form->PopupMenu->isVisible(), c.RightButtonOpens);
        // The menu is closed before Alt+F10 is tried, so that the visibility check below can only
        // be met by the key.
        form->PopupMenu->close();

        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
        ASSERT_TRUE(form->PopupMenu->isVisible());
        EXPECT_EQ(form->PopupMenu->pos(), PointBelowCurrentCell(grid));
        form->PopupMenu->close();
    }
}

TEST_F(StatementWindowTest, TheBalanceAndTheIncomeStatementOfferTheirTextForm)
{
    // Both input families are named because this test opens the report window beside the balance
    // window on the same variant.
    OpenVariant({.From = EncodeDate(2012, 1, 1),
                 .To = EncodeDate(2014, 1, 1),
                 .Families = {u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s}});
    TBalanceForm *balance = OpenBalance();
    ASSERT_NE(balance, nullptr);
    EXPECT_TRUE(balance->CanExportToText());
    TReportForm *report = OpenReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->CanExportToText());
    // The view manager is asked as well as the two windows, while both are still open.
    EXPECT_TRUE(m_manager->CanExportToText());
}

} // namespace
