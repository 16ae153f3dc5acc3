#include "statements/StatementClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "statements/FinAddFamilies.h"
#include "statements/FinBalanceFamilies.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinMonoStatements.h"
#include "statements/FinOutFamilies.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinReportFamilies.h"

void RegisterStatementClasses()
{
    const TKvorClassList list("statements");
    RegisterCoreClasses();
    RegisterFinLocalFamilyClasses();
    RegisterFinOutFamilyClasses();
    RegisterFinBalanceFamilyClasses();
    RegisterFinReportFamilyClasses();
    RegisterFinAddFamilyClasses();
    RegisterFinMonoStatementClasses();
    // The global lists of the statements hold the lines of the catalogue (a
    // variant's statement sections store their lines by key alone).
    for (TKvorObjectClass c :
         {&TFinGlobalInFamily::ClassInfo, &TFinGlobalOutFactFamily::ClassInfo, &TFinGlobalOutPlanFamily::ClassInfo})
        RegisterChildClasses(c, {&TFinGlobalBaseItem::ClassInfo});
}
