#pragma once
// The grid window with a single grid, `grItems`: the base of the input grid
// windows and of the output windows of the statements. Row FixedRows + k
// shows reflector k of the window; data column FixedCols + p * HeaderPeriod + s
// shows sub-column s of period number p, whose period index is
// LookUpStartIndex + p * LookUpStep. The header holds one cell per period.
// A period navigator on the tool bar follows the current column and moves it.
//
// The window builds its rows from item trees, sizes the name column and the
// rows, hands cell painting to overridable drawing steps, builds chart series
// from marked rows, exports its rows into export reflectors and answers the
// cell queries of the clipboard exchange.

#include "views/CustomGridForms.h"

#include <QString>

#include <functional>

class QFrame;
class QScrollArea;
class TQivNavigatorList;

// Which rows may be marked together for a chart (used by windows of other
// subsystems): none marked yet, only rows like the first marked, no more.
enum TMarkType : quint8 { mtANY, mtSAME, mtLIKE, mtNONE };

using TIntegerEvent = std::function<void(QObject *Sender, int &Value)>;

class TPrimaryGridForm : public TCustomGridForm
{
    Q_OBJECT

public:
    TPrimaryGridForm(TViewLink *AViewLink, quint16 AViewType,
                     const QString &DesignCaption = QStringLiteral("Форма с гридиной"));
    ~TPrimaryGridForm() override;
    const char *ClassName() const override { return "TPrimaryGridForm"; }
    // The form's creation, then the first layout of the grid.
    void AfterConstruction() override;

    // ---- components ----
    // Room for the controls of subclasses (hidden until one uses it).
    QFrame *paAdditional = nullptr;
    QFrame *paToolBar = nullptr;
    TQivNavigatorList *Navigator = nullptr;
    // Room for the buttons of subclasses, right of the navigator.
    QFrame *pnButtons = nullptr;
    QScrollArea *sbBackround = nullptr;
    TQivDrawGrid *grItems = nullptr;

    // ---- properties ----
    int GraphicIndex() const { return FGRIndex; }
    void SetGraphicIndex(int Value);
    // When assigned, it alone decides what a new chart sub-column becomes.
    TIntegerEvent OnSetGraphicIndex;
    int FooterReflectorsCount() const;
    // Bit k set hides sub-column k of every period; kept in the view parameter "PAGE0".
    quint32 SubColsVisability() const;
    void SetSubColsVisability(quint32 Value);
    // The width the user gave the name column, kept in the view parameter
    // "NameWidth" of the window's kind; 0 when the window sizes it itself.
    int StoredNameWidth() const;

