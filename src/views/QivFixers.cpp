/*
 * Records the primary screen's resolution at construction and again in Loaded, which overwrites a
 * value set in between.
 */
#include "views/QivFixers.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

TQivFixer::TQivFixer(QObject *owner) : QObject(owner), FLastPixelsPerInch(ScreenPixelsPerInch())
{
}

void TQivFixer::Loaded()
{
    FLastPixelsPerInch = ScreenPixelsPerInch();
}

int TQivFixer::ScreenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
}
