#include "NewCustomers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLineEdit *AddField(QFormLayout *Form, QWidget *Owner, const QString &Caption, const char *Name, int MaxLength)
{
    auto *edit = new QLineEdit(Owner);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setMaxLength(MaxLength);
    auto *label = new QLabel(Caption, Owner);
    label->setBuddy(edit);
    Form->addRow(label, edit);
    return edit;
}

} // namespace

TfmNewCustomer::TfmNewCustomer(QWidget *Owner, TCalcType EntType) : QDialog(Owner)
{
    setObjectName(u"fmNewCustomer"_s);
    setWindowTitle(u"Добавление контрагента"_s);
    resize(454, 234);

    auto *form = new QFormLayout;
    edName = AddField(form, this, u"&Название (псевдоним) :"_s, "edName", 60);
    edINN = AddField(form, this, u"&ИНН :"_s, "edINN", 12);
    edOKPO = AddField(form, this, u"&ОКПО :"_s, "edOKPO", 8);
    GroupBox2 = new TPartnerStatusBoxes(EntType, this);
    GroupBox2->OnChange = [this] { UpdateOk(); };

    buOk = new QPushButton(u"OK"_s, this);
    buOk->setObjectName(u"buOk"_s);
    buOk->setDefault(true);
    auto *buCancel = new QPushButton(u"Отмена"_s, this);
    buCancel->setObjectName(u"buCancel"_s);
    buCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(buOk);
    buttons->addWidget(buCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(buOk, &QPushButton::clicked, this, &TfmNewCustomer::accept);
    connect(buCancel, &QPushButton::clicked, this, &TfmNewCustomer::reject);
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
    FName = edName->text().trimmed();
    FINN = edINN->text().trimmed().left(12);
    FOKPO = edOKPO->text().trimmed().left(8);
    QDialog::accept();
}
