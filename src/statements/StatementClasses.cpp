#include "statements/StatementClasses.h"

#include "core/CoreClasses.h"

void RegisterStatementClasses()
{
    RegisterCoreClasses();
}
