#include "views/CoreSubsystem.h"

#include "core/CoreClasses.h"
#include "views/ReflexForms.h"
#include "views/ViewRegistry.h"

void RegisterCoreSubsystem()
{
    RegisterCoreClasses();
    RegisterPrimaryFormView();
    InstallExpandHook();
    RegisterStandardExpandRules();
}
