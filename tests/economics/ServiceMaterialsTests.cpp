// Materials spent on services: the rest carried from period to period and
// its shortage report, purchases through the suppliers, and rows of files of
// format 30 and older.
#include "ServiceFixtures.h"

#include "assets/AssetsClasses.h"
#include "assets/PlanExpensesFamily.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/CustomerItems.h"
#include "partners/MatSupplierItems.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The tests put material rows under the services' material group, give them an opening rest,
// spending and purchases, and evaluate them from period 0 on. The rest of a period is the rest
// before it plus purchases less spending, and the checks read it from the row, from its group and
// from the family's error list. The last test instead loads a row saved in the older form and
// checks what it turned into. The asset classes are registered in SetUp besides the common fixture
// classes.
class ServiceMaterials : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEcoFixtureClasses();
        RegisterAssetsClasses();
    }
};

// A material row of the services entered for the services as a whole.
TServiceMatExpenseItem *Material(ServicePlan &P, qint16 Ident)
{
    auto *row = new TServiceMatExpenseItem(P.expenses);
    TMatResourceItemCreateStruct record;
    // The record is initialised first, so the fields not assigned below hold defined values.
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemIdentNo = Ident;
    record.ItemName = QStringLiteral("Материал %1").arg(Ident);
    record.ItemFlags = TEcoFlags{efONLYCOST, efMATRES, efLOCALTUNING};
    record.ItemInTotal = meINTOTAL;
    record.ItemParentGroupNo = 2;
    record.ItemParentIdentNo = 91;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(P.materials);
    row->Init(nullptr);
    return row;
}

void EvaluateOver(ServicePlan &P, TKvorItem *Row)
{
    P.v.Project->SetInUse(true);
    // Evaluation starts at period 0, which holds the opening rest that period 1 builds on.
    Row->Evaluate(0, P.v.Project->GetRange());
    P.v.Project->SetInUse(false);
}

std::vector<int> ShortagePeriods(ServicePlan &P)
{
    std::vector<int> periods;
    // Only problems with code 14106 are kept, in the order of the list. The callers compare whole
    // vectors, so a period reported twice fails the test as well.
    for (const EcoProblem &e : EcoProblems(P.expenses->ErrorList(), 14106))
        periods.push_back(e.Period);
    return periods;
}

} // namespace

TEST_F(ServiceMaterials, RestBelowZeroIsReportedAtTheFirstPeriodOfEachRunOnly)
{
    struct Case {
        const char *Name;
        std::vector<double> Spent;   // periods 1..
        std::vector<int> Reported;
    };
    // The opening rest is 100 and nothing is bought. Spending 100.01 leaves -0.01, which is
    // reported, while 100.009 leaves -0.009, which is not. In the last case the rest runs -100,
    // 50, 50, -50: it recovers in period 2, so the fall in period 4 starts a new run.
    const Case cases[] = {
        {"a hundredth short", {100.01}, {1}},
        {"within the tolerance", {100.009}, {}},
        {"a long run once", {200, 10, 10, 10, 10}, {1}},
        {"a second run again", {200, -150, 0, 100}, {1, 4}},
    };
    for (const Case &c : cases) {
        // A new plan for each case keeps the problems of one case out of the next one's error
        // list.
        ServicePlan p;
        TServiceMatExpenseItem *row = Material(p, 300);
        // Kind 37 is the rest, and in period 0 it is the opening one.
        row->SetData(Cur(100), 0, 37);
        for (size_t k = 0; k < c.Spent.size(); ++k)
            row->SetSValue(int(k) + 1, Cur(c.Spent[k]));
        EvaluateOver(p, row);
        EXPECT_EQ(ShortagePeriods(p), c.Reported) << c.Name;
    }
}

