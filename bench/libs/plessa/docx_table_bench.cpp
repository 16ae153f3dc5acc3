// A wide report written through the document interfaces: 500 body rows of
// 120 periods with 3 columns each (180,500 cells, 26 sub-tables on a budget
// of 14 columns), set up and filled as the export managers do and written
// as a DOCX package and as an RTF file. Beside the package, its baseline: a
// writer that appends the same document.xml bytes into a reserved buffer and
// deflates them at the package's level (common/DocxTableBench.h); beside
// both, the cell texts alone appended to a byte array. All print cells per
// second; the closing line gives the package's ratio to its baseline.
#include "common/BenchSupport.h"
#include "common/DocxTableBench.h"

#include "sorvane/RtfModel.h"

#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using namespace DocxTableBench;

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
    State.counters["cells/s"] = benchmark::Counter(kCells * double(State.iterations()), benchmark::Counter::kIsRate);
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
    State.counters["cells/s"] = benchmark::Counter(kCells * double(State.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(DocxTableBench::WriteThroughTheInterfaces)->Name("WriteThroughTheInterfaces")->Unit(benchmark::kMillisecond);
BENCHMARK(DocxTableBench::DocumentXmlAppendedAndDeflated)
    ->Name("DocumentXmlAppendedAndDeflated")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(WriteRtfThroughTheInterfaces)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendTheTextsToAByteArray)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double docx = reporter.Milliseconds["WriteThroughTheInterfaces"];
    const double alone = reporter.Milliseconds["DocumentXmlAppendedAndDeflated"];
    if (docx > 0 && alone > 0)
        std::printf("\nDOCX of %.0f cells %.0f ms, its document.xml appended and deflated alone %.0f ms: %.2fx "
                    "(goal: at most 3x)\n",
                    kCells, docx, alone, docx / alone);
    benchmark::Shutdown();
    return 0;
}
