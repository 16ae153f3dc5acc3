#pragma once
// The calls of libzip that the program makes, bound when a zip package is
// first written or read: the library (and the cryptography library it needs)
// is not loaded at every start of the program.
//
//   zip_t *archive = ZipCalls().zip_open(path, ZIP_CREATE, &error);

#include "core/LibraryLoaders.h"

#include <zip.h>

#define DRAVENT_ZIP_CALLS(X)                                                                                           \
    X(zip_close)                                                                                                       \
    X(zip_discard)                                                                                                     \
    X(zip_fclose)                                                                                                      \
    X(zip_file_add)                                                                                                    \
    X(zip_file_replace)                                                                                                \
    X(zip_fopen)                                                                                                       \
    X(zip_fopen_index)                                                                                                 \
    X(zip_fread)                                                                                                       \
    X(zip_get_name)                                                                                                    \
    X(zip_get_num_entries)                                                                                             \
    X(zip_name_locate)                                                                                                 \
    X(zip_open)                                                                                                        \
    X(zip_source_buffer)                                                                                               \
    X(zip_source_free)                                                                                                 \
    X(zip_stat)                                                                                                        \
    X(zip_strerror)

KVOR_SYSTEM_CALLS_TABLE(TZipCalls, DRAVENT_ZIP_CALLS);

// Loads the library on the first call; raises ELibraryLoadError or
// ELibraryEntryError when it cannot be had (and tries again on the next call).
const TZipCalls &ZipCalls();
