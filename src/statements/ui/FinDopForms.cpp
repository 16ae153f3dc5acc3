/*
 * Shows a fixed list of additional lines as a grid of names and one or two value columns per
 * period. The common class lays out columns and widths and adds the rows; the balance and income
 * statement windows choose the lines, the editing rules and the export captions. The last row of
 * the income statement window comes from family 106 while the others belong to family 111, so its
 * commands treat that row first and then let the common code handle the rest. The switch that
 * fills this row automatically is stored in family 106, and both the rows and the editing rule
 * follow it.
 */
#include "statements/ui/FinDopForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PeriodCaptions.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinLocalItems.h"
#include "views/Reflectors.h"
#include "views/TextMeasures.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>

namespace {

// The forms after this date add the deferred income (line 9680) and its
// value at the end of the previous period.
const TDateTime kForms2014 = EncodeDate(2014, 11, 30);

// Group 2 tells the depreciation line from the lines AddFixedRows finds, which are of group 4. A
// null line gives false, so callers can pass the result of a failed cast.
bool IsDepreciation(TKvorItem *Line)
{
    return Line && Line->GetGroupNo() == 2;
}

} // namespace

// ---- TDepreciationReflector ---------------------------------------------------------------

TDepreciationReflector::TDepreciationReflector(TFinLocalInpItem *ALine, TFinInputForm *AForm, const QString &AnAlias)
    : TFinInputReflector(ALine, AForm)
{
    SetAlias(AnAlias);
}

// The column index passed in is dropped: whichever value column the grid asks for, the line is
// read at data column 0. SetData mirrors this, so an entry lands where it is read.
void TDepreciationReflector::GetData(Currency &AData, int I, int)
{
    TFinInputReflector::GetData(AData, I, 0);
}

void TDepreciationReflector::SetData(Currency AData, int I, int)
{
    TFinInputReflector::SetData(AData, I, 0);
}

// ---- TFinInputDopForm ---------------------------------------------------------------------

TFinInputDopForm::TFinInputDopForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TFinInputForm(AViewLink, AViewType, DesignCaption)
{
    SetFamilyNo(111);
}

void TFinInputDopForm::FormCreate()
{
    TFinInputForm::FormCreate();
    HideEditModeButtons();
}

void TFinInputDopForm::InitColCount()
{
    if (!Project())
        return;
    // Taken again at each layout, because a derived window can derive the number from the
    // variant's end date. GetSubColumn and the export captions rely on the stored count.
    FSubColsCount = std::max(1, GetSubColsCount());
    // Start and stop are both included: with start 0, stop 4 and step 1 this gives 4 + 1 - 0 = 5
    // blocks of columns.
    const int periods = IsFinByDynamic() ? LookUpStopIndex() + LookUpStep() - LookUpStartIndex() : 1;
    grItems->SetFixedCols(1);
    grItems->SetHeaderPeriod(FShowPeriods ? FSubColsCount : 1);
    grItems->SetColCount(1 + std::max(1, periods) * FSubColsCount);
    grItems->SetFixedRows(FShowPeriods ? 0 : 1);
}

void TFinInputDopForm::InitGrid()
{
    const int h = QFontMetrics(grItems->font()).height();
    grItems->SetHeaderPeriod(1);
    if (FShowPeriods) {
        grItems->SetHeaderHeight(2 * h);
        grItems->SetFixedRows(0);
        TFinInputForm::InitGrid();
        return;
    }
    grItems->SetDefaultColWidth(std::max(1, MinColWidth()));
    // The caption row must exist before its height is set, and the widths come last because they
    // depend on the columns laid out earlier.
    grItems->SetFixedRows(1);
    grItems->SetRowHeights(0, 2 * h);
    grItems->SetHeaderHeight(0);
    CalcColWidths();
}

