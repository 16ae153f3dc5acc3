#pragma once
// The main() of a benchmark program that needs widgets: an offscreen
// QApplication in test mode, the benchmarks run into a FigureReporter, and
// the program's closing lines written from its figures.

#include "common/BenchSupport.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <optional>

namespace BenchMain {

// Silent answers every message with its default while the benchmarks run;
// Closing gets the reporter once they have all run, before the shutdown.
template <class ClosingLines>
int RunOffscreen(int argc, char **argv, bool Silent, ClosingLines &&Closing)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::optional<ScriptedSilence> silence;
    if (Silent)
        silence.emplace();
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Closing(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchMain
