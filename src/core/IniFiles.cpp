/*
 * Reads and writes INI text while keeping the order and wording of lines that a change does not
 * touch. IniDocument holds the parsed lines and does the searching and editing. The typed reads
 * and writes of TCustomIniFile convert to and from text and go through ReadString and WriteString.
 * TIniFile loads the file again for each call and saves after each change, while TMemIniFile loads
 * once, works in memory and touches the disk again only in UpdateFile, which writes a normalised
 * form without comments.
 */
#include "core/IniFiles.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <cmath>
#include <vector>

// The lines of one INI text. Lines keep their original text so that a write
// changes only the line it concerns.
class IniDocument
{
public:
    void Parse(const QByteArray &bytes);
    QByteArray Serialize() const;

    // found tells a key with an empty value, as in "key=", from a key that is not there; both
    // return an empty text.
    QString Value(const QString &section, const QString &ident, bool &found) const;
    void SetValue(const QString &section, const QString &ident, const QString &value);
    QStringList Keys(const QString &section) const;
    QStringList Sections() const;
    bool EraseSection(const QString &section);
    bool DeleteKey(const QString &section, const QString &ident);
    QStringList CanonicalLines() const;
    void Clear() { m_lines.clear(); }

private:
    // Other covers blank lines, comments and lines without a usable key. They are kept so that
    // Serialize can write them back.
    enum class Kind { Other, Section, Key };
    struct Line
    {
        // This is what Serialize writes; name and value are only derived from it. To change a
        // line, replace the whole Line with a newly classified one, or the fields drift apart.
        QString text;
        Kind kind = Kind::Other;
        QString name;    // section name or key
        // Blanks and quotes are still in place here; Unquote removes them when the value is read.
        QString value;   // raw value of a key line
    };
    static Line Classify(const QString &text);
    static bool Same(const QString &a, const QString &b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    // Index of the first header of the section, or -1.
    qsizetype FindSection(const QString &section) const;
    // One past the last line of the section starting at `header`.
    qsizetype SectionEnd(qsizetype header) const;
    // True the first time a name (without regard to case) is offered.
    static bool FirstSeen(QSet<QString> &seen, const QString &name)
    {
        // QSet::insert does not report whether the element was new, so the size before and after
        // tells it.
        const qsizetype before = seen.size();
        seen.insert(name.toCaseFolded());
        return seen.size() != before;
    }
    // Calls `add` with the first key line of every key name in [header + 1, end).
    template <typename Add>
    void AppendKeys(qsizetype header, qsizetype end, Add add) const
    {
        // Repeated keys are skipped because Value finds only the first one; the list thus names
        // just what can be read.
        QSet<QString> seen;
        for (qsizetype i = header + 1; i < end; ++i) {
            const Line &line = m_lines[std::size_t(i)];
            if (line.kind == Kind::Key && FirstSeen(seen, line.name))
                add(line);
        }
    }

    std::vector<Line> m_lines;
};

namespace {

// A TDateTime counts days, so a time of day is its milliseconds divided by this.
constexpr double kMsPerDay = 86400000.0;

QString Unquote(QString value)
{
    // Outer blanks go first, then at most one matching pair of quotes; blanks inside the quotes
    // stay. The size test keeps a lone quote from counting as both ends of a pair.
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A value the reader would change (surrounding blanks, or one pair of quotes
// around it) is written inside quotes, which the reader takes off again.
QString Quoted(const QString &value)
{
    // The value "a" with its quotes is written as ""a"", and Unquote takes off just the outer
    // pair. A value with a quote at one end only needs no wrapping, since Unquote leaves it alone.
    const bool wrapped = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                         && value.back() == value.front();
    return wrapped || value != value.trimmed() ? u'"' + value + u'"' : value;
}

// A written name or value must stay on its line.
QString OneLine(QString text)
{
    // Parse would split a value such as "x", line feed, "[B]" into two lines and see a new section
    // in the second.
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Reads an open file of at most kMaxIniFileSize bytes; false for one that has
// grown beyond it. A read asks for its whole length at once, so only what the
// file holds (and one byte more) is asked for.
bool ReadAtMost(QFile &file, QByteArray &bytes)
{
    // For a 200-byte file 201 bytes are asked for. At the limit the extra byte is what shows that
    // the file has grown past it.
    bytes = file.read(std::min(file.size(), kMaxIniFileSize) + 1);
    return bytes.size() <= kMaxIniFileSize;
}

} // namespace

IniDocument::Line IniDocument::Classify(const QString &text)
{
    Line line;
    line.text = text;
    const QString t = text.trimmed();
    if (t.startsWith(u'[')) {
        // Text after the first "]" is ignored, and a header without "]" takes the rest of the line
        // as its name.
        const qsizetype close = t.indexOf(u']');
        line.kind = Kind::Section;
        line.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return line;
    }
    if (t.isEmpty() || t.startsWith(u';'))
        return line;
    // Only the first "=" splits, so "a=b=c" has key "a" and value "b=c". A line without "=" or
    // starting with it stays Other. A semicolon starts a comment only at the start of a line;
    // later it belongs to the value.
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return line;
    const QString key = t.left(eq).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = Kind::Key;
    line.name = key;
    line.value = t.mid(eq + 1);
    return line;
}

// Takes the bytes as UTF-8 and replaces all former lines. Both CRLF and LF end a line, but neither
// is stored, and a final line end does not add an empty line. Serialize writes LF after each line
// and no byte order mark.
void IniDocument::Parse(const QByteArray &bytes)
{
    m_lines.clear();
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    const QString text = QString::fromUtf8(view);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QString raw = text.mid(start, end - start);
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        m_lines.push_back(Classify(raw));
        start = end + 1;
    }
}

QByteArray IniDocument::Serialize() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.text;
        text += u'\n';
    }
    return text.toUtf8();
}

// Returns the first header of that name; later headers with the same name are not looked at by
// Value, SetValue, Keys or DeleteKey.
qsizetype IniDocument::FindSection(const QString &section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Kind::Section && Same(m_lines[i].name, section))
            return static_cast<qsizetype>(i);
    return -1;
}

