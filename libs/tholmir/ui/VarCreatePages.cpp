/*
 * Gathers the enterprise, fact or plan, name, kind of activity and OKVED code of a variant into
 * the record returned by GetCreateStruct. The page is filled when it joins the frame, refreshed on
 * activation and written back by StorePage, which OnNext calls before moving on. Some values reach
 * the record earlier: the enterprise card, the fact or plan choice and the finished name.
 * UpdateControls derives the state of Next and of the two check boxes, so the handlers of the
 * inputs it reads call it. For an existing variant the enterprise, the type and the activity are
 * locked.
 */
#include "VarCreatePages.h"

#include "InputData.h"
#include "OKVEDEdForms.h"
#include "WizardLibraries.h"

#include "core/Editions.h"
#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "shell/OrgManagerBinders.h"
#include "views/IDComboBoxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Item IDs of VariantTypeCombo, read back with GetItemID; the record keeps the same choice
// separately as PrjIsFact.
constexpr int kFactTypeID = 1;
constexpr int kPlanTypeID = 0;

// The button of an edit with an ellipsis: square, as high as the edit.
QToolButton *EllipsisButton(QWidget *Parent, const QString &Name, const QLineEdit *Edit)
{
    auto *button = new QToolButton(Parent);
    button->setObjectName(Name);
    button->setText(u"..."_s);
    const int side = Edit->sizeHint().height();
    button->setFixedSize(side, side);
    return button;
}

} // namespace

