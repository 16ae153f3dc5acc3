#pragma once
// A folder the test process cannot write into, whoever runs it: its
// permissions keep a user out, its immutable attribute (where the file
// system has one) the super-user too. Existing files stay readable.
//
//   TReadOnlyFolder readOnly(folder);
//   if (!readOnly.Made()) GTEST_SKIP() << "...";
//   ...                                  // writable again when it goes

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// Sets or clears the immutable attribute of a folder: no file is made,
// renamed or removed in it, whoever asks (the super-user too).
inline bool SetImmutable(const QString &Folder, bool On)
{
    const int fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Whether a new file can be made in the folder (tried, and removed again).
inline bool Writable(const QString &Folder)
{
    QFile probe(Folder + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(const QString &Folder) : m_folder(Folder)
    {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::ExeOther);
        if (!Writable(m_folder)) {
            m_made = true;
            return;
        }
        m_immutable = SetImmutable(m_folder, true);
        m_made = m_immutable && !Writable(m_folder);
    }
    ~TReadOnlyFolder() { Release(); }
    TReadOnlyFolder(const TReadOnlyFolder &) = delete;
    TReadOnlyFolder &operator=(const TReadOnlyFolder &) = delete;

    bool Made() const { return m_made; }
    // The folder writable again.
    void Release()
    {
        if (m_immutable)
            SetImmutable(m_folder, false);
        m_immutable = false;
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    QString m_folder;
    bool m_immutable = false;
    bool m_made = false;
};
