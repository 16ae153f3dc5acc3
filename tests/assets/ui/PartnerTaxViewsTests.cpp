// The windows opened for a partner row of a small product plan: the export
// customs duties of a product's customer (view 45) and the VAT correction
// of a partner (view 96), opened as another window's button opens them and
// driven through the focused grid.
#include "partners/ui/PartnerWindowFixtures.h"

#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/ContributionViews.h"
#include "assets/ui/RatesViews.h"
#include "assets/ui/TaxCorrectionViews.h"
#include "partners/MainCustomerItems.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PartnerTaxWindows : public PartnerWindowFixture
{
protected:
    void SetUp() override
    {
        PartnerWindowFixture::SetUp();
        RegisterAssetsViews();
        Make(PartnerRecipe(etPRODUCTION));
    }
};

TEST_F(PartnerTaxWindows, TheExportDutiesOfACustomerAreTypedUnderTheProductsName)
{
    TPlanProductItem *tables = plan->Product(301, u"Столы"_s);
    auto *exporter = Share<TProductCustomerItem>(tables, Partner(psCustomer, 21, u"Альфа"_s), TItemOptions{pioExpCustoms});
    Link();
    auto *form = OpenFor<TProductExportPayForm>(VkProductExportPay, exporter);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    EXPECT_EQ(form->StoredCaption(), u"Столы. Вывозные таможенные пошлины"_s);
    ASSERT_EQ(form->ReflexCount(), 1);
    EXPECT_EQ(form->Reflectors(0)->GetName(), u"Вывозные таможенные пошлины"_s);
    EXPECT_EQ(form->grItems->FooterRowCount(), 0);
    Activate(form);
    TypeInCell(form->grItems, ColOf(form, 2), GridRowOf(form, exporter), u"40"_s);
    Flush();
    EXPECT_EQ(KindOf(exporter, 2, 13), Cur(40));
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(LastMessage());
}

TEST_F(PartnerTaxWindows, TheVatCorrectionLocksItsHeadingLinesAndTheLinesWithoutComputedVat)
{
    TPartnerItem *alpha = Partner(psCustomer, 21, u"Альфа"_s);
    Link();
    auto *form = OpenFor<TfmAdjustNDS>(VkAdjustNDS, alpha);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    ASSERT_EQ(form->ReflexCount(), 10);
    Activate(form);
    // Lines 1300 and 3000 of the customers' table hold no values.
    for (int line : {3, 7}) {
        TReflector *r = form->Reflectors(line);
        EXPECT_EQ(r->ConvertIndex(1), -1) << line;
        EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 2, 1), form->grItems->FixedRows() + line)) << line;
    }
    // Without VAT computed in the period the corrected VAT is not typed either.
    Currency computed;
    alpha->GetData(computed, 2, 25);
    ASSERT_EQ(computed, Currency());
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 2, 1), form->grItems->FixedRows() + 1));
    // The computed column is never typed.
    EXPECT_FALSE(EditorOpensIn(form->grItems, ColOf(form, 2, 0), form->grItems->FixedRows() + 1));

}

TEST_F(PartnerTaxWindows, AResetGivesBackTheComputedVatOfACorrectedLine)
{
    // Tables at 18 % and chairs at 10 % sold to one customer for 1 000 each in
    // period 3: 280 of VAT, which the rates that differ let the user correct.
    TPlanProductItem *tables = plan->Product(301, u"Столы"_s);
    TPlanProductItem *chairs = plan->Product(302, u"Стулья"_s);
    chairs->SetNDSRate(Cur(10));
    TPartnerItem *alpha = Partner(psCustomer, 21, u"Альфа"_s);
    Share<TProductCustomerItem>(tables, alpha)->SetData(Cur(1000), 3, 10);
    Share<TProductCustomerItem>(chairs, alpha)->SetData(Cur(1000), 3, 10);
    Link();
    v->Project->RecalcProject(80, 1, Range());
    const Currency vat = Cur(1000 * 0.18 + 1000 * 0.10);
    ASSERT_EQ(KindOf(alpha, 3, 24), vat);
    auto *form = OpenFor<TfmAdjustNDS>(VkAdjustNDS, alpha);
    ASSERT_NE(form, nullptr) << qPrintable(LastMessage());
    Activate(form);
    // The customer is taken to pay 150 of VAT on the shipments of the period: the total line turns red.
    TypeInCell(form->grItems, ColOf(form, 3, 1), form->grItems->FixedRows() + 1, u"150"_s);
    Flush();
    EXPECT_EQ(KindOf(alpha, 3, 9), Cur(150));
    EXPECT_EQ(KindOf(alpha, 3, 8), Cur(150));
    EXPECT_EQ(form->Reflectors(0)->GetColors(3, 1), TColor(0x0000FF));

    // The reset takes the computed values back after the confirmation.
    m_messages.Answer(mrOk);
    QTest::mouseClick(form->sbReset, Qt::LeftButton);
    Flush();
    ASSERT_GE(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Будут использованы автоматически рассчитанные значения НДС."_s);
    EXPECT_EQ(KindOf(alpha, 3, 9), vat);
    EXPECT_EQ(KindOf(alpha, 3, 8), vat);
    EXPECT_EQ(KindOf(alpha, 3, 24), vat);
    EXPECT_EQ(form->Reflectors(0)->GetColors(3, 1), TColor(0));
}

} // namespace
