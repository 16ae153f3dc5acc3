/*
 * Carries fixed-asset data between a create record and dialog widgets, for inserts and edits
 * alike. The routines at the end choose the dialog, give it the project and run Execute;
 * AssignParams loads the record into the widgets and AskParams writes them back. In between, the
 * usages live in FItemOptions, which the click handlers change and the UpdateOkButton overrides
 * read to decide whether OK is enabled. An insert leaves the filled record to its caller, while an
 * edit also applies it to the row through CreateParam once the dialog is accepted.
 */
#include "assets/ui/FundsDlgs.h"

#include "assets/FundsItems.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "views/NumInps.h"
#include "views/ViewColors.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxNameLength = 60;

// Narrows the generic record to the fixed-asset one. A null P and a record of another type both
// give a null cast, so both throw, with Place naming the caller in the message.
TFundsItemCreateStruct *FundsRecord(TKvorCreateStruct *P, const char *Place)
{
    auto *record = dynamic_cast<TFundsItemCreateStruct *>(P);
    if (!record)
        throw EAssertionFailed(QStringLiteral("Assertion failed: record (%1)").arg(QString::fromLatin1(Place)));
    return record;
}

// One check box stands for these three options, so a single one of them is enough to tick it.
bool UsesOtherActivity(const TItemOptions &O)
{
    return O.Contains(pioAddWork) || O.Contains(pioAdminWork) || O.Contains(pioCommercialWork);
}

// Sets two palette roles because a line edit paints its field with Base and a label fills itself
// with Window. The label also needs the auto fill, as it draws no background by default.
void PaintInfoBackground(QWidget *W)
{
    QPalette palette = W->palette();
    palette.setColor(QPalette::Base, ColorToQColor(clInfoBk));
    palette.setColor(QPalette::Window, ColorToQColor(clInfoBk));
    W->setPalette(palette);
    W->setAutoFillBackground(true);
}

// Adopts the widgets: setParent hands them to the row and the row belongs to Parent, so Qt deletes
// them along with the dialog and callers may create them without a parent. The closing stretch
// keeps them packed at the left.
QFrame *Row(QWidget *Parent, std::initializer_list<QWidget *> Widgets)
{
    auto *row = new QFrame(Parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : Widgets) {
        w->setParent(row);
        layout->addWidget(w);
    }
    layout->addStretch(1);
    return row;
}

} // namespace

QString YearsLabel(int Years)
{
    // The last two digits are tested first because 11 to 14 break the rule of the last digit: 21
    // ends in 1 and gives "год", 22 gives "года", but 11 and 112 fall in the 5 to 20 band and give
    // "лет".
    const int n = std::abs(Years);
    const int last = n % 10;
    const int lastTwo = n % 100;
    if ((lastTwo >= 5 && lastTwo <= 20) || last == 0 || last >= 5)
        return u"лет"_s;
    return last == 1 ? u"год"_s : u"года"_s;
}

QString MonthsLabel(int Months)
{
    // Plain thresholds are enough here because the month box holds 0 to 11: 1 takes "месяц", 2 to
    // 4 take "месяца", and 0 and 5 to 11 take "месяцев".
    if (Months == 0 || Months >= 5)
        return u"месяцев"_s;
    return Months == 1 ? u"месяц"_s : u"месяца"_s;
}

long double MaxLandValue(double Scale)
{
    // AskParams stores the typed amount times kScale times the display scale as a qint64, so the
    // largest amount is the qint64 maximum divided by both. A scale that is zero, negative or not
    // finite counts as 1, which also keeps the division valid.
    const long double scale = Scale > 0 && std::isfinite(Scale) ? Scale : 1.0L;
    const long double limit =
        static_cast<long double>(std::numeric_limits<qint64>::max()) / (scale * Currency::kScale);
    // Three decimals at most, rounded down so that the stored value fits.
    return std::floor(limit * 1000.0L) / 1000.0L;
}

// ---- usage box -----------------------------------------------------------------------------------

