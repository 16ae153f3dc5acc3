// The reported cost windows on fact variants: the product cost window of a
// production variant (16), the window of services and other activities
// (303) and the trade window (363), typed into, cleared by period, their
// rows dragged, their recalculation range and their export.
#include "FactWindowFixtures.h"

#include "economics/FactFamilies.h"
#include "reported/FactTemplateRows.h"
#include "reported/FactGoodsFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/FactTradeFamily.h"
#include "reported/OneDataCostItems.h"
#include "reported/ui/FactExpensesForms.h"
#include "shell/ProjectManagers.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/ServiceMatResDlgs.h"
#include "views/RadioGroups.h"

#include "common/ModalDrivers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Fixture of the cost window tests, with two helpers on top of the fact window base. BuyGoods
// enters a purchase in family 35 and recalculates it, which gives the trade test its purchase cost
// row. ShowCost opens the window through the project manager's command, so the kind of the variant
// decides the form class, while other tests name the view kind themselves in OpenView. A variant
// has to be open before either helper is called, since both reach through m_variant.
class CostWindow : public FactWindowTest
{
protected:
    // A kind of goods bought for Value in period P; the goods section's
    // purchase cost of the goods sold (35: 6, 5), evaluated.
    TKvorItem *BuyGoods(int P, Currency Value)
    {
        auto *goods = dynamic_cast<TFactGoodsFamily *>(m_variant->Project->GetFamilies(35));
        EXPECT_NE(goods, nullptr);
        // EXPECT_NE records the failure but does not leave the function, and the ASSERT macros
        // cannot be used where a value is returned, so null is handed back here.
        if (!goods)
            return nullptr;
        auto *row = m_variant->Row<TFactGoodsItem>(35, 1, 301, {efHASNATDATA}, goods->Root());
        m_variant->Link();
        row->RunInUpdate([&] { row->SetBSValue(P, Value); });
        row->SetModified(true);
        // The row's value alone does not bring the section's total up to date. Family 35 is
        // recalculated from period 1 to the last one before its purchase cost row is returned, so
        // callers read an evaluated amount.
        m_variant->Project->RecalcProject(35, 1, m_variant->Project->GetRange());
        return goods->BuyGoods();
    }
    TPrimaryGridForm *ShowCost()
    {
        TProjectManager *projects = m_variant->Manager.get();
        const int entry = projects->IndexOfProject(m_variant->Project);
        // The test's view manager is attached to the project's entry just for the command and
        // detached right after it. That way the window opens in m_manager, where the return
        // statement looks for it.
        projects->SetViewManagers(entry, m_manager.get());
        projects->ShowCost();
        projects->SetViewManagers(entry, nullptr);
        Flush();
        // A newly opened view is the last in the manager. With no view, or with one of another
        // type, the result is null, so callers assert it before use.
        return m_manager->Count() > 0 ? dynamic_cast<TPrimaryGridForm *>(m_manager->Views(m_manager->Count() - 1))
                                      : nullptr;
    }
};

// Four activities map to three form classes: services and other activities share one and differ in
// caption and root name. ShowCost picks the class, so the table checks that choice as well as the
// contents. A failed ASSERT ends the whole test, leaving the later kinds unchecked.
TEST_F(CostWindow, ShowCommandOpensTheCostWindowOfTheActivityWithItsFooterRows)
{
    struct Case {
        TCalcType Kind;
        const char *Class;
        QString Caption, Root;
        // Whether a second footer row stands under the reported cost. It is false for production,
        // giving one footer row, and true for the others, giving two.
        bool Difference;
    };
    const Case cases[] = {
        {etPRODUCTION, "TFactPromExpensesForm", u"Затраты на производство продукции"_s,
         u"Себестоимость произведенной продукции"_s, false},
        {etSERVICE, "TFactServiceExpensesForm", u"Затраты на оказание услуг"_s, u"Себестоимость оказанных услуг"_s, true},
        {etOTHER, "TFactServiceExpensesForm", u"Затраты"_s, u"Себестоимость продаж"_s, true},
        {etTRADE, "TFactTradeExpensesForm", u"Затраты на торговую деятельность"_s,
         u"Полная себестоимость реализованных товаров"_s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Class);
        if (c.Kind == etPRODUCTION)
            OpenProductionVariant();
        else
            OpenVariant(c.Kind);
        auto *form = dynamic_cast<TFactIOExpensesForm *>(ShowCost());
        ASSERT_NE(form, nullptr);
        EXPECT_STREQ(form->ClassName(), c.Class);
        // Just the start of the title is compared, so text after the caption does not matter.
        EXPECT_TRUE(form->windowTitle().startsWith(c.Caption)) << qPrintable(form->windowTitle());
        EXPECT_EQ(form->FirstColCaption(), u"Виды затрат"_s);
        EXPECT_EQ(form->RootReflector()->GetName(), c.Root);
        ASSERT_NE(form->GetFooterReflectors(0), nullptr);
        EXPECT_EQ(form->GetFooterReflectors(0)->Item(), Find(1, 0, 4));
        EXPECT_EQ(form->GetFooterReflectors(1) != nullptr, c.Difference);
        EXPECT_EQ(form->grItems->FooterRowCount(), c.Difference ? 2 : 1);
        EXPECT_GT(form->ReflexCount(), 0);
        // The streamed text is evaluated only when the check fails, so Last() is not called while
        // no message exists.
        EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    }
}

