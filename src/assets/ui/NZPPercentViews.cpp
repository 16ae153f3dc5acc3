/*
 * Lists the products that keep work in progress by percent and lets that share be edited by
 * period. UpdateItemList takes the project's gain item as the root, and AddProducts walks the tree
 * below it, giving each fitting leaf a reflector that reads and writes the share unscaled. Copying
 * or clearing shares changes all the periods in one update and then recalculates the product's
 * linked costs.
 */
#include "assets/ui/NZPPercentViews.h"

#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/ViewKinds.h"
#include "economics/PlanProductItems.h"
#include "views/ViewRegistry.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNZPPercentKind = 23;
constexpr qint16 kProductsFamilyNo = 20;

} // namespace

// ---- TNZPPercentReflector --------------------------------------------------------------------------

int TNZPPercentReflector::ConvertIndex(int)
{
    return kNZPPercentKind;
}

bool TNZPPercentReflector::GetCanEdit(int, int)
{
    TKvorItem *item = GetItem();
    // Listing a row tests the efNZP flag, but editing asks GetNZPCalculation instead, so a listed
    // product can still refuse input.
    return item && item->GetNZPCalculation() && item->EcoFlagSet(efNZPBYPERCENT);
}

void TNZPPercentReflector::GetData(Currency &AData, int I, int)
{
    RequireItem("TNZPPercentReflector.GetData")->GetData(AData, I, kNZPPercentKind);
}

void TNZPPercentReflector::SetData(Currency AData, int I, int)
{
    RequireItem("TNZPPercentReflector.SetData")->SetData(AData, I, kNZPPercentKind);
}

void TNZPPercentReflector::CopyData(int J, int FromIndex, int ToIndex)
{
    TKvorItem *item = RequireItem("TNZPPercentReflector.CopyData");
    // One recalculation after the whole copy, not one per period.
    item->RunInUpdate([&] { TIOEcoReflector::CopyData(J, FromIndex, ToIndex); });
    // The source period keeps its value, so the first changed one is the next: a copy from period
    // 3 recalculates from 4, whereas ClearData from 3 starts at 3 itself. This runs after the
    // update, when all the shares are in place.
    RecalcLinks(FromIndex + 1);
}

void TNZPPercentReflector::ClearData(int J, int FromIndex, int ToIndex)
{
    TKvorItem *item = RequireItem("TNZPPercentReflector.ClearData");
    item->RunInUpdate([&] { TIOEcoReflector::ClearData(J, FromIndex, ToIndex); });
    RecalcLinks(FromIndex);
}

void TNZPPercentReflector::RecalcLinks(int FromIndex)
{
    // Runs to the end of the product's range even if the copied or cleared periods stop earlier.
    // An item of another type, or no item, is passed over.
    if (auto *product = dynamic_cast<TPlanProductItem *>(GetItem()))
        product->CalcCostBySlaveItems(FromIndex, product->GetRange());
}

// ---- TNZPPercentForm -------------------------------------------------------------------------------

TNZPPercentForm::TNZPPercentForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Процент затрат в незавершенном производстве"_s, 1, 0)
{
    SetFamilyNo(kProductsFamilyNo);
}

void TNZPPercentForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    miCopyPeriod->setVisible(false);
    miDelPeriod->setVisible(false);
}

void TNZPPercentForm::AfterConstruction()
{
    // Set before the inherited step, as an update raised there needs the list builder.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    TIOPlanEcoForm::AfterConstruction();
}

void TNZPPercentForm::CreateRootReflector()
{
    SetFamilyNo(kProductsFamilyNo);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    FGainSt = project ? dynamic_cast<TKvorItem *>(project->GetGainItem()) : nullptr;
}

int TNZPPercentForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem != nullptr, "TNZPPercentForm.AddItem");
    return AddReflector(new TNZPPercentReflector(AItem, this));
}

int TNZPPercentForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // The edited period plays no part: in a plan with range 12, a change in period 2 or 9 gives
    // 12. Without a project the result is 0.
    return project ? project->GetRange() : 0;
}

void TNZPPercentForm::UpdateItemList()
{
    if (!FGainSt)
        CreateRootReflector();
    KVOR_ASSERT(FGainSt != nullptr, "TNZPPercentForm.UpdateItemList");
    BeginUpdate();
    try {
        ClearReflectors();
        AddProducts(FGainSt);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNZPPercentForm::AddProducts(TKvorItem *Parent)
{
    for (int i = 0; i < Parent->GetCount(); ++i) {
        TKvorItem *item = Parent->GetChildren(i);
        if (!item)
            continue;
        // An item with children only leads to them and gets no row, even if it carries both flags;
        // rows therefore come out depth first, in tree order.
        if (item->GetCount() > 0)
            AddProducts(item);
        else if (item->EcoFlagSet(efNZP) && item->EcoFlagSet(efNZPBYPERCENT))
            AddItem(item);
    }
}
