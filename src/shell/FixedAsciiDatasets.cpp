/*
 * Holds a text file of fixed-width columns in memory as a record set, with the columns described
 * by a schema file beside it. Opening splits the data into lines and lays out the fields; reading
 * a field cuts its columns from a line and converts them, and setting one formats the value back
 * into the same columns. Edits collect in a buffer that reaches the lines only through Post, and
 * closing writes the lines back when automatic saving is on and something changed. Lines and
 * bookmarks are parallel arrays sharing one cursor index, where -1 means no current record. Cursor
 * moves post a pending edit first and skip lines the filter refuses.
 */
#include "shell/FixedAsciiDatasets.h"

#include "core/Cp1251.h"
#include "core/GuardedHandlers.h"
#include "core/IniFiles.h"
#include "core/MessageService.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTime>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString OpenErrorText(const QString &fileName)
{
    return u"Ошибка открытия файла: "_s + fileName;
}

// Blanks and control characters, which trimming removes at both ends.
inline bool IsBlank(char c)
{
    // The cast matters where char is signed: Cyrillic bytes above 0x7F would be negative there and
    // count as blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

// The result is a view into the caller's bytes, valid only as long as they are. A text of blanks
// alone ends with b equal to e and gives an empty view.
QByteArrayView TrimBytes(QByteArrayView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

// Reads a whole file of at most maxSize bytes; false when it is missing, not a
// file, too large or unreadable.
bool ReadWholeFile(const QString &fileName, qint64 maxSize, QByteArray &bytes)
{
    const QFileInfo info(fileName);
    if (!info.isFile() || info.size() > maxSize)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Asking for only what the file holds (plus one byte to notice growth):
    // a read asks for its whole length at once.
    bytes = file.read(std::min(file.size(), maxSize) + 1);
    // If the file grew past maxSize after the size check, maxSize + 1 bytes arrive and the file is
    // refused here.
    return bytes.size() <= maxSize && file.error() == QFileDevice::NoError;
}

// Accepts ASCII digits only, and no sign. The length limit also keeps the callers' toInt from
// overflowing.
bool AllDigits(QStringView text, qsizetype maxLength)
{
    if (text.isEmpty() || text.size() > maxLength)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "d.m.y" or "d.m" (this year); a year of one or two digits is 2000 + it.
bool ParseDate(QStringView text, TDateTime &value)
{
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // An empty part fails too, so "1..2024" is refused.
    for (QStringView p : parts)
        if (!AllDigits(p, 4))
            return false;
    const int day = parts[0].toInt();
    const int month = parts[1].toInt();
    int year = QDate::currentDate().year();
    if (parts.size() == 3) {
        year = parts[2].toInt();
        // The number of digits decides, not the value: "24" becomes 2024, while "0024" stays the
        // year 24.
        if (parts[2].size() <= 2)
            year += 2000;
    }
    return TryEncodeDate(year, month, day, value);
}

// "h:m[:s[.zzz]]" with an optional "AM"/"PM" after it; the fraction of a day.
bool ParseTime(QStringView text, double &value)
{
    text = text.trimmed();
    int pm = -1;  // -1 no suffix, 0 AM, 1 PM
    if (text.size() > 2 && (text.endsWith(u"AM", Qt::CaseInsensitive)
                            || text.endsWith(u"PM", Qt::CaseInsensitive))) {
        pm = text.endsWith(u"PM", Qt::CaseInsensitive) ? 1 : 0;
        text = text.chopped(2).trimmed();
    }
    // With the suffix gone, two or three parts must remain; seconds left out count as 0.
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int msec = 0;
    QStringView secText = parts.size() == 3 ? parts[2] : QStringView(u"0");
    if (const qsizetype dot = secText.indexOf(u'.'); dot >= 0) {
        if (!AllDigits(secText.sliced(dot + 1), 3))
            return false;
        // The digits after the point are a count of milliseconds, so "30.250" is 30 seconds and
        // 250 ms.
        msec = secText.sliced(dot + 1).toInt();
        secText = secText.first(dot);
    }
    if (!AllDigits(parts[0], 2) || !AllDigits(parts[1], 2) || !AllDigits(secText, 2))
        return false;
    int hour = parts[0].toInt();
    const int minute = parts[1].toInt();
    const int second = secText.toInt();
    // With a suffix the hour must be 1 to 12. The remainder turns 12 into 0 before the afternoon
    // is added: 12 AM gives 0, 12 PM gives 12 and 3 PM gives 15.
    if (pm >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm == 1 ? 12 : 0);
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // Milliseconds since midnight over those of a day: 6:00 is 21600000 / 86400000 = 0.25.
    value = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
    return true;
}

// "date", "time" or "date time".
bool ParseDateTime(QStringView text, TDateTime &value)
{
    text = text.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    // A colon before the first blank means there is no date, and the blank only parts the time
    // from its suffix, as in "3:15 PM". In "01.02.2024 3:15 PM" the first blank ends the date.
    if (blank < 0 || text.first(blank).contains(u':')) {
        if (text.contains(u':')) {
            double t = 0;
            if (!ParseTime(text, t))
                return false;
            value = t;
            return true;
        }
        return ParseDate(text, value);
    }
    TDateTime date = 0;
    double time = 0;
    if (!ParseDate(text.first(blank), date) || !ParseTime(text.sliced(blank + 1), time))
        return false;
    // In a date number below zero the fraction still counts forward from midnight but is written
    // away from zero: day -2 at 6:00 is -2.25, not -1.75.
    value = date + (date < 0 ? -time : time);
    return true;
}

bool ParseFloat(QByteArrayView text, double &value)
{
    QByteArray t = text.toByteArray();
    // The first full stop and the first comma each serve as the decimal mark,
    // so a text holding both ("1,234.5") is not a number.
    if (const qsizetype dot = t.indexOf('.'); dot >= 0)
        t[dot] = '.';
    if (const qsizetype comma = t.indexOf(','); comma >= 0)
        t[comma] = '.';
    // from_chars would also read words such as "inf" and "nan"; this character check keeps them
    // out.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    const char *b = t.constData();
    const char *e = b + t.size();
    // from_chars takes no leading plus, so one is skipped here, and a second one makes the text
    // invalid.
    if (b != e && *b == '+')
        ++b;
    if (b == e || *b == '+')
        return false;
    const auto [ptr, ec] = std::from_chars(b, e, value);
    // The whole text must be used up: "1,234.5" has become "1.234.5", where reading stops at the
    // second point and the text is refused.
    return ec == std::errc() && ptr == e && std::isfinite(value);
}

// The date-and-time text with the 12-hour clock: the first "M" at position 2
// or later decides ("PM" adds twelve hours) and cuts the text before its
// "AM"/"PM". Twelve o'clock counts as 0 before adding, so "12:30 PM" is half
// past noon and "12:30 AM" half past midnight.
bool ParseTimestamp(const QString &text, TDateTime &value)
{
    const qsizetype m = text.toUpper().indexOf(u'M');
    if (m < 1)
        return ParseDateTime(text, value);
    // The character before the "M" tells the half of the day. Both it and the "M" are cut, along
    // with whatever follows them.
    const QChar marker = text.at(m - 1).toUpper();
    const QString cut = text.first(m - 1).trimmed();
    if (marker != u'A' && marker != u'P')
        return ParseDateTime(cut, value);
    // The suffix is put back in a plain form so that ParseTime does the 12-hour conversion:
    // "01.02.2024 03:15PM" is passed on as "01.02.2024 03:15 PM".
    return ParseDateTime(cut + u' ' + marker + u'M', value);
}

// Returns exactly width bytes, which SetFieldValue relies on to keep later columns in place. A
// longer text keeps its right end.
QByteArray RightAligned(const QByteArray &text, int width)
{
    if (text.size() >= width)
        return text.right(width);
    return QByteArray(width - text.size(), ' ') + text;
}

// Also exactly width bytes, but a longer text keeps its left end.
QByteArray LeftAligned(const QByteArray &text, int width)
{
    if (text.size() >= width)
        return text.left(width);
    return text + QByteArray(width - text.size(), ' ');
}

} // namespace

// Only the last suffix is replaced, so "a.b.txt" gives "a.b.SCH"; a name without a suffix just
// gets ".SCH" added.
QString FixedSchemaFileName(const QString &dataFileName)
{
    const QFileInfo info(dataFileName);
    const QString base = info.completeSuffix().isEmpty()
                             ? dataFileName
                             : dataFileName.left(dataFileName.size() - info.suffix().size() - 1);
    return base + u".SCH"_s;
}

// Ends a line at CR, LF or the pair CR LF. Empty lines are kept, since each line is a record, but
// a break at the very end adds none: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<QByteArray> SplitFixedLines(const QByteArray &bytes)
{
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.push_back(bytes.mid(start, i - start));
        // The LF of a pair is stepped over, or it would count as an extra empty line.
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.push_back(bytes.mid(start));
    return lines;
}

// Turns the FIELD entries of the schema into field definitions, in the order of the lines. That
// order is the column layout, because each field starts where the one before it ended. A wrong
// file type or a bad width raises EDatabaseError.
std::vector<TFixedFieldDef> ParseFixedSchema(const QStringList &lines)
{
    static const struct { const char16_t *name; TFieldType type; } kTypes[] = {
        {u"CHAR", ftString},       {u"FLOAT", ftFloat},    {u"NUMBER", ftInteger},
        {u"BOOL", ftBoolean},      {u"LONGINT", ftInteger}, {u"LONG INTEGER", ftInteger},
        {u"DATE", ftDate},         {u"TIME", ftTime},      {u"TIMESTAMP", ftDateTime},
    };
    std::vector<TFixedFieldDef> fields;
    int start = 1;
    for (const QString &raw : lines) {
        // Upper case makes keys and type names match in whatever case they are written; field
        // names come out in upper case too.
        const QString line = raw.trimmed().toUpper();
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.first(eq).trimmed();
        const QString value = line.sliced(eq + 1).trimmed();
        if (key.isEmpty() || key.startsWith(u'[') || key == u"CHARSET"_s
            || key == u"DELIMITER"_s || key == u"SEPARATOR"_s)
            continue;
        if (key == u"FILETYPE"_s) {
            if (value != u"FIXED"_s)
                throw EDatabaseError(u"Ошибка чтения схемы. Тип файла должен быть FIXED"_s);
            continue;
        }
        if (!key.contains(u"FIELD"_s))
            continue;

        // name, type, width, decimals; a missing token repeats the last one.
        QStringList tokens = value.split(u',');
        for (QString &t : tokens)
            t = t.trimmed();
        // "NAME,CHAR" therefore gets "CHAR" as its width and fails the number check below, so a
        // field without a width is an error.
        while (tokens.size() < 4)
            tokens.append(tokens.last());
        TFixedFieldDef field;
        field.Name = tokens[0];
        field.TypeName = tokens[1];
        // A type name not in the table leaves DataType as it was initialised; Open is what refuses
        // ftUnknown.
        for (const auto &t : kTypes)
            if (field.TypeName == QStringView(t.name))
                field.DataType = t.type;
        qint32 width = 0;
        // A width must be a number of columns that keeps the whole record
        // within the size a record can have.
        if (!TryParseInt32(tokens[2], width) || width < 1 || width > kMaxFixedFieldsWidth - (start - 1))
            throw EDatabaseError(u"Ошибка считывания схемы при обработке поля %1"_s.arg(field.Name));
        field.Width = width;
        field.Start = start;
        field.Size = field.DataType == ftString ? width : 0;
        field.FieldNo = int(fields.size()) + 1;
        // Start counts from 1: widths 5 and 10 give starts 1 and 6, and the next field would begin
        // at 16.
        start += width;
        fields.push_back(std::move(field));
    }
    return fields;
}

// Converts the raw columns of one field. Blank columns, and text that does not parse as the type,
// both give an invalid QVariant, which callers treat as null, so bad data raises nothing here.
QVariant ParseFixedFieldText(TFieldType type, QByteArrayView text)
{
    const QByteArrayView t = TrimBytes(text);
    if (t.isEmpty())
        return {};
    switch (type) {
    case ftString:
        return Cp1251::Decode(t);
    case ftInteger: {
        qint32 v = 0;
        if (TryParseInt32(QString::fromLatin1(t), v))
            return v;
        return {};
    }
    case ftBoolean:
        // Only a capital T in first place is true; other non-blank text is false, not null.
        return t[0] == 'T';
    case ftFloat: {
        double v = 0;
        if (ParseFloat(t, v))
            return v;
        return {};
    }
    case ftDate: {
        // Whatever is not a digit becomes a full stop, so "05/03/2024" and "05-03-2024" both read
        // as 05.03.2024.
        QByteArray d = t.toByteArray();
        for (char &c : d)
            if (c < '0' || c > '9')
                c = '.';
        TDateTime v = 0;
        if (ParseDate(QString::fromLatin1(d), v))
            return v;
        return {};
    }
    case ftTime: {
        double v = 0;
        if (ParseTime(QString::fromLatin1(t), v))
            return v;
        return {};
    }
    case ftDateTime: {
        TDateTime v = 0;
        if (ParseTimestamp(Cp1251::Decode(t), v))
            return v;
        return {};
    }
    case ftUnknown:
        break;
    }
    return {};
}

// The inverse of ParseFixedFieldText: the result is field.Width bytes whatever the value. Null
// becomes blanks, which read back as null.
QByteArray FormatFixedFieldText(const TFixedFieldDef &field, const QVariant &value)
{
    const int width = field.Width;
    if (value.isNull() || !value.isValid())
        return QByteArray(width, ' ');
    switch (field.DataType) {
    case ftString:
        // Encoding comes before alignment because the width counts bytes of the file.
        return LeftAligned(Cp1251::Encode(value.toString()), width);
    case ftInteger:
        return RightAligned(QByteArray::number(value.toInt()), width);
    case ftFloat:
        return RightAligned(QByteArray::number(value.toDouble(), 'g', 15), width);
    case ftBoolean:
        return LeftAligned(value.toBool() ? "T" : "F", width);
    // The three kinds share one date number and differ in the part written. A timestamp is written
    // to the minute, without its seconds.
    case ftDate:
    case ftTime:
    case ftDateTime: {
        QDate date;
        QTime time;
        SplitDateTimeValue(value.toDouble(), date, time);
        QString text;
        if (field.DataType == ftDate)
            text = date.toString(u"dd.MM.yyyy"_s);
        else if (field.DataType == ftTime)
            text = time.toString(u"hh:mm:ss"_s);
        else
            text = date.toString(u"dd.MM.yyyy"_s) + u' ' + time.toString(u"hh:mm"_s);
        return LeftAligned(text.toLatin1(), width);
    }
    case ftUnknown:
        break;
    }
    return QByteArray(width, ' ');
}

// ---------------------------------------------------------------------------

TFixedAsciiDataset::~TFixedAsciiDataset()
{
    // Close may raise when saving fails, and an exception leaving a destructor would end the
    // program. The error is shown instead, and the data is released without being saved.
    try {
        Close();
    } catch (const Exception &e) {
        ShowError(e.Message());
        Release();
    }
}

// Loads and checks everything in local variables first, so a missing file, a bad schema or an
// unknown field type raises while the dataset is still closed and unchanged. Opening an open
// dataset does nothing.
void TFixedAsciiDataset::Open()
{
    if (Active())
        return;
    QByteArray data;
    if (!ReadWholeFile(m_fileName, kMaxFixedDataFileSize, data))
        throw EDatabaseError(OpenErrorText(m_fileName));
    const QString schemaName = FixedSchemaFileName(m_fileName);
    QByteArray schema;
    if (!ReadWholeFile(schemaName, kMaxFixedSchemaFileSize, schema))
        throw EDatabaseError(OpenErrorText(schemaName));

    QStringList schemaLines;
    for (const QByteArray &line : SplitFixedLines(schema))
        schemaLines.append(Cp1251::Decode(line));
    std::vector<TFixedFieldDef> fields = ParseFixedSchema(schemaLines);
    for (const TFixedFieldDef &f : fields)
        if (f.DataType == ftUnknown)
            throw EDatabaseError(u"Поле '%1' имеет неизвестный тип"_s.arg(f.Name));

    m_lines = SplitFixedLines(data);
    // Close writes this break after every line. One CR LF anywhere selects CR LF for the whole
    // file, as does a file without any LF; otherwise LF is used.
    m_lineBreak = data.contains("\r\n") || !data.contains('\n') ? QByteArrayLiteral("\r\n")
                                                                : QByteArrayLiteral("\n");
    // Bookmarks run parallel to m_lines and start at 1, leaving 0 to mean no record.
    m_bookmarks.resize(m_lines.size());
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_bookmarks[i] = quint32(i + 1);
    m_lastBookmark = quint32(m_lines.size());
    m_fields = std::move(fields);
    // Kept one greater than the sum of the widths: widths 5 and 10 give 16, and RecordBuffer takes
    // the one off again.
    m_recordLength = 1;
    for (const TFixedFieldDef &f : m_fields)
        m_recordLength += f.Width;
    m_changed = false;
    // The state must be set before First, which raises on an inactive dataset.
    m_state = dsBrowse;
    First();
}

void TFixedAsciiDataset::Close()
{
    if (!Active())
        return;
    // A pending edit is posted first so that it is part of what gets saved.
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
    if (m_autoSave && m_changed) {
        // QSaveFile replaces the real file only in commit, so a failed write leaves the old
        // contents in place. The exception then skips Release, and the dataset stays open with its
        // changes.
        QSaveFile file(m_fileName);
        bool ok = file.open(QIODevice::WriteOnly);
        for (std::size_t i = 0; ok && i < m_lines.size(); ++i)
            ok = file.write(m_lines[i]) == m_lines[i].size()
                 && file.write(m_lineBreak) == m_lineBreak.size();
        if (!ok || !file.commit())
            throw EDatabaseError(u"Ошибка записи файла: "_s + m_fileName);
    }
    Release();
}

// Empties the dataset without saving. The file name and the filter settings are kept, so Open can
// be called again.
void TFixedAsciiDataset::Release()
{
    m_lines.clear();
    m_bookmarks.clear();
    m_lastBookmark = 0;
    m_current = -1;
    m_eof = m_bof = true;
    m_changed = false;
    m_fields.clear();
    m_recordLength = 1;
    m_editBuffer.clear();
    m_state = dsInactive;
}

// Reads the files again through Release, not Close: edits not yet written to the file are dropped,
// and the cursor returns to the first record. If Open raises, the dataset stays closed.
void TFixedAsciiDataset::Refresh()
{
    CheckActive();
    Release();
    Open();
}

int TFixedAsciiDataset::FieldIndex(const QString &name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TFixedAsciiDataset::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(u"Операция не может быть выполнена на закрытом наборе данных"_s);
}

// Called before whatever moves the cursor or changes the lines, because Post stores an edited
// record at m_current, which must still be the line Edit started from.
void TFixedAsciiDataset::CheckBrowseMode()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert)
        Post();
}

