/*
 * Collects a new partner and keeps a single rule for offering OK. An edit of the name and a click
 * on a status box both lead to UpdateOk, which also refreshes FStatus from the boxes. accept runs
 * the same check again and only then copies the text fields into the public results, so these are
 * meaningful only after OK.
 */
#include "NewCustomers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfmNewCustomer::TfmNewCustomer(QWidget *Owner, TCalcType EntType) : QDialog(Owner)
{
    setObjectName(u"fmNewCustomer"_s);
    setWindowTitle(u"Добавление контрагента"_s);
    resize(454, 234);

    auto *form = new QFormLayout;
    edName = AddPartnerField(form, this, u"&Название (псевдоним) :"_s, "edName", 60);
    edINN = AddPartnerField(form, this, u"&ИНН :"_s, "edINN", 12);
    edOKPO = AddPartnerField(form, this, u"&ОКПО :"_s, "edOKPO", 8);
    GroupBox2 = new TPartnerStatusBoxes(EntType, this);
    GroupBox2->OnChange = [this] { UpdateOk(); };

    QHBoxLayout *buttons = OkCancelRow(this, buOk);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    // The name starts blank, so this first call leaves OK disabled.
    UpdateOk();
}

void TfmNewCustomer::UpdateOk()
{
    FStatus = GroupBox2->Status();
    buOk->setEnabled(!edName->text().trimmed().isEmpty() && HasPartnerStatus(FStatus));
}

void TfmNewCustomer::accept()
{
    // Enter presses OK even while it is disabled; the same rule holds then.
    UpdateOk();
    if (!buOk->isEnabled())
        return;
    // FStatus needs no copy here, since UpdateOk has just taken it from the boxes.
    FName = edName->text().trimmed();
    FINN = edINN->text().trimmed().left(12);
    FOKPO = edOKPO->text().trimmed().left(8);
    QDialog::accept();
}
