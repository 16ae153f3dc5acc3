#pragma once
// The window of the reported cash-flow statement (form No. 4). Its rows are
// the lines of the layout in force at the current period, as a tree with the
// line code beside the name; each period has two value columns, the reporting
// period and the same period of the previous year. The navigator walks the
// periods; consecutive periods of one layout form a run, and a variant shown
// in dynamics shows the whole run of the current period side by side. The
// window adds, changes and deletes user lines, copies and clears values,
// switches the family between per-period and year-to-date values, opens the
// budget settlements and exports itself as a grid or as the statutory form.

#include "reported/FactFlowItems.h"
#include "views/IOEcoForms.h"
#include "views/Reflectors.h"

#include <vector>

class QAction;
class QLabel;
class QToolButton;
class TFactInputFlowFamily;
class TIOFactFlowForm;
class TIOFactMoneyFlowForm;

// A run of consecutive look-up periods that share one layout.
struct TFlowPeriodRun {
    int FPIdx = -1;   // the layout group; -1 none
    int FPstart = 0;
    int FPend = 0;
};

// The row of a layout line: bold totals, the code column, values at the
// display scale and outflows in parentheses.
class TFactFlowInputReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TFactFlowInputReflector"; }

    TFontStyles GetStyles(int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    QString FormatData(Currency C, int I, int J) override;
    bool GetNoEdit() override { return false; }
    // The line code ("4110"); empty for a line without one.
    QString CodeText();
};

class TFlowInputReflector : public TFactFlowInputReflector
{
public:
    using TFactFlowInputReflector::TFactFlowInputReflector;
    const char *ClassName() const override { return "TFlowInputReflector"; }
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override { return TFactFlowInputReflector::GetLevel() - 1; }
};

// The opening balance: in year-to-date mode it is entered only at the first
// period of a year, the other periods show "X".
class TBegFlowInputReflector : public TFlowInputReflector
{
public:
    using TFlowInputReflector::TFlowInputReflector;
    const char *ClassName() const override { return "TBegFlowInputReflector"; }
    TColor GetColors(int I, int J) override;
    TFontStyles GetStyles(int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
};

// The text a cell of the opening balance shows in place of its value in
// year-to-date mode.
inline constexpr const char16_t *kFlowNoEntryText = u"X     ";

class TIOFactFlowForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TIOFactFlowForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    ~TIOFactFlowForm() override;
    const char *ClassName() const override { return "TIOFactFlowForm"; }

    // ---- components ----
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miRename = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;
    QAction *miCopyTo = nullptr;

    int CurrentPeriod() const { return FCurrentPeriod; }
    const TFlowPeriodRun &CurrentFinPeriod() const { return FCurrentFinPeriod; }
    const std::vector<TFlowPeriodRun> &PeriodList() const { return FPeriodList; }
    // All periods of the current run shown side by side (not while an export
    // writes the variant's statement period by period).
    bool PeriodsShown();
    bool AvtoCalc() { return GetAvtoCalc(); }
    // The caption of sub-column Sub of period Idx.
    QString ColumnCaption(int Idx, int Sub);
    // The line of a grid row; null without one.
    TCustomFactFlowItem *RowLine(int ARow);

    // ---- operations introduced, in the class's own order ----
    virtual bool GetShowPeriods();
    virtual int GetLayoutIndex(TDateTime) { return 0; }
    virtual void SetCurrentPeriod(int Idx);
    virtual bool GetAvtoCalc() { return false; }
    virtual TFactInputFlowFamily *GetFlowFamily();

    // ---- inherited operations answered here ----
    void InitColCount() override;
    void InitGrid() override;
    void Reinit() override;
    int GetDateIndex(int ACol) override;
    int GetSubColumn(int ACol) override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    void GoToPeriod(int nPeriod) override { SetCurrentPeriod(nPeriod); }
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedCol(int ACol, int ARow, const QRect &ARect) override;
    void GetFixedRowCaption(int ACol, QString &S) override;
    void GetTestString(QString &S) override { S = QStringLiteral(" За аналогичный  "); }
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;
    void Rebuild() override;
    void PreparePopupMenu() override;
    void DeleteCurrentItem() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    // A user report of a fact variant writes every period of the look-up
    // window, or every run of a layout when the periods are shown side by side.
    bool ExportToWord(IRTFExport *Document) override;

    // ---- commands ----
    void miCopyStrClick();
    void miDelStrClick();
    void miCopyPeriodClick();
    void miDelPeriodClick();

protected:
    void DeleteConfirmedItem(TReflector *R, TKvorItem *AItem) override;
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    void BuildPeriodList();
    void RebuildRoot();
    // The run of the layout group; unset when the look-up window has none.
    TFlowPeriodRun FirstRunOf(int Layout) const;
    // Asks the view manager to recalculate the window's family over [From, To].
    void RecalcFamily(int From, int To);
    // Shares the grid's width between the name, the code and the value
    // columns; names longer than their column wrap in it, each row as high
    // as its lines.
    void FitColumns();
    void SetNameColumnWidth(int Width);
    bool eventFilter(QObject *Watched, QEvent *Event) override;

    int FCurrentPeriod = -1;
    TFlowPeriodRun FCurrentFinPeriod;
    std::vector<TFlowPeriodRun> FPeriodList;
    int FFirstPeriod = 0;
    int FLastPeriod = 0;
    bool FShowPeriods = false;

private:
    bool FChangingPeriod = false;
    int FFittedNameWidth = -1;
    void NavigatorChanged();
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void SelectedColumnChanged(int ACol);
};

class TIOFactMoneyFlowForm : public TIOFactFlowForm
{
    Q_OBJECT

public:
    TIOFactMoneyFlowForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOFactMoneyFlowForm"; }

    // ---- components ----
    QToolButton *buYearTotal = nullptr;
    QToolButton *sbBudgetData = nullptr;
    QLabel *lbNI = nullptr;

    bool YearTotal() const { return FYearTotal; }

    // ---- inherited operations answered here ----
    TFactInputFlowFamily *GetFlowFamily() override { return FFlowFamily; }
    int GetLayoutIndex(TDateTime ADate) override;
    void SetCurrentPeriod(int Idx) override;
    int DoGetLookUpStartIndex() override;
    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    void PreparePopupMenu() override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void RenameCurrentItem() override;
    void FillExportParams(TExportInfoStruct &Info) override;
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    int GetVisibleSubColCount() override;
    void ExportRow(TReflector *R, TExportReflector *X) override;
    QString XLCaption() override { return QStringLiteral("Отчет_(форма_4)"); }

    // ---- commands ----
    void buYearTotalClick();
    void sbBudgetDataClick();
    void miCopyToClick();
    // A user line under M from the dialog's record; null when it cannot be made.
    TCustomFactFlowItem *CreateNewItem(TFactInputFlowFamily *AFamily, TCustomFactFlowItem *M,
                                       TFlowItemCreateStruct &P);

protected:
    void FormCreate() override;

private:
    void RebuildRows();
    // Lists the children of AHost as rows, sub-lines of totals and expanded lines included.
    void ListLines(TKvorItem *AHost, const TEcoFlags &AExclude);
    // The line's row, with the rows of its sub-lines before or after it.
    void ListLine(TCustomHeaderItem *Line, const TEcoFlags &AExclude);

    TFactInputFlowFamily *FFlowFamily = nullptr;
    bool FYearTotal = true;
    TDateTime FCurrDate = 0;
    int FCurrDateIdx = -1;
};
