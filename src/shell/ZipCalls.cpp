/*
 * Binds the libzip calls once and keeps their table afterwards.
 */
#include "shell/ZipCalls.h"

const TZipCalls &ZipCalls()
{
    static const TZipCalls calls = BindSystemCalls<TZipCalls>(DRAVENT_LIBZIP_SONAME);
    return calls;
}
