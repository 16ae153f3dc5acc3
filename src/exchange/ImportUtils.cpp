/*
 * Turns the bytes of an exchange file into lines, sections, records and fields, and finds family
 * rows by code for the importers. Bytes are decoded, split into lines, corrected for the OEM code
 * page and indexed by header; GetSection then copies one section's records and DivideIntoValues
 * splits one of them. Each of those two calls replaces its previous result, so fields must be used
 * before the next split. Unreadable numbers become zero, with a protocol line where the field
 * reader is used. The row index is kept per family and rebuilt when the family's count or list
 * generation no longer matches.
 */
#include "exchange/ImportUtils.h"

#include "core/Cp1251.h"
#include "core/Cp866.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/TextHelpers.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString kPeriodHeader = QStringLiteral("[Период]");

} // namespace

// A count of -1 never equals a real one, so setting it is enough to force a new Take at the next
// Find.
bool TFEDRowCodes::Current(TFamily *Family, const TRows &Rows)
{
    return Rows.Count == Family->GetCount() && Rows.Generation == Family->ListGeneration();
}

// Objects that are not rows are left out, but the positions stored are still those in the family,
// so they can be compared with what IndexOf returns later.
void TFEDRowCodes::Take(TFamily *Family, TRows &Rows)
{
    Rows.ByCode.clear();
    for (int i = 0; i < Family->GetCount(); ++i)
        if (TKvorItem *row = ItemOf(Family->GetItems(i)))
            Rows.ByCode[row->GetCharCode()].emplace_back(i, row);
    Rows.Count = Family->GetCount();
    Rows.Generation = Family->ListGeneration();
}

// Keeps the rows of one code sorted by position. Find returns the first match, so a row put in out
// of order could change which of several rows with the same code is chosen.
void TFEDRowCodes::Place(TRows &Rows, int Position, TKvorItem *Row)
{
    auto &rows = Rows.ByCode[Row->GetCharCode()];
    const auto at = std::lower_bound(rows.begin(), rows.end(), Position,
                                     [](const std::pair<int, TKvorItem *> &Entry, int P) { return Entry.first < P; });
    rows.emplace(at, Position, Row);
}

TKvorItem *TFEDRowCodes::Find(TFamily *Family, qint16 Mask, const QString &Code)
{
    if (!Family)
        return nullptr;
    TRows &rows = m_families[Family];
    if (!Current(Family, rows))
        Take(Family, rows);
    const auto found = rows.ByCode.constFind(Code);
    if (found == rows.ByCode.constEnd())
        return nullptr;
    for (const auto &[position, row] : *found) {
        const qint16 g = row->GetGroupNo();
        // With mask 6, groups 2, 4 and 6 pass; group 1 shares no bit, and group 10 shares bit 2
        // but is above the mask.
        if ((g & Mask) != 0 && g <= Mask)
            return row;
    }
    return nullptr;
}

// Must be called before the row is created, since creating it changes the count and the index
// would then look outdated. For a family never looked up the answer is false.
TFEDRowCodes::TMaking TFEDRowCodes::Making(TFamily *Family)
{
    const auto rows = m_families.find(Family);
    return {Family, rows != m_families.end() && Current(Family, rows->second)};
}

void TFEDRowCodes::Made(const TMaking &Making, TKvorItem *Row)
{
    const auto rows = m_families.find(Making.Family);
    // Nothing was taken for this family yet; its first Find will read the new row along with the
    // others.
    if (rows == m_families.end())
        return;
    TFamily *family = Making.Family;
    const int count = family->GetCount();
    // Anything but the one new row at the end: taken again at the next lookup.
    if (!Making.Current || !Row || count != rows->second.Count + 1 || family->GetItems(count - 1) != Row) {
        rows->second.Count = -1;
        return;
    }
    // Adds one entry instead of walking the family again: when the count goes from 40 to 41, the
    // row is placed at position 40. It is filed under the code it has now, so a later change of
    // code must be reported through CodeSet.
    Place(rows->second, count - 1, Row);
    rows->second.Count = count;
    rows->second.Generation = family->ListGeneration();
}

// Call it after the new code is set: Before only locates the old entry, while the new key is read
// from the row itself.
void TFEDRowCodes::CodeSet(TFamily *Family, TKvorItem *Row, const QString &Before)
{
    const auto rows = m_families.find(Family);
    if (rows == m_families.end())
        return;
    TRows &taken = rows->second;
    if (!Current(Family, taken)) {
        // An outdated index cannot be patched reliably, so it is only marked for a rebuild.
        taken.Count = -1;
        return;
    }
    // The row leaves the code it had and joins its new one at its place.
    if (const auto had = taken.ByCode.find(Before); had != taken.ByCode.end()) {
        std::erase_if(had.value(), [&](const std::pair<int, TKvorItem *> &Entry) { return Entry.second == Row; });
        if (had.value().empty())
            taken.ByCode.erase(had);
    }
    if (const int position = Family->IndexOf(Row); position >= 0)
        Place(taken, position, Row);
}

