// The opening-stock windows on small plans: the columns a plan's settings
// give, which cells take input, the value typed at the start, the unit
// column's stored choice.
#include "assets/ui/RatesViews.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/StorageViews.h"
#include "core/AppConfig.h"
#include "core/IniFiles.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/MatResourceItems.h"
#include "economics/ui/ProductDlgs.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "common/ModalDrivers.h"
#include "common/RecordingSheets.h"
#include "partners/ui/PartnersSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/RadioGroups.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Builds small plans in memory, opens the opening-stock windows on them and drives the grids,
// menus and dialogs as a user would, then compares what the window shows with what the plan's
// items hold. Each test fills a plan with rows and settings, calls Attach to put it under the view
// manager, and only then OpenKind, which sends its request through m_manager. Product plans come
// from Plan(), while resource plans are built directly in service. RowOf leads from a plan item to
// its grid row, where typing and key presses are aimed.
class StockWindows : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        RegisterPartnerViews();
        EcoWindowFixture::SetUp();
        RegisterEcoFixtureClasses();
    }
    // Returns null both when no form came back and when the form is of another class, because the
    // dynamic_cast covers both; callers therefore assert on the result before using it. The fixed
    // size and the Flush let pending events settle before a test touches cells.
    template <class Form>
    Form *OpenKind(quint16 Kind)
    {
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->resize(1000, 400);
            Flush();
        }
        return form;
    }
    ProductPlan &Plan(TVariantRecipe Recipe = ProductRecipe())
    {
        // The assignment below destroys the former plan, so the windows and manager on it must go
        // first. Tests that loop over several plans depend on this order.
        Detach();
        plan = std::make_unique<ProductPlan>(Recipe);
        return *plan;
    }
    // Reflectors follow the grid's rows below the fixed ones, so index k stands at row FixedRows()
    // + k: with 3 fixed rows, the reflector at index 1 is row 4. An item without a row gives -1,
    // which is not a usable grid row.
    template <class Form>
    static int RowOf(Form *F, TKvorItem *Item)
    {
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Item)
                return F->grItems->FixedRows() + k;
        return -1;
    }

    // Owned by the fixture rather than by the test body, so the project under the windows is still
    // alive when TearDown runs.
    std::unique_ptr<ProductPlan> plan;
    std::unique_ptr<EcoVariant> service;
};

TEST_F(StockWindows, TheProductWindowShowsTwoToFourColumnsByWorkInProgressAndSemiProducts)
{
    // Two columns are always there and each setting adds one: 2 + Wip + Semi.
    struct Case {
        bool Wip;
        bool Semi;
        int Columns;
    } cases[] = {{false, false, 2}, {true, false, 3}, {false, true, 3}, {true, true, 4}};
    for (const Case &c : cases) {
        ProductPlan &p = Plan();
        p.Product(301, u"Стол"_s);
        p.v.Project->SetNZPCalculation(c.Wip);
        p.v.Project->SetHasSemiFinishedProduct(c.Semi);
        Attach(p.v);
        auto *form = OpenKind<TIOProductStorageForm>(VkProductStorage);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->grItems->HeaderPeriod(), c.Columns) << c.Wip << c.Semi;
        EXPECT_EQ(form->grItems->ColCount(), form->grItems->FixedCols() + c.Columns);
        QString title;
        // Caption 2 belongs to the third column. With both settings on it is the semi-product
        // cost, so work in progress moves to the fourth. With both off the grid has two columns,
        // yet the caption can still be asked for and names work in progress.
        form->GetFixedRowCaption(2, title);
        EXPECT_EQ(title, c.Semi ? u"Себестоимость полуфабрикатов"_s : u"Затраты в незавершенном производстве"_s);
    }
}

