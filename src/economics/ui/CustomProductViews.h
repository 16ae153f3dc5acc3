#pragma once
// The base of the windows that show kinds of product (or goods) in natural
// units: one row per product under the revenue root, per period the
// quantities produced, sold and (where products are used inside the
// enterprise) sent to production, and under the grid a two-row grid with the
// opening and closing stock of the current row. It carries the unit column
// and its stored choice, the transfers between produced and sold, the
// quantity summing flags, the insert and rename commands of product rows,
// moving rows by dragging, the chart and export hooks. Subclasses supply the
// root, the row reflectors (whose column 3 is the closing stock of a period),
// the captions and the data kinds of the sub-columns.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class QAction;
class TGraphicReflexList;
class QToolButton;
class TQivDrawGrid;
class TExportReflector;

// Captions of the two rows under a quantity grid: the current row's rest at
// the start and at the end of the period.
QString OpeningRestCaption();
QString ClosingRestCaption();
// A tool button of a window's button panel, placed last on the panel.
QToolButton *AddPanelButton(QWidget *Panel, const char *Name, const QString &Text, const QString &Hint);
// Binds a panel button to its command: the button takes the action's text,
// hint and enabled state, and is shown or hidden with it as well (a tool
// button on its own does not follow the action's visibility).
void SetPanelButtonAction(QToolButton *Button, QAction *Action);
// The units of a chart of quantities (or of prices per unit): series of
// rows with different units get ", " and the unit's short title appended to
// their names, while one unit shared by all becomes the unit of the axis,
// after AxisPrefix.
void NameSeriesUnits(TGraphicReflexList *AList, const QString &AxisPrefix = QString());
// Fills an export line with the quantities of data kind Kind of Item, one per
// exported period m = 1..Range read at period m + Shift (Shift also carries
// the look-up start of a user report), in Colour, negative figures in red
// when asked.
void FillQuantityExportLine(TExportReflector *Row, TKvorItem *Item, int Kind, int Range, int Shift, TColor Colour,
                            bool RedWhenNegative);

class TIOCustomProductForm : public TIOCanInsertForm
{
    Q_OBJECT

public:
    TIOCustomProductForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    const char *ClassName() const override { return "TIOCustomProductForm"; }

    // ---- components ----
    QToolButton *btnShowUnit = nullptr;
    TQivDrawGrid *grBottom = nullptr;
    QAction *miCanSum = nullptr;
    QAction *miGroupSum = nullptr;
    QAction *miProductSeparator = nullptr;
    QAction *miTransferSeparator = nullptr;
    QAction *miToProduction = nullptr;
    QAction *miToSale = nullptr;

    bool ShowUnit() const { return FShowUnit; }
    // The item of the current row; null without one.
    TKvorItem *CurrentItem();
    TKvorItem *GainSt() const { return FGainSt; }
    int BegPeriod() const { return FBegPeriod; }

    // ---- operations introduced, in the class's own order ----
    virtual int GetSubColumnDataKind(int SubColumn);
    virtual int GetFactorColumn(int Factor);
    virtual bool HasStockGrid() { return true; }
    virtual void ReadShowUnit();
    virtual void ExportProductRows(TExportMaster *Export, TReflector *Reflector);
    virtual int GetStockGraphicReflectors(TGraphicReflexList *AList);
    // Enables the window's tool buttons for the row that became current.
    virtual void UpdateButtons(int) {}

    void UpdateItemList();
    void SyncBottomGrid();
    // Stocks are typed, not recalculated: a reported variant without the
    // automatic product stocks option.
    bool ManualStocks();
    void NotifyStockChanged();
    int GetExportColCount();
    void ExportItemRows(TExportMaster *Export);
    void ExportTotalRows(TExportMaster *Export);
    void WriteShowUnit();

    // ---- inherited operations answered here ----
    // An edit recalculates to the end of the variant: stock carries forward.
    int GetRecalcStopIndex(int AFrom) override;
    int GetCurrentFactor() override { return -1; }
    void InitColCount() override;
    void InitGrid() override;
    void CalcFixedRowHeights() override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void CheckMenus(int ACol, int ARow) override;
    void RenameCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) override { Flags = TEcoFlags{efHASNATDATA}; }
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    bool NotifyViewsOnDelete() override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

    // ---- grid and menu events ----
    void grItemsTopLeftChanged();
    void grItemsSelectionChanged(TQivCustomGrid *Sender, int ACol, int ARow);
    void grBottomSelectCell(int ACol, int ARow, bool &CanSelect);
    void grBottomDrawCell(int ACol, int ARow, const QRect &ARect);
    void grBottomGetEditText(int ACol, QString &Value);
    void grBottomEditFinished(int ACol, const QString &Value, bool Ok);
    void grBottomEnter();
    virtual void grBottomEditCell(int ACol, int ARow, bool &CanEdit);
    virtual void miToProductionClick();
    void miToSaleClick();
    void miCanSumClick();
    void miGroupSumClick();
    void miInsertClick();
    void miChangeGraphicFactorClick();
    void grItemsRowMoved(int FromIndex, int ToIndex);
    void btnShowUnitClick();

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Copies sub-column From into sub-column To of the current row from the
    // current period to the end of the plan, then recalculates.
    void CopySubColumn(int From, int To, bool RecalcFamily);
    TReflector *CurrentReflector() { return RowReflector(grItems->Row()); }
    // The item of the current row, which a command requires.
    TKvorItem *RequireCurrentItem(const char *Place);
    // Repaints the stock grid and lets it take typing only where it may.
    void RefreshBottomGrid();
    // Clears, for every row, the stock the stock grid's current column shows
    // (the closing stock, data kind 7, of the period before) and recalculates
    // the variant from that period.
    void ClearBottomGridStocks();
    // The export lines of a row: its name line (with the unit when the unit
    // column is shown), and a detail line Name of data kind Kind for every
    // exported period, read Shift periods earlier, negative figures in red
    // when asked; a detail line of a hidden sub-column Bit is left out.
    void ExportNameLine(TExportMaster *Export, TReflector *Reflector);
    void ExportKindLine(TExportMaster *Export, TReflector *Reflector, int Bit, const QString &Name, int Kind,
                        int Shift, bool RedWhenNegative);

    bool FShowUnit = false;
    TKvorRef<TKvorItem> FGainSt;
    int FBegPeriod = 0;
};
