#pragma once
// The dialog that adds a partner to the directory: its name, INN, OKPO and
// statuses. OK is offered once the name is not blank and a status is set.

#include "PartnerStatusBoxes.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TfmNewCustomer : public QDialog
{
public:
    TfmNewCustomer(QWidget *Owner, TCalcType EntType);

    // What OK delivers: the trimmed name, INN and OKPO (cut to 12 and 8
    // characters) and the statuses chosen.
    QString FName;
    QString FINN;
    QString FOKPO;
    TPartnerFlags FStatus;

    void accept() override;

private:
    void UpdateOk();

    QLineEdit *edName;
    QLineEdit *edINN;
    QLineEdit *edOKPO;
    TPartnerStatusBoxes *GroupBox2;
    QPushButton *buOk;
};
