/*
 * Finds names for work folders, searches folder trees, reads lengths from style text and prepares
 * run text for XML. The two name functions share one random search under the work root and create
 * nothing but that root; CreateTempDir also makes the folder itself. ReplaceSymbols maps the text
 * in one pass, escapes the font name through EscapeXml and leaves the remaining control characters
 * to StripControlChars.
 */
#include "plessa/DocxUtils.h"

#include "core/AppConfig.h"
#include "core/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString FreeDirName(const QString &Prefix)
{
    const QString root = GetWorkRoot();
    // The random names may repeat: another free one is taken then.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // The number runs from 0 to 9999 and is padded to four digits: 7 gives "0007".
        const QString name =
            root + Prefix + QString::asprintf("%.4d", int(QRandomGenerator::global()->bounded(10000)));
        if (!QFileInfo::exists(name))
            return name;
    }
    return root + Prefix + QString::asprintf("%.4d", int(QRandomGenerator::global()->bounded(10000)));
}

} // namespace

QString GetWorkRoot()
{
    const QString folder = GetProgramDataFolder();
    // mkpath also succeeds for a folder that already exists, so this creates the data folder only
    // when needed.
    if (!folder.isEmpty() && QDir().mkpath(folder))
        return WithTrailingSlash(folder);
    return WithTrailingSlash(QDir::currentPath());
}

QString NewTempDirName()
{
    return FreeDirName(u"DocX"_s);
}

QString NewUnpackDirName()
{
    return FreeDirName(u"Unpack"_s);
}

QString CreateTempDir()
{
    const QString name = NewTempDirName();
    if (!QFileInfo(name).isDir() && !QDir().mkpath(name))
        throw ERTFException(u"Ошибка при создании временного каталога \"%1\""_s.arg(name));
    return name;
}

bool FlagsSet(quint32 Value, quint32 Mask)
{
    // Comparing with the mask asks for all its bits: 5 against mask 6 leaves 4, so false. A zero
    // mask gives true.
    return (Value & Mask) == Mask;
}

int LastPos(const QString &Part, const QString &Text)
{
    // An empty part would otherwise be found at the end of the text.
    if (Part.isEmpty())
        return 0;
    // A miss is -1, which the added 1 turns into 0.
    return int(Text.lastIndexOf(Part)) + 1;
}

TXMLEncode EncodingOfName(const QString &Name)
{
    return Name.trimmed().compare(u"UTF-8"_s, Qt::CaseInsensitive) == 0 ? enUTF8 : enWindows1251;
}

int StyleLength(const QString &StyleText, const QString &Name)
{
    const qsizetype at = Name.isEmpty() ? -1 : StyleText.indexOf(Name);
    if (at < 0)
        return -1;
    // For "height:30pt" the name ends at 6, so the scan starts at 7, on the "3".
    qsizetype i = at + Name.size() + 1; // past the colon
    while (i < StyleText.size() && !StyleText[i].isDigit())
        ++i;
    const qsizetype start = i;
    while (i < StyleText.size() && (StyleText[i].isDigit() || StyleText[i] == u'.'))
        ++i;
    bool ok = false;
    double value = StyleText.mid(start, i - start).toDouble(&ok);
    if (!ok)
        return -1;
    const qsizetype end = StyleText.indexOf(u';', i);
    // The unit is whatever stands between the number and the next semicolon, or the end of the
    // text.
    const QString unit = StyleText.mid(i, end < 0 ? -1 : end - i).trimmed();
    // A point is 20 twips: "12.5pt" gives 250.
    if (unit.compare(u"pt"_s, Qt::CaseInsensitive) == 0)
        value *= 20;
    return int(std::nearbyint(value));
}

