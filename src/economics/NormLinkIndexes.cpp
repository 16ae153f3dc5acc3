#include "economics/NormLinkIndexes.h"

#include "core/ClassCasts.h"
#include "core/KvorHostObjects.h"
#include "economics/LinkedObjects.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// The outputs of the products that lists share (TSharedRows) as the pass
// last noted them. A product's seen output changes only when its matrix
// version moved since it was last compared, and versions only grow: while
// every product still has the version noted here, what it has seen is what
// was seen then, and the latest stamp of a period among the products, once
// found, holds for every list that shares them.
struct TNotedOutputs {
    std::vector<quint64> Versions; // [i]: Products[i]'s MatrixVersion when noted
    bool Known = false;
    quint64 Generation = 1;        // moves on when the outputs are noted again
    struct TLatest {
        quint64 Generation = 0;
        quint64 Stamp = 0;
    };
    std::vector<TLatest> Latest;   // [P]: the latest change stamp of period P, of Generation
};

// What the products sold in one period (TPeriodSold), with the products'
// matrix versions it was read at: the rows are read from the matrices, and
// a matrix whose version stayed holds what it held.
struct TSoldQuantities {
    int Period = 0; // 0: nothing read yet
    std::vector<quint64> Versions;
    std::vector<double> Sold;
    std::vector<char> SalesOnly;
    bool Any = false;
};

// The links of one list sorted by ident, each ident's links in list order.
struct TNormListIndex {
    TKvorHostObject *List = nullptr;
    TMasterLinksObject *LinkList = nullptr; // List as a link list, null for another list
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
    std::vector<const double *> Averages;
};

