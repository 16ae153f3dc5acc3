#include "shell/ShellClasses.h"

#include "core/ChildClasses.h"
#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/ProjectDescriptions.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"

void RegisterShellClasses()
{
    RegisterCoreClasses();
    const TKvorClassList list("shell");
    RegisterKvorClasses({
        // The variant, its description in the list of variants, and the
        // project manager that lists the variants.
        &TProject::ClassInfo,
        &TVarDesc::ClassInfo,
        &TProjectManager::ClassInfo,
    });
    // A variant holds sections, the project manager variants.
    RegisterChildClasses(&TProjectDescription::ClassInfo, {&TFamily::ClassInfo});
    RegisterChildClasses(&TProjectManager::ClassInfo, {&TProjectDescription::ClassInfo});
}
