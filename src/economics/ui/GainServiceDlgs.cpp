/*
 * Collects the name, unit and VAT rate of a revenue row, either to change an existing row or to
 * add a service. Both dialogs keep the starting values in FItemName, FUnitCode and FNDSRate beside
 * what the widgets hold; comparing the two tells whether the user has changed anything.
 * AssignParams loads the widgets from the record or the row, and AskParams writes the choices back
 * into the record. For a new service, the chosen parent row also proposes a name, unit and rate,
 * which give way to what the user has entered. The entry routines at the end build a dialog for
 * one run and pass the result to the row or the caller.
 */
#include "economics/ui/GainServiceDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "economics/ui/ProductDlgs.h"
#include "shell/UnitLists.h"
#include "shell/UnitsGuideDrvs.h"
#include "views/ItemEntryRoutines.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QLocale>

#include <cmath>
#include <memory>

namespace {

constexpr int kServiceHelpContext = 92830;

// Reported rows, and rows of strategic, efficiency and operative variants,
// carry no VAT rate.
bool FactLayout(TKvorItem *Item)
{
    // The comparison is by position, so it depends on the order of the project type enumeration. A
    // null item counts as a plan row.
    return Item && (Item->GetIsFact() || Item->GetProjectType() > ptInvestNew);
}

class TFactProductEditDialog : public IFactProductEditDialog
{
public:
    bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Arg) override
    {
        TCustomGainDialog dialog;
        return dialog.UpdateExecute(P ? CreateStructAs<TProductItemCreateStruct>(P) : nullptr, Arg);
    }
};

} // namespace

// ---- TCustomGainDialog ----------------------------------------------------------------------------

TCustomGainDialog::TCustomGainDialog(QWidget *parent) : TCustomChangedDialog(parent)
{
    setWindowTitle(QStringLiteral("Изменение характеристик услуги"));
    setFixedSize(448, 210);
    auto *layout = new QVBoxLayout(pnMain);
    layout->setContentsMargins(8, 8, 8, 0);
    edName = NamedWidget(new QLineEdit(pnMain), "edName");
    edName->setMaxLength(79);
    lbName->setBuddy(edName);
    layout->addWidget(lbName);
    layout->addWidget(edName);
    auto *unitRow = new QHBoxLayout;
    lbUnit = new QLabel(QStringLiteral("Единица &измерения :"), pnMain);
    ceUnit = NamedWidget(new QLineEdit(pnMain), "ceUnit");
    ceUnit->setReadOnly(true);
    lbUnit->setBuddy(ceUnit);
    ceUnitButton = NamedWidget(new QToolButton(pnMain), "ceUnitButton");
    ceUnitButton->setText(QStringLiteral("..."));
    ceUnitButton->setToolTip(QStringLiteral("Выбор единицы измерения"));
    unitRow->addWidget(lbUnit);
    unitRow->addWidget(ceUnit, 1);
    unitRow->addWidget(ceUnitButton);
    layout->addLayout(unitRow);
    pnPlan = NamedWidget(new QFrame(pnMain), "pnPlan");
    auto *planRow = new QHBoxLayout(pnPlan);
    planRow->setContentsMargins(0, 0, 0, 0);
    lbNDS = new QLabel(QStringLiteral("Ставка Н&ДС, %:"), pnPlan);
    seNDS = NamedWidget(new QDoubleSpinBox(pnPlan), "seNDS");
    seNDS->setDecimals(1);
    // Decimals with a comma, as the grids show them.
    seNDS->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    seNDS->setRange(0, 100);
    lbNDS->setBuddy(seNDS);
    planRow->addWidget(lbNDS);
    planRow->addWidget(seNDS);
    planRow->addStretch(1);
    layout->addWidget(pnPlan);
    pnInsert = NamedWidget(new QFrame(pnMain), "pnInsert");
    auto *insertRow = new QHBoxLayout(pnInsert);
    insertRow->setContentsMargins(0, 0, 0, 0);
    auto *mastersLabel = new QLabel(QStringLiteral("&Вставить в статью :"), pnInsert);
    cbMasters = NamedWidget(new QComboBox(pnInsert), "cbMasters");
    mastersLabel->setBuddy(cbMasters);
    insertRow->addWidget(mastersLabel);
    insertRow->addWidget(cbMasters, 1);
    layout->addWidget(pnInsert);
    layout->addStretch(1);

    // FormCreate.
    FNDSRate = Currency::FromInt(18);
    // Must match FNDSRate: an equal pair means that the user has not touched the rate, which both
    // UpdateOkButton and the insert dialog's MasterChanged rely on.
    seNDS->setValue(18);
    ShowUnit(-1);

    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(seNDS, &QDoubleSpinBox::valueChanged, this, [this] { UpdateOkButton(); });
    connect(ceUnitButton, &QToolButton::clicked, this, [this] {
        TUnitsGuideDrv *guide = CurrentUnitsDriver();
        if (!guide)
            return;
        TUnitDef unit;
        unit.Code = FUnitTag;
        // FUnitCode is left alone when another unit is picked, so the OK check can still compare
        // the choice with the starting unit.
        if (guide->SelectUnitData(unit, FChangingUnitCode) && unit.Code != FUnitTag) {
            ShowUnit(unit.Code, &unit);
            UpdateOkButton();
        }
    });
    // Qt emits activated only for a choice made by the user, so filling the list in FillParentList
    // does not set the master again. The pointer is stored as void* from a TKvorItem* and has to
    // be read back as that same type.
    connect(cbMasters, &QComboBox::activated, this, [this](int Index) {
        auto *item = static_cast<TKvorItem *>(cbMasters->itemData(Index).value<void *>());
        KVOR_ASSERT(item, "TInsertProdDialog.cbMastersChange");
        SetMaster(item);
    });
}

