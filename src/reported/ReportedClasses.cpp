#include "reported/ReportedClasses.h"

#include "core/CoreClasses.h"
#include "reported/BudgetFamilies.h"
#include "reported/FactFlowFamilies.h"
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
}
