/*
 * Writes one table, or several below each other, to a sheet from a copied export record.
 * CreateParam stores the record and its clamped layout, Init builds and fills the row masters, and
 * only then is there anything to write below the header. DirectExportToExcel obtains and names the
 * sheet, SubExportToExcel writes title, header, fixed and period columns, and XLFinalTuneColumns
 * adjusts widths last. Each step takes a starting row and returns the next free one, which is how
 * tables are stacked. TExportManHolder reuses SubExportToExcel of its sub-managers on one shared
 * sheet.
 */
#include "views/FrameExportManagers.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "views/PrimaryForms.h"

#include <algorithm>

// ---- TSheetExportManager ---------------------------------------------------------------

TSheetExportManager::TSheetExportManager() = default;
TSheetExportManager::~TSheetExportManager() = default;

void TSheetExportManager::CreateParam(const TExportInfoStruct &Info)
{
    // The size tag is checked before the copy, so a record of another layout is not taken over.
    KVOR_ASSERT(Info.Size == kExportInfoSize, "TExportManager.CreateParam");
    FInfo = Info;
    FHasParam = true;
    FFixedCols = std::max(0, Info.EIFixedCols);
    FFixedRows = std::max(0, Info.EIFixedRows);
    FStdCols = std::max(0, Info.EIStdCols);
    // At least one sub-column per period, while the other counts may be zero; negative input never
    // reaches the column arithmetic.
    FPeriod = std::max(1, Info.EIPeriod);
}

void TSheetExportManager::Init(const TExportInfoStruct *Info)
{
    // Null is allowed when CreateParam has already run; the assertion below catches the case where
    // neither supplied a record.
    if (Info)
        CreateParam(*Info);
    KVOR_ASSERT(FHasParam, "TExportManager.Init");
    // Replaces masters from an earlier Init, so pointers to them or their rows must not be kept
    // across calls. All three share FRowsAnswers, which reads the layout from this manager; it is
    // declared before FMasters and therefore outlives them on destruction.
    for (auto &master : FMasters)
        master = std::make_unique<TExportMaster>(&FRowsAnswers);
    // The order must match the FMasters indexes, since TableRows writes them to the sheet in that
    // order. A record may leave out any of the events.
    const TExportFillEvent *fills[3] = {&FInfo.EIOnFillFixed, &FInfo.EIOnFillBody, &FInfo.EIOnFillFooter};
    for (int i = 0; i < 3; ++i)
        if (*fills[i])
            (*fills[i])(FMasters[i].get());
}

void TSheetExportManager::ExportToWord()
{
    throw EAbstractError(QStringLiteral("В классе %1 не реализован метод %2")
                             .arg(QString::fromLatin1(ClassName()), QStringLiteral("ExportToWord")));
}

void TSheetExportManager::ExportToExcel()
{
    // The cast yields null both for a missing target and for one that is not a TSheetExporter, so
    // both end in the exception.
    auto *exporter = dynamic_cast<TSheetExporter *>(FInfo.EIXL);
    if (!exporter)
        throw Exception(QStringLiteral("Отсутствует менеджер экспорта в XLS"));
    // A virtual call, so a holder exports all its tables from here. Rows count from 1: start row 0
    // puts the title in row 1.
    DirectExportToExcel(exporter, 0);
}

TCustomSheet *TSheetExportManager::ObtainSheet(TSheetExporter *AManager)
{
    if (!AManager)
        return nullptr;
    if (AManager->StateSet({efConnected}))
        return AManager->MakeNewSheet();
    if (!AManager->Connect())
        return nullptr;
    AManager->SetFileName(QString());
    return AManager->CurrentSheet();
}

bool TSheetExportManager::PutText(TCustomSheet *Sheet, int Row, int Col, const QString &Text)
{
    IxlCellObject *cell = Sheet ? Sheet->GetCellObject(Row, Col) : nullptr;
    if (!cell)
        return false;
    cell->SetAsString(Text);
    return true;
}

int TSheetExportManager::DirectExportToExcel(TSheetExporter *AManager, int StartRow)
{
    TCustomSheet *sheet = ObtainSheet(AManager);
    if (!sheet)
        return StartRow;
    AManager->NameSheet(sheet, XLCaption());
    const int row = SubExportToExcel(sheet, StartRow);
    // Comes after the table because the tuning handlers work from the widths and used size of the
    // filled sheet.
    XLFinalTuneColumns(sheet);
    return row;
}

int TSheetExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    // The title takes row ARow + 1, so from 0 the header follows in row 2. If that cell cannot be
    // had, the header moves up to row 1.
    return PutText(Sheet, ARow + 1, 1, Caption()) ? ARow + 2 : ARow + 1;
}

