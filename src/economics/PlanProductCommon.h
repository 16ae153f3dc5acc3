#pragma once
// What the units of the plan products share: the flags that tell an expense
// row's kind, the plain-number conversion and the walk over a link list.

#include "core/ClassCasts.h"
#include "core/KvorTypes.h"
#include "economics/LinkedObjects.h"
#include "economics/NormLinkIndexes.h"

#include <algorithm>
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

// ForEachLink for a walk that reads period P of each link: Visit(Link, Norm)
// gets the link's norm of period P as copied for the pass (null outside a
// pass), and the links a few steps on are asked for from memory while the
// current one is visited.
template <class F>
void ForEachLinkOfPeriod(TKvorHostObject *List, int P, F &&Visit)
{
    const std::vector<TDependentItem *> *links = List ? DependentLinksOf(List) : nullptr;
    if (!links) {
        ForEachLink(List, [&](TDependentItem *Link) { Visit(Link, nullptr); });
        return;
    }
    const TCopiedLinks *copied = CopiedLinksOf(List);
    const double *norms = copied ? copied->NormAt(P, 0) : nullptr;
    // The link itself kAhead steps before its figures, the figures (read
    // through the link) kAhead steps before the visit.
    constexpr size_t kAhead = 4;
    const size_t count = links->size();
    for (size_t i = 0; i < std::min(count, 2 * kAhead); ++i)
        TDependentItem::PrefetchLink((*links)[i]);
    for (size_t i = 0; i < std::min(count, kAhead); ++i)
        (*links)[i]->PrefetchPeriod(P, !norms);
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 * kAhead < count)
            TDependentItem::PrefetchLink((*links)[i + 2 * kAhead]);
        if (i + kAhead < count)
            (*links)[i + kAhead]->PrefetchPeriod(P, !norms);
        Visit((*links)[i], norms ? norms + i : nullptr);
    }
}

} // namespace planproducts
