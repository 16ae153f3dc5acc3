/*
 * Tests the single statement line: where its text, flags and formulas come from, how its values
 * are calculated and checked, and how they are copied, joined, shown and read from old files. A
 * line stores three columns for each period and takes the rest from its catalogue master in the
 * edition of that period. The usual course is to store values, mark the line with SetModify, which
 * also marks its dependants, and then let the family's Evaluate recalculate. Arguments are
 * resolved into lists shared by periods of one edition, and several tests delete lines to show
 * that those lists stay usable.
 */
#include "StatementFixtures.h"

#include "common/ItemFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"

#include "core/Exceptions.h"
#include "core/PrivateMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Builds a flag set from a braced list, because Include takes one flag at a time.
TFinFlags Flags(std::initializer_list<TFinFlagsSet> Members)
{
    TFinFlags flags;
    for (TFinFlagsSet m : Members)
        flags.Include(m);
    return flags;
}

// Yearly variant 2011..2013: period 0 is dated 1.1.2011 (edition 2007),
// period 1 1.1.2012 (2011), period 2 1.1.2013 and period 3 1.1.2014 (2013).
TEST(FinLocalInpItem, LinesComeFromTheCatalogueAndEvaluateTheirFormulas)
{
    StatementWorld world;
    StatementVariant v(world);
    // The range is the index of the last period, not their number: periods run from 0 to 3.
    ASSERT_EQ(v.Project->GetRange(), 3);
    ASSERT_EQ(v.Balance()->GetCount(), 4);
    ASSERT_EQ(v.Report()->GetCount(), 3);
    TFinLocalInpItem *total = v.Line(104, 0, 1100);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->GetName(), u"Итого по разделу I");
    EXPECT_EQ(total->GetMaster(), world.Line(0, 1100));
    // The ident belongs to the catalogue line, so a local line refuses to have it changed.
    EXPECT_THROW(total->SetIdentNo(1), EDataObjError);

    v.Line(104, 0, 1110)->SetFinData(1, 0, Money(100));
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(200.5));
    v.Line(104, 0, 1150)->SetFinData(1, 2, Money(7));
    // Marks spread along the dependants: from 1150 to the section total 1100 and from there to the
    // balance 1600.
    v.Line(104, 0, 1150)->SetModify();
    EXPECT_TRUE(total->GetModified());
    EXPECT_TRUE(v.Line(104, 0, 1600)->GetModified()) << "dependants of dependants are marked";
    v.Balance()->Evaluate(1, 3);
    EXPECT_EQ(total->GetFinData(1, 0), Money(300.5));
    EXPECT_EQ(total->GetFinData(1, 2), Money(7)) << "the third column from the 2011 balance sheet";
    EXPECT_EQ(v.Line(104, 0, 1600)->GetFinData(1, 0), Money(300.5));
    // A finished evaluation clears the marks of the lines and of the family.
    EXPECT_FALSE(total->GetModified());
    EXPECT_FALSE(v.Balance()->GetModified());

    // A period outside the range reads 0 on an input line; a column outside the three is an error.
    EXPECT_EQ(total->GetFinData(9, 0), Currency());
    EXPECT_THROW(total->GetFinData(1, 3), EAssertionFailed);
    EXPECT_THROW(total->SetFinData(9, 0, Money(1)), EAssertionFailed);
}

TEST(FinLocalInpItem, InputFormulas)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1110);
    auto args = [](std::initializer_list<double> Values) {
        TArgDefList list;
        for (double x : Values)
            list.emplace_back(Money(x));
        return list;
    };
    struct Case {
        int Formula;
        TArgDefList Args;
        double Expected;
    };
    // Worked cases: formula 1 adds; 2 takes the rest from the first, 10 - 2 - 3 = 5; 5 gives 10 +
    // 2 - 3 = 9. Formula 0 accepts a single argument. Too few arguments for 5, 11, 14 or 35, none
    // for 2, and an unknown number all give 0. Formula 17 multiplies and rounds to four decimals
    // after each step: 1.5 * 2.0001 = 3.00015 becomes 3.0002, times 3 is 9.0006, whereas rounding
    // once at the end would not reach that.
    const Case cases[] = {
        {0, args({4}), 4},          {0, args({4, 5}), 0},        {1, args({1, 2, 3.25}), 6.25},
        {2, args({10, 2, 3}), 5},   {2, args({}), 0},            {5, args({10}), 0},
        {5, args({10, 2, 3}), 9},   {11, args({10, 2}), 0},      {11, args({10, 2, 3, 4}), 5},
        {14, args({1, 2}), 0},      {14, args({10, 5, 2, 1}), 12}, {35, args({1, 2, 3}), 0},
        {35, args({10, 5, 2, 1, 1}), 11},
        {17, args({1.5, 2.0001, 3}), 9.0006}, {17, args({0.0003, 0.5}), 0.0002},
        {99, args({1, 2}), 0},
    };
    // The calculator is called directly with ready arguments, so neither the catalogue's formulas
    // nor the marks play a part.
    for (const Case &c : cases)
        EXPECT_EQ(line->SuperCalculator(0, 1, &c.Args, c.Formula), Money(c.Expected)) << c.Formula;
}

