/*
 * Holds the state of a scrolling grid widget (cell counts, sizes, the current, anchor and top-left
 * cells, row and footer marks) and turns changes of it into repaints and scroll range updates.
 * Metrics gathers that state into a snapshot from which the free layout functions work out cell
 * rectangles and hit tests. Changes of the cell counts run through ChangeCounts and ApplyCounts,
 * which pull the positions back inside the grid and put the old counts back when an exception
 * escapes. The selection is not stored: it is the box between the anchor and the current cell.
 */
#include "views/QivCustomGrid.h"

#include "views/QivGridBitmaps.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

// The two cells may be any opposite corners: (5, 2) and (3, 7) give Left 3, Top 2, Right 5, Bottom
// 7.
TGridRect Normalised(TGridCoord a, TGridCoord b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

// --- construction ------------------------------------------------------------

TQivCustomGrid::TQivCustomGrid(QWidget *AOwner) : QAbstractScrollArea(AOwner)
{
    // Paired with the Release in the destructor, so each grid holds the shared bitmaps for exactly
    // its own lifetime.
    TQivGridBitmaps::Acquire();
    FColor = palette().color(QPalette::Base);
    FFixedColor = palette().color(QPalette::Button);
    FDefaultRowHeight = AbsoluteFontHeight(font(), this) + 2 * FMargins;
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setMouseTracking(true);
    // Qt then no longer clears the viewport before a paint, which avoids flicker but obliges the
    // painting code to cover every pixel of the area it is asked for.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar *bar = o == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
        // An empty range until UpdateScrollRange works out the real one.
        bar->setRange(0, 0);
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, o](int action) { BarAction(o, action); });
        // Letting go of the slider sends the position it was left at as one final request; the
        // steps and drags before it arrive through BarAction.
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, o, bar]() {
            ScrollBarRequest(o, scPosition, bar->sliderPosition());
        });
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Needs the fixed counts and the options in place, since the first cell after the fixed ones
    // becomes the top-left, current and anchor cell.
    ResetPositions();
    resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
}

TQivCustomGrid::~TQivCustomGrid()
{
    // Stopped first so that no scroll tick can reach the grid while its editor, marks and size
    // lists are being taken down.
    FScrollTimer.stop();
    DeleteInplaceEditor();
    FreeMarks();
    FColWidths.Clear();
    FRowHeights.Clear();
    FTabStops.Clear();
    TQivGridBitmaps::Release();
}

// Font height in pixels, without line spacing. A font set in points reports a pixelSize of -1 and
// is converted at the device's resolution, or 96 dpi without a device: 9 points give 9 * 96 / 72 =
// 12 pixels.
int TQivCustomGrid::AbsoluteFontHeight(const QFont &AFont, const QPaintDevice *ADevice)
{
    if (AFont.pixelSize() > 0)
        return AFont.pixelSize();
    const int dpi = ADevice ? ADevice->logicalDpiY() : 96;
    return static_cast<int>(std::lround(AFont.pointSizeF() * dpi / 72.0));
}

// --- geometry ------------------------------------------------------------------

TQivGridMetrics TQivCustomGrid::Metrics() const
{
    TQivGridMetrics m;
    m.ColCount = FColCount;
    m.RowCount = FRowCount;
    m.FixedCols = FFixedCols;
    m.FixedRows = FFixedRows;
    m.LeftCol = FTopLeft.X;
    m.TopRow = FTopLeft.Y;
    m.ColWidths = FColWidths.Exists() ? &FColWidths : nullptr;
    m.RowHeights = FRowHeights.Exists() ? &FRowHeights : nullptr;
    m.DefaultColWidth = FDefaultColWidth;
    m.DefaultRowHeight = FDefaultRowHeight;
    m.ShowIndicator = FShowIndicator;
    m.IndicatorWidth = FIndicatorWidth;
    m.HeaderHeight = FHeaderHeight;
    m.HeaderPeriod = FHeaderPeriod;
    m.FooterRowCount = FFooterRowCount;
    // One line option is enough to reserve the line width for all columns, fixed or not, so the
    // layout needs no second width; with both off the lines take no room.
    m.ColLineWidth =
        (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine)) ? FGridLineWidth : 0;
    m.RowLineWidth =
        (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine)) ? FGridLineWidth : 0;
    m.ClientWidth = viewport()->width();
    m.ClientHeight = viewport()->height();
    return m;
}

