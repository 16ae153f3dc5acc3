// The plan production window (view 21) on a small plan, opened through the
// view manager and driven with keys and clicks: typing a produced quantity,
// the own-use column that follows the plan's setting, the sold quantity
// through a single customer, the transfer of sold into produced, the
// aggregation of kinds of product, the unit column kept per variant and the
// export of each product as sub-rows.

#include "EcoWindowFixtures.h"
#include "ProductPlanFixtures.h"
#include "common/FakeExportRowsOwner.h"
#include "common/ModalDrivers.h"
#include "core/AppConfig.h"
#include "core/ExportReflectors.h"
#include "core/IniFiles.h"
#include "core/RowValues.h"
#include "economics/ui/EconomicsSubsystem.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/ProductChoiceDlgs.h"
#include "shell/ProjectManagers.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ProductWindowTest : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        RegisterEconomicsViews();
        Make(ProductRecipe());
    }
    void TearDown() override
    {
        Drop();
        EcoWindowFixture::TearDown();
    }
    // A plan of the recipe with three products under the total.
    void Make(const TVariantRecipe &Recipe)
    {
        Drop();
        plan = std::make_unique<ProductPlan>(Recipe);
        a = plan->Product(301, u"Столы"_s);
        b = plan->Product(302, u"Стулья"_s);
        c = plan->Product(303, u"Шкафы"_s);
        Link();
    }
    void Drop()
    {
        Detach();
        plan.reset();
    }
    // The variant evaluated and clean, its view manager in its entry.
    void Link() { Attach(plan->v); }
    template <class Form = TPlanProductForm>
    Form *Open(quint16 Kind = kPlanProductView)
    {
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->resize(1000, 500);
            Flush();
        }
        return form;
    }
    // A second customer of a product: its sold quantity is then their sum.
    void SecondCustomer(TPlanProductItem *Product)
    {
        auto *customer = dynamic_cast<TKvorItem *>(plan->family->CreateNewKvorObject(u"TProductCustomerItem"_s));
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        record.ItemGroupNo = qint16(Product->GetIdentNo() + 12000);
        record.ItemIdentNo = 12;
        record.ItemName = u"ООО \"Клён\""_s;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemParentGroupNo = Product->GetGroupNo();
        record.ItemParentIdentNo = Product->GetIdentNo();
        customer->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        customer->SetParent(Product);
    }

    std::unique_ptr<ProductPlan> plan;
    TPlanProductItem *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ProductWindowTest, AProducedQuantityTypedInPeriodOneIsStoredAndTheStockBelowFollows)
{
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->windowTitle().trimmed().isEmpty(), false);
    EXPECT_EQ(form->grItems->HeaderPeriod(), 2);
    EXPECT_EQ(form->ReflexCount(), 3);
    const QPoint cell = CellOf(form, a, 1, 0);
    ASSERT_GE(cell.x(), 0);
    ASSERT_GE(cell.y(), 0);

    TypeInCell(form->grItems, cell.x(), cell.y(), u"30"_s);

    EXPECT_FALSE(form->grItems->EditorMode());
    EXPECT_EQ(a->GetPNValue(1), Cur(30));
    // Nothing sold: the whole output stays in stock to the end of the plan.
    EXPECT_EQ(KindOf(a, 1, 7), Cur(30));
    EXPECT_EQ(KindOf(a, plan->v.Project->GetRange(), 7), Cur(30));
    // The stock grid shows the current row's closing stock under "Реализовано".
    ASSERT_EQ(form->grItems->Row(), cell.y());
    Currency shown;
    form->Reflectors(cell.y() - form->grItems->FixedRows())->GetData(shown, 1, 3);
    EXPECT_EQ(shown, Cur(30));
    EXPECT_FALSE(form->grBottom->isEnabled());   // a plan's stocks are not typed
    EXPECT_TRUE(plan->v.Project->GetDirty());
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ProductWindowTest, SwitchingOwnUseOnAddsTheSentToProductionColumnAtOnce)
{
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int cols = form->grItems->ColCount();
    const int range = plan->v.Project->GetRange();
    const int oneLine = form->grItems->RowHeights(0);

    plan->v.Project->SetProductForOwnUse(true);

    EXPECT_EQ(form->grItems->HeaderPeriod(), 3);
    EXPECT_EQ(form->grItems->ColCount(), cols + range);
    QString caption;
    form->GetFixedRowCaption(form->GetSubColumn(CellOf(form, a, 1, 2).x()), caption);
    EXPECT_EQ(caption, u"Направлено в производство"_s);
    EXPECT_GT(form->grItems->RowHeights(0), oneLine);
    EXPECT_EQ(form->grBottom->ColCount(), form->grItems->ColCount());
    // A product with neither own use reads the enterprise's own use, never typed.
    const QPoint sent = CellOf(form, a, 1, 2);
    EXPECT_FALSE(EditorOpensIn(form->grItems, sent.x(), sent.y()));
}

