#pragma once
// The in-place editor of the grid: a borderless single-line edit that the grid
// places over the current cell. Keys that move between cells go to the grid;
// Enter and Escape end editing through the grid; every change of the text is
// handed back to the grid at once.

#include <QLineEdit>

class TQivCustomGrid;

class TQivInplaceEdit : public QLineEdit
{
    Q_OBJECT
    friend class TQivCustomGrid;

public:
    explicit TQivInplaceEdit(TQivCustomGrid *AGrid);

    TQivCustomGrid *Grid() const { return FGrid; }

    // Removes the selection of the text, keeping the caret.
    void Deselect();
    // Hides the editor; when it had the focus the grid takes it back.
    void Hide();
    void Invalidate();
    // Places the editor on ARect and shows it (an empty rectangle hides it).
    void Move(const QRect &ARect);
    void UpdateLoc(const QRect &ARect);
    bool PosEqual(const QRect &ARect) const;
    void SetFocus();
    bool Visible() const { return isVisible(); }

    // Time stamp of the grid's last mouse press; a left press on the editor
    // within the double-click interval after it counts as a double click.
    qint64 FClickTime = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    void InternalMove(const QRect &ARect, bool ARedraw);
    bool CaretAtLeftEnd() const;
    bool CaretAtRightEnd() const;

    TQivCustomGrid *FGrid;
};
