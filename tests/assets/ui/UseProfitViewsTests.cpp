// The planned use of profit window (view 94) on a real plan, driven as a
// user drives it: opened through the view manager, a tree expanded by its
// button, an amount typed into a row's cell of the focused grid and Enter;
// the amount is stored, the tree's total is recalculated and the other
// windows of the variant are refreshed. A read-only window offers no copy
// or delete commands.
#include "assets/PlanUseProfitFamily.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/RatesViews.h"
#include "assets/ui/UseProfitViews.h"
#include "common/EcoFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

class UseProfitWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        m_variant = std::make_unique<EcoVariant>(EcoRecipe(Plan, etPRODUCTION));
        m_family = new TPlanUseProfitFamily(m_variant->Project);
        m_variant->Project->SortFamilies();
        m_variant->Link();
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
    TTPlanUseProfitForm *OpenUseOfProfit()
    {
        auto *form = dynamic_cast<TTPlanUseProfitForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPlanUseProfit, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }
    TKvorItem *Row(qint16 Ident) { return m_family->FindItemWord(96, Ident); }
    // The grid row that shows the item; -1 when none does.
    static int GridRowOf(TTPlanUseProfitForm *Form, TKvorItem *Item)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return k + Form->grItems->FixedRows();
        return -1;
    }
    // Clicks the expand button of the grid row, as a user opens a tree.
    static void ClickExpandButton(TTPlanUseProfitForm *Form, int ARow)
    {
        TQivDrawGrid *Grid = Form->grItems;
        const int level = Form->RowReflector(ARow)->Level();
        const QRect cell = Grid->CellRect(0, ARow);
        const int x = Grid->Layout().IndicatorBoundary + level * 15 / 2 + 7;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        Flush();
    }
    // Alt+F10 opens the window's menu on the current cell; it is closed again.
    static bool OpenMenu(TTPlanUseProfitForm *Form, int ACol, int ARow)
    {
        TQivDrawGrid *grid = Form->grItems;
        grid->SetRow(ARow);
        grid->SetCol(ACol);
        grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
        const bool shown = Form->PopupMenu->isVisible();
        Form->PopupMenu->close();
        return shown;
    }

    std::unique_ptr<EcoVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    TPlanUseProfitFamily *m_family = nullptr;
};

TEST_F(UseProfitWindow, ATypedUseOfProfitIsStoredAndItsTreeTotalFollows)
{
    TestViewForm *other = Open(m_manager.get(), 5);
    TTPlanUseProfitForm *form = OpenUseOfProfit();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемое использование прибыли"_s)) << qPrintable(form->windowTitle());
    // The two trees, closed: their totals only.
    ASSERT_EQ(form->ReflexCount(), 2);
    EXPECT_EQ(form->Reflectors(0)->Item(), Row(20));
    EXPECT_EQ(form->Reflectors(1)->Item(), Row(30));
    TQivDrawGrid *grid = form->grItems;
    ClickExpandButton(form, GridRowOf(form, Row(20)));
    ASSERT_EQ(form->ReflexCount(), 4);
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    const int col = grid->FixedCols() + 1;   // period 2
    const int dividends = GridRowOf(form, Row(21));
    ASSERT_GT(dividends, 0);
    // A total is not typed into.
    EXPECT_FALSE(EditorOpensIn(grid, col, GridRowOf(form, Row(20))));
    TypeInCell(grid, col, dividends, u"150"_s);   // in thousands, the variant's display scale
    Flush();
    TypeInCell(grid, col, GridRowOf(form, Row(22)), u"25"_s);
    Flush();

    EXPECT_EQ(Row(21)->GetSValue(2), Cur(150000));
    EXPECT_EQ(Row(20)->GetSValue(2), Cur(175000));
    EXPECT_EQ(Row(20)->GetSValue(3), Currency());
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_EQ(EditorTextIn(grid, col, dividends), u"150,000"_s);
    EXPECT_TRUE(m_messages.Count() == 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(UseProfitWindow, RowsAreNotInsertedRenamedOrDeletedAndAReadOnlyWindowCopiesNothing)
{
    TTPlanUseProfitForm *form = OpenUseOfProfit();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    ClickExpandButton(form, GridRowOf(form, Row(30)));
    const int col = grid->FixedCols() + 1;
    const int row = GridRowOf(form, Row(31));
    ASSERT_GT(row, 0);
    ASSERT_TRUE(OpenMenu(form, col, row));
    for (QAction *a : {form->miRename, form->miInsert, form->miDelete})
        EXPECT_FALSE(a->isVisible() || a->isEnabled()) << qPrintable(a->text());
    for (QAction *a : {form->miCopyStr, form->miDelStr, form->miCopyPeriod, form->miDelPeriod})
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << qPrintable(a->text());
    // A total row offers no copy of its data.
    ASSERT_TRUE(OpenMenu(form, col, GridRowOf(form, Row(30))));
    EXPECT_FALSE(form->miCopyStr->isEnabled());

    form->SetReadOnly(true);
    ASSERT_TRUE(OpenMenu(form, col, row));
    for (QAction *a : {form->miCopyStr, form->miDelStr, form->miCopyPeriod, form->miDelPeriod})
        EXPECT_FALSE(a->isEnabled()) << qPrintable(a->text());
}

} // namespace
