/*
 * Shows, edits, copies and exports the lines of an income statement, with a layout that depends on
 * the date of the period. Refreshing the rows has a fixed order: the named lines are sorted into a
 * list, the tabs are collected from that list, and the rows are then built for the selected tab.
 * Tab and date together decide whether a row holds one line or a pair, and the rows ask the form
 * for this whenever they read, write or format a value. Switching a tab repeats just the building
 * of rows. Captions and export formats follow the date as well.
 */
#include "statements/ui/ReportForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/StatementLineDlgs.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Both limits are compared with period dates, which are the day after a period ends
// (ReportPeriodCaption steps one day back to name the period). A date equal to the limit already
// belongs to the newer form: 1 April 2000 is the first quarter of 2000.
const TDateTime kReportForms2000 = EncodeDate(2000, 4, 1);
// By the same reckoning 1 February 2011 stands for January 2011, so the report for the whole of
// 2010, dated 1 January 2011, still has the older layout.
const TDateTime kReportForms2011 = EncodeDate(2011, 2, 1);

// A money value of a line as the window shows it (divided by the display
// scale) or as the line keeps it (multiplied), to the nearest fixed-point unit.
Currency Rescaled(Currency Value, double Scale, bool ToLine)
{
    // A scale of zero leaves the value as it is, which also keeps the division below from dividing
    // by zero.
    if (Scale == 0)
        return Value;
    // The arithmetic is done on the raw integer of the fixed-point value. With a scale of 1000 a
    // raw 15000000 (1500.0000) is shown as raw 15000 (1.5000), and the way back multiplies it
    // again. Digits lost in rounding for display do not come back.
    const long double raw = static_cast<long double>(Value.Raw());
    return Currency::FromRaw(static_cast<qint64>(std::llround(ToLine ? raw * Scale : raw / Scale)));
}

// The name of value column AColumn of the forms before 2011 by its place in
// the period: the reporting period and the same period of the year before
// (from 1 July 1996), or profits and losses before.
QString OldFormColumnName(TDateTime ADate, int AColumn)
{
    // The column counts by its remainder, so even columns get the first name and odd ones the
    // second, whatever period they stand in.
    const bool named1996 = ADate >= EncodeDate(1996, 7, 1);
    if (AColumn % 2 == 0)
        return named1996 ? QStringLiteral("За отчетный период") : QStringLiteral("Прибыль (доходы)");
    return named1996 ? QStringLiteral("За аналогичный период") : QStringLiteral("Убытки (расходы)");
}

} // namespace

// ADate is the day after the period. 1 April 2012 becomes 31 March 2012, whose month 3 selects the
// quarter phrase; 1 January 2012 becomes 31 December 2011, so both the month and the year come out
// right without a special case.
QString ReportPeriodCaption(TDateTime ADate, int AColumn, int AMode)
{
    int y, m, d;
    DecodeDate(ADate - 1, y, m, d);
    if (AColumn == 1)
        --y;
    // Stays empty for December, and then no line break is added either; the prefix and the year
    // are left with two blanks between them.
    QString phrase;
    switch (m) {
    case 1:
        phrase = QStringLiteral("1-й месяц");
        break;
    case 2:
    case 4:
        phrase = QStringLiteral("%1 месяца").arg(m);
        break;
    case 3:
        phrase = QStringLiteral("1-й квартал");
        break;
    case 6:
        phrase = QStringLiteral("1-е полугодие");
        break;
    case 12:
        break;
    default:
        phrase = QStringLiteral("%1 месяцев").arg(m);
        break;
    }
    if (!phrase.isEmpty() && AMode == 0)
        phrase += u'\r';
    const QString prefix = AColumn == -1 ? QStringLiteral("за ") : QStringLiteral("За ");
    return prefix + phrase + u' ' + QString::number(y) + QStringLiteral(" г.");
}

// ---- TReportReflector -------------------------------------------------------------------

TReportReflector::TReportReflector(TFinLocalInpItem *ALine, TReportForm *AForm) : TFinInputReflector(ALine, AForm) {}

// Null when the row belongs to a form of another class. CurrentPeriod asserts on that, while
// DoubleValues takes it as a plain one-line row.
TReportForm *TReportReflector::ReportForm() const
{
    return dynamic_cast<TReportForm *>(Form());
}

