/*
 * Implements exact and partial transfers over a heap block, a Qt device, or a memory buffer that
 * replaces a file on Commit. The inline calls of the base class work on the window pointers and
 * fall into the slow hooks here when the window cannot serve them. The memory stream aims those
 * pointers into its block, so a reallocation must move all of them together. The device streams
 * leave them null, so exact transfers reach the virtual Read and Write, where a device error
 * becomes a count of 0 and then an exception.
 */
#include "core/Streams.h"

#include "core/Exceptions.h"
#include "core/FileReplacements.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- TStream ---------------------------------------------------------------

void TStream::RaiseReadError()
{
    throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::RaiseWriteError()
{
    throw EWriteError(QStringLiteral("Stream write error"));
}

TStream::~TStream()
{
    // The writes past the caches are ordered with none other: what a thread
    // learns after this point, it reads as written.
#if defined(__SSE2__)
    if (m_wrotePastCaches)
        _mm_sfence();
#endif
}

void TStream::ReadBufferPastCaches(void *buffer, qint64 count)
{
#if defined(__SSE2__)
    constexpr qint64 kLine = 64;
    // 512 bytes; a shorter block takes the ordinary path.
    constexpr qint64 kLeast = 8 * kLine;
    auto *to = static_cast<char *>(buffer);
    // A block the window holds whole, to 16-byte aligned memory; anything
    // else is read the ordinary way.
    if (count >= kLeast && count <= m_readEnd - m_cur && (reinterpret_cast<quintptr>(to) & 15) == 0) {
        const char *from = m_cur;
        // The lines the block covers whole are written past the caches,
        // the parts of lines before and after them the ordinary way.
        const qint64 head = qint64((kLine - qint64(reinterpret_cast<quintptr>(to) & (kLine - 1))) & (kLine - 1));
        // For an address ending in 0x30, head is (64 - 48) & 63 = 16; on a line boundary the outer
        // mask turns 64 into 0. The 16-byte alignment tested above limits head to 0, 16, 32 or 48.
        std::memcpy(to, from, size_t(head));
        qint64 k = head;
        for (; k + kLine <= count; k += kLine) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k + 48));
            // The streaming store faults unless its address is 16-byte aligned, hence the test
            // above; the source may lie anywhere, so the loads are unaligned ones.
            _mm_stream_si128(reinterpret_cast<__m128i *>(to + k), a);
            _mm_stream_si128(reinterpret_cast<__m128i *>(to + k + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i *>(to + k + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i *>(to + k + 48), d);
        }
        // With count 600 and head 16, nine lines bring k to 592 and 8 bytes are left for this
        // copy.
        std::memcpy(to + k, from + k, size_t(count - k));
        m_cur += count;
        // One fence for the whole stream, when it goes: a fence per block
        // would wait for each block's lines to reach memory.
        m_wrotePastCaches = true;
        return;
    }
#endif
    // Negative and too long counts end up here as well, so their errors come from ReadBuffer.
    ReadBuffer(buffer, count);
}

qint64 TStream::Remaining() const
{
    // Clamped so that a position beyond Size gives 0, not a negative count.
    return std::max<qint64>(0, Size() - Position());
}

void TStream::Skip(qint64 count)
{
    // Checked before the move, so a refused skip leaves the position alone; comparing with
    // Remaining also avoids overflow in Position() + count.
    if (count < 0 || count > Remaining())
        RaiseReadError();
    if (count > 0)
        SetPosition(Position() + count);
}

void TStream::ReadBufferSlow(void *buffer, qint64 count)
{
    if (count == 0)
        return;
    // A short Read may already have advanced the position when the error is raised; a negative
    // count fails before Read is called.
    if (count < 0 || Read(buffer, count) != count)
        RaiseReadError();
}

void TStream::WriteBufferSlow(const void *buffer, qint64 count)
{
    if (count == 0)
        return;
    if (count < 0 || Write(buffer, count) != count)
        RaiseWriteError();
}

quint8 TStream::PeekByteSlow()
{
    const qint64 pos = Position();
    quint8 b;
    ReadBufferSlow(&b, 1);
    SetPosition(pos);
    return b;
}

// ---- TMemoryStream ---------------------------------------------------------

TMemoryStream::TMemoryStream(QByteArrayView bytes)
{
    if (!bytes.isEmpty()) {
        Grow(bytes.size());
        std::memcpy(m_base, bytes.data(), size_t(bytes.size()));
        // Grow keeps the old size, here 0, so the end is set by hand; m_cur stays at the first
        // byte.
        m_readEnd = m_base + bytes.size();
    }
}

TMemoryStream::~TMemoryStream()
{
    std::free(m_base);
}

void TMemoryStream::Grow(qint64 minCapacity)
{
    const qint64 capacity = m_writeEnd - m_base;
    if (minCapacity <= capacity)
        return;
    // Doubling keeps repeated small appends cheap: a first request for 10 gives 256, and a request
    // for 300 then gives 512.
    const qint64 newCapacity = std::max<qint64>({minCapacity, capacity * 2, 256});
    // Saved as offsets because realloc may move the block and invalidate the old pointers.
    const qint64 pos = m_cur - m_base;
    const qint64 size = m_readEnd - m_base;
    char *p = static_cast<char *>(std::realloc(m_base, size_t(newCapacity)));
    // A failed realloc leaves the old block valid, and no member has changed yet, so the stream
    // keeps its content.
    if (!p)
        throw std::bad_alloc();
    m_base = p;
    m_cur = p + pos;
    m_readEnd = p + size;
    m_writeEnd = p + newCapacity;
}

