// The cost price of a monthly production plan of 120 periods: 100 products,
// 150 variable expense rows and 150 material rows, each with a norm for
// every product. A full evaluation of the cost price family is set beside
// the evaluations after an edit in period 60 and in period 1 (each with its
// ratio to the full one); then the plan is saved and its load plus a full
// evaluation is set beside a plain read of the file's bytes.

#include "common/BenchSupport.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "economics/CostPriceItems.h"
#include "economics/EconomicsClasses.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/VarExpenses.h"
#include "shell/FamilySets.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Builds one large plan in memory and times its recalculation in full, from period 60 and from
// period 1, then its trip through a file. The benchmarks share the Fixture behind Data, so edits
// made by one remain for the next. BM_RawRead also writes the file that BM_LoadAndEvaluate opens,
// so it has to run before it. After the runs main takes the times from the reporter by name and
// prints the ratios.
constexpr int kProducts = 100;
constexpr int kVarRows = 150;
constexpr int kMaterialRows = 150;

// A material row consumed by norms per unit of each product.
class BenchMaterialRow : public TMaterialExpensesItem
{
    KVOR_OBJECT_CLASS(BenchMaterialRow)

public:
    explicit BenchMaterialRow(TKvorHostObject *AOwner) : TMaterialExpensesItem(AOwner) {}
    // Row creates every row with meINTOTAL; this override makes material rows answer per unit
    // regardless, where the variable expense rows get the same mode through SetInTotal.
    TVarExpenses DoGetInTotal() override { return meFORUNIT; }
};

KVOR_DEFINE_OBJECT_CLASS(BenchMaterialRow, TMaterialExpensesItem)

template <class T>
T *Row(TKvorHostObject *Family, qint16 Group, qint16 Ident, TKvorItem *Parent, std::initializer_list<TEcoFlag> Flags = {})
{
    // The row is returned as a plain pointer and nothing here deletes it; callers use it only to
    // set it up or as a parent.
    auto *row = new T(Family);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemName = QStringLiteral("Статья %1").arg(Ident);
    record.ItemInTotal = meINTOTAL;
    for (TEcoFlag flag : Flags)
        record.ItemEcoFlags.Include(flag);
    // The parent is given twice: by group and identity numbers in the record before CreateParam,
    // and as a pointer through SetParent afterwards. Top rows pass null and skip both.
    if (Parent) {
        record.ItemParentGroupNo = Parent->GetGroupNo();
        record.ItemParentIdentNo = Parent->GetIdentNo();
    }
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    if (Parent)
        row->SetParent(Parent);
    return row;
}

TProject *NewPlan(TProjectManager *Manager)
{
    auto *variant = new TProject(Manager);
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    record.PrjEntType = 1;
    record.PrjEntNum = 1;
    record.PrjVarNum = 1;
    record.PrjIsFact = 0;
    record.PrjProjectType = ptPlan;
    record.PrjTimeType = ttMONTH;
    // Both end months count: 11 in 2014, 108 from 2015 to 2023 and 1 in 2024 make 120. The edits
    // in period 60 need a range at least that long.
    record.PrjFromTime = EncodeDate(2014, 2, 1);
    record.PrjToTime = EncodeDate(2024, 1, 1); // 120 months
    record.PrjScaleValue = 1000;
    record.PrjScaleID = 1;
    variant->CreateParam(&record);
    variant->Init(nullptr);
    return variant;
}

struct Fixture {
    Fixture()
    {
        // Classes are registered before any object is made, the bench's own row class included.
        RegisterShellClasses();
        RegisterEconomicsClasses();
        RegisterKvorClass(&BenchMaterialRow::ClassInfo);
        manager = std::make_unique<TProjectManager>();
        variant = NewPlan(manager.get());
        variant->CreateNewKvorObject(QStringLiteral("TAnlEcoFamily"));
        auto *products = new TTreeFamily(variant);
        products->SetIdentNo(20);
        products->SetPriority(30);
        auto *costs = new TCostPriceFamily(variant);
        const int range = variant->GetRange();

        // The total row has identity 0 and the products 301 to 400 below it. Product 350 (k = 49)
        // gets 149, 139 and 139 * 50 = 6950 in every period, so the third figure is 50 times the
        // second for all products.
        auto *root = Row<TProductItem>(products, 1, 0, nullptr, {efTOTAL});
        for (int k = 0; k < kProducts; ++k) {
            auto *product = Row<TProductItem>(products, 1, qint16(301 + k), root, {efHASNATDATA});
            product->RunInUpdate([&] {
                for (int t = 1; t <= range; ++t) {
                    product->SetPNValue(t, Currency::FromInt(100 + k));
                    product->SetNValue(t, Currency::FromInt(90 + k));
                    product->SetSValue(t, Currency::FromInt((90 + k) * 50));
                }
            });
        }
        auto *price = Row<TCostPriceItem>(costs, 6, 0, nullptr, {efTOTAL});
        auto *variable = Row<TExpensesItem>(costs, 2, 0, price, {efSUBTOTAL});
        auto *fixed = Row<TExpensesItem>(costs, 4, 0, price, {efSUBTOTAL});
        for (qint16 ident : {12, 32, 35, 46, 47})
            Row<TExpensesItem>(costs, 4, ident, fixed);
        auto *materials = Row<TSumMatExpensesItem>(costs, 2, 91, variable, {efSUBTOTAL, efMATRES});
        // The products and the fixed skeleton of the cost tree are sorted and parsed before the
        // rows with norms are added; the second ParseFamilies takes in those rows.
        variant->SortFamilies();
        variant->ParseFamilies();

        for (int k = 0; k < kVarRows; ++k) {
            auto *row = Row<TVarExpenseItem>(costs, 2, qint16(1000 + k), variable, {efLOCALTUNING});
            // Replaces the meINTOTAL set by Row, before Init runs. Init in turn comes before the
            // norms, because FillNorms writes only to links already in the master list.
            row->SetInTotal(meFORUNIT);
            row->Init(nullptr);
            // Norms cycle with the row number, here from 0.5 to 6.5 and for materials from 1.5 to
            // 5.5: k = 149 gives 2.5 here and 5.5 there. Rows therefore differ, while a row keeps
            // one norm for all products and periods.
            FillNorms(row->GetMasterList(), 0.5 + k % 7);
        }
        for (int k = 0; k < kMaterialRows; ++k) {
            auto *row = Row<BenchMaterialRow>(costs, 2, qint16(2000 + k), materials, {efMATRES});
            row->Init(nullptr);
            FillNorms(row->GetMasterList(), 1.5 + k % 5);
        }
        variant->ParseFamilies();
        family = costs;
        // Identity 350 is the fiftieth product, so kProducts must stay at 50 or more for the edits
        // to have a target.
        edited = dynamic_cast<TProductItem *>(products->FindItemWord(1, 350));
        fileName = dir.path() + QStringLiteral("/000001.pln");
    }
    // Entries that are not TDependentItem are passed over, and an empty list leaves the row
    // without norms. With 100 links a row takes 12,000 writes.
    void FillNorms(TMasterObject *List, double Norm)
    {
        for (int i = 0; i < List->GetCount(); ++i)
            if (auto *link = dynamic_cast<TDependentItem *>(List->GetItems(i)))
                for (int t = 1; t <= variant->GetRange(); ++t)
                    link->SetValue(Norm, t, 0);
    }
    // Recalculates from T to the last period: an edit in period 60 asks for 61 periods, one in
    // period 1 for all 120. The full evaluation passes 0.
    void EvaluateFrom(int T) { variant->RecalcProject(21, T, variant->GetRange()); }

