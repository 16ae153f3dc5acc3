// Dependent rows of products: work in progress carried from period to
// period in quantity and in money, its checks against the product's
// work-in-progress percent, and the opening values never entered.

#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/EcoConsts.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <gtest/gtest.h>

namespace {

// A product whose work in progress is calculated, with a percent per period.
class WipProduct : public TProductItem
{
public:
    using TProductItem::TProductItem;
    double Percent = 0;
    double Opening = 0;
    bool GetNZPCalculation() override { return true; }
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 23) {
            AData = Cur(Percent);
            return;
        }
        if (J == 6 && I == 0) {
            AData = Cur(Opening);
            return;
        }
        TProductItem::GetData(AData, I, J);
    }
};

// Product 301 and an expense row (quantities in group 1, money elsewhere)
// with the dependent row of the product; the expense row's price is 12.
struct WipVariant {
    explicit WipVariant(qint16 OwnerGroup) : v(Plan)
    {
        product = new WipProduct(v.Family(20));
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = 301;
        record.ItemName = QStringLiteral("Кирпич");
        product->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        owner = v.Row<TestCostRow>(21, OwnerGroup, 310);
        owner->InTotal = meINTOTAL;
        row = new TProductSlaveItem(owner->Links.get());
        row->SetMasterIdent(301);
        v.Link();
        owner->RunInUpdate([&] {
            for (int t = 0; t <= v.Project->GetRange(); ++t)
                owner->SetCValue(t, Cur(12));
        });
    }
    std::vector<EcoProblem> Errors(int Code)
    {
        return EcoProblems(dynamic_cast<TFamily *>(owner->Owner())->ErrorList(), Code);
    }

    EcoVariant v;
    WipProduct *product = nullptr;
    TestCostRow *owner = nullptr;
    TProductSlaveItem *row = nullptr;
};

TEST(ProductWip, AQuantityRowValuesItsOutputFromTheEarlierWorkInProgressFirst)
{
    WipVariant w(1);
    ASSERT_FALSE(w.row->GetIsNormByCost());
    ASSERT_TRUE(w.row->GetNZPCalculation());
    // 10 units worth 100 in progress at the end of period 1.
    w.row->SetAddData(132, 1, 10.0);
    w.row->SetAddData(133, 1, 100.0);
    struct Case {
        double Input, Output, OutputValue, ClosingNat, ClosingValue;
    } cases[] = {
        {3, 4, 40, 9, 60 + 3 * 12},   // covered by the earlier stock, at its average of 10
        {7, 15, 160, 2, 2 * 12},      // all of the earlier 100 plus 5 units at 12
    };
    for (const Case &c : cases) {
        w.row->SetValue(c.Input, 2, 34);
        w.row->SetValue(c.Output, 2, 0);
        w.row->CalcCurrentCost(2);
        EXPECT_DOUBLE_EQ(w.row->GetValue(2, 14), c.OutputValue) << c.Output;
        EXPECT_DOUBLE_EQ(w.row->GetAddData(132, 2), c.ClosingNat) << c.Output;
        EXPECT_DOUBLE_EQ(w.row->GetAddData(133, 2), c.ClosingValue) << c.Output;
    }
    EXPECT_TRUE(w.Errors(11551).empty());
}

TEST(ProductWip, AShortfallCountsOnlyBeyondATenThousandthOfAUnit)
{
    WipVariant w(1);
    w.row->SetAddData(132, 1, 10.0);
    w.row->SetAddData(133, 1, 100.0);
    w.row->SetValue(15.0, 2, 0);
    w.row->SetValue(4.99995, 2, 34);           // 0.00005 short: rounding
    w.row->CalcCurrentCost(2);
    EXPECT_TRUE(w.Errors(11551).empty());
    EXPECT_EQ(w.row->GetAddData(132, 2), 0.0);
    w.row->SetValue(4.9998, 2, 34);
    w.row->CalcCurrentCost(2);
    const auto errors = w.Errors(11551);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
    EXPECT_EQ(errors[0].Group, 310);           // keyed by the expense row and the product
    EXPECT_EQ(errors[0].Ident, 301);
    EXPECT_EQ(w.row->GetAddData(132, 2), 0.0);
}

TEST(ProductWip, AllInProgressKeepsEverythingAndTheProblemBelongsToItsPeriod)
{
    WipVariant w(2);                           // a money row
    ASSERT_TRUE(w.row->GetIsNormByCost());
    w.product->SetEcoFlags(TEcoFlags{efNZPBYPERCENT}, true);
    w.product->Percent = 100;
    w.row->SetAddData(133, 1, 50.0);
    w.row->SetValue(30.0, 2, 33);              // input
    w.row->SetValue(20.0, 2, 0);               // output entered anyway
    w.row->CalcCurrentCost(2);
    auto errors = w.Errors(11591);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
    EXPECT_DOUBLE_EQ(w.row->GetAddData(133, 2), 80.0);   // output 0: all stays in progress
    // The next calculation of the period clears its own problem.
    w.row->SetValue(0.0, 2, 0);
    w.row->CalcCurrentCost(2);
    EXPECT_TRUE(w.Errors(11591).empty());
}

TEST(ProductWip, AnOpeningNeverEnteredComesFromTheFirstInputAndIsStoredFromVersion33)
{
    WipVariant w(2);
    w.product->Opening = 1;                    // the product has opening work in progress
    EXPECT_EQ(w.row->GetAddData(133, 0), -1.0);
    w.row->SetValue(40.0, 1, 33);
    EXPECT_DOUBLE_EQ(w.row->GetValue(0, 6), 0.0);   // no ratio of the product: nothing
    w.row->SetValue(25.0, 0, 6);               // entered by the user
    EXPECT_DOUBLE_EQ(w.row->GetValue(0, 6), 25.0);

    for (int version : {32, 33}) {
        TStreamFormatVersionGuard guard(version);
        TMemoryStream stream;
        w.row->SaveHeadToStream(stream);
        auto *copy = new TProductSlaveItem(w.owner->Links.get());
        stream.SetPosition(0);
        copy->LoadHeadFromStream(stream);
        EXPECT_EQ(copy->GetAddData(133, 0), version == 33 ? 25.0 : -1.0) << version;
        delete copy;
    }
}

} // namespace