int TSheetExportManager::XLFillHeader(TCustomSheet *Sheet, TxlCellRect &Rect)
{
    if (!Sheet || Rect.Inverted())
        return Rect.Top;
    if (OnXLDrawHeader)
        OnXLDrawHeader(this, Sheet, &Rect);
    else
        XLHeaderPlugIn_1(this, Sheet, &Rect);
    // Read after the handler, which may change the rectangle: a header extended to rows 2 to 4
    // makes the table start at row 5.
    return Rect.Bottom + 1;
}

void TSheetExportManager::XLHeaderPlugIn_1(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect || CellRect->Inverted())
        return;
    TxlCellRect &Rect = *CellRect;
    // One line: the captions of the fixed columns; the period captions are
    // the export code's.
    Rect.Bottom = Rect.Top;
    const QStringList names = FInfo.EIOnGetFixedNames ? FInfo.EIOnGetFixedNames(nullptr) : QStringList();
    for (int k = 0; k < FFixedCols; ++k) {
        // value() gives an empty string past the end of the list, so fewer names than fixed
        // columns is fine; only the first column has a fallback caption.
        QString text = names.value(k);
        if (k == 0 && text.isEmpty())
            text = FInfo.EIFirstFixedName;
        PutText(Sheet, Rect.Top, Rect.Left + k, text);
    }
}

// The pointers stay owned by the masters. Null entries are kept because a row's index is its
// offset from the top of the table; dropping them would shift later rows and disagree with
// MasterRowCount.
std::vector<TExportReflector *> TSheetExportManager::TableRows() const
{
    std::vector<TExportReflector *> rows;
    for (const auto &master : FMasters)
        if (master)
            for (int i = 0; i < master->Count(); ++i)
                rows.push_back(master->GetReflectors(i));
    return rows;
}

int TSheetExportManager::MasterRowCount() const
{
    int n = 0;
    for (const auto &master : FMasters)
        if (master)
            n += master->Count();
    return n;
}

int TSheetExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    const std::vector<TExportReflector *> rows = TableRows();
    for (int k = 0; k < FFixedCols; ++k)
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r])
                PutText(Sheet, CellRect.Top + int(r), CellRect.Left + k, rows[r]->Names(k).trimmed());
    const int next = CellRect.Top + int(rows.size());
    TxlCellRect filled = CellRect;
    filled.Bottom = next - 1;
    // The handler sees the table rows without the header line, and its changes to the rectangle
    // affect the fit below but not the returned row.
    if (OnXLAfterDrawFixed)
        OnXLAfterDrawFixed(this, Sheet, &filled);
    if (FFixedRows > 0)
        --filled.Top;
    XLAutoFitCol(Sheet, filled);
    return next;
}

bool TSheetExportManager::SubColumnExported(int SubCol) const
{
    // Bit n of the mask hides sub-column n: with 3 sub-columns, mask 2 leaves 0 and 2. The test
    // for 32 comes first because shifting a 32-bit value that far is undefined; such sub-columns
    // count as visible.
    return SubCol >= 0 && SubCol < FPeriod && (SubCol >= 32 || !(FInfo.EIStdInvisible & (1u << SubCol)));
}

int TSheetExportManager::ExportedColsInPeriod() const
{
    int n = 0;
    for (int s = 0; s < FPeriod; ++s)
        n += SubColumnExported(s);
    return n;
}

int TSheetExportManager::XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    const std::vector<TExportReflector *> rows = TableRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        TExportReflector *er = rows[r];
        if (!er || !er->HasData())
            continue;
        int col = CellRect.Left;
        for (int g = 0; g < FStdCols; ++g)
            for (int s = 0; s < FPeriod; ++s) {
                // Skipped without advancing col, so the written columns stay packed and agree with
                // ColCount. From column 2, two periods of three with the middle one hidden fill
                // columns 2, 3 and 4, 5.
                if (!SubColumnExported(s))
                    continue;
                // Values stand under period numbers from 1, their types from 0.
                const TTypeEcoData type = er->DataType(g, s);
                QString text;
                if (type != dtNone && type != dtEmpty)
                    text = KvorGetFormatStringByType(type, false, false, er->Data(g + 1, s));
                // An untyped value still gets an empty cell and moves col on, keeping later values
                // under their own columns.
                PutText(Sheet, CellRect.Top + int(r), col++, text);
            }
    }
    TxlCellRect block = CellRect;
    block.Bottom = CellRect.Top + int(rows.size()) - 1;
    if (FFixedRows > 0)
        --block.Top;
    XLAutoFitCol(Sheet, block);
    return CellRect.Top + int(rows.size());
}

