/*
 * Lets the user copy one partner row's figures to another row of the same list, for a single data
 * kind or for the whole row. CopyCustomerData runs the dialog, takes the chosen row and the
 * switches out of it, destroys it and only then changes data. Prepare has to come before the
 * dialog is shown, since the handlers read the kind and items it stores. The combo box and
 * FDestinations are filled in step, so one index serves both.
 */
#include "partners/ui/MoveCustomerDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "economics/CustomerItems.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace {

constexpr int kMoveDialogHeight = 226;
// For the layout without radio buttons, where cbClear moves up from 116 to 68.
constexpr int kAllDataHeight = 184;

bool IsValueKind(int Index, std::initializer_list<int> Kinds)
{
    for (int k : Kinds)
        if (k == Index)
            return true;
    return false;
}

} // namespace

TChoiceCustomersForCopyDlg::TChoiceCustomersForCopyDlg(QWidget *parent) : TCustomChangedDialog(parent)
{
    setObjectName(QStringLiteral("ChoiceCustomersForCopyDlg"));
    setWindowTitle(QStringLiteral("Выбор статей для копирования"));
    lbName->setText(QStringLiteral("&Исходная статья :"));
    lbName->setGeometry(8, 11, 110, 16);
    edSource = new QLineEdit(pnMain);
    edSource->setObjectName(QStringLiteral("edSource"));
    edSource->setReadOnly(true);
    edSource->setGeometry(120, 8, 316, 22);
    QPalette info = edSource->palette();
    info.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE1));
    edSource->setPalette(info);
    lbName->setBuddy(edSource);
    lbName2 = new QLabel(QStringLiteral("&Выходная статья :"), pnMain);
    lbName2->setObjectName(QStringLiteral("lbName2"));
    lbName2->setGeometry(8, 39, 110, 16);
    cbDest = new QComboBox(pnMain);
    cbDest->setObjectName(QStringLiteral("cbDest"));
    cbDest->setGeometry(120, 36, 316, 22);
    lbName2->setBuddy(cbDest);
    rbOne = new QRadioButton(QStringLiteral("Копирование данных только по &текущему показателю"), pnMain);
    rbOne->setObjectName(QStringLiteral("rbOne"));
    rbOne->setGeometry(8, 68, 428, 20);
    rbOne->setChecked(true);
    rbAll = new QRadioButton(QStringLiteral("Копирование все&х данных по статье"), pnMain);
    rbAll->setObjectName(QStringLiteral("rbAll"));
    rbAll->setGeometry(8, 92, 428, 20);
    cbClear = new QCheckBox(QStringLiteral("О&чистить данные по исходной статье"), pnMain);
    cbClear->setObjectName(QStringLiteral("cbClear"));
    cbClear->setGeometry(24, 116, 412, 20);
    // Set by hand: rbOne was checked before the signals are connected, so rbRadioButtonClick has
    // not run yet.
    cbClear->setEnabled(false);
    connect(cbDest, &QComboBox::currentIndexChanged, this, [this] { cbChoiceChange(); });
    connect(rbOne, &QRadioButton::toggled, this, [this] { rbRadioButtonClick(); });
    connect(rbAll, &QRadioButton::toggled, this, [this] { rbRadioButtonClick(); });
    setFixedSize(448, kMoveDialogHeight);
}

bool TChoiceCustomersForCopyDlg::AllowsAll() const
{
    // Five kinds forbid copying the whole row unless the main item is in group 4096. Kind 2 in
    // group 1 gives false, kind 5 gives true in any group.
    return !IsValueKind(DataIndex, {0, 2, 4, 6, 73}) || (FMainItem && FMainItem->GetGroupNo() == 4096);
}