TEST_F(StockWindows, ProductCellsFollowTheirKindAndAStockTypedIsStoredAtTheStart)
{
    ProductPlan &p = Plan();
    TPlanProductItem *table = p.Product(301, u"Стол"_s);
    TPlanProductItem *semi = p.Product(302, u"Заготовка"_s);
    semi->SetEcoFlags(TEcoFlags{efSEMIPRODUCT}, true);
    TPlanProductItem *group = p.Product(303, u"Мебель"_s);
    // Gives product 303 a child, which makes it the group row of the cases below.
    p.Product(304, u"Шкаф"_s, group);
    // Both settings are needed for four columns; otherwise Sub 3 in the cases would lie beyond the
    // grid.
    p.v.Project->SetNZPCalculation(true);
    p.v.Project->SetHasSemiFinishedProduct(true);
    Attach(p.v);
    auto *form = OpenKind<TIOProductStorageForm>(VkProductStorage);
    ASSERT_NE(form, nullptr);
    const int fixed = form->grItems->FixedCols();
    // Sub counts from the first column after the fixed ones. An ordinary product takes input in
    // columns 0 and 1, a semi-product takes its cost in column 2 instead of 1, and a group takes
    // none in the columns tried.
    struct Case {
        TKvorItem *Row;
        int Sub;
        bool Editable;
    } cases[] = {
        {table, 0, true}, {table, 1, true}, {table, 2, false}, {table, 3, false},
        {semi, 1, false}, {semi, 2, true}, {group, 0, false}, {group, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorOpensIn(form->grItems, fixed + c.Sub, RowOf(form, c.Row)), c.Editable)
            << qPrintable(c.Row->GetName()) << " " << c.Sub;

    TypeInCell(form->grItems, fixed, RowOf(form, table), u"12"_s);
    Flush();
    Currency stock;
    // Planned periods count from 1, so period 0 is the start of the plan, where the opening stock
    // belongs.
    table->GetData(stock, 0, 7);
    EXPECT_EQ(stock, Cur(12));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);

    // The sheet holds the titles, the total row above the products and the stock typed.
    RecordingSheetExporter exporter;
    ASSERT_TRUE(form->ExportToExcel(&exporter));
    ASSERT_GE(exporter.SheetCount(), 1);
    QStringList cells;
    // Only the presence of the texts matters, not their cells, so a block of 40 rows by 8 columns
    // is gathered. The separator used in the join keeps neighbouring cells from running together
    // into a false match.
    for (int r = 1; r <= 40; ++r)
        for (int c = 1; c <= 8; ++c)
            cells << exporter.SheetAt(0)->Text(r, c);
    const QString text = cells.join(u'|');
    for (const QString &part : {u"Количество остатков"_s, u"По продукции в целом"_s, u"Стол"_s, u"12"_s})
        EXPECT_TRUE(text.contains(part)) << qPrintable(part) << " in " << qPrintable(text);
}

TEST_F(StockWindows, AServicePlansResourceWindowShowsTheValueOnlyAndNoUnitButton)
{
    // The global qualifier is needed because inside the fixture a plain Plan finds the method of
    // that name.
    service = std::make_unique<EcoVariant>(EcoRecipe(::Plan, etSERVICE));
    TKvorItem *root = service->Row(21, 2, 91);
    service->Row(21, 2, 300, {}, root);
    service->Link();
    Attach(*service);
    auto *form = OpenKind<TIOMatResStorageForm>(VkMatResStorage);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->grItems->HeaderPeriod(), 1);
    QString title;
    form->GetFixedRowCaption(0, title);
    EXPECT_EQ(title, u"Стоимость"_s);
    // isHidden() is true for a button hidden itself, whereas isVisible() would also be false
    // merely because its window is not shown.
    EXPECT_TRUE(form->btnShowUnit->isHidden());
    ASSERT_GE(form->ReflexCount(), 1);
    EXPECT_EQ(form->Reflectors(0)->ConvertIndex(0), 37);
}

