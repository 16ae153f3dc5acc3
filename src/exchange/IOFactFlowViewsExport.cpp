/*
 * Exports the cash flow statement to an RTF document and fills its caption columns on a
 * spreadsheet. ExportTableToRTF writes the main table and then the signatures; FillMainTable sizes
 * the table and passes each body row of the window to FillRTFRow, which writes it cell by cell
 * from left to right. Titles and dates come from handlers set in the constructors. The 2011
 * variant reuses the row filling but brings its own code block, column layout and dates, which lie
 * one day before the export date.
 */
#include "exchange/IOFactFlowViewsExport.h"

#include "core/DataPrecisions.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/ExportManagers.h"
#include "core/FlagLetters.h"
#include "core/KvorItems.h"
#include "core/PeriodCaptions.h"
#include "core/SheetHelpers.h"
#include "core/TextHelpers.h"

using namespace Qt::StringLiterals;

namespace {


// Blanks around the formatted number are cut off, since the cell's alignment places it. Kind
// passes on the sign treatment of the single value.
QString FormatFlowValue(TTypeEcoData Type, int Kind, Currency Value)
{
    return KvorGetFormatStringSigned(Type, Kind, true, true, Value).trimmed();
}

} // namespace

// ---- TIOFactFlowExportManager -----------------------------------------------------------

void TIOFactFlowExportManager::ExportTableToRTF(IRTFDocument *Doc)
{
    ExportMainTableToRTF(Doc);
    ExportSubscription(Doc);
}

void TIOFactFlowExportManager::FillMainTable(IRTFTable *Table)
{
    KVOR_ASSERT(Table, "TIOFactFlowExportManager.FillMainTable");
    if (!GetProject())
        return;
    // Body rows start right below the fixed rows. The table gets BodyDelta2 rows beyond those
    // filled here: with 20 body rows and a delta of 2 it has 22, of which the loop writes the
    // first 20. The size must be set first, because FillRTFRow throws on a missing row.
    int row = Table->GetFixedRows();
    TExportMaster *body = BodyMaster();
    Table->SetBodyRows(body->Count() + BodyDelta2());
    for (int i = 0; i < body->Count(); ++i)
        FillRTFRow(Table, body->GetReflectors(i), row++);
}

int TIOFactFlowExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    // An empty rectangle or a missing sheet writes nothing and returns the top row; otherwise the
    // result is the row below the last one written.
    if (!Sheet || CellRect.Right < CellRect.Left || CellRect.Bottom < CellRect.Top)
        return CellRect.Top;
    int row = CellRect.Top;
    for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()})
        for (int i = 0; i < master->Count(); ++i, ++row) {
            TExportReflector *r = master->GetReflectors(i);
            // The level becomes part of the text, two no-break spaces each, so a row of level 2
            // starts with four.
            PutText(Sheet, row, CellRect.Left, QString(2 * r->Level(), kNoBreakSpace) + r->Names(0));
            if (FixedCols() > 1) {
                PutText(Sheet, row, CellRect.Left + 1, r->Names(1));
                if (IxlCellObject *cell = Sheet->GetCellObject(row, CellRect.Left + 1))
                    cell->SetHorzAlignment(xlhaCentered);
            }
        }
    // The row above the rectangle is included in the fitting when there are fixed rows, so that
    // the column is also wide enough for its heading.
    TxlCellRect fit = CellRect;
    if (FixedRows() > 0)
        fit.Top -= 1;
    XLAutoFitCol(Sheet, fit);
    return row;
}

// ---- TIOFactMoneyFlowExportManager ------------------------------------------------------

TIOFactMoneyFlowExportManager::TIOFactMoneyFlowExportManager(TKvorObject *AOwner) : TIOFactFlowExportManager(AOwner)
{
    // The title asks for the period through GetReportFmtDate, and the period handler reads
    // m_bYearTotal on every call, so the flag may still change after construction. The date
    // handler uses the export date itself; the 2011 variant replaces it.
    SetFormNo(sffFactMoneyFlow);
    OnGetFormTitle = [this](TFinStdExportManager *, QString &S) {
        S = u"Отчёт о движении денежных средств\n%1"_s.arg(GetReportFmtDate());
    };
    OnGetFmtDate = [this](TFinStdExportManager *, QString &S) { S = BalanceDateText(GetExportDate()); };
    OnGetReportFmtDate = [this](TFinStdExportManager *, QString &S) {
        S = m_bYearTotal ? GetYearTotalFmtDate() : GetNormalFmtDate();
    };
}

