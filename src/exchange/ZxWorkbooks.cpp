/*
 * Holds a workbook in memory and saves it either as an XLSX package or as XML Spreadsheet 2003.
 * Cells sit in growable rows of a sheet and refer by index to texts kept in that sheet and to
 * styles kept once in the workbook, so an index means something only to its owner. Saving picks
 * the format from the file extension, and both writers walk the same sheets, merges and cells,
 * cutting cells off at the declared row and column counts. The XLSX path goes on after the book is
 * closed: long print titles are patched in the package, then its parts are read back. Savers
 * return an empty string on success and a message otherwise.
 */
#include "exchange/ZxWorkbooks.h"

#include "core/SheetHelpers.h"
#include "exchange/XlsxWriterCalls.h"
#include "shell/ZipCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <algorithm>

// Equal styles must hash equally for AddStyle to find them, so a field that takes part in the
// comparison of styles may be left out here, but a field hashed here must also be compared. The
// borders are chained through h, so the same line on another side changes the result.
size_t qHash(const TZxStyle &S, size_t Seed)
{
    size_t h = qHashMulti(Seed, S.Bold, S.FontSize, int(S.HorzAlignment), int(S.VertAlignment), S.WrapText, S.Indent,
                          S.Rotation, S.NumberFormat);
    for (const TZxBorder &b : S.Borders)
        h = qHashMulti(h, int(b.LineStyle), b.Weight);
    return h;
}

// ---- worksheet ------------------------------------------------------------------

TZxCellData &TZxWorksheet::GrowTo(int Col, int Row)
{
    // Col and Row must not be negative here: the cast to size_t would turn -1 into an enormous
    // size. The returned reference points into the row's vector, so a later call that widens the
    // same row can leave it dangling.
    if (size_t(Row) >= m_rows.size())
        m_rows.resize(size_t(Row) + 1);
    std::vector<Slot> &row = m_rows[size_t(Row)];
    // The width of the row above is only reserved, not filled. Below a row of 12 cells, a first
    // call for column 0 sets capacity for 12 but size 1, and the next eleven columns are then
    // added without moving the row.
    if (size_t(Col) >= row.size()) {
        // Tables are rectangles: a new row takes the width of the one above.
        if (row.empty() && Row > 0)
            row.reserve(std::max(size_t(Col) + 1, m_rows[size_t(Row) - 1].size()));
        row.resize(size_t(Col) + 1);
    }
    Slot &slot = row[size_t(Col)];
    // Resizing also creates the slots to the left of the wanted one. This flag tells a cell that
    // was asked for from such filler, and FindCell relies on it.
    slot.Made = true;
    return slot.Data;
}

const TZxCellData *TZxWorksheet::FindCell(int Col, int Row) const
{
    // The tests for negative values come first, because after the cast to size_t a negative index
    // could no longer be recognised. Rows differ in length, so the column is checked against its
    // own row.
    if (Row < 0 || Col < 0 || size_t(Row) >= m_rows.size() || size_t(Col) >= m_rows[size_t(Row)].size())
        return nullptr;
    const Slot &slot = m_rows[size_t(Row)][size_t(Col)];
    return slot.Made ? &slot.Data : nullptr;
}

const QString &TZxWorksheet::Data(const TZxCellData &Cell) const
{
    static const QString none;
    // A negative index means the cell has never had a text. The shared null string lets the method
    // return a reference in that case too, and lets callers tell "no text" from an empty text by
    // isNull.
    return Cell.Text >= 0 ? m_texts[size_t(Cell.Text)] : none;
}

// The cell must belong to this sheet, since its index points into this sheet's m_texts. A cell
// that already has an entry overwrites it in place, even with a null string, and keeps its index.
// A null string for a cell without an entry adds nothing, so untouched cells cost no text.
void TZxWorksheet::SetData(TZxCellData &Cell, const QString &Text)
{
    if (Cell.Text >= 0) {
        m_texts[size_t(Cell.Text)] = Text;
    } else if (!Text.isNull()) {
        Cell.Text = int(m_texts.size());
        m_texts.push_back(Text);
    }
}

// A number without a stored text is formatted from its value; 17 significant digits are enough to
// get the same double back, at the price that 0.1 reads 0.10000000000000001. An empty but non-null
// text counts as stored and is returned as it is.
QString TZxWorksheet::Text(const TZxCellData &Cell) const
{
    const QString &data = Data(Cell);
    return Cell.Type == zctNumber && data.isNull() ? QString::number(Cell.Value, 'g', 17) : data;
}

// Both edges belong to an area, hence <= and not <. Columns 1 to 3 and 3 to 5 share column 3 and
// meet, provided their rows meet as well.
static bool AreasMeet(const TZxArea &A, const TZxArea &B)
{
    return A.Left <= B.Right && B.Left <= A.Right && A.Top <= B.Bottom && B.Top <= A.Bottom;
}

// Returns 0 when the area is added, 1 for a negative coordinate, 3 for a single cell and 2 for an
// overlap with an existing merge. The first test that fails decides, so a single cell inside a
// merged area gives 3, not 2. Refusing overlaps keeps the merges of a sheet disjoint.
int TZxWorksheet::AddMerge(const TZxArea &Area)
{
    if (Area.Left < 0 || Area.Top < 0 || Area.Right < 0 || Area.Bottom < 0)
        return 1;
    if (Area.Left == Area.Right && Area.Top == Area.Bottom)
        return 3;
    for (const TZxArea &m : m_merges)
        if (AreasMeet(m, Area))
            return 2;
    m_merges.push_back(Area);
    return 0;
}

