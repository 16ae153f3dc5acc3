/*
 * Builds a modal dialog frame with a name line and buttons, and on top of it the dialog for an
 * agreement's terms, both working on one creation record. A caller sets the project first and then
 * runs the dialog, which loads the record when editing and writes it back only after OK has passed
 * CanClose. The project supplies the dates, currency and scale behind the combo boxes. The three
 * date lists narrow one another, so refills run under the Updating flag, which keeps the date
 * handlers from calling each other and the code's own changes from counting as edits.
 */
#include "loans/ui/LoanDlgs.h"

#include "core/CmdTargets.h"
#include "core/Exceptions.h"
#include "core/HelpContexts.h"
#include "core/KvorHostObjects.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/StringLists.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The scale factors of the scale list's entries.
constexpr double kLoanScaleFactors[] = {1, 1000, 1000000, 1000000000};
// Currencies offered only when they are the variant's own.
constexpr int kLoanOwnOnlyCurrencies[] = {48, 22};

} // namespace

// Adding a button to the layout makes the box its parent. Radio buttons under one parent exclude
// each other by default, so a box for each group keeps the groups independent.
QGroupBox *LoanRadioGroup(QWidget *Parent, const QString &Title, std::initializer_list<QRadioButton *> Buttons)
{
    auto *box = new QGroupBox(Title, Parent);
    auto *layout = new QVBoxLayout(box);
    for (QRadioButton *b : Buttons)
        layout->addWidget(b);
    return box;
}

// ---- TfmBaseOneLoan ----------------------------------------------------------------------------

TfmBaseOneLoan::TfmBaseOneLoan(QWidget *Parent) : QDialog(Parent)
{
    resize(536, 256);
    auto *main = new QVBoxLayout(this);
    auto *paName = new QHBoxLayout;
    laName = new QLabel(u"&Название:"_s, this);
    edName = new QLineEdit(this);
    edName->setMaxLength(80);
    laName->setBuddy(edName);
    paName->addWidget(laName);
    paName->addWidget(edName, 1);
    main->addLayout(paName);
    paClient = new QFrame(this);
    main->addWidget(paClient, 1);
    auto *bottom = new QHBoxLayout;
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnHelp = new QPushButton(u"Помощь"_s, this);
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnHelp);
    main->addLayout(bottom);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (CanClose())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { ShowHelpContext(FHelpContext); });
}

// The early return keeps a name the user has typed when the same number is set again.
void TfmBaseOneLoan::SetFirstNo(int Value)
{
    if (Value == FFirstNo)
        return;
    FFirstNo = Value;
    edName->setText(u"Кредит %1"_s.arg(Value));
}

// The hook runs even when the same project is set again, so the lists are rebuilt each time. Call
// this before ExecEdit: LoadFromRecord selects the dates only when a project is there.
void TfmBaseOneLoan::SetProject(TKvorHostObject *Value)
{
    FProject = Value;
    ProjectChanged();
}

void TfmBaseOneLoan::SetLoanType(qint16 Value)
{
    if (Value == FLoanType)
        return;
    FLoanType = Value;
    LoanTypeChanged();
}

int TfmBaseOneLoan::GuideID() const
{
    return FProject ? FProject->GetGuideID() : kUnsetRecordValue;
}

QString TfmBaseOneLoan::FormatLookUpDate(TDateTime Date) const
{
    KVOR_ASSERT(FProject != nullptr, "TfmBaseOneLoan.FormatLookUpDate");
    return GetPeriodCaption(FProject->GetTimeType(), false, Date);
}

QChar TfmBaseOneLoan::BudgetKindOf(int Level)
{
    return Level == 1 ? u'R' : Level == 2 ? u'L' : u' ';
}

// Inverse of BudgetKindOf for levels 1 and 2; any other letter, the blank included, becomes level
// 0, which SelectBudgetLevel shows as the federal button.
int TfmBaseOneLoan::BudgetLevelOf(QChar Kind)
{
    return Kind == u'R' ? 1 : Kind == u'L' ? 2 : 0;
}

void TfmBaseOneLoan::AddKindButton(QRadioButton *Button, qint16 Kind)
{
    // A switch toggles two buttons, the old one off and the new one on. Only the one going on
    // counts, so moving from kind 4 to kind 6 sets the type once, with 6.
    connect(Button, &QRadioButton::toggled, this, [this, Kind](bool On) {
        if (!On)
            return;
        SetLoanType(Kind);
        TermEdited();
    });
}

