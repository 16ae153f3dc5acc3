/*
 * Turns a window of several grid pages into one that takes typed figures. GridGetEditText supplies
 * the editor's text; EditFinished passes the typed text to StoreCellText, which writes it through
 * the row's reflector and calls ItemChanged, and GoToEditCell then moves the cursor by the mode
 * held in FAfterEdit. The tool bar buttons set that mode, and PageControlChange corrects it when
 * the new page does not offer it. CheckMenus sets the command states from the current cell, and
 * they are refreshed before a shortcut is looked up. The row and period commands change plan rows
 * directly and then ask the view link for a single recalculation.
 */
#include "views/IOMultiGridForms.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/TextHelpers.h"
#include "views/IOPlanEcoForms.h"
#include "views/EditModeButtons.h"
#include "views/Reflectors.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

TIOMultiGridForm::TIOMultiGridForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TMultiGridForm(AViewLink, AViewType, DesignCaption)
{
    FAfterEdit = aeNone;
    CreateComponents();
}

TIOMultiGridForm::~TIOMultiGridForm() = default;

// Each call appends to the popup menu, so the order of the calls is the order in which the user
// sees the commands and separators.
void TIOMultiGridForm::CreateComponents()
{
    const TEditModeButtons buttons = CreateEditModeButtons(
        paToolBar, this, [this] { sbEditZClick(); }, [this] { sbEditRightClick(); },
        [this] { sbEditDownClick(); });
    pnEditNext = buttons.Panel;
    sbEditZ = buttons.EditZ;
    sbEditRight = buttons.EditRight;
    sbEditDown = buttons.EditDown;

    // The factor command's handler belongs to the concrete windows.
    miActiveFactor = AddMenuAction(QStringLiteral("Сменить расчетный показатель "), QKeySequence(Qt::Key_F5), nullptr);
    miP1 = PopupMenu->addSeparator();
    miRename = AddMenuAction(QStringLiteral("Переименование статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_E),
                             &TIOMultiGridForm::miRenameClick);
    miInsert = AddMenuAction(QStringLiteral("Добавление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             &TIOMultiGridForm::miInsertClick);
    miDelete = AddMenuAction(QStringLiteral("Удаление статьи ..."), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             &TIOMultiGridForm::miDeleteClick);
    miP2 = PopupMenu->addSeparator();
    miCopyStr = AddMenuAction(QStringLiteral("Копирование данных по строке"), QKeySequence(Qt::CTRL | Qt::Key_K),
                              &TIOMultiGridForm::miCopyStrClick);
    miDelStr = AddMenuAction(QStringLiteral("Удаление данных по строке"), QKeySequence(),
                             &TIOMultiGridForm::miDelStrClick);
    miCopyPeriod = AddMenuAction(QStringLiteral("Копирование  по периоду"), QKeySequence(),
                                 &TIOMultiGridForm::miCopyPeriodClick);
    miDelPeriod = AddMenuAction(QStringLiteral("Удаление по периоду"), QKeySequence(),
                                &TIOMultiGridForm::miDelPeriodClick);
    miP33 = PopupMenu->addSeparator();
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] { RunCommand([this] { PopupMenuPopup(); }); });
}

// Builds a command that works from the menu and from its shortcut. A null Handler leaves the
// action unconnected, so triggering it does nothing until a concrete window connects it.
QAction *TIOMultiGridForm::AddMenuAction(const QString &Caption, const QKeySequence &Key,
                                         void (TIOMultiGridForm::*Handler)())
{
    auto *action = new QAction(Caption, this);
    action->setShortcut(Key);
    // The shortcut acts only while the focus is in this window or one of its children, so several
    // open windows can use the same keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (Handler)
        connect(action, &QAction::triggered, this, [this, Handler] { RunCommand([this, Handler] { (this->*Handler)(); }); });
    PopupMenu->addAction(action);
    // The action is added to the window as well as to the menu, because the shortcut's context is
    // taken from the widgets that hold the action and must work while the menu is closed.
    addAction(action);
    return action;
}

// A window without a link or a project counts as not fact, which makes aeRight its starting mode.
bool TIOMultiGridForm::IsFactVariant()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    return project && project->GetIsFact();
}

