/*
 * Brings up the statements subsystem through one entry point, which registers the statement
 * classes and then passes a table of window names, factories and view kinds to the view registry.
 */
#include "statements/ui/StatementsSubsystem.h"

#include "core/ViewKinds.h"
#include "statements/StatementClasses.h"
#include "statements/ui/BalanceForms.h"
#include "statements/ui/FinAddForms.h"
#include "statements/ui/FinDopForms.h"
#include "statements/ui/FinMonoForms.h"
#include "statements/ui/FinPlanOutputForms.h"
#include "statements/ui/ReportForms.h"
#include "views/ViewRegistry.h"

void RegisterStatementViews()
{
    // One row per window; a new window needs its form header included above, since the factory is
    // instantiated here. No flag is kept, so each call passes the full table again.
    RegisterViews({
        {"TBalanceForm", &CreateViewInstance<TBalanceForm>, VkBalance},
        {"TReportForm", &CreateViewInstance<TReportForm>, VkReport},
        {"TFinInputIncomeAndExpensesForm", &CreateViewInstance<TFinInputIncomeAndExpensesForm>, VkFinIncomeAndExpenses},
        {"TFinInputPropertyForm", &CreateViewInstance<TFinInputPropertyForm>, VkFinProperty},
        {"TBalancePlanForm", &CreateViewInstance<TBalancePlanForm>, VkBalancePlan},
        {"TBalanceDopForm", &CreateViewInstance<TBalanceDopForm>, VkBalanceDop},
        {"TReportDopForm", &CreateViewInstance<TReportDopForm>, VkReportDop},
        {"TStocksForm", &CreateViewInstance<TStocksForm>, VkStocks},
        {"TReportAddForm", &CreateViewInstance<TReportAddForm>, VkReportAdd},
    });
}

void RegisterStatementsSubsystem()
{
    // Classes go first, so they are registered before any window factory is.
    RegisterStatementClasses();
    RegisterStatementViews();
}