// A product beyond the fixed-point range is an invalid operation: 0.
TEST(FinLocalInpItem, AnOverflowingFormulaGivesZero)
{
    StatementWorld world;
    world.AddLine({0, 1700, u"Произведение", "C", 1700});
    world.Formula(0, 1700, 0, 17, u"0_1110 0_1150");
    StatementVariant v(world);
    TFinLocalInpItem *product = v.Line(104, 0, 1700);
    // 3e9 * 4e9 = 1.2e19, while a 64-bit value with four decimals ends near 9.2e14.
    v.Line(104, 0, 1110)->SetFinData(1, 0, Money(3e9));
    v.Line(104, 0, 1150)->SetFinData(1, 0, Money(4e9));
    v.Line(104, 0, 1110)->SetFinData(2, 0, Money(3));
    v.Line(104, 0, 1150)->SetFinData(2, 0, Money(4));
    // A stored 1 makes sure that the 0 read later was written by the evaluation.
    product->SetFinData(1, 0, Money(1));
    product->SetModify();
    v.Balance()->Evaluate(1, 2);
    EXPECT_EQ(product->GetFinData(1, 0), Currency());
    // The overflow of period 1 does not stop the run: period 2 still gets 3 * 4 = 12.
    EXPECT_EQ(product->GetFinData(2, 0), Money(12));
}

TEST(FinLocalInpItem, CheckToleratesAThousandthOfAUnit)
{
    StatementWorld world;
    world.Formula(0, 1600, 1, 1, u"0_1110 0_1150");
    StatementVariant v(world);
    v.Line(104, 0, 1110)->SetFinData(2, 1, Money(100));
    v.Line(104, 0, 1150)->SetFinData(2, 1, Money(200));
    TFinLocalInpItem *balance = v.Line(104, 0, 1600);
    struct Case {
        double Stored, Expected;
    };
    // Check gives the stored value less the calculated 300. Differences of 0.0008 and of exactly
    // -0.001 count as none; 0.002 and -0.1 are returned in full with their sign.
    for (const Case &c : {Case{300.0008, 0}, Case{299.999, 0}, Case{300.002, 0.002}, Case{299.9, -0.1}}) {
        balance->SetFinData(2, 1, Money(c.Stored));
        EXPECT_EQ(balance->Check(2, 1), Money(c.Expected)) << c.Stored;
    }
    EXPECT_EQ(v.Line(104, 0, 1110)->Check(2, 1), Currency()) << "no check list";
}

// In a fact variant of mixed activity, own-family arguments of groups
// 100..200 (product data that such a variant lacks) are dropped, except for
// lines of groups 33, 34 and 43.
class AnyGroupFamily : public TFinLocalInFamily
{
    KVOR_OBJECT_CLASS(AnyGroupFamily)

public:
    // Puts lines of groups 1, 33 and 150 into one family, so that the argument 150_10 belongs to
    // the same family as the lines that use it.
    explicit AnyGroupFamily(TKvorHostObject *AOwner) : TFinLocalInFamily(AOwner)
    {
        FIdentNo = 150;
        for (qint16 group : {1, 33, 150})
            CreateItems(QStringLiteral("TFinLocalInpItem"), kFinInputCatalogueNo, group);
    }
    // Looks among its own lines alone. The statement families send a request for a group they do
    // not hold to another family, which would take group 1 out of this test.
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override
    {
        return TFamily::FindItemWord(AGroupNo, AIdentNo);
    }
};
KVOR_DEFINE_OBJECT_CLASS(AnyGroupFamily, TFinLocalInFamily)