// Checks one button, clears the other two and sets FAfterEdit to match, so the buttons and the
// mode can't drift apart. Setting the check from code doesn't run the click handlers, so the mode
// has to be assigned here.
void TIOMultiGridForm::PressModeButton(QToolButton *Button)
{
    for (QToolButton *b : {sbEditZ, sbEditRight, sbEditDown})
        b->setChecked(b == Button);
    FAfterEdit = Button == sbEditZ ? aeZ : (Button == sbEditRight ? aeRight : aeDown);
}

void TIOMultiGridForm::FormCreate()
{
    FAfterEdit = aeNone;
    // The base creation comes first, because SetReadOnly below goes through the page grids.
    TMultiGridForm::FormCreate();
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (project)
        SetReadOnly(project->DoGetROnly());
    FLimit = 320;
    // A fact variant starts with the cursor moving down after a commit, others with it moving
    // right.
    PressModeButton(IsFactVariant() ? sbEditDown : sbEditRight);
}

void TIOMultiGridForm::AfterConstruction()
{
    TMultiGridForm::AfterConstruction();
    KeepEditMode({pnEditNext, sbEditZ, sbEditRight, sbEditDown}, VWParams(), this);
}

void TIOMultiGridForm::sbEditRightClick()
{
    // The state is read after the click, so a button that the click released gives aeNone and the
    // cursor then stays where it is. The other two handlers work the same way.
    FAfterEdit = sbEditRight->isChecked() ? aeRight : aeNone;
}

void TIOMultiGridForm::sbEditDownClick()
{
    FAfterEdit = sbEditDown->isChecked() ? aeDown : aeNone;
}

void TIOMultiGridForm::sbEditZClick()
{
    FAfterEdit = sbEditZ->isChecked() ? aeZ : aeNone;
}

// Has to be called for each page grid that takes input: without it the grid has no editor text, no
// commit and no refresh of the commands.
void TIOMultiGridForm::BindInputGrid(TQivDrawGrid *AGrid)
{
    AGrid->OnGetEditText = [this](TQivCustomGrid *S, int C, int R, QString &V) { GridGetEditText(S, C, R, V); };
    AGrid->OnEditFinished = [this](TQivCustomGrid *S, int C, int R, const QString &V, bool Ok) {
        EditFinished(S, C, R, V, Ok);
    };
    connect(AGrid, &TQivCustomGrid::CurrentCellChanged, this, [this, AGrid] {
        // Grids of hidden pages can move their cursor too; only the active one may decide the
        // command states.
        if (AGrid == GetActiveGrid())
            RefreshCommandStates();
    });
    AGrid->installEventFilter(this);
    // Tab goes on to the next cell to type into: the focus stays in the grid.
    AGrid->SetOptions(AGrid->Options() + TQivGridOptions{goTabs});
}

bool TIOMultiGridForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Qt sends ShortcutOverride before it looks for a matching shortcut, and a disabled action
    // doesn't fire. The states must therefore fit the current row at this moment, not at the last
    // opening of the menu.
    if (Event->type() == QEvent::ShortcutOverride && Watched == GetActiveGrid())
        RefreshCommandStates();
    return TMultiGridForm::eventFilter(Watched, Event);
}

void TIOMultiGridForm::RefreshCommandStates()
{
    TCustomGridForm::RefreshCommandStates([this] { PopupMenuPopup(); });
}

// ---- the current factor, read-only state and periods ------------------------------------------

int TIOMultiGridForm::GetCurrentFactor(int APageNo)
{
    KVOR_ASSERT(ViewLink(), "TIOMultiGridForm.GetCurrentFactor");
    TQivDrawGrid *grid = GetGrids(APageNo);
    // A grid with a single sub-column has no factor to choose between, which is answered as -1.
    if (!grid || grid->HeaderPeriod() < 2)
        return -1;
    return ViewLink()->InternalGetActiveFactors(FamilyNo());
}

// The value is kept in the view link under the family number, not per page: APageNo only picks the
// grid to repaint.
void TIOMultiGridForm::SetCurrentFactor(int APageNo, int Value)
{
    KVOR_ASSERT(ViewLink(), "TIOMultiGridForm.SetCurrentFactor");
    ViewLink()->InternalSetActiveFactors(FamilyNo(), Value);
    if (TQivDrawGrid *grid = GetGrids(APageNo))
        grid->viewport()->update();
}

