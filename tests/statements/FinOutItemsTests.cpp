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
#include <map>
#include <memory>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The statement world with the two output catalogues.
class OutWorld : public StatementWorld
{
public:
    // Both catalogues are created under the manager's family manager and are not deleted here; the
    // members only point at them.
    OutWorld()
    {
        Fact = new TFinGlobalOutFactFamily(Manager->GetFamilyManager());
        Plan = new TFinGlobalOutPlanFamily(Manager->GetFamilyManager());
    }
    // Adds one catalogue line and returns it, so a caller can change it further, such as its name.
    // Args is a space-separated list in which an entry like 50_4000 names a line by group and
    // ident and a bare number is a fixed value. The tests add their lines before they build a
    // variant, because the variant makes its own lines from the catalogue.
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
StatementVariantRecipe TempRecipe(StatementVariantRecipe Recipe = {})
{
    // The temporary family is appended to whatever the caller's recipe already lists, so a test
    // can ask for further families as well.
    Recipe.Families.push_back("TFinLocalTempFactFamily");
    return Recipe;
}

// Gives null when the line was not created in this variant or has another class. Several tests
// rely on that null to show that a group is left out. Forecast lines are found this way too and
// then cast further.
TFinLocalOutItem *OutLine(StatementVariant &V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TFinLocalOutItem *>(V.Project->SearchObject(Family, Group, Ident));
}

// Builds arguments that are plain amounts, so a formula can be tested without any line being read.
// Each value is held to four decimals.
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
    // Read has to be assigned before the line is used as an argument, since calling an empty
    // std::function throws an error of its own.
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
        // This line has formula kind 0 and no arguments. Tests find it as family 151, group 50,
        // ident 100 and use it as a calculator by passing their own arguments and kind to
        // SuperCalculator.
        World.Add(World.Fact, 50, 100);
    }
};

TEST_F(FinOutItemsTest, FormulaKindsOverFixedArguments)
{
    StatementVariant v(World, TempRecipe());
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
    // Some results worked out: kind 3 gives 1 / (1 + 1) x 100 = 50, kind 7 gives (1 + 2) / 4 =
    // 0.75, kind 9 gives 1 / 0.0008 = 1250 and kind 66 gives 1 / 1.1^2 = 0.8264. For kind 43 the
    // limit 81.7 still belongs to class 2, and 81.7001 is the first amount of class 1 shown here.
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
        // The read runs from period 1 to period 2. The kind number is printed on failure because
        // many rows share the same expected value.
        EXPECT_EQ(line->SuperCalculator(1, 2, &args, c.Kind), Money(c.Expected)) << "kind " << c.Kind;
    }
    // Wrong argument counts, zero denominators and kinds without a definition all end quietly with
    // 0; none of them counts as a calculation error that is reported.
    EXPECT_EQ(Messages.Count(), 0);
}

TEST_F(FinOutItemsTest, RealResultsRoundToFourDecimalsTiesToEven)
{
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    // 0.00025 and 0.00035 sit exactly between two fixed-point units.
    const TArgDefList a = Fixed({0.0005, 2});
    const TArgDefList b = Fixed({0.0007, 2});
    // In units of 0.0001 the first quotient is 2.5 and goes down to 2, the second is 3.5 and goes
    // up to 4. Rounding halves upwards would give 3 for the first, so the pair tells the two rules
    // apart.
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
    StatementVariant v(World, TempRecipe({.TimeType = ttQUARTER, .From = EncodeDate(2014, 7, 1),
                                        .To = EncodeDate(2015, 4, 1)}));
    // Period dates: 1 = 1.7.2014, 2 = 1.10.2014, 3 = 1.1.2015, 4 = 1.4.2015.
    EXPECT_EQ(OutLine(v, 151, 50, 101)->GetPeriodData(0, 0, 1, nullptr), Money(5));
    EXPECT_EQ(OutLine(v, 151, 50, 102)->GetPeriodData(0, 0, 1, nullptr), Money(1));
    EXPECT_EQ(OutLine(v, 151, 50, 103)->GetPeriodData(0, 0, 1, nullptr), Money(0));

    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    // On 1 April 2015 kind 50 scales the amount by 365 / 90, so 100 becomes 405.5556.
    const TArgDefList one = Fixed({100});
    // Kind 50 on 1 January: the whole year, A(0) unchanged.
    EXPECT_EQ(line->SuperCalculator(2, 3, &one, 50), Money(100));
    // On 1 April 2015: 90 days of 365.
    EXPECT_EQ(line->SuperCalculator(3, 4, &one, 50), Money(405.5556));
    // Kind 101 switches on 30 November 2014: periods dated 1.10.2014 and 1.1.2015.
    const TArgDefList parts = Fixed({10, 2, 3, 4});
    // The date of the end period decides. With the end on 1.10.2014 the result is the first
    // argument, 10; with the end on 1.1.2015 the other branch gives 11.
    EXPECT_EQ(line->SuperCalculator(1, 2, &parts, 101), Money(10));
    EXPECT_EQ(line->SuperCalculator(2, 3, &parts, 101), Money(11));
}

namespace {

// The temporary outputs under another number, whose periods carry dates of
// the test's choosing.
class DatedTempFamily : public TFinLocalTempFactFamily
{
public:
    // The base family uses number 151, which the variant already holds, so this one takes 152 and
    // the two can live in one project.
    explicit DatedTempFamily(TKvorHostObject *AOwner) : TFinLocalTempFactFamily(AOwner) { FIdentNo = 152; }
    // Filled after construction, so a test can set the dates of single periods.
    std::map<int, TDateTime> Dates;
    // Periods that are not in the map keep the date of the base family.
    TDateTime DoGetDate(int Idx) override
    {
        const auto it = Dates.find(Idx);
        return it != Dates.end() ? it->second : TFinLocalTempFactFamily::DoGetDate(Idx);
    }
};

// An argument line that records the range it is read over.
class RangeRecordingLine : public TFinLocalBaseItem
{
public:
    // Stands in for an argument whose value does not matter: it returns 1 and keeps the bounds of
    // the latest read, so a test can see which range the formula asked for.
    explicit RangeRecordingLine(TKvorHostObject *AOwner) : TFinLocalBaseItem(AOwner) {}
    int S = 0, E = 0;
    Currency GetPeriodData(int, int AS, int AE, void *) override
    {
        S = AS;
        E = AE;
        return Money(1);
    }
};

} // namespace

TEST_F(FinOutItemsTest, KindNumbersFromOneThousandReadFromTheBeginning)
{
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    auto *arg = new RangeRecordingLine(v.Project->GetFamilies(151));
    TArgDefList args;
    // The line is owned by the project's family 151 but is not one of its catalogue lines. The
    // test deletes it itself once the argument list is no longer evaluated.
    args.emplace_back(arg, 0);
    EXPECT_EQ(line->SuperCalculator(1, 2, &args, 0), Money(1));
    EXPECT_EQ(arg->S, 1);
    // Kind 1000 is kind 0 with the start of the range replaced by -1234, the marker for reading
    // from the beginning. The end stays at period 2, and the value is the same 1 as before.
    EXPECT_EQ(line->SuperCalculator(1, 2, &args, 1000), Money(1));
    EXPECT_EQ(arg->S, -1234);
    EXPECT_EQ(arg->E, 2);
    delete arg;
}

