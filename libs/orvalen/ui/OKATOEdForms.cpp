/*
 * Builds a checkable tree of territories and gives back the code of one of them. The constructor
 * only lays out the widgets; BuildTree fills the tree once the event loop runs, SetStarted then
 * swaps the waiting label for it, and a one-second timer marks the code that was set beforehand.
 * Nodes and view items are tied by the node index: m_items leads from node to item, the item's
 * user data leads back. Ticks go through SetChecked, searches through Search and ShowNode, and
 * Execute reads the outcome from the selected row or else from the tick.
 */
#include "ui/OKATOEdForms.h"

#include "ui/OrgDlgSupport.h"

#include "core/HelpContexts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TOKATOEdDlg::TOKATOEdDlg(TDM &Tables, QWidget *Parent) : QDialog(Parent), m_dm(Tables)
{
    setObjectName(u"OKATOEdDlg"_s);
    setWindowTitle(u"Справочник ОКАТО"_s);
    resize(620, 332);

    auto *toolBar = new QToolBar(u"Поиск"_s, this);
    toolBar->setMovable(false);
    toolBar->addWidget(new QLabel(u"Поиск: по коду "_s, toolBar));
    m_codeEdit = new QLineEdit(toolBar);
    m_codeEdit->setObjectName(u"CodeSearch"_s);
    // A whole code of eleven digits, in sight as it is typed.
    m_codeEdit->setMaxLength(11);
    // Eleven zeros wide, plus 16 pixels of room for the frame and margins.
    m_codeEdit->setFixedWidth(m_codeEdit->fontMetrics().horizontalAdvance(u"00000000000"_s) + 16);
    m_codeEdit->installEventFilter(this);
    toolBar->addWidget(m_codeEdit);
    toolBar->addWidget(new QLabel(u" по названию "_s, toolBar));
    m_nameEdit = new QLineEdit(toolBar);
    m_nameEdit->setObjectName(u"NameSearch"_s);
    // The name field takes the room the code field leaves.
    m_nameEdit->setMinimumWidth(200);
    m_nameEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameEdit->installEventFilter(this);
    toolBar->addWidget(m_nameEdit);

    m_waiting = new QLabel(u"Подождите немного. Идет загрузка информации"_s, this);
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setFrameShape(QFrame::Box);
    m_waiting->setAutoFillBackground(true);
    m_waiting->setBackgroundRole(QPalette::ToolTipBase);
    QFont font(u"Arial"_s);
    font.setPixelSize(16);
    font.setBold(true);
    font.setItalic(true);
    m_waiting->setFont(font);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"OKATOTree"_s);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view measures one row and takes it for all, which keeps a long tree quick to lay out;
    // this holds only while the items are equally high.
    m_tree->setUniformRowHeights(true);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_waiting);
    m_stack->addWidget(m_tree);
    m_stack->setContentsMargins(8, 8, 8, 8);

    m_ok = new QPushButton(u"OK"_s, this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(u"Отмена"_s, this);
    // An auto-default button becomes the default one when it gets the focus; with this off here
    // and on Help, Enter stays with OK.
    m_cancel->setAutoDefault(false);
    m_help = new QPushButton(u"Помощь"_s, this);
    m_help->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(m_stack, 1);
    body->addLayout(buttons);
    auto *top = new QVBoxLayout(this);
    top->addWidget(toolBar);
    top->addLayout(body, 1);

    // Only prepared here: the second is counted from SetStarted, which starts the timer when the
    // tree is ready.
    m_startTimer = new QTimer(this);
    m_startTimer->setSingleShot(true);
    m_startTimer->setInterval(1000);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, [] { ShowHelpContext(10291); });
    connect(m_startTimer, &QTimer::timeout, this, [this] { RunHandler([this] { StartTimerTimer(); }); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { ItemChanged(item); });
    // textEdited reports typing but not clear() or setText(), so emptying a field when the focus
    // moves starts no search.
    connect(m_codeEdit, &QLineEdit::textEdited, this, [this] { SearchByCode(); });
    connect(m_nameEdit, &QLineEdit::textEdited, this, [this] { SearchByName(); });

    // The tree is built once the dialog with its waiting text is up: on the
    // next turn of its event loop.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            repaint(); // the waiting text stands while the tree is built
        RunHandler([this] { BuildTree(); });
        // Also reached when BuildTree returned early without a tree, so the controls it disabled
        // come back and the dialog can still be closed.
        SetStarted(true);
    });
}

