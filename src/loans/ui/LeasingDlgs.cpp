/*
 * Collects the terms of a leasing agreement in a modal dialog and writes them into the caller's
 * creation record, and asks for the name of a user line in a second, smaller dialog. Execute keeps
 * the record pointer, fills the period, currency and scale lists, lets the add or edit variant
 * preset the fields through AssignTexts and AssignChoices, and runs the dialog. StoreData copies
 * the fields back after OK, so a cancelled dialog leaves the record as it was. Amounts are typed
 * in units of the chosen scale and stored multiplied by it. The setters keep the member values,
 * the buttons and the OK state in step.
 */
#include "loans/ui/LeasingDlgs.h"

#include "core/CmdTargets.h"
#include "core/DataPrecisions.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/KvorObjects.h"
#include "core/StringLists.h"
#include "core/TextHelpers.h"
#include "loans/LeasingItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The position in this table is also the row in cbScale and a third of the stored scale ID, so the
// order has to stay ascending by thousands.
constexpr double kScaleFactors[] = {1, 1000, 1000000, 1000000000};
// Currencies offered only for an agreement kept in them.
constexpr int kOwnOnlyCurrencies[] = {48, 22};

// Exact comparison works because the factors are whole numbers that a double holds precisely. A
// value outside the table, such as 0 or 100, gives row 0, the plain units.
int ScaleIndexOfValue(double Value)
{
    for (int i = 0; i < 4; ++i)
        if (kScaleFactors[i] == Value)
            return i;
    return 0;
}

// Looks the entry up by its item data, not by its text. A value that is not listed selects the
// first entry, and an empty list ends with no selection.
void SelectData(QComboBox *List, int Value)
{
    const int at = List->findData(Value);
    List->setCurrentIndex(at >= 0 ? at : (List->count() > 0 ? 0 : -1));
}

} // namespace

QString LeasingPeriodCaption(TKvorHostObject *Variant, int Index, bool StartForm)
{
    static const QString genitive[] = {u"Января"_s,  u"Февраля"_s, u"Марта"_s,    u"Апреля"_s,
                                       u"Мая"_s,     u"Июня"_s,    u"Июля"_s,     u"Августа"_s,
                                       u"Сентября"_s, u"Октября"_s, u"Ноября"_s,  u"Декабря"_s};
    static const QString nominative[] = {u"Январь"_s,   u"Февраль"_s, u"Март"_s,    u"Апрель"_s,
                                         u"Май"_s,      u"Июнь"_s,    u"Июль"_s,    u"Август"_s,
                                         u"Сентябрь"_s, u"Октябрь"_s, u"Ноябрь"_s,  u"Декабрь"_s};
    if (!Variant)
        return QString();
    const TTimeType type = Variant->GetTimeType();
    // The period length in months doubles as the validity check: any other time type gives 0 and
    // an empty caption.
    const int months = type == ttYEAR ? 12 : type == ttQUARTER ? 3 : type == ttMONTH ? 1 : 0;
    if (months == 0)
        return QString();
    // The period's date is the day after it: one period back is its first day.
    int y = 0, m = 0, d = 0;
    DecodeDate(IncMonth(Variant->GetDate(Index), -months), y, m, d);
    switch (type) {
    case ttYEAR: return u"%1 г."_s.arg(y);
    // The quarter follows from the first month of the period: January gives (1 - 1) / 3 + 1 = 1,
    // April gives (4 - 1) / 3 + 1 = 2.
    case ttQUARTER: return u"%1-%2 кв. %3 года"_s.arg((m - 1) / 3 + 1).arg(StartForm ? u"го"_s : u"й"_s).arg(y);
    // Only months reach this branch, since other types have returned already; m runs from 1 to 12,
    // hence the shift by one into the tables.
    default: return u"%1 %2 года"_s.arg(StartForm ? genitive[m - 1] : nominative[m - 1]).arg(y);
    }
}