// Needs a valid header index, not -1. For the last section the result is the number of lines, so
// it serves as an exclusive end.
qsizetype IniDocument::SectionEnd(qsizetype header) const
{
    auto i = static_cast<std::size_t>(header) + 1;
    while (i < m_lines.size() && m_lines[i].kind != Kind::Section)
        ++i;
    return static_cast<qsizetype>(i);
}

QString IniDocument::Value(const QString &section, const QString &ident, bool &found) const
{
    found = false;
    const qsizetype header = FindSection(section);
    if (header < 0)
        return QString();
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line &line = m_lines[static_cast<std::size_t>(i)];
        if (line.kind == Kind::Key && Same(line.name, ident)) {
            found = true;
            return Unquote(line.value);
        }
    }
    return QString();
}

// Replaces the first line with this key in place, or adds one to the section, or adds the section
// at the end. A replaced line is built anew, so its former spacing around "=" is lost.
void IniDocument::SetValue(const QString &section, const QString &ident, const QString &value)
{
    const QString key = OneLine(ident).trimmed();
    // Classifying the finished text keeps the name and value fields in step with what will be
    // saved.
    const Line newLine = Classify(key + u'=' + Quoted(OneLine(value)));
    qsizetype header = FindSection(section);
    if (header < 0) {
        // A new section is set off by one blank line, unless the text is empty or already ends
        // with a blank line.
        if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
            m_lines.push_back(Line{});
        m_lines.push_back(Classify(u'[' + OneLine(section).trimmed() + u']'));
        m_lines.push_back(newLine);
        return;
    }
    const qsizetype end = SectionEnd(header);
    // New keys go after the last non-blank line, so blank lines before the next header stay there.
    // With [A], x=1, a blank line and [B] at 0 to 3, lastContent is 1 and the key is inserted at
    // 2.
    qsizetype lastContent = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        Line &line = m_lines[static_cast<std::size_t>(i)];
        if (line.kind == Kind::Key && Same(line.name, key)) {
            line = newLine;
            return;
        }
        if (!line.text.trimmed().isEmpty())
            lastContent = i;
    }
    m_lines.insert(m_lines.begin() + lastContent + 1, newLine);
}

QStringList IniDocument::Keys(const QString &section) const
{
    QStringList keys;
    const qsizetype header = FindSection(section);
    if (header < 0)
        return keys;
    AppendKeys(header, SectionEnd(header), [&keys](const Line &line) { keys.append(line.name); });
    return keys;
}

QStringList IniDocument::Sections() const
{
    QStringList sections;
    QSet<QString> seen;
    for (const Line &line : m_lines)
        if (line.kind == Kind::Section && FirstSeen(seen, line.name))
            sections.append(line.name);
    return sections;
}

