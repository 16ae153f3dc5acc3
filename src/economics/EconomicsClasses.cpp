#include "economics/EconomicsClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "core/DescItems.h"
#include "core/Families.h"
#include "economics/AnlEcoFamilies.h"
#include "economics/EcoItems.h"
#include "economics/CostItems.h"
#include "economics/CostPriceItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoFamilies.h"
#include "economics/FactEcoItems.h"
#include "economics/FactFamilies.h"
#include "economics/FactVarExpenses.h"
#include "economics/FactMaterialItems.h"
#include "economics/FactProductItems.h"
#include "economics/GainItems.h"
#include "economics/LinkedObjects.h"
#include "economics/MatResourceItems.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/OneDataItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductItems.h"
#include "economics/PlanServiceFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/ServiceGainItems.h"
#include "economics/ServiceMatExpenseItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/VarExpenses.h"

void RegisterEconomicsClasses()
{
    const TKvorClassList list("economics");
    RegisterCoreClasses();
    for (TKvorObjectClass c : {&TCustomEcoItem::ClassInfo, &TPlanEcoItem::ClassInfo, &TOneDataEcoItem::ClassInfo,
                               &TOneDataItem::ClassInfo, &TStorageItem::ClassInfo, &TAnlStorageItem::ClassInfo,
                               &TSimpleItem::ClassInfo, &TAdapterItem::ClassInfo, &TSimpleGainItem::ClassInfo,
                               &TFactSimpleGainItem::ClassInfo, &TProductLinkedObject::ClassInfo,
                               &TDependentItem::ClassInfo, &TEcoFamily::ClassInfo, &TAnlEcoFamily::ClassInfo,
                               &TCustomProductItem::ClassInfo, &TProductItem::ClassInfo, &TCostItem::ClassInfo,
                               &TCustomExpensesItem::ClassInfo, &TExpensesItem::ClassInfo,
                               &TProductSlaveItem::ClassInfo, &TSemiProductLinkItem::ClassInfo,
                               &TVarExpenseItem::ClassInfo, &TSumVarExpenseItem::ClassInfo,
                               &TCustomMatExpensesItem::ClassInfo, &TMaterialExpensesItem::ClassInfo,
                               &TCustomSumMatExpensesItem::ClassInfo, &TSumMatExpensesItem::ClassInfo,
                               &TSumCostItem::ClassInfo, &TCostPriceItem::ClassInfo,
                               &TProductionCostItem::ClassInfo, &TCommercialItem::ClassInfo,
                               &TPlanBaseExpensesFamily::ClassInfo, &TCostPriceFamily::ClassInfo})
        RegisterKvorClass(c);
    RegisterFactEcoItemClasses();
    RegisterFactVarExpenseClasses();
    RegisterFactFamilyClasses();
    RegisterMatResourceClasses();
    RegisterFactProductClasses();
    RegisterFactMaterialClasses();
    RegisterPlanProductClasses();
    RegisterProductFamilyClasses();
    RegisterServiceGainClasses();
    RegisterPlanServiceFamilyClasses();
    RegisterServiceMatExpenseClasses();
    RegisterCustomerItemClasses();
    // An economic section holds economic rows and the oil extraction
    // sections under its oil tax rows, both descriptive rows with a head.
    RegisterChildClasses(&TEcoFamily::ClassInfo, {&TCustomHeaderItem::ClassInfo});
    // Products and services hold their revenue rows with the customers of
    // each; the analysis section economic rows; a partner list its customers.
    for (TKvorObjectClass c : {&TProductFamily::ClassInfo, &TPlanServiceFamily::ClassInfo})
        RegisterChildClasses(c, {&TGainItem::ClassInfo, &TCustomerItem::ClassInfo});
    RegisterChildClasses(&TAnlEcoFamily::ClassInfo, {&TCustomEcoItem::ClassInfo});
    RegisterChildClasses(&TPartnerLinksObject::ClassInfo, {&TCustomerItem::ClassInfo});
}
