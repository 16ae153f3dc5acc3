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
    // What was copied of them (see TCopiedLinks), made at the first question.
    bool Copied = false;
    TCopiedLinks Copies;
    std::vector<double> Norms;
    std::vector<TKvorItem *> Masters;
};

struct TIndexState {
    int Depth = 0;
    std::unordered_map<TKvorHostObject *, TListIndex> Lists;
    // Copies made again while the pass runs: a walk that read the earlier
    // ones may still hold them, so they are freed with the index.
    std::vector<std::vector<double>> RetiredNorms;
    std::vector<std::vector<TKvorItem *>> RetiredMasters;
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

void Forget(TListIndex &Index)
{
    Index.Copied = false;
}

// The dependent links of List in list order, found again when the list's
// size changed (what was copied of them too).
const std::vector<TDependentItem *> &AllLinks(TListIndex &Index, TKvorHostObject *List)
{
    if (Index.AllCount != List->GetCount()) {
        Index.AllCount = List->GetCount();
        Index.All.clear();
        ForEachDependent(List, [&](TDependentItem *Link) { Index.All.push_back(Link); });
        Forget(Index);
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

const TCopiedLinks *CopiedLinksOf(TKvorHostObject *List)
{
    TIndexState &state = State();
    if (!List || state.Depth == 0)
        return nullptr;
    TListIndex &index = state.Lists[List];
    const std::vector<TDependentItem *> &links = AllLinks(index, List);
    if (!index.Copied) {
        if (!index.Norms.empty())
            state.RetiredNorms.push_back(std::move(index.Norms));
        if (!index.Masters.empty())
            state.RetiredMasters.push_back(std::move(index.Masters));
        int columns = 0;
        for (const TDependentItem *link : links)
            columns = std::max(columns, link->FigureColumns());
        index.Norms.assign(size_t(columns) * links.size(), 0.0);
        index.Masters.assign(links.size(), nullptr);
        for (size_t i = 0; i < links.size(); ++i) {
            links[i]->CopyNorms(index.Norms.data() + i, links.size());
            index.Masters[i] = links[i]->GetMasterItem();
        }
        index.Copies = {links.size(), columns, index.Norms.data(), index.Masters.data()};
        index.Copied = true;
    }
    return &index.Copies;
}

void ForgetCopiedLinks()
{
    // A list may have lost a link and gained another: each is indexed anew.
    for (auto &[list, index] : State().Lists) {
        index.Count = -1;
        index.AllCount = -1;
        Forget(index);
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
        state.RetiredNorms.clear();
        state.RetiredMasters.clear();
        tCostingPass = 0;
    }
}
