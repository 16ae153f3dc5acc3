/*
 * Keeps the cells of an export table row, plus its names, colours and styles, and hands them out
 * by column group. The reflector sizes a flat cell matrix from the figures of the rows owner,
 * which it reaches through its master, and without an owner those figures read as 0 or false.
 * Group getters turn a group index into a matrix column, then go through the bounds-checked cell
 * accessors. Values sit one column to the right of their data types, and both sides of the code
 * rely on that shift. The master creates the reflectors, owns them and lets a callback fill the
 * list.
 */
#include "core/ExportReflectors.h"

#include "core/DataPrecisions.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/TextHelpers.h"

#include <algorithm>

namespace {

[[noreturn]] void RaiseOutside(const char *Place, int I, int J)
{
    throw EAssertionFailed(QStringLiteral("Assertion failed: %1 (%2, %3)").arg(QString::fromUtf8(Place)).arg(I).arg(J));
}

// A text cell read as money: it must be a number as written with a decimal
// point, and then one in the program's own number settings; anything else
// reads 0.
Currency TextCellValue(const QString &Text)
{
    // This first parse is only a test and its result is thrown away; the value returned comes from
    // the second parse. Text that fails either one reads 0.
    double invariant = 0;
    if (!ParseDoubleText(Text, invariant, u'.', QChar()).IsOk())
        return Currency();
    Currency value;
    const TDataPrecision &precision = DataPrecision();
    if (!ParseCurrencyText(Text, value, precision.DecimalSeparator(), precision.ThousandSeparator()).IsOk())
        return Currency();
    return value;
}

} // namespace

// ---- TExportReflector ----------------------------------------------------------------

TExportReflector::TExportReflector(TExportMaster *AOwner) : FOwner(AOwner)
{
    // Set directly rather than through SetHasData, which returns early on an unchanged value and
    // could leave the cells unsized.
    FHasData = true;
    SizeCells();
    FNameStyles.assign(size_t(std::max(0, FixedCols())), TFontStyles());
}

TExportReflector::~TExportReflector() = default;

TExportRowsOwner *TExportReflector::Manager() const
{
    return FOwner ? FOwner->Owner() : nullptr;
}

int TExportReflector::ColsInPeriod() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->ColsInPeriod() : 0;
}

int TExportReflector::ColCount() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->ColCount() : 0;
}

int TExportReflector::FixedCols() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->FixedCols() : 0;
}

int TExportReflector::PreCols() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->PreCols() : 0;
}

int TExportReflector::StdCols() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->StdCols() : 0;
}

int TExportReflector::PostCols() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->PostCols() : 0;
}

int TExportReflector::StdSubCols() const
{
    const TExportRowsOwner *m = Manager();
    return m ? m->StdSubCols() : 0;
}

bool TExportReflector::ShouldShowYearTotal() const
{
    const TExportRowsOwner *m = Manager();
    return m && m->ShouldShowYearTotal();
}

bool TExportReflector::ShouldShowTotal() const
{
    const TExportRowsOwner *m = Manager();
    return m && m->ShouldShowTotal();
}

// Counts the extra year-total blocks, which exist only for quarterly and monthly data. Each
// January in the window counts as one, and a window that stops in another month adds one more. A
// monthly window from February to March of the next year passes one January and stops in March, so
// it gives 2.
int TExportReflector::YearBlocks() const
{
    const TExportRowsOwner *m = Manager();
    if (!m || !m->ShouldShowYearTotal())
        return 0;
    const TTimeType timeType = m->GetTimeType();
    if (timeType != ttQUARTER && timeType != ttMONTH)
        return 0;
    const int stop = m->LookUpStopIndex();
    // A step of 0 or less would keep the loop below from ever ending.
    const int step = std::max(1, m->LookUpStep());
    int blocks = 0;
    for (int i = m->LookUpStartIndex(); i <= stop; i += step)
        if (MonthOfDate(m->GetDate(i)) == 1)
            ++blocks;
    // The last year of the window ends inside it.
    if (MonthOfDate(m->GetDate(stop)) != 1)
        ++blocks;
    return blocks;
}

