/*
 * Runs two statement windows that show one value column for one chosen period. The shares window
 * narrows the look-up range of its base to the periods dated 1 January, so that start, stop and
 * step together decide which periods the navigator offers and how the commands move from one year
 * end to the next. The addition to the income statement keeps the ordinary periods and changes the
 * column layout, the recalculation range and the captions. In both windows FCurrentPeriod, kept by
 * the base, selects the data behind the column.
 */
#include "statements/ui/FinAddForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/MessageService.h"
#include "core/TextHelpers.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/StatementLineDlgs.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QFontMetrics>
#include <QScrollBar>
#include <QToolButton>

namespace {

const QString kNoYearEnds = QStringLiteral(
    "Ввод сведений об акциях производится на конец года,\nно этот вариант анализа не содержит таких данных.");

} // namespace

// ---- TStocksForm --------------------------------------------------------------------------

TStocksForm::TStocksForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputForm(AViewLink, AViewType, QStringLiteral("Сведения об акциях"))
{
    SetFamilyNo(107);
}

void TStocksForm::FormCreate()
{
    // The range is checked before the base creates the window, since the base would build its
    // period list from year ends that do not exist. The first year end must also be in
    // FCurrentPeriod by then, because the base hands it to the navigator.
    if (Range() == 0)
        NoYearEnds();
    FCurrentPeriod = LookUpStartIndex();
    TFinInputForm::FormCreate();
    HideEditModeButtons();
    for (QAction *a : {miRename, miAdd, miDel})
        a->setVisible(false);
}

void TStocksForm::NoYearEnds()
{
    throw EReflexCrtError(kNoYearEnds);
}

// With period 1 dated 1.04.2011 the month is not January, so the index of 1.01.2012 is looked up;
// with 1.01.2011 the answer is period 1 itself. DoGetRange takes an index of zero or less as no
// year end.
int TStocksForm::DoGetLookUpStartIndex()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TStocksForm.DoGetLookUpStartIndex");
    int y, m, d;
    DecodeDate(project->GetDate(1), y, m, d);
    if (m == 1)
        return 1;
    return project->IndexOfDate(EncodeDate(y + 1, 1, 1));
}

int TStocksForm::DoGetLookUpStopIndex()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TStocksForm.DoGetLookUpStopIndex");
    int y, m, d;
    DecodeDate(project->GetDate(project->GetRange()), y, m, d);
    return project->IndexOfDate(EncodeDate(y, 1, 1));
}

// A year end recurs after 4 quarterly or 12 monthly periods; other time types step one period at a
// time.
int TStocksForm::DoGetLookUpStep()
{
    const TTimeType type = LookUpTimeType();
    return type == ttQUARTER ? 4 : type == ttMONTH ? 12 : 1;
}

int TStocksForm::DoGetRange()
{
    const int start = LookUpStartIndex();
    const int stop = LookUpStopIndex();
    if (start <= 0 || stop <= 0)
        return 0;
    // Both ends count: quarterly periods 3 to 11 give (11 - 3) / 4 + 1 = 3 year ends.
    return (stop - start) / LookUpStep() + 1;
}

int TStocksForm::LastYearEnd()
{
    return LookUpStopIndex();
}

void TStocksForm::InitColCount()
{
    FSubColsCount = 1;
    grItems->SetFixedCols(1);
    grItems->SetHeaderPeriod(1);
    grItems->SetColCount(2);
    grItems->SetFixedRows(1);
}

// The column plays no part: the grid shows one year end at a time, and the navigator changes it.
int TStocksForm::GetDateIndex(int)
{
    return FCurrentPeriod;
}

void TStocksForm::GetColCaption(int ACol, QString &S)
{
    if (ACol == 1)
        S = QStringLiteral("На конец периода");
    else
        TFinInputForm::GetColCaption(ACol, S);
}

// With a usable width W of 400, a test string T of 120 and grid lines of 1, the name gets 400 -
// 120 - 1 = 279. At W = 100 the value takes 101 and the name is hidden.
void TStocksForm::CalcColWidths()
{
    const int I = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    const int L = grItems->GridLineWidth();
    const int W = grItems->viewport()->width() - I - 1;
    const int T = QFontMetrics(grItems->font()).horizontalAdvance(TestString());
    if (W <= 0)
        return;
    if (W < T) {
        grItems->SetColWidths(1, W + L);
        grItems->SetColWidths(0, 0);
    } else {
        grItems->SetColWidths(1, T);
        grItems->SetColWidths(0, std::max(0, W - T - L));
    }
}

// The base may move the cursor according to the edit mode; the column is then put back on the
// single value column.
void TStocksForm::GoToEditCell(int ACol, int ARow)
{
    TFinInputForm::GoToEditCell(ACol, ARow);
    grItems->SetCol(1);
}

void TStocksForm::Reinit()
{
    if (Range() != 0) {
        TFinInputForm::Reinit();
        return;
    }
    // The variant can lose its year ends while the window is open; here the window closes with a
    // message instead of raising the error.
    ShowInfo(kNoYearEnds);
    close();
}

