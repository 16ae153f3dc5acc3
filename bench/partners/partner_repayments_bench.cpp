// A customer partner of a monthly plan of 120 periods with a deferred part in
// every period: its short-term repayment percentages are filled for periods
// 2..120, once cell by cell (each write brings every later period into line)
// and once inside one update of the row (the later periods follow once, when
// the update ends). The closing lines give both times and their ratio.

#include "common/BenchSupport.h"
#include "partners/PartnerItems.h"

#include <cstdio>
#include <memory>

namespace {

constexpr int kPeriods = 120;

class PartnerBenchVariant : public BenchVariant
{
public:
    PartnerBenchVariant() { Range = kPeriods; }
    bool DoGetModified() override { return false; }
    void DoSetModified(bool) override {}
};

struct Deferrals {
    PartnerBenchVariant variant;
    TPartnerItem *row = new TPartnerItem(&variant);
    Deferrals()
    {
        TPartnerCreateStruct record;
        KvorInitPartnerCreateStruct(&record);
        record.ItemGroupNo = 12000;
        record.ItemIdentNo = 21;
        record.ItemPartnerIdent = 21;
        record.ItemName = QStringLiteral("Покупатель");
        record.ItemStatus = psCustomer;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        for (int p = 1; p <= kPeriods; ++p) {
            row->SetData(Currency::FromInt(1000), p, 0);
            row->SetData(Currency(), p, 33);
            row->SetData(Currency::FromRaw(1000000), p, 35);
        }
        row->RecalcDebts(-1, 1, kPeriods);
    }
    ~Deferrals() { delete row; }
    // Percentages of 10 % and 20 % by turns, so that every write changes the row.
    void Fill(int Round)
    {
        const Currency percent = Currency::FromRaw(Round % 2 ? 100000 : 200000);
        for (int p = 2; p <= kPeriods; ++p)
            row->SetData(percent, p, 38);
    }
};

void BM_RepaymentsCellByCell(benchmark::State &state)
{
    Deferrals d;
    int round = 0;
    for (auto _ : state)
        d.Fill(++round);
    Currency balance;
    d.row->GetData(balance, kPeriods, 78);
    state.counters["balance"] = balance.ToDouble();
}

void BM_RepaymentsInOneUpdate(benchmark::State &state)
{
    Deferrals d;
    int round = 0;
    for (auto _ : state)
        d.row->RunInUpdate([&] { d.Fill(++round); });
    Currency balance;
    d.row->GetData(balance, kPeriods, 78);
    state.counters["balance"] = balance.ToDouble();
}

BENCHMARK(BM_RepaymentsCellByCell)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaymentsInOneUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double cells = reporter.Milliseconds["BM_RepaymentsCellByCell"];
    const double update = reporter.Milliseconds["BM_RepaymentsInOneUpdate"];
    std::printf("\nRepayment percentages of %d monthly periods: cell by cell %.3f ms, inside one update %.3f ms",
                kPeriods - 1, cells, update);
    if (update > 0)
        std::printf(" (%.1f times faster)", cells / update);
    std::printf("\n");
    return 0;
}
