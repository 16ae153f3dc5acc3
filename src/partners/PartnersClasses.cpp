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
    const TKvorClassList list("partners");
    RegisterEconomicsClasses();
    RegisterStreamableClass(QStringLiteral("TSortedList"));
    RegisterStreamableClass(QStringLiteral("TPartnersList"));
    RegisterPartnerItemClasses();
    RegisterSumPartnerItemClasses();
    RegisterMainCustomerItemClasses();
    RegisterOPFSupplierItemClasses();
    RegisterMatResSupplierItemClasses();
    RegisterMatSupplierItemClasses();
    RegisterOtherCustomerItemClasses();
    RegisterMainPartnerItemClasses();
    RegisterDebtItemClasses();
    RegisterPayDebtsItemClasses();
    RegisterGoodsItemClasses();
    RegisterPlanGoodsItemClasses();
    RegisterGoodsCustomerItemClasses();
    RegisterGoodsFamilyClasses();
    RegisterKvorClass(&TPartnersFamily::ClassInfo);
    // The partners section holds the partner and summary rows and the main
    // row of each partner.
    RegisterChildClasses(&TPartnersFamily::ClassInfo, {&TBasePartnerItem::ClassInfo, &TMainPartnerItem::ClassInfo});
    // Goods trade holds the goods rows with their customers and suppliers.
    RegisterChildClasses(&TGoodsFamily::ClassInfo, {&TCustomGoodsItem::ClassInfo, &TCustomerItem::ClassInfo});
}
