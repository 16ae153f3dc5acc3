/*
 * Exports the accounting forms in use from 2011 to an RTF document and fills the caption columns
 * of their spreadsheet version. The constructors set a form number and hook up handlers for
 * titles, dates and rows, so the forms differ through those handlers and a few overrides.
 * ExportTableToRTF writes the main table and then the signatures. For the balance sheet and the
 * income statement, AddMainTable builds the frame and header row, after which FillMainTable clears
 * m_memoryData, has InitMemoryData rebuild it and writes one table row per entry. The
 * small-enterprise forms take their rows from the window's body instead.
 */
#include "exchange/FinStdFormsExport2011.h"

#include "core/DataPrecisions.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/ExportManagers.h"
#include "core/KvorItems.h"
#include "core/TextHelpers.h"
#include "statements/FinLocalItems.h"

using namespace Qt::StringLiterals;

namespace {


} // namespace

// ---- TFinStdExportManager_2011 ------------------------------------------------------------

TFinStdExportManager_2011::TFinStdExportManager_2011(TKvorObject *AOwner) : TFinStdExportManager_2004(AOwner)
{
    // Both lambdas hold this, so they are valid only while the manager stays at the address where
    // it was built. They are set here for the whole family; a derived constructor runs later and
    // can replace them.
    OnPrintActivity = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrintOKVED(S, T); };
    OnPrintAddress = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrintAddress2012(S, T); };
}

QString TFinStdExportManager_2011::GetReportFmtDate()
{
    // With no handler assigned the result is an empty string, and a title built from it simply
    // lacks the period.
    QString s;
    if (OnGetReportFmtDate)
        OnGetReportFmtDate(this, s);
    return s;
}

QString TFinStdExportManager_2011::GetFmtDay() const
{
    // The export date is treated as the day after the period, so 1 January 2013 stands for 31
    // December 2012. The second argument picks the part of the date: 0 here, 1 and 2 in the next
    // two getters.
    return TwoDigits(GetExportDate() - 1, 0);
}

QString TFinStdExportManager_2011::GetFmtMonth() const
{
    // The day is subtracted before the month is picked, because an export date of 1 March has to
    // give February.
    return TwoDigits(GetExportDate() - 1, 1);
}

QString TFinStdExportManager_2011::GetFmtYear() const
{
    // Here the step back matters at the turn of the year: 1 January 2013 belongs to 2012.
    return TwoDigits(GetExportDate() - 1, 2);
}

void TFinStdExportManager_2011::DoGetBalanceFmtDate(TFinStdExportManager *, QString &Value)
{
    // Takes the same step back as the three getters above, so this text and the separate day,
    // month and year name the same date.
    Value = BalanceDateText(GetExportDate() - 1);
}

void TFinStdExportManager_2011::DoPrintOKVED(TFinStdExportManager *, IRTFTable *Table)
{
    // ExportHeaderToRTF divides row 5 into the spans 0, 1-2, 3 and 4-9. Each text goes to the
    // first column of its span, which is why column 2 is skipped; a change to the spans has to be
    // repeated here.
    SetCellText(Table, 5, 0, u"Вид экономической деятельности"_s);
    SetCellText(Table, 5, 1, GetActivity());
    SetCellText(Table, 5, 3, u"по ОКВЭД"_s);
    SetCellText(Table, 5, 4, GetOKVED());
}

void TFinStdExportManager_2011::DoPrintAddress2012(TFinStdExportManager *, IRTFTable *Table)
{
    // Only the balance sheets print an address. The handler is hooked up in the common
    // constructor, so the income statements get here too and must leave the table untouched.
    switch (FormNo()) {
    case sffBalance2011:
    case sffBalance2011Y:
    case sffBalance2012:
    case sffBalanceSMP: break;
    default: return;
    }
    const QString address = GetAddress();
    // Row 8 is the ninth row of the header layout, which has one span over columns 0-3 and no code
    // cell. Without an address it gets two runs of underscores, 52 and 72 long, and the space
    // between them lets the line wrap there.
    SetCellText(Table, 8, 0,
                u"Местонахождение (адрес):   "_s
                    + (address.isEmpty() ? QString(52, u'_') + u' ' + QString(72, u'_') : address));
}

