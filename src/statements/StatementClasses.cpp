#include "statements/StatementClasses.h"

#include "core/CoreClasses.h"
#include "statements/FinAddFamilies.h"
#include "statements/FinBalanceFamilies.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinMonoStatements.h"
#include "statements/FinOutFamilies.h"
#include "statements/FinReportFamilies.h"

void RegisterStatementClasses()
{
    RegisterCoreClasses();
    RegisterFinLocalFamilyClasses();
    RegisterFinOutFamilyClasses();
    RegisterFinBalanceFamilyClasses();
    RegisterFinReportFamilyClasses();
    RegisterFinAddFamilyClasses();
    RegisterFinMonoStatementClasses();
}
