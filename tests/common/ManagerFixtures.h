#pragma once
// The project manager in tests: view managers that record what reaches them,
// the program's services scripted, and variants opened the way the commands
// open them.
//
//   ScriptedManagerServices services;     // installs itself, restores on exit
//   TProjectManager manager;
//   TProject *p = OpenVariant(manager, {.Kind = etTRADE});
//   manager.ShowGain();
//   EXPECT_EQ(ViewManagerOf(manager, p)->Of(VmOpenView).front().WParam, 362u);

#include "common/ProjectFixtures.h"

#include "core/PrivateMessages.h"
#include "shell/FamilySets.h"
#include "shell/ProjectManagers.h"

#include <QStringList>

#include <vector>

// A view manager as the manager sees one: it owns its variant, records the
// messages it gets and answers $B190 as told.
class RecordingViewManager final : public TCmdTarget
{
public:
    RecordingViewManager(TProject *AProject, QStringList &Log) : Project(AProject), m_log(Log) {}
    ~RecordingViewManager() override
    {
        m_log << QStringLiteral("free %1").arg(Project->GetPrjName());
        delete Project;
    }
    std::vector<TMessage> Received;
    TProject *Project;
    intptr_t AgroAnswer = 0;
    // The messages of one number, in order.
    std::vector<TMessage> Of(quint16 Msg) const
    {
        std::vector<TMessage> result;
        for (const TMessage &m : Received)
            if (m.Msg == Msg)
                result.push_back(m);
        return result;
    }

protected:
    bool HandleMessage(TMessage &M) override
    {
        Received.push_back(M);
        if (M.Msg == VmCanShowAgroView)
            M.Result = AgroAnswer;
        return true;
    }

private:
    QStringList &m_log;
};

// The program around the manager, scripted: view managers that record, an
// exchange file and an enterprise choice the test sets.
class ScriptedManagerServices
{
public:
    ScriptedManagerServices()
    {
        Services.CreateViewManager = [this](TProject *P) -> TCmdTarget * {
            Log << QStringLiteral("view manager");
            return new RecordingViewManager(P, Log);
        };
        Services.CreateFirstView = [this](TCmdTarget *) { Log << QStringLiteral("first view"); };
        Services.CloseAnlViews = [this](TCmdTarget *) { Log << QStringLiteral("close analysis views"); };
        Services.AskExchangeFileToOpen = [this] { return FileToOpen; };
        Services.AskExchangeFileToSave = [this](bool IsFact) {
            Log << (IsFact ? QStringLiteral("save fact") : QStringLiteral("save plan"));
            return FileToSave;
        };
        Services.ShowExchangeWarning = [this](TProject *) { Log << QStringLiteral("warning"); };
        Services.ChooseEnterpriseForVariant = [this](TProjectManager *Manager, TProjectCreateStruct &P) {
            Log << QStringLiteral("choose enterprise");
            if (ChosenEnterprise < 0)
                return false;
            Manager->SetCurrentEnterprise(ChosenEnterprise);
            P.PrjEntNum = ChosenEnterprise;
            P.PrjEntName.Set(u"ЗАО \"Лютик\"");
            return true;
        };
        m_previous = SetProjectManagerServices(&Services);
    }
    ~ScriptedManagerServices() { SetProjectManagerServices(m_previous); }

    TProjectManagerServices Services;
    QStringList Log;
    QString FileToOpen;
    QString FileToSave;
    int ChosenEnterprise = 7;

private:
    TProjectManagerServices *m_previous = nullptr;
};

// A variant opened the way the commands open one: built, linked, evaluated,
// clean, with its view manager in its entry.
inline TProject *OpenVariant(TProjectManager &Manager, const TVariantRecipe &Recipe = {}, const QString &Name = QString())
{
    auto *project = new TProject(&Manager);
    TProjectCreateStruct record = MakeCreateRecord(Recipe);
    if (!Name.isEmpty())
        record.PrjPrjName.Set(Name);
    project->CreateParam(&record);
    KvorCreateFamilies(project);
    project->SortFamilies();
    project->Init(nullptr);
    project->ParseFamilies();
    project->SetInUse(true);
    project->EvaluateAll();
    project->SetInUse(false);
    project->SetDirty(false);
    const int idx = Manager.IndexOfProject(project);
    Manager.SetViewManagers(idx, ProjectManagerServices().CreateViewManager(project));
    return project;
}

inline RecordingViewManager *ViewManagerOf(TProjectManager &Manager, TProject *P)
{
    return dynamic_cast<RecordingViewManager *>(Manager.GetViewManagers(Manager.IndexOfProject(P)));
}

