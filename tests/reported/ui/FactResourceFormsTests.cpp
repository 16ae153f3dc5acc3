// The reported material costs window (84), the labour windows (85, 304) and
// the use of profit window (17) on fact variants made from the templates,
// opened by the view manager and driven with keys and clicks: a consumption
// typed with the stocks following, the automatic stock recalculation
// switched from the menu, the stock recalculation button, a wage fund
// typed, and the old use of profit shown read-only.
#include "FactWindowFixtures.h"

#include "core/DataPrecisions.h"
#include "core/RowValues.h"
#include "economics/EcoConsts.h"
#include "economics/FactMaterialItems.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/OneDataItems.h"
#include "reported/UseProfitFixtures.h"
#include "reported/ui/FactMatResourceForms.h"
#include "reported/ui/FactSalaryForms.h"
#include "reported/ui/UseProfitForms.h"
#include "shell/ProjectOptions.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the reported material, labour and use of profit windows over a fact variant and checks
// both the stored figures and what the window shows. The material tests start with OpenMaterials,
// which sets raw and steel, then OpenWindow; the other two open their variant and window
// themselves. Values are read with KindOf(row, period, kind), where kind 1 is the consumption and
// kind 38 the stock at the end of a period. Windows belong to the view manager, so opening another
// variant ends the earlier window as well.
class ResourceWindows : public FactWindowTest
{
protected:
    // A production variant with steel (301) under raw materials (2, 1),
    // 100 in stock at the start; option 109 as Automatic asks.
    void OpenMaterials(bool Automatic)
    {
        OpenProductionVariant();
        TProject *project = m_variant->Project;
        // Set before the window is opened, because the tests expect its menu mark and button to
        // show this option from the start.
        project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileM}, Automatic);
        raw = Find(1, 2, 1);
        ASSERT_NE(raw, nullptr);
        // Consumed as a whole, not by norms per product: quantities are typed.
        raw->SetInTotal(meINTOTAL);
        // The family creates the row from its class name; the cast gives null if the result is of
        // another class, which the next check catches.
        auto *row = dynamic_cast<TFactMaterialExpensesItem *>(
            dynamic_cast<TFamily *>(raw->GetFamily())->CreateNewKvorObject(u"TFactMaterialExpensesItem"_s));
        ASSERT_NE(row, nullptr);
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = 301;
        record.ItemName = u"Сталь"_s;
        record.ItemFlags = TEcoFlags{efSUB, efMATRES, efHASNATDATA};
        record.ItemInTotal = meINTOTAL;
        // The same group and ident by which raw was found, so the record and the SetParent call
        // below name one parent.
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = 1;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(raw);
        row->Init(nullptr);
        // Period 0 holds the stock before the first period. With 40 consumed in period 2, the
        // stocks must become 100, then 100 - 40 = 60.
        row->RunInUpdate([&] { row->SetData(Cur(100), 0, 38); });
        steel = row;
        m_variant->Link();
        ExpandByRules();
        project->SetInUse(true);
        project->EvaluateAll();
        project->SetInUse(false);
        // Clears the mark after the set-up, so that a dirty project later in a test comes from the
        // test's own steps.
        project->SetDirty(false);
    }
    TIOFactMatResourcesForm *OpenWindow()
    {
        // Null when no window opens or when it is of another class, so callers must check the
        // result before use.
        auto *form = dynamic_cast<TIOFactMatResourcesForm *>(
            FormFromParam(m_manager->Perform(VmOpenView, VkFactMatResources, 0)));
        if (form) {
            form->resize(1100, 500);
            Flush();
        }
        return form;
    }
    static int PageRowOf(TIOMatResourcesForm *F, int Page, TKvorItem *Item)
    {
        // Each page has its own grid, so rows are looked up per page. Rows without a reflector are
        // skipped, and -1 means the item is not on the page; callers that go on to use the row
        // should check for it.
        TQivDrawGrid *grid = F->GetGrids(Page);
        for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
            if (TReflector *r = F->InternalGetReflex(Page, row); r && r->Item() == Item)
                return row;
        return -1;
    }
    static int PageColOf(TIOMatResourcesForm *F, int Page, int P, int S)
    {
        TQivDrawGrid *grid = F->GetGrids(Page);
        // Periods count from 1 and each takes HeaderPeriod columns. With one fixed column and two
        // columns per period, period 3, sub-column 0 would be 1 + 2 * 2 + 0 = 5.
        return grid->FixedCols() + (P - 1) * grid->HeaderPeriod() + S;
    }
    // The menu key on the quantity page's current cell opens the menu; Action is clicked.
    static void Choose(TIOFactMatResourcesForm *F, QAction *Action)
    {
        F->Grid1->setFocus(Qt::OtherFocusReason);
        // The menu is asked for on the current cell, so a test must set Row and Col before it
        // calls Choose.
        const QRect cell = F->Grid1->CellRect(F->Grid1->Col(), F->Grid1->Row());
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, cell.center(),
                                  F->Grid1->viewport()->mapToGlobal(cell.center()));
        // sendEvent delivers the event before it returns, so the menu can be checked on the next
        // line without a Flush.
        QApplication::sendEvent(F->Grid1->viewport(), &menuKey);
        ASSERT_TRUE(F->PopupMenu->isVisible());
        ASSERT_TRUE(Action->isVisible() && Action->isEnabled()) << Action->text().toStdString();
        // An action is not a widget and cannot be clicked itself; the click goes to the menu at
        // the place where the action is drawn.
        QTest::mouseClick(F->PopupMenu, Qt::LeftButton, {}, F->PopupMenu->actionGeometry(Action).center());
        Flush();
    }
    // Formats the expected number with the program's own formatter, so footer checks do not depend
    // on separators or decimals written into the test.
    static QString Nat(int Value) { return KvorGetFormatStringByType(dtNat, true, false, Cur(Value)); }
    bool Automatic() const
    {
        // Reads the project's option, not the window's menu mark, so the tests can check the two
        // separately.
        return m_variant->Project->GetAddOptions().Contains(ProjectOptions::OldFileM);
    }

    // Both rows are null until OpenMaterials has run. They live in the variant's family and are
    // not freed here.
    TKvorItem *raw = nullptr;
    TFactMaterialExpensesItem *steel = nullptr;
};

} // namespace

