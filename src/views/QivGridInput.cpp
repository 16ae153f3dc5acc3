// The grid control: the in-place editor, the keyboard, the mouse (selecting,
// sizing and moving columns and rows) and focus.

#include "views/QivCustomGrid.h"

#include "views/QivInplaceEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The character a key event types, as the grid's character handling sees it:
// Enter, Escape, Tab and Backspace by their control codes, Ctrl+C/V/X by theirs.
QChar KeyChar(const QKeyEvent *e)
{
    // These keys are told by their key code, before modifiers are looked at, so Ctrl+Enter also
    // gives a carriage return.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(0x1B);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(u'\t');
    case Qt::Key_Backspace:
        return QChar(u'\b');
    default:
        break;
    }
    // Each code is the letter's place in the alphabet: C is the 3rd (0x03), V the 22nd (0x16), X
    // the 24th (0x18). Other Ctrl combinations give a null character, so keyPressEvent does not
    // open the editor for them.
    if (e->modifiers() & Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_C:
            return QChar(0x03);
        case Qt::Key_V:
            return QChar(0x16);
        case Qt::Key_X:
            return QChar(0x18);
        default:
            return QChar();
        }
    }
    const QString text = e->text();
    // Control codes below 0x20 and DEL (0x7F) are not typed text. Without this test the Delete key
    // could count as a character and start an edit in keyPressEvent.
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F)
        return text.at(0);
    // Null stands for "types nothing"; keyPressEvent then skips character handling and goes by the
    // result of KeyDown alone.
    return QChar();
}

} // namespace

QChar QivKeyChar(const QKeyEvent *e)
{
    return KeyChar(e);
}

// --- editing -------------------------------------------------------------------------

bool TQivCustomGrid::IsActiveControl() const
{
    // Asks the window for its focus widget instead of calling hasFocus(), so the answer stays true
    // while the window is inactive but would give the focus back to the grid, its viewport or the
    // editor.
    const QWidget *w = window();
    const QWidget *f = w ? w->focusWidget() : nullptr;
    return f && (f == this || f == viewport() || (FInplaceEdit && f == FInplaceEdit));
}

void TQivCustomGrid::SetEditorMode(bool AValue)
{
    // Switching off goes through HideInplaceEditor, which stores the text of the open cell before
    // the editor disappears.
    if (!AValue) {
        HideInplaceEditor();
        return;
    }
    ShowInplaceEditor();
    // This comes after showing because LoadInplaceEditor ends by selecting the whole text.
    // ShowInplaceEditorChar skips this step, since there the selection is what lets the typed
    // character replace the text.
    if (FInplaceEdit)
        FInplaceEdit->Deselect();
}

// UpdateInplaceEdit calls this while FInplaceEdit is null; the editor is then kept and reloaded
// for one cell after another.
TQivInplaceEdit *TQivCustomGrid::CreateInplaceEditor()
{
    auto *editor = new TQivInplaceEdit(this);
    return editor;
}

// Stores nothing: text still in the editor is lost unless CloseInplaceEdit or CommitEditText ran
// before.
void TQivCustomGrid::DeleteInplaceEditor()
{
    delete FInplaceEdit;
    // The pointer must be cleared because the rest of the grid tests it to learn whether an editor
    // exists, and UpdateInplaceEdit creates a new one only when it is null.
    FInplaceEdit = nullptr;
}

// Keeps the open editor over the current cell after the grid has scrolled; the cell being edited
// and its text do not change.
void TQivCustomGrid::TopLeftChanged()
{
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->UpdateLoc(CellRect(FCurrent.X, FCurrent.Y));
}

// Does nothing when EditCell refuses the current cell, so callers must check FEditorMode or the
// editor's visibility before relying on it, as ShowInplaceEditorChar does.
void TQivCustomGrid::ShowInplaceEditor()
{
    if (!EditCell(FCurrent.X, FCurrent.Y))
        return;
    // The mode is set before the scroll so that TopLeftChanged, which acts only in editor mode,
    // can move an existing editor along.
    FEditorMode = true;
    // A current cell scrolled out of view comes back into it, so that the
    // editor shows and no character typed is lost.
    ScrollIntoView(FCurrent.X, FCurrent.Y);
    UpdateInplaceEdit();
}

void TQivCustomGrid::ShowInplaceEditorChar(QChar ACh)
{
    ShowInplaceEditor();
    // The cell may have refused editing or the editor may not have come up; sending the key then
    // would change a hidden editor's old text.
    if (!FEditorMode || !FInplaceEdit || FInplaceCol < 0 || !FInplaceEdit->isVisible())
        return;
    // The loaded text is all selected, so the character replaces it.
    const int key = ACh == QChar(u'\b') ? int(Qt::Key_Backspace) : int(ACh.toUpper().unicode());
    // Letters are sent with their upper-case code, which is how Qt numbers its letter keys: 'a'
    // goes out as key 0x41 with the text "a". sendEvent delivers at once, so an event on the stack
    // is enough.
    QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, QString(ACh));
    QCoreApplication::sendEvent(FInplaceEdit, &typed);
}

// Leaves editor mode and closes the editor. CloseInplaceEdit alone keeps the mode, which is what
// UpdateInplaceEdit needs when it carries the editor from one cell to the next.
void TQivCustomGrid::HideInplaceEditor()
{
    FEditorMode = false;
    CloseInplaceEdit();
}

