// The production and sales costs window (view 27) of a production plan,
// opened through the view manager: its root row, which rows open, and the
// class and data of a row added under a group.
#include "assets/ui/PromExpensesViews.h"
#include "assets/ui/RatesViews.h"
#include "economics/CostItems.h"
#include "economics/CostPriceItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>


using namespace Qt::StringLiterals;

namespace {

class PromExpensesWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        m_plan = std::make_unique<ProductPlan>();
        EcoVariant &v = m_plan->v;
        auto *root = v.Row<TExpensesItem>(21, 6, 0, {efTOTAL});
        m_variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL}, root);
        m_fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, root);
        m_other = v.Row<TExpensesItem>(21, 2, 51, {}, m_variable);
        m_commercial = v.Row<TExpensesItem>(21, 4, 32, {}, m_fixed);
        v.Row<TVarExpenseItem>(21, 2, 300, {}, m_other);
        m_variable->SetExpandedIn(VkPromExpenses, true);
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
    TKvorItem *m_variable = nullptr, *m_fixed = nullptr, *m_other = nullptr, *m_commercial = nullptr;
};

TEST_F(PromExpensesWindow, ANewRowTakesItsClassFromItsParentAndTheFirstRowOfAGroupItsData)
{
    auto *form = dynamic_cast<TIOPromExpensesForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPromExpenses, 0)));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->RootReflector(), nullptr);
    EXPECT_EQ(form->RootReflector()->GetName(), u"Затраты на производство и реализацию, всего"_s);
    EXPECT_EQ(form->XLCaption(), u"Затраты на производство"_s);

    m_commercial->SetData(Cur(70), 2, 0);
    auto *family = dynamic_cast<TKvorHostObject *>(m_fixed->GetFamily());
    TKvorItem *first = form->BuildNewItem(family, m_commercial, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->ClassName(), "TCommercialItem");
    EXPECT_EQ(first->GetParent(), m_commercial);
    EXPECT_GE(first->GetIdentNo(), 256);
    Currency moved;
    first->GetData(moved, 2, 0);
    EXPECT_EQ(moved, Cur(70));
    TKvorItem *second = form->BuildNewItem(family, m_commercial, nullptr);
    EXPECT_NE(second->GetIdentNo(), first->GetIdentNo());
    Currency none;
    second->GetData(none, 2, 0);
    EXPECT_EQ(none, Currency());

    EXPECT_NE(dynamic_cast<TVarExpenseItem *>(form->BuildNewItem(family, m_other, nullptr)), nullptr);
    EXPECT_STREQ(form->BuildNewItem(family, m_fixed, nullptr)->ClassName(), "TExpensesItem");
}

TEST_F(PromExpensesWindow, InTheVariableCostsOnlyTheOtherVariableCostsOpen)
{
    auto *form = dynamic_cast<TIOPromExpensesForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPromExpenses, 0)));
    ASSERT_NE(form, nullptr);
    const auto reflector = [&](TKvorItem *Item) -> TReflector * {
        for (int k = 0; k < form->ReflexCount(); ++k)
            if (form->Reflectors(k)->Item() == Item)
                return form->Reflectors(k);
        return nullptr;
    };
    TReflector *other = reflector(m_other);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->CanBeExpanded());
    // A row the model fills whole stays closed.
    m_other->SetFlags(0x2000, true);
    EXPECT_TRUE(other->CanBeExpanded());        // in the variable costs only the ident counts
    TReflector *variable = reflector(m_variable);
    ASSERT_NE(variable, nullptr);
    EXPECT_FALSE(variable->CanBeExpanded());   // group 2 opens only at (2, 51)

    // The group command serves the other variable costs only.
    for (TKvorItem *item : {m_other, m_fixed}) {
        for (int k = 0; k < form->ReflexCount(); ++k)
            if (form->Reflectors(k)->Item() == item)
                form->grItems->SetRow(form->grItems->FixedRows() + k);
        form->grItems->setFocus();
        QTest::keyClick(FocusedIn(form->grItems), Qt::Key_F10, Qt::AltModifier);
        EXPECT_EQ(form->miGroupRename->isVisible(), item == m_other);
        EXPECT_EQ(form->miGroupRename->isEnabled(), item == m_other);
        form->PopupMenu->hide();
    }
}

} // namespace
