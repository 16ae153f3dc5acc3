// Zip archives of the library: a folder packed and unpacked again, archives
// that try to put entries outside the unpack folder, and a package that
// fails half way leaving the existing target as it was.
#include "plessa/DocxParsers.h"
#include "plessa/DocxUtils.h"
#include "plessa/DocxZip.h"

#include "core/FileReplacements.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

using namespace Qt::StringLiterals;

namespace {

// Creates the missing parent folders first. The ASSERT needs a void function and leaves only this
// helper, so the calling test goes on after a failure here.
void WriteFile(const QString &Path, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// The marker keeps a file that is absent apart from one that is there but empty.
QByteArray ReadFile(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// An archive whose only entry has the given name (and, for a link, the
// Unix mode of a symbolic link).
QString ArchiveWithEntry(const QTemporaryDir &Dir, const QByteArray &Name, bool Link = false)
{
    const QString path = Dir.filePath(u"hostile.zip"_s);
    QFile::remove(path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // Static because libzip does not copy the buffer and reads it only in zip_close; the 0 passed
    // as the last argument of zip_source_buffer keeps libzip from freeing it.
    static const char data[] = "/etc/passwd";
    // The size leaves out the terminating zero, so a link's target is exactly the path.
    zip_source_t *src = zip_source_buffer(z, data, sizeof data - 1, 0);
    const zip_int64_t at = zip_file_add(z, Name.constData(), src, ZIP_FL_ENC_RAW);
    if (Link)
        zip_file_set_external_attributes(z, zip_uint64_t(at), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    zip_close(z);
    return path;
}

// Folders, hidden entries and dangling links are listed too, so an empty folder left behind also
// shows. The result is sorted because the iterator promises no order.
QStringList FilesBelow(const QString &Folder)
{
    QStringList files;
    QDirIterator it(Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(Folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

TEST(DocxZip, AFolderComesBackWithItsSubfoldersUnderSlashNames)
{
    QTemporaryDir dir;
    const QString work = dir.filePath(u"DocX0001"_s);
    WriteFile(work + u"/document.xml"_s, "<w:document/>");
    WriteFile(work + u"/_rels/.rels"_s, "<Relationships/>");
    WriteFile(work + u"/media/image1.png"_s, QByteArray(3000, 'x'));

    const QString archive = ZipFolder(work);
    // The archive is placed beside the folder, with ".zip" added to the folder's name.
    EXPECT_EQ(archive, work + u".zip"_s);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    ASSERT_NE(z, nullptr);
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    // Closes the archive without writing anything back.
    zip_discard(z);
    names.sort();
    // Exactly three names: the subfolders have no entries of their own and appear only as parts of
    // file names.
    EXPECT_EQ(names, (QStringList{u"_rels/.rels"_s, u"document.xml"_s, u"media/image1.png"_s}));

    const QString unpack = dir.filePath(u"Unpack0001"_s);
    // The blanks around the archive name must be ignored, the unpack folder does not exist yet,
    // and the result is the number of entries unpacked.
    EXPECT_EQ(UnzipFile(unpack, u" %1 "_s.arg(archive)), 3);
    EXPECT_EQ(ReadFile(unpack + u"/_rels/.rels"_s), "<Relationships/>");
    EXPECT_EQ(ReadFile(unpack + u"/media/image1.png"_s), QByteArray(3000, 'x'));
}

TEST(DocxZip, NoEntryOfAnArchiveLandsOutsideTheFolder)
{
    // The names cover a step up at once, a step up after going down, an absolute path, a
    // backslash, a drive letter and an empty component. The last name is harmless, and only its
    // link mode gets it refused.
    const struct {
        QByteArray Name;
        bool Link;
    } cases[] = {
        {"../escaped.xml", false},     {"word/../../escaped.xml", false}, {"/tmp/escaped.xml", false},
        {"..\\escaped.xml", false},    {"C:/escaped.xml", false},         {"word//x.xml", false},
        {"word/link", true},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        const QString archive = ArchiveWithEntry(dir, c.Name, c.Link);
        // The folder lies two levels down so that an entry climbing one level, to
        // deep/escaped.xml, would still be inside the tree listed below.
        const QString unpack = dir.filePath(u"deep/Unpack0001"_s);
        // A refused entry is reported by the return value, unlike an unreadable archive, which
        // throws.
        EXPECT_EQ(UnzipFile(unpack, archive), kUnzipRefused) << c.Name.constData();
        // Only the archive may remain; even the unpack folder must not be left behind.
        EXPECT_EQ(FilesBelow(dir.path()), (QStringList{u"hostile.zip"_s})) << c.Name.constData();
    }
}

TEST(DocxZip, AnArchiveThatCannotBeReadIsReported)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath(u"not.zip"_s), "this is no archive");
    EXPECT_THROW(UnzipFile(dir.filePath(u"out"_s), dir.filePath(u"not.zip"_s)), ERTFException);
    EXPECT_THROW(UnzipFile(dir.filePath(u"out"_s), dir.filePath(u"absent.zip"_s)), ERTFException);
}

TEST(DocxZip, AFailedPackageLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Отчет.docx"_s);
    WriteFile(target, "the old document");
    TDocxZipWriter writer;
    writer.AddData(u"document.xml"_s, "<w:document/>");
    // The source file does not exist, yet adding it must not throw: the failure belongs to Commit,
    // after a good entry has already been taken.
    writer.AddFile(u"media/image1.png"_s, dir.filePath(u"vanished.png"_s));
    EXPECT_THROW(writer.Commit(target), Exception);
    EXPECT_EQ(ReadFile(target), "the old document");
    // No partly written package may remain next to the target either.
    EXPECT_EQ(FilesBelow(dir.path()), (QStringList{u"Отчет.docx"_s}));

    TDocxZipWriter good;
    good.AddData(u"document.xml"_s, "<w:document/>");
    good.Commit(target);
    // Zip data begins with the letters PK, which tells the new package from the old text.
    EXPECT_TRUE(ReadFile(target).startsWith("PK"));
    EXPECT_EQ(FilesBelow(dir.path()), (QStringList{u"Отчет.docx"_s}));
}

// A package replacing a document keeps that document's mode; a new one takes
// the mode the user's umask gives any new file.
TEST(DocxZip, APackageKeepsTheModeOfTheDocumentItReplaces)
{
    QTemporaryDir dir;
    // Keeps the permission bits only and gives 0 for a file that cannot be examined, a value that
    // neither expectation below accepts.
    const auto modeOf = [](const QString &Path) {
        struct stat st {};
        return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const QString replaced = dir.filePath(u"Отчет.docx"_s);
    WriteFile(replaced, "the old document");
    // 0604 is chosen because the umask set next would reduce it to 0600, so a mode filtered
    // through the umask would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0604), 0);
    // The umask belongs to the whole process, so it is put back before the checks; nothing in
    // between may leave the test early.
    const mode_t saved = ::umask(027);
    TDocxZipWriter writer;
    writer.AddData(u"document.xml"_s, "<w:document/>");
    writer.Commit(replaced);
    TDocxZipWriter fresh;
    fresh.AddData(u"document.xml"_s, "<w:document/>");
    fresh.Commit(dir.filePath(u"Новый.docx"_s));
    ::umask(saved);
    EXPECT_TRUE(ReadFile(replaced).startsWith("PK"));
    EXPECT_EQ(modeOf(replaced), 0604u);
    // A new file asks for 0666, and umask 027 leaves 0640.
    EXPECT_EQ(modeOf(dir.filePath(u"Новый.docx"_s)), 0640u);
}

TEST(DocxZip, AnEntryWrittenPieceByPieceComesBackWhole)
{
    QTemporaryDir dir;
    // Over 3 MB of growing numbers, with a line end after every thirteenth, so that a lost,
    // repeated or misplaced piece changes the content.
    QByteArray big;
    for (int i = 0; big.size() < (3 << 20); ++i)
        big += QByteArray::number(qint64(i) * 7919) + (i % 13 == 0 ? "\r\n" : " ");
    const QString archive = dir.filePath(u"Отчет.docx"_s);
    {
        // The first path is the file written; the second is the name that errors report.
        TZipFileWriter zip(archive, archive);
        // The piece sizes run 1, 4, 13, 40 and so on, and the remainder keeps them from 1 to
        // 400009; the last piece is cut to what is left.
        zip.BeginEntry(u"document.xml"_s);
        // Pieces of every size up to past the writer's own blocks.
        for (qsizetype at = 0, piece = 1; at < big.size(); at += piece, piece = piece * 3 % 400009 + 1)
            zip.Write(std::string_view(big.constData() + at, std::size_t(std::min(piece, big.size() - at))));
        zip.EndEntry();
        zip.AddEntry(u"_rels/.rels"_s, "<Relationships/>");
        // An entry without data must still produce a file.
        zip.AddEntry(u"empty.xml"_s, std::string_view());
        zip.Finish();
    }
    const QString unpack = dir.filePath(u"Unpack0001"_s);
    // The reader checks every entry's sizes and checksum against the directory.
    ASSERT_EQ(UnzipFile(unpack, archive), 3);
    EXPECT_EQ(ReadFile(unpack + u"/document.xml"_s), big);
    EXPECT_EQ(ReadFile(unpack + u"/_rels/.rels"_s), "<Relationships/>");
    EXPECT_EQ(ReadFile(unpack + u"/empty.xml"_s), QByteArray());
    // A file that cannot be opened: the error names the target and the reason.
    try {
        // The folder does not exist, so the constructor itself has to throw. The two paths differ
        // here to show which one the error carries.
        TZipFileWriter zip(dir.filePath(u"нет/Отчет.docx"_s), archive);
        ADD_FAILURE() << "opened";
    } catch (const EFileWriteError &e) {
        EXPECT_EQ(e.FileName(), archive);
        EXPECT_EQ(e.Reason(), u"папка не найдена"_s);
    }
}

// A twip is a twentieth of a point, so the result is twips * 8 / 20, rounded: 1 gives 0.4 and so
// 0, 2 gives 0.8 and so 1. Negative widths count as 0.
TEST(DocxUtils, BorderWidthsInEighthsOfAPoint)
{
    const std::pair<int, int> cases[] = {{0, 0}, {-10, 0}, {1, 0}, {2, 1}, {10, 4}, {30, 12}, {15, 6}};
    for (const auto &[twips, eighths] : cases)
        EXPECT_EQ(BorderToEighths(twips), eighths) << twips;
}

// Only w:t contributes: the tab and the field instruction add nothing, and no separator is put
// between the two paragraphs. Blanks inside the text elements are kept, and a null node gives an
// empty string.
TEST(DocxParsers, NodeTextJoinsEveryTextElementBelowInOrder)
{
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray(
        R"(<w:tc xmlns:w="w"><w:p><w:r><w:t>Итого </w:t></w:r><w:r><w:tab/><w:t>за</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:instrText>PAGE</w:instrText><w:t xml:space="preserve"> год</w:t></w:r></w:p></w:tc>)")));
    EXPECT_EQ(GetNodeText(doc.documentElement()), u"Итого за год"_s);
    EXPECT_EQ(GetNodeText(QDomNode()), QString());
}