void TFinStdExportManager_2011::ExportHeaderToRTF(IRTFTable *Table)
{
    // Each inner list describes one row as spans of first and last column. The six narrow columns
    // at the right divide evenly both ways: row 2 has three cells of 120 and row 6 has two cells
    // of 180. The returned width is needed for the borders, so the layout has to come first.
    const double w = LayoutCodeBlock(Table, kArial, 9, 10, {250, 680, 250, 220, 60, 60, 60, 60, 60, 60},
                    {{{0, 3}, {4, 9}},
                     {{0, 3}, {4, 9}},
                     {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}},
                     {{0, 2}, {3, 3}, {4, 9}},
                     {{0, 2}, {3, 3}, {4, 9}},
                     {{0, 0}, {1, 2}, {3, 3}, {4, 9}},
                     {{0, 3}, {4, 6}, {7, 9}},
                     {{0, 2}, {3, 3}, {4, 9}},
                     {{0, 3}}});
    DrawHeaderBorders(Table, w);
    AlignHeaderCells(Table);
}

void TFinStdExportManager_2011::DrawHeaderBorders(IRTFTable *Table, double Width)
{
    // The last argument leaves out the three bottom rows. AlignHeaderCells uses the same bound,
    // and the two must change together when rows are added to the block.
    FrameCodeColumns(Table, Width, 4, Table->GetBodyRows() - 3);
}

void TFinStdExportManager_2011::AlignHeaderCells(IRTFTable *Table)
{
    AlignCodeBlock10(Table, Table->GetBodyRows() - 3);
}

void TFinStdExportManager_2011::FillHeaderTable(IRTFTable *Table)
{
    FillCodeBlock10(Table, u"Организация:   "_s, QString(60, u'_') + u"   по ОКОПФ/ОКФС"_s);
}

bool TFinStdExportManager_2011::GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo)
{
    // Code is cleared first, so a caller never sees the code of an earlier row. False means that
    // no input line was found; true with an empty Code means that the line exists but has no code
    // for this period, and callers still print its values.
    Code.clear();
    auto *line = dynamic_cast<TFinLocalInpItem *>(FindLine(FamilyNo, GroupNo, IdentNo));
    if (!line)
        return false;
    // The number is padded to four digits and anything after the fourth goes behind a dot: 1110
    // stays "1110", while 11101 becomes "1110.1".
    if (const qint32 code = line->XGetCode(FormPeriodIndex()); code != 0) {
        Code = QString::asprintf("%.4d", code);
        if (Code.size() >= 5)
            Code.insert(4, u'.');
    }
    return true;
}

void TFinStdExportManager_2011::ExportTableToRTF(IRTFDocument *Document)
{
    // The order of these calls is the order on the page. Both are virtual, so a form replaces
    // either part without touching this method.
    ExportMainTableToRTF(Document);
    ExportSubscription(Document);
}

