/*
 * Checks the balance input families, fact and plan, by entering lines of family 104, evaluating
 * and comparing the errors and warnings by code, period, line and full text. Column 0 of a period
 * holds its own date, and columns 1 and 2 the two preceding year ends, so one figure can be
 * entered in several periods and must agree between them. Later tests feed the family a hand-built
 * stream in an old format, convert records between form editions, and run the plan's forecast,
 * which depends on two further families and on the order of evaluation. Amounts are entered in
 * thousands and stored in full units.
 */
#include "InputFamilyFixtures.h"

#include "core/FamilyEvaluation.h"
#include "core/StreamFormat.h"
#include "statements/FinInputChecks.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A line of the fixed-assets (25) or investment (26) family: one value per
// data kind, the same in every period (in thousands).
class PlanSourceLine : public TKvorItem
{
    KVOR_OBJECT_CLASS(PlanSourceLine)

public:
    explicit PlanSourceLine(TKvorHostObject *AOwner, qint16 Group = 0, qint16 Ident = 0) : TKvorItem(AOwner, 1)
    {
        FGroupNo = Group;
        FIdentNo = Ident;
    }
    // Keyed by the data kind that GetData receives as J. The lookup uses operator[], so a kind
    // that was not set is added as 0 and reads as zero.
    std::map<int, double> Kinds;
    void GetData(Currency &AData, int, int J) override { AData = Currency::FromDouble(Kinds[J] * 1000); }
};
KVOR_DEFINE_OBJECT_CLASS(PlanSourceLine, TKvorItem)

// Yearly: period 1 is dated 1.1.2014 (the balance at 31.12.2013).
TEST(FinBalanceInputFamily, AssetsAndLiabilitiesMayDifferByATenthOfAThousandthOfTheDisplayUnit)
{
    InputWorld world;
    struct Case {
        double Assets, Liabilities;
        int Code;
        QString Difference;
    } cases[] = {
        {1000.0, 1000.0010, 0, {}},
        {1000.0010, 1000.0, 0, {}},
        {1000.0, 1000.0011, 12153, u"0,0011"_s},
        {1000.0011, 1000.0, 12151, u"0,0011"_s},
        {1000.0, 1250.5, 12153, u"250,5000"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Liabilities);
        InputVariant v(world);
        v.Set(104, 0, 1110, 1, 0, c.Assets);
        v.Set(104, 0, 1300, 1, 0, c.Liabilities);
        v.Evaluate();
        std::vector<Problem> errors = Problems(v.Family(104)->ErrorList());
        if (c.Code == 0) {
            // gtest evaluates the streamed text only when the expectation fails, so front() is not
            // reached on an empty list.
            EXPECT_TRUE(errors.empty()) << errors.front().Text.toStdString();
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].Code, c.Code);
        EXPECT_EQ(errors[0].Period, 1);
        // The error concerns the totals, so it carries no line number.
        EXPECT_EQ(errors[0].Ident, 0);
        const QString side = c.Code == 12151 ? u"Баланс (форма №1) на 31.12.2013 не сходится. Актив больше пассива"_s
                                             : u"Баланс (ф.№1) на 31.12.2013 не сходится. Пассив больше актива"_s;
        // The currency ends with its own stop, which ends the sentence too.
        const QString currency = ScaledCurrencyText(v.Project);
        ASSERT_TRUE(currency.endsWith(u'.'));
        EXPECT_EQ(errors[0].Text, side + u" на "_s + c.Difference + u" "_s + currency);
    }
}

TEST(FinBalanceInputFamily, ABalanceAt31March2011NamesTheTwoPreviousYearEnds)
{
    InputWorld world;
    InputVariant v(world, {.TimeType = ttQUARTER, .From = EncodeDate(2011, 1, 1), .To = EncodeDate(2012, 1, 1)});
    // The balance at 31.03.2011 is the period dated the day after, 1.4.2011.
    const int r = v.Project->IndexOfDate(EncodeDate(2011, 4, 1));
    ASSERT_GE(r, 0);
    // Column 1 is the end of 2010 and column 2 the end of 2009. The different amounts keep the two
    // entries apart, and column 0 stays empty.
    v.Set(104, 0, 1110, r, 1, -3);
    v.Set(104, 0, 1110, r, 2, -5);
    v.Evaluate();
    const TErrorList *errors = v.Family(104)->ErrorList();
    std::vector<Problem> negative = WithCode(errors, 12061);
    ASSERT_EQ(negative.size(), 2u);
    const QString head = u"Занесено отрицательное значение по строке 1110 (\"Нематериальные активы\") на 31.03.2011. "
                         u"Проверьте правильность заполнения баланса (формы №1) в колонке «На 31 декабря "_s;
    EXPECT_EQ(negative[0].Text, head + u"2010 г.») ."_s);
    EXPECT_EQ(negative[1].Text, head + u"2009 г.») ."_s);
    // The totals name the columns the same way.
    std::vector<Problem> totals = WithCode(errors, 12153);
    // A negative asset against empty liabilities leaves the liabilities larger: 0 against -3 and 0
    // against -5. Column 0 is zero on both sides and balances, so two errors remain.
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_TRUE(totals[0].Text.contains(u"на 31.03.2011 (колонка «На 31 декабря 2010 г.») не сходится"_s));
    EXPECT_TRUE(totals[1].Text.contains(u"на 31.03.2011 (колонка «На 31 декабря 2009 г.») не сходится"_s));
}

