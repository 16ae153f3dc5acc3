/*
 * Exercises the entered lines of two simplified-kind families, income and expenses (127) and
 * property (128), through a variant built from a recipe. A typical test builds a world, then a
 * variant in it, fills lines through the helpers, runs the variant's evaluation and reads the
 * problem lists or the line values. Evaluation has to come after the amounts are set and before
 * the lists are read. Other tests call a line directly to check its formulas, joins between two
 * variants and copies between periods.
 */
#include "InputFamilyFixtures.h"

#include "statements/FinMonoStatements.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// With the defaults the periods are yearly: period 1 is 1.1.2014, period 2 is 1.1.2015 and period
// 3 is 1.1.2016. An amount at period 1 therefore describes the year 2013, which is the year the
// warning texts name.
InputVariantRecipe Simple(TTimeType TimeType = ttYEAR, TDateTime From = EncodeDate(2014, 1, 1),
                        TDateTime To = EncodeDate(2016, 1, 1))
{
    return {.TimeType = TimeType,
            .From = From,
            .To = To,
            .Kind = etSIMPLE,
            .Families = {u"TFinLocalIncomeAndExpensesInFamily"_s, u"TFinLocalPropertyInFamily"_s}};
}

// Only group 6 is looked up in family 127; any other group goes to 128. The cast gives null when
// the line is absent or of another class, and callers use the result unchecked.
TFinLocalInpMonoItem *Mono(InputVariant &V, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TFinLocalInpMonoItem *>(V.Project->SearchObject(Group == 6 ? 127 : 128, Group, Ident));
}

// Amounts are given in thousands and stored in units, so 30 becomes 30000. The line is also marked
// as modified, which a bare SetFinData call in the tests below leaves out.
void SetMono(InputVariant &V, qint16 Group, qint16 Ident, int Period, double Thousands)
{
    TFinLocalInpMonoItem *line = Mono(V, Group, Ident);
    line->SetFinData(Period, 0, Currency::FromDouble(Thousands * 1000));
    line->SetModify();
}

TEST(FinLocalInpMonoItem, PermanentUserLinesAreCreatedNotInUse)
{
    InputWorld world;
    InputVariant v(world, Simple());
    EXPECT_TRUE(Mono(v, 6, 1100)->InUse());
    EXPECT_FALSE(Mono(v, 6, 1200)->InUse());
    EXPECT_EQ(v.Family(127)->GetCount(), 6);
    EXPECT_EQ(v.Family(128)->GetCount(), 4);
    EXPECT_FALSE(Mono(v, 6, 1100)->IsUserItem());
}

TEST(FinLocalIncomeAndExpensesInFamily, TheOptionMakesTheTotalsCalculatedOrEntered)
{
    InputWorld world;
    InputVariant v(world, Simple());
    auto *family = v.FamilyAs<TFinLocalIncomeAndExpensesInFamily>(127);
    TFinLocalInpMonoItem *expenses = Mono(v, 6, 2000);
    EXPECT_TRUE(expenses->GetXFlags().Contains(ffEdit));
    EXPECT_FALSE(expenses->GetXFlags().Contains(ffCalc));
    const QString on = u"1"_s;
    family->SetInfo(&on, 401, 0, 0);
    EXPECT_TRUE(expenses->GetXFlags().Contains(ffCalc));
    EXPECT_FALSE(expenses->GetXFlags().Contains(ffEdit));
    SetMono(v, 6, 2010, 1, 30);
    SetMono(v, 6, 2020, 1, 5);
    v.Evaluate();
    EXPECT_EQ(expenses->GetFinData(1, 0), Currency::FromInt(35000));
    QString text;
    family->GetInfo(&text, 401, 0, 0);
    EXPECT_EQ(text, u"1"_s);
    // The option travels with the family's head.
    TMemoryStream stream;
    family->SaveHeadToStream(stream);
    InputVariant other(world, Simple());
    auto *copy = other.FamilyAs<TFinLocalIncomeAndExpensesInFamily>(127);
    // Writing leaves the stream at its end, so it is rewound before the second variant reads the
    // head.
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_TRUE(copy->TotalAutoCalc());
}

TEST(FinLocalIncomeAndExpensesInFamily, AnEnteredTotalIsComparedWithItsComponentsWhenOneIsInUse)
{
    InputWorld world;
    for (bool componentInUse : {true, false}) {
        SCOPED_TRACE(componentInUse);
        InputVariant v(world, Simple());
        if (!componentInUse)
            Mono(v, 6, 2010)->SetFlags(kMonoLineUnused, true);
        SetMono(v, 6, 2000, 1, 50);
        SetMono(v, 6, 2010, 1, 30);
        v.Evaluate();
        std::vector<Problem> warnings = WithCode(v.Family(127)->WarningList(), 11911);
        if (!componentInUse) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].Ident, 2000);
        EXPECT_EQ(warnings[0].Text, u"Проверьте заполнение данных по статье \"Расходы\" за 2013 г. (см. табл. "
                                    u"\"Доходы и расходы\").  Возможно, допущена ошибка (расходы не равны сумме "
                                    u"входящих статей)."_s);
    }
}

