// The excise windows (views 75 and 76), opened from the revenue window's
// button or for a resource as the purchase windows open them: the caption
// that names the root by activity, which partner rows take a typed excise,
// and the supplier rows of imports that show their excise at customs.

#include "PartnerWindowFixtures.h"

#include "partners/MainCustomerItems.h"
#include "partners/MatResSupplierItems.h"
#include "partners/ui/CustomersViews.h"
#include "partners/ui/ExciseViews.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test makes its rows first, then calls Link, and only then opens the window on them. The
// activity of the plan decides the wording of the caption, so a test that needs another activity
// calls Make again before it adds rows.
class ExciseWindowTest : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        Make(PartnerRecipe(etPRODUCTION));
    }
};

TEST_F(ExciseWindowTest, TheRevenueWindowOpensTheCustomersExciseWhereOnlyExcisedDomesticSalesAreTyped)
{
    TPlanProductItem *tables = plan->Product(301, u"Столы"_s);
    // Taken before Share adds a second customer, while index 0 can only be the row the product
    // already had.
    auto *others = dynamic_cast<TProductCustomerItem *>(tables->Customers()->GetItems(0));
    auto *exporter = Share<TProductCustomerItem>(tables, Partner(psCustomer, 21, u"Альфа"_s), TItemOptions{pioExpCustoms});
    tables->SetHasExcise(true);
    Link();
    auto *sales = OpenFor<TIOCustomersSaleForm>(VkCustomersSale, tables);
    ASSERT_NE(sales, nullptr) << qPrintable(LastMessage());
    Activate(sales);
    ASSERT_TRUE(sales->sbExcise->isEnabled());
    QTest::mouseClick(sales->sbExcise, Qt::LeftButton);
    Flush();
    // The cast yields null both when no window opened and when the current one is of another
    // class, so the assert below covers both.
    auto *form = dynamic_cast<TfmCustomerExciseForm *>(m_manager->GetCurrentView());
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->RootSt(), tables);
    EXPECT_EQ(form->StoredCaption(), u"Планируемые к получению суммы акцизов по продукции \"Столы\""_s);
    ASSERT_EQ(form->ReflexCount(), 2);

    // An export sale carries no excise.
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), GridRowOf(form, exporter)));
    TypeInCell(form->grItems, ColOf(form, 3), GridRowOf(form, others), u"12"_s);
    EXPECT_EQ(KindOf(others, 3, 18), Cur(12));
    Currency shown;
    form->RootReflector()->GetData(shown, 3, 0);
    // The total line is compared with the product's own kind 18, not with 12: this checks that the
    // window shows what the plan holds.
    EXPECT_EQ(shown, KindOf(tables, 3, 18));

    tables->SetHasExcise(false);
    // The same row took 12 a moment ago. The form is neither reopened nor rebuilt here, so the
    // product's excise flag has to be consulted when the editor is asked for.
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 1), GridRowOf(form, others)));

    const SheetRead sheet = ExportToXlsx(form);
    // Only the first 12 characters count: 5 of the product name, the underscore and 6 of the
    // suffix.
    EXPECT_EQ(sheet.Name.left(12), u"Столы_Акцизы"_s);
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(ExciseWindowTest, ATradeVariantNamesTheGoodsInTheCaption)
{
    // Replaces the production plan from SetUp, so it must come before the goods row is made.
    Make(PartnerRecipe(etTRADE));
    TGoodsItem *sugar = Goods(300, u"Сахар"_s);
    Link();
    auto *form = OpenFor<TfmCustomerExciseForm>(VkCustomerExcise, sugar);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Планируемые к получению суммы акцизов по товару \"Сахар\""_s);
}

TEST_F(ExciseWindowTest, AnImportSupplierShowsItsExciseAtCustomsAndIsNotTypedHere)
{
    TMatResourcesItem *spirit = Resource(301, u"Спирт"_s);
    spirit->SetOption(pioExcised, true);
    auto *domestic = dynamic_cast<TMatResSupplierItem *>(spirit->Supplier(0));
    ASSERT_NE(domestic, nullptr);
    // The 9 goes straight into kind 25 for period 2, because the window refuses typing in this
    // row.
    auto *import = Share<TMatResSupplierItem>(spirit, Partner(psSupplier, 24, u"Дельта"_s), TItemOptions{pioCustoms});
    import->SetData(Cur(9), 2, 25);
    Link();
    auto *form = OpenFor<TfmSupplierExciseForm>(VkSupplierExcise, spirit);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Планируемые к уплате суммы акцизов по ресурсу \"Спирт\""_s);
    ASSERT_EQ(form->ReflexCount(), 2);
    // The comparison is exact, trailing spaces included.
    EXPECT_EQ(form->Reflectors(0)->GetName(), u"Прочие поставщики     "_s);
    EXPECT_EQ(form->Reflectors(1)->GetName(), u"Дельта (т)"_s);

    const int importRow = GridRowOf(form, import);
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 2), importRow));
    Currency shown;
    // Grid rows count the fixed header rows and reflectors do not, hence the subtraction.
    form->Reflectors(importRow - form->grItems->FixedRows())->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(9));

    TypeInCell(form->grItems, ColOf(form, 2), GridRowOf(form, domestic), u"7"_s);
    // Typed excise of a domestic supplier lands in kind 20, apart from the import's kind 25 shown
    // in the same column.
    EXPECT_EQ(KindOf(domestic, 2, 20), Cur(7));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

} // namespace
