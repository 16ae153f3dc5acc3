// The cost price family of a plan: the rows it makes and links, the own
// material total made on demand, the evaluation from the base period with
// and without an opening balance, the stock and output checks, the classes
// of older files and the families it watches.

#include "CostPriceFixtures.h"
#include "assets/AssetsClasses.h"
#include "assets/DepreciationItems.h"
#include "assets/OwnMaterialItems.h"
#include "assets/PayFamily.h"
#include "assets/TaxItems.h"
#include "common/ItemFixtures.h"
#include "core/RowValues.h"
#include "economics/CostPriceItems.h"
#include "economics/OneDataItems.h"
#include "economics/PlanProductItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/SumMatExpensesItems.h"

#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace eco;
using namespace Qt::StringLiterals;

namespace {

void RegisterStandIns()
{
    RegisterAssetsClasses();
}

// A plan whose family 21 is the cost price family, with the rows its link
// requires, a tax section holding the property and land tax rows and, unless
// told otherwise, the opening balance row (104: 0, 2110).
struct CostFamilyPlan {
    explicit CostFamilyPlan(TCalcType EntType = etPRODUCTION, bool WithBalance = true)
    {
        RegisterStandIns();
        p = std::make_unique<CostPlan>(EntType, std::initializer_list<qint16>{301, 302});
        EcoVariant &v = p->v;
        // The plan's first family 21 was a plain one made by the fixture: its rows move over.
        auto *old = dynamic_cast<TFamily *>(v.Project->GetFamilies(21));
        family = new TCostPriceFamily(v.Project);
        if (old) {
            while (old->GetCount() > 0) {
                TKvorObject *row = old->GetItems(0);
                old->RemoveItemFromList(row);
                family->Add(row);
                row->SetOwner(family);
            }
            delete old;
        }
        root = v.Row<TCostPriceItem>(21, 6, 0, {efTOTAL});
        p->varCost->SetParent(root);
        fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, root);
        v.Row<TExpensesItem>(21, 4, 35, {efSUBTOTAL}, fixed);
        v.Row<TExpensesItem>(21, 4, 32, {}, fixed);
        v.Row<TExpensesItem>(21, 4, 12, {}, fixed);
        rent = v.Row<TExpensesItem>(21, 4, 300, {}, fixed);
        for (qint16 ident : {qint16(46), qint16(47)}) {
            auto *tax = v.Row<TExpensesItem>(23, 4, ident, {efDELETED});
            tax->SetImportFamily(23);
            tax->SetImportGroupNo(48);
            tax->SetImportIdentNo(ident == 46 ? 9 : 12);
        }
        v.Row<TPlanEcoItem>(23, 48, 9);
        v.Row<TPlanEcoItem>(23, 48, 12);
        // The statement families of a test variant have no catalogue: the
        // balance row stands in a small input family of the same number.
        delete Family(104);
        if (WithBalance)
            balance = new TestMatrixItem(new TestInputFamily(v.Project), 0, 2110);
        v.Link();
    }
    TFamily *Family(qint16 Number) { return dynamic_cast<TFamily *>(p->v.Project->GetFamilies(Number)); }
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(family->ErrorList(), Code); }
    void Evaluate() { family->Evaluate(0, p->v.Project->GetRange()); }

    std::unique_ptr<CostPlan> p;
    TCostPriceFamily *family = nullptr;
    TCostPriceItem *root = nullptr;
    TExpensesItem *fixed = nullptr;
    TExpensesItem *rent = nullptr;
    TestMatrixItem *balance = nullptr;
};

TEST(CostPriceFamily, LinkingMakesTheStandardRowsAndTakesTheTaxRowsOfTheTaxSection)
{
    CostFamilyPlan f;
    EcoVariant &v = f.p->v;
    for (auto [group, ident] : {std::pair{2, 2}, {2, 51}, {4, 55}, {4, 44}, {2, 91}, {6, 9}, {4, 46}, {4, 47}})
        EXPECT_NE(f.family->FindItemWord(qint16(group), qint16(ident)), nullptr) << group << ":" << ident;
    EXPECT_EQ(v.Find<TKvorItem>(23, 4, 46), nullptr);
    EXPECT_NE(dynamic_cast<TSumVarExpenseItem *>(f.family->FindItemWord(2, 51)), nullptr);
    EXPECT_EQ(f.family->FindItemWord(2, 91)->GetParent(), f.p->varCost);
    EXPECT_EQ(f.family->FindItemWord(0, 2), f.family->SalaryTotal());
    EXPECT_EQ(f.family->FindItemWord(0, 3), f.family->NDSExps());
    // Linking again neither duplicates nor loses a row.
    const int rows = f.family->GetCount();
    v.Link();
    EXPECT_EQ(f.family->GetCount(), rows);
}

