#pragma once
// The window "Погашение заемных средств, возникших на начало планирования"
// (view 55): the loans in force when the plan begins (credits, loans and
// budget loans of groups 1 to 3), one at a time, with the debt at the start
// in an edit above and, per period, the repayments, the debt left and the
// interest paid. The agreement's terms are edited in `TfmReturn1Loan`.

#include "loans/ui/LoanDlgs.h"
#include "loans/ui/PrimLoansForms.h"

class TNumInp;

// A row of the window: repayment (row 0), debt left (1) or interest paid (2)
// of the window's agreement, in the variant's display scale.
class TLoansReturnReflector : public TCustomLoansReflector
{
public:
    TLoansReturnReflector(TPrimaryForm *AForm, int ARow, const QString &AnAlias);
    const char *ClassName() const override { return "TLoansReturnReflector"; }

    int Row() const { return FRow; }
    TTypeEcoData DataType(int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    QString FormatData(Currency C, int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;

private:
    int FRow;
};

class TfmLoansReturn : public TfmPrimaryLoans
{
    Q_OBJECT

public:
    TfmLoansReturn(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmLoansReturn"; }
    void AfterConstruction() override;

    // ---- components ----
    QLabel *laType = nullptr;
    QLabel *laDuration = nullptr;
    QLabel *laUsage = nullptr;
    QLabel *laValue = nullptr;
    TNumInp *edValue = nullptr;

    // Refills the list with the variant's agreements in force at the start and selects the last.
    void RefillList();
    // The debt at the start of the current agreement in the display scale; 0 without one.
    Currency OpeningDebt();
    // Stores the edit's value (made non-negative) as the debt at the start and
    // recalculates the variant from period AFrom.
    void StoreOpeningDebt(int AFrom);

    // ---- inherited operations answered here ----
    void UpdateButtons() override;
    void CreateReflectors() override;
    void AddAgreement() override;
    void EditAgreement(TLoanItem *AItem) override;
    void AgreementChanged() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void EditFinished(TQivCustomGrid *Sender, int ACol, int ARow, const QString &Value, bool Ok);

protected:
    void FormCreate() override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

// The terms of an agreement in force at the start: kind, duration, usage and budget level.
class TfmReturn1Loan : public TfmBaseOneLoan
{
    Q_OBJECT

public:
    explicit TfmReturn1Loan(QWidget *Parent = nullptr);

    QRadioButton *rbCredits = nullptr;
    QRadioButton *rbLoans = nullptr;
    QRadioButton *rbBudgets = nullptr;
    QRadioButton *rbLong = nullptr;
    QRadioButton *rbShort = nullptr;
    QRadioButton *rbInvestments = nullptr;
    QRadioButton *rbOther = nullptr;
    QGroupBox *gbTaxes = nullptr;
    QRadioButton *rbFederal = nullptr;
    QRadioButton *rbRegional = nullptr;
    QRadioButton *rbLocal = nullptr;

protected:
    void LoadFromRecord(const TLoanItemCreateStruct &P) override;
    void StoreToRecord(TLoanItemCreateStruct &P) override;
    void LoanTypeChanged() override;
};