QString FindFileInTree(const QString &Folder, const QString &RelativePath)
{
    const QDir dir(Folder);
    // An empty path would make QDir mean the current folder.
    if (Folder.isEmpty() || !dir.exists())
        return {};
    const qsizetype slash = RelativePath.indexOf(u'/');
    // The last step is looked up in this folder alone, and may name a file or a folder.
    if (slash < 0) {
        for (const QString &entry : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            if (entry.compare(RelativePath.trimmed(), Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
        return {};
    }
    const QString first = RelativePath.left(slash).trimmed();
    const QString rest = RelativePath.mid(slash + 1).trimmed();
    // Symbolic links are not followed: a package unpacked here cannot lead
    // the search out of its folder.
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        // A matching first step settles the search: the answer from below it is final, even when
        // empty.
        if (sub.fileName().compare(first, Qt::CaseInsensitive) == 0)
            return FindFileInTree(sub.filePath(), rest);
        // Otherwise the whole path is tried one level deeper.
        const QString hit = FindFileInTree(sub.filePath(), RelativePath);
        if (!hit.isEmpty())
            return hit;
    }
    return {};
}

// Adding 2 before dividing by 5 does the rounding: 12 twips give 26 / 5 = 5, for an exact 4.8. The
// 64-bit product keeps the doubling from overflowing.
int BorderToEighths(int Twips)
{
    // Twips are 1/20 point: eighths = twips * 2 / 5, rounded to the nearest.
    return int((qint64(std::max(Twips, 0)) * 2 + 2) / 5);
}

void SetIntArrayLength(TIntArray &Array, int Length, qint32 Fill)
{
    // Checked before the cast, which would turn a negative length into a huge one.
    if (Length < 0)
        throw ERTFException(u"Недопустимое значение длины массива %1"_s.arg(Length));
    Array.resize(std::size_t(Length), Fill);
}

QString EscapeChar(QChar C)
{
    switch (C.unicode()) {
    case u'\'':
        return u"&apos;"_s;
    case u'"':
        return u"&quot;"_s;
    case u'&':
        return u"&amp;"_s;
    case u'<':
        return u"&lt;"_s;
    case u'>':
        return u"&gt;"_s;
    default:
        return QString(C);
    }
}

QString EscapeXml(const QString &Text)
{
    QString result;
    result.reserve(Text.size());
    // Each source character is escaped once, so the "&" of an entity just written is not escaped
    // again.
    for (const QChar c : Text)
        result += EscapeChar(c);
    return result;
}

QString ReplaceSymbols(const QString &Text, const QString &FontName)
{
    // The code is written as four hex digits, 0x3C as "003C". The font name is escaped because it
    // stands inside a quoted attribute.
    const auto symbol = [&FontName](int Code) {
        return u"<w:sym w:font=\"%1\" w:char=\"%2\" />"_s.arg(EscapeXml(FontName),
                                                              QString::asprintf("%.4X", Code));
    };
    // One pass, so that no replacement is taken apart by a later entry.
    QString result;
    result.reserve(Text.size());
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case u'<':
            result += symbol(0x3C);
            break;
        case u'>':
            result += symbol(0x3E);
            break;
        case 0x09:
            result += u"<w:tab/>"_s;
            break;
        case 0x0A:
        case 0x0D:
            result += u"<w:br />"_s;
            break;
        case 0x0C:
            result += u"<w:br w:type=\"page\"/>"_s;
            break;
        case 0x11:
            result += QChar(0x2013);
            break;
        case 0x12:
            result += QChar(0x2014);
            break;
        case 0x13:
            result += symbol(0xA0);
            break;
        case 0x14:
            result += u"<w:noBreakHyphen/>"_s;
            break;
        case 0x15:
            result += u"<w:softHyphen/>"_s;
            break;
        default:
            result += c;
        }
    }
    // Stripping has to come last: done first, it would remove the control codes that the switch
    // turns into elements and dashes.
    return StripControlChars(result);
}

QString StripControlChars(const QString &Text)
{
    QString result;
    result.reserve(Text.size());
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        // The test is made per UTF-16 unit, so both halves of a surrogate pair pass and characters
        // beyond U+FFFF survive.
        const bool allowed = u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == 0x09 || u == 0x0A || u == 0x0D);
        if (allowed)
            result += c;
    }
    return result;
}

QString TOCHintText()
{
    return u"Для актуализации оглавления \nпосле загрузки файла \nщелкните на нем мышью и нажмите клавишу F9"_s;
}
