// Calculated lines: the evaluation frame, the formula kinds, the value over a
// range, the user-indicator cache, statistics and recommended ranges, the
// forecast lines, the output and ratio families.

#include "statements/StatementFixtures.h"

#include "core/Exceptions.h"
#include "shell/FamilySets.h"
#include "statements/FinOutFamilies.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The statement world with the two output catalogues.
class OutWorld : public StatementWorld
{
public:
    OutWorld()
    {
        Fact = new TFinGlobalOutFactFamily(Manager->GetFamilyManager());
        Plan = new TFinGlobalOutPlanFamily(Manager->GetFamilyManager());
    }
    TFinGlobalOutItem *Add(TGlbFamily *Family, qint16 Group, qint16 Ident, int Kind = 0, const char16_t *Args = u"",
                           std::initializer_list<TFinFlagsSet> Flags = {})
    {
        auto *line = new TFinGlobalOutItem(Family);
        line->SetGroupNo(Group);
        line->SetIdentNo(Ident);
        line->XSetName(u"Показатель %1"_s.arg(Ident));
        TFinFlags flags;
        for (TFinFlagsSet f : Flags)
            flags.Include(f);
        line->XSetFlags(flags);
        line->SetFormula(Edition(e1996), 0, QString::fromUtf16(Args), Kind, QString(), QString());
        return line;
    }
    TFinGlobalOutFactFamily *Fact = nullptr;
    TFinGlobalOutPlanFamily *Plan = nullptr;
};

// A yearly fact variant of 2012..2014 (periods 0..2) with the temporary
// structure family (151, groups 50 and 51).
StatementVariantSpec TempSpec(StatementVariantSpec Spec = {})
{
    Spec.Families.push_back("TFinLocalTempFactFamily");
    return Spec;
}

TFinLocalOutItem *OutLine(StatementVariant &V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TFinLocalOutItem *>(V.Project->SearchObject(Family, Group, Ident));
}

TArgDefList Fixed(std::initializer_list<double> Values)
{
    TArgDefList list;
    for (double v : Values)
        list.emplace_back(Currency::FromDouble(v));
    return list;
}

// An argument line whose read raises a given error, or returns a given value.
class ThrowingLine : public TFinLocalBaseItem
{
public:
    explicit ThrowingLine(TKvorHostObject *AOwner) : TFinLocalBaseItem(AOwner) {}
    std::function<Currency()> Read;
    Currency GetPeriodData(int, int, int, void *) override { return Read(); }
};

} // namespace

class FinOutItemsTest : public testing::Test
{
protected:
    ScriptedMessageService Messages;
    OutWorld World;

    void SetUp() override
    {
        World.Add(World.Fact, 50, 100);
    }
};

TEST_F(FinOutItemsTest, FormulaKindsOverFixedArguments)
{
    StatementVariant v(World, TempSpec());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    ASSERT_NE(line, nullptr);
    // Period 2 (dated 1.1.2014) from period 1; the balance of period 2 is not
    // empty, so the scoring kinds answer.
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(10));
    struct Case {
        int Kind;
        std::initializer_list<double> Args;
        double Expected;
    };
    const Case cases[] = {
        {0, {7.5}, 7.5},
        {0, {1, 2}, 0},                 // a wrong count gives 0
        {1, {1, 2, 3.25}, 6.25},
        {2, {10, 2, 3}, 5},
        {3, {1, 1, 1}, 50},
        {4, {0, 5}, 0},                 // A(0) zero
        {7, {1, 2, 4}, 0.75},
        {9, {1, 0.0005}, 0},            // |d| <= 0.0005
        {9, {1, -0.0005}, 0},
        {9, {1, 0.0008}, 1250},
        {10, {1, 2}, 0},                // twelve lines required
        {12, {1, 0}, 0},                // zero denominator
        {19, {1, 3, 1}, 0.5},
        {25, {1}, 0},                   // kinds without a definition
        {60, {1}, 0},
        {93, {1}, 0},
        {102, {1}, 0},
        {40, {0.1234}, 12.34},
        {42, {0.5, 1.5, 2.0, 0.5, 0.6, 1.0}, 100},
        {42, {0.1, 1.1, 1.1, 0.1, 0.4, 0.6}, 13.5},
        {43, {100}, 1},
        {43, {81.7}, 2},
        {43, {81.7001}, 1},
        {43, {13.5}, 5},
        {44, {0}, 0},
        {46, {-3}, 3},
        {47, {-3}, 0},
        {62, {2}, 0},                   // too few arguments
        {62, {2, 10}, 1024},
        {65, {8}, 0.125},
        {66, {0.1, 2}, 0.8264},         // 1 / 1.21 rounded to four decimals
        {68, {1, 2}, 1.5},
        {74, {-2, -4}, -0.5},
        {87, {5}, 1},
        {87, {3}, 2},
        {87, {1}, 3},
        {87, {0}, 4},
        {87, {2}, 2},
        {95, {1.25}, 25},
        {96, {7, 0, 0}, 7},
        {96, {7, 0, 1}, 0},
        {101, {5}, 0},                  // fewer than two arguments
        {1000 + 1, {1, 2}, 3},          // from the beginning
        {1000 + 102, {1}, 0},
    };
    for (const Case &c : cases) {
        const TArgDefList args = Fixed(c.Args);
        EXPECT_EQ(line->SuperCalculator(1, 2, &args, c.Kind), Money(c.Expected)) << "kind " << c.Kind;
    }
    EXPECT_EQ(Messages.Count(), 0);
}

