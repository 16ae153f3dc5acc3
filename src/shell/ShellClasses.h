#pragma once
// Registers every persistent class of the shell (the variant and its
// description, the project manager that lists the variants) after those of
// the core, so that variant files and the global information file recreate
// them by name. The program calls it once at start; registering again does
// nothing.
void RegisterShellClasses();