QString TIOFactMoneyFlowExportManager::GetReportFmtDate()
{
    // Stays empty when no handler is assigned.
    QString s;
    if (OnGetReportFmtDate)
        OnGetReportFmtDate(this, s);
    return s;
}

QString TIOFactMoneyFlowExportManager::GetYearTotalFmtDate()
{
    return u"за "_s + ReportPeriodText(GetExportDate()) + u" г."_s;
}

QString TIOFactMoneyFlowExportManager::GetNormalFmtDate()
{
    return GetForPeriodCaption(GetExportDate());
}

QString TIOFactMoneyFlowExportManager::GetForPeriodCaption(TDateTime Date) const
{
    TKvorObject *project = GetProject();
    // The project's period type takes precedence; the manager's own is used only when there is no
    // project.
    const TTimeType type = project ? project->GetTimeType() : GetTimeType();
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // The date marks the end of the period, so each branch steps back by one whole period and
    // names the one it lands in. For 1 January 2013 the results are the year 2012, the fourth
    // quarter of 2012 and December 2012.
    const QDate date(y, m, d);
    switch (type) {
    case ttYEAR: return QString::number(date.addYears(-1).year());
    case ttQUARTER: {
        const QDate q = date.addMonths(-3);
        // Months 1-3 give quarter 1 and so on: October gives (10 - 1) / 3 + 1 = 4 in whole
        // numbers.
        return u"%1-й квартал %2"_s.arg((q.month() - 1) / 3 + 1).arg(q.year(), 4, 10, QChar(u'0'));
    }
    case ttMONTH: {
        const QDate p = date.addMonths(-1);
        QString name = MonthNames[p.month()].toString();
        // The check protects the access to the first letter, which must not be made on an empty
        // name.
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name + u' ' + QString::number(p.year());
    }
    default: return TFinStdExportManager_2004::GetForPeriodCaption(Date);
    }
}

void TIOFactMoneyFlowExportManager::MakeMainTableHeader(IRTFTable *Table)
{
    TFinStdExportManager::MakeMainTableHeader(Table);
    // A handler for column names replaces both default headings, and the early return keeps them
    // from being written over its texts. Columns 0 and 1 are left to the base class.
    if (const auto &names = Info().EIOnGetColName) {
        for (int i = 0; i < 2; ++i) {
            QString s;
            names(this, i, s);
            SetCellText(Table, 0, 2 + i, s);
        }
        return;
    }
    SetCellText(Table, 0, 2, u"За отчетный период"_s);
    SetCellText(Table, 0, 3, u"За аналогичный период предыдущего года"_s);
}