int TReportReflector::CurrentPeriod() const
{
    TReportForm *form = ReportForm();
    KVOR_ASSERT(form, "TReportReflector.CurrentPeriod");
    return form->CurrentPeriod();
}

bool TReportReflector::DoubleValues() const
{
    TReportForm *form = ReportForm();
    return form && form->DoubleValues();
}

// Outside the two-line table both columns belong to the row's own line. Inside it the column picks
// the line, and a column other than 0 or 1, or a row without its loss line, ends in the assertion.
TFinLocalInpItem *TReportReflector::FinItem(int AColumn)
{
    TKvorItem *item = nullptr;
    if (DoubleValues())
        item = AColumn == 0 ? GetItem() : AColumn == 1 ? FAddingItem.Get() : nullptr;
    else
        item = GetItem();
    auto *line = dynamic_cast<TFinLocalInpItem *>(item);
    KVOR_ASSERT(line, "TReportReflector.FinItem");
    return line;
}

void TReportReflector::GetData(Currency &AData, int I, int J)
{
    if (!DoubleValues()) {
        TFinInputReflector::GetData(AData, I, J);
        return;
    }
    // In the two-line table the column has already been used up in choosing the line, so the value
    // is read from place 0 of that line.
    TFinLocalInpItem *line = FinItem(J);
    AData = line->GetFinData(I, 0);
    // Lines flagged as not money are shown unscaled. SetData tests the same flag at the same
    // period; the two must agree, or a value would change its size by being edited.
    if (!line->XGetFlags(CurrentPeriod()).Contains(ffNotMoney))
        AData = Rescaled(AData, GetScaleValue(), false);
}

void TReportReflector::SetData(Currency AData, int I, int J)
{
    if (!DoubleValues()) {
        TFinInputReflector::SetData(AData, I, J);
        return;
    }
    TFinLocalInpItem *line = FinItem(J);
    KVOR_ASSERT(line, "TReportReflector.SetData");
    // The typed amount is in display units and is multiplied back before it is stored: 1.5 at a
    // scale of 1000 is kept as 1500.
    if (!line->XGetFlags(CurrentPeriod()).Contains(ffNotMoney))
        AData = Rescaled(AData, GetScaleValue(), true);
    line->SetFinData(I, 0, AData);
    line->SetModify();
}

bool TReportReflector::GetCanEdit(int, int J)
{
    // A negative column is refused first, because FinItem would assert on it in the two-line
    // table. The right to edit comes from the line behind the column, so the profit and the loss
    // of one row can differ in it.
    return J >= 0 && FinItem(J)->XGetFlags(CurrentPeriod()).Contains(ffEdit);
}

TColor TReportReflector::GetColors(int I, int J)
{
    // The two-line table is written in plain black.
    return DoubleValues() ? 0 : TFinInputReflector::GetColors(I, J);
}

TFontStyles TReportReflector::GetStyles(int I, int J)
{
    return DoubleValues() ? TFontStyles() : TFinInputReflector::GetStyles(I, J);
}

QString TReportReflector::FormatData(Currency C, int I, int J)
{
    // The mark replaces the number for the current period's flag, whatever amount is stored.
    if (J >= 0 && FinItem(J)->XGetFlags(CurrentPeriod()).Contains(ffXField))
        return QStringLiteral("X");
    // The base method gets column 0 in the two-line table, the same place from which GetData reads
    // either line of the pair.
    return TFinInputReflector::FormatData(C, I, DoubleValues() ? 0 : J);
}

// ---- TReportForm ------------------------------------------------------------------------