void TfmBaseOneLoan::EnableBudgetLevel(QGroupBox *Group, std::initializer_list<QRadioButton *> Buttons)
{
    const bool budget = LoanType() == 3 || LoanType() == 6;
    Group->setEnabled(budget);
    for (QRadioButton *b : Buttons)
        b->setEnabled(budget);
}

void TfmBaseOneLoan::SelectBudgetLevel(QChar Kind, QRadioButton *Federal, QRadioButton *Regional, QRadioButton *Local)
{
    const int level = BudgetLevelOf(Kind);
    (level == 1 ? Regional : level == 2 ? Local : Federal)->setChecked(true);
}

QChar TfmBaseOneLoan::ChosenBudgetKind(QRadioButton *Regional, QRadioButton *Local)
{
    return BudgetKindOf(Regional->isChecked() ? 1 : Local->isChecked() ? 2 : 0);
}

// P must carry the expected Size. A new agreement starts from what the constructor and SetProject
// have set up, without reading P; editing loads P first. On Cancel P is left as it came.
bool TfmBaseOneLoan::Run(TLoanItemCreateStruct *P, bool Load)
{
    KVOR_ASSERT(P != nullptr && P->Size == TLoanItemCreateStruct::kSize, "TfmBaseOneLoan.Execute");
    if (Load) {
        FEditMode = true;
        LoadFromRecord(*P);
    }
    if (exec() != QDialog::Accepted)
        return false;
    StoreToRecord(*P);
    return true;
}

bool TfmBaseOneLoan::ExecuteNew(TLoanItemCreateStruct *P)
{
    return Run(P, false);
}

bool TfmBaseOneLoan::ExecEdit(TLoanItemCreateStruct *P)
{
    return Run(P, true);
}

// ---- TfmAgreementDlg ---------------------------------------------------------------------------

