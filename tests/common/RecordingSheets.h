/*
 * Runs the sheet exporter's work against plain maps and fields instead of a real workbook. Connect
 * or MakeNewSheet gives the exporter a sheet and makes it the current one; GetCellObject then
 * creates a cell the first time it is asked for and returns the same one afterwards. Writes made
 * through the cell and sheet setters land in public fields, which a test reads directly or through
 * Text and Cell, two lookups that create nothing.
 */
#pragma once
// An in-memory workbook for spreadsheet exports: an exporter that connects (or
// refuses to) and hands out sheets, sheets that make and keep their cells and
// record column widths, row heights, fonts, page set-up and the rectangles
// they were asked to fit. The cells keep what is written to them, borders
// included, so the base algorithms of ranges, borders, merges and array values
// run on it without a back end. A test can mark cells as missing.

#include "core/CustomExcelExporters.h"

#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

class RecordingCell final : public TxlCellObject
{
public:
    explicit RecordingCell(TCustomSheet *Sheet) : TxlCellObject(Sheet) {}

    QVariant Value;   // null until a value is written
    QString Text;     // the value as text
    QString Format = QStringLiteral("General");
    TxlHorzAlignment Alignment = xlhaDefault;
    TxlVertAlignment VertAlignment = xlvaTop;
    bool Wrap = false;
    int Orientation = 0;
    int Indent = 0;
    bool Bold = false;
    int FontSize = 0;
    std::array<TxlLineStyle, 8> BorderStyles{};
    std::array<TxlBorderWidth, 8> BorderWidths{};
    // Every border call as (borders, style or -1, width or -1).
    std::vector<std::tuple<TxlBorders, int, int>> BorderCalls;

    // Either array is enough: a border given only a width, with its style still xllsNone, counts
    // too.
    bool HasBorder(TxlBorder Border) const { return BorderStyles[Border] != xllsNone || BorderWidths[Border] != xlbwNone; }

    // A cell without a value gets the base class's answer. Text gives ctxlString, even empty text,
    // since a QVariant holding an empty QString is not null in Qt 6; numbers and other kinds give
    // ctxlVariant.
    TxlCellType GetCellType() override
    {
        if (Value.isNull())
            return TxlCellObject::GetCellType();
        return Value.typeId() == QMetaType::QString ? ctxlString : ctxlVariant;
    }
    QVariant GetAsVariant() override { return Value; }
    void SetAsVariant(const QVariant &V) override { Put(V, V.toString()); }
    QString GetAsString() override { return Text; }
    void SetAsString(const QString &V) override { Put(V, V); }
    double GetAsFloat() override { return Value.toDouble(); }
    void SetAsFloat(double V) override
    {
        // Text gets the default six significant digits, so 1234567.5 reads as 1.23457e+06 while
        // Value keeps the full number.
        Put(V, QString::number(V));
        // A float write replaces Format, so a format string set before it is lost; set the format
        // after the value.
        Format = Owner()->PrecisionFormat(GetPrecision());
    }
    int GetAsInteger() override { return Value.toInt(); }
    void SetAsInteger(int V) override { Put(V, QString::number(V)); }
    TxlHorzAlignment GetHorzAlignment() override { return Alignment; }
    void SetHorzAlignment(TxlHorzAlignment V) override { Alignment = V; }
    TxlVertAlignment GetVertAlignment() override { return VertAlignment; }
    void SetVertAlignment(TxlVertAlignment V) override { VertAlignment = V; }
    TxlBorderWidth GetBorderWidths(TxlBorder B) override { return BorderWidths[B]; }
    void SetBorderWidths(TxlBorders Bs, TxlBorderWidth V) override
    {
        // Recorded ahead of the loop, so a call with no borders in the set still shows up here
        // though it changes nothing below.
        BorderCalls.emplace_back(Bs, -1, int(V));
        for (int b = 0; b < 8; ++b)
            if (Bs.Contains(TxlBorder(b)))
                BorderWidths[b] = V;
    }
    TxlLineStyle GetBorderStyle(TxlBorder B) override { return BorderStyles[B]; }
    void SetBorderStyle(TxlBorders Bs, TxlLineStyle V) override
    {
        BorderCalls.emplace_back(Bs, int(V), -1);
        for (int b = 0; b < 8; ++b)
            if (Bs.Contains(TxlBorder(b)))
                BorderStyles[b] = V;
    }
    bool GetWordWrap() override { return Wrap; }
    void SetWordWrap(bool V) override { Wrap = V; }
    int GetOrientation() override { return Orientation; }
    void SetOrientation(int V) override { Orientation = V; }
    QString GetFormatString() override { return Format; }
    void SetFormatString(const QString &V) override { Format = Owner()->LocalizeFormatString(V); }
    // Adds to the indent: calls with 1 and then 2 leave 3.
    void InsertIndent(int V) override { Indent += V; }
    void SetFontBold(bool V) override { Bold = V; }
    void SetFontSize(int V) override { FontSize = V; }

private:
    void Put(const QVariant &V, const QString &T)
    {
        Value = V;
        Text = T;
    }
};

class RecordingSheet : public TCustomSheet
{
public:
    using Key = std::pair<int, int>; // row, column