TEST_F(FinOutItemsTest, Kind101SwitchesOnThe30thOfNovember2014)
{
    StatementVariant v(World, TempRecipe());
    auto *dated = new DatedTempFamily(v.Project);
    // The two dates lie on either side of the switch, one day apart, which no regular yearly or
    // quarterly period could give.
    dated->Dates = {{1, EncodeDate(2014, 11, 29)}, {2, EncodeDate(2014, 11, 30)}};
    TFinLocalOutItem *line = nullptr;
    // The line is found by walking the new family directly, and the loop stops at the first line
    // with ident 100.
    for (int k = 0; k < dated->GetCount() && !line; ++k)
        if (auto *item = dynamic_cast<TFinLocalOutItem *>(dated->GetItems(k)); item && item->GetIdentNo() == 100)
            line = item;
    ASSERT_NE(line, nullptr);
    // Confirms that the line takes its date from the replaced dates of its family; without this
    // the two results below would not test the switch day.
    ASSERT_EQ(line->GetDate(2), EncodeDate(2014, 11, 30));
    const TArgDefList parts = Fixed({10, 2, 3, 4});
    // An end date of 29 November still gives the first argument. An end date of 30 November
    // already gives 11, so the switch day itself belongs to the new rule.
    EXPECT_EQ(line->SuperCalculator(0, 1, &parts, 101), Money(10));
    EXPECT_EQ(line->SuperCalculator(1, 2, &parts, 101), Money(11));
}

TEST_F(FinOutItemsTest, InvalidOperationsGiveZeroAndOneMessagePerStreak)
{
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    auto *bad = new ThrowingLine(v.Project->GetFamilies(151));
    TArgDefList viaLine;
    viaLine.emplace_back(bad, 0);
    // The amount itself still fits, but kind 40 multiplies by 100, and 90000000000000000 is beyond
    // what an amount can hold.
    const TArgDefList huge = Fixed({900000000000000.0});
    // Each entry makes the argument line raise a different arithmetic error. All three have to end
    // in the same way: a result of 0 and one message.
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
        // Each error starts with an empty message list, and the success at the end of the pass has
        // reset the line's count, so the message of one error cannot hide that of the next.
        Messages.Clear();
        bad->Read = f.Read;
        EXPECT_EQ(line->SuperCalculator(1, 2, &viaLine, 0), Currency()) << f.What;
        // The second failure in a row raises the count to 2 but adds no message, which keeps a
        // repeated recalculation from flooding the user.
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
    // Kind 1040 is kind 40 read from the beginning. The message names the kind without the added
    // 1000.
    EXPECT_EQ(line->SuperCalculator(1, 2, &huge, 1040), Currency());
    EXPECT_EQ(Messages.Count(), 1);
    EXPECT_TRUE(Messages.Last().Text.contains(u"Formula = 40"_s));
    // A line whose reads come out as NaN and infinity.
    for (double special : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Messages.Clear();
        const TArgDefList ok = Fixed({1});
        // This success ends the streak left by the failure before it. Without it the next failure
        // would be counted but not reported, and the check for one message would fail.
        line->SuperCalculator(1, 2, &ok, 0);
        // The lambda takes the special value by copy, and the conversion to an amount happens
        // inside the read, so the error arises while the formula fetches its argument.
        bad->Read = [special] { return Currency::FromDouble(special); };
        EXPECT_EQ(line->SuperCalculator(1, 2, &viaLine, 0), Currency());
        EXPECT_EQ(Messages.Count(), 1);
    }
    // Never a message while the variant is written.
    const TArgDefList ok = Fixed({1});
    line->SuperCalculator(1, 2, &ok, 0);
    Messages.Clear();
    // While the variant is being written the failure still gives 0 and is counted, so ErrCount
    // becomes 1, but no message appears.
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
    // Kind 17 multiplies its arguments: 900000000 x 900000000 is 810000000000000000, too large for
    // an amount.
    World.Add(World.Fact, 50, 200, 17, u"900000000 900000000");
    World.Add(World.Fact, 50, 300, 62, u"M8 0.5");
    World.Add(World.Fact, 50, 400, 99, u"2", {ffKoeff});
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *product = OutLine(v, 151, 50, 200);
    // Despite the variable's name, this line uses kind 62, which raises the first argument to the
    // power of the second, as 2 and 10 giving 1024 shows in the table of kinds above.
    TFinLocalOutItem *logarithm = OutLine(v, 151, 50, 300);
    // Unlike the arithmetic errors of the previous test, these two exceptions leave GetPeriodData,
    // so a direct caller has to be ready for them. GetLookUpValue catches both and answers 0.
    EXPECT_THROW(product->GetPeriodData(0, 1, 2, nullptr), EFormulaTooBig);
    EXPECT_THROW(logarithm->GetPeriodData(0, 1, 2, nullptr), EFormulaWrongArg);
    EXPECT_EQ(product->GetLookUpValue(2), Currency());
    EXPECT_EQ(logarithm->GetLookUpValue(2), Currency());
    EXPECT_EQ(OutLine(v, 151, 50, 400)->GetLookUpValue(2), Money(0.6931));
    // Not while the variant is written: the result is 0.
    v.Project->SetStoring(true);
    // During writing even the direct read gives 0 in place of the exception, so one impossible
    // formula does not stop the variant from being saved.
    EXPECT_EQ(product->GetPeriodData(0, 1, 2, nullptr), Currency());
    v.Project->SetStoring(false);
}

