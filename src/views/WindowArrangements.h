#pragma once
// The arrangement of the data windows in the main window's area: a cascade
// that keeps each window big enough to show its header and two data columns,
// tiles that never overlap, and the place of a window just opened, a step of
// the cascade that stays inside the area and off the others' places.

#include <QSize>

class QMdiArea;
class QMdiSubWindow;

// The least size at which a window, arranged with the others, still shows
// what it is for (the data windows tell it; others: their minimum size).
QSize ArrangedSizeOf(QMdiSubWindow *Window);

// The windows that are not minimised one behind another, each a step right
// and down from the one before, at least at its arranged size and at most as
// large as the area; past the area's edge the cascade starts again a little
// to the right. The active window stays active, in front.
void CascadeWindows(QMdiArea *Area);

// The windows that are not minimised side by side without overlap: one above
// another, each as wide as the area (Horizontal), or next to each other, each
// as high as the area; when the area is too small for so many windows of
// their least size in one line, in several rows (columns).
void TileWindows(QMdiArea *Area, bool Horizontal);

// Places a window just shown at the first step of the cascade where it fits
// into the area and where no other window stands.
void PlaceNewWindow(QMdiSubWindow *Window);
