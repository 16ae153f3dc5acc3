/*
 * Lays out tables whose second fixed column holds units, for both the document and the sheet
 * route. The constructor hooks the document widths into BeforeFillTable; on a sheet, the inherited
 * SubExportToExcel calls XLFillFixedColumns while the table is written. The two XLStdColsPlugIn
 * handlers have the signature of OnXLFinalTuneColumns and work from widths the sheet already
 * holds, so they belong after the cells are filled.
 */
#include "views/FormWithUnitColExportManagers.h"

#include <algorithm>
#include <cmath>

TFormWithUnitColExportManager::TFormWithUnitColExportManager(TKvorObject *AOwner) : TSheetExportManager(AOwner)
{
    // The handler keeps this manager's address and picks the 55 and 22 widths. SetBeforeFillTable
    // replaces it, so installing another handler there drops these widths.
    BeforeFillTable = [this](TExportManager *Sender, IRTFTable *Table) { InitColWidths(Sender, Table); };
}

void TFormWithUnitColExportManager::SetDocWidths(IRTFTable *ATable, int NameWidth, int UnitWidth) const
{
    if (!ATable)
        return;
    ATable->SetFixedColWidth(0, NameWidth);
    if (FixedCols() > 1)
        ATable->SetFixedColWidth(1, UnitWidth);
}

void TFormWithUnitColExportManager::InitColWidths(TExportManager *, IRTFTable *ATable)
{
    SetDocWidths(ATable, 55, 22);
}

void TFormWithUnitColExportManager::InitColWidths_2(TExportManager *, IRTFTable *ATable)
{
    SetDocWidths(ATable, 64, 20);
}

int TFormWithUnitColExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    const std::vector<TExportReflector *> rows = TableRows();
    for (int k = 0; k < FixedCols(); ++k) {
        int row = CellRect.Top;
        for (TExportReflector *er : rows) {
            if (er)
                if (IxlCellObject *cell = Sheet->GetCellObject(row, CellRect.Left + k)) {
                    cell->SetAsString(er->Names(k));
                    if (k == 1)
                        cell->SetHorzAlignment(xlhaCentered);
                }
            ++row;
        }
    }
    // Taken before Top moves, so the result counts table rows only: Top 3 with 5 rows gives 8.
    const int next = CellRect.Top + int(rows.size());
    // Takes the header line just above into the fit; CellRect is a copy, so the caller's rectangle
    // stays as it was.
    if (FixedRows() > 0)
        --CellRect.Top;
    XLAutoFitCol(Sheet, CellRect);
    if (FixedCols() > 1) {
        // Sheet column 2 is the unit column because SubExportToExcel starts the fixed block at
        // column 1.
        if (Sheet->InternalGetColWidth(2) <= Sheet->DefaultColWidth())
            Sheet->InternalSetColWidth(2, std::min(Sheet->DefaultColWidth() + 1, kMaxSheetColWidth));
        XLAutoFitRow(Sheet, CellRect);
    }
    return next;
}

bool TFormWithUnitColExportManager::PeriodColumns(const TxlCellRect &CellRect, int &First, int &Last) const
{
    // The columns actually written: hidden sub-columns leave none. A table
    // without rows leaves the period block beyond the sheet's used width, so
    // only the columns the sheet has are tuned rather than the export failing.
    First = CellRect.Left + FixedCols();
    // With Left 1, 2 fixed columns and 3 periods of 2 written sub-columns, First is 3 and Last is
    // 8; a Right of 6 cuts Last to 6. With no period columns Last is First - 1, hence false.
    Last = std::min(First + StdCols() * ExportedColsInPeriod() - 1, CellRect.Right);
    return Last >= First;
}

void TFormWithUnitColExportManager::XLStdColsPlugIn(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect)
        return;
    int first = 0;
    int last = 0;
    if (PeriodColumns(*CellRect, first, last)) {
        // A widest column of 11 gives 16.5, cut to 16 and then capped at kMaxSheetColWidth.
        const int widened = int(std::trunc(1.5 * Sheet->GetMaxColWidth(first, last)));
        const int width = std::min(widened, kMaxSheetColWidth);
        // Read before the fit below, whose rectangle can include the name column, and put back
        // after it.
        const int nameWidth = Sheet->InternalGetColWidth(1);
        for (int c = first; c <= last; ++c)
            Sheet->InternalSetColWidth(c, width);
        XLAutoFitCol(Sheet, *CellRect);
        Sheet->InternalSetColWidth(1, nameWidth);
        // The fit may leave the period columns unequal, so they are measured and levelled again.
        const int widest = Sheet->GetMaxColWidth(first, last);
        for (int c = first; c <= last; ++c)
            Sheet->InternalSetColWidth(c, widest);
    }
    XLAutoFitRow(Sheet, *CellRect);
}

void TFormWithUnitColExportManager::XLStdColsPlugIn_2(TSheetExportManager *, TCustomSheet *Sheet,
                                                      TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect)
        return;
    int first = 0;
    int last = 0;
    if (PeriodColumns(*CellRect, first, last)) {
        if (ExportedColsInPeriod() == 1) {
            const int width = Sheet->GetMaxColWidth(first, last);
            for (int c = first; c <= last; ++c)
                Sheet->InternalSetColWidth(c, width);
        } else {
            for (int c = first; c <= last; ++c)
                Sheet->InternalSetColWidth(c, Sheet->GetImprovedColWidth(c));
        }
    }
    XLAutoFitRow(Sheet, *CellRect);
}
