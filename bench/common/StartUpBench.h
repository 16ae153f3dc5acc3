#pragma once
// Starting the program's main window offscreen through every start-up step
// (registrations, the data modules, the project manager with the global
// information file, the window with its menus and toolbars) to its first
// idle pass, and its baseline: a bare main window with a multi-document
// area, shown. Shutting down is left out of both figures.

#include "shell/UserDataFolders.h"
#include "mainwindow/ui/MainForms.h"
#include "mainwindow/ui/ProgramStartUps.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace StartUpBench {

inline void BareMainWindow(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<QMainWindow> holder;
        state.ResumeTiming();
        QMainWindow &window = holder.emplace();
        auto *area = new QMdiArea(&window);
        window.setCentralWidget(area);
        window.resize(1024, 720);
        window.show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        window.close();
        state.ResumeTiming();
    }
}

inline void ProgramMainWindow(benchmark::State &state)
{
    QTemporaryDir dir;
    SetUserDataFolder(dir.path());
    TStartUpOptions options;
    options.DataFolder = dir.path();
    options.ShowSplash = false;
    for (auto _ : state) {
        TProgramStartUp startUp(options);
        if (!startUp.Start()) {
            state.SkipWithError("start-up failed");
            break;
        }
        QCoreApplication::processEvents();
        startUp.MainWindow()->AppIdle();
        // Shutting down (which writes the settings) is not part of the start.
        state.PauseTiming();
        startUp.Finish(0);
        state.ResumeTiming();
    }
    SetUserDataFolder(QString());
}

} // namespace StartUpBench
