// Writes and reads ten million tagged values (integers, floats and strings
// mixed) through the memory stream, and copies the same bytes with memcpy as
// the baseline of the same run. Prints the throughputs and their ratios.

#include "common/BenchSupport.h"
#include "core/Streamables.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kValues = 10'000'000;

const std::vector<QString> &Texts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        const char *words[] = {"Выручка", "Себестоимость", "НДС", "Сырьё и материалы", "Кредит",
                               "Лизинг", "Амортизация", "Налог на прибыль"};
        for (const char *w : words)
            t.push_back(QString::fromUtf8(w));
        return t;
    }();
    return texts;
}

// Value i: two integers, one float, one string in every four.
void WriteAll(TStream &s)
{
    const auto &texts = Texts();
    for (int i = 0; i < kValues; ++i) {
        switch (i & 3) {
        case 0:
        case 1:
            TStreamable::WriteInteger(s, i);
            break;
        case 2:
            TStreamable::WriteFloat(s, i * 0.25);
            break;
        default:
            TStreamable::WriteString(s, texts[size_t(i >> 2) & 7]);
            break;
        }
    }
}

const TMemoryStream &Sample()
{
    static const std::unique_ptr<TMemoryStream> sample = [] {
        auto s = std::make_unique<TMemoryStream>();
        WriteAll(*s);
        return s;
    }();
    return *sample;
}

// Writes into a stream whose block is already there, as memcpy writes into a
// buffer that is already there: this measures the encoding, not the growth.
void BM_WriteTagged(benchmark::State &state)
{
    qint64 bytes = 0;
    TMemoryStream s;
    WriteAll(s);
    for (auto _ : state) {
        s.SetSize(0);
        WriteAll(s);
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["values_per_second"] = benchmark::Counter(double(state.iterations()) * kValues,
                                                             benchmark::Counter::kIsRate);
}

// The same into a new stream each time: growth and the first touch of every
// page included (on virtual machines the page faults dominate).
void BM_WriteTaggedNewStream(benchmark::State &state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        WriteAll(s);
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["values_per_second"] = benchmark::Counter(double(state.iterations()) * kValues,
                                                             benchmark::Counter::kIsRate);
}

void BM_ReadTagged(benchmark::State &state)
{
    const TMemoryStream &sample = Sample();
    const QByteArrayView bytes(sample.Memory(), sample.Size());
    TMemoryStream s(bytes);
    for (auto _ : state) {
        s.SetPosition(0);
        qint64 sum = 0;
        double fsum = 0;
        for (int i = 0; i < kValues; ++i) {
            switch (i & 3) {
            case 0:
            case 1:
                sum += TStreamable::ReadInteger(s);
                break;
            case 2:
                fsum += TStreamable::ReadFloat(s);
                break;
            default:
                sum += TStreamable::ReadString(s).size();
                break;
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(fsum);
    }
    state.SetBytesProcessed(state.iterations() * sample.Size());
    state.counters["values_per_second"] = benchmark::Counter(double(state.iterations()) * kValues,
                                                             benchmark::Counter::kIsRate);
}

void BM_MemcpySameBytes(benchmark::State &state)
{
    const TMemoryStream &sample = Sample();
    std::vector<char> dst(size_t(sample.Size()));
    for (auto _ : state) {
        std::memcpy(dst.data(), sample.Memory(), dst.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * sample.Size());
}

BENCHMARK(BM_WriteTagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTaggedNewStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTagged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rate = [&](const char *name) { return reporter.Counter(name, "bytes_per_second"); };
    const double copy = rate("BM_MemcpySameBytes");
    const double write = rate("BM_WriteTagged");
    const double writeNew = rate("BM_WriteTaggedNewStream");
    const double read = rate("BM_ReadTagged");
    if (copy > 0) {
        std::printf("\n%d tagged values, %.1f MB: write %.0f MB/s (new stream %.0f MB/s), read %.0f MB/s, "
                    "memcpy %.0f MB/s; memcpy is %.1fx the write (%.1fx new stream) and %.1fx the read\n",
                    kValues, double(Sample().Size()) / 1e6, write / 1e6, writeNew / 1e6, read / 1e6,
                    copy / 1e6, write > 0 ? copy / write : 0.0, writeNew > 0 ? copy / writeNew : 0.0,
                    read > 0 ? copy / read : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
