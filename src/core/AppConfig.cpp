/*
 * Holds the process-wide state behind AppConfig and the free functions: folder, file names, shared
 * INI objects, diagnostic log and report sinks. InitApplicationData fills in the paths,
 * GetConfigIniFile then opens INI objects on demand, and Finalize releases everything. Log lines
 * can be written before the paths are set, because the log is created with the state itself. The
 * report is built from the log, folder and root, so it has to be made before Finalize clears them.
 */
#include "core/AppConfig.h"

#include "core/Editions.h"
#include "core/Exceptions.h"
#include "core/MessageService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>
#include <array>
#include <memory>
#include <syslog.h>

using namespace Qt::StringLiterals;

namespace {

// The position is the file's index, so the order must match the index constants in the header.
const char *const kConfigFileNames[kConfigFileCount] = {"Projects.ini", "Settings.ini",
                                                        "Monitoring.ini", "Comparison.ini"};
// The folder of the program's data when the program's own name is unknown.
const char *const kFallbackProgramName = "Dravent";

struct State
{
    QString registryRoot;
    QString dataFolder;
    std::array<QString, kConfigFileCount> fileNames;
    std::array<std::unique_ptr<TIniFile>, kConfigFileCount> iniFiles;
    std::unique_ptr<TMemIniFile> diagLog = std::make_unique<TMemIniFile>();
    bool mainFormShown = false;
    TDiagnosticSinks sinks{nullptr, WriteSystemLogWarning};
};

// The state is created on first use, so code that runs during static initialisation can already
// call it.
State &S()
{
    static State state;
    return state;
}


// The index is unsigned, so one upper bound is enough: -1 passed by a caller arrives as 255 and
// fails.
void CheckIndex(quint8 index)
{
    KVOR_ASSERT(index < kConfigFileCount, "AppConfig: configuration file index");
}

} // namespace

QString DiagnosticBanner()
{
    return u"Zorv Fintaro  https://www.zorv.example"_s;
}

QString DiagnosticAlertCaption()
{
    return u"Техническая диагностика"_s;
}

QString DiagnosticAlertText()
{
    return u"Диагностическая информация скопирована в буфер обмена.\n"
           u"Вы можете вставить её в текстовый файл или в электронное письмо.\n"
           u"\n"
           u"Также эта информация записана в системный журнал."_s;
}

void AppConfig::InitApplicationData()
{
    InitApplicationData(GetProgramDataFolder());
}

void AppConfig::InitApplicationData(const QString &dataFolder)
{
    State &s = S();
    s.registryRoot = GetRegistryRoot(GetEditionCode());
    s.dataFolder = WithTrailingSlash(dataFolder);
    QDir().mkpath(s.dataFolder);
    for (int i = 0; i < kConfigFileCount; ++i) {
        // Objects opened under the earlier names are dropped, so the next GetConfigIniFile uses
        // the new folder. Pointers handed out before this call become invalid.
        s.iniFiles[i].reset();
        s.fileNames[i] = s.dataFolder + QString::fromLatin1(kConfigFileNames[i]);
    }
    // The log normally lives from program start; a second start-up in the
    // same process (tests) gets a fresh one.
    if (!s.diagLog)
        s.diagLog = std::make_unique<TMemIniFile>();
}

const QString &AppConfig::RegistryRoot()
{
    return S().registryRoot;
}

const QString &AppConfig::DataFolder()
{
    return S().dataFolder;
}

TMemIniFile *AppConfig::DiagLog()
{
    return S().diagLog.get();
}

void AppConfig::DiagLogOneLine(const QString &section, const QString &key, const QString &value)
{
    if (TMemIniFile *log = DiagLog())
        log->WriteString(section, key, value);
}

QString AppConfig::DiagLogString()
{
    const TMemIniFile *log = DiagLog();
    return log ? log->GetStrings().join(u'\n').trimmed() : QString();
}

QString AppConfig::DiagnosticReportText()
{
    // An empty log gives an empty report, without the banner, and that is how DiagLogCopyAndAlert
    // knows there is nothing to tell.
    const QString log = DiagLogString();
    if (log.isEmpty())
        return QString();
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    QString text;
    text += DiagnosticBanner() + u'\n';
    text += QCoreApplication::applicationFilePath() + u'\n';
    text += u"CFG-INI: "_s + DataFolder() + u'\n';
    text += u"CFG-REG: "_s + RegistryRoot() + u'\n';
    text += u"Local date: "_s + ReadComputerName() + u"  "_s
            + locale.toString(now.date(), QLocale::LongFormat) + u' '
            + locale.toString(now.time(), QLocale::LongFormat) + u'\n';
    text += u'\n';
    text += log;
    return text;
}

