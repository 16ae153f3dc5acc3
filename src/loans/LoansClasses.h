#pragma once
// The loans' one list of persistent classes (loan agreements with their total
// rows and section, leasing agreements with their lines, totals and section,
// and the children each takes), run after the core's, so that variant files
// recreate them by name. The program calls it once at start; tests and the
// variant-reader fuzzer call it too (registering again does nothing).
void RegisterLoansClasses();