TEST_F(FinOutItemsTest, RealResultsRoundToFourDecimalsTiesToEven)
{
    StatementVariant v(World, TempSpec());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    // 0.00025 and 0.00035 sit exactly between two fixed-point units.
    const TArgDefList a = Fixed({0.0005, 2});
    const TArgDefList b = Fixed({0.0007, 2});
    EXPECT_EQ(line->SuperCalculator(1, 2, &a, 7).Raw(), 2);
    EXPECT_EQ(line->SuperCalculator(1, 2, &b, 7).Raw(), 4);
}

TEST_F(FinOutItemsTest, KindsReadingDatesAndLines)
{
    // Lines of group 50 whose value kind 31 turns into points by their ident.
    World.Add(World.Fact, 50, 4000, 0, u"M5");
    World.Add(World.Fact, 50, 5000, 0, u"M20");
    World.Add(World.Fact, 50, 101, 31, u"50_4000 1");
    World.Add(World.Fact, 50, 102, 31, u"50_5000 1");
    World.Add(World.Fact, 50, 103, 31, u"7 1"); // a fixed value where a line is read
    StatementVariant v(World, TempSpec({.TimeType = ttQUARTER, .From = EncodeDate(2014, 7, 1),
                                        .To = EncodeDate(2015, 4, 1)}));
    // Period dates: 1 = 1.7.2014, 2 = 1.10.2014, 3 = 1.1.2015, 4 = 1.4.2015.
    EXPECT_EQ(OutLine(v, 151, 50, 101)->GetPeriodData(0, 0, 1, nullptr), Money(5));
    EXPECT_EQ(OutLine(v, 151, 50, 102)->GetPeriodData(0, 0, 1, nullptr), Money(1));
    EXPECT_EQ(OutLine(v, 151, 50, 103)->GetPeriodData(0, 0, 1, nullptr), Money(0));

    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    const TArgDefList one = Fixed({100});
    // Kind 50 on 1 January: the whole year, A(0) unchanged.
    EXPECT_EQ(line->SuperCalculator(2, 3, &one, 50), Money(100));
    // On 1 April 2015: 90 days of 365.
    EXPECT_EQ(line->SuperCalculator(3, 4, &one, 50), Money(405.5556));
    // Kind 101 switches on 30 November 2014: periods dated 1.10.2014 and 1.1.2015.
    const TArgDefList parts = Fixed({10, 2, 3, 4});
    EXPECT_EQ(line->SuperCalculator(1, 2, &parts, 101), Money(10));
    EXPECT_EQ(line->SuperCalculator(2, 3, &parts, 101), Money(11));
}

TEST_F(FinOutItemsTest, Kind101SwitchesOnThe30thOfNovember2014)
{
    StatementVariant v(World, TempSpec({.TimeType = ttMONTH, .From = EncodeDate(2014, 11, 1),
                                        .To = EncodeDate(2014, 12, 1)}));
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    ASSERT_NE(line, nullptr);
    // Periods 1 and 2 are dated 1.11.2014 and 1.12.2014: the switch lies between.
    const TArgDefList parts = Fixed({10, 2, 3, 4});
    ASSERT_EQ(v.Project->GetDate(1), EncodeDate(2014, 11, 1));
    EXPECT_EQ(line->SuperCalculator(0, 1, &parts, 101), Money(10));
    EXPECT_EQ(line->SuperCalculator(1, 2, &parts, 101), Money(11));
}

