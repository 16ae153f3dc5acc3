/*
 * Implements the behaviour shared by spreadsheet sheets, their cells and their ranges, while the
 * cell contents themselves live behind event handlers. A cell passes its reads and writes to those
 * handlers with the sheet as sender. A range turns one call into calls on the cells its enumerator
 * finds, and divides arrays and borders among them. Cells and sub-ranges are obtained from the
 * sheet, so GetCellObject decides which cells exist; the one here yields none. The sheet keeps the
 * merged areas, column widths, client size and gutter. It has to outlive its cells, ranges and
 * enumerators, because they call back into it.
 */
#include "core/ExportSheets.h"

#include "core/Exceptions.h"
#include "core/TextHelpers.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

// Characters a sheet name may not hold, or that read badly in one; each becomes "_".
bool IsSheetNameBreak(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'!': case u'#': case u'$': case u'&': case u'*': case u',': case u'.':
    case u'/': case u':': case u';': case u'?': case u'\\': case u'|': case u'[': case u']':
    case 0x00A0: case 0x00B9:
        return true;
    default:
        return false;
    }
}

} // namespace

// Builds the name in three passes: replace breaks, trim both ends, cut to length. "Итог: 1/2"
// becomes "Итог_1_2", because the blank after the colon would double the underscore and is
// dropped. A caption made of breaks alone, such as "***", gives an empty name, so the caller must
// be ready for one. Nothing here makes the name unique in a workbook.
QString TCustomSheet::NormalizedCaption(const QString &S)
{
    QString name;
    name.reserve(S.size());
    for (const QChar c : S) {
        const QChar out = IsSheetNameBreak(c) ? QChar(u'_') : c;
        // No underscore first and none doubled.
        if (out == u'_' && (name.isEmpty() || name.back() == u'_'))
            continue;
        name.append(out);
    }
    // A name may neither begin nor end with an apostrophe.
    qsizetype first = 0;
    // Underscores are tested again although none is added first: in "' A" the blank becomes an
    // underscore behind the apostrophe, and both have to go.
    while (first < name.size() && (name[first] == u'\'' || name[first] == u'_'))
        ++first;
    name.remove(0, first);
    if (name.endsWith(u'_'))
        name.chop(1);
    // Punctuation left at the end goes, but a bracket that closes one opened
    // in the name is part of it: "Баланс (форма №1)" keeps its ")".
    while (!name.isEmpty() && !name.back().isLetterOrNumber()
           && !(name.back() == u')' && name.count(u'(') >= name.count(u')')))
        name.chop(1);
    // The cut comes after the trimming and can expose new endings. Half of a surrogate pair would
    // be an invalid character, and an apostrophe that stood inside the name may now be its last
    // character.
    if (name.size() > kMaxSheetNameLength) {
        name.truncate(kMaxSheetNameLength);
        if (name.back().isHighSurrogate())
            name.chop(1);
        while (name.endsWith(u'\''))
            name.chop(1);
    }
    return name;
}

// Tidies the sections of a number format, which are separated by semicolons: "0.00 ; -0.00"
// becomes "0.00;-0.00". Separators and letters inside a section stay as they are, and empty
// sections keep their place, since their position carries the meaning.
QString TCustomSheet::LocalizeFormatString(const QString &Format) const
{
    QStringList sections = Format.split(u';');
    for (QString &section : sections)
        section = TrimBlanks(section);
    return sections.join(u';');
}

// ---- array values -----------------------------------------------------------------

TxlVariantArray TxlVariantArray::OneDim(const QVariantList &Items, int Low)
{
    TxlVariantArray a;
    a.Low1 = Low;
    // Three items from 0 give the bounds 0..2; an empty list gives a high bound one below the low
    // one.
    a.High1 = Low + int(Items.size()) - 1;
    a.Items = Items;
    return a;
}

// Makes an array of null values, stored row by row in one flat list. Both bounds are inclusive,
// and reversed bounds give an array without elements instead of a negative size.
TxlVariantArray TxlVariantArray::TwoDim(int Low1, int High1, int Low2, int High2)
{
    TxlVariantArray a;
    a.Dims = 2;
    a.Low1 = Low1;
    a.High1 = High1;
    a.Low2 = Low2;
    a.High2 = High2;
    a.Items.resize(qsizetype(std::max(0, a.Count1())) * std::max(0, a.Count2()));
    return a;
}

// Passing Low2 makes the second offset zero, so a two-dimensional array answers with the first
// element of row I.
QVariant TxlVariantArray::At(int I) const
{
    return At(I, Low2);
}

