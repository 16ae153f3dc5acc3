// The settlements with the budget (view 79), opened from the cash-flow window
// and driven as a user drives it.
#include "FlowWindowFixtures.h"

#include "reported/ui/BudgetForms.h"
#include "views/ReflexForms.h"

using namespace Qt::StringLiterals;

namespace {

TEST_F(FlowWindowTest, TheBudgetButtonOpensTheSettlementsWhereTypedAmountsAreTotalled)
{
    // The budget groups open expanded, as the program sets it up.
    RegisterStandardExpandRules();
    InstallExpandHook();
    OpenVariantWithBudget({.From = EncodeDate(2012, 4, 1), .To = EncodeDate(2013, 1, 1)});
    RemoveExpandHook();
    TIOFactMoneyFlowForm *flow = OpenFlow();
    ASSERT_NE(flow, nullptr);
    QTest::mouseClick(flow->sbBudgetData, Qt::LeftButton);
    auto *form = dynamic_cast<TIOFactBudgetForm *>(m_manager->GetCurrentView());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StoredCaption(), u"Расчеты с бюджетом"_s);
    // Room for the three columns of the first period.
    if (QWidget *frame = form->parentWidget())
        frame->resize(1200, 700);
    form->resize(1200, 700);
    // Payments first, then receipts, each group open.
    std::vector<std::pair<int, int>> rows;
    for (int k = 0; k < form->ReflexCount(); ++k)
        rows.emplace_back(form->Reflectors(k)->GetGroupNo(), form->Reflectors(k)->GetIdentNo());
    EXPECT_EQ(rows, (std::vector<std::pair<int, int>>{{32, 0}, {32, 10}, {32, 20}, {16, 0}, {16, 10}}));
    const int first = form->grItems->FixedCols();
    QStringList titles;
    for (int c = first; c < first + 3; ++c) {
        QString s;
        form->GetFixedRowCaption(c, s);
        titles << s;
    }
    EXPECT_EQ(titles, (QStringList{u"Федеральный бюджет"_s, u"Региональный бюджет"_s, u"Муниципальный бюджет"_s}));

    const int row = RowOf(form, 32, 10);
    ASSERT_GT(row, 0);
    TypeInCell(form->grItems, first, row, u"5"_s);
    TypeInCell(form->grItems, first + 1, row, u"7"_s);
    TypeInCell(form->grItems, first + 2, row, u"11"_s);

    auto *tax = dynamic_cast<TKvorItem *>(m_variant->Project->SearchObject(kBudgetFamilyNo, 32, 10));
    ASSERT_NE(tax, nullptr);
    Currency total;
    tax->GetData(total, 1, kBudgetTotal);
    // Typed in thousands, kept in units.
    EXPECT_EQ(total, Money(23000));
    auto *payments = dynamic_cast<TKvorItem *>(m_variant->Project->SearchObject(kBudgetFamilyNo, 32, 0));
    ASSERT_NE(payments, nullptr);
    payments->GetData(total, 1, kBudgetTotal);
    EXPECT_EQ(total, Money(23000));
    EXPECT_TRUE(m_variant->Project->GetDirty());
}

} // namespace
