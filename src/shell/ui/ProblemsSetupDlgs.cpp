/*
 * Edits the program-wide problem filter through a tree of check boxes. The filter records what is
 * hidden while the tree shows what is listed, so the constructor inverts it on the way in and
 * StoreFilter inverts it back. In between, user changes live in the tree alone: NodeChecked keeps
 * a form and its period node consistent, and the filter is written after OK if a change was noted.
 * Node numbers link the tree to the tables that StoreFilter walks.
 */
#include "shell/ui/ProblemsSetupDlgs.h"

#include "core/CurrencyGuides.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNoRole = Qt::UserRole;

// A statement form: its node, the family whose problems it stands for, its
// period node and the bit of the period-comparison warnings.
struct TFormNode {
    int No;
    quint8 Family;
    int PeriodNo;
    quint8 Bit;
};
// The constructor repeats these numbers, families and bits as literals when it builds the tree.
// Both places must agree, or a state would be read from one family and stored to another.
constexpr TFormNode kForms[] = {{0, 104, 1001, 1}, {1, 105, 1101, 2}, {2, 8, 1201, 4}};
// The nodes without a period node.
constexpr TFormNode kOthers[] = {{3, 126, -1, 0}, {6, 0, -1, 0}};

// A null node counts as unchecked, so a number that is not in the tree is stored as hidden.
bool IsChecked(const QTreeWidgetItem *Node)
{
    return Node && Node->checkState(0) == Qt::Checked;
}

} // namespace

TfmProblemsSetup::TfmProblemsSetup(QWidget *parent) : TfmCustomDlg(parent)
{
    setWindowTitle(u"Проблемы для отображения"_s);
    SetHelpContext(kProblemsSetupHelpContext);

    auto *text = new QLabel(
        u"Выберите из списка пункты, проблемы по которым будут отображаться в окне \"Проблемы\":"_s, pnMain);
    text->setWordWrap(true);
    buSelectAll = new QToolButton(pnMain);
    buSelectAll->setText(u"Выбрать все"_s);
    buSelectAll->setToolTip(u"Выбрать все"_s);
    buClearAll = new QToolButton(pnMain);
    buClearAll->setText(u"Очистить список"_s);
    buClearAll->setToolTip(u"Очистить список"_s);
    auto *speed = new QHBoxLayout;
    speed->addStretch(1);
    speed->addWidget(buSelectAll);
    speed->addWidget(buClearAll);

    vtForms = new QTreeWidget(pnMain);
    vtForms->setColumnCount(1);
    vtForms->header()->hide();
    vtForms->setSelectionMode(QAbstractItemView::SingleSelection);
    vtForms->installEventFilter(this);
    vtForms->setMinimumSize(404, 200);

    auto *layout = new QVBoxLayout(pnMain);
    layout->addWidget(text);
    layout->addLayout(speed);
    layout->addWidget(vtForms, 1);

    // The tree as the filter stands now.
    const auto shown = [](quint8 Family) { return !ProblemsHiddenFamilies.Contains(Family); };
    // A set bit hides the warnings: with a filter value of 5 the period nodes of bits 1 and 4
    // start unchecked and the one of bit 2 checked.
    const auto periodShown = [](quint8 Bit) { return (ProblemsHiddenPeriodChecks & Bit) == 0; };
    const QString period = u"Аналогичный и отчетный период"_s;
    AddNode(AddNode(nullptr, u"Форма № 1 (баланс)"_s, 0, shown(104)), period, 1001, periodShown(1));
    AddNode(AddNode(nullptr, u"Форма № 2 (отчет о прибылях и убытках)"_s, 1, shown(105)), period, 1101,
            periodShown(2));
    AddNode(AddNode(nullptr, u"Форма № 4 (отчет о движении денежных средств)"_s, 2, shown(8)), period, 1201,
            periodShown(4));
    AddNode(nullptr, u"Экономическая добавленная стоимость (EVA)"_s, 3, shown(126));
    AddNode(nullptr, u"Прочие"_s, 6, shown(0));
    vtForms->expandAll();
    vtForms->setCurrentItem(vtForms->topLevelItem(0));
    UpdateButtons();

    // Connected after the tree is filled: the check states set by AddNode would otherwise reach
    // NodeChecked and mark the dialog as modified before the user did anything.
    connect(vtForms, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) { NodeChecked(node); });
    connect(buSelectAll, &QToolButton::clicked, this, [this] { SetAllChecked(true); });
    connect(buClearAll, &QToolButton::clicked, this, [this] { SetAllChecked(false); });
}

