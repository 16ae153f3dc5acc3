/*
 * Drives the real program through its menus, dialogs and keys, so that a journey test acts as a
 * user would. The fixture starts the program in a temporary folder and ends it again, while the
 * pilot watches for modal windows and hands them to queued drivers. Drivers are matched first in,
 * first out, so a step has to be queued before the menu entry or button that opens its window,
 * because that click may not return until the window closes. Problems are recorded as non-fatal
 * test failures, and the helpers then return null, false or 0, which callers have to expect.
 */
#include "JourneyHarness.h"

#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "mainwindow/ui/MainForms.h"
#include "mainwindow/ui/ProgramStartUps.h"
#include "shell/ui/VariantDlgs.h"
#include "views/MessageDialogs.h"

#include <QSettings>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// ---- windows ---------------------------------------------------------------------------

QString PlainCaption(const QString &Caption)
{
    // A doubled ampersand stands for one real ampersand and a single one only marks the shortcut
    // letter, so "R&&D &List" becomes "R&D List". Captions are compared in this form, which lets
    // journeys name them as they read on the screen.
    QString plain;
    for (qsizetype k = 0; k < Caption.size(); ++k) {
        if (Caption[k] == u'&') {
            if (k + 1 < Caption.size() && Caption[k + 1] == u'&')
                plain += Caption[++k];
            continue;
        }
        plain += Caption[k];
    }
    return plain;
}

// Gives the text of the two kinds of message window and an empty string for any other window.
// ModalPilot::Messages relies on that to leave ordinary dialogs out.
QString MessageTextOf(QWidget *Window)
{
    if (auto *box = qobject_cast<QMessageBox *>(Window))
        return box->text();
    if (auto *form = qobject_cast<TMessageForm *>(Window))
        return form->MessageLabel()->text();
    return {};
}

QString DescribeWindow(QWidget *Window)
{
    QStringList lines;
    const std::function<void(QWidget *, int)> walk = [&](QWidget *W, int Depth) {
        // Returning here drops the whole subtree, so children of a hidden page or panel are not
        // listed either.
        if (!W->isVisible())
            return;
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(W))
            text = b->text();
        else if (auto *l = qobject_cast<QLabel *>(W))
            text = l->text();
        else if (auto *e = qobject_cast<QLineEdit *>(W))
            text = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(W))
            text = c->currentText();
        lines << QString(Depth * 2, u' ') + QString::fromLatin1(W->metaObject()->className()) + u' '
                     + W->objectName() + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QChar(u'"'));
        // Child widgets that are windows themselves, such as a dialog parented to this one, are
        // left out; the rest are indented two spaces per level.
        for (QObject *child : W->children())
            if (auto *w = qobject_cast<QWidget *>(child); w && !w->isWindow())
                walk(w, Depth + 1);
    };
    walk(Window, 0);
    return lines.join(u'\n');
}

// Finds a field through the label whose buddy it is, so a label without a buddy is passed over
// even when its caption matches. On a miss the failure carries a dump of the window, and the null
// returned is one that TypeInto and KeyInto accept and ignore.
QWidget *FieldLabelled(QWidget *Window, const QString &Caption)
{
    for (QLabel *label : Window->findChildren<QLabel *>())
        if (label->isVisible() && PlainCaption(label->text()) == Caption && label->buddy())
            return label->buddy();
    ADD_FAILURE() << "no field labelled \"" << Caption.toStdString() << "\" in "
                  << Window->windowTitle().toStdString() << "\n" << DescribeWindow(Window).toStdString();
    return nullptr;
}

void TypeInto(QWidget *Field, const QString &Text)
{
    if (!Field)
        return;
    // A window a nested dialog left is active again, as on a desktop.
    QApplication::setActiveWindow(Field->window());
    // Focus given as if by Tab makes a line edit select its contents, so the typed text replaces
    // what was there instead of joining it.
    Field->setFocus(Qt::TabFocusReason);
    // The keys go to the widget that really took the focus, which may be an inner editor or a
    // focus proxy of Field; Field itself serves only when nothing has the focus.
    TypeText(QApplication::focusWidget() ? QApplication::focusWidget() : Field, Text);
}

void KeyInto(QWidget *Field, Qt::Key Key, Qt::KeyboardModifiers Modifiers)
{
    if (!Field)
        return;
    // A window a nested dialog left is active again, as on a desktop.
    QApplication::setActiveWindow(Field->window());
    Field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : Field, Key, Modifiers);
}

