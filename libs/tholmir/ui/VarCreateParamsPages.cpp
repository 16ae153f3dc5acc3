/*
 * Sets a variant's period, currency, scale and extra options, and lets the user go on only when
 * the period is valid. Each year lives in a number field and an up-down that pass values to each
 * other; the months are lists whose item IDs are month numbers. OnActivated takes fact or plan and
 * the activity from the create record, refills the period when needed and loads an existing
 * variant's values once. The handlers then run CheckButtons, which sets the step buttons and the
 * dependent boxes. StorePage turns the controls back into dates, codes and flag letters.
 */
#include "VarCreateParamsPages.h"

#include "ZorvNumEdits.h"

#include "core/HelpContexts.h"
#include "core/PeriodCaptions.h"
#include "views/IDComboBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Upper end of both up-downs; the lower end is given by the caller, and for the start year it
// later changes with fact or plan.
constexpr int kMaxYear = 2999;

// The up-down beside a year field: only its arrows show.
QSpinBox *UpDown(QWidget *Parent, const QString &Name, int Minimum)
{
    auto *box = new QSpinBox(Parent);
    box->setObjectName(Name);
    box->setRange(Minimum, kMaxYear);
    box->setFixedWidth(18);
    return box;
}

TZorvNumEdit *YearField(QWidget *Parent, const QString &Name)
{
    auto *edit = new TZorvNumEdit(Parent);
    edit->setObjectName(Name);
    // Whole numbers only; the range of the year is kept by the up-down the constructor pairs with
    // the field.
    edit->SetDecimals(0);
    edit->SetDigits(12);
    return edit;
}

// Fills a list with the periods of one year. Each ID is the number of the month the period starts
// with, so CheckButtons can compare periods and PeriodToRecord can build dates in the same way for
// every interval. The name tables are read from index 1.
void FillMonths(TIDComboBox *List, int Interval, bool Genitive)
{
    List->clear();
    if (Interval == ttQUARTER) {
        // 3 * q - 2 gives the first month of the quarter: 1, 4, 7 and 10.
        for (int q = 1; q <= 4; ++q)
            List->AddItem((Genitive ? QuarterNamesGenitive : QuarterNames)[std::size_t(q)].toString(), 3 * q - 2);
    } else if (Interval == ttMONTH) {
        for (int m = 1; m <= 12; ++m)
            List->AddItem((Genitive ? MonthNamesGenitive : MonthNames)[std::size_t(m)].toString(), m);
    } else {
        // A yearly interval still gets one January item, so that a date can be built from the list
        // although it is hidden.
        List->AddItem((Genitive ? MonthNamesGenitive : MonthNames)[1].toString(), 1);
    }
    List->setCurrentIndex(0);
    List->setEnabled(true);
}

} // namespace

