/*
 * Fills three factory slots of the export services, so that code knowing only those services can
 * create the managers for text forms and statements.
 */
#include "exchange/ui/StatementExportInstalls.h"

#include "exchange/StdFormManagers.h"
#include "exchange/TextImpex.h"
#include "views/ViewExports.h"

void InstallStatementExports(TExportServices &Services)
{
    // The stated return type converts the pointer to the text form manager into one to
    // TTextExportManager.
    Services.CreateTextExportManager = [](const QString &FileName) -> std::unique_ptr<TTextExportManager> {
        return std::make_unique<TTextFormExportManager>(FileName);
    };
    Services.CreateStatementExportManager = [](const QString &Name, TKvorObject *Owner, TDateTime ExportDate,
                                               std::optional<bool> UserReportMode) {
        return CreateStdFormManager(Name, Owner, ExportDate, UserReportMode);
    };
    Services.CreateStatementTextExportManager = [](const QString &Name, const QString &FileName) {
        return CreateTextFormManager(Name, FileName);
    };
}