void TFinStdExportManager_2011::ExportSubscription(IRTFDocument *Doc)
{
    // Lays out the signatures as a helper table without fixed rows or columns. The export date
    // decides between one signature and two, and the first case returns early.
    const char *place = "TFinStdExportManager_2011.ExportSubscription";
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), place);
    table->SetTableKind(tkHelper);
    table->SetFixedCols(0);
    table->SetFixedRows(0);
    table->SetStdCols(1);
    table->SetAutoAllignCells(false);
    const TFinRequisites req = Requisites();
    // SetCellText may hand back a null pointer, so the font size is set only when there is a text.
    auto sized = [](TRTFPtr<IRTFText> Text, int Size) {
        if (Text)
            Text->SetFontSize(Size);
    };
    // The comparison is strict and uses the raw export date. A form dated 1 January 2015, which
    // reports on 31 December 2014, still gets both signatures; from 2 January 2015 on only the
    // head signs.
    if (GetExportDate() > EncodeDate(2015, 1, 1)) {
        table->SetColsPerPeriod(1);
        table->SetBodyRows(3);
        Cell(table.Get(), 1, 0, place)->SetLeftIndent(3.0);
        QString line = u"Руководитель"_s + QString(5, u' ') + QString(14, u'_') + u' ' + kNoBreakSpace;
        const QString head = req.HeadName();
        // A missing name leaves a blank of 24 underscores to be filled in by hand.
        line += head.isEmpty() ? QString(24, u'_') : head;
        SetCellText(table.Get(), 0, 0, line);
        // Counted spaces put the two captions under the blanks of the row above, so a change to
        // that line or to the font size of 9 moves them out of place.
        sized(SetCellText(table.Get(), 1, 0, QString(32, u' ') + u"(подпись)"_s + QString(16, u' ') + u"(расшифровка подписи)"_s),
              9);
        sized(SetCellText(table.Get(), 2, 0, u"\"___\" _________ 20__ г."_s), 11);
        return;
    }
    // The older form puts head and chief accountant side by side, one column each. Rows 0 to 2
    // hold the names, the captions and the date; the date is written only in the left column.
    table->SetColsPerPeriod(2);
    table->SetBodyRows(4);
    Cell(table.Get(), 1, 0, place)->SetLeftIndent(3.0);
    Cell(table.Get(), 1, 1, place)->SetLeftIndent(3.0);
    SetCellText(table.Get(), 0, 0, u"Руководитель     "_s + kNoBreakSpace + SignatureLine(req.HeadName()));
    SetCellText(table.Get(), 0, 1, u"Главный бухгалтер"_s + kNoBreakSpace + SignatureLine(req.AccountantName()));
    const QString caption = u"(подпись)"_s + kNoBreakSpace + u"(расшифровка подписи)"_s;
    sized(SetCellText(table.Get(), 1, 0, caption), 9);
    sized(SetCellText(table.Get(), 1, 1, u"   "_s + caption), 9);
    sized(SetCellText(table.Get(), 2, 0, u"\"___\" _________ 20__ г."_s), 11);
}

TRTFPtr<IRTFTable> TFinStdExportManager_2011::AddMainTable(IRTFDocument *Doc, const std::vector<int> &FixedWeights,
                                                          int ValueColumns, int ValueWeight,
                                                          const QStringList &FixedTitles)
{
    // Leaves a table with a finished header in row 0 and no body rows, since their number is known
    // only once FillMainTable has gathered the rows. Need guards against a failed AddTable before
    // the pointer is used.
    const char *place = "TFinStdExportManager_2011.ExportMainTableToRTF";
    ExportTableNo(Doc);
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), place);
    table->SetFontName(kTimesNewRoman);
    table->SetFontSize(11);
    table->SetColumnsOnPage(ColumnsOnPage());
    table->SetAutoLinkVert(false);
    table->SetFixedRows(1);
    table->SetColsPerPeriod(1);
    table->SetAutoAllignCells(false);
    // The column count is set before the widths that are indexed by it; the value columns below
    // follow the same order.
    table->SetFixedCols(int(FixedWeights.size()));
    for (int c = 0; c < int(FixedWeights.size()); ++c)
        table->SetFixedColWidth(c, FixedWeights[c]);
    table->SetStdCols(ValueColumns);
    for (int c = 0; c < ValueColumns; ++c)
        table->SetStdColWidth(c, ValueWeight);
    const int fixed = int(FixedWeights.size());
    // Fixed titles fill the columns from 0 and the window's period names follow right after the
    // last fixed column. With three fixed columns, value column 0 lands in table column 3.
    for (int c = 0; c < FixedTitles.size(); ++c)
        SetCellText(table.Get(), 0, c, FixedTitles[c]);
    for (int i = 0; i < ValueColumns; ++i)
        SetCellText(table.Get(), 0, fixed + i, GetSubName(0, i));
    // Automatic alignment is switched off above, so each header cell has to be centred by hand.
    for (int c = 0; c < fixed + ValueColumns; ++c)
        Cell(table.Get(), 0, c, place)->SetHorzAlignment(rhaCentered);
    return table;
}