void TIOMultiGridForm::SetReadOnly(bool Value)
{
    // With an unchanged state the grids' options are left alone, so this call doesn't repair a
    // grid whose goEditing was changed elsewhere.
    if (Value == IsReadOnly())
        return;
    SetViewState(vsREADONLY, Value);
    // Every page is switched, not just the active one, so that the pages agree when the user
    // changes between them.
    for (int i = 0; i < GridCount(); ++i) {
        TQivDrawGrid *grid = GetGrids(i);
        TQivGridOptions options = grid->Options();
        if (Value)
            options.Exclude(goEditing);
        else
            options.Include(goEditing);
        grid->SetOptions(options);
    }
}

void TIOMultiGridForm::PageControlChange()
{
    TMultiGridForm::PageControlChange();
    RefreshCommandStates();
    TQivDrawGrid *grid = GetActiveGrid();
    // aeZ walks through the sub-columns of one period, so it needs at least two of them as well as
    // the window's consent for the page.
    if (grid && grid->HeaderPeriod() > 1 && CanEditByPeriod(ActivePageNo())) {
        // Shown again on a page that allows it (a page change or the
        // creation of the pages may have hidden it).
        sbEditZ->setVisible(true);
        sbEditZ->setEnabled(true);
        return;
    }
    sbEditZ->setVisible(false);
    sbEditZ->setEnabled(false);
    // A mode whose button has just been hidden could no longer be switched off by the user, so the
    // window falls back to its starting mode. The modes aeRight, aeDown and aeNone survive the
    // page change.
    if (FAfterEdit == aeZ)
        PressModeButton(IsFactVariant() ? sbEditDown : sbEditRight);
}

int TIOMultiGridForm::DoGetLookUpStartIndex()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOMultiGridForm.DoGetLookUpStartIndex");
    if (!UserReportMode())
        return 1;
    // Steps back to the first period of the first look-up step: with a start index of 6 and a step
    // of 3 the window begins at 6 - 3 + 1 = 4. The result never falls below 1, the first period.
    return std::max(1, project->GetLookUpStartIndex() - project->GetLookUpStep() + 1);
}

int TIOMultiGridForm::DoGetLookUpStopIndex()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOMultiGridForm.DoGetLookUpStopIndex");
    if (!UserReportMode())
        return project->GetRange();
    // A look-up window that reaches past the variant is cut at its last period.
    return std::min(TMultiGridForm::DoGetLookUpStopIndex(), project->GetRange());
}

int TIOMultiGridForm::DoGetRange()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOMultiGridForm.DoGetRange");
    if (!UserReportMode())
        return project->GetRange();
    // Both ends count: periods 4 to 12 give 12 - 4 + 1 = 9.
    return DoGetLookUpStopIndex() - DoGetLookUpStartIndex() + 1;
}

TTimeType TIOMultiGridForm::DoGetLookUpTimeType()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOMultiGridForm.DoGetLookUpTimeType");
    return project->GetTimeType();
}

// ---- the commit road -------------------------------------------------------------------------

void TIOMultiGridForm::GridGetEditText(TQivCustomGrid *Sender, int ACol, int ARow, QString &Value)
{
    // Cleared first, so a row without a reflector opens its editor with an empty text.
    Value.clear();
    KVOR_ASSERT(dynamic_cast<TQivDrawGrid *>(Sender), "TIOMultiGridForm.GridGetEditText");
    TReflector *r = InternalGetReflex(IndexOfGrid(Sender), ARow);
    if (!r)
        return;
    const int i = GetGridDateIndex(Sender, ACol);
    const int j = GetGridSubColumn(Sender, ACol);
    Currency c;
    r->GetData(c, i, j);
    Value = r->FormatDataForEditor(c, i, j);
}

void TIOMultiGridForm::EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok)
{
    if (!Ok)
        return;
    auto *grid = dynamic_cast<TQivDrawGrid *>(Sender);
    KVOR_ASSERT(grid, "TIOMultiGridForm.EditFinished");
    // The cursor moves only when the text was accepted; after a refusal it stays, so that the user
    // can correct the figure.
    if (StoreCellText(grid, ACol, ARow, Value))
        GoToEditCell(grid, grid->Col(), ARow);
}

