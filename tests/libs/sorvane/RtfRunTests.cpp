// The export run: a run the user cancels is reported, fails and writes
// nothing over the existing file, and the progress window follows the
// documents.
#include "SorvaneTestSupport.h"

#include "common/FailingDisks.h"
#include "common/ScriptedMessageService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct ScriptedProgress final : IRtfProgress {
    QStringList *Titles;
    int CancelAfter;
    explicit ScriptedProgress(QStringList *T, int C) : Titles(T), CancelAfter(C) {}
    void SetRange(int) override {}
    void SetPosition(int) override {}
    void SetTitle(const QString &Value) override { Titles->append(Value); }
    bool Terminated() override { return Titles->size() >= CancelAfter; }
};

} // namespace

TEST(RtfRun, CancelledRunIsReportedAndLeavesTheExistingFileAsItWas)
{
    ScriptedMessageService messages;
    QTemporaryDir dir;
    const QString target = dir.filePath(u"report.rtf"_s);
    const QByteArray before = "{\\rtf1 earlier report}\r\n";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QStringList titles;
    RtfDesktop().MakeProgress = [&titles] { return std::make_unique<ScriptedProgress>(&titles, 2); };
    TRTFPtr<TRtfExport> exporter = NewExport();
    exporter->SetFileName(target);
    exporter->SetPermission(ptOverWrite);
    exporter->SetAutoShowWord(false);
    for (const QString &name : {u"Баланс"_s, u"Отчёт"_s, u"Прогноз"_s})
        exporter->AddDocument()->SetName(name);
    EXPECT_EQ(exporter->Execute(), 1);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Вывод прерван пользователем"_s);
    EXPECT_EQ(titles, (QStringList{u"Баланс"_s, u"Отчёт"_s}));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    // Two documents show no progress window.
    titles.clear();
    TRTFPtr<TRtfExport> small = NewExport();
    small->SetFileName(target);
    small->SetPermission(ptOverWrite);
    small->SetAutoShowWord(false);
    small->AddDocument();
    small->AddDocument();
    EXPECT_EQ(small->Execute(), 0);
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_EQ(messages.Count(), 1);
    RtfDesktop().MakeProgress = nullptr;
}

// A disk that takes part of the document or the whole of it and then refuses
// to put it in place of the report written before (full, no rights,
// read-only): that report stays as it was, nothing is left beside it, and
// the message names the file and the reason, not another application.
TEST(RtfRun, AFailingDiskKeepsTheEarlierReportAndSaysWhy)
{
    ScriptedMessageService messages;
    QTemporaryDir dir;
    const QString target = dir.filePath(u"report.rtf"_s);
    const QByteArray before = "{\\rtf1 earlier report}\r\n";
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    for (const DiskFailure &c : DiskFailures({0})) {
        SCOPED_TRACE(c);
        messages.Clear();
        TRTFPtr<TRtfExport> exporter = NewExport();
        exporter->SetFileName(target);
        exporter->SetPermission(ptOverWrite);
        exporter->SetAutoShowWord(false);
        exporter->AddDocument()->SetName(u"Баланс"_s);
        OnFailingDisk(c, [&] { EXPECT_EQ(exporter->Execute(), 1); });
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_EQ(messages.Last().Text, u"Файл \"%1\" не записан: %2. Прежнее содержимое файла не изменено."_s.arg(
                                            QDir::toNativeSeparators(target), c.Reason));
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"report.rtf"_s});
    }
}

// A document written over an existing file keeps that file's mode; a new one
// takes the mode the user's umask gives any new file.
TEST(RtfRun, TheWrittenDocumentKeepsTheModeOfTheFileItReplaces)
{
    ScriptedMessageService messages;
    QTemporaryDir dir;
    const auto modeOf = [](const QString &Path) {
        struct stat st {};
        return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    const QString replaced = dir.filePath(u"report.rtf"_s);
    {
        QFile file(replaced);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1 earlier report}\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(replaced).constData(), 0604), 0);
    const mode_t saved = ::umask(027);
    for (const QString &target : {replaced, dir.filePath(u"новый.rtf"_s)}) {
        TRTFPtr<TRtfExport> exporter = NewExport();
        exporter->SetFileName(target);
        exporter->SetPermission(ptOverWrite);
        exporter->SetAutoShowWord(false);
        exporter->AddDocument();
        EXPECT_EQ(exporter->Execute(), 0) << target.toStdString();
    }
    ::umask(saved);
    EXPECT_EQ(messages.Count(), 0);
    QFile file(replaced);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("earlier report"));
    EXPECT_EQ(modeOf(replaced), 0604u);
    EXPECT_EQ(modeOf(dir.filePath(u"новый.rtf"_s)), 0640u);
}
