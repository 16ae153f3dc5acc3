#pragma once
// Seekable byte streams: the memory stream and the file streams under every
// load and save of the model. Reads are exact: a read that cannot deliver all
// the bytes asked for raises EReadError "Stream read error"; a write that cannot
// store them raises EWriteError "Stream write error".
//
// The memory stream keeps its bytes in one block and exposes a window over it
// to the base class, so the per-value reads and writes of the tagged stream
// compile to a bounds check and a memcpy; other streams take the virtual path.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <memory>

class QFile;
class QFileDevice;
class QIODevice;
class QBuffer;

class TStream
{
public:
    TStream() = default;
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;
    virtual ~TStream();

    virtual qint64 Size() const = 0;
    virtual qint64 Position() const = 0;
    // Positions outside 0..Size raise EStreamError.
    virtual void SetPosition(qint64 pos) = 0;
    // Bytes between the position and the end; what a length read from the
    // stream is checked against before anything is allocated for it.
    qint64 Remaining() const;

    // Partial transfers: they answer the number of bytes moved.
    virtual qint64 Read(void *buffer, qint64 count) = 0;
    virtual qint64 Write(const void *buffer, qint64 count) = 0;

    // Exact transfers.
    void ReadBuffer(void *buffer, qint64 count)
    {
        // One unsigned compare covers count in 1..available; 0, negative and
        // short counts go the slow way.
        if (quint64(count - 1) < quint64(m_readEnd - m_cur)) [[likely]] {
            std::memcpy(buffer, m_cur, size_t(count));
            m_cur += count;
            return;
        }
        ReadBufferSlow(buffer, count);
    }
    // As ReadBuffer, for a block of several lines that is not read again
    // soon (the norms of a variant's links, written once each and read by
    // the next evaluation long after): the bytes the window holds go to
    // memory past the caches, so that no line of the destination is fetched
    // first only to be overwritten. The stream makes the writes visible to
    // every thread before it goes.
    void ReadBufferPastCaches(void *buffer, qint64 count);
    void WriteBuffer(const void *buffer, qint64 count)
    {
        if (quint64(count - 1) < quint64(m_writeEnd - m_cur)) [[likely]] {
            std::memcpy(m_cur, buffer, size_t(count));
            m_cur += count;
            if (m_cur > m_readEnd)
                m_readEnd = m_cur;
            return;
        }
        WriteBufferSlow(buffer, count);
    }
    quint8 ReadByte()
    {
        if (m_cur < m_readEnd) [[likely]]
            return quint8(*m_cur++);
        quint8 b;
        ReadBufferSlow(&b, 1);
        return b;
    }
    void WriteByte(quint8 b) { WriteBuffer(&b, 1); }
    // The next byte without consuming it; EReadError at the end.
    quint8 PeekByte()
    {
        if (m_cur < m_readEnd) [[likely]]
            return quint8(*m_cur);
        return PeekByteSlow();
    }
    // Moves forward over count bytes; EReadError when fewer remain.
    void Skip(qint64 count);
    // Passes over the next count bytes when they are those of bytes and the
    // window holds them all; otherwise answers false and stays where it is,
    // and the caller reads them the ordinary way.
    bool SkipIfNext(const char *bytes, qint64 count)
    {
        if (count > 0 && count <= m_readEnd - m_cur && std::memcmp(m_cur, bytes, size_t(count)) == 0) {
            m_cur += count;
            return true;
        }
        return false;
    }

    [[noreturn]] static void RaiseReadError();
    [[noreturn]] static void RaiseWriteError();

protected:
    virtual void ReadBufferSlow(void *buffer, qint64 count);
    virtual void WriteBufferSlow(const void *buffer, qint64 count);
    virtual quint8 PeekByteSlow();

    // The direct window: m_cur is the position, bytes up to m_readEnd can be
    // read, bytes up to m_writeEnd can be written (writing past m_readEnd moves
    // it). All null for streams without a window.
    char *m_cur = nullptr;
    char *m_readEnd = nullptr;
    char *m_writeEnd = nullptr;

private:
    bool m_wrotePastCaches = false; // ReadBufferPastCaches wrote past the caches: fenced at the end
};

class TMemoryStream final : public TStream
{
public:
    TMemoryStream() = default;
    explicit TMemoryStream(QByteArrayView bytes);
    ~TMemoryStream() override;

    qint64 Size() const override { return m_readEnd - m_base; }
    qint64 Position() const override { return m_cur - m_base; }
    void SetPosition(qint64 pos) override;
    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;

    // Cuts or extends the stream (new bytes are zero); the position stays
    // unless it would lie past the new end.
    void SetSize(qint64 size);
    void Clear();
    void Reserve(qint64 capacity);
    const char *Memory() const { return m_base; }
    QByteArray Bytes() const { return QByteArray(m_base, Size()); }

protected:
    void ReadBufferSlow(void *buffer, qint64 count) override;
    void WriteBufferSlow(const void *buffer, qint64 count) override;

private:
    void Grow(qint64 minCapacity);
    char *m_base = nullptr;
};

// A stream over an open, seekable Qt device; the device is not owned.
class TDeviceStream : public TStream
{
public:
    explicit TDeviceStream(QIODevice *device);

    qint64 Size() const override;
    qint64 Position() const override;
    void SetPosition(qint64 pos) override;
    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;

protected:
    quint8 PeekByteSlow() override;
    QIODevice *m_device;
    qint64 m_fixedSize = -1; // size of a device opened read-only, asked once
};

// A file opened for reading, or created (truncated) for writing in place.
// A file that cannot be opened raises EFOpenError, one that cannot be created
// EFCreateError, both naming the file.
class TFileStream final : public TDeviceStream
{
public:
    enum TMode { fmOpenRead, fmOpenReadWrite, fmCreate };
    TFileStream(const QString &fileName, TMode mode);
    ~TFileStream() override;

private:
    std::unique_ptr<QFile> m_file;
};

// A file written whole or not at all: the stream gathers the content in
// memory, and Commit() writes it beside the target and renames it over the
// target (core/FileReplacements.h), so a failed save never destroys the old
// file. A stream destroyed without Commit() leaves the target untouched.
class TSaveFileStream final : public TDeviceStream
{
public:
    explicit TSaveFileStream(const QString &fileName);
    ~TSaveFileStream() override;
    // Raises EFileWriteError naming the file and the reason when the new
    // content cannot be put in place.
    void Commit();

private:
    QString m_fileName;
    std::unique_ptr<QBuffer> m_buffer;
};