void TChoiceCustomersForCopyDlg::Prepare(TKvorItem *AMainItem, TCustomerItem *AItem, qint16 AGroupNo, int DataIdx)
{
    KVOR_ASSERT(AMainItem && AItem, "TChoiceCustomersForCopyDlg.Execute");
    DataIndex = DataIdx;
    const qint16 planGroup = AMainItem->GetGroupNo();
    SetHelpContext(planGroup == 24 || planGroup == 48 ? 70895 : 70684);
    FMainItem = AMainItem;
    FItem = AItem;
    edSource->setText(AItem->GetName());
    TKvorObject *variant = AMainItem->GetProject();
    if (variant && variant->GetEntType() == etSERVICE && planGroup == 2) {
        // Here there is no choice to make, so the whole row is preselected and both buttons are
        // hidden. The toggled signal also enables cbClear, and cbChoiceChange sees the hidden
        // button and leaves out AllowsAll.
        rbAll->setChecked(true);
        rbOne->hide();
        rbAll->hide();
        cbClear->move(8, 68);
        setFixedSize(width(), kAllDataHeight);
    } else {
        if (planGroup == 1 || planGroup == 2)
            rbAll->setText(rbAll->text() + QStringLiteral("  (стоимость, количество, цена)"));
        rbAll->setEnabled(AllowsAll());
    }
    TKvorHostObject *list = AMainItem->GetPartnerList(AGroupNo);
    KVOR_ASSERT(list, "TChoiceCustomersForCopyDlg.Execute");
    // Adding the first entry changes the current index, which would run cbChoiceChange on a
    // half-filled list. It is called once by hand at the end instead.
    const QSignalBlocker blocker(cbDest);
    cbDest->clear();
    FDestinations.clear();
    for (int i = 0; i < list->GetCount(); ++i) {
        auto *row = dynamic_cast<TCustomerItem *>(list->GetItems(i));
        // The source is left out, so combo positions differ from list positions: with A, B, C and
        // source A, index 0 is B.
        if (!row || row == AItem)
            continue;
        FDestinations.push_back(row);
        cbDest->addItem(row->GetName());
    }
    cbDest->setCurrentIndex(cbDest->count() > 0 ? 0 : -1);
    cbChoiceChange();
}

bool TChoiceCustomersForCopyDlg::Execute(TKvorItem *AMainItem, TCustomerItem *AItem, qint16 AGroupNo, int DataIdx)
{
    Prepare(AMainItem, AItem, AGroupNo, DataIdx);
    return exec() == QDialog::Accepted;
}

TCustomerItem *TChoiceCustomersForCopyDlg::Destination() const
{
    const int k = cbDest->currentIndex();
    // An empty combo box has index -1 and gives null, which keeps OK disabled.
    return k >= 0 && k < int(FDestinations.size()) ? FDestinations[size_t(k)] : nullptr;
}

void TChoiceCustomersForCopyDlg::cbChoiceChange()
{
    TCustomerItem *dest = Destination();
    if (!dest) {
        btnOk->setEnabled(false);
        return;
    }
    if (dest->ItemCurrencyCode() == FItem->ItemCurrencyCode()) {
        if (!rbAll->isHidden())
            rbAll->setEnabled(AllowsAll());
        btnOk->setEnabled(true);
        return;
    }
    // Values kept in different currencies cannot be copied one into the other.
    if (IsValueKind(DataIndex, {0, 2, 4, 6, 11})) {
        btnOk->setEnabled(false);
        return;
    }
    // The currencies differ but this kind may still be copied. The whole row may not, because it
    // would take the currency values along.
    rbOne->setChecked(true);
    rbAll->setEnabled(false);
    btnOk->setEnabled(true);
}

void TChoiceCustomersForCopyDlg::rbRadioButtonClick()
{
    if (rbOne->isChecked()) {
        // The tick is removed as well as disabled, because CopyCustomerData reads it whatever the
        // button's state.
        cbClear->setChecked(false);
        cbClear->setEnabled(false);
    } else {
        cbClear->setEnabled(true);
    }
}

bool CopyCustomerData(TKvorItem *MainItem, TCustomerItem *Source, qint16 GroupNo, int DataIdx)
{
    KVOR_ASSERT(Source, "CopyCustomerData");
    auto dialog = std::make_unique<TChoiceCustomersForCopyDlg>(QApplication::activeWindow());
    const bool ok = dialog->Execute(MainItem, Source, GroupNo, DataIdx);
    // Null after a cancelled dialog. This and both switches are read before the reset, as the
    // widgets are gone afterwards; the row itself does not belong to the dialog.
    TCustomerItem *dest = ok ? dialog->Destination() : nullptr;
    const bool all = dialog->rbAll->isChecked();
    const bool clear = dialog->cbClear->isChecked();
    dialog.reset();
    // Lets the windows under the closed dialog repaint before the copying starts.
    QApplication::processEvents();
    if (!dest)
        return false;
    if (!all) {
        // Periods count from 1 and include the last: a range of 12 copies 12 values.
        for (int i = 1; i <= Source->GetRange(); ++i) {
            Currency value;
            Source->GetData(value, i, DataIdx);
            dest->SetData(value, i, DataIdx);
        }
        return true;
    }
    Source->MoveData(dest);
    dest->SetModified(true);
    // Only after MoveData, which still needs the source's figures.
    if (clear) {
        Source->ClearFields();
        Source->SetModified(true);
    }
    return true;
}