namespace {

using TListIndex = TNormListIndex;

// One copy of the products' rows for the lists that hold the same products
// in the same order: the rows of a product are its own, so such lists read
// the same figures, and a pass that walks every row's list for a period
// keeps one copy of them in the cache rather than one for each list.
struct TSharedRows {
    std::vector<TPlanProductItem *> Products;
    std::vector<TCopiedLinks::TProductRows> Rows;
    std::unique_ptr<TNotedOutputs> Noted;
    std::unique_ptr<TSoldQuantities> Sold;
};

struct TIndexState {
    int Depth = 0;
    // Freed with the index: the copies of the pass point into them.
    std::vector<std::unique_ptr<TSharedRows>> SharedRows;
    std::unordered_map<TKvorHostObject *, TListIndex> Lists;
    // The lists asked lately and their indexes, a list at the place its
    // address picks: a pass asks the lists of every row and product period
    // after period. A node of the map stays where it is until the map is
    // cleared.
    struct TRecent {
        TKvorHostObject *List = nullptr;
        TListIndex *Index = nullptr;
    };
    static constexpr size_t kRecent = 1024;
    std::array<TRecent, kRecent> Recent{};
    // Copies made again while the pass runs: a walk that read the earlier
    // ones may still hold them, so they are freed with the index.
    std::vector<std::vector<double>> RetiredNorms;
    std::vector<std::vector<TKvorItem *>> RetiredMasters;
    std::vector<std::vector<TPlanProductItem *>> RetiredProducts;
    std::vector<std::vector<TCopiedLinks::TProductRows>> RetiredRows;
    std::vector<std::vector<const double *>> RetiredAverages;
};

TIndexState &State()
{
    thread_local TIndexState state;
    return state;
}

TListIndex &IndexOf(TIndexState &State, TKvorHostObject *List)
{
    TIndexState::TRecent &recent =
        State.Recent[(reinterpret_cast<quintptr>(List) >> 4) & (TIndexState::kRecent - 1)];
    if (recent.List != List) {
        const auto [at, made] = State.Lists.try_emplace(List);
        recent.Index = &at->second;
        recent.List = List;
        if (made) {
            thread_local TClassCast<TMasterLinksObject> asLinkList;
            at->second.List = List;
            at->second.LinkList = asLinkList(List);
        }
    }
    return *recent.Index;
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
        // A link list keeps them from one pass to the next while its
        // children stay the same ones in the same order.
        TMasterLinksObject::TKeptLinks *kept = Index.LinkList ? &Index.LinkList->KeptLinks() : nullptr;
        if (kept && kept->Known && kept->Generation == List->ListGeneration()) {
            Index.All = kept->Links;
        } else {
            Index.All.clear();
            ForEachDependent(List, [&](TDependentItem *Link) { Index.All.push_back(Link); });
            if (kept)
                *kept = {true, List->ListGeneration(), Index.All};
        }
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

bool SameRows(const TCopiedLinks::TProductRows &A, const TCopiedLinks::TProductRows &B)
{
    return A.Sales == B.Sales && A.Sold == B.Sold && A.Made == B.Made && A.Last == B.Last;
}

// Points Copies (a Plain copy) at the shared copy of the same products and
// rows, made from these when no copy of the pass holds them yet.
void ShareRows(TIndexState &State, TCopiedLinks &Copies, const std::vector<TPlanProductItem *> &Products,
               const std::vector<TCopiedLinks::TProductRows> &Rows)
{
    const auto same = [&](const TSharedRows &Shared) {
        return Shared.Products == Products &&
               std::equal(Shared.Rows.begin(), Shared.Rows.end(), Rows.begin(), Rows.end(), SameRows);
    };
    // The rows of a plan mostly share one list of products: the copy made
    // last is tried first, and only a few before it.
    const size_t count = State.SharedRows.size();
    const TSharedRows *found = nullptr;
    for (size_t k = 0; k < std::min<size_t>(count, 4) && !found; ++k)
        if (same(*State.SharedRows[count - 1 - k]))
            found = State.SharedRows[count - 1 - k].get();
    if (!found) {
        auto shared = std::make_unique<TSharedRows>(TSharedRows{
            Products, Rows, std::make_unique<TNotedOutputs>(), std::make_unique<TSoldQuantities>()});
        found = shared.get();
        State.SharedRows.push_back(std::move(shared));
    }
    Copies.Products = found->Products.data();
    Copies.Rows = found->Rows.data();
    Copies.Noted = found->Noted.get();
    Copies.Sold = found->Sold.get();
}

// The last stamp given to a change of a product's output; stamps start at 1.
std::atomic<quint64> gOutputStamp{1};

// Whether PlainNormsSum takes its kept sums on this thread (TKeptNormSumsScope).
thread_local bool tUseKeptSums = false;

// Brings what was seen of Product's output (Rows) up to date with its
// matrix: a period whose output differs from what was seen, and every
// period when the periods themselves changed, gets a new stamp.
[[gnu::noinline]] void CompareOutputOf(TPlanProductItem *Product, const TCopiedLinks::TProductRows &Rows)
{
    TSeenOutput &seen = Product->SeenOutput();
    const quint64 version = Product->MatrixVersion();
    const size_t periods = Rows.Made ? size_t(std::max(Rows.Last, 0)) + 1 : 0;
    if (!seen.Known || seen.Made.size() != periods) {
        const quint64 stamp = ++gOutputStamp;
        seen.Made.resize(periods);
        seen.Stamps.assign(periods, stamp);
        seen.Resized = stamp;
        for (size_t p = 0; p < periods; ++p)
            seen.Made[p] = Rows.Made[p].Raw();
    } else {
        quint64 stamp = 0;
        for (size_t p = 0; p < periods; ++p)
            if (const qint64 made = Rows.Made[p].Raw(); made != seen.Made[p]) {
                if (stamp == 0)
                    stamp = ++gOutputStamp;
                seen.Made[p] = made;
                seen.Stamps[p] = stamp;
            }
    }
    seen.Version = version;
    seen.Known = true;
}

// Asked for every link of a list whose sums are kept: the matrix version
// tells without a comparison that nothing changed.
inline void NoteOutputOf(TPlanProductItem *Product, const TCopiedLinks::TProductRows &Rows)
{
    const TSeenOutput &seen = Product->SeenOutput();
    if (!seen.Known || seen.Version != Product->MatrixVersion()) [[unlikely]]
        CompareOutputOf(Product, Rows);
}

// Notes the output of every product of Links (NoteOutputOf); with the
// products' shared record, only when a product's matrix changed since the
// record was taken.
void NoteOutputsOf(const TCopiedLinks &Links)
{
    TNotedOutputs *noted = Links.Noted;
    if (noted && noted->Known) {
        size_t i = 0;
        while (i < Links.Links && Links.Products[i]->MatrixVersion() == noted->Versions[i])
            ++i;
        if (i == Links.Links)
            return;
    }
    for (size_t i = 0; i < Links.Links; ++i)
        NoteOutputOf(Links.Products[i], Links.Rows[i]);
    if (noted) {
        noted->Versions.resize(Links.Links);
        for (size_t i = 0; i < Links.Links; ++i)
            noted->Versions[i] = Links.Products[i]->MatrixVersion();
        noted->Known = true;
        ++noted->Generation;
    }
}

// The latest stamp of a change any product of Links saw in period P.
quint64 LatestChangeIn(const TCopiedLinks &Links, int P)
{
    quint64 latest = 0;
    for (size_t i = 0; i < Links.Links; ++i) {
        const TSeenOutput &seen = Links.Products[i]->SeenOutput();
        latest = std::max(latest, size_t(P) < seen.Stamps.size() ? seen.Stamps[size_t(P)] : seen.Resized);
    }
    return latest;
}

// Whether no product of Links changed its output of period P after Stamp.
bool OutputKeptSince(const TCopiedLinks &Links, int P, quint64 Stamp)
{
    NoteOutputsOf(Links);
    TNotedOutputs *noted = Links.Noted;
    if (!noted)
        return LatestChangeIn(Links, P) <= Stamp;
    if (noted->Latest.size() <= size_t(P))
        noted->Latest.resize(size_t(P) + 1);
    TNotedOutputs::TLatest &latest = noted->Latest[size_t(P)];
    if (latest.Generation != noted->Generation)
        latest = {noted->Generation, LatestChangeIn(Links, P)};
    return latest.Stamp <= Stamp;
}

// Ties Copies (a Plain copy of a row's list) to the sums kept with the
// list's norms; the sums kept for other settings or products are dropped.
void KeepSumsWith(TCopiedLinks &Copies, const std::vector<TPlanProductItem *> &Products, TKeptNormSums &Sums)
{
    if (Sums.Owner != Copies.Owner || Sums.ByCost != Copies.ByCost || Sums.InTotal != Copies.InTotal ||
        Sums.Range != Copies.Range || Sums.Products != Products) {
        Sums.Owner = Copies.Owner;
        Sums.ByCost = Copies.ByCost;
        Sums.InTotal = Copies.InTotal;
        Sums.Range = Copies.Range;
        Sums.Products = Products;
        for (std::vector<TKeptNormSums::TSum> &byPeriod : Sums.ByKind)
            byPeriod.clear();
    }
    Copies.Sums = &Sums;
}

} // namespace

quint64 OutputStamp()
{
    return gOutputStamp.load(std::memory_order_relaxed);
}

TKeptNormSumsScope::TKeptNormSumsScope(bool Use) : FWas(tUseKeptSums)
{
    tUseKeptSums = Use;
}

TKeptNormSumsScope::~TKeptNormSumsScope()
{
    tUseKeptSums = FWas;
}

TPeriodSold SoldIn(const TCopiedLinks &Links, int P)
{
    TSoldQuantities &kept = *Links.Sold;
    const size_t count = Links.Links;
    TPlanProductItem *const *products = Links.Products;
    bool same = kept.Period == P && kept.Versions.size() == count;
    for (size_t i = 0; same && i < count; ++i)
        same = products[i]->MatrixVersion() == kept.Versions[i];
    if (!same) {
        kept.Period = P;
        kept.Versions.resize(count);
        kept.Sold.resize(count);
        kept.SalesOnly.resize(count);
        kept.Any = false;
        for (size_t i = 0; i < count; ++i) {
            kept.Versions[i] = products[i]->MatrixVersion();
            const Currency q = Links.Rows[i].SoldAt(P);
            kept.Sold[i] = q.ToDouble();
            kept.SalesOnly[i] = q.IsZero() && !Links.Rows[i].SalesAt(P).IsZero() ? 1 : 0;
            kept.Any = kept.Any || !q.IsZero() || kept.SalesOnly[i] != 0;
        }
    }
    return {kept.Sold.data(), kept.SalesOnly.data(), kept.Any};
}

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
    // The sum kept for the period, taken where nothing it was worked out
    // from changed since.
    TKeptNormSums::TSum *kept = nullptr;
    if (Links.Sums) {
        std::vector<TKeptNormSums::TSum> &byPeriod = Links.Sums->ByKind[kind == kKindQuantity ? 0 : 1];
        if (byPeriod.size() <= size_t(P))
            byPeriod.resize(size_t(P) + 1);
        kept = &byPeriod[size_t(P)];
        if (tUseKeptSums && kept->Stamp != 0 && OutputKeptSince(Links, P, kept->Stamp)) {
            bool same = true;
            if (kept->Priced) {
                Currency c;
                Links.Owner->GetData(c, P, kKindC);
                same = std::bit_cast<quint64>(c.ToDouble()) == kept->Price;
            }
            if (same) {
                Sum = kept->Sum;
                return true;
            }
        }
    }
    // The outputs about to be read are taken as seen first: a change of one
    // while the walk runs would carry a newer stamp than the sum's.
    quint64 stamp = 0;
    if (kept) {
        NoteOutputsOf(Links);
        stamp = OutputStamp();
    }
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
    if (kept)
        *kept = {stamp, priced, std::bit_cast<quint64>(price), Sum};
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
    TListIndex &index = IndexOf(state, List);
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
    return &AllLinks(IndexOf(state, List), List);
}