TfmAgreementDlg::TfmAgreementDlg(QWidget *Parent) : TfmBaseOneLoan(Parent)
{
    resize(507, 432);
    SetHelpContext(45);
    auto *client = new QGridLayout(paClient);
    client->setContentsMargins(0, 0, 0, 0);

    auto *names = new QFormLayout;
    edCreditor = new QLineEdit(paClient);
    edCreditor->setMaxLength(80);
    cbCurrency = new QComboBox(paClient);
    cbScale = new QComboBox(paClient);
    cbScale->addItems({u"Единицы"_s, u"Тысячи"_s, u"Миллионы"_s, u"Миллиарды"_s, u"Триллионы"_s});
    names->addRow(u"Кредитующая &организация:"_s, edCreditor);
    names->addRow(u"&Валюта:"_s, cbCurrency);
    names->addRow(u"&Масштаб:"_s, cbScale);
    client->addLayout(names, 0, 0, 1, 2);

    rbCredits = new QRadioButton(u"&Кредиты"_s);
    rbLoans = new QRadioButton(u"&Займы"_s);
    rbBudgets = new QRadioButton(u"Бюджетные &ссуды"_s);
    client->addWidget(LoanRadioGroup(paClient, u" Тип заемных средств "_s, {rbCredits, rbLoans, rbBudgets}), 1, 0);
    rbFederal = new QRadioButton(u"в федеральный бюджет"_s);
    rbRegional = new QRadioButton(u"в бюджет субъекта федерации"_s);
    rbLocal = new QRadioButton(u"в местный бюджет"_s);
    gbTaxes = LoanRadioGroup(paClient, u" Отчисления направляются "_s, {rbFederal, rbRegional, rbLocal});
    client->addWidget(gbTaxes, 1, 1);

    auto *gbDuration = new QGroupBox(u" Срок соглашения "_s, paClient);
    auto *duration = new QFormLayout(gbDuration);
    cbFromDate = new QComboBox(gbDuration);
    cbToDate = new QComboBox(gbDuration);
    duration->addRow(u"с:"_s, cbFromDate);
    duration->addRow(u"по:"_s, cbToDate);
    client->addWidget(gbDuration, 2, 0);
    rbInvestments = new QRadioButton(u"инвестиционное"_s);
    rbOther = new QRadioButton(u"текущее"_s);
    client->addWidget(LoanRadioGroup(paClient, u" Использование заемных средств "_s, {rbInvestments, rbOther}), 2, 1);

    auto *gbConditions = new QGroupBox(u" Условия привлечения "_s, paClient);
    auto *conditions = new QFormLayout(gbConditions);
    cbStartPayDate = new QComboBox(gbConditions);
    conditions->addRow(u"Начало выплаты процентов:"_s, cbStartPayDate);
    auto *staff = new QHBoxLayout;
    rxedStaff = new QDoubleSpinBox(gbConditions);
    rxedStaff->setDecimals(1);
    // Decimals with a comma, as the grids show them.
    rxedStaff->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    rxedStaff->setSingleStep(0.1);
    rxedStaff->setRange(0, 100);
    rxedStaff->setValue(16);
    rxedStaff->setAlignment(Qt::AlignLeft);
    sbRevert = new QToolButton(gbConditions);
    sbRevert->setText(u"↺"_s);
    sbRevert->setAutoRaise(true);
    sbRevert->setToolTip(u"Годовая процентная ставка была изменена ручным вводом.\r\nВосстановить исходное значение ?"_s);
    sbRevert->setVisible(false);
    staff->addWidget(rxedStaff, 1);
    staff->addWidget(sbRevert);
    conditions->addRow(u"Годовая процентная ставка:"_s, staff);
    rbSimple = new QRadioButton(u"Простые проценты"_s);
    rbComplex = new QRadioButton(u"Сложные проценты"_s);
    conditions->addRow(LoanRadioGroup(gbConditions, u" Режим начисления процентов "_s, {rbSimple, rbComplex}));
    client->addWidget(gbConditions, 3, 0, 1, 2);

    // The defaults are set before the signals are connected, so none of them reaches SetChanged or
    // SetLoanType.
    rbCredits->setChecked(true);
    rbFederal->setChecked(true);
    rbInvestments->setChecked(true);
    rbSimple->setChecked(true);
    cbScale->setCurrentIndex(1);

    AddKindButton(rbCredits, 4);
    AddKindButton(rbLoans, 5);
    AddKindButton(rbBudgets, 6);
    for (QRadioButton *b : {rbFederal, rbRegional, rbLocal, rbInvestments, rbOther, rbSimple, rbComplex})
        connect(b, &QRadioButton::toggled, this, [this](bool On) {
            if (On)
                SetChanged();
        });
    connect(cbFromDate, &QComboBox::currentIndexChanged, this, [this] { FromDateChanged(); });
    connect(cbToDate, &QComboBox::currentIndexChanged, this, [this] { ToDateChanged(); });
    connect(cbStartPayDate, &QComboBox::currentIndexChanged, this, [this] { SetChanged(); });
    connect(cbCurrency, &QComboBox::currentIndexChanged, this, [this] { CurrencyChanged(); });
    connect(cbScale, &QComboBox::currentIndexChanged, this, [this] { SetChanged(); });
    connect(rxedStaff, &QDoubleSpinBox::valueChanged, this, [this] { SetChanged(); });
    connect(sbRevert, &QToolButton::clicked, this, [this] { SetChanged(); });
    // Checking rbCredits above reached no handler, so the type is still 0 and is set here; the
    // change from 0 to 4 also runs LoanTypeChanged, which disables the budget level group.
    SetLoanType(4);
    // A new agreement always counts as changed.
    FChanged = true;
}

// The handlers of the terms end here. While Updating is set, the change comes from the code and is
// ignored; otherwise it marks the terms as changed and turns the revert button off.
void TfmAgreementDlg::SetChanged()
{
    if (Updating)
        return;
    FChanged = true;
    sbRevert->setEnabled(false);
}

void TfmAgreementDlg::LoanTypeChanged()
{
    EnableBudgetLevel(gbTaxes, {rbFederal, rbRegional, rbLocal});
}

bool TfmAgreementDlg::SelectData(QComboBox *List, int Value)
{
    const int i = List->findData(Value);
    if (i >= 0)
        List->setCurrentIndex(i);
    return i >= 0;
}

int TfmAgreementDlg::SelectedData(QComboBox *List, int Default)
{
    return List->currentIndex() >= 0 ? List->currentData().toInt() : Default;
}

void TfmAgreementDlg::FillDates(QComboBox *List, int Lo, int Hi)
{
    List->clear();
    if (!Project())
        return;
    for (int p = Lo; p <= Hi && Hi > 0; ++p)
        List->addItem(FormatLookUpDate(Project()->GetDate(p)), p);
}

// Interest can start only within the chosen term: a term from 3 to 8 offers periods 3 to 8 and
// selects 3. With no term selected, the defaults 0 and -1 leave the list empty.
void TfmAgreementDlg::FillStartPay()
{
    const int from = SelectedData(cbFromDate, 0);
    const int to = SelectedData(cbToDate, -1);
    FillDates(cbStartPayDate, from, to);
    cbStartPayDate->setCurrentIndex(cbStartPayDate->count() > 0 ? 0 : -1);
}