TEST_F(FinOutItemsTest, InvalidOperationsGiveZeroAndOneMessagePerStreak)
{
    StatementVariant v(World, TempSpec());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    auto *bad = new ThrowingLine(v.Project->GetFamilies(151));
    TArgDefList viaLine;
    viaLine.emplace_back(bad, 0);
    const TArgDefList huge = Fixed({900000000000000.0});
    struct Failure {
        const char *What;
        std::function<Currency()> Read;
    };
    const Failure failures[] = {
        {"zero divide", [] () -> Currency { throw EZeroDivide(u"Division by zero"_s); }},
        {"overflow", [] () -> Currency { throw EOverflow(u"Floating point overflow"_s); }},
        {"invalid operation", [] () -> Currency { throw EInvalidOp(u"Invalid floating point operation"_s); }},
    };
    for (const Failure &f : failures) {
        Messages.Clear();
        bad->Read = f.Read;
        EXPECT_EQ(line->SuperCalculator(1, 2, &viaLine, 0), Currency()) << f.What;
        EXPECT_EQ(line->SuperCalculator(1, 2, &viaLine, 0), Currency()) << f.What;
        ASSERT_EQ(Messages.Count(), 1) << f.What;
        EXPECT_EQ(Messages.Last().Text,
                  u"Ошибка при расчете показателя \"Показатель 100\" (Группа = 50, Идент = 100, Formula = 0)"_s);
        EXPECT_EQ(line->ErrCount(), 2);
        // A success ends the streak.
        const TArgDefList ok = Fixed({1});
        EXPECT_EQ(line->SuperCalculator(1, 2, &ok, 0), Money(1));
        EXPECT_EQ(line->ErrCount(), 0);
    }
    // The double paths: a result beyond the amount range, a quotient that is not finite.
    Messages.Clear();
    EXPECT_EQ(line->SuperCalculator(1, 2, &huge, 1040), Currency());
    EXPECT_EQ(Messages.Count(), 1);
    EXPECT_TRUE(Messages.Last().Text.contains(u"Formula = 40"_s));
    // A line whose reads come out as NaN and infinity.
    for (double special : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Messages.Clear();
        const TArgDefList ok = Fixed({1});
        line->SuperCalculator(1, 2, &ok, 0);
        bad->Read = [special] { return Currency::FromDouble(special); };
        EXPECT_EQ(line->SuperCalculator(1, 2, &viaLine, 0), Currency());
        EXPECT_EQ(Messages.Count(), 1);
    }
    // Never a message while the variant is written.
    const TArgDefList ok = Fixed({1});
    line->SuperCalculator(1, 2, &ok, 0);
    Messages.Clear();
    v.Project->SetStoring(true);
    bad->Read = failures[0].Read;
    EXPECT_EQ(line->SuperCalculator(1, 2, &viaLine, 0), Currency());
    v.Project->SetStoring(false);
    EXPECT_EQ(Messages.Count(), 0);
    EXPECT_EQ(line->ErrCount(), 1);
    delete bad;
}

TEST_F(FinOutItemsTest, TooBigAndWrongArgPassOnButTheLookUpReadSwallowsThem)
{
    World.Add(World.Fact, 50, 200, 17, u"900000000 900000000");
    World.Add(World.Fact, 50, 300, 62, u"M8 0.5");
    World.Add(World.Fact, 50, 400, 99, u"2", {ffKoeff});
    StatementVariant v(World, TempSpec());
    TFinLocalOutItem *product = OutLine(v, 151, 50, 200);
    TFinLocalOutItem *logarithm = OutLine(v, 151, 50, 300);
    EXPECT_THROW(product->GetPeriodData(0, 1, 2, nullptr), EFormulaTooBig);
    EXPECT_THROW(logarithm->GetPeriodData(0, 1, 2, nullptr), EFormulaWrongArg);
    EXPECT_EQ(product->GetLookUpValue(2), Currency());
    EXPECT_EQ(logarithm->GetLookUpValue(2), Currency());
    EXPECT_EQ(OutLine(v, 151, 50, 400)->GetLookUpValue(2), Money(0.6931));
    // Not while the variant is written: the result is 0.
    v.Project->SetStoring(true);
    EXPECT_EQ(product->GetPeriodData(0, 1, 2, nullptr), Currency());
    v.Project->SetStoring(false);
}

TEST_F(FinOutItemsTest, Kind30PutsTheVariantsModesBackOnEveryPath)
{
    World.Add(World.Fact, 50, 5000, 30, u"0.5");
    World.Add(World.Fact, 50, 1000, 30, u"50_5000");
    StatementVariant v(World, TempSpec());
    auto *project = v.Project;
    project->SetPerPeriod(fvALLWAYSGRANDTOTAL);
    EXPECT_EQ(OutLine(v, 151, 50, 5000)->GetPeriodData(0, 1, 2, nullptr), Money(1));
    EXPECT_EQ(project->StoredPerPeriod(), fvALLWAYSGRANDTOTAL);
    project->SetPerPeriod(fvAVERAGE);
    project->SetStoring(true);
    // 1 x 100 x 12 / 12.
    EXPECT_EQ(OutLine(v, 151, 50, 1000)->GetPeriodData(0, 1, 2, nullptr), Money(100));
    EXPECT_TRUE(project->GetStoring());
    EXPECT_EQ(project->StoredPerPeriod(), fvAVERAGE);
    project->SetStoring(false);
}