namespace {

// What the pass copied of the links of Index's list, made at the first question.
const TCopiedLinks &CopiesOf(TIndexState &state, TListIndex &index)
{
    TKvorHostObject *List = index.List;
    const std::vector<TDependentItem *> &links = AllLinks(index, List);
    if (!index.Copied) {
        if (!index.Norms.empty())
            state.RetiredNorms.push_back(std::move(index.Norms));
        if (!index.Masters.empty())
            state.RetiredMasters.push_back(std::move(index.Masters));
        // A row's list, and a product's, keeps its copy from pass to pass:
        // a typed figure that is no norm leaves every norm as it was.
        TMasterLinksObject::TKeptNorms *kept = index.LinkList ? &index.LinkList->KeptNorms() : nullptr;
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
                *kept = {List->ListGeneration(), epoch, links.size(), columns, std::move(norms),
                         TKeptNormSums{}}; // the sums of the old copy go with it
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
        if (!index.Averages.empty())
            state.RetiredAverages.push_back(std::move(index.Averages));
        if (index.Copies.Plain) {
            ShareRows(state, index.Copies, index.Products, index.Rows);
            // No table of average costs moves while a pass runs.
            index.Averages.resize(links.size());
            for (size_t i = 0; i < links.size(); ++i)
                index.Averages[i] = TProductSlaveItem::PlainAverages(links[i], index.Copies.Range);
            index.Copies.Averages = index.Averages.data();
        }
        if (kept && index.Copies.Plain)
            KeepSumsWith(index.Copies, index.Products, kept->Sums);
        index.Copied = true;
    }
    return index.Copies;
}

} // namespace

