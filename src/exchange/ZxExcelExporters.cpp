/*
 * Builds a spreadsheet in memory through cell and sheet objects, then saves it to a chosen file
 * and opens it. Cell and sheet objects count rows and columns from one and pass them on to the
 * worksheet data counted from zero, column first. Cells hold only the number of a style, and each
 * change of look gives the cell another number through the workbook. Column widths are fitted on
 * request, but row heights are only marked and worked out just before writing, when the texts are
 * final. Disconnect drives the end of the export: ask for a name, write, open.
 */
#include "exchange/ZxExcelExporters.h"

#include <QRegularExpression>

#include "core/Editions.h"
#include "core/FileReplacements.h"
#include "core/MessageService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

// One set of hooks for the whole program, made on first use. The code below copes with each being
// empty: without TextWidth a character counts as 7 pixels, without AskSaveFile nothing is saved,
// and without OpenFile the opening is reported as failed.
TZxExportSeams &ZxExportSeams()
{
    static TZxExportSeams seams;
    return seams;
}

// ---- settings of the save dialog -----------------------------------------------

QString GetXLSXSaveFilter()
{
    return QStringLiteral("XLSX файлы (*.xlsx)|*.XLSX|XML файлы (*.xml)|*.XML");
}

QString ReadWorkDirectory()
{
    const auto settings = CreateRegistrySettings();
    return settings->value(QStringLiteral("EXPORT/Work Directory")).toString();
}

void WriteWorkDirectory(const QString &Folder)
{
    CreateRegistrySettings()->setValue(QStringLiteral("EXPORT/Work Directory"), Folder);
}

// A setting that is absent or not a number gives 1.
int ReadXLSXFilterIndex()
{
    bool ok = false;
    const int index = CreateRegistrySettings()->value(QStringLiteral("EXPORT/XLSX Dialog Filter Index")).toInt(&ok);
    return ok ? index : 1;
}

void WriteXLSXFilterIndex(int Index)
{
    CreateRegistrySettings()->setValue(QStringLiteral("EXPORT/XLSX Dialog Filter Index"), Index);
}

// ---- cells ----------------------------------------------------------------------

namespace {

// Rounds half to the even neighbour, as page sizes are rounded.
int RoundEven(double Value)
{
    // nearbyint follows the current rounding mode, which is half to even unless someone changes
    // it: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(Value));
}

// Turns a border kind into the index of that side in a style's Borders array. Callers must test
// for -1 before indexing; a value outside the enumeration raises.
int BorderSide(TxlBorder Border)
{
    switch (Border) {
    case xlbLeft: return zbLeft;
    case xlbTop: return zbTop;
    case xlbRight: return zbRight;
    case xlbBottom: return zbBottom;
    case xlbDiagDn: return zbDiagDown;
    case xlbDiagUp: return zbDiagUp;
    case xlbInsideHorz:
    case xlbInsideVert: return -1;   // inside lines belong to ranges, not cells
    }
    throw EZxExcelExport(QStringLiteral("не бывает границы типа %1").arg(int(Border)));
}

QString BadValue(const QString &What)
{
    return QStringLiteral("Bad value reading from cell: ") + What;
}

}  // namespace

// What a style change does, to name it by in the workbook's memory of changes.
enum TZxStyleChangeKind {
    // The kind and an argument together identify a change, so two different edits must not share a
    // kind unless their arguments tell them apart.
    zscHorzAlignment,
    zscVertAlignment,
    zscBorderWidths,
    zscBorderStyle,
    zscWordWrap,
    zscOrientation,
    zscFormat,
    zscIndent,
    zscBold,
    zscFontSize,
};

// Packs the value above the low byte and the set of sides into it, so one number identifies both:
// value 2 on sides with byte 0x0F gives 0x20F.
static qint64 BorderChange(TxlBorders Borders, int Value)
{
    return (qint64(Value) << 8) | Borders.Bytes()[0];
}

// The line style Value on the sides Borders of a style.
static auto BorderStyleChange(TxlBorders Borders, TxlLineStyle Value)
{
    // Captures by copy, so the returned function outlives this call and can be applied to many
    // cells, as SetCellBorders does. The loop relies on the order of the enumeration from xlbLeft
    // to xlbDiagUp.
    return [=](TZxStyle &s) {
        for (int b = xlbLeft; b <= xlbDiagUp; ++b) {
            const int side = BorderSide(TxlBorder(b));
            if (side >= 0 && Borders.Contains(TxlBorder(b)))
                s.Borders[size_t(side)].LineStyle = Value;
        }
    };
}

// The line width Value on the sides Borders of a style; no width removes the line.
static auto BorderWidthChange(TxlBorders Borders, TxlBorderWidth Value)
{
    return [=](TZxStyle &s) {
        for (int b = xlbLeft; b <= xlbDiagUp; ++b) {
            const int side = BorderSide(TxlBorder(b));
            if (side < 0 || !Borders.Contains(TxlBorder(b)))
                continue;
            // A width of none clears the line style and leaves the weight alone; any other width
            // sets only the weight. A side without a line style therefore still reads as xlbwNone
            // after a weight is set, until it is given a style.
            if (Value == xlbwNone)
                s.Borders[size_t(side)].LineStyle = xllsNone;
            else
                s.Borders[size_t(side)].Weight = int(Value) - 1;
        }
    };
}

void TZxCell::Bind(TZxSheet *Sheet, int Row, int Col)
{
    m_sheet = Sheet;
    expRow = Row;
    expCol = Col;
}

// Looks the data up afresh on each call rather than keeping a pointer. Row and column change
// places and lose one: row 3, column 2 asks for Cell(1, 2).
TZxCellData &TZxCell::Cell() const
{
    return m_sheet->Worksheet().Cell(expCol - 1, expRow - 1);
}

const TZxCellData &TZxCell::Data() const
{
    return Cell();
}

const TZxStyle &TZxCell::Style() const
{
    return m_sheet->Workbook().Style(Cell().Style);
}

// Styles are shared between cells by number, so a style is not altered for one cell: the workbook
// answers with the number of the changed style and the cell takes it. Since changes are remembered
// by kind and argument, Argument must carry everything that Apply depends on besides the starting
// style.
template <typename Change>
void TZxCell::EditStyle(int Kind, qint64 Argument, Change Apply)
{
    TZxCellData &cell = Cell();
    cell.Style = m_sheet->Workbook().ChangeStyle(cell.Style, Kind, Argument, Apply);
}

