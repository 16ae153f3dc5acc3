/*
 * Ties the depreciation row of the expenses section to rows that mirror single fixed assets. A
 * linked row keeps no name or value of its own but reads both from its master, the fixed-asset
 * row, and hangs under a parent that counts it. Indirect cost work on the depreciation row is
 * passed to its import row once linked rows exist. The pointers run both ways without ownership,
 * so each side has to tell the other before it goes.
 */
#include "assets/DepreciationItems.h"

#include "assets/FundsItems.h"
#include "core/CmdTargets.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "economics/EcoConsts.h"

#include <utility>

using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TDepreciationItem, TExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TLinkedDepreciationItem, TExpensesItem)

namespace {

constexpr qint16 kExpensesFamilyNo = 21;
// One code serves the whole link protocol: SetInfo with a row announces a link, SetInfo with null
// withdraws one, and GetInfo asks a row for its linked row.
constexpr quint16 kInfoLinkedRow = 283;

TCustomFundsItem *AsFundsRow(TKvorItem *Row)
{
    return dynamic_cast<TCustomFundsItem *>(Row);
}

} // namespace

// ---- TDepreciationItem ----------------------------------------------------------------------------------

TDepreciationItem::~TDepreciationItem()
{
    // Linked rows are not in the child list: they must not reach back into
    // this row once it is gone.
    for (TLinkedDepreciationItem *link : std::exchange(FLinks, {}))
        link->FParent = nullptr;
}

void TDepreciationItem::Init(void *P)
{
    TExpensesItem::Init(P);
    // Comes after the base Init so that no evaluation handler set there remains.
    SetOnEvaluate(nullptr);
}

TKvorItem *TDepreciationItem::ImportRow()
{
    return HasImport() ? dynamic_cast<TKvorItem *>(GetImportItem()) : nullptr;
}

void TDepreciationItem::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    if (Code != kInfoLinkedRow) {
        TExpensesItem::SetInfo(Param, Code, I, J);
        return;
    }
    // A null Param names no particular row, so it can only take off the last link; a row that
    // knows its parent is a TDepreciationItem removes itself by pointer in SetParent instead.
    auto *link = static_cast<TLinkedDepreciationItem *>(const_cast<void *>(Param));
    if (link)
        FLinks.push_back(link);
    else if (!FLinks.empty())
        FLinks.pop_back();
}

void TDepreciationItem::CalcIndirectRate(int FromIndex, int ToIndex)
{
    TKvorObject *family = Owner();
    // The import row takes over only when costs are allocated by product, the range has an end
    // other than 0 and linked rows exist. In other cases, or without an import row, the plain
    // expense calculation runs.
    if (family && family->GetIndirectCostByProduct() != icpAllProducts && ToIndex != 0 && !FLinks.empty())
        if (TKvorItem *import = ImportRow()) {
            TCmdTarget::Perform(import, VmCalcIndirectRate, quint16(FromIndex), ToIndex);
            return;
        }
    TExpensesItem::CalcIndirectRate(FromIndex, ToIndex);
}

Currency TDepreciationItem::GetIndirectCostForProduct(int I, TKvorItem *Product)
{
    if (FLinks.empty())
        return TExpensesItem::GetIndirectCostForProduct(I, Product);
    // A period with no depreciation has nothing to share out, so the import row is not asked and
    // the answer is an empty Currency.
    TKvorItem *import = GetSValue(I).IsZero() ? nullptr : ImportRow();
    return import ? AskRowInfo(import, eco::kInfoIndirectForProduct, Product, I) : Currency();
}

void TDepreciationItem::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    // Turning the allocation by product off frees the linked rows of the
    // fixed-asset tree; their count comes back to 0 as each one goes.
    if (Value == icpAllProducts && !FLinks.empty())
        if (TKvorItem *import = ImportRow())
            import->SetIndirectCostByProduct(Value);
}

// ---- TLinkedDepreciationItem -------------------------------------------------------------------------------

