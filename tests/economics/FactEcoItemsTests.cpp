// Reported cost rows: what they report (deleted rows, the denomination, the
// cost-to-cost rate, payroll charges of the direct salary), the computed rows
// of the reported costs (the rate and the difference), the union join that
// copies the values date by date, and the char code of old files.

#include "FactFamiliesFixtures.h"
#include "common/HandMadeItems.h"
#include "core/Exceptions.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"

#include <gtest/gtest.h>

using namespace eco;
using namespace Qt::StringLiterals;

namespace {

// A reported costs family as the costing family answers its rows: the root
// (6, 0) is the cost-price row, the computed rows are found by key but stand
// outside the list, and the direct costs of a period are what a test sets.
class CostingStandIn : public TestTreeFamily
{
public:
    explicit CostingStandIn(TKvorHostObject *AOwner) : TestTreeFamily(AOwner, kFactCostsFamily) {}
    ~CostingStandIn() override
    {
        delete Rate;
        delete ReportCost;
    }
    TKvorItem *FindItemWord(qint16 G, qint16 I) override
    {
        if (G == 0 && I == 4 && ReportCost)
            return ReportCost;
        if (G == 0 && I == 7 && Rate)
            return Rate;
        return TestTreeFamily::FindItemWord(G, I);
    }
    TKvorObject *DoGetCostPriceItem() override { return FindItemWord(6, 0); }
    TKvorObject *DoGetSumCostItem() override { return FindItemWord(6, 0); }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code == 251 && Rate) {
            Dst.Ref<double>("test") = Rate->GetRate(I);
            return Code;
        }
        if (Code == 252) {
            Dst.Ref<qint64>("test") = (J == kKindSRounded ? DirectReported : Direct).Raw();
            return Code;
        }
        return TestTreeFamily::GetInfo(Dst, Code, I, J);
    }
    // The computed rows, made as the family makes them: out of the list.
    void MakeComputedRows()
    {
        ReportCost = new TFactImportItem(this);
        RemoveItemFromList(ReportCost);
        ReportCost->SetGroupNo(0);
        ReportCost->SetIdentNo(4);
        Rate = new TFactCostToCostItem(this);
        RemoveItemFromList(Rate);
        Rate->SetGroupNo(0);
        Rate->SetIdentNo(7);
        ReportCost->Init(nullptr);
        Rate->Init(nullptr);
    }
    Currency Direct, DirectReported;
    TFactImportItem *ReportCost = nullptr;
    TFactCostToCostItem *Rate = nullptr;
};

struct ReportedCosts {
    explicit ReportedCosts(TCalcType Kind = etPRODUCTION, TVariantRecipe Recipe = EcoRecipe(Fact))
        : v((Recipe.Kind = Kind, Recipe))
    {
        family = new CostingStandIn(v.Project);
        root = Row(6, 0, {efTOTAL});
        indirect = Row(4, 0, {efSUBTOTAL}, root);
        overhead = Row(4, 300, {}, indirect);
        family->MakeComputedRows();
    }
    TFactExpensesItem *Row(qint16 G, qint16 I, std::initializer_list<TEcoFlag> Flags, TKvorItem *Parent = nullptr)
    {
        return MakeFactRow<TFactExpensesItem>(family, G, I, Flags, Parent);
    }
    // The rate of period 1 from the computed total, direct costs and cost by report.
    double RateFor(double Computed, double Direct, double Report, double DirectReported)
    {
        root->RunInUpdate([&] { root->SetSValue(1, Cur(Computed)); });
        family->Direct = Cur(Direct);
        family->DirectReported = Cur(DirectReported);
        family->ReportCost->SetSValue(1, Cur(Report));
        family->Rate->Evaluate(1, 1);
        return family->Rate->GetRate(1);
    }

    EcoVariant v;
    CostingStandIn *family = nullptr;
    TFactExpensesItem *root = nullptr, *indirect = nullptr, *overhead = nullptr;
};

