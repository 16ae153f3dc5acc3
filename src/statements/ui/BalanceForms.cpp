/*
 * Builds and runs the balance sheet window on top of TFinInputForm, whose overrides here call the
 * base method first wherever both are needed. The date of the current period decides nearly
 * everything: how many value columns a period has, their captions, which section and view buttons
 * are shown, and which export form is chosen. The constructor creates the buttons and shortcuts,
 * FormCreate fits them to the project, and later messages bring InitFooter and RedrawStatusPanel
 * back to refresh them. The view type lives in the project, not in the window, so the view buttons
 * only mirror it and write it back when clicked. Project() can be null, so code that reads the
 * project tests it first.
 */
#include "statements/ui/BalanceForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/FormatStrings.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "statements/FinLocalFamilies.h"
#include "statements/FinLocalItems.h"
#include "statements/ui/StatementLineDlgs.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Period dates are compared with these as inclusive lower bounds. A period is dated by the day
// after it ends, so 1 February 2011 is the balance captioned 31 January 2011 and is the first with
// three value columns.
const TDateTime kForms2000 = EncodeDate(2000, 4, 1);
const TDateTime kForms2011 = EncodeDate(2011, 2, 1);

} // namespace

TBalanceForm::TBalanceForm(TViewLink *AViewLink, quint16 AViewType)
    : TFinInputForm(AViewLink, AViewType, QStringLiteral("Баланс (форма №1)"))
{
    // RedrawStatusPanel and ScrollToSection look the family up in the project by this number.
    SetFamilyNo(104);
    // "Экспорт в текстовый файл ..." writes the balance as its text form.
    OnTextExport = [this](TPrimaryForm *) { ExportToTextFile(); };
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->setSpacing(0);
    auto tool = [this](const QString &Text, const QString &Hint) { return AddPanelButton(pnButtons, Text, Hint); };
    buDopData = tool(QStringLiteral("Доп. данные"), QStringLiteral("Дополнительные данные"));
    connect(buDopData, &QToolButton::clicked, this, [this] { RunCommand([this] { buDopDataClick(); }); });
    buOwnMeans = tool(QStringLiteral("Собств. средства"), QStringLiteral("Собственные средства"));
    // Stays hidden until ShowOwnMeans has seen the project.
    buOwnMeans->hide();
    connect(buOwnMeans, &QToolButton::clicked, this, [this] { RunCommand([this] { buOwnMeansClick(); }); });
    // The array holds the addresses of the member pointers, so the loop fills the fields
    // themselves. Each lambda copies its section number, because it runs long after the loop
    // variable is gone.
    QToolButton **sections[] = {&buA1, &buA2, &buA3, &buP1, &buP2, &buP3};
    for (int n = 0; n < 6; ++n) {
        const int section = n + 1;
        *sections[n] = tool(QString::fromUtf16(kSectionButtonTexts[n].Text), QString::fromUtf16(kSectionButtonTexts[n].Hint));
        connect(*sections[n], &QToolButton::clicked, this,
                [this, section] { RunCommand([=, this] { ScrollToSection(section); }); });
    }
    buttons->addSpacing(8);
    // Exclusive, so one view button being pressed releases the others. The slot is tied to
    // clicked, which Qt emits for the user's action but not for setChecked; ShowViewType can
    // therefore press a button without storing the view type again.
    auto *views = new QButtonGroup(this);
    views->setExclusive(true);
    buStdOnly = tool(QStringLiteral("Ст"), QStringLiteral("Стандартный вид"));
    buFull = tool(QStringLiteral("Расш"), QStringLiteral("Расширенный вид"));
    buFull2011 = tool(QStringLiteral("Расш+"), QStringLiteral("Расширенный вид с дополнительными статьями"));
    for (QToolButton *b : {buStdOnly, buFull, buFull2011}) {
        b->setCheckable(true);
        views->addButton(b);
        connect(b, &QToolButton::clicked, this, [this] { RunCommand([this] { buStdOnlyClick(); }); });
    }
    buttons->addStretch(1);
    // Alt+1 .. Alt+8: the sections and the two totals, from the keyboard.
    for (int k = 1; k <= 8; ++k) {
        // Qt::Key_1 to Qt::Key_8 follow Qt::Key_0 directly, so k = 3 gives Alt+3. The context
        // limits the shortcut to times when the focus is inside this window, and it works only
        // once addAction has attached the action to the form.
        auto *action = new QAction(this);
        action->setShortcut(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + k)));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, k] { RunCommand([=, this] { ScrollToSection(k); }); });
        addAction(action);
        // Kept so that InitFooter can disable the shortcuts together with the buttons.
        FSectionActions.push_back(action);
    }
    miCopyBeginYear = AddMenuAction(QStringLiteral("Копирование данных на начало года"), QKeySequence(),
                                    [this] { miCopyBeginYearClick(); });
    StatusPanel = new QLabel(StatusBar());
    StatusPanel->setMinimumWidth(200);
    StatusPanel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusBar()->addPermanentWidget(StatusPanel);
    StatusBar()->show();
    InstallPlusOrZeroValidation();
}