// Asks the filter handler about one line. While it runs, m_filterLine makes ActiveText return that
// line, so the handler reads fields in the usual way without moving the cursor. With the filter
// off or no handler, every line passes.
bool TFixedAsciiDataset::Accepts(int line)
{
    if (!m_filtered || !m_onFilterRecord)
        return true;
    if (line < 0 || line >= RecordCount())
        return false;
    // A handler that leaves accept alone keeps the line.
    bool accept = true;
    const int previous = m_filterLine;
    m_filterLine = line;
    RunShowingErrors([&] { m_onFilterRecord(*this, accept); });
    // Restoring the previous value, not -1, keeps an outer filter call on its own line when calls
    // nest.
    m_filterLine = previous;
    return accept;
}

// Also true when lines exist but the filter refused them all, since First then leaves m_current at
// -1.
bool TFixedAsciiDataset::IsEmpty() const
{
    return !Active() || m_current < 0;
}

void TFixedAsciiDataset::First()
{
    CheckBrowseMode();
    m_current = -1;
    for (int i = 0; i < RecordCount(); ++i)
        if (Accepts(i)) {
            m_current = i;
            break;
        }
    // m_bof is set even on a found record; both flags are true together only when no line was
    // accepted.
    m_bof = true;
    m_eof = m_current < 0;
}