TLinkedDepreciationItem::~TLinkedDepreciationItem()
{
    // Parent and master are alive here: each tells this row when it goes first.
    SetParent(nullptr);
    // FMaster is cleared before the master is told, so this row no longer points to it during the
    // call.
    if (TCustomFundsItem *master = AsFundsRow(std::exchange(FMaster, nullptr)))
        master->LinkItemGone(this);
}

QString TLinkedDepreciationItem::GetName()
{
    return FMaster ? FMaster->GetName() : QString();
}

Currency TLinkedDepreciationItem::GetSValue(int I)
{
    return FMaster ? ItemData(FMaster, I, 0) : Currency();
}

TKvorItem *TLinkedDepreciationItem::GetParentItem()
{
    // The linked rows follow the tree of their masters: the parent is the linked row of the
    // master's parent, if that has one. Subtotals, and rows whose master has no such parent, hang
    // directly under FParent.
    if (FMaster && !FMaster->EcoFlagSet(efSUBTOTAL))
        if (TKvorItem *up = FMaster->GetParent()) {
            TKvorItem *link = nullptr;
            up->GetInfo(&link, kInfoLinkedRow, 0, 0);
            if (link)
                return link;
        }
    return FParent;
}

TMasterObject *TLinkedDepreciationItem::GetProductList()
{
    // A row tuned by its parent uses the parent's list, so the pointer returned may belong to
    // another row; it is null when there is no expense row above.
    if (!EcoFlagSet(efPARENTTUNING))
        return FProductList.get();
    auto *parent = dynamic_cast<TCustomExpensesItem *>(GetParentItem());
    return parent ? parent->GetProductList() : nullptr;
}

int TLinkedDepreciationItem::GetProductLinkCount()
{
    TMasterObject *list = GetProductList();
    return list ? list->GetCount() : 0;
}

void TLinkedDepreciationItem::Init(void *P)
{
    TExpensesItem::Init(P);
    // A non-null P must have been passed as a TKvorItem pointer; it is the master itself and is
    // not notified here. With null P the master is looked up among the fixed assets by this row's
    // own keys and told of the link.
    if (auto *row = static_cast<TKvorItem *>(P)) {
        if (!FMaster)
            FMaster = row;
    } else {
        auto *master = AsFundsRow(dynamic_cast<TKvorItem *>(SearchObject(kFundsFamilyNo, GetGroupNo(), GetIdentNo())));
        KVOR_ASSERT(master != nullptr, "TLinkedDepreciationItem.Init");
        FMaster = master;
        master->SetInfo(this, kInfoLinkedRow, 0, 0);
    }
    if (!FParent)
        SetParent(dynamic_cast<TKvorItem *>(SearchObject(kExpensesFamilyNo, kDepreciationGroup, kDepreciationIdent)));
}

void TLinkedDepreciationItem::SetParent(TKvorItem *Value)
{
    if (Value == FParent)
        return;
    if (FParent) {
        // Removal by pointer matters here: with links A and B, sending null for A would take off
        // B, the last one.
        if (auto *row = dynamic_cast<TDepreciationItem *>(FParent))
            std::erase(row->FLinks, this);
        else
            FParent->SetInfo(nullptr, kInfoLinkedRow, 0, 0);
    }
    if (Value)
        Value->SetInfo(this, kInfoLinkedRow, 0, 0);
    FParent = Value;
    // The parent keys are kept when the parent is cleared, so they still name the last parent.
    if (Value) {
        FParentGroupNo = Value->GetGroupNo();
        FParentIdentNo = Value->GetIdentNo();
    }
}

void TLinkedDepreciationItem::SetInfo(const void *Param, quint16 Code, int I, int J)
{
    // Null under this code is the master's notice that it is going; anything else is left to the
    // base class.
    if (Code == kInfoLinkedRow && !Param)
        MasterGone();
    else
        TExpensesItem::SetInfo(Param, Code, I, J);
}

bool TLinkedDepreciationItem::HandleMessage(TMessage &M)
{
    if (M.Msg != VmCalcIndirectRate)
        return TExpensesItem::HandleMessage(M);
    // Unpacks the indexes in the order TDepreciationItem::CalcIndirectRate packs them: start in
    // WParam, end in LParam.
    CalcIndirectRate(int(M.WParam), int(M.LParam));
    return true;
}
