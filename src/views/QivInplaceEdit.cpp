/*
 * Implements the line editor that lies over a grid cell as a child of the grid's viewport. User
 * edits go to the grid through CommitEditText, and most keys pass the grid's handlers and
 * character filter before QLineEdit sees them. Showing the editor takes the focus from the grid
 * and hiding it gives the focus back; the grid hears of a loss only when the focus goes to neither
 * it nor its viewport.
 */
#include "views/QivInplaceEdit.h"

#include "views/QivCustomGrid.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

TQivInplaceEdit::TQivInplaceEdit(TQivCustomGrid *AGrid) : QLineEdit(AGrid->viewport()), FGrid(AGrid)
{
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus); // not a tab stop of its own
    setFont(AGrid->font());
    QWidget::hide();
    // textEdited fires for the user's changes but not for setText, so loading a cell's text
    // commits nothing.
    connect(this, &QLineEdit::textEdited, this, [this]() { FGrid->CommitEditText(); });
}

void TQivInplaceEdit::Deselect()
{
    const int caret = cursorPosition();
    deselect();
    setCursorPosition(caret);
}

void TQivInplaceEdit::Hide()
{
    if (!isVisible())
        return;
    // In an inactive window hasFocus() is false although the editor is still the window's focus
    // widget, so both are asked.
    const bool hadFocus = hasFocus() || (window() && window()->focusWidget() == this);
    if (hadFocus) {
        // Hand the focus back before hiding, so that it does not wander off to
        // the next control of the window.
        FGrid->FFocusFromEditor = true;
        FGrid->setFocus(Qt::OtherFocusReason);
        FGrid->FFocusFromEditor = false;
    }
    // Read before hiding, to repaint the cell that the editor covered.
    const QRect area = geometry();
    QWidget::hide();
    FGrid->viewport()->update(area);
}

void TQivInplaceEdit::Invalidate()
{
    update();
    FGrid->viewport()->update(geometry());
}

void TQivInplaceEdit::Move(const QRect &ARect)
{
    InternalMove(ARect, true);
}

void TQivInplaceEdit::UpdateLoc(const QRect &ARect)
{
    InternalMove(ARect, false);
}

// An empty rectangle means that the cell has no visible place, so the editor hides instead.
void TQivInplaceEdit::InternalMove(const QRect &ARect, bool ARedraw)
{
    if (ARect.isEmpty()) {
        Hide();
        return;
    }
    const bool wasHidden = !isVisible();
    setGeometry(ARect);
    setTextMargins(2, 0, 2, 0);
    QWidget::show();
    if (ARedraw || wasHidden)
        update();
    // The editor takes the focus only if the grid or its viewport holds it in this window, so
    // showing it does not steal the focus from another control.
    const QWidget *w = FGrid->window();
    const QWidget *focus = w ? w->focusWidget() : nullptr;
    if (focus == FGrid || focus == FGrid->viewport())
        setFocus(Qt::OtherFocusReason);
}

bool TQivInplaceEdit::PosEqual(const QRect &ARect) const
{
    return geometry() == ARect;
}

void TQivInplaceEdit::SetFocus()
{
    if (isVisible())
        setFocus(Qt::OtherFocusReason);
}

// A fully selected text counts as being at both ends, so an arrow key can leave the cell at once;
// a partial selection counts as neither.
bool TQivInplaceEdit::CaretAtLeftEnd() const
{
    if (!hasSelectedText())
        return cursorPosition() == 0;
    return selectionStart() == 0 && selectedText().length() == text().length();
}

bool TQivInplaceEdit::CaretAtRightEnd() const
{
    if (!hasSelectedText())
        return cursorPosition() == text().length();
    return selectionStart() == 0 && selectedText().length() == text().length();
}