// Limit is the highest column index, not a count, so a row of the matrix has Limit + 1 columns.
// With range 11, 2 columns in a period, 1 pre and 1 post column, a total and 1 year block, Limit
// is 11 + 1 + 1 = 13 and CellCount is 1 + 24 + 1 + 2 + 2 = 30. Every block that raises Limit by 1
// must also add one period's worth of cells, or the slots computed from Limit no longer fit.
void TExportReflector::CalcStdColsLimit(int &CellCount, int &Limit) const
{
    const TExportRowsOwner *m = Manager();
    const int range = m ? std::max(0, m->GetRange()) : 0;
    const int cip = std::max(0, ColsInPeriod());
    Limit = range;
    CellCount = std::max(0, PreCols()) + (range + 1) * cip + std::max(0, PostCols());
    if (ShouldShowTotal()) {
        Limit += 1;
        CellCount += cip;
    }
    if (const int years = YearBlocks(); years > 0) {
        Limit += years;
        CellCount += years * cip;
    }
}

// Discards all values, types, colours and cell styles. The limit and period width are frozen here
// while the column group lookups ask the owner anew each time, so this has to run again after the
// owner's range, totals or period columns change.
void TExportReflector::SizeCells()
{
    int count = 0;
    // Computed from the range each time, so sizing again never widens the matrix.
    CalcStdColsLimit(count, FStdColsLimit);
    FColsInPeriod = std::max(0, ColsInPeriod());
    // The three vectors must keep the same length, because Slot checks an index against FData
    // alone and the result is used on all of them.
    FData.assign(size_t(count), TDataRec());
    FTypes.assign(size_t(count), dtNone);
    FDataTextColors.assign(size_t(count), TColor(0));
}

// Setting the current value again keeps the cells as they are. Going from false to true starts
// with blank cells, as the old ones were freed; names and name styles survive both changes.
void TExportReflector::SetHasData(bool Value)
{
    if (Value == FHasData)
        return;
    FHasData = Value;
    if (Value) {
        SizeCells();
    } else {
        FData.clear();
        FTypes.clear();
        FDataTextColors.clear();
    }
}

bool TExportReflector::InMatrix(int I, int J) const
{
    if (I < 0 || I > FStdColsLimit || J < 0 || J >= FColsInPeriod)
        return false;
    // Without data the limits keep their old values but FData is empty, so this size test is what
    // rejects the cell then.
    return size_t(J) * size_t(FStdColsLimit + 1) + size_t(I) < FData.size();
}

// Cells are stored one J after another, each taking FStdColsLimit + 1 places. With a limit of 13,
// I = 3 and J = 1 land at 1 * 14 + 3 = 17. A cell outside the matrix raises EAssertionFailed with
// the caller's name and both indexes.
size_t TExportReflector::Slot(int I, int J, const char *Place) const
{
    if (!InMatrix(I, J))
        RaiseOutside(Place, I, J);
    return size_t(J) * size_t(FStdColsLimit + 1) + size_t(I);
}

TTypeEcoData TExportReflector::ValueType(int I, int J) const
{
    return InMatrix(I - 1, J) ? FTypes[Slot(I - 1, J, "TExportReflector.GetStringData")] : dtNone;
}

// ---- cells ----

Currency TExportReflector::Data(int I, int J) const
{
    // Stands outside the try block so that a bad index still reaches the caller, while a failed
    // conversion reads 0.
    const TDataRec &cell = FData[Slot(I, J, "TExportReflector.GetData")];
    try {
        // Currency keeps four decimals in its raw integer, so a stored 25 becomes raw 250000.
        // Widening to qint64 before multiplying avoids overflow.
        if (const auto *n = std::get_if<qint32>(&cell.Value))
            return Currency::FromRaw(qint64(*n) * 10000);
        if (const auto *v = std::get_if<Currency>(&cell.Value))
            return *v;
        return TextCellValue(std::get<QString>(cell.Value));
    } catch (const std::exception &) {
        return Currency();
    }
}

void TExportReflector::SetData(Currency Value, int I, int J)
{
    FData[Slot(I, J, "TExportReflector.SetData")].Value = Value;
}