void TCustomGainDialog::SetProject(TKvorObject *Value)
{
    TCustomChangedDialog::SetProject(Value);
    if (Value && Value->GetEntType() == etSERVICE)
        lbName->setText(QStringLiteral("&Название услуги:"));
}

Currency TCustomGainDialog::SpinRate() const
{
    // Currency counts in ten-thousandths: 18.1 becomes 181000. Rounding removes the tiny binary
    // error of the product, without which the exact comparison with FNDSRate could fail.
    return Currency::FromRaw(qint64(std::nearbyint(seNDS->value() * 10000.0)));
}

void TCustomGainDialog::ShowUnit(int Code, const TUnitDef *Def)
{
    ceUnit->setText(UnitBoxText(Code, Def));
    FUnitTag = Code;
}

bool TCustomGainDialog::UpdateExecute(TKvorCreateStruct *P, TKvorItem *Item)
{
    KVOR_ASSERT(Item, "TCustomGainDialog.UpdateExecute");
    SetProject(Item->GetProject());
    // Set before AssignParams, which loads the row's current values only in this mode.
    FIsUpdating = true;
    pnInsert->setEnabled(false);
    pnInsert->hide();
    AssignParams(P, Item);
    // Has to follow AssignParams, which resets this field to 0. A negative answer from the row
    // locks the unit box and its button.
    FChangingUnitCode = Item->GetAllowedChangingUnit();
    ceUnit->setEnabled(FChangingUnitCode >= 0);
    ceUnitButton->setEnabled(FChangingUnitCode >= 0);
    // When the unit change does not go through, the dialog opens again with the entries still in
    // place; the record is filled only after the unit has been accepted.
    while (exec() == QDialog::Accepted) {
        const QString name = edName->text().trimmed();
        if (!ApplyUnitChange(Item, name, FUnitCode, FUnitTag))
            continue;
        if (P)
            AskParams(P);
        else if (FIsFact)
            Item->SetName(name);
        return true;
    }
    return false;
}

void TCustomGainDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    if (HelpContext() == 0)
        SetHelpContext(kServiceHelpContext);
    KVOR_ASSERT(item, "TCustomGainDialog.PreProcess");
    if (!Master())
        SetMaster(item);
    // Read from the master, so the master has to be set by now; one chosen earlier is kept in
    // preference to Arg.
    FIsFact = FactLayout(Master());
    if (FIsFact) {
        pnPlan->setEnabled(false);
        pnPlan->hide();
        // Closes the gap left by the hidden rate panel: with a hint of 24, a height of 210 becomes
        // 186. Each pass would subtract again, so one instance serves one run.
        setFixedHeight(height() - pnPlan->sizeHint().height());
        if (FIsUpdating) {
            switch (Master()->GetEntType()) {
            case etPRODUCTION:
            case etAGRO:
                setWindowTitle(QStringLiteral("Изменение характеристик продукции"));
                lbName->setText(QStringLiteral("Название продукции:"));
                break;
            case etTRADE:
                setWindowTitle(QStringLiteral("Изменение характеристик товара"));
                lbName->setText(QStringLiteral("Название товара:"));
                break;
            default: break;
            }
        }
    }
    FChangingUnitCode = 0;
    if (FIsUpdating) {
        // Without a record of a known kind, the name and unit come from the row itself.
        if (!P || !AssignStruct(P)) {
            FItemName = Master()->GetName();
            FUnitCode = Master()->GetUnitCode();
        }
        edName->setText(FItemName);
    }
    ShowUnit(FUnitCode);
    // Called explicitly because changing the unit emits no signal tied to the OK button, and
    // setting an identical name emits none either.
    UpdateOkButton();
}

bool TCustomGainDialog::AssignStruct(TKvorCreateStruct *P)
{
    auto *record = CreateStructAs<TProductItemCreateStruct>(P);
    if (!record)
        return false;
    FItemName = record->ItemName;
    FUnitCode = record->ItemUnitCode;
    // Reported rows skip the rate, so the spin box and FNDSRate both stay at 18 and the rate never
    // counts as a change.
    if (FIsFact)
        return true;
    FNDSRate = record->ItemNDSRate;
    seNDS->setValue(FNDSRate.ToDouble());
    return true;
}

void TCustomGainDialog::AskParams(TKvorCreateStruct *P)
{
    auto *record = CreateStructAs<TProductItemCreateStruct>(P);
    if (!record)
        return;
    // The name is stored as the OK button judged it: without the blanks around it.
    record->ItemName = edName->text().trimmed();
    record->ItemNDSRate = SpinRate();
    record->ItemUnitCode = qint16(FUnitTag);
}

void TCustomGainDialog::UpdateOkButton()
{
    const QString name = edName->text().trimmed();
    // Needs a name and at least one difference from the start. Adding only a trailing blank to the
    // name leaves the button disabled, since the trimmed text is compared.
    btnOk->setEnabled(!name.isEmpty() &&
                      !(name == FItemName && FUnitTag == FUnitCode && SpinRate() == FNDSRate));
}

void TCustomGainDialog::MasterChanged()
{
    if (FIsUpdating || !Master())
        return;
    // A new row may choose its unit if the master already has children or has no unit of its own.
    // A childless master with unit code 5 locks the box, one with code 0 leaves it open. Edited
    // rows follow FChangingUnitCode instead.
    const bool unitOpen = Master()->GetCount() > 0 || Master()->GetUnitCode() < 1;
    ceUnit->setEnabled(unitOpen);
    ceUnitButton->setEnabled(unitOpen);
}

void TCustomGainDialog::FillParentList(qint16 Ident)
{
    KVOR_ASSERT(Master(), "TCustomGainDialog.FillParentList");
    TKvorItem *master = Master();
    cbMasters->clear();
    cbMasters->addItem(master->GetName(), QVariant::fromValue(static_cast<void *>(master)));
    // If the master is of the same kind as the row being added, its parent is offered too, so the
    // new row can become its sibling instead of its child. The list is not rebuilt after a choice,
    // so the user can switch back.
    if (master->GetIdentNo() == Ident && master->GetParent())
        cbMasters->addItem(master->GetParent()->GetName(), QVariant::fromValue(static_cast<void *>(master->GetParent())));
    cbMasters->setCurrentIndex(0);
}

