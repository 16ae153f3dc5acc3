/*
 * Binds the SQLite calls once and hands out that same table afterwards.
 */
#include "shell/SqliteCalls.h"

const TSqliteCalls &SqliteCalls()
{
    static const TSqliteCalls calls = BindSystemCalls<TSqliteCalls>(DRAVENT_SQLITE_SONAME);
    return calls;
}
