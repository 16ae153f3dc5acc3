#include "assets/AssetsClasses.h"

#include "assets/DepreciationItems.h"
#include "assets/PayItems.h"
#include "assets/OwnMaterialItems.h"
#include "assets/PlanExpensesFamily.h"
#include "assets/PlanGainFamily.h"
#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/GlobalListFamilies.h"
#include "assets/InvestFamilies.h"
#include "assets/InvestItems.h"
#include "assets/LoanServFamily.h"
#include "assets/OilTaxItems.h"
#include "assets/OnPayFamily.h"
#include "assets/OperationFamilies.h"
#include "assets/PayFamily.h"
#include "assets/PlanUseProfitFamily.h"
#include "assets/ProfitFamily.h"
#include "assets/RateItems.h"
#include "assets/ServiceFamily.h"
#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/DescItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoItems.h"
#include "economics/EconomicsClasses.h"
#include "economics/GainItems.h"
#include "economics/OneDataItems.h"
#include "loans/LoansFamily.h"
#include "partners/PartnersClasses.h"

void RegisterAssetsClasses()
{
    const TKvorClassList list("assets");
    RegisterEconomicsClasses();
    RegisterLoansClasses();
    RegisterPartnerClasses();
    RegisterOilTaxClasses();
    RegisterTaxItemClasses();
    RegisterTaxFamilyClasses();
    RegisterFundsItemClasses();
    RegisterDepreciationItemClasses();
    RegisterOwnMaterialItemClasses();
    RegisterPlanGainFamilyClasses();
    RegisterPlanExpensesFamilyClasses();
    RegisterInvestItemClasses();
    RegisterFundsFamilyClasses();
    RegisterInvestFamilyClasses();
    RegisterPayFamilyClasses();
    RegisterGlobalListFamilyClasses();
    RegisterProfitFamilyClasses();
    RegisterPlanUseProfitFamilyClasses();
    RegisterOnPayFamilyClasses();
    RegisterOperationFamilyClasses();
    for (TKvorObjectClass c : {&TRateItem::ClassInfo, &TInflationItem::ClassInfo, &TServiceFamily::ClassInfo,
                               &TSubLoansFamily::ClassInfo})
        RegisterKvorClass(c);
    // Each plan section takes the row classes it holds, by name: fixed
    // assets (their total is not stored); investments with their suppliers;
    // rates and inflation; payment terms; other income and expenses; other
    // revenue with its customers.
    RegisterChildClassNames(&TFundsFamily::ClassInfo, {"TOldFundsItem", "TNewFundsItem", "TSubTotalFundsItem"});
    RegisterChildClassNames(&TInvestFamily::ClassInfo,
                            {"TSumInvestItem", "TNewInvestItem", "TOldInvestItem", "TOPFSupplierItem"});
    RegisterChildClassNames(&TServiceFamily::ClassInfo, {"TRateItem", "TInflationItem"});
    RegisterChildClassNames(&TPaymentFamily::ClassInfo, {"TPaymentItem", "TSalaryPaymentItem", "TTaxPaymentItem"});
    RegisterChildClassNames(&TOperationFamily::ClassInfo, {"TOneDataEcoItem"});
    RegisterChildClassNames(&TPlanGainFamily::ClassInfo, {"TPlanSimpleGainItem", "TOtherCustomerItem"});
    // The costs of the service and other plans: totals, expense and labour
    // rows, the material rows of services and of other plans with their
    // suppliers (older service files kept one-value material rows, which
    // reading converts), variable costs, depreciation and the taxes in the
    // costs.
    RegisterChildClassNames(&TPlanExpensesFamily::ClassInfo,
                            {"TOneDataCostItem", "TExpensesItem", "TCostItem", "TSumMatExpensesItem",
                             "TSumServiceMatExpenseItem", "TServiceMatExpenseItem", "TOldServiceMatExpenseItem",
                             "TSimplePlanMatExpenseItem", "TExpenseSupplierItem", "TSumVarExpenseItem",
                             "TVarExpenseItem", "TDepreciationItem", "TLinkedDepreciationItem", "TExpensesTaxItem",
                             "TTaxesItem"});
    // The global lists their catalogue rows.
    for (TKvorObjectClass c : {&TGlbProfitFamily::ClassInfo, &TGlbUseProfitFamily::ClassInfo,
                               &TGlbOtherOperationFamily::ClassInfo, &TGlbCrdReturnFamily::ClassInfo,
                               &TGlbAbolishFamily::ClassInfo})
        RegisterChildClassNames(c, {"TGlobalItem"});
}