TEST_F(ProductWindowTest, TheSoldQuantityIsTypedWithOneCustomerAndRefusedWithTwo)
{
    SecondCustomer(b);
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    const QPoint single = CellOf(form, a, 2, 1);
    const QPoint shared = CellOf(form, b, 2, 1);

    TypeInCell(form->grItems, single.x(), single.y(), u"12"_s);
    EXPECT_EQ(a->GetNValue(2), Cur(12));
    auto *customer = dynamic_cast<TCustomEcoItem *>(a->Customers()->GetItems(0));
    EXPECT_EQ(customer->GetNValue(2), Cur(12));

    EXPECT_FALSE(EditorOpensIn(form->grItems, shared.x(), shared.y()));
    TypeInCell(form->grItems, shared.x(), shared.y(), u"7"_s);
    EXPECT_EQ(b->GetNValue(2), Currency());
}

TEST_F(ProductWindowTest, TransferToProductionSetsProducedToSoldFromTheCurrentPeriodOn)
{
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int range = plan->v.Project->GetRange();
    for (int t = 1; t <= range; ++t)
        TypeInCell(form->grItems, CellOf(form, a, t, 1).x(), CellOf(form, a, t, 1).y(), QString::number(t));
    ASSERT_EQ(a->GetNValue(3), Cur(3));

    const QPoint from = CellOf(form, a, 3, 1);
    form->grItems->SetRow(from.y());
    form->grItems->SetCol(from.x());
    form->CheckMenus(from.x(), from.y());
    ASSERT_TRUE(form->miToProduction->isEnabled());
    form->miToProduction->trigger();

    EXPECT_EQ(a->GetPNValue(1), Currency());
    EXPECT_EQ(a->GetPNValue(2), Currency());
    for (int t = 3; t <= range; ++t)
        EXPECT_EQ(a->GetPNValue(t), Cur(t)) << t;
    // Produced in period 3 and sold: the stock before it was short.
    EXPECT_EQ(KindOf(a, 2, 7), Cur(-3));
    EXPECT_EQ(KindOf(a, range, 7), Cur(-3));
}