int TQivCustomGrid::CalcHeaderCol(int ACol) const
{
    // The :: reaches the free function, which the method of the same name would otherwise hide.
    return ::CalcHeaderCol(Metrics(), ACol);
}

int TQivCustomGrid::NumInHeader(int ACol) const
{
    return ::NumInHeader(Metrics(), ACol);
}

// The layout is worked out afresh at each call, so a new width or scroll position counts at once
// and there is no cached layout to reset.
QRect TQivCustomGrid::CellRect(int ACol, int ARow) const
{
    const TQivGridMetrics m = Metrics();
    return GridCellRect(m, CalcGridLayout(m), ACol, ARow);
}

TQivGridDrawState TQivCustomGrid::MouseToCell(int X, int Y, int &ACol, int &ARow) const
{
    const TQivGridMetrics m = Metrics();
    return GridMouseToCell(m, CalcGridLayout(m), X, Y, ACol, ARow);
}

// Counts from the left column to the last one that fits whole, so fixed columns and a partly cut
// last column are left out: left column 3 and last full column 7 give 5.
int TQivCustomGrid::VisibleColCount() const
{
    return Layout().LastFullVisibleCol - FTopLeft.X + 1;
}

int TQivCustomGrid::VisibleRowCount() const
{
    return Layout().LastFullVisibleRow - FTopLeft.Y + 1;
}

int TQivCustomGrid::HeaderColWidths(int h) const
{
    if (h < 0)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    return HeaderColWidth(Metrics(), h);
}

// Spreads a width for header cell h over the columns under it. The new widths are worked out from
// the old ones, so their proportions are kept.
void TQivCustomGrid::SetHeaderColWidths(int h, int AValue)
{
    const TQivGridMetrics m = Metrics();
    if (h < 0 || h >= HeaderColCount(m))
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    // Each fixed column has a header cell of its own, so here h is also the column index.
    if (h < FFixedCols) {
        SetColWidths(h, AValue);
        return;
    }
    const int first = HeaderGroupFirstCol(m, h);
    // The last period may be cut short by the end of the grid.
    const int last = std::min(first + FHeaderPeriod - 1, FColCount - 1);
    int counted = last - first + 1;
    // The group at the left edge may be partly scrolled away, and then only its columns from the
    // left one on are counted: first 4, last 6 and left column 5 give 2.
    if (::CalcHeaderCol(m, FTopLeft.X) == h)
        counted = last - std::max(first, FTopLeft.X) + 1;
    // Scale the columns so that the header column reads back AValue: the lines
    // inside the group keep their width and the columns share the rest.
    const long long lines = static_cast<long long>(m.RowLineWidth) * std::max(0, counted - 1);
    const long long oldSum = static_cast<long long>(HeaderColWidth(m, h)) - lines;
    const long long newSum = std::max<long long>(0, AValue - lines);
    // The size list has to exist before the loop writes to it; filling it with the default leaves
    // the other columns as they were.
    if (!FColWidths.Exists())
        FColWidths.Create(FColCount, FDefaultColWidth);
    // Columns of the group that are scrolled out of view are scaled too, so the proportions
    // survive scrolling back. With lines = 1 and oldSum = 90, a value of 181 makes newSum 180, and
    // columns of 30 and 60 become 60 and 120. When the old sum is zero there is no proportion to
    // keep and the room is shared evenly. The long long product cannot overflow before the
    // division.
    for (int c = first; c <= last; ++c) {
        const long long w = oldSum > 0 ? static_cast<long long>(ColWidths(c)) * newSum / oldSum
                                       : newSum / std::max(1, counted);
        ColWidthSet(c, static_cast<int>(std::clamp<long long>(w, 0, 1 << 20)));
    }
    InvalidateGrid();
    ColWidthsChanged();
}

// --- repaint lock and invalidation ----------------------------------------------

void TQivCustomGrid::BeginUpdate()
{
    if (FUpdateLockCount == 0)
        FUpdateRePaintPending = false;
    // Calls nest: only the outermost one clears the pending flag, so a repaint noted at an inner
    // level is still due at the last EndUpdate.
    ++FUpdateLockCount;
}

