/*
 * Shows one new loan agreement at a time as a grid of nine rows over periods, and turns cell edits
 * into changes of that agreement. Each row has a reflector that holds a row number and reads its
 * item, converting between the agreement's stored amounts and the scaled figures on screen.
 * Selecting an agreement leads to AgreementChanged, which hands it to all the reflectors at once.
 * An edit passes through grItemsEditCell, then EditFinished, which checks the number, stores it
 * through the reflector, sets the manual marks and starts a recalculation. Charts, clipboard and
 * export read the same rows, so they repeat the figures of the grid.
 */
#include "loans/ui/AgreementForms.h"

#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/FormatStrings.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "core/ViewKinds.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "loans/ui/LeasingForms.h"
#include "loans/ui/LoanDlgs.h"
#include "views/GraphicReflectors.h"
#include "views/GridClipboards.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The series (data kind of the agreement) each row of the schedule shows.
constexpr int kAgreementRowKinds[] = {lsCreditObtain, lsCreditReturn,       lsCreditRest,  lsPercentRate, lsPercentValue,
                             lsPercentReturn, lsPercentLiabilities, lsPercentsRest, lsPercentTotal};
// Must equal the length of kAgreementRowKinds and of the captions below, because row numbers below
// this limit index both without a further check.
constexpr int kRowCount = 9;
// Groups 4 to 6: the new agreements.
constexpr quint32 kNewGroupsMask = 112;
// These are positions in kAgreementRowKinds, counted from 0. Reordering the rows means changing
// them together with the captions and the bare 2 and 7 in grItemsEditCell.
constexpr int kRateRow = 3;
constexpr int kAccruedRow = 4;
constexpr int kToPayRow = 5;
constexpr int kDebtRepaidRow = 6;
constexpr int kRunningTotalRow = 8;

// Gives the caption a row has before an agreement is selected; AgreementChanged replaces it with
// the wording for the agreement's group. Row must lie in 0 to 8.
const QString &InitialCaption(int Row)
{
    static const QString captions[] = {u"Получение кредита"_s,
                                       u"Возврат кредита"_s,
                                       u"Остаток непогашенного кредита"_s,
                                       u"Процентная ставка по кредиту"_s,
                                       u"Начисленные проценты по кредиту"_s,
                                       u"Уплаченные проценты по кредиту"_s,
                                       u"Погашение долга по выплате процентов"_s,
                                       u"Остаток процентов по кредиту"_s,
                                       u"Остаток невыплаченных процентов нарастающим итогом"_s};
    return captions[Row];
}

// Yields null for a missing reflector, for an empty one and for an item of another class, so
// callers need just one null test.
TLoanItem *LoanOf(TReflector *R)
{
    return R ? dynamic_cast<TLoanItem *>(R->GetItem()) : nullptr;
}

} // namespace

// ---- TLoansAgreementReflector ----------------------------------------------------------------

TLoansAgreementReflector::TLoansAgreementReflector(TPrimaryForm *AForm, int ARow, const QString &AnAlias)
    : TCustomLoansReflector(nullptr, AForm, AnAlias), FRow(ARow)
{
}

// The rate row is a percentage and the other eight are amounts. The answer picks the number format
// here and the axis units in GetGraphicReflectors.
TTypeEcoData TLoansAgreementReflector::DataType(int)
{
    return FRow == kRateRow ? dtPercent : dtCost;
}

// Static and independent of any reflector, so that the chart callback can read an agreement by row
// number exactly as the grid does.
Currency TLoansAgreementReflector::ShownValue(TLoanItem *Loan, int Row, int I)
{
    if (!Loan || Row < 0 || Row >= kRowCount)
        return Currency();
    // The rate leaves before the division below: a rate of 12 must stay 12 even when the amounts
    // are shown in thousands.
    if (Row == kRateRow)
        return Loan->GetPercentRate(I);
    Currency value;
    Loan->GetData(value, I, kAgreementRowKinds[Row]);
    // With a scale of 1000, a stored 2500000 is shown as 2500. A scale of 0 would make the
    // division impossible, so the stored value is then shown as it is.
    const double scale = Loan->GetLoanScaleValue();
    return scale != 0 ? value / scale : value;
}

