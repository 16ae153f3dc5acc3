// The cash-flow family: the calendar of the form's layouts, the cash
// reconciliation, the stream of the family and the join into another variant.

#include "FlowFixtures.h"

#include "core/PrivateMessages.h"
#include "core/Streams.h"

#include <QFile>

#include <set>

// Runs the cash-flow family on small in-memory variants. A FlowWorld holds the global line list,
// and each FlowVariant built on it opens a project with the family. Tests put values in data rows
// found by ident, then read them back through the layout lines, or call Evaluate() and look at the
// errors and warnings it leaves. The world must outlive its variants, so it is declared first.
// Period p carries the date of the day after it ends: with From on 1 April 2012, period 1 is the
// first quarter.
TEST(FactFlowFamily, AQuarterlyVariantOf2010To2012ChangesLayoutAfterTheFourthQuarterOf2010)
{
    FlowWorld world;
    FlowVariant v(world, {.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2013, 1, 1)});
    int beg = 0, end = 0;
    // Period 1 is dated 1 April 2010 and period 4 is dated 1 January 2011, so period 4 is the
    // fourth quarter of 2010 and the last one of the older layout; the remaining eight quarters
    // take the newer one.
    v.Family->GetDates(kFlowLayout2000, beg, end);
    EXPECT_EQ(std::pair(beg, end), std::pair(1, 4));
    EXPECT_EQ(v.Project->GetDate(4), EncodeDate(2011, 1, 1));
    v.Family->GetDates(kFlowLayout2011, beg, end);
    EXPECT_EQ(std::pair(beg, end), std::pair(5, 12));
    EXPECT_EQ(v.Project->GetDate(5), EncodeDate(2011, 4, 1));
    // The calendar index is also the group number of the lines of that layout, which is why 16 and
    // 35 return below as the first argument of Line().
    EXPECT_EQ(v.Family->GetCalendarIndex(4), 16);
    EXPECT_EQ(v.Family->GetCalendarIndex(5), 35);
    // The net-flow row is shared: each period finds the line of its layout.
    auto *net = dynamic_cast<TDataFactFlowItem *>(v.Family->RootSt());
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->DefinitionItems(4), v.Line(16, 4200));
    EXPECT_EQ(net->DefinitionItems(5), v.Line(35, 4200));
    EXPECT_EQ(v.Line(16, 200)->DataMaster(), v.Line(35, 200)->DataMaster());

    // A variant that lies wholly inside one layout gets the lines of that layout only, and Line()
    // gives null for the other group.
    FlowVariant early(world, {.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 1, 1)});
    EXPECT_NE(early.Line(16, 4200), nullptr);
    EXPECT_EQ(early.Line(35, 4200), nullptr);
    FlowVariant late(world, {.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)});
    EXPECT_EQ(late.Line(16, 4200), nullptr);
    EXPECT_NE(late.Line(35, 4200), nullptr);
}

TEST(FactFlowFamily, TheBalanceLinesReadAndWriteTheirDataRows)
{
    FlowWorld world;
    FlowVariant v(world, {.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2014, 1, 1)});
    TCustomFactFlowItem *opening = v.Line(35, 100);
    TCustomFactFlowItem *closing = v.Line(35, 4300);
    ASSERT_EQ(opening->DataMaster(), v.Row(100));
    ASSERT_EQ(closing->DataMaster(), v.Row(4300));
    // A line has no store of its own here: what is set through it must turn up in its data row,
    // and what is in the row must be read back through it.
    closing->SetData(Money(12), 3, 0);
    EXPECT_EQ(v.Row(4300)->GetOneValue(3, 0), Money(12));
    Currency value;
    closing->GetData(value, 3, 100);
    EXPECT_EQ(value, Money(12));
    // Year to date, the opening balance is entered at a year's first quarter only.
    v.Row(100)->SetOneValue(1, 0, Money(5));
    // This goes straight into the row, past the line's rule, so the row holds 6 for period 2 while
    // the line must still answer 0.
    v.Row(100)->SetOneValue(2, 0, Money(6));
    opening->GetData(value, 1, 0);
    EXPECT_EQ(value, Money(5));
    opening->GetData(value, 2, 0);
    EXPECT_EQ(value, Money(0));
    EXPECT_TRUE(opening->GetCanEdit(1, 0));
    EXPECT_FALSE(opening->GetCanEdit(2, 0));
    // Period 5 is dated 1 April 2013, the first quarter of the next year, so the opening balance
    // can be entered again.
    EXPECT_TRUE(opening->GetCanEdit(5, 0));
}