QVariant TxlVariantArray::At(int I, int J) const
{
    // The second index runs fastest. With bounds 5..6 and 2..4, the element (6, 3) is at 1 * 3 + 1
    // = 4. Only the flat position is checked, so J has to be within its own bounds: (5, 5) would
    // give position 3, which belongs to (6, 2).
    const qsizetype k = qsizetype(I - Low1) * Count2() + (Dims == 2 ? J - Low2 : 0);
    return k >= 0 && k < Items.size() ? Items[k] : QVariant();
}

// Uses the same position formula as At; a position outside the list is ignored and the array never
// grows.
void TxlVariantArray::Set(int I, int J, const QVariant &Value)
{
    const qsizetype k = qsizetype(I - Low1) * Count2() + (Dims == 2 ? J - Low2 : 0);
    if (k >= 0 && k < Items.size())
        Items[k] = Value;
}

namespace {

// The array a value holds: a TxlVariantArray, or a list with the low bound 0.
std::optional<TxlVariantArray> ArrayOf(const QVariant &Value)
{
    // The exact type is compared instead of asking whether the value converts, because QVariant
    // also converts a plain QString to a QStringList and a single text would then be taken for an
    // array.
    if (Value.metaType() == QMetaType::fromType<TxlVariantArray>())
        return Value.value<TxlVariantArray>();
    if (Value.metaType() == QMetaType::fromType<QVariantList>() || Value.metaType() == QMetaType::fromType<QStringList>())
        return TxlVariantArray::OneDim(Value.toList());
    return std::nullopt;
}

} // namespace

// ---- cells ------------------------------------------------------------------------

TxlCellObject::TxlCellObject(TCustomSheet *AOwner, const QVariant &ACell) : m_pOwner(AOwner), m_pCell(ACell) {}

// Unlike the other properties, the type has a copy in the cell: it is the answer without a handler
// and the starting value a handler may replace.
TxlCellType TxlCellObject::GetCellType()
{
    TxlCellType value = m_eCellType;
    if (OnGetCellType)
        OnGetCellType(m_pOwner, this, value);
    return value;
}

void TxlCellObject::SetCellType(TxlCellType Value)
{
    // The handler runs before the new type is stored, so during the event the cell still holds the
    // old one.
    if (OnSetCellType)
        OnSetCellType(m_pOwner, this, Value);
    m_eCellType = Value;
}

namespace {

// Hands the default to the handler as a variable it may overwrite and returns what is left in it.
// Without a handler, or when the handler leaves the variable alone, the caller gets the default.
template <typename T, typename Event>
T ReadThrough(const Event &event, TCustomSheet *owner, TxlCellObject *cell, T value)
{
    if (event)
        event(owner, cell, value);
    return value;
}

} // namespace

QVariant TxlCellObject::GetAsVariant()
{
    return ReadThrough(OnGetAsVariant, m_pOwner, this, QVariant());
}

// Without a handler the value is dropped, as in the setters below; the cell keeps no copy that a
// later read could return.
void TxlCellObject::SetAsVariant(const QVariant &Value)
{
    if (OnSetAsVariant)
        OnSetAsVariant(m_pOwner, this, Value);
}

QString TxlCellObject::GetAsString()
{
    return ReadThrough(OnGetAsString, m_pOwner, this, QString());
}

void TxlCellObject::SetAsString(const QString &Value)
{
    if (OnSetAsString)
        OnSetAsString(m_pOwner, this, Value);
}

double TxlCellObject::GetAsFloat()
{
    return ReadThrough(OnGetAsFloat, m_pOwner, this, 0.0);
}

void TxlCellObject::SetAsFloat(double Value)
{
    if (OnSetAsFloat)
        OnSetAsFloat(m_pOwner, this, Value);
}

int TxlCellObject::GetAsInteger()
{
    return ReadThrough(OnGetAsInteger, m_pOwner, this, 0);
}

void TxlCellObject::SetAsInteger(int Value)
{
    if (OnSetAsInteger)
        OnSetAsInteger(m_pOwner, this, Value);
}

TxlHorzAlignment TxlCellObject::GetHorzAlignment()
{
    return ReadThrough(OnGetHorzAlignment, m_pOwner, this, xlhaLeft);
}

void TxlCellObject::SetHorzAlignment(TxlHorzAlignment Value)
{
    if (OnSetHorzAlignment)
        OnSetHorzAlignment(m_pOwner, this, Value);
}

TxlVertAlignment TxlCellObject::GetVertAlignment()
{
    return ReadThrough(OnGetVertAlignment, m_pOwner, this, xlvaTop);
}

void TxlCellObject::SetVertAlignment(TxlVertAlignment Value)
{
    if (OnSetVertAlignment)
        OnSetVertAlignment(m_pOwner, this, Value);
}