// The same entries in a fact and in a plan balance: a negative value at
// periods 0 and 2 and a year-begin value that differs from the year-end.
TEST(FinBalanceInputFamily, APlanChecksItsOpeningBalanceOnlyAndNeverTheYearBegin)
{
    InputWorld world;
    for (bool fact : {true, false}) {
        SCOPED_TRACE(fact);
        // Both families answer to number 104, so the entries and lookups below are the same for
        // fact and plan.
        InputVariant v(world, {.IsFact = fact,
                               .ProjectType = fact ? ptFact : ptPlan,
                               .Families = {fact ? u"TFinBalanceInputFamily"_s : u"TFinPlanBalanceInputFamily"_s}});
        v.Set(104, 0, 1150, 0, 0, -1);
        v.Set(104, 0, 1150, 2, 0, -1);
        // Column 1 of period 2 repeats the year end that period 1 holds in column 0. 90 against
        // 100 is the mismatch behind warning 21001.
        v.Set(104, 0, 1110, 1, 0, 100);
        v.Set(104, 0, 1110, 2, 1, 90);
        v.Evaluate();
        TFamily *balance = v.Family(104);
        if (fact) {
            // The fact reports both negative entries, at periods 0 and 2.
            EXPECT_EQ(WithCode(balance->ErrorList(), 12061).size(), 2u);
            ASSERT_EQ(WithCode(balance->WarningList(), 21001).size(), 1u);
            EXPECT_EQ(WithCode(balance->WarningList(), 21001)[0].Text,
                      u"Проверьте заполнение данных по по статье \"Нематериальные активы\" на 31.12.2014 (см. "
                      u"\"Баланс (форма №1), На 31 декабря 2013 г.\"). Возможно, допущена ошибка (значение "
                      u"показателя отличается от указанного в балансе на 31.12.2013) или была проведена переоценка "
                      u"(корректировка) величины, отражаемой в данной статье."_s);
            continue;
        }
        // The plan uses a code of its own, 12071, and reports period 0 only; the same -1 at period
        // 2 goes unreported.
        std::vector<Problem> negative = WithCode(balance->ErrorList(), 12071);
        ASSERT_EQ(negative.size(), 1u);
        EXPECT_EQ(negative[0].Period, 0);
        EXPECT_EQ(negative[0].Text, u"Занесено отрицательное значение по строке 1150 (\"Основные средства\"). "
                                    u"Проверьте правильность заполнения исходного баланса (формы №1)."_s);
        EXPECT_TRUE(WithCode(balance->WarningList(), 21001).empty());
        for (const Problem &p : Problems(balance->ErrorList()))
            EXPECT_EQ(p.Period, 0) << p.Text.toStdString();
        ASSERT_EQ(WithCode(balance->ErrorList(), 11143).size(), 1u);
        EXPECT_TRUE(WithCode(balance->ErrorList(), 11143)[0].Text.startsWith(
            u"Исходный баланс не сходится. Пассив больше актива на 1,0000 "_s));
    }
}

