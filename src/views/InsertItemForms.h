#pragma once
#include "core/KvorItems.h"
#include "core/KvorRefs.h"
// The insert dialog of items: the user types the name of a new item or picks,
// from the same box, a deleted child of the chosen parent to bring it back; a
// second box chooses the parent among the master and a few of its ancestors.
// The product and cash-flow windows derive their own insert dialogs from it.
//
// Items travel as plain item pointers; nullptr stands for "no item".

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
struct TKvorCreateStruct;

// The text to show for an item: Sub false asks for its own display name, Sub
// true for the stem from which the names of its new sub-items are made.
using TGetNameProc = std::function<QString(TKvorItem *Handle, bool Sub)>;
// The item shown above Handle in the list of parents; nullptr ends the list.
using TGetParentFunc = std::function<TKvorItem *(TKvorItem *Handle)>;

class TInsertItemForm : public QDialog
{
    Q_OBJECT

public:
    explicit TInsertItemForm(QWidget *parent = nullptr);
    ~TInsertItemForm() override;

    // ---- operations introduced, in the class's own order ----
    // Fills the parent box from the master upward, then the name box for the
    // first parent.
    virtual void FillParentList();
    // Fills the name box for the current master: its deleted children and,
    // where the master allows one, a free default name.
    virtual void FillItemsList();
    // Prepares the boxes before the dialog is shown; P is for derived dialogs.
    virtual void InitLists(TKvorCreateStruct *P);
    // Hands back what the dialog chose; derived dialogs also write P.
    virtual void GetResult(TKvorCreateStruct *P, TKvorItem *&AItem);
    // Runs at the end of FillItemsList, before the style of the name box is set.
    virtual void ItemsListFilled() {}
    virtual void SetMaster(TKvorItem *Value);
    // Sets the master, prepares the lists and runs the dialog modally. On OK
    // AMaster becomes the parent chosen last and AItem what GetResult gives.
    virtual bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem);

    // Runs the dialog for AMaster; the caller then reads the results below.
    bool ExecuteUI(TKvorItem *AMaster);

    // The text of the name box without leading and trailing blanks and control characters.
    QString NewItemName() const;
    // The deleted item of the selected entry; nullptr for a new name.
    TKvorItem *ItemHandle() const;
    TKvorItem *ItemFromDeleted() const { return ItemHandle(); }
    TKvorItem *ParentHandle() const { return FMaster; }
    TKvorItem *Master() const { return FMaster; }

    const TGetNameProc &OnGetName() const { return FOnGetName; }
    void SetOnGetName(TGetNameProc Value) { FOnGetName = std::move(Value); }
    const TGetParentFunc &OnGetParent() const { return FOnGetParent; }
    void SetOnGetParent(TGetParentFunc Value) { FOnGetParent = std::move(Value); }
    int ParentLevels() const { return FParentLevels; }
    void SetParentLevels(int Value) { FParentLevels = Value; }
    // True when the name box offers only deleted items and takes no typed name.
    bool OnlySelect() const { return FOnlySelect; }

    QString NewItemLabelCaption() const;
    void SetNewItemLabelCaption(const QString &Value);
    QString MasterItemLabelCaption() const;
    void SetMasterItemLabelCaption(const QString &Value);
    QString Prompt() const;
    void SetPrompt(const QString &Value);

    QComboBox *ItemNameBox() const { return cbItemName; }
    QComboBox *MastersBox() const { return cbMasters; }
    QPushButton *OkButton() const { return buOK; }
    QPushButton *CancelButton() const { return buCancel; }
    QFrame *PromptPanel() const { return Panel1; }

protected:
    // Event handlers.
    void FormCreate();
    void buOKClick();
    void cbMastersChange();

    // The text of Item: the name callback's (at most MaxChars characters, as
    // its callers' buffers hold) or the item's name.
    QString ItemText(TKvorItem *Item, bool Sub, int MaxChars) const;

    // The lists and boxes of the dialogs keep the items they offer as data of
    // their entries.
    static QVariant ItemData(TKvorItem *item);
    static TKvorItem *ItemOf(const QVariant &data);

    TKvorRef<TKvorItem> FMaster;
    TGetNameProc FOnGetName;
    TGetParentFunc FOnGetParent;
    bool FOnlySelect = false;
    int FParentLevels = 2;

    // Controls, in tab order after the prompt; derived dialogs add theirs to
    // FLayout above the bottom panel.
    QVBoxLayout *FLayout = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *PromptLabel = nullptr;
    QLabel *NewItemLabel = nullptr;
    QComboBox *cbItemName = nullptr;
    QLabel *MasterItemLabel = nullptr;
    QComboBox *cbMasters = nullptr;
    QFrame *paBottom = nullptr;
    QPushButton *buOK = nullptr;
    QPushButton *buCancel = nullptr;
};

// S without leading and trailing blanks and control characters.
QString TrimItemName(const QString &s);
// The message of an insert or rename dialog confirmed without a name.
QString ItemNameRequiredText();
