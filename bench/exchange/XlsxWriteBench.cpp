// 60,000 cells (1,000 rows of 60 columns, a few styles) written to .xlsx
// through the sheet model, and the same cells written by the writer library
// alone; the goal is the model at most 1.5 times as slow. The paired run
// writes both in every iteration, in turns, and prints the ratio of the two
// times as its counter, so both meet the same state of the machine and of
// the memory allocator.
#include "exchange/ZxExcelExporters.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <ctime>

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 60;

bool WriteThroughTheSheetModel(const QString &File)
{
    TZxExcelExporter exporter;
    exporter.SetFileName(QString());
    TCustomSheet *sheet = exporter.CurrentSheet();
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            IxlCellObject *cell = sheet->GetCellObject(r, c);
            cell->SetPrecision(c % 3);
            cell->SetAsFloat(r * 1.5 + c);
            if (r == 1)
                cell->SetFontBold(true);
        }
    return exporter.WriteWorkbook(File).isEmpty();
}

bool WriteWithTheLibraryAlone(const QByteArray &File)
{
    lxw_workbook *book = workbook_new(File.constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    lxw_format *formats[3];
    for (int p = 0; p < 3; ++p) {
        formats[p] = workbook_add_format(book);
        format_set_num_format(formats[p], p == 0 ? "0" : p == 1 ? "0.0" : "0.00");
    }
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), (r + 1) * 1.5 + c + 1,
                                   r == 0 ? bold : formats[(c + 1) % 3]);
    return workbook_close(book) == LXW_NO_ERROR;
}

void ThroughTheSheetModel(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state)
        if (!WriteThroughTheSheetModel(file))
            state.SkipWithError("write failed");
}
BENCHMARK(ThroughTheSheetModel)->Unit(benchmark::kMillisecond);

void WriterLibraryAlone(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray file = folder.filePath(QStringLiteral("raw.xlsx")).toUtf8();
    for (auto _ : state)
        if (!WriteWithTheLibraryAlone(file))
            state.SkipWithError("write failed");
}
BENCHMARK(WriterLibraryAlone)->Unit(benchmark::kMillisecond);

// Both ways in each iteration, the first of them changing every time; the
// counters give each way's mean processor time and their ratio. Processor
// time, not wall time, so that other work on the machine does not tilt it.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void ModelAgainstLibrary(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString modelFile = folder.filePath(QStringLiteral("bench.xlsx"));
    const QByteArray libraryFile = folder.filePath(QStringLiteral("raw.xlsx")).toUtf8();
    double model = 0, library = 0;
    bool modelFirst = true;
    for (auto _ : state) {
        const auto timed = [](double &Sum, auto Write) {
            const double start = ThreadSeconds();
            const bool ok = Write();
            Sum += ThreadSeconds() - start;
            return ok;
        };
        const auto viaModel = [&] { return timed(model, [&] { return WriteThroughTheSheetModel(modelFile); }); };
        const auto viaLibrary = [&] { return timed(library, [&] { return WriteWithTheLibraryAlone(libraryFile); }); };
        const bool ok = modelFirst ? viaModel() && viaLibrary() : viaLibrary() && viaModel();
        if (!ok)
            state.SkipWithError("write failed");
        modelFirst = !modelFirst;
    }
    const double n = double(state.iterations());
    state.counters["model_cpu_ms"] = model * 1000 / n;
    state.counters["library_cpu_ms"] = library * 1000 / n;
    state.counters["ratio"] = library > 0 ? model / library : 0;
}
BENCHMARK(ModelAgainstLibrary)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