// Only an area with the same four edges matches; one that merely lies inside a merge gives -1,
// which DeleteMerge in turn refuses.
int TZxWorksheet::IndexOfMerge(const TZxArea &Area) const
{
    for (size_t i = 0; i < m_merges.size(); ++i)
        if (m_merges[i] == Area)
            return int(i);
    return -1;
}

// Erasing moves the later merges down by one, so indexes from IndexOfMerge taken before the call
// no longer hold for them.
bool TZxWorksheet::DeleteMerge(int Index)
{
    if (Index < 0 || Index >= int(m_merges.size()))
        return false;
    m_merges.erase(m_merges.begin() + Index);
    return true;
}

// ---- workbook -------------------------------------------------------------------

TZxWorkbook::TZxWorkbook()
{
    // The default style takes index 0 before anything else can be added. SaveXlsx falls back to
    // that index for a bad style number and for a merge without a first cell, so m_styles must
    // never be empty.
    AddStyle(TZxStyle());
}

TZxWorksheet &TZxWorkbook::AddSheet()
{
    // Sheets are held by pointer, so a reference returned earlier stays valid when the vector
    // grows.
    m_sheets.push_back(std::make_unique<TZxWorksheet>());
    return *m_sheets.back();
}

// Equal styles share one index, which keeps the style list of the saved file short. The vector and
// the hash must grow together: the hash stores positions in the vector, and cells keep those
// positions, so styles may not be reordered or removed while cells use them.
int TZxWorkbook::AddStyle(const TZxStyle &Style)
{
    const auto it = m_styleIndex.constFind(Style);
    if (it != m_styleIndex.constEnd())
        return it.value();
    const int index = int(m_styles.size());
    m_styles.push_back(Style);
    m_styleIndex.insert(Style, index);
    return index;
}

// Finds the list of one kind and argument, creating it when absent. Kind indexes m_changes
// directly and must not be negative. Use the returned reference before the next call, since adding
// a kind or an argument can move the lists.
std::vector<int> &TZxWorkbook::ChangesOf(int Kind, qint64 Argument)
{
    if (size_t(Kind) >= m_changes.size())
        m_changes.resize(size_t(Kind) + 1);
    TZxChangeKind &kind = m_changes[size_t(Kind)];
    // Last remembers the entry used most recently, so a run of calls with the same argument skips
    // the linear search. It can equal the size while the list is empty, hence the range check
    // before it is used.
    if (kind.Last < kind.Arguments.size() && kind.Arguments[kind.Last].first == Argument)
        return kind.Arguments[kind.Last].second;
    for (size_t i = 0; i < kind.Arguments.size(); ++i)
        if (kind.Arguments[i].first == Argument) {
            kind.Last = i;
            return kind.Arguments[i].second;
        }
    // Last is set before the entry is appended, when the size is still the index of the new entry:
    // with three arguments present it becomes 3, where the fourth lands.
    kind.Last = kind.Arguments.size();
    return kind.Arguments.emplace_back(Argument, std::vector<int>()).second;
}

// Gives each distinct format a number from 0 upwards in order of first use. The next number is the
// size of the hash, so removing an entry would let a number be given out twice.
int TZxWorkbook::FormatNumber(const QString &Format)
{
    const auto it = m_formatNumbers.constFind(Format);
    if (it != m_formatNumbers.constEnd())
        return it.value();
    const int number = int(m_formatNumbers.size());
    m_formatNumbers.insert(Format, number);
    return number;
}

// The extension is compared in lower case, so "Report.XLSX" is saved as XLSX. An unknown extension
// gives a message before any file is touched.
QString TZxWorkbook::SaveToFile(const QString &FileName) const
{
    const QString ext = QFileInfo(FileName).suffix().toLower();
    if (ext == QLatin1String("xlsx"))
        return SaveXlsx(FileName);
    if (ext == QLatin1String("xml"))
        return SaveXml2003(FileName);
    return QStringLiteral("Неизвестный формат файла: %1").arg(FileName);
}

// Copies a number format and puts quotes around each no-break space that stands outside quotes, so
// it is taken as literal text. The scan has to follow quotes and escapes to know which spaces are
// already literal.
QString XlsxNumberFormat(const QString &Format)
{
    QString out;
    bool quoted = false;
    for (int i = 0; i < Format.size(); ++i) {
        const QChar c = Format[i];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\\' || c == u'_') && i + 1 < Format.size()) {
            // A backslash or underscore takes the next character with it, so the pair is copied at
            // once. Otherwise the quote in \" would switch the quoted state and the rest of the
            // format would be read the wrong way round. One at the very end has no partner and is
            // copied like any other character.
            out += c;
            out += Format[++i];
            continue;
        }
        if (!quoted && c == QChar(0xA0))
            out += QStringLiteral("\"\u00A0\"");
        else
            out += c;
    }
    return out;
}

