// The taxes section of a monthly service plan of 120 periods with 60 tax
// rows: 20 VAT sub-rows under the VAT total, 20 taxes in other expenses and
// 20 land plots under the land tax, whose quarterly and annual amounts are
// computed, and the payment terms of every tax row. One evaluation of the
// section over the whole range, and one of the payment rows; the closing
// lines give the time per row and period beside the plots' rule alone.

#include "common/BenchSupport.h"
#include "assets/AssetsClasses.h"
#include "assets/PayFamily.h"
#include "assets/PayItems.h"
#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"
#include "assets/TaxRules.h"
#include "core/DateSerials.h"
#include "core/KvorTypes.h"
#include "economics/EcoItems.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "shell/ShellClasses.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

// Times three pieces of work on a single shared plan: the taxes section with its land plots, the
// plots' rule called directly, and the payment rows. The Fixture constructor first fills a list of
// standard taxes under the manager, then creates the plan with its cost, payment and tax families,
// adds 20 rows of each kind and enters their amounts. Plan builds this once, and the three
// benchmarks reuse it, so each starts from the values the earlier ones left. The main function
// converts the collected times into microseconds and nanoseconds per row and period.
constexpr int kEachKind = 20;

class BenchFamily : public TTreeFamily
{
public:
    BenchFamily(TKvorHostObject *AOwner, qint16 Number) : TTreeFamily(AOwner) { FIdentNo = Number; }
};

// Makes a row of type T under Owner and passes its description to CreateParam. T needs a
// constructor that takes the owner, and a CreateParam that accepts the eco item record. Without
// parent arguments the parent is given as (0, 0). The row still has to go through SortFamilies and
// ParseFamilies with its family.
template <class T>
T *NewRow(TKvorHostObject *Owner, qint16 Group, qint16 Ident, const QString &Name, TEcoFlags Flags,
          qint16 ParentGroup = 0, qint16 ParentIdent = 0, int Order = 0)
{
    auto *row = new T(Owner);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = Group;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemEcoFlags = Flags;
    record.ItemParentGroupNo = ParentGroup;
    record.ItemParentIdentNo = ParentIdent;
    record.ItemOrder = Order;
    row->CreateParam(&record);
    return row;
}

struct Fixture {
    Fixture()
    {
        RegisterAssetsClasses();
        RegisterShellClasses();
        manager = std::make_unique<TProjectManager>();
        auto *list = new TGlbTaxesFamily(manager->GetFamilyManager());
        // The idents here stay at 250 or below, which keeps them apart from the benchmark's own
        // rows, numbered from 300. The pair (48, 12) is the parent that the land plots name later.
        const struct {
            qint16 Group, Ident;
        } standard[] = {{0, 1}, {0, 15}, {0, 200}, {0, 201}, {0, 202}, {0, 203}, {0, 240}, {0, 250},
                        {6, 9}, {6, 101}, {6, 102}, {6, 103}, {6, 104}, {6, 105}, {6, 106}, {6, 107},
                        {48, 9}, {48, 12}};
        int order = 0;
        // The order is raised before use, so the 18 entries are numbered 1 to 18 as listed.
        for (const auto &s : standard)
            NewRow<TTaxesItem>(list, s.Group, s.Ident, QStringLiteral("Налог %1").arg(s.Ident), TEcoFlags{efTAX}, 0, 0,
                               ++order);
        variant = new TProject(manager.get());
        TProjectCreateStruct record;
        KvorInitProjectCreateStruct(&record);
        record.PrjEntType = CalcTypeToActivityCode(etSERVICE);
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
        // The family number is asked of the plan instead of being written here, so it fits the
        // plan's activity type.
        auto *costs = new BenchFamily(variant, variant->GetCostPriceFamilyNo());
        NewRow<TPlanEcoItem>(costs, 4, 35, QStringLiteral("Налоги"), TEcoFlags{efSUBTOTAL});
        NewRow<TPlanEcoItem>(costs, 0, 2, QStringLiteral("Оплата труда"), TEcoFlags{efSUBTOTAL});
        // Nothing in this constructor adds a payment row by hand, so later code asks the family
        // for its count and does not assume one.
        payments = new TPaymentFamily(variant);
        taxes = new TTaxFamily(variant);
        taxes->AddStdTaxItems(-1, -1, {});
        const int range = variant->GetRange();
        for (int k = 0; k < kEachKind; ++k) {
            // The three kinds differ by group and ident range: VAT rows from 300, other taxes from
            // 400, plots from 500. A VAT row also needs its flag set, and a plot names (48, 12) as
            // its parent.
            auto *vat = NewRow<TTaxesItem>(taxes, 2, qint16(300 + k), QStringLiteral("НДС %1").arg(k), TEcoFlags{efTAX});
            vat->SetFlags(tax::kVATFlag, true);
            NewRow<TTaxesItem>(taxes, 48, qint16(400 + k), QStringLiteral("Прочий налог %1").arg(k), TEcoFlags{efTAX});
            plots.push_back(NewRow<TOneLandTaxItem>(taxes, 8192, qint16(500 + k), QStringLiteral("Участок %1").arg(k),
                                                    TEcoFlags{efTAX, efLAND}, 48, 12, k));
        }
        variant->SortFamilies();
        variant->ParseFamilies();
        // Only rows with idents from 300 get data; the cast also skips family members that are not
        // items. Column 1 grows with the period, from 1001 to 1120, while column 2 stays at 18000.
        for (int t = 1; t <= range; ++t)
            for (int i = 0; i < taxes->GetCount(); ++i)
                if (auto *row = dynamic_cast<TKvorItem *>(taxes->GetItems(i)); row && row->GetIdentNo() >= 300) {
                    row->SetData(Currency::FromInt(1000 + t), t, 1);
                    row->SetData(Currency::FromInt(18000), t, 2);
                }
    }
    void Evaluate()
    {
        // The plots get calls of their own after the family, and both parts count towards the time
        // of the section. Evaluation starts at period 1, the first one with data.
        variant->SetInUse(true);
        taxes->Evaluate(1, variant->GetRange());
        for (TKvorItem *plot : plots)
            plot->Evaluate(1, variant->GetRange());
        variant->SetInUse(false);
    }
    // The payment rows of the taxes: shares, debts and repayments.
    void EvaluatePayments()
    {
        variant->SetInUse(true);
        for (int i = 0; i < payments->GetCount(); ++i)
            if (auto *row = dynamic_cast<TPaymentItem *>(payments->GetItems(i))) {
                // Set again in every round, because a row evaluated in the round before may no
                // longer carry the mark.
                row->SetModified(true);
                row->Evaluate(1, variant->GetRange());
            }
        variant->SetInUse(false);
    }
    std::unique_ptr<TProjectManager> manager;
    TProject *variant = nullptr;
    TPaymentFamily *payments = nullptr;
    TTaxFamily *taxes = nullptr;
    // Kept apart from the family so that Evaluate and the benchmark of the plots' rule can walk
    // the plots without searching for them.
    std::vector<TKvorItem *> plots;
};

