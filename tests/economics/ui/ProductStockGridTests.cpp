// The reported products window (view 10) on a fact variant whose products
// stand in a test revenue family 2: which opening stocks take typing with and
// without the automatic product stocks option, what a typed stock evaluates,
// that the closing stock row never takes typing; the switch between computed
// and typed stocks, the recompute button, the clearing of a period's stocks,
// and the insert dialog of a product reached from the window's menu.

#include "common/EcoFixtures.h"
#include "common/ModalDrivers.h"
#include "core/KvorItems.h"
#include "core/ViewKinds.h"
#include "economics/FactProductItems.h"
#include "economics/ui/FactProductViews.h"
#include "economics/ui/SimpleProductDlgs.h"
#include "views/GridFormTestSupport.h"
#include "views/ItemEntryRoutines.h"
#include "views/QivDrawGrid.h"
#include "views/ViewTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The revenue total of the reported products: it records what is evaluated.
class RecordingTotal : public TFactGainItem
{
public:
    using TFactGainItem::TFactGainItem;
    // Holds the (FromIndex, ToIndex) pair of each Evaluate call in call order, so a test can clear
    // the list, act, and read which periods the action evaluated.
    std::vector<std::pair<int, int>> Evaluations;
    void Evaluate(int FromIndex, int ToIndex) override
    {
        // The pair is noted before the base class does its work, so calls made from inside that
        // work would stand after it and front() is the first, outermost call since the last clear.
        Evaluations.emplace_back(FromIndex, ToIndex);
        TFactGainItem::Evaluate(FromIndex, ToIndex);
    }
};

using FactProductForm = TFactProductForm;

// The tree of the tests: the total holds group (300) and other (302), and group holds leaf (301)
// and leaf2 (303). A test thus has two products in one group and one product directly under the
// total, which the recompute button treats differently.
class ProductStockGridTest : public ViewFixture
{
protected:
    // The rows are made before Link(), and the view manager comes last because it is created on
    // the finished variant's project. The automatic stocks option is not set here; a test that
    // needs it sets it before Open().
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_variant = std::make_unique<EcoVariant>(Fact);
        root = m_variant->Row<RecordingTotal>(2, 1, 0, {efTOTAL, efHASNATDATA});
        group = m_variant->Row<TFactProductItem>(2, 1, 300, {efHASNATDATA}, root);
        leaf = m_variant->Row<TFactProductItem>(2, 1, 301, {efHASNATDATA}, group);
        leaf2 = m_variant->Row<TFactProductItem>(2, 1, 303, {efHASNATDATA}, group);
        other = m_variant->Row<TFactProductItem>(2, 1, 302, {efHASNATDATA}, root);
        // RowOf() finds an item only while the form has a reflector for it, so the group is
        // expanded for this view before any test looks for its leaves.
        group->SetExpandedIn(VkFactProduct, true);
        m_variant->Link();
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        m_manager.reset();   // frees the variant
        m_variant.reset();
        ViewFixture::TearDown();
    }
    // Gives null when the view does not open or is a form of another type, so callers assert on
    // the result before using it.
    FactProductForm *Open()
    {
        auto *form = dynamic_cast<FactProductForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkFactProduct, 0)));
        if (form) {
            form->resize(1000, 500);
            Flush();
        }
        return form;
    }
    static int RowOf(FactProductForm *Form, TKvorItem *Item)
    {
        // Reflectors count from 0 below the fixed rows: with one fixed row, the reflector at index
        // 2 is grid row 3. An item that is not shown gives -1.
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    // The stock grid column of sub-column S of period P.
    static int ColumnOf(FactProductForm *Form, int P, int S)
    {
        // The search runs over the stock grid's columns, but tests pass the result to grItems too.
        // This holds as long as both grids have the same column layout.
        for (int c = Form->grBottom->FixedCols(); c < Form->grBottom->ColCount(); ++c)
            if (Form->GetDateIndex(c) == P && Form->GetSubColumn(c) == S)
                return c;
        return -1;
    }
    // Whether a user can type into the stock cell: it becomes current and
    // F2 opens the editor there.
    static bool Typable(FactProductForm *Form, int P, int S, int Row)
    {
        TQivDrawGrid *grid = Form->grBottom;
        const int col = ColumnOf(Form, P, S);
        grid->SetRow(Row);
        grid->SetCol(col);
        // The grid may refuse to make the cell current, so its position is read back; a refusal
        // counts as not typable. The call moves the stock grid's current cell whenever the grid
        // accepts it.
        if (grid->Col() != col || grid->Row() != Row)
            return false;
        return EditorOpensIn(grid, col, Row);
    }

    // Opens the window's menu with Alt+F10 from the focused grid and clicks the item.
    static void ChooseMenuItem(FactProductForm *Form, TQivCustomGrid *Grid, QAction *Item)
    {
        // The grid is focused first because the menu key goes to the focused widget, and the
        // choice of grid matters: the period test opens the menu from the stock grid to clear
        // stocks.
        Grid->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(Grid), Qt::Key_F10, Qt::AltModifier);
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller runs
        // on and its own expectations fail as well.
        ASSERT_TRUE(Form->PopupMenu->isVisible());
        ASSERT_TRUE(Item->isVisible() && Item->isEnabled());
        QTest::mouseClick(Form->PopupMenu, Qt::LeftButton, {}, Form->PopupMenu->actionGeometry(Item).center());
        Flush();
    }
    // Reads one kind of figure of period P. The tests use J = 3 for produced, 1 for sold and 7 for
    // the closing stock. An opening stock has no kind here: the opening stock of period 3 is read
    // as kind 7 of period 2.
    static Currency Kind(TKvorItem *Item, int P, int J)
    {
        Currency value;
        Item->GetData(value, P, J);
        return value;
    }
    bool AutomaticStocks() const { return m_variant->Project->DoGetAddOptions().Contains('p'); }

    std::unique_ptr<EcoVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    // Plain pointers into the variant's tree, which do not own the rows and must not be used after
    // TearDown().
    RecordingTotal *root = nullptr;
    TFactProductItem *group = nullptr, *leaf = nullptr, *leaf2 = nullptr, *other = nullptr;
};