namespace {

// Folds line style and weight into the single border code the library uses. For a continuous line,
// weight 0 is hair, 2 medium, 3 thick, and everything else thin. Dashed kinds know only normal and
// medium, so weights 2 and 3 give the same result; double and slanted lines ignore the weight.
uint8_t XlsxBorder(const TZxBorder &B)
{
    const bool heavy = B.Weight >= 2;
    switch (B.LineStyle) {
    case xllsNone: return LXW_BORDER_NONE;
    case xllsContinuous:
        switch (B.Weight) {
        case 0: return LXW_BORDER_HAIR;
        case 2: return LXW_BORDER_MEDIUM;
        case 3: return LXW_BORDER_THICK;
        default: return LXW_BORDER_THIN;
        }
    case xllsDash: return heavy ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case xllsDashDot: return heavy ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case xllsDashDotDot: return heavy ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case xllsDot: return B.Weight == 0 ? LXW_BORDER_HAIR : LXW_BORDER_DOTTED;
    case xllsDouble: return LXW_BORDER_DOUBLE;
    case xllsSlantDashDot: return LXW_BORDER_SLANT_DASH_DOT;
    }
    // Reached only by a value outside the enumeration; without it the function would end without a
    // result.
    return LXW_BORDER_NONE;
}

void FillFormat(lxw_format *F, const TZxStyle &S)
{
    const TXlsxWriterCalls &xl = XlsxWriterCalls();
    xl.format_set_font_name(F, "Arial");
    xl.format_set_font_size(F, S.FontSize);
    if (S.Bold)
        xl.format_set_bold(F);
    // A General format is left out, so the cell keeps the library's default format. The test looks
    // at the beginning only and ignores case, so "general" and "General;..." are left out as well.
    if (!S.NumberFormat.isEmpty() && !S.NumberFormat.startsWith(QLatin1String("General"), Qt::CaseInsensitive))
        xl.format_set_num_format(F, XlsxNumberFormat(S.NumberFormat).toUtf8().constData());
    switch (S.HorzAlignment) {
    case xlhaLeft: xl.format_set_align(F, LXW_ALIGN_LEFT); break;
    case xlhaRight: xl.format_set_align(F, LXW_ALIGN_RIGHT); break;
    case xlhaJustified: xl.format_set_align(F, LXW_ALIGN_JUSTIFY); break;
    case xlhaCentered: xl.format_set_align(F, LXW_ALIGN_CENTER); break;
    case xlhaDefault: break;
    }
    switch (S.VertAlignment) {
    case xlvaTop: xl.format_set_align(F, LXW_ALIGN_VERTICAL_TOP); break;
    case xlvaCentered: xl.format_set_align(F, LXW_ALIGN_VERTICAL_CENTER); break;
    // Bottom is what a cell has without any setting, so nothing is written for it.
    case xlvaBottom: break;
    }
    if (S.WrapText)
        xl.format_set_text_wrap(F);
    // The limit has to be applied before the cast: an indent of 300 becomes 15, while the cast
    // alone would make it 44.
    if (S.Indent > 0)
        xl.format_set_indent(F, uint8_t(qMin(S.Indent, 15)));
    if (S.Rotation != 0)
        xl.format_set_rotation(F, int16_t(S.Rotation));
    xl.format_set_left(F, XlsxBorder(S.Borders[zbLeft]));
    xl.format_set_top(F, XlsxBorder(S.Borders[zbTop]));
    xl.format_set_right(F, XlsxBorder(S.Borders[zbRight]));
    xl.format_set_bottom(F, XlsxBorder(S.Borders[zbBottom]));
    const uint8_t down = XlsxBorder(S.Borders[zbDiagDown]);
    const uint8_t up = XlsxBorder(S.Borders[zbDiagUp]);
    // A workbook cell has one diagonal style for both directions.
    if (down != LXW_BORDER_NONE || up != LXW_BORDER_NONE) {
        // LXW_BORDER_NONE is zero, so both codes can be tested as conditions. When both diagonals
        // are set, the upward one gives the line: a thin down and a dashed up come out as two
        // dashed diagonals.
        xl.format_set_diag_type(F, down && up ? LXW_DIAGONAL_BORDER_UP_DOWN
                                : down     ? LXW_DIAGONAL_BORDER_DOWN
                                           : LXW_DIAGONAL_BORDER_UP);
        xl.format_set_diag_border(F, up ? up : down);
    }
}

// The writer's failure in the user's words where it concerns the disk (a
// full or failing disk shows as one of these); the rest, which no file of
// ours should cause, in the writer's own.
QString LxwFailure(lxw_error Error)
{
    switch (Error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("недостаточно памяти");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("файл не может быть создан");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("ошибка записи временного файла");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("ошибка записи на диск");
    default:
        return QString::fromUtf8(XlsxWriterCalls().lxw_strerror(Error));
    }
}

// The writer assembles each part in a temporary file and does not notice
// when the disk refuses a write to it: a full disk leaves parts cut short in
// a package it calls complete. Every XML part of the package is read back
// whole (which checks its checksum too) and must end with the end tag of
// the element it begins with; empty when all do.
QString CheckWrittenParts(const QString &FileName)
{
    // The archive is opened read-only and with libzip's consistency checks, so a damaged directory
    // already fails here. Once it is open, every way out of the loop leads to the zip_discard at
    // the end, which closes it without writing.
    const TZipCalls &zip = ZipCalls();
    int error = 0;
    zip_t *archive = zip.zip_open(QFile::encodeName(FileName).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return QStringLiteral("ошибка записи на диск");
    QString failure;
    std::vector<char> block(std::size_t(1) << 16);
    const zip_int64_t count = zip.zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && failure.isEmpty(); ++i) {
        const char *name = zip.zip_get_name(archive, zip_uint64_t(i), 0);
        const QByteArrayView partName(name ? name : "");
        if (!partName.endsWith(".xml") && !partName.endsWith(".rels"))
            continue;
        zip_file_t *in = zip.zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!in) {
            failure = QStringLiteral("ошибка записи на диск");
            break;
        }
        // The head up to the first element's name, and the last bytes.
        QByteArray head;
        QByteArray tail;
        qint64 total = 0;
        // The part is read until zero bytes come back, because libzip compares the checksum only
        // when the end is reached; a mismatch then shows as a negative count.
        for (;;) {
            const zip_int64_t n = zip.zip_fread(in, block.data(), block.size());
            if (n < 0) {
                failure = QStringLiteral("ошибка записи на диск");
                break;
            }
            if (n == 0)
                break;
            total += n;
            // Enough of the start is kept to find the root element, without holding a large sheet
            // in memory. The test precedes the append, so head can end up somewhat longer than
            // 4096 bytes when the first reads are short.
            if (head.size() < 4096)
                head.append(block.data(), qsizetype(std::min<zip_int64_t>(n, 4096)));
            // New bytes are appended before the cut, so an end tag split between two blocks is
            // still whole in tail.
            tail.append(block.data(), qsizetype(n));
            if (tail.size() > 512)
                tail = tail.right(512);
        }
        zip.zip_fclose(in);
        if (!failure.isEmpty())
            break;
        // The first element: past the declaration, comments and processing
        // instructions.
        qsizetype at = 0;
        // On each pass "<?" and "<!" are stepped over until a "<" that opens an element is found.
        // In an empty part there is none, at becomes -1, root stays empty and the part is reported
        // as failed.
        while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
            ++at;
        QByteArray root;
        if (at >= 0)
            for (qsizetype k = at + 1; k < head.size() && !QByteArrayView(" \t\r\n/>").contains(head[k]); ++k)
                root += head[k];
        const QByteArray end = tail.trimmed();
        // A part that is its first element alone, closed in its own tag.
        const bool alone = total == head.size() && at >= 0 && head.indexOf('<', at + 1) < 0 && end.endsWith("/>");
        if (root.isEmpty() || !(end.endsWith("</" + root + '>') || alone))
            failure = QStringLiteral("ошибка записи на диск");
    }
    zip.zip_discard(archive);
    return failure;
}

