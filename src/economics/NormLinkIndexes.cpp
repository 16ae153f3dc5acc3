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
    // Norms[(P - 1) * All.size() + i]: link i's norm of period P, for the
    // periods 1..NormColumns; made at the first question for a period.
    int NormColumns = -1;
    std::vector<double> Norms;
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

// The dependent links of List in list order, found again when the list's
// size changed (the norms copied of them too).
const std::vector<TDependentItem *> &AllLinks(TListIndex &Index, TKvorHostObject *List)
{
    if (Index.AllCount != List->GetCount()) {
        Index.AllCount = List->GetCount();
        Index.All.clear();
        ForEachDependent(List, [&](TDependentItem *Link) { Index.All.push_back(Link); });
        Index.NormColumns = -1;
        Index.Norms = {};
    }
    return Index.All;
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
    return &AllLinks(state.Lists[List], List);
}

const double *NormsOfPeriod(TKvorHostObject *List, int P)
{
    TIndexState &state = State();
    if (!List || state.Depth == 0 || P < 1)
        return nullptr;
    TListIndex &index = state.Lists[List];
    const std::vector<TDependentItem *> &links = AllLinks(index, List);
    if (index.NormColumns < 0) {
        int columns = 0;
        for (const TDependentItem *link : links)
            columns = std::max(columns, link->FigureColumns());
        index.Norms.assign(size_t(columns) * links.size(), 0.0);
        for (size_t i = 0; i < links.size(); ++i)
            links[i]->CopyNorms(index.Norms.data() + i, links.size());
        index.NormColumns = columns;
    }
    if (P > index.NormColumns || links.empty())
        return nullptr;
    return index.Norms.data() + size_t(P - 1) * links.size();
}

void ForgetCopiedNorms()
{
    for (auto &[list, index] : State().Lists) {
        index.NormColumns = -1;
        index.Norms = {};
    }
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
