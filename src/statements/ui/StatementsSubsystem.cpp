#include "statements/ui/StatementsSubsystem.h"

#include "statements/StatementClasses.h"
#include "statements/ui/StatementViews.h"

void RegisterStatementsSubsystem()
{
    RegisterStatementClasses();
    RegisterStatementViews();
}
