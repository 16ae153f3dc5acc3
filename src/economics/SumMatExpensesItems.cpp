/*
 * Totals a group of material expense rows, in money and, where the group has them, in quantities.
 * The custom class holds the group's settings, passes changes of them to children that are not
 * tuned locally, and moves them through parameter records and streams. The derived class keeps
 * totals in its own matrix: Evaluate brings the children up to date, adds up their figures by
 * kind, and carries the quantity and excise balances from the period before, so periods have to be
 * evaluated in ascending order. GetData answers calculated kinds first, then stored cells, and
 * leaves other kinds to the base class.
 */
#include "economics/SumMatExpensesItems.h"

#include "core/ClassCasts.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/VarExpenses.h"

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TCustomSumMatExpensesItem, TCustomMatExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TSumMatExpensesItem, TCustomSumMatExpensesItem)

namespace {

bool AgroWithSingleTax(TKvorObject *Item)
{
    return Item->GetEntType() == etAGRO && Item->GetAgroWithECXN();
}

// The stock at cost of a material row at the start of planning, a group's
// added up from its rows: an evaluation from the first plan period leaves
// the group's own figure of the start as it was.
Currency OpeningStockOf(TKvorObject *Row)
{
    thread_local TClassCast<TSumMatExpensesItem> asGroup;
    auto *group = asGroup(Row);
    // A row that is no group answers with its own rest of period 0, and a group goes down to such
    // rows. A group of a row with 100 and a subgroup of 30 and 20 gives 150, whatever the groups'
    // own cells hold.
    if (!group)
        return ItemData(Row, 0, 37);
    Currency sum;
    for (int i = 0; i < group->GetCount(); ++i)
        sum += OpeningStockOf(group->GetItems(i));
    return sum;
}

} // namespace

// ---- TCustomSumMatExpensesItem --------------------------------------------------------------------

void TCustomSumMatExpensesItem::StoreRestField(int F, int I, Currency Value)
{
    // Period 0 is accepted because balances have an opening figure. A period out of range is
    // dropped silently, and an equal value does not open an update.
    if (I < 0 || I > GetRange() || MatrixValue(I, F) == Value)
        return;
    RunInUpdate([&] { StoreMatrixValue(I, F, Value); });
}

void TCustomSumMatExpensesItem::DoSetInTotal(TVarExpenses Value)
{
    if (Value == FInTotal)
        return;
    // The children follow a change from one real mode to another. Switching to or from veNONE
    // concerns the group alone, and children tuned locally keep their own mode in either case.
    if (FInTotal != veNONE && Value != veNONE)
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && !child->EcoFlagSet(efLOCALTUNING))
                child->SetInTotal(Value);
    FInTotal = Value;
    if (Value == meINTOTAL)
        ChangingInTotal(GetIdentNo());
    // While the variant is in use, modes are being set up rather than edited, so the group is not
    // marked.
    if (!GetInUse())
        SetDirty(true);
}

void TCustomSumMatExpensesItem::SetIsNormByCost(bool Value)
{
    if (Value == FNormByCost)
        return;
    // While the variant is in use the flag is set on this group alone: the children keep theirs
    // and nothing is marked dirty.
    if (!GetInUse()) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && !child->EcoFlagSet(efLOCALTUNING)) {
                auto *material = dynamic_cast<TCustomMatExpensesItem *>(child);
                // Passing the flag down needs a material row, so any child that follows the group
                // must be one; DoSetInTotal has no such demand.
                KVOR_ASSERT(material != nullptr, "TCustomSumMatExpensesItem.SetIsNormByCost");
                material->SetIsNormByCost(Value);
            }
        SetDirty(true);
    }
    FNormByCost = Value;
}

bool TCustomSumMatExpensesItem::GetHasDirectCost()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && !child->FlagSet(kFlagDeleted)) {
            auto *expense = dynamic_cast<TCustomExpensesItem *>(child);
            // A subgroup answers through its own GetHasDirectCost, while a row without sub-rows
            // counts by its direct cost mark. One hit is enough, and a group with no live children
            // answers false.
            if (child->GetHasDirectCost() || (expense && expense->GetCount() == 0 && expense->GetIsDirectCost()))
                return true;
        }
    return false;
}

