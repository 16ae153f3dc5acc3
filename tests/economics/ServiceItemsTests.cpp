// Kinds of services of a service plan: their VAT rate, customers, unit
// change, evaluation, the revenue with VAT, and their save and reopen.
#include "ServiceFixtures.h"

#include "economics/CustomerItems.h"
#include "partners/MainCustomerItems.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test builds its own ServicePlan, so no rows or totals pass from one test to the next, and
// SetUp registers the fixture classes before that plan is made. A test makes services, sells
// through them where figures are needed, evaluates, and then reads the results from the rows and
// their customers. The save and reopen test reads them from a second variant loaded from the file.
class ServiceItems : public ::testing::Test
{
protected:
    void SetUp() override { RegisterEcoFixtureClasses(); }
};

// K counts from zero. The result is null both when the service has too few customers and when the
// customer is of another class, so check the count or the pointer before using it.
TCustomerItem *CustomerOf(TPlanServiceItem *Row, int K = 0)
{
    return Row->Customers()->GetCount() > K ? dynamic_cast<TCustomerItem *>(Row->Customers()->GetItems(K)) : nullptr;
}

} // namespace

TEST_F(ServiceItems, NewServiceOfNewVariantTakesTheVatRateOfTheTaxSection)
{
    ServicePlan p;
    // The tax row has to stand before the service is made, because the rate is taken at creation.
    // The raw 1800 arrives in the service as 18.
    auto *vat = p.v.Row<TestVatRateRow>(23, 0, 1);
    vat->Rate = Currency::FromRaw(1800);
    p.v.Project->SetIsCreateNewProject(true);
    p.v.Project->SetInUse(true);
    TPlanServiceItem *service = p.Service(301);
    p.v.Project->SetInUse(false);
    EXPECT_EQ(service->GetNDSRate(), Cur(18));
    // Read from a file (or not new) it keeps what it has.
    p.v.Project->SetIsCreateNewProject(false);
    p.v.Project->SetInUse(true);
    // The tax row is still there and the project is in use again; only the flag of a new project
    // differs, and the rate stays zero.
    EXPECT_EQ(p.Service(302)->GetNDSRate(), Currency());
    p.v.Project->SetInUse(false);
}

TEST_F(ServiceItems, ServiceWithoutCustomersGetsTheOtherConsumersWhichItsFirstChildTakesOver)
{
    ServicePlan p;
    TPlanServiceItem *service = p.Service(301);
    ASSERT_EQ(service->Customers()->GetCount(), 1);
    TCustomerItem *other = CustomerOf(service);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(QString::fromLatin1(other->ClassName()), u"TServiceCustomerItem"_s);
    EXPECT_EQ(other->GetName(), u"Прочие потребители"_s);
    // The customer's group number is the service's own number plus 12000, here 12301.
    EXPECT_EQ(other->GetGroupNo(), 301 + 12000);
    EXPECT_EQ(other->GetIdentNo(), 11);
    EXPECT_EQ(other->GetParent(), service);

    TPlanServiceItem *child = p.Service(302, service);
    EXPECT_EQ(service->Customers()->GetCount(), 0);
    ASSERT_EQ(child->Customers()->GetCount(), 1);
    // The pointers are compared, not the values: the same customer object moves to the child and
    // is not replaced by a copy.
    EXPECT_EQ(CustomerOf(child), other);
    EXPECT_EQ(other->GetParent(), child);
}

TEST_F(ServiceItems, ValuesAreEditedThroughTheSingleCustomerOfTheVariantsCurrencyOnly)
{
    ServicePlan p;
    TPlanServiceItem *one = p.Service(301);
    TPlanServiceItem *two = p.Service(302);
    for (int kind : {40, 41, 42})
        EXPECT_TRUE(one->GetCanEdit(1, kind)) << kind;
    EXPECT_FALSE(one->GetCanEdit(1, 0));

    // A second customer makes the values read-only, and typing changes nothing.
    p.SecondPartner(two, u"TServiceCustomerItem"_s, 12000);
    ASSERT_EQ(two->Customers()->GetCount(), 2);
    for (int kind : {40, 41, 42})
        EXPECT_FALSE(two->GetCanEdit(1, kind)) << kind;
    // With two customers there is no single one to take the 500, so the first must still hold zero
    // afterwards.
    two->SetData(Cur(500), 1, 40);
    EXPECT_EQ(ItemData(CustomerOf(two), 1, 0), Currency());

    // A customer counting in another scale does too.
    CustomerOf(one)->SetItemScaleValue(p.v.Project->GetScaleValue() * 1000);
    EXPECT_FALSE(one->GetCanEdit(1, 41));
    // A group is never edited.
    p.Service(303, one);
    EXPECT_FALSE(one->GetCanEdit(1, 40));
}