// The signals are connected last, so filling the lists and setting first values here runs none of
// the handlers, which work on the create record and the frame.
TpgVarCreate::TpgVarCreate(QWidget *Owner) : TpageVarMgrBase(Owner)
{
    setObjectName(u"pgVarCreate"_s);
    setWindowTitle(u"Создание нового варианта  "_s);
    resize(578, 296);

    auto *GroupBox1 = new QGroupBox(u" Предприятие "_s, this);
    ceEnterprize = new QLineEdit(GroupBox1);
    ceEnterprize->setObjectName(u"ceEnterprize"_s);
    ceEnterprize->setReadOnly(true);
    ceEnterprize->setToolTip(u"Выбор предприятия ..."_s);
    ceEnterprize->setPlaceholderText(u"Необходимо выбрать."_s);
    ceEnterprize->setBackgroundRole(QPalette::ToolTipBase);
    m_enterpriseButton = EllipsisButton(GroupBox1, u"ceEnterprizeButton"_s, ceEnterprize);
    auto *enterpriseRow = new QHBoxLayout(GroupBox1);
    enterpriseRow->addWidget(ceEnterprize, 1);
    enterpriseRow->addWidget(m_enterpriseButton);

    VarNameEd = new QLineEdit(this);
    VarNameEd->setObjectName(u"VarNameEd"_s);
    VarNameEd->setMaxLength(40);
    VarNameEd->setPlaceholderText(u"Необходимо заполнить."_s);
    auto *Label1 = new QLabel(u"Название &варианта:"_s, this);
    Label1->setBuddy(VarNameEd);

    VariantTypeCombo = new TIDComboBox(this);
    VariantTypeCombo->setObjectName(u"VariantTypeCombo"_s);
    VariantTypeCombo->AddItem(u"По факту"_s, kFactTypeID);
    VariantTypeCombo->AddItem(u"Плановый вариант"_s, kPlanTypeID);
    VariantTypeCombo->setCurrentIndex(0);
    auto *Label2 = new QLabel(u"&Тип варианта:"_s, this);
    Label2->setBuddy(VariantTypeCombo);

    cbInvestPrj = new QCheckBox(u"И&нвестиционный проект"_s, this);
    cbInvestPrj->setObjectName(u"cbInvestPrj"_s);
    cbSMP = new QCheckBox(u"Упрощенные формы бухотчетности (СМП)"_s, this);
    cbSMP->setObjectName(u"cbSMP"_s);

    cbCalcType = new TIDComboBox(this);
    cbCalcType->setObjectName(u"cbCalcType"_s);
    cbCalcType->setPlaceholderText(u"Необходимо выбрать."_s);
    auto *Label6 = new QLabel(u"Вид де&ятельности:"_s, this);
    Label6->setBuddy(cbCalcType);

    ceOkved = new QLineEdit(this);
    ceOkved->setObjectName(u"ceOkved"_s);
    ceOkved->setReadOnly(true);
    ceOkved->setToolTip(u"Задание кода по ОКВЭД..."_s);
    // The edit is read-only, so typing cannot change the code; the filter gives the keyboard a way
    // to the picker.
    ceOkved->installEventFilter(this);
    m_okvedButton = EllipsisButton(this, u"ceOkvedButton"_s, ceOkved);
    auto *Label5 = new QLabel(u"О&КВЭД:"_s, this);
    Label5->setBuddy(ceOkved);

    // The directory and the credit organisation belong to other editions of
    // the program: built, never shown or enabled here.
    comboGuides = new TIDComboBox(this);
    comboGuides->setObjectName(u"comboGuides"_s);
    lbGuides = new QLabel(u"&Справочник:"_s, this);
    lbGuides->setBuddy(comboGuides);
    for (QWidget *w : std::initializer_list<QWidget *>{lbGuides, comboGuides}) {
        w->hide();
        w->setEnabled(false);
    }
    pnBanks = new QWidget(this);
    pnBanks->setObjectName(u"pnBanks"_s);
    auto *Label3 = new QLabel(u"Кредитная организация:"_s, pnBanks);
    ceBank = new QLineEdit(pnBanks);
    ceBank->setObjectName(u"ceBank"_s);
    ceBank->setReadOnly(true);
    ceBank->setToolTip(u"Выбор кредитной организации..."_s);
    // Its button chooses nothing in this edition.
    QToolButton *bankButton = EllipsisButton(pnBanks, u"ceBankButton"_s, ceBank);
    auto *bankRow = new QHBoxLayout(pnBanks);
    bankRow->setContentsMargins(0, 0, 0, 0);
    bankRow->addWidget(Label3);
    bankRow->addWidget(ceBank, 1);
    bankRow->addWidget(bankButton);
    pnBanks->hide();
    pnBanks->setEnabled(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(GroupBox1, 0, 0, 1, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(VarNameEd, 1, 1, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(VariantTypeCombo, 2, 1);
    // The two check boxes share one place: only one of them is ever shown.
    grid->addWidget(cbInvestPrj, 2, 2);
    grid->addWidget(cbSMP, 2, 2);
    grid->addWidget(Label6, 3, 0);
    grid->addWidget(cbCalcType, 3, 1, 1, 2);
    grid->addWidget(Label5, 4, 0);
    auto *okvedRow = new QHBoxLayout;
    okvedRow->addWidget(ceOkved, 1);
    okvedRow->addWidget(m_okvedButton);
    grid->addLayout(okvedRow, 4, 1, 1, 2);
    grid->addWidget(lbGuides, 5, 0);
    grid->addWidget(comboGuides, 5, 1, 1, 2);
    grid->addWidget(pnBanks, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);
    setFocusProxy(VarNameEd);

    connect(m_enterpriseButton, &QToolButton::clicked, this, &TpgVarCreate::ceEnterprizeButtonClick);
    connect(m_okvedButton, &QToolButton::clicked, this, &TpgVarCreate::ceOkvedButtonClick);
    connect(VarNameEd, &QLineEdit::textChanged, this, &TpgVarCreate::VarNameEdChange);
    connect(VarNameEd, &QLineEdit::editingFinished, this, &TpgVarCreate::VarNameEdExit);
    // activated is sent only for a choice by the user, so loading a record into this list does not
    // run the handler and refill the activities.
    connect(VariantTypeCombo, &QComboBox::activated, this, &TpgVarCreate::VariantTypeComboChange);
    // currentIndexChanged also reports changes made by code, so m_nCalcType follows the list when
    // ceEnterprizeButtonClick selects a guessed activity.
    connect(cbCalcType, &QComboBox::currentIndexChanged, this, &TpgVarCreate::cbCalcTypeChange);
}

void TpgVarCreate::OnPostAddToFrame()
{
    m_nOKVEDId = 0;
    m_nInvestPrjType = ptInvestOld;
    cbInvestPrj->hide();
    TProjectCreateStruct *P = GetCreateStruct();
    if (IsEditMode()) {
        FillActivities(P->PrjEntType, WordBoolToBool(P->PrjIsFact));
        // The record has to be loaded before ShowEnterprise, because ShowOKVED works from the code
        // and title set here.
        LoadFromCreateStruct();
        ceEnterprize->setEnabled(false);
        m_enterpriseButton->setEnabled(false);
        VariantTypeCombo->setEnabled(false);
        cbCalcType->setEnabled(false);
        m_bOrgSelected = ShowEnterprise();
    } else {
        strVarName.clear();
        m_nCalcType = -1;
        FillActivities(kActivityProduction, IsFactChosen());
        m_bOrgSelected = ShowEnterprise();
        // ShowOKVED may have left a guess in m_nCalcType; the activity really selected in the list
        // replaces it, so the two agree when the page opens.
        m_nCalcType = cbCalcType->GetItemID();
    }
}

// Copies an existing variant into the controls. The kind of activity is not set here; the caller
// has already passed it to FillActivities.
void TpgVarCreate::LoadFromCreateStruct()
{
    TProjectCreateStruct *P = GetCreateStruct();
    strVarName = P->PrjPrjName.Get();
    ceEnterprize->setText(P->PrjEntName.Get());
    VarNameEd->setText(strVarName);
    VariantTypeCombo->SetItemByID(WordBoolToBool(P->PrjIsFact) ? kFactTypeID : kPlanTypeID);
    cbSMP->setChecked(P->PrjProjectType == ptFactMP);
    if (!IsInvestmentProject(P->PrjProjectType)) {
        cbInvestPrj->setEnabled(false);
        cbInvestPrj->hide();
    } else {
        cbInvestPrj->setChecked(true);
        // Remembers which investment type the variant has, for StorePage to use if the box is
        // cleared and later ticked again.
        m_nInvestPrjType = P->PrjProjectType;
    }
    m_strCodeOKVED = P->PrjOKVEDCode.Get();
    // Only the code is taken from the record; the title is looked up from it.
    m_strTitleOKVED = LookupOKVEDTitle(m_strCodeOKVED);
}

// Tells whether an enterprise is known, which the callers keep in m_bOrgSelected and which Next
// depends on. A name in the record is enough; only without one is the card fetched, and if that
// fails the fields stay as they were.
bool TpgVarCreate::ShowEnterprise()
{
    TProjectCreateStruct *P = GetCreateStruct();
    const bool known = !P->PrjEntName.Get().isEmpty() || FetchEnterpriseCard();
    if (known) {
        ceEnterprize->setText(P->PrjEntName.Get());
        ShowOKVED();
    }
    return known;
}

// Asks for the card by the record's enterprise number, and gives false without asking when the
// number is zero or less. A refused request or an exception also gives false, the exception after
// its message is shown, and the page then waits for an enterprise to be chosen.
bool TpgVarCreate::FetchEnterpriseCard()
{
    TProjectCreateStruct *P = GetCreateStruct();
    if (P->PrjEntNum <= 0)
        return false;
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = P->PrjEntNum;
    try {
        if (!CallGetEnterpriseInfo(O))
            return false;
    } catch (const Exception &e) {
        ShowError(e.Message());
        return false;
    }
    // The card goes into the record because ShowEnterprise reads the name from there and not from
    // O.
    CopyCardInto(*P, O);
    m_strCodeOKVED = O.szOKVED.Get();
    m_bOrgSelected = true;
    return true;
}

// Puts an activity guessed from the OKVED code into m_nCalcType and rewrites the code field. The
// activity list is not touched; ceEnterprizeButtonClick compares the two and moves the list.
void TpgVarCreate::ShowOKVED()
{
    m_nCalcType = GuessActivityByOKVED(m_strCodeOKVED, m_strTitleOKVED);
    const QString text = m_strCodeOKVED.isEmpty() ? QString()
                                                  : m_strCodeOKVED.trimmed() + u"  -  "_s + m_strTitleOKVED;
    ceOkved->setText(text);
    // Setting the text leaves the cursor at its end, which would scroll a long title so far that
    // the code is out of sight.
    ceOkved->setCursorPosition(0);
    // The text counts as cut when it is wider than the field less 30 pixels: in a field of 300, a
    // text of 280 appears whole in the tooltip, while one of 270 gets no tooltip.
    const bool cut = ceOkved->fontMetrics().horizontalAdvance(text) > ceOkved->width() - 30;
    ceOkved->setToolTip(cut ? text : QString());
}

// The list depends on fact or plan as well as on the product, so it has to be refilled whenever
// that choice changes.
void TpgVarCreate::FillActivities(int CurrentCode, bool IsFact)
{
    const TValueList list = ActivityList(CurrentCode, WizardLibrary().ProductCode, IsFact);
    FillIDList(cbCalcType, list);
}

bool TpgVarCreate::IsFactChosen() const
{
    // Anything but the plan item counts as fact.
    return VariantTypeCombo->GetItemID() != kPlanTypeID;
}

void TpgVarCreate::UpdateControls()
{
    TProjectCreateStruct *P = GetCreateStruct();
    // Next needs all three: an enterprise, a name that is more than spaces, and an activity with a
    // positive ID.
    const bool ready = m_bOrgSelected && !VarNameEd->text().trimmed().isEmpty() && cbCalcType->GetItemID() > 0;
    GetVarMgrFrame()->SetEnableStepBtn(ready ? esNext : esNone);

    // The boxes depend on different IDs, 1 for fact and 0 for plan, so they cannot both appear in
    // their shared grid cell. The activity is read from the record here, not from the list.
    const bool smp = VariantTypeCombo->GetItemID() == kFactTypeID && P->PrjEntType != kActivitySimplified;
    cbSMP->setEnabled(smp);
    cbSMP->setVisible(smp);
    // A hidden box is also cleared, because StorePage tests cbSMP first and would store ptFactMP
    // for a plan if it stayed ticked.
    if (!smp)
        cbSMP->setChecked(false);

    const bool invest = VariantTypeCombo->GetItemID() == kPlanTypeID;
    cbInvestPrj->setEnabled(invest);
    cbInvestPrj->setVisible(invest);
    if (!invest)
        cbInvestPrj->setChecked(false);
}

void TpgVarCreate::OnActivated()
{
    TProjectCreateStruct *P = GetCreateStruct();
    GetVarMgrFrame()->SetEnableStepBtn(esNone);
    // On the way back from the parameters page the record may hold another investment type, chosen
    // there with the radio buttons. For a new variant it is remembered, so that StorePage can
    // restore it later.
    if (IsEditMode())
        GetVarMgrFrame()->SetPageTitle(u"Изменение существующего варианта"_s);
    else if (IsInvestmentProject(P->PrjProjectType))
        m_nInvestPrjType = P->PrjProjectType;
    pnBanks->hide();
    pnBanks->setEnabled(false);
    UpdateControls();
}

void TpgVarCreate::ceEnterprizeButtonClick()
{
    TProjectCreateStruct *P = GetCreateStruct();
    const TWizardLibrary &library = WizardLibrary();
    TOrgManagerData O;
    ClearOrgManagerData(O);
    O.iOrgID = P->PrjEntNum;
    // O carries bare pointers into these two arrays, so they are named locals that outlive the
    // call; temporaries would be gone before the dialog reads them.
    const QByteArray caption = Cp1251::Encode(u"Выберите предприятие"_s);
    const QByteArray regKey = Cp1251::Encode(GetRegistryRoot(library.ProductCode));
    O.lpszDlgCaption = caption.constData();
    O.OrgButtons = {obVarOpen, obVarCreate, obOrgChg, obOrgDel, obCloseAsCancel};
    // The wizard is modal: the manager's dialog must stand above it, not beside it.
    O.hAppHandle = window();
    O.lpszRegKey = regKey.constData();
    try {
        // Only a different enterprise changes the record; picking the same one again keeps the
        // OKVED code and the activity set on the page.
        if (CallOrgsManager(O) && O.iOrgID != P->PrjEntNum) {
            P->PrjEntNum = O.iOrgID;
            CopyCardInto(*P, O);
            m_nOKVEDId = O.iOKVED;
            m_strCodeOKVED = O.szOKVED.Get();
            m_bOrgSelected = ShowEnterprise();
        }
    } catch (const Exception &e) {
        ShowError(e.Message());
    }
    // After a new enterprise m_nCalcType holds the guess from ShowOKVED. The list moves to it only
    // if the product supports that activity for the current fact or plan choice; otherwise it
    // keeps its selection.
    if (cbCalcType->GetItemID() != m_nCalcType
        && IsActivitySupported(library.ProductCode, CalcTypeFromActivityCode(m_nCalcType), IsFactChosen()))
        cbCalcType->SetItemByID(m_nCalcType);
    UpdateControls();
}

void TpgVarCreate::ceOkvedButtonClick()
{
    TOkvedEdDlg picker(window());
    // The picker starts from the current code and title. Unless Execute answers true, the field
    // and the guessed activity stay as they are.
    if (picker.Execute(skOKVED, m_strCodeOKVED, m_strTitleOKVED))
        ShowOKVED();
    QApplication::processEvents();
}

bool TpgVarCreate::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ceOkved && Event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        // Ctrl with Return or the keypad's Enter opens the picker, also when further modifiers are
        // held. The key then counts as handled and does not reach the edit.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            ceOkvedButtonClick();
            return true;
        }
    }
    return TpageVarMgrBase::eventFilter(Watched, Event);
}

