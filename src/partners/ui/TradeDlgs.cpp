/*
 * Asks the user for the name, unit, excise option and tax rate of a goods row, for a new row or an
 * existing one. A TGoodsItemCreateStruct carries the values: AssignStruct moves them into the
 * dialog and AskParams reads them back. The common dialog lets excise and rate follow the chosen
 * master, the insert dialog adds a proposed name and the rename dialog a check of the group's
 * children. RegisterTradeDialogs places the two Kvor routines in the item dialog slots, and it has
 * to run before those slots are used.
 */
#include "partners/ui/TradeDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "economics/ui/ProductDlgs.h"
#include "views/ItemEntryRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGoodsHelpContext = 92496;

bool IsTotalRow(TKvorItem *Item)
{
    return Item && Item->FlagSet(kFlagTotal);
}

bool Excised(TKvorItem *Item)
{
    return Item && Item->GetItemOptions().Contains(pioExcised);
}

// "<Base> <n>" with n from the children count + 1, grown while a child of
// Master already has the name.
QString ProposedGoodsName(TKvorItem *Master)
{
    // A total row's own name would not suit a single kind of goods, so a general word is used
    // there.
    const QString base = IsTotalRow(Master) ? u"Товар"_s : Master->GetName();
    // With 3 children under a total row the first try is "Товар 4"; if a child has that name,
    // "Товар 5" follows. The children are finite in number, so a free name is always reached.
    // Master must not be null.
    int number = Master->GetCount() + 1;
    for (;;) {
        const QString name = u"%1 %2"_s.arg(base).arg(number);
        bool taken = false;
        for (int k = 0; k < Master->GetCount() && !taken; ++k)
            if (TKvorObject *child = Master->GetItems(k))
                taken = child->GetName() == name;
        if (!taken)
            return name;
        ++number;
    }
}

} // namespace

// ---- TCustomTradeDialog ----------------------------------------------------------------------

TCustomTradeDialog::TCustomTradeDialog(QWidget *parent) : TCustomGainDialog(parent)
{
    lbName->setText(u"&Название товара :"_s);
    cbExcise = NamedWidget(new QCheckBox(u"&Облагается акцизами"_s, pnPlan), "cbExcise");
    if (QLayout *row = pnPlan->layout())
        row->addWidget(cbExcise);
}

// The values are loaded here before the base class does its own part; when an existing row is
// updated, this early load is skipped.
void TCustomTradeDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    SetHelpContext(kGoodsHelpContext);
    // A new kind starts from the record of the row it was asked beside.
    if (!FIsUpdating && P)
        AssignStruct(P);
    TCustomGainDialog::AssignParams(P, Arg);
}

bool TCustomTradeDialog::AssignStruct(TKvorCreateStruct *P)
{
    // A record of another type is left to the base class.
    auto *record = CreateStructAs<TGoodsItemCreateStruct>(P);
    if (!record)
        return TCustomGainDialog::AssignStruct(P);
    FItemName = record->ItemName;
    FUnitCode = record->ItemUnitCode;
    FItemOptions = record->ItemOptions;
    if (FItemOptions.Contains(pioExcised)) {
        cbExcise->setChecked(true);
        // The check box alone holds the excise option while the dialog is open. If it also stayed
        // in FItemOptions, AskParams would write it back even after the user had cleared the box.
        FItemOptions.Exclude(pioExcised);
    }
    FNDSRate = record->ItemNDSRate;
    seNDS->setValue(FNDSRate.ToDouble());
    return true;
}

void TCustomTradeDialog::AskParams(TKvorCreateStruct *P)
{
    auto *record = CreateStructAs<TGoodsItemCreateStruct>(P);
    if (!record)
        return;
    record->ItemName = edName->text().trimmed();
    // Works on a copy, so FItemOptions stays without the excise option and the record can be
    // filled more than once.
    TItemOptions options = FItemOptions;
    if (cbExcise->isChecked())
        options.Include(pioExcised);
    record->ItemOptions = options;
    record->ItemNDSRate = SpinRate();
    record->ItemUnitCode = qint16(FUnitTag);
}

// Runs when another parent row is chosen, and takes over its options and tax rate. Under an
// excised master the box is ticked and locked; under any other it is cleared and can be changed.
void TCustomTradeDialog::MasterChanged()
{
    TCustomGainDialog::MasterChanged();
    TKvorItem *master = Master();
    if (!master || !cbExcise)
        return;
    TGoodsItemCreateStruct record;
    KvorInitGoodsItemCreateStruct(&record);
    master->AskParam(static_cast<TKvorCreateStruct *>(&record));
    FItemOptions = master->GetItemOptions();
    // Goods under an excised row are excised.
    const bool excised = FItemOptions.Contains(pioExcised);
    cbExcise->setChecked(excised);
    cbExcise->setEnabled(!excised);
    FItemOptions.Exclude(pioExcised);
    // The rate follows the master for as long as the user has not typed one.
    if (record.ItemNDSRate != FNDSRate && SpinRate() == FNDSRate) {
        // FNDSRate remembers the last rate the dialog set itself. If it is 10 and the field still
        // shows 10, a master with 20 changes both to 20; if the user has typed 12, the field is
        // left alone.
        FNDSRate = record.ItemNDSRate;
        seNDS->setValue(FNDSRate.ToDouble());
    }
}

