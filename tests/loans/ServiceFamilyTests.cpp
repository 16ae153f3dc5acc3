// The service family and its rows: inflation factors by the calendar, the
// constant rows written afresh at every link, the oil tax rate by date, the
// rate rows' marks, and the info codes the loan servicing and the statements ask.

#include "assets/TaxFamily.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "loans/LoanFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <bit>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Asks Target for the double behind Code in period I. The buffer starts at -1, so a request that
// leaves it untouched shows up as -1 in the caller's comparison. The returned code is checked with
// EXPECT, not ASSERT, so the value still comes back after a mismatch. Only codes that write a
// double may go through here: code 210 below fills a qint64 and is asked directly.
double Info(TKvorObject *Target, quint16 Code, int I)
{
    double value = -1;
    EXPECT_EQ(Target->GetInfo(&value, Code, I, 0), Code);
    return value;
}

TEST(Inflation, FactorIsOnePercentPerCalendarMonthOfThePeriod)
{
    struct Case {
        TTimeType Type;
        int Months;
    };
    // One percent compounds by the calendar months in a period: 1.01 for a month, 1.030301 for a
    // quarter, about 1.126825 for a year.
    for (Case c : {Case{ttMONTH, 1}, Case{ttQUARTER, 3}, Case{ttYEAR, 12}}) {
        LoanVariant v(LoanRecipe(c.Type));
        TInflationItem *inflation = ServiceOf(v.Project)->Inflation();
        ASSERT_NE(inflation, nullptr);
        EXPECT_EQ(inflation->GetName(), u"Инфляция"_s);
        EXPECT_DOUBLE_EQ(inflation->Factor(1), std::pow(1.01, c.Months)) << c.Type;
        // The last period has the same factor as the first, so a factor covers its own period and
        // does not accumulate from the start of the plan.
        EXPECT_DOUBLE_EQ(inflation->Factor(v.Project->GetRange()), std::pow(1.01, c.Months)) << c.Type;
        Currency fixed;
        inflation->GetData(fixed, 1, 0);
        // Currency counts in ten-thousandths, so the quarter's 1.030301 becomes raw 10303 and the
        // year's 1.126825 becomes 11268; the expected value is rounded the same way.
        EXPECT_EQ(fixed, Currency::FromRaw(std::llround(std::pow(1.01, c.Months) * 10000))) << c.Type;
    }
}

TEST(Inflation, ThreeMonthlyFactorsChainToTheQuarterlyLookUpValue)
{
    LoanVariant v;
    TInflationItem *inflation = ServiceOf(v.Project)->Inflation();
    // Chain multiplies the factors of periods 1 to 3: 1.01 cubed is 1.030301, which rounds to raw
    // 10303.
    EXPECT_EQ(Currency::FromRaw(std::llround(10000 * inflation->Chain(1, 3))), Currency::FromRaw(10303));
    // Code 210 writes an integer already scaled by 10000, so the buffer has to be a qint64; a
    // double here would misread the bits.
    qint64 lookUp = 0;
    inflation->GetInfo(&lookUp, 210, 3, v.Project->GetLookUpStep());
    EXPECT_EQ(lookUp, 10303);
    double factor = 0;
    // Code 2108 gives the same product for period 3 as an unrounded double, hence the comparison
    // with the full product and not with 1.0303.
    inflation->GetInfo(&factor, 2108, 3, 1);
    EXPECT_DOUBLE_EQ(factor, 1.01 * 1.01 * 1.01);
    // A factor given as its bits is kept as it is and survives a save.
    inflation->SetData(Currency::FromRaw(std::bit_cast<qint64>(1.5)), 2, 95);
    EXPECT_DOUBLE_EQ(inflation->Factor(2), 1.5);
    const QString file = QDir(QDir::tempPath()).filePath(u"inflation-bits.var"_s);
    v.Project->SaveToFile(file);
    LoanVariant reopened(file);
    // Reading links the family again, which recomputes the factors.
    EXPECT_DOUBLE_EQ(ServiceOf(reopened.Project)->Inflation()->Factor(2), 1.01);
    QFile::remove(file);
}

