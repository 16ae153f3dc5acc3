// The settlements with the budget: the totals of the rows, the rows of files
// of format 31 taken over from the cash-flow statement, and what a reopened
// variant keeps.
#include "BudgetFixtures.h"

#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "reported/BudgetFamilies.h"

using namespace Qt::StringLiterals;

namespace {

class BudgetTest : public ::testing::Test
{
protected:
    void SetUp() override { AddBudgetCatalogue(m_world); }

    // A variant of the quarters of 2012 as a file of format Version brings
    // it: Read fills in what the file holds before the variant is opened.
    std::unique_ptr<FlowVariant> NewVariant(qint32 Version, const std::function<void(FlowVariant &)> &Read = {},
                                            FlowVariantRecipe Recipe = {})
    {
        Recipe.Parse = false;
        auto v = std::make_unique<FlowVariant>(m_world, Recipe);
        const TStreamFormatVersionGuard reading(Version);
        m_budget = new TInpBudgetFamily(v->Project);
        if (Version > 31)
            FillBudgetRowsFromCatalogue(m_budget);
        if (Read)
            Read(*v);
        v->Open();
        return v;
    }
    // Saves the variant and reads it back into a new one, opened as a file is.
    std::unique_ptr<FlowVariant> Reopen(FlowVariant &V)
    {
        TMemoryStream stream;
        V.Project->SaveToStream(stream);
        stream.SetPosition(0);
        auto copy = std::make_unique<FlowVariant>(m_world, FlowVariantRecipe{.Parse = false});
        // The copy's own families give way to the ones read.
        while (copy->Project->GetCount() > 0)
            delete copy->Project->GetItems(0);
        copy->Project->LoadFromStream(stream);
        copy->Family = dynamic_cast<TFactInputFlowFamily *>(copy->Project->SearchObject(kFactFlowFamilyNo, 0, 0));
        m_budget = dynamic_cast<TInpBudgetFamily *>(copy->Project->SearchObject(kBudgetFamilyNo, 0, 0));
        const TStreamFormatVersionGuard reading(copy->Project->FileFormatVersion());
        copy->Open();
        return copy;
    }
    TKvorItem *Row(qint16 Group, qint16 Ident) { return m_budget ? m_budget->FindItemWord(Group, Ident) : nullptr; }
    double Amount(qint16 Group, qint16 Ident, int Period, int Kind)
    {
        Currency c;
        if (TKvorItem *row = Row(Group, Ident))
            row->GetData(c, Period, Kind);
        return c.ToDouble();
    }
    void Enter(qint16 Group, qint16 Ident, int Period, std::initializer_list<double> Amounts)
    {
        int kind = kBudgetFederal;
        for (double a : Amounts)
            Row(Group, Ident)->SetData(Money(a), Period, kind++);
        m_budget->SetModified(true);
        m_budget->Evaluate(Period, Period);
    }
    // Cash-flow amounts of period 1 alone in the rows of the federal, regional
    // and municipal budget (per-period values: the later periods hold none).
    static void FillFlowRows(FlowVariant &V, qint16 First, std::initializer_list<double> Amounts)
    {
        V.Family->SetFlowDataType(fdtPERIOD);
        qint16 ident = First;
        for (double a : Amounts)
            V.Row(ident++)->SetOneValue(1, 0, Money(a));
    }

