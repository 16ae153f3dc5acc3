#pragma once
// The core's one list of persistent classes: the object model, rows,
// sections, description rows and the description of a variant, the values
// streams make by name, and the classes a section and the holder of the
// global lists take as children. Streams of variants, templates and exchange
// files recreate the classes by name. The program calls it once at start;
// tests that read streams may call it too (registering again does nothing).
void RegisterCoreClasses();