// A missing button is no failure here, unlike in ClickButton, so this can also be used to ask
// whether a button is shown.
QAbstractButton *ButtonCaptioned(QWidget *Window, const QString &Caption)
{
    for (QAbstractButton *b : Window->findChildren<QAbstractButton *>())
        if (b->isVisible() && PlainCaption(b->text()) == Caption)
            return b;
    return nullptr;
}

bool ClickButton(QWidget *Window, const QString &Caption)
{
    QAbstractButton *button = ButtonCaptioned(Window, Caption);
    if (!button) {
        // The captions that are visible go into the failure, so a renamed button can be told from
        // a wrong window.
        QStringList offered;
        for (QAbstractButton *b : Window->findChildren<QAbstractButton *>())
            if (b->isVisible())
                offered << PlainCaption(b->text());
        ADD_FAILURE() << "no button \"" << Caption.toStdString() << "\" in " << Window->metaObject()->className()
                      << " \"" << Window->windowTitle().toStdString() << "\"; it offers: "
                      << offered.join(QStringLiteral(" | ")).toStdString();
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

// ---- the pilot of modal windows ----------------------------------------------------------

namespace {

// Tells the pilot of every modal window that shows, as it shows.
class TModalWatch final : public QObject
{
public:
    explicit TModalWatch(std::function<void(QWidget *)> Showed) : m_showed(std::move(Showed))
    {
        // A filter on the application object sees the events of the widgets before they do, so no
        // window has to be registered beforehand. The destructor takes it off again.
        qApp->installEventFilter(this);
    }
    ~TModalWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Show && Watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(Watched);
            // Show events also come for child widgets and for non-modal windows; only a modal
            // top-level window is reported.
            if (w->isWindow() && w->isModal())
                m_showed(w);
        }
        // The event is only observed; returning true would keep the window from handling its own
        // showing.
        return false;
    }

private:
    std::function<void(QWidget *)> m_showed;
};

} // namespace

ModalPilot::ModalPilot() : m_alive(std::make_shared<bool>(true))
{
    // The watch notes windows at the moment they show, while the timer chain started below does
    // the driving. Both are needed: a window may open and close between two looks of the timer.
    m_watch = std::make_unique<TModalWatch>([this](QWidget *w) { Showed(w); });
    Schedule();
}

ModalPilot::~ModalPilot()
{
    *m_alive = false;
}

void ModalPilot::Schedule()
{
    // A fresh timer each time: the next look comes even while a driver waits
    // in a nested modal loop of its own.
    QTimer::singleShot(15, [this, alive = m_alive] {
        // The timer may fire after the pilot is destroyed. The lambda holds its own share of the
        // flag, so it can still be read then, and no member is touched once the destructor has set
        // it to false.
        if (*alive)
            Poll();
    });
}

// Appends a step to the queue. A driver may call this itself for a dialog that its own clicks are
// about to open, as AddEnterprise does.
void ModalPilot::Next(const QString &ClassName, Driver Drive)
{
    m_queue.push_back({ClassName, std::move(Drive)});
}

void ModalPilot::Answer(const QString &ButtonCaption)
{
    // The empty class name accepts whatever modal window comes next, so the order of the queue
    // alone decides which window gets this answer.
    Next(QString(), [ButtonCaption](QWidget *w) { ClickButton(w, ButtonCaption); });
}

bool ModalPilot::WaitDone(int Ms)
{
    // Waiting runs the event loop, which is what lets Poll fire. The queue counts as empty once
    // the last step is taken, which happens just before its driver runs; false means the time ran
    // out with steps left.
    return QTest::qWaitFor([this] { return m_queue.empty(); }, Ms);
}

QStringList ModalPilot::Messages() const
{
    QStringList texts;
    // Windows that nobody expected are included, since Take records them too. Windows without
    // message text are skipped.
    for (const TSeenModal &seen : m_seen)
        if (!seen.Text.isEmpty())
            texts << seen.Text;
    return texts;
}

namespace {

// Whether a window of class Meta is a ClassName (an empty name none).
bool Inherits(const QMetaObject *Meta, const QString &ClassName)
{
    // Walks the meta-objects rather than asking the widget, because the window may already be
    // destroyed when Poll compares the name. With an empty name the loop does not run, so a step
    // queued by Answer is never used up by a window that has gone.
    for (; Meta && !ClassName.isEmpty(); Meta = Meta->superClass())
        if (QLatin1StringView(Meta->className()) == ClassName)
            return true;
    return false;
}

} // namespace

