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
#include "core/KvorHostObjects.h"
#include "economics/CustomerItems.h"
#include "economics/EcoItems.h"
#include "economics/EconomicsClasses.h"
#include "economics/GainItems.h"
#include "economics/OneDataItems.h"
#include "loans/LoansClasses.h"
#include "partners/PartnersClasses.h"

void RegisterAssetsClasses()
{
    RegisterEconomicsClasses();
    RegisterLoansClasses();
    RegisterPartnerClasses();
    const TKvorClassList list("assets");
    RegisterKvorClasses({
        // Rates and inflation, their section and the loan servicing section.
        &TRateItem::ClassInfo,
        &TInflationItem::ClassInfo,
        &TServiceFamily::ClassInfo,
        &TSubLoansFamily::ClassInfo,
        // Taxes: the plain, land and mineral tax rows, the oil extraction tax
        // with its sections, the taxes section and its global list.
        &TTaxesItem::ClassInfo,
        &TExpensesTaxItem::ClassInfo,
        &TLandTaxItem::ClassInfo,
        &TOneLandTaxItem::ClassInfo,
        &TMineralTaxItem::ClassInfo,
        &TSumMineralTaxItem::ClassInfo,
        &TOilTaxItem::ClassInfo,
        &TOilSectionItem::ClassInfo,
        &TGlbTaxesFamily::ClassInfo,
        &TTaxFamily::ClassInfo,
        // Fixed assets, their depreciation and section.
        &TCustomFundsItem::ClassInfo,
        &TOldFundsItem::ClassInfo,
        &TNewFundsItem::ClassInfo,
        &TSubTotalFundsItem::ClassInfo,
        &TDepreciationItem::ClassInfo,
        &TLinkedDepreciationItem::ClassInfo,
        &TFundsFamily::ClassInfo,
        // Investments and their sections.
        &TCustomInvestItem::ClassInfo,
        &TOldInvestItem::ClassInfo,
        &TInvestItem::ClassInfo,
        &TNewInvestItem::ClassInfo,
        &TSumInvestItem::ClassInfo,
        &TInvestFamily::ClassInfo,
        &TSubInvestFamily::ClassInfo,
        // Own materials.
        &TSumOwnMaterialItem::ClassInfo,
        &TOwnMaterialItem::ClassInfo,
        // Other revenue and the costs of the service and other plans.
        &TPlanSimpleGainItem::ClassInfo,
        &TPlanGainFamily::ClassInfo,
        &TPlanMatExpenseItem::ClassInfo,
        &TOldServiceMatExpenseItem::ClassInfo,
        &TSimplePlanMatExpenseItem::ClassInfo,
        &TPlanExpensesFamily::ClassInfo,
        // Payment terms of the salary and of each tax.
        &TPaymentItem::ClassInfo,
        &TSalaryPaymentItem::ClassInfo,
        &TTaxPaymentItem::ClassInfo,
        &TPaymentFamily::ClassInfo,
        // Sections mirrored from global lists, profit and its use, the
        // payments at once.
        &TByGlbFamily::ClassInfo,
        &TOutByGlbFamily::ClassInfo,
        &TGlbProfitFamily::ClassInfo,
        &TProfitFamily::ClassInfo,
        &TGlbUseProfitFamily::ClassInfo,
        &TPlanUseProfitFamily::ClassInfo,
        &TOnPayFamily::ClassInfo,
        // Other income and expenses, the return of credits, the abolished
        // assets, and their global lists.
        &TOperationFamily::ClassInfo,
        &TOtherOperationFamily::ClassInfo,
        &TCrdReturnFamily::ClassInfo,
        &TGlbOtherOperationFamily::ClassInfo,
        &TGlbCrdReturnFamily::ClassInfo,
        &TGlbAbolishFamily::ClassInfo,
    });
    // The taxes section holds tax rows alone: the plain and land tax rows with
    // the land tax of each plot, the taxes charged to costs (the mineral and
    // oil extraction taxes among them) and the oil extraction sections; its
    // global list the catalogue's tax rows.
    RegisterChildClassNames(&TTaxFamily::ClassInfo,
                            {"TTaxesItem", "TLandTaxItem", "TOneLandTaxItem", "TExpensesTaxItem", "TSumMineralTaxItem",
                             "TMineralTaxItem", "TOilTaxItem", "TOilSectionItem"});
    RegisterChildClassNames(&TGlbTaxesFamily::ClassInfo, {"TTaxesItem"});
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
