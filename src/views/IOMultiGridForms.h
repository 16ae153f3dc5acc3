#pragma once
// The multi-page grid window as an input window: values typed into a page
// grid's cells are parsed, validated and written through the row's
// reflector; the cursor then moves on by the input mode chosen on the tool
// bar; the popup menu copies or clears a row's values from the current
// period on or a whole period's values of a page, and offers the item
// commands that concrete windows implement. Its periods always cover the
// whole variant.

#include "views/IOGridForms.h"
#include "views/MultiGridForms.h"

class QAction;
class QToolButton;

class TIOMultiGridForm : public TMultiGridForm
{
    Q_OBJECT

public:
    // Once the first page is shown (and with it the modes it offers), the
    // mode the user left in a window of the kind comes back.
    void AfterConstruction() override;
    TIOMultiGridForm(TViewLink *AViewLink, quint16 AViewType,
                     const QString &DesignCaption = QStringLiteral("IOMultiGridForm"));
    ~TIOMultiGridForm() override;
    const char *ClassName() const override { return "TIOMultiGridForm"; }

    // ---- components ----
    QFrame *pnEditNext = nullptr;
    QToolButton *sbEditZ = nullptr;
    QToolButton *sbEditRight = nullptr;
    QToolButton *sbEditDown = nullptr;
    QAction *miActiveFactor = nullptr;
    QAction *miP1 = nullptr;
    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miP2 = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;
    QAction *miP33 = nullptr;

    TAfterEdit AfterEdit() const { return FAfterEdit; }

    // ---- operations introduced, in the class's own order ----
    virtual void GoToEditCell(TQivDrawGrid *AGrid, int ACol, int ARow);
    virtual int GetRecalcStopIndex(int AIndex) { return AIndex; }
    virtual int GetCurrentFactor(int APageNo);
    virtual void SetCurrentFactor(int APageNo, int Value);
    virtual void CheckMenus(int ACol, int ARow);
    virtual bool CanEditByPeriod(int) { return true; }
    virtual void RenameCurrentItem() {}
    virtual void DeleteCurrentItem() {}
    virtual void InsertNewItem(TGetNameProc = nullptr, TGetParentFunc = nullptr) {}

    // ---- inherited operations answered here ----
    bool GetIsInputForm() override { return true; }
    void SetReadOnly(bool Value) override;
    void PageControlChange() override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    int DoGetLookUpStep() override { return 1; }
    int DoGetRange() override;
    TTimeType DoGetLookUpTimeType() override;

    // ---- grid, button and menu events ----
    void GridGetEditText(TQivCustomGrid *Sender, int ACol, int ARow, QString &Value);
    // Commits the typed text of cell (ACol, ARow) and moves the cursor on.
    void EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok);
    // Stores a text into cell (ACol, ARow) of a page grid through its row,
    // announcing the change; false when the text or the value was refused.
    bool StoreCellText(TQivDrawGrid *AGrid, int ACol, int ARow, const QString &Value);
    void PopupMenuPopup();
    void sbEditRightClick();
    void sbEditDownClick();
    void sbEditZClick();
    void miRenameClick() { RenameCurrentItem(); }
    void miDeleteClick() { DeleteCurrentItem(); }
    void miInsertClick() { InsertNewItem(); }
    void miCopyStrClick();
    void miDelStrClick();
    void miCopyPeriodClick();
    void miDelPeriodClick();

    // The first column right of ACol in the grid's current row that its
    // OnEditCell handler lets edit; ACol when there is none.
    int NextEditableCol(TQivDrawGrid *AGrid, int ACol);
    // Gives a page grid the window's editor text and commit handlers; the
    // window's commands follow the grid's current row.
    void BindInputGrid(TQivDrawGrid *AGrid);

protected:
    // The multi-page creation, then the read-only state and the input mode.
    void FormCreate() override;
    // A key pressed on a page grid or its editor refreshes the command
    // states before the window's shortcuts are looked up.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Delete clears the current cell of the active page when the user may
    // type into it.
    void FormKeyDown(QKeyEvent *Event) override;
    // The menu commands follow the current row of the active page.
    void RefreshCommandStates();

    TAfterEdit FAfterEdit = aeNone;

private:
    void CreateComponents();
    QAction *AddMenuAction(const QString &Caption, const QKeySequence &Key, void (TIOMultiGridForm::*Handler)());
    void PressModeButton(QToolButton *Button);
    bool IsFactVariant();
    // The active page's grid, its current period index and sub-column.
    TQivDrawGrid *ActiveCell(int &I, int &J);
    TReflector *ActiveRowReflector();
};