TEST(FinLocalBaseItem, FactVariantsOfMixedActivityDropProductDataArguments)
{
    RegisterKvorClass(&AnyGroupFamily::ClassInfo);
    StatementWorld world;
    world.AddLine({150, 10, u"Данные о продукции", "E", 0});
    world.AddLine({1, 2300, u"Прибыль", "C", 2300});
    world.AddLine({33, 10, u"Показатель", "C", 0});
    // Both lines get the same two arguments, so a difference in the count comes from the line's
    // group or the variant and not from the formula.
    world.Formula(1, 2300, 0, 1, u"150_10 1_2110");
    world.Formula(33, 10, 0, 1, u"150_10 1_2110");
    // Builds a fresh variant for each combination and gives the number of arguments left in period
    // 1, or -1 if the line itself was not made, which an empty list could not be confused with.
    auto argumentCount = [&](TCalcType Kind, bool IsFact, qint16 Group, qint16 Ident) {
        StatementVariantRecipe recipe;
        recipe.Kind = Kind;
        recipe.IsFact = IsFact;
        recipe.ProjectType = IsFact ? ptFact : ptPlan;
        StatementVariant v(world, recipe);
        auto *family = new AnyGroupFamily(v.Project);
        // This family joins after the variant is built, so its formula texts are resolved into
        // arguments by a call of its own.
        family->Parse();
        auto *line = dynamic_cast<TFinLocalBaseItem *>(family->FindItemWord(Group, Ident));
        return line ? int(line->XGetImportList(1)->size()) : -1;
    };
    // Only this combination loses 150_10: a fact variant, mixed activity and a line of group 1.
    // Changing any one of the three in the next cases keeps both arguments.
    EXPECT_EQ(argumentCount(etNONE, true, 1, 2300), 1);
    EXPECT_EQ(argumentCount(etNONE, true, 33, 10), 2);
    EXPECT_EQ(argumentCount(etPRODUCTION, true, 1, 2300), 2);
    EXPECT_EQ(argumentCount(etNONE, false, 1, 2300), 2);
}

TEST(FinLocalBaseItem, ArgumentsOfOtherFamiliesAndChecksResolveByTheirOwnRules)
{
    StatementWorld world;
    // The input catalogue number names the family of the argument's group in
    // a calculation, but not in a check.
    world.AddLine({0, 1800, u"Проверка", "C", 1800});
    world.Formula(0, 1800, 0, 1, u"10103_1_2110_0 10104_1_2120_0 1_2110");
    world.Formula(0, 1800, 1, 1, u"10103_1_2110_0 10105_1_2120_0");
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1800);
    const TArgDefList *calc = line->XGetImportList(1);
    ASSERT_EQ(calc->size(), 3u);
    EXPECT_EQ((*calc)[0].Item, v.Line(105, 1, 2110));
    EXPECT_EQ((*calc)[1].Item, v.Line(105, 1, 2120)) << "family 104 looks group 1 up in 105";
    EXPECT_EQ((*calc)[2].Item, v.Line(105, 1, 2110)) << "so does the own family";
    const auto &dependants = v.Line(105, 1, 2110)->GlobalExportList();
    EXPECT_NE(std::find(dependants.begin(), dependants.end(), line), dependants.end());
    EXPECT_EQ(v.Line(105, 1, 2120)->GlobalExportList().size(), 1u) << "only the own family's arguments register";
    const TArgDefList *check = line->XGetCheckList(1);
    // In the check the argument with the catalogue number is left out altogether and keeps no
    // place, so 2120 comes first.
    ASSERT_EQ(check->size(), 1u);
    EXPECT_EQ((*check)[0].Item, v.Line(105, 1, 2120));
}

// A line of another family is not among the line's own arguments, yet its
// going away leaves no argument naming it: the argument reads nothing, in the
// calculation and in the check, and the others keep their places.
TEST(FinLocalBaseItem, AnArgumentOfAnotherFamilyThatGoesAwayReadsNothing)
{
    StatementWorld world;
    world.AddLine({0, 1800, u"Проверка", "C", 1800});
    world.Formula(0, 1800, 0, 1, u"10103_1_2110_0 10104_1_2120_0 1_2110");
    world.Formula(0, 1800, 1, 1, u"10103_1_2110_0 10105_1_2120_0");
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1800);
    TFinLocalInpItem *revenue = v.Line(105, 1, 2110);
    TFinLocalInpItem *gone = v.Line(105, 1, 2120);
    revenue->SetFinData(1, 0, Money(30));
    gone->SetFinData(1, 0, Money(12));
    line->SetModify();
    v.Balance()->Evaluate(1, 1);
    // Revenue counts twice, as the first and the third argument: 30 + 12 + 30 = 72.
    ASSERT_EQ(line->GetFinData(1, 0), Money(30 + 12 + 30));
    // The check reads 2120 of family 105 only.
    ASSERT_EQ(line->Check(1, 0), Money(72 - 12));

    // The line is deleted while the lists of a line in another family still name it, although that
    // line is not among its registered dependants.
    delete gone;
    const TArgDefList *calc = line->XGetImportList(1);
    ASSERT_EQ(calc->size(), 3u);
    EXPECT_EQ((*calc)[0].Item.Get(), revenue);
    // The entry stays and its reference reads null, so the third argument is still the third.
    EXPECT_EQ((*calc)[1].Item.Get(), nullptr);
    EXPECT_EQ((*calc)[2].Item.Get(), revenue);
    ASSERT_EQ(line->XGetCheckList(1)->size(), 1u);
    EXPECT_EQ((*line->XGetCheckList(1))[0].Item.Get(), nullptr);

    // Marked again so that Evaluate recalculates the line: without 2120 the sum is 60, and the
    // check, whose only argument is gone, compares it with 0.
    line->SetModify();
    v.Balance()->Evaluate(1, 1);
    EXPECT_EQ(line->GetFinData(1, 0), Money(30 + 30));
    EXPECT_EQ(line->Check(1, 0), Money(60 - 0));
    // The variant evaluates and checks as a whole without the line.
    v.Project->SetInUse(true);
    v.Project->EvaluateAll();
    v.Project->SetInUse(false);
    EXPECT_EQ(line->GetFinData(1, 0), Money(60));
}

