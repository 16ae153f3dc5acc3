/*
 * Edits the loans a plan starts with: the chosen agreement, its opening debt and a grid of three
 * rows for repayment, remaining debt and interest. Choosing an agreement attaches the loan to the
 * three reflectors, and the debt field is then read through the remaining-debt row. Edits go back
 * the other way, from displayed to stored units, and a modified loan starts a recalculation.
 * Agreements are added and changed in a dialog that copies its controls from and to a
 * TLoanItemCreateStruct.
 */
#include "assets/ui/ReturnLoansForms.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/FormatStrings.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "views/IOPlanEcoForms.h"
#include "views/NumInps.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the row number. The order must match the captions in RowCaption and kRestRow, which
// names the middle entry.
constexpr int kReturnRowKinds[] = {lsCreditReturn, lsCreditRest, lsPercentReturn};
constexpr int kRestRow = 1;
// Groups 1 to 3: the agreements in force at the start.
constexpr quint32 kOldGroupsMask = (1u << 1) | (1u << 2) | (1u << 3);

// A group outside 1 to 3 takes the captions of group 1. Row is not checked, so it must be 0 to 2.
QString RowCaption(int Group, int Row)
{
    static const QString captions[3][3] = {
        {u"Возврат кредита"_s, u"Остаток непогашенного кредита"_s, u"Проценты по кредиту"_s},
        {u"Возврат займа"_s, u"Остаток непогашенного займа"_s, u"Проценты по займу"_s},
        {u"Возврат ссуды"_s, u"Остаток непогашенной ссуды"_s, u"Проценты по ссуде"_s}};
    return captions[Group >= 1 && Group <= 3 ? Group - 1 : 0][Row];
}

bool IsOldLoan(TLoanItem *Loan)
{
    // A null loan counts as not old, so callers need not test for it first.
    return Loan && Loan->GetGroupNo() >= loOldCredit && Loan->GetGroupNo() <= loOldBudget;
}

} // namespace

// ---- TLoansReturnReflector ---------------------------------------------------------------------

TLoansReturnReflector::TLoansReturnReflector(TPrimaryForm *AForm, int ARow, const QString &AnAlias)
    : TCustomLoansReflector(nullptr, AForm, AnAlias), FRow(ARow)
{
}

void TLoansReturnReflector::GetData(Currency &AData, int I, int)
{
    AData = Currency();
    auto *loan = dynamic_cast<TLoanItem *>(GetItem());
    // With no loan attached, or a row outside 0 to 2, the cell reads as zero.
    if (!loan || FRow < 0 || FRow > 2)
        return;
    Currency value;
    loan->GetData(value, I, kReturnRowKinds[FRow]);
    AData = ScaledMoney(value, dtCost);
}

void TLoansReturnReflector::SetData(Currency AData, int I, int J)
{
    auto *loan = dynamic_cast<TLoanItem *>(GetItem());
    if (!loan || FRow < 0 || FRow > 2)
        return;
    // The comparison is made in displayed units: entering the figure already shown writes nothing,
    // so the stored amount is not replaced by one converted back from the display.
    Currency shown;
    GetData(shown, I, J);
    if (shown == AData)
        return;
    loan->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, kReturnRowKinds[FRow]);
}

QString TLoansReturnReflector::FormatData(Currency C, int, int)
{
    // A zero amount is shown as an empty cell.
    return C.IsZero() ? QString() : KvorGetFormatStringByType(dtCost, true, false, C);
}

QString TLoansReturnReflector::FormatDataForEditor(Currency C, int, int)
{
    auto *loan = dynamic_cast<TLoanItem *>(GetItem());
    // From a scale of 10 up the editor gives three decimals, below it two: 2.5 appears as 2.500 or
    // as 2.50. UpdateButtons sets the debt field by the same limit.
    const bool thousands = loan && loan->GetLoanScaleValue() >= 10;
    return Format(thousands ? u"%5.3f"_s : u"%4.2f"_s, {C});
}

// ---- TfmLoansReturn ----------------------------------------------------------------------------

