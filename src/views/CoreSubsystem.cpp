/*
 * Registers the core classes before the window that shows them, and installs the expand hook ahead
 * of the standard expand rules.
 */
#include "views/CoreSubsystem.h"

#include "core/CoreClasses.h"
#include "core/ViewKinds.h"
#include "views/PrimaryForms.h"
#include "views/ReflexForms.h"
#include "views/ViewRegistry.h"

void RegisterCoreViews()
{
    RegisterViews({
        {"TPrimaryForm", &CreateViewInstance<TPrimaryForm>, VkPrimary},
    });
}

void RegisterCoreSubsystem()
{
    RegisterCoreClasses();
    RegisterCoreViews();
    InstallExpandHook();
    RegisterStandardExpandRules();
}
