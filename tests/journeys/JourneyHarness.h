#pragma once
// The journeys: the whole program started as the user starts it, offscreen,
// with the real libraries beside the test program (the build's bin folder),
// the shipped reference files and the message windows the program shows; the
// user's data in a fresh folder of each journey. A journey drives only the
// menus, dialogs, keys and clicks; it reads the model only to check results.
//
//   JourneyTest: the program started in SetUp (StartProgram), finished in
//     TearDown; Choose({"Вариант", "Новый ..."}) drops a menu down and clicks
//     an entry by the text the user reads.
//   ModalPilot: every modal window that shows is handed to the next driver
//     queued for it; one nobody expected is recorded as a failure with its
//     text and cancelled, so a journey never hangs on a dialog. A driver
//     queues the driver of a nested window before the click that opens it:
//
//       pilot.Next("TOrgMgrDlg", [this](QWidget *list) {
//           pilot.Next("TEditOrgDlg", [](QWidget *card) {
//               TypeInto(FieldLabelled(card, "Краткое:"), "ООО \"Вектор\"");
//               ClickButton(card, "OK");
//           });
//           ClickButton(list, "Добавить...");
//           ClickButton(list, "OK");
//       });
//       Choose({"Вариант", "Менеджер предприятий ..."});
//       ASSERT_TRUE(pilot.WaitDone());
//
//     A dialog class without its own meta-object is checked as "QDialog";
//     messages are "QMessageBox" (pilot.Answer("Да") clicks a button).

#include "common/GridKeys.h"
#include "common/ModalDrivers.h"
#include "common/QtPrinters.h"

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMdiSubWindow;
class TMainPlanForm;
class TProgramStartUp;
class TProject;
class TProjectManager;
class TQivCustomGrid;
class TMessageService;

// How long the harness waits for what an action brings about (a modal
// window driven to its end, the variant a command makes or opens, the window
// that comes up with it). Waits end as soon as the thing is there; the limit
// is generous for a busy machine, where the program may be many times slower.
inline constexpr int kJourneyPatienceMs = 60000;

// Set for a second copy of the program that a journey starts: the folder of
// the first copy's user data, which the second one works on too.
inline constexpr const char *kFirstCopyRootVariable = "DRAVENT_FIRST_COPY_ROOT";

// What a journey saw of a modal window.
struct TSeenModal {
    QString Class;    // the class name of its meta-object
    QString Title;    // its window title
    QString Text;     // the message of a message window, else empty
    bool Expected = false;
};

