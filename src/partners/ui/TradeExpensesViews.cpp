/*
 * Shows the trade expenses section, family 36, as a tree of cost rows and lets the user add rows
 * to it. `CreateRootReflector` finds the root row 6/1, and `ListRows` then rebuilds the tree under
 * it each time `OnUpdate` fires. The insert command goes through `miInsertClick`, and
 * `BuildNewItem` makes the row in the cost group.
 */
#include "partners/ui/TradeExpensesViews.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"

#include <QAction>

namespace {

constexpr qint16 kTradeExpensesFamily = 36;
constexpr qint16 kCostGroup = 4;

bool IsRootRow(TKvorItem *Item)
{
    return Item && Item->GetGroupNo() == 6 && Item->GetIdentNo() == 1;
}

} // namespace

bool TTradeExpensesReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    return item && item->GetCount() > 0 && item->GetGroupNo() != 6 && !item->EcoFlagSet(efSALARY);
}

// Levels 0, 1 and 2 become 0, 0 and 1, so the rows directly under the total stand level with it.
int TTradeExpensesReflector::GetLevel()
{
    const int level = TPlanEcoReflector::GetLevel();
    return level > 0 ? level - 1 : level;
}

bool TTradeExpensesReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    return TPlanEcoReflector::GetNoEdit() || (item && item->EcoFlagSet(efTAX));
}

TIOTradeExpensesForm::TIOTradeExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOExpensesForm(AViewLink, AViewType, QStringLiteral("Планируемые издержки обращения"))
{
    SetFamilyNo(kTradeExpensesFamily);
    // Handlers already connected to the action are dropped first; otherwise one click would run
    // them as well as the insertion below.
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
}

void TIOTradeExpensesForm::FormCreate()
{
    SetFamilyNo(kTradeExpensesFamily);
    TIOExpensesForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { ListRows(); };
}

void TIOTradeExpensesForm::CreateRootReflector()
{
    SetFamilyNo(kTradeExpensesFamily);
    TKvorHostObject *project = Project();
    auto *root = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kTradeExpensesFamily, 6, 1)) : nullptr;
    KVOR_ASSERT(root, "TIOTradeExpensesForm.CreateRootReflector");
    FRootSt = root;
    if (!FRootReflector)
        FRootReflector = new TTradeExpensesReflector(root, this);
}

void TIOTradeExpensesForm::ListRows()
{
    if (!FRootSt)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FRootSt), TEcoFlags());
    } catch (...) {
        // The failing path has to close the update too, or the form would stay inside the
        // `BeginUpdate` above.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TKvorItem *TIOTradeExpensesForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(AFamily && parent, "TIOTradeExpensesForm.BuildNewItem");
    auto *item = dynamic_cast<TKvorItem *>(AFamily->CreateNewKvorObject(QStringLiteral("TOneDataCostItem")));
    if (!item)
        return nullptr;
    if (P)
        item->CreateParam(P);
    item->SetGroupNo(kCostGroup);
    item->SetHelpContext(parent->GetHelpContext());
    if (auto *family = dynamic_cast<TFamily *>(AFamily))
        item->SetIdentNo(family->GetNextUserIdent(kCostGroup));
    // The parent is set before the test below, where a count of 1 means that the new row is the
    // first child.
    item->SetParent(parent);
    // A cost row that gets its first child hands its figures to it.
    if (parent->GetGroupNo() == kCostGroup && parent->GetCount() == 1)
        parent->MoveData(item);
    return item;
}

void TIOTradeExpensesForm::miInsertClick()
{
    // The function answers null for the root row, so the owner of the whole section is never named
    // as a parent.
    InsertNewItem(nullptr, [](TKvorItem *Item) -> TKvorItem * {
        KVOR_ASSERT(Item, "GetParentFunc");
        return IsRootRow(Item) ? nullptr : Item->GetParent();
    });
}