QString ErrorText(const std::exception &E)
{
    // The program's own exceptions carry their message as a QString; the text of any other
    // exception is read as UTF-8.
    if (const auto *e = dynamic_cast<const Exception *>(&E))
        return e->Message();
    return QString::fromUtf8(E.what());
}

bool DecodeFEDBytes(const QByteArray &Bytes, QString &Text)
{
    const auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (Bytes.size() < qsizetype(bom.size()))
            return false;
        qsizetype i = 0;
        // The bytes are compared as unsigned because char may be signed, in which case 0xEF would
        // read as a negative number and never match.
        for (unsigned char b : bom)
            if (static_cast<unsigned char>(Bytes[i++]) != b)
                return false;
        return true;
    };
    QStringConverter::Encoding encoding;
    qsizetype skip = 0;
    if (starts({0xEF, 0xBB, 0xBF})) {
        encoding = QStringConverter::Utf8;
        skip = 3;
    } else if (starts({0xFF, 0xFE})) {
        encoding = QStringConverter::Utf16LE;
        skip = 2;
    } else if (starts({0xFE, 0xFF})) {
        encoding = QStringConverter::Utf16BE;
        skip = 2;
    } else {
        // This branch cannot fail: without a mark any bytes are taken as Windows-1251, even if
        // they were written as UTF-8.
        Text = Cp1251::Decode(Bytes);
        return true;
    }
    // Half a UTF-16 character at the end is a damaged file.
    if (skip == 2 && (Bytes.size() - skip) % 2 != 0)
        return false;
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a further call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    Text = decoder.decode(QByteArrayView(Bytes).sliced(skip));
    return !decoder.hasError();
}

std::unique_ptr<TFEDFile> OpenFEDFile(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kFEDMaxFileSize)
        return nullptr;
    // Asking for one byte more than the limit tells a file of exactly the limit, which is
    // accepted, from one that exceeds it although the size check above let it through.
    const QByteArray bytes = f.read(kFEDMaxFileSize + 1);
    if (bytes.size() > kFEDMaxFileSize || f.error() != QFileDevice::NoError)
        return nullptr;
    QString text;
    if (!DecodeFEDBytes(bytes, text))
        return nullptr;
    auto file = std::make_unique<TFEDFile>();
    file->SetText(text);
    return file;
}

void TFEDFile::SetText(const QString &Text)
{
    FileText.clear();
    qsizetype start = 0;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // Empty lines are kept, so an index in FileText plus one is the line number shown in the
        // protocol. The text "a", CR LF, CR LF, "b" gives three lines.
        FileText.append(Text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && Text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        FileText.append(Text.mid(start));
    // The conversion has to come before the indexing, because the header keys are built from the
    // final text.
    ConvertFromOem();
    IndexHeaders();
}

// A file written in the OEM code page reads as nonsense in the ANSI one; the
// first line that, taken back to its bytes and read as OEM text, names the
// version section tells such a file.
void TFEDFile::ConvertFromOem()
{
    const auto oem = [](const QString &Line) { return Cp866::Decode(Cp1251::Encode(Line)); };
    for (const QString &line : std::as_const(FileText)) {
        if (!oem(line).contains(QStringLiteral("Версия")))
            continue;
        for (QString &each : FileText)
            each = oem(each);
        // The loop must end here: it walks the very list just rewritten, and a second conversion
        // would garble it.
        break;
    }
}

QString TFEDFile::HeaderKey(QStringView Line)
{
    return Line.toString().toCaseFolded();
}

// Line indexes are appended in file order, so each list is ascending. The binary search in
// GetSection and the block bounds in FindPeriodBlock depend on that.
void TFEDFile::IndexHeaders()
{
    FHeaders.clear();
    for (int i = 0; i < FileText.size(); ++i) {
        const QString &line = FileText.at(i);
        if (line.startsWith(u'[') && line.endsWith(u']'))
            FHeaders[HeaderKey(line)].append(i);
    }
}

// A block runs from its own header to the line before the next one. With period headers at indexes
// 3, 20 and 41 in a file of 60 lines, block 2 is 20 to 40 and block 3 is 41 to 59.
bool TFEDFile::FindPeriodBlock(int N, int &First, int &Last) const
{
    const QList<int> periods = FHeaders.value(HeaderKey(kPeriodHeader));
    if (N < 1 || N > periods.size())
        return false;
    First = periods.at(N - 1);
    Last = N < periods.size() ? periods.at(N) - 1 : int(FileText.size()) - 1;
    return true;
}

bool TFEDFile::GetSection(const QString &SectionName, int SectionNumber, bool AbsoluteNumber)
{
    // Cleared before anything can fail, so a false result leaves no records of the section loaded
    // earlier.
    SectionText.clear();
    const QString name = TrimBlanks(SectionName);
    if (name.isEmpty())
        throw EAssertionFailed(QStringLiteral("Пустое имя раздела файла обмена"));
    const QList<int> headers = FHeaders.value(HeaderKey(u'[' + name + u']'));
    const int wanted = qMax(1, SectionNumber);
    int at = -1;
    if (AbsoluteNumber) {
        if (wanted <= headers.size())
            at = headers.at(wanted - 1);
    } else {
        int first = 0, last = 0;
        if (!FindPeriodBlock(wanted, first, last))
            return false;
        // Finds the first header of that name at or after the start of the block; one beyond the
        // block's end belongs to a later period and does not count.
        const auto found = std::lower_bound(headers.begin(), headers.end(), first);
        if (found != headers.end() && *found <= last)
            at = *found;
    }
    if (at < 0)
        return false;
    for (int i = at + 1; i < FileText.size(); ++i) {
        const QString line = TrimBlanks(FileText.at(i));
        // Any line that begins with a bracket ends the section, whether or not the bracket is
        // closed.
        if (line.startsWith(u'['))
            break;
        if (line.isEmpty() || line.startsWith(QLatin1String("//")))
            continue;
        SectionText.push_back({line, i + 1});
    }
    return true;
}

// Fields are cut without copying the rest of the record: a giant record
// costs time in proportion to its length.
bool TFEDFile::DivideIntoValues(int Idx)
{
    StringText.clear();
    const QString record = TrimBlanks(Record(Idx));
    const QStringView r(record);
    const qsizetype n = r.size();
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype semi = r.indexOf(u';', pos);
        if (semi < 0) {
            StringText.append(TrimBlanks(r.mid(pos)));
            break;
        }
        StringText.append(semi == pos ? QStringLiteral(";") : TrimBlanks(r.mid(pos, semi - pos)));
        pos = semi + 1;
        // Blanks after a separator are skipped so that a blank field looks like an empty one:
        // "110; ;500" gives "110", ";" and "500". A separator at the very end adds no field, so
        // "110;500;" has two.
        while (pos < n && r.at(pos).unicode() <= 32)
            ++pos;
    }
    return true;
}