void TLoansAgreementReflector::GetData(Currency &AData, int I, int)
{
    AData = ShownValue(LoanOf(this), FRow, I);
}

// The reverse of GetData: a typed 2500 at a scale of 1000 is stored as 2500000, while the rate is
// stored unscaled.
void TLoansAgreementReflector::SetData(Currency AData, int I, int J)
{
    TLoanItem *loan = LoanOf(this);
    if (!loan || FRow < 0 || FRow >= kRowCount)
        return;
    Currency shown;
    // The comparison is made in shown units, before scaling back. Confirming a cell without
    // changing it therefore returns here and leaves the agreement untouched.
    GetData(shown, I, J);
    if (shown == AData)
        return;
    if (FRow == kRateRow)
        loan->SetData(AData, I, kAgreementRowKinds[FRow]);
    else
        loan->SetData(AData * loan->GetLoanScaleValue(), I, kAgreementRowKinds[FRow]);
}

// A zero gives an empty string, so periods without movement appear as blank cells and are copied
// as blanks.
QString TLoansAgreementReflector::FormatData(Currency C, int, int J)
{
    return C.IsZero() ? QString() : KvorGetFormatStringSigned(DataType(J), 1, true, false, C);
}

// Scales of 10 and more get three decimals, smaller ones two: 2500.5 is offered as 2500.500 in
// thousands and as 2500.50 in single units. The sign of the scale does not matter.
QString TLoansAgreementReflector::FormatDataForEditor(Currency C, int, int)
{
    TLoanItem *loan = LoanOf(this);
    const bool thousands = loan && std::fabs(loan->GetLoanScaleValue()) >= 10;
    return Format(thousands ? u"%5.3f"_s : u"%4.2f"_s, {C});
}

// ---- TfmLoanAggrements -----------------------------------------------------------------------