const TCopiedLinks *CopiedLinksOf(TKvorHostObject *List)
{
    TIndexState &state = State();
    if (!List || state.Depth == 0)
        return nullptr;
    return &CopiesOf(state, IndexOf(state, List));
}

TNormListIndex *PassIndexOf(TMasterLinksObject *List)
{
    if (!List)
        return nullptr;
    TPassKept<TNormListIndex *> &place = List->PassIndex();
    if (TNormListIndex *const *kept = place.Kept()) [[likely]]
        return *kept;
    TIndexState &state = State();
    if (state.Depth == 0)
        return nullptr;
    return place.Keep(&IndexOf(state, List));
}

const std::vector<TDependentItem *> &DependentLinksOf(TNormListIndex &Index)
{
    return AllLinks(Index, Index.List);
}

const TCopiedLinks &CopiedLinksOf(TNormListIndex &Index)
{
    return CopiesOf(State(), Index);
}

// A link list's figure of a period: while costing runs, the sum of its links
// as the pass copied them.
void TMasterObject::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (I < 1 || I > GetRange())
        return;
    // While costing runs the links are known; when the list holds nothing
    // else, each adds its figure of the period as its GetData gives it.
    if (TNormListIndex *index = PassIndexOf(this)) {
        if (const std::vector<TDependentItem *> &links = DependentLinksOf(*index);
            links.size() == size_t(GetCount())) {
            const TCopiedLinks &copied = CopiedLinksOf(*index);
            if (PlainNormsSum(copied, I, J, AData))
                return;
            for (size_t i = 0; i < links.size(); ++i)
                links[i]->AddPeriodsData(&AData, I, I, J, copied.NormAt(I, i));
            return;
        }
    }
    for (int i = 0; i < GetCount(); ++i) {
        Currency v;
        if (TKvorObject *child = GetItems(i)) {
            child->GetData(v, I, J);
            AData += v;
        }
    }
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
    if (state.Depth++ == 0) {
        SetPassCopiesForget(&ForgetCopiedLinks);
        tCostingPass = ++passes;
    }
}

TNormLinkIndexScope::~TNormLinkIndexScope()
{
    TIndexState &state = State();
    if (--state.Depth == 0) {
        state.Lists.clear();
        state.Recent.fill({});
        state.RetiredNorms.clear();
        state.RetiredMasters.clear();
        state.RetiredProducts.clear();
        state.RetiredRows.clear();
        state.RetiredAverages.clear();
        state.SharedRows.clear();
        tCostingPass = 0;
    }
}
