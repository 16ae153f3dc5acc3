// The investment rows: costs taken from the suppliers, the unfinished
// investment, the value put into service with the customs, the refusals of
// costs after putting into service and of putting into service too early,
// the unfinished investments of the start, and the in-service date of a land
// plot across saving and reading.

#include "assets/AssetFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(InvestItems, PurchasesBecomeTheInitialCostWhenPutIntoService)
{
    AssetVariant v;
    TNewFundsItem *row = v.Bought(201, {.Rate = 1});
    TOPFSupplierItem *supplier = v.SupplierOf(row);
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(supplier->GetName(), u"Прочие поставщики"_s);
    supplier->SetOptions(TItemOptions{pioCustoms});
    v.Buy(row, 2, 100);
    v.Buy(row, 3, 50);
    supplier->SetData(Cur(7), 1, 23);
    supplier->SetData(Cur(3), 4, 24);
    TNewInvestItem *invest = v.InvestOf(row);
    invest->SetIDate(4);
    v.Evaluate();

    EXPECT_EQ(KindOf(invest, 1, 12), Currency());
    EXPECT_EQ(KindOf(invest, 2, 12), Cur(100));
    EXPECT_EQ(KindOf(invest, 3, 12), Cur(150));
    EXPECT_EQ(KindOf(invest, 5, 12), Currency());
    EXPECT_EQ(KindOf(invest, 4, 13), Cur(160));
    EXPECT_EQ(KindOf(invest, 3, 13), Currency());
    EXPECT_EQ(KindOf(row, 3, 1), Currency());
    EXPECT_EQ(KindOf(row, 4, 1), Cur(160));
    EXPECT_EQ(KindOf(row, 4, 0), Cur(1.6));
    // The root totals the objects.
    EXPECT_EQ(KindOf(v.Invest->Root(), 3, 12), Cur(150));
    EXPECT_EQ(KindOf(v.Invest->Root(), 4, 13), Cur(160));
}

// The interest to capitalise is shared among the objects under
// construction by their costs so far: 90 in the second period between a
// press that has cost 900 and a shed that has cost 300, 40 in the third
// likewise, 20 in the fourth to the shed alone, the press being in service
// from the third. Each enters service at its costs and its shares, which
// the root answers in the period it happens; a land plot takes none.
TEST(InvestItems, CapitalisedInterestIsSharedByTheCostsSoFar)
{
    AssetVariant v;
    TNewFundsItem *press = v.Bought(201), *shed = v.Bought(202);
    v.Buy(press, 1, 600);
    v.Buy(press, 2, 300);
    v.Buy(shed, 2, 300);
    v.InvestOf(press)->SetIDate(3);
    v.InvestOf(shed)->SetIDate(4);
    auto *interest = new TestMatrixItem(v.SubInvest, 0, 99);
    const double paid[] = {0, 0, 90, 40, 20, 0};
    for (int i = 1; i <= 5; ++i)
        interest->SetData(Cur(paid[i]), i, 0);
    v.SubInvest->SetInvestPercents(interest);
    v.Evaluate();

    const double pressShare = 90 * 900 / 1200.0 + 40 * 900 / 1200.0, shedShare = 90 * 300 / 1200.0 + 40 * 300 / 1200.0 + 20;
    EXPECT_EQ(KindOf(v.InvestOf(press), 3, 13), Cur(900 + pressShare));
    EXPECT_EQ(KindOf(v.InvestOf(shed), 4, 13), Cur(300 + shedShare));
    EXPECT_EQ(KindOf(v.Invest->Root(), 3, kCapitalisedInServiceKind), Cur(pressShare));
    EXPECT_EQ(KindOf(v.Invest->Root(), 4, kCapitalisedInServiceKind), Cur(shedShare));
    EXPECT_EQ(KindOf(v.Invest->Root(), 2, kCapitalisedInServiceKind), Currency());
    EXPECT_EQ(KindOf(press, 3, 1), Cur(900 + pressShare));
    // Without interest the objects enter service at their costs alone.
    for (int i = 1; i <= 5; ++i)
        interest->SetData(Currency(), i, 0);
    v.Evaluate();
    EXPECT_EQ(KindOf(v.InvestOf(press), 3, 13), Cur(900));
    EXPECT_EQ(KindOf(v.Invest->Root(), 3, kCapitalisedInServiceKind), Currency());
}

