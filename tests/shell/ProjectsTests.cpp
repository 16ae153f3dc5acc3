// The variant document in memory: dates and look-up window, families by
// number and priority, recalculation, messages and the close question.
#include "common/ProjectFixtures.h"

#include "core/PrivateMessages.h"

#include <gtest/gtest.h>

namespace {

class ProjectTest : public ::testing::Test
{
protected:
    TestFamilySets sets;
};

TEST_F(ProjectTest, PeriodDatesAndIndexesOfAMonthlyVariant)
{
    TestVariant v; // February 2012 .. January 2013: the base period and 12 months
    TProject &p = *v.Project;
    ASSERT_EQ(p.GetRange(), 12);
    EXPECT_EQ(p.DoGetDate(0), EncodeDate(2012, 1, 1));
    EXPECT_EQ(p.DoGetDate(12), EncodeDate(2013, 1, 1));
    // Beyond the list the dates go on period by period, both ways.
    EXPECT_EQ(p.DoGetDate(14), EncodeDate(2013, 3, 1));
    EXPECT_EQ(p.DoGetDate(-3), EncodeDate(2011, 10, 1));

    struct Case {
        TDateTime date;
        int index;
    } cases[] = {
        {EncodeDate(2012, 5, 1), 4},
        {EncodeDate(2013, 2, 1), 13},             // one period after the last
        {EncodeDate(2013, 2, 15), kProjectNone},  // after the last, inside a period
        {EncodeDate(2012, 5, 15), -1},            // inside the range, not a period date
        {EncodeDate(2012, 1, 1), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(p.IndexOfDate(c.date), c.index) << DateTimeToQDate(c.date).toString().toStdString();

    EXPECT_EQ(p.GetDateIndex(EncodeDate(2012, 5, 15)), 5);
    EXPECT_EQ(p.GetDateIndex(EncodeDate(2011, 12, 31)), -1);
    EXPECT_EQ(p.GetDateIndex(EncodeDate(2013, 1, 2)), -1);
}

TEST_F(ProjectTest, QuarterlyDatesExtrapolateByThreeMonths)
{
    TestVariant v({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)});
    TProject &p = *v.Project;
    ASSERT_EQ(p.GetRange(), 4);
    EXPECT_EQ(p.DoGetDate(p.GetRange() + 2), IncMonth(p.DoGetToTime(), 6));
}

TEST_F(ProjectTest, DateAfterTheEndOfAVariantWithoutAStepIsNotFound)
{
    // A time type without a month count never reaches a later date: the
    // answer is "none" at once instead of a search that never ends.
    for (TTimeType type : {ttNONE, ttCALENDAR}) {
        TestVariant v({.TimeType = type});
        EXPECT_EQ(v.Project->IndexOfDate(EncodeDate(2014, 1, 1)), kProjectNone) << int(type);
    }
}

TEST_F(ProjectTest, LastLookUpIndexReachesTheEndOfTheCalendarYear)
{
    TestVariant v({.From = EncodeDate(2012, 2, 1), .To = EncodeDate(2012, 6, 1)});
    TProject &p = *v.Project;
    ASSERT_EQ(p.GetRange(), 5);
    EXPECT_EQ(p.DoGetDate(p.MaxLookUpIndex()), EncodeDate(2013, 1, 1));
    EXPECT_EQ(p.MaxLookUpIndex(), 12);
}

TEST_F(ProjectTest, LookUpWindowStepAndRange)
{
    TestVariant v({.From = EncodeDate(2012, 2, 1), .To = EncodeDate(2014, 1, 1)});
    TProject &p = *v.Project;
    EXPECT_EQ(p.GetLookUpStartIndex(), 1);
    EXPECT_EQ(p.GetLookUpStopIndex(), 24);
    EXPECT_EQ(p.GetLookUpRange(), 24);
    p.SetLookUpTimeType(ttQUARTER);
    EXPECT_EQ(p.GetLookUpStep(), 3);
    EXPECT_EQ(p.GetLookUpRange(), 8); // 23 div 3 + 1
    p.SetLookUpTimeType(ttYEAR);
    EXPECT_EQ(p.GetLookUpStep(), 12);

    // Bounds before the first period are raised to it; the index follows the date.
    p.SetLookUpTimeType(ttMONTH);
    p.SetStartLookUp(EncodeDate(2000, 1, 1));
    EXPECT_EQ(p.StartLookUp(), p.DoGetFromTime());
    p.SetStartLookUp(EncodeDate(2012, 7, 1));
    EXPECT_EQ(p.GetLookUpStartIndex(), 6);
    // While storing, the window is the whole variant.
    p.SetStoring(true);
    EXPECT_EQ(p.GetLookUpRange(), 24);
    p.SetStoring(false);
}

TEST_F(ProjectTest, FamiliesAreFoundByNumberInPriorityOrder)
{
    TestVariant v;
    TProject &p = *v.Project;
    // A second section with number 104 but a later priority.
    auto *late = new TestExtraFamily(&p);
    late->SetIdentNo(104);
    late->SetPriority(200);
    p.SortFamilies();
    EXPECT_EQ(p.GetFamilies(104), v.Input());
    EXPECT_EQ(p.SearchObject(104, 0, 0), v.Input());
    EXPECT_EQ(p.GetItems(p.GetCount() - 1), late);

    TestMatrixItem *item = v.Input()->AddItem(5);
    EXPECT_EQ(p.SearchObject(104, 1, 5), item);
    EXPECT_EQ(p.SearchObject(104, 1, 6), nullptr);
    EXPECT_EQ(p.SearchObject(77, 0, 0), nullptr);

    // Family 21 is family 1 in a fact variant.
    late->SetIdentNo(1);
    new TestMatrixItem(late, 3, 4);
    EXPECT_NE(p.SearchObject(21, 3, 4), nullptr);
}

TEST_F(ProjectTest, ParseFailureNamesTheFamily)
{
    class BrokenFamily : public TTreeFamily
    {
    public:
        explicit BrokenFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = 77; }
        void Parse() override { throw Exception(QStringLiteral("нет строки 1")); }
    };
    TestVariant v;
    new BrokenFamily(v.Project);
    try {
        v.Project->ParseFamilies();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"TTreeFamily (ID = 77) parse error: \"нет строки 1\"");
    }
}