TVariantRecipe BeforeDenomination()
{
    TVariantRecipe recipe = EcoRecipe(Fact);
    recipe.From = EncodeDate(1997, 1, 1);
    recipe.To = EncodeDate(1998, 12, 1);
    recipe.CurrencyCode = 810;
    return recipe;
}

class FactEcoItems : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEcoFixtureClasses(); }
};

TEST_F(FactEcoItems, CostToCostRateReconcilesTheIndirectCostsWithTheReport)
{
    ReportedCosts c;
    struct {
        double Computed, Direct, Report, DirectReported, Rate;
    } cases[] = {
        {1000, 600, 900, 600, 0.75},  // indirect 400 computed, 300 by report
        {600, 600, 900, 600, 0.0},    // no computed indirect costs
        {1000, 600, 500, 600, -1.0},  // the report's cost is below the direct costs
        {1000, 600, 600, 600, -1.0},  // ... or equal to them
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.Report);
        EXPECT_DOUBLE_EQ(c.RateFor(k.Computed, k.Direct, k.Report, k.DirectReported), k.Rate);
    }
    // The row shows the rate in fixed point; a negative rate shows 0.
    c.RateFor(1000, 600, 900, 600);
    EXPECT_EQ(ItemData(c.family->Rate, 1, 0), Cur(0.75));
    c.RateFor(1000, 600, 500, 600);
    EXPECT_EQ(ItemData(c.family->Rate, 1, 0), Currency());
    EXPECT_EQ(ItemData(c.family->Rate, 1, kKindSRounded), Currency());
    EXPECT_THROW(c.family->Rate->GetRate(0), EAssertionFailed);
}

TEST_F(FactEcoItems, ExpenseRowsReportTheirSumsScaledByTheRate)
{
    ReportedCosts c;
    c.overhead->SetSValue(1, Cur(200));
    c.RateFor(1000, 600, 900, 600);
    EXPECT_EQ(c.overhead->GetSRValue(1), Cur(150));
    EXPECT_EQ(c.indirect->GetSRValue(1), Cur(150)) << "a total sums its children's reported sums";
    EXPECT_EQ(c.root->GetSRValue(1), Cur(900)) << "the root reports the full cost by report";
    c.RateFor(1000, 600, 500, 600);
    EXPECT_EQ(c.overhead->GetSRValue(1), Currency()) << "a negative rate reports 0";
    c.overhead->SetDeleted(true);
    c.RateFor(1000, 600, 900, 600);
    EXPECT_EQ(c.overhead->GetSRValue(1), Currency()) << "a deleted row reports 0";

    // Rows of variants that do not cost their products report what they hold.
    ReportedCosts service(etSERVICE);
    service.overhead->SetSValue(1, Cur(200));
    service.RateFor(1000, 600, 900, 600);
    EXPECT_EQ(service.overhead->GetSRValue(1), Cur(200));
}

TEST_F(FactEcoItems, MoneyBeforeTheDenominationReadsInThousands)
{
    ReportedCosts c(etPRODUCTION, BeforeDenomination());
    auto *plain = new TEcoItem(c.family);
    plain->SetGroupNo(128);
    plain->SetIdentNo(300);
    const int last = c.v.Project->GetRange();
    for (TKvorItem *row : std::initializer_list<TKvorItem *>{plain, c.overhead}) {
        row->SetSValue(1, Cur(5000000));
        row->SetSValue(last, Cur(5000000));
    }
    c.RateFor(1, 0, 1, 0);  // rate 1
    EXPECT_EQ(plain->GetSRValue(1), Cur(5000));
    EXPECT_EQ(c.overhead->GetSRValue(1), Cur(5000));
    EXPECT_EQ(plain->GetSRValue(last), Cur(5000000)) << "a period after the denomination reads as stored";
    plain->SetDeleted(true);
    EXPECT_EQ(plain->GetSRValue(1), Currency());
}

