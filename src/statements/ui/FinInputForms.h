#pragma once
// The common base of the windows in which the user enters a financial
// statement of a variant: one input grid bound to one statement family. Its
// rows are the family's input lines that exist at the date of the current
// period, shown in the layout (names, codes, order, levels) of the statutory
// form in force at that date; the value columns are the line's columns for
// the current period, which the period navigator selects.
//
// The base also colours and brackets statement values, writes the line codes,
// moves the edit cursor after an entry and evaluates the family after it.

#include "views/IOGridForms.h"
#include "core/ExportInfos.h"
#include "views/Reflectors.h"

#include <functional>
#include <vector>

class QAction;
class QKeySequence;
class QToolButton;
class TFinInputForm;
class TFinLocalBaseFamily;
class TFinLocalInpItem;

// The statement family of a window; an assertion failure naming Place without one.
TFinLocalBaseFamily *StatementFamily(TPrimaryForm *Form, const char *Place);
// A variant of months or quarters that begins inside a year (and not at the
// start of its work): its income statement windows show period 0, the
// amounts of the year up to the first period.
bool ShowsReportPeriodZero(TKvorHostObject *Project);
// The export caption of a period as a balance names it: "на 31.12.2014 г."
// for a period dated 1 January 2015.
TExportGetFmtDate AtDateExportCaptions();
// A flat button added to the layout of a window's button panel; it takes no focus.
QToolButton *AddPanelButton(QWidget *Panel, const QString &Text, const QString &Hint);
// The captions and hints of the buttons that lead to the sections I .. VI of a balance.
struct TSectionButtonText {
    const char16_t *Text;
    const char16_t *Hint;
};
extern const TSectionButtonText kSectionButtonTexts[6];

// One row of a statement window: a statement line read at the window's
// current period.
class TFinInputReflector : public TReflector
{
public:
    TFinInputReflector(TFinLocalInpItem *ALine, TFinInputForm *AForm);
    const char *ClassName() const override { return "TFinInputReflector"; }

    TFinLocalInpItem *Line();
    TFinInputForm *InputForm() const;
    // The line's catalogue order at the current period.
    qint32 XOrder();
    // The text of the code column: "020", "1234.5", user lines "05.3".
    QString CodeText();

    QString GetName() override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData DataType(int J) override;
    bool GetNoEdit() override { return false; }
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override;
    TColor GetColors(int I, int J) override;
    TFontStyles GetStyles(int I, int J) override;
    QString FormatData(Currency C, int I, int J) override;
    bool CanBeExpanded() override;
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;

private:
    int Period();
};

// A financial period of the window's look-up window: an interval of the
// finance calendar (one edition of the statutory forms) and the first and
// last period of the window that lie in it.
struct TFinPeriod {
    int FPIdx = -1;
    int FPstart = 0;
    int FPend = 0;
};

class TFinInputForm : public TIOGridForm
{
    Q_OBJECT

public:
    TFinInputForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    ~TFinInputForm() override;
    const char *ClassName() const override { return "TFinInputForm"; }
    void AfterConstruction() override;

    // ---- components ----
    // Input by period: the cursor walks the columns of the period, then the next row.
    QToolButton *buEditZ = nullptr;
    // Input by column: the cursor walks down the column (down at start).
    QToolButton *buEditDown = nullptr;
    // The window's menu: the user-line commands (never enabled in this
    // program), then the data commands of the row and of the period.
    QAction *miRename = nullptr;
    QAction *miAdd = nullptr;
    QAction *miDel = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;
    QAction *miCopyTo = nullptr;

    int CurrentPeriod() const { return FCurrentPeriod; }
    int SubColsCount() const { return FSubColsCount; }
    // The project's date of the current period (the day after its end).
    TDateTime CurrentDate();
    // The period whose figures the value columns show: the current period in
    // a fact or strategic variant, period 0 (the opening figures) in a plan.
    // Exports are dated by it, so a form's date matches its columns.
    int ShownPeriod();
    TDateTime ShownDate() { return InternalGetDates(ShownPeriod()); }
    // The project's date of a period index.
    TDateTime PeriodDate(int Index) { return InternalGetDates(Index); }
    // Moves to another period as the navigator does.
    void ChangePeriod(int NewPeriod);
    const TFinPeriod &CurrentFinPeriod() const { return FCurrentFinPeriod; }
    const std::vector<TFinPeriod> &PeriodList() const { return FPeriodList; }
    // Dynamic display: every period of the current financial period as columns.
    bool ShowPeriods();
    void SetShowPeriods(bool Value);
    bool IsFinByDynamic() { return GetIsFinByDynamic(); }
    // The catalogue edition by which the children of line 1500 are numbered
    // and ordered in the extended views of the 2011 forms.
    int Line1500Edition(TFinLocalInpItem *Line);
    // The statement line of a grid row; null without one.
    TFinLocalInpItem *RowLine(int ARow);

    // ---- operations introduced ----
    virtual void GetColCaption(int ACol, QString &S);
    virtual void GetPeriodColCaption(int, int, QString &S) { S.clear(); }
    virtual bool CanEditReflector(int ACol, int ARow);
    virtual int GetDataColumn(TReflector *, int ACol) { return GetSubColumn(ACol); }
    virtual bool GetIsFinByDynamic();
    // Shares the grid's width between the name, the code and the value columns.
    virtual void CalcColWidths();
    // The caption row, two lines high, grows to the captions wrapped in
    // their columns' widths.
    void FitCaptionRow();