// The writer keeps the print titles of a sheet in one defined name of at
// most 127 bytes and cuts a longer one inside a character, which leaves a
// file no reader opens; a long (Cyrillic) sheet name with title rows and
// columns needs more. Such a sheet is written with its title rows only, and
// its columns ("$A:$B", by sheet index) are put in front of them here, in
// the same form the writer gives the rows.
QString AddPrintTitleColumns(const QString &FileName, const std::vector<std::pair<int, QByteArray>> &Columns)
{
    const TZipCalls &zip = ZipCalls();
    int error = 0;
    zip_t *archive = zip.zip_open(QFile::encodeName(FileName).constData(), 0, &error);
    if (!archive)
        return QStringLiteral("не удалось открыть книгу %1").arg(FileName);
    // Drops all changes and closes the archive, so the file on disk stays as it was. To be used
    // only while the archive is still open, and with nothing more done to it afterwards.
    const auto fail = [&](const QString &Why) {
        zip.zip_discard(archive);
        return Why;
    };
    const char *part = "xl/workbook.xml";
    zip_stat_t st;
    zip_file_t *in = zip.zip_fopen(archive, part, 0);
    // The size decides how much memory is taken, so it must be marked valid and not merely be
    // present in the structure. The part may have been opened when the size query fails, hence the
    // separate close.
    if (!in || zip.zip_stat(archive, part, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        if (in)
            zip.zip_fclose(in);
        return fail(QStringLiteral("в книге нет части %1").arg(QLatin1StringView(part)));
    }
    QByteArray xml(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip.zip_fread(in, xml.data(), st.size);
    zip.zip_fclose(in);
    if (read != zip_int64_t(st.size))
        return fail(QStringLiteral("не удалось прочитать часть %1").arg(QLatin1StringView(part)));
    for (const auto &[sheet, columns] : Columns) {
        const QByteArray open = "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" +
                                QByteArray::number(sheet) + "\">";
        // The position is looked up afresh for each sheet, because the insertion for the sheet
        // before has shifted the text.
        const qsizetype at = xml.indexOf(open);
        const qsizetype end = at < 0 ? -1 : xml.indexOf("</definedName>", at);
        // The search goes backwards from the end tag, so an exclamation mark inside the sheet name
        // is not taken for the separator. If any of the three searches fails, bang is -1 and the
        // test below catches it.
        const qsizetype bang = end < 0 ? -1 : xml.lastIndexOf('!', end);
        if (bang < at + open.size())
            return fail(QStringLiteral("в книге нет строк заголовка листа %1").arg(sheet + 1));
        // The prefix is the sheet name as the writer has already quoted and escaped it, with its
        // "!". For 'X'!$1:$2 and the columns $A:$B the result is 'X'!$A:$B,'X'!$1:$2.
        const QByteArray prefix = xml.mid(at + open.size(), bang + 1 - at - open.size());
        xml.insert(at + open.size(), prefix + columns + ',');
    }
    // With the last argument 0 libzip neither copies nor frees the bytes, and it reads them only
    // in zip_close. So xml has to stay alive and unchanged until then.
    zip_source_t *source = zip.zip_source_buffer(archive, xml.constData(), zip_uint64_t(xml.size()), 0);
    if (!source)
        return fail(QStringLiteral("не удалось записать часть %1").arg(QLatin1StringView(part)));
    // A successful replace hands the source over to the archive; after a failed one it still
    // belongs to this function and must be freed here.
    if (zip.zip_file_replace(archive, zip_uint64_t(zip.zip_name_locate(archive, part, 0)), source, 0) < 0) {
        zip.zip_source_free(source);
        return fail(QStringLiteral("не удалось записать часть %1").arg(QLatin1StringView(part)));
    }
    // A failed close leaves the archive open, so it still has to be discarded. The error text is
    // turned into a QString before fail runs, as it belongs to the archive.
    if (zip.zip_close(archive) != 0)
        return fail(QString::fromUtf8(zip.zip_strerror(archive)));
    return QString();
}

}  // namespace

QString TZxWorkbook::SaveXlsx(const QString &FileName) const
{
    const TXlsxWriterCalls &xl = XlsxWriterCalls();
    lxw_workbook_options options{};
    const QByteArray name = FileName.toUtf8();
    lxw_workbook *book = xl.workbook_new_opt(name.constData(), &options);
    if (!book)
        return QStringLiteral("не удалось создать книгу %1").arg(FileName);
    // Library formats are made on first use, one for each style index, so styles no written cell
    // or merge needs stay out of the file. An index out of range falls back to style 0.
    std::vector<lxw_format *> formats(m_styles.size(), nullptr);
    const auto format = [&](int Index) {
        if (Index < 0 || Index >= int(formats.size()))
            Index = 0;
        if (!formats[size_t(Index)]) {
            formats[size_t(Index)] = xl.workbook_add_format(book);
            if (formats[size_t(Index)])
                FillFormat(formats[size_t(Index)], m_styles[size_t(Index)]);
        }
        return formats[size_t(Index)];
    };
    QString failure;
    // Keeps the first error only; the writing goes on, and later errors, often its consequences,
    // do not replace it.
    const auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && failure.isEmpty())
            failure = LxwFailure(e);
    };
    std::vector<std::pair<int, QByteArray>> lateColumns;
    for (const auto &sheetPtr : m_sheets) {
        const TZxWorksheet &sheet = *sheetPtr;
        const QByteArray title = sheet.Title.toUtf8();
        // An empty title is passed as null, which makes the library name the sheet itself. After a
        // refusal the loop is left, but the book is still closed below.
        lxw_worksheet *ws = xl.workbook_add_worksheet(book, title.isEmpty() ? nullptr : title.constData());
        if (!ws) {
            failure = QStringLiteral("недопустимое имя листа «%1»").arg(sheet.Title);
            break;
        }
        // Counts become last indexes, and a count of 0 is treated as 1, so the range A1 used
        // further down always exists.
        const int lastRow = qMax(sheet.RowCount, 1) - 1;
        const int lastCol = qMax(sheet.ColCount, 1) - 1;
        for (auto it = sheet.ColWidths().cbegin(); it != sheet.ColWidths().cend(); ++it)
            if (it.key() <= lastCol)
                check(xl.worksheet_set_column_pixels(ws, lxw_col_t(it.key()), lxw_col_t(it.key()), uint32_t(it.value()), nullptr));
        for (auto it = sheet.RowHeights().cbegin(); it != sheet.RowHeights().cend(); ++it)
            if (it.key() <= lastRow)
                check(xl.worksheet_set_row_pixels(ws, lxw_row_t(it.key()), uint32_t(it.value()), nullptr));
        // Merging writes its area first; the cells' own values and styles follow.
        for (const TZxArea &m : sheet.Merges()) {
            // The merged area takes the style of its top left cell, or style 0 if that cell was
            // never made.
            const TZxCellData *first = sheet.FindCell(m.Left, m.Top);
            check(xl.worksheet_merge_range(ws, lxw_row_t(m.Top), lxw_col_t(m.Left), lxw_row_t(m.Bottom),
                                        lxw_col_t(m.Right), "", format(first ? first->Style : 0)));
        }
        sheet.ForEachCell([&](int col, int row, const TZxCellData &cell) {
            if (row > lastRow || col > lastCol)
                return;
            lxw_format *f = format(cell.Style);
            switch (cell.Type) {
            // A date is written as its plain number; it looks like a date only through the number
            // format of its style.
            case zctNumber:
            case zctDateTime:
                check(xl.worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), cell.Value, f));
                break;
            case zctBoolean:
                check(xl.worksheet_write_boolean(ws, lxw_row_t(row), lxw_col_t(col), cell.Value != 0, f));
                break;
            case zctString:
            case zctError:
                // An empty text is written as a blank cell, which keeps the borders and other
                // formatting without storing a string. Error cells are written as ordinary text.
                if (sheet.Data(cell).isEmpty())
                    check(xl.worksheet_write_blank(ws, lxw_row_t(row), lxw_col_t(col), f));
                else
                    check(xl.worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), sheet.Data(cell).toUtf8().constData(), f));
                break;
            }
        });
        // The library expects inches and the sheet keeps millimetres: 12.7 becomes 0.5.
        xl.worksheet_set_margins(ws, sheet.LeftMargin / 25.4, sheet.RightMargin / 25.4, sheet.TopMargin / 25.4,
                              sheet.BottomMargin / 25.4);
        if (!sheet.Portrait)
            xl.worksheet_set_landscape(ws);
        // One page wide and, with 0, as many pages high as the rows need.
        if (sheet.FitToPageWidth)
            xl.worksheet_fit_to_pages(ws, 1, 0);
        if (sheet.RepeatRows.Active)
            check(xl.worksheet_repeat_rows(ws, lxw_row_t(sheet.RepeatRows.From), lxw_row_t(sheet.RepeatRows.Till)));
        // Title rows and columns of a long sheet name do not fit the writer's
        // defined name: the columns are added after the book is closed.
        const int titlesLength = 2 * (int(title.size()) + 3) + 36;
        if (sheet.RepeatCols.Active && sheet.RepeatRows.Active && titlesLength >= 128)
            lateColumns.emplace_back(int(&sheetPtr - m_sheets.data()),
                                     QStringLiteral("$%1:$%2")
                                         .arg(ColumnLetters(sheet.RepeatCols.From + 1), ColumnLetters(sheet.RepeatCols.Till + 1))
                                         .toLatin1());
        else if (sheet.RepeatCols.Active)
            check(xl.worksheet_repeat_columns(ws, lxw_col_t(sheet.RepeatCols.From), lxw_col_t(sheet.RepeatCols.Till)));
        const QByteArray used = QStringLiteral("A1:%1%2").arg(ColumnLetters(lastCol + 1)).arg(lastRow + 1).toLatin1();
        if (IgnoreNumberAsText)
            check(xl.worksheet_ignore_errors(ws, LXW_IGNORE_NUMBER_STORED_AS_TEXT, used.constData()));
        if (IgnoreTwoDigitYear)
            check(xl.worksheet_ignore_errors(ws, LXW_IGNORE_TWO_DIGIT_TEXT_YEAR, used.constData()));
    }
    // Closing writes the package and frees the book, so it happens after a failure too. Its own
    // error counts only if nothing failed before.
    const lxw_error closed = xl.workbook_close(book);
    if (failure.isEmpty() && closed != LXW_NO_ERROR)
        failure = LxwFailure(closed);
    // The title columns need the finished file, so they follow the close. The check comes last so
    // that it also reads the part just replaced.
    if (failure.isEmpty() && !lateColumns.empty())
        failure = AddPrintTitleColumns(FileName, lateColumns);
    if (failure.isEmpty())
        failure = CheckWrittenParts(FileName);
    return failure;
}

