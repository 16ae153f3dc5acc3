#pragma once
// Everything the program registers at start for the reported data: revenue,
// costs, goods, use of profit, the budget and the cash flows with their
// families, and their windows: the persistent classes by name (the subsystem's
// one list of classes), then the windows by view kind. The start-up calls it in
// the order of the floors; registering again does nothing.
void RegisterReportedSubsystem();

// The windows of the reported data in one table, by view kind (81 the
// cash-flow statement, 79 the settlements with the budget, the revenue and
// cost windows, 84 the material costs, 85 and 304 the labour, 360 and 361
// the goods, 17 the use of profit), with the rules that show their groups
// expanded and the maker of the cash-flow line dialog; registering again does
// nothing.
void RegisterReportedViews();
