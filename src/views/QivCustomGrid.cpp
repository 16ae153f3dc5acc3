#include "views/QivCustomGrid.h"

#include "views/QivGridBitmaps.h"
#include "views/QivInplaceEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// One zone of the client area as painting walks it: which widths and heights
// its cells take, the range of cells and the pixel area.
enum TQivColKind { ckNormal, ckHeader, ckIndicator };
enum TQivRowKind { rkNormal, rkHeader, rkFooter };

struct TQivPaintZone
{
    TQivColKind ColKind = ckNormal;
    TQivRowKind RowKind = rkNormal;
    int FirstCol = 0;
    int ColLimit = 0; // exclusive
    int FirstRow = 0;
    int RowLimit = 0; // exclusive
    int Left = 0;     // where the first cell starts
    int Top = 0;
    int Right = 0; // cells start only before these stops; lines stay inside
    int Bottom = 0;
    int LineLeft = 0; // the zone's own left edge for lines (not shifted)
};

namespace {

int ColExtent(const TQivGridMetrics &m, TQivColKind kind, int c)
{
    switch (kind) {
    case ckIndicator:
        return m.IndicatorWidth;
    case ckHeader:
        return HeaderColWidth(m, c);
    default:
        return m.ColWidth(c);
    }
}

int RowExtent(const TQivGridMetrics &m, TQivRowKind kind, int r)
{
    switch (kind) {
    case rkHeader:
        return m.HeaderHeight;
    case rkFooter:
        return m.DefaultRowHeight;
    default:
        return m.RowHeight(r);
    }
}

// The character a key event types, as the grid's character handling sees it:
// Enter, Escape, Tab and Backspace by their control codes, Ctrl+C/V/X by theirs.
QChar KeyChar(const QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(u'\r');
    case Qt::Key_Escape:
        return QChar(0x1B);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(u'\t');
    case Qt::Key_Backspace:
        return QChar(u'\b');
    default:
        break;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_C:
            return QChar(0x03);
        case Qt::Key_V:
            return QChar(0x16);
        case Qt::Key_X:
            return QChar(0x18);
        default:
            return QChar();
        }
    }
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F)
        return text.at(0);
    return QChar();
}

TGridRect Normalised(TGridCoord a, TGridCoord b)
{
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

} // namespace

QChar QivKeyChar(const QKeyEvent *e)
{
    return KeyChar(e);
}

// --- construction ------------------------------------------------------------

TQivCustomGrid::TQivCustomGrid(QWidget *AOwner) : QAbstractScrollArea(AOwner)
{
    TQivGridBitmaps::Acquire();
    FColor = palette().color(QPalette::Base);
    FFixedColor = palette().color(QPalette::Button);
    FDefaultRowHeight = AbsoluteFontHeight(font(), this) + 2 * FMargins;
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        QScrollBar *bar = o == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
        bar->setRange(0, 0);
        connect(bar, &QAbstractSlider::actionTriggered, this, [this, o](int action) { BarAction(o, action); });
        connect(bar, &QAbstractSlider::sliderReleased, this, [this, o, bar]() {
            ScrollBarRequest(o, scPosition, bar->sliderPosition());
        });
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ResetPositions();
    resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
}

TQivCustomGrid::~TQivCustomGrid()
{
    FScrollTimer.stop();
    delete FInplaceEdit;
    FInplaceEdit = nullptr;
    FreeMarks();
    FColWidths.Clear();
    FRowHeights.Clear();
    FTabStops.Clear();
    TQivGridBitmaps::Release();
}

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
    return ::CalcHeaderCol(Metrics(), ACol);
}

int TQivCustomGrid::NumInHeader(int ACol) const
{
    return ::NumInHeader(Metrics(), ACol);
}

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

void TQivCustomGrid::SetHeaderColWidths(int h, int AValue)
{
    const TQivGridMetrics m = Metrics();
    if (h < 0 || h >= HeaderColCount(m))
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (h < FFixedCols) {
        SetColWidths(h, AValue);
        return;
    }
    const int first = HeaderGroupFirstCol(m, h);
    const int last = std::min(first + FHeaderPeriod - 1, FColCount - 1);
    int counted = last - first + 1;
    if (::CalcHeaderCol(m, FTopLeft.X) == h)
        counted = last - std::max(first, FTopLeft.X) + 1;
    // Scale the columns so that the header column reads back AValue: the lines
    // inside the group keep their width and the columns share the rest.
    const long long lines = static_cast<long long>(m.RowLineWidth) * std::max(0, counted - 1);
    const long long oldSum = static_cast<long long>(HeaderColWidth(m, h)) - lines;
    const long long newSum = std::max<long long>(0, AValue - lines);
    if (!FColWidths.Exists())
        FColWidths.Create(FColCount, FDefaultColWidth);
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
    ++FUpdateLockCount;
}

void TQivCustomGrid::EndUpdate()
{
    --FUpdateLockCount;
    if (FUpdateLockCount <= 0) {
        FUpdateLockCount = 0;
        if (FUpdateRePaintPending)
            InvalidateGrid();
        FUpdateRePaintPending = false;
    }
}

void TQivCustomGrid::InvalidateGrid()
{
    viewport()->update();
}

void TQivCustomGrid::InvalidateBlock(const TGridRect &ABlock)
{
    const TQivGridMetrics m = Metrics();
    const QRect r = GridBoxRect(m, CalcGridLayout(m), ABlock, true);
    if (!r.isEmpty())
        viewport()->update(r);
}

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
    if (FFixedCols >= AValue)
        FFixedCols = AValue - 1;
    ChangeCounts(AValue, FRowCount);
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
    if (FShowIndicator)
        AllocMarks();
}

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
    const TGridCoord clamped{std::min(FCurrent.X, FColCount - 1), std::min(FCurrent.Y, FRowCount - 1)};
    if (!(clamped == FCurrent)) {
        MoveCurrentCell(clamped.X, clamped.Y, true);
        // A refused cell must not leave the current cell outside the grid.
        if (FCurrent.X >= FColCount || FCurrent.Y >= FRowCount)
            FCurrent = clamped;
    }
    if (!(FAnchor == clamped)) {
        if (FAnchor.X >= FColCount || FAnchor.Y >= FRowCount || FOptions.Contains(goRangeSelect))
            FAnchor = clamped;
        if (FOptions.Contains(goRowSelect))
            FAnchor.X = FColCount - 1;
    }
    if (FInplaceCol >= FColCount || FInplaceRow >= FRowCount) {
        FInplaceCol = -1;
        FInplaceRow = -1;
    }
    InvalidateGrid();
    UpdateScrollRange();
    CountsChanged(AOldColCount, AOldRowCount);
}

