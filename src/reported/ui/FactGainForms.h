#pragma once
// The revenue windows of a fact variant, one per kind of activity: products
// (view 15), services (301) and goods (362) with value, quantity and price
// per period, each showing the revenue tree under the root "Чистая выручка"
// in the header row and, as footer rows, the net revenue of the reported
// income statement and the difference between the two. The goods window
// reads the goods section; it adds, renames and deletes no rows.
//
// `TFactFooterRows` is the pair of footer rows that the reported revenue and
// cost windows share.

#include "economics/ui/EcoReflectors.h"
#include "views/IOShowUnitForms.h"

class QPainter;
class TExportMaster;


// The footer rows of a reported window: the figure of the reported
// statement (row 0) and the difference (row 1, absent in some windows). The
// window owns them; a row freed by its item is forgotten.
class TFactFooterRows
{
public:
    explicit TFactFooterRows(TPrimaryGridForm *AForm) : FForm(AForm) {}
    ~TFactFooterRows() { Free(); }
    TFactFooterRows(const TFactFooterRows &) = delete;
    TFactFooterRows &operator=(const TFactFooterRows &) = delete;

    // Reflectors on the rows (Family: 0, ReportIdent) and (Family: 0,
    // DifferenceIdent); DifferenceIdent < 0 sets no difference row. Each
    // row must exist: an assertion names Place otherwise.
    void Create(qint16 AFamily, qint16 ReportIdent, qint16 DifferenceIdent, const char *Place);
    void Free();
    // True when R was one of the rows (the $B0D1 handler).
    bool Forget(TReflector *R);
    TReflector *Report() const { return FReport; }
    TReflector *Difference() const { return FDifference; }
    TReflector *At(int Row) const { return Row == 0 ? FReport : Row == 1 ? FDifference : nullptr; }
    // Footer row ARow in the cell (ACol, ARect) of the window's grid.
    void Paint(QPainter *Canvas, int ACol, int ARow, const QRect &ARect);
    // The name column's width W, widened to the report row's name.
    int FitFirstColWidth(int W);
    void Export(TExportMaster *Master);

private:
    TPrimaryGridForm *FForm;
    TReflector *FReport = nullptr;
    TReflector *FDifference = nullptr;
};

class TIOFactGainForm : public TIOShowUnitForm
{
    Q_OBJECT

public:
    TIOFactGainForm(TViewLink *AViewLink, quint16 AViewType,
                    const QString &DesignCaption = QStringLiteral("Выручка от реализации услуг"));
    const char *ClassName() const override { return "TIOFactGainForm"; }

    TReflector *ReportGain() const { return FFooters.Report(); }
    TReflector *Difference() const { return FFooters.Difference(); }

    // ---- operations introduced, in the class's own order ----
    virtual qint16 GetGainFamilyNo() { return 2; }

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    void FreeRootReflector() override;
    TReflector *GetFooterReflectors(int Row) override { return FFooters.At(Row); }
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override { FFooters.Paint(GridCanvas(), ACol, ARow, ARect); }
    int CalcFirstColWidth() override;
    void CheckMenus(int ACol, int ARow) override;
    void RenameCurrentItem() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void InitCreateStruct(TKvorItem *, TEcoFlags &Flags) override { Flags = TEcoFlags{efHASNATDATA}; }
    void FillExportParams(TExportInfoStruct &Info) override;
    int AddItem(TKvorItem *AItem) override;

    // ---- menu events ----
    void miInsertClick();

protected:
    bool HandleMessage(TMessage &M) override;
    // Recalculations after a change of rows start here: production and
    // agriculture cost their products from period 0.
    int RecalcStart();

    TFactFooterRows FFooters{this};
};

// Windows of products and goods: quantities follow from the reported
// products and goods sections, never typed here.
class TIOFactProductGainForm : public TIOFactGainForm
{
    Q_OBJECT

public:
    TIOFactProductGainForm(TViewLink *AViewLink, quint16 AViewType,
                           const QString &DesignCaption = QStringLiteral("Выручка от реализации продукции"));
    const char *ClassName() const override { return "TIOFactProductGainForm"; }

    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды продукции"); }
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TFactProductItem"); }
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
};

class TIOFactGoodsGainForm : public TIOFactProductGainForm
{
    Q_OBJECT

public:
    TIOFactGoodsGainForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOFactGoodsGainForm"; }

    qint16 GetGainFamilyNo() override { return 35; }
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды товаров"); }
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;
};

class TIOFactServiceGainForm : public TIOFactGainForm
{
    Q_OBJECT

public:
    TIOFactServiceGainForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOFactServiceGainForm"; }

    QAction *miCanSum = nullptr;
    QAction *miGroupSum = nullptr;

    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды услуг"); }
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void CheckMenus(int ACol, int ARow) override;

    // ---- grid and menu events ----
    void miCanSumClick();
    void miGroupSumClick();
    void grItemsRowMoved(int FromIndex, int ToIndex);
};
