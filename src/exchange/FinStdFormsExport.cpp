/*
 * Builds the balance sheet and the profit and loss statement as a rich-text document and supplies
 * the statement-specific parts of their spreadsheet. A document export reads the templates, then
 * writes the block of codes, the main table, the appendix and the signatures. Template rows are
 * filtered into m_memoryData, which fixes the size and order of the main table; values are then
 * looked up by family, group and ident number at the period of the export date. The base class
 * holds this sequence, and the form classes vary it by overriding virtual methods and by assigning
 * handlers in their constructors. Table dimensions have to be set before cells are filled, because
 * numbering, shading and framing read them back.
 */
#include "exchange/FinStdFormsExport.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/ExportManagers.h"
#include "core/KvorItems.h"
#include "core/PeriodCaptions.h"
#include "core/TextHelpers.h"
#include "statements/FinLocalItems.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kLightGrey = 0xDFDFDF;

// The value a line answers to an information code at the form's period.
template <class T>
bool AskInfo(TKvorObject *Line, quint16 Code, int Period, int Column, T &Value)
{
    // An answer counts when GetInfo returns the very code it was asked for; otherwise the caller
    // keeps its default. The address of Value goes with the code, so T has to be the type that the
    // code delivers.
    return Line && Line->GetInfo(&Value, Code, Period, Column) == Code;
}

QString FormatDocValue(TTypeEcoData Type, Currency Value)
{
    return KvorGetFormatStringByType(Type, true, false, Value).trimmed();
}

} // namespace

// Brackets mark the opposite sign here: in the type's own format 150 comes out as (150) and -150
// as 150. Zero gives empty brackets, so the reader still sees that the line is subtracted.
QString FormatInvertedValue(TTypeEcoData DataType, Currency Value)
{
    if (Value < Currency())
        return FormatDocValue(DataType, -Value);
    if (Value.IsZero())
        return u"( )"_s;
    return u'(' + FormatDocValue(DataType, Value) + u')';
}

// ---- TFinStdExportManager ---------------------------------------------------------------

TFinStdExportManager::TFinStdExportManager(TKvorObject *AOwner) : TSheetExportManager(AOwner)
{
    // Derived constructors run after this one and may replace both handlers, as
    // TFinStdExportManager_2004 does. The lambdas capture this, so they belong to this very object
    // and must not be handed to a manager that outlives it.
    OnPrintActivity = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrintActivity(S, T); };
    OnPrintAddress = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrintAddress(S, T); };
}

QString TFinStdExportManager::GetFullEntName(bool) const
{
    // The name from the exported variant goes first; the manager's own EntName fills in when there
    // is no project or its name is empty. The flag has no influence here.
    const QString name = Requisites().EntName();
    return name.isEmpty() ? EntName() : name;
}

QString TFinStdExportManager::GetINN() const
{
    return Requisites().INN();
}

QString TFinStdExportManager::GetOKPO() const
{
    return Requisites().OKPO();
}

QString TFinStdExportManager::GetKFS() const
{
    return Requisites().KFS();
}

QString TFinStdExportManager::GetOPF() const
{
    return Requisites().OPF();
}

QString TFinStdExportManager::GetAddress() const
{
    return Requisites().Address();
}

QString TFinStdExportManager::GetScale() const
{
    TKvorObject *project = GetProject();
    return project ? project->GetScaledCurrencyName() : CurrencyName();
}

QString TFinStdExportManager::GetActivity() const
{
    return Requisites().Activity();
}

QString TFinStdExportManager::GetOKVED() const
{
    return Requisites().OKVED();
}

QString TFinStdExportManager::GetFmtDay() const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(GetExportDate(), y, m, d);
    return QString::asprintf("%.2d", d);
}

QString TFinStdExportManager::GetFmtMonth() const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(GetExportDate(), y, m, d);
    return QString::asprintf("%.2d", m);
}

QString TFinStdExportManager::GetFmtYear() const
{
    int y = 0, m = 0, d = 0;
    DecodeDate(GetExportDate(), y, m, d);
    // Two digits of the year are kept, with a leading zero: 2007 gives "07".
    return QString::asprintf("%.2d", y % 100);
}

// What the text says depends on the handler the form's constructor installed: a day for the
// balances, a span of months for the reports. Without a handler the result is empty.
QString TFinStdExportManager::GetFmtDate()
{
    QString s;
    if (OnGetFmtDate)
        OnGetFmtDate(this, s);
    return s;
}

QString TFinStdExportManager::BalanceDateText(TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // The month number indexes MonthNamesGenitive without a shift, so entry 1 has to be January.
    // The day is padded to two digits and the year to four.
    return QString::asprintf("%.2d ", d) + MonthNamesGenitive[m].toString() + QString::asprintf(" %.4d", y);
}

// The date is read as the moment just after the period, so the months counted are those before it
// and the day plays no part. A date in April 2005 gives "1 квартал 2005", one in July "1 полугодие
// 2005", one in October "9 месяцев 2005".
QString TFinStdExportManager::ReportPeriodText(TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    switch (m) {
    // In January no month of the new year has passed, so the text names the whole year before:
    // January 2005 gives "2004".
    case 1: return QString::number(y - 1);
    case 2: return u"1 месяц %1"_s.arg(y);
    // March and May stand for 2 and 4 months, which take "месяца"; the default branch serves 5, 7,
    // 8, 9, 10 and 11 months, which take "месяцев".
    case 3:
    case 5: return u"%1 месяца %2"_s.arg(m - 1).arg(y);
    case 4: return u"1 квартал %1"_s.arg(y);
    case 7: return u"1 полугодие %1"_s.arg(y);
    default: return u"%1 месяцев %2"_s.arg(m - 1).arg(y);
    }
}

void TFinStdExportManager::DoGetBalanceDate(TFinStdExportManager *, QString &S)
{
    S = BalanceDateText(GetExportDate());
}

void TFinStdExportManager::DoGetReportPeriod(TFinStdExportManager *, QString &S)
{
    S = ReportPeriodText(GetExportDate());
}

// The whole form is read at this one period. Without a project the index is -1.
int TFinStdExportManager::FormPeriodIndex() const
{
    TKvorObject *project = GetProject();
    return project ? project->IndexOfDate(GetExportDate()) : -1;
}

// Null means that there is no project or that the search found no such line, so callers test the
// result before they use it.
TKvorObject *TFinStdExportManager::FindLine(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) const
{
    TKvorObject *project = GetProject();
    return project ? project->SearchObject(FamilyNo, GroupNo, IdentNo) : nullptr;
}

// Puts three separate questions to the line: 197 for the value, 199 for its type and 191 for its
// sign mode. A question left unanswered keeps the default of TStdLineValue, so a null line yields
// a wholly default result.
TStdLineValue TFinStdExportManager::LineValue(TKvorObject *Line, int Column) const
{
    TStdLineValue v;
    const int period = FormPeriodIndex();
    AskInfo(Line, 197, period, Column, v.Value);
    // The starting value is mere storage: it reaches the result only after the line has answered,
    // and the same holds for sign below.
    TTypeEcoData type = dtCost;
    if (AskInfo(Line, 199, period, Column, type))
        v.Type = type;
    qint32 sign = 0;
    if (AskInfo(Line, 191, period, Column, sign))
        v.SignMode = sign;
    return v;
}

// Searches the body rows of this export one after another; fixed and footer rows are not looked
// at. Null therefore means that the line is not in the body, which the filling methods use to
// decide whether a template row or a child line is shown.
TExportReflector *TFinStdExportManager::FindReflector(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo) const
{
    TExportMaster *body = BodyMaster();
    for (int i = 0; i < body->Count(); ++i) {
        TExportReflector *r = body->GetReflectors(i);
        if (r->FamilyNo() == FamilyNo && r->GroupNo() == GroupNo && r->IdentNo() == IdentNo)
            return r;
    }
    return nullptr;
}

// The order of these calls becomes the order of the rows in the main table. Handlers that add
// lines of their own use the same route, so the table is sized after they have run.
void TFinStdExportManager::AppendTemplateRow(const QString &Caption, const QString &Flags, qint16 FamilyNo,
                                             qint16 GroupNo, qint16 IdentNo)
{
    m_memoryData.push_back(TStdFormRow{Caption, Flags, FamilyNo, GroupNo, IdentNo});
}

