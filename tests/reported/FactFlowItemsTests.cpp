// Cash-flow rows: values per period and year to date, the line checks, the
// code proposed for a new sub-line and the flag bits of older files.

#include "FlowFixtures.h"

#include "core/StreamFormat.h"

namespace {

// Quarters of 2012 and 2013: period 0 is dated 1 January 2012, period 1 (the
// first quarter) 1 April 2012, ..., period 8 1 January 2014.
FlowVariantRecipe TwoYears()
{
    // To is the date of the last period, which gives eight periods: 1 to 4 for 2012 and 5 to 8 for
    // 2013. The tests below count on period 5 opening a year.
    return {.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2014, 1, 1)};
}

template <class Predicate>
bool Any(const std::vector<FlowVariant::Problem> &Found, Predicate &&P)
{
    return std::any_of(Found.begin(), Found.end(), P);
}

} // namespace

// Kind 100 takes the stored total of the period before from that of the period asked for, except
// where a year begins. Here 250 - 100 gives 150 for the second quarter, and the first quarter of
// 2013 keeps its 40.
TEST(FactFlowRows, YearToDateKind100IsTheFlowOfThePeriodAlone)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    ASSERT_EQ(v.Family->GetFlowDataType(), fdtYEARTOTAL);
    TDataFactFlowItem *row = v.Row(200);
    row->SetOneValue(1, 0, Money(100));
    row->SetOneValue(2, 0, Money(250));
    row->SetOneValue(5, 0, Money(40));  // the first quarter of 2013
    // The data row and the layout line that shows it must give the same answers.
    for (TKvorItem *reader : {static_cast<TKvorItem *>(row), static_cast<TKvorItem *>(v.Line(35, 200))}) {
        Currency q1, q2, nextQ1;
        reader->GetData(q1, 1, 100);
        reader->GetData(q2, 2, 100);
        reader->GetData(nextQ1, 5, 100);
        EXPECT_EQ(q1, Money(100)) << reader->ClassName();
        EXPECT_EQ(q2, Money(150)) << reader->ClassName();
        EXPECT_EQ(nextQ1, Money(40)) << reader->ClassName();
    }
    // Balances are never differenced.
    v.Row(4300)->SetOneValue(1, 0, Money(7));
    v.Row(4300)->SetOneValue(2, 0, Money(9));
    Currency closing;
    v.Row(4300)->GetData(closing, 2, 100);
    EXPECT_EQ(closing, Money(9));
}

// Enters figures per period, switches to year to date and back, and expects each figure again to
// the last decimal. The base period 0 counts as part of the year it falls in.
TEST(FactFlowRows, PerPeriodAndYearToDateConvertBothWaysExactlyBaseIncluded)
{
    FlowWorld world;
    // From July: the base period carries the figures of the year's first half.
    FlowVariant v(world, {.From = EncodeDate(2012, 10, 1), .To = EncodeDate(2014, 1, 1)});
    QString type;
    v.Family->GetInfo(&type, 401, 0, 0);
    EXPECT_EQ(type, u"Y"_s);
    const QString perPeriod = u"P"_s, yearToDate = u"Y"_s;
    // The switch comes before the figures are entered; after them it would convert them.
    v.Family->SetInfo(&perPeriod, 401, 0, 0);
    TDataFactFlowItem *row = v.Row(1500);
    const int range = v.Family->GetRange();
    ASSERT_EQ(range, 6);
    std::vector<Currency> entered;
    for (int p = 0; p <= range; ++p)
        for (int f = 0; f < 2; ++f) {
            // Values are stored in the order period, then field, so entered[p * 2 + f] finds them
            // again: entered[5] is field 1 of period 2, or 21.1234. Four decimals would show up
            // any rounding in the conversion.
            entered.push_back(Money(p * 10 + f + 0.1234));
            row->SetOneValue(p, f, entered.back());
        }
    v.Family->SetInfo(&yearToDate, 401, 0, 0);
    v.Family->GetInfo(&type, 401, 0, 0);
    EXPECT_EQ(type, u"Y"_s);
    // Period 2 (dated 1 January 2013) closes 2012: base + Q3 + Q4; period 3 opens 2013.
    EXPECT_EQ(row->GetOneValue(2, 0), entered[0] + entered[2] + entered[4]);
    EXPECT_EQ(row->GetOneValue(3, 0), entered[6]);
    // Field 1 is summed by itself: 31.1234 of period 3 plus 41.1234 of period 4 gives 72.2468.
    EXPECT_EQ(row->GetOneValue(4, 1), entered[7] + entered[9]);
    // The type belongs to the family, and a line must report the new one after the switch.
    EXPECT_EQ(dynamic_cast<TInpFactFlowItem *>(v.Line(35, 1500))->GetFlowDataType(), fdtYEARTOTAL);
    v.Family->SetInfo(&perPeriod, 401, 0, 0);
    for (int p = 0; p <= range; ++p)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(row->GetOneValue(p, f), entered[size_t(p * 2 + f)]) << p << "," << f;
}