TEST_F(ServiceMaterials, PurchasesComeFromTheSingleSupplierAndTheRestIsCarried)
{
    ServicePlan p;
    TServiceMatExpenseItem *row = Material(p, 300);
    ASSERT_EQ(row->Suppliers()->GetCount(), 1);
    auto *other = dynamic_cast<TKvorItem *>(row->Suppliers()->GetItems(0));
    EXPECT_EQ(other->GetName(), u"Прочие поставщики"_s);
    EXPECT_EQ(other->GetGroupNo(), 300 + 18000);
    EXPECT_EQ(other->GetIdentNo(), 12);
    EXPECT_TRUE(row->GetCanEdit(1, 44));
    // Purchases typed into the row under kind 44 are read back below as kind 4.
    row->SetData(Cur(50), 1, 44);
    row->SetData(Cur(20), 0, 37);
    row->SetSValue(1, Cur(30));
    EvaluateOver(p, row);
    EXPECT_EQ(ItemData(row, 1, 4), Cur(50));
    // 20 at the start plus 50 bought less 30 spent is 40. Period 2 has neither purchases nor
    // spending, so it carries the same 40.
    EXPECT_EQ(ItemData(row, 1, 37), Cur(40));
    EXPECT_EQ(ItemData(row, 2, 37), Cur(40));
    // The group sums and carries as well.
    EvaluateOver(p, p.materials);
    EXPECT_EQ(ItemData(p.materials, 1, 44), Cur(50));
    EXPECT_EQ(ItemData(p.materials, 0, 37), Cur(20));
    EXPECT_EQ(ItemData(p.materials, 1, 37), Cur(40));

    // With two suppliers purchases are not typed in.
    TKvorItem *second = p.SecondPartner(row, u"TExpenseSupplierItem"_s, 18000, 13);
    ASSERT_EQ(row->Suppliers()->GetCount(), 2);
    EXPECT_FALSE(row->GetCanEdit(1, 44));
    // The typed value is dropped and not shared out: the first supplier keeps its 50 and the
    // second stays at zero.
    row->SetData(Cur(999), 1, 44);
    EXPECT_EQ(ItemData(other, 1, 4), Cur(50));
    EXPECT_EQ(ItemData(second, 1, 4), Currency());
}

TEST_F(ServiceMaterials, RowOfAVersion30FileBuysWhatItSpends)
{
    ServicePlan p;
    // The head of the older row as such a file holds it.
    TMemoryStream stream;
    {
        auto *old = p.v.Row<TOldServiceMatExpenseItem>(21, 2, 300, {efONLYCOST});
        for (int t = 1; t <= 3; ++t)
            old->SetSValue(t, Cur(10 * t));
        old->SaveHeadToStream(stream);
        // The older row was made in the same family, so it has to go before the new row with the
        // same number is loaded and the older rows are counted.
        delete old;
    }
    stream.SetPosition(0);
    auto *row = new TServiceMatExpenseItem(p.expenses);
    {
        // The guard stands in a block of its own, so format 30 applies to this load alone.
        TStreamFormatVersionGuard version(30);
        row->LoadHeadFromStream(stream);
    }
    EXPECT_EQ(row->GetIdentNo(), 300);
    // The older row was made without this flag, so it is set in the course of the load.
    EXPECT_TRUE(row->EcoFlagSet(efMATRES));
    for (int t = 1; t <= 3; ++t) {
        EXPECT_EQ(row->GetSValue(t), Cur(10 * t)) << t;
        // Purchases equal to the spending of each period leave the rest unchanged, so a row
        // without suppliers of its own does not run short.
        EXPECT_EQ(ItemData(row, t, 4), Cur(10 * t)) << t;
    }
    // The older row read on the way is gone.
    EXPECT_EQ(p.expenses->IndexOf(row) >= 0, true);
    int olds = 0;
    for (int i = 0; i < p.expenses->GetCount(); ++i)
        olds += dynamic_cast<TOldServiceMatExpenseItem *>(p.expenses->GetItems(i)) != nullptr;
    EXPECT_EQ(olds, 0);
}
