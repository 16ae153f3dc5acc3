// Entry point of the generator test program. A QCoreApplication exists for
// the whole run; the classes of the model are registered once.
#include "core/CoreClasses.h"
#include "economics/EconomicsClasses.h"
#include "loans/LoansClasses.h"
#include "loans/LoansFamily.h"
#include "assets/AssetsClasses.h"
#include "reported/ReportedClasses.h"
#include "shell/FamilySets.h"
#include "shell/ProjectManagers.h"
#include "shell/ShellClasses.h"
#include "statements/StatementClasses.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    RegisterCoreClasses();
    RegisterStatementClasses();
    RegisterReportedClasses();
    RegisterEconomicsClasses();
    RegisterLoansClasses();
    RegisterAssetsClasses();
    RegisterShellClasses();
    InitFamilySets();
    return RUN_ALL_TESTS();
}