TEST_F(FactEcoItems, ImportRowStoresTheReportedCostAsItIs)
{
    ReportedCosts c;
    TFactImportItem *cost = c.family->ReportCost;
    c.family->SetModified(false);
    cost->SetNValue(1, Cur(3));
    cost->SetSValue(2, Cur(900.5));
    EXPECT_EQ(cost->GetSValue(2), Cur(900.5));
    EXPECT_EQ(cost->GetNValue(2), Currency());
    EXPECT_EQ(cost->GetCValue(2), Currency());
    EXPECT_TRUE(cost->GetModified());
    EXPECT_THROW(cost->SetSValue(0, Cur(1)), EAssertionFailed);
    EXPECT_THROW(cost->SetSValue(c.v.Project->GetRange() + 1, Cur(1)), EAssertionFailed);
}

TEST_F(FactEcoItems, DifferenceIsTheImportLessTheCostByReport)
{
    ReportedCosts c(etSERVICE);
    auto *difference = new TFactDifferenceItem(c.family);
    c.family->RemoveItemFromList(difference);
    difference->SetGroupNo(0);
    difference->SetIdentNo(6);
    difference->SetImportFamily(kFactCostsFamily);
    difference->SetImportGroupNo(6);
    difference->SetImportIdentNo(0);
    difference->Init(nullptr);
    EXPECT_EQ(difference->ImportRow(), c.root);
    EXPECT_EQ(difference->SecondRow(), c.family->ReportCost);
    c.root->RunInUpdate([&] { c.root->SetSValue(1, Cur(1000)); });
    c.family->ReportCost->SetSValue(1, Cur(900));
    difference->Evaluate(1, 1);
    EXPECT_EQ(difference->GetSValue(1), Cur(100));
    delete difference;

    auto *orphan = new TFactDifferenceItem(c.family);
    c.family->RemoveItemFromList(orphan);
    EXPECT_THROW(orphan->Init(nullptr), EAssertionFailed) << "a difference without its import row";
    delete orphan;
}

TEST_F(FactEcoItems, JoinCopiesTheValuesDateByDateTheLastVariantWinning)
{
    ReportedCosts first, second, union_;
    first.overhead->SetSValue(1, Cur(100));
    first.overhead->SetSValue(2, Cur(110));
    second.overhead->SetSValue(2, Cur(220));
    union_.overhead->SetDeleted(true);
    const TDateTime feb = first.v.Project->GetDate(1), mar = first.v.Project->GetDate(2);
    for (ReportedCosts *source : {&first, &second}) {
        TDatedJoinStruct join;
        join.Dest = union_.overhead;
        join.Dates = source == &first ? std::vector<TDateTime>{feb, mar} : std::vector<TDateTime>{mar};
        source->overhead->JoinTo(&join);
    }
    EXPECT_FALSE(union_.overhead->GetDeleted());
    EXPECT_EQ(union_.overhead->GetSValue(1), Cur(100));
    EXPECT_EQ(union_.overhead->GetSValue(2), Cur(220)) << "no summing: the last joined variant's value";
    EXPECT_EQ(first.overhead->GetSValue(2), Cur(110));

    // A deleted source leaves the destination as deleted as it was.
    ReportedCosts deletedSource, target;
    deletedSource.overhead->SetDeleted(true);
    target.overhead->SetDeleted(true);
    TDatedJoinStruct join;
    join.Dest = target.overhead;
    deletedSource.overhead->JoinTo(&join);
    EXPECT_TRUE(target.overhead->GetDeleted());
    EXPECT_THROW(first.overhead->JoinTo(nullptr), EAssertionFailed);
}