Fixture &Plan()
{
    static Fixture fixture;
    return fixture;
}

void BM_TaxSection(benchmark::State &state)
{
    Fixture &f = Plan();
    for (auto _ : state)
        f.Evaluate();
}
BENCHMARK(BM_TaxSection)->Unit(benchmark::kMicrosecond);

void BM_LandPlotsAlone(benchmark::State &state)
{
    Fixture &f = Plan();
    // Calls the rule function itself, without the family, the rows' Evaluate or the in-use mark,
    // which leaves the bare cost of the rule.
    for (auto _ : state)
        for (TKvorItem *plot : f.plots)
            OneLandTaxEvaluate(plot, 1, f.variant->GetRange());
}
BENCHMARK(BM_LandPlotsAlone)->Unit(benchmark::kMicrosecond);

void BM_PaymentTerms(benchmark::State &state)
{
    Fixture &f = Plan();
    for (auto _ : state)
        f.EvaluatePayments();
}
BENCHMARK(BM_PaymentTerms)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter keeps milliseconds whatever unit a benchmark displays: 500 us is held as 0.5,
    // and the factor 1e3 below turns it back into 500.
    const double section = reporter.Milliseconds["BM_TaxSection"];
    const double plots = reporter.Milliseconds["BM_LandPlotsAlone"];
    const double payments = reporter.Milliseconds["BM_PaymentTerms"];
    // 3 x 20 rows by 120 periods give 7200 cells, so a section time of 0.72 ms would print as 100
    // ns per row-period. The standard rows are not counted in the divisor.
    const double cells = 3.0 * kEachKind * Plan().variant->GetRange();
    const int payRows = Plan().payments->GetCount();
    if (section > 0 && plots > 0)
        std::printf("\n%d tax rows over %d monthly periods:\n"
                    "  the taxes section evaluated        %9.1f us  %7.1f ns per row-period\n"
                    "  the land plots' rule alone         %9.1f us\n",
                    3 * kEachKind, Plan().variant->GetRange(), section * 1e3, section * 1e6 / cells, plots * 1e3);
    // Tested separately from the section, so a run of the payment benchmark alone still prints its
    // line. The row count is part of the divisor and must not be 0.
    if (payments > 0 && payRows > 0)
        std::printf("  the %d payment rows evaluated       %9.1f us  %7.1f ns per row-period\n", payRows,
                    payments * 1e3, payments * 1e6 / (double(payRows) * Plan().variant->GetRange()));
    benchmark::Shutdown();
    return 0;
}