// The number stands for the format text in the memory of changes, so it must be the one the
// workbook gave for this very text.
void TZxCell::SetFormatNumbered(int Number, const QString &Format)
{
    EditStyle(zscFormat, Number, [&](TZxStyle &s) { s.NumberFormat = Format; });
}

TxlCellType TZxCell::GetCellType()
{
    switch (Cell().Type) {
    case zctString: return ctxlString;
    case zctError: return ctxlUnknown;
    default: return ctxlVariant;
    }
}

void TZxCell::SetCellType(TxlCellType Value)
{
    // Changes the type mark only; the stored value and text stay as they are.
    Cell().Type = Value == ctxlString ? zctString : zctNumber;
}

// A number is read through its text and parsed back, and raises if the text does not parse. Cells
// of other types give their stored data unparsed.
QVariant TZxCell::GetAsVariant()
{
    const TZxCellData &cell = Cell();
    const TZxWorksheet &ws = m_sheet->Worksheet();
    if (cell.Type != zctNumber)
        return ws.Data(cell);
    bool ok = false;
    const QString text = ws.Text(cell);
    const double v = text.toDouble(&ok);
    if (!ok)
        throw EZxExcelExport(BadValue(QStringLiteral("Number: ") + text));
    return v;
}

void TZxCell::SetAsVariant(const QVariant &Value)
{
    switch (Value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        SetAsInteger(Value.toInt());
        break;
    // Unsigned and 64-bit integers go as floating point because they may not fit an int,
    // 3000000000 for example. A double holds whole numbers exactly only up to 2^53.
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        SetAsFloat(Value.toDouble());
        break;
    default:
        // Dates and money amounts go as the text the program shows for them.
        SetAsString(Value.toString());
        break;
    }
}

QString TZxCell::GetAsString()
{
    return m_sheet->Worksheet().Text(Cell());
}

// Marks the cell as text and gives it the text format "@", so digits stay text. A line break of
// either kind switches wrapping on; a text without one leaves the wrapping as it was.
void TZxCell::SetAsString(const QString &Value)
{
    Cell().Type = zctString;
    SetFormatString(QStringLiteral("@"));
    if ((Value.contains(u'\n') || Value.contains(u'\r')) && !GetWordWrap())
        SetWordWrap(true);
    m_sheet->Worksheet().SetData(Cell(), Value);
}

// Numbers, dates and booleans give the stored value. Text is trimmed and parsed with the C locale,
// so "12.5" reads the same whatever the user's regional settings.
double TZxCell::GetAsFloat()
{
    const TZxCellData &cell = Cell();
    if (cell.Type != zctString && cell.Type != zctError)
        return cell.Value;
    // A text reads as the number it spells; a blank cell reads as zero.
    const QString text = m_sheet->Worksheet().Data(cell);
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok) {
        // Built but not thrown: it only lends its class name and message to the text of the error
        // raised below.
        const EConvertError reason(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        throw EZxExcelExport(QStringLiteral("%1 \"%2\"\r\n%3: %4")
                                 .arg(BadValue(QString()), text, QString::fromLatin1(reason.ClassName()), reason.Message()));
    }
    return value;
}

void TZxCell::SetAsFloat(double Value)
{
    TZxCellData &cell = Cell();
    cell.Value = Value;
    cell.Type = zctNumber;
    // Drops the text of an earlier string. The width code takes its short route only for numbers
    // whose data is null.
    m_sheet->Worksheet().SetData(cell, QString());
    const TZxSheet::TLocalFormat format = m_sheet->PrecisionLocalFormat(GetPrecision());
    SetFormatNumbered(format.Number, format.Format);
}

// lround takes halves away from zero, unlike RoundEven: 2.5 gives 3 and -2.5 gives -3.
int TZxCell::GetAsInteger()
{
    return int(std::lround(Cell().Value));
}

void TZxCell::SetAsInteger(int Value)
{
    TZxCellData &cell = Cell();
    cell.Value = Value;
    cell.Type = zctNumber;
    m_sheet->Worksheet().SetData(cell, QString());
    SetFormatString(QStringLiteral("0"));
}

TxlHorzAlignment TZxCell::GetHorzAlignment()
{
    return Style().HorzAlignment;
}

void TZxCell::SetHorzAlignment(TxlHorzAlignment Value)
{
    EditStyle(zscHorzAlignment, Value, [&](TZxStyle &s) { s.HorzAlignment = Value; });
}

TxlVertAlignment TZxCell::GetVertAlignment()
{
    return Style().VertAlignment;
}

void TZxCell::SetVertAlignment(TxlVertAlignment Value)
{
    EditStyle(zscVertAlignment, Value, [&](TZxStyle &s) { s.VertAlignment = Value; });
}

// Adds back the one that BorderWidthChange takes off, after holding the weight within 0 to 3:
// weight 0 gives width 1, and weight 7 gives width 4. A side without a line has no width, whatever
// weight is left in it.
TxlBorderWidth TZxCell::GetBorderWidths(TxlBorder Border)
{
    const int side = BorderSide(Border);
    if (side < 0 || Style().Borders[size_t(side)].LineStyle == xllsNone)
        return xlbwNone;
    return TxlBorderWidth(qBound(0, Style().Borders[size_t(side)].Weight, 3) + 1);
}

void TZxCell::SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value)
{
    EditStyle(zscBorderWidths, BorderChange(Borders, Value), BorderWidthChange(Borders, Value));
}

TxlLineStyle TZxCell::GetBorderStyle(TxlBorder Border)
{
    const int side = BorderSide(Border);
    return side < 0 ? xllsNone : Style().Borders[size_t(side)].LineStyle;
}

void TZxCell::SetBorderStyle(TxlBorders Borders, TxlLineStyle Value)
{
    EditStyle(zscBorderStyle, BorderChange(Borders, Value), BorderStyleChange(Borders, Value));
}

bool TZxCell::GetWordWrap()
{
    return Style().WrapText;
}