TEST_F(ResourceWindows, AConsumptionTypedIsStoredAndTheStocksFollow)
{
    OpenMaterials(true);
    TIOFactMatResourcesForm *form = OpenWindow();
    // The message list may be empty when the window fails to open, hence the count check before
    // Last.
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    EXPECT_EQ(form->windowTitle().contains(u"Затраты на материальные ресурсы"_s), true);
    EXPECT_TRUE(form->miNeedAutoCalc->isChecked());
    // With the automatic recalculation on, the manual button has to be disabled.
    EXPECT_FALSE(form->sbCalc->isEnabled());
    const int row = PageRowOf(form, 0, steel);
    ASSERT_GE(row, 0);
    const int col = PageColOf(form, 0, 2, 0);

    TypeInCell(form->Grid1, col, row, u"40"_s);

    EXPECT_EQ(KindOf(steel, 2, 1), Cur(40));
    EXPECT_EQ(KindOf(steel, 2, 38), Cur(60));
    // Nothing is consumed after period 2, so the 60 must carry on unchanged to the last period.
    EXPECT_EQ(KindOf(steel, m_variant->Project->GetRange(), 38), Cur(60));
    // Steel is the one row under raw materials given figures here, so the parent must show the
    // same 40 and 60.
    EXPECT_EQ(KindOf(raw, 2, 1), Cur(40));
    EXPECT_EQ(KindOf(raw, 2, 38), Cur(60));
    // The stock grid under the page: 100 at the start of the period, 60 at its end.
    form->Grid1->SetRow(row);
    form->Grid1->SetCol(col);
    Flush();
    EXPECT_EQ(form->FooterCellText(0, col, 0), Nat(100));
    EXPECT_EQ(form->FooterCellText(0, col, 1), Nat(60));
    EXPECT_TRUE(m_variant->Project->GetDirty());
    // The text after << is evaluated only if the check fails, that is, when there is a message for
    // Last to return.
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(ResourceWindows, TheMenuSwitchesTheAutomaticStocksAndRecomputesThem)
{
    OpenMaterials(false);
    // Typed stocks: 40 consumed in period 2, the stocks left as typed.
    steel->RunInUpdate([&] { steel->SetData(Cur(40), 2, 1); });
    TIOFactMatResourcesForm *form = OpenWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->miNeedAutoCalc->isChecked());
    EXPECT_TRUE(form->sbCalc->isEnabled());
    // With the option off, the consumption just set must leave the stored stock of period 2 at
    // zero.
    EXPECT_EQ(KindOf(steel, 2, 38), Currency());
    // The stock at the end of period 2 as the movements give it.
    EXPECT_EQ(KindOf(steel, 2, 287), Cur(-40));
    EXPECT_EQ(KindOf(steel, 3, 287), Currency());
    // Choose opens the menu on the current cell, so steel's cell is made current first.
    form->Grid1->SetRow(PageRowOf(form, 0, steel));
    form->Grid1->SetCol(PageColOf(form, 0, 2, 0));

    Choose(form, form->miNeedAutoCalc);
    EXPECT_TRUE(Automatic());
    EXPECT_TRUE(form->miNeedAutoCalc->isChecked());
    EXPECT_FALSE(form->sbCalc->isEnabled());
    // Switching the option on recomputes at once from the opening 100: nothing is taken in period
    // 1, and 40 in period 2 leaves 60.
    EXPECT_EQ(KindOf(steel, 1, 38), Cur(100));
    EXPECT_EQ(KindOf(steel, 2, 38), Cur(60));
    EXPECT_EQ(KindOf(raw, 2, 38), Cur(60));

    // The second click switches the option off again; it must not bring back the zero stocks from
    // before the first.
    Choose(form, form->miNeedAutoCalc);
    EXPECT_FALSE(Automatic());
    EXPECT_TRUE(form->sbCalc->isEnabled());
    EXPECT_EQ(KindOf(steel, 2, 38), Cur(60));   // kept as they are
}

