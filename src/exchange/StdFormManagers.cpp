/*
 * Creates the export manager whose class name is given and hands it over to the caller, ready with
 * its export date. The names known here are tried first, then the 2011 factory and last the fact
 * flow factory; the first manager found wins.
 */
#include "exchange/StdFormManagers.h"

#include "exchange/FinStdFormsExport.h"
#include "exchange/FinStdFormsExport2011.h"
#include "exchange/IOFactFlowViewsExport.h"

std::unique_ptr<TExportManager> CreateStdFormManager(const QString &ManagerName, TKvorObject *Owner,
                                                     TDateTime ExportDate, std::optional<bool> UserReportMode)
{
    std::unique_ptr<TFinStdExportManager> manager;
    const QString &n = ManagerName;
    // This manager returns at once, so UserReportMode is not applied to it.
    if (n == u"TFinAncientExportManager") {
        auto ancient = std::make_unique<TFinAncientExportManager>(Owner);
        ancient->SetExportDate(ExportDate);
        return ancient;
    }
    if (n == u"TFactBalanceExportManager")
        manager = std::make_unique<TFactBalanceExportManager>(Owner);
    else if (n == u"TFactReportManager")
        manager = std::make_unique<TFactReportManager>(Owner);
    else if (n == u"TFactBalanceExportManager_2004")
        manager = std::make_unique<TFactBalanceExportManager_2004>(Owner);
    else if (n == u"TFactReportManager_2004")
        manager = std::make_unique<TFactReportManager_2004>(Owner);
    else if (n == u"TFactReportManager_2007")
        manager = std::make_unique<TFactReportManager_2007>(Owner);
    else
        manager = CreateStdFormManager2011(n, Owner);
    // Reached with null only when the 2011 factory did not know the name either.
    if (!manager)
        manager = CreateFactFlowExportManager(n, Owner);
    if (!manager)
        return nullptr;
    manager->SetExportDate(ExportDate);
    // An empty optional leaves the manager's own mode alone, whereas false sets it explicitly.
    if (UserReportMode)
        manager->SetUserReportMode(*UserReportMode);
    return manager;
}
