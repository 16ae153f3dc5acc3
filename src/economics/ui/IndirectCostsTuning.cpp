/*
 * Runs the share dialog for an expense row and turns its outcome into product links. The candidate
 * products are listed with their present link state, the dialog marks the chosen ones, and only
 * the differences are applied. The result also covers changes that the dialog made to the row's
 * own flags and method.
 */
#include "economics/ui/IndirectCostsTuning.h"

#include "core/Exceptions.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"
#include "economics/ui/IndirectCostsDlgs.h"
#include "views/ItemEntryRoutines.h"

using namespace Qt::StringLiterals;

TIndirectCostsTuningProc &IndirectCostsTuningDialog()
{
    // Created on the first call and returned by reference, so an assignment to it takes effect for
    // every later tuning.
    static TIndirectCostsTuningProc dialog = ExecIndirectCostsTuning;
    return dialog;
}

bool TuneIndirectCosts(TKvorItem *GainSt, TCustomExpensesItem *Row)
{
    return TuneProductShares(GainSt, Row, IndirectCostsTuningDialog(), u"Распределение косвенных затрат"_s, true);
}

bool TuneProductShares(TKvorItem *GainSt, TCustomExpensesItem *Row, const TIndirectCostsTuningProc &Dialog,
                       const QString &Title, bool PlanFilter)
{
    KVOR_ASSERT(GainSt != nullptr && Row != nullptr, "TuneIndirectCosts");
    TItemsFilter filter;
    if (TKvorObject *project = Row->GetProject(); PlanFilter && project && project->GetIsPlan())
        GainSt->GetInfo(TInfoDst(&filter), eco::kInfoIndirectProductFilter, 0, 0);
    std::vector<TItemsListEntry> items;
    MakeItemsListEx(GainSt, Row->GetOwnProductList(), &items, filter);
    // With no product to offer, the dialog is not opened at all.
    if (items.empty())
        return false;
    TProductChoiceList entries;
    entries.reserve(items.size());
    for (const TItemsListEntry &item : items)
        entries.push_back({item.Item, item.Linked, false});

    if (!Dialog) {
        ShowWarning(ItemDialogNotAvailableText(Title));
        return false;
    }
    // The dialog writes the row's own settings: a new method or a switch
    // between all and some products changes the costs as much as new links.
    const TEcoFlags flagsBefore = Row->GetEcoFlags();
    const TIndirectCostsMetod methodBefore = Row->GetOwnCostSharing();
    if (!Dialog(GainSt, Row, &entries))
        return false;
    bool changed = Row->GetEcoFlags() != flagsBefore || Row->GetOwnCostSharing() != methodBefore;
    // The dialog emptied the entries in this case, so the loop below would unlink nothing; the
    // row's own links are removed here instead.
    if (Row->GetUsedParentTuning()) {
        TMasterObject *own = Row->GetOwnProductList();
        if (!own || own->GetCount() == 0)
            return changed;
        // Counting down keeps the remaining indexes valid even if deleting an object takes it out
        // of the list.
        for (int i = own->GetCount() - 1; i >= 0; --i)
            delete own->GetItems(i);
        Row->SetModified(true);
        return true;
    }
    // Suppose group G was linked and the user unticks one of its products, leaving A. G is then in
    // but not chosen and loses its link, while A is chosen but not in and gains one.
    for (const TProductChoiceEntry &entry : entries) {
        if (entry.Chosen == entry.In)
            continue;
        if (entry.Chosen)
            Row->AddProductLinkObject(entry.Item);
        else
            Row->RemoveProductLinkObject(entry.Item);
        changed = true;
    }
    return changed;
}

// Only ancestors are tested, not Row itself. With Row under A and A under a subtotal the result is
// A; directly under a total it is Row; with no such ancestor it is the root.
TKvorItem *TopRowBelowGroup(TKvorItem *Row)
{
    KVOR_ASSERT(Row != nullptr, "TopRowBelowGroup");
    TKvorItem *top = Row;
    for (TKvorItem *parent = top->GetParent(); parent && !parent->EcoFlagSet(efTOTAL) &&
                                               !parent->EcoFlagSet(efSUBTOTAL) && !parent->EcoFlagSet(efSUBSUBTOTAL);
         parent = top->GetParent())
        top = parent;
    return top;
}
