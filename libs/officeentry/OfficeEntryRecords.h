#pragma once
// What both document libraries read from the caller's records at their
// entry point: the size fields are checked before anything is read, and
// the texts are copied out of the caller's memory.

#include "core/OfficeConsts.h"

#include <QString>

class QWidget;

#include <optional>

struct TOfficeEntryRecords {
    QString RegKey;
    // Empty when the caller gave no file.
    QString FileName;
    bool ShowAppend = false;
    TPermissionType Permission = ptNone;
    // The main window's caption up to its first digit ("Name 2.0" gives "Name ").
    QString ProgramName;
    // The caller's main window: the parent of the library's dialogs.
    QWidget *Window = nullptr;
};

// Nullopt when the records are missing or of another size.
std::optional<TOfficeEntryRecords> ReadOfficeEntryRecords(const TRTFExportParams *Params);