// ---- TfmOneLeasing --------------------------------------------------------------------------------

TfmOneLeasing::TfmOneLeasing(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(u"Характеристики лизингового соглашения"_s);
    resize(368, 451);
    auto *main = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Builds a text field that takes part in the Enter handling of eventFilter and rechecks the OK
    // button on each change. A MaxLength of 0 leaves the length at the Qt default.
    const auto edit = [&](const QString &Caption, int MaxLength) {
        auto *e = new QLineEdit(this);
        if (MaxLength > 0)
            e->setMaxLength(MaxLength);
        form->addRow(Caption, e);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
        return e;
    };
    edName = edit(u"&Название:"_s, 40);
    edCreditor = edit(u"&Организация\nлизингодатель:"_s, 40);
    edObject = edit(u"Объект &лизинга:"_s, 40);
    edCost = edit(u"С&тоимость объекта лизинга:"_s, 0);
    main->addLayout(form);

    auto *interval = new QGroupBox(u" Срок соглашения  "_s, this);
    auto *intervalLayout = new QFormLayout(interval);
    cbStartLookUp = new QComboBox(interval);
    cbStopLookUp = new QComboBox(interval);
    intervalLayout->addRow(u"&с:"_s, cbStartLookUp);
    intervalLayout->addRow(u"&по:"_s, cbStopLookUp);
    main->addWidget(interval);

    auto *currency = new QGroupBox(u" Денежная единица "_s, this);
    auto *currencyLayout = new QFormLayout(currency);
    cbCurrency = new QComboBox(currency);
    cbScale = new QComboBox(currency);
    currencyLayout->addRow(u"&Валюта:"_s, cbCurrency);
    currencyLayout->addRow(u"&Масштаб:"_s, cbScale);
    main->addWidget(currency);
    // A change of currency refills the scale list, which puts the scale back to its first row;
    // code that selects both must therefore set the currency first.
    connect(cbCurrency, &QComboBox::currentIndexChanged, this, [this] { CurrencyChanged(); });

    auto *tax = new QGroupBox(this);
    auto *taxLayout = new QVBoxLayout(tax);
    cbxPropertyTax = new QCheckBox(u"Налог на &имущество"_s, tax);
    cbxAllow = new QCheckBox(u"Учитывать нач. стоимость объекта"_s, tax);
    cbxAllow->setChecked(true);
    taxLayout->addWidget(cbxPropertyTax);
    taxLayout->addWidget(cbxAllow);
    main->addWidget(tax);
    // The clicked signal comes from the user's action and not from setChecked, so code that ticks
    // this box has to call SetUsePropertyTax itself.
    connect(cbxPropertyTax, &QCheckBox::clicked, this, [this](bool On) { SetUsePropertyTax(On); });

    auto *credits = new QGroupBox(u" Способ расчета платы лизингодателю за кредитные ресурсы "_s, this);
    auto *creditsLayout = new QVBoxLayout(credits);
    // Radio buttons exclude each other within one parent widget. The credit and commission buttons
    // sit in separate group boxes so that each set keeps its own choice.
    rbAverage = new QRadioButton(u"от средней за период остаточной стоимости имущества"_s, credits);
    rbCreditSum = new QRadioButton(u"от остаточной стоимости кредита на начало периода"_s, credits);
    auto *creditLine = new QHBoxLayout;
    lblCredit = new QLabel(u"Сумма кредита:"_s, credits);
    edCreditSum = new QLineEdit(credits);
    edCreditSum->installEventFilter(this);
    connect(edCreditSum, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    creditLine->addWidget(lblCredit);
    creditLine->addWidget(edCreditSum, 1);
    creditsLayout->addWidget(rbAverage);
    creditsLayout->addWidget(rbCreditSum);
    creditsLayout->addLayout(creditLine);
    main->addWidget(credits);
    connect(rbAverage, &QRadioButton::clicked, this, [this] { SetCreditMethod(cmAverage); });
    connect(rbCreditSum, &QRadioButton::clicked, this, [this] { SetCreditMethod(cmCreditSum); });

    auto *method = new QGroupBox(u"Способ расчета комиссионного\nвознаграждения лизингодателю:"_s, this);
    auto *methodLayout = new QVBoxLayout(method);
    rbBalance = new QRadioButton(u"- от &балансовой стоимости имущества"_s, method);
    rbYearRest = new QRadioButton(u"- от средней за период остаточной стоимости имущества"_s, method);
    rbRest = new QRadioButton(u"- от &остаточной стоимости имущества"_s, method);
    for (QRadioButton *b : {rbBalance, rbYearRest, rbRest})
        methodLayout->addWidget(b);
    main->addWidget(method);
    connect(rbBalance, &QRadioButton::clicked, this, [this] { SetCommission(cfBalance); });
    connect(rbYearRest, &QRadioButton::clicked, this, [this] { SetCommission(cfAnnual); });
    connect(rbRest, &QRadioButton::clicked, this, [this] { SetCommission(cfRest); });

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(u"OK"_s, this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnHelp = new QPushButton(u"Помощь"_s, this);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    main->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // These calls come last because SetCreditMethod ends in UpdateOkButton, which reads the edit
    // fields and btnOK; all of them must exist by then.
    SetCommission(cfBalance);
    SetCreditMethod(cmAverage);
}

TKvorHostObject *TfmOneLeasing::Variant() const
{
    // The cast is unchecked: Reserved has to hold a TKvorHostObject pointer for as long as the
    // dialog runs. Before Execute has set the record the answer is null.
    return FExchangeStruct ? static_cast<TKvorHostObject *>(FExchangeStruct->Reserved) : nullptr;
}

bool TfmOneLeasing::eventFilter(QObject *Watched, QEvent *Event)
{
    // Enter moves on to the next field instead of closing the dialog.
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // Consuming the key keeps it from the default OK button. Enter with Shift, Ctrl or Alt
            // is passed on, while the keypad's Enter counts as a plain one.
            focusNextChild();
            return true;
        }
    }
    if (Event->type() == QEvent::FocusOut)
        UpdateOkButton();
    return QDialog::eventFilter(Watched, Event);
}

