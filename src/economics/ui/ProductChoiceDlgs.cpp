/*
 * Runs two modal dialogs over rows that the caller supplies. The product dialog walks the children
 * of a given item into a tree, shows the offered products with their starting ticks, and after OK
 * marks the ticked ones in the caller's list. The aggregation dialog copies its candidates into a
 * checkable list, disables rows whose subtree goes too deep, and on OK replaces the caller's list
 * with the ticked rows. Both keep the row pointer under Qt::UserRole and hold back change handling
 * while they fill, so the buttons are refreshed once at the end.
 */
#include "economics/ui/ProductChoiceDlgs.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/HelpContexts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kAggregateHelpContext = 60438;

// Reads an item's settings into a freshly initialised record. Without an item the initial values
// come back, so the comparisons below need no null check.
TMatResourceItemCreateStruct MatResRecord(TKvorItem *Item)
{
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    if (Item)
        Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    return record;
}

// Material rows are summed only when their expense settings agree: rows
// without local settings, rows counted for the whole range, or rows with
// one mode and one norm basis.
void MaterialCompatibility(TItemsAggregateDlg *Dlg)
{
    // Settings are compared only when the dialog was opened for level 1; at other levels a tick
    // leaves the other entries alone.
    if (Dlg->Level() != 1)
        return;
    QListWidget *list = Dlg->clChoice;
    int ticked = 0, tickedRow = -1;
    // Counting stops at two because the cases below are just none, one and several. tickedRow is
    // used only when exactly one row was found.
    for (int r = 0; r < list->count() && ticked < 2; ++r)
        if (Dlg->IsTicked(r)) {
            ++ticked;
            tickedRow = r;
        }
    // The narrowing belongs to the first tick; further ticks leave the entries as they are.
    if (ticked > 1)
        return;
    if (ticked == 1) {
        // A single tick counts as a new choice only on the current row. When the user clears one
        // of two ticks and stands on the cleared row, the entries stay as the first choice left
        // them.
        if (tickedRow != list->currentRow())
            return;
        const TMatResourceItemCreateStruct chosen = MatResRecord(Dlg->EntryItem(tickedRow));
        for (int r = 0; r < list->count(); ++r) {
            QListWidgetItem *entry = list->item(r);
            // Entries already disabled are skipped: this pass only switches off, and the pass for
            // no ticks at all switches on again.
            if (r == tickedRow || !(entry->flags() & Qt::ItemIsEnabled))
                continue;
            const TMatResourceItemCreateStruct other = MatResRecord(Dlg->EntryItem(r));
            // One of three agreements is enough. Example: a chosen row with local settings fails
            // the first test against any row, but the other row stays if both are meINTOTAL, or if
            // both have the same mode and agree on pioNormCost.
            const bool keep =
                (!chosen.ItemFlags.Contains(efLOCALTUNING) && !other.ItemFlags.Contains(efLOCALTUNING)) ||
                (chosen.ItemInTotal == meINTOTAL && other.ItemInTotal == meINTOTAL) ||
                (chosen.ItemInTotal == other.ItemInTotal &&
                 chosen.ItemOptions.Contains(pioNormCost) == other.ItemOptions.Contains(pioNormCost));
            if (!keep)
                entry->setFlags(entry->flags() & ~Qt::ItemIsEnabled);
        }
        return;
    }
    // No tick is left, so the restriction is lifted. Fits is asked again because entries that are
    // too deep were disabled from the start and must stay so.
    for (int r = 0; r < list->count(); ++r) {
        QListWidgetItem *entry = list->item(r);
        if (!(entry->flags() & Qt::ItemIsEnabled) && Dlg->Fits(Dlg->EntryItem(r), Dlg->Level()))
            entry->setFlags(entry->flags() | Qt::ItemIsEnabled);
    }
}

} // namespace

// ---- TfmProductChoiceDlg --------------------------------------------------------------------------