TCustomFundsChangedDlg::TCustomFundsChangedDlg(QWidget *parent) : TCustomChangedDialog(parent)
{
    // The box gets pnMain as parent but no place in a layout yet; the derived constructors that
    // build the layout of pnMain put it among their own widgets.
    gbObjUsed = new QGroupBox(u" Использование объекта "_s, pnMain);
    gbObjUsed->setObjectName(u"gbObjUsed"_s);
    cbMainWork = new QCheckBox(u"&основное производство"_s, gbObjUsed);
    cbMainWork->setObjectName(u"cbMainWork"_s);
    cbOtherWork = new QCheckBox(u"&прочая деятельность"_s, gbObjUsed);
    cbOtherWork->setObjectName(u"cbOtherWork"_s);
    auto *box = new QVBoxLayout(gbObjUsed);
    box->addWidget(cbMainWork);
    box->addWidget(cbOtherWork);
    // The clicked signal comes from the user's clicks and not from setChecked, so ticking the
    // boxes while a record is loaded leaves FItemOptions as it was read.
    connect(cbMainWork, &QCheckBox::clicked, this, [this] { cbMainWorkClick(); });
    connect(cbOtherWork, &QCheckBox::clicked, this, [this] { cbOtherWorkClick(); });
    // The derived dialogs create their own name label with a buddy field, so the inherited one
    // would be a duplicate.
    lbName->hide();
}

void TCustomFundsChangedDlg::AssignParams(TKvorCreateStruct *P, void *)
{
    SetHelpContext(GetDefaultHelpContext());
    TFundsItemCreateStruct *record = FundsRecord(P, "TCustomFundsChangedDlg.PreProcess");
    // The whole set is copied, not just what the two boxes show, so that options without a box
    // still reach the record when a derived AskParams writes FItemOptions back.
    FItemOptions = record->ItemOptions;
    cbMainWork->setChecked(FItemOptions.Contains(pioMainWork));
    cbOtherWork->setChecked(UsesOtherActivity(FItemOptions));
}

void TCustomFundsChangedDlg::cbMainWorkClick()
{
    if (cbMainWork->isChecked())
        FItemOptions.Include(pioMainWork);
    else
        FItemOptions.Exclude(pioMainWork);
    UpdateOkButton();
}

void TCustomFundsChangedDlg::cbOtherWorkClick()
{
    if (cbOtherWork->isChecked())
        FItemOptions.Include(pioAddWork);
    else
        FItemOptions.Exclude(pioAddWork);
    UpdateOkButton();
}

void TCustomFundsChangedDlg::UpdateOkButton()
{
    btnOk->setEnabled(!FItemOptions.IsEmpty());
}

void TCustomFundsChangedDlg::FitHeight()
{
    // The inner layout is activated before the outer one so that sizeHint counts the widgets as
    // they are now. pnMain must already have its layout, which is why the constructors call this
    // last. TFundsChangedDlg calls it again after hiding panels, or the dialog would keep their
    // empty space.
    pnMain->layout()->activate();
    layout()->activate();
    setFixedSize(448, sizeHint().height());
}

// ---- group insert --------------------------------------------------------------------------------

TFundsGroupInsertDlg::TFundsGroupInsertDlg(QWidget *parent) : TCustomFundsChangedDlg(parent)
{
    setWindowTitle(u"Добавление группы основных средств"_s);
    gbObjUsed->setTitle(u" Использование "_s);
    auto *label = new QLabel(u"&Название группы :"_s, pnMain);
    cbName = new QComboBox(pnMain);
    cbName->setObjectName(u"cbName"_s);
    cbName->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text to the list as an item of its own,
    // and AskParams tells new groups from restored ones by the items.
    cbName->setInsertPolicy(QComboBox::NoInsert);
    cbName->lineEdit()->setMaxLength(kMaxNameLength);
    label->setBuddy(cbName);
    auto *layout = new QVBoxLayout(pnMain);
    layout->addWidget(label);
    layout->addWidget(cbName);
    layout->addWidget(gbObjUsed);
    // The activated signal is sent for a choice by the user only, so the setCurrentIndex call in
    // FillNames does not run cbNameChange.
    connect(cbName, &QComboBox::activated, this, [this](int Index) { cbNameChange(Index); });
    connect(cbName, &QComboBox::editTextChanged, this, [this] { UpdateOkButton(); });
    FitHeight();
}

void TFundsGroupInsertDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    TCustomFundsChangedDlg::AssignParams(P, Arg);
    FRecord = FundsRecord(P, "TFundsGroupInsertDlg.PreProcess");
    // On the way in, Reserved carries a flag number in the form of a pointer and must not be
    // dereferenced. It has to be read before FillNames, which filters the deleted groups by it.
    InsertFlag = quint32(reinterpret_cast<quintptr>(FRecord->Reserved));
    SetMaster(static_cast<TKvorItem *>(Arg));
    FillNames();
    UpdateOkButton();
}

void TFundsGroupInsertDlg::FillNames()
{
    TKvorItem *master = Master();
    KVOR_ASSERT(master, "TFundsGroupInsertDlg.FillNames");
    cbName->clear();
    // The first entry proposes a new group and has no item data, which is how the other methods
    // recognise it. Its number is the count less one: a master with five children gives "Группа
    // объектов основных средств 4".
    cbName->addItem(u"Группа объектов основных средств %1"_s.arg(master->GetCount() - 1));
    // Deleted groups of the window's kind are offered for restoring.
    if (InsertFlag != kFundsFixedAsset)
        for (int i = 0; i < master->GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(master->GetItems(i));
            // Every bit of InsertFlag must be set in the row. Zero is ruled out separately because
            // the mask test would then hold for any row. The item data is a plain pointer to the
            // row, which the list does not own.
            if (child && InsertFlag != 0 && (child->GetFlags() & InsertFlag) == InsertFlag && child->GetDeleted())
                cbName->addItem(child->GetName(), QVariant::fromValue(static_cast<void *>(child)));
        }
    cbName->setCurrentIndex(0);
}

void TFundsGroupInsertDlg::cbNameChange(int Index)
{
    // The proposed new name has null data, so choosing it changes no usage. For a deleted group,
    // AskParam reads its parameters into the caller's record, and its main-production flag is
    // carried over to the option set and the box.
    auto *chosen = static_cast<TKvorItem *>(cbName->itemData(Index).value<void *>());
    if (chosen && FRecord) {
        chosen->AskParam(FRecord);
        if (FRecord->ItemOptions.Contains(pioMainWork))
            FItemOptions.Include(pioMainWork);
        else
            FItemOptions.Exclude(pioMainWork);
        cbMainWork->setChecked(FItemOptions.Contains(pioMainWork));
    }
    UpdateOkButton();
}

void TFundsGroupInsertDlg::UpdateOkButton()
{
    // The name is trimmed as in AskParams, so blanks alone do not enable OK.
    btnOk->setEnabled(!FItemOptions.IsEmpty() && !cbName->currentText().trimmed().isEmpty());
}

void TFundsGroupInsertDlg::AskParams(TKvorCreateStruct *P)
{
    TFundsItemCreateStruct *record = FundsRecord(P, "TFundsGroupInsertDlg.PostProcess");
    record->ItemOptions = FItemOptions;
    const int index = cbName->currentIndex();
    // Typing in an editable combo box leaves currentIndex where it was, so the texts are compared
    // too. A deleted group that was picked and then retyped under another name therefore counts as
    // a new group.
    auto *chosen = index >= 0 && cbName->itemText(index) == cbName->currentText()
                       ? static_cast<TKvorItem *>(cbName->itemData(index).value<void *>())
                       : nullptr;
    if (chosen) {
        // Reserved now holds the group to restore instead of the flag it came with. The name is
        // not taken from the box in this case.
        record->Reserved = chosen;
        record->Size = 0;
    } else {
        record->ItemName = cbName->currentText().trimmed();
    }
}

