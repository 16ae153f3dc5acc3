// The reported cash-flow window (view 81), driven as a user drives it.
#include "FlowWindowFixtures.h"

#include "core/DataPrecisions.h"

#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A money value as every grid writes it, at the program's precision.
QString MoneyText(double Value)
{
    return KvorGetFormatStringByType(dtCost, true, false, Money(Value));
}

// The quarters of 2012: layout 35 throughout.
const FlowVariantRecipe kFlow2012{.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)};
// The quarters from April 2010 to June 2011: four periods of layout 16, then two of layout 35.
const FlowVariantRecipe kAcross2011{.From = EncodeDate(2010, 4, 1), .To = EncodeDate(2011, 7, 1)};

TEST_F(FlowWindowTest, TypingIntoAnOutflowStoresTheValueAtTheScaleShowsItInParenthesesAndEvaluatesTheFamily)
{
    OpenVariant(kFlow2012);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->CurrentPeriod(), 1);
    EXPECT_EQ(form->grItems->ColCount(), 4);   // name, code, reporting period, previous year
    const int row = RowOf(form, 35, 1500);
    ASSERT_GT(row, 0);
    const int col = form->grItems->FixedCols();
    // In the "right" mode the cursor goes on along the row, as in every
    // input window: to the previous year's cell.
    QTest::mouseClick(form->sbEditRight, Qt::LeftButton);
    ASSERT_EQ(form->AfterEdit(), aeRight);

    TypeInCell(form->grItems, col, row, u"150"_s);

    EXPECT_EQ(Shown(form, col, row), u'(' + MoneyText(150) + u')');
    Currency stored;
    m_variant->Line(35, 1500)->GetData(stored, 1, 0);
    EXPECT_EQ(stored, Money(150000));
    EXPECT_EQ(form->grItems->Col(), col + 1);
    EXPECT_EQ(form->grItems->Row(), row);
    // Totals are entered, not computed: the payments line left at 0 is below its sub-line.
    const auto errors = m_variant->Errors(11711);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().Ident, 1400);
    EXPECT_EQ(errors.front().Period, 1);
    EXPECT_TRUE(m_variant->Project->GetDirty());
}

TEST_F(FlowWindowTest, OutflowsOfZeroOrMoreAndNegativeInflowsAreShownInParentheses)
{
    OpenVariant(kFlow2012);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    struct Case {
        qint16 Group, Ident;
        double Value;
        QString Text;
    };
    const Case cases[] = {
        {35, 1500, 150, u'(' + MoneyText(150) + u')'},   // outflow
        {35, 1500, -150, MoneyText(150) + u' '},
        {35, 1500, 0, u"(  )"_s},   // an empty zero
        {35, 200, -150, u'(' + MoneyText(150) + u')'},   // inflow
        {35, 200, 150, MoneyText(150) + u' '},
    };
    for (const Case &c : cases) {
        const int row = RowOf(form, c.Group, c.Ident);
        ASSERT_GT(row, 0);
        EXPECT_EQ(form->RowReflector(row)->FormatData(Money(c.Value), 1, 0), c.Text) << c.Ident << ' ' << c.Value;
    }
    // A line without a direction keeps the base text and one blank.
    OpenVariant(kAcross2011);
    form = OpenFlow();
    ASSERT_NE(form, nullptr);
    const int header = RowOf(form, 16, 3400);
    ASSERT_GT(header, 0);
    EXPECT_TRUE(form->RowReflector(header)->FormatData(Money(5), 1, 0).endsWith(u' '));
    EXPECT_FALSE(form->RowReflector(header)->FormatData(Money(5), 1, 0).contains(u'('));
}

TEST_F(FlowWindowTest, InYearToDateModeTheOpeningBalanceIsEnteredOnlyAtTheFirstPeriodOfAYear)
{
    // Months from February 2012 to February 2013.
    OpenVariant({.TimeType = ttMONTH, .From = EncodeDate(2012, 2, 1), .To = EncodeDate(2013, 3, 1)});
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->YearTotal());
    EXPECT_TRUE(form->lbNI->isVisibleTo(form));
    const int row = RowOf(form, 35, kFlowOpeningIdent);
    ASSERT_GT(row, 0);
    TReflector *opening = form->RowReflector(row);
    const auto shown = [&](int Period) {
        QString s = u"7"_s;
        quint16 f = 0;
        opening->PreparePaint(nullptr, QRect(), Period, 0, s, f);
        return s;
    };
    EXPECT_EQ(shown(1), u"7"_s);    // the look-up start
    EXPECT_EQ(shown(5), u"X     "_s);
    EXPECT_EQ(shown(12), u"X     "_s);
    EXPECT_EQ(shown(13), u"7"_s);   // January 2013: the first period of its year

    // Per-period values: every period takes its opening balance.
    QTest::mouseClick(form->buYearTotal, Qt::LeftButton);
    EXPECT_FALSE(form->YearTotal());
    EXPECT_EQ(m_variant->Family->GetFlowDataType(), fdtPERIOD);
    EXPECT_FALSE(form->lbNI->isVisibleTo(form));
    EXPECT_EQ(shown(5), u"7"_s);
}

