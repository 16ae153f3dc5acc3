// Painting and scrolling the grid control at the size of a large window:
// 2,000 rows and 360 columns in period groups of three, indicator, header and
// footer bands, painted into an image. The baseline paints the same visible
// cells straight onto the image without the grid, in the same run.
#include "views/QivDrawGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int kRows = 2000;
constexpr int kCols = 361; // the name column and 360 data columns
constexpr QSize kClient(1280, 800);

// Texts the owner would draw, made once so that the figures measure painting.
const std::array<QString, 100> &Texts()
{
    static const std::array<QString, 100> texts = [] {
        std::array<QString, 100> t;
        for (int i = 0; i < 100; ++i)
            t[static_cast<size_t>(i)] = QStringLiteral("%1 234,%2").arg(i).arg(i % 100, 2, 10, QLatin1Char('0'));
        return t;
    }();
    return texts;
}

void DrawText(QPainter &p, const QRect &rect, int col, int row)
{
    p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignRight,
               Texts()[static_cast<size_t>((col * 7 + row) % 100)]);
}

std::unique_ptr<TQivDrawGrid> LargeGrid()
{
    auto grid = std::make_unique<TQivDrawGrid>();
    grid->SetColCount(kCols);
    grid->SetRowCount(kRows);
    grid->SetHeaderPeriod(3);
    grid->SetShowIndicator(true);
    grid->SetColWidths(0, 180);
    grid->SetOptions(grid->Options() + TQivGridOptions{goThumbTracking});
    for (int r = 1; r < kRows; r += 7)
        grid->SetSelectedRows(r, true);
    grid->OnDrawCell = [](TQivCustomGrid *g, int c, int r, const QRect &rect, TQivGridDrawState) {
        DrawText(*g->Canvas(), rect, c, r);
    };
    grid->resize(kClient);
    grid->show();
    QApplication::processEvents();
    return grid;
}

void PaintOnce(TQivDrawGrid &grid, QImage &image)
{
    QPainter p(&image);
    grid.PaintGrid(p, QRegion(image.rect()));
}

// The same visible cells painted directly: background, lines and text.
void BM_BaselineDirectPaint(benchmark::State &state)
{
    auto grid = LargeGrid();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const TQivGridMetrics m = grid->Metrics();
    const TQivGridLayout l = CalcGridLayout(m);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        int y = l.FixedBoundaryY;
        for (int r = grid->TopRow(); r < kRows && y < l.GridExtentY; ++r) {
            int x = l.FixedBoundaryX;
            for (int c = grid->LeftCol(); c < kCols && x < m.ClientWidth; ++c) {
                const QRect rect(x, y, m.ColWidth(c), m.RowHeight(r));
                p.fillRect(QRect(rect.right() + 1, y, 1, rect.height()), Qt::lightGray);
                DrawText(p, rect, c, r);
                x += rect.width() + 1;
            }
            p.fillRect(QRect(0, y + m.RowHeight(r), m.ClientWidth, 1), Qt::lightGray);
            y += m.RowHeight(r) + 1;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BaselineDirectPaint)->Unit(benchmark::kMicrosecond);

// A full paint of the grid scrolled to the top-left, the middle and the end.
void BM_PaintGrid(benchmark::State &state)
{
    auto grid = LargeGrid();
    const int where = static_cast<int>(state.range(0));
    grid->SetTopRow(1 + where * (kRows - 60) / 2);
    grid->SetLeftCol(1 + where * (kCols - 30) / 2 / 3 * 3);
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        PaintOnce(*grid, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = double(grid->VisibleColCount()) * grid->VisibleRowCount();
}
BENCHMARK(BM_PaintGrid)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One scroll step (a row down and, every tenth step, a column group right)
// followed by the paint it causes.
void BM_ScrollAndPaint(benchmark::State &state)
{
    auto grid = LargeGrid();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        if (grid->TopRow() >= kRows - 60)
            grid->ScrollBarRequest(Qt::Vertical, scTop);
        grid->ScrollBarRequest(Qt::Vertical, scLineDown);
        if (++step % 10 == 0) {
            if (grid->LeftCol() >= kCols - 40)
                grid->ScrollBarRequest(Qt::Horizontal, scTop);
            grid->ScrollBarRequest(Qt::Horizontal, scLineDown);
        }
        PaintOnce(*grid, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMicrosecond);

// Moving the current cell with the keyboard-level operation: the geometry
// work done per key, without painting.
void BM_MoveCurrentCell(benchmark::State &state)
{
    auto grid = LargeGrid();
    int row = 1;
    for (auto _ : state) {
        row = row >= kRows - 1 ? 1 : row + 1;
        grid->SetRow(row);
    }
}
BENCHMARK(BM_MoveCurrentCell)->Unit(benchmark::kMicrosecond);

// The thumb dragged across the whole vertical range.
void BM_ThumbTrack(benchmark::State &state)
{
    auto grid = LargeGrid();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    int pos = 0;
    for (auto _ : state) {
        pos = (pos + 7) % 128;
        grid->ScrollBarRequest(Qt::Vertical, scTrack, pos);
        PaintOnce(*grid, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ThumbTrack)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
