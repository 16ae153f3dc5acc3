/*
 * Lets the user type figures into the item rows of a variant: a cell is read through its row's
 * reflector, the typed text is checked and stored, the change is recalculated and the cursor moves
 * to the next cell that takes input. GetDateIndex and GetSubColumn turn a column into a period and
 * sub-column, and RowReflector turns a row into its reflector. A commit runs from EditFinished
 * through StoreCellText and ItemChanged to GoToEditCell; the Delete key enters at StoreCellText,
 * so the cursor stays. The remaining code fits the window to the variant: read-only state, visible
 * periods, menu shortcuts, dragging and renaming of rows.
 */
#include "views/IOGridForms.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "views/GraphicReflectors.h"
#include "views/Reflectors.h"
#include "views/ViewColors.h"

#include <algorithm>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

namespace {

// Place names the method at fault in the exception's message; as the call does not return, callers
// go on using the pointer they have just checked.
[[noreturn]] void Fail(const char *Place)
{
    throw EAssertionFailed(QStringLiteral("Assertion failed: %1").arg(QString::fromUtf8(Place)));
}

// The variant behind the window, or an exception when the link or its project is absent, so
// callers need no null test. ApplyReadOnly does not use it, because it accepts a window without a
// variant.
TKvorHostObject *RequireVariant(TPrimaryForm *Form, const char *Place)
{
    TKvorHostObject *project = Form->ViewLink() ? Form->ViewLink()->Project() : nullptr;
    if (!project)
        Fail(Place);
    return project;
}

} // namespace

// The point is in the grid's client coordinates, and the caller maps it to the screen.
// QRect::bottom() is the last pixel inside the cell, hence the + 1: a cell at top 40 with height
// 20 gives bottom 59 and a menu at 60.
QPoint MenuPointOfCurrentCell(TQivCustomGrid *Grid)
{
    // Just below the cell, so that the menu leaves the figure it acts on in
    // sight; a cell scrolled out of sight leaves the grid's corner.
    const QRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
    if (cell.isEmpty())
        return QPoint(0, 0);
    return QPoint(cell.left(), cell.bottom() + 1);
}

TIOGridForm::TIOGridForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TPrimaryGridForm(AViewLink, AViewType, DesignCaption)
{
    TQivGridOptions options = grItems->Options();
    // Tab goes on to the next cell to type into: the focus stays in the grid.
    options.Include(goColSizing).Include(goEditing).Include(goThumbTracking).Include(goTabs);
    // The options were changed in a local copy, so they take effect with this call.
    grItems->SetOptions(options);
    grItems->OnGetEditText = [this](TQivCustomGrid *S, int C, int R, QString &V) { grItemsGetEditText(S, C, R, V); };
    grItems->OnEditFinished = [this](TQivCustomGrid *S, int C, int R, const QString &V, bool Ok) {
        EditFinished(S, C, R, V, Ok);
    };
    grItems->OnRowMoved = [this](TQivCustomGrid *S, int F, int T) { grItemsRowMoved(S, F, T); };
    if (PopupMenu)
        connect(PopupMenu, &QMenu::aboutToShow, this, [this] { RunCommand([this] { PopupMenuPopup(); }); });
    // A shortcut acts on the row under the cursor, never on the states left
    // from the row the menu was last opened on.
    connect(grItems, &TQivCustomGrid::CurrentCellChanged, this, [this] { RefreshCommandStates(); });
    // Pairs with eventFilter, which refreshes the command states before a key is matched to a
    // shortcut.
    grItems->installEventFilter(this);
    // A right click belongs to the cells; the menu opens with Alt+F10.
    SetAutoPopup(false);
}

TIOGridForm::~TIOGridForm() = default;

void TIOGridForm::FormCreate()
{
    TPrimaryGridForm::FormCreate();
    ApplyReadOnly();
}

// The action is added both to the menu and to the form: the second makes its shortcut work while
// the menu is closed, and the context limits it to this form and its child widgets, so equal keys
// in two windows do not collide. PopupMenu must exist before the call. The form owns the action.
QAction *TIOGridForm::AddMenuAction(const QString &Caption, const QKeySequence &Key,
                                    const std::function<void()> &Handler)
{
    auto *action = new QAction(Caption, this);
    action->setShortcut(Key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, [this, Handler] { RunCommand(Handler); });
    PopupMenu->addAction(action);
    addAction(action);
    return action;
}

bool TIOGridForm::ColumnarInput()
{
    return ViewLink() && ViewLink()->ColumnarInput();
}