void TQivCustomGrid::AdjustCellCount(int AIndex, int AAmount, bool ARows)
{
    if (AAmount == 0)
        return;
    const int count = ARows ? FRowCount : FColCount;
    if (AIndex < 0 || AIndex > count)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    if (AAmount < 0 && -static_cast<long long>(AAmount) > count - AIndex)
        throw EInvalidGridOperation(QivGridText::TooManyDeleted());
    const long long newCount = static_cast<long long>(count) + AAmount;
    if (newCount > TQivSizesList::MaxCount)
        throw EInvalidGridOperation(QivGridText::GridTooLarge());
    if (ARows) {
        FRowHeights.Adjust(AIndex, AAmount, FDefaultRowHeight);
        SetRowCount(static_cast<int>(newCount));
    } else {
        FColWidths.Adjust(AIndex, AAmount, FDefaultColWidth);
        FTabStops.Adjust(AIndex, AAmount, 1);
        SetColCount(static_cast<int>(newCount));
    }
}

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

void TQivCustomGrid::ResetPositions()
{
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FTopLeft;
    if (FOptions.Contains(goRowSelect))
        FAnchor.X = FColCount - 1;
}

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
    SetDefaultRowHeight(AbsoluteFontHeight(font(), this) + 2 * FMargins);
}

void TQivCustomGrid::FontChanged()
{
    if (FInplaceEdit)
        FInplaceEdit->setFont(font());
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
    FSelectedSize = 0;
    FSelectedFootersSize = 0;
}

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

bool TQivCustomGrid::SetMark(std::vector<std::uint8_t> &AMarks, int &ASize, int ACount, int i, bool AValue,
                             bool AFooter)
{
    if (ASize < ACount)
        AllocMarks();
    if (i < 0 || i >= ACount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    bool canMark = true;
    if (const auto &can = AFooter ? OnFooterCanBeMarked : OnRowCanBeMarked)
        can(this, i, canMark);
    const bool value = AValue && canMark;
    if ((AMarks[static_cast<size_t>(i)] != 0) == value)
        return false;
    bool allow = true;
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
        if (!r.isEmpty())
            viewport()->update(QRect(0, r.top(), r.right() + 1, r.height()));
    }
    if (const auto &changed = AFooter ? OnFooterMarkChanged : OnRowMarkChanged)
        changed(this, i, value);
    return true;
}

// --- notifications with defaults -------------------------------------------------

TQivInplaceEdit *TQivCustomGrid::CreateInplaceEditor()
{
    auto *editor = new TQivInplaceEdit(this);
    return editor;
}

bool TQivCustomGrid::CanShowInplaceEditor()
{
    return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode &&
           (FOptions.Contains(goAlwaysShowEditor) || IsActiveControl());
}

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

void TQivCustomGrid::TopLeftChanged()
{
    if (FEditorMode && FInplaceEdit)
        FInplaceEdit->UpdateLoc(CellRect(FCurrent.X, FCurrent.Y));
}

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
    if (FShowIndicator)
        AllocMarks();
}

// --- current cell, anchor, top-left ---------------------------------------------

void TQivCustomGrid::MoveCurrentCell(int ACol, int ARow, bool AMoveAnchor)
{
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount)
        throw EInvalidGridOperation(QivGridText::IndexOutOfRange());
    // One step sideways or up and down jumps over cells that refuse the focus.
    if (ACol == FCurrent.X + 1) {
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
    if (!SelectCell(ACol, ARow))
        return;
    const TGridRect oldSel = Selection();
    const TGridCoord oldCur = FCurrent;
    FCurrent = {ACol, ARow};
    if (!FOptions.Contains(goAlwaysShowEditor))
        HideInplaceEditor();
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
    if (oldCur.X < FColCount && oldCur.Y < FRowCount)
        InvalidateHeaderGroup(oldCur.X, oldCur.Y);
    InvalidateHeaderGroup(FCurrent.X, FCurrent.Y);
    if (OnSelectionChanged)
        OnSelectionChanged(this, ACol, ARow);
    emit CurrentCellChanged(FCurrent.X, FCurrent.Y);
}

void TQivCustomGrid::FocusCell(int ACol, int ARow, bool AMoveAnchor)
{
    MoveCurrentCell(ACol, ARow, AMoveAnchor);
    UpdateInplaceEdit();
    Click();
}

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
    if (FColCount == 1) {
        const int maxOffset = std::max(0, m.ColWidth(0) - m.ClientWidth);
        hb->setRange(0, hAllowed ? maxOffset : 0);
        hb->setPageStep(std::max(1, m.ClientWidth));
        hb->setSingleStep(std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0'))));
        FColOffset = std::clamp(FColOffset, 0, hAllowed ? maxOffset : 0);
    } else {
        hb->setRange(0, h ? QivScrollScale : 0);
        hb->setPageStep(8);
        hb->setSingleStep(1);
        FColOffset = 0;
        if (hAllowed)
            topLeft.X = std::min(topLeft.X, LastTopLeftCol(m, l, FColCount - 1));
    }
    vb->setRange(0, v ? QivScrollScale : 0);
    vb->setPageStep(8);
    vb->setSingleStep(1);
    if (vAllowed)
        topLeft.Y = std::min(topLeft.Y, LastTopLeftRow(m, l, FRowCount - 1));
    FInScrollRange = false;
    if (!(topLeft == FTopLeft))
        MoveTopLeft(topLeft.X, topLeft.Y);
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
    const int last = std::max(fixed, cols ? LastTopLeftCol(m, l, FColCount - 1) : LastTopLeftRow(m, l, FRowCount - 1));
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
        int span = current - (cols ? LastTopLeftCol(m, l, current) : LastTopLeftRow(m, l, current));
        if (cols)
            span = span / FHeaderPeriod * FHeaderPeriod;
        target = current - std::max(span, step);
        break;
    }
    case scPageDown: {
        int span;
        if (cols) {
            const int lastFull = l.LastFullVisibleCol;
            const int inGroup = ::NumInHeader(m, lastFull);
            span = (inGroup != 0 ? lastFull - inGroup + FHeaderPeriod : lastFull) - current;
        } else {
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
    target = std::clamp(target, fixed, last);
    if (cols)
        MoveTopLeft(target, FTopLeft.Y);
    else
        MoveTopLeft(FTopLeft.X, target);
    UpdateScrollPos();
}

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

void TQivCustomGrid::scrollContentsBy(int, int)
{
    // The grid paints from LeftCol and TopRow; the bars' values follow them.
}

// --- editing -------------------------------------------------------------------------

bool TQivCustomGrid::IsActiveControl() const
{
    const QWidget *w = window();
    const QWidget *f = w ? w->focusWidget() : nullptr;
    return f && (f == this || f == viewport() || (FInplaceEdit && f == FInplaceEdit));
}

void TQivCustomGrid::SetEditorMode(bool AValue)
{
    if (!AValue) {
        HideInplaceEditor();
        return;
    }
    ShowInplaceEditor();
    if (FInplaceEdit)
        FInplaceEdit->Deselect();
}

void TQivCustomGrid::ShowInplaceEditor()
{
    if (!EditCell(FCurrent.X, FCurrent.Y))
        return;
    FEditorMode = true;
    UpdateInplaceEdit();
}

void TQivCustomGrid::ShowInplaceEditorChar(QChar ACh)
{
    ShowInplaceEditor();
    if (!FEditorMode || !FInplaceEdit || FInplaceCol < 0 || !FInplaceEdit->isVisible())
        return;
    // The loaded text is all selected, so the character replaces it.
    const int key = ACh == QChar(u'\b') ? int(Qt::Key_Backspace) : int(ACh.toUpper().unicode());
    QKeyEvent typed(QEvent::KeyPress, key, Qt::NoModifier, QString(ACh));
    QCoreApplication::sendEvent(FInplaceEdit, &typed);
}

void TQivCustomGrid::HideInplaceEditor()
{
    FEditorMode = false;
    CloseInplaceEdit();
}

void TQivCustomGrid::CloseInplaceEdit()
{
    if (!FInplaceEdit)
        return;
    struct Finally
    {
        TQivCustomGrid *g;
        ~Finally()
        {
            g->FInplaceCol = -1;
            g->FInplaceRow = -1;
            g->FInplaceEdit->Hide();
        }
    } finally{this};
    CommitEditText();
}

void TQivCustomGrid::CommitEditText()
{
    if (FInplaceEdit && FInplaceCol != -1 && FInplaceRow != -1)
        SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->text());
}