// The comparison function and the state of the buttons are in place before InitView runs. The
// caption for a plan is set after it, and the status check is drawn last.
void TBalanceForm::FormCreate()
{
    TFinInputForm::FormCreate();
    OnCompareFunc = [this](TKvorObject *P, TKvorObject *Q) {
        return CompareReflectors(dynamic_cast<TReflector *>(P), dynamic_cast<TReflector *>(Q));
    };
    if (Project() && Project()->GetIsPlan())
        buDopData->hide();
    ShowOwnMeans();
    ShowViewType();
    InitView();
    if (Project() && Project()->GetIsPlan()) {
        SetStoredCaption(QStringLiteral("Исходный баланс"));
        UpdateCaption();
    }
    RedrawStatusPanel();
}

void TBalanceForm::InitColCount()
{
    if (!Project())
        return;
    // Set before the base call, and taken from the current date, so it has to be worked out again
    // when the window moves across the 2011 boundary.
    FSubColsCount = CurrentDate() >= kForms2011 ? 3 : 2;
    TFinInputForm::InitColCount();
}

// From the 2011 forms on, the value columns repeat in groups of FSubColsCount after the fixed
// ones: with 3 fixed columns and groups of 3, grid column 7 gives (7 - 3) % 3 = 1. The lower bound
// of 1 prevents division by zero while the count is unset. A fixed column can give a negative
// result, so callers that index data must clamp it.
int TBalanceForm::GetSubColumn(int ACol)
{
    if (CurrentDate() >= kForms2011)
        return (ACol - grItems->FixedCols()) % std::max(1, FSubColsCount);
    return TFinInputForm::GetSubColumn(ACol);
}

// A change in a plan is recalculated through to its last period; otherwise the recalculation ends
// at AFrom.
int TBalanceForm::GetRecalcStopIndex(int AFrom)
{
    TKvorHostObject *project = Project();
    return project && project->GetIsPlan() ? project->GetRange() : AFrom;
}

// From 2011 on, a caption names the day before the date it stands for. For 1 February 2011 the
// three columns read 31 January 2011, 31 December 2010 and 31 December 2009. Before that the
// captions are fixed, and a third column gets an empty one.
void TBalanceForm::GetPeriodColCaption(int AIdx, int AColumn, QString &S)
{
    const TDateTime date = PeriodDate(AIdx);
    if (date < kForms2011) {
        S = AColumn == 0 ? QStringLiteral("На конец периода")
                         : AColumn == 1 ? QStringLiteral("На начало года") : QString();
        return;
    }
    int y, m, d;
    DecodeDate(date, y, m, d);
    // The year begin of a date in January is the one of the previous year.
    const int yearBegin = m == 1 && d >= 1 && date == EncodeDate(y, 1, 1) ? y - 1 : y;
    // For 1 January 2012 yearBegin is 2011, so column 1 reads 31 December 2010. Taking the date's
    // own year would give 31 December 2011, the same day as column 0.
    TDateTime shown = date;
    if (AColumn == 1)
        shown = EncodeDate(yearBegin, 1, 1);
    else if (AColumn == 2)
        shown = EncodeDate(yearBegin - 1, 1, 1);
    // Overwrites y, m and d with the shown day, so yearBegin must be worked out before this.
    DecodeDate(shown - 1, y, m, d);
    S = QStringLiteral("На %1 %2\r%3 г.").arg(d).arg(MonthNamesGenitive[m].toString()).arg(y);
}

