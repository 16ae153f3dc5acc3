#pragma once
// The export manager of grid windows that show a unit-of-measure column next
// to the name column: the name and unit columns are written side by side,
// the units centred, and the document tables get narrow fixed columns.

#include "core/ExportManagers.h"

class TFormWithUnitColExportManager : public TSheetExportManager
{
public:
    explicit TFormWithUnitColExportManager(TKvorObject *AOwner = nullptr);
    const char *ClassName() const override { return "TFormWithUnitColExportManager"; }

    // Fixed column 0 (name) and, with more than one fixed column, column 1
    // (unit) of a document table: 55 and 22 wide; the second variant 64 and 20.
    void InitColWidths(TExportManager *Sender, IRTFTable *ATable);
    void InitColWidths_2(TExportManager *Sender, IRTFTable *ATable);

    // Every fixed column through the rows of the three masters in order (an
    // empty row position keeps its line); unit texts are centred. Then the
    // columns are fitted, a narrow unit column gets one more than the default
    // width and the rows are fitted to their heights.
    int XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect) override;

    // Final tuning of the period columns: one common width, the widest after
    // widening them by half, so fitting the sheet spreads header texts
    // without narrowing the name column.
    void XLStdColsPlugIn(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);
    // One common width with one column per period, else each column its own
    // recorded width.
    void XLStdColsPlugIn_2(TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect);

private:
    void SetDocWidths(IRTFTable *ATable, int NameWidth, int UnitWidth) const;
    // The period columns written on the sheet, clipped to CellRect; false when
    // there are none.
    bool PeriodColumns(const TxlCellRect &CellRect, int &First, int &Last) const;
};