TEST_F(ProductWindowTest, AggregatingTwoOfThreeProductsPutsThemUnderANewRowWithTheFirstsSettings)
{
    a->SetNDSRate(Cur(10));
    a->SetEcoFlags(TEcoFlags{efNZP, efNZPBYPERCENT}, true);
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    const QPoint first = CellOf(form, a, 1, 0);
    form->grItems->SetRow(first.y());
    form->CheckMenus(first.x(), first.y());
    ASSERT_TRUE(form->miGroup->isEnabled());

    WhenModal<TItemsAggregateDlg>([](TItemsAggregateDlg *d) {
        TypeText(d->edName, u"Мебель"_s);
        for (int r : {0, 1}) {
            QListWidgetItem *entry = d->clChoice->item(r);
            const QPoint at = d->clChoice->visualItemRect(entry).center();
            QTest::mousePress(d->clChoice->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(d->clChoice->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(d->clChoice->viewport(), Qt::LeftButton, {}, at);
        }
        QTest::mouseClick(d->btOk, Qt::LeftButton);
    });
    form->miGroup->trigger();

    ASSERT_EQ(plan->root->GetCount(), 2);
    auto *summary = dynamic_cast<TPlanProductItem *>(plan->root->GetChildren(0));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetName(), u"Мебель"_s);
    EXPECT_EQ(plan->root->GetChildren(1), c);
    EXPECT_EQ(a->GetParent(), summary);
    EXPECT_EQ(b->GetParent(), summary);
    EXPECT_EQ(summary->IndexOf(a), 0);
    // The first chosen kind's settings, less its percent flag.
    EXPECT_EQ(summary->GetNDSRate(), Cur(10));
    EXPECT_FALSE(summary->EcoFlagSet(efNZPBYPERCENT));
    EXPECT_FALSE(summary->EcoFlagSet(efSEMIPRODUCT));
    EXPECT_FALSE(summary->EcoFlagSet(efPRODUCTASMATERIAL));
    EXPECT_EQ(form->CurrentItem(), summary);

    // The only child of a parent cannot be aggregated.
    TPlanProductItem *lone = plan->Product(304, u"Полка"_s, c);
    form->InitView();
    const QPoint onlyChild = CellOf(form, lone, 1, 0);
    if (onlyChild.y() >= 0) {
        form->CheckMenus(onlyChild.x(), onlyChild.y());
        EXPECT_FALSE(form->miGroup->isEnabled());
    }
}

TEST_F(ProductWindowTest, TheUnitColumnIsKeptPerVariantAndAnUnsavedVariantKeepsNothing)
{
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    const int cols = form->grItems->ColCount();
    QTest::mouseClick(form->btnShowUnit, Qt::LeftButton);
    EXPECT_EQ(form->grItems->FixedCols(), 2);
    EXPECT_EQ(form->grItems->ColCount(), cols + 1);
    EXPECT_EQ(form->grBottom->ColCount(), cols + 1);
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    ASSERT_NE(ini, nullptr);
    EXPECT_TRUE(ini->ReadBool(u"Project_12"_s, u"ShowInit_021"_s, false));
    form->close();
    Flush();

    TPlanProductForm *again = Open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ShowUnit());
    EXPECT_EQ(again->grItems->FixedCols(), 2);
    again->close();
    Flush();

    plan->v.Project->SetVarNum(0);
    TPlanProductForm *unsaved = Open();
    ASSERT_NE(unsaved, nullptr);
    EXPECT_FALSE(unsaved->ShowUnit());
    QTest::mouseClick(unsaved->btnShowUnit, Qt::LeftButton);
    EXPECT_TRUE(unsaved->ShowUnit());
    EXPECT_FALSE(ini->ReadBool(u"Project_0"_s, u"ShowInit_021"_s, false));
}

TEST_F(ProductWindowTest, APlanExportWritesFiveSubRowsPerProduct)
{
    a->SetOwnProductMode(opmSEMIPRODUCT);   // its own-use sub-row is written
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    TExportInfoStruct info;
    InitExportInfo(info);
    form->FillExportParams(info);
    EXPECT_EQ(info.EIColsToRows, 5);
    EXPECT_TRUE(info.EICaption.endsWith(u" (количество)"_s)) << info.EICaption.toStdString();
    ASSERT_TRUE(info.EIOnGetSubNames);
    EXPECT_EQ(info.EIOnGetSubNames(nullptr).size(), 5);

    FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(plan->v.Project->GetRange(), 1);
    TExportMaster master(&layout);
    ASSERT_TRUE(info.EIOnFillBody);
    info.EIOnFillBody(&master);
    QStringList names;
    for (int k = 0; k < master.Count(); ++k)
        names << master.Reflectors(k)->Names(0);
    const QStringList expected{u"Столы"_s,
                               u"  - остаток на начало периода"_s,
                               u"  - произведено"_s,
                               u"  - реализовано"_s,
                               u"  - израсходовано как полуфабрикат"_s,
                               u"  - остаток на конец периода"_s};
    ASSERT_GE(names.size(), 6);
    EXPECT_EQ(names.mid(0, 6), expected);
    // The others, without own use, have four sub-rows under their name.
    EXPECT_EQ(names.size(), 6 + 5 + 5);
}

