#include "views/WindowArrangements.h"

#include "views/PrimaryForms.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

#include <algorithm>

namespace {

// The windows that take part in an arrangement, in the order they were opened.
QList<QMdiSubWindow *> ArrangedWindows(QMdiArea *Area)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : Area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    return windows;
}

// One step of a cascade: the height of a window's title bar.
int CascadeStep(QMdiSubWindow *Window)
{
    const int title = Window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window);
    return std::max(title, 20);
}

QSize LeastSize(QMdiSubWindow *Window)
{
    return Window->minimumSize().expandedTo(Window->minimumSizeHint()).expandedTo(QSize(1, 1));
}

} // namespace

QSize ArrangedSizeOf(QMdiSubWindow *Window)
{
    if (auto *form = qobject_cast<TPrimaryForm *>(Window))
        return form->ArrangedSize();
    return LeastSize(Window);
}

void CascadeWindows(QMdiArea *Area)
{
    if (!Area)
        return;
    const QList<QMdiSubWindow *> windows = ArrangedWindows(Area);
    if (windows.isEmpty())
        return;
    QMdiSubWindow *active = Area->activeSubWindow();
    const QRect room = Area->viewport()->rect();
    const int n = int(windows.size());
    const int step = CascadeStep(windows.front());
    // The size the area gives each window when all the steps fit into it.
    const QSize shared(std::max(1, room.width() - (n - 1) * step), std::max(1, room.height() - (n - 1) * step));
    int k = 0, shift = 0;
    for (QMdiSubWindow *w : windows) {
        if (w->isMaximized())
            w->showNormal();
        const QSize size = shared.expandedTo(ArrangedSizeOf(w)).boundedTo(room.size());
        QPoint at(shift + k * step, k * step);
        if (k > 0 && (at.x() + size.width() > room.width() || at.y() + size.height() > room.height())) {
            // Past the edge: the cascade starts again at the top, a little further right.
            shift += step / 2;
            k = 0;
            at = QPoint(shift, 0);
            if (at.x() + size.width() > room.width())
                shift = 0, at = QPoint(0, 0);
        }
        w->setGeometry(QRect(at, size));
        w->raise();
        ++k;
    }
    if (active && windows.contains(active)) {
        active->raise();
        Area->setActiveSubWindow(active);
    }
}

void TileWindows(QMdiArea *Area, bool Horizontal)
{
    if (!Area)
        return;
    const QList<QMdiSubWindow *> windows = ArrangedWindows(Area);
    if (windows.isEmpty())
        return;
    const QRect room = Area->viewport()->rect();
    const int n = int(windows.size());
    QSize least(1, 1);
    for (QMdiSubWindow *w : windows)
        least = least.expandedTo(LeastSize(w));
    // As many in one line as fit at their least size, then the next line.
    int lines, perLine;
    if (Horizontal) {
        lines = std::clamp(room.height() / least.height(), 1, n);
        perLine = (n + lines - 1) / lines;
    } else {
        lines = std::clamp(room.width() / least.width(), 1, n);
        perLine = (n + lines - 1) / lines;
    }
    const int cols = Horizontal ? perLine : lines;
    const int rows = Horizontal ? lines : perLine;
    for (int i = 0; i < n; ++i) {
        const int col = Horizontal ? i / rows : i % cols;
        const int row = Horizontal ? i % rows : i / cols;
        // Each cell ends where the next begins, so that the tiles fill the area.
        const int left = room.width() * col / cols, right = room.width() * (col + 1) / cols;
        const int top = room.height() * row / rows, bottom = room.height() * (row + 1) / rows;
        QMdiSubWindow *w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        w->setGeometry(left, top, right - left, bottom - top);
    }
}

void PlaceNewWindow(QMdiSubWindow *Window)
{
    QMdiArea *area = Window ? Window->mdiArea() : nullptr;
    if (!area || Window->isMaximized() || Window->isMinimized())
        return;
    const QRect room = area->viewport()->rect();
    const QSize size = Window->size().boundedTo(room.size());
    const int step = CascadeStep(Window);
    QList<QPoint> taken;
    for (QMdiSubWindow *w : area->subWindowList())
        if (w != Window && w->isVisible() && !w->isMinimized())
            taken << w->pos();
    const int across = std::max(0, room.width() - size.width());
    const int down = std::max(0, room.height() - size.height());
    // Down the diagonal while the window fits; then the next diagonal, a
    // little further right; the first spot no other window holds.
    for (int shift = 0; shift <= across; shift += step / 2) {
        for (int k = 0; shift + k * step <= across && k * step <= down; ++k) {
            const QPoint at(shift + k * step, k * step);
            if (!taken.contains(at)) {
                Window->setGeometry(QRect(at, size));
                return;
            }
        }
    }
    Window->setGeometry(QRect(QPoint(0, 0), size));
}
