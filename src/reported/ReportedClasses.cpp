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
    // The cash-flow statement holds its lines and data rows (files of the old
    // forms also one-value rows, which reading converts); the budget its
    // budget lines. Revenue, goods, profit and the use of profit hold
    // economic rows: older agricultural files kept their revenue in plain
    // ones, which reading turns into revenue rows.
    for (TKvorObjectClass c : {&TFactInputFlowFamily::ClassInfo, &TGlbFactInpFlowFamily::ClassInfo})
        RegisterChildClasses(c, {&TCustomFactFlowItem::ClassInfo, &TDataFactFlowItem::ClassInfo, &TOneDataItem::ClassInfo});
    for (TKvorObjectClass c : {&TInpBudgetFamily::ClassInfo, &TGlbInpBudgetFamily::ClassInfo})
        RegisterChildClasses(c, {&TInpBudgetItem::ClassInfo});
    for (TKvorObjectClass c :
         {&TFactGainFamily::ClassInfo, &TFactProfitFamily::ClassInfo, &TUseProfitFamily::ClassInfo})
        RegisterChildClasses(c, {&TCustomEcoItem::ClassInfo});
}