void TZxCell::SetWordWrap(bool Value)
{
    EditStyle(zscWordWrap, Value, [&](TZxStyle &s) { s.WrapText = Value; });
}

int TZxCell::GetOrientation()
{
    return Style().Rotation;
}

void TZxCell::SetOrientation(int Value)
{
    EditStyle(zscOrientation, Value, [&](TZxStyle &s) { s.Rotation = Value; });
}

QString TZxCell::GetFormatString()
{
    return Style().NumberFormat;
}

void TZxCell::SetFormatString(const QString &Value)
{
    const TZxSheet::TLocalFormat format = m_sheet->LocalFormat(Value);
    SetFormatNumbered(format.Number, format.Format);
}

// Adds to the indent instead of setting it, so two calls with 1 move the text by 2. The memory of
// changes still holds, as the starting style is part of what ChangeStyle is given.
void TZxCell::InsertIndent(int Value)
{
    EditStyle(zscIndent, Value, [&](TZxStyle &s) { s.Indent += Value; });
}

void TZxCell::SetFontBold(bool Bold)
{
    EditStyle(zscBold, Bold, [&](TZxStyle &s) { s.Bold = Bold; });
}

void TZxCell::SetFontSize(int Size)
{
    EditStyle(zscFontSize, Size, [&](TZxStyle &s) { s.FontSize = Size; });
}

// ---- sheet ----------------------------------------------------------------------

TZxSheet::TZxSheet(TZxExcelExporter *AOwner) : m_book(&AOwner->Workbook()), m_ws(&AOwner->Workbook().AddSheet())
{
    // The title is kept only in the worksheet; these handlers read and write it there, so the base
    // class has no second copy to keep in step.
    OnGetCaption = [this](TCustomSheet *, QString &Value) { Value = m_ws->Title; };
    // The exporter gives the name through its one naming rule.
    OnSetCaption = [this](TCustomSheet *, const QString &Value) { m_ws->Title = Value; };
    // The used region runs from the first cell to the client size, so every path that touches
    // cells has to call UpdateClientSize.
    OnGetUsedRegion = [](TCustomSheet *Sender, TxlCellRect &Value) {
        Value = {1, 1, Sender->ClientWidth(), Sender->ClientHeight()};
    };
}

int TZxSheet::GetRowHeight(int RowIndex) const
{
    return m_ws->RowHeight(RowIndex - 1);
}

void TZxSheet::SetRowHeight(int RowIndex, int Value)
{
    // Heights are held within 0 to 65535; SetColWidth does the same for widths.
    m_ws->SetRowHeight(RowIndex - 1, qBound(0, Value, 0xFFFF));
}

int TZxSheet::GetColWidth(int ColIndex) const
{
    return m_ws->ColWidth(ColIndex - 1);
}

void TZxSheet::SetColWidth(int ColIndex, int Value)
{
    m_ws->SetColWidth(ColIndex - 1, qBound(0, Value, 0xFFFF));
}

// Margins are stored in tenths, and the stored left margin includes the gutter. With a gutter of
// 5, setting 10 stores 150, which reads back as 10. A finer value is rounded: 12.34 with no gutter
// stores 123 and reads as 12.3.
double TZxSheet::GetLeftMargin() const
{
    return m_ws->LeftMargin / 10.0 - GetGutter();
}

void TZxSheet::SetLeftMargin(double Value)
{
    m_ws->LeftMargin = RoundEven((Value + GetGutter()) * 10);
}

void TZxSheet::SetRightMargin(double Value)
{
    m_ws->RightMargin = RoundEven(Value * 10);
}

void TZxSheet::SetTopMargin(double Value)
{
    m_ws->TopMargin = RoundEven(Value * 10);
}

void TZxSheet::SetBottomMargin(double Value)
{
    m_ws->BottomMargin = RoundEven(Value * 10);
}

// Hands out the object of a cell, or null outside the sheet's limits. Objects are made in blocks
// of kCellBlock columns, so a wide row with few cells stays small: column kCellBlock + 1 is the
// first object of the second block. A block does not move when the vectors around it grow, so a
// pointer handed out stays good while the sheet lives.
IxlCellObject *TZxSheet::GetCellObject(int iRow, int iCol)
{
    if (iRow < 1 || iCol < 1 || iRow > kMaxSheetRow || iCol > kMaxSheetCol)
        return nullptr;
    if (size_t(iRow) > m_cellBlocks.size())
        m_cellBlocks.resize(size_t(iRow));
    // Taken only after the resize above, which may move the rows.
    std::vector<std::unique_ptr<TZxCell[]>> &row = m_cellBlocks[size_t(iRow - 1)];
    const size_t block = size_t(iCol - 1) / kCellBlock;
    if (block >= row.size())
        row.resize(block + 1);
    if (!row[block])
        row[block] = std::make_unique<TZxCell[]>(kCellBlock);
    TZxCell &cell = row[block][size_t(iCol - 1) % kCellBlock];
    // The first request binds the object, grows the client area and touches the worksheet cell;
    // later requests skip all three.
    if (!cell.IsBound()) {
        UpdateClientSize(iRow, iCol);
        m_ws->Cell(iCol - 1, iRow - 1);
        cell.Bind(this, iRow, iCol);
    }
    return &cell;
}

void TZxSheet::SetCellBorders(const TxlCellRect &Rect, TxlBorders Sides, bool SetStyle, bool SetWidth,
                              TxlLineStyle Style, TxlBorderWidth Width)
{
    // The cells of a table's frame are changed a line at a time: each is
    // changed in its place in the worksheet, in the order the cell objects
    // would be, so the workbook's styles are made in the same order too. A
    // cell object is bound when it is first asked for; the client area grows
    // here as handing out the cells would grow it.
    const int top = std::max(Rect.Top, 1), left = std::max(Rect.Left, 1);
    const int bottom = std::min(Rect.Bottom, kMaxSheetRow), right = std::min(Rect.Right, kMaxSheetCol);
    // An empty rectangle leaves before the client area is grown, so it changes nothing.
    if (top > bottom || left > right)
        return;
    UpdateClientSize(bottom, right);
    const qint64 styleChange = BorderChange(Sides, Style), widthChange = BorderChange(Sides, Width);
    const auto applyStyle = BorderStyleChange(Sides, Style);
    const auto applyWidth = BorderWidthChange(Sides, Width);
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            TZxCellData &cell = m_ws->Cell(col - 1, row - 1);
            // Style goes before width: a width of none removes the line just set, and in the other
            // order the line would come back.
            if (SetStyle)
                cell.Style = m_book->ChangeStyle(cell.Style, zscBorderStyle, styleChange, applyStyle);
            if (SetWidth)
                cell.Style = m_book->ChangeStyle(cell.Style, zscBorderWidths, widthChange, applyWidth);
        }
}

