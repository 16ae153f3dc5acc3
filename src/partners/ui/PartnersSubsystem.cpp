#include "partners/ui/PartnersSubsystem.h"

#include "partners/PartnersClasses.h"
#include "partners/ui/PartnerViews.h"

void RegisterPartnersSubsystem()
{
    RegisterPartnerClasses();
    RegisterPartnerViews();
}
