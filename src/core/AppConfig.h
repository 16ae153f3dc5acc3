#pragma once
// Process-wide application data: the per-user data folder that holds the INI
// files, the four configuration files with one shared INI object each, the
// settings root text, and a small in-memory diagnostic log that can be handed
// to the user (clipboard and system log) when the program fails to start.

#include "core/IniFiles.h"

#include <QString>
#include <QtGlobal>
#include <functional>

// Configuration files by index.
inline constexpr quint8 kProjectsIni = 0;     // per-variant settings and open windows
inline constexpr quint8 kSettingsIni = 1;     // program settings
inline constexpr quint8 kMonitoringIni = 2;   // name prepared, never opened
inline constexpr quint8 kComparisonIni = 3;   // name prepared, never opened
inline constexpr int kConfigFileCount = 4;

// The texts of the diagnostic report.
QString DiagnosticBanner();
QString DiagnosticAlertCaption();
QString DiagnosticAlertText();

// Where the diagnostic report goes besides the message to the user. The
// program installs a clipboard writer with its windows; the system log writer
// defaults to syslog.
struct TDiagnosticSinks
{
    std::function<void(const QString &text)> Clipboard;
    std::function<void(const QString &source, const QString &text)> SystemLog;
};

class AppConfig
{
public:
    AppConfig() = delete;

    // Sets the settings root, the data folder (creating it) and the four file
    // names, in this order. Called once at start before any window.
    static void InitApplicationData();
    // The same with a given data folder (a test or a portable set-up).
    static void InitApplicationData(const QString &dataFolder);

    static const QString &RegistryRoot();
    static const QString &DataFolder();

    static TMemIniFile *DiagLog();
    // Key = Value in Section of the diagnostic log (a later write replaces it).
    static void DiagLogOneLine(const QString &section, const QString &key, const QString &value);
    // The log as INI text, trimmed; empty when there is no log.
    static QString DiagLogString();
    // The whole report (banner, program, folders, computer and date, then the
    // log); empty when the log is empty.
    static QString DiagnosticReportText();
    // Puts the report on the clipboard, writes it to the system log and tells
    // the user; does nothing at all while the log is empty.
    static void DiagLogCopyAndAlert();
    // Installs the sinks and returns the previous ones.
    static TDiagnosticSinks SetDiagnosticSinks(TDiagnosticSinks sinks);
    // Writes a warning through the installed system log sink.
    static void WriteSystemLog(const QString &source, const QString &text);

    static bool MainFormShown();
    // Called by the main window when it is first shown; never reset.
    static void SetMainFormShown();

    // Shut-down: frees the INI objects, hands the diagnostic report to the
    // user when start-up failed before the main window appeared (exit code not
    // 0), frees the log and clears the folder, root and file names.
    static void Finalize(int exitCode);
};

// The folder name ending in one "/".
QString WithTrailingSlash(QString folder);
// The user's per-user data location with a trailing "/", or the temporary
// folder when there is none.
QString GetUserAppDataFolder();
// The program's data folder: the user's data location, "Zorv/", the base name
// of the running program and "/"; created when missing.
QString GetProgramDataFolder();
// The rule behind GetProgramDataFolder for a given location and program path.
QString ProgramDataFolderFor(const QString &userAppDataFolder, const QString &executablePath);
// The prepared full name of a configuration file; empty before
// InitApplicationData. An index outside 0..3 raises EAssertionFailed.
QString GetConfigFileName(quint8 index);
// The shared INI object of a configuration file, created on the first call;
// the caller must not free it.
TIniFile *GetConfigIniFile(quint8 index);
QString ReadComputerName();
// Writes a warning to the system log under the given source name.
void WriteSystemLogWarning(const QString &source, const QString &text);
