// The payment windows of goods trade (views 66 and 67) on a small trade plan,
// opened for a goods row's catch-all customer and supplier as the goods
// windows' buttons open them: which lines they show and let type, the value
// typed into the supplier's customs tax and the import VAT that follows it,
// and their spreadsheet sheets.

#include "PartnerWindowFixtures.h"

#include "partners/GoodsCustomerItems.h"
#include "partners/ui/GoodsPayViews.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class GoodsPayWindowTest : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        Make(PartnerRecipe(etTRADE));
        sugar = Goods(300, u"Сахар"_s);
        customer = dynamic_cast<TGoodsCustomerItem *>(sugar->Customers()->GetItems(0));
        supplier = dynamic_cast<TGoodsSupplierItem *>(sugar->Suppliers()->GetItems(0));
    }

    TGoodsItem *sugar = nullptr;
    TGoodsCustomerItem *customer = nullptr;
    TGoodsSupplierItem *supplier = nullptr;
};

TEST_F(GoodsPayWindowTest, TheSaleWindowOfADomesticCustomerIsEmptyUntilItsCustomerExports)
{
    ASSERT_NE(customer, nullptr);
    Link();
    auto *form = OpenFor<TfmSalePayForm>(VkSalePay, customer);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Сахар. Платежи, связанные с реализацией товара"_s);
    EXPECT_EQ(form->FamilyNo(), 35);
    EXPECT_EQ(form->ReflexCount(), 0);

    customer->SetOptions(TItemOptions{pioExpCustoms});
    m_manager->Perform(VmUpdateOtherViews, 0, 0);
    Flush();
    ASSERT_EQ(form->ReflexCount(), 1);
    TypeInCell(form->grItems, ColOf(form, 2), form->grItems->FixedRows(), u"40"_s);
    EXPECT_EQ(KindOf(customer, 2, 13), Cur(40));

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Сахар_Тамож_пошлины"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"Вывозные таможенные пошлины"_s));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(GoodsPayWindowTest, TheBuyWindowTakesCustomsOfAnImportAndNeverTheImportVat)
{
    ASSERT_NE(supplier, nullptr);
    Link();
    auto *form = OpenFor<TfmBuyPayForm>(VkBuyPay, supplier);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Сахар. Ввозные таможенные платежи"_s);
    // A domestic supplier of goods without excise: two read-only lines.
    ASSERT_EQ(form->ReflexCount(), 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), form->grItems->FixedRows() + k)) << k;
    // Excised goods still give a domestic supplier no excise at customs.
    sugar->SetHasExcise(true);
    form->InitView();
    EXPECT_EQ(form->ReflexCount(), 2);

    supplier->SetOptions(TItemOptions{pioCustoms});
    m_manager->Perform(VmUpdateOtherViews, 0, 0);
    Flush();
    ASSERT_EQ(form->ReflexCount(), 3);
    const struct {
        int Line;
        int Kind;
        bool Editable;
    } lines[] = {{0, 22, true}, {1, 25, true}, {2, 24, false}};
    for (const auto &l : lines) {
        EXPECT_EQ(static_cast<TPayReflector *>(form->Reflectors(l.Line))->IdxData(), l.Kind);
        EXPECT_EQ(EditorOpensIn(form->grItems, ColOf(form, 1), form->grItems->FixedRows() + l.Line), l.Editable)
            << l.Kind;
    }
    // A purchase of 1000 and customs tax 100: the import VAT is 18 % of both.
    supplier->SetData(Cur(1000), 1, 14);
    TypeInCell(form->grItems, ColOf(form, 1), form->grItems->FixedRows(), u"100"_s);
    EXPECT_EQ(KindOf(supplier, 1, 22), Cur(100));
    EXPECT_EQ(KindOf(supplier, 1, 24), Cur(198));
    Currency shown;
    form->Reflectors(2)->GetData(shown, 1, 0);
    EXPECT_EQ(shown, Cur(198));

    const SheetRead sheet = ExportToXlsx(form);
    EXPECT_EQ(sheet.Name, u"Сахар_Ввоз_тамож_платежи"_s);
    EXPECT_TRUE(sheet.Strings.contains(u"НДС, уплачиваемый органам таможенного оформления"_s));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

} // namespace
