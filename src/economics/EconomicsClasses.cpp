#include "economics/EconomicsClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "core/DescItems.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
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
    RegisterCoreClasses();
    const TKvorClassList list("economics");
    RegisterKvorClasses({
        // Economic rows: the plan's, the one-value rows, storage rows, simple
        // rows and their adapters, the revenue rows of the other activities.
        &TCustomEcoItem::ClassInfo,
        &TPlanEcoItem::ClassInfo,
        &TOneDataEcoItem::ClassInfo,
        &TOneDataItem::ClassInfo,
        &TStorageItem::ClassInfo,
        &TAnlStorageItem::ClassInfo,
        &TSimpleItem::ClassInfo,
        &TAdapterItem::ClassInfo,
        &TSimpleGainItem::ClassInfo,
        &TFactSimpleGainItem::ClassInfo,
        &TProductLinkedObject::ClassInfo,
        &TDependentItem::ClassInfo,
        // The economic sections and the directory of economic rows.
        &TEcoFamily::ClassInfo,
        &TAnlEcoFamily::ClassInfo,
        // Products, labour and expense rows, the rows a product is made of.
        &TCustomProductItem::ClassInfo,
        &TProductItem::ClassInfo,
        &TCostItem::ClassInfo,
        &TCustomExpensesItem::ClassInfo,
        &TExpensesItem::ClassInfo,
        &TProductSlaveItem::ClassInfo,
        &TSemiProductLinkItem::ClassInfo,
        // Variable costs, materials and their totals.
        &TVarExpenseItem::ClassInfo,
        &TSumVarExpenseItem::ClassInfo,
        &TCustomMatExpensesItem::ClassInfo,
        &TMaterialExpensesItem::ClassInfo,
        &TCustomSumMatExpensesItem::ClassInfo,
        &TSumMatExpensesItem::ClassInfo,
        // The cost price and its section.
        &TSumCostItem::ClassInfo,
        &TCostPriceItem::ClassInfo,
        &TProductionCostItem::ClassInfo,
        &TCommercialItem::ClassInfo,
        &TPlanBaseExpensesFamily::ClassInfo,
        &TCostPriceFamily::ClassInfo,
        // Reported economic and expense rows, variable costs and their sections.
        &TEcoItem::ClassInfo,
        &TFactExpensesItem::ClassInfo,
        &TFactSumVarExpenseItem::ClassInfo,
        &TFactVarExpenseItem::ClassInfo,
        &TFactExpensesFamily::ClassInfo,
        &TFactEcoFamily::ClassInfo,
        // Material resources and energy.
        &TCustomMatResItem::ClassInfo,
        &TPlanMatResItem::ClassInfo,
        &TEnergyItem::ClassInfo,
        &TMatResourcesItem::ClassInfo,
        // Reported products, revenue and materials.
        &TFactProductItem::ClassInfo,
        &TFactGainItem::ClassInfo,
        &TFactMaterialExpensesItem::ClassInfo,
        // Plan products with their total and section.
        &TPlanProductItem::ClassInfo,
        &TTotalGainItem::ClassInfo,
        &TProductFamily::ClassInfo,
        // Services, their section and their material rows.
        &TServiceGainItem::ClassInfo,
        &TMainServiceItem::ClassInfo,
        &TPlanServiceItem::ClassInfo,
        &TPlanMainServiceItem::ClassInfo,
        &TPlanServiceFamily::ClassInfo,
        &TServiceMatExpenseItem::ClassInfo,
        &TSumServiceMatExpenseItem::ClassInfo,
        // A row's list of customers and its rows.
        &TPartnerLinksObject::ClassInfo,
        &TCustomerItem::ClassInfo,
    });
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