TEST(FinBalanceInputFamily, AFirstOfJanuaryPeriodRechecksTheFollowingYearOnly)
{
    InputWorld world;
    InputVariant v(world, {.TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2015, 1, 1)});
    const int january2013 = v.Project->IndexOfDate(EncodeDate(2013, 1, 1));
    ASSERT_GT(january2013, 0);
    // Column 1 disagrees with column 0 in every period, so nothing but the choice of periods
    // limits which warnings CheckItem can raise.
    for (int p = 1; p <= v.Project->GetRange(); ++p) {
        v.Set(104, 0, 1110, p, 0, 100);
        v.Set(104, 0, 1110, p, 1, 90);
    }
    v.Evaluate();
    auto *balance = v.FamilyAs<TFinBalanceInputFamily>(104);
    // Evaluate has already filed these warnings; they are cleared so that the list shows what the
    // single CheckItem call adds.
    balance->ClearWarnings();
    balance->CheckItem(v.Line(104, 0, 1110), january2013);
    std::vector<int> periods;
    for (const Problem &p : WithCode(balance->WarningList(), 21001))
        periods.push_back(p.Period);
    const int j = january2013;
    // January 2013 holds the year end that the next four quarters, up to 1.1.2014, repeat in
    // column 1, so a change there affects exactly these four. The period's own column 1 also
    // differs, from January 2012, but is not rechecked by this call.
    EXPECT_EQ(periods, (std::vector<int>{j + 1, j + 2, j + 3, j + 4}));
}

// An edit evaluates the balance over the edited period only; what it finds
// must be what a full evaluation finds, once each.
TEST(FinBalanceInputFamily, EvaluatingOnePeriodLeavesTheFindingsOfAFullEvaluation)
{
    InputWorld world;
    InputVariant v(world, {.TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2015, 1, 1)});
    // The figures give both kinds of finding in many periods: 1110 differs from its year-begin
    // value of 90, and 1150 is negative in every third period.
    for (int p = 1; p <= v.Project->GetRange(); ++p) {
        v.Set(104, 0, 1110, p, 0, 100 + p);
        v.Set(104, 0, 1110, p, 1, 90);
        v.Set(104, 0, 1150, p, 0, p % 3 == 0 ? -1 : 1);
    }
    v.Evaluate();
    TFamily *balance = v.Family(104);
    auto findings = [&] {
        QStringList all;
        for (const TErrorList *list : {balance->ErrorList(), balance->WarningList()})
            for (const Problem &p : Problems(list))
                all << u"%1 %2 %3 %4"_s.arg(p.Code).arg(p.Period).arg(p.Ident).arg(p.Text);
        // Sorted because a partial evaluation may file the same findings in another order; only
        // the set and the number of each are compared.
        all.sort();
        return all;
    };
    const QStringList full = findings();
    // Guards against an empty comparison: with few findings, equal lists would prove little.
    ASSERT_GT(full.size(), 20);
    // removeDuplicates returns how many entries it removed and works on a copy here, so full keeps
    // its contents.
    EXPECT_EQ(QStringList(full).removeDuplicates(), 0);
    const int january = v.Project->IndexOfDate(EncodeDate(2014, 1, 1));
    // January is the source of the following quarters' year-begin comparisons, and the next period
    // only reads it. The second pass starts from the result of the first, so leftovers or losses
    // would add up.
    for (int p : {january, january + 1}) {
        // The line is marked as modified before each partial run, as an edit would leave it.
        v.Line(104, 0, 1110)->SetModify();
        balance->Evaluate(p, p);
        EXPECT_EQ(findings(), full) << p;
    }
}

TEST(FinBalanceInputFamily, AnExcessOfLine2390EqualToItsOwnValueIsOnlyAWarning)
{
    InputWorld world;
    struct Case {
        double Own, Component;
        bool Error;
    } cases[] = {{5, 0, false}, {5, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Component);
        InputVariant v(world);
        v.Project->SetBalanceViewType(balFull);
        v.Set(104, 0, 2390, 1, 0, c.Own);
        v.Set(104, 0, 2391, 1, 0, c.Component);
        v.Evaluate();
        TFamily *balance = v.Family(104);
        // Both outcomes share the code 12001, so the list that holds the finding is what tells
        // them apart.
        std::vector<Problem> errors = WithCode(balance->ErrorList(), 12001);
        std::vector<Problem> warnings = WithCode(balance->WarningList(), 12001);
        // Exactly one finding in the two lists together: the excess may not be reported as error
        // and warning at once.
        ASSERT_EQ(errors.size() + warnings.size(), 1u);
        EXPECT_EQ(errors.size(), c.Error ? 1u : 0u);
        const Problem &found = c.Error ? errors[0] : warnings[0];
        EXPECT_EQ(found.Ident, 2390);
        EXPECT_TRUE(found.Text.startsWith(u"Значение показателя по строке 2390 (\"Дебиторская задолженность\") на "
                                          u"31.12.2013 превышает суммарное значение входящих в нее статей на "_s +
                                          (c.Error ? u"4,000 "_s : u"5,000 "_s)))
            << found.Text.toStdString();
    }
    // The standard view reports no excess of that line.
    InputVariant standard(world);
    standard.Set(104, 0, 2390, 1, 0, 5);
    standard.Evaluate();
    EXPECT_TRUE(WithCode(standard.Family(104)->WarningList(), 12001).empty());
}