// The border reads name a side as well, an argument ReadThrough has no place for, so they repeat
// its pattern by hand.
TxlBorderWidth TxlCellObject::GetBorderWidths(TxlBorder Border)
{
    TxlBorderWidth value = xlbwNone;
    if (OnGetBorderWidths)
        OnGetBorderWidths(m_pOwner, this, Border, value);
    return value;
}

void TxlCellObject::SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value)
{
    if (OnSetBorderWidths)
        OnSetBorderWidths(m_pOwner, this, Borders, Value);
}

TxlLineStyle TxlCellObject::GetBorderStyle(TxlBorder Border)
{
    TxlLineStyle value = xllsNone;
    if (OnGetBorderStyle)
        OnGetBorderStyle(m_pOwner, this, Border, value);
    return value;
}

void TxlCellObject::SetBorderStyle(TxlBorders Borders, TxlLineStyle Value)
{
    if (OnSetBorderStyle)
        OnSetBorderStyle(m_pOwner, this, Borders, Value);
}

bool TxlCellObject::GetWordWrap()
{
    return ReadThrough(OnGetWordWrap, m_pOwner, this, false);
}

void TxlCellObject::SetWordWrap(bool Value)
{
    if (OnSetWordWrap)
        OnSetWordWrap(m_pOwner, this, Value);
}

int TxlCellObject::GetOrientation()
{
    return ReadThrough(OnGetOrientation, m_pOwner, this, 0);
}

void TxlCellObject::SetOrientation(int Value)
{
    if (OnSetOrientation)
        OnSetOrientation(m_pOwner, this, Value);
}

QString TxlCellObject::GetFormatString()
{
    // "General" is the spreadsheet's own format for cells that were given none.
    return ReadThrough(OnGetFormatString, m_pOwner, this, QStringLiteral("General"));
}

void TxlCellObject::SetFormatString(const QString &Value)
{
    if (OnSetFormatString)
        OnSetFormatString(m_pOwner, this, Value);
}

void TxlCellObject::InsertIndent(int Value)
{
    if (OnAddIndent)
        OnAddIndent(m_pOwner, this, Value);
}

// ---- enumerators ------------------------------------------------------------------

TxlCellsRangeEnumRanges::~TxlCellsRangeEnumRanges() = default;

// Starts one row above the area, so MoveNext has to be called before the first Current.
TxlCellsRangeEnumRangesRows::TxlCellsRangeEnumRangesRows(TCustomSheet *Sheet, const TxlCellRect &Rect)
    : OwnerSheet(Sheet), o_Rect(Rect), current_idx(Rect.Top - 1)
{
}

// Each step makes a new range one row high and as wide as the area. For rows 2 to 4 it succeeds
// three times; an area whose bottom lies above its top yields nothing.
bool TxlCellsRangeEnumRangesRows::MoveNext()
{
    if (current_idx >= o_Rect.Bottom)
        return false;
    ++current_idx;
    m_Current = OwnerSheet->GetRangeObject({o_Rect.Left, current_idx, o_Rect.Right, current_idx});
    return true;
}

TxlCellsRangeEnumRangesCols::TxlCellsRangeEnumRangesCols(TCustomSheet *Sheet, const TxlCellRect &Rect)
    : TxlCellsRangeEnumRangesRows(Sheet, Rect)
{
    // The base constructor has set the index from the top row; here it counts columns and must
    // start left of the first one.
    current_idx = Rect.Left - 1;
}

bool TxlCellsRangeEnumRangesCols::MoveNext()
{
    if (current_idx >= o_Rect.Right)
        return false;
    ++current_idx;
    m_Current = OwnerSheet->GetRangeObject({current_idx, o_Rect.Top, current_idx, o_Rect.Bottom});
    return true;
}

TxlRangeEnumCellsNaive::TxlRangeEnumCellsNaive(TCustomSheet *Sheet, const TxlCellRect &Area)
    : m_Sheet(Sheet), m_Area(Area), m_Row(Area.Top), m_Col(Area.Left - 1)
{
}

// Walks the area row by row and passes over positions for which the sheet has no cell, so Current
// is never null after a true result. It asks GetCellObject, not GetActualCellObject, so merged
// areas are not resolved to their top left cell.
bool TxlRangeEnumCellsNaive::MoveNext()
{
    m_Current = nullptr;
    // With reversed columns the wrap below would still land on the left column and return cells
    // that are not in the area. Reversed rows need no such test, as the check against Bottom ends
    // the walk.
    if (!m_Sheet || m_Area.Right < m_Area.Left)
        return false;
    while (!m_Current) {
        if (++m_Col > m_Area.Right) {
            m_Col = m_Area.Left;
            ++m_Row;
        }
        if (m_Row > m_Area.Bottom)
            return false;
        m_Current = m_Sheet->GetCellObject(m_Row, m_Col);
    }
    return true;
}