TfmLoansReturn::TfmLoansReturn(TViewLink *AViewLink, quint16 AViewType)
    : TfmPrimaryLoans(AViewLink, AViewType, u"Погашение заемных средств, возникших на начало планирования"_s)
{
    m_eLoanViewKind = lvkOldLoans;
    laAgreements->setText(u"&Кредитное соглашение:"_s);
    auto *description = new QGridLayout(paDescription);
    laType = AddDescriptionLine(description, 0, u"Тип заемных средств:"_s);
    laDuration = AddDescriptionLine(description, 1, u"Срок соглашения:"_s);
    laUsage = AddDescriptionLine(description, 2, u"Использование заемных средств:"_s);
    laValue = new QLabel(u"&Задолженность по кредиту:"_s, paDescription);
    edValue = new TNumInp(paDescription);
    edValue->SetNumericType(ntFixed);
    edValue->SetDecimals(2);
    edValue->SetDigits(12);
    laValue->setBuddy(edValue);
    description->addWidget(laValue, 3, 0);
    description->addWidget(edValue, 3, 1);
    // The filter lets the form see Enter and Escape before the field does; leaving the field is
    // handled by OnExit.
    edValue->installEventFilter(this);
    edValue->OnExit = [this](QObject *) { RunCommand([this] { StoreOpeningDebt(0); }); };

    grItems->OnEditFinished = [this](TQivCustomGrid *S, int C, int R, const QString &V, bool Ok) {
        // The arguments are captured by reference, so this relies on RunCommand running the lambda
        // before it returns.
        RunCommand([&] { EditFinished(S, C, R, V, Ok); });
    };
    connect(actCopyStr, &QAction::triggered, this, [this] { RunCommand([this] { CopyStrExecute(); }); });
    connect(actDelStr, &QAction::triggered, this, [this] { RunCommand([this] { DelStrExecute(); }); });
}

void TfmLoansReturn::FormCreate()
{
    TfmPrimaryLoans::FormCreate();
    BuildAgreementMenu(u"&Изменить"_s, {u"Добавить заемное новое соглашение"_s, u"Изменить текущее заемное соглашение"_s,
                                        u"Удалить текущее заемное соглашение"_s});
}

void TfmLoansReturn::AfterConstruction()
{
    // The handler and the three rows are set up before the inherited step, so that a refill during
    // it finds rows to attach a loan to.
    OnUpdate = [this](TPrimaryForm *) { RefillList(); };
    CreateReflectors();
    TfmPrimaryLoans::AfterConstruction();
}

void TfmLoansReturn::CreateReflectors()
{
    ClearReflectors();
    // The rows start without an item and with the captions for credits; AgreementChanged supplies
    // the loan and the captions of its group.
    for (int row = 0; row < 3; ++row)
        AddReflector(new TLoansReturnReflector(this, row, RowCaption(1, row)));
}

void TfmLoansReturn::RefillList()
{
    RefillAgreements([](TLoanItem *Loan) { return IsOldLoan(Loan); });
}

Currency TfmLoansReturn::OpeningDebt()
{
    // The debt is period 0 of the remaining-debt row in displayed units, and zero when no loan is
    // chosen.
    Currency debt;
    if (TReflector *rest = Reflectors(kRestRow); rest && GetCurrentLoan())
        rest->GetData(debt, 0, 0);
    return debt;
}

void TfmLoansReturn::AgreementChanged()
{
    TLoanItem *loan = GetCurrentLoan();
    static const QString types[] = {u"Кредиты"_s, u"Займы"_s, u"Бюджетные ссуды"_s};
    static const QString debts[] = {u"&Задолженность по кредиту"_s, u"&Задолженность по займу"_s,
                                    u"&Задолженность по ссуде"_s};
    if (loan) {
        // The group number less one is the index into both arrays, so only the old groups 1 to 3
        // may reach them: group 3 reads entry 2.
        if (IsOldLoan(loan)) {
            laType->setText(types[loan->GetGroupNo() - 1]);
            laValue->setText(debts[loan->GetGroupNo() - 1]);
        }
        laDuration->setText(loan->GetOfLongDuration() ? u"Долгосрочное"_s : u"Краткосрочное"_s);
        laUsage->setText(loan->GetOfInvestments() ? u"инвестиционное"_s : u"текущее"_s);
    } else {
        laType->clear();
        laDuration->clear();
        laUsage->clear();
        laValue->setText(u"&Задолженность"_s);
    }
    // The rows get their loan before OpeningDebt() is called below. In the other order the field
    // would show the debt of the loan chosen before.
    for (int row = 0; row < ReflexCount(); ++row)
        if (TReflector *r = Reflectors(row)) {
            r->SetItem(loan);
            r->SetAlias(RowCaption(loan ? loan->GetGroupNo() : 1, row));
        }
    edValue->setEnabled(loan != nullptr);
    edValue->SetValue(OpeningDebt().ToLongDouble());
    grItems->update();
}

