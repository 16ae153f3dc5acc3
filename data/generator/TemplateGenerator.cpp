// Build-time generator of the global information file and the variant
// templates of the Templates folder, from the text sources in data/sources
// (see GlobalInfoSources.h and VariantTemplates.h). It builds them with the
// program's own classes and writes them through the program's own writers.
//
// Usage: TemplateGenerator <sources folder> <output folder>

#include "GlobalInfoSources.h"
#include "VariantTemplates.h"

#include "core/CoreClasses.h"
#include "core/Exceptions.h"
#include "economics/EconomicsClasses.h"
#include "loans/LoansClasses.h"
#include "assets/AssetsClasses.h"
#include "reported/ReportedClasses.h"
#include "shell/FamilySets.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/ReferenceFolders.h"
#include "shell/ShellClasses.h"
#include "statements/StatementClasses.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sources folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QString sources = QString::fromLocal8Bit(argv[1]);
    const QString out = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    try {
        if (!QDir().mkpath(out))
            throw SourceError(QStringLiteral("cannot create %1").arg(out));
        RegisterCoreClasses();
        RegisterStatementClasses();
        RegisterReportedClasses();
        RegisterEconomicsClasses();
        RegisterLoansClasses();
        RegisterAssetsClasses();
        RegisterShellClasses();
        InitFamilySets();
        ProjectFileHooks().Today = &TemplateSaveDate;
        TProjectManager manager;
        BuildGlobalInfo(sources, manager);
        const std::vector<TemplateRow> rows = ReadTemplateRows(sources);
        SetTemplatesFolder(out);
        SavePrjManagerInfo(&manager);
        WriteTemplates(manager, rows, out);
    } catch (const SourceError &e) {
        std::fprintf(stderr, "TemplateGenerator: %s\n", e.what());
        return 1;
    } catch (const Exception &e) {
        std::fprintf(stderr, "TemplateGenerator: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
