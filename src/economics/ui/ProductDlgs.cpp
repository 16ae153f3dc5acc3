/*
 * Builds the tabbed dialog for the properties of a product and runs it for renaming or inserting
 * one. Values travel in a TProductItemCreateStruct: AssignParams prepares the controls, AskParams
 * writes them back, and GetEntType decides between the agricultural dialog and the general ones.
 * FItemOptions carries the option bits in between, and derived dialogs put the product kind into
 * it before the base fills the record. The master, the parent row in use, decides what is
 * inherited or locked. In a rename the unit change is settled first, and only then is the record
 * filled and handed to the item.
 */
#include "economics/ui/ProductDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "shell/UnitsGuideDrvs.h"
#include "shell/UnitLists.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLocale>

#include <cmath>

namespace {

constexpr int kProductHelpContext = 70652;

// A total row gets a fixed caption in these dialogs instead of its own name, and new products do
// not take over its unit.
bool IsTotal(TKvorItem *Item)
{
    return Item && Item->FlagSet(kFlagTotal);
}

// Radio buttons of one group box are exclusive by themselves; a box whose
// buttons must all be clear can only be cleared with the exclusivity off.
void Uncheck(QRadioButton *Button)
{
    Button->setAutoExclusive(false);
    Button->setChecked(false);
    Button->setAutoExclusive(true);
}

} // namespace

// ---- TCustomProdDialog ----------------------------------------------------------------------------