void TIOFactMoneyFlowExportManager::FillRTFRow(IRTFTable *Table, TExportReflector *R, int Row)
{
    // The row must have been created by FillMainTable; a missing one is reported with the form's
    // caption and the row number.
    if (!Table->GetRows(Row))
        throw EAssertionFailed(u"Document = \"%1\", CurrentRow = %2"_s.arg(Caption()).arg(Row));
    const char *place = "TIOFactMoneyFlowExportManager.FillRTFRow";
    auto cellAt = [&](int Col) { return Need(Table->GetCells(Row, Col), place); };
    const bool modern = Is2011Row();
    // This one counter runs through the whole row: fixed columns, columns before the periods,
    // period columns and columns after them. The blocks below therefore have to stay in this
    // order.
    int col = 0;
    for (int j = 0; j < FixedCols(); ++j, ++col) {
        TRTFPtr<IRTFCell> cell = cellAt(col);
        cell->SetTextColor(qint32(R->TextColors(j)));
        QString name = R->Names(j);
        if (modern) {
            name = name.trimmed();
            if (j == 0) {
                cell->SetHorzAlignment(rhaLeft);
                cell->SetLeftIndent(0.4 * R->Level());
                auto *item = dynamic_cast<TKvorItem *>(
                    GetProject() ? GetProject()->SearchObject(R->FamilyNo(), R->GroupNo(), R->IdentNo()) : nullptr);
                // A subtotal that carries no data serves as a heading, so it is centred instead of
                // indented. The blank after "от" becomes a line break: the match starts at the
                // blank before the word, and the one after it is three characters on.
                if (item && item->GetEcoFlags().Contains(efSUBTOTAL) && item->GetEcoFlags().Contains(efNODATA)) {
                    cell->SetHorzAlignment(rhaCentered);
                    if (const qsizetype at = name.indexOf(u" от "_s); at >= 0)
                        name[at + 3] = u'\n';
                }
            }
            // The last fixed column is centred, unless it is also the first and holds the caption.
            if (j == FixedCols() - 1 && j > 0)
                cell->SetHorzAlignment(rhaCentered);
        }
        TRTFPtr<IRTFText> text = Need(cell->AddText(), place);
        const TFontStyles styles = R->NameStyles(j);
        text->SetBold(styles.Contains(fsBold));
        text->SetItalic(styles.Contains(fsItalic));
        text->SetUnderline(styles.Contains(fsUnderline));
        SetRTFText(text.Get(), name);
    }
    // Handles the columns on either side of the periods. It advances the shared column counter, so
    // it has to be called once before the period loop and once after it.
    auto side = [&](bool Post) {
        const int count = Post ? PostCols() : PreCols();
        for (int k = 0; k < count; ++k, ++col) {
            TRTFPtr<IRTFCell> cell = cellAt(col);
            const TTypeEcoData type = Post ? R->GetPostColDataType(k) : R->GetPreColDataType(k);
            QString text;
            TColor color = 0;
            // An "X" marks a cell that can hold no value, while a zero value leaves the cell
            // blank. In the period columns below, a zero goes through the formatter instead.
            if (type == dtEmpty) {
                text = u"X"_s;
                cell->SetHorzAlignment(rhaCentered);
            } else {
                Currency v;
                Post ? R->GetPostColData(k, v) : R->GetPreColData(k, v);
                if (!v.IsZero()) {
                    text = KvorGetFormatStringByType(type, true, true, v).trimmed();
                    Post ? R->GetPostColColor(k, color) : R->GetPreColColor(k, color);
                    cell->SetCellColor(qint32(color));
                }
            }
            cell->SetTextColor(qint32(color));
            SetRTFText(Need(cell->AddText(), place).Get(), text);
        }
    };
    side(false);
    // The lower bound of 1 keeps the division below from failing when no columns per period are
    // set. With three columns per period, i = 4 is period 1, column 1.
    const int period = std::max(ColsInPeriod(), 1);
    for (int i = 0; i < StdCols() * period; ++i) {
        const int I = i / period;
        const int J = i % period;
        // A skipped sub-column must not advance the counter, or the columns to its right would
        // shift and leave a gap.
        if (!SubColumnExported(J))
            continue;
        TRTFPtr<IRTFCell> cell = cellAt(col++);
        QString text;
        TColor color = 0;
        // Rows without data still get an empty text in each period cell.
        if (R->HasData()) {
            const TTypeEcoData type = R->GetStdColDataType(I, J);
            R->GetStdColColor(I, J, color);
            const TItemKind kind = R->GetStdColDataKind(I, J);
            if (type == dtEmpty) {
                text = u"X"_s;
                cell->SetHorzAlignment(rhaCentered);
            } else {
                Currency v;
                R->GetStdColData(I, J, v);
                text = FormatFlowValue(type, kind, v);
                if (modern)
                    cell->SetHorzAlignment(int(type) == 10 || int(type) == 18 ? rhaLeft : rhaRight);
            }
        }
        cell->SetTextColor(qint32(color));
        SetRTFText(Need(cell->AddText(), place).Get(), text);
    }
    side(true);
}

// ---- TIOFactMoneyFlowExportManager2011 -------------------------------------------------

TIOFactMoneyFlowExportManager2011::TIOFactMoneyFlowExportManager2011(TKvorObject *AOwner)
    : TIOFactMoneyFlowExportManager(AOwner)
{
    // The base constructors have run by now, so these assignments replace their handlers. Texts go
    // to the first column of each span that row 5 has in ExportHeaderToRTF: 0, 1-2, 3 and 4-9.
    OnPrintActivity = [this](TFinStdExportManager *, IRTFTable *Table) {
        SetCellText(Table, 5, 0, u"Вид экономической деятельности"_s);
        SetCellText(Table, 5, 1, GetActivity());
        SetCellText(Table, 5, 3, u"по ОКВЭД"_s);
        SetCellText(Table, 5, 4, GetOKVED());
    };
    // With the handler cleared, no address is printed through it for this form.
    OnPrintAddress = nullptr;
    OnGetFmtDate = [this](TFinStdExportManager *, QString &S) { S = BalanceDateText(GetExportDate() - 1); };
}

QString TIOFactMoneyFlowExportManager2011::GetFmtDay() const
{
    // The day before the export date is shown, so 1 January 2013 gives 31 December 2012. Month and
    // year below take the same step before picking their part.
    return TwoDigits(GetExportDate() - 1, 0);
}

QString TIOFactMoneyFlowExportManager2011::GetFmtMonth() const
{
    return TwoDigits(GetExportDate() - 1, 1);
}

