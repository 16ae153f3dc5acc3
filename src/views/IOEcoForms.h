#pragma once
// The input grid of the economic items of a variant. It paints a root row
// (the section's total) in the fixed row, moves the cursor after a commit by
// one of three modes chosen on the tool bar, deletes, restores and inserts
// item rows, copies and clears data along a row or across a period, keeps
// the current factor (one sub-column of a period, shared by every window of
// the family through the variant) and evaluates the topmost parent item
// after every change before the variant's grids are refreshed.

#include "views/IOGridForms.h"

#include "core/KvorItems.h"
#include "core/KvorRefs.h"

class QFrame;
class QToolButton;

class TIOEcoForm : public TIOGridForm
{
    Q_OBJECT

public:
    // AHeaderPeriod and AFixedRows are the grid's shape from the window's
    // design, set before the creation steps that depend on them.
    TIOEcoForm(TViewLink *AViewLink, quint16 AViewType,
               const QString &DesignCaption = QStringLiteral("Базовая вводная экономическая форма"),
               int AHeaderPeriod = 1, int AFixedRows = 1);
    ~TIOEcoForm() override;
    const char *ClassName() const override { return "TIOEcoForm"; }
    // The form's creation; then, when the window has an update handler, its rows.
    void AfterConstruction() override;

    // ---- components ----
    QFrame *pnEditNext = nullptr;
    QToolButton *sbEditZ = nullptr;
    QToolButton *sbEditRight = nullptr;
    QToolButton *sbEditDown = nullptr;

    // ---- properties ----
    int CurrentFactor() { return GetCurrentFactor(); }
    int SubColsCount() const { return grItems->HeaderPeriod(); }
    TAfterEdit AfterEdit() const { return FAfterEdit; }
    TReflector *RootReflector() const { return FRootReflector; }

    // ---- operations introduced, in the class's own order ----
    virtual TKvorItem *GetItemParent(TKvorItem *AItem);
    virtual void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) { Flags = TEcoFlags(); }
    virtual void GetItemClassName(TKvorItem *, QString &Name) { Name = QStringLiteral("TCustomEcoItem"); }
    virtual void CopyRowData();
    virtual void DeleteRowData();
    virtual void CopyPeriodData();
    virtual void DeletePeriodData();
    virtual void CreateRootReflector() {}
    virtual void FreeRootReflector();
    virtual bool HasSubColumns() { return grItems->HeaderPeriod() > 1; }
    virtual bool NotifyViewsOnDelete() { return false; }
    virtual void GetTestString(QString &S);
    virtual int GetCurrentFactor();
    virtual void SetCurrentFactor(int Value);
    // Dynamic: fixed rows that carry the sub-column titles (-1: none).
    virtual int GetFactorRowCount() { return -1; }

    // ---- inherited operations answered here ----
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;
    void Reinit() override;
    void GoToEditCell(int ACol, int ARow) override;
    void DeleteCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;

    // ---- grid and button events ----
    virtual void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit);
    void sbEditRightClick();
    void sbEditDownClick();
    void sbEditZClick();
    // A double click on a sub-column title (client point X, Y of the grid)
    // makes that sub-column the current factor.
    void grItemsMouseDown(TQivCustomGrid *Sender, Qt::MouseButton Button, TQivShiftState Shift, int X, int Y);

    // Refreshes the zoom windows of AItem of one kind after its in-total mode changed.
    void UpdateItemZoomViews(TKvorItem *AItem, quint16 AViewKind);

protected:
    // The root row, the minimum column width and the after-edit mode.
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // Presses one mode button (the others come up) and sets the mode it stands for.
    void PressModeButton(QToolButton *Button);
    // A footer cell showing the root row: its name in the fixed columns, else
    // its value of the column's period and sub-column.
    void PaintRootFooterCell(int ACol, const QRect &ARect);
    // The current column's period index and sub-column, and the variant's range.
    void CurrentPeriod(int &P, int &S, int &N);
    // Moves Row, a child of Parent, to just after Current.
    static void PlaceAfter(TKvorItem *Parent, TKvorItem *Current, TKvorItem *Row);
    // Makes a row just inserted under Parent current, opening Parent in this
    // window first unless it is the section's total.
    void ShowInsertedRow(TKvorItem *Parent, TKvorItem *Row);
    // The deletion of AItem, which the user has just confirmed, is carried
    // out once the question box is gone and the events queued before it have
    // run: a message posted to this window brings it back, and when the item
    // still has a row here DeleteConfirmedItem runs with that row's reflector.
    void PostConfirmedDelete(TKvorItem *AItem);
    virtual void DeleteConfirmedItem(TReflector *R, TKvorItem *AItem);

    // How a row dragged onto another row moves: only among the rows of its
    // parent, or also under another parent when it is a leaf whose parent
    // keeps another row (dropped below an open group it becomes that group's
    // first row).
    enum class TDragRule { WithinParent, LeafAcrossParents };
    // The grid's row FromIndex dropped on row ToIndex; a row that changed its
    // parent recalculates the variant from this family, from period RecalcFrom.
    void MoveRowByDragging(int FromIndex, int ToIndex, TDragRule Rule, int RecalcFrom);
    // The rows of reported products and revenue: a new row named and given
    // its unit in the reported product dialog, placed after the current row
    // when it shares its parent, the variant recalculated from RecalcFrom
    // when the parent changed; the new row becomes current.
    void InsertFactProductRow(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent, int RecalcFrom);
    // The current row through the reported product dialog; a changed row
    // recalculates the variant from this family.
    void RenameFactProductRow();

    TReflector *FRootReflector = nullptr;
    TAfterEdit FAfterEdit = aeNone;

private:
    void CreateModeButtons();

    TKvorRef<TKvorItem> FConfirmedDelete;
};