void TQivCustomGrid::CloseInplaceEdit()
{
    if (!FInplaceEdit)
        return;
    // The clean-up sits in a destructor so that it runs after CommitEditText, even when storing
    // the text throws. The commit still needs FInplaceCol and FInplaceRow, so they may not be
    // reset before it.
    struct Finally
    {
        TQivCustomGrid *g;
        ~Finally()
        {
            g->FInplaceCol = -1;
            g->FInplaceRow = -1;
            g->FInplaceEdit->Hide();
        }
    } finally{this};
    CommitEditText();
}

// Writes to the cell the text was loaded from, not to FCurrent, which may already have moved on. A
// column or row of -1 means that the editor holds no cell, so a second commit after closing does
// nothing.
void TQivCustomGrid::CommitEditText()
{
    if (FInplaceEdit && FInplaceCol != -1 && FInplaceRow != -1)
        SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->text());
}

void TQivCustomGrid::LoadInplaceEditor()
{
    // From here on the editor belongs to this cell. An edit of another cell must be stored first,
    // as UpdateInplaceEdit does, or its text would later be written here.
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    // The old text goes first so that it is not run through the new cell's input mask.
    FInplaceEdit->clear();
    FInplaceEdit->setInputMask(GetEditMask(FCurrent.X, FCurrent.Y));
    FInplaceEdit->setText(GetEditText(FCurrent.X, FCurrent.Y));
    const int maxLength = GetEditMaxLength();
    // GetEditMaxLength answers three things at once: -1 makes the cell read-only, 0 sets no limit
    // of its own (32767, the line edit's default), and a positive value such as 10 allows that
    // many characters.
    FCanEditModify = maxLength != -1;
    FInplaceEdit->setReadOnly(!FCanEditModify);
    FInplaceEdit->setMaxLength(maxLength > 0 ? maxLength : 32767);
    FInplaceEdit->selectAll();
}

void TQivCustomGrid::UpdateInplaceEdit()
{
    // Brings the editor in line with the current cell: creates it on first use, stores and reloads
    // it when the cell has changed, and otherwise just moves it. Calling it again for the same
    // cell keeps what was typed.
    if (!CanShowInplaceEditor())
        return;
    if (!FInplaceEdit) {
        FInplaceEdit = CreateInplaceEditor();
        LoadInplaceEditor();
    } else if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        // Closing must precede loading: it stores the text under the old FInplaceCol and
        // FInplaceRow, which LoadInplaceEditor overwrites.
        CloseInplaceEdit();
        LoadInplaceEditor();
    }
    // Asked again because storing the old cell above can change the grid's state, and the editor
    // may no longer be allowed.
    if (CanShowInplaceEditor())
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

// True means a typed text was stored and the edit ended. False means there was nothing to end that
// way, so callers follow up with CloseInplaceEdit or HideInplaceEditor to put the editor away.
bool TQivCustomGrid::LeaveTypedCell()
{
    return isVisible() && CommitTypedCell();
}

bool TQivCustomGrid::CommitTypedCell()
{
    // isModified() is true only after the user has changed the text, as setText resets it. An
    // editor that was merely opened therefore does not reach EditFinished from here.
    if (!FInplaceEdit || FInplaceCol == -1 || FInplaceRow == -1 || !FInplaceEdit->isModified())
        return false;
    EndEditing(true);
    return true;
}

// Ends the typed edits of the grids below Root and returns how many there were. Root itself is not
// looked at, because findChildren returns descendants only.
int CommitTypedCells(QWidget *Root)
{
    if (!Root)
        return 0;
    int ended = 0;
    // Each edit may refresh the windows; a grid that went meanwhile is passed over.
    QList<QPointer<TQivCustomGrid>> grids;
    // The list is taken in full before the first commit, since a commit can change the tree of
    // widgets; the guarded pointers turn null for grids deleted on the way.
    for (TQivCustomGrid *grid : Root->findChildren<TQivCustomGrid *>())
        grids << grid;
    for (const QPointer<TQivCustomGrid> &grid : grids)
        if (grid && grid->CommitTypedCell())
            ++ended;
    return ended;
}

bool TQivCustomGrid::TabOutOfEditor(bool ANext)
{
    // The next control in the window's focus chain that is neither the grid
    // nor one of its parts.
    QWidget *target = nullptr;
    // The focus chain is a ring, so the walk ends when it comes back to the grid. In that case
    // there is no target and the focus stays put.
    for (QWidget *w = ANext ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = ANext ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // The grid's own children, the editor among them, would keep the focus inside the grid,
        // and widgets of other windows are not where Tab should lead.
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            target = w;
            break;
        }
    }
    // Leaving the grid ends the edit; a refused figure brings the focus back.
    if (target)
        target->setFocus(ANext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Moving the focus usually ends the edit already, through focusOutEvent and FocusLeft, and
    // resets FInplaceCol to -1. This covers the cases where it did not, such as finding no target.
    if (FInplaceCol != -1 && !LeaveTypedCell())
        HideInplaceEditor();
    return true;
}