void TQivCustomGrid::EndUpdate()
{
    --FUpdateLockCount;
    // A surplus EndUpdate is brought back to zero; a negative count would make the next
    // BeginUpdate miss its outermost level.
    if (FUpdateLockCount <= 0) {
        FUpdateLockCount = 0;
        if (FUpdateRePaintPending)
            InvalidateGrid();
        FUpdateRePaintPending = false;
    }
}

void TQivCustomGrid::InvalidateGrid()
{
    // Only schedules the repaint, and Qt merges several requests into one, so setters may call
    // this freely, even before they store the new value.
    viewport()->update();
}

void TQivCustomGrid::InvalidateBlock(const TGridRect &ABlock)
{
    const TQivGridMetrics m = Metrics();
    const QRect r = GridBoxRect(m, CalcGridLayout(m), ABlock, true);
    if (!r.isEmpty())
        viewport()->update(r);
}

// Widens the cell to its whole header group, cut off at the last column. With a period of 3, a
// cell in column 5 that is number 1 in its group repaints columns 4 to 6.
void TQivCustomGrid::InvalidateCell(int ACol, int ARow)
{
    const int first = ACol - NumInHeader(ACol);
    InvalidateBlock({first, ARow, std::min(first + FHeaderPeriod - 1, FColCount - 1), ARow});
}

void TQivCustomGrid::InvalidateHeaderGroup(int ACol, int ARow)
{
    InvalidateCell(ACol, ARow);
}

void TQivCustomGrid::InvalidateRow(int ARow)
{
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    // Only the top and height of this box are used; the strip then runs over the full client
    // width, so the indicator and the empty area beyond the last column are repainted too.
    const QRect r = GridBoxRect(m, l, {0, ARow, FColCount - 1, ARow}, true);
    if (!r.isEmpty())
        viewport()->update(QRect(0, r.top(), m.ClientWidth, r.height()));
}

void TQivCustomGrid::InvalidateIndicator()
{
    if (!FShowIndicator)
        return;
    const TQivGridLayout l = Layout();
    viewport()->update(QRect(0, 0, l.IndicatorBoundary, viewport()->height()));
}

void TQivCustomGrid::InvalidateSelectionChange(const TGridRect &AOld, const TGridRect &ANew)
{
    if (AOld == ANew)
        return;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    // The exclusive-or leaves just the cells that entered or left the selection: growing from
    // columns 2-4 to 2-6 in the same rows repaints only 5 and 6.
    const QRegion changed = QRegion(GridBoxRect(m, l, AOld, true)).xored(QRegion(GridBoxRect(m, l, ANew, true)));
    if (!changed.isEmpty())
        viewport()->update(changed);
}

// --- counts, sizes and positions -------------------------------------------------