// Periods of one edition share one argument list; a line of the own family
// that goes away leaves every list that named it, in every period, with that
// argument cleared in its place, and the periods still share.
TEST(FinLocalBaseItem, ALineThatGoesAwayIsClearedInPlaceInTheArgumentListOfEveryPeriod)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *total = v.Line(104, 0, 1100);
    TFinLocalInpItem *gone = v.Line(104, 0, 1150);
    const int range = v.Project->GetRange();
    // Finds the position of a line in the list of one period, or -1 where that edition's formula
    // does not name it.
    const auto placeOf = [&](int P, const TKvorObject *Line) {
        const TArgDefList *list = total->XGetImportList(P);
        const auto at = std::find_if(list->begin(), list->end(), [Line](const TArgDef &a) { return a.Item == Line; });
        return at == list->end() ? -1 : int(at - list->begin());
    };
    std::vector<size_t> sizes;
    std::vector<int> places;
    for (int p = 0; p <= range; ++p) {
        // Sizes and positions are recorded before the deletion, as afterwards the cleared entry
        // can no longer be found by its line.
        sizes.push_back(total->XGetImportList(p)->size());
        places.push_back(placeOf(p, gone));
    }
    ASSERT_GE(places[1], 0);
    // The pointers are compared, not the contents: both periods use one and the same list object.
    ASSERT_EQ(total->XGetImportList(2), total->XGetImportList(3)) << "periods 2 and 3 are of the 2013 edition";

    delete gone;
    for (int p = 0; p <= range; ++p) {
        const TArgDefList *list = total->XGetImportList(p);
        // An unchanged size shows that the entry was cleared and not removed, which would have
        // moved the later ones.
        ASSERT_EQ(list->size(), sizes[size_t(p)]) << p;
        if (places[size_t(p)] >= 0)
            EXPECT_EQ((*list)[size_t(places[size_t(p)])].Item.Get(), nullptr) << p;
    }
    // Clearing must not give each period a copy of its own, so the two pointers are still equal.
    EXPECT_EQ(total->XGetImportList(2), total->XGetImportList(3));
    // A period past the range has no list at all, which is different from an empty one; callers
    // have to expect null.
    EXPECT_EQ(total->XGetImportList(range + 1), nullptr);

    v.Line(104, 0, 1110)->SetFinData(1, 0, Money(40));
    v.Line(104, 0, 1110)->SetFinData(3, 0, Money(7));
    v.Line(104, 0, 1110)->SetModify();
    v.Balance()->Evaluate(1, range);
    EXPECT_EQ(total->GetFinData(1, 0), Money(40));
    EXPECT_EQ(total->GetFinData(3, 0), Money(7));
}

// An argument's place carries its meaning: the gross profit is its first
// argument less the others. The revenue going away (a line of the same
// family) leaves 0 less the cost of sales, not the cost of sales moved up
// into the revenue's place.
TEST(FinLocalBaseItem, AnArgumentOfTheOwnFamilyThatGoesAwayKeepsTheOthersInTheirPlaces)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *profit = v.Line(105, 1, 2100);
    TFinLocalInpItem *revenue = v.Line(105, 1, 2110);
    TFinLocalInpItem *cost = v.Line(105, 1, 2120);
    revenue->SetFinData(1, 0, Money(50));
    cost->SetFinData(1, 0, Money(12));
    cost->SetModify();
    v.Project->GetFamilies(105)->Evaluate(1, 1);
    // Formula 2 at work: revenue 50 less cost 12 is 38.
    ASSERT_EQ(profit->GetFinData(1, 0), Money(50 - 12));

    delete revenue;
    const TArgDefList *args = profit->XGetImportList(1);
    ASSERT_EQ(args->size(), 2u);
    EXPECT_EQ((*args)[0].Item.Get(), nullptr);
    EXPECT_EQ((*args)[1].Item.Get(), cost);
    // The cost changes from 12 to 13, so the new result cannot be a leftover of the first
    // evaluation.
    cost->SetFinData(1, 0, Money(13));
    cost->SetModify();
    v.Project->GetFamilies(105)->Evaluate(1, 1);
    // The empty first place reads 0, giving -13. If the cost had moved up, the profit would be
    // +13.
    EXPECT_EQ(profit->GetFinData(1, 0), Money(0 - 13));
}

