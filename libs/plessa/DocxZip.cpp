#include "plessa/DocxZip.h"

#include "plessa/DocxUtils.h"

#include "core/Exceptions.h"
#include "officeentry/OfficeFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <tuple>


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

constexpr std::size_t kOutBlock = std::size_t(256) << 10;
// Sizes and offsets of an archive without the 64-bit extension.
constexpr quint64 kMaxZip32 = 0xFFFFFFFFu;

void Put16(std::string &Out, quint32 Value)
{
    Out.push_back(char(Value & 0xFF));
    Out.push_back(char((Value >> 8) & 0xFF));
}

void Put32(std::string &Out, quint32 Value)
{
    Put16(Out, Value & 0xFFFF);
    Put16(Out, Value >> 16);
}

// The time of writing in the archive's form (local time, two-second steps).
std::pair<quint16, quint16> DosTimeAndDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const int year = std::clamp(date.year(), 1980, 2107);
    return {quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2)),
            quint16(((year - 1980) << 9) | (date.month() << 5) | date.day())};
}

} // namespace

struct TZipFileWriter::TState {
    struct TCentral {
        QByteArray Name;
        quint32 Crc = 0;
        quint64 Packed = 0;
        quint64 Size = 0;
        quint64 Offset = 0;
    };

    QFile File;
    QString Target;
    quint16 Time = 0;
    quint16 Date = 0;
    std::vector<TCentral> Entries;
    bool InEntry = false;
    bool Deflating = false;
    z_stream Zip{};
    std::vector<char> Out = std::vector<char>(kOutBlock);

    [[noreturn]] void CannotWrite(const QString &Why = QString()) const
    {
        const QString name = QDir::toNativeSeparators(Target);
        throw EFCreateError(Why.isEmpty() ? u"Невозможно создать файл \"%1\""_s.arg(name)
                                          : u"Невозможно создать файл \"%1\": %2"_s.arg(name, Why));
    }
    void WriteRaw(const char *Data, qint64 Size)
    {
        if (File.write(Data, Size) != Size)
            CannotWrite(File.errorString());
    }
    // Runs the deflater over the input with the flush given, writing what
    // comes out.
    void Deflate(int Flush)
    {
        int result = Z_OK;
        do {
            Zip.next_out = reinterpret_cast<Bytef *>(Out.data());
            Zip.avail_out = uInt(Out.size());
            result = deflate(&Zip, Flush);
            if (result == Z_STREAM_ERROR)
                throw ERTFException(u"Ошибка упаковки \"%1\""_s.arg(QString::fromUtf8(Entries.back().Name)));
            const qint64 produced = qint64(Out.size() - Zip.avail_out);
            Entries.back().Packed += quint64(produced);
            WriteRaw(Out.data(), produced);
        } while (Zip.avail_out == 0 || (Flush == Z_FINISH && result != Z_STREAM_END));
    }
    void EndDeflating()
    {
        if (Deflating)
            deflateEnd(&Zip);
        Deflating = false;
    }
};

