// 60,000 cells (1,000 rows of 60 columns, a few styles) written to .xlsx
// through the sheet model, and the same cells written by the writer library
// alone; compare the two times (goal: the model at most 1.5 times as slow).
#include "exchange/ZxExcelExporters.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 60;

void ThroughTheSheetModel(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) {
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
        if (!exporter.WriteWorkbook(file).isEmpty())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(ThroughTheSheetModel)->Unit(benchmark::kMillisecond);

void WriterLibraryAlone(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray file = folder.filePath(QStringLiteral("raw.xlsx")).toUtf8();
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(file.constData());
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
        if (workbook_close(book) != LXW_NO_ERROR)
            state.SkipWithError("write failed");
    }
}
BENCHMARK(WriterLibraryAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
