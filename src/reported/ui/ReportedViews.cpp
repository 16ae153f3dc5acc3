/*
 * Fills the view registry with the windows of the reported data, one call per window, then adds
 * the expand rules and the maker of the cash-flow line dialog. A static flag lets the body run
 * once per process, so start-up and tests may both call it.
 */
#include "reported/ui/ReportedViews.h"

#include "core/ViewKinds.h"
#include "reported/ui/BudgetForms.h"
#include "reported/ui/FactExpensesForms.h"
#include "reported/ui/FactFlowForms.h"
#include "reported/ui/FactGainForms.h"
#include "reported/ui/FactGoodsForms.h"
#include "reported/ui/FactMatResourceForms.h"
#include "reported/ui/FactSalaryForms.h"
#include "reported/ui/InsertFlowItemForms.h"
#include "reported/ui/SimpleGainForms.h"
#include "reported/ui/UseProfitForms.h"
#include "views/ItemEntryRoutines.h"
#include "views/ViewRegistry.h"

void RegisterReportedViews()
{
    // The flag is set before the registrations, not after them. A second call returns at once,
    // even if the first one was left by an exception halfway.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Each call passes the address of a factory, so no window is created here. The name is plain
    // text and has to be kept equal to the template argument by hand.
    RegisterView(QStringLiteral("TIOFactMoneyFlowForm"), &CreateViewInstance<TIOFactMoneyFlowForm>, VkFactMoneyFlow);
    RegisterView(QStringLiteral("TIOFactBudgetForm"), &CreateViewInstance<TIOFactBudgetForm>, VkFactBudget);
    RegisterView(QStringLiteral("TIOFactProductGainForm"), &CreateViewInstance<TIOFactProductGainForm>, VkFactProductGain);
    RegisterView(QStringLiteral("TIOFactServiceGainForm"), &CreateViewInstance<TIOFactServiceGainForm>, VkFactServiceGain);
    RegisterView(QStringLiteral("TIOFactGoodsGainForm"), &CreateViewInstance<TIOFactGoodsGainForm>, VkFactGoodsGain);
    RegisterView(QStringLiteral("TFactOtherGainForm"), &CreateViewInstance<TFactOtherGainForm>, VkFactOtherGain);
    RegisterView(QStringLiteral("TFactPromExpensesForm"), &CreateViewInstance<TFactPromExpensesForm>, VkFactPromExpenses);
    RegisterView(QStringLiteral("TFactServiceExpensesForm"), &CreateViewInstance<TFactServiceExpensesForm>,
                 VkFactServiceExpenses);
    RegisterView(QStringLiteral("TFactTradeExpensesForm"), &CreateViewInstance<TFactTradeExpensesForm>,
                 VkFactTradeExpenses);
    RegisterView(QStringLiteral("TIOFactMatResourcesForm"), &CreateViewInstance<TIOFactMatResourcesForm>,
                 VkFactMatResources);
    RegisterView(QStringLiteral("TIOFactSalaryForm"), &CreateViewInstance<TIOFactSalaryForm>, VkFactSalary);
    RegisterView(QStringLiteral("TSalaryForOtherForm"), &CreateViewInstance<TSalaryForOtherForm>, VkSalaryForOther);
    RegisterView(QStringLiteral("TUseProfitForm"), &CreateViewInstance<TUseProfitForm>, VkUseProfit);
    RegisterView(QStringLiteral("TIOFactGoodsForm"), &CreateViewInstance<TIOFactGoodsForm>, VkFactGoods);
    RegisterView(QStringLiteral("TIOBuyCostForm"), &CreateViewInstance<TIOBuyCostForm>, VkBuyCost);
    RegisterFactExpensesExpandRules();
    RegisterFactMatResourceExpandRules();
    RegisterFactSalaryExpandRules();
    // Every call of the maker gives the caller a new dialog of its own, which starts in insert
    // mode with no remembered code or typed name.
    ItemDialogMakers().FlowItem = [] { return std::make_unique<TInsertFlowItemForm>(); };
}