// ---- XML Spreadsheet 2003 ----------------------------------------------------------

namespace {

// Null means that no Border element is to be written for that side.
const char *XmlLineStyle(TxlLineStyle Style)
{
    switch (Style) {
    case xllsContinuous: return "Continuous";
    case xllsDash: return "Dash";
    case xllsDashDot: return "DashDot";
    case xllsDashDotDot: return "DashDotDot";
    case xllsDot: return "Dot";
    case xllsDouble: return "Double";
    case xllsSlantDashDot: return "SlantDashDot";
    case xllsNone: break;
    }
    return nullptr;
}

// Writes one Style element. After writeEmptyElement the attributes that follow go to that element
// until the next one is started, so the order of the calls decides where an attribute lands.
void WriteXmlStyle(QXmlStreamWriter &W, int Index, const TZxStyle &S)
{
    // Indexed by the same number as S.Borders, so the order of these names must follow the order
    // of the border constants.
    static const char *const positions[] = {"Left", "Top", "Right", "Bottom", "DiagonalRight", "DiagonalLeft"};
    W.writeStartElement(QStringLiteral("Style"));
    // The cells in SaveXml2003 refer to their style by this same "s" and index; both places have
    // to change together.
    W.writeAttribute(QStringLiteral("ss:ID"), QStringLiteral("s%1").arg(Index));
    W.writeEmptyElement(QStringLiteral("Alignment"));
    switch (S.HorzAlignment) {
    case xlhaLeft: W.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Left")); break;
    case xlhaRight: W.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Right")); break;
    case xlhaJustified: W.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Justify")); break;
    case xlhaCentered: W.writeAttribute(QStringLiteral("ss:Horizontal"), QStringLiteral("Center")); break;
    case xlhaDefault: break;
    }
    W.writeAttribute(QStringLiteral("ss:Vertical"), S.VertAlignment == xlvaTop        ? QStringLiteral("Top")
                                                    : S.VertAlignment == xlvaCentered ? QStringLiteral("Center")
                                                                                      : QStringLiteral("Bottom"));
    if (S.WrapText)
        W.writeAttribute(QStringLiteral("ss:WrapText"), QStringLiteral("1"));
    if (S.Indent > 0)
        W.writeAttribute(QStringLiteral("ss:Indent"), QString::number(S.Indent));
    if (S.Rotation != 0)
        W.writeAttribute(QStringLiteral("ss:Rotate"), QString::number(S.Rotation));
    W.writeStartElement(QStringLiteral("Borders"));
    for (int side = 0; side < 6; ++side) {
        const TZxBorder &b = S.Borders[size_t(side)];
        if (const char *style = XmlLineStyle(b.LineStyle)) {
            W.writeEmptyElement(QStringLiteral("Border"));
            W.writeAttribute(QStringLiteral("ss:Position"), QLatin1String(positions[side]));
            W.writeAttribute(QStringLiteral("ss:LineStyle"), QLatin1String(style));
            // The weight is kept within 0 to 3, so 5 is written as 3.
            W.writeAttribute(QStringLiteral("ss:Weight"), QString::number(qBound(0, b.Weight, 3)));
        }
    }
    W.writeEndElement();
    W.writeEmptyElement(QStringLiteral("Font"));
    W.writeAttribute(QStringLiteral("ss:FontName"), QStringLiteral("Arial"));
    W.writeAttribute(QStringLiteral("ss:Size"), QString::number(S.FontSize));
    if (S.Bold)
        W.writeAttribute(QStringLiteral("ss:Bold"), QStringLiteral("1"));
    if (!S.NumberFormat.isEmpty() && !S.NumberFormat.startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
        W.writeEmptyElement(QStringLiteral("NumberFormat"));
        // The format goes out as it is stored, without the quoting XlsxNumberFormat does for the
        // other file type.
        W.writeAttribute(QStringLiteral("ss:Format"), S.NumberFormat);
    }
    W.writeEndElement();
}

// Used for the sheet itself and for its print titles, which must agree on the name. An untitled
// first sheet, index 0, becomes "Sheet1".
QString XmlSheetName(const TZxWorksheet &Sheet, int Index)
{
    return Sheet.Title.isEmpty() ? QStringLiteral("Sheet%1").arg(Index + 1) : Sheet.Title;
}

}  // namespace

