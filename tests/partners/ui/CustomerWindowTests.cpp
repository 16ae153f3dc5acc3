// The customer windows (views 50, 51 and 322) on a small production plan with
// the program's partners family, opened for a product as the product
// windows' buttons open them and driven with keys and mouse: typing into a
// customer's row and the product evaluated from its customers, the partner
// in another currency shown in three rows, the partner choice in the
// customers directory, the reordering by dragging, the change of a
// customer's characteristics, the chart marks and the exports.

#include "PartnerWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "core/MessageService.h"
#include "partners/MainCustomerItems.h"
#include "partners/PartnerFixtures.h"
#include "partners/ui/CustomerChangedDlgs.h"
#include "partners/ui/CustomersViews.h"
#include "partners/ui/GoodsPayViews.h"
#include "stubs/GrendalStub.h"

#include <QCheckBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CustomerWindowTest : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        Make(PartnerRecipe(etPRODUCTION));
        tables = plan->Product(301, u"Столы"_s);
        others = dynamic_cast<TProductCustomerItem *>(tables->Customers()->GetItems(0));
        alpha = Partner(psCustomer, 21, u"Альфа"_s);
        beta = Partner(psCustomer, 22, u"Бета"_s);
        gamma = Partner(psCustomer, 23, u"Гамма"_s);
    }
    void TearDown() override
    {
        SetLibraryFolder(QString());
        PartnerWindowFixture::TearDown();
    }
    // The names of the window's rows, top to bottom.
    template <class Form>
    static QStringList Names(Form *F)
    {
        QStringList names;
        for (int k = 0; k < F->ReflexCount(); ++k)
            names << F->Reflectors(k)->GetName();
        return names;
    }
    void Drag(TPrimaryGridForm *Form, int FromRow, const QPoint &To)
    {
        QWidget *vp = Form->grItems->viewport();
        const QPoint from = Form->grItems->CellRect(0, FromRow).center();
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, To);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, To);
        Flush();
    }

    TPlanProductItem *tables = nullptr;
    TProductCustomerItem *others = nullptr;
    TPartnerItem *alpha = nullptr, *beta = nullptr, *gamma = nullptr;
};

TEST_F(CustomerWindowTest, RevenueTypedForACustomerIsStoredAndTheProductAndOtherWindowsFollow)
{
    auto *share = Share<TProductCustomerItem>(tables, alpha);
    // Customers' values computed from quantity and price, as the window shows them.
    Partners()->DoSetCurrentFactor(0);
    Link();
    auto *quantities = OpenFor<TProdCustomersForm>(VkProdCustomers, tables);
    auto *form = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    ASSERT_NE(quantities, nullptr);
    EXPECT_EQ(form->StoredCaption(), u"Планируемая выручка от реализации продукции покупателям"_s);
    EXPECT_EQ(form->AliasCaption(), u"Столы. Планируемая выручка от реализации продукции покупателям"_s);
    EXPECT_EQ(Names(form), (QStringList{u"Прочие покупатели"_s, u"Альфа"_s}));
    const int row = GridRowOf(form, share);

    // The quantity sold comes from the quantities window, the price from this
    // one; the value is the computed figure of a production plan.
    EXPECT_EQ(form->CurrentFactor(), 0);
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 2, 0), row));
    Activate(quantities);
    TypeInCell(quantities->grItems, ColOf(quantities, 2), GridRowOf(quantities, share), u"10"_s);
    Activate(form);
    TypeInCell(form->grItems, ColOf(form, 2, 2), row, u"50"_s);
    EXPECT_EQ(KindOf(share, 2, 0), Cur(500));
    EXPECT_EQ(KindOf(share, 2, 1), Cur(10));
    // The product sells what its customers buy.
    EXPECT_EQ(KindOf(tables, 2, 0), Cur(500));
    EXPECT_EQ(KindOf(tables, 2, 1), Cur(10));
    Currency shown;
    form->RootReflector()->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(500));
    // The other windows show the new figures.
    form->Reflectors(row - form->grItems->FixedRows())->GetData(shown, 2, 1);
    EXPECT_EQ(shown, Cur(10));
    quantities->RootReflector()->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(10));
    // Quantities of a production plan are derived here, never typed.
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 3, 1), row));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Столы_Выручка"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"Альфа"_s));
}

