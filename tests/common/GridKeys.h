#pragma once
// Keys sent to a grid as a user sends them: a cell made current, the grid
// focused, each key to the focused widget (the grid, then its editor).

#include "views/QivCustomGrid.h"

#include <QLineEdit>
#include <QTest>

// The widget of Grid's window that has the focus: the grid, or its editor
// once it is open.
inline QWidget *FocusedIn(TQivCustomGrid *Grid)
{
    QWidget *focus = Grid->window()->focusWidget();
    return focus ? focus : Grid;
}

// Types Text into cell (ACol, ARow) as a user does: the cell becomes current
// and the grid takes the focus, each key goes to the focused widget (the
// first opens the grid's editor, the others go to the editor), and Enter ends
// the edit (Escape when Cancel is set).
inline void TypeInCell(TQivCustomGrid *Grid, int ACol, int ARow, const QString &Text, bool Cancel = false)
{
    Grid->SetRow(ARow);
    Grid->SetCol(ACol);
    Grid->setFocus(Qt::OtherFocusReason);
    for (QChar ch : Text)
        QTest::keyClick(FocusedIn(Grid), ch.toLatin1());
    QTest::keyClick(FocusedIn(Grid), Cancel ? Qt::Key_Escape : Qt::Key_Return);
}

// The text the grid's editor offers for cell (ACol, ARow), as a user sees it:
// the cell becomes current, F2 opens the editor, Escape closes it unchanged.
inline QString EditorTextIn(TQivCustomGrid *Grid, int ACol, int ARow)
{
    Grid->SetRow(ARow);
    Grid->SetCol(ACol);
    Grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(Grid), Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(FocusedIn(Grid));
    const QString text = editor ? editor->text() : QString();
    QTest::keyClick(FocusedIn(Grid), Qt::Key_Escape);
    return text;
}

// Whether the grid opens its editor on cell (ACol, ARow) as a user asks for
// it: the cell becomes current, F2 opens the editor when the cell may be
// edited, Escape closes it unchanged.
inline bool EditorOpensIn(TQivCustomGrid *Grid, int ACol, int ARow)
{
    Grid->SetRow(ARow);
    Grid->SetCol(ACol);
    Grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(FocusedIn(Grid), Qt::Key_F2);
    const bool opened = qobject_cast<QLineEdit *>(FocusedIn(Grid)) != nullptr;
    QTest::keyClick(FocusedIn(Grid), Qt::Key_Escape);
    return opened;
}

// Where a menu of the current cell (Alt+F10) stands in a user's eyes: the
// global point just below the cell's left edge, counted from the grid's shown
// columns and rows, each with its one-pixel line.
inline QPoint PointBelowCurrentCell(TQivCustomGrid *Grid)
{
    int left = Grid->ShowIndicator() ? Grid->IndicatorWidth() + 1 : 0;
    for (int c = 0; c < Grid->FixedCols(); ++c)
        left += Grid->ColWidths(c) + 1;
    for (int c = Grid->LeftCol(); c < Grid->Col(); ++c)
        left += Grid->ColWidths(c) + 1;
    int below = Grid->HeaderHeight();
    for (int r = 0; r < Grid->FixedRows(); ++r)
        below += Grid->RowHeights(r) + 1;
    for (int r = Grid->TopRow(); r <= Grid->Row(); ++r)
        below += Grid->RowHeights(r) + 1;
    return Grid->viewport()->mapToGlobal(QPoint(left, below));
}
