// The reported revenue windows on fact variants of each kind of activity:
// chosen by the Show command, typed into as a user types, their rows added,
// dragged and deleted through the grid and the popup menu, and exported.
#include "FactWindowFixtures.h"

#include "economics/ProductItems.h"
#include "reported/FactGainFamily.h"
#include "reported/ui/FactGainForms.h"
#include "reported/ui/SimpleGainForms.h"
#include "shell/ProjectManagers.h"
#include "economics/ui/SimpleProductDlgs.h"
#include "views/InsertItemForms.h"

#include "common/ModalDrivers.h"

#include <QComboBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

class RevenueWindow : public FactWindowTest
{
protected:
    void SetUp() override
    {
        FactWindowTest::SetUp();
        // Registers the add dialog that the new-row test below drives as TInsertSimpleProductDlg.
        RegisterSimpleProductDialog();
    }
};

TEST_F(RevenueWindow, ShowCommandOpensTheWindowOfTheVariantsActivity)
{
    struct Case {
        TCalcType Kind;
        quint16 View;
        const char *Class;
        QString Caption, Names;
        // Trade keeps its revenue in family 35, the other four kinds in family 2; the root, report
        // and difference items are looked up there under the same numbers.
        qint16 Family = 2;
    };
    const Case cases[] = {
        {etPRODUCTION, VkFactProductGain, "TIOFactProductGainForm", u"Выручка от реализации продукции"_s,
         u"Виды продукции"_s},
        {etAGRO, VkFactProductGain, "TIOFactProductGainForm", u"Выручка от реализации продукции"_s,
         u"Виды продукции"_s},
        {etSERVICE, VkFactServiceGain, "TIOFactServiceGainForm", u"Выручка от реализации услуг"_s, u"Виды услуг"_s},
        {etOTHER, VkFactOtherGain, "TFactOtherGainForm", u"Выручка от реализации"_s, u"Статьи"_s},
        {etTRADE, VkFactGoodsGain, "TIOFactGoodsGainForm", u"Выручка от реализации товаров"_s, u"Виды товаров"_s, 35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Class);
        OpenVariant(c.Kind);
        TProjectManager *projects = m_variant->Manager.get();
        const int entry = projects->IndexOfProject(m_variant->Project);
        // The project entry is lent the test's view manager so that ShowGain opens its window
        // there, where it can be inspected. The pointer is taken back right after the command,
        // before the next pass opens another variant.
        projects->SetViewManagers(entry, m_manager.get());
        projects->ShowGain();
        projects->SetViewManagers(entry, nullptr);
        Flush();
        ASSERT_EQ(m_manager->Count(), 1);
        auto *form = dynamic_cast<TIOCanInsertForm *>(m_manager->Views(0));
        // A window that is no TIOCanInsertForm is still accepted when it is a TPrimaryGridForm;
        // anything else gives null and stops at the assert.
        TPrimaryGridForm *grid = form ? static_cast<TPrimaryGridForm *>(form) : dynamic_cast<TPrimaryGridForm *>(m_manager->Views(0));
        ASSERT_NE(grid, nullptr);
        EXPECT_STREQ(grid->ClassName(), c.Class);
        EXPECT_EQ(grid->ViewType(), c.View);
        // Compared as a prefix, since the title may go on after the caption. The caption for
        // etOTHER also begins the other four, so the class name and the view number are what tell
        // the windows apart.
        EXPECT_TRUE(grid->windowTitle().startsWith(c.Caption)) << qPrintable(grid->windowTitle());
        EXPECT_EQ(grid->FirstColCaption(), c.Names);
        // The root row under its own name, the report and difference rows below.
        auto *eco = dynamic_cast<TIOEcoForm *>(grid);
        ASSERT_NE(eco, nullptr);
        EXPECT_EQ(eco->RootReflector()->GetName(), u"Чистая выручка"_s);
        EXPECT_EQ(eco->RootReflector()->Item(), Find(c.Family, 1, 0));
        ASSERT_NE(grid->GetFooterReflectors(0), nullptr);
        ASSERT_NE(grid->GetFooterReflectors(1), nullptr);
        EXPECT_EQ(grid->GetFooterReflectors(0)->Item(), Find(c.Family, 0, 3));
        EXPECT_EQ(grid->GetFooterReflectors(1)->Item(), Find(c.Family, 0, 6));
        // The streamed text is evaluated only when the check fails, that is, when there is a last
        // message to read.
        EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    }
}

