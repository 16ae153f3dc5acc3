// The per-period computation of the fixed-asset rows: initial cost, wear and
// depreciation from the rate or the entered amount, the last unit of
// residual value, rates from a useful life, sales and their checks, and the
// depreciation total written into the expense row (4, 12).

#include "assets/AssetFixtures.h"

#include "core/KvorTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(FundsEvaluation, AFullyWornAssetLeavesTheBooks)
{
    AssetVariant v;
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Wear = 800, .Rate = 10});
    v.Evaluate();
    // Period 1: 100, period 2: the last 100; worn out at the end of period 2.
    EXPECT_EQ(KindOf(row, 1, 0), Cur(100));
    EXPECT_EQ(KindOf(row, 2, 0), Cur(100));
    EXPECT_EQ(KindOf(row, 2, 3), Cur(1000));
    for (int i = 3; i <= 12; ++i) {
        EXPECT_EQ(KindOf(row, i, 1), Currency()) << i;
        EXPECT_EQ(KindOf(row, i, 3), Currency()) << i;
        EXPECT_EQ(KindOf(row, i, 0), Currency()) << i;
    }
    // A worn-out row has no value left to depreciate: no missing-rate warning.
    EXPECT_TRUE(v.Warnings(11391).empty());
    // The total carries the depreciation into the expense row.
    EXPECT_EQ(v.Depreciation->GetSValue(1), Cur(100));
    EXPECT_EQ(v.Depreciation->GetSValue(3), Currency());
}

TEST(FundsEvaluation, TheLastUnitOfResidualValue)
{
    // Depreciation of period 1 on an initial cost of 100 at the given rate.
    struct Case {
        double Rate;
        double Existing;
        double Acquired;
    } cases[] = {
        {98.5, 98.5, 98.5},     // 1.50 would remain: kept
        {99, 99, 100},          // exactly 1.00: only an acquired asset takes it all
        {99.5, 100, 100},       // less than 1.00: both take it all
    };
    for (const Case &c : cases) {
        AssetVariant v;
        TOldFundsItem *old = v.Old(201, {.Cost = 100, .Rate = c.Rate});
        TNewFundsItem *bought = v.Bought(202, {.Rate = c.Rate});
        v.Buy(bought, 1, 100);
        v.InvestOf(bought)->SetIDate(1);
        v.Evaluate();
        EXPECT_EQ(KindOf(old, 1, 0), Cur(c.Existing)) << c.Rate;
        EXPECT_EQ(KindOf(bought, 1, 1), Cur(100)) << c.Rate;
        EXPECT_EQ(KindOf(bought, 1, 0), Cur(c.Acquired)) << c.Rate;
    }
}

TEST(FundsEvaluation, MissingRateWarnsOnlyWhereThereIsValue)
{
    AssetVariant v;
    TOldFundsItem *row = v.Old(201, {.Cost = 100});
    TOldFundsItem *small = v.Old(202, {.Cost = 0.5});
    TNewFundsItem *bought = v.Bought(203);
    v.Buy(bought, 2, 50);
    v.InvestOf(bought)->SetIDate(2);
    v.Evaluate();
    std::vector<int> periods;
    for (const EcoProblem &p : v.Warnings(11391))
        if (p.Ident == 201)
            periods.push_back(p.Period);
    EXPECT_EQ(periods.size(), 12u);
    EXPECT_EQ(v.Warnings(11391)[0].Text.toStdString(),
              u"Не заданы нормы амортизации по статье \"Объект 201\" за январь 2012 г. (см. \"Амортизационные отчисления\")."_s.toStdString());
    for (const EcoProblem &p : v.Warnings(11391))
        EXPECT_NE(p.Ident, small->GetIdentNo());
    // A monthly plan lets the month of putting into service go without a rate.
    std::vector<int> acquired;
    for (const EcoProblem &p : v.Warnings(11391))
        if (p.Ident == 203)
            acquired.push_back(p.Period);
    ASSERT_FALSE(acquired.empty());
    EXPECT_EQ(acquired.front(), 3);
    EXPECT_EQ(KindOf(row, 1, 3), Currency());
}