// ---- ranges -----------------------------------------------------------------------

template <typename T, typename Read>
T TxlSimpleCellsRange::ReadSame(Read read)
{
    // A range has a value only if all its cells agree: 1, 1, 2 throws EAbort at the third cell,
    // and so does a range without cells. The comparison is exact, for floating-point numbers too,
    // so callers must expect the exception on mixed ranges.
    const std::unique_ptr<TxlCellsRangeEnumCells> cells = Cells();
    std::optional<T> answer;
    while (cells->MoveNext()) {
        T value = read(cells->Current());
        if (!answer)
            answer = std::move(value);
        else if (!(value == *answer))
            throw EAbort(QString());
    }
    if (!answer)
        throw EAbort(QString());
    return *answer;
}

// On a range without cells this does nothing, whereas ReadSame throws there.
template <typename Write>
void TxlSimpleCellsRange::WriteEach(Write write)
{
    const std::unique_ptr<TxlCellsRangeEnumCells> cells = Cells();
    while (cells->MoveNext())
        write(cells->Current());
}

// Does not use ReadSame because mixed types are a regular answer here, ctxlUnknown; only a range
// without cells throws.
TxlCellType TxlSimpleCellsRange::GetCellType()
{
    const std::unique_ptr<TxlCellsRangeEnumCells> cells = Cells();
    std::optional<TxlCellType> answer;
    while (cells->MoveNext()) {
        const TxlCellType type = cells->Current()->GetCellType();
        if (!answer)
            answer = type;
        else if (type != *answer)
            return ctxlUnknown;
    }
    if (!answer)
        throw EAbort(QString());
    return *answer;
}

void TxlSimpleCellsRange::SetCellType(TxlCellType Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetCellType(Value); });
}

// A single cell gives its plain value, a larger area an array whose bounds are sheet coordinates:
// rows 5 to 6 and columns 2 to 4 give 5..6 and 2..4. Positions without a cell stay null, which
// keeps the others in place. The array can be assigned to another range of the same size, as
// Distribute works from the bounds and not from fixed indices.
QVariant TxlSimpleCellsRange::GetAsVariant()
{
    if (Area.Left == Area.Right && Area.Top == Area.Bottom) {
        IxlCellObject *cell = CellRel(1, 1);
        return cell ? cell->GetAsVariant() : QVariant();
    }
    TxlVariantArray a = TxlVariantArray::TwoDim(Area.Top, Area.Bottom, Area.Left, Area.Right);
    for (int row = Area.Top; row <= Area.Bottom; ++row)
        for (int col = Area.Left; col <= Area.Right; ++col)
            if (IxlCellObject *cell = CellAbs(row, col))
                a.Set(row, col, cell->GetAsVariant());
    return QVariant::fromValue(a);
}

// Spreads an array over the area and returns true when it has done so. False means that nothing
// was written, since all size checks precede the first write; SetAsVariant then gives the whole
// value to each cell.
bool TxlSimpleCellsRange::Distribute(const QVariant &Value)
{
    const std::optional<TxlVariantArray> a = ArrayOf(Value);
    if (!a || Area.Inverted() || (Area.Left == Area.Right && Area.Top == Area.Bottom))
        return false;
    const int n1 = a->Count1();
    const int h = RectRowCount(Area);
    const int w = RectColCount(Area);
    // An empty array has to leave here, because the count is a divisor below.
    if (n1 <= 0)
        return false;
    // Chooses whether the first dimension runs down the rows or across the columns. An exact match
    // goes before a multiple, and rows go before columns. Three elements on 6 rows by 3 columns
    // run across, although 6 is a multiple of 3; two elements on 4 rows by 3 columns run down and
    // repeat as 1, 2, 1, 2.
    bool down;
    if (h == n1)
        down = true;
    else if (w == n1)
        down = false;
    else if (h % n1 == 0)
        down = true;
    else if (w % n1 == 0)
        down = false;
    else
        return false;
    // Each element goes to a whole row or column through SetAsVariant, so an element that is
    // itself a list is spread along its line. The list ((1, 2), (3, 4)) on a 2 by 2 area thus
    // fills the rows 1 2 and 3 4.
    if (a->Dims == 1) {
        const int lines = down ? h : w;
        for (int p = 0; p < lines; ++p) {
            const QVariant element = a->At(a->Low1 + p % n1);
            const TxlCellRect line = down ? TxlCellRect{Area.Left, Area.Top + p, Area.Right, Area.Top + p}
                                          : TxlCellRect{Area.Left + p, Area.Top, Area.Left + p, Area.Bottom};
            if (const std::unique_ptr<IxlCellsRange> range = RectAbs(line))
                range->SetAsVariant(element);
        }
        return true;
    }
    // The second dimension must fit the remaining side or divide it. When the first one runs
    // across, the array is written transposed: 3 by 2 elements fill an area of 2 rows and 3
    // columns.
    const int n2 = a->Count2();
    const int other = down ? w : h;
    if (n2 <= 0 || other % n2 != 0)
        return false;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const int p = down ? row : col;
            const int q = down ? col : row;
            if (IxlCellObject *cell = CellAbs(Area.Top + row, Area.Left + col))
                cell->SetAsVariant(a->At(a->Low1 + p % n1, a->Low2 + q % n2));
        }
    return true;
}

