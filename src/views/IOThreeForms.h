#pragma once
// The plan input grid for rows entered as value, quantity and price per
// period. One of the three sub-columns is the computed indicator (the
// family's current factor): its title is bold and it cannot be typed, except
// the value of a row that edits only its cost. The rows are the tree under
// a root item that subclasses set.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class TIOThreeForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TIOThreeForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    const char *ClassName() const override { return "TIOThreeForm"; }
    // The plan grid's creation; then the rows come from the root item's tree,
    // shown at once when a subclass has set the root item by then.
    void AfterConstruction() override;

    QAction *miM21 = nullptr;
    QAction *miPlanIndex = nullptr;

    TKvorItem *RootSt() const { return FRootSt; }
    void SetRootSt(TKvorItem *Value) { FRootSt = Value; }

    // ---- operations introduced, in the class's own order ----
    virtual bool GetRowsExpandable() { return true; }
    // Enables the window's tool buttons for the row that became current.
    virtual void UpdateRowButtons(int) {}

    // ---- inherited operations answered here ----
    void GetTestString(QString &S) override { S = QStringLiteral("0000000000.000"); }
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void GetFixedRowCaption(int Index, QString &S) override;
    void InitGrid() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void SetCurrentFactor(int Value) override;
    void CalcFixedRowHeights() override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    bool IsGraphicColumn(int ACol, int ARow) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void FillExportParams(TExportInfoStruct &Info) override;

    // The rows again from the root item's tree (the window's update handler).
    void RefillRows();

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;

    TKvorRef<TKvorItem> FRootSt;
};
