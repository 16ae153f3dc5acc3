#pragma once
// Everything the program registers at start for loans and leasing: the
// agreements, their schedule lines and families, and their windows: the
// persistent classes by name (the subsystem's one list of classes), then the
// windows by view kind. The start-up calls it in the order of the floors;
// registering again does nothing.
void RegisterLoansSubsystem();

// The windows of loan and leasing agreements in one table, by view kind;
// registering again does nothing.
void RegisterLoansViews();
