#include "reported/ReportedClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "core/KvorHostObjects.h"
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
    RegisterCoreClasses();
    const TKvorClassList list("reported");
    RegisterKvorClasses({
        // The cash-flow statement: the lines of its layouts, its data rows,
        // its section and the global list of its lines.
        &TDataFactFlowItem::ClassInfo,
        &TInpFactFlowItem::ClassInfo,
        &TSumFactFlowItem::ClassInfo,
        &TBegFactFlowItem::ClassInfo,
        &TAddFactFlowItem::ClassInfo,
        &TOldFactFlowItem::ClassInfo,
        &TRateFactFlowItem::ClassInfo,
        &TGlbFactInpFlowFamily::ClassInfo,
        &TFactInputFlowFamily::ClassInfo,
        // The settlements with the budget and their catalogue.
        &TInpBudgetItem::ClassInfo,
        &TGlbInpBudgetFamily::ClassInfo,
        &TInpBudgetFamily::ClassInfo,
        // The one-value cost rows of the plan and of the reports.
        &TOneDataCostItem::ClassInfo,
        &TFactOneDataCostItem::ClassInfo,
        // Revenue, profit and the use of profit of older files.
        &TFactGainFamily::ClassInfo,
        &TFactProfitFamily::ClassInfo,
        &TUseProfitFamily::ClassInfo,
        // Material totals and services of the reports.
        &TFactSumMatExpensesItem::ClassInfo,
        &TFactServiceItem::ClassInfo,
        &TFactMainServiceItem::ClassInfo,
        // Trade: its costs, goods and their section.
        &TFactTradeFamily::ClassInfo,
        &TFactGoodsItem::ClassInfo,
        &TFactGoodsFamily::ClassInfo,
    });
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
