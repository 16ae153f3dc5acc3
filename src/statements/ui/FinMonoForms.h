#pragma once
// The windows of the single-column statements of enterprises that keep
// simplified accounts: one row per line in use, one column per period. The
// base window edits the values, moves the cursor after an entry and copies or
// clears a row, a period or a column; the reduced window shows only the lines
// in use and lets the user put the optional lines in and take them out again.
// "Доходы и расходы" (family 127) and "Имущество и источники финансирования"
// (family 128) are the two registered windows.

#include "views/IOGridForms.h"
#include "views/Reflectors.h"

class QFrame;
class QToolButton;
class TFinLocalInpMonoItem;
class TFinLocalBaseFamily;

// One row: a single-column line, its values in the variant's display scale.
class TFinInputMonoReflector : public TReflector
{
public:
    TFinInputMonoReflector(TFinLocalInpMonoItem *ALine, TPrimaryForm *AForm);
    const char *ClassName() const override { return "TFinInputMonoReflector"; }

    TFinLocalInpMonoItem *Line();

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    // The fixed columns: -1 the name, -2 the code, -3 the unit.
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;
    TTypeEcoData DataType(int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
    bool GetNoEdit() override { return false; }
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override;
    TColor GetColors(int I, int J) override;
    TFontStyles GetStyles(int I, int J) override;
    bool GetNeedShowBold() override;
    // Amounts are written as the statement writes them: expenses in
    // brackets, a negative amount of another line in brackets too.
    QString FormatData(Currency C, int I, int J) override;
    // The code column: "%d", a two-digit code with a leading zero, nothing for 0.
    QString CodeText();
};

class TFinInputMonoForm : public TIOGridForm
{
    Q_OBJECT

public:
    TFinInputMonoForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    ~TFinInputMonoForm() override;
    const char *ClassName() const override { return "TFinInputMonoForm"; }

    // ---- components ----
    QFrame *pnEditNext = nullptr;
    // Input along the row; input down the column (down at start). Both may be up.
    QToolButton *sbEditRight = nullptr;
    QToolButton *sbEditDown = nullptr;
    QAction *miRename = nullptr;
    QAction *miAdd = nullptr;
    QAction *miDel = nullptr;
    QAction *mi2 = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;
    QAction *miCopyTo = nullptr;
    QAction *mi1 = nullptr;

    TAfterEdit AfterEdit() const { return FAfterEdit; }
    // The line of a grid row; null without one.
    TFinLocalInpMonoItem *RowLine(int ARow);

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    // After an entry: down to the next row that can be edited in the column,
    // right to the next column, or nowhere.
    void GoToEditCell(int ACol, int ARow) override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    // The code and unit columns take the width of their captions.
    void InitGrid() override;
    // A variant open for reading offers no command that changes data.
    void ApplyReadOnly() override;
    // The family is evaluated over the changed periods before the windows refresh.
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override;
    // The name, code and unit columns are exported as the grid shows them.
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;

    // ---- commands ----
    void sbEditRightClick();
    void sbEditDownClick();
    void miCopyStrClick();
    void miDelStrClick();
    void miCopyPeriodClick();
    void miDelPeriodClick();
    void miCopyToClick();

protected:
    void FormCreate() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit);
    TFinLocalBaseFamily *Family(const char *Place);
    // The last period of the row's line.
    int LastPeriod();
    // Recalculates the variant from the window's family over the periods.
    void RecalcFrom(int AStart, int AStop);
    // Rebuilds the rows; the reduced windows list only the lines in use.
    virtual void UpdateItemList() {}

    TAfterEdit FAfterEdit = aeDown;
};

// The reduced row list: only the lines in use, with commands that put the
// optional lines in and take them out.
class TFinInputReductiveForm : public TFinInputMonoForm
{
    Q_OBJECT

public:
    using TFinInputMonoForm::TFinInputMonoForm;
    const char *ClassName() const override { return "TFinInputReductiveForm"; }

    void PreparePopupMenu() override;
    void miAddClick();
    void miDelClick();

protected:
    void FormCreate() override;
    void UpdateItemList() override;
};

class TFinInputIncomeAndExpensesForm : public TFinInputReductiveForm
{
    Q_OBJECT

public:
    TFinInputIncomeAndExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFinInputIncomeAndExpensesForm"; }

    // Period 0 is shown too when the first period does not close the first
    // reporting period of its year: the year's cumulative amounts start there.
    int DoGetLookUpStartIndex() override;
    int DoGetRange() override;
    // "за янв-март 2014 г.": amounts from the start of the year.
    bool GetCumulativeCaptions() override { return true; }
    // An export names the periods as the grid does, in lower case.
    void FillExportParams(TExportInfoStruct &Info) override;
    // The income and expense totals (1000.., 2000..) are written bold.
    void ExportRow(TReflector *R, TExportReflector *ER) override;

private:
    bool ShowsPeriodZero();
};

class TFinInputPropertyForm : public TFinInputReductiveForm
{
    Q_OBJECT

public:
    TFinInputPropertyForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFinInputPropertyForm"; }

    // "на 31.12.2014 г.": balances at the date, in the grid and in an export.
    bool GetAtDateCaptions() override { return true; }
    void FillExportParams(TExportInfoStruct &Info) override;
};