TCustomProdDialog::TCustomProdDialog(QWidget *parent) : TCustomChangedDialog(parent)
{
    setWindowTitle(QStringLiteral("Изменение характеристик продукции"));
    lbName->hide();
    setFixedSize(470, 340);
    auto *mainLayout = new QVBoxLayout(pnMain);
    mainLayout->setContentsMargins(6, 6, 6, 0);
    pcMain = NamedWidget(new QTabWidget(pnMain), "pcMain");
    mainLayout->addWidget(pcMain);

    // Page 1: general properties.
    tsGeneral = NamedWidget(new QWidget, "tsGeneral");
    auto *general = new QVBoxLayout(tsGeneral);
    auto *nameLabel = new QLabel(QStringLiteral("&Название продукции :"), tsGeneral);
    edName = NamedWidget(new QLineEdit(tsGeneral), "edName");
    edName->setMaxLength(79);
    nameLabel->setBuddy(edName);
    general->addWidget(nameLabel);
    general->addWidget(edName);
    auto *unitRow = new QHBoxLayout;
    ceUnit = NamedWidget(new QLineEdit(tsGeneral), "ceUnit");
    // The field only displays the unit. The code behind it is FUnitTag, which ShowUnit keeps in
    // step with the text.
    ceUnit->setReadOnly(true);
    ceUnitButton = NamedWidget(new QToolButton(tsGeneral), "ceUnitButton");
    ceUnitButton->setText(QStringLiteral("..."));
    ceUnitButton->setToolTip(QStringLiteral("Выбор единицы измерения"));
    unitRow->addWidget(new QLabel(QStringLiteral("Единица измерения :"), tsGeneral));
    unitRow->addWidget(ceUnit, 1);
    unitRow->addWidget(ceUnitButton);
    general->addLayout(unitRow);
    auto *ndsRow = new QHBoxLayout;
    lbNDS = new QLabel(QStringLiteral("Ставка Н&ДС, % :"), tsGeneral);
    seNDS = NamedWidget(new QDoubleSpinBox(tsGeneral), "seNDS");
    // With one decimal place AskParams stores steps of 0.1 percent: 10.5 becomes the raw value
    // 105000.
    seNDS->setDecimals(1);
    // Decimals with a comma, as the grids show them.
    seNDS->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    seNDS->setRange(0, 100);
    lbNDS->setBuddy(seNDS);
    cbExcise = NamedWidget(new QCheckBox(QStringLiteral("&Облагается акцизами"), tsGeneral), "cbExcise");
    ndsRow->addWidget(lbNDS);
    ndsRow->addWidget(seNDS);
    ndsRow->addStretch(1);
    ndsRow->addWidget(cbExcise);
    general->addLayout(ndsRow);
    // The choice of a parent matters for insertion only; UpdateExecute hides this panel.
    pnInsert = NamedWidget(new QFrame(tsGeneral), "pnInsert");
    auto *insertRow = new QHBoxLayout(pnInsert);
    insertRow->setContentsMargins(0, 0, 0, 0);
    auto *mastersLabel = new QLabel(QStringLiteral("&Вставить в статью :"), pnInsert);
    cbMasters = NamedWidget(new QComboBox(pnInsert), "cbMasters");
    mastersLabel->setBuddy(cbMasters);
    insertRow->addWidget(mastersLabel);
    insertRow->addWidget(cbMasters, 1);
    general->addWidget(pnInsert);
    general->addStretch(1);
    pcMain->addTab(tsGeneral, QStringLiteral("Общие характеристики"));

    // Page 2: use inside the enterprise and work in progress.
    tsUsage = NamedWidget(new QWidget, "tsUsage");
    auto *usage = new QVBoxLayout(tsUsage);
    gbOwnProduct = new QGroupBox(QStringLiteral("  &Использование "), tsUsage);
    auto *own = new QVBoxLayout(gbOwnProduct);
    cbOwnProduct = NamedWidget(new QCheckBox(QStringLiteral("Использование в качестве "), gbOwnProduct), "cbOwnProduct");
    rbAsMaterial = NamedWidget(new QRadioButton(QStringLiteral("сырья/материалов в собственном производстве"), gbOwnProduct),
                         "rbAsMaterial");
    rbAsSemiFinishedProduct =
        NamedWidget(new QRadioButton(QStringLiteral("полуфабриката"), gbOwnProduct), "rbAsSemiFinishedProduct");
    own->addWidget(cbOwnProduct);
    own->addWidget(rbAsMaterial);
    own->addWidget(rbAsSemiFinishedProduct);
    usage->addWidget(gbOwnProduct);
    gbNZP = new QGroupBox(QStringLiteral("  &Незавершенное производство "), tsUsage);
    auto *nzp = new QVBoxLayout(gbNZP);
    cbNZP = NamedWidget(new QCheckBox(QStringLiteral("Планирование незавершенного производства"), gbNZP), "cbNZP");
    rbByPercent =
        NamedWidget(new QRadioButton(QStringLiteral("в процентах от затрат периода + НЗП на начало"), gbNZP), "rbByPercent");
    rbByNorm =
        NamedWidget(new QRadioButton(QStringLiteral("с учетом норм расхода на готовую продукцию"), gbNZP), "rbByNorm");
    nzp->addWidget(cbNZP);
    nzp->addWidget(rbByPercent);
    nzp->addWidget(rbByNorm);
    usage->addWidget(gbNZP);
    rbgNZPMethod = NamedWidget(new TRadioGroup(QStringLiteral(" Способ учета затрат в незавершенном производстве "),
                                         {QStringLiteral("- по прямым материальным затратам"),
                                          QStringLiteral("- по всем прямым затратам"),
                                          QStringLiteral("- по производственной себестоимости")},
                                         tsUsage),
                         "rbgNZPMethod");
    rbgNZPMethod->setEnabled(false);
    usage->addWidget(rbgNZPMethod);
    pcMain->addTab(tsUsage, QStringLiteral("Использование и НЗП"));

    // FormCreate.
    FUnitCode = -1;
    // Raw currency values count ten-thousandths, so 180000 is the 18 shown in the field. The two
    // must agree, because MasterChanged takes a difference between them as a rate typed by the
    // user.
    FNDSRate = Currency::FromRaw(180000);
    seNDS->setValue(18);
    // These two remember which radio button to check when the check box above it is ticked.
    FOwnProductRB = rbAsMaterial;
    FNZPRB = rbByPercent;
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{rbAsMaterial, rbAsSemiFinishedProduct,
                                                                       rbByPercent, rbByNorm})
        b->setEnabled(false);
    ShowUnit(-1);
    pcMain->setCurrentIndex(0);

    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(seNDS, &QDoubleSpinBox::valueChanged, this, [this] { UpdateOkButton(); });
    connect(ceUnitButton, &QToolButton::clicked, this, [this] { ceUnitButtonClick(); });
    // activated is emitted for user actions only, so FillParentList has to call SetMaster itself
    // after it sets the index.
    connect(cbMasters, &QComboBox::activated, this, [this](int Index) {
        auto *item = static_cast<TKvorItem *>(cbMasters->itemData(Index).value<void *>());
        KVOR_ASSERT(item, "TInsertProdDialog.cbMastersChange");
        SetMaster(item);
    });
    // setChecked does not emit clicked, so code that sets this box must call cbOwnProductClick
    // afterwards, as AssignUsage does. The radio buttons use toggled and react to changes from
    // code as well.
    connect(cbOwnProduct, &QCheckBox::clicked, this, [this] { cbOwnProductClick(); });
    connect(rbAsMaterial, &QRadioButton::toggled, this, [this] { OwnProductTypeChanged(rbAsMaterial); });
    connect(rbAsSemiFinishedProduct, &QRadioButton::toggled, this,
            [this] { OwnProductTypeChanged(rbAsSemiFinishedProduct); });
    connect(cbNZP, &QCheckBox::clicked, this, [this] { cbNZPClick(); });
    for (QRadioButton *b : {rbByPercent, rbByNorm})
        connect(b, &QRadioButton::toggled, this, [this, b] {
            // A change of choice toggles two buttons. Only the one now checked is remembered, so
            // clearing both keeps the last choice.
            if (b->isChecked())
                FNZPRB = b;
        });
}

TProductItemCreateStruct TCustomProdDialog::RecordOf(TKvorItem *Item)
{
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    if (Item)
        Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    return record;
}

// Corrects Code while building the text: a positive code that neither Def nor the guide knows is
// set to -1. Def saves the lookup when it describes the same code.
QString UnitBoxText(int &Code, const TUnitDef *Def)
{
    if (Code > 0) {
        TUnitDef unit;
        bool known = false;
        if (Def && Def->Code == Code) {
            unit = *Def;
            known = true;
        } else if (TUnitsGuideDrv *guide = CurrentUnitsDriver()) {
            unit.Code = Code;
            known = guide->GetInfoForUnit(unit);
        }
        if (known)
            return QStringLiteral("%1 (%2)").arg(unit.Title, unit.ShortTitle);
        Code = -1;
    }
    return QStringLiteral(" --- не определена ---");
}

