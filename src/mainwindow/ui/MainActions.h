#pragma once
// The two action modules of the main window: the main module (variant,
// data, settings, directory, window, help and toolbar commands) and the plan
// module (the plan menus). Each command is one row of a table: its name,
// caption, hint ("short|long": the short part is the tool tip, the long part
// goes to the status bar), shortcut, help context, execute handler and update
// rule. One QAction is made per row. A row without an execute handler is a
// command this program keeps hidden and disabled; a row without an update
// rule is shown and enabled whatever the current variant is.
//
// Update rules read only the current variant (the project manager's last
// entry). The main window runs them while the program is idle, before a menu
// drops down and before a shortcut fires; a command that is disabled then
// does not run.

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <span>

class QAction;
class QWidget;
class TProject;

// Process-wide flags that the toolbar commands toggle and the main window
// shows: whether the precision toolbar is on (read from Settings.ini, false
// until then) and whether the toolbar "Инструменты" is shown (true at start,
// not stored).
extern bool PrecisionBarEnabled;
extern bool ToolBarVisible;

// The property of an action that holds its help context number.
inline constexpr char kHelpContextProperty[] = "HelpContext";

// A command that may fail: its error is shown (a silent abort shows nothing)
// and false answered; the program goes on.
bool RunGuarded(const std::function<void()> &Command);

struct TActionRow {
    const char *List;          // the action list the command belongs to
    const char *Name;
    const char16_t *Caption;   // null: no caption (a toolbar button)
    const char16_t *Hint;      // null: none
    const char *Shortcut;      // null: none
    int HelpContext;
    void (*Execute)();
    void (*Update)(QAction *Action, TProject *V);
};

class TActionModule : public QObject
{
public:
    TActionModule(std::span<const TActionRow> Rows, QObject *Parent);

    // The action of a row; null for a name that is not a row here.
    QAction *Action(const QString &Name) const { return FActions.value(Name); }
    const TActionRow *Row(const QString &Name) const;
    // The actions of one list, in table order.
    QList<QAction *> ListActions(const char *List) const;
    std::span<const TActionRow> Rows() const { return FRows; }
    // Runs the update rule of one action / of every action of the module.
    void UpdateAction(QAction *Action) const;
    void UpdateAll() const;
    // The current variant: the project manager's, null without one.
    static TProject *GetCurrentProject();

private:
    std::span<const TActionRow> FRows;
    QHash<QString, QAction *> FActions;
    QHash<QAction *, const TActionRow *> FRowOf;
};

// The main action module; making it makes the single project manager.
class TMainDataModule : public TActionModule
{
public:
    explicit TMainDataModule(QObject *Parent = nullptr);
    ~TMainDataModule() override;
};

class TdmPlanActions : public TActionModule
{
public:
    explicit TdmPlanActions(QObject *Parent = nullptr);
    ~TdmPlanActions() override;
};

// The modules of the running program; null before they are made and after.
TMainDataModule *MainDataModule();
TdmPlanActions *dmPlanActions();

// The tables themselves (tests read them).
std::span<const TActionRow> MainActionRows();
std::span<const TActionRow> PlanActionRows();

// The About command: the About box over the main window.
void ShowAboutProgram();