// Asks the grid's OnEditCell handler, starting from yes: a handler that leaves canEdit untouched
// accepts the cell, as does a grid without a handler.
bool TIOGridForm::GridAcceptsEdit(TQivCustomGrid *Grid, int ACol, int ARow)
{
    auto *grid = dynamic_cast<TQivDrawGrid *>(Grid);
    if (!grid || !grid->OnEditCell)
        return true;
    bool canEdit = true;
    grid->OnEditCell(grid, ACol, ARow, canEdit);
    return canEdit;
}

// Finds the cell to go to after a commit at ACol, ARow and returns whether the cursor moved.
// aeRight stays in the row and aeDown in the column; the remaining mode walks the sub-columns of
// one period, then returns to that period's first editable sub-column in a lower row. CanEdit
// decides which cells may be landed on, PeriodOf which columns belong together.
bool MoveAfterEdit(TQivCustomGrid *Grid, TAfterEdit Mode, int ACol, int ARow,
                   const std::function<bool(int, int)> &CanEdit, const std::function<int(int)> &PeriodOf)
{
    if (Mode == aeNone || !Grid)
        return false;
    const int colCount = Grid->ColCount();
    // First editable column to the right of C in the committed row, fixed columns skipped; C
    // itself means there is none.
    const auto nextInRow = [&](int C) {
        for (int c = std::max(C, Grid->FixedCols() - 1) + 1; c < colCount; ++c)
            if (CanEdit(c, ARow))
                return c;
        return C;
    };
    // The columns of the period of column C: the step from a cell to the
    // cell of the same sub-column one period earlier.
    const auto periodWidth = [&](int C) {
        const int period = PeriodOf(C);
        int width = 0;
        for (int c = Grid->FixedCols(); c < colCount; ++c)
            width += PeriodOf(c) == period ? 1 : 0;
        return std::max(1, width);
    };
    int col = ACol;
    int row = ARow;
    if (Mode == aeDown) {
        row = ARow + 1;
    } else {
        const int next = nextInRow(ACol);
        if (Mode == aeRight) {
            if (next == ACol)
                return false;
            Grid->SetCol(next);
            return true;
        }
        // Example with one fixed column and two sub-columns, period 1 in columns 1 and 2, period 2
        // in 3 and 4, all editable. From column 1 the next is 2, in the same period, so the cursor
        // just steps right. From column 2 the next is 3, in another period, so the target is 3 - 2
        // = 1, one row down.
        if (PeriodOf(next) == PeriodOf(ACol)) {
            if (ACol < colCount - 1) {
                if (next <= ACol)
                    return false;
                Grid->SetCol(next);
                return true;
            }
            // The grid's last column has no next period to measure from, so the search starts one
            // period back: in the example above, from column 4 it starts after 4 - 2 = 2 and finds
            // 3, the first sub-column of period 2.
            col = nextInRow(ACol - periodWidth(ACol));
        } else {
            col = next - periodWidth(ACol);
        }
        row = ARow + 1;
    }
    // Rows that refuse input in this column are passed over; when none is left below, the cursor
    // stays and the result is false.
    for (; row < Grid->RowCount(); ++row)
        if (CanEdit(col, row)) {
            Grid->SetCol(col);
            Grid->SetRow(row);
            return true;
        }
    return false;
}

// ---- the commit road ----------------------------------------------------------------

void TIOGridForm::EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok)
{
    Q_UNUSED(Sender);
    // The move comes after the store and its recalculation, so the handlers asked about the next
    // cell see the updated items. Refused text leaves the cursor on the cell.
    if (Ok && StoreCellText(ACol, ARow, Value))
        GoToEditCell(grItems->Col(), ARow);
}

// Returns true when the cell holds the typed value, which includes typing the value already there:
// that skips both storing and recalculation. Text that is no number, or a value
// IsValidReflectorData refuses, returns false before anything is changed.
bool TIOGridForm::StoreCellText(int ACol, int ARow, const QString &Value)
{
    TReflector *r = RowReflector(ARow);
    if (!r)
        return false;
    Currency value;
    if (TextToCurrency(value, Value) != 0) {
        grItems->setFocus();
        return false;
    }
    if (!IsValidReflectorData(r, value)) {
        grItems->setFocus();
        return false;
    }
    const int p = GetDateIndex(ACol);
    const int s = GetSubColumn(ACol);
    Currency old;
    r->GetData(old, p, s);
    if (old != value) {
        bool stored = true;
        int last = p;
        try {
            r->SetData(value, p, s);
            // AfterValueTyped reports the last period the typed value reached. It runs inside the
            // try, so an exception from it also puts the old value back.
            last = AfterValueTyped(r, p, s);
        } catch (const Exception &e) {
            stored = false;
            ShowErrorFmt(QStringLiteral("Ошибка: некорректные данные - %s (%s)"), {Value, e.Message()});
            grItems->setFocus();
            // The old value goes back; should the row refuse it too, the
            // reason was told above.
            try {
                r->SetData(old, p, s);
            } catch (const Exception &) {
            }
        }
        grItems->InvalidateCell(ACol, ARow);
        // A value carried on to later periods widens the range, never narrows it.
        const int stop = GetRecalcStopIndex(p);
        // Runs after a failed store too, since the row may have been changed before the exception.
        // With p = 3 and stop = 5, a value carried to period 8 recalculates 3 to 8, one carried to
        // 4 still recalculates 3 to 5.
        ItemChanged(r, p, last > p ? std::max(last, stop) : stop);
        if (!stored)
            return false;
    }
    return true;
}

