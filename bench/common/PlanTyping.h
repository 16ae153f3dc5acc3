#pragma once
// Typing into the windows of the large plan of PlanBuilders.h as a user
// does: the key presses go to the focused grid or its editor.

#include "common/PlanBuilders.h"

#include "economics/ui/PlanProductViews.h"
#include "views/QivDrawGrid.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

namespace PlanBuilders {

// Types Text into the cell (Row, Col) of Grid as a user does, Enter
// included, and lets the posted events run.
inline void TypeInto(QWidget *Form, TQivDrawGrid *Grid, int Row, int Col, const QString &Text)
{
    Grid->SetRow(Row);
    Grid->SetCol(Col);
    Grid->setFocus(Qt::OtherFocusReason);
    for (QChar ch : Text) {
        QWidget *focus = Form->focusWidget();
        QTest::keyClick(focus ? focus : Grid, ch.toLatin1());
    }
    QWidget *focus = Form->focusWidget();
    QTest::keyClick(focus ? focus : Grid, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
}

// Types Text into the produced quantity of Product in period P of the
// production window Form as a user does, Enter included.
inline void TypeQuantity(TPlanProductForm *Form, TPlanProductItem *Product, int P, const QString &Text)
{
    TQivDrawGrid *grid = Form->grItems;
    int row = -1;
    for (int k = 0; k < Form->ReflexCount(); ++k)
        if (Form->Reflectors(k)->Item() == Product)
            row = grid->FixedRows() + k;
    for (int col = grid->FixedCols(); col < grid->ColCount(); ++col)
        if (Form->GetDateIndex(col) == P && Form->GetSubColumn(col) == 0) {
            TypeInto(Form, grid, row, col, Text);
            return;
        }
}

} // namespace PlanBuilders
