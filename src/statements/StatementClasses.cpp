#include "statements/StatementClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "core/KvorHostObjects.h"
#include "statements/FinAddFamilies.h"
#include "statements/FinBalanceFamilies.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinInputChecks.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinLocalItems.h"
#include "statements/FinMonoStatements.h"
#include "statements/FinOutFamilies.h"
#include "statements/FinOutItems.h"
#include "statements/FinReportFamilies.h"

void RegisterStatementClasses()
{
    RegisterCoreClasses();
    const TKvorClassList list("statements");
    RegisterKvorClasses({
        // The lines of the catalogue and the catalogue of the entered statements.
        &TFinGlobalBaseItem::ClassInfo,
        &TFinGlobalInpItem::ClassInfo,
        &TFinGlobalUserInpItem::ClassInfo,
        &TGlobalMonoBaseItem::ClassInfo,
        &TFinGlobalOutItem::ClassInfo,
        &TFinGlobalInMonoItem::ClassInfo,
        &TFinGlobalInFamily::ClassInfo,
        // The lines of a variant's statements.
        &TFinLocalBaseItem::ClassInfo,
        &TFinLocalInpItem::ClassInfo,
        &TFinLocalOutItem::ClassInfo,
        &TFinLocalComplexEstimationItem::ClassInfo,
        &TFinPrognosItem::ClassInfo,
        &TFinLocalInpMonoItem::ClassInfo,
        // The statement sections of a variant.
        &TFinLocalBaseFamily::ClassInfo,
        &TFinLocalInFamily::ClassInfo,
        &TFinLocalOutFamily::ClassInfo,
        // The output statements and the catalogues of the output lines.
        &TFinGlobalOutFactFamily::ClassInfo,
        &TFinGlobalOutPlanFamily::ClassInfo,
        &TFinLocalBalanceFactFamily::ClassInfo,
        &TFinLocalReportFactFamily::ClassInfo,
        &TFinLocalAgrBalanceFactFamily::ClassInfo,
        &TFinLocalRFBFactFamily::ClassInfo,
        &TFinLocalStructureBalanceFactFamily::ClassInfo,
        &TFinLocalTempFactFamily::ClassInfo,
        &TFinLocalGAAPReportFactFamily::ClassInfo,
        &TFinLocalKoeffsFactFamily::ClassInfo,
        // The entered balance, profit and loss account and their annexes.
        &TFinBalanceInputFamily::ClassInfo,
        &TFinPlanBalanceInputFamily::ClassInfo,
        &TFinLocalBalanceDataFamily::ClassInfo,
        &TFinReportInputFamily::ClassInfo,
        &TFinReportAddInputFamily::ClassInfo,
        &TFinStocksInputFamily::ClassInfo,
        &TFinAddingInputFamily::ClassInfo,
        // The simplified statements and those of income and expenses and of property.
        &TFinLocalSimpleInFamily::ClassInfo,
        &TFinLocalIncomeAndExpensesInFamily::ClassInfo,
        &TFinLocalPropertyInFamily::ClassInfo,
    });
    // The messages of the checks of the entered statements.
    RegisterInputCheckMessages();
    // The global lists of the statements hold the lines of the catalogue (a
    // variant's statement sections store their lines by key alone).
    for (TKvorObjectClass c :
         {&TFinGlobalInFamily::ClassInfo, &TFinGlobalOutFactFamily::ClassInfo, &TFinGlobalOutPlanFamily::ClassInfo})
        RegisterChildClasses(c, {&TFinGlobalBaseItem::ClassInfo});
}
