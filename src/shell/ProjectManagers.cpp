#include "shell/ProjectManagers.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/StreamFormat.h"
#include "shell/Projects.h"

namespace {

TProjectManagerServices *&InstalledServices()
{
    static TProjectManagerServices *services = nullptr;
    return services;
}

TProjectManager *&TheManager()
{
    static TProjectManager *manager = nullptr;
    return manager;
}

} // namespace

TProjectManagerServices *SetProjectManagerServices(TProjectManagerServices *Services)
{
    TProjectManagerServices *previous = InstalledServices();
    InstalledServices() = Services;
    return previous;
}

TProjectManagerServices &ProjectManagerServices()
{
    static TProjectManagerServices none;
    TProjectManagerServices *services = InstalledServices();
    return services ? *services : none;
}

KVOR_DEFINE_OBJECT_CLASS(TProjectManager, TKvorHostObject)

void RegisterProjectManagerClasses()
{
    RegisterProjectClasses();
    RegisterKvorClass(&TProjectManager::ClassInfo);
}

TProjectManager *CreateProjectManager()
{
    KVOR_ASSERT(TheManager() == nullptr, "ProjectManagers: CreateProjectManager");
    TheManager() = new TProjectManager(nullptr);
    return TheManager();
}

TProjectManager *GetProjectManager()
{
    return TheManager();
}

void FreeProjectManager()
{
    delete TheManager();
    TheManager() = nullptr;
}

// ---- creation and lifetime -------------------------------------------------------------------

TProjectManager::TProjectManager(TKvorHostObject *AOwner) : TKvorHostObject(nullptr)
{
    KVOR_ASSERT(AOwner == nullptr, "ProjectManagers: TProjectManager.Create");
    FFinCalendar = std::make_unique<TFinCalendar>();
    FFamilyManager = std::make_unique<TFamilyManager>(this);
}

TProjectManager::~TProjectManager()
{
    FDestroying = true;
    if (TheManager() == this)
        TheManager() = nullptr;
    // A variant's view manager frees the variant, which leaves the list.
    while (GetCount() > 0) {
        const int last = GetCount() - 1;
        TCmdTarget *viewManager = GetViewManagers(last);
        SetObjects(last, nullptr);
        delete viewManager;
        if (GetCount() == last + 1)
            delete GetItems(last);
    }
    FFamilyManager.reset();
    FFinCalendar.reset();
}

// ---- entries ---------------------------------------------------------------------------------

TProject *TProjectManager::GetProjects(int Idx) const
{
    TKvorObject *item = GetItems(Idx);
    if (!item)
        return nullptr;
    auto *project = dynamic_cast<TProject *>(item);
    KVOR_ASSERT(project != nullptr, "ProjectManagers: TProjectManager.GetProjects");
    return project;
}

TCmdTarget *TProjectManager::GetViewManagers(int Idx) const
{
    return static_cast<TCmdTarget *>(GetObjects(Idx));
}

void TProjectManager::SetViewManagers(int Idx, TCmdTarget *Value)
{
    if (Idx >= 0 && Idx < GetCount())
        SetObjects(Idx, Value);
}

int TProjectManager::IndexOfProject(const TKvorObject *AProject) const
{
    if (!AProject)
        return -1;
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetItems(i) == AProject)
            return i;
    return -1;
}

TKvorObject *TProjectManager::DoGetCurrentProject()
{
    return CurrentProject();
}

TProject *TProjectManager::CurrentProject() const
{
    return GetCount() > 0 ? GetProjects(GetCount() - 1) : nullptr;
}

TCmdTarget *TProjectManager::GetCurrentViewManager() const
{
    return GetCount() > 0 ? GetViewManagers(GetCount() - 1) : nullptr;
}

void TProjectManager::Move(int CurIndex, int NewIndex)
{
    RunInUpdate([&] { TKvorHostObject::Move(CurIndex, NewIndex); });
}

// ---- global information ----------------------------------------------------------------------

TKvorObject *TProjectManager::SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo)
{
    KVOR_ASSERT(FFamilyManager != nullptr, "ProjectManagers: TProjectManager.SearchObject");
    return FFamilyManager->SearchObject(AFamilyNo, AGroupNo, AIdentNo);
}

TKvorObject *TProjectManager::SearchObjectByCode(qint16 AFamilyNo, qint16 AGroupNo, qint16 ACode, int ADataIndex)
{
    KVOR_ASSERT(FFamilyManager != nullptr, "ProjectManagers: TProjectManager.SearchObjectByCode");
    return FFamilyManager->SearchObjectByCode(AFamilyNo, AGroupNo, ACode, ADataIndex);
}

int TProjectManager::GetRange()
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.GetRange");
    return FFinCalendar->Range();
}

TDateTime TProjectManager::DoGetDate(int Idx)
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.DoGetDate");
    return FFinCalendar->GetDate(Idx);
}

int TProjectManager::IndexOfDate(TDateTime ADate)
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.IndexOfDate");
    return FFinCalendar->IndexOfDate(ADate);
}

int TProjectManager::IndexOfFinanceDate(TDateTime ADate)
{
    return IndexOfDate(ADate);
}

int TProjectManager::DoGetDateId(TDateTime ADate)
{
    KVOR_ASSERT(FFinCalendar != nullptr, "ProjectManagers: TProjectManager.DoGetDateId");
    return FFinCalendar->GetID(ADate);
}

void TProjectManager::LoadFromStream(TStream &Stream)
{
    KVOR_ASSERT(FFamilyManager != nullptr && FFinCalendar != nullptr,
                "ProjectManagers: TProjectManager.LoadFromStream");
    RunInUpdate([&] {
        const TStreamFormatVersionGuard version(kCurrentStreamFormatVersion);
        FFamilyManager->LoadFromStream(Stream);
        FFinCalendar->LoadFromStream(Stream);
    });
}

void TProjectManager::SaveToStream(TStream &Stream)
{
    KVOR_ASSERT(FFamilyManager != nullptr && FFinCalendar != nullptr,
                "ProjectManagers: TProjectManager.SaveToStream");
    FFamilyManager->SaveToStream(Stream);
    FFinCalendar->SaveToStream(Stream);
}