TEST_F(ProductStockGridTest, WithAutomaticStocksOnlyTheFirstOpeningStockIsTyped)
{
    m_variant->Project->IncludeAddOption(TSysCharSet{'p'}, true);
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    form->grItems->SetRow(RowOf(form, leaf));
    EXPECT_TRUE(form->grBottom->isEnabled());
    EXPECT_TRUE(Typable(form, 1, 0, 0));
    EXPECT_FALSE(Typable(form, 2, 0, 0));
    EXPECT_FALSE(Typable(form, 1, 1, 1));   // the closing stock

    TypeInCell(form->grBottom, ColumnOf(form, 1, 0), 0, u"-40"_s);
    // Stored as the closing stock of the base period, a minus dropped.
    Currency stock;
    leaf->GetData(stock, 0, 7);
    EXPECT_EQ(stock, Cur(40));

    // A group's stocks are not typed.
    form->grItems->SetRow(RowOf(form, group));
    EXPECT_FALSE(form->grBottom->isEnabled());
}

TEST_F(ProductStockGridTest, WithTypedStocksEveryOpeningStockTakesTypingAndEvaluatesItsTwoPeriods)
{
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    form->grItems->SetRow(RowOf(form, other));
    EXPECT_TRUE(Typable(form, 1, 0, 0));
    EXPECT_TRUE(Typable(form, 3, 0, 0));
    EXPECT_FALSE(Typable(form, 3, 1, 0));   // the opening stock shows under "Произведено" only
    EXPECT_FALSE(Typable(form, 3, 1, 1));

    // Opening the window and probing cells may already have evaluated the total; clearing leaves
    // only what the typing below causes.
    root->Evaluations.clear();
    TypeInCell(form->grBottom, ColumnOf(form, 3, 0), 0, u"15"_s);
    Currency stock;
    other->GetData(stock, 2, 7);
    EXPECT_EQ(stock, Cur(15));
    ASSERT_FALSE(root->Evaluations.empty());
    // The opening stock of period 3 is stored as the closing stock of period 2, so both periods
    // change and the range is 2 to 3.
    EXPECT_EQ(root->Evaluations.front(), std::make_pair(2, 3));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ProductStockGridTest, TypedProductionIsStoredAndCarriedIntoTheComputedStocks)
{
    m_variant->Project->IncludeAddOption(TSysCharSet{'p'}, true);
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    EXPECT_TRUE(form->windowTitle().startsWith(u"Производство и реализация продукции"_s))
        << form->windowTitle().toStdString();

    TypeInCell(form->grItems, ColumnOf(form, 2, 0), RowOf(form, leaf), u"5"_s);
    TypeInCell(form->grItems, ColumnOf(form, 3, 1), RowOf(form, leaf), u"2"_s);
    EXPECT_EQ(Kind(leaf, 2, 3), Cur(5));
    EXPECT_EQ(Kind(leaf, 3, 1), Cur(2));
    // Traced by period: 0 at the end of 1, 0 + 5 = 5 at the end of 2, 5 - 2 = 3 at the end of 3,
    // then 3 carried unchanged to period 12.
    for (auto [p, stock] : {std::pair{1, 0}, {2, 5}, {3, 3}, {12, 3}})
        EXPECT_EQ(Kind(leaf, p, 7), Cur(stock)) << p;
    // The group sums its products' stocks.
    EXPECT_EQ(Kind(group, 3, 7), Cur(3));
    EXPECT_EQ(Kind(group, 2, 3), Cur(5));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ProductStockGridTest, TheAutomaticStocksItemSwitchesBetweenComputedAndTypedStocks)
{
    m_variant->Project->IncludeAddOption(TSysCharSet{'p'}, true);
    // Four produced in period 1 and nothing sold, so the computed closing stock is 4 in the later
    // periods. The figure is set before the window opens.
    other->SetData(Cur(4), 1, 3);
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    form->grItems->SetRow(RowOf(form, other));
    EXPECT_TRUE(form->miNeedAutoCalc->isChecked());
    EXPECT_FALSE(form->sbCalc->isEnabled());

    // Off: the stocks stay as they were and may now be typed.
    ChooseMenuItem(form, form->grItems, form->miNeedAutoCalc);
    EXPECT_FALSE(form->miNeedAutoCalc->isChecked());
    EXPECT_FALSE(AutomaticStocks());
    EXPECT_TRUE(form->sbCalc->isEnabled());
    EXPECT_EQ(Kind(other, 6, 7), Cur(4));
    TypeInCell(form->grBottom, ColumnOf(form, 4, 0), 0, u"9"_s);
    // The opening stock of period 4 is typed, so the 9 is found as the closing stock of period 3.
    EXPECT_EQ(Kind(other, 3, 7), Cur(9));

    // On again: every stock is computed anew.
    ChooseMenuItem(form, form->grItems, form->miNeedAutoCalc);
    EXPECT_TRUE(form->miNeedAutoCalc->isChecked());
    EXPECT_TRUE(AutomaticStocks());
    EXPECT_FALSE(form->sbCalc->isEnabled());
    // The typed 9 gives way to the computed 4, which still follows from the production of period
    // 1.
    EXPECT_EQ(Kind(other, 3, 7), Cur(4));
}