TfmProductChoiceDlg::TfmProductChoiceDlg(QWidget *parent) : TfmCustomDlg(parent)
{
    setWindowTitle(QStringLiteral("Подключение/исключение видов продукции"));
    btnHelp->hide();
    btnHelp->setEnabled(false);
    auto *layout = new QVBoxLayout(pnMain);
    gbItems = new QGroupBox(pnMain);
    QGroupBox *box = gbItems;
    auto *boxLayout = new QVBoxLayout(box);
    auto *buttons = new QHBoxLayout;
    buSelectAll = new QToolButton(box);
    buSelectAll->setObjectName(QStringLiteral("buSelectAll"));
    buSelectAll->setToolTip(QStringLiteral("Выбрать все"));
    buSelectAll->setText(QStringLiteral("+"));
    buClearAll = new QToolButton(box);
    buClearAll->setObjectName(QStringLiteral("buClearAll"));
    buClearAll->setToolTip(QStringLiteral("Очистить все"));
    buClearAll->setText(QStringLiteral("-"));
    buttons->addWidget(buSelectAll);
    buttons->addWidget(buClearAll);
    buttons->addStretch(1);
    boxLayout->addLayout(buttons);
    vtProducts = new QTreeWidget(box);
    vtProducts->setObjectName(QStringLiteral("vtProducts"));
    vtProducts->setHeaderHidden(true);
    vtProducts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vtProducts->setMinimumSize(360, 260);
    boxLayout->addWidget(vtProducts);
    layout->addWidget(box);

    connect(buSelectAll, &QToolButton::clicked, this, [this] { SetAllChecks(Qt::Checked); });
    connect(buClearAll, &QToolButton::clicked, this, [this] { SetAllChecks(Qt::Unchecked); });
    // Any change of a node recounts the ticks. Code that changes many nodes at once blocks this
    // signal and calls UpdateButtons itself.
    connect(vtProducts, &QTreeWidget::itemChanged, this, [this] { UpdateButtons(); });
    connect(vtProducts, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem *Node, int) {
        Node->setCheckState(0, Node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    // A double click toggles the tick instead of folding the group.
    vtProducts->setExpandsOnDoubleClick(false);
}

TKvorItem *TfmProductChoiceDlg::NodeItem(QTreeWidgetItem *Node)
{
    return Node ? static_cast<TKvorItem *>(Node->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

// Searches by pointer. The result points into the caller's vector, so it holds only until that
// vector is resized. Null means that the product is not offered or that there is no list.
TProductChoiceEntry *TfmProductChoiceDlg::FindEntry(TKvorItem *Item, TProductChoiceList *AList)
{
    if (!AList)
        return nullptr;
    for (TProductChoiceEntry &entry : *AList) {
        KVOR_ASSERT(entry.Item, "TfmProductChoiceDlg.FindEntry");
        if (entry.Item == Item)
            return &entry;
    }
    return nullptr;
}

// Copies the ticks only after OK, so Cancel leaves the Chosen flags alone. StoreChecks raises
// Chosen but does not lower it, so entries have to come in with it false.
int TfmProductChoiceDlg::Execute(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName,
                                 TProductChoiceList *AList, bool IsSemiProduct)
{
    InitDialog(AGainSt, AItem, AName, AList, IsSemiProduct);
    const int result = exec();
    if (result == QDialog::Accepted)
        StoreChecks(AList);
    return result;
}

void TfmProductChoiceDlg::InitDialog(TKvorItem *AGainSt, TKvorItem *AItem, const QString &, TProductChoiceList *AList,
                                     bool IsSemiProduct)
{
    KVOR_ASSERT(AGainSt, "TfmProductChoiceDlg.InitDialog");
    KVOR_ASSERT(AItem, "TfmProductChoiceDlg.InitDialog");
    FIsSemiProduct = IsSemiProduct;
    // Must be set before FillProductTree, which walks the children of FGainSt.
    FGainSt = AGainSt;
    FProject = AGainSt->GetProject();
    FillProductTree(AList);
}

void TfmProductChoiceDlg::FillProductTree(TProductChoiceList *AList)
{
    // Building the nodes and setting their ticks would emit itemChanged at each step; with the
    // signals blocked, UpdateButtons runs once, at the end.
    const QSignalBlocker block(vtProducts);
    vtProducts->setUpdatesEnabled(false);
    vtProducts->clear();
    for (int i = 0; i < FGainSt->GetCount(); ++i)
        AddProductNode(FGainSt->GetChildren(i), nullptr, AList);
    vtProducts->setUpdatesEnabled(true);
    if (QTreeWidgetItem *first = vtProducts->topLevelItem(0)) {
        vtProducts->setCurrentItem(first);
        first->setSelected(true);
    }
    UpdateButtons();
}

// Adds one item and, for a group, its whole subtree by recursion. An item without children gets a
// node only if AList offers it, so entry is not null where the tick is set. A group gets a node in
// any case.
void TfmProductChoiceDlg::AddProductNode(TKvorItem *Item, QTreeWidgetItem *ParentNode, TProductChoiceList *AList)
{
    if (!Item)
        return;
    const bool group = Item->GetCount() > 0;
    TProductChoiceEntry *entry = group ? nullptr : FindEntry(Item, AList);
    if (!group && !entry)
        return;
    auto *node = ParentNode ? new QTreeWidgetItem(ParentNode) : new QTreeWidgetItem(vtProducts);
    node->setText(0, Item->GetName());
    node->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(Item)));
    if (!group) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, entry->In ? Qt::Checked : Qt::Unchecked);
        return;
    }
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    node->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < Item->GetCount(); ++i)
        AddProductNode(Item->GetChildren(i), node, AList);
    // The group's own state is the one of its products (auto tristate).
    bool any = false;
    // A group opens only when something below it is ticked, fully or in part. The children are
    // complete by now, so a nested group with one of two products ticked is partly checked and
    // opens its parent as well.
    for (int i = 0; i < node->childCount(); ++i)
        any = any || node->child(i)->checkState(0) != Qt::Unchecked;
    node->setExpanded(any);
}

