// The goods windows (views 60, 61, 62, 65) and the goods customer and
// supplier windows (71 to 74) on a small trade plan, opened through the view
// manager as the menu and the buttons open them and driven with keys and
// clicks: a quantity typed into the goods window reaches the only supplier,
// the stock and the total; rows with several partners and groups refuse
// typing and disable the partner buttons; a new kind of goods under a leaf
// takes the leaf's partners; the losses window's unit column; the exports.

#include "PartnerWindowFixtures.h"

#include "common/ModalDrivers.h"
#include "common/FakeExportRowsOwner.h"
#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/IniFiles.h"
#include "core/AppConfig.h"
#include "partners/GoodsCustomerItems.h"
#include "reported/OneDataCostItems.h"
#include "partners/ui/GoodsPartnerViews.h"
#include "partners/ui/GoodsPayViews.h"
#include "partners/ui/GoodsViews.h"
#include "partners/ui/TradeExpensesViews.h"
#include "partners/ui/TradeDlgs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class GoodsWindowTest : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        Make(PartnerRecipe(etTRADE));
        sugar = Goods(300, u"Сахар"_s);
        salt = Goods(301, u"Соль"_s);
    }
    // The window of the kind, as the menu opens it through the view manager.
    template <class Form>
    Form *Show(quint16 Kind)
    {
        auto *form = dynamic_cast<Form *>(
            FormFromParam(m_manager->Perform(VmOpenView, Kind, intptr_t(static_cast<TKvorObject *>(v->Project)))));
        if (form) {
            form->resize(1100, 450);
            Flush();
        }
        return form;
    }
    // The open window of class Form (for Row when given); null when none.
    template <class Form>
    Form *OpenWindow(TKvorItem *Row = nullptr)
    {
        for (int i = m_manager->Count() - 1; i >= 0; --i)
            if (auto *form = dynamic_cast<Form *>(m_manager->Views(i)))
                if (!Row || form->RootSt() == Row)
                    return form;
        return nullptr;
    }
    template <class Form>
    Form *OpenWindowOf()
    {
        for (int i = m_manager->Count() - 1; i >= 0; --i)
            if (auto *form = dynamic_cast<Form *>(m_manager->Views(i)))
                return form;
        return nullptr;
    }
    TKvorItem *Root() { return dynamic_cast<TKvorItem *>(v->Project->SearchObject(35, 1, 0)); }
    static TGoodsSupplierItem *OnlySupplier(TGoodsItem *Row)
    {
        return dynamic_cast<TGoodsSupplierItem *>(Row->Suppliers()->GetItems(0));
    }
    // The export lines of a goods window's rows.
    static QStringList ExportedNames(TIOGoodsForm *Form, int Range)
    {
        TExportInfoStruct info;
        InitExportInfo(info);
        Form->FillExportParams(info);
        FakeExportRowsOwner layout = FakeExportRowsOwner::Periods(Range, 1);
        TExportMaster master(&layout);
        if (info.EIOnFillBody)
            info.EIOnFillBody(&master);
        QStringList names;
        for (int k = 0; k < master.Count(); ++k)
            names << master.Reflectors(k)->Names(0);
        return names;
    }

    TGoodsItem *sugar = nullptr;
    TGoodsItem *salt = nullptr;
};