TReportForm::TReportForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputForm(AViewLink, AViewType, QStringLiteral("Отчет (форма №2)"))
{
    SetFamilyNo(105);
    // "Экспорт в текстовый файл ..." writes the income statement as its text form.
    OnTextExport = [this](TPrimaryForm *) { ExportToTextFile(); };
    TabSetPanel = new QWidget(ClientArea());
    auto *tabs = new QHBoxLayout(TabSetPanel);
    tabs->setContentsMargins(0, 0, 0, 0);
    TabSet = new QTabBar(TabSetPanel);
    TabSet->setShape(QTabBar::RoundedNorth);
    TabSet->setExpanding(false);
    TabSet->setFocusPolicy(Qt::NoFocus);
    tabs->addWidget(TabSet);
    tabs->addStretch(1);
    // The panel stays hidden until CollectTabSets has found at least two tables.
    TabSetPanel->hide();
    // Above the grid.
    if (auto *client = qobject_cast<QVBoxLayout *>(ClientArea()->layout()))
        client->insertWidget(client->indexOf(static_cast<QWidget *>(sbBackround)), TabSetPanel);
    // QTabBar also reports a change while tabs are being removed and added. CollectTabSets raises
    // FCollectingTabs for that time, since the rows are rebuilt right after it anyway and the tabs
    // are still incomplete.
    connect(TabSet, &QTabBar::currentChanged, this, [this](int) {
        if (!FCollectingTabs)
            RunCommand([this] { TabSetChange(); });
    });

    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(10, 0, 0, 0);
    buttons->setSpacing(0);
    buDopData = new QToolButton(pnButtons);
    buDopData->setText(QStringLiteral("Доп. данные"));
    buDopData->setToolTip(QStringLiteral("Дополнительные данные"));
    buDopData->setAutoRaise(true);
    buDopData->setFocusPolicy(Qt::NoFocus);
    connect(buDopData, &QToolButton::clicked, this, [this] { RunCommand([this] { buDopDataClick(); }); });
    buttons->addWidget(buDopData);
    buttons->addStretch(1);
    InstallPlusOrZeroValidation();
}

void TReportForm::FormCreate()
{
    TFinInputForm::FormCreate();
    TKvorHostObject *project = Project();
    if (!project)
        return;
    // Only a plan variant is renamed here; a fact variant gets its caption from PeriodChanged, as
    // it depends on the current period.
    if (project->GetIsPlan()) {
        SetStoredCaption(QStringLiteral("Исходный отчет о финансовых результатах"));
        UpdateCaption();
    }
    ShowDopDataButton();
}

int TReportForm::GetHelpContextID()
{
    TKvorHostObject *project = Project();
    if (project && project->GetProjectType() == ptFactMP)
        return 39760;
    return TFinInputForm::GetHelpContextID();
}

void TReportForm::ShowDopDataButton()
{
    TKvorHostObject *project = Project();
    if (!project)
        return;
    // A plan offers the button when its period 0 lies inside a year: a date of 1 April shows it, 1
    // January hides it, and yearly periods hide it too. A fact variant keeps the visibility it
    // has.
    if (project->GetIsPlan()) {
        int y, m, d;
        DecodeDate(PeriodDate(0), y, m, d);
        buDopData->setVisible(project->GetTimeType() != ttYEAR && m != 1);
    }
    // Comes last so that it overrides the choice made above for a plan.
    if (project->GetProjectType() == ptFactMP)
        buDopData->setVisible(false);
}

// The button is decided again because it depends on the period type and the dates of the variant.
void TReportForm::Reinit()
{
    TFinInputForm::Reinit();
    ShowDopDataButton();
}

void TReportForm::InitColCount()
{
    // Set before the base method runs, so that it finds the count of two value columns already in
    // place.
    FSubColsCount = 2;
    TFinInputForm::InitColCount();
}

int TReportForm::GetSubColumn(int ACol)
{
    // With three fixed columns, grid columns 3, 4 and 5 give 0, 1 and 0. ACol has to be a value
    // column. The lower bound of 1 keeps the remainder defined when no sub-columns are set.
    const int r = (ACol - grItems->FixedCols()) % std::max(1, FSubColsCount);
    KVOR_ASSERT(r >= 0, "TReportForm.GetSubColumn");
    return r;
}

// In a fact variant the recalculation runs on to the last period; otherwise, and without a
// variant, it stops at the period where it began.
int TReportForm::GetRecalcStopIndex(int AFrom)
{
    TKvorHostObject *project = Project();
    return project && project->GetIsFact() ? project->GetRange() : AFrom;
}