// Removes each section of this name with its comments and blank lines. Taking only the first would
// let a repeated section show through. The search starts again after each erase because the
// indexes have shifted.
bool IniDocument::EraseSection(const QString &section)
{
    bool changed = false;
    for (qsizetype header = FindSection(section); header >= 0; header = FindSection(section)) {
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + SectionEnd(header));
        changed = true;
    }
    return changed;
}

// Removes repeated lines of the key too, else the next one would become its value. The result says
// whether a save is needed.
bool IniDocument::DeleteKey(const QString &section, const QString &ident)
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return false;
    bool changed = false;
    qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end;) {
        const Line &line = m_lines[static_cast<std::size_t>(i)];
        if (line.kind == Kind::Key && Same(line.name, ident)) {
            m_lines.erase(m_lines.begin() + i);
            // The erase moved the following lines up by one: end shrinks, and i stays to test the
            // line that took its place.
            --end;
            changed = true;
        } else {
            ++i;
        }
    }
    return changed;
}

// One pass over the lines: a file of many sections or keys must not take a
// search per name.
QStringList IniDocument::CanonicalLines() const
{
    // Comments, blank lines, lines before the first header and repeated sections or keys are left
    // out. A section without keys keeps its header, and a blank line follows each section.
    QStringList lines;
    QSet<QString> sections;
    for (qsizetype i = 0; i < qsizetype(m_lines.size());) {
        const Line &header = m_lines[std::size_t(i)];
        if (header.kind != Kind::Section) {
            ++i;
            continue;
        }
        const qsizetype end = SectionEnd(i);
        // Only the first header of a name holds the section's keys.
        if (FirstSeen(sections, header.name)) {
            lines.append(u'[' + header.name + u']');
            AppendKeys(i, end, [&lines](const Line &line) {
                // Brings values to one form: "k = 'x'" becomes "k=x", while quotes that protect
                // outer blanks are put back.
                lines.append(line.name + u'=' + Quoted(Unquote(line.value)));
            });
            lines.append(QString());
        }
        // SectionEnd is at least i + 1, so the loop moves on even for a section without lines.
        i = end;
    }
    return lines;
}

// --- TCustomIniFile ---------------------------------------------------------

TCustomIniFile::TCustomIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

TCustomIniFile::~TCustomIniFile() = default;

QStringList TCustomIniFile::ReadSectionValues(const QString &section) const
{
    QStringList values;
    for (const QString &key : ReadSection(section))
        values.append(key + u'=' + ReadString(section, key, QString()));
    return values;
}

bool TCustomIniFile::SectionExists(const QString &section) const
{
    // A header without any key under it counts as a section that does not exist.
    return !ReadSection(section).isEmpty();
}

