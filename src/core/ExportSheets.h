#pragma once
// The worksheet model every spreadsheet export writes through: a sheet, the
// cells it hands out and rectangular ranges of cells. A back end derives its
// sheet from TCustomSheet and its cells from TxlCellObject; the base gives
// ranges, enumeration, multi-cell values, borders, merges, the client area
// and the gutter on top of any sheet that can make cells.
//
// A cell is a proxy: each operation calls the event the back end's sheet
// installs on it (a back end may override the operation instead), and an
// operation without an event does nothing or answers a fixed default.
//
// Rows and columns are 1-based sheet coordinates and plain int everywhere: an
// XLSX sheet has 16,384 columns and 1,048,576 rows, more than any byte-sized
// index can hold. A sheet owns the cells it hands out (a cell pointer is valid
// while its sheet lives); ranges and enumerators belong to whoever asked.

#include "core/FlagSets.h"
#include "core/SheetHelpers.h"
#include "core/TemplateLists.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class TCustomSheet;
class TxlCellObject;
class IxlCellsRange;

// The last column and row a sheet can address.
inline constexpr int kMaxSheetCol = 16384;
inline constexpr int kMaxSheetRow = 1048576;
// The largest width or height a sheet column or row can take.
inline constexpr int kMaxSheetColWidth = 0xFFFF;
// The longest sheet name a workbook accepts.
inline constexpr int kMaxSheetNameLength = 31;

enum TxlCellType : quint8 {
    ctxlUnknown,   // no type, or differing over a range
    ctxlVariant,   // a number or another value that is not text
    ctxlString,
};
enum TxlHorzAlignment : quint8 { xlhaDefault, xlhaLeft, xlhaRight, xlhaJustified, xlhaCentered };
enum TxlVertAlignment : quint8 { xlvaTop, xlvaBottom, xlvaCentered };
enum TxlBorder : quint8 {
    xlbLeft, xlbTop, xlbRight, xlbBottom, xlbInsideHorz, xlbInsideVert, xlbDiagDn, xlbDiagUp,
};
// One byte, bit n for the border of ordinal n.
using TxlBorders = TFlagSet<TxlBorder, 8, 1>;
enum TxlBorderWidth : quint8 { xlbwNone, xlbwHairline, xlbwThin, xlbwMedium, xlbwThick };
enum TxlLineStyle : quint8 {
    xllsNone, xllsContinuous, xllsDash, xllsDashDot, xllsDashDotDot, xllsDot, xllsDouble, xllsSlantDashDot,
};
// A set of columns.
using TxlColumnIndices = std::set<int>;

// An array value of a range of cells: one or two dimensions, each with its
// own bounds (a range's value keeps the sheet addresses as its bounds), the
// elements row by row. A one-dimensional QVariantList counts as an array with
// the low bound 0.
struct TxlVariantArray {
    int Dims = 1;
    int Low1 = 0;
    int High1 = -1;
    int Low2 = 0;
    int High2 = -1;
    QVariantList Items;

    static TxlVariantArray OneDim(const QVariantList &Items, int Low = 0);
    // An array of empty variants.
    static TxlVariantArray TwoDim(int Low1, int High1, int Low2, int High2);
    int Count1() const { return High1 - Low1 + 1; }
    int Count2() const { return Dims == 2 ? High2 - Low2 + 1 : 1; }
    QVariant At(int I) const;
    QVariant At(int I, int J) const;
    void Set(int I, int J, const QVariant &Value);
    bool operator==(const TxlVariantArray &) const = default;
};
Q_DECLARE_METATYPE(TxlVariantArray)

// ---- cells and ranges ---------------------------------------------------------

