// The labour windows of a production plan opened through the view manager:
// the staff of production and of other activities on the plan's expense
// rows, and the class of a new row by its parent.
#include "assets/ui/PlanSalaryViews.h"
#include "assets/ui/RatesViews.h"
#include "economics/CostItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/ViewTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

class PlanSalaryWindows : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        m_plan = std::make_unique<ProductPlan>();
        EcoVariant &v = m_plan->v;
        auto *root = v.Row<TExpensesItem>(21, 0, 2, {efTOTAL});
        m_direct = v.Row<TExpensesItem>(21, 2, 7, {efSUBTOTAL}, root);
        m_indirect = v.Row<TExpensesItem>(21, 4, 33, {efSUBTOTAL}, root);
        TProject *project = v.Project;
        project->ParseFamilies();
        m_manager.reset(CreateViewManager(project));
    }
    void TearDown() override
    {
        Flush();
        m_manager.reset();
        m_plan->v.Project = nullptr;
        m_plan.reset();
        ViewFixture::TearDown();
    }

    std::unique_ptr<ProductPlan> m_plan;
    std::unique_ptr<TViewManager> m_manager;
    TKvorItem *m_direct = nullptr, *m_indirect = nullptr;
};

TEST_F(PlanSalaryWindows, TheLabourWindowsOpenOnThePlanAndANewRowTakesTheClassOfItsParent)
{
    auto *other = dynamic_cast<TPlanSalaryForOtherForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPlanSalaryForOther, 0)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FamilyNo(), 21);

    auto *form = dynamic_cast<TIOPlanSalaryForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPlanSalary, 0)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FamilyNo(), 21);
    auto *family = dynamic_cast<TKvorHostObject *>(m_direct->GetFamily());
    TKvorItem *variable = form->BuildNewItem(family, m_direct, nullptr);
    TKvorItem *fixed = form->BuildNewItem(family, m_indirect, nullptr);
    EXPECT_NE(dynamic_cast<TVarExpenseItem *>(variable), nullptr);
    EXPECT_STREQ(fixed->ClassName(), "TExpensesItem");
    EXPECT_EQ(variable->GetParent(), m_direct);
    EXPECT_EQ(fixed->GetParent(), m_indirect);
}

} // namespace
