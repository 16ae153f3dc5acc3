#include "core/LibraryLoaders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

std::function<TAppWindowHandle()> &ParentWindowSource()
{
    static std::function<TAppWindowHandle()> source;
    return source;
}

QString &FolderOverride()
{
    static QString folder;
    return folder;
}

// Loaded libraries by full path. Never freed: nothing may unload a library,
// not even the clean-up at the end of the program.
std::map<QString, std::unique_ptr<TLoadedLibrary>> &Libraries()
{
    static auto *libraries = new std::map<QString, std::unique_ptr<TLoadedLibrary>>;
    return *libraries;
}

QString ProgramFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists the running program still knows its own file.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// The system's error number for a file that cannot be opened for reading, 0 when it can.
int OpenError(const QString &Path)
{
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    ::close(fd);
    return 0;
}

} // namespace

TAppWindowHandle LibraryParentWindow()
{
    const auto &source = ParentWindowSource();
    return source ? source() : nullptr;
}

void SetLibraryParentWindowSource(std::function<TAppWindowHandle()> Source)
{
    ParentWindowSource() = std::move(Source);
}

ELibraryLoadError::ELibraryLoadError(const QString &FilePath, int Code, const QString &SystemText)
    : Exception(QStringLiteral("[Ошибка загрузки библиотеки %1]. Код: %2").arg(FilePath).arg(Code)),
      m_filePath(FilePath), m_code(Code), m_systemText(SystemText)
{
}

ELibraryEntryError::ELibraryEntryError(const QString &EntryName, int Code)
    : Exception(QStringLiteral("[Ошибка загрузки программы %1]. Код: %2").arg(EntryName).arg(Code)),
      m_entryName(EntryName)
{
}

EOSError::EOSError(int Code, const QString &SystemText)
    : Exception(QStringLiteral("Системная ошибка. Код: %1.\n%2").arg(Code).arg(SystemText)), m_code(Code)
{
}

TLoadedLibrary::TLoadedLibrary(std::unique_ptr<QLibrary> Library) : m_library(std::move(Library)) {}

TLoadedLibrary::~TLoadedLibrary() = default;

QString TLoadedLibrary::FilePath() const
{
    return m_library->fileName();
}

QFunctionPointer TLoadedLibrary::Entry(const char *Name) const
{
    if (QFunctionPointer proc = FindEntry(Name))
        return proc;
    throw ELibraryEntryError(QString::fromLatin1(Name), 0);
}

QFunctionPointer TLoadedLibrary::FindEntry(const char *Name) const
{
    return m_library->resolve(Name);
}

QString LibraryFolder()
{
    const QString &folder = FolderOverride();
    return folder.isEmpty() ? ProgramFolder() : folder;
}

void SetLibraryFolder(const QString &Folder)
{
    FolderOverride() = Folder.isEmpty() ? QString() : QDir::cleanPath(QDir(Folder).absolutePath());
}

TLoadedLibrary &LoadLibraryFile(const QString &FileName)
{
    KVOR_ASSERT(!FileName.isEmpty() && !FileName.contains(u'/') && FileName != u".." && FileName != u".",
                "LibraryLoaders: LoadLibraryFile");
    const QString path = LibraryFolder() + u'/' + FileName;
    auto &libraries = Libraries();
    if (const auto found = libraries.find(path); found != libraries.end())
        return *found->second;

    // Only the file at that path may be loaded; the loader is never handed a
    // bare name it could look up elsewhere. A file that cannot be read is
    // reported with the system's number for it.
    if (const int code = OpenError(path))
        throw ELibraryLoadError(path, code, QStringLiteral("%1: %2").arg(path, qt_error_string(code)));
    auto library = std::make_unique<QLibrary>(path);
    // Every symbol is bound at load, so a library built against something
    // missing fails here and not in the middle of a call.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint | QLibrary::PreventUnloadHint);
    if (!library->load())
        throw ELibraryLoadError(path, 0, library->errorString());
    auto &slot = libraries[path];
    slot = std::make_unique<TLoadedLibrary>(std::move(library));
    return *slot;
}

// ---- libraries of the system ----------------------------------------------------------

TSystemLibrary::TSystemLibrary(const char *SoName)
{
    KVOR_ASSERT(SoName && *SoName && !std::strchr(SoName, '/'), "TSystemLibrary: soname");
    // Never unloaded (the handle is dropped): a second load of the same
    // library only counts up.
    m_handle = ::dlopen(SoName, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = ::dlerror();
        throw ELibraryLoadError(QString::fromLocal8Bit(SoName), 0, why ? QString::fromLocal8Bit(why) : QString());
    }
}

void *TSystemLibrary::Entry(const char *Name) const
{
    ::dlerror();
    void *entry = ::dlsym(m_handle, Name);
    if (!entry)
        throw ELibraryEntryError(QString::fromLatin1(Name), 0);
    return entry;
}