TfmLoanAggrements::TfmLoanAggrements(TViewLink *AViewLink, quint16 AViewType)
    : TfmPrimaryLoans(AViewLink, AViewType, u"Заемное соглашение"_s)
{
    setMinimumSize(345, 458);
    m_eLoanViewKind = lvkNewLoans;
    // Fetched once for the life of the window; the footer methods check its type at each use and
    // cope with a null.
    if (TKvorHostObject *project = Project())
        m_pMoneyRestItem = project->GetMoneyRestItem();

    auto *description = new QGridLayout(paDescription);
    lbType = AddDescriptionLine(description, 0, u"Тип заемных средств:"_s);
    lbCreditor = AddDescriptionLine(description, 1, u"Кредитующая организация:"_s);
    lbDuration = AddDescriptionLine(description, 2, u"Срок соглашения:"_s);
    lbUsage = AddDescriptionLine(description, 3, u"Использование заемных средств:"_s);
    lbCurrency = AddDescriptionLine(description, 4, u"Валюта:"_s);
    gbConditions = new QGroupBox(u" Условия привлечения "_s, paDescription);
    auto *conditions = new QGridLayout(gbConditions);
    lbBegin = AddDescriptionLine(conditions, 0, u"Начало выплаты процентов:"_s);
    lbRegime = AddDescriptionLine(conditions, 1, u"Режим начисления процентов:"_s);
    lbStaff = AddDescriptionLine(conditions, 2, u"Годовая процентная ставка, % :"_s);
    lbSmart = new QLabel(gbConditions);
    lbSmart->setVisible(false);
    const QString revertHint = u"Годовая процентная ставка была изменена ручным вводом.\nВосстановить исходное значение ?"_s;
    actRevert = new QAction(u"Восстановить годовую ставку"_s, this);
    actRevert->setToolTip(revertHint);
    sbRevert = new QToolButton(gbConditions);
    // The default action ties the button to actRevert, so enabling or triggering either acts on
    // both. The text is set afterwards because setDefaultAction copies the action's own text onto
    // the button.
    sbRevert->setDefaultAction(actRevert);
    sbRevert->setText(u"↺"_s);
    sbRevert->setAutoRaise(true);
    conditions->addWidget(sbRevert, 2, 2);
    description->addWidget(gbConditions, 0, 2, 5, 1);
    connect(actRevert, &QAction::triggered, this, [this] { RunCommand([this] { actRevertExecute(); }); });

    actToFirstPay = new QAction(u"Перейти к началу выплаты процентов"_s, this);
    actToFirstPay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    actToFirstPay->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action must belong to the window for its shortcut to work, since its button sits in a
    // panel that stays hidden. The context set above lets the key work while the grid or another
    // child has the focus.
    addAction(actToFirstPay);
    connect(actToFirstPay, &QAction::triggered, this, [this] { RunCommand([this] { actToFirstPayExecute(); }); });
    // The automatic fitting of repayments is not offered: its panel stays hidden.
    paAutoCalc = new QFrame(pnButtons);
    auto *autoCalc = new QHBoxLayout(paAutoCalc);
    sbToFirstPay = new QToolButton(paAutoCalc);
    sbToFirstPay->setDefaultAction(actToFirstPay);
    autoCalc->addWidget(sbToFirstPay);
    paAutoCalc->setVisible(false);
    sbShowMoneyFlow = new QToolButton(pnButtons);
    sbShowMoneyFlow->setCheckable(true);
    sbShowMoneyFlow->setText(u"₽"_s);
    sbShowMoneyFlow->setToolTip(u"Отображать остаток денежных средств"_s);
    // The buttons are placed only if the panel has a box layout; with another kind of layout they
    // remain children of the panel without a managed position.
    if (auto *bar = qobject_cast<QBoxLayout *>(pnButtons->layout())) {
        bar->addWidget(paAutoCalc);
        bar->addWidget(sbShowMoneyFlow);
    }
    pnButtons->setVisible(true);
    // The footer follows the toggled state, so a click and a change of the button from code take
    // the same path.
    connect(sbShowMoneyFlow, &QToolButton::toggled, this, [this](bool On) { SetShowMoneyRest(On); });

    LoanStatus = new QStatusBar(ClientArea());
    LoanStatus->setSizeGripEnabled(true);
    CalcProgressBar = new QProgressBar(LoanStatus);
    CalcProgressBar->setFixedWidth(250);
    CalcProgressBar->setTextVisible(false);
    CalcProgressBar->setVisible(false);
    LoanStatus->addPermanentWidget(CalcProgressBar);
    if (ClientArea()->layout())
        ClientArea()->layout()->addWidget(LoanStatus);

    grItems->SetShowIndicator(true);
    // The window's menu is the grid's: a right click opens it on the cell it made current.
    SetAutoPopup(true);
    grItems->OnEditFinished = [this](TQivCustomGrid *S, int C, int R, const QString &V, bool Ok) {
        RunCommand([&] { EditFinished(S, C, R, V, Ok); });
    };
    actCopyStr->setEnabled(true);
    connect(actCopyStr, &QAction::triggered, this, [this] { RunCommand([this] { CopyStrExecute(); }); });
    connect(actDelStr, &QAction::triggered, this, [this] { RunCommand([this] { DelStrExecute(); }); });
}

void TfmLoanAggrements::FormCreate()
{
    TfmPrimaryLoans::FormCreate();
    resize(990, 485);
    BuildAgreementMenu(u"&Изменить ..."_s);
    // The menu entry is the very action behind the button, so UpdateButtons controls both by
    // changing actRevert alone.
    miRevert = actRevert;
    if (PopupMenu)
        PopupMenu->addAction(actRevert);
}

