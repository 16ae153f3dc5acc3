#pragma once
// The window "Заемное соглашение" (view 56): the new loan agreements of a
// plan variant, one at a time, with their terms above and their schedule in
// nine rows (drawings, repayments, principal outstanding, rate, interest
// accrued, to pay and its debt repayment, interest outstanding and its
// running total) with one column per period. Every edit recalculates the
// variant from the loans family and refreshes the other windows.

#include "loans/ui/PrimLoansForms.h"

class QGroupBox;
class QProgressBar;
class QStatusBar;

// A row of the schedule: row R of the grid shows one series of the window's
// agreement in the agreement's own scale (the rate unscaled).
class TLoansAgreementReflector : public TCustomLoansReflector
{
public:
    TLoansAgreementReflector(TPrimaryForm *AForm, int ARow, const QString &AnAlias);
    const char *ClassName() const override { return "TLoansAgreementReflector"; }

    int Row() const { return FRow; }
    // What row Row shows of Loan in period I: the series in the agreement's
    // scale, the rate unscaled; 0 without a loan or for an unknown row.
    static Currency ShownValue(TLoanItem *Loan, int Row, int I);
    TTypeEcoData DataType(int J) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    QString FormatData(Currency C, int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;

private:
    int FRow;
};

class TfmLoanAggrements : public TfmPrimaryLoans
{
    Q_OBJECT

public:
    TfmLoanAggrements(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmLoanAggrements"; }
    void AfterConstruction() override;

    // ---- components ----
    QGroupBox *gbConditions = nullptr;
    QLabel *lbType = nullptr;
    QLabel *lbCreditor = nullptr;
    QLabel *lbDuration = nullptr;
    QLabel *lbUsage = nullptr;
    QLabel *lbCurrency = nullptr;
    QLabel *lbBegin = nullptr;
    QLabel *lbRegime = nullptr;
    QLabel *lbStaff = nullptr;
    QLabel *lbSmart = nullptr;
    QAction *actRevert = nullptr;
    QToolButton *sbRevert = nullptr;
    QAction *actToFirstPay = nullptr;
    QToolButton *sbToFirstPay = nullptr;
    QToolButton *sbShowMoneyFlow = nullptr;
    QFrame *paAutoCalc = nullptr;
    QStatusBar *LoanStatus = nullptr;
    QProgressBar *CalcProgressBar = nullptr;
    QAction *miRevert = nullptr;

    bool ShowMoneyRest() const { return m_bShowMoneyRest; }
    void SetShowMoneyRest(bool Value);
    // The periods an export covers: the agreement's term while exporting, else the variant's range.
    int ExportRange();
    // Refills the list with the variant's new agreements and selects the last.
    void RefillList();
    // The money of the variant shown in footer column ACol, in the money
    // item's scale: the rest up to the column's period; beyond the range the
    // rest at the end (with the assets left when the business closes at the
    // end of the plan), else 0.
    Currency MoneyRestShown(int ACol);
    // The chart page of an agreement: its ident above its group.
    static int GraphPage(TLoanItem *Loan);
    // Marks the grid rows the chart list names by their row numbers.
    void MarkGraphRows(TGraphList *AList);

    // ---- inherited operations answered here ----
    void UpdateButtons() override;
    void CreateReflectors() override;
    void AddAgreement() override;
    void EditAgreement(TLoanItem *AItem) override;
    void AgreementChanged() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *R, TExportReflector *ER) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    // One series per marked row, valued in the agreement's scale, on the
    // agreement's chart page.
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    int GetGraphicColumn(TReflector *R, int ARow, bool AFooter) override;
    // Selects the agreement of the list's page and marks its rows.
    int ApplyGraphList(TGraphList *AList) override;
    // The selection as the cells show it, without blanks and digit grouping.
    void CopySelection(QObject *Sender) override;

    // ---- commands and events ----
    // Clears the manual marks of the agreement and recomputes its schedule.
    void actRevertExecute();
    void actToFirstPayExecute();
    void EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok);

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // Row commands also need a period after the current one.
    bool RowCommandsApply() override;

private:
    TKvorObject *m_pMoneyRestItem = nullptr;
    bool m_bShowMoneyRest = false;
};