void TCustomProdDialog::ShowUnit(int Code, const TUnitDef *Def)
{
    // UnitBoxText takes Code by reference and may reset it, so FUnitTag has to be stored after
    // this call. An unknown unit is then kept as -1.
    ceUnit->setText(UnitBoxText(Code, Def));
    FUnitTag = Code;
}

void TCustomProdDialog::ceUnitButtonClick()
{
    TUnitsGuideDrv *guide = CurrentUnitsDriver();
    if (!guide)
        return;
    TUnitDef unit;
    unit.Code = FUnitTag;
    // Picking the same unit again changes nothing. FUnitCode is left alone here: it keeps the unit
    // the row came with, and ApplyUnitChange compares the new one against it.
    if (guide->SelectUnitData(unit, FChangingUnitCode) && unit.Code != FUnitTag) {
        ShowUnit(unit.Code, &unit);
        UpdateOkButton();
    }
}

// A name made of blanks counts as empty, since AskParams trims it before storing.
void TCustomProdDialog::UpdateOkButton()
{
    btnOk->setEnabled(!edName->text().trimmed().isEmpty());
}

// Loads the dialog for one run. For an insertion Arg is the row the command starts from, and the
// parent list is built around it. For an update Arg is the edited row, and its parent becomes the
// master. The project has to be set beforehand.
void TCustomProdDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    SetHelpContext(kProductHelpContext);
    KVOR_ASSERT(item, "TCustomProdDialog.PreProcess");
    KVOR_ASSERT(Project(), "TCustomProdDialog.PreProcess");
    FGainSt = dynamic_cast<TKvorItem *>(item->GetGainItem());
    FChangingUnitCode = 0;
    auto *record = CreateStructAs<TProductItemCreateStruct>(P);
    FRecord = record;
    if (!FIsUpdating) {
        FillParentList(item, record ? record->ItemIdentNo : qint16(-1));
    } else if (record) {
        AssignStruct(record);
        // The order matters: AssignUsage looks at whether the excise box is enabled, and that is
        // decided in MasterChanged from the parent's options.
        SetMaster(item->GetParent());
        AssignUsage(record, item);
    }
    // A row without a parent, or an update without a record, has no master yet; the item itself
    // takes that place.
    if (!Master())
        SetMaster(item);
    UpdateOkButton();
}

// Offers the item as parent and, when Ident is the item's own number, the item's parent too. The
// last entry is preselected, so with both in the list the new product becomes a sibling by
// default, otherwise a child. Without a record the caller passes -1.
void TCustomProdDialog::FillParentList(TKvorItem *Item, qint16 Ident)
{
    KVOR_ASSERT(Item, "TCustomProdDialog.FillParentList");
    cbMasters->clear();
    auto add = [this](TKvorItem *I) {
        cbMasters->addItem(IsTotal(I) ? QStringLiteral("Продукция, всего") : I->GetName(),
                           QVariant::fromValue(static_cast<void *>(I)));
    };
    add(Item);
    if (Item->GetIdentNo() == Ident && Item->GetParent())
        add(Item->GetParent());
    cbMasters->setCurrentIndex(cbMasters->count() - 1);
    SetMaster(static_cast<TKvorItem *>(cbMasters->currentData().value<void *>()));
}

// The excise bit is moved out of FItemOptions into the check box; AskParams puts it back if the
// box is ticked. FUnitCode keeps the loaded unit for the later comparison.
void TCustomProdDialog::AssignStruct(TProductItemCreateStruct *P)
{
    FItemName = P->ItemName;
    edName->setText(FItemName);
    FUnitCode = P->ItemUnitCode;
    ShowUnit(FUnitCode);
    FNDSRate = P->ItemNDSRate;
    seNDS->setValue(FNDSRate.ToDouble());
    FItemOptions = P->ItemOptions;
    if (FItemOptions.Contains(pioExcised)) {
        cbExcise->setChecked(true);
        FItemOptions.Exclude(pioExcised);
    }
}

void TCustomProdDialog::AssignUsage(TProductItemCreateStruct *P, TKvorItem *Item)
{
    const bool asMaterial = P->ItemFlags.Contains(efPRODUCTASMATERIAL);
    const bool asSemi = P->ItemFlags.Contains(efSEMIPRODUCT);
    cbOwnProduct->setChecked(asMaterial || asSemi);
    cbOwnProductClick();
    if (cbOwnProduct->isChecked()) {
        // cbOwnProductClick has already checked the remembered button. Setting the checked button
        // of an exclusive group to false has no effect, so it is the call with true that moves the
        // choice to what the record asks for.
        rbAsMaterial->setChecked(asMaterial);
        rbAsSemiFinishedProduct->setChecked(asSemi);
    }
    // Kept as the mode before editing; done() compares the user's choice with it.
    FOwnProductMode = Item ? Item->GetOwnProductMode() : opmNONE;
    cbNZP->setChecked(P->ItemFlags.Contains(efNZP));
    cbNZPClick();
    if (cbNZP->isChecked())
        (P->ItemFlags.Contains(efNZPBYPERCENT) ? rbByPercent : rbByNorm)->setChecked(true);
    // The group is enabled by now if work in progress is planned or the use is semi-finished. The
    // handlers may have shown an older FNZPMethod, so the record's method is put in here. Methods
    // count from 1 and entries from 0: method 3 checks entry 2, and -1 clears the group.
    if (rbgNZPMethod->isEnabled()) {
        FNZPMethod = P->ItemNZPMethod;
        rbgNZPMethod->SetItemIndex(int(FNZPMethod) - 1);
    } else {
        rbgNZPMethod->SetItemIndex(-1);
    }
    // One tick cannot express children that disagree on excise, so the box is locked for such a
    // group. With children yes, yes, no the loop stops at the third.
    if (FIsUpdating && cbExcise->isEnabled() && Item && Item->GetCount() > 0) {
        bool first = true, excised = false;
        for (int i = 0; i < Item->GetCount(); ++i) {
            const TProductItemCreateStruct child = RecordOf(Item->GetChildren(i));
            const bool e = child.ItemOptions.Contains(pioExcised);
            if (first) {
                excised = e;
                first = false;
            } else if (e != excised) {
                cbExcise->setEnabled(false);
                break;
            }
        }
    }
}

