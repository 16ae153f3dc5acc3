#pragma once
// Registers the windows of the reported data under their view kinds (81 the
// cash-flow statement, 79 the settlements with the budget, the revenue and
// cost windows, 84 the material costs, 85 and 304 the labour, 360 and 361
// the goods, 17 the use of profit) and the maker of the cash-flow line
// dialog. The program calls it once at start; tests call it too
// (registering again does nothing).
void RegisterReportedViews();