bool TfmProblemsSetup::ExecutefmProblemsSetup()
{
    TfmProblemsSetup dialog;
    // LModified is not cleared when a box is switched back, so OK after two opposite clicks still
    // stores and returns true.
    if (dialog.exec() != QDialog::Accepted || !dialog.Modified())
        return false;
    dialog.StoreFilter();
    return true;
}

QTreeWidgetItem *TfmProblemsSetup::AddNode(QTreeWidgetItem *Parent, const QString &Caption, int No, bool Checked)
{
    auto *node = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(vtForms);
    node->setText(0, Caption);
    node->setData(0, kNoRole, No);
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    return node;
}

QTreeWidgetItem *TfmProblemsSetup::Node(int No) const
{
    for (QTreeWidgetItemIterator it(vtForms); *it; ++it)
        if ((*it)->data(0, kNoRole).toInt() == No)
            return *it;
    return nullptr;
}

void TfmProblemsSetup::NodeChecked(QTreeWidgetItem *Node)
{
    // Each rule changes only nodes that differ, and a change comes back here
    // for the node it changed: a period node checked checks its form, a form
    // unchecked unchecks its period node.
    if (IsChecked(Node)) {
        // setCheckState signals at once, so NodeChecked runs for the parent inside this call; a
        // form has no parent, which ends the chain.
        if (QTreeWidgetItem *parent = Node->parent(); parent && !IsChecked(parent))
            parent->setCheckState(0, Qt::Checked);
    } else {
        for (int i = 0; i < Node->childCount(); ++i)
            if (IsChecked(Node->child(i)))
                Node->child(i)->setCheckState(0, Qt::Unchecked);
    }
    LModified = true;
    UpdateButtons();
}

void TfmProblemsSetup::SetAllChecked(bool Checked)
{
    // The iterator reaches a form before its period node, so a form cleared here has already
    // cleared its child through NodeChecked, and all nodes end in the same state.
    for (QTreeWidgetItemIterator it(vtForms); *it; ++it)
        (*it)->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    LModified = true;
    UpdateButtons();
}

void TfmProblemsSetup::UpdateButtons()
{
    bool anyChecked = false;
    bool anyUnchecked = false;
    // Picks the flag to raise by the node's state; a mixed tree raises both and leaves both
    // buttons enabled.
    for (QTreeWidgetItemIterator it(vtForms); *it; ++it)
        (IsChecked(*it) ? anyChecked : anyUnchecked) = true;
    buSelectAll->setEnabled(anyUnchecked);
    buClearAll->setEnabled(anyChecked);
}

void TfmProblemsSetup::StoreFilter() const
{
    for (const TFormNode &form : kForms) {
        // An unchecked form hides its period warnings too, whatever its child shows. Unchecking
        // form node 1 adds family 105 and sets bit 2; checking both it and 1101 removes the family
        // and clears just that bit, since quint8(~2) is 253.
        if (IsChecked(Node(form.No))) {
            ProblemsHiddenFamilies.Exclude(form.Family);
            if (IsChecked(Node(form.PeriodNo)))
                ProblemsHiddenPeriodChecks &= quint8(~form.Bit);
            else
                ProblemsHiddenPeriodChecks |= form.Bit;
        } else {
            ProblemsHiddenFamilies.Include(form.Family);
            ProblemsHiddenPeriodChecks |= form.Bit;
        }
    }
    for (const TFormNode &other : kOthers) {
        if (IsChecked(Node(other.No)))
            ProblemsHiddenFamilies.Exclude(other.Family);
        else
            ProblemsHiddenFamilies.Include(other.Family);
    }
}

bool TfmProblemsSetup::eventFilter(QObject *watched, QEvent *event)
{
    // The tree is always fully open: the left and right keys neither collapse
    // nor expand it.
    if (watched == vtForms && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right)
            return true;
    }
    return TfmCustomDlg::eventFilter(watched, event);
}
