// Cost and expense rows: payroll charges of salary rows, the additional
// rate's field, the allocation of indirect costs to products, the product
// list in the head by version, the VAT mark of old plan rows, and the costing
// of reported products.

#include "common/EcoFixtures.h"
#include "common/HandMadeItems.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/ProductItems.h"
#include "shell/ProjectOptions.h"

#include <gtest/gtest.h>

namespace {

// ---- payroll charges -------------------------------------------------------------------------------

struct PayrollCase {
    const char *Name;
    TDateTime From, To;               // dates of the first and the last period
    double ScaleValue;
    double C0;                        // payments per employee before the plan
    std::vector<double> C;            // payments per employee, periods 1..
    double N;                         // employees
    qint64 AdditionalRate;            // kind 59, percent x 100
    std::vector<double> Base;         // kind 52, periods 1..
    std::vector<double> Charges;      // kind 56, periods 1..
    std::vector<double> Additional;   // kind 58, periods 1.. (empty: not checked)
    double Extra = 0;                 // additional payments less deductions, every period
};

// Rates as fractions x 1e9 (kind 60 of the rate rows): flat 22 %, pension
// 20 %, social 3 %, medical 5 %, above the limit 10 %; limits 250 (pension)
// and 200 (social).
class Payroll : public ::testing::TestWithParam<PayrollCase>
{
};

TEST_P(Payroll, ChargesFollowTheRegimeOfThePeriodsDate)
{
    const PayrollCase &c = GetParam();
    TVariantRecipe recipe = EcoRecipe(Plan);
    recipe.From = c.From;
    recipe.To = c.To;
    EcoVariant v(recipe);
    v.Project->SetScaleValue(c.ScaleValue);
    const int range = v.Project->GetRange();
    ASSERT_EQ(size_t(range), c.C.size());
    const auto constant = [&](TCustomEcoItem *Row, double Value) {
        Row->RunInUpdate([&] {
            for (int t = 0; t <= range; ++t)
                Row->SetSValue(t, Cur(Value));
        });
    };
    for (auto [ident, rate] : {std::pair{9, 22000.0}, {105, 20000.0}, {102, 3000.0}, {103, 5000.0}, {106, 10000.0}})
        constant(v.Row<TestRateRow>(23, 6, qint16(ident)), rate);
    constant(v.Row<TPlanEcoItem>(99, 16384, 60), 250);
    constant(v.Row<TPlanEcoItem>(99, 16384, 61), 200);
    constant(v.Row<TPlanEcoItem>(23, 0, 240), c.Extra);
    v.Row<TPlanEcoItem>(23, 0, 250);
    v.Row<TCostItem>(22, 0, 2);
    auto *total = v.Row<TCostItem>(22, 6, 2, {efSALARY});
    auto *row = v.Row<TCostItem>(22, 6, 300, {efSALARY}, total);
    v.Link();
    row->RunInUpdate([&] {
        row->SetCValue(0, Cur(c.C0));
        for (int t = 1; t <= range; ++t) {
            row->SetCValue(t, Cur(c.C[size_t(t - 1)]));
            row->SetNValue(t, Cur(c.N));
            row->SetSValue(t, Cur(c.C[size_t(t - 1)] * c.N));
        }
    });
    for (int t = 1; c.AdditionalRate != 0 && t <= range; ++t)
        row->SetData(Currency::FromRaw(c.AdditionalRate), t, 59);

    total->Evaluate(1, range);
    for (int t = 1; t <= range; ++t) {
        EXPECT_EQ(KindOf(row, t, 52), Cur(c.Base[size_t(t - 1)])) << "period " << t;
        EXPECT_EQ(KindOf(row, t, 56), Cur(c.Charges[size_t(t - 1)])) << "period " << t;
        EXPECT_EQ(KindOf(total, t, 56), KindOf(row, t, 56)) << "period " << t;
        if (!c.Additional.empty()) {
            EXPECT_EQ(KindOf(row, t, 58), Cur(c.Additional[size_t(t - 1)])) << "period " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Regimes, Payroll,
    ::testing::Values(
        // January 2012 begins the year; 100 a month crosses the limit of 250 in
        // March: capped at the limit less the accumulation, 0 afterwards; the
        // part above the limit pays 10 %.
        PayrollCase{"LimitCrossedInsideAYear", EncodeDate(2012, 2, 1), EncodeDate(2012, 5, 1), 1.0, 0,
                    {100, 100, 100, 100}, 1, 0, {100, 100, 50, 0}, {22, 22, 16, 10}, {}},
        // A plan from April: the accumulation starts from the payments before it.
        PayrollCase{"PlanStartingInsideAYear", EncodeDate(2012, 5, 1), EncodeDate(2012, 6, 1), 1.0, 200, {100, 100},
                    1, 0, {50, 0}, {16, 10}, {}},
        // Dates up to 1 January 2015 keep the flat rate; February 2015 pays
        // the three separate rates and starts a new year.
        PayrollCase{"FlatUpTo2015", EncodeDate(2014, 11, 1), EncodeDate(2015, 2, 1), 1.0, 0, {50, 50, 50, 50}, 1,
                    0, {50, 50, 50, 50}, {11, 11, 11, 10 + 1.5 + 2.5}, {}},
        // An additional rate of 900 (9 %) on a full base of 100 000.
        PayrollCase{"AdditionalRate", EncodeDate(2012, 2, 1), EncodeDate(2012, 2, 1), 1.0, 0, {100000}, 1, 900,
                    {250}, {55 + 9975 + 9000}, {9000}},
        // Thousands: bases round to whole units from a fraction of 0.8.
        PayrollCase{"RoundingFromEightTenths", EncodeDate(2012, 2, 1), EncodeDate(2012, 3, 1), 1000.0, 0,
                    {124.8, 124.7}, 1, 0, {125, 124}, {27.5, 27.28}, {}},
        // Additional payments with no payroll at all: nothing to share them by.
        PayrollCase{"AdditionalPaymentsWithoutPayroll", EncodeDate(2012, 2, 1), EncodeDate(2012, 3, 1), 1.0, 0,
                    {0, 0}, 1, 0, {0, 0}, {0, 0}, {}, 40}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(CostRows, TheAdditionalRateGrowsTheRowToFourFieldsWhichASavedRowKeeps)
{
    EcoVariant v(Plan);
    auto *row = v.Row<TCostItem>(22, 6, 301, {efSALARY, efADDINSURANCECOSTS});
    row->SetData(Currency(), 1, 59);           // a rate of 0 does not grow the row
    EXPECT_EQ(row->GetFieldsCount(), 3);
    row->SetData(Currency::FromRaw(900), 2, 59);
    EXPECT_EQ(row->GetFieldsCount(), 4);
    EXPECT_EQ(KindOf(row, 2, 59), Currency::FromRaw(900));

    TMemoryStream stream;
    row->SaveHeadToStream(stream);
    auto *copy = new TCostItem(v.Family(22));
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(copy->GetFieldsCount(), 4);
    EXPECT_EQ(KindOf(copy, 2, 59), Currency::FromRaw(900));
    // Switching the additional contributions off clears the rate.
    copy->SetEcoFlags(TEcoFlags{efADDINSURANCECOSTS}, false);
    EXPECT_EQ(KindOf(copy, 2, 59), Currency());
}

TEST(CostRows, PlanExpenseRowsOfOldFilesAreMarkedAsBearingVAT)
{
    // Up to version 30 a plan row of the expenses (group 4, not the group
    // row) that is neither salary, tax nor free of VAT bears VAT.
    struct Case {
        const char *What;
        int Version;
        TEcoVariantKind Kind;
        qint16 Group;
        qint16 Ident;
        TEcoFlags Letters;
        bool HasNDS;
    };
    const Case cases[] = {
        {"version 30", 30, Plan, 4, 5, {}, true},
        {"version 22, flag word only", 22, Plan, 4, 5, {}, true},
        {"version 31", 31, Plan, 4, 5, {}, false},
        {"salary", 30, Plan, 4, 5, {efSALARY}, false},
        {"tax", 25, Plan, 4, 5, {efTAX}, false},
        {"free of VAT", 30, Plan, 4, 5, {efNONDS}, false},
        {"group row", 30, Plan, 4, 0, {}, false},
        {"another group", 30, Plan, 6, 5, {}, false},
        {"reported variant", 30, Fact, 4, 5, {}, false},
    };
    for (const Case &c : cases) {
        EcoVariant v(c.Kind);
        auto *row = new TCostItem(v.Family(c.Kind == Plan ? 21 : 1));
        TStreamFormatVersionGuard guard(c.Version);
        OldRow r{.Group = c.Group, .Ident = c.Ident, .ParentGroup = c.Group, .Fields = row->GetDefaultFieldsCount(),
                 .Columns = v.Project->GetRange() + 1, .Values = {{{0, 1}, 8.0}}, .Letters = c.Letters};
        HandMadeFile f;
        EcoItemHead(f, c.Version, r);
        TMemoryStream stream;
        FillStream(stream, f.Result());
        row->LoadHeadFromStream(stream);
        EXPECT_EQ(stream.Remaining(), 0) << c.What;
        EXPECT_EQ(StoredValue(row, 0, 1), Cur(8)) << c.What;
        EXPECT_EQ(row->EcoFlagSet(efHASNDS), c.HasNDS) << c.What;
        for (TEcoFlag flag : {efSALARY, efTAX, efNONDS})
            EXPECT_EQ(row->EcoFlagSet(flag), c.Letters.Contains(flag)) << c.What;
    }
}

// ---- allocation of indirect costs -------------------------------------------------------------------

// Products 301, 302 in group 300 and 303 outside it; an indirect expense row
// (4, 400) of family 21 with 1000 a period.
// With UnderRoot the row lies in the indirect costs (4, 0) under the cost price row.
struct AllocationVariant {
    explicit AllocationVariant(bool UnderRoot = false) : v(Plan)
    {
        root = v.Row<TProductItem>(20, 1, 0, {efTOTAL});
        group = v.Row<TProductItem>(20, 1, 300, {}, root);
        a = v.Row<TProductItem>(20, 1, 301, {}, group);
        b = v.Row<TProductItem>(20, 1, 302, {}, group);
        c = v.Row<TProductItem>(20, 1, 303, {}, root);
        // The cost price row a change of the variant's cost sharing marks, and
        // the salary and payroll-charges rows a costing pass reads.
        price = v.Row<TExpensesItem>(21, 6, 0);
        TExpensesItem *indirect = UnderRoot ? v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, price) : nullptr;
        row = v.Row<TExpensesItem>(21, 4, 400, {efSOMEPRODUCTS, efGAIN_SHARING}, indirect);
        v.Row(1, 2, 7);
        v.Row(1, 2, 27);
        v.Link();
        row->RunInUpdate([&] { row->SetSValue(1, Cur(1000)); });
        for (auto [p, s] : {std::pair{a, 300.0}, {b, 100.0}, {c, 600.0}})
            p->RunInUpdate([p = p, s = s] { p->SetSValue(1, Cur(s)); });
        root->Evaluate(1, 1);
    }
    Currency CostOf(TKvorItem *Product) { return row->GetIndirectCostForProduct(1, Product); }

    EcoVariant v;
    TProductItem *root, *group, *a, *b, *c;
    TExpensesItem *price, *row;
};

TEST(IndirectCosts, ForTheWholeRangeEachProductBearsItsShareOfTheBase)
{
    AllocationVariant p;
    p.v.Project->SetIndirectCostByProduct(icpAllProducts);
    p.a->SetRateData(eco::kCostShare, 1, 0.3);
    EXPECT_EQ(p.CostOf(p.a), Cur(300));
    EXPECT_EQ(p.CostOf(p.b), Currency());      // no share set
    // Nothing to prepare for the whole range.
    p.row->CalcIndirectRate(1, 1);
}

TEST(IndirectCosts, ALinkedGroupGivesItsProductsTheirPartAndOthersNothing)
{
    AllocationVariant p;
    p.v.Project->SetIndirectCostByProduct(icpSomeProducts);
    p.v.Project->SetCostSharing(icmGAIN);
    p.row->AddProductLinkObject(p.group);
    p.row->CalcIndirectRate(1, 1);
    EXPECT_EQ(p.CostOf(p.a), Cur(750));        // 1000 x 300 / 400
    EXPECT_EQ(p.CostOf(p.b), Cur(250));
    EXPECT_EQ(p.CostOf(p.c), Currency());      // outside every linked branch

    // Bases that are all 0: every share 0, nothing charged.
    for (TProductItem *product : {p.a, p.b, p.c})
        product->RunInUpdate([&] { product->SetSValue(1, Currency()); });
    p.root->Evaluate(1, 1);
    p.root->CalcDirectCostProduct(1);          // a new costing pass
    p.row->RemoveProductLinkObject(p.group);
    p.row->AddProductLinkObject(p.a);
    p.row->AddProductLinkObject(p.c);
    p.row->CalcIndirectRate(1, 1);
    EXPECT_EQ(p.CostOf(p.a), Currency());
    EXPECT_EQ(p.CostOf(p.c), Currency());
}

TEST(IndirectCosts, TheCostPriceRowPreparesTheSharesOfIndirectRowsInItsSubtree)
{
    AllocationVariant p(true);
    p.v.Project->SetIndirectCostByProduct(icpSomeProducts);
    p.v.Project->SetCostSharing(icmGAIN);
    p.row->AddProductLinkObject(p.group);
    p.price->CalcIndirectRate(1, 1);
    EXPECT_EQ(p.CostOf(p.a), Cur(750));
    EXPECT_EQ(p.CostOf(p.b), Cur(250));
}

TEST(IndirectCosts, TheProductListIsInTheHeadFromVersion33)
{
    AllocationVariant p;
    p.row->AddProductLinkObject(p.a);
    p.row->AddProductLinkObject(p.c);
    for (int version : {32, 33}) {
        TStreamFormatVersionGuard guard(version);
        TMemoryStream stream;
        p.row->SaveHeadToStream(stream);
        auto *copy = new TExpensesItem(p.v.Family(21));
        stream.SetPosition(0);
        copy->LoadHeadFromStream(stream);
        EXPECT_EQ(copy->GetOwnProductList() ? copy->GetOwnProductList()->GetCount() : 0, version == 33 ? 2 : 0)
            << version;
        // Version 32 stops before the list: what follows was never read.
        EXPECT_EQ(stream.Remaining() > 0, version == 32) << version;
    }
}

// ---- costing of reported products -----------------------------------------------------------------

TEST(ProductCosting, AWholeBaseOfZeroStoresAShareOfZero)
{
    AllocationVariant p;
    p.v.Project->SetCostSharing(icmCOUNT);
    p.a->CalcDirectCostProduct(1);
    p.a->CalcIndirectRate(icmCOUNT, 1);         // nothing produced anywhere
    double rate = -1;
    p.a->GetInfo(&rate, eco::kInfoMethodRate, 1, icmCOUNT);
    EXPECT_EQ(rate, 0.0);
    EXPECT_EQ(p.a->CalcData(icmCOUNT, 1).Base, Currency());
}

TEST(ProductCosting, APassAfterAnEditReusesNoOldShare)
{
    AllocationVariant p;
    p.v.Project->SetCostSharing(icmGAIN);
    p.root->CalcDirectCostProduct(1);
    p.a->CalcIndirectRate(icmGAIN, 1);
    const double before = p.a->GetRateData(eco::kCostShare, 1);
    EXPECT_DOUBLE_EQ(before, 0.3);
    p.a->RunInUpdate([&] { p.a->SetSValue(1, Cur(600)); });
    p.root->Evaluate(1, 1);
    p.a->CalcIndirectRate(icmGAIN, 1);            // the same pass: the share is kept
    EXPECT_DOUBLE_EQ(p.a->GetRateData(eco::kCostShare, 1), before);
    p.root->CalcDirectCostProduct(1);             // a new pass starts afresh
    p.a->CalcIndirectRate(icmGAIN, 1);
    EXPECT_NEAR(p.a->GetRateData(eco::kCostShare, 1), 600.0 / 1300.0, 1e-12);
}

TEST(ProductCosting, TheCostFromARowOverALookUpStepSumsThePeriodsOfTheStep)
{
    AllocationVariant p;
    auto *salary = p.v.Row<TestCostRow>(21, 2, 310);
    TDependentItem *part = salary->Depend(301);
    p.v.Link();
    for (int t = 1; t <= 3; ++t)
        part->SetValue(10.0 * t, t, 0);           // 10, 20, 30 of product 301
    salary->InTotal = meFOREACH;             // its own cost of each product
    ASSERT_EQ(p.v.Project->GetLookUpStep(), 1);
    p.v.Project->SetLookUpTimeType(ttQUARTER);
    ASSERT_EQ(p.a->GetLookUpStep(), 3);
    TRowInfoQuery query{salary, Currency()};
    p.a->GetInfo(&query, eco::kInfoCostFromRowStep, 2, 0);
    // Periods 2 and 1 only, in the display currency.
    EXPECT_EQ(query.Value, Cur(20 * p.a->GetCurrencyFactor(2)) + Cur(10 * p.a->GetCurrencyFactor(1)));
    EXPECT_NE(query.Value, Currency());
}

// Reported product 301 under the root of family 2, charged by a direct
// salary row (1: 2, 310) with 200 in period 1; the salary and payroll-charges
// rows (1: 2, 7) and (1: 2, 27) of 1000 and 300, and the rest of the indirect
// costs (1: 4, 0) with 500.
struct FactCostingVariant {
    FactCostingVariant() : v(Fact)
    {
        root = v.Row<TProductItem>(2, 1, 0, {efTOTAL});
        product = v.Row<TProductItem>(2, 1, 301, {}, root);
        direct = v.Row<TExpensesItem>(1, 2, 0, {efSUBTOTAL});
        salaryTotal = v.Row(1, 2, 7);
        charges = v.Row(1, 2, 27);
        auto *rest = v.Row<TExpensesItem>(1, 4, 0);
        wages = v.Row<TestCostRow>(1, 2, 310, {efSALARY});
        wages->InTotal = meFOREACH;
        TDependentItem *part = wages->Depend(301);
        v.Link();
        part->SetValue(200.0, 1, 0);
        for (auto [row, s] : {std::pair<TCustomEcoItem *, double>{salaryTotal, 1000}, {charges, 300}, {rest, 500}})
            row->RunInUpdate([row = row, s = s] { row->SetSValue(1, Cur(s)); });
    }
    EcoVariant v;
    TProductItem *root, *product;
    TExpensesItem *direct;
    TCustomEcoItem *salaryTotal, *charges;
    TestCostRow *wages;
};

TEST(ProductCosting, PayrollChargesFollowTheDirectSalaryIntoTheFullCost)
{
    struct Case {
        const char *Name;
        bool SalaryDeleted;
        TVarExpenses ProductMode;
        double Charges;
    } cases[] = {
        {"share of the charges", false, meFOREACH, 60},   // 200 x 300 / 1000
        {"salary row deleted", true, meFOREACH, 0},
        {"products in total", false, meINTOTAL, 0},
    };
    for (const Case &c : cases) {
        FactCostingVariant f;
        f.v.Project->SetIndirectCostByProduct(icpAllProducts);
        f.v.Project->SetInTotal(c.ProductMode);
        if (c.SalaryDeleted)
            f.salaryTotal->SetFlags(0x80, true);
        f.product->CalcDirectCostProduct(1);
        EXPECT_EQ(f.product->GetCostData(eco::kCostSalary, 1), Cur(200)) << c.Name;
        EXPECT_EQ(f.product->GetCostData(eco::kCostPayrollCharges, 1), Cur(c.Charges)) << c.Name;
        EXPECT_EQ(f.product->GetCostData(eco::kCostDirect, 1), Cur(200 + c.Charges)) << c.Name;
        EXPECT_EQ(f.product->GetCostData(eco::kCostAllDirect, 1), Cur(200)) << c.Name;
        // A tenth of the rest of the indirect costs.
        f.product->SetRateData(eco::kCostShare, 1, 0.1);
        f.product->CalcCostProduct(1);
        EXPECT_EQ(f.product->GetCostData(eco::kCostIndirect, 1), Cur(50)) << c.Name;
        EXPECT_EQ(f.product->GetPSValue(1), Cur(250 + c.Charges)) << c.Name;
    }
}

// ---- output of expense rows over a step ------------------------------------------------------------

// Family 21 answering the work in progress of an expense article as the
// product costing does.
class NZPAnswerFamily : public TestTreeFamily
{
public:
    using TestTreeFamily::TestTreeFamily;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (auto *q = Dst.As<TRowInfoQuery>(); q && Code == 266) {
            q->Value = Cur(7 * I);
            return Code;
        }
        return TestTreeFamily::GetInfo(Dst, Code, I, J);
    }
};

TEST(ExpenseOutput, StepYearAndTotalSumsOfTheOutputItsQuantityAndUnitCost)
{
    TVariantRecipe recipe = EcoRecipe(Plan);
    recipe.From = EncodeDate(2012, 2, 1);
    recipe.To = EncodeDate(2013, 4, 1);       // February 2012 to March 2013
    EcoVariant v(recipe);
    v.Project->SetLookUpScaleValue(1.0);       // shown as entered, not in thousands
    new NZPAnswerFamily(v.Project, 21);
    auto *row = v.Row<TExpensesItem>(21, 2, 310, {efHASNATDATA});
    v.Link();
    row->RunInUpdate([&] {
        for (int t = 1; t <= v.Project->GetRange(); ++t) {
            row->SetNValue(t, Cur(t == 5 ? 0 : 2));   // period 5 moves nothing
            row->SetSValue(t, Cur(10 * t));
        }
    });
    // Year to date: January 2013 (period 13) starts the year of period 14.
    Currency year;
    row->GetDataEx(year, 14, 300, nullptr, pmYearSum);
    EXPECT_EQ(year, Cur(130 + 140));
    row->GetDataEx(year, 14, 301, nullptr, pmYearSum);
    EXPECT_EQ(year, Cur(4));
    v.Project->SetLookUpTimeType(ttQUARTER);
    ASSERT_EQ(row->GetLookUpStep(), 3);
    // The step ending at period 6: periods 4..6, one of them without quantity.
    EXPECT_EQ(KindOf(row, 6, 300), Cur(150));
    EXPECT_EQ(KindOf(row, 6, 301), Cur(4));
    EXPECT_EQ(KindOf(row, 6, 302), Cur(37.5));
    // Rows not summed average the periods that moved.
    row->SetEcoFlags(TEcoFlags{efNOSUM}, true);
    EXPECT_EQ(KindOf(row, 6, 301), Cur(2));
    EXPECT_EQ(KindOf(row, 6, 302), Cur(75));
    row->SetEcoFlags(TEcoFlags{efNOSUM}, false);
    // Only-cost rows have no quantity.
    row->SetEcoFlags(TEcoFlags{efONLYCOST}, true);
    EXPECT_EQ(KindOf(row, 6, 301), Currency());
    EXPECT_EQ(KindOf(row, 6, 302), Currency());
    row->SetEcoFlags(TEcoFlags{efONLYCOST}, false);

    // Work in progress by article comes from the costing, only while it is calculated.
    EXPECT_EQ(KindOf(row, 2, 133), Currency());
    v.Project->SetAddOptions(v.Project->GetAddOptions() + TSysCharSet{ProjectOptions::NZPCalculation});
    EXPECT_EQ(KindOf(row, 2, 133), Cur(14));
    row->SetEcoFlags(TEcoFlags{efONREALISATION}, true);
    EXPECT_EQ(KindOf(row, 2, 133), Currency());
}

// ---- methods of cost sharing the cost rows allow ----------------------------------------------------

// A material or direct-cost row that carries direct costs.
class TestDirectCostRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(TestDirectCostRow)

public:
    explicit TestDirectCostRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    bool GetHasDirectCost() override { return true; }
};
KVOR_DEFINE_OBJECT_CLASS(TestDirectCostRow, TPlanEcoItem)

TEST(CostSharingMethods, ARowDeletedBeforeTheDirectCostRowsHidesNoneOfThem)
{
    EcoVariant v(Plan);
    auto *root = v.Row<TExpensesItem>(21, 2, 0, {efTOTAL});
    auto *materials = v.Row<TExpensesItem>(21, 2, 91, {efSUBTOTAL}, root);
    auto *removedMaterial = v.Row<TestDirectCostRow>(21, 2, 300, {}, materials);
    v.Row<TestDirectCostRow>(21, 2, 301, {}, materials);
    // Deleted rows stay in the list; these two sort before the direct-cost branch.
    TKvorItem *removedBranches[] = {v.Row<TExpensesItem>(21, 2, 5, {}, root),
                                    v.Row<TExpensesItem>(21, 2, 6, {}, root)};
    auto *direct = v.Row<TestDirectCostRow>(21, 2, 51, {}, root);
    v.Row<TestDirectCostRow>(21, 2, 303, {}, direct);
    v.Link();
    ASSERT_EQ(v.Project->GetCostPriceFamilyNo(), 21);
    EXPECT_TRUE(v.Project->CanCostSharing(icmMATRES));

    // The user deletes the first material: the one left still carries direct costs.
    removedMaterial->SetDeleted(true);
    ASSERT_EQ(materials->GetChildrenCount(), 1);
    EXPECT_TRUE(v.Project->CanCostSharing(icmMATRES));
    // With no material left, the direct-cost branch after deleted ones still counts.
    materials->GetChildren(1)->SetDeleted(true);
    EXPECT_FALSE(v.Project->CanCostSharing(icmMATRES));
    EXPECT_TRUE(v.Project->CanCostSharing(icmALLDIRECT));
    for (TKvorItem *branch : removedBranches)
        branch->SetDeleted(true);
    EXPECT_TRUE(v.Project->CanCostSharing(icmALLDIRECT));
    direct->SetDeleted(true);
    EXPECT_FALSE(v.Project->CanCostSharing(icmALLDIRECT));
}

} // namespace