TEST_F(ProjectTest, RecalcProjectRefreshesTheFamiliesAfterTheChangedOne)
{
    TestVariant v;
    TProject &p = *v.Project;
    TestMatrixItem *a = v.Input()->AddItem(1);
    TestMatrixItem *b = v.Input()->AddItem(2);
    a->SetMatrix(3, 0, 10);
    b->SetMatrix(3, 0, 5);
    int recalculated = 0;
    ProjectHooks().Recalculated = [&](TProject *) { ++recalculated; };

    // Outside an in-use bracket an evaluation does nothing...
    p.Evaluate(0, p.GetRange());
    EXPECT_EQ(v.Value(108, 0, 1, 3), Currency());
    // ...the recalculation of a changed section runs the sections computed from it.
    p.RecalcProject(104, 0, p.GetRange());
    ProjectHooks().Recalculated = nullptr;
    EXPECT_EQ(v.Value(108, 0, 1, 3), Currency::FromDouble(15));
    EXPECT_EQ(recalculated, 1);
    EXPECT_FALSE(p.GetInUse());

    // Leaving the input-only mode recalculates through the same road and keeps the variant clean.
    const int before = v.Sum()->Evaluations;
    p.SetOnlyInput(true);
    p.SetOnlyInput(false);
    EXPECT_EQ(v.Sum()->Evaluations, before + 1);
    EXPECT_FALSE(p.GetDirty());
}

TEST_F(ProjectTest, PrivateMessages)
{
    TestVariant v;
    TProject &p = *v.Project;
    auto *other = new FakeFamily(&p, 9);
    // A modified family tells the others, not itself.
    p.Perform(VmFamilyModified, 104, intptr_t(v.Input()));
    ASSERT_EQ(other->Received.size(), 1u);
    EXPECT_EQ(other->Received[0].WParam, 104u);
    EXPECT_EQ(other->Received[0].LParam, 0);

    EXPECT_FALSE(p.GetShouldBeClosed());
    p.Perform(VmCloseProject, 0, 0);
    EXPECT_TRUE(p.GetShouldBeClosed());

    // Unknown messages go to the children until one answers.
    other->Answers[0xB150] = 42;
    EXPECT_EQ(p.Perform(0xB150, 0, 0), 42);
}

TEST_F(ProjectTest, CloseQuestion)
{
    struct Case {
        const char *name;
        bool dirty;
        bool readOnly;
        int answer;       // -1: no question expected
        int saveResult;   // -1: no hook; 0 fails; 1 saves; 2 raises
        bool canClose;
        bool dirtyAfter;
    } cases[] = {
        {"clean", false, false, -1, -1, true, false},
        {"read-only", true, true, -1, -1, true, true},
        {"cancel", true, false, mrCancel, 1, false, true},
        {"no", true, false, mrNo, 1, true, false},
        {"yes and saved", true, false, mrYes, 1, true, false},
        {"yes but the save failed", true, false, mrYes, 0, false, true},
        {"yes but the save raised", true, false, mrYes, 2, false, true},
        {"yes without a save command", true, false, mrYes, -1, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVariantRecipe recipe;
        TestVariant v(recipe);
        TProject &p = *v.Project;
        if (c.readOnly)
            p.SetProjectState({vstReadOnly}, true);
        p.SetDirty(c.dirty);
        ScriptedMessageService messages;
        if (c.answer >= 0)
            messages.Answer(c.answer);
        if (c.saveResult >= 0)
            ProjectHooks().SaveProject = [&](TProject *P) {
                if (c.saveResult == 2) {
                    P->SetVarNum(999);
                    throw Exception(QStringLiteral("Диск переполнен"));
                }
                if (c.saveResult == 1)
                    P->SetDirty(false);
                return c.saveResult == 1;
            };
        EXPECT_EQ(p.GetCanClose(), c.canClose);
        ProjectHooks().SaveProject = nullptr;
        EXPECT_EQ(p.GetDirty(), c.dirtyAfter);
        EXPECT_EQ(p.GetVarNum(), 12);
        if (c.answer < 0) {
            EXPECT_EQ(messages.Count(), 0);
        } else {
            ASSERT_GE(messages.Count(), 1);
            EXPECT_EQ(messages.Messages()[0].Text,
                      u"Вариант \"ООО \"Ромашка\": Отчёт 2012\" содержит несохраненные данные. Сохранить?");
        }
    }

    TestVariant storing;
    storing.Project->SetDirty(true);
    storing.Project->SetStoring(true);
    EXPECT_FALSE(storing.Project->GetCanClose());
    storing.Project->SetStoring(false);
}

} // namespace
