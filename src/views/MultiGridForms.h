#pragma once
// The multi-page grid window: the rows of the window are spread over the
// tabs of a page control, each page with a grid of its own; all grids share
// the window's one reflector list and one period layout. Page P shows the
// slice of reflectors that follows the rows of pages 0 .. P - 1, so grid row
// r of page P shows reflector r + GetRowShifts(P) - FixedRows. A navigator
// moves the current period of all page grids together, and a page change
// keeps the period.
//
// Concrete windows build their pages and grids in their constructor and put
// the grids in the grid list when the form is created (FillGridList). A
// spreadsheet export writes every page on a sheet of its own.

#include "views/CustomGridForms.h"
#include "views/MultiExportManagers.h"
#include "views/QivNavigators.h"

#include <QString>

#include <memory>
#include <vector>

class QFrame;
class QTabWidget;
class TGraphicReflexList;

class TMultiGridForm : public TCustomGridForm
{
    Q_OBJECT

public:
    TMultiGridForm(TViewLink *AViewLink, quint16 AViewType,
                   const QString &DesignCaption = QStringLiteral("MultiGridForm"));
    ~TMultiGridForm() override;
    const char *ClassName() const override { return "TMultiGridForm"; }
    // The form's creation, then the first layout: period 0, the first page.
    void AfterConstruction() override;

    // ---- components ----
    QFrame *paAdditional = nullptr;
    QFrame *paToolBar = nullptr;
    TQivNavigator *Navigator = nullptr;
    QTabWidget *PageControl = nullptr;

    // ---- properties ----
    int GridCount() const { return FGridList ? int(FGridList->size()) : 0; }
    // Null without a list or outside it.
    TQivDrawGrid *GetGrids(int Idx) const;
    // -1 without a list or when the grid is not in it.
    int IndexOfGrid(TQivCustomGrid *AGrid) const;
    // Rows (without fixed rows) of the page grids before page Idx.
    int GetRowShifts(int Idx) const;
    int CurrentPeriod() const { return FCurrentPeriod; }
    // The hidden sub-columns of the active page (view parameter "PAGE<n>").
    quint32 SubColsVisability() const;
    void SetSubColsVisability(quint32 Value);

    TReflector *InternalGetReflex(int APageNo, int ARow) { return GetRowReflector(APageNo, ARow); }
    int InternalGetGraphicIndex(int APageNo) { return GetGraphicIndex(APageNo); }
    // Pages 1 .. count - 1 only; OnChange is not fired.
    void GoToPage(int Index);
    // The first row of the active page that shows AItem becomes the current row.
    void SetCurrentRow(TKvorItem *AItem);
    int GetGridDateIndex(TQivCustomGrid *AGrid, int ACol);
    int GetGridSubColumn(TQivCustomGrid *AGrid, int ACol);
    bool CanEditCell(int APage, int ACol, int ARow);
    int GetMarkedRowCount();
    // The reflectors of the active page's rows (null where a row has none).
    TReflectorRows GetActivePageReflectors();
    // Body filler of a page's export: the rows of the active page.
    void ExportActivePageRows(TExportMaster *AMaster);

    // Handlers that concrete windows give their page grids.
    void GridGetRowLevel(TQivCustomGrid *Sender, int ARow, int &AValue);
    void GridCanBeExpanded(TQivCustomGrid *Sender, int ARow, bool &AValue);
    void GridGetExpandState(TQivCustomGrid *Sender, int ARow, bool &AValue);
    void GridChangeItemState(TQivCustomGrid *Sender, int ARow);
    void GridDrawCell(TQivCustomGrid *Sender, int ACol, int ARow, const QRect &ARect, TQivGridDrawState AState);
    void NavigatorButtonClick(TNavButtons NavButton);
    virtual void PageControlChange();

    // ---- operations introduced, in the class's own order ----
    virtual void FillGridList() {}
    virtual void CalcRowHeights();
    virtual int CalcFirstColWidth();
    virtual void CalcFixedRowHeights() {}
    virtual void GetGridCaption(int, int, QString &S) { S.clear(); }
    virtual void UpdateItemList() {}
    virtual void CheckButtons();
    virtual void InitRoots() {}
    virtual void PrepareReinit() {}
    virtual void DrawHeaderCell(int APage, int ACol, const QRect &ARect, int ARow);
    virtual void DrawFooterCell(int, int, const QRect &, int) {}
    virtual void DrawFixedRow(int, int, const QRect &, int) {}
    virtual void DrawFixedCol(int APage, int ACol, const QRect &ARect, int ARow);
    virtual void DrawValue(int APage, int ACol, bool ASelected, const QRect &ARect, int ARow);
    virtual void PaintCell(TReflector *AReflector, int APage, bool ASelected, bool AInflate, const QRect &ARect,
                           int ARow, int ACol);
    // Null outside the list and on any error.
    virtual TReflector *GetRowReflector(int APage, int ARow);
    using TReflexForm::AddItem;
    virtual TReflector *AddItem(int, TKvorItem *) { return nullptr; }
    virtual void ExportPagesToWord(IRTFExport *ADoc);
    virtual void PreparePageExport(int APage, TCustomExcelExporter *AExporter, TFrameExportManager *ASub);
    virtual int GetGraphicIndex(int) { return 0; }
    virtual bool IsGraphicColumn(int, int) { return false; }
    virtual void ItemsToList(int Idx, TKvorItem *AItem, quint32 ExclueFlags);
    // Dynamic operations.
    virtual void DrawGraphicMark(const QRect &ARect);
    virtual void BeforeDrawGraphicMark(const QRect &) {}

    // ---- inherited operations answered here ----
    int GetActivePageNo() override { return FActivePageIndex; }
    void SetActivePageNo(int Value) override;
    bool CanShowGraphics() override { return false; }
    void DropSelections() override;
    bool ExportToWord(IRTFExport *ADoc) override;
    bool ExportToExcel(TCustomExcelExporter *AExporter) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void CalcMinColWidth() override;
    void InitColCount() override;
    void InitGrids() override;
    void Reinit() override;
    TQivDrawGrid *GetActiveGrid() override { return GetGrids(GetActivePageNo()); }
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void ApplyGraphPage(int APage) override;
    void ApplyGraphSelection(TGraphList *AGraphList) override;
    int GetDateIndex(int ACol) override;
    TReflector *FindItemReflector(TKvorItem *AItem) override;
    int DoGetLevelMargins() override;
    int DoGetGridMargins() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;

protected:
    // The grid list is filled from the concrete window's pages and the grids
    // are set up.
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // Adds a grid to the list (concrete windows call it from FillGridList).
    void AddGrid(TQivDrawGrid *AGrid);

    int FCurrentPeriod = 0;
    int FActivePageIndex = 0;
    std::unique_ptr<std::vector<TQivDrawGrid *>> FGridList;

private:
    void BuildLayout();
    void FormDestroy();
    void SetupGrids();
    bool DrawingSuspended();
    // The reflector of a data row of a page grid when the window is expandable.
    TReflector *TreeRowReflector(TQivCustomGrid *Sender, int ARow);

    // Set while the reflector window exports into a document: the manager is
    // then the document one whatever owner it is asked for.
    bool FWordExport = false;
    bool FDestroying = false;
};
