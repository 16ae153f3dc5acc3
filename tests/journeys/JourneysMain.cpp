// Entry point of the journeys: a QApplication on the offscreen platform
// (chosen here too, so that listing the journeys needs no display), with the
// user's own data locations out of reach. Each journey runs in a process of
// its own (CTest starts one per journey).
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
    return RUN_ALL_TESTS();
}
