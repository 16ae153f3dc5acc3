// Starting the program's main window offscreen through every start-up step
// (registrations, the data modules, the project manager with the global
// information file, the window with its menus and toolbars) to its first
// idle pass; the baseline in the same run is a bare main window with a
// multi-document area, shown. Shutting down is left out of both figures.
#include "common/BenchMain.h"
#include "common/BenchSupport.h"
#include "common/StartUpBench.h"

#include "core/AppConfig.h"
#include "core/MessageService.h"
#include "shell/ReferenceFolders.h"

#include <QTemporaryDir>

#include <cstdio>

namespace {

void BM_BareMainWindow(benchmark::State &state) { StartUpBench::BareMainWindow(state); }
BENCHMARK(BM_BareMainWindow)->Unit(benchmark::kMillisecond);

void BM_ProgramMainWindow(benchmark::State &state) { StartUpBench::ProgramMainWindow(state); }
BENCHMARK(BM_ProgramMainWindow)->Unit(benchmark::kMillisecond);

// The same without the global information file: what reading it costs.
void BM_ProgramMainWindowWithoutGlobalInfo(benchmark::State &state)
{
    QTemporaryDir templates;
    SetTemplatesFolder(templates.path());
    ScriptedSilence silence;
    BM_ProgramMainWindow(state);
    SetTemplatesFolder(QString());
}
BENCHMARK(BM_ProgramMainWindowWithoutGlobalInfo)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain::RunOffscreen(argc, argv, false, [](FigureReporter &reporter) {
        const double bare = reporter.Milliseconds["BM_BareMainWindow"];
        const double program = reporter.Milliseconds["BM_ProgramMainWindow"];
        const double withoutInfo = reporter.Milliseconds["BM_ProgramMainWindowWithoutGlobalInfo"];
        if (bare > 0 && program > 0)
            std::printf("\nprogram main window %.2f ms (%.2f ms without the global information file), bare main "
                        "window %.2f ms: %.2fx (goal: within 2x)\n",
                        program, withoutInfo, bare, program / bare);
    });
}
