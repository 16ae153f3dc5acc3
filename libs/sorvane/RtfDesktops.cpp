/*
 * Keeps one shared set of host hooks, created empty on first use.
 */
#include "sorvane/RtfDesktops.h"

TRtfDesktop &RtfDesktop()
{
    static TRtfDesktop desktop;
    return desktop;
}
