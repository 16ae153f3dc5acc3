/*
 * Declares the table through which the program reaches libxlsxwriter without linking to its
 * functions directly. One macro list names the functions, the table type is made from that list,
 * and XlsxWriterCalls() hands out the single bound table. Callers go through that function each
 * time and use the entry with the library's own name. The library's header is still needed at
 * build time for its types and constants.
 */
#pragma once
// The calls of libxlsxwriter that the program makes, bound when a workbook is
// first written: the library is not loaded at every start of the program.
//
//   lxw_workbook *book = XlsxWriterCalls().workbook_new_opt(path, &options);

#include "core/LibraryLoaders.h"

#include <xlsxwriter.h>

// A list macro: X is applied to each name in turn, so whoever expands it decides what becomes of a
// name. A function is reachable through the table only if it stands here, and the spelling must be
// the library's own, since the name is also what is looked up. By the library's rules, worksheets
// and formats belong to their workbook, and workbook_close both writes the file and frees them, so
// no pointer got from the other calls may be used after it.
#define DRAVENT_XLSXWRITER_CALLS(X)                                                                                    \
    X(format_set_align)                                                                                                \
    X(format_set_bold)                                                                                                 \
    X(format_set_bottom)                                                                                               \
    X(format_set_diag_border)                                                                                          \
    X(format_set_diag_type)                                                                                            \
    X(format_set_font_name)                                                                                            \
    X(format_set_font_size)                                                                                            \
    X(format_set_indent)                                                                                               \
    X(format_set_left)                                                                                                 \
    X(format_set_num_format)                                                                                           \
    X(format_set_right)                                                                                                \
    X(format_set_rotation)                                                                                             \
    X(format_set_text_wrap)                                                                                            \
    X(format_set_top)                                                                                                  \
    X(lxw_strerror)                                                                                                    \
    X(workbook_add_format)                                                                                             \
    X(workbook_add_worksheet)                                                                                          \
    X(workbook_close)                                                                                                  \
    X(workbook_new_opt)                                                                                                \
    X(worksheet_fit_to_pages)                                                                                          \
    X(worksheet_ignore_errors)                                                                                         \
    X(worksheet_merge_range)                                                                                           \
    X(worksheet_repeat_columns)                                                                                        \
    X(worksheet_repeat_rows)                                                                                           \
    X(worksheet_set_column_pixels)                                                                                     \
    X(worksheet_set_landscape)                                                                                         \
    X(worksheet_set_margins)                                                                                           \
    X(worksheet_set_row_pixels)                                                                                        \
    X(worksheet_write_blank)                                                                                           \
    X(worksheet_write_boolean)                                                                                         \
    X(worksheet_write_number)                                                                                          \
    X(worksheet_write_string)

// The table type takes its entries from the list above, so a new call needs one more X line there
// and nothing here. BindSystemCalls in the source file fills an object of this type, and the
// entries are then called like the functions themselves.
KVOR_SYSTEM_CALLS_TABLE(TXlsxWriterCalls, DRAVENT_XLSXWRITER_CALLS);

// Loads the library on the first call; raises ELibraryLoadError or
// ELibraryEntryError when it cannot be had (and tries again on the next call).
const TXlsxWriterCalls &XlsxWriterCalls();