// The tables sold to the other customers are split: 50 typed for Альфа in
// the quantities window leave 40 of the 90 to the others, and each
// customer's revenue follows its quantity at its own price.
TEST_F(CustomerWindowTest, AQuantityTypedForACustomerSplitsTheProductsSales)
{
    auto *share = Share<TProductCustomerItem>(tables, alpha);
    Link();
    auto *quantities = OpenFor<TProdCustomersForm>(VkProdCustomers, tables);
    auto *sales = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(quantities, nullptr) << qPrintable(LastMessage());
    ASSERT_NE(sales, nullptr) << qPrintable(LastMessage());
    Activate(quantities);
    TypeInCell(quantities->grItems, ColOf(quantities, 2), GridRowOf(quantities, others), u"90"_s);
    Activate(sales);
    TypeInCell(sales->grItems, ColOf(sales, 2, 2), GridRowOf(sales, others), u"25"_s);
    TypeInCell(sales->grItems, ColOf(sales, 2, 2), GridRowOf(sales, share), u"30"_s);
    ASSERT_EQ(KindOf(others, 2, 0), Cur(90 * 25));

    Activate(quantities);
    TypeInCell(quantities->grItems, ColOf(quantities, 2), GridRowOf(quantities, share), u"50"_s);
    EXPECT_EQ(KindOf(share, 2, 1), Cur(50));
    EXPECT_EQ(KindOf(others, 2, 1), Cur(40));
    EXPECT_EQ(KindOf(tables, 2, 1), Cur(90)) << "the tables sold stay";
    EXPECT_EQ(KindOf(share, 2, 0), Cur(50 * 30));
    EXPECT_EQ(KindOf(others, 2, 0), Cur(40 * 25));
    EXPECT_EQ(KindOf(tables, 2, 0), Cur(50 * 30 + 40 * 25));

    // Lowered, Альфа gives the tables back to the others.
    TypeInCell(quantities->grItems, ColOf(quantities, 2), GridRowOf(quantities, share), u"20"_s);
    EXPECT_EQ(KindOf(others, 2, 1), Cur(70));
    EXPECT_EQ(KindOf(others, 2, 0), Cur(70 * 25));
    EXPECT_EQ(KindOf(tables, 2, 0), Cur(20 * 30 + 70 * 25));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(CustomerWindowTest, APartnerInAnotherCurrencyShowsThreeRowsAndOnlyItsOwnCurrencyIsTyped)
{
    auto *dollars = Share<TProductCustomerItem>(tables, beta, {}, 840, 1000);
    Partners()->DoSetCurrentFactor(0);
    Link();
    auto *form = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    ASSERT_EQ(Names(form), (QStringList{u"Прочие покупатели"_s, u"Бета"_s, u"  а) выручка в руб."_s,
                                        u"  б) выручка в тыс. долл."_s}));
    const int name = GridRowOf(form, dollars, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 1, 2), name + k), k == 2) << k;

    // A price of 2 thousand dollars: kept in the partner's currency and
    // scale, shown divided by the scale; the variant's row shows the same
    // money (every rate of this program is 1).
    dollars->SetData(Cur(4), 1, 1);
    TypeInCell(form->grItems, ColOf(form, 1, 2), name + 2, u"2"_s);
    EXPECT_EQ(KindOf(dollars, 1, 12), Cur(2000));
    Currency shown;
    form->Reflectors(name + 2 - form->grItems->FixedRows())->GetData(shown, 1, 2);
    EXPECT_EQ(shown, Cur(2));
    form->Reflectors(name + 2 - form->grItems->FixedRows())->GetData(shown, 1, 0);
    EXPECT_EQ(shown, Cur(8));
    form->Reflectors(name + 1 - form->grItems->FixedRows())->GetData(shown, 1, 0);
    EXPECT_EQ(shown, Cur(8000));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(CustomerWindowTest, QuantitiesByCustomerAreEvaluatedToTheWindowsEndAndExportedWithTheirFooter)
{
    auto *share = Share<TProductCustomerItem>(tables, alpha);
    tables->SetData(Cur(100), 1, 5);   // produced in period 1
    Link();
    auto *form = OpenFor<TProdCustomersForm>(VkProdCustomers, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->grItems->FooterRowCount(), 1);
    ASSERT_NE(form->GetFooterReflectors(0), nullptr);
    EXPECT_EQ(form->GetFooterReflectors(0)->GetName(), u"Остаток на конец периода"_s);

    TypeInCell(form->grItems, ColOf(form, 2), GridRowOf(form, share), u"30"_s);
    EXPECT_EQ(KindOf(share, 2, 1), Cur(30));
    EXPECT_EQ(KindOf(tables, 2, 1), Cur(30));
    // The closing stock follows to the last period.
    Currency closing;
    form->GetFooterReflectors(0)->GetData(closing, Range(), 0);
    EXPECT_EQ(closing, KindOf(tables, Range(), 7));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Столы_Реализация"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"Остаток на конец периода"_s));
}