TEST(FinLocalInpItem, CodeTexts)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1110);
    TFinGlobalInpItem *master = world.Line(0, 1110);
    struct Case {
        qint32 Code;
        bool NoCode;
        const char *Text;
    };
    // A code of two digits is padded to three, 12 to "012", but 5 stays "5". A fifth digit follows
    // a point: 21101 becomes "2110.1". The ffNoCode flag, a zero and a negative code all give an
    // empty text.
    for (const Case &c : {Case{5, false, "5"}, Case{12, false, "012"}, Case{1230, false, "1230"},
                          Case{21101, false, "2110.1"}, Case{1230, true, ""}, Case{0, false, ""},
                          Case{-4, false, ""}}) {
        master->XSetCode(e2013, c.Code);
        master->XSetFlags(e2013, c.NoCode ? Flags({ffEdit, ffNoCode}) : Flags({ffEdit}));
        // Filled beforehand, so an empty answer must really have been written by the query.
        QString text = QStringLiteral("мусор");
        EXPECT_EQ(line->GetInfo(&text, 187, 2, 0), 187);
        EXPECT_EQ(text, QString::fromLatin1(c.Text)) << c.Code;
    }
    master->XSetCode(e2013, 5);
    QString earlier;
    // Period 1 belongs to the 2011 edition, so the changes made to the 2013 edition do not reach
    // it.
    line->GetInfo(&earlier, 187, 1, 0);
    EXPECT_EQ(earlier, u"1110") << "the edition of 2011 keeps its code";
}

TEST(FinLocalInpItem, InformationCodesOfKindScaleAndFlags)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *cost = v.Line(105, 1, 2120);
    world.Line(1, 2120)->XSetFlags(e2011, Flags({ffEdit, ffRashod}));
    cost->SetFinData(1, 0, Money(5000));
    int kind = 0;
    cost->GetInfo(&kind, 191, 1, 0);
    // The ffRashod flag makes the line one of kind 2; the revenue line without it is of kind 1.
    EXPECT_EQ(kind, 2);
    v.Line(105, 1, 2110)->GetInfo(&kind, 191, 1, 0);
    EXPECT_EQ(kind, 1);
    Currency shown;
    cost->GetInfo(&shown, 197, 1, 0);
    // Query 197 divides by the display scale, 5000 / 1000 = 5, and leaves the stored value alone,
    // as the later reading of 5000 shows.
    EXPECT_EQ(shown, Money(5)) << "thousands of the display scale";
    world.Line(1, 2120)->XSetFlags(e2011, Flags({ffEdit, ffKoeff}));
    cost->GetInfo(&shown, 197, 1, 0);
    EXPECT_EQ(shown, Money(5000)) << "coefficients are never scaled";
}

TEST(FinLocalInpItem, ResultLinesSwitchBetweenCalculatedAndEnteredByTheFamily)
{
    StatementWorld world;
    world.AddLine({1, 1900, u"Чистая прибыль", "C", 190});
    StatementVariant v(world);
    TFinLocalInpItem *result = v.Line(105, 1, 1900);
    // The flags are worked out when they are read: switching this property of the family changes
    // the next answer without rebuilding the line. Exactly one of ffEdit and ffCalc is set in each
    // state.
    v.Report()->ResultLinesComputed = false;
    EXPECT_TRUE(result->XGetFlags(1).Contains(ffEdit));
    EXPECT_FALSE(result->XGetFlags(1).Contains(ffCalc));
    v.Report()->ResultLinesComputed = true;
    EXPECT_TRUE(result->XGetFlags(1).Contains(ffCalc));
    EXPECT_FALSE(result->XGetFlags(1).Contains(ffEdit));
}

