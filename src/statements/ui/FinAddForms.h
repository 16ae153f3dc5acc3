#pragma once
// Two small statement windows with one value column, opened only from a
// variant's stored window list: the data on the enterprise's shares, entered
// at the year ends of the variant (family 107), and the addition to the
// income statement at the end of each reporting period (family 106).

#include "statements/ui/FinInputForms.h"

class TStocksForm : public TFinInputForm
{
    Q_OBJECT

public:
    TStocksForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TStocksForm"; }

    // The year ends of the variant: the first 1 January from period 1 on, to
    // the 1 January of the year of the last period.
    int DoGetLookUpStartIndex() override;
    int DoGetLookUpStopIndex() override;
    int DoGetLookUpStep() override;
    // The number of year ends; 0 when the variant has none.
    int DoGetRange() override;
    void InitColCount() override;
    int GetDateIndex(int ACol) override;
    int GetSubColumn(int) override { return 0; }
    int GetRecalcStopIndex(int AFrom) override { return AFrom; }
    void GetColCaption(int ACol, QString &S) override;
    // Also run by every change of the year end, which lays the grid out again.
    void CalcColWidths() override;
    void GoToEditCell(int ACol, int ARow) override;
    // A variant without year ends cannot show the window.
    void Reinit() override;
    // Another look-up window or another year end only shares the width out again.
    void Rebuild() override { CalcColWidths(); }

    // The commands work on the year ends: the values are read and written
    // as they are kept, without the display scale.
    void miCopyStrClick() override;
    void miDelStrClick() override;
    void miCopyPeriodClick() override;
    void miCopyToClick() override;
    // The year end is exported as the year it closes: "за 2011 г.".
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;

private:
    // The message and the error that keep the window from opening.
    [[noreturn]] void NoYearEnds();
    int LastYearEnd();
};

class TReportAddForm : public TFinInputForm
{
    Q_OBJECT

public:
    TReportAddForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TReportAddForm"; }

    void InitColCount() override;
    int GetSubColumn(int ACol) override { return ACol - grItems->FixedCols(); }
    int GetRecalcStopIndex(int) override;
    void GetColCaption(int ACol, QString &S) override;
    int DoGetLookUpStartIndex() override;
    // The period is exported by its own date: "на 1.04.2012 г.".
    void FillExportParams(TExportInfoStruct &Info) override;

protected:
    void FormCreate() override;
};