TEST_F(FinOutItemsTest, ValueOverARange)
{
    // A cumulative line (group 11) of family 109 stored per period.
    World.Add(World.Fact, 11, 2000, 0, u"5");
    StatementVariant v(World, {.TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2013, 4, 1),
                               .Families = {"TFinLocalReportFactFamily"}});
    // Period dates: 1 = 1.1.2012, 2 = 1.4.2012, 3 = 1.7.2012, 4 = 1.10.2012, 5 = 1.1.2013, 6 = 1.4.2013.
    TFinLocalOutItem *line = OutLine(v, 109, 11, 2000);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(v.Project->GetRange(), 6);
    ASSERT_EQ(v.Project->GetDate(5), EncodeDate(2013, 1, 1));
    for (int p = 0; p <= 6; ++p) {
        v.Line(105, 1, 2110)->SetFinData(p, 0, Money(1)); // income statements not empty
        line->SetData(Money(10 * p), p, 0);
    }
    ASSERT_EQ(v.Project->GetLookUpStep(), 1);
    EXPECT_EQ(line->GetPeriodData(0, 2, 9, nullptr), line->GetPeriodData(0, 2, 6, nullptr)); // E beyond the range
    EXPECT_EQ(line->GetPeriodData(0, 7, 7, nullptr), Currency()); // S beyond it
    EXPECT_EQ(line->GetPeriodData(0, -1, -1, nullptr), Currency()); // E < 0
    EXPECT_EQ(line->GetPeriodData(0, -1, 3, nullptr), Money(30)); // the stored value
    EXPECT_EQ(line->GetPeriodData(0, -1234, 3, nullptr), Money(5)); // from the beginning: the formula
    // Inside one year: stored(E) - stored(S).
    EXPECT_EQ(line->GetPeriodData(0, 2, 3, nullptr), Money(10));
    EXPECT_EQ(line->GetPeriodData(0, 3, 5, nullptr), Money(20)); // up to 1 January of the next year
    // Over a year end: the 1 January value, minus stored(S), plus stored(E).
    EXPECT_EQ(line->GetPeriodData(0, 3, 6, nullptr), Money(50 - 30 + 60));
    // Outside grand-total mode only.
    v.Project->SetPerPeriod(fvGRANDTOTAL);
    EXPECT_EQ(line->GetPeriodData(0, 2, 3, nullptr), Money(30));
    v.Project->SetPerPeriod(fvPERPERIOD);
}

TEST_F(FinOutItemsTest, UserIndicatorsKeepTheirCacheUntilEvaluatedOrTheWindowChanges)
{
    World.Add(World.Fact, 99, 1, 0, u"0_1150");
    StatementVariant v(World, {.Families = {"TFinLocalKoeffsFactFamily"}});
    TFinLocalOutItem *user = OutLine(v, 124, 99, 1);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(v.Project->GetLookUpStep(), 1);
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(7));
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), Money(7));
    const Currency first = user->GetPeriodData(0, 1, 2, nullptr);
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(9));
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), first);
    v.Project->GetFamilies(124)->Perform(VmRebuild, 0, 0);
    EXPECT_NE(user->GetPeriodData(0, 1, 2, nullptr), first);
    const Currency second = user->GetPeriodData(0, 1, 2, nullptr);
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(11));
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), second);
    user->Evaluate(0, 2);
    EXPECT_NE(user->GetPeriodData(0, 1, 2, nullptr), second);
}

TEST_F(FinOutItemsTest, StatisticsTendencyAndRecommendedRange)
{
    World.Add(World.Plan, 50, 7, 0, u"0_1150");
    World.Add(World.Plan, 50, 8, 0, u"0_1150", {ffCalc, ffPercent});
    StatementVariant v(World, TempSpec({.IsFact = false, .ProjectType = ptPlan}));
    TFinLocalOutItem *line = OutLine(v, 151, 50, 7);
    ASSERT_NE(line, nullptr);
    // Values by period 0, 1, 2: 3000, 1000, 2000.
    const double values[] = {3000, 1000, 2000};
    for (int p = 0; p < 3; ++p)
        v.Line(104, 0, 1150)->SetFinData(p, 0, Money(values[p]));
    EXPECT_EQ(line->GetMinValue(0, 0, 2), Money(1000)); // period 0 not taken
    EXPECT_EQ(line->GetMinValue(0, 1, 2), Money(2000));
    EXPECT_EQ(line->GetMaxValue(0, 0, 2), Money(3000)); // period 0 taken
    EXPECT_EQ(line->GetMinValue(0, 2, 2), Currency());

    // Tendency of the periods dated 1.1.2012 (1) and 1.1.2013 (2); a plan counts every period.
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(1050));
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(1000));
    EXPECT_EQ(line->GetTendency(2012), 2); // exactly 5 %
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(1051));
    EXPECT_EQ(line->GetTendency(2012), 0);
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(900));
    EXPECT_EQ(line->GetTendency(2012), 1);
    EXPECT_EQ(line->GetTendency(2020), -1);

    TFinLocalOutItem *calc = OutLine(v, 151, 50, 8);
    EXPECT_EQ(line->GetRecommendString(false, false), QString());
    EXPECT_EQ(calc->GetRecommendString(false, false), u"Не задано"_s);
    EXPECT_EQ(calc->GetRecommendString(false, true), u"Undefined"_s);
    calc->FixMinPresent = true;
    calc->FixMinValue = Money(1234.5);
    EXPECT_EQ(calc->GetRecommendString(false, false), u">= 1\u00a0234,50"_s);
    calc->FixMaxPresent = true;
    calc->FixMaxValue = Money(2000);
    EXPECT_EQ(calc->GetRecommendString(false, false), u"1\u00a0234,50 - 2\u00a0000,00"_s);
    EXPECT_TRUE(calc->IsRecommend(Money(1234.5), false));
    EXPECT_FALSE(calc->IsRecommend(Money(2000), false));
    EXPECT_TRUE(calc->IsRecommend(Money(150000), true)); // bounds in percent
}