QStringList TFinStdExportManager::RequiredTemplates() const
{
    QStringList names;
    const QString main = StdFormMainTemplate(FFormNo);
    if (!main.isEmpty())
        names << main;
    // A template that serves both the main table and the appendix is listed once.
    const QString additional = StdFormAdditionalTemplate(FFormNo);
    if (!additional.isEmpty() && !names.contains(additional))
        names << additional;
    return names;
}

// Reads a template on first use and serves it from m_templates afterwards. The reference points
// into that cache, so do not keep it over a call that clears the cache or adds another template.
const TStdFormTemplate &TFinStdExportManager::Template(const QString &Name)
{
    for (const auto &entry : m_templates)
        if (entry.first == Name)
            return entry.second;
    // The reading takes place before the entry is added, so a read that throws leaves no half-made
    // entry behind.
    m_templates.emplace_back(Name, ReadStdFormTemplate(Name));
    return m_templates.back().second;
}

TStdFormTemplate TFinStdExportManager::MainTemplateRows()
{
    TStdFormTemplate rows;
    for (const TStdFormRow &row : Template(StdFormMainTemplate(FFormNo))) {
        // Acceptance is the starting point: a filter has to clear the flag to drop a row, and
        // without a filter the full template is returned. The 2004 forms set the filter just
        // around their InitMemoryData call.
        bool accept = true;
        if (m_templateFilter)
            m_templateFilter(row, accept);
        if (accept)
            rows.push_back(row);
    }
    return rows;
}

void TFinStdExportManager::ExportDocumentToRTF(IRTFDocument *Document)
{
    KVOR_ASSERT(Document, "TFinStdExportManager.ExportDocumentToRTF");
    // Every template is read before the document gets anything: a missing
    // one stops the export with the document as it was.
    m_templates.clear();
    // Called for its effect on the cache; MainTemplateRows and FillAppendixRows later find their
    // rows there. Because the cache starts empty, a second export by the same manager reads the
    // templates again.
    for (const QString &name : RequiredTemplates())
        Template(name);
    ExportInfoToRTF(Document);
    ExportTableToRTF(Document);
}

void TFinStdExportManager::ExportInfoToRTF(IRTFDocument *Document)
{
    // The contents go in at the start of the document or after a break, and the flag stops a
    // repetition. The 2004 override sets the flag before it calls this method, so this block is
    // then passed over.
    if ((GetDocContentCount(Document) == 0 || CheckBreak()) && !m_bReportTitleDone) {
        ExportTOCToRTF(Document);
        m_bReportTitleDone = true;
    }
    TRTFPtr<IRTFTable> table = Need(Document->AddTable(), "TFinStdExportManager.ExportInfoToRTF");
    table->SetTableKind(tkHelper);
    // The layout comes first because it creates the columns and merged runs that the texts are
    // placed in. The form's caption comes last and goes to row 0, column 2.
    ExportHeaderToRTF(table.Get());
    FillHeaderTable(table.Get());
    PrintFormCaption(table.Get());
}

TRTFPtr<IRTFCell> TFinStdExportManager::Cell(IRTFTable *Table, int Row, int Col, const char *Place)
{
    return Need(Table->GetCells(Row, Col), Place);
}

// Sets up a borderless table whose column count is the size of Weights. Runs holds for each row,
// from the top, pairs of first and last column to be joined: {3, 5} joins columns 3, 4 and 5. The
// result is the bottom border width of the first cell, which the caller uses as the unit for its
// frame.
double TFinStdExportManager::LayoutCodeBlock(IRTFTable *Table, const QString &Font, int Size, int Rows,
                                           const std::vector<int> &Weights,
                                           const std::vector<std::vector<std::pair<int, int>>> &Runs)
{
    const int cols = int(Weights.size());
    Table->SetAutoInitBorders(false);
    Table->SetFontName(Font);
    Table->SetFontSize(Size);
    Table->SetColumnsOnPage(cols);
    Table->SetFixedRows(0);
    Table->SetBodyRows(Rows);
    Table->SetFixedCols(0);
    Table->SetStdCols(1);
    Table->SetColsPerPeriod(cols);
    // Read after the dimensions are set, so that the cell exists, and before FrameCodeColumns sets
    // the borders to zero.
    const double width = Cell(Table, 0, 0, "TFinStdExportManager.ExportHeaderToRTF")->GetBorderBottom();
    for (int c = 0; c < cols; ++c)
        Table->SetStdColWidth(c, Weights[c]);
    for (int r = 0; r < int(Runs.size()) && r < Rows; ++r)
        for (const auto &[first, last] : Runs[r]) {
            // A pair with equal ends is a single column and stays unlinked.
            if (first == last)
                continue;
            for (int c = first; c < last; ++c)
                Cell(Table, r, c, "TFinStdExportManager.ExportHeaderToRTF")->SetLinkRight(lrMerge);
            // The last column of a run is its root and the ones before it are merged into it. Code
            // that aligns a run therefore addresses its last column.
            Cell(Table, r, last, "TFinStdExportManager.ExportHeaderToRTF")->SetLinkRight(lrRoot);
        }
    return width;
}

// Draws in layers: borders off everywhere, then a grid of width W around the code columns, then a
// frame three times as thick over part of it. The order matters, as each later pass overwrites
// lines of the one before. The loops take the body rows as the whole table, which holds because
// LayoutCodeBlock sets no fixed rows.
void TFinStdExportManager::FrameCodeColumns(IRTFTable *Table, double W, int First, int LastFramedRow)
{
    const char *place = "TFinStdExportManager.DrawHeaderBorders";
    const int cols = Table->GetColsPerPeriod();
    Table->SetAutoInitBorders(false);
    for (int r = 0; r < Table->GetBodyRows(); ++r)
        for (int c = 0; c < cols; ++c) {
            TRTFPtr<IRTFCell> cell = Cell(Table, r, c, place);
            cell->SetBorderTop(0);
            cell->SetBorderLeft(0);
            cell->SetBorderBottom(0);
            cell->SetBorderRight(0);
        }
    for (int r = 0; r <= LastFramedRow; ++r)
        for (int c = First; c < cols; ++c) {
            TRTFPtr<IRTFCell> cell = Cell(Table, r, c, place);
            cell->SetBorderTop(W);
            cell->SetBorderLeft(W);
            cell->SetBorderBottom(W);
            cell->SetBorderRight(W);
        }
    // The thick frame starts at row 1, so the heading "Коды" in row 0 keeps thin lines and stands
    // above the frame.
    for (int c = First; c < cols; ++c) {
        Cell(Table, 1, c, place)->SetBorderTop(3 * W);
        Cell(Table, LastFramedRow, c, place)->SetBorderBottom(3 * W);
    }
    for (int r = 1; r <= LastFramedRow; ++r) {
        for (int c = First; c < cols; ++c) {
            TRTFPtr<IRTFCell> cell = Cell(Table, r, c, place);
            // Cells merged to the right are skipped until the end of the first run or an unlinked
            // cell is met. The thick left line then goes to column First, once per row.
            if (cell->GetLinkRight() == lrRoot || cell->GetLinkRight() == lrNone) {
                // The first cell of the code column opens the frame.
                TRTFPtr<IRTFCell> first = Cell(Table, r, First, place);
                first->SetBorderLeft(3 * W);
                break;
            }
        }
        Cell(Table, r, cols - 1, place)->SetBorderRight(3 * W);
    }
}

// Lays out nine columns: 0 to 2 hold the labels and 3 to 8, six equal narrow ones, the codes. Six
// can be split both ways the form needs: three pairs for year, month and day in row 2, and two
// halves of three for the legal form and the ownership form in row 6. FillHeaderTable relies on
// these positions.
void TFinStdExportManager::ExportHeaderToRTF(IRTFTable *Table)
{
    const double w = LayoutCodeBlock(Table, kTimesNewRoman, 11, 10, {950, 250, 250, 50, 50, 50, 50, 50, 50},
                    {{{0, 2}, {3, 8}},
                     {{0, 2}, {3, 8}},
                     {{0, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}},
                     {{0, 1}, {2, 2}, {3, 8}},
                     {{0, 1}, {2, 2}, {3, 8}},
                     {{0, 1}, {2, 2}, {3, 8}},
                     {{0, 2}, {3, 5}, {6, 8}},
                     {{0, 0}, {1, 2}, {3, 8}},
                     {{0, 2}}});
    DrawHeaderBorders(Table, w);
    AlignHeaderCells(Table);
}