void TpgVarCreate::VarNameEdChange()
{
    // Loading a record changes the text too; while the page is hidden the frame's buttons are left
    // alone, and OnActivated brings them up to date.
    if (isVisible())
        UpdateControls();
}

void TpgVarCreate::VarNameEdExit()
{
    GetCreateStruct()->PrjPrjName.Set(VarNameEd->text().trimmed());
}

void TpgVarCreate::cbCalcTypeChange()
{
    // The kind of activity the list shows is the one an enterprise chosen
    // again leaves in place; only another enterprise's code guesses anew.
    m_nCalcType = cbCalcType->GetItemID();
    if (isVisible())
        UpdateControls();
}

void TpgVarCreate::VariantTypeComboChange()
{
    TProjectCreateStruct *P = GetCreateStruct();
    const bool fact = IsFactChosen();
    P->PrjIsFact = BoolToWordBool(fact);
    // The simplified activity is not carried over to a plan; production takes its place, and other
    // codes pass through unchanged. UpdateControls comes after the refill because Next depends on
    // the activity then selected.
    int code = cbCalcType->GetItemID();
    if (code == kActivitySimplified && !fact)
        code = kActivityProduction;
    FillActivities(code, fact);
    UpdateControls();
}

void TpgVarCreate::OnNext()
{
    if (VarNameEd->text().trimmed().isEmpty())
        return;
    TProjectCreateStruct *P = GetCreateStruct();
    // Kept before StorePage overwrites it, both to see whether the type changed and to put it
    // back.
    const TProjectType old = P->PrjProjectType;
    StorePage();
    // The question comes only when an existing variant enters or leaves the simplified forms:
    // ptFactMP to ptFact asks, ptPlan to ptInvestOld does not.
    if (IsEditMode() && P->PrjProjectType != old && (old == ptFactMP || P->PrjProjectType == ptFactMP)) {
        const int answer = ShowMessageDialog(
            u"Вы уверены, что хотите изменить тип форм бухгалтерской отчетности, используемых в варианте? \r"
            u"При переходе на другие формы внесенные данные Баланса (форма №1) и Отчета (форма №2) будут потеряны."_s,
            mdtConfirmation, {mdbOK, mdbCancel}, u"Подтвердите"_s);
        if (answer != mrOk) {
            // The page stays open and only the project type goes back; the other values stay
            // stored until the next StorePage writes them again.
            P->PrjProjectType = old;
            return;
        }
    }
    GetVarMgrFrame()->IncrementPageIdx();
}