TEST_F(FinOutItemsTest, Kind30PutsTheVariantsModesBackOnEveryPath)
{
    World.Add(World.Fact, 50, 5000, 30, u"0.5");
    World.Add(World.Fact, 50, 1000, 30, u"50_5000");
    StatementVariant v(World, TempRecipe());
    auto *project = v.Project;
    // The calculation changes the variant's view for its own reads. Each path starts from a
    // different mode, so a restore to one fixed value would be noticed.
    project->SetPerPeriod(fvALLWAYSGRANDTOTAL);
    EXPECT_EQ(OutLine(v, 151, 50, 5000)->GetPeriodData(0, 1, 2, nullptr), Money(1));
    EXPECT_EQ(project->StoredPerPeriod(), fvALLWAYSGRANDTOTAL);
    project->SetPerPeriod(fvAVERAGE);
    // The second path starts with the writing state switched on as well, so both the state and the
    // view mode have to come back as they were.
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
    // The loop starts at period 0 and gives each period a revenue, because a period whose income
    // statement is empty would read as 0. The stored totals are then 0, 10, 20 and so on up to 60
    // at period 6.
    for (int p = 0; p <= 6; ++p) {
        v.Line(105, 1, 2110)->SetFinData(p, 0, Money(1)); // income statements not empty
        line->SetData(Money(10 * p), p, 0);
    }
    ASSERT_EQ(v.Project->GetLookUpStep(), 1);
    // An end past the last period is lowered to it, so reading up to 9 is the same as reading up
    // to 6. A start past the last period gives 0 instead.
    EXPECT_EQ(line->GetPeriodData(0, 2, 9, nullptr), line->GetPeriodData(0, 2, 6, nullptr)); // E beyond the range
    EXPECT_EQ(line->GetPeriodData(0, 7, 7, nullptr), Currency()); // S beyond it
    EXPECT_EQ(line->GetPeriodData(0, -1, -1, nullptr), Currency()); // E < 0
    EXPECT_EQ(line->GetPeriodData(0, -1, 3, nullptr), Money(30)); // the stored value
    // The marker -1234 and the start -1 are different requests: the marker runs the formula, whose
    // fixed argument is 5, while -1 returns the stored 30.
    EXPECT_EQ(line->GetPeriodData(0, -1234, 3, nullptr), Money(5)); // from the beginning: the formula
    // Inside one year: stored(E) - stored(S).
    EXPECT_EQ(line->GetPeriodData(0, 2, 3, nullptr), Money(10));
    // From 1.7.2012 to 1.1.2013 the result is 50 - 30 = 20. The total dated 1 January closes the
    // old year, so this range does not yet cross a year end, while the range to 1.4.2013 does and
    // gives 80.
    EXPECT_EQ(line->GetPeriodData(0, 3, 5, nullptr), Money(20)); // up to 1 January of the next year
    // Over a year end: the 1 January value, minus stored(S), plus stored(E).
    EXPECT_EQ(line->GetPeriodData(0, 3, 6, nullptr), Money(50 - 30 + 60));
    // Outside grand-total mode only.
    v.Project->SetPerPeriod(fvGRANDTOTAL);
    // In grand-total mode the start is ignored and the stored total of period 3 is returned as it
    // is.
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
    // The source changes from 7 to 9 with no notice to the indicator, so the next read still has
    // to give the cached 7.
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(9));
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), first);
    // A rebuild message to the family drops the cached value. The indicator object itself stays
    // and is used again below.
    v.Project->GetFamilies(124)->Perform(VmRebuild, 0, 0);
    EXPECT_NE(user->GetPeriodData(0, 1, 2, nullptr), first);
    const Currency second = user->GetPeriodData(0, 1, 2, nullptr);
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(11));
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), second);
    // A change of the second window bound also drops the cache, so the read now sees 11.
    v.Project->GetFamilies(124)->Perform(VmSecondLookUpChanged, 0, 0);
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), Money(11));
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(13));
    // Evaluating the line is the third way to refresh it. It works on this one indicator and needs
    // no message to the family.
    user->Evaluate(0, 2);
    EXPECT_EQ(user->GetPeriodData(0, 1, 2, nullptr), Money(13));
}

TEST_F(FinOutItemsTest, StatisticsTendencyAndRecommendedRange)
{
    World.Add(World.Plan, 50, 7, 0, u"0_1150");
    World.Add(World.Plan, 50, 8, 0, u"0_1150", {ffCalc, ffPercent});
    StatementVariant v(World, TempRecipe({.IsFact = false, .ProjectType = ptPlan}));
    TFinLocalOutItem *line = OutLine(v, 151, 50, 7);
    ASSERT_NE(line, nullptr);
    // Values by period 0, 1, 2: 3000, 1000, 2000.
    const double values[] = {3000, 1000, 2000};
    // The balance line is filled for periods 0 to 2 with 3000, 1000 and 2000, so the lowest and
    // highest values lie at different periods.
    for (int p = 0; p < 3; ++p)
        v.Line(104, 0, 1150)->SetFinData(p, 0, Money(values[p]));
    EXPECT_EQ(line->GetMinValue(0, 0, 2), Money(1000)); // period 0 not taken
    // The minimum leaves out the start of the range: from 1 to 2 only the 2000 of period 2 counts.
    // With equal bounds nothing is left and the result is 0. The maximum does take the start.
    EXPECT_EQ(line->GetMinValue(0, 1, 2), Money(2000));
    EXPECT_EQ(line->GetMaxValue(0, 0, 2), Money(3000)); // period 0 taken
    EXPECT_EQ(line->GetMinValue(0, 2, 2), Currency());

    // Tendency of the periods dated 1.1.2012 (1) and 1.1.2013 (2); a plan counts every period.
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(1050));
    // The change is measured against the later value. Going from 1050 to 1000 is 50 / 1000 = 5 %
    // and counts as steady, result 2. From 1051 it is 5.1 %, a fall, result 0. From 900 the value
    // rises, result 1. A year without periods gives -1.
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(1000));
    EXPECT_EQ(line->GetTendency(2012), 2); // exactly 5 %
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(1051));
    EXPECT_EQ(line->GetTendency(2012), 0);
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(900));
    EXPECT_EQ(line->GetTendency(2012), 1);
    EXPECT_EQ(line->GetTendency(2020), -1);

    TFinLocalOutItem *calc = OutLine(v, 151, 50, 8);
    // A line without the calculation flag has no recommended range and gives an empty text. A
    // calculated line without bounds says so in words, and the second argument selects English.
    EXPECT_EQ(line->GetRecommendString(false, false), QString());
    EXPECT_EQ(calc->GetRecommendString(false, false), u"Не задано"_s);
    EXPECT_EQ(calc->GetRecommendString(false, true), u"Undefined"_s);
    // With only a lower bound the text becomes an inequality; once the upper bound is present as
    // well, it becomes a range.
    calc->FixMinPresent = true;
    calc->FixMinValue = Money(1234.5);
    EXPECT_EQ(calc->GetRecommendString(false, false), u">= 1\u00a0234,50"_s);
    calc->FixMaxPresent = true;
    calc->FixMaxValue = Money(2000);
    EXPECT_EQ(calc->GetRecommendString(false, false), u"1\u00a0234,50 - 2\u00a0000,00"_s);
    // The lower bound belongs to the range and the upper one does not, so 1234.5 is accepted and
    // 2000 is refused.
    EXPECT_TRUE(calc->IsRecommend(Money(1234.5), false));
    EXPECT_FALSE(calc->IsRecommend(Money(2000), false));
    // With the second argument set, the bounds are multiplied by 100 before the comparison: 150000
    // lies between 123450 and 200000.
    EXPECT_TRUE(calc->IsRecommend(Money(150000), true)); // bounds in percent
}

TEST_F(FinOutItemsTest, IntegralValueSetsTheFlagOnlyForItsDuration)
{
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 100);
    // The flag is global and outlives a single test, so it is given a known state before the call.
    IntegralCalcInProgress = false;
    line->GetIntegralUnitValue(0, 1, 2);
    EXPECT_FALSE(IntegralCalcInProgress);
}

// ---- forecast lines ------------------------------------------------------------------------

