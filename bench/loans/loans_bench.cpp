// The loans of a monthly plan of 120 periods with 200 agreements (old and
// new, simple and compound interest, credits, loans and budget loans):
// evaluation of every schedule with the checks and the six total rows, then
// the loan servicing section over the same range, beside the schedules
// alone. The closing lines give the time per agreement and period.

#include "common/BenchSupport.h"
#include "assets/AssetsClasses.h"
#include "assets/LoanServFamily.h"
#include "assets/ServiceFamily.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// Also a factor of the divisor in main, so the loans built and the time per agreement-period
// change together.
constexpr int kAgreements = 200;

struct Fixture {
    // The project must have its parameters and its families, sorted and parsed, before families
    // are fetched by number and loans are added. The service rows are filled before the first loan
    // is created.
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
        record.PrjCurrencyCode = kRoubleCurrencyCode;
        variant->CreateParam(&record);
        variant->Init(nullptr);
        for (const char *name : {"TServiceFamily", "TLoansFamily", "TSubLoansFamily"})
            variant->CreateNewKvorObject(QString::fromLatin1(name));
        variant->SortFamilies();
        variant->ParseFamilies();
        auto *service = dynamic_cast<TServiceFamily *>(variant->GetFamilies(kServiceFamilyNo));
        service->TakeOrCreate(1, QStringLiteral("Ставка 1"));
        service->TakeOrCreate(2, QStringLiteral("Ставка 2"));
        // Both service rows exist, but only row 1 is given a value, 8 in every period of the plan.
        for (int p = 1; p <= variant->GetRange(); ++p)
            service->Row(1)->SetSValue(p, Currency::FromInt(8));
        loans = dynamic_cast<TLoansFamily *>(variant->GetFamilies(kLoansFamilyNo));
        servicing = variant->GetFamilies(kLoanServicingFamilyNo);
        const int range = variant->GetRange();
        for (int k = 0; k < kAgreements; ++k) {
            auto *loan = new TLoanItem(loans);
            TLoanItemCreateStruct r;
            KvorInitLoanItemCreateStruct(&r);
            // Every fifth loan is an old one, 40 of the 200. Old loans fall into groups 1 to 3 and
            // new ones into 4 to 6: k = 10 gives 1 + 1 = 2, k = 7 gives 4 + 1 = 5.
            const bool old = k % 5 == 0;
            r.ItemGroupNo = qint16((old ? 1 : 4) + k % 3);
            r.ItemIdentNo = qint16(k + 1);
            r.ItemName = QStringLiteral("Соглашение %1").arg(k + 1);
            // Starts cover periods 1 to 24 and ends lie 36 to 95 periods later. The latest end is
            // at k = 119: 24 + 36 + 59 = 119, still inside the range of 120. The first payment
            // date falls zero to two periods after the start.
            const int begin = 1 + k % 24;
            r.ItemBeginDate = variant->GetDate(begin);
            r.ItemEndDate = variant->GetDate(std::min(range, begin + 36 + k % 60));
            r.ItemStartPayDate = variant->GetDate(begin + k % 3);
            // The two bits are set independently, so the loans cover all four combinations: k = 4
            // gives 4, k = 7 gives 2, k = 28 gives 6 and k = 1 gives 0.
            r.ItemFlags = (k % 4 == 0 ? 4u : 0u) | (k % 7 == 0 ? 2u : 0u);
            r.ItemScaleValue = 1;
            r.ItemScaleID = kRoubleCurrencyCode;
            r.ItemPercentage = 6 + k % 10;
            loan->CreateParam(&r);
            loan->Init(nullptr);
            if (old) {
                // An old loan starts from a balance at index 0, ahead of period 1, instead of an
                // amount obtained. Returns are entered in periods 1, 7 and so on to 115: 20 times
                // 4,000 is 80,000, below the smallest balance of 100,000.
                loan->SetCreditRest(0, Currency::FromInt(100000 + k));
                for (int p = 1; p <= range; p += 6)
                    loan->SetCreditReturn(p, Currency::FromInt(4000));
            } else {
                // A new loan is obtained in its first period and returned every sixth period after
                // it. Even 95 periods hold just 15 returns, 37,500 in all, so the returns entered
                // stay below the 50,000 or more obtained.
                loan->SetCreditObtain(begin, Currency::FromInt(50000 + 10 * k));
                for (int p = begin + 6; p <= loan->EndDateIndex(); p += 6)
                    loan->SetCreditReturn(p, Currency::FromInt(2500));
            }
        }
    }
    // Every schedule afresh, the checks and the totals.
    void Schedules()
    {
        // The loans are marked again before every pass, since their inputs stay the same between
        // iterations and each pass is meant to work out all schedules anew.
        for (int k = 0; k < loans->GetCount(); ++k)
            loans->GetItems(k)->SetModified(true);
        loans->Evaluate(1, variant->GetRange());
    }
    void Servicing()
    {
        // Evaluates only the servicing family, so Schedules() has to run first for it to follow
        // fresh loan figures.
        servicing->SetModified(true);
        servicing->Evaluate(1, variant->GetRange());
    }
    std::unique_ptr<TProjectManager> manager;
    TProject *variant = nullptr;
    TLoansFamily *loans = nullptr;
    // Kept as the base type because marking and evaluating are all that is asked of it.
    TFamily *servicing = nullptr;
};

Fixture &Data()
{
    // One fixture serves both benchmarks and main; the first call builds it, before any timed loop
    // starts.
    static Fixture fixture;
    return fixture;
}

void BM_Schedules(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state)
        f.Schedules();
    // Read once after the loop, so it shows the count left by the last pass, not a sum over
    // iterations.
    state.counters["warnings"] = f.loans->GetWarningCount();
}
BENCHMARK(BM_Schedules)->Unit(benchmark::kMillisecond);

void BM_SchedulesTotalsAndServicing(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        // Servicing has no benchmark of its own; its cost is the difference between this time and
        // that of BM_Schedules.
        f.Schedules();
        f.Servicing();
    }
}
BENCHMARK(BM_SchedulesTotalsAndServicing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double schedules = reporter.Milliseconds["BM_Schedules"];
    const double all = reporter.Milliseconds["BM_SchedulesTotalsAndServicing"];
    // 200 agreements over 120 periods make 24,000 cells, so 24 ms would print as 1,000 ns. If no
    // benchmark ran, this call is the one that builds the fixture.
    const double cells = double(kAgreements) * Data().variant->GetRange();
    if (schedules > 0 && all > 0)
        std::printf("\n%d agreements over %d monthly periods:\n"
                    "  schedules, checks and totals           %9.3f ms  %9.1f ns per agreement-period\n"
                    "  the same and the loan servicing        %9.3f ms  %9.1f ns per agreement-period\n",
                    kAgreements, Data().variant->GetRange(), schedules, schedules * 1e6 / cells, all,
                    all * 1e6 / cells);
    benchmark::Shutdown();
    return 0;
}
