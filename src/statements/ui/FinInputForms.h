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
#include "views/Reflectors.h"

#include <vector>

class QToolButton;
class TFinInputForm;
class TFinLocalInpItem;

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

    int CurrentPeriod() const { return FCurrentPeriod; }
    int SubColsCount() const { return FSubColsCount; }
    // The project's date of the current period (the day after its end).
    TDateTime CurrentDate();
    // The project's date of a period index.
    TDateTime PeriodDate(int Index) { return InternalGetDates(Index); }
    // Moves to another period as the navigator does.
    void ChangePeriod(int NewPeriod);
    // The statement line of a grid row; null without one.
    TFinLocalInpItem *RowLine(int ARow);

    // ---- operations introduced ----
    virtual void GetColCaption(int ACol, QString &S);
    virtual void GetPeriodColCaption(int, int, QString &S) { S.clear(); }
    virtual bool CanEditReflector(int ACol, int ARow);
    virtual int GetDataColumn(TReflector *, int ACol) { return GetSubColumn(ACol); }

    // ---- inherited operations answered here ----
    void InitColCount() override;
    int GetSubColumn(int ACol) override;
    int GetDateIndex(int ACol) override;
    void InitGrid() override;
    void GoToEditCell(int ACol, int ARow) override;
    intptr_t ItemChanged(TReflector *R, int AStart, int AStop) override;
    int AddReflector(TReflector *R) override;
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    int DoGetRange() override;
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void DrawFixedColText(int, int, const QRect &) override {}

protected:
    void FormCreate() override;
    bool IsFactOrStrategic();
    // Rebuilds the rows from the family at the current period.
    virtual void UpdateItemList();
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit);
    virtual void PeriodChanged() {}

    int FCurrentPeriod = 1;
    int FSubColsCount = 1;

private:
    void BuildPeriodList();
    void NavigatorChanged();
    void AddLineRows(TFinLocalInpItem *Line);
};
