// The forecast balance window: the balance output lines of a variant by look-up period.
#include "StatementWindowFixtures.h"

#include "common/RecordingDocuments.h"
#include "statements/FinGlobalItems.h"
#include "statements/FinOutFamilies.h"
#include "statements/ui/FinPlanOutputForms.h"
#include "views/GraphicReflectors.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class BalancePlanWindowTest : public StatementWindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next statement already uses m_world.
        StatementWindowTest::SetUp();
        m_out = new TFinGlobalOutFactFamily(m_world->Manager->GetFamilyManager());
        // The section heads take the balance lines; 1150 may go negative on a head.
        Out(1900, 1, "C", u"0_1150");
        Out(1110, 2, "", u"0_1110");
        Out(2800, 1, "", u"0_1110");
        Out(4870, 1, "", u"0_1110");
        Out(5900, 1, "", u"0_1110");
        Out(6800, 1, "", u"0_1110");
        Out(2960, 2, "H", u"0_1110");
        Out(7000, 1, "", u"0_1110");
        Out(100, 1, "M", u"0_1110");
        Out(200, 1, "N", u"0_1110");
    }
    void Out(qint16 Ident, qint16 Level, const char *Flags, const char16_t *Args)
    {
        auto *line = new TFinGlobalOutItem(m_out);
        line->SetGroupNo(10);
        line->SetIdentNo(Ident);
        line->XSetName(u"Строка %1"_s.arg(Ident));
        line->XSetLevel(Level);
        line->LoadFlags(QString::fromLatin1(Flags));
        line->SetFormula(Edition(e1996), 0, QString::fromUtf16(Args), 1, QString(), QString());
    }
    // Recipe is taken by value, so the families are filled in on a copy; whatever a caller puts
    // into Families is overwritten.
    void OpenWith(InputVariantRecipe Recipe)
    {
        Recipe.Families = {u"TFinBalanceInputFamily"_s, u"TFinLocalBalanceFactFamily"_s};
        OpenVariant(Recipe);
    }
    // Returns null when the view manager yields no window of this type, so callers assert on the
    // result before using it.
    TBalancePlanForm *OpenPlanBalance()
    {
        auto *form = dynamic_cast<TBalancePlanForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkBalancePlan, 0)));
        if (form) {
            form->resize(1200, 700);
            Flush();
        }
        return form;
    }

    TFinGlobalOutFactFamily *m_out = nullptr;
};

