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

} // namespace
