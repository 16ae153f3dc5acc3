#include "economics/EconomicsClasses.h"

#include "core/DescItems.h"
#include "core/Families.h"
#include "economics/OneDataItems.h"

void RegisterEconomicsClasses()
{
    RegisterDescItemClasses();
    RegisterFamilyClasses();
    for (TKvorObjectClass c : {&TCustomEcoItem::ClassInfo, &TPlanEcoItem::ClassInfo, &TOneDataEcoItem::ClassInfo,
                               &TOneDataItem::ClassInfo, &TStorageItem::ClassInfo, &TAnlStorageItem::ClassInfo,
                               &TSimpleItem::ClassInfo, &TAdapterItem::ClassInfo})
        RegisterKvorClass(c);
}
