/*
 * Puts the income statement's input family, number 105, through small variants and checks its
 * warnings, its streams and the way its lines are converted or joined. The warning tests open an
 * InputVariant on an InputWorld, store figures with Set and call Evaluate before reading the list.
 * Column 0 holds the period's own figure and column 1 that of the year before; Set takes
 * thousands, while GetFinData returns full units. A world has to be declared before its variants,
 * since locals are destroyed in reverse order and a variant's project is created under the world's
 * manager.
 */
#include "InputFamilyFixtures.h"

#include "core/AppConfig.h"
#include "core/StreamFormat.h"
#include "statements/FinReportFamilies.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// From is the date of period 1, so period 0 lies one period earlier. The other recipe fields keep
// their defaults, which gives an evaluated fact variant.
InputVariantRecipe Report(TTimeType TimeType, TDateTime From, TDateTime To)
{
    return {.TimeType = TimeType, .From = From, .To = To, .Families = {u"TFinReportInputFamily"_s}};
}

// Keeps the list's order and duplicates, so comparing with {2} proves both the period and that it
// was reported once.
std::vector<int> PeriodsOf(const std::vector<Problem> &List)
{
    std::vector<int> periods;
    for (const Problem &p : List)
        periods.push_back(p.Period);
    return periods;
}

// Quarterly: periods 1..4 are dated 1.4, 1.7, 1.10.2012 and 1.1.2013,
// periods 5..8 the same dates a year later.
TEST(FinReportInputFamily, QuarterlyAmountsAreComparedWithinTheYearAndWithTheYearBefore)
{
    InputWorld world;
    InputVariant v(world, Report(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2014, 1, 1)));
    // The period numbers expected below rest on this: with period 1 at 1.4.2012, 1.7.2012 must be
    // 2.
    ASSERT_EQ(v.Project->IndexOfDate(EncodeDate(2012, 7, 1)), 2);
    // Revenue grows and its column of the year before repeats the year before.
    for (int p = 1; p <= 8; ++p) {
        // Period 6 gets 600 in column 0 and 200 in column 1, the same 200 that period 2 has in
        // column 0, so revenue adds no warning of either code.
        v.Set(105, 1, 100, p, 0, 100.0 * p);
        if (p > 4)
            v.Set(105, 1, 100, p, 1, 100.0 * (p - 4));
    }
    // Costs fall from 1.4 to 1.7.2012 and from 1.1.2013 to 1.4.2013 (a new year).
    const double costs[] = {0, 50, 40, 60, 70, 10, 20, 30, 40};
    // costs[0] is padding that makes the index equal the period. The drop from 50 to 40 lies
    // inside 2012 and is reported at period 2; the drop from 70 to 10 leads from period 4, the
    // close of 2012, to period 5, where the running total starts again.
    for (int p = 1; p <= 8; ++p)
        v.Set(105, 1, 200, p, 0, costs[p]);
    // The column of the year before is right but at 1.7.2013.
    for (int p = 5; p <= 8; ++p)
        v.Set(105, 1, 200, p, 1, p == 6 ? 55 : costs[p - 4]);
    // Column 1 of periods 5 to 8 now reads 50, 55, 60, 70 against 50, 40, 60, 70 in column 0 of
    // periods 1 to 4, so only period 6 differs.
    v.Evaluate();
    TFamily *report = v.Family(105);
    std::vector<Problem> falls = WithCode(report->WarningList(), 12201);
    EXPECT_EQ(PeriodsOf(falls), (std::vector<int>{2}));
    ASSERT_FALSE(falls.empty());
    // The period dated 1.7.2012 is named in the text by the day before it, 30.06.2012.
    EXPECT_EQ(falls[0].Text, u"Проверьте заполнение данных по статье \"Себестоимость\" на 30.06.2012 (см. Отчет "
                             u"(форма №2)). Возможно, допущена ошибка (значение показателя не должно быть меньше, чем "
                             u"в предыдущем периоде, так как данные в форме №2 представляются нарастающим итогом с "
                             u"начала года до отчетной даты) или была проведена корректировка данных отчетности."_s);
    std::vector<Problem> previousYear = WithCode(report->WarningList(), 21011);
    ASSERT_EQ(PeriodsOf(previousYear), (std::vector<int>{6}));
    EXPECT_EQ(previousYear[0].Text,
              u"Проверьте заполнение данных по статье \"Себестоимость\" на 30.06.2013 (см. \"Отчет (форма №2), за "
              u"аналогичный период\"). Возможно, допущена ошибка (значение показателя отличается от указанного на "
              u"30.06.2012) или была проведена корректировка данных отчетности."_s);
    // The mask 0x02 takes the year-before comparison out of GetWarningCount, while WarningList
    // still holds its entry, hence the subtraction. The destructor restores the global mask for
    // the tests that follow.
    HiddenPeriodChecks hidden(0x02);
    EXPECT_EQ(report->GetWarningCount(), int(report->WarningList()->Count() - previousYear.size()));
}