TEST(FundsEvaluation, AnEnteredAmountDerivesTheRateAndStopsAtTheResidualValue)
{
    AssetVariant v;
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Wear = 900});
    row->SetData(Cur(40), 1, 0);
    row->SetData(Cur(80), 2, 0);
    EXPECT_TRUE(row->FlagSet(kFundsAmountEntered));
    v.Evaluate();
    EXPECT_EQ(KindOf(row, 1, 2), Cur(4));
    EXPECT_EQ(KindOf(row, 2, 0), Cur(60));
    EXPECT_EQ(KindOf(row, 2, 3), Cur(1000));
    // Entering a rate again derives the amount from it.
    row->SetData(Cur(2), 3, 2);
    EXPECT_FALSE(row->FlagSet(kFundsAmountEntered));
}

TEST(FundsEvaluation, UsefulLifeGivesRatesFromThePeriodOfService)
{
    AssetRecipe quarters{.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2019, 1, 1)};
    AssetVariant v(quarters);
    ASSERT_EQ(v.Project->GetRange(), 28);
    TOldFundsItem *old = v.Old(201, {.Cost = 100});
    TNewFundsItem *bought = v.Bought(202);
    v.Buy(bought, 5, 100);
    v.InvestOf(bought)->SetIDate(5);
    old->SetPeriodOfUsed(60);
    bought->SetPeriodOfUsed(60);
    for (int i = 1; i <= 28; ++i) {
        EXPECT_EQ(KindOf(old, i, 2), Cur(5)) << i;
        EXPECT_EQ(KindOf(bought, i, 2), i >= 5 && i <= 24 ? Cur(5) : Currency()) << i;
    }
    // Moving the period of service two quarters later moves the rates with it.
    v.InvestOf(bought)->SetIDate(7);
    EXPECT_EQ(KindOf(bought, 6, 2), Currency());
    EXPECT_EQ(KindOf(bought, 7, 2), Cur(5));
    EXPECT_EQ(KindOf(bought, 26, 2), Cur(5));
    EXPECT_EQ(KindOf(bought, 27, 2), Currency());
}

TEST(FundsEvaluation, ASaleWithNothingLeftIsReportedAndStillReducesTheValues)
{
    AssetVariant v;
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Rate = 1, .Options = {pioMainWork, pioForSale}});
    // Everything held is sold in period 1, then more in period 2.
    row->SetData(Cur(1000), 1, 6);
    row->SetData(Cur(10), 1, 5);
    row->SetData(Cur(500), 2, 6);
    row->SetData(Cur(300), 2, 5);
    v.Evaluate();
    const auto errors = v.Errors(11101);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 2);
    EXPECT_EQ(errors[0].Text.toStdString(),
              u"Реализация основных средств \"Объект 201\" в феврале 2012 г. невозможна, т.к. первоначальная стоимость "
              u"данного вида действующих ОС равна нулю (см. \"Основные средства на начало планирования\", "
              u"\"Реализация основных средств\")."_s.toStdString());
    EXPECT_EQ(KindOf(row, 2, 1), Currency());
    EXPECT_EQ(KindOf(row, 2, 3), Currency());
    EXPECT_EQ(KindOf(row, 1, 60), Cur(10 - 1000));
}