    // Members are destroyed in reverse order, so the manager goes first and the temporary
    // directory with the saved plan last.
    QTemporaryDir dir;
    QString fileName;
    std::unique_ptr<TProjectManager> manager;
    TProject *variant = nullptr;
    TCostPriceFamily *family = nullptr;
    TProductItem *edited = nullptr;
    qint64 fileSize = 0;
};

Fixture &Data()
{
    // The first benchmark to call this pays for building the plan, ahead of its timed loop.
    static Fixture fixture;
    return fixture;
}

void BM_FullEvaluation(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state)
        f.EvaluateFrom(0);
}
BENCHMARK(BM_FullEvaluation)->Unit(benchmark::kMillisecond);

// A production quantity typed in period T, and the evaluation it starts.
void EditIn(benchmark::State &state, int T)
{
    Fixture &f = Data();
    int round = 0;
    for (auto _ : state) {
        // The quantity alternates between 201 and 200, so within a run each pass stores a figure
        // different from the one before and the evaluation follows a real change.
        f.edited->SetPNValue(T, Currency::FromInt(200 + (++round % 2)));
        f.EvaluateFrom(T);
    }
}
void BM_EditPeriod60(benchmark::State &state) { EditIn(state, 60); }
void BM_EditPeriod1(benchmark::State &state) { EditIn(state, 1); }
BENCHMARK(BM_EditPeriod60)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditPeriod1)->Unit(benchmark::kMillisecond);

void BM_RawRead(benchmark::State &state)
{
    Fixture &f = Data();
    // Saving happens before the loop and is not timed. The file holds the plan as the earlier
    // benchmarks left it, typed quantities included.
    f.variant->SaveToFile(f.fileName);
    f.fileSize = QFile(f.fileName).size();
    for (auto _ : state) {
        QFile file(f.fileName);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.counters["file_MB"] = double(f.fileSize) / 1e6;
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_LoadAndEvaluate(benchmark::State &state)
{
    Fixture &f = Data();
    for (auto _ : state) {
        // A new manager and project are made in every pass, so their construction and the
        // manager's destruction count in the time along with the load. Sorting and parsing come
        // between the load and the evaluation, as they do when the fixture is built.
        TProjectManager manager;
        auto *p = new TProject(&manager);
        p->LoadFromFile(f.fileName);
        p->SortFamilies();
        p->ParseFamilies();
        p->RecalcProject(21, 0, p->GetRange());
        benchmark::DoNotOptimize(p->GetCount());
    }
}
BENCHMARK(BM_LoadAndEvaluate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly, since they are the keys to the
    // measured times.
    const auto ms = [&](const char *Name) { return reporter.Milliseconds[Name]; };
    const double full = ms("BM_FullEvaluation");
    std::printf("\nfull evaluation %.1f ms\n", full);
    // An edit of 20 ms against a full evaluation of 400 ms prints 0.050, just within the goal. A
    // full time of zero prints 0.000 instead of dividing.
    for (const char *edit : {"BM_EditPeriod60", "BM_EditPeriod1"})
        std::printf("%-16s %.1f ms  = %.3f of the full evaluation (goal at most 0.050)\n", edit, ms(edit),
                    full > 0 ? ms(edit) / full : 0.0);
    const double raw = ms("BM_RawRead");
    std::printf("load + evaluation %.1f ms beside a plain read of %.1f ms: %.1fx (goal at most 3x)\n",
                ms("BM_LoadAndEvaluate"), raw, raw > 0 ? ms("BM_LoadAndEvaluate") / raw : 0.0);
    benchmark::Shutdown();
    return 0;
}
