#pragma once
// Everything the program registers at start for customers, suppliers, opening
// debts and goods trade: their rows and families, and their windows and
// dialogs: the persistent classes by name (the subsystem's one list of
// classes), then the windows by view kind. The start-up calls it in the order
// of the floors; registering again does nothing.
void RegisterPartnersSubsystem();

// The partner windows in one table, by view kind, with the goods dialogs in
// their slots of the item entry routines; registering again does nothing.
void RegisterPartnerViews();
