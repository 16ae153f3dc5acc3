#include "shell/ShellClasses.h"

#include "core/ClassLists.h"
#include "core/CoreClasses.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"

void RegisterShellClasses()
{
    const TKvorClassList list("shell");
    RegisterCoreClasses();
    RegisterProjectClasses();
    RegisterProjectManagerClasses();
}