TOKATOEdDlg::~TOKATOEdDlg()
{
    // The view's items point at the nodes: they go first.
    m_tree->clear();
}

bool TOKATOEdDlg::Execute()
{
    if (exec() != Accepted)
        return false;
    // The row the user selected is the choice; the ticked one when none is.
    TOKATOTreeNode *chosen = NodeOf(m_tree->currentItem());
    // A row can be current without being selected, and then the tick counts. The null test stands
    // first because without a current item there is nothing to ask for its selection.
    if (!chosen || !m_tree->currentItem()->isSelected())
        chosen = m_pChecked;
    // With neither a selection nor a tick the code is empty and the result still true; after
    // Cancel the earlier code stays.
    m_strSelectID = chosen ? chosen->Code() : QString();
    return true;
}

void TOKATOEdDlg::EnableControls(bool Enable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_ok, m_cancel, m_help, m_tree, m_codeEdit, m_nameEdit})
        w->setEnabled(Enable);
}

// Fills m_tree and m_items from the OKATO rows. When these can't be opened m_pTree stays null,
// which NodeOf, Search and StartTimerTimer test for.
void TOKATOEdDlg::BuildTree()
{
    EnableControls(false);
    if (!m_dm.OKATOOpen())
        return;
    m_pTree = std::make_unique<TOKATOTree>(m_dm.OKATORows());
    const QSignalBlocker block(m_tree);
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_items.assign(m_pTree->Nodes().size(), nullptr);
    QList<QTreeWidgetItem *> topLevel;
    // An owner has to come before its subnodes in Nodes(): a child is hung under its owner's entry
    // in m_items, which is null until the loop has passed the owner.
    for (TOKATOTreeNode *node : m_pTree->Nodes()) {
        auto *item = new QTreeWidgetItem({node->CodeCaption() + node->Name()});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        // NodeOf reads this index back to get from a row to its node.
        item->setData(0, Qt::UserRole, node->Index());
        m_items[size_t(node->Index())] = item;
        if (node->Owner() == m_pTree.get())
            topLevel.append(item);
        else
            m_items[size_t(node->Owner()->Index())]->addChild(item);
    }
    // The branches are complete by now, so the view takes in the whole tree at once and not node
    // by node.
    m_tree->addTopLevelItems(topLevel);
    // An item can be expanded only when it is in a view, so this has to follow addTopLevelItems.
    for (int i = 0; i < m_pTree->Count(); ++i)
        if (m_pTree->SubNodes(i)->ID() == 1)
            m_items[size_t(m_pTree->SubNodes(i)->Index())]->setExpanded(true);
    m_tree->setUpdatesEnabled(true);
}

void TOKATOEdDlg::SetStarted(bool Value)
{
    m_started = Value;
    if (Value)
        m_startTimer->start();
    // Enabling the tree and bringing its page to the front come before setFocus, as a disabled or
    // hidden widget doesn't take the focus.
    EnableControls(Value);
    m_stack->setCurrentWidget(Value ? static_cast<QWidget *>(m_tree) : m_waiting);
    if (Value)
        m_tree->setFocus();
}

void TOKATOEdDlg::StartTimerTimer()
{
    m_startTimer->stop();
    if (!m_started || m_strSelectID.isEmpty() || !m_pTree)
        return;
    // Ticking and showing the same node makes tick and selection agree, so OK without further
    // clicks returns the start code. A code not found leaves the tree without a tick.
    if (TOKATOTreeNode *node = m_pTree->FindCode(m_strSelectID)) {
        SetChecked(node, true);
        ShowNode(node, true);
    }
}

// Gives null for no item, no tree or an index out of range, so callers need to test only the
// result.
TOKATOTreeNode *TOKATOEdDlg::NodeOf(QTreeWidgetItem *Item) const
{
    if (!Item || !m_pTree)
        return nullptr;
    const int index = Item->data(0, Qt::UserRole).toInt();
    return index >= 0 && index < int(m_pTree->Nodes().size()) ? m_pTree->Nodes()[size_t(index)] : nullptr;
}