TEST_F(GoodsWindowTest, AQuantityTypedInTheGoodsWindowReachesTheSupplierTheStockTheTotalAndTheOtherWindows)
{
    Link();
    auto *form = Show<TIOPlanGoodsForm>(VkPlanGoods);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    auto *buy = Show<TBuyGoodsForm>(VkBuyGoods);
    ASSERT_NE(buy, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Закупка и реализация товаров"_s);
    EXPECT_EQ(buy->StoredCaption(), u"Планирование приобретения  товаров"_s);
    EXPECT_TRUE(buy->windowTitle().startsWith(u"Планирование приобретения товаров ["_s)) << qPrintable(buy->windowTitle());
    EXPECT_EQ(form->RootReflector()->GetName(), u"Объем товаров в количественном выражении"_s);
    QString first;
    form->GetFirstColCaption(first);
    EXPECT_EQ(first, u"Виды товаров"_s);

    Activate(form);
    // The total adds up the quantities once the user says the units agree.
    form->miCanSum->trigger();
    EXPECT_TRUE(Root()->EcoFlagSet(efHASNATDATA));
    const int row = GridRowOf(form, sugar);
    ASSERT_GE(row, 0);
    TypeInCell(form->grItems, ColOf(form, 2, 0), row, u"100"_s);
    TypeInCell(form->grItems, ColOf(form, 2, 1), row, u"30"_s);
    // Stored through the only supplier and customer.
    EXPECT_EQ(KindOf(OnlySupplier(sugar), 2, 5), Cur(100));
    EXPECT_EQ(KindOf(dynamic_cast<TKvorItem *>(sugar->Customers()->GetItems(0)), 2, 1), Cur(30));
    EXPECT_EQ(KindOf(sugar, 2, 5), Cur(100));
    EXPECT_EQ(KindOf(sugar, 2, 1), Cur(30));
    // The stock carries to the end of the plan; the total follows.
    EXPECT_EQ(KindOf(sugar, 2, 7), Cur(70));
    EXPECT_EQ(KindOf(sugar, Range(), 7), Cur(70));
    Currency shown;
    form->RootReflector()->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(100));
    form->Reflectors(row - form->grItems->FixedRows())->GetData(shown, 2, 3);
    EXPECT_EQ(shown, Cur(70));
    // The purchase window shows the new quantity, read-only there.
    buy->Reflectors(GridRowOf(buy, sugar) - buy->grItems->FixedRows())->GetData(shown, 2, 1);
    EXPECT_EQ(shown, Cur(100));
    Activate(buy);
    EXPECT_FALSE(EditorOpensIn(buy->grItems, ColOf(buy, 2, 1), GridRowOf(buy, sugar)));
    EXPECT_TRUE(EditorOpensIn(buy->grItems, ColOf(buy, 2, 2), GridRowOf(buy, sugar)));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

// Prices typed in the purchase and sale windows keep the quantities of the
// goods window and give the values; a price of a period without sales is
// kept for when they come.
TEST_F(GoodsWindowTest, PricesTypedForPurchasesAndSalesKeepTheQuantitiesAndGiveTheValues)
{
    Link();
    auto *form = Show<TIOPlanGoodsForm>(VkPlanGoods);
    auto *buy = Show<TBuyGoodsForm>(VkBuyGoods);
    auto *sale = Show<TSaleGoodsForm>(VkSaleGoods);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    ASSERT_NE(buy, nullptr) << qPrintable(LastMessage());
    ASSERT_NE(sale, nullptr) << qPrintable(LastMessage());
    Activate(form);
    TypeInCell(form->grItems, ColOf(form, 2, 0), GridRowOf(form, sugar), u"40"_s);
    TypeInCell(form->grItems, ColOf(form, 2, 1), GridRowOf(form, sugar), u"30"_s);
    Activate(sale);
    TypeInCell(sale->grItems, ColOf(sale, 2, 2), GridRowOf(sale, sugar), u"2"_s);
    TypeInCell(sale->grItems, ColOf(sale, 3, 2), GridRowOf(sale, sugar), u"4"_s);
    Activate(buy);
    TypeInCell(buy->grItems, ColOf(buy, 2, 2), GridRowOf(buy, sugar), u"1,5"_s);

    EXPECT_EQ(KindOf(sugar, 2, 5), Cur(40)) << "bought";
    EXPECT_EQ(KindOf(sugar, 2, 1), Cur(30)) << "sold";
    EXPECT_EQ(KindOf(sugar, 2, 2), Cur(2)) << "price of sale";
    EXPECT_EQ(KindOf(sugar, 2, 0), Cur(30 * 2)) << "revenue";
    EXPECT_EQ(KindOf(sugar, 2, 4), Cur(40 * 1.5)) << "purchases";
    EXPECT_EQ(KindOf(sugar, 3, 2), Cur(4)) << "the price of a period without sales";
    EXPECT_EQ(KindOf(sugar, 3, 0), Currency());
    Currency shown;
    form->Reflectors(GridRowOf(form, sugar) - form->grItems->FixedRows())->GetData(shown, 2, 1);
    EXPECT_EQ(shown, Cur(30)) << "the goods window's sold quantity";
    sale->Reflectors(GridRowOf(sale, sugar) - sale->grItems->FixedRows())->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(60)) << "the sale window's revenue";
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(GoodsWindowTest, SeveralCustomersOrAGroupCloseTheCellsAndThePartnerButtons)
{
    TPartnerItem *alpha = Partner(psCustomer, 21, u"Альфа"_s);
    Share<TGoodsCustomerItem>(salt, alpha);
    auto *group = Goods(302, u"Крупы"_s);
    auto *rice = v->Row<TGoodsItem>(35, 1, 303, {}, group);
    rice->SetName(u"Рис"_s);
    v->Link();
    Link();
    auto *form = Show<TIOPlanGoodsForm>(VkPlanGoods);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    Activate(form);
    const struct {
        TKvorItem *Row;
        bool Bought, Sold, Buttons;
    } cases[] = {
        {sugar, true, true, true},
        {salt, true, false, true},   // two customers: sales go through their window
        {group, false, false, false},
    };
    for (const auto &c : cases) {
        const int row = GridRowOf(form, c.Row);
        ASSERT_GE(row, 0) << qPrintable(c.Row->GetName());
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 1, 0), row), c.Bought) << qPrintable(c.Row->GetName());
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 1, 1), row), c.Sold) << qPrintable(c.Row->GetName());
        EXPECT_EQ(form->sbCustomers->isEnabled(), c.Buttons) << qPrintable(c.Row->GetName());
        EXPECT_EQ(form->sbSuppliers->isEnabled(), c.Buttons) << qPrintable(c.Row->GetName());
    }
    // The customers button opens the customers of the current kind of goods.
    form->grItems->SetRow(GridRowOf(form, salt));
    QTest::mouseClick(form->sbCustomers, Qt::LeftButton);
    Flush();
    auto *customers = OpenWindow<TGoodsCustomersForm>(salt);
    ASSERT_NE(customers, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(customers->RootSt(), salt);
    EXPECT_EQ(customers->ReflexCount(), 2);
    EXPECT_EQ(customers->StoredCaption(), u"Реализация товаров покупателям"_s);
}