// Probes the tolerance of the within-year comparison from both sides, for each column. In full
// units 500 thousand less 0.0010 is 499999, a fall of 1 that passes; less 0.0011 it is 499998.9, a
// fall of 1.1 that is reported. Column 0 reports under 12201, column 1 under 12211.
TEST(FinReportInputFamily, AFallOfATenthOfAThousandthIsAccepted)
{
    InputWorld world;
    struct Case {
        int Column;
        double Fall;
        int Code;
    } cases[] = {{0, 0.0010, 0}, {0, 0.0011, 12201}, {1, 0.0010, 0}, {1, 0.0011, 12211}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Column << " " << c.Fall);
        // Period 1 is 1.1.2012, so periods 2 and 3 are used: the step from 1 to 2 leads into a new
        // year and would not be compared.
        InputVariant v(world, Report(ttQUARTER, EncodeDate(2012, 1, 1), EncodeDate(2013, 1, 1)));
        // Periods 2 and 3 are dated 1.4 and 1.7.2012.
        v.Set(105, 1, 100, 2, c.Column, 500);
        v.Set(105, 1, 100, 3, c.Column, 500 - c.Fall);
        v.Evaluate();
        std::vector<Problem> warnings = WithCode(v.Family(105)->WarningList(), 12201);
        // Both codes go into one list, so a warning under the other column's code breaks the
        // counts below as well.
        for (const Problem &p : WithCode(v.Family(105)->WarningList(), 12211))
            warnings.push_back(p);
        if (c.Code == 0) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].Code, c.Code);
        EXPECT_EQ(warnings[0].Ident, 100);
    }
}

// Monthly: a fall is reported at every date but 1.1.1997 (before the
// checks), 1.2.1997 (the first date of its year) and 1.4.2000 (the date of
// the form change).
TEST(FinReportInputFamily, SomeDatesAreNeverChecked)
{
    InputWorld world;
    struct Case {
        TDateTime From, Fall;
        bool Reported;
    } cases[] = {
        {EncodeDate(1996, 12, 1), EncodeDate(1997, 1, 1), false},
        {EncodeDate(1996, 12, 1), EncodeDate(1997, 3, 1), true},
        {EncodeDate(2000, 1, 1), EncodeDate(2000, 4, 1), false},
        {EncodeDate(2000, 1, 1), EncodeDate(2000, 5, 1), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(KvorDateToStr(c.Fall).toStdString());
        InputVariant v(world, Report(ttMONTH, c.From, IncMonth(c.From, 12)));
        const int r = v.Project->IndexOfDate(c.Fall);
        // Period r - 1 is written next, so the date must be found and must not be period 0.
        ASSERT_GT(r, 0);
        v.Set(105, 1, 200, r - 1, 0, 10);
        // Periods after r stay unfilled. The expected counts therefore also require that the step
        // from 5 to an unfilled period raises no warning.
        v.Set(105, 1, 200, r, 0, 5);
        v.Evaluate();
        EXPECT_EQ(WithCode(v.Family(105)->WarningList(), 12201).size(), c.Reported ? 1u : 0u);
    }
}

// Revenue is never entered, so the profit before tax decides whether the years are compared. Costs
// disagree in both passes, 40 in period 1 against 45 in column 1 of period 2: with profit 0
// nothing is reported, with profit 3 one entry appears.
TEST(FinReportInputFamily, NoRevenueAndNoProfitSkipThePreviousYearComparison)
{
    InputWorld world;
    for (double profit : {0.0, 3.0}) {
        SCOPED_TRACE(profit);
        InputVariant v(world, Report(ttYEAR, EncodeDate(2012, 1, 1), EncodeDate(2014, 1, 1)));
        v.Set(105, 1, 200, 1, 0, 40);
        v.Set(105, 1, 200, 2, 1, 45);
        v.Set(105, 1, 1400, 1, 0, profit);
        v.Set(105, 1, 1400, 2, 1, profit);
        v.Evaluate();
        EXPECT_EQ(WithCode(v.Family(105)->WarningList(), 21011).size(), profit == 0 ? 0u : 1u);
    }
}

TEST(FinReportInputFamily, TheResultLinesOfThePlanAreCheckedAtPeriod0Only)
{
    InputWorld world;
    InputVariant v(world, {.IsFact = false,
                           .ProjectType = ptPlan,
                           .Families = {u"TFinPlanBalanceInputFamily"_s, u"TFinReportInputFamily"_s}});
    for (int p : {0, 1}) {
        v.Set(105, 1, 100, p, 0, 100);
        v.Set(105, 1, 200, p, 0, 30);
        v.Set(105, 1, 290, p, 0, 60);
    }
    v.Evaluate();
    std::vector<Problem> warnings = Problems(v.Family(105)->WarningList());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Code, 12241);
    EXPECT_EQ(warnings[0].Period, 0);
    EXPECT_EQ(warnings[0].Text, u"Проверьте заполнение данных по статье \"Валовая прибыль\" (см. \"Исходный отчет, за "
                                u"отчетный период\"). Возможно, допущена ошибка (валовая прибыль не равна разности "
                                u"между выручкой и себестоимостью)."_s);
}