void TFinStdExportManager::DrawHeaderBorders(IRTFTable *Table, double Width)
{
    // With the ten rows of this layout the last framed row is 10 - 3 = 7, the currency unit. The
    // address in row 8 and the spare row 9 stay outside the frame.
    FrameCodeColumns(Table, Width, 3, Table->GetBodyRows() - 3);
}

void TFinStdExportManager::AlignHeaderCells(IRTFTable *Table)
{
    const char *place = "TFinStdExportManager.AlignHeaderCells";
    // Automatic alignment goes off before the cells get their own settings.
    Table->SetAutoAllignCells(false);
    for (int r = 0; r <= Table->GetBodyRows() - 3; ++r)
        for (int c = 3; c < Table->GetColsPerPeriod(); ++c)
            Cell(Table, r, c, place)->SetHorzAlignment(rhaCentered);
    Cell(Table, 0, 2, place)->SetHorzAlignment(rhaCentered);
    Cell(Table, 0, 2, place)->SetBold(true);
    // These are the labels that stand directly before a code. In rows 1 and 7 the label is part of
    // a joined run, and column 2 is where that run ends.
    for (int r : {1, 2, 3, 4, 5, 7})
        Cell(Table, r, 2, place)->SetHorzAlignment(rhaRight);
    Cell(Table, 2, 0, place)->SetHorzAlignment(rhaCentered);
    Cell(Table, 3, 1, place)->SetHorzAlignment(rhaLeft);
}

// Writes the texts into the cells that ExportHeaderToRTF laid out. Rows 5 and 8 belong to the
// activity and address handlers, so a form can change their wording without touching the rest of
// the block.
void TFinStdExportManager::FillHeaderTable(IRTFTable *Table)
{
    SetCellText(Table, 0, 3, u"Коды"_s);
    SetCellText(Table, 1, 0, u"Форма по ОКУД"_s);
    // The form's digit completes the code: digit 1 gives 0710001, digit 2 gives 0710002.
    SetCellText(Table, 1, 3, QString::asprintf("071000%d", StdFormKindDigit(FFormNo)));
    SetCellText(Table, 2, 1, u"Дата (год, месяц, число)"_s);
    // Year, month and day follow the order named in the label beside them. FillCodeBlock10 uses
    // the reverse order with its own label, so the two must not be mixed.
    SetCellText(Table, 2, 3, GetFmtYear());
    SetCellText(Table, 2, 5, GetFmtMonth());
    SetCellText(Table, 2, 7, GetFmtDay());
    SetCellText(Table, 3, 0, u"Организация:  %1"_s.arg(GetFullEntName(false)));
    SetCellText(Table, 3, 2, u"по ОКПО"_s);
    SetCellText(Table, 3, 3, GetOKPO());
    SetCellText(Table, 4, 0, u"Идентификационный номер налогоплательщика"_s);
    SetCellText(Table, 4, 2, u"ИНН"_s);
    SetCellText(Table, 4, 3, GetINN());
    if (OnPrintActivity)
        OnPrintActivity(this, Table);
    TRTFPtr<IRTFText> form = Need(Cell(Table, 6, 2, "TFinStdExportManager.FillHeaderTable")->AddText(),
                                  "TFinStdExportManager.FillHeaderTable");
    SetRTFText(form.Get(), u"Организационно-правовая форма / форма собственности"_s);
    form->AddLineBreak();
    // The no-break space ties the underscores to the label, so the two are not parted at a line
    // end.
    AppendRTFText(form.Get(), QString(52, u'_') + kNoBreakSpace + u"по ОКОПФ/ОКФС"_s);
    // The leading line break puts the code on the second line of the cell, level with the second
    // line of the label beside it. The ownership code below does the same.
    SetCellText(Table, 6, 3, u'\n' + GetOPF());
    SetCellText(Table, 6, 6, u'\n' + GetKFS());
    SetCellText(Table, 7, 0, u"Единица измерения: %1"_s.arg(GetScale()));
    SetCellText(Table, 7, 1, u"по ОКЕИ"_s);
    SetCellText(Table, 7, 3, GetCurrencyCodeOKEI(GetProject()));
    if (OnPrintAddress)
        OnPrintAddress(this, Table);
}

void TFinStdExportManager::DoPrintActivity(TFinStdExportManager *, IRTFTable *Table)
{
    SetCellText(Table, 5, 0, u"Вид деятельности: %1"_s.arg(GetBRUNCH()));
    SetCellText(Table, 5, 2, u"по ОКДП"_s);
    SetCellText(Table, 5, 4, GetOKDP());
}

void TFinStdExportManager::DoPrintAddress(TFinStdExportManager *, IRTFTable *Table)
{
    SetCellText(Table, 8, 0, u"Адрес: %1"_s.arg(GetAddress()));
}

void TFinStdExportManager::ExportTableNo(IRTFDocument *Document)
{
    // A statutory form goes out without a table number; the number appears in the user report
    // mode.
    if (m_bUserReportMode)
        TSheetExportManager::ExportTableNo(Document);
}

void TFinStdExportManager::ExportTableToRTF(IRTFDocument *Document)
{
    Document->SetFontName(kTimesNewRoman);
    Document->SetFontSize(11);
    // The fixed order of a statement: main table, appendix on its own page, signatures.
    ExportMainTableToRTF(Document);
    ExportAdditionalTableToRTF(Document);
    ExportSubscription(Document);
}

// The table has four columns, name and code as fixed ones and two value columns, made of two
// periods with one column each. Of the two fixed rows the upper one takes the titles and the lower
// one the column numbers. The body rows are set later by FillMainTable, once the number of lines
// is known.
void TFinStdExportManager::ExportMainTableToRTF(IRTFDocument *Doc)
{
    ExportTableNo(Doc);
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), "TFinStdExportManager.ExportMainTableToRTF");
    table->SetFontName(kTimesNewRoman);
    table->SetFontSize(11);
    table->SetFixedCols(2);
    table->SetAutoLinkVert(false);
    table->SetFixedRows(2);
    table->SetStdCols(2);
    table->SetColsPerPeriod(1);
    table->SetFixedColWidth(0, 944);
    table->SetFixedColWidth(1, 175);
    table->SetStdColWidth(0, 310);
    table->SetStdColWidth(1, 310);
    MakeMainTableHeader(table.Get());
    NumberTableColumns(table.Get());
    ShadeFixedRows(table.Get());
    FillMainTable(table.Get());
}

void TFinStdExportManager::MakeMainTableHeader(IRTFTable *Table)
{
    SetCellText(Table, 0, 0, u"Наименование показателя"_s);
    SetCellText(Table, 0, 1, u"Код строки"_s);
}

void TFinStdExportManager::NumberTableColumns(IRTFTable *Table)
{
    const int fixed = Table->GetFixedRows();
    // The numbers take the last fixed row. With a single fixed row they would overwrite the
    // titles, so nothing is written then.
    if (fixed < 2)
        return;
    // The numbers shown start at 1 while the columns count from 0, so four columns read 1 to 4.
    for (int c = 0; c < Table->GetColCount(); ++c)
        SetCellText(Table, fixed - 1, c, QString::number(c + 1));
}

void TFinStdExportManager::ShadeFixedRows(IRTFTable *Table)
{
    for (int r = 0; r < Table->GetFixedRows(); ++r)
        for (int c = 0; c < Table->GetColCount(); ++c)
            Cell(Table, r, c, "TFinStdExportManager.ShadeFixedRows")->SetCellColor(qint32(kLightGrey));
}