    // ---- operations introduced, in the class's own order ----
    virtual int GetSubColumn(int ACol);
    // Subclasses name sub-column AIndex in the fixed row under the header.
    virtual void GetFixedRowCaption(int, QString &S) { S.clear(); }
    virtual void UpdateRowCount();
    // Null outside the list (and whenever the lookup fails).
    virtual TReflector *GetRowReflector(int ARow);
    virtual TReflector *GetFooterReflectors(int) { return nullptr; }
    // Rows from the children of AItem, skipping deleted items and items with
    // any flag of ExclueFlags; expanded children are followed.
    virtual void ItemsToList(TKvorItem *AItem, quint32 ExclueFlags);
    // The same over a host's children; a non-zero IncludeFlags also skips
    // children with none of its bits (on the first level only).
    virtual void ItemsToList(TKvorHostObject *AHost, quint32 ExclueFlags, quint32 IncludeFlags);
    // The same by item flag set; deleted and invisible items are always skipped.
    virtual void ItemsToList(TKvorHostObject *AHost, const TEcoFlags &AExclude);
    virtual void PaintCell(TReflector *AReflector, int ACol, bool ASelected, bool AInflate, const QRect &ARect);
    virtual void InitGrid();
    virtual void GetColumnCaption(int ACol, QString &S);
    virtual int CalcFirstColWidth();
    virtual void CalcRowHeights();
    virtual void CalcFixedRowHeights() {}
    virtual TKvorItem *InitGraphList(TGraphicReflexList *AList);
    virtual bool IsGraphicColumn(int, int) { return false; }
    virtual int GetVisibleSubColCount();
    virtual void GoToPeriod(int nPeriod);
    // Drawing steps.
    virtual void DrawFixedColText(int ACol, int ARow, const QRect &ARect);
    virtual void DrawFooterCell(int, int, const QRect &) {}
    virtual void DrawFixedRow(int, int, const QRect &) {}
    virtual void DrawFixedCol(int ACol, int ARow, const QRect &ARect);
    virtual void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected);
    virtual void DrawGraphicMark(const QRect &ARect);
    virtual void BeforeDrawGraphicMark(const QRect &) {}

    // ---- inherited operations answered here ----
    void CalcMinColWidth() override;
    void InitColCount() override;
    // Wide enough for the tool bar's controls whole as well.
    int MissingOpeningWidth() override;
    // How many pixels the tool bar lacks to show its controls whole.
    int MissingToolBarWidth();
    void InitGrids() override { InitGrid(); }
    TKvorItem *GetItems(int ARow) override;
    TQivDrawGrid *GetActiveGrid() override { return grItems; }
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    void ApplyGraphColumn(int AColumn) override { SetGraphicIndex(AColumn); }
    void ApplyGraphSelection(TGraphList *AGraphList) override;
    bool CanShowGraphics() override { return false; }
    void DropSelections() override;
    void Rebuild() override;
    int DoGetLevelMargins() override;
    int DoGetGridMargins() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;

    // ---- further operations ----
    TReflector *InternalGetReflex(int ARow) { return GetRowReflector(ARow); }
    // The first row showing AItem becomes the current row.
    void SetCurrentRow(TKvorItem *AItem);
    // An OnSetGraphicIndex handler that allows any sub-column.
    void SetGraphicIndexUnconditionally(QObject *Sender, int &Value);
    // AItem itself (unless excluded) and, when it is shown expanded, its children.
    void ItemsToListX(TKvorItem *AItem, quint32 ExclueFlags);
    void AdjustMinFirstColWidth(const QString &S);
    // Header captions are drawn word-wrapped in their cell: the header band
    // (ARow < 0) or fixed row ARow grows to the height Text takes wrapped in
    // the width of column ACol less Inset on either side, plus the cell
    // margin; a row already high enough keeps its height.
    void FitCaptionHeight(int ARow, int ACol, const QString &Text, int Inset = 0);
    // Column ACol grows to hold the longest word of Text less Inset on either
    // side and the cell margins, so that wrapping never has to cut a word.
    void FitColumnToCaptionWords(int ACol, const QString &Text, int Inset = 0);
    // Row 0 of a window with sub-columns names them (GetFixedRowCaption),
    // word-wrapped within half the grid margin on either side: their columns
    // and the row grow to hold the captions.
    void FitSubColumnCaptions();
    // Marked data rows plus marked footer rows.
    int GetMarkedRowCount();
    // Handlers that subclasses give grItems when their rows form a tree.
    void GridGetRowLevel(TQivCustomGrid *Sender, int ARow, int &AValue);
    void GridCanBeExpanded(TQivCustomGrid *Sender, int ARow, bool &AValue);
    void GridGetExpandState(TQivCustomGrid *Sender, int ARow, bool &AValue);
    void GridChangeItemState(TQivCustomGrid *Sender, int ARow);
    // Gives grItems the four handlers above and makes the rows expandable:
    // each row that may open shows its tree button, which a click (or
    // Ctrl with + and -) opens and closes.
    void BindTreeEvents();
    // "Сменить колонку для &графика": the next sub-column becomes the chart's.
    void miChangeGraphicFactorClick();
    // Every row of the window into the master, in order.
    void ExportRows(TExportMaster *AMaster);

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    void grItemsDrawCell(TQivCustomGrid *Sender, int ACol, int ARow, const QRect &ARect, TQivGridDrawState AState);
    void grItemsSelectionChanged(TQivCustomGrid *Sender, int ACol, int ARow);
    void grItemsRowMarkChanged(TQivCustomGrid *Sender, int ARow, bool AMarked);
    void NavigatorUserChange();
    // The canvas of the paint in progress, or a painter on the grid for measuring.
    QPainter *GridCanvas();
    // True while nothing may be drawn (closing, relinking, dead, minimised, storing).
    bool DrawingSuspended();

    int FGRIndex = 0;

private:
    void BuildLayout();
    // The user widened or narrowed the name column: the width is kept for
    // the windows of this kind and the names wrap at it.
    void NameColumnSized(int ACol);
    bool ItemShownExpanded(TKvorItem *AItem);
};
