#pragma once
// Export masters and export reflectors: what a window writes its rows into
// before an export manager lays them out in a document table or a sheet. A
// master is one band of a table (fixed rows, body or footer) and holds its
// rows in order; an export reflector is one row: its keys, level, names, name
// styles and colours and a matrix of cells, each with a value, a data type, a
// text colour and font styles.
//
// A row knows nothing of the layout itself: it asks its master, which asks
// the manager that owns it (TExportRowsOwner), for the column counts, the
// period range, the look-up window and the totals shown. The matrix has the
// columns 0 .. StdColsLimit and the sub-columns 0 .. ColsInPeriod - 1.
//
// Columns are numbered so that values, texts and colours stand one column
// above their data types and kinds: the windows write the value of period n
// under n and its type under n - 1, and the group readers below (pre-columns,
// standard groups, post-columns) follow that. Anything outside the matrix is
// a programming error, raised naming the operation.

#include "core/Currency.h"
#include "core/DateSerials.h"
#include "core/ExportInfos.h"
#include "core/KvorItems.h"
#include "core/KvorObjects.h"

#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class TExportMaster;

// The manager as the rows of its masters see it.
class TExportRowsOwner
{
public:
    virtual ~TExportRowsOwner() = default;

    virtual int ColsInPeriod() const = 0;
    virtual int ColCount() const = 0;
    virtual int FixedCols() const = 0;
    virtual int PreCols() const = 0;
    virtual int PostCols() const = 0;
    virtual int StdCols() const = 0;
    virtual int StdSubCols() const = 0;
    // The highest period index of the exported window.
    virtual int GetRange() const = 0;
    virtual TTimeType GetTimeType() const = 0;
    virtual int LookUpStartIndex() const = 0;
    virtual int LookUpStopIndex() const = 0;
    virtual int LookUpStep() const = 0;
    // The date of period Index (the day after it ends).
    virtual TDateTime GetDate(int Index) const = 0;
    virtual bool ShouldShowYearTotal() const = 0;
    virtual bool ShouldShowTotal() const = 0;
    // The variant the rows came from; null when not known.
    virtual TKvorObject *GetProject() const = 0;
};

// One cell of a row: untouched (the integer 0 it is created with), a money
// value (after SetData) or a text (after SetStringData).
struct TDataRec {
    TFontStyles VStyle;
    std::variant<qint32, Currency, QString> Value;
};

class TExportReflector
{
public:
    // The row sizes its matrix from what its master's manager answers.
    explicit TExportReflector(TExportMaster *AOwner);
    virtual ~TExportReflector();
    TExportReflector(const TExportReflector &) = delete;
    TExportReflector &operator=(const TExportReflector &) = delete;

    TExportMaster *Owner() const { return FOwner; }
    // The manager above the master; null without one.
    TExportRowsOwner *Manager() const;

    // ---- the layout, as the manager answers it (0 without manager) ----
    int ColsInPeriod() const;
    int ColCount() const;
    int FixedCols() const;
    int PreCols() const;
    int StdCols() const;
    int PostCols() const;
    int StdSubCols() const;
    bool ShouldShowYearTotal() const;
    bool ShouldShowTotal() const;

    // ---- operations introduced, in the class's own order ----
    // The number of cells and the highest column number of the matrix for
    // the manager's period range, its totals and its look-up window.
    virtual void CalcStdColsLimit(int &CellCount, int &Limit) const;
    // False (and an empty text) when the cell could not be read.
    virtual bool GetStringData(QString &Text, int I, int J) const;
    // The cell becomes a text cell; an empty text is stored as empty.
    virtual bool SetStringData(const QString &Text, int I, int J);
    // Group readers: false and a zero value, an empty text or colour 0 for
    // an index outside the group or a row without data.
    virtual bool GetPreColData(int Idx, Currency &Value) const;
    virtual bool GetPostColData(int Idx, Currency &Value) const;
    virtual bool GetStdColData(int Group, int Sub, Currency &Value) const;
    virtual bool GetPreColStringData(int Idx, QString &Text) const;
    virtual bool GetPostColStringData(int Idx, QString &Text) const;
    virtual bool GetStdColStringData(int Group, int Sub, QString &Text) const;
    virtual bool GetPreColColor(int Idx, TColor &Color) const;
    virtual bool GetPostColColor(int Idx, TColor &Color) const;
    virtual bool GetStdColColor(int Group, int Sub, TColor &Color) const;
    virtual void SetDataType(TTypeEcoData Type, int I, int J);
    // dtNone for a row without data.
    virtual TTypeEcoData DataType(int I, int J) const;
    virtual TColor DataTextColors(int I, int J) const;
    // Stored as RGB: system colours are converted.
    virtual void SetDataTextColors(int I, int J, TColor Color);

    // ---- inherited operations answered here ----
    // The money value of a cell: a text cell is read as a number (0 when it
    // is not one), an untouched cell as its integer.
    virtual Currency Data(int I, int J) const;
    // The cell becomes a money cell.
    virtual void SetData(Currency Value, int I, int J);
    QString GetName() const { return Names(0); }
    void SetName(const QString &Value);
    // Entry Idx of the name list (a negative index reads entry 0; past the
    // end an empty text). Setting fills the list up with empty entries.
    QString Names(int Idx) const;
    void SetNames(int Idx, const QString &Value);
    int NameCount() const { return int(FNameList.size()); }
    qint16 FamilyNo() const { return FFamilyNo; }
    void SetFamilyNo(qint16 Value) { FFamilyNo = Value; }
    qint16 GroupNo() const { return FGroupNo; }
    void SetGroupNo(qint16 Value) { FGroupNo = Value; }
    qint16 IdentNo() const { return FIdentNo; }
    void SetIdentNo(qint16 Value) { FIdentNo = Value; }

