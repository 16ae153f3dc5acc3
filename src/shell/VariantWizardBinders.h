#pragma once
// The calls of the program into the variant wizard library: the dialog that
// defines a new variant or changes the parameters of one, on a creation
// record edited in place.
//
// The library is loaded on first use (LibraryLoaders.h); all three entry
// points are looked up before any is called. A library that cannot be loaded
// raises EOSError with the system's own number and text, a missing entry
// point ELibraryEntryError, a library that refuses to start the message
// "Unable to unitialize DB in Tholmir.DLL". The caller owns the record; the
// wizard leaves it without a hand-over pointer (Reserved).

#include "core/VariantWizardRecords.h"

// The message of a library whose InitDLL refused to start.
QString WizardInitFailedMessage();

// Runs the wizard on P in the given mode (kWizardNewVariant or
// kWizardChangeVariant) and answers what it answered: 1 for a new variant
// defined, 2 for a variant changed, -1 when cancelled.
int RunVariantWizard(TProjectCreateStruct *P, quint8 Mode);

// A new variant defined in the wizard: true when it answered 1. P then has no
// variant number (it gets one when first saved), the option letters "pm"
// added and, for a fact variant, the expenses counted in total.
bool NewVariantByWizard(TProjectCreateStruct &P);
// The parameters of a variant changed in the wizard: true when it answered 2.
// P then has no variant number; the caller restores it when the change can
// be applied in place.
bool ChangeVariantByWizard(TProjectCreateStruct &P);