TEST(FactFlowRows, ALineFieldAboveOrBelowTheSumOfItsSubLines)
{
    FlowWorld world;
    struct Case {
        double Entered;
        int Code;
        const char16_t *Amount;
    };
    // The sub-lines hold 6000 + 4000, shown as 10 thousand. An entry of 10.5 is over by 0,500, and
    // that excess is quoted with 11715. For an entry of 9.5 the text of 11711 must contain the
    // entered 9,500.
    for (const Case &c : {Case{10.5, 11715, u"0,500"}, Case{9.5, 11711, u"9,500"}, Case{10.0, 0, nullptr}}) {
        FlowVariant v(world, TwoYears());
        // Thousands of roubles: the scale of the variant.
        v.Row(200)->SetOneValue(1, 0, Money(6000));
        v.Row(1000)->SetOneValue(1, 0, Money(4000));
        v.Row(1200)->SetOneValue(1, 0, Money(c.Entered * 1000));
        v.Evaluate();
        // Keeps the errors of row 1200 alone, so the same code raised for another row does not
        // upset the count.
        auto sumErrors = [&](int Code) {
            std::vector<FlowVariant::Problem> found;
            for (const auto &p : v.Errors(Code))
                if (p.Ident == 1200)
                    found.push_back(p);
            return found;
        };
        if (c.Code == 0) {
            EXPECT_TRUE(sumErrors(11715).empty() && sumErrors(11711).empty());
            continue;
        }
        const auto found = sumErrors(c.Code);
        ASSERT_EQ(found.size(), 1u) << c.Code;
        EXPECT_EQ(found[0].Period, 1);
        EXPECT_TRUE(found[0].Text.contains(QString::fromUtf16(c.Amount))) << qPrintable(found[0].Text);
        // The text must also name the column, here that of field 0.
        EXPECT_TRUE(found[0].Text.contains(u"отчетный"_s)) << qPrintable(found[0].Text);
        EXPECT_TRUE(sumErrors(c.Code == 11715 ? 11711 : 11715).empty());
    }
}

TEST(FactFlowRows, ADecreaseOrANegativeFlowIsWarnedButNeverAtAYearsFirstPeriod)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    TDataFactFlowItem *row = v.Row(1500);
    // Year to date; the second quarter of 2012 is lower than the first, and the
    // first quarter of 2013 starts a new year.
    const double values[] = {0, 100, 80, 90, 120, 10, 20, 30, 40};
    // Starts at 1: values[0] only fills the place of the base period, so that the index equals the
    // period.
    for (int p = 1; p <= 8; ++p)
        row->SetOneValue(p, 0, Money(values[p]));
    v.Evaluate();
    auto periods = [&](int Code) {
        // Comparing the whole list of periods checks the number of warnings as well as their
        // places.
        std::vector<int> found;
        for (const auto &p : v.Warnings(Code))
            if (p.Ident == 1500)
                found.push_back(p.Period);
        return found;
    };
    // 80 after 100 is the one fall within a year. 10 after 120 lies between period 4 and period 5,
    // where the count starts again.
    EXPECT_EQ(periods(11701), std::vector<int>{2});
    EXPECT_TRUE(periods(11705).empty());

    const QString perPeriod = u"P"_s;
    // The switch converts the stored figures, so nothing is entered anew, but the checks have to
    // run again to replace the old warnings.
    v.Family->SetInfo(&perPeriod, 401, 0, 0);
    v.Evaluate();
    // Per period: 100, -20, 10, 30, 10, 10, 10, 10: only the negative quarter.
    EXPECT_EQ(periods(11705), std::vector<int>{2});
    EXPECT_TRUE(periods(11701).empty());
}

