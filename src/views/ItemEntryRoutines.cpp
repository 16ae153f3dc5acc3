/*
 * Wraps the insert and rename dialogs in plain functions that answer whether the user confirmed
 * and hand results back through reference parameters. The ordinary item forms are built right
 * here, while the product, tax, flow and goods dialogs come from the shared table behind
 * ItemDialogMakers. An entry of that table has to be filled before its function is called; an
 * empty one leads to a warning and False. Names and codes are read from the dialog after it closes
 * but before it is destroyed, and only on OK.
 */
#include "views/ItemEntryRoutines.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "views/CustomChangedDlgs.h"
#include "views/MessageDialogs.h"
#include "views/RenameItemForms.h"


namespace {

// The dialog of a maker, or nullptr after telling the user it is missing.
template <class Dialog>
std::unique_ptr<Dialog> MakeDialog(const std::function<std::unique_ptr<Dialog>()> &maker, const QString &title)
{
    // An empty maker is not called, and a maker may itself answer nullptr; both end in the same
    // warning. The title is used for that text alone.
    std::unique_ptr<Dialog> dialog = maker ? maker() : nullptr;
    if (!dialog)
        ShowWarning(ItemDialogNotAvailableText(title));
    return dialog;
}

} // namespace

TItemDialogMakers &ItemDialogMakers()
{
    // Built on the first call and shared from then on. The reference lets the code that supplies
    // dialogs fill the same table that the functions below read.
    static TItemDialogMakers makers;
    return makers;
}

QString ItemDialogNotAvailableText(const QString &dialogTitle)
{
    return QStringLiteral("Диалог \"%1\" в этой версии программы недоступен.").arg(dialogTitle);
}

bool RunParentedInsertDialog(TCustomChangedDialog &Dialog, TKvorCreateStruct *P, TKvorItem *&Parent)
{
    KVOR_ASSERT(P && Parent, "RunParentedInsertDialog");
    Dialog.SetProject(Parent->GetProject());
    const bool ok = Dialog.Execute(P, Parent);
    ProcessPendingMessages();
    // The user may have chosen another parent in the dialog; on Cancel the caller's Parent stays.
    if (ok)
        Parent = Dialog.Master();
    return ok;
}

bool KvorRenameItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "KvorRenameItem");
    QString name = AItem->GetName();
    TRenameItemForm form;
    // The form starts with the current name and writes the new one into the local copy, so AItem
    // is untouched unless the user confirms.
    if (!form.Execute(name))
        return false;
    AItem->SetName(name);
    return true;
}

bool KvorInsertItem(TKvorItem *&AParent, QString &AName, TKvorItem *&AItem, TGetNameProc AOnGetName,
                    TGetParentFunc AOnGetParent)
{
    TInsertItemForm form;
    form.SetOnGetName(std::move(AOnGetName));
    form.SetOnGetParent(std::move(AOnGetParent));
    if (AItem && AItem != AParent) {
        // Inserting beside a leaf: its parent and one ancestor are offered.
        form.SetParentLevels(1);
        // Cleared before the dialog runs, so even after Cancel the caller gets nullptr back here.
        // If AItem is null or equals AParent, the form's default of two ancestors stays.
        AItem = nullptr;
    }
    const bool ok = form.Execute(AParent, nullptr, AItem);
    ProcessPendingMessages();
    if (ok) {
        // If AItem comes back as nullptr, AName is the name of an item to create; otherwise AItem
        // is the deleted child to bring back.
        AName = form.NewItemName();
        AItem = form.ItemHandle();
        AParent = form.ParentHandle();
    }
    return ok;
}

bool KvorInsertFactProduct(TKvorItem *&AParent, QString &AName, int &AUnitCode, TGetNameProc AOnGetName,
                           TGetParentFunc AOnGetParent)
{
    auto dialog = MakeDialog(ItemDialogMakers().FactProductInsert, QStringLiteral("Добавление продукции"));
    if (!dialog)
        return false;
    dialog->SetOnGetName(std::move(AOnGetName));
    dialog->SetOnGetParent(std::move(AOnGetParent));
    // Execute needs a place for the item, but the caller receives just the name, unit code and
    // parent.
    TKvorItem *picked = nullptr;
    const bool ok = dialog->Execute(AParent, nullptr, picked);
    ProcessPendingMessages();
    if (ok) {
        AName = dialog->NewItemName();
        AUnitCode = dialog->UnitCode();
        AParent = dialog->ParentHandle();
    }
    return ok;
}

bool KvorRenameFactProduct(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "KvorRenameFactProduct");
    auto dialog = MakeDialog(ItemDialogMakers().FactProductEdit, QStringLiteral("Изменение характеристик"));
    if (!dialog)
        return false;
    // Unlike KvorRenameItem, nothing is written to AItem here: the dialog gets the item itself.
    const bool ok = dialog->UpdateExecute(nullptr, AItem);
    ProcessPendingMessages();
    return ok;
}

bool KvorInsertTax(TStringList *AGroupList, TStringList *AItemList, TKvorObject *&AParent, QString &AName,
                   int &ABaseItemNo)
{
    auto dialog = MakeDialog(ItemDialogMakers().TaxInsert, QStringLiteral("Добавление налога"));
    if (!dialog)
        return false;
    const bool ok = dialog->Execute(AParent, AGroupList, AItemList);
    ProcessPendingMessages();
    if (ok) {
        AName = dialog->NewItemName();
        ABaseItemNo = dialog->BaseItemNumber();
    }
    return ok;
}

bool KvorInsertFlowItem(TKvorItem *&AMaster, TKvorCreateStruct *P, TKvorItem *&AItem)
{
    // The same maker serves inserting and renaming; Execute or RenameExecute decides which of the
    // two the dialog does.
    auto dialog = MakeDialog(ItemDialogMakers().FlowItem, QStringLiteral("Добавление строки движения денежных средств"));
    if (!dialog)
        return false;
    const bool ok = dialog->Execute(AMaster, P, AItem);
    ProcessPendingMessages();
    return ok;
}

bool KvorRenameFlowItem(TKvorItem *&AItem, TKvorCreateStruct *P, TKvorItem *AParent)
{
    auto dialog = MakeDialog(ItemDialogMakers().FlowItem, QStringLiteral("Изменение строки движения денежных средств"));
    if (!dialog)
        return false;
    const bool ok = dialog->RenameExecute(AItem, P, AParent);
    ProcessPendingMessages();
    return ok;
}

bool RunGoodsInsertDialog(TKvorCreateStruct *P, TKvorItem *&AMaster)
{
    // The goods entries run a whole dialog instead of making one, so MakeDialog does not apply and
    // their answer is passed on unchanged.
    const auto &run = ItemDialogMakers().GoodsInsert;
    if (!run) {
        ShowWarning(ItemDialogNotAvailableText(QStringLiteral("Добавление товара")));
        return false;
    }
    return run(P, AMaster);
}

bool RunGoodsRenameDialog(TKvorItem *AItem)
{
    // Tested first because calling an empty std::function throws std::bad_function_call.
    const auto &run = ItemDialogMakers().GoodsRename;
    if (!run) {
        ShowWarning(ItemDialogNotAvailableText(QStringLiteral("Изменение характеристик товара")));
        return false;
    }
    return run(AItem);
}
