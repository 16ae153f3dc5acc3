#include "shell/ZipCalls.h"

#include "core/LibraryLoaders.h"

const TZipCalls &ZipCalls()
{
    static const TZipCalls calls = [] {
        const TSystemLibrary library(DRAVENT_LIBZIP_SONAME);
        TZipCalls bound;
#define DRAVENT_ZIP_BIND(Name) library.Bind(bound.Name, #Name);
        DRAVENT_ZIP_CALLS(DRAVENT_ZIP_BIND)
#undef DRAVENT_ZIP_BIND
        return bound;
    }();
    return calls;
}
