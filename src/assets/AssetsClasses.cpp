#include "assets/AssetsClasses.h"

#include "assets/DepreciationItems.h"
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

#include "economics/EconomicsClasses.h"
#include "loans/LoansFamily.h"
#include "partners/PartnersClasses.h"

void RegisterAssetsClasses()
{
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
}