TEST_F(FinOutItemsTest, ForecastLinesShowSharesOfTheirSectionTotal)
{
    // The economy flag is what makes a plan variant create forecast lines from these fact
    // catalogue entries.
    for (qint16 ident : {1000, 1200, 3000, 3050, 3250, 7000, 7250})
        World.Add(World.Fact, 10, ident, 0, u"", {ffEconomy});
    StatementVariant plan(World, {.IsFact = false, .ProjectType = ptPlan,
                                  .Families = {"TFinLocalBalanceFactFamily"}});
    // The casts are asserted before use because they also prove the class: a plain calculated line
    // would give null here.
    auto *total = dynamic_cast<TFinPrognosItem *>(OutLine(plan, 108, 10, 1000));
    auto *part = dynamic_cast<TFinPrognosItem *>(OutLine(plan, 108, 10, 1200));
    ASSERT_NE(total, nullptr);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->SumItem(), total);
    // The last argument of GetData and SetData selects the view: 0 is the amount, 1 is the share
    // of the section total, where 100000 stands for the whole.
    Currency share;
    total->GetData(share, 1, 1);
    EXPECT_EQ(share, Money(100000));
    part->SetData(Money(30), 1, 0);
    part->GetData(share, 1, 1);
    EXPECT_EQ(share, Currency()); // a zero total
    // With a total of 200, writing a share of 50000 to the part stores half of the total, so the
    // amount read back is 100.
    total->SetData(Money(200), 1, 0);
    part->SetData(Money(50000), 1, 1);
    Currency value;
    part->GetData(value, 1, 0);
    EXPECT_EQ(value, Money(100));
    part->SetData(Money(5), 0, 0);
    part->GetData(value, 0, 0);
    EXPECT_EQ(value, Currency()); // period 0 reads 0 and keeps nothing
    // What moves in each period adds up over a range; one period reads its own.
    part->SetData(Money(7), 2, 0);
    // The part now holds 100, 7 and 3 at periods 1 to 3. A range adds up what lies after its
    // start: from 2 to 3 only the 3 counts, from 0 to 3 all of it, 110.
    part->SetData(Money(3), 3, 0);
    EXPECT_EQ(part->GetPeriodData(0, 2, 3, nullptr), Money(3));
    EXPECT_EQ(part->GetPeriodData(0, 0, 3, nullptr), Money(100 + 7 + 3));
    EXPECT_EQ(part->GetPeriodData(0, -1234, 2, nullptr), Money(100 + 7));

    StatementVariant trade(World, {.IsFact = false, .Kind = etTRADE, .ProjectType = ptPlan,
                                   .Families = {"TFinLocalBalanceFactFamily"}});
    // In a trade variant the parts 3250 and 7250 have totals of their own, 3050 and 7000.
    EXPECT_EQ(dynamic_cast<TFinPrognosItem *>(OutLine(trade, 108, 10, 3250))->SumItem(), OutLine(trade, 108, 10, 3050));
    EXPECT_EQ(dynamic_cast<TFinPrognosItem *>(OutLine(trade, 108, 10, 7250))->SumItem(), OutLine(trade, 108, 10, 7000));
    // A fact variant calculates the same catalogue lines.
    StatementVariant fact(World, {.Families = {"TFinLocalBalanceFactFamily"}});
    EXPECT_EQ(std::string(OutLine(fact, 108, 10, 1000)->ClassName()), "TFinLocalOutItem");
}

// ---- families -------------------------------------------------------------------------------

TEST_F(FinOutItemsTest, OutputFamiliesTakeTheirGroupsByKindOfVariant)
{
    // The idents differ between the fact and plan catalogues, so finding a line also shows which
    // catalogue it came from.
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
    // A ptFactMP variant gets the family itself but no lines in it, so the family can be asked for
    // its count without a null check.
    EXPECT_EQ(mp.Project->GetFamilies(122)->GetCount(), 0);
    // In family 123 a ptFactMP variant takes group 112 in place of group 30, which the other kinds
    // tested here use.
    EXPECT_NE(OutLine(mp, 123, 112, 3), nullptr);
    EXPECT_EQ(OutLine(mp, 123, 30, 4), nullptr);
    EXPECT_NE(OutLine(fact, 123, 30, 4), nullptr);
    EXPECT_NE(OutLine(plan, 123, 30, 5), nullptr);
    // Family 118 exists in the variant but has no lines and is not written to the file, which
    // matters again when a saved variant is reopened.
    EXPECT_EQ(fact.Project->GetFamilies(118)->GetCount(), 0);
    EXPECT_FALSE(fact.Project->GetFamilies(118)->IsStreamed());
    // Asked directly, the balance and income-statement outputs never count as empty.
    StatementVariant outputs(World, {.IsFact = false, .ProjectType = ptPlan,
                                     .Families = {"TFinLocalBalanceFactFamily", "TFinLocalReportFactFamily"}});
    for (qint16 family : {108, 109}) {
        // Nothing has been entered in this variant, yet both families answer that period 1 is not
        // empty.
        EXPECT_FALSE(outputs.Project->GetFamilies(family)->ZeroBalanceValue(1, 0));
        EXPECT_FALSE(outputs.Project->GetFamilies(family)->ZeroGainValue(1, 0));
    }
}

TEST_F(FinOutItemsTest, RatioGroupsAndUserIndicatorsByKindOfVariant)
{
    // Each ident is used once across the groups, so a lookup cannot succeed through a line of
    // another group by accident.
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
    // Reports whether family 124 of the given variant created the line; absence shows as the null
    // result of OutLine.
    auto has = [](StatementVariant &V, qint16 Group, qint16 Ident) { return OutLine(V, 124, Group, Ident) != nullptr; };
    EXPECT_TRUE(has(fact, 21, 1));
    EXPECT_TRUE(has(fact, 35, 3));
    // Group 35 here, and group 56 in the simplified variant, create lines of a special class, so
    // the class name is compared as well as the line's presence.
    EXPECT_EQ(std::string(OutLine(fact, 124, 35, 3)->ClassName()), "TFinLocalComplexEstimationItem");
    EXPECT_FALSE(has(fact, 55, 4));
    EXPECT_TRUE(has(simple, 55, 4));
    EXPECT_EQ(std::string(OutLine(simple, 124, 56, 5)->ClassName()), "TFinLocalComplexEstimationItem");
    EXPECT_FALSE(has(simple, 21, 1));
    EXPECT_TRUE(has(mp, 114, 6));
    EXPECT_FALSE(has(mp, 21, 1));
    // The plan variant finds ident 2 from the plan catalogue and not ident 1 from the fact one,
    // although both belong to group 21.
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
    // The plan begins with period 1: the one statement before it is the opening one.
    ASSERT_EQ(strategic.Project->GetFirstPlanDateIndex(), 1);
    // Both window bounds are 0, so the ratios cover the single reported statement and none of the
    // planned periods up to 2016.
    EXPECT_EQ(ratios->GetLookUpStartIndex(), 0);
    EXPECT_EQ(ratios->GetLookUpStopIndex(), 0);
}

