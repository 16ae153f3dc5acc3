/*
 * Evaluates plan products from their children, customers and consumers, and computes their cost
 * period by period. CalcDirectCostProduct collects the direct costs, CalcCostProduct adds the
 * indirect share and the cost of production, and CalcSumCostRealize averages that with the opening
 * stock into the cost of sales. Each step reads numbered cost kinds left by the step before and by
 * period T - 1, so periods run upwards and a semi-finished product goes before its consumers. With
 * work in progress on, the NZP steps move costs between the held part and the released part. The
 * rest answers questions about one expense row, partly by replaying the same sums for that row.
 */
#include "economics/PlanProductItems.h"

#include "core/Families.h"
#include "core/RowValues.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/PlanProductCommon.h"
#include "economics/ProductSlaveItems.h"
#include "economics/CustomerItems.h"

#include <algorithm>
#include <functional>

using namespace eco;
using namespace Qt::StringLiterals;

namespace {

// The product's norm links in expense row J, in list order.
TNormLinks NormLinksOf(TKvorHostObject *SlaveList, TKvorItem *J)
{
    TNormLinks links;
    NormLinksOfIdent(SlaveList, J->GetIdentNo(), links);
    return links;
}

// The products' total row above Row.
TTotalGainItem *TotalRowOf(TKvorItem *Row)
{
    // The search starts at the parent, so a total row is not its own total. A product outside any
    // total row gives null, and CalcDirectCostProduct then charges it no pay typed without a norm.
    for (TKvorItem *p = Row->GetParent(); p; p = p->GetParent())
        if (auto *total = dynamic_cast<TTotalGainItem *>(p))
            return total;
    return nullptr;
}

TPlanProductItem *LinkOwnerProduct(TDependentItem *Link, const char *Place)
{
    // Callers use the result without a check of their own, so a link owned by anything but a plan
    // product has to stop here, reported under the caller's place.
    auto *product = dynamic_cast<TPlanProductItem *>(Link->OwnerItem());
    if (!product)
        Fail(Place);
    return product;
}

} // namespace

// ---- evaluation ----------------------------------------------------------------------------------------

void TPlanProductItem::CalcCostBySlaveItems(int FromIndex, int ToIndex)
{
    // Each link is marked modified after its own recalculation, period by period; the list itself
    // is left as it is.
    for (int t = FromIndex; t <= ToIndex; ++t)
        planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            link->CalcCurrentCost(t);
            link->SetModified(true);
        });
}

void TPlanProductItem::SemiFinishedProductEvaluate(int T)
{
    if (!FProductMasterList)
        return;
    // With work in progress on, all consumer links are recalculated before any of them is read, so
    // the sums below never mix old and new figures of the period.
    const bool wip = GetProject() && GetProject()->GetNZPCalculation();
    if (wip)
        planproducts::ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) { link->CalcCurrentCost(T); });
    Currency used, qty, nzp;
    planproducts::ForEachLink(FProductMasterList.get(), [&](TDependentItem *link) {
        used += planproducts::FromPlain(link->GetValue(T, kKindNAlias34));
        if (wip) {
            qty += planproducts::FromPlain(link->GetValue(T, kKindQuantity));
            nzp += planproducts::FromPlain(link->GetValue(T, 132));
        }
    });
    // The quantity used is stored whatever the setting. Without work in progress the other two
    // sums were never added to, so zeros are stored and figures left from an earlier setting
    // disappear.
    SetData(used, T, 5);
    StoreField(fConsumersQty, T, qty);
    StoreField(fConsumersNZP, T, nzp);
}

void TPlanProductItem::CheckProductRest(int P)
{
    if (P >= 1) {
        TProductItem::CheckProductRest(P);
        // The percent is the part of the costs that stays in work in progress. With nothing made
        // only 0 or 100 makes sense, and with something made 100 does not: 0 made at 40 percent is
        // an error, 5 made at 100 percent is an error, 0 made at 100 percent passes.
        if (IsLeaf() && EcoFlagSet(efNZP) && EcoFlagSet(efNZPBYPERCENT) && P <= GetRange()) {
            const Currency pn = GetPNValue(P);
            const Currency percent = Field(fNZPPercent, P);
            const Currency full = Currency::FromInt(100);
            if ((pn.IsZero() && !percent.IsZero() && percent != full) || (pn > Currency() && percent == full))
                AddErrorDescription(11585, P, GetGroupNo(), GetIdentNo(), {GetName(), PeriodTitle(P, 1)});
        }
        return;
    }
    // Period 0 checks the opening stock instead, and not while loading. The old warnings of the
    // period are cleared before the leaf test, so a row that has become a group loses them too.
    if (P != 0 || GetLoading())
        return;
    ClearWarningsIn(0, 0);
    if (!IsLeaf() || !EcoFlagSet(efHASNATDATA))
        return;
    const Currency q0 = GetQValue(0);
    // A semi-finished product keeps the value of its opening stock in another field than an
    // ordinary product does. Quantity without value and value without quantity each have their own
    // warning; both zero or both positive give none.
    const Currency v0 = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
    if (q0 > Currency() && v0.IsZero())
        AddWarningDescription(11535, 0, GetGroupNo(), GetIdentNo(), {GetName()});
    else if (q0.IsZero() && v0 > Currency())
        AddWarningDescription(11531, 0, GetGroupNo(), GetIdentNo(), {GetName()});
}

void ProdCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TPlanProductItem *>(Item);
    if (!row)
        Fail("ProdCustomersEvaluate");
    if (!row->GetModified() && !row->GetInUse())
        return;
    // Customers are read from period 1 on; a start at 0 is raised so that the opening figures are
    // not overwritten by sales.
    FromIndex = std::max(1, FromIndex);
    TKvorObject *project = row->GetProject();
    // Consumers with work in progress hold part of this product's cost, so their links are marked
    // modified when this product is in use. The links are only marked here; their recalculation is
    // left to SemiFinishedProductEvaluate.
    if (project && project->GetNZPCalculation() && row->GetInUse() && row->GetIsSemiFinishedProduct())
        planproducts::ForEachLink(row->FProductMasterList.get(), [](TDependentItem *link) {
            auto *consumer = dynamic_cast<TCustomProductItem *>(link->GetMasterItem());
            if (consumer && consumer->GetNZPCalculation())
                link->SetModified(true);
        });
    TPartnerLinksObject *customers = row->Customers();
    row->RunInUpdate([&] {
        for (int t = FromIndex; t <= ToIndex; ++t) {
            if (row->GetIsSemiFinishedProduct())
                row->SemiFinishedProductEvaluate(t);
            const Currency n = KindOf(customers, t, kKindN);
            const Currency s = KindOf(customers, t, kKindS);
            row->SetNValue(t, n);
            row->StoreMatrixValue(t, 0, s);
            // A single customer's price is taken as it stands, which keeps it even when the
            // quantity is zero. With several customers it is the weighted average: 10 units at 5
            // and 30 at 7 give 260 / 40 = 6.5. Without quantity the price is 0.
            Currency c;
            if (customers->GetCount() == 1)
                c = KindOf(customers, t, kKindC);
            else if (n > Currency())
                c = s / n;
            row->StoreMatrixValue(t, 2, c);
            row->SetNDSValue(t, KindOf(customers, t, kKindVAT));
            row->SetKind13Value(t, KindOf(customers, t, kKindKind13));
            row->SetExciseValue(t, row->GetHasExcise() ? KindOf(customers, t, kKindExcise) : Currency());
        }
    });
    // The customers' mark is dropped only after all periods are stored, so they count as changed
    // until the row has taken their figures over.
    customers->SetModified(false);
}

void PlanProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TPlanProductItem *>(Item);
    if (!row)
        Fail("PlanProductEvaluate");
    // All children are checked and collected before the first is evaluated, so a child of a wrong
    // class stops the row while nothing has been changed.
    std::vector<TPlanProductItem *> children;
    for (int i = 0; i < row->GetCount(); ++i) {
        auto *child = dynamic_cast<TPlanProductItem *>(row->GetItems(i));
        if (!child)
            Fail("PlanProductEvaluate");
        children.push_back(child);
    }
    // Only changed children or those in use are evaluated again, but the sums below run over all
    // of them, as an unchanged child still holds valid figures.
    for (TPlanProductItem *child : children)
        if (child->GetModified() || child->GetInUse())
            child->Evaluate(FromIndex, ToIndex);
    const auto sum = [&](int T, int Kind) {
        Currency s;
        for (TPlanProductItem *child : children)
            s += KindOf(child, T, Kind);
        return s;
    };
    row->RunInUpdate([&] {
        // Period 0 holds only opening figures and has no sales to add up. FromIndex then moves to
        // 1 so that the loop over the periods does not write sales fields into the opening column.
        if (FromIndex == 0) {
            row->StoreQ(0, sum(0, kKindQ));
            row->StoreMatrixValue(0, TCustomProductItem::kQSField, sum(0, kKindQS));
            row->StoreMatrixValue(0, TPlanProductItem::fNZP, sum(0, 6));
            row->StoreMatrixValue(0, TPlanProductItem::fSemiUnitCost, sum(0, 19));
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            const Currency s = sum(t, kKindS), n = sum(t, kKindN);
            row->StoreMatrixValue(t, 0, s);
            row->StoreMatrixValue(t, 1, n);
            row->StoreMatrixValue(t, row->GetPNDataIndex(), sum(t, kKindQuantity));
            row->StoreMatrixValue(t, TPlanProductItem::fOwnUse, sum(t, 4));
            row->StoreMatrixValue(t, TPlanProductItem::fSemiUsed, sum(t, 5));
            // The group's price is the average weighted by quantity, not a sum of prices, and is 0
            // when nothing is sold.
            row->StoreMatrixValue(t, 2, n > Currency() ? s / n : Currency());
            row->StoreMatrixValue(t, TPlanProductItem::fNDS, sum(t, kKindVAT));
            row->StoreMatrixValue(t, TPlanProductItem::fExcise, sum(t, kKindExcise));
            row->StoreMatrixValue(t, TPlanProductItem::fKind13, sum(t, kKindKind13));
        }
        // The stock follows from the quantities just stored, so it is recalculated last. A row
        // without children has been given zero sums and is not recalculated from them.
        if (!children.empty())
            row->RecalcProductRest(FromIndex, ToIndex);
    });
}

void TotalProductEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TCustomProductItem *>(Item);
    if (!row)
        Fail("TotalProductEvaluate");
    std::vector<TCustomProductItem *> children;
    for (int i = 0; i < row->GetCount(); ++i) {
        auto *child = dynamic_cast<TCustomProductItem *>(row->GetItems(i));
        if (!child)
            Fail("ProductEvaluate");
        children.push_back(child);
    }
    // A total row in use evaluates all its children, changed or not; otherwise only the changed
    // ones run. The sums take every child in both cases.
    const bool all = row->GetInUse();
    for (TCustomProductItem *child : children)
        if (all || child->GetModified())
            child->Evaluate(FromIndex, ToIndex);
    const auto sum = [&](int T, int Kind) {
        Currency s;
        for (TCustomProductItem *child : children)
            s += KindOf(child, T, Kind);
        return s;
    };
    row->RunInUpdate([&] {
        if (FromIndex == 0) {
            // The total row adds up money only. Its opening quantity is set to zero here, and the
            // fields that are not summed are cleared in each later period, so nothing stale stays
            // beside the sums.
            row->SetQValue(0, Currency());
            row->SetData(sum(0, kKindQS), 0, kKindQS);
            row->SetData(sum(0, 6), 0, 6);
            row->SetData(sum(0, 19), 0, 19);
            FromIndex = 1;
        }
        for (int t = FromIndex; t <= ToIndex; ++t) {
            row->StoreMatrixValue(t, 0, sum(t, kKindS));
            for (int f : {1, 2, 3, 4, 7})
                row->StoreMatrixValue(t, f, Currency());
            row->SetNDSValue(t, sum(t, kKindVAT));
            row->SetExciseValue(t, sum(t, kKindExcise));
            row->SetKind13Value(t, sum(t, kKindKind13));
        }
    });
}

// ---- costing: the table of the product's links --------------------------------------------------------

TProductLinkTable &TPlanProductItem::SlaveTable(const std::vector<TDependentItem *> &Links)
{
    // The table is kept from call to call and described anew when the costing pass, the generation
    // of the list or the number of links differs. The two walks that use it also compare each
    // entry's link with the list, which catches an entry that no longer belongs to its place.
    TProductLinkTable &table = FSlaveTable;
    const quint64 pass = CostingPass();
    const quint64 generation = FSlaveList ? FSlaveList->ListGeneration() : 0;
    if (table.Pass != pass || table.Generation != generation || table.Entries.size() != Links.size()) {
        table.Pass = pass;
        table.Generation = generation;
        table.Entries.resize(Links.size());
        for (size_t i = 0; i < Links.size(); ++i)
            DescribeSlave(table.Entries[i], Links[i]);
    }
    return table;
}

namespace {

// What a cost row (null: none) is to a product's direct costs.
TProductLinkTable::TRowKind DirectCostKindOf(TKvorItem *Row)
{
    // The material flag is tested first, so a row with both flags counts as material. A wage row
    // outside the direct group is rkOther: its money enters the direct sum but neither the wages
    // nor the insurance.
    if (Row && Row->FlagSet(planproducts::kMaterialRowFlag))
        return TProductLinkTable::rkMaterial;
    if (Row && Row->FlagSet(planproducts::kWageRowFlag) && Row->GetGroupNo() == kDirectGroup)
        return TProductLinkTable::rkDirectWage;
    return TProductLinkTable::rkOther;
}

} // namespace

void TPlanProductItem::DescribeSlave(TProductLinkTable::TEntry &Entry, TDependentItem *Link)
{
    // The kind of the row is filled in for plain links only. The other links go through
    // chargeLink, which works the kind out from the owner row at each visit.
    TProductSlaveItem::DescribeLink(Link, this, Entry);
    // No setting of a row changes while a pass runs.
    if (Entry.Plain)
        Entry.Row = DirectCostKindOf(Entry.Owner);
}

// ---- costing: direct costs ----------------------------------------------------------------------------

void TPlanProductItem::CalcDirectCostProduct(int I)
{
    // The order inside matters: the norm links and the pay without a norm give the product's own
    // costs, these are copied for the work in progress, and only then are the semi-finished
    // products it consumes added. A group row only passes the call to its products and stores
    // nothing itself.
    constexpr const char *kPlace = "TPlanProductItem.CalcDirectCostProduct";
    if (!IsLeaf()) {
        ForEachProduct([&](TCustomProductItem *child) { child->CalcDirectCostProduct(I); });
        return;
    }
    // Unit costs of this period and later are recomputed by this pass; the
    // opening stock's unit cost is valued from the first period's costs.
    ForgetUnitCostsFrom(I);
    // Everything the later steps add to or read for this period starts from zero. AddToCost below
    // would otherwise pile the new costs on those of an earlier run.
    SetPSValue(I, Currency());
    SetRSValue(I, 0.0);
    SetRateData(152, I, 0.0);
    SetRateData(151, I, 0.0);
    for (int kind : {156, 157, 166, 167, 178, 169, 179, 155, 171, 180, 183, 184, 163, 161, 162, 182})
        SetCostData(kind, I, Currency());
    if (!FSlaveList)
        Fail(kPlace);
    Currency insurance;
    // Every plain norm link asks this product for its quantity: asked once
    // here. The three sums start from 0 above and nothing in the walk reads
    // them: they are added up here and stored once.
    const double produced = KindOf(this, I, kKindQuantity).ToDouble();
    Currency direct, material, wage;
    // A link's money V of the period into the sums, Row the row that owns it.
    const auto charge = [&](double v, TKvorItem *row, TProductLinkTable::TRowKind kind) {
        // Each link's money is rounded to Currency before it is added, so the total equals the sum
        // of the rounded parts. A value that is not finite counts as 0.
        const Currency cost = planproducts::FromPlain(v);
        direct += cost;
        if (kind == TProductLinkTable::rkMaterial) {
            material += cost;
        } else if (kind == TProductLinkTable::rkDirectWage) {
            wage += cost;
            // The insurance share of this wage; a wage row without a base charges none.
            const double base = KindOf(row, I, kKindSAlias33).ToDouble();
            // The row's contributions are shared out by wages: a link with 200 of a row whose base
            // is 1000 and whose kind 56 is 300 brings 200 / 1000 * 300 = 60. Insurance is gathered
            // apart from the direct sum and joined to it after the walk.
            if (base != 0)
                insurance += planproducts::FromPlain(v / base * KindOf(row, I, 56).ToDouble());
        }
    };
    const auto chargeLink = [&](TDependentItem *link, const double *norm) {
        const double v = TProductSlaveItem::ValueWithQuantity(link, this, I, kKindSAlias33, &produced, norm);
        if (!(v > 0))
            return;
        TKvorItem *row = link->OwnerItem();
        charge(v, row, DirectCostKindOf(row));
    };
    TNormListIndex *index = PassIndexOf(FSlaveList.get());
    const std::vector<TDependentItem *> *links = index ? &DependentLinksOf(*index) : nullptr;
    const TCopiedLinks *copied = index ? &CopiedLinksOf(*index) : nullptr;
    // The copied norms exist only during a pass. Without them the walk below asks every link
    // through chargeLink, which must lead to the same sums, so a change in one branch belongs in
    // the other too.
    if (const double *norms = copied ? copied->NormAt(I, 0) : nullptr) {
        // The plain norms of this product from the table, the others asked.
        TProductLinkTable &table = SlaveTable(*links);
        for (size_t i = 0; i < links->size(); ++i) {
            TDependentItem *link = (*links)[i];
            TProductLinkTable::TEntry &entry = table.Entries[i];
            if (entry.Link != link) [[unlikely]]
                DescribeSlave(entry, link);
            if (!entry.Plain) {
                chargeLink(link, norms + i);
                continue;
            }
            const double v = TProductSlaveItem::PlainMoney(entry, I, produced, norms[i]);
            if (v > 0)
                charge(v, entry.Owner, entry.Row);
        }
    } else {
        planproducts::ForEachLinkOfPeriod(FSlaveList.get(), I, chargeLink);
    }
    // The production workers' pay typed without a norm: this product's
    // units take their part of it, as a norm per unit would charge it.
    if (produced > 0)
        if (TTotalGainItem *total = TotalRowOf(this)) {
            const TTotalGainItem::TUnnormedWage pay = total->UnnormedWage(I);
            // The share is this product's part of all units made. With 20 of 100 units, pay of
            // 5000 and contributions of 1500, it gets 1000 in both direct costs and wages and 300
            // in insurance.
            if (pay.Made > Currency()) {
                const double share = produced / pay.Made.ToDouble();
                const Currency part = planproducts::FromPlain(pay.Wage.ToDouble() * share);
                direct += part;
                wage += part;
                insurance += planproducts::FromPlain(pay.Contributions.ToDouble() * share);
            }
        }
    SetCostData(156, I, direct);
    SetCostData(167, I, material);
    SetCostData(169, I, wage);
    // These copies are taken before the insurance is added to kind 156, so kind 163 starts without
    // it. They also come before the semi-finished products, whose part is added to them separately
    // below and only for some methods.
    SetCostData(163, I, GetCostData(156, I));
    SetCostData(161, I, GetCostData(167, I));
    SetCostData(162, I, GetCostData(169, I));
    if (!insurance.IsZero()) {
        SetCostData(155, I, insurance);
        AddToCost(156, I, insurance);
    }
    SetCostData(184, I, GetCostData(155, I));
    SetCostData(183, I, GetCostData(184, I));
    // The held kinds 177 to 180 start with the product's own costs of the period. They must be
    // copied before the consumed semi-finished products are added, because those are held
    // separately in kind 182.
    const bool wip = GetNZPCalculation();
    if (wip) {
        SetCostData(177, I, GetCostData(156, I));
        SetCostData(178, I, GetCostData(167, I));
        SetCostData(179, I, GetCostData(169, I));
        SetCostData(180, I, GetCostData(155, I));
    }
    planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
        TPlanProductItem *semi = LinkOwnerProduct(link, kPlace);
        const double q = link->GetValue(I, kKindNAlias34);
        // Kinds 173 to 176 are written by StockUnitCosts at the end of the semi-finished product's
        // own direct step, so that product must have been costed for this period first. A link
        // without quantity or without a unit cost is passed over entirely, its material and wages
        // included.
        const Currency u = semi->GetCostData(173, I);
        if (!(q > 0) || !(u > Currency()))
            return;
        const TNZPMethod m = semi->FNZPMethod;
        Currency r = u * q;
        AddToCost(156, I, r);
        // The method of the semi-finished product decides what is added. Taking 3 units at a
        // direct cost of 50 always adds 150 to kind 156; kinds 161 to 163 get their part only when
        // the method is not full cost. A product valued by materials passes on no wages and no
        // insurance.
        if (m != nzpFULLCOST)
            AddToCost(163, I, r);
        r = semi->GetCostData(174, I) * q;
        AddToCost(167, I, r);
        if (m != nzpFULLCOST)
            AddToCost(161, I, r);
        if (m != nzpMATRES) {
            r = semi->GetCostData(175, I) * q;
            AddToCost(169, I, r);
            if (m != nzpFULLCOST)
                AddToCost(162, I, r);
            AddToCost(184, I, semi->GetCostData(176, I) * q);
        }
    });
    // Without work in progress all direct costs are released at once. With it, a semi-finished
    // product takes its direct step now, because its consumers need the unit costs set just below;
    // an ordinary product waits until CalcCostProduct.
    if (!wip)
        SetCostData(166, I, GetCostData(156, I));
    else if (GetIsSemiFinishedProduct())
        NZPDirectStep(I);
    if (GetIsSemiFinishedProduct())
        StockUnitCosts(I);
}

