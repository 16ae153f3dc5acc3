#pragma once
// The main() of a benchmark program that needs widgets: an offscreen
// QApplication in test mode, the benchmarks run into a FigureReporter, and
// the program's closing lines written from its figures.

#include "common/BenchSupport.h"

#include <QApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

namespace BenchMain {

// Silent answers every message with its default while the benchmarks run;
// Run runs them into the reporter; Closing gets the reporter once they have
// all run, before the shutdown.
template <class Runner, class ClosingLines>
int RunOffscreenWith(int argc, char **argv, bool Silent, Runner &&Run, ClosingLines &&Closing)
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
    Run(reporter);
    Closing(reporter);
    benchmark::Shutdown();
    return 0;
}

// Every benchmark the command line selects, once, in the order of registration.
template <class ClosingLines>
int RunOffscreen(int argc, char **argv, bool Silent, ClosingLines &&Closing)
{
    return RunOffscreenWith(
        argc, argv, Silent, [](FigureReporter &reporter) { benchmark::RunSpecifiedBenchmarks(&reporter); },
        std::forward<ClosingLines>(Closing));
}

} // namespace BenchMain