void TfmLoanAggrements::AfterConstruction()
{
    // The refill callback and the nine row reflectors are in place before the inherited step runs.
    OnUpdate = [this](TPrimaryForm *) { RefillList(); };
    CreateReflectors();
    TfmPrimaryLoans::AfterConstruction();
}

void TfmLoanAggrements::CreateReflectors()
{
    // Clearing first keeps a second call from doubling the rows. The reflectors are then added in
    // row order, which AgreementChanged and EditFinished rely on when they use a row number as the
    // index.
    ClearReflectors();
    for (int row = 0; row < kRowCount; ++row)
        AddReflector(new TLoansAgreementReflector(this, row, InitialCaption(row)));
}

void TfmLoanAggrements::RefillList()
{
    RefillAgreements([](TLoanItem *Loan) { return Loan->IsNewAgreement(); });
}

// Brings the terms panel, row captions and reflectors in line with the current agreement. Without
// one, the labels are cleared and the reflectors receive null, which ShownValue turns into zeros
// and FormatData into blank cells.
void TfmLoanAggrements::AgreementChanged()
{
    TLoanItem *loan = GetCurrentLoan();
    if (loan) {
        // During a calculation the agreement reports its steps through this callback; the message
        // comes back to HandleMessage, which moves the progress bar.
        loan->SetProgressStep([this](int) { Perform(VmProgressStep, 0, 1); });
        static const QString types[] = {u"Кредит"_s, u"Заем"_s, u"Бюджетная ссуда"_s};
        // The group minus loNewCredit indexes the three names, so the test for a new agreement has
        // to come before the lookup.
        if (loan->IsNewAgreement())
            lbType->setText(types[loan->GetGroupNo() - loNewCredit]);
        lbCreditor->setText(loan->GetCreditor());
        lbDuration->setText(u"%1 -- %2"_s.arg(FormatLookUpDate(loan->GetBeginDate(), false),
                                               FormatLookUpDate(loan->GetEndDate(), false)));
        lbUsage->setText(loan->GetOfInvestments() ? u"инвестиционное"_s : u"текущее"_s);
        lbCurrency->setText(loan->GetScaledCurrencyName());
        lbBegin->setText(FormatLookUpDate(loan->GetStartPayDate(), false));
        lbRegime->setText(loan->GetOfComplexPercent() ? u"Сложные проценты"_s : u"Простые проценты"_s);
        lbStaff->setText(Format(u"%3.1n"_s, {loan->GetPercentage()}));
    } else {
        for (QLabel *l : {lbType, lbCreditor, lbDuration, lbUsage, lbCurrency, lbBegin, lbRegime, lbStaff})
            l->clear();
    }
    // Without an agreement the captions fall back to those of the credit group, so the empty grid
    // still has meaningful row names.
    const int group = loan && loan->IsNewAgreement() ? loan->GetGroupNo() : loNewCredit;
    for (int row = 0; row < ReflexCount(); ++row)
        if (TReflector *r = Reflectors(row)) {
            r->SetItem(loan);
            if (!loan || loan->IsNewAgreement())
                r->SetAlias(LoanLineCaption(group, row));
        }
    grItems->update();
    sbToFirstPay->setVisible(loan && loan->StartPayIndex() > loan->BeginDateIndex());
    FocusGridIfActive();
}

// Reverting is offered only when the rate was changed by hand and the window may be edited. A
// manual change of the interest to pay does not bring the button up, as it leaves the rate mark
// unset.
void TfmLoanAggrements::UpdateButtons()
{
    TfmPrimaryLoans::UpdateButtons();
    TLoanItem *loan = GetCurrentLoan();
    const bool revert = loan && loan->GetRateEdited() && !IsReadOnly();
    actRevert->setEnabled(revert);
    actRevert->setVisible(revert);
    sbRevert->setVisible(revert);
}

bool TfmLoanAggrements::RowCommandsApply()
{
    // With a range of 24, period 23 passes and period 24 does not, because no later period is left
    // for a row command to act on. The cheap test runs first and the inherited conditions still
    // apply.
    return GetDateIndex(grItems->Col()) < Range() && TfmPrimaryLoans::RowCommandsApply();
}

