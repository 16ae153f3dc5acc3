#pragma once
// The format version of the object stream being read, process-wide. The
// readers of variant files, exchange files and the global information file
// set it before they read an object stream and reset it to 0 afterwards; item
// and description heads read their fields by it. 0 means that no file is
// being read (a stream made in memory is always of the current form).

#include <QtGlobal>

extern qint32 StreamFormatVersion;

// The format version this program writes.
inline constexpr qint32 kCurrentStreamFormatVersion = 36;

// The version the heads read by: StreamFormatVersion while a file is read,
// the current version for a stream made in memory (what this program writes).
inline qint32 ReadingFormatVersion()
{
    return StreamFormatVersion > 0 ? StreamFormatVersion : kCurrentStreamFormatVersion;
}

// Sets StreamFormatVersion for one read and restores the previous value when
// it leaves scope, also when the read fails.
class TStreamFormatVersionGuard
{
public:
    explicit TStreamFormatVersionGuard(qint32 Version) : m_saved(StreamFormatVersion)
    {
        StreamFormatVersion = Version;
    }
    ~TStreamFormatVersionGuard() { StreamFormatVersion = m_saved; }
    TStreamFormatVersionGuard(const TStreamFormatVersionGuard &) = delete;
    TStreamFormatVersionGuard &operator=(const TStreamFormatVersionGuard &) = delete;

private:
    qint32 m_saved;
};
