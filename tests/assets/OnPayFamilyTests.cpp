// Revenue and VAT on payment: under the accounting policy that recognises
// revenue on payment, the planned receipts give the revenue received with
// and without VAT, its cost and the profit before tax on payment.
#include "assets/OnPayFamily.h"
#include "common/EcoFixtures.h"
#include "economics/OneDataItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A section of a variant whose accounting policy a test sets (0: on payment).
class PolicyOnPayFamily : public TOnPayFamily
{
public:
    explicit PolicyOnPayFamily(TKvorHostObject *AOwner) : TOnPayFamily(AOwner) {}
    bool OnPayment = true;
    bool GetPolicy() override { return !OnPayment; }
};

// Rows answering data kinds 95 (the VAT rate) and 100 (the cost) from their sum.
class KindRow : public TPlanEcoItem
{
    KVOR_OBJECT_CLASS(KindRow)

public:
    explicit KindRow(TKvorHostObject *AOwner) : TPlanEcoItem(AOwner) {}
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 95 || J == 100)
            AData = GetSValue(I);
        else
            TPlanEcoItem::GetData(AData, I, J);
    }
};
KVOR_DEFINE_OBJECT_CLASS(KindRow, TPlanEcoItem)

struct OnPayPlan {
    OnPayPlan()
    {
        // The directory of economic rows answers the variant's revenue and cost rows.
        FamilySet(fsPlanProduction).append(u"TAnlEcoFamily"_s);
        v = std::make_unique<EcoVariant>(Plan);
        family = new PolicyOnPayFamily(v->Project);
        gain = v->Row<KindRow>(20, 1, 0);
        cost = v->Row<KindRow>(21, 6, 0);
        v->Row(24, 128, 1);
        v->Row<KindRow>(23, 1, 1)->SetSValue(1, Currency::FromRaw(2000));
        for (qint16 ident : {qint16(1100), qint16(1200), qint16(3100), qint16(3200)})
            v->Row(110, 6, ident);
        v->Row(32, 24, 110);
        v->Row(32, 24, 210);
        v->Row(22, 48, 0);
        v->Row<TOneDataItem>(105, 1, 100);
        v->Row<TOneDataItem>(105, 1, 200);
        v->Link();
    }
    TKvorItem *Find(qint16 F, qint16 G, qint16 I) { return v->Find(F, G, I); }
    void Set(qint16 F, qint16 G, qint16 I, int Period, double Value) { Find(F, G, I)->SetSValue(Period, Cur(Value)); }
    void Evaluate(int From = 0) { family->Evaluate(From, v->Project->GetRange()); }

    struct Registered {
        Registered() { RegisterEcoFixtureClasses(); }
    } registered;
    TestFamilySets sets;
    std::unique_ptr<EcoVariant> v;
    PolicyOnPayFamily *family = nullptr;
    KindRow *gain = nullptr;
    KindRow *cost = nullptr;
};

TEST(OnPayFamily, AnotherPolicyComputesNothing)
{
    OnPayPlan p;
    p.family->OnPayment = false;
    p.Set(110, 6, 1100, 1, 120);
    p.family->GainSt()->SetSValue(1, Cur(99));
    p.Evaluate();
    EXPECT_EQ(p.family->GainSt()->GetSValue(1), Cur(99));
    EXPECT_EQ(p.family->NDSGain()->GetSValue(1), Currency());
    // Without a policy of its own the section asks the variant, which recognises revenue on shipment.
    EXPECT_TRUE(p.family->TOnPayFamily::GetPolicy());
}

TEST(OnPayFamily, ReceiptsAreRevenueWithVatAndWithoutIt)
{
    OnPayPlan p;
    EXPECT_EQ(p.family->GainSt()->GetMaster(), p.gain);
    EXPECT_EQ(p.v->Project->SearchObject(33, 1, 1), p.family->NDSGain());
    p.Set(110, 6, 1100, 1, 100);
    p.Set(110, 6, 3200, 1, 14);
    p.Set(32, 24, 210, 1, 6);
    p.Evaluate();
    EXPECT_EQ(p.family->NDSGain()->GetSValue(1), Cur(120));
    EXPECT_EQ(p.family->GainSt()->GetSValue(1), Cur(100));
}