TpgVarCreateParams::TpgVarCreateParams(QWidget *Owner) : TpageVarMgrBase(Owner)
{
    setObjectName(u"pgVarCreateParams"_s);
    setWindowTitle(u"Параметры варианта  "_s);
    resize(558, 282);

    gbTituls = new QGroupBox(this);
    paEnterprise = new QLabel(gbTituls);
    paEnterprise->setObjectName(u"paEnterprise"_s);
    paVariant = new QLabel(gbTituls);
    paVariant->setObjectName(u"paVariant"_s);
    // Information panels: the theme adjustment gives them their plain border.
    for (QLabel *panel : {paEnterprise, paVariant}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setBackgroundRole(QPalette::ToolTipBase);
    }
    auto *titles = new QGridLayout(gbTituls);
    titles->addWidget(new QLabel(u"Предприятие:"_s, gbTituls), 0, 0);
    titles->addWidget(paEnterprise, 0, 1);
    titles->addWidget(new QLabel(u"Вариант:"_s, gbTituls), 1, 0);
    titles->addWidget(paVariant, 1, 1);

    gbTimeType = new QGroupBox(u" Период анализа "_s, this);
    comboInterval = new TIDComboBox(gbTimeType);
    comboInterval->setObjectName(u"comboInterval"_s);
    SMonthCombo = new TIDComboBox(gbTimeType);
    SMonthCombo->setObjectName(u"SMonthCombo"_s);
    SYearEd = YearField(gbTimeType, u"SYearEd"_s);
    SUpDown = UpDown(gbTimeType, u"SUpDown"_s, 1998);
    EMonthCombo = new TIDComboBox(gbTimeType);
    EMonthCombo->setObjectName(u"EMonthCombo"_s);
    EYearEd = YearField(gbTimeType, u"EYearEd"_s);
    EUpDown = UpDown(gbTimeType, u"EUpDown"_s, 1998);
    auto *Label4 = new QLabel(u"&Интервал:"_s, gbTimeType);
    Label4->setBuddy(comboInterval);
    auto *Label6 = new QLabel(u"&С:"_s, gbTimeType);
    Label6->setBuddy(SMonthCombo);
    auto *Label8 = new QLabel(u"П&о:"_s, gbTimeType);
    Label8->setBuddy(EMonthCombo);
    auto *period = new QGridLayout(gbTimeType);
    period->addWidget(Label4, 0, 0);
    period->addWidget(comboInterval, 0, 1, 1, 3);
    period->addWidget(Label6, 1, 0);
    period->addWidget(SMonthCombo, 1, 1);
    period->addWidget(SYearEd, 1, 2);
    period->addWidget(SUpDown, 1, 3);
    period->addWidget(Label8, 2, 0);
    period->addWidget(EMonthCombo, 2, 1);
    period->addWidget(EYearEd, 2, 2);
    period->addWidget(EUpDown, 2, 3);

    auto *gbCurrency = new QGroupBox(u" &Денежная единица "_s, this);
    comboCurrency = new TIDComboBox(gbCurrency);
    comboCurrency->setObjectName(u"comboCurrency"_s);
    comboScales = new TIDComboBox(gbCurrency);
    comboScales->setObjectName(u"comboScales"_s);
    auto *Label9 = new QLabel(u"Вал&юта:"_s, gbCurrency);
    Label9->setBuddy(comboCurrency);
    auto *Label10 = new QLabel(u"&Масштаб:"_s, gbCurrency);
    Label10->setBuddy(comboScales);
    auto *money = new QGridLayout(gbCurrency);
    money->addWidget(Label9, 0, 0);
    money->addWidget(comboCurrency, 0, 1);
    money->addWidget(Label10, 1, 0);
    money->addWidget(comboScales, 1, 1);

    pnInfo = new QGroupBox(this);
    pnInfo->setObjectName(u"pnInfo"_s);
    pnInfo->setBackgroundRole(QPalette::Button);
    pnInfo->setAutoFillBackground(true);
    pnBeginningWork = new QWidget(pnInfo);
    cbIsBeginningWork = new QCheckBox(u"Учет даты начала функционирования предприятия"_s, pnBeginningWork);
    cbIsBeginningWork->setObjectName(u"cbIsBeginningWork"_s);
    cbBegMonth = new TIDComboBox(pnBeginningWork);
    cbBegMonth->setObjectName(u"cbBegMonth"_s);
    cbBegMonth->setEnabled(false);
    edBegYear = new QLineEdit(pnBeginningWork);
    edBegYear->setObjectName(u"edBegYear"_s);
    edBegYear->setReadOnly(true);
    edBegYear->setEnabled(false);
    auto *work = new QHBoxLayout(pnBeginningWork);
    work->addWidget(cbIsBeginningWork);
    work->addWidget(cbBegMonth);
    work->addWidget(edBegYear);

    pnAddInfo = new QWidget(pnInfo);
    pnECXN = new QWidget(pnAddInfo);
    cbECXN = new QCheckBox(u"Плательщик ЕСХН"_s, pnECXN);
    cbECXN->setObjectName(u"cbECXN"_s);
    cbBegECXN = new QCheckBox(u"с начала планирования"_s, pnECXN);
    cbBegECXN->setObjectName(u"cbBegECXN"_s);
    auto *ecxn = new QHBoxLayout(pnECXN);
    ecxn->addWidget(cbECXN);
    ecxn->addWidget(cbBegECXN);
    cbAbolish = new QCheckBox(u"&Ликвидация в конце прогнозного периода"_s, pnAddInfo);
    cbAbolish->setObjectName(u"cbAbolish"_s);
    auto *addInfo = new QHBoxLayout(pnAddInfo);
    addInfo->addWidget(pnECXN);
    addInfo->addWidget(cbAbolish);

    // Base and template variants belong to other editions of the program:
    // the panel is built but stays hidden, and its import-date list empty.
    pnBaseVar = new QWidget(pnInfo);
    pnBaseVar->setObjectName(u"pnBaseVar"_s);
    comboBaseVar = new TIDComboBox(pnBaseVar);
    comboBaseVar->setObjectName(u"comboBaseVar"_s);
    auto *lbPatternPrj = new QLabel(u"&Базовый вариант:"_s, pnBaseVar);
    lbPatternPrj->setBuddy(comboBaseVar);
    cbBaseFact = new QComboBox(pnBaseVar);
    cbBaseFact->setObjectName(u"cbBaseFact"_s);
    cbBaseFact->addItems({u"Факт"_s, u"План"_s});
    cePatternVar = new QLineEdit(pnBaseVar);
    cePatternVar->setObjectName(u"cePatternVar"_s);
    cePatternVar->setReadOnly(true);
    cbPatternAsBase = new QCheckBox(u"Исполь&зовать как базовый"_s, pnBaseVar);
    cbPatternAsBase->setObjectName(u"cbPatternAsBase"_s);
    chImpData = new QCheckBox(u"Импорт данны&х за:"_s, pnBaseVar);
    chImpData->setObjectName(u"chImpData"_s);
    cbImpDate = new QComboBox(pnBaseVar);
    cbImpDate->setObjectName(u"cbImpDate"_s);
    auto *baseVar = new QGridLayout(pnBaseVar);
    baseVar->setContentsMargins(0, 0, 0, 0);
    baseVar->addWidget(lbPatternPrj, 0, 0);
    baseVar->addWidget(comboBaseVar, 0, 1);
    baseVar->addWidget(cbBaseFact, 0, 2);
    baseVar->addWidget(cePatternVar, 1, 1, 1, 2);
    baseVar->addWidget(cbPatternAsBase, 2, 1, 1, 2);
    baseVar->addWidget(chImpData, 3, 0);
    baseVar->addWidget(cbImpDate, 3, 1, 1, 2);
    pnBaseVar->hide();

    auto *info = new QVBoxLayout(pnInfo);
    info->addWidget(pnBeginningWork);
    info->addWidget(pnAddInfo);
    info->addWidget(pnBaseVar);

    gbInvestParam = new QGroupBox(u" Инвестиционный проект "_s, this);
    gbInvestParam->setObjectName(u"gbInvestParam"_s);
    rbActiveEnt = new QRadioButton(u"Для д&ействующего предприятия"_s, gbInvestParam);
    rbActiveEnt->setObjectName(u"rbActiveEnt"_s);
    rbActiveEnt->setChecked(true);
    rbNewEnt = new QRadioButton(u"Для &нового предприятия"_s, gbInvestParam);
    rbNewEnt->setObjectName(u"rbNewEnt"_s);
    // The variant "without the project" is never asked for here.
    cbBaseInvest = new TIDComboBox(gbInvestParam);
    cbBaseInvest->setObjectName(u"cbBaseInvest"_s);
    auto *lbBaseInvest = new QLabel(u"В&ариант \"без проекта\":"_s, gbInvestParam);
    lbBaseInvest->setBuddy(cbBaseInvest);
    lbBaseInvest->hide();
    cbBaseInvest->hide();
    cbBaseInvest->setEnabled(false);
    auto *invest = new QGridLayout(gbInvestParam);
    invest->addWidget(rbActiveEnt, 0, 0);
    invest->addWidget(rbNewEnt, 0, 1);
    invest->addWidget(lbBaseInvest, 1, 0);
    invest->addWidget(cbBaseInvest, 1, 1);

    auto *grid = new QGridLayout(this);
    grid->addWidget(gbInvestParam, 0, 0, 1, 2);
    grid->addWidget(gbTituls, 1, 0, 1, 2);
    grid->addWidget(gbTimeType, 2, 0);
    grid->addWidget(gbCurrency, 2, 1);
    grid->addWidget(pnInfo, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    // No signal is connected yet, so each up-down and its field are set separately.
    const int year = CurrentDate().year();
    SUpDown->setValue(year);
    SYearEd->SetValue(year);
    EUpDown->setValue(year + 1);
    EYearEd->SetValue(year + 1);

    // The up-down writes to the field, and the field's textChanged runs the checks, so a year that
    // is spun, typed or set by code leads to CheckButtons by one path.
    connect(SUpDown, &QSpinBox::valueChanged, this, [this](int v) { SYearEd->SetValue(v); });
    connect(EUpDown, &QSpinBox::valueChanged, this, [this](int v) { EYearEd->SetValue(v); });
    // A year is typed as well as spun: once typed, it goes to its up-down,
    // kept within the up-down's range, and the field shows what was taken.
    for (const std::pair<TZorvNumEdit *, QSpinBox *> &year : {std::pair{SYearEd, SUpDown}, std::pair{EYearEd, EUpDown}})
        connect(year.first, &QLineEdit::editingFinished, this, [edit = year.first, upDown = year.second] {
            // With a minimum of 2010, a typed 1995 becomes 2010 and a typed 3500 becomes 2999.
            upDown->setValue(std::clamp(edit->AsInteger(), upDown->minimum(), upDown->maximum()));
            // The up-down sends valueChanged only when its value differs. If it already stood at
            // 2010, a typed 1995 would stay in the field without this line.
            edit->SetValue(upDown->value());
        });
    connect(SYearEd, &QLineEdit::textChanged, this, &TpgVarCreateParams::SYearEdChange);
    connect(EYearEd, &QLineEdit::textChanged, this, &TpgVarCreateParams::CheckButtons);
    // The start month has two handlers: a change by code or by the user rechecks the page, while
    // only the user's choice rebuilds the months offered for the beginning of work.
    connect(SMonthCombo, &QComboBox::currentIndexChanged, this, &TpgVarCreateParams::CheckButtons);
    connect(SMonthCombo, &QComboBox::activated, this, &TpgVarCreateParams::SMonthComboClick);
    connect(EMonthCombo, &QComboBox::currentIndexChanged, this, &TpgVarCreateParams::CheckButtons);
    connect(cbBegMonth, &QComboBox::currentIndexChanged, this, &TpgVarCreateParams::CheckButtons);
    // Only the user's choice runs the handler; code that selects an interval relies on a later
    // call of FillPeriodLists.
    connect(comboInterval, &QComboBox::activated, this, &TpgVarCreateParams::comboIntervalChange);
    connect(comboCurrency, &QComboBox::activated, this, &TpgVarCreateParams::comboCurrencyChange);
    connect(cbIsBeginningWork, &QCheckBox::toggled, this, &TpgVarCreateParams::cbIsBeginningWorkClick);
    connect(cbECXN, &QCheckBox::toggled, this, &TpgVarCreateParams::CheckButtons);
    connect(rbActiveEnt, &QRadioButton::clicked, this, &TpgVarCreateParams::rbActiveEntClick);
    connect(rbNewEnt, &QRadioButton::clicked, this, &TpgVarCreateParams::rbNewEntClick);
}

int TpgVarCreateParams::Interval() const
{
    return comboInterval->GetItemID();
}

// The year comes from the field and not from the up-down, so the checks follow what is being
// typed, before it is brought into range.
int TpgVarCreateParams::StartYear() const
{
    return SYearEd->AsInteger();
}

int TpgVarCreateParams::EndYear() const
{
    return EYearEd->AsInteger();
}

void TpgVarCreateParams::OnPostAddToFrame()
{
    m_PrjEntNum = 0;
    m_CalcType = 0;
    // Only going back is allowed until CheckButtons has found the page complete.
    GetVarMgrFrame()->SetEnableStepBtn(esPrev);
    if (IsEditMode())
        comboInterval->setEnabled(false);
    // The interval list is sorted: "Год", "Квартал", "Месяц".
    TValueList intervals = IntervalList(0);
    std::sort(intervals.Entries.begin(), intervals.Entries.end());
    FillIDList(comboInterval, intervals);
    // Quarters are the starting interval; for an existing variant LoadFromCreateStruct selects the
    // record's own on the first activation.
    comboInterval->SetItemByID(ttQUARTER);
    FillIDList(comboCurrency, CurrencyList(0));
    FillIDList(comboScales, ScaleList());
    m_sFlags.reset();
    m_nPatternOrgId = -1;
    m_nPatternPrjId = kUnsetRecordValue;
    m_nPatternPrjType = -1;
    m_bIsFact = true;
}

void TpgVarCreateParams::OnActivated()
{
    TProjectCreateStruct *P = GetCreateStruct();
    const bool fact = WordBoolToBool(P->PrjIsFact);
    pnInfo->setTitle(IsEditMode() && fact ? u"Фактический вариант"_s : QString());
    paEnterprise->setText(u' ' + P->PrjEntName.Get().trimmed());
    paVariant->setText(u' ' + P->PrjPrjName.Get());

    // The settings are taken anew on the first activation and, for a new variant, on each later
    // one. For an existing variant, changes made here survive leaving the page and coming back.
    const bool refresh = !m_bActivated || IsNewMode();
    if (refresh) {
        m_PrjEntNum = P->PrjEntNum;
        if (P->PrjEntType != m_CalcType) {
            m_CalcType = P->PrjEntType;
            m_nPatternOrgId = -1;
            m_nPatternPrjId = kUnsetRecordValue;
            m_nPatternPrjType = -1;
        }
        // The default period is set again only when fact or plan has changed, so going back a page
        // and returning with the same choice keeps the period already entered.
        if (!m_bActivated || fact != m_bIsFact) {
            m_bIsFact = fact;
            ApplyFactOrPlan();
        }
    }
    // The investment group takes the place of the titles, so exactly one of the two groups is
    // shown.
    const bool investment = !fact && IsInvestmentProject(P->PrjProjectType);
    gbTituls->setVisible(!investment);
    gbInvestParam->setVisible(investment);
    gbInvestParam->setEnabled(investment);
    if (refresh) {
        pnBaseVar->hide();
        pnAddInfo->setVisible(!fact);
        const bool agriculture = m_CalcType == kActivityAgriculture;
        pnECXN->setVisible(agriculture);
        pnECXN->setEnabled(agriculture);
    }
    // LoadFromCreateStruct tests m_bActivated to load the period and options just once, so the
    // flag is set only after it. CheckButtons follows the loading in order to judge the final
    // values.
    LoadFromCreateStruct();
    CheckButtons();
    m_bActivated = true;
}

void TpgVarCreateParams::ApplyFactOrPlan()
{
    gbTimeType->setTitle(m_bIsFact ? u" Период анализа "_s : u" Период планирования "_s);
    // The limit has to be in place before the default years are set, because a QSpinBox cuts
    // values to its range. Raising it also lifts a year already there: 2005 becomes 2010 for a
    // plan.
    SUpDown->setMinimum(m_bIsFact ? 1998 : 2010);
    FillPeriodLists();
}

void TpgVarCreateParams::FillPeriodLists()
{
    const int interval = Interval();
    // m_nIntervalID tells which interval the month lists hold now. With the same interval they are
    // not refilled, since that would put both back on their first item.
    if (interval != m_nIntervalID) {
        FillMonths(SMonthCombo, interval, true);
        FillMonths(EMonthCombo, interval, false);
        SMonthCombo->setVisible(interval != ttYEAR);
        EMonthCombo->setVisible(interval != ttYEAR);
        m_nIntervalID = interval;
    }
    // Defaults are for a new variant only; for an existing one PeriodFromRecord supplies the
    // period.
    if (IsNewMode()) {
        if (m_bIsFact)
            SetDefaultFactPeriod();
        else
            SetDefaultPlanPeriod();
    }
}

// Proposes a period that ends with the last finished year, quarter or month before the current
// date.
void TpgVarCreateParams::SetDefaultFactPeriod()
{
    const QDate today = CurrentDate();
    const int Y = today.year();
    const int M = today.month();
    switch (Interval()) {
    case ttYEAR:
        // In 2030 this gives 2028 to 2029.
        SUpDown->setValue(Y - 2);
        EUpDown->setValue(Y - 1);
        break;
    case ttQUARTER: {
        SUpDown->setValue(Y - 1);
        SMonthCombo->setCurrentIndex(0);
        EUpDown->setValue(M < 4 ? Y - 1 : Y);
        // In May the quarter is (5 - 1) / 3 + 1 = 2 and the previous one is 1, so the period ends
        // with item ID 1 of this year. In February the quarter is 1, the previous one wraps round
        // to 4 with item ID 10, and the end year set above is last year.
        const int quarter = (M - 1) / 3 + 1;
        const int previous = quarter == 1 ? 4 : quarter - 1;
        EMonthCombo->SetItemByID(3 * previous - 2);
        break;
    }
    case ttMONTH:
        SUpDown->setValue(Y - 1);
        SMonthCombo->setCurrentIndex(0);
        // In January the last finished month is December, ID 12, of last year; in March it is
        // February, ID 2, of this year.
        EUpDown->setValue(M < 2 ? Y - 1 : Y);
        EMonthCombo->SetItemByID(M == 1 ? 12 : M - 1);
        break;
    default:
        break;
    }
}

void TpgVarCreateParams::SetDefaultPlanPeriod()
{
    const QDate today = CurrentDate();
    // From September on, planning starts with the next year: September 2030 gives 2031, August
    // 2030 still gives 2030.
    const int year = today.month() > 8 ? today.year() + 1 : today.year();
    SUpDown->setValue(year);
    if (Interval() == ttYEAR) {
        // A yearly plan needs a later end year: both hidden month lists hold January, and
        // CheckButtons refuses a plan whose start and end are equal.
        EUpDown->setValue(year + 1);
        EMonthCombo->setCurrentIndex(0);
    } else {
        EUpDown->setValue(year);
        // The last item, the fourth quarter or December, lets the plan run to the end of its year.
        EMonthCombo->setCurrentIndex(EMonthCombo->count() - 1);
    }
}

void TpgVarCreateParams::CheckButtons()
{
    TProjectCreateStruct *P = GetCreateStruct();
    const int sy = StartYear();
    const int ey = EndYear();
    const int sid = SMonthCombo->GetItemID();
    const int eid = EMonthCombo->GetItemID();
    // Within one year the month IDs decide. Start and end may be the same item only for fact: a
    // single quarter passes as fact, while a quarterly plan needs at least two.
    const bool valid = sy < ey || (sy == ey && sid < eid) || (sy == ey && sid == eid && m_bIsFact);
    const bool money = comboCurrency->currentIndex() >= 0 && comboScales->currentIndex() >= 0;
    GetVarMgrFrame()->SetEnableStepBtn(valid && money ? esBoth : esPrev);

    // isHidden asks whether the widget itself was hidden; isVisible would also be false while the
    // page is not yet on the screen. A hidden start month means a yearly interval, which counts as
    // starting with the year.
    const bool begEcxn = !pnECXN->isHidden() && cbECXN->isChecked()
                         && (SMonthCombo->isHidden() || SMonthCombo->currentIndex() == 0);
    cbBegECXN->setEnabled(begEcxn);
    if (!begEcxn)
        cbBegECXN->setChecked(false);

    // With months and a start in January there is nothing to choose, as FillBegMonths offers
    // February up to the last month of the first period, so the box is cleared as well as
    // disabled. A basis plan in the record only disables it.
    const bool fromJanuaryByMonth = Interval() == ttMONTH && sid == 1;
    const bool beginning = !fromJanuaryByMonth && P->PrjBasisPlanVar <= 0;
    cbIsBeginningWork->setEnabled(beginning);
    if (fromJanuaryByMonth)
        cbIsBeginningWork->setChecked(false);
    pnBeginningWork->setEnabled(beginning);

    // Repeated on each check because FillMonths enables the lists it fills. An existing plan keeps
    // its start, an existing fact variant may move it, and the end can be changed in both.
    if (IsEditMode()) {
        comboInterval->setEnabled(false);
        SMonthCombo->setEnabled(m_bIsFact);
        SYearEd->setEnabled(m_bIsFact);
        SUpDown->setEnabled(m_bIsFact);
    }
}

// A quarter's ID is its first month, so the third quarter gives 7 + 2 = 9. The result limits the
// months offered as the beginning of work.
int TpgVarCreateParams::LastMonthOfFirstPeriod() const
{
    switch (Interval()) {
    case ttQUARTER:
        return SMonthCombo->GetItemID() + 2;
    case ttYEAR:
        return 12;
    default:
        return SMonthCombo->GetItemID();
    }
}

// Runs on toggled, so ticking or clearing the box by code, as LoadFromCreateStruct and
// CheckButtons do, also fills or empties the month and the year.
void TpgVarCreateParams::cbIsBeginningWorkClick()
{
    const bool on = cbIsBeginningWork->isChecked();
    cbBegMonth->setEnabled(on);
    edBegYear->setEnabled(on);
    if (!on) {
        cbBegMonth->setCurrentIndex(-1);
        edBegYear->clear();
        return;
    }
    // The year is not chosen but taken from the start year; StorePage trims the leading space
    // before reading it as a number.
    edBegYear->setText(u' ' + QString::number(StartYear()));
    FillBegMonths(LastMonthOfFirstPeriod());
}

// Offers February up to month N, and December at the latest. With N = 3 the list holds two months;
// with N = 1 it stays empty and nothing is selected.
void TpgVarCreateParams::FillBegMonths(int N)
{
    cbBegMonth->clear();
    for (int m = 2; m <= N && m <= 12; ++m)
        cbBegMonth->AddItem(MonthNames[std::size_t(m)].toString(), m);
    cbBegMonth->setCurrentIndex(cbBegMonth->count() > 0 ? 0 : -1);
}

void TpgVarCreateParams::RefreshBegMonths()
{
    if (!cbIsBeginningWork->isChecked())
        return;
    // The chosen month is kept if the new list still has it. June, chosen while the period began
    // with the second quarter and the list ran to 6, is gone once the start moves to the first
    // quarter and the list ends at 3; February is then selected.
    const int chosen = cbBegMonth->GetItemID();
    FillBegMonths(LastMonthOfFirstPeriod());
    if (cbBegMonth->GetIndexByID(chosen) >= 0)
        cbBegMonth->SetItemByID(chosen);
}

void TpgVarCreateParams::SMonthComboClick()
{
    RefreshBegMonths();
}

void TpgVarCreateParams::SYearEdChange()
{
    // The year shown for the beginning of work follows the start year with each change of its
    // text, also during typing.
    if (cbIsBeginningWork->isChecked())
        edBegYear->setText(u' ' + QString::number(StartYear()));
    CheckButtons();
}

void TpgVarCreateParams::comboIntervalChange()
{
    // The order counts: the new period comes first, CheckButtons may then clear the
    // beginning-of-work box, and RefreshBegMonths does nothing once it is cleared.
    FillPeriodLists();
    CheckButtons();
    RefreshBegMonths();
}

void TpgVarCreateParams::comboCurrencyChange()
{
    // The scale list is filled anew, so its selection has to be checked again before Next is
    // allowed.
    FillIDList(comboScales, ScaleList());
    CheckButtons();
}

void TpgVarCreateParams::rbActiveEntClick()
{
    // The choice goes straight into the record, not through StorePage; the first page's StorePage
    // keeps an investment type it finds there.
    GetCreateStruct()->PrjProjectType = ptInvestOld;
}

void TpgVarCreateParams::rbNewEntClick()
{
    TProjectCreateStruct *P = GetCreateStruct();
    P->PrjProjectType = ptInvestNew;
    // The link to a basis plan is dropped for a new enterprise. CheckButtons runs afterwards
    // because the beginning-of-work box depends on this value.
    P->PrjBasisPlanVar = kUnsetRecordValue;
    CheckButtons();
}

void TpgVarCreateParams::LoadFromCreateStruct()
{
    if (!IsEditMode())
        return;
    TProjectCreateStruct *P = GetCreateStruct();
    // An existing investment variant cannot switch between the two types: only the button that
    // matches its record is enabled. This part is repeated on every activation, the part after the
    // m_bActivated test is not.
    if (P->PrjProjectType == ptInvestOld) {
        rbActiveEnt->setEnabled(true);
        rbNewEnt->setEnabled(false);
    } else if (P->PrjProjectType == ptInvestNew) {
        rbActiveEnt->setEnabled(false);
        rbNewEnt->setEnabled(true);
        rbNewEnt->setChecked(true);
    }
    if (m_bActivated)
        return;
    // The interval has to be selected before PeriodFromRecord, because FillPeriodLists reads it
    // from this list.
    comboInterval->SetItemByID(P->PrjTimeType);
    PeriodFromRecord();
    comboInterval->setEnabled(false);
    FillIDList(comboCurrency, CurrencyList(P->PrjCurrencyCode));
    comboCurrency->setEnabled(false);
    FillIDList(comboScales, ScaleList());
    // A negative scale ID leaves the selection the list was filled with.
    if (P->PrjScaleID >= 0)
        comboScales->SetItemByID(P->PrjScaleID);
    // Letters that have a control on this page move from m_sFlags into that control; the letters
    // left over are what StorePage starts from when it writes the flags.
    m_sFlags = TextToFlags(QByteArrayView(P->PrjFlags.Data, sizeof P->PrjFlags.Data));
    if (m_sFlags.test('j')) {
        // Ticking the box runs cbIsBeginningWorkClick, which fills the months from the period and
        // proposes the start year. The period must therefore be loaded before this, and the stored
        // month and year set after it.
        cbIsBeginningWork->setChecked(true);
        if (P->PrjBegWorkDate != 0) {
            int year = 0, month = 0, day = 0;
            DecodeDate(P->PrjBegWorkDate, year, month, day);
            cbBegMonth->SetItemByID(month);
            edBegYear->setText(u' ' + QString::number(year));
        }
        m_sFlags.reset('j');
    }
    // A ticked cbBegECXN is still subject to the CheckButtons call that ends the loading, which
    // clears it when the period does not begin with the first item.
    const std::pair<char, QCheckBox *> boxes[] = {{'E', cbECXN}, {'e', cbBegECXN}, {'l', cbAbolish}};
    for (const auto &[letter, box] : boxes)
        if (m_sFlags.test(quint8(letter))) {
            box->setChecked(true);
            m_sFlags.reset(quint8(letter));
        }
}

void TpgVarCreateParams::PeriodFromRecord()
{
    TProjectCreateStruct *P = GetCreateStruct();
    // Refills the month lists if the record's interval differs from the one they hold; otherwise
    // the stored months might have no matching item.
    FillPeriodLists();
    const int interval = P->PrjTimeType;
    int year = 0, month = 0, day = 0;
    // ShiftByInterval gets true here and false in PeriodToRecord: the record's boundaries are
    // turned into the ones shown, and turned back when stored.
    DecodeDate(ShiftByInterval(interval, true, P->PrjFromTime), year, month, day);
    SMonthCombo->SetItemByID(month);
    SUpDown->setValue(year);
    DecodeDate(ShiftByInterval(interval, true, P->PrjToTime), year, month, day);
    EMonthCombo->SetItemByID(month);
    EUpDown->setValue(year);
}

void TpgVarCreateParams::PeriodToRecord()
{
    TProjectCreateStruct *P = GetCreateStruct();
    const int interval = Interval();
    // Zero stands for an empty boundary. The item IDs are month numbers, so the third quarter, ID
    // 7, is built as 1 July before it is shifted.
    TDateTime from = 0;
    TDateTime to = 0;
    // A year the field cannot hold leaves the boundary empty rather than stopping the wizard.
    if (TryEncodeDate(StartYear(), SMonthCombo->GetItemID(), 1, from))
        from = ShiftByInterval(interval, false, from);
    if (TryEncodeDate(EndYear(), EMonthCombo->GetItemID(), 1, to))
        to = ShiftByInterval(interval, false, to);
    P->PrjFromTime = from;
    P->PrjToTime = to;
}

void TpgVarCreateParams::StorePage()
{
    TProjectCreateStruct *P = GetCreateStruct();
    P->PrjTimeType = TTimeType(Interval());
    PeriodToRecord();
    P->PrjCurrencyCode = comboCurrency->GetItemID();
    P->PrjScaleID = comboScales->GetItemID();
    // The multiplier is derived from the ID: a scale ID of 3 gives 1000.
    P->PrjScaleValue = PowerOfTen(P->PrjScaleID);
    P->PrjBasicProject = kUnsetRecordValue;
    if (IsNewMode())
        P->PrjInTotal = 0;

    // A new variant starts without flags. For an existing one the letters kept in m_sFlags are
    // carried over, and those listed here are dropped first, so that a cleared box also removes
    // its letter.
    TFlagChars flags;
    if (IsEditMode()) {
        flags = m_sFlags;
        for (char letter : {'E', '^', 'e', 'j', 'l'})
            flags.reset(quint8(letter));
    }
    if (cbIsBeginningWork->isChecked()) {
        flags.set('j');
        // Stays zero if month and year make no date; LoadFromCreateStruct takes zero to mean that
        // no date was stored.
        TDateTime begin = 0;
        TryEncodeDate(edBegYear->text().trimmed().toInt(), cbBegMonth->GetItemID(), 1, begin);
        P->PrjBegWorkDate = begin;
    } else {
        P->PrjBegWorkDate = 0;
    }
    // These letters are written for a plan only. pnECXN is hidden for other kinds of activity, so
    // a box left ticked from an earlier choice is not stored.
    if (!WordBoolToBool(P->PrjIsFact)) {
        if (!pnECXN->isHidden() && cbECXN->isChecked()) {
            flags.set('E');
            if (cbBegECXN->isChecked())
                flags.set('e');
        }
        if (cbAbolish->isChecked())
            flags.set('l');
    }
    // The text is cut one short of the field and the field is zeroed first, so it ends with a zero
    // and keeps nothing of a longer earlier text. A field of 16 bytes would take 15 letters.
    const QByteArray text = FlagsToText(flags).left(int(sizeof P->PrjFlags.Data) - 1);
    std::memset(P->PrjFlags.Data, 0, sizeof P->PrjFlags.Data);
    std::memcpy(P->PrjFlags.Data, text.constData(), std::size_t(text.size()));
}

void TpgVarCreateParams::OnHelp()
{
    // An existing variant has one topic whatever its type; only for a new one does an investment
    // project make a difference.
    if (IsEditMode())
        ShowHelpContext(10191);
    else if (IsInvestmentProject(GetCreateStruct()->PrjProjectType))
        ShowHelpTopic(u"PARAM_INV"_s);
    else
        ShowHelpContext(10194);
}
