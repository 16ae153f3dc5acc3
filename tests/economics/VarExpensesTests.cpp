// Variable expense rows and material expense rows: norms per product made
// and converted by the row's mode, the cost price part of a direct leaf, the
// consumption of a material row from its norms and a period whose cost is
// no storable number.

#include "CostPriceFixtures.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/MaterialExpenseItems.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A test that calculates builds a CostPlan, sets norms through the row's master list, enters sales
// and volumes with Sell, and then runs one calculation of the row over chosen periods. Norms and
// volumes have to be in place before that call, since the row's figures are products of the two.
// The results are read as sums, quantities or cost price values of the row. Other tests change the
// mode, save and load a row, or check units and captions.
TEST(VarExpenses, ADirectLeafChargesSoldUnitsAtTheirCostAndUnsoldRevenueAtTheNormsCost)
{
    CostPlan p;
    TVarExpenseItem *row = p.VarRow(300, meFORUNIT);
    ASSERT_EQ(row->GetMasterList()->GetCount(), 2);
    // Product 301: 100 units sold at a cost of 2.50 a unit; product 302
    // sold nothing but has revenue, its norm's cost of the period is 4 x 10.
    CostPlan::Norm(row->GetMasterList(), 301)->SetValue(2.5, 1, 130);
    CostPlan::Norm(row->GetMasterList(), 302)->SetValue(1.0, 1, 130);
    CostPlan::Norm(row->GetMasterList(), 302)->SetValue(4.0, 1, 0);
    p.Sell(301, 1, 100, 1000);
    // Nothing is sold, the revenue is 50 and the volume made is 10. The last figure is what the
    // norm of kind 0 is multiplied by.
    p.Sell(302, 1, 0, 50, 10);

    row->CalcCostPrice(1, 1);

    // Product 301 gives 100 x 2.50 = 250 and product 302 gives 4 x 10 = 40. The unit cost of 1.0
    // set for 302 adds nothing, as it sold no units.
    EXPECT_EQ(row->GetCostData(TExpensesItem::crCostPrice, 1), Cur(250 + 40));
    EXPECT_EQ(row->GetSRValue(1), Cur(290));
}

TEST(VarExpenses, AModeChangeFreesRebuildsOrConvertsTheNorms)
{
    CostPlan p;
    // The volume of 100 is entered before the mode changes, because the conversion multiplies and
    // divides by it: 2.5 x 100 = 250, and 250 / 100 = 2.5 again.
    p.Sell(301, 1, 0, 0, 100);
    TVarExpenseItem *row = p.VarRow(300, meFORUNIT);
    CostPlan::Norm(row->GetMasterList(), 301)->SetValue(2.5, 1, 0);

    // Per unit to per product: the norm becomes the norm times the volume, and back.
    row->SetInTotal(meFOREACH);
    EXPECT_DOUBLE_EQ(CostPlan::Norm(row->GetMasterList(), 301)->GetValue(1, 0), 250.0);
    row->SetInTotal(meFORUNIT);
    EXPECT_DOUBLE_EQ(CostPlan::Norm(row->GetMasterList(), 301)->GetValue(1, 0), 2.5);

    // A total has no norms; back to norms, every product gets a zero norm and the values are cleared.
    row->RunInUpdate([&] {
        row->SetSValue(1, Cur(70));
        row->SetNValue(1, Cur(7));
        row->SetCValue(1, Cur(10));
    });
    row->SetInTotal(meINTOTAL);
    EXPECT_EQ(row->GetMasterList()->GetCount(), 0);
    EXPECT_EQ(row->GetInTotal(), meINTOTAL);
    row->SetInTotal(meFORUNIT);
    ASSERT_EQ(row->GetMasterList()->GetCount(), 2);
    // The earlier 2.5 does not come back: the norms were freed when the row became a total, and
    // these are new ones.
    EXPECT_DOUBLE_EQ(CostPlan::Norm(row->GetMasterList(), 301)->GetValue(1, 0), 0.0);
    EXPECT_EQ(row->GetSValue(1), Currency());
    EXPECT_EQ(row->GetNValue(1), Currency());
    EXPECT_EQ(row->GetCValue(1), Currency());
}