TEST_F(FinOutItemsTest, SavedVariantsOfEveryKindReopenWithTheirOutputFamilies)
{
    // Plans make forecast lines of the lines flagged for the economy.
    for (qint16 group : {10, 11, 14, 17, 30, 50, 21, 35, 55, 56, 98, 99, 110, 111, 112, 114})
        World.Add(World.Fact, group, 1000, 0, u"", {ffEconomy});
    // These groups are also added to the plan catalogue, so the plan kinds find lines there as
    // well.
    for (qint16 group : {14, 17, 30, 50, 21})
        World.Add(World.Plan, group, 1000);
    // One row for each kind of variant to save and reopen. What is printed with a failure, since
    // the loop runs the same checks for all of them.
    struct Kind {
        const char *What;
        bool IsFact;
        TCalcType Activity;
        TProjectType Type;
    };
    const Kind kinds[] = {
        {"fact", true, etPRODUCTION, ptFact},         {"fact agro", true, etAGRO, ptFact},
        {"simplified", true, etSIMPLE, ptFact},       {"small enterprise", true, etPRODUCTION, ptFactMP},
        {"plan", false, etPRODUCTION, ptPlan},        {"plan trade", false, etTRADE, ptPlan},
        {"plan agro", false, etAGRO, ptPlan},         {"strategic", false, etPRODUCTION, ptStrategic},
    };
    const std::vector<const char *> families = {
        "TFinLocalBalanceFactFamily",          "TFinLocalReportFactFamily", "TFinLocalAgrBalanceFactFamily",
        "TFinLocalRFBFactFamily",              "TFinLocalStructureBalanceFactFamily",
        "TFinLocalTempFactFamily",             "TFinLocalGAAPReportFactFamily", "TFinLocalKoeffsFactFamily"};
    // The directory and what was saved in it are removed when this object goes out of scope.
    QTemporaryDir dir;
    // All kinds use the same path, so each pass writes over the file of the pass before and reads
    // back its own.
    const QString path = dir.path() + u"/000012.var"_s;
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.What);
        StatementVariant v(World, {.IsFact = k.IsFact, .Kind = k.Activity, .ProjectType = k.Type,
                                   .Families = families});
        // The output families write no values: their lines come back from the
        // catalogue, of the same classes.
        std::map<qint16, int> counts;
        // Only line counts are remembered, because these families store no values that could be
        // compared.
        for (qint16 no : {108, 109, 121, 122, 123, 151, 124}) {
            TFamily *family = v.Project->GetFamilies(no);
            ASSERT_NE(family, nullptr) << no;
            counts[no] = family->GetCount();
        }
        EXPECT_GT(counts[124], 0);
        // Family 122 has to be empty for ptFactMP and filled for all the other kinds, so the check
        // fails in both directions.
        EXPECT_EQ(counts[122] == 0, k.Type == ptFactMP);
        v.Project->SaveToFile(path);
        // The new project uses the same manager, so the catalogue that its output lines are made
        // from is still there.
        auto reopened = std::make_unique<TProject>(World.Manager.get());
        reopened->LoadFromFile(path);
        // The GAAP outputs are not stored: the family set creates them again.
        EXPECT_EQ(reopened->GetFamilies(118), nullptr);
        for (auto [no, count] : counts) {
            TFamily *family = reopened->GetFamilies(no);
            ASSERT_NE(family, nullptr) << no;
            EXPECT_EQ(family->GetCount(), count) << no;
            TFamily *before = v.Project->GetFamilies(no);
            // A family without lines has no first item to compare, so only its presence and its
            // count are checked.
            if (count == 0)
                continue;
            // The first line stands for its family: it is looked up by group and ident in the
            // reopened project and must have the same class, so a forecast line does not come back
            // as a plain calculated one.
            auto *line = dynamic_cast<TFinLocalOutItem *>(before->GetItems(0));
            auto *again = dynamic_cast<TFinLocalOutItem *>(
                reopened->SearchObject(no, line->GetGroupNo(), line->GetIdentNo()));
            ASSERT_NE(again, nullptr) << no;
            EXPECT_STREQ(again->ClassName(), line->ClassName()) << no;
        }
    }
}

TEST(FinOutFamilySetsTest, TheProgramsSetsListTheOutputFamiliesInEveryKind)
{
    // The sets are filled by this call, so it has to come before the first FamilySet.
    InitFamilySets();
    for (int k = 0; k < kFamilySetCount; ++k) {
        const QStringList &set = FamilySet(TFamilySetKind(k));
        for (const char *name : {"TFinLocalBalanceFactFamily", "TFinLocalReportFactFamily", "TFinLocalRFBFactFamily",
                                 "TFinLocalStructureBalanceFactFamily", "TFinLocalTempFactFamily",
                                 "TFinLocalGAAPReportFactFamily", "TFinLocalKoeffsFactFamily"})
            EXPECT_TRUE(set.contains(QString::fromLatin1(name))) << k << name;
        // The agricultural balance family must be in the two agro sets and in no other set; the
        // equality checks both sides.
        EXPECT_EQ(set.contains(u"TFinLocalAgrBalanceFactFamily"_s), k == fsFactAgro || k == fsPlanAgro) << k;
    }
}

TEST_F(FinOutItemsTest, RelativeDifferenceAgainstABaseOfZero)
{
    World.Add(World.Fact, 50, 9, 0, u"0_1150");
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 9);
    ASSERT_NE(line, nullptr);
    // Both periods hold a balance; the line is 0 at period 1 and 5 at period 2.
    v.Line(104, 0, 1110)->SetFinData(1, 0, Money(1));
    v.Line(104, 0, 1110)->SetFinData(2, 0, Money(1));
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(5));
    v.Project->SetAnalysisType({atRelDifference, btPrev});
    // CorrectAnalyze changes the amount in place, so the value is read afresh on every call.
    auto relative = [&] {
        Currency value = line->GetPeriodData(0, 1, 2, nullptr);
        line->CorrectAnalyze(value, 2, 1);
        return value;
    };
    World.Manager->SetCommonSettingsFlags(TCommSettingsFlags());
    EXPECT_EQ(relative(), Currency());
    // Going from 0 to 5 has no defined ratio. Without this setting the result is 0; with it the
    // change counts as 100 percent.
    World.Manager->SetCommonSettingsFlags(TCommSettingsFlags{csfZeroPlusNotX});
    EXPECT_EQ(relative(), Money(100));
    // The settings are put back to empty at the end, as they belong to the manager and not to this
    // variant.
    World.Manager->SetCommonSettingsFlags(TCommSettingsFlags());
}

TEST_F(FinOutItemsTest, AScoringSumOfTheTopBandsIsClassOne)
{
    World.Add(World.Fact, 50, 11, 42, u"0.5 1.5 2.0 0.5 0.6 1.0");
    World.Add(World.Fact, 50, 12, 43, u"50_11");
    StatementVariant v(World, TempRecipe());
    // The period needs a balance that is not empty, otherwise the scoring kind would not give its
    // points.
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(10));
    EXPECT_EQ(OutLine(v, 151, 50, 11)->GetPeriodData(0, 1, 2, nullptr), Money(100));
    EXPECT_EQ(OutLine(v, 151, 50, 12)->GetPeriodData(0, 1, 2, nullptr), Money(1));
}

