/*
 * Keeps per-period sums for the upper rows of the cost price tree and drives their recalculation.
 * The stored values S, ExpS and SR sit in the row's matrix, and their setters share one store
 * routine that checks the period and skips unchanged values. A costing run starts at the root:
 * products first, then the root's own output part, then a recursive pass in which children finish
 * before their parent sums their SR. The root also supplies bases for sharing costs, and the
 * delivery row answers per product by ident.
 */
#include "economics/CostPriceItems.h"

#include "core/Exceptions.h"
#include "economics/EcoConsts.h"
#include "economics/NormLinkIndexes.h"
#include "economics/ProductItems.h"

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TSumCostItem, TCustomExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TCostPriceItem, TSumCostItem)
KVOR_DEFINE_OBJECT_CLASS(TProductionCostItem, TSumCostItem)
KVOR_DEFINE_OBJECT_CLASS(TCommercialItem, TExpensesItem)

// ---- TSumCostItem -------------------------------------------------------------------------------------

void TSumCostItem::StoreSumField(int F, int I, Currency Value, const char *Place)
{
    // Periods count from 1. A missing matrix or a period outside 1..GetRange() throws, with Place
    // naming the setter that was called.
    if (!HasMatrix() || I < 1 || I > GetRange())
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    // An equal value returns before RunInUpdate, so rewriting the same number opens no update.
    if (MatrixValue(I, F) == Value)
        return;
    RunInUpdate([&] { StoreMatrixValue(I, F, Value); });
}

Currency TSumCostItem::GetExpSValue(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, sfExpS) : Currency();
}

void TSumCostItem::SetExpSValue(int I, Currency Value)
{
    // Unlike the S and SR setters, which throw, a period out of range is silently ignored here.
    if (I >= 1 && I <= GetRange())
        StoreSumField(sfExpS, I, Value, "TSumCostItem.SetExpSValue");
}

Currency TSumCostItem::GetSRValue(int I)
{
    KVOR_ASSERT(HasMatrix() && I >= 1 && I <= GetRange(), "TSumCostItem.GetSRValue");
    return MatrixValue(I, sfSR);
}

void TSumCostItem::SetSRValue(int I, Currency Value)
{
    StoreSumField(sfSR, I, Value, "TSumCostItem.SetSRValue");
}

void TSumCostItem::SetSValue(int I, Currency Value)
{
    StoreSumField(sfS, I, Value, "TSumCostItem.SetSValue");
}

TTypeEcoData TSumCostItem::GetDataType(int J, int I)
{
    return J == kKindPaidAtOnce ? dtCost : TCustomExpensesItem::GetDataType(J, I);
}

void TSumCostItem::GetData(Currency &AData, int I, int J)
{
    // Clearing first means that a kind not listed below, or a rounded SR asked outside the range,
    // reads as zero; unlisted kinds are not passed to the base class.
    AData = Currency();
    switch (J) {
    case kKindS: AData = GetSValue(I); return;
    case kKindSAlias14:
        if (GetIsFact())
            AData = GetSValue(I);
        else
            TCustomExpensesItem::GetData(AData, I, J);
        return;
    case kKindSAlias33: AData = GetAllocationBaseValue(I); return;
    case kKindSRounded:
        // GetSRValue asserts its period, so the range is tested before the call.
        if (I >= 1 && I <= GetRange())
            AData = GetSRValue(I);
        return;
    case kKindSL: AData = GetSLValue(I); return;
    case kKindIntegralS: AData = GetIntegralValue(kKindSAlias14, StepStart(I), I); return;
    case kKindPaidAtOnce: AData = PaidAtOnce(this, I); return;
    default: return;
    }
}

void TSumCostItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case kKindS: SetSValue(I, AData); return;
    case kKindSAlias14: SetExpSValue(I, AData); return;
    case kKindSRounded: SetSRValue(I, AData); return;
    default: return;
    }
}

void TSumCostItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    // The two classes declare separate CalcCostPrice methods, hence two casts. Children of other
    // types are not recalculated, yet their SR still enters the sum below.
    for (int i = 0; i < GetCount(); ++i) {
        TKvorObject *child = GetItems(i);
        if (auto *sum = dynamic_cast<TSumCostItem *>(child))
            sum->CalcCostPrice(FromIndex, ToIndex);
        else if (auto *expense = dynamic_cast<TExpensesItem *>(child))
            expense->CalcCostPrice(FromIndex, ToIndex);
    }
    // Runs after the children because it reads their fresh SR: children at 120 and 80 give this
    // row 200. SetSRValue throws outside 1..GetRange(), so callers must pass periods within it.
    for (int t = FromIndex; t <= ToIndex; ++t) {
        // The product costing computes this row's part in the cost of sold
        // products when asked; the answer itself is not needed here.
        if (!EcoFlagSet(efTOTAL))
            AskRowInfo(Owner(), 254, this, t);
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            sum += ItemData(GetItems(i), t, kKindSRounded);
        SetSRValue(t, sum);
    }
}

// ---- TCostPriceItem -----------------------------------------------------------------------------------

void TCostPriceItem::Init(void *P)
{
    TSumCostItem::Init(P);
    FGainItem = dynamic_cast<TCustomProductItem *>(SearchObject(kPlanProductFamily, 1, 0));
    KVOR_ASSERT(FGainItem != nullptr, "TCostPriceItem.Init");
}

void TCostPriceItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    if (!FGainItem)
        return;
    // No norm link is made or freed while the products are costed.
    const TNormLinkIndexScope links;
    // At least one period is always costed: 0..0 becomes 1..1, and 3..1 becomes 3..3. The upper
    // end is not cut to GetRange().
    FromIndex = std::max(FromIndex, 1);
    ToIndex = std::max(ToIndex, FromIndex);
    // Products are costed for the whole span before any row of the tree is summed.
    for (int t = FromIndex; t <= ToIndex; ++t)
        FGainItem->CalcCostProduct(t);
    CalcCostProduct(FromIndex, ToIndex);
    TSumCostItem::CalcCostPrice(FromIndex, ToIndex);
}

Currency TCostPriceItem::GetShareValue(int M, int T)
{
    switch (M) {
    case icmMATRES:
    case icmALLDIRECT: {
        auto *variable = GetCount() > 0 ? dynamic_cast<TKvorItem *>(GetItems(0)) : nullptr;
        KVOR_ASSERT(variable != nullptr, "TCostPriceItem.GetShareValue");
        Currency sum;
        // Only direct children of the first child count, without deleted rows. With a flagged row
        // of 100 and an unflagged one of 40, icmMATRES gives 100 and icmALLDIRECT 140.
        for (int i = 0; i < variable->GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(variable->GetItems(i));
                row && !row->GetDeleted() && (M != icmMATRES || row->EcoFlagSet(efMATRES)))
                sum += ItemData(row, T, kKindSRForProducts);
        return sum;
    }
    case icmSALARY: {
        TKvorItem *salary = SearchItem(kPlanExpensesFamily, kDirectGroup, kSalaryIdent);
        KVOR_ASSERT(salary != nullptr, "TCostPriceItem.GetShareValue");
        return ItemData(salary, T, kKindSRounded);
    }
    case 6: return ItemData(FGainItem, T, kKindQuantity);
    default: return ItemData(FGainItem, T, kKindS);
    }
}

void TCostPriceItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TCostPriceItem.AssignData");
    const int period = IndexOfDate(r->Date);
    // A date outside the plan's periods is skipped here, while AskData asserts on it.
    if (period < 1 || period > GetRange())
        return;
    SetSValue(period, r->S);
    // The record's N field carries SR, since this row has no quantity; AskData reads it back the
    // same way.
    SetSRValue(period, r->N);
}

void TCostPriceItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCostPriceItem.AskData");
    auto *r = CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCostItem::AskData(P);
        return;
    }
    const int period = IndexOfDate(r->Date);
    KVOR_ASSERT(period >= 1 && period <= GetRange(), "TCostPriceItem.AskData");
    r->S = GetSValue(period);
    r->N = GetSRValue(period);
    r->C = Currency();
}

// ---- TCommercialItem ----------------------------------------------------------------------------------

Currency TCommercialItem::GetIndirectCostForProduct(int I, TKvorItem *Product)
{
    if (GetGroupNo() != kIndirectSharesGroup || GetParentIdentNo() != 44)
        return TExpensesItem::GetIndirectCostForProduct(I, Product);
    // A null product or one with another ident gets zero, so the base is charged once and never
    // split.
    return Product && Product->GetIdentNo() == GetIdentNo() ? ItemData(this, I, kKindSAlias33) : Currency();
}