// ---- costing: full cost ------------------------------------------------------------------------------

Currency TPlanProductItem::TaxGrossUp(TKvorItem *Tax, int T, Currency Base)
{
    // The tax is a part of the amount that already includes it, so the base is raised first. The
    // raw rate counts in ten-thousandths: for a base of 900 and a rate of 0.1 (raw 1000) the new
    // base is 900 / 9000 * 10000 = 1000 and the tax 100. A rate of 1 or more leaves the base alone
    // and gives no tax, which also avoids dividing by zero.
    const qint64 rate = KindOf(Tax, T, kKindTaxRate).Raw();
    Currency base = Base, tax;
    if (rate < 10000) {
        base = planproducts::FromPlain(Base.ToDouble() / double(10000 - rate) * 10000.0);
        tax = Currency::FromRaw(RoundHalfEvenToInt64((long double)base.Raw() * rate / 10000.0L));
    }
    // Both figures go into the tax row as well, in one update, so the row shows the same base and
    // tax that the product is charged with.
    Tax->RunInUpdate([&] {
        Tax->SetData(base, T, 1);
        Tax->SetData(tax, T, 0);
    });
    return tax;
}

void TPlanProductItem::CalcCostProduct(int I)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcCostProduct";
    if (!IsLeaf()) {
        Currency ps, nzp;
        for (int i = 0; i < GetCount(); ++i) {
            auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i));
            if (!child)
                Fail(kPlace);
            // The cost of a semi-finished product reaches the group through the products that
            // consume it. Adding it here as well would count it twice.
            if (child->GetIsSemiFinishedProduct())
                continue;
            child->CalcCostProduct(I);
            ps += child->GetPSValue(I);
            nzp += child->GetNZPValue(I);
        }
        // Products that supply one another round in a circle have no cost.
        if (CanCalcTotalCost()) {
            SetPSValue(I, ps);
            SetNZPValue(I, nzp);
        }
        return;
    }
    Currency F;
    const bool wip = GetNZPCalculation();
    // L gathers the period's indirect costs of this product. For a semi-finished product valued at
    // direct cost the block is skipped and F stays 0, so the step for work in progress adds no
    // indirect costs of its own.
    if (!SemiValuedDirect()) {
        Currency L;
        const bool mineral = FOptions.Contains(pioMineral);
        const bool taxBase = FOptions.Contains(pioProductTaxBase);
        if (GetIndirectCostByProduct() == icpSomeProducts) {
            // In this mode the tax row is cleared before the product's share is asked for. The tax
            // is then worked out from the direct costs plus that share and added on top.
            TKvorItem *tax = nullptr;
            if (mineral && !taxBase && GetSValue(I).IsZero() && FNDPIItem) {
                tax = FNDPIItem;
                tax->SetData(Currency(), I, 0);
            }
            L = AskRowInfo(RequireExpenseRow(kIndirectSharesGroup, 0, "TProductItem.CalcCostProduct"),
                           kInfoIndirectForProduct, this, I);
            if (tax)
                L += TaxGrossUp(tax, I, GetCostData(156, I) + L);
        } else {
            // Rate 152 is this product's share of the common indirect costs per unit of money. It
            // is applied to each qualifying row of the direct group first and to the indirect
            // group after that; rows without a positive sum are passed over.
            const double v = GetRateData(152, I);
            TKvorItem *direct = RequireExpenseRow(kDirectGroup, 0, kPlace);
            for (const auto &[row, material] : ShareRowsOf(direct).Rows) {
                const Currency s = material ? KindOf(row, I, 157) : row->GetSValue(I);
                if (s > Currency())
                    L += s * v;
            }
            TKvorItem *rest = RequireExpenseRow(kIndirectGroup, 0, kPlace);
            // The taxes of row 41 and the deliveries of row 44 are not spread by the rate, so they
            // are taken out of the group's sum first. Row 41 counts only when it has child rows,
            // and row 44 only when it is not deleted.
            Currency s = KindOf(rest, I, kKindSAlias33);
            if (TKvorItem *taxes = ExpenseRow(kIndirectGroup, 41); taxes && taxes->GetCount() > 0)
                s -= taxes->GetSValue(I);
            if (TKvorItem *deliveries = ExpenseRow(kIndirectGroup, 44); deliveries && !deliveries->GetDeleted())
                s -= deliveries->GetSValue(I);
            Currency H = s * v;
            // A mineral product takes its own delivery row directly: the row of the shares group
            // with the same ident number as the product.
            if (mineral)
                if (TKvorItem *delivery = ExpenseRow(kIndirectSharesGroup, GetIdentNo()))
                    H += delivery->GetSValue(I);
            L += H;
            if ((mineral || FOptions.Contains(pioOil)) && FNDPIItem) {
                // The sum already in the tax row is used unless a mineral product has no sales and
                // no tax base of its own. In that case the tax is worked out from the cost
                // gathered so far, so this must stay the last addition to L.
                if (!mineral || taxBase || !GetSValue(I).IsZero())
                    L += FNDPIItem->GetSValue(I);
                else
                    L += TaxGrossUp(FNDPIItem, I, GetCostData(156, I) + L);
            }
        }
        SetCostData(157, I, L);
        // F keeps the product's own indirect costs. The additions for semi-finished products below
        // go to kind 157 only, because NZPIndirectStep adds their part itself.
        F = L;
        if (ConsumesSemiProducts()) {
            Currency a, d, o;
            planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
                TPlanProductItem *semi = LinkOwnerProduct(link, kPlace);
                const double q = link->GetValue(I, kKindNAlias34);
                const Currency w = KindOf(semi, I, 19);
                if (q == 0 || w.IsZero())
                    return;
                const Currency x = w * q;
                o += x;
                // The direct cost of a consumed semi-finished product is already in kind 156, so
                // only the difference to its full cost is indirect. For 2 units at a full cost of
                // 80 and a direct cost of 50, a is 160, d is 100 and kind 157 grows by 60.
                if (!semi->SemiValuedDirect() && semi->FNZPMethod != nzpMATRES && semi->FNZPMethod != nzpDIRECT) {
                    a += x;
                    d += semi->GetCostData(173, I) * q;
                }
            });
            SetCostData(157, I, GetCostData(157, I) + a - d);
            if (wip)
                SetCostData(182, I, o);
        }
    } else if (!wip) {
        // Such a product costs what its direct costs are. Rate 164 at 0 tells the questions by row
        // that no indirect costs are released in this period.
        SetPSValue(I, GetCostData(156, I));
        SetRateData(164, I, 0.0);
        return;
    }
    if (wip) {
        // Semi-finished products took their direct step in CalcDirectCostProduct; running it twice
        // would add the held costs of the previous period twice. The direct step must come before
        // the indirect one, which reads the released and held materials it leaves.
        if (!GetIsSemiFinishedProduct())
            NZPDirectStep(I);
        SetPSValue(I, NZPIndirectStep(I, F));
    } else {
        SetPSValue(I, GetCostData(166, I) + GetCostData(157, I));
        SetRateData(164, I, 1.0);
    }
    // The stock average needs kind 166, which for an ordinary product with work in progress is
    // final only now. Semi-finished products have done this in the direct step.
    if (!GetIsSemiFinishedProduct())
        StockUnitCosts(I);
}