int TFEDFile::GetNumRow(int Idx) const
{
    return SectionText.at(size_t(Idx)).NumRow;
}

void TFEDFile::AddError(const QString &ErrMsg, int NumRow)
{
    ErrList.append(NumRow != 0 ? QStringLiteral("%1 (строка %2).").arg(ErrMsg).arg(NumRow) : ErrMsg);
}

Currency FEDStrToValue(const QString &Text, double Factor)
{
    Currency value;
    FEDTryStrToValue(Text, Factor, value);
    return value;
}

Currency FEDFieldValue(TFEDFile &File, int R, int Idx, double Factor)
{
    Currency value;
    const QString &text = File.Field(Idx);
    // A field that was not given also fails to parse, but it is zero by intent and gets no
    // protocol line.
    if (!FEDTryStrToValue(text, Factor, value) && TFEDFile::IsGiven(text))
        File.AddError(QStringLiteral("Значение \"%1\" по коду <%2> не является числом и принято равным нулю")
                          .arg(text, File.Field(0)),
                      File.GetNumRow(R));
    return value;
}

bool FEDTryStrToValue(const QString &Text, double Factor, Currency &Value)
{
    Value = Currency();
    QString t = Text;
    qsizetype mark = -1;
    bool grouped = false;
    // Scanning from the right meets the likely decimal mark first. "1.234.567,89" keeps the comma
    // and blanks both dots, giving 1234567.89; "1,234,567" meets its comma again, so both go and
    // 1234567 remains. A single mark is decimal: "1.234" is less than two.
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t.at(i);
        if (c != u'.' && c != u',')
            continue;
        if (mark < 0 && !grouped) {
            mark = i;
            continue;
        }
        if (mark >= 0 && t.at(mark) == c) {
            // The same mark twice groups digits: no decimal mark remains.
            t[mark] = u' ';
            mark = -1;
            grouped = true;
        }
        t[i] = u' ';
    }
    if (mark >= 0)
        t[mark] = u'.';
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    Currency value;
    if (t.isEmpty() || !ParseCurrencyText(t, value, u'.', QChar()).IsOk())
        return false;
    try {
        // A product out of range throws; Value then still holds the zero set at the start.
        Value = value * Factor;
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Value is set to 0 on failure, which FEDStrToDate relies on when it ignores the result.
bool FEDStrToInt(const QString &Text, int &Value)
{
    bool ok = false;
    Value = TrimBlanks(Text).toInt(&ok);
    return ok;
}

TDateTime FEDStrToDate(const QString &Text)
{
    QString rest = Text;
    int parts[2] = {0, 0};
    for (int &part : parts) {
        const qsizetype dot = rest.indexOf(u'.');
        // Refuses a missing dot as well as an empty day or month.
        if (dot <= 0)
            return 0;
        FEDStrToInt(rest.left(dot), part);
        rest = rest.mid(dot + 1);
    }
    int year = 0;
    FEDStrToInt(rest, year);
    TDateTime date = 0;
    // A part that was no number is 0 by now, and a day or month of 0 is rejected here.
    if (!TryEncodeDate(year, parts[1], parts[0], date))
        return 0;
    // 31.12.2010 becomes 1 January 2011, while 01.01.2011 stays as it is.
    return parts[0] >= 28 ? date + 1 : date;
}

TKvorItem *ItemOf(TKvorObject *Object)
{
    return dynamic_cast<TKvorItem *>(Object);
}