// The text a message window shows: a message box's or the program's own
// message form's; empty for another window.
QString MessageTextOf(QWidget *Window);
// The visible widgets of a window, one a line: class, object name, text (for
// a failure message when a journey does not find what it looks for).
QString DescribeWindow(QWidget *Window);
// The field a label of that caption (accelerator marks left out) names as
// its buddy; null, with a failure, when there is none.
QWidget *FieldLabelled(QWidget *Window, const QString &Caption);
// Gives the field its focus and types the text into it.
void TypeInto(QWidget *Field, const QString &Text);
// Gives the field its focus and sends it a key.
void KeyInto(QWidget *Field, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
// A button of a window by its caption with the accelerator marks left out.
QAbstractButton *ButtonCaptioned(QWidget *Window, const QString &Caption);
// Clicks that button; false (and a failure) when there is none.
bool ClickButton(QWidget *Window, const QString &Caption);
// A caption without its accelerator marks ("&Открыть ..." reads "Открыть ...").
QString PlainCaption(const QString &Caption);

class ModalPilot
{
public:
    using Driver = std::function<void(QWidget *)>;

    ModalPilot();
    ~ModalPilot();
    ModalPilot(const ModalPilot &) = delete;
    ModalPilot &operator=(const ModalPilot &) = delete;

    // Queues a driver for the next modal window to show; ClassName (the
    // meta-object's, e.g. "QMessageBox", "TVarOpenDlg") is checked when given.
    // A window the driver leaves open is cancelled.
    void Next(const QString &ClassName, Driver Drive);
    // The next modal window is a message: its text is recorded and the button
    // of that caption clicked.
    void Answer(const QString &ButtonCaption);
    // Queued drivers that have not run yet.
    int Pending() const { return int(m_queue.size()); }
    // Forgets the queued drivers (for a window that may or may not show).
    void DropPending() { m_queue.clear(); }
    // Runs the event loop until every queued driver ran (at most Ms).
    bool WaitDone(int Ms = kJourneyPatienceMs);
    const QList<TSeenModal> &Seen() const { return m_seen; }
    // The texts of the messages seen, in order.
    QStringList Messages() const;
    void ClearSeen() { m_seen.clear(); }

private:
    struct TStep {
        QString ClassName;
        Driver Drive;
    };
    // A modal window as it showed: one that went again, or was freed, before
    // the pilot looked (a progress window the program shows while it works)
    // still takes its place in the queue when the next driver names it.
    struct TShown {
        QPointer<QWidget> Window;    // null once it is freed
        const QMetaObject *Meta;
        TSeenModal Seen;
    };
    void Poll();
    void Schedule();
    void Showed(QWidget *Window);
    bool Take(TSeenModal Seen, QWidget *Window);

    std::deque<TStep> m_queue;
    QList<TSeenModal> m_seen;
    QList<QPointer<QWidget>> m_handled;
    std::vector<TShown> m_shown;
    std::unique_ptr<QObject> m_watch;
    std::shared_ptr<bool> m_alive;
};

class JourneyTest : public ::testing::Test
{
protected:
    JourneyTest();
    ~JourneyTest() override;
    void SetUp() override;
    void TearDown() override;

    // Starts the program over the journey's data folder (again after a
    // QuitProgram); the main window when it came up.
    TMainPlanForm *StartProgram();
    // Ends the program through "Вариант" / "Выход"; the messages it asks are
    // answered by what the pilot has queued.
    void QuitProgram();
    // Lets the program go idle, as between two user actions.
    void Idle();
    // Lets the program go idle again and again until Condition holds (at most
    // Ms); whether it held.
    bool IdleUntil(const std::function<bool()> &Condition, int Ms = kJourneyPatienceMs);

    // Drops the menu of the bar down with a click and clicks the entry the
    // path names (submenus on the way are opened by clicks too), by the text
    // the user reads without the accelerator marks. False, with a failure,
    // when an entry is missing, hidden or disabled.
    bool Choose(const QStringList &Path);
    // The entries a menu of the bar offers when dropped down.
    QStringList Offered(const QString &MenuTitle);

    // ---- enterprises and variants, through the menu "Вариант" ----
    // Adds an enterprise in the enterprise manager ("Добавить...", the card
    // typed, OK) and chooses it; its number, 0 when none came.
    qint32 AddEnterprise(const QString &ShortName, const QString &INN);
    // Makes a variant of the current enterprise in the wizard ("Новый ..."):
    // the name typed, FirstPage run on the first page (the type, the kind of
    // activity), "Вперед >", ParamsPage run on the page of the periods, OK.
    // The new variant, current; null when none came.
    using TPageDriver = std::function<void(QWidget *Wizard)>;
    TProject *NewVariantFromWizard(const QString &Name, const TPageDriver &FirstPage, const TPageDriver &ParamsPage);
    // Saves the current variant; the message the program shows after it is
    // answered with OK. The text of that message.
    QString SaveVariant();
    // Closes the current variant; a save question, when asked, is answered
    // with the caption given (after "Да" the message of the save with OK).
    void CloseVariant(const QString &SaveAnswer = QStringLiteral("Нет"));
    // Opens the variant whose row in the open dialog reads Name (the
    // enterprise's variants are listed); the current variant afterwards.
    TProject *OpenVariant(const QString &Name);
    // The driver of the open dialog that chooses the variant of that name
    // (for journeys that queue other windows around it).
    static ModalPilot::Driver ChooseVariantRow(const QString &Name);

    // Types the text key by key into the widget that has the focus.
    static void TypeIntoFocus(const QString &Text);
    // Sends a key to the widget that has the focus.
    static void KeyIntoFocus(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);

    // The active window of the main window's area, as the class asked for.
    template <class Form>
    Form *ActiveWindow() const
    {
        return dynamic_cast<Form *>(ActiveSubWindow());
    }
    // The same once it is the active window (waited for as IdleUntil); null,
    // after the wait, when another stays active.
    template <class Form>
    Form *ActiveWindowOnceShown()
    {
        IdleUntil([this] { return ActiveWindow<Form>() != nullptr; });
        return ActiveWindow<Form>();
    }
    QMdiSubWindow *ActiveSubWindow() const;
    // The captions of the open data windows.
    QStringList WindowTitles() const;

    TProjectManager *Manager() const;
    TProject *Current() const;

    // Folders of the journey.
    QString Root() const { return m_dir.path(); }
    // The folder of the user's data: the journey's own, or, in a second copy
    // of the program that a journey started, that of the first copy.
    QString SharedRoot() const;
    QString DataFolder() const { return m_dir.path() + QStringLiteral("/data"); }
    QString VariantsFolder() const;

    // Types the figure into a cell of the grid and ends it with Enter.
    static void TypeFigure(TQivCustomGrid *Grid, int Col, int Row, const QString &Text)
    {
        TypeInCell(Grid, Col, Row, Text);
    }

    QTemporaryDir m_dir;
    ModalPilot pilot;
    TMainPlanForm *main = nullptr;

private:
    std::unique_ptr<TMessageService> m_messages;
    std::unique_ptr<TProgramStartUp> m_startUp;
};
