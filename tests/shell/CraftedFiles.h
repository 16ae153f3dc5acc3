#pragma once
// The bytes of files the readers' tests craft: a file read or written whole,
// and a string as the tagged stream stores it (to find a class name in a
// saved variant and put another in its place).

#include "core/Streamables.h"
#include "core/Streams.h"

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