void TFixedAsciiDataset::Last()
{
    CheckBrowseMode();
    m_current = -1;
    for (int i = RecordCount() - 1; i >= 0; --i)
        if (Accepts(i)) {
            m_current = i;
            break;
        }
    m_eof = true;
    m_bof = m_current < 0;
}

void TFixedAsciiDataset::Next()
{
    CheckBrowseMode();
    for (int i = m_current + 1; i < RecordCount(); ++i)
        if (Accepts(i)) {
            m_current = i;
            m_bof = false;
            return;
        }
    // When no later line is accepted the cursor stays on its record and only m_eof tells, so loops
    // must test the flag and not the position.
    m_eof = true;
}

void TFixedAsciiDataset::Prior()
{
    CheckBrowseMode();
    // From -1 the loop does not run, and only m_bof is set.
    for (int i = std::min(m_current, RecordCount()) - 1; i >= 0; --i)
        if (Accepts(i)) {
            m_current = i;
            m_eof = false;
            return;
        }
    m_bof = true;
}

// Picks the text fields are read from: the line under the filter first, then the edit buffer, then
// the current line. The view is valid only until that line or buffer changes.
QByteArrayView TFixedAsciiDataset::ActiveText() const
{
    if (m_filterLine >= 0)
        return m_lines[std::size_t(m_filterLine)];
    if (m_state == dsEdit || m_state == dsInsert)
        return m_editBuffer;
    if (m_current < 0 || m_current >= RecordCount())
        return {};
    return m_lines[std::size_t(m_current)];
}