TEST(FinLocalBaseItem, ACycleOfDependantsIsMarkedOnceAndEnds)
{
    StatementWorld world;
    world.AddLine({0, 1300, u"А", "C", 1300});
    world.AddLine({0, 1310, u"Б", "C", 1310});
    world.Formula(0, 1300, 0, 1, u"0_1310");
    world.Formula(0, 1310, 0, 1, u"0_1300");
    StatementVariant v(world);
    TFinLocalInpItem *a = v.Line(104, 0, 1300);
    TFinLocalInpItem *b = v.Line(104, 0, 1310);
    // Each line is the only dependant of the other, so a walk along the dependants comes back to
    // where it began.
    ASSERT_EQ(a->GlobalExportList(), std::vector<TFinLocalBaseItem *>{b});
    ASSERT_EQ(b->GlobalExportList(), std::vector<TFinLocalBaseItem *>{a});
    // Clears the marks first, so that those seen later come from SetModify. This call also has to
    // end although neither line can be calculated before the other.
    v.Balance()->Evaluate(0, 3);
    EXPECT_FALSE(a->GetModified());
    a->SetModify();
    EXPECT_TRUE(a->GetModified());
    EXPECT_TRUE(b->GetModified());
    v.Balance()->Evaluate(0, 3);
    EXPECT_FALSE(a->GetModified());
    EXPECT_FALSE(b->GetModified());
    // Nothing of the walk stays behind: marking from the other end works again.
    b->SetModify();
    EXPECT_TRUE(a->GetModified());
}

TEST(FinLocalInpItem, DataRecordsCarryTheEditionAndAskForConversions)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1150);
    line->SetFinData(2, 0, Money(1));
    line->SetFinData(2, 1, Money(2));
    line->SetFinData(2, 2, Money(3));
    TFinItemDataStruct record;
    KvorInitFinItemDataStruct(&record);
    // The date picks the period: that of period 2 is 1.1.2013, which also determines the 2013
    // edition in the answer.
    record.Date = v.Project->GetDate(2);
    // AskData has to overwrite this 99 with the stored 3.
    record.Values[2] = Money(99);
    line->AskData(&record);
    EXPECT_EQ(record.Key, 1150);
    EXPECT_EQ(record.EditionDate, Edition(e2013));
    EXPECT_EQ(record.Values[0], Money(1));
    EXPECT_EQ(record.Values[2], Money(3));

    // Values of the 2007 forms stored into the 2013 edition: the family is
    // told the edition index from which on it converts.
    record.EditionDate = Edition(e2007);
    record.Values[0] = Money(10);
    line->AssignData(&record);
    EXPECT_EQ(line->GetFinData(2, 0), Money(10));
    // The values are stored first as they are; the family then gets one message, because the
    // record's edition is older than that of the period.
    ASSERT_EQ(v.Balance()->Received.size(), 1u);
    EXPECT_EQ(v.Balance()->Received[0].LParam, e2013);
    record.EditionDate = Edition(e2013);
    line->AssignData(&record);
    EXPECT_EQ(v.Balance()->Received.size(), 1u) << "same edition: no conversion";

    TFinItemDataStruct outside;
    KvorInitFinItemDataStruct(&outside);
    outside.Date = EncodeDate(2011, 6, 1);
    line->AskData(&outside);
    // 1 June 2011 starts no period, so the values are 0, but the edition in force on that date is
    // still answered.
    EXPECT_EQ(outside.EditionDate, Edition(e2011));
    EXPECT_EQ(outside.Values[0], Currency()) << "not a period of the variant";
    TDataItemCreateStruct wrong;
    // A record of another type is refused, since it has no fields for values and editions.
    EXPECT_THROW(line->AskData(&wrong), EAssertionFailed);
}

TEST(FinLocalInpItem, CopyingBetweenPeriodsAndColumns)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1110);
    line->SetFinData(1, 0, Money(4));
    // The arguments are the column, the source period and the destination period.
    line->CopyData(0, 1, 3);
    EXPECT_EQ(line->GetFinData(3, 0), Money(4));
    line->CopyColToCol(0, 2, 1, 3);
    // The value moves one period on: column 0 of period 1 lands in column 2 of period 2. Column 2
    // of period 1 therefore stays 0.
    EXPECT_EQ(line->GetFinData(2, 2), Money(4));
    EXPECT_EQ(line->GetFinData(1, 2), Currency());
    line->CopyAnyColToAnyCol(0, 1, 1, 3);
    EXPECT_EQ(line->GetFinData(3, 1), Money(4));
    // Column 5 does not exist. Here it is passed over without an error, unlike in GetFinData and
    // SetFinData, which assert.
    line->CopyData(5, 1, 3);
    line->ClearData(0, 2, 3);
    EXPECT_EQ(line->GetFinData(2, 0), Currency());
    // Clearing ran over periods 2 to 3 of column 0, so period 1 keeps its 4.
    EXPECT_EQ(line->GetFinData(1, 0), Money(4));
    v.Balance()->ClearAllData(0, 3);
    EXPECT_EQ(line->GetFinData(1, 0), Currency());
    // Clearing the family's data also marks its lines, so that what depends on them is calculated
    // again.
    EXPECT_TRUE(line->GetModified());
}