void TfmLoanAggrements::AddAgreement()
{
    TKvorHostObject *family = LoansFamily();
    TfmAgreementDlg dialog(this);
    dialog.SetHelpContext(70191);
    // The mask 112 is 16 + 32 + 64, that is bits 4, 5 and 6, one for each group the dialog may
    // create. The family's scale and scale ident are passed as starting values. A refused dialog
    // ends the command before anything is recalculated.
    if (!AddWithDialog(dialog, kNewGroupsMask, family->GetScaleValue(), family->GetScaleID()))
        return;
    // The new agreement is the last of the list and current: its schedule is computed.
    actRevertExecute();
    ViewLink()->Perform(VmUpdateOtherViews, 0, FormParam(this));
}

void TfmLoanAggrements::EditAgreement(TLoanItem *AItem)
{
    TfmAgreementDlg dialog(this);
    dialog.SetHelpContext(70191);
    EditWithDialog(AItem, dialog, true);
}

void TfmLoanAggrements::actRevertExecute()
{
    TLoanItem *loan = GetCurrentLoan();
    if (!loan)
        return;
    // Both marks are cleared before the recalculation, so that the schedule is worked out as one
    // without manual input. Setting the modified mark records the change even though no cell was
    // edited.
    loan->SetManuallyEdited(false);
    loan->SetRateEdited(false);
    loan->SetModified(true);
    cbAgreementsChange();
    // Recalculates from period 1 and not from the start of the agreement, unlike an ordinary edit
    // in EditFinished.
    RecalcAndNotify(1);
}

void TfmLoanAggrements::actToFirstPayExecute()
{
    TLoanItem *loan = GetCurrentLoan();
    if (!loan)
        return;
    // The first payment may fall in a period that has no column in the grid; the cursor then stays
    // where it is.
    const int col = ColumnOfPeriod(loan->StartPayIndex());
    if (col < grItems->FixedCols() || col >= grItems->ColCount())
        return;
    // Scrolling comes first, so the target period becomes the leftmost column before the cursor
    // moves into it.
    grItems->SetLeftCol(col);
    grItems->SetCol(col);
}

void TfmLoanAggrements::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    // Refusal is the starting answer, and each early return below keeps it; only the last line can
    // allow the edit.
    CanEdit = false;
    auto *r = dynamic_cast<TLoansAgreementReflector *>(RowReflector(ARow));
    TLoanItem *loan = GetCurrentLoan();
    if (!r || !loan)
        return;
    const int row = r->Row();
    // Principal outstanding, accrued interest, interest outstanding and its running total are
    // results of the calculation, so they cannot be typed over.
    if (row == 2 || row == kAccruedRow || row == 7 || row == kRunningTotalRow)
        return;
    const int p = GetDateIndex(ACol);
    // Interest cannot be paid before the agreement's payment start date, so both payment rows stay
    // closed in earlier periods even inside the term.
    if ((row == kToPayRow || row == kDebtRepaidRow) && loan->GetDate(p) < loan->GetStartPayDate())
        return;
    // Both ends of the term are included: for a term over periods 3 to 14, periods 2 and 15 are
    // refused.
    CanEdit = p >= loan->BeginDateIndex() && p <= loan->EndDateIndex();
}

