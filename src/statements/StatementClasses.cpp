#include "statements/StatementClasses.h"

#include "core/CoreClasses.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinOutFamilies.h"

void RegisterStatementClasses()
{
    RegisterCoreClasses();
    RegisterFinLocalFamilyClasses();
    RegisterFinOutFamilyClasses();
}
