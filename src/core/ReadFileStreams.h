#pragma once
// A file opened for reading through a window of its own: the readers of the
// model ask for a few bytes at a time, and each such read of a plain file
// stream is a virtual call into the Qt device and its ring buffer. This stream
// fills its window a large block at a time, so that those reads are a bounds
// check and a memcpy, as over a memory stream, while the memory taken stays
// the size of the window whatever the size of the file.
//
// It answers exactly what a TFileStream opened with fmOpenRead answers: the
// same size, positions, bytes and errors (EFOpenError naming the file that
// cannot be opened, EReadError past the end). It is for reading only: the
// write window of the base ends where the read window ends, so that a write
// can never reach past the window's memory, and nothing written reaches the file.

#include "core/Streams.h"

#include <memory>

class TReadFileStream final : public TStream
{
public:
    explicit TReadFileStream(const QString &fileName);
    ~TReadFileStream() override;

    qint64 Size() const override;
    qint64 Position() const override;
    void SetPosition(qint64 pos) override;
    qint64 Read(void *buffer, qint64 count) override;
    qint64 Write(const void *buffer, qint64 count) override;
    // The file read, as given to the constructor; for messages.
    const QString &FileName() const { return m_fileName; }

protected:
    void ReadBufferSlow(void *buffer, qint64 count) override;
    quint8 PeekByteSlow() override;

private:
    // Refills the window from the file's position after it; false at the end.
    bool Fill();

    QString m_fileName;
    TFileStream m_file;
    qint64 m_windowSize;
    std::unique_ptr<char[]> m_window;
    qint64 m_windowPos = 0; // the file position of the window's first byte
};