TEST_F(GoodsWindowTest, ANewKindUnderALeafTakesItsPartnersClosesItsWindowsAndOpensIt)
{
    Link();
    TGoodsSupplierItem *supplier = OnlySupplier(sugar);
    auto *form = Show<TIOPlanGoodsForm>(VkPlanGoods);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    auto *suppliers = OpenFor<TGoodsSuppliersForm>(VkGoodsSuppliers, sugar);
    ASSERT_NE(suppliers, nullptr) << qPrintable(LastMessage());
    Activate(form);
    form->grItems->SetRow(GridRowOf(form, sugar));
    // The dialog proposes the current row as the master and the user names the new kind.
    QString proposed;
    WhenModal<TInsertGoodsDlg>([&](TInsertGoodsDlg *d) {
        EXPECT_EQ(d->windowTitle(), u"Добавление товара"_s);
        EXPECT_EQ(d->ParentHandle(), sugar);
        proposed = d->edName->text();
        d->edName->setFocus();
        d->edName->selectAll();
        TypeText(d->edName, u"Сахар-песок"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->miInsert->trigger();
    Flush();
    EXPECT_EQ(proposed, u"Сахар 1"_s);
    ASSERT_EQ(sugar->GetCount(), 1);
    auto *child = dynamic_cast<TGoodsItem *>(sugar->GetItems(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetName(), u"Сахар-песок"_s);
    EXPECT_EQ(OnlySupplier(child), supplier);
    EXPECT_EQ(sugar->Suppliers()->GetCount(), 0);
    EXPECT_TRUE(sugar->GetExpandedIn(VkPlanGoods));
    EXPECT_EQ(form->CurrentItem(), child);
    // The leaf's supplier window closed: it became a group.
    Flush();
    EXPECT_EQ(OpenWindow<TGoodsSuppliersForm>(sugar), nullptr);

    // Beside a row of the total: the user picks the total, the row goes after the current one.
    form->grItems->SetRow(GridRowOf(form, salt));
    WhenModal<TInsertGoodsDlg>([&](TInsertGoodsDlg *d) {
        d->cbMasters->setFocus();
        QTest::keyClick(d->cbMasters, Qt::Key_Down);
        EXPECT_EQ(d->ParentHandle(), Root());
        EXPECT_TRUE(d->edName->text().startsWith(u"Товар "_s));
        d->edName->setFocus();
        d->edName->selectAll();
        TypeText(d->edName, u"Мука"_s);
        QTest::mouseClick(d->OkButton(), Qt::LeftButton);
    });
    form->miInsert->trigger();
    Flush();
    TKvorItem *root = Root();
    ASSERT_NE(root, nullptr);
    const int at = root->IndexOf(salt);
    ASSERT_LT(at + 1, root->GetCount());
    EXPECT_EQ(root->GetItems(at + 1)->GetName(), u"Мука"_s);
}

TEST_F(GoodsWindowTest, TheLossesWindowKeepsItsUnitColumnForASavedVariantOnly)
{
    v->Project->SetVarNum(12);
    Link();
    auto *form = Show<TIOPlanGoodsForm>(VkPlanGoods);
    ASSERT_NE(form, nullptr);
    QTest::mouseClick(form->sbGoodsLoss, Qt::LeftButton);
    Flush();
    auto *loss = OpenWindowOf<TfmGoodsLoss>();
    ASSERT_NE(loss, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(loss->StoredCaption(), u"Ожидаемые потери при хранении товаров на складе"_s);
    const int cols = loss->grItems->ColCount();
    QTest::mouseClick(loss->btnShowUnit, Qt::LeftButton);
    EXPECT_TRUE(loss->ShowUnit());
    EXPECT_EQ(loss->grItems->FixedCols(), 2);
    EXPECT_EQ(loss->grItems->ColCount(), cols + 1);
    EXPECT_EQ(loss->grItems->ColWidths(1), 62);
    TIniFile *ini = GetConfigIniFile(kProjectsIni);
    ASSERT_NE(ini, nullptr);
    EXPECT_TRUE(ini->ReadBool(u"Project_12"_s, u"ShowInit_065"_s, false));

    // A loss typed is stored and carried through the stock to the end.
    Activate(loss);
    TypeInCell(loss->grItems, ColOf(loss, 3), GridRowOf(loss, sugar), u"5"_s);
    EXPECT_EQ(KindOf(sugar, 3, 8), Cur(5));
    EXPECT_EQ(KindOf(sugar, Range(), 7), Cur(-5));
    loss->close();
    Flush();

    auto *again = Show<TfmGoodsLoss>(VkGoodsLoss);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ShowUnit());
    again->close();
    Flush();

    // An unsaved variant neither reads nor writes the choice.
    v->Project->SetVarNum(0);
    auto *unsaved = Show<TfmGoodsLoss>(VkGoodsLoss);
    ASSERT_NE(unsaved, nullptr);
    EXPECT_FALSE(unsaved->ShowUnit());
    QTest::mouseClick(unsaved->btnShowUnit, Qt::LeftButton);
    EXPECT_TRUE(unsaved->ShowUnit());
    EXPECT_FALSE(ini->ReadBool(u"Project_0"_s, u"ShowInit_065"_s, false));
}

TEST_F(GoodsWindowTest, TheGoodsExportWritesFourLinesPerRowInAPlanAndThreeInAFact)
{
    Link();
    auto *form = Show<TIOPlanGoodsForm>(VkPlanGoods);
    ASSERT_NE(form, nullptr);
    const QStringList plan = ExportedNames(form, Range());
    const QStringList expected{u"Сахар"_s, u"  - остаток на начало периода"_s, u"  - закуплено"_s,
                               u"  - реализовано"_s, u"  - остаток на конец периода"_s};
    ASSERT_GE(plan.size(), 5);
    EXPECT_EQ(plan.mid(0, 5), expected);
    EXPECT_EQ(plan.size(), 2 * 5);

    // The reported goods window on the same rows of a fact variant.
    TVariantRecipe fact = PartnerRecipe(etTRADE);
    fact.IsFact = true;
    Make(fact);
    auto *root = v->Row<TCustomGoodsItem>(35, 1, 0, {efTOTAL, efHASNATDATA});
    v->Row<TCustomGoodsItem>(35, 1, 300, {efHASNATDATA}, root)->SetName(u"Сахар"_s);
    v->Link();
    Link();
    auto *reported = MakeView<TIOGoodsForm>(m_manager.get(), VkFactGoods);
    ASSERT_NE(reported, nullptr) << qPrintable(LastMessage());
    const QStringList lines = ExportedNames(reported, Range());
    EXPECT_EQ(lines, expected.mid(0, 4));
}

// ---- the customers and suppliers of a kind of goods ------------------------------------------

TEST_F(GoodsWindowTest, ASupplierInAnotherCurrencyIsTypedInItsOwnCurrencyOnly)
{
    TPartnerItem *foreign = Partner(psSupplier, 31, u"Импортер"_s);
    auto *dollars = Share<TGoodsSupplierItem>(salt, foreign, {}, 840, 1000);
    Link();
    auto *form = OpenFor<TGoodsSuppliersBuyForm>(VkGoodsSuppliersBuy, salt);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Планируемая стоимость товара у поставщиков"_s);
    // The catch-all supplier in one row; the foreign one in three.
    ASSERT_EQ(form->ReflexCount(), 4);
    EXPECT_EQ(form->Reflectors(1)->GetName(), u"Импортер"_s);
    EXPECT_TRUE(form->Reflectors(2)->GetName().startsWith(u"  а) в "_s));
    EXPECT_TRUE(form->Reflectors(3)->GetName().startsWith(u"  б)  в "_s));
    const int own = form->grItems->FixedRows() + 3;
    const int converted = form->grItems->FixedRows() + 2;
    Activate(form);
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1, 1), converted));
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1, 2), converted));
    TypeInCell(form->grItems, ColOf(form, 1, 1), own, u"10"_s);
    TypeInCell(form->grItems, ColOf(form, 1, 2), own, u"7"_s);
    // The price is typed in thousands of the partner's currency.
    EXPECT_EQ(KindOf(dollars, 1, 5), Cur(10));
    EXPECT_EQ(KindOf(dollars, 1, 16), Cur(7000));
    EXPECT_EQ(KindOf(dollars, 1, 14), Cur(70000));
    // The converted line and the kind of goods carry the value in the variant's currency.
    EXPECT_FALSE(KindOf(dollars, 1, 4).IsZero());
    Currency shown;
    form->Reflectors(2)->GetData(shown, 1, 0);
    EXPECT_EQ(shown, KindOf(dollars, 1, 4));
    EXPECT_EQ(KindOf(salt, 1, 4), KindOf(dollars, 1, 4) + KindOf(OnlySupplier(salt), 1, 4));

    // No import payments for a domestic supplier; an importing one opens them.
    form->grItems->SetRow(form->grItems->FixedRows());
    EXPECT_FALSE(form->sbCustomPay->isEnabled());
    dollars->SetOptions(TItemOptions{pioCustoms});
    form->grItems->SetRow(own);
    form->grItems->SetRow(converted);
    EXPECT_TRUE(form->sbCustomPay->isEnabled());
    QTest::mouseClick(form->sbCustomPay, Qt::LeftButton);
    Flush();
    EXPECT_NE(OpenWindowOf<TfmBuyPayForm>(), nullptr) << qPrintable(LastMessage());
}

