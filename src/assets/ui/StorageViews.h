#pragma once
// The opening stocks of a plan, one window per kind of stock, each showing
// the state at the start of planning (period 0):
//
// - "Запасы продукции и НЗП на начало планирования" (view 30, family 20):
//   quantity and cost of finished products, with the costs of semi-finished
//   products and of work in progress when the plan keeps them;
// - "Запасы товаров на складе на начало планирования" (view 64, family 35);
// - "Запасы ресурсов на складе на начало планирования" (view 24, family 21,
//   under the resources row (2, 91)): quantity and value, or the value only
//   in a service plan.
//
// A unit-of-measure column may be shown beside the names; the choice is
// kept per saved variant and window kind. Rows are added and edited through
// the dialogs of their kind; an edit that changes a group recalculates the
// section to the variant's last period, since later periods change too.

#include "core/KvorRefs.h"
#include "assets/ui/OneDateForms.h"
#include "views/IOPlanEcoForms.h"

class QAction;
class QToolButton;

class TStorageReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TStorageReflector"; }

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override;
    bool GetCanEdit(int I, int J) override;

protected:
    TTypeEcoData KindDataType(int Kind);
};

class TProductStorageReflector : public TStorageReflector
{
public:
    using TStorageReflector::TStorageReflector;
    const char *ClassName() const override { return "TProductStorageReflector"; }

    int ConvertIndex(int J) override;
    bool GetCanEdit(int I, int J) override;
};

class TMatResStorageReflector : public TStorageReflector
{
public:
    using TStorageReflector::TStorageReflector;
    const char *ClassName() const override { return "TMatResStorageReflector"; }

    int ConvertIndex(int J) override;
    int GetLevel() override;
    TColor GetColors(int I, int J) override;
};

class TIOStorageForm : public TIOOneDateForm
{
    Q_OBJECT

public:
    TIOStorageForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption, int AHeaderPeriod);
    const char *ClassName() const override { return "TIOStorageForm"; }

    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miGroupSum = nullptr;
    QToolButton *btnShowUnit = nullptr;

    bool ShowUnit() const { return FShowUnit; }
    TKvorItem *RootSt() const { return FRootSt; }

    int AddItem(TKvorItem *AItem) override;
    void InitColCount() override;
    void InitGrid() override;
    void PreparePopupMenu() override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    bool HasSubColumns() override { return true; }
    void GetTestString(QString &S) override { S = QStringLiteral("0 000 000 000 000 000.000"); }
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void FormResize() override;
    int FullColumnsWidth() override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;

    void miGroupSumClick();
    void btnShowUnitClick();

protected:
    void FormCreate() override;
    void UpdateItemList();
    // After a dialog changed Parent's tree: a new group closes the windows
    // rooted on it, and a changed parent recalculates the section.
    void AfterInsert(TKvorItem *Parent, TKvorItem *Current, TKvorItem *Item);
    void RecalcToRange(int From);

    TKvorRef<TKvorItem> FRootSt;
    bool FShowUnit = false;
};

class TIOProductStorageForm : public TIOStorageForm
{
    Q_OBJECT

public:
    TIOProductStorageForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOProductStorageForm"; }

    int AddItem(TKvorItem *AItem) override;
    void InitColCount() override;
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды продукции"); }
    void GetFixedRowCaption(int AIndex, QString &S) override;
    int GetRecalcStopIndex(int) override;
    void RenameCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void CreateRootReflector() override;
    void GetTestString(QString &S) override { S = QStringLiteral("Количество остатков"); }
    QString XLCaption() override { return QStringLiteral("Запасы_продукции_начало"); }
};

class TIOGoodsStorageForm : public TIOStorageForm
{
    Q_OBJECT

public:
    TIOGoodsStorageForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOGoodsStorageForm"; }

    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды товаров"); }
    void GetFixedRowCaption(int AIndex, QString &S) override;
    void RenameCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void CreateRootReflector() override;
    void GetTestString(QString &S) override { S = QStringLiteral("000 000 000 000.000"); }
    QString XLCaption() override { return QStringLiteral("Запасы_товаров_начало"); }
};

class TIOMatResStorageForm : public TIOStorageForm
{
    Q_OBJECT

public:
    TIOMatResStorageForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOMatResStorageForm"; }

    QAction *miGroupRename = nullptr;

    int AddItem(TKvorItem *AItem) override;
    void GetFixedRowCaption(int AIndex, QString &S) override;
    int GetRecalcStopIndex(int) override;
    void PreparePopupMenu() override;
    void RenameCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void GetItemClassName(TKvorItem *, QString &Name) override;
    void CreateRootReflector() override;
    void GetTestString(QString &S) override { S = QStringLiteral("000 000 000 000.000"); }
    QString XLCaption() override { return QStringLiteral("Запасы_ресурсов_начало"); }

    void miGroupRenameClick();

protected:
    void FormCreate() override;

private:
    bool IsService();
};