// Joining variants (union variants) copies the entered values of the
// periods both variants have into the destination line and marks it.
TEST(FinLocalInpItem, JoinCopiesEnteredValuesOfCommonPeriods)
{
    StatementWorld world;
    StatementVariant source(world);
    // This variant starts two years later, so the same dates have other period numbers in it.
    StatementVariant dest(world, {.From = EncodeDate(2013, 1, 1), .To = EncodeDate(2015, 1, 1)});
    source.Line(104, 0, 1110)->SetFinData(2, 1, Money(6));
    source.Line(104, 0, 1110)->SetFinData(3, 0, Money(9));
    TJoinStruct join;
    join.Dest = dest.Line(104, 0, 1110);
    source.Line(104, 0, 1110)->JoinTo(&join);
    // Periods are matched by date and not by index, and the column is kept.
    EXPECT_EQ(dest.Line(104, 0, 1110)->GetFinData(1, 1), Money(6)) << "1.1.2013 is period 2 there, 1 here";
    EXPECT_EQ(dest.Line(104, 0, 1110)->GetFinData(2, 0), Money(9));
    EXPECT_TRUE(dest.Line(104, 0, 1110)->GetModified());
    join.Dest = dest.Line(104, 0, 1100);
    source.Line(104, 0, 1100)->SetFinData(3, 0, Money(1));
    source.Line(104, 0, 1100)->JoinTo(&join);
    // The total is calculated from its own arguments in the destination, so the source's value of
    // 1 is not carried over.
    EXPECT_EQ(dest.Line(104, 0, 1100)->GetFinData(2, 0), Currency()) << "calculated lines are not joined";
}

// Formula 92 gives the value one year earlier. A cumulative amount (ffUseRaschet)
// needs the date of its start; a start before period 0 has none: 0.
TEST(FinLocalInpItem, FormulaNinetyTwoAndAStartBeforePeriodZero)
{
    StatementWorld world;
    world.AddLine({1, 2400, u"Выручка прошлого года", "C", 2400});
    world.AddLine({1, 2410, u"Выручка прошлого года нарастающим итогом", "C", 2410});
    world.Line(1, 2410)->XSetFlags(e1996, Flags({ffCalc, ffUseRaschet}));
    world.Formula(1, 2400, 0, 92, u"1_2110");
    world.Formula(1, 2410, 0, 92, u"1_2110");
    StatementVariant v(world);
    TFinLocalInpItem *revenue = v.Line(105, 1, 2110);
    revenue->SetFinData(1, 0, Money(10));
    // Column 1 holds the figure of the previous year, which serves when no earlier period can give
    // it.
    revenue->SetFinData(1, 1, Money(8));
    revenue->SetFinData(2, 0, Money(20));
    revenue->SetModify();
    v.Report()->Evaluate(1, 3);

    TFinLocalInpItem *plain = v.Line(105, 1, 2400);
    EXPECT_EQ(plain->GetFinData(1, 0), Money(8)) << "the first year takes the previous-year column";
    // From the second year on the value comes from column 0 one period back: 10 for period 2, 20
    // for period 3.
    EXPECT_EQ(plain->GetFinData(2, 0), Money(10));
    EXPECT_EQ(plain->GetFinData(3, 0), Money(20));
    TFinLocalInpItem *cumulative = v.Line(105, 1, 2410);
    EXPECT_EQ(cumulative->GetFinData(1, 0), Currency());
    EXPECT_EQ(cumulative->GetFinData(2, 0), Currency());

    // From period 1 on the amount of periods 1..3 adds the year starts in between.
    revenue->SetFinData(3, 0, Money(30));
    // The line that asks decides: for a cumulative one periods 2 and 3 are added, 20 + 30 = 50,
    // without the 10 of the starting period 1; for a plain one the last period alone counts, 30.
    EXPECT_EQ(revenue->GetPeriodData(0, 1, 3, static_cast<TKvorObject *>(cumulative)), Money(50));
    EXPECT_EQ(revenue->GetPeriodData(0, 1, 3, static_cast<TKvorObject *>(plain)), Money(30));
}