// Works in two stages. The key goes to the grid, to OnKeyDown or is dropped; then the character it
// types is filtered, even if the key itself was already handled. Only what passes both reaches
// QLineEdit.
void TQivInplaceEdit::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool modifiable = FGrid->CanEditModify();
    const bool alwaysShow = FGrid->Options().Contains(goAlwaysShowEditor);
    const bool ctrl = mods & Qt::ControlModifier;
    bool toGrid = false;
    bool dropKey = false;
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
        toGrid = true;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        toGrid = !(mods & Qt::AltModifier);
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier)
            toGrid = true;
        else if (mods == Qt::ShiftModifier && !modifiable)
            dropKey = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Home:
        // Without goAlwaysShowEditor these keys stay in the text. With it they leave the cell once
        // the caret is at that end, or at once with Ctrl.
        toGrid = alwaysShow && (ctrl || CaretAtLeftEnd());
        break;
    case Qt::Key_Right:
    case Qt::Key_End:
        toGrid = alwaysShow && (ctrl || CaretAtRightEnd());
        break;
    case Qt::Key_F2: {
        int k = key;
        if (FGrid->OnKeyDown)
            FGrid->OnKeyDown(FGrid, k, mods);
        // A handler that sets the key to 0 consumes it, and the selection then stays.
        if (k == Qt::Key_F2)
            Deselect();
        e->accept();
        return;
    }
    case Qt::Key_Delete:
        dropKey = !modifiable;
        break;
    default:
        break;
    }
    if (toGrid) {
        int k = key;
        FGrid->KeyDown(k, mods);
        dropKey = true;
    } else if (!dropKey && FGrid->OnKeyDown) {
        int k = key;
        FGrid->OnKeyDown(FGrid, k, mods);
        dropKey = k == 0;
    }

    // The character the key types, filtered as the grid wants it.
    QChar ch = QivKeyChar(e);
    bool dropChar = false;
    if (!ch.isNull()) {
        // KeyPress gets the character by reference and may clear or replace it, so the tests below
        // use the result.
        FGrid->KeyPress(ch); // Enter and Escape end editing here
        const ushort u = ch.unicode();
        if (ch.isNull()) {
            dropChar = true;
        } else if (u >= 0x20 && !FGrid->CanEditAcceptChar(ch)) {
            QApplication::beep();
            dropChar = true;
        } else if (u == '\t' || u == 0x1B) {
            dropChar = true;
        } else if (u == '\r') {
            // Enter toggles between the whole text selected and none.
            if (hasSelectedText() && selectedText().length() == text().length())
                Deselect();
            else
                selectAll();
            dropChar = true;
        } else if (!modifiable && (u == '\b' || u == 0x16 || u == 0x18 || (u >= 0x20 && u <= 0x44F))) {
            dropChar = true;
        }
    }
    // The calls above may have hidden the editor, and a hidden one must not take the key.
    if (dropKey || dropChar || !isVisible()) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    // A character the edit leaves alone (a read-only text ignores typing)
    // must not travel on to the grid, which would hand it back to the
    // editor; a key that types nothing and that the edit has no use for goes
    // on through the grid to the window (its own keys, such as Alt+F10).
    if (!ch.isNull())
        e->accept();
}

void TQivInplaceEdit::keyReleaseEvent(QKeyEvent *e)
{
    QLineEdit::keyReleaseEvent(e);
}

void TQivInplaceEdit::mousePressEvent(QMouseEvent *e)
{
    // A nonzero FClickTime is the time of a press on the grid. With an interval of 400 ms, presses
    // at 1000 and 1250 make a double click. The time is cleared on any press here, so it counts
    // once.
    if (e->button() == Qt::LeftButton && FClickTime != 0) {
        const qint64 elapsed = static_cast<qint64>(e->timestamp()) - FClickTime;
        FClickTime = 0;
        if (elapsed >= 0 && elapsed < QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
            // The press completes a double click begun on the grid.
            mouseDoubleClickEvent(e);
            return;
        }
    }
    FClickTime = 0;
    QLineEdit::mousePressEvent(e);
}

void TQivInplaceEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    FGrid->DblClick();
}

void TQivInplaceEdit::wheelEvent(QWheelEvent *e)
{
    FGrid->wheelEvent(e);
}

// The next widget is null when the focus leaves the application, and FocusLeft is then called with
// null.
void TQivInplaceEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    QWidget *next = QApplication::focusWidget();
    if (next != FGrid && next != FGrid->viewport())
        FGrid->FocusLeft(next, e->reason());
}

void TQivInplaceEdit::contextMenuEvent(QContextMenuEvent *e)
{
    // Only the grid's own editor menu: the line edit's built-in one speaks
    // another language than the program.
    if (QMenu *menu = FGrid->EditorMenu())
        menu->exec(e->globalPos());
    // Accepted even without a menu, so that the event does not go on to the parent.
    e->accept();
}

bool TQivInplaceEdit::focusNextPrevChild(bool next)
{
    // Qt asks here before it delivers Tab as a key; false lets Tab reach keyPressEvent, which
    // hands it to the grid.
    if (FGrid->Options().Contains(goTabs))
        return false;
    return FGrid->TabOutOfEditor(next);
}