// Compares the two totals of the balance and writes the result to the status bar. It does nothing
// while the window is closing or relinking, in user report mode, or when the current period lies
// past the project's range, since the lookups below assert that the data exist.
void TBalanceForm::RedrawStatusPanel()
{
    TKvorHostObject *project = Project();
    if (!StatusPanel || !project || StateSet({vsCLOSING, vsRELINKING}) || UserReportMode()
        || FCurrentPeriod > Range())
        return;
    auto *family = dynamic_cast<TFamily *>(project->SearchObject(FamilyNo(), 0, 0));
    KVOR_ASSERT(family, "TBalanceForm.RedrawStatusPanel");
    // A plan's window shows its opening balance, period 0, whichever plan
    // period the window was last set to.
    const int period = IsFactOrStrategic() ? FCurrentPeriod : 0;
    TFinLocalInpItem *assets = nullptr;
    TFinLocalInpItem *liabilities = nullptr;
    // The totals are found by position: the first named line flagged ffActiv or ffPassiv is taken
    // as assets and the last one as liabilities. The order of the family's lines therefore
    // matters, and a flagged line added before the first or after the last would change the check.
    for (int i = 0; TKvorItem *item = family->GetChildren(i); ++i) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(item);
        // A line without a name in this period is passed over, even if it carries one of the
        // flags.
        if (!line || line->XGet_Name(period).isEmpty())
            continue;
        const TFinFlags flags = line->XGetFlags(period);
        if (!flags.Contains(ffActiv) && !flags.Contains(ffPassiv))
            continue;
        if (!assets)
            assets = line;
        liabilities = line;
    }
    KVOR_ASSERT(assets && liabilities, "TBalanceForm.RedrawStatusPanel");
    // The cursor may stand in a fixed column, where GetSubColumn can be negative; column 0 is read
    // then.
    const int column = std::max(0, GetSubColumn(grItems->Col()));
    const double scale = project->DoGetScaleValue();
    auto scaled = [&](TFinLocalInpItem *Line) {
        // Raw() counts ten-thousandths, so a raw 12500000 is 1250, and with a scale of 1000 it is
        // shown as 1.25. A scale of 0 counts as 1.
        return Currency::FromLongDouble(static_cast<long double>(Line->GetFinData(period, column).Raw())
                                        / 10000.0L / (scale != 0 ? scale : 1.0));
    };
    // The scaled values are compared, so the difference reported is that of the two figures shown:
    // assets of 100 and liabilities of 120 add "П > А" with 20.
    const Currency a = scaled(assets);
    const Currency p = scaled(liabilities);
    QString text = Format(QStringLiteral("А: %.4n П: %.4n"), {a, p});
    if (a != p)
        text += p > a ? Format(QStringLiteral("  П > А на %.4n"), {p - a})
                      : Format(QStringLiteral("  А > П на %.4n"), {a - p});
    StatusPanel->setText(text + QStringLiteral("     "));
    // The check reads whole, from its beginning.
    const int margins = StatusPanel->contentsMargins().left() + StatusPanel->contentsMargins().right() +
                        2 * StatusPanel->margin() + 2 * StatusPanel->frameWidth();
    // The width follows the text in both directions but never falls below 200.
    StatusPanel->setMinimumWidth(
        std::max(200, StatusPanel->fontMetrics().horizontalAdvance(StatusPanel->text()) + margins + 2));
}

void TBalanceForm::ScrollToSection(int N)
{
    // Indexed by N - 1 for the forms before 2000: six section heads, then the two totals. The
    // later forms have no section for 3900, so the index skips it: N = 2 still gives heads[1] =
    // 2900, but N = 3 gives heads[3] = 4900 and N = 5 gives heads[5] = 6900.
    static const qint16 heads[] = {1900, 2900, 3900, 4900, 5900, 6900, 3990, 6990};
    qint16 ident = 0;
    if (CurrentDate() >= kForms2000) {
        // From the 2000 forms on there are five sections; the two totals are
        // the assets and the liabilities totals of the form.
        if (N == 7 || N == 8)
            ident = N == 7 ? 3000 : 7000;
        else if (N >= 1 && N <= 5)
            ident = heads[N > 2 ? N : N - 1];
    } else if (N >= 1 && N <= 8) {
        ident = heads[N - 1];
    }
    // Covers numbers outside the range and also Alt+6 on the later forms, where its shortcut stays
    // enabled although buP3 is hidden.
    if (!ident)
        return;
    TKvorHostObject *project = Project();
    auto *family = project ? dynamic_cast<TFamily *>(project->SearchObject(FamilyNo(), 0, 0)) : nullptr;
    KVOR_ASSERT(family, "TBalanceForm.ScrollToSection");
    TKvorItem *line = family->FindItemWord(0, ident);
    TReflector *row = line ? FindItemReflector(line) : nullptr;
    if (N == 7 || N == 8) {
        // A total the form does not show leaves the cursor where it is.
        if (!row)
            return;
    } else {
        // Unlike a total, a section head must have a row in the grid; its absence is treated as a
        // programming error.
        KVOR_ASSERT(row, "TBalanceForm.ScrollToSection");
    }
    grItems->SetRow(grItems->FixedRows() + IndexOfReflector(row));
}

