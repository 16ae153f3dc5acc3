#pragma once
// Registers every persistent class of the statement model with the class
// registry, so that the global information file and variant files can
// recreate catalogue lines, variant lines and statement families by name. The
// program calls it once at start; tests and the variant-reader fuzzer call it
// too (registering again does nothing).
void RegisterStatementClasses();
