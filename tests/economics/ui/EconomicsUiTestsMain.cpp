// Entry point of the economic reflector test program. A QApplication exists
// for the whole run, on the offscreen platform (also when the tests are only
// listed, which runs without the tests' environment).
#include "common/EcoFixtures.h"
#include "economics/ui/EconomicsSubsystem.h"
#include "economics/ui/IOSaleViews.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    RegisterEcoFixtureClasses();
    // Before the test windows of the view tests, which take the same kinds.
    RegisterEconomicsViews();
    return RUN_ALL_TESTS();
}