// Spaces and no-break spaces are dropped first, so "12 500" reads as 12500. Empty and unreadable
// text both give 0, which UpdateOkButton treats as not filled in.
double TfmOneLeasing::AmountOf(QLineEdit *Edit)
{
    Currency value;
    QString text = Edit->text();
    text.remove(u' ').remove(QChar(0xA0));
    if (text.isEmpty() || TextToCurrency(value, text) != 0)
        return 0;
    return value.ToDouble();
}

// Prints nine decimals and strips the trailing zeros: 1250.5 becomes "1250.500000000" and then
// "1250.5", while 1000 keeps its own zeros because the match has to reach the end of the text. At
// the largest scale the ninth decimal is still one whole unit.
void TfmOneLeasing::ShowAmount(QLineEdit *Edit, double Value)
{
    Edit->setText(Value == 0 ? u"0"_s : QString::number(Value, 'f', 9).remove(QRegularExpression(u"\\.?0+$"_s)));
}

// The value indexes the button array, so the array order has to follow the numbers of the cf
// constants. A value outside 0 to 2 is kept and stored later, but leaves the buttons as they are.
void TfmOneLeasing::SetCommission(int Value)
{
    m_eCommission = Value;
    QRadioButton *buttons[] = {rbBalance, rbYearRest, rbRest};
    if (Value >= 0 && Value < 3) {
        const QSignalBlocker quiet(buttons[Value]);
        buttons[Value]->setChecked(true);
    }
}

