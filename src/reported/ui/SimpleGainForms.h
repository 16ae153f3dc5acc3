#pragma once
// The revenue window with one column per period: the tree of revenue rows
// under a root row that the deriving window sets (its family and row class
// too), the root painted in the header row. New rows take the class the
// window names and the eco flags of a revenue row; a row that can hold rows
// is the parent of a new one. A row dragged onto another row moves among its
// parent's rows, or, as a leaf whose parent keeps another row, under the
// other row's parent.
//
// `TFactOtherGainForm` (view 302) is the revenue window of a fact variant of
// another kind of activity: the revenue rows of the reported revenue section
// with the net revenue of the reported income statement and the difference
// as footer rows.

#include "core/KvorRefs.h"
#include "reported/ui/FactGainForms.h"
#include "views/IOPlanEcoForms.h"

class TIoSimpleGainForm : public TIoOneColForm
{
    Q_OBJECT

public:
    TIoSimpleGainForm(TViewLink *AViewLink, quint16 AViewType,
                      const QString &DesignCaption = QStringLiteral("Выручка от реализации"));
    const char *ClassName() const override { return "TIoSimpleGainForm"; }

    TKvorItem *RootItem() const { return FRootItem; }

    QAction *miM12 = nullptr;
    QAction *miPlanIndex = nullptr;

    // ---- operations introduced, in the class's own order ----
    // The rows again from the root's tree (the window's update handler).
    void UpdateItemList();
    void miInsertClick();

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Статьи"); }
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;

    // ---- grid events ----
    void grItemsRowMoved(int FromIndex, int ToIndex);

protected:
    void FormCreate() override;

    TKvorRef<TKvorItem> FRootItem;
};

class TFactOtherGainForm : public TIoSimpleGainForm
{
    Q_OBJECT

public:
    TFactOtherGainForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFactOtherGainForm"; }

    TReflector *ReportGain() const { return FFooters.Report(); }
    TReflector *Difference() const { return FFooters.Difference(); }

    // ---- inherited operations answered here ----
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TFactSimpleGainItem"); }
    void CreateRootReflector() override;
    void FreeRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    TReflector *GetFooterReflectors(int Row) override { return FFooters.At(Row); }
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override { FFooters.Paint(GridCanvas(), ACol, ARow, ARect); }
    int CalcFirstColWidth() override;
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;

    TFactFooterRows FFooters{this};
};