// ---- values worked back from totals -----------------------------------------------------------

namespace {

// A cumulative line (group 11) of the income-statement outputs; the income
// statement of a period counts as reported when its revenue is set.
struct TotalsVariant {
    // V has to stay declared before Line: members are initialised in order of declaration, and
    // Line is looked up in V.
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
        // The total is reused as the revenue. Reporting 0 therefore leaves the income statement
        // empty, and the tests use that to mark a period as not reported.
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
    // The first expectations depend on this default mode, so it is asserted and not set.
    ASSERT_EQ(project->GetPerPeriod(), fvFORM2AVERAGE); // the default of a fact variant
    // Q2 and Q3 share the 300 since Q1.
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(150));
    // Quarter 4 follows a reported quarter, so nothing has to be spread: 600 - 400 = 200. For
    // quarter 3 the 300 gained since quarter 1 is halved, as two quarters share it.
    EXPECT_EQ(t.Line->GetPeriodData(0, 3, 4, nullptr), Money(200)); // Q3 reported: the plain difference
    project->SetPerPeriod(fvAVERAGE);
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(150));
    // Per period the difference of the totals stands.
    project->SetPerPeriod(fvPERPERIOD);
    // Quarter 2 holds a total of 0, so the plain difference for quarter 3 is the whole 400.
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(400));
    // While the variant is written its own periods count, whatever the view.
    project->SetStoring(true);
    // The view is still per period, yet the result is the averaged 150, so what gets saved does
    // not depend on the view the user has chosen.
    EXPECT_EQ(t.Line->GetPeriodData(0, 2, 3, nullptr), Money(150));
    project->SetStoring(false);
    // A range from 1 January is the total itself.
    project->SetPerPeriod(fvAVERAGE);
    // A range that starts at period 0, dated 1 January, needs no averaging, because the total
    // already counts from that day.
    EXPECT_EQ(t.Line->GetPeriodData(0, 0, 3, nullptr), Money(400));
}

TEST_F(FinOutItemsTest, AveragesOfATotalWhoseYearStartsBeforeTheFirstPeriod)
{
    World.Add(World.Fact, 11, 2000);
    // 0 = 1.4.2012 (Q1), 1 = 1.7 (Q2), 2 = 1.10 (Q3): nothing reported before Q3.
    TotalsVariant q(World, ttQUARTER, EncodeDate(2012, 7, 1), EncodeDate(2012, 10, 1));
    q.Report(2, 900);
    // The first quarter lies before the first period of the variant but still belongs to the year,
    // so 900 is divided by three quarters and not by two.
    EXPECT_EQ(q.Line->GetPeriodData(0, 1, 2, nullptr), Money(300));
    // Months: 0 = 1.3.2012 (February), 1 = 1.4 (March), 2 = 1.5 (April); the
    // April total covers four months, January included.
    TotalsVariant m(World, ttMONTH, EncodeDate(2012, 4, 1), EncodeDate(2012, 5, 1));
    // The total of 400 is spread over January to April, four months of 100 each, although the
    // variant's own periods begin later.
    m.Report(2, 400);
    EXPECT_EQ(m.Line->GetPeriodData(0, 1, 2, nullptr), Money(100));
}

TEST_F(FinOutItemsTest, AMonthlyVariantLookedAtByQuartersFillsMissingMonths)
{
    World.Add(World.Fact, 11, 2000);
    // 1 = 1.2.2012 (January) .. 6 = 1.7.2012 (June).
    TotalsVariant t(World, ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2012, 7, 1));
    auto *project = t.V.Project;
    // The stored data stay monthly while the view moves in quarters, so one step covers three
    // periods and months may be missing inside it.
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
    // February is reported with 20. With June alone, 80 - 20 = 60 is spread over March to June, 15
    // a month, and three months give 45. With May and June, 60 - 20 = 40 is spread over March to
    // May, 13.3333 a month; May stands for April as well, and June adds its own 20.
    for (const Case &c : cases) {
        // Period 3, March, is left unreported in every case, so the first reported month of the
        // quarter has to share its gain with March.
        t.Report(2, 20);
        t.Report(4, c.April);
        t.Report(5, c.May);
        t.Report(6, c.June);
        EXPECT_EQ(t.Line->GetPeriodData(0, 3, 6, nullptr), Money(c.Expected)) << c.What;
    }
    // Only the first month of a quarter (April shares its 30 with March), and the first two.
    EXPECT_EQ(t.Line->GetPeriodData(0, 3, 4, nullptr), Money(15));
    // The last case left April and May reported. Clearing April leaves May alone with 40 to spread
    // over three months, and its 13.3333 is counted twice for the two months of the range.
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
    // This stored amount stays in the line when the income statement is cleared below. That the
    // final read still gives 0 shows that the empty check comes before the stored value.
    line->SetData(Money(10), 2, 0);
    EXPECT_FALSE(line->ZeroGainValue(2, 0));
    // Clears period 2 only, through the statement line itself; the output families are not told
    // about it.
    v.Line(105, 1, 2110)->ClearData(0, 2, 2);
    // The variant, the output families and their lines all ask the income statement.
    EXPECT_TRUE(v.Project->ZeroGainValue(2, 0));
    for (qint16 family : {108, 109})
        EXPECT_TRUE(v.Project->GetFamilies(family)->ZeroGainValue(2, 0)) << family;
    EXPECT_TRUE(line->ZeroGainValue(2, 0));
    EXPECT_EQ(line->GetPeriodData(0, 1, 2, nullptr), Currency());
}

TEST_F(FinOutItemsTest, LookUpMinimumMaximumAndMeanSkipPeriodsWithoutStatements)
{
    World.Add(World.Fact, 50, 7, 0, u"0_1150");
    StatementVariant v(World, TempRecipe());
    TFinLocalOutItem *line = OutLine(v, 151, 50, 7);
    ASSERT_NE(line, nullptr);
    // Period 1 holds neither a balance nor an income statement. The line
    // reads the balance in the variant's thousands.
    v.Line(104, 0, 1150)->SetFinData(0, 0, Money(3000));
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(2000));
    // Only periods 0 and 2 count, with 3 and 2 in thousands, so the minimum is 2, the maximum 3
    // and the mean 2.5. If period 1 counted as well, the minimum would be 0.
    EXPECT_EQ(line->GetMinLValue(0, 0, 2), Money(2));
    EXPECT_EQ(line->GetMaxLValue(0, 0, 2), Money(3));
    EXPECT_EQ(line->GetAverageLValue(0, 0, 2), Money(2.5));
    EXPECT_EQ(line->GetAverageLValue(0, 2, 2), Money(2)); // one period: not divided
    EXPECT_EQ(line->GetMinLValue(0, 1, 1), Currency());      // none present
    // Once reported, the period counts with its 0.
    v.Line(105, 1, 2110)->SetFinData(1, 0, Money(1));
    // A revenue of 1 is enough to make period 1 count, although the line itself is still 0 there.
    // The mean becomes (3 + 0 + 2) / 3 = 1.6667.
    EXPECT_EQ(line->GetMinLValue(0, 0, 2), Currency());
    EXPECT_EQ(line->GetAverageLValue(0, 0, 2), Money(1.6667));
}

