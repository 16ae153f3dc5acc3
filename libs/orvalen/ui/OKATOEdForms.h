#pragma once
// The territory picker: the territories as a tree with one radio button per
// territory; the checked territory is the choice. The dialog appears with a
// waiting text, builds the tree on the next turn of the event loop, and a
// second later shows the start code checked and centred. Two search edits
// find a territory by the beginning of its code or by a part of its name as
// the user types; OK takes the selected territory (the checked one when none
// is selected).

#include "OKATOTrees.h"

#include <QDialog>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

class TOKATOEdDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TOKATOEdDlg(TDM &Tables, QWidget *Parent = nullptr);
    ~TOKATOEdDlg() override;

    const QString &SelectID() const { return m_strSelectID; }
    void SetSelectID(const QString &Code) { m_strSelectID = Code.trimmed(); }
    // The tree is built and shown.
    bool Started() const { return m_started; }

    // Modal display; on OK the checked territory's code (empty when none) is the choice.
    bool Execute();

private:
    void BuildTree();
    void SetStarted(bool Value);
    void StartTimerTimer();
    void EnableControls(bool Enable);
    void ItemChanged(QTreeWidgetItem *Item);
    void SetChecked(TOKATOTreeNode *Node, bool Checked);
    void ShowNode(TOKATOTreeNode *Node, bool TakeFocus);
    void SearchByCode();
    void SearchByName();
    template <class Matches>
    void Search(Matches &&Test);
    TOKATOTreeNode *NodeOf(QTreeWidgetItem *Item) const;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

    TDM &m_dm;
    QString m_strSelectID;
    bool m_started = false;
    std::unique_ptr<TOKATOTree> m_pTree;
    std::vector<QTreeWidgetItem *> m_items;   // by node index
    TOKATOTreeNode *m_pChecked = nullptr;
    TOKATOTreeNode *m_pCurrentNode = nullptr; // where a search starts
    bool m_updating = false;

    QLineEdit *m_codeEdit = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_waiting = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
    QTimer *m_startTimer = nullptr;
};
