// Indices and factors of an economic row between two periods: the value,
// quantity and price index (a chained quantity index for parents whose
// children carry different units) and the split of a cost row's change into
// what revenue, volume and price explain.

#include "economics/EcoItems.h"

#include "core/Exceptions.h"

#include <functional>

namespace {

// The three value callbacks an index is computed through: S, N and C of an
// item in one period.
struct TIndexValues {
    std::function<Currency(TCustomEcoItem *, int)> S, N, C;
};

bool SkippedChild(TCustomEcoItem *Child)
{
    return Child->EcoFlagSet(efNOIDX) || Child->EcoFlagSet(efONLYCOST);
}

template <class F>
void ForIndexChildren(TCustomEcoItem *Item, F &&Visit)
{
    for (int i = 0; i < Item->GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomEcoItem *>(Item->GetItems(i)); child && !SkippedChild(child))
            Visit(child);
}

// A zero base gives 0, which callers read as no index. A value going from 100 to 120 gives 1.2.
long double IndexRatio(TCustomEcoItem *Item, int Current, int Base, const TIndexValues &V)
{
    const long double b = V.S(Item, Base).ToLongDouble();
    return b == 0 ? 0 : V.S(Item, Current).ToLongDouble() / b;
}

// Descends until a leaf or a row with efHASNATDATA, whose own figures stand for its children.
long double SumLeaves(TCustomEcoItem *Item, int T, const TIndexValues &V)
{
    if (Item->GetCount() == 0 || Item->EcoFlagSet(efHASNATDATA))
        return V.S(Item, T).ToLongDouble();
    long double sum = 0;
    ForIndexChildren(Item, [&](TCustomEcoItem *child) { sum += SumLeaves(child, T, V); });
    return sum;
}

// Quantities of period B valued at the prices of the earlier of A and B; a
// missing price is replaced, when Fallback holds, by the other period's price
// corrected by the ratio X.
long double WeightedLeaves(TCustomEcoItem *Item, int A, int B, long double X, bool Fallback, const TIndexValues &V)
{
    if (Item->GetCount() > 0 && !Item->EcoFlagSet(efHASNATDATA)) {
        long double sum = 0;
        ForIndexChildren(Item, [&](TCustomEcoItem *child) { sum += WeightedLeaves(child, A, B, X, Fallback, V); });
        return sum;
    }
    // Without a quantity in B the row weighs nothing, so its prices are not read.
    const long double q = V.N(Item, B).ToLongDouble();
    if (q == 0)
        return 0;
    long double p = V.C(Item, A < B ? A : B).ToLongDouble();
    if (p == 0 && Fallback)
        p = A < B ? V.C(Item, B).ToLongDouble() / X : X * V.C(Item, A).ToLongDouble();
    return q * p;
}

long double NatIndex(TCustomEcoItem *Item, int Current, int Base, const TIndexValues &V)
{
    // Only groups 1 to 7 have a quantity index. Here and below 0 means that there is none.
    if (!Item->BelongsTo(7))
        return 0;
    if (Item->EcoFlagSet(efONLYCOST) && !(Item->GetGroupNo() == 4 && Item->GetIdentNo() == 12))
        return 0;
    if (Item->GetCount() == 0 || Item->EcoFlagSet(efHASNATDATA) || Item->EcoFlagSet(efSALARY)) {
        const long double n = V.N(Item, Current).ToLongDouble(), b = V.N(Item, Base).ToLongDouble();
        if (n == 0 || b == 0)
            return 0;
        return Current == Base ? 1.0L : n / b;
    }
    // With one child there are no units to mix, so the child's own index is taken, even if
    // ForIndexChildren would skip that child.
    if (Item->GetCount() == 1) {
        auto *child = dynamic_cast<TCustomEcoItem *>(Item->GetItems(0));
        return child ? NatIndex(child, Current, Base, V) : 0;
    }
    // The first pass finds the average price ratio from the children that have a value in both
    // periods. Current values of 220 and 330 against 200 and 300 at base prices give r = 550 / 500
    // = 1.1.
    long double sumV = 0, sumW = 0;
    ForIndexChildren(Item, [&](TCustomEcoItem *child) {
        const long double current = SumLeaves(child, Current, V);
        if (SumLeaves(child, Base, V) == 0 || current == 0)
            return;
        const long double w = WeightedLeaves(child, Base, Current, 1.0L, false, V);
        if (w == 0)
            return;
        sumV += current;
        sumW += w;
    });
    long double r = sumW != 0 ? sumV / sumW : 1.0L;
    // r is a divisor in WeightedLeaves, so it must not be zero.
    if (r == 0)
        r = 1.0L;
    // The second pass compares the quantities of both periods at the same prices. With Base the
    // earlier period, 10 units becoming 12 at price 5 and 4 becoming 3 at price 20 give (60 + 60)
    // / (50 + 80), about 0.92.
    long double numerator = 0, denominator = 0;
    ForIndexChildren(Item, [&](TCustomEcoItem *child) {
        numerator += WeightedLeaves(child, Base, Current, r, true, V);
        denominator += WeightedLeaves(child, Current, Base, r, true, V);
    });
    return denominator == 0 ? 0 : numerator / denominator;
}

long double PriceIndex(TCustomEcoItem *Item, int Current, int Base, const TIndexValues &V)
{
    if (!Item->BelongsTo(7))
        return 0;
    const long double c = V.C(Item, Base).ToLongDouble(), e = V.C(Item, Current).ToLongDouble();
    // A parent without prices of its own gets what the value index leaves after the quantity
    // index: 1.32 / 1.1 = 1.2.
    if (Item->GetCount() > 0 && c == 0 && e == 0) {
        const long double q = NatIndex(Item, Current, Base, V);
        return q == 0 ? 0 : IndexRatio(Item, Current, Base, V) / q;
    }
    if (c == 0 || e == 0)
        return 0;
    return Current == Base ? 1.0L : e / c;
}

// Step values of the look-up step ending at the period, seen from Caller.
TIndexValues StepValues(TCustomEcoItem *Caller)
{
    // The lambdas hold a bare pointer to Caller, so the result must not outlive it. Caller's
    // look-up step also sets the range for the children read through it.
    return {[Caller](TCustomEcoItem *I, int T) { return Caller->GetStepSValue(I, T); },
            [Caller](TCustomEcoItem *I, int T) { return Caller->GetStepNValue(I, T); },
            [Caller](TCustomEcoItem *I, int T) { return Caller->GetStepCValue(I, T); }};
}

TIndexValues PlainValues()
{
    return {[](TCustomEcoItem *I, int T) { return I->GetSValue(T); },
            [](TCustomEcoItem *I, int T) { return I->GetNValue(T); },
            [](TCustomEcoItem *I, int T) { return I->GetCValue(T); }};
}

Currency AsIndex(long double Ratio)
{
    // An infinite or undefined ratio cannot be held in a Currency and becomes 0.
    return std::isfinite(Ratio) ? Currency::FromLongDouble(Ratio) : Currency();
}

TCustomEcoItem *RevenueRow(TCustomEcoItem *Item)
{
    return dynamic_cast<TCustomEcoItem *>(Item->GetGainItem());
}

} // namespace