// Adapts the controls to the current master. An update only locks what the parent fixes; an
// insertion also takes over the parent's rate, options and usage as starting values.
void TCustomProdDialog::MasterChanged()
{
    TKvorItem *master = Master();
    if (!master)
        return;
    TProductItemCreateStruct record = RecordOf(master);
    // A box that was hidden on purpose, as TAgroProdDialog does, must not be enabled again here.
    if (cbExcise->isVisible() || !cbExcise->isHidden())
        cbExcise->setEnabled(!record.ItemOptions.Contains(pioExcised));
    // A parent with a unit fixes it for its children: code 5 there switches the field and the
    // button off, while 0 or -1 leaves the choice open.
    ceUnit->setEnabled(record.ItemUnitCode < 1);
    ceUnitButton->setEnabled(ceUnit->isEnabled());
    if (!FIsUpdating) {
        const double shown = seNDS->value();
        // The parent's rate is taken only while the field still shows FNDSRate. With 18 in both
        // and 10 at the parent the field becomes 10; if the user has typed 20, it stays 20. The 1
        // is added on both sides because qFuzzyCompare does not work for values at zero.
        if (record.ItemNDSRate != FNDSRate && qFuzzyCompare(shown + 1, FNDSRate.ToDouble() + 1)) {
            FNDSRate = record.ItemNDSRate;
            seNDS->setValue(FNDSRate.ToDouble());
        }
        FItemOptions = record.ItemOptions;
        cbExcise->setChecked(FItemOptions.Contains(pioExcised));
        FItemOptions.Exclude(pioExcised);
        AssignUsage(&record, master);
    }
}

// Replaces the name only while the field still holds the last proposal, so a name typed by the
// user survives a change of parent. Below a parent A with two children the first try is A 3; if a
// child already has that name, the number goes to 4 and the children are compared again from the
// start.
void TCustomProdDialog::ProposeName()
{
    TKvorItem *master = Master();
    if (!master || edName->text() != FItemName)
        return;
    const QString base = IsTotal(master) ? QStringLiteral("Продукция") : master->GetName();
    int n = master->GetCount() + 1;
    FItemName = QStringLiteral("%1 %2").arg(base).arg(n);
    for (int i = 0; i < master->GetCount(); ++i)
        if (TKvorItem *child = master->GetChildren(i); child && child->GetName() == FItemName) {
            FItemName = QStringLiteral("%1 %2").arg(base).arg(++n);
            i = -1;   // a new name is checked against every child again
        }
    edName->setText(FItemName);
    UpdateOkButton();
}

void TCustomProdDialog::AskParams(TKvorCreateStruct *P)
{
    auto *record = CreateStructAs<TProductItemCreateStruct>(P);
    if (!record)
        return;
    record->ItemName = edName->text().trimmed();
    // These four flags are rebuilt from the controls; the other flags of the record pass through
    // unchanged.
    for (TEcoFlag f : {efNZP, efNZPBYPERCENT, efPRODUCTASMATERIAL, efSEMIPRODUCT})
        record->ItemFlags.Exclude(f);
    if (cbOwnProduct->isChecked()) {
        if (rbAsMaterial->isChecked()) {
            record->ItemFlags.Include(efPRODUCTASMATERIAL);
        } else if (rbAsSemiFinishedProduct->isChecked()) {
            record->ItemFlags.Include(efSEMIPRODUCT);
            // Semi-finished use gets a norm method here if the record has none; one that is
            // already set is kept.
            if (record->ItemNormMethod == veNONE)
                record->ItemNormMethod = meFORUNIT;
        }
    }
    if (cbNZP->isChecked()) {
        record->ItemFlags.Include(efNZP);
        if (rbByPercent->isChecked())
            record->ItemFlags.Include(efNZPBYPERCENT);
    }
    // Turns the entry back into a method: entry 0 becomes 1, and a cleared group with index -1
    // becomes 0.
    record->ItemNZPMethod = TNZPMethod(rbgNZPMethod->ItemIndex() + 1);
    // A clear box needs no Exclude, because the bit was taken out of FItemOptions when the options
    // were loaded.
    if (cbExcise->isChecked())
        FItemOptions.Include(pioExcised);
    record->ItemOptions = FItemOptions;
    // Rounded rather than cut, since a fraction such as 10.1 is not exact in binary and its
    // product could otherwise end up one below 101000.
    record->ItemNDSRate = Currency::FromRaw(qint64(std::llround(seNDS->value() * 10000)));
    record->ItemUnitCode = qint16(FUnitTag);
}

