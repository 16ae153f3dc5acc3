#pragma once
// The choice of the partners of one plan row: the partners of the variant
// that may serve the row (by their status) on the left, the row's chosen
// partners on the right; the user moves partners between the two. On OK the
// caller's list of chosen-partner entries is brought in line with the right
// list: entries of removed partners are freed and dropped, kept entries keep
// their plan row identifier, new partners get new entries with -1.
//
//   TfmSelectCustomer dlg(Owner);
//   dlg.PreProcess(Record, Net, List);
//   if (dlg.exec() == QDialog::Accepted) dlg.PostProcess(List);

#include "partners/CustomerDirectoryRecords.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class TPartnerSearchField;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

class TfmSelectCustomer : public QDialog
{
public:
    explicit TfmSelectCustomer(QWidget *Owner);

    void PreProcess(const TSelectCustomers &Customers, bool Net, const TSelectedPartnerList &List);
    void PostProcess(TSelectedPartnerList &List);

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void FillLeft(qint32 SelectId);
    void UpdateButtons();
    void ShowSelectedInSearch();
    // Puts a row into the chosen list at its place in name order; the row.
    QListWidgetItem *AddChosen(const QString &Text, qint32 Id);
    int ChosenIndexOf(qint32 Id) const;

    void AddClick();
    void AddAllClick();
    void RemoveClick();

    TSelectCustomers FInfo{};
    TPartnerStatus FStatus = psCustomer;
    bool FNet = false;
    TPartnersList *FLeftList = nullptr;
    std::array<QString, 5> FPartnerNames;

    QGroupBox *gbMain;
    QLabel *lbAll;
    QLabel *lbSel;
    TPartnerSearchField *edSearch;
    QListWidget *lbLeft;
    QListWidget *lbRight;
    QToolButton *sbRight;
    QToolButton *sbRightAll;
    QToolButton *sbLeft;
    QPushButton *buOk;
};
