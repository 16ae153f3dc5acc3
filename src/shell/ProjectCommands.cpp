#include "shell/ProjectCommands.h"

#include "core/Exceptions.h"
#include "core/StringLists.h"
#include "shell/ProjectManagers.h"
#include "shell/ReferenceFolders.h"

#include <QDir>

namespace {

QString RequireTemplatesFolder()
{
    const QString folder = GetTemplatesFolder();
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Ошибка при загрузке template-файла. Отсутствует директория %1.")
                            .arg(QDir::toNativeSeparators(TemplatesFolderPath())));
    return folder;
}

} // namespace

QString PrjManagerInfoFileName()
{
    return RequireTemplatesFolder() + QStringLiteral("InputGlobalInfo.MNG");
}

void LoadPrjManagerInfo(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: LoadPrjManagerInfo");
    Manager->LoadFromFile(PrjManagerInfoFileName());
}

void SavePrjManagerInfo(TProjectManager *Manager)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: SavePrjManagerInfo");
    Manager->SaveToFile(PrjManagerInfoFileName());
}

void FillActivityList(TStringList &List)
{
    List.Clear();
    List.AddObject(QStringLiteral("Производство"), 1);
    List.AddObject(QStringLiteral("Торговля"), 2);
    List.AddObject(QStringLiteral("Услуги"), 3);
    List.AddObject(QStringLiteral("Сельское хозяйство"), 4);
    List.AddObject(QStringLiteral("Прочая деятельность"), 100);
}