void ModalPilot::Showed(QWidget *Window)
{
    // Class, title and text are copied now, while the window exists; Poll may come to this record
    // only after it has gone.
    m_shown.push_back({Window, Window->metaObject(),
                       {QString::fromLatin1(Window->metaObject()->className()), Window->windowTitle(),
                        MessageTextOf(Window)}});
}

// Records a modal window against the next queued driver; false when the
// window was unexpected or not of the class the driver waits for.
bool ModalPilot::Take(TSeenModal Seen, QWidget *Window)
{
    // An unexpected window is still recorded, so its text shows up in Messages, and Poll dismisses
    // it afterwards so that the journey does not hang.
    if (m_queue.empty()) {
        m_seen << Seen;
        ADD_FAILURE() << "a window nobody expected: " << Seen.Class.toStdString() << " \""
                      << Seen.Title.toStdString() << "\" " << Seen.Text.toStdString();
        return false;
    }
    // The step leaves the queue before its driver runs. The driver may queue further steps and
    // enter a nested modal loop, where Poll must find the next step at the front and not this one
    // again.
    TStep step = std::move(m_queue.front());
    m_queue.pop_front();
    Seen.Expected = true;
    m_seen << Seen;
    // A null Window means that it has already gone and that Poll matched its class through
    // Inherits, so there is nothing left to check or drive.
    const bool wanted = !Window || step.ClassName.isEmpty() || Window->inherits(step.ClassName.toLatin1().constData());
    if (!wanted) {
        ADD_FAILURE() << "expected a " << step.ClassName.toStdString() << ", " << Seen.Class.toStdString() << " \""
                      << Seen.Title.toStdString() << "\" " << Seen.Text.toStdString() << " showed";
        // The step is used up even though the class was wrong; the window after this one meets the
        // next step.
        return false;
    }
    if (Window)
        step.Drive(Window);
    return true;
}

void ModalPilot::Poll()
{
    // The next look is booked first, because the driver called below may block in a modal loop of
    // its own, and windows opened there need looks as well.
    Schedule();
    QWidget *modal = QApplication::activeModalWidget();
    // A window is driven once. While its driver is still running, nested looks find the same
    // window modal and must leave it alone.
    const auto handled = [this](QWidget *W) {
        for (const QPointer<QWidget> &done : m_handled)
            if (done == W)
                return true;
        return false;
    };
    // Modal windows that showed and went again since the last look, in the
    // order they showed: one the next driver names takes its turn (nothing
    // is left of it to drive); others pass unseen, as between two looks.
    std::vector<TShown> shown;
    // Taking the list over leaves an empty one behind, so windows that show while this loop runs
    // are collected for the next look and do not disturb the iteration.
    shown.swap(m_shown);
    for (TShown &s : shown) {
        // A window that is still on the screen is not a missed one: it is driven below when it is
        // the active modal window, or by a later look once it becomes so.
        if (s.Window && (s.Window == modal || s.Window->isVisible() || handled(s.Window)))
            continue;
        // Only the step at the front counts. A vanished window of another class is dropped without
        // a failure and without using up a step.
        if (m_queue.empty() || !Inherits(s.Meta, m_queue.front().ClassName))
            continue;
        if (s.Window)
            m_handled << s.Window;
        Take(s.Seen, nullptr);
    }
    if (!modal || !modal->isVisible() || handled(modal))
        return;
    // Entries of destroyed windows have turned null and are cleared out, which keeps the list
    // short over a long journey.
    m_handled.removeAll(nullptr);
    m_handled << modal;
    // The driver usually closes the window, which may delete it, so it is reached afterwards only
    // through a guarded pointer.
    QPointer<QWidget> window(modal);
    QApplication::setActiveWindow(modal);
    Take({QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), MessageTextOf(modal)}, modal);
    // Whatever the driver leaves open is cancelled here, which ends the modal loop that would
    // otherwise block the journey. A driver therefore has to finish with its window before it
    // returns, as a dialog cannot be left open for a later step.
    if (window && window->isVisible()) {
        if (auto *dialog = qobject_cast<QDialog *>(window.data()))
            dialog->reject();
        else
            window->close();
    }
}

// ---- the program ----------------------------------------------------------------------------

JourneyTest::JourneyTest() = default;
JourneyTest::~JourneyTest() = default;

