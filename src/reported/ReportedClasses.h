#pragma once
// The one list of persistent classes of the reported data (the cash-flow
// statement, its rows and its global line list; the budget settlements and
// their catalogue; the one-value cost rows; revenue, profit, goods and the
// costs of trade), run after the core's, so that the global information file
// and variant files recreate them by name. The program calls it once at
// start; tests and the variant-reader fuzzer call it too (registering again
// does nothing).
void RegisterReportedClasses();
