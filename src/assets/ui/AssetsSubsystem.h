#pragma once
// Everything the program registers at start for the plan sections: fixed
// assets, investments, taxes, payment terms, rates and the other sections with
// their families, and their windows: the persistent classes by name (the
// subsystem's one list of classes), then the windows by view kind. The start-up
// calls it in the order of the floors; registering again does nothing.
void RegisterAssetsSubsystem();

// The windows of the plan sections in one table, by view kind, with the rules
// that show their groups expanded and the dialog of a new tax row; registering
// again does nothing.
void RegisterAssetsViews();
