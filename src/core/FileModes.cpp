#include "core/FileModes.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

QString GiveModeOfTarget(const QString &NewFile, const QString &Target)
{
    struct stat previous {};
    mode_t mode = 0;
    if (::stat(QFile::encodeName(Target).constData(), &previous) == 0) {
        mode = previous.st_mode & 07777;
    } else {
        // The umask can only be read by setting it; it is set back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(QFile::encodeName(NewFile).constData(), mode) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}
