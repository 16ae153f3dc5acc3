/*
 * Ties each statement window class to a name string, a view kind and a factory instantiated from
 * CreateViewInstance, and hands these to the view registry once per run.
 */
#include "statements/ui/StatementViews.h"

#include "core/ViewKinds.h"
#include "statements/ui/BalanceForms.h"
#include "statements/ui/FinAddForms.h"
#include "statements/ui/FinDopForms.h"
#include "statements/ui/FinMonoForms.h"
#include "statements/ui/FinPlanOutputForms.h"
#include "statements/ui/ReportForms.h"
#include "views/ViewRegistry.h"

void RegisterStatementViews()
{
    // Lives for the whole run and is not reset, so a second call returns before touching the
    // registry.
    static bool done = false;
    if (done)
        return;
    // Raised before the first registration, so a call made while these run also returns at once.
    done = true;
    // The compiler checks the template argument but not the string, so renaming a class means
    // editing both.
    RegisterView(QStringLiteral("TBalanceForm"), &CreateViewInstance<TBalanceForm>, VkBalance);
    RegisterView(QStringLiteral("TReportForm"), &CreateViewInstance<TReportForm>, VkReport);
    RegisterView(QStringLiteral("TFinInputIncomeAndExpensesForm"), &CreateViewInstance<TFinInputIncomeAndExpensesForm>,
                 VkFinIncomeAndExpenses);
    RegisterView(QStringLiteral("TFinInputPropertyForm"), &CreateViewInstance<TFinInputPropertyForm>, VkFinProperty);
    RegisterView(QStringLiteral("TBalancePlanForm"), &CreateViewInstance<TBalancePlanForm>, VkBalancePlan);
    RegisterView(QStringLiteral("TBalanceDopForm"), &CreateViewInstance<TBalanceDopForm>, VkBalanceDop);
    RegisterView(QStringLiteral("TReportDopForm"), &CreateViewInstance<TReportDopForm>, VkReportDop);
    RegisterView(QStringLiteral("TStocksForm"), &CreateViewInstance<TStocksForm>, VkStocks);
    RegisterView(QStringLiteral("TReportAddForm"), &CreateViewInstance<TReportAddForm>, VkReportAdd);
}
