#pragma once

// The one list of persistent classes of the partner model (partner rows,
// summary rows, customer and supplier rows, goods and the sections of trade),
// run after the economic list they stand on. Called at start-up, by the tests
// and by the variant-reader fuzzer; calling it again does nothing.
void RegisterPartnerClasses();
