/*
 * Connects the project manager and the variant code to the view framework and the main window
 * through a table of callbacks and a few hooks. The manager passes view managers around as plain
 * TCmdTarget pointers, and the callbacks narrow them again before calling anything on them.
 * Installation hands out the address of one static table, and removal compares against that same
 * address. A variant's view manager is found through its owner, which is how a recalculation
 * reaches the variant's windows.
 */
#include "shell/ui/ProjectWindowServices.h"

#include "core/LibraryLoaders.h"
#include "shell/OrgManagerBinders.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ui/AccountingDlgs.h"
#include "views/PostedMessages.h"
#include "views/ViewMgrs.h"
#include "views/WaitCursors.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

// Gives null for a null target as well as for one of another class, so the callbacks below need
// just one test.
TViewManager *AsViewManager(TCmdTarget *Target)
{
    return dynamic_cast<TViewManager *>(Target);
}

TProjectManagerServices MakeServices()
{
    TProjectManagerServices services;
    services.CreateViewManager = [](TProject *AProject) -> TCmdTarget * { return CreateViewManager(AProject); };
    services.CreateFirstView = [](TCmdTarget *Target) {
        if (TViewManager *viewManager = AsViewManager(Target))
            viewManager->CreateFirstView();
    };
    services.CloseAnlViews = [](TCmdTarget *Target) {
        if (TViewManager *viewManager = AsViewManager(Target))
            viewManager->CloseAnlViews();
    };
    services.CanRunViewCommand = [](TCmdTarget *Target, TViewCommand Command) {
        TViewManager *viewManager = AsViewManager(Target);
        if (!viewManager)
            return false;
        // Each command is paired with the question asked here and the action run in
        // RunViewCommand; a new command needs a case in both switches.
        switch (Command) {
        case TViewCommand::ExportToWord: return viewManager->CanExportToWord();
        case TViewCommand::ExportToExcel: return viewManager->CanExportToExcel();
        case TViewCommand::ExportToText: return viewManager->CanExportToText();
        case TViewCommand::ShowGraphic: return viewManager->CanShowGraphics();
        }
        return false;
    };
    services.RunViewCommand = [](TCmdTarget *Target, TViewCommand Command) {
        TViewManager *viewManager = AsViewManager(Target);
        if (!viewManager)
            return;
        switch (Command) {
        case TViewCommand::ExportToWord: viewManager->ExportCurrentViewToMSWord(); break;
        case TViewCommand::ExportToExcel: viewManager->ExportCurrentViewToMSExcel(); break;
        case TViewCommand::ExportToText: viewManager->ExportCurrentViewToText(); break;
        case TViewCommand::ShowGraphic: viewManager->CreateGraphicView(); break;
        }
    };
    // Pending events are handled inside this call, so other handlers may run before the caller
    // continues.
    services.ProcessMessages = [] { QCoreApplication::processEvents(); };
    services.SendToMainWindow = [](quint16 Msg, quint16 WParam, intptr_t LParam) {
        if (QWidget *main = MainForm()) {
            // The event can live on the stack because sendEvent delivers it before returning and
            // takes no ownership. Without a main window the message is dropped.
            TPostedMessageEvent event(Msg, WParam, LParam, false);
            QCoreApplication::sendEvent(main, &event);
        }
    };
    services.ChooseEnterpriseForVariant = [](TProjectManager *Manager, TProjectCreateStruct &P) {
        return ChooseEnterpriseForVariant(Manager, P);
    };
    services.TuningAccounting = [](TCmdTarget *ViewManager) { ShowAccountingDlg(ViewManager); };
    // The variant dialogs (exchange files and their warning) and the document
    // export dialog are added here as they are built.
    return services;
}

// The table is built on the first call and keeps its address until the program ends, which the
// pointer given to the manager relies on.
TProjectManagerServices &WindowServices()
{
    static TProjectManagerServices services = MakeServices();
    return services;
}

} // namespace

TViewManager *ViewManagerOfProject(TKvorObject *AProject)
{
    auto *manager = AProject ? dynamic_cast<TProjectManager *>(AProject->Owner()) : nullptr;
    if (!manager)
        return nullptr;
    // A negative index means the owner does not list this variant, so there is no view manager to
    // ask for.
    const int idx = manager->IndexOfProject(AProject);
    return idx >= 0 ? AsViewManager(manager->GetViewManagers(idx)) : nullptr;
}

void InstallProjectWindowServices()
{
    SetProjectManagerServices(&WindowServices());
    ProjectHooks().WaitCursor = &SetNestedWaitCursor;
    // The view manager is looked up at each recalculation rather than captured, so a variant
    // without one is passed over.
    ProjectHooks().Recalculated = [](TProject *AProject) {
        if (TViewManager *viewManager = ViewManagerOfProject(AProject))
            viewManager->ProjectRecalculated();
    };
    // The variant file refreshes its enterprise card from the organisation manager.
    ProjectFileHooks().RefreshEnterpriseCard = &RefreshEnterpriseCard;
    // The libraries' dialogs open over the main window of the moment.
    SetLibraryParentWindowSource([] { return MainForm(); });
}

void UninstallProjectWindowServices()
{
    // The table is withdrawn only while it is still the installed one; a table set by someone else
    // stays in place. The hooks below are cleared without such a test.
    if (&ProjectManagerServices() == &WindowServices())
        SetProjectManagerServices(nullptr);
    ProjectHooks().WaitCursor = nullptr;
    ProjectHooks().Recalculated = nullptr;
    ProjectFileHooks().RefreshEnterpriseCard = nullptr;
    SetLibraryParentWindowSource(nullptr);
}