// Returning without the base call keeps the dialog open, which is how a refused warning leads back
// to editing. The questions are skipped when the usage page was removed: removeTab does not delete
// the page, but indexOf then gives -1.
void TCustomProdDialog::done(int Result)
{
    if (Result == QDialog::Accepted && pcMain->indexOf(tsUsage) >= 0) {
        const TOwnProductMode chosen = !cbOwnProduct->isChecked()         ? opmNONE
                                       : rbAsMaterial->isChecked()        ? opmASMATERIAL
                                       : rbAsSemiFinishedProduct->isChecked() ? opmSEMIPRODUCT
                                                                          : opmNONE;
        // Asked only when an existing product already had a use and it changes. Starting from
        // opmNONE there is no earlier use to give up.
        if (chosen != FOwnProductMode && FIsUpdating && FOwnProductMode != opmNONE &&
            ShowMessageDialog(QStringLiteral("Изменение способа использования продукции может привести к потере "
                                             "ранее введенных данных. Продолжить?"),
                              mdtWarning, {mdbOK, mdbCancel}) == mrCancel)
            return;
        FOwnProductMode = chosen;
        if (FIsUpdating && chosen == opmSEMIPRODUCT && rbgNZPMethod->ItemIndex() == 0 && FNZPMethod != nzpMATRES &&
            ShowMessageDialog(QStringLiteral("Изменение способа учета затрат в незавершенном производстве может "
                                             "привести к потере данных по затратам на оплату труда и прочим "
                                             "переменным затратам, ранее введенных для данного вида продукции. "
                                             "Продолжить?"),
                              mdtWarning, {mdbOK, mdbCancel}) == mrCancel)
            return;
    }
    TCustomChangedDialog::done(Result);
}

// Settles a changed unit with the user and hands it to the item; false means Cancel, and the item
// is untouched. A question comes up only when both codes are at least 1. If either is undefined,
// the new unit is set at once without conversion.
bool ApplyUnitChange(TKvorItem *Item, const QString &Name, int OldUnit, int NewUnit)
{
    if (NewUnit == OldUnit)
        return true;
    double rate = 0;
    int answer = mrOk;
    if (OldUnit >= 1 && NewUnit >= 1) {
        TUnitsGuideDrv *guide = CurrentUnitsDriver();
        // A rate of 0 stands for no conversion, also when there is no units driver, and leads to
        // the plain question whether to continue.
        rate = guide ? guide->GetUnitRate(OldUnit, NewUnit) : 0.0;
        const bool children = Item->GetCount() > 0;
        if (rate != 0) {
            const QString warning =
                QStringLiteral("Если Вы ответите \"Нет\", это может привести к некорректности значений этих "
                               "показателей.");
            const QString text =
                (children ? QStringLiteral("Единица измерения статьи \"%1\" изменена. Единица измерения будет "
                                           "также изменена для всех дочерних статей. Осуществить пересчет "
                                           "количественных и ценовых данных для данной статьи и ее подстатей? "
                                           "\n%2")
                          : QStringLiteral("Единица измерения для статьи \"%1\" изменена, осуществить пересчет "
                                           "количественных и ценовых данных? \n%2"))
                    .arg(Name, warning);
            answer = ShowMessageDialog(text, mdtConfirmation, {mdbYes, mdbNo, mdbCancel}, QStringLiteral("Подтвердите"));
            // No still changes the unit but gives up the conversion.
            if (answer == mrNo)
                rate = 0;
        } else {
            answer = ShowMessageDialog(
                QStringLiteral("Изменение единицы измерения может привести к некорректности количественных и "
                               "ценовых показателей %1. Продолжить?")
                    .arg(children ? QStringLiteral("для данной статьи и ее подстатей")
                                  : QStringLiteral("для данной статьи")),
                mdtConfirmation, {mdbOK, mdbCancel}, QStringLiteral("Подтвердите"));
        }
    }
    if (answer == mrCancel)
        return false;
    // With a rate of 1000, Yes passes 1 and 1000 after the new unit. No, or a confirmed change
    // without a rate, passes 0 and 0.
    Item->SetNewUnitValue(NewUnit, rate != 0 ? 1 : 0, rate);
    return true;
}

bool TCustomProdDialog::UpdateExecute(TProductItemCreateStruct *P, TKvorItem *Item)
{
    KVOR_ASSERT(Item, "TCustomProdDialog.UpdateExecute");
    SetProject(Item->GetProject());
    FIsUpdating = true;
    pnInsert->setEnabled(false);
    pnInsert->hide();
    AssignParams(P, Item);
    // Has to follow AssignParams, which resets this field to 0. A negative answer locks the unit,
    // and the result replaces any enabled state that MasterChanged has set.
    FChangingUnitCode = Item->GetAllowedChangingUnit();
    ceUnit->setEnabled(FChangingUnitCode >= 0);
    ceUnitButton->setEnabled(FChangingUnitCode >= 0);
    // If the unit question is cancelled, the same dialog opens again with the user's entries in
    // place. The record is filled only once the unit is settled.
    while (exec() == QDialog::Accepted) {
        if (!ApplyUnitChange(Item, edName->text().trimmed(), FUnitCode, FUnitTag))
            continue;
        AskParams(P);
        // These settings go directly to a row without children; for a group the derived dialogs
        // take the usage page away. FOwnProductMode was brought up to date by done() when the
        // dialog was accepted.
        if (Item->GetCount() == 0) {
            Item->SetNZPCalculation(cbNZP->isChecked());
            if (cbNZP->isChecked() && rbByPercent->isChecked())
                Item->SetEcoFlags(TEcoFlags{efNZPBYPERCENT}, true);
            Item->SetOwnProductMode(FOwnProductMode);
        }
        return true;
    }
    return false;
}

