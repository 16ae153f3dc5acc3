#pragma once
// What the units of the plan products share: the flags that tell an expense
// row's kind, the plain-number conversion and the walk over a link list.

#include "core/ClassCasts.h"
#include "core/KvorTypes.h"
#include "economics/LinkedObjects.h"
#include "economics/NormLinkIndexes.h"

#include <cmath>

namespace planproducts {

inline constexpr quint32 kMaterialRowFlag = 0x1000;
inline constexpr quint32 kWageRowFlag = 0x2000;
inline constexpr quint32 kDeletedRowFlag = 0x80;

inline Currency FromPlain(double Value)
{
    return std::isfinite(Value) ? Currency::FromDouble(Value) : Currency();
}

template <class F>
void ForEachLink(TKvorHostObject *List, F &&Visit)
{
    if (!List)
        return;
    // While costing runs the list's links are known already.
    if (const std::vector<TDependentItem *> *links = DependentLinksOf(List)) {
        for (size_t i = 0; i < links->size(); ++i)
            Visit((*links)[i]);
        return;
    }
    thread_local TClassCast<TDependentItem> asLink;
    for (int i = 0; i < List->GetCount(); ++i)
        if (auto *link = asLink(List->GetItems(i)))
            Visit(link);
}

} // namespace planproducts