TEST_F(FinOutItemsTest, IntegralValueSetsTheFlagOnlyForItsDuration)
{
    StatementVariant v(World, TempSpec());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    IntegralCalcInProgress = false;
    line->GetIntegralUnitValue(0, 1, 2);
    EXPECT_FALSE(IntegralCalcInProgress);
}

// ---- forecast lines ------------------------------------------------------------------------

TEST_F(FinOutItemsTest, ForecastLinesShowSharesOfTheirSectionTotal)
{
    for (qint16 ident : {1000, 1200, 3000, 3050, 3250, 7000, 7250})
        World.Add(World.Fact, 10, ident, 0, u"", {ffEconomy});
    StatementVariant plan(World, {.IsFact = false, .ProjectType = ptPlan,
                                  .Families = {"TFinLocalBalanceFactFamily"}});
    auto *total = dynamic_cast<TFinPrognosItem *>(OutLine(plan, 108, 10, 1000));
    auto *part = dynamic_cast<TFinPrognosItem *>(OutLine(plan, 108, 10, 1200));
    ASSERT_NE(total, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->SumItem(), total);
    Currency share;
    total->GetData(share, 1, 1);
    EXPECT_EQ(share, Money(100000));
    part->SetData(Money(30), 1, 0);
    part->GetData(share, 1, 1);
    EXPECT_EQ(share, Currency()); // a zero total
    total->SetData(Money(200), 1, 0);
    part->SetData(Money(50000), 1, 1);
    Currency value;
    part->GetData(value, 1, 0);
    EXPECT_EQ(value, Money(100));
    part->SetData(Money(5), 0, 0);
    part->GetData(value, 0, 0);
    EXPECT_EQ(value, Currency()); // period 0 reads 0 and keeps nothing

    StatementVariant trade(World, {.IsFact = false, .Kind = etTRADE, .ProjectType = ptPlan,
                                   .Families = {"TFinLocalBalanceFactFamily"}});
    EXPECT_EQ(dynamic_cast<TFinPrognosItem *>(OutLine(trade, 108, 10, 3250))->SumItem(), OutLine(trade, 108, 10, 3050));
    EXPECT_EQ(dynamic_cast<TFinPrognosItem *>(OutLine(trade, 108, 10, 7250))->SumItem(), OutLine(trade, 108, 10, 7000));
    // A fact variant calculates the same catalogue lines.
    StatementVariant fact(World, {.Families = {"TFinLocalBalanceFactFamily"}});
    EXPECT_EQ(std::string(OutLine(fact, 108, 10, 1000)->ClassName()), "TFinLocalOutItem");
}

// ---- families -------------------------------------------------------------------------------

TEST_F(FinOutItemsTest, OutputFamiliesTakeTheirGroupsByKindOfVariant)
{
    World.Add(World.Fact, 17, 1);
    World.Add(World.Plan, 17, 2);
    World.Add(World.Fact, 112, 3);
    World.Add(World.Fact, 30, 4);
    World.Add(World.Plan, 30, 5);
    const std::vector<const char *> all = {"TFinLocalRFBFactFamily", "TFinLocalStructureBalanceFactFamily",
                                           "TFinLocalGAAPReportFactFamily"};
    StatementVariant fact(World, {.Families = all});
    StatementVariant plan(World, {.IsFact = false, .ProjectType = ptPlan, .Families = all});
    StatementVariant mp(World, {.ProjectType = ptFactMP, .Families = all});
    EXPECT_NE(OutLine(fact, 122, 17, 1), nullptr);
    EXPECT_NE(OutLine(plan, 122, 17, 2), nullptr);
    EXPECT_EQ(mp.Project->GetFamilies(122)->GetCount(), 0);
    EXPECT_NE(OutLine(mp, 123, 112, 3), nullptr);
    EXPECT_EQ(OutLine(mp, 123, 30, 4), nullptr);
    EXPECT_NE(OutLine(fact, 123, 30, 4), nullptr);
    EXPECT_NE(OutLine(plan, 123, 30, 5), nullptr);
    EXPECT_EQ(fact.Project->GetFamilies(118)->GetCount(), 0);
    EXPECT_FALSE(fact.Project->GetFamilies(118)->IsStreamed());
    // Asked directly, the balance and income-statement outputs never count as empty.
    StatementVariant outputs(World, {.IsFact = false, .ProjectType = ptPlan,
                                     .Families = {"TFinLocalBalanceFactFamily", "TFinLocalReportFactFamily"}});
    for (qint16 family : {108, 109}) {
        EXPECT_FALSE(outputs.Project->GetFamilies(family)->ZeroBalanceValue(1, 0));
        EXPECT_FALSE(outputs.Project->GetFamilies(family)->ZeroGainValue(1, 0));
    }
}

