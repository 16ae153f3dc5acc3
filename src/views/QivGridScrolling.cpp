// The grid control: moving the current cell, the anchor and the top-left cell,
// and the scroll bars that follow them.

#include "views/QivCustomGrid.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>

// --- current cell, anchor, top-left ---------------------------------------------

void TQivCustomGrid::MoveCurrentCell(int ACol, int ARow, bool AMoveAnchor)
{
    // Bounds are checked before anything changes, so a raised exception leaves the current cell,
    // anchor and view as they were.
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    // One step sideways or up and down jumps over cells that refuse the focus.
    if (ACol == FCurrent.X + 1) {
        // With column 3 current and 4 asked for, if 4 and 5 refuse and 6 accepts, ACol becomes 6.
        // If no cell up to the last column accepts, ACol stays 4 and the final SelectCell test
        // refuses the move.
        int c = ACol;
        while (c < FColCount - 1 && !SelectCell(c, ARow))
            ++c;
        if (c != ACol && c >= FFixedCols && SelectCell(c, ARow))
            ACol = c;
    } else if (ACol == FCurrent.X - 1) {
        int c = ACol;
        while (c > FFixedCols && !SelectCell(c, ARow))
            --c;
        if (c != ACol && c >= FFixedCols && SelectCell(c, ARow))
            ACol = c;
    }
    // The row search runs in the column already settled above, so a diagonal step resolves its
    // column first and then looks for a row in it.
    if (ARow == FCurrent.Y + 1) {
        int r = ARow;
        while (r < FRowCount - 1 && !SelectCell(ACol, r))
            ++r;
        if (r != ARow && r >= FFixedRows && SelectCell(ACol, r))
            ARow = r;
    } else if (ARow == FCurrent.Y - 1) {
        int r = ARow;
        while (r > FFixedRows && !SelectCell(ACol, r))
            --r;
        if (r != ARow && r >= FFixedRows && SelectCell(ACol, r))
            ARow = r;
    }
    // Also catches moves of more than one step, which get no search. A refusal returns silently
    // with nothing changed.
    if (!SelectCell(ACol, ARow))
        return;
    if (FInplaceCol != -1 && !(TGridCoord{ACol, ARow} == TGridCoord{FInplaceCol, FInplaceRow}) &&
        LeaveTypedCell()) {
        // The figure typed into the cell left behind is stored first, as Enter
        // would store it; whatever cell the owner moved to after it, the move
        // asked for goes on from where it started.
        if (ACol >= FColCount || ARow >= FRowCount)
            return;
        InvalidateGrid();
    }
    // Both old values are read after LeaveTypedCell, which may itself have moved the cell, and
    // before FCurrent and FAnchor change. The repaint below needs the old and the new extent.
    const TGridRect oldSel = Selection();
    const TGridCoord oldCur = FCurrent;
    FCurrent = {ACol, ARow};
    if (!FOptions.Contains(goAlwaysShowEditor))
        HideInplaceEditor();
    // The anchor stays behind only when the caller extends a range and goRangeSelect allows it.
    // With goRowSelect the two corners span the row: in 5 columns with 1 fixed, the anchor gets
    // column 4 and the current cell column 1.
    if (AMoveAnchor || !FOptions.Contains(goRangeSelect)) {
        FAnchor = FCurrent;
        if (FOptions.Contains(goRowSelect))
            FAnchor.X = FColCount - 1;
    }
    if (FOptions.Contains(goRowSelect))
        FCurrent.X = FFixedCols;
    ScrollIntoView(FCurrent.X, FCurrent.Y);
    InvalidateSelectionChange(oldSel, Selection());
    if (FShowIndicator && oldCur.Y != FCurrent.Y)
        InvalidateIndicator();
    // The old cell may lie outside a grid that has since lost columns or rows, so its header group
    // is repainted only if it still exists.
    if (oldCur.X < FColCount && oldCur.Y < FRowCount)
        InvalidateHeaderGroup(oldCur.X, oldCur.Y);
    InvalidateHeaderGroup(FCurrent.X, FCurrent.Y);
    // Under goRowSelect the event and the signal differ: for a move to column 3 with 1 fixed
    // column the handler gets 3 and the signal 1. The signal reads FCurrent after the handler, so
    // it reports any further move made there.
    if (OnSelectionChanged)
        OnSelectionChanged(this, ACol, ARow);
    emit CurrentCellChanged(FCurrent.X, FCurrent.Y);
}

