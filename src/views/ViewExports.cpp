#include "views/ViewExports.h"

void InitExportInfo(TExportInfoStruct &Info)
{
    Info = TExportInfoStruct();
    Info.Size = kExportInfoSize;
    Info.EIPeriod = 1;
    Info.EIFixedCols = 1;
}

QString LimitExportText(const QString &Text, int MaxChars)
{
    return Text.left(MaxChars);
}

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
