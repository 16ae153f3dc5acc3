/*
 * Records whether widgets are drawn by a themed style and, if so, gives panels a flat frame; it
 * also lines up small buttons in a panel. ApplyThemedPanelStyle reads the flag set by
 * InitStyleServicesEnabled, so it has no effect before that call.
 */
#include "views/PanelStyles.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

bool StyleServicesEnabled = false;

void InitStyleServicesEnabled()
{
    // The "windows" style is the classic, unthemed look; every other style
    // draws themed widgets.
    const QStyle *style = QApplication::style();
    StyleServicesEnabled =
        style && style->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

void ApplyThemedPanelStyle(QFrame *panel, bool NoBevels)
{
    if (!panel || !StyleServicesEnabled)
        return;
    // Paint its own background instead of showing the parent's through.
    panel->setAutoFillBackground(true);
    // Tested before the shape is set below: a panel that was already a box loses its raised or
    // sunken edge even without NoBevels, while other shapes then keep their shadow.
    if (panel->frameShape() == QFrame::Box)
        panel->setFrameShadow(QFrame::Plain);
    panel->setFrameShape(QFrame::Box);
    panel->setLineWidth(1);
    if (NoBevels) {
        panel->setFrameShadow(QFrame::Plain);
        panel->setMidLineWidth(0);
    }
}

QToolButton *AddPanelRowButton(QWidget *Panel)
{
    auto *button = new QToolButton(Panel);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    QLayout *layout = Panel->layout();
    if (!layout) {
        layout = new QHBoxLayout(Panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        layout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    layout->addWidget(button);
    return button;
}