// The analysis view: the base value carries the currency factor once, as the
// value does; bases that name no period leave the value as it is.
TEST(FinLocalBaseItem, AnalysisViewScalesValueAndBaseOnce)
{
    StatementWorld world;
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1110);
    v.Project->SetLookUpScaleValue(1000);
    // This period is the base for btFirst; the check after it guards the index before it is used
    // to store a value.
    const int first = v.Project->GetLookUpStartIndex();
    ASSERT_GE(first, 0);
    line->SetFinData(first, 0, Money(2000));
    line->SetFinData(3, 0, Money(5000));

    v.Project->SetAnalysisType({atAbsDifference, btFirst});
    // CorrectAnalyze changes the passed copy and not the stored figure, so the value is fetched
    // again before each view.
    Currency value = line->GetFinData(3, 0);
    line->CorrectAnalyze(value, 3, 0);
    // (5000 - 2000) / 1000 = 3. Had the base missed the factor, the result would be 5 - 2000.
    EXPECT_EQ(value, Money(3));

    v.Project->SetAnalysisType({atIndex, btFirst});
    value = line->GetFinData(3, 0);
    line->CorrectAnalyze(value, 3, 0);
    // 5000 / 2000 = 2.5: the factor stands on both sides and cancels out.
    EXPECT_EQ(value, Money(2.5));

    v.Project->SetAnalysisType({atRelDifference, btFirst});
    value = line->GetFinData(3, 0);
    line->CorrectAnalyze(value, 3, 0);
    // (5000 - 2000) / 2000 = 1.5, shown as 150 percent.
    EXPECT_EQ(value, Money(150)) << "percent with four decimals";

    for (TAnlBasic basis : {btNone, btFixed, btBegYear}) {
        v.Project->SetAnalysisType({atAbsDifference, basis});
        value = line->GetFinData(3, 0);
        line->CorrectAnalyze(value, 3, 0);
        // With no base period nothing is subtracted, and the scale alone turns 5000 into 5.
        EXPECT_EQ(value, Money(5)) << int(basis);
    }

    // An index beyond the fixed-point range is an invalid operation: 0.
    line->SetFinData(first, 0, Money(0.1));
    // 9e14 still fits the fixed-point type, but divided by 0.1 it gives 9e15, which is past the
    // limit near 9.2e14.
    line->SetFinData(3, 0, Money(9e14));
    v.Project->SetAnalysisType({atIndex, btFirst});
    value = line->GetFinData(3, 0);
    line->CorrectAnalyze(value, 3, 0);
    EXPECT_EQ(value, Currency());
}

// Files up to version 30 kept two values per period: they fill columns 0 and
// 1. Up to version 31 the additional balance data (group 4) stood in column 1.
TEST(FinLocalInpItem, OldFilesFillTheirColumns)
{
    StatementWorld world;
    world.AddLine({4, 9100, u"Справочно", "E", 9100});
    StatementVariant v(world);
    TFinLocalInpItem *line = v.Line(104, 0, 1110);
    auto *additional = new TFinLocalInpItem(v.Balance());
    additional->SetMaster(world.Line(4, 9100));
    auto read = [](TKvorItem *Item, qint32 Version, const QByteArray &Bytes) {
        // The guard makes the reader take the stream for one of the given version, for as long as
        // this call lasts.
        const TStreamFormatVersionGuard version(Version);
        TMemoryStream stream(Bytes);
        Item->LoadHeadFromStream(stream);
        // Ending exactly at the end shows that no field was missed or read twice for this version.
        EXPECT_EQ(stream.Position(), stream.Size()) << Version;
    };
    // Writes the periods of the first field, then those of the next. Each number tells its origin:
    // First + field * 10 + period, so 112 is field 1, period 2 of the block that starts at 100.
    auto values = [](TBytes &Bytes, int Fields, qint64 First) {
        for (int f = 0; f < Fields; ++f)
            for (int p = 0; p <= 3; ++p)
                Bytes.Raw64(First + f * 10 + p);
        return Bytes.Bytes();
    };
    TBytes v30;
    // After the item head a version 30 record gives the number of its fields, 2 here; the version
    // 26 record below goes straight on to the values.
    v30.ItemHead(0, 1110, 0, 0, 1, 0).Int(2);
    read(line, 30, values(v30, 2, 100));
    EXPECT_EQ(line->GetFinData(2, 0).Raw(), 102);
    EXPECT_EQ(line->GetFinData(2, 1).Raw(), 112);
    // The file has no third field, so column 2 reads 0.
    EXPECT_EQ(line->GetFinData(2, 2).Raw(), 0);
    TBytes v26;
    v26.ItemHead(0, 1110, 0, 0, 1, 0);
    read(line, 26, values(v26, 2, 200));
    // The same line is read a second time, and the new figures replace those of the version 30
    // record: 200 + 10 + 3 = 213.
    EXPECT_EQ(line->GetFinData(3, 1).Raw(), 213);
    TBytes v31;
    v31.ItemHead(4, 9100, 0, 0, 1, 0).Int(3);
    read(additional, 31, values(v31, 3, 300));
    // Field 1 of the file goes to column 0, column 1 becomes 0 and field 2 stays in column 2. The
    // 301 of field 0 appears in none of the three.
    EXPECT_EQ(additional->GetFinData(1, 0).Raw(), 311);
    EXPECT_EQ(additional->GetFinData(1, 1).Raw(), 0);
    EXPECT_EQ(additional->GetFinData(1, 2).Raw(), 321);
}

} // namespace
