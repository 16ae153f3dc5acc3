#include "economics/EconomicsClasses.h"

#include "core/DescItems.h"
#include "core/Families.h"
#include "economics/AnlEcoFamilies.h"
#include "economics/EcoFamilies.h"
#include "economics/GainItems.h"
#include "economics/LinkedObjects.h"
#include "economics/OneDataItems.h"

void RegisterEconomicsClasses()
{
    RegisterDescItemClasses();
    RegisterFamilyClasses();
    for (TKvorObjectClass c : {&TCustomEcoItem::ClassInfo, &TPlanEcoItem::ClassInfo, &TOneDataEcoItem::ClassInfo,
                               &TOneDataItem::ClassInfo, &TStorageItem::ClassInfo, &TAnlStorageItem::ClassInfo,
                               &TSimpleItem::ClassInfo, &TAdapterItem::ClassInfo, &TSimpleGainItem::ClassInfo,
                               &TFactSimpleGainItem::ClassInfo, &TProductLinkedObject::ClassInfo,
                               &TDependentItem::ClassInfo, &TEcoFamily::ClassInfo, &TAnlEcoFamily::ClassInfo})
        RegisterKvorClass(c);
}