void TfmAgreementDlg::ProjectChanged()
{
    const bool was = Updating;
    // Filling a list changes its current index and emits the signal; with Updating set, the date
    // handlers return at once instead of refilling the lists being built. The earlier value is put
    // back at the end, so the method also works inside another update.
    Updating = true;
    const int range = Project() ? Project()->GetRange() : 0;
    // Periods count from 1 to the project's range, so a range of 12 offers 1 to 12 in both lists,
    // with the first as start and the last as end. Without a project both limits are 0.
    m_nFromDateLoLimit = m_nToDateLoLimit = Project() ? 1 : 0;
    m_nFromDateUpLimit = m_nToDateUpLimit = range;
    FillDates(cbFromDate, m_nFromDateLoLimit, m_nFromDateUpLimit);
    cbFromDate->setCurrentIndex(cbFromDate->count() > 0 ? 0 : -1);
    FillDates(cbToDate, m_nToDateLoLimit, m_nToDateUpLimit);
    cbToDate->setCurrentIndex(cbToDate->count() - 1);
    FillStartPay();
    cbCurrency->clear();
    cbScale->clear();
    if (Project()) {
        const int own = Project()->GetCurrencyCode();
        const TStringList *currencies = GetCurrencyNameList();
        for (int i = 0; i < currencies->Count(); ++i) {
            const int code = int(currencies->Objects(i));
            if (std::find(std::begin(kLoanOwnOnlyCurrencies), std::end(kLoanOwnOnlyCurrencies), code) !=
                    std::end(kLoanOwnOnlyCurrencies) &&
                code != own)
                continue;
            cbCurrency->addItem(currencies->Strings(i), code);
        }
        cbCurrency->setCurrentIndex(0);
        Updating = was;
        CurrencyChanged();
        Updating = true;
        if (!FEditMode) {
            SelectData(cbCurrency, own);
            CurrencyChanged();
            // CurrencyChanged has just reset the scale to its first entry, so the variant's scale
            // is selected only now. A value of 1000000 equals the factor at index 2; a value
            // matching no factor leaves the first entry.
            const double scale = Project()->GetScaleValue();
            for (int i = 0; i < 4; ++i)
                if (kLoanScaleFactors[i] == scale)
                    cbScale->setCurrentIndex(i);
        }
    }
    Updating = was;
}

// Refills the scale list and falls back to its first entry, so the scale must be selected after
// the currency. Unlike the date handlers it runs even while Updating is set; only the SetChanged
// at its end is then ignored.
void TfmAgreementDlg::CurrencyChanged()
{
    const bool was = Updating;
    Updating = true;
    cbScale->clear();
    const TStringList *scales = GetScaleNameList();
    for (int i = 0; i < scales->Count(); ++i)
        cbScale->addItem(scales->Strings(i), int(scales->Objects(i)));
    cbScale->setCurrentIndex(cbScale->count() > 0 ? 0 : -1);
    Updating = was;
    SetChanged();
}

// Keeps the start at or before the end: with a range of 12, choosing start 3 cuts the end list to
// 3 to 12. An end of 8 is still there and is selected again; otherwise the last entry is taken.
// The payment list then becomes 3 to 8, where payment period 5 stays and 2 gives way to 3.
void TfmAgreementDlg::FromDateChanged()
{
    if (Updating)
        return;
    Updating = true;
    const int to = SelectedData(cbToDate, -1);
    const int pay = SelectedData(cbStartPayDate, -1);
    m_nToDateLoLimit = SelectedData(cbFromDate, m_nToDateLoLimit);
    FillDates(cbToDate, m_nToDateLoLimit, m_nToDateUpLimit);
    if (!SelectData(cbToDate, to))
        cbToDate->setCurrentIndex(cbToDate->count() - 1);
    FillStartPay();
    SelectData(cbStartPayDate, pay);
    Updating = false;
    SetChanged();
}

// Mirror of FromDateChanged: an end of 8 cuts the start list to 1 to 8, and a start no longer
// listed falls back to the first entry.
void TfmAgreementDlg::ToDateChanged()
{
    if (Updating)
        return;
    Updating = true;
    const int from = SelectedData(cbFromDate, -1);
    const int pay = SelectedData(cbStartPayDate, -1);
    m_nFromDateUpLimit = SelectedData(cbToDate, m_nFromDateUpLimit);
    FillDates(cbFromDate, m_nFromDateLoLimit, m_nFromDateUpLimit);
    if (!SelectData(cbFromDate, from))
        cbFromDate->setCurrentIndex(cbFromDate->count() > 0 ? 0 : -1);
    FillStartPay();
    SelectData(cbStartPayDate, pay);
    Updating = false;
    SetChanged();
}

