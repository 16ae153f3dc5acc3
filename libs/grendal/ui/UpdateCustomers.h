#pragma once
// The dialog that changes a variant's partner: its alias and its statuses.
// A status that plan rows of the partner already use cannot be taken away.
// The INN and OKPO fields belong to the directory's general list and stay
// hidden for a variant's partner.

#include "PartnerStatusBoxes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfmChangeCustomerAlias : public QDialog
{
public:
    TfmChangeCustomerAlias(QWidget *Owner, TCalcType EntType);

    // Shows Partner; on OK its Name and Flags take what the user set.
    bool Execute(TPartnerDef &Partner);

    qint32 FCustomerId = 0;
    TPartnerFlags FStatus;
    QString FOldAlias;
    QString FOldINN;
    QString FOldOKPO;
    TPartnerFlags FOldStatus;

private:
    void UpdateOk();

    QLineEdit *edAlias;
    QLineEdit *edINN;
    QLineEdit *edOKPO;
    TPartnerStatusBoxes *GroupBox2;
    QPushButton *buOk;
};
