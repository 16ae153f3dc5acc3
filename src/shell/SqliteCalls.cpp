#include "shell/SqliteCalls.h"

#include "core/LibraryLoaders.h"

const TSqliteCalls &SqliteCalls()
{
    static const TSqliteCalls calls = [] {
        const TSystemLibrary library(DRAVENT_SQLITE_SONAME);
        TSqliteCalls bound;
#define DRAVENT_SQLITE_BIND(Name) library.Bind(bound.Name, #Name);
        DRAVENT_SQLITE_CALLS(DRAVENT_SQLITE_BIND)
#undef DRAVENT_SQLITE_BIND
        return bound;
    }();
    return calls;
}