void TCustomSumMatExpensesItem::GetData(Currency &AData, int I, int J)
{
    switch (J) {
    // These kinds have no cell in the group: they are added up from the children at each request,
    // so they follow a child's change without an evaluation of the group.
    case kCostOne: case kCostIndirect: case kKindSRForProducts: case 159: case kKindSForProducts:
        AData = Currency();
        if (FlagSet(kFlagDeleted))
            return;
        for (int i = 0; i < GetCount(); ++i)
            AData += ItemData(GetItems(i), I, J);
        return;
    default:
        if (FlagSet(kFlagDeleted)) {
            AData = Currency();
            return;
        }
        TCustomMatExpensesItem::GetData(AData, I, J);
        return;
    }
}

void TCustomSumMatExpensesItem::Init(void *P)
{
    TCustomMatExpensesItem::Init(P);
    // Done after the base Init so that no callback set there remains; the group is calculated by
    // its Evaluate method.
    SetOnEvaluate(nullptr);
}

void TCustomSumMatExpensesItem::CreateParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(record) : nullptr) {
        // The common part is read from an eco record, so a material record is converted first. The
        // mode and the norm flag are then taken from the original record.
        TEcoItemCreateStruct eco = EcoRecordOf(*r);
        TCustomEcoItem::CreateParam(&eco);
        // Set directly and not through DoSetInTotal, so creating a group neither changes children
        // nor marks it dirty.
        FInTotal = r->ItemInTotal;
        FNormByCost = r->ItemOptions.Contains(pioNormCost);
        return;
    }
    auto *r = P ? CreateStructAs<TEcoItemCreateStruct>(record) : nullptr;
    // Groups can be created from these two kinds of record and no other.
    KVOR_ASSERT(r != nullptr, "TCustomSumMatExpensesItem.CreateParam");
    TCustomEcoItem::CreateParam(P);
    FInTotal = r->ItemInTotal;
    FNormByCost = r->ItemOptions.Contains(pioNormCost);
}

void TCustomSumMatExpensesItem::AskParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(record) : nullptr) {
        TEcoItemCreateStruct eco;
        TCustomEcoItem::AskParam(&eco);
        FillMatResourceRecord(eco, *r);
        r->ItemInTotal = FInTotal;
        // The options are built from nothing, so the record leaves with the norm flag at most and
        // none of the options it came with.
        r->ItemOptions = TItemOptions();
        if (FNormByCost)
            r->ItemOptions.Include(pioNormCost);
        return;
    }
    auto *r = P ? CreateStructAs<TEcoItemCreateStruct>(record) : nullptr;
    KVOR_ASSERT(r != nullptr, "TCustomSumMatExpensesItem.AskParam");
    TCustomEcoItem::AskParam(P);
    r->ItemInTotal = FInTotal;
}

void TCustomSumMatExpensesItem::CloneItemTo(TKvorItem *Dest)
{
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    // A material record carries both the mode and the norm flag. AskParam is virtual, so a derived
    // group adds its own parameters too, and the destination must accept this kind of record.
    AskParam(&record);
    Dest->CreateParam(&record);
}

void TCustomSumMatExpensesItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TCustomSumMatExpensesItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TCustomSumMatExpensesItem.AssignHead");
    TCustomMatExpensesItem::AssignHead(Source);
    FInTotal = source->FInTotal;
}

void TCustomSumMatExpensesItem::SaveHeadToStream(TStream &Stream)
{
    TCustomExpensesItem::SaveHeadToStream(Stream);
    // The mode comes first and the norm flag second; LoadHeadFromStream reads them in this order.
    WriteInteger(Stream, qint32(FInTotal));
    WriteBoolean(Stream, FNormByCost);
}

void TCustomSumMatExpensesItem::LoadHeadFromStream(TStream &Stream)
{
    TExpensesItem::LoadHeadFromStream(Stream);
    const int version = ReadingFormatVersion();
    // Files before version 9 hold no mode, so the group takes its owner's, or veNONE when it has
    // no owner. The norm flag came later still: a file of version 12 has the mode but no flag, and
    // the flag then keeps the value it had.
    if (version < 9)
        FInTotal = Owner() ? Owner()->GetInTotal() : veNONE;
    else
        FInTotal = VarExpensesFromStream(ReadInteger(Stream));
    if (version > 18)
        FNormByCost = ReadBoolean(Stream);
}

