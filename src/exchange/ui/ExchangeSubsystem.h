#pragma once
// Everything the program registers at start for import and export: the
// problems window by its view kind (the folder has no persistent class of its
// own). The start-up calls it in the order of the floors; registering again
// does nothing.
void RegisterExchangeSubsystem();

// The windows of import and export in one table, by view kind (401 the
// problems found); registering again does nothing.
void RegisterExchangeViews();
