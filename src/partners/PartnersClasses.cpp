#include "partners/PartnersClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/KvorHostObjects.h"
#include "economics/EconomicsClasses.h"
#include "economics/CustomerItems.h"
#include "partners/DebtItems.h"
#include "partners/GoodsCustomerItems.h"
#include "partners/GoodsFamilies.h"
#include "partners/GoodsItems.h"
#include "partners/PlanGoodsItems.h"
#include "partners/MainCustomerItems.h"
#include "partners/MainPartnerItems.h"
#include "partners/MatResSupplierItems.h"
#include "partners/MatSupplierItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/OtherCustomerItems.h"
#include "partners/PartnersFamilies.h"
#include "partners/PayDebtsItems.h"
#include "partners/PartnerItems.h"
#include "partners/SumPartnerItems.h"

void RegisterPartnerClasses()
{
    RegisterEconomicsClasses();
    const TKvorClassList list("partners");
    // The lists of partners a section stores.
    RegisterStreamableClass(QStringLiteral("TSortedList"));
    RegisterStreamableClass(QStringLiteral("TPartnersList"));
    RegisterKvorClasses({
        // Partners, their summaries and the main row of each.
        &TBasePartnerItem::ClassInfo,
        &TPartnerItem::ClassInfo,
        &TSumPartnerItem::ClassInfo,
        &TMainPartnerItem::ClassInfo,
        &TTotalPartnerItem::ClassInfo,
        // Customers of products, services and other revenue; suppliers of
        // fixed assets, materials and expenses.
        &TMainCustomerItem::ClassInfo,
        &TServiceCustomerItem::ClassInfo,
        &TProductCustomerItem::ClassInfo,
        &TOPFSupplierItem::ClassInfo,
        &TMatResSupplierItem::ClassInfo,
        &TExpenseSupplierItem::ClassInfo,
        &TOtherCustomerItem::ClassInfo,
        // Debts and their payment.
        &TPartnerDebtItem::ClassInfo,
        &TPayDebtsItem::ClassInfo,
        // Goods with their total, customers and suppliers, and the sections of trade.
        &TCustomGoodsItem::ClassInfo,
        &TCustomPlanGoodsItem::ClassInfo,
        &TGoodsItem::ClassInfo,
        &TTotalGoodsItem::ClassInfo,
        &TGoodsCustomerItem::ClassInfo,
        &TGoodsSupplierItem::ClassInfo,
        &TGoodsFamily::ClassInfo,
        &TExpensesFamily::ClassInfo,
        // The partners section.
        &TPartnersFamily::ClassInfo,
    });
    // Each section takes the row classes it holds, by name. The partners:
    // the summary rows, the partner rows and the main row of each partner.
    RegisterChildClassNames(&TPartnersFamily::ClassInfo, {"TSumPartnerItem", "TPartnerItem", "TMainPartnerItem"});
    // Goods trade: the goods rows and their total with their customers and suppliers.
    RegisterChildClassNames(&TGoodsFamily::ClassInfo,
                            {"TTotalGoodsItem", "TGoodsItem", "TGoodsCustomerItem", "TGoodsSupplierItem"});
    // The distribution costs of trade: the economic and labour rows it makes
    // and reads (older files name them as other kinds of economic rows), the
    // one-value rows of its window, depreciation and the taxes in the costs.
    RegisterChildClassNames(&TExpensesFamily::ClassInfo,
                            {"TPlanEcoItem", "TCostItem", "TCustomEcoItem", "TEcoItem", "TFactExpensesItem",
                             "TOneDataCostItem", "TDepreciationItem", "TTaxesItem"});
}