TEST(ServiceRows, ConstantsAreWrittenAfreshAndTheOilRateKeepsWhatWasEntered)
{
    LoanVariant v;
    TServiceFamily *service = ServiceOf(v.Project);
    // Rows 30, 60 and 22 get a value that Parse must replace. In row 21, 500 stands for an entered
    // rate and 0 for one nobody entered.
    service->Row(30)->SetSValue(2, Cur(5));
    service->Row(60)->SetSValue(2, Cur(5));
    service->Row(22)->SetSValue(2, Cur(5));
    service->Row(21)->SetSValue(3, Cur(500));
    service->Row(21)->SetSValue(4, Cur(0));
    // The link overwrites the constant rows whatever they hold, but in the oil rate row it fills
    // only the zero: period 3 keeps 500 and period 4 gets 446, the base rate of 2012.
    service->Parse();
    EXPECT_EQ(service->Row(30)->GetSValue(2), Cur(1.1));
    EXPECT_EQ(service->Row(60)->GetSValue(2), Cur(711000));
    EXPECT_EQ(service->Row(61)->GetSValue(2), Cur(670000));
    EXPECT_EQ(service->Row(62)->GetSValue(2), Cur(0));
    EXPECT_EQ(service->Row(22)->GetSValue(2), Cur(1));
    EXPECT_EQ(service->Row(21)->GetSValue(3), Cur(500));
    EXPECT_EQ(service->Row(21)->GetSValue(4), Cur(446));
    EXPECT_EQ(service->Row(21)->GetName(), u"Налоговая ставка при добыче нефти, руб."_s);
    EXPECT_EQ(service->Row(22)->GetName(), u"Коэффициент динамики мировых цен на нефть"_s);
}

TEST(ServiceRows, FilesBeforeVersion30GetAFreshOilTaxRate)
{
    LoanVariant v;
    TServiceFamily *service = ServiceOf(v.Project);
    // The 500 marks the saved rate: it differs from the base rate 446, so the result after loading
    // tells whether the stored rate was read.
    service->Row(21)->SetSValue(3, Cur(500));
    const qint32 order = service->Row(21)->GetOrder();
    TMemoryStream stream;
    service->SaveToStream(stream);
    // The same bytes are read twice, once as format 29 and once as format 30, so only the declared
    // version can make the results differ.
    for (const qint32 version : {29, 30}) {
        stream.SetPosition(0);
        {
            // The guard lives for this block alone, so the declared version covers the load and
            // not the Parse that follows.
            const TStreamFormatVersionGuard reading(version);
            service->LoadFromStream(stream);
        }
        // The row is looked up again after each load rather than kept from before, because loading
        // may put another object in its place.
        auto *row = dynamic_cast<TRateItem *>(service->Row(21));
        ASSERT_NE(row, nullptr) << version;
        EXPECT_EQ(row->GetOrder(), order);
        service->Parse();
        // The rate of the older form is not read: the base rate of its date stands.
        EXPECT_EQ(row->GetSValue(3), Cur(version == 29 ? 446 : 500)) << version;
        EXPECT_EQ(row->GetName(), u"Налоговая ставка при добыче нефти, руб."_s);
    }
}

