// Customer rows of products and sales, and supplier rows of fixed assets:
// which of sum, quantity and price an edit derives, the VAT base of export
// and excisable rows, a change of unit, the export and import options and
// their partner, and investment costs after the asset is put into operation.
#include "partners/PartnerFixtures.h"

#include "common/ScriptedMessageService.h"
#include "partners/MainCustomerItems.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "partners/OPFSupplierItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct SalesCase {
    PartnerVariant v;
    TPartnerItem *alpha = v.Partner(psCustomer, 21, u"Альфа"_s);
    TestGainRow *product = v.Row<TestGainRow>(20, 1, 301);
    TProductCustomerItem *row = v.Share<TProductCustomerItem>(product, alpha);
};

TEST(SalesCustomerRow, AnEditDerivesQuantityOrPriceOrSumByTheCurrentFactor)
{
    struct {
        const char *Name;
        int Factor;
        bool NatEdit;
        int EditedKind;       // 10 sum, 1 quantity, 12 price
        double Price, Quantity, Edited;
        double S, N, C;       // what the row then holds
    } const cases[] = {
        {"factor 1: a sum gives the quantity", 1, true, 10, 10, 0, 250, 250, 25, 10},
        {"factor 1 without a price: quantity 0", 1, true, 10, 0, 0, 250, 250, 0, 0},
        {"factor 1 on a row without quantities: the price", 1, false, 10, 0, 5, 250, 250, 5, 50},
        {"factor 0: a quantity gives the sum", 0, true, 1, 10, 0, 3, 30, 3, 10},
        {"factor 2: a quantity gives the price", 2, true, 1, 0, 0, 4, 0, 4, 0},
        {"factor 2: a price gives the sum", 2, true, 12, 0, 6, 7, 42, 6, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        SalesCase s;
        s.row->Owner()->SetCurrentFactor(c.Factor);
        if (!c.NatEdit)
            s.row->SetEcoFlags(TEcoFlags{efNONATEDIT}, true);
        s.row->RunInUpdate([&] {
            s.row->SetData(Cur(c.Price), 3, 12);
            s.row->SetData(Cur(c.Quantity), 3, 1);
        });
        s.row->SetData(Cur(c.Edited), 3, c.EditedKind);
        EXPECT_EQ(KindOf(s.row, 3, 10), Cur(c.S));
        EXPECT_EQ(KindOf(s.row, 3, 1), Cur(c.N));
        EXPECT_EQ(KindOf(s.row, 3, 12), Cur(c.C));
    }
}

// The factor that counts is the one of the family holding the row, which
// the windows of its plan row set, not the partners family's.
TEST(SalesCustomerRow, TheFamilyHoldingTheRowChoosesWhatAnEditDerives)
{
    SalesCase s;
    s.v.Partners->Factor = 1;
    s.row->Owner()->SetCurrentFactor(0);
    s.row->SetData(Cur(30), 3, 1);
    s.row->SetData(Cur(2), 3, 12);
    // A price typed in a plan whose windows compute the value: 30 sold at 2.
    EXPECT_EQ(KindOf(s.row, 3, 1), Cur(30));
    EXPECT_EQ(KindOf(s.row, 3, 12), Cur(2));
    EXPECT_EQ(KindOf(s.row, 3, 10), Cur(60));
    // A quantity lowered keeps the price and carries the value with it.
    s.row->SetData(Cur(20), 3, 1);
    EXPECT_EQ(KindOf(s.row, 3, 10), Cur(40));
    EXPECT_EQ(KindOf(s.row, 3, 12), Cur(2));
}

// A quantity typed for a named customer is taken from the catch-all
// customer of the product, never below nothing; the catch-all's own typing
// changes it alone.
TEST(SalesCustomerRow, ANamedCustomersQuantityIsTakenFromTheCatchAllCustomer)
{
    struct {
        const char *Name;
        bool TypeTheRest;
        double Typed;
        double Alpha, Rest;
    } const cases[] = {
        {"50 of the 90 for Альфа", false, 50, 50, 40},
        {"more than the rest holds", false, 120, 120, 0},
        {"the rest typed itself", true, 70, 0, 70},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        SalesCase s;
        s.row->Owner()->SetCurrentFactor(0);
        TPartnerItem *others = s.v.Partner(psCustomer, 0, u"Прочие покупатели"_s);
        auto *rest = s.v.Share<TProductCustomerItem>(s.product, others);
        rest->SetData(Cur(2), 1, 12);
        s.row->SetData(Cur(3), 1, 12);
        rest->SetData(Cur(90), 1, 1);
        (c.TypeTheRest ? rest : s.row)->SetDataTakingFromRest(Cur(c.Typed), 1, 1);
        EXPECT_EQ(KindOf(s.row, 1, 1), Cur(c.Alpha));
        EXPECT_EQ(KindOf(rest, 1, 1), Cur(c.Rest));
        // The values follow the quantities at each customer's price.
        EXPECT_EQ(KindOf(s.row, 1, 10), Cur(c.Alpha * 3));
        EXPECT_EQ(KindOf(rest, 1, 10), Cur(c.Rest * 2));
    }
    // Lowered again, the named customer gives back to the catch-all.
    SalesCase s;
    s.row->Owner()->SetCurrentFactor(0);
    auto *rest = s.v.Share<TProductCustomerItem>(s.product, s.v.Partner(psCustomer, 0, u"Прочие покупатели"_s));
    rest->SetData(Cur(90), 1, 1);
    s.row->SetDataTakingFromRest(Cur(50), 1, 1);
    s.row->SetDataTakingFromRest(Cur(20), 1, 1);
    EXPECT_EQ(KindOf(rest, 1, 1), Cur(70));
}

TEST(SalesCustomerRow, VatBaseOfExportAndExcisableRows)
{
    SalesCase s;
    s.product->Options = TItemOptions{pioExcised};
    s.row->SetData(Cur(1000), 2, 10);
    s.row->SetData(Cur(50), 2, 18);
    // The product's 20 % reaches the row as 2000, on the sum with its excise.
    EXPECT_EQ(s.row->GetNDSRate(), Raw(2000));
    EXPECT_EQ(KindOf(s.row, 2, 72), Cur(1050));
    EXPECT_EQ(KindOf(s.row, 2, 71), Cur(210));
    EXPECT_EQ(KindOf(s.row, 2, 70), Cur(1000));

    s.row->SetOptions(TItemOptions{pioExpCustoms});
    EXPECT_FALSE(s.row->GetHasExcise());
    EXPECT_TRUE(s.alpha->IsForExport());
    EXPECT_EQ(KindOf(s.row, 2, 72), Currency());
    EXPECT_EQ(KindOf(s.row, 2, 71), Currency());
    EXPECT_EQ(KindOf(s.row, 2, 70), Cur(1000));

    // An export duty shows only while the row is for export, and leaving export clears it.
    s.row->SetData(Cur(30), 2, 13);
    EXPECT_EQ(KindOf(s.row, 2, 13), Cur(30));
    s.row->SetOptions(TItemOptions());
    EXPECT_FALSE(s.alpha->IsForExport());
    s.row->SetOptions(TItemOptions{pioExpCustoms});
    EXPECT_EQ(KindOf(s.row, 2, 13), Currency());
}

TEST(SalesCustomerRow, ANewUnitScalesQuantitiesAndPrices)
{
    SalesCase s;
    // Sums typed give the quantities, as with a value typed in the windows.
    s.row->Owner()->SetCurrentFactor(1);
    s.row->SetData(Cur(20), 1, 12);
    s.row->SetData(Cur(40), 1, 10);
    ASSERT_EQ(KindOf(s.row, 1, 1), Cur(2));
    s.row->SetData(Cur(8), 2, 12);   // a price without a quantity

    s.row->SetNewUnitValue(0, 0, 0);
    EXPECT_EQ(KindOf(s.row, 1, 1), Cur(2));

    s.row->SetNewUnitValue(0, 0, 1000);
    EXPECT_EQ(KindOf(s.row, 1, 1), Cur(2000));
    EXPECT_EQ(KindOf(s.row, 1, 12), Cur(0.02));
    EXPECT_EQ(KindOf(s.row, 1, 10), Cur(40));
    EXPECT_EQ(KindOf(s.row, 2, 12), Cur(0.008));
}

TEST(SalesCustomerRow, ARecordCopiesAPeriodWithExciseAndDuty)
{
    SalesCase s;
    // Sums typed give the quantities, as with a value typed in the windows.
    s.row->Owner()->SetCurrentFactor(1);
    s.product->Options = TItemOptions{pioExcised};
    s.row->SetData(Cur(10), 4, 12);
    s.row->SetData(Cur(100), 4, 10);
    s.row->SetData(Cur(7), 4, 18);
    TPartnerItem *beta = s.v.Partner(psCustomer, 22, u"Бета"_s);
    auto *copy = s.v.Share<TProductCustomerItem>(s.product, beta);

    s.row->ImproveData(copy, s.v.Project->GetDate(4));
    EXPECT_EQ(KindOf(copy, 4, 10), Cur(100));
    EXPECT_EQ(KindOf(copy, 4, 1), Cur(10));
    EXPECT_EQ(KindOf(copy, 4, 12), Cur(10));
    EXPECT_EQ(KindOf(copy, 4, 18), Cur(7));
    EXPECT_THROW(s.row->ImproveData(nullptr, s.v.Project->GetDate(4)), EAssertionFailed);
}

// A planned investment object of a fixed asset in the investment section.
TNewInvestItem *InvestRow(PartnerVariant &V, qint16 Ident)
{
    auto *row = V.Row<TNewInvestItem>(kInvestFamilyNo, kInvestGroup, Ident);
    row->SetFlags(kFundsFixedAsset, true);
    return row;
}

struct AssetCase {
    PartnerVariant v;
    TPartnerItem *gamma = v.Partner(psInvestor, 21, u"Гамма"_s);
    TNewInvestItem *invest = InvestRow(v, 301);
    TOPFSupplierItem *row = v.Share<TOPFSupplierItem>(invest, gamma);
};

TEST(AssetSupplierRow, NoCostAfterTheAssetIsPutIntoOperation)
{
    ScriptedMessageService messages;
    AssetCase a;
    a.invest->SetIDate(5);
    a.row->SetData(Cur(100), 6, 10);
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(KindOf(a.row, 6, 17), Currency());

    a.row->SetPValue(6, Cur(100));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Text, u"Инвестиционные затраты не могут осуществляться после ввода объекта в действие"_s);
    EXPECT_EQ(KindOf(a.row, 6, 17), Currency());

    // Up to the period of operation, and inside an update, the cost is taken.
    a.row->SetData(Cur(100), 5, 10);
    a.row->RunInUpdate([&] { a.row->SetE1Value(7, Cur(3)); });
    EXPECT_EQ(KindOf(a.row, 5, 10), Cur(100));
    EXPECT_EQ(KindOf(a.row, 7, 18), Cur(3));
    EXPECT_EQ(messages.Count(), 1);
}

