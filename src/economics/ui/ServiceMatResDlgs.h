#pragma once
// The dialog of a material expense row of a service plan: the kind of
// material, how its costs are entered (per unit or per volume of each
// service, or for the services as a whole), whether it follows its parent's
// way, its VAT rate and, when inserting, the row it goes under. The insert
// routine fills the creation record and tells the chosen parent; the caller
// makes the row. The edit routine applies the record to the row.

#include "core/KvorRefs.h"
#include "core/KvorTypes.h"
#include "economics/ui/MatResourceDlgs.h"

class QCheckBox;
class QDoubleSpinBox;
class QFrame;

class TServiceMatResDlg : public TCustomExpensesDlg
{
    Q_OBJECT

public:
    explicit TServiceMatResDlg(QWidget *parent = nullptr);

    void SetInsertMode(bool Value) { FInsertMode = Value; }
    void SetOnGetName(TGetNameProc Value) { FOnGetName = std::move(Value); }
    void SetOnGetParent(TGetParentFunc Value) { FOnGetParent = std::move(Value); }
    TKvorItem *ParentHandle() const { return Master(); }

    QCheckBox *cbParentTune = nullptr;
    QFrame *pnParent = nullptr;
    QComboBox *cbMasters = nullptr;
    QFrame *pnPlan = nullptr;
    QDoubleSpinBox *seNDS = nullptr;

protected:
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    void MasterChanged() override;
    void UpdateControls() override;
    void btnOkClick() override;

private:
    void FillParentList();
    QString ProposedName(TKvorItem *Host);
    void cbParentTuneClick();
    TVarExpenses SelectedMode() const;

    bool FInsertMode = false;
    TKvorRef<TKvorItem> FItem;
    QString FNewName;
    TGetParentFunc FOnGetParent;
    TGetNameProc FOnGetName;
    bool FReported = false;
};

// Changes the properties of a service material row Item (required, with a parent).
bool KvorRenameServExpensesItem(TKvorItem *Item);
// A new service material row under Parent (required) or a row above it; on
// OK Parent is the chosen row and Create holds the properties.
bool KvorInsertServExpensesItem(TMatResourceItemCreateStruct *Create, TKvorItem *&Parent, TGetNameProc OnGetName,
                                TGetParentFunc OnGetParent);