TEST(OnPayFamily, TheCostOfOtherReceiptsTakesTheMarginOfThePeriodsBefore)
{
    OnPayPlan p;
    for (auto [period, g, c] : {std::tuple{1, 100.0, 60.0}, std::tuple{2, 200.0, 100.0}, std::tuple{3, 300.0, 999.0}}) {
        p.gain->SetSValue(period, Cur(g));
        p.cost->SetSValue(period, Cur(c));
    }
    p.Set(110, 6, 3100, 1, 24);
    p.Set(110, 6, 3100, 3, 36);
    p.Set(22, 48, 0, 3, 4);
    p.Evaluate();
    // Period 1 at its own margin: 60 x 20 / 100; period 3 at that of 1 and 2: 160 x 30 / 300.
    EXPECT_EQ(p.family->CostSt()->GetSValue(1), Cur(12));
    EXPECT_EQ(p.family->CostSt()->GetSValue(2), Currency());
    EXPECT_EQ(p.family->CostSt()->GetSValue(3), Cur(16));
    EXPECT_EQ(p.family->ValProfit()->GetSValue(3), Cur(30 - 16 + 4));
}

TEST(OnPayFamily, CollectedReceivablesTakeTheReportedMarginOrElseThePeriodsOwn)
{
    struct Case {
        double ReportedGain, ReportedCost, Expected;
    };
    for (const Case &c : {Case{1000, 400, 20}, Case{0, 400, 25}}) {
        OnPayPlan p;
        p.gain->SetSValue(2, Cur(200));
        p.cost->SetSValue(2, Cur(100));
        p.Set(105, 1, 100, 0, c.ReportedGain);
        p.Set(105, 1, 200, 0, c.ReportedCost);
        p.Set(32, 24, 110, 2, 60);
        p.Evaluate();
        EXPECT_EQ(p.family->CostSt()->GetSValue(2), Cur(c.Expected)) << c.ReportedGain;
    }
}

TEST(OnPayFamily, SalesReceiptsCostTheirShareOfTheCostPriceAndZeroRevenueIsNoDivision)
{
    OnPayPlan p;
    p.gain->SetSValue(1, Cur(200));
    p.cost->SetSValue(1, Cur(150));
    p.Set(110, 6, 1100, 1, 120);
    p.Set(110, 6, 1100, 2, 120);   // paid for, with no revenue in period 2
    p.Set(110, 6, 3100, 2, 12);
    p.Evaluate();
    EXPECT_EQ(p.family->CostSt()->GetSValue(1), Cur(75));
    EXPECT_EQ(p.family->CostSt()->GetSValue(2), Cur(7.5));   // other receipts at period 1's margin
    EXPECT_EQ(p.family->ValProfit()->GetSValue(1), Cur(25));
}

TEST(OnPayFamily, TheCostRunsToTheLastPeriodAndNothingRunsForPeriodZero)
{
    OnPayPlan p;
    p.gain->SetSValue(3, Cur(100));
    p.cost->SetSValue(3, Cur(50));
    p.Set(110, 6, 1100, 3, 120);
    p.family->Evaluate(2, 2);
    EXPECT_EQ(p.family->GainSt()->GetSValue(3), Currency());   // the revenue to the period asked
    EXPECT_EQ(p.family->CostSt()->GetSValue(3), Cur(50));       // the cost to the last one
    p.Set(110, 6, 1100, 3, 240);
    p.family->Evaluate(0, 0);
    EXPECT_EQ(p.family->CostSt()->GetSValue(3), Cur(50));
}

TEST(OnPayFamily, ASectionWithoutTheRowsItMirrorsCannotBeLinked)
{
    OnPayPlan p;
    delete p.Find(24, 128, 1);
    EXPECT_THROW(p.family->Parse(), EAssertionFailed);
}

} // namespace