TEST(FactFlowRows, TheSameQuarterOfThePreviousYearMustMatchWhatWasEntered)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    // The second quarters of 2012 and 2013; the first quarter of a year is never compared.
    v.Row(200)->SetOneValue(2, 0, Money(60));
    // Field 1 of period 6 is the figure given for the same quarter a year earlier, which is period
    // 2. It says 70 where 60 was entered, so this row is warned about.
    v.Row(200)->SetOneValue(6, 1, Money(70));
    v.Row(1500)->SetOneValue(2, 0, Money(5));
    // Row 1500 is the counter-example: 5 against 5 raises nothing.
    v.Row(1500)->SetOneValue(6, 1, Money(5));
    v.Row(1000)->SetOneValue(1, 0, Money(8));
    // 9 against 8 differs too, but these are first quarters, so the single warning below must not
    // be this one.
    v.Row(1000)->SetOneValue(5, 1, Money(9));
    v.Evaluate();
    const auto found = v.Warnings(21021);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Period, 6);
    EXPECT_EQ(found[0].Ident, 200);

    const int all = v.Family->GetWarningCount();
    const quint8 saved = ProblemsHiddenPeriodChecks;
    // The bit is added to the bits already set, so the other hidden checks stay as they were.
    ProblemsHiddenPeriodChecks = quint8(saved | 0x04);
    EXPECT_EQ(v.Family->GetWarningCount(), all - 1);
    EXPECT_EQ(v.Warnings(21021).size(), 1u);  // still listed
    // The setting is global, so it is put back for later tests. The checks above are EXPECTs,
    // which carry on after a failure and so let this line run.
    ProblemsHiddenPeriodChecks = saved;
}

TEST(FactFlowRows, ANewSubLineOfASubSubtotalGetsTheFirstFreeCode)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    // 4110 has the sub-lines 4111, 4112, 4114 and the hidden 4118.
    int proposal = -1;
    // Code 185 asks for the proposal. 4111 and 4112 are taken, so the gap at 4113 is offered, not
    // the number after the highest code.
    v.Line(35, 1200)->GetInfo(&proposal, 185, 0, 0);
    EXPECT_EQ(proposal, 4113);
    // A plain line proposes nothing.
    v.Line(35, 200)->GetInfo(&proposal, 185, 0, 0);
    // The variable still held 4113, so the 0 is written by the call and not left over.
    EXPECT_EQ(proposal, 0);
    QString code;
    // Code 187 gives the line's own code as text.
    v.Line(35, 1200)->GetInfo(&code, 187, 0, 0);
    EXPECT_EQ(code, u"4110"_s);
}

TEST(FactFlowRows, StandardFlagBitsMeanOtherFlagsWhileAnOldFileIsRead)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    TCustomFactFlowItem *line = v.Line(35, 200);
    struct Case {
        qint32 Version;
        quint32 Bit;
        TEcoFlags Expected;
    };
    // One bit can have different meanings: 0x01000000 is efNOTMAIN in version 30 but efNODATA in
    // versions 0 and 31. A bit with no meaning in its version gives an empty set, as 0x02000000
    // does in version 0.
    for (const Case &c : {Case{30, 0x02000000, {efNODATA}}, Case{30, 0x01000000, {efNOTMAIN}},
                          Case{30, 0x04000000, {efNOADDSUBITEMS}}, Case{0, 0x01000000, {efNODATA}},
                          Case{31, 0x01000000, {efNODATA}}, Case{0, 0x02000000, {}}, Case{0, 0x200, {}},
                          Case{0, 0x10, {efNEGATIVE}}}) {
        // FlagToEco() takes no version; it follows the one the guard sets. The guard lives for one
        // turn of the loop, so each case sees its own.
        const TStreamFormatVersionGuard reading(c.Version);
        EXPECT_EQ(line->FlagToEco(c.Bit), c.Expected) << c.Version << " " << c.Bit;
    }
}

