/*
 * Gives the project manager and the variant code their way to windows, dialogs and the desktop
 * through a table of callbacks and a set of global hooks. The manager's side handles view managers
 * as plain TCmdTarget pointers, and the callbacks here cast them back before use. The table is one
 * static object: installing hands over its address, and uninstalling compares that address before
 * withdrawing it. The same code moves open windows from one view manager to another and finds the
 * view manager that belongs to an open variant.
 */
#include "mainwindow/ui/ProjectWindowServices.h"

#include "core/Exceptions.h"
#include "core/LibraryLoaders.h"
#include "core/PrivateMessages.h"
#include "exchange/ui/TuneWordExportDlgs.h"
#include "partners/CustomerDirectoryBinders.h"
#include "shell/CommentServers.h"
#include "shell/OrgManagerBinders.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectFiles.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/AccountingDlgs.h"
#include "shell/ui/ProjectInfoForms.h"
#include "shell/ui/VariantDlgs.h"
#include "views/PostedMessages.h"
#include "views/ViewMgrs.h"
#include "views/WaitCursors.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace {

// Null for a null target and for one of another class, so callers test the result and then do
// nothing or answer false.
TViewManager *AsViewManager(TCmdTarget *Target)
{
    return dynamic_cast<TViewManager *>(Target);
}

// The callbacks written here capture nothing and get their targets as arguments, so the table
// holds no pointer to a variant or window that could go stale.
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
        // A command that is none of these four leaves the switch and is answered with false.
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
    services.ProcessMessages = [] { QCoreApplication::processEvents(); };
    services.SendToMainWindow = [](quint16 Msg, quint16 WParam, intptr_t LParam) {
        // The main window is looked up at each call; while there is none, the message is dropped.
        if (QWidget *main = MainForm()) {
            // sendEvent delivers before it returns and does not take ownership, so the event can
            // live on the stack. postEvent would need one made with new.
            TPostedMessageEvent event(Msg, WParam, LParam, false);
            QCoreApplication::sendEvent(main, &event);
        }
    };
    services.ChooseEnterpriseForVariant = [](TProjectManager *Manager, TProjectCreateStruct &P) {
        return ChooseEnterpriseForVariant(Manager, P);
    };
    services.TuningAccounting = [](TCmdTarget *ViewManager) { ShowAccountingDlg(ViewManager); };
    // Adds its own entries to the same table, so it has to run before the table is returned.
    InstallVariantDialogs(services);
    // Both targets must be view managers: a failed cast arrives as null, which ReattachViews
    // asserts against.
    services.ReattachViews = [](TCmdTarget *From, TCmdTarget *To) {
        ReattachViews(AsViewManager(From), AsViewManager(To));
    };
    InstallTuneWordExportDialog(services);
    return services;
}

// Made on first use and kept at one address until the program ends, which lets
// UninstallProjectWindowServices recognise the table as its own.
TProjectManagerServices &WindowServices()
{
    static TProjectManagerServices services = MakeServices();
    return services;
}

} // namespace

void ReattachViews(TViewManager *FromVM, TViewManager *ToVM)
{
    KVOR_ASSERT(FromVM != nullptr && ToVM != nullptr, "ReattachViews");
    FromVM->LockViews(true);
    // A window that shows one item of the old variant has nothing to show in
    // the copy. Closing one may close its detail windows too, hence twice.
    for (int pass = 0; pass < 2; ++pass) {
        // A copy of the list, because closing a form may change the manager's own list during the
        // loop.
        const std::vector<TPrimaryForm *> views = FromVM->ViewList();
        // IndexOf comes first: an earlier close in this pass may have taken the form along, and
        // then its pointer may only be compared, not called.
        for (TPrimaryForm *form : views)
            if (FromVM->IndexOf(form) >= 0 && form->Perform(VmGetRootItem, 0, 0) != 0)
                form->close();
        // Lets events posted by the closing run before the next pass, or the move below, reads the
        // list again.
        QCoreApplication::processEvents();
    }
    // Read anew after the closing, and copied again since Detach takes forms out of the source
    // while the loop runs.
    const std::vector<TPrimaryForm *> views = FromVM->ViewList();
    for (TPrimaryForm *form : views) {
        FromVM->Detach(form);
        ToVM->Attach(form);
    }
    ToVM->LockViews(false);
    // Captions and rows are refreshed once, after the last form has been attached, so they are
    // built from the new manager.
    ToVM->Perform(VmUpdateCaption, 0, 0);
    ToVM->UpdateViews();
}

// Goes from the variant to its owner and uses the variant's index there to get the view manager. A
// null variant, an owner that is not a project manager and a variant the manager does not list all
// give null.
TViewManager *ViewManagerOfProject(TKvorObject *AProject)
{
    auto *manager = AProject ? dynamic_cast<TProjectManager *>(AProject->Owner()) : nullptr;
    if (!manager)
        return nullptr;
    const int idx = manager->IndexOfProject(AProject);
    return idx >= 0 ? AsViewManager(manager->GetViewManagers(idx)) : nullptr;
}

void InstallProjectWindowServices()
{
    SetProjectManagerServices(&WindowServices());
    ProjectHooks().WaitCursor = &SetNestedWaitCursor;
    InstallProjectCommandHooks();
    InstallCustomerDirectoryHooks();
    // The view manager is looked up at each recalculation, so a variant that is not open in the
    // manager is passed over.
    ProjectHooks().Recalculated = [](TProject *AProject) {
        if (TViewManager *viewManager = ViewManagerOfProject(AProject))
            viewManager->ProjectRecalculated();
    };
    // The variant file refreshes its enterprise card from the organisation
    // manager. A library that cannot be loaded cannot tell the card: the
    // variant keeps the one it holds, so that it still opens and saves (the
    // user hears of the library when he calls the manager itself).
    ProjectFileHooks().RefreshEnterpriseCard = [](TProjectCreateStruct *P) {
        // Just the two library exceptions become false; any other exception still reaches the
        // caller.
        try {
            return RefreshEnterpriseCard(P);
        } catch (const ELibraryLoadError &) {
            return false;
        } catch (const ELibraryEntryError &) {
            return false;
        }
    };
    // The libraries' dialogs open over the main window of the moment.
    SetLibraryParentWindowSource([] { return MainForm(); });
    // Attached documents open in the desktop's application for their kind.
    DocumentOpener() = [](const QString &Path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(Path)); };
    TVarOpenDlg::ShowVarInfo() = &ShowVarInfo;
}

// At program end this runs after the variants are closed and before the project manager is freed.
void UninstallProjectWindowServices()
{
    // Withdraws the table only while it is still the installed one; a table that someone else has
    // set since then stays. The hooks below are cleared without such a test.
    if (&ProjectManagerServices() == &WindowServices())
        SetProjectManagerServices(nullptr);
    FreeTuneWordExportDialog();
    ProjectHooks().WaitCursor = nullptr;
    ProjectHooks().SaveProject = nullptr;
    // Set by InstallCustomerDirectoryHooks, which has no uninstall call of its own.
    ProjectCommandHooks().ChooseCustomers = nullptr;
    ProjectHooks().Recalculated = nullptr;
    ProjectFileHooks().RefreshEnterpriseCard = nullptr;
    SetLibraryParentWindowSource(nullptr);
    DocumentOpener() = nullptr;
    TVarOpenDlg::ShowVarInfo() = nullptr;
}