TEST(ServiceRows, OldestPlanFilesBringTheRatesOverFromTheTaxSection)
{
    LoanVariant v;
    TServiceFamily *service = ServiceOf(v.Project);
    // Rows 1 and 2 must be gone from the service family first, otherwise finding them there later
    // would prove nothing.
    delete service->Row(1);
    delete service->Row(2);
    auto *taxes = new TTaxFamily(v.Project);
    v.Project->SortFamilies();
    // The tax section receives the two rates under the service group's number, with 10 and 20 in
    // period 2, so a mix-up of the rows would show.
    for (const qint16 ident : {1, 2}) {
        auto *rate = new TRateItem(taxes);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = kServiceGroupNo;
        record.ItemIdentNo = ident;
        record.ItemName = u"Ставка %1"_s.arg(ident);
        rate->CreateParam(&record);
        rate->SetSValue(2, Cur(ident * 10));
    }
    {
        // Under format 5 LoadFromNoStream has no data of its own to read and takes the rates from
        // the tax family instead.
        const TStreamFormatVersionGuard reading(5);
        service->LoadFromNoStream();
    }
    // The rates are moved, not copied: each is owned by the service family afterwards and can no
    // longer be found in the tax family.
    for (const qint16 ident : {1, 2}) {
        ASSERT_NE(service->Row(ident), nullptr);
        EXPECT_EQ(service->Row(ident)->GetSValue(2), Cur(ident * 10));
        EXPECT_EQ(service->Row(ident)->Owner(), service);
        EXPECT_EQ(taxes->FindItemWord(kServiceGroupNo, ident), nullptr);
    }
    // The variant links and answers the rates as from its own rows.
    service->Parse();
    EXPECT_DOUBLE_EQ(Info(service, 2103, 2), 20.0);
}

TEST(ServiceRows, OilTaxBaseRateFollowsTheDateThePeriodBegins)
{
    struct Case {
        int Year;
        int Rate;
    };
    // The rate changes with the year and stays at 919 from 2017 on, as 2020 shows.
    for (Case c : {Case{2011, 419}, Case{2012, 446}, Case{2013, 470}, Case{2014, 493}, Case{2015, 766},
                   Case{2016, 857}, Case{2017, 919}, Case{2020, 919}})
        EXPECT_EQ(OilTaxBaseRate(EncodeDate(c.Year, 1, 1)), Cur(c.Rate)) << c.Year;
    // The last day of 2012 still has that year's 446; the step to 470 comes on 1 January.
    EXPECT_EQ(OilTaxBaseRate(EncodeDate(2012, 12, 31)), Cur(446));
}

TEST(ServiceRows, OnlyPlansOfProductionHaveTheOilRowsAndFactsNoConstants)
{
    TVariantRecipe trade = LoanRecipe();
    trade.Kind = etTRADE;
    LoanVariant plan(trade);
    // A trade plan lacks the oil rows but still has the constant row 30, while a fact variant has
    // no row 30 and keeps its inflation row.
    EXPECT_EQ(ServiceOf(plan.Project)->Row(21), nullptr);
    EXPECT_NE(ServiceOf(plan.Project)->Row(30), nullptr);
    TVariantRecipe fact = LoanRecipe();
    fact.IsFact = true;
    LoanVariant reported(fact);
    EXPECT_EQ(ServiceOf(reported.Project)->Row(30), nullptr);
    EXPECT_NE(ServiceOf(reported.Project)->Inflation(), nullptr);
}

TEST(ServiceInfo, LimitRatesOfTheLoanServicing)
{
    LoanVariant v(LoanRecipe(ttQUARTER));
    TServiceFamily *service = ServiceOf(v.Project);
    service->Row(1)->SetSValue(1, Cur(10));
    service->Row(2)->SetSValue(1, Cur(2));
    // Code 2102 is row 1 times the coefficient in row 30: 10 x 1.1 = 11. The question goes to the
    // project, which passes on the service family's answer.
    EXPECT_DOUBLE_EQ(Info(v.Project, 2102, 1), 11.0);
    // A zero coefficient does not make the limit zero: the answer stays 11, as with 1.1. A
    // coefficient of 1 is taken as entered and gives 10.
    service->Row(30)->SetSValue(1, Cur(0));
    EXPECT_DOUBLE_EQ(Info(v.Project, 2102, 1), 11.0);
    service->Row(30)->SetSValue(1, Cur(1));
    EXPECT_DOUBLE_EQ(Info(v.Project, 2102, 1), 10.0);
    EXPECT_DOUBLE_EQ(Info(v.Project, 2103, 1), 2.0);
    // With row 30 at 1, code 2101 is the difference of the two rates: 10 - 2 = 8.
    EXPECT_DOUBLE_EQ(Info(v.Project, 2101, 1), 8.0);
}

