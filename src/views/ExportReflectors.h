#pragma once
// Export masters and export reflectors: what a grid window writes its rows
// into before an export manager lays them out in a document table or a sheet.
// A master is one band of a table (fixed rows, body or footer) and holds its
// rows in order; an export reflector is one row: its keys, level, names, name
// styles, text colour and, per period number and sub-column, a value, a data
// type and a text colour.
//
// Period numbers count from 1 for values and colours and from 0 for data
// types (the windows write the type of period N under N - 1); both run up to
// the row's number of standard columns. Sub-columns run below the columns per
// period. Anything outside is a programming error, raised as such.

#include "core/KvorItems.h"
#include "views/Reflectors.h"

#include <QString>

#include <memory>
#include <vector>

class TExportReflector
{
public:
    // StdCols: number of periods; ColsInPeriod: sub-columns per period;
    // FixedCols: number of name columns.
    TExportReflector(int StdCols, int ColsInPeriod, int FixedCols);
    virtual ~TExportReflector();
    TExportReflector(const TExportReflector &) = delete;
    TExportReflector &operator=(const TExportReflector &) = delete;

    int StdCols() const { return FStdCols; }
    int ColsInPeriod() const { return FColsInPeriod; }
    int FixedCols() const { return FFixedCols; }

    // Setting it true allocates the period data (all zero, dtNone, default colour).
    bool HasData() const { return FHasData; }
    void SetHasData(bool Value);

    qint16 FamilyNo() const { return FFamilyNo; }
    void SetFamilyNo(qint16 Value) { FFamilyNo = Value; }
    qint16 GroupNo() const { return FGroupNo; }
    void SetGroupNo(qint16 Value) { FGroupNo = Value; }
    qint16 IdentNo() const { return FIdentNo; }
    void SetIdentNo(qint16 Value) { FIdentNo = Value; }
    // Negative levels are stored as 0.
    int Level() const { return FLevel; }
    void SetLevel(int Value) { FLevel = Value < 0 ? 0 : Value; }

    // The row's name texts: name 0 is the row's name, the next ones the texts
    // of the further fixed columns. Reading past the end gives an empty text.
    QString Names(int Idx) const;
    void SetNames(int Idx, const QString &Value);
    int NameCount() const { return int(FNames.size()); }

    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value) { FTextColor = Value; }
    // Ignored outside the fixed columns.
    void SetNameStyles(int Column, TFontStyles Styles);
    TFontStyles NameStyles(int Column) const;

    void SetData(Currency Value, int Period, int SubCol);
    Currency Data(int Period, int SubCol) const;
    void SetDataType(TTypeEcoData Type, int Index, int SubCol);
    TTypeEcoData DataType(int Index, int SubCol) const;
    void SetDataTextColors(int Period, int SubCol, TColor Color);
    TColor DataTextColors(int Period, int SubCol) const;

private:
    size_t Slot(int Period, int SubCol, const char *Place) const;

    int FStdCols;
    int FColsInPeriod;
    int FFixedCols;
    bool FHasData = false;
    qint16 FFamilyNo = 0;
    qint16 FGroupNo = 0;
    qint16 FIdentNo = 0;
    int FLevel = 0;
    std::vector<QString> FNames;
    TColor FTextColor = clWindowText;
    std::vector<TFontStyles> FNameStyles;
    std::vector<Currency> FData;
    std::vector<TTypeEcoData> FTypes;
    std::vector<TColor> FColors;
};

class TExportMaster
{
public:
    TExportMaster(int StdCols, int ColsInPeriod, int FixedCols);
    virtual ~TExportMaster();
    TExportMaster(const TExportMaster &) = delete;
    TExportMaster &operator=(const TExportMaster &) = delete;

    int Count() const { return int(FList.size()); }
    // Null outside the list.
    TExportReflector *GetReflectors(int Ndx) const;
    // A new row of the master's reflector class, owned by the master; null
    // when none could be made.
    TExportReflector *AddExport();
    void Clear() { FList.clear(); }

    int StdCols() const { return FStdCols; }
    int ColsInPeriod() const { return FColsInPeriod; }
    int FixedCols() const { return FFixedCols; }

protected:
    // The row class of the master; export managers with rows of their own override it.
    virtual std::unique_ptr<TExportReflector> CreateReflector();

private:
    int FStdCols;
    int FColsInPeriod;
    int FFixedCols;
    std::vector<std::unique_ptr<TExportReflector>> FList;
};