TZxSheet::TLocalFormat TZxSheet::LocalFormat(const QString &Format)
{
    // A table hands the same format string to cell after cell: the text kept
    // here shares its buffer, so one pointer comparison finds it again.
    if (!m_lastFormat.isNull() && Format.constData() == m_lastFormat.constData() && Format.size() == m_lastFormat.size())
        return m_lastLocal;
    // Each distinct format text is localized and numbered once per sheet; later requests take the
    // stored pair.
    auto known = m_localFormats.constFind(Format);
    if (known == m_localFormats.constEnd()) {
        TLocalFormat local;
        local.Format = LocalizeFormatString(Format);
        local.Number = m_book->FormatNumber(local.Format);
        known = m_localFormats.insert(Format, local);
    }
    // Keeping a copy holds the buffer alive, so no other text can take its address, and an equal
    // address and size above do mean an equal text.
    m_lastFormat = Format;
    m_lastLocal = known.value();
    return m_lastLocal;
}

// Remembers the result by precision, which spares building the format text for each number written
// by SetAsFloat.
TZxSheet::TLocalFormat TZxSheet::PrecisionLocalFormat(int Precision)
{
    const auto known = m_precisionFormats.find(Precision);
    if (known != m_precisionFormats.end())
        return known->second;
    return m_precisionFormats.emplace(Precision, LocalFormat(PrecisionFormat(Precision))).first->second;
}

// Merges or splits a range. The worksheet goes first and a refusal raises, so the base class hears
// of the change only once it has been made. A single cell is silently ignored.
void TZxSheet::MergeCells(const TxlCellRect &SelRect, bool Merge)
{
    if (SelRect.Left == SelRect.Right && SelRect.Top == SelRect.Bottom)
        return;
    TxlCellRect r = SelRect;
    NormalizeSheetRect(r);
    const TZxArea area{r.Left - 1, r.Top - 1, r.Right - 1, r.Bottom - 1};
    // The message shows the area counted from zero: a range starting at the sheet's first cell
    // appears as R:0, C:0.
    const auto fail = [&](int Answer, const QString &Prefix) {
        throw EZxExcelExport(QStringLiteral("Error (%1) %2 merging cells [R:%3, C:%4 - R:%5, C:%6]")
                                 .arg(Answer)
                                 .arg(Prefix)
                                 .arg(area.Top)
                                 .arg(area.Left)
                                 .arg(area.Bottom)
                                 .arg(area.Right));
    };
    if (Merge) {
        const int answer = m_ws->AddMerge(area);
        if (answer != 0)
            fail(answer, QString());
    } else {
        // Splitting needs an area that was merged in exactly these bounds, since it is looked up
        // as a whole.
        const int index = m_ws->IndexOfMerge(area);
        if (index < 0 || !m_ws->DeleteMerge(index))
            fail(index, QStringLiteral("un"));
    }
    // A merged area is written with its first cell.
    m_ws->Cell(area.Left, area.Top);
    UpdateClientSize(r.Bottom, r.Right);
    TCustomSheet::MergeCells(r, Merge);
}

namespace {

// The sections of a number format, empty for the general format.
QStringList FormatSections(const TZxStyle &Style)
{
    // "0.00;-0.00" gives two sections. An empty section between semicolons is kept, because a
    // section's place decides which values it serves.
    const QString format = Style.NumberFormat.trimmed();
    if (format.isEmpty() || format.startsWith(QLatin1String("General"), Qt::CaseInsensitive))
        return {};
    QStringList sections = format.split(u';');
    for (QString &s : sections)
        s = s.trimmed();
    return sections;
}

// Gives a text to measure a cell by; what is written to the file does not pass through here. That
// is why the current moment can stand for a date and one fixed word for a boolean. Blank text and
// the general format pass through unchanged.
QString DisplayText(const TZxCellData &Cell, const QString &Text, const QStringList &Sections)
{
    if (Text.trimmed().isEmpty() || Sections.isEmpty())
        return Text;
    switch (Cell.Type) {
    case zctNumber: {
        if (Sections.size() < 2)
            return FormatNumberSection(Sections[0], Cell.Value);
        // The order of sections is positive, negative, zero, text. With two sections zero takes
        // the first, and with one section all numbers do.
        const QString &section = Cell.Value < 0                          ? Sections[1]
                                 : Cell.Value == 0 && Sections.size() > 2 ? Sections[2]
                                                                          : Sections[0];
        return FormatNumberSection(section, Cell.Value);
    }
    case zctDateTime: return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    case zctBoolean: return QStringLiteral("ИСТИНА");
    case zctString: {
        QString s = Sections.size() >= 4 ? Sections[3] : Sections[0];
        return s.replace(u'@', Text);
    }
    case zctError: return Text;
    }
    return Text;
}

}  // namespace