// Fits the buttons to the current date and project type, and leaves at once if the section buttons
// do not exist yet. The section buttons and shortcuts are off for years before 1997 and for
// ptFactMP projects.
void TBalanceForm::InitFooter()
{
    TFinInputForm::InitFooter();
    if (!buA1 || !Project() || FCurrentPeriod > Range())
        return;
    int y, m, d;
    DecodeDate(CurrentDate(), y, m, d);
    const bool smallEnterprise = Project()->GetProjectType() == ptFactMP;
    const bool hidden = y < 1997 || smallEnterprise;
    for (QToolButton *b : {buA1, buA2, buA3, buP1, buP2})
        b->setVisible(!hidden);
    buP3->setVisible(!hidden && CurrentDate() < kForms2000);
    for (QAction *a : FSectionActions)
        a->setEnabled(!hidden);
    if (smallEnterprise) {
        buDopData->hide();
        buOwnMeans->hide();
    }
    buStdOnly->setVisible(y >= 2004 && !smallEnterprise);
    buFull->setVisible(y >= 2004 && !smallEnterprise);
    // The test on year and month matches kForms2011: January 2011 still lacks this button,
    // February 2011 has it.
    buFull2011->setVisible(y >= 2004 && !smallEnterprise && (y > 2011 || (y == 2011 && m > 1)));
    ShowViewType();
}

// Presses the button for the project's view type without changing the project.
void TBalanceForm::ShowViewType()
{
    TKvorHostObject *project = Project();
    if (!project || !buStdOnly)
        return;
    switch (project->GetBalanceViewType()) {
    case balStdOnly:
        buStdOnly->setChecked(true);
        break;
    case balFull:
        buFull->setChecked(true);
        break;
    // Before the 2011 forms buFull2011 is hidden, so buFull is pressed in its place; the project
    // keeps balFull2011 until the user clicks a view button.
    case balFull2011:
        (CurrentDate() >= kForms2011 ? buFull2011 : buFull)->setChecked(true);
        break;
    }
}

void TBalanceForm::ShowOwnMeans()
{
    TKvorHostObject *project = Project();
    const bool old = project && project->GetIsOldInvestPrj();
    buOwnMeans->setVisible(old);
    buOwnMeans->setEnabled(old);
}

void TBalanceForm::Reinit()
{
    TFinInputForm::Reinit();
    ShowOwnMeans();
}

// The new investment project is tested first and so takes precedence over the ptFactMP type.
int TBalanceForm::GetHelpContextID()
{
    TKvorHostObject *project = Project();
    if (project && project->GetIsNewInvestPrj())
        return 96563;
    if (project && project->GetProjectType() == ptFactMP)
        return 39759;
    return TFinInputForm::GetHelpContextID();
}

// Serves all three view buttons. The group has already updated which one is down when clicked
// arrives, so the type is read from the buttons rather than from the sender.
void TBalanceForm::buStdOnlyClick()
{
    TKvorHostObject *project = Project();
    if (!project)
        return;
    const TBalanceViewType type = buFull2011->isChecked() ? balFull2011 : buFull->isChecked() ? balFull : balStdOnly;
    // Captures the locals by reference, so it must have finished running before this method
    // returns.
    auto apply = [&] {
        project->SetBalanceViewType(type);
        InitView();
        // The problems window counts the lines of the view.
        if (ViewLink())
            ViewLink()->InvalidateView(VkProblems);
    };
    if (ViewLink())
        ViewLink()->RunInUpdate(apply);
    else
        apply();
}

void TBalanceForm::buDopDataClick()
{
    // The project is converted to TKvorObject before it becomes an integer, because a base pointer
    // may differ from the derived one. The receiver must therefore turn the value back into a
    // TKvorObject pointer first.
    if (ViewLink() && Project())
        ViewLink()->Perform(VmOpenView, VkBalanceDop, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(Project())));
}

