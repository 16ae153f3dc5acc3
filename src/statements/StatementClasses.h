#pragma once
// The statements' one list of persistent classes (the catalogue lines, the
// lines of a variant's statements and the statement sections), run after the
// core's, so that the global information file and variant files recreate
// them by name. The program calls it once at start; tests and the
// variant-reader fuzzer call it too (registering again does nothing).
void RegisterStatementClasses();