int TFinStdExportManager_2011::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    // Fills the columns after the first one and returns the row below the last one written. An
    // empty rectangle or a missing sheet returns the top row, meaning that nothing was used.
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    int row = CellRect.Top;
    // Column 0 of the rectangle is left out because the window has no names for it; this also
    // shifts the index, so sheet offset a shows name a - 1. The row goes back to the top for each
    // column, and the three masters are stacked in the same order every time.
    for (int a = 1; a < FixedCols(); ++a) {
        row = CellRect.Top;
        for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()})
            for (int i = 0; i < master->Count(); ++i, ++row) {
                TExportReflector *r = master->GetReflectors(i);
                const int col = CellRect.Left + a;
                QString text = r->Names(a - 1);
                // The window's code column sets its codes off by a blank;
                // the form's code cell holds the code alone.
                if (col == 2 || a == 2)
                    text = text.trimmed();
                PutText(Sheet, row, col, text);
                if (IxlCellObject *cell = Sheet->GetCellObject(row, col)) {
                    // The column number here is that of the sheet, not the offset a. With a
                    // rectangle starting at column 1, column 2 holds the captions. Their own
                    // blanks are trimmed above, so the cell indent is not added to them.
                    if (col == 2)
                        if (const int indent = XLCaptionIndent(r); indent > 0)
                            cell->InsertIndent(indent);
                    cell->SetVertAlignment(xlvaCentered);
                }
            }
    }
    // The rectangle is cut to the rows really written before the handler sees it. It is passed by
    // pointer, so a handler's changes to it carry over to the column fitting below.
    TxlCellRect filled = CellRect;
    filled.Bottom = row - 1;
    if (OnXLAfterDrawFixed)
        OnXLAfterDrawFixed(this, Sheet, &filled);
    XLAutoFitCol(Sheet, filled);
    return row;
}

void TFinStdExportManager_2011::XLNarrowCaptionColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect, int Times,
                                                      bool FitCodes)
{
    if (!Sheet || CellRect.Inverted())
        return;
    // Widens the first column from, say, 70 to 80. The new width is computed from the current one,
    // so a second call on the same sheet would widen it again.
    Sheet->InternalSetColWidth(CellRect.Left, Sheet->InternalGetColWidth(CellRect.Left) * 8 / 7);
    const int captions = CellRect.Left + 1;
    const int bottom = CellRect.Top + MasterRowCount() - 1;
    const int limit = Times * Sheet->DefaultColWidth();
    // With a default width of 64 and Times at 3 the limit is 192. Narrower columns keep their
    // width and their row heights.
    if (Sheet->InternalGetColWidth(captions) > limit) {
        const TxlCellRect column{captions, CellRect.Top, captions, bottom};
        if (auto cells = Sheet->GetRangeObject(column))
            cells->SetWordWrap(true);
        // Wrapping and the final width must both be in place before the rows are fitted, because
        // the height depends on how many lines a caption takes at that width.
        Sheet->InternalSetColWidth(captions, limit);
        XLAutoFitRow(Sheet, column);
    }
    if (FitCodes)
        XLAutoFitCol(Sheet, TxlCellRect{captions + 1, CellRect.Top, captions + 1, bottom});
}

// ---- the balance sheets ----

