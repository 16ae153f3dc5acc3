// Finding items by (group, ident) in a family of 5,000 items: linking the
// family's tree after loading (Parse) and resolving 20,000 references
// (FindItemWord), each beside the same work done by a plain walk of the
// family's list, which is what every search did before the family kept its
// index of keys. Prints the time of each and the walk's time as a multiple.

#include "common/BenchSupport.h"
#include "core/Families.h"
#include "core/KvorItems.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kGroups = 50;
constexpr int kPerGroup = 100; // ident 0 is the group's root
constexpr int kItems = kGroups * kPerGroup;
constexpr int kReferences = 20000;

class BenchItem : public TKvorItem
{
public:
    explicit BenchItem(TKvorHostObject *AOwner) : TKvorItem(AOwner) {}
    void SetKey(qint16 Group, qint16 Ident, qint16 ParentGroup, qint16 ParentIdent, qint32 Order)
    {
        FGroupNo = Group;
        FIdentNo = Ident;
        FParentGroupNo = ParentGroup;
        FParentIdentNo = ParentIdent;
        FOrder = Order;
        KeyChanged();
    }
};

// Every group: a root (g, 0), nine items under it (g, 1..9) and ninety under
// those (g, 10..99 under g, ident / 10), added in a shuffled order as a file
// may hold them.
struct Sample {
    BenchVariant variant;
    TTreeFamily *family = nullptr;
    std::vector<std::pair<qint16, qint16>> references;

    Sample()
    {
        std::mt19937 random(20240611);
        std::vector<int> order(kItems);
        for (int k = 0; k < kItems; ++k)
            order[size_t(k)] = k;
        std::shuffle(order.begin(), order.end(), random);
        family = new TTreeFamily(&variant);
        for (int k : order) {
            const qint16 group = qint16(k / kPerGroup + 1);
            const qint16 ident = qint16(k % kPerGroup);
            const qint16 parent = ident == 0 ? -1 : ident < 10 ? 0 : qint16(ident / 10);
            (new BenchItem(family))->SetKey(group, ident, parent < 0 ? 0 : group, parent < 0 ? 0 : parent, k + 1);
        }
        std::uniform_int_distribution<int> pick(0, kItems - 1);
        for (int r = 0; r < kReferences; ++r) {
            const int k = pick(random);
            references.emplace_back(qint16(k / kPerGroup + 1), qint16(k % kPerGroup));
        }
    }
    ~Sample()
    {
        variant.Destroying = true;
        delete family;
    }
    Sample(const Sample &) = delete;
    Sample &operator=(const Sample &) = delete;
};

// The search every lookup made before the index: a walk of the flat list.
TKvorItem *WalkFind(TFamily *Family, qint16 Group, qint16 Ident)
{
    for (int i = 0; i < Family->GetCount(); ++i) {
        auto *item = dynamic_cast<TItemStub *>(Family->GetItems(i));
        if (item && item->GetGroupNo() == Group && item->GetIdentNo() == Ident)
            return dynamic_cast<TKvorItem *>(item);
    }
    return nullptr;
}

void BM_ParseFamily(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sample = std::make_unique<Sample>();
        state.ResumeTiming();
        sample->family->Parse();
        state.PauseTiming();
        sample.reset();
        state.ResumeTiming();
    }
}

// Links the same tree as Parse does, finding each parent by a walk.
void BM_ParseFamilyByWalk(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sample = std::make_unique<Sample>();
        state.ResumeTiming();
        TTreeFamily *family = sample->family;
        family->SortItems();
        for (int i = 0; i < family->GetCount(); ++i) {
            auto *item = dynamic_cast<TKvorItem *>(family->GetItems(i));
            if (TKvorItem *parent = WalkFind(family, item->GetParentGroupNo(), item->GetParentIdentNo()))
                item->SetParent(parent);
        }
        state.PauseTiming();
        sample.reset();
        state.ResumeTiming();
    }
}

Sample &Parsed()
{
    static const std::unique_ptr<Sample> sample = [] {
        auto s = std::make_unique<Sample>();
        s->family->Parse();
        return s;
    }();
    return *sample;
}

void BM_ResolveReferences(benchmark::State &state)
{
    Sample &s = Parsed();
    for (auto _ : state) {
        int found = 0;
        for (const auto &[group, ident] : s.references)
            found += s.family->FindItemWord(group, ident) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}

void BM_ResolveReferencesByWalk(benchmark::State &state)
{
    Sample &s = Parsed();
    for (auto _ : state) {
        int found = 0;
        for (const auto &[group, ident] : s.references)
            found += WalkFind(s.family, group, ident) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_ParseFamily)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseFamilyByWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveReferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveReferencesByWalk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto line = [&](const char *what, const char *indexed, const char *walk) {
        const double a = reporter.Milliseconds[indexed], b = reporter.Milliseconds[walk];
        if (a > 0 && b > 0)
            std::printf("  %-36s %9.3f ms; by a plain walk of the list %9.3f ms (%.0fx)\n", what, a, b, b / a);
    };
    std::printf("\nA family of %d items:\n", kItems);
    line("Parse (link the tree)", "BM_ParseFamily", "BM_ParseFamilyByWalk");
    line("resolve 20,000 references", "BM_ResolveReferences", "BM_ResolveReferencesByWalk");
    benchmark::Shutdown();
    return 0;
}
