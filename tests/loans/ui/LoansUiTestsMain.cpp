// Entry point of the window test program of the loans folder. Window tests need a QApplication for
// the whole run and run on the offscreen platform; the platform is chosen here
// too, so that listing the tests (which runs without the tests' environment)
// needs no display either.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
