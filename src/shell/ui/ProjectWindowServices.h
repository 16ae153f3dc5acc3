#pragma once
// What the program puts behind the project manager and the variant document:
// view managers made by the view framework, the commands the manager passes
// to them, the hourglass the variant asks for, the refresh of a variant's
// windows after it was recalculated, and the organisation manager's enterprise
// choice and card, with the libraries' dialogs over the main window. The main
// window installs them once at start-up, before the first variant opens.

class TKvorObject;
class TViewManager;

void InstallProjectWindowServices();
// Takes back what InstallProjectWindowServices installed (tests, program end).
void UninstallProjectWindowServices();

// The view manager of a variant open in the project manager; null when none.
TViewManager *ViewManagerOfProject(TKvorObject *AProject);