// Line 1230.1 (12301) holds its «из нее» buyers: exceeding them is no fault,
// falling short of them is, and the message names the line as the form does.
TEST(FinBalanceInputFamily, ALineAboveItsOfWhichPartIsNoFaultAndItsCodeReadsAsTheForm)
{
    InputWorld world;
    const struct {
        double Line, Buyers;
        bool Shortfall;
    } cases[] = {{100, 40, false}, {100, 140, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Buyers);
        InputVariant v(world);
        v.Project->SetBalanceViewType(balFull2011);
        v.Set(104, 0, 2300, 1, 0, c.Line);
        v.Set(104, 0, 2310, 1, 0, c.Buyers);
        v.Evaluate();
        TFamily *balance = v.Family(104);
        // 100 against 40 is an excess of 60, yet code 12001 must stay absent from both lists; only
        // 100 against 140 gives an error, under 12101.
        EXPECT_TRUE(WithCode(balance->ErrorList(), 12001).empty());
        EXPECT_TRUE(WithCode(balance->WarningList(), 12001).empty());
        const std::vector<Problem> shortfalls = WithCode(balance->ErrorList(), 12101);
        ASSERT_EQ(shortfalls.size(), c.Shortfall ? 1u : 0u);
        if (c.Shortfall)
            EXPECT_TRUE(shortfalls[0].Text.startsWith(u"Значение показателя по строке 1230.1 (\"Строка\") на 31.12.2013 "
                                                      u"не может быть меньше суммы входящих в нее статей"_s))
                << shortfalls[0].Text.toStdString();
    }
}

// A line short of its sub-line in a column of an earlier year's end is dated
// by that year's end, and the message points at that column of the form.
TEST(FinBalanceInputFamily, AShortfallInAYearEndColumnIsDatedByThatYearEnd)
{
    InputWorld world;
    const struct {
        int Column;
        QString Date, Tail;
    } cases[] = {
        {0, u"31.12.2013"_s, u"(см. \"Баланс (форма №1)\")."_s},
        {1, u"31.12.2012"_s, u"(см. \"Баланс (форма №1). На 31 декабря 2012 г.\")."_s},
        {2, u"31.12.2011"_s, u"(см. \"Баланс (форма №1). На 31 декабря 2011 г.\")."_s},
    };
    // The entries stay in period 1, dated 1.1.2014, and only the column moves: 0 is the end of
    // 2013, 1 the end of 2012, 2 the end of 2011. For column 0 the message names the form without
    // a column.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Column);
        InputVariant v(world);
        v.Project->SetBalanceViewType(balFull2011);
        v.Set(104, 0, 2300, 1, c.Column, 100);
        v.Set(104, 0, 2310, 1, c.Column, 140);
        v.Evaluate();
        const std::vector<Problem> shortfalls = WithCode(v.Family(104)->ErrorList(), 12101);
        ASSERT_EQ(shortfalls.size(), 1u);
        EXPECT_EQ(shortfalls[0].Text, u"Значение показателя по строке 1230.1 (\"Строка\") на %1 не может быть меньше "
                                      u"суммы входящих в нее статей %2"_s.arg(c.Date, c.Tail));
    }
}

TEST(FinBalanceInputFamily, TheWarningCountLeavesOutYearBeginWarningsWhileTheUserHidesThem)
{
    InputWorld world;
    InputVariant v(world);
    v.Set(104, 0, 1110, 1, 0, 100);
    v.Set(104, 0, 1110, 2, 1, 90);
    v.Evaluate();
    TFamily *balance = v.Family(104);
    // Taken before the hiding starts, as the base for the count below.
    const int all = balance->GetWarningCount();
    ASSERT_EQ(WithCode(balance->WarningList(), 21001).size(), 1u);
    HiddenPeriodChecks hidden(0x01);
    // Hiding changes the count alone. The warning itself stays in the list, so the two may differ
    // and neither can replace the other.
    EXPECT_EQ(balance->GetWarningCount(), all - 1);
    EXPECT_EQ(WithCode(balance->WarningList(), 21001).size(), 1u);
}