// Turns the template into the list of rows to print. An installed OnInitMemoryData replaces the
// whole procedure, including the filtering and the child lines. In this base version an accepted
// row is kept even when the export has no such line; the flag is not used.
void TFinStdExportManager::InitMemoryData(bool)
{
    if (OnInitMemoryData) {
        OnInitMemoryData(this);
        return;
    }
    for (const TStdFormRow &row : MainTemplateRows()) {
        if (AcceptTemplateRow(row.FamilyNo, row.GroupNo, row.IdentNo)) {
            AppendTemplateRow(row.Name, row.Flags, row.FamilyNo, row.GroupNo, row.IdentNo);
            // Child lines are asked for right after their parent row, so they follow it in the
            // table, and just where the parent is part of the exported body.
            if (TExportReflector *r = FindReflector(row.FamilyNo, row.GroupNo, row.IdentNo); r && OnInsertSubItems)
                OnInsertSubItems(this, r);
        }
        // Called for refused rows too. TFactReportManager uses it to put lines of the export
        // behind their heading, so it has to come after the heading itself was added.
        AfterTemplateRow(row.FamilyNo, row.GroupNo, row.IdentNo);
    }
}

// Adds the children with an ident number above 20000 that are also in the exported body, indented
// by six spaces. Lower numbers are skipped, since they are left to the template.
void TFinStdExportManager::DoInsertUserSubItems(TFinStdExportManager *, TExportReflector *R)
{
    auto *line = dynamic_cast<TKvorItem *>(FindLine(R->FamilyNo(), R->GroupNo(), R->IdentNo()));
    if (!line)
        return;
    for (int i = 0; i < line->GetChildrenCount(); ++i) {
        TKvorItem *child = line->GetChildren(i);
        if (!child || child->GetIdentNo() <= 20000)
            continue;
        TExportReflector *r = FindReflector(child->GetFamilyNo(), child->GetGroupNo(), child->GetIdentNo());
        if (r)
            AppendTemplateRow(QString(6, u' ') + r->GetName().trimmed(), QString(), child->GetFamilyNo(),
                              child->GetGroupNo(), child->GetIdentNo());
    }
}

// The ident number is the printed code times ten: 1200 gives "120" and 100 gives "010". A number
// that is not a multiple of ten, such as 105, has no code, and the false result makes
// FillMainTable leave the row with its caption alone.
bool TFinStdExportManager::GetRowCode(qint16, qint16, QString &Code, qint16 IdentNo)
{
    Code.clear();
    if (IdentNo % 10 != 0)
        return false;
    Code = QString::asprintf("%.3d", IdentNo / 10);
    return true;
}

void TFinStdExportManager::FillMainTable(IRTFTable *Table)
{
    if (OnFillMainTable) {
        OnFillMainTable(this, Table);
        return;
    }
    // The list is emptied first because InitMemoryData appends to it; rows of an earlier export
    // would otherwise be printed again. The table is sized from the finished list before any body
    // cell is written.
    m_memoryData.clear();
    InitMemoryData(true);
    Table->SetBodyRows(int(m_memoryData.size()));
    const int kind = StdFormKindDigit(FFormNo);
    int row = Table->GetFixedRows();
    for (const TStdFormRow &r : m_memoryData) {
        // Flag B marks a heading or total, printed in bold capitals.
        const bool bold = r.HasFlag(u'B');
        const QString caption = bold ? r.Name.toUpper() : r.Name;
        if (TRTFPtr<IRTFText> text = SetCellText(Table, row, 0, caption))
            text->SetBold(bold);
        QString code;
        if (GetRowCode(r.FamilyNo, r.GroupNo, code, r.IdentNo)) {
            SetCellText(Table, row, 1, code);
            if (TKvorObject *line = FindLine(r.FamilyNo, r.GroupNo, r.IdentNo)) {
                // Column 2 takes the first value of the form and column 3 the second.
                // StdFormValueColumn translates this choice into the line's own column, which
                // depends on the kind of form.
                for (const auto &[col, second] : {std::pair{3, true}, std::pair{2, false}}) {
                    const TStdLineValue v = LineValue(line, StdFormValueColumn(kind, second));
                    SetCellText(Table, row, col, KvorGetFormatStringSigned(v.Type, v.SignMode, true, false, v.Value));
                }
            }
        }
        ++row;
    }
}

QString TFinStdExportManager::SignatureLine(const QString &Name)
{
    const QString r3 = QString(8, u'_') + kNoBreakSpace + QString(13, u'_');
    if (Name.isEmpty())
        return r3;
    // The blank consists of 8 underscores, a no-break space and 13 underscores. With a name the
    // first 9 characters are kept, the space for the signature and the separator, and the name
    // replaces the second group.
    return r3.left(r3.indexOf(kNoBreakSpace) + 1) + Name;
}

void TFinStdExportManager::ExportSubscription(IRTFDocument *Doc)
{
    WriteSignatures(Doc, true);
}

// Row 0 holds the two signature lines, row 1 the small hints under them and row 2 the date and, if
// wanted, the accountant's certificate. A form without the certificate passes false and leaves
// that cell empty.
void TFinStdExportManager::WriteSignatures(IRTFDocument *Doc, bool WithCertificate)
{
    const char *place = "TFinStdExportManager.ExportSubscription";
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), place);
    table->SetTableKind(tkHelper);
    table->SetFixedCols(0);
    table->SetFixedRows(0);
    table->SetStdCols(1);
    table->SetColsPerPeriod(2);
    table->SetBodyRows(4);
    table->SetAutoAllignCells(false);
    // The hints are indented to stand under the signature blanks and not under the posts.
    Cell(table.Get(), 1, 0, place)->SetLeftIndent(3.0);
    Cell(table.Get(), 1, 1, place)->SetLeftIndent(3.5);
    const TFinRequisites req = Requisites();
    // Five spaces bring the 12 letters of the first post to 17, the length of "Главный бухгалтер",
    // so both lines are built alike.
    SetCellText(table.Get(), 0, 0, u"Руководитель     "_s + kNoBreakSpace + SignatureLine(req.HeadName()));
    SetCellText(table.Get(), 0, 1, u"Главный бухгалтер"_s + kNoBreakSpace + SignatureLine(req.AccountantName()));
    for (int c = 0; c < 2; ++c)
        if (TRTFPtr<IRTFText> t = SetCellText(table.Get(), 1, c, u"(подпись)"_s + kNoBreakSpace + u"(расшифровка подписи)"_s)) {
            t->SetItalic(true);
            t->SetFontSize(8);
        }
    SetCellText(table.Get(), 2, 0, u"\"___\" _________ 20__ г."_s);
    if (!WithCertificate)
        return;
    if (TRTFPtr<IRTFText> t = SetCellText(
            table.Get(), 2, 1,
            u"(квалификационный аттестат профессионального бухгалтера от \"__\"_______________ г. № ___)"_s))
        t->SetFontSize(10);
}

void TFinStdExportManager::MakeValueTitles(IRTFTable *Table, const QString &Second, const QString &Third)
{
    // The class name in the call is essential: the callers are overrides of MakeMainTableHeader,
    // and a plain virtual call would lead back into them without end.
    TFinStdExportManager::MakeMainTableHeader(Table);
    SetCellText(Table, 0, 2, Second);
    SetCellText(Table, 0, 3, Third);
}

// Fills a block whose codes begin at column 4, one further right than in FillHeaderTable. The
// caller supplies the wording before the organisation's name and the second line of the legal form
// label. The date runs day, month, year here, in columns 4, 6 and 8.
void TFinStdExportManager::FillCodeBlock10(IRTFTable *Table, const QString &Organisation, const QString &FormLine)
{
    SetCellText(Table, 0, 4, u"Коды"_s);
    SetCellText(Table, 1, 0, u"Форма по ОКУД"_s);
    SetCellText(Table, 1, 4, QString::asprintf("071000%d", StdFormKindDigit(FFormNo)));
    SetCellText(Table, 2, 2, u"Дата (число, месяц, год)"_s);
    SetCellText(Table, 2, 4, GetFmtDay());
    SetCellText(Table, 2, 6, GetFmtMonth());
    SetCellText(Table, 2, 8, GetFmtYear());
    SetCellText(Table, 3, 0, Organisation + GetFullEntName(false));
    SetCellText(Table, 3, 3, u"по ОКПО"_s);
    SetCellText(Table, 3, 4, GetOKPO());
    SetCellText(Table, 4, 0, u"Идентификационный номер налогоплательщика"_s);
    SetCellText(Table, 4, 3, u"ИНН"_s);
    SetCellText(Table, 4, 4, GetINN());
    if (OnPrintActivity)
        OnPrintActivity(this, Table);
    if (TRTFPtr<IRTFText> form = SetCellText(Table, 6, 2, u"Организационно-правовая форма / форма собственности"_s)) {
        form->AddLineBreak();
        AppendRTFText(form.Get(), FormLine);
    }
    SetCellText(Table, 6, 4, u'\n' + GetOPF());
    SetCellText(Table, 6, 7, u'\n' + GetKFS());
    SetCellText(Table, 7, 0, u"Единица измерения: %1"_s.arg(GetScale()));
    SetCellText(Table, 7, 3, u"по ОКЕИ"_s);
    SetCellText(Table, 7, 4, GetCurrencyCodeOKEI(GetProject()));
    if (OnPrintAddress)
        OnPrintAddress(this, Table);
}