namespace {

// The characters of a text built from its end, as the integer part of a
// number format is read (or from its start); no allocation for the usual
// short number.
class TReversedText
{
public:
    void Prepend(QChar C) { m_chars.append(C.unicode()); }
    void Prepend(QStringView S)
    {
        // A longer piece goes in last character first, so that AppendTo, which reads from the end,
        // brings it out in reading order.
        for (qsizetype i = S.size() - 1; i >= 0; --i)
            m_chars.append(S[i].unicode());
    }
    void AppendTo(QVarLengthArray<char16_t, 64> &Text) const
    {
        for (qsizetype i = m_chars.size() - 1; i >= 0; --i)
            Text.append(m_chars[i]);
    }
    // The same buffer used as a text built forwards.
    void Append(QChar C) { m_chars.append(C.unicode()); }
    // An object must be filled and read with one pair only: Prepend with AppendTo, or Append with
    // AppendForwardsTo. Mixing them turns part of the text round.
    void Append(QStringView S)
    {
        for (const QChar c : S)
            m_chars.append(c.unicode());
    }
    void AppendForwardsTo(QVarLengthArray<char16_t, 64> &Text) const { Text.append(m_chars.constData(), m_chars.size()); }
    qsizetype Size() const { return m_chars.size(); }

private:
    QVarLengthArray<char16_t, 64> m_chars;
};

// The value with one decimal as QString::number(Value, 'f', 1) writes it
// (the exact binary value rounded half away from zero), without its cost;
// false for what it leaves to that: huge values and negative ones that round
// to zero.
bool FixedOneDecimal(double Value, QVarLengthArray<char16_t, 64> &Text)
{
    if (!std::isfinite(Value))
        return false;
    const bool negative = std::signbit(Value);
    const double magnitude = std::fabs(Value);
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    // frexp gives a fraction from 0.5 up to 1, so scaling by 2^53 yields a whole number with no
    // bit lost. The rest is integer arithmetic, which is what makes the rounding exact.
    const quint64 mantissa = quint64(std::ldexp(fraction, 53));
    exponent -= 53;  // magnitude = mantissa * 2^exponent, exactly
    quint64 tenths = 0;
    if (magnitude == 0) {
        tenths = 0;
    } else if (exponent >= 0) {
        // Up to an exponent of 6 the product stays below 10 * 2^59, about 5.8e18, which fits 64
        // bits.
        if (exponent > 6)
            return false;
        tenths = (mantissa * 10) << exponent;
    } else if (-exponent < 58) {
        // Splits ten times the value into whole tenths and a remainder, and a remainder of half or
        // more rounds up. 2.25 makes 22.5 tenths, so 23 and "2.3"; 0.15 is stored slightly below
        // itself, so it makes 1 and "0.1". With a shift of 58 or more the value is under 0.03125,
        // and tenths rightly stays 0.
        const quint64 scaled = mantissa * 10;
        const int shift = -exponent;
        tenths = scaled >> shift;
        if ((scaled & ((quint64(1) << shift) - 1)) >= (quint64(1) << (shift - 1)))
            ++tenths;
    }
    if (negative && tenths == 0)
        return false;
    // The whole part has at most 18 digits here, so the buffer cannot run out.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, tenths / 10).ptr;
    Text.clear();
    if (negative)
        Text.append(u'-');
    for (const char *c = digits; c != end; ++c)
        Text.append(char16_t(*c));
    Text.append(u'.');
    Text.append(char16_t(u'0' + tenths % 10));
    return true;
}

}  // namespace

// Lays a number through one section of a format. The value is first rounded to one decimal, then
// the fraction is filled left to right and the whole part right to left. For 1234.56 and
// "#,##0.00" the rounded text is "1234.6", the fraction becomes "60" and the result is ",1234.60":
// as long as the usual form, with the comma gathered at the front. An infinite or undefined value
// gives an error text.
QString FormatNumberSection(const QString &Section, double Value)
{
    if (!std::isfinite(Value))
        return QStringLiteral("ОШИБКА !!!");
    const bool percent = Section.contains(u'%');
    // Done before rounding, so that the digits kept are those of the percentage.
    if (percent)
        Value *= 100;
    const int dot = Section.lastIndexOf(u'.');
    // Without a point the value is rounded to a whole number: 0.256 through "0%" becomes 25.6 and
    // then "26%".
    if (dot < 0) {
        QString text = QString::number(std::llround(Value));
        if (percent)
            text += u'%';
        return text;
    }
    const QStringView intPart = QStringView(Section).left(dot);
    const QStringView fracPart = QStringView(Section).mid(dot + 1);

    // The value with one decimal, as QString::number(Value, 'f', 1) gives it.
    QVarLengthArray<char16_t, 64> fixedChars;
    if (!FixedOneDecimal(Value, fixedChars)) {
        const QString qt = QString::number(Value, 'f', 1);
        fixedChars.clear();
        for (const QChar c : qt)
            fixedChars.append(c.unicode());
    }
    const QStringView fixed(fixedChars.constData(), fixedChars.size());
    const qsizetype valueDot = fixed.indexOf(u'.');
    // A minus sign is the first character here, so it is treated as one more leading digit.
    const QStringView intDigits = fixed.left(valueDot);
    const QStringView fracDigits = fixed.mid(valueDot + 1);

    TReversedText frac;  // built forwards here, and turned round when copied
    int next = 0;
    for (int i = 0; i < fracPart.size(); ++i) {
        const QChar c = fracPart[i];
        // A backslash or underscore hands over the next character as it stands, and the extra step
        // of i keeps that character from being read as a placeholder. Quoted text loses its
        // quotes, bracketed parts are dropped, and one left unclosed runs to the end.
        if ((c == u'\\' || c == u'_') && i + 1 < fracPart.size()) {
            frac.Append(fracPart[++i]);
        } else if (c == u'"') {
            const int end = int(fracPart.indexOf(u'"', i + 1));
            frac.Append(fracPart.mid(i + 1, (end < 0 ? fracPart.size() : end) - i - 1));
            i = end < 0 ? int(fracPart.size()) : end;
        } else if (c == u'#' || c == u'0' || c == u'?') {
            // When the digits run out, "0" still prints a zero, "?" a space and "#" nothing, so
            // 3.14 through ".00" gives the fraction "10".
            if (next < fracDigits.size())
                frac.Append(fracDigits[next++]);
            else if (c == u'0')
                frac.Append(u'0');
            else if (c == u'?')
                frac.Append(u' ');
        } else if (c == u'[') {
            const int end = int(fracPart.indexOf(u']', i + 1));
            i = end < 0 ? int(fracPart.size()) : end;
        } else {
            frac.Append(c);
        }
    }

    // Walks from the point to the left so that the units digit meets the last placeholder. Literal
    // text found on the way keeps its place between the digits.
    TReversedText text;
    int counted = 0;
    int left = int(intDigits.size());
    bool grouping = false;
    for (int i = int(intPart.size()) - 1; i >= 0; --i) {
        const QChar c = intPart[i];
        // Reading backwards, the escape sign comes after the character it governs, so the test
        // looks one place ahead and then steps over the sign.
        if (i > 0 && (intPart[i - 1] == u'\\' || intPart[i - 1] == u'_')) {
            text.Prepend(c);
            --i;
        } else if (c == u'"') {
            const int start = int(intPart.lastIndexOf(u'"', i - 1));
            text.Prepend(intPart.mid(start + 1, i - start - 1));
            i = start < 0 ? 0 : start;
        } else if (c == u'#' || c == u'0' || c == u'?') {
            if (left > 0) {
                text.Prepend(intDigits[--left]);
                ++counted;
            } else if (c == u'0') {
                text.Prepend(u'0');
                ++counted;
            } else if (c == u'?') {
                text.Prepend(u' ');
            }
        } else if (c == u',') {
            grouping = true;
        } else if (c == u'.') {
        } else if (c == u']') {
            const int start = int(intPart.lastIndexOf(u'[', i - 1));
            i = start < 0 ? 0 : start;
        } else {
            text.Prepend(c);
        }
    }
    // Digits beyond the placeholders are never dropped: 1234 through a single "0" takes the 4
    // there and gets "123" put in front.
    if (left > 0) {
        text.Prepend(intDigits.left(left));
        counted += left;
    }
    // One separator for every three characters after the first: 3 counted give none, 4 give one
    // and 7 give two.
    const int commas = grouping && counted > 0 ? (counted - 1) / 3 : 0;
    QVarLengthArray<char16_t, 64> result;
    for (int i = 0; i < commas; ++i)
        result.append(u',');
    text.AppendTo(result);
    result.append(u'.');
    frac.AppendForwardsTo(result);
    if (percent)
        result.append(u'%');
    return QString(reinterpret_cast<const QChar *>(result.constData()), result.size());
}

