#include "plessa/DocxZip.h"

#include "plessa/DocxUtils.h"

#include "core/Exceptions.h"
#include "officeentry/OfficeFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>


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

QString ZipErrorText(zip_t *Archive)
{
    return QString::fromLocal8Bit(zip_strerror(Archive));
}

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
    ReplaceFile(Target, [&](const QString &Partial) { WriteArchive(Partial, Target); });
}

void TDocxZipWriter::WriteArchive(const QString &Path, const QString &Target) const
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(Path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive)
        throw EFCreateError(u"Невозможно создать файл \"%1\""_s.arg(QDir::toNativeSeparators(Target)));
    TArchiveCloser closer{archive};
    for (const TEntry &entry : m_entries) {
        zip_source_t *source =
            entry.Path.isEmpty()
                ? zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0)
                : zip_source_file(archive, QFile::encodeName(entry.Path).constData(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE)
                   : -1;
        // zlib's usual level: the best one takes several times as long on
        // the megabytes of a big report and saves little.
        if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0) {
            const QString why = ZipErrorText(archive);
            if (source && index < 0)
                zip_source_free(source);
            throw ERTFException(u"Ошибка упаковки \"%1\": %2"_s.arg(entry.Name, why));
        }
    }
    // The buffers stay alive until the archive is written here.
    if (zip_close(archive) != 0) {
        const QString why = ZipErrorText(archive);
        throw EFCreateError(u"Невозможно создать файл \"%1\": %2"_s.arg(QDir::toNativeSeparators(Target), why));
    }
    closer.Archive = nullptr;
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