TEST(CostPriceFamily, TheOwnMaterialTotalIsMadeOnDemandInProductionAndAgriculture)
{
    CostFamilyPlan agro(etAGRO);
    auto *materials = agro.family->MatResource();
    agro.p->v.Row<TMaterialExpensesItem>(21, 2, 1, {efMATRES}, materials);
    TKvorItem *own = agro.family->FindItemWord(6, 6);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetIdentNo(), 6);
    EXPECT_EQ(materials->GetItems(1), own);
    EXPECT_EQ(agro.family->FindItemWord(6, 6), own);

    CostFamilyPlan service(etSERVICE);
    EXPECT_EQ(service.family->FindItemWord(6, 6), nullptr);
}

struct StockCase {
    const char *Name;
    double Balance, Stock;
    int Code;                    // 0: no problem
};

class CostPriceStock : public ::testing::TestWithParam<StockCase>
{
};

TEST_P(CostPriceStock, TheOpeningMaterialStockIsComparedWithTheBalanceAsDisplayed)
{
    const StockCase &c = GetParam();
    CostFamilyPlan f;
    f.balance->SetMatrix(0, 0, c.Balance);
    f.family->MatResource()->SetRestSumValue(0, Cur(c.Stock));
    f.Evaluate();
    for (int code : {11651, 11655})
        EXPECT_EQ(f.Errors(code).size(), code == c.Code ? 1u : 0u) << code;
}

// The plan shows thousands with three decimals: less than one unit is no difference.
INSTANTIATE_TEST_SUITE_P(Cases, CostPriceStock,
                         ::testing::Values(StockCase{"Equal", 250000, 250000, 0},
                                           StockCase{"BelowOneDisplayUnit", 250000, 250000.4, 0},
                                           StockCase{"BelowTheBalance", 250000, 240000, 11655},
                                           StockCase{"AboveTheBalance", 250000, 260000, 11651}),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(CostPriceFamily, WithoutTheOpeningBalanceTheEvaluationLeavesOutOnlyTheStockCheck)
{
    CostFamilyPlan f(etPRODUCTION, false);
    f.family->MatResource()->SetRestSumValue(0, Cur(500));
    f.rent->RunInUpdate([&] { f.rent->SetSValue(2, Cur(70)); });
    f.rent->SetModified(true);
    ASSERT_NO_THROW(f.Evaluate());
    EXPECT_TRUE(f.Errors(11651).empty());
    EXPECT_EQ(f.root->GetSValue(2), Cur(70));
}

TEST(CostPriceFamily, OutputWithoutCostsIsReportedOnceWithItsPeriodsJoined)
{
    CostFamilyPlan f;
    for (int t : {2, 3, 4, 5, 7})
        f.p->Sell(301, t, 0, 0, 10);
    f.rent->RunInUpdate([&] { f.rent->SetSValue(5, Cur(70)); });
    f.Evaluate();
    const auto problems = f.Errors(11051);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Period, 2);
    EXPECT_EQ(problems[0].Text, QStringLiteral("В феврале - апреле, июле 2012 г. заданы объемы производства продукции, "
                                               "но не указаны затраты на ее производство "));
}