void TFinStdExportManager::AlignCodeBlock10(IRTFTable *Table, int LastCentredRow)
{
    const char *place = "TFinStdExportManager.AlignHeaderCells";
    Table->SetAutoAllignCells(false);
    const int cols = Table->GetColsPerPeriod();
    // The code columns are the last six, so with ten columns they are 4 to 9. LastCentredRow
    // bounds the centring to the rows that carry codes.
    for (int r = 0; r <= LastCentredRow; ++r)
        for (int c = cols - 6; c < cols; ++c)
            Cell(Table, r, c, place)->SetHorzAlignment(rhaCentered);
    Cell(Table, 0, 2, place)->SetHorzAlignment(rhaCentered);
    Cell(Table, 0, 2, place)->SetBold(true);
    // Pairs of row and column of the labels to the left of the codes. Row 2 uses column 2 because
    // its date label is placed there.
    for (const auto &[r, c] : {std::pair{1, 3}, {2, 2}, {3, 3}, {4, 3}, {5, 3}, {7, 3}})
        Cell(Table, r, c, place)->SetHorzAlignment(rhaRight);
    Cell(Table, 2, 1, place)->SetHorzAlignment(rhaCentered);
    Cell(Table, 3, 2, place)->SetHorzAlignment(rhaLeft);
    Cell(Table, 4, 2, place)->SetHorzAlignment(rhaLeft);
}

// ---- appendix tables ----

void TFinStdExportManager::ExportAdditionalTableToRTF(IRTFDocument *Doc)
{
    const char *place = "TFinStdExportManager.ExportAdditionalTableToRTF";
    TRTFPtr<IRTFParagraph> page = Need(Doc->AddParagraph(), place);
    // Character 12 is the form feed, which starts the appendix on a new page.
    SetRTFText(Need(page->AddText(), place).Get(), QString(QChar(12)));
    if (OnGetAdditionalTableTitle) {
        QString title;
        OnGetAdditionalTableTitle(this, title);
        TRTFPtr<IRTFParagraph> caption = Need(Doc->AddParagraph(), place);
        caption->SetHorzAlignment(rhaCentered);
        TRTFPtr<IRTFText> text = Need(caption->AddText(), place);
        text->SetBold(true);
        text->SetFontName(kTimesNewRoman);
        text->SetFontSize(11);
        SetRTFText(text.Get(), title);
    }
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), place);
    // The preparing handler comes first because it sets the numbers of fixed rows and columns,
    // which the numbering and shading below read. The titles and the body are written into the
    // finished frame.
    if (OnPrepareAdditionalTable)
        OnPrepareAdditionalTable(this, table.Get());
    NumberTableColumns(table.Get());
    ShadeFixedRows(table.Get());
    if (OnMakeAdditionalTableTitle)
        OnMakeAdditionalTableTitle(this, table.Get());
    if (OnFillAdditionalTable)
        OnFillAdditionalTable(this, table.Get());
}

// The four handlers belong together: the titles and the filling count on the dimensions set by the
// preparing one. Installing the other appendix replaces the complete set.
void TFinStdExportManager::InstallOffBalanceAppendix()
{
    OnGetAdditionalTableTitle = [this](TFinStdExportManager *S, QString &T) { DoGetOffBalanceTitle(S, T); };
    OnPrepareAdditionalTable = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrepareOffBalanceTable(S, T); };
    OnMakeAdditionalTableTitle = [this](TFinStdExportManager *S, IRTFTable *T) { DoMakeOffBalanceTitle(S, T); };
    OnFillAdditionalTable = [this](TFinStdExportManager *S, IRTFTable *T) { DoFillOffBalanceTable(S, T); };
}

void TFinStdExportManager::InstallBreakdownAppendix()
{
    OnGetAdditionalTableTitle = [this](TFinStdExportManager *S, QString &T) { DoGetBreakdownTitle(S, T); };
    OnPrepareAdditionalTable = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrepareBreakdownTable(S, T); };
    OnMakeAdditionalTableTitle = [this](TFinStdExportManager *S, IRTFTable *T) { DoMakeBreakdownTitle(S, T); };
    OnFillAdditionalTable = [this](TFinStdExportManager *S, IRTFTable *T) { DoFillBreakdownTable(S, T); };
}

void TFinStdExportManager::DoGetOffBalanceTitle(TFinStdExportManager *, QString &S)
{
    S = u"СПРАВКА О НАЛИЧИИ ЦЕННОСТЕЙ, УЧИТЫВАЕМЫХ НА ЗАБАЛАНСОВЫХ СЧЕТАХ"_s;
}

void TFinStdExportManager::DoPrepareOffBalanceTable(TFinStdExportManager *, IRTFTable *Table)
{
    Table->SetFixedRows(2);
    Table->SetFixedCols(2);
    Table->SetStdCols(1);
    // One group with two columns gives two value columns, so with the two fixed ones the table has
    // four, as the titles expect.
    Table->SetColsPerPeriod(2);
    Table->SetAutoLinkVert(false);
    Table->SetAutoLinkHorz(false);
    Table->SetFixedColWidth(0, 96);
}

void TFinStdExportManager::DoMakeOffBalanceTitle(TFinStdExportManager *, IRTFTable *Table)
{
    SetCellText(Table, 0, 0, u"Наименование показателя"_s);
    SetCellText(Table, 0, 1, u"Код строки"_s);
    SetCellText(Table, 0, 2, u"На начало|отчетного|периода"_s);
    SetCellText(Table, 0, 3, u"На конец|отчетного|периода"_s);
}

// Serves both appendices and reads the template directly, without the filter or m_memoryData of
// the main table. The row counter moves on for each template row, so a line without a code or
// values still takes its place.
void TFinStdExportManager::FillAppendixRows(IRTFTable *Table, bool WithValues)
{
    // The reference stays good through the loop because nothing in it adds to the template cache.
    const TStdFormTemplate &rows = Template(StdFormAdditionalTemplate(FFormNo));
    Table->SetBodyRows(int(rows.size()));
    const int kind = StdFormKindDigit(FFormNo);
    int row = Table->GetFixedRows();
    for (const TStdFormRow &r : rows) {
        SetCellText(Table, row, 0, r.Name);
        if (r.IdentNo % 10 == 0) {
            // Flag n hides the code in print while the values are still looked up. A row whose
            // ident number is not a multiple of ten gets its caption alone.
            SetCellText(Table, row, 1, r.HasFlag(u'n') ? QString() : QString::asprintf("%.3d", r.IdentNo / 10));
            if (WithValues)
                if (TKvorObject *line = FindLine(r.FamilyNo, r.GroupNo, r.IdentNo))
                    for (const auto &[col, second] : {std::pair{3, true}, std::pair{2, false}}) {
                        const TStdLineValue v = LineValue(line, StdFormValueColumn(kind, second));
                        SetCellText(Table, row, col, FormatDocValue(v.Type, v.Value));
                    }
        }
        ++row;
    }
}

void TFinStdExportManager::DoFillOffBalanceTable(TFinStdExportManager *, IRTFTable *Table)
{
    FillAppendixRows(Table, true);
}

