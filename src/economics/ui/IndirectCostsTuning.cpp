#include "economics/ui/IndirectCostsTuning.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"
#include "views/ItemEntryRoutines.h"

using namespace Qt::StringLiterals;

TIndirectCostsTuningProc &IndirectCostsTuningDialog()
{
    static TIndirectCostsTuningProc dialog;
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
    if (!Dialog(GainSt, Row, &entries))
        return false;
    if (Row->GetUsedParentTuning()) {
        TMasterObject *own = Row->GetOwnProductList();
        if (!own)
            return false;
        for (int i = own->GetCount() - 1; i >= 0; --i)
            delete own->GetItems(i);
        Row->SetModified(true);
        return true;
    }
    bool changed = false;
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