QVariant TFixedAsciiDataset::FieldValue(int field) const
{
    if (!Active() || field < 0 || field >= int(m_fields.size()))
        return {};
    if (m_filterLine < 0 && m_state == dsBrowse && (m_current < 0 || m_current >= RecordCount()))
        return {};
    const TFixedFieldDef &f = m_fields[std::size_t(field)];
    const QByteArrayView text = ActiveText();
    // A line shorter than the record holds blanks in the columns it lacks.
    const qsizetype start = f.Start - 1;
    if (start >= text.size())
        return {};
    // The last field of a short line is cut at the line's end: with start 6, width 10 and a line
    // of 9 bytes, 4 bytes are read.
    return ParseFixedFieldText(f.DataType, text.sliced(start, std::min<qsizetype>(f.Width, text.size() - start)));
}

QVariant TFixedAsciiDataset::FieldByName(const QString &name) const
{
    const int index = FieldIndex(name);
    if (index < 0)
        throw EDatabaseError(u"Поле '%1' не найдено"_s.arg(name));
    return FieldValue(index);
}

// Compares the fields of the active record with the keys, which must be as many and in the same
// order. All must match.
bool TFixedAsciiDataset::Matches(const std::vector<int> &fields, const QVariantList &values,
                                 int options) const
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TFixedFieldDef &f = m_fields[std::size_t(fields[i])];
        const QVariant value = FieldValue(fields[i]);
        const QVariant &key = values[qsizetype(i)];
        if (f.DataType != ftString) {
            // Outside string fields null matches only null. A blank string field instead reads as
            // empty text and so equals an empty key.
            if (value.isNull() || key.isNull()) {
                if (value.isNull() != key.isNull())
                    return false;
                continue;
            }
            bool equal = false;
            switch (f.DataType) {
            case ftInteger: equal = value.toInt() == key.toInt(); break;
            case ftBoolean: equal = value.toBool() == key.toBool(); break;
            default: equal = value.toDouble() == key.toDouble(); break;
            }
            if (!equal)
                return false;
            continue;
        }
        QString text = value.toString();
        const QString keyText = key.toString();
        // Cutting the field to the key's length makes this a prefix test: key "MOS" finds
        // "MOSCOW", and an empty key finds every record.
        if (options & loPartialKey)
            text.truncate(keyText.size());
        const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (text.compare(keyText, cs) != 0)
            return false;
    }
    return true;
}

