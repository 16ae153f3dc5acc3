#include "plessa/DocxZip.h"

#include "plessa/DocxUtils.h"

#include "core/Exceptions.h"
#include "core/FileReplacements.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <minizip/zip.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <utility>


using namespace Qt::StringLiterals;

namespace {

// What an archive of an export may hold at most; anything beyond is no
// document of ours and is not unpacked.
constexpr zip_int64_t kMaxEntries = 100000;
constexpr zip_uint64_t kMaxEntrySize = zip_uint64_t(512) << 20;
constexpr zip_uint64_t kMaxTotalSize = zip_uint64_t(2) << 30;
// Parts of a document shrink tenfold or so; a megabyte that shrank more
// than this is a bomb, not a document.
constexpr zip_uint64_t kMaxRatio = 200;
constexpr zip_uint64_t kRatioCheckedFrom = zip_uint64_t(1) << 20;

// The entry name as a path below the folder: "/" or "\" separated, no
// empty, "." or ".." step, not absolute, no drive. Empty when refused.
QString SafeRelativeName(const QString &Name)
{
    QString name = Name;
    name.replace(u'\\', u'/');
    if (name.startsWith(u'/') || (name.size() > 1 && name[1] == u':'))
        return {};
    const bool folder = name.endsWith(u'/');
    if (folder)
        name.chop(1);
    const QStringList steps = name.split(u'/');
    for (const QString &step : steps)
        if (step.isEmpty() || step == u"."_s || step == u".."_s)
            return {};
    return folder ? name + u'/' : name;
}

bool IsLinkEntry(zip_t *Archive, zip_uint64_t Index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(Archive, Index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

struct TArchiveCloser {
    zip_t *Archive;
    ~TArchiveCloser()
    {
        if (Archive)
            zip_discard(Archive);
    }
};

} // namespace

// ---- writing ---------------------------------------------------------------------------

namespace {

// The archive's file functions go through QFile, and a failing step keeps
// the system's error number for the message. (Written through the file's
// buffer: a header the disk refuses at once would leave the archive library
// with an entry it never frees.)
struct TArchiveFile {
    QFile File;
    bool Failed = false;
    int Error = 0; // errno of the first step that failed
    void Fail()
    {
        if (!Failed)
            Error = errno != 0 ? errno : EIO;
        Failed = true;
    }
};

// The file is the one made for the archive beside its target.
voidpf ZCALLBACK OpenArchiveFile(voidpf Opaque, const void *, int Mode)
{
    auto *file = static_cast<TArchiveFile *>(Opaque);
    errno = 0;
    if (!(Mode & ZLIB_FILEFUNC_MODE_CREATE) ||
        !file->File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file->Fail();
        return nullptr;
    }
    return file;
}

uLong ZCALLBACK ReadArchiveFile(voidpf, voidpf, void *, uLong)
{
    return 0;
}

uLong ZCALLBACK WriteArchiveFile(voidpf, voidpf Stream, const void *Data, uLong Size)
{
    auto *file = static_cast<TArchiveFile *>(Stream);
    errno = 0;
    const qint64 written = file->File.write(static_cast<const char *>(Data), qint64(Size));
    if (written != qint64(Size)) {
        file->Fail();
        return 0;
    }
    return Size;
}

ZPOS64_T ZCALLBACK TellArchiveFile(voidpf, voidpf Stream)
{
    return ZPOS64_T(static_cast<TArchiveFile *>(Stream)->File.pos());
}

long ZCALLBACK SeekArchiveFile(voidpf, voidpf Stream, ZPOS64_T Offset, int Origin)
{
    auto *file = static_cast<TArchiveFile *>(Stream);
    qint64 to = qint64(Offset);
    if (Origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += file->File.pos();
    else if (Origin == ZLIB_FILEFUNC_SEEK_END)
        to += file->File.size();
    errno = 0;
    if (!file->File.seek(to)) {
        file->Fail();
        return -1;
    }
    return 0;
}

int ZCALLBACK CloseArchiveFile(voidpf, voidpf Stream)
{
    auto *file = static_cast<TArchiveFile *>(Stream);
    errno = 0;
    const bool flushed = file->File.flush();
    if (!flushed)
        file->Fail();
    file->File.close();
    return flushed ? 0 : -1;
}

int ZCALLBACK ArchiveFileError(voidpf, voidpf Stream)
{
    return static_cast<TArchiveFile *>(Stream)->Failed ? 1 : 0;
}

// The time of writing in the archive's form (local time, two-second steps):
// the date in the high word, the time in the low one.
uLong DosDateTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const int year = std::clamp(date.year(), 1980, 2107);
    const uLong dosTime = uLong((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    const uLong dosDate = uLong(((year - 1980) << 9) | (date.month() << 5) | date.day());
    return (dosDate << 16) | dosTime;
}

// What the archive records of the system that made it, and its version of
// the format (2.0: deflate).
constexpr uLong kMadeOnUnix = (3 << 8) | 20;
// General-purpose flag: the entry name is UTF-8.
constexpr uLong kUtf8Names = 0x0800;
// A plain file, rw-r--r--, in the Unix half of the external attributes.
constexpr uLong kPlainFileAttributes = uLong(0100644) << 16;

} // namespace

struct TZipFileWriter::TState {
    TArchiveFile File;
    QString Target;
    zipFile Archive = nullptr;
    uLong DosDate = 0;
    bool InEntry = false;
    QString EntryName;

    // The file was not opened, or the disk took no more of it (full, or
    // failing): told as such, with the reason, not as a file held by
    // another application.
    [[noreturn]] void CannotWrite() const
    {
        throw EFileWriteError(Target, File.Error != 0 ? File.Error : EIO);
    }
    // A step of the archive that did not succeed: the file's own failure
    // names the system's reason; an entry past the limits of an archive
    // without the 64-bit extension is a document too large; anything else
    // is a failure of packing the entry.
    [[noreturn]] void Failed(int Result) const
    {
        if (File.Failed || Result == ZIP_ERRNO)
            CannotWrite();
        if (Result == ZIP_BADZIPFILE)
            throw ERTFException(u"Документ слишком велик для записи в DocX"_s);
        throw ERTFException(u"Ошибка упаковки \"%1\""_s.arg(EntryName));
    }
    void Check(int Result) const
    {
        if (Result != ZIP_OK || File.Failed)
            Failed(Result);
    }
};

TZipFileWriter::TZipFileWriter(const QString &Path, const QString &Target) : d(std::make_unique<TState>())
{
    d->Target = Target;
    d->File.File.setFileName(Path);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenArchiveFile;
    functions.zread_file = ReadArchiveFile;
    functions.zwrite_file = WriteArchiveFile;
    functions.ztell64_file = TellArchiveFile;
    functions.zseek64_file = SeekArchiveFile;
    functions.zclose_file = CloseArchiveFile;
    functions.zerror_file = ArchiveFileError;
    functions.opaque = &d->File;
    d->Archive = zipOpen2_64(QFile::encodeName(Path).constData(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (!d->Archive) {
        if (d->File.File.isOpen())
            d->File.File.close();
        d->CannotWrite();
    }
    d->DosDate = DosDateTime();
}

TZipFileWriter::~TZipFileWriter()
{
    // An archive given up half-way is closed as it stands; the caller
    // removes its file.
    if (d->Archive)
        zipClose(d->Archive, nullptr);
}

void TZipFileWriter::BeginEntry(const QString &Name)
{
    KVOR_ASSERT(!d->InEntry && d->Archive, "TZipFileWriter.BeginEntry");
    d->EntryName = Name;
    zip_fileinfo info{};
    info.dosDate = d->DosDate;
    info.external_fa = kPlainFileAttributes;
    // No 64-bit extension: the entries keep the classic headers every
    // reader of documents takes; a part past 4 GB is refused at its end.
    d->Check(zipOpenNewFileInZip4_64(d->Archive, Name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, kDocxDeflateLevel, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr,
                                     0, kMadeOnUnix, kUtf8Names, 0));
    d->InEntry = true;
}

void TZipFileWriter::Write(std::string_view Bytes)
{
    KVOR_ASSERT(d->InEntry, "TZipFileWriter.Write");
    // The library counts in 32 bits: long parts go in slices.
    while (!Bytes.empty()) {
        const std::string_view slice = Bytes.substr(0, std::size_t(1) << 30);
        d->Check(zipWriteInFileInZip(d->Archive, slice.data(), unsigned(slice.size())));
        Bytes.remove_prefix(slice.size());
    }
}

void TZipFileWriter::EndEntry()
{
    KVOR_ASSERT(d->InEntry, "TZipFileWriter.EndEntry");
    d->InEntry = false;
    d->Check(zipCloseFileInZip(d->Archive));
}

void TZipFileWriter::AddEntry(const QString &Name, std::string_view Bytes)
{
    BeginEntry(Name);
    Write(Bytes);
    EndEntry();
}

void TZipFileWriter::AddFileEntry(const QString &Name, const QString &Path)
{
    QFile in(Path);
    if (!in.open(QIODevice::ReadOnly))
        throw ERTFException(u"Ошибка упаковки \"%1\": %2"_s.arg(Name, in.errorString()));
    BeginEntry(Name);
    std::vector<char> block(std::size_t(256) << 10);
    for (;;) {
        const qint64 n = in.read(block.data(), qint64(block.size()));
        if (n < 0)
            throw ERTFException(u"Ошибка упаковки \"%1\": %2"_s.arg(Name, in.errorString()));
        if (n == 0)
            break;
        Write(std::string_view(block.data(), std::size_t(n)));
    }
    EndEntry();
}

void TZipFileWriter::Finish()
{
    KVOR_ASSERT(!d->InEntry && d->Archive, "TZipFileWriter.Finish");
    zipFile archive = std::exchange(d->Archive, nullptr);
    d->Check(zipClose(archive, nullptr));
}

void TDocxZipWriter::AddData(const QString &Name, const QByteArray &Data)
{
    m_entries.push_back({Name, Data, QString()});
}

void TDocxZipWriter::AddFile(const QString &Name, const QString &Path)
{
    m_entries.push_back({Name, QByteArray(), Path});
}

void TDocxZipWriter::Commit(const QString &Target)
{
    ReplaceFileWith(Target, [&](const QString &Partial) {
        TZipFileWriter zip(Partial, Target);
        for (const TEntry &entry : m_entries) {
            if (entry.Path.isEmpty())
                zip.AddEntry(entry.Name, std::string_view(entry.Data.constData(), std::size_t(entry.Data.size())));
            else
                zip.AddFileEntry(entry.Name, entry.Path);
        }
        zip.Finish();
    });
}

QString ZipFolder(const QString &Folder)
{
    QString folder = QDir::cleanPath(Folder);
    const QString archive = folder + u".zip"_s;
    TDocxZipWriter writer;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        writer.AddFile(root.relativeFilePath(path), path);
    }
    writer.Commit(archive);
    return archive;
}

// ---- reading ---------------------------------------------------------------------------

int UnzipFile(const QString &Folder, const QString &Archive)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(Archive.trimmed()).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString why = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw ERTFException(u"Error while  ZM.ZipFileName := ..., Exception = \"%1\""_s.arg(why));
    }
    TArchiveCloser closer{archive};

    // Every entry is judged before anything is written.
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > kMaxEntries)
        return kUnzipRefused;
    struct TPlanned {
        zip_uint64_t Index;
        QString Name;
    };
    std::vector<TPlanned> planned;
    zip_uint64_t total = 0;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            return kUnzipFailed;
        const QString name = SafeRelativeName(QString::fromUtf8(st.name));
        if (name.isEmpty() || IsLinkEntry(archive, i) || st.size > kMaxEntrySize)
            return kUnzipRefused;
        if (st.size >= kRatioCheckedFrom &&
            (!(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size == 0 || st.size / st.comp_size > kMaxRatio))
            return kUnzipRefused;
        total += st.size;
        if (total > kMaxTotalSize)
            return kUnzipRefused;
        planned.push_back({i, name});
    }

    const QDir root(Folder);
    if (!root.exists() && !QDir().mkpath(Folder))
        return kUnzipFailed;
    int extracted = 0;
    for (const TPlanned &entry : planned) {
        if (entry.Name.endsWith(u'/')) {
            if (!root.mkpath(entry.Name))
                return kUnzipFailed;
            continue;
        }
        const QString path = root.filePath(entry.Name);
        if (!root.mkpath(QFileInfo(entry.Name).path()))
            return kUnzipFailed;
        // A folder of the archive that is a link here would lead out of it.
        if (QFileInfo(QFileInfo(path).path()).isSymLink() || QFileInfo(path).isSymLink())
            return kUnzipRefused;
        zip_file_t *in = zip_fopen_index(archive, entry.Index, 0);
        if (!in)
            return kUnzipFailed;
        QFile out(path);
        bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        char buffer[65536];
        zip_uint64_t written = 0;
        while (ok) {
            const zip_int64_t n = zip_fread(in, buffer, sizeof buffer);
            if (n < 0)
                ok = false;
            if (n <= 0)
                break;
            // The stored size is the limit, whatever the data says.
            written += zip_uint64_t(n);
            ok = written <= kMaxEntrySize && out.write(buffer, n) == n;
        }
        zip_fclose(in);
        if (!ok) {
            out.remove();
            return kUnzipFailed;
        }
        ++extracted;
    }
    return extracted;
}
