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
    // Each section takes the row classes it holds, by name, whatever floor
    // defines them; the rows a section reads from older files and converts
    // are among them.
    // The reported costs: the standard rows and the rows of the cost windows,
    // the material rows and totals, the one-value rows of the service costs.
    RegisterChildClassNames(&TFactExpensesFamily::ClassInfo,
                            {"TFactExpensesItem", "TEcoItem", "TFactOneDataCostItem", "TFactSumVarExpenseItem",
                             "TFactVarExpenseItem", "TFactSumMatExpensesItem", "TFactMaterialExpensesItem"});
    // The costed reported costs also read the revenue rows of older files,
    // which the revenue section takes over.
    RegisterChildClassNames(&TFactEcoFamily::ClassInfo,
                            {"TFactExpensesItem", "TEcoItem", "TFactOneDataCostItem", "TFactSumVarExpenseItem",
                             "TFactVarExpenseItem", "TFactSumMatExpensesItem", "TFactMaterialExpensesItem",
                             "TFactGainItem", "TFactProductItem"});
    // The cost price of production and agriculture: its totals, expense and
    // labour rows, materials with their suppliers and own materials, variable
    // costs, delivery costs, depreciation, and the taxes in the cost price with
    // the mineral and oil taxes and the oil extraction sections.
    RegisterChildClassNames(&TCostPriceFamily::ClassInfo,
                            {"TCostPriceItem", "TSumCostItem", "TProductionCostItem", "TExpensesItem", "TCostItem",
                             "TCommercialItem", "TSumMatExpensesItem", "TMatResourcesItem", "TEnergyItem",
                             "TMatResSupplierItem", "TSumOwnMaterialItem", "TOwnMaterialItem", "TSumVarExpenseItem",
                             "TVarExpenseItem", "TDepreciationItem", "TLinkedDepreciationItem", "TExpensesTaxItem",
                             "TSumMineralTaxItem", "TMineralTaxItem", "TOilTaxItem", "TOilSectionItem"});
    // The products with their total and customers (older files kept plain
    // product rows); the services likewise.
    RegisterChildClassNames(&TProductFamily::ClassInfo,
                            {"TTotalGainItem", "TPlanProductItem", "TProductItem", "TProductCustomerItem"});
    RegisterChildClassNames(&TPlanServiceFamily::ClassInfo,
                            {"TPlanMainServiceItem", "TPlanServiceItem", "TServiceCustomerItem"});
    // The directory of economic rows stores nothing; its own rows are one-value rows.
    RegisterChildClassNames(&TAnlEcoFamily::ClassInfo, {"TOneDataEcoItem"});
    // A partner list takes its customers.
    RegisterChildClasses(&TPartnerLinksObject::ClassInfo, {&TCustomerItem::ClassInfo});
}
