#pragma once
// The base of every data-entry window: a single-grid window whose value cells
// can be edited. A typed text becomes a fixed-point value, goes through the
// row's reflector into its item and is announced with ItemChanged, which
// starts the evaluation and the refresh of the variant's grids. The window
// also moves the cursor after a commit, offers the rename/insert/delete hooks
// of the item rows, follows the variant's read-only state and always shows
// every period of the variant (no look-up window) outside user-report mode.

#include "views/ItemEntryRoutines.h"
#include "views/PrimaryGridForms.h"

#include <functional>

class QAction;
class QKeySequence;
class TKvorItem;

// The point of the grid's viewport where a menu of the current cell opens
// (Alt+F10): below the cell.
QPoint MenuPointOfCurrentCell(TQivCustomGrid *Grid);

// Where the cursor goes after a committed edit.
enum TAfterEdit : quint8 { aeNone, aeRight, aeDown, aeZ };

// Moves the cursor of an input grid after a figure was stored in cell (ACol,
// ARow), the same way in every input window: aeRight to the next cell of the
// row that the window lets type into; aeDown to the next such cell below in
// the column; aeZ to the next such cell of the row inside the same period,
// and from the period's last one down to the next row that lets type into
// the cell where the next period's typing starts, taken back into this
// period (on the last column: the period's first such cell); aeNone nowhere.
// CanEdit tells whether the window lets type into a cell, PeriodOf which
// period a column shows. False when the cursor stays.
bool MoveAfterEdit(TQivCustomGrid *Grid, TAfterEdit Mode, int ACol, int ARow,
                   const std::function<bool(int ACol, int ARow)> &CanEdit, const std::function<int(int ACol)> &PeriodOf);

class TIOGridForm : public TPrimaryGridForm
{
    Q_OBJECT

public:
    TIOGridForm(TViewLink *AViewLink, quint16 AViewType,
                const QString &DesignCaption = QStringLiteral("Таблица, допускающая ввод/вывод"));
    ~TIOGridForm() override;
    const char *ClassName() const override { return "TIOGridForm"; }

    // True: data are entered period by period down the column (fact variants).
    bool ColumnarInput();

    // ---- operations introduced, in the class's own order ----
    virtual void GoToEditCell(int ACol, int ARow);
    virtual int GetRecalcStopIndex(int AFrom) { return AFrom; }
    // After a typed value of period P, sub-column S was stored in row R: a
    // window that carries it on to other periods does so here and answers
    // the last period it changed.
    virtual int AfterValueTyped(TReflector *, int P, int) { return P; }
    virtual void PreparePopupMenu() {}
    virtual void RenameCurrentItem();
    virtual void DeleteCurrentItem() {}
    virtual void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent);
    virtual TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P);
    virtual void ApplyReadOnly();

    // ---- inherited operations answered here ----
    bool GetIsInputForm() override { return true; }
    void SetReadOnly(bool Value) override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    int DoGetLookUpStep() override { return 1; }
    int DoGetRange() override;
    TTimeType DoGetLookUpTimeType() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;

    // ---- grid and menu events ----
    // Commits the typed text of cell (ACol, ARow) and moves the cursor on.
    void EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok);
    // Stores a text into cell (ACol, ARow) through its row, announcing the
    // change; false when the text or the value was refused.
    bool StoreCellText(int ACol, int ARow, const QString &Value);
    void grItemsGetEditText(TQivCustomGrid *Sender, int ACol, int ARow, QString &Value);
    void grItemsRowMoved(TQivCustomGrid *Sender, int FromIndex, int ToIndex);
    // Sets the menu commands' states for the current row; run when the menu
    // opens, when the cursor moves and before a shortcut of the grid acts.
    virtual void PopupMenuPopup() { PreparePopupMenu(); }
    void miRenameClick() { RenameCurrentItem(); }
    void miInsertClick() { InsertNewItem(nullptr, nullptr); }
    void miDeleteClick() { DeleteCurrentItem(); }

    // ---- further operations ----
    // The first column right of ACol in the current row that the grid lets
    // edit; ACol when there is none.
    int NextEditableColumn(int ACol);
    // The reflector of a grid row.
    TReflector *RowReflector(int ARow) { return InternalGetReflex(ARow); }

protected:
    void FormCreate() override;
    // A key pressed on the grid or its editor refreshes the command states
    // before the window's shortcuts are looked up.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // The menu commands follow the current row of a shown window.
    void RefreshCommandStates();
    // A menu command of the window, also reachable by its shortcut.
    QAction *AddMenuAction(const QString &Caption, const QKeySequence &Key, const std::function<void()> &Handler);
    // Alt+F10 opens the window's menu at the current cell; Delete clears the
    // current cell when the user may type into it.
    void FormKeyDown(QKeyEvent *Event) override;
    // Whether the grid's OnEditCell handler (none: every cell) accepts a cell.
    bool GridAcceptsEdit(TQivCustomGrid *Grid, int ACol, int ARow);
    // The text colour of a value cell the grid does not let edit (drawn on
    // the info background).
    virtual TColor ReadOnlyCellTextColor() { return clWindowText; }
};