// ---- TSumMatExpensesItem -----------------------------------------------------------------------------

int TSumMatExpensesItem::GetDefaultFieldsCount()
{
    // A group created while a file of version 1 to 10 is being read gets 18 fields. Version 0
    // means that no file is being read, and the current count applies.
    return StreamFormatVersion > 0 && StreamFormatVersion <= 10 ? 18 : DefaultFieldsCount();
}

Currency TSumMatExpensesItem::GetSValue(int I)
{
    // The full cost is put together on reading: a pure cost of 1000, excise of 50 and customs tax
    // of 30 give 1080. Evaluate therefore sums the children's pure cost (kind 26), since summing
    // their S would count the two additions twice.
    return GetPureCostValue(I) + GetExciseToCostValue(I) + GetCustomsTaxValue(I);
}

Currency TSumMatExpensesItem::GetCValue(int I)
{
    const Currency n = GetNValue(I);
    // With a quantity, the price follows from the full cost: 1080 for 40 units is 27. Without one
    // there is nothing to divide by, and the stored price is answered.
    return n.IsZero() ? RestField(mfC, I) : EcoDivide(GetSValue(I), n);
}

Currency TSumMatExpensesItem::GetCustomsPayValue(int I)
{
    return GetCustomsTaxValue(I) + GetImpNDSValue(I) + GetImpExciseValue(I);
}

// The one table from kind to matrix field, shared by GetData and SetData so that a kind is read
// from the cell it was written to. A kind without a cell gives -1.
int TSumMatExpensesItem::FieldOfKind(int J)
{
    switch (J) {
    case 4: return mfBuySum;
    case 5: return mfBuyNat;
    case 6: return mfBuyPrice;
    case 9: return sfSaleCost;
    case 10: return kSaleSumField;
    case 11: return kSaleNatField;
    case 16: return sfExcise;
    case 17: return sfExciseToCost;
    case 18: return sfSaleExcise;
    case 19: return sfRestExcise;
    case 20: return sfPayExcise;
    case 22: return sfCustomsTax;
    case 24: return sfImpNDS;
    case 25: return sfImpExcise;
    case 28: return sfNDS;
    case 37: return mfRestSum;
    case 38: return mfRestNat;
    default: return -1;
    }
}