// ---- group edit ----------------------------------------------------------------------------------

TFundsGroupChangedDlg::TFundsGroupChangedDlg(QWidget *parent) : TCustomFundsChangedDlg(parent)
{
    setWindowTitle(u"Изменение характеристик группы основных средств"_s);
    gbObjUsed->setTitle(u" Использование "_s);
    auto *label = new QLabel(u"&Название группы :"_s, pnMain);
    edName = new QLineEdit(pnMain);
    edName->setObjectName(u"edName"_s);
    edName->setMaxLength(kMaxNameLength);
    label->setBuddy(edName);
    auto *layout = new QVBoxLayout(pnMain);
    layout->addWidget(label);
    layout->addWidget(edName);
    layout->addWidget(gbObjUsed);
    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    FitHeight();
}

void TFundsGroupChangedDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    KVOR_ASSERT(P && Arg, "TFundsGroupChangedDlg.PreProcess");
    TCustomFundsChangedDlg::AssignParams(P, Arg);
    TFundsItemCreateStruct *record = FundsRecord(P, "TFundsGroupChangedDlg.PreProcess");
    // Arg is cast back from void * unchecked, so it must really point to a TItemOptions;
    // KvorRenameFunds passes the union it gathered from the rows.
    const TItemOptions used = *static_cast<TItemOptions *>(Arg);
    edName->setText(record->ItemName);
    // A group without kFundsFixedAsset keeps its name: the field is only shown, and AskParams
    // writes the same text back.
    if (!(record->ItemFlags & kFundsFixedAsset)) {
        edName->setEnabled(false);
        PaintInfoBackground(edName);
    }
    // A group cannot drop a usage that its objects have.
    cbMainWork->setEnabled(!used.Contains(pioMainWork));
    // One row with any of the three options behind this box is enough to lock it.
    cbOtherWork->setEnabled(!UsesOtherActivity(used));
    UpdateOkButton();
}

void TFundsGroupChangedDlg::UpdateOkButton()
{
    btnOk->setEnabled(!FItemOptions.IsEmpty() && !edName->text().trimmed().isEmpty());
}

void TFundsGroupChangedDlg::AskParams(TKvorCreateStruct *P)
{
    TFundsItemCreateStruct *record = FundsRecord(P, "TFundsGroupChangedDlg.PostProcess");
    record->ItemName = edName->text().trimmed();
    record->ItemOptions = FItemOptions;
}

// ---- object edit ---------------------------------------------------------------------------------

