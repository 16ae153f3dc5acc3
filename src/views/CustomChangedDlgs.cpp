/*
 * Builds the fixed frame of a modal edit dialog and runs its exchange of values. Execute fills the
 * controls through AssignParams, shows the dialog and, only after OK, calls AskParams to write
 * back into the same structure. Both steps are empty here, so a derived dialog supplies the
 * transfer in each direction.
 */
#include "views/CustomChangedDlgs.h"

#include "core/Exceptions.h"
#include "core/HelpContexts.h"
#include "views/WindowServices.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TCustomChangedDialog::TCustomChangedDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomChangedDialog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Derived dialogs place their controls in the main panel freely.
    pnMain = new QFrame(this);
    pnMain->setObjectName(QStringLiteral("pnMain"));
    lbName = new QLabel(QStringLiteral("&Название статьи :"), pnMain);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->move(8, 8);
    layout->addWidget(pnMain, 1);

    pnBottom = new QFrame(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    pnBottom->setFrameShape(QFrame::NoFrame);
    pnBottom->setFixedHeight(34);
    btnOk = new QPushButton(QStringLiteral("OK"), pnBottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), pnBottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buHelp = new QPushButton(QStringLiteral("&Помощь"), pnBottom);
    buHelp->setObjectName(QStringLiteral("buHelp"));
    // A focused auto-default button takes over the Enter key, so Help is kept out of that.
    buHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout(pnBottom);
    // The margins leave 34 - 4 - 5 = 25 pixels of height for the buttons.
    buttons->setContentsMargins(8, 4, 8, 5);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(buHelp);
    layout->addWidget(pnBottom);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buHelp, &QPushButton::clicked, this, [this] { buHelpClick(); });
    // F1 opens the same topic as the help button.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { buHelpClick(); });

    // Set before the move below, which centres by this size.
    setFixedSize(448, 160);
    // Centred on the main window.
    if (QWidget *main = parent ? parent->window() : QApplication::activeWindow())
        move(main->frameGeometry().center() - rect().center());

    SetFormRussianCharset(this);
}

bool TCustomChangedDialog::Execute(TKvorCreateStruct *P, void *Arg)
{
    KVOR_ASSERT(P, "TCustomChangedDialog.Execute");
    // Must precede the size check, because the texts set here decide sizeHint: with a hint of 500
    // x 140 the 448 x 160 dialog becomes 500 x 160.
    AssignParams(P, Arg);
    // The form keeps its size unless what the record shows needs more room
    // for its texts.
    setFixedSize(size().expandedTo(sizeHint()));
    if (exec() != QDialog::Accepted)
        return false;
    AskParams(P);
    return true;
}

void TCustomChangedDialog::SetMaster(TKvorItem *Value)
{
    if (Value == FMaster)
        return;
    // Stored before the hook runs, so MasterChanged already finds the new item through Master().
    // Replacing an item by null also counts as a change.
    FMaster = Value;
    MasterChanged();
}

void TCustomChangedDialog::buHelpClick()
{
    ShowHelpContext(FHelpContext);
}