TEST_F(ProductStockGridTest, RecomputeTakesTheWholeGroupOfAProductButOnlyAProductUnderTheRoot)
{
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    TypeInCell(form->grItems, ColumnOf(form, 2, 0), RowOf(form, leaf), u"3"_s);
    TypeInCell(form->grItems, ColumnOf(form, 2, 0), RowOf(form, leaf2), u"2"_s);
    TypeInCell(form->grItems, ColumnOf(form, 2, 0), RowOf(form, other), u"7"_s);
    // Typed stocks: production alone moves no stock.
    for (TKvorItem *row : {static_cast<TKvorItem *>(leaf), static_cast<TKvorItem *>(leaf2),
                           static_cast<TKvorItem *>(other)})
        EXPECT_EQ(Kind(row, 2, 7), Cur(0));

    form->grItems->SetRow(RowOf(form, leaf));
    form->grItems->SetCol(ColumnOf(form, 2, 0));
    // The current row is leaf, yet leaf2 is recomputed with it and the group becomes 3 + 2 = 5.
    // The product other stands outside the group and keeps 0 until its own row is current.
    QTest::mouseClick(form->sbCalc, Qt::LeftButton);
    EXPECT_EQ(Kind(leaf, 2, 7), Cur(3));
    EXPECT_EQ(Kind(leaf2, 2, 7), Cur(2));
    EXPECT_EQ(Kind(group, 2, 7), Cur(5));
    EXPECT_EQ(Kind(leaf2, 12, 7), Cur(2));
    EXPECT_EQ(Kind(other, 2, 7), Cur(0));

    form->grItems->SetRow(RowOf(form, other));
    form->grItems->SetCol(ColumnOf(form, 2, 0));
    QTest::mouseClick(form->sbCalc, Qt::LeftButton);
    EXPECT_EQ(Kind(other, 2, 7), Cur(7));
    // The button computes the stocks once and leaves the option off, so they remain typed stocks.
    EXPECT_FALSE(AutomaticStocks());
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ProductStockGridTest, ClearingAPeriodOnTheStockGridClearsThatOpeningStockOfEveryProduct)
{
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    for (TKvorItem *row : {static_cast<TKvorItem *>(leaf), static_cast<TKvorItem *>(other)}) {
        form->grItems->SetRow(RowOf(form, row));
        TypeInCell(form->grBottom, ColumnOf(form, 3, 0), 0, u"6"_s);
        TypeInCell(form->grBottom, ColumnOf(form, 4, 0), 0, u"8"_s);
    }
    // Makes sure the 6 was really stored; otherwise the zero expected after the clearing would
    // prove nothing.
    ASSERT_EQ(Kind(leaf, 2, 7), Cur(6));
    // Only the column chooses what is cleared. The current row is still that of other, the last
    // one typed into, yet leaf loses its stock too.
    form->grBottom->SetCol(ColumnOf(form, 3, 0));
    ChooseMenuItem(form, form->grBottom, form->miDelPeriod);
    EXPECT_EQ(Kind(leaf, 2, 7), Cur(0));
    EXPECT_EQ(Kind(other, 2, 7), Cur(0));
    // The 8 typed as the opening stock of period 4 is stored in period 3 and must survive the
    // clearing of its neighbour.
    EXPECT_EQ(Kind(leaf, 3, 7), Cur(8));
    EXPECT_EQ(Kind(other, 3, 7), Cur(8));
}

