/*
 * Asks for the name, parent and unit of measure of a new product, service or commodity. InitLists
 * words the dialog for the parent's entity type, and FillItemsList proposes a free name and then
 * takes over the parent's unit through ShowMasterUnit. FUnitCode holds the chosen unit for the
 * caller, with -1 for none, and the read-only box merely shows it. The dialog opens from elsewhere
 * only after RegisterSimpleProductDialog has installed its maker.
 */
#include "economics/ui/SimpleProductDlgs.h"

#include "core/Exceptions.h"
#include "core/GuardedHandlers.h"
#include "core/HelpContexts.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "shell/UnitsGuideDrvs.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSimpleProductDlgHelp = 92830;
// The callers' stem buffers hold 80 characters and a terminating zero.
constexpr int kStemMaxChars = 80;
const QString kNoProductUnit = u" --- не определена ---"_s;

} // namespace

TInsertSimpleProductDlg::TInsertSimpleProductDlg(QWidget *parent) : TInsertItemForm(parent)
{
    setObjectName(u"InsertSimpleProductDlg"_s);
    setWindowTitle(u"Добавление статьи"_s);

    Label1 = new QLabel(u"&Единица измерения:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    ceUnit = new QLineEdit(kNoProductUnit, this);
    ceUnit->setObjectName(u"ceUnit"_s);
    ceUnit->setReadOnly(true);
    ceUnitButton = new QToolButton(this);
    ceUnitButton->setObjectName(u"ceUnitButton"_s);
    ceUnitButton->setText(u"..."_s);
    ceUnitButton->setToolTip(u"Выбор единицы измерения"_s);
    Label1->setBuddy(ceUnitButton);
    auto *unitRow = new QHBoxLayout;
    unitRow->setSpacing(0);
    unitRow->addWidget(ceUnit, 1);
    unitRow->addWidget(ceUnitButton);
    // Under the name box, above the parent box.
    const int at = FLayout->indexOf(MasterItemLabel);
    // Each insertion pushes the parent label one place down, hence at, at + 1 and at + 2.
    FLayout->insertWidget(at, Label1);
    FLayout->insertLayout(at + 1, unitRow);
    FLayout->insertSpacing(at + 2, 6);

    buHelp = new QPushButton(u"&Помощь"_s, paBottom);
    buHelp->setObjectName(u"buHelp"_s);
    if (QLayout *buttons = paBottom->layout())
        buttons->addWidget(buHelp);

    setTabOrder(cbItemName, ceUnitButton);
    setTabOrder(ceUnitButton, cbMasters);
    setTabOrder(buCancel, buHelp);

    // Choosing a unit may throw, and an exception must not escape into Qt's event loop.
    connect(ceUnitButton, &QToolButton::clicked, this, [this] { RunShowingErrors([this] { ceUnitBntClick(); }); });
    connect(buHelp, &QPushButton::clicked, this, [this] { buHelpClick(); });
    connect(cbItemName, &QComboBox::editTextChanged, this,
            [this] { buOK->setEnabled(cbItemName->isEnabled() && !NewItemName().isEmpty()); });

    // No prompt above the boxes: the dialog is as much shorter.
    Panel1->setVisible(false);
    // Hiding the panel does not reset its height, so it can still be subtracted: a panel 40 high
    // gives 174 - 40 - 6 + 44 = 172.
    setFixedSize(409, 174 - Panel1->height() - 6 + 44);
    FNewName.clear();
    FUnitCode = -1;
}

bool TInsertSimpleProductDlg::Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem)
{
    return TInsertItemForm::Execute(AMaster, P, AItem);
}

void TInsertSimpleProductDlg::InitLists(TKvorCreateStruct *P)
{
    TInsertItemForm::InitLists(P);
    // The wording below and the name proposal both need a parent.
    KVOR_ASSERT(FMaster, "TInsertSimpleProductDlg.InitLists");
    switch (FMaster->DoGetEntType()) {
    case etPRODUCTION:
    case etAGRO:
        setWindowTitle(u"Добавление продукции"_s);
        SetNewItemLabelCaption(u"Название продукции:"_s);
        break;
    case etSERVICE:
        setWindowTitle(u"Добавление вида услуг"_s);
        SetNewItemLabelCaption(u"Название услуги:"_s);
        break;
    case etTRADE:
        setWindowTitle(u"Добавление товара"_s);
        SetNewItemLabelCaption(u"Название товара:"_s);
        break;
    // Other entity types keep the title and label set before.
    default:
        break;
    }
}

