#pragma once
// The counterparty directory of a variant: the list of its partners with
// their status pictures, where the user adds, changes and deletes partners.
// The dialog works on a copy of the caller's partner list and writes the copy
// back into it only when the user confirms with OK.
//
//   TfmCustomersDlg dlg(Owner);
//   if (dlg.Execute(Record, Net) == QDialog::Accepted) ... Record.PartnerList changed
//
// Only the variant's list is shown: the general list of all enterprises, the
// connection of other variants' partners and the import of partner files are
// built hidden and disabled.

#include "ui/PartnerStatusIcons.h"

#include "partners/CustomerDirectoryRecords.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class TPartnerSearchField;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfmCustomersDlg : public QDialog
{
public:
    explicit TfmCustomersDlg(QWidget *Owner);
    ~TfmCustomersDlg() override;

    // Prepares the dialog from the record, shows it modally and, on OK,
    // writes the working copy back into Customers.PartnerList. The modal result.
    int Execute(TSelectCustomers &Customers, bool Net);

private:
    void Prepare(const TSelectCustomers &Customers, bool Net);
    void SelectVariantList();
    void FillList(qint32 SelectId);
    void UpdateButtons();
    qint32 CurrentId() const;
    void WriteBack(TPartnersList &Target);

    void buAddClick();
    void buChangeClick();
    void buDeleteClick();

    bool FNet = false;
    bool FOnly = false;
    TCalcType FEntType = etNONE;
    qint32 FPrjId = -1;
    qint32 FOrgId = -1;
    QString FOrgName;
    TPartnersList FList;
    TPartnerStatusIcons FIcons;

    QPushButton *buAdd;
    QPushButton *buSelect;
    QPushButton *buChange;
    QPushButton *buDelete;
    QPushButton *btImportFromFile;
    QPushButton *buOk;
    QPushButton *buCancel;
    QGroupBox *gbMain;
    QRadioButton *rbAll;
    QRadioButton *rbVariant;
    TPartnerSearchField *edSearch;
    QTreeWidget *lbCustomers;
    QGroupBox *gbStatus;
    QLabel *lbCustomer;
    QLabel *lbSupplier;
    QLabel *lbInvestor;
    QLabel *lbService;
};
