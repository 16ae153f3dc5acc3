/*
 * Runs the modal dialog that edits one item name. Execute fills the box and starts the event loop,
 * and two checks stand between the typed text and the caller: the change handler greys OK while
 * the box is empty, and the click handler refuses a text that TrimItemName leaves empty. The
 * caller's string is written only after acceptance, so a cancelled dialog leaves it untouched.
 */
#include "views/RenameItemForms.h"

#include "core/MessageService.h"
#include "views/InsertItemForms.h"
#include "views/WindowServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRenameItemForm::TRenameItemForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RenameItemForm"));
    setWindowTitle(QStringLiteral("Переименование статьи"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(2);
    lbTitle = new QLabel(QStringLiteral("&Название статьи :"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    edItemName = new QLineEdit(this);
    edItemName->setObjectName(QStringLiteral("edItemName"));
    edItemName->setMaxLength(79);
    lbTitle->setBuddy(edItemName);
    layout->addWidget(lbTitle);
    layout->addWidget(edItemName);
    layout->addStretch(1);

    buOK = new QPushButton(QStringLiteral("&Ok"), this);
    buOK->setObjectName(QStringLiteral("buOK"));
    buOK->setDefault(true);
    buCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buCancel->setObjectName(QStringLiteral("buCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(buOK);
    buttons->addWidget(buCancel);
    layout->addLayout(buttons);

    connect(edItemName, &QLineEdit::textChanged, this, [this] { edItemNameChange(); });
    connect(buOK, &QPushButton::clicked, this, [this] { buOKClick(); });
    connect(buCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(368, 92);
    CentreOnScreen(this);
    // The connection above reports later changes only, so the button state for the still empty box
    // is set by hand.
    edItemNameChange();
}

bool TRenameItemForm::Execute(QString &AName)
{
    edItemName->setText(AName);
    // setText emits no textChanged when the box already holds the same text, so the OK state is
    // refreshed here in either case.
    edItemNameChange();
    if (exec() != QDialog::Accepted)
        return false;
    AName = edItemName->text();
    return true;
}

void TRenameItemForm::edItemNameChange()
{
    buOK->setEnabled(!edItemName->text().isEmpty());
}

void TRenameItemForm::buOKClick()
{
    // Trimming serves this test only. A refused name keeps the dialog open with the box focused.
    if (TrimItemName(edItemName->text()).isEmpty()) {
        ShowError(ItemNameRequiredText());
        edItemName->setFocus();
        return;
    }
    accept();
}
