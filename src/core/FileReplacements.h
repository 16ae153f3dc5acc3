#pragma once
// Files replaced whole or not at all. The new content goes to a file beside
// the target, is flushed to the disk and renamed over the target, which then
// holds either its old content or the whole new one (with the old file's
// mode; a new target takes the mode any new file of the user gets). A step
// that fails removes the new file and raises EFileWriteError: its message
// names the target and says in the user's words why it was not written (no
// space on the disk, no rights, a read-only folder), and the system's own
// text goes to the diagnostic log.

#include "core/Exceptions.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class EFileWriteError : public EFCreateError
{
public:
    // Code: the system's error number of the step that failed.
    EFileWriteError(const QString &FileName, int Code);
    // Reason: the user's words for what failed, when a library that wrote
    // the file gave no error number.
    EFileWriteError(const QString &FileName, const QString &Reason);
    const char *ClassName() const noexcept override { return "EFileWriteError"; }

    const QString &FileName() const noexcept { return m_fileName; }
    const QString &Reason() const noexcept { return m_reason; }

private:
    QString m_fileName;
    QString m_reason;
};

// The user's words for a system error number of a write, a rename or the
// creation of a file ("на диске нет места", "нет прав на запись", ...).
QString FileWriteReason(int Code);

// "Файл "<name>" не записан: <reason>." The name as the system shows it.
QString FileNotWrittenText(const QString &FileName, const QString &Reason);

// Writes Data as the whole new content of Target.
void ReplaceFileWith(const QString &Target, QByteArrayView Data);

// Has Write fill the file it is given, which stands beside Target with the
// same suffix and exists (empty) when Write is called, then puts it in
// Target's place. When Write throws, the new file goes and the exception
// passes on.
void ReplaceFileWith(const QString &Target, const std::function<void(const QString &Partial)> &Write);

// The call that puts a complete new file in its target's place. Tests
// replace it (and put it back) to see that step fail as a full or read-only
// disk makes it fail; it answers 0 or -1 with errno set, as rename(2).
struct TFileSystemCalls {
    int (*Rename)(const char *From, const char *To);
};
TFileSystemCalls &FileSystemCalls();
