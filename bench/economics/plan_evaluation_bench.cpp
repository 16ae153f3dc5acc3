// The evaluation of the large production plan of the journeys benchmark
// (120 monthly periods from the shipped template: 100 products, 150
// variable expense rows and 150 material rows, each with a norm for every
// product, 50 fixed assets and 50 loans), with the model alone: no window
// is made. A full evaluation is given per norm of a product and period
// (goal: at most 0.3 µs); the evaluation after a produced quantity is
// changed in period 60 and in period 1 (what the production window starts
// after a typed figure, without the refresh of the windows) is set beside
// it; the plan's file loaded with a warm heap is set beside a plain read of
// its bytes (goal: within 3x).

#include "common/BenchSupport.h"
#include "common/PlanBuilders.h"

#include "assets/AssetsClasses.h"
#include "core/AppConfig.h"
#include "core/CoreClasses.h"
#include "core/StreamFormat.h"
#include "economics/EconomicsClasses.h"
#include "loans/LoansFamily.h"
#include "partners/PartnersClasses.h"
#include "reported/ReportedClasses.h"
#include "shell/FamilySets.h"
#include "shell/ProgramVersions.h"
#include "statements/StatementClasses.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 100;
constexpr int kExpenseRows = 150;
constexpr int kMaterialRows = 150;
constexpr int kAssets = 50;
constexpr int kLoans = 50;

struct Fixture {
    Fixture()
    {
        AppConfig::InitApplicationData(dir.path());
        RegisterCoreClasses();
        RegisterProjectManagerClasses();
        RegisterStatementClasses();
        RegisterReportedClasses();
        RegisterEconomicsClasses();
        RegisterPartnerClasses();
        RegisterLoansClasses();
        RegisterAssetsClasses();
        InitFamilySets();
        InstallProgramVersion();
        LoadPrjManagerInfo(&manager);
        variant = PlanBuilders::NewProductionPlan(&manager);
        if (!variant)
            return;
        edited = PlanBuilders::AddProducts(variant, kProducts, kProducts / 2);
        PlanBuilders::AddExpenseRows(variant, kExpenseRows);
        PlanBuilders::AddMaterialRows(variant, kMaterialRows);
        PlanBuilders::AddAssets(variant, kAssets);
        PlanBuilders::AddLoans(variant, kLoans);
        variant->SortFamilies();
        variant->ParseFamilies();
        PlanBuilders::EvaluateVariant(variant);
        fileName = dir.path() + QStringLiteral("/000001.pln");
        variant->SaveToFile(fileName);
        fileSize = QFile(fileName).size();
    }
    // The norms of products in the plan's expense and material rows.
    int NormLinks() const
    {
        int links = 0;
        if (TKvorHostObject *costs = variant->GetFamilies(21))
            for (int k = 0; k < costs->GetCount(); ++k)
                if (auto *row = dynamic_cast<TExpensesItem *>(costs->GetItems(k)))
                    if (TMasterObject *list = row->GetMasterList())
                        links += list->GetCount();
        return links;
    }
    // A produced quantity changed in period P and the evaluation that a
    // figure typed into the production window starts.
    void Edit(int P, int Value)
    {
        edited->SetData(Currency::FromInt(Value), P, 3);
        variant->RecalcProject(edited->GetFamilyNo(), P, variant->GetRange());
    }

    QTemporaryDir dir;
    QString fileName;
    qint64 fileSize = 0;
    TProjectManager manager;
    TProject *variant = nullptr;
    TPlanProductItem *edited = nullptr;
};

std::unique_ptr<Fixture> &Holder()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture *Data(benchmark::State &state)
{
    if (!Holder())
        Holder() = std::make_unique<Fixture>();
    if (!Holder()->variant || !Holder()->edited) {
        state.SkipWithError("the plan could not be made");
        return nullptr;
    }
    return Holder().get();
}

void BM_FullEvaluation(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    for (auto _ : state)
        PlanBuilders::RecalcEverything(f->variant);
    state.counters["norm_periods"] = double(f->NormLinks()) * f->variant->GetRange();
}
BENCHMARK(BM_FullEvaluation)->Unit(benchmark::kMillisecond);

// The argument is the period edited.
void BM_EditEvaluation(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    const int period = int(state.range(0));
    int round = 0;
    for (auto _ : state)
        f->Edit(period, 200 + (++round % 2));
}
BENCHMARK(BM_EditEvaluation)->Arg(60)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    for (auto _ : state) {
        QFile file(f->fileName);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.counters["file_MB"] = double(f->fileSize) / 1e6;
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

// Reading, parsing and linking the plan's file as opening it does, without
// the evaluation.
void BM_LoadOnly(benchmark::State &state)
{
    Fixture *f = Data(state);
    if (!f)
        return;
    for (auto _ : state) {
        auto *p = new TProject(&f->manager);
        p->LoadFromFile(f->fileName);
        {
            const TStreamFormatVersionGuard reading(p->FileFormatVersion());
            p->SetSorted(false);
            KvorCreateFamilies(p);
            KvorDropExtraFamilies(p);
            p->SortFamilies();
            p->Init(nullptr);
            p->SetInUse(true);
            p->ParseFamilies();
            p->SetInUse(false);
        }
        benchmark::DoNotOptimize(p->GetCount());
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ScriptedSilence silence;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ms = [&](const char *Name) { return reporter.Milliseconds[Name]; };
    const double full = ms("BM_FullEvaluation");
    const double normPeriods = reporter.Counter("BM_FullEvaluation", "norm_periods");
    std::printf("\n%-36s %12s  %12s  %8s  %s\n", "pair", "measured", "baseline", "ratio", "goal");
    std::printf("%-36s %9.3f us  %9.0f np  %8s  %s\n", "full evaluation per norm-period",
                normPeriods > 0 ? full * 1e3 / normPeriods : 0.0, normPeriods, "", "at most 0.3 us");
    for (const char *name : {"BM_EditEvaluation/60", "BM_EditEvaluation/1"})
        std::printf("%-36s %9.2f ms  %9.2f ms  %8.3f  %s\n", name, ms(name), full, full > 0 ? ms(name) / full : 0.0,
                    "(beside the full evaluation)");
    const double load = ms("BM_LoadOnly"), read = ms("BM_RawRead");
    std::printf("%-36s %9.2f ms  %9.2f ms  %8.3f  %s\n", "load (warm) / plain read", load, read,
                read > 0 ? load / read : 0.0, "at most 3");
    Holder().reset();
    benchmark::Shutdown();
    return 0;
}