void TFinStdExportManager::DoGetBreakdownTitle(TFinStdExportManager *, QString &S)
{
    S = u"РАСШИФРОВКА ОТДЕЛЬНЫХ ПРИБЫЛЕЙ И УБЫТКОВ"_s;
}

void TFinStdExportManager::DoPrepareBreakdownTable(TFinStdExportManager *, IRTFTable *Table)
{
    const char *place = "TFinStdExportManager.DoPrepareBreakdownTable";
    // Two rows of titles and one for the column numbers. Two fixed columns and two periods with
    // profit and loss each make six columns, the number set for the page.
    Table->SetFixedRows(3);
    Table->SetFixedCols(2);
    Table->SetStdCols(2);
    Table->SetColsPerPeriod(2);
    Table->SetColumnsOnPage(6);
    Table->SetAutoLinkVert(false);
    for (int c : {0, 1}) {
        // The name and code titles span both title rows, so the lower cell is merged into the
        // upper one. The automatic vertical joining is off, and these links are set by hand.
        Cell(Table, 0, c, place)->SetLinkUp(luRoot);
        Cell(Table, 1, c, place)->SetLinkUp(luMerge);
    }
}

void TFinStdExportManager::DoMakeBreakdownTitle(TFinStdExportManager *, IRTFTable *Table)
{
    SetCellText(Table, 0, 0, u"Наименование показателя"_s);
    SetCellText(Table, 0, 1, u"Код строки"_s);
    // The title of a period stands in the last column of its pair: column 3 for 2 and 3, column 5
    // for 4 and 5.
    SetCellText(Table, 0, 3, u"За отчетный период"_s);
    SetCellText(Table, 0, 5, u"За аналогичный период предыдущего года"_s);
    SetCellText(Table, 1, 2, u"прибыль"_s);
    SetCellText(Table, 1, 3, u"убыток"_s);
    SetCellText(Table, 1, 4, u"прибыль"_s);
    SetCellText(Table, 1, 5, u"убыток"_s);
}

void TFinStdExportManager::DoFillBreakdownTable(TFinStdExportManager *, IRTFTable *Table)
{
    // This appendix gets captions and codes; its profit and loss columns are left blank.
    FillAppendixRows(Table, false);
}

// ---- the spreadsheet ----

int TFinStdExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    // The return value is the row after the last one written. Without a sheet or with an inverted
    // rectangle nothing is written, and the top row comes back unchanged.
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    int row = CellRect.Top;
    // Fixed rows, body and footer follow each other without a gap. The row number advances in the
    // loop header, so a line skipped for want of a code still keeps its row.
    for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()})
        for (int i = 0; i < master->Count(); ++i, ++row) {
            TExportReflector *r = master->GetReflectors(i);
            // Two no-break spaces per level show the nesting: level 3 is indented by six.
            PutText(Sheet, row, CellRect.Left, QString(2 * r->Level(), kNoBreakSpace) + r->GetName());
            QString code;
            if (!GetRowCode(r->FamilyNo(), r->GroupNo(), code, r->IdentNo()) || code.trimmed().isEmpty())
                continue;
            PutText(Sheet, row, CellRect.Left + 1, u' ' + code);
            if (IxlCellObject *cell = Sheet->GetCellObject(row, CellRect.Left + 1)) {
                cell->SetHorzAlignment(xlhaCentered);
                cell->SetVertAlignment(xlvaCentered);
            }
        }
    TxlCellRect fit = CellRect;
    // With fixed rows the fitting of the column widths also takes in the row above the rectangle.
    if (FixedRows() > 0)
        fit.Top -= 1;
    XLAutoFitCol(Sheet, fit);
    return row;
}

int TFinStdExportManager::XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    // The period is found once and captured by value. Each cell is asked for its data kind at this
    // period whatever its group, since the statement has a single date, and no row is refused.
    const int period = FormPeriodIndex();
    return XLFillStdCellsAtKinds(
        Sheet, CellRect, [period](TExportReflector *R, int, int Sub) { return R->GetDataKind(Sub, period); },
        [](TExportReflector *) { return true; }, true);
}

void TFinStdExportManager::XLFillOneLineHeader(TCustomSheet *Sheet, TxlCellRect &Rect)
{
    if (!Sheet || Rect.Inverted())
        return;
    const char *place = "TFinStdExportManager.XLFillOneLineHeader";
    int col = Rect.Left;
    // Moves one column to the right with each caption, so the order of the calls is the order of
    // the columns.
    auto caption = [&](const QString &Text) {
        IxlCellObject *cell = NeedCell(Sheet, Rect.Top, col++, place);
        cell->SetAsString(Text);
        cell->SetHorzAlignment(xlhaCentered);
        cell->SetVertAlignment(xlvaCentered);
        cell->SetWordWrap(true);
    };
    for (int i = 0; i < FixedCols(); ++i)
        caption(GetFixedColNames(i));
    for (int g = 0; g < StdCols(); ++g)
        for (int s = 0; s < ColsInPeriod(); ++s)
            if (SubColumnExported(s))
                caption(GetSubName(g, s));
    Sheet->MakeBorders(Rect, {xlbInsideVert}, xllsContinuous, xlbwThin);
}

// ---- the forms of 2000 ----------------------------------------------------------------------

TFactBalanceExportManager::TFactBalanceExportManager(TKvorObject *AOwner) : TFinStdExportManager(AOwner)
{
    // The form number selects the templates and the digit used for the form's code and value
    // columns. The handlers below add the date text, the child lines and the appendix of this
    // form.
    SetFormNo(sffBalance2000);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceDate(S, T); };
    OnInsertSubItems = [this](TFinStdExportManager *S, TExportReflector *R) { DoInsertUserSubItems(S, R); };
    InstallOffBalanceAppendix();
}

void TFactBalanceExportManager::PrintFormCaption(IRTFTable *Table)
{
    SetCellText(Table, 0, 2, u"БУХГАЛТЕРСКИЙ БАЛАНС"_s);
}

void TFactBalanceExportManager::MakeMainTableHeader(IRTFTable *Table)
{
    MakeValueTitles(Table, u"На начало|отчетного|периода"_s, u"На конец|отчетного|периода"_s);
}

bool TFactBalanceExportManager::GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo)
{
    Code.clear();
    if (IdentNo % 10 != 0 && IdentNo <= 20000)
        return false;
    if (IdentNo > 20000) {
        auto *line = dynamic_cast<TKvorItem *>(FindLine(FamilyNo, GroupNo, IdentNo));
        TKvorItem *parent = line ? line->GetParent() : nullptr;
        if (parent) {
            int position = 0;
            for (int i = 0; i < parent->GetChildrenCount(); ++i)
                if (parent->GetChildren(i) == line) {
                    // The position counts the parent's children from 1, including those not
                    // exported, so a line keeps its number whatever selection is printed.
                    position = i + 1;
                    break;
                }
            Code = QString::asprintf("%.3d.%.2d", parent->GetIdentNo() / 10, position);
        }
        // True even when no parent was found: the code is then empty, but the values of the line
        // are still written.
        return true;
    }
    Code = QString::asprintf("%.3d", IdentNo / 10);
    return true;
}

TFactReportManager::TFactReportManager(TKvorObject *AOwner) : TFinStdExportManager(AOwner)
{
    SetFormNo(sffReport2000);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetReportPeriod(S, T); };
    InstallBreakdownAppendix();
}

void TFactReportManager::PrintFormCaption(IRTFTable *Table)
{
    SetCellText(Table, 0, 2, u"ОТЧЕТ О ПРИБЫЛЯХ И УБЫТКАХ"_s);
}

void TFactReportManager::MakeMainTableHeader(IRTFTable *Table)
{
    MakeValueTitles(Table, u"За отчетный период"_s, u"За аналогичный период предыдущего года"_s);
}

bool TFactReportManager::AcceptTemplateRow(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo)
{
    if (IdentNo != 105 && IdentNo != 205)
        return true;
    for (int j = 1; j <= 8; ++j)
        if (FindReflector(FamilyNo, GroupNo, qint16((IdentNo / 10 + j) * 10)))
            return true;
    return false;
}

