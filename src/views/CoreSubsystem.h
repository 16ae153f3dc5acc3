#pragma once
// Everything the program registers at start for the core and the view
// framework: the persistent classes of the object model, the items and the
// families by name (the core's one list of classes), the plain window of a
// view kind, and the rules that show rows expanded in windows. The start-up
// calls it first; registering again does nothing.
void RegisterCoreSubsystem();

// The framework's own windows in one table, by view kind (the plain data
// window); registering again does nothing.
void RegisterCoreViews();