void TQivCustomGrid::SetColCount(int AValue)
{
    if (AValue == FColCount)
        return;
    if (AValue <= 0)
        AValue = 1;
    if (AValue > TQivSizesList::MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    // At least one column must remain that is not fixed, because the top-left and current cells
    // live there.
    if (FFixedCols >= AValue)
        FFixedCols = AValue - 1;
    ChangeCounts(AValue, FRowCount);
    // A row selection runs to the last column, so the anchor has to follow when that column moves.
    if (FOptions.Contains(goRowSelect)) {
        FAnchor.X = FColCount - 1;
        InvalidateGrid();
    }
}

void TQivCustomGrid::SetRowCount(int AValue)
{
    if (AValue == FRowCount)
        return;
    if (AValue <= 0)
        AValue = 1;
    if (AValue > TQivSizesList::MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    if (FFixedRows >= AValue)
        FFixedRows = AValue - 1;
    ChangeCounts(FColCount, AValue);
    // The mark array must match the new row count. Allocating it anew clears every row and footer
    // mark.
    if (FShowIndicator)
        AllocMarks();
}

// Both counts change as one step: either ApplyCounts succeeds or the counts from before the call
// are put back and the exception goes on to the caller.
void TQivCustomGrid::ChangeCounts(int ANewColCount, int ANewRowCount)
{
    const int oldCols = FColCount;
    const int oldRows = FRowCount;
    const int oldFixedCols = FFixedCols;
    const int oldFixedRows = FFixedRows;
    FColCount = ANewColCount;
    FRowCount = ANewRowCount;
    if (FFixedCols >= FColCount)
        FFixedCols = FColCount - 1;
    if (FFixedRows >= FRowCount)
        FFixedRows = FRowCount - 1;
    try {
        ApplyCounts(oldCols, oldRows);
    } catch (...) {
        FColCount = oldCols;
        FRowCount = oldRows;
        FFixedCols = oldFixedCols;
        FFixedRows = oldFixedRows;
        // Lists and positions may be half changed by now, so they are fitted to the old counts
        // again. A second exception is swallowed so that the caller gets the first one, which
        // holds the cause.
        try {
            ApplyCounts(oldCols, oldRows);
        } catch (...) {
        }
        throw;
    }
    InvalidateGrid();
}

void TQivCustomGrid::ApplyCounts(int AOldColCount, int AOldRowCount)
{
    // Size lists grow or shrink at their end. After AdjustCellCount they already have the new
    // length, and the difference passed here is zero.
    if (FColWidths.Exists())
        FColWidths.Resize(FColWidths.Count(), FColCount - FColWidths.Count(), FDefaultColWidth);
    if (FTabStops.Exists())
        FTabStops.Resize(FTabStops.Count(), FColCount - FTabStops.Count(), 1);
    if (FRowHeights.Exists())
        FRowHeights.Resize(FRowHeights.Count(), FRowCount - FRowHeights.Count(), FDefaultRowHeight);
    // A top-left cell past the new end would leave the view empty and the hit
    // test pointing outside the grid.
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    // Shrinking from 10 columns to 4 takes a current column of 7 to 3; a position still inside is
    // left alone.
    const TGridCoord clamped{std::min(FCurrent.X, FColCount - 1), std::min(FCurrent.Y, FRowCount - 1)};
    if (!(clamped == FCurrent)) {
        MoveCurrentCell(clamped.X, clamped.Y, true);
        // A refused cell must not leave the current cell outside the grid.
        if (FCurrent.X >= FColCount || FCurrent.Y >= FRowCount)
            FCurrent = clamped;
    }
    if (!(FAnchor == clamped)) {
        // With range selection the anchor joins the current cell, which drops the old range;
        // without it the anchor moves only if it fell outside the grid.
        if (FAnchor.X >= FColCount || FAnchor.Y >= FRowCount || FOptions.Contains(goRangeSelect))
            FAnchor = clamped;
        if (FOptions.Contains(goRowSelect))
            FAnchor.X = FColCount - 1;
    }
    // An editor cell that no longer exists is forgotten; -1 is no cell of the grid.
    if (FInplaceCol >= FColCount || FInplaceRow >= FRowCount) {
        FInplaceCol = -1;
        FInplaceRow = -1;
    }
    InvalidateGrid();
    UpdateScrollRange();
    CountsChanged(AOldColCount, AOldRowCount);
}

// Inserts (AAmount > 0) or deletes (AAmount < 0) cells at AIndex; an index equal to the count
// appends. All checks come before the first change, so a refused call leaves the grid as it was.
void TQivCustomGrid::AdjustCellCount(int AIndex, int AAmount, bool ARows)
{
    if (AAmount == 0)
        return;
    const int count = ARows ? FRowCount : FColCount;
    if (AIndex < 0 || AIndex > count)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    // Widened before negation because the smallest int has no positive counterpart. With 10 rows
    // and index 7, deleting 4 is refused since only 3 follow.
    if (AAmount < 0 && -static_cast<long long>(AAmount) > count - AIndex)
        throw EInvalidGridOperation(QivGridText::TooManyDeleted());
    const long long newCount = static_cast<long long>(count) + AAmount;
    if (newCount > TQivSizesList::MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    // The size lists must change first, at AIndex, so that the sizes of later cells move along
    // with them. Left to the count setter alone, the lists would change at their end and the sizes
    // would stay with the wrong cells.
    if (ARows) {
        FRowHeights.Adjust(AIndex, AAmount, FDefaultRowHeight);
        SetRowCount(static_cast<int>(newCount));
    } else {
        FColWidths.Adjust(AIndex, AAmount, FDefaultColWidth);
        FTabStops.Adjust(AIndex, AAmount, 1);
        SetColCount(static_cast<int>(newCount));
    }
}

// Unlike SetColCount, which adapts the fixed count, this refuses a value that would leave no
// scrollable column. Success sends the current cell and the view back to the first free cell.
void TQivCustomGrid::SetFixedCols(int AValue)
{
    if (AValue == FFixedCols)
        return;
    if (AValue < 0)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (AValue >= FColCount)
        throw EInvalidGridOperation(QivGridText::FixedColTooBig());
    FFixedCols = AValue;
    ResetPositions();
    InvalidateGrid();
    UpdateScrollRange();
}

void TQivCustomGrid::SetFixedRows(int AValue)
{
    if (AValue == FFixedRows)
        return;
    if (AValue < 0)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (AValue >= FRowCount)
        throw EInvalidGridOperation(QivGridText::FixedRowTooBig());
    FFixedRows = AValue;
    ResetPositions();
    InvalidateGrid();
    UpdateScrollRange();
}

// Writes the positions directly, without asking SelectCell. With row selection the anchor goes to
// the last column, so that the selection spans the row.
void TQivCustomGrid::ResetPositions()
{
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FTopLeft;
    if (FOptions.Contains(goRowSelect))
        FAnchor.X = FColCount - 1;
}

// Sets a width without repaint or notification, which is left to the caller. With goPartSizeSync
// the width goes to the same sub-column of every period: with 1 fixed column and a period of 3,
// column 5 has offset (5 - 1) % 3 = 1, so columns 2, 5, 8 and so on are set.
void TQivCustomGrid::ColWidthSet(int i, int AValue)
{
    FColWidths.Set(i, AValue);
    if (FOptions.Contains(goPartSizeSync) && i >= FFixedCols) {
        const int hp = std::max(1, FHeaderPeriod);
        for (int c = FFixedCols + (i - FFixedCols) % hp; c < FColCount; c += hp)
            FColWidths.Set(c, AValue);
    }
}

void TQivCustomGrid::SetColWidths(int i, int AValue)
{
    // The list is made at the first individual width, filled with the default so that the other
    // columns do not change.
    if (!FColWidths.Exists())
        FColWidths.Create(FColCount, FDefaultColWidth);
    if (i < 0 || i >= FColCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    InvalidateGrid();
    ColWidthSet(i, AValue);
    ColWidthsChanged();
}

void TQivCustomGrid::SetRowHeights(int i, int AValue)
{
    if (!FRowHeights.Exists())
        FRowHeights.Create(FRowCount, FDefaultRowHeight);
    if (i < 0 || i >= FRowCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    InvalidateGrid();
    FRowHeights.Set(i, AValue);
    RowHeightsChanged();
}

void TQivCustomGrid::SetTabStops(int i, bool AValue)
{
    if (!FTabStops.Exists())
        FTabStops.Create(FColCount, 1);
    if (i < 0 || i >= FColCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    FTabStops.Set(i, AValue ? 1 : 0);
}

void TQivCustomGrid::SetDefaultColWidth(int AValue)
{
    if (AValue == FDefaultColWidth)
        return;
    // A new default discards all widths set for single columns.
    FColWidths.Clear();
    FDefaultColWidth = AValue;
    ColWidthsChanged();
    InvalidateGrid();
}

void TQivCustomGrid::SetDefaultRowHeight(int AValue)
{
    if (AValue == FDefaultRowHeight)
        return;
    FRowHeights.Clear();
    FDefaultRowHeight = AValue;
    RowHeightsChanged();
    InvalidateGrid();
}

void TQivCustomGrid::SetMargins(int AValue)
{
    FMargins = AValue;
    // The row height follows from the margin: a 12 pixel font with a margin of 2 gives 16. If that
    // differs from the present default, heights set for single rows are lost as well.
    SetDefaultRowHeight(AbsoluteFontHeight(font(), this) + 2 * FMargins);
}

void TQivCustomGrid::SetHeaderHeight(int AValue)
{
    if (AValue == FHeaderHeight)
        return;
    FHeaderHeight = AValue;
    HeaderHeightChanged();
}

void TQivCustomGrid::SetHeaderPeriod(int AValue)
{
    // A period below one column would divide by zero in every header sum.
    AValue = std::max(1, AValue);
    if (AValue == FHeaderPeriod)
        return;
    FHeaderPeriod = AValue;
    HeaderPeriodChanged();
}

void TQivCustomGrid::SetFooterRowCount(int AValue)
{
    AValue = std::clamp(AValue, 0, TQivSizesList::MaxCount);
    if (AValue == FFooterRowCount)
        return;
    FFooterRowCount = AValue;
    FooterRowCountChanged();
}

// Hiding the indicator discards the marks, so showing it again starts with none.
void TQivCustomGrid::SetShowIndicator(bool AValue)
{
    if (AValue == FShowIndicator)
        return;
    FShowIndicator = AValue;
    if (AValue)
        AllocMarks();
    else
        FreeMarks();
    InvalidateGrid();
    UpdateScrollRange();
}

void TQivCustomGrid::SetGridLineWidth(int AValue)
{
    if (AValue == FGridLineWidth)
        return;
    FGridLineWidth = std::max(0, AValue);
    InvalidateGrid();
    UpdateScrollRange();
}

void TQivCustomGrid::SetColor(const QColor &AValue)
{
    if (AValue == FColor)
        return;
    FColor = AValue;
    InvalidateGrid();
}

void TQivCustomGrid::SetFixedColor(const QColor &AValue)
{
    if (AValue == FFixedColor)
        return;
    FFixedColor = AValue;
    InvalidateGrid();
}

void TQivCustomGrid::SetMarkColor(const QColor &AValue)
{
    if (AValue == FMarkColor)
        return;
    FMarkColor = AValue;
    InvalidateGrid();
}

void TQivCustomGrid::SetBorderStyle(TQivBorderStyle AValue)
{
    if (AValue == FBorderStyle)
        return;
    FBorderStyle = AValue;
    setFrameStyle(AValue == bsNone ? QFrame::NoFrame : (QFrame::StyledPanel | QFrame::Sunken));
}

void TQivCustomGrid::SetScrollBars(TQivScrollStyle AValue)
{
    if (AValue == FScrollBars)
        return;
    FScrollBars = AValue;
    const bool h = AValue == ssHorizontal || AValue == ssBoth;
    const bool v = AValue == ssVertical || AValue == ssBoth;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    UpdateScrollRange();
}

void TQivCustomGrid::SetDefaultDrawing(bool AValue)
{
    if (AValue == FDefaultDrawing)
        return;
    FDefaultDrawing = AValue;
    InvalidateGrid();
}

void TQivCustomGrid::SetCtl3D(bool AValue)
{
    if (AValue == FCtl3D)
        return;
    FCtl3D = AValue;
    InvalidateGrid();
}

void TQivCustomGrid::SetOptions(TQivGridOptions AValue)
{
    if (AValue == FOptions)
        return;
    FOptions = AValue;
    if (!FEditorMode) {
        if (FOptions.Contains(goAlwaysShowEditor))
            ShowInplaceEditor();
        else
            HideInplaceEditor();
    }
    if (FOptions.Contains(goRowSelect))
        MoveCurrentCell(FCurrent.X, FCurrent.Y, true);
    // Switching the option on makes the first period the pattern: ColWidthSet copies each of its
    // widths to all later periods. Without a width list all columns already share the default.
    if (FOptions.Contains(goPartSizeSync) && FColWidths.Exists()) {
        for (int c = FFixedCols; c < std::min(FColCount, FFixedCols + FHeaderPeriod); ++c)
            ColWidthSet(c, ColWidths(c));
    }
    InvalidateGrid();
    UpdateScrollRange();
}

void TQivCustomGrid::SetCol(int AValue)
{
    if (AValue != FCurrent.X)
        FocusCell(AValue, FCurrent.Y, true);
}

void TQivCustomGrid::SetRow(int AValue)
{
    if (AValue != FCurrent.Y)
        FocusCell(FCurrent.X, AValue, true);
}

void TQivCustomGrid::SetLeftCol(int AValue)
{
    if (AValue == FTopLeft.X)
        return;
    // Out-of-range values are drawn to the nearest allowed column instead of raising an exception,
    // and the view never starts inside the fixed columns.
    MoveTopLeft(std::clamp(AValue, FFixedCols, std::max(FFixedCols, FColCount - 1)), FTopLeft.Y);
}

void TQivCustomGrid::SetTopRow(int AValue)
{
    if (AValue == FTopLeft.Y)
        return;
    MoveTopLeft(FTopLeft.X, std::clamp(AValue, FFixedRows, std::max(FFixedRows, FRowCount - 1)));
}

TGridRect TQivCustomGrid::Selection() const
{
    return Normalised(FAnchor, FCurrent);
}

// Left and Top become the anchor, Right and Bottom the current cell, so reversed corners are
// allowed and decide which end is current. The fields are written directly: SelectCell is not
// asked and the view does not scroll.
void TQivCustomGrid::SetSelection(const TGridRect &AValue)
{
    // The corners are taken as given, but never outside the grid.
    auto inside = [this](int c, int r) { return c >= 0 && c < FColCount && r >= 0 && r < FRowCount; };
    if (!inside(AValue.Left, AValue.Top) || !inside(AValue.Right, AValue.Bottom))
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    const TGridRect old = Selection();
    FAnchor = {AValue.Left, AValue.Top};
    FCurrent = {AValue.Right, AValue.Bottom};
    InvalidateSelectionChange(old, Selection());
}

// Searches down each column before going on to the next one; if SelectCell refuses every cell, the
// current cell stays where it is.
void TQivCustomGrid::FindFirstAvailable()
{
    for (int c = FFixedCols; c < FColCount; ++c)
        for (int r = FFixedRows; r < FRowCount; ++r)
            if (SelectCell(c, r)) {
                SetCol(c);
                SetRow(r);
                return;
            }
}

// --- marks -----------------------------------------------------------------------

void TQivCustomGrid::AllocMarks()
{
    FreeMarks();
    if (FRowCount > 0) {
        FSelectedRows.assign(static_cast<size_t>(FRowCount), 0);
        FSelectedSize = FRowCount;
    }
    if (FFooterRowCount > 0) {
        FSelectedFooters.assign(static_cast<size_t>(FFooterRowCount), 0);
        FSelectedFootersSize = FFooterRowCount;
    }
}

void TQivCustomGrid::FreeMarks()
{
    FSelectedRows.clear();
    FSelectedRows.shrink_to_fit();
    FSelectedFooters.clear();
    FSelectedFooters.shrink_to_fit();
    // The sizes guard every read of the arrays, so they must drop to zero together with them.
    FSelectedSize = 0;
    FSelectedFootersSize = 0;
}

// An index outside the array reads as not marked, whereas setting a mark out of range raises an
// exception.
bool TQivCustomGrid::SelectedRows(int i) const
{
    return i >= 0 && i < FSelectedSize && FSelectedRows[static_cast<size_t>(i)] != 0;
}

bool TQivCustomGrid::SelectedFooters(int i) const
{
    return i >= 0 && i < FSelectedFootersSize && FSelectedFooters[static_cast<size_t>(i)] != 0;
}

void TQivCustomGrid::SetSelectedRows(int i, bool AValue)
{
    SetMark(FSelectedRows, FSelectedSize, FRowCount, i, AValue, false);
}

void TQivCustomGrid::SetSelectedFooters(int i, bool AValue)
{
    SetMark(FSelectedFooters, FSelectedFootersSize, FFooterRowCount, i, AValue, true);
}

// Shared by rows and footers. Returns true only if the mark really changed; the Changed handler
// then runs last, when the new state can already be read.
bool TQivCustomGrid::SetMark(std::vector<std::uint8_t> &AMarks, int &ASize, int ACount, int i, bool AValue,
                             bool AFooter)
{
    // Marks can be set without the indicator, so the array may still be missing or too short.
    // AMarks and ASize refer to the members themselves and therefore see the new allocation; all
    // earlier marks are cleared by it.
    if (ASize < ACount)
        AllocMarks();
    if (i < 0 || i >= ACount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    bool canMark = true;
    if (const auto &can = AFooter ? OnFooterCanBeMarked : OnRowCanBeMarked)
        can(this, i, canMark);
    // A refusal counts as a request for no mark, so asking to mark a row that is marked but may no
    // longer be goes on to clear it.
    const bool value = AValue && canMark;
    if ((AMarks[static_cast<size_t>(i)] != 0) == value)
        return false;
    bool allow = true;
    // The handler can veto both setting and clearing. It gets no new value; as nothing is stored
    // yet, the mark still reads as the old one.
    if (const auto &change = AFooter ? OnFooterMarkChange : OnRowMarkChange)
        change(this, i, allow);
    if (!allow)
        return false;
    AMarks[static_cast<size_t>(i)] = value ? 1 : 0;
    if (AFooter) {
        InvalidateIndicator();
    } else {
        InvalidateCell(0, i);
        const TQivGridMetrics m = Metrics();
        const QRect r = GridBoxRect(m, CalcGridLayout(m), {0, i, 0, i}, true);
        // The strip starts at 0 rather than at the cell, so that the indicator left of column 0 is
        // repainted too.
        if (!r.isEmpty())
            viewport()->update(QRect(0, r.top(), r.right() + 1, r.height()));
    }
    if (const auto &changed = AFooter ? OnFooterMarkChanged : OnRowMarkChanged)
        changed(this, i, value);
    return true;
}

// --- notifications with defaults -------------------------------------------------

bool TQivCustomGrid::CanShowInplaceEditor()
{
    // Row selection rules the editor out altogether. goAlwaysShowEditor only lifts the need for
    // the grid to be the active control; goEditing and editor mode are still required.
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode &&
           (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

// The default answers from here on allow everything and do nothing, apart from CanEditModify,
// which reports the stored flag.
void TQivCustomGrid::DrawCell(int, int, const QRect &, TQivGridDrawState) {}
bool TQivCustomGrid::SelectCell(int, int) { return true; }
bool TQivCustomGrid::EditCell(int, int) { return true; }
bool TQivCustomGrid::CanEditAcceptChar(QChar) { return true; }
bool TQivCustomGrid::AcceptsGridKey(int, Qt::KeyboardModifiers) { return true; }
bool TQivCustomGrid::CanEditModify() { return FCanEditModify; }
QString TQivCustomGrid::GetEditText(int, int) { return {}; }
void TQivCustomGrid::SetEditText(int, int, const QString &) {}
void TQivCustomGrid::EditFinished(int, int, const QString &, bool) {}
QString TQivCustomGrid::GetEditMask(int, int) { return {}; }
int TQivCustomGrid::GetEditMaxLength() { return 0; }
void TQivCustomGrid::ColumnMoved(int, int) {}
void TQivCustomGrid::RowMoved(int, int) {}
void TQivCustomGrid::CountsChanged(int, int) {}

// One tick of scrolling moves the anchor by at most one cell per direction, so left and up
// together step diagonally. It stops at the fixed cells and at the last row or column, and no move
// is made if nothing changed.
void TQivCustomGrid::AutoScrollStep(TQivScrollDirections ADirections)
{
    TGridCoord a = FAnchor;
    if (ADirections.Contains(sdLeft) && a.X > FFixedCols)
        --a.X;
    if (ADirections.Contains(sdRight) && a.X < FColCount - 1)
        ++a.X;
    if (ADirections.Contains(sdUp) && a.Y > FFixedRows)
        --a.Y;
    if (ADirections.Contains(sdDown) && a.Y < FRowCount - 1)
        ++a.Y;
    if (!(a == FAnchor))
        MoveAnchorCell(a.X, a.Y);
}

// The open editor has to follow its cell to the new place and size. There is no repaint here, so
// code that changes widths calls InvalidateGrid itself.
void TQivCustomGrid::ColWidthsChanged()
{
    UpdateScrollRange();
    UpdateInplaceEdit();
}

void TQivCustomGrid::RowHeightsChanged()
{
    UpdateScrollRange();
    UpdateInplaceEdit();
}

void TQivCustomGrid::HeaderPeriodChanged()
{
    UpdateScrollRange();
    UpdateInplaceEdit();
    InvalidateGrid();
}

void TQivCustomGrid::HeaderHeightChanged()
{
    UpdateScrollRange();
    UpdateInplaceEdit();
    InvalidateGrid();
}

void TQivCustomGrid::FooterRowCountChanged()
{
    UpdateScrollRange();
    UpdateInplaceEdit();
    InvalidateGrid();
    // Resizes the footer marks, which also clears the row marks. Without the indicator this waits
    // until SetMark finds the array too short.
    if (FShowIndicator)
        AllocMarks();
}
