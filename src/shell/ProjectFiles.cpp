#include "shell/ProjectFiles.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"


#include <cstring>

quint8 ReadProductCode = 0;

QString VersionTooNewMessage()
{
    return QStringLiteral("Данная версия программы устарела. Считывание информации невозможно.");
}

QString ForeignProductMessage()
{
    return QStringLiteral("В \"Дравенте\" считывание файлов, созданных в основной программе, невозможно.");
}

QString FutureFileDateMessage()
{
    return QStringLiteral("Некорректная дата файла. Считывание информации невозможно.");
}

QString HeadMismatchMessage()
{
    return QStringLiteral("Несоответствие формата данных и версии программы.");
}

QString DamagedCardMessage()
{
    return QStringLiteral("Карточка предприятия в файле повреждена. Считывание информации невозможно.");
}

TProjectFileHooks &ProjectFileHooks()
{
    static TProjectFileHooks hooks;
    return hooks;
}

TDateTime TodayDate()
{
    if (const auto &today = ProjectFileHooks().Today)
        return today();
    return QDateToDateTime(QDate::currentDate());
}

qint32 ReadFileMagicAndVersion(TStream &Stream)
{
    const qint64 start = Stream.Position();
    char magic[4] = {};
    if (Stream.Remaining() >= 4) {
        Stream.ReadBuffer(magic, 4);
        if (std::memcmp(magic, kVariantFileMagic, 4) == 0) {
            unsigned char b[4];
            Stream.ReadBuffer(b, 4);
            return qFromLittleEndian<qint32>(b);
        }
    }
    Stream.SetPosition(start);
    return 1;
}

void WriteFileMagicAndVersion(TStream &Stream)
{
    Stream.WriteBuffer(kVariantFileMagic, 4);
    unsigned char b[4];
    qToLittleEndian(kCurrentStreamFormatVersion, b);
    Stream.WriteBuffer(b, 4);
}

void ReadEnterpriseCard(TStream &Stream, qint32 Version, TAdditionalOrgManagerInfo &Card)
{
    Q_UNUSED(Version); // the size the version implies; the record's own size field decides
    // The record names its own size after its signature; a card written by
    // another release may be of the other known size. Any other size cannot
    // be a card: trusting it would read past the record.
    unsigned char bytes[kAdditionalOrgManagerInfoSize] = {};
    constexpr qint64 kHead = offsetof(TAdditionalOrgManagerInfo, nSize) + sizeof(quint32);
    Stream.ReadBuffer(bytes, kHead);
    const quint32 own = qFromLittleEndian<quint32>(bytes + offsetof(TAdditionalOrgManagerInfo, nSize));
    if (own != kAdditionalOrgManagerInfoSize && own != kAdditionalOrgManagerInfoOldSize)
        throw Exception(DamagedCardMessage());
    Stream.ReadBuffer(bytes + kHead, qint64(own) - kHead);
    std::memcpy(&Card, bytes, sizeof Card);
    // The variant holds and writes the whole current record: a short card
    // kept under its old size would go out as 1416 bytes that say 1336.
    Card.nSize = kAdditionalOrgManagerInfoSize;
}

QString CleanAttachedDocumentName(const QString &Name)
{
    // Folders of either convention go: only the last part names the file.
    QString name = Name;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    QString clean;
    for (QChar c : std::as_const(name)) {
        if (c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c))
            continue;
        clean += c;
    }
    clean = clean.trimmed();
    // A name of dots alone would name a folder.
    bool dotsOnly = true;
    for (QChar c : std::as_const(clean))
        dotsOnly = dotsOnly && c == u'.';
    return dotsOnly ? QString() : clean;
}

// ---- the head-only reader -------------------------------------------------------------

KVOR_DEFINE_OBJECT_CLASS(TVarDesc, TProjectDescription)

TVarDesc::TVarDesc(TKvorHostObject *AOwner) : TProjectDescription(AOwner) {}

void TVarDesc::LoadFromFile(const QString &FileName)
{
    TFileStream stream(FileName, TFileStream::fmOpenRead);
    sFileName = FileName;
    LoadFromStream(stream);
}

void TVarDesc::LoadFromStream(TStream &Stream)
{
    TStreamFormatVersionGuard version(StreamFormatVersion);
    TProjectDescription::LoadFromStream(Stream);
}

void TVarDesc::LoadHeadFromStream(TStream &Stream)
{
    const qint32 version = ReadFileMagicAndVersion(Stream);
    StreamFormatVersion = version;
    if (version >= 19) {
        ReadInteger(Stream);
    }
    TDateTime saved = TodayDate();
    if (version >= 10) {
        unsigned char b[8];
        Stream.ReadBuffer(b, 8);
        saved = qFromLittleEndian<double>(b);
    }
    // A date that is not a number compares false with everything: refuse it too.
    if (version > kCurrentStreamFormatVersion || !(saved <= TodayDate()))
        throw Exception(HeadMismatchMessage());
    iFilePos = Stream.Position();
    TProjectDescription::LoadHeadFromStream(Stream);
}

void TVarDesc::SaveHeadToStream(TStream &Stream)
{
    // The values replace the stored ones byte for byte only when those were
    // written in the widths this program writes; anything else is refused
    // rather than shifting the rest of the file.
    static constexpr int kRewriteLength = 5 + 1 + 1 + 5 + 5;
    Stream.SetPosition(iFilePos);
    unsigned char stored[kRewriteLength];
    Stream.ReadBuffer(stored, kRewriteLength);
    const auto isBool = [](unsigned char b) { return b == vaTrue || b == vaFalse; };
    if (stored[0] != vaInt32 || !isBool(stored[5]) || !isBool(stored[6]) || stored[7] != vaInt32 ||
        stored[12] != vaInt32)
        throw Exception(HeadMismatchMessage());
    Stream.SetPosition(iFilePos);
    TKvorHostObject::SaveHeadToStream(Stream);
    WriteInteger(Stream, CalcTypeToActivityCode(FEntType));
    WriteInteger(Stream, FEntNum);
}

void TVarDesc::RewriteEnterpriseInFile()
{
    TFileStream stream(sFileName, TFileStream::fmOpenReadWrite);
    SaveHeadToStream(stream);
}