TEST_F(FinOutItemsTest, RatioGroupsAndUserIndicatorsByKindOfVariant)
{
    World.Add(World.Fact, 21, 1);
    World.Add(World.Plan, 21, 2);
    World.Add(World.Fact, 35, 3);
    World.Add(World.Fact, 55, 4);
    World.Add(World.Fact, 56, 5);
    World.Add(World.Fact, 114, 6);
    World.Add(World.Fact, 99, 10);
    World.Add(World.Fact, 99, 11, 0, u"", {ffUSNOUserPok});
    World.Add(World.Fact, 99, 12, 0, u"", {ffSMPUserPok});
    World.Add(World.Fact, 99, 13, 0, u"", {ffConstSt});
    const std::vector<const char *> ratios = {"TFinLocalKoeffsFactFamily"};
    StatementVariant fact(World, {.Families = ratios});
    StatementVariant simple(World, {.Kind = etSIMPLE, .Families = ratios});
    StatementVariant mp(World, {.ProjectType = ptFactMP, .Families = ratios});
    StatementVariant plan(World, {.IsFact = false, .ProjectType = ptPlan, .Families = ratios});
    auto has = [](StatementVariant &V, qint16 Group, qint16 Ident) { return OutLine(V, 124, Group, Ident) != nullptr; };
    EXPECT_TRUE(has(fact, 21, 1));
    EXPECT_TRUE(has(fact, 35, 3));
    EXPECT_EQ(std::string(OutLine(fact, 124, 35, 3)->ClassName()), "TFinLocalComplexEstimationItem");
    EXPECT_FALSE(has(fact, 55, 4));
    EXPECT_TRUE(has(simple, 55, 4));
    EXPECT_EQ(std::string(OutLine(simple, 124, 56, 5)->ClassName()), "TFinLocalComplexEstimationItem");
    EXPECT_FALSE(has(simple, 21, 1));
    EXPECT_TRUE(has(mp, 114, 6));
    EXPECT_FALSE(has(mp, 21, 1));
    EXPECT_TRUE(has(plan, 21, 2));
    EXPECT_FALSE(has(plan, 21, 1));
    // User indicators: plain ones outside the special kinds, USNO ones only in
    // simplified variants, SMP ones only in ptFactMP, constant ones everywhere.
    EXPECT_TRUE(has(fact, 99, 10) && !has(fact, 99, 11) && !has(fact, 99, 12) && has(fact, 99, 13));
    EXPECT_TRUE(!has(simple, 99, 10) && has(simple, 99, 11) && !has(simple, 99, 12) && has(simple, 99, 13));
    EXPECT_TRUE(!has(mp, 99, 10) && !has(mp, 99, 11) && has(mp, 99, 12) && has(mp, 99, 13));
}

TEST_F(FinOutItemsTest, AStrategicVariantsRatiosCoverItsReportedPeriods)
{
    StatementVariant strategic(World, {.IsFact = false, .TimeType = ttYEAR, .From = EncodeDate(2010, 1, 1),
                                       .To = EncodeDate(2016, 1, 1), .ProjectType = ptStrategic,
                                       .Families = {"TFinLocalKoeffsFactFamily"}});
    TFamily *ratios = strategic.Project->GetFamilies(124);
    EXPECT_EQ(ratios->GetLookUpStartIndex(), 1);
    EXPECT_EQ(ratios->GetLookUpStopIndex(), strategic.Project->GetFirstPlanDateIndex() - 1);
}