bool TCustomIniFile::ValueExists(const QString &section, const QString &ident) const
{
    for (const QString &key : ReadSection(section))
        if (key.compare(ident, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint32 TCustomIniFile::ReadInteger(const QString &section, const QString &ident,
                                   qint32 defaultValue) const
{
    qint32 value = 0;
    // A missing key reads as empty text, which does not parse, so missing and malformed values
    // both give the default.
    return TryParseInt32(ReadString(section, ident, QString()), value) ? value : defaultValue;
}

bool TCustomIniFile::WriteInteger(const QString &section, const QString &ident, qint32 value)
{
    return WriteString(section, ident, QString::number(value));
}

bool TCustomIniFile::ReadBool(const QString &section, const QString &ident, bool defaultValue) const
{
    // Any non-zero number is true. Words such as "true" do not parse and give the default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

bool TCustomIniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    return WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const QString &section, const QString &ident,
                                 double defaultValue) const
{
    QString text = ReadString(section, ident, QString());
    // "1,5" is read as 1.5. When a dot is present the commas stay, so "1.234,5" fails to parse and
    // gives the default.
    if (!text.contains(u'.'))
        text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : defaultValue;
}

bool TCustomIniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    // The shortest digits that read back as the same double, with a decimal point whatever the
    // regional settings.
    return WriteString(section, ident, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

namespace {
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");
}

TDateTime TCustomIniFile::ReadDate(const QString &section, const QString &ident,
                                double defaultValue) const
{
    const QDate date = QDate::fromString(ReadString(section, ident, QString()), kDateFormat);
    return date.isValid() ? DateTimeValue(date, QTime(0, 0)) : defaultValue;
}

TDateTime TCustomIniFile::ReadTime(const QString &section, const QString &ident,
                                double defaultValue) const
{
    const QTime time = QTime::fromString(ReadString(section, ident, QString()), kTimeFormat);
    // The result is a fraction of a day without a date: 06:00:00 is 21600000 / 86400000 = 0.25.
    return time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : defaultValue;
}

TDateTime TCustomIniFile::ReadDateTime(const QString &section, const QString &ident,
                                    double defaultValue) const
{
    const QString text = ReadString(section, ident, QString());
    const QDate date = QDate::fromString(text.section(u' ', 0, 0), kDateFormat);
    if (!date.isValid())
        return defaultValue;
    // Everything after the first blank is the time, and extra blanks are trimmed. A date alone
    // means midnight, but a malformed time rejects the whole value.
    const QString timeText = text.section(u' ', 1).trimmed();
    const QTime time = timeText.isEmpty() ? QTime(0, 0) : QTime::fromString(timeText, kTimeFormat);
    return time.isValid() ? DateTimeValue(date, time) : defaultValue;
}

bool TCustomIniFile::WriteDate(const QString &section, const QString &ident, double value)
{
    QDate date;
    QTime time;
    SplitDateTimeValue(value, date, time);
    // The time of day is dropped. An invalid date is written as empty text, which ReadDate answers
    // with its default.
    return WriteString(section, ident, date.toString(kDateFormat));
}

bool TCustomIniFile::WriteTime(const QString &section, const QString &ident, double value)
{
    QDate date;
    QTime time;
    SplitDateTimeValue(value, date, time);
    // The format has no milliseconds; they are cut off, not rounded.
    return WriteString(section, ident, time.toString(kTimeFormat));
}

bool TCustomIniFile::WriteDateTime(const QString &section, const QString &ident, double value)
{
    QDate date;
    QTime time;
    SplitDateTimeValue(value, date, time);
    return WriteString(section, ident, date.toString(kDateFormat) + u' ' + time.toString(kTimeFormat));
}

// --- TIniFile ---------------------------------------------------------------

TIniFile::TIniFile(QString fileName) : TCustomIniFile(std::move(fileName)) {}

// False means the file exists but is too large or cannot be read. Writers then stop, so a file
// they could not load is not replaced by a nearly empty one.
bool TIniFile::Load(IniDocument &doc) const
{
    QFile file(FileName());
    if (FileName().isEmpty() || !file.exists())
        return true;   // no file yet: empty, and writable
    QByteArray bytes;
    if (file.size() > kMaxIniFileSize || !file.open(QIODevice::ReadOnly) || !ReadAtMost(file, bytes))
        return false;
    doc.Parse(bytes);
    return true;
}

bool TIniFile::Save(const IniDocument &doc) const
{
    if (FileName().isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so the old file
    // survives a failed write.
    QSaveFile file(FileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = doc.Serialize();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString TIniFile::ReadString(const QString &section, const QString &ident,
                             const QString &defaultValue) const
{
    IniDocument doc;
    if (!Load(doc))
        return defaultValue;
    bool found = false;
    const QString value = doc.Value(section, ident, found);
    return found ? value : defaultValue;
}

bool TIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    IniDocument doc;
    if (!Load(doc))
        return false;
    // The document was loaded just before, so the other lines are saved as they stood on disk at
    // this call.
    doc.SetValue(section, ident, value);
    return Save(doc);
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    IniDocument doc;
    return Load(doc) ? doc.Keys(section) : QStringList();
}

QStringList TIniFile::ReadSections() const
{
    IniDocument doc;
    return Load(doc) ? doc.Sections() : QStringList();
}

bool TIniFile::EraseSection(const QString &section)
{
    IniDocument doc;
    if (!Load(doc))
        return false;
    // Nothing to erase is a success and leaves the file unwritten; otherwise the result is that of
    // the save.
    return !doc.EraseSection(section) || Save(doc);
}

bool TIniFile::DeleteKey(const QString &section, const QString &ident)
{
    IniDocument doc;
    if (!Load(doc))
        return false;
    return !doc.DeleteKey(section, ident) || Save(doc);
}

// --- TMemIniFile ------------------------------------------------------------

TMemIniFile::TMemIniFile(QString fileName)
    : TCustomIniFile(std::move(fileName)), m_doc(std::make_unique<IniDocument>())
{
    // A missing, unreadable or oversized file leaves the document empty, and the constructor
    // raises no error for it.
    QFile file(FileName());
    QByteArray bytes;
    if (!FileName().isEmpty() && file.size() <= kMaxIniFileSize && file.open(QIODevice::ReadOnly)
        && ReadAtMost(file, bytes))
        m_doc->Parse(bytes);
}

// Defined here because the unique_ptr needs the complete IniDocument. It saves nothing: changes
// are lost unless UpdateFile was called.
TMemIniFile::~TMemIniFile() = default;

QString TMemIniFile::ReadString(const QString &section, const QString &ident,
                                const QString &defaultValue) const
{
    bool found = false;
    const QString value = m_doc->Value(section, ident, found);
    return found ? value : defaultValue;
}

bool TMemIniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    // Changes memory only, so there is no failure to report.
    m_doc->SetValue(section, ident, value);
    return true;
}

QStringList TMemIniFile::ReadSection(const QString &section) const
{
    return m_doc->Keys(section);
}

QStringList TMemIniFile::ReadSections() const
{
    return m_doc->Sections();
}

bool TMemIniFile::EraseSection(const QString &section)
{
    m_doc->EraseSection(section);
    return true;
}

bool TMemIniFile::DeleteKey(const QString &section, const QString &ident)
{
    m_doc->DeleteKey(section, ident);
    return true;
}

QStringList TMemIniFile::GetStrings() const
{
    return m_doc->CanonicalLines();
}

void TMemIniFile::SetStrings(const QStringList &lines)
{
    // Replaces the whole document. An item that contains a line feed becomes several lines.
    m_doc->Parse(lines.join(u'\n').toUtf8());
}

void TMemIniFile::Clear()
{
    m_doc->Clear();
}

bool TMemIniFile::UpdateFile() const
{
    if (FileName().isEmpty())
        return false;
    QSaveFile file(FileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Writes the normalised lines, so comments from the loaded file do not come back. A failed
    // write also makes commit return false.
    file.write((GetStrings().join(u'\n') + u'\n').toUtf8());
    return file.commit();
}

// --- helpers ----------------------------------------------------------------

bool TryParseInt32(const QString &text, qint32 &value)
{
    // Accepts decimal numbers and hex with "$" or "0x". On failure value is left as it was.
    QStringView t(text);
    bool ok = false;
    if (t.startsWith(u'$') || t.startsWith(u"0x", Qt::CaseInsensitive)) {
        t = t.sliced(t.startsWith(u'$') ? 1 : 2);
        // toUInt could take a sign itself, so "$-1" and "$+1" are turned down here.
        if (t.isEmpty() || t.startsWith(u'-') || t.startsWith(u'+'))
            return false;
        // Parsed as unsigned so that all 32 bits can be given: "$FF" is 255 and "$FFFFFFFF"
        // becomes -1. Decimal text must fit the signed range, so "2147483648" fails.
        const quint32 v = t.toUInt(&ok, 16);
        if (ok)
            value = static_cast<qint32>(v);
        return ok;
    }
    // toInt would skip outer blanks; here they make the number invalid.
    if (t.isEmpty() || t.front().isSpace() || t.back().isSpace())
        return false;
    const qint32 v = t.toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

TDateTime DateTimeValue(const QDate &date, const QTime &time)
{
    const double days = QDateToDateTime(date);
    // 06:00 adds 0.25: day 2 gives 2.25 and day -2 gives -2.25. An invalid time counts as
    // midnight.
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : 0.0;
    // Before the epoch the fraction still counts forward within the day.
    return days < 0 ? days - fraction : days + fraction;
}

void SplitDateTimeValue(TDateTime value, QDate &date, QTime &time)
{
    date = DateTimeToQDate(value);
    if (!date.isValid()) {
        time = QTime();
        return;
    }
    const double whole = std::trunc(value);
    // Undoes DateTimeValue on both sides of the epoch: -2.25 has the whole part -2 and the
    // fraction 0.25, again 06:00.
    const double fraction = std::fabs(value - whole);
    // Rounding is needed because most times have no exact binary fraction; cutting could turn
    // 10:00:00 into 09:59:59.
    qint64 ms = std::llround(fraction * kMsPerDay);
    // A fraction just below 1 can round up to a full day, which is no valid QTime. The date is
    // already fixed, so the time stops at 23:59:59.999.
    if (ms >= 86400000)
        ms = 86399999;
    time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}