TEST_F(ProductStockGridTest, TheInsertDialogProposesTheFirstFreeNumberUnderTheGroup)
{
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    form->grItems->SetRow(RowOf(form, group));
    QString offered, unit, caption;
    // The handler is set before the menu click, because the click does not return until the modal
    // dialog has closed. This one presses no button, and no product is added.
    WhenModal<TInsertSimpleProductDlg>([&](TInsertSimpleProductDlg *d) {
        offered = d->ItemNameBox()->currentText();
        unit = d->ceUnit->text();
        caption = d->windowTitle();
    });
    ChooseMenuItem(form, form->grItems, form->miInsert);
    // The proposal is the parent's name and a number that starts one above the count of children:
    // two children give 3.
    EXPECT_EQ(offered, u"Статья 300 3"_s);
    EXPECT_EQ(unit, u" --- не определена ---"_s);
    EXPECT_EQ(caption, u"Добавление продукции"_s);
    EXPECT_EQ(group->GetCount(), 2);   // cancelled

    // A child already bears the name: the next number, and OK adds the product.
    leaf2->SetName(u"Статья 300 3"_s);
    WhenModal<TInsertSimpleProductDlg>([&](TInsertSimpleProductDlg *d) {
        offered = d->ItemNameBox()->currentText();
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    ChooseMenuItem(form, form->grItems, form->miInsert);
    EXPECT_EQ(offered, u"Статья 300 4"_s);
    // Asserted before the new row is fetched, since index 2 exists only if the product was added
    // as the third child.
    ASSERT_EQ(group->GetCount(), 3);
    auto *added = dynamic_cast<TFactProductItem *>(group->GetItems(2));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), u"Статья 300 4"_s);
    // The unit was left undefined in the dialog, which is stored as -1.
    EXPECT_EQ(added->GetUnitCode(), -1);
    EXPECT_EQ(RowOf(form, added), form->grItems->Row());
}

// The add dialog of a reported revenue row names what it adds by the
// variant's activity; the row's own name starts the proposal.
TEST_F(ProductStockGridTest, TheInsertDialogNamesServicesAndGoodsByTheActivity)
{
    for (auto [kind, caption] : {std::pair{etSERVICE, u"Добавление вида услуг"_s},
                                 std::pair{etTRADE, u"Добавление товара"_s}}) {
        // Each activity gets a variant of its own and the dialog is called directly, without a
        // window; the local group hides the fixture's member of that name.
        EcoVariant v(Fact, kind);
        auto *total = v.Row<TFactGainItem>(2, 1, 0, {efTOTAL, efHASNATDATA});
        auto *group = v.Row<TFactProductItem>(2, 1, 300, {efHASNATDATA}, total);
        v.Link();
        QString title, offered;
        WhenModal<TInsertSimpleProductDlg>([&](TInsertSimpleProductDlg *d) {
            title = d->windowTitle();
            offered = d->ItemNameBox()->currentText();
            QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
        });
        TKvorItem *parent = group;
        QString name;
        int unit = 0;
        EXPECT_FALSE(KvorInsertFactProduct(parent, name, unit, nullptr, nullptr));
        EXPECT_EQ(title, caption);
        // The group has no children here, so the numbering starts at 1.
        EXPECT_EQ(offered, u"Статья 300 1"_s);
    }
}

} // namespace
