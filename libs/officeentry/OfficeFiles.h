#pragma once
// What both document libraries do with files: an existing target replaced
// whole or not at all, the notice that a target is held by another
// application, and the folder the save dialog starts in, kept in the
// caller's settings under "EXPORT".

#include "core/OfficeConsts.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Writes a new file beside the target through Write (given the name of that
// file) and renames it over the target once Write returned: the target is
// the old file or the whole new one, with the old file's mode (a new target
// takes the mode any new file of the user gets). When Write throws, the new file goes
// and the exception passes on; a folder that takes no new file, or a rename
// that fails, raises EFCreateError.
void ReplaceFile(const QString &Target, const std::function<void(const QString &Partial)> &Write);
void ReplaceFile(const QString &Target, const QByteArray &Data);

// "Невозможно открыть файл ... используется другим приложением." in the
// error box.
void ShowFileInUse(const QString &FileName);

// The folder of the last target of an export type ("Work Directory",
// "Graphics Directory", "Resume Directory" under RegKey + "\EXPORT"); empty
// while no "Work Directory" was ever written there. RegKey names the
// settings store by its last two steps (organisation, program).
QString ReadWorkDirectory(const QString &RegKey, TRTFExportType Type);
void WriteWorkDirectory(const QString &RegKey, TRTFExportType Type, const QString &Folder);