// One cell of a sheet, or every cell of a range.
class IxlCellObject
{
public:
    virtual ~IxlCellObject() = default;
    virtual TxlCellType GetCellType() = 0;
    virtual void SetCellType(TxlCellType Value) = 0;
    virtual QVariant GetAsVariant() = 0;
    virtual void SetAsVariant(const QVariant &Value) = 0;
    virtual QString GetAsString() = 0;
    virtual void SetAsString(const QString &Value) = 0;
    virtual double GetAsFloat() = 0;
    virtual void SetAsFloat(double Value) = 0;
    virtual int GetAsInteger() = 0;
    virtual void SetAsInteger(int Value) = 0;
    virtual int GetPrecision() = 0;
    virtual void SetPrecision(int Value) = 0;
    virtual TxlHorzAlignment GetHorzAlignment() = 0;
    virtual void SetHorzAlignment(TxlHorzAlignment Value) = 0;
    virtual TxlVertAlignment GetVertAlignment() = 0;
    virtual void SetVertAlignment(TxlVertAlignment Value) = 0;
    virtual TxlBorderWidth GetBorderWidths(TxlBorder Border) = 0;
    virtual void SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value) = 0;
    virtual TxlLineStyle GetBorderStyle(TxlBorder Border) = 0;
    virtual void SetBorderStyle(TxlBorders Borders, TxlLineStyle Value) = 0;
    virtual bool GetWordWrap() = 0;
    virtual void SetWordWrap(bool Value) = 0;
    // Text orientation in the terms of the back end's engine.
    virtual int GetOrientation() = 0;
    virtual void SetOrientation(int Value) = 0;
    // The number format.
    virtual QString GetFormatString() = 0;
    virtual void SetFormatString(const QString &Value) = 0;
    // Adds Value indent steps.
    virtual void InsertIndent(int Value) = 0;
    virtual void SetFontBold(bool Bold) = 0;
    virtual void SetFontSize(int Size) = 0;
};

// Walks the rows or the columns of a range, each as a range of its own.
class TxlCellsRangeEnumRanges
{
public:
    virtual ~TxlCellsRangeEnumRanges();
    virtual bool MoveNext() = 0;
    IxlCellsRange *Current() const { return m_Current.get(); }

protected:
    std::unique_ptr<IxlCellsRange> m_Current;
};

// Walks the cells of a range: row by row from the top, left to right in a row;
// an address the sheet has no cell for is skipped.
class TxlCellsRangeEnumCells
{
public:
    virtual ~TxlCellsRangeEnumCells() = default;
    virtual bool MoveNext() = 0;
    IxlCellObject *Current() const { return m_Current; }

protected:
    IxlCellObject *m_Current = nullptr;
};

// A rectangle of cells of a sheet. Relative addresses count from 1 at the
// range's top-left cell; no address is checked against the range.
class IxlCellsRange : public IxlCellObject
{
public:
    virtual TxlCellRect GetContainingRect() = 0;
    virtual IxlCellObject *CellRel(int iRow, int iCol) = 0;
    virtual IxlCellObject *CellAbs(int iRow, int iCol) = 0;
    virtual std::unique_ptr<IxlCellsRange> RectRel(const TxlCellRect &r) = 0;
    virtual std::unique_ptr<IxlCellsRange> RectAbs(const TxlCellRect &r) = 0;
    virtual std::unique_ptr<TxlCellsRangeEnumCells> Cells() = 0;
    virtual std::unique_ptr<TxlCellsRangeEnumRanges> Rows() = 0;
    virtual std::unique_ptr<TxlCellsRangeEnumRanges> Columns() = 0;
    virtual void SetBordersAtOnce(TxlBorders Borders, TxlLineStyle VStyle, TxlBorderWidth VWidth) = 0;
    virtual int GetCellsCount() = 0;
    virtual bool IsEmpty() = 0;
};

// The events a back end's sheet installs on its cells: the sheet, the cell,
// then the value (which a reading handler changes).
template <typename T>
using TxlGetCellEvent = std::function<void(TCustomSheet *Sender, TxlCellObject *Source, T &Value)>;
template <typename T>
using TxlSetCellEvent = std::function<void(TCustomSheet *Sender, TxlCellObject *Source, T Value)>;
using TxlSetGetTypeEvent = TxlGetCellEvent<TxlCellType>;
using TxlGetStringValueEvent = TxlGetCellEvent<QString>;
using TxlSetStringValueEvent = TxlSetCellEvent<const QString &>;
using TxlGetVariantValueEvent = TxlGetCellEvent<QVariant>;
using TxlSetVariantValueEvent = TxlSetCellEvent<const QVariant &>;
using TxlGetFloatValueEvent = TxlGetCellEvent<double>;
using TxlSetFloatValueEvent = TxlSetCellEvent<double>;
using TxlGetIntValueEvent = TxlGetCellEvent<int>;
using TxlSetIntValueEvent = TxlSetCellEvent<int>;
using TxlGetHAlignEvent = TxlGetCellEvent<TxlHorzAlignment>;
using TxlSetHAlignEvent = TxlSetCellEvent<TxlHorzAlignment>;
using TxlGetVAlignEvent = TxlGetCellEvent<TxlVertAlignment>;
using TxlSetVAlignEvent = TxlSetCellEvent<TxlVertAlignment>;
using TxlGetBoolEvent = TxlGetCellEvent<bool>;
using TxlSetBoolEvent = TxlSetCellEvent<bool>;
using TxlGetBWEvent = std::function<void(TCustomSheet *Sender, TxlCellObject *Source, TxlBorder Border,
                                         TxlBorderWidth &Value)>;
