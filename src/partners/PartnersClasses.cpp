#include "partners/PartnersClasses.h"

#include "core/KvorHostObjects.h"
#include "economics/EconomicsClasses.h"
#include "partners/CustomerItems.h"
#include "partners/MainCustomerItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/PartnerItems.h"
#include "partners/SumPartnerItems.h"

void RegisterPartnerClasses()
{
    RegisterEconomicsClasses();
    RegisterStreamableClass(QStringLiteral("TSortedList"));
    RegisterStreamableClass(QStringLiteral("TPartnersList"));
    RegisterPartnerItemClasses();
    RegisterCustomerItemClasses();
    RegisterSumPartnerItemClasses();
    RegisterMainCustomerItemClasses();
    RegisterOPFSupplierItemClasses();
}