    // Must stay a container with stable addresses: callers may hold the pointers that
    // GetCellObject returns into it while further cells are added, and std::map does not move its
    // elements on insertion.
    std::map<Key, RecordingCell> Cells;
    std::set<Key> Missing;
    // Answer no cell at all, as the base sheet does.
    bool NoCells = false;
    std::map<int, int> Widths;
    std::map<int, int> Heights;
    int Default = 10;
    int DefaultHeight = 15;
    QString Tab;
    std::vector<TxlCellRect> FittedRows;
    std::vector<TxlCellRect> FittedCols;
    // The physical margins of the page (the left one holds the gutter).
    double PhysicalLeft = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
    bool IsLandscape = false;
    bool FitsPageWidth = false;
    std::pair<int, int> TitleRows{0, 0};
    std::pair<int, int> TitleCols{0, 0};

    RecordingSheet()
    {
        OnGetCaption = [this](TCustomSheet *, QString &Value) { Value = Tab; };
        OnSetCaption = [this](TCustomSheet *, const QString &Value) { Tab = Value; };
    }

    // The text of a cell, empty when it was never written.
    QString Text(int Row, int Col) const
    {
        const auto it = Cells.find({Row, Col});
        return it == Cells.end() ? QString() : it->second.Text;
    }
    // Null means that the cell was never created; one that was asked for but not written exists
    // and has empty text.
    const RecordingCell *Cell(int Row, int Col) const
    {
        const auto it = Cells.find({Row, Col});
        return it == Cells.end() ? nullptr : &it->second;
    }
    // Gives the columns the content widths a back end would measure.
    void SetContentWidths(const std::map<int, int> &Widths)
    {
        // The parameter hides the member of the same name, so this loop reads the test's map, not
        // the recorded widths.
        for (const auto &[col, width] : Widths)
            SetImprovedColWidth(col, width);
    }

    IxlCellObject *GetCellObject(int Row, int Col) override
    {
        if (NoCells)
            return TCustomSheet::GetCellObject(Row, Col);
        // Rows and columns count from 1. Cells outside that range or marked missing return before
        // the client size is updated, so asking for them does not widen the sheet's used area.
        if (Row < 1 || Col < 1 || Missing.count({Row, Col}))
            return nullptr;
        UpdateClientSize(Row, Col);
        // Builds the cell in place only if the key is new; a second request finds the first cell
        // with its contents intact.
        return &Cells.try_emplace({Row, Col}, this).first->second;
    }
    int GetRowHeight(int Row) const override
    {
        const auto it = Heights.find(Row);
        return it == Heights.end() ? DefaultHeight : it->second;
    }
    void SetRowHeight(int Row, int Value) override { Heights[Row] = Value; }
    int GetColWidth(int Col) const override
    {
        const auto it = Widths.find(Col);
        return it == Widths.end() ? Default : it->second;
    }
    void SetColWidth(int Col, int Width) override { Widths[Col] = Width; }
    // Only the sum is stored: a left margin of 20 with a gutter of 5 is kept as 25 and reads back
    // as 20, but if GetGutter() then gave 8 it would read 17.
    double GetLeftMargin() const override { return PhysicalLeft - GetGutter(); }
    void SetLeftMargin(double Value) override { PhysicalLeft = Value + GetGutter(); }
    double GetRightMargin() const override { return Right; }
    void SetRightMargin(double Value) override { Right = Value; }
    double GetTopMargin() const override { return Top; }
    void SetTopMargin(double Value) override { Top = Value; }
    double GetBottomMargin() const override { return Bottom; }
    void SetBottomMargin(double Value) override { Bottom = Value; }
    bool GetLandscape() const override { return IsLandscape; }
    void SetLandscape(bool Value) override { IsLandscape = Value; }
    bool GetFitToPageWidth() const override { return FitsPageWidth; }
    void SetFitToPageWidth(bool Value) override { FitsPageWidth = Value; }
    int DefaultRowHeight() const override { return DefaultHeight; }
    int DefaultColWidth() const override { return Default; }
    void SetFontBold(const TxlCellRect &SelRect, bool Bold) override
    {
        if (const auto range = GetRangeObject(SelRect))
            range->SetFontBold(Bold);
    }
    void SetFontSize(const TxlCellRect &SelRect, int Size) override
    {
        if (const auto range = GetRangeObject(SelRect))
            range->SetFontSize(Size);
    }
    void SetPrintTitleRows(int First, int Last) override { TitleRows = {First, Last}; }
    void SetPrintTitleCols(int First, int Last) override { TitleCols = {First, Last}; }
    void AutoFitCol(const TxlCellRect &Rect) override { FittedCols.push_back(Rect); }
    void AutoFitRow(const TxlCellRect &Rect) override { FittedRows.push_back(Rect); }
};

class RecordingSheetExporter final : public TSheetExporter
{
public:
    bool RefuseConnect = false;
    QStringList Log;

    RecordingSheetExporter() { SetFileName(QStringLiteral("book.xlsx")); }
    // The unchecked cast holds because both places here that add sheets make RecordingSheet
    // objects.
    RecordingSheet *SheetAt(int I) const { return static_cast<RecordingSheet *>(GetSheets(I)); }

    bool Connect() override
    {
        Log << QStringLiteral("connect");
        // A refusal is logged too, but returns before the base class connects and before a sheet
        // is added.
        if (RefuseConnect)
            return false;
        TSheetExporter::Connect();
        // A fresh workbook comes with its first sheet.
        SetCurrentSheetIndex(AddSheet(std::make_unique<RecordingSheet>()));
        return true;
    }
    TCustomSheet *MakeNewSheet() override
    {
        // Connect does not log "new" for its own sheet, so after a connect the first such entry
        // stands for the second sheet.
        Log << QStringLiteral("new");
        SetCurrentSheetIndex(AddSheet(std::make_unique<RecordingSheet>()));
        return CurrentSheet();
    }
};