void TQivCustomGrid::EndEditing(bool AOk)
{
    // Cell and text are read before HideInplaceEditor, which resets the cell to -1 and hides the
    // editor. Without an open cell the current one is reported.
    const int col = FInplaceCol != -1 ? FInplaceCol : FCurrent.X;
    const int row = FInplaceRow != -1 ? FInplaceRow : FCurrent.Y;
    const QString text = FInplaceEdit ? FInplaceEdit->text() : QString();
    HideInplaceEditor();
    // AOk is passed on here and nowhere else: the text has already gone through SetEditText while
    // the editor was being hidden, whether AOk is true or false.
    EditFinished(col, row, text, AOk);
}

// --- keyboard --------------------------------------------------------------------------

void TQivCustomGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TQivCustomGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

bool TQivCustomGrid::KeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    // The handler gets the key by reference and may replace it or set it to 0; 0 means it has
    // dealt with the key and the grid does nothing more.
    if (OnKeyDown) {
        OnKeyDown(this, AKey, AShift);
        if (AKey == 0)
            return true;
    }
    if (!AcceptsGridKey(AKey, AShift))
        return false;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    const bool ctrl = AShift & Qt::ControlModifier;
    const bool rowSelect = FOptions.Contains(goRowSelect);
    // Ctrl+Left and Ctrl+Right move by this many columns. With FTopLeft.X 2, the last full column
    // 12 and FHeaderPeriod 2 it is max(10 / 2, 2, 1) = 5. The division needs a period other than
    // 0.
    const int pageWidth = std::max({(l.LastFullVisibleCol - FTopLeft.X) / FHeaderPeriod, FHeaderPeriod, 1});
    // A page is one row less than is fully visible: with rows 5 to 20 in view it is 15, so Page
    // Down makes row 20 the new top row.
    const int pageHeight = std::max(l.LastFullVisibleRow - FTopLeft.Y, 1);
    // The keys change these two copies freely, even past the edges; they are brought back into
    // range and applied together after the switch.
    TGridCoord topLeft = FTopLeft;
    TGridCoord cur = FCurrent;
    // With Shift held the anchor stays where it is, so the selection stretches from it to the new
    // cell.
    bool moveAnchor = !(AShift & Qt::ShiftModifier);
    bool used = true;
    switch (AKey) {
    case Qt::Key_Up:
        // With Ctrl the view scrolls and the current cell stays, so it may leave the visible part;
        // without Ctrl the cell moves.
        ctrl ? --topLeft.Y : --cur.Y;
        break;
    case Qt::Key_Down:
        ctrl ? ++topLeft.Y : ++cur.Y;
        break;
    case Qt::Key_Left:
        if (ctrl) {
            if (!rowSelect) {
                cur.X -= pageWidth;
                topLeft.X -= pageWidth;
            }
        } else if (rowSelect) {
            // With whole rows selected a column step has no meaning, so Left and Right go one row
            // up or down.
            --cur.Y;
        } else {
            --cur.X;
        }
        break;
    case Qt::Key_Right:
        if (ctrl) {
            if (!rowSelect) {
                cur.X += pageWidth;
                topLeft.X += pageWidth;
            }
        } else if (rowSelect) {
            ++cur.Y;
        } else {
            ++cur.X;
        }
        break;
    case Qt::Key_PageUp:
        if (ctrl) {
            cur.Y = FTopLeft.Y;
        } else {
            cur.Y -= pageHeight;
            topLeft.Y -= pageHeight;
        }
        break;
    case Qt::Key_PageDown:
        if (ctrl) {
            cur.Y = l.LastFullVisibleRow;
        } else {
            cur.Y += pageHeight;
            topLeft.Y += pageHeight;
        }
        break;
    case Qt::Key_Home:
        if (ctrl)
            cur = {FFixedCols, FFixedRows};
        else if (rowSelect)
            cur.Y = FFixedRows;
        else
            cur.X = FFixedCols;
        break;
    case Qt::Key_End:
        if (ctrl)
            cur = {FColCount - 1, FRowCount - 1};
        else if (rowSelect)
            cur.Y = FRowCount - 1;
        else
            cur.X = FColCount - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        used = !ctrl && !(AShift & Qt::AltModifier);
        if (used) {
            // Shift+Tab walks backward to the previous tab stop, Tab forward;
            // a grid that takes typing passes over the cells its window lets
            // no one type into, and stays when there is no other.
            const bool backward = AKey == Qt::Key_Backtab || (AShift & Qt::ShiftModifier);
            const bool typing = FOptions.Contains(goEditing);
            // The number of cells that can scroll bounds the search to one full round, even if the
            // start cell is never met again.
            const int cells = std::max(1, (FColCount - FFixedCols) * (FRowCount - FFixedRows));
            TGridCoord next = FCurrent;
            for (int k = 0; k < cells; ++k) {
                if (backward) {
                    // Past the first column the walk goes to the end of the row above, and from
                    // the first row to the last. Forward it mirrors this: with one fixed column
                    // and four columns, column 3 of row 2 leads to column 1 of row 3.
                    if (--next.X < FFixedCols) {
                        next.X = FColCount - 1;
                        if (--next.Y < FFixedRows)
                            next.Y = FRowCount - 1;
                    }
                } else if (++next.X >= FColCount) {
                    next.X = FFixedCols;
                    if (++next.Y >= FRowCount)
                        next.Y = FFixedRows;
                }
                // Back at the start: no other cell qualifies, so cur stays unchanged.
                if (next == FCurrent)
                    break;
                if (TabStops(next.X) && (!typing || EditCell(next.X, next.Y))) {
                    cur = next;
                    break;
                }
            }
            // With nowhere else to go the figure typed is stored all the same.
            if (cur == FCurrent && FInplaceCol != -1 && !LeaveTypedCell())
                HideInplaceEditor();
            // Shift gives the direction here and must not stretch the selection as it does with
            // the arrows.
            moveAnchor = true;
        }
        break;
    case Qt::Key_F2:
        used = !ctrl;
        if (used)
            SetEditorMode(true);
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
        // Ctrl with + opens the current row's sub-rows, with - closes them,
        // as a click on the row's tree button does.
        return ctrl && !(AShift & Qt::AltModifier) && SetCurrentRowExpanded(AKey != Qt::Key_Minus);
    default:
        used = false;
        break;
    }
    if (!used)
        return false;
    // std::clamp needs a lower bound no greater than the upper one; the max calls ensure this when
    // the last top-left cell would fall among the fixed ones.
    const int lastLeft = std::max(FFixedCols, LastTopLeftCol(m, l, FColCount - 1));
    const int lastTop = std::max(FFixedRows, LastTopLeftRow(m, l, FRowCount - 1));
    topLeft.X = std::clamp(topLeft.X, FFixedCols, lastLeft);
    topLeft.Y = std::clamp(topLeft.Y, FFixedRows, lastTop);
    // The view moves before the current cell, so that on paging both move by the same step instead
    // of FocusCell scrolling from the old position.
    if (!(topLeft == FTopLeft))
        MoveTopLeft(topLeft.X, topLeft.Y);
    // An arrow at the edge is clamped back onto the current cell: nothing moves, yet the key
    // counts as used. At least one column and one row must lie outside the fixed ones for these
    // ranges to be valid.
    cur.X = std::clamp(cur.X, FFixedCols, FColCount - 1);
    cur.Y = std::clamp(cur.Y, FFixedRows, FRowCount - 1);
    if (!(cur == FCurrent))
        FocusCell(cur.X, cur.Y, moveAnchor);
    return true;
}