// Integers and texts come back as stored, while money is formatted by its type. A zero amount
// gives an empty text and still returns true; false means that the conversion threw. A cell
// outside the matrix raises instead.
bool TExportReflector::GetStringData(QString &Text, int I, int J) const
{
    Text.clear();
    const TDataRec &cell = FData[Slot(I, J, "TExportReflector.GetStringData")];
    try {
        if (const auto *n = std::get_if<qint32>(&cell.Value)) {
            Text = QString::number(*n);
        } else if (const auto *s = std::get_if<QString>(&cell.Value)) {
            Text = *s;
        } else {
            const Currency value = std::get<Currency>(cell.Value);
            const TTypeEcoData type = ValueType(I, J);
            // Tested before the amount, so a cell marked dtEmpty shows X whatever value it holds.
            if (type == dtEmpty)
                Text = QStringLiteral("X");
            else if (value.Raw() != 0)
                Text = KvorGetFormatStringByType(type, false, false, value);
        }
        return true;
    } catch (const std::exception &) {
        Text.clear();
        return false;
    }
}

// Changes only the value, so the cell's style, type and colour stay. The result is always true,
// since a bad index raises.
bool TExportReflector::SetStringData(const QString &Text, int I, int J)
{
    FData[Slot(I, J, "TExportReflector.SetStringData")].Value = Text;
    return true;
}

void TExportReflector::SetDataType(TTypeEcoData Type, int I, int J)
{
    FTypes[Slot(I, J, "TExportReflector.SetDataType")] = Type;
}

TTypeEcoData TExportReflector::DataType(int I, int J) const
{
    // With no data the type reads dtNone instead of raising, unlike the value and colour getters.
    if (!FHasData)
        return dtNone;
    return FTypes[Slot(I, J, "TExportReflector.GetDataType")];
}

TColor TExportReflector::DataTextColors(int I, int J) const
{
    return FDataTextColors[Slot(I, J, "TExportReflector.GetDataTextColors")];
}

void TExportReflector::SetDataTextColors(int I, int J, TColor Color)
{
    // Stores the result of ColorToRGB, so the colour read back may differ from the one passed in.
    FDataTextColors[Slot(I, J, "TExportReflector.SetDataTextColors")] = ColorToRGB(Color);
}

// Styles are lenient about position: outside the matrix reading gives an empty set and writing
// does nothing, where colours would raise.
TFontStyles TExportReflector::DataTextStyles(int I, int J) const
{
    return InMatrix(I, J) ? FData[Slot(I, J, "TExportReflector.DataTextStyles")].VStyle : TFontStyles();
}

void TExportReflector::SetDataTextStyles(int I, int J, TFontStyles Styles)
{
    if (InMatrix(I, J))
        FData[Slot(I, J, "TExportReflector.DataTextStyles")].VStyle = Styles;
}

TItemKind TExportReflector::GetDataKind(int I, int J) const
{
    return DataKindOf(DataItem(), I, J);
}

// Searches the project on every call, so no pointer is held that could outlive the object. Gives
// null without an owner, a project or a match.
TKvorObject *TExportReflector::DataItem() const
{
    const TExportRowsOwner *m = Manager();
    TKvorObject *project = m ? m->GetProject() : nullptr;
    return project ? project->SearchObject(FFamilyNo, FGroupNo, FIdentNo) : nullptr;
}

TItemKind TExportReflector::DataKindOf(TKvorObject *Item, int I, int J)
{
    if (!Item)
        return ikNONE;
    qint32 kind = ikNONE;
    // The reply counts only if GetInfo returns the same number it was asked with. The range test
    // keeps a stray integer from being cast to TItemKind. Note that J is passed before I.
    if (Item->GetInfo(&kind, 191, J, I) != 191 || kind < ikNONE || kind > ikCOSTS)
        return ikNONE;
    return TItemKind(kind);
}

// ---- column groups ----

int TExportReflector::PreValueCol(int Idx) const
{
    return Idx >= 0 && Idx < PreCols() ? Idx + 1 : -1;
}

int TExportReflector::PostValueCol(int Idx) const
{
    return Idx >= 0 && Idx < PostCols() ? Idx + PreCols() + StdCols() * ColsInPeriod() + 1 : -1;
}

