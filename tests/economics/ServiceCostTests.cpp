// The cost of services: direct costs through the norms, the share of the
// allocated and indirect expenses by the variant's method, groups.
#include "ServiceFixtures.h"

#include <gtest/gtest.h>

// A wage row: kind 55 answers its contribution rate (a fraction).
class ServiceWageRow : public TestCostRow
{
    KVOR_OBJECT_CLASS(ServiceWageRow)

public:
    explicit ServiceWageRow(TKvorHostObject *AOwner) : TestCostRow(AOwner) {}
    Currency Rate;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 55) {
            AData = Rate;
            return;
        }
        TestCostRow::GetData(AData, I, J);
    }
};
KVOR_DEFINE_OBJECT_CLASS(ServiceWageRow, TestCostRow)

namespace {

class ServiceCost : public ::testing::Test
{
protected:
    void SetUp() override { RegisterEcoFixtureClasses(); }

    // Two services with revenues 300 and 100 in period 1 and a direct cost
    // row spent 200 on the first.
    void TwoServices()
    {
        a = p.Service(301);
        b = p.Service(302);
        p.Sell(301, 1, 10, 300);
        p.Sell(302, 1, 5, 100);
        p.Evaluate();
        auto *cost = p.v.Row<TestCostRow>(21, 2, 300, {}, p.direct);
        cost->InTotal = meFOREACH;
        TDependentItem *norm = cost->Depend(301);
        a->AddSlaveObject(norm);
        norm->SetValue(200.0, 1, 0);
        p.indirect->SetSValue(1, Cur(1000));
    }

    ServicePlan p;
    TPlanServiceItem *a = nullptr;
    TPlanServiceItem *b = nullptr;
};

} // namespace

TEST_F(ServiceCost, PeriodWithoutQuantityAndRevenueCostsNothing)
{
    TwoServices();
    p.SetCostSharing(icmGAIN);
    p.root->CalcCostRealize(1, 2);
    for (int row = 152; row <= 155; ++row)
        EXPECT_EQ(a->GetCostData(row, 2), 0.0) << row;
    for (int kind : {14, 15, 153, 154, 185})
        EXPECT_EQ(ItemData(a, 2, kind), Currency()) << kind;
}

TEST_F(ServiceCost, RevenueMethodSharesTheIndirectExpensesByRevenue)
{
    TwoServices();
    p.SetCostSharing(icmGAIN);
    p.root->CalcCostRealize(1, 1);
    EXPECT_DOUBLE_EQ(a->GetCostData(152, 1), 0.75);
    EXPECT_DOUBLE_EQ(b->GetCostData(152, 1), 0.25);
    EXPECT_DOUBLE_EQ(a->GetCostData(154, 1), 200.0);
    EXPECT_DOUBLE_EQ(a->GetCostData(153, 1), 950.0);
    EXPECT_DOUBLE_EQ(b->GetCostData(153, 1), 250.0);
    EXPECT_EQ(ItemData(a, 1, 15), Cur(950));
    EXPECT_EQ(ItemData(a, 1, 185), Cur(200));
    EXPECT_EQ(ItemData(a, 1, 153), Cur(95));   // per unit of 10
    // The price method shares the same way.
    p.SetCostSharing(icmPRICE);
    p.root->CalcCostRealize(1, 1);
    EXPECT_DOUBLE_EQ(b->GetCostData(152, 1), 0.25);
}

TEST_F(ServiceCost, DirectRowsInTotalAreSharedBeforeTheContributionsRule)
{
    TwoServices();
    // (2, 27) kept in total counts as an allocated row, not as the service's contributions.
    TKvorItem *charges = p.v.Find(21, 2, 27);
    ASSERT_EQ(charges->GetInTotal(), meINTOTAL);
    charges->SetSValue(1, Cur(400));
    p.SetCostSharing(icmGAIN);
    p.root->CalcCostRealize(1, 1);
    EXPECT_DOUBLE_EQ(a->GetCostData(154, 1), 200.0 + 300.0);
    EXPECT_DOUBLE_EQ(b->GetCostData(154, 1), 100.0);
    EXPECT_EQ(a->GetCostData(155, 1), 0.0);
    EXPECT_EQ(AskRowInfo(a, 260, charges, 1), Cur(300));
}

TEST_F(ServiceCost, MaterialsMethodWithoutMaterialRowsSharesNothing)
{
    TwoServices();
    p.SetCostSharing(icmMATRES);
    p.root->CalcCostRealize(1, 1);
    EXPECT_EQ(a->GetCostData(152, 1), 0.0);
    EXPECT_DOUBLE_EQ(a->GetCostData(154, 1), 200.0);
    EXPECT_DOUBLE_EQ(a->GetCostData(153, 1), a->GetCostData(154, 1));
}

TEST_F(ServiceCost, MaterialsMethodKeepsTheLabourAndContributionsOfTheDirectRows)
{
    TwoServices();
    // 100 of wages spent on the first service at a contribution rate of 30 %.
    auto *wages = p.v.Row<ServiceWageRow>(21, 2, 310, {efSALARY}, p.direct);
    wages->InTotal = meFOREACH;
    wages->Rate = Cur(0.3);
    TDependentItem *norm = wages->Depend(301);
    a->AddSlaveObject(norm);
    norm->SetValue(100.0, 1, 0);
    for (TIndirectCostsMetod method : {icmMATRES, icmGAIN}) {
        p.SetCostSharing(method);
        p.root->CalcCostRealize(1, 1);
        EXPECT_DOUBLE_EQ(a->GetCostData(155, 1), 100.0 * 0.3) << int(method);
    }
}

TEST_F(ServiceCost, GroupFullCostIsItsChildrensSum)
{
    TPlanServiceItem *group = p.Service(300);
    a = p.Service(301, group);
    b = p.Service(302, group);
    p.Sell(301, 1, 10, 300);
    p.Sell(302, 1, 5, 100);
    p.Evaluate();
    p.indirect->SetSValue(1, Cur(1000));
    // A norm left on the group itself is not read.
    auto *cost = p.v.Row<TestCostRow>(21, 2, 300, {}, p.direct);
    cost->InTotal = meFOREACH;
    TDependentItem *norm = cost->Depend(300);
    group->AddSlaveObject(norm);
    norm->SetValue(999.0, 1, 0);
    p.SetCostSharing(icmGAIN);
    p.root->CalcCostRealize(1, 1);
    EXPECT_DOUBLE_EQ(group->GetCostData(153, 1), 1000.0);
    EXPECT_DOUBLE_EQ(group->GetCostData(154, 1), 0.0);
}
