#pragma once
// The insert dialog of a reported product, service or commodity: a proposed
// name "<parent> <n>" that no child of the parent bears yet, the parent, and
// the unit of measure (taken from the parent, chosen in the units directory).
// The reported products and revenue windows run it through
// KvorInsertFactProduct.

#include "views/InsertItemForms.h"
#include "views/ItemEntryRoutines.h"

class QLineEdit;
class QToolButton;

class TInsertSimpleProductDlg : public TInsertItemForm, public IFactProductInsertDialog
{
    Q_OBJECT

public:
    explicit TInsertSimpleProductDlg(QWidget *parent = nullptr);

    // ---- components ----
    QLabel *Label1 = nullptr;
    QLineEdit *ceUnit = nullptr;
    QToolButton *ceUnitButton = nullptr;
    QPushButton *buHelp = nullptr;

    // ---- IFactProductInsertDialog ----
    void SetOnGetName(TGetNameProc Value) override { TInsertItemForm::SetOnGetName(std::move(Value)); }
    void SetOnGetParent(TGetParentFunc Value) override { TInsertItemForm::SetOnGetParent(std::move(Value)); }
    bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem) override;
    QString NewItemName() const override { return TInsertItemForm::NewItemName(); }
    TKvorItem *ParentHandle() const override { return TInsertItemForm::ParentHandle(); }
    int UnitCode() const override { return FUnitCode; }

    // ---- inherited operations answered here ----
    void InitLists(TKvorCreateStruct *P) override;
    // Offers the one proposed name for the current parent (no deleted rows)
    // and takes the parent's unit.
    void FillItemsList() override;

    // ---- events ----
    void ceUnitBntClick();
    void buHelpClick();

private:
    void ShowMasterUnit();

    QString FNewName;
    int FUnitCode = -1;
};

// Lets KvorInsertFactProduct open this dialog.
void RegisterSimpleProductDialog();