TEST(InvestItems, CostsAfterPuttingIntoServiceAreRefused)
{
    ScriptedMessageService messages;
    AssetVariant v;
    TNewFundsItem *row = v.Bought(201);
    TNewInvestItem *invest = v.InvestOf(row);
    v.Buy(row, 2, 100);
    invest->SetIDate(4);
    invest->SetData(Cur(10), 5, 10);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Инвестиционные затраты не могут осуществляться после ввода объекта в действие"_s);
    EXPECT_EQ(KindOf(invest, 5, 10), Currency());
    invest->SetData(Currency(), 5, 10);
    EXPECT_EQ(messages.Count(), 1);

    // Putting into service before the last cost is refused too.
    v.Evaluate();
    invest->SetIDate(1);
    EXPECT_EQ(messages.Last().Text, u"Ввод в действие объекта не может осуществляться до окончания инвестирования"_s);
    EXPECT_EQ(invest->GetIDate(), 4);
}

TEST(InvestItems, AnObjectWithoutAnInServiceDateIsWarnedAbout)
{
    AssetVariant v;
    TNewFundsItem *row = v.Bought(201);
    v.Buy(row, 2, 100);
    v.Evaluate();
    const auto warnings = v.Warnings(20001, v.Invest);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Period, v.Project->GetRange());
    EXPECT_EQ(warnings[0].Text,
              u"Не указана дата ввода в действие объекта \"Объект 201\" (см. \"Приобретение основных средств\")."_s);
    // Unfinished to the end of the plan, never in service.
    EXPECT_EQ(KindOf(v.InvestOf(row), 12, 12), Cur(100));
    EXPECT_EQ(KindOf(row, 12, 1), Currency());
}

TEST(InvestItems, AnUnfinishedInvestmentOfTheStart)
{
    AssetVariant v;
    TNewFundsItem *row = v.Bought(201, {.Group = 0});
    auto *invest = dynamic_cast<TOldInvestItem *>(row->InvestSt());
    ASSERT_NE(invest, nullptr);
    invest->SetData(Cur(100), 0, 12);
    invest->SetIDate(3);
    v.Evaluate();
    for (int i = 0; i <= 12; ++i) {
        EXPECT_EQ(KindOf(invest, i, 12), i <= 3 ? Cur(100) : Currency()) << i;
        EXPECT_EQ(KindOf(invest, i, 13), i == 3 ? Cur(100) : Currency()) << i;
    }
    EXPECT_EQ(KindOf(row, 3, 1), Cur(100));
    EXPECT_EQ(KindOf(v.Invest->Root(), 0, 12), Cur(100));
}

TEST(InvestItems, ALandPlotKeepsItsDateThroughSavingAndReading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000012.var"_s);
    {
        AssetVariant v;
        TNewFundsItem *plot = v.Bought(101, {.Flags = kFundsLand, .Parent = 100}, 5);
        EXPECT_EQ(plot->LandDateIdx(), 5);
        EXPECT_EQ(v.InvestOf(plot)->GetIDate(), 0);
        v.Project->SaveToFile(path);
    }
    AssetVariant reopened(path);
    ASSERT_NE(reopened.Funds, nullptr);
    auto *plot = dynamic_cast<TNewFundsItem *>(reopened.Funds->FindItemWord(kInvestGroup, 101));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->LandDateIdx(), 5);
    ASSERT_NE(reopened.InvestOf(plot), nullptr);
    EXPECT_EQ(reopened.InvestOf(plot)->GetIDate(), 0);
    EXPECT_EQ(reopened.InvestOf(plot)->Suppliers()->GetCount(), 1);
}

} // namespace