// The editor is placed after the move because it belongs to the new current cell. A refused move
// returns normally, so Click still runs; an index out of range raises before both.
void TQivCustomGrid::FocusCell(int ACol, int ARow, bool AMoveAnchor)
{
    MoveCurrentCell(ACol, ARow, AMoveAnchor);
    UpdateInplaceEdit();
    Click();
}

// Extends the selection by moving its anchor corner while FCurrent stays put. SelectCell is not
// asked on this path; without goRangeSelect the call becomes an ordinary move, which does ask it.
void TQivCustomGrid::MoveAnchorCell(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (!FOptions.Contains(goRangeSelect)) {
        MoveCurrentCell(ACol, ARow, true);
        return;
    }
    const TGridRect oldSel = Selection();
    FAnchor = {ACol, ARow};
    if (FOptions.Contains(goRowSelect))
        FAnchor.X = FColCount - 1;
    ScrollIntoView(ACol, ARow);
    InvalidateSelectionChange(oldSel, Selection());
}

// Works out the smallest change of the top-left cell for each axis and applies both in one
// MoveTopLeft call, so a diagonal move repaints once. A fixed column or row leaves its own axis
// alone.
void TQivCustomGrid::ScrollIntoView(int ACol, int ARow)
{
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    int left = FTopLeft.X;
    int top = FTopLeft.Y;
    if (ACol >= FFixedCols) {
        // A cell left of the view: the view starts at the cell's group,
        // unless that group is wider than the view and would hide the cell.
        if (ACol < FTopLeft.X)
            left = std::max(ACol - ::NumInHeader(m, ACol), LastTopLeftCol(m, l, ACol));
        else if (ACol > l.LastFullVisibleCol)
            left = LastTopLeftCol(m, l, ACol);
    }
    if (ARow >= FFixedRows) {
        if (ARow < FTopLeft.Y)
            top = ARow;
        else if (ARow > l.LastFullVisibleRow)
            top = LastTopLeftRow(m, l, ARow);
    }
    MoveTopLeft(left, top);
}

// Takes the cell as given without a range check, so callers must pass a valid one. FTopLeft is
// stored first because UpdateScrollPos reads it, and TopLeftChanged runs last, when the bars
// already agree.
void TQivCustomGrid::MoveTopLeft(int ALeft, int ATop)
{
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y)
        return;
    FTopLeft = {ALeft, ATop};
    UpdateScrollPos();
    InvalidateGrid();
    TopLeftChanged();
}

// --- scroll bars -------------------------------------------------------------------

void TQivCustomGrid::UpdateScrollPos()
{
    if (FScrollBars == ssNone)
        return;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    QScrollBar *hb = horizontalScrollBar();
    QScrollBar *vb = verticalScrollBar();
    // A bar being dragged is left alone, or the thumb would jump away from the mouse. A single
    // column is scrolled in pixels, so its bar holds FColOffset; otherwise the value is a scaled
    // cell position.
    if (!hb->isSliderDown()) {
        if (FColCount == 1)
            hb->setValue(FColOffset);
        else
            hb->setValue(ScrollBarPosition(FTopLeft.X, FFixedCols, LastTopLeftCol(m, l, FColCount - 1)));
    }
    if (!vb->isSliderDown())
        vb->setValue(ScrollBarPosition(FTopLeft.Y, FFixedRows, LastTopLeftRow(m, l, FRowCount - 1)));
}