const TPlanProductItem::TShareRows &TPlanProductItem::ShareRowsOf(TKvorItem *Direct)
{
    // The rows are kept for one costing pass and one state of the Direct list. Outside a pass,
    // where the pass number is 0, they are gathered again at every call, since flags of rows may
    // change between calls.
    TShareRows &rows = FShareRows;
    const quint64 pass = CostingPass();
    if (pass != 0 && rows.Pass == pass && rows.Direct == Direct && rows.Generation == Direct->ListGeneration() &&
        rows.Count == Direct->GetCount())
        return rows;
    rows.Pass = pass;
    rows.Direct = Direct;
    rows.Generation = Direct->ListGeneration();
    rows.Count = Direct->GetCount();
    rows.Rows.clear();
    thread_local TClassCast<TKvorItem> asRow;
    thread_local TClassCast<TCustomExpensesItem> asExpense;
    for (int i = 0; i < Direct->GetCount(); ++i) {
        TKvorItem *row = asRow(Direct->GetItems(i));
        if (!row)
            continue;
        // The flag stored with a row tells the caller which figure to read: kind 157 for a
        // material row, the whole sum for another row charged as indirect. A material row is
        // listed even if it is not an indirect cost itself.
        if (row->FlagSet(planproducts::kMaterialRowFlag))
            rows.Rows.emplace_back(row, true);
        else if (auto *expense = asExpense(row); expense && expense->GetIsIndirectCost())
            rows.Rows.emplace_back(row, false);
    }
    return rows;
}

void TPlanProductItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    // A semi-finished product that is not valued at full cost takes no part in sharing indirect
    // costs. Its record gets tag 0 and a negative rate and base instead of figures from an earlier
    // run.
    if (GetIsSemiFinishedProduct() && FNZPMethod != nzpFULLCOST) {
        if (TIndirectCostsRecord *r = Record(AMetod, I)) {
            r->Tag = 0;
            r->Rate = -1.0;
            r->Base = Currency::FromRaw(-1);
        }
        return;
    }
    TProductItem::CalcIndirectRate(AMetod, I);
}

void TPlanProductItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    TIndirectCostsRecord *r = Record(AMetod, I);
    // A semi-finished product gives just what its record holds, or 0 without one. For other
    // products the stored base is reused when its tag matches the method and it is not negative; a
    // negative base means it still has to be worked out.
    if (GetIsSemiFinishedProduct() || (r && r->Tag == quint8(AMetod) && r->Base >= Currency())) {
        Value = r ? r->Base : Currency();
        return;
    }
    switch (AMetod) {
    // For these three methods the base is the sum of kind 130 over the norm links, limited to
    // material or wage rows for the first two. It is summed as plain numbers and rounded once at
    // the end.
    case icmMATRES: case icmSALARY: case icmALLDIRECT: {
        double sum = 0;
        planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            TKvorItem *row = link->OwnerItem();
            if (AMetod == icmMATRES && !(row && row->FlagSet(planproducts::kMaterialRowFlag)))
                return;
            if (AMetod == icmSALARY && !(row && row->FlagSet(planproducts::kWageRowFlag)))
                return;
            sum += link->GetValue(I, 130);
        });
        Value = planproducts::FromPlain(sum);
        break;
    }
    case icmGAIN: case icmPRICE: Value = GetSValue(I); break;
    case icmCOUNT: Value = GetPNValue(I); break;
    default: Value = Currency(); break;
    }
    if (r)
        r->Base = Value;
}

// ---- costing: work in progress ----------------------------------------------------------------------

void TPlanProductItem::CalcFirstNZP()
{
    // Splits the value of the opening work in progress between cost kinds. Links with figures of
    // their own keep them, the rest is spread over the other links in proportion to the costs of
    // period 1, and what is still left becomes indirect costs. The costs of period 1 must
    // therefore be known before this runs.
    ClearErrorsIn(0, 0);
    if (GetInUse())
        SetRateData(164, 0, 0.0);
    for (int kind : {177, 182, 178, 179, 180})
        SetCostData(kind, 0, Currency());
    const Currency n0 = Field(fNZP, 0);
    FNoDistrNZP = Currency();
    if (n0.IsZero()) {
        SetCostData(181, 0, Currency());
        SetRateData(164, 0, 0.0);
        return;
    }
    // The base is the part of the costs of period 1 that the method holds in work in progress:
    // materials, direct costs, or direct and indirect costs together.
    Currency base;
    if (FNZPMethod == nzpMATRES)
        base = GetCostData(167, 1);
    else if (FNZPMethod == nzpDIRECT || GetIsSemiFinishedProduct())
        base = GetCostData(156, 1);
    else
        base = GetCostData(156, 1) + GetCostData(157, 1);
    const auto counts = [&](TDependentItem *link) {
        TKvorItem *row = link->OwnerItem();
        return row && (FNZPMethod != nzpMATRES || row->EcoFlagSet(efMATRES));
    };
    Currency mat, wage, ins, other, given;
    planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        if (!counts(link))
            return;
        // A negative figure marks a link without an amount of its own, which is left to the ratio.
        // A typed 0 is an amount and keeps the link out of the spreading.
        const double a = link->GetValue(0, link->GetIsNormByCost() ? 133 : 132);
        if (a < 0)
            return;
        const Currency A = planproducts::FromPlain(link->GetValue(0, 133));
        Currency X = planproducts::FromPlain(link->GetValue(1, kKindSAlias33));
        TKvorItem *row = link->OwnerItem();
        if (row->EcoFlagSet(efMATRES)) {
            mat += A;
        } else if (row->EcoFlagSet(efSALARY)) {
            const Currency rate = KindOf(row, 1, 55);
            wage += A;
            ins += A * rate;
            // The base contains the contributions charged on wages, so the wage taken out of it
            // must carry them too: 100 at a rate of 0.3 removes 130.
            X = X * (1.0 + rate.ToDouble());
        } else {
            other += A;
        }
        given += X;
    });
    other += mat + wage + ins;
    planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
        if (link->GetValue(0, 132) >= 0) {
            other += planproducts::FromPlain(link->GetValue(0, 133));
            given += planproducts::FromPlain(link->GetValue(1, kKindSAlias33));
        }
    });
    Currency rest = n0 - other;
    if (rest < Currency()) {
        // Amounts on links that exceed the opening value by more than 1 are an error; a smaller
        // excess passes as a rounding difference. Either way the rest becomes 0, so the ratio
        // cannot turn negative.
        if (rest < Currency::FromInt(-1))
            AddErrorDescription(11565, 0, GetGroupNo(), GetIdentNo(), {GetName()});
        rest = Currency();
    }
    double ratio = 0;
    if (base > Currency()) {
        // With an opening value of 500, links holding 200 of it, a base of 1000 and 400 of that
        // belonging to those links, the rest is 300, the base 600 and the ratio 0.5.
        base -= given;
        if (base > Currency() && rest > Currency())
            ratio = rest.ToDouble() / base.ToDouble();
    }
    // The ratio is stored before the links without amounts are recalculated in the next walk. When
    // it has not changed and the row is not in use, they keep their figures.
    const bool redistribute = GetInUse() || GetRateData(164, 0) != ratio;
    if (redistribute)
        SetRateData(164, 0, ratio);
    Currency mat2, wage2, ins2, other2;
    planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        if (!counts(link))
            return;
        if (redistribute && link->GetValue(0, link->GetIsNormByCost() ? 133 : 132) < 0)
            link->CalcCurrentCost(1);
        // The second walk sums what the links hold after the spreading, typed and spread amounts
        // alike, so the kinds below agree with the links rather than with the ratio.
        const Currency A = planproducts::FromPlain(link->GetValue(0, 186));
        if (A.IsZero())
            return;
        TKvorItem *row = link->OwnerItem();
        if (row->EcoFlagSet(efMATRES)) {
            mat2 += A;
        } else if (row->EcoFlagSet(efSALARY)) {
            wage2 += A;
            ins2 += A * KindOf(row, 1, 55);
        } else {
            other2 += A;
        }
    });
    Currency total = other2 + mat2 + wage2 + ins2;
    SetCostData(178, 0, mat2);
    SetCostData(179, 0, wage2);
    SetCostData(180, 0, ins2);
    if (ConsumesSemiProducts()) {
        Currency semi;
        planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            if (redistribute && link->GetValue(0, 132) < 0)
                link->CalcCurrentCost(1);
            semi += planproducts::FromPlain(link->GetValue(0, 186));
        });
        total += semi;
        SetCostData(182, 0, semi);
    }
    // Kind 177 leaves out the consumed semi-finished products, which stand in kind 182. That kind
    // was cleared at the start, so the subtraction also holds for a product that consumes none.
    SetCostData(177, 0, total - GetCostData(182, 0));
    Currency ind = n0 - total;
    if (ind < Currency() || FNZPMethod != nzpFULLCOST)
        ind = Currency();
    // Indirect costs remain but there is no ratio to spread them by. They are set aside in
    // FNoDistrNZP with a warning and kept out of kind 181, so they do not flow into the cost of
    // later periods.
    if (ind > Currency() && ratio == 0) {
        AddWarningDescription(11595, 0, GetGroupNo(), GetIdentNo(), {GetName()});
        FNoDistrNZP = ind;
        ind = Currency();
    }
    SetCostData(181, 0, ind);
}