TZipFileWriter::TZipFileWriter(const QString &Path, const QString &Target) : d(std::make_unique<TState>())
{
    d->Target = Target;
    d->File.setFileName(Path);
    if (!d->File.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        d->CannotWrite();
    std::tie(d->Time, d->Date) = DosTimeAndDate();
}

TZipFileWriter::~TZipFileWriter()
{
    d->EndDeflating();
}

void TZipFileWriter::BeginEntry(const QString &Name)
{
    KVOR_ASSERT(!d->InEntry, "TZipFileWriter.BeginEntry");
    TState::TCentral entry;
    entry.Name = Name.toUtf8();
    entry.Offset = quint64(d->File.pos());
    entry.Crc = quint32(crc32(0, nullptr, 0));
    // The sizes and the checksum are put in once the entry is complete.
    std::string header;
    Put32(header, 0x04034B50);
    Put16(header, 20);     // version needed: deflate
    Put16(header, 0x0800); // the name is UTF-8
    Put16(header, Z_DEFLATED);
    Put16(header, d->Time);
    Put16(header, d->Date);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put16(header, quint32(entry.Name.size()));
    Put16(header, 0);
    header.append(entry.Name.constData(), std::size_t(entry.Name.size()));
    d->Entries.push_back(std::move(entry));
    d->WriteRaw(header.data(), qint64(header.size()));
    if (deflateInit2(&d->Zip, kDocxDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ERTFException(u"Ошибка упаковки \"%1\""_s.arg(Name));
    d->Deflating = true;
    d->InEntry = true;
}

void TZipFileWriter::Write(std::string_view Bytes)
{
    KVOR_ASSERT(d->InEntry, "TZipFileWriter.Write");
    TState::TCentral &entry = d->Entries.back();
    // zlib counts in 32 bits: long parts go in slices.
    while (!Bytes.empty()) {
        const std::string_view slice = Bytes.substr(0, std::size_t(1) << 30);
        entry.Crc = quint32(crc32(entry.Crc, reinterpret_cast<const Bytef *>(slice.data()), uInt(slice.size())));
        entry.Size += slice.size();
        d->Zip.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(slice.data()));
        d->Zip.avail_in = uInt(slice.size());
        d->Deflate(Z_NO_FLUSH);
        Bytes.remove_prefix(slice.size());
    }
}

void TZipFileWriter::EndEntry()
{
    KVOR_ASSERT(d->InEntry, "TZipFileWriter.EndEntry");
    d->Zip.next_in = nullptr;
    d->Zip.avail_in = 0;
    d->Deflate(Z_FINISH);
    d->EndDeflating();
    d->InEntry = false;
    const TState::TCentral &entry = d->Entries.back();
    if (entry.Size > kMaxZip32 || entry.Packed > kMaxZip32 || quint64(d->File.pos()) > kMaxZip32)
        throw ERTFException(u"Документ слишком велик для записи в DocX"_s);
    std::string sizes;
    Put32(sizes, entry.Crc);
    Put32(sizes, quint32(entry.Packed));
    Put32(sizes, quint32(entry.Size));
    const qint64 end = d->File.pos();
    if (!d->File.seek(qint64(entry.Offset) + 14))
        d->CannotWrite(d->File.errorString());
    d->WriteRaw(sizes.data(), qint64(sizes.size()));
    if (!d->File.seek(end))
        d->CannotWrite(d->File.errorString());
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
    std::vector<char> block(kOutBlock);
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
    KVOR_ASSERT(!d->InEntry, "TZipFileWriter.Finish");
    const quint64 start = quint64(d->File.pos());
    std::string central;
    for (const TState::TCentral &entry : d->Entries) {
        Put32(central, 0x02014B50);
        Put16(central, (3 << 8) | 20); // made on Unix, zip 2.0
        Put16(central, 20);
        Put16(central, 0x0800);
        Put16(central, Z_DEFLATED);
        Put16(central, d->Time);
        Put16(central, d->Date);
        Put32(central, entry.Crc);
        Put32(central, quint32(entry.Packed));
        Put32(central, quint32(entry.Size));
        Put16(central, quint32(entry.Name.size()));
        Put16(central, 0); // extra field
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        Put32(central, quint32(0100644) << 16); // a plain file, rw-r--r--
        Put32(central, quint32(entry.Offset));
        central.append(entry.Name.constData(), std::size_t(entry.Name.size()));
    }
    const std::size_t directory = central.size();
    if (d->Entries.size() > 0xFFFF || start + directory > kMaxZip32)
        throw ERTFException(u"Документ слишком велик для записи в DocX"_s);
    Put32(central, 0x06054B50);
    Put16(central, 0); // this disk
    Put16(central, 0); // the disk of the directory
    Put16(central, quint32(d->Entries.size()));
    Put16(central, quint32(d->Entries.size()));
    Put32(central, quint32(directory));
    Put32(central, quint32(start));
    Put16(central, 0); // comment
    d->WriteRaw(central.data(), qint64(central.size()));
    if (!d->File.flush())
        d->CannotWrite(d->File.errorString());
    d->File.close();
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
    ReplaceFile(Target, [&](const QString &Partial) {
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
