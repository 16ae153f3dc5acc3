// The labour windows of a production plan opened through the view manager:
// the staff of production and of other activities on the plan's expense
// rows, and the class of a new row by its parent.
#include "assets/ui/PlanSalaryViews.h"
#include "assets/ui/RatesViews.h"
#include "economics/CostItems.h"
#include "economics/VarExpenses.h"
#include "common/ModalDrivers.h"
#include "SmallPlanWindowFixtures.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/InsertItemForms.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include "views/ViewTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

// Checks the labour windows on an expense tree with a direct and an indirect group, each holding
// one salary row. SetUp builds and expands both groups before the plan is opened; the test then
// opens the two windows and runs the insert command on each group in turn. The group decides the
// class of the new row: TVarExpenseItem under group 2 and TExpensesItem under group 4.
class PlanSalaryWindows : public SmallPlanWindowFixture
{
protected:
    void SetUp() override
    {
        SmallPlanWindowFixture::SetUp();
        EcoVariant &v = m_plan->v;
        auto *root = v.Row<TExpensesItem>(21, 0, 2, {efTOTAL});
        m_direct = v.Row<TExpensesItem>(21, 2, 7, {efSUBTOTAL}, root);
        m_indirect = v.Row<TExpensesItem>(21, 4, 33, {efSUBTOTAL}, root);
        m_worker = v.Row<TVarExpenseItem>(21, 2, 300, {efSALARY}, m_direct);
        m_manager_wages = v.Row<TExpensesItem>(21, 4, 301, {efSALARY}, m_indirect);
        m_direct->SetExpandedIn(VkPlanSalary, true);
        m_indirect->SetExpandedIn(VkPlanSalary, true);
        OpenPlan(false);
    }

    TKvorItem *m_direct = nullptr, *m_indirect = nullptr, *m_worker = nullptr, *m_manager_wages = nullptr;
};

TEST_F(PlanSalaryWindows, TheLabourWindowsOpenOnThePlanAndANewRowTakesTheClassOfItsParent)
{
    auto *other = dynamic_cast<TPlanSalaryForOtherForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPlanSalaryForOther, 0)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->FamilyNo(), 21);

    auto *form = dynamic_cast<TIOPlanSalaryForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPlanSalary, 0)));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FamilyNo(), 21);
    form->show();
    QApplication::setActiveWindow(form->window());
    // The insert command on each group: the new row joins the group, classed by it.
    for (TKvorItem *group : {m_direct, m_indirect}) {
        TKvorItem *row = group;
        int at = -1;
        // The search is repeated for each group because a row added under the first one can shift
        // those below. If the group is not shown, at stays -1 and the assertion stops the test
        // before SetRow receives it.
        for (int k = 0; k < form->ReflexCount(); ++k)
            if (form->Reflectors(k)->Item() == row)
                at = form->grItems->FixedRows() + k;
        ASSERT_GE(at, 0) << row->GetIdentNo();
        form->grItems->SetRow(at);
        form->grItems->setFocus();
        const int before = group->GetCount();
        // Each pass needs its own driver, set up before the menu click that brings up the dialog.
        WhenModal<TInsertItemForm>([](TInsertItemForm *dialog) { QTest::mouseClick(ButtonIn(dialog, u"OK"_s), Qt::LeftButton); });
        QTest::keyClick(FocusedIn(form->grItems), Qt::Key_F10, Qt::AltModifier);
        ASSERT_TRUE(form->PopupMenu->isVisible());
        QTest::mouseClick(form->PopupMenu, Qt::LeftButton, {}, form->PopupMenu->actionGeometry(form->miInsert).center());
        Flush();
        ASSERT_EQ(group->GetCount(), before + 1);
        // The old count is the index of an appended child: a group starting with one salary row
        // has before = 1, so the new row is expected at index 1.
        auto *made = dynamic_cast<TKvorItem *>(group->GetItems(before));
        ASSERT_NE(made, nullptr);
        // A dynamic_cast would also accept a derived class, so the row under the indirect group is
        // checked by its exact class name.
        if (group == m_direct)
            EXPECT_NE(dynamic_cast<TVarExpenseItem *>(made), nullptr);
        else
            EXPECT_STREQ(made->ClassName(), "TExpensesItem");
        // The cursor is expected on the new row, no longer on the group from which the command was
        // given.
        EXPECT_EQ(form->grItems->Row(), form->grItems->FixedRows() + form->IndexOfReflector(form->FindItemReflector(made)));
    }
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

} // namespace