int TSheetExportManager::SubExportToExcel(TCustomSheet *Sheet, int StartRow)
{
    if (!Sheet)
        return StartRow;
    int row = XLFillCommonInfo(Sheet, StartRow);
    // At least one column wide, so a table without columns does not give an inverted rectangle
    // that XLFillHeader would reject.
    TxlCellRect header{1, row, std::max(1, ColCount()), row};
    row = XLFillHeader(Sheet, header);
    const int n = MasterRowCount();
    if (n > 0) {
        XLFillFixedColumns(Sheet, TxlCellRect{1, row, FFixedCols, row + n - 1});
        if (FStdCols > 0 && ExportedColsInPeriod() > 0)
            XLFillStdColumns(Sheet, TxlCellRect{FFixedCols + 1, row, ColCount(), row + n - 1});
    }
    XLAutoFitRow(Sheet, header);
    // From StartRow 0 with a title, a one-line header and 5 rows: title 1, header 2, rows 3 to 7,
    // result 8.
    return row + n;
}

void TSheetExportManager::XLAutoFitCol(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    if (Sheet)
        Sheet->AutoFitCol(CellRect);
}

void TSheetExportManager::XLAutoFitRow(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    if (Sheet)
        Sheet->AutoFitRow(CellRect);
}

void TSheetExportManager::XLFinalTuneColumns(TCustomSheet *Sheet)
{
    if (!Sheet || !OnXLFinalTuneColumns)
        return;
    TxlCellRect rect{1, 1, Sheet->ClientWidth(), Sheet->ClientHeight()};
    OnXLFinalTuneColumns(this, Sheet, &rect);
}

void TSheetExportManager::XLStdColsPlugIn_1(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *CellRect)
{
    if (!Sheet || !CellRect)
        return;
    const int first = CellRect->Left + FFixedCols;
    const int last = first + FStdCols * ExportedColsInPeriod() - 1;
    if (last < first)
        return;
    // A rectangle too narrow for the period columns is treated as an error here, not clipped.
    KVOR_ASSERT(last <= CellRect->Right, "TExportManager.XLStdColsPlugIn_1");
    const int width = Sheet->GetMaxColWidth(first, last);
    for (int c = first; c <= last; ++c)
        Sheet->InternalSetColWidth(c, width);
}

TDateTime TSheetExportManager::TRowsAnswers::GetDate(int Index) const
{
    return m.FInfo.EIProject ? m.FInfo.EIProject->GetDate(Index) : TDateTime(0);
}

// ---- TFrameExportManager ---------------------------------------------------------------

int TFrameExportManager::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    if (!Sheet)
        return ARow;
    return PutText(Sheet, ARow + 1, 1, QStringLiteral("Закладка: %1").arg(Caption())) ? ARow + 2 : ARow + 1;
}

// ---- TExportManHolder ------------------------------------------------------------------

TExportManHolder::TExportManHolder() = default;
TExportManHolder::~TExportManHolder() = default;

TFrameExportManager *TExportManHolder::AddSubManager()
{
    if (!OnGetSubmanagerClass)
        return nullptr;
    TExportManagerClass make;
    // The order number is the count before adding, so the first request gets 0. A failed request
    // adds nothing, and the next one gets the same number.
    OnGetSubmanagerClass(this, SubCount(), make);
    if (!make)
        return nullptr;
    std::unique_ptr<TFrameExportManager> sub = make();
    if (!sub)
        return nullptr;
    FMgrList.push_back(std::move(sub));
    // The list holds pointers, so this one stays valid when later additions move the vector's
    // storage.
    return FMgrList.back().get();
}

TFrameExportManager *TExportManHolder::SubManagers(int Idx) const
{
    return Idx >= 0 && Idx < SubCount() ? FMgrList[size_t(Idx)].get() : nullptr;
}

int TExportManHolder::DirectExportToExcel(TSheetExporter *AManager, int StartRow)
{
    TCustomSheet *sheet = ObtainSheet(AManager);
    if (!sheet)
        return StartRow;
    AManager->NameSheet(sheet, XLCaption());
    int row = XLFillCommonInfo(sheet, StartRow + 1);
    // Each sub-manager needs its own Init, or it adds only its title and header. From StartRow 0
    // the holder's title is in row 2 and the first table's in row 4; with a one-line header and 4
    // rows, that table ends in row 9 and the next title is in row 12.
    for (auto &sub : FMgrList)
        row = sub->SubExportToExcel(sheet, row) + 1;
    XLFinalTuneColumns(sheet);
    return row;
}

// Replaces the inherited step without raising OnXLFinalTuneColumns, so a handler set on the holder
// is not called from here.
void TExportManHolder::XLFinalTuneColumns(TCustomSheet *Sheet)
{
    if (!Sheet)
        return;
    for (int c = 1; c <= Sheet->ClientWidth(); ++c)
        Sheet->InternalSetColWidth(c, Sheet->GetImprovedColWidth(c));
}