// Returns whether the key had a row to act on, not whether anything changed: an expandable row
// already in the wanted state gives true, so the key is not passed on to the window.
bool TQivCustomGrid::SetCurrentRowExpanded(bool AExpanded)
{
    const int row = FCurrent.Y;
    if (row < FFixedRows || row >= FRowCount || !OnChangeState)
        return false;
    bool canExpand = false;
    if (OnCanExpanded)
        OnCanExpanded(this, row, canExpand);
    if (!canExpand)
        return false;
    bool expanded = false;
    if (OnGetExpandedState)
        OnGetExpandedState(this, row, expanded);
    // OnChangeState gets the row but not the wanted state, so it is called only when the two
    // differ. The edit ends first, because opening or closing sub-rows can shift the row numbers
    // that FInplaceRow refers to.
    if (expanded != AExpanded) {
        if (!LeaveTypedCell())
            CloseInplaceEdit();
        OnChangeState(this, row);
    }
    return true;
}

bool TQivCustomGrid::KeyPress(QChar &AKey)
{
    // A handler that clears the character has used it up. Keys that open the editor directly in
    // keyPressEvent do not come through here.
    if (OnKeyPress) {
        OnKeyPress(this, AKey);
        if (AKey.isNull())
            return true;
    }
    if (FOptions.Contains(goAlwaysShowEditor))
        return false;
    // Enter works as a switch: it ends a running edit and otherwise opens the editor. Clearing
    // AKey marks the character as used.
    if (AKey == QChar(u'\r')) {
        if (FEditorMode)
            EndEditing(true);
        else if (FOptions.Contains(goEditing))
            ShowInplaceEditor();
        AKey = QChar();
        return true;
    }
    if (AKey == QChar(0x1B) && FEditorMode) {
        EndEditing(false);
        AKey = QChar();
        return true;
    }
    return false;
}

void TQivCustomGrid::keyPressEvent(QKeyEvent *e)
{
    // KeyDown may change this copy, but the character below is read from the event itself, so a
    // handler that sets the key to 0 does not hold back the character.
    int key = e->key();
    bool used = KeyDown(key, e->modifiers());
    QChar ch = KeyChar(e);
    if (!ch.isNull()) {
        // In an editable grid printable characters and Backspace start the edit. Backspace acts on
        // the fully selected text and so empties it, while Enter and Escape go to KeyPress.
        if (FOptions.Contains(goEditing) && (ch == QChar(u'\b') || ch.unicode() >= 0x20)) {
            ShowInplaceEditorChar(ch);
            used = true;
        } else {
            used = KeyPress(ch) || used;
        }
    }
    // A key the grid has no use for goes on to its window (the window's own
    // keys, such as Alt+F10 and Ctrl+F1).
    if (used)
        e->accept();
    else
        e->ignore();
}