TEST(ServiceInfo, YearToDateAverageCountsTheBaseValueForQuartersBeforeTheFirstPeriod)
{
    struct Case {
        int FromMonth;      // the base period's date: the first period begins in this month of 2012
        int Idx;
        double Expected;    // periods a year times the average of row 1
    };
    // From April: the base period stands for the first quarter; from July for two.
    for (Case c : {Case{1, 2, 4 * (8.0 + 12.0) / 2}, Case{4, 1, 4 * (8.0 + 12.0) / 2},
                   Case{7, 1, 4 * (2 * 8.0 + 12.0) / 3}}) {
        TVariantRecipe recipe = LoanRecipe(ttQUARTER);
        recipe.From = EncodeDate(2012, c.FromMonth + 3, 1);   // the date of period 1
        LoanVariant v(recipe);
        TServiceFamily *service = ServiceOf(v.Project);
        // Index 0 is the base period. The first case puts 8 and 12 in periods 1 and 2 and leaves
        // the base out; the others put them in the base period and period 1.
        const int first = c.FromMonth == 1 ? 1 : 0;
        service->Row(1)->SetSValue(first, Cur(8));
        service->Row(1)->SetSValue(first + 1, Cur(12));
        EXPECT_DOUBLE_EQ(Info(v.Project, 2100, c.Idx), c.Expected) << c.FromMonth;
    }
    // With one period a year there is nothing to average or multiply, so 7.75 comes back as
    // entered.
    LoanVariant yearly(LoanRecipe(ttYEAR));
    ServiceOf(yearly.Project)->Row(1)->SetSValue(1, Cur(7.75));
    EXPECT_DOUBLE_EQ(Info(yearly.Project, 2100, 1), 7.75);
}

TEST(RateRows, ChangedLimitRateMarksTheLoanServicingUnlessTheVariantIsRead)
{
    LoanVariant v;
    TServiceFamily *service = ServiceOf(v.Project);
    TFamily *servicing = v.Project->GetFamilies(kLoanServicingFamilyNo);
    ASSERT_NE(servicing, nullptr);
    // A full evaluation clears the marks left by building the variant. Without that clean start
    // the later checks could not tell which edit marked the servicing.
    v.Project->SetInUse(true);
    v.Project->EvaluateAll();
    v.Project->SetInUse(false);
    ASSERT_FALSE(servicing->GetModified());
    // Row 61 plays no part in the loan limits, so changing it marks its own family only; row 2
    // does, and marks the loan servicing too.
    service->Row(61)->SetSValue(2, Cur(3));
    EXPECT_FALSE(servicing->GetModified());
    EXPECT_TRUE(service->GetModified());
    service->Row(2)->SetSValue(2, Cur(3));
    EXPECT_TRUE(servicing->GetModified());

    servicing->SetModified(false);
    // While the variant is loading the value is stored but the mark is withheld, so reading a file
    // does not make the servicing look changed.
    v.Project->SetLoading(true);
    service->Row(1)->SetSValue(2, Cur(3));
    v.Project->SetLoading(false);
    EXPECT_FALSE(servicing->GetModified());
    EXPECT_EQ(service->Row(1)->GetSValue(2), Cur(3));
    // Periods end at GetRange; writing one past it throws instead of extending the row.
    EXPECT_THROW(service->Row(1)->SetSValue(v.Project->GetRange() + 1, Cur(1)), EAssertionFailed);
}

} // namespace
