// Entry point of the partner model test program. A QCoreApplication exists
// for the whole run; test mode keeps the user's own data locations untouched.
#include "partners/PartnerFixtures.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    RegisterPartnerFixtureClasses();
    return RUN_ALL_TESTS();
}