QString TIOFactMoneyFlowExportManager2011::GetFmtYear() const
{
    return TwoDigits(GetExportDate() - 1, 2);
}

void TIOFactMoneyFlowExportManager2011::ExportHeaderToRTF(IRTFTable *Table)
{
    // The eight rows are given as spans of first and last column. Six columns of 50 at the right
    // serve both as three cells of 100 in row 2 and as two cells of 150 in row 6. The width
    // returned is used for the borders.
    const double w = LayoutCodeBlock(Table, kTimesNewRoman, 11, 8, {250, 700, 250, 250, 50, 50, 50, 50, 50, 50},
                    {{{0, 3}, {4, 9}},
                     {{0, 3}, {4, 9}},
                     {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}},
                     {{0, 2}, {3, 3}, {4, 9}},
                     {{0, 2}, {3, 3}, {4, 9}},
                     {{0, 0}, {1, 2}, {3, 3}, {4, 9}},
                     {{0, 3}, {4, 6}, {7, 9}},
                     {{0, 2}, {3, 3}, {4, 9}}});
    DrawHeaderBorders(Table, w);
    AlignHeaderCells(Table);
}

void TIOFactMoneyFlowExportManager2011::DrawHeaderBorders(IRTFTable *Table, double Width)
{
    // The bottom row is left out of the frame. AlignHeaderCells uses the same bound, so the two
    // belong together.
    FrameCodeColumns(Table, Width, 4, Table->GetBodyRows() - 1);
}

void TIOFactMoneyFlowExportManager2011::AlignHeaderCells(IRTFTable *Table)
{
    AlignCodeBlock10(Table, Table->GetBodyRows() - 1);
}

void TIOFactMoneyFlowExportManager2011::FillHeaderTable(IRTFTable *Table)
{
    FillCodeBlock10(Table, u"Организация: "_s, QString(52, u'_') + kNoBreakSpace + u"по ОКОПФ/ОКФС"_s);
}

void TIOFactMoneyFlowExportManager2011::MakeMainTableHeader(IRTFTable *Table)
{
    const char *place = "TIOFactMoneyFlowExportManager2011.MakeMainTableHeader";
    // The four columns are the two fixed and two value columns that ExportMainTableToRTF sets up
    // before calling this.
    for (int c = 0; c < 4; ++c)
        Cell(Table, 0, c, place)->SetHorzAlignment(rhaCentered);
    SetCellText(Table, 0, 0, u"Наименование показателя"_s);
    SetCellText(Table, 0, 1, u"Код"_s);
    // There are no default headings here: without a handler the two value columns stay untitled.
    if (const auto &names = Info().EIOnGetColName)
        for (int i = 0; i < 2; ++i) {
            QString s;
            names(this, i, s);
            SetCellText(Table, 0, 2 + i, s);
        }
}

void TIOFactMoneyFlowExportManager2011::ExportMainTableToRTF(IRTFDocument *Doc)
{
    KVOR_ASSERT(Doc, "TIOFactMoneyFlowExportManager2011.ExportMainTableToRTF");
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), "TIOFactMoneyFlowExportManager2011.ExportMainTableToRTF");
    // Counts come before the widths that are indexed by them. The widths add up to 1739: 944 for
    // the caption, 175 for the code and 310 for each value column. Body rows are added later by
    // FillMainTable.
    table->SetFixedCols(2);
    table->SetAutoLinkVert(false);
    table->SetAutoAllignCells(false);
    table->SetFixedRows(1);
    table->SetStdCols(2);
    table->SetColsPerPeriod(1);
    table->SetFixedColWidth(0, 944);
    table->SetFixedColWidth(1, 175);
    table->SetStdColWidth(0, 310);
    table->SetStdColWidth(1, 310);
    MakeMainTableHeader(table.Get());
    FillMainTable(table.Get());
}

void TIOFactMoneyFlowExportManager2011::ExportSubscription(IRTFDocument *Doc)
{
    WriteSignatures(Doc, false);
}

std::unique_ptr<TFinStdExportManager> CreateFactFlowExportManager(const QString &ManagerName, TKvorObject *Owner)
{
    // Names have to match exactly, including case, and the caller owns the result. The common base
    // TIOFactFlowExportManager has no entry, so its name gives null like any unknown one.
    if (ManagerName == u"TIOFactMoneyFlowExportManager")
        return std::make_unique<TIOFactMoneyFlowExportManager>(Owner);
    if (ManagerName == u"TIOFactMoneyFlowExportManager2011")
        return std::make_unique<TIOFactMoneyFlowExportManager2011>(Owner);
    return nullptr;
}
