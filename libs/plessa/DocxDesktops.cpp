/*
 * Keeps the one process-wide set of host callbacks, built on first use.
 */
#include "plessa/DocxDesktops.h"

TDocxDesktop &DocxDesktop()
{
    static TDocxDesktop desktop;
    return desktop;
}
