// One produced quantity typed into the plan production window (view 21,
// offscreen) of a monthly plan of 120 periods made from the shipped
// production template, with 100 products and 400 variable expense rows that
// each hold a norm for every product, beside a full evaluation of the
// variant. The typed cell goes through the window's whole edit road: the
// editor, the reflector, the evaluation of the sections the edit left out of
// date and the refresh of the windows. Edits in periods 60 and 1 are timed.

#include "common/BenchMain.h"
#include "common/BenchSupport.h"
#include "common/PlanTyping.h"
#include "core/AppConfig.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/PlanProductViews.h"
#include "shell/ProjectCommands.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "mainwindow/ui/ProgramStartUps.h"
#include "views/QivDrawGrid.h"
#include "views/ViewMgrs.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int kProducts = 100;
constexpr int kExpenseRows = 400;

struct Fixture {
    Fixture()
    {
        AppConfig::InitApplicationData(dir.path());
        InitProgramUnits();
        LoadPrjManagerInfo(&manager);
        variant = PlanBuilders::NewProductionPlan(&manager);
        if (!variant)
            return;
        edited = PlanBuilders::AddProducts(variant, kProducts, kProducts / 2);
        PlanBuilders::AddExpenseRows(variant, kExpenseRows);
        variant->ParseFamilies();
        EvaluateAll();
        views.reset(CreateViewManager(variant));
        manager.SetViewManagers(manager.IndexOfProject(variant), views.get());
        form = dynamic_cast<TPlanProductForm *>(FormFromParam(views->Perform(VmOpenView, kPlanProductView, 0)));
        if (form) {
            form->resize(1200, 600);
            form->show();
            QCoreApplication::processEvents();
        }
    }
    ~Fixture()
    {
        if (views) {
            manager.SetViewManagers(manager.IndexOfProject(variant), nullptr);
            views.reset();
        }
    }
    void EvaluateAll() { PlanBuilders::EvaluateVariant(variant); }
    void EvaluateEverything() { PlanBuilders::RecalcEverything(variant); }
    void Type(int P, const QString &Text) { PlanBuilders::TypeQuantity(form, edited, P, Text); }

    QTemporaryDir dir;
    TProjectManager manager;
    TProject *variant = nullptr;
    std::unique_ptr<TViewManager> views;
    TPlanProductForm *form = nullptr;
    TPlanProductItem *edited = nullptr;
};

// Made on first use and freed before the application object goes.
std::unique_ptr<Fixture> &Holder()
{
    static std::unique_ptr<Fixture> fixture;
    return fixture;
}

Fixture &Data()
{
    if (!Holder())
        Holder() = std::make_unique<Fixture>();
    return *Holder();
}

void BM_FullEvaluation(benchmark::State &state)
{
    Fixture &f = Data();
    if (!f.form) {
        state.SkipWithError("the plan or its window could not be made");
        return;
    }
    for (auto _ : state)
        f.EvaluateEverything();
}
BENCHMARK(BM_FullEvaluation)->Unit(benchmark::kMillisecond);

void TypedIn(benchmark::State &state, int P)
{
    Fixture &f = Data();
    if (!f.form) {
        state.SkipWithError("the plan or its window could not be made");
        return;
    }
    int round = 0;
    for (auto _ : state)
        f.Type(P, QString::number(200 + (++round % 2)));
}
void BM_TypedInPeriod60(benchmark::State &state) { TypedIn(state, 60); }
void BM_TypedInPeriod1(benchmark::State &state) { TypedIn(state, 1); }
BENCHMARK(BM_TypedInPeriod60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedInPeriod1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain::RunOffscreen(argc, argv, true, [](FigureReporter &reporter) {
        const double full = reporter.Milliseconds["BM_FullEvaluation"];
        std::printf("\nfull evaluation %.1f ms\n", full);
        for (const char *edit : {"BM_TypedInPeriod60", "BM_TypedInPeriod1"})
            std::printf("%-20s %.1f ms  = %.3f of the full evaluation (goal at most 0.050)\n", edit,
                        reporter.Milliseconds[edit], full > 0 ? reporter.Milliseconds[edit] / full : 0.0);
        Holder().reset();
    });
}
