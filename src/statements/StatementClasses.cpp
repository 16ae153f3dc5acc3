#include "statements/StatementClasses.h"

#include "core/CoreClasses.h"
#include "statements/FinLocalFamilies.h"

void RegisterStatementClasses()
{
    RegisterCoreClasses();
    RegisterFinLocalFamilyClasses();
}
