/*
 * Creates or edits one material expense row of a service plan through a modal form. An entry
 * routine sets the project, the mode and, for an insert, the callbacks before it executes the
 * dialog, because AssignParams reads them while loading the controls. In insert mode the item
 * passed in is the proposed parent, in edit mode it is the row itself. FNewName and FVarExpenses
 * keep the loaded name and mode for later comparison, and AskParams turns the controls back into
 * the record.
 */
#include "economics/ui/ServiceMatResDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "views/RadioGroups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kServiceMatResDlgHelp = 39710;

TMatResourceItemCreateStruct ServiceRecordOf(TKvorItem *Item)
{
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    if (Item)
        Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    return record;
}

// Currency counts in ten-thousandths, so 18.1 becomes raw 181000. The product is rounded because a
// binary fraction can land just below the whole number, and a plain cast would then drop a unit.
Currency SpinRate(QDoubleSpinBox *Box)
{
    return Currency::FromRaw(qint64(std::nearbyint(Box->value() * 10000.0)));
}

// A panel that is not used: hidden, and the form shrinks by its height.
void Collapse(QDialog *Form, QFrame *Panel)
{
    // The size hint serves even when the panel has not been laid out yet. Another call would take
    // the height off again, so a panel must be collapsed once only.
    const int h = Panel->sizeHint().height();
    Panel->setEnabled(false);
    Panel->hide();
    Form->setFixedHeight(Form->height() - h);
}

} // namespace

TServiceMatResDlg::TServiceMatResDlg(QWidget *parent) : TCustomExpensesDlg(parent)
{
    setObjectName(u"ServiceMatResDlg"_s);
    setWindowTitle(u"Добавление статьи материальных затрат"_s);
    lbName->setText(u"&Название вида материальных ресурсов:"_s);
    const QStringList modes = {u"- На &единицу каждого вида работ, услуг"_s,
                               u"- На &весь объем каждого вида работ, услуг"_s,
                               u"- По номенклатуре  работ, &услуг в целом"_s};
    // The texts follow the numeric order of TVarExpenses, because SelectedMode casts the button
    // index to it. The list must have a text for every button.
    for (int i = 0; i < rgVarExpenses->Count(); ++i)
        rgVarExpenses->Buttons(i)->setText(modes[i]);
    cbParentTune = new QCheckBox(u"Использование &родительских настроек способа занесения затрат"_s, pnMain);
    cbParentTune->setObjectName(u"cbParentTune"_s);
    cbParentTune->setChecked(true);
    pnParent = new QFrame(pnMain);
    pnParent->setObjectName(u"pnParent"_s);
    auto *parentRow = new QHBoxLayout(pnParent);
    parentRow->setContentsMargins(0, 0, 0, 0);
    auto *mastersLabel = new QLabel(u"&Вставить в статью :"_s, pnParent);
    cbMasters = new QComboBox(pnParent);
    cbMasters->setObjectName(u"cbMasters"_s);
    mastersLabel->setBuddy(cbMasters);
    parentRow->addWidget(mastersLabel);
    parentRow->addWidget(cbMasters, 1);
    pnPlan = new QFrame(pnMain);
    pnPlan->setObjectName(u"pnPlan"_s);
    auto *planRow = new QHBoxLayout(pnPlan);
    planRow->setContentsMargins(0, 0, 0, 0);
    auto *ndsLabel = new QLabel(u"Ставка Н&ДС, % :"_s, pnPlan);
    seNDS = new QDoubleSpinBox(pnPlan);
    seNDS->setObjectName(u"seNDS"_s);
    seNDS->setDecimals(1);
    // Decimals with a comma, as the grids show them.
    seNDS->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    seNDS->setRange(0, 100);
    seNDS->setValue(18);
    ndsLabel->setBuddy(seNDS);
    planRow->addWidget(ndsLabel);
    planRow->addWidget(seNDS);
    planRow->addStretch(1);
    auto *layout = static_cast<QVBoxLayout *>(pnMain->layout());
    layout->insertWidget(2, cbParentTune);
    layout->addWidget(pnPlan);
    layout->addWidget(pnParent);
    layout->addStretch(1);
    setFixedSize(470, 330);
    SetHelpContext(kServiceMatResDlgHelp);

    connect(cbName, &QComboBox::editTextChanged, this, [this] { UpdateControls(); });
    // Setting the box or the list in code does not emit clicked or activated, so these two
    // handlers answer the user alone. editTextChanged also fires for setEditText.
    connect(cbParentTune, &QCheckBox::clicked, this, [this] { cbParentTuneClick(); });
    connect(cbMasters, &QComboBox::activated, this, [this](int Index) {
        auto *item = static_cast<TKvorItem *>(cbMasters->itemData(Index).value<void *>());
        KVOR_ASSERT(item, "TServiceMatResDlg.cbMastersChange");
        SetMaster(item);
    });
}