TFactBalanceExportManager_2011::TFactBalanceExportManager_2011(TKvorObject *AOwner)
    : TFinStdExportManager_2011(AOwner)
{
    // The handlers assigned here also serve the 2011Y and 2012 balance sheets, whose constructors
    // change only the form number.
    SetFormNo(sffBalance2011);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceFmtDate(S, T); };
    OnGetFormTitle = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceFormTitle(S, T); };
    OnPrintConfirmation = [this](TFinStdExportManager *S, IRTFDocument *D) { DoPrintConfirmation(S, D); };
    OnFilterTemplate = [this](const TStdFormRow &Row, bool &Accept) { DoFilterTemplate(Row, Accept); };
    OnInitMemoryData = [this](TFinStdExportManager *S) { DoInitMemoryData(S); };
    OnXLFinalOperations = [this](TSheetExportManager *S, TCustomSheet *Sheet, TxlCellRect *R) {
        DoEqualizeStdColWidths(S, Sheet, R);
    };
}

void TFactBalanceExportManager_2011::DoEqualizeStdColWidths(TSheetExportManager *, TCustomSheet *Sheet, TxlCellRect *)
{
    // The argument is the first value column counted from 1: three fixed columns and no columns
    // before the periods give 4.
    XLEqualizeStdColWidths(Sheet, FixedCols() + PreCols() + 1);
}

void TFactBalanceExportManager_2011::XLCheckFirstColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    XLNarrowCaptionColumn(Sheet, CellRect, 3, true);
}

void TFactBalanceExportManager_2011::DoGetBalanceFormTitle(TFinStdExportManager *, QString &Value)
{
    Value = u"Бухгалтерский баланс\nна %1 г."_s.arg(GetFmtDate());
}

void TFactBalanceExportManager_2011::DoFilterTemplate(const TStdFormRow &Row, bool &Accept) const
{
    TKvorObject *project = GetProject();
    // A manager without a project is treated as view 0. A row passes when it has at least one
    // shown letter, so one flagged only "y" appears in views 1 and up but not in view 0, and one
    // with none of the three letters never appears.
    const int view = project ? int(project->GetBalanceViewType()) : 0;
    const QString shown = view >= 2 ? u"xyz"_s : view == 1 ? u"xy"_s : u"x"_s;
    Accept = false;
    for (QChar c : shown)
        if (Row.Flags.contains(c))
            Accept = true;
}

void TFactBalanceExportManager_2011::DoInitMemoryData(TFinStdExportManager *)
{
    // Walks the template in order and puts the children of each line directly below it. A template
    // row without a reflector in the window is dropped together with its children.
    for (const TStdFormRow &row : MainTemplateRows()) {
        if (!AcceptTemplateRow(row.FamilyNo, row.GroupNo, row.IdentNo)
            || !HasReflector(row.FamilyNo, row.GroupNo, row.IdentNo))
            continue;
        AppendTemplateRow(row.Name, row.Flags, row.FamilyNo, row.GroupNo, row.IdentNo);
        auto *line = dynamic_cast<TKvorItem *>(FindLine(row.FamilyNo, row.GroupNo, row.IdentNo));
        // The line test sits in the loop condition, so a row whose object is not a TKvorItem just
        // adds no children. Children the window does not show are added only in user report mode.
        // Their flags are a single blank, which keeps them from being printed bold or centred.
        for (int i = 0; line && i < line->GetChildrenCount(); ++i) {
            TKvorItem *child = line->GetChildren(i);
            if (child
                && (StdUserReportMode() || HasReflector(child->GetFamilyNo(), child->GetGroupNo(), child->GetIdentNo())))
                AppendTemplateRow(QString(6, u' ') + child->GetName().trimmed(), u" "_s, child->GetFamilyNo(),
                                  child->GetGroupNo(), child->GetIdentNo());
        }
    }
}