// Puts the lines found under a heading behind it, with the name the export gives them and an
// indent of three spaces. The range must match the one in AcceptTemplateRow; when the heading was
// refused, none of these lines exists and nothing is added.
void TFactReportManager::AfterTemplateRow(qint16 FamilyNo, qint16 GroupNo, qint16 IdentNo)
{
    if (IdentNo != 105 && IdentNo != 205)
        return;
    for (int j = 1; j <= 8; ++j)
        if (TExportReflector *r = FindReflector(FamilyNo, GroupNo, qint16((IdentNo / 10 + j) * 10)))
            AppendTemplateRow(QString(3, u' ') + r->GetName(), QString(), r->FamilyNo(), r->GroupNo(),
                              r->IdentNo());
}

// ---- the forms from 2004 --------------------------------------------------------------------

TFinStdExportManager_2004::TFinStdExportManager_2004(TKvorObject *AOwner) : TFinStdExportManager(AOwner)
{
    // Replaces the handlers set by the base constructor, so the code block shows the activity code
    // of the enterprise card and the newer address wording.
    OnPrintActivity = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrintOKVED(S, T); };
    OnPrintAddress = [this](TFinStdExportManager *S, IRTFTable *T) { DoPrintAddress2004(S, T); };
}

QString TFinStdExportManager_2004::GetFormTitle()
{
    QString s;
    if (OnGetFormTitle)
        OnGetFormTitle(this, s);
    return s;
}

// Puts the form title before the code block and the confirmation table after it. The contents are
// handled here and not in the base method, because the report header of the user mode has to
// precede them.
void TFinStdExportManager_2004::ExportInfoToRTF(IRTFDocument *Document)
{
    if ((GetDocContentCount(Document) == 0 || CheckBreak()) && !m_bReportTitleDone) {
        if (StdUserReportMode()) {
            TRTFPtr<IRTFTable> head = Need(Document->AddTable(), "TFinStdExportManager_2004.ExportInfoToRTF");
            head->SetTableKind(tkHelper);
            // The call names the general class to get its ordinary report header; a virtual call
            // would produce the block of codes.
            TSheetExportManager::ExportHeaderToRTF(head.Get());
        }
        ExportTOCToRTF(Document);
        // Has to be set before the base method is called below, which would otherwise add the
        // contents a second time.
        m_bReportTitleDone = true;
    }
    ExportTitleToRTF(Document);
    TFinStdExportManager::ExportInfoToRTF(Document);
    ExportConfirmationToRTF(Document);
}

void TFinStdExportManager_2004::ExportTitleToRTF(IRTFDocument *ADoc)
{
    if (!OnGetFormTitle)
        return;
    const char *place = "TFinStdExportManager_2004.ExportTitleToRTF";
    TRTFPtr<IRTFParagraph> title = Need(ADoc->AddParagraph(), place);
    title->SetHorzAlignment(rhaCentered);
    TRTFPtr<IRTFText> text = Need(title->AddText(), place);
    text->SetBold(true);
    text->SetFontName(kArial);
    text->SetFontSize(11);
    // The handler separates title lines with a line feed, which becomes a line break within one
    // paragraph. The title thus stays a single entry when it is marked as a header for the
    // contents.
    const QStringList lines = GetFormTitle().split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text->AddLineBreak();
        AppendRTFText(text.Get(), lines[i]);
    }
    if (ShowTitleInTOC())
        title->SetIsHeader(true);
}

void TFinStdExportManager_2004::ExportConfirmationToRTF(IRTFDocument *ADoc)
{
    if (OnPrintConfirmation)
        OnPrintConfirmation(this, ADoc);
}

// Has to be installed as a handler to take effect. In these classes the balance of 2004 does so,
// and the profit and loss forms go out without this table.
void TFinStdExportManager_2004::DoPrintConfirmation(TFinStdExportManager *, IRTFDocument *Doc)
{
    TRTFPtr<IRTFTable> table = Need(Doc->AddTable(), "TFinStdExportManager_2004.DoPrintConfirmation");
    table->SetTableKind(tkHelper);
    TuneConfirmationTable(table.Get());
    FillConfirmationTable(table.Get());
}

void TFinStdExportManager_2004::TuneConfirmationTable(IRTFTable *Table)
{
    const char *place = "TFinStdExportManager_2004.TuneConfirmationTable";
    Table->SetAutoAllignCells(false);
    Table->SetAutoInitBorders(false);
    Table->SetFontName(kTimesNewRoman);
    Table->SetFontSize(11);
    Table->SetColumnsOnPage(3);
    Table->SetFixedRows(0);
    Table->SetBodyRows(2);
    Table->SetFixedCols(0);
    Table->SetStdCols(1);
    Table->SetColsPerPeriod(3);
    Table->SetStdColWidth(2, 12);
    // The unit is read from the untouched table; the loop sets this same cell's borders to zero.
    const double w = 3 * Cell(Table, 0, 0, place)->GetBorderBottom();
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            TRTFPtr<IRTFCell> cell = Cell(Table, r, c, place);
            cell->SetBorderTop(0);
            cell->SetBorderLeft(0);
            cell->SetBorderBottom(0);
            cell->SetBorderRight(0);
        }
        Cell(Table, r, 1, place)->SetHorzAlignment(rhaLeft);
        // Just the third column is framed: two empty boxes for the dates named to their left.
        TRTFPtr<IRTFCell> framed = Cell(Table, r, 2, place);
        framed->SetBorderTop(w);
        framed->SetBorderLeft(w);
        framed->SetBorderBottom(w);
        framed->SetBorderRight(w);
    }
}

void TFinStdExportManager_2004::FillConfirmationTable(IRTFTable *Table)
{
    // The line breaks around the label make the row three lines high, which gives the box beside
    // it room for an entry.
    SetCellText(Table, 0, 1, u"\nДата утверждения\n"_s);
    SetCellText(Table, 1, 1, u"\nДата отправки (принятия)\n"_s);
}

void TFinStdExportManager_2004::DoPrintOKVED(TFinStdExportManager *, IRTFTable *Table)
{
    SetCellText(Table, 5, 0, u"Вид деятельности: %1"_s.arg(GetActivity()));
    SetCellText(Table, 5, 2, u"по ОКВЭД"_s);
    SetCellText(Table, 5, 4, GetOKVED());
}

void TFinStdExportManager_2004::DoPrintAddress2004(TFinStdExportManager *, IRTFTable *Table)
{
    SetCellText(Table, 8, 0, u"Местонахождение (адрес): %1"_s.arg(GetAddress()));
}

// Adds the children of a template line behind it. With All set each child is taken; otherwise it
// must be in the exported body. The caption comes from the item itself, since a child taken
// through All may have no reflector. There is no limit on the ident number, unlike in
// DoInsertUserSubItems.
void TFinStdExportManager_2004::AppendChildLines(const TStdFormRow &Row, bool All)
{
    auto *line = dynamic_cast<TKvorItem *>(FindLine(Row.FamilyNo, Row.GroupNo, Row.IdentNo));
    if (!line)
        return;
    for (int i = 0; i < line->GetChildrenCount(); ++i) {
        TKvorItem *child = line->GetChildren(i);
        if (!child)
            continue;
        if (All || FindReflector(child->GetFamilyNo(), child->GetGroupNo(), child->GetIdentNo()))
            AppendTemplateRow(QString(6, u' ') + child->GetName().trimmed(), u" "_s, child->GetFamilyNo(),
                              child->GetGroupNo(), child->GetIdentNo());
    }
}

// Stricter than the base version: a template row without a counterpart in the exported body is
// dropped, even if AcceptTemplateRow lets it pass. Flag s marks a subordinate line and indents it
// by six spaces. AllSubItems is handed on to AppendChildLines.
void TFinStdExportManager_2004::InitMemoryData(bool AllSubItems)
{
    if (OnInitMemoryData) {
        OnInitMemoryData(this);
        return;
    }
    for (const TStdFormRow &row : MainTemplateRows()) {
        const QString caption = row.HasFlag(u's') ? QString(6, u' ') + row.Name : row.Name;
        if (!AcceptTemplateRow(row.FamilyNo, row.GroupNo, row.IdentNo)
            || !FindReflector(row.FamilyNo, row.GroupNo, row.IdentNo))
            continue;
        AppendTemplateRow(caption, row.Flags, row.FamilyNo, row.GroupNo, row.IdentNo);
        AppendChildLines(row, AllSubItems);
    }
}