// Only one territory of the tree is checked at a time, at any level.
void TOKATOEdDlg::SetChecked(TOKATOTreeNode *Node, bool Checked)
{
    // Both setCheckState calls would otherwise emit itemChanged and lead back here through
    // ItemChanged.
    const QSignalBlocker block(m_tree);
    // With A ticked and B being ticked, A's box is cleared and m_pChecked moves from A to B;
    // unticking B afterwards leaves it null.
    if (Checked && m_pChecked && m_pChecked != Node)
        m_items[size_t(m_pChecked->Index())]->setCheckState(0, Qt::Unchecked);
    QTreeWidgetItem *item = m_items[size_t(Node->Index())];
    item->setCheckState(0, Checked ? Qt::Checked : Qt::Unchecked);
    if (Checked) {
        m_pChecked = Node;
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
    } else if (m_pChecked == Node) {
        m_pChecked = nullptr;
    }
}

void TOKATOEdDlg::ItemChanged(QTreeWidgetItem *Item)
{
    // The box has already changed when this runs; SetChecked brings the previously ticked box and
    // m_pChecked in line with it.
    if (TOKATOTreeNode *node = NodeOf(Item))
        SetChecked(node, Item->checkState(0) == Qt::Checked);
}

void TOKATOEdDlg::ShowNode(TOKATOTreeNode *Node, bool TakeFocus)
{
    QTreeWidgetItem *item = m_items[size_t(Node->Index())];
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    // A search shows what it found and leaves the focus in its field, so
    // that the user types on.
    if (TakeFocus)
        m_tree->setFocus();
    // Making the item current also selects it, so a search hit is what OK returns, even while the
    // tick stands on another territory.
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

template <class Matches>
void TOKATOEdDlg::Search(Matches &&Test)
{
    if (!m_pTree || m_pTree->Nodes().empty())
        return;
    const std::vector<TOKATOTreeNode *> &nodes = m_pTree->Nodes();
    // m_pCurrentNode, when set, stays the same while a search field has the focus, so each further
    // character searches from the same place and not from the last hit.
    TOKATOTreeNode *start = m_pCurrentNode ? m_pCurrentNode : NodeOf(m_tree->currentItem());
    const int n = int(nodes.size());
    // From the node after the start round to the start, which is not tested;
    // without a start node every node is tested from the first.
    const int first = start ? start->Index() + 1 : 0;
    const int count = start ? n - 1 : n;
    for (int k = 0; k < count; ++k) {
        // With 5 nodes and a start index of 3 the order is 4, 0, 1, 2: the remainder turns 5 back
        // into 0.
        TOKATOTreeNode *node = nodes[size_t((first + k) % n)];
        if (Test(*node)) {
            ShowNode(node, false);
            return;
        }
    }
}

void TOKATOEdDlg::SearchByCode()
{
    const QString text = m_codeEdit->text();
    if (text.isEmpty())
        return;
    Search([&text](const TOKATOTreeNode &N) { return N.Code().startsWith(text); });
}

void TOKATOEdDlg::SearchByName()
{
    // Both sides are compared in upper case, so case doesn't matter; a text of spaces only is
    // trimmed to nothing and starts no search.
    const QString text = m_nameEdit->text().trimmed().toUpper();
    if (text.isEmpty())
        return;
    Search([&text](const TOKATOTreeNode &N) { return N.Name().toUpper().contains(text); });
}

bool TOKATOEdDlg::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == m_codeEdit || Watched == m_nameEdit) {
        if (Event->type() == QEvent::FocusIn) {
            (Watched == m_codeEdit ? m_nameEdit : m_codeEdit)->clear();
            // The row current on entry is where the searches from this field begin; leaving the
            // field drops it.
            m_pCurrentNode = NodeOf(m_tree->currentItem());
        } else if (Event->type() == QEvent::FocusOut) {
            m_pCurrentNode = nullptr;
        } else if (Event->type() == QEvent::KeyPress && Watched == m_codeEdit) {
            // Codes are digits: any other character is refused with a beep.
            const auto *key = static_cast<QKeyEvent *>(Event);
            const QString text = key->text();
            // Keys such as Backspace give a control character, which isn't printable, and so still
            // reach the edit. A letter or a space stops here, since returning true swallows the
            // event.
            if (!text.isEmpty() && text[0].isPrint() && !text[0].isDigit()) {
                QApplication::beep();
                return true;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}
