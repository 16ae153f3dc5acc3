// The rates window on a real plan variant, driven as a user drives it: opened
// through the view manager, a rate typed into a cell of the focused grid and
// Enter; the rate is stored, the loan servicing recalculated and the windows
// of the variant refreshed.
#include "assets/ui/RatesViews.h"
#include "assets/ui/AssetsSubsystem.h"
#include "loans/LoanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class RatesWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterLoanFixtureClasses();
        m_variant = std::make_unique<LoanVariant>();
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        Flush();
        // The view manager frees the variant.
        m_manager.reset();
        m_variant->Project = nullptr;
        m_variant.reset();
        ViewFixture::TearDown();
    }
    TfmRatesForm *OpenRates()
    {
        auto *form = dynamic_cast<TfmRatesForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkRates, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    TProject *Project() const { return m_variant->Project; }

    std::unique_ptr<LoanVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
};

TEST_F(RatesWindow, TypedRateIsStoredRecalculatesTheLoanServicingAndRefreshesTheWindows)
{
    // A rouble loan of 1000.00 at 12 %: 10.00 interest a month, limited by the first rate.
    TLoanItem *loan = m_variant->Add({.Begin = 1, .End = 13, .Rate = 12});
    loan->SetCreditObtain(1, Cur(1000));
    Project()->RecalcProject(kLoansFamilyNo, 1, Project()->GetRange());
    auto *servicing = dynamic_cast<TSubLoansFamily *>(Project()->GetFamilies(kLoanServicingFamilyNo));
    ASSERT_NE(servicing, nullptr);
    EXPECT_EQ(servicing->Value(17, 2), Cur(0));

    TestViewForm *other = Open(m_manager.get(), 5);
    TfmRatesForm *form = OpenRates();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Дополнительные данные"_s)) << qPrintable(form->windowTitle());
    EXPECT_TRUE(form->buImport->isHidden());
    // Rows 1 and 2, and the oil tax rate of a plan of production.
    ASSERT_EQ(form->ReflexCount(), 3);
    EXPECT_EQ(form->Reflectors(2)->Item()->GetIdentNo(), 21);
    EXPECT_EQ(form->AskFamilyNo(form->Reflectors(0)), kLoanServicingFamilyNo);
    EXPECT_EQ(form->AskFamilyNo(form->Reflectors(2)), 21);
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols() + 1;   // period 2
    const int row = grid->FixedRows();       // rate 1
    TypeInCell(grid, col, row, u"0,5"_s);
    Flush();

    EXPECT_EQ(ServiceOf(Project())->Row(1)->GetSValue(2), Cur(0.5));
    // The limit: 1000.00 x 0.5 % x 1.1 = 5.50 of the 10.00 paid.
    EXPECT_EQ(servicing->Value(17, 2), Cur(5.5));
    EXPECT_EQ(servicing->Value(17, 3), Cur(0));
    EXPECT_FALSE(servicing->GetModified());
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_EQ(EditorTextIn(grid, col, row), u"0,5"_s);
    EXPECT_TRUE(m_messages.Count() == 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(RatesWindow, OilTaxRateMarksTheExpenseSectionOnlyWhenItChanges)
{
    auto *expenses = new TestTreeFamily(Project(), 21);
    Project()->SortFamilies();
    TfmRatesForm *form = OpenRates();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols();
    const int oilRow = grid->FixedRows() + 2;
    const QString base = EditorTextIn(grid, col, oilRow);
    Project()->SetInUse(true);
    Project()->EvaluateAll();
    Project()->SetInUse(false);
    expenses->SetModified(false);
    // The same value again leaves the section alone.
    TReflector *oil = form->Reflectors(2);
    oil->SetData(ServiceOf(Project())->Row(21)->GetSValue(1), 1, 0);
    EXPECT_FALSE(expenses->GetModified());
    TypeInCell(grid, col, oilRow, u"900"_s);
    EXPECT_EQ(ServiceOf(Project())->Row(21)->GetSValue(1), Cur(900));
    EXPECT_TRUE(expenses->GetModified());
    EXPECT_FALSE(base.isEmpty());
}

} // namespace
