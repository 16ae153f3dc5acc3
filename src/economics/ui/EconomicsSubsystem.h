#pragma once
// Everything the program registers at start for the plan and fact economic
// rows: products, services, materials, costs and expenses with their families,
// and their windows and dialogs: the persistent classes by name (the
// subsystem's one list of classes), then the windows by view kind. The start-up
// calls it in the order of the floors; registering again does nothing.
void RegisterEconomicsSubsystem();

// The windows of products, sales, services and their materials in one table,
// by view kind, with the dialogs of reported products; registering again does
// nothing.
void RegisterEconomicsViews();