// A family tail of the oldest form: lines keyed by group and ident, two
// values per period without a count, and an old user line under 1150.
QByteArray OldBalanceTail(int Periods, int At, const std::vector<std::pair<qint16, double>> &Values)
{
    TBytes tail;
    // The count covers the given lines plus the one user line written after them: four values give
    // 5.
    tail.Int(int(Values.size()) + 1).Byte(1);
    for (const auto &[ident, thousands] : Values) {
        tail.Int(0).Int(ident).ItemHead(0, ident, 0, 0, 1, 0);
        // The values run field by field, with all periods of the first field before those of the
        // second. Only the first field at period At is nonzero; each line takes 2 * Periods
        // values, and a wrong Periods would shift everything after it.
        for (int f = 0; f < 2; ++f)
            for (int p = 0; p < Periods; ++p)
                tail.Raw64(f == 0 && p == At ? Currency::FromDouble(thousands * 1000).Raw() : 0);
    }
    // The user line carries its number, its name and the number of its standard line, 1150, which
    // is how it finds its parent after loading.
    tail.Int(0).Int(20001).Str(u"Здания"_s).Str(u"E"_s).Int(0).Int(1150).Str(u" "_s).Int(2).Int(1);
    for (int f = 0; f < 2; ++f)
        for (int p = 0; p < Periods; ++p)
            tail.Raw64(f == 0 && p == At ? Currency::FromInt(7000).Raw() : 0);
    return tail.Byte(0).Bytes();
}

TEST(FinBalanceInputFamily, AVersion5TailIsConvertedTo2000Then2004Then2011AndKeepsItsUserLines)
{
    InputWorld world;
    InputVariant v(world, {.From = EncodeDate(2010, 1, 1), .To = EncodeDate(2013, 1, 1)});
    const int r = v.Project->IndexOfDate(EncodeDate(2012, 1, 1));
    ASSERT_GT(r, 0);
    auto *balance = v.FamilyAs<TFinBalanceInputFamily>(104);
    // Period 0 is stored too, hence one more than the range.
    const int periods = v.Project->GetRange() + 1;
    {
        // The version applies to the load only; the block ends it before the converted values are
        // read.
        const TStreamFormatVersionGuard version(5);
        TMemoryStream stream(OldBalanceTail(periods, r, {{3100, 20}, {3200, 50}, {2300, 5}, {2400, 7}}));
        balance->LoadTailFromStream(stream);
        // The reader must use up the tail to the last byte, otherwise whatever follows it in a
        // stream would be misread.
        EXPECT_EQ(stream.Position(), stream.Size());
    }
    auto value = [&](qint16 Ident) { return v.Line(104, 0, Ident)->GetFinData(r, 0).ToDouble() / 1000; };
    // 2000: 3100 to 4650, 3200 to 4750; 2004: 4750 off 4700; 2011: 4700 less 4650, 2390 = 2300 + 2400.
    EXPECT_EQ(value(3100), 0);
    EXPECT_EQ(value(3200), 0);
    EXPECT_EQ(value(4650), 20);
    EXPECT_EQ(value(4750), 0);
    // 4750 receives 50 and is taken off 4700, giving -50; 4650 with its 20 is then taken off as
    // well, giving -70.
    EXPECT_EQ(value(4700), -70);
    // 2390 is the sum of 2300 and 2400: 5 + 7 = 12.
    EXPECT_EQ(value(2390), 12);
    // The old user line is a catalogue user line now, under its standard line.
    ASSERT_EQ(balance->BindList()->Count(), 1);
    TFinLocalInpItem *user = nullptr;
    // Loading gives the line a new number, so it is searched for by range instead of by its old
    // 20001.
    for (int k = 0; k < balance->GetCount(); ++k)
        if (auto *line = dynamic_cast<TFinLocalInpItem *>(balance->GetItems(k)); line && line->GetIdentNo() > 20000)
            user = line;
    ASSERT_NE(user, nullptr);
    EXPECT_GE(user->GetIdentNo(), kFirstUserLineIdent);
    EXPECT_EQ(user->InpMaster()->XGetName(e2004), u"Здания"_s);
    EXPECT_EQ(user->GetParent(), v.Line(104, 0, 1150));
    EXPECT_EQ(user->GetFinData(r, 0), Currency::FromInt(7000));
    // Info 660 of the project tells that old user lines were met during loading.
    bool oldUserLines = false;
    v.Project->GetInfo(&oldUserLines, 660, 0, 0);
    EXPECT_TRUE(oldUserLines);
}

