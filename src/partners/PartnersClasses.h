#pragma once

// Registers the classes of the partner model (partner rows, summary rows,
// customer rows and the partner-link lists) with the class registry, and the
// economic classes they stand on. Called at start-up, by the tests and by the
// variant-reader fuzzer; calling it again does nothing.
void RegisterPartnerClasses();
