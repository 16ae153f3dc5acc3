#pragma once
// Registers every persistent class of the core with the class registry, so
// that streams of variants, templates and exchange files can recreate them
// by name. The program calls it once at start; tests that read streams may
// call it too (registering again does nothing).
void RegisterCoreClasses();
