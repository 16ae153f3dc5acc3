// The tax rules called directly on small plans: VAT and delayed payments,
// the land tax of a plot over the quarters and the year, the property tax
// settled in January, the insurance rates and the rows that hide themselves.

#include "TaxFixtures.h"

#include <gtest/gtest.h>

#include <map>

using namespace tax;

namespace {

// The quarters of 2012 (dated April, July, October and January 2013) and, when Years > 1, of the years after.
AssetRecipe Quarters(int Years = 1)
{
    return {.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2012 + Years, 1, 1)};
}

// A row of another section answering chosen kinds.
class KindRow : public TestMatrixItem
{
public:
    using TestMatrixItem::TestMatrixItem;
    std::map<std::pair<int, int>, double> Values;
    void GetData(Currency &AData, int I, int J) override
    {
        const auto it = Values.find({I, J});
        AData = it == Values.end() ? Currency() : Cur(it->second);
    }
};

} // namespace

TEST(TaxPaidRules, VATIsPaidInTheNextQuarterOrSplitThreeQuartersToOneInYears)
{
    {
        TaxVariant v(Quarters());
        auto *vat = v.Tax(0, 1, {efTAX});
        vat->SetSValue(3, Cur(900));
        NDSPaidEvaluate(vat, 1, v.Range());
        EXPECT_EQ(ValueOf(vat, 3, kKindPaid), 0);
        EXPECT_EQ(ValueOf(vat, 4, kKindPaid), 900);
    }
    {
        TaxVariant v({.TimeType = ttYEAR, .From = EncodeDate(2013, 1, 1), .To = EncodeDate(2015, 1, 1)});
        auto *vat = v.Tax(0, 1, {efTAX});
        vat->SetSValue(1, Cur(1000));
        NDSPaidEvaluate(vat, 1, v.Range());
        EXPECT_EQ(ValueOf(vat, 1, kKindPaid), 750);
        EXPECT_EQ(ValueOf(vat, 2, kKindPaid), 250);
    }
}

TEST(TaxPaidRules, MonthlyVATOfAQuarterIsPaidInWholeThirdsAndTheRest)
{
    TaxVariant v;   // months of 2012: periods 1..3 are January to March, 4..6 the second quarter
    auto *vat = v.Tax(0, 1, {efTAX});
    vat->SetSValue(1, Cur(60));
    vat->SetSValue(3, Cur(40));
    NDSPaidEvaluate(vat, 1, v.Range());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ValueOf(vat, i, kKindPaid), 0) << i;
    EXPECT_EQ(ValueOf(vat, 4, kKindPaid), 33);
    EXPECT_EQ(ValueOf(vat, 5, kKindPaid), 33);
    EXPECT_EQ(ValueOf(vat, 6, kKindPaid), 34);
    EXPECT_EQ(ValueOf(vat, 7, kKindPaid), 0);

    // A deleted total pays nothing.
    vat->SetData(Cur(5), 6, kKindPaid);
    vat->SetFlags(kFlagDeleted, true);
    NDSPaidEvaluate(vat, 1, v.Range());
    EXPECT_EQ(ValueOf(vat, 6, kKindPaid), 5);
}

TEST(TaxPaidRules, ADelayedTaxIsPaidHalfAMonthAfterTheAccrualMonth)
{
    TaxVariant v(Quarters());
    auto *row = v.Tax(0, 22, {efTAX});
    row->SetSValue(1, Cur(300));
    DelayedPaidEvaluate(row, 1, v.Range());
    // 100 a month: one and a half months in the quarter, one and a half in the next.
    EXPECT_EQ(ValueOf(row, 1, kKindPaid), 150);
    EXPECT_EQ(ValueOf(row, 2, kKindPaid), 150);
    EXPECT_EQ(ValueOf(row, 3, kKindPaid), 0);
}

TEST(LandTaxRules, AQuarterlyPlotPaysAQuarterOfTheRateAndSettlesTheYearInJanuary)
{
    TaxVariant v(Quarters());
    auto *total = v.Tax<TLandTaxItem>(48, 12, {efTAX});
    auto *plot = v.Tax<TOneLandTaxItem>(4096, 101, {efTAX, efLAND}, total);
    for (int i = 1; i <= v.Range(); ++i) {
        plot->SetData(Cur(1200), i, 1);
        plot->SetData(Cur(1500), i, 2);   // 1.5 %
    }
    OneLandTaxEvaluate(plot, 1, v.Range());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(ValueOf(plot, i), 4.5) << i;
    EXPECT_EQ(ValueOf(plot, 4), 4.5);   // 18 for the year less 13.5 paid
    EXPECT_FALSE(plot->GetModified());

    SumTaxEvaluate(total, 1, v.Range());
    EXPECT_EQ(ValueOf(total, 4), 4.5);
    EXPECT_EQ(ValueOf(total, 4, kKindStoredRate), 1200);
}