void TQivCustomGrid::LoadInplaceEditor()
{
    FInplaceCol = FCurrent.X;
    FInplaceRow = FCurrent.Y;
    FInplaceEdit->clear();
    FInplaceEdit->setInputMask(GetEditMask(FCurrent.X, FCurrent.Y));
    FInplaceEdit->setText(GetEditText(FCurrent.X, FCurrent.Y));
    const int maxLength = GetEditMaxLength();
    FCanEditModify = maxLength != -1;
    FInplaceEdit->setReadOnly(!FCanEditModify);
    FInplaceEdit->setMaxLength(maxLength > 0 ? maxLength : 32767);
    FInplaceEdit->selectAll();
}

void TQivCustomGrid::UpdateInplaceEdit()
{
    if (!CanShowInplaceEditor())
        return;
    if (!FInplaceEdit) {
        FInplaceEdit = CreateInplaceEditor();
        LoadInplaceEditor();
    } else if (FInplaceCol != FCurrent.X || FInplaceRow != FCurrent.Y) {
        CloseInplaceEdit();
        LoadInplaceEditor();
    }
    if (CanShowInplaceEditor())
        FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

bool TQivCustomGrid::LeaveTypedCell()
{
    // A grid that is being hidden (its window closing) drops the edit.
    if (!FInplaceEdit || FInplaceCol == -1 || FInplaceRow == -1 || !FInplaceEdit->isModified() || !isVisible())
        return false;
    EndEditing(true);
    return true;
}

bool TQivCustomGrid::TabOutOfEditor(bool ANext)
{
    // The next control in the window's focus chain that is neither the grid
    // nor one of its parts.
    QWidget *target = nullptr;
    for (QWidget *w = ANext ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = ANext ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            target = w;
            break;
        }
    }
    // Leaving the grid ends the edit; a refused figure brings the focus back.
    if (target)
        target->setFocus(ANext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (FInplaceCol != -1 && !LeaveTypedCell())
        HideInplaceEditor();
    return true;
}

void TQivCustomGrid::EndEditing(bool AOk)
{
    const int col = FInplaceCol != -1 ? FInplaceCol : FCurrent.X;
    const int row = FInplaceRow != -1 ? FInplaceRow : FCurrent.Y;
    const QString text = FInplaceEdit ? FInplaceEdit->text() : QString();
    HideInplaceEditor();
    EditFinished(col, row, text, AOk);
}

// --- keyboard --------------------------------------------------------------------------

void TQivCustomGrid::Click()
{
    if (OnClick)
        OnClick(this);
}

void TQivCustomGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

bool TQivCustomGrid::KeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    if (OnKeyDown) {
        OnKeyDown(this, AKey, AShift);
        if (AKey == 0)
            return true;
    }
    if (!AcceptsGridKey(AKey, AShift))
        return false;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    const bool ctrl = AShift & Qt::ControlModifier;
    const bool rowSelect = FOptions.Contains(goRowSelect);
    const int pageWidth = std::max({(l.LastFullVisibleCol - FTopLeft.X) / FHeaderPeriod, FHeaderPeriod, 1});
    const int pageHeight = std::max(l.LastFullVisibleRow - FTopLeft.Y, 1);
    TGridCoord topLeft = FTopLeft;
    TGridCoord cur = FCurrent;
    bool moveAnchor = !(AShift & Qt::ShiftModifier);
    bool used = true;
    switch (AKey) {
    case Qt::Key_Up:
        ctrl ? --topLeft.Y : --cur.Y;
        break;
    case Qt::Key_Down:
        ctrl ? ++topLeft.Y : ++cur.Y;
        break;
    case Qt::Key_Left:
        if (ctrl) {
            if (!rowSelect) {
                cur.X -= pageWidth;
                topLeft.X -= pageWidth;
            }
        } else if (rowSelect) {
            --cur.Y;
        } else {
            --cur.X;
        }
        break;
    case Qt::Key_Right:
        if (ctrl) {
            if (!rowSelect) {
                cur.X += pageWidth;
                topLeft.X += pageWidth;
            }
        } else if (rowSelect) {
            ++cur.Y;
        } else {
            ++cur.X;
        }
        break;
    case Qt::Key_PageUp:
        if (ctrl) {
            cur.Y = FTopLeft.Y;
        } else {
            cur.Y -= pageHeight;
            topLeft.Y -= pageHeight;
        }
        break;
    case Qt::Key_PageDown:
        if (ctrl) {
            cur.Y = l.LastFullVisibleRow;
        } else {
            cur.Y += pageHeight;
            topLeft.Y += pageHeight;
        }
        break;
    case Qt::Key_Home:
        if (ctrl)
            cur = {FFixedCols, FFixedRows};
        else if (rowSelect)
            cur.Y = FFixedRows;
        else
            cur.X = FFixedCols;
        break;
    case Qt::Key_End:
        if (ctrl)
            cur = {FColCount - 1, FRowCount - 1};
        else if (rowSelect)
            cur.Y = FRowCount - 1;
        else
            cur.X = FColCount - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        used = !ctrl && !(AShift & Qt::AltModifier);
        if (used) {
            // Shift+Tab walks backward to the previous tab stop, Tab forward.
            const bool backward = AKey == Qt::Key_Backtab || (AShift & Qt::ShiftModifier);
            const int start = FCurrent.X;
            do {
                if (backward) {
                    if (--cur.X < FFixedCols) {
                        cur.X = FColCount - 1;
                        if (--cur.Y < FFixedRows)
                            cur.Y = FRowCount - 1;
                    }
                } else if (++cur.X >= FColCount) {
                    cur.X = FFixedCols;
                    if (++cur.Y >= FRowCount)
                        cur.Y = FFixedRows;
                }
            } while (!TabStops(cur.X) && cur.X != start);
            moveAnchor = true;
        }
        break;
    case Qt::Key_F2:
        used = !ctrl;
        if (used)
            SetEditorMode(true);
        break;
    default:
        used = false;
        break;
    }
    if (!used)
        return false;
    const int lastLeft = std::max(FFixedCols, LastTopLeftCol(m, l, FColCount - 1));
    const int lastTop = std::max(FFixedRows, LastTopLeftRow(m, l, FRowCount - 1));
    topLeft.X = std::clamp(topLeft.X, FFixedCols, lastLeft);
    topLeft.Y = std::clamp(topLeft.Y, FFixedRows, lastTop);
    if (!(topLeft == FTopLeft))
        MoveTopLeft(topLeft.X, topLeft.Y);
    cur.X = std::clamp(cur.X, FFixedCols, FColCount - 1);
    cur.Y = std::clamp(cur.Y, FFixedRows, FRowCount - 1);
    if (!(cur == FCurrent))
        FocusCell(cur.X, cur.Y, moveAnchor);
    return true;
}