TEST_F(FactEcoItems, AnalysedRowsAndCostShares)
{
    ReportedCosts c;
    c.root->RunInUpdate([&] { c.root->SetSValue(1, Cur(800)); });
    c.overhead->RunInUpdate([&] { c.overhead->SetSValue(1, Cur(200)); });
    double share = -1;
    c.overhead->GetInfo(&share, 250, 1, 0);
    EXPECT_DOUBLE_EQ(share, 0.25);
    c.overhead->GetInfo(&share, 250, 2, 0);
    EXPECT_DOUBLE_EQ(share, 0.0) << "no total cost in the period";
    auto *revenue = new TEcoItem(c.family);
    revenue->SetGroupNo(128);
    revenue->GetInfo(&share, 250, 1, 0);
    EXPECT_DOUBLE_EQ(share, 1.0);

    struct {
        qint16 G, I;
        std::vector<TEcoFlag> Flags;
        int Analysed;
    } cases[] = {{4, 20, {}, -1}, {4, 21, {efONLYPLAN}, 0}, {4, 22, {efNOANL}, 0},
                 {2, 61, {}, 0},  {2, 67, {}, 0},           {4, 300, {}, 0}};
    for (const auto &k : cases) {
        auto *row = new TEcoItem(c.family);
        row->SetGroupNo(k.G);
        row->SetIdentNo(k.I);
        for (TEcoFlag f : k.Flags)
            row->SetEcoFlags(TEcoFlags{f}, true);
        int analysed = 7;
        row->GetInfo(&analysed, kInfoAnalysed, 1, 0);
        EXPECT_EQ(analysed, k.Analysed) << k.G << "," << k.I;
    }
}

TEST(FactExpensesItem, IndirectRowsAndTheirProductScopeInTheReportedTree)
{
    // Costs shared over chosen products: the reported total still shares
    // over all products, and so does every row that takes its scope from it;
    // only rows of the costs tree entered as a whole are indirect, never the
    // rows of a kind of activity that enters no costs per product.
    for (TCalcType kind : {etPRODUCTION, etOTHER}) {
        SCOPED_TRACE(int(kind));
        const bool costed = kind == etPRODUCTION;
        FactCosts f(kind, costed ? Costing : Plain);
        auto *chosen = f.Row(4, 300, {efSOMEPRODUCTS}, f.indirect);
        auto *inherited = f.Row(4, 301, {}, f.indirect);
        auto *outside = MakeFactRow<TFactExpensesItem>(f.family, 0, 300);
        f.v.Link();
        f.v.Project->SetIndirectCostByProduct(icpSomeProducts);
        TKvorObject *root = f.root, *asked = chosen;
        EXPECT_EQ(root->GetIndirectCostByProduct(), icpAllProducts);
        EXPECT_EQ(asked->GetIndirectCostByProduct(), icpSomeProducts);
        EXPECT_EQ(inherited->GetIndirectCostByProduct(), icpAllProducts);
        EXPECT_EQ(asked->GetIsIndirectCost(), costed);
        EXPECT_EQ(root->GetIsIndirectCost(), costed);
        EXPECT_FALSE(outside->GetIsIndirectCost()) << "not a row of the costs tree";
    }
}

} // namespace

TEST(FactCostRows, FilesOfVersions8To10CarryTheCharCodeAfterTheHead)
{
    // From version 11 the item code is part of every economic head.
    for (int version : {7, 8, 9, 10, 11, 36}) {
        EcoVariant v(Fact);
        auto *row = new TEcoItem(v.Family(1));
        TStreamFormatVersionGuard guard(version);
        OldRow r{.Group = 4, .Ident = 5, .ParentGroup = 4, .Fields = row->GetDefaultFieldsCount(),
                 .Columns = v.Project->GetRange() + 1, .Values = {{{0, 2}, 3.0}}, .Code = u"К11"_s};
        HandMadeFile f;
        EcoItemHead(f, version, r);
        if (version >= 8 && version <= 10)
            f.Str(u"Э%1"_s.arg(version));
        TMemoryStream stream;
        FillStream(stream, f.Result());
        row->LoadHeadFromStream(stream);
        EXPECT_EQ(stream.Remaining(), 0) << version;
        EXPECT_EQ(StoredValue(row, 0, 2), Cur(3)) << version;
        EXPECT_EQ(row->GetCharCode(), version < 8    ? QString()
                                      : version <= 10 ? u"Э%1"_s.arg(version)
                                                      : u"К11"_s)
            << version;
    }
}