// Open, type, Enter: the revenue is stored, the total and the difference
// follow and the other windows of the variant are refreshed.
TEST_F(RevenueWindow, TypedRevenueIsStoredAndTheTotalAndDifferenceFollow)
{
    OpenVariant(etPRODUCTION);
    TKvorItem *root = Find(2, 1, 0);
    TKvorItem *bread = AddRow("TFactProductItem", root, 256, u"Хлеб"_s, {efHASNATDATA});
    TKvorItem *rolls = AddRow("TFactProductItem", root, 257, u"Булки"_s, {efHASNATDATA});
    m_variant->Link();
    TestViewForm *other = Open(m_manager.get(), 5);
    auto *form = OpenView<TIOFactProductGainForm>(VkFactProductGain);
    ASSERT_NE(form, nullptr);
    // Only the two product rows are counted; the total has its own root reflector.
    ASSERT_EQ(form->ReflexCount(), 2);
    // Gives the second row a value of its own, so that the total must be a sum and not a copy of
    // the typed cell: 150000 + 40000 = 190000.
    rolls->SetSValue(2, Cur(40000));
    Flush();
    // Taken after Flush, so that refreshes caused by the value set above are not mistaken for
    // those of the typing.
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TypeInCell(form->grItems, ColOf(form, 2, 0), GridRow(form, bread), u"150"_s);   // thousands
    Flush();

    EXPECT_EQ(bread->GetSValue(2), Cur(150000));
    EXPECT_EQ(root->GetSValue(2), Cur(190000));
    ASSERT_NE(form->Difference(), nullptr);
    TKvorItem *difference = Find(2, 0, 6);
    // No income statement here: the report is 0 and the difference the whole revenue.
    EXPECT_EQ(Find(2, 0, 3)->GetSValue(2), Currency());
    EXPECT_EQ(difference->GetSValue(2), Cur(190000));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    // The comma is the decimal sign: the stored 150000 is shown in thousands with three decimals.
    EXPECT_EQ(EditorTextIn(form->grItems, ColOf(form, 2, 0), GridRow(form, bread)), u"150,000"_s);
    EXPECT_TRUE(m_variant->Project->GetDirty());
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(RevenueWindow, QuantitiesOfProductsAreNeverTypedThoseOfServicesAre)
{
    // The tuples must all have one type to form a list, hence the explicit qint16 around the
    // family number.
    for (const auto &[kind, view, cls, open, family] :
         {std::tuple{etPRODUCTION, VkFactProductGain, "TFactProductItem", false, qint16(2)},
          std::tuple{etTRADE, VkFactGoodsGain, "TFactGoodsItem", false, qint16(35)},
          std::tuple{etSERVICE, VkFactServiceGain, "TFactServiceItem", true, qint16(2)}}) {
        SCOPED_TRACE(cls);
        OpenVariant(kind);
        TKvorItem *row = AddRow(cls, Find(family, 1, 0), 256, u"Строка"_s, {efHASNATDATA});
        m_variant->Link();
        auto *form = OpenView<TIOFactGainForm>(view);
        ASSERT_NE(form, nullptr);
        const int gridRow = GridRow(form, row);
        // Sub-column 0, the revenue, opens an editor for all three kinds; sub-column 1, the
        // quantity, opens one only for services.
        EXPECT_TRUE(EditorOpensIn(form->grItems, ColOf(form, 3, 0), gridRow));
        // The price is the computed sub-column by default.
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 3, 1), gridRow), open);
    }
}