void TInsertSimpleProductDlg::FillItemsList()
{
    KVOR_ASSERT(FMaster, "TInsertSimpleProductDlg.FillParentList");
    FOnlySelect = false;
    std::exception_ptr failure;
    {
        // With signals blocked, the handler that enables OK does not run during the refill, so OK
        // is set by hand further down.
        const QSignalBlocker blocker(cbItemName);
        try {
            cbItemName->clear();
            cbItemName->setEditable(true);
            const QString stem = ItemText(FMaster, true, kStemMaxChars);
            if (!stem.isEmpty()) {
                QSet<QString> taken;
                for (int i = 0; i < FMaster->GetCount(); ++i)
                    if (auto *child = dynamic_cast<TKvorItem *>(FMaster->GetItems(i)))
                        taken.insert(child->GetName());
                // Numbering starts after the number of children and skips names in use. With two
                // children, "X 1" and "X 3", it tries "X 3", finds it taken and proposes "X 4".
                int n = FMaster->GetCount() + 1;
                QString proposal = u"%1 %2"_s.arg(stem).arg(n);
                while (taken.contains(proposal))
                    proposal = u"%1 %2"_s.arg(stem).arg(++n);
                cbItemName->insertItem(0, proposal);
                FNewName = proposal;
            }
        } catch (...) {
            // The failure is held back until the box, OK and the unit are consistent again, then
            // rethrown to the caller.
            failure = std::current_exception();
        }
        cbItemName->setCurrentIndex(cbItemName->count() > 0 ? 0 : -1);
        // Without a stem there is no proposal; the box is disabled and OK stays off.
        cbItemName->setEnabled(cbItemName->count() > 0);
    }
    buOK->setEnabled(cbItemName->isEnabled() && !NewItemName().isEmpty());
    ShowMasterUnit();
    if (failure)
        std::rethrow_exception(failure);
}

// Overwrites a unit chosen earlier, so each refill starts from the parent's. A code the directory
// cannot resolve is dropped to -1 rather than passed on unseen.
void TInsertSimpleProductDlg::ShowMasterUnit()
{
    FUnitCode = FMaster->GetUnitCode();
    TUnitDef unit;
    unit.Code = FUnitCode;
    TUnitsGuideDrv *guide = CurrentUnitsDriver();
    if (FUnitCode > 0 && guide && guide->GetInfoForUnit(unit)) {
        ceUnit->setText(u"%1 (%2)"_s.arg(unit.Title, unit.ShortTitle));
        return;
    }
    FUnitCode = -1;
    ceUnit->setText(kNoProductUnit);
}

void TInsertSimpleProductDlg::ceUnitBntClick()
{
    TUnitsGuideDrv *guide = CurrentUnitsDriver();
    if (!guide)
        return;
    TUnitDef unit;
    unit.Code = FUnitCode;
    // Cancelling or picking the same unit again leaves the code and the text alone.
    if (!guide->SelectUnitData(unit, 0) || unit.Code == FUnitCode)
        return;
    FUnitCode = unit.Code;
    // A code of zero or less has no short title to show, so the title stands alone.
    ceUnit->setText(FUnitCode > 0 ? u"%1 (%2)"_s.arg(unit.Title, unit.ShortTitle) : unit.Title);
}

void TInsertSimpleProductDlg::buHelpClick()
{
    ShowHelpContext(kSimpleProductDlgHelp);
}

void RegisterSimpleProductDialog()
{
    // Every call of the maker builds a fresh dialog owned by the caller; registering again merely
    // replaces the maker with an equal one.
    ItemDialogMakers().FactProductInsert = [] { return std::make_unique<TInsertSimpleProductDlg>(); };
}
