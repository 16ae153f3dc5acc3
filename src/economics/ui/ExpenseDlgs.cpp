/*
 * Runs the dialog that adds or changes one expense row, with the entry routines around it.
 * AssignParams loads the controls from the creation record and the row; on insert the chosen
 * parent drives the rest, since MasterChanged refills the name list and resets the boxes for it.
 * AskParams writes the choices back to the record. The status has to be set before the master and
 * the parameters, because their handlers branch on it. FEntryRows runs parallel to the entries of
 * the name box, and FFilling mutes the box's change handler while both are rebuilt.
 */
#include "economics/ui/ExpenseDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "views/ItemEntryRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameBuffer = 80;   // the callback's buffer of 81 characters, its terminator left out
constexpr int kExpenseDlgHelp = 71126;

bool IsRow(TKvorItem *Item, qint16 Group, qint16 Ident)
{
    return Item && Item->GetGroupNo() == Group && Item->GetIdentNo() == Ident;
}

// On edit AssignParams locks the VAT box for these idents instead of loading it from the record.
bool IsSpecialIdent(qint16 Ident)
{
    return Ident == 12 || Ident == 35 || Ident == 55;
}

// Asserts on a child that is not a TKvorItem, so the loops of FillItemsList can use the result
// without a null test.
TKvorItem *ChildAt(TKvorItem *Parent, int I)
{
    auto *child = dynamic_cast<TKvorItem *>(Parent->GetItems(I));
    KVOR_ASSERT(child != nullptr, "TPlanExpensesDialog.FillItemsList");
    return child;
}

// Throws instead of returning a result, so the code after a call can rely on the condition.
void Require(bool Condition, const char *Place)
{
    if (!Condition)
        throw EAssertionFailed(u"Assertion failed (%1)"_s.arg(QLatin1StringView(Place)));
}

// A null P and a failed cast both end in the exception, so callers get a record that is not null.
TEcoItemCreateStruct *EcoRecord(TKvorCreateStruct *P, const char *Place)
{
    auto *record = P ? CreateStructAs<TEcoItemCreateStruct>(P) : nullptr;
    Require(record != nullptr, Place);
    return record;
}

// Clears as well as sets, so a flag the record came with does not outlive an unchecked box.
void SetFlag(TEcoItemCreateStruct *P, TEcoFlag Flag, bool On)
{
    if (On)
        P->ItemEcoFlags.Include(Flag);
    else
        P->ItemEcoFlags.Exclude(Flag);
}

// Shows the dialog for Item in the edit status and applies the name and the
// listed flags of the record on OK.
bool RenameWithFlags(TKvorItem *Item, std::initializer_list<TEcoFlag> Flags, const char *Place)
{
    Require(Item != nullptr, Place);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    // The row's present values go into the record first: the dialog opens on them, and what it
    // does not touch comes back as it was.
    Item->AskParam(&record);
    auto dialog = std::make_unique<TPlanExpensesDialog>(QApplication::activeWindow());
    dialog->SetProject(Item->GetProject());
    // The status comes before the master, because in the insert status a new master refills the
    // name list and resets the boxes.
    dialog->SetDlgStatus(cdsEdit);
    dialog->SetMaster(Item->GetParent());
    const bool ok = dialog->Execute(&record, Item);
    // The dialog is gone and waiting events are handled before the row changes, so the windows
    // beneath can repaint first.
    dialog.reset();
    QApplication::processEvents();
    if (!ok)
        return false;
    // Reached on OK only; a cancelled dialog leaves the row untouched. Flags outside the list are
    // not copied even if the record differs from the row in them.
    Item->SetName(record.ItemName);
    for (TEcoFlag flag : Flags)
        Item->SetEcoFlags(TEcoFlags{flag}, record.ItemEcoFlags.Contains(flag));
    return true;
}

} // namespace