void TBalanceForm::buOwnMeansClick()
{
    if (ViewLink())
        ViewLink()->Perform(VmOpenView, VkOwnMeans, 0);
}

// Chooses the form by project type, then by the shown date; each date bound belongs to the later
// form. The balance dated 1 January 2012 falls in a branch of its own,
// TFactBalanceExportManager_2011Y, while 1 February 2012 already takes the 2012 form. The display
// of several periods uses the base manager instead.
std::unique_ptr<TExportManager> TBalanceForm::CreateExportManager(TKvorObject *AOwner)
{
    TKvorHostObject *project = Project();
    if (!project)
        return nullptr;
    if (ShowPeriods())
        return TFinInputForm::CreateExportManager(AOwner);
    const TDateTime date = ShownDate();
    QString name;
    bool takesReportMode = true;
    if (project->GetProjectType() == ptFactMP) {
        name = QStringLiteral("TFinSMPBalanceExportManager");
    } else if (date < kForms2000) {
        name = QStringLiteral("TFinAncientExportManager");
        takesReportMode = false;
    } else if (date < EncodeDate(2004, 1, 1)) {
        name = QStringLiteral("TFactBalanceExportManager");
        takesReportMode = false;
    } else if (date < kForms2011) {
        name = QStringLiteral("TFactBalanceExportManager_2004");
    } else if (date < EncodeDate(2012, 1, 1)) {
        name = QStringLiteral("TFactBalanceExportManager_2011");
    } else if (date < EncodeDate(2012, 2, 1)) {
        name = QStringLiteral("TFactBalanceExportManager_2011Y");
    } else {
        name = QStringLiteral("TFactBalanceExportManager_2012");
    }
    // The two managers for dates before 2004 are created with no report mode at all, which is not
    // the same as passing false.
    return CreateStatutoryManager(name, AOwner, takesReportMode ? std::optional<bool>(UserReportMode()) : std::nullopt);
}

// Sets up the text form through callbacks that run later, during the export. They capture values,
// not this or references, so the text keeps to the date, period and view type at the time of the
// call even if the window moves on.
std::unique_ptr<TTextExportManager> TBalanceForm::CreateTextExportManager(const QString &AFileName)
{
    TKvorHostObject *project = Project();
    if (!project)
        return nullptr;
    const TDateTime date = ShownDate();
    const int period = FCurrentPeriod;
    const QString title = QStringLiteral("БУХГАЛТЕРСКИЙ БАЛАНС");
    std::unique_ptr<TTextExportManager> manager;
    if (date >= kForms2011) {
        manager = CreateStatutoryTextManager(QStringLiteral("TTextBalanceExportManager2011"), AFileName);
        if (!manager)
            return nullptr;
        int y, m, d;
        // The 2011 form is dated by the last day of the period, as in GetPeriodColCaption. A date
        // of 1 January 2012 gives y = 2011, so the column titles name 31 December of 2011, 2010
        // and 2009.
        DecodeDate(date - 1, y, m, d);
        const QString month = MonthNamesGenitive[m].toString();
        manager->SetOnGetTitle([title] { return title; });
        manager->SetOnGetDate([=] { return QString::asprintf("на %.2d ", d) + month + QString::asprintf(" %.4d г.", y); });
        manager->SetOnGetFormNo([] { return 1; });
        const bool withCode = project->GetProjectType() != ptFactMP;
        // A semicolon ends a column title and a bar splits it into lines. The code column is left
        // out for ptFactMP projects.
        manager->SetOnGetMainTableTitles([=](int) {
            return QStringLiteral("Наименование|показателя;") + (withCode ? QStringLiteral("Код;") : QString())
                   + QString::asprintf("На %.2d|", d) + month + QString::asprintf("|%.4d г.;", y)
                   + QString::asprintf("На 31|декабря|%.4d г.;", y - 1) + QString::asprintf("На 31|декабря|%.4d г.;", y - 2);
        });
        manager->SetExportDate(date);
        return manager;
    }
    manager = TFinInputForm::CreateTextExportManager(AFileName);
    if (!manager)
        return nullptr;
    int y, m, d;
    // The older forms print the period date itself, not the day before: 1 April 2003 appears as
    // "на 01 апреля 2003 г.", and dates before the 2000 forms print nothing.
    DecodeDate(date, y, m, d);
    const QString month = MonthNamesGenitive[m].toString();
    const bool dated = date >= kForms2000;
    manager->SetOnGetTitle([title] { return title; });
    manager->SetOnGetDate([=] {
        return dated ? QString::asprintf("на %.2d ", d) + month + QString::asprintf(" %.4d г.", y) : QString();
    });
    manager->SetOnGetFormNo([] { return 1; });
    manager->SetOnGetFormCode([] { return QStringLiteral("0710001"); });
    manager->SetOnGetFooterTail([] {
        return QStringLiteral("(квалификационный аттестат профессионального") + u';'
               + QStringLiteral(" бухгалтера от \"___\" __________ г. № ______)");
    });
    manager->SetOnGetMainTableTitles([](int Table) {
        const QString head = Table == 0 ? QStringLiteral("АКТИВ;") : Table == 1 ? QStringLiteral("ПАССИВ;") : QString();
        return head + QStringLiteral("Код|стр.;На начало|отчетного|периода;На конец|отчетного|периода;");
    });
    const bool forms2004 = date >= EncodeDate(2004, 1, 1);
    manager->SetBeforePrintRow([forms2004](TKvorItem *Line, int &Section) {
        if (!Line)
            return;
        const qint16 ident = Line->GetIdentNo();
        if (ident < 4000)
            Section = forms2004 && ident == 2520 ? 1 : 0;
        else if (ident <= 20000)
            Section = 1;
    });
    const TBalanceViewType viewType = project->GetBalanceViewType();
    // Drops lines that are not entered lines and those numbered 9000 to 20000. From 2004 on the
    // view type filters too: ffNonSt2004Items lines are missing only from the standard view, while
    // ffExtend2011Items lines appear only under balFull2011, so balFull still skips them.
    manager->SetOnSkipRow([=](TKvorItem *Line) {
        auto *line = dynamic_cast<TFinLocalInpItem *>(Line);
        if (!line || (line->GetIdentNo() >= 9000 && line->GetIdentNo() <= 20000))
            return true;
        if (!forms2004)
            return false;
        const TFinFlags flags = line->XGetFlags(period);
        return (flags.Contains(ffNonSt2004Items) && viewType == balStdOnly)
               || (flags.Contains(ffExtend2011Items) && viewType != balFull2011);
    });
    HideCodesOfUncodedLines(manager.get());
    manager->SetExportDate(date);
    return manager;
}