using TxlSetBWEvent = std::function<void(TCustomSheet *Sender, TxlCellObject *Source, TxlBorders Borders,
                                         TxlBorderWidth Value)>;
using TxlGetBLEvent = std::function<void(TCustomSheet *Sender, TxlCellObject *Source, TxlBorder Border,
                                         TxlLineStyle &Value)>;
using TxlSetBLEvent = std::function<void(TCustomSheet *Sender, TxlCellObject *Source, TxlBorders Borders,
                                         TxlLineStyle Value)>;

// The cell a back end's sheet makes: it forwards every operation to its event.
// The type set through SetCellType and the precision live in the cell object.
class TxlCellObject : public IxlCellObject
{
public:
    // Cell is the back end's handle of the engine cell.
    explicit TxlCellObject(TCustomSheet *AOwner, const QVariant &ACell = QVariant());
    TxlCellObject(const TxlCellObject &) = delete;
    TxlCellObject &operator=(const TxlCellObject &) = delete;

    TCustomSheet *Owner() const { return m_pOwner; }
    const QVariant &CellObject() const { return m_pCell; }

    TxlCellType GetCellType() override;
    void SetCellType(TxlCellType Value) override;
    QVariant GetAsVariant() override;
    void SetAsVariant(const QVariant &Value) override;
    QString GetAsString() override;
    void SetAsString(const QString &Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    int GetAsInteger() override;
    void SetAsInteger(int Value) override;
    int GetPrecision() override { return m_nPrecision; }
    void SetPrecision(int Value) override { m_nPrecision = Value; }
    TxlHorzAlignment GetHorzAlignment() override;
    void SetHorzAlignment(TxlHorzAlignment Value) override;
    TxlVertAlignment GetVertAlignment() override;
    void SetVertAlignment(TxlVertAlignment Value) override;
    TxlBorderWidth GetBorderWidths(TxlBorder Border) override;
    void SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value) override;
    TxlLineStyle GetBorderStyle(TxlBorder Border) override;
    void SetBorderStyle(TxlBorders Borders, TxlLineStyle Value) override;
    bool GetWordWrap() override;
    void SetWordWrap(bool Value) override;
    int GetOrientation() override;
    void SetOrientation(int Value) override;
    QString GetFormatString() override;
    void SetFormatString(const QString &Value) override;
    void InsertIndent(int Value) override;

    TxlSetGetTypeEvent OnGetCellType;
    TxlSetGetTypeEvent OnSetCellType;
    TxlGetStringValueEvent OnGetAsString;
    TxlSetStringValueEvent OnSetAsString;
    TxlGetVariantValueEvent OnGetAsVariant;
    TxlSetVariantValueEvent OnSetAsVariant;
    TxlGetFloatValueEvent OnGetAsFloat;
    TxlSetFloatValueEvent OnSetAsFloat;
    TxlGetIntValueEvent OnGetAsInteger;
    TxlSetIntValueEvent OnSetAsInteger;
    TxlGetStringValueEvent OnGetFormatString;
    TxlSetStringValueEvent OnSetFormatString;
    TxlGetHAlignEvent OnGetHorzAlignment;
    TxlSetHAlignEvent OnSetHorzAlignment;
    TxlGetVAlignEvent OnGetVertAlignment;
    TxlSetVAlignEvent OnSetVertAlignment;
    TxlGetBWEvent OnGetBorderWidths;
    TxlSetBWEvent OnSetBorderWidths;
    TxlGetBLEvent OnGetBorderStyle;
    TxlSetBLEvent OnSetBorderStyle;
    TxlGetBoolEvent OnGetWordWrap;
    TxlSetBoolEvent OnSetWordWrap;
    TxlSetIntValueEvent OnAddIndent;
    TxlGetIntValueEvent OnGetOrientation;
    TxlSetIntValueEvent OnSetOrientation;

private:
    TCustomSheet *m_pOwner;
    TxlCellType m_eCellType = ctxlUnknown;
    QVariant m_pCell;
    int m_nPrecision = 0;
};