TPlanExpensesDialog::TPlanExpensesDialog(QWidget *parent) : TCustomChangedDialog(parent)
{
    setObjectName(u"PlanExpensesDialog"_s);
    setWindowTitle(u"Добавление статьи затрат"_s);
    lbName->setText(u"&Название статьи затрат :"_s);
    cbName = new QComboBox(pnMain);
    cbName->setObjectName(u"cbName"_s);
    lbName->setBuddy(cbName);

    cbNDS = new QCheckBox(u" Начисляется НДС"_s, pnMain);
    cbNDS->setObjectName(u"cbNDS"_s);
    cbOnRealisation = new QCheckBox(u"  Списание на реализацию"_s, pnMain);
    cbOnRealisation->setObjectName(u"cbOnRealisation"_s);
    cbSalaryTax = new QCheckBox(u" Применение дополнительных тарифов страховых взносов в ПФ РФ"_s, pnMain);
    cbSalaryTax->setObjectName(u"cbSalaryTax"_s);

    pnInsert = new QFrame(pnMain);
    pnInsert->setObjectName(u"pnInsert"_s);
    auto *lbMasters = new QLabel(u"&Вставить в статью :"_s, pnInsert);
    cbMasters = new QComboBox(pnInsert);
    cbMasters->setObjectName(u"cbMasters"_s);
    lbMasters->setBuddy(cbMasters);
    auto *insert = new QVBoxLayout(pnInsert);
    insert->setContentsMargins(0, 0, 0, 0);
    insert->addWidget(lbMasters);
    insert->addWidget(cbMasters);

    auto *layout = new QVBoxLayout(pnMain);
    layout->setContentsMargins(8, 8, 8, 4);
    layout->addWidget(lbName);
    layout->addWidget(cbName);
    // The insurance box stands where the VAT box is: only one of them is shown.
    layout->addWidget(cbSalaryTax);
    layout->addWidget(cbNDS);
    layout->addWidget(cbOnRealisation);
    layout->addWidget(pnInsert);
    layout->addStretch(1);

    // FFilling keeps the clearing and adding of entries away from cbNameChange, which would
    // otherwise look up rows in a half-built FEntryRows.
    connect(cbName, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling && DlgStatus() == cdsInsert)
            cbNameChange();
        UpdateOk();
    });
    connect(cbName, &QComboBox::editTextChanged, this, [this] { UpdateOk(); });
    // The activated signal comes from a user's choice alone, so FillParentList can set the index
    // without changing the master.
    connect(cbMasters, &QComboBox::activated, this, [this](int Index) { cbMastersChange(Index); });
    setFixedSize(448, 260);
    SetHelpContext(kExpenseDlgHelp);
}

QString TPlanExpensesDialog::NewItemName() const
{
    return cbName->currentText().trimmed();
}

// A disabled name box means there is nothing to insert, so its state counts as well as the text.
void TPlanExpensesDialog::UpdateOk()
{
    btnOk->setEnabled(cbName->isEnabled() && !NewItemName().isEmpty());
}

TKvorItem *TPlanExpensesDialog::ChosenRow() const
{
    const int entry = cbName->currentIndex();
    // The box reports -1 when it has no current entry, and on edit FEntryRows is empty; both cases
    // mean no row to restore.
    if (entry < 0 || size_t(entry) >= FEntryRows.size())
        return nullptr;
    // A name typed over the entry is a new name.
    return cbName->currentText() == cbName->itemText(entry) ? FEntryRows[size_t(entry)] : nullptr;
}

void TPlanExpensesDialog::SetDlgStatus(TChangeDialogStatus Value)
{
    TCustomChangedDialog::SetDlgStatus(Value);
    if (Value == cdsInsert) {
        pnInsert->setEnabled(true);
        pnInsert->show();
        return;
    }
    // A second call outside the insert status finds the panel hidden and leaves, so the dialog is
    // shortened once only. The test looks at the panel's own hidden state, which does not depend
    // on the dialog being on screen.
    if (pnInsert->isHidden())
        return;
    // The dialog loses the height the panel asked for: with a hint of 50, a height of 260 becomes
    // 210.
    const int former = pnInsert->sizeHint().height();
    pnInsert->setEnabled(false);
    pnInsert->setFixedHeight(0);
    pnInsert->hide();
    setFixedSize(width(), height() - former);
}

void TPlanExpensesDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    auto *item = static_cast<TKvorItem *>(Arg);
    TEcoItemCreateStruct *record = EcoRecord(P, "TPlanExpensesDialog.PreProcess");
    KVOR_ASSERT(item != nullptr, "TPlanExpensesDialog.PreProcess");
    if (!Project())
        SetProject(item->GetProject());

    // 1. VAT is not chosen for labour rows nor for the row (4, 9).
    FForSalary = item->EcoFlagSet(efSALARY);
    // Hiding the box matters beyond disabling it: MasterChanged may enable it again later but does
    // not show it.
    const bool nds = !FForSalary && !IsRow(item, 4, 9);
    cbNDS->setEnabled(nds);
    cbNDS->setVisible(nds);

    // 2. Labour rows of the variable costs take the insurance rates, not the write-off.
    if (FForSalary) {
        // A labour row outside group 2 has neither box of its own here: the insurance box goes,
        // and the write-off box stays as MasterChanged left it.
        if (item->GetGroupNo() == 2) {
            cbOnRealisation->setEnabled(false);
            cbOnRealisation->hide();
            cbSalaryTax->setEnabled(true);
            cbSalaryTax->show();
        } else {
            cbSalaryTax->setEnabled(false);
            cbSalaryTax->hide();
        }
        lbName->setText(u"&Название статьи :"_s);
    } else {
        cbSalaryTax->setEnabled(false);
        cbSalaryTax->hide();
        SetHelpContext(kExpenseDlgHelp);
    }

    if (DlgStatus() == cdsInsert) {
        // 3. The names under the row, then the parents to choose from.
        if (Master() == item)
            MasterChanged();
        else
            SetMaster(item);
        // Comes after the master is set, because the list starts from it. The record still holds
        // the ident of the row the cursor stood on.
        FillParentList(record);
        return;
    }

    // 4. The row as it is.
    setWindowTitle(u"Изменение характеристик статьи"_s);
    // On edit the box serves as a plain text field. It has no entries, so ChosenRow gives null,
    // and NoInsert keeps Enter from adding the typed text as one.
    FFilling = true;
    cbName->clear();
    FEntryRows.clear();
    cbName->setEditable(true);
    cbName->setInsertPolicy(QComboBox::NoInsert);
    cbName->setEditText(record->ItemName);
    FFilling = false;
    cbOnRealisation->setChecked(record->ItemEcoFlags.Contains(efONREALISATION));
    if (FForSalary) {
        cbSalaryTax->setChecked(record->ItemEcoFlags.Contains(efADDINSURANCECOSTS));
    } else if ((record->ItemEcoFlags.Contains(efSALARY) && record->ItemEcoFlags.Contains(efTAX)) ||
               IsSpecialIdent(record->ItemIdentNo)) {
        cbNDS->setEnabled(false);
    } else if (item->GetCount() == 0) {
        // Two states only: a row without efHASNDS opens unchecked, and on OK AskParams stores that
        // as efNONDS.
        cbNDS->setChecked(record->ItemEcoFlags.Contains(efHASNDS));
    } else {
        // Children may differ: grey stands for "as each row has it".
        cbNDS->setTristate(true);
        cbNDS->setCheckState(record->ItemEcoFlags.Contains(efHASNDS)  ? Qt::Checked
                             : record->ItemEcoFlags.Contains(efNONDS) ? Qt::Unchecked
                                                                      : Qt::PartiallyChecked);
    }
    // The name of a system row is fixed, though its flags can still change. MasterChanged tests
    // the focus policy set here before it moves the focus to the box.
    if (item->IsSystemItem()) {
        cbName->lineEdit()->setReadOnly(true);
        cbName->setFocusPolicy(Qt::NoFocus);
        QPalette palette = cbName->palette();
        palette.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
        cbName->setPalette(palette);
    }
    UpdateOk();
}