bool TQivCustomGrid::KeyPress(QChar &AKey)
{
    if (OnKeyPress) {
        OnKeyPress(this, AKey);
        if (AKey.isNull())
            return true;
    }
    if (FOptions.Contains(goAlwaysShowEditor))
        return false;
    if (AKey == QChar(u'\r')) {
        if (FEditorMode)
            EndEditing(true);
        else if (FOptions.Contains(goEditing))
            ShowInplaceEditor();
        AKey = QChar();
        return true;
    }
    if (AKey == QChar(0x1B) && FEditorMode) {
        EndEditing(false);
        AKey = QChar();
        return true;
    }
    return false;
}

void TQivCustomGrid::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    bool used = KeyDown(key, e->modifiers());
    QChar ch = KeyChar(e);
    if (!ch.isNull()) {
        if (FOptions.Contains(goEditing) && (ch == QChar(u'\b') || ch.unicode() >= 0x20)) {
            ShowInplaceEditorChar(ch);
            used = true;
        } else {
            used = KeyPress(ch) || used;
        }
    }
    // A key the grid has no use for goes on to its window (the window's own
    // keys, such as Alt+F10 and Ctrl+F1).
    if (used)
        e->accept();
    else
        e->ignore();
}

bool TQivCustomGrid::focusNextPrevChild(bool next)
{
    // With goTabs the grid keeps Tab and Shift+Tab for moving between cells.
    if (FOptions.Contains(goTabs) && !FOptions.Contains(goRowSelect))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

// --- mouse ------------------------------------------------------------------------------

bool TQivCustomGrid::ExpandButtonHit(int X, int ACol, int ARow, TQivGridDrawState AZone) const
{
    if (ACol != 0 || ARow < FFixedRows || !AZone.Contains(gdFixed) || AZone.Contains(gdHeader) ||
        AZone.Contains(gdFooter) || AZone.Contains(gdIndicator))
        return false;
    auto *self = const_cast<TQivCustomGrid *>(this);
    bool canExpand = false;
    if (OnCanExpanded)
        OnCanExpanded(self, ARow, canExpand);
    if (!canExpand)
        return false;
    int level = -1;
    if (OnGetRowLevel)
        OnGetRowLevel(self, ARow, level);
    if (level < 0)
        return false; // no indentation, no button drawn
    const int left = Layout().IndicatorBoundary + level * 15 / 2;
    return X >= left && X < left + 15;
}

void TQivCustomGrid::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    FLastMousePos = pos;
    const auto stamp = static_cast<qint64>(e->timestamp());
    if (e->button() == Qt::RightButton) {
        if (FInplaceEdit)
            FInplaceEdit->FClickTime = stamp;
        int c = 0, r = 0;
        const TQivGridDrawState zone = MouseToCell(pos.x(), pos.y(), c, r);
        if (zone.Contains(gdFixed) && !zone.Contains(gdHeader) && !zone.Contains(gdFooter) &&
            (zone.Contains(gdIndicator) || c < FFixedCols) && r >= FFixedRows) {
            MoveCurrentCell(FCurrent.X, r, true);
            UpdateInplaceEdit();
        }
        if (OnMouseDown)
            OnMouseDown(this, e->button(), {e->modifiers()}, pos.x(), pos.y());
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    if (!LeaveTypedCell())
        CloseInplaceEdit();
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    if (!IsActiveControl())
        return;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    const TQivSizingHit hit =
        GridSizingHit(m, l, pos.x(), pos.y(), FOptions.Contains(goColSizing), FOptions.Contains(goRowSizing));
    if (hit.State != gsNormal) {
        FGridState = hit.State;
        FSizingIndex = hit.Index;
        FSizingPos = hit.Pos;
        FSizingOfs = hit.Ofs;
        FHeaderSizing = hit.Header;
        viewport()->update(MarkRect());
        if (FInplaceEdit)
            FInplaceEdit->FClickTime = stamp;
        return;
    }
    int c = 0, r = 0;
    const TQivGridDrawState zone = GridMouseToCell(m, l, pos.x(), pos.y(), c, r);
    if (zone.IsEmpty()) {
        FGridState = gsSelecting;
        FScrollTimer.start(60, this);
        if (e->modifiers() & Qt::ShiftModifier)
            MoveAnchorCell(c, r);
        else
            MoveCurrentCell(c, r, true);
    } else if (ExpandButtonHit(pos.x(), c, r, zone)) {
        if (OnChangeState)
            OnChangeState(this, r);
    } else if (!zone.Contains(gdHeader) && !zone.Contains(gdFooter)) {
        // Moves start only on real fixed cells: a footer point reports a footer
        // row and a header point a header column, neither of which may move.
        if (FOptions.Contains(goRowMoving) && (zone.Contains(gdIndicator) || c < FFixedCols) && r >= FFixedRows) {
            FGridState = gsRowMoving;
            FMoveIndex = FMovePos = r;
            viewport()->update(MarkRect());
        } else if (FOptions.Contains(goColMoving) && !zone.Contains(gdIndicator) && r < FFixedRows &&
                   c >= FFixedCols) {
            FGridState = gsColMoving;
            FMoveIndex = FMovePos = c;
            viewport()->update(MarkRect());
        }
    }
    try {
        if (OnMouseDown)
            OnMouseDown(this, e->button(), {e->modifiers()}, pos.x(), pos.y());
    } catch (...) {
        if (FGridState == gsRowMoving || FGridState == gsColMoving) {
            viewport()->update(MarkRect());
            FGridState = gsNormal;
        }
    }
    if (FInplaceEdit)
        FInplaceEdit->FClickTime = stamp;
}

void TQivCustomGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    if (FInplaceEdit)
        FInplaceEdit->FClickTime = static_cast<qint64>(e->timestamp());
    DoubleClickAt(pos);
    // Whatever the grid made of the double click, the owner's mouse-down
    // handler hears the second press; its errors go no further.
    try {
        if (OnMouseDown)
            OnMouseDown(this, e->button(), {e->modifiers(), true}, pos.x(), pos.y());
    } catch (...) {
    }
}