// QWidget offers Tab here first and hands it to keyPressEvent when the answer is false; that is
// how KeyDown gets to see it. With goRowSelect Tab leaves the grid as usual.
bool TQivCustomGrid::focusNextPrevChild(bool next)
{
    // With goTabs the grid keeps Tab and Shift+Tab for moving between cells.
    if (FOptions.Contains(goTabs) && !FOptions.Contains(goRowSelect))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// --- mouse ------------------------------------------------------------------------------

bool TQivCustomGrid::ExpandButtonHit(int X, int ACol, int ARow, TQivGridDrawState AZone) const
{
    // Tree buttons stand in column 0 of the data rows, and only when that column is fixed;
    // headers, footers and the indicator have none.
    if (ACol != 0 || ARow < FFixedRows || !AZone.Contains(gdFixed) || AZone.Contains(gdHeader) ||
        AZone.Contains(gdFooter) || AZone.Contains(gdIndicator))
        return false;
    // The handlers take a non-const sender, while the hit test itself changes nothing in the grid.
    auto *self = const_cast<TQivCustomGrid *>(this);
    bool canExpand = false;
    if (OnCanExpanded)
        OnCanExpanded(self, ARow, canExpand);
    if (!canExpand)
        return false;
    int level = -1;
    if (OnGetRowLevel)
        OnGetRowLevel(self, ARow, level);
    if (level < 0)
        return false; // no indentation, no button drawn
    // Each level indents by 7.5 pixels, rounded down: 0, 7, 15, 22. With the indicator ending at
    // 20, a level 1 button covers x from 27 to 41.
    const int left = Layout().IndicatorBoundary + level * 15 / 2;
    return X >= left && X < left + 15;
}

void TQivCustomGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    FLastMousePos = pos;
    const auto stamp = static_cast<qint64>(e->timestamp());
    if (e->button() == Qt::RightButton) {
        if (FInplaceEdit)
            FInplaceEdit->FClickTime = stamp;
        int c = 0, r = 0;
        const TQivGridDrawState zone = MouseToCell(pos.x(), pos.y(), c, r);
        // A right click on the fixed part of a data row makes that row current and keeps the
        // column, so a handler that opens a menu finds the clicked row.
        if (zone.Contains(gdFixed) && !zone.Contains(gdHeader) && !zone.Contains(gdFooter) &&
            (zone.Contains(gdIndicator) || c < FFixedCols) && r >= FFixedRows) {
            MoveCurrentCell(FCurrent.X, r, true);
            UpdateInplaceEdit();
        }
        if (OnMouseDown)
            OnMouseDown(this, e->button(), {e->modifiers()}, pos.x(), pos.y());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // The edit ends before the layout is measured and the cell looked up, since storing a value
    // may change rows or widths.
    if (!LeaveTypedCell())
        CloseInplaceEdit();
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    // The focus may have been refused or sent elsewhere, for instance by a handler of the control
    // just left; the press is then dropped.
    if (!IsActiveControl())
        return;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    const TQivSizingHit hit =
        GridSizingHit(m, l, pos.x(), pos.y(), FOptions.Contains(goColSizing), FOptions.Contains(goRowSizing));
    if (hit.State != gsNormal) {
        FGridState = hit.State;
        FSizingIndex = hit.Index;
        FSizingPos = hit.Pos;
        FSizingOfs = hit.Ofs;
        FHeaderSizing = hit.Header;
        // MarkRect reads the state and sizing fields, so they are set before the mark's area is
        // asked for. A boundary is tested before cells and wins over them; such a press does not
        // reach OnMouseDown.
        viewport()->update(MarkRect());
        if (FInplaceEdit)
            FInplaceEdit->FClickTime = stamp;
        return;
    }
    int c = 0, r = 0;
    const TQivGridDrawState zone = GridMouseToCell(m, l, pos.x(), pos.y(), c, r);
    if (zone.IsEmpty()) {
        FGridState = gsSelecting;
        // The timer lets timerEvent go on scrolling while the button is held outside the cells,
        // even if the mouse rests.
        FScrollTimer.start(60, this);
        if (e->modifiers() & Qt::ShiftModifier)
            MoveAnchorCell(c, r);
        else
            MoveCurrentCell(c, r, true);
    } else if (ExpandButtonHit(pos.x(), c, r, zone)) {
        if (OnChangeState)
            OnChangeState(this, r);
    } else if (!zone.Contains(gdHeader) && !zone.Contains(gdFooter)) {
        // Moves start only on real fixed cells: a footer point reports a footer
        // row and a header point a header column, neither of which may move.
        if (FOptions.Contains(goRowMoving) && (zone.Contains(gdIndicator) || c < FFixedCols) && r >= FFixedRows) {
            FGridState = gsRowMoving;
            FMoveIndex = FMovePos = r;
            viewport()->update(MarkRect());
        } else if (FOptions.Contains(goColMoving) && !zone.Contains(gdIndicator) && r < FFixedRows &&
                   c >= FFixedCols) {
            FGridState = gsColMoving;
            FMoveIndex = FMovePos = c;
            viewport()->update(MarkRect());
        }
    }
    try {
        if (OnMouseDown)
            OnMouseDown(this, e->button(), {e->modifiers()}, pos.x(), pos.y());
    } catch (...) {
        // An error in the handler calls off the move just begun. The mark is invalidated before
        // the state is reset, because MarkRect is empty in gsNormal.
        if (FGridState == gsRowMoving || FGridState == gsColMoving) {
            viewport()->update(MarkRect());
            FGridState = gsNormal;
        }
    }
    if (FInplaceEdit)
        FInplaceEdit->FClickTime = stamp;
}

void TQivCustomGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt sends a double click in place of the second press, so for the other buttons it is handled
    // as an ordinary press.
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    if (FInplaceEdit)
        FInplaceEdit->FClickTime = static_cast<qint64>(e->timestamp());
    DoubleClickAt(pos);
    // Whatever the grid made of the double click, the owner's mouse-down
    // handler hears the second press; its errors go no further.
    try {
        if (OnMouseDown)
            OnMouseDown(this, e->button(), {e->modifiers(), true}, pos.x(), pos.y());
    } catch (...) {
    }
}

