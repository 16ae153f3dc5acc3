/*
 * Lets the user choose how an expense row is spread over products and writes the choice back to
 * the row. InitDialog fills the method list and shows the row's settings, the change handlers keep
 * the controls in step with the parent checkbox and the radio buttons, and StoreChecks saves the
 * result. Method and flags go straight into the row, while product choices are only marked in the
 * caller's list. The tree relies on Qt's automatic tristate, so a group and its products tick each
 * other. The depreciation variant changes captions only.
 */
#include "economics/ui/IndirectCostsDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorObjects.h"
#include "economics/CostItems.h"
#include "economics/LinkedObjects.h"
#include "views/IDComboBoxes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// The position is the method's number minus one, so the order must follow the enumeration from
// icmMATRES on, and the last method must not exceed the number of texts.
const std::array<QString, 6> kIndirectCostsMethodTexts = {
    u"пропорционально прямым материальным затратам"_s,
    u"пропорционально прямым затратам на оплату труда"_s,
    u"пропорционально всем прямым затратам"_s,
    u"пропорционально выручке от реализации (стоимость)"_s,
    u"пропорционально выручке от реализации (цена)"_s,
    u"пропорционально объему произведенной продукции"_s,
};

} // namespace

void FillIndirectCostsMethods(TIDComboBox *Box, TKvorObject *Project)
{
    KVOR_ASSERT(Box && Project, "FillIndirectCostsMethods");
    Box->clear();
    const bool isFact = Project->GetIsFact();
    for (int method = icmMATRES; method <= icmCOUNT; ++method) {
        if (!Project->CanCostSharing(TIndirectCostsMetod(method)))
            continue;
        // For a fact variant 11 characters are cut from the bracket on, the length of
        // "(стоимость)". The shorter "(цена)" works too, because QString::remove stops at the end
        // of the text, so both methods end up with the same wording.
        QString text = kIndirectCostsMethodTexts[size_t(method - 1)];
        // A fact variant knows no prices of its own: both revenue methods
        // read alike.
        if (const qsizetype bracket = text.indexOf(u'('); isFact && bracket >= 0)
            text.remove(bracket, 11);
        Box->AddItem(text, method);
    }
}

// ---- TfmIndirectCostsTuning -----------------------------------------------------------------------

TfmIndirectCostsTuning::TfmIndirectCostsTuning(QWidget *parent)
    : TfmProductChoiceDlg(parent), FItemsCaption(u" Виды %1, на которые списываются затраты "_s)
{
    setWindowTitle(u"Распределение косвенных затрат"_s);
    btnHelp->setEnabled(true);
    btnHelp->show();
    SetHelpContext(kIndirectCostsTuningHelpContext);

    // The base class must already have given pnMain a QVBoxLayout, as this cast is unchecked.
    auto *layout = static_cast<QVBoxLayout *>(pnMain->layout());
    lbName = new QLabel(u"Название статьи затрат:"_s, pnMain);
    edName = new QLineEdit(pnMain);
    edName->setObjectName(u"edName"_s);
    edName->setReadOnly(true);
    lbName->setBuddy(edName);
    lbIndirectCostsMetod = new QLabel(u" &Способ распределения затрат:"_s, pnMain);
    cbIndirectCostsMetod = new TIDComboBox(pnMain);
    cbIndirectCostsMetod->setObjectName(u"cbIndirectCostsMetod"_s);
    lbIndirectCostsMetod->setBuddy(cbIndirectCostsMetod);
    gbIndirectCosts = new QGroupBox(u"Распределение косвенных затрат:"_s, pnMain);
    auto *radios = new QVBoxLayout(gbIndirectCosts);
    rbAllProducts = new QRadioButton(u"По всем видам продукции"_s, gbIndirectCosts);
    rbAllProducts->setObjectName(u"rbAllProducts"_s);
    rbSomeProducts = new QRadioButton(u"По отдельным видам продукции"_s, gbIndirectCosts);
    rbSomeProducts->setObjectName(u"rbSomeProducts"_s);
    radios->addWidget(rbAllProducts);
    radios->addWidget(rbSomeProducts);
    int at = 0;
    // Inserting at positions 0 to 4 puts these controls above whatever the base class placed in
    // the panel; the parent checkbox is appended below it.
    for (QWidget *w : {static_cast<QWidget *>(lbName), static_cast<QWidget *>(edName),
                       static_cast<QWidget *>(lbIndirectCostsMetod), static_cast<QWidget *>(cbIndirectCostsMetod),
                       static_cast<QWidget *>(gbIndirectCosts)})
        layout->insertWidget(at++, w);
    cbParentTuning = new QCheckBox(u"Использование родительских настроек"_s, pnMain);
    cbParentTuning->setObjectName(u"cbParentTuning"_s);
    layout->addWidget(cbParentTuning);

    connect(cbParentTuning, &QCheckBox::toggled, this, [this] { cbParentTuningClick(); });
    // Switching between the two radio buttons fires toggled for each of them. The handler works
    // only from the current states, so running twice gives the same result.
    connect(rbAllProducts, &QRadioButton::toggled, this, [this] { IndirectCostsChange(); });
    connect(rbSomeProducts, &QRadioButton::toggled, this, [this] { IndirectCostsChange(); });
}