// Any value other than cmCreditSum shows as the average method, though the member keeps the value
// it was given. The credit sum can be typed only for cmCreditSum, and since the choice changes
// what OK requires, the button is rechecked.
void TfmOneLeasing::SetCreditMethod(int Value)
{
    m_eCreditMethod = Value;
    QRadioButton *button = Value == cmCreditSum ? rbCreditSum : rbAverage;
    {
        const QSignalBlocker quiet(button);
        button->setChecked(true);
    }
    edCreditSum->setEnabled(Value == cmCreditSum);
    lblCredit->setEnabled(Value == cmCreditSum);
    UpdateOkButton();
}

void TfmOneLeasing::SetUsePropertyTax(bool Value)
{
    m_bUsePropertyTax = Value;
    if (Value) {
        cbxAllow->setEnabled(true);
        cbxAllow->setCheckState(Qt::Checked);
    } else {
        // The half-checked state marks the option as not applicable. StoreData tests for
        // Qt::Checked, so this state is stored as a cleared flag.
        cbxAllow->setCheckState(Qt::PartiallyChecked);
        cbxAllow->setEnabled(false);
    }
}

// OK needs three texts that are not blank and a positive cost; the credit sum must be positive
// only when the payment is counted from it.
void TfmOneLeasing::UpdateOkButton()
{
    bool ok = !edName->text().trimmed().isEmpty() && !edCreditor->text().trimmed().isEmpty() &&
              !edObject->text().trimmed().isEmpty() && AmountOf(edCost) > 0;
    if (m_eCreditMethod == cmCreditSum)
        ok = ok && AmountOf(edCreditSum) > 0;
    btnOK->setEnabled(ok);
}

void TfmOneLeasing::FillCurrencies()
{
    // Clearing and refilling the list would otherwise trigger CurrencyChanged along the way;
    // Execute calls it once afterwards.
    const QSignalBlocker quiet(cbCurrency);
    cbCurrency->clear();
    const TStringList *currencies = GetCurrencyNameList();
    for (int i = 0; currencies && i < currencies->Count(); ++i) {
        const int code = int(currencies->Objects(i));
        const bool ownOnly = std::find(std::begin(kOwnOnlyCurrencies), std::end(kOwnOnlyCurrencies), code) !=
                             std::end(kOwnOnlyCurrencies);
        // The record's own currency must stay selectable, so FExchangeStruct has to be set before
        // this runs.
        if (ownOnly && code != FExchangeStruct->ItemCurrencyID)
            continue;
        cbCurrency->addItem(currencies->Strings(i), code);
    }
    cbCurrency->setCurrentIndex(cbCurrency->count() > 0 ? 0 : -1);
}

// The list is the same for each currency and is cut to four rows to match kScaleFactors. The
// choice falls back to the first row, so callers that want another scale select it after this
// call.
void TfmOneLeasing::CurrencyChanged()
{
    const QSignalBlocker quiet(cbScale);
    cbScale->clear();
    const TStringList *scales = GetScaleNameList();
    for (int i = 0; scales && i < scales->Count() && i < 4; ++i)
        cbScale->addItem(scales->Strings(i), int(scales->Objects(i)));
    cbScale->setCurrentIndex(cbScale->count() > 0 ? 0 : -1);
}

