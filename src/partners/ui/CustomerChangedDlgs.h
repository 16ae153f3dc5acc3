#pragma once
// The dialogs that change a partner row's own characteristics: the
// currency and scale in which its values are kept and, for a customer,
// whether the sale is an export or, for a supplier, whether the purchase is
// an import. They read and write the row's customer create record; the
// runners give the record back to the row on OK.

#include "views/CustomChangedDlgs.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TIDComboBox;
class TKvorHostObject;
struct TCustomerCreateStruct;

class TCustomerChangedDialog : public TCustomChangedDialog
{
    Q_OBJECT

public:
    explicit TCustomerChangedDialog(QWidget *parent = nullptr);

    // Shows the dialog for AItem (a partner row) over P; on OK P holds the choice.
    bool Execute(TKvorItem *AItem, TCustomerCreateStruct *P);

    // ---- operations introduced, in the class's own order ----
    virtual void InitDialog(TKvorItem *Row, TCustomerCreateStruct *P);
    virtual void StoreDialog(TCustomerCreateStruct *P);

    QLabel *lbItem = nullptr;
    QLabel *stItem = nullptr;
    QLabel *lbCustomer = nullptr;
    QLabel *stCustomer = nullptr;
    QGroupBox *gbCurrency = nullptr;
    TIDComboBox *cbCurrency = nullptr;
    TIDComboBox *cbScale = nullptr;

protected:
    void MasterChanged() override;
    void AssignParams(TKvorCreateStruct *P, void *Arg) override;
    void AskParams(TKvorCreateStruct *P) override;
    // Whether the partner of the row has this row alone.
    bool PartnerHasSingleRow();
    // The variant's currencies; codes 48 and 22 only when Current is one of them.
    void FillCurrencyNameBox(int Current);
    // The scales of the selected currency, keeping the selected position when it fits.
    void cbCurrencyChange();

    TKvorHostObject *FVariant = nullptr;
};

class TProdCustomerChangedDialog : public TCustomerChangedDialog
{
    Q_OBJECT

public:
    explicit TProdCustomerChangedDialog(QWidget *parent = nullptr);

    QCheckBox *cbExport = nullptr;

    void InitDialog(TKvorItem *Row, TCustomerCreateStruct *P) override;
    void StoreDialog(TCustomerCreateStruct *P) override;
};

class TSupplierChangedDlg : public TCustomerChangedDialog
{
    Q_OBJECT

public:
    explicit TSupplierChangedDlg(QWidget *parent = nullptr);

    QCheckBox *cbCustoms = nullptr;

    void InitDialog(TKvorItem *Row, TCustomerCreateStruct *P) override;
    void StoreDialog(TCustomerCreateStruct *P) override;
};

// Runs the dialog for the row; on OK the row takes the record back. True on OK.
bool KvorEditProdCustomer(TKvorItem *Row);
bool KvorEditSupplier(TKvorItem *Row);
// The dialog that fits the window kind: the customer windows' and the
// supplier windows'; false without a dialog for any other kind.
bool EditCustomerItem(TKvorItem *Row, quint16 ViewKind);
