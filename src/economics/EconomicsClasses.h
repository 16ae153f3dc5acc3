#pragma once
// The one list of persistent classes of the economic rows and their families,
// run after the core's, so that variant files recreate them by name. The
// program calls it once at start; tests and the variant-reader fuzzer call it
// too (registering again does nothing).
void RegisterEconomicsClasses();
