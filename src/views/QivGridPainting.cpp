// The grid control: painting its zones (indicator, header columns and rows,
// cells, footers), their lines and the indicator pictures.

#include "views/QivCustomGrid.h"

#include "views/QivGridBitmaps.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// One zone of the client area as painting walks it: which widths and heights
// its cells take, the range of cells and the pixel area.
enum TQivColKind { ckNormal, ckHeader, ckIndicator };
// Header and footer rows have one height each, whatever their index; rkNormal looks up the row's
// own height. The kind also decides where DrawZoneLines puts the row lines: below the cells, or
// above them in a footer.
enum TQivRowKind { rkNormal, rkHeader, rkFooter };

// PaintGrid builds one for each zone and hands it first to DrawZoneLines, then to DrawZoneCells.
// Left and Top may be moved between the two calls, so that cells start elsewhere than the lines.
struct TQivPaintZone
{
    TQivColKind ColKind = ckNormal;
    TQivRowKind RowKind = rkNormal;
    // Counted in header columns when ColKind is ckHeader and in grid columns when it is ckNormal;
    // an indicator zone has the single column 0.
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

// Width without the trailing line, which the callers add. For ckHeader, c is a header column, and
// the group of LeftCol yields just its visible part.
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

} // namespace

// --- painting ----------------------------------------------------------------------------

void TQivCustomGrid::paintEvent(QPaintEvent *e)
{
    // While updates are locked nothing is painted; the flag records that a paint was skipped.
    if (FUpdateLockCount > 0) {
        FUpdateRePaintPending = true;
        return;
    }
    QPainter p(viewport());
    PaintGrid(p, e->region());
}

// Fills the cache of pictures for the current mark colour. It is cheap to call again, since it
// returns at once while the colour is unchanged and the first picture exists.
void TQivCustomGrid::PrepareBitmaps()
{
    if (FPreparedMarkColor == FMarkColor && !FPrepared[0].isNull())
        return;
    // The choice of key pixel compares k with CURRENTCHECKEDBMP, so it depends on the order of the
    // kinds: the arrow and check pictures must come before the expand boxes. For a picture 11
    // pixels high the keys are (0, 10) and (1, 9).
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
    // Makes the call independent of PaintGrid, which prepares the pictures for its own drawing.
    PrepareBitmaps();
    APainter.drawImage(APos, FPrepared[AExpanded ? TQivGridBitmaps::OUTMINUS : TQivGridBitmaps::OUTPLUS]);
}

// Relies on PaintGrid having called PrepareBitmaps. For a footer, row is a footer index, so it is
// never compared with the current grid row. A row that is neither current nor selected gets no
// picture.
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
    // Centres the picture; max keeps one that is larger than the cell at its left or top edge
    // instead of letting it start outside. A 9-pixel picture in a 15-pixel cell starts 3 pixels
    // in.
    const int x = rect.left() + std::max(0, (rect.width() - img.width()) / 2);
    const int y = rect.top() + std::max(0, (rect.height() - img.height()) / 2);
    p.drawImage(QPoint(x, y), img);
}

// Fills the gaps that DrawZoneCells leaves between cells. Line widths are shared by all zones, so
// a zone whose own line option is off still has the gaps and gets them in offColor, normally the
// background of its cells.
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
        // A header zone has one row, and its line takes the space between HeaderHeight and
        // HeaderBoundary.
        if (z.RowKind == rkHeader) {
            p.fillRect(QRect(left, top + m.HeaderHeight, width, rlw), rowColor);
            return;
        }
        long long y = top;
        if (z.RowKind == rkFooter) {
            // Footer lines lie above their rows, so the first one separates the footer from the
            // grid. PaintGrid therefore moves Top down before it draws the footer cells.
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
    // Whatever is drawn last owns the crossings. Column lines that are off go first, so that their
    // background colour does not cut gaps into visible row lines.
    if (colOn) {
        rowLines();
        colLines();
    } else {
        colLines();
        rowLines();
    }
}