TVarExpenses TServiceMatResDlg::SelectedMode() const
{
    const int k = rgVarExpenses->ItemIndex();
    return k >= 0 && k <= 2 ? TVarExpenses(k) : meINTOTAL;
}

void TServiceMatResDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *record = P ? CreateStructAs<TMatResourceItemCreateStruct>(P) : nullptr;
    auto *item = static_cast<TKvorItem *>(Arg);
    KVOR_ASSERT(record && item, "TServiceMatResDlg.PreProcess");
    if (!Project())
        SetProject(item->GetProject());
    FItem = item;
    // Field and edit text are made equal first: ProposedName takes a difference between them as
    // the user's own typing.
    FNewName = record->ItemName;
    cbName->setEditText(FNewName);
    // When GetIsFact holds, the VAT panel is removed and AskParams leaves the rate in the record
    // alone.
    FReported = item->GetIsFact();
    if (!FReported)
        seNDS->setValue(record->ItemNDSRate.ToDouble());
    else
        Collapse(this, pnPlan);
    if (FInsertMode) {
        SetMaster(FItem);
        FillParentList();
        FNewName = ProposedName(Master());
        cbName->setEditText(FNewName);
    } else {
        setWindowTitle(u"Изменение характеристик статьи"_s);
        rgVarExpenses->SetItemIndex(int(FItem->GetInTotal()));
        cbParentTune->setChecked(!FItem->EcoFlagSet(efLOCALTUNING));
        Collapse(this, pnParent);
    }
    // Taken after the mode has been loaded, as the state UpdateControls and btnOkClick compare
    // with.
    FVarExpenses = rgVarExpenses->ItemIndex();
    UpdateControls();
    SetHelpContext(kServiceMatResDlgHelp);
}

// Offers at most two rows, the master and the one above it. A given FOnGetParent decides alone,
// and a null from it leaves only the master.
void TServiceMatResDlg::FillParentList()
{
    KVOR_ASSERT(Master(), "TServiceMatResDlg.FillParentList");
    TKvorItem *master = Master();
    cbMasters->clear();
    cbMasters->addItem(master->GetName(), QVariant::fromValue(static_cast<void *>(master)));
    TKvorItem *above = FOnGetParent ? FOnGetParent(master) : master->GetParent();
    if (above)
        cbMasters->addItem(above->GetName(), QVariant::fromValue(static_cast<void *>(above)));
    cbMasters->setCurrentIndex(0);
    SetMaster(master);
}

// Text that differs from FNewName is returned unchanged. Otherwise a number is added to the base,
// starting at the row count plus one: with children "X 1" and "X 3" the count gives 3, which is
// taken, so the result is "X 4". The gap at 2 is not filled.
QString TServiceMatResDlg::ProposedName(TKvorItem *Host)
{
    if (!Host || cbName->currentText().trimmed() != FNewName.trimmed())
        return cbName->currentText();
    QString base = Host->GetName();
    // The callback's name is cut to 80 characters before the number is added; an empty one leaves
    // the host's name.
    if (FOnGetName)
        if (const QString given = FOnGetName(Host, false).left(80); !given.isEmpty())
            base = given;
    // The first number no row under the master bears yet.
    int n = Host->GetCount() + 1;
    for (bool taken = true; taken;) {
        taken = false;
        const QString name = u"%1 %2"_s.arg(base).arg(n);
        for (int i = 0; Master() && i < Master()->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Master()->GetItems(i)); child && child->GetName() == name) {
                taken = true;
                ++n;
                break;
            }
    }
    return u"%1 %2"_s.arg(base).arg(n);
}