// The option is stored as text under code 401 and takes effect by date: code 936 answers false for
// period 0 (1.1.2002) and true for period 2 (1.1.2004).
TEST(FinReportInputFamily, TheOptionOfComputedTotalsIsKeptInTheHead)
{
    InputWorld world;
    InputVariant v(world, Report(ttYEAR, EncodeDate(2003, 1, 1), EncodeDate(2005, 1, 1)));
    auto *report = v.FamilyAs<TFinReportInputFamily>(105);
    const QString on = u"1"_s;
    report->SetInfo(&on, 401, 0, 0);
    bool computed = false;
    report->GetInfo(&computed, 936, 0, 0);
    EXPECT_FALSE(computed); // before 2004
    report->GetInfo(&computed, 936, 2, 0);
    EXPECT_TRUE(computed);
    TMemoryStream stream;
    report->SaveHeadToStream(stream);
    // SetInfo is not called on this second variant, so the option can reach it only through the
    // stream.
    InputVariant other(world, Report(ttYEAR, EncodeDate(2003, 1, 1), EncodeDate(2005, 1, 1)));
    auto *copy = other.FamilyAs<TFinReportInputFamily>(105);
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_TRUE(copy->Total2004AutoCalc());
    QString text;
    copy->GetInfo(&text, 401, 0, 0);
    EXPECT_EQ(text, u"1"_s);
}