// Sub does not move the column; callers pass it on as J. With 2 pre columns, group 3 gives column
// 3 + 2 + 1 = 6 for each valid Sub, and its type is at 5.
int TExportReflector::StdValueCol(int Group, int Sub) const
{
    return Group >= 0 && Group < StdCols() && Sub >= 0 && Sub < StdSubCols() ? Group + PreCols() + 1 : -1;
}

// The result tells a real zero from a missing value: on false, Value is reset to 0 and the matrix
// is not touched.
bool TExportReflector::GetPreColData(int Idx, Currency &Value) const
{
    const int col = PreValueCol(Idx);
    Value = col >= 0 && FHasData ? Data(col, 0) : Currency();
    return col >= 0 && FHasData;
}

bool TExportReflector::GetPostColData(int Idx, Currency &Value) const
{
    const int col = PostValueCol(Idx);
    Value = col >= 0 && FHasData ? Data(col, 0) : Currency();
    return col >= 0 && FHasData;
}

bool TExportReflector::GetStdColData(int Group, int Sub, Currency &Value) const
{
    const int col = StdValueCol(Group, Sub);
    Value = col >= 0 && FHasData ? Data(col, Sub) : Currency();
    return col >= 0 && FHasData;
}

bool TExportReflector::GetPreColStringData(int Idx, QString &Text) const
{
    const int col = PreValueCol(Idx);
    if (col < 0 || !FHasData) {
        Text.clear();
        return false;
    }
    return GetStringData(Text, col, 0);
}

bool TExportReflector::GetPostColStringData(int Idx, QString &Text) const
{
    const int col = PostValueCol(Idx);
    if (col < 0 || !FHasData) {
        Text.clear();
        return false;
    }
    return GetStringData(Text, col, 0);
}

bool TExportReflector::GetStdColStringData(int Group, int Sub, QString &Text) const
{
    const int col = StdValueCol(Group, Sub);
    if (col < 0 || !FHasData) {
        Text.clear();
        return false;
    }
    return GetStringData(Text, col, Sub);
}

bool TExportReflector::GetPreColColor(int Idx, TColor &Color) const
{
    const int col = PreValueCol(Idx);
    Color = col >= 0 && FHasData ? DataTextColors(col, 0) : TColor(0);
    return col >= 0 && FHasData;
}

bool TExportReflector::GetPostColColor(int Idx, TColor &Color) const
{
    const int col = PostValueCol(Idx);
    Color = col >= 0 && FHasData ? DataTextColors(col, 0) : TColor(0);
    return col >= 0 && FHasData;
}

bool TExportReflector::GetStdColColor(int Group, int Sub, TColor &Color) const
{
    const int col = StdValueCol(Group, Sub);
    Color = col >= 0 && FHasData ? DataTextColors(col, Sub) : TColor(0);
    return col >= 0 && FHasData;
}

// Uses Idx where the value getter uses Idx + 1, because types sit one column to the left. An index
// outside the group gives dtCost, whereas a valid one without data gives dtNone.
TTypeEcoData TExportReflector::GetPreColDataType(int Idx) const
{
    return PreValueCol(Idx) >= 0 ? DataType(Idx, 0) : dtCost;
}

TTypeEcoData TExportReflector::GetStdColDataType(int Group, int Sub) const
{
    const int col = StdValueCol(Group, Sub);
    return col >= 0 ? DataType(col - 1, Sub) : dtCost;
}

TTypeEcoData TExportReflector::GetPostColDataType(int Idx) const
{
    const int col = PostValueCol(Idx);
    return col >= 0 ? DataType(col - 1, 0) : dtCost;
}

// Kinds come from the project's item and not from the cell matrix, so they do not depend on
// FHasData.
TItemKind TExportReflector::GetPreColDataKind(int Idx) const
{
    return PreValueCol(Idx) >= 0 ? GetDataKind(Idx, 0) : ikNONE;
}

TItemKind TExportReflector::GetStdColDataKind(int Group, int Sub) const
{
    const int col = StdValueCol(Group, Sub);
    return col >= 0 ? GetDataKind(col - 1, Sub) : ikNONE;
}