void JourneyTest::SetUp()
{
    // A failed assertion ends SetUp and skips the test body, but TearDown still runs, hence its
    // check for a program that was never started.
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("data")));
    // Variants, enterprise list and documents in the journey's own folder;
    // a second copy of the program that a journey starts shares the first's.
    SetUserDataFolder(SharedRoot());
    // So are the user's settings (the places of the precision bar, the export
    // settings ...): test programs running beside this one write their own.
    const QString config = m_dir.path() + QStringLiteral("/config");
    // The paths have to be set before the program makes its first QSettings object, as those
    // already made keep their old location.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    // The variant numbers are those of this folder (the program keeps the highest it met).
    SetMaxVariantNumber(-1);
    // The service is installed before the program starts, so messages shown during the start
    // already pass through it and reach the pilot.
    m_messages = std::make_unique<TQtMessageService>();
    InstallMessageService(m_messages.get());
    ASSERT_NE(StartProgram(), nullptr);
}

void JourneyTest::TearDown()
{
    // The program goes first, while the message service and the data folder it uses are still in
    // place. After QuitProgram there is nothing left to finish.
    if (m_startUp)
        m_startUp->Finish(0);
    m_startUp.reset();
    main = nullptr;
    // The installed pointer is a plain one, so it is withdrawn before the service it points to is
    // destroyed.
    InstallMessageService(nullptr);
    m_messages.reset();
    SetUserDataFolder(QString());
    SetMaxVariantNumber(-1);
    // A step that was queued but never met its window fails the journey here, even if everything
    // else passed.
    EXPECT_EQ(pilot.Pending(), 0) << "a window the journey waited for never showed";
}

TMainPlanForm *JourneyTest::StartProgram()
{
    TStartUpOptions options;
    options.DataFolder = DataFolder();
    options.ShowSplash = false;
    m_startUp = std::make_unique<TProgramStartUp>(std::move(options));
    // A failed start gives null, which SetUp turns into a fatal failure. The start-up object stays
    // in m_startUp, so TearDown still finishes it.
    if (!m_startUp->Start())
        return nullptr;
    main = m_startUp->MainWindow();
    if (main) {
        main->show();
        // Key presses follow the focus, and the focus widget is that of the active window, so the
        // main window is made active before any journey begins.
        QApplication::setActiveWindow(main);
        Idle();
    }
    return main;
}

void JourneyTest::QuitProgram()
{
    Choose({QStringLiteral("Вариант"), QStringLiteral("Выход")});
    if (m_startUp)
        m_startUp->Finish(0);
    m_startUp.reset();
    // The window belonged to the program just ended; with null here Idle, Choose and the window
    // queries take their branches for no main window.
    main = nullptr;
}

void JourneyTest::Idle()
{
    QCoreApplication::processEvents();
    // The idle work runs between two rounds of events: the first delivers what is pending, so that
    // the idle work sees the current state, and the second delivers what that work has posted.
    if (main)
        main->AppIdle();
    QCoreApplication::processEvents();
}

bool JourneyTest::IdleUntil(const std::function<bool()> &Condition, int Ms)
{
    // One pass is made before any waiting, so a condition that already holds costs no delay. The
    // later passes call Idle again because the condition may depend on the program's idle work and
    // not only on events.
    Idle();
    if (Condition())
        return true;
    return QTest::qWaitFor(
        [&] {
            Idle();
            return Condition();
        },
        Ms);
}

static QString Entries(QMenu *Menu)
{
    QStringList shown;
    for (QAction *a : Menu->actions())
        if (a->isVisible() && !a->isSeparator())
            shown << PlainCaption(a->text());
    return shown.join(QStringLiteral(" | "));
}