void TIOGridForm::grItemsGetEditText(TQivCustomGrid *, int ACol, int ARow, QString &Value)
{
    Value.clear();
    TReflector *r = RowReflector(ARow);
    if (!r)
        return;
    const int p = GetDateIndex(ACol);
    const int s = GetSubColumn(ACol);
    Currency c;
    r->GetData(c, p, s);
    Value = r->FormatDataForEditor(c, p, s);
}

// Returns ACol itself when no later column takes input. Here the answer starts from no, so unlike
// in GridAcceptsEdit a handler must set canEdit to true for the column to count.
int TIOGridForm::NextEditableColumn(int ACol)
{
    if (grItems->OnEditCell) {
        const int row = grItems->Row();
        for (int c = ACol + 1; c < grItems->ColCount(); ++c) {
            bool canEdit = false;
            grItems->OnEditCell(grItems, c, row, canEdit);
            if (canEdit)
                return c;
        }
        return ACol;
    }
    return ACol + 1 < grItems->ColCount() ? ACol + 1 : ACol;
}

void TIOGridForm::GoToEditCell(int ACol, int ARow)
{
    // Without a mode of its own: a fact variant walks the period down the
    // rows, a plan runs along the row.
    MoveAfterEdit(
        grItems, ColumnarInput() ? aeZ : aeRight, ACol, ARow,
        [this](int C, int R) { return RowReflector(R) && GridAcceptsEdit(grItems, C, R); },
        [this](int C) { return GetDateIndex(C); });
}

// ---- drawing ------------------------------------------------------------------------

void TIOGridForm::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    TReflector *r = RowReflector(ARow);
    if (!r) {
        canvas->fillRect(ARect, grItems->FixedColor());
        DrawRaisedFrame(canvas, ARect);
        return;
    }
    // The focused cell is left out of the highlight, so within a selection it keeps its ordinary
    // or read-only colours.
    if (ASelected && !(ACol == grItems->Col() && ARow == grItems->Row())) {
        canvas->fillRect(ARect, ColorToQColor(clHighlight));
        canvas->setPen(ColorToQColor(clHighlightText));
    } else if (grItems->OnEditCell && !GridAcceptsEdit(grItems, ACol, ARow)) {
        canvas->fillRect(ARect, ColorToQColor(clInfoBk));
        canvas->setPen(ColorToQColor(ReadOnlyCellTextColor()));
    }
    const int m = GridMargins();
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), GetDateIndex(ACol), GetSubColumn(ACol));
    canvas->setBrush(ColorToQColor(clWindow));
}

void TIOGridForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    // With several sub-columns the name caption sits in the fixed row below.
    if (grItems->HeaderPeriod() >= 2 && ACol == 0)
        return;
    TPrimaryGridForm::DrawFixedColText(ACol, ARow, ARect);
}

// ---- read-only state and the period window ------------------------------------------

void TIOGridForm::SetReadOnly(bool Value)
{
    if (Value == IsReadOnly())
        return;
    SetViewState(vsREADONLY, Value);
    TQivGridOptions options = grItems->Options();
    if (Value)
        options.Exclude(goEditing);
    else
        options.Include(goEditing);
    grItems->SetOptions(options);
}

void TIOGridForm::ApplyReadOnly()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (project)
        SetReadOnly(project->DoGetROnly());
}

int TIOGridForm::DoGetLookUpStartIndex()
{
    TKvorHostObject *project = RequireVariant(this, "TIOGridForm.DoGetLookUpStartIndex");
    if (!UserReportMode())
        return 1;
    // In report mode the window opens one step back from the look-up start, that period included,
    // but not before period 1: start 5 with step 4 gives 5 - 4 + 1 = 2, start 2 gives -1 and so 1.
    return std::max(1, project->GetLookUpStartIndex() - project->GetLookUpStep() + 1);
}