// Searches from the first record, after trying the current one, which wins without a move if it
// matches. An empty dataset answers false before the key fields are checked.
bool TFixedAsciiDataset::Locate(const QStringList &keyFields, const QVariantList &keyValues, int options)
{
    CheckBrowseMode();
    if (IsEmpty())
        return false;
    if (keyFields.isEmpty() || keyFields.size() != keyValues.size())
        throw EDatabaseError(u"Неверное число ключевых значений"_s);
    std::vector<int> fields;
    for (const QString &name : keyFields) {
        const int index = FieldIndex(name.trimmed());
        if (index < 0)
            throw EDatabaseError(u"Поле '%1' не найдено"_s.arg(name));
        fields.push_back(index);
    }
    if (Matches(fields, keyValues, options))
        return true;
    const int saved = m_current;
    const bool savedEof = m_eof;
    const bool savedBof = m_bof;
    for (First(); !m_eof; Next())
        if (Matches(fields, keyValues, options))
            return true;
    // The search moved the cursor and both flags, so all three are put back when nothing is found.
    m_current = saved;
    m_eof = savedEof;
    m_bof = savedBof;
    return false;
}

quint32 TFixedAsciiDataset::GetBookmark() const
{
    if (!Active() || m_current < 0 || m_current >= RecordCount())
        return 0;
    return m_bookmarks[std::size_t(m_current)];
}

