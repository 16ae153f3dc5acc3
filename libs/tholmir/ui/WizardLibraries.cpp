/*
 * Holds the library's one state record, built on first use.
 */
#include "WizardLibraries.h"


TWizardLibrary &WizardLibrary()
{
    static TWizardLibrary library;
    return library;
}