void TReportForm::GetPeriodColCaption(int AIdx, int AColumn, QString &S)
{
    // The date is that of the column's own period, not the current one, so periods on both sides
    // of the 2011 limit can stand next to each other with their own names.
    const TDateTime date = PeriodDate(AIdx);
    if (date >= kReportForms2011) {
        S = ReportPeriodCaption(date, AColumn, 0);
        return;
    }
    // The names come from the form's column-name lines as the rows are built;
    // before that, or for a table whose form has none, a column is named by
    // its place, as the export names it.
    KVOR_ASSERT(AColumn >= 0, "TReportForm.GetPeriodColCaption");
    S = AColumn < FColNames.size() ? FColNames[AColumn] : OldFormColumnName(date, AColumn);
}

int TReportForm::DoGetLookUpStartIndex()
{
    // The base result stands when the user has listed the periods to show; the step back to period
    // 0 applies to the ordinary window.
    const int start = TFinInputForm::DoGetLookUpStartIndex();
    if (FShowPeriods && !FPeriodList.empty())
        return start;
    // A variant that begins inside a year shows its period 0: the additional
    // report up to the first period.
    return ShowsReportPeriodZero(Project()) ? 0 : start;
}

void TReportForm::PeriodChanged()
{
    TKvorHostObject *project = Project();
    if (!project || !project->GetIsFact())
        return;
    SetStoredCaption(FCurrentPeriod != 0 ? QStringLiteral("Отчет (форма №2)")
                                         : QStringLiteral("Дополнительный отчет (форма №2)"));
    UpdateCaption();
}

TFinInputReflector *TReportForm::NewRowReflector(TFinLocalInpItem *ALine)
{
    return new TReportReflector(ALine, this);
}

// The answer depends on the tabs, so it is valid only after CollectTabSets has run for the current
// period. A form with a single table is never shown in pairs, whatever its date.
bool TReportForm::DoubleValues()
{
    return TabSet->count() >= 2 && TabSet->currentIndex() == 0 && CurrentDate() < kReportForms2000;
}

// ---- rows -------------------------------------------------------------------------------