void TfmLoansReturn::UpdateButtons()
{
    TfmPrimaryLoans::UpdateButtons();
    TLoanItem *loan = GetCurrentLoan();
    edValue->setEnabled(loan != nullptr);
    edValue->SetDecimals(loan && loan->GetLoanScaleValue() >= 10 ? 3 : 2);
}

void TfmLoansReturn::StoreOpeningDebt(int AFrom)
{
    TLoanItem *loan = GetCurrentLoan();
    if (!loan)
        return;
    Currency typed;
    // A text that does not convert to an amount changes neither the loan nor the field.
    if (TextToCurrency(typed, edValue->text()) != 0)
        return;
    // A debt is never negative, however it was typed.
    if (typed < Currency())
        typed = -typed;
    // Without a project the amount is taken at scale 1.
    const double scale = Project() ? Project()->GetLookUpScaleValue() : 1.0;
    loan->SetCreditRest(0, UnscaleMoneyValue(typed, dtCost, scale));
    // AFrom is handed on to the recalculation: 0 when the field is left, 1 on Enter. An unmodified
    // loan starts none.
    if (loan->GetModified())
        RecalcAndNotify(AFrom);
    // The field is filled again from the loan, so it shows the amount as stored: -500 typed comes
    // back as 500.
    edValue->SetValue(OpeningDebt().ToLongDouble());
    grItems->update();
}

bool TfmLoansReturn::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == edValue && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Enter with Shift is not taken here and goes on to the inherited filter. Returning true
        // for the keys handled keeps them from reaching the field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            RunCommand([this] { StoreOpeningDebt(1); });
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // Escape drops the typed text and brings back the stored debt.
            edValue->SetValue(OpeningDebt().ToLongDouble());
            edValue->update();
            return true;
        }
    }
    return TfmPrimaryLoans::eventFilter(Watched, Event);
}

void TfmLoansReturn::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    auto *r = dynamic_cast<TLoansReturnReflector *>(RowReflector(ARow));
    TLoanItem *loan = GetCurrentLoan();
    // The remaining debt cannot be typed in the grid; its opening value is entered in the field
    // above. The other two rows open only when that opening debt is above zero.
    CanEdit = r && loan && r->Row() != kRestRow && loan->GetCreditRest(0) > Currency();
}

void TfmLoansReturn::EditFinished(TQivCustomGrid *, int ACol, int ARow, const QString &Value, bool Ok)
{
    TReflector *r = RowReflector(ARow);
    TLoanItem *loan = GetCurrentLoan();
    if (!Ok || !r || !loan)
        return;
    Currency value;
    if (TextToCurrency(value, Value) != 0)
        return;
    // The sign is dropped as for the opening debt, so -20 is stored as 20.
    if (value < Currency())
        value = -value;
    // The grid column is turned into a period index, which serves both the write and the start of
    // the recalculation.
    const int p = GetDateIndex(ACol);
    r->SetData(value, p, 0);
    grItems->update();
    if (loan->GetModified())
        RecalcAndNotify(p);
    // The column is asked from the grid again instead of using ACol, because the current cell may
    // have moved since the edit; the row stays the edited one.
    GoToEditCell(grItems->Col(), ARow);
}

void TfmLoansReturn::AddAgreement()
{
    TKvorHostObject *family = LoansFamily();
    TfmReturn1Loan dialog(this);
    // The mask has bits 1, 2 and 3 set, which makes 14. The other views are told only when the
    // dialog call reports success.
    if (AddWithDialog(dialog, kOldGroupsMask, family->GetScaleValue(), family->GetCurrencyCode()))
        ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
    // The focus goes to the debt field whether or not an agreement was added, provided that the
    // field can take it.
    if (isEnabled() && edValue->isEnabled())
        edValue->setFocus();
}

void TfmLoansReturn::EditAgreement(TLoanItem *AItem)
{
    TfmReturn1Loan dialog(this);
    EditWithDialog(AItem, dialog, false);
}

// ---- TfmReturn1Loan ----------------------------------------------------------------------------