void TFixedAsciiDataset::GotoBookmark(quint32 bookmark)
{
    CheckBrowseMode();
    for (int i = 0; i < RecordCount(); ++i) {
        if (m_bookmarks[std::size_t(i)] != bookmark)
            continue;
        // A bookmark whose line the filter refuses leaves the cursor where it is, without an
        // error; only an unknown bookmark raises.
        if (Accepts(i)) {
            m_current = i;
            m_eof = m_bof = false;
        }
        return;
    }
    throw EDatabaseError(u"Не найдена закладка"_s);
}

bool TFixedAsciiDataset::BookmarkValid(quint32 bookmark) const
{
    if (bookmark == 0 || !Active())
        return false;
    // The cast is needed because Accepts sets m_filterLine for the time of the call and then
    // restores it.
    for (int i = 0; i < RecordCount(); ++i)
        if (m_bookmarks[std::size_t(i)] == bookmark)
            return const_cast<TFixedAsciiDataset *>(this)->Accepts(i);
    return false;
}

void TFixedAsciiDataset::SetFiltered(bool value)
{
    // On a closed dataset the setting is only stored; Open applies it through First.
    if (!Active()) {
        m_filtered = value;
        return;
    }
    CheckBrowseMode();
    if (m_filtered == value)
        return;
    m_filtered = value;
    // The current record may not pass the new setting, so the cursor starts again at the first
    // accepted one.
    First();
}