void TQivCustomGrid::DoubleClickAt(const QPoint &pos)
{
    int c = 0, r = 0;
    const TQivGridDrawState zone = MouseToCell(pos.x(), pos.y(), c, r);
    if (FShowIndicator && !zone.Contains(gdHeader)) {
        const bool footer = zone.Contains(gdFooter);
        const bool canMark = footer ? FFooterCanBeSelected : (r >= FFixedRows || FFixedCanBeSelected);
        const bool firstColumn = zone.Contains(gdFixed) && c == 0 && (zone.Contains(gdIndicator) || FFixedCols > 0);
        if (canMark && firstColumn) {
            if (footer)
                SetSelectedFooters(r, !SelectedFooters(r));
            else
                SetSelectedRows(r, !SelectedRows(r));
            InvalidateIndicator();
            return;
        }
    }
    if (OnDblClick) {
        OnDblClick(this);
        return;
    }
    if (zone.IsEmpty() && FOptions.Contains(goEditing)) {
        FGridState = gsNormal;
        FScrollTimer.stop();
        if (c != FCurrent.X || r != FCurrent.Y) {
            MoveCurrentCell(c, r, true);
            UpdateInplaceEdit();
        }
        ShowInplaceEditor();
        const TGridRect old = Selection();
        FAnchor = FCurrent;
        InvalidateSelectionChange(old, Selection());
        return;
    }
    DblClick();
}

void TQivCustomGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    FLastMousePos = pos;
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    switch (FGridState) {
    case gsSelecting: {
        int c = 0, r = 0;
        const TQivGridDrawState zone = GridMouseToCell(m, l, pos.x(), pos.y(), c, r);
        if (zone.IsEmpty() && c >= FTopLeft.X && c <= l.LastFullVisibleCol && r >= FTopLeft.Y &&
            r <= l.LastFullVisibleRow && !(TGridCoord{c, r} == FAnchor))
            MoveAnchorCell(c, r);
        break;
    }
    case gsRowSizing:
        UpdateMark(pos.y() + FSizingOfs);
        break;
    case gsColSizing:
        UpdateMark(pos.x() + FSizingOfs);
        break;
    case gsRowMoving: {
        const int y = std::clamp(pos.y(), 0, std::max(0, m.ClientHeight - 1));
        int c = 0, r = 0;
        const TQivGridDrawState zone = GridMouseToCell(m, l, l.IndicatorBoundary, y, c, r);
        if (!zone.Contains(gdHeader) && !zone.Contains(gdFooter) && r >= FFixedRows && r != FMovePos)
            MoveMark(r);
        break;
    }
    case gsColMoving: {
        const int x = std::clamp(pos.x(), 0, std::max(0, m.ClientWidth - 1));
        int c = 0, r = 0;
        const TQivGridDrawState zone = GridMouseToCell(m, l, x, l.HeaderBoundary, c, r);
        if (!zone.Contains(gdIndicator) && c >= FFixedCols && c != FMovePos)
            MoveMark(c);
        break;
    }
    case gsNormal: {
        const TQivSizingHit hit = GridSizingHit(m, l, pos.x(), pos.y(), FOptions.Contains(goColSizing),
                                                FOptions.Contains(goRowSizing));
        if (hit.State == gsColSizing)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (hit.State == gsRowSizing)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    }
}

void TQivCustomGrid::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    struct BackToNormal
    {
        TQivCustomGrid *g;
        ~BackToNormal() { g->FGridState = gsNormal; }
    } backToNormal{this};
    switch (FGridState) {
    case gsSelecting:
        mouseMoveEvent(e);
        FScrollTimer.stop();
        UpdateInplaceEdit();
        Click();
        break;
    case gsRowSizing:
    case gsColSizing:
        EndSizing();
        break;
    case gsRowMoving:
    case gsColMoving:
        EndMoving();
        break;
    case gsNormal:
        UpdateInplaceEdit();
        break;
    }
    if (OnMouseUp)
        OnMouseUp(this, e->button(), {e->modifiers()}, pos.x(), pos.y());
}

void TQivCustomGrid::wheelEvent(QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    if (delta < 0 && FCurrent.Y < FRowCount - 1)
        SetRow(FCurrent.Y + 1);
    else if (delta > 0 && FCurrent.Y > FFixedRows)
        SetRow(FCurrent.Y - 1);
    e->accept();
}

void TQivCustomGrid::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != FScrollTimer.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    if (FGridState != gsSelecting) {
        FScrollTimer.stop();
        return;
    }
    const TQivGridLayout l = Layout();
    TQivScrollDirections dirs;
    if (FLastMousePos.x() < l.FixedBoundaryX)
        dirs.Include(sdLeft);
    if (FLastMousePos.x() > l.FullVisibleBoundaryX)
        dirs.Include(sdRight);
    if (FLastMousePos.y() < l.FixedBoundaryY)
        dirs.Include(sdUp);
    if (FLastMousePos.y() > l.FullVisibleBoundaryY)
        dirs.Include(sdDown);
    if (!dirs.IsEmpty())
        AutoScrollStep(dirs);
}

// --- sizing and moving marks ----------------------------------------------------------

QRect TQivCustomGrid::MarkRect() const
{
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    switch (FGridState) {
    case gsRowSizing:
        return QRect(0, FSizingPos - 1, std::max(1, l.GridBoundaryX), 3);
    case gsColSizing:
        return QRect(FSizingPos - 1, 0, 3, m.ClientHeight);
    case gsRowMoving: {
        const int col = FFixedCols > 0 ? 0 : FTopLeft.X;
        const QRect cell = GridBoxRect(m, l, {col, FMovePos, col, FMovePos});
        if (cell.isEmpty())
            return {};
        const int y = FMovePos > FMoveIndex ? cell.bottom() + 1 : cell.top();
        return QRect(0, y - 2, m.ClientWidth, 5);
    }
    case gsColMoving: {
        const int row = FFixedRows > 0 ? 0 : FTopLeft.Y;
        const QRect cell = GridBoxRect(m, l, {FMovePos, row, FMovePos, row});
        if (cell.isEmpty())
            return {};
        const int x = FMovePos > FMoveIndex ? cell.right() + 1 : cell.left();
        return QRect(x - 2, 0, 5, m.ClientHeight);
    }
    default:
        return {};
    }
}

void TQivCustomGrid::UpdateMark(int ANewPos)
{
    viewport()->update(MarkRect());
    FSizingPos = ANewPos;
    viewport()->update(MarkRect());
}

