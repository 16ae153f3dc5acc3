/*
 * Serves reads from a block of the file held in memory and goes back to the file only when that
 * block is used up or a seek leaves it. The position callers see is m_windowPos plus the offset of
 * m_cur, so the two must change together. Reading and peeking refill through Fill once m_cur meets
 * m_readEnd, which is also how an empty window looks.
 */
#include "core/ReadFileStreams.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr qint64 kWindowSize = 256 * 1024;
constexpr qint64 kSmallestWindow = 4096;
} // namespace

// A file smaller than the window is read whole into a window of its size.
TReadFileStream::TReadFileStream(const QString &fileName)
    : m_fileName(fileName), m_file(fileName, TFileStream::fmOpenRead),
      m_windowSize(std::clamp(m_file.Size(), kSmallestWindow, kWindowSize)),
      m_window(std::make_unique_for_overwrite<char[]>(size_t(m_windowSize)))
{
    m_cur = m_readEnd = m_writeEnd = m_window.get();
    m_windowPos = m_file.Position();
}

TReadFileStream::~TReadFileStream() = default;

qint64 TReadFileStream::Size() const
{
    return m_file.Size();
}

qint64 TReadFileStream::Position() const
{
    return m_windowPos + (m_cur - m_window.get());
}

void TReadFileStream::SetPosition(qint64 pos)
{
    const qint64 filled = m_readEnd - m_window.get();
    // The end of the filled part counts as inside: m_cur then equals m_readEnd, and the next read
    // refills from there.
    if (pos >= m_windowPos && pos <= m_windowPos + filled) {
        m_cur = m_window.get() + (pos - m_windowPos);
        return;
    }
    m_file.SetPosition(pos); // raises the file stream's seek error
    m_windowPos = pos;
    m_cur = m_readEnd = m_writeEnd = m_window.get();
}

bool TReadFileStream::Fill()
{
    // Taken before m_cur is reset, because Position depends on it; a fill that gets no bytes
    // leaves the position unchanged.
    const qint64 pos = Position();
    if (m_file.Position() != pos)
        m_file.SetPosition(pos);
    const qint64 n = m_file.Read(m_window.get(), m_windowSize);
    m_windowPos = pos;
    m_cur = m_window.get();
    m_readEnd = m_writeEnd = m_window.get() + std::max<qint64>(n, 0);
    return n > 0;
}

qint64 TReadFileStream::Read(void *buffer, qint64 count)
{
    auto *out = static_cast<char *>(buffer);
    qint64 done = 0;
    while (done < count) {
        if (m_cur == m_readEnd && !Fill())
            break;
        const qint64 n = std::min(count - done, qint64(m_readEnd - m_cur));
        std::memcpy(out + done, m_cur, size_t(n));
        m_cur += n;
        done += n;
    }
    return done;
}

qint64 TReadFileStream::Write(const void *, qint64)
{
    return 0;
}

void TReadFileStream::ReadBufferSlow(void *buffer, qint64 count)
{
    if (count == 0)
        return;
    if (count < 0 || Read(buffer, count) != count)
        RaiseReadError();
}

quint8 TReadFileStream::PeekByteSlow()
{
    if (m_cur == m_readEnd && !Fill())
        RaiseReadError();
    return quint8(*m_cur);
}
