#pragma once
// The windowed side of the project manager and of the variant document: view
// managers made by the view framework, the commands the manager passes to
// them, the hourglass the variant asks for and the refresh of a variant's
// windows after it was recalculated. The main window installs them once at
// start-up, before the first variant opens.

class TKvorObject;
class TViewManager;

void InstallProjectWindowServices();
// Takes back what InstallProjectWindowServices installed (tests, program end).
void UninstallProjectWindowServices();

// The view manager of a variant open in the project manager; null when none.
TViewManager *ViewManagerOfProject(TKvorObject *AProject);