    // ---- inherited operations answered here ----
    void InitColCount() override;
    int GetSubColumn(int ACol) override;
    int GetDateIndex(int ACol) override;
    void InitGrid() override;
    void GoToEditCell(int ACol, int ARow) override;
    void GoToPeriod(int nPeriod) override;
    int GetVisibleSubColCount() override;
    void Reinit() override;
    // One period is the whole grid outside dynamic display: the window needs
    // the width at which the column rule leaves the name column its caption.
    int MissingOpeningWidth() override;
    QSize OpeningSize() override;
    // In user-report mode each period (in dynamic display each financial
    // period) of the variant is written once.
    bool ExportToWord(IRTFExport *Document) override;
    // The window base's text manager, bound to the current period.
    std::unique_ptr<TTextExportManager> CreateTextExportManager(const QString &AFileName) override;
    // One period (or, in dynamic display, the financial period) of the
    // statement, its name and code columns named by the form in force.
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;
    // The code column of an exported row: "012.3" for a user line, " 020" for
    // a line whose identifier is a multiple of ten; empty otherwise.
    QString ExportCode(TFinLocalInpItem *Line);
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override;
    int AddReflector(TReflector *R) override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    int DoGetRange() override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedColText(int, int, const QRect &) override {}
    void PopupMenuPopup() override;
    void ApplyReadOnly() override;

    // ---- commands ----
    // Copies the value of the current row's column to every later period.
    virtual void miCopyStrClick();
    virtual void miDelStrClick();
    // Copies the column of every line to the next period.
    virtual void miCopyPeriodClick();
    virtual void miDelPeriodClick();
    // The deletion of the period's column once the user agreed to it.
    void ClearPeriodColumn();
    // The user's own lines under a statement line. The menu never offers them
    // in this program; they stay for the files of other editions.
    void miAddClick();
    void miRenameClick();
    void miDelClick();
    // Copies a column to a period and column the user chooses; the windows
    // that offer it answer it.
    virtual void miCopyToClick() {}

protected:
    void FormCreate() override;
    // The columns are shared out again whenever the grid changes its size.
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    bool IsFactOrStrategic();
    // Recalculates the variant from the window's family over the periods and
    // refreshes every window of the variant.
    void RecalcFrom(int AStart, int AStop);
    // Rebuilds the rows from the family at the current period.
    virtual void UpdateItemList();
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit);
    // Ctrl+Alt+F7 opens the window of the user's own source data.
    // Ctrl+Alt+F7 opens the forecast balance.
    void FormKeyDown(QKeyEvent *Event) override;
    // Right at the last column and Left at the first value column step the period.
    void grItemsKeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // The order of the rows: the line's place in the form; a user line stands
    // below its parent, among its siblings by their own order.
    int CompareReflectors(TReflector *A, TReflector *B);

    virtual void PeriodChanged() {}
    // After the grid's current cell moved.
    virtual void SelectionChanged() {}
    // The windows of one value column hide the edit-mode buttons: the cursor
    // always walks down the column.
    void HideEditModeButtons();
    // A negative value on a line that takes only positive values is refused
    // with a message; the old value stays.
    void InstallPlusOrZeroValidation();
    // The statutory form of a statement by its manager's name, dated the
    // current date; null when the export offers none.
    std::unique_ptr<TExportManager> CreateStatutoryManager(const QString &AName, TKvorObject *AOwner,
                                                           std::optional<bool> AUserReportMode);
    // The statutory text form by its manager's name, bound to the variant
    // and the current period; null when the export offers none.
    std::unique_ptr<TTextExportManager> CreateStatutoryTextManager(const QString &AName, const QString &AFileName);
    // Lines flagged to carry no code are written without one.
    void HideCodesOfUncodedLines(TTextExportManager *AManager);
    // The fixed columns of the 2011 forms: explanations, name and code.
    static TExportNamesEvent FixedNames2011();
    // The captions of value columns as an export writes them: line breaks as new lines.
    QString ExportCaption(int ACol);
    // The sub-column captions of the first period of the look-up window, for
    // the export of the dynamic display.
    QStringList DynamicSubNames();
    // The row of a line; the windows whose rows read a line differently make their own.
    virtual TFinInputReflector *NewRowReflector(TFinLocalInpItem *ALine);
    // Adds the line's row and, when the line is expanded in this window, the
    // rows of its children below it.
    void AddLineRows(TFinLocalInpItem *Line);

    int FCurrentPeriod = 1;
    int FSubColsCount = 1;
    TFinPeriod FCurrentFinPeriod;
    std::vector<TFinPeriod> FPeriodList;
    int FFirstPeriod = 0;
    int FLastPeriod = 0;
    bool FShowPeriods = false;

private:
    void BuildPeriodList();
    // The financial period of the list that holds the period; none (FPIdx -1) outside it.
    TFinPeriod FinPeriodOf(int APeriod);
    void NavigatorChanged();
    // In dynamic display the navigator follows the selected column.
    void SelectedColumnChanged(int ACol);
};