TEST(CostPriceFamily, OldFilesGetTheClassesOfTheirVersion)
{
    struct Case {
        int Version;
        qint16 Group, Ident, Parent;
        const char *Before, *After;
    };
    for (const Case &c : {Case{8, 2, 300, 0, "TExpensesItem", "TVarExpenseItem"},
                          Case{9, 2, 300, 0, "TExpensesItem", "TExpensesItem"},
                          Case{8, 2, 7, 0, "TExpensesItem", "TSumVarExpenseItem"},
                          Case{10, 4, 301, 35, "TExpensesItem", "TExpensesTaxItem"},
                          Case{32, 4, 12, 0, "TExpensesItem", "TDepreciationItem"},
                          Case{4, 2, 3, 0, "TExpensesItem", "TSumMatExpensesItem"},
                          Case{15, 2, 300, 5, "TExpensesItem", "TMatResourcesItem"}}) {
        CostFamilyPlan f;
        // The tax rows an upgrade makes take their terms in the payment section.
        RegisterAssetsClasses();
        new TPaymentFamily(f.p->v.Project);
        f.p->v.Project->SortFamilies();
        TKvorItem *row = f.family->FindItemWord(c.Group, c.Ident);
        if (!row) {
            TKvorItem *parent = f.family->FindItemWord(c.Group, c.Parent);
            if (!parent)
                parent = f.p->v.Row<TSumMatExpensesItem>(21, c.Group, c.Parent, {efSUBSUBTOTAL}, f.p->varCost);
            row = f.p->v.Row<TExpensesItem>(21, c.Group, c.Ident, {}, parent);
        }
        row->RunInUpdate([&] { row->SetSValue(3, Cur(42)); });
        ASSERT_STREQ(f.family->FindItemWord(c.Group, c.Ident)->ClassName(), c.Before);
        f.family->UpgradeFromVersion(c.Version);
        TKvorItem *after = f.family->FindItemWord(c.Group, c.Ident);
        ASSERT_NE(after, nullptr);
        EXPECT_STREQ(after->ClassName(), c.After) << c.Version << " " << c.Ident;
        EXPECT_EQ(after->GetSValue(3), Cur(42)) << c.Version << " " << c.Ident;
    }
}

TEST(CostPriceFamily, AChangeOfTheProductsMarksTheFamily)
{
    CostFamilyPlan f;
    f.Evaluate();
    ASSERT_FALSE(f.family->GetModified());
    f.Family(20)->SetModified(false);
    f.Family(20)->SetModified(true);
    EXPECT_TRUE(f.family->GetModified());
}

TEST(CostPriceFamily, AnotherCostSharingMethodRecalculatesTheCostPrice)
{
    CostFamilyPlan f;
    f.Evaluate();
    // A value stored without evaluation, as a file of another program could hold it.
    f.rent->RunInUpdate([&] { f.rent->SetSValue(4, Cur(55)); });
    ASSERT_EQ(f.root->GetSValue(4), Currency());
    f.p->v.Project->SetCostSharing(icmSALARY);
    EXPECT_EQ(f.root->GetSValue(4), Cur(55));
    EXPECT_FALSE(f.root->GetModified());
}

// A small plan of registered classes only, as a variant file holds it: a
// product family, the cost price family with a variable expense row of two
// norms and a material total, the opening balance.
void BuildStoredPlan(EcoVariant &v)
{
    delete dynamic_cast<TFamily *>(v.Project->GetFamilies(104));
    auto *input = new TestInputFamily(v.Project);
    (new TestMatrixItem(input, 0, 2110))->SetMatrix(0, 0, 900);
    // Products of a plain tree section stand for the plan's product section.
    delete dynamic_cast<TFamily *>(v.Project->GetFamilies(kPlanProductFamily));
    auto *products = new TEcoFamily(v.Project);
    products->SetIdentNo(kPlanProductFamily);
    new TCostPriceFamily(v.Project);
    auto *root = v.Row<TProductItem>(20, 1, 0, {efTOTAL});
    for (qint16 ident : {qint16(301), qint16(302)}) {
        auto *product = v.Row<TProductItem>(20, 1, ident, {efHASNATDATA}, root);
        product->RunInUpdate([&] {
            for (int t = 1; t <= v.Project->GetRange(); ++t)
                product->SetPNValue(t, Cur(10));
        });
    }
    auto *price = v.Row<TCostPriceItem>(21, 6, 0, {efTOTAL});
    auto *variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL}, price);
    auto *fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, price);
    for (qint16 ident : {qint16(12), qint16(32), qint16(35), qint16(46), qint16(47)})
        v.Row<TExpensesItem>(21, 4, ident, {}, fixed);
    v.Link();
    auto *row = v.Row<TVarExpenseItem>(21, 2, 300, {efLOCALTUNING}, variable);
    row->SetInTotal(meINTOTAL);
    row->SetInTotal(meFORUNIT);
    row->Init(nullptr);
    for (int t = 1; t <= v.Project->GetRange(); ++t)
        CostPlan::Norm(row->GetMasterList(), 302)->SetValue(2.5, t, 0);
    v.Project->RecalcProject(21, 0, v.Project->GetRange());
}