// Checks come first, then storing, then the manual marks, then the recalculation. A rejected value
// therefore leaves both the agreement and its marks as they were, and the recalculation already
// sees the marks of this edit.
void TfmLoanAggrements::EditFinished(TQivCustomGrid *, int ACol, int ARow, const QString &Value, bool Ok)
{
    if (!Ok)
        return;
    auto *r = dynamic_cast<TLoansAgreementReflector *>(RowReflector(ARow));
    TLoanItem *loan = GetCurrentLoan();
    if (!r || !loan)
        return;
    Currency value;
    // A result other than 0 means that the text is not a number; the input is dropped without a
    // message and the grid gets the focus back.
    if (TextToCurrency(value, Value) != 0) {
        grItems->setFocus();
        return;
    }
    // Amounts and rates are never negative.
    if (value < Currency())
        value = -value;
    const int p = GetDateIndex(ACol);
    const int row = r->Row();
    // Reads another row in the same period and scale as the typed value, so the limits below
    // compare like with like. The row number serves directly as the reflector index.
    const auto shown = [&](int Row) {
        Currency c;
        Reflectors(Row)->GetData(c, p, 0);
        return c;
    };
    // The limit itself is allowed: with 120 accrued, 120 is accepted and 121 is refused.
    if (row == kToPayRow && value > shown(kAccruedRow)) {
        ShowWarning(u"Проценты к выплате не должны быть больше начисленных процентов"_s);
        return;
    }
    if (row == kDebtRepaidRow && value > shown(kRunningTotalRow)) {
        ShowWarning(u"Погашение долга по выплате процентов не должно превышать остаток невыплаченных процентов "
                    u"нарастающим итогом"_s);
        return;
    }
    r->SetData(value, p, 0);
    // A typed rate or interest payment makes the schedule manual. The rate also gets a mark of its
    // own, the one that UpdateButtons looks at to offer the revert command.
    if (row == kRateRow || row == kToPayRow)
        loan->SetManuallyEdited(true);
    if (row == kRateRow)
        loan->SetRateEdited(true);
    grItems->update();
    if (loan->GetModified()) {
        // A manual schedule is recalculated from the edited period, which keeps earlier periods
        // out of it; otherwise the whole term is redone. For a term starting in period 3, an edit
        // in period 7 starts at 7 or at 3 accordingly. The manual mark persists, so later edits of
        // other rows start at their own period too.
        RecalcAndNotify(loan->GetManuallyEdited() ? p : loan->BeginDateIndex());
        UpdateButtons();
    }
    GoToEditCell(grItems->Col(), ARow);
}

void TfmLoanAggrements::SetShowMoneyRest(bool Value)
{
    m_bShowMoneyRest = Value;
    // The footer is a single grid row that DrawFooterCell paints; removing the row is what hides
    // the figures.
    grItems->SetFooterRowCount(Value ? 1 : 0);
    grItems->update();
}

Currency TfmLoanAggrements::MoneyRestShown(int ACol)
{
    auto *rest = dynamic_cast<TKvorItem *>(m_pMoneyRestItem);
    TKvorHostObject *project = Project();
    if (!rest || !project)
        return Currency();
    const int c = GetDateIndex(ACol);
    const int range = project->GetRange();
    Currency v;
    // With a range of 24, column period 24 gives the sum up to 24. Period 25 gives the same sum
    // plus the extra item's value at 24 if the project closes at the end, and 0 if it does not.
    if (c <= range) {
        v = rest->GetSumValue(0, 0, c);
    } else if (project->GetAbolishByEnd()) {
        v = rest->GetSumValue(0, 0, range);
        if (auto *last = dynamic_cast<TKvorItem *>(project->SearchObject(70, 7, 0)))
            v = v + last->GetSValue(range);
    }
    // The sums are unscaled until here, so the extra item is added before the division and both
    // parts share one scale.
    const double scale = rest->GetScaleValue();
    return scale != 0 ? v / scale : v;
}