    // ---- the rest of the row ----
    // Switching it off frees the cells; switching it on sizes them anew.
    bool HasData() const { return FHasData; }
    void SetHasData(bool Value);
    // Negative levels are stored as 0.
    int Level() const { return FLevel; }
    void SetLevel(int Value) { FLevel = Value < 0 ? 0 : Value; }
    int StdColsLimit() const { return FStdColsLimit; }

    // The colour of name Idx (a negative index means 0; 0 past the end).
    // Setting appends an entry when Idx is the number of entries.
    TColor TextColors(int Idx) const;
    void SetTextColors(int Idx, TColor Color);
    TColor TextColor() const { return TextColors(0); }
    void SetTextColor(TColor Value);
    // Rows keep no styles per name text: always empty, writes ignored.
    TFontStyles TextStyles(int) const { return {}; }
    void SetTextStyles(int, TFontStyles) {}
    // Within the fixed columns only: no styles outside, writes ignored.
    TFontStyles NameStyles(int Column) const;
    void SetNameStyles(int Column, TFontStyles Styles);
    TFontStyles DataTextStyles(int I, int J) const;
    void SetDataTextStyles(int I, int J, TFontStyles Styles);

    // The kind of the values of cell (I, J) as the row's item in the
    // manager's variant tells it; ikNONE without variant or item.
    TItemKind GetDataKind(int I, int J) const;
    // The row's item in the manager's variant, null without variant or item.
    TKvorObject *DataItem() const;
    // GetDataKind for many cells of a row, its item (DataItem) found once:
    // valid while the variant keeps its rows.
    static TItemKind DataKindOf(TKvorObject *Item, int I, int J);
    // The data type of pre-column Idx and standard cell (Group, Sub); dtCost
    // outside the group.
    TTypeEcoData GetPreColDataType(int Idx) const;
    TTypeEcoData GetStdColDataType(int Group, int Sub) const;
    TTypeEcoData GetPostColDataType(int Idx) const;
    // The kinds of the same cells; ikNONE outside the group.
    TItemKind GetPreColDataKind(int Idx) const;
    TItemKind GetStdColDataKind(int Group, int Sub) const;
    TItemKind GetStdColDataKind(int Group, int Sub, TKvorObject *Item) const;
    TItemKind GetPostColDataKind(int Idx) const;

private:
    // The entry of cell (I, J); raises naming Place when there is none.
    size_t Slot(int I, int J, const char *Place) const;
    // Within the matrix (no raising).
    bool InMatrix(int I, int J) const;
    // The sub-column limit the matrix was sized for.
    void SizeCells();
    // The data type that belongs to the value in cell (I, J).
    TTypeEcoData ValueType(int I, int J) const;
    // Column numbers of the value cells of each group; -1 outside the group.
    int PreValueCol(int Idx) const;
    int PostValueCol(int Idx) const;
    int StdValueCol(int Group, int Sub) const;
    // The number of year blocks the look-up window spans.
    int YearBlocks() const;

    TExportMaster *FOwner;
    qint16 FFamilyNo = 0;
    qint16 FGroupNo = 0;
    qint16 FIdentNo = 0;
    int FLevel = 0;
    std::vector<TDataRec> FData;
    std::vector<TTypeEcoData> FTypes;
    std::vector<TColor> FDataTextColors;
    std::vector<TFontStyles> FNameStyles;
    // The name texts with their colours.
    std::vector<std::pair<QString, TColor>> FNameList;
    bool FHasData = false;
    int FStdColsLimit = 0;
    int FColsInPeriod = 0;
};

class TExportMaster
{
public:
    // Owner: the manager the rows ask their questions; may be null.
    explicit TExportMaster(TExportRowsOwner *AOwner);
    virtual ~TExportMaster();
    TExportMaster(const TExportMaster &) = delete;
    TExportMaster &operator=(const TExportMaster &) = delete;

    TExportRowsOwner *Owner() const { return FOwner; }
    int Count() const { return int(FList.size()); }
    // Null outside the list.
    TExportReflector *GetReflectors(int Ndx) const;
    TExportReflector *Reflectors(int Ndx) const { return GetReflectors(Ndx); }
    // A new row of the master's reflector class, owned by the master and put
    // last; null when none could be made.
    TExportReflector *AddExport();
    void Clear() { FList.clear(); }

    // The fill step: raises OnFillExportList with the master.
    void DoFillExportList();
    TExportNotifyEvent OnFillExportList;

    // The class of the rows AddExport makes (none: the master's own).
    using TExportReflectorClass = std::function<std::unique_ptr<TExportReflector>(TExportMaster *)>;
    void SetReflectorClass(TExportReflectorClass Value) { FReflectorClass = std::move(Value); }

protected:
    // The row class of the master; masters with rows of their own override it.
    virtual std::unique_ptr<TExportReflector> CreateReflector();

private:
    TExportRowsOwner *FOwner;
    std::vector<std::unique_ptr<TExportReflector>> FList;
    TExportReflectorClass FReflectorClass;
};