// Nodes with children are passed over because their state only mirrors the products below. A
// ticked node without an entry in AList is ignored.
void TfmProductChoiceDlg::StoreChecks(TProductChoiceList *AList)
{
    for (QTreeWidgetItemIterator it(vtProducts); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->checkState(0) == Qt::Checked)
            if (TProductChoiceEntry *entry = FindEntry(NodeItem(*it), AList))
                entry->Chosen = true;
}

// Counts the ticks of the childless nodes. With three products and one ticked, clear is 2 and
// ticked is 1, so all three buttons are on. A disabled tree is not counted: both mass buttons go
// off, yet OK stays on, as no tick can be demanded then.
void TfmProductChoiceDlg::UpdateButtons()
{
    int ticked = 0, clear = 0;
    if (vtProducts->isEnabled())
        for (QTreeWidgetItemIterator it(vtProducts); *it; ++it)
            if ((*it)->childCount() == 0 && ((*it)->flags() & Qt::ItemIsUserCheckable))
                ((*it)->checkState(0) == Qt::Checked ? ticked : clear) += 1;
    buSelectAll->setEnabled(clear > 0);
    buClearAll->setEnabled(ticked > 0);
    btnOk->setEnabled(ticked > 0 || !vtProducts->isEnabled());
}

void TfmProductChoiceDlg::SetAllChecks(Qt::CheckState State)
{
    {
        // Without the block each setCheckState would recount the whole tree. The inner scope ends
        // the block before the repaint and the single recount.
        const QSignalBlocker block(vtProducts);
        for (QTreeWidgetItemIterator it(vtProducts); *it; ++it)
            (*it)->setCheckState(0, State);
    }
    vtProducts->viewport()->update();
    UpdateButtons();
}

// ---- TItemsAggregateDlg ---------------------------------------------------------------------------

