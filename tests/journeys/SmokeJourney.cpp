// The shortest journey: the program comes up in a fresh data folder to an
// idle main window with no variant, and the user quits it from the menu.
#include "JourneyHarness.h"

#include "shell/ProjectManagers.h"
#include "mainwindow/ui/MainForms.h"

#include <QMdiArea>

TEST_F(JourneyTest, TheProgramStartsIdleInAFreshFolderAndQuitsFromTheMenu)
{
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Дравент"));
    EXPECT_EQ(Manager()->GetCount(), 0);
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
    const QStringList variant = Offered(QStringLiteral("Вариант"));
    EXPECT_TRUE(variant.contains(QStringLiteral("Менеджер предприятий ...")));
    EXPECT_TRUE(variant.contains(QStringLiteral("Новый ...")));
    EXPECT_FALSE(variant.contains(QStringLiteral("Закрыть")));
    EXPECT_TRUE(pilot.Seen().isEmpty());
    QuitProgram();
    EXPECT_TRUE(pilot.Seen().isEmpty());
}
