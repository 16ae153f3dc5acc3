#pragma once
// The dialogs of material resources and expense groups: the way costs are
// entered for a group of expense rows or of material resources (with the
// accounting of natural and value norms and the summing of quantities), and
// the insert and change dialogs of one kind of material resource (name,
// unit of measure with the recalculation of quantities and prices, way of
// entering costs, VAT rate and excise treatment).
//
// The group dialogs write to the row on OK; the resource dialogs fill the
// creation record, which the caller gives to the row, except the change of
// unit, which the change dialog makes on the row itself before that.

#include "views/CustomChangedDlgs.h"
#include "views/InsertItemForms.h"

#include "core/KvorTypes.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TRadioGroup;

class TCustomExpensesDlg : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TCustomExpensesDlg(QWidget *parent = nullptr);

    QComboBox *NameBox() const { return cbName; }
    TRadioGroup *WayGroup() const { return rgVarExpenses; }

protected:
    // ---- operations introduced, in the class's own order ----
    // OK is enabled when the chosen way differs from the one at opening.
    virtual void UpdateControls();
    // The press of OK (or Enter): a dialog that asks first may stay open.
    virtual void btnOkClick() { accept(); }

    // The three ways, for products or for works and services.
    void SetWayCaptions(bool Services);
    // The sum of data kind J of Item over periods 1 to the end of the range.
    static Currency ValueSum(TKvorItem *Item, int J);
    // The loss warning (OK/Cancel): true when the user goes on.
    static bool ConfirmLoss(const QString &Text);

    QComboBox *cbName = nullptr;
    QFrame *pnExpensesMethod = nullptr;
    TRadioGroup *rgVarExpenses = nullptr;
    int FVarExpenses = 0;
};

class TRenameExpensesGroupDlg : public TCustomExpensesDlg
{
    Q_OBJECT

public:
    explicit TRenameExpensesGroupDlg(QWidget *parent = nullptr);

    void SetProject(TKvorObject *Value) override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void btnOkClick() override;
};

class TMatResGroupParamsDlg : public TRenameExpensesGroupDlg
{
    Q_OBJECT

public:
    explicit TMatResGroupParamsDlg(QWidget *parent = nullptr);

    TRadioGroup *NormTypeGroup() const { return rgNormType; }
    QCheckBox *CanSumBox() const { return cbCanSum; }

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void UpdateControls() override;
    void btnOkClick() override;

private:
    bool BothNormTypes() const;

    TRadioGroup *rgNormType = nullptr;
    QCheckBox *cbCanSum = nullptr;
    int FNormType = 0;
    bool FCanSum = false;
};

class TCustomMatResDlg : public TCustomExpensesDlg
{
    Q_OBJECT

public:
    explicit TCustomMatResDlg(QWidget *parent = nullptr);

    // ---- operations introduced, in the class's own order ----
    // The whole edit from opening to closing; false here.
    virtual bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item);

    QLineEdit *UnitBox() const { return ceUnit; }
    QAction *UnitButton() const { return FUnitAction; }
    QDoubleSpinBox *NDSBox() const { return seNDS; }
    QRadioButton *NoExciseButton() const { return rbNoExcise; }
    QRadioButton *ExciseButton() const { return rbExcise; }
    QRadioButton *ExciseToCostButton() const { return rbExciseToCost; }
    TRadioGroup *NormTypeGroup() const { return rgNormType; }
    QCheckBox *ParentTuneBox() const { return cbParentTune; }
    // The unit code the unit box shows; -1 for none.
    int UnitTag() const { return FUnitTag; }

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void UpdateControls() override;
    virtual void cbParentTuneClick();

    void ShowUnit(int Code);
    void ceUnitButtonClick();
    bool InPlan();
    // The item, or one of its ancestors below the first total, is an energy resource.
    static bool IsEnergyItem(TKvorItem *Item);
    void CheckExcise(const TItemOptions &Options);

    QLabel *lbUnit = nullptr;
    QLineEdit *ceUnit = nullptr;
    QAction *FUnitAction = nullptr;
    QFrame *pnPlan = nullptr;
    QDoubleSpinBox *seNDS = nullptr;
    QGroupBox *gbExcise = nullptr;
    QRadioButton *rbNoExcise = nullptr;
    QRadioButton *rbExcise = nullptr;
    QRadioButton *rbExciseToCost = nullptr;
    TRadioGroup *rgNormType = nullptr;
    QCheckBox *cbParentTune = nullptr;
    QFrame *pnInsert = nullptr;

    bool FIsEnergyItem = false;
    TItemOptions FMasterOptions;
    qint16 FUnitCode = -1;
    bool FIsUpdating = false;
    int FChangingUnitCode = 0;
    int FUnitTag = -1;
};

class TInsertMatResourceDlg : public TCustomMatResDlg
{
    Q_OBJECT

public:
    explicit TInsertMatResourceDlg(QWidget *parent = nullptr);

    void SetOnGetParent(TGetParentFunc Value) { FOnGetParent = std::move(Value); }
    void SetOnGetName(TGetNameProc Value) { FOnGetName = std::move(Value); }
    QComboBox *ParentBox() const { return cbMasters; }

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void MasterChanged() override;
    void cbParentTuneClick() override;

private:
    void TakeParentWay();

    QComboBox *cbMasters = nullptr;
    TGetParentFunc FOnGetParent;
    TGetNameProc FOnGetName;
    // The deleted standard rows the name list offers, by entry.
    std::vector<TKvorItem *> FRestorable;
};

class TRenameMatResDlg : public TCustomMatResDlg
{
    Q_OBJECT

public:
    explicit TRenameMatResDlg(QWidget *parent = nullptr);

    bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item) override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void cbParentTuneClick() override;
    void btnOkClick() override;

private:
    // The unit change of one press of OK: false when the user cancelled it.
    bool ChangeUnit(TKvorItem *Item);

    TMatResourceItemCreateStruct *MRCS = nullptr;
    bool FWasNormByCost = false;
};

class TRenameOwnMatResDlg : public TCustomMatResDlg
{
    Q_OBJECT

public:
    explicit TRenameOwnMatResDlg(QWidget *parent = nullptr);

    bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item) override;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
};

// ---- entry routines ----------------------------------------------------------------------
// Asks for a new kind of material resource under Parent; on OK the record is
// filled and Parent is the parent chosen.
bool KvorInsertMatResource(TMatResourceItemCreateStruct *P, TKvorItem *&Parent, TGetNameProc OnGetName,
                           TGetParentFunc OnGetParent);
// Changes the characteristics of a kind of material resource.
bool KvorRenameMatResource(TKvorItem *Item);
// Changes the way costs are entered for a group of material resources.
bool EditMatResGroupParams(TKvorItem *Item);
// Changes the way costs are entered for a group of expense rows.
bool EditExpensesGroupParams(TKvorItem *Item);