void TQivCustomGrid::DoubleClickAt(const QPoint &pos)
{
    int c = 0, r = 0;
    const TQivGridDrawState zone = MouseToCell(pos.x(), pos.y(), c, r);
    // A double click in the first fixed column or the indicator switches the mark of a row or
    // footer and ends there: OnDblClick is not called.
    if (FShowIndicator && !zone.Contains(gdHeader)) {
        const bool footer = zone.Contains(gdFooter);
        const bool canMark = footer ? FFooterCanBeSelected : (r >= FFixedRows || FFixedCanBeSelected);
        const bool firstColumn = zone.Contains(gdFixed) && c == 0 && (zone.Contains(gdIndicator) || FFixedCols > 0);
        if (canMark && firstColumn) {
            if (footer)
                SetSelectedFooters(r, !SelectedFooters(r));
            else
                SetSelectedRows(r, !SelectedRows(r));
            InvalidateIndicator();
            return;
        }
    }
    // An owner's handler takes the place of the grid's own reaction, so with OnDblClick set a
    // double click does not open the editor.
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    if (zone.IsEmpty() && FOptions.Contains(goEditing)) {
        // Selecting and its timer are ended first, so that further mouse moves do not stretch the
        // selection while the editor is open.
        FGridState = gsNormal;
        FScrollTimer.stop();
        if (c != FCurrent.X || r != FCurrent.Y) {
            MoveCurrentCell(c, r, true);
            UpdateInplaceEdit();
        }
        ShowInplaceEditor();
        const TGridRect old = Selection();
        // The selection shrinks to the edited cell. The old one is kept to repaint the cells that
        // lose their highlight.
        FAnchor = FCurrent;
        InvalidateSelectionChange(old, Selection());
        return;
    }
    DblClick();
}

void TQivCustomGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    FLastMousePos = pos;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    switch (FGridState) {
    case gsSelecting: {
        int c = 0, r = 0;
        const TQivGridDrawState zone = GridMouseToCell(m, l, pos.x(), pos.y(), c, r);
        // Only fully visible cells are followed here; beyond them timerEvent scrolls step by step.
        // The anchor test spares work while the mouse stays in one cell.
        if (zone.IsEmpty() && c >= FTopLeft.X && c <= l.LastFullVisibleCol && r >= FTopLeft.Y &&
            r <= l.LastFullVisibleRow && !(TGridCoord{c, r} == FAnchor))
            MoveAnchorCell(c, r);
        break;
    }
    case gsRowSizing:
        UpdateMark(pos.y() + FSizingOfs);
        break;
    case gsColSizing:
        UpdateMark(pos.x() + FSizingOfs);
        break;
    case gsRowMoving: {
        // The pointer may leave the grid while dragging; the clamp keeps the probe inside. It is
        // taken at the indicator's edge, so only the height of the pointer decides the row.
        const int y = std::clamp(pos.y(), 0, std::max(0, m.ClientHeight - 1));
        int c = 0, r = 0;
        const TQivGridDrawState zone = GridMouseToCell(m, l, l.IndicatorBoundary, y, c, r);
        if (!zone.Contains(gdHeader) && !zone.Contains(gdFooter) && r >= FFixedRows && r != FMovePos)
            MoveMark(r);
        break;
    }
    case gsColMoving: {
        // As for rows, with the axes swapped: the probe runs along the header's lower edge and
        // only the horizontal position counts.
        const int x = std::clamp(pos.x(), 0, std::max(0, m.ClientWidth - 1));
        int c = 0, r = 0;
        const TQivGridDrawState zone = GridMouseToCell(m, l, x, l.HeaderBoundary, c, r);
        if (!zone.Contains(gdIndicator) && c >= FFixedCols && c != FMovePos)
            MoveMark(c);
        break;
    }
    case gsNormal: {
        const TQivSizingHit hit = GridSizingHit(m, l, pos.x(), pos.y(), FOptions.Contains(goColSizing),
                                                FOptions.Contains(goRowSizing));
        if (hit.State == gsColSizing)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (hit.State == gsRowSizing)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    }
}

void TQivCustomGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // The state goes back to normal as the method is left, also by an error. EndSizing, EndMoving
    // and MarkRect still depend on it, so it must not be reset earlier.
    struct BackToNormal
    {
        TQivCustomGrid *g;
        ~BackToNormal() { g->FGridState = gsNormal; }
    } backToNormal{this};
    switch (FGridState) {
    case gsSelecting:
        // The release point is handled as a last move, so a selection also takes in a cell reached
        // without a separate move event.
        mouseMoveEvent(e);
        FScrollTimer.stop();
        UpdateInplaceEdit();
        Click();
        break;
    case gsRowSizing:
    case gsColSizing:
        EndSizing();
        break;
    case gsRowMoving:
    case gsColMoving:
        EndMoving();
        break;
    case gsNormal:
        UpdateInplaceEdit();
        break;
    }
    if (OnMouseUp)
        OnMouseUp(this, e->button(), {e->modifiers()}, pos.x(), pos.y());
}

