#pragma once
// What the program puts behind the project manager and the variant document:
// view managers made by the view framework, the commands the manager passes
// to them, the hourglass the variant asks for, the refresh of a variant's
// windows after it was recalculated, and the organisation manager's enterprise
// choice and card, with the libraries' dialogs over the main window, the
// opener of attached documents and the information window of a stored
// variant in the variant choice. The main window installs them once at
// start-up, before the first variant opens.

class TKvorObject;
class TViewManager;

void InstallProjectWindowServices();
// Takes back what InstallProjectWindowServices installed (tests, program end).
void UninstallProjectWindowServices();

// Moves the windows of a variant to the view manager of its copy: windows
// that show one item of the old variant close, the others move over in
// their order and rebuild their captions and rows.
void ReattachViews(TViewManager *FromVM, TViewManager *ToVM);

// The view manager of a variant open in the project manager; null when none.
TViewManager *ViewManagerOfProject(TKvorObject *AProject);