// Open, type, Enter: the cost is stored, the cost total and the difference
// follow and the other windows are refreshed.
TEST_F(CostWindow, TypedCostIsStoredAndTheTotalAndDifferenceFollow)
{
    OpenVariant(etSERVICE);
    TKvorItem *root = Find(1, 6, 0);
    TKvorItem *depreciation = Find(1, 4, 15);
    ASSERT_NE(depreciation, nullptr);
    // A second window in the same manager, there to count the grid updates that the edit sends
    // out.
    TestViewForm *other = Open(m_manager.get(), 5);
    auto *form = OpenView<TFactServiceExpensesForm>(VkFactServiceExpenses);
    ASSERT_NE(form, nullptr);
    const int row = GridRow(form, depreciation);
    ASSERT_GE(row, 0);
    // Events still pending from opening the form are handled before the counter is read, so that
    // they cannot pass for a refresh caused by the edit.
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TypeInCell(form->grItems, ColOf(form, 4), row, u"75"_s);
    Flush();

    // The window takes thousands and the row keeps units: 75 typed is 75000 stored. No other cost
    // is entered in period 4, so the root shows the same 75000.
    EXPECT_EQ(depreciation->GetSValue(4), Cur(75000));
    EXPECT_EQ(root->GetSValue(4), Cur(75000));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

// Four cells get 10000: an indirect row (4, 15) and a direct row (2, 27), each in periods 3 and 4.
// The command run on period 3 may clear one of them and must leave the other three.
TEST_F(CostWindow, DeletingThePeriodsDataClearsOnlyTheIndirectCostsOfThatPeriod)
{
    OpenVariant(etSERVICE);
    TKvorItem *depreciation = Find(1, 4, 15);
    TKvorItem *charges = Find(1, 2, 27);
    ASSERT_TRUE(depreciation && charges);
    for (int p : {3, 4})
        for (TKvorItem *row : {depreciation, charges})
            row->SetSValue(p, Cur(10000));
    // SetSValue on the rows goes past the window, so the totals are recalculated here. Without it
    // the zero expected of the indirect group at the end would say nothing about the command.
    m_variant->Project->RecalcProject(1, 1, m_variant->Project->GetRange());
    auto *form = OpenView<TFactServiceExpensesForm>(VkFactServiceExpenses);
    ASSERT_NE(form, nullptr);
    // The command takes its period from the current column, so the cursor is put on period 3
    // before the menu is opened.
    form->grItems->SetCol(ColOf(form, 3));
    ChooseMenuItem(form, depreciation, form->miDelPeriod);

    EXPECT_EQ(depreciation->GetSValue(3), Currency());
    EXPECT_EQ(depreciation->GetSValue(4), Cur(10000));
    EXPECT_EQ(charges->GetSValue(3), Cur(10000));
    EXPECT_EQ(Find(1, 4, 0)->GetSValue(3), Currency());
}

// Two drags of the same row: onto a row of the direct costs, which must leave its parent
// unchanged, then onto the first row of its own parent, which must put it at index 0.
TEST_F(CostWindow, ACostRowMovesOnlyAmongTheRowsOfItsParent)
{
    OpenVariant(etSERVICE);
    TKvorItem *indirect = Find(1, 4, 0);
    TKvorItem *rent = AddRow("TFactOneDataCostItem", indirect, 300, u"Аренда"_s, {efONLYCOST});
    m_variant->Link();
    // The group is expanded for this view kind before the form is opened, so that the new row has
    // a grid row to be dragged from.
    indirect->SetExpandedIn(VkFactServiceExpenses, true);
    auto *form = OpenView<TFactServiceExpensesForm>(VkFactServiceExpenses);
    ASSERT_NE(form, nullptr);
    form->show();
    Flush();
    TKvorItem *charges = Find(1, 2, 27);
    ASSERT_GE(GridRow(form, charges), 0);

    DragRow(form, GridRow(form, rent), GridRow(form, charges));
    EXPECT_EQ(rent->GetParent(), indirect);
    TKvorItem *first = dynamic_cast<TKvorItem *>(indirect->GetItems(0));
    // Grid rows are looked up anew for each drag, because a drop can change the positions.
    DragRow(form, GridRow(form, rent), GridRow(form, first));
    EXPECT_EQ(indirect->IndexOf(rent), 0);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(CostWindow, AnEditRecalculatesUpToTheNextJanuaryInsideTheVariant)
{
    struct Case {
        TDateTime To;
        int Month;       // of the edited period, in 2020
        // Counted from 0, while Month counts from 1: 12 is January 2021 and 9 is October 2020, but
        // Month 10 is October as well.
        int StopMonth;   // of the answer: months after January 2020
    };
    const Case cases[] = {
        {EncodeDate(2021, 12, 1), 6, 12},   // the next January
        {EncodeDate(2020, 10, 1), 6, 9},    // the variant ends first: the last period
        {EncodeDate(2021, 12, 1), 1, 0},    // a January period itself
        {EncodeDate(2020, 10, 1), 10, 9},   // the last period itself
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Month);
        TVariantRecipe recipe;
        recipe.From = EncodeDate(2020, 1, 1);
        recipe.To = c.To;
        OpenVariant(etSERVICE, recipe);
        auto *form = OpenView<TFactServiceExpensesForm>(VkFactServiceExpenses);
        ASSERT_NE(form, nullptr);
        TKvorHostObject *project = m_variant->Project;
        // Finds a period by its date, so the test does not depend on which index January 2020 has.
        // For January 2021 the sum is (2021 - 2020) * 12 + 1 - 1 = 12. The answer is -1 when no
        // period starts in that month.
        const auto periodOf = [&](int MonthsAfterJanuary) {
            for (int p = 0; p <= project->GetRange(); ++p) {
                int y = 0, m = 0, d = 0;
                DecodeDate(project->GetDate(p), y, m, d);
                if ((y - 2020) * 12 + m - 1 == MonthsAfterJanuary)
                    return p;
            }
            return -1;
        };
        // Month loses 1 to fit the zero-based count: June, 6, is looked up as 5 months after
        // January.
        const int edited = periodOf(c.Month - 1);
        ASSERT_GE(edited, 0);
        EXPECT_EQ(form->GetRecalcStopIndex(edited), periodOf(c.StopMonth));
    }
}

TEST_F(CostWindow, TheProductWindowShowsTheReportedCostAsItsOnlyFooterRow)
{
    OpenProductionVariant();
    auto *form = OpenView<TFactPromExpensesForm>(VkFactPromExpenses);
    ASSERT_NE(form, nullptr);
    // This window has no difference row, so the accessor must answer null; the reported cost (0,
    // 4) is the one row in the footer.
    EXPECT_EQ(form->Difference(), nullptr);
    EXPECT_EQ(form->ReportExpenses()->Item(), Find(1, 0, 4));
    // The direct costs open as the expand rules say, their rows under their own names.
    const int salary = GridRow(form, Find(1, 2, 7));
    ASSERT_GE(salary, 0);
    EXPECT_EQ(form->InternalGetReflex(salary)->GetName(), u"Затраты на оплату труда работников основного производства"_s);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

// The group command of the other variable costs runs the group dialog; the
// way of entering the costs chosen there is stored.
TEST_F(CostWindow, TheProductWindowChangesTheWayOfTheOtherVariableCostsThroughTheGroupDialog)
{
    OpenProductionVariant();
    TKvorItem *other = Find(1, 2, 51);
    ASSERT_NE(other, nullptr);
    auto *form = OpenView<TFactPromExpensesForm>(VkFactPromExpenses);
    ASSERT_NE(form, nullptr);
    // The group command must be hidden on the salary row (2, 7). This menu is closed again before
    // the command is chosen on the row that offers it.
    OpenMenuOn(form, Find(1, 2, 7));
    EXPECT_FALSE(form->miGroupRename->isVisible());
    CloseMenu(form);

    // The way the row does not have now is chosen, so the final comparison cannot pass on an
    // unchanged row. A row at meINTOTAL is switched to meFORUNIT, and one at any other value to
    // meINTOTAL.
    const TVarExpenses way = other->GetInTotal() == meINTOTAL ? meFORUNIT : meINTOTAL;
    bool shown = false;
    // The handler is set up before the menu command, because the modal dialog holds up the test
    // until it is closed. The flag shows that the dialog really opened.
    WhenModal<TRenameExpensesGroupDlg>([&](TRenameExpensesGroupDlg *d) {
        shown = true;
        ClickIndicator(d->WayGroup()->Buttons(way));
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ChooseMenuItem(form, other, form->miGroupRename);
    EXPECT_TRUE(shown);
    EXPECT_EQ(other->GetInTotal(), way);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

// In window 303 a material row is added and changed through the material
// expense dialog: the new row goes under the materials total and becomes
// current; a changed name is stored.
TEST_F(CostWindow, TheServiceWindowAddsAndChangesMaterialRowsThroughTheMaterialDialog)
{
    OpenVariant(etSERVICE);
    TKvorItem *direct = Find(1, 2, 0);
    TKvorItem *materials = AddRow("TFactSumMatExpensesItem", direct, 91, u"Материальные затраты"_s,
                                  {efSUBSUBTOTAL, efMATRES, efHASNATDATA});
    // One material row exists from the start, so the row inserted later is the second child, at
    // index 1.
    AddRow("TFactVarExpenseItem", materials, 300, u"Краска"_s, {efMATRES, efHASNATDATA});
    m_variant->Link();
    materials->SetExpandedIn(VkFactServiceExpenses, true);
    auto *form = OpenView<TFactServiceExpensesForm>(VkFactServiceExpenses);
    ASSERT_NE(form, nullptr);
    // The flag is cleared after the setup, so a dirty project further down can only come from the
    // insertion.
    m_variant->Project->SetDirty(false);

    QStringList parents;
    WhenModal<TServiceMatResDlg>([&](TServiceMatResDlg *d) {
        // The texts are copied while the dialog is open, and trimmed so that any indentation in
        // the list does not affect the comparison.
        for (int i = 0; i < d->cbMasters->count(); ++i)
            parents << d->cbMasters->itemText(i).trimmed();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ChooseMenuItem(form, materials, form->miInsert);
    EXPECT_EQ(parents, QStringList{u"Материальные затраты"_s}) << "the parents stop at the materials total";
    ASSERT_EQ(materials->GetCount(), 2);
    auto *added = static_cast<TKvorItem *>(materials->GetItems(1));
    EXPECT_STREQ(added->ClassName(), "TFactVarExpenseItem");
    EXPECT_EQ(form->grItems->Row(), GridRow(form, added));
    EXPECT_TRUE(m_variant->Project->GetDirty());

    WhenModal<TServiceMatResDlg>([&](TServiceMatResDlg *d) {
        // The old name is selected first so that typing replaces it. QTest::keyClicks sends
        // characters as Latin-1, so a Cyrillic name would not arrive intact.
        d->NameBox()->lineEdit()->selectAll();
        QTest::keyClicks(d->NameBox()->lineEdit(), u"Glue"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ChooseMenuItem(form, added, form->miRename);
    EXPECT_EQ(added->GetName(), u"Glue"_s);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

// The purchase cost belongs to family 35, yet the trade window lists it with the rows of family 1.
// The test checks its place, colour and level, its share in the full cost, and that clearing a
// period leaves it alone.
TEST_F(CostWindow, TheTradeWindowListsThePurchaseCostOfTheGoodsSoldFirstInGreenOneLevelHigher)
{
    OpenVariant(etTRADE);
    TKvorItem *buy = BuyGoods(2, Cur(30000));
    TKvorItem *distribution = Find(1, 6, 1);
    TKvorItem *wages = Find(1, 6, 2);
    ASSERT_TRUE(distribution && wages);
    Find(1, 4, 15)->SetSValue(2, Cur(30000));
    // BuyGoods has already recalculated family 35, and family 1 follows because its full cost
    // takes in that result: 30000 of purchases and 30000 of depreciation give the 60000 checked
    // below.
    m_variant->Project->RecalcProject(1, 1, m_variant->Project->GetRange());
    auto *form = OpenView<TFactTradeExpensesForm>(VkFactTradeExpenses);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->BuyGoods(), buy);
    ASSERT_GE(form->ReflexCount(), 2);
    TReflector *first = form->Reflectors(0);
    EXPECT_EQ(first->Item(), buy);
    EXPECT_EQ(first->Colors(-1, 0), clGreen);
    TReflector *expense = form->InternalGetReflex(GridRow(form, Find(1, 4, 15)));
    ASSERT_NE(expense, nullptr);
    // A smaller level stands higher in the tree, so the purchase row is one step above an ordinary
    // expense.
    EXPECT_EQ(first->Level() + 1, expense->Level());
    EXPECT_NE(expense->Colors(-1, 0), clGreen);
    // The full cost adds the purchase cost to the distribution costs.
    EXPECT_EQ(form->RootReflector()->Item(), Find(1, 6, 0));
    EXPECT_EQ(Find(1, 6, 0)->GetSValue(2), Cur(60000));

    // Clearing the period clears the distribution costs of that period.
    form->grItems->SetCol(ColOf(form, 2));
    ChooseMenuItem(form, Find(1, 4, 15), form->miDelPeriod);
    EXPECT_EQ(Find(1, 4, 15)->GetSValue(2), Currency());
    EXPECT_EQ(distribution->GetSValue(2), Currency());
    EXPECT_EQ(buy->GetSValue(2), Cur(30000));
    // With the distribution costs gone, 60000 falls to the 30000 of purchases, which also shows
    // that the command recalculates the total.
    EXPECT_EQ(Find(1, 6, 0)->GetSValue(2), Cur(30000));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(CostWindow, EachCostWindowExportsItsRootRowsAndFooterWithAOneLineHeader)
{
    for (const TCalcType kind : {etPRODUCTION, etSERVICE, etTRADE}) {
        SCOPED_TRACE(int(kind));
        if (kind == etPRODUCTION)
            OpenProductionVariant();
        else
            OpenVariant(kind);
        TKvorItem *depreciation = Find(1, 4, 15);
        ASSERT_NE(depreciation, nullptr);
        // A recognisable amount for the export: 42000 units are looked for as 42, since the window
        // shows thousands.
        depreciation->SetSValue(1, Cur(42000));
        m_variant->Project->RecalcProject(1, 1, m_variant->Project->GetRange());
        TPrimaryGridForm *form = ShowCost();
        ASSERT_NE(form, nullptr);
        const QStringList rows = ExportedRows(form);
        const QString joined = rows.join(u'\n');
        ASSERT_TRUE(RowNamed(rows, u"Амортизация"_s).contains(u"42"_s)) << qPrintable(joined);
        EXPECT_FALSE(RowNamed(rows, u"Полная себестоимость по отчету"_s).isEmpty()) << qPrintable(joined);
        // One header line: the name column's title and the periods on one row.
        const QString header = RowNamed(rows, u"Виды затрат"_s);
        EXPECT_FALSE(header.isEmpty()) << qPrintable(joined);
        // indexOf gives -1 for a missing text, which would count as standing first. The assertion
        // on the depreciation row above rules that out, so this compares real positions.
        EXPECT_LT(joined.indexOf(u"Амортизация"_s), joined.indexOf(u"Полная себестоимость по отчету"_s));
    }
}

} // namespace
