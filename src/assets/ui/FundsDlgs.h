#pragma once
// The dialogs that add and edit fixed-asset rows and groups (family 25) on
// the fixed-asset create record, and the routines through which the windows
// run them: the routine picks the dialog by the kind of row, runs it and, for
// an edit, applies the record to the row.

#include "views/CustomChangedDlgs.h"

#include "core/FlagLetters.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TNumInp;
class TKvorItem;
struct TFundsItemCreateStruct;

inline constexpr int kFundsDialogHelpContext = 94148;

// "год", "года" or "лет" for a number of years (11 to 14 take "лет").
QString YearsLabel(int Years);
// "месяц", "месяца" or "месяцев" for a number of months.
QString MonthsLabel(int Months);
// The largest cadastral value that the money store keeps once multiplied by
// the display scale (three decimals as the edit shows them).
long double MaxLandValue(double Scale);

// The usage box shared by every fixed-asset dialog: at least one usage must be checked.
class TCustomFundsChangedDlg : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TCustomFundsChangedDlg(QWidget *parent = nullptr);

    QGroupBox *gbObjUsed = nullptr;
    QCheckBox *cbMainWork = nullptr;
    QCheckBox *cbOtherWork = nullptr;

    TItemOptions ItemOptions() const { return FItemOptions; }

    // ---- operations introduced, in the class's own order ----
    virtual void UpdateOkButton();
    virtual int GetDefaultHelpContext() { return kFundsDialogHelpContext; }

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void cbMainWorkClick();
    void cbOtherWorkClick();
    // Lays the main panel out from its widgets and fits the dialog's height.
    void FitHeight();

    TItemOptions FItemOptions;
};

class TFundsGroupInsertDlg : public TCustomFundsChangedDlg
{
    Q_OBJECT

public:
    explicit TFundsGroupInsertDlg(QWidget *parent = nullptr);

    QComboBox *cbName = nullptr;
    quint32 InsertFlag = 0;

    void UpdateOkButton() override;

protected:
    void MasterChanged() override {}
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;

private:
    void FillNames();
    void cbNameChange(int Index);
    TFundsItemCreateStruct *FRecord = nullptr;
};

class TFundsGroupChangedDlg : public TCustomFundsChangedDlg
{
    Q_OBJECT

public:
    explicit TFundsGroupChangedDlg(QWidget *parent = nullptr);

    QLineEdit *edName = nullptr;

    void UpdateOkButton() override;

protected:
    // Arg: the union of the options of the group's rows (a TItemOptions).
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
};

class TFundsChangedDlg : public TCustomFundsChangedDlg
{
    Q_OBJECT

public:
    explicit TFundsChangedDlg(QWidget *parent = nullptr);

    QFrame *pnTop = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *paGroup = nullptr;
    QLineEdit *edName = nullptr;
    QFrame *pnLand = nullptr;
    QLabel *Label1 = nullptr;
    TNumInp *edLand = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *cbLandDate = nullptr;
    QFrame *pnPeriodUsed = nullptr;
    QLabel *Label4 = nullptr;
    QSpinBox *seYears = nullptr;
    QLabel *lbYear = nullptr;
    QSpinBox *seMonths = nullptr;
    QLabel *lbMonth = nullptr;
    QCheckBox *cbSale = nullptr;

    void UpdateOkButton() override;
    virtual void FillLandDates(int Index);

protected:
    void MasterChanged() override;
    // Arg: the row edited, or the parent of the row inserted.
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    double DisplayScale();
};

class TOldFundsChangedDlg : public TFundsChangedDlg
{
    Q_OBJECT

public:
    explicit TOldFundsChangedDlg(QWidget *parent = nullptr);
    // The start of land ownership is not asked for an asset held at the start.
    void FillLandDates(int) override {}
};

class TInsertOldFundsDlg : public TOldFundsChangedDlg
{
    Q_OBJECT

public:
    explicit TInsertOldFundsDlg(QWidget *parent = nullptr);

protected:
    void MasterChanged() override;
};

class TInsertNewFundsDlg : public TFundsChangedDlg
{
    Q_OBJECT

public:
    explicit TInsertNewFundsDlg(QWidget *parent = nullptr);

protected:
    void MasterChanged() override;
};

// The name an insert dialog proposes for a new row under Parent.
QString ProposedFundsName(TKvorItem *Parent);

bool KvorInsertFunds(TFundsItemCreateStruct *P, TKvorItem *Parent);
bool KvorInsertOldFunds(TFundsItemCreateStruct *P, TKvorItem *Parent);
bool KvorInsertNewFunds(TFundsItemCreateStruct *P, TKvorItem *Parent);
// A group under the total row, a row held at the start (group 8192) or a new asset.
bool KvorInsertFundsItem(TFundsItemCreateStruct *P, TKvorItem *Parent);
// Edits Item in the dialog of its kind; true when the row took the dialog's values.
bool KvorRenameFunds(TKvorItem *Item);