TFundsChangedDlg::TFundsChangedDlg(QWidget *parent) : TCustomFundsChangedDlg(parent)
{
    setWindowTitle(u"Изменение характеристик объекта"_s);
    pnTop = new QFrame(pnMain);
    pnTop->setObjectName(u"pnTop"_s);
    // The group is shown, not edited: no field for a mnemonic to reach.
    Label2 = new QLabel(u"Группа:"_s);
    paGroup = new QLabel;
    paGroup->setObjectName(u"paGroup"_s);
    paGroup->setMinimumWidth(320);
    PaintInfoBackground(paGroup);
    {
        auto *l = new QHBoxLayout(pnTop);
        l->setContentsMargins(0, 0, 0, 0);
        Label2->setParent(pnTop);
        paGroup->setParent(pnTop);
        l->addWidget(Label2);
        l->addWidget(paGroup, 1);
    }
    pnTop->setEnabled(false);

    auto *nameLabel = new QLabel(u"&Название объекта:"_s, pnMain);
    edName = new QLineEdit(pnMain);
    edName->setObjectName(u"edName"_s);
    edName->setMaxLength(kMaxNameLength);
    nameLabel->setBuddy(edName);

    pnLand = new QFrame(pnMain);
    pnLand->setObjectName(u"pnLand"_s);
    Label1 = new QLabel(u"Кадастровая  стоимость:"_s);
    edLand = new TNumInp;
    edLand->setObjectName(u"edLand"_s);
    edLand->SetDatatype(TDataType::dtExtended);
    edLand->SetNumericType(ntFixed);
    // The three decimals match the rounding in MaxLandValue, so the two have to change together.
    edLand->SetDecimals(3);
    edLand->SetDigits(21);
    edLand->SetMin(0);
    Label3 = new QLabel(u"Наступление права собственности с:"_s);
    cbLandDate = new QComboBox;
    cbLandDate->setObjectName(u"cbLandDate"_s);
    cbLandDate->setMaxVisibleItems(5);
    {
        auto *l = new QVBoxLayout(pnLand);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Row(pnLand, {Label1, edLand}));
        l->addWidget(Row(pnLand, {Label3, cbLandDate}));
    }

    pnPeriodUsed = new QFrame(pnMain);
    pnPeriodUsed->setObjectName(u"pnPeriodUsed"_s);
    Label4 = new QLabel(u"Срок полезного использования:"_s);
    seYears = new QSpinBox;
    seYears->setObjectName(u"seYears"_s);
    // No years is allowed for a life of some months only.
    seYears->setRange(0, 999);
    // This is the life proposed for a new object, since AssignParams leaves the boxes alone when
    // the record's period is 0. It is set before the signals are connected and agrees with the
    // captions given here.
    seYears->setValue(1);
    lbYear = new QLabel(u"год"_s);
    lbYear->setObjectName(u"lbYear"_s);
    seMonths = new QSpinBox;
    seMonths->setObjectName(u"seMonths"_s);
    // Twelve months make a year in the other box, so the remainder stops at 11.
    seMonths->setRange(0, 11);
    lbMonth = new QLabel(u"месяцев"_s);
    lbMonth->setObjectName(u"lbMonth"_s);
    {
        auto *l = new QVBoxLayout(pnPeriodUsed);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Label4);
        l->addWidget(Row(pnPeriodUsed, {seYears, lbYear, seMonths, lbMonth}));
    }

    cbSale = new QCheckBox(u"&Реализация объекта"_s, pnMain);
    cbSale->setObjectName(u"cbSale"_s);

    auto *layout = new QVBoxLayout(pnMain);
    layout->addWidget(pnTop);
    layout->addWidget(nameLabel);
    layout->addWidget(edName);
    layout->addWidget(pnLand);
    layout->addWidget(pnPeriodUsed);
    layout->addWidget(gbObjUsed);
    layout->addWidget(cbSale);

    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(seYears, &QSpinBox::valueChanged, this, [this](int Value) {
        lbYear->setText(YearsLabel(Value));
        UpdateOkButton();
    });
    connect(seMonths, &QSpinBox::valueChanged, this, [this](int Value) {
        lbMonth->setText(MonthsLabel(Value));
        UpdateOkButton();
    });
    FitHeight();
}

// The factor between stored and displayed money. With a scale of 1000, a stored 5,000,000 is shown
// as 5,000 and AskParams multiplies it back. It is used as a divisor, so an unusable scale or a
// missing project gives 1.
double TFundsChangedDlg::DisplayScale()
{
    const double scale = Project() ? Project()->DoGetScaleValue() : 1.0;
    return scale > 0 && std::isfinite(scale) ? scale : 1.0;
}

void TFundsChangedDlg::MasterChanged()
{
    TKvorItem *item = Master();
    if (!item)
        return;
    // For an insert the master is the group itself, for an edit it is a row whose parent is the
    // group. Either way the group's options decide which usage boxes can be changed.
    TKvorItem *group = item->FlagSet(kFundsGroupRow) ? item : item->GetParent();
    if (!group)
        return;
    TFundsItemCreateStruct params;
    KvorInitFundsItemCreateStruct(&params);
    group->AskParam(&params);
    cbMainWork->setEnabled(params.ItemOptions.Contains(pioMainWork));
    cbOtherWork->setEnabled(UsesOtherActivity(params.ItemOptions));
    paGroup->setText(u" "_s + group->GetName());
    if (!cbSale->isHidden())
        cbSale->setEnabled(item->FlagSet(kFundsFixedAsset));
}

