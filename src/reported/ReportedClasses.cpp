#include "reported/ReportedClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "economics/EcoItems.h"
#include "economics/OneDataItems.h"
#include "reported/BudgetFamilies.h"
#include "reported/FactFlowFamilies.h"
#include "reported/FactFlowItems.h"
#include "reported/FactGainFamily.h"
#include "reported/FactGoodsFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/FactProfitFamily.h"
#include "reported/FactServiceItems.h"
#include "reported/FactTradeFamily.h"
#include "reported/FactSumMatExpensesItems.h"
#include "reported/OneDataCostItems.h"
#include "reported/UseProfitFamily.h"

void RegisterReportedClasses()
{
    const TKvorClassList list("reported");
    RegisterCoreClasses();
    RegisterFactFlowFamilyClasses();
    RegisterBudgetFamilyClasses();
    RegisterOneDataCostClasses();
    RegisterFactGainFamilyClasses();
    RegisterFactProfitFamilyClasses();
    RegisterUseProfitFamilyClasses();
    RegisterFactSumMatExpensesClasses();
    RegisterFactServiceClasses();
    RegisterFactTradeFamilyClasses();
    RegisterFactGoodsItemClasses();
    RegisterFactGoodsFamilyClasses();
    // Each section takes the row classes it holds, by name. The cash-flow
    // statement: its data rows and the lines of its layouts, and the old
    // lines as which files of the old forms are read, whatever class they
    // name (later files hold no old lines); the budget its budget rows.
    for (TKvorObjectClass c : {&TFactInputFlowFamily::ClassInfo, &TGlbFactInpFlowFamily::ClassInfo})
        RegisterChildClassNames(c, {"TDataFactFlowItem", "TInpFactFlowItem", "TSumFactFlowItem", "TBegFactFlowItem",
                                    "TAddFactFlowItem", "TOldFactFlowItem"});
    for (TKvorObjectClass c : {&TInpBudgetFamily::ClassInfo, &TGlbInpBudgetFamily::ClassInfo})
        RegisterChildClassNames(c, {"TInpBudgetItem"});
    // Revenue: products, services and other revenue rows (older agricultural
    // files kept their revenue in economic rows, which reading converts);
    // goods: the goods rows.
    RegisterChildClassNames(&TFactGainFamily::ClassInfo, {"TFactGainItem", "TFactProductItem", "TFactServiceItem",
                                                          "TFactMainServiceItem", "TFactSimpleGainItem", "TEcoItem"});
    RegisterChildClassNames(&TFactGoodsFamily::ClassInfo, {"TFactGoodsItem"});
    // The costs of trade: the one-value rows of its window and template, the
    // economic rows of older files.
    RegisterChildClassNames(&TFactTradeFamily::ClassInfo, {"TFactOneDataCostItem", "TFactExpensesItem", "TEcoItem"});
    // Profit: its economic rows; the use of profit of older files: its
    // economic rows and the one-value rows the user added.
    RegisterChildClassNames(&TFactProfitFamily::ClassInfo, {"TEcoItem"});
    RegisterChildClassNames(&TUseProfitFamily::ClassInfo, {"TEcoItem", "TOneDataEcoItem"});
}