// A range that works cell by cell through its sheet's GetCellObject. Reading
// a value answers the value all cells share and raises the silent EAbort when
// they differ or when the range yields no cell; writing goes to every cell.
class TxlSimpleCellsRange : public IxlCellsRange
{
public:
    TxlSimpleCellsRange(TCustomSheet *AOwner, const TxlCellRect &AArea) : Owner(AOwner), Area(AArea) {}

    // Differing cells answer ctxlUnknown.
    TxlCellType GetCellType() override;
    void SetCellType(TxlCellType Value) override;
    // A single cell answers its value; a larger area a two-dimensional
    // TxlVariantArray whose bounds are the area's rows and columns.
    QVariant GetAsVariant() override;
    // An array of one or two dimensions is spread over the rows or columns
    // whose count is its length or a multiple of it, repeating; any other
    // value (or an array that fits no way) goes whole to every cell.
    void SetAsVariant(const QVariant &Value) override;
    QString GetAsString() override;
    void SetAsString(const QString &Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    int GetAsInteger() override;
    void SetAsInteger(int Value) override;
    int GetPrecision() override;
    void SetPrecision(int Value) override;
    TxlHorzAlignment GetHorzAlignment() override;
    void SetHorzAlignment(TxlHorzAlignment Value) override;
    TxlVertAlignment GetVertAlignment() override;
    void SetVertAlignment(TxlVertAlignment Value) override;
    TxlBorderWidth GetBorderWidths(TxlBorder Border) override;
    void SetBorderWidths(TxlBorders Borders, TxlBorderWidth Value) override;
    TxlLineStyle GetBorderStyle(TxlBorder Border) override;
    void SetBorderStyle(TxlBorders Borders, TxlLineStyle Value) override;
    bool GetWordWrap() override;
    void SetWordWrap(bool Value) override;
    int GetOrientation() override;
    void SetOrientation(int Value) override;
    QString GetFormatString() override;
    void SetFormatString(const QString &Value) override;
    void InsertIndent(int Value) override;
    void SetFontBold(bool Bold) override;
    void SetFontSize(int Size) override;

    TxlCellRect GetContainingRect() override { return Area; }
    IxlCellObject *CellRel(int iRow, int iCol) override;
    IxlCellObject *CellAbs(int iRow, int iCol) override;
    std::unique_ptr<IxlCellsRange> RectRel(const TxlCellRect &r) override;
    std::unique_ptr<IxlCellsRange> RectAbs(const TxlCellRect &r) override;
    std::unique_ptr<TxlCellsRangeEnumCells> Cells() override;
    std::unique_ptr<TxlCellsRangeEnumRanges> Rows() override;
    std::unique_ptr<TxlCellsRangeEnumRanges> Columns() override;
    // Inside lines become the top and bottom (left and right) borders of the
    // neighbouring cells; the outer edges go to the cells along each side.
    void SetBordersAtOnce(TxlBorders Borders, TxlLineStyle VStyle, TxlBorderWidth VWidth) override;
    int GetCellsCount() override;
    bool IsEmpty() override;

    TCustomSheet *const Owner;
    const TxlCellRect Area;   // as given, not normalised

private:
    template <typename T, typename Read>
    T ReadSame(Read read);
    template <typename Write>
    void WriteEach(Write write);
    void SetBorders(TxlBorders Borders, bool SetStyle, bool SetWidth, TxlLineStyle Style, TxlBorderWidth Width);
    bool Distribute(const QVariant &Value);
};

// The rows (or, for the columns enumerator, the columns) of a rectangle.
class TxlCellsRangeEnumRangesRows : public TxlCellsRangeEnumRanges
{
public:
    TxlCellsRangeEnumRangesRows(TCustomSheet *Sheet, const TxlCellRect &Rect);
    bool MoveNext() override;

protected:
    TCustomSheet *OwnerSheet;
    TxlCellRect o_Rect;
    int current_idx;   // the row (column) last returned
};

class TxlCellsRangeEnumRangesCols : public TxlCellsRangeEnumRangesRows
{
public:
    TxlCellsRangeEnumRangesCols(TCustomSheet *Sheet, const TxlCellRect &Rect);
    bool MoveNext() override;
};

// The cells of a range, row by row through the row and column enumerators.
class TxlRangeEnumCellsNaive : public TxlCellsRangeEnumCells
{
public:
    // Walks the cells of Area of Sheet row by row, each taken from the sheet
    // directly: a range object for every cell made border and font changes
    // of big tables slow.
    TxlRangeEnumCellsNaive(TCustomSheet *Sheet, const TxlCellRect &Area);
    bool MoveNext() override;

private:
    TCustomSheet *m_Sheet;
    TxlCellRect m_Area;
    int m_Row;
    int m_Col;
};

// ---- the sheet ------------------------------------------------------------------

using TxlGetStringEvent = std::function<void(TCustomSheet *Sender, QString &Value)>;
using TxlSetStringEvent = std::function<void(TCustomSheet *Sender, const QString &Value)>;
using TxlGetRectEvent = std::function<void(TCustomSheet *Sender, TxlCellRect &Value)>;

// One worksheet. Margins and the gutter are in centimetres; row heights and
// column widths are whole numbers in the back end's own unit (that of
// DefaultRowHeight and DefaultColWidth).
class TCustomSheet
{
public:
    TCustomSheet();
    virtual ~TCustomSheet();
    TCustomSheet(const TCustomSheet &) = delete;
    TCustomSheet &operator=(const TCustomSheet &) = delete;