void TPlanProductItem::NZPDirectStep(int T)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcCostProduct";
    // Period 1 needs the opening split first, because the sums below start from the held kinds of
    // period T - 1.
    if (T == 1)
        CalcFirstNZP();
    const Currency P = GetPNValue(T);
    // All that could be released is the held part of the previous period plus the costs of this
    // one. When nothing is made, the released sums stay 0 and everything gathered here remains
    // held.
    Currency W = GetCostData(177, T - 1) + GetCostData(177, T);
    for (int kind : {178, 179, 180})
        AddToCost(kind, T, GetCostData(kind, T - 1));
    Currency out, matOut, wageOut, insOut;
    if (P > Currency()) {
        const bool semiProduct = GetIsSemiFinishedProduct();
        planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            const double x = link->GetValue(T, kKindSAlias14);
            if (semiProduct ? x == 0 : !(x > 0))
                return;
            const Currency v = planproducts::FromPlain(x);
            out += v;
            TKvorItem *row = link->OwnerItem();
            if (row && row->FlagSet(planproducts::kMaterialRowFlag))
                matOut += v;
            else if (row && row->FlagSet(planproducts::kWageRowFlag) && (semiProduct || row->GetGroupNo() == kDirectGroup))
                wageOut += v;
        });
        // Contributions leave in proportion to the wages: with 400 of wages and 120 of
        // contributions held, 100 of wages released takes 30 with it. Without wages held or
        // released none leave, which also avoids dividing by zero.
        const Currency wagesHeld = GetCostData(179, T);
        if (wageOut > Currency() && wagesHeld > Currency())
            insOut = GetCostData(180, T) * (wageOut.ToDouble() / wagesHeld.ToDouble());
        out += insOut;
        SetCostData(155, T, insOut);
        // The held parts stop at 0, so links that release more than is held cannot leave a
        // negative amount for the next period.
        SetCostData(178, T, std::max(GetCostData(178, T) - matOut, Currency()));
        SetCostData(179, T, std::max(GetCostData(179, T) - wageOut, Currency()));
        SetCostData(180, T, std::max(GetCostData(180, T) - insOut, Currency()));
        // W is settled before the semi-finished products are added to the released costs. Their
        // held part is not in kind 177, so subtracting them here would shrink the product's own
        // held costs.
        W = std::max(W - out, Currency());
        if (ConsumesSemiProducts()) {
            planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
                LinkOwnerProduct(link, kPlace);
                const double q = link->GetValue(T, kKindQuantity);
                if (semiProduct ? !(q > 0) : q == 0)
                    return;
                out += planproducts::FromPlain(link->GetValue(T, 166));
                matOut += planproducts::FromPlain(link->GetValue(T, 167));
                wageOut += planproducts::FromPlain(link->GetValue(T, 169));
                insOut += planproducts::FromPlain(link->GetValue(T, 155));
            });
            SetCostData(184, T, insOut);
        }
    }
    // From here on kinds 166, 167 and 169 mean released costs. For a product with work in progress
    // this replaces the materials and wages of the period that CalcDirectCostProduct had stored in
    // 167 and 169.
    SetCostData(167, T, matOut);
    SetCostData(169, T, wageOut);
    SetCostData(166, T, out);
    SetCostData(177, T, W);
}

Currency TPlanProductItem::NZPIndirectStep(int T, Currency F)
{
    constexpr const char *kPlace = "TPlanProductItem.CalcCostProduct";
    double K = 1.0;
    if (FNZPMethod == nzpFULLCOST) {
        // Only the full cost method holds indirect costs. K is the part of them released in this
        // period; it is kept as rate 164, from which ReleasedIndirect and HeldIndirect later
        // repeat the calculation for a single row.
        Currency held = GetCostData(181, T - 1) + F;
        if (GetPNValue(T) > Currency()) {
            // A percent from 0 to 100 gives the held part directly, so 20 makes K 0.8. Without
            // one, -100 selects the material ratio: 300 of materials released and 100 still held
            // give K = 0.75, and of 1000 indirect costs 750 are released and 250 stay.
            const double c = EcoFlagSet(efNZP) && EcoFlagSet(efNZPBYPERCENT) ? Field(fNZPPercent, T).ToDouble() : -100.0;
            if (c < 0 || c > 100) {
                const Currency m = GetCostData(167, T), all = GetCostData(178, T) + m;
                K = m > Currency() && all > Currency() ? m.ToDouble() / all.ToDouble() : 1.0;
            } else {
                K = 1 - c / 100;
            }
            F = held * K;
        } else {
            // Nothing made: the period's indirect costs still reach its cost
            // of production while the held part stays as it was.
            K = 0;
        }
        SetCostData(181, T, held - F);
    } else {
        SetCostData(181, T, Currency());
    }
    SetRateData(164, T, K);
    if (ConsumesSemiProducts()) {
        double sum = 0, full = 0;
        Currency direct;
        planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            TPlanProductItem *semi = LinkOwnerProduct(link, kPlace);
            if (link->GetValue(T, kKindQuantity) == 0)
                return;
            const double x = link->GetValue(T, kKindSAlias14);
            sum += x;
            // Kind 166 already has the direct part of the consumed semi-finished products. For
            // those valued at full cost only the difference is added to F, while everything
            // released, whatever the method, leaves kind 182.
            if (semi->FNZPMethod != nzpMATRES && semi->FNZPMethod != nzpDIRECT) {
                full += x;
                direct += planproducts::FromPlain(link->GetValue(T, 166));
            }
        });
        F = F + planproducts::FromPlain(full) - direct;
        SetCostData(182, T, GetCostData(182, T) + GetCostData(182, T - 1) - planproducts::FromPlain(sum));
    }
    return GetCostData(166, T) + F;
}

// ---- costing: stock and cost of sales ---------------------------------------------------------------

void TPlanProductItem::StockUnitCosts(int T)
{
    // The averages read the unit costs of period T - 1, so in period 1 the structure of the
    // opening stock must be there first.
    if (T == 1)
        OpeningStockStructure();
    const Currency q = GetQValue(T - 1);
    const Currency sum = q + GetPNValue(T);
    const bool passedOn = Field(fSemiUsed, T) > Currency();
    const auto average = [&](int UnitKind, int SemiKind, Currency A) {
        // Opening stock and production are averaged by quantity: 10 units at 5 and 30 units made
        // for 210 give (50 + 210) / 40 = 6.5. The second kind repeats the unit cost only if the
        // product was passed on to consumers in this period; otherwise they see 0.
        const Currency unit = sum > Currency() ? (q * GetCostData(UnitKind, T - 1) + A) / sum : Currency();
        SetCostData(UnitKind, T, unit);
        SetCostData(SemiKind, T, passedOn ? unit : Currency());
    };
    average(158, 173, GetCostData(166, T));
    // Valued by materials, the whole unit cost is material. The wage and insurance kinds are
    // cleared instead of averaged, so no share of them reaches the consumers.
    if (GetIsSemiFinishedProduct() && FNZPMethod == nzpMATRES) {
        SetCostData(168, T, GetCostData(158, T));
        SetCostData(174, T, GetCostData(173, T));
        for (int kind : {170, 175, 172, 176})
            SetCostData(kind, T, Currency());
        return;
    }
    average(168, 174, GetCostData(167, T));
    average(170, 175, GetCostData(169, T));
    average(172, 176, GetCostData(184, T));
}

void TPlanProductItem::OpeningStockStructure()
{
    // Gives the opening stock a cost structure that it does not bring along: its unit value is
    // divided into the cost kinds like the costs of period 1, or by the norms if nothing is made
    // then. StockUnitCosts and CalcSumCostRealize both run it for period 1, so it begins by
    // clearing what it sets.
    for (int kind : {158, 168, 170, 172})
        SetCostData(kind, 0, Currency());
    SetRateData(152, 0, 0.0);
    const Currency q0 = GetQValue(0);
    const Currency v0 = GetIsSemiFinishedProduct() ? Field(fSemiUnitCost, 0) : GetQSValue(0);
    if (!FSlaveList)
        Fail("TPlanProductItem.CalcSumCostRealize");
    // Without both a quantity and a value there is nothing to divide. The links' opening figures
    // are cleared as well, so no norms of an earlier stock enter the averages.
    if (!(q0 > Currency() && v0 > Currency())) {
        SetRSValue(0, 0.0);
        planproducts::ForEachLink(FSlaveList.get(), [](TDependentItem *link) {
            link->SetValue(0.0, 0, 131);
            link->SetValue(0.0, 0, 130);
        });
        return;
    }
    const double M = v0.ToDouble() / q0.ToDouble();
    SetRSValue(0, M);
    const Currency pn1 = GetPNValue(1);
    if (pn1 > Currency()) {
        Currency C = GetPSValue(1);
        const Currency D = GetCostData(166, 1);
        // When a semi-finished product comes here from its direct step, the cost of production has
        // just been reset to 0 and the direct costs stand in for it. CalcSumCostRealize runs this
        // again once the cost is known.
        if (SemiValuedDirect() || C.IsZero())
            C = D;
        const Currency u1 = C / pn1;
        // B turns a total of period 1 into an opening unit cost. With M = 10, a cost of 2000 and
        // direct costs of 1500, B is 0.005 and kind 158 becomes 7.5.
        double B = C.IsZero() ? 0.0 : M / C.ToDouble();
        SetRateData(152, 0, B);
        SetCostData(158, 0, D * B);
        SetCostData(168, 0, GetCostData(167, 1) * B);
        SetCostData(170, 0, GetCostData(169, 1) * B);
        SetCostData(172, 0, GetCostData(184, 1) * B);
        // From here on B scales figures that are already per unit. If the 2000 above were for 100
        // units, a unit cost 20, B is 0.5, and a link with 4 per unit gets 2 for the opening
        // stock.
        B = u1 > Currency() ? M / u1.ToDouble() : 0.0;
        planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
            const double n = link->GetValue(1, kKindNormByNat);
            link->SetValue(n, 0, 131);
            if (n == 0)
                return;
            link->SetValue(link->GetValue(1, 173) * B, 0, 173);
            for (int kind : {174, 175, 176}) {
                const double v = link->GetValue(1, kind);
                link->SetValue(v > 0 ? v * B : 0.0, 0, kind);
            }
        });
        planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            const bool byNat = !link->GetIsNormByCost();
            if (byNat)
                link->SetValue(link->GetValue(1, kKindNormByNat), 0, 131);
            if (!(byNat && link->GetValue(1, kKindNormByNat) == 0))
                link->SetValue(B * link->GetValue(1, kKindNormPerUnit), 0, 130);
        });
        return;
    }
    // Nothing made in the first period: the structure follows the norms.
    double total = 0, material = 0, wage = 0, insurance = 0;
    planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        TKvorItem *row = link->OwnerItem();
        double h = link->GetValue(1, kKindNormPerUnit);
        if (!link->GetIsNormByCost()) {
            const double n = link->GetValue(1, kKindNormByNat);
            link->SetValue(n, 0, 131);
            // A norm in natural units is valued at the row's opening price. If that norm is 0, the
            // norm in money per unit is kept.
            h = n != 0 ? n * KindOf(row, 0, kKindCRounded).ToDouble() : h;
        }
        link->SetValue(h, 0, 130);
        if (h == 0)
            return;
        total += h;
        if (row && row->FlagSet(planproducts::kMaterialRowFlag)) {
            material += h;
        } else if (row && row->FlagSet(planproducts::kWageRowFlag)) {
            wage += h;
            insurance += planproducts::FromPlain(h * KindOf(row, 1, 55).ToDouble()).ToDouble();
        }
    });
    total += insurance;
    // Norms that give more than the stock's unit value are scaled down to it: a total of 100
    // against M = 80 multiplies every link and every kind by 0.8, so the parts still add up to M.
    if (total > M) {
        const double h = M / total;
        planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
            if (const double v = link->GetValue(0, 130); v != 0)
                link->SetValue(v * h, 0, 130);
        });
        material *= h;
        wage *= h;
        insurance *= h;
        total = M;
    } else if (total < M) {
        qint64 base = 0;
        // The part of the unit value that the norms do not explain is taken as indirect costs. It
        // is stored as a rate on the sum the expenses family gives, and GetProductCostOne
        // multiplies by it in period 0.
        if (TKvorObject *expenses = SearchObject(kPlanExpensesFamily, 0, 0))
            expenses->GetInfo(&base, 253, 1, 33);
        if (base > 0)
            SetRateData(152, 0, (M - total) / Currency::FromRaw(base).ToDouble());
    }
    SetCostData(158, 0, planproducts::FromPlain(total));
    SetCostData(168, 0, planproducts::FromPlain(material));
    SetCostData(170, 0, planproducts::FromPlain(wage));
    SetCostData(172, 0, planproducts::FromPlain(insurance));
}