// ---- TInsertServDialog ----------------------------------------------------------------------------

TInsertServDialog::TInsertServDialog(QWidget *parent) : TCustomGainDialog(parent)
{
    setWindowTitle(QStringLiteral("Добавление вида услуг"));
}

void TInsertServDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    KVOR_ASSERT(Arg, "TInsertServDialog.PreProcess");
    TCustomGainDialog::AssignParams(P, Arg);
    // The master was set before the list existed: its name and rate are proposed now.
    MasterChanged();
    auto *record = P ? CreateStructAs<TProductItemCreateStruct>(P) : nullptr;
    FillParentList(record ? record->ItemIdentNo : qint16(-1));
    UpdateOkButton();
}

void TInsertServDialog::MasterChanged()
{
    TCustomGainDialog::MasterChanged();
    TKvorItem *master = Master();
    if (!master || !edName)
        return;
    const QString typed = edName->text().trimmed();
    // Only an empty field or the previous proposal is replaced; a name typed by the user survives
    // a change of parent.
    if (typed.isEmpty() || typed == FItemName) {
        const QString base = master->FlagSet(kFlagTotal) ? QStringLiteral("Услуга") : master->GetName();
        // A total row with two children proposes "Услуга 3"; a childless row named "Доставка"
        // proposes "Доставка 1".
        FItemName = QStringLiteral("%1 %2").arg(base).arg(master->GetCount() + 1);
        edName->setText(FItemName);
    }
    // A total row hands down no unit, so the one shown before stays.
    if (!master->FlagSet(kFlagTotal)) {
        FUnitCode = master->GetUnitCode();
        ShowUnit(FUnitCode);
    }
    // The parent's rate is taken over only while the box still shows the last proposal. Once the
    // user has changed 18 to 10, choosing another parent leaves 10.
    if (!FIsFact && SpinRate() == FNDSRate) {
        TProductItemCreateStruct record;
        KvorInitProductItemCreateStruct(&record);
        master->AskParam(static_cast<TKvorCreateStruct *>(&record));
        FNDSRate = record.ItemNDSRate;
        seNDS->setValue(FNDSRate.ToDouble());
    }
}

void TInsertServDialog::UpdateOkButton()
{
    // Unlike in editing, no difference is required: the proposed name may be accepted as it
    // stands.
    btnOk->setEnabled(!edName->text().trimmed().isEmpty());
}

// ---- entry routines -------------------------------------------------------------------------------

bool KvorRenameGainItem(TKvorItem *Item)
{
    KVOR_ASSERT(Item, "KvorRenameGainItem");
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    // The record makes a round trip: the row fills it, the dialog edits it and CreateParam below
    // writes it back. Cancelling returns before that write.
    Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    TCustomGainDialog dialog;
    dialog.SetProject(Item->GetProject());
    if (!dialog.UpdateExecute(&record, Item))
        return false;
    Item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return true;
}

bool KvorInsertGainItem(TProductItemCreateStruct *Create, TKvorItem *&Parent)
{
    KVOR_ASSERT(Parent, "KvorInsertGainItem");
    KVOR_ASSERT(Create, "KvorInsertGainItem");
    Create->ItemName.clear();
    TInsertServDialog dialog;
    dialog.SetProject(Parent->GetProject());
    if (!dialog.Execute(Create, Parent))
        return false;
    // Changed only on OK; after a cancel the caller's row pointer is as it was, though the name in
    // Create has already been cleared.
    Parent = dialog.ParentHandle();
    return true;
}

void RegisterGainDialogMakers()
{
    // Registers a maker, not a dialog: each call gives a new adapter, and the window itself is
    // built only inside its UpdateExecute.
    ItemDialogMakers().FactProductEdit = [] { return std::make_unique<TFactProductEditDialog>(); };
}
