#include "economics/ui/EconomicsSubsystem.h"

#include "economics/EconomicsClasses.h"
#include "economics/ui/IOSaleViews.h"

void RegisterEconomicsSubsystem()
{
    RegisterEconomicsClasses();
    RegisterEconomicsViews();
}