Currency TPlanProductItem::CalcSumCostRealize(int T)
{
    if (T <= 0 || T > GetRange())
        return Currency();
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->CalcSumCostRealize(T);
        // The group's unit cost is the children's cost of sales per unit sold. Without sales the
        // old unit value is not touched, and the sum is returned in any case.
        if (const Currency n = GetNValue(T); n > Currency())
            SetRSValue(T, sum.ToDouble() / n.ToDouble());
        return sum;
    }
    Currency cost;
    RunInUpdate([&] {
        if (T == 1)
            OpeningStockStructure();
        Currency q0 = GetQValue(T - 1), v0;
        // A negative stock brings neither quantity nor value into the average. In period 1 a
        // semi-finished product has its opening value in another field than in later periods.
        if (q0 < Currency())
            q0 = Currency();
        else
            v0 = GetIsSemiFinishedProduct() && T == 1 ? Field(fSemiUnitCost, 0) : GetQSValue(T - 1);
        // The pool is all the money to be divided: an opening stock worth 100 for 10 units and 40
        // units made for 900 give u = 1000 / 50 = 20. With 30 sold the cost of sales is 600 and
        // 400 stays as the value of the closing stock.
        double pool = (GetPSValue(T) + v0).ToDouble();
        const Currency qty = q0 + GetPNValue(T);
        double u = qty > Currency() ? pool / qty.ToDouble() : 0.0;
        if (!(u > 0))
            u = 0;
        const Currency semiUnit = GetIsSemiFinishedProduct() ? planproducts::FromPlain(u) : Currency();
        StoreMatrixValue(T, fSemiUnitCost, semiUnit);
        // Units passed on to consumers or used as own material leave the pool at the same unit
        // cost before the sales are taken out. The closing value would otherwise still contain
        // them.
        if (semiUnit > Currency())
            pool -= u * Field(fSemiUsed, T).ToDouble();
        // The unit cost is handed to the own material row only when it differs from the stored
        // one, so an unchanged price does not touch that row again.
        if (const Currency unit = planproducts::FromPlain(u); unit != GetCostData(165, T)) {
            SetCostData(165, T, unit);
            if (FOwnMaterialItem)
                FOwnMaterialItem->SetData(unit, T, 42);
        }
        if (u > 0 && GetOwnProductMode() == opmASMATERIAL)
            pool -= u * Field(fOwnUse, T).ToDouble();
        if (GetNValue(T) > Currency() && u > 0) {
            cost = planproducts::FromPlain(u * GetNValue(T).ToDouble());
        } else if (GetSValue(T) > Currency()) {
            // Sales entered as money without a quantity take the whole cost of production. There
            // is no cost per unit then, so u is set to 0 before it is stored and the links are
            // asked.
            cost = GetPSValue(T);
            u = 0;
        }
        TProductItem::SetQSValue(T, planproducts::FromPlain(pool) - cost);
        SetRSValue(T, u);
        // Every link asks this product for the same two quantities: asked once here.
        const double held = KindOf(this, T - 1, kKindQ).ToDouble();
        const double produced = KindOf(this, T, kKindQuantity).ToDouble();
        TNormListIndex *index = PassIndexOf(FSlaveList.get());
        const std::vector<TDependentItem *> *links = index ? &DependentLinksOf(*index) : nullptr;
        const TCopiedLinks *copied = index ? &CopiedLinksOf(*index) : nullptr;
        const double *norms = copied ? copied->NormAt(T, 0) : nullptr;
        if (!norms) {
            planproducts::ForEachLinkOfPeriod(FSlaveList.get(), T, [&](TDependentItem *link, const double *norm) {
                TProductSlaveItem::RealizeWithQuantities(link, this, T, held, produced, norm);
            });
            return;
        }
        // The plain norms of this product from the table, the others asked;
        // the average costs a few links on are asked for from memory first.
        TProductLinkTable &table = SlaveTable(*links);
        constexpr size_t kAhead = 8;
        const auto prefetch = [&](size_t i) {
            if (const double *averages = table.Entries[i].Averages) {
                // The averages lie as four numbers for each period. The first address is the start
                // of period T - 1 and the second the last number of period T, which covers both
                // periods the calculation works on.
                __builtin_prefetch(averages + size_t(T - 1) * 4);
                __builtin_prefetch(averages + size_t(T) * 4 + 3);
            }
        };
        const size_t count = links->size();
        for (size_t i = 0; i < std::min(count, kAhead); ++i)
            prefetch(i);
        for (size_t i = 0; i < count; ++i) {
            if (i + kAhead < count)
                prefetch(i + kAhead);
            TDependentItem *link = (*links)[i];
            TProductLinkTable::TEntry &entry = table.Entries[i];
            if (entry.Link != link) [[unlikely]]
                DescribeSlave(entry, link);
            // The short way needs a table of averages that reaches period T. Any other link is
            // asked in full, with the same quantities and norm.
            if (entry.Plain && entry.Averages && T <= entry.Range) {
                TProductSlaveItem::RealizePlain(entry, T, held, produced, norms[i]);
                continue;
            }
            TProductSlaveItem::RealizeWithQuantities(link, this, T, held, produced, norms + i);
            // A link makes its table of average costs at its first question.
            if (entry.Plain && !entry.Averages)
                DescribeSlave(entry, link);
        }
    });
    return cost;
}

double TPlanProductItem::GetProductCostOne(TKvorItem *J, int T)
{
    if (!J || T < 0 || T > GetRange())
        return 0.0;
    // These rows are no part of a semi-finished product's cost under its method: indirect rows
    // unless it is valued at full cost, rows other than materials if it is valued by materials,
    // and rows charged on sales in every case.
    if (GetIsSemiFinishedProduct() &&
        ((FNZPMethod != nzpFULLCOST && J->GetGroupNo() == kIndirectGroup) ||
         (FNZPMethod == nzpMATRES && !J->EcoFlagSet(efMATRES)) || J->EcoFlagSet(efONREALISATION)))
        return 0.0;
    // Results are remembered per period and row, because a question about period T goes back
    // through the earlier ones and a cost tree asks for the same rows again. CalcDirectCostProduct
    // drops them from its period on, so the answers hold only after that step.
    if (FCostOneMemo.size() <= size_t(T))
        FCostOneMemo.resize(size_t(GetRange()) + 1);
    {
        TCostOneMemo &memo = FCostOneMemo[size_t(T)];
        if (auto it = FindCostOne(memo, J); it != memo.end() && it->first == J)
            return it->second;
    }
    double result = 0;
    if (T == 0) {
        const double f = GetRateData(152, 0);
        // The opening unit cost of a row is rate 152 of period 0 times the row's cost in period 1.
        // Without stock, unit value or rate it is 0. If nothing is made in period 1, a substitute
        // is taken from the opening kinds, the links or the row itself.
        if (!GetQValue(0).IsZero() && GetRSValue(0) != 0 && f != 0) {
            double q1 = 0;
            if (GetPNValue(1) > Currency()) {
                q1 = CostFromRow272(J, 1).ToDouble();
            } else if (J->GetInTotal() != meINTOTAL) {
                if (J->GetIdentNo() == kPayrollChargesIdent)
                    q1 = GetCostData(172, 0).ToDouble();
                else
                    for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
                        if (q1 == 0)
                            q1 = link->GetValue(0, 130);
            } else {
                q1 = KindOf(J, 1, kKindSAlias33).ToDouble();
            }
            result = f * q1;
        }
    } else {
        double q = CostFromRow272(J, T).ToDouble();
        double p = GetPNValue(T).ToDouble();
        const double held = GetQValue(T - 1).ToDouble();
        bool done = false;
        // The stock held is valued at the row's unit cost of the previous period, found by
        // recursion. With 10 held at 3 and 20 made for 90 the result is (30 + 90) / 30 = 4. When
        // nothing is made the earlier unit cost is carried on unchanged.
        if (held > 0) {
            const double prev = GetProductCostOne(J, T - 1);
            if (p == 0) {
                result = prev;
                done = true;
            } else {
                q += planproducts::FromPlain(prev * held).ToDouble();
                p += held;
            }
        }
        if (!done && p > 0)
            result = q / p;
    }
    // The rows asked for on the way may have taken places in this period.
    TCostOneMemo &memo = FCostOneMemo[size_t(T)];
    if (auto it = FindCostOne(memo, J); it != memo.end() && it->first == J)
        it->second = result;
    else
        memo.insert(it, {J, result});
    return result;
}

