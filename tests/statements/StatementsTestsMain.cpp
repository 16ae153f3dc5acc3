// Entry point of the statement model test program. A QCoreApplication exists
// for the whole run; test mode keeps the user's own data locations untouched.
#include "economics/EconomicsClasses.h"
#include "loans/LoansClasses.h"
#include "loans/LoansFamily.h"
#include "assets/AssetsClasses.h"
#include "statements/StatementClasses.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    RegisterStatementClasses();
    RegisterEconomicsClasses();
    RegisterLoansClasses();
    RegisterAssetsClasses();
    return RUN_ALL_TESTS();
}