// A tail of version 14: the oldest user lines 110 and 130 (income) and 210
// (expenses) are lines the catalogue lacks; the list of names that follows
// names 110, and through it 210.
TEST(FinReportInputFamily, AVersion14TailNamesItsOldLinesAndDropsTheUnnamed)
{
    QTemporaryDir dir;
    AppConfig::InitApplicationData(dir.path());
    {
        InputWorld world;
        InputVariant v(world, Report(ttYEAR, EncodeDate(2005, 1, 1), EncodeDate(2007, 1, 1)));
        auto *report = v.FamilyAs<TFinReportInputFamily>(105);
        // GetRange() is the number of the last period; the added one accounts for period 0.
        const int periods = v.Project->GetRange() + 1;
        TBytes tail;
        tail.Int(3).Byte(1);
        for (qint16 ident : {110, 130, 210}) {
            // Integer division gives the parent: 110 and 130 go under 100, 210 under 200. The
            // first column then repeats the line's number as its value in every period, so a
            // loaded value can be traced to its line.
            tail.Int(1).Int(ident).ItemHead(1, ident, 1, ident / 100 * 100, 1, 0);
            for (int f = 0; f < 2; ++f)
                for (int p = 0; p < periods; ++p)
                    tail.Raw64(f == 0 ? Currency::FromInt(ident).Raw() : 0);
        }
        tail.Byte(0).Int(1).Str(u"Прочие доходы"_s).Int(110);
        {
            // Version 14 applies only while this guard lives, so the load has to stay inside the
            // block. Ending exactly at the stream's size shows that the whole tail was consumed.
            const TStreamFormatVersionGuard version(14);
            TMemoryStream stream(tail.Bytes());
            report->LoadTailFromStream(stream);
            EXPECT_EQ(stream.Position(), stream.Size());
        }
        std::vector<std::pair<int, qint64>> users; // parent ident, value
        for (int k = 0; k < report->GetCount(); ++k) {
            auto *line = dynamic_cast<TFinLocalInpItem *>(report->GetItems(k));
            // The lines created by the load are told from the catalogue's by numbers above 20000.
            if (line && line->GetIdentNo() > 20000) {
                EXPECT_EQ(line->XGet_Name(1), u"Прочие доходы"_s);
                users.emplace_back(line->GetParent()->GetIdentNo(), line->GetFinData(1, 0).ToDouble());
            }
        }
        EXPECT_EQ(users, (std::vector<std::pair<int, qint64>>{{100, 110}, {200, 210}}));
        EXPECT_EQ(report->BindList()->Count(), 2);
        EXPECT_TRUE(AppConfig::DiagLogString().contains(u"строка 130"_s)) << AppConfig::DiagLogString().toStdString();
    }
    // Comes after the inner block, so the world and its variant are gone by then, while the
    // temporary directory still exists.
    AppConfig::Finalize(0);
}

TEST(FinReportInputFamily, TheConversionsOf2000And2007MoveTheirLines)
{
    InputWorld world;
    InputVariant v(world, Report(ttYEAR, EncodeDate(2006, 1, 1), EncodeDate(2008, 1, 1)));
    auto *report = v.FamilyAs<TFinReportInputFamily>(105);
    for (qint16 ident : {900, 1000, 1200, 1300, 1600, 1700})
        v.Set(105, 1, ident, 2, 0, ident / 100);
    report->ConvertToForm2007(2, 2);
    auto value = [&](qint16 Ident) { return v.Line(105, 1, Ident)->GetFinData(2, 0).ToDouble() / 1000; };
    EXPECT_EQ(value(900), 21);
    EXPECT_EQ(value(1200), 0);
    EXPECT_EQ(value(1000), 23);
    EXPECT_EQ(value(1300), 0);
    // The time shift finds the 2007 step through its interface.
    EXPECT_NE(dynamic_cast<TForm2007Convertible *>(v.Family(105)), nullptr);
    report->ConvertToForm2000(0, 2);
    EXPECT_EQ(value(1600), 0);
    EXPECT_EQ(value(1700), 0);
    report->ConvertToForm2011(0, 2);
    EXPECT_EQ(value(900), 21);
}

} // namespace

namespace {

// A union takes the income statement into its own; the user lines of an
// older file are bound once and the binding list goes with the join.
TEST(FinReportInputFamily, AJoinIntoATargetCopiesTheValuesAndFreesTheBindingList)
{
    InputWorld world;
    InputVariant source(world, Report(ttYEAR, EncodeDate(2014, 1, 1), EncodeDate(2016, 1, 1)));
    InputVariant target(world, Report(ttYEAR, EncodeDate(2014, 1, 1), EncodeDate(2016, 1, 1)));
    auto *report = source.FamilyAs<TFinReportInputFamily>(105);
    {
        // A tail with a count of 0 is enough to create the binding list that the join must then
        // free.
        TMemoryStream empty(TBytes().Int(0).Bytes());
        report->LoadTailFromStream(empty);
    }
    ASSERT_NE(report->BindList(), nullptr);
    source.Set(105, 1, 200, 2, 0, 12);
    TJoinStruct join;
    join.Dest = target.Family(105);
    report->JoinTo(&join);
    EXPECT_EQ(report->BindList(), nullptr);
    EXPECT_EQ(target.Line(105, 1, 200)->GetFinData(2, 0), Currency::FromInt(12000));
    // Another class of family is refused before anything changes.
    InputVariant balance(world);
    // The default recipe creates the balance family, 104, so the reused struct now names a target
    // of another class.
    join.Dest = balance.Family(104);
    EXPECT_THROW(report->JoinTo(&join), EDataObjError);
}

} // namespace
