#pragma once
// The bytes of files the readers' tests craft: a file read or written whole,
// and a string as the tagged stream stores it (to find a class name in a
// saved variant and put another in its place); and what the user reads when
// such a file is read with «Считать из файла».

#include "common/ManagerFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/StreamFormat.h"
#include "core/Streamables.h"
#include "core/Streams.h"
#include "shell/ProjectManagers.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

inline QByteArray FileBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

inline QByteArray StoredString(const QString &Value)
{
    TMemoryStream stream;
    TStreamable::WriteString(stream, Value);
    return stream.Bytes();
}

// The one message shown since Messages was cleared; how many there were when
// they are not one.
inline QString SoleMessage(const ScriptedMessageService &Messages)
{
    return Messages.Count() == 1 ? Messages.Last().Text
                                 : QStringLiteral("(%1 messages)").arg(Messages.Count());
}

// The message of reading Path with «Считать из файла», which leaves as many
// variants open as it found and no file's form in force.
inline QString MessageOfReadingFile(TProjectManager &Manager, ScriptedManagerServices &Services,
                                    ScriptedMessageService &Messages, const QString &Path)
{
    const int open = Manager.GetCount();
    Messages.Clear();
    Services.FileToOpen = Path;
    Manager.LoadProjectFromFile();
    EXPECT_EQ(Manager.GetCount(), open);
    EXPECT_EQ(StreamFormatVersion, 0);
    return SoleMessage(Messages);
}