bool TfmOneLeasing::Execute(TLeasingItemCreateStruct *P)
{
    if (!P)
        return false;
    FExchangeStruct = P;
    TKvorHostObject *variant = Variant();
    KVOR_ASSERT(variant != nullptr, "TfmOneLeasing.Execute");
    cbStartLookUp->clear();
    cbStopLookUp->clear();
    // Period indexes start at 1, and each is kept as item data for StoreData to turn back into a
    // date.
    for (int i = 1; i <= variant->GetRange(); ++i) {
        cbStartLookUp->addItem(LeasingPeriodCaption(variant, i, true), i);
        cbStopLookUp->addItem(LeasingPeriodCaption(variant, i, false), i);
    }
    cbStartLookUp->setCurrentIndex(cbStartLookUp->count() > 0 ? 0 : -1);
    // The end defaults to the last period, giving the whole range. With no periods the index is
    // -1, which StoreData refuses by its assertion.
    cbStopLookUp->setCurrentIndex(cbStopLookUp->count() - 1);
    FillCurrencies();
    CurrencyChanged();
    // Locking the lists stops the user, not the code: AssignChoices still selects the agreement's
    // currency and scale in them.
    if (FEditMode) {
        cbCurrency->setEnabled(false);
        cbScale->setEnabled(false);
    }
    // The hooks select entries, so they must run after the lists are filled.
    AssignTexts();
    AssignChoices();
    // The add variant does not set a credit method, so this brings the credit field in line with
    // the one chosen in the constructor.
    SetCreditMethod(m_eCreditMethod);
    UpdateOkButton();
    edName->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    return StoreData();
}

bool TfmOneLeasing::StoreData()
{
    TLeasingItemCreateStruct &r = *FExchangeStruct;
    TKvorHostObject *variant = Variant();
    KVOR_ASSERT(cbStartLookUp->currentIndex() >= 0 && cbStopLookUp->currentIndex() >= 0 &&
                    cbCurrency->currentIndex() >= 0 && cbScale->currentIndex() >= 0,
                "TfmOneLeasing.StoreData");
    r.ItemName = edName->text();
    r.ItemCreditor = edCreditor->text();
    r.ItemObject = edObject->text();
    // Only the two tax bits are replaced; the other flags of the record pass through unchanged.
    r.ItemFlags = (r.ItemFlags & ~(kLeasingTaxInPayments | kLeasingCorrectedTax)) |
                  (cbxPropertyTax->isChecked() ? kLeasingTaxInPayments : 0u) |
                  (cbxAllow->checkState() == Qt::Checked ? kLeasingCorrectedTax : 0u);
    // Both ends are stored as the dates of their periods, which the edit variant converts back
    // with IndexOfDate.
    r.ItemBeginDate = variant->GetDate(cbStartLookUp->currentData().toInt());
    r.ItemEndDate = variant->GetDate(cbStopLookUp->currentData().toInt());
    const int scale = cbScale->currentIndex();
    r.ItemScaleValue = scale >= 0 && scale < 4 ? kScaleFactors[scale] : 1.0;
    // With the scale at 1000, a typed 12.5 is stored as 12500.
    r.ItemValue = AmountOf(edCost) * r.ItemScaleValue;
    r.ItemCreditValue = AmountOf(edCreditSum) * r.ItemScaleValue;
    r.ItemCurrencyID = cbCurrency->currentData().toInt();
    // The scale entry of the agreement's currency, identified as the variant's
    // own: by the power of ten of the scale.
    r.ItemScaleID = 3 * (scale >= 0 && scale < 4 ? scale : 0);
    r.ItemPayment = qint16(m_eCommission);
    r.ItemCreditMethod = qint16(m_eCreditMethod);
    return true;
}

void TfmAddOneLeasing::AssignTexts()
{
    edName->clear();
    edCreditor->clear();
    edObject->clear();
    cbxPropertyTax->setChecked(true);
    SetUsePropertyTax(true);
}

void TfmAddOneLeasing::AssignChoices()
{
    SetCommission(cfBalance);
    TKvorHostObject *variant = Variant();
    // Selecting a currency that is already current sends no signal, so CurrencyChanged is called
    // outright. The scale comes last because that call resets it.
    SelectData(cbCurrency, variant->GetCurrencyCode());
    CurrencyChanged();
    cbScale->setCurrentIndex(ScaleIndexOfValue(variant->GetScaleValue()));
}

// Adds to the base values the mark that a newly created agreement is calculated automatically.
bool TfmAddOneLeasing::StoreData()
{
    TfmOneLeasing::StoreData();
    FExchangeStruct->ItemAutoCalc = true;
    return true;
}