void TPlanExpensesDialog::MasterChanged()
{
    TKvorItem *parent = Master();
    const bool inserting = DlgStatus() == cdsInsert;
    // Refilling calls cbNameChange, which sets the boxes by the first entry; the lines below then
    // set them by the parent, so they must stay after it.
    if (inserting)
        FillItemsList();
    if (parent) {
        TKvorObject *project = Project() ? Project() : parent->GetProject();
        const TCalcType type = project ? project->GetEntType() : etNONE;
        // The write-off exists only under group 4 of production and agricultural projects. Without
        // a project the type falls to etNONE, and the box is hidden.
        if (!((type == etPRODUCTION || type == etAGRO) && parent->GetGroupNo() == 4)) {
            cbOnRealisation->setEnabled(false);
            cbOnRealisation->hide();
        } else {
            cbOnRealisation->show();
            // A parent that is written off itself decides for its rows: on insert the box is
            // checked and locked.
            cbOnRealisation->setEnabled(!parent->EcoFlagSet(efONREALISATION));
            if (inserting)
                cbOnRealisation->setChecked(parent->EcoFlagSet(efONREALISATION));
        }
        // VAT is open to choice only while the parent holds neither flag. On insert a parent with
        // efNONDS gives a locked empty box, one with efHASNDS a locked checked box, and one with
        // neither an enabled checked box.
        FCanSetNDS = !parent->EcoFlagSet(efNONDS) && !parent->EcoFlagSet(efHASNDS);
        cbNDS->setEnabled(FCanSetNDS);
        if (inserting)
            cbNDS->setChecked(!parent->EcoFlagSet(efNONDS));
    }
    if (isVisible() && cbName->isEnabled() && cbName->focusPolicy() != Qt::NoFocus)
        cbName->setFocus();
}

void TPlanExpensesDialog::FillItemsList()
{
    TKvorItem *master = Master();
    KVOR_ASSERT(master != nullptr, "TPlanExpensesDialog.FillItemsList");
    FFilling = true;
    // Names and rows are cleared and filled in pairs, since ChosenRow uses the index in the box as
    // the index in FEntryRows.
    cbName->clear();
    FEntryRows.clear();
    // 1. Deleted standard rows, to be brought back.
    for (int i = 0; i < master->GetCount(); ++i) {
        TKvorItem *child = ChildAt(master, i);
        if (child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efINVISIBLE)) {
            FEntryRows.push_back(child);
            cbName->addItem(child->GetName());
        }
    }
    // 2. and 3. A new name after the parent's, numbered past the live rows
    // and clear of every name already under it, deleted rows too.
    QString base;
    // The row (2, 0) gets no proposal: base stays empty, the box is not editable, and only deleted
    // rows can be picked. Elsewhere the callback's name is cut to 80 characters, or the parent's
    // own name is used.
    if (!IsRow(master, 2, 0))
        base = FOnGetName ? FOnGetName(master, true).left(kNameBuffer) : master->GetName();
    if (!base.isEmpty()) {
        int n = 1;
        // With base "X", three live children and one deleted, n starts at 4. If the deleted one is
        // called "X 4", the loop below moves on to "X 5".
        for (int i = 0; i < master->GetCount(); ++i)
            n += ChildAt(master, i)->EcoFlagSet(efDELETED) ? 0 : 1;
        const auto taken = [&](const QString &Name) {
            for (int i = 0; i < master->GetCount(); ++i)
                if (ChildAt(master, i)->GetName() == Name)
                    return true;
            return false;
        };
        while (taken(u"%1 %2"_s.arg(base).arg(n)))
            ++n;
        cbName->setEditable(true);
        cbName->setInsertPolicy(QComboBox::NoInsert);
        cbName->insertItem(0, u"%1 %2"_s.arg(base).arg(n));
        // The null goes in front just as the proposal did, which keeps the deleted rows paired
        // with their shifted entries.
        FEntryRows.insert(FEntryRows.begin(), nullptr);
    } else {
        cbName->setEditable(false);
    }
    // 4.
    cbName->setCurrentIndex(cbName->count() > 0 ? 0 : -1);
    FFilling = false;
    // An empty list disables the box, and UpdateOk then disables OK with it.
    cbName->setEnabled(cbName->count() > 0);
    // The signals were muted during the refill, so the boxes are brought in line with the first
    // entry by a direct call.
    if (cbName->count() > 0)
        cbNameChange();
    UpdateOk();
}