void TQivCustomGrid::MoveMark(int ANewPos)
{
    viewport()->update(MarkRect());
    FMovePos = ANewPos;
    viewport()->update(MarkRect());
}

void TQivCustomGrid::DrawMarks(QPainter &p)
{
    if (FGridState == gsNormal || FGridState == gsSelecting)
        return;
    const QRect r = MarkRect();
    if (r.isEmpty())
        return;
    p.save();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    if (FGridState == gsRowSizing || FGridState == gsColSizing) {
        QPen pen(Qt::white, 1, Qt::DotLine);
        p.setPen(pen);
        if (FGridState == gsRowSizing)
            p.drawLine(0, FSizingPos, r.right(), FSizingPos);
        else
            p.drawLine(FSizingPos, FHeaderSizing ? 0 : FHeaderHeight, FSizingPos, r.bottom());
    } else {
        p.fillRect(r, Qt::white);
    }
    p.restore();
}

void TQivCustomGrid::EndSizing()
{
    viewport()->update(MarkRect());
    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    if (FGridState == gsColSizing) {
        if (FHeaderSizing) {
            // The grabbed boundary closes the group of the sizing column, also
            // when that group is the last, incomplete one.
            const int h = ::CalcHeaderCol(m, FSizingIndex);
            const int width = FSizingPos - HeaderColLeft(m, l, h);
            if (width > 1)
                SetHeaderColWidths(h, width);
        } else {
            long long start = l.FixedBoundaryX;
            for (int c = FTopLeft.X; c < FSizingIndex; ++c)
                start += m.ColWidth(c) + m.ColLineWidth;
            const long long width = FSizingPos - start;
            if (width > 1)
                SetColWidths(FSizingIndex, static_cast<int>(width));
        }
    } else {
        long long start = l.FixedBoundaryY;
        for (int r = FTopLeft.Y; r < FSizingIndex; ++r)
            start += m.RowHeight(r) + m.RowLineWidth;
        const long long height = FSizingPos - start;
        if (height > 1)
            SetRowHeights(FSizingIndex, static_cast<int>(height));
    }
}

void TQivCustomGrid::EndMoving()
{
    viewport()->update(MarkRect());
    const int from = FMoveIndex;
    const int to = FMovePos;
    if (from != to) {
        auto follow = [from, to](int &x) {
            if (x == from)
                x = to;
            else if (from < to && x > from && x <= to)
                --x;
            else if (from > to && x >= to && x < from)
                ++x;
        };
        if (FGridState == gsColMoving) {
            if (FColWidths.Exists())
                FColWidths.Move(from, to);
            if (FTabStops.Exists())
                FTabStops.Move(from, to);
            follow(FCurrent.X);
            follow(FAnchor.X);
            if (FInplaceCol != -1)
                follow(FInplaceCol);
            ColumnMoved(from, to);
            ColWidthsChanged();
        } else {
            const bool heights = FRowHeights.Exists();
            if (heights)
                FRowHeights.Move(from, to);
            follow(FCurrent.Y);
            follow(FAnchor.Y);
            if (FInplaceRow != -1)
                follow(FInplaceRow);
            if (heights)
                RowHeightsChanged();
            RowMoved(from, to);
        }
        InvalidateGrid();
    }
    UpdateInplaceEdit();
}

// --- focus, size, font -------------------------------------------------------------------

void TQivCustomGrid::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    InvalidateGrid();
    if (!FFocusFromEditor)
        UpdateInplaceEdit();
}

void TQivCustomGrid::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    InvalidateGrid();
    FocusLeft(QApplication::focusWidget(), e->reason());
}

void TQivCustomGrid::FocusLeft(QWidget *ANewFocus, Qt::FocusReason AReason)
{
    if (ANewFocus && (ANewFocus == this || ANewFocus == viewport() || ANewFocus == FInplaceEdit))
        return;
    // Leaving for another control of the window ends editing; losing the focus
    // with the window keeps editing mode and only closes the editor.
    const bool exit = AReason != Qt::ActiveWindowFocusReason && AReason != Qt::PopupFocusReason;
    if (exit && LeaveTypedCell())
        return;
    if (exit && !FOptions.Contains(goAlwaysShowEditor))
        HideInplaceEditor();
    else
        CloseInplaceEdit();
}

void TQivCustomGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    UpdateScrollRange();
    InvalidateGrid();
}

void TQivCustomGrid::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        FontChanged();
}

// --- painting ----------------------------------------------------------------------------

void TQivCustomGrid::paintEvent(QPaintEvent *e)
{
    if (FUpdateLockCount > 0) {
        FUpdateRePaintPending = true;
        return;
    }
    QPainter p(viewport());
    PaintGrid(p, e->region());
}

void TQivCustomGrid::PrepareBitmaps()
{
    if (FPreparedMarkColor == FMarkColor && !FPrepared[0].isNull())
        return;
    for (int k = 0; k < TQivGridBitmaps::KindCount; ++k) {
        const QImage &src = TQivGridBitmaps::Bitmap(static_cast<TQivGridBitmaps::Kind>(k));
        if (src.isNull())
            continue;
        // The arrow and check pictures take their bottom-left pixel as the
        // transparent colour, the expand boxes the pixel one row above, one in.
        const QPoint key = k <= TQivGridBitmaps::CURRENTCHECKEDBMP ? QPoint(0, src.height() - 1)
                                                                   : QPoint(1, src.height() - 2);
        FPrepared[static_cast<size_t>(k)] = TQivGridBitmaps::Prepared(src, FMarkColor, src.pixel(key));
    }
    FPreparedMarkColor = FMarkColor;
}

void TQivCustomGrid::DrawExpandButton(QPainter &APainter, QPoint APos, bool AExpanded)
{
    PrepareBitmaps();
    APainter.drawImage(APos, FPrepared[AExpanded ? TQivGridBitmaps::OUTMINUS : TQivGridBitmaps::OUTPLUS]);
}

void TQivCustomGrid::DrawIndicatorBitmap(QPainter &p, const QRect &rect, int row, bool footer)
{
    int kind = -1;
    if (footer) {
        if (SelectedFooters(row))
            kind = TQivGridBitmaps::CHECKEDBMP;
    } else if (row == FCurrent.Y) {
        kind = SelectedRows(row) ? TQivGridBitmaps::CURRENTCHECKEDBMP : TQivGridBitmaps::CURRENTBMP;
    } else if (SelectedRows(row)) {
        kind = TQivGridBitmaps::CHECKEDBMP;
    }
    if (kind < 0)
        return;
    const QImage &img = FPrepared[static_cast<size_t>(kind)];
    const int x = rect.left() + std::max(0, (rect.width() - img.width()) / 2);
    const int y = rect.top() + std::max(0, (rect.height() - img.height()) / 2);
    p.drawImage(QPoint(x, y), img);
}