void TQivCustomGrid::UpdateScrollRange()
{
    // Setting a range can show or hide a bar and so resize the viewport, which may lead back here;
    // the flag makes a nested call return at once.
    if (FInScrollRange)
        return;
    FInScrollRange = true;
    const bool hAllowed = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool vAllowed = FScrollBars == ssVertical || FScrollBars == ssBoth;
    QScrollBar *hb = horizontalScrollBar();
    QScrollBar *vb = verticalScrollBar();
    // Decide on the bars from the client size without any bar, as the bars
    // themselves take room from the client.
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize full = contentsRect().size();
    TQivGridMetrics m = Metrics();
    m.ClientWidth = full.width();
    m.ClientHeight = full.height();
    auto needH = [&]() {
        if (!hAllowed)
            return false;
        if (FColCount == 1)
            return m.ColWidth(0) > m.ClientWidth;
        return LastTopLeftCol(m, CalcGridLayout(m), FColCount - 1) > FFixedCols;
    };
    // Each bar can make the other necessary. With a 300 by 200 area and a 16 pixel bar, a
    // horizontal bar leaves 184 for the rows; if they then need a vertical bar, 284 is left for
    // the columns and needH is asked again. A horizontal bar added at that point only lowers the
    // height, so v still holds.
    bool h = needH();
    if (h)
        m.ClientHeight = full.height() - barExtent;
    const bool v = vAllowed && LastTopLeftRow(m, CalcGridLayout(m), FRowCount - 1) > FFixedRows;
    if (v) {
        m.ClientWidth = full.width() - barExtent;
        h = needH();
        m.ClientHeight = full.height() - (h ? barExtent : 0);
    }
    const TQivGridLayout l = CalcGridLayout(m);
    TGridCoord topLeft = FTopLeft;
    // A column 500 wide in a view of 300 gives offsets 0 to 200. Clamping FColOffset pulls the
    // text back when the view grows or the column narrows.
    if (FColCount == 1) {
        const int maxOffset = std::max(0, m.ColWidth(0) - m.ClientWidth);
        hb->setRange(0, hAllowed ? maxOffset : 0);
        hb->setPageStep(std::max(1, m.ClientWidth));
        hb->setSingleStep(std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))));
        FColOffset = std::clamp(FColOffset, 0, hAllowed ? maxOffset : 0);
    } else {
        // The range is a fixed scale, not a count of columns, so the bar's own steps do not match
        // cells; BarAction turns them into cell moves.
        hb->setRange(0, h ? QivScrollScale : 0);
        hb->setPageStep(8);
        hb->setSingleStep(1);
        FColOffset = 0;
        // Only ever lowers the left column, closing the gap that would open at the right after
        // columns were removed or the view widened.
        if (hAllowed)
            topLeft.X = std::min(topLeft.X, LastTopLeftCol(m, l, FColCount - 1));
    }
    vb->setRange(0, v ? QivScrollScale : 0);
    vb->setPageStep(8);
    vb->setSingleStep(1);
    if (vAllowed)
        topLeft.Y = std::min(topLeft.Y, LastTopLeftRow(m, l, FRowCount - 1));
    // Cleared before MoveTopLeft, so that a range update caused by TopLeftChanged is not
    // swallowed.
    FInScrollRange = false;
    if (!(topLeft == FTopLeft))
        MoveTopLeft(topLeft.X, topLeft.Y);
    // Needed even when the top-left cell stayed, as a new range alone changes where the thumb
    // belongs.
    UpdateScrollPos();
}

void TQivCustomGrid::BarAction(Qt::Orientation ABar, int AAction)
{
    QScrollBar *bar = ABar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    switch (AAction) {
    case QAbstractSlider::SliderSingleStepAdd:
        ScrollBarRequest(ABar, scLineDown);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        ScrollBarRequest(ABar, scLineUp);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ScrollBarRequest(ABar, scPageDown);
        break;
    case QAbstractSlider::SliderPageStepSub:
        ScrollBarRequest(ABar, scPageUp);
        break;
    case QAbstractSlider::SliderToMinimum:
        ScrollBarRequest(ABar, scTop);
        break;
    case QAbstractSlider::SliderToMaximum:
        ScrollBarRequest(ABar, scBottom);
        break;
    case QAbstractSlider::SliderMove:
        // The slider position is ahead of the bar's value during a drag, so it is what gets passed
        // on. Returning here skips the reset below, which would pull the thumb back.
        ScrollBarRequest(ABar, scTrack, bar->sliderPosition());
        return;
    default:
        return;
    }
    // The bar applies its own step after this signal; make it land on the
    // position of the cell actually shown.
    bar->setSliderPosition(bar->value());
}