TfmReturn1Loan::TfmReturn1Loan(QWidget *Parent) : TfmBaseOneLoan(Parent)
{
    resize(409, 268);
    SetHelpContext(70101);
    auto *client = new QGridLayout(paClient);
    client->setContentsMargins(0, 0, 0, 0);
    rbCredits = new QRadioButton(u"&Кредиты"_s);
    rbLoans = new QRadioButton(u"&Займы"_s);
    rbBudgets = new QRadioButton(u"Бюджетные &ссуды"_s);
    client->addWidget(LoanRadioGroup(paClient, u" Тип заемных средств "_s, {rbCredits, rbLoans, rbBudgets}), 0, 0);
    rbLong = new QRadioButton(u"До&лгосрочное"_s);
    rbShort = new QRadioButton(u"К&раткосрочное"_s);
    client->addWidget(LoanRadioGroup(paClient, u" Срок соглашения "_s, {rbLong, rbShort}), 0, 1);
    rbInvestments = new QRadioButton(u"инвестиционное"_s);
    rbOther = new QRadioButton(u"текущее"_s);
    client->addWidget(LoanRadioGroup(paClient, u" Использование заемных средств "_s, {rbInvestments, rbOther}), 1, 0);
    rbFederal = new QRadioButton(u"в федеральный бюджет"_s);
    rbRegional = new QRadioButton(u"в бюджет субъекта федерации"_s);
    rbLocal = new QRadioButton(u"в местный бюджет"_s);
    gbTaxes = LoanRadioGroup(paClient, u" Отчисления направляются "_s, {rbFederal, rbRegional, rbLocal});
    client->addWidget(gbTaxes, 1, 1);
    rbCredits->setChecked(true);
    rbLong->setChecked(true);
    rbInvestments->setChecked(true);
    rbFederal->setChecked(true);
    // The numbers are the group numbers of the record, the same that LoadFromRecord tests and
    // RowCaption uses.
    AddKindButton(rbCredits, 1);
    AddKindButton(rbLoans, 2);
    AddKindButton(rbBudgets, 3);
    // The type is set last, when the buttons are registered and the budget group exists; 1 agrees
    // with rbCredits checked above.
    SetLoanType(1);
}

void TfmReturn1Loan::LoanTypeChanged()
{
    EnableBudgetLevel(gbTaxes, {rbFederal, rbRegional, rbLocal});
}

// Sets the controls from a record. Any group but 2 and 3 selects credits, usage 0 means
// investment, and the lowest flag bit means long-term: group 3, usage 1 and flags 1 give a
// long-term budget loan for current use.
void TfmReturn1Loan::LoadFromRecord(const TLoanItemCreateStruct &P)
{
    (P.ItemGroupNo == 2 ? rbLoans : P.ItemGroupNo == 3 ? rbBudgets : rbCredits)->setChecked(true);
    SetLoanType(P.ItemGroupNo);
    SetFirstNo(P.ItemIdentNo);
    edName->setText(P.ItemName);
    (P.ItemUsage == 0 ? rbInvestments : rbOther)->setChecked(true);
    ((P.ItemFlags & 1) != 0 ? rbLong : rbShort)->setChecked(true);
    SelectBudgetLevel(P.ItemBudgetKind, rbFederal, rbRegional, rbLocal);
}

void TfmReturn1Loan::StoreToRecord(TLoanItemCreateStruct &P)
{
    P.ItemGroupNo = LoanType();
    P.ItemIdentNo = qint16(FirstNo());
    P.ItemName = edName->text();
    const bool investments = rbInvestments->isChecked();
    // The usage is stored twice, here and as flag bit 2 below. LoadFromRecord reads only
    // ItemUsage, so both must be written together.
    P.ItemUsage = investments ? 0 : 1;
    // Only the two lowest bits change and the others are kept: flags 4 become 5 for long-term and
    // then 7 for investment, while 7 goes back to 4 for a short-term loan for current use.
    P.ItemFlags = rbLong->isChecked() ? P.ItemFlags | 1 : P.ItemFlags & ~1u;
    P.ItemFlags = investments ? P.ItemFlags | 2 : P.ItemFlags & ~2u;
    // The federal button is not passed: that level is the case where neither of the other two is
    // checked.
    P.ItemBudgetKind = ChosenBudgetKind(rbRegional, rbLocal);
}
