// Entry point of the fixed-assets and investments model test program. A
// QCoreApplication exists for the whole run; test mode keeps the user's own
// data locations untouched.
#include "assets/AssetFixtures.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    RegisterAssetFixtureClasses();
    return RUN_ALL_TESTS();
}