void TFinInputDopForm::CalcColWidths()
{
    if (FShowPeriods)
        return;
    const int count = grItems->ColCount();
    const int n = count - grItems->FixedCols();
    const int I = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    const int L = grItems->GridLineWidth();
    const int W = grItems->viewport()->width() - I - 1;
    const int T = QFontMetrics(grItems->font()).horizontalAdvance(TestString()) + grItems->Margins();
    if (n <= 0 || W <= 0)
        return;
    // For two value columns, W = 200, T = 130 and L = 1, the room is 2 + 200 = 202 against 261
    // needed, so each value gets 101 and the name 0.
    if ((count - 1) * L + W < n * T + (n - 1) * L) {
        for (int c = grItems->FixedCols(); c < count; ++c)
            grItems->SetColWidths(c, ((count - 1) * L + W) / n);
        grItems->SetColWidths(0, 0);
        return;
    }
    for (int c = grItems->FixedCols(); c < count; ++c)
        grItems->SetColWidths(c, T);
    // With one value column, W = 400, T = 130 and L = 1, the name gets 400 - 130 - 1 = 269.
    grItems->SetColWidths(0, W - n * T - (count - 1) * L);
}

int TFinInputDopForm::MissingOpeningWidth()
{
    const int count = grItems->ColCount();
    const int n = count - grItems->FixedCols();
    if (FShowPeriods || n <= 0)
        return TFinInputForm::MissingOpeningWidth();
    const int margins = 2 * grItems->Margins();
    TMeasureCanvas measure(grItems->font());
    int names = TextWidth(grItems->font(), QStringLiteral("Наименование показателя")) + margins;
    // The row names themselves are measured, since they can be longer than the caption; the widest
    // one decides.
    for (int i = 0; i < ReflexCount(); ++i)
        if (TReflector *r = Reflectors(i))
            names = std::max(names, r->NameWidth(measure.Canvas()) + margins);
    const int I = grItems->ShowIndicator() ? grItems->IndicatorWidth() : 0;
    const int T = QFontMetrics(grItems->font()).horizontalAdvance(TestString()) + grItems->Margins();
    const int needed = I + 1 + names + n * T + (count - 1) * grItems->GridLineWidth();
    // The base's answer is kept as a lower limit, because it also counts the room the tool bar
    // needs.
    return std::max(TFinInputForm::MissingOpeningWidth(), needed - grItems->viewport()->width());
}

// Unlike the base, which shows data column 1 first, the order here is the stored one. With one
// fixed and two value columns per period, grid column 4 gives (4 - 1) % 2 = 1.
int TFinInputDopForm::GetSubColumn(int ACol)
{
    const int r = (ACol - grItems->FixedCols()) % std::max(1, FSubColsCount);
    return r == 0 || r == 1 ? r : -1;
}

void TFinInputDopForm::GetColCaption(int ACol, QString &S)
{
    if (ACol == 0)
        S = QStringLiteral("Наименование показателя");
    else if (ACol == 1)
        S = QStringLiteral("На конец периода");
    else
        S.clear();
}

void TFinInputDopForm::AddFixedRows(std::initializer_list<qint16> Idents)
{
    TKvorHostObject *project = Project();
    auto *family = project ? dynamic_cast<TFamily *>(project->SearchObject(FamilyNo(), 0, 0)) : nullptr;
    KVOR_ASSERT(family, "UpdateItemList");
    for (qint16 ident : Idents) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(family->FindItemWord(4, ident));
        KVOR_ASSERT(line, "UpdateItemList");
        // The row's place comes from the line's order in the form, which AddReflector compares,
        // and not simply from the order of the list passed in.
        AddReflector(new TFinInputReflector(line, this));
    }
}

// ---- TBalanceDopForm ----------------------------------------------------------------------

TBalanceDopForm::TBalanceDopForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputDopForm(AViewLink, AViewType, QStringLiteral("Дополнительные данные по балансу"))
{
}

// The end of the variant decides, not the period shown, so the second column stays in place while
// the user moves through earlier periods. CanEditReflector checks the date of the period itself.
int TBalanceDopForm::GetSubColsCount()
{
    TKvorHostObject *project = Project();
    return project && project->GetToTime() > kForms2014 ? 2 : 1;
}