// Takes over the VAT rate and entry mode of the new parent. An edited row keeps its own, so edit
// mode returns at once.
void TServiceMatResDlg::MasterChanged()
{
    TKvorItem *host = Master();
    if (!host || !FInsertMode || !FItem)
        return;
    FNewName = ProposedName(host);
    cbName->setEditText(FNewName);
    const TMatResourceItemCreateStruct record = ServiceRecordOf(host);
    if (!FReported)
        seNDS->setValue(record.ItemNDSRate.ToDouble());
    // Only under row 91 can the user untick the box. Under another host it stays ticked and
    // disabled, and UpdateControls then locks the mode buttons at the host's mode.
    cbParentTune->setEnabled(host->GetIdentNo() == 91);
    cbParentTune->setChecked(true);
    rgVarExpenses->SetItemIndex(int(host->GetInTotal()));
    UpdateControls();
    if (isVisible())
        cbName->setFocus();
}

void TServiceMatResDlg::UpdateControls()
{
    const QString name = cbName->currentText().trimmed();
    // An insert needs only a name that is not blank; an edit also needs a changed mode or name,
    // outer spaces ignored.
    btnOk->setEnabled(!name.isEmpty() &&
                      (FInsertMode || rgVarExpenses->ItemIndex() != FVarExpenses || name != FNewName.trimmed()));
    rgVarExpenses->setEnabled(!cbParentTune->isChecked());
}

void TServiceMatResDlg::cbParentTuneClick()
{
    if (cbParentTune->isChecked() && Master())
        rgVarExpenses->SetItemIndex(int(Master()->GetInTotal()));
    UpdateControls();
}

void TServiceMatResDlg::AskParams(TKvorCreateStruct *P)
{
    auto *record = CreateStructAs<TMatResourceItemCreateStruct>(P);
    if (!record)
        return;
    if (FInsertMode) {
        // AskParam fills the record with the parent's own data, so its number moves to
        // ItemParentIdentNo before ItemIdentNo is reset: under parent 91 the pair becomes 91 and
        // -1. The assignments below then replace the parent's name, mode and flags.
        Master()->AskParam(P);
        record->ItemParentIdentNo = record->ItemIdentNo;
        record->ItemIdentNo = -1;
    }
    record->ItemName = cbName->currentText();
    record->ItemInTotal = SelectedMode();
    record->ItemFlags = TEcoFlags{efONLYCOST, efMATRES};
    if (!cbParentTune->isChecked())
        record->ItemFlags.Include(efLOCALTUNING);
    if (!FReported)
        record->ItemNDSRate = SpinRate(seNDS);
}

void TServiceMatResDlg::btnOkClick()
{
    const TVarExpenses mode = SelectedMode();
    // Asked only when an existing row with a nonzero sum changes to entry per unit or per volume.
    // A refusal restores the loaded mode and leaves the dialog open.
    if (!FInsertMode && FVarExpenses != int(mode) && (mode == meFORUNIT || mode == meFOREACH) &&
        !ValueSum(FItem, 0).IsZero() &&
        !ConfirmLoss(u"Изменение способа занесения затрат может привести к потере ранее введенных данных.\n"
                     u"Вы уверены, что хотите изменить способ занесения затрат?"_s)) {
        rgVarExpenses->SetItemIndex(FVarExpenses);
        UpdateControls();
        return;
    }
    accept();
}

bool KvorRenameServExpensesItem(TKvorItem *Item)
{
    KVOR_ASSERT(Item && Item->GetParent(), "KvorRenameServExpensesItem");
    TMatResourceItemCreateStruct record = ServiceRecordOf(Item);
    TServiceMatResDlg dialog;
    dialog.SetProject(Item->GetProject());
    dialog.SetMaster(Item->GetParent());
    if (!dialog.Execute(&record, Item))
        return false;
    // The dialog has worked on a copy of the properties; they reach the row only here, after OK.
    Item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return true;
}

bool KvorInsertServExpensesItem(TMatResourceItemCreateStruct *Create, TKvorItem *&Parent, TGetNameProc OnGetName,
                                TGetParentFunc OnGetParent)
{
    KVOR_ASSERT(Parent && Create, "KvorInsertServExpensesItem");
    TServiceMatResDlg dialog;
    dialog.SetProject(Parent->GetProject());
    dialog.SetInsertMode(true);
    dialog.SetOnGetName(std::move(OnGetName));
    dialog.SetOnGetParent(std::move(OnGetParent));
    if (!dialog.Execute(Create, Parent))
        return false;
    Parent = dialog.ParentHandle();
    return true;
}