void TfmAgreementDlg::LoadFromRecord(const TLoanItemCreateStruct &P)
{
    Updating = true;
    cbCurrency->setEnabled(false);
    cbScale->setEnabled(false);
    rxedStaff->setAlignment(Qt::AlignLeft);
    // Set directly because checking a button that is already checked emits nothing: a record of
    // kind 4 finds rbCredits checked by the constructor.
    SetLoanType(P.ItemGroupNo);
    if (P.ItemGroupNo == 5)
        rbLoans->setChecked(true);
    else if (P.ItemGroupNo == 6)
        rbBudgets->setChecked(true);
    else
        rbCredits->setChecked(true);
    // A new number writes its default name, so the record's own name has to follow it.
    SetFirstNo(P.ItemIdentNo);
    edName->setText(P.ItemName);
    edCreditor->setText(P.ItemCreditor);
    (P.ItemUsage == 0 ? rbInvestments : rbOther)->setChecked(true);
    ((P.ItemFlags & 4) != 0 ? rbComplex : rbSimple)->setChecked(true);
    rxedStaff->setValue(P.ItemPercentage);
    if (Project()) {
        // The date handlers have to run here: the start refills the end list, the end refills the
        // start list, and both refill the payment list. The payment date therefore comes last,
        // once its list covers the final term.
        Updating = false;
        SelectData(cbFromDate, Project()->IndexOfDate(P.ItemBeginDate));
        SelectData(cbToDate, Project()->IndexOfDate(P.ItemEndDate));
        SelectData(cbStartPayDate, Project()->IndexOfDate(P.ItemStartPayDate));
        Updating = true;
    }
    SelectData(cbCurrency, P.ItemScaleID);
    for (int i = 0; i < 4; ++i)
        if (kLoanScaleFactors[i] == P.ItemScaleValue)
            cbScale->setCurrentIndex(i);
    SelectBudgetLevel(P.ItemBudgetKind, rbFederal, rbRegional, rbLocal);
    // The revert button is set after the dates, whose handlers disable it through SetChanged;
    // FChanged is cleared last for the same reason.
    sbRevert->setVisible((P.ItemFlags & 32) != 0);
    sbRevert->setEnabled((P.ItemFlags & 32) != 0);
    Updating = false;
    FChanged = false;
}

void TfmAgreementDlg::StoreToRecord(TLoanItemCreateStruct &P)
{
    P.ItemGroupNo = LoanType();
    P.ItemIdentNo = qint16(FirstNo());
    P.ItemName = edName->text();
    P.ItemCreditor = edCreditor->text();
    const bool investments = rbInvestments->isChecked();
    P.ItemUsage = investments ? 0 : 1;
    // Sets or clears one bit and leaves the rest: flags 36 with bit 4 switched off become 32.
    const auto flag = [&P](quint32 Bit, bool On) { P.ItemFlags = On ? P.ItemFlags | Bit : P.ItemFlags & ~Bit; };
    flag(2, investments);
    flag(4, rbComplex->isChecked());
    // Bit 8 survives only when no term was edited. The name and creditor lines are not connected
    // to SetChanged and do not count.
    if (FChanged)
        flag(8, false);
    const auto dateOf = [this](QComboBox *List) {
        return Project() && List->currentIndex() >= 0 ? Project()->GetDate(List->currentData().toInt()) : 0.0;
    };
    P.ItemBeginDate = dateOf(cbFromDate);
    P.ItemEndDate = dateOf(cbToDate);
    P.ItemStartPayDate = dateOf(cbStartPayDate);
    const int scale = cbScale->currentIndex();
    P.ItemScaleValue = Project() && scale >= 0 && scale < 4 ? kLoanScaleFactors[scale] : 1.0;
    P.ItemScaleID = SelectedData(cbCurrency, P.ItemScaleID);
    P.ItemPercentage = rxedStaff->value();
    // The interest mode is stored twice, here and as bit 4; LoadFromRecord reads only the bit, so
    // both must be written from the same button.
    P.ItemCalcPercentMode = rbComplex->isChecked() ? 1 : 0;
    P.ItemBudgetKind = ChosenBudgetKind(rbRegional, rbLocal);
}

bool TfmAgreementDlg::CanClose()
{
    if (!edCreditor->text().isEmpty())
        return true;
    ShowWarning(u"Название кредитующей организации обязательно должно быть задано"_s);
    if (edCreditor->isEnabled())
        edCreditor->setFocus();
    return false;
}
