#pragma once
// The grid that windows use: it raises events for the grid's virtual
// operations and draws row levels and expand buttons in the first column.

#include "views/QivCustomGrid.h"

class TQivDrawGrid : public TQivCustomGrid
{
    Q_OBJECT

public:
    explicit TQivDrawGrid(QWidget *AOwner = nullptr);

    TMovedEvent OnColumnMoved;
    TQivDrawCellEvent OnDrawCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TEditFinishedEvent OnEditFinished;
    TMovedEvent OnRowMoved;
    TSelectCellEvent OnSelectCell;
    TEditCellEvent OnEditCell;
    TSetEditEvent OnSetEditText;
    TQivNotifyEvent OnTopLeftChanged;

    // Indentation of a row level and the width of the expand button box.
    static constexpr int LevelIndent = 15;
    static constexpr int ButtonWidth = 15;

protected:
    void DrawCell(int ACol, int ARow, const QRect &ARect, TQivGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    bool EditCell(int ACol, int ARow) override;
    QString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const QString &AValue) override;
    void EditFinished(int ACol, int ARow, const QString &AValue, bool AOk) override;
    QString GetEditMask(int ACol, int ARow) override;
    void ColumnMoved(int AFrom, int ATo) override;
    void RowMoved(int AFrom, int ATo) override;
    void TopLeftChanged() override;
};