bool JourneyTest::Choose(const QStringList &Path)
{
    if (!main || Path.size() < 2) {
        ADD_FAILURE() << "no main window or no entry to choose";
        return false;
    }
    // Idle work may change which entries are shown and enabled, so it runs before the menus are
    // read.
    Idle();
    QMenuBar *bar = main->menuBar();
    QAction *top = nullptr;
    for (QAction *a : bar->actions())
        if (a->isVisible() && a->menu() && PlainCaption(a->text()) == Path[0])
            top = a;
    if (!top) {
        ADD_FAILURE() << "no menu \"" << Path[0].toStdString() << "\" on the menu bar";
        return false;
    }
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    QMenu *menu = top->menu();
    // The submenu clicks below need real geometry on a visible menu, so a menu that did not drop
    // down ends the choice here.
    if (!menu->isVisible()) {
        ADD_FAILURE() << "the menu \"" << Path[0].toStdString() << "\" did not drop down";
        return false;
    }
    // Each name is looked up in the menu reached so far. For a path of three names, the first is
    // the menu on the bar, the second an entry with a submenu and the third the entry that acts.
    for (qsizetype k = 1; k < Path.size(); ++k) {
        QAction *entry = nullptr;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator() && PlainCaption(a->text()) == Path[k])
                entry = a;
        if (!entry || !entry->isEnabled()) {
            ADD_FAILURE() << "\"" << Path[k].toStdString() << "\" is " << (entry ? "disabled" : "not offered")
                          << " in \"" << Path[k - 1].toStdString() << "\"; it offers: " << Entries(menu).toStdString();
            // Closing one popup makes the one below it active, so the loop goes on until none is
            // left; an open menu would catch the clicks of the next step.
            QWidget *open = QApplication::activePopupWidget();
            while (open) {
                open->close();
                open = QApplication::activePopupWidget();
            }
            return false;
        }
        // When the entry opens a modal dialog, this click returns only after the dialog has
        // closed. The pilot drives it meanwhile, which is why its step must already be queued.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        if (entry->menu()) {
            menu = entry->menu();
            // A click on an entry with a submenu may not have opened it yet; it is then popped up
            // directly so that the next name can be clicked.
            if (!menu->isVisible())
                menu->popup(QCursor::pos());
            continue;
        }
    }
    Idle();
    return true;
}

QStringList JourneyTest::Offered(const QString &MenuTitle)
{
    Idle();
    QMenuBar *bar = main->menuBar();
    for (QAction *a : bar->actions())
        if (a->isVisible() && a->menu() && PlainCaption(a->text()) == MenuTitle) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
            // The split undoes the join made in Entries, using the same separator. A menu with no
            // visible entries gives a list of one empty string, not an empty list.
            const QStringList shown = Entries(a->menu()).split(QStringLiteral(" | "));
            a->menu()->hide();
            QCoreApplication::processEvents();
            return shown;
        }
    ADD_FAILURE() << "no menu \"" << MenuTitle.toStdString() << "\" on the menu bar";
    return {};
}

QMdiSubWindow *JourneyTest::ActiveSubWindow() const
{
    return main ? main->MdiArea()->activeSubWindow() : nullptr;
}

QStringList JourneyTest::WindowTitles() const
{
    QStringList titles;
    if (main)
        for (QMdiSubWindow *w : main->MdiArea()->subWindowList())
            titles << w->windowTitle();
    return titles;
}

TProjectManager *JourneyTest::Manager() const
{
    return GetProjectManager();
}

TProject *JourneyTest::Current() const
{
    return GetProjectManager() ? GetProjectManager()->CurrentProject() : nullptr;
}

QString JourneyTest::SharedRoot() const
{
    // When the variable is set, this process is the second copy a journey started, and it works in
    // the folder named there instead of its own temporary one.
    const QString first = qEnvironmentVariable(kFirstCopyRootVariable);
    return first.isEmpty() ? m_dir.path() : first;
}

QString JourneyTest::VariantsFolder() const
{
    QString folder;
    GetVariantsFolder(folder, false);
    return folder;
}

// ---- enterprises and variants ----

qint32 JourneyTest::AddEnterprise(const QString &ShortName, const QString &INN)
{
    pilot.Next(QStringLiteral("TOrgMgrDlg"), [this, ShortName, INN](QWidget *list) {
        // The step for the card is queued from inside the list's driver, just before the button
        // that opens the card. The card is driven while that click is still waiting, and only then
        // does the list get its own OK.
        pilot.Next(QStringLiteral("TEditOrgDlg"), [ShortName, INN](QWidget *card) {
            TypeInto(FieldLabelled(card, QStringLiteral("Краткое:")), ShortName);
            TypeInto(FieldLabelled(card, QStringLiteral("Полное:")), ShortName);
            TypeInto(FieldLabelled(card, QStringLiteral("ИНН:")), INN);
            ClickButton(card, QStringLiteral("OK"));
        });
        ClickButton(list, QStringLiteral("Добавить..."));
        ClickButton(list, QStringLiteral("OK"));
    });
    if (!Choose({QStringLiteral("Вариант"), QStringLiteral("Менеджер предприятий ...")}) || !pilot.WaitDone())
        return 0;
    return Manager()->GetCurrentEnterprise();
}

