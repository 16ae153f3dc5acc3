// A window of 500 rows and 120 monthly columns exported to .xlsx through the
// export manager (header, frame, column fitting, the workbook written), and
// the same cells with the same formats and borders written by the writer
// library alone; the closing line gives the ratio (goal: at most 1.5).
#include "common/BenchSupport.h"
#include "core/ExportManagers.h"
#include "core/ExportSettings.h"
#include "exchange/ZxExcelExporters.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

// Times two Google Benchmark loops over one synthetic table and compares them in main.
// WindowRecord describes the table and supplies its rows through a callback;
// ThroughTheExportManager hands that record to the manager and saves the exporter's workbook.
// WriterLibraryAlone repeats the layout with direct libxlsxwriter calls, so a change to the rows,
// values or styles on one side needs the same change on the other. Both read the two sizes below.
constexpr int kRows = 500;
constexpr int kMonths = 120;

TExportInfoStruct WindowRecord()
{
    TExportInfoStruct info;
    InitExportInfo(info);
    info.EICaption = QStringLiteral("Планирование реализации");
    info.EIXLCaption = QStringLiteral("Реализация");
    info.EIFirstFixedName = QStringLiteral("Наименование");
    info.EITimeType = ttMONTH;
    // February 2020 to January 2030 inclusive is 11 + 9 * 12 + 1 = 120 months, so these dates must
    // move together with kMonths.
    info.EIFromTime = EncodeDate(2020, 2, 1);
    info.EIToTime = EncodeDate(2030, 1, 1);
    info.EILookupStep = 1;
    info.EIRange = kMonths;
    info.EIFixedCols = 1;
    info.EIStdCols = kMonths;
    info.EIColCount = 1 + kMonths;
    info.EIFixedRows = 1;
    info.EIOnFillBody = [](TExportMaster *M) {
        for (int r = 0; r < kRows; ++r) {
            TExportReflector *row = M->AddExport();
            row->SetName(QStringLiteral("Статья затрат %1").arg(r + 1));
            // Levels cycle 0, 1, 2, the same cycle by which the baseline picks its three indented
            // name formats.
            row->SetLevel(r % 3);
            for (int g = 0; g < kMonths; ++g) {
                row->SetDataType(dtCost, g, 0);
                // Ten thousand raw units stand for one, which gives the baseline's figures: r = 0,
                // g = 2 makes 15000 + 20000 = 35000, or 3.5.
                row->SetData(Currency::FromRaw(qint64(r + 1) * 15000 + g * 10000), g + 1, 0);
            }
        }
    };
    return info;
}

void ThroughTheExportManager(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("manager.xlsx"));
    ExportSettings().PrintFlags = 1;
    for (auto _ : state) {
        // The exporter, record and manager are made anew inside the timed loop, so their setup
        // counts. The exporter is declared first because the record points to it, and the record
        // before the manager that receives its address.
        TZxExcelExporter exporter;
        TExportInfoStruct info = WindowRecord();
        info.EIXL = &exporter;
        TSheetExportManager manager;
        manager.Init(&info);
        manager.ExportToExcel();
        // WriteWorkbook answers with a text that is empty on success; saving is part of the
        // measured time.
        if (!exporter.WriteWorkbook(file).isEmpty())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(ThroughTheExportManager)->Unit(benchmark::kMillisecond);

void WriterLibraryAlone(benchmark::State &state)
{
    QTemporaryDir folder;
    const QByteArray file = folder.filePath(QStringLiteral("raw.xlsx")).toUtf8();
    for (auto _ : state) {
        lxw_workbook *book = workbook_new(file.constData());
        lxw_worksheet *ws = workbook_add_worksheet(book, "Реализация");
        lxw_format *caption = workbook_add_format(book);
        format_set_align(caption, LXW_ALIGN_CENTER);
        format_set_align(caption, LXW_ALIGN_VERTICAL_CENTER);
        format_set_border(caption, LXW_BORDER_MEDIUM);
        // Indent belongs to a format, not to a cell, so each level needs its own.
        lxw_format *names[3];
        for (int level = 0; level < 3; ++level) {
            names[level] = workbook_add_format(book);
            format_set_indent(names[level], uint8_t(level));
            format_set_border(names[level], LXW_BORDER_THIN);
        }
        lxw_format *money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00;(#,##0.00)");
        format_set_border(money, LXW_BORDER_THIN);
        worksheet_write_string(ws, 1, 0, "Таблица: Планирование реализации", nullptr);
        worksheet_write_string(ws, 3, 0, "Наименование", caption);
        // The year advances every twelve columns: g = 25 gives 2020 + 2 = 2022.
        for (int g = 0; g < kMonths; ++g)
            worksheet_write_string(ws, 3, lxw_col_t(g + 1), QStringLiteral("март %1 г.").arg(2020 + g / 12).toUtf8().constData(),
                                   caption);
        // Sheet rows count from zero and row 3 holds the headings, so the body fills rows 4 to
        // 503.
        for (int r = 0; r < kRows; ++r) {
            worksheet_write_string(ws, lxw_row_t(r + 4), 0, QStringLiteral("Статья затрат %1").arg(r + 1).toUtf8().constData(),
                                   names[r % 3]);
            for (int g = 0; g < kMonths; ++g)
                worksheet_write_number(ws, lxw_row_t(r + 4), lxw_col_t(g + 1), (r + 1) * 1.5 + g, money);
        }
        // Widths are constants here; no text is measured.
        worksheet_set_column(ws, 0, 0, 30, nullptr);
        worksheet_set_column(ws, 1, kMonths, 12, nullptr);
        worksheet_repeat_rows(ws, 3, 3);
        worksheet_repeat_columns(ws, 0, 0);
        // Closing assembles the file and frees the workbook with its sheets and formats, so it
        // must stay in the timed loop and come last.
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
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the function names that BENCHMARK registers; renaming a function means changing
    // its key too.
    const double manager = reporter.Milliseconds["ThroughTheExportManager"];
    const double raw = reporter.Milliseconds["WriterLibraryAlone"];
    // Both times must be positive, which also keeps the division from a zero divisor.
    if (manager > 0 && raw > 0)
        std::printf("\n%d rows x %d months: through the export manager %.1f ms, writer library alone %.1f ms, "
                    "ratio %.2f (goal: at most 1.5)\n",
                    kRows, kMonths, manager, raw, manager / raw);
    benchmark::Shutdown();
    return 0;
}
