#include "core/FileReplacements.h"

#include "common/FailingRename.h"
#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadWhole(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void WriteWhole(const QString &Path, const QByteArray &Bytes)
{
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}

int ModeOf(const QString &Path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList FilesIn(const QTemporaryDir &Dir)
{
    return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// The last step refused as a full disk, a folder without rights and a
// read-only one refuse it: the file before stays byte for byte, nothing is
// left beside it, and the message names the file, the reason and that the
// old content is kept.
TEST(FileReplacements, ARefusedRenameKeepsTheOldFileAndSaysWhy)
{
    struct Case {
        int Code;
        QString Reason;
    };
    const Case cases[] = {{ENOSPC, u"на диске нет места"_s},
                          {EDQUOT, u"на диске нет места"_s},
                          {EACCES, u"нет прав на запись в папку"_s},
                          {EPERM, u"нет прав на запись в папку"_s},
                          {EROFS, u"папка доступна только для чтения"_s},
                          {EIO, u"ошибка ввода-вывода на диске"_s}};
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Отчет.txt"_s);
    WriteWhole(target, "old content");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Code);
        for (const bool viaWriter : {false, true}) {
            FailingRename refused(c.Code);
            try {
                if (viaWriter)
                    ReplaceFileWith(target, [](const QString &Partial) { WriteWhole(Partial, "new content"); });
                else
                    ReplaceFileWith(target, QByteArrayView("new content"));
                ADD_FAILURE() << "replaced";
            } catch (const EFileWriteError &e) {
                EXPECT_EQ(e.Message(), u"Файл \"%1\" не записан: %2. Прежнее содержимое файла не изменено."_s.arg(
                                           QDir::toNativeSeparators(target), c.Reason));
                EXPECT_EQ(e.FileName(), target);
            }
            EXPECT_EQ(refused.Refused(), 1);
            EXPECT_EQ(ReadWhole(target), "old content");
            EXPECT_EQ(FilesIn(dir), QStringList{u"Отчет.txt"_s});
        }
    }
    // A new file that cannot be put in place says nothing of an old one.
    FailingRename refused(ENOSPC);
    const QString fresh = dir.filePath(u"Новый.txt"_s);
    try {
        ReplaceFileWith(fresh, QByteArrayView("x"));
        ADD_FAILURE() << "written";
    } catch (const EFileWriteError &e) {
        EXPECT_EQ(e.Message(), u"Файл \"%1\" не записан: на диске нет места."_s.arg(QDir::toNativeSeparators(fresh)));
    }
    EXPECT_EQ(FilesIn(dir), QStringList{u"Отчет.txt"_s});
}

// The steps before the rename: a disk that fills up while the file is
// written (from its first byte or half-way), a missing folder and a
// directory standing in the target's place.
TEST(FileReplacements, EveryEarlierStepThatFailsKeepsTheOldFileAndNamesTheReason)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Вариант.var"_s);
    const QByteArray old(3000, 'o');
    WriteWhole(target, old);
    const QByteArray bigger(6000, 'n');
    for (const rlim_t limit : {rlim_t(0), rlim_t(3000)}) {
        SCOPED_TRACE(limit);
        FileSizeLimit full(limit);
        ASSERT_TRUE(full.Active());
        try {
            ReplaceFileWith(target, QByteArrayView(bigger));
            ADD_FAILURE() << "written";
        } catch (const EFileWriteError &e) {
            EXPECT_EQ(e.Reason(), u"файл больше, чем диск позволяет записать"_s);
        }
        EXPECT_EQ(ReadWhole(target), old);
        EXPECT_EQ(FilesIn(dir), QStringList{u"Вариант.var"_s});
    }

    struct Case {
        QString Target;
        QString Reason;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Папка"_s));
    for (const Case &c : {Case{dir.filePath(u"нет/такой/папки.txt"_s), u"папка не найдена"_s},
                          Case{dir.filePath(u"Папка"_s), u"на месте файла находится папка"_s}}) {
        SCOPED_TRACE(c.Target.toStdString());
        try {
            ReplaceFileWith(c.Target, QByteArrayView("x"));
            ADD_FAILURE() << "written";
        } catch (const EFileWriteError &e) {
            EXPECT_EQ(e.Reason(), c.Reason);
            EXPECT_TRUE(e.Message().startsWith(u"Файл \"%1\" не записан: "_s.arg(QDir::toNativeSeparators(c.Target))));
        }
    }
    EXPECT_TRUE(QDir(dir.filePath(u"Папка"_s)).isEmpty());
    EXPECT_EQ(FilesIn(dir), QStringList{u"Вариант.var"_s});
}

// A writer's file stands beside the target with its suffix, exists when the
// writer gets it, and goes when the writer gives up; the new file takes the
// old one's mode, a new one the user's mask; a link keeps pointing at the
// file it named, which gets the new content.
TEST(FileReplacements, TheNewFileTakesThePlaceModeAndLinkOfTheOld)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(u"Книга.xlsx"_s);
    QString given;
    const mode_t previousMask = ::umask(027);
    ReplaceFileWith(target, [&](const QString &Partial) {
        given = Partial;
        EXPECT_TRUE(QFile::exists(Partial));
        WriteWhole(Partial, "first");
    });
    ::umask(previousMask);
    EXPECT_EQ(QFileInfo(given).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_TRUE(given.endsWith(u".xlsx"_s));
    EXPECT_TRUE(QFileInfo(given).fileName().startsWith(u'.'));
    EXPECT_EQ(ReadWhole(target), "first");
    EXPECT_EQ(ModeOf(target), 0640);

    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0604), 0);
    ReplaceFileWith(target, QByteArrayView("second"));
    EXPECT_EQ(ModeOf(target), 0604);

    struct Refused {};
    EXPECT_THROW(ReplaceFileWith(target, [](const QString &) { throw Refused{}; }), Refused);
    EXPECT_EQ(ReadWhole(target), "second");
    EXPECT_EQ(FilesIn(dir), QStringList{u"Книга.xlsx"_s});

    const QString link = dir.filePath(u"Ссылка.xlsx"_s);
    ASSERT_TRUE(QFile::link(target, link));
    ReplaceFileWith(link, QByteArrayView("third"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadWhole(target), "third");
}
