// Formatting of grid values with the precision settings: the money path that
// writes a value's digits directly, against the same value through the
// general Format and through a double; reading typed numbers back.
#include "core/DataPrecisions.h"
#include "core/TextHelpers.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times three ways of turning the same 1,000 amounts into text, and the parsing of one grouped
// amount back into a Currency. Each formatting benchmark makes its own copy of the amounts and its
// formatter or settings before the loop, so only the conversions are timed. The item counts make
// the reported rates per amount, not per pass.
std::vector<Currency> Values()
{
    // Raw amounts rise from -4000000000 at i = 0 through -4 at i = 324 to 8333333321 at i = 999,
    // so both signs and very different lengths occur. The products exceed 32 bits, hence the
    // qint64 cast.
    std::vector<Currency> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(Currency::FromRaw(qint64(i) * 12345679 - 4000000000LL));
    return values;
}

void BM_FormatMoney(benchmark::State &state)
{
    const std::vector<Currency> values = Values();
    RPrecisionFormat format(dtCost);
    for (auto _ : state)
        for (Currency v : values)
            benchmark::DoNotOptimize(format.FormatCurrency(v));
    state.SetItemsProcessed(state.iterations() * qint64(values.size()));
}
BENCHMARK(BM_FormatMoney);

void BM_FormatMoneyThroughFormat(benchmark::State &state)
{
    const std::vector<Currency> values = Values();
    const TFormatSettings settings;
    for (auto _ : state)
        for (Currency v : values)
            benchmark::DoNotOptimize(Format(QStringLiteral("%.3n"), {TFormatArg(v)}, settings));
    state.SetItemsProcessed(state.iterations() * qint64(values.size()));
}
BENCHMARK(BM_FormatMoneyThroughFormat);

void BM_FormatDouble(benchmark::State &state)
{
    const std::vector<Currency> values = Values();
    RPrecisionFormat format(dtCost);
    for (auto _ : state)
        for (Currency v : values)
            benchmark::DoNotOptimize(format.FormatDouble(v.ToDouble()));
    state.SetItemsProcessed(state.iterations() * qint64(values.size()));
}
BENCHMARK(BM_FormatDouble);

void BM_ParseMoney(benchmark::State &state)
{
    // The groups are split by no-break spaces and the decimals by a comma, the same two characters
    // handed to the parser below.
    const QString text = QStringLiteral("-1\u00A0234\u00A0567,891");
    Currency value;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseCurrencyText(text, value, u',', QChar(0x00A0)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseMoney);

} // namespace

BENCHMARK_MAIN();