TEST(CostPriceFamily, APlanReopensWithItsCostPriceRowsAndNorms)
{
    RegisterStandIns();
    EcoVariant v(Plan);
    BuildStoredPlan(v);
    auto *family = dynamic_cast<TCostPriceFamily *>(v.Project->GetFamilies(21));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->FindItemWord(2, 300)->GetSValue(3), Cur(25));
    TMemoryStream stream;
    v.Project->SaveToStream(stream);

    EcoVariant again(Plan);
    for (int i = again.Project->GetCount() - 1; i >= 0; --i)
        delete again.Project->GetItems(i);
    stream.SetPosition(0);
    again.Project->LoadFromStream(stream);
    again.Project->SortFamilies();
    again.Link();
    again.Project->RecalcProject(21, 0, again.Project->GetRange());
    auto *reopened = dynamic_cast<TCostPriceFamily *>(again.Project->GetFamilies(21));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetCount(), family->GetCount());
    auto *row = dynamic_cast<TVarExpenseItem *>(reopened->FindItemWord(2, 300));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetInTotal(), meFORUNIT);
    EXPECT_EQ(row->GetMasterList()->GetCount(), 2);
    EXPECT_EQ(row->GetSValue(3), Cur(25));
    EXPECT_NE(reopened->MatResource(), nullptr);
}

// The rows of a cost price section as a file of Version stored them, each an
// expense row with 42 in S of period 3: the class name, the item head with its
// flag word and values, name, help context, import link and what the version
// adds after it.
struct OldCostRow {
    qint16 Group, Ident, ParentIdent;
};

