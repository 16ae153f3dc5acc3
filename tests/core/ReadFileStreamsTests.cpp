#include "core/Exceptions.h"
#include "core/ReadFileStreams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// A file larger than two windows, each byte telling its position.
struct ReadFileStreamFixture : ::testing::Test {
    void SetUp() override
    {
        fileName = dir.path() + QStringLiteral("/data.bin");
        bytes.resize(600 * 1024 + 17);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xFF);
        QFile f(fileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QTemporaryDir dir;
    QString fileName;
    QByteArray bytes;
};

// Reads of every size across the window's edges, seeks back and forward,
// peeks and skips give the same bytes and positions as the plain file stream.
TEST_F(ReadFileStreamFixture, AnswersAsThePlainFileStream)
{
    TReadFileStream window(fileName);
    TFileStream plain(fileName, TFileStream::fmOpenRead);
    EXPECT_EQ(window.Size(), plain.Size());
    const std::vector<qint64> sizes{1, 3, 4096, 262143, 2, 300000, 1, 8, 77};
    std::vector<char> a(300000), b(300000);
    const auto same = [&](qint64 n) {
        window.ReadBuffer(a.data(), n);
        plain.ReadBuffer(b.data(), n);
        EXPECT_EQ(QByteArray(a.data(), n), QByteArray(b.data(), n));
        EXPECT_EQ(window.Position(), plain.Position());
    };
    for (qint64 n : sizes)
        same(n);
    for (qint64 pos : {qint64(5), qint64(262144), qint64(262143), qint64(600000), qint64(0)}) {
        window.SetPosition(pos);
        plain.SetPosition(pos);
        EXPECT_EQ(window.PeekByte(), plain.PeekByte());
        same(100);
    }
    window.Skip(1000);
    plain.Skip(1000);
    same(4);
    const qint64 at = window.Position(); // before the read moves it
    EXPECT_EQ(window.ReadByte(), quint8(bytes[at]));
}

// A block read past the caches lands exactly as an ordinary read puts it,
// whatever its length and the alignment of its destination, and the bytes
// beside it stay; a block the window does not hold whole, or a short or
// unaligned one, is read the ordinary way. Both window streams answer so.
TEST_F(ReadFileStreamFixture, BlocksReadPastTheCachesLandAsOrdinaryReads)
{
    struct Case {
        qint64 At;     // file position
        size_t Offset; // destination's distance from a 64-byte boundary
        qint64 Count;
    };
    const std::vector<Case> cases{
        {0, 0, 512},           {3, 16, 513},           {1000, 48, 3840},        {5000, 8, 4096},
        {7, 0, 511},           {262144 - 100, 16, 3840}, {100, 32, 64 * 1000 + 5}, {600000, 0, 1024},
        {262144, 16, 262144 - 5},
    };
    TReadFileStream file(fileName);
    TMemoryStream memory{QByteArrayView(bytes)};
    for (TStream *s : {static_cast<TStream *>(&file), static_cast<TStream *>(&memory)})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << c.At << ", offset " << c.Offset << ", count " << c.Count);
            std::vector<char> room(size_t(c.Count) + 256, '\x5A');
            char *to = room.data() + ((64 - reinterpret_cast<quintptr>(room.data()) % 64) % 64) + 64 + c.Offset;
            s->SetPosition(c.At);
            s->ReadBufferPastCaches(to, c.Count);
            EXPECT_EQ(QByteArray(to, c.Count), bytes.mid(c.At, c.Count));
            EXPECT_EQ(s->Position(), c.At + c.Count);
            for (char *p = room.data(); p < room.data() + room.size(); ++p)
                if (p < to || p >= to + c.Count)
                    ASSERT_EQ(*p, '\x5A');
        }
    // Past the end: the read error, as an ordinary read.
    for (TStream *s : {static_cast<TStream *>(&file), static_cast<TStream *>(&memory)}) {
        std::vector<char> room(2048);
        s->SetPosition(s->Size() - 600);
        EXPECT_THROW(s->ReadBufferPastCaches(room.data(), 1024), EReadError);
    }
}

TEST_F(ReadFileStreamFixture, ReadsPastTheEndAndMissingFilesRaiseTheFileStreamsErrors)
{
    TReadFileStream s(fileName);
    s.SetPosition(s.Size() - 2);
    char two[3];
    EXPECT_THROW(s.ReadBuffer(two, 3), EReadError);
    s.SetPosition(s.Size() - 1);
    EXPECT_EQ(s.ReadByte(), quint8(bytes.back()));
    EXPECT_THROW(s.PeekByte(), EReadError);
    EXPECT_THROW(s.ReadByte(), EReadError);
    EXPECT_EQ(s.Read(two, 3), 0);
    EXPECT_THROW(s.Skip(1), EReadError);
    EXPECT_THROW(s.WriteBuffer(two, 1), EWriteError);
    EXPECT_THROW(TReadFileStream(dir.path() + QStringLiteral("/missing.bin")), EFOpenError);
}

// A file smaller than the window (an empty one, one below the smallest
// window, one between) is read to its last byte and no further, read again
// after a seek back, and refilled when it grew since it was opened.
TEST_F(ReadFileStreamFixture, FilesSmallerThanTheWindowAnswerAsThePlainFileStream)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(10), qsizetype(5000), qsizetype(70000)}) {
        SCOPED_TRACE(size);
        const QString small = dir.path() + QStringLiteral("/small.bin");
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes.left(size)), size);
        f.flush();
        TReadFileStream s(small);
        EXPECT_EQ(s.Size(), size);
        QByteArray read(size, Qt::Uninitialized);
        s.ReadBuffer(read.data(), size);
        EXPECT_EQ(read, bytes.left(size));
        char one = 0;
        EXPECT_THROW(s.ReadBuffer(&one, 1), EReadError);
        s.SetPosition(size / 2);
        s.ReadBuffer(read.data(), size - size / 2);
        EXPECT_EQ(read.left(size - size / 2), bytes.mid(size / 2, size - size / 2));
        // Bytes written after the file was opened are read as the plain stream reads them.
        ASSERT_EQ(f.write(bytes.mid(size, 9000)), 9000);
        f.flush();
        QByteArray more(9000, Qt::Uninitialized);
        s.ReadBuffer(more.data(), 9000);
        EXPECT_EQ(more, bytes.mid(size, 9000));
        EXPECT_EQ(s.Position(), size + 9000);
    }
}

} // namespace
