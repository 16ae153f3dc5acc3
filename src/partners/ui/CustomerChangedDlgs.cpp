/*
 * Lets the user change the currency, the scale and the export or import mark of a partner row. A
 * runner has the row fill a record, Execute passes record and row to the base dialog, and
 * AssignParams and AskParams hand them to InitDialog and StoreDialog. The derived dialogs extend
 * both: their InitDialog calls the common part first, because that sets FVariant, while their
 * StoreDialog settles the mark first and leaves currency and scale to the common part. The row
 * itself is written by CreateParam after OK.
 */
#include "partners/ui/CustomerChangedDlgs.h"

#include "core/CmdTargets.h"
#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StringLists.h"
#include "economics/CustomerItems.h"
#include "views/IDComboBoxes.h"
#include "views/PanelStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

#include <memory>

namespace {

constexpr int kHelpContext = 70196;
constexpr int kWidth = 451;
constexpr int kHeight = 181;
// The factors of the scale entries 0 to 3.
constexpr double kCustomerScaleFactors[] = {1, 1000, 1000000, 1000000000};

QLabel *AddPanel(QWidget *Parent, const char *Name, int Y)
{
    auto *panel = new QLabel(Parent);
    panel->setObjectName(QString::fromLatin1(Name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(104, Y, 331, 21);
    return panel;
}

// Pairs with AddPanel at the same Y: the label ends at x = 100, four pixels before the panel, and
// sits three pixels lower so that its 16-pixel height is roughly centred on the panel's 21.
QLabel *AddLabel(QWidget *Parent, const char *Name, const QString &Caption, int Y)
{
    auto *label = new QLabel(Caption, Parent);
    label->setObjectName(QString::fromLatin1(Name));
    label->setGeometry(8, Y + 3, 92, 16);
    return label;
}

// Runs Dialog over a fresh record of Row and gives the record back on OK.
template <class Dialog>
bool RunChangedDialog(TKvorItem *Row)
{
    auto dialog = std::make_unique<Dialog>(QApplication::activeWindow());
    TCustomerCreateStruct record;
    // The record is initialised before the row fills it, so fields the row leaves alone do not
    // hold stray values.
    KvorInitCustomerCreateStruct(&record);
    Row->AskParam(&record);
    const bool ok = dialog->Execute(Row, &record);
    // The dialog is destroyed and pending events are handled before the row changes, so its window
    // is gone while CreateParam runs. The record belongs to this function and outlasts the dialog.
    dialog.reset();
    QApplication::processEvents();
    if (ok)
        Row->CreateParam(&record);
    return ok;
}

} // namespace

// ---- the common part -------------------------------------------------------------------------

TCustomerChangedDialog::TCustomerChangedDialog(QWidget *parent) : TCustomChangedDialog(parent)
{
    setObjectName(QStringLiteral("CustomerChangedDialog"));
    lbName->hide();
    // These captions suit a product's customer; the derived dialogs replace them in the
    // constructor or in InitDialog where the row is something else.
    lbItem = AddLabel(pnMain, "lbItem", QStringLiteral("Продукция :"), 8);
    stItem = AddPanel(pnMain, "stItem", 8);
    lbCustomer = AddLabel(pnMain, "lbCustomer", QStringLiteral("Покупатель :"), 34);
    stCustomer = AddPanel(pnMain, "stCustomer", 34);
    gbCurrency = new QGroupBox(QStringLiteral(" Денежная единица "), pnMain);
    gbCurrency->setObjectName(QStringLiteral("gbCurrency"));
    gbCurrency->setGeometry(8, 60, 427, 50);
    auto *lbCurrency = new QLabel(QStringLiteral("&Валюта :"), gbCurrency);
    lbCurrency->setGeometry(8, 22, 56, 16);
    cbCurrency = new TIDComboBox(gbCurrency);
    cbCurrency->setObjectName(QStringLiteral("cbCurrency"));
    cbCurrency->setGeometry(66, 18, 150, 22);
    // The buddy makes the label's Alt shortcut move the focus to the box.
    lbCurrency->setBuddy(cbCurrency);
    auto *lbScale = new QLabel(QStringLiteral("&Масштаб :"), gbCurrency);
    lbScale->setGeometry(226, 22, 64, 16);
    cbScale = new TIDComboBox(gbCurrency);
    cbScale->setObjectName(QStringLiteral("cbScale"));
    cbScale->setGeometry(292, 18, 126, 22);
    lbScale->setBuddy(cbScale);
    // Connected after both boxes exist, because the handler fills cbScale.
    connect(cbCurrency, &QComboBox::currentIndexChanged, this, [this] { cbCurrencyChange(); });
    setFixedSize(kWidth, kHeight);
}

bool TCustomerChangedDialog::Execute(TKvorItem *AItem, TCustomerCreateStruct *P)
{
    KVOR_ASSERT(AItem && P, "TCustomerChangedDialog.Execute");
    // The base class takes the record first and the row second. AssignParams casts its untyped
    // argument straight to TKvorItem, so the row has to be passed as exactly that pointer type.
    return TCustomChangedDialog::Execute(P, AItem);
}

void TCustomerChangedDialog::AssignParams(TKvorCreateStruct *P, void *Arg)
{
    InitDialog(static_cast<TKvorItem *>(Arg), CreateStructAs<TCustomerCreateStruct>(P));
}

void TCustomerChangedDialog::AskParams(TKvorCreateStruct *P)
{
    StoreDialog(CreateStructAs<TCustomerCreateStruct>(P));
}

// Shows the row's name as the partner and its parent's name as the item; a missing one leaves its
// panel empty. The leading blank keeps the text off the frame.
void TCustomerChangedDialog::MasterChanged()
{
    TKvorItem *row = Master();
    stCustomer->setText(row ? QStringLiteral(" ") + row->GetName() : QString());
    TKvorItem *parent = row ? row->GetParent() : nullptr;
    stItem->setText(parent ? QStringLiteral(" ") + parent->GetName() : QString());
}

void TCustomerChangedDialog::InitDialog(TKvorItem *Row, TCustomerCreateStruct *P)
{
    KVOR_ASSERT(Row && P, "TCustomerChangedDialog.InitCurrencyBoxes");
    SetHelpContext(kHelpContext);
    // FVariant has to be set before the boxes are filled: FillCurrencyNameBox asserts it and
    // cbCurrencyChange does nothing without it.
    FVariant = dynamic_cast<TKvorHostObject *>(Row->GetProject());
    SetProject(FVariant);
    SetMaster(Row);
    FillCurrencyNameBox(P->ItemCScaleId);
    cbCurrency->SetItemByID(P->ItemCScaleId);
    // Called explicitly because the index may not have changed: FillCurrencyNameBox already
    // selected entry 0, so a row whose currency stands first raises no signal and would get no
    // scales.
    cbCurrencyChange();
    // Comes after the scale list is rebuilt, which would discard the selection. StoreDialog
    // converts back from entry to factor.
    cbScale->SetItemByID(ScaleIndexOfValue(Currency::FromDouble(P->ItemCScaleValue)));
    ApplyThemedPanelStyle(stItem, true);
    ApplyThemedPanelStyle(stCustomer, true);
}

void TCustomerChangedDialog::FillCurrencyNameBox(int Current)
{
    KVOR_ASSERT(FVariant, "FillCurrencyNameBox");
    const TStringList *list = FVariant->GetCurrencyList();
    KVOR_ASSERT(list, "FillCurrencyNameBox");
    // While signals are blocked, clearing and adding entries cannot run cbCurrencyChange on a
    // half-filled list.
    const QSignalBlocker blocker(cbCurrency);
    cbCurrency->clear();
    for (int i = 0; i < list->Count(); ++i) {
        // The currency code is stored as the string's object. With Current = 48 the code 48 is
        // kept and 22 is skipped; with a third currency both are skipped.
        const int code = int(list->Objects(i));
        // Currencies no longer issued are offered only to rows that keep them.
        if ((code == 48 || code == 22) && code != Current)
            continue;
        cbCurrency->AddItem(list->Strings(i), code);
    }
    // An empty list selects nothing, and StoreDialog then leaves the record's currency as it was.
    cbCurrency->setCurrentIndex(cbCurrency->count() > 0 ? 0 : -1);
}

void TCustomerChangedDialog::cbCurrencyChange()
{
    if (cbCurrency->currentIndex() < 0 || !FVariant)
        return;
    const TStringList *scales = FVariant->GetCurrencyScaleListWithID(cbCurrency->ItemID());
    KVOR_ASSERT(scales, "FillCurrencyScaleBox");
    // Read before clear, which resets the index. The position is kept, not the ID: position 2
    // survives in a list of three scales, while in a list of two the first is chosen.
    const int kept = cbScale->currentIndex();
    cbScale->clear();
    for (int i = 0; i < scales->Count(); ++i)
        cbScale->AddItem(scales->Strings(i), int(scales->Objects(i)));
    if (kept >= 0 && kept < cbScale->count())
        cbScale->setCurrentIndex(kept);
    else
        cbScale->setCurrentIndex(cbScale->count() > 0 ? 0 : -1);
}

bool TCustomerChangedDialog::PartnerHasSingleRow()
{
    // Master() is the row being edited; the row's own Master() is its partner. A row that is not a
    // TCustomerItem gives false and so counts as one of several.
    auto *row = dynamic_cast<TCustomerItem *>(Master());
    TKvorItem *partner = row ? row->Master() : nullptr;
    return partner && partner->GetCount() == 1;
}

void TCustomerChangedDialog::StoreDialog(TCustomerCreateStruct *P)
{
    const int scale = cbScale->ItemID();
    // Entry 2 stores the factor 1000000. An ID outside the table falls back to the variant's
    // scale, and without a variant the record keeps its value.
    if (scale >= 0 && scale < int(std::size(kCustomerScaleFactors)))
        P->ItemCScaleValue = kCustomerScaleFactors[scale];
    else if (FVariant)
        P->ItemCScaleValue = FVariant->GetScaleValue();
    if (cbCurrency->currentIndex() >= 0)
        P->ItemCScaleId = cbCurrency->ItemID();
}

// ---- the customer's dialog -------------------------------------------------------------------

TProdCustomerChangedDialog::TProdCustomerChangedDialog(QWidget *parent) : TCustomerChangedDialog(parent)
{
    setObjectName(QStringLiteral("ProdCustomerChangedDialog"));
    setWindowTitle(QStringLiteral("Изменение характеристик покупателя продукции"));
    cbExport = new QCheckBox(QStringLiteral("Продажа на &экспорт"), pnMain);
    cbExport->setObjectName(QStringLiteral("cbExport"));
    cbExport->setGeometry(8, 116, 200, 20);
}

void TProdCustomerChangedDialog::InitDialog(TKvorItem *Row, TCustomerCreateStruct *P)
{
    TCustomerChangedDialog::InitDialog(Row, P);
    cbExport->setChecked(P->ItemOptions.Contains(pioExpCustoms));
    switch (FVariant->GetEntType()) {
    case etTRADE:
        setWindowTitle(QStringLiteral("Изменение характеристик покупателя товара"));
        lbItem->setText(QStringLiteral("Товар :"));
        break;
    case etSERVICE:
        setWindowTitle(QStringLiteral("Изменение характеристик потребителя услуг"));
        lbItem->setText(QStringLiteral("Вид услуги :"));
        lbCustomer->setText(QStringLiteral("Потребитель :"));
        // StoreDialog skips the export option for services, so the record's mark stays as it came.
        cbExport->setEnabled(false);
        cbExport->hide();
        break;
    default:
        break;
    }
}

void TProdCustomerChangedDialog::StoreDialog(TCustomerCreateStruct *P)
{
    if (FVariant->GetEntType() != etSERVICE) {
        // The choice is tried on a copy; the record takes it after the checks below or the user's
        // consent.
        TItemOptions options = P->ItemOptions;
        if (cbExport->isChecked())
            options.Include(pioExpCustoms);
        else
            options.Exclude(pioExpCustoms);
        if (options != P->ItemOptions) {
            // The warning says that the mark affects the partner's payments for all kinds of
            // goods, so a partner with just this row needs no question. Neither does a variant for
            // which GetAgroWithECXN is true.
            bool take = FVariant->GetAgroWithECXN() || PartnerHasSingleRow();
            if (!take) {
                const QString what = FVariant->GetEntType() == etTRADE ? QStringLiteral("товаров")
                                                                       : QStringLiteral("продукции");
                const QString text =
                    cbExport->isChecked()
                        ? QStringLiteral("Внимание! Установлен признак \"продажа на экспорт\". Платежи покупателя за "
                                         "все виды %1 будут освобождаться от НДС.")
                        : QStringLiteral("Внимание! Признак \"продажа на экспорт\" отменен. Платежи покупателя за все "
                                         "виды %1 будут облагаться НДС.");
                // Refusing drops the export change alone: the dialog still succeeds, and currency
                // and scale are stored below.
                take = AskWarningOkCancel(text.arg(what)) == mrOk;
            }
            if (take)
                P->ItemOptions = options;
        }
    }
    TCustomerChangedDialog::StoreDialog(P);
}

// ---- the supplier's dialog -------------------------------------------------------------------

TSupplierChangedDlg::TSupplierChangedDlg(QWidget *parent) : TCustomerChangedDialog(parent)
{
    setObjectName(QStringLiteral("SupplierChangedDlg"));
    setWindowTitle(QStringLiteral("Изменение характеристик поставщика"));
    lbItem->setText(QStringLiteral("Ресурс :"));
    lbCustomer->setText(QStringLiteral("Поставщик :"));
    cbCustoms = new QCheckBox(QStringLiteral("&Закупка по импорту"), pnMain);
    cbCustoms->setObjectName(QStringLiteral("cbCustoms"));
    cbCustoms->setGeometry(8, 116, 200, 20);
}

void TSupplierChangedDlg::InitDialog(TKvorItem *Row, TCustomerCreateStruct *P)
{
    TCustomerChangedDialog::InitDialog(Row, P);
    cbCustoms->setChecked(P->ItemOptions.Contains(pioCustoms));
    auto *supplier = dynamic_cast<TCustomerItem *>(Row);
    bool hide = false;
    // Partner group 24000 is tested first, so its caption and its rule for hiding win over those
    // of a trade or service variant.
    if (supplier && supplier->GetPartnerGroupNo() == 24000) {
        lbItem->setText(QStringLiteral("Объект :"));
        TKvorItem *plan = Row->GetParent();
        hide = plan && plan->FlagsSet(0x8000);
    } else if (FVariant->GetEntType() == etTRADE) {
        lbItem->setText(QStringLiteral("Товар :"));
    } else if (FVariant->GetEntType() == etSERVICE) {
        hide = true;
    }
    // The hidden box keeps the state read from the record, so StoreDialog finds no change. The
    // window's height drops from 181 to 163.
    if (hide) {
        cbCustoms->setEnabled(false);
        cbCustoms->hide();
        setFixedSize(width(), height() - 18);
    }
}

void TSupplierChangedDlg::StoreDialog(TCustomerCreateStruct *P)
{
    TItemOptions options = P->ItemOptions;
    if (cbCustoms->isChecked())
        options.Include(pioCustoms);
    else
        options.Exclude(pioCustoms);
    if (options != P->ItemOptions) {
        // Unlike the export mark, the import mark has no exception by variant: a partner with
        // several rows needs confirmation.
        bool take = PartnerHasSingleRow();
        if (!take) {
            auto *supplier = dynamic_cast<TCustomerItem *>(Master());
            // The wording follows the same precedence as InitDialog, group 24000 before the trade
            // variant.
            const QString what = supplier && supplier->GetPartnerGroupNo() == 24000 ? QStringLiteral("ОС")
                                 : FVariant->GetEntType() == etTRADE                ? QStringLiteral("товаров")
                                                                                    : QStringLiteral("материальных ресурсов");
            const QString state = cbCustoms->isChecked() ? QStringLiteral("установлен") : QStringLiteral("сброшен");
            take = AskWarningOkCancel(QStringLiteral("Внимание! Признак <закупка по импорту> будет %1 для всех видов "
                                                     "%2, закупаемых у данного поставщика.")
                                          .arg(state, what)) == mrOk;
        }
        if (take)
            P->ItemOptions = options;
    }
    TCustomerChangedDialog::StoreDialog(P);
}

// ---- runners ---------------------------------------------------------------------------------

bool KvorEditProdCustomer(TKvorItem *Row)
{
    return RunChangedDialog<TProdCustomerChangedDialog>(Row);
}

bool KvorEditSupplier(TKvorItem *Row)
{
    return RunChangedDialog<TSupplierChangedDlg>(Row);
}

// False has two meanings: the dialog was cancelled, or ViewKind has no dialog. ChangePartnerRow
// treats both as nothing to do.
bool EditCustomerItem(TKvorItem *Row, quint16 ViewKind)
{
    switch (ViewKind) {
    case 50:
    case 51:
    case 71:
    case 72:
    case 322:
        return KvorEditProdCustomer(Row);
    case 52:
    case 53:
    case 54:
    case 73:
    case 74:
    case 325:
        return KvorEditSupplier(Row);
    default:
        return false;
    }
}
