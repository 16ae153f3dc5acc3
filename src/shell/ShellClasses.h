#pragma once
// The shell's one list of persistent classes (the variant and its
// description, the project manager that lists the variants, and the
// children each takes), run after the core's, so that variant files and the
// global information file recreate them by name. The program calls it once
// at start; registering again does nothing.
void RegisterShellClasses();
