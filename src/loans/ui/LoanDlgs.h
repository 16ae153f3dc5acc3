#pragma once
// The dialogs of a loan agreement's terms, both editing a creation record in
// place: `TfmBaseOneLoan` (the name line, OK, Cancel and Help, the variant,
// the agreement's number and kind) and `TfmAgreementDlg`, the terms of a new
// agreement: kind, term, usage, budget level, creditor, currency and scale,
// start of interest payment, annual rate and interest mode.

#include "core/KvorTypes.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class TKvorHostObject;

// A titled group of radio buttons, one under the other.
QGroupBox *LoanRadioGroup(QWidget *Parent, const QString &Title, std::initializer_list<QRadioButton *> Buttons);

class TfmBaseOneLoan : public QDialog
{
    Q_OBJECT

public:
    explicit TfmBaseOneLoan(QWidget *Parent = nullptr);

    QFrame *paClient = nullptr;
    QLabel *laName = nullptr;
    QLineEdit *edName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

    // A new agreement: the record is written on OK (true).
    bool ExecuteNew(TLoanItemCreateStruct *P);
    // An agreement's terms: read from the record, written back on OK (true).
    bool ExecEdit(TLoanItemCreateStruct *P);

    int FirstNo() const { return FFirstNo; }
    // A new number names the agreement "Кредит N".
    void SetFirstNo(int Value);
    TKvorHostObject *Project() const { return FProject; }
    void SetProject(TKvorHostObject *Value);
    qint16 LoanType() const { return FLoanType; }
    void SetLoanType(qint16 Value);
    // The variant's currency directory; $80000000 without a variant.
    int GuideID() const;
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

protected:
    // Hooks of the agreement dialogs, empty here.
    virtual void LoadFromRecord(const TLoanItemCreateStruct &) {}
    virtual void StoreToRecord(TLoanItemCreateStruct &) {}
    virtual void ProjectChanged() {}
    virtual void LoanTypeChanged() {}
    // Whether OK may close the dialog.
    virtual bool CanClose() { return true; }
    // The period caption of a date in the variant's time type.
    QString FormatLookUpDate(TDateTime Date) const;
    // The budget-level letter of a level: 1 "R", 2 "L", any other " ".
    static QChar BudgetKindOf(int Level);
    static int BudgetLevelOf(QChar Kind);
    // Selecting the button makes Kind the agreement's kind.
    void AddKindButton(QRadioButton *Button, qint16 Kind);
    // Called when the user changes a term.
    virtual void TermEdited() {}
    // The budget level applies to budget loans only (kinds 3 and 6).
    void EnableBudgetLevel(QGroupBox *Group, std::initializer_list<QRadioButton *> Buttons);
    // The level buttons from a record's letter, and the letter of the chosen one.
    static void SelectBudgetLevel(QChar Kind, QRadioButton *Federal, QRadioButton *Regional, QRadioButton *Local);
    static QChar ChosenBudgetKind(QRadioButton *Regional, QRadioButton *Local);

    bool FEditMode = false;

private:
    bool Run(TLoanItemCreateStruct *P, bool Load);

    TKvorHostObject *FProject = nullptr;
    int FFirstNo = 0;
    qint16 FLoanType = 0;
    int FHelpContext = 0;
};

class TfmAgreementDlg : public TfmBaseOneLoan
{
    Q_OBJECT

public:
    explicit TfmAgreementDlg(QWidget *Parent = nullptr);

    QLineEdit *edCreditor = nullptr;
    QComboBox *cbCurrency = nullptr;
    QComboBox *cbScale = nullptr;
    QRadioButton *rbCredits = nullptr;
    QRadioButton *rbLoans = nullptr;
    QRadioButton *rbBudgets = nullptr;
    QGroupBox *gbTaxes = nullptr;
    QRadioButton *rbFederal = nullptr;
    QRadioButton *rbRegional = nullptr;
    QRadioButton *rbLocal = nullptr;
    QComboBox *cbFromDate = nullptr;
    QComboBox *cbToDate = nullptr;
    QComboBox *cbStartPayDate = nullptr;
    QRadioButton *rbInvestments = nullptr;
    QRadioButton *rbOther = nullptr;
    QDoubleSpinBox *rxedStaff = nullptr;
    QToolButton *sbRevert = nullptr;
    QRadioButton *rbSimple = nullptr;
    QRadioButton *rbComplex = nullptr;

    bool Changed() const { return FChanged; }

protected:
    void LoadFromRecord(const TLoanItemCreateStruct &P) override;
    void StoreToRecord(TLoanItemCreateStruct &P) override;
    void ProjectChanged() override;
    void LoanTypeChanged() override;
    bool CanClose() override;

private:
    // A list of the periods Lo..Hi with their captions (the period index as data).
    void FillDates(QComboBox *List, int Lo, int Hi);
    void FillStartPay();
    void FromDateChanged();
    void ToDateChanged();
    void CurrencyChanged();
    void SetChanged();
    void TermEdited() override { SetChanged(); }
    static bool SelectData(QComboBox *List, int Value);
    static int SelectedData(QComboBox *List, int Default);

    int m_nFromDateLoLimit = 0;
    int m_nFromDateUpLimit = 0;
    int m_nToDateLoLimit = 0;
    int m_nToDateUpLimit = 0;
    bool Updating = false;
    bool FChanged = false;
};