    FlowWorld m_world;
    TInpBudgetFamily *m_budget = nullptr;
};

TEST_F(BudgetTest, ARowTotalsItsThreeBudgetsAndAGroupSumsItsChildrenKindByKind)
{
    auto v = NewVariant(kCurrentStreamFormatVersion);
    ASSERT_NE(Row(32, 10), nullptr);
    Enter(32, 10, 1, {5, 7, 11});
    Enter(32, 20, 1, {1, 2, 3});
    EXPECT_EQ(Amount(32, 10, 1, kBudgetTotal), 23);
    EXPECT_EQ(Amount(32, 20, 1, kBudgetTotal), 6);
    // The group's own columns are the sums of its children's; its total the sum of their totals.
    EXPECT_EQ(Amount(32, 0, 1, kBudgetFederal), 6);
    EXPECT_EQ(Amount(32, 0, 1, kBudgetMunicipal), 14);
    EXPECT_EQ(Amount(32, 0, 1, kBudgetTotal), 29);
    // Outside periods 1 .. Range and kinds 61 .. 64 nothing is kept.
    Row(32, 10)->SetData(Money(9), 0, kBudgetFederal);
    Row(32, 10)->SetData(Money(9), 1, 65);
    EXPECT_EQ(Amount(32, 10, 0, kBudgetFederal), 0);
    EXPECT_EQ(Amount(32, 10, 1, 65), 0);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetFederal), 5);
}

TEST_F(BudgetTest, APeriodRecordCarriesTheFourAmountsIntoARowAndIntoAnotherVariant)
{
    auto v = NewVariant(kCurrentStreamFormatVersion);
    TKvorItem *source = Row(32, 10);
    ASSERT_NE(source, nullptr);
    TBudgetItemDataStruct in;
    in.ItemDate = v->Project->GetDate(2);
    const double amounts[] = {23, 5, 7, 11};   // kinds 61 to 64
    for (int k = 0; k < 4; ++k)
        BudgetAmount(in, k) = Money(amounts[k]);
    source->AssignData(&in);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Amount(32, 10, 2, kBudgetTotal + k), amounts[k]) << k;
        EXPECT_EQ(Amount(32, 10, 1, kBudgetTotal + k), 0) << k;
    }
    TBudgetItemDataStruct out;
    out.ItemDate = in.ItemDate;
    source->AskData(&out);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(BudgetAmount(out, k), Money(amounts[k])) << k;

    // A variant in another currency, starting a quarter later, takes the
    // period by its date.
    auto other = NewVariant(kCurrentStreamFormatVersion, {},
                            {.From = EncodeDate(2012, 7, 1), .To = EncodeDate(2013, 4, 1), .CurrencyCode = 840});
    TKvorItem *dest = Row(32, 10);
    ASSERT_NE(dest, nullptr);
    ASSERT_EQ(other->Project->GetDateIndex(in.ItemDate), 1);
    source->ImproveData(dest, in.ItemDate);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Amount(32, 10, 1, kBudgetTotal + k), amounts[k]) << k;

    // A record of a period outside the row is dropped on the way in and refused on the way out.
    TBudgetItemDataStruct outside;
    outside.ItemDate = EncodeDate(2030, 1, 1);
    BudgetAmount(outside, 1) = Money(99);
    EXPECT_NO_THROW(source->AssignData(&outside));
    EXPECT_THROW(source->AskData(&outside), EAssertionFailed);
    // Another record kind is refused on the way in and ignored on the way out.
    TPayItemDataStruct foreign;
    EXPECT_THROW(source->AssignData(&foreign), EAssertionFailed);
    EXPECT_NO_THROW(source->AskData(&foreign));
}

TEST_F(BudgetTest, AVersion31FileTakesItsAmountsFromTheCashFlowRowsWhichAreThenDropped)
{
    auto v = NewVariant(31, [&](FlowVariant &V) {
        FillFlowRows(V, 1711, {100, 200, 300});
        FillFlowRows(V, 1731, {10, 20, 30});
    });
    ASSERT_NE(Row(32, 10), nullptr);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetFederal), 100);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetRegional), 200);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetMunicipal), 300);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetTotal), 600);
    EXPECT_EQ(Amount(32, 0, 1, kBudgetTotal), 660);
    // The sources and the row seven after the last one are gone from the statement.
    for (qint16 ident : {1711, 1712, 1713, 1720, 1731, 1732, 1733, 1740})
        EXPECT_EQ(v->Row(ident), nullptr) << ident;
    EXPECT_NE(v->Row(1710), nullptr);
    EXPECT_EQ(m_budget->WarningList() ? m_budget->WarningList()->Count() : 0, 0);

    // Saved and reopened, and again after an entry: nothing is taken over a second time.
    auto reopened = Reopen(*v);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetRegional), 200);
    EXPECT_EQ(Amount(32, 0, 1, kBudgetTotal), 660);
    Enter(32, 10, 2, {40, 0, 0});
    auto again = Reopen(*reopened);
    EXPECT_EQ(Amount(32, 10, 2, kBudgetFederal), 40);
    EXPECT_EQ(Amount(32, 10, 1, kBudgetMunicipal), 300);
    EXPECT_EQ(Amount(32, 0, 2, kBudgetTotal), 40);
}