void TMemoryStream::Reserve(qint64 capacity)
{
    Grow(capacity);
}

void TMemoryStream::SetPosition(qint64 pos)
{
    if (pos < 0 || pos > Size())
        throw EStreamError(QStringLiteral("Stream seek error"));
    m_cur = m_base + pos;
}

void TMemoryStream::SetSize(qint64 size)
{
    if (size < 0)
        throw EStreamError(QStringLiteral("Stream seek error"));
    const qint64 old = Size();
    Grow(size);
    // The added range may hold uninitialised memory or bytes left by an earlier cut, which keeps
    // the block.
    if (size > old)
        std::memset(m_base + old, 0, size_t(size - old));
    m_readEnd = m_base + size;
    if (m_cur > m_readEnd)
        m_cur = m_readEnd;
}

void TMemoryStream::Clear()
{
    std::free(m_base);
    // With all four null, Size and Position are 0 and the next write allocates a new block through
    // Grow.
    m_base = m_cur = m_readEnd = m_writeEnd = nullptr;
}

qint64 TMemoryStream::Read(void *buffer, qint64 count)
{
    // Negative counts become 0, and a long count is cut to what is left.
    const qint64 n = std::min(std::max<qint64>(count, 0), qint64(m_readEnd - m_cur));
    if (n > 0) {
        std::memcpy(buffer, m_cur, size_t(n));
        m_cur += n;
    }
    return n;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    Grow(Position() + count);
    // m_cur is used only after Grow, which may have moved it to another block.
    std::memcpy(m_cur, buffer, size_t(count));
    m_cur += count;
    // Overwriting inside the content keeps the size; writing 5 bytes at position 8 of 10 extends
    // it to 13.
    if (m_cur > m_readEnd)
        m_readEnd = m_cur;
    return count;
}

// Raises before anything is copied, so a failed read leaves the position where it was.
void TMemoryStream::ReadBufferSlow(void *buffer, qint64 count)
{
    // The fast path already covered every count the block can satisfy.
    if (count != 0)
        RaiseReadError();
    (void)buffer;
}

void TMemoryStream::WriteBufferSlow(const void *buffer, qint64 count)
{
    if (count < 0)
        RaiseWriteError();
    // The result needs no check: Write stores the whole count or Grow throws, and a count of 0
    // changes nothing.
    Write(buffer, count);
}

// ---- TDeviceStream ---------------------------------------------------------

TDeviceStream::TDeviceStream(QIODevice *device) : m_device(device) {}

qint64 TDeviceStream::Size() const
{
    // A negative m_fixedSize means that the size may change, so the device is asked each time.
    return m_fixedSize >= 0 ? m_fixedSize : m_device->size();
}

qint64 TDeviceStream::Position() const
{
    return m_device->pos();
}

void TDeviceStream::SetPosition(qint64 pos)
{
    if (pos < 0 || !m_device->seek(pos))
        throw EStreamError(QStringLiteral("Stream seek error"));
}

qint64 TDeviceStream::Read(void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 n = m_device->read(static_cast<char *>(buffer), count);
    return n < 0 ? 0 : n;
}

qint64 TDeviceStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 n = m_device->write(static_cast<const char *>(buffer), count);
    return n < 0 ? 0 : n;
}

quint8 TDeviceStream::PeekByteSlow()
{
    char c;
    // The device's own peek leaves its position alone, so no seek back is needed as in the base
    // version.
    if (m_device->peek(&c, 1) != 1)
        RaiseReadError();
    return quint8(c);
}

// ---- TFileStream -----------------------------------------------------------

TFileStream::TFileStream(const QString &fileName, TMode mode)
    : TDeviceStream(nullptr), m_file(std::make_unique<QFile>(fileName))
{
    // The base is constructed before m_file exists, so it starts with null and gets its device
    // here.
    m_device = m_file.get();
    const QIODevice::OpenMode openMode = mode == fmOpenRead ? QIODevice::ReadOnly
                                       : mode == fmOpenReadWrite ? QIODevice::ReadWrite
                                       : QIODevice::ReadWrite | QIODevice::Truncate;
    if (!m_file->open(openMode)) {
        if (mode == fmCreate)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, m_file->errorString()));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, m_file->errorString()));
    }
    // Only a read-only stream fixes its size; in the other modes writes can extend the file.
    if (mode == fmOpenRead)
        m_fixedSize = m_file->size();
}

// Defined here, where QFile is a complete type, as unique_ptr needs to delete it; the header only
// declares it.
TFileStream::~TFileStream() = default;

// ---- TSaveFileStream -------------------------------------------------------

TSaveFileStream::TSaveFileStream(const QString &fileName)
    : TDeviceStream(nullptr), m_fileName(fileName), m_buffer(std::make_unique<QBuffer>())
{
    m_device = m_buffer.get();
    m_buffer->open(QIODevice::ReadWrite);
}

TSaveFileStream::~TSaveFileStream() = default;

void TSaveFileStream::Commit()
{
    // Takes the whole buffer whatever the current position, and neither empties nor closes it.
    ReplaceFileWith(m_fileName, QByteArrayView(m_buffer->data()));
}