TEST(FactFlowFamily, AVariantEndingBeforeTheFirstFormChecksNothing)
{
    FlowWorld world;
    FlowVariant v(world, {.From = EncodeDate(1999, 4, 1), .To = EncodeDate(2000, 1, 1)});
    // A first period one past the range means that no period is covered: with four quarters it is
    // 5, and a loop from it up to the range makes no step.
    EXPECT_EQ(v.Family->GetFirstPeriod(), v.Family->GetRange() + 1);
    // These figures would break the reconciliation if it ran: no opening balance plus 500 is not
    // -1.
    v.Row(4200)->SetOneValue(2, 0, Money(500));
    v.Row(4300)->SetOneValue(2, 0, Money(-1));
    v.Evaluate();
    EXPECT_EQ(v.Family->GetErrorCount(), 0);
    EXPECT_EQ(v.Family->GetWarningCount(), 0);
}

TEST(FactFlowFamily, TheClosingBalanceMustBeTheOpeningBalancePlusTheNetFlow)
{
    FlowWorld world;
    struct Case {
        double Closing;   // roubles; the variant shows thousands
        int Code;
        const char16_t *Amount;
    };
    // Opening 1,000,000 plus net flow 500,000 gives 1,500,000. A closing balance one rouble short
    // raises 11725 and one rouble over raises 11721; in thousands that rouble is 0,001, the
    // smallest step the text shows.
    for (const Case &c : {Case{1'499'999, 11725, u"0,001"}, Case{1'500'001, 11721, u"0,001"},
                          Case{1'500'000, 0, nullptr}}) {
        // Each case has a variant of its own, so no problem of an earlier case is counted.
        FlowVariant v(world);
        v.Row(100)->SetOneValue(1, 0, Money(1'000'000));
        v.Row(4200)->SetOneValue(1, 0, Money(500'000));
        v.Row(4300)->SetOneValue(1, 0, Money(c.Closing));
        v.Evaluate();
        const auto low = v.Errors(11725), high = v.Errors(11721);
        if (c.Code == 0) {
            EXPECT_TRUE(low.empty() && high.empty());
            continue;
        }
        const auto &found = c.Code == 11725 ? low : high;
        ASSERT_EQ(found.size(), 1u) << c.Code;
        // The two codes exclude each other: a gap is either short or over.
        EXPECT_TRUE((c.Code == 11725 ? high : low).empty());
        EXPECT_EQ(found[0].Period, 1);
        EXPECT_TRUE(found[0].Text.contains(QString::fromUtf16(c.Amount))) << qPrintable(found[0].Text);
        // Period 1 is dated 1 April 2012, but the message names the last day of the quarter.
        EXPECT_TRUE(found[0].Text.contains(u"31.03.2012"_s)) << qPrintable(found[0].Text);
    }
}

TEST(FactFlowFamily, TheOpeningBalanceOfAYearFollowsTheClosingBalanceBefore)
{
    FlowWorld world;
    FlowVariant v(world, {.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2014, 1, 1)});
    // The fourth quarter of 2012 closes with 300; 2013 opens with 290.
    v.Row(4200)->SetOneValue(4, 0, Money(300'000));
    v.Row(4300)->SetOneValue(4, 0, Money(300'000));
    // Within period 5 the figures agree, 290 + 10 = 300, so the only break is the step from the
    // closing 300 of period 4 to this opening balance.
    v.Row(100)->SetOneValue(5, 0, Money(290'000));
    v.Row(4200)->SetOneValue(5, 0, Money(10'000));
    v.Row(4300)->SetOneValue(5, 0, Money(300'000));
    v.Evaluate();
    const auto found = v.Errors(11731);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Period, 5);
    // Later quarters of a year are not compared in year-to-date mode.
    v.Row(100)->SetOneValue(6, 0, Money(1));
    v.Evaluate();
    // Still one error, the one of period 5: the second Evaluate() replaces the earlier results
    // instead of adding to them.
    EXPECT_EQ(v.Errors(11731).size(), 1u);
}

TEST(FactFlowFamily, AFamilyWithoutItsGlobalLineListIsAClearError)
{
    // With false the world has no global line list. The project is built step by step, so that the
    // creation of the family is the one call expected to throw.
    FlowWorld world(false);
    TProject project(world.Manager.get());
    TProjectCreateStruct record;
    KvorInitProjectCreateStruct(&record);
    record.PrjIsFact = BoolToWordBool(true);
    record.PrjTimeType = ttQUARTER;
    record.PrjFromTime = EncodeDate(2012, 4, 1);
    record.PrjToTime = EncodeDate(2013, 1, 1);
    record.PrjScaleValue = 1000;
    project.CreateParam(&record);
    project.Init(nullptr);
    try {
        project.CreateNewKvorObject(u"TFactInputFlowFamily"_s);
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "no error";
    } catch (const EDataObjError &e) {
        EXPECT_TRUE(e.Message().contains(u"10008"_s)) << qPrintable(e.Message());
    }
    // The failed creation must leave no half-made family behind in the project.
    EXPECT_EQ(project.GetFamilies(kFactFlowFamilyNo), nullptr);
}

TEST(FactFlowFamily, AListWithoutAnActivityRowFailsToOpenWithAMessage)
{
    FlowWorld world;
    // The row has to go before the variant is made, since the family takes its lines from this
    // list.
    delete world.List->FindItemWord(0, 1400);
    // Without .Parse the variant is left unopened, so the error comes from Open() inside the try
    // block and not from the constructor.
    FlowVariant v(world, {.Parse = false});
    try {
        v.Open();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"1400"_s)) << qPrintable(e.Message());
    }
}

TEST(FactFlowFamily, SavedAndReadBackItKeepsValuesTypeAndUserLines)
{
    FlowWorld world;
    TMemoryStream stream;
    {
        FlowVariant v(world);
        const QString perPeriod = u"P"_s;
        // Code 401 sets the data type. "P" is not the default, so finding it after reading shows
        // that it came from the stream. It is set before any value, because a change of type
        // converts the values already stored.
        v.Family->SetInfo(&perPeriod, 401, 0, 0);
        v.Row(200)->SetOneValue(3, 1, Money(12.5));
        auto *row = new TDataFactFlowItem(v.Family);
        TFlowItemCreateStruct r;
        r.ItemIdentNo = 16001;
        r.ItemName = u"Гранты"_s;
        row->CreateParam(&r);
        auto *line = new TInpFactFlowItem(v.Family);
        // The record is used again for the line: ident 16001 and the name stay, and the group
        // tells the line (35) from its data row.
        r.ItemGroupNo = 35;
        r.ItemParentGroupNo = 35;
        r.ItemParentIdentNo = 1200;
        r.ItemCode = 4113;
        line->CreateParam(&r);
        line->SetDataMaster(row);
        row->SetOneValue(2, 0, Money(3));
        // The qualified name calls the base version directly, past any override in the line's
        // class.
        v.Line(35, 200)->TCustomHeaderItem::SetEcoFlags(TEcoFlags{efDELETED}, true);
        v.Family->SaveToStream(stream);
    }
    FlowVariant v(world, {.Parse = false});
    // Saving leaves the position at the end, so the stream is rewound before it is read.
    stream.SetPosition(0);
    v.Family->LoadFromStream(stream);
    // Opening comes after loading, so it must keep the loaded rows, the user line among them, and
    // not replace them with the standard list.
    v.Open();
    EXPECT_EQ(v.Family->GetFlowDataType(), fdtPERIOD);
    EXPECT_EQ(v.Row(200)->GetOneValue(3, 1), Money(12.5));
    TCustomFactFlowItem *user = v.Line(35, 16001);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetParent(), v.Line(35, 1200));
    EXPECT_EQ(user->Code(), 4113);
    // The link to the row set by SetDataMaster() has to be there again after reading; without it
    // the user line would have no values.
    ASSERT_NE(user->DataMaster(), nullptr);
    EXPECT_EQ(user->DataMaster()->GetOneValue(2, 0), Money(3));
    EXPECT_TRUE(v.Line(35, 200)->EcoFlagSet(efDELETED));
    EXPECT_EQ(v.Family->FindItemWord(7, 1), v.Family->IncomeItem());
    EXPECT_EQ(v.Family->FindItemWord(0, 2), v.Family->OutlayItem());
}

TEST(FactFlowFamily, AJoinIntoATargetOfTheOtherDataTypeLeavesTheSourceAsItWas)
{
    FlowWorld world;
    FlowVariant source(world), target(world);
    const QString perPeriod = u"P"_s;
    // Only the source goes per period; the target keeps the default, year to date, so the join has
    // to convert.
    source.Family->SetInfo(&perPeriod, 401, 0, 0);
    for (int p = 1; p <= 4; ++p)
        source.Row(200)->SetOneValue(p, 0, Money(p * 10));
    TFlowJoinStruct join;
    join.Dest = target.Family;
    // The dates of the target's periods 1 to 4 tell the join which periods to fill.
    for (int p = 1; p <= 4; ++p)
        join.Dates.push_back(target.Project->GetDate(p));
    source.Family->JoinTo(&join);

    // If the source is converted for the join, it must be back in its own type with its own values
    // afterwards.
    EXPECT_EQ(source.Family->GetFlowDataType(), fdtPERIOD);
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(source.Row(200)->GetOneValue(p, 0), Money(p * 10)) << p;
    // The target stores year to date.
    EXPECT_EQ(target.Family->GetFlowDataType(), fdtYEARTOTAL);
    EXPECT_EQ(target.Row(200)->GetOneValue(1, 0), Money(10));
    // The flows 10, 20, 30 and 40 add up to 100 at the fourth quarter.
    EXPECT_EQ(target.Row(200)->GetOneValue(4, 0), Money(100));
}

TEST(FactFlowFamily, TheAnalysisRowsKnowTheirStepTotals)
{
    FlowWorld world;
    FlowVariant v(world);
    const QString perPeriod = u"P"_s;
    v.Family->SetInfo(&perPeriod, 401, 0, 0);
    v.Row(1200)->SetOneValue(2, 0, Money(7));
    Currency value;
    // Kind 200 is asked for at period 2, the only period with a value, so the total is that 7.
    v.Row(1200)->GetData(value, 2, 200);
    EXPECT_EQ(value, Money(7));
}

// A damaged file whose net-flow row carries the mark of a budget source:
// dropping the marked rows must not leave the family holding a freed row.
TEST(FactFlowFamily, DroppingAMarkedNetFlowRowLeavesTheFamilyUsable)
{
    FlowWorld world;
    FlowVariant v(world);
    // The test means something only while the family's root is the very row about to be dropped.
    ASSERT_EQ(v.Family->RootSt(), v.Row(kFlowNetIdent));
    v.Row(kFlowNetIdent)->SetEcoFlags(TEcoFlags{efINVISIBLE}, true);
    v.Family->Perform(VmDropMarkedFlowItems, 0, 0);
    EXPECT_EQ(v.Row(kFlowNetIdent), nullptr);
    // The row is freed, so the family's own pointer to it must become null too; Evaluate() and the
    // saving below both run with no root.
    EXPECT_EQ(v.Family->RootSt(), nullptr);
    EXPECT_NO_THROW(v.Evaluate());
    TMemoryStream stream;
    EXPECT_NO_THROW(v.Project->SaveToStream(stream));
}

namespace {

// Not a check: writes a small variant with the cash-flow family (a user line,
// values of both columns) as a seed of the variant reader's fuzzer (set
// DRAVENT_SEED_DIR and run with --gtest_also_run_disabled_tests). The first
// byte of a seed picks the reader.
TEST(FactFlowFamily, DISABLED_WriteFuzzSeeds)
{
    FlowWorld world;
    FlowVariant v(world, {.TimeType = ttYEAR, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2013, 1, 1)});
    KeepFuzzerFlowItems(v);
    auto *row = new TDataFactFlowItem(v.Family);
    TFlowItemCreateStruct r;
    r.ItemIdentNo = 16001;
    r.ItemName = u"Гранты"_s;
    row->CreateParam(&r);
    r.ItemGroupNo = 35;
    r.ItemParentGroupNo = 35;
    r.ItemParentIdentNo = 1200;
    (new TInpFactFlowItem(v.Family))->CreateParam(&r);
    // Starts at 0 to include the base period. The field alternates with the period and the value
    // is ident + p, so row 200 gets 201 in field 1 of period 1.
    for (int p = 0; p <= v.Family->GetRange(); ++p)
        for (qint16 ident : {100, 200, 1200, 4200, 4300, 16001})
            v.Row(ident)->SetOneValue(p, p % 2, Currency::FromInt(ident + p));
    WriteVariantSeed(v, u"cash_flow.bin"_s);
}

} // namespace
