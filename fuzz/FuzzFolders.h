#pragma once
// Where the fuzz targets put the files they write for every input, and the
// readers the folders they unpack into: a RAM file system when the machine
// has one (the usual shared-memory mount). On a disk, creating and removing
// those files and folders took most of each input's time.

#include <QByteArray>
#include <QFileInfo>
#include <QString>

// Makes the temporary folder of the process (QDir::tempPath, which
// QTemporaryDir and QTemporaryFile use) the RAM file system, unless TMPDIR
// names one already. Call it before the first temporary folder is made.
inline bool UseMemoryTempFolder()
{
    if (qEnvironmentVariableIsSet("TMPDIR"))
        return false;
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    if (!memory.isDir() || !memory.isWritable())
        return false;
    return qputenv("TMPDIR", QByteArrayLiteral("/dev/shm"));
}
