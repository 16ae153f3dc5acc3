#pragma once
// The routines through which windows run the item dialogs: rename and insert
// for every input window, and the insert and edit dialogs of reported
// products, taxes and cash-flow lines.
//
// Each routine creates its dialog without a parent window, runs it modally and
// frees it in every case, also when an error passes. All but KvorRenameItem
// let the windows beneath repaint once after the dialog has closed, before
// the caller's own work begins. Cancel answers false and leaves the var
// parameters as they were (KvorInsertItem may already have cleared AItem).
//
// The product, tax and cash-flow dialogs are built with the windows that use
// them; those register a maker in ItemDialogMakers() at start. While a maker
// is missing, its routine tells the user that the dialog is not available and
// answers false.

#include "views/InsertItemForms.h"

#include <QApplication>
#include <QString>

#include <functional>
#include <memory>

class TCustomChangedDialog;
class TKvorItem;
class TKvorObject;
class TStringList;
struct TKvorCreateStruct;

// The insert dialog of a reported product or service with a choice of unit.
class IFactProductInsertDialog
{
public:
    virtual ~IFactProductInsertDialog() = default;
    virtual void SetOnGetName(TGetNameProc Value) = 0;
    virtual void SetOnGetParent(TGetParentFunc Value) = 0;
    virtual bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem) = 0;
    virtual QString NewItemName() const = 0;
    virtual TKvorItem *ParentHandle() const = 0;
    // The unit code chosen in the dialog's unit box.
    virtual int UnitCode() const = 0;
};

// The edit dialog of an existing product or service row; it changes the item itself.
class IFactProductEditDialog
{
public:
    virtual ~IFactProductEditDialog() = default;
    virtual bool UpdateExecute(TKvorCreateStruct *P, TKvorItem *Arg) = 0;
};

// The insert dialog of a tax: a tax group, a base item and a name.
class ITaxInsertDialog
{
public:
    virtual ~ITaxInsertDialog() = default;
    // ParentHandle becomes the item of the group chosen on OK.
    virtual bool Execute(TKvorObject *&ParentHandle, TStringList *GroupList, TStringList *ItemList) = 0;
    virtual QString NewItemName() const = 0;
    // The index of the chosen base entry; -1 when none.
    virtual int BaseItemNumber() const = 0;
};

// The insert and rename dialog of a cash-flow line with its line code.
class IFlowItemDialog
{
public:
    virtual ~IFlowItemDialog() = default;
    virtual bool Execute(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem) = 0;
    virtual bool RenameExecute(TKvorItem *&AItem, TKvorCreateStruct *P, TKvorItem *AParent) = 0;
};

struct TItemDialogMakers {
    std::function<std::unique_ptr<IFactProductInsertDialog>()> FactProductInsert;
    std::function<std::unique_ptr<IFactProductEditDialog>()> FactProductEdit;
    std::function<std::unique_ptr<ITaxInsertDialog>()> TaxInsert;
    std::function<std::unique_ptr<IFlowItemDialog>()> FlowItem;
    // The goods dialogs run whole by the trade windows' routines: the insert
    // dialog over P under AMaster (on OK AMaster is the master chosen) and
    // the characteristics dialog of a goods row, which changes the row.
    std::function<bool(TKvorCreateStruct *P, TKvorItem *&AMaster)> GoodsInsert;
    std::function<bool(TKvorItem *AItem)> GoodsRename;
};
// The process-wide makers; empty until the windows that own the dialogs register theirs.
TItemDialogMakers &ItemDialogMakers();

// The message shown when a dialog is asked for whose maker is not registered.
QString ItemDialogNotAvailableText(const QString &dialogTitle);

// Renames AItem (required) to the text confirmed in the rename dialog, also when unchanged.
// The common run of the insert dialogs that propose a name and offer a
// list of parents (expense rows, material resources): the dialog, already
// made and given its callbacks, gets the parent's variant, runs over P under
// Parent and lets the windows beneath repaint; on OK Parent is the parent
// chosen in it. The caller frees the dialog.
bool RunParentedInsertDialog(TCustomChangedDialog &Dialog, TKvorCreateStruct *P, TKvorItem *&Parent);

// The insert routine over a dialog class with SetOnGetName and SetOnGetParent.
template <class Dialog>
bool RunParentedInsertDialog(TKvorCreateStruct *P, TKvorItem *&Parent, TGetNameProc OnGetName,
                             TGetParentFunc OnGetParent, const std::function<void(Dialog &)> &Prepare = {})
{
    auto dialog = std::make_unique<Dialog>(QApplication::activeWindow());
    dialog->SetOnGetName(std::move(OnGetName));
    dialog->SetOnGetParent(std::move(OnGetParent));
    if (Prepare)
        Prepare(*dialog);
    return RunParentedInsertDialog(*dialog, P, Parent);
}

bool KvorRenameItem(TKvorItem *AItem);
// Runs the insert dialog under AParent. An AItem other than AParent (inserting
// beside a leaf) offers one ancestor instead of two and is cleared first. On
// OK: AName is the trimmed name, AItem the deleted child to restore (nullptr
// for a new item), AParent the parent chosen.
bool KvorInsertItem(TKvorItem *&AParent, QString &AName, TKvorItem *&AItem, TGetNameProc AOnGetName,
                    TGetParentFunc AOnGetParent);
// On OK: AName, the unit code and the parent chosen; the item the dialog hands back is dropped.
bool KvorInsertFactProduct(TKvorItem *&AParent, QString &AName, int &AUnitCode, TGetNameProc AOnGetName,
                           TGetParentFunc AOnGetParent);
// Edits AItem (required) in the product dialog, which changes the item itself.
bool KvorRenameFactProduct(TKvorItem *AItem);
// AParent becomes the tax group chosen; on OK also the name and the base entry index.
bool KvorInsertTax(TStringList *AGroupList, TStringList *AItemList, TKvorObject *&AParent, QString &AName,
                   int &ABaseItemNo);
bool KvorInsertFlowItem(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem);
bool KvorRenameFlowItem(TKvorItem *&AItem, TKvorCreateStruct *P, TKvorItem *AParent);
// The goods dialogs through their registered routines (the trade dialogs'
// KvorInsertGoods and KvorRenameGoods); false after telling the user when
// none is registered.
bool RunGoodsInsertDialog(TKvorCreateStruct *P, TKvorItem *&AMaster);
bool RunGoodsRenameDialog(TKvorItem *AItem);