TEST_F(FinOutItemsTest, YearValuesAreScaledToTwelveMonths)
{
    World.Add(World.Fact, 50, 7, 0, u"0_1150", {ffYearValue});
    World.Add(World.Fact, 50, 8, 0, u"0_1150");
    // Quarters: 0 = 1.1.2012, 1 = 1.4.2012, 2 = 1.7.2012.
    StatementVariant v(World, TempRecipe({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1),
                                        .To = EncodeDate(2012, 7, 1)}));
    TFinLocalOutItem *year = OutLine(v, 151, 50, 7);
    Currency value = Money(100);
    // The end period comes before the start period in the arguments. Three months are scaled by 12
    // / 3, so 100 becomes 400.
    year->CorrectYearValue(value, 1, 0); // three months
    EXPECT_EQ(value, Money(400));
    value = Money(100);
    // Period 9 does not exist, so the end becomes period 2 and six months are scaled by 12 / 6.
    // The value is set again before each call because the call changes it in place.
    year->CorrectYearValue(value, 9, 0); // the end lowered to the range: six months
    EXPECT_EQ(value, Money(200));
    value = Money(100);
    year->CorrectYearValue(value, 1, 1); // no months: unchanged
    EXPECT_EQ(value, Money(100));
    // The analysis view of averages annualises lines that ask for it.
    v.Project->SetPerPeriod(fvAVERAGE);
    // Both lines read the same source and differ only in the ffYearValue flag, so the 400 against
    // 100 over one quarter comes from that flag alone.
    for (auto [line, expected] : {std::pair{year, 400.0}, std::pair{OutLine(v, 151, 50, 8), 100.0}}) {
        value = Money(100);
        line->CorrectAnalyze(value, 2, 1);
        EXPECT_EQ(value, Money(expected)) << line->GetIdentNo();
    }
}

TEST_F(FinOutItemsTest, SourcesOfTheArgumentsAndWhetherTheyHoldData)
{
    struct Case {
        qint16 Ident;
        const char16_t *Args;
        // One bit for each kind of source the arguments lead to: the balance gives 0x1 and the
        // income statement 0x2, so a line that reads both has 0x3.
        int Bits;
        bool DataAtPeriod2; // 1150 and 2110 are set at period 2 only
    };
    const Case cases[] = {
        {201, u"0_1150", 0x1, true},
        {202, u"1_2110", 0x2, true},
        {203, u"5_10", 0x20, true},          // a small set without bits 0 and 1 asks the balance
        {204, u"1_2_7_0", 0x800, false},     // plan families: none of them here
        {205, u"90_1_1_0", 0x1000, true},
        {206, u"50_201", 0x1, true},         // a calculated line adds its own sources
        {207, u"250_1", 0x400, true},
        {208, u"0_1150 1_2110 50_204", 0x3, false}, // the walk for bits stops at bits 0 and 1
        {209, u"50_210", 0, true},           // lines naming each other end
        {210, u"50_209", 0, true},
        {211, u"", 0, true},
    };
    for (const Case &c : cases)
        World.Add(World.Fact, 50, c.Ident, 1, c.Args);
    StatementVariant v(World, TempRecipe());
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(5));
    v.Line(105, 1, 2110)->SetFinData(2, 0, Money(5));
    for (const Case &c : cases) {
        TFinLocalOutItem *line = OutLine(v, 151, 50, c.Ident);
        ASSERT_NE(line, nullptr) << c.Ident;
        EXPECT_EQ(line->CheckSourceItems(), c.Bits) << c.Ident;
        EXPECT_EQ(line->HasData(2), c.DataAtPeriod2) << c.Ident;
    }
    // The lines a formula reads, for the caller's list; fixed values are none.
    std::vector<TKvorObject *> lines{nullptr};
    // Info code 189 appends the lines that the formula names directly, in the order of its
    // arguments, and keeps what the list already holds, here a null entry.
    OutLine(v, 151, 50, 208)->GetInfo(&lines, 189, 2, 0);
    EXPECT_EQ(lines, (std::vector<TKvorObject *>{nullptr, v.Line(104, 0, 1150), v.Line(105, 1, 2110),
                                                 OutLine(v, 151, 50, 204)}));
    // With an empty destination the call still answers with the code, so a caller can ask whether
    // the request is supported without supplying a list.
    EXPECT_EQ(OutLine(v, 151, 50, 208)->GetInfo(TInfoDst(), 189, 2, 0), 189);
    // Period 1 holds no statements.
    EXPECT_FALSE(OutLine(v, 151, 50, 201)->HasData(1));
    EXPECT_FALSE(OutLine(v, 151, 50, 206)->HasData(1));
    EXPECT_TRUE(OutLine(v, 151, 50, 207)->HasData(1));
}

TEST_F(FinOutItemsTest, ALineChecksThatItsArgumentsCanExist)
{
    struct Case {
        qint16 Ident;
        const char16_t *Args;
        // The expected answer for each kind of activity, since the same argument may exist in one
        // kind of variant and be missing in another.
        bool Production, Service, Trade;
    };
    const Case cases[] = {
        {301, u"0_1150 7", true, true, true},
        {302, u"1_2_3_0", true, false, false},   // cost-price rows of production
        {303, u"1_2_7_0", true, true, true},
        {304, u"1_2_8_0", true, true, false},
        {305, u"1_4_49_0", true, true, false},
        {306, u"0_20005", false, false, false},  // a user line the balance lacks
        {307, u"10103_0_20006_0", false, false, false},
        {308, u"99_1", true, true, true},
        {309, u"99_2", true, true, true},        // tested through its own arguments
        {310, u"99_3", false, false, false},     // no such user indicator
    };
    for (const Case &c : cases)
        World.Add(World.Fact, 50, c.Ident, 1, c.Args);
    World.Add(World.Fact, 99, 1, 1, u"0_1150");
    World.Add(World.Fact, 99, 2, 1, u"0_1150 99_1");
    for (TCalcType kind : {etPRODUCTION, etSERVICE, etTRADE}) {
        StatementVariant v(World, TempRecipe({.Kind = kind, .Families = {"TFinLocalTempFactFamily",
                                                                        "TFinLocalKoeffsFactFamily"}}));
        for (const Case &c : cases) {
            // Picks the column that belongs to the kind of variant under test.
            const bool expected = kind == etPRODUCTION ? c.Production : kind == etSERVICE ? c.Service : c.Trade;
            EXPECT_EQ(OutLine(v, 151, 50, c.Ident)->CheckYourself(), expected) << int(kind) << " " << c.Ident;
        }
    }
}