namespace {

// A number format section whose text only grows with the size of the value:
// digit placeholders, separators, signs, brackets, percent and plain spaces.
// Exponents, conditions and quoted or escaped text are left out.
bool GrowsWithMagnitude(const QString &Section)
{
    // A list of what is allowed: an unlisted character makes the section count as not growing,
    // which costs only speed, since its cells are then measured one by one.
    for (const QChar c : Section)
        if (!QStringView(u"#0,.%()- \u00A0").contains(c))
            return false;
    return true;
}

}  // namespace

// Works out once per style number what the width code needs to know of its format. This relies on
// a style keeping its meaning under its number, as EditStyle moves cells to other numbers instead.
const TZxSheet::TFitFormat &TZxSheet::FitFormatOf(int Style) const
{
    auto known = m_fitFormats.find(Style);
    if (known == m_fitFormats.end()) {
        const TZxStyle &style = m_book->Style(Style);
        TFitFormat fit;
        fit.Sections = FormatSections(style);
        fit.Wrap = style.WrapText;
        // Bit i of Grows stands for section i. The fourth section is for text and is left out.
        for (int i = 0; i < std::min<int>(3, int(fit.Sections.size())); ++i)
            if (GrowsWithMagnitude(fit.Sections[i]))
                fit.Grows |= quint8(1u << i);
        known = m_fitFormats.emplace(Style, std::move(fit)).first;
    }
    return known->second;
}

double TZxSheet::CellTextWidth(int Row, int Col) const
{
    // FindCell may answer null, and such a place has no width.
    const TZxCellData *cell = m_ws->FindCell(Col - 1, Row - 1);
    if (!cell)
        return 0;
    const TZxStyle &style = m_book->Style(cell->Style);
    const QStringList &sections = FitFormatOf(cell->Style).Sections;
    // A number shown through a format of its own is never blank: its general
    // text (the costly shortest round-trip form) is not needed then.
    const bool formattedNumber = cell->Type == zctNumber && !sections.isEmpty() && m_ws->Data(*cell).isNull();
    QString text = formattedNumber ? DisplayText(*cell, QStringLiteral("0"), sections)
                                   : DisplayText(*cell, m_ws->Text(*cell), sections);
    if (text.isEmpty())
        return 0;
    // A wrapped text over 15 characters needs room only for its longest word. "Итого по разделу"
    // has 16, so it is measured by "разделу", 49 pixels at the plain 7 per character. The one
    // heading named here is measured whole.
    if (style.WrapText && text.size() > 15 && text.compare(QStringLiteral("Вид деятельности"), Qt::CaseInsensitive) != 0) {
        QString longest;
        for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
            if (word.size() > longest.size())
                longest = word;
        text = longest;
    }
    const auto &measure = ZxExportSeams().TextWidth;
    return measure ? measure(text, style) : 7.0 * text.size();
}

// Names the group of number cells whose widths follow their size, or gives -1 for a cell that must
// be measured by itself: text, a wrapped cell, the general format, a number with its own text or a
// section that may not grow.
int TZxSheet::WidestNumberKey(const TZxCellData &Cell) const
{
    if (Cell.Type != zctNumber || !std::isfinite(Cell.Value))
        return -1;
    const TFitFormat &fit = FitFormatOf(Cell.Style);
    const qsizetype count = fit.Sections.size();
    if (count == 0 || fit.Wrap || !m_ws->Data(Cell).isNull())
        return -1;
    // This choice must stay the same as the one in DisplayText, or cells shown through different
    // sections would share a group.
    const int section = count < 2 ? 0 : Cell.Value < 0 ? 1 : Cell.Value == 0 && count > 2 ? 2 : 0;
    if (!(fit.Grows & (1u << section)))
        return -1;
    // Packs style, section and sign into one number: style 4, section 1, negative gives (4 * 3 +
    // 1) * 2 + 1 = 27. The sign counts because a minus takes room, so -5 and 5 are not compared by
    // size alone.
    return (Cell.Style * 3 + section) * 2 + (Cell.Value < 0 ? 1 : 0);
}

