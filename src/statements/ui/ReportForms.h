#pragma once
// The income statement window (form No. 2): the income statement input
// family of a variant with two value columns per period, the reporting period
// and the same period of the previous year. Its lines are listed in
// identifier order and grouped into tables: the oldest form (before
// 1 April 2000) has two, chosen by tabs above the grid, the first of which
// shows a profit line and its loss line side by side in one row.

#include "core/KvorRefs.h"
#include "statements/ui/FinInputForms.h"

#include <QStringList>

class QTabBar;
class TReportForm;

// "За 1-й квартал\r 2012 г." for column 0 of a quarter ending in March 2012,
// the previous year for column 1; the prefix "за " for column -1 and no line
// break in mode 1. A full year has no phrase: "За  2011 г.".
QString ReportPeriodCaption(TDateTime ADate, int AColumn, int AMode);

// A row of the income statement. In the two-line table of the oldest form it
// shows a profit line in its first column and the loss line that follows it
// in its second.
class TReportReflector : public TFinInputReflector
{
public:
    TReportReflector(TFinLocalInpItem *ALine, TReportForm *AForm);
    const char *ClassName() const override { return "TReportReflector"; }

    // The loss line of a pair; null outside the two-line table.
    TKvorRef<TKvorItem> FAddingItem;

    // The line that holds the value of a column.
    TFinLocalInpItem *FinItem(int AColumn);
    int CurrentPeriod() const;
    bool DoubleValues() const;

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    TColor GetColors(int I, int J) override;
    TFontStyles GetStyles(int I, int J) override;
    QString FormatData(Currency C, int I, int J) override;

private:
    TReportForm *ReportForm() const;
};

class TReportForm : public TFinInputForm
{
    Q_OBJECT

public:
    TReportForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TReportForm"; }

    // ---- components ----
    QWidget *TabSetPanel = nullptr;
    // One tab per table of the form; shown when the form has two or more.
    QTabBar *TabSet = nullptr;
    // "Дополнительные данные".
    QToolButton *buDopData = nullptr;

    // The lines that exist at the current period, in identifier order.
    const std::vector<TFinLocalInpItem *> &ReportList() const { return FReportList; }
    // Captions of the two value columns before the 2011 forms, from the catalogue.
    const QStringList &ColNames() const { return FColNames; }
    // The first of the two tables of the oldest form is shown.
    bool DoubleValues();

    void InitColCount() override;
    int GetSubColumn(int ACol) override;
    int GetRecalcStopIndex(int AFrom) override;
    void GetPeriodColCaption(int AIdx, int AColumn, QString &S) override;
    int DoGetLookUpStartIndex() override;
    void Reinit() override;
    int GetHelpContextID() override;
    // The statutory form in force at the current date.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    // The text form of the income statement of the current date.
    std::unique_ptr<TTextExportManager> CreateTextExportManager(const QString &AFileName) override;
    void FillExportParams(TExportInfoStruct &Info) override;

    // ---- commands ----
    // The additional report data: its window in a fact variant, its dialog in a plan.
    void buDopDataClick();
    void miCopyToClick() override;

protected:
    void FormCreate() override;
    void UpdateItemList() override;
    void PeriodChanged() override;
    TFinInputReflector *NewRowReflector(TFinLocalInpItem *ALine) override;

private:
    void CollectTabSets();
    // Rebuilds the rows of the selected table.
    void TabSetChange();
    void BuildReflexList();
    void ShowDopDataButton();

    std::vector<TFinLocalInpItem *> FReportList;
    QStringList FColNames;
    bool FCollectingTabs = false;
};
