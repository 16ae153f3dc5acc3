/*
 * Connects the reported data to the program at start: RegisterReportedSubsystem registers the
 * classes, then calls RegisterReportedViews for the windows, their expand rules and the cash-flow
 * line dialog. Only factories are stored here, so no window or dialog is built until one of them
 * is called.
 */
#include "reported/ui/ReportedSubsystem.h"

#include "core/ViewKinds.h"
#include "reported/ReportedClasses.h"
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

#include <memory>

// Each row ties a class name to the factory of that class and its view kind. The name is plain
// text the compiler does not compare with the template argument, so a new row must repeat the
// class correctly in both places. The dialog maker returns a new TInsertFlowItemForm on each call,
// owned by the caller through the unique_ptr.
void RegisterReportedViews()
{
    RegisterViews({
        {"TIOFactMoneyFlowForm", &CreateViewInstance<TIOFactMoneyFlowForm>, VkFactMoneyFlow},
        {"TIOFactBudgetForm", &CreateViewInstance<TIOFactBudgetForm>, VkFactBudget},
        {"TIOFactProductGainForm", &CreateViewInstance<TIOFactProductGainForm>, VkFactProductGain},
        {"TIOFactServiceGainForm", &CreateViewInstance<TIOFactServiceGainForm>, VkFactServiceGain},
        {"TIOFactGoodsGainForm", &CreateViewInstance<TIOFactGoodsGainForm>, VkFactGoodsGain},
        {"TFactOtherGainForm", &CreateViewInstance<TFactOtherGainForm>, VkFactOtherGain},
        {"TFactPromExpensesForm", &CreateViewInstance<TFactPromExpensesForm>, VkFactPromExpenses},
        {"TFactServiceExpensesForm", &CreateViewInstance<TFactServiceExpensesForm>, VkFactServiceExpenses},
        {"TFactTradeExpensesForm", &CreateViewInstance<TFactTradeExpensesForm>, VkFactTradeExpenses},
        {"TIOFactMatResourcesForm", &CreateViewInstance<TIOFactMatResourcesForm>, VkFactMatResources},
        {"TIOFactSalaryForm", &CreateViewInstance<TIOFactSalaryForm>, VkFactSalary},
        {"TSalaryForOtherForm", &CreateViewInstance<TSalaryForOtherForm>, VkSalaryForOther},
        {"TUseProfitForm", &CreateViewInstance<TUseProfitForm>, VkUseProfit},
        {"TIOFactGoodsForm", &CreateViewInstance<TIOFactGoodsForm>, VkFactGoods},
        {"TIOBuyCostForm", &CreateViewInstance<TIOBuyCostForm>, VkBuyCost},
    });
    // The cost, material and labour windows open their groups expanded.
    RegisterFactExpensesExpandRules();
    RegisterFactMatResourceExpandRules();
    RegisterFactSalaryExpandRules();
    // The dialog of a new cash-flow line.
    ItemDialogMakers().FlowItem = [] { return std::make_unique<TInsertFlowItemForm>(); };
}

// Keep the classes ahead of the windows; the header promises this order to the start-up code.
void RegisterReportedSubsystem()
{
    RegisterReportedClasses();
    RegisterReportedViews();
}
