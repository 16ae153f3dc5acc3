#pragma once
// Zip archives of the DOCX library: a package is assembled in an archive
// written beside its target and renamed over it only once it is complete,
// so an existing file is replaced whole or not at all; and an archive of an
// existing document is unpacked into a work folder without letting any of
// its entries land outside that folder. Archives are written through
// minizip's streaming writer, deflated as their parts come; libzip reads them.

#include <QByteArray>
#include <QString>

#include <memory>
#include <string_view>
#include <vector>

// zlib's level 3: on the megabytes of XML of a big report it takes a third
// of the time of the usual level 6 for an archive a sixth larger.
inline constexpr int kDocxDeflateLevel = 3;

// An archive written front to back into a file (Path, made empty beside
// Target): entries one after the other, each deflated as its bytes come
// (BeginEntry, Write, EndEntry), so that a part of a hundred megabytes never
// stands whole in memory. Entry names use "/" and are stored in UTF-8. Every
// failure raises an exception naming Target, the file the archive is meant
// for: EFileWriteError with the reason when the file cannot be opened or a
// write to it fails (a full or failing disk), ERTFException for anything
// else; the caller removes the file then.
class TZipFileWriter
{
public:
    TZipFileWriter(const QString &Path, const QString &Target);
    ~TZipFileWriter();
    TZipFileWriter(const TZipFileWriter &) = delete;
    TZipFileWriter &operator=(const TZipFileWriter &) = delete;

    void BeginEntry(const QString &Name);
    void Write(std::string_view Bytes);
    void EndEntry();
    void AddEntry(const QString &Name, std::string_view Bytes);
    void AddFileEntry(const QString &Name, const QString &Path);
    // Writes the central directory; the archive is complete and closed.
    void Finish();

private:
    struct TState;
    std::unique_ptr<TState> d;
};

// An archive being written. Parts are added from memory or from files; the
// target appears only when Commit succeeds. Entry names use "/".
class TDocxZipWriter
{
public:
    void AddData(const QString &Name, const QByteArray &Data);
    void AddFile(const QString &Name, const QString &Path);
    // Writes the archive to a new file in the target's folder and renames it
    // over the target. Raises as TZipFileWriter does (EFCreateError also
    // when the rename fails); the target is then as it was.
    void Commit(const QString &Target);

    int Count() const { return int(m_entries.size()); }

private:
    struct TEntry {
        QString Name;
        QByteArray Data;
        QString Path;   // set for an entry taken from a file
    };
    std::vector<TEntry> m_entries;
};

// Zips every file below the folder (subfolders included, symbolic links
// left out) under its path relative to the folder into "<folder>.zip"
// beside it, and answers that name.
QString ZipFolder(const QString &Folder);

// What UnzipFile answers besides a count: the archive names an entry that
// would land outside the folder (an absolute name, a ".." step, a link), or
// holds more than an export could ever have written.
inline constexpr int kUnzipRefused = -1;
// An entry could not be read or written.
inline constexpr int kUnzipFailed = -2;

// Extracts the archive into the folder, keeping the stored subfolders and
// overwriting files there, and answers the number of files extracted. Every
// entry is checked before anything is written: a refused archive writes
// nothing. An archive that cannot be opened raises ERTFException.
int UnzipFile(const QString &Folder, const QString &Archive);
