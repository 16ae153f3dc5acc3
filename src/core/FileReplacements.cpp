#include "core/FileReplacements.h"

#include "core/AppConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString NativeName(const QString &FileName)
{
    return QDir::toNativeSeparators(FileName);
}

// Whether a file stood at the target before this write.
bool TargetExists(const QString &Target)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(Target).constData(), &st) == 0;
}

QString WriteErrorMessage(const QString &FileName, const QString &Reason)
{
    QString text = FileNotWrittenText(FileName, Reason);
    if (TargetExists(FileName))
        text += u" Прежнее содержимое файла не изменено."_s;
    return text;
}

// The system's own words go to the diagnostic log, not to the user.
void LogSystemError(const QString &FileName, int Code)
{
    AppConfig::DiagLogOneLine(u"FileWrite"_s, NativeName(FileName),
                              u"%1 (errno %2)"_s.arg(QString::fromLocal8Bit(std::strerror(Code))).arg(Code));
}

[[noreturn]] void RaiseFor(const QString &Target, int Code)
{
    LogSystemError(Target, Code);
    throw EFileWriteError(Target, Code);
}

// The mode the target has, or the one any new file of the user gets.
mode_t ModeFor(const QString &Target)
{
    struct stat previous {};
    if (::stat(QFile::encodeName(Target).constData(), &previous) == 0)
        return previous.st_mode & 07777;
    // The umask can only be read by setting it; it is set back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file made beside the target, hidden, with the target's suffix (the
// workbook writer tells its formats by it); it exists only for this writer.
class TPartialFile
{
public:
    explicit TPartialFile(const QString &Target) : m_target(Target), m_place(Target)
    {
        // A link is followed: the file it names is replaced, the link stays.
        const QFileInfo link(Target);
        if (link.isSymLink() && !link.canonicalFilePath().isEmpty())
            m_place = link.canonicalFilePath();
        const QFileInfo info(m_place);
        const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString random =
                QString::number(QRandomGenerator::global()->bounded(100000000)).rightJustified(8, u'0');
            m_name = info.dir().filePath(u'.' + info.completeBaseName() + u'.' + random + suffix);
            m_fd = ::open(QFile::encodeName(m_name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (m_fd >= 0)
                return;
            if (errno != EEXIST)
                break;
        }
        RaiseFor(m_target, errno);
    }
    ~TPartialFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_done)
            ::unlink(QFile::encodeName(m_name).constData());
    }
    TPartialFile(const TPartialFile &) = delete;
    TPartialFile &operator=(const TPartialFile &) = delete;

    const QString &Name() const { return m_name; }

    void Write(QByteArrayView Data)
    {
        const char *p = Data.data();
        qsizetype left = Data.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(n < 0 ? errno : ENOSPC);
            p += n;
            left -= n;
        }
    }

    // Closes the descriptor made with the file, so that another writer may
    // fill it by its name.
    void CloseForOthers()
    {
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            Fail(errno);
    }

    // Flushes the file to the disk, gives it the target's mode and renames
    // it over the target.
    void PutInPlace()
    {
        const QByteArray name = QFile::encodeName(m_name);
        if (m_fd < 0) {
            m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            if (m_fd < 0)
                Fail(errno);
        }
        // A file system that cannot flush (EINVAL) keeps the data as written.
        if (::fsync(m_fd) != 0 && errno != EINVAL)
            Fail(errno);
        if (::fchmod(m_fd, ModeFor(m_place)) != 0)
            Fail(errno);
        const int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0)
            Fail(errno);
        // A target the user may not write keeps its content, as it would
        // were it written in place.
        const QByteArray target = QFile::encodeName(m_place);
        if (::access(target.constData(), F_OK) == 0 && ::access(target.constData(), W_OK) != 0) {
            if (errno == EROFS)
                Fail(EROFS);
            Fail(EACCES, u"файл доступен только для чтения"_s);
        }
        if (FileSystemCalls().Rename(name.constData(), target.constData()) != 0)
            Fail(errno);
        m_done = true;
    }

private:
    [[noreturn]] void Fail(int Code, const QString &Reason = {})
    {
        if (m_fd >= 0)
            ::close(std::exchange(m_fd, -1));
        ::unlink(QFile::encodeName(m_name).constData());
        m_done = true;
        LogSystemError(m_target, Code);
        if (!Reason.isEmpty())
            throw EFileWriteError(m_target, Reason);
        throw EFileWriteError(m_target, Code);
    }

    QString m_target; // as the user named it
    QString m_place;  // the file replaced: the target, or the file a link names
    QString m_name;
    int m_fd = -1;
    bool m_done = false;
};

int SystemRename(const char *From, const char *To)
{
    return std::rename(From, To);
}

} // namespace

EFileWriteError::EFileWriteError(const QString &FileName, int Code)
    : EFileWriteError(FileName, FileWriteReason(Code))
{
}

EFileWriteError::EFileWriteError(const QString &FileName, const QString &Reason)
    : EFCreateError(WriteErrorMessage(FileName, Reason)), m_fileName(FileName), m_reason(Reason)
{
}

QString FileWriteReason(int Code)
{
    switch (Code) {
    case ENOSPC:
    case EDQUOT:
        return u"на диске нет места"_s;
    case EFBIG:
        return u"файл больше, чем диск позволяет записать"_s;
    case EACCES:
    case EPERM:
        return u"нет прав на запись в папку"_s;
    case EROFS:
        return u"папка доступна только для чтения"_s;
    case EISDIR:
        return u"на месте файла находится папка"_s;
    case ENOENT:
    case ENOTDIR:
        return u"папка не найдена"_s;
    case ENAMETOOLONG:
        return u"слишком длинное имя файла"_s;
    case EBUSY:
    case ETXTBSY:
        return u"файл занят другой программой"_s;
    case EMFILE:
    case ENFILE:
        return u"открыто слишком много файлов"_s;
    case EIO:
        return u"ошибка ввода-вывода на диске"_s;
    default:
        return u"системная ошибка с кодом %1"_s.arg(Code);
    }
}

QString FileNotWrittenText(const QString &FileName, const QString &Reason)
{
    return u"Файл \"%1\" не записан: %2."_s.arg(NativeName(FileName), Reason);
}

void ReplaceFileWith(const QString &Target, QByteArrayView Data)
{
    TPartialFile partial(Target);
    partial.Write(Data);
    partial.PutInPlace();
}

void ReplaceFileWith(const QString &Target, const std::function<void(const QString &Partial)> &Write)
{
    TPartialFile partial(Target);
    partial.CloseForOthers();
    Write(partial.Name());
    partial.PutInPlace();
}

TFileSystemCalls &FileSystemCalls()
{
    static TFileSystemCalls calls{&SystemRename};
    return calls;
}