TEST_F(FlowWindowTest, TheNavigatorWalksTheRunsOfTheLayoutsAndSwitchesTheRowsAcrossFebruary2011)
{
    m_world->Manager->SetFinByDynamic(true);
    OpenVariant(kAcross2011);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->PeriodList().size(), 2u);
    EXPECT_EQ(form->PeriodList()[0].FPIdx, kFlowLayout2000);
    EXPECT_EQ(form->PeriodList()[0].FPend, 4);
    EXPECT_EQ(form->PeriodList()[1].FPstart, 5);
    EXPECT_EQ(form->Navigator->Current().Description.left(3), u"   "_s);
    // The 2000 layout's run of four quarters side by side.
    EXPECT_GT(RowOf(form, 16, 1200), 0);
    EXPECT_EQ(RowOf(form, 35, 1200), -1);
    EXPECT_EQ(form->grItems->ColCount(), 2 + 2 * 4);
    EXPECT_EQ(form->ColumnCaption(2, 1), u"За аналогичный период"_s);

    for (int k = 0; k < 4; ++k)
        NextPeriod(form);

    EXPECT_EQ(form->CurrentPeriod(), 5);
    EXPECT_EQ(form->LookUpStartIndex(), 5);
    EXPECT_EQ(form->grItems->ColCount(), 2 + 2 * 2);
    EXPECT_GT(RowOf(form, 35, 1200), 0);
    EXPECT_EQ(RowOf(form, 16, 1200), -1);
    EXPECT_EQ(form->GetDateIndex(form->grItems->Col()), 5);
    m_world->Manager->SetFinByDynamic(false);
}

TEST_F(FlowWindowTest, PeriodZeroIsTheAdditionalReport)
{
    // Quarters from July 2012: period 0 holds April to June.
    OpenVariant({.From = EncodeDate(2012, 7, 1), .To = EncodeDate(2013, 1, 1)});
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->CurrentPeriod(), 0);
    EXPECT_EQ(form->StoredCaption(), u"Дополнительный отчет (форма №4)"_s);
    NextPeriod(form);
    EXPECT_EQ(form->CurrentPeriod(), 1);
    EXPECT_EQ(form->StoredCaption(), u"Отчет о движении денежных средств"_s);
}

TEST_F(FlowWindowTest, CopyingByPeriodIsOffOnTheLastPeriodOfALayout)
{
    OpenVariant(kAcross2011);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    form->grItems->SetRow(RowOf(form, 16, 200));
    for (const auto &[period, enabled] : {std::pair{3, true}, std::pair{4, false}, std::pair{5, true}}) {
        while (form->CurrentPeriod() < period)
            NextPeriod(form);
        form->grItems->SetRow(std::max(1, form->grItems->Row()));
        OpenMenu(form);
        EXPECT_EQ(form->miCopyPeriod->isEnabled(), enabled) << period;
        form->PopupMenu->close();
    }
}

TEST_F(FlowWindowTest, ALineWithSubLinesIsNotDeleted)
{
    OpenVariant(kFlow2012);
    TIOFactMoneyFlowForm *form = OpenFlow();
    ASSERT_NE(form, nullptr);
    // A line that may be deleted but still has sub-lines.
    m_variant->Line(35, 1200)->SetEcoFlags(TEcoFlags{efNODELETE}, false);
    ScriptedMessageService messages;
    form->grItems->SetRow(RowOf(form, 35, 1200));
    ClickMenuItem(form, form->miDelete);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Для удаления статьи \"Поступления - всего\" сначала должны быть удалены все ее подстатьи!"_s);
    EXPECT_FALSE(m_variant->Line(35, 1200)->EcoFlagSet(efDELETED));
}

} // namespace
