#pragma once
// What both document libraries do with files: the notice that a target is
// held by another application, and the folder the save dialog starts in,
// kept in the caller's settings under "EXPORT". (Targets are replaced whole
// or not at all by core/FileReplacements.h.)

#include "core/OfficeConsts.h"

#include <QString>

// "Невозможно открыть файл ... используется другим приложением." in the
// error box.
void ShowFileInUse(const QString &FileName);

// The folder of the last target of an export type ("Work Directory",
// "Graphics Directory", "Resume Directory" under RegKey + "\EXPORT"); empty
// while no "Work Directory" was ever written there. RegKey names the
// settings store by its last two steps (organisation, program).
QString ReadWorkDirectory(const QString &RegKey, TRTFExportType Type);
void WriteWorkDirectory(const QString &RegKey, TRTFExportType Type, const QString &Folder);
