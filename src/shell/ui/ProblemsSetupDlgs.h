#pragma once
// The choice of the problems the problems window lists: one check box per
// statement form with a child for its period-comparison warnings, economic
// value added and the rest. It edits the program-wide problem filter
// (ProblemsHiddenFamilies, ProblemsHiddenPeriodChecks), which the project
// manager keeps in Settings.ini.

#include "views/CustomDlgs.h"

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

inline constexpr int kProblemsSetupHelpContext = 17036;

class TfmProblemsSetup : public TfmCustomDlg
{
    Q_OBJECT
public:
    // Builds the tree from the filter, every node expanded.
    explicit TfmProblemsSetup(QWidget *parent = nullptr);

    // Runs the dialog; True when it was closed with OK after a change, which
    // then is in the filter.
    static bool ExecutefmProblemsSetup();

    // The node of a number of the tree (0, 1, 2, 3, 6; 1001, 1101, 1201 the
    // period nodes of forms 1, 2 and 4); null for none.
    QTreeWidgetItem *Node(int No) const;
    bool Modified() const { return LModified; }
    // Writes the check states into the filter.
    void StoreFilter() const;

    QToolButton *buSelectAll = nullptr;
    QToolButton *buClearAll = nullptr;
    QTreeWidget *vtForms = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTreeWidgetItem *AddNode(QTreeWidgetItem *Parent, const QString &Caption, int No, bool Checked);
    void SetAllChecked(bool Checked);
    void NodeChecked(QTreeWidgetItem *Node);
    void UpdateButtons();

    bool LModified = false;
};