// ---- the sales window (view 22) --------------------------------------------------------------------

TEST_F(ProductWindowTest, SalesGoThroughTheSingleCustomerAndAStrategicPlanReadsTheRowItself)
{
    SecondCustomer(b);
    TIOSaleForm *form = Open<TIOSaleForm>(kPlanSalesView);
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    EXPECT_EQ(form->grItems->HeaderPeriod(), 3);
    // The value is the computed indicator of the section; the price goes to the only customer.
    const QPoint price = CellOf(form, a, 1, 2);
    TypeInCell(form->grItems, price.x(), price.y(), u"25"_s);
    auto *customer = dynamic_cast<TCustomEcoItem *>(a->Customers()->GetItems(0));
    EXPECT_EQ(customer->GetCValue(1), Cur(25));
    EXPECT_EQ(a->GetCValue(1), Cur(25));
    // The quantity is never typed here; a product of two customers takes no price.
    const QPoint quantity = CellOf(form, a, 1, 1);
    EXPECT_FALSE(EditorOpensIn(form->grItems, quantity.x(), quantity.y()));
    const QPoint shared = CellOf(form, b, 1, 2);
    EXPECT_FALSE(EditorOpensIn(form->grItems, shared.x(), shared.y()));
    TExportInfoStruct info;
    InitExportInfo(info);
    form->FillExportParams(info);
    EXPECT_TRUE(info.EICaption.endsWith(u" (стоимость, количество, цена)"_s)) << info.EICaption.toStdString();
    EXPECT_EQ(info.EIBreakAfter, 20);

    // A strategic plan reads the row's own value; its quantity stays closed too.
    TVariantRecipe strategic = ProductRecipe();
    strategic.PlanType = ptStrategic;
    Make(strategic);
    a->RunInUpdate([&] { a->SetSValue(2, Cur(700)); });
    TIOSaleForm *strat = Open<TIOSaleForm>(kPlanSalesView);
    ASSERT_NE(strat, nullptr);
    Currency shown;
    strat->Reflectors(0)->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(700));
    const QPoint stratQuantity = CellOf(strat, a, 1, 1);
    EXPECT_FALSE(EditorOpensIn(strat->grItems, stratQuantity.x(), stratQuantity.y()));
}

TEST_F(ProductWindowTest, TheExciseButtonFollowsTheProductAndIsHiddenUnderTheAgriculturalTax)
{
    a->SetHasExcise(true);
    TIOSaleForm *form = Open<TIOSaleForm>(kPlanSalesView);
    ASSERT_NE(form, nullptr);
    form->grItems->SetRow(CellOf(form, a, 1, 0).y());
    EXPECT_TRUE(form->sbExcise->isEnabled());
    EXPECT_TRUE(form->sbCustomers->isEnabled());
    form->grItems->SetRow(CellOf(form, b, 1, 0).y());
    EXPECT_FALSE(form->sbExcise->isEnabled());

    Make(ProductRecipe(etAGRO));
    plan->v.Project->SetAgroWithECXN(true);
    a->SetHasExcise(true);
    TIOSaleForm *agro = Open<TIOSaleForm>(kPlanSalesView);
    ASSERT_NE(agro, nullptr);
    agro->grItems->SetRow(CellOf(agro, a, 1, 0).y());
    EXPECT_TRUE(agro->sbExcise->isHidden());
    EXPECT_FALSE(agro->sbExcise->isEnabled());
}