void TFundsChangedDlg::FillLandDates(int Index)
{
    cbLandDate->clear();
    // The blank first entry means no date and shifts the periods so that entry i is period i,
    // which AskParams relies on when it turns the index into a date.
    cbLandDate->addItem(QString());
    TKvorObject *project = Project();
    if (project)
        for (int i = 1; i <= project->GetRange(); ++i)
            cbLandDate->addItem(GetPeriodCaption(project->GetTimeType(), false, project->GetDate(i)));
    const bool group = Master() && Master()->FlagSet(kFundsGroupRow);
    // A new object under a group starts at the first period. Otherwise the index is clamped to the
    // list: with 12 periods there are 13 entries, and an index of 20 selects entry 12.
    cbLandDate->setCurrentIndex(group ? 1 : std::clamp(Index, 0, cbLandDate->count() - 1));
}

void TFundsChangedDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    KVOR_ASSERT(item && Project(), "TFundsChangedDlg.PreProcess");
    TCustomFundsChangedDlg::AssignParams(P, Arg);
    TFundsItemCreateStruct *record = FundsRecord(P, "TFundsChangedDlg.PreProcess");
    SetMaster(item);
    // MasterChanged of the insert dialogs puts a proposed name in the field, so SetMaster has to
    // come first. The record's name is used only when the field is still empty, as it is for an
    // edit.
    if (edName->text().isEmpty())
        edName->setText(record->ItemName);
    if (item->FlagSet(kFundsLand)) {
        // A zero date selects the blank entry, and so does a date for which the project returns a
        // negative index.
        const int index = record->ItemIDate == 0 ? 0 : Project()->IndexOfDate(record->ItemIDate);
        FillLandDates(std::max(index, 0));
        // The limit depends on the project's scale and so cannot be set in the constructor. On an
        // insert the item is the group, and the cost field is left without a loaded value.
        edLand->SetMax(MaxLandValue(DisplayScale()));
        if (!item->FlagSet(kFundsGroupRow))
            edLand->SetValue(record->ItemLandCost.ToLongDouble() / DisplayScale());
        pnPeriodUsed->setEnabled(false);
        pnPeriodUsed->hide();
    } else {
        pnLand->setEnabled(false);
        pnLand->hide();
        // The stored life exactly, also when it is shorter than a year.
        if (record->ItemPeriod > 0) {
            // A period of 30 months is shown as 2 and 6, one of 8 months as 0 and 8; AskParams
            // joins them again as years * 12 + months.
            seYears->setValue(record->ItemPeriod / 12);
            seMonths->setValue(record->ItemPeriod % 12);
        }
    }
    TCalcType kind = Project()->GetEntType();
    // Sale is offered only for rows flagged kFundsFixedAsset that are not land, in a project whose
    // type is not etOTHER.
    if (kind == etOTHER || item->FlagSet(kFundsLand) || !item->FlagSet(kFundsFixedAsset)) {
        cbSale->setEnabled(false);
        cbSale->hide();
    }
    // The sale flag moves from the option set to its box, because left in the set it would pass
    // for a usage and enable OK with both usage boxes empty. A hidden box keeps its tick, so
    // AskParams restores the flag even when sale is not offered.
    if (FItemOptions.Contains(pioForSale)) {
        cbSale->setChecked(true);
        FItemOptions.Exclude(pioForSale);
    }
    // setValue sends no signal when the number stays the same, so the captions are set here
    // whatever the record held.
    lbYear->setText(YearsLabel(seYears->value()));
    lbMonth->setText(MonthsLabel(seMonths->value()));
    FitHeight();
    UpdateOkButton();
}

void TFundsChangedDlg::UpdateOkButton()
{
    bool ok = !edName->text().trimmed().isEmpty() && !FItemOptions.IsEmpty();
    // The period counts only when its panel is in use, and 0 years with 0 months is refused.
    // isHidden reports the explicit hide; isVisible would be false for any panel until the dialog
    // itself is shown.
    if (!pnPeriodUsed->isHidden())
        ok = ok && seYears->value() * 12 + seMonths->value() > 0;
    btnOk->setEnabled(ok);
}

