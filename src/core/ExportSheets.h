#pragma once
// What export managers of the windows use of a spreadsheet: the workbook
// exporter that hands out sheets, a sheet with its column widths and a cell
// with its text and alignment. The spreadsheet back ends of the export code
// implement these headless; tests use recording ones.
//
// Rows and columns are 1-based sheet coordinates and plain int everywhere: an
// XLSX sheet has 16,384 columns, more than any byte-sized index can hold.

#include "core/SheetHelpers.h"

#include <QString>
#include <QStringList>

#include <vector>

enum TxlHorzAlignment : quint8 { xlhaDefault, xlhaLeft, xlhaRight, xlhaJustified, xlhaCentered };

// A cell of a sheet; the sheet owns it.
class IxlCellObject
{
public:
    virtual ~IxlCellObject() = default;
    virtual QString AsString() const = 0;
    virtual void SetAsString(const QString &Value) = 0;
    virtual TxlHorzAlignment HorzAlignment() const = 0;
    virtual void SetHorzAlignment(TxlHorzAlignment Value) = 0;
    virtual bool WordWrap() const = 0;
    virtual void SetWordWrap(bool Value) = 0;
};

class TCustomSheet
{
public:
    virtual ~TCustomSheet() = default;
    // The cell at (Row, Col); null when the sheet has no such cell.
    virtual IxlCellObject *GetCellObject(int Row, int Col) = 0;
    // Widths are in the sheet's width units and fit in 16 bits.
    virtual int DefaultColWidth() const = 0;
    virtual int InternalGetColWidth(int Col) const = 0;
    virtual void InternalSetColWidth(int Col, int Width) = 0;
    // The largest content width recorded for the columns First .. Last (the
    // bounds are swapped when Last < First).
    virtual int GetMaxColWidth(int First, int Last) const = 0;
    // The content width recorded for the column.
    virtual int GetImprovedColWidth(int Col) const = 0;
    // Fits the widths of the rectangle's columns, or the heights of its rows,
    // to their contents.
    virtual void AutoFitCol(const TxlCellRect &Rect) = 0;
    virtual void AutoFitRow(const TxlCellRect &Rect) = 0;
    // The used part of the sheet: its last used column and row.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The sheet's tab name.
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString &Value) = 0;
    // A number format as this sheet accepts it; every back end passes a format
    // through here before applying it. The base trims the blanks and control
    // characters around each ";" section (empty sections stay) and changes no
    // separator: formats are built with the sheet's own separators already.
    virtual QString LocalizeFormatString(const QString &Format) const;

    // A text made usable as a sheet name: blanks, the characters a name may
    // not hold and the usual punctuation become "_", with no "_" first, doubled
    // or last; no apostrophe at either end, no trailing character that is
    // neither a letter nor a digit, at most 31 characters. May be empty.
    static QString NormalizedCaption(const QString &S);
};

// The spreadsheet exporter (a workbook being written). Windows hand it to
// their export managers opaquely; the spreadsheet back ends derive from
// TSheetExporter.
class TCustomExcelExporter
{
public:
    virtual ~TCustomExcelExporter() = default;
};

// A spreadsheet exporter that gives out sheets: the workbook of an export.
class TSheetExporter : public TCustomExcelExporter
{
public:
    // The exporter's state holds efConnected.
    virtual bool Connected() const = 0;
    // True on success.
    virtual bool Connect() = 0;
    virtual QString FileName() const = 0;
    virtual void SetFileName(const QString &Value) = 0;
    // A new sheet; null on failure.
    virtual TCustomSheet *MakeNewSheet() = 0;
    virtual TCustomSheet *CurrentSheet() = 0;

    // Gives a sheet of this workbook its tab name: made valid (ValidSheetName)
    // and distinct from the names of the other sheets named here, so two
    // windows with one caption do not ask the workbook for one name twice.
    // The result is the name given. A null sheet is ignored.
    QString NameSheet(TCustomSheet *Sheet, const QString &Name);
    // The current tab names of the sheets named here, in naming order.
    QStringList SheetNames() const;

private:
    std::vector<TCustomSheet *> FNamedSheets;
};

// The longest sheet name a workbook accepts.
inline constexpr int kMaxSheetNameLength = 31;

// The name a sheet of a workbook gets: the normalised caption, "Лист<n>" when
// nothing of it is left (n the sheet's position in the workbook), and on a
// clash with one of Taken (compared without regard to case) "_2", "_3", ...
// within the 31 characters.
QString ValidSheetName(const QString &AName, const QStringList &Taken = QStringList(), int Position = 1);

// The largest width a sheet column can take.
inline constexpr int kMaxSheetColWidth = 0xFFFF;
