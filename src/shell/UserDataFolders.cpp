/*
 * Builds every path from GetUserDataFolder, which works the root out anew on each call: the
 * override if set, else the choice made by UserDataFolderFor. Callers must expect two ways of
 * failing: GetVariantsFolder and GetPersonListFileName report it in their result, while paths made
 * through MadeFolder raise EFCreateError.
 */
#include "shell/UserDataFolders.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString &UserDataOverride()
{
    static QString folder;
    return folder;
}

QString SubFolder(const char *Name)
{
    return GetUserDataFolder() + QString::fromLatin1(Name);
}

QString MadeFolder(const char *Name)
{
    const QString folder = SubFolder(Name);
    // mkpath also succeeds when the folder is already there, so only a real failure raises.
    if (!QDir().mkpath(folder))
        throw EFCreateError(QStringLiteral(" Не удалось создать директорию \"%1\"").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

} // namespace

QString UserDataFolderFor(const QString &ProgramFolder, const QString &PerUserFolder)
{
    const QFileInfo program(ProgramFolder);
    return WithTrailingSlash(program.isDir() && program.isWritable() ? ProgramFolder : PerUserFolder);
}

QString GetUserDataFolder()
{
    if (!UserDataOverride().isEmpty())
        return WithTrailingSlash(UserDataOverride());
    // Qt knows the application's folder only while a QCoreApplication exists; without one the
    // current directory takes its place.
    const bool running = QCoreApplication::instance() != nullptr;
    const QString programFolder = running ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    // The per-user folder is the one of the settings once the program set it up.
    QString perUser = AppConfig::DataFolder();
    if (perUser.isEmpty())
        perUser = ProgramDataFolderFor(GetUserAppDataFolder(),
                                       running ? QCoreApplication::applicationFilePath() : QString());
    return UserDataFolderFor(programFolder, perUser);
}

void SetUserDataFolder(const QString &Folder)
{
    UserDataOverride() = Folder;
}

bool GetVariantsFolder(QString &Path, bool Create)
{
    // Path is set before any test, so the caller has it even when the result is false.
    Path = SubFolder(kVariantsFolderName);
    if (QFileInfo(Path).isDir())
        return true;
    // Something of that name that is not a folder, such as a plain file, gives false without an
    // attempt to create.
    return Create && !QFileInfo::exists(Path) && QDir().mkpath(Path);
}

QString GetDocumentsFolder()
{
    return MadeFolder(kDocumentsFolderName);
}

QString GetPersonListFileName()
{
    QString folder;
    // Creates the folder if needed, but not the list file itself; the returned name may not exist
    // yet.
    if (!GetVariantsFolder(folder, true))
        return QString();
    return folder + u'/' + QString::fromLatin1(kPersonListFileName);
}

QString GetVarInfoFileName()
{
    return MadeFolder(kVariantsFolderName) + u'/' + QString::fromLatin1(kVarInfoFileName);
}