TEST(VarExpenses, ARowWithoutLocalTuningFollowsItsParentsMode)
{
    CostPlan p;
    auto *group = p.v.Row<TSumVarExpenseItem>(21, 2, 51, {efSUBSUBTOTAL}, p.varCost);
    auto *row = p.v.Row<TVarExpenseItem>(21, 2, 300, {}, group);
    row->SetInTotal(meFORUNIT);
    // The row has no efLOCALTUNING flag, so the mode given to it directly is not stored. Its mode
    // comes from the group set below.
    EXPECT_EQ(row->GetExpensesMode(), veNONE);
    group->SetInTotal(meFOREACH);
    EXPECT_EQ(row->GetInTotal(), meFOREACH);
    EXPECT_FALSE(group->GetCanEdit(1, 0));
}

TEST(VarExpenses, EvaluationSumsTheNormsAndKeepsAPartialRunModified)
{
    CostPlan p;
    TVarExpenseItem *row = p.VarRow(300, meFORUNIT);
    for (int t = 1; t <= p.v.Project->GetRange(); ++t)
        p.Sell(301, t, 0, 0, 10);
    const int range = p.v.Project->GetRange();
    for (int t = 1; t <= range; ++t)
        CostPlan::Norm(row->GetMasterList(), 301)->SetValue(3.0, t, 0);
    row->Init(nullptr);
    row->SetModified(true);

    // Two periods are evaluated and the later ones are still out of date, so the row must stay
    // modified. Clearing the mark here would leave them with old sums. The sum of period 1 is 3 x
    // 10 = 30.
    row->Evaluate(1, 2);
    EXPECT_EQ(row->GetSValue(1), Cur(30));
    EXPECT_TRUE(row->GetModified());
    // A run from period 1 to the end of the range is enough to clear the mark; period 0 is not
    // needed.
    row->Evaluate(1, range);
    EXPECT_FALSE(row->GetModified());
}

TEST(VarExpenses, TheModeIsStoredFromVersion31On)
{
    CostPlan p;
    TVarExpenseItem *row = p.VarRow(300, meFOREACH);
    CostPlan::Norm(row->GetMasterList(), 302)->SetValue(7.0, 2, 0);
    TMemoryStream stream;
    row->SaveToStream(stream);

    auto *copy = new TVarExpenseItem(p.v.Family(21));
    // The stream stands at its end after saving and has to be rewound before the load.
    stream.SetPosition(0);
    copy->LoadFromStream(stream);
    copy->Init(nullptr);
    EXPECT_EQ(copy->GetExpensesMode(), meFOREACH);
    ASSERT_EQ(copy->GetMasterList()->GetCount(), 2);
    EXPECT_DOUBLE_EQ(CostPlan::Norm(copy->GetMasterList(), 302)->GetValue(2, 0), 7.0);
    // The load must use up exactly what was saved. In a file with rows one after another, a byte
    // too few or too many would shift whatever is read next.
    EXPECT_EQ(stream.Position(), stream.Size());
}

// ---- material expense rows ---------------------------------------------------------------------

// A material row consumed by norms per unit (the mode of the material rows
// that keep one), whose norms give money or quantities.
class TestMaterialRow : public TMaterialExpensesItem
{
public:
    using TMaterialExpensesItem::TMaterialExpensesItem;
    // When true, a norm is money per unit and the quantity is found from the sum and the price. A
    // test can switch it for a single row.
    bool ByCost = false;
    bool GetIsNormByCost() override { return ByCost; }
    // The mode is fixed here, so neither the row's flags nor its parent decide it.
    TVarExpenses DoGetInTotal() override { return meFORUNIT; }
};

TEST(MaterialExpenses, ANewRowGetsOneNormPerLeafProduct)
{
    CostPlan p(etPRODUCTION, {301, 302, 303});
    auto *row = p.v.Row<TestMaterialRow>(21, 2, 300, {efMATRES}, p.varCost);
    row->Init(nullptr);
    ASSERT_EQ(row->GetMasterList()->GetCount(), 3);
    for (qint16 product : {301, 302, 303})
        EXPECT_NE(row->GetMasterItems(product), nullptr) << product;
    // A norm is listed on both sides: in the row's master list and in the slave list of its
    // product.
    EXPECT_EQ(p.ProductRow(302)->SlaveList()->GetCount(), 1);
}