TEST_F(FinOutItemsTest, SavedVariantsReopenWithTheirOutputFamilies)
{
    World.Add(World.Fact, 10, 1000, 0, u"0_1150");
    World.Add(World.Fact, 21, 1, 0, u"0_1150");
    QTemporaryDir dir;
    const std::vector<const char *> families = {"TFinLocalBalanceFactFamily", "TFinLocalReportFactFamily",
                                                "TFinLocalKoeffsFactFamily", "TFinLocalGAAPReportFactFamily"};
    for (bool isFact : {true, false}) {
        SCOPED_TRACE(isFact ? "fact" : "plan");
        StatementVariant v(World, {.IsFact = isFact, .ProjectType = isFact ? ptFact : ptPlan, .Families = families});
        const QString path = dir.path() + u"/000012.var"_s;
        v.Project->SaveToFile(path);
        auto *reopened = new TProject(World.Manager.get());
        reopened->LoadFromFile(path);
        // The GAAP outputs are not stored: the set creates them again.
        EXPECT_EQ(reopened->GetFamilies(118), nullptr);
        for (qint16 family : {108, 109, 124})
            EXPECT_NE(reopened->GetFamilies(family), nullptr) << family;
        EXPECT_NE(reopened->SearchObject(108, 10, 1000), nullptr);
        delete reopened;
    }
}

TEST(FinOutFamilySetsTest, TheProgramsSetsListTheOutputFamiliesInEveryKind)
{
    InitFamilySets();
    for (int k = 0; k < kFamilySetCount; ++k) {
        const QStringList &set = FamilySet(TFamilySetKind(k));
        for (const char *name : {"TFinLocalBalanceFactFamily", "TFinLocalReportFactFamily", "TFinLocalRFBFactFamily",
                                 "TFinLocalStructureBalanceFactFamily", "TFinLocalTempFactFamily",
                                 "TFinLocalGAAPReportFactFamily", "TFinLocalKoeffsFactFamily"})
            EXPECT_TRUE(set.contains(QString::fromLatin1(name))) << k << name;
        EXPECT_EQ(set.contains(u"TFinLocalAgrBalanceFactFamily"_s), k == fsFactAgro || k == fsPlanAgro) << k;
    }
}

TEST_F(FinOutItemsTest, RelativeDifferenceAgainstABaseOfZero)
{
    World.Add(World.Fact, 50, 9, 0, u"0_1150");
    StatementVariant v(World, TempSpec());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 9);
    ASSERT_NE(line, nullptr);
    // Both periods hold a balance; the line is 0 at period 1 and 5 at period 2.
    v.Line(104, 0, 1110)->SetFinData(1, 0, Money(1));
    v.Line(104, 0, 1110)->SetFinData(2, 0, Money(1));
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(5));
    v.Project->SetAnalysisType({atRelDifference, btPrev});
    auto relative = [&] {
        Currency value = line->GetPeriodData(0, 1, 2, nullptr);
        line->CorrectAnalyze(value, 2, 1);
        return value;
    };
    World.Manager->SetCommonSettingsFlags(TCommSettingsFlags());
    EXPECT_EQ(relative(), Currency());
    World.Manager->SetCommonSettingsFlags(TCommSettingsFlags{csfZeroPlusNotX});
    EXPECT_EQ(relative(), Money(100));
    World.Manager->SetCommonSettingsFlags(TCommSettingsFlags());
}

TEST_F(FinOutItemsTest, AScoringSumOfTheTopBandsIsClassOne)
{
    World.Add(World.Fact, 50, 11, 42, u"0.5 1.5 2.0 0.5 0.6 1.0");
    World.Add(World.Fact, 50, 12, 43, u"50_11");
    StatementVariant v(World, TempSpec());
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(10));
    EXPECT_EQ(OutLine(v, 151, 50, 11)->GetPeriodData(0, 1, 2, nullptr), Money(100));
    EXPECT_EQ(OutLine(v, 151, 50, 12)->GetPeriodData(0, 1, 2, nullptr), Money(1));
}

// ---- values worked back from totals -----------------------------------------------------------

namespace {

// A cumulative line (group 11) of the income-statement outputs; the income
// statement of a period counts as reported when its revenue is set.
struct TotalsVariant {
    StatementVariant V;
    TFinLocalOutItem *Line;
    TotalsVariant(OutWorld &World, TTimeType Type, TDateTime From, TDateTime To)
        : V(World, {.TimeType = Type, .From = From, .To = To, .Families = {"TFinLocalReportFactFamily"}}),
          Line(OutLine(V, 109, 11, 2000))
    {
    }
    // Stores the total since the start of the year; a non-zero total also
    // reports the period's income statement.
    void Report(int Period, double Total)
    {
        Line->SetData(Money(Total), Period, 0);
        V.Line(105, 1, 2110)->SetFinData(Period, 0, Money(Total));
    }
};

} // namespace