void TQivCustomGrid::ScrollBarRequest(Qt::Orientation ABar, TQivScrollCode ACode, int APos)
{
    if (focusPolicy() != Qt::NoFocus && !IsActiveControl())
        setFocus(Qt::OtherFocusReason);
    if (ABar == Qt::Horizontal && FColCount == 1) {
        ScrollSingleColumn(ACode, APos);
        return;
    }
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    const bool cols = ABar == Qt::Horizontal;
    const int fixed = cols ? FFixedCols : FFixedRows;
    const int current = cols ? FTopLeft.X : FTopLeft.Y;
    // Never below fixed, because std::clamp requires its lower bound not to exceed the upper one.
    const int last = std::max(fixed, cols ? LastTopLeftCol(m, l, FColCount - 1) : LastTopLeftRow(m, l, FRowCount - 1));
    // Columns scroll by whole header groups, rows one at a time.
    const int step = cols ? FHeaderPeriod : 1;
    int target = current;
    switch (ACode) {
    case scLineUp:
        target = current - step;
        break;
    case scLineDown:
        target = current + step;
        break;
    case scPageUp: {
        // With period 3, current 12 and LastTopLeftCol 4, the span of 8 is cut to 6 and the view
        // starts at 6. A span cut to 0 still moves one step.
        int span = current - (cols ? LastTopLeftCol(m, l, current) : LastTopLeftRow(m, l, current));
        if (cols)
            span = span / FHeaderPeriod * FHeaderPeriod;
        target = current - std::max(span, step);
        break;
    }
    case scPageDown: {
        int span;
        if (cols) {
            // With period 2, a last full column 9 at place 1 of its group leads to column 10, and
            // column 8 at place 0 leads to 8; both begin a group.
            const int lastFull = l.LastFullVisibleCol;
            const int inGroup = ::NumInHeader(m, lastFull);
            span = (inGroup != 0 ? lastFull - inGroup + FHeaderPeriod : lastFull) - current;
        } else {
            // The last full row becomes the top row and so stays in view: from top 5 with last
            // full row 14 the target is 14.
            span = l.LastFullVisibleRow - current;
        }
        target = current + std::max(span, step);
        break;
    }
    case scTrack:
        if (!FOptions.Contains(goThumbTracking))
            return;
        [[fallthrough]];
    case scPosition:
        target = ScrollBarTopLeft(APos, fixed, last);
        break;
    case scTop:
        target = fixed;
        break;
    case scBottom:
        target = last;
        break;
    case scEndScroll:
        return;
    }
    // A step back from the first scrollable cell ends here: with 1 fixed and current 1, target 0
    // becomes 1.
    target = std::clamp(target, fixed, last);
    if (cols)
        MoveTopLeft(target, FTopLeft.Y);
    else
        MoveTopLeft(FTopLeft.X, target);
    // MoveTopLeft returns early when the cell is unchanged, yet the bar must still be set back to
    // it.
    UpdateScrollPos();
}

// Scrolls the only column by pixels: a line is the width of the digit 0, a page the viewport
// width. The offset is clamped to the part of the column that does not fit, so a column narrower
// than the view stays at 0.
void TQivCustomGrid::ScrollSingleColumn(TQivScrollCode ACode, int APos)
{
    const int clientWidth = viewport()->width();
    const int maxOffset = std::max(0, ColWidths(0) - clientWidth);
    int offset = FColOffset;
    switch (ACode) {
    case scLineUp:
        offset -= fontMetrics().horizontalAdvance(QLatin1Char('0'));
        break;
    case scLineDown:
        offset += fontMetrics().horizontalAdvance(QLatin1Char('0'));
        break;
    case scPageUp:
        offset -= clientWidth;
        break;
    case scPageDown:
        offset += clientWidth;
        break;
    case scTrack:
        if (!FOptions.Contains(goThumbTracking))
            return;
        [[fallthrough]];
    case scPosition:
        offset = APos;
        break;
    case scTop:
        offset = 0;
        break;
    case scBottom:
        offset = maxOffset;
        break;
    case scEndScroll:
        return;
    }
    offset = std::clamp(offset, 0, maxOffset);
    if (offset != FColOffset) {
        FColOffset = offset;
        InvalidateGrid();
    }
    UpdateScrollPos();
}

// Left empty so that Qt does not shift the viewport's pixels, and so that setValue in
// UpdateScrollPos does not scroll the grid a second time.
void TQivCustomGrid::scrollContentsBy(int, int)
{
    // The grid paints from LeftCol and TopRow; the bars' values follow them.
}
