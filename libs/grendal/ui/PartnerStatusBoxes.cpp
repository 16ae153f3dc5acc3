/*
 * Holds the parts that the add and change dialogs share: the status group, the captioned text
 * fields and the button row. The group keeps its status set apart from the check boxes, so it can
 * carry flags that have no box. A click updates that set first and then calls OnChange, where a
 * dialog reads Status and decides about OK.
 */
#include "PartnerStatusBoxes.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TPartnerStatusBoxes::TPartnerStatusBoxes(TCalcType EntType, QWidget *Parent)
    : QGroupBox(u" Статус контрагента "_s, Parent)
{
    setObjectName(u"GroupBox2"_s);
    QString captions[] = {u"По&купатель продукции"_s, u"Поставщик &ресурсов"_s, u"Постав&щик ОС и НА"_s,
                          u"Поставщик р&абот, услуг"_s};
    // Trade rewords the first two captions and service only the first; any other kind of activity
    // keeps the wording above.
    if (EntType == etTRADE) {
        captions[0] = u"По&купатель"_s;
        captions[1] = u"Поставщик &товаров"_s;
    } else if (EntType == etSERVICE) {
        captions[0] = u"Потре&битель услуг"_s;
    }
    static const char *const names[] = {"cbCustomer", "cbSupplier", "cbSupplierOPF", "cbSupplierService"};
    auto *layout = new QVBoxLayout(this);
    // Box i stands for the flag psCustomer + i, so captions, names and m_boxes must keep the order
    // of the enumeration.
    for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(captions[i], this);
        box->setObjectName(QString::fromLatin1(names[i]));
        const auto flag = TPartnerFlag(psCustomer + i);
        // clicked comes from the user only, never from setChecked.
        connect(box, &QCheckBox::clicked, this, [this, flag](bool Checked) {
            if (Checked)
                m_status.Include(flag);
            else
                m_status.Exclude(flag);
            if (OnChange)
                OnChange();
        });
        layout->addWidget(box);
        m_boxes[size_t(i)] = box;
    }
}

// Flags without a box, such as psDebts or pfDeleted, stay in the kept set and come back from
// Status. OnChange does not run here, so the caller has to refresh its own state afterwards.
void TPartnerStatusBoxes::Show(TPartnerFlags Flags)
{
    m_status = Flags;
    for (int i = 0; i < 4; ++i)
        m_boxes[size_t(i)]->setChecked(Flags.Contains(TPartnerFlag(psCustomer + i)));
}

QCheckBox *TPartnerStatusBoxes::Box(TPartnerFlag Status) const
{
    if (Status < psCustomer || Status > psService)
        return nullptr;
    return m_boxes[size_t(Status - psCustomer)];
}

bool HasPartnerStatus(TPartnerFlags Flags)
{
    // The range runs on to psDebts, which has no box: a partner with that status alone passes.
    for (int s = psCustomer; s <= psDebts; ++s)
        if (Flags.Contains(TPartnerFlag(s)))
            return true;
    return false;
}

QLineEdit *AddPartnerField(QFormLayout *Form, QWidget *Owner, const QString &Caption, const char *Name,
                           int MaxLength)
{
    auto *edit = new QLineEdit(Owner);
    edit->setObjectName(QString::fromLatin1(Name));
    // The limit also cuts text that code puts into the field.
    edit->setMaxLength(MaxLength);
    auto *label = new QLabel(Caption, Owner);
    label->setBuddy(edit);
    Form->addRow(label, edit);
    return edit;
}

QHBoxLayout *OkCancelRow(QDialog *Dialog, QPushButton *&Ok)
{
    Ok = new QPushButton(u"OK"_s, Dialog);
    Ok->setObjectName(u"buOk"_s);
    Ok->setDefault(true);
    auto *cancel = new QPushButton(u"Отмена"_s, Dialog);
    cancel->setObjectName(u"buCancel"_s);
    // An auto-default button would take over Enter while it has the focus; without that, Enter
    // stays with OK.
    cancel->setAutoDefault(false);
    // accept is virtual, so a dialog's own override runs on this click.
    QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Ok);
    row->addWidget(cancel);
    return row;
}
