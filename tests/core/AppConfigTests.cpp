/*
 * Checks the application's configuration: where its ini files lie, how they are shared, and what
 * the diagnostic report says and when it is sent. The fixture points the configuration at a
 * temporary folder before each of its tests and finalizes it afterwards. Tests of the report
 * replace the clipboard and system log with a recorder and the messages with a scripted service,
 * then read back what arrived.
 */
#include "core/AppConfig.h"
#include "core/Exceptions.h"
#include "common/QtPrinters.h"
#include "common/ScriptedMessageService.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Records what the diagnostic report hands to the clipboard and the system log.
class DiagnosticRecorder
{
public:
    // The lambdas append to the two lists through this. The lists are declared before m_previous,
    // so they exist by the time the sinks are installed, and the destructor puts the old sinks
    // back before the lists go.
    DiagnosticRecorder()
        : m_previous(AppConfig::SetDiagnosticSinks(
              {[this](const QString &text) { clipboard.append(text); },
               [this](const QString &source, const QString &text) {
                   systemLog.append(source + u'|' + text);
               }}))
    {
    }
    ~DiagnosticRecorder() { AppConfig::SetDiagnosticSinks(m_previous); }
    QStringList clipboard;
    QStringList systemLog;

private:
    TDiagnosticSinks m_previous;
};

class AppConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppConfig::InitApplicationData(m_dir.path());
    }
    void TearDown() override
    {
        AppConfig::SetDiagnosticSinks({});   // nothing reaches the real system log
        AppConfig::Finalize(0);
    }
    QTemporaryDir m_dir;
};

TEST_F(AppConfigTest, FileNamesLieInTheDataFolder)
{
    EXPECT_EQ(AppConfig::DataFolder(), m_dir.path() + u'/');
    EXPECT_EQ(AppConfig::RegistryRoot(), u"\\SOFTWARE\\Zorv\\DRAVENT"_s);
    const char *names[] = {"Projects.ini", "Settings.ini", "Monitoring.ini", "Comparison.ini"};
    for (quint8 i = 0; i < kConfigFileCount; ++i)
        EXPECT_EQ(GetConfigFileName(i), m_dir.filePath(QString::fromLatin1(names[i])));
    EXPECT_FALSE(QFile::exists(GetConfigFileName(kMonitoringIni)));
    // Valid numbers run from 0 to 3; 4 is the first one past the end and 255 the largest one-byte
    // value.
    EXPECT_THROW(GetConfigFileName(4), EAssertionFailed);
    EXPECT_THROW(GetConfigIniFile(255), EAssertionFailed);
}

TEST_F(AppConfigTest, OneSharedIniObjectPerFile)
{
    TIniFile *settings = GetConfigIniFile(kSettingsIni);
    EXPECT_EQ(GetConfigIniFile(kSettingsIni), settings);
    EXPECT_NE(GetConfigIniFile(kProjectsIni), settings);
    EXPECT_EQ(settings->FileName(), GetConfigFileName(kSettingsIni));
    settings->WriteInteger(u"Text Settings"_s, u"Columns Per Page"_s, 5);
    // A second, separate TIniFile reads the value back, so the write must already have reached the
    // disk; the different case of section and key shows that lookup ignores it.
    EXPECT_EQ(TIniFile(GetConfigFileName(kSettingsIni)).ReadInteger(u"text settings"_s, u"columns per page"_s, 0), 5);
}