    // The sheet's tab name, read and written through the back end's events;
    // the base keeps no name.
    QString Caption();
    void SetCaption(const QString &Value);
    // The used part of the sheet; (0, 0, 0, 0) unless the back end tells.
    TxlCellRect UsedRegion();
    TxlGetStringEvent OnGetCaption;
    TxlSetStringEvent OnSetCaption;
    TxlGetRectEvent OnGetUsedRegion;

    // ---- operations a back end supplies or replaces --------------------------------
    virtual int GetRowHeight(int RowIndex) const = 0;
    virtual void SetRowHeight(int RowIndex, int Value) = 0;
    virtual int GetColWidth(int ColIndex) const = 0;
    virtual void SetColWidth(int ColIndex, int Value) = 0;
    // The left margin as the user sees it; the back end keeps the engine's
    // physical margin at LeftMargin + Gutter.
    virtual double GetLeftMargin() const = 0;
    virtual void SetLeftMargin(double Value) = 0;
    virtual double GetRightMargin() const = 0;
    virtual void SetRightMargin(double Value) = 0;
    virtual double GetTopMargin() const = 0;
    virtual void SetTopMargin(double Value) = 0;
    virtual double GetBottomMargin() const = 0;
    virtual void SetBottomMargin(double Value) = 0;
    virtual double GetGutter() const { return m_dGutter; }
    // Keeps LeftMargin and moves the physical margin.
    virtual void SetGutter(double Value);
    virtual bool GetLandscape() const = 0;
    virtual void SetLandscape(bool Value) = 0;
    // Printing scaled down so that the columns take one page width (the rows
    // as many pages as they need); a back end without it ignores it.
    virtual bool GetFitToPageWidth() const { return false; }
    virtual void SetFitToPageWidth(bool) {}
    // A number format as this sheet accepts it; every back end passes a format
    // through here before applying it. The base trims the blanks and control
    // characters around each ";" section (empty sections stay) and changes no
    // separator: formats are built with the sheet's own separators already.
    virtual QString LocalizeFormatString(const QString &Format) const;
    virtual void Attach(QVariant &) {}
    virtual void Detach(QVariant &) {}
    // The separators of the user's locale.
    virtual QChar GetThousandSeparator() const;
    virtual QChar GetDecimalSeparator() const;
    virtual QString GetGeneralFormat() const { return QStringLiteral("General"); }
    // The cell at (iRow, iCol), owned by the sheet; null when there is none
    // (the base sheet makes no cells).
    virtual IxlCellObject *GetCellObject(int iRow, int iCol);
    virtual std::unique_ptr<IxlCellsRange> GetRangeObject(const TxlCellRect &r);
    // The cell that holds the value of (iRow, iCol): the first cell of the
    // first merged rectangle holding it, else the cell itself.
    virtual IxlCellObject *GetActualCellObject(int iRow, int iCol);
    // Merge true records SelRect unless it is merged already or overlaps a
    // merged rectangle; false forgets the first equal one.
    virtual void MergeCells(const TxlCellRect &SelRect, bool Merge);
    // Draws the borders through a range of the sheet; inside lines of a single
    // row or column are dropped.
    virtual void MakeBorders(const TxlCellRect &SelRect, TxlBorders Borders, TxlLineStyle Style,
                             TxlBorderWidth Width);
    // Gives each cell of Rect, row by row from the top and left to right, the
    // line style (when SetStyle) and then the width (when SetWidth) of its
    // sides Sides. The base goes through a range of the sheet and its cells;
    // a back end that reaches its cells more directly does the same without.
    virtual void SetCellBorders(const TxlCellRect &Rect, TxlBorders Sides, bool SetStyle, bool SetWidth,
                                TxlLineStyle Style, TxlBorderWidth Width);
    // Fit the widths of the rectangle's columns, or the heights of its rows,
    // to their contents.
    virtual void AutoFitCol(const TxlCellRect &) {}
    virtual void AutoFitRow(const TxlCellRect &) {}
    virtual void Activate() {}
    virtual int DefaultRowHeight() const = 0;
    virtual int DefaultColWidth() const = 0;
    virtual void SetFontBold(const TxlCellRect &SelRect, bool Bold) = 0;
    virtual void SetFontSize(const TxlCellRect &SelRect, int Size) = 0;
    // Rows (columns) First..Last repeat on every printed page.
    virtual void SetPrintTitleRows(int First, int Last) = 0;
    virtual void SetPrintTitleCols(int First, int Last) = 0;