void TpgVarCreate::StorePage()
{
    TProjectCreateStruct *P = GetCreateStruct();
    P->PrjEntName.Set(ceEnterprize->text());
    // The name goes with the page even when Next was pressed from the keyboard
    // and the name field never lost the focus.
    P->PrjPrjName.Set(VarNameEd->text().trimmed());
    // For an existing variant the number and the kind of activity in the record are left alone.
    if (IsNewMode()) {
        P->PrjVarNum = kUnsetRecordValue;
        P->PrjEntType = cbCalcType->GetItemID();
    }
    const bool fact = IsFactChosen();
    P->PrjIsFact = BoolToWordBool(fact);
    // The order decides: simplified statements go before plain fact, a plan without the investment
    // box drops its basis plan, and only a plan with the box ticked ends with an investment type.
    if (cbSMP->isChecked()) {
        P->PrjProjectType = ptFactMP;
    } else if (fact) {
        P->PrjProjectType = ptFact;
    } else if (!cbInvestPrj->isChecked()) {
        P->PrjProjectType = ptPlan;
        P->PrjBasisPlanVar = kUnsetRecordValue;
    } else if (!IsInvestmentProject(P->PrjProjectType)) {
        // An investment type already in the record is kept, so the choice between a new and an
        // existing enterprise made on the next page survives a return here. A record of another
        // type, say ptPlan, takes the remembered one.
        P->PrjProjectType = TProjectType(m_nInvestPrjType);
    }
    P->PrjOKVEDId = m_nOKVEDId;
    P->PrjOKVEDCode.Set(m_strCodeOKVED);
    P->PrjIDGuide = -1;
}

void TpgVarCreate::OnHelp()
{
    ShowHelpContext(IsNewMode() ? 10293 : 10190);
}