// The windows of the customers, excise, own use and work in progress of a
// product are not built yet: test windows stand in their kinds and record
// what opened them.
void RegisterLinkedWindowStandIns()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (int kind : {44, 50, 51, 75, 78})
        RegisterView(u"TLinkedTestView%1"_s.arg(kind), &CreateViewInstance<TestViewForm>, quint16(kind));
}

TEST_F(ProductWindowTest, TheLinkButtonsOpenTheWindowOfTheCurrentProduct)
{
    RegisterLinkedWindowStandIns();
    a->SetHasExcise(true);
    const struct {
        quint16 window;
        const char *button;
        quint16 linked;
    } cases[] = {
        {kPlanProductView, "sbCustomers", 50},
        {kPlanSalesView, "sbCustomers", 51},
        {kPlanSalesView, "sbExcise", 75},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        TReflexForm *form = nullptr;
        if (c.window == kPlanProductView) {
            TPlanProductForm *f = Open();
            ASSERT_NE(f, nullptr);
            f->grItems->setFocus();
            f->grItems->SetRow(CellOf(f, a, 1, 0).y());
            form = f;
        } else {
            TIOSaleForm *f = Open<TIOSaleForm>(kPlanSalesView);
            ASSERT_NE(f, nullptr);
            f->grItems->setFocus();
            f->grItems->SetRow(CellOf(f, a, 1, 0).y());
            form = f;
        }
        auto *button = form->findChild<QToolButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        Flush();

        TestViewForm *linked = nullptr;
        for (QWidget *window : m_main->findChildren<QWidget *>())
            if (auto *view = dynamic_cast<TestViewForm *>(window); view && view->ViewType() == c.linked)
                linked = view;
        ASSERT_NE(linked, nullptr);
        // The window was given the product as its root.
        bool rooted = false;
        for (const TMessage &m : linked->Received)
            rooted |= m.Msg == VmSetRootItem && m.LParam == intptr_t(static_cast<TKvorObject *>(a));
        EXPECT_TRUE(rooted);
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

// The test window of a kind open in the main window; null when none is.
TestViewForm *OpenStandIn(QWidget *Main, quint16 Kind)
{
    // The test window declares no meta-object of its own: findChildren would
    // also return the program's windows of the same base class.
    for (QWidget *window : Main->findChildren<QWidget *>())
        if (auto *view = dynamic_cast<TestViewForm *>(window); view && view->ViewType() == Kind)
            return view;
    return nullptr;
}

// "Рп" shows for a product used as a semi-finished product and opens the
// window of its consumption; "%" shows in a variant that computes work in
// progress and opens the percentages window for a product entered in
// percent. The user moves between the rows with the arrow keys.
TEST_F(ProductWindowTest, TheOwnUseAndWorkInProgressButtonsFollowTheCurrentProduct)
{
    RegisterLinkedWindowStandIns();
    a->SetOwnProductMode(opmSEMIPRODUCT);
    b->SetNZPCalculation(true);
    b->SetEcoFlags(TEcoFlags{efNZPBYPERCENT}, true);
    TPlanProductForm *form = Open();
    ASSERT_NE(form, nullptr);
    auto *ownUse = form->findChild<QToolButton *>(u"sbProductOwnUse"_s);
    auto *percent = form->findChild<QToolButton *>(u"sbNZPPerc"_s);
    ASSERT_NE(ownUse, nullptr);
    ASSERT_NE(percent, nullptr);
    TQivCustomGrid *grid = form->grItems;
    grid->setFocus(Qt::OtherFocusReason);
    const auto goTo = [&](TKvorItem *Item) {
        const int target = CellOf(form, Item, 1, 0).y();
        ASSERT_GE(target, 0);
        for (int guard = 0; grid->Row() != target && guard < 50; ++guard)
            QTest::keyClick(FocusedIn(grid), grid->Row() < target ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(grid->Row(), target);
        Flush();
    };

    goTo(c);
    EXPECT_FALSE(ownUse->isEnabled());
    EXPECT_FALSE(percent->isHidden());
    EXPECT_FALSE(percent->isEnabled());

    goTo(a);
    EXPECT_FALSE(ownUse->isHidden());
    ASSERT_TRUE(ownUse->isEnabled());
    EXPECT_FALSE(percent->isEnabled());
    QTest::mouseClick(ownUse, Qt::LeftButton);
    Flush();
    TestViewForm *consumption = OpenStandIn(m_main.get(), 44);
    ASSERT_NE(consumption, nullptr);
    bool rooted = false;
    for (const TMessage &m : consumption->Received)
        rooted |= m.Msg == VmSetRootItem && m.LParam == intptr_t(static_cast<TKvorObject *>(a));
    EXPECT_TRUE(rooted);
    EXPECT_EQ(OpenStandIn(m_main.get(), 78), nullptr);

    form->activateWindow();
    grid->setFocus(Qt::OtherFocusReason);
    goTo(b);
    EXPECT_FALSE(ownUse->isEnabled());
    ASSERT_TRUE(percent->isEnabled());
    QTest::mouseClick(percent, Qt::LeftButton);
    Flush();
    EXPECT_NE(OpenStandIn(m_main.get(), 78), nullptr);
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace

namespace {

// The quantity sold comes from the products window; in the sales window a
// price typed gives the value (the computed indicator), and after F5 a value
// typed gives the price. The single customer keeps the quantity each time,
// and the product's revenue follows.
TEST_F(ProductWindowTest, APriceAndThenAValueTypedInTheSalesWindowKeepTheQuantityAndGiveTheRevenue)
{
    TPlanProductForm *products = Open();
    ASSERT_NE(products, nullptr);
    const QPoint sold = CellOf(products, a, 1, 1);
    TypeInCell(products->grItems, sold.x(), sold.y(), u"90"_s);
    auto *customer = dynamic_cast<TCustomEcoItem *>(a->Customers()->GetItems(0));
    ASSERT_NE(customer, nullptr);
    ASSERT_EQ(customer->GetNValue(1), Cur(90));

    TIOSaleForm *form = Open<TIOSaleForm>(kPlanSalesView);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->CurrentFactor(), 0);
    const QPoint price = CellOf(form, a, 1, 2);
    const QPoint value = CellOf(form, a, 1, 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, value.x(), value.y()));
    TypeInCell(form->grItems, price.x(), price.y(), u"25"_s);
    EXPECT_EQ(customer->GetCValue(1), Cur(25));
    EXPECT_EQ(customer->GetNValue(1), Cur(90));
    EXPECT_EQ(customer->GetSValue(1), Cur(2250));
    EXPECT_EQ(a->GetSValue(1), Cur(2250));
    EXPECT_EQ(a->GetNValue(1), Cur(90));
    EXPECT_EQ(a->GetCValue(1), Cur(25));
    EXPECT_EQ(KindOf(a->GetParent(), 1, 0), Cur(2250)) << "the total revenue";
    Currency shown;
    form->Reflectors(value.y() - form->grItems->FixedRows())->GetData(shown, 1, 0);
    EXPECT_EQ(shown, Cur(2250));

    // F5: the price becomes the computed indicator and the value is typed.
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_F5);
    ASSERT_EQ(form->CurrentFactor(), 2);
    TypeInCell(form->grItems, value.x(), value.y(), u"3600"_s);
    EXPECT_EQ(customer->GetSValue(1), Cur(3600));
    EXPECT_EQ(customer->GetNValue(1), Cur(90));
    EXPECT_EQ(customer->GetCValue(1), Cur(40));
    EXPECT_EQ(a->GetSValue(1), Cur(3600));
    EXPECT_EQ(a->GetNValue(1), Cur(90));
    EXPECT_EQ(a->GetCValue(1), Cur(40));
    EXPECT_EQ(KindOf(a->GetParent(), 1, 0), Cur(3600)) << "the total revenue";
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
