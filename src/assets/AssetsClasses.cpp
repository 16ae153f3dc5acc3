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
    // Each plan section holds rows of its own kinds: fixed assets and
    // investments with their suppliers, rates and inflation, payments, other
    // operations, other revenue with its customers; the global lists their items.
    RegisterChildClasses(&TFundsFamily::ClassInfo, {&TCustomFundsItem::ClassInfo, &TCustomerItem::ClassInfo});
    RegisterChildClasses(&TInvestFamily::ClassInfo, {&TCustomInvestItem::ClassInfo, &TCustomerItem::ClassInfo});
    RegisterChildClasses(&TServiceFamily::ClassInfo, {&TOneDataItem::ClassInfo});
    RegisterChildClasses(&TPaymentFamily::ClassInfo, {&TPaymentItem::ClassInfo});
    RegisterChildClasses(&TOperationFamily::ClassInfo, {&TCustomEcoItem::ClassInfo});
    RegisterChildClasses(&TPlanGainFamily::ClassInfo, {&TSimpleGainItem::ClassInfo, &TCustomerItem::ClassInfo});
    for (TKvorObjectClass c : {&TGlbProfitFamily::ClassInfo, &TGlbUseProfitFamily::ClassInfo,
                               &TGlbOtherOperationFamily::ClassInfo, &TGlbCrdReturnFamily::ClassInfo,
                               &TGlbAbolishFamily::ClassInfo})
        RegisterChildClasses(c, {&TGlobalItem::ClassInfo});
}