void TxlSimpleCellsRange::SetAsVariant(const QVariant &Value)
{
    if (Distribute(Value))
        return;
    WriteEach([&](IxlCellObject *c) { c->SetAsVariant(Value); });
}

QString TxlSimpleCellsRange::GetAsString()
{
    return ReadSame<QString>([](IxlCellObject *c) { return c->GetAsString(); });
}

void TxlSimpleCellsRange::SetAsString(const QString &Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetAsString(Value); });
}

double TxlSimpleCellsRange::GetAsFloat()
{
    return ReadSame<double>([](IxlCellObject *c) { return c->GetAsFloat(); });
}

void TxlSimpleCellsRange::SetAsFloat(double Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetAsFloat(Value); });
}

int TxlSimpleCellsRange::GetAsInteger()
{
    return ReadSame<int>([](IxlCellObject *c) { return c->GetAsInteger(); });
}

void TxlSimpleCellsRange::SetAsInteger(int Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetAsInteger(Value); });
}

int TxlSimpleCellsRange::GetPrecision()
{
    return ReadSame<int>([](IxlCellObject *c) { return c->GetPrecision(); });
}

void TxlSimpleCellsRange::SetPrecision(int Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetPrecision(Value); });
}

TxlHorzAlignment TxlSimpleCellsRange::GetHorzAlignment()
{
    return ReadSame<TxlHorzAlignment>([](IxlCellObject *c) { return c->GetHorzAlignment(); });
}

void TxlSimpleCellsRange::SetHorzAlignment(TxlHorzAlignment Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetHorzAlignment(Value); });
}

TxlVertAlignment TxlSimpleCellsRange::GetVertAlignment()
{
    return ReadSame<TxlVertAlignment>([](IxlCellObject *c) { return c->GetVertAlignment(); });
}

void TxlSimpleCellsRange::SetVertAlignment(TxlVertAlignment Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetVertAlignment(Value); });
}

TxlBorderWidth TxlSimpleCellsRange::GetBorderWidths(TxlBorder Border)
{
    return ReadSame<TxlBorderWidth>([&](IxlCellObject *c) { return c->GetBorderWidths(Border); });
}

void TxlSimpleCellsRange::SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value)
{
    // The style argument only fills its place, since SetStyle is false and existing line styles
    // stay untouched.
    SetBorders(Borders, false, true, xllsNone, Value);
}

TxlLineStyle TxlSimpleCellsRange::GetBorderStyle(TxlBorder Border)
{
    return ReadSame<TxlLineStyle>([&](IxlCellObject *c) { return c->GetBorderStyle(Border); });
}

void TxlSimpleCellsRange::SetBorderStyle(TxlBorders Borders, TxlLineStyle Value)
{
    SetBorders(Borders, true, false, Value, xlbwNone);
}

void TxlSimpleCellsRange::SetBordersAtOnce(TxlBorders Borders, TxlLineStyle VStyle, TxlBorderWidth VWidth)
{
    SetBorders(Borders, true, true, VStyle, VWidth);
}

