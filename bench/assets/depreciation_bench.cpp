// The depreciation of 500 existing fixed assets of a monthly plan of 120
// periods, allocated to 50 products through the depreciation row of the
// expense family: once with a linked depreciation row on every asset (each
// asset shares its own depreciation among the products) and, as the baseline
// measured in the same run, once without linked rows (the row's whole sum
// taken by each product's share). The closing lines give the time per
// asset, product and period.

#include "common/AssetBuilders.h"
#include "common/BenchSupport.h"
#include "assets/AssetsClasses.h"
#include "assets/DepreciationItems.h"
#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Times how a depreciation row shares its amounts among products, with and without linked rows on
// the assets. The Fixture constructor builds the plan, fills and evaluates the assets once, and as
// its last step adds the links if asked to. The timed part is Allocate alone, which asks the
// depreciation row for the amount of each product in each period. Linked and Unlinked hold one
// fixture each, equal but for the links, so the difference between the two times comes from the
// way of allocating.
constexpr int kAssets = 500;
constexpr int kProducts = 50;

class BenchFamily : public TTreeFamily
{
public:
    BenchFamily(TKvorHostObject *AOwner, qint16 Number) : TTreeFamily(AOwner) { FIdentNo = Number; }
};

// A product with a fixed share of the indirect costs, by any method.
class BenchProduct : public TPlanEcoItem
{
public:
    // The share is fixed at construction and handed out through two routes, GetValue and GetInfo,
    // so both give the same figure.
    BenchProduct(TKvorHostObject *AOwner, double AShare) : TPlanEcoItem(AOwner), Share(AShare) {}
    double Share;
    // Only the cost share column is answered here; the rest goes to the base class. The untyped
    // pointer has to lead to a double for that column.
    void GetValue(void *AValue, int I, int J) override
    {
        if (J == eco::kCostShare)
            *static_cast<double *>(AValue) = Share;
        else
            TPlanEcoItem::GetValue(AValue, I, J);
    }
    // The method rate is written as a double into the destination, and the code is returned as the
    // answer. Other codes go to the base class.
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code != eco::kInfoMethodRate)
            return TPlanEcoItem::GetInfo(Dst, Code, I, J);
        Dst.Ref<double>("BenchProduct.GetInfo") = Share;
        return Code;
    }
};