void TFinStdExportManager_2004::FillMainTable(IRTFTable *Table)
{
    if (OnFillMainTable) {
        OnFillMainTable(this, Table);
        return;
    }
    // Without a project the table keeps its titles and gets no body rows.
    if (!GetProject())
        return;
    // The filter is in force while the list is built and is taken off right after, so later calls
    // of MainTemplateRows see the full template.
    m_templateFilter = OnFilterTemplate;
    m_memoryData.clear();
    InitMemoryData(StdUserReportMode());
    m_templateFilter = nullptr;
    Table->SetBodyRows(int(m_memoryData.size()));
    const int kind = StdFormKindDigit(FormNo());
    int row = Table->GetFixedRows();
    for (const TStdFormRow &r : m_memoryData) {
        const bool bold = r.HasFlag(u'B');
        if (TRTFPtr<IRTFText> text = SetCellText(Table, row, 0, bold ? r.Name.toUpper() : r.Name))
            text->SetBold(bold);
        QString code;
        // The result is ignored on purpose of the layout: a row without a code still gets its
        // values, whereas the base class leaves such a row blank.
        GetRowCode(r.FamilyNo, r.GroupNo, code, r.IdentNo);
        if (TRTFPtr<IRTFText> text = SetCellText(Table, row, 1, code))
            text->SetBold(bold);
        if (TKvorObject *line = FindLine(r.FamilyNo, r.GroupNo, r.IdentNo)) {
            for (const auto &[col, second] : {std::pair{3, true}, std::pair{2, false}}) {
                const TStdLineValue v = LineValue(line, StdFormValueColumn(kind, second));
                QString text;
                // Sign mode 2 marks lines that are subtracted, so a positive amount goes into
                // brackets. In the other modes the brackets mean a negative amount: -150 prints as
                // (150) and 150 as it is.
                if (v.SignMode == 2)
                    text = FormatInvertedValue(v.Type, v.Value);
                else if (v.Value < Currency())
                    text = u'(' + FormatDocValue(v.Type, -v.Value) + u')';
                else
                    text = FormatDocValue(v.Type, v.Value);
                SetCellText(Table, row, col, text);
            }
        }
        ++row;
    }
}

// Asks the line itself for its code at the form's period, so the code may differ between periods
// and does not follow from the ident number. False means that no line of the expected type was
// found.
bool TFinStdExportManager_2004::GetRowCode(qint16 FamilyNo, qint16 GroupNo, QString &Code, qint16 IdentNo)
{
    Code.clear();
    auto *line = dynamic_cast<TFinLocalInpItem *>(FindLine(FamilyNo, GroupNo, IdentNo));
    if (!line)
        return false;
    const int period = FormPeriodIndex();
    if (auto *parent = dynamic_cast<TFinLocalInpItem *>(line->GetParent())) {
        int position = 0;
        for (int i = 0; i < parent->GetChildrenCount(); ++i)
            if (parent->GetChildren(i) == line) {
                position = i + 1;
                break;
            }
        // A child takes the code of its parent and its own position without padding: parent code
        // 120 and third place give "120.3", where the balance of 2000 prints "120.03".
        Code = QString::asprintf("%.3d.%d", parent->XGetCode(period), position);
        return true;
    }
    // A code of 0 counts as none and leaves the text empty, while the result is still true.
    if (const qint32 own = line->XGetCode(period); own != 0)
        Code = QString::asprintf("%.3d", own);
    return true;
}

int TFinStdExportManager_2004::XLFillCommonInfo(TCustomSheet *Sheet, int ARow)
{
    // The title contains a line feed for the document. In the sheet caption each character below
    // 32 becomes a space, so the title stands on one line. Without a title handler the caption
    // passed in is left alone.
    OnGetCaption = [this](TSheetExportManager *, QString &S) {
        if (!OnGetFormTitle)
            return;
        S = GetFormTitle().trimmed();
        for (QChar &c : S)
            if (c.unicode() < 32)
                c = u' ';
    };
    OnModifyTotalLineCount = [this](TSheetExportManager *S, int &V) { DoModifyTotalLineCount(S, V); };
    OnModifyHeaderFieldsList = [this](TSheetExportManager *S, TStringList &L) { DoModifyHeaderFieldsList(S, L); };
    const int row = TFinStdExportManager::XLFillCommonInfo(Sheet, ARow);
    // The caption handler serves this one call; the two handlers installed after it stay in place.
    OnGetCaption = nullptr;
    return row;
}

TFactBalanceExportManager_2004::TFactBalanceExportManager_2004(TKvorObject *AOwner)
    : TFinStdExportManager_2004(AOwner)
{
    SetFormNo(sffBalance2004);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceDate(S, T); };
    OnGetFormTitle = [this](TFinStdExportManager *S, QString &T) { DoGetBalanceFormTitle(S, T); };
    // Connects the table with the dates of approval and dispatch, which ExportConfirmationToRTF
    // then writes after the code block.
    OnPrintConfirmation = [this](TFinStdExportManager *S, IRTFDocument *D) { DoPrintConfirmation(S, D); };
    OnInsertSubItems = [this](TFinStdExportManager *S, TExportReflector *R) { DoInsertUserSubItems(S, R); };
    InstallOffBalanceAppendix();
}

void TFactBalanceExportManager_2004::MakeMainTableHeader(IRTFTable *Table)
{
    MakeValueTitles(Table, u"На начало|отчетного|года"_s, u"На конец|отчетного|периода"_s);
}

void TFactBalanceExportManager_2004::DoGetBalanceFormTitle(TFinStdExportManager *, QString &Value)
{
    // The text before the line feed becomes the first line of the title. GetFmtDate delivers the
    // day here, through the handler set in the constructor.
    Value = u"Бухгалтерский баланс\nна %1 г."_s.arg(GetFmtDate());
}

TFactReportManager_2004::TFactReportManager_2004(TKvorObject *AOwner) : TFinStdExportManager_2004(AOwner)
{
    SetFormNo(sffReport2004);
    OnGetFmtDate = [this](TFinStdExportManager *S, QString &T) { DoGetReportPeriod(S, T); };
    OnGetFormTitle = [this](TFinStdExportManager *S, QString &T) { DoGetReportFormTitle(S, T); };
    OnInsertSubItems = [this](TFinStdExportManager *S, TExportReflector *R) { DoInsertUserSubItems(S, R); };
    InstallBreakdownAppendix();
}

void TFactReportManager_2004::MakeMainTableHeader(IRTFTable *Table)
{
    MakeValueTitles(Table, u"За отчетный период"_s, u"За аналогичный период предыдущего года"_s);
}

void TFactReportManager_2004::DoGetReportFormTitle(TFinStdExportManager *, QString &Value)
{
    // GetFmtDate delivers a span here: a date in April 2005 makes the second line "за 1 квартал
    // 2005 г.".
    Value = u"Отчёт о прибылях и убытках\nза %1 г."_s.arg(GetFmtDate());
}

TFactReportManager_2007::TFactReportManager_2007(TKvorObject *AOwner) : TFactReportManager_2004(AOwner)
{
    // The base constructor has already installed the handlers and set the number of 2004;
    // replacing the number afterwards is enough to switch to the other template.
    SetFormNo(sffReport2007);
}

// ---- the oldest statements ------------------------------------------------------------------

int TFinAncientExportManager::GetStdGroupIndex(int) const
{
    TKvorObject *project = GetProject();
    return project ? project->IndexOfDate(FExportDate) : -1;
}

int TFinAncientExportManager::XLFillStdColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    TKvorObject *project = GetProject();
    return XLFillStdCellsAtKinds(
        Sheet, CellRect,
        [this](TExportReflector *R, int Group, int Sub) { return R->GetDataKind(Sub, GetStdGroupIndex(Group)); },
        [project](TExportReflector *R) {
            // A row whose line cannot be found in the project is refused, as is each row when
            // there is no project. TFinStdExportManager accepts them without this check.
            return project && project->SearchObject(R->FamilyNo(), R->GroupNo(), R->IdentNo());
        },
        false);
}