// Takes an item the caller already has, so a loop over many columns can call DataItem once instead
// of searching the project for each cell. A null item gives ikNONE.
TItemKind TExportReflector::GetStdColDataKind(int Group, int Sub, TKvorObject *Item) const
{
    const int col = StdValueCol(Group, Sub);
    return col >= 0 ? DataKindOf(Item, col - 1, Sub) : ikNONE;
}

TItemKind TExportReflector::GetPostColDataKind(int Idx) const
{
    const int col = PostValueCol(Idx);
    return col >= 0 ? GetDataKind(col - 1, 0) : ikNONE;
}

// ---- names ----

void TExportReflector::SetName(const QString &Value)
{
    if (FNameList.empty())
        FNameList.emplace_back(QString(), TColor(0));
    if (FNameList.front().first != Value)
        FNameList.front().first = Value;
}

QString TExportReflector::Names(int Idx) const
{
    const size_t i = size_t(std::max(0, Idx));
    return i < FNameList.size() ? FNameList[i].first : QString();
}

// Grows the list as needed and fills the gap with blank entries: index 3 on an empty list makes
// four, the first three unnamed.
void TExportReflector::SetNames(int Idx, const QString &Value)
{
    KVOR_ASSERT(Idx >= 0, "TExportReflector.DoSetNames");
    if (size_t(Idx) >= FNameList.size())
        FNameList.resize(size_t(Idx) + 1, {QString(), TColor(0)});
    FNameList[size_t(Idx)].first = Value;
}

TColor TExportReflector::TextColors(int Idx) const
{
    const size_t i = size_t(std::max(0, Idx));
    return i < FNameList.size() ? FNameList[i].second : TColor(0);
}

// Unlike SetNames this can extend the list by just one entry, and asserts on an index further out.
// A negative index is taken as 0.
void TExportReflector::SetTextColors(int Idx, TColor Color)
{
    const size_t i = size_t(std::max(0, Idx));
    KVOR_ASSERT(i <= FNameList.size(), "TExportReflector.SetTextColors");
    if (i == FNameList.size())
        FNameList.emplace_back(QString(), TColor(0));
    FNameList[i].second = ColorToRGB(Color);
}

void TExportReflector::SetTextColor(TColor Value)
{
    SetTextColors(0, Value);
}

// Checks both the owner's current count and the stored size, since the count may have changed
// after the constructor sized the vector.
TFontStyles TExportReflector::NameStyles(int Column) const
{
    return Column >= 0 && Column < FixedCols() && size_t(Column) < FNameStyles.size() ? FNameStyles[size_t(Column)]
                                                                                    : TFontStyles();
}

void TExportReflector::SetNameStyles(int Column, TFontStyles Styles)
{
    if (Column < 0 || Column >= FixedCols())
        return;
    if (FNameStyles.size() <= size_t(Column))
        FNameStyles.resize(size_t(Column) + 1);
    FNameStyles[size_t(Column)] = Styles;
}

// ---- TExportMaster -------------------------------------------------------------------

TExportMaster::TExportMaster(TExportRowsOwner *AOwner) : FOwner(AOwner) {}

TExportMaster::~TExportMaster() = default;

// The pointer is borrowed, as the master keeps ownership; an index outside the list gives null.
TExportReflector *TExportMaster::GetReflectors(int Ndx) const
{
    return Ndx >= 0 && Ndx < Count() ? FList[size_t(Ndx)].get() : nullptr;
}

// Returns null and leaves the list alone if the factory makes nothing. Otherwise the returned
// pointer stays valid as the list grows, because only the owning pointers move.
TExportReflector *TExportMaster::AddExport()
{
    std::unique_ptr<TExportReflector> row = CreateReflector();
    if (!row)
        return nullptr;
    FList.push_back(std::move(row));
    return FList.back().get();
}

void TExportMaster::DoFillExportList()
{
    if (OnFillExportList)
        OnFillExportList(this);
}

// An assigned FReflectorClass takes precedence, which lets the list hold derived reflectors; the
// plain type is the fallback.
std::unique_ptr<TExportReflector> TExportMaster::CreateReflector()
{
    if (FReflectorClass)
        return FReflectorClass(this);
    return std::make_unique<TExportReflector>(this);
}