void TFixedAsciiDataset::SetOnFilterRecord(TFilterRecordEvent handler)
{
    if (Active())
        CheckBrowseMode();
    m_onFilterRecord = std::move(handler);
    if (Active() && m_filtered)
        First();
}

// Returns one record at its full length: a short line is padded with blanks, a longer one is cut
// after the last field, and an index outside the lines gives a blank record. SetFieldValue can
// then replace columns without checking the length.
QByteArray TFixedAsciiDataset::RecordBuffer(int line) const
{
    const int size = m_recordLength - 1;
    if (line < 0 || line >= RecordCount())
        return QByteArray(size, ' ');
    const QByteArray &text = m_lines[std::size_t(line)];
    return LeftAligned(text.left(size), size);
}

void TFixedAsciiDataset::Edit()
{
    CheckBrowseMode();
    if (m_current < 0)
        throw EDatabaseError(u"Нет записей"_s);
    // Editing works on a copy, so Cancel only has to drop it.
    m_editBuffer = RecordBuffer(m_current);
    m_state = dsEdit;
}

void TFixedAsciiDataset::Insert()
{
    CheckBrowseMode();
    // A new record starts blank, so that a field left unset keeps its columns
    // (a zero byte would end the line there when it is written back).
    m_editBuffer = RecordBuffer(-1);
    // The new record goes before the current one, or at index 0 when there is none.
    m_insertAt = std::max(m_current, 0);
    m_state = dsInsert;
}

