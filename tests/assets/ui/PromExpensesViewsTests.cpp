// The production and sales costs window (view 27) of a production plan,
// opened through the view manager: its root row, which rows open, and the
// class and data of a row added under a group.
#include "assets/ui/PromExpensesViews.h"
#include "assets/ui/RatesViews.h"
#include "economics/CostItems.h"
#include "economics/CostPriceItems.h"
#include "economics/VarExpenses.h"
#include "common/ModalDrivers.h"
#include "economics/ui/ExpenseDlgs.h"
#include "SmallPlanWindowFixtures.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/InsertItemForms.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QMenu>
#include <QTest>


using namespace Qt::StringLiterals;

namespace {

// Checks the costs window on a tree with a variable and a fixed group under one total row. SetUp
// builds the rows, expands the groups and opens the plan; the tests find a grid row by its item
// with RowOf and run the insert command with InsertOn. They cover the class and data of inserted
// rows, which rows may expand or offer the group command, and the underline of a cost entered per
// product. The dialog driver must be set up with WhenModal before InsertOn is called.
class PromExpensesWindow : public SmallPlanWindowFixture
{
protected:
    void SetUp() override
    {
        SmallPlanWindowFixture::SetUp();
        EcoVariant &v = m_plan->v;
        auto *root = v.Row<TExpensesItem>(21, 6, 0, {efTOTAL});
        m_variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL}, root);
        m_fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, root);
        m_other = v.Row<TExpensesItem>(21, 2, 51, {}, m_variable);
        m_commercial = v.Row<TExpensesItem>(21, 4, 32, {}, m_fixed);
        // These two rows share flags, class and parent, so the underline test can tell them apart
        // by their SetInTotal mode alone.
        m_perProduct = v.Row<TVarExpenseItem>(21, 2, 300, {efLOCALTUNING}, m_other);
        m_inTotal = v.Row<TVarExpenseItem>(21, 2, 301, {efLOCALTUNING}, m_other);
        // m_other lies inside m_variable, so both are expanded to give rows 300 and 301 a place in
        // the grid; the underline test needs them there.
        m_other->SetExpandedIn(VkPromExpenses, true);
        m_fixed->SetExpandedIn(VkPromExpenses, true);
        m_variable->SetExpandedIn(VkPromExpenses, true);
        OpenPlan(false);
    }

    // A function that returns a value cannot use ASSERT, so a wrong form is reported with EXPECT
    // and the null pointer goes back to the caller.
    TIOPromExpensesForm *Open()
    {
        auto *form = dynamic_cast<TIOPromExpensesForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPromExpenses, 0)));
        EXPECT_NE(form, nullptr);
        if (form) {
            form->show();
            QApplication::setActiveWindow(form->window());
        }
        return form;
    }
    // Reflector k stands on grid row FixedRows() + k: with one fixed row, the third reflector (k =
    // 2) is on row 3. An item that is not shown gives -1.
    int RowOf(TIOPromExpensesForm *Form, TKvorItem *Item)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    // The user puts the cursor on Item's row, opens the menu with Alt+F10 and clicks the insert command.
    void InsertOn(TIOPromExpensesForm *Form, TKvorItem *Item)
    {
        // The row is made current before the menu opens, because the insert command acts on the
        // current row.
        Form->grItems->SetRow(RowOf(Form, Item));
        Form->grItems->setFocus();
        QTest::keyClick(FocusedIn(Form->grItems), Qt::Key_F10, Qt::AltModifier);
        ASSERT_TRUE(Form->PopupMenu->isVisible());
        ASSERT_TRUE(Form->miInsert->isEnabled());
        QTest::mouseClick(Form->PopupMenu, Qt::LeftButton, {}, Form->PopupMenu->actionGeometry(Form->miInsert).center());
        Flush();
    }

    TKvorItem *m_perProduct = nullptr, *m_inTotal = nullptr;
    TKvorItem *m_variable = nullptr, *m_fixed = nullptr, *m_other = nullptr, *m_commercial = nullptr;
};

