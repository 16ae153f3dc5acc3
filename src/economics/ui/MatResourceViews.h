#pragma once
// The input window of material resources: a quantity page (consumed, sold
// and bought quantities per period) and a value page (per resource a name
// row and the purchase, write-off and sale rows with value, quantity and
// price), each with a two-row grid under it that shows the opening and
// closing stock of the current row. Edits evaluate the topmost material
// row and recalculate to the end of the variant, since stock carries
// forward. The popup commands add, restore, change, delete, aggregate and
// move resource rows, transfer consumption into purchases, open the norms
// and tune the indirect costs; both pages are exported.
//
// The class is the base of the plan and reported material windows, which
// set the family through the variant's kind and supply the creation of a
// new resource row (`CreateResourceItem`).

#include "core/KvorRefs.h"
#include "views/IOMultiGridForms.h"

#include <array>

class QLabel;
class QToolButton;
class TExportMaster;
class TFamily;
struct TMatResourceItemCreateStruct;

class TIOMatResourcesForm : public TIOMultiGridForm
{
    Q_OBJECT

public:
    TIOMatResourcesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    const char *ClassName() const override { return "TIOMatResourcesForm"; }

    // ---- components ----
    QLabel *lbTitle = nullptr;
    QFrame *pnButtons = nullptr;
    QToolButton *btnShowUnit = nullptr;
    QToolButton *sbNormative = nullptr;
    QToolButton *btnIndirectCostsTuning = nullptr;
    QAction *actNormative = nullptr;
    QAction *actIndirectCosts = nullptr;
    TQivDrawGrid *Grid1 = nullptr;
    TQivDrawGrid *Grid2 = nullptr;
    TQivDrawGrid *grBottom1 = nullptr;
    TQivDrawGrid *grBottom2 = nullptr;
    QAction *miGroupRename = nullptr;
    QAction *miCanSum = nullptr;
    QAction *miGroupSum = nullptr;
    QAction *miNorma = nullptr;
    QAction *miIndirectCosts = nullptr;
    QAction *miP3 = nullptr;
    QAction *miGroup = nullptr;
    QAction *miCopyProdExps = nullptr;
    QAction *miP4 = nullptr;
    QAction *miChangeGraphicIndex = nullptr;

    TKvorItem *RootItem() const { return FRootItem; }
    bool ShowUnit() const { return FShowUnit; }
    int BegPeriod() const { return FBegPeriod; }
    // The footer grid of a page (0 quantity, 1 value).
    TQivDrawGrid *FooterGrid(int APage) const { return APage == 0 ? grBottom1 : grBottom2; }
    // The text a footer cell shows for the current row of its page; empty
    // where the cell shows nothing.
    QString FooterCellText(int APage, int ACol, int ARow);
    // The item of the active page's current row; null without one.
    TKvorItem *CurrentItem();

    // ---- operations introduced, in the class's own order ----
    // Creates, initialises and returns a new resource row under AParent;
    // the windows that derive from this one know the row classes.
    virtual TKvorItem *CreateResourceItem(TKvorHostObject *AFamily, TKvorItem *AParent, int ACount,
                                          TMatResourceItemCreateStruct *P);
    virtual void InitRootItem();

    // ---- inherited operations answered here ----
    void GetGridCaption(int APage, int ASubCol, QString &S) override;
    int GetRecalcStopIndex(int AIndex) override;
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override;
    void UpdateItemList() override;
    using TMultiGridForm::AddItem;
    TReflector *AddItem(int APage, TKvorItem *AItem) override;
    void InitColCount() override;
    void InitGrids() override;
    void CalcFixedRowHeights() override;
    int CalcFirstColWidth() override;
    void DrawHeaderCell(int APage, int ACol, const QRect &ARect, int ARow) override;
    void DrawFixedRow(int APage, int ACol, const QRect &ARect, int ARow) override;
    void PageControlChange() override;
    void CheckMenus(int ACol, int ARow) override;
    void InsertNewItem(TGetNameProc AOnGetName = nullptr, TGetParentFunc AOnGetParent = nullptr) override;
    void RenameCurrentItem() override;
    void DeleteCurrentItem() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportReflector(TExportMaster *AMaster, TReflector *AObject) override;
    int GetGraphicIndex(int APage) override { return FGRIndex[APage == 0 ? 0 : 1]; }
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

    // ---- grid, button and menu events ----
    void Grid1EditCell(int ACol, int ARow, bool &CanEdit);
    void Grid2EditCell(int ACol, int ARow, bool &CanEdit);
    void grBottomEditCell(int APage, int ACol, int ARow, bool &CanEdit);
    void grBottomDrawCell(int APage, int ACol, int ARow, const QRect &ARect);
    void grBottomGetEditText(int APage, int ACol, QString &Value);
    void grBottomEditFinished(int APage, int ACol, const QString &Value, bool Ok);
    void GridSelectionChanged(int APage, int ACol);
    void Grid2MouseDown(Qt::MouseButton Button, bool Double, int X, int Y);
    void miActiveFactorClick();
    void btnShowUnitClick();
    void Grid1RowMoved(int FromIndex, int ToIndex);
    void miNormaClick();
    void actNormativeUpdate();
    void miGroupRenameClick();
    void miGroupSumClick();
    void miGroupClick();
    void miInsertClick();
    void miCopyProdExpsClick();
    void actIndirectCostsExecute();
    void actIndirectCostsUpdate();
    void miChangeGraphicIndexClick();

protected:
    void FormCreate() override;
    void FillGridList() override;
    bool HandleMessage(TMessage &M) override;
    void showEvent(QShowEvent *Event) override;

    // The value page's rows of a resource: its name, what came in (bought,
    // or with OwnReceipts received from own production), what was written
    // off and what was sold; answers the last.
    TReflector *AddValueRows(TKvorItem *AItem, bool OwnReceipts);
    // A new resource row made for Family goes under AParent: its group and
    // help context follow the parent, it takes the family's next user ident,
    // and a group made of ACount rows takes no products of its own.
    static void PlaceNewResourceRow(TFamily *Family, TKvorItem *Row, TKvorItem *AParent, int ACount);

    TKvorRef<TKvorItem> FRootItem;
    TKvorRef<TKvorItem> FGainSt;
    bool FShowUnit = false;
    std::array<int, 2> FGRIndex{0, 0};
    int FBegPeriod = 0;

private:
    TQivDrawGrid *MakePage(const QString &Caption, TQivDrawGrid *&Footer, int Tag);
    void LayoutFooter(TQivDrawGrid *Grid, TQivDrawGrid *Footer);
    void RefreshFooter();
    // The data kind a footer cell of the page shows in sub-column S; -1 for none.
    int FooterKind(int APage, int S);
    // The item, data kind and period of a footer cell of the page; null
    // where the cell shows nothing.
    TKvorItem *FooterCell(int APage, int ACol, int &Kind, int &Period);
    bool IsFactVariant();
    // The item of the row a page's grid shows as current.
    TKvorItem *PageCurrentItem(int APage);
    // The norm windows of Item (and of its children) after a change of expense mode.
    void UpdateNormViews(TKvorItem *Item);
    void RecalcWholeRange();
    // The three quantities of the row marked on the quantity page as a chart.
    int GetRowQuantitiesChart(TGraphicReflexList *AList);
    void ExportQuantityRow(TExportMaster *AMaster, TReflector *R);
    void ExportValueRow(TExportMaster *AMaster, TReflector *R);
};
