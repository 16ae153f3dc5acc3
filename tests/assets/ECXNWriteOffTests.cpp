// The write-off of fixed-asset costs for the unified agricultural tax:
// the automatic schedules of existing assets, acquisitions and land plots by
// the months of the period dates, sales between the points, and the check of
// entered write-offs.

#include "assets/AssetFixtures.h"

#include <gtest/gtest.h>

namespace {

AssetRecipe Agro(TTimeType TimeType, TDateTime From, TDateTime To)
{
    return {.TimeType = TimeType, .From = From, .To = To, .Agro = true};
}

// Months of 2012 (the first period dated 1 February) up to the one dated To.
AssetRecipe AgroMonths(TDateTime To = EncodeDate(2013, 1, 1))
{
    return Agro(ttMONTH, EncodeDate(2012, 2, 1), To);
}

std::vector<double> WriteOffs(TKvorItem *Row, int Range)
{
    std::vector<double> values;
    for (int i = 1; i <= Range; ++i)
        values.push_back(KindOf(Row, i, 23).ToDouble());
    return values;
}

TEST(ECXNWriteOff, ExistingAssetsByUsefulLife)
{
    {
        // 24 months in a monthly plan from January: two halves, dated 1 July and 1 January.
        AssetVariant v(AgroMonths(EncodeDate(2014, 1, 1)));
        TOldFundsItem *row = v.Old(201, {.Cost = 1200, .Flags = kFundsFixedAsset | kFundsAutoECXN, .Life = 24});
        v.Evaluate();
        std::vector<double> expected(24, 0.0);
        expected[5] = expected[11] = 600;
        EXPECT_EQ(WriteOffs(row, 24), expected);
        EXPECT_EQ(KindOf(row, 6, 24), Cur(50));
        EXPECT_EQ(KindOf(v.Main, 6, 23), Cur(600));
    }
    {
        // 120 months in a yearly plan: 50, 30 and 20 %.
        AssetVariant v(Agro(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2017, 1, 1)));
        TOldFundsItem *row = v.Old(201, {.Cost = 1200, .Flags = kFundsFixedAsset | kFundsAutoECXN, .Life = 120});
        v.Evaluate();
        EXPECT_EQ(WriteOffs(row, 5), (std::vector<double>{600, 360, 240, 0, 0}));
    }
}

TEST(ECXNWriteOff, AcquisitionsByTheMonthOfPuttingIntoService)
{
    struct Case {
        int InService;
        double At6, At12;
    } cases[] = {
        {3, 500, 500},    // dated 1 April: halves on 1 July and 1 January
        {8, 0, 1000},     // dated 1 September: all on 1 January
        {12, 0, 1000},    // dated 1 January: all at once
    };
    for (const Case &c : cases) {
        AssetVariant v(AgroMonths());
        TNewFundsItem *row = v.Bought(201, {.Rate = 2});
        ASSERT_TRUE(row->FlagSet(kFundsAutoECXN));
        v.Buy(row, 1, 1000);
        v.InvestOf(row)->SetIDate(c.InService);
        v.Evaluate();
        std::vector<double> expected(12, 0.0);
        expected[5] = c.At6;
        expected[11] = c.At12;
        EXPECT_EQ(WriteOffs(row, 12), expected) << c.InService;
    }
}

TEST(ECXNWriteOff, ASaleBetweenThePointsReducesWhatIsStillDue)
{
    AssetVariant v(AgroMonths());
    TNewFundsItem *row = v.Bought(201, {.Rate = 1, .Options = {pioMainWork, pioForSale}});
    v.Buy(row, 1, 1000);
    v.InvestOf(row)->SetIDate(3);
    v.Evaluate();
    row->SetData(Cur(500), 8, 6);
    v.Evaluate();
    EXPECT_EQ(KindOf(row, 6, 23), Cur(500));
    EXPECT_EQ(KindOf(row, 12, 23), Cur(250));
}

TEST(ECXNWriteOff, ALandPlotFirstWrittenOffInJanuaryIsWrittenOffExactlyOnce)
{
    // Fourteen half-year shares from 1 January 2013: that first one counts twice.
    AssetVariant v(AgroMonths(EncodeDate(2020, 1, 1)));
    TNewFundsItem *plot = v.Bought(101, {.Flags = kFundsLand, .Parent = 100}, 12);
    v.Buy(plot, 1, 42);
    v.Evaluate();
    Currency total;
    int points = 0;
    for (int i = 1; i <= v.Project->GetRange(); ++i)
        if (const Currency w = KindOf(plot, i, 23); !w.IsZero()) {
            total += w;
            ++points;
        }
    EXPECT_EQ(KindOf(plot, 12, 23), Cur(6));
    EXPECT_EQ(KindOf(plot, 12, 24), Cur(14.2858));
    EXPECT_EQ(points, 13);
    EXPECT_EQ(total, Cur(42));
    EXPECT_EQ(KindOf(plot, 84, 23), Cur(3));
    EXPECT_EQ(KindOf(plot, 90, 23), Currency());
}

TEST(ECXNWriteOff, EnteredWriteOffsAboveTheResidualValueAreReportedOnce)
{
    AssetVariant v(AgroMonths());
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Life = 24});
    ASSERT_FALSE(row->FlagSet(kFundsAutoECXN));
    row->SetData(Cur(600), 6, 23);
    row->SetData(Cur(600), 12, 23);
    v.Evaluate();
    v.Evaluate();
    const auto errors = v.Errors(11131);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 12);
    EXPECT_EQ(errors[0].Group, kFundsGroup + 1);
    EXPECT_EQ(errors[0].Text.toStdString(),
              (u"В декабре 2012 г. сумма списания расходов по объекту \"Объект 201\" для расчета ЕСХН превысила "
               u"стоимость этого объекта на начало планирования (см. \"Учет расходов по ОС и НА\", \"Основные "
               u"средства на начало планирования\")."_s)
                  .toStdString());
}

} // namespace