// Adjusts what the base has filled in, so the base call must come first.
void TBalanceForm::FillExportParams(TExportInfoStruct &Info)
{
    TFinInputForm::FillExportParams(Info);
    TKvorHostObject *project = Project();
    if (!project)
        return;
    const bool dynamic = ShowPeriods();
    const int first = grItems->FixedCols() + (dynamic ? (FCurrentPeriod - 1) * FSubColsCount : 0);
    QStringList kept;
    for (int c = first; c < first + 3 && c < grItems->ColCount(); ++c)
        kept << ExportCaption(c);
    // Before the 2011 forms the columns are named by their data column.
    QStringList byColumn;
    for (int k = 0; k < FSubColsCount; ++k)
        byColumn << (GetSubColumn(grItems->FixedCols() + k) == 0 ? QStringLiteral("На конец периода")
                                                                 : QStringLiteral("На начало года"));
    QStringList subNames;
    if (project->GetProjectType() == ptFactMP) {
        if (dynamic) {
            subNames = DynamicSubNames();
        } else {
            // Four columns are one fixed column and the three value captions; the 2011 form below
            // has six, three fixed and three of values.
            subNames = kept;
            Info.EIColCount = 4;
            Info.EIColsOnPage = 4;
        }
        Info.EIFixedCols = 1;
        Info.EIOnGetFixedNames = nullptr;
        Info.EIBodyDelta1 = 0;
    } else {
        if (project->GetIsPlan())
            Info.EICaption = QStringLiteral("Исходный баланс");
        if (CurrentDate() >= kForms2011) {
            if (dynamic) {
                subNames = DynamicSubNames();
            } else {
                subNames = kept;
                Info.EIColCount = 6;
                Info.EIFixedCols = 3;
                Info.EIColsOnPage = 6;
                Info.EIOnGetFixedNames = FixedNames2011();
            }
            Info.EIBodyDelta1 = 0;
        } else {
            subNames = byColumn;
            if (!dynamic)
                Info.EIBodyDelta1 = -1;
        }
    }
    // The names are copied into the callback, which outlives this method. The correction of
    // EIBodyDelta1 that follows must stay after the branches above, since they set the same field.
    Info.EIOnGetSubNames = [subNames](TExportMaster *) { return subNames; };
    // One value column a period: the header's row of column names goes and
    // the row of period captions names the columns. A header of one row
    // (one period outside dynamic display) is that row already and stays.
    if ((dynamic || ExportMode() == emExcel) && GetVisibleSubColCount() == 1 && Info.EIFixedRows > 1)
        Info.EIBodyDelta1 = 1;
}

