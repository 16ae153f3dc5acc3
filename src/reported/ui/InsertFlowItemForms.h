#pragma once
// The dialog in which the user adds a line to the reported cash-flow
// statement or changes one: the insert dialog of items with the line's code
// in the statutory form, the direction of a line of the 2000 layout (shown,
// not chosen: a new line takes its direction from its parent) and, when a
// user line is changed, the line of the analysis forms it counts towards.

#include "views/InsertItemForms.h"
#include "views/ItemEntryRoutines.h"

class QFrame;
class QLineEdit;
class QRadioButton;
struct TFlowItemCreateStruct;

class TInsertFlowItemForm : public TInsertItemForm, public IFlowItemDialog
{
    Q_OBJECT

public:
    explicit TInsertFlowItemForm(QWidget *parent = nullptr);
    ~TInsertFlowItemForm() override;

    // ---- components ----
    QLabel *lbCode = nullptr;
    QLineEdit *edCode = nullptr;
    QFrame *Panel2 = nullptr;
    QRadioButton *rbIncome = nullptr;
    QRadioButton *rbExpenses = nullptr;

    bool IsCostsItem() const;
    void SetIsCostsItem(bool Value);
    bool EditMode() const { return FEditMode; }

    // ---- the dialog runs ----
    // Insert mode: on OK AMaster is the parent chosen, AItem a deleted line
    // to restore or null, and for a new line P holds its name and code.
    bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem) override;
    // Edit mode for the line whose parameters P holds, under AParent.
    bool RenameExecute(TKvorItem *&AItem, TKvorCreateStruct *P, TKvorItem *AParent) override;

    // ---- inherited operations answered here ----
    void FillParentList() override;
    void FillItemsList() override;
    void InitLists(TKvorCreateStruct *P) override;
    void GetResult(TKvorCreateStruct *P, TKvorItem *&AItem) override;
    void SetMaster(TKvorItem *Value) override;

    // Whether the typed code fits the parent (and, when adding, is free).
    bool CheckCode();
    void FillAnalysisList(TFlowItemCreateStruct *P);

private:
    void OkClicked();
    void cbItemNameChange();

    bool FEditMode = false;
    QString sCode;
    // The name typed before the list was filled anew.
    QString FTypedName;
};