void TFactBalanceExportManager_2011::ExportMainTableToRTF(IRTFDocument *Doc)
{
    // The weights add up to 2230: 1240 for the fixed columns and three times 330 for the values.
    // FillMainTable relies on this order, with captions in column 1, codes in 2 and values from 3.
    TRTFPtr<IRTFTable> table = AddMainTable(Doc, {210, 820, 210}, 3, 330,
                                            {u"Пояснения"_s, u"Наименование показателя"_s, u"Код"_s});
    FillMainTable(table.Get());
}

void TFactBalanceExportManager_2011::FillMainTable(IRTFTable *Table)
{
    // Without a project the table keeps its header row only.
    if (!GetProject())
        return;
    const char *place = "TFactBalanceExportManager_2011.FillMainTable";
    // The filter has to be in place before InitMemoryData gathers the rows and is dropped right
    // after, so it does not affect later use of the template.
    m_templateFilter = OnFilterTemplate;
    m_memoryData.clear();
    InitMemoryData(StdUserReportMode());
    m_templateFilter = nullptr;
    // The rows must exist before cells are addressed. Body row numbers start at 1 because row 0 is
    // the header.
    Table->SetBodyRows(int(m_memoryData.size()));
    int row = 1;
    for (const TStdFormRow &r : m_memoryData) {
        const bool bold = r.HasFlag(u'B');
        QString caption = r.Name.trimmed();
        if (bold)
            caption = caption.toUpper();
        const TExportReflector *reflector = FindReflector(r.FamilyNo, r.GroupNo, r.IdentNo);
        // The indent comes from the level in the window, a quarter unit per level, so level 2
        // gives 0.5. Blanks in front of the name are trimmed away above, and a row without a
        // reflector is not indented.
        const int level = reflector ? reflector->Level() : 0;
        TRTFPtr<IRTFCell> cell = Cell(Table, row, 1, place);
        cell->SetHorzAlignment(r.HasFlag(u'c') ? rhaCentered : rhaLeft);
        if (!r.HasFlag(u'c'))
            cell->SetLeftIndent(level * 0.25);
        if (TRTFPtr<IRTFText> text = SetCellText(Table, row, 1, caption))
            text->SetBold(bold);
        QString code;
        // Rows without an input line, such as plain headings, stop at the caption and leave code
        // and values blank.
        if (GetRowCode(r.FamilyNo, r.GroupNo, code, r.IdentNo)) {
            SetCellText(Table, row, 2, code);
            if (TKvorObject *line = FindLine(r.FamilyNo, r.GroupNo, r.IdentNo))
                for (int j = 0; j < 3; ++j) {
                    const TStdLineValue v = LineValue(line, j);
                    Cell(Table, row, 3 + j, place)->SetHorzAlignment(rhaRight);
                    SetCellText(Table, row, 3 + j, KvorGetFormatStringSigned(v.Type, v.SignMode, true, false, v.Value));
                }
        }
        ++row;
    }
}

TFactBalanceExportManager_2011Y::TFactBalanceExportManager_2011Y(TKvorObject *AOwner)
    : TFactBalanceExportManager_2011(AOwner)
{
    // The base constructor has already set sffBalance2011, and this later call wins.
    // DoPrintAddress2012 reads the number when it runs, so it sees this one.
    SetFormNo(sffBalance2011Y);
}

TFactBalanceExportManager_2012::TFactBalanceExportManager_2012(TKvorObject *AOwner)
    : TFactBalanceExportManager_2011(AOwner)
{
    SetFormNo(sffBalance2012);
}

// ---- the income statement ----

TFactReportManager_2011::TFactReportManager_2011(TKvorObject *AOwner) : TFinStdExportManager_2011(AOwner)
{
    // The title handler asks GetReportFmtDate for the period, which in turn goes through
    // OnGetReportFmtDate; both are needed for a complete title.
    SetFormNo(sffReport2011);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceFmtDate(S, T); };
    OnGetFormTitle = [this](TFinStdExportManager *S, QString &T) { DoGetReportFormTitle(S, T); };
    OnGetReportFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetReportPeriod(S, T); };
}