void TFundsChangedDlg::AskParams(TKvorCreateStruct *P)
{
    TFundsItemCreateStruct *record = FundsRecord(P, "TFundsChangedDlg.PostProcess");
    record->ItemName = edName->text().trimmed();
    record->ItemOptions = FItemOptions;
    if (Master() && Master()->FlagSet(kFundsLand)) {
        // The clamp keeps the product within qint64, as converting a larger value would be
        // undefined. The amount is rounded to whole money units first and to a whole raw value
        // after scaling: at a scale of 1000, a typed 12.5 is stored as 12,500.
        const long double typed = std::clamp(edLand->Value(), 0.0L, MaxLandValue(DisplayScale()));
        const long double raw = std::nearbyint(DisplayScale() * std::nearbyint(typed * Currency::kScale));
        record->ItemLandCost = Currency::FromRaw(qint64(raw));
        const int index = cbLandDate->currentIndex();
        record->ItemIDate = cbLandDate->isEnabled() && index > 0 && Project() ? Project()->GetDate(index) : 0.0;
    } else {
        record->ItemPeriod = seYears->value() * 12 + seMonths->value();
    }
    if (cbSale->isChecked())
        record->ItemOptions.Include(pioForSale);
}

TOldFundsChangedDlg::TOldFundsChangedDlg(QWidget *parent) : TFundsChangedDlg(parent)
{
    // Apart from greying the list, this makes AskParams store a zero date, since it reads the
    // index only from an enabled list.
    cbLandDate->setEnabled(false);
}

// ---- insert dialogs ------------------------------------------------------------------------------

QString ProposedFundsName(TKvorItem *Parent)
{
    if (!Parent)
        return QString();
    if (Parent->FlagSet(kFundsLand))
        return u"Земельный участок"_s;
    // The group prefix is replaced and the next number added: "Группа объектов X" with three rows
    // gives "Объект X 4". A name without the prefix is kept whole and just gets the number.
    QString name = Parent->GetName();
    const QString prefix = u"Группа объектов"_s;
    if (name.startsWith(prefix))
        name = u"Объект"_s + name.mid(prefix.size());
    return u"%1 %2"_s.arg(name).arg(Parent->GetCount() + 1);
}

TInsertOldFundsDlg::TInsertOldFundsDlg(QWidget *parent) : TOldFundsChangedDlg(parent)
{
    setWindowTitle(u"Добавление статьи ОС"_s);
}

void TInsertOldFundsDlg::MasterChanged()
{
    TOldFundsChangedDlg::MasterChanged();
    edName->setText(ProposedFundsName(Master()));
}

// Works like TInsertOldFundsDlg, but on the base class that fills the list of land dates and
// leaves it enabled.
TInsertNewFundsDlg::TInsertNewFundsDlg(QWidget *parent) : TFundsChangedDlg(parent)
{
    setWindowTitle(u"Добавление статьи ОС"_s);
}

void TInsertNewFundsDlg::MasterChanged()
{
    TFundsChangedDlg::MasterChanged();
    edName->setText(ProposedFundsName(Master()));
}

// ---- routines ------------------------------------------------------------------------------------