void TQivCustomGrid::wheelEvent(QWheelEvent *e)
{
    // Each event moves the current cell one row, however large the delta. The event is accepted
    // even at the first or last row, so a surrounding scroll area does not start to move.
    const int delta = e->angleDelta().y();
    if (delta < 0 && FCurrent.Y < FRowCount - 1)
        SetRow(FCurrent.Y + 1);
    else if (delta > 0 && FCurrent.Y > FFixedRows)
        SetRow(FCurrent.Y - 1);
    e->accept();
}

void TQivCustomGrid::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != FScrollTimer.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    // The state may have changed without the timer being stopped, so it stops itself at its next
    // tick.
    if (FGridState != gsSelecting) {
        FScrollTimer.stop();
        return;
    }
    const TQivGridLayout l = Layout();
    TQivScrollDirections dirs;
    // The directions are tested separately and can combine: a pointer below and to the right of
    // the full cells scrolls both ways.
    if (FLastMousePos.x() < l.FixedBoundaryX)
        dirs.Include(sdLeft);
    if (FLastMousePos.x() > l.FullVisibleBoundaryX)
        dirs.Include(sdRight);
    if (FLastMousePos.y() < l.FixedBoundaryY)
        dirs.Include(sdUp);
    if (FLastMousePos.y() > l.FullVisibleBoundaryY)
        dirs.Include(sdDown);
    if (!dirs.IsEmpty())
        AutoScrollStep(dirs);
}

// --- sizing and moving marks ----------------------------------------------------------

QRect TQivCustomGrid::MarkRect() const
{
    // The area to repaint for the current drag, empty when none is under way. Sizing gives 3
    // pixels around the line: at position 100, pixels 99 to 101.
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    switch (FGridState) {
    case gsRowSizing:
        return QRect(0, FSizingPos - 1, std::max(1, l.GridBoundaryX), 3);
    case gsColSizing:
        return QRect(FSizingPos - 1, 0, 3, m.ClientHeight);
    case gsRowMoving: {
        const int col = FFixedCols > 0 ? 0 : FTopLeft.X;
        const QRect cell = GridBoxRect(m, l, {col, FMovePos, col, FMovePos});
        if (cell.isEmpty())
            return {};
        // The mark shows where the row will land: dragging row 3 to 6 puts it below row 6,
        // dragging 6 to 3 above row 3. The band is 5 pixels, centred on that edge.
        const int y = FMovePos > FMoveIndex ? cell.bottom() + 1 : cell.top();
        return QRect(0, y - 2, m.ClientWidth, 5);
    }
    case gsColMoving: {
        const int row = FFixedRows > 0 ? 0 : FTopLeft.Y;
        const QRect cell = GridBoxRect(m, l, {FMovePos, row, FMovePos, row});
        if (cell.isEmpty())
            return {};
        const int x = FMovePos > FMoveIndex ? cell.right() + 1 : cell.left();
        return QRect(x - 2, 0, 5, m.ClientHeight);
    }
    default:
        return {};
    }
}

void TQivCustomGrid::UpdateMark(int ANewPos)
{
    // The area is invalidated on both sides of the change: first to wipe the old line, then to
    // draw the new one. MoveMark does the same for moves.
    viewport()->update(MarkRect());
    FSizingPos = ANewPos;
    viewport()->update(MarkRect());
}

void TQivCustomGrid::MoveMark(int ANewPos)
{
    viewport()->update(MarkRect());
    FMovePos = ANewPos;
    viewport()->update(MarkRect());
}

void TQivCustomGrid::DrawMarks(QPainter &p)
{
    if (FGridState == gsNormal || FGridState == gsSelecting)
        return;
    const QRect r = MarkRect();
    if (r.isEmpty())
        return;
    p.save();
    // XOR with white inverts what lies beneath, so the mark stands out on light and dark cells
    // alike; save and restore keep the mode from later drawing.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (FGridState == gsRowSizing || FGridState == gsColSizing) {
        QPen pen(Qt::white, 1, Qt::DotLine);
        p.setPen(pen);
        if (FGridState == gsRowSizing)
            p.drawLine(0, FSizingPos, r.right(), FSizingPos);
        else
            p.drawLine(FSizingPos, FHeaderSizing ? 0 : FHeaderHeight, FSizingPos, r.bottom());
    } else {
        p.fillRect(r, Qt::white);
    }
    p.restore();
}