TEST_F(ServiceItems, ServicesSumIntoGroupsAndTheRevenueWithVat)
{
    ServicePlan p;
    TPlanServiceItem *group = p.Service(300);
    p.Service(301, group)->SetNDSRate(Cur(18));
    p.Service(302, group)->SetNDSRate(Cur(10));
    p.v.Link();
    p.Sell(301, 1, 10, 300);
    p.Sell(302, 1, 30, 100);
    p.Evaluate();

    TPlanServiceItem *a = p.ServiceRow(301);
    EXPECT_EQ(a->GetNValue(1), Cur(10));
    EXPECT_EQ(a->GetSValue(1), Cur(300));
    EXPECT_EQ(a->GetCValue(1), Cur(30));
    // VAT is taken on the sum: 300 at 18 percent is 54. The second service adds 100 at 10 percent,
    // 10, which gives the group its 64.
    EXPECT_EQ(ItemData(a, 1, 9), Cur(54));
    // A homogeneous group averages the price; the total sums money only.
    EXPECT_EQ(group->GetNValue(1), Cur(40));
    // The average is the summed money over the summed quantity, 400 / 40, and not the mean of the
    // prices 30 and 3.33.
    EXPECT_EQ(group->GetCValue(1), Cur(10));
    EXPECT_EQ(ItemData(group, 1, 9), Cur(64));
    EXPECT_EQ(p.root->GetSValue(1), Cur(400));
    EXPECT_EQ(p.root->GetNValue(1), Currency());
    ASSERT_NE(p.family->GainNDS(), nullptr);
    // Revenue with VAT is 400 + 54 + 10.
    EXPECT_EQ(p.v.Value(20, 1, 10, 1), Cur(464));

    // Without summed quantities the group shows none.
    group->SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
    group->Init(nullptr);
    p.Evaluate();
    EXPECT_EQ(group->GetSValue(1), Cur(400));
    EXPECT_EQ(group->GetNValue(1), Currency());
    // The price goes with the quantity it is averaged over, while the sum of money does not depend
    // on the flag.
    EXPECT_EQ(group->GetCValue(1), Currency());
}

TEST_F(ServiceItems, UnitChangeScalesQuantitiesPricesAndPerUnitNorms)
{
    ServicePlan p;
    TPlanServiceItem *service = p.Service(301, nullptr, 5);
    p.Sell(301, 1, 2, 600);
    p.Evaluate();
    ASSERT_EQ(service->GetNValue(1), Cur(2));
    auto *cost = p.v.Row<TestCostRow>(21, 2, 300, {}, p.direct);
    cost->InTotal = meFORUNIT;
    TDependentItem *norm = cost->Depend(301);
    service->AddSlaveObject(norm);
    norm->SetValue(40.0, 1, 0);

    // One old unit is 1000 new ones. The quantity grows from 2 to 2000 and the price falls from
    // 300 to 0.3, so the sum stays 600. The norm is per unit, so it is divided like the price: 40
    // becomes 0.04.
    service->SetNewUnitValue(6, 1, 1000);
    EXPECT_EQ(service->GetUnitCode(), 6);
    EXPECT_EQ(service->GetNValue(1), Cur(2000));
    EXPECT_EQ(service->GetCValue(1), Cur(0.3));
    EXPECT_EQ(service->GetSValue(1), Cur(600));
    EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 0.04);
    // The customer follows.
    EXPECT_EQ(ItemData(CustomerOf(service), 1, 1), Cur(2000));
}

TEST_F(ServiceItems, ServiceKeepsItsHeadAndCustomersThroughSaveAndReopen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    {
        // The plan lives only in this block, so what is checked below comes from the file and not
        // from rows still in memory.
        ServicePlan p;
        TPlanServiceItem *service = p.Service(301, nullptr, 7);
        service->SetNDSRate(Cur(18));
        p.Sell(301, 2, 4, 120);
        p.Evaluate();
        p.v.Project->SaveToFile(path);
    }
    EcoVariant again(path);
    auto *service = again.Find<TPlanServiceItem>(20, 1, 301);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->GetNDSRate(), Cur(18));
    EXPECT_EQ(service->GetUnitCode(), 7);
    EXPECT_EQ(service->GetSValue(2), Cur(120));
    ASSERT_EQ(service->Customers()->GetCount(), 1);
    EXPECT_EQ(ItemData(service->Customers()->GetItems(0), 2, 1), Cur(4));
    auto *family = dynamic_cast<TPlanServiceFamily *>(again.Project->GetFamilies(20));
    ASSERT_NE(family, nullptr);
    EXPECT_NE(family->FindItemWord(1, 10), nullptr);
}