TEST_F(BalancePlanWindowTest, AnAmountReadsAsInTheBalanceWindowAtTheVariantsScale)
{
    OpenWith({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    // The expected text holds only if both scales are 1000, hence assertions that stop the test
    // rather than let it fail later on a confusing string.
    ASSERT_EQ(m_variant->Project->DoGetScaleValue(), 1000);
    ASSERT_EQ(m_variant->Project->DoGetLookUpScaleValue(), 1000);
    m_variant->Set(104, 0, 1110, 1, 0, 1234.567);
    m_variant->Evaluate();
    TBalanceForm *balance = OpenBalance();
    ASSERT_NE(balance, nullptr);
    // The amount is read from the ordinary balance window first, and the forecast window is then
    // compared with that same string, so the two cannot drift apart in format.
    const QString shown = Shown(balance, balance->grItems->FixedCols(), RowOf(balance, 1110));
    EXPECT_EQ(shown, u"1\u00A0234,567"_s);
    TBalancePlanForm *form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().contains(u"Прогнозный баланс"_s));
    EXPECT_EQ(Shown(form, ColumnOf(form, 1), RowOf(form, 1110, 10)), shown);
}

TEST_F(BalancePlanWindowTest, RowsLeaveOutHeadingLinesAndHiddenLinesOnlyInPlans)
{
    OpenWith({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalancePlanForm *fact = OpenPlanBalance();
    ASSERT_NE(fact, nullptr);
    EXPECT_EQ(RowIdents(fact), (std::vector<int>{1900, 1110, 2800, 4870, 5900, 6800, 2960, 7000}));
    OpenWith({.IsFact = false, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1), .ProjectType = ptPlan});
    TBalancePlanForm *plan = OpenPlanBalance();
    ASSERT_NE(plan, nullptr);
    // Only 2960, the line with flag H, drops out compared with the fact variant.
    EXPECT_EQ(RowIdents(plan), (std::vector<int>{1900, 1110, 2800, 4870, 5900, 6800, 7000}));
}

TEST_F(BalancePlanWindowTest, NegativesAreRedAlsoOnSectionRows)
{
    OpenWith({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    // The two inputs get opposite signs, so 1900 turns negative while 2800 stays positive and
    // serves as the control.
    m_variant->Set(104, 0, 1150, 1, 0, -5);
    m_variant->Set(104, 0, 1110, 1, 0, 5);
    m_variant->Evaluate();
    TBalancePlanForm *form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);
    const int col = ColumnOf(form, 1);
    TReflector *head = form->InternalGetReflex(RowOf(form, 1900, 10));
    TReflector *plain = form->InternalGetReflex(RowOf(form, 2800, 10));
    // The low byte of a colour is red: 255 is pure red, while 0xFF0000 and 0x800000 are blues. The
    // head's negative amount is red, yet its colour for column -1 stays blue.
    EXPECT_EQ(head->Colors(1, form->GetSubColumn(col)), TColor(255));
    EXPECT_EQ(head->Colors(-1, 0), TColor(0xFF0000));
    EXPECT_EQ(plain->Colors(1, form->GetSubColumn(col)), TColor(0x800000));
    EXPECT_TRUE(plain->NeedShowBold());
}

TEST_F(BalancePlanWindowTest, SectionButtonsAndAltDigitsReachTheirLines)
{
    OpenWith({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalancePlanForm *form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buP3->isHidden());
    // Five buttons cover the five section lines; buP3 has no line to go to in this form and is
    // expected hidden above.
    const std::pair<QToolButton *, int> buttons[] = {
        {form->buA1, 1900}, {form->buA2, 2800}, {form->buA3, 4870}, {form->buP1, 5900}, {form->buP2, 6800}};
    for (const auto &[button, ident] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form->grItems->Row(), RowOf(form, ident, 10)) << ident;
    }
    // Alt+6 has no sixth section here and is expected to land on the last one, 6800, just as Alt+5
    // does.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_1, 1900}, {Qt::Key_3, 4870}, {Qt::Key_5, 6800}, {Qt::Key_6, 6800}};
    for (const auto &[key, ident] : keys) {
        // The row goes back to 1110 before each key. Without this, Alt+6 would pass even if it did
        // nothing, as Alt+5 has already left the grid on 6800.
        form->grItems->SetRow(RowOf(form, 1110, 10));
        form->grItems->setFocus();
        QTest::keyClick(FocusedIn(form->grItems), key, Qt::AltModifier);
        EXPECT_EQ(form->grItems->Row(), RowOf(form, ident, 10)) << ident;
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(BalancePlanWindowTest, TheSourceBalanceColumnFollowsItsButtonAndTheLookUpTimeType)
{
    OpenWith({.TimeType = ttQUARTER, .From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)});
    TBalancePlanForm *form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ShowSBalanceButton->isEnabled());
    const int columns = form->grItems->ColCount();
    // Column count and first period index are kept from before the click, so the checks hold
    // whatever the starting layout is.
    const int first = form->GetDateIndex(form->grItems->FixedCols());
    QTest::mouseClick(form->ShowSBalanceButton, Qt::LeftButton);
    EXPECT_EQ(form->grItems->ColCount(), columns + 1);
    // The extra column is put in front: the first value column now stands for the period one
    // before.
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), first - 1);

    // A yearly look-up of a quarterly variant: no source column.
    m_variant->Project->DoSetLookUpTimeType(ttYEAR);
    form->Perform(VmRebuild, 0, 0);
    // The click above left the button checked, so the rebuild has to release it as well as disable
    // it.
    EXPECT_FALSE(form->ShowSBalanceButton->isChecked());
    EXPECT_FALSE(form->ShowSBalanceButton->isEnabled());
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), m_variant->Project->GetLookUpStartIndex());

    // A union variant offers no source balance.
    OpenWith({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1), .UnionStatus = 1});
    ASSERT_TRUE(m_variant->Project->GetIsUnion());
    form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ShowSBalanceButton->isHidden());
    EXPECT_FALSE(form->ShowSBalanceButton->isEnabled());
}

