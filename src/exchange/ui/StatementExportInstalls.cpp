#include "exchange/ui/StatementExportInstalls.h"

#include "exchange/TextImpex.h"
#include "views/ViewExports.h"

void InstallStatementExports(TExportServices &Services)
{
    Services.CreateTextExportManager = [](const QString &FileName) -> std::unique_ptr<TTextExportManager> {
        return std::make_unique<TTextFormExportManager>(FileName);
    };
    Services.CreateStatementTextExportManager = [](const QString &Name, const QString &FileName) {
        return CreateTextFormManager(Name, FileName);
    };
}
