#include "economics/NormLinkIndexes.h"

#include "core/ClassCasts.h"
#include "core/KvorHostObjects.h"
#include "economics/LinkedObjects.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>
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
    std::vector<TPlanProductItem *> Products;
    std::vector<TCopiedLinks::TProductRows> Rows;
};

struct TIndexState {
    int Depth = 0;
    std::unordered_map<TKvorHostObject *, TListIndex> Lists;
    // Copies made again while the pass runs: a walk that read the earlier
    // ones may still hold them, so they are freed with the index.
    std::vector<std::vector<double>> RetiredNorms;
    std::vector<std::vector<TKvorItem *>> RetiredMasters;
    std::vector<std::vector<TPlanProductItem *>> RetiredProducts;
    std::vector<std::vector<TCopiedLinks::TProductRows>> RetiredRows;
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

// Marks Copies Plain when every link is a plain norm of a plan product
// without work in progress and all share one owner and its settings; the
// products go into Products.
void FindPlainNorms(const std::vector<TDependentItem *> &Links, TCopiedLinks &Copies,
                    std::vector<TPlanProductItem *> &Products, std::vector<TCopiedLinks::TProductRows> &Rows)
{
    Copies.Plain = false;
    Products.clear();
    Rows.clear();
    if (Links.empty())
        return;
    TProductSlaveItem::TNormSettings first;
    for (size_t i = 0; i < Links.size(); ++i) {
        TProductSlaveItem::TNormSettings settings;
        if (!TProductSlaveItem::PlainNormSettings(Links[i], settings) || settings.Wip || !settings.Owner ||
            typeid(*settings.Master) != typeid(TPlanProductItem))
            return;
        if (i == 0)
            first = settings;
        else if (settings.Owner != first.Owner || settings.ByCost != first.ByCost ||
                 settings.InTotal != first.InTotal || settings.Range != first.Range)
            return;
        auto *product = static_cast<TPlanProductItem *>(settings.Master);
        Products.push_back(product);
        // No matrix is made, resized or freed while a pass runs.
        TCopiedLinks::TProductRows rows;
        if (const Currency *m = product->MatrixData()) {
            const int columns = product->MatrixColumns(), fields = product->MatrixFields();
            const auto row = [&](int F) { return F >= 0 && F < fields ? m + size_t(F) * size_t(columns) : nullptr; };
            rows = {row(0), row(1), row(product->GetPNDataIndex()), std::min(product->GetRange(), columns - 1)};
        }
        Rows.push_back(rows);
    }
    Copies.Plain = true;
    Copies.Products = Products.data();
    Copies.Rows = Rows.data();
    Copies.Owner = first.Owner;
    Copies.ByCost = first.ByCost;
    Copies.InTotal = first.InTotal;
    Copies.Range = first.Range;
    Copies.SemiConsumers = std::any_of(Products.begin(), Products.end(), [](TPlanProductItem *Product) {
        return Product->GetHasSemiFinishedProduct();
    });
}

} // namespace

thread_local constinit quint64 tCostingPass = 0;

bool PlainNormsSum(const TCopiedLinks &Links, int P, int J, Currency &Sum)
{
    using namespace eco;
    // Without work in progress the aliases read the plain kinds.
    const int kind = J == kKindNAlias34 ? kKindQuantity : J == kKindSAlias33 ? kKindSAlias14 : J;
    if (!Links.Plain || P < 1 || (kind != kKindQuantity && kind != kKindSAlias14))
        return false;
    Sum = Currency();
    if (P > Links.Range)
        return true;
    const double *norms = Links.NormAt(P, 0);
    // Every link of the list asks the same owner for the same price.
    bool priced = false;
    double price = 0;
    const auto priceOf = [&] {
        if (!priced) {
            Currency c;
            Links.Owner->GetData(c, P, kKindC);
            price = c.ToDouble();
            priced = true;
        }
        return price;
    };
    const bool byCost = Links.ByCost;
    const TVarExpenses inTotal = Links.InTotal;
    const TCopiedLinks::TProductRows *rows = Links.Rows;
    for (size_t i = 0; i < Links.Links; ++i) {
        const double output = rows[i].MadeAt(P).ToDouble();
        const double v =
            TProductSlaveItem::NormValue(norms ? norms[i] : 0.0, output, kind, byCost, inTotal, priceOf);
        Sum += std::isfinite(v) ? Currency::FromDouble(v) : Currency();
    }
    return true;
}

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
        // A row's list keeps its copy from pass to pass: a typed figure
        // that is no norm leaves every norm as it was.
        thread_local TClassCast<TMasterObject> asRowList;
        TMasterLinksObject::TKeptNorms *kept = nullptr;
        if (TMasterObject *rowList = asRowList(List))
            kept = &rowList->KeptNorms();
        const quint64 epoch = NormsEpoch();
        const bool reuse = kept && kept->Epoch == epoch && kept->Generation == List->ListGeneration() &&
                           kept->Links == links.size();
        std::vector<double> &norms = kept ? kept->Norms : index.Norms;
        int columns = 0;
        if (reuse) {
            columns = kept->Columns;
        } else {
            // A walk of this pass may still read the copy made before.
            if (kept && !kept->Norms.empty())
                state.RetiredNorms.push_back(std::move(kept->Norms));
            for (const TDependentItem *link : links)
                columns = std::max(columns, link->FigureColumns());
            norms.assign(size_t(columns) * links.size(), 0.0);
            for (size_t i = 0; i < links.size(); ++i)
                links[i]->CopyNorms(norms.data() + i, links.size());
            if (kept)
                *kept = {List->ListGeneration(), epoch, links.size(), columns, std::move(norms)};
        }
        const double *copied = kept ? kept->Norms.data() : index.Norms.data();
        index.Masters.assign(links.size(), nullptr);
        for (size_t i = 0; i < links.size(); ++i)
            index.Masters[i] = links[i]->GetMasterItem();
        index.Copies = {links.size(), columns, copied, index.Masters.data()};
        if (!index.Products.empty())
            state.RetiredProducts.push_back(std::move(index.Products));
        if (!index.Rows.empty())
            state.RetiredRows.push_back(std::move(index.Rows));
        FindPlainNorms(links, index.Copies, index.Products, index.Rows);
        index.Copied = true;
    }
    return &index.Copies;
}

namespace {

// The epoch times two, plus one while the epoch has been read since it last
// moved: a write moves it on only when a copy may have been made at its value,
// so reading a file, which stores norm after norm, costs a plain load a figure
// rather than a locked increment.
std::atomic<quint64> gNormsEpoch{2};

} // namespace

void NoteNormsWritten()
{
    quint64 value = gNormsEpoch.load(std::memory_order_relaxed);
    while ((value & 1) != 0 &&
           !gNormsEpoch.compare_exchange_weak(value, (value + 2) & ~quint64(1), std::memory_order_relaxed))
    {
    }
    if (CostingPass() != 0)
        ForgetCopiedLinks();
}

quint64 NormsEpoch()
{
    return gNormsEpoch.fetch_or(1, std::memory_order_relaxed) >> 1;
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
        state.RetiredProducts.clear();
        state.RetiredRows.clear();
        tCostingPass = 0;
    }
}
