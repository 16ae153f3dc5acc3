#include "assets/ui/AssetsSubsystem.h"

#include "assets/AssetsClasses.h"
#include "assets/ui/RatesViews.h"

void RegisterAssetsSubsystem()
{
    RegisterAssetsClasses();
    RegisterAssetsViews();
}