void TQivCustomGrid::EndSizing()
{
    // Must run while the state still says sizing, as MarkRect would otherwise be empty and the
    // line stay on screen.
    viewport()->update(MarkRect());
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    if (FGridState == gsColSizing) {
        if (FHeaderSizing) {
            // The grabbed boundary closes the group of the sizing column, also
            // when that group is the last, incomplete one.
            const int h = ::CalcHeaderCol(m, FSizingIndex);
            const int width = FSizingPos - HeaderColLeft(m, l, h);
            if (width > 1)
                SetHeaderColWidths(h, width);
        } else if (FSizingIndex < FFixedCols) {
            // Fixed columns do not scroll, so their left edge is summed from column 0.
            long long start = l.IndicatorBoundary;
            for (int c = 0; c < FSizingIndex; ++c)
                start += m.ColWidth(c) + m.ColLineWidth;
            const long long width = FSizingPos - start;
            if (width > 1) {
                SetColWidths(FSizingIndex, static_cast<int>(width));
                emit ColumnSizedByUser(FSizingIndex);
            }
        } else {
            // Scrolled columns are summed from the first visible one. With the fixed part ending
            // at 40, column 2 leftmost and 60 wide and a line of 1, column 3 starts at 101;
            // dropped at 151 it becomes 50 wide.
            long long start = l.FixedBoundaryX;
            for (int c = FTopLeft.X; c < FSizingIndex; ++c)
                start += m.ColWidth(c) + m.ColLineWidth;
            const long long width = FSizingPos - start;
            // A boundary dropped on or before the column's start leaves the old width, so a column
            // cannot be dragged away to nothing.
            if (width > 1) {
                SetColWidths(FSizingIndex, static_cast<int>(width));
                emit ColumnSizedByUser(FSizingIndex);
            }
        }
    } else {
        long long start = l.FixedBoundaryY;
        for (int r = FTopLeft.Y; r < FSizingIndex; ++r)
            start += m.RowHeight(r) + m.RowLineWidth;
        const long long height = FSizingPos - start;
        if (height > 1)
            SetRowHeights(FSizingIndex, static_cast<int>(height));
    }
}

void TQivCustomGrid::EndMoving()
{
    viewport()->update(MarkRect());
    const int from = FMoveIndex;
    const int to = FMovePos;
    if (from != to) {
        // Gives an index its place after the move. From 2 to 5: 2 becomes 5, while 3, 4 and 5
        // become 2, 3 and 4. From 5 to 2: 5 becomes 2, while 2, 3 and 4 become 3, 4 and 5. Others
        // stay.
        auto follow = [from, to](int &x) {
            if (x == from)
                x = to;
            else if (from < to && x > from && x <= to)
                --x;
            else if (from > to && x >= to && x < from)
                ++x;
        };
        if (FGridState == gsColMoving) {
            if (FColWidths.Exists())
                FColWidths.Move(from, to);
            if (FTabStops.Exists())
                FTabStops.Move(from, to);
            // The current cell, the anchor and the cell being edited stay with their contents.
            // Without the last, the editor's text would be stored in whichever column took the old
            // place.
            follow(FCurrent.X);
            follow(FAnchor.X);
            if (FInplaceCol != -1)
                follow(FInplaceCol);
            ColumnMoved(from, to);
            ColWidthsChanged();
        } else {
            const bool heights = FRowHeights.Exists();
            if (heights)
                FRowHeights.Move(from, to);
            follow(FCurrent.Y);
            follow(FAnchor.Y);
            if (FInplaceRow != -1)
                follow(FInplaceRow);
            if (heights)
                RowHeightsChanged();
            RowMoved(from, to);
        }
        InvalidateGrid();
    }
    UpdateInplaceEdit();
}

// --- focus, size, font -------------------------------------------------------------------

void TQivCustomGrid::FontChanged()
{
    if (FInplaceEdit)
        FInplaceEdit->setFont(font());
    // A default row holds one line of text with a margin above and below: a font 16 high with
    // margins of 2 gives 20.
    SetDefaultRowHeight(AbsoluteFontHeight(font(), this) + 2 * FMargins);
}

void TQivCustomGrid::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    InvalidateGrid();
    // FFocusFromEditor set means the editor is not to be brought up again by this change of focus.
    if (!FFocusFromEditor)
        UpdateInplaceEdit();
}

void TQivCustomGrid::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    InvalidateGrid();
    FocusLeft(QApplication::focusWidget(), e->reason());
}

void TQivCustomGrid::FocusLeft(QWidget *ANewFocus, Qt::FocusReason AReason)
{
    // The focus a window gives up as it is destroyed reaches no owner: the
    // window stored the edit when it was asked to close.
    if (FOwnerDestroying)
        return;
    // Focus passing between the grid, its viewport and its editor does not count as leaving, or
    // opening the editor would end the edit at once.
    if (ANewFocus && (ANewFocus == this || ANewFocus == viewport() || ANewFocus == FInplaceEdit))
        return;
    // A menu that pops up, or the whole program losing the focus to another
    // one, leaves the editor as it is: the focus comes back to it with the
    // typed text. Leaving for another control, also of another window of the
    // program, ends editing and stores what was typed.
    if (AReason == Qt::PopupFocusReason || (AReason == Qt::ActiveWindowFocusReason && !ANewFocus)) {
        // An editor that is visible and holds a cell stays open; otherwise there is nothing to
        // come back to and it is closed.
        if (FInplaceEdit && FInplaceEdit->isVisible() && FInplaceCol != -1)
            return;
        CloseInplaceEdit();
        return;
    }
    if (LeaveTypedCell())
        return;
    // With goAlwaysShowEditor only the editor is closed and FEditorMode stays, so that
    // UpdateInplaceEdit can bring it back when the focus returns.
    if (!FOptions.Contains(goAlwaysShowEditor))
        HideInplaceEditor();
    else
        CloseInplaceEdit();
}

void TQivCustomGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollRange();
    InvalidateGrid();
}

void TQivCustomGrid::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    // Reacts after the base class has handled the event, for fonts set on the grid itself as well
    // as inherited ones.
    if (e->type() == QEvent::FontChange)
        FontChanged();
}