TEST(FinLocalIncomeAndExpensesInFamily, ACumulativeAmountMayNotFallWithinTheYear)
{
    InputWorld world;
    InputVariant v(world, Simple(ttQUARTER, EncodeDate(2014, 4, 1), EncodeDate(2015, 4, 1)));
    // Periods 1..5: 1.4, 1.7, 1.10.2014, 1.1 and 1.4.2015.
    const double income[] = {0, 10, 9.9989, 20, 30, 5};
    // Period 2 falls from 10000 to 9998.9, and this drop of 1.1 is enough for a warning. Period 5
    // falls from 30000 to 5000 without one, because the total starts again after 1 January 2015.
    for (int p = 1; p <= 5; ++p)
        SetMono(v, 6, 1100, p, income[p]);
    v.Evaluate();
    std::vector<Problem> warnings = WithCode(v.Family(127)->WarningList(), 11901);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Period, 2);
    EXPECT_EQ(warnings[0].Text, u"Проверьте заполнение данных по статье \"Доходы от реализации\" за 1-2-й кв. "
                                u"2014 г. (см. табл. \"Доходы и расходы\"). Возможно, допущена ошибка (значение "
                                u"показателя не должно быть меньше, чем в предыдущем периоде, так как данные "
                                u"представляются нарастающим итогом с начала года до отчетной даты)."_s)
        << warnings[0].Text.toStdString();
}

TEST(FinLocalPropertyInFamily, ATotalMayNotBeLessThanItsPart)
{
    InputWorld world;
    InputVariant v(world, Simple());
    SetMono(v, 7, 2400, 2, 10);
    SetMono(v, 7, 2440, 2, 12);
    SetMono(v, 7, 6200, 2, 10);
    SetMono(v, 7, 6280, 2, 10);
    v.Evaluate();
    std::vector<Problem> errors = Problems(v.Family(128)->ErrorList());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, 11921);
    EXPECT_EQ(errors[0].Ident, 2400);
    EXPECT_EQ(errors[0].Text, u"Значение показателя по строке \"Запасы\" на 01.01.2015 г. не может быть меньше суммы "
                              u"значений входящих в нее статей (см. табл. \"Имущество и источники финансирования\")."_s);
    EXPECT_FALSE(v.Project->ZeroBalanceValue(2, 0));
    EXPECT_TRUE(v.Project->ZeroBalanceValue(1, 0));
}

TEST(FinLocalInpMonoItem, FormulasRoundEveryStepAndGiveZeroForWhatTheyCannotCompute)
{
    InputWorld world;
    InputVariant v(world, Simple());
    TFinLocalInpMonoItem *line = Mono(v, 6, 1100);
    auto args = [](std::initializer_list<double> Values) {
        TArgDefList list;
        for (double value : Values)
            list.emplace_back(Currency::FromDouble(value));
        return list;
    };
    // Worked values: formula 4 gives (30 + 20) / 200 x 100 = 25, and 0 when the first argument is
    // 0. Formula 11 gives 1 + 2 - 4 - 8 = -9, and 0 with only two arguments. Formula 17
    // multiplies: 1.5 x 2 x 0.3333 = 0.9999.
    struct Case {
        int Formula;
        TArgDefList Args;
        double Result;
    } cases[] = {
        {0, args({7}), 7},
        {0, args({7, 8}), 0},
        {1, args({1, 2, 3}), 6},
        {2, args({10, 2, 3}), 5},
        {4, args({200, 30, 20}), 25},
        {4, args({0, 30}), 0},
        {4, args({3, 1}), 33.3333},
        {5, args({1, 2, 4}), -1},
        {11, args({1, 2, 4, 8}), -9},
        {11, args({1, 2}), 0},
        {14, args({1, 2, 4, 8}), -9},
        {17, args({1.5, 2, 0.3333}), 0.9999},
        {3, args({1, 2}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Formula);
        EXPECT_EQ(line->SuperCalculator(0, 1, &c.Args, c.Formula), Currency::FromDouble(c.Result));
    }
}

TEST(FinLocalInpMonoItem, AJoinCopiesWhatDiffersAndLeavesAnEqualTargetUnmarked)
{
    InputWorld world;
    InputVariant source(world, Simple());
    InputVariant target(world, Simple());
    SetMono(source, 6, 1100, 1, 10);
    SetMono(target, 6, 1100, 1, 10);
    // SetMono has marked the target as modified. The assertion after the evaluation makes sure the
    // mark is gone, otherwise the check after the join would prove nothing.
    target.Evaluate();
    TFinLocalInpMonoItem *to = Mono(target, 6, 1100);
    ASSERT_FALSE(to->GetModified());
    TJoinStruct join;
    join.Dest = to;
    Mono(source, 6, 1100)->JoinTo(&join);
    EXPECT_FALSE(to->GetModified());
    // Now the source differs at period 2, so the same join copies 4000 and marks the target.
    SetMono(source, 6, 1100, 2, 4);
    Mono(source, 6, 1100)->JoinTo(&join);
    EXPECT_TRUE(to->GetModified());
    EXPECT_EQ(to->GetFinData(2, 0), Currency::FromInt(4000));
}

TEST(FinLocalInpMonoItem, ColumnCopiesTakeTheSourcePeriodFirst)
{
    InputWorld world;
    InputVariant v(world, Simple());
    TFinLocalInpMonoItem *line = Mono(v, 6, 1100);
    line->SetFinData(1, 0, Currency::FromInt(5));
    line->CopyColToCol(0, 0, 1, 3);
    EXPECT_EQ(line->GetFinData(2, 0), Currency::FromInt(5));
    EXPECT_EQ(line->GetFinData(3, 0), Currency::FromInt(5));
    line->SetFinData(1, 0, Currency::FromInt(6));
    // This copy writes only the last period named: period 3 takes the new 6 while period 2 keeps
    // the 5 from the earlier copy, which had filled both.
    line->CopyAnyColToAnyCol(0, 0, 1, 3);
    EXPECT_EQ(line->GetFinData(2, 0), Currency::FromInt(5));
    EXPECT_EQ(line->GetFinData(3, 0), Currency::FromInt(6));
    EXPECT_EQ(line->GetFinData(-1, 0), Currency());
}

} // namespace