TEST_F(RevenueWindow, DeleteStaysDisabledWhileTheWindowShowsOneRow)
{
    OpenVariant(etSERVICE);
    TKvorItem *root = Find(2, 1, 0);
    TKvorItem *only = AddRow("TFactServiceItem", root, 256, u"Ремонт"_s, {efHASNATDATA});
    m_variant->Link();
    auto *form = OpenView<TIOFactServiceGainForm>(VkFactServiceGain);
    ASSERT_NE(form, nullptr);
    OpenMenuOn(form, only);
    // With a single row the command is still shown, only greyed out, so visibility and enabling
    // are checked apart.
    EXPECT_TRUE(form->miDelete->isVisible());
    EXPECT_FALSE(form->miDelete->isEnabled());
    EXPECT_TRUE(form->miInsert->isEnabled());
    CloseMenu(form);

    TKvorItem *second = AddRow("TFactServiceItem", root, 257, u"Монтаж"_s, {efHASNATDATA});
    m_variant->Link();
    // The second row was added to the variant behind the open window; InitView rebuilds the
    // window's rows so that the menu can be opened on it.
    form->InitView();
    OpenMenuOn(form, second);
    EXPECT_TRUE(form->miDelete->isEnabled());
    CloseMenu(form);
    // Two rows are shown by now, so it is the read-only state alone that disables deleting here,
    // and inserting with it.
    form->SetReadOnly(true);
    OpenMenuOn(form, second);
    EXPECT_FALSE(form->miDelete->isEnabled());
    EXPECT_FALSE(form->miInsert->isEnabled());
    CloseMenu(form);
}

// The add dialog proposes the current row's own name for a row below it and,
// once the user picks the total as the parent, the activity's word; OK adds
// the row after the current one.
TEST_F(RevenueWindow, ANewRowUnderTheTotalIsProposedTheActivitysWord)
{
    struct Case {
        TCalcType Kind;
        quint16 View;
        const char *Class;
        QString Word;
    };
    for (const Case &c : {Case{etSERVICE, VkFactServiceGain, "TFactServiceItem", u"Услуга"_s},
                          Case{etPRODUCTION, VkFactProductGain, "TFactProductItem", u"Продукция"_s}}) {
        SCOPED_TRACE(c.Class);
        OpenVariant(c.Kind);
        TKvorItem *root = Find(2, 1, 0);
        TKvorItem *top = AddRow(c.Class, root, 256, u"Основная"_s, {efHASNATDATA});
        AddRow(c.Class, root, 257, u"Прочая"_s, {efHASNATDATA});
        m_variant->Link();
        auto *form = OpenView<TIOFactGainForm>(c.View);
        ASSERT_NE(form, nullptr);
        QString below, underTotal;
        // The driver has to be set up before the menu item is chosen, because the modal dialog
        // holds ChooseMenuItem until OK is clicked. The names are read inside it, while the dialog
        // still exists.
        WhenModal<TInsertSimpleProductDlg>([&](TInsertSimpleProductDlg *d) {
            below = d->ItemNameBox()->currentText();
            QTest::keyClick(d->MastersBox(), Qt::Key_Down);
            underTotal = d->ItemNameBox()->currentText();
            QTest::mouseClick(d->OkButton(), Qt::LeftButton);
        });
        ChooseMenuItem(form, top, form->miInsert);
        // The proposed number fits one more than the rows the chosen parent has: the current row
        // has none, giving 1, and the total has two, giving 3.
        EXPECT_EQ(below, u"Основная 1"_s);
        EXPECT_EQ(underTotal, c.Word + u" 3"_s);
        ASSERT_EQ(root->GetCount(), 3);
        // The order is now the current row, the new one, then the row that was second, so index 1
        // tells insertion after the current row from appending at the end.
        TKvorItem *added = static_cast<TKvorItem *>(root->GetItems(1));
        EXPECT_EQ(added->GetName(), underTotal) << "placed after the current row";
        EXPECT_EQ(form->grItems->Row(), GridRow(form, added));
        // The parent picked in the dialog wins over the one first proposed: the current row gets
        // no child.
        EXPECT_EQ(top->GetCount(), 0);
        EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    }
}

