#include "economics/NormLinkIndexes.h"

#include "core/ClassCasts.h"
#include "core/KvorHostObjects.h"
#include "economics/LinkedObjects.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The links of one list sorted by ident, each ident's links in list order.
struct TListIndex {
    int Count = -1;
    std::vector<std::pair<qint16, TDependentItem *>> Links;
    // Every dependent link in list order, kept apart from the ident index.
    int AllCount = -1;
    std::vector<TDependentItem *> All;
};

struct TIndexState {
    int Depth = 0;
    std::unordered_map<TKvorHostObject *, TListIndex> Lists;
};

TIndexState &State()
{
    thread_local TIndexState state;
    return state;
}

template <class F>
void ForEachDependent(TKvorHostObject *List, F &&Visit)
{
    thread_local TClassCast<TDependentItem> asLink;
    for (int i = 0; i < List->GetCount(); ++i)
        if (TDependentItem *link = asLink(List->GetItems(i)))
            Visit(link);
}

} // namespace

thread_local constinit quint64 tCostingPass = 0;

void NormLinksOfIdent(TKvorHostObject *List, qint16 Ident, TNormLinks &Links)
{
    Links.clear();
    if (!List)
        return;
    TIndexState &state = State();
    if (state.Depth == 0) {
        ForEachDependent(List, [&](TDependentItem *Link) {
            if (Link->GetIdentNo() == Ident)
                Links.append(Link);
        });
        return;
    }
    TListIndex &index = state.Lists[List];
    // A list whose size changed since it was indexed is indexed again.
    if (index.Count != List->GetCount()) {
        index.Count = List->GetCount();
        index.Links.clear();
        ForEachDependent(List, [&](TDependentItem *Link) { index.Links.emplace_back(Link->GetIdentNo(), Link); });
        std::stable_sort(index.Links.begin(), index.Links.end(),
                         [](const auto &A, const auto &B) { return A.first < B.first; });
    }
    auto it = std::lower_bound(index.Links.begin(), index.Links.end(), Ident,
                               [](const auto &Entry, qint16 Key) { return Entry.first < Key; });
    for (; it != index.Links.end() && it->first == Ident; ++it)
        Links.append(it->second);
}

const std::vector<TDependentItem *> *DependentLinksOf(TKvorHostObject *List)
{
    TIndexState &state = State();
    if (!List || state.Depth == 0)
        return nullptr;
    TListIndex &index = state.Lists[List];
    if (index.AllCount != List->GetCount()) {
        index.AllCount = List->GetCount();
        index.All.clear();
        ForEachDependent(List, [&](TDependentItem *Link) { index.All.push_back(Link); });
    }
    return &index.All;
}

TNormLinkIndexScope::TNormLinkIndexScope()
{
    TIndexState &state = State();
    // Numbered across threads, so that no two passes share a number.
    static std::atomic<quint64> passes{0};
    if (state.Depth++ == 0)
        tCostingPass = ++passes;
}

TNormLinkIndexScope::~TNormLinkIndexScope()
{
    TIndexState &state = State();
    if (--state.Depth == 0) {
        state.Lists.clear();
        tCostingPass = 0;
    }
}
