#pragma once
// Everything the program registers at start for the financial statements: the
// statement line classes and families, and the statement input windows: the
// persistent classes by name (the subsystem's one list of classes), then the
// windows by view kind. The start-up calls it in the order of the floors;
// registering again does nothing.
void RegisterStatementsSubsystem();

// The statement input windows in one table, by view kind; registering again
// does nothing.
void RegisterStatementViews();
