#pragma once
// The main window: the multi-document frame in which every data window of
// every open variant lives, with the main menu, the toolbar "Инструменты",
// the precision toolbar "Округление" and a status bar of four panels. Every
// menu entry and toolbar button is a command of the two action modules
// (MainActions.h); the window itself shows and hides menus, refreshes its
// caption, toolbars and status bar whenever the project manager raises its
// change event, and asks the project manager whether the program may end.
//
// Each step of the window's creation is guarded on its own: a step that
// fails (a missing or damaged global information file above all) shows its
// message and the later steps still run, so the window always comes up with
// its precision toolbar, idle update and change subscription.

#include "core/CmdTargets.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <vector>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSpinBox;
class QToolBar;
class QToolButton;
class TActionModule;
class TMainDataModule;
class TProject;
class TdmPlanActions;
struct TRecentProject;

// The section and keys of the precision toolbar's place in Settings.ini.
inline constexpr char kPrecisionWndSection[] = "POSITION_PRECISION_WND";

class TMainPlanForm : public QMainWindow
{
public:
    // The action modules must exist; the window binds its menus to them.
    TMainPlanForm(TMainDataModule *MainActions, TdmPlanActions *PlanActions, QWidget *Parent = nullptr);
    ~TMainPlanForm() override;

    // The creation steps, each guarded on its own.
    void FormCreate();

    // ---- refresh ----
    void UpdateMenus();
    void UpdateFrame();
    void UpdateStatusBar();
    void ProjectManagerChanged();
    // The idle update: every command's rule, then the problems button.
    void AppIdle();
    void FillRecentMenu(const std::vector<TRecentProject> &List);

    // ---- precision toolbar ----
    void LoadPrecisionBarPlace();
    void SavePrecisionBarPlace();
    void PrecisionToControls();

    // ---- parts (tests and the action modules read them) ----
    QMdiArea *MdiArea() const { return FArea; }
    QMenu *Menu(const QString &Name) const;
    QToolBar *ToolBar() const { return FToolBar; }
    QToolBar *PrecisionBar() const { return FPrecisionBar; }
    // The edits of the precision toolbar are made when the bar is first
    // shown or an edit is first asked for.
    QSpinBox *PrecisionEdit(int Index);
    QLabel *StatusPanel(int Index) const { return FPanels[size_t(Index)]; }
    QProgressBar *TransferBar() const { return FTransfer; }
    QToolButton *ProblemsButton() const { return FProblemsButton; }
    QAction *ProblemsContainer() const { return FProblemsContainer; }
    QAction *Command(const QString &Name) const;

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    // The window's end of the private messages sent or posted to it.
    class TTarget : public TCmdTarget
    {
    public:
        explicit TTarget(TMainPlanForm *Form) : FForm(Form) {}
        const char *ClassName() const override { return "TMainPlanForm"; }

    protected:
        bool HandleMessage(TMessage &M) override;

    private:
        TMainPlanForm *FForm;
    };

    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    QMenu *AddMenu(const QString &Name, const QString &Caption);
    void AddCommands(QMenu *Menu, TActionModule *Module, std::initializer_list<const char *> Names);
    void RunUpdates(const QList<QAction *> &Actions);
    void ShowManagerMessage(const QString &Text);
    void PrecisionBarVisibleChange(bool Visible);
    void DockPrecisionBar(int DocTo);
    void CreatePrecisionEdits();
    int PrecisionBarDocking() const;
    void FillWindowMenu();
    void SaveGlobalItems();

    TMainDataModule *FMain;
    TdmPlanActions *FPlan;
    TTarget FTarget;
    QMdiArea *FArea = nullptr;
    QToolBar *FToolBar = nullptr;
    QToolBar *FPrecisionBar = nullptr;
    std::array<QSpinBox *, 8> FPrecisionEdits{};
    std::array<QLabel *, 3> FPanels{};
    // The window whose hints panel 0 may show.
    QPointer<QMdiSubWindow> FHintWindow;
    QProgressBar *FTransfer = nullptr;
    QToolButton *FProblemsButton = nullptr;
    QAction *FProblemsContainer = nullptr;
    QToolButton *FOpenButton = nullptr;
    QMenu *FRecentMenu = nullptr;
    QMenu *FRecentEntries = nullptr;
    QList<QMenu *> FMenus;
    QPointer<QObject> FDispatcher;
    bool FUpdatingFrame = false;
    bool FClosing = false;
    bool FShownOnce = false;
};

// The main window of the running program; null before it is made and after.
TMainPlanForm *MainPlanForm();
