// The reflectors of economic rows over real rows of small test variants:
// money in the display scale, the mark of a hand-fixed sum, levels, colours,
// the editor's zero and the columns of a settings row.

#include "common/EcoFixtures.h"
#include "core/DataPrecisions.h"
#include "economics/EcoConsts.h"
#include "economics/ui/EcoReflectors.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Currency Shown(TReflector &R, int I, int J)
{
    Currency value;
    R.GetData(value, I, J);
    return value;
}

TEST(PlanEcoReflector, MoneyIsShownAndTypedInTheDisplayScale)
{
    EcoVariant v(Plan);                        // money in thousands
    ASSERT_EQ(v.Project->GetScaleValue(), 1000.0);
    auto *row = v.Row(21, 4, 300);
    row->RunInUpdate([&] { row->SetSValue(1, Cur(1500000)); });
    TPlanEcoReflector r(row, nullptr);
    EXPECT_EQ(Shown(r, 1, 0), Cur(1500));
    r.SetData(Cur(2), 1, 0);
    EXPECT_EQ(row->GetSValue(1), Cur(2000));
    // A zero money cell opens in the editor with three decimals in thousands,
    // two in plain units (with the user's decimal separator).
    const QString sep = DataPrecision().DecimalSeparator();
    EXPECT_EQ(r.FormatDataForEditor(Currency(), 2, 0), u"0"_s + sep + u"000"_s);
    EXPECT_EQ(EcoEditorText(Currency(), dtCost, 1.0), u"0"_s + sep + u"00"_s);
    EXPECT_EQ(EcoEditorText(Currency(), dtStaff, 1000.0), u"0"_s);
    EXPECT_EQ(EcoEditorText(Currency(), dtNat, 1.0), u"0"_s + sep + u"000"_s);
}

TEST(PlanEcoReflector, TaxAndImportedRowsRememberWhetherTheSumWasFixed)
{
    EcoVariant v(Plan);
    auto *tax = v.Row(21, 6, 9, {efTAX, efHASNATDATA});
    TPlanEcoReflector r(tax, nullptr);
    r.SetData(Cur(1), 1, 0);
    EXPECT_TRUE(tax->EcoFlagSet(efCOSTEDITED));
    r.SetData(Cur(2), 1, 2);
    EXPECT_FALSE(tax->EcoFlagSet(efCOSTEDITED));
    r.CopyData(0, 1, 2);
    EXPECT_TRUE(tax->EcoFlagSet(efCOSTEDITED));

    auto *imported = v.Row(21, 4, 301);
    imported->SetImportGroupNo(4);
    imported->SetImportIdentNo(300);
    TPlanEcoReflector ri(imported, nullptr);
    ri.SetData(Cur(5), 1, 1);                  // its quantity follows the import
    EXPECT_EQ(imported->GetNValue(1), Currency());

    EcoVariant fact(Fact);
    auto *factTax = fact.Row(1, 6, 9, {efTAX});
    TPlanEcoReflector rf(factTax, nullptr);
    rf.CopyData(0, 1, 2);
    EXPECT_FALSE(factTax->EcoFlagSet(efCOSTEDITED));
}

TEST(PlanEcoReflector, LevelsColoursAndTheNaturalColumn)
{
    EcoVariant v(Plan);
    auto *total = v.Row(20, 1, 0, {efTOTAL});
    auto *group = v.Row(20, 1, 300, {efSUBTOTAL}, total);
    auto *product = v.Row(20, 1, 301, {efHASNATDATA, efNONATEDIT}, group);
    auto *sub = v.Row(21, 2, 0, {efSUBTOTAL});
    auto *cost = v.Row(21, 2, 310, {}, v.Row(21, 2, 305, {efSUBTOTAL}, sub));
    TPlanEcoReflector rp(product, nullptr), rc(cost, nullptr), rt(total, nullptr), rs(sub, nullptr);
    EXPECT_EQ(rp.GetLevel(), product->GetLevel() - 1);   // group 1 one level less
    EXPECT_EQ(rc.GetLevel(), cost->GetLevel());
    EXPECT_EQ(rt.GetColors(1, 0), clNavy);
    EXPECT_EQ(rs.GetColors(1, 0), clGreen);
    EXPECT_EQ(rc.GetColors(1, 0), 0);
    EXPECT_TRUE(rp.GetCanEdit(1, 0));
    EXPECT_FALSE(rp.GetCanEdit(1, 1));
}

TEST(TuningReflector, ColumnsShowTheChosenKindsAndOthersTheirOwn)
{
    EcoVariant v(Plan);
    auto *row = v.Row(21, 4, 300, {efHASNATDATA});
    row->RunInUpdate([&] {
        row->SetSValue(1, Cur(3000));
        row->SetNValue(1, Cur(6));
        row->SetCValue(1, Cur(500));
    });
    TTuningReflector r(row, nullptr);
    r.InitReflector({eco::kKindN, eco::kKindS}, clMaroon, 2);
    EXPECT_EQ(Shown(r, 1, 0), Cur(6));          // quantities are not scaled
    EXPECT_EQ(Shown(r, 1, 1), Cur(3));          // the sum in thousands
    EXPECT_EQ(Shown(r, 1, 2), Cur(0.5));        // beyond the list: kind 2, the price
    EXPECT_EQ(r.GetLevel(), 2);
    EXPECT_EQ(r.GetColors(1, 0), clMaroon);
    r.SetData(Cur(4), 1, 1);
    EXPECT_EQ(row->GetSValue(1), Cur(4000));
    EXPECT_FALSE(r.GetNoEdit());
    TNoEditReflector locked(row, nullptr);
    EXPECT_TRUE(locked.GetNoEdit());
    TSumNoDataReflector summary(row, nullptr);
    EXPECT_EQ(Shown(summary, 1, 0), Currency());
    EXPECT_FALSE(summary.GetCanEdit(1, 0));
}

} // namespace
