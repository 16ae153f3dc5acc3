#pragma once
// The export managers of multi-page grid windows. A spreadsheet export writes
// every page on a sheet of its own: `TMainMultiExportManager` holds one
// `TOneFrameExportManager` per page and gives each its sheet; the page
// manager writes the window's title lines, the fixed name columns and tunes
// the column widths of its sheet. A document export goes through a
// `TMultiExportManager`, which narrows the name column of every table.

#include "core/FrameExportManagers.h"

#include <memory>

// The manager of a document export: the name column of every table gets
// the width 60.
class TMultiExportManager final : public TSheetExportManager
{
public:
    explicit TMultiExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TMultiExportManager"; }

    void TuneDocTable(TExportManager *Sender, IRTFTable *ATable);
};

// The page manager: one page of the window on a sheet of its own.
class TOneFrameExportManager : public TFrameExportManager
{
public:
    explicit TOneFrameExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TOneFrameExportManager"; }

    // Names the sheet after the page, writes the page and tunes the widths of
    // its period columns.
    int SubExportToExcel(TCustomSheet *Sheet, int StartRow) override;
    // "Предприятие", "Вариант", "Денежная единица", an empty row, "Таблица";
    // a missing cell leaves its row to the next line.
    int XLFillCommonInfo(TCustomSheet *Sheet, int ARow) override;
    int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;
    // After the fixed columns: the name column wraps and gets four default
    // widths, the other fixed columns are centred.
    void AdjustFixedColsWidth(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
    // One common width for the period columns when a period has one column,
    // else each its own recorded width.
    void XLStdColsPlugIn_1(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
};

// The spreadsheet manager: one page manager per page, every page on its own sheet.
class TMainMultiExportManager : public TExportManHolder
{
public:
    explicit TMainMultiExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TMainMultiExportManager"; }

    void GetSubManagerClass(TExportManHolder *Sender, int AOrder, TExportManagerClass &Ref);
    // The first page goes on the sheet the export starts on, every further one
    // on a new sheet; each starts at StartRow + 1. The result is the largest
    // row a page returned, at least StartRow.
    int DirectExportToExcel(TCustomExcelExporter *AManager, int StartRow) override;
};