TEST_F(FinOutItemsTest, AveragesSpreadATotalOverThePeriodsNotReported)
{
    World.Add(World.Fact, 11, 2000);
    // Quarters of 2012: 0 = 1.1.2012, 1 = 1.4 (Q1), 2 = 1.7 (Q2), 3 = 1.10 (Q3), 4 = 1.1.2013 (Q4).
    TotalsVariant t(World, ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1));
    ASSERT_NE(t.Line, nullptr);
    t.Report(1, 100);
    t.Report(3, 400); // Q2 was not reported: Jan..Sep
    t.Report(4, 600);
    auto *project = t.V.Project;
    ASSERT_EQ(project->GetPerPeriod(), fvFORM2AVERAGE); // the default of a fact variant
    // Q2 and Q3 share the 300 since Q1.
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(150));
    EXPECT_EQ(t.Line->GetPeriodData(0, 3, 4, nullptr), Money(200)); // Q3 reported: the plain difference
    project->SetPerPeriod(fvAVERAGE);
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(150));
    // Per period the difference of the totals stands.
    project->SetPerPeriod(fvPERPERIOD);
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(400));
    // While the variant is written its own periods count, whatever the view.
    project->SetStoring(true);
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(150));
    project->SetStoring(false);
    // A range from 1 January is the total itself.
    project->SetPerPeriod(fvAVERAGE);
    EXPECT_EQ(t.Line->GetPeriodData(0, 0, 3, nullptr), Money(400));
}

TEST_F(FinOutItemsTest, AveragesOfATotalWhoseYearStartsBeforeTheFirstPeriod)
{
    World.Add(World.Fact, 11, 2000);
    // 0 = 1.4.2012 (Q1), 1 = 1.7 (Q2), 2 = 1.10 (Q3): nothing reported before Q3.
    TotalsVariant q(World, ttQUARTER, EncodeDate(2012, 7, 1), EncodeDate(2012, 10, 1));
    q.Report(2, 900);
    EXPECT_EQ(q.Line->GetPeriodData(0, 1, 2, nullptr), Money(300));
    // Months: 0 = 1.3.2012 (February), 1 = 1.4 (March), 2 = 1.5 (April); the
    // April total covers four months, January included.
    TotalsVariant m(World, ttMONTH, EncodeDate(2012, 4, 1), EncodeDate(2012, 5, 1));
    m.Report(2, 400);
    EXPECT_EQ(m.Line->GetPeriodData(0, 1, 2, nullptr), Money(100));
}

TEST_F(FinOutItemsTest, AMonthlyVariantLookedAtByQuartersFillsMissingMonths)
{
    World.Add(World.Fact, 11, 2000);
    // 1 = 1.2.2012 (January) .. 6 = 1.7.2012 (June).
    TotalsVariant t(World, ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2012, 7, 1));
    auto *project = t.V.Project;
    project->SetLookUpTimeType(ttQUARTER);
    ASSERT_EQ(project->GetLookUpStep(), 3);
    struct Case {
        const char *What;
        double April, May, June; // totals since January; 0: not reported
        double Expected;
    };
    // February (period 2) reported 20; March not.
    const Case cases[] = {
        {"June only: three times June", 0, 0, 80, 3 * 15},
        {"April and June: April and twice June", 50, 0, 80, 15 + 2 * 30},
        {"May and June: twice May and June", 0, 60, 80, 2 * 13.3333 + 20},
        {"all three months", 50, 60, 80, 15 + 10 + 20},
    };
    for (const Case &c : cases) {
        t.Report(2, 20);
        t.Report(4, c.April);
        t.Report(5, c.May);
        t.Report(6, c.June);
        EXPECT_EQ(t.Line->GetPeriodData(0, 3, 6, nullptr), Money(c.Expected)) << c.What;
    }
    // Only the first month of a quarter (April shares its 30 with March), and the first two.
    EXPECT_EQ(t.Line->GetPeriodData(0, 3, 4, nullptr), Money(15));
    t.Report(4, 0);
    EXPECT_EQ(t.Line->GetPeriodData(0, 3, 5, nullptr), Money(2 * 13.3333));
}

TEST_F(FinOutItemsTest, TheOutputsOfAFactVariantSeeAClearedIncomeStatementAsEmpty)
{
    World.Add(World.Fact, 11, 2000);
    StatementVariant v(World, {.Families = {"TFinLocalBalanceFactFamily", "TFinLocalReportFactFamily"}});
    TFinLocalOutItem *line = OutLine(v, 109, 11, 2000);
    ASSERT_NE(line, nullptr);
    v.Line(105, 1, 2110)->SetFinData(2, 0, Money(10));
    line->SetData(Money(10), 2, 0);
    EXPECT_FALSE(line->ZeroGainValue(2, 0));
    v.Line(105, 1, 2110)->ClearData(0, 2, 2);
    // The variant, the output families and their lines all ask the income statement.
    EXPECT_TRUE(v.Project->ZeroGainValue(2, 0));
    for (qint16 family : {108, 109})
        EXPECT_TRUE(v.Project->GetFamilies(family)->ZeroGainValue(2, 0)) << family;
    EXPECT_TRUE(line->ZeroGainValue(2, 0));
    EXPECT_EQ(line->GetPeriodData(0, 1, 2, nullptr), Currency());
}