    // ---- kept by the base ---------------------------------------------------
    int InternalGetRowHeight(int RowIndex) const { return GetRowHeight(RowIndex); }
    void InternalSetRowHeight(int RowIndex, int Value) { SetRowHeight(RowIndex, Value); }
    int InternalGetColWidth(int ColIndex) const { return GetColWidth(ColIndex); }
    void InternalSetColWidth(int ColIndex, int Value) { SetColWidth(ColIndex, Value); }
    // The content width a back end measured for a column (0 when none).
    int GetImprovedColWidth(int ColIndex) const;
    void SetImprovedColWidth(int ColIndex, int Value);
    // The largest content width of the columns First..Last (swapped when
    // Last < First), or of a set of columns; 0 when none was measured.
    int GetMaxColWidth(int First, int Last) const;
    int GetMaxColWidthOf(const TxlColumnIndices &Indices) const;
    // The highest column and row addressed so far; 1 on a new sheet.
    int ClientWidth() const { return m_nClientWidth; }
    int ClientHeight() const { return m_nClientHeight; }
    // Widens the client area to hold the cell; a back end calls it with every
    // cell it hands out. Addresses beyond the sheet's limits are ignored.
    void UpdateClientSize(int Row, int Col);
    int IndexOfMergedRect(const TxlCellRect &R) const;
    bool CanMergeRect(const TxlCellRect &R) const;
    const TemplateList<TxlCellRect> &MergedRects() const { return m_pMergeList; }
    // The number format a floating value of Precision decimals gets: "0", or
    // "0" with the decimal separator and the zeros (a negative count is 3).
    QString PrecisionFormat(int Precision) const;

    // A text made usable as a sheet name: blanks, the characters a name may
    // not hold and the usual punctuation become "_", with no "_" first, doubled
    // or last; no apostrophe at either end, no trailing character that is
    // neither a letter nor a digit, at most 31 characters. May be empty.
    static QString NormalizedCaption(const QString &S);

private:
    TemplateList<TxlCellRect> m_pMergeList;
    std::vector<int> m_nColumnWidths;   // by column - 1, grown on demand
    int m_nClientWidth = 1;
    int m_nClientHeight = 1;
    double m_dGutter = 0;
};
