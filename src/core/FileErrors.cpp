#include "core/FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

ESectionParseError::ESectionParseError(const QString &SectionClass, qint16 Section, const QString &Cause)
    : Exception(u"%1 (ID = %2) parse error: \"%3\""_s.arg(SectionClass).arg(Section).arg(Cause)),
      m_section(Section), m_cause(Cause)
{
}

namespace {

QString QuotedFileName(const QString &FileName)
{
    return u"\"%1\""_s.arg(QDir::toNativeSeparators(FileName));
}

// The texts of the tagged stream that the file format gives its errors.
bool IsStreamFormatText(const QString &Text)
{
    return Text == u"Stream read error"_s || Text == u"Invalid property value"_s ||
           Text.startsWith(u"Не зарегистрирован класс \""_s);
}

// A text that tells the user what failed: a text of the file format, or a
// Russian text without a word of the code (a class, an assertion).
bool IsUserText(const QString &Text)
{
    static const QRegularExpression latin(u"[A-Za-z]"_s);
    return !Text.trimmed().isEmpty() && (IsStreamFormatText(Text) || !Text.contains(latin));
}

QString ClassOf(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return QString::fromLatin1(e->ClassName());
    return u"std::exception"_s;
}

QString TextOf(const std::exception &E)
{
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message();
    return QString::fromLocal8Bit(E.what());
}

// Why a file cannot be opened, as the file system tells.
QString OpenFailure(const QString &FileName)
{
    const QFileInfo info(FileName);
    if (!info.exists())
        return u"файл не найден"_s;
    if (info.isDir())
        return u"это папка, а не файл"_s;
    if (!info.isReadable())
        return u"нет прав на чтение файла"_s;
    return u"файл недоступен"_s;
}

// What failed, as the user may read it; empty when the failure's text is for
// the log only.
QString UserDetail(const std::exception &E)
{
    if (const auto *parse = dynamic_cast<const ESectionParseError *>(&E)) {
        const QString section = u"Раздел %1 содержит недопустимые данные."_s.arg(parse->Section());
        return IsUserText(parse->Cause()) ? section + u'\n' + parse->Cause() : section;
    }
    const QString text = TextOf(E);
    return IsUserText(text) ? text : QString();
}

// Why the file cannot be opened, or that it is damaged and what failed.
QString Reason(const QString &FileName, const std::exception &E, const QString &Kind)
{
    if (dynamic_cast<const EFOpenError *>(&E))
        return OpenFailure(FileName);
    const QString damaged = u"файл поврежден или не является %1"_s.arg(Kind);
    const QString detail = UserDetail(E);
    return detail.isEmpty() ? damaged : damaged + u": "_s + detail.simplified();
}

void Log(const QString &FileName, const std::exception &E)
{
    qWarning("Reading %s failed: %s: %s", qUtf8Printable(QDir::toNativeSeparators(FileName)),
             qUtf8Printable(ClassOf(E)), qUtf8Printable(TextOf(E)));
}

} // namespace

QString DamagedFileMessage(const QString &FileName, const std::exception &E, const QString &Kind)
{
    if (const auto *ready = dynamic_cast<const EFileReadError *>(&E))
        return ready->Message();
    Log(FileName, E);
    if (dynamic_cast<const EFOpenError *>(&E))
        return u"Не удалось открыть файл %1: %2."_s.arg(QuotedFileName(FileName), OpenFailure(FileName));
    const QString sentence = u"Файл %1 поврежден или не является %2."_s.arg(QuotedFileName(FileName), Kind);
    const QString detail = UserDetail(E);
    return detail.isEmpty() ? sentence : sentence + u'\n' + detail;
}

QString DamagedVariantFileMessage(const QString &FileName, const std::exception &E)
{
    return DamagedFileMessage(FileName, E, u"файлом варианта"_s);
}

QString ReadFailureReason(const QString &FileName, const std::exception &E, const QString &Kind)
{
    if (const auto *ready = dynamic_cast<const EFileReadError *>(&E))
        return ready->Reason();
    Log(FileName, E);
    return Reason(FileName, E, Kind);
}

EFileReadError FileReadError(const QString &FileName, const std::exception &E, const QString &Kind)
{
    if (const auto *ready = dynamic_cast<const EFileReadError *>(&E))
        return *ready;
    return EFileReadError(DamagedFileMessage(FileName, E, Kind), Reason(FileName, E, Kind));
}

EFileReadError VariantFileReadError(const QString &FileName, const std::exception &E)
{
    return FileReadError(FileName, E, u"файлом варианта"_s);
}