void TQivCustomGrid::DrawZoneLines(QPainter &p, const TQivGridMetrics &m, const TQivPaintZone &z, bool colOn,
                                   bool rowOn, const QColor &onColor, const QColor &offColor)
{
    const int clw = m.ColLineWidth;
    const int rlw = m.RowLineWidth;
    const int left = z.LineLeft;
    const int top = z.Top;
    const int width = z.Right - left;
    const int height = z.Bottom - top;
    if ((clw == 0 && rlw == 0) || width <= 0 || height <= 0)
        return;
    const QColor colColor = colOn ? onColor : offColor;
    const QColor rowColor = rowOn ? onColor : offColor;
    auto colLines = [&]() {
        if (clw <= 0)
            return;
        long long x = left;
        for (int c = z.FirstCol; c < z.ColLimit; ++c) {
            x += ColExtent(m, z.ColKind, c);
            if (x >= z.Right)
                break;
            p.fillRect(QRect(static_cast<int>(x), top, clw, height), colColor);
            x += clw;
        }
    };
    auto rowLines = [&]() {
        if (rlw <= 0)
            return;
        if (z.RowKind == rkHeader) {
            p.fillRect(QRect(left, top + m.HeaderHeight, width, rlw), rowColor);
            return;
        }
        long long y = top;
        if (z.RowKind == rkFooter) {
            for (int r = 0; r < z.RowLimit && y < z.Bottom; ++r) {
                p.fillRect(QRect(left, static_cast<int>(y), width, rlw), rowColor);
                y += m.DefaultRowHeight + rlw;
            }
            return;
        }
        for (int r = z.FirstRow; r < z.RowLimit; ++r) {
            y += RowExtent(m, z.RowKind, r);
            if (y >= z.Bottom)
                break;
            p.fillRect(QRect(left, static_cast<int>(y), width, rlw), rowColor);
            y += rlw;
        }
    };
    if (colOn) {
        rowLines();
        colLines();
    } else {
        colLines();
        rowLines();
    }
}

void TQivCustomGrid::DrawZoneCells(QPainter &p, const QRegion &region, const TQivGridMetrics &m,
                                   const TQivPaintZone &z, const QColor &baseColor, TQivGridDrawState included,
                                   bool topEdge, const TGridRect &sel, bool active)
{
    const QRect bounds = region.boundingRect();
    const bool header = included.Contains(gdHeader);
    const bool footer = included.Contains(gdFooter);
    const bool indicator = included.Contains(gdIndicator);
    const bool editorCovers = FOptions.Contains(goEditing) && FEditorMode;
    const QPalette &pal = palette();
    long long y = z.Top;
    for (int r = z.FirstRow; r < z.RowLimit && y < z.Bottom; ++r) {
        const int h = RowExtent(m, z.RowKind, r);
        if (y + h < bounds.top()) {
            y += h + m.RowLineWidth;
            continue;
        }
        if (y > bounds.bottom())
            break;
        long long x = z.Left;
        for (int c = z.FirstCol; c < z.ColLimit && x < z.Right; ++c) {
            const int w = ColExtent(m, z.ColKind, c);
            const QRect rect(static_cast<int>(x), static_cast<int>(y), w, h);
            x += w + m.ColLineWidth;
            if (rect.right() < bounds.left())
                continue;
            if (rect.left() > bounds.right())
                break;
            if (!region.intersects(rect))
                continue;
            TQivGridDrawState state = included;
            const int col = indicator ? 0 : c;
            if (!header && !footer && !indicator) {
                if (active && col == FCurrent.X && r == FCurrent.Y)
                    state.Include(gdFocused);
                if (sel.Contains(col, r))
                    state.Include(gdSelected);
            }
            const bool focused = state.Contains(gdFocused);
            if (focused && editorCovers)
                continue; // the in-place editor covers this cell
            const bool selected = state.Contains(gdSelected);
            if (FDefaultDrawing) {
                const bool highlight = selected && ((!focused && active) || FOptions.Contains(goDrawFocusSelected) ||
                                                    FOptions.Contains(goRowSelect));
                p.setFont(font());
                p.setPen(highlight ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
                p.fillRect(rect, highlight ? pal.color(QPalette::Highlight) : baseColor);
            }
            if (indicator) {
                if (!header)
                    DrawIndicatorBitmap(p, rect, r, footer);
            } else {
                DrawCell(col, r, rect, state);
            }
            if (FDefaultDrawing && state.Contains(gdFixed) && FCtl3D) {
                const QColor edge = pal.color(QPalette::Light);
                if (topEdge) {
                    p.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), edge);
                    p.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), edge);
                } else {
                    const int up = 2 * m.ColLineWidth;
                    p.fillRect(QRect(rect.left(), rect.top() - up, 1, rect.height() + up), edge);
                }
            }
            if (FDefaultDrawing && focused &&
                !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) &&
                !FOptions.Contains(goRowSelect)) {
                p.save();
                p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(rect.adjusted(0, 0, -1, -1));
                p.restore();
            }
        }
        y += h + m.RowLineWidth;
    }
}

