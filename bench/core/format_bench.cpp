// Formatting of cell values as the grids do it ("%.3n" of money and of floats),
// beside the baselines of the same run: QString::number of the double and the
// money type's own text.

#include "core/Currency.h"
#include "core/FormatStrings.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

namespace {

// Times turning one number into text, through Format and through a plainer conversion, for doubles
// and for Currency. The four loops cycle through the same 1,024 numbers, so each Format figure can
// be set against its baseline.
const std::vector<double> &Values()
{
    static const std::vector<double> values = [] {
        std::vector<double> v;
        // The remainder stays within 0..100002, so the values have both signs and differing
        // lengths: i = 0 gives -50000, i = 1 gives 7919 * 12.3457 - 50000 = 47765.5983.
        for (int i = 0; i < 1024; ++i)
            v.push_back((i * 7919 % 100003) * 12.3457 - 50000.0);
        return v;
    }();
    return values;
}

void FormatDouble(benchmark::State &state)
{
    const QString format = QStringLiteral("%.3n");
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps i only because the table's size is a power of two: 1024 & 1023 is 0
        // again.
        benchmark::DoNotOptimize(Format(format, {Values()[i++ & 1023]}));
    }
    state.SetItemsProcessed(state.iterations());
}

void FormatCurrency(benchmark::State &state)
{
    // Converted ahead of the loop to keep FromDouble out of the timing.
    std::vector<Currency> money;
    for (double v : Values())
        money.push_back(Currency::FromDouble(v));
    const QString format = QStringLiteral("%.3n");
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Format(format, {money[i++ & 1023]}));
    }
    state.SetItemsProcessed(state.iterations());
}

void BaselineQStringNumber(benchmark::State &state)
{
    size_t i = 0;
    for (auto _ : state) {
        // QString::number inserts no group separators.
        benchmark::DoNotOptimize(QString::number(Values()[i++ & 1023], 'f', 3));
    }
    state.SetItemsProcessed(state.iterations());
}

void BaselineCurrencyToString(benchmark::State &state)
{
    std::vector<Currency> money;
    for (double v : Values())
        money.push_back(Currency::FromDouble(v));
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(money[i++ & 1023].ToString(3, u',', QChar(0x00A0)));
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(FormatDouble);
BENCHMARK(BaselineQStringNumber);
BENCHMARK(FormatCurrency);
BENCHMARK(BaselineCurrencyToString);
BENCHMARK_MAIN();