TEST_F(CustomerWindowTest, TheDirectoryDropsAPartnerFirstAndAppendsTheNewOnesInOrder)
{
    Share<TProductCustomerItem>(tables, alpha);
    Link();
    SetLibraryFolder(StubLibraryFolder("complete"));
    TGrendalStub &stub = GrendalStub();
    stub.Drop = 21;
    stub.AddId = 22;
    std::u16string name = u"Бета";
    std::copy(name.begin(), name.end(), stub.AddName);
    stub.AddId2 = 23;
    name = u"Гамма";
    std::copy(name.begin(), name.end(), stub.AddName2);
    auto *form = OpenFor<TProdCustomersForm>(VkProdCustomers, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());

    QTest::mouseClick(form->sbCustomers, Qt::LeftButton);
    Flush();
    ASSERT_EQ(stub.SelectCalls, 1);
    EXPECT_EQ(stub.SeenBlocks, 2);
    EXPECT_EQ(stub.SeenItem.ItemId, 1);
    EXPECT_EQ(stub.SeenItem.Status, psCustomer);
    EXPECT_EQ(QString::fromUtf16(stub.SeenItemName), u"Столы"_s);
    ASSERT_EQ(Names(form), (QStringList{u"Прочие покупатели"_s, u"Бета"_s, u"Гамма"_s}));
    TKvorHostObject *links = tables->Customers();
    EXPECT_EQ(dynamic_cast<TKvorItem *>(links->GetItems(1))->GetOrder(), 1);
    EXPECT_EQ(dynamic_cast<TKvorItem *>(links->GetItems(2))->GetOrder(), 2);
    auto *added = dynamic_cast<TProductCustomerItem *>(links->GetItems(2));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Master(), gamma);
    EXPECT_EQ(added->GetGroupNo(), 12301);

    // A cancelled choice changes nothing.
    stub.Answer = false;
    QTest::mouseClick(form->sbCustomers, Qt::LeftButton);
    Flush();
    EXPECT_EQ(links->GetCount(), 3);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(CustomerWindowTest, DraggedRowsSwapTheirOrdersAndTheLastRowStaysLast)
{
    auto *a = Share<TProductCustomerItem>(tables, alpha);
    auto *b = Share<TProductCustomerItem>(tables, beta);
    Link();
    auto *form = OpenFor<TProdCustomersForm>(VkProdCustomers, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    ASSERT_EQ(Names(form), (QStringList{u"Прочие покупатели"_s, u"Альфа"_s, u"Бета"_s}));

    // The last row dragged below the table stays where it is.
    const QRect last = form->grItems->CellRect(0, GridRowOf(form, b));
    Drag(form, GridRowOf(form, b), last.center() + QPoint(0, 3 * last.height()));
    EXPECT_EQ(Names(form), (QStringList{u"Прочие покупатели"_s, u"Альфа"_s, u"Бета"_s}));

    Drag(form, GridRowOf(form, a), form->grItems->CellRect(0, GridRowOf(form, b)).center());
    EXPECT_EQ(Names(form), (QStringList{u"Прочие покупатели"_s, u"Бета"_s, u"Альфа"_s}));
    EXPECT_EQ(a->GetOrder(), 3);
    EXPECT_EQ(b->GetOrder(), 2);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(CustomerWindowTest, ACustomerThatStopsExportingLosesItsDetailWindows)
{
    auto *share = Share<TProductCustomerItem>(tables, alpha, TItemOptions{pioExpCustoms});
    Link();
    auto *form = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    QPointer<TPrimaryForm> detail = OpenFor<TfmSalePayForm>(VkSalePay, share);
    ASSERT_FALSE(detail.isNull());

    Activate(form);
    form->grItems->setFocus();
    form->grItems->SetRow(GridRowOf(form, share));
    EXPECT_TRUE(form->sbCustomPay->isEnabled());
    WhenModal<TProdCustomerChangedDialog>([](TProdCustomerChangedDialog *d) {
        ASSERT_TRUE(d->cbExport->isChecked());
        ClickIndicator(d->cbExport);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    QTest::keyClick(form->grItems, Qt::Key_E, Qt::ControlModifier);
    Flush();
    EXPECT_FALSE(share->Options().Contains(pioExpCustoms));
    EXPECT_TRUE(detail.isNull());
    EXPECT_FALSE(form->sbCustomPay->isEnabled());
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(CustomerWindowTest, TheButtonsOpenTheExportDutiesOfTheRowAndTheExciseOfTheProduct)
{
    auto *share = Share<TProductCustomerItem>(tables, alpha, TItemOptions{pioExpCustoms});
    tables->SetHasExcise(true);
    Link();
    auto *form = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    form->grItems->setFocus();
    form->grItems->SetRow(GridRowOf(form, others));
    EXPECT_FALSE(form->sbCustomPay->isEnabled());
    EXPECT_TRUE(form->sbExcise->isEnabled());
    form->grItems->SetRow(GridRowOf(form, share));
    ASSERT_TRUE(form->sbCustomPay->isEnabled());
    // The export duties window of products is not in this program yet: the
    // view manager says so for kind 45.
    QTest::mouseClick(form->sbCustomPay, Qt::LeftButton);
    Flush();
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_TRUE(m_messages.Last().Text.contains(u"45"_s)) << qPrintable(LastMessage());
}

TEST_F(CustomerWindowTest, AfterAMarkOnAPartnerCurrencyRowNoOtherRowIsMarked)
{
    auto *dollars = Share<TProductCustomerItem>(tables, beta, {}, 840, 1000);
    Link();
    auto *form = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    const auto mark = [&](int Row) {
        QTest::mouseDClick(form->grItems->viewport(), Qt::LeftButton, {}, form->grItems->CellRect(0, Row).center());
        Flush();
        return form->grItems->SelectedRows(Row);
    };
    const int own = GridRowOf(form, dollars, 2);
    ASSERT_TRUE(mark(own));
    EXPECT_EQ(form->MarkType(), mtNONE);
    EXPECT_FALSE(mark(GridRowOf(form, others)));
    form->DropSelections();
    EXPECT_EQ(form->MarkType(), mtANY);
    EXPECT_TRUE(mark(GridRowOf(form, others)));
    EXPECT_EQ(form->MarkType(), mtLIKE);
    // A row of another kind of value does not join the marks; the name row has none.
    EXPECT_FALSE(mark(own));
    EXPECT_FALSE(mark(GridRowOf(form, dollars, 0)));
}

TEST_F(CustomerWindowTest, AServicesConsumersAreChosenInTheDirectoryAndTheirQuantitiesTyped)
{
    Make(PartnerRecipe(etSERVICE));
    RegisterPartnerFixtureClasses();
    auto *service = v->Row<TestGainRow>(20, 2, 301);
    alpha = Partner(psCustomer, 21, u"Альфа"_s);
    gamma = Partner(psCustomer, 23, u"Гамма"_s);
    auto *share = Share<TServiceCustomerItem>(service, alpha);
    Link();
    SetLibraryFolder(StubLibraryFolder("complete"));
    TGrendalStub &stub = GrendalStub();
    stub.AddId = 23;
    std::u16string name = u"Гамма";
    std::copy(name.begin(), name.end(), stub.AddName);
    auto *form = OpenFor<TServiceCustomersForm>(VkServiceCustomers, service);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->sbCustomers->toolTip(), u"Формирование списка потребителей"_s);

    QTest::mouseClick(form->sbCustomers, Qt::LeftButton);
    Flush();
    ASSERT_EQ(Names(form), (QStringList{u"Альфа"_s, u"Гамма"_s}));
    EXPECT_NE(dynamic_cast<TServiceCustomerItem *>(form->Reflectors(1)->Item()), nullptr);
    // Quantities of services are typed by consumer.
    TypeInCell(form->grItems, ColOf(form, 1, 1), GridRowOf(form, share), u"3"_s);
    EXPECT_EQ(KindOf(share, 1, 1), Cur(3));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

} // namespace