void TSumMatExpensesItem::GetData(Currency &AData, int I, int J)
{
    // Zero is set first because many branches below return without a value, for a deleted group
    // above all.
    AData = Currency();
    if (GetDeleted())
        return;
    const bool natData = FlagSet(EcoFlagToStd(efHASNATDATA));
    switch (J) {
    // A price makes sense only when the group's rows share quantities, so without that flag it
    // stays zero; kind 39 does the same for the stock.
    case 12: if (natData) AData = EcoDivide(GetSaleSumValue(I), GetSaleNatValue(I)); return;
    case 19: AData = GetRestExciseValue(I); return;
    case 21: AData = GetCustomsPayValue(I); return;
    // Zero on purpose: Evaluate adds the children's kind 23 to the group's kind 22, and answering
    // it here again would count it twice in a group above.
    case 23: return;
    case 26: AData = GetPureCostValue(I); return;
    case 27: AData = GetPurePriceValue(I); return;
    case 37: AData = GetRestSumValue(I); return;
    case 38: AData = GetRestNatValue(I); return;
    case kKindStockChange:
        // The change is counted from the opening stock of the rows below, not from the group's own
        // cell of period 0, which a pass starting at period 1 does not refresh. A rest of 180
        // against an opening 150 gives 30.
        if (I >= 1 && I <= GetRange())
            AData = GetRestSumValue(I) - OpeningStockOf(this);
        return;
    case 39: if (natData) AData = EcoDivide(GetRestSumValue(I), GetRestNatValue(I)); return;
    case 40:
        // This kind comes from the child with ident 6 alone; if that child is deleted or absent
        // the answer is zero.
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetIdentNo() == 6) {
                if (!child->GetDeleted())
                    child->GetData(AData, I, 40);
                return;
            }
        return;
    case 58: AData = GetExciseDeductionValue(I); return;
    case 59:
        // For an agricultural enterprise under the single tax the base class answers; otherwise it
        // is the sales together with the excise on them.
        if (AgroWithSingleTax(this))
            TCustomSumMatExpensesItem::GetData(AData, I, 59);
        else
            AData = GetSaleSumValue(I) + GetSaleExciseValue(I);
        return;
    case 60: {
        // Asked through GetData so that the tax case of kind 59 applies here too. The result is
        // cost less sales: a cost of 900 against sales of 1000 with 50 of excise gives -150, so a
        // profit is negative.
        Currency sold;
        GetData(sold, I, 59);
        AData = GetSaleCostValue(I) - sold;
        return;
    }
    case 71:
        if (AgroWithSingleTax(this) && !FlagSet(kFlagDeleted))
            for (int i = 0; i < GetCount(); ++i)
                AData += ItemData(GetItems(i), I, 71);
        return;
    case kKindSAlias99:
        // What this kind means depends on the group's place: outside the direct group it is kind
        // 60, row 91 adds up its children, rows 1 and 3 give their SR value, and other direct rows
        // give their cost.
        if (GetGroupNo() != kDirectGroup)
            GetData(AData, I, 60);
        else if (GetIdentNo() == 91)
            for (int i = 0; i < GetCount(); ++i)
                AData += ItemData(GetItems(i), I, kKindSAlias99);
        else if (GetIdentNo() == 1 || GetIdentNo() == 3)
            AData = GetSRValue(I);
        else
            AData = GetSValue(I);
        return;
    default: break;
    }
    // Reached by kinds with a plain cell. Balances are read by another accessor than turnovers
    // because they also have a period 0.
    if (const int f = FieldOfKind(J); f >= 0) {
        AData = f == mfRestSum || f == mfRestNat || f == sfRestExcise ? RestField(f, I) : Field(f, I);
        return;
    }
    TCustomSumMatExpensesItem::GetData(AData, I, J);
}

void TSumMatExpensesItem::SetData(Currency AData, int I, int J)
{
    if (const int f = FieldOfKind(J); f >= 0) {
        // The same split as in GetData: a balance may be written for period 0, so it goes through
        // StoreRestField.
        if (f == mfRestSum || f == mfRestNat || f == sfRestExcise)
            StoreRestField(f, I, AData);
        else
            StoreField(f, I, AData);
        return;
    }
    // Calculated kinds without a cell, such as the prices 12 and 39, are not stored by this class.
    TExpensesItem::SetData(AData, I, J);
}

void TSumMatExpensesItem::AskParam(void *P)
{
    TCustomSumMatExpensesItem::AskParam(P);
    auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r)
        return;
    TKvorItem *rate = GetDestroying() ? nullptr : SearchItem(kTaxesFamily, 2048, 1);
    // The tax row holds a ratio and the record wants it a hundred times larger: raw 1800 becomes
    // raw 180000, that is 18. The same 18 is used when there is no tax row or the group is being
    // destroyed.
    r->ItemNDSRate = rate ? Currency::FromRaw(ItemData(rate, 1, kKindTaxRate).Raw() * 100) : Currency::FromRaw(180000);
}

void TSumMatExpensesItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TSumMatExpensesItem.AssignData");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceDataStruct>(record)) {
        const int period = IndexOfDate(r->Date);
        if (period == 0) {
            // Stored data keep the opening balances in the turnover slots of period 0, where
            // AskData puts them, so a load takes quantity, sum and excise from there.
            const bool loading = GetLoading();
            SetRestNatValue(0, loading ? r->BuyNat : r->RestNat);
            SetRestSumValue(0, loading ? r->BuySum : r->RestSum);
            SetRestExciseValue(0, loading ? r->PayExcise : r->RestExcise);
        } else if (period >= 1 && period <= GetRange()) {
            // The rests in the record are not taken for these periods, as Evaluate works them out.
            // A period outside the plan is ignored.
            SetSValue(period, r->S);
            SetNValue(period, r->N);
            SetCValue(period, r->C);
            SetBuySumValue(period, r->BuySum);
            SetBuyNatValue(period, r->BuyNat);
            SetBuyPriceValue(period, r->BuyPrice);
            SetSaleNatValue(period, r->SaleNat);
            SetCustomsTaxValue(period, r->CustomsTax);
            SetImpExciseValue(period, r->ImpExcise);
            SetImpNDSValue(period, r->ImpNDS);
            SetSaleCostValue(period, r->SaleCost);
            SetPayExciseValue(period, r->PayExcise);
        }
        return;
    }
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(record)) {
        const int period = IndexOfDate(r->Date);
        if (period < 1 || period > GetRange())
            return;
        // An eco record has one set of figures, used for both purchase and spending, so it leaves
        // the stock unchanged: 10 units bought and the same 10 spent.
        SetBuySumValue(period, r->S);
        SetBuyNatValue(period, r->N);
        SetBuyPriceValue(period, r->C);
        SetSValue(period, r->S);
        SetNValue(period, r->N);
        SetCValue(period, r->C);
        return;
    }
    TCustomSumMatExpensesItem::AssignData(P);
}

void TSumMatExpensesItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TSumMatExpensesItem.AskData");
    auto *r = CreateStructAs<TMatResourceDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCostItem::AskData(P);
        return;
    }
    const int period = IndexOfDate(r->Date);
    // Stricter than AssignData: asking for a period outside the plan is an error here, not
    // something to ignore.
    KVOR_ASSERT(period >= 0 && period <= GetRange(), "TSumMatExpensesItem.AskData");
    if (period > 0) {
        // The pure cost is given, not the full one, because AssignData passes this figure to
        // SetSValue and the customs tax travels in its own slot. The price matches it for the same
        // reason.
        r->S = GetPureCostValue(period);
        r->N = GetNValue(period);
        r->C = GetPurePriceValue(period);
        r->BuySum = GetBuySumValue(period);
        r->BuyNat = GetBuyNatValue(period);
        r->BuyPrice = GetBuyPriceValue(period);
        r->SaleNat = GetSaleNatValue(period);
        r->CustomsTax = GetCustomsTaxValue(period);
        r->ImpExcise = GetImpExciseValue(period);
        r->ImpNDS = GetImpNDSValue(period);
        r->SaleCost = GetSaleCostValue(period);
        r->PayExcise = GetPayExciseValue(period);
    }
    r->RestNat = GetRestNatValue(period);
    r->RestSum = GetRestSumValue(period);
    r->RestExcise = GetRestExciseValue(period);
    // The opening balances are repeated in the turnover slots for storing. In other cases the
    // turnovers of period 0 stay as the caller had them.
    if (period == 0 && GetStoring()) {
        r->BuyNat = r->RestNat;
        r->BuySum = r->RestSum;
        r->PayExcise = r->RestExcise;
    }
}

void TSumMatExpensesItem::Init(void *P)
{
    TCustomSumMatExpensesItem::Init(P);
    FNDSItem = SearchItem(kTaxesFamily, 2048, 1);
}