void TPlanExpensesDialog::cbNameChange()
{
    TKvorItem *master = Master();
    if (!master || cbName->currentIndex() < 0)
        return;
    TKvorItem *row = ChosenRow();
    if (!row) {
        // A new name has no flags of its own, so VAT follows the parent: checked unless the parent
        // holds efNONDS.
        cbNDS->setEnabled(FCanSetNDS);
        cbNDS->setChecked(!master->EcoFlagSet(efNONDS));
        return;
    }
    cbOnRealisation->setChecked(row->EcoFlagSet(efONREALISATION));
    // Salary and tax rows and idents 12 and 55 come back without VAT. For other rows the parent
    // can overrule the row: one with efHASNDS under a parent with efNONDS shows an empty box.
    if (!row->EcoFlagSet(efSALARY) && !row->EcoFlagSet(efTAX) && row->GetIdentNo() != 12 && row->GetIdentNo() != 55) {
        cbNDS->setEnabled(FCanSetNDS);
        cbNDS->setChecked(row->EcoFlagSet(efHASNDS) && !master->EcoFlagSet(efNONDS));
    } else {
        cbNDS->setEnabled(false);
        cbNDS->setChecked(false);
    }
}

void TPlanExpensesDialog::FillParentList(TEcoItemCreateStruct *P)
{
    TKvorItem *master = Master();
    KVOR_ASSERT(master != nullptr, "TPlanExpensesDialog.FillParentList");
    cbMasters->clear();
    // The pointer is stored as a void * made from a TKvorItem *, and cbMastersChange casts it back
    // to that same type. The two must agree, as void * carries no type.
    cbMasters->addItem(master->GetName(), QVariant::fromValue(static_cast<void *>(master)));
    // The cursor stood on the parent itself: its own parent is offered too.
    if (master->GetIdentNo() == P->ItemIdentNo) {
        TKvorItem *next = FOnGetParent ? FOnGetParent(master) : master->GetParent();
        if (next)
            cbMasters->addItem(next->GetName(), QVariant::fromValue(static_cast<void *>(next)));
    }
    cbMasters->setCurrentIndex(0);
}

void TPlanExpensesDialog::cbMastersChange(int Index)
{
    auto *chosen = static_cast<TKvorItem *>(cbMasters->itemData(Index).value<void *>());
    KVOR_ASSERT(chosen != nullptr, "TPlanExpensesDialog.cbMastersChange");
    // A different parent brings a new name list, so a name typed before is replaced.
    SetMaster(chosen);
}

void TPlanExpensesDialog::AskParams(TKvorCreateStruct *P)
{
    TEcoItemCreateStruct *record = EcoRecord(P, "TPlanExpensesDialog.AskParams");
    // Reserved is set only for an untouched entry of a deleted row; the caller tells by it whether
    // to restore a row or build one.
    if (DlgStatus() == cdsInsert)
        if (TKvorItem *row = ChosenRow())
            record->Reserved = row;
    record->ItemName = NewItemName();
    // Written even while the box is hidden. On edit the box was loaded from the record, so a
    // hidden flag returns unchanged.
    SetFlag(record, efONREALISATION, cbOnRealisation->isChecked());
    if (FForSalary) {
        // Labour rows leave before the VAT lines, so the VAT flags already in the record stay as
        // they are.
        SetFlag(record, efADDINSURANCECOSTS, cbSalaryTax->isChecked());
        return;
    }
    // The grey state clears both.
    SetFlag(record, efHASNDS, cbNDS->checkState() == Qt::Checked);
    SetFlag(record, efNONDS, cbNDS->checkState() == Qt::Unchecked);
}

// ---- entry routines -------------------------------------------------------------------------------

bool KvorInsertExpensesItem(TEcoItemCreateStruct *P, TKvorItem *&Parent, TGetNameProc OnGetName,
                            TGetParentFunc OnGetParent)
{
    KVOR_ASSERT(P != nullptr && Parent != nullptr, "KvorInsertExpensesItem");
    // Drops a name left in the record from earlier use.
    P->ItemName.clear();
    return RunParentedInsertDialog<TPlanExpensesDialog>(
        P, Parent, std::move(OnGetName), std::move(OnGetParent),
        [](TPlanExpensesDialog &Dialog) { Dialog.SetDlgStatus(cdsInsert); });
}

bool KvorRenameExpensesItem(TKvorItem *Item)
{
    return RenameWithFlags(Item, {efONREALISATION, efNONDS, efHASNDS}, "KvorRenameExpensesItem");
}

bool RenameLabourExpensesItem(TKvorItem *Item)
{
    // Lists the insurance flag in place of the VAT pair, in keeping with AskParams, which leaves
    // the VAT flags alone for labour rows.
    return RenameWithFlags(Item, {efADDINSURANCECOSTS, efONREALISATION}, "RenameLabourExpensesItem");
}
