// The fixed assets of a monthly plan of 120 periods with 1,000 acquisitions,
// each bought from its supplier and put into service a month later: the
// investment family, then the fixed-assets family with its depreciation
// total, evaluated over the whole range; once in a plan without the unified
// agricultural tax and once in an agricultural plan that pays it (the
// automatic ECXN write-off and its checks run at the end of every row). The
// closing lines give the time per row and period of both.

#include "common/AssetBuilders.h"
#include "common/BenchSupport.h"
#include "assets/AssetsClasses.h"
#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/InvestFamilies.h"
#include "assets/InvestItems.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "economics/EcoItems.h"
#include "economics/CustomerItems.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// Builds two plans that differ in activity type and in the agricultural tax switch, and times the
// same evaluation on each. A Fixture sets up the manager, the plan, its families and the asset
// rows once, in its constructor; Evaluate then runs over them as often as the benchmark asks.
// Plain and WithECXN each keep one fixture for the whole run, so the iterations of a benchmark
// work on the same rows. The main function collects the times in a FigureReporter and turns them
// into nanoseconds per row and period.
constexpr int kRows = 1000;

// The expense section whose depreciation row (4, 12) receives the total.
class BenchExpenses : public TTreeFamily
{
public:
    explicit BenchExpenses(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = 21; }
};

struct Fixture {
    explicit Fixture(bool Agro)
    {
        // Classes are registered before any object is made; the partners family further down is
        // created from its class name given as a string.
        RegisterAssetsClasses();
        RegisterShellClasses();
        manager = std::make_unique<TProjectManager>();
        variant = new TProject(manager.get());
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = CalcTypeToActivityCode(Agro ? etAGRO : etPRODUCTION);
        record.PrjActivityType = record.PrjEntType;
        record.PrjEntNum = 1;
        record.PrjVarNum = 1;
        record.PrjIsFact = 0;
        record.PrjProjectType = ptPlan;
        record.PrjTimeType = ttMONTH;
        record.PrjFromTime = EncodeDate(2014, 1, 1);
        record.PrjToTime = EncodeDate(2023, 12, 1);   // 120 months
        record.PrjScaleValue = 1000;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = 643;
        variant->CreateParam(&record);
        variant->Init(nullptr);
        if (Agro)
            variant->SetAgroWithECXN(true);
        auto *expenses = new BenchExpenses(variant);
        auto *depreciation = new TPlanEcoItem(expenses);
        TEcoItemCreateStruct eco;
        KvorInitEcoItemCreateStruct(&eco);
        eco.ItemGroupNo = 4;
        eco.ItemIdentNo = 12;
        eco.ItemName = QStringLiteral("Амортизация");
        depreciation->CreateParam(&eco);
        variant->CreateNewKvorObject(QStringLiteral("TPartnersFamily"));
        invest = new TInvestFamily(variant);
        funds = new TFundsFamily(variant);
        FillInvestFamilyRoot(invest);
        FillFundsFamilyRows(funds);
        AssetBuilders::NewMachineryGroup(funds);
        variant->SortFamilies();
        variant->ParseFamilies();
        for (int k = 0; k < kRows; ++k) {
            TNewFundsItem *row =
                AssetBuilders::NewAssetRow<TNewFundsItem>(funds, kInvestGroup, AssetBuilders::kMachineryIdent, k);
            rows.push_back(row);
        }
        // The rows made above are not linked until this second parse. The next loop reaches
        // through InvestSt() to each row's investment item and its first supplier, so the rows are
        // kept in a list and filled in a pass of their own.
        variant->ParseFamilies();
        for (int k = 0; k < kRows; ++k) {
            TNewFundsItem *row = rows[size_t(k)];
            // Inside the loop this local hides the family member of the same name.
            auto *invest = dynamic_cast<TNewInvestItem *>(row->InvestSt());
            // Purchases spread over periods 1 to 24 and the periods of use over 36 to 155. Row 30,
            // for example, is bought for 100030 in period 7, put into service in period 8 and used
            // for 66 periods.
            const int bought = 1 + k % 24;
            dynamic_cast<TKvorItem *>(invest->Suppliers()->GetItems(0))
                ->SetData(Currency::FromInt(100000 + k), bought, 10);
            invest->SetIDate(bought + 1);
            row->SetPeriodOfUsed(36 + k % 120);
        }
    }
    void Evaluate()
    {
        // The in-use mark is held only around the evaluation. Both families start from period 0,
        // while the closing lines divide by the 120 periods alone.
        variant->SetInUse(true);
        invest->Evaluate(0, variant->GetRange());
        funds->Evaluate(0, variant->GetRange());
        variant->SetInUse(false);
    }
    // The manager is the only object the fixture deletes itself; the plain pointers below are
    // borrowed.
    std::unique_ptr<TProjectManager> manager;
    TProject *variant = nullptr;
    TInvestFamily *invest = nullptr;
    TFundsFamily *funds = nullptr;
    std::vector<TNewFundsItem *> rows;
};

Fixture &Plain()
{
    static Fixture fixture(false);
    return fixture;
}

Fixture &WithECXN()
{
    static Fixture fixture(true);
    return fixture;
}

void BM_AssetsAndInvestments(benchmark::State &state)
{
    // Fetched before the timed loop, so that building the fixture on first use is not measured.
    Fixture &f = Plain();
    for (auto _ : state)
        f.Evaluate();
    state.counters["warnings"] = f.funds->GetWarningCount();
}
BENCHMARK(BM_AssetsAndInvestments)->Unit(benchmark::kMillisecond);

void BM_AssetsAndInvestmentsWithECXN(benchmark::State &state)
{
    Fixture &f = WithECXN();
    for (auto _ : state)
        f.Evaluate();
    state.counters["errors"] = f.funds->GetErrorCount();
}
BENCHMARK(BM_AssetsAndInvestmentsWithECXN)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must equal the registered names. A benchmark left out by a command line filter
    // reads as 0 here, and the closing lines are then not printed.
    const double plain = reporter.Milliseconds["BM_AssetsAndInvestments"];
    const double ecxn = reporter.Milliseconds["BM_AssetsAndInvestmentsWithECXN"];
    // 1000 rows by 120 periods make 120,000 cells, so 12 ms would print as 100 ns per row-period.
    const double cells = double(kRows) * Plain().variant->GetRange();
    if (plain > 0 && ecxn > 0)
        std::printf("\n%d acquisitions over %d monthly periods:\n"
                    "  investments, assets and depreciation total   %9.3f ms  %9.1f ns per row-period\n"
                    "  the same with the ECXN write-off             %9.3f ms  %9.1f ns per row-period\n",
                    kRows, Plain().variant->GetRange(), plain, plain * 1e6 / cells, ecxn, ecxn * 1e6 / cells);
    benchmark::Shutdown();
    return 0;
}
