/*
 * Builds a dialog frame with OK, Cancel and Help and finishes it at the first show. By then the
 * derived constructor has added its controls, so the styling pass finds its panels and the
 * centring uses the real size. FLoaded limits this work to one run, so later shows neither restyle
 * nor recentre the dialog.
 */
#include "views/CustomDlgs.h"

#include "core/HelpContexts.h"
#include "views/PanelStyles.h"
#include "views/WindowServices.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfmCustomDlg::TfmCustomDlg(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A fixed border: the dialog keeps the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    pnMain = new QFrame(this);
    pnMain->setObjectName(u"pnMain"_s);
    layout->addWidget(pnMain, 1);

    pnBottom = new QFrame(this);
    pnBottom->setObjectName(u"pnBottom"_s);
    pnBottom->setFixedHeight(37);
    btnOk = new QPushButton(u"OK"_s, pnBottom);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, pnBottom);
    btnCancel->setObjectName(u"btnCancel"_s);
    // With auto-default off here and on Help, OK stays the default button wherever the focus is.
    btnCancel->setAutoDefault(false);
    btnHelp = new QPushButton(u"&Помощь"_s, pnBottom);
    btnHelp->setObjectName(u"btnHelp"_s);
    btnHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout(pnBottom);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    layout->addWidget(pnBottom);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(FHelpContext); });
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, [this] { ShowHelpContext(FHelpContext); });
}

void TfmCustomDlg::showEvent(QShowEvent *event)
{
    if (!FLoaded) {
        FLoaded = true;
        ApplyPanelStyles();
        // Restyled panels may ask for a different size, so the size is settled before the dialog
        // is centred by it.
        adjustSize();
        CentreOnScreen(this);
    }
    QDialog::showEvent(event);
}

void TfmCustomDlg::ApplyPanelStyles()
{
    if (!StyleServicesEnabled)
        return;
    // Panels painted in the tooltip colour with a raised or sunken edge
    // (hint and note panels) take a single flat line instead of the edge.
    for (QFrame *panel : findChildren<QFrame *>()) {
        // findChildren also returns subclasses of QFrame. Those with a meta-object of their own,
        // such as QLabel, are skipped here, as are panels without an edge or already flat.
        if (panel->metaObject() != &QFrame::staticMetaObject || panel->frameShape() == QFrame::NoFrame ||
            panel->frameShadow() == QFrame::Plain)
            continue;
        const QPalette &palette = panel->palette();
        // The colour counts only if the panel fills its own background.
        if (panel->autoFillBackground() &&
            palette.color(panel->backgroundRole()) == palette.color(QPalette::ToolTipBase))
            ApplyThemedPanelStyle(panel, true);
    }
}
