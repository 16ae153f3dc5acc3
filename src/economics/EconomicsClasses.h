#pragma once
// Registers every persistent class of the economic rows and their families
// with the class registry, so that variant files recreate them by name. The
// program calls it once at start; tests and the variant-reader fuzzer call it
// too (registering again does nothing).
void RegisterEconomicsClasses();