TEST_F(StockWindows, ChangingOnlyHowAGroupKeepsItsNormsRefreshesTheNormWindowsOfItsResources)
{
    service = std::make_unique<EcoVariant>(EcoRecipe(::Plan, etPRODUCTION));
    auto *root = service->Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
    auto *raw = service->Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, root);
    raw->SetName(u"Сырье и материалы"_s);
    raw->SetInTotal(meFOREACH);
    // Steel has norms per unit of product: its norm windows are refreshed, not closed.
    auto *steel = service->Row<TMatResourcesItem>(21, 2, 301, {efHASNATDATA}, raw);
    steel->SetName(u"Сталь"_s);
    steel->SetInTotal(meFORUNIT);
    raw->SetExpandedIn(VkMatResStorage, true);
    service->Link();
    Attach(*service);
    auto *form = OpenKind<TIOMatResStorageForm>(VkMatResStorage);
    ASSERT_NE(form, nullptr);
    // A norm window of the steel, open beside the stock window.
    auto *norms = dynamic_cast<TestViewForm *>(CreateViewInstance<TestViewForm>(m_manager.get(), VkMatNormatives));
    ASSERT_NE(norms, nullptr);
    // Taken after both windows are open, so messages sent while opening them do not count as the
    // refresh.
    const int before = norms->ReceivedCount(VmRootItemChanged);

    form->grItems->SetRow(RowOf(form, raw));
    form->grItems->setFocus();
    // Stands in for opening the menu by hand. The cursor must already be on the group's row, since
    // the state of the menu item is read right after this signal.
    emit form->PopupMenu->aboutToShow();
    ASSERT_TRUE(form->miGroupRename->isEnabled());
    // Set up before trigger(), because a modal dialog holds that call until it is closed. Only the
    // norm type is changed here, so the group's InTotal must come out as it went in.
    WhenModal<TMatResGroupParamsDlg>([&](TMatResGroupParamsDlg *dialog) {
        ClickIndicator(dialog->NormTypeGroup()->Buttons(1));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    form->miGroupRename->trigger();
    Flush();
    ASSERT_TRUE(raw->GetIsNormByCost());
    EXPECT_EQ(raw->GetInTotal(), meFOREACH);
    EXPECT_GT(norms->ReceivedCount(VmRootItemChanged), before);
    delete norms;
}

TEST_F(StockWindows, AGroupsNormModeReachesTheNormWindowsOfResourcesAfterADeletedOne)
{
    service = std::make_unique<EcoVariant>(EcoRecipe(::Plan, etPRODUCTION));
    auto *root = service->Row<TSumMatExpensesItem>(21, 2, 91, {efSUBTOTAL, efNODELETE, efMATRES});
    auto *raw = service->Row<TSumMatExpensesItem>(21, 2, 1, {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, root);
    raw->SetName(u"Сырье и материалы"_s);
    raw->SetInTotal(meFOREACH);
    // A resource deleted earlier stays in the group's list before steel.
    auto *gone = service->Row<TMatResourcesItem>(21, 2, 300, {efHASNATDATA}, raw);
    gone->SetName(u"Медь"_s);
    gone->SetInTotal(meINTOTAL);
    auto *steel = service->Row<TMatResourcesItem>(21, 2, 301, {efHASNATDATA}, raw);
    steel->SetName(u"Сталь"_s);
    steel->SetInTotal(meFORUNIT);
    raw->SetExpandedIn(VkMatResStorage, true);
    service->Link();
    gone->SetDeleted(true);
    // The count leaves out the deleted row although it still takes a place in the list. A loop
    // over the first GetChildrenCount() entries would stop after index 0, the deleted copper, and
    // miss steel at index 1.
    ASSERT_EQ(raw->GetChildrenCount(), 1);
    Attach(*service);
    auto *form = OpenKind<TIOMatResStorageForm>(VkMatResStorage);
    ASSERT_NE(form, nullptr);
    auto *norms = dynamic_cast<TestViewForm *>(CreateViewInstance<TestViewForm>(m_manager.get(), VkMatNormatives));
    ASSERT_NE(norms, nullptr);
    // Counts only messages about steel, as one sent for another row would prove nothing here. The
    // cast to TKvorObject comes before the conversion to an integer because a base pointer may
    // differ in address from the derived one.
    const auto steelRefreshes = [&] {
        return std::count_if(norms->Received.begin(), norms->Received.end(), [&](const TMessage &m) {
            return m.Msg == VmRootItemChanged && m.LParam == intptr_t(static_cast<TKvorObject *>(steel));
        });
    };
    const auto before = steelRefreshes();

    form->grItems->SetRow(RowOf(form, raw));
    form->grItems->setFocus();
    emit form->PopupMenu->aboutToShow();
    ASSERT_TRUE(form->miGroupRename->isEnabled());
    WhenModal<TMatResGroupParamsDlg>([&](TMatResGroupParamsDlg *dialog) {
        ClickIndicator(dialog->NormTypeGroup()->Buttons(1));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    form->miGroupRename->trigger();
    Flush();
    ASSERT_TRUE(raw->GetIsNormByCost());
    // Steel's norm windows are refreshed though a deleted row comes before it.
    EXPECT_GT(steelRefreshes(), before);
    delete norms;
}

TEST_F(StockWindows, TheUnitColumnIsStoredForASavedVariantOnly)
{
    // Variant number 0 stands for a plan not yet saved, 12 for a saved one. The column must appear
    // in the window for both; only the stored setting differs.
    for (int number : {0, 12}) {
        TVariantRecipe recipe = ProductRecipe();
        recipe.VarNum = number;
        ProductPlan &p = Plan(recipe);
        p.Product(301, u"Стол"_s);
        Attach(p.v);
        ASSERT_EQ(p.v.Project->DoGetVarNum(), number);
        auto *form = OpenKind<TIOProductStorageForm>(VkProductStorage);
        ASSERT_NE(form, nullptr);
        const int columns = form->grItems->ColCount();
        QTest::mouseClick(form->btnShowUnit, Qt::LeftButton);
        Flush();
        EXPECT_TRUE(form->ShowUnit());
        EXPECT_EQ(form->grItems->FixedCols(), 2);
        EXPECT_EQ(form->grItems->ColCount(), columns + 1);
        TIniFile *ini = GetConfigIniFile(kProjectsIni);
        ASSERT_NE(ini, nullptr);
        // For 12 the section Project_12 must hold true. For 0 the key is expected to be missing
        // from Project_0, and the default false is read.
        EXPECT_EQ(ini->ReadBool(u"Project_%1"_s.arg(number), u"ShowInit_030"_s, false), number > 0) << number;
    }
}

TEST_F(StockWindows, AProductInsertedUnderALeafClosesTheWindowsRootedOnIt)
{
    ProductPlan &p = Plan();
    TPlanProductItem *table = p.Product(301, u"Стол"_s);
    Attach(p.v);
    // A QPointer turns null when the form is destroyed, so the check at the end holds whether the
    // window was freed or just hidden; a plain pointer could dangle.
    QPointer<TPrimaryForm> customers(
        FormFromParam(m_manager->Perform(VmOpenZoomView, VkProdCustomers,
                                         reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(table)))));
    ASSERT_FALSE(customers.isNull());
    auto *form = OpenKind<TIOProductStorageForm>(VkProductStorage);
    ASSERT_NE(form, nullptr);
    // Without this flag a dialog that did not open would skip the checks inside the handler
    // unnoticed.
    bool shown = false;
    WhenModal<TInsertProdDialog>([&](TInsertProdDialog *d) {
        shown = true;
        const int index = d->cbMasters->findText(table->GetName(), Qt::MatchContains);
        ASSERT_GE(index, 0);
        d->cbMasters->setFocus();
        // Arrow keys move the choice as a user does, which also makes the combo box emit
        // activated(); setCurrentIndex() would not. At most one of the two loops has work: from
        // entry 0 to entry 2 it takes two Down presses.
        while (d->cbMasters->currentIndex() < index)
            QTest::keyClick(d->cbMasters, Qt::Key_Down);
        while (d->cbMasters->currentIndex() > index)
            QTest::keyClick(d->cbMasters, Qt::Key_Up);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->grItems->SetRow(RowOf(form, table));
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Insert, Qt::ControlModifier);
    Flush();
    ASSERT_TRUE(shown);
    ASSERT_EQ(table->GetCount(), 1);
    EXPECT_TRUE(customers.isNull() || !customers->isVisible());
    // The reverse of RowOf: the current row less the fixed rows is the reflector's index. The
    // cursor must have moved from the former leaf to its new child.
    EXPECT_EQ(form->Reflectors(form->grItems->Row() - form->grItems->FixedRows())->Item(), table->GetItems(0));
}

} // namespace
