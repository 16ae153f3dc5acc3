#include "partners/PartnersClasses.h"

#include "core/KvorHostObjects.h"
#include "economics/EconomicsClasses.h"

void RegisterPartnerClasses()
{
    RegisterEconomicsClasses();
    RegisterStreamableClass(QStringLiteral("TSortedList"));
    RegisterStreamableClass(QStringLiteral("TPartnersList"));
}