TEST_F(BalancePlanWindowTest, ColumnsOfSeveralPeriodsNameTheirRangeInTheGridAndTheExport)
{
    OpenWith({.TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalancePlanForm *form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);
    // One quarter a column: the balance date.
    ASSERT_EQ(form->LookUpStep(), 1);
    // Captions name the day before the period's date: the variant starts on 1.1.2012, so index 0
    // is 31.12.2011 and index 1, dated 1.4.2012, reads 31.03.2012. value(1) gives an empty string
    // instead of failing if there are too few captions.
    EXPECT_EQ(HeaderCaptions(form).value(1), u"на 31.03.2012\u00A0г."_s);

    // A yearly look-up of the quarterly variant: each column spans four
    // quarters; the opening balance spans none and keeps its date.
    m_variant->Project->DoSetLookUpTimeType(ttYEAR);
    form->Perform(VmRebuild, 0, 0);
    ASSERT_EQ(form->LookUpStep(), 4);
    const QStringList expected{u"на 31.12.2011\u00A0г."_s, u"за 1-4-й кв. 2012\u00A0г."_s, u"за 1-4-й кв. 2013\u00A0г."_s};
    EXPECT_EQ(HeaderCaptions(form), expected);

    RecExporter document;
    ASSERT_TRUE(form->ExportToWord(&document));
    const RecTable *table = document.Doc(0)->LastTable();
    ASSERT_TRUE(table);
    // RowText joins the cells with a bar, so the exported head must equal the name column followed
    // by the grid's own captions.
    EXPECT_EQ(table->RowText(0), u"Наименование показателя|"_s + expected.join(u'|'));
}

TEST_F(BalancePlanWindowTest, AnExportWritesAColumnPerPeriodByBalanceDateAndAChartCountsInTheDisplayUnits)
{
    OpenWith({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1150, 1, 0, -5);
    m_variant->Set(104, 0, 1110, 1, 0, 7);
    m_variant->Set(104, 0, 1110, 2, 0, 9);
    m_variant->Evaluate();
    TBalancePlanForm *form = OpenPlanBalance();
    ASSERT_NE(form, nullptr);

    RecExporter document;
    ASSERT_TRUE(form->ExportToWord(&document));
    const RecTable *table = document.Doc(0)->LastTable();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->Cols, 1 + form->grItems->ColCount() - form->grItems->FixedCols());
    EXPECT_EQ(table->RowText(0).section(u'|', 0, 2), u"Наименование показателя|на 31.12.2011\u00A0г.|на 31.12.2012\u00A0г."_s);
    // Every period gets a column of its own, in the window's units; the name is not indented.
    const int head = table->FixedRowCount + RowOf(form, 1900, 10) - form->grItems->FixedRows();
    const int line = table->FixedRowCount + RowOf(form, 2800, 10) - form->grItems->FixedRows();
    // Input 1150 was set for period 1 only, so its second period exports as 0,000 rather than as
    // an empty cell.
    EXPECT_EQ(table->RowText(head).section(u'|', 0, 2), u"Строка 1900|-5,000|0,000"_s);
    EXPECT_EQ(table->RowText(line).section(u'|', 0, 2), u"Строка 2800|7,000|9,000"_s);
    EXPECT_EQ(table->CellObject(head, 1)->Color, 255) << "a negative amount is red";
    EXPECT_EQ(table->CellObject(line, 1)->Color, 0x800000);

    // The handler is removed so that it has no say in whether row 1110 can be marked.
    form->grItems->OnRowCanBeMarked = nullptr;
    form->grItems->SetSelectedRows(RowOf(form, 1110, 10), true);
    TGraphicReflexList chart;
    // One marked row gives one chart series.
    ASSERT_EQ(form->GetGraphicReflectors(&chart), 1);
    EXPECT_EQ(chart.YUnits(), m_variant->Project->GetLookUpScaledCurrencyName().toLower());
    // Guards the comparison above, which would also hold if both names were empty.
    EXPECT_FALSE(chart.YUnits().isEmpty());
    EXPECT_TRUE(chart.StateIs(gsShowCompleteYears));
}

} // namespace
