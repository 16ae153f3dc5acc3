// The fixed-assets and investment families: the checks against the opening
// balance and when they run, the idents of new rows and groups, and the
// standard rows a stored variant must hold.

#include "assets/AssetFixtures.h"

#include "core/Streams.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A difference under one display unit is silent if both sides round alike. Scale 1000 makes the
// balance of 100000 read as 100, and each case moves only the asset's cost around it.
TEST(FundsFamily, ResidualValuesAreComparedWithTheOpeningBalanceInWholeDisplayUnits)
{
    struct Case {
        double Residual;
        int Code;   // 0: silent
    } cases[] = {
        {100400, 0},          // 100.4 thousand: rounds to the balance's 100
        {100600, 11011},      // rounds to 101: above the balance
        {99400, 11001},       // rounds to 99: below it
    };
    for (const Case &c : cases) {
        AssetVariant v({.Scale = 1000});
        v.Old(201, {.Cost = c.Residual, .Rate = 1});
        v.Balance(1220, 100000);
        v.Evaluate();
        // Both codes are checked in each case, so a row above the balance must not also be
        // reported as below it.
        for (int code : {11001, 11011})
            EXPECT_EQ(v.Errors(code).size(), code == c.Code ? 1u : 0u) << c.Residual << " " << code;
    }
    AssetVariant v({.Scale = 1000});
    v.Old(201, {.Cost = 100600, .Rate = 1});
    v.Balance(1220, 100000);
    v.Evaluate();
    ASSERT_EQ(v.Errors(11011).size(), 1u);
    // The text shows the rounded amounts: 100600 appears as 101,000 and the excess as 1,000, not
    // 0,600.
    EXPECT_EQ(v.Errors(11011)[0].Text.toStdString(),
              (u"Остаточная стоимость действующих основных средств, указанная в таблице \"Основные средства на начало "
               u"планирования\" (101,000 тыс. руб.), превышает заданную в исходном балансе величину (100,000 тыс. "
               u"руб.) на 1,000 тыс. руб."_s)
                  .toStdString());
}

TEST(FundsFamily, IntangibleAndLandGroupsAreLeftOutUnlessDeleted)
{
    AssetVariant v;
    v.Old(201, {.Cost = 1000, .Rate = 1});
    v.Old(901, {.Cost = 300, .Rate = 1, .Flags = 0, .Parent = 900});
    v.Balance(1220, 1000);
    v.Balance(1100, 300);
    v.Evaluate();
    EXPECT_TRUE(v.Errors(11001).empty());
    EXPECT_TRUE(v.Errors(11011).empty());
    EXPECT_TRUE(v.Errors(11021).empty());
    // Balance finds the existing line and overwrites its value, so this lowers 1100 from 300 to
    // 200 without adding a second line.
    v.Balance(1100, 200);
    v.Intangible->SetFlags(kFlagDeleted, true);
    v.Evaluate();
    EXPECT_EQ(v.Errors(11011).size(), 1u);
    EXPECT_EQ(v.Errors(11031).size(), 1u);
}

TEST(FundsFamily, ChecksRunOnlyWhenEvaluatingFromTheStart)
{
    AssetVariant v;
    v.Old(201, {.Cost = 1000, .Rate = 1});
    TNewFundsItem *unfinished = v.Bought(202, {.Group = 0});
    unfinished->InvestSt()->SetData(Cur(500), 0, 12);
    v.Balance(1220, 900);
    v.Balance(1300, 200);
    v.Evaluate();
    // The second run must replace the messages of the first; each code is expected once, not
    // twice.
    v.Evaluate();
    EXPECT_EQ(v.Errors(11011).size(), 1u);
    ASSERT_EQ(v.Errors(11041, v.Invest).size(), 1u);
    EXPECT_EQ(v.Errors(11041, v.Invest)[0].Period, 0);
    EXPECT_EQ(v.Errors(11041, v.Invest)[0].Text.toStdString(),
              (u"Величина незавершенных капвложений (500,000 руб.) превышает их стоимость по исходному балансу "
               u"(200,000 руб.), на 300,000 руб. (см. \"Исходный баланс\", \"Незавершенные капвложения\")."_s)
                  .toStdString());

    // Both lines now equal the rows, 1000 and 500, so any message still present after Recalc(3) is
    // left over from the earlier evaluation. Only a recalculation from period 0 repeats the checks
    // and clears it.
    v.Balance(1220, 1000);
    v.Balance(1300, 500);
    v.Funds->SetModified(true);
    v.Invest->SetModified(true);
    v.Recalc(3);
    EXPECT_EQ(v.Errors(11011).size(), 1u);
    EXPECT_EQ(v.Errors(11041, v.Invest).size(), 1u);
    v.Recalc(0);
    EXPECT_TRUE(v.Errors(11011).empty());
    EXPECT_TRUE(v.Errors(11041, v.Invest).empty());
}

