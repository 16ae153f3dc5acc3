#include "reported/ui/ReportedViews.h"

#include "core/ViewKinds.h"
#include "reported/ui/BudgetForms.h"
#include "reported/ui/FactFlowForms.h"
#include "reported/ui/InsertFlowItemForms.h"
#include "views/ItemEntryRoutines.h"
#include "views/ViewRegistry.h"

void RegisterReportedViews()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterView(QStringLiteral("TIOFactMoneyFlowForm"), &CreateViewInstance<TIOFactMoneyFlowForm>, VkFactMoneyFlow);
    RegisterView(QStringLiteral("TIOFactBudgetForm"), &CreateViewInstance<TIOFactBudgetForm>, VkFactBudget);
    ItemDialogMakers().FlowItem = [] { return std::make_unique<TInsertFlowItemForm>(); };
}