void TfmIndirectCostsTuning::InitDialog(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName,
                                        TProductChoiceList *AList, bool IsSemiProduct)
{
    KVOR_ASSERT(AGainSt != nullptr, "TfmIndirectCostsTuning.InitDialog");
    FExpenceItem = dynamic_cast<TCustomExpensesItem *>(AItem);
    KVOR_ASSERT(FExpenceItem != nullptr, "TfmIndirectCostsTuning.InitDialog");
    TfmProductChoiceDlg::InitDialog(AGainSt, AItem, AName, AList, IsSemiProduct);
    edName->setText(FExpenceItem->GetName());
    const bool service = FProject && FProject->GetEntType() == etSERVICE;
    gbItems->setTitle(FItemsCaption.arg(service ? u"работ, услуг"_s : u"продукции"_s));
    if (FProject)
        FillIndirectCostsMethods(cbIndirectCostsMetod, FProject);
    cbIndirectCostsMetod->SetItemByID(FExpenceItem->GetCostSharing());
    // Loading is false because the ticks of the row itself come from the entries in
    // AddProductNode, and its method has just been selected above.
    ShowSettings(FExpenceItem, false);
    // Ticking the box emits toggled, which runs cbParentTuningClick. In a new dialog the box is
    // already clear and would emit nothing, so the other branch calls the handler directly to set
    // the enabled states.
    if (FExpenceItem->EcoFlagSet(efPARENTTUNING))
        cbParentTuning->setChecked(true);
    else
        cbParentTuningClick();
}

void TfmIndirectCostsTuning::AddProductNode(TKvorItem *Item, QTreeWidgetItem *ParentNode, TProductChoiceList *AList)
{
    if (!Item)
        return;
    // An item without an entry is left out together with everything below it, even if some of its
    // children have entries.
    TProductChoiceEntry *entry = FindEntry(Item, AList);
    if (!entry)
        return;
    auto *node = ParentNode ? new QTreeWidgetItem(ParentNode) : new QTreeWidgetItem(vtProducts);
    node->setText(0, Item->GetName());
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(Item)));
    if (Item->GetCount() == 0) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, entry->In ? Qt::Checked : Qt::Unchecked);
        return;
    }
    // With automatic tristate a group's state is derived from its children, and setting it passes
    // the state down to them. That is why the children are added before a linked group is ticked.
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    node->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < Item->GetCount(); ++i)
        AddProductNode(Item->GetChildren(i), node, AList);
    // A linked group stands for all its products.
    if (entry->In)
        node->setCheckState(0, Qt::Checked);
    // A group opens only when something below it is ticked fully or partly, so existing choices
    // are visible at once.
    bool any = false;
    for (int i = 0; i < node->childCount() && !any; ++i)
        any = node->child(i)->checkState(0) != Qt::Unchecked;
    node->setExpanded(any);
}

// Ticks groups and products alike, with the tree's signals blocked so that its listeners are not
// called for each node. The callers update the buttons afterwards.
void TfmIndirectCostsTuning::TickAll()
{
    const QSignalBlocker block(vtProducts);
    for (QTreeWidgetItemIterator it(vtProducts); *it; ++it)
        (*it)->setCheckState(0, Qt::Checked);
    vtProducts->viewport()->update();
}

// Serves two sources: the row itself when the dialog opens, and its parent when the parent's
// settings are taken over. A null Row, as for a row without a parent, leaves the controls as they
// are.
void TfmIndirectCostsTuning::ShowSettings(TCustomExpensesItem *Row, bool Loading)
{
    if (!Row)
        return;
    if (Row->GetIndirectCostByProduct() == icpSomeProducts) {
        rbSomeProducts->setChecked(true);
        if (Loading) {
            std::vector<TItemsListEntry> items;
            MakeItemsListEx(FGainSt, Row->GetProductList(), &items);
            std::set<TKvorItem *> linked;
            for (const TItemsListEntry &item : items)
                if (item.Linked)
                    linked.insert(item.Item);
            const QSignalBlocker block(vtProducts);
            for (QTreeWidgetItemIterator it(vtProducts); *it; ++it)
                (*it)->setCheckState(0, Qt::Unchecked);
            // A ticked group ticks its products: groups are visited first.
            for (QTreeWidgetItemIterator it(vtProducts); *it; ++it)
                if (linked.count(NodeItem(*it)))
                    (*it)->setCheckState(0, Qt::Checked);
            vtProducts->viewport()->update();
        }
        UpdateButtons();
    } else {
        // All nodes are ticked as well, so a user who then switches to separate products starts
        // from the full set and unticks what is not wanted.
        rbAllProducts->setChecked(true);
        TickAll();
        vtProducts->setEnabled(false);
        UpdateButtons();
    }
    if (Loading)
        cbIndirectCostsMetod->SetItemByID(Row->GetCostSharing());
}