TEST(AppConfigFolders, DataFolderIsNamedAfterTheRunningProgram)
{
    EXPECT_EQ(ProgramDataFolderFor(u"/home/u/.local/share/"_s, u"/opt/x/Dravent"_s),
              u"/home/u/.local/share/Zorv/Dravent/"_s);
    // A copy under another name gets a folder of its own; a Windows-style
    // extension is dropped as the program name.
    EXPECT_EQ(ProgramDataFolderFor(u"/d"_s, u"/opt/x/Other.exe"_s), u"/d/Zorv/Other/"_s);

    // Test mode sends QStandardPaths to test locations, apart from the folders the user's real
    // programs use.
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = GetProgramDataFolder();
    EXPECT_TRUE(folder.startsWith(GetUserAppDataFolder()));
    EXPECT_TRUE(folder.endsWith(u"/Zorv/"_s + QCoreApplication::applicationName() + u'/'));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(AppConfigTest, EmptyDiagnosticLogDoesNothing)
{
    ScriptedMessageService messages;
    DiagnosticRecorder recorder;
    EXPECT_EQ(AppConfig::DiagLogString(), QString());
    AppConfig::DiagLogCopyAndAlert();
    AppConfig::Finalize(3);   // a failed start-up with nothing logged
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_TRUE(recorder.clipboard.isEmpty());
    EXPECT_TRUE(recorder.systemLog.isEmpty());
}

TEST_F(AppConfigTest, DiagnosticReport)
{
    ScriptedMessageService messages;
    DiagnosticRecorder recorder;
    AppConfig::DiagLogOneLine(u"S"_s, u"K"_s, u"old"_s);
    // The same section and key again replaces the old value instead of adding a line.
    AppConfig::DiagLogOneLine(u"S"_s, u"K"_s, u"V"_s);
    EXPECT_EQ(AppConfig::DiagLogString(), u"[S]\nK=V"_s);

    AppConfig::DiagLogCopyAndAlert();
    ASSERT_EQ(recorder.clipboard.size(), 1);
    const QStringList lines = recorder.clipboard[0].split(u'\n');
    // Five heading lines (0 to 4), an empty line, then the log's own [S] and K=V make eight.
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0], u"Zorv Fintaro  https://www.zorv.example"_s);
    EXPECT_EQ(lines[1], QCoreApplication::applicationFilePath());
    EXPECT_EQ(lines[2], u"CFG-INI: "_s + m_dir.path() + u'/');
    EXPECT_EQ(lines[3], u"CFG-REG: \\SOFTWARE\\Zorv\\DRAVENT"_s);
    EXPECT_TRUE(lines[4].startsWith(u"Local date: "_s + ReadComputerName() + u"  "_s));
    EXPECT_TRUE(recorder.clipboard[0].endsWith(u"\n\n[S]\nK=V"_s));
    EXPECT_EQ(recorder.systemLog, QStringList({DiagnosticBanner() + u'|' + recorder.clipboard[0]}));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Caption, u"Техническая диагностика"_s);
    EXPECT_TRUE(messages.Last().Text.startsWith(u"Диагностическая информация скопирована в буфер обмена.\n"_s));
    EXPECT_FALSE(messages.Last().Text.contains(u"Windows"_s));
}

TEST_F(AppConfigTest, ShutDownReportsOnlyAFailedStartUp)
{
    ScriptedMessageService messages;
    DiagnosticRecorder recorder;
    AppConfig::DiagLogOneLine(u"S"_s, u"K"_s, u"V"_s);
    // Exit code 0 sends no report though a line was logged.
    AppConfig::Finalize(0);
    EXPECT_EQ(recorder.clipboard.size(), 0);

    AppConfig::InitApplicationData(m_dir.path());
    AppConfig::DiagLogOneLine(u"S"_s, u"K"_s, u"V"_s);
    // A non-zero code before the main window was shown sends the report, then the log and the data
    // folder are cleared.
    AppConfig::Finalize(1);
    EXPECT_EQ(recorder.clipboard.size(), 1);
    EXPECT_EQ(AppConfig::DiagLogString(), QString());   // freed
    EXPECT_EQ(AppConfig::DataFolder(), QString());

    // Once the main window was shown, an abnormal exit code reports nothing.
    AppConfig::InitApplicationData(m_dir.path());
    AppConfig::DiagLogOneLine(u"S"_s, u"K"_s, u"V"_s);
    AppConfig::SetMainFormShown();
    AppConfig::Finalize(1);
    // Both counts still stand at one from the earlier failed start-up, so this exit added neither
    // a copy nor a message.
    EXPECT_EQ(recorder.clipboard.size(), 1);
    EXPECT_EQ(messages.Count(), 1);
    // Sets the configuration up again, since TearDown finalizes it once more.
    AppConfig::InitApplicationData(m_dir.path());
}

} // namespace