TEST(FundsEvaluation, SaleChecksCompareWithWhatIsHeld)
{
    struct Case {
        double CostSale, WearSold;
        int Code;
    } cases[] = {
        {1200, 0, 11111},     // more than held
        {900, 200, 11381},    // residual of the sold above what is held
        {500, 450, 11121},    // wear of the sold above the wear held
    };
    for (const Case &c : cases) {
        AssetVariant v;
        TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Wear = 400, .Options = {pioMainWork, pioForSale}});
        row->RunInUpdate([&] {
            row->SetData(Cur(c.CostSale), 1, 6);
            row->SetData(Cur(c.WearSold), 1, 7);
        });
        row->SetModified(true);
        v.Evaluate();
        EXPECT_EQ(v.Errors(c.Code).size(), 1u) << c.Code;
        int others = 0;
        for (int code : {11111, 11381, 11121})
            if (code != c.Code)
                others += int(v.Errors(code).size());
        EXPECT_EQ(others, 0) << c.Code;
    }
}

TEST(FundsEvaluation, SaleEntriesProposeAndRefuse)
{
    ScriptedMessageService messages;
    AssetVariant v;
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Wear = 400, .Rate = 1, .Options = {pioMainWork, pioForSale}});
    v.Evaluate();
    row->SetData(Cur(700), 2, 5);
    EXPECT_EQ(KindOf(row, 2, 6), KindOf(row, 2, 1));
    EXPECT_EQ(KindOf(row, 2, 7), KindOf(row, 1, 3));
    row->SetData(Cur(100), 2, 6);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Первоначальная стоимость реализуемых ОС должна быть больше начисленного износа"_s);
    row->SetData(Cur(5000), 2, 7);
    EXPECT_EQ(messages.Last().Text, u"Начисленный износ не может превышать первоначальную стоимость"_s);
    // Not for sale any more: the sales go.
    row->SetOptions(TItemOptions{pioMainWork});
    for (int j : {5, 6, 7})
        EXPECT_EQ(KindOf(row, 2, j), Currency()) << j;
}

TEST(FundsEvaluation, DataRecordsOfPeriods)
{
    AssetVariant v;
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Wear = 400, .Rate = 2});
    TFundsDataStruct start;
    KvorInitFundsDataStruct(&start);
    start.ItemDate = v.Project->GetDate(0);
    row->AskData(&start);
    EXPECT_EQ(start.ItemOrigCost, Cur(1000));
    EXPECT_EQ(start.ItemDepreciation, Cur(400));
    EXPECT_EQ(start.ItemRate, Currency());

    TFundsDataStruct record;
    KvorInitFundsDataStruct(&record);
    record.ItemDate = v.Project->GetDate(3);
    record.ItemRate = Cur(3);
    row->AssignData(&record);
    EXPECT_EQ(KindOf(row, 3, 2), Cur(3));
    // A record of another kind, or of a date outside the plan, changes nothing.
    TInvestDataStruct other;
    other.ItemDate = v.Project->GetDate(4);
    EXPECT_NO_THROW(row->AssignData(&other));
    record.ItemDate = v.Project->GetDate(40);
    record.ItemRate = Cur(9);
    row->AssignData(&record);
    EXPECT_EQ(KindOf(row, 4, 2), Cur(2));
}

TEST(FundsEvaluation, TheMainRowTotalsItsGroupsAndTheTotalLeavesLandOut)
{
    AssetVariant v;
    v.Old(201, {.Cost = 1000, .Rate = 1});
    v.Old(901, {.Cost = 500, .Rate = 2, .Flags = 0, .Parent = 900});
    TOldFundsItem *plot = v.Old(101, {.Cost = 300, .Rate = 5, .Flags = kFundsLand, .Parent = 100});
    v.Evaluate();
    EXPECT_EQ(KindOf(v.Main, 0, 1), Cur(1800));
    EXPECT_EQ(KindOf(v.Main, 1, 0), Cur(20));
    EXPECT_EQ(KindOf(v.Main, 1, 2), Cur(1.3333));
    EXPECT_EQ(KindOf(plot, 1, 0), Currency());
    EXPECT_EQ(v.Depreciation->GetSValue(1), Cur(20));
    EXPECT_EQ(v.Funds->FindItemWord(kFundsGroup, 12), v.Funds->Root());
}

} // namespace
