/*
 * Runs two settings dialogs and passes a confirmed choice of problems on to the manager.
 */
#include "mainwindow/ui/TuningCommands.h"

#include "core/PrivateMessages.h"
#include "core/CmdTargets.h"
#include "shell/ui/OfficeExportDlgs.h"
#include "shell/ui/ProblemsSetupDlgs.h"

bool TuneOfficeExport()
{
    TTuneOfficeExportDlg dialog;
    return dialog.Execute();
}

void TuneProblemsView(TCmdTarget *Manager)
{
    // The dialog runs without a manager too; only the notice needs one.
    if (TfmProblemsSetup::ExecutefmProblemsSetup() && Manager)
        Manager->Perform(VmProblemsChanged, 0, 0);
}