// Ticking the box brings back the last used radio button. When it is cleared, UpdateMethodBox is
// called by hand, because buttons that were already clear emit no toggled signal.
void TCustomProdDialog::cbOwnProductClick()
{
    const bool on = cbOwnProduct->isChecked();
    rbAsMaterial->setEnabled(on);
    rbAsSemiFinishedProduct->setEnabled(on);
    if (on) {
        FOwnProductRB->setChecked(true);
    } else {
        Uncheck(rbAsMaterial);
        Uncheck(rbAsSemiFinishedProduct);
        UpdateMethodBox();
    }
}

void TCustomProdDialog::OwnProductTypeChanged(QRadioButton *Sender)
{
    if (Sender->isChecked())
        FOwnProductRB = Sender;
    UpdateMethodBox();
}

void TCustomProdDialog::cbNZPClick()
{
    const bool on = cbNZP->isChecked();
    rbByPercent->setEnabled(on);
    rbByNorm->setEnabled(on);
    if (on) {
        FNZPRB->setChecked(true);
        // Filled only when the group goes from disabled to enabled. If semi-finished use has
        // enabled it already, the method chosen there is not overwritten.
        if (!rbgNZPMethod->isEnabled()) {
            rbgNZPMethod->setEnabled(true);
            rbgNZPMethod->SetItemIndex(int(FNZPMethod) - 1);
        }
    } else {
        Uncheck(rbByPercent);
        Uncheck(rbByNorm);
        UpdateMethodBox();
    }
}

// Either planned work in progress or semi-finished use keeps the method group on, so clearing one
// must not switch it off while the other holds.
void TCustomProdDialog::UpdateMethodBox()
{
    if (cbNZP->isChecked() || rbAsSemiFinishedProduct->isChecked()) {
        if (!rbgNZPMethod->isEnabled()) {
            rbgNZPMethod->setEnabled(true);
            rbgNZPMethod->SetItemIndex(int(FNZPMethod) - 1);
        }
    } else {
        rbgNZPMethod->setEnabled(false);
        rbgNZPMethod->SetItemIndex(-1);
    }
}

// ---- TRenameProdDialog ----------------------------------------------------------------------------

TRenameProdDialog::TRenameProdDialog(QWidget *parent) : TCustomProdDialog(parent)
{
    gbKind = NamedWidget(new QGroupBox(QStringLiteral(" Вид продукции "), tsGeneral), "gbKind");
    auto *grid = new QGridLayout(gbKind);
    rbOil = NamedWidget(new QRadioButton(QStringLiteral("Не&фть"), gbKind), "rbOil");
    rbMineral = NamedWidget(new QRadioButton(QStringLiteral("Прочие полезные &ископаемые"), gbKind), "rbMineral");
    rbOther = NamedWidget(new QRadioButton(QStringLiteral("Прочие виды &продукции"), gbKind), "rbOther");
    rbOther->setChecked(true);
    cbTaxBase = NamedWidget(new QComboBox(gbKind), "cbTaxBase");
    cbTaxBase->addItems({QStringLiteral("Стоимость"), QStringLiteral("Количество")});
    cbTaxBase->setCurrentIndex(-1);
    cbTaxBase->setEnabled(false);
    grid->addWidget(rbOil, 0, 0);
    grid->addWidget(rbMineral, 1, 0);
    grid->addWidget(rbOther, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Налоговая база:"), gbKind), 1, 1);
    grid->addWidget(cbTaxBase, 1, 2);
    // The last element of the page layout is the stretch. Inserting at count - 1 puts the group
    // above it, next to the other fields.
    static_cast<QVBoxLayout *>(tsGeneral->layout())->insertWidget(tsGeneral->layout()->count() - 1, gbKind);
    setFixedSize(470, 420);
    for (QRadioButton *b : {rbOil, rbMineral, rbOther})
        connect(b, &QRadioButton::toggled, this, [this] { TypeProductChanged(); });
    connect(cbTaxBase, &QComboBox::activated, this, [this] { cbTaxBaseClick(); });
}

void TRenameProdDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    // The base goes first because it loads FItemOptions, which TypeProductChanged reads as soon as
    // a radio button is checked below.
    TCustomProdDialog::AssignParams(P, Arg);
    auto *item = static_cast<TKvorItem *>(Arg);
    auto *record = CreateStructAs<TProductItemCreateStruct>(P);
    const bool children = item->GetCount() > 0;
    if (children)
        pcMain->removeTab(pcMain->indexOf(tsUsage));
    // A kind set at the parent binds its children, so the whole box is locked. A parent with
    // number 0 is not asked.
    if (TKvorItem *parent = item->GetParent(); parent && parent->GetIdentNo() != 0) {
        const TProductItemCreateStruct parentRecord = RecordOf(parent);
        // Bits 6 and above of the low byte: oil, minerals and the kinds after them.
        if ((parentRecord.ItemOptions.Bytes()[0] & 0xC0) != 0) {
            gbKind->setEnabled(false);
            for (QRadioButton *b : {rbOil, rbMineral, rbOther})
                b->setEnabled(false);
        }
    }
    if (!record)
        return;
    if (record->ItemOptions.Contains(pioOil)) {
        rbOil->setChecked(true);
        // A group cannot go straight to the opposite kind, but changing it to other products stays
        // possible.
        if (children)
            rbMineral->setEnabled(false);
    } else if (record->ItemOptions.Contains(pioMineral)) {
        rbMineral->setChecked(true);
        if (children)
            rbOil->setEnabled(false);
        cbTaxBase->setEnabled(true);
        cbTaxBase->setCurrentIndex(record->ItemOptions.Contains(pioProductTaxBase) ? 1 : 0);
    } else if (children) {
        // A group of neither kind may still have children with one. An oil child rules out mineral
        // for the group and a mineral child rules out oil; with both present the group can only
        // stay as it is.
        for (int i = 0; i < item->GetCount(); ++i) {
            const TProductItemCreateStruct child = RecordOf(item->GetChildren(i));
            if (child.ItemOptions.Contains(pioOil))
                rbMineral->setEnabled(false);
            if (child.ItemOptions.Contains(pioMineral))
                rbOil->setEnabled(false);
        }
        if (!rbOil->isEnabled() && !rbMineral->isEnabled())
            rbOther->setEnabled(false);
    }
}