void AppConfig::DiagLogCopyAndAlert()
{
    const QString text = DiagnosticReportText();
    if (text.isEmpty())
        return;
    const TDiagnosticSinks &sinks = S().sinks;
    // A sink that is not installed is skipped; the message to the user appears either way.
    if (sinks.Clipboard)
        sinks.Clipboard(text);
    if (sinks.SystemLog)
        sinks.SystemLog(DiagnosticBanner(), text);
    ShowInfo(DiagnosticAlertText(), DiagnosticAlertCaption());
}

TDiagnosticSinks AppConfig::SetDiagnosticSinks(TDiagnosticSinks sinks)
{
    // After the swap the parameter holds the previous sinks, which go back to the caller so that
    // they can be restored later.
    std::swap(S().sinks, sinks);
    return sinks;
}

void AppConfig::WriteSystemLog(const QString &source, const QString &text)
{
    if (const auto &log = S().sinks.SystemLog)
        log(source, text);
}

bool AppConfig::MainFormShown()
{
    return S().mainFormShown;
}

void AppConfig::SetMainFormShown()
{
    S().mainFormShown = true;
}

void AppConfig::Finalize(int exitCode)
{
    State &s = S();
    for (auto &ini : s.iniFiles)
        ini.reset();
    // Exit code 1 before the main window was shown produces the report; code 0, or a failure after
    // the window appeared, does not. This must come before the lines below, which free the log and
    // clear the paths the report prints.
    if (!s.mainFormShown && exitCode != 0)
        DiagLogCopyAndAlert();
    s.diagLog.reset();
    s.registryRoot.clear();
    s.dataFolder.clear();
    for (QString &name : s.fileNames)
        name.clear();
}

QString WithTrailingSlash(QString folder)
{
    // Looks at the last character only: "/data" becomes "/data/", and "/data/" is returned
    // unchanged.
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString GetUserAppDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return WithTrailingSlash(folder.isEmpty() ? QDir::tempPath() : folder);
}

QString ProgramDataFolderFor(const QString &userAppDataFolder, const QString &executablePath)
{
    // Only the last extension is removed: "/opt/plan.v2.exe" gives the folder name "plan.v2". An
    // empty path gives an empty name and so the fallback.
    QString name = QFileInfo(executablePath).completeBaseName();
    if (name.isEmpty())
        name = QString::fromLatin1(kFallbackProgramName);
    return WithTrailingSlash(userAppDataFolder) + QString::fromLatin1(kSettingsOrganisation) + u'/' + name + u'/';
}

QString GetProgramDataFolder()
{
    // Qt needs an application object to know the executable's path; without one the empty path
    // leads to the fallback name.
    const QString executable =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString folder = ProgramDataFolderFor(GetUserAppDataFolder(), executable);
    // A folder that cannot be created is not reported here: the INI writes
    // into it fail later at the file level.
    QDir().mkpath(folder);
    return folder;
}

QString GetConfigFileName(quint8 index)
{
    CheckIndex(index);
    return S().fileNames[index];
}

TIniFile *GetConfigIniFile(quint8 index)
{
    // The object is made once and shared, so all callers see the same settings. It lives until
    // Finalize or another InitApplicationData.
    CheckIndex(index);
    State &s = S();
    if (!s.iniFiles[index])
        s.iniFiles[index] = std::make_unique<TIniFile>(s.fileNames[index]);
    return s.iniFiles[index].get();
}

QString ReadComputerName()
{
    return QSysInfo::machineHostName();
}

void WriteSystemLogWarning(const QString &source, const QString &text)
{
    // Both byte arrays are named variables because openlog may keep the pointer it is given; the
    // identifier has to live until closelog.
    const QByteArray ident = source.toUtf8();
    const QByteArray message = text.toUtf8();
    openlog(ident.constData(), LOG_PID, LOG_USER);
    // The text is passed as an argument, not as the format, so a percent sign in it is logged as
    // it stands.
    syslog(LOG_WARNING, "%s", message.constData());
    closelog();
}