TEST(MaterialExpenses, NormsByCostWithoutAPriceGiveNoQuantity)
{
    CostPlan p;
    auto *row = p.v.Row<TestMaterialRow>(21, 2, 300, {efMATRES}, p.varCost);
    row->ByCost = true;
    row->Init(nullptr);
    p.Sell(301, 1, 0, 0, 10);
    CostPlan::Norm(row->GetMasterList(), 301)->SetValue(6.0, 1, 0);

    row->CalcByNorms(1, 1);
    EXPECT_EQ(row->GetSValue(1), Cur(60));
    // The sum is 6 x 10 = 60, but without a price it cannot be turned into a quantity, so the
    // quantity is zero.
    EXPECT_EQ(row->GetNValue(1), Currency());

    row->RunInUpdate([&] { row->SetCValue(2, Cur(4)); });
    p.Sell(301, 2, 0, 0, 10);
    CostPlan::Norm(row->GetMasterList(), 301)->SetValue(6.0, 2, 0);
    row->CalcByNorms(2, 2);
    // With a price of 4 the same 60 gives 60 / 4 = 15.
    EXPECT_EQ(row->GetNValue(2), Cur(15));
}

TEST(MaterialExpenses, ACostThatIsNoStorableNumberLeavesThePeriodAsItWas)
{
    CostPlan p;
    auto *row = p.v.Row<TestMaterialRow>(21, 2, 300, {efMATRES}, p.varCost);
    row->Init(nullptr);
    p.Sell(301, 1, 4, 40);
    p.Sell(301, 2, 4, 40);
    TProductSlaveItem *norm = CostPlan::Norm(row->GetMasterList(), 301);
    norm->SetValue(2.5, 1, 130);
    // Infinity times the 4 units sold is still infinity, which no money value can hold.
    norm->SetValue(std::numeric_limits<double>::infinity(), 2, 130);
    row->SetCostData(TExpensesItem::crCostPrice, 2, Cur(77));

    row->CalcCostPrice(1, 2);

    EXPECT_EQ(row->GetSRValue(1), Cur(10));
    // Period 2 keeps the 77 stored before the call, while period 1 of the same call gets 2.5 x 4 =
    // 10.
    EXPECT_EQ(row->GetSRValue(2), Cur(77));
    EXPECT_EQ(row->GetNRValue(1), Currency());
}

TEST(MaterialExpenses, QuantitiesSumOnlyOverChildrenOfOneUnit)
{
    CostPlan p;
    auto *group = p.v.Row<TMaterialExpensesItem>(21, 2, 300, {efHASNATDATA}, p.varCost);
    group->SetUnitCode(796);
    auto *pieces = p.v.Row<TMaterialExpensesItem>(21, 2, 301, {efHASNATDATA});
    pieces->SetUnitCode(796);
    // The unit is set before the parent, so the group already meets a child with its final unit
    // when the two are joined.
    pieces->SetParent(group);
    EXPECT_TRUE(group->CanNatSum());
    auto *tons = p.v.Row<TMaterialExpensesItem>(21, 2, 302, {efHASNATDATA});
    tons->SetUnitCode(168);
    tons->SetParent(group);
    EXPECT_FALSE(group->CanNatSum());
    // Children of units 796 and 168 have no unit in common, so the group loses its own 796 and
    // shows -1.
    EXPECT_EQ(group->GetUnitCode(), -1);
}

TEST(MaterialExpenses, CaptionsNameTheKindInTheMaterialWindows)
{
    CostPlan p;
    auto *row = p.v.Row<TestMaterialRow>(21, 2, 300, {efMATRES}, p.varCost);
    row->SetName(QStringLiteral("Сталь"));
    struct Case {
        int View, Kind;
        const char *Title;
    };
    // The addition depends on both the window and the kind. In window 21, and for kind 99 in
    // window 86, the title is the bare name.
    for (const Case &c : {Case{23, 46, "Сталь (приобретено, цена)"}, Case{23, 1, "Сталь (отпущено в производство)"},
                          Case{84, 38, "Сталь (остаток на конец периода)"}, Case{21, 4, "Сталь"},
                          Case{86, 99, "Сталь"}}) {
        QString title;
        row->GetInfo(&title, 2, c.View, c.Kind);
        EXPECT_EQ(title, QString::fromUtf8(c.Title)) << c.View << " " << c.Kind;
    }
}

} // namespace