// FItemOptions has to be ready before the base call, which copies it into the record. The old bits
// go out first, so a change from mineral to oil leaves no tax base behind.
void TRenameProdDialog::AskParams(TKvorCreateStruct *P)
{
    for (TItemOption o : {pioOil, pioMineral, pioProductTaxBase})
        FItemOptions.Exclude(o);
    if (rbOil->isChecked()) {
        FItemOptions.Include(pioOil);
    } else if (rbMineral->isChecked()) {
        FItemOptions.Include(pioMineral);
        if (cbTaxBase->currentIndex() == 1)
            FItemOptions.Include(pioProductTaxBase);
    }
    TCustomProdDialog::AskParams(P);
}

// Leaving mineral and coming back restores the tax base from FItemOptions. Clearing the index from
// code emits no activated signal, so cbTaxBaseClick does not drop the bit meanwhile.
void TRenameProdDialog::TypeProductChanged()
{
    cbTaxBase->setEnabled(rbMineral->isChecked());
    if (cbTaxBase->isEnabled())
        cbTaxBase->setCurrentIndex(FItemOptions.Contains(pioProductTaxBase) ? 1 : 0);
    else
        cbTaxBase->setCurrentIndex(-1);
}

void TRenameProdDialog::cbTaxBaseClick()
{
    if (cbTaxBase->currentIndex() == 1)
        FItemOptions.Include(pioProductTaxBase);
    else
        FItemOptions.Exclude(pioProductTaxBase);
}

// ---- TInsertProdDialog ----------------------------------------------------------------------------

TInsertProdDialog::TInsertProdDialog(QWidget *parent) : TCustomProdDialog(parent)
{
    setWindowTitle(QStringLiteral("Добавление вида продукции"));
}

// Below a named parent the new product takes its unit as well; below the total row the unit shown
// so far stays. ProposeName then lets an untouched name follow the new parent.
void TInsertProdDialog::MasterChanged()
{
    TCustomProdDialog::MasterChanged();
    TKvorItem *master = Master();
    if (!master)
        return;
    if (!IsTotal(master)) {
        FUnitCode = qint16(RecordOf(master).ItemUnitCode);
        ShowUnit(FUnitCode);
    }
    ProposeName();
}

// ---- TAgroProdDialog ------------------------------------------------------------------------------

TAgroProdDialog::TAgroProdDialog(QWidget *parent) : TCustomProdDialog(parent)
{
    gbType = NamedWidget(new QGroupBox(QStringLiteral(" Тип продукции "), tsGeneral), "gbType");
    auto *box = new QVBoxLayout(gbType);
    rbPlant = NamedWidget(new QRadioButton(QStringLiteral("Продукция растениеводства"), gbType), "rbPlant");
    rbCattle = NamedWidget(new QRadioButton(QStringLiteral("Продукция животноводства"), gbType), "rbCattle");
    rbOther = NamedWidget(new QRadioButton(QStringLiteral("Прочая  &продукция"), gbType), "rbOther");
    rbOther->setChecked(true);
    box->addWidget(rbPlant);
    box->addWidget(rbCattle);
    box->addWidget(rbOther);
    static_cast<QVBoxLayout *>(tsGeneral->layout())->insertWidget(tsGeneral->layout()->count() - 1, gbType);
    setFixedSize(470, 420);
}

void TAgroProdDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    int reserve = 40;
    // Hidden before the base call, so that MasterChanged finds the excise box hidden and leaves it
    // disabled. The hidden fields are still loaded, and AskParams still writes their values back.
    if (item && item->GetAgroWithECXN()) {
        for (QWidget *w : std::initializer_list<QWidget *>{cbExcise, seNDS, lbNDS}) {
            w->hide();
            w->setEnabled(false);
        }
        reserve = 10;
    }
    TCustomProdDialog::AssignParams(P, Arg);
    if (!FIsUpdating) {
        setWindowTitle(QStringLiteral("Добавление вида продукции"));
        pnInsert->show();
        pnInsert->setEnabled(true);
        // Makes room for the parent panel: the constructor's 420 becomes 460, or 430 when the tax
        // fields are hidden.
        setFixedHeight(height() + reserve);
    } else if (item && item->GetCount() > 0) {
        pcMain->removeTab(pcMain->indexOf(tsUsage));
    }
}

// The type bits are set before the base copies FItemOptions into the record. With rbOther checked
// neither bit remains.
void TAgroProdDialog::AskParams(TKvorCreateStruct *P)
{
    FItemOptions.Exclude(pioCattle);
    FItemOptions.Exclude(pioPlant);
    if (rbCattle->isChecked())
        FItemOptions.Include(pioCattle);
    else if (rbPlant->isChecked())
        FItemOptions.Include(pioPlant);
    TCustomProdDialog::AskParams(P);
}

void TAgroProdDialog::AssignUsage(TProductItemCreateStruct *P, TKvorItem *Item)
{
    TCustomProdDialog::AssignUsage(P, Item);
    const bool children = Item && Item->GetCount() > 0;
    auto own = [&](QRadioButton *Own, QRadioButton *Other) {
        Own->setChecked(true);
        // The opposite type stays open only for an existing product without children whose type
        // the parent does not fix. A new product below a plant group gets rbPlant checked and both
        // other buttons disabled.
        if (!(FIsUpdating && !children && gbType->isEnabled()))
            Other->setEnabled(false);
        if (!FIsUpdating)
            rbOther->setEnabled(false);
    };
    if (P->ItemOptions.Contains(pioCattle)) {
        own(rbCattle, rbPlant);
    } else if (P->ItemOptions.Contains(pioPlant)) {
        own(rbPlant, rbCattle);
    } else {
        rbOther->setChecked(true);
        // For a group without a type the children limit the choice: a cattle child rules out
        // plant, a plant child rules out cattle, and the loop ends once both are off.
        if (FIsUpdating && children)
            for (int i = 0; i < Item->GetCount() && (rbPlant->isEnabled() || rbCattle->isEnabled()); ++i) {
                const TProductItemCreateStruct child = RecordOf(Item->GetChildren(i));
                if (child.ItemOptions.Contains(pioCattle))
                    rbPlant->setEnabled(false);
                if (child.ItemOptions.Contains(pioPlant))
                    rbCattle->setEnabled(false);
            }
    }
}

void TAgroProdDialog::MasterChanged()
{
    // Switched on before the new parent is judged, because AssignUsage may have disabled it for
    // the previous one.
    rbOther->setEnabled(true);
    TCustomProdDialog::MasterChanged();
    TKvorItem *master = Master();
    if (!master)
        return;
    if (!FIsUpdating) {
        if (!IsTotal(master)) {
            FUnitCode = qint16(RecordOf(master).ItemUnitCode);
            ShowUnit(FUnitCode);
        }
        ProposeName();
    } else {
        const TProductItemCreateStruct record = RecordOf(master);
        // A type set at the parent binds the edited product. AssignUsage reads the disabled state
        // of gbType and then locks the opposite type too.
        if (record.ItemOptions.Contains(pioCattle) || record.ItemOptions.Contains(pioPlant)) {
            gbType->setEnabled(false);
            rbOther->setEnabled(false);
        }
    }
}

// ---- entry routines -------------------------------------------------------------------------------

bool KvorRenameProduct(TKvorItem *Item)
{
    // The dialog edits a copy of the item's properties, which goes back through CreateParam only
    // after OK. The unit and the usage settings are applied earlier, inside UpdateExecute.
    KVOR_ASSERT(Item, "KvorRenameProduct");
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    record.Reserved = nullptr;
    std::unique_ptr<TCustomProdDialog> dialog;
    if (Item->GetEntType() == etAGRO)
        dialog = std::make_unique<TAgroProdDialog>();
    else
        dialog = std::make_unique<TRenameProdDialog>();
    const bool result = dialog->UpdateExecute(&record, Item);
    // The dialog holds pointers to the record and to rows, so it is destroyed before CreateParam
    // changes the item.
    dialog.reset();
    if (result)
        Item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return result;
}

// Parent goes in as the row to start from and comes out as the parent the user chose; on Cancel it
// keeps its value. No row is created here, the caller only gets the filled record.
bool KvorInsertProduct(TProductItemCreateStruct *Create, TKvorItem *&Parent)
{
    KVOR_ASSERT(Parent, "KvorInsertProduct");
    KVOR_ASSERT(Create, "KvorInsertProduct");
    // The record may carry the settings of an existing row, whose name is not wanted for the new
    // product.
    Create->ItemName.clear();
    std::unique_ptr<TCustomProdDialog> dialog;
    if (Parent->GetEntType() == etAGRO)
        dialog = std::make_unique<TAgroProdDialog>();
    else
        dialog = std::make_unique<TInsertProdDialog>();
    // Has to come before Execute, as AssignParams asserts that a project is set.
    dialog->SetProject(Parent->GetProject());
    if (!dialog->Execute(static_cast<TKvorCreateStruct *>(Create), Parent))
        return false;
    Parent = dialog->Master();
    return true;
}
