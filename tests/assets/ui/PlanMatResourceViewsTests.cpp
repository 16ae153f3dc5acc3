// The plan material resources window (view 23) opened through the view
// manager on a production plan: the quantity captions, the rows of an own
// material on the value page, the suppliers command on user rows only, and
// the class of a new resource row.
#include "assets/ui/PlanMatResourceViews.h"
#include "assets/ui/RatesViews.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "common/LayoutFaults.h"
#include "common/ModalDrivers.h"
#include "economics/ui/MatResourceDlgs.h"
#include "SmallPlanWindowFixtures.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/QivDrawGrid.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Builds a small expense tree in section 21, opens the material resources window on it and checks
// what the window shows and which commands it enables. SetUp hangs three resource rows under one
// raw materials row before the plan is opened; each test then gets the form from the view manager
// and finds rows by comparing the reflector's item. Page 0 belongs to Grid1 and page 1 to Grid2,
// so the page number given to InternalGetReflex must agree with the grid being walked.
class PlanMatResourcesWindow : public SmallPlanWindowFixture
{
protected:
    void SetUp() override
    {
        SmallPlanWindowFixture::SetUp();
        EcoVariant &v = m_plan->v;
        auto *root = v.Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
        m_raw = v.Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, root);
        m_raw->SetInTotal(meINTOTAL);
        // The resources are children of this row, so it is marked expanded for this view before
        // the window opens; the tests look for the children among the grid rows.
        m_raw->SetExpandedIn(VkPlanMatResources, true);
        // Three cases for the suppliers command: ident 7 lies below 256, while 301 and 302 lie
        // above it and only 302 carries efOWNMATERIAL. The first test expects the command on 301
        // alone.
        m_standard = Resource(7, u"Вода"_s, {});
        m_steel = Resource(301, u"Сталь"_s, {});
        m_own = Resource(302, u"Заготовка"_s, {efOWNMATERIAL});
        OpenPlan(true);
    }
    // Fills a create record by hand because the name, flags and totalling mode all travel in it.
    // m_raw must exist before the call: its ident goes into the record and it becomes the parent.
    TKvorItem *Resource(qint16 Ident, const QString &Name, TEcoFlags Flags)
    {
        auto *row = new TMatResourcesItem(m_plan->v.Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemName = Name;
        // Each resource gets efHASNATDATA here, so callers pass only the flags that set one row
        // apart.
        record.ItemFlags = Flags + TEcoFlags{efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = m_raw->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(m_raw);
        row->Init(nullptr);
        return row;
    }

    // The menu key on the grid's current cell opens the window's menu, as a user does; it is left open.
    static void OpenMenu(TIOPlanMatResourcesForm *Form, TQivDrawGrid *Grid)
    {
        // A menu left open by an earlier call would satisfy the visibility check below even if
        // this key press did nothing.
        Form->PopupMenu->hide();
        Grid->setFocus(Qt::OtherFocusReason);
        const QRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
        // The position is the centre of the current cell, so the caller has to set the grid's row
        // first.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, cell.center(), Grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(Grid->viewport(), &menuKey);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Form->PopupMenu->isVisible());
    }
    // Searches page 0 only. The result counts the fixed rows, so it can go straight to SetRow; an
    // item without a row gives -1.
    static int RowOf(TIOPlanMatResourcesForm *Form, TKvorItem *Item)
    {
        for (int row = Form->Grid1->FixedRows(); row < Form->Grid1->RowCount(); ++row)
            if (TReflector *r = Form->InternalGetReflex(0, row); r && r->Item() == Item)
                return row;
        return -1;
    }

    TKvorItem *m_raw = nullptr, *m_standard = nullptr, *m_steel = nullptr, *m_own = nullptr;
};

TEST_F(PlanMatResourcesWindow, AnOwnMaterialShowsItsOwnReceiptsAndOnlyUserRowsGetSuppliers)
{
    auto *form = dynamic_cast<TIOPlanMatResourcesForm *>(
        FormFromParam(m_manager->Perform(VmOpenView, VkPlanMatResources, 0)));
    ASSERT_NE(form, nullptr);
    QString caption;
    form->GetGridCaption(0, 2, caption);
    EXPECT_EQ(caption, u"Приобретено/ Поступило"_s);

    form->show();
    QApplication::setActiveWindow(form->window());
    TQivDrawGrid *grid = form->Grid1;
    std::map<TKvorItem *, bool> enabled;
    // The first row is set directly and the later ones are reached with the Down key, so comparing
    // the row with the loop counter also proves that each press moves by exactly one row.
    grid->SetRow(grid->FixedRows());
    grid->setFocus(Qt::OtherFocusReason);
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row) {
        if (row > grid->FixedRows())
            QTest::keyClick(FocusedIn(grid), Qt::Key_Down);
        EXPECT_EQ(grid->Row(), row);
        OpenMenu(form, grid);
        // Rows without a current item are passed over. Were an item to stand on two rows, the
        // later one would overwrite the earlier.
        if (TKvorItem *item = form->CurrentItem())
            enabled[item] = form->actSuppliers->isEnabled();
        form->PopupMenu->hide();
    }
    // Reading a missing key with operator[] would add it as false, so the three resources are
    // first shown to have been visited.
    ASSERT_TRUE(enabled.count(m_steel) && enabled.count(m_own) && enabled.count(m_standard));
    EXPECT_TRUE(enabled[m_steel]);
    EXPECT_FALSE(enabled[m_own]);
    EXPECT_FALSE(enabled[m_standard]);
    EXPECT_FALSE(enabled[m_raw]);

    // On the value page an own material shows what came from own production.
    const auto valueRows = [&](TKvorItem *Item) {
        QStringList names;
        for (int row = form->Grid2->FixedRows(); row < form->Grid2->RowCount(); ++row)
            if (TReflector *r = form->InternalGetReflex(1, row); r && r->Item() == Item)
                names << r->GetName();
        return names;
    };
    // One item owns several rows of this page; the list keeps them in grid order, the item's own
    // name first.
    EXPECT_EQ(valueRows(m_own), (QStringList{u"Заготовка"_s, u"Поступило из собств. производства"_s,
                                            u"Списано на производство"_s, u"Реализовано"_s}));
    // value(1) yields an empty string for a shorter list, so a missing row fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(valueRows(m_steel).value(1), u"Приобретено"_s);

    // The insert command on the raw materials makes a resource row of the plan among them.
    const int before = m_raw->GetCount();
    // The walk above left the cursor on the last row, so it is put back on the group that is to
    // receive the new resource.
    grid->SetRow(RowOf(form, m_raw));
    grid->setFocus(Qt::OtherFocusReason);
    QStringList faults;
    // The driver is set up before the command that opens the dialog; it fills faults, which is
    // checked once the dialog is done.
    WhenModal<TInsertMatResourceDlg>([&faults](TInsertMatResourceDlg *dialog) {
        // The dialog shows its texts whole, none drawn over another.
        faults = LayoutFaults(dialog);
        ASSERT_TRUE(dialog->OkButton()->isEnabled());
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    OpenMenu(form, grid);
    ASSERT_TRUE(form->miInsert->isEnabled());
    QTest::mouseClick(form->PopupMenu, Qt::LeftButton, {}, form->PopupMenu->actionGeometry(form->miInsert).center());
    Flush();
    ASSERT_EQ(m_raw->GetCount(), before + 1);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The new row is found by elimination: with the count up by exactly one, the only child that
    // SetUp did not make is the added one.
    TKvorItem *added = nullptr;
    for (int i = 0; i < m_raw->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(m_raw->GetItems(i));
            child && child != m_standard && child != m_steel && child != m_own)
            added = child;
    ASSERT_NE(dynamic_cast<TMatResourcesItem *>(added), nullptr);
    EXPECT_EQ(added->GetParent(), m_raw);
    EXPECT_GE(added->GetIdentNo(), 256);
    EXPECT_TRUE(added->EcoFlagSet(efMATRES));
    EXPECT_GE(RowOf(form, added), 0);
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(PlanMatResourcesWindow, TheExciseCommandServesAnExcisedMaterialOnTheValuePage)
{
    // Steel is the only row given this option, which lets m_own serve as the counterexample on the
    // same page.
    dynamic_cast<TCustomMatResItem *>(m_steel)->SetOptions(TItemOptions{pioExcised});
    auto *form = dynamic_cast<TIOPlanMatResourcesForm *>(
        FormFromParam(m_manager->Perform(VmOpenView, VkPlanMatResources, 0)));
    ASSERT_NE(form, nullptr);
    form->show();
    // Puts the cursor on the item's first row, opens the menu there and only then reads the state
    // of the excise command.
    const auto select = [&](TQivDrawGrid *Grid, int Page, TKvorItem *Item) {
        for (int row = Grid->FixedRows(); row < Grid->RowCount(); ++row)
            if (TReflector *r = form->InternalGetReflex(Page, row); r && r->Item() == Item) {
                Grid->SetRow(row);
                break;
            }
        OpenMenu(form, Grid);
        return form->actExcise->isEnabled();
    };
    // The same excised steel gives false on page 0 and true on page 1, while m_own gives false on
    // page 1, so both the page and the option count.
    EXPECT_FALSE(select(form->Grid1, 0, m_steel));
    EXPECT_FALSE(form->sbExcise->isVisible());
    QTabBar *bar = form->PageControl->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    Flush();
    ASSERT_EQ(form->PageControl->currentIndex(), 1);
    EXPECT_TRUE(form->sbExcise->isVisible());
    EXPECT_TRUE(select(form->Grid2, 1, m_steel));
    EXPECT_FALSE(select(form->Grid2, 1, m_own));
}

} // namespace