void TFixedAsciiDataset::Append()
{
    CheckBrowseMode();
    m_editBuffer = RecordBuffer(-1);
    m_insertAt = RecordCount();
    m_state = dsInsert;
}

void TFixedAsciiDataset::SetFieldValue(int field, const QVariant &value)
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(u"Набор данных не находится в режиме редактирования или вставки"_s);
    if (field < 0 || field >= int(m_fields.size()))
        return;
    const TFixedFieldDef &f = m_fields[std::size_t(field)];
    // Start counts from 1, hence the minus one. Exactly Width bytes replace Width bytes, so the
    // fields after this one do not shift.
    m_editBuffer.replace(f.Start - 1, f.Width, FormatFixedFieldText(f, value));
}

// Moves the edit buffer into the lines: over the current line after Edit, as a new line after
// Insert or Append. In other states it does nothing.
void TFixedAsciiDataset::Post()
{
    if (m_state == dsEdit) {
        m_lines[std::size_t(m_current)] = m_editBuffer;
    } else if (m_state == dsInsert) {
        // The counter only grows while the dataset is open, so a deleted record's bookmark is not
        // given to a new one.
        ++m_lastBookmark;
        m_lines.insert(m_lines.begin() + m_insertAt, m_editBuffer);
        m_bookmarks.insert(m_bookmarks.begin() + m_insertAt, m_lastBookmark);
        // The new record becomes current without the filter being asked.
        m_current = m_insertAt;
        m_eof = m_bof = false;
    } else {
        return;
    }
    m_changed = true;
    m_editBuffer.clear();
    m_state = dsBrowse;
}

// Neither Edit nor Insert moved the cursor, so dropping the buffer is enough to be back on the
// earlier record.
void TFixedAsciiDataset::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_editBuffer.clear();
    m_state = dsBrowse;
}

void TFixedAsciiDataset::Delete()
{
    CheckBrowseMode();
    if (m_current < 0)
        throw EDatabaseError(u"Нет записей"_s);
    m_lines.erase(m_lines.begin() + m_current);
    m_bookmarks.erase(m_bookmarks.begin() + m_current);
    m_changed = true;
    // Erasing brings the next line to the same index, so only deletion of the last line steps
    // back: with 3 lines, deleting index 2 leaves 1, and deleting the only line leaves -1, which
    // skips both loops.
    if (m_current >= RecordCount())
        --m_current;
    // The record after the deleted one becomes current, else the one before.
    for (int i = m_current; i >= 0 && i < RecordCount(); ++i)
        if (Accepts(i)) {
            m_current = i;
            return;
        }
    for (int i = std::min(m_current, RecordCount() - 1); i >= 0; --i)
        if (Accepts(i)) {
            m_current = i;
            return;
        }
    m_current = -1;
    m_eof = m_bof = true;
}