TItemsAggregateDlg::TItemsAggregateDlg(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *nameLabel = new QLabel(QStringLiteral("&Название суммарной статьи:"), this);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(79);
    nameLabel->setBuddy(edName);
    auto *listLabel = new QLabel(QStringLiteral("&Список статей для агрегирования:"), this);
    clChoice = new QListWidget(this);
    clChoice->setObjectName(QStringLiteral("clChoice"));
    clChoice->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listLabel->setBuddy(clChoice);
    layout->addWidget(nameLabel);
    layout->addWidget(edName);
    layout->addWidget(listLabel);
    layout->addWidget(clChoice, 1);
    auto *buttons = new QHBoxLayout;
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btHelp = new QPushButton(QStringLiteral("&Помощь"), this);
    // Buttons in a dialog are auto-default, so a focused help button would otherwise take over the
    // Enter key from OK.
    btHelp->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    buttons->addWidget(btHelp);
    layout->addLayout(buttons);
    resize(380, 360);

    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kAggregateHelpContext); });
    connect(edName, &QLineEdit::textChanged, this, [this] { UpdateOkButton(); });
    connect(clChoice, &QListWidget::itemChanged, this, [this](QListWidgetItem *Entry) { EntryChanged(Entry); });
    connect(clChoice, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem *Entry) {
        // setCheckState called from code works on a disabled entry too; this test keeps rows that
        // were ruled out from being ticked.
        if (Entry->flags() & Qt::ItemIsEnabled)
            Entry->setCheckState(Entry->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
}

TKvorItem *TItemsAggregateDlg::EntryItem(int Row) const
{
    QListWidgetItem *entry = clChoice->item(Row);
    return entry ? static_cast<TKvorItem *>(entry->data(Qt::UserRole).value<void *>()) : nullptr;
}

// The tick, not the highlight, decides which rows are summed. A row number outside the list
// answers false.
bool TItemsAggregateDlg::IsTicked(int Row) const
{
    QListWidgetItem *entry = clChoice->item(Row);
    return entry && entry->checkState() == Qt::Checked;
}

// The limit itself is excluded. With FMaxLevel 3 and D 1, children are tested at 2 and pass, while
// a grandchild is tested at 3, fails, and makes the whole row unfit. A null item does not fit
// either.
bool TItemsAggregateDlg::Fits(TKvorItem *Item, int D) const
{
    if (!Item || D >= FMaxLevel)
        return false;
    for (int i = 0; i < Item->GetCount(); ++i)
        if (!Fits(Item->GetChildren(i), D + 1))
            return false;
    return true;
}

// AName and AList are changed only on OK. FLevel and FMaxLevel have to be set before
// FillChoiceList, because Fits reads the limit while the entries are made.
bool TItemsAggregateDlg::Execute(QString &AName, TAggregateList &AList, int ALevel, int AMaxLevel,
                                 const QString &ACaption)
{
    setWindowTitle(ACaption);
    FLevel = ALevel;
    FMaxLevel = AMaxLevel;
    FillChoiceList(AList);
    UpdateOkButton();
    if (exec() != QDialog::Accepted)
        return false;
    AName = edName->text();
    TAggregateList chosen;
    for (int r = 0; r < clChoice->count(); ++r)
        if (IsTicked(r))
            chosen.push_back({clChoice->item(r)->text(), EntryItem(r)});
    AList = std::move(chosen);
    return true;
}

// Candidates that do not fit are shown but disabled. FFilling keeps the flag and tick changes from
// running the selection rule on a half-filled list. The list widget owns the entries, while the
// rows behind them are only pointed to.
void TItemsAggregateDlg::FillChoiceList(const TAggregateList &AList)
{
    FFilling = true;
    clChoice->clear();
    for (const TAggregateEntry &candidate : AList) {
        auto *entry = new QListWidgetItem(candidate.Name, clChoice);
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(candidate.Item)));
        Qt::ItemFlags flags = entry->flags() | Qt::ItemIsUserCheckable;
        if (!Fits(candidate.Item, FLevel))
            flags &= ~Qt::ItemIsEnabled;
        entry->setFlags(flags);
        entry->setCheckState(Qt::Unchecked);
    }
    FFilling = false;
}

// Runs the optional rule first and refreshes OK afterwards. Without FOnItemSelect, as in the
// aggregation of products, only the button is refreshed.
void TItemsAggregateDlg::EntryChanged(QListWidgetItem *)
{
    if (FFilling)
        return;
    FFilling = true;   // the rule below changes entries' flags, which reports them changed again
    if (FOnItemSelect)
        FOnItemSelect(this);
    FFilling = false;
    UpdateOkButton();
}

void TItemsAggregateDlg::UpdateOkButton()
{
    // A summary row needs a name and at least one row to sum: the highlighted
    // selection alone would let an empty summary row be made.
    bool ticked = false;
    for (int r = 0; r < clChoice->count() && !ticked; ++r)
        ticked = IsTicked(r);
    btOk->setEnabled(!edName->text().trimmed().isEmpty() && ticked);
}

// ---- entry routines -------------------------------------------------------------------------------

bool KvorProductAggregate(QString &AName, TAggregateList *AList, int ALevel, int AMaxLevel)
{
    KVOR_ASSERT(AList, "KvorProductAggregate");
    TItemsAggregateDlg dialog;
    return dialog.Execute(AName, *AList, ALevel, AMaxLevel, QStringLiteral("Агрегирование видов продукции"));
}

bool KvorMatResAggregate(QString &AName, TAggregateList *AList, int ALevel, int AMaxLevel)
{
    KVOR_ASSERT(AList, "KvorMatResAggregate");
    TItemsAggregateDlg dialog;
    // Has to be in place before Execute, which returns only when the dialog is closed.
    dialog.FOnItemSelect = MaterialCompatibility;
    return dialog.Execute(AName, *AList, ALevel, AMaxLevel,
                          QStringLiteral("Агрегирование статей материальных ресурсов"));
}