void TfmLoanAggrements::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    auto *rest = dynamic_cast<TKvorItem *>(m_pMoneyRestItem);
    QPainter *canvas = GridCanvas();
    if (!m_bShowMoneyRest || !rest || !canvas)
        return;
    // One pixel is left free on each side so that filling the background does not paint over the
    // cell borders.
    const QRect inner = ARect.adjusted(1, 1, -1, -1);
    if (ACol < grItems->FixedCols()) {
        canvas->drawText(inner.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u"Денежные средства, всего"_s);
        return;
    }
    canvas->fillRect(inner, palette().base());
    const Currency v = MoneyRestShown(ACol);
    const QString text = Format(std::fabs(rest->GetScaleValue()) >= 10 ? u"%.3n"_s : u"%.2n"_s, {v});
    // A shortage of money is drawn in red; zero and positive amounts use the normal text colour.
    canvas->setPen(v < Currency() ? Qt::red : palette().text().color());
    canvas->drawText(inner.adjusted(0, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}

// ---- charts and copying ----------------------------------------------------------------------

int TfmLoanAggrements::GraphPage(TLoanItem *Loan)
{
    // Ident 3 in group 4 gives 3 * 65536 + 4 = 196612. The group takes the low 16 bits, so
    // agreements with the same ident in different groups get different pages. ApplyGraphList uses
    // this number to find the agreement again.
    return Loan ? (int(Loan->GetIdentNo()) << 16) | int(Loan->GetGroupNo()) : 0;
}

int TfmLoanAggrements::GetGraphicColumn(TReflector *R, int, bool)
{
    auto *r = dynamic_cast<TLoansAgreementReflector *>(R);
    // The schedule row doubles as the chart column, which is what ShownValue receives as its row
    // in the callback set below.
    return r ? r->Row() : 0;
}

int TfmLoanAggrements::GetGraphicReflectors(TGraphicReflexList *AList)
{
    TfmPrimaryLoans::GetGraphicReflectors(AList);
    if (!AList)
        return 0;
    // Units are cleared first and set again only when the marked rows agree, so mixed rows such as
    // a rate and an amount leave the axis without a unit.
    AList->SetYUnits(QString());
    TLoanItem *loan = GetCurrentLoan();
    if (!loan || AList->Count() == 0)
        return AList->Count();
    bool oneType = true;
    for (int k = 0; k < AList->Count(); ++k) {
        TGraphicReflector *g = AList->Items(k);
        // Every row reflects the same agreement: the series' column is its row.
        g->OnGetData = [](TGraphicReflector *Sender, int I, int J, Currency &AData) {
            // The agreement comes from the chart series itself and not from the window's
            // selection, so the callback needs no pointer to the window.
            AData = TLoansAgreementReflector::ShownValue(dynamic_cast<TLoanItem *>(Sender->GetItem()), J, I);
        };
        // Comparing with the first series is enough to tell whether all share one type; a single
        // mismatch keeps the flag false for the rest of the loop.
        oneType = oneType && g->GraphDataType() == AList->Items(0)->GraphDataType();
    }
    AList->SetMainName(lbType->text() + u" \""_s + loan->GetName().trimmed() + u'"');
    AList->Page = GraphPage(loan);
    if (oneType && AList->Items(0)->GraphDataType() == dtCost)
        AList->SetYUnits(loan->GetScaledCurrencyName());
    else if (oneType && AList->Items(0)->GraphDataType() == dtPercent)
        AList->SetYUnits(u"проценты"_s);
    return AList->Count();
}

int TfmLoanAggrements::ApplyGraphList(TGraphList *AList)
{
    if (!AList)
        return 0;
    // If no agreement has the list's page, the selection stays as it is and the rows are marked on
    // the current agreement.
    for (int i = 0; i < cbAgreements->count(); ++i)
        if (GraphPage(LoanAt(i)) == AList->Page) {
            cbAgreements->setCurrentIndex(i);
            break;
        }
    // Called directly so that the window is refreshed even when the index did not change; the rows
    // are marked after that refresh.
    cbAgreementsChange();
    MarkGraphRows(AList);
    return 0;
}

void TfmLoanAggrements::MarkGraphRows(TGraphList *AList)
{
    if (!AList)
        return;
    for (const TGraphListItem &g : AList->Items) {
        // Selection indexes count schedule rows from 0, so the header rows are added: with one
        // fixed row, index 3 marks grid row 4. Negative indexes and rows past the end are skipped.
        const int row = grItems->FixedRows() + g.SelectionIndex;
        if (g.SelectionIndex >= 0 && row < grItems->RowCount())
            grItems->SetSelectedRows(row, true);
    }
    grItems->viewport()->update();
}

void TfmLoanAggrements::CopySelection(QObject *)
{
    // Without rows the clipboard asks the window for each cell's text.
    CopyGridSelection(grItems, {});
}

int TfmLoanAggrements::ExportRange()
{
    TLoanItem *loan = GetCurrentLoan();
    const bool exporting = StateSet({vsEXPORTING}) || UserReportMode() || IsExportingToExcel();
    // Both ends count, so a term over periods 3 to 14 exports 12 columns.
    if (exporting && loan)
        return loan->EndDateIndex() - loan->BeginDateIndex() + 1;
    return Project() ? Project()->GetRange() : 0;
}

void TfmLoanAggrements::FillExportParams(TExportInfoStruct &Info)
{
    TfmPrimaryLoans::FillExportParams(Info);
    Info.EIBreakAfter = 8;
    TLoanItem *loan = GetCurrentLoan();
    const bool exporting = StateSet({vsEXPORTING}) || UserReportMode() || IsExportingToExcel();
    // Outside an export, or without an agreement, the inherited dates and column counts remain in
    // force.
    if (!exporting || !loan)
        return;
    // A period is dated by the day after it ends, as in every other export:
    // the date of the term's first period labels its first column.
    Info.EIFromTime = loan->GetDate(loan->BeginDateIndex());
    Info.EIToTime = loan->GetEndDate();
    Info.EIRange = Info.EIStdCols = ExportRange();
    // One column more than there are periods: ExportRow puts its values in columns 1 onwards, so a
    // term of 12 periods needs 13.
    Info.EIColCount = ExportRange() + 1;
}

void TfmLoanAggrements::ExportRow(TReflector *R, TExportReflector *ER)
{
    KVOR_ASSERT(R, "Не задан исходный рефлектор");
    KVOR_ASSERT(ER, "Не задан рефлектор экспорта");
    TLoanItem *loan = GetCurrentLoan();
    KVOR_ASSERT(loan != nullptr, "TfmLoanAggrements.ExportRow");
    ER->SetNames(0, R->GetName());
    int block = 0;
    // The term is renumbered from 1: for periods 3 to 14, period 3 goes to column 1 and period 14
    // to column 12. Values are placed by this number, but data types are indexed from 0, hence the
    // minus one.
    for (int p = loan->BeginDateIndex(); p <= loan->EndDateIndex(); ++p) {
        ++block;
        Currency value;
        R->GetData(value, p, 0);
        ER->SetData(value, block, 0);
        ER->SetDataType(R->DataType(0), block - 1, 0);
    }
}

bool TfmLoanAggrements::HandleMessage(TMessage &M)
{
    if (M.Msg == VmGetCellInfo && M.WParam == kCellQueryText) {
        auto *rec = reinterpret_cast<TClipBRecord *>(M.LParam);
        TReflector *r = rec ? RowReflector(rec->I) : nullptr;
        if (rec && r) {
            const int p = GetDateIndex(rec->J);
            Currency value;
            r->GetData(value, p, 0);
            // The clipboard gets the text as the cell formats it, with the separators removed so
            // that another program can read it as a number.
            StripNumberSeparators(r->FormatData(value, p, 0), rec->Data);
        }
        // Only a missing record counts as a failure. A row without a reflector leaves the record's
        // text unchanged and still answers 0.
        M.Result = rec ? 0 : -1;
        return true;
    }
    if (M.Msg == VmProgressStep) {
        // Steps beyond the maximum are ignored, so a calculation that reports more steps than
        // expected leaves the bar full.
        if (CalcProgressBar->value() < CalcProgressBar->maximum())
            CalcProgressBar->setValue(CalcProgressBar->value() + 1);
        return true;
    }
    return TfmPrimaryLoans::HandleMessage(M);
}