void TfmEditOneLeasing::AssignTexts()
{
    const TLeasingItemCreateStruct &r = *FExchangeStruct;
    edName->setText(r.ItemName);
    edCreditor->setText(r.ItemCreditor);
    edObject->setText(r.ItemObject);
    cbxPropertyTax->setChecked(r.ItemFlags & kLeasingTaxInPayments);
    SetUsePropertyTax(r.ItemFlags & kLeasingTaxInPayments);
    // With the tax off the box has to keep the half-checked state that SetUsePropertyTax gave it.
    if (r.ItemFlags & kLeasingTaxInPayments)
        cbxAllow->setChecked(r.ItemFlags & kLeasingCorrectedTax);
}

void TfmEditOneLeasing::AssignChoices()
{
    const TLeasingItemCreateStruct &r = *FExchangeStruct;
    TKvorHostObject *variant = Variant();
    const int begin = variant->IndexOfDate(r.ItemBeginDate);
    const int end = variant->IndexOfDate(r.ItemEndDate);
    const int b = cbStartLookUp->findData(begin);
    const int e = cbStopLookUp->findData(end);
    // A date that matches no listed period falls back to the first period for the start and the
    // last one for the end.
    cbStartLookUp->setCurrentIndex(b >= 0 ? b : 0);
    cbStopLookUp->setCurrentIndex(e >= 0 ? e : cbStopLookUp->count() - 1);
    SetCommission(r.ItemPayment);
    SelectData(cbCurrency, r.ItemCurrencyID);
    CurrencyChanged();
    cbScale->setCurrentIndex(ScaleIndexOfValue(r.ItemScaleValue));
    // The record holds full amounts, so they are divided by the scale for display; a zero scale
    // counts as 1 to avoid dividing by zero.
    const double scale = r.ItemScaleValue != 0 ? r.ItemScaleValue : 1;
    ShowAmount(edCost, r.ItemValue / scale);
    SetCreditMethod(r.ItemCreditMethod);
    // The credit sum is shown as 0 unless the agreement is calculated from it.
    ShowAmount(edCreditSum, r.ItemCreditMethod == cmCreditSum ? r.ItemCreditValue / scale : 0);
}

// ---- TdlgLeasingItem ------------------------------------------------------------------------------

TdlgLeasingItem::TdlgLeasingItem(QWidget *Parent) : TCustomChangedDialog(Parent)
{
    lbName->setText(u"&Название статьи :"_s);
    edItemName = new QLineEdit(pnMain);
    edItemName->setMaxLength(80);
    // The buddy link lets the caption's mnemonic move the focus to the field.
    lbName->setBuddy(edItemName);
    edItemName->setGeometry(8, 28, 320, 22);
    buHelp->setVisible(false);
}

QString TdlgLeasingItem::ItemName() const
{
    return edItemName->text();
}

void TdlgLeasingItem::SetItemName(const QString &Value)
{
    edItemName->setText(Value);
}

// Sets the caption and the ident but not the name, so the caller has to use SetItemName before
// Execute.
void TdlgLeasingItem::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *arg = static_cast<TLeasingItemDlgArg *>(Arg);
    auto *r = CreateStructAs<TEcoItemCreateStruct>(P);
    KVOR_ASSERT(arg != nullptr && r != nullptr, "TdlgLeasingItem.PreProcess");
    setWindowTitle(arg->Kind == ldkAdd ? u"Добавление статьи"_s : u"Изменение названия статьи"_s);
    r->ItemIdentNo = arg->Ident;
    edItemName->setFocus();
}

// Only the name is taken from the dialog; the ident is already in the record from AssignParams.
void TdlgLeasingItem::AskParams(TKvorCreateStruct *P)
{
    if (auto *r = CreateStructAs<TEcoItemCreateStruct>(P))
        r->ItemName = ItemName();
}