TEST_F(RevenueWindow, ALeafMovesUnderAnotherParentOnlyWhenItsParentKeepsAnotherRow)
{
    OpenVariant(etOTHER);
    TKvorItem *root = Find(2, 1, 0);
    TKvorItem *rent = AddRow("TFactSimpleGainItem", root, 256, u"Аренда"_s);
    TKvorItem *flats = AddRow("TFactSimpleGainItem", rent, 257, u"Квартиры"_s);
    TKvorItem *shops = AddRow("TFactSimpleGainItem", rent, 258, u"Магазины"_s);
    TKvorItem *fees = AddRow("TFactSimpleGainItem", root, 259, u"Сборы"_s);
    TKvorItem *parking = AddRow("TFactSimpleGainItem", fees, 260, u"Стоянка"_s);
    m_variant->Link();
    // Both groups are expanded for this view before it opens, so that their children have grid
    // rows to drag; with the two groups that makes the five rows asserted below.
    for (TKvorItem *group : {rent, fees})
        group->SetExpandedIn(VkFactOtherGain, true);
    auto *form = OpenView<TFactOtherGainForm>(VkFactOtherGain);
    ASSERT_NE(form, nullptr);
    form->show();
    Flush();
    ASSERT_EQ(form->ReflexCount(), 5);

    // A row with children stays where it is; so does an only child.
    DragRow(form, GridRow(form, rent), GridRow(form, parking));
    EXPECT_EQ(rent->GetParent(), root);
    DragRow(form, GridRow(form, parking), GridRow(form, flats));
    EXPECT_EQ(parking->GetParent(), fees);
    // A leaf whose parent keeps another row goes.
    DragRow(form, GridRow(form, shops), GridRow(form, parking));
    EXPECT_EQ(shops->GetParent(), fees);
    EXPECT_EQ(rent->GetCount(), 1);
    EXPECT_GE(GridRow(form, shops), 0);
    // Within its parent a row only changes its place.
    DragRow(form, GridRow(form, fees), GridRow(form, rent));
    // Fees has two children by now, yet it moves from index 1 to 0: the bar on rows with children
    // concerns a change of parent, not the order under the same one.
    EXPECT_EQ(root->IndexOf(fees), 0);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
}

TEST_F(RevenueWindow, ExportWritesTheRootTheRowsAndTheReportAndDifferenceRows)
{
    for (const auto &[kind, view, cls] : {std::tuple{etPRODUCTION, VkFactProductGain, "TFactProductItem"},
                                          std::tuple{etSERVICE, VkFactServiceGain, "TFactServiceItem"},
                                          std::tuple{etOTHER, VkFactOtherGain, "TFactSimpleGainItem"}}) {
        SCOPED_TRACE(view);
        OpenVariant(kind);
        TKvorItem *root = Find(2, 1, 0);
        TKvorItem *row = AddRow(cls, root, 256, u"Хлеб"_s, {efHASNATDATA});
        m_variant->Link();
        row->SetSValue(1, Cur(125000));
        // The value was set on the item directly instead of being typed, so the test recalculates
        // the project itself before the window is opened and exported.
        m_variant->Project->RecalcProject(2, 1, m_variant->Project->GetRange());
        auto *form = OpenView<TPrimaryGridForm>(view);
        ASSERT_NE(form, nullptr);
        const QStringList rows = ExportedRows(form);
        const QString joined = rows.join(u'\n');
        ASSERT_FALSE(RowNamed(rows, u"Чистая выручка"_s).isEmpty()) << qPrintable(joined);
        // The stored 125000 is written in thousands, so 125 is looked for in the row's text.
        EXPECT_TRUE(RowNamed(rows, u"Хлеб"_s).contains(u"125"_s)) << qPrintable(joined);
        EXPECT_FALSE(RowNamed(rows, u"Разница"_s).isEmpty()) << qPrintable(joined);
        // The report row comes after the rows, the difference last.
        EXPECT_LT(joined.indexOf(u"Хлеб"_s), joined.indexOf(u"Разница"_s));
    }
}

} // namespace
