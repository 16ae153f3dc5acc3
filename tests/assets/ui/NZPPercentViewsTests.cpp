// The work-in-progress share window (view 78) on a plan of production, driven
// as a user drives it: opened through the view manager, a share typed into
// a product's cell of the focused grid and Enter, or copied along the row;
// the share is stored and the other windows of the variant are refreshed.
// Only products without children that keep their work in progress by
// percent have rows.
#include "assets/ui/NZPPercentViews.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/RatesViews.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

class NZPPercentWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        m_plan = std::make_unique<ProductPlan>();
        Project()->SetNZPCalculation(true);
        m_furniture = m_plan->Product(301, u"Мебель"_s);
        m_tables = Product(302, u"Столы"_s, m_furniture, {efNZP, efNZPBYPERCENT});
        Product(303, u"Стулья"_s, m_furniture, {efNZP});
        m_shelves = Product(304, u"Полки"_s, nullptr, {efNZP, efNZPBYPERCENT});
        Product(305, u"Табуреты"_s, nullptr, {efNZPBYPERCENT});
        m_manager.reset(CreateViewManager(Project()));
    }
    void TearDown() override
    {
        Flush();
        // The view manager frees the variant.
        m_manager.reset();
        m_plan->v.Project = nullptr;
        m_plan.reset();
        ViewFixture::TearDown();
    }
    TPlanProductItem *Product(qint16 Ident, const QString &Name, TKvorItem *Parent,
                              std::initializer_list<TEcoFlag> Flags)
    {
        TPlanProductItem *product = m_plan->Product(Ident, Name, Parent);
        for (TEcoFlag flag : Flags)
            product->SetEcoFlags(TEcoFlags{flag}, true);
        return product;
    }
    TNZPPercentForm *OpenShares()
    {
        auto *form = dynamic_cast<TNZPPercentForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkNZPPercent, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    TProject *Project() const { return m_plan->v.Project; }
    static Currency Share(TKvorItem *Product, int Period)
    {
        Currency value;
        Product->GetData(value, Period, 23);
        return value;
    }

    std::unique_ptr<ProductPlan> m_plan;
    std::unique_ptr<TViewManager> m_manager;
    TPlanProductItem *m_furniture = nullptr, *m_tables = nullptr, *m_shelves = nullptr;
};

TEST_F(NZPPercentWindow, ATypedShareIsStoredAndTheWindowsRefresh)
{
    TestViewForm *other = Open(m_manager.get(), 5);
    TNZPPercentForm *form = OpenShares();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Процент затрат в незавершенном производстве"_s))
        << qPrintable(form->windowTitle());
    EXPECT_EQ(form->XLCaption(), u"Процент в НЗП"_s);
    EXPECT_FALSE(form->miCopyPeriod->isVisible());
    EXPECT_FALSE(form->miDelPeriod->isVisible());
    // Only the products that keep their work in progress by percent, in tree order.
    ASSERT_EQ(form->ReflexCount(), 2);
    EXPECT_EQ(form->Reflectors(0)->Item(), m_tables);
    EXPECT_EQ(form->Reflectors(1)->Item(), m_shelves);
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols() + 2;   // period 3
    const int row = grid->FixedRows();       // the tables
    TypeInCell(grid, col, row, u"25"_s);
    Flush();
    EXPECT_EQ(Share(m_tables, 3), Cur(25));
    EXPECT_EQ(Share(m_tables, 4), Currency());
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
}

TEST_F(NZPPercentWindow, CopyingAShareFillsTheRestOfThePlan)
{
    TNZPPercentForm *form = OpenShares();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int row = grid->FixedRows() + 1;   // the shelves
    TypeInCell(grid, grid->FixedCols() + 1, row, u"40"_s);   // period 2
    Flush();
    ASSERT_EQ(Share(m_shelves, 2), Cur(40));
    grid->SetRow(row);
    grid->SetCol(grid->FixedCols() + 1);
    emit form->PopupMenu->aboutToShow();
    ASSERT_TRUE(form->miCopyStr->isEnabled());
    form->miCopyStr->trigger();
    Flush();
    const int range = Project()->GetRange();
    for (int p = 3; p <= range; ++p)
        EXPECT_EQ(Share(m_shelves, p), Cur(40)) << p;
    EXPECT_EQ(Share(m_shelves, 1), Currency());
}

} // namespace