void TFactReportManager_2011::XLCheckFirstColumn(TCustomSheet *Sheet, const TxlCellRect &CellRect)
{
    // Captions may take up to five default widths here, against three in the balance sheet, and
    // the code column is not fitted.
    XLNarrowCaptionColumn(Sheet, CellRect, 5, false);
}

void TFactReportManager_2011::DoGetReportFormTitle(TFinStdExportManager *, QString &Value)
{
    // The raw export date is compared, without the step back of one day: 31 December 2012 already
    // gets the newer title and 30 December 2012 the older one.
    const QString title = GetExportDate() >= EncodeDate(2012, 12, 31) ? u"Отчёт о финансовых результатах"_s
                                                                      : u"Отчёт о прибылях и убытках"_s;
    Value = title + u"\nза %1 г."_s.arg(GetReportFmtDate());
}

int TFactReportManager_2011::XLCaptionIndent(TExportReflector *R) const
{
    // The indent depends on the row's identifier instead of its level in the window.
    return Report2011Indent(R->IdentNo());
}

void TFactReportManager_2011::ExportMainTableToRTF(IRTFDocument *Doc)
{
    // Two value columns of 480 and fixed columns of 1220 make 2180 in all. The order of the fixed
    // columns is that of the balance sheet.
    TRTFPtr<IRTFTable> table = AddMainTable(Doc, {220, 820, 180}, 2, 480,
                                            {u"Пояснения"_s, u"Наименование показателя"_s, u"Код"_s});
    FillMainTable(table.Get());
}

void TFactReportManager_2011::FillMainTable(IRTFTable *Table)
{
    if (!GetProject())
        return;
    const char *place = "TFactReportManager_2011.FillMainTable";
    m_memoryData.clear();
    // The qualified call goes straight to the 2004 version, past any override. No template filter
    // is set around it, unlike in the balance sheet.
    TFinStdExportManager_2004::InitMemoryData(true);
    Table->SetBodyRows(int(m_memoryData.size()));
    const int kind = StdFormKindDigit(FormNo());
    int row = 1;
    for (const TStdFormRow &r : m_memoryData) {
        QString caption = r.Name.trimmed();
        // Flag "u" gives capitals without bold, and flag "3" below gives a fixed indent of 1.0
        // instead of one based on the level.
        if (r.HasFlag(u'u'))
            caption = caption.toUpper();
        TRTFPtr<IRTFCell> cell = Cell(Table, row, 1, place);
        cell->SetHorzAlignment(rhaLeft);
        if (r.HasFlag(u'3'))
            cell->SetLeftIndent(1.0);
        SetCellText(Table, row, 1, caption);
        QString code;
        if (GetRowCode(r.FamilyNo, r.GroupNo, code, r.IdentNo)) {
            SetCellText(Table, row, 2, code);
            if (TKvorObject *line = FindLine(r.FamilyNo, r.GroupNo, r.IdentNo))
                for (int i = 0; i < 2; ++i) {
                    // The two printed columns are not simply columns 0 and 1 of the line: the form
                    // kind and whether this is the second column decide which value is read.
                    const TStdLineValue v = LineValue(line, StdFormValueColumn(kind, i == 1, 3));
                    Cell(Table, row, 3 + i, place)->SetHorzAlignment(rhaRight);
                    SetCellText(Table, row, 3 + i, KvorGetFormatStringSigned(v.Type, v.SignMode, true, false, v.Value));
                }
        }
        ++row;
    }
}

// ---- the small-enterprise forms ----

void TFinSMPCustomExportManager::FillMainTable(IRTFTable *Table)
{
    // Works on body rows that ExportSMPTable has already counted and created, so it sets no row
    // count itself.
    FillRTFTableBody(Table);
}

