/*
 * Asks for the enterprise and the name of the variant that an import will create.
 * AskImportVariantName builds a new dialog for each call; Execute shows the source enterprise from
 * P, runs the dialog and writes the name back. The enterprise is chosen through a project manager
 * service that works on the same P, and OK is open only while both fields have text.
 */
#include "exchange/ui/ImportVarNameForms.h"

#include "shell/ProjectManagers.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QLabel *Panel(QWidget *Parent, int X, int Y, int W)
{
    auto *panel = new QLabel(Parent);
    panel->setGeometry(X, Y, W, 21);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return panel;
}

void Caption(QWidget *Parent, const QString &Text, int X, int Y)
{
    // Y is the top of the 21-pixel panel beside the caption; 3 pixels more bring the text level
    // with the panel's.
    auto *label = new QLabel(Text, Parent);
    label->move(X, Y + 3);
}

} // namespace

TImportAskNameDlg::TImportAskNameDlg(QWidget *AParent) : QDialog(AParent)
{
    setWindowTitle(u"Импорт данных"_s);
    setFixedSize(402, 253);

    auto *source = new QGroupBox(u" Исходное предприятие "_s, this);
    source->setGeometry(8, 4, 386, 96);
    pnOldOrg = Panel(source, 10, 20, 366);
    pnOldOrg->setObjectName(u"pnOldOrg"_s);
    Caption(source, u"ОКПО:"_s, 10, 46);
    paOKPO = Panel(source, 60, 46, 120);
    paOKPO->setObjectName(u"paOKPO"_s);
    Caption(source, u"ИНН:"_s, 196, 46);
    paINN = Panel(source, 236, 46, 140);
    paINN->setObjectName(u"paINN"_s);
    Caption(source, u"Отрасль:"_s, 10, 70);
    paBranchCode = Panel(source, 60, 70, 120);
    paBranchCode->setObjectName(u"paBranchCode"_s);

    auto *target = new QGroupBox(u" Предприятие "_s, this);
    target->setGeometry(8, 104, 386, 50);
    OrgName = new QLineEdit(target);
    OrgName->setObjectName(u"OrgName"_s);
    OrgName->setGeometry(10, 20, 340, 21);
    OrgName->setReadOnly(true);
    OrgNameButton = new QToolButton(target);
    OrgNameButton->setObjectName(u"OrgNameButton"_s);
    OrgNameButton->setText(u"..."_s);
    OrgNameButton->setGeometry(352, 20, 24, 21);
    connect(OrgNameButton, &QToolButton::clicked, this, [this] { OrgNameButtonClick(); });

    auto *variant = new QGroupBox(u" &Вариант "_s, this);
    variant->setGeometry(8, 158, 386, 50);
    edVarName = new QLineEdit(variant);
    edVarName->setObjectName(u"edVarName"_s);
    edVarName->setGeometry(10, 20, 366, 21);
    edVarName->setMaxLength(40);
    connect(edVarName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });

    OkBtn = new QPushButton(u"OK"_s, this);
    OkBtn->setGeometry(232, 218, 75, 25);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    CancelBtn = new QPushButton(u"Отмена"_s, this);
    CancelBtn->setGeometry(318, 218, 75, 25);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TImportAskNameDlg::Execute(TProjectManager *AManager, TProjectCreateStruct &P)
{
    // Both pointers serve OrgNameButtonClick while exec runs, so P must live until Execute
    // returns.
    FPrjMan = AManager;
    ProjectStruct = &P;
    pnOldOrg->setText(u' ' + P.PrjEntName.Get());
    paBranchCode->setText(u' ' + P.PrjOKVEDCode.Get());
    paOKPO->setText(u' ' + P.PrjOKPO.Get());
    paINN->setText(u' ' + P.PrjINN.Get());
    // A new dialog has no enterprise and no name yet, so OK starts disabled.
    UpdateOkButton();
    if (QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    edVarName->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // The name reaches P only on OK. The enterprise service gets P itself while the dialog is
    // open, so whatever it sets there remains after a cancel.
    P.PrjPrjName.Set(edVarName->text());
    return true;
}

void TImportAskNameDlg::OrgNameButtonClick()
{
    const auto &choose = ProjectManagerServices().ChooseEnterpriseForVariant;
    // Without an installed service, or when it returns false, the enterprise shown stays as it
    // was.
    if (choose && ProjectStruct && choose(FPrjMan, *ProjectStruct)) {
        OrgName->setText(ProjectStruct->PrjEntName.Get());
        // With the enterprise known and the name still empty, the name is the next thing to type.
        if (!OrgName->text().isEmpty() && edVarName->text().isEmpty())
            edVarName->setFocus();
    }
    UpdateOkButton();
}

void TImportAskNameDlg::UpdateOkButton()
{
    // Runs after each change of the name and each use of the enterprise button; a name of spaces
    // alone counts as text.
    OkBtn->setEnabled(!OrgName->text().isEmpty() && !edVarName->text().isEmpty());
}

bool AskImportVariantName(TProjectManager *Manager, TProjectCreateStruct &P)
{
    TImportAskNameDlg dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(Manager, P);
    QApplication::processEvents();
    return ok;
}
