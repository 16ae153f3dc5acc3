/*
 * Stacks several tables on one spreadsheet sheet. The holder asks an event for a factory, lets it
 * build each sub-manager and keeps the results in a list. Its export writes a header block, then
 * runs the list in order, each table starting from the row the one before it returned. Column
 * widths are tuned once at the end, because the tables share the same columns.
 */
#include "core/FrameExportManagers.h"

#include "core/Exceptions.h"

using namespace Qt::StringLiterals;

// ---- TFrameExportManager -------------------------------------------------------------------

int TFrameExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    // With ARow = 10 the caption lands in row 11 and the result is 12, or 11 when PutText fails.
    return PutText(Sheet, ARow + 1, 1, u"Закладка: %1"_s.arg(Caption())) ? ARow + 2 : ARow + 1;
}

int TFrameExportManager::SubExportToExcel(TCustomSheet *Sheet, int StartRow)
{
    if (!Sheet)
        return StartRow;
    int row = XLFillCommonInfo(Sheet, StartRow);
    TxlCellRect header = XLGetHeaderRect(Sheet, row, 1);
    row = XLFillHeader(Sheet, header);

    const int n = MasterRowCount();
    // Inclusive last data row: row = 8 and n = 3 give 10. Without data rows it is row - 1, so the
    // rectangles below are empty.
    const int last = row + n - 1;
    XLFillFixedColumns(Sheet, TxlCellRect{1, row, FixedCols(), last});
    int col = FixedCols() + 1;
    if (PreCols() > 0)
        XLFillPreColumns(Sheet, TxlCellRect{col, row, col + PreCols() - 1, last});
    col += PreCols();
    const int stdWidth = StdBlockWidth();
    if (stdWidth > 0)
        XLFillStdColumns(Sheet, TxlCellRect{col, row, col + stdWidth - 1, last});
    col += stdWidth;
    if (PostCols() > 0)
        XLFillPostColumns(Sheet, TxlCellRect{col, row, col + PostCols() - 1, last});

    XLAutoFitRow(Sheet, header);
    XLDoAfterFillRect(Sheet, header);
    const TxlCellRect frame{1, row, ColCount(), last};
    if (n > 0 && ColCount() >= 1) {
        Sheet->MakeBorders(frame, {xlbInsideHorz, xlbInsideVert}, xllsContinuous, xlbwThin);
        Sheet->MakeBorders(frame, {xlbLeft, xlbTop, xlbRight, xlbBottom}, xllsContinuous, xlbwMedium);
    }
    return row + n;
}

void TFrameExportManager::DirectExportToRTF(IRTFDocument *Document)
{
    ExportDocumentToRTF(Document);
}

// ---- TExportManHolder ----------------------------------------------------------------------

TExportManHolder::TExportManHolder(TKvorObject *AOwner) : TSheetExportManager(AOwner) {}

TExportManHolder::~TExportManHolder()
{
    // Sub-managers are made with this holder as owner, so they go while its other members and its
    // base still exist.
    m_pMgrList.clear();
}

TFrameExportManager *TExportManHolder::AddSubManager()
{
    return AddSubManagerID(SubCount());
}

TFrameExportManager *TExportManHolder::AddSubManagerID(int ID)
{
    if (!OnGetSubmanagerClass)
        return nullptr;
    TExportManagerClass make;
    OnGetSubmanagerClass(this, ID, make);
    if (!make)
        return nullptr;
    std::unique_ptr<TFrameExportManager> sub = make(this);
    if (!sub)
        return nullptr;
    // The list owns the object; the plain pointer handed out survives growth of the list, since
    // only the unique_ptr moves.
    m_pMgrList.push_back(std::move(sub));
    return m_pMgrList.back().get();
}

TFrameExportManager *TExportManHolder::SubManagers(int Idx) const
{
    return Idx >= 0 && Idx < SubCount() ? m_pMgrList[size_t(Idx)].get() : nullptr;
}

int TExportManHolder::DirectExportToExcel(TCustomExcelExporter *AManager, int StartRow)
{
    TCustomSheet *sheet = ObtainSheet(AManager);
    if (!sheet)
        return StartRow;
    if (auto *named = dynamic_cast<TSheetExporter *>(AManager))
        named->NameSheet(sheet, XLCaption());
    else
        sheet->SetCaption(XLCaption());
    // The holder's header block is written whatever the print flags say.
    int row = XLFillCommonInfo(sheet, StartRow + 1);
    // The extra 1 leaves a spare row: after a table that returns 20, the next starts from 21 and
    // puts its caption in row 22.
    for (auto &sub : m_pMgrList)
        row = sub->SubExportToExcel(sheet, row) + 1;
    XLFinalTuneColumns(sheet);
    return row;
}

void TExportManHolder::XLFinalTuneColumns(TCustomSheet *Sheet)
{
    if (!Sheet)
        return;
    for (int c = 1; c <= Sheet->ClientWidth(); ++c)
        Sheet->InternalSetColWidth(c, Sheet->GetImprovedColWidth(c));
}