TEST_F(ResourceWindows, TheStockButtonRecomputesTheCurrentRowAndLeavesTheStocksTyped)
{
    OpenMaterials(false);
    steel->RunInUpdate([&] { steel->SetData(Cur(40), 2, 1); });
    TIOFactMatResourcesForm *form = OpenWindow();
    ASSERT_NE(form, nullptr);
    // Recomputed from the current period, the first, on.
    const int row = PageRowOf(form, 0, steel);
    // Period 1 is made current because the button recomputes from the current column's period on.
    const int col = PageColOf(form, 0, 1, 0);
    form->Grid1->SetRow(row);
    form->Grid1->SetCol(col);
    form->Grid1->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(form->sbCalc, Qt::LeftButton);
    Flush();
    // The button recomputes once and must not switch the automatic option on as a side effect.
    EXPECT_FALSE(Automatic());
    EXPECT_EQ(KindOf(steel, 1, 38), Cur(100));
    EXPECT_EQ(KindOf(steel, 2, 38), Cur(60));
    EXPECT_EQ(KindOf(raw, 2, 38), Cur(60));
    EXPECT_EQ(form->FooterCellText(0, PageColOf(form, 0, 2, 0), 1), Nat(60));
    // From a later period the stocks before it stay as typed.
    steel->RunInUpdate([&] { steel->SetData(Cur(10), 3, 1); });
    form->Grid1->SetCol(PageColOf(form, 0, 3, 0));
    QTest::mouseClick(form->sbCalc, Qt::LeftButton);
    Flush();
    // Starts from the 60 computed before: 60 - 10 = 50 at the end of period 3.
    EXPECT_EQ(KindOf(steel, 3, 38), Cur(50));
    EXPECT_FALSE(Automatic());
    // col still points at period 1, which lies before the recomputed period, so its closing stock
    // stays 100.
    EXPECT_EQ(form->FooterCellText(0, col, 1), Nat(100));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(ResourceWindows, AWageFundTypedIntoTheLabourWindowsIsStoredAndSummed)
{
    struct Case {
        TCalcType Kind;
        quint16 View;
        const char *Class;
    };
    // Both windows go through the same steps. Each pass opens a new variant, which closes the one
    // before, so no pointer may be kept from one pass to the next.
    for (const Case &c : {Case{etPRODUCTION, VkFactSalary, "TIOFactSalaryForm"},
                          Case{etOTHER, VkSalaryForOther, "TSalaryForOtherForm"}}) {
        SCOPED_TRACE(c.Class);
        // Production needs the costing section that OpenProductionVariant adds; the other kind is
        // opened plain.
        if (c.Kind == etPRODUCTION)
            OpenProductionVariant();
        else
            OpenVariant(c.Kind);
        auto *form = dynamic_cast<TIOSalaryForm *>(FormFromParam(m_manager->Perform(VmOpenView, c.View, 0)));
        ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        form->grItems->resize(1000, 500);
        Flush();
        // The cast above accepts any window derived from TIOSalaryForm, so the class name is what
        // tells the two apart.
        EXPECT_STREQ(form->ClassName(), c.Class);
        EXPECT_TRUE(form->windowTitle().contains(u"Трудовые ресурсы"_s));
        TKvorItem *total = Find(1, 0, 2);
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(form->RootReflector()->Item(), total);
        TKvorItem *staff = Find(1, 4, 33);
        ASSERT_NE(staff, nullptr);
        const int row = GridRow(form, staff);
        ASSERT_GE(row, 0);
        TypeInCell(form->grItems, ColOf(form, 3, 0), row, u"1200"_s);
        // The stored figure is not compared with 1200 itself: it must be non-zero, and the total
        // row must show the same amount for period 3.
        const Currency typed = staff->GetSValue(3);
        EXPECT_FALSE(typed.IsZero());
        EXPECT_EQ(total->GetSValue(3), typed);
        EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    }
}

TEST_F(ResourceWindows, OldUseOfProfitIsShownReadOnlyAndAVariantWithoutItOpensNoWindow)
{
    OpenVariant(etPRODUCTION);
    // The variant has no use of profit rows yet, so the command must give a message and no window.
    EXPECT_EQ(FormFromParam(m_manager->Perform(VmOpenView, VkUseProfit, 0)), nullptr);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"В варианте нет данных об использовании прибыли."_s);

    // The rows a file of format 34 gives.
    TFamily *family = m_variant->Project->GetFamilies(11);
    ASSERT_NE(family, nullptr);
    TMemoryStream stream(UseProfitTail(m_variant->Project->GetRange(), 34));
    {
        // The version applies to the load alone; the block ends the guard's life before anything
        // else runs.
        const TStreamFormatVersionGuard reading(34);
        family->LoadTailFromStream(stream);
    }
    ASSERT_EQ(family->GetCount(), 3);
    TKvorItem *root = family->FindItemWord(8192, 0);
    TKvorItem *dividends = family->FindItemWord(8192, 20);
    ASSERT_TRUE(root && dividends);
    // Opened up before the window is made, so that the dividends row below the root is among the
    // rows shown.
    root->SetExpandedIn(VkUseProfit, true);
    m_variant->Link();
    auto *form = dynamic_cast<TUseProfitForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkUseProfit, 0)));
    // Last can be used without a count check because the message from the first attempt is still
    // in the list.
    ASSERT_NE(form, nullptr) << qPrintable(m_messages.Last().Text);
    form->grItems->resize(1000, 500);
    Flush();
    EXPECT_TRUE(form->windowTitle().contains(u"Использование прибыли"_s));
    const int row = GridRow(form, dividends);
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->InternalGetReflex(row)->Level() + 1, dividends->GetLevel());
    // Nothing typed here would be saved: no cell opens, no row is added or removed.
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 3), row));
    TypeInCell(form->grItems, ColOf(form, 3), row, u"7"_s);
    // 42 is the value that came from the stream; the typed 7 must not replace it.
    EXPECT_EQ(dividends->GetSValue(3), Cur(42));
    OpenMenuOn(form, dividends);
    // Hidden or disabled is enough for each command; the test fails only for one that is both
    // visible and enabled.
    for (QAction *a : {form->miInsert, form->miDelete, form->miRename, form->miDelPeriod})
        EXPECT_FALSE(a->isVisible() && a->isEnabled()) << a->text().toStdString();
    // The menu must be closed first, so that the keys below reach the grid and not the menu.
    CloseMenu(form);
    // The keyboard is tried as well as the menu, since a shortcut could add or remove a row even
    // with the menu commands closed.
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Insert, Qt::ControlModifier);
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Delete, Qt::ControlModifier);
    Flush();
    EXPECT_EQ(family->GetCount(), 3);
}
