#pragma once
// The program's start-up and shut-down. The classes of the model and the
// window kinds are registered first; then the application gets its title,
// data folder and version, a splash window shows while the data modules and
// the main window are made in a fixed order (units of measure, the main
// action module with the project manager, the plan action module, the main
// window, the image and classifier modules), and the splash goes. Shut-down
// frees them in reverse and hands the diagnostic report to the user when the
// program ends with an error before its main window was ever shown.
//
// A failing creation handler shows its message and start-up goes on; a
// failure while an object itself is made ends start-up with exit code 1.

#include <QString>

#include <functional>
#include <memory>

class QTranslator;
class TMainDataModule;
class TMainPlanForm;
class TdmPlanActions;

// The product title; the main window shows it up to its first comma.
QString ProgramProductTitle();

// Registers the persistent classes, the family sets, the window kinds, the
// expand rules and the version object; may be called more than once.
void InitProgramUnits();

struct TStartUpOptions {
    // The data folder of the INI files; empty: the user's one.
    QString DataFolder;
    bool ShowSplash = true;
    // Called with the name of each object before it is made ("dmOKEI",
    // "MainDataModule", "dmPlanActions", "MainPlanForm", "dmGraphImage",
    // "dmImage", "dmInput"); what it raises is a failure to make that object.
    std::function<void(const QString &Name)> BeforeCreate;
};

class TProgramStartUp
{
public:
    explicit TProgramStartUp(TStartUpOptions Options = {});
    // Finish(0) when Finish was not called.
    ~TProgramStartUp();

    // Runs the start-up up to the message loop; false when it ended early.
    bool Start();
    TMainPlanForm *MainWindow() const { return FForm; }
    TMainDataModule *MainActions() const { return FMain.get(); }
    TdmPlanActions *PlanActions() const { return FPlan.get(); }
    // Shuts down: frees the window, the modules and the project manager,
    // stores the precision and ends the application data. Answers ExitCode.
    int Finish(int ExitCode);

private:
    void Create(const QString &Name, const std::function<void()> &Make);

    TStartUpOptions FOptions;
    std::unique_ptr<TMainDataModule> FMain;
    std::unique_ptr<TdmPlanActions> FPlan;
    TMainPlanForm *FForm = nullptr;
    std::unique_ptr<QTranslator> FQtTranslation;
    std::unique_ptr<QTranslator> FQtGaps;
    bool FFinished = false;
    bool FStarted = false;
};

// The whole program: the application, start-up, message loop, shut-down.
int RunProgram(int argc, char **argv);