void TSumMatExpensesItem::Evaluate(int FromIndex, int ToIndex)
{
    const bool noNat = !GetHasNatData();
    const bool wip = GetNZPCalculation();
    std::vector<TCustomMatExpensesItem *> children;
    thread_local TClassCast<TCustomMatExpensesItem> asMaterial;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = asMaterial(GetItems(i));
        // Every child must be a material row, since the sums below call its methods directly; a
        // foreign row stops the evaluation before any figure is changed.
        KVOR_ASSERT(child != nullptr, "TSumMatExpensesItem.Evaluate");
        children.push_back(child);
    }
    RunInUpdate([&] {
        // A pass of one period: the next row's cells of it are fetched
        // while a row is evaluated.
        const bool onePeriod = FromIndex == ToIndex;
        // The loop fetches the row after the current one, so the first row has to be fetched ahead
        // of it.
        if (onePeriod && !children.empty())
            children.front()->PrefetchPeriodCells(FromIndex);
        for (size_t i = 0; i < children.size(); ++i) {
            if (onePeriod && i + 1 < children.size())
                children[i + 1]->PrefetchPeriodCells(FromIndex);
            // The children must be up to date before they are summed. Those not modified are
            // skipped here but still take part in the sums.
            if (children[i]->GetModified() || GetInUse())
                children[i]->Evaluate(FromIndex, ToIndex);
        }
        // The opening balances are summed only by a pass that includes period 0. The loop below
        // then starts at 1, because period 0 has no turnovers and no period before it to carry
        // from.
        if (FromIndex <= 0) {
            Currency restSum, restNat, restExcise;
            for (TCustomMatExpensesItem *child : children) {
                restSum += ItemData(child, 0, 37);
                if (!noNat)
                    restNat += ItemData(child, 0, 38);
                restExcise += ItemData(child, 0, 19);
            }
            SetRestSumValue(0, restSum);
            SetRestNatValue(0, restNat);
            SetRestExciseValue(0, restExcise);
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            Currency s, n, buySum, buyNat, saleSum, saleNat, nzp, saleCost, restSum, customs, impNDS, impExcise,
                payExcise, excise, exciseToCost, saleExcise;
            for (size_t i = 0; i < children.size(); ++i) {
                TCustomMatExpensesItem *child = children[i];
                if (i + 2 < children.size())
                    children[i + 2]->PrefetchPeriodCells(t);
                // The child with ident 6 is kept out of the group's cost, while its purchases,
                // sales, rests and taxes are summed like the others'.
                if (child->GetIdentNo() != 6)
                    s += ItemData(child, t, 26);
                buySum += ItemData(child, t, 4);
                saleSum += ItemData(child, t, 10);
                if (!noNat) {
                    n += child->GetNValue(t);
                    buyNat += ItemData(child, t, 5);
                    saleNat += ItemData(child, t, 11);
                    if (wip)
                        nzp += ItemData(child, t, kKindN);
                }
                saleCost += ItemData(child, t, 9);
                restSum += ItemData(child, t, 37);
                // The group keeps both customs kinds in one field, which is why its own kind 23
                // answers zero.
                customs += ItemData(child, t, 22) + ItemData(child, t, 23);
                impNDS += ItemData(child, t, 24);
                impExcise += ItemData(child, t, 25);
                payExcise += ItemData(child, t, 20);
                excise += ItemData(child, t, 16);
                exciseToCost += ItemData(child, t, 17);
                saleExcise += ItemData(child, t, 18);
            }
            SetSValue(t, s);
            SetNValue(t, n);
            // The average price comes from the totals, not from the children's prices: 100 for 10
            // units and 600 for 20 give 700 / 30, about 23.33, where the mean of the prices 10 and
            // 30 would be 20.
            SetCValue(t, EcoDivide(s, n));
            if (wip)
                SetExpNValue(t, nzp);
            SetBuySumValue(t, buySum);
            SetBuyNatValue(t, buyNat);
            SetBuyPriceValue(t, EcoDivide(buySum, buyNat));
            SetSaleCostValue(t, saleCost);
            SetSaleSumValue(t, saleSum);
            SetSaleNatValue(t, saleNat);
            SetCustomsTaxValue(t, customs);
            SetImpNDSValue(t, impNDS);
            SetImpExciseValue(t, impExcise);
            SetPayExciseValue(t, payExcise);
            SetExciseValue(t, excise);
            SetExciseToCostValue(t, exciseToCost);
            SetSaleExciseValue(t, saleExcise);
            // The stock in money is summed from the children's rests, because each child values
            // its own stock; it is not carried from period to period like the two balances below.
            SetRestSumValue(t, restSum);
            // Carried from the period before, so that period must already be stored: 40 left, 100
            // bought, 90 spent and 20 sold leave 30. The excise balance next is carried in the
            // same way, adding what was paid and taking off what was used.
            SetRestNatValue(t, noNat ? Currency() : GetRestNatValue(t - 1) + buyNat - n - saleNat);
            // The excise paid at customs joins the balance as in every material row.
            SetRestExciseValue(t, GetRestExciseValue(t - 1) + payExcise + impExcise -
                                      (excise + exciseToCost + saleExcise));
        }
    });
    // A pass that stops earlier leaves the flag set, as the later periods still hold old figures;
    // a run of single-period passes clears it at the last one.
    if (ToIndex == GetRange())
        SetModified(false);
}
