#pragma once
// The calls of SQLite that the program makes, bound when a memory-table file
// (the enterprise list, the classifiers, the units of measure) is first opened:
// the library is not loaded at every start of the program.
//
//   ... SqliteCalls().sqlite3_open_v2(path, &db, flags, nullptr) ...

#include "core/LibraryLoaders.h"

#include <sqlite3.h>

#define DRAVENT_SQLITE_CALLS(X)                                                                                        \
    X(sqlite3_bind_double)                                                                                             \
    X(sqlite3_bind_int64)                                                                                              \
    X(sqlite3_bind_null)                                                                                               \
    X(sqlite3_bind_text)                                                                                               \
    X(sqlite3_busy_timeout)                                                                                            \
    X(sqlite3_close)                                                                                                   \
    X(sqlite3_column_bytes)                                                                                            \
    X(sqlite3_column_double)                                                                                           \
    X(sqlite3_column_int64)                                                                                            \
    X(sqlite3_column_text)                                                                                             \
    X(sqlite3_column_type)                                                                                             \
    X(sqlite3_db_config)                                                                                               \
    X(sqlite3_errcode)                                                                                                 \
    X(sqlite3_errmsg)                                                                                                  \
    X(sqlite3_finalize)                                                                                                \
    X(sqlite3_limit)                                                                                                   \
    X(sqlite3_open_v2)                                                                                                 \
    X(sqlite3_prepare_v2)                                                                                              \
    X(sqlite3_reset)                                                                                                   \
    X(sqlite3_step)

KVOR_SYSTEM_CALLS_TABLE(TSqliteCalls, DRAVENT_SQLITE_CALLS);

// Loads the library on the first call; raises ELibraryLoadError or
// ELibraryEntryError when it cannot be had (and tries again on the next call).
const TSqliteCalls &SqliteCalls();
