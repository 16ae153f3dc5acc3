#pragma once
// A recording workbook for spreadsheet exports: an exporter that connects (or
// refuses to) and hands out sheets, sheets that keep their cells, column
// widths and the rectangles they were asked to fit. A test can mark cells as
// missing and give the content widths the sheet reports.

#include "core/ExportSheets.h"

#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class RecordingCell final : public IxlCellObject
{
public:
    QString Text;
    TxlHorzAlignment Alignment = xlhaDefault;
    bool Wrap = false;
    QString AsString() const override { return Text; }
    void SetAsString(const QString &Value) override { Text = Value; }
    TxlHorzAlignment HorzAlignment() const override { return Alignment; }
    void SetHorzAlignment(TxlHorzAlignment Value) override { Alignment = Value; }
    bool WordWrap() const override { return Wrap; }
    void SetWordWrap(bool Value) override { Wrap = Value; }
};

class RecordingSheet final : public TCustomSheet
{
public:
    using Key = std::pair<int, int>; // row, column

    std::map<Key, RecordingCell> Cells;
    std::set<Key> Missing;
    std::map<int, int> Widths;
    // Content widths by column (GetImprovedColWidth, GetMaxColWidth).
    std::map<int, int> ContentWidths;
    int Default = 10;
    QString Tab;
    std::vector<TxlCellRect> FittedRows;
    std::vector<TxlCellRect> FittedCols;

    // The text of a cell, empty when it was never written.
    QString Text(int Row, int Col) const
    {
        const auto it = Cells.find({Row, Col});
        return it == Cells.end() ? QString() : it->second.Text;
    }
    const RecordingCell *Cell(int Row, int Col) const
    {
        const auto it = Cells.find({Row, Col});
        return it == Cells.end() ? nullptr : &it->second;
    }

    IxlCellObject *GetCellObject(int Row, int Col) override
    {
        if (Row < 1 || Col < 1 || Missing.count({Row, Col}))
            return nullptr;
        return &Cells[{Row, Col}];
    }
    int DefaultColWidth() const override { return Default; }
    int InternalGetColWidth(int Col) const override
    {
        const auto it = Widths.find(Col);
        return it == Widths.end() ? Default : it->second;
    }
    void InternalSetColWidth(int Col, int Width) override { Widths[Col] = Width; }
    int GetMaxColWidth(int First, int Last) const override
    {
        if (Last < First)
            std::swap(First, Last);
        int w = 0;
        for (int c = First; c <= Last; ++c)
            w = std::max(w, GetImprovedColWidth(c));
        return w;
    }
    int GetImprovedColWidth(int Col) const override
    {
        const auto it = ContentWidths.find(Col);
        return it == ContentWidths.end() ? 0 : it->second;
    }
    void AutoFitCol(const TxlCellRect &Rect) override { FittedCols.push_back(Rect); }
    void AutoFitRow(const TxlCellRect &Rect) override { FittedRows.push_back(Rect); }
    int ClientWidth() const override
    {
        int w = 0;
        for (const auto &[key, cell] : Cells)
            w = std::max(w, key.second);
        return w;
    }
    int ClientHeight() const override
    {
        int h = 0;
        for (const auto &[key, cell] : Cells)
            h = std::max(h, key.first);
        return h;
    }
    QString Caption() const override { return Tab; }
    void SetCaption(const QString &Value) override { Tab = Value; }
};

class RecordingSheetExporter final : public TSheetExporter
{
public:
    bool IsConnected = false;
    bool RefuseConnect = false;
    QString File = QStringLiteral("book.xlsx");
    std::vector<std::unique_ptr<RecordingSheet>> Sheets;
    QStringList Log;

    RecordingSheet *SheetAt(size_t I) const { return I < Sheets.size() ? Sheets[I].get() : nullptr; }

    bool Connected() const override { return IsConnected; }
    bool Connect() override
    {
        Log << QStringLiteral("connect");
        if (RefuseConnect)
            return false;
        IsConnected = true;
        // A fresh workbook comes with its first sheet.
        Sheets.push_back(std::make_unique<RecordingSheet>());
        return true;
    }
    QString FileName() const override { return File; }
    void SetFileName(const QString &Value) override { File = Value; }
    TCustomSheet *MakeNewSheet() override
    {
        Log << QStringLiteral("new");
        Sheets.push_back(std::make_unique<RecordingSheet>());
        return Sheets.back().get();
    }
    TCustomSheet *CurrentSheet() override
    {
        Log << QStringLiteral("current");
        return Sheets.empty() ? nullptr : Sheets.back().get();
    }
};
