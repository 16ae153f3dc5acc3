/*
 * Holds one process-wide pointer to the export services and answers with a default-constructed set
 * while it is null, so callers need no null check.
 */
#include "views/ViewExports.h"

namespace {
TExportServices *&InstalledServices()
{
    static TExportServices *services = nullptr;
    return services;
}
} // namespace

TExportServices *InstallExportServices(TExportServices *Services)
{
    TExportServices *previous = InstalledServices();
    InstalledServices() = Services;
    return previous;
}

TExportServices &ExportServices()
{
    static TExportServices none;
    TExportServices *services = InstalledServices();
    return services ? *services : none;
}