void TStocksForm::miCopyStrClick()
{
    TFinLocalInpItem *line = RowLine(grItems->Row());
    const int s = std::max(1, LookUpStep());
    const int R = Range();
    const int c = FCurrentPeriod;
    if (!line || c / s >= R)
        return;
    const Currency value = line->GetFinData(c, 0);
    // The quotient c / s rounded up is the place of the current year end among the R. For
    // quarterly periods 3, 7 and 11 with c = 3, n = 3 - 0 - 1 = 2, so periods 7 and 11 are
    // written.
    const int n = R - c / s - (c % s > 0 ? 1 : 0);
    for (int i = 1; i <= n; ++i)
        line->SetFinData(c + i * s, 0, value);
    line->SetModify();
    RecalcFrom(c + 1, LastYearEnd());
    grItems->viewport()->update();
}

void TStocksForm::miDelStrClick()
{
    TFinLocalInpItem *line = RowLine(grItems->Row());
    if (!line || ConfirmYesNo(QStringLiteral("Удалить данные по текущей строке?")) != mrYes)
        return;
    const int s = std::max(1, LookUpStep());
    const int R = Range();
    const int c = FCurrentPeriod;
    if (R < c / s)
        return;
    // The same count of later year ends; the loop starts at k = 0, so the current one is cleared
    // too.
    const int n = R - c / s - (c % s > 0 ? 1 : 0);
    for (int k = 0; k <= n; ++k)
        line->SetFinData(c + k * s, 0, Currency());
    line->SetModify();
    RecalcFrom(c, LastYearEnd());
    grItems->viewport()->update();
}

void TStocksForm::miCopyPeriodClick()
{
    const int s = std::max(1, LookUpStep());
    const int c = FCurrentPeriod;
    if (c / s + (c % s > 0 ? 1 : 0) >= Range())
        return;
    TFamily *family = StatementFamily(this, "TStocksForm.miCopyPeriodClick");
    for (int i = 0; TKvorItem *item = family->GetChildren(i); ++i) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(item);
        KVOR_ASSERT(line, "DoCopyItemSubCol");
        line->SetFinData(c + s, 0, line->GetFinData(c, 0));
        line->SetModify();
    }
    RecalcFrom(c + 1, LastYearEnd());
    grItems->viewport()->update();
}

void TStocksForm::miCopyToClick()
{
    TKvorHostObject *project = Project();
    if (!project || !RowLine(grItems->Row()))
        return;
    QStringList dates;
    std::vector<int> periods;
    for (int p = LookUpStartIndex(); p <= LookUpStopIndex(); p += std::max(1, LookUpStep())) {
        dates << QStringLiteral("    ") + KvorDateToStr(project->GetDate(p));
        periods.push_back(p);
    }
    int target = -1;
    if (!TMonoExpDestDlg::Execute(KvorDateToStr(project->GetDate(FCurrentPeriod) - 1), dates, periods, target)
        || target == FCurrentPeriod)
        return;
    StatementFamily(this, "TStocksForm.miCopyToClick")->CopyAnyColToAnyCol(0, 0, FCurrentPeriod, target);
    // The target may lie before the current year end, so the whole variant is recalculated.
    RecalcFrom(1, project->GetRange());
    grItems->viewport()->update();
}

void TStocksForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputForm::FillExportParams(Info);
    Info.EIOnGetFmtDate = [](TExportManager *, TDateTime Date, QString &Text) {
        int y, m, d;
        DecodeDate(Date, y, m, d);
        Text = QStringLiteral("за %1 г.").arg(y - 1, 4, 10, QLatin1Char('0'));
    };
}

// ---- TReportAddForm -----------------------------------------------------------------------

TReportAddForm::TReportAddForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputForm(AViewLink, AViewType, QStringLiteral("Дополнение к форме №2"))
{
    SetFamilyNo(106);
}

void TReportAddForm::FormCreate()
{
    TFinInputForm::FormCreate();
    HideEditModeButtons();
}

void TReportAddForm::InitColCount()
{
    FSubColsCount = 1;
    // The base lays out a block for each period in dynamic display; the count is then cut back to
    // one value column.
    TFinInputForm::InitColCount();
    grItems->SetHeaderPeriod(1);
    grItems->SetColCount(grItems->FixedCols() + 1);
}

int TReportAddForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TReportAddForm::GetColCaption(int ACol, QString &S)
{
    if (ACol == 2)
        S = QStringLiteral("На конец отчетного периода");
    else
        TFinInputForm::GetColCaption(ACol, S);
}

int TReportAddForm::DoGetLookUpStartIndex()
{
    return ShowsReportPeriodZero(Project()) ? 0 : TFinInputForm::DoGetLookUpStartIndex();
}

void TReportAddForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputForm::FillExportParams(Info);
    Info.EIOnGetFmtDate = [](TExportManager *, TDateTime Date, QString &Text) {
        int y, m, d;
        DecodeDate(Date, y, m, d);
        Text = QStringLiteral("на %1.%2.%3 г.").arg(d).arg(m, 2, 10, QLatin1Char('0')).arg(y, 4, 10, QLatin1Char('0'));
    };
}