TProject *JourneyTest::NewVariantFromWizard(const QString &Name, const TPageDriver &FirstPage,
                                            const TPageDriver &ParamsPage)
{
    // Success is judged by the current project becoming a different object, so a variant that was
    // already open is not mistaken for the new one.
    TProject *before = Current();
    pilot.Next(QStringLiteral("TwndVarMgrFrm"), [&](QWidget *wizard) {
        TypeInto(FieldLabelled(wizard, QStringLiteral("Название варианта:")), Name);
        // A page whose driver is empty keeps the values the wizard offers. The first driver runs
        // after the name is typed and before the page is left, the second on the page that
        // follows.
        if (FirstPage)
            FirstPage(wizard);
        ClickButton(wizard, QStringLiteral("Вперед >"));
        if (ParamsPage)
            ParamsPage(wizard);
        ClickButton(wizard, QStringLiteral("OK"));
    });
    if (!Choose({QStringLiteral("Вариант"), QStringLiteral("Новый ...")}) || !pilot.WaitDone())
        return nullptr;
    IdleUntil([&] { return Current() != before; });
    return Current() != before ? Current() : nullptr;
}

// ---- variants --------------------------------------------------------------------------------

QString JourneyTest::SaveVariant()
{
    QString said;
    // Accepts any window, keeps its message for the caller and confirms it, so a journey can check
    // what the program said about the save.
    pilot.Next(QString(), [&said](QWidget *w) {
        said = MessageTextOf(w);
        ClickButton(w, QStringLiteral("OK"));
    });
    Choose({QStringLiteral("Вариант"), QStringLiteral("Сохранить")});
    pilot.WaitDone();
    Idle();
    return said;
}

void JourneyTest::CloseVariant(const QString &SaveAnswer)
{
    // The question is expected only for a changed variant. Queued for an unchanged one, the answer
    // would wait for a window that never comes and fail the journey in TearDown.
    const bool asks = Current() && Current()->GetModified();
    if (asks)
        pilot.Answer(SaveAnswer);
    // Saved on the way out: the program says so.
    if (asks && SaveAnswer == QStringLiteral("Да"))
        pilot.Answer(QStringLiteral("OK"));
    Choose({QStringLiteral("Вариант"), QStringLiteral("Закрыть")});
    pilot.WaitDone();
    Idle();
}

ModalPilot::Driver JourneyTest::ChooseVariantRow(const QString &Name)
{
    return [Name](QWidget *w) {
        // The cast is unchecked, so this driver has to be queued under the class name TVarOpenDlg,
        // as OpenVariant does.
        auto *dialog = static_cast<TVarOpenDlg *>(w);
        QTreeWidgetItem *row = nullptr;
        QStringList listed;
        for (QTreeWidgetItemIterator it(dialog->VarList); *it; ++it) {
            listed << (*it)->text(0);
            if ((*it)->text(0) == Name)
                row = *it;
        }
        if (!row) {
            ADD_FAILURE() << "no variant \"" << Name.toStdString() << "\" in the list: "
                          << listed.join(QStringLiteral(" | ")).toStdString();
            // Returning leaves the dialog open, and the pilot then cancels it, so no variant is
            // opened.
            return;
        }
        dialog->VarList->setFocus();
        dialog->VarList->setCurrentItem(row);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
}

TProject *JourneyTest::OpenVariant(const QString &Name)
{
    TProject *before = Current();
    pilot.Next(QStringLiteral("TVarOpenDlg"), ChooseVariantRow(Name));
    Choose({QStringLiteral("Вариант"), QStringLiteral("Открыть ...")});
    pilot.WaitDone();
    // The project may become current only some time after the dialog has closed, hence the wait.
    // Null is returned when the current project is the same object as before.
    IdleUntil([&] { return Current() != before; });
    return Current() != before ? Current() : nullptr;
}

void JourneyTest::TypeIntoFocus(const QString &Text)
{
    QWidget *focus = QApplication::focusWidget();
    // When the application reports no focus widget, the modal window still remembers which of its
    // children would have the focus, and the text goes there.
    if (!focus && QApplication::activeModalWidget())
        focus = QApplication::activeModalWidget()->focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the focus to type \"" << Text.toStdString() << "\"";
        return;
    }
    TypeText(focus, Text);
}

void JourneyTest::KeyIntoFocus(Qt::Key Key, Qt::KeyboardModifiers Modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    // Same fallback as in TypeIntoFocus, so a key reaches the open dialog even when no window is
    // active.
    if (!focus && QApplication::activeModalWidget())
        focus = QApplication::activeModalWidget()->focusWidget();
    if (!focus) {
        ADD_FAILURE() << "no widget has the focus for a key";
        return;
    }
    QTest::keyClick(focus, Key, Modifiers);
}