TEST(FundsFamily, AVariantWithoutTheBalanceLinesChecksNothing)
{
    // Family 104 exists here but has no lines. A missing line must not be read as zero, or the
    // 1000 and the 500 would both exceed it.
    AssetVariant v;
    v.Old(201, {.Cost = 1000, .Rate = 1});
    v.Bought(202, {.Group = 0})->InvestSt()->SetData(Cur(500), 0, 12);
    EXPECT_NO_THROW(v.Evaluate());
    // The list may be null when nothing was reported, which counts as no errors.
    EXPECT_EQ(v.Funds->ErrorList() ? v.Funds->ErrorList()->Count() : 0, 0);
    EXPECT_TRUE(v.Errors(11041, v.Invest).empty());
}

TEST(FundsFamily, IdentsOfNewGroupsAndRows)
{
    AssetVariant v;
    // The fixture already holds groups 100, 200 and 900. Adding 300 to 800 takes every hundred up
    // to 900, so the next free group is 1000.
    for (qint16 ident : {300, 400, 500, 600, 700, 800})
        v.Group<TSubTotalFundsItem>(ident, kFundsGroupRow | kFundsFixedAsset, v.Main, u"Группа"_s);
    v.Old(201);
    v.Old(202);
    v.Link();
    EXPECT_EQ(v.Funds->GetNextUserIdent(0), 1000);
    // Within a group the next ident follows the highest row, 202 here; the empty group 300 starts
    // at 301.
    EXPECT_EQ(v.Funds->GetNextUserIdent(200), 203);
    EXPECT_EQ(v.Funds->GetNextUserIdent(300), 301);
}

TEST(FundsFamily, AFamilyWithoutItsStandardRowsCannotBeLinked)
{
    AssetVariant v;
    // The constructor has already linked this variant once, so the exception below is due to the
    // removed row. The pointer dangles from here on and must not be used.
    delete v.Land;
    EXPECT_THROW(v.Link(), Exception);
}

// Not a check: writes an agricultural plan that pays ECXN, with existing
// assets, acquisitions from suppliers, a land plot and an unfinished
// investment, as a seed of the variant reader's fuzzer (set DRAVENT_SEED_DIR
// and run with --gtest_also_run_disabled_tests). The first byte of a seed
// picks the reader.
TEST(AssetVariants, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    // From is the day after the first quarter, so the plan covers 2012 to 2014 in twelve quarters.
    AssetVariant v({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2015, 1, 1), .Scale = 1000, .Agro = true});
    v.Old(201, {.Cost = 5000, .Wear = 1000, .Flags = kFundsFixedAsset | kFundsAutoECXN, .Life = 60,
                .Options = {pioMainWork, pioForSale}});
    v.Old(901, {.Cost = 800, .Rate = 2, .Flags = 0, .Parent = 900});
    // Bought links the variant, which creates the investment row and its supplier; SupplierOf and
    // Buy below depend on both.
    TNewFundsItem *bought = v.Bought(202, {.Life = 36});
    v.SupplierOf(bought)->SetOptions(TItemOptions{pioCustoms});
    v.Buy(bought, 2, 1200);
    v.SupplierOf(bought)->SetData(Cur(30), 2, 23);
    v.InvestOf(bought)->SetIDate(3);
    v.Bought(101, {.Flags = kFundsLand, .Parent = 100}, 4);
    v.Bought(203, {.Group = 0})->InvestSt()->SetData(Cur(700), 0, 12);
    // 4000 is the cost of 5000 less the wear of 1000, and 700 matches the unfinished investment.
    v.Balance(1220, 4000);
    v.Balance(1300, 700);
    v.Evaluate();
    TMemoryStream stream;
    v.Project->SaveToStream(stream);
    QFile file(dir + u"/assets_plan.bin"_s);
    // QFile does not create directories, so the one named must already exist.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

} // namespace