double TZxSheet::ColumnTextWidth(int Col, int Top, int Bottom) const
{
    // The cells of one number style and section show texts that only grow
    // with the value's size: of each such group only the largest value is
    // formatted and measured, which keeps fitting a long column cheap.
    struct TWidest {
        int Key;
        int Row;
        double Magnitude;
    };
    std::vector<TWidest> widest;
    double w = 0;
    for (int row = Top; row <= Bottom; ++row) {
        const TZxCellData *cell = m_ws->FindCell(Col - 1, row - 1);
        if (!cell)
            continue;
        const int key = WidestNumberKey(*cell);
        if (key < 0) {
            w = std::max(w, CellTextWidth(row, Col));
            continue;
        }
        // Of 5, 1200 and 87 in one style only 1200 is measured at the end; -700 would form a group
        // of its own.
        const double magnitude = std::fabs(cell->Value);
        auto known = std::find_if(widest.begin(), widest.end(), [key](const TWidest &W) { return W.Key == key; });
        if (known == widest.end())
            widest.push_back({key, row, magnitude});
        else if (magnitude > known->Magnitude)
            *known = {key, row, magnitude};
    }
    for (const TWidest &group : widest)
        w = std::max(w, CellTextWidth(group.Row, Col));
    return w;
}

void TZxSheet::AutoFitCol(const TxlCellRect &SelRect)
{
    TxlCellRect r = SelRect;
    NormalizeSheetRect(r);
    UpdateClientSize(r.Bottom, r.Right);
    for (int col = r.Left; col <= r.Right; ++col) {
        const double w = ColumnTextWidth(col, r.Top, r.Bottom);
        // The padding depends on where the range starts, not on the column at hand. From the first
        // column on, a text of 70.2 pixels gives 71 + 24 = 95 and an empty column keeps its width;
        // in other ranges it gives 83 + 4 = 87 and an empty column gets 16.
        if (r.Left == 1) {
            if (w <= 0)
                continue;
            SetColWidth(col, int(std::ceil(w)) + 24);
        } else {
            SetColWidth(col, int(std::ceil(std::max(12.0, w + 12))) + 4);
        }
        // The improved width only grows, so fitting a second range in the same column cannot
        // narrow it.
        SetImprovedColWidth(col, std::max(InternalGetColWidth(col), GetImprovedColWidth(col)));
    }
}

// Only marks the rows. FitRowHeights sets the heights when the workbook is written, so texts,
// widths and merges changed after this call still count.
void TZxSheet::AutoFitRow(const TxlCellRect &SelRect)
{
    TxlCellRect r = SelRect;
    NormalizeSheetRect(r);
    UpdateClientSize(r.Bottom, r.Right);
    for (int row = r.Top; row <= r.Bottom; ++row)
        m_ws->SetAutoHeight(row - 1);
}

void TZxSheet::SetFontBold(const TxlCellRect &SelRect, bool Bold)
{
    // A range that is missing or empty is passed over without an error.
    const auto range = GetRangeObject(SelRect);
    if (range && !range->IsEmpty())
        range->SetFontBold(Bold);
}

void TZxSheet::SetFontSize(const TxlCellRect &SelRect, int Size)
{
    const auto range = GetRangeObject(SelRect);
    if (range && !range->IsEmpty())
        range->SetFontSize(Size);
}

void TZxSheet::SetPrintTitleRows(int First, int Last)
{
    // Rows 1 to 3 become 0 to 2, both ends included, with the repeat switched on. A last row
    // before the first switches it off.
    m_ws->RepeatRows = Last < First ? TZxRepeat{} : TZxRepeat{First - 1, Last - 1, true};
}

void TZxSheet::SetPrintTitleCols(int First, int Last)
{
    m_ws->RepeatCols = Last < First ? TZxRepeat{} : TZxRepeat{First - 1, Last - 1, true};
}

// Gives the height in pixels that a cell's text needs at the given width, or 0 for blank text that
// would be laid out in lines, so that such a cell does not raise its row.
int TZxSheet::CellTextHeight(const TZxCellData &Cell, int Width) const
{
    const TZxStyle &style = m_book->Style(Cell.Style);
    // A line takes the font's size in pixels and a fifth more.
    const int size = style.FontSize > 0 ? style.FontSize : 10;
    // At 11 points this is 14.67 pixels and a fifth, 17.6, rounded up to 18; a single line then
    // asks for 22 with the 4 added below.
    const int lineHeight = int(std::ceil(size * 96.0 / 72.0 * 1.2));
    // A number that does not wrap is one line; so is turned text, for which
    // the row is not made higher.
    if ((Cell.Type != zctString && !style.WrapText) || style.Rotation != 0)
        return lineHeight + 4;
    const QStringList &sections = FitFormatOf(Cell.Style).Sections;
    const QString text = DisplayText(Cell, m_ws->Text(Cell), sections).trimmed();
    if (text.isEmpty())
        return 0;
    const auto &measure = ZxExportSeams().TextWidth;
    const auto widthOf = [&](const QString &Part) { return measure ? measure(Part, style) : 7.0 * Part.size(); };
    // A cell's text stands a few pixels inside its borders.
    const double room = std::max(1, Width - 6);
    int lines = 0;
    // The pair comes first in the pattern, so that a carriage return with a line feed counts as
    // one break and not two. The expression is built once and shared by later calls.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString &paragraph : text.split(breaks)) {
        if (!style.WrapText) {
            ++lines;
            continue;
        }
        // Words go onto a line while they fit; a word wider than the cell
        // takes a line of its own.
        int used = 1;
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString wider = line.isEmpty() ? word : line + u' ' + word;
            // With 60 pixels of room at 7 a character, "Итого по" takes 56 and fits, while adding
            // "разделу" makes 112 and starts a second line. The test for an empty line keeps a too
            // wide first word from leaving a blank line above it.
            if (!line.isEmpty() && widthOf(wider) > room) {
                ++used;
                line = word;
            } else {
                line = wider;
            }
        }
        lines += used;
    }
    return lines * lineHeight + 4;
}