TEST(LandTaxRules, AYearlyPlotPaysTheWholeRateAndAMonthlyOneOnlyAtQuarterEnds)
{
    {
        TaxVariant v({.TimeType = ttYEAR, .From = EncodeDate(2013, 1, 1), .To = EncodeDate(2014, 1, 1)});
        auto *plot = v.Tax<TOneLandTaxItem>(4096, 101, {efTAX, efLAND});
        plot->SetData(Cur(1000), 1, 1);
        plot->SetData(Cur(1500), 1, 2);
        OneLandTaxEvaluate(plot, 1, v.Range());
        EXPECT_EQ(ValueOf(plot, 1), 15);
    }
    {
        TaxVariant v;
        auto *plot = v.Tax<TOneLandTaxItem>(4096, 101, {efTAX, efLAND});
        for (int i = 1; i <= v.Range(); ++i) {
            plot->SetData(Cur(1200), i, 1);
            plot->SetData(Cur(1500), i, 2);
        }
        OneLandTaxEvaluate(plot, 1, v.Range());
        EXPECT_EQ(ValueOf(plot, 2), 0);     // February, dated 1 March
        EXPECT_EQ(ValueOf(plot, 3), 4.5);   // March closes the quarter: 3 x 1200 x 1.5 % / 12
        EXPECT_EQ(ValueOf(plot, 6), 4.5);
    }
}

TEST(PropertyTaxRules, JanuarySettlesTheYearAndNeverFallsBelowZero)
{
    for (const double lastBase : {1000.0, 100.0}) {
        TaxVariant v(Quarters());
        v.Account(1220, 0, 0, 0);
        auto *base = v.Tax<TPlanEcoItem>(0, 9);
        for (int i = 1; i <= v.Range(); ++i)
            base->SetSValue(i, Cur(i == 4 ? lastBase : 1000));
        auto *property = v.Tax(48, 9, {efTAX});
        TaxVariant::ImportFrom(property, 23, 0, 9);
        for (int i = 1; i <= v.Range(); ++i)
            property->SetCValue(i, Cur(2200));   // 2.2 %
        PropertyTaxEvaluate(property, 1, v.Range());
        for (int i = 1; i <= 3; ++i)
            EXPECT_EQ(ValueOf(property, i), 5.5) << i;
        EXPECT_EQ(ValueOf(property, 4), lastBase == 1000 ? 5.5 : 0);
        EXPECT_EQ(ValueOf(property, 4, 1), lastBase);
    }
}

TEST(PropertyTaxRules, TheBaseAveragesTheBalanceFromTheStartOfTheYear)
{
    TaxVariant v(Quarters());
    for (int i = 0; i <= v.Range(); ++i)
        v.Account(1220, i, 0, 100 * (i + 1));
    auto *base = v.Tax<TPlanEcoItem>(0, 9);
    PropertyTaxBaseEvaluate(base, 0, v.Range());
    // July: the balances of January, April and July over the two quarters and the start.
    EXPECT_EQ(ValueOf(base, 2), 200);
    // January settles the whole year: five balances.
    EXPECT_EQ(ValueOf(base, 4), 300);
    EXPECT_EQ(ValueOf(base, 0), 0);
}

TEST(InsuranceRules, TheTotalRateSumsTheSubRowsAndASubRowWithoutOneTakesItsOnlyChild)
{
    TaxVariant v;
    auto *total = v.Tax(6, 9, {efTAX});
    // A rate typed in a sub-row recomputes the total, which reads its base.
    v.Tax(0, 200, {efTAX});
    TaxVariant::ImportFrom(total, 23, 0, 200);
    auto *pension = v.Tax(6, 101, {efTAX, efINSURANCETAX}, total);
    v.Tax(0, 201, {efTAX});
    TaxVariant::ImportFrom(pension, 23, 0, 201);
    auto *social = v.Tax(6, 102, {efTAX}, total);
    auto *medical = v.Tax(6, 103, {efTAX}, total);
    auto *part = v.Tax(6, 110, {efTAX}, pension);
    auto *gone = v.Tax(6, 104, {efTAX, efDELETED}, total);
    for (int i = 1; i <= v.Range(); ++i) {
        part->SetCValue(i, Cur(22000));
        social->SetCValue(i, Cur(2900));
        medical->SetCValue(i, Cur(5100));
        gone->SetCValue(i, Cur(100000));
    }
    InitSalaryTaxesRates(v.Family(23), 1, v.Range());
    EXPECT_EQ(ValueOf(pension, 4, kKindStoredRate), 22000);
    EXPECT_EQ(ValueOf(total, 4, kKindStoredRate), 30000);
    EXPECT_EQ(total->GetImportGroupNo(), 0);
    EXPECT_EQ(total->GetImportIdentNo(), 200);
}

TEST(InsuranceRules, TheExcessBaseRowHidesWithoutAmountsAndShowsWithThem)
{
    TaxVariant v;
    auto *salary = new KindRow(v.Family(21), 6, 2);
    auto *excess = v.Tax(6, 106, {efTAX});
    TaxVariant::ImportFrom(excess, 21, 6, 2);
    ExcessBaseTaxEvaluate(excess, 1, v.Range());
    EXPECT_TRUE(excess->EcoFlagSet(efDELETED));

    for (int i = 1; i <= v.Range(); ++i)
        excess->SetCValue(i, Cur(10000));
    salary->Values[{4, 57}] = 500;   // payroll above the limit
    ExcessBaseTaxEvaluate(excess, 1, v.Range());
    EXPECT_FALSE(excess->EcoFlagSet(efDELETED));
    EXPECT_EQ(ValueOf(excess, 4), 50);
}
