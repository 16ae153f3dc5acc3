#pragma once
// The one list of persistent classes of the plan sections of the assets folder
// (rate and inflation rows, the service family, the loan servicing family,
// the fixed-asset and investment rows and their three families, the payment
// terms rows and their family, the sections mirrored from global lists)
// and of the loans folder they read, so that variant files recreate them by
// name. The program calls it once at start; tests and the variant-reader
// fuzzer call it too (registering again does nothing).
void RegisterAssetsClasses();
