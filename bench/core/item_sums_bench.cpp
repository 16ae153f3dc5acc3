// Sums and integrals over a family of 1,000 items of 10 fields and 120 periods,
// through the items' own operations (GetSumValue, GetIntegralValue), beside a
// plain loop that adds the same values straight from the same matrices.
// Prints the time per value of each and their ratios to the plain loop.

#include "common/BenchSupport.h"
#include "core/Families.h"
#include "core/KvorItems.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Builds one set of matrices of made-up amounts, then has four benchmarks add up the same
// 1,200,000 values, one through raw pointers and three through the items' methods. They share the
// one Sample behind TheSample, including its variant's Scale, so those that call the items set the
// scale before their loop. Each run leaves a per_value counter, which main looks up by benchmark
// name to print the table.
constexpr int kItems = 1000;
constexpr int kFields = 10;
constexpr int kPeriods = 120;
constexpr double kValuesPerRun = double(kItems) * kFields * kPeriods;

class BenchItem : public TKvorItem
{
public:
    explicit BenchItem(TKvorHostObject *AOwner) : TKvorItem(AOwner, kFields) {}
    void GetData(Currency &AData, int I, int J) override { AData = MatrixValue(I, J); }
    // Slot 0 is filled along with periods 1 to 120, giving the kPeriods + 1 values per field that
    // the plain loop steps over. Raw amounts stay between -1000000 and 1000002: item 999, field 0,
    // period 0 gives 7911081 % 2000003 = 1911072, stored as 911072.
    void Fill(int Seed)
    {
        for (int f = 0; f < kFields; ++f)
            for (int p = 0; p <= kPeriods; ++p)
                StoreMatrixValue(p, f, Currency::FromRaw(qint64((Seed * 7919 + f * 131 + p * 17) % 2000003) - 1000000));
    }
};

struct Sample {
    BenchVariant variant;
    TFamily *family = nullptr;
    std::vector<BenchItem *> items;
    Sample()
    {
        // The range is set first, so the family and items are constructed against a variant that
        // already has its 120 periods.
        variant.Range = kPeriods;
        family = new TFamily(&variant);
        for (int i = 0; i < kItems; ++i) {
            auto *item = new BenchItem(family);
            item->Fill(i);
            items.push_back(item);
        }
    }
    ~Sample()
    {
        // The flag goes up before the family is deleted. The variant is a member, so it outlives
        // this body and is still valid during the delete.
        variant.Destroying = true;
        delete family;
    }
};

Sample &TheSample()
{
    static Sample sample;
    return sample;
}

void SetPerValue(benchmark::State &state)
{
    // The rate flag multiplies the values of one run by the iterations and divides by the time;
    // the invert flag turns that into seconds per value. A pass of 1.2 ms gives 1e-9, which main
    // shows as 1.00 ns.
    state.counters["per_value"] = benchmark::Counter(
        kValuesPerRun, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainLoop(benchmark::State &state)
{
    Sample &s = TheSample();
    for (auto _ : state) {
        qint64 total = 0;
        for (BenchItem *item : s.items) {
            const Currency *data = item->MatrixData();
            for (int f = 0; f < kFields; ++f) {
                // A row is 121 values wide, so field 3 starts at 363; the sum skips slot 0, as the
                // calls with periods 1 to kPeriods do.
                const Currency *row = data + f * (kPeriods + 1);
                for (int p = 1; p <= kPeriods; ++p)
                    total += row[p].Raw();
            }
        }
        benchmark::DoNotOptimize(total);
    }
    SetPerValue(state);
}

void BM_GetSumValue(benchmark::State &state)
{
    Sample &s = TheSample();
    s.variant.Scale = 1.0;
    for (auto _ : state) {
        Currency total;
        for (BenchItem *item : s.items)
            for (int f = 0; f < kFields; ++f)
                total += item->GetSumValue(f, 1, kPeriods);
        benchmark::DoNotOptimize(total);
    }
    SetPerValue(state);
}

// In units: every factor is 1, so no value is multiplied.
void BM_GetIntegralValue(benchmark::State &state)
{
    Sample &s = TheSample();
    s.variant.Scale = 1.0;
    for (auto _ : state) {
        Currency total;
        for (BenchItem *item : s.items)
            for (int f = 0; f < kFields; ++f)
                total += item->GetIntegralValue(f, 1, kPeriods);
        benchmark::DoNotOptimize(total);
    }
    SetPerValue(state);
}

// In thousands: every value is multiplied and rounded.
void BM_GetIntegralValueScaled(benchmark::State &state)
{
    Sample &s = TheSample();
    s.variant.Scale = 1000.0;
    for (auto _ : state) {
        Currency total;
        for (BenchItem *item : s.items)
            for (int f = 0; f < kFields; ++f)
                total += item->GetIntegralValue(f, 1, kPeriods);
        benchmark::DoNotOptimize(total);
    }
    // The sample outlives this benchmark, so the scale is put back to units for whatever runs
    // next.
    s.variant.Scale = 1.0;
    SetPerValue(state);
}

BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetSumValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetIntegralValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetIntegralValueScaled)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto perValue = [&](const char *name) { return reporter.Counter(name, "per_value") * 1e9; };
    const double plain = perValue("BM_PlainLoop");
    // Every ratio divides by the plain loop's figure, so without a positive one nothing is
    // printed.
    if (plain > 0) {
        const auto line = [&](const char *what, const char *name) {
            const double v = perValue(name);
            std::printf("  %-34s %7.2f ns per value, %6.1fx the plain loop\n", what, v, v / plain);
        };
        std::printf("\n%d items x %d fields x %d periods:\n  %-34s %7.2f ns per value\n", kItems, kFields, kPeriods,
                    "plain loop over the matrices", plain);
        line("GetSumValue", "BM_GetSumValue");
        line("GetIntegralValue (units)", "BM_GetIntegralValue");
        line("GetIntegralValue (thousands)", "BM_GetIntegralValueScaled");
    }
    benchmark::Shutdown();
    return 0;
}