TPlanProductItem::TCostOneMemo::iterator TPlanProductItem::FindCostOne(TCostOneMemo &Memo, TKvorItem *J)
{
    // Gives the row's entry or the place where it belongs, so the caller must still compare the
    // key. New entries have to be inserted at exactly this place, or the search by halves stops
    // finding rows. std::less gives unrelated pointers a defined order.
    return std::lower_bound(Memo.begin(), Memo.end(), J, [](const std::pair<TKvorItem *, double> &Entry, TKvorItem *Key) {
        return std::less<TKvorItem *>()(Entry.first, Key);
    });
}

double TPlanProductItem::GetSemiProductCostOne(TKvorItem *J, int T)
{
    if (!GetIsSemiFinishedProduct() || !J)
        return 0.0;
    // Unless the product is valued at full cost, only rows whose setting lies above meFOREACH are
    // answered. Ordinary products give 0, since they are not passed on to consumers this way.
    if (!(FNZPMethod == nzpFULLCOST || J->GetInTotal() > meFOREACH))
        return 0.0;
    if ((FNZPMethod == nzpMATRES && !J->EcoFlagSet(efMATRES)) || J->EcoFlagSet(efONREALISATION))
        return 0.0;
    return GetProductCostOne(J, T);
}

void TPlanProductItem::CalcRealizeCost(TKvorItem *AItem, int T, Currency &AData)
{
    if (!AItem)
        Fail("TPlanProductItem.CalcRealizeCost");
    AData = Currency();
    // Row 0 of the indirect group is the one for which the method also stores figures on the
    // product itself. For any other row only AData is set.
    const bool stockRow = AItem->GetGroupNo() == kIndirectGroup && AItem->GetIdentNo() == 0;
    const Currency n = GetNValue(T);
    if (!IsLeaf()) {
        TCustomProductItem::CalcRealizeCost(AItem, T, AData);
        if (stockRow) {
            // The group's figures per unit come from the children's totals and not from averaging
            // their unit figures. Without sales both are set to 0.
            Currency r, v;
            ForEachProduct([&](TCustomProductItem *child) {
                r += KindOf(child, T, kKindShareTotal);
                v += KindOf(child, T, kKindCostOfSales);
            });
            const bool sold = n > Currency();
            if (T >= 0 && T <= GetRange()) {
                SetCostData(154, T, sold ? r / n : Currency());
                SetRSValue(T, sold ? v.ToDouble() / n.ToDouble() : 0.0);
            }
        }
        return;
    }
    if (AItem->EcoFlagSet(efONREALISATION)) {
        // A row charged on sales is shared by its allocation base and does not pass through stock:
        // 1000 with a base of 300 out of 1200 gives 250. Rows with children give 0 here, and so do
        // products that consume semi-finished ones.
        if (ConsumesSemiProducts() || AItem->GetCount() > 0)
            return;
        const Currency x = AItem->GetSValue(T);
        if (x.IsZero())
            return;
        auto *expense = dynamic_cast<TCustomExpensesItem *>(AItem);
        Currency base;
        if (expense)
            GetAllocationBase(expense->GetCostSharing(), T, base);
        const Currency total = KindOf(AItem, T, 47);
        if (base > Currency() && total > Currency())
            AData = x * (base.ToDouble() / total.ToDouble());
        return;
    }
    if (n > Currency()) {
        double unit = GetProductCostOne(AItem, T);
        AData = planproducts::FromPlain(n.ToDouble() * unit);
        if (stockRow && T >= 1 && T <= GetRange()) {
            const Currency extra0 = AItem->GetSValue(T) - KindOf(AItem, T, kKindSAlias33);
            if (extra0 > Currency::FromRaw(1) && !ConsumesSemiProducts()) {
                Currency extra;
                // The walk goes down through subgroups of the indirect group and calls
                // CalcRealizeCost for each childless row charged on sales. That call ends in the
                // branch above, so it does not come back here. std::function lets the lambda call
                // itself.
                const std::function<void(TKvorItem *)> walk = [&](TKvorItem *Row) {
                    for (int i = 0; i < Row->GetCount(); ++i) {
                        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
                        if (!child)
                            continue;
                        if (child->GetCount() > 0 && child->GetGroupNo() == kIndirectGroup) {
                            walk(child);
                        } else if (child->GetCount() == 0 && child->EcoFlagSet(efONREALISATION)) {
                            Currency part;
                            CalcRealizeCost(child, T, part);
                            extra += part;
                        }
                    }
                };
                walk(AItem);
                unit = (unit * 10000 + extra.ToDouble()) / 10000;
                SetRSValue(T, planproducts::FromPlain(GetRSValue(T) + extra.ToDouble() / 10000).ToDouble());
            }
            SetCostData(160, T, planproducts::FromPlain(unit));
            SetCostData(154, T, planproducts::FromPlain(GetRSValue(T) - unit));
        }
        return;
    }
    // Sales in money without a quantity take the row's whole cost of the period, in line with
    // CalcSumCostRealize, which then takes the whole cost of production.
    if (GetSValue(T) > Currency())
        AData = CostFromRow272(AItem, T);
}

// ---- information by expense article --------------------------------------------------------------------

Currency TPlanProductItem::ReleasedIndirect(TKvorItem *J, int T)
{
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->ReleasedIndirect(J, T);
        return sum;
    }
    // Nothing is released in a period without production, and rows charged on sales or kept per
    // product have no indirect share to release.
    if (J->EcoFlagSet(efONREALISATION) || J->GetInTotal() != meINTOTAL || !(GetPNValue(T) > Currency()))
        return Currency();
    if (J->GetGroupNo() == 1)
        return (FOptions.Contains(pioMineral) || FOptions.Contains(pioOil)) && J->GetIdentNo() == GetIdentNo()
                   ? J->GetSValue(T)
                   : Currency();
    double q = 0;
    // Repeats the held and released parts of one row from period 1. With shares of 100 and 75 and
    // rates 164 of 0.75 and 0.5, period 1 leaves 25, and period 2 releases (25 + 75) * 0.5 = 50.
    for (int p = 1; p <= T; ++p) {
        const double x = AskRowInfo(J, kInfoIndirectForProduct, this, p).ToDouble();
        if (x != 0) {
            q += x;
            // The opening work in progress contains this row in proportion to its share of period
            // 1, so that part joins in the first step only.
            if (p == 1 && FNZPMethod == nzpFULLCOST && Field(fNZP, 0) > Currency())
                q += planproducts::FromPlain(x * GetRateData(164, 0)).ToDouble();
        }
        if (q == 0)
            continue;
        if (p < T)
            q = planproducts::FromPlain((1 - GetRateData(164, p)) * q).ToDouble();
        else
            return planproducts::FromPlain(GetRateData(164, T) * q);
    }
    return Currency();
}

Currency TPlanProductItem::HeldIndirect(TKvorItem *J, int T)
{
    if (!GetNZPCalculation() || FNZPMethod != nzpFULLCOST)
        return Currency();
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->HeldIndirect(J, T);
        return sum;
    }
    if (J->EcoFlagSet(efONREALISATION) || J->GetInTotal() != meINTOTAL || J->GetGroupNo() == 1)
        return Currency();
    // The counterpart of ReleasedIndirect: the same chain of periods, but the part that stays is
    // returned. Shares of 100 and 75 at rates of 0.75 and 0.5 leave 25 and then 50. For period 0
    // the loop does not run and the opening part is the answer.
    double v = 0;
    const double first = AskRowInfo(J, kInfoIndirectForProduct, this, 1).ToDouble();
    if (!Field(fNZP, 0).IsZero() && first > 0)
        v = first * GetRateData(164, 0);
    for (int p = 1; p <= T; ++p)
        v = (v + AskRowInfo(J, kInfoIndirectForProduct, this, p).ToDouble()) * (1 - GetRateData(164, p));
    return planproducts::FromPlain(v);
}