TEST(AssetSupplierRow, CustomsOfImportsAndTheirPartner)
{
    AssetCase a;
    a.row->SetData(Cur(100), 2, 10);
    a.row->SetData(Cur(20), 2, 11);
    a.row->SetData(Cur(5), 2, 23);
    // Not an import: the customs tax is kept but not shown.
    EXPECT_EQ(KindOf(a.row, 2, 23), Currency());
    EXPECT_EQ(KindOf(a.row, 2, 72), Cur(120));

    a.row->SetOptions(TItemOptions{pioCustoms});
    EXPECT_TRUE(a.gamma->IsForImport());
    a.row->SetData(Cur(7), 2, 24);
    EXPECT_EQ(KindOf(a.row, 2, 23), Cur(5));
    EXPECT_EQ(KindOf(a.row, 2, 24), Cur(7));
    EXPECT_EQ(KindOf(a.row, 2, 72), Currency());
    // Without a tax section the import carries no VAT.
    EXPECT_EQ(KindOf(a.row, 2, 21), Currency());
    EXPECT_EQ(KindOf(a.row, 2, 22), Cur(12));

    a.row->SetOptions(TItemOptions());
    EXPECT_FALSE(a.gamma->IsForImport());
    a.row->SetOptions(TItemOptions{pioCustoms});
    EXPECT_EQ(KindOf(a.row, 2, 23), Currency());
    EXPECT_EQ(KindOf(a.row, 2, 24), Currency());
}

TEST(AssetSupplierRow, RowsUnderTheFirstIdentsBuyNothing)
{
    PartnerVariant v;
    TPartnerItem *gamma = v.Partner(psInvestor, 21, u"Гамма"_s);
    TNewInvestItem *invest = InvestRow(v, 150);
    auto *row = v.Share<TOPFSupplierItem>(invest, gamma);
    row->SetData(Cur(100), 1, 10);
    for (int kind : {14, 15, 70, 71, 72})
        EXPECT_EQ(KindOf(row, 1, kind), Currency()) << kind;
    EXPECT_EQ(KindOf(row, 1, 10), Cur(100));
}

} // namespace