TEST_F(FinOutItemsTest, DataRecordsOfCalculatedAndForecastLines)
{
    World.Add(World.Plan, 50, 7, 0, u"0_1150");
    World.Add(World.Fact, 10, 1000, 0, u"", {ffEconomy});
    World.Add(World.Fact, 10, 1200, 0, u"", {ffEconomy});
    StatementVariant v(World, TempRecipe({.IsFact = false, .ProjectType = ptPlan,
                                        .Families = {"TFinLocalTempFactFamily", "TFinLocalBalanceFactFamily"}}));
    TFinItemDataStruct record;
    // The record is prepared by the initialiser that belongs to its own type before any field is
    // set.
    KvorInitFinItemDataStruct(&record);
    // The record carries a date and not a period number; the lines find the period from it, here
    // period 2.
    record.Date = v.Project->GetDate(2);
    record.Values[0] = Money(42);
    record.Values[1] = Money(7);
    record.Values[2] = Money(8);
    // A calculated line answers its value over the period and clears the rest.
    TFinLocalOutItem *line = OutLine(v, 151, 50, 7);
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(9));
    // The 42 in the record is replaced by the calculated 9, and the two further amounts, 7 and 8,
    // are cleared so that old contents do not pass for an answer.
    line->AskData(&record);
    EXPECT_EQ(record.Values[0], Money(9));
    EXPECT_EQ(record.Values[1], Currency());
    EXPECT_EQ(record.Values[2], Currency());
    record.Values[0] = Money(42);
    // Assigning stores the first amount in the line itself, so 42 is then read back as its stored
    // value.
    line->AssignData(&record);
    EXPECT_EQ(line->GetFinData(2, 0), Money(42));
    record.Date = EncodeDate(2030, 1, 1); // outside the variant: nothing stored, 0 answered
    line->AssignData(&record);
    line->AskData(&record);
    EXPECT_EQ(record.Values[0], Currency());
    TItemDataStruct other;
    KvorInitItemDataStruct(&other);
    // A record prepared as the general item type is refused with an exception, so a caller cannot
    // pass the wrong structure unnoticed.
    EXPECT_THROW(line->AssignData(&other), EAssertionFailed);

    // A forecast line takes the first amount while in use, the second otherwise,
    // and answers its share and its value.
    auto *total = dynamic_cast<TFinPrognosItem *>(OutLine(v, 108, 10, 1000));
    auto *part = dynamic_cast<TFinPrognosItem *>(OutLine(v, 108, 10, 1200));
    ASSERT_NE(part, nullptr);
    // The forecast part needs a total at the same period, as its share is worked out from it: 50
    // of 200 gives 25000.
    total->SetData(Money(200), 2, 0);
    record.Date = v.Project->GetDate(2);
    record.Values[0] = Money(50);
    record.Values[1] = Money(60);
    part->AssignData(&record);
    EXPECT_EQ(part->GetFinData(2, 0), Money(60));
    // The in-use state is switched on only around this one assignment, which then takes the 50 and
    // not the 60. AskData below is called with the state off again.
    v.Project->SetInUse(true);
    part->AssignData(&record);
    v.Project->SetInUse(false);
    EXPECT_EQ(part->GetFinData(2, 0), Money(50));
    part->AskData(&record);
    EXPECT_EQ(record.Values[0], Money(25000));
    EXPECT_EQ(record.Values[1], Money(50));
    record.Date = EncodeDate(2030, 1, 1);
    // A forecast line raises an exception for a date outside the variant, whereas the calculated
    // line above just answers 0.
    EXPECT_THROW(part->AskData(&record), EAssertionFailed);
}

TEST_F(FinOutItemsTest, KindOfCalculationVariantsServedAliasAndValuesOverTheWindow)
{
    // The sale-only flag ties a line to one kind of activity, which the mode reports as
    // ictOneCalc; the same line without the flag serves all kinds.
    World.Add(World.Fact, 50, 1, 0, u"0_1150", {ffSaleOnly});
    World.Add(World.Fact, 50, 2, 0, u"0_1150");
    World.Add(World.Fact, 55, 3);
    World.Add(World.Fact, 99, 4, 0, u"", {ffCalc});                  // a fact user indicator
    World.Add(World.Fact, 99, 5, 0, u"", {ffCalc, ffPlanUserPok});   // a plan one
    World.Add(World.Fact, 99, 6);
    World.Add(World.Fact, 50, 7, 0, u"1_2110")->XSetName(u"1.2. Выручка"_s);
    StatementVariant v(World, {.Kind = etTRADE, .Families = {"TFinLocalTempFactFamily", "TFinLocalKoeffsFactFamily"}});
    StatementVariant simple(World, {.Kind = etSIMPLE, .Families = {"TFinLocalKoeffsFactFamily"}});
    EXPECT_EQ(OutLine(v, 151, 50, 1)->GetCalcTypeMode(), ictOneCalc);
    EXPECT_EQ(OutLine(v, 151, 50, 2)->GetCalcTypeMode(), ictAllCalcs);
    // Here no flag is involved: a line of group 55 answers ictOneCalc without one.
    EXPECT_EQ(OutLine(simple, 124, 55, 3)->GetCalcTypeMode(), ictOneCalc);
    // Reduces the set of modes to a pair, fact first and plan second, so that one comparison
    // covers both.
    auto modes = [](TFinLocalOutItem *Line) {
        const TPlanFactModes m = Line->GetPlanFactMode();
        return std::pair{m.Contains(pfFact), m.Contains(pfPlan)};
    };
    EXPECT_EQ(modes(OutLine(v, 124, 99, 4)), std::pair(true, false));
    EXPECT_EQ(modes(OutLine(v, 124, 99, 6)), std::pair(true, true));
    // This line is made by hand and linked to its catalogue entry with SetMaster, so the mode of a
    // plan indicator can be asked without a plan variant. The test deletes it afterwards.
    auto *plan = new TFinLocalOutItem(v.Project->GetFamilies(124));
    plan->SetMaster(World.Fact->FindItemWord(99, 5));
    EXPECT_EQ(modes(plan), std::pair(false, true));
    delete plan;

    TFinLocalOutItem *revenue = OutLine(v, 151, 50, 7);
    // The alias is the name without its leading number, so "1.2. " is dropped.
    EXPECT_EQ(revenue->XAlias(), u"Выручка"_s);
    // The window a..b: over 0..a, over a..b and their difference.
    const int a = v.Project->GetLookUpStartIndex();
    // The window may end after the last period, so its end is limited to the range before it is
    // used to store an amount.
    const int b = std::min(v.Project->GetLookUpStopIndex(), v.Project->GetRange());
    ASSERT_LT(a, b);
    v.Line(105, 1, 2110)->SetFinData(a, 0, Money(4000));
    v.Line(105, 1, 2110)->SetFinData(b, 0, Money(10000));
    // The first argument selects the column: 1 gives 4000 up to the window's start, 2 gives 10000
    // over the window, 3 gives 10000 - 4000 = 6000, and 4 lies beyond the known columns and gives
    // 0.
    EXPECT_EQ(revenue->GetDataPerPeriod(1, 0), Money(4000));
    EXPECT_EQ(revenue->GetDataPerPeriod(2, 0), Money(10000));
    EXPECT_EQ(revenue->GetDataPerPeriod(3, 0), Money(6000));
    EXPECT_EQ(revenue->GetDataPerPeriod(4, 0), Currency());
}