TEST_F(GoodsWindowTest, TheGoodsPartnerWindowsShowTheirRowsAndOpenTheirPayments)
{
    TPartnerItem *alpha = Partner(psCustomer, 21, u"Альфа"_s);
    auto *share = Share<TGoodsCustomerItem>(sugar, alpha, TItemOptions{pioExpCustoms});
    Link();
    auto *sale = Show<TSaleGoodsForm>(VkSaleGoods);
    ASSERT_NE(sale, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(sale->StoredCaption(), u"Планируемая выручка от реализации товаров"_s);
    Activate(sale);
    sale->grItems->SetRow(GridRowOf(sale, sugar));
    QTest::mouseClick(sale->sbCustomers(), Qt::LeftButton);
    Flush();
    auto *revenue = OpenWindow<TCoodsCustomersSaleForm>(sugar);
    ASSERT_NE(revenue, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(revenue->StoredCaption(), u"Планируемая выручка от реализации товара покупателям"_s);
    EXPECT_EQ(revenue->GetChartTitle(), u"По товару \"Сахар\""_s);
    Activate(revenue);
    TypeInCell(revenue->grItems, ColOf(revenue, 1, 2), GridRowOf(revenue, share), u"12"_s);
    EXPECT_EQ(KindOf(share, 1, 2), Cur(12));
    revenue->grItems->SetRow(GridRowOf(revenue, share));
    EXPECT_TRUE(revenue->sbCustomPay->isEnabled());
    QTest::mouseClick(revenue->sbCustomPay, Qt::LeftButton);
    Flush();
    EXPECT_NE(OpenWindowOf<TfmSalePayForm>(), nullptr) << qPrintable(LastMessage());

    auto *bought = OpenFor<TGoodsSuppliersForm>(VkGoodsSuppliers, sugar);
    ASSERT_NE(bought, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(bought->StoredCaption(), u"Приобретение товаров у поставщиков"_s);
    Activate(bought);
    TypeInCell(bought->grItems, ColOf(bought, 2), GridRowOf(bought, OnlySupplier(sugar)), u"40"_s);
    EXPECT_EQ(KindOf(sugar, 2, 5), Cur(40));
    const SheetRead sheet = ExportToXlsx(bought);
    EXPECT_EQ(sheet.Name, u"Сахар_Приобретение"_s);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

// A kind of goods deleted in the goods window frees its customers with it.
// The payment window still open on one of them forgets its row: it shows no
// line, takes keys, updates and exports without reading the freed row.
TEST_F(GoodsWindowTest, APaymentWindowOfACustomerOutlivesItsDeletedKindOfGoods)
{
    TPartnerItem *alpha = Partner(psCustomer, 21, u"Альфа"_s);
    auto *share = Share<TGoodsCustomerItem>(sugar, alpha, TItemOptions{pioExpCustoms});
    Link();
    auto *pay = OpenFor<TfmSalePayForm>(VkSalePay, share);
    ASSERT_NE(pay, nullptr) << qPrintable(LastMessage());
    ASSERT_EQ(pay->ReflexCount(), 1);
    auto *goods = Show<TIOPlanGoodsForm>(VkPlanGoods);
    ASSERT_NE(goods, nullptr) << qPrintable(LastMessage());
    Activate(goods);
    goods->grItems->SetRow(GridRowOf(goods, sugar));
    goods->grItems->setFocus(Qt::OtherFocusReason);
    m_messages.Answer(mrYes);
    QTest::keyClick(FocusedIn(goods->grItems), Qt::Key_Delete, Qt::ControlModifier);
    Flush();
    ASSERT_EQ(m_messages.Count(), 1) << qPrintable(LastMessage());
    EXPECT_EQ(LastMessage(), u"Удалить статью \"Сахар\" ?"_s);
    ASSERT_EQ(GridRowOf(goods, sugar), -1);
    ASSERT_NE(GridRowOf(goods, salt), -1);
    ASSERT_EQ(OpenWindowOf<TfmSalePayForm>(), pay);

    EXPECT_EQ(pay->RootSt(), nullptr);
    EXPECT_EQ(pay->ReflexCount(), 0);
    Activate(pay);
    pay->grItems->setFocus(Qt::OtherFocusReason);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_F2, Qt::Key_5, Qt::Key_Return, Qt::Key_Escape})
        QTest::keyClick(FocusedIn(pay->grItems), key);
    m_manager->Perform(VmUpdateOtherViews, 0, 0);
    Flush();
    pay->grItems->repaint();
    EXPECT_EQ(pay->ReflexCount(), 0);
    const SheetRead sheet = ExportToXlsx(pay);
    EXPECT_FALSE(sheet.Strings.contains(u"Вывозные таможенные пошлины"_s));
    EXPECT_EQ(m_messages.Count(), 1) << qPrintable(LastMessage());

    // The salt still takes a quantity in the goods window.
    Activate(goods);
    TypeInCell(goods->grItems, ColOf(goods, 1, 0), GridRowOf(goods, salt), u"7"_s);
    EXPECT_EQ(KindOf(OnlySupplier(salt), 1, 5), Cur(7));
    EXPECT_EQ(m_messages.Count(), 1) << qPrintable(LastMessage());
}

} // namespace

namespace {

TEST_F(GoodsWindowTest, TheDistributionCostsShowTheTradeExpensesTreeAndTakeNewCostRows)
{
    // A cost row of the user's under the section's total.
    auto *total = dynamic_cast<TKvorItem *>(v->Project->SearchObject(36, 6, 1));
    ASSERT_NE(total, nullptr);
    auto *rent = v->Row<TOneDataCostItem>(36, 4, 300, {efONLYCOST}, total);
    rent->SetName(u"Аренда"_s);
    Link();
    auto *form = Show<TIOTradeExpensesForm>(VkTradeExpenses);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Планируемые издержки обращения"_s);
    TKvorItem *root = form->RootSt();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetGroupNo(), 6);
    EXPECT_EQ(root->GetIdentNo(), 1);
    ASSERT_GT(form->ReflexCount(), 0);
    // A cost row typed into: the root follows.
    int row = -1;
    for (int k = 0; k < form->ReflexCount() && row < 0; ++k)
        if (form->Reflectors(k)->GetCanEdit(1, 0))
            row = form->grItems->FixedRows() + k;
    ASSERT_GE(row, 0);
    TKvorItem *cost = form->RowReflector(row)->Item();
    Activate(form);
    TypeInCell(form->grItems, ColOf(form, 1), row, u"25"_s);
    EXPECT_EQ(KindOf(cost, 1, 0), Cur(25));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

} // namespace