// Sets the heights of the rows marked by AutoFitRow, counted from zero here. It has to run after
// the column widths are final, since they decide where texts wrap.
void TZxSheet::FitRowHeights()
{
    QList<int> rows = m_ws->AutoHeights().keys();
    // Rows go from top to bottom because a merged area subtracts the heights of its upper rows,
    // which must be settled by then. The keys come in no useful order of their own.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return;
    const auto widthOf = [this](int From, int Till) {
        int w = 0;
        for (int c = From; c <= Till; ++c)
            w += m_ws->ColWidth(c);
        return w;
    };
    for (const int row : rows) {
        int needed = kZxDefaultRowHeight;
        // Texts of single cells of the row, and of merged areas that end in
        // it: an area's rows above keep their heights, this row takes the rest.
        std::vector<const TZxArea *> crossing;
        for (const TZxArea &m : m_ws->Merges())
            if (row >= m.Top && row <= m.Bottom)
                crossing.push_back(&m);
        const int columns = ClientWidth();
        for (int col = 0; col < columns; ++col) {
            const TZxArea *area = nullptr;
            for (const TZxArea *m : crossing)
                if (col >= m->Left && col <= m->Right) {
                    area = m;
                    break;
                }
            // Takes a merged area once, at its left column in its bottom row; its other cells are
            // skipped so that they add nothing.
            if (area && (col != area->Left || row != area->Bottom))
                continue;
            // The text of a merged area is held by its top left cell, even though the height goes
            // to the bottom row.
            const TZxCellData *cell = area ? m_ws->FindCell(area->Left, area->Top) : m_ws->FindCell(col, row);
            if (!cell)
                continue;
            // An area needing 70 pixels over three rows, the upper two 18 high, leaves 70 - 36 =
            // 34 for the last one.
            int height = CellTextHeight(*cell, area ? widthOf(area->Left, area->Right) : m_ws->ColWidth(col));
            if (area)
                for (int above = area->Top; above < row; ++above)
                    height -= m_ws->RowHeight(above);
            needed = std::max(needed, height);
        }
        // Rows are only ever raised here: one whose texts fit the default height is left alone.
        if (needed > kZxDefaultRowHeight)
            m_ws->SetRowHeight(row, needed);
    }
}

void TZxSheet::TrimToUsedSize()
{
    // Both counts are set to one more than the client size, so 10 used rows give 11.
    m_ws->RowCount = ClientHeight() + 1;
    m_ws->ColCount = ClientWidth() + 1;
}

// ---- exporter -------------------------------------------------------------------

TZxExcelExporter::TZxExcelExporter() = default;

// The first call also makes the first sheet, so there is a current sheet to write to; later calls
// only change the name. DetachWorkBook calls the base method directly and so skips this step.
void TZxExcelExporter::SetFileName(const QString &Value)
{
    TSheetExporter::SetFileName(Value.trimmed());
    if (m_book.SheetCount() == 0)
        MakeNewSheet();
}

TCustomSheet *TZxExcelExporter::MakeNewSheet()
{
    auto sheet = std::make_unique<TZxSheet>(this);
    // The plain pointer is taken before ownership passes to the exporter, as the smart pointer is
    // empty afterwards.
    TZxSheet *result = sheet.get();
    AddSheet(std::move(sheet));
    SetCurrentSheet(result);
    return result;
}

void TZxExcelExporter::MergeCells(const TxlCellRect &R)
{
    if ((R.Left != R.Right || R.Top != R.Bottom) && CurrentSheet())
        CurrentSheet()->MergeCells(R, true);
}

// Returns an empty text on success and the error message when the file cannot be written.
// Exceptions of other kinds pass through to the caller.
QString TZxExcelExporter::WriteWorkbook(const QString &FileName)
{
    for (int i = 0; i < SheetCount(); ++i)
        if (auto *sheet = dynamic_cast<TZxSheet *>(GetSheets(i))) {
            // Heights are fitted before the sheet is trimmed, and both wait until now because any
            // cell may change up to the write.
            sheet->FitRowHeights();
            sheet->TrimToUsedSize();
        }
    m_book.IgnoreNumberAsText = true;
    m_book.IgnoreTwoDigitYear = true;
    // The workbook goes to a file beside the target, which it replaces only
    // once complete, with the mode of the file it replaces (or the one any
    // new file of the user gets): a failed write leaves the previous file as
    // it was.
    try {
        ReplaceFileWith(FileName, [&](const QString &Partial) {
            // SaveToFile reports by text, which is turned into an exception here so that
            // ReplaceFileWith does not go on to replace the target. The handler below turns it
            // back into text.
            const QString failure = m_book.SaveToFile(Partial);
            if (!failure.isEmpty())
                throw EFileWriteError(FileName, failure);
        });
    } catch (const EFileWriteError &e) {
        return e.Message();
    }
    return QString();
}

// Asks for a file, writes the workbook and opens it. The answer is true only when all of this
// worked: giving up in the dialog gives false without a message, and a failed opening gives false
// although the file is already saved.
bool TZxExcelExporter::DetachWorkBook()
{
    const auto &ask = ZxExportSeams().AskSaveFile;
    const std::optional<TZxSaveChoice> choice =
        ask ? ask(ReadWorkDirectory(), ReadXLSXFilterIndex()) : std::nullopt;
    if (!choice || choice->FileName.trimmed().isEmpty())
        return false;
    const QString fileName = choice->FileName.trimmed();
    TSheetExporter::SetFileName(fileName);
    // The folder and the filter are remembered before the write, so they are offered again even
    // when the write fails.
    WriteWorkDirectory(QFileInfo(fileName).absolutePath());
    WriteXLSXFilterIndex(choice->FilterIndex);
    if (!CheckFileWritable(fileName))
        return false;
    const QString failure = WriteWorkbook(fileName);
    if (!failure.isEmpty()) {
        // The file written before, if any, is as it was.
        ShowError(failure);
        return false;
    }
    const auto &open = ZxExportSeams().OpenFile;
    // An XML workbook is shown in its folder; an XLSX one opened.
    const QString shown = QFileInfo(fileName).suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0
                              ? QFileInfo(fileName).absolutePath()
                              : fileName;
    if (!open || !open(shown)) {
        ShowError(QStringLiteral("Ошибка: %1")
                      .arg(QStringLiteral("Ошибка с кодом %1 при открытии Microsoft Excel").arg(errno)));
        return false;
    }
    return true;
}

// An error raised while saving becomes a message here instead of leaving the method, so the base
// class is still disconnected and the caller gets false.
bool TZxExcelExporter::Disconnect()
{
    bool result = false;
    try {
        result = DetachWorkBook();
    } catch (const Exception &e) {
        ShowError(QString::fromLatin1(e.ClassName()) + QStringLiteral("\n\n") + e.Message());
    }
    TSheetExporter::Disconnect();
    return result;
}
