#pragma once
// Helpers of the grid tests: a shown, focused grid on the offscreen platform
// and a way to read the pixels it paints.

#include "views/QivDrawGrid.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <memory>

namespace QivGridTest {

// A grid in a window of its own, shown, active and holding the focus.
inline std::unique_ptr<TQivDrawGrid> ShownGrid(int width = 600, int height = 300)
{
    auto grid = std::make_unique<TQivDrawGrid>();
    grid->resize(width, height);
    grid->show();
    grid->activateWindow();
    (void)QTest::qWaitForWindowExposed(grid.get());
    (void)QTest::qWaitForWindowActive(grid.get());
    grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    return grid;
}

// What the grid's client area shows now.
inline QImage Painted(TQivCustomGrid &grid)
{
    QApplication::processEvents();
    return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline int CountPixels(const QImage &img, const QRect &area, QRgb colour)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

inline QPoint Centre(const QRect &r)
{
    return r.center();
}

} // namespace QivGridTest