Currency TPlanProductItem::CostFromRow260(TKvorItem *J, int T)
{
    if (!J || T < 0 || T > GetRange())
        return Currency();
    if (!IsLeaf()) {
        if (!CanCalcTotalCost())
            return Currency();
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->CostFromRow260(J, T);
        return sum;
    }
    // A row with children is answered by its children, without those charged on sales, as these
    // belong to the cost of sales and not to production.
    if (J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)); child && !child->EcoFlagSet(efONREALISATION))
                sum += CostFromRow260(child, T);
        return sum;
    }
    if (GetNZPCalculation()) {
        if (J->GetInTotal() == meINTOTAL)
            return ReleasedIndirect(J, T);
        if (J->GetIdentNo() == kPayrollChargesIdent)
            return GetCostData(155, T);
        Currency sum;
        // If several links have the row's ident number, the first with a value other than zero is
        // the answer; they are not added up.
        for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
            if (sum.IsZero())
                sum = planproducts::FromPlain(link->GetValue(T, kKindSAlias14));
        return sum;
    }
    if (J->GetIdentNo() == kPayrollChargesIdent && GetInTotal() != meINTOTAL && ConsumesSemiProducts())
        return GetCostData(155, T);
    return CostFromExpenseRow(J, T);
}

Currency TPlanProductItem::CostFromRow272(TKvorItem *J, int T)
{
    if (!J)
        return Currency();
    // For a product that consumes no semi-finished ones this answer equals that of CostFromRow260.
    // Otherwise the costs of the row contained in the consumed products are added.
    if (!ConsumesSemiProducts() && IsLeaf())
        return CostFromRow260(J, T);
    if (!IsLeaf()) {
        if (!CanCalcTotalCost())
            return Currency();
        Currency sum;
        // Semi-finished children are left out, unlike in CostFromRow260. Their costs are already
        // inside the products that consume them and would be counted twice.
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)); child && !child->GetIsSemiFinishedProduct())
                sum += child->CostFromRow272(J, T);
        return sum;
    }
    if (J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)); child && !child->EcoFlagSet(efONREALISATION))
                sum += CostFromRow272(child, T);
        return sum;
    }
    if (J->GetInTotal() != meINTOTAL && J->GetIdentNo() == kPayrollChargesIdent)
        return GetCostData(184, T);
    if (J->GetInTotal() == meINTOTAL) {
        Currency sum = CostFromRow260(J, T);
        if (!J->EcoFlagSet(efONREALISATION))
            planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
                auto *semi = dynamic_cast<TPlanProductItem *>(link->OwnerItem());
                // Only products valued at full cost pass indirect costs on, so only their links
                // are asked for a share of this row.
                if (semi && semi->FNZPMethod == nzpFULLCOST)
                    sum += planproducts::FromPlain(AskRowDouble(link, kInfoIndirectForProduct, J, T));
            });
        return sum;
    }
    Currency sum;
    for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
        if (sum.IsZero())
            sum = planproducts::FromPlain(link->GetValue(T, kKindSAlias14));
    // The product's own link gives its own cost of the row; each link to a consumed product then
    // adds the part of the row it brings along.
    planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) {
        sum += planproducts::FromPlain(AskRowDouble(link, 166, J, T));
    });
    return sum;
}

Currency TPlanProductItem::NZPFromRow(TKvorItem *J, int T, bool Closing)
{
    if (!J || T < 0 || T > GetRange())
        return Currency();
    if (!IsLeaf()) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                sum += child->NZPFromRow(J, T, Closing);
        return sum;
    }
    if (J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)); child && !child->EcoFlagSet(efONREALISATION))
                sum += NZPFromRow(child, T, Closing);
        return sum;
    }
    // Without work in progress nothing is held at the end of a period, and what goes into
    // production equals what comes out of it.
    if (!GetNZPCalculation())
        return Closing ? Currency() : CostFromRow260(J, T);
    const bool inTotal = J->GetInTotal() == meINTOTAL;
    if (!Closing) {
        if (inTotal)
            return J->GetGroupNo() == 1 ? AskRowInfo(this, 268, J, T) : AskRowInfo(J, kInfoIndirectForProduct, this, T);
        if (J->GetIdentNo() == kPayrollChargesIdent)
            return GetCostData(183, T);
    } else {
        if (J->GetIdentNo() == kPayrollChargesIdent && !inTotal)
            return GetCostData(180, T);
        if (inTotal)
            return HeldIndirect(J, T);
    }
    Currency sum;
    planproducts::ForEachLink(FSlaveList.get(), [&](TDependentItem *link) {
        if (!sum.IsZero() || link->GetIdentNo() != J->GetIdentNo())
            return;
        // The closing figure stands in kind 133 of the link, but for the opening balance of period
        // 0 in kind 186, where CalcFirstNZP reads the spread amounts too. The test above stops at
        // the first link with a value.
        sum = planproducts::FromPlain(Closing ? link->GetValue(T, T == 0 ? 186 : 133) : link->GetValue(T, kKindSAlias33));
    });
    return sum;
}

double TPlanProductItem::NormFromRow(TKvorItem *J, int T)
{
    double v = 0;
    if (!IsLeaf() || !J)
        return v;
    // The first own norm that is not 0 is taken, and the norms contained in the consumed products
    // are added to it. Groups give 0, as norms of different products cannot be added.
    for (TDependentItem *link : NormLinksOf(FSlaveList.get(), J))
        if (v == 0)
            v = link->GetValue(T, 130);
    planproducts::ForEachLink(FHalfStuffList.get(), [&](TDependentItem *link) { v += AskRowDouble(link, 173, J, T); });
    return v;
}

quint16 TPlanProductItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TPlanProductItem.GetInfo";
    switch (Code) {
    case 260: case 264: case 266: case 268: case 272: case 274: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        switch (Code) {
        case 260: q->Value = CostFromRow260(q->Row, I); break;
        case 264: q->Value = NZPFromRow(q->Row, I, false); break;
        case 266: q->Value = NZPFromRow(q->Row, I, true); break;
        case 268:
            q->Value = (FOptions.Contains(pioMineral) || FOptions.Contains(pioOil)) && q->Row &&
                               q->Row->GetGroupNo() == 1 && q->Row->GetIdentNo() == GetIdentNo()
                           ? q->Row->GetSValue(I)
                           : Currency();
            break;
        case 272: q->Value = CostFromRow272(q->Row, I); break;
        case 274:
            if (!IsLeaf()) {
                Currency sum;
                // The children are asked through GetInfo again, so each applies its own rule: a
                // semi-finished one gives 0, and the others choose their answer by whether they
                // consume semi-finished products.
                for (int i = 0; i < GetCount(); ++i)
                    if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)))
                        sum += AskRowInfo(child, 274, q->Row, I);
                q->Value = sum;
            } else if (GetIsSemiFinishedProduct()) {
                q->Value = Currency();
            } else {
                q->Value = ConsumesSemiProducts() ? CostFromRow272(q->Row, I) : CostFromRow260(q->Row, I);
            }
            break;
        }
        return Code;
    }
    case 265: case 267: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        const double scale = GetLookUpScaleValue();
        const Currency v = NZPFromRow(q->Row, I, Code == 267);
        q->Value = scale != 0 ? v / scale : Currency();
        return Code;
    }
    case 273: {
        auto &q = Dst.Ref<TRowInfoQuery>(kPlace);
        Currency sum;
        // Sums the display step that ends with period I, each period converted at its own rate
        // before adding. With a step of 3, I = 6 takes periods 4 to 6, and I = 2 takes only 1 and
        // 2, since the start does not go below 1.
        for (int t = std::max(1, I - GetLookUpStep() + 1); t <= I; ++t)
            sum += CostFromRow272(q.Row, t) * GetCurrencyFactor(t);
        q.Value = sum;
        return Code;
    }
    case 279: {
        // A number outside the known methods is asked as icmNONE, so an unchecked J is never
        // turned into a method.
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Currency base;
        GetAllocationBase(method, I, base);
        Dst.Ref<qint64>(kPlace) = base.Raw();
        return Code;
    }
    case 282: case 173: {
        auto *q = Dst.As<TRowInfoDouble>();
        if (!q)
            break;
        q->Value = Code == 282 ? GetProductCostOne(q->Row, I) : NormFromRow(q->Row, I);
        return Code;
    }
    case 270: {
        // The list of consumers depends on how the product is used: links to consuming products,
        // links as own material, or null in the other modes. The caller has to expect null.
        TMasterObject *list = nullptr;
        if (GetOwnProductMode() == opmSEMIPRODUCT)
            list = FProductMasterList.get();
        else if (GetOwnProductMode() == opmASMATERIAL)
            list = OwnMaterialLinks();
        Dst.Ref<TMasterObject *>(kPlace) = list;
        return Code;
    }
    case 271: Dst.Ref<bool>(kPlace) = true; return Code;
    case kInfoRowTitle:
        if (I == 220) {
            QString caption;
            switch (J) {
            case 1: caption = u"Реализовано"_s; break;
            case 3: caption = u"Произведено"_s; break;
            case 5: caption = u"Использовано"_s; break;
            case 7: caption = u"Остаток на конец периода"_s; break;
            case 267: caption = u"Остаток на начало периода"_s; break;
            default: break;
            }
            // The fixed captions are tried before the range from 256 up, because 267 lies in that
            // range and would otherwise be looked up as the ident number of a row.
            if (!caption.isEmpty()) {
                Dst.Ref<QString>(kPlace) = GetName() + u". "_s + caption;
                return Code;
            }
            if (J >= 256) {
                auto *item = OwnerFamily() ? dynamic_cast<TKvorItem *>(OwnerFamily()->FindItemWord(GetGroupNo(), qint16(J)))
                                           : nullptr;
                Dst.Ref<QString>(kPlace) =
                    u"%1. Использовано на \"%2\""_s.arg(item ? item->GetName() : QString(), GetName());
                return Code;
            }
        }
        if (I == 217) {
            Dst.Ref<QString>(kPlace) =
                IsLeaf() && ConsumesSemiProducts() ? u"Полуфабрикаты собственного производства"_s : GetName();
            return Code;
        }
        break;
    default: break;
    }
    return TProductItem::GetInfo(Dst, Code, I, J);
}
