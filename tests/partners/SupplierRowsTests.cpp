// Supplier rows of material resources and expenses and customer rows of other
// revenue: the companion values one edit derives (and no more), VAT of
// domestic and imported purchases, the import option with its partner, the
// average price of a look-up step, and the VAT rates the rows take.
#include "partners/PartnerFixtures.h"
#include "assets/InvestItems.h"

#include "economics/MatResourceItems.h"
#include "partners/MainCustomerItems.h"
#include "partners/MatResSupplierItems.h"
#include "partners/MatSupplierItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/OtherCustomerItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A material resource row at 20 % VAT in a test family (whose factor a test
// sets) buying from the partner Дельта.
struct MatResCase {
    MatResCase() { resource->SetNDSRate(Cur(20)); }
    PartnerVariant v;
    TPartnerItem *delta = v.Partner(psSupplier, 21, u"Дельта"_s);
    TMatResourcesItem *resource = v.Row<TMatResourcesItem>(120, 2, 301);
    TMatResSupplierItem *row = v.Share<TMatResSupplierItem>(resource, delta);
};

TEST(MatResSupplierRow, AnEditDerivesOneCompanionByTheFamilysFactor)
{
    struct {
        const char *Name;
        int Factor;
        int Kind;              // 7 sum, 5 quantity, 8 price
        double Sum, Quantity, Price, Edited;
        double S, N, C;
    } const cases[] = {
        {"a sum without a quantity: price 0", 1, 7, 0, 0, 4, 100, 100, 0, 0},
        {"a sum with a quantity: the price", 1, 7, 0, 4, 0, 100, 100, 4, 25},
        {"a price: the sum", 1, 8, 0, 3, 0, 5, 15, 3, 5},
        {"a quantity, factor not 0: the price", 1, 5, 60, 0, 7, 3, 60, 3, 20},
        {"a quantity, factor 0: the sum", 0, 5, 60, 0, 7, 3, 21, 3, 7},
        {"quantity 0: the sum goes", 1, 5, 60, 3, 20, 0, 0, 0, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        MatResCase m;
        static_cast<TestTreeFamily *>(m.resource->Owner())->Factor = c.Factor;
        m.row->RunInUpdate([&] {
            m.row->SetData(Cur(c.Sum), 2, 7);
            m.row->SetData(Cur(c.Quantity), 2, 5);
            m.row->SetData(Cur(c.Price), 2, 8);
        });
        m.row->SetData(Cur(c.Edited), 2, c.Kind);
        EXPECT_EQ(KindOf(m.row, 2, 7), Cur(c.S));
        EXPECT_EQ(KindOf(m.row, 2, 5), Cur(c.N));
        EXPECT_EQ(KindOf(m.row, 2, 8), Cur(c.C));
    }
}

TEST(MatResSupplierRow, VatOfDomesticAndImportedPurchases)
{
    MatResCase m;
    m.resource->SetOptions(TItemOptions{pioExcised});
    m.row->SetData(Cur(100), 3, 4);
    m.row->SetData(Cur(10), 3, 20);
    EXPECT_EQ(m.row->GetNDSRate(), Raw(2000));
    EXPECT_EQ(KindOf(m.row, 3, 72), Cur(110));
    EXPECT_EQ(KindOf(m.row, 3, 71), Cur(22));
    EXPECT_EQ(KindOf(m.row, 3, 28), Cur(22));
    EXPECT_EQ(KindOf(m.row, 3, 24), Currency());

    m.row->SetOptions(TItemOptions{pioCustoms});
    EXPECT_TRUE(m.delta->IsForImport());
    m.row->SetData(Cur(5), 3, 22);
    m.row->SetData(Cur(3), 3, 23);
    EXPECT_EQ(KindOf(m.row, 3, 72), Currency());
    EXPECT_EQ(KindOf(m.row, 3, 71), Currency());
    EXPECT_EQ(KindOf(m.row, 3, 20), Currency());
    EXPECT_EQ(KindOf(m.row, 3, 25), Cur(10));
    EXPECT_EQ(KindOf(m.row, 3, 24), Cur(23));              // (100 + 10 + 5) x 0.2
    EXPECT_EQ(KindOf(m.row, 3, 21), Cur(5 + 3 + 23 + 10));

    // Leaving import clears the customs of every period and the partner's flag.
    m.row->SetOptions(TItemOptions());
    EXPECT_FALSE(m.delta->IsForImport());
    m.row->SetOptions(TItemOptions{pioCustoms});
    EXPECT_EQ(KindOf(m.row, 3, 22), Currency());
    EXPECT_EQ(KindOf(m.row, 3, 23), Currency());
    EXPECT_EQ(KindOf(m.row, 3, 24), Cur(22));

    // Excise that no longer applies is cleared.
    m.row->SetHasExcise(false);
    m.resource->SetOptions(TItemOptions{pioExciseToCost});
    EXPECT_TRUE(m.row->GetHasExcise());
    EXPECT_EQ(KindOf(m.row, 3, 25), Currency());
}

TEST(MatResSupplierRow, LookUpStepAndPeriodsOutsideTheRange)
{
    MatResCase m;
    m.row->SetData(Cur(100), 1, 4);
    m.row->SetData(Cur(50), 2, 4);
    // No quantity in the step: no average price, and no division.
    EXPECT_EQ(KindOf(m.row, 2, 206), Currency());
    m.row->RunInUpdate([&] {
        m.row->SetData(Cur(10), 1, 5);
        m.row->SetData(Cur(5), 2, 5);
    });
    // The average price of the step: its value (in the shown currency) by its quantity.
    ASSERT_EQ(KindOf(m.row, 2, 205), Cur(5));
    EXPECT_FALSE(KindOf(m.row, 2, 206).IsZero());
    EXPECT_EQ(KindOf(m.row, 2, 206), KindOf(m.row, 2, 204) / Cur(5));

    // Period 0 and periods past the range take nothing and raise nothing.
    EXPECT_NO_THROW(m.row->SetData(Cur(9), 0, 4));
    EXPECT_NO_THROW(m.row->SetData(Cur(9), m.v.Project->GetRange() + 1, 5));
    EXPECT_EQ(KindOf(m.row, 0, 7), Currency());
    m.row->SetNewUnitValue(0, 0, 0);
    EXPECT_EQ(KindOf(m.row, 1, 5), Cur(10));
    m.row->SetNewUnitValue(0, 0, 1000);
    EXPECT_EQ(KindOf(m.row, 1, 5), Cur(10000));
    EXPECT_EQ(KindOf(m.row, 1, 8), Cur(0.01));
}

TEST(ExpenseAndOtherRows, SumsAndVatRates)
{
    PartnerVariant v;
    TPartnerItem *delta = v.Partner(psSupplier, 21, u"Дельта"_s);
    auto *expense = v.Row<TestVatRateRow>(20, 4, 301);
    expense->Rate = Raw(1000);
    auto *supplier = v.Share<TExpenseSupplierItem>(expense, delta);
    supplier->SetData(Cur(300), 2, 7);
    EXPECT_EQ(KindOf(supplier, 2, 4), Cur(300));
    EXPECT_EQ(KindOf(supplier, 2, 72), Cur(300));
    EXPECT_EQ(KindOf(supplier, 2, 71), Cur(30));
    supplier->SetData(Cur(5), 0, 4);
    EXPECT_EQ(KindOf(supplier, 0, 4), Currency());

    TPartnerItem *omega = v.Partner(psCustomer, 22, u"Омега"_s);
    auto *revenue = v.Row<TestPlanRow>(20, 2, 302);
    auto *customer = v.Share<TOtherCustomerItem>(revenue, omega);
    customer->SetData(Cur(500), 3, 10);
    EXPECT_EQ(KindOf(customer, 3, 0), Cur(500));
    // Without a tax section the revenue carries no VAT.
    EXPECT_EQ(customer->GetNDSRate(), Currency());
    EXPECT_EQ(KindOf(customer, 3, 71), Currency());

    auto *tax = v.Row<TestVatRateRow>(23, 1, 1);
    tax->Rate = Raw(1800);
    EXPECT_EQ(customer->GetNDSRate(), Raw(1800));
    EXPECT_EQ(KindOf(customer, 3, 9), Cur(90));
}

// A change of the row's currency scales its own-currency values by the
// directory's factor (1 for every pair) and derives nothing from them.
TEST(PartnerShareRows, AChangeOfCurrencyKeepsEveryStoredValue)
{
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TPartnerItem *delta = v.Partner(psSupplier, 21, u"Дельта"_s);
    TPartnerItem *gamma = v.Partner(psInvestor, 22, u"Гамма"_s);
    struct Case {
        const char *Name;
        TCustomerItem *Row;
        std::vector<std::pair<int, double>> Kinds;    // kind and the value stored
    } cases[] = {
        {"material supplier", v.Share<TMatResSupplierItem>(v.Row<TMatResourcesItem>(120, 2, 301), delta),
         {{7, 100}, {5, 3}, {8, 40}}},
        {"expense supplier", v.Share<TExpenseSupplierItem>(v.Row<TestVatRateRow>(121, 4, 301), delta), {{7, 70}}},
        {"product customer", v.Share<TProductCustomerItem>(v.Row<TestGainRow>(20, 1, 301), alpha),
         {{10, 250}, {1, 4}, {12, 60}}},
        {"fixed-asset supplier", v.Share<TOPFSupplierItem>(v.Row<TNewInvestItem>(kInvestFamilyNo, kInvestGroup, 301), gamma),
         {{10, 500}, {18, 9}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Row->RunInUpdate([&] {
            for (auto [kind, value] : c.Kinds)
                c.Row->SetData(Cur(value), 2, kind);
        });
        c.Row->ChangeCurrency(1, 2);
        for (auto [kind, value] : c.Kinds)
            EXPECT_EQ(KindOf(c.Row, 2, kind), Cur(value)) << kind;
    }
}

TEST(MatResSupplierRow, NormsByCostAreTheMaterialRowsAndOnlyAMaterialRowCanSayIt)
{
    for (bool byCost : {false, true}) {
        MatResCase m;
        m.resource->SetOptions(byCost ? TItemOptions{pioNormCost} : TItemOptions());
        EXPECT_EQ(m.row->GetIsNormByCost(), byCost);
    }
    // Under a row that is no material resource the question is a programming error.
    PartnerVariant v;
    TPartnerItem *delta = v.Partner(psSupplier, 21, u"Дельта"_s);
    auto *stray = v.Share<TMatResSupplierItem>(v.Row<TestPlanRow>(120, 1, 302), delta);
    EXPECT_THROW(stray->GetIsNormByCost(), EAssertionFailed);
    EXPECT_FALSE(v.Share<TExpenseSupplierItem>(v.Row<TestVatRateRow>(121, 4, 301), delta)->GetIsNormByCost());
}

} // namespace
