#pragma once
// Small rules shared by the material resource rows (MatResourceItems.cpp,
// MatResourceSalesItems.cpp and FactMaterialItems.cpp): the shortage
// threshold of a stock, the rounding of unit changes and raw products, and
// the walk over a row's norms.

#include "core/ClassCasts.h"
#include "core/Currency.h"
#include "economics/EcoConsts.h"
#include "economics/LinkedObjects.h"
#include "economics/PlanProductCommon.h"
#include "economics/ProductSlaveItems.h"

#include <QVarLengthArray>

#include <cmath>
#include <vector>

namespace matres {

// A stock is short below -0.009 units.
inline const Currency kShortQuantity = Currency::FromRaw(-90);

// Value x Rate rounded to the fixed-point grid (a unit change).
inline Currency Scaled(Currency Value, long double Rate)
{
    const long double raw = static_cast<long double>(Value.Raw()) * Rate;
    return std::isfinite(raw) && std::fabs(raw) < 9.2e18L ? Currency::FromRaw(std::llround(raw)) : Currency();
}

// A raw product rounded to the grid, halves to even; 0 when it is no storable number.
inline Currency RawRounded(long double Raw)
{
    return std::isfinite(Raw) && std::fabs(Raw) < 9.2e18L ? Currency::FromRaw(RoundHalfEvenToInt64(Raw)) : Currency();
}

template <class F>
void ForEachNorm(TMasterObject *List, F &&Visit)
{
    planproducts::ForEachLink(List, Visit);
}

inline bool CalculatesWip(TDependentItem *Link)
{
    thread_local TClassCast<TProductSlaveItem> asSlave;
    auto *slave = asSlave(Link);
    return slave && slave->GetNZPCalculation();
}

// What a material row stores of its norms in the periods From..To, at
// [t - From]: the money (norms by cost, kind 33) or the quantity (kind 34),
// and where work in progress is calculated the quantity produced (kind 3,
// norms in quantity only) and the money of the output (kind 14). The norms'
// figures read nothing the row stores, so they are summed before it stores
// any.
// Costing asks for one period at a time: that one is held in place.
using TNormPeriodSums = QVarLengthArray<Currency, 1>;
struct TNormSums {
    TNormPeriodSums Main, Quantities, Money;
};

// List's GetPeriodsData of kind J; one period is asked of the list as
// GetPeriodsData asks it.
inline TNormPeriodSums NormPeriodsData(TMasterObject *List, int From, int To, int J)
{
    if (From == To) {
        TNormPeriodSums one(1);
        List->GetData(one[0], From, J);
        return one;
    }
    const std::vector<Currency> all = List->GetPeriodsData(From, To, J);
    return TNormPeriodSums(all.begin(), all.end());
}

inline TNormSums NormSums(TMasterObject *List, int From, int To, bool ByCost, bool Wip)
{
    TNormSums sums;
    sums.Main = NormPeriodsData(List, From, To, ByCost ? eco::kKindSAlias33 : eco::kKindNAlias34);
    if (Wip && !ByCost)
        sums.Quantities = NormPeriodsData(List, From, To, eco::kKindQuantity);
    if (Wip)
        sums.Money = NormPeriodsData(List, From, To, eco::kKindSAlias14);
    return sums;
}

} // namespace matres
