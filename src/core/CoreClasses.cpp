#include "core/CoreClasses.h"

#include "core/ClassLists.h"
#include "core/DescItems.h"
#include "core/Families.h"
#include "core/FinReferences.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/ProjectDescriptions.h"
#include "core/SomeDatas.h"

void RegisterCoreClasses()
{
    const TKvorClassList list("core");
    RegisterKvorObjectClasses();
    RegisterKvorItemClasses();
    RegisterFamilyClasses();
    RegisterDescItemClasses();
    RegisterSomeDataClasses();
    RegisterFinReferenceClasses();
    RegisterProjectDescriptionClasses();
}