void TFinSMPCustomExportManager::MakeMainTableHeader(IRTFTable *Table)
{
    const char *place = "TFinSMPCustomExportManager.MakeMainTableHeader";
    SetCellText(Table, 0, 0, u"Наименование показателя"_s);
    // The window's period columns, as many as the table has value columns.
    for (int i = 0; FixedCols() + i < ColCount() && 1 + i < Table->GetColCount(); ++i)
        SetCellText(Table, 0, 1 + i, GetSubName(0, i));
    for (int c = 0; c < Table->GetColCount(); ++c)
        Cell(Table, 0, c, place)->SetHorzAlignment(rhaCentered);
}

void TFinSMPCustomExportManager::ExportSMPTable(IRTFDocument *Doc, int ValueColumns)
{
    // Differs from AddMainTable in having a single fixed column, without explanations or codes.
    // With three value columns the widths add up to 1810, with two to 1480.
    const char *place = "TFinSMPCustomExportManager.ExportMainTableToRTF";
    ExportTableNo(Doc);
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), place);
    table->SetFontName(kTimesNewRoman);
    table->SetFontSize(11);
    table->SetColumnsOnPage(ColumnsOnPage());
    table->SetAutoLinkVert(false);
    table->SetFixedRows(1);
    table->SetColsPerPeriod(1);
    table->SetAutoAllignCells(false);
    table->SetFixedCols(1);
    table->SetFixedColWidth(0, 820);
    table->SetStdCols(ValueColumns);
    for (int c = 0; c < ValueColumns; ++c)
        table->SetStdColWidth(c, 330);
    // One table row is made for each body row of the window, and this has to happen before
    // FillMainTable writes into them.
    table->SetBodyRows(BodyMaster()->Count());
    MakeMainTableHeader(table.Get());
    FillMainTable(table.Get());
}

TFinSMPBalanceExportManager::TFinSMPBalanceExportManager(TKvorObject *AOwner) : TFinSMPCustomExportManager(AOwner)
{
    SetFormNo(sffBalanceSMP);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceFmtDate(S, T); };
    OnGetFormTitle = [this](TFinStdExportManager *, QString &T) {
        T = u"Бухгалтерский баланс\nна %1 г."_s.arg(GetFmtDate());
    };
}

TFinSMPReportExportManager::TFinSMPReportExportManager(TKvorObject *AOwner) : TFinSMPCustomExportManager(AOwner)
{
    SetFormNo(sffReportSMP);
    // The title is built when it is asked for, not here, so it does not matter that the period
    // handler it depends on is assigned afterwards.
    OnGetFormTitle = [this](TFinStdExportManager *, QString &T) {
        T = u"Отчёт о финансовых результатах\nза %1 г."_s.arg(GetReportFmtDate());
    };
    OnGetReportFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetReportPeriod(S, T); };
}

std::unique_ptr<TFinStdExportManager> CreateStdFormManager2011(const QString &ManagerName, TKvorObject *Owner)
{
    // Names are compared exactly, including case, and the caller owns the result. The common base
    // classes have no entry, so asking for TFinSMPCustomExportManager gives null.
    const QString &n = ManagerName;
    if (n == u"TFactBalanceExportManager_2011")
        return std::make_unique<TFactBalanceExportManager_2011>(Owner);
    if (n == u"TFactBalanceExportManager_2011Y")
        return std::make_unique<TFactBalanceExportManager_2011Y>(Owner);
    if (n == u"TFactBalanceExportManager_2012")
        return std::make_unique<TFactBalanceExportManager_2012>(Owner);
    if (n == u"TFactReportManager_2011")
        return std::make_unique<TFactReportManager_2011>(Owner);
    if (n == u"TFinSMPBalanceExportManager")
        return std::make_unique<TFinSMPBalanceExportManager>(Owner);
    if (n == u"TFinSMPReportExportManager")
        return std::make_unique<TFinSMPReportExportManager>(Owner);
    return nullptr;
}
