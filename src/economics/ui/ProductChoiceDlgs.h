#pragma once
// Two small dialogs over lists of rows. The product choice dialog shows a
// variant's product tree with check boxes (groups follow their products) and
// tells the caller which offered products the user ticked; the settings
// dialogs of indirect costs and norms derive from it. The aggregation dialog
// asks for the name of a new summary row and the rows that go under it.

#include "core/KvorRefs.h"
#include "views/CustomDlgs.h"

#include <QString>

#include <functional>
#include <vector>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKvorItem;
class TKvorObject;

// One product the caller offers: shown ticked when In is set; Chosen is set
// on OK when the user left it ticked.
struct TProductChoiceEntry {
    TKvorItem *Item = nullptr;
    bool In = false;
    bool Chosen = false;
};
using TProductChoiceList = std::vector<TProductChoiceEntry>;

class TfmProductChoiceDlg : public TfmCustomDlg
{
    Q_OBJECT

public:
    explicit TfmProductChoiceDlg(QWidget *parent = nullptr);

    QGroupBox *gbItems = nullptr;
    QToolButton *buSelectAll = nullptr;
    QToolButton *buClearAll = nullptr;
    QTreeWidget *vtProducts = nullptr;

    // The products under AGainSt with the entries of AList; on OK the
    // chosen flags of the ticked entries are set. Answers the modal result.
    int Execute(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName, TProductChoiceList *AList,
                bool IsSemiProduct);

    static TProductChoiceEntry *FindEntry(TKvorItem *Item, TProductChoiceList *AList);
    void UpdateButtons();

    // ---- operations introduced, in the class's own order ----
    virtual void InitDialog(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName, TProductChoiceList *AList,
                            bool IsSemiProduct);
    virtual void StoreChecks(TProductChoiceList *AList);
    virtual void AddProductNode(TKvorItem *Item, QTreeWidgetItem *ParentNode, TProductChoiceList *AList);

protected:
    void FillProductTree(TProductChoiceList *AList);
    void SetAllChecks(Qt::CheckState State);
    static TKvorItem *NodeItem(QTreeWidgetItem *Node);

    TKvorRef<TKvorItem> FGainSt;
    bool FIsSemiProduct = false;
    TKvorObject *FProject = nullptr;
};

// One candidate of an aggregation: its name and its row.
struct TAggregateEntry {
    QString Name;
    TKvorItem *Item = nullptr;
};
using TAggregateList = std::vector<TAggregateEntry>;

class TItemsAggregateDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TItemsAggregateDlg(QWidget *parent = nullptr);

    QLineEdit *edName = nullptr;
    QListWidget *clChoice = nullptr;
    QPushButton *btOk = nullptr;
    QPushButton *btCancel = nullptr;
    QPushButton *btHelp = nullptr;

    // On OK AName is the entered name and AList keeps the ticked entries in
    // their order.
    bool Execute(QString &AName, TAggregateList &AList, int ALevel, int AMaxLevel, const QString &ACaption);

    // Called when the user ticks or clears an entry (material rows only).
    std::function<void(TItemsAggregateDlg *)> FOnItemSelect;

    int Level() const { return FLevel; }
    // Whether an item at depth D and its subtree stay within the deepest level.
    bool Fits(TKvorItem *Item, int D) const;
    TKvorItem *EntryItem(int Row) const;
    bool IsTicked(int Row) const;
    void UpdateOkButton();

protected:
    void FillChoiceList(const TAggregateList &AList);
    void EntryChanged(QListWidgetItem *Entry);

    int FLevel = 0;
    int FMaxLevel = 0;
    bool FFilling = false;
};

// The aggregation of kinds of product; AList must be given.
bool KvorProductAggregate(QString &AName, TAggregateList *AList, int ALevel, int AMaxLevel);
// The aggregation of material resources: ticking the first entry leaves
// only the rows whose expense settings can be summed with it.
bool KvorMatResAggregate(QString &AName, TAggregateList *AList, int ALevel, int AMaxLevel);
