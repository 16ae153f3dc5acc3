#pragma once
// The materials spent on works and services of a service plan (view 327):
// the rows under the materials root (21; 2, 91), per period what was spent
// on the services and what was bought, and in two footer rows the rest of
// the current row at the start and at the end of the period. From here the
// user adds and edits material rows, opens the norms of a row per service
// and its suppliers, and changes the expense mode of the whole group.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class QToolButton;

inline constexpr quint16 kServiceMatResView = 327;

// A row of the window: spending (sub-column 0), purchases through the single
// supplier (1) and the rest (2 and 3, the footer's columns).
class TServMatResReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TServMatResReflector"; }

    int ConvertIndex(int J) override;
    TColor GetColors(int I, int J) override;
    int GetLevel() override { return TPlanEcoReflector::GetLevel() - 2; }
    // The row answers for the data kind of the sub-column.
    bool GetCanEdit(int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
};

class TfmMatResForService : public TIOCanInsertForm
{
    Q_OBJECT

public:
    TfmMatResForService(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmMatResForService"; }
    void AfterConstruction() override;

    QToolButton *sbSuppliers = nullptr;
    QToolButton *sbNormative = nullptr;
    QAction *actSuppliers = nullptr;
    QAction *actNorm = nullptr;
    QAction *miNorma = nullptr;
    QAction *miGroupName = nullptr;

    TKvorItem *RootItem() const { return FRootItem; }

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Наименование"); }
    void GetTestString(QString &S) override { S = QStringLiteral("на работы/услуги"); }
    void GetFixedRowCaption(int SubColumn, QString &S) override;
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TServiceMatExpenseItem"); }
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void RenameCurrentItem() override;
    void CheckMenus(int ACol, int ARow) override;
    int CalcFirstColWidth() override;
    void CalcFixedRowHeights() override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportReflector(TExportMaster *AMaster, TReflector *AObject) override;

    void actNormExecute();
    void actNormUpdate();
    void actSuppliersExecute();
    void miGroupNameClick();

protected:
    void FormCreate() override;

private:
    TKvorItem *CurrentItem();
    void RefillRows();
    // The norms windows of the rows below Item close where a row now takes
    // its spending as a whole and refresh elsewhere.
    void UpdateNormViews(TKvorItem *Item);

    TKvorRef<TKvorItem> FRootItem;
};
