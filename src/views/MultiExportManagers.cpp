#include "views/MultiExportManagers.h"

#include "core/Exceptions.h"

#include <algorithm>

// ---- TMultiExportManager ---------------------------------------------------------------

TMultiExportManager::TMultiExportManager(TKvorObject *AOwner) : TSheetExportManager(AOwner)
{
    BeforeFillTable = [this](TExportManager *Sender, IRTFTable *Table) { TuneDocTable(Sender, Table); };
}

void TMultiExportManager::TuneDocTable(TExportManager *, IRTFTable *ATable)
{
    if (ATable)
        ATable->SetFixedColWidth(0, 60);
}

// ---- TOneFrameExportManager ------------------------------------------------------------

TOneFrameExportManager::TOneFrameExportManager(TKvorObject *AOwner) : TFrameExportManager(AOwner)
{
    OnXLAfterDrawFixed = [this](TSheetExportManager *Sender, TCustomSheet *Sheet, TxlCellRect *CellRect) {
        AdjustFixedColsWidth(Sender, Sheet, CellRect);
    };
}

int TOneFrameExportManager::SubExportToExcel(TCustomSheet *Sheet, int StartRow)
{
    if (!Sheet)
        return StartRow;
    Sheet->SetCaption(XLCaption());
    OnXLFinalTuneColumns = [this](TSheetExportManager *Sender, TCustomSheet *S, TxlCellRect *CellRect) {
        XLStdColsPlugIn_1(Sender, S, CellRect);
    };
    const int row = TFrameExportManager::SubExportToExcel(Sheet, StartRow);
    XLFinalTuneColumns(Sheet);
    return row;
}

int TOneFrameExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    int r = ARow + 1;
    if (PutText(Sheet, r, 1, QStringLiteral("Предприятие: %1").arg(EntName())))
        r = ARow + 2;
    if (PutText(Sheet, r, 1, QStringLiteral("Вариант: %1").arg(PrjName())))
        r += 1;
    // One empty row between the currency and the table's name.
    if (PutText(Sheet, r, 1, QStringLiteral("Денежная единица: %1").arg(CurrencyName())))
        r += 2;
    if (PutText(Sheet, r, 1, QStringLiteral("Таблица: %1").arg(Caption())))
        return r + 2;
    return r;
}

int TOneFrameExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    const std::vector<TExportReflector *> rows = TableRows();
    int next = CellRect.Top;
    for (int k = 0; k < FixedCols(); ++k) {
        int row = CellRect.Top;
        for (TExportReflector *er : rows) {
            // An entry without a row leaves its line empty.
            if (er)
                if (IxlCellObject *cell = Sheet->GetCellObject(row, CellRect.Left + k)) {
                    cell->SetAsString(er->Names(k));
                    if (k == 1)
                        cell->SetHorzAlignment(xlhaCentered);
                }
            ++row;
        }
        next = row;
    }
    TxlCellRect filled = CellRect;
    filled.Bottom = std::max(CellRect.Top, next - 1);
    if (FixedRows() > 0)
        --CellRect.Top;
    XLAutoFitCol(Sheet, CellRect);
    if (FixedCols() >= 2 && Sheet->InternalGetColWidth(2) <= Sheet->DefaultColWidth()) {
        Sheet->InternalSetColWidth(2, std::min(Sheet->DefaultColWidth() + 1, kMaxSheetColWidth));
        XLAutoFitRow(Sheet, CellRect);
    }
    // Last, so the name column keeps the width the handler gives it rather
    // than the width fitted to the longest name.
    if (OnXLAfterDrawFixed && next > filled.Top)
        OnXLAfterDrawFixed(this, Sheet, &filled);
    return next;
}

void TOneFrameExportManager::AdjustFixedColsWidth(TSheetExportManager *Sender, TCustomSheet *Sheet,
                                                  TxlCellRect *CellRect)
{
    if (!Sender || !Sheet || !CellRect || CellRect->Inverted())
        return;
    for (int c = CellRect->Left; c <= CellRect->Right; ++c)
        for (int r = CellRect->Top; r <= CellRect->Bottom; ++r)
            if (IxlCellObject *cell = Sheet->GetCellObject(r, c)) {
                if (c == CellRect->Left)
                    cell->SetWordWrap(true);
                else
                    cell->SetHorzAlignment(xlhaCentered);
            }
    Sheet->InternalSetColWidth(CellRect->Left, std::min(4 * Sheet->DefaultColWidth(), kMaxSheetColWidth));
    Sheet->AutoFitRow(*CellRect);
}

void TOneFrameExportManager::XLStdColsPlugIn_1(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect)
        return;
    // The columns actually written: hidden sub-columns leave none, so the
    // period block is narrower than StdCols x ColsInPeriod when some are
    // hidden. A page without rows may leave the block short of the sheet's
    // used width; only the columns the sheet has are tuned, rather than the
    // whole export failing.
    const int perPeriod = ExportedColsInPeriod();
    const int first = CellRect->Left + FixedCols();
    const int last = std::min(first + StdCols() * perPeriod - 1, CellRect->Right);
    if (last >= first) {
        if (perPeriod == 1) {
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

// ---- TMainMultiExportManager -----------------------------------------------------------

TMainMultiExportManager::TMainMultiExportManager(TKvorObject *AOwner) : TExportManHolder(AOwner)
{
    OnGetSubmanagerClass = [this](TExportManHolder *Sender, int AOrder, TExportManagerClass &Ref) {
        GetSubManagerClass(Sender, AOrder, Ref);
    };
}

void TMainMultiExportManager::GetSubManagerClass(TExportManHolder *, int, TExportManagerClass &Ref)
{
    Ref = [](TExportManHolder *) { return std::make_unique<TOneFrameExportManager>(); };
}

int TMainMultiExportManager::DirectExportToExcel(TCustomExcelExporter *AManager, int StartRow)
{
    TCustomSheet *sheet = ObtainSheet(AManager);
    if (!sheet)
        return StartRow;
    int result = StartRow;
    for (int i = 0; i < SubCount(); ++i) {
        if (i > 0)
            sheet = AManager->MakeNewSheet();
        if (!sheet)
            continue;
        result = std::max(result, SubManagers(i)->SubExportToExcel(sheet, StartRow + 1));
        // The page names its sheet after itself; cut to the workbook's limit,
        // two pages of a long caption could otherwise ask for one name.
        if (auto *named = dynamic_cast<TSheetExporter *>(AManager))
            named->NameSheet(sheet, sheet->Caption());
    }
    return result;
}