// The copy is offered for fact projects only, and only on a column that holds the figures of a
// year's beginning: column 0 on 1 January, or column 1 in a month other than January.
void TBalanceForm::PopupMenuPopup()
{
    TFinInputForm::PopupMenuPopup();
    int y, m, d;
    DecodeDate(CurrentDate(), y, m, d);
    const int column = GetSubColumn(grItems->Col());
    const bool yearEnd = m == 1 && d == 1;
    miCopyBeginYear->setVisible(Project() && Project()->GetIsFact()
                                && ((column == 0 && yearEnd) || (column == 1 && m != 1)));
    miCopyBeginYear->setEnabled(!IsReadOnly());
}

void TBalanceForm::miCopyBeginYearClick()
{
    if (FCurrentPeriod >= Range())
        return;
    int y, m, d;
    DecodeDate(CurrentDate(), y, m, d);
    // Up to the period dated 1 January of the next year.
    int last = FCurrentPeriod;
    // Takes the following periods of the same year and January of the next, whose year-begin
    // column still refers to this year. From 1 April 2010 with quarterly periods it accepts 1
    // July, 1 October and 1 January 2011 and stops at 1 April 2011.
    for (int p = FCurrentPeriod + 1; p <= Range(); ++p) {
        int py, pm, pd;
        DecodeDate(PeriodDate(p), py, pm, pd);
        if (!(py == y || (py == y + 1 && pm == 1)))
            break;
        last = p;
    }
    // In January the source is column 0, the closing figures that open the new year; in other
    // months it is the year-begin column. The target is column 1 in both cases.
    StatementFamily(this, "TBalanceForm.miCopyBeginYearClick")->CopyColToCol(m == 1 ? 0 : 1, 1, FCurrentPeriod, last);
    RecalcFrom(FCurrentPeriod + 1, GetRecalcStopIndex(last));
    grItems->viewport()->update();
}

void TBalanceForm::miCopyToClick()
{
    TKvorHostObject *project = Project();
    if (!project)
        return;
    const int range = project->GetRange();
    std::vector<QStringList> captions;
    for (int p = 1; p <= range; ++p) {
        QStringList columns;
        // Counted by each period's own date rather than by FSubColsCount, because a project may
        // have periods on both sides of the 2011 change. The first entry of captions belongs to
        // period 1.
        const int count = PeriodDate(p) >= kForms2011 ? 3 : 2;
        for (int c = 0; c < count; ++c) {
            QString s;
            GetPeriodColCaption(p, c, s);
            columns << s;
        }
        captions.push_back(columns);
    }
    int period = FCurrentPeriod;
    // source and FCurrentPeriod go on naming the cell copied from, while period and column start
    // there and take the target chosen in the dialog.
    const int source = GetSubColumn(grItems->Col());
    int column = source;
    if (!TExpDestDlg::Execute(project, 1, range, captions, period, column))
        return;
    TFinLocalBaseFamily *family = StatementFamily(this, "TBalanceForm.miCopyToClick");
    // The target period is recalculated before the copy, and everything from it to the end of the
    // range after the copy.
    if (ViewLink())
        ViewLink()->RecalcProject(FamilyNo(), period, period);
    family->CopyAnyColToAnyCol(source, column, FCurrentPeriod, period);
    RecalcFrom(period, range);
    grItems->viewport()->update();
}

void TBalanceForm::PeriodChanged()
{
    RedrawStatusPanel();
}

// The base handles the message first, so the check and the buttons are refreshed from the state it
// leaves; its result is returned unchanged.
bool TBalanceForm::HandleMessage(TMessage &M)
{
    const bool handled = TFinInputForm::HandleMessage(M);
    if (M.Msg == VmUpdateGrid)
        RedrawStatusPanel();
    else if (M.Msg == VmUpdateView)
        InitFooter();
    return handled;
}