// Walks the zone's cells and paints those that touch the region. Cells are not clipped to the
// zone: one that starts before Right or Bottom may run past it, and later painting or the widget's
// edge has to cover the rest.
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
        // Skipped rows still have to advance y, or all later rows would land too high.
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
            // The bounding rectangle can enclose areas that are not part of the region, so each
            // cell is tested against the region itself.
            if (!region.intersects(rect))
                continue;
            TQivGridDrawState state = included;
            const int col = indicator ? 0 : c;
            // Header, footer and indicator cells use other row or column numbers than the data, so
            // comparing them with the current cell or the selection would mark wrong ones.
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
                // The focused cell keeps the normal background unless goDrawFocusSelected or
                // goRowSelect is set. Without one of these options, a grid that is not active
                // shows no highlight at all.
                const bool highlight = selected && ((!focused && active) || FOptions.Contains(goDrawFocusSelected) ||
                                                    FOptions.Contains(goRowSelect));
                p.setFont(font());
                p.setPen(highlight ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
                p.fillRect(rect, highlight ? pal.color(QPalette::Highlight) : baseColor);
            }
            // Indicator cells bypass DrawCell; the one in the header gets just its background and
            // edge.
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
                    // Without a top edge, the left edge is drawn upwards across the gap to the
                    // cell above, so that both look like one raised cell. With lines of 1 it
                    // starts 2 pixels higher.
                    const int up = 2 * m.ColLineWidth;
                    p.fillRect(QRect(rect.left(), rect.top() - up, 1, rect.height() + up), edge);
                }
            }
            // With goRowSelect no single cell gets a frame here; PaintGrid draws one around the
            // whole selection.
            if (FDefaultDrawing && focused &&
                !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor)) &&
                !FOptions.Contains(goRowSelect)) {
                p.save();
                p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                // A one-pixel pen draws the right and bottom sides one pixel outside the given
                // rectangle, hence the -1. The frame further down does the same.
                p.drawRect(rect.adjusted(0, 0, -1, -1));
                p.restore();
            }
        }
        y += h + m.RowLineWidth;
    }
}

// Paints in a fixed order, in which later steps cover earlier ones: lines, cells, footer,
// row-selection frame, empty area, marks. The metrics and layout are taken once, so all zones
// agree on their boundaries.
void TQivCustomGrid::PaintGrid(QPainter &APainter, const QRegion &ARegion)
{
    PrepareBitmaps();
    QPainter &p = APainter;
    QPainter *const savedCanvas = FCanvas;
    FCanvas = &p;
    // Puts the previous painter back however the function is left, so that FCanvas does not keep
    // pointing at a painter that is gone, and nested calls get their own one back.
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
    // The usual light grey lines would vanish on a background of that same grey, so a darker one
    // is used there. The mask leaves alpha out of the comparison.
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
        // Both start equal; shifting Left later moves the cells and leaves LineLeft in place.
        z.Left = z.LineLeft = left;
        z.Top = top;
        z.Right = right;
        z.Bottom = bottom;
        return z;
    };
    const TQivPaintZone headerFixed = zone(ckHeader, rkHeader, 0, FFixedCols, 0, 1, ib, 0, fbx, hb);
    // Starts at the header column that contains the first visible column, which may be cut on its
    // left.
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
    // With grouped headers this line takes the fixed colour, so the indicator's header cell merges
    // with the cell below. The indicatorFixed cells are drawn without a top edge.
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
        // Keeps shifted cells off the fixed columns. With fbx 65 and an offset of 30, the cells
        // start at 35 and their first 30 pixels are cut away. Intersecting preserves a clip the
        // painter already has.
        p.setClipRect(QRect(fbx, 0, std::max(0, m.ClientWidth - fbx), m.ClientHeight), Qt::IntersectClip);
        fixedRowsScroll.Left -= FColOffset;
        data.Left -= FColOffset;
    }
    DrawZoneCells(p, ARegion, m, fixedRowsScroll, FFixedColor, fixedFlag, true, sel, active);
    if (shifted)
        p.restore();
    // These cells lie left of fbx, so they have to be drawn while the clip is lifted.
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
        // Equals GridExtentY. The last visible row may reach into this band, so the footer has to
        // be painted after the data cells.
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
        // Must follow the line drawing, which needs Top at the upper edge of the band; the cells
        // start below the first line.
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
        // Gives the visible part of the selection, and an empty rectangle when it is scrolled out
        // of view.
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
    // Stops at the footer band, which is already painted.
    if (gby < l.GridExtentY)
        p.fillRect(QRect(0, gby, m.ClientWidth, l.GridExtentY - gby), FFixedColor);

    // Comes last so that the marks lie on top of everything else.
    DrawMarks(p);
}