TEST_F(PromExpensesWindow, ANewRowTakesItsClassFromItsParentAndTheFirstRowOfAGroupItsData)
{
    auto *form = Open();
    ASSERT_NE(form->RootReflector(), nullptr);
    EXPECT_EQ(form->RootReflector()->GetName(), u"Затраты на производство и реализацию, всего"_s);
    EXPECT_EQ(form->XLCaption(), u"Затраты на производство"_s);

    // Under the commercial costs the new row is commercial and the first takes the group's data.
    m_commercial->SetData(Cur(70), 2, 0);
    // The first entry of the parent box is the commercial row, which shows that the dialog starts
    // from the row under the cursor.
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) {
        EXPECT_EQ(dialog->ParentBox()->itemText(0), m_commercial->GetName());
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    InsertOn(form, m_commercial);
    ASSERT_EQ(m_commercial->GetCount(), 1);
    auto *first = dynamic_cast<TKvorItem *>(m_commercial->GetItems(0));
    ASSERT_NE(first, nullptr);
    // The exact class name is compared, so neither a base nor a derived class would pass.
    EXPECT_STREQ(first->ClassName(), "TCommercialItem");
    EXPECT_GE(first->GetIdentNo(), 256);
    // The 70 was put on the group while it had no children; after the insertion it is read back at
    // the same place from the first child.
    Currency moved;
    first->GetData(moved, 2, 0);
    EXPECT_EQ(moved, Cur(70));
    EXPECT_EQ(form->grItems->Row(), RowOf(form, first));

    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) { QTest::mouseClick(dialog->OkButton(), Qt::LeftButton); });
    InsertOn(form, m_commercial);
    ASSERT_EQ(m_commercial->GetCount(), 2);
    auto *second = dynamic_cast<TKvorItem *>(m_commercial->GetItems(1));
    EXPECT_STREQ(second->ClassName(), "TCommercialItem");
    EXPECT_NE(second->GetIdentNo(), first->GetIdentNo());
    // The group already has a child by now, so nothing is handed on: the first row got 70 and the
    // second reads zero at the same place.
    Currency none;
    second->GetData(none, 2, 0);
    EXPECT_EQ(none, Currency());

    // Under the other variable costs a variable expense; under the fixed costs a plain expense row.
    const int others = m_other->GetCount();
    // This parent brings up TInsertItemForm, while the commercial and fixed rows bring up
    // TPlanExpensesDialog, so the driver has to name the matching type.
    WhenModal<TInsertItemForm>([](TInsertItemForm *dialog) { QTest::mouseClick(ButtonIn(dialog, u"OK"_s), Qt::LeftButton); });
    InsertOn(form, m_other);
    ASSERT_EQ(m_other->GetCount(), others + 1);
    // m_other starts with rows 300 and 301, so others is 2 and the new row is expected at index 2.
    EXPECT_NE(dynamic_cast<TVarExpenseItem *>(m_other->GetItems(others)), nullptr);

    const int fixed = m_fixed->GetCount();
    WhenModal<TPlanExpensesDialog>([&](TPlanExpensesDialog *dialog) { QTest::mouseClick(dialog->OkButton(), Qt::LeftButton); });
    InsertOn(form, m_fixed);
    ASSERT_EQ(m_fixed->GetCount(), fixed + 1);
    // The parent is now the fixed group itself, not its commercial row, and the class changes with
    // it from TCommercialItem to TExpensesItem.
    EXPECT_STREQ(m_fixed->GetItems(fixed)->ClassName(), "TExpensesItem");
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(PromExpensesWindow, InTheVariableCostsOnlyTheOtherVariableCostsOpen)
{
    auto *form = dynamic_cast<TIOPromExpensesForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPromExpenses, 0)));
    ASSERT_NE(form, nullptr);
    // The return type is written out because a TReflector pointer and nullptr would not deduce to
    // one type.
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
        // The expected value follows from the item: the command must be both visible and enabled
        // on m_other, and neither on m_fixed.
        EXPECT_EQ(form->miGroupRename->isVisible(), item == m_other);
        EXPECT_EQ(form->miGroupRename->isEnabled(), item == m_other);
        // Closing the menu makes the second pass open it afresh for its own row.
        form->PopupMenu->hide();
    }
}

// Compares four rows, of which only the one in meFORUNIT mode may get the underline; the modes are
// set before the window opens.
TEST_F(PromExpensesWindow, AnOtherVariableCostEnteredPerProductIsUnderlined)
{
    m_perProduct->SetInTotal(meFORUNIT);
    m_inTotal->SetInTotal(meINTOTAL);
    // Confirms that the mode took hold, so that a missing underline further on points to the
    // painting and not to the model.
    ASSERT_EQ(m_perProduct->GetInTotal(), meFORUNIT);
    auto *form = Open();
    form->show();
    // The name cell as the grid paints it.
    const auto underlined = [&](TKvorItem *Item) {
        const int row = RowOf(form, Item);
        // A missing row makes the lambda return false, which would satisfy the EXPECT_FALSE checks
        // below, so it is reported here.
        EXPECT_GE(row, 0);
        TReflector *r = row >= 0 ? form->InternalGetReflex(row) : nullptr;
        if (!r)
            return false;
        // The image only gives the painter something to work on. The answer comes from the font
        // that PreparePaint leaves on the painter, not from the pixels.
        QImage image(200, 20, QImage::Format_RGB32);
        QPainter painter(&image);
        QString text = r->GetName();
        quint16 format = 0;
        r->PreparePaint(&painter, image.rect(), -1, 0, text, format);
        return painter.font().underline();
    };
    EXPECT_TRUE(underlined(m_perProduct));
    EXPECT_FALSE(underlined(m_inTotal));
    EXPECT_FALSE(underlined(m_other));
    EXPECT_FALSE(underlined(m_commercial));
    // repaint() paints at once instead of queuing an update, so the grid's own drawing of these
    // rows also runs within the test.
    form->grItems->viewport()->repaint();
}

} // namespace
