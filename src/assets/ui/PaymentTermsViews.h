#pragma once
// The window "Условия оплаты" (view 70): the payment terms of the plan on
// five pages. Pages 1-3 show the customers, the suppliers of resources and
// the suppliers of fixed assets of the partners section (family 80), page 4
// the salary and page 5 the taxes of the payment section (family 37). Every
// period has a percentage and one to three amounts; the footer shows the
// debt left at the end of each period for the row under the cursor.

#include "core/KvorRefs.h"
#include "views/IOMultiGridForms.h"
#include "views/IOPlanEcoForms.h"

class QAction;
class QToolButton;
class QWidget;
class TIOPrognosMoneyForm;

class TPrognosEcoReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TPrognosEcoReflector"; }

    void InitReflector(int Idx1, int Idx2, int ALevel, int AColsInPeriod);
    int DataIdx1() const { return FDataIdx[0]; }
    int DataIdx2() const { return FDataIdx[1]; }
    int ColsInPeriod() const { return FColsInPeriod; }

    // ---- operations introduced ----
    virtual int MapColumnIndex(int J);

    // ---- inherited operations answered here ----
    int ConvertIndex(int J) override { return MapColumnIndex(J); }
    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetNoEdit() override { return false; }
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override { return FLevel; }
    bool CanBeExpanded() override { return FLevel == 0; }
    TColor GetColors(int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
    bool KeepsColorOnHighlight(int I, int J) override;

protected:
    TIOPrognosMoneyForm *Window();
    int CurrentFactor();
    // A percentage above 100 % shown in red (from the second period on).
    bool OverHundred(int I, int J);

    int FDataIdx[4] = {-1, -1, -1, -1};
    int FLevel = 0;
    int FColsInPeriod = 3;
};

class TPrognosPayReflector : public TPrognosEcoReflector
{
public:
    using TPrognosEcoReflector::TPrognosEcoReflector;
    const char *ClassName() const override { return "TPrognosPayReflector"; }

    int MapColumnIndex(int J) override;
    bool GetCanEdit(int I, int J) override;
};

class TPrognosSalaryReflector : public TPrognosPayReflector
{
public:
    using TPrognosPayReflector::TPrognosPayReflector;
    const char *ClassName() const override { return "TPrognosSalaryReflector"; }

    bool CanBeExpanded() override { return false; }
    TColor GetColors(int I, int J) override;
};

class TIOPrognosMoneyForm : public TIOMultiGridForm
{
    Q_OBJECT

public:
    TIOPrognosMoneyForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOPrognosMoneyForm"; }

    // ---- components ----
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *FZPTabSheet = nullptr;
    QWidget *TaxTabSheet = nullptr;
    TQivDrawGrid *Grid1 = nullptr;
    TQivDrawGrid *Grid2 = nullptr;
    TQivDrawGrid *Grid3 = nullptr;
    TQivDrawGrid *FZPGrid = nullptr;
    TQivDrawGrid *TaxGrid = nullptr;
    QFrame *pnButtons = nullptr;
    QToolButton *sbAuto = nullptr;
    QToolButton *sbEditNDS = nullptr;
    QToolButton *sbPercent = nullptr;
    QToolButton *sbExcisePrc = nullptr;
    QAction *actEditNDS = nullptr;
    QAction *actExcisePrc = nullptr;

    TFamily *PartnerFam() const { return FPartnerFam; }
    TFamily *PaymentFam() const { return FPaymentFam; }
    TKvorItem *FZPItem() const { return FFZPItem; }
    // The number of sub-columns per period of a page's grid.
    int ColsInPeriod(int APage);
    // The family whose payment terms a page shows (80 or 37).
    qint16 PageFamilyNo(int APage) const { return APage >= 3 ? 37 : 80; }

    // ---- inherited operations answered here ----
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override;
    void InitGrids() override;
    void FillGridList() override;
    void CalcFixedRowHeights() override;
    void GetGridCaption(int APage, int ASubCol, QString &S) override;
    void UpdateItemList() override;
    void DrawFooterCell(int APage, int ACol, const QRect &ARect, int ARow) override;
    void DrawFixedRow(int APage, int ACol, const QRect &ARect, int ARow) override;
    using TMultiGridForm::AddItem;
    TReflector *AddItem(int APage, TKvorItem *AItem) override;
    int GetCurrentFactor(int APageNo) override;
    void SetCurrentFactor(int APageNo, int Value) override;
    bool CanEditByPeriod(int) override { return false; }
    void Rebuild() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void PageControlChange() override;
    int GetHelpContextID() override;

    // ---- events ----
    void GridMouseDown(TQivCustomGrid *Sender, Qt::MouseButton Button, TQivShiftState Shift, int X, int Y);
    void GridSelectionChanged();
    void miActiveFactorClick();
    void sbAutoClick();
    void sbPercentClick();
    void sbExcisePrcClick();
    void actExcisePrcUpdate();
    void actEditNDSUpdate();
    void actEditNDSExecute();

protected:
    void FormCreate() override;
    void showEvent(QShowEvent *Event) override;

private:
    TQivDrawGrid *MakePage(QWidget *&Page, const QString &Caption, const char *Name, int HeaderPeriod);
    // The partner group a page shows: 12000, 18000 or 24000.
    int PageGroup(int APage);
    void AddPartnerRows(int APage, TKvorItem *Group, int Cols, const void *Table);
    void AddPaymentRows(int APage, TKvorItem *Item, bool Salary);
    TReflector *CurrentReflector();
    void UpdatePercentButton();

    TFamily *FPartnerFam = nullptr;
    TFamily *FPaymentFam = nullptr;
    TKvorRef<TKvorItem> FFZPItem;
    int FColsInPeriod[3] = {3, 3, 3};
    // While rows are added: the page and the columns per period of its rows.
    int FAddPage = 0;
};
