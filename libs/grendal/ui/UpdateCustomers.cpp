/*
 * Edits the alias and statuses of an existing partner and offers OK only for a valid and real
 * change. Execute stores the starting values, fills the controls and runs the dialog; every edit
 * then goes through UpdateOk, which compares the controls with those values. The partner is
 * written only after OK, so cancelling leaves it untouched.
 */
#include "UpdateCustomers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfmChangeCustomerAlias::TfmChangeCustomerAlias(QWidget *Owner, TCalcType EntType) : QDialog(Owner)
{
    setObjectName(u"fmChangeCustomerAlias"_s);
    setWindowTitle(u"Изменение характеристик контрагента"_s);

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *icon = new QLabel(Panel1);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *Label1 = new QLabel(u"Новый псевдоним контрагента будет использоваться всеми вариантами"_s, Panel1);
    Label1->setObjectName(u"Label1"_s);
    Label1->setWordWrap(true);
    auto *panel = new QHBoxLayout(Panel1);
    panel->addWidget(icon);
    panel->addWidget(Label1, 1);

    auto *form = new QFormLayout;
    edAlias = AddPartnerField(form, this, u"&Псевдоним :"_s, "edAlias", 60);
    edINN = AddPartnerField(form, this, u"&ИНН :"_s, "edINN", 12);
    edOKPO = AddPartnerField(form, this, u"&ОКПО :"_s, "edOKPO", 8);
    GroupBox2 = new TPartnerStatusBoxes(EntType, this);
    GroupBox2->OnChange = [this] { UpdateOk(); };

    QHBoxLayout *buttons = OkCancelRow(this, buOk);
    buOk->setEnabled(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(form);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(edAlias, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(edINN, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
    connect(edOKPO, &QLineEdit::textChanged, this, [this] { UpdateOk(); });

    // A variant's partner: no INN and OKPO here, and a lower dialog.
    for (QLineEdit *edit : {edINN, edOKPO}) {
        edit->setEnabled(false);
        edit->hide();
        if (QWidget *label = form->labelForField(edit))
            label->hide();
    }
    resize(375, 250 - 31);
    // Centres on the owner's screen, or on the primary one without an owner. rect() must already
    // have the new size: at 375 x 219 its centre is (187, 109), so a screen centre of (959, 519)
    // puts the corner at (772, 410).
    if (const QScreen *screen = Owner ? Owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TfmChangeCustomerAlias::Execute(TPartnerDef &Partner)
{
    FCustomerId = Partner.PartnerId;
    FOldAlias = Partner.Name;
    // The INN and OKPO fields are hidden and keep their text, so they never count as changed.
    FOldINN = edINN->text();
    FOldOKPO = edOKPO->text();
    edAlias->setText(Partner.Name);
    // This has to follow setText, whose change signal may run UpdateOk and overwrite FStatus with
    // what the boxes held before.
    FStatus = Partner.Flags;
    GroupBox2->Show(FStatus);
    // A status that still has items is locked as it stands: with ItemsCount 3 for psSupplier, the
    // user cannot clear that box.
    for (int s = psCustomer; s <= psService; ++s)
        GroupBox2->Box(TPartnerFlag(s))->setEnabled(Partner.ItemsCount[TPartnerFlag(s)] == 0);
    FOldStatus = FStatus;
    // Show does not report a change, so OK is worked out here once all the starting values are in
    // place.
    UpdateOk();
    if (exec() != QDialog::Accepted)
        return false;
    Partner.Name = edAlias->text().trimmed();
    Partner.Flags = FStatus;
    return true;
}

void TfmChangeCustomerAlias::UpdateOk()
{
    FStatus = GroupBox2->Status();
    const QString alias = edAlias->text().trimmed();
    // The alias is compared after trimming, so adding a space at its end is no change; a box
    // ticked and cleared again is none either, and OK goes off again.
    const bool changed = alias != FOldAlias || edINN->text() != FOldINN || edOKPO->text() != FOldOKPO ||
                         FStatus != FOldStatus;
    buOk->setEnabled(!alias.isEmpty() && HasPartnerStatus(FStatus) && changed);
}