namespace {

// Item supplies the project and must not be null. Arg travels as void * and is cast back unchecked
// by the dialog: TFundsGroupChangedDlg expects a TItemOptions, the other dialogs a TKvorItem.
template <class Dialog>
bool RunFundsDialog(TFundsItemCreateStruct *P, TKvorItem *Item, void *Arg)
{
    auto dialog = std::make_unique<Dialog>(QApplication::activeWindow());
    // The project has to be set before Execute, because AssignParams of the object dialogs asserts
    // it and takes the scale and the dates from it.
    dialog->SetProject(Item->GetProject());
    return dialog->Execute(P, Arg);
}

// The edit of a row held at the start or of a new asset: a changed useful
// life of a row that has depreciation already asks first.
template <class Dialog>
bool EditFunds(TKvorItem *Item, bool HasDepreciation)
{
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    Item->AskParam(&record);
    // The dialog writes into the same record, so the old period is saved first for the comparison
    // below.
    const int period = record.ItemPeriod;
    if (!RunFundsDialog<Dialog>(&record, Item, Item))
        return false;
    if (record.ItemPeriod != period && HasDepreciation &&
        AskWarningOkCancel(
            u"Период использования объекта \"%1\" изменен. Это приведет к пересчету ставок амортизации и величины "
            u"амортизационных отчислений. Ранее занесенные данные по амортизации, если они были введены вручную, "
            u"будут потеряны. Продолжить?"_s.arg(record.ItemName)) != mrOk)
        return false;
    // The row is changed here and nowhere earlier, so cancelling the dialog or the warning drops
    // every edit, the name and the usages included.
    Item->CreateParam(&record);
    return true;
}

} // namespace

bool KvorInsertFunds(TFundsItemCreateStruct *P, TKvorItem *Parent)
{
    KVOR_ASSERT(Parent, "KvorInsertFunds");
    return RunFundsDialog<TFundsGroupInsertDlg>(P, Parent, Parent);
}

bool KvorInsertOldFunds(TFundsItemCreateStruct *P, TKvorItem *Parent)
{
    KVOR_ASSERT(Parent, "KvorInsertOldFunds");
    return RunFundsDialog<TInsertOldFundsDlg>(P, Parent, Parent);
}

bool KvorInsertNewFunds(TFundsItemCreateStruct *P, TKvorItem *Parent)
{
    KVOR_ASSERT(Parent, "KvorInsertNewFunds");
    return RunFundsDialog<TInsertNewFundsDlg>(P, Parent, Parent);
}

bool KvorInsertFundsItem(TFundsItemCreateStruct *P, TKvorItem *Parent)
{
    KVOR_ASSERT(Parent && P, "KvorInsertFundsItem");
    // This test comes first, so under a system row a group is added whatever group number the
    // record holds.
    if (Parent->FlagSet(kFundsSystem))
        return KvorInsertFunds(P, Parent);
    if (P->ItemGroupNo == kFundsGroup)
        return KvorInsertOldFunds(P, Parent);
    return KvorInsertNewFunds(P, Parent);
}

bool KvorRenameFunds(TKvorItem *Item)
{
    KVOR_ASSERT(Item, "KvorRenameFunds");
    if (Item->FlagSet(kFundsGroupRow)) {
        // The union of the usages of the group's rows.
        TItemOptions used;
        for (int i = 0; i < Item->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i))) {
                // Each row is read into a freshly initialised record, so no option of one row can
                // be counted for the next.
                TFundsItemCreateStruct scratch;
                KvorInitFundsItemCreateStruct(&scratch);
                child->AskParam(&scratch);
                used = used + scratch.ItemOptions;
            }
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        Item->AskParam(&record);
        if (!RunFundsDialog<TFundsGroupChangedDlg>(&record, Item, &used))
            return false;
        Item->CreateParam(&record);
        return true;
    }
    const qint16 group = Item->GetGroupNo();
    // Group number 0 is handled like kFundsGroup, as a row held at the start. The two kinds also
    // differ in how they detect earlier depreciation: this one asks GetInfo, the other looks at
    // the first period's data.
    if (group != kFundsGroup && group != 0) {
        double inService = 0;
        Item->GetInfo(TInfoDst(&inService), 315, 0, 0);
        return EditFunds<TFundsChangedDlg>(Item, inService > 0);
    }
    // With an empty range nothing is read and first stays equal to Currency(), so the change of
    // period goes through without the warning.
    Currency first;
    if (Item->GetRange() >= 1)
        Item->GetData(first, 1, 0);
    return EditFunds<TOldFundsChangedDlg>(Item, first > Currency());
}