// Common path of the three border setters; the two flags tell which of style and width is written.
// Inside lines are drawn row by row and column by column, outer sides only on the cells along that
// edge, and diagonals in every cell.
void TxlSimpleCellsRange::SetBorders(TxlBorders Borders, bool SetStyle, bool SetWidth, TxlLineStyle Style,
                                     TxlBorderWidth Width)
{
    // An inverted area holds no cell, so it has no edge to draw either.
    const TxlCellRect r = Area;
    if (r.Inverted())
        return;
    // Calls the setters of a one-line range with a single outer side, which come back to
    // SetBorders but skip its inside branches, so the nesting ends there.
    const auto drawOn = [&](IxlCellsRange *range, TxlBorders side) {
        if (SetStyle)
            range->SetBorderStyle(side, Style);
        if (SetWidth)
            range->SetBorderWidths(side, Width);
    };
    // An inside line is the bottom border of the cells above it and the top
    // border of the cells below it.
    if (Borders.Contains(xlbInsideHorz)) {
        // For rows 2 to 4, row 2 gets a bottom border, row 3 both and row 4 a top border. The
        // outer edges are left out, as they are separate members of the set.
        const std::unique_ptr<TxlCellsRangeEnumRanges> rows = Rows();
        while (rows->MoveNext()) {
            const int row = rows->Current()->GetContainingRect().Top;
            if (row > r.Top)
                drawOn(rows->Current(), {xlbTop});
            if (row < r.Bottom)
                drawOn(rows->Current(), {xlbBottom});
        }
    }
    if (Borders.Contains(xlbInsideVert)) {
        const std::unique_ptr<TxlCellsRangeEnumRanges> cols = Columns();
        while (cols->MoveNext()) {
            const int col = cols->Current()->GetContainingRect().Left;
            if (col > r.Left)
                drawOn(cols->Current(), {xlbLeft});
            if (col < r.Right)
                drawOn(cols->Current(), {xlbRight});
        }
    }
    Borders.Exclude(xlbInsideHorz);
    Borders.Exclude(xlbInsideVert);
    // Goes through the sheet to the single cells. The border setters of a range would lead back to
    // this method with the same side and never end.
    const auto applyTo = [&](const TxlCellRect &rect, TxlBorders side) {
        Owner->SetCellBorders(rect, side, SetStyle, SetWidth, Style, Width);
    };
    TxlBorders diagonals;
    for (const TxlBorder d : {xlbDiagDn, xlbDiagUp})
        if (Borders.Contains(d))
            diagonals.Include(d);
    if (!diagonals.IsEmpty())
        applyTo(r, diagonals);
    if (Borders.Contains(xlbTop))
        applyTo({r.Left, r.Top, r.Right, r.Top}, {xlbTop});
    if (Borders.Contains(xlbBottom))
        applyTo({r.Left, r.Bottom, r.Right, r.Bottom}, {xlbBottom});
    if (Borders.Contains(xlbLeft))
        applyTo({r.Left, r.Top, r.Left, r.Bottom}, {xlbLeft});
    if (Borders.Contains(xlbRight))
        applyTo({r.Right, r.Top, r.Right, r.Bottom}, {xlbRight});
}

bool TxlSimpleCellsRange::GetWordWrap()
{
    return ReadSame<bool>([](IxlCellObject *c) { return c->GetWordWrap(); });
}

void TxlSimpleCellsRange::SetWordWrap(bool Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetWordWrap(Value); });
}

int TxlSimpleCellsRange::GetOrientation()
{
    return ReadSame<int>([](IxlCellObject *c) { return c->GetOrientation(); });
}

void TxlSimpleCellsRange::SetOrientation(int Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetOrientation(Value); });
}

QString TxlSimpleCellsRange::GetFormatString()
{
    return ReadSame<QString>([](IxlCellObject *c) { return c->GetFormatString(); });
}

void TxlSimpleCellsRange::SetFormatString(const QString &Value)
{
    WriteEach([&](IxlCellObject *c) { c->SetFormatString(Value); });
}

void TxlSimpleCellsRange::InsertIndent(int Value)
{
    WriteEach([&](IxlCellObject *c) { c->InsertIndent(Value); });
}

void TxlSimpleCellsRange::SetFontBold(bool Bold)
{
    WriteEach([&](IxlCellObject *c) { c->SetFontBold(Bold); });
}

void TxlSimpleCellsRange::SetFontSize(int Size)
{
    WriteEach([&](IxlCellObject *c) { c->SetFontSize(Size); });
}

// Counts from 1 within the area: if it starts at row 5, column 2, then (2, 3) is the sheet cell in
// row 6, column 4. Positions beyond the area are not refused.
IxlCellObject *TxlSimpleCellsRange::CellRel(int iRow, int iCol)
{
    return Owner->GetCellObject(iRow + Area.Top - 1, iCol + Area.Left - 1);
}

IxlCellObject *TxlSimpleCellsRange::CellAbs(int iRow, int iCol)
{
    return Owner->GetCellObject(iRow, iCol);
}

