#pragma once
// The program started as it starts for the user, offscreen: the reference
// files the build generated, the user's data in a folder of the test's own,
// the stand-in organisation manager and variant wizard, and the messages
// recorded. The splash is left out (one test shows it).

#include "common/ProjectFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/AppConfig.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ReferenceFolders.h"
#include "shell/UserDataFolders.h"
#include "shell/VariantLists.h"
#include "mainwindow/ui/MainActions.h"
#include "mainwindow/ui/MainForms.h"
#include "mainwindow/ui/ProgramStartUps.h"
#include "core/PrivateMessages.h"
#include "views/PrimaryForms.h"
#include "views/ViewRegistry.h"
#include "stubs/StubLibraries.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A window of a variant that counts the grid refreshes reaching it,
// registered under the kind given.
class CountingForm : public TPrimaryForm
{
public:
    CountingForm(TViewLink *AViewLink, quint16 AViewType)
        : TPrimaryForm(AViewLink, AViewType, QStringLiteral("Счётчик"))
    {
    }
    int GridRefreshes = 0;

    static void Register(quint16 Kind)
    {
        static QList<quint16> registered;
        if (registered.contains(Kind))
            return;
        registered << Kind;
        RegisterView(QStringLiteral("TCountingForm%1").arg(Kind), &CreateViewInstance<CountingForm>, Kind);
    }

protected:
    bool HandleMessage(TMessage &M) override
    {
        if (M.Msg == VmUpdateGrid)
            ++GridRefreshes;
        return TPrimaryForm::HandleMessage(M);
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        SetUserDataFolder(m_dir.path());
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        SetLibraryFolder(StubLibraryFolder("complete"));
        SetMaxVariantNumber(-1);
        TOrvalenStub &stub = OrvalenStub();
        stub.EnterpriseCount = 1;
        stub.Enterprises[0].nSize = sizeof(TOrgManagerData);
        stub.Enterprises[0].iOrgID = 3;
        stub.Enterprises[0].szOrgName.Set(u"ООО \"Ромашка\"");
        InitAdditionalOrgManagerInfo(stub.Cards[0]);
    }
    void TearDown() override
    {
        Finish();
        SetLibraryFolder(QString());
        SetTemplatesFolder(QString());
        SetUserDataFolder(QString());
        SetMaxVariantNumber(-1);
        PrecisionBarEnabled = false;
        ToolBarVisible = true;
    }

    // Starts the program; the main window when it came up.
    TMainPlanForm *Start(TStartUpOptions Options = {})
    {
        Options.DataFolder = DataFolder();
        if (!Options.BeforeCreate)
            Options.ShowSplash = false;
        m_startUp = std::make_unique<TProgramStartUp>(std::move(Options));
        m_started = m_startUp->Start();
        main = m_startUp->MainWindow();
        if (main)
            Idle();
        return main;
    }
    void Finish(int ExitCode = 0)
    {
        if (m_startUp)
            m_startUp->Finish(ExitCode);
        m_startUp.reset();
        main = nullptr;
    }
    // Lets the program go idle once, as it does between two user actions.
    void Idle()
    {
        QCoreApplication::processEvents();
        if (main)
            main->AppIdle();
    }
    // A new variant of the recipe made from the template of its kind, as the
    // new-variant command makes one: current, with its view manager.
    TProject *NewVariant(const TVariantRecipe &Recipe, TProjectType Type = TProjectType(255))
    {
        TProjectCreateStruct record = MakeCreateRecord(Recipe);
        if (Type != TProjectType(255))
            record.PrjProjectType = Type;
        TProject *project = nullptr;
        Manager()->RunInUpdate([&] { project = CreateProjectFromTemplate(Manager(), record); });
        Idle();
        return project;
    }
    QString DataFolder() const { return m_dir.path() + QStringLiteral("/data"); }
    QString SettingsFile() const { return DataFolder() + QStringLiteral("/Settings.ini"); }
    TProjectManager *Manager() const { return GetProjectManager(); }
    QAction *Command(const char *Name) const { return main->Command(QLatin1StringView(Name)); }

    // The captions of the entries a menu offers when the user drops it down
    // with a click on the menu bar.
    QStringList Offered(const char *MenuName)
    {
        QMenu *menu = main->Menu(QLatin1StringView(MenuName));
        QMenuBar *bar = main->menuBar();
        const QRect place = bar->actionGeometry(menu->menuAction());
        if (place.isEmpty()) {
            ADD_FAILURE() << MenuName << " is not on the menu bar";
            return {};
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
        QStringList shown;
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                shown << a->text();
        menu->hide();
        QCoreApplication::processEvents();
        return shown;
    }
    bool MenuShown(const char *MenuName) const
    {
        return main->Menu(QLatin1StringView(MenuName))->menuAction()->isVisible();
    }

    QTemporaryDir m_dir;
    ScriptedMessageService messages;
    std::unique_ptr<TProgramStartUp> m_startUp;
    TMainPlanForm *main = nullptr;
    bool m_started = false;
};