// The order matters: the text is parsed and checked before the row is touched, and the old value
// is read before the new one is written, as it is needed both for the comparison and for putting
// it back.
bool TIOMultiGridForm::StoreCellText(TQivDrawGrid *AGrid, int ACol, int ARow, const QString &Value)
{
    KVOR_ASSERT(ActivePageNo() >= 0, "TIOMultiGridForm.EditFinished");
    TReflector *r = InternalGetReflex(ActivePageNo(), ARow);
    if (!r)
        return false;
    Currency value;
    // A text that can't be parsed and a value that is not valid for the row end the same way:
    // nothing is written, and the focus returns to the grid.
    if (TextToCurrency(value, Value) != 0 || !IsValidReflectorData(r, value)) {
        AGrid->setFocus();
        return false;
    }
    const int i = GetGridDateIndex(AGrid, ACol);
    const int j = GetGridSubColumn(AGrid, ACol);
    Currency old;
    r->GetData(old, i, j);
    // Retyping the same figure counts as success, so the cursor moves on, but no recalculation is
    // started.
    if (value == old)
        return true;
    bool stored = true;
    try {
        r->SetData(value, i, j);
        AGrid->InvalidateCell(ACol, ARow);
    } catch (const Exception &e) {
        // Makes the method answer false even if the old value goes back without trouble, which
        // keeps the cursor in the cell.
        stored = false;
        ShowErrorFmt(QStringLiteral("Ошибка: некорректные данные - %s (%s)"), {Value, e.Message()});
        AGrid->setFocus();
        // The old value goes back; should the row refuse it too, the reason
        // was told above.
        try {
            r->SetData(old, i, j);
        } catch (const Exception &) {
        }
    }
    // Announced after a refusal as well, since the row was written to in either case. Unless a
    // window overrides GetRecalcStopIndex, the range is the edited period alone: for period 5 it
    // runs from 5 to 5.
    ItemChanged(r, i, GetRecalcStopIndex(i));
    return stored;
}

void TIOMultiGridForm::FormKeyDown(QKeyEvent *Event)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (grid && Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        // Delete clears a cell the user may type into, as typing 0 would,
        // and leaves the cursor where it is; on any other cell it does nothing.
        const int col = grid->Col(), row = grid->Row();
        // The handler below is asked only for a body cell with a reflector behind it, in a grid
        // that allows editing. A grid without a handler accepts each such cell.
        bool canEdit = !IsReadOnly() && grid->Options().Contains(goEditing) && col >= grid->FixedCols() &&
                       row >= grid->FixedRows() && InternalGetReflex(ActivePageNo(), row);
        if (canEdit && grid->OnEditCell)
            grid->OnEditCell(grid, col, row, canEdit);
        if (canEdit)
            StoreCellText(grid, col, row, QStringLiteral("0"));
        // Accepted even when nothing was cleared, so that a plain Delete goes no further.
        Event->accept();
        return;
    }
    TMultiGridForm::FormKeyDown(Event);
}

int TIOMultiGridForm::NextEditableCol(TQivDrawGrid *AGrid, int ACol)
{
    // Without a handler each column may be edited, so the next one is taken, or ACol itself when
    // it is the last.
    if (!AGrid->OnEditCell)
        return ACol + 1 < AGrid->ColCount() ? ACol + 1 : ACol;
    for (int c = ACol + 1; c < AGrid->ColCount(); ++c) {
        bool canEdit = false;
        AGrid->OnEditCell(AGrid, c, AGrid->Row(), canEdit);
        if (canEdit)
            return c;
    }
    return ACol;
}

void TIOMultiGridForm::GoToEditCell(TQivDrawGrid *AGrid, int ACol, int ARow)
{
    MoveAfterEdit(
        AGrid, FAfterEdit, ACol, ARow,
        [AGrid](int C, int R) {
            // Starts as true, so a grid without a handler lets the cursor stop at any cell that
            // MoveAfterEdit tries.
            bool canEdit = true;
            if (AGrid->OnEditCell)
                AGrid->OnEditCell(AGrid, C, R, canEdit);
            return canEdit;
        },
        [this, AGrid](int C) { return GetGridDateIndex(AGrid, C); });
}

// ---- menus -------------------------------------------------------------------------------------

void TIOMultiGridForm::PopupMenuPopup()
{
    if (TQivDrawGrid *grid = GetActiveGrid())
        CheckMenus(grid->Col(), grid->Row());
}