QString TZxWorkbook::SaveXml2003(const QString &FileName) const
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    QXmlStreamWriter w(&file);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // This instruction lets Windows and Office recognise the XML file as an Excel document rather
    // than plain XML.
    w.writeProcessingInstruction(QStringLiteral("mso-application"), QStringLiteral("progid=\"Excel.Sheet\""));
    w.writeStartElement(QStringLiteral("Workbook"));
    w.writeDefaultNamespace(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"));
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:office"), QStringLiteral("o"));
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"), QStringLiteral("x"));
    // The same namespace is declared twice because a default namespace does not cover attributes:
    // elements go without a prefix, attributes need "ss:".
    w.writeNamespace(QStringLiteral("urn:schemas-microsoft-com:office:spreadsheet"), QStringLiteral("ss"));
    w.writeStartElement(QStringLiteral("Styles"));
    for (size_t i = 0; i < m_styles.size(); ++i)
        WriteXmlStyle(w, int(i), m_styles[i]);
    w.writeEndElement();
    for (int si = 0; si < SheetCount(); ++si) {
        const TZxWorksheet &sheet = Sheet(si);
        const int lastRow = qMax(sheet.RowCount, 1) - 1;
        const int lastCol = qMax(sheet.ColCount, 1) - 1;
        const QString name = XmlSheetName(sheet, si);
        w.writeStartElement(QStringLiteral("Worksheet"));
        w.writeAttribute(QStringLiteral("ss:Name"), name);
        if (sheet.RepeatRows.Active || sheet.RepeatCols.Active) {
            QStringList parts;
            // Print titles are given in R1C1 notation, which counts from 1. Columns 0 to 1 and
            // rows 0 to 2 of sheet X become ='X'!C1:C2,'X'!R1:R3.
            if (sheet.RepeatCols.Active)
                parts << QStringLiteral("'%1'!C%2:C%3").arg(name).arg(sheet.RepeatCols.From + 1).arg(sheet.RepeatCols.Till + 1);
            if (sheet.RepeatRows.Active)
                parts << QStringLiteral("'%1'!R%2:R%3").arg(name).arg(sheet.RepeatRows.From + 1).arg(sheet.RepeatRows.Till + 1);
            w.writeStartElement(QStringLiteral("Names"));
            w.writeEmptyElement(QStringLiteral("NamedRange"));
            w.writeAttribute(QStringLiteral("ss:Name"), QStringLiteral("Print_Titles"));
            w.writeAttribute(QStringLiteral("ss:RefersTo"), u'=' + parts.join(u','));
            w.writeEndElement();
        }
        w.writeStartElement(QStringLiteral("Table"));
        std::vector<int> cols(sheet.ColWidths().keyBegin(), sheet.ColWidths().keyEnd());
        // The keys are sorted so that the Column elements come out in ascending ss:Index.
        std::sort(cols.begin(), cols.end());
        for (int c : cols) {
            if (c > lastCol)
                continue;
            w.writeEmptyElement(QStringLiteral("Column"));
            w.writeAttribute(QStringLiteral("ss:Index"), QString::number(c + 1));
            // The width is kept in pixels, as the XLSX writer is given it, while this format wants
            // points: at 96 pixels to 72 points, 100 becomes 75. Row heights below are converted
            // alike.
            w.writeAttribute(QStringLiteral("ss:Width"), QString::number(sheet.ColWidth(c) * 0.75));
        }
        // A merged area is written on its first cell.
        QHash<quint64, const TZxArea *> mergeAt;
        for (const TZxArea &m : sheet.Merges())
            mergeAt.insert((quint64(quint32(m.Top)) << 32) | quint32(m.Left), &m);
        // The row whose element is open, or -1 before the first. This needs ForEachCell to deliver
        // the cells of a row together, as a row visited again would be written as a second Row
        // element.
        int openRow = -1;
        sheet.ForEachCell([&](int col, int row, const TZxCellData &cell) {
            if (row > lastRow || col > lastCol)
                return;
            if (row != openRow) {
                if (openRow >= 0)
                    w.writeEndElement();
                w.writeStartElement(QStringLiteral("Row"));
                // Rows and cells carry their own index, counted from 1, so gaps between them need
                // no filler elements.
                w.writeAttribute(QStringLiteral("ss:Index"), QString::number(row + 1));
                if (sheet.RowHeights().contains(row))
                    w.writeAttribute(QStringLiteral("ss:Height"), QString::number(sheet.RowHeight(row) * 0.75));
                openRow = row;
            }
            w.writeStartElement(QStringLiteral("Cell"));
            w.writeAttribute(QStringLiteral("ss:Index"), QString::number(col + 1));
            w.writeAttribute(QStringLiteral("ss:StyleID"), QStringLiteral("s%1").arg(cell.Style));
            // For a cell that starts no merge the lookup gives null. The attributes count the
            // additional cells: an area from column 1 to 3 gets MergeAcross 2, and a direction
            // without extension gets no attribute.
            if (const TZxArea *m = mergeAt.value((quint64(quint32(row)) << 32) | quint32(col))) {
                if (m->Right > m->Left)
                    w.writeAttribute(QStringLiteral("ss:MergeAcross"), QString::number(m->Right - m->Left));
                if (m->Bottom > m->Top)
                    w.writeAttribute(QStringLiteral("ss:MergeDown"), QString::number(m->Bottom - m->Top));
            }
            // An empty string cell is written without Data and only carries its style and merge.
            if (cell.Type != zctString || !sheet.Data(cell).isEmpty()) {
                w.writeStartElement(QStringLiteral("Data"));
                switch (cell.Type) {
                case zctNumber:
                case zctDateTime:
                    w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("Number"));
                    // 17 digits let the reader restore exactly the same double. Dates are written
                    // as numbers here too and rely on the format of their style.
                    w.writeCharacters(QString::number(cell.Value, 'g', 17));
                    break;
                case zctBoolean:
                    w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("Boolean"));
                    w.writeCharacters(cell.Value != 0 ? QStringLiteral("1") : QStringLiteral("0"));
                    break;
                case zctString:
                case zctError:
                    w.writeAttribute(QStringLiteral("ss:Type"), QStringLiteral("String"));
                    w.writeCharacters(sheet.Data(cell));
                    break;
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        });
        // The last row is still open after the loop, unless the sheet had no cell to write.
        if (openRow >= 0)
            w.writeEndElement();
        w.writeEndElement();   // Table
        w.writeStartElement(QStringLiteral("WorksheetOptions"));
        // From here to the end of WorksheetOptions, elements without a prefix belong to the Excel
        // namespace; their attributes take "x:".
        w.writeDefaultNamespace(QStringLiteral("urn:schemas-microsoft-com:office:excel"));
        w.writeStartElement(QStringLiteral("PageSetup"));
        if (!sheet.Portrait) {
            w.writeEmptyElement(QStringLiteral("Layout"));
            w.writeAttribute(QStringLiteral("x:Orientation"), QStringLiteral("Landscape"));
        }
        w.writeEmptyElement(QStringLiteral("PageMargins"));
        w.writeAttribute(QStringLiteral("x:Left"), QString::number(sheet.LeftMargin / 25.4));
        w.writeAttribute(QStringLiteral("x:Right"), QString::number(sheet.RightMargin / 25.4));
        w.writeAttribute(QStringLiteral("x:Top"), QString::number(sheet.TopMargin / 25.4));
        w.writeAttribute(QStringLiteral("x:Bottom"), QString::number(sheet.BottomMargin / 25.4));
        w.writeEndElement();
        if (sheet.FitToPageWidth) {
            w.writeEmptyElement(QStringLiteral("FitToPage"));
            w.writeStartElement(QStringLiteral("Print"));
            // A height of 0 sets no limit on the number of pages, matching
            // worksheet_fit_to_pages(ws, 1, 0) in the XLSX path.
            w.writeTextElement(QStringLiteral("FitHeight"), QStringLiteral("0"));
            w.writeEndElement();
        }
        w.writeEndElement();   // WorksheetOptions
        w.writeEndElement();   // Worksheet
    }
    w.writeEndElement();
    w.writeEndDocument();
    // QFile buffers its output, so a full disk may show only when the buffer is flushed. Leaving
    // this to the destructor would lose the error.
    if (w.hasError() || !file.flush())
        return file.errorString();
    return QString();
}