void TfmIndirectCostsTuning::cbParentTuningClick()
{
    const bool parentTuning = cbParentTuning->isChecked();
    cbIndirectCostsMetod->setEnabled(!parentTuning);
    rbAllProducts->setEnabled(!parentTuning);
    rbSomeProducts->setEnabled(!parentTuning);
    // The parent's settings are loaded into the controls for display only; the row is not changed
    // until StoreChecks. Setting a radio button in there runs IndirectCostsChange, which keeps the
    // tree disabled because it also tests the parent checkbox.
    if (parentTuning) {
        vtProducts->setEnabled(false);
        if (FExpenceItem)
            ShowSettings(dynamic_cast<TCustomExpensesItem *>(FExpenceItem->GetParent()), true);
        UpdateButtons();
        return;
    }
    // Clearing the checkbox does not bring back the row's earlier settings. Whatever is shown,
    // usually the parent's method and ticks, stays as the starting point for editing.
    vtProducts->setEnabled(rbSomeProducts->isChecked());
    UpdateButtons();
}

void TfmIndirectCostsTuning::IndirectCostsChange()
{
    vtProducts->setEnabled(rbSomeProducts->isChecked() && !cbParentTuning->isChecked());
    UpdateButtons();
}

// Saves one of three outcomes. Following the parent clears the row's method and empties the list;
// all products sets its flag and leaves the entries unmarked; some products sets the other flag
// and marks the ticked entries. Since entries arrive unmarked, the caller sees the second outcome
// as a request to drop the existing links.
void TfmIndirectCostsTuning::StoreChecks(TProductChoiceList *AList)
{
    KVOR_ASSERT(FExpenceItem != nullptr, "TfmIndirectCostsTuning.StoreChecks");
    TCustomExpensesItem *row = FExpenceItem;
    const bool parentTuning = cbParentTuning->isChecked();
    row->SetEcoFlags(TEcoFlags{efPARENTTUNING}, parentTuning);
    // Both flags are cleared first so that at most one of them is set afterwards, and neither when
    // the parent's settings apply.
    row->SetEcoFlags(TEcoFlags{efALLPRODUCTS, efSOMEPRODUCTS}, false);
    if (parentTuning) {
        row->SetCostSharing(icmNONE);
        if (AList)
            AList->clear();
        return;
    }
    // With no method selected the row keeps the one it had.
    if (const int method = cbIndirectCostsMetod->GetItemID(); method > 0)
        row->SetCostSharing(TIndirectCostsMetod(method));
    if (rbAllProducts->isChecked()) {
        row->SetEcoFlags(TEcoFlags{efALLPRODUCTS}, true);
        return;
    }
    row->SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    // A ticked node stands for everything below it; a partly ticked group
    // is looked into.
    std::vector<QTreeWidgetItem *> nodes;
    // Nodes are pushed last to first so that they come off the stack in the order shown.
    for (int i = vtProducts->topLevelItemCount() - 1; i >= 0; --i)
        nodes.push_back(vtProducts->topLevelItem(i));
    while (!nodes.empty()) {
        QTreeWidgetItem *node = nodes.back();
        nodes.pop_back();
        const Qt::CheckState state = node->checkState(0);
        // If group G holds A and B and both are ticked, G reads as checked and only G is marked.
        // If only A is ticked, G reads as partly checked, its children are pushed and only A is
        // marked. An unchecked node is dropped with its whole subtree.
        if (state == Qt::Checked) {
            if (TProductChoiceEntry *entry = FindEntry(NodeItem(node), AList))
                entry->Chosen = true;
        } else if (state == Qt::PartiallyChecked) {
            for (int i = node->childCount() - 1; i >= 0; --i)
                nodes.push_back(node->child(i));
        }
    }
}

// ---- TfmDepreciationShareTuning -------------------------------------------------------------------

TfmDepreciationShareTuning::TfmDepreciationShareTuning(QWidget *parent) : TfmIndirectCostsTuning(parent)
{
    setWindowTitle(u"Распределение амортизационных отчислений"_s);
    // InitDialog fills in %1 later, so a replacement caption has to keep that placeholder.
    FItemsCaption = u" Виды %1, на которые списываются амортизационные отчисления "_s;
    // The label keeps the spelling the users know.
    gbIndirectCosts->setTitle(u"Распределение амотризационных отчислений:"_s);
    lbIndirectCostsMetod->setText(u" &Способ распределения:"_s);
    lbName->setText(u"Название основного средства или НА:"_s);
}

// ---- entry routines -------------------------------------------------------------------------------

namespace {

// The dialog lives only for this call, and any result other than Accepted counts as no. Item must
// be an expense row, which InitDialog asserts.
template <class Dialog>
bool RunTuning(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *List)
{
    KVOR_ASSERT(Item != nullptr, "IndirectCostsDlgs: RunTuning");
    Dialog dialog;
    return dialog.Execute(GainSt, Item, Item->GetName(), List, false) == QDialog::Accepted;
}

} // namespace

bool ExecIndirectCostsTuning(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *List)
{
    return RunTuning<TfmIndirectCostsTuning>(GainSt, Item, List);
}

bool KvorDepreciationShareTuning(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *List)
{
    return RunTuning<TfmDepreciationShareTuning>(GainSt, Item, List);
}
