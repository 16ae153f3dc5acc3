#pragma once
// The dialog of one expense row of a plan: on insert the user picks a name
// (a proposed new one, or a deleted standard row to bring back) and the
// parent; on edit the name and the tax and write-off settings of the row
// change. Labour rows show the additional insurance rates in place of VAT.
//
// The insert routine only fills the creation record and tells the chosen
// parent: the calling window makes the row. The edit routines apply the
// record to the row themselves.

#include "views/CustomChangedDlgs.h"
#include "views/InsertItemForms.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
struct TEcoItemCreateStruct;

class TPlanExpensesDialog : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TPlanExpensesDialog(QWidget *parent = nullptr);

    void SetOnGetParent(TGetParentFunc Value) { FOnGetParent = std::move(Value); }
    void SetOnGetName(TGetNameProc Value) { FOnGetName = std::move(Value); }
    // The name text trimmed.
    QString NewItemName() const;

    QComboBox *NameBox() const { return cbName; }
    QComboBox *ParentBox() const { return cbMasters; }
    QCheckBox *NDSBox() const { return cbNDS; }
    QCheckBox *RealisationBox() const { return cbOnRealisation; }
    QCheckBox *SalaryTaxBox() const { return cbSalaryTax; }
    QFrame *InsertPanel() const { return pnInsert; }

    // ---- inherited operations answered here ----
    void SetDlgStatus(TChangeDialogStatus Value) override;

protected:
    // Fills the controls for the record and the row: the parent when
    // inserting, the row itself when editing.
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void MasterChanged() override;
    void AskParams(TKvorCreateStruct *P) override;

private:
    void FillItemsList();
    void FillParentList(TEcoItemCreateStruct *P);
    void cbNameChange();
    void cbMastersChange(int Index);
    // The deleted standard row the name box stands on; null for a new name.
    TKvorItem *ChosenRow() const;
    void UpdateOk();

    QComboBox *cbName = nullptr;
    QCheckBox *cbNDS = nullptr;
    QCheckBox *cbOnRealisation = nullptr;
    QCheckBox *cbSalaryTax = nullptr;
    QFrame *pnInsert = nullptr;
    QComboBox *cbMasters = nullptr;

    TGetParentFunc FOnGetParent;
    TGetNameProc FOnGetName;
    bool FCanSetNDS = false;
    bool FForSalary = false;
    // The row of each name entry; null for the proposed new name.
    std::vector<TKvorItem *> FEntryRows;
    bool FFilling = false;
};

// ---- entry routines ----------------------------------------------------------------------
// Asks for a new expense row under Parent (required); on OK the record holds
// the name and flags (Reserved: a deleted standard row to restore) and Parent
// is the parent chosen.
bool KvorInsertExpensesItem(TEcoItemCreateStruct *P, TKvorItem *&Parent, TGetNameProc OnGetName,
                            TGetParentFunc OnGetParent);
// Changes the name, the write-off and the VAT flags of Item (required).
bool KvorRenameExpensesItem(TKvorItem *Item);
// Changes the name, the write-off and the additional insurance flags of a labour row.
bool RenameLabourExpensesItem(TKvorItem *Item);
