// A wide report written through the document interfaces: 500 body rows of
// 120 periods with 3 columns each (180,500 cells, 26 sub-tables on a budget
// of 14 columns), set up and filled as the export managers do and written
// as a DOCX package and as an RTF file. Beside them, the baseline: the same
// cell texts appended to a byte array. All print cells per second.
#include "plessa/DocxImplement.h"
#include "sorvane/RtfModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRows = 500;
constexpr int kPeriods = 120;
constexpr int kPerPeriod = 3;
constexpr int kCols = 1 + kPeriods * kPerPeriod;

QString CellText(int Row, int Col)
{
    return Col == 0 ? u"Статья %1"_s.arg(Row) : QString::number(Row * 1.25 + Col, 'f', 2);
}

void FillTable(IRTFExport &Export)
{
    TRTFPtr<IRTFTable> table = Export.AddDocument()->AddTable();
    table->SetFontName(u"Arial"_s);
    table->SetFontSize(8);
    table->SetColumnsOnPage(14);
    table->SetFixedCols(1);
    table->SetStdCols(kPeriods);
    table->SetColsPerPeriod(kPerPeriod);
    table->SetFixedRows(1);
    table->SetBodyRows(kRows - 1);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            table->GetCells(r, c)->AddText()->SetText(CellText(r, c));
}

void WriteThroughTheInterfaces(benchmark::State &State)
{
    SetInstalledFontFamilies(QStringList{u"Times New Roman"_s, u"Arial"_s});
    QTemporaryDir folder;
    const QString target = folder.filePath(u"bench.docx"_s);
    for (auto _ : State) {
        TRTFPtr<TDocxExport> exporter(new TDocxExport);
        exporter->SetFileName(target);
        exporter->SetPermission(ptOverWrite);
        exporter->SetAutoShowWord(false);
        FillTable(*exporter.Get());
        if (exporter->Execute() != 0)
            State.SkipWithError("the export failed");
    }
    State.counters["cells/s"] =
        benchmark::Counter(double(kRows) * kCols * double(State.iterations()), benchmark::Counter::kIsRate);
}

void WriteRtfThroughTheInterfaces(benchmark::State &State)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(u"bench.rtf"_s);
    for (auto _ : State) {
        TRTFPtr<TRtfExport> exporter(new TRtfExport({{u"Arial"_s, 2}}));
        exporter->SetFileName(target);
        exporter->SetPermission(ptOverWrite);
        exporter->SetAutoShowWord(false);
        FillTable(*exporter.Get());
        if (exporter->Execute() != 0)
            State.SkipWithError("the export failed");
    }
    State.counters["cells/s"] =
        benchmark::Counter(double(kRows) * kCols * double(State.iterations()), benchmark::Counter::kIsRate);
}

void AppendTheTextsToAByteArray(benchmark::State &State)
{
    for (auto _ : State) {
        QByteArray all;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                all += CellText(r, c).toUtf8();
        benchmark::DoNotOptimize(all.data());
    }
    State.counters["cells/s"] =
        benchmark::Counter(double(kRows) * kCols * double(State.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(WriteThroughTheInterfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteRtfThroughTheInterfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendTheTextsToAByteArray)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