// Shifts a rectangle counted from 1 within the area to sheet coordinates. In an area starting at
// column 3, row 5, columns 1 to 2 of row 1 become columns 3 to 4 of row 5.
std::unique_ptr<IxlCellsRange> TxlSimpleCellsRange::RectRel(const TxlCellRect &r)
{
    const int dx = Area.Left - 1;
    const int dy = Area.Top - 1;
    return RectAbs({r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
}

std::unique_ptr<IxlCellsRange> TxlSimpleCellsRange::RectAbs(const TxlCellRect &r)
{
    return Owner->GetRangeObject(r);
}

std::unique_ptr<TxlCellsRangeEnumCells> TxlSimpleCellsRange::Cells()
{
    return std::make_unique<TxlRangeEnumCellsNaive>(Owner, Area);
}

std::unique_ptr<TxlCellsRangeEnumRanges> TxlSimpleCellsRange::Rows()
{
    return std::make_unique<TxlCellsRangeEnumRangesRows>(Owner, Area);
}

std::unique_ptr<TxlCellsRangeEnumRanges> TxlSimpleCellsRange::Columns()
{
    return std::make_unique<TxlCellsRangeEnumRangesCols>(Owner, Area);
}

// Counts the cells the sheet really has, which can be fewer than rows times columns, and walks the
// whole area at each call.
int TxlSimpleCellsRange::GetCellsCount()
{
    const std::unique_ptr<TxlCellsRangeEnumCells> cells = Cells();
    int count = 0;
    while (cells->MoveNext())
        ++count;
    return count;
}

// Empty means that the sheet has no cell object in the area; cells that exist but hold no value
// make it non-empty. It stops at the first cell found.
bool TxlSimpleCellsRange::IsEmpty()
{
    return !Cells()->MoveNext();
}

// ---- the sheet --------------------------------------------------------------------

TCustomSheet::TCustomSheet() = default;

TCustomSheet::~TCustomSheet() = default;

QString TCustomSheet::Caption()
{
    QString value;
    if (OnGetCaption)
        OnGetCaption(this, value);
    return value;
}

void TCustomSheet::SetCaption(const QString &Value)
{
    if (OnSetCaption)
        OnSetCaption(this, Value);
}

TxlCellRect TCustomSheet::UsedRegion()
{
    TxlCellRect value{0, 0, 0, 0};
    if (OnGetUsedRegion)
        OnGetUsedRegion(this, value);
    return value;
}

// The left margin is read while the old gutter is in force and set again under the new one, so the
// margin the caller sees is carried over. Reading it after the assignment would defeat this.
void TCustomSheet::SetGutter(double Value)
{
    const double left = GetLeftMargin();
    m_dGutter = Value;
    SetLeftMargin(left);
}

// Follows the default locale of the program. QLocale gives a text, of which the first character is
// used, with a blank as the fallback.
QChar TCustomSheet::GetThousandSeparator() const
{
    const QString s = QLocale().groupSeparator();
    return s.isEmpty() ? QChar(u' ') : s.front();
}

QChar TCustomSheet::GetDecimalSeparator() const
{
    const QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QChar(u'.') : s.front();
}

IxlCellObject *TCustomSheet::GetCellObject(int, int)
{
    return nullptr;
}

// The range is made even where no cells exist, and it belongs to the caller.
std::unique_ptr<IxlCellsRange> TCustomSheet::GetRangeObject(const TxlCellRect &r)
{
    return std::make_unique<TxlSimpleCellsRange>(this, r);
}

IxlCellObject *TCustomSheet::GetActualCellObject(int iRow, int iCol)
{
    // A position inside a merged area stands for its top left cell: with rows 2 to 3 and columns 2
    // to 4 merged, (3, 4) leads to (2, 2). The first hit is enough, because MergeCells does not
    // add overlapping areas. CellInRect takes the column before the row.
    for (const TxlCellRect &merged : m_pMergeList)
        if (CellInRect(merged, iCol, iRow)) {
            iRow = merged.Top;
            iCol = merged.Left;
            break;
        }
    return GetCellObject(iRow, iCol);
}

// Merging is refused silently when CanMergeRect says no. Separating needs the very rectangle that
// is in the list; a part of a merged area changes nothing.
void TCustomSheet::MergeCells(const TxlCellRect &SelRect, bool Merge)
{
    if (!Merge) {
        const int index = IndexOfMergedRect(SelRect);
        if (index >= 0)
            m_pMergeList.Delete(index);
    } else if (CanMergeRect(SelRect)) {
        m_pMergeList.Add(SelRect);
    }
}

int TCustomSheet::IndexOfMergedRect(const TxlCellRect &R) const
{
    return m_pMergeList.IndexOf(R);
}

// Works on a normalized copy, so the corners may be given in either order. An area that is already
// merged or shares cells with a merged one is refused.
bool TCustomSheet::CanMergeRect(const TxlCellRect &R) const
{
    TxlCellRect n = R;
    NormalizeSheetRect(n);
    if (IndexOfMergedRect(n) >= 0)
        return false;
    for (const TxlCellRect &merged : m_pMergeList) {
        TxlCellRect common;
        if (IntersectSheetRect(common, n, merged))
            return false;
    }
    return true;
}

void TCustomSheet::MakeBorders(const TxlCellRect &SelRect, TxlBorders Borders, TxlLineStyle Style,
                               TxlBorderWidth Width)
{
    if (SelRect.Inverted())
        return;
    const std::unique_ptr<IxlCellsRange> range = GetRangeObject(SelRect);
    if (!range)
        return;
    // A single row has no line between rows, and a single column none between columns, so those
    // members are taken out before the range sees the set.
    if (SelRect.Top >= SelRect.Bottom)
        Borders.Exclude(xlbInsideHorz);
    if (SelRect.Left >= SelRect.Right)
        Borders.Exclude(xlbInsideVert);
    range->SetBordersAtOnce(Borders, Style, Width);
}

// Last step of the border path: writes the same sides to every cell of the rectangle, so the
// caller must already have narrowed it to the edge concerned. A flag that is off leaves that
// property of the cells as it was.
void TCustomSheet::SetCellBorders(const TxlCellRect &Rect, TxlBorders Sides, bool SetStyle, bool SetWidth,
                                  TxlLineStyle Style, TxlBorderWidth Width)
{
    const std::unique_ptr<IxlCellsRange> range = GetRangeObject(Rect);
    if (!range)
        return;
    const std::unique_ptr<TxlCellsRangeEnumCells> cells = range->Cells();
    while (cells->MoveNext()) {
        if (SetStyle)
            cells->Current()->SetBorderStyle(Sides, Style);
        if (SetWidth)
            cells->Current()->SetBorderWidths(Sides, Width);
    }
}

// Columns count from 1 and the vector from 0; a column whose width was never set reads as 0.
int TCustomSheet::GetImprovedColWidth(int ColIndex) const
{
    return ColIndex >= 1 && ColIndex <= int(m_nColumnWidths.size()) ? m_nColumnWidths[std::size_t(ColIndex - 1)] : 0;
}

// Columns outside the sheet are ignored, which also limits the growth of the vector. If two widths
// are stored and column 5 is set, columns 3 and 4 are added with 0. The width itself is clamped,
// not refused.
void TCustomSheet::SetImprovedColWidth(int ColIndex, int Value)
{
    if (ColIndex < 1 || ColIndex > kMaxSheetCol)
        return;
    if (ColIndex > int(m_nColumnWidths.size()))
        m_nColumnWidths.resize(std::size_t(ColIndex), 0);
    m_nColumnWidths[std::size_t(ColIndex - 1)] = std::clamp(Value, 0, kMaxSheetColWidth);
}

// The bounds may come in either order and reach past the stored widths: 6 to 2 with four widths
// stored looks at columns 2 to 4. A span without stored widths gives 0.
int TCustomSheet::GetMaxColWidth(int First, int Last) const
{
    if (Last < First)
        std::swap(First, Last);
    First = std::max(First, 1);
    Last = std::min(Last, int(m_nColumnWidths.size()));
    int width = 0;
    for (int c = First; c <= Last; ++c)
        width = std::max(width, m_nColumnWidths[std::size_t(c - 1)]);
    return width;
}

int TCustomSheet::GetMaxColWidthOf(const TxlColumnIndices &Indices) const
{
    int width = 0;
    for (const int c : Indices)
        width = std::max(width, GetImprovedColWidth(c));
    return width;
}

// The size only grows, and row and column are judged separately. A value beyond the sheet limit is
// ignored, not cut to the limit, so it leaves the old size.
void TCustomSheet::UpdateClientSize(int Row, int Col)
{
    if (Row <= kMaxSheetRow)
        m_nClientHeight = std::max(m_nClientHeight, Row);
    if (Col <= kMaxSheetCol)
        m_nClientWidth = std::max(m_nClientWidth, Col);
}

// With a decimal comma, 2 gives "0,00", and a negative precision stands for three decimals,
// "0,000". Zero is handled first because the general form would leave a separator with nothing
// behind it.
QString TCustomSheet::PrecisionFormat(int Precision) const
{
    if (Precision == 0)
        return QStringLiteral("0");
    // No number format shows more than 30 decimals.
    const int decimals = Precision < 0 ? 3 : std::min(Precision, 30);
    return QStringLiteral("0") + GetDecimalSeparator() + QString(decimals, u'0');
}