// Two conditions are kept apart: the copy and clear commands need the current cell to be editable,
// while the item commands need only a window that is not read-only, plus what the item itself
// allows.
void TIOMultiGridForm::CheckMenus(int ACol, int ARow)
{
    TQivDrawGrid *grid = GetActiveGrid();
    const bool editable = !IsReadOnly();
    bool canEdit = editable;
    if (canEdit && grid && grid->OnEditCell)
        grid->OnEditCell(grid, ACol, ARow, canEdit);
    miCopyStr->setEnabled(canEdit);
    miDelStr->setEnabled(canEdit);
    // A command that a window has hidden stays disabled too.
    miCopyPeriod->setEnabled(canEdit && miCopyPeriod->isVisible());
    miDelPeriod->setEnabled(canEdit && miDelPeriod->isVisible());
    TReflector *r = InternalGetReflex(ActivePageNo(), ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // A row without a reflector or an item offers no item commands; the copy and clear states set
    // above remain.
    if (!item) {
        for (QAction *a : {miRename, miInsert, miDelete})
            a->setEnabled(false);
        return;
    }
    miRename->setEnabled(editable && item->IsUserItem());
    miInsert->setEnabled(editable && !item->EcoFlagSet(efNOADDSUBITEMS));
    // The last body row can't be deleted, nor can an item that still has children.
    miDelete->setEnabled(editable && grid && grid->RowCount() - grid->FixedRows() > 1 &&
                         item->GetChildrenCount() == 0 && item->GetCanBeDeleted());
}

// ---- row and period commands -----------------------------------------------------------------

TQivDrawGrid *TIOMultiGridForm::ActiveCell(int &I, int &J)
{
    TQivDrawGrid *grid = GetActiveGrid();
    KVOR_ASSERT(grid, "TIOMultiGridForm.ActiveCell");
    I = GetGridDateIndex(grid, grid->Col());
    J = GetGridSubColumn(grid, grid->Col());
    return grid;
}

TReflector *TIOMultiGridForm::ActiveRowReflector()
{
    TQivDrawGrid *grid = GetActiveGrid();
    return grid ? InternalGetReflex(ActivePageNo(), grid->Row()) : nullptr;
}

void TIOMultiGridForm::miCopyStrClick()
{
    int i, j;
    ActiveCell(i, j);
    const int range = Range();
    auto *r = dynamic_cast<TPlanEcoReflector *>(ActiveRowReflector());
    // In the last period there is nothing to copy to, and rows other than plan rows are left
    // alone.
    if (i >= range || !r)
        return;
    r->CopyData(j, i, range);
    KVOR_ASSERT(ViewLink(), "TIOMultiGridForm.miCopyStrClick");
    // The source period keeps its value, so evaluation starts one later: copying from period 3 of
    // 12 fills and recalculates 4 to 12.
    ViewLink()->RecalcProject(AskFamilyNo(r), i + 1, range);
}

void TIOMultiGridForm::miDelStrClick()
{
    int i, j;
    ActiveCell(i, j);
    const int range = Range();
    // Only plan rows can be cleared; any other row is left as it is.
    auto *r = dynamic_cast<TPlanEcoReflector *>(ActiveRowReflector());
    if (!r)
        return;
    r->ClearData(j, i, range);
    KVOR_ASSERT(ViewLink(), "TIOMultiGridForm.miDelStrClick");
    // Unlike copying, clearing changes the current period as well, so the recalculation starts at
    // i itself.
    ViewLink()->RecalcProject(AskFamilyNo(r), i, range);
}

void TIOMultiGridForm::miCopyPeriodClick()
{
    int i, j;
    TQivDrawGrid *grid = ActiveCell(i, j);
    // The last period has no following one to receive the values.
    if (i >= Range())
        return;
    // Rows that are not plan rows are skipped. The recalculation waits until the loop is done, so
    // it runs once for the page and not once for each row.
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        if (auto *r = dynamic_cast<TPlanEcoReflector *>(InternalGetReflex(ActivePageNo(), row)))
            r->CopyData(j, i, i + 1);
    KVOR_ASSERT(ViewLink(), "TIOMultiGridForm.miCopyPeriodClick");
    // Only the target period has changed: copying period 3 recalculates 4 alone.
    ViewLink()->RecalcProject(AskFamilyNo(nullptr), i + 1, i + 1);
}

// Clears the current sub-column in one period for each plan row of the page, then recalculates
// that period once.
void TIOMultiGridForm::miDelPeriodClick()
{
    int i, j;
    TQivDrawGrid *grid = ActiveCell(i, j);
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        if (auto *r = dynamic_cast<TPlanEcoReflector *>(InternalGetReflex(ActivePageNo(), row)))
            r->ClearData(j, i, i);
    KVOR_ASSERT(ViewLink(), "TIOMultiGridForm.miDelPeriodClick");
    ViewLink()->RecalcProject(AskFamilyNo(nullptr), i, i);
}