TEST_F(BudgetTest, AMissingSourceRowStopsTheImportWithAWarningAndDropsNothing)
{
    auto v = NewVariant(31, [&](FlowVariant &V) {
        FillFlowRows(V, 1711, {100, 200, 300});
        // The second tax's sources are not in this statement.
        delete V.Row(1732);
    });
    EXPECT_EQ(Amount(32, 10, 1, kBudgetFederal), 100);
    EXPECT_EQ(Amount(32, 20, 1, kBudgetRegional), 0);
    // No row is dropped: the statement still holds what was read.
    EXPECT_NE(v->Row(1711), nullptr);
    EXPECT_NE(v->Row(1731), nullptr);
    const auto warnings = FlowVariant::Problems(m_budget->WarningList(), 11781);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].Ident, 20);
    EXPECT_EQ(warnings[0].Text, u"Данные статьи \"Налог на добавленную стоимость\" расчетов с бюджетом не перенесены из "
                                u"отчета о движении денежных средств: в нем нет строки 1732. Введите суммы расчетов с "
                                u"бюджетом вручную."_s);
}

TEST_F(BudgetTest, ALaterFileTakesOverCashFlowRowsOnlyWhileNoAmountWasEntered)
{
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered);
        // A current file whose statement still holds the sources of the first tax.
        auto v = NewVariant(kCurrentStreamFormatVersion, [&](FlowVariant &V) {
            FillFlowRows(V, 1711, {100, 200, 300});
            if (entered)
                Row(32, 20)->SetData(Money(1), 3, kBudgetFederal);
        });
        EXPECT_EQ(Amount(32, 10, 1, kBudgetFederal), entered ? 0 : 100);
        EXPECT_EQ(Amount(32, 20, 3, kBudgetTotal), entered ? 1 : 0);
        EXPECT_EQ(v->Row(1711) != nullptr, entered);
    }
}

} // namespace

namespace {

// Not a check: writes a yearly variant with the budget settlements (amounts
// in one row, the cash-flow rows of another still present, so that reading
// it may take them over) as a seed of the variant reader's fuzzer (set
// DRAVENT_SEED_DIR and run with --gtest_also_run_disabled_tests).
TEST_F(BudgetTest, DISABLED_WriteFuzzSeeds)
{
    auto v = NewVariant(kCurrentStreamFormatVersion, {},
                        {.TimeType = ttYEAR, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2013, 1, 1)});
    // The cash-flow family keeps only its net-flow row and the sources (the
    // fuzzer's own list makes its lines); opening took the first row's
    // amounts over and dropped the sources: they come back.
    for (int k = v->Family->GetCount() - 1; k >= 0; --k)
        if (v->Family->GetItems(k) != v->Family->RootSt())
            delete v->Family->GetItems(k);
    for (qint16 ident : {1711, 1712, 1713}) {
        TFlowItemCreateStruct r;
        r.ItemIdentNo = ident;
        r.ItemName = u"Строка %1"_s.arg(ident);
        (new TDataFactFlowItem(v->Family))->CreateParam(&r);
    }
    v->Row(1711)->SetOneValue(1, 0, Money(4));
    Enter(32, 20, 1, {5, 7, 11});
    WriteVariantSeed(*v, u"budget.bin"_s);
}

} // namespace
