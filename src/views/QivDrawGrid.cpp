/*
 * Passes the base grid's virtual calls on to whichever handlers are assigned. Where an answer is
 * wanted, a default is set first and handed over by reference, so it stands when no handler is
 * assigned or the handler leaves it alone. DrawCell also does work of its own, narrowing the
 * rectangle for tree rows before OnDrawCell sees it.
 */
#include "views/QivDrawGrid.h"

#include "views/QivGridBitmaps.h"

#include <QPainter>

TQivDrawGrid::TQivDrawGrid(QWidget *AOwner) : TQivCustomGrid(AOwner) {}

void TQivDrawGrid::DrawCell(int ACol, int ARow, const QRect &ARect, TQivGridDrawState AState)
{
    QRect rect = ARect;
    const bool firstColumnOfRow = ACol == 0 && AState.Contains(gdFixed) && !AState.Contains(gdHeader) &&
                                  !AState.Contains(gdFooter) && !AState.Contains(gdIndicator) &&
                                  ARow >= FixedRows();
    if (firstColumnOfRow) {
        // A level that stays negative means the row is not part of a tree, and the cell keeps its
        // full rectangle.
        int level = -1;
        if (OnGetRowLevel)
            OnGetRowLevel(this, ARow, level);
        if (level >= 0) {
            // Multiplying before halving keeps the odd pixel: levels 1, 2 and 3 shift by 7, 15 and
            // 22.
            rect.setLeft(rect.left() + level * LevelIndent / 2);
            bool canExpand = false;
            if (OnCanExpanded)
                OnCanExpanded(this, ARow, canExpand);
            if (canExpand && Canvas()) {
                bool expanded = false;
                if (OnGetExpandedState)
                    OnGetExpandedState(this, ARow, expanded);
                const int y = rect.top() + (rect.height() - TQivGridBitmaps::Size) / 2;
                DrawExpandButton(*Canvas(), QPoint(rect.left() + 2, y), expanded);
            }
            // The button's width is reserved even when none is drawn, so rows of one level line
            // up; at level 2 the handler's rectangle starts 15 + 15 = 30 pixels in.
            rect.setLeft(rect.left() + ButtonWidth);
        }
    }
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, rect, AState);
}

bool TQivDrawGrid::SelectCell(int ACol, int ARow)
{
    bool canSelect = true;
    if (OnSelectCell)
        OnSelectCell(this, ACol, ARow, canSelect);
    return canSelect;
}

bool TQivDrawGrid::EditCell(int ACol, int ARow)
{
    bool canEdit = true;
    if (OnEditCell)
        OnEditCell(this, ACol, ARow, canEdit);
    return canEdit;
}

QString TQivDrawGrid::GetEditText(int ACol, int ARow)
{
    QString value;
    if (OnGetEditText)
        OnGetEditText(this, ACol, ARow, value);
    return value;
}

void TQivDrawGrid::SetEditText(int ACol, int ARow, const QString &AValue)
{
    if (OnSetEditText)
        OnSetEditText(this, ACol, ARow, AValue);
}

void TQivDrawGrid::EditFinished(int ACol, int ARow, const QString &AValue, bool AOk)
{
    if (OnEditFinished)
        OnEditFinished(this, ACol, ARow, AValue, AOk);
}

QString TQivDrawGrid::GetEditMask(int ACol, int ARow)
{
    QString value;
    if (OnGetEditMask)
        OnGetEditMask(this, ACol, ARow, value);
    return value;
}

void TQivDrawGrid::ColumnMoved(int AFrom, int ATo)
{
    if (OnColumnMoved)
        OnColumnMoved(this, AFrom, ATo);
}

void TQivDrawGrid::RowMoved(int AFrom, int ATo)
{
    if (OnRowMoved)
        OnRowMoved(this, AFrom, ATo);
}

void TQivDrawGrid::TopLeftChanged()
{
    // The base class runs first, so the handler is called after the grid's own response.
    TQivCustomGrid::TopLeftChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}