Currency TCustomEcoItem::GetSIndices(int CurrentPeriod, int BasePeriod)
{
    return AsIndex(IndexRatio(this, CurrentPeriod, BasePeriod, StepValues(this)));
}

Currency TCustomEcoItem::GetNIndices(int CurrentPeriod, int BasePeriod)
{
    return AsIndex(NatIndex(this, CurrentPeriod, BasePeriod, StepValues(this)));
}

Currency TCustomEcoItem::GetCIndices(int CurrentPeriod, int BasePeriod)
{
    return AsIndex(PriceIndex(this, CurrentPeriod, BasePeriod, StepValues(this)));
}

Currency TCustomEcoItem::GetCIndex(int CurrentPeriod, int BasePeriod)
{
    return AsIndex(PriceIndex(this, CurrentPeriod, BasePeriod, PlainValues()));
}

// Scales the base cost by the revenue index and subtracts the current cost, so a positive result
// means the cost grew less than revenue. A cost going from 100 to 110 with revenue up 1.2 times
// gives 120 - 110 = 10. Without a revenue row the index is 0 and the result is minus the current
// cost.
Currency TCustomEcoItem::GetSFactor(int CurrentPeriod, int BasePeriod)
{
    if (!BelongsTo(6) && !EcoFlagSet(efMINERAL))
        return Currency();
    TCustomEcoItem *revenue = RevenueRow(this);
    const Currency r = revenue ? revenue->GetSIndices(CurrentPeriod, BasePeriod) : Currency();
    return GetSLValue(BasePeriod) * r - GetSLValue(CurrentPeriod);
}

// The part of GetSFactor that volume explains. Parents add up their children; a leaf compares its
// quantity index with that of revenue: a base cost of 100 with indices 1.2 for revenue and 1.1 for
// the row gives 10.
Currency TCustomEcoItem::GetNFactor(int CurrentPeriod, int BasePeriod)
{
    if (!BelongsTo(6) || EcoFlagSet(efONLYCOST) || (GetGroupNo() == 4 && !EcoFlagSet(efSALARY)))
        return Currency();
    if (GetCount() > 0) {
        Currency sum;
        ForEachEcoChild([&](TCustomEcoItem *child) {
            if (!child->EcoFlagSet(efNOIDX))
                sum += child->GetNFactor(CurrentPeriod, BasePeriod);
        });
        return sum;
    }
    if (GetNValue(CurrentPeriod).IsZero() && GetNValue(BasePeriod).IsZero())
        return Currency();
    const Currency base = GetSLValue(BasePeriod);
    // A cost that did not exist in the base period counts in full as an unfavourable factor.
    if (base.IsZero())
        return -GetSLValue(CurrentPeriod);
    TCustomEcoItem *revenue = RevenueRow(this);
    const Currency revenueIndex = revenue ? revenue->GetNIndices(CurrentPeriod, BasePeriod) : Currency();
    return base * (revenueIndex - GetNIndices(CurrentPeriod, BasePeriod));
}

Currency TCustomEcoItem::GetCFactor(int CurrentPeriod, int BasePeriod)
{
    // Price gets what volume leaves: with a factor of 10 in total and 6 from volume it is 4. When
    // the volume factor is zero the price factor is zero too, not the whole total.
    const Currency n = GetNFactor(CurrentPeriod, BasePeriod);
    return n.IsZero() ? Currency() : GetSFactor(CurrentPeriod, BasePeriod) - n;
}