TEST(FinBalanceInputFamily, ARecordOfTheFormerEditionAtA2011DateConvertsAtTheNextParse)
{
    InputWorld world;
    InputVariant v(world);
    auto *balance = v.FamilyAs<TFinBalanceInputFamily>(104);
    v.Set(104, 0, 2300, 1, 0, 5);
    v.Set(104, 0, 2400, 1, 0, 7);
    // The edition passed decides: e2007 leaves nothing pending, while e2011 marks the conversion
    // to the 2011 form as outstanding. The values are converted by Parse, which also clears the
    // mark.
    balance->Perform(VmConvertDataIndex, 0, e2007);
    EXPECT_FALSE(balance->Form2011Pending());
    balance->Perform(VmConvertDataIndex, 0, e2011);
    EXPECT_TRUE(balance->Form2011Pending());
    balance->Parse();
    EXPECT_FALSE(balance->Form2011Pending());
    EXPECT_EQ(v.Line(104, 0, 2390)->GetFinData(1, 0), Currency::FromInt(12000));
}

TEST(FinPlanBalanceInputFamily, FixedAssetsAreForecastOnlyWhenThePlanHoldsFixedAssetsAndInvestments)
{
    InputWorld world;
    InputVariant v(world, {.IsFact = false, .ProjectType = ptPlan, .Families = {u"TFinPlanBalanceInputFamily"_s}});
    auto *balance = v.FamilyAs<TFinPlanBalanceInputFamily>(104);
    // Neither family 25 nor family 26 exists yet, so there is nothing to forecast from.
    EXPECT_FALSE(balance->Forecasting());
    v.Set(104, 0, 1220, 0, 0, 500);
    auto *funds = new TTreeFamily(v.Project);
    funds->SetIdentNo(25);
    auto *assets = new PlanSourceLine(funds, 0x2000, 0);
    assets->Kinds = {{0, 100}, {6, 5}, {7, 2}};
    (new PlanSourceLine(funds, 0x2000, 900))->Kinds = {{0, 30}};
    auto *investments = new TTreeFamily(v.Project);
    investments->SetIdentNo(26);
    auto *root = new PlanSourceLine(investments, 0x1000, 0);
    auto *counted = new PlanSourceLine(investments, 0x1000, 1);
    counted->Kinds = {{13, 20}};
    // The flag marks the investment that counts. The one without it holds 1000, so including it by
    // mistake would show at once in the result.
    counted->SetFlags(0x40000, true);
    counted->SetParent(root);
    auto *other = new PlanSourceLine(investments, 0x1000, 2);
    other->Kinds = {{13, 1000}};
    other->SetParent(root);
    ASSERT_EQ(root->GetCount(), 2);
    funds->SetPriority(25);
    investments->SetPriority(20);
    // Parse comes after the two families are filled and given their priorities, and the family
    // reports that it is forecasting from then on.
    balance->Parse();
    ASSERT_TRUE(balance->Forecasting());
    // The forecast reads the fixed assets, evaluated after the balance: it
    // runs once they are, in the one evaluation of the variant.
    EXPECT_EQ(balance->GetLateSourcesPriority(), 25);
    EvaluateFamiliesFrom(v.Project, -1, 0, v.Project->GetRange());
    // Each year: less the fixed assets net of wear (70), plus investments
    // (20), less the cost of sales (5), plus the residual value (2).
    auto value = [&](int P) { return v.Line(104, 0, 1220)->GetFinData(P, 0).ToDouble() / 1000; };
    EXPECT_EQ(value(0), 500);
    // Each year changes the line by -70 + 20 - 5 + 2 = -53, so 500 becomes 447 and then 394. The
    // opening value at period 0 stays as entered.
    EXPECT_EQ(value(1), 447);
    EXPECT_EQ(value(2), 394);
}

TEST(FinBalanceInputFamily, ALineThatTheConversionNamesMustExist)
{
    StatementWorld world; // a few balance lines, no totals
    // Left unevaluated on purpose: evaluating with these few lines throws, as the last check
    // shows, and would end the test before the conversion is tried.
    InputVariant v(world, {.Evaluated = false});
    auto *balance = v.FamilyAs<TFinBalanceInputFamily>(104);
    EXPECT_THROW(balance->ConvertToForm2011(0, v.Project->GetRange()), EAssertionFailed);
    // A balance without totals is a catalogue fault as well.
    EXPECT_THROW(balance->Evaluate(0, v.Project->GetRange()), EAssertionFailed);
}

} // namespace
