// The project manager with real view managers and windows: activation makes
// a variant current, a recalculation refreshes the windows once, the
// hourglass nests and nothing leaves it behind.
#include "mainwindow/ui/ProjectWindowServices.h"

#include "common/ManagerFixtures.h"
#include "common/ModalDrivers.h"
#include "mainwindow/ui/AccountingDlgs.h"
#include "shell/ShellClasses.h"
#include "views/ViewTestSupport.h"
#include "views/WaitCursors.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The base fixture starts first and ends last, because the windows open in its area. The window
// services are installed before the manager is created and removed only after it is destroyed, so
// the manager never runs without them.
class ProjectWindowServicesTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterShellClasses();
        InstallProjectWindowServices();
        manager = std::make_unique<TProjectManager>();
    }
    void TearDown() override
    {
        manager.reset();
        UninstallProjectWindowServices();
        ViewFixture::TearDown();
    }
    TViewManager *ViewManager(TProject *P) { return ViewManagerOfProject(P); }
    // ShowBalance opens the view with descriptor 2. The result is null unless that view is a
    // TestViewForm, so the tests assert on it before use.
    TestViewForm *Balance(TProject *P)
    {
        return dynamic_cast<TestViewForm *>(ViewManager(P)->GetViewByDescriptor(2));
    }

    TestFamilySets sets;
    std::unique_ptr<TProjectManager> manager;
};

TEST_F(ProjectWindowServicesTest, ClickingAWindowOfAnotherVariantMakesThatVariantCurrent)
{
    TProject *first = OpenVariant(*manager, {}, QStringLiteral("Первый"));
    manager->ShowBalance();
    TProject *second = OpenVariant(*manager, {}, QStringLiteral("Второй"));
    manager->ShowBalance();
    ASSERT_NE(Balance(first), nullptr);
    ASSERT_NE(Balance(second), nullptr);
    ASSERT_EQ(manager->CurrentProject(), second);

    int changes = 0;
    // Counting starts after both variants are open, so only the change caused by the click is
    // seen.
    manager->SetOnChange([&](TStreamable *) { ++changes; });
    TestViewForm *window = Balance(first);
    // The click goes to the inner widget if the form has one, since that widget covers the area a
    // user would hit.
    QTest::mouseClick(window->widget() ? window->widget() : window, Qt::LeftButton);
    EXPECT_EQ(manager->CurrentProject(), first);
    EXPECT_GE(changes, 1);

    // The return value is the variant that was current before the call: the second comes to the
    // front and the first is returned.
    EXPECT_EQ(manager->BringProjectToFront(manager->IndexOfProject(second)), first);

    manager->CloseAllProjects(true);
    Flush();
    EXPECT_EQ(manager->GetCount(), 0);
    EXPECT_TRUE(m_area->subWindowList().isEmpty());
}

TEST_F(ProjectWindowServicesTest, ARecalculationRefreshesTheWindowsOnce)
{
    TProject *project = OpenVariant(*manager);
    manager->ShowBalance();
    TestViewForm *window = Balance(project);
    ASSERT_NE(window, nullptr);
    // Opening the window may already have sent grid updates, so the checks below count from this
    // baseline.
    const int before = window->ReceivedCount(VmUpdateGrid);

    // The variant recalculated on its own (an option changed): its windows refresh.
    project->RecalcProject(104, 1, project->GetRange());
    EXPECT_EQ(window->ReceivedCount(VmUpdateGrid), before + 1);

    // Recalculated through its view manager (a window's command): still once.
    ViewManager(project)->RecalcProject(104, 1, project->GetRange());
    // The count is cumulative: one refresh from the variant's own call and one from this one. If
    // the view manager refreshed on top of the variant's notification, it would be 3.
    EXPECT_EQ(window->ReceivedCount(VmUpdateGrid), before + 2);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProjectWindowServicesTest, TheVariantsHourglassNestsAndTakesBackOnlyItsOwn)
{
    const auto &waitCursor = ProjectHooks().WaitCursor;
    ASSERT_TRUE(waitCursor);
    waitCursor(true);
    waitCursor(true);
    // Two calls with true and one with false leave a depth of one, so the hourglass must still be
    // there.
    waitCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    waitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A "done" without its "busy" leaves another's cursor alone.
    QApplication::setOverrideCursor(Qt::CrossCursor);
    // The hook's own depth is already zero here. Qt keeps one stack of override cursors for the
    // whole application, so an unconditional restore would pop the cross.
    waitCursor(false);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(NestedWaitCursorDepth(), 0);
}

TEST_F(ProjectWindowServicesTest, TheNewResumeLeavesNoHourglassBehind)
{
    OpenVariant(*manager);
    manager->ShowNewResume(); // kind 700 has no window here: the view manager says so
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(m_messages.Count(), 1);
}

TEST_F(ProjectWindowServicesTest, TheAccountingCommandRunsTheDialogOnTheCurrentVariant)
{
    OpenVariant(*manager, {.Kind = etTRADE});
    bool shown = false;
    // The handler is set before the command, which does not return until the dialog closes; the
    // click on OK ends it. The shown flag proves the handler ran, since its checks would otherwise
    // be skipped unnoticed.
    WhenModal<TfmAccountingDlg>([&](TfmAccountingDlg *d) {
        shown = true;
        EXPECT_TRUE(d->pcMain->isTabVisible(d->pcMain->indexOf(d->tsTaxes)));
        QTest::mouseClick(d->btnOk, Qt::LeftButton);
    });
    manager->TuningAccounting();
    EXPECT_TRUE(shown);
}

} // namespace