struct Fixture {
    explicit Fixture(bool Linked)
    {
        RegisterAssetsClasses();
        RegisterShellClasses();
        manager = std::make_unique<TProjectManager>();
        variant = new TProject(manager.get());
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = CalcTypeToActivityCode(etPRODUCTION);
        record.PrjActivityType = record.PrjEntType;
        record.PrjEntNum = 1;
        record.PrjVarNum = 1;
        record.PrjIsFact = 0;
        record.PrjProjectType = ptPlan;
        record.PrjTimeType = ttMONTH;
        record.PrjFromTime = EncodeDate(2014, 1, 1);
        record.PrjToTime = EncodeDate(2023, 12, 1);   // 120 months
        record.PrjScaleValue = 1;
        record.PrjScaleID = 1;
        record.PrjCurrencyCode = 643;
        variant->CreateParam(&record);
        variant->Init(nullptr);
        // The qualified name calls the version of TProjectDescription directly, without virtual
        // dispatch, even where TProject has its own.
        variant->TProjectDescription::SetIndirectCostByProduct(icpSomeProducts);

        auto *expenses = new BenchFamily(variant, 21);
        depreciation = new TDepreciationItem(expenses);
        TEcoItemCreateStruct eco;
        KvorInitEcoItemCreateStruct(&eco);
        eco.ItemGroupNo = kDepreciationGroup;
        eco.ItemIdentNo = kDepreciationIdent;
        eco.ItemName = QStringLiteral("Амортизация");
        // The three import fields point the row at a source row in the funds family, the one with
        // ident 12 in the funds group.
        eco.ItemImportFamily = kFundsFamilyNo;
        eco.ItemImportGroupNo = kFundsGroup;
        eco.ItemImportIdentNo = 12;
        depreciation->CreateParam(&eco);
        auto *products = new BenchFamily(variant, 120);
        // The local products is the family, and this->products is the member list that Allocate
        // walks. With 50 products each share is 0.02, so together they take the whole sum.
        for (int k = 0; k < kProducts; ++k)
            this->products.push_back(new BenchProduct(products, 1.0 / kProducts));

        funds = new TFundsFamily(variant);
        FillFundsFamilyRows(funds);
        AssetBuilders::NewMachineryGroup(funds);
        std::vector<TOldFundsItem *> rows;
        for (int k = 0; k < kAssets; ++k) {
            TOldFundsItem *row =
                AssetBuilders::NewAssetRow<TOldFundsItem>(funds, kFundsGroup, AssetBuilders::kMachineryIdent, k);
            rows.push_back(row);
        }
        // All rows of all families exist by now, so one sort and one parse are enough; the asset
        // data is entered after them.
        variant->SortFamilies();
        variant->ParseFamilies();
        for (int k = 0; k < kAssets; ++k) {
            TOldFundsItem *row = rows[size_t(k)];
            // The cost goes into period 0 and differs by asset, from 100000 to 100499. Column 2
            // gets the same amount, 1, in each of the periods 1 to 120.
            row->SetOrginalCostValue(0, Currency::FromInt(100000 + k));
            for (int t = 1; t <= variant->GetRange(); ++t)
                row->SetData(Currency::FromInt(1), t, 2);
        }
        // The assets are evaluated here once, outside the timed loops, so Allocate works on
        // finished figures.
        variant->SetInUse(true);
        funds->Evaluate(0, variant->GetRange());
        variant->SetInUse(false);
        // The only step in which the two fixtures differ. The result of ExpenseItem is dropped, as
        // the call is made for the linked row it leaves on the asset.
        if (Linked)
            for (TOldFundsItem *row : rows)
                row->ExpenseItem(true);
    }
    // Every product's depreciation of every period.
    Currency Allocate()
    {
        // One call makes 120 x 50 = 6000 requests, starting at period 1. The sum is returned so
        // that the benchmark can pass it to DoNotOptimize and the work cannot be dropped as
        // unused.
        Currency sum;
        for (int t = 1; t <= variant->GetRange(); ++t)
            for (TKvorItem *product : products)
                sum += depreciation->GetIndirectCostForProduct(t, product);
        return sum;
    }
    std::unique_ptr<TProjectManager> manager;
    TProject *variant = nullptr;
    TFundsFamily *funds = nullptr;
    TDepreciationItem *depreciation = nullptr;
    std::vector<TKvorItem *> products;
};

Fixture &Linked()
{
    static Fixture fixture(true);
    return fixture;
}

Fixture &Unlinked()
{
    static Fixture fixture(false);
    return fixture;
}

void BM_DepreciationByLinkedRows(benchmark::State &state)
{
    Fixture &f = Linked();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Allocate());
    // Shows in the report how many links the row really has, as evidence that this run took the
    // linked path.
    state.counters["links"] = f.depreciation->LinkCount();
}
BENCHMARK(BM_DepreciationByLinkedRows)->Unit(benchmark::kMillisecond);

void BM_DepreciationWithoutLinkedRows(benchmark::State &state)
{
    Fixture &f = Unlinked();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Allocate());
}
BENCHMARK(BM_DepreciationWithoutLinkedRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double linked = reporter.Milliseconds["BM_DepreciationByLinkedRows"];
    const double unlinked = reporter.Milliseconds["BM_DepreciationWithoutLinkedRows"];
    const int range = Linked().variant->GetRange();
    // The two figures have different divisors: 500 x 50 x 120 = 3,000,000 for the linked rows, but
    // 50 x 120 = 6000 for the baseline, whose work does not go asset by asset. Compare the
    // milliseconds, not the nanoseconds.
    const double cells = double(kAssets) * kProducts * range;
    if (linked > 0 && unlinked > 0)
        std::printf("\n%d assets, %d products, %d monthly periods:\n"
                    "  allocation through linked rows    %9.3f ms  %7.1f ns per asset-product-period\n"
                    "  the row's sum by product shares   %9.3f ms  %7.1f ns per product-period (baseline)\n",
                    kAssets, kProducts, range, linked, linked * 1e6 / cells, unlinked,
                    unlinked * 1e6 / (double(kProducts) * range));
    benchmark::Shutdown();
    return 0;
}