int TIOGridForm::DoGetLookUpStopIndex()
{
    TKvorHostObject *project = RequireVariant(this, "TIOGridForm.DoGetLookUpStopIndex");
    if (!UserReportMode())
        return project->GetRange();
    return std::min(TPrimaryGridForm::DoGetLookUpStopIndex(), project->GetRange());
}

int TIOGridForm::DoGetRange()
{
    TKvorHostObject *project = RequireVariant(this, "TIOGridForm.DoGetRange");
    if (!UserReportMode())
        return project->GetRange();
    // Both ends count: periods 2 to 9 make 9 - 2 + 1 = 8.
    return DoGetLookUpStopIndex() - DoGetLookUpStartIndex() + 1;
}

TTimeType TIOGridForm::DoGetLookUpTimeType()
{
    return RequireVariant(this, "TIOGridForm.DoGetLookUpTimeType")->GetTimeType();
}

void TIOGridForm::FillExportParams(TExportInfoStruct &Info)
{
    TPrimaryGridForm::FillExportParams(Info);
    TKvorHostObject *project = RequireVariant(this, "TIOGridForm.FillExportParams");
    Info.EIScaleValue = project->DoGetScaleValue();
    // The name is cut to its first 40 characters.
    Info.EICurrencyName = project->DoGetScaledCurrencyName().left(40);
}

// ---- item commands --------------------------------------------------------------------

void TIOGridForm::grItemsRowMoved(TQivCustomGrid *, int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    TReflector *from = RowReflector(FromIndex);
    TReflector *to = RowReflector(ToIndex);
    if (!from || !to)
        return;
    TKvorItem *moved = from->Item();
    TKvorItem *target = to->Item();
    if (!moved || !target)
        Fail("TIOGridForm.grItemsRowMoved");
    if (moved->FlagSet(3))
        return;
    TKvorItem *parent = moved->GetParent();
    // Rows move among the children of one parent; a drop on a row of another parent is ignored.
    if (!parent || parent != target->GetParent())
        return;
    // Grid rows are not child positions, since other rows may stand between siblings, so both
    // places are looked up in the parent before the move.
    const int a = parent->IndexOf(moved);
    int t = parent->IndexOf(target);
    if (a < 0 || t < 0)
        return;
    t = std::clamp(t, 0, parent->Count() - 1);
    parent->Move(a, t);
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TIOGridForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r)
        return;
    TKvorItem *item = r->Item();
    if (!item)
        Fail("TIOGridForm.RenameCurrentItem");
    // CanRename is asked first, so an item that refuses renaming does not reach KvorRenameItem;
    // the views are refreshed when that call reports success.
    if (item->CanRename() && KvorRenameItem(item)) {
        if (!ViewLink())
            Fail("TIOGridForm.RenameCurrentItem");
        UpdateViewsWithItem(item);
    }
}

// Does nothing at this level; a descendant that inserts rows overrides it, as it does
// BuildNewItem, which here yields no item.
void TIOGridForm::InsertNewItem(TGetNameProc, TGetParentFunc) {}

TKvorItem *TIOGridForm::BuildNewItem(TKvorHostObject *, TKvorHostObject *, void *)
{
    return nullptr;
}

bool TIOGridForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Qt sends ShortcutOverride to the focused widget before it matches the key to a shortcut, so
    // the actions are enabled or disabled for the current row in time. The event is then passed
    // on, not consumed.
    if (Watched == grItems && Event->type() == QEvent::ShortcutOverride)
        RefreshCommandStates();
    return TPrimaryGridForm::eventFilter(Watched, Event);
}

void TIOGridForm::RefreshCommandStates()
{
    TCustomGridForm::RefreshCommandStates([this] { PopupMenuPopup(); });
}

void TIOGridForm::FormKeyDown(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_F10 && Event->modifiers() == Qt::AltModifier) {
        if (PopupMenu)
            PopupMenu->popup(grItems->viewport()->mapToGlobal(MenuPointOfCurrentCell(grItems)));
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        // Delete clears a cell the user may type into, as typing 0 would,
        // and leaves the cursor where it is; on any other cell it does nothing.
        const int col = grItems->Col(), row = grItems->Row();
        if (!IsReadOnly() && grItems->Options().Contains(goEditing) && col >= grItems->FixedCols() &&
            row >= grItems->FixedRows() && RowReflector(row) && GridAcceptsEdit(grItems, col, row))
            StoreCellText(col, row, QStringLiteral("0"));
        // Accepted even when the cell was not cleared, so the key does not go on to the inherited
        // handler.
        Event->accept();
        return;
    }
    TPrimaryGridForm::FormKeyDown(Event);
}
