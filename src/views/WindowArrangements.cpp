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
    // The least tile: the size at which every window shows its names and a
    // figure or two (bounded by the area).
    QSize least(1, 1);
    for (QMdiSubWindow *w : windows)
        least = least.expandedTo(ArrangedSizeOf(w));
    least = least.boundedTo(room.size()).expandedTo(QSize(1, 1));
    // Horizontal: strips one above another, as many as the height holds at
    // the least size, then a further column of them; vertical: side by side,
    // then a further row. The lines are made as even as the count allows,
    // and the windows of the last, shorter line share its whole length, so
    // that no part of the area stays empty.
    const int along = Horizontal ? room.height() / least.height() : room.width() / least.width();
    int perLine = std::clamp(along, 1, n);
    const int lines = (n + perLine - 1) / perLine;
    perLine = (n + lines - 1) / lines;
    for (int i = 0; i < n; ++i) {
        const int line = i / perLine, place = i % perLine;
        const int inLine = line == lines - 1 ? n - line * perLine : perLine;
        // Each cell ends where the next begins.
        const int across = Horizontal ? room.width() : room.height();
        const int length = Horizontal ? room.height() : room.width();
        const int from = across * line / lines, to = across * (line + 1) / lines;
        const int start = length * place / inLine, stop = length * (place + 1) / inLine;
        QMdiSubWindow *w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        if (Horizontal)
            w->setGeometry(from, start, to - from, stop - start);
        else
            w->setGeometry(start, from, stop - start, to - from);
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
    // No free spot for a window of its size (one as wide or as high as the
    // area): the first free spot down the diagonal, the window narrowed by
    // the steps it moves, at no less than its arranged size, else at no less
    // than the least size it asks for.
    for (const QSize least : {ArrangedSizeOf(Window).boundedTo(size), LeastSize(Window).boundedTo(size)})
        for (int k = 1; k * step + least.width() <= room.width() && k * step + least.height() <= room.height(); ++k) {
            const QPoint at(k * step, k * step);
            if (!taken.contains(at)) {
                Window->setGeometry(QRect(at, size.boundedTo(room.size() - QSize(at.x(), at.y()))));
                return;
            }
        }
    Window->setGeometry(QRect(QPoint(0, 0), size));
}