void TBalanceDopForm::GetColCaption(int ACol, QString &S)
{
    if (ACol == 2)
        S = QStringLiteral("На конец предыдущего периода");
    else
        TFinInputDopForm::GetColCaption(ACol, S);
}

bool TBalanceDopForm::CanEditReflector(int ACol, int ARow)
{
    TFinLocalInpItem *line = RowLine(ARow);
    const bool deferredIncome = line && line->GetGroupNo() == 4 && line->GetIdentNo() == 9680;
    const bool can = GetSubColumn(ACol) == 1 ? deferredIncome : TFinInputDopForm::CanEditReflector(ACol, ARow);
    return can && (!deferredIncome || CurrentDate() > kForms2014);
}

void TBalanceDopForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputDopForm::FillExportParams(Info);
    Info.EIOnGetFmtDate = [](TExportManager *, TDateTime Date, QString &Text) { FormatExportDate(nullptr, Date, Text); };
    if (FSubColsCount > 1) {
        QStringList names;
        for (int k = 0; k < FSubColsCount; ++k)
            names << ExportCaption(grItems->FixedCols() + k);
        // The names are copied into the callback, so the export does not depend on the grid's
        // columns staying as they are now.
        Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
    }
}

void TBalanceDopForm::UpdateItemList()
{
    BeginUpdate();
    try {
        ClearReflectors();
        TKvorHostObject *project = Project();
        if (project && project->GetToTime() > kForms2014)
            AddFixedRows({9100, 9600, 9650, 9200, 9300, 9680});
        else
            AddFixedRows({9100, 9600, 9650, 9200, 9300});
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- TReportDopForm -----------------------------------------------------------------------

TReportDopForm::TReportDopForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputDopForm(AViewLink, AViewType, QStringLiteral("Дополнительные данные по отчету"))
{
    // The layout must be on the panel before AddPanelButton runs, which places a button in a
    // layout only if the panel already has one.
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(4, 0, 0, 0);
    buImportDepreciation = AddPanelButton(pnButtons, QStringLiteral("Аморт."),
                                          QStringLiteral("Автоматическая загрузка амортизации из экономического анализа"));
    buImportDepreciation->setCheckable(true);
    buttons->addStretch(1);
    connect(buImportDepreciation, &QToolButton::clicked, this,
            [this] { RunCommand([this] { buImportDepreciationClick(); }); });
}

void TReportDopForm::FormCreate()
{
    TFinInputDopForm::FormCreate();
    miCopyTo->setEnabled(false);
    miCopyTo->setVisible(false);
    buImportDepreciation->show();
    buImportDepreciation->setEnabled(true);
    // Room for the button's row.
    resize(width(), height() + grItems->DefaultRowHeight() + 1);
}

void TReportDopForm::InitGrid()
{
    TFinInputDopForm::InitGrid();
    if (FShowPeriods)
        grItems->SetHeaderHeight(2 * QFontMetrics(grItems->font()).height() + 4);
}

void TReportDopForm::UpdateItemList()
{
    BeginUpdate();
    try {
        ClearReflectors();
        AddFixedRows({9460, 9470, 9480, 9700, 9800, 9900});
        TKvorHostObject *project = Project();
        TKvorObject *family = project ? project->SearchObject(106, 0, 0) : nullptr;
        auto *depreciation = family ? dynamic_cast<TFinLocalInpItem *>(project->SearchObject(106, 2, 8000)) : nullptr;
        KVOR_ASSERT(depreciation, "UpdateItemList");
        // Inserted at the very end and not through AddReflector, whose ordering would compare it
        // with lines of another family. DepreciationRow looks for it in the last row.
        InsertReflector(ReflexCount(), new TDepreciationReflector(
                                           depreciation, this,
                                           QStringLiteral("Амортизационные отчисления нарастающим итогом с начала года")));
        bool automatic = false;
        family->GetInfo(&automatic, 908, 1, 0);
        buImportDepreciation->setChecked(automatic);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TFinLocalInpItem *TReportDopForm::DepreciationRow()
{
    TFinLocalInpItem *line = RowLine(grItems->RowCount() - 1);
    return IsDepreciation(line) ? line : nullptr;
}

// The commands for a whole row in the base ask here which data column to copy or clear. The
// depreciation line has to answer 0 even when the cursor stands elsewhere.
int TReportDopForm::GetDataColumn(TReflector *R, int ACol)
{
    if (R && IsDepreciation(R->GetItem()))
        return 0;
    return TFinInputDopForm::GetDataColumn(R, ACol);
}

bool TReportDopForm::CanEditReflector(int, int ARow)
{
    TFinLocalInpItem *line = RowLine(ARow);
    if (!line)
        return false;
    if (FCurrentPeriod == 0)
        return IsDepreciation(line);
    return !IsDepreciation(line) || !buImportDepreciation->isChecked();
}

// A quarterly variant whose date 0 is 1.04.2012 starts at period 0, so the amount accumulated
// since January can be entered. With date 0 on 1.01.2012, or in a yearly variant, the base
// decides.
int TReportDopForm::DoGetLookUpStartIndex()
{
    TKvorHostObject *project = Project();
    if (project && project->GetTimeType() != ttYEAR) {
        int y, m, d;
        DecodeDate(project->GetDate(0), y, m, d);
        if (m != 1)
            return 0;
    }
    return TFinInputDopForm::DoGetLookUpStartIndex();
}

QString TReportDopForm::FormatLookUpDate(TDateTime CurrentDate, bool)
{
    TKvorHostObject *project = Project();
    return GetCumulativePeriodCaption(project ? project->GetTimeType() : ttYEAR, false, true, CurrentDate, false);
}

void TReportDopForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputDopForm::FillExportParams(Info);
    const TTimeType timeType = Info.EITimeType;
    Info.EIOnGetFmtDate = [timeType](TExportManager *, TDateTime Date, QString &Text) {
        Text = GetCumulativePeriodCaption(timeType, false, true, Date, false).replace(u'\r', u'\n');
    };
}

void TReportDopForm::miCopyPeriodClick()
{
    // The base makes the same test, but too late for the depreciation, which is copied before the
    // base is called.
    if (FCurrentPeriod >= Range())
        return;
    if (TFinLocalInpItem *depreciation = DepreciationRow()) {
        depreciation->CopyData(0, FCurrentPeriod, FCurrentPeriod + 1);
        depreciation->SetModify();
    }
    TFinInputDopForm::miCopyPeriodClick();
}

void TReportDopForm::miDelPeriodClick()
{
    if (ConfirmYesNo(QStringLiteral("Удалить данные по текущему периоду?")) != mrYes)
        return;
    if (TFinLocalInpItem *depreciation = DepreciationRow()) {
        depreciation->ClearData(0, FCurrentPeriod, FCurrentPeriod);
        depreciation->SetModify();
    }
    // The base command would ask the user a second time, so the clearing step is called directly
    // after this window's own question.
    ClearPeriodColumn();
}

void TReportDopForm::buImportDepreciationClick()
{
    TKvorHostObject *project = Project();
    TKvorObject *family = project ? project->SearchObject(106, 0, 0) : nullptr;
    KVOR_ASSERT(family, "TReportDopForm.buImportDepreciationClick");
    const bool automatic = buImportDepreciation->isChecked();
    // The flag is stored before the recalculation, so that the calculation can see it. Switching
    // the option off runs no recalculation.
    family->SetInfo(&automatic, 908, 1, 0);
    if (automatic && ViewLink())
        ViewLink()->RecalcProject(106, 1, project->GetRange());
    grItems->viewport()->update();
}

intptr_t TReportDopForm::ItemChanged(TReflector *R, int AStart, int AStop)
{
    TKvorItem *item = R ? R->GetItem() : nullptr;
    // Family 106 is evaluated here because the base evaluates the window's own family, 111, in
    // which this line does not stand.
    if (IsDepreciation(item))
        if (TKvorHostObject *project = Project())
            if (TKvorObject *family = project->SearchObject(106, 0, 0))
                family->Evaluate(AStart, AStop);
    return TFinInputDopForm::ItemChanged(R, AStart, AStop);
}