void TQivCustomGrid::PaintGrid(QPainter &APainter, const QRegion &ARegion)
{
    PrepareBitmaps();
    QPainter &p = APainter;
    QPainter *const savedCanvas = FCanvas;
    FCanvas = &p;
    struct RestoreCanvas
    {
        TQivCustomGrid *g;
        QPainter *saved;
        ~RestoreCanvas() { g->FCanvas = saved; }
    } restore{this, savedCanvas};

    const TQivGridMetrics m = Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    const int ib = l.IndicatorBoundary;
    const int fbx = l.FixedBoundaryX;
    const int hb = l.HeaderBoundary;
    const int fby = l.FixedBoundaryY;
    const int gbx = l.GridBoundaryX;
    const int gby = l.GridBoundaryY;
    const int headerFirst = ::CalcHeaderCol(m, FTopLeft.X);
    const int headerCount = HeaderColCount(m);
    const QColor black(Qt::black);
    const QColor lineColor = (FColor.rgb() & 0xFFFFFF) == 0xC0C0C0 ? QColor(0x80, 0x80, 0x80) : QColor(0xC0, 0xC0, 0xC0);
    const bool fv = FOptions.Contains(goFixedVertLine);
    const bool fh = FOptions.Contains(goFixedHorzLine);
    const bool active = IsActiveControl();
    const TGridRect sel = Selection();

    auto zone = [](TQivColKind ck, TQivRowKind rk, int firstCol, int colLimit, int firstRow, int rowLimit, int left,
                   int top, int right, int bottom) {
        TQivPaintZone z;
        z.ColKind = ck;
        z.RowKind = rk;
        z.FirstCol = firstCol;
        z.ColLimit = colLimit;
        z.FirstRow = firstRow;
        z.RowLimit = rowLimit;
        z.Left = z.LineLeft = left;
        z.Top = top;
        z.Right = right;
        z.Bottom = bottom;
        return z;
    };
    const TQivPaintZone headerFixed = zone(ckHeader, rkHeader, 0, FFixedCols, 0, 1, ib, 0, fbx, hb);
    const TQivPaintZone headerScroll = zone(ckHeader, rkHeader, headerFirst, headerCount, 0, 1, fbx, 0, gbx, hb);
    const TQivPaintZone headerIndicator = zone(ckIndicator, rkHeader, 0, 1, 0, 1, 0, 0, ib, hb);
    const TQivPaintZone indicatorFixed = zone(ckIndicator, rkNormal, 0, 1, 0, FFixedRows, 0, hb, ib, fby);
    const TQivPaintZone indicatorScroll = zone(ckIndicator, rkNormal, 0, 1, FTopLeft.Y, FRowCount, 0, fby, ib, gby);
    TQivPaintZone fixedRowsScroll = zone(ckNormal, rkNormal, FTopLeft.X, FColCount, 0, FFixedRows, fbx, hb, gbx, fby);
    const TQivPaintZone fixedRowsFixed = zone(ckNormal, rkNormal, 0, FFixedCols, 0, FFixedRows, ib, hb, fbx, fby);
    const TQivPaintZone fixedColsScroll =
        zone(ckNormal, rkNormal, 0, FFixedCols, FTopLeft.Y, FRowCount, ib, fby, fbx, gby);
    TQivPaintZone data = zone(ckNormal, rkNormal, FTopLeft.X, FColCount, FTopLeft.Y, FRowCount, fbx, fby, gbx, gby);

    // Grid lines.
    DrawZoneLines(p, m, headerFixed, fv, fh && (FHeaderPeriod == 1 || FFixedRows == 0), black, FFixedColor);
    DrawZoneLines(p, m, headerScroll, fv, fh, black, FFixedColor);
    DrawZoneLines(p, m, headerIndicator, fv, fh && FHeaderPeriod == 1, black, FFixedColor);
    DrawZoneLines(p, m, indicatorFixed, fv, fh, black, FFixedColor);
    DrawZoneLines(p, m, indicatorScroll, fv, fh, black, FFixedColor);
    DrawZoneLines(p, m, fixedRowsScroll, fv, fh, black, FFixedColor);
    DrawZoneLines(p, m, fixedRowsFixed, fv, fh, black, FFixedColor);
    DrawZoneLines(p, m, fixedColsScroll, fv, fh, black, FFixedColor);
    DrawZoneLines(p, m, data, FOptions.Contains(goVertLine), FOptions.Contains(goHorzLine), lineColor, FColor);

    // Cells. The scrollable cells below the header shift by the pixel offset
    // of a single-column grid; the lines above stay put.
    const TQivGridDrawState fixedFlag{gdFixed};
    const TQivGridDrawState headerFlags{gdFixed, gdHeader};
    DrawZoneCells(p, ARegion, m, headerFixed, FFixedColor, headerFlags, true, sel, active);
    DrawZoneCells(p, ARegion, m, headerScroll, FFixedColor, headerFlags, true, sel, active);
    DrawZoneCells(p, ARegion, m, headerIndicator, FFixedColor, {gdFixed, gdHeader, gdIndicator}, true, sel, active);
    DrawZoneCells(p, ARegion, m, indicatorFixed, FFixedColor, {gdFixed, gdIndicator}, false, sel, active);
    DrawZoneCells(p, ARegion, m, indicatorScroll, FFixedColor, {gdFixed, gdIndicator}, true, sel, active);
    DrawZoneCells(p, ARegion, m, fixedRowsFixed, FFixedColor, fixedFlag, FHeaderPeriod == 1, sel, active);
    const bool shifted = FColOffset != 0;
    if (shifted) {
        p.save();
        p.setClipRect(QRect(fbx, 0, std::max(0, m.ClientWidth - fbx), m.ClientHeight), Qt::IntersectClip);
        fixedRowsScroll.Left -= FColOffset;
        data.Left -= FColOffset;
    }
    DrawZoneCells(p, ARegion, m, fixedRowsScroll, FFixedColor, fixedFlag, true, sel, active);
    if (shifted)
        p.restore();
    DrawZoneCells(p, ARegion, m, fixedColsScroll, FFixedColor, fixedFlag, true, sel, active);
    if (shifted) {
        p.save();
        p.setClipRect(QRect(fbx, 0, std::max(0, m.ClientWidth - fbx), m.ClientHeight), Qt::IntersectClip);
    }
    DrawZoneCells(p, ARegion, m, data, FColor, {}, true, sel, active);
    if (shifted)
        p.restore();

    // Footer band, pinned to the bottom of the client area.
    if (FFooterRowCount > 0) {
        const int top = m.ClientHeight - l.FooterHeight;
        const int bottom = m.ClientHeight;
        const int cellTop = top + m.ColLineWidth;
        TQivPaintZone footFixed = zone(ckNormal, rkFooter, 0, FFixedCols, 0, FFooterRowCount, ib, top, fbx, bottom);
        TQivPaintZone footIndicator = zone(ckIndicator, rkFooter, 0, 1, 0, FFooterRowCount, 0, top, ib, bottom);
        TQivPaintZone footScroll =
            zone(ckNormal, rkFooter, FTopLeft.X, FColCount, 0, FFooterRowCount, fbx, top, gbx, bottom);
        DrawZoneLines(p, m, footFixed, fv, fh, black, FFixedColor);
        DrawZoneLines(p, m, footIndicator, fv, fh, black, FFixedColor);
        DrawZoneLines(p, m, footScroll, fv, fh, black, FFixedColor);
        footFixed.Top = footIndicator.Top = footScroll.Top = cellTop;
        DrawZoneCells(p, ARegion, m, footFixed, FFixedColor, {gdFixed, gdFooter}, true, sel, active);
        DrawZoneCells(p, ARegion, m, footIndicator, FFixedColor, {gdFixed, gdFooter, gdIndicator}, true, sel, active);
        if (shifted) {
            p.save();
            p.setClipRect(QRect(fbx, 0, std::max(0, m.ClientWidth - fbx), m.ClientHeight), Qt::IntersectClip);
            footScroll.Left -= FColOffset;
        }
        DrawZoneCells(p, ARegion, m, footScroll, FFixedColor, {gdFixed, gdFooter}, true, sel, active);
        if (shifted)
            p.restore();
    }

    // Focus frame around a row selection.
    if (FOptions.Contains(goRowSelect) && FDefaultDrawing && active) {
        const QRect r = GridBoxRect(m, l, sel);
        if (!r.isEmpty()) {
            p.save();
            p.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.restore();
        }
    }

    // The area beyond the last column and below the last row.
    if (gbx < m.ClientWidth)
        p.fillRect(QRect(gbx, 0, m.ClientWidth - gbx, m.ClientHeight), FFixedColor);
    if (gby < l.GridExtentY)
        p.fillRect(QRect(0, gby, m.ClientWidth, l.GridExtentY - gby), FFixedColor);

    DrawMarks(p);
}