TEST(FactFlowRows, RecordsOfAnotherKindAreRefused)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    TEcoItemCreateStruct wrong;
    EXPECT_THROW(v.Line(35, 200)->CreateParam(&wrong), EAssertionFailed);
    EXPECT_THROW(v.Row(200)->AskParam(&wrong), EAssertionFailed);
    TFlowItemDataStruct data;
    // The date lies inside the variant but between two quarter dates, so it names no period and is
    // refused, unlike a date outside the variant, which AssignData() below passes over.
    data.Date = EncodeDate(2012, 5, 1);  // no period date
    EXPECT_THROW(v.Row(200)->AskData(&data), EAssertionFailed);
    // An entry for a date outside the variant is ignored.
    data.Date = EncodeDate(2030, 1, 1);
    data.Value0 = Money(1);
    EXPECT_NO_THROW(v.Row(200)->AssignData(&data));
}

TEST(FactFlowRows, AFlowDataRecordAsksForYearToDateOrPerPeriodValues)
{
    FlowWorld world;
    FlowVariant v(world, TwoYears());
    const QString perPeriod = u"P"_s;
    v.Family->SetInfo(&perPeriod, 401, 0, 0);
    TDataFactFlowItem *row = v.Row(200);
    for (int p = 1; p <= 4; ++p)
        row->SetOneValue(p, 0, Money(p));
    TFlowItemDataStruct record;
    record.Date = v.Project->GetDate(3);
    // The record decides what is returned, not the way the family stores its values: 1 + 2 + 3
    // from figures kept per period.
    record.YearToDate = 1;
    row->AskData(&record);
    EXPECT_EQ(record.Value0, Money(1 + 2 + 3));
    record.YearToDate = 0;
    // The same record is filled again, this time by the line, which must answer like its row.
    v.Line(35, 200)->AskData(&record);
    EXPECT_EQ(record.Value0, Money(3));
}

TEST(FactFlowRows, CopyingAndClearingStayInsideTheLinesLayout)
{
    FlowWorld world;
    // The 2000 form up to period 3 (dated 1 January 2011), the 2011 form after it.
    FlowVariant v(world, {.From = EncodeDate(2010, 7, 1), .To = EncodeDate(2012, 1, 1)});
    v.Row(200)->SetOneValue(1, 0, Money(8));
    // Copies field 0 of period 1 up to period 7 for the line and its sub-lines. The line belongs
    // to the older layout, so the copy stops at period 3 though 7 was asked for.
    v.Line(16, 1200)->CopyData(0, 1, 7);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(v.Row(200)->GetOneValue(p, 0), Money(8)) << p;
    EXPECT_EQ(v.Row(200)->GetOneValue(4, 0), Money(0));
    // Source field 0, period 1; target field 2, period 7. Both target numbers lie beyond what the
    // line has and are cut back, so the value lands in field 1 of period 3.
    v.Line(16, 1200)->CopyAnyColToAnyCol(0, 1, 2, 7);
    EXPECT_EQ(v.Row(200)->GetOneValue(3, 1), Money(8));
    EXPECT_EQ(v.Row(200)->GetOneValue(4, 1), Money(0));
    // One cell into one cell: the periods between keep their values.
    EXPECT_EQ(v.Row(200)->GetOneValue(2, 1), Money(0));
    v.Row(200)->SetOneValue(1, 1, Money(5));
    v.Line(16, 1200)->CopyAnyColToAnyCol(1, 1, 1, 3);
    EXPECT_EQ(v.Row(200)->GetOneValue(3, 1), Money(5));
    EXPECT_EQ(v.Row(200)->GetOneValue(2, 1), Money(0));
    // A deleted line keeps its values.
    v.Line(16, 200)->TCustomHeaderItem::SetEcoFlags(TEcoFlags{efDELETED}, true);
    // The clearing is asked of the parent line and passes over the sub-line marked as deleted.
    v.Line(16, 1200)->ClearData(0, 1, 7);
    EXPECT_EQ(v.Row(200)->GetOneValue(2, 0), Money(8));
    v.Line(16, 200)->TCustomHeaderItem::SetEcoFlags(TEcoFlags{efDELETED}, false);
    // Starts at period 2, so the 8 of period 1 must survive even though the line is no longer
    // deleted.
    v.Line(16, 1200)->ClearData(0, 2, 7);
    EXPECT_EQ(v.Row(200)->GetOneValue(1, 0), Money(8));
    EXPECT_EQ(v.Row(200)->GetOneValue(2, 0), Money(0));
}