void TReportForm::UpdateItemList()
{
    TFinLocalBaseFamily *family = StatementFamily(this, "TFinInputForm.UpdateItemList");
    const int p = FCurrentPeriod;
    BeginUpdate();
    try {
        ClearReflectors();
        FReportList.clear();
        for (int i = 0; TKvorItem *item = family->GetChildren(i); ++i) {
            // Child lines are left out of the list; so are lines whose name is empty at the
            // current period, which is how a line is absent from a form.
            if (item->GetParent())
                continue;
            auto *line = dynamic_cast<TFinLocalInpItem *>(item);
            KVOR_ASSERT(line, "TFinInputForm.UpdateItemList");
            if (line->XGet_Name(p).isEmpty())
                continue;
            // The line goes before the first one with a greater identifier: 20 after 10 and 30
            // lands between them. Lines with equal identifiers keep the order of the family, and
            // the pairs in BuildReflexList rely on this sorting.
            auto at = std::find_if(FReportList.begin(), FReportList.end(), [&](TFinLocalInpItem *l) {
                return l->GetIdentNo() > line->GetIdentNo();
            });
            FReportList.insert(at, line);
        }
        // The tabs must be collected first, because BuildReflexList reads both their number and
        // the selected one.
        CollectTabSets();
        BuildReflexList();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    FitCaptionRow();
}

void TReportForm::CollectTabSets()
{
    // Remembered before the tabs are removed, so that the user stays on the same table when the
    // period changes and that table still exists.
    const int selected = TabSet->currentIndex();
    FCollectingTabs = true;
    while (TabSet->count() > 0)
        TabSet->removeTab(0);
    const int p = FCurrentPeriod;
    const int n = int(FReportList.size());
    // The tables end where the lines of four values begin, or with the list.
    for (int i = 0; i < n; ++i) {
        TFinLocalInpItem *line = FReportList[i];
        const TFinFlags flags = line->XGetFlags(p);
        if (flags.Contains(ffFourValues))
            break;
        if (flags.Contains(ffNameTable) && !line->XGet_Name(p).isEmpty()) {
            const int tab = TabSet->addTab(line->XGet_Name(p));
            // The tab keeps the position of its table's head in the list.
            TabSet->setTabData(tab, i);
            // Past the column names that follow the table's head.
            i += flags.Contains(ffDoubleValue) ? 2 : 1;
        }
    }
    // The first tab is selected by the tab bar itself, so only a later one has to be restored; a
    // position that is gone falls back to the first table.
    if (selected > 0 && selected < TabSet->count())
        TabSet->setCurrentIndex(selected);
    FCollectingTabs = false;
    TabSetPanel->setVisible(TabSet->count() >= 2);
}

void TReportForm::TabSetChange()
{
    BeginUpdate();
    try {
        BuildReflexList();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Another table can have other columns and captions, so the widths are computed anew, after
    // the update has ended.
    CalcColWidths();
    FitCaptionRow();
}

void TReportForm::BuildReflexList()
{
    ClearReflectors();
    FColNames.clear();
    const int p = FCurrentPeriod;
    const int n = int(FReportList.size());
    const int tab = std::max(0, TabSet->currentIndex());
    const bool from2000 = CurrentDate() >= kReportForms2000;
    const bool doubleValues = DoubleValues();
    // Positions past the end of the list give an empty name instead of reading outside it.
    auto nameAt = [&](int k) { return k < n ? FReportList[k]->XGet_Name(p) : QString(); };
    for (int s = 0; s < n; ++s) {
        TFinLocalInpItem *line = FReportList[s];
        const TFinFlags flags = line->XGetFlags(p);
        if (flags.Contains(ffMainName) || flags.Contains(ffHide))
            continue;
        // From 2000 on a row shows one line in both columns. The first tab ends at the first line
        // of four values, and another tab starts there.
        if (from2000) {
            if (flags.Contains(ffFourValues) && tab == 0)
                break;
            if (line->GetIdentNo() > 20000 || flags.Contains(ffPermanentUserSt))
                continue;
            if (flags.Contains(ffDoubleValue) && tab != 0) {
                // The second table is the lines of four values further on; a
                // form without them ends here.
                int next = s + 1;
                while (next < n && !FReportList[next]->XGetFlags(p).Contains(ffFourValues))
                    ++next;
                if (next >= n)
                    break;
                // One short of the line found, since the loop's own step moves onto it.
                s = next - 1;
                continue;
            }
            // The head of a table is not a row. The two or four lines after it are taken as column
            // names and passed over; the flag for four values is looked up one period earlier, but
            // not before period 0.
            if (flags.Contains(ffNameTable)
                && (flags.Contains(ffDoubleValue) || line->XGetFlags(std::max(0, p - 1)).Contains(ffFourValues))) {
                const int count = flags.Contains(ffDoubleValue) ? 2 : 4;
                for (int k = 1; k <= count && s + k < n; ++k)
                    FColNames << nameAt(s + k);
                s += count;
                continue;
            }
            AddLineRows(line);
            continue;
        }
        if (flags.Contains(ffNameTable)) {
            const int ident = line->GetIdentNo();
            // Identifiers below 1000 head the two-line table and those above 1000 the other one. A
            // form with one table takes the names from whatever head it has.
            if ((doubleValues && ident < 1000) || (!doubleValues && ident > 1000) || TabSet->count() <= 1) {
                int taken = 0;
                if (s + 1 < n) {
                    FColNames << nameAt(s + 1);
                    taken = 1;
                    if (flags.Contains(ffDoubleValue) && s + 2 < n) {
                        FColNames << nameAt(s + 2);
                        taken = 2;
                    }
                }
                // Moves on by the names actually taken, which can be fewer at the end of the list.
                s += taken;
            }
            continue;
        }
        const bool pair = flags.Contains(ffDoubleValue);
        if (pair != doubleValues) {
            // A pair that this table does not show is passed over whole.
            if (pair)
                ++s;
            continue;
        }
        auto *reflector = new TReportReflector(line, this);
        if (pair) {
            TFinLocalInpItem *loss = s + 1 < n ? FReportList[s + 1] : nullptr;
            // A profit line must be followed directly by its loss line, in the same group and with
            // the next identifier, as 31 after 30. Anything else would put a foreign amount into
            // the second column.
            if (!loss || loss->GetGroupNo() != line->GetGroupNo() || loss->GetIdentNo() != line->GetIdentNo() + 1) {
                // The row has not been handed to the form yet, so it is deleted here before the
                // exception leaves the method.
                delete reflector;
                throw EAssertionFailed(QStringLiteral("Assertion failed: TReportForm.TabSetChange.BuildReflexList"));
            }
            reflector->FAddingItem = loss;
            // The loss line is already shown in this row and must not get one of its own.
            ++s;
        }
        AddReflector(reflector);
    }
}

// ---- commands ---------------------------------------------------------------------------

void TReportForm::buDopDataClick()
{
    TKvorHostObject *project = Project();
    if (!project || !ViewLink())
        return;
    if (project->GetIsFact()) {
        ViewLink()->Perform(VmOpenView, VkReportDop, reinterpret_cast<intptr_t>(project));
        return;
    }
    // The dialog writes to period 0, so the income statement is recalculated from there to the
    // last period. A cancelled dialog changes nothing.
    if (TfmDopData::ExecuteDopData(project))
        ViewLink()->RecalcProject(105, 0, project->GetRange());
}

void TReportForm::miCopyToClick()
{
    TKvorHostObject *project = Project();
    if (!project)
        return;
    int y, m, d;
    DecodeDate(project->DoGetFromTime(), y, m, d);
    const TTimeType timeType = project->GetTimeType();
    // Period 0 is offered when the variant begins inside the year.
    const int first = (timeType == ttMONTH && m != 2) || (timeType == ttQUARTER && m != 4) ? 0 : 1;
    const int range = project->GetRange();
    // Entry k belongs to period first + k, which is how the dialog looks the captions up.
    std::vector<QStringList> captions;
    for (int p = first; p <= range; ++p) {
        QStringList columns;
        for (int c = 0; c < 2; ++c) {
            QString s;
            GetPeriodColCaption(p, c, s);
            columns << s;
        }
        captions.push_back(columns);
    }
    // Both variables go in as the source and come back as the destination, so the source column is
    // kept separately for the copy.
    int period = FCurrentPeriod;
    const int source = GetSubColumn(grItems->Col());
    int column = source;
    if (!TExpDestDlg::Execute(project, first, range, captions, period, column))
        return;
    StatementFamily(this, "TReportForm.miCopyToClick")
        ->CopyAnyColToAnyCol(source, column, FCurrentPeriod, period);
    // The copied values feed calculated lines, so the recalculation starts at the period that
    // received them.
    RecalcFrom(period, range);
    grItems->viewport()->update();
}

// ---- export -----------------------------------------------------------------------------

std::unique_ptr<TExportManager> TReportForm::CreateExportManager(TKvorObject *AOwner)
{
    TKvorHostObject *project = Project();
    if (!project)
        return nullptr;
    if (ShowPeriods())
        return TFinInputForm::CreateExportManager(AOwner);
    const TDateTime date = ShownDate();
    QString name;
    std::optional<bool> reportMode;
    // This project type is tested before the date, as it has one form for all dates. The limits
    // below rise, and a date equal to a limit takes the newer form: 1 January 2004 already selects
    // the 2004 manager.
    if (project->GetProjectType() == ptFactMP) {
        name = QStringLiteral("TFinSMPReportExportManager");
        reportMode = UserReportMode();
    } else if (date < kReportForms2000) {
        name = QStringLiteral("TFinAncientExportManager");
    } else if (date < EncodeDate(2004, 1, 1)) {
        name = QStringLiteral("TFactReportManager");
    } else if (date < EncodeDate(2007, 1, 1)) {
        name = QStringLiteral("TFactReportManager_2004");
    } else if (date < kReportForms2011) {
        name = QStringLiteral("TFactReportManager_2007");
    } else {
        name = QStringLiteral("TFactReportManager_2011");
    }
    return CreateStatutoryManager(name, AOwner, reportMode);
}

std::unique_ptr<TTextExportManager> TReportForm::CreateTextExportManager(const QString &AFileName)
{
    TKvorHostObject *project = Project();
    if (!project)
        return nullptr;
    const TDateTime date = ShownDate();
    std::unique_ptr<TTextExportManager> manager;
    if (date >= kReportForms2011) {
        manager = CreateStatutoryTextManager(QStringLiteral("TTextReportExportManager2011"), AFileName);
        if (!manager)
            return nullptr;
        // The callbacks hold copies of the date and texts, because the manager calls them after
        // this method has returned.
        manager->SetOnGetDate([date] { return ReportPeriodCaption(date, -1, 1); });
        // The code column is left out of the titles for a fact variant of the ptFactMP type.
        const bool withCode = !(project->GetIsFact() && project->GetProjectType() == ptFactMP);
        manager->SetOnGetMainTableTitles([=](int) {
            return QStringLiteral("Наименование показателя;") + (withCode ? QStringLiteral("Код;") : QString())
                   + ReportPeriodCaption(date, 0, 1) + u';' + ReportPeriodCaption(date, 1, 1) + u';';
        });
    } else {
        manager = TFinInputForm::CreateTextExportManager(AFileName);
        if (!manager)
            return nullptr;
        int y, m, d;
        DecodeDate(date, y, m, d);
        const QString text = date >= kReportForms2000 ? QString::asprintf("за период с 1 января по %.2d ", d)
                                                      + MonthNamesGenitive[m].toString()
                                                      + QString::asprintf(" %.4d г.", y)
                                                : QString();
        manager->SetOnGetDate([text] { return text; });
        manager->SetOnGetMainTableTitles([](int) {
            return QStringLiteral("Наименование показателя;Код|стр.;За отчетный|период;За аналогич-|ный период|прошлого года;");
        });
    }
    // The comparison is strict, so a date of exactly 1 January 2011 still gets the older title.
    const QString title = date > EncodeDate(2011, 1, 1) ? QStringLiteral("Отчет о финансовых результатах")
                                                         : QStringLiteral("Отчет о прибылях и убытках");
    manager->SetOnGetTitle([title] { return title; });
    manager->SetOnGetFormNo([] { return 2; });
    manager->SetOnGetFormCode([] { return QStringLiteral("0710002"); });
    HideCodesOfUncodedLines(manager.get());
    return manager;
}

void TReportForm::FillExportParams(TExportInfoStruct &Info)
{
    // The base fills the structure first; the branches below then replace what differs for each
    // form.
    TFinInputForm::FillExportParams(Info);
    TKvorHostObject *project = Project();
    if (!project)
        return;
    const bool dynamic = ShowPeriods();
    const bool from2011 = CurrentDate() >= kReportForms2011;
    const auto captions = [this] {
        return QStringList{ExportCaption(grItems->FixedCols()), ExportCaption(grItems->FixedCols() + 1)};
    };
    QStringList subNames;
    if (dynamic) {
        subNames = DynamicSubNames();
        if (GetVisibleSubColCount() == 1)
            Info.EIBodyDelta1 = 1;
    } else if (project->GetProjectType() == ptFactMP) {
        Info.EIStdCols = 1;
        // One column of names and two of values; the 2011 layout below has three fixed columns and
        // two of values, hence five.
        Info.EIColCount = 3;
        Info.EIFixedCols = 1;
        Info.EIColsOnPage = 3;
        Info.EIBodyDelta1 = 0;
        subNames = captions();
    } else if (from2011) {
        Info.EIColCount = 5;
        Info.EIFixedCols = 3;
        Info.EIColsOnPage = 5;
        Info.EIBodyDelta1 = 0;
        subNames = captions();
        Info.EIOnGetFixedNames = FixedNames2011();
    } else {
        // isHidden asks whether the panel itself was hidden, so the answer does not depend on the
        // window being on screen.
        if (!TabSetPanel->isHidden() && TabSet->currentIndex() >= 0)
            Info.EICaption = LimitExportText(Info.EICaption + QStringLiteral(" - ") + TabSet->tabText(TabSet->currentIndex()), 256);
        // The columns of the older forms are named by their place in the period.
        for (int k = 0; k < FSubColsCount; ++k)
            subNames << OldFormColumnName(CurrentDate(), k);
        Info.EIBodyDelta1 = -1;
    }
    // The names are captured by value and stay valid when the export asks for them later.
    Info.EIOnGetSubNames = [subNames](TExportMaster *) { return subNames; };
    // As in the balance: dropping a row of the header is right only while
    // another row stays to name the columns.
    if (!dynamic && ExportMode() == emExcel && GetVisibleSubColCount() == 1 && from2011 && Info.EIFixedRows > 1)
        Info.EIBodyDelta1 = 1;
}