QByteArray OldCostTail(int Version, int Range, std::initializer_list<OldCostRow> Rows)
{
    TBytes b;
    b.Int(qint32(Rows.size())).Byte(1);
    for (const OldCostRow &r : Rows) {
        b.Str(u"TExpensesItem"_s);
        b.ItemHead(r.Group, r.Ident, r.Group, r.ParentIdent, 0, 0);
        if (Version >= 27)
            b.Int(3);                                // the count of value rows
        for (int k = 0; k < 3 * (Range + 1); ++k)
            b.Raw64(k == 3 ? 420'000 : 0);
        b.Str(u"Статья %1"_s.arg(r.Ident)).Int(0);
        if (Version >= 26)
            b.Str(u""_s);                            // flag letters of the header
        b.Int(0).Int(0).Int(0);                      // import link
        if (Version >= 11)
            b.Str(u""_s);                            // code
        if (Version >= 23 && Version <= 25)
            b.Str(u""_s);                            // flag letters
        if (Version > 32)
            b.Int(0);                                // no products of its own
        if (Version == 9 || Version == 10)
            b.Str(u"K%1"_s.arg(r.Ident));            // char code
    }
    b.Byte(0);
    return b.Bytes();
}

// The part of an opening stock's value its direct costs do not explain is
// taken as a rate of the first period's costs less the variable ones, which
// the section answers as a whole number of the fixed-point grid.
TEST(CostPriceFamily, TheOpeningStockTakesItsRestAsARateOfTheFirstPeriodsFixedCosts)
{
    CostFamilyPlan f;
    f.rent->RunInUpdate([&] { f.rent->SetSValue(1, Cur(400)); });
    f.rent->SetModified(true);
    f.Evaluate();
    qint64 base = 0;
    ASSERT_EQ(f.family->GetInfo(&base, 253, 1, 33), 253);
    EXPECT_EQ(base, Cur(400).Raw());

    auto *product = new TPlanProductItem(f.Family(20));
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = 303;
    record.ItemName = u"Кирпич"_s;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemParentGroupNo = 1;
    product->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    product->SetParent(f.p->root);
    product->Init(nullptr);
    product->SetQValue(0, Cur(10));
    product->SetQSValue(0, Cur(1000));        // 100 a unit, nothing made in period 1
    product->CalcSumCostRealize(1);
    EXPECT_DOUBLE_EQ(product->GetRSValue(0), 100.0);
    EXPECT_DOUBLE_EQ(product->GetRateData(152, 0), 0.25);
}

TEST(CostPriceFamily, CraftedOldFilesReloadWithTheClassesAndRowsOfTheirVersion)
{
    struct Expect {
        qint16 Group, Ident;
        const char *Class;      // null: the row is not there
    };
    struct Case {
        int Version;
        std::vector<Expect> Rows;
    } const cases[] = {
        {4, {{2, 3, "TSumMatExpensesItem"}, {2, 300, "TExpensesItem"}, {4, 301, "TExpensesTaxItem"}}},
        {8, {{2, 7, "TSumVarExpenseItem"}, {2, 300, "TVarExpenseItem"}, {2, 3, "TExpensesItem"}}},
        {9, {{2, 7, "TExpensesItem"}, {2, 300, "TExpensesItem"}, {4, 301, "TExpensesTaxItem"},
             {4, 12, "TDepreciationItem"}, {4, 40, "TExpensesTaxItem"}}},
        {10, {{2, 300, "TExpensesItem"}, {4, 301, "TExpensesTaxItem"}, {4, 41, "TSumMineralTaxItem"}}},
        {13, {{4, 301, "TExpensesItem"}, {4, 25, "TExpensesItem"}, {4, 40, nullptr}}},
        {15, {{4, 12, "TDepreciationItem"}, {4, 25, nullptr}}},
        {33, {{4, 12, "TDepreciationItem"}, {2, 300, "TExpensesItem"}, {4, 301, "TExpensesItem"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Version);
        CostFamilyPlan f;
        // A section being read is a new one, not linked yet.
        delete f.family;
        f.family = new TCostPriceFamily(f.p->v.Project);
        const int range = f.p->v.Project->GetRange();
        const QByteArray bytes = OldCostTail(c.Version, range,
                                             {{2, 0, 0}, {2, 3, 0}, {2, 7, 0}, {2, 300, 0}, {4, 0, 0}, {4, 9, 0},
                                              {4, 12, 0}, {4, 22, 0}, {4, 35, 0}, {4, 301, 35}});
        TMemoryStream stream(bytes);
        f.p->v.Project->SetInUse(true);
        {
            TStreamFormatVersionGuard guard(c.Version);
            f.family->LoadTailFromStream(stream);
        }
        f.p->v.Project->SetInUse(false);
        EXPECT_EQ(stream.Remaining(), 0);
        for (const Expect &e : c.Rows) {
            TKvorItem *row = f.family->FindItemWord(e.Group, e.Ident);
            if (!e.Class) {
                EXPECT_EQ(row, nullptr) << e.Group << ":" << e.Ident;
                continue;
            }
            ASSERT_NE(row, nullptr) << e.Group << ":" << e.Ident;
            EXPECT_STREQ(row->ClassName(), e.Class) << e.Group << ":" << e.Ident;
            if (e.Ident > 7 && e.Ident != 25 && e.Ident != 40 && e.Ident != 41)
                EXPECT_EQ(row->GetSValue(3), Cur(42)) << e.Group << ":" << e.Ident;
        }
        // Before 16 the direct rows of the material sums are material rows.
        EXPECT_EQ(f.family->FindItemWord(2, 3)->FlagSet(4096), c.Version < 16);
        if (c.Version == 9 || c.Version == 10)
            EXPECT_EQ(f.family->FindItemWord(2, 300)->GetCharCode(), u"K300"_s);
    }
}

// Writes the seed of the variant reader's fuzzer with the cost price family.
TEST(CostPriceFamily, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    RegisterStandIns();
    EcoVariant v(Plan);
    BuildStoredPlan(v);
    TMemoryStream stream;
    v.Project->SaveToStream(stream);
    QFile file(dir + QStringLiteral("/cost_price_plan.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

} // namespace
