/*
 * Pairs Qt's stacked override cursor with object lifetime, and keeps one counted instance for
 * callers that have no scope.
 */
#include "views/WaitCursors.h"

#include <QApplication>

#include <memory>

namespace {

struct TNestedWaitCursor {
    int Depth = 0;
    std::unique_ptr<TWaitCursor> Cursor;
};

TNestedWaitCursor &Nested()
{
    static TNestedWaitCursor nested;
    return nested;
}

} // namespace

TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void SetNestedWaitCursor(bool Busy)
{
    TNestedWaitCursor &nested = Nested();
    if (Busy) {
        // The cursor is made at depth 0 alone: after two busy calls Depth is 2, so the second done
        // resets it.
        if (nested.Depth++ == 0)
            nested.Cursor = std::make_unique<TWaitCursor>();
    } else if (nested.Depth > 0 && --nested.Depth == 0) {
        nested.Cursor.reset();
    }
}

int NestedWaitCursorDepth()
{
    return Nested().Depth;
}
