// The leasing agreements of a monthly plan of 120 periods: 100 agreements
// with property tax in their payments (corrected base), credit charge on
// the average residual value and a commission, evaluated afresh by their
// family, beside the family's sums alone. The closing lines give the time
// per agreement and period.

#include "common/BenchSupport.h"
#include "assets/AssetsClasses.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "loans/LeasingFamilies.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// Sets both the number of agreements built and the divisor in main, so the printed time per
// agreement-period stays right when it changes. Group numbers are cast to qint16, so k + 1 has to
// stay within 32,767.
constexpr int kAgreements = 100;

struct Fixture {
    // Works in a fixed order: classes registered, project given its parameters and initialised,
    // family added, families sorted and parsed. Only then is the range read and the agreements
    // added, since their dates and row values are set by period.
    Fixture()
    {
        RegisterAssetsClasses();
        RegisterShellClasses();
        manager = std::make_unique<TProjectManager>();
        variant = new TProject(manager.get());
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = 1;
        record.PrjEntNum = 1;
        record.PrjVarNum = 1;
        record.PrjIsFact = 0;
        record.PrjProjectType = ptPlan;
        record.PrjTimeType = ttMONTH;
        record.PrjFromTime = EncodeDate(2014, 2, 1);
        record.PrjToTime = EncodeDate(2024, 1, 1);   // 120 months
        record.PrjActivityType = 1;
        record.PrjScaleValue = 1000;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = 643;
        variant->CreateParam(&record);
        variant->Init(nullptr);
        leasing = new TLeasingFamily(variant);
        variant->SortFamilies();
        variant->ParseFamilies();
        const int range = variant->GetRange();
        for (int k = 0; k < kAgreements; ++k) {
            auto *a = new TLeasingItem(leasing);
            TLeasingItemCreateStruct r;
            KvorInitLeasingItemCreateStruct(&r);
            r.ItemGroupNo = qint16(k + 1);
            r.ItemName = QStringLiteral("Лизинг %1").arg(k + 1);
            // Starts are spread over periods 1 to 12 and ends lie 36 to 107 periods later. The
            // latest end comes from k = 71: min(120, 12 + 36 + 71) = 119, so the cap matters only
            // if the plan is made shorter.
            const int begin = 1 + k % 12;
            r.ItemBeginDate = variant->GetDate(begin);
            r.ItemEndDate = variant->GetDate(std::min(range, begin + 36 + k % 72));
            r.ItemFlags = kLeasingTaxInPayments | kLeasingCorrectedTax;
            r.ItemValue = 1000000 + 1000 * k;
            r.ItemScaleValue = 1;
            r.ItemCurrencyID = 643;
            r.ItemScaleID = 643;
            r.ItemPayment = qint16(k % 3);
            r.ItemAutoCalc = true;
            a->CreateParam(&r);
            a->Init(nullptr);
            // These four rows get a value in every period from the start to the end of the
            // agreement, while the tax rate below is entered in the first period alone.
            for (int p = begin; p <= a->EndDateIndex(); ++p) {
                a->FindSubItem(llLoansPart)->SetValue(p, Currency::FromInt(50));
                a->FindSubItem(llLoanRate)->SetValue(p, Currency::FromInt(1));
                a->FindSubItem(llRewardRate)->SetValue(p, Currency::FromInt(1));
                a->FindSubItem(llPaymentsToPay)->SetValue(p, Currency::FromInt(30000));
            }
            a->FindSubItem(llTaxRate)->SetValue(begin, Currency::FromInt(20));
        }
    }
    void Agreements()
    {
        // No input changes between iterations, so each agreement is marked modified again before
        // every pass; otherwise later passes would not measure a fresh evaluation.
        for (int k = 0; k < leasing->GetCount(); ++k)
            leasing->GetItems(k)->SetModified(true);
        leasing->SetModified(true);
        leasing->Evaluate(1, variant->GetRange());
    }
    void SumsOnly()
    {
        // Marks the family but not its agreements, which leaves the sums as the work to repeat and
        // makes this the baseline for Agreements().
        leasing->SetModified(true);
        leasing->Evaluate(1, variant->GetRange());
    }
    // The manager is the one object held by an owning pointer; the fixture never deletes through
    // the two plain pointers below.
    std::unique_ptr<TProjectManager> manager;
    TProject *variant = nullptr;
    TLeasingFamily *leasing = nullptr;
};

Fixture &Data()
{
    // Built on the first call and shared by both benchmarks, so the agreements are set up once per
    // run.
    static Fixture fixture;
    return fixture;
}

void BM_LeasingAgreements(benchmark::State &state)
{
    // Fetched before the loop to keep the building of the fixture out of the measured time.
    Fixture &f = Data();
    for (auto _ : state)
        f.Agreements();
}
BENCHMARK(BM_LeasingAgreements)->Unit(benchmark::kMillisecond);

void BM_LeasingSumsOnly(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state)
        f.SumsOnly();
}
BENCHMARK(BM_LeasingSumsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys repeat the benchmark function names and must be renamed with them. The summary is
    // printed only when both times are above zero.
    const double all = reporter.Milliseconds["BM_LeasingAgreements"];
    const double sums = reporter.Milliseconds["BM_LeasingSumsOnly"];
    // 100 agreements over 120 periods make 12,000 cells. Times are in milliseconds, so the factor
    // 1e6 turns them into nanoseconds: 12 ms would print as 1,000 ns.
    const double cells = double(kAgreements) * Data().variant->GetRange();
    if (all > 0 && sums > 0)
        std::printf("\n%d agreements over %d monthly periods:\n"
                    "  every agreement evaluated afresh        %9.3f ms  %9.1f ns per agreement-period\n"
                    "  the family's sums alone (baseline)      %9.3f ms  %9.1f ns per agreement-period\n",
                    kAgreements, Data().variant->GetRange(), all, all * 1e6 / cells, sums, sums * 1e6 / cells);
    benchmark::Shutdown();
    return 0;
}
