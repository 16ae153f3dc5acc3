#include "shell/ProjectCommands.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StringLists.h"
#include "shell/FamilySets.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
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

QString TemplateFileName(const TProjectCreateStruct &P)
{
    const TCalcType kind = CalcTypeFromActivityCode(P.PrjEntType);
    QString activity;
    switch (kind) {
    case etTRADE: activity = QStringLiteral("Trade"); break;
    case etSERVICE: activity = QStringLiteral("Service"); break;
    case etAGRO: activity = QStringLiteral("Agro"); break;
    case etOTHER: activity = QStringLiteral("Other"); break;
    default: break;
    }
    if (kind == etSIMPLE)
        return QStringLiteral("UsnoInput.FCT");
    if (P.PrjProjectType == ptFactMP)
        return activity + QStringLiteral("SMPInput.FCT");
    if (P.PrjIsFact)
        return QStringLiteral("Fact%1Input.FCT").arg(activity);
    if (P.PrjProjectType == ptStrategic)
        return QStringLiteral("Strat%1Input.PLN").arg(activity);
    return QStringLiteral("Plan%1Input.PLN").arg(activity);
}

TProject *CreateProjectFromTemplate(TProjectManager *Manager, const TProjectCreateStruct &P)
{
    KVOR_ASSERT(Manager != nullptr, "ProjectCommands: CreateProjectFromTemplate");
    // The variant applies its own copy while the template is read.
    TProjectCreateStruct record = P;
    const QString path = RequireTemplatesFolder() + TemplateFileName(P);
    const int n = Manager->GetCount();
    TProject *project = nullptr;
    Manager->BeginUpdate();
    try {
        project = new TProject(Manager);
        project->SetCreateStruct(&record);
        try {
            project->SetIsCreateNewProject(true);
            project->SetInUse(true);
            project->SortFamilies();
            project->LoadFromFile(path);
            // A family that is never written to files (it is computed anew
            // whenever a variant is opened) cannot come from the template.
            KvorCreateFamilies(project);
            // Reading leaves the families in file order until they are sorted again.
            project->SortFamilies();
            project->Init(nullptr);
            if (record.Reserved != kLinkFamiliesLater)
                project->ParseFamilies();
            project->SetIsCreateNewProject(false);
            project->SetInUse(false);
            project->SetDirty(false);
            project->SetCreateStruct(nullptr);
            TProjectManagerServices &services = ProjectManagerServices();
            Manager->SetViewManagers(n, services.CreateViewManager ? services.CreateViewManager(project) : nullptr);
        } catch (const Exception &e) {
            ShowErrorFmt(QStringLiteral("Ошибка %s при создании нового варианта"), {e.Message()});
            delete project;
            project = nullptr;
        }
    } catch (...) {
        Manager->EndUpdate();
        throw;
    }
    Manager->EndUpdate();
    return project;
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
