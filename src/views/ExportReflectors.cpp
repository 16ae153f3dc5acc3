/*
 * Stores the rows of an export table in memory, one object per row, for later layout. A master
 * creates rows of its own dimensions and owns them; the caller fills them through the returned
 * pointer. Within a row the values, types and colours lie in three flat arrays of equal size, all
 * addressed through Slot, so SetHasData(true) must come before any of them is read or written.
 */
#include "views/ExportReflectors.h"

#include "core/Exceptions.h"

#include <algorithm>

// ---- TExportReflector ----------------------------------------------------------------

TExportReflector::TExportReflector(int StdCols, int ColsInPeriod, int FixedCols)
    : FStdCols(std::max(0, StdCols)), FColsInPeriod(std::max(1, ColsInPeriod)), FFixedCols(std::max(0, FixedCols))
{
}

TExportReflector::~TExportReflector() = default;

// Repeating the current value does nothing, so a second true keeps the data already written. Going
// through false discards it, and the next true starts from the defaults.
void TExportReflector::SetHasData(bool Value)
{
    if (Value == FHasData)
        return;
    FHasData = Value;
    if (Value) {
        // Period numbers 0 .. StdCols, each with its sub-columns.
        const size_t n = size_t(FStdCols + 1) * size_t(FColsInPeriod);
        FData.assign(n, Currency());
        FTypes.assign(n, dtNone);
        FColors.assign(n, clWindowText);
    } else {
        FData.clear();
        FTypes.clear();
        FColors.clear();
    }
}

QString TExportReflector::Names(int Idx) const
{
    return Idx >= 0 && Idx < NameCount() ? FNames[size_t(Idx)] : QString();
}

// Names are not tied to the number of fixed columns; the index may run from 0 to 255. Writing past
// the end fills the gap with empty texts: index 3 in an empty row makes four names.
void TExportReflector::SetNames(int Idx, const QString &Value)
{
    KVOR_ASSERT(Idx >= 0 && Idx < 256, "TExportReflector.SetNames");
    if (Idx >= NameCount())
        FNames.resize(size_t(Idx) + 1);
    FNames[size_t(Idx)] = Value;
}

void TExportReflector::SetNameStyles(int Column, TFontStyles Styles)
{
    if (Column < 0 || Column >= FFixedCols)
        return;
    // Sized on the first style set, so a row without styles holds no array and NameStyles answers
    // with the default.
    if (FNameStyles.size() < size_t(FFixedCols))
        FNameStyles.resize(size_t(FFixedCols));
    FNameStyles[size_t(Column)] = Styles;
}

TFontStyles TExportReflector::NameStyles(int Column) const
{
    return Column >= 0 && size_t(Column) < FNameStyles.size() ? FNameStyles[size_t(Column)] : TFontStyles();
}

// Periods lie one after another: with 2 sub-columns, period 3 and sub-column 1 give 3 * 2 + 1 = 7.
// Sub-columns are checked on their own because sub-column 2 would give 8, the first slot of period
// 4. A row without data throws as well, since its arrays are empty.
size_t TExportReflector::Slot(int Period, int SubCol, const char *Place) const
{
    if (!FHasData || Period < 0 || Period > FStdCols || SubCol < 0 || SubCol >= FColsInPeriod)
        throw EAssertionFailed(QStringLiteral("Assertion failed: %1 (%2, %3)")
                                   .arg(QString::fromUtf8(Place))
                                   .arg(Period)
                                   .arg(SubCol));
    return size_t(Period) * size_t(FColsInPeriod) + size_t(SubCol);
}

void TExportReflector::SetData(Currency Value, int Period, int SubCol)
{
    FData[Slot(Period, SubCol, "TExportReflector.SetData")] = Value;
}

Currency TExportReflector::Data(int Period, int SubCol) const
{
    return FData[Slot(Period, SubCol, "TExportReflector.Data")];
}

// Index is used as given, with no shift to the period numbers of the values. With 2 sub-columns,
// the value of period 3 starts at slot 6 and its type, written under 2, at slot 4.
void TExportReflector::SetDataType(TTypeEcoData Type, int Index, int SubCol)
{
    FTypes[Slot(Index, SubCol, "TExportReflector.SetDataType")] = Type;
}

TTypeEcoData TExportReflector::DataType(int Index, int SubCol) const
{
    return FTypes[Slot(Index, SubCol, "TExportReflector.DataType")];
}

void TExportReflector::SetDataTextColors(int Period, int SubCol, TColor Color)
{
    FColors[Slot(Period, SubCol, "TExportReflector.SetDataTextColors")] = Color;
}

TColor TExportReflector::DataTextColors(int Period, int SubCol) const
{
    return FColors[Slot(Period, SubCol, "TExportReflector.DataTextColors")];
}

// ---- TExportMaster -------------------------------------------------------------------

TExportMaster::TExportMaster(int StdCols, int ColsInPeriod, int FixedCols)
    : FStdCols(StdCols), FColsInPeriod(ColsInPeriod), FFixedCols(FixedCols)
{
}

TExportMaster::~TExportMaster() = default;

// The row still belongs to the master and the pointer is good until Clear or the master's end.
// Adding rows does not move it, as the list holds pointers to the rows.
TExportReflector *TExportMaster::GetReflectors(int Ndx) const
{
    return Ndx >= 0 && Ndx < Count() ? FList[size_t(Ndx)].get() : nullptr;
}

TExportReflector *TExportMaster::AddExport()
{
    std::unique_ptr<TExportReflector> row = CreateReflector();
    // A failed creation adds nothing, so Count stays the same and the list holds no null rows.
    if (!row)
        return nullptr;
    FList.push_back(std::move(row));
    return FList.back().get();
}

// The master passes its dimensions on unchecked and the row corrects them: with 0 columns per
// period the master reports 0 but its rows have 1.
std::unique_ptr<TExportReflector> TExportMaster::CreateReflector()
{
    return std::make_unique<TExportReflector>(FStdCols, FColsInPeriod, FFixedCols);
}