void TCustomTradeDialog::UpdateOkButton()
{
    // A name made only of spaces counts as empty, in line with the trimming in AskParams.
    btnOk->setEnabled(!edName->text().trimmed().isEmpty());
}

// ---- TRenameGoodsDlg -------------------------------------------------------------------------

TRenameGoodsDlg::TRenameGoodsDlg(QWidget *parent) : TCustomTradeDialog(parent)
{
    setWindowTitle(u" Изменение характеристик товара"_s);
}

void TRenameGoodsDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    TCustomTradeDialog::AssignParams(P, Arg);
    auto *item = static_cast<TKvorItem *>(Arg);
    // Nothing more is checked when the box is already locked or ticked, or when fewer than two
    // children leave nothing to disagree.
    if (!item || !cbExcise->isEnabled() || cbExcise->isChecked() || item->GetCount() < 2)
        return;
    // A group whose kinds disagree on excise cannot be switched as a whole.
    auto *first = dynamic_cast<TKvorItem *>(item->GetItems(0));
    // Each child is compared with the first, so one that differs is enough to lock the box and end
    // the search.
    for (int k = 1; k < item->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(item->GetItems(k)); child && Excised(child) != Excised(first)) {
            cbExcise->setEnabled(false);
            return;
        }
}

// ---- TInsertGoodsDlg -------------------------------------------------------------------------

TInsertGoodsDlg::TInsertGoodsDlg(QWidget *parent) : TCustomTradeDialog(parent)
{
    setWindowTitle(u"Добавление товара"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void TInsertGoodsDlg::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    KVOR_ASSERT(Arg, "TInsertGoodsDlg.PreProcess");
    TCustomTradeDialog::AssignParams(P, Arg);
    auto *record = CreateStructAs<TGoodsItemCreateStruct>(P);
    // Without a goods record the parent list is filled with -1 as the identifier.
    FillParentList(record ? record->ItemIdentNo : qint16(-1));
    UpdateOkButton();
}

void TInsertGoodsDlg::MasterChanged()
{
    TCustomTradeDialog::MasterChanged();
    TKvorItem *master = Master();
    if (!master || !edName)
        return;
    // A total row does not pass on its unit; only a real goods row gives its unit to the new kind.
    if (!IsTotalRow(master)) {
        FUnitCode = master->GetUnitCode();
        ShowUnit(FUnitCode);
    }
    // FItemName holds the last name the dialog proposed. A field that differs from it was edited
    // by the user, so the name is kept when the master changes.
    if (edName->text() != FItemName)
        return;
    FItemName = ProposedGoodsName(master);
    edName->setText(FItemName);
    UpdateOkButton();
}

// ---- routines --------------------------------------------------------------------------------

bool KvorRenameGoods(TKvorItem *Item)
{
    KVOR_ASSERT(Item, "KvorRenameGoods");
    TGoodsItemCreateStruct record;
    KvorInitGoodsItemCreateStruct(&record);
    // The record is loaded from the item first, so the dialog starts from the present values.
    Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    TRenameGoodsDlg dialog;
    dialog.SetProject(Item->GetProject());
    dialog.SetMaster(Item->GetParent());
    const bool ok = dialog.UpdateExecute(&record, Item);
    // Pending events, repaints among them, are handled before the change is applied. The record
    // goes back to the item only after the user confirms, so a cancelled dialog leaves it
    // untouched.
    QCoreApplication::processEvents();
    if (ok)
        Item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    return ok;
}

bool KvorInsertGoods(TGoodsItemCreateStruct *P, TKvorItem *&Master)
{
    KVOR_ASSERT(P && Master, "KvorInsertGoods");
    // The record may carry the name of the row the user started from. With it cleared, an empty
    // name field matches FItemName and MasterChanged can propose a fresh name.
    P->ItemName.clear();
    TInsertGoodsDlg dialog;
    return RunParentedInsertDialog(dialog, P, Master);
}

void RegisterTradeDialogs()
{
    ItemDialogMakers().GoodsInsert = [](TKvorCreateStruct *P, TKvorItem *&Master) {
        // The slot accepts a general record, so its type is asserted before the goods routine gets
        // it.
        auto *record = CreateStructAs<TGoodsItemCreateStruct>(P);
        KVOR_ASSERT(record, "KvorInsertGoods");
        return KvorInsertGoods(record, Master);
    };
    ItemDialogMakers().GoodsRename = &KvorRenameGoods;
}
