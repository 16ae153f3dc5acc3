// Entry point of the core test program. A QCoreApplication exists for the whole
// run so that units using Qt's event loop or application paths work headless.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
