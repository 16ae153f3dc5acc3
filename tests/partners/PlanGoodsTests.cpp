// Plan goods rows with their customer and supplier rows: the catch-all
// partner rows of a new leaf, the stock carried at average cost, what may be
// edited where, the VAT and excise of the partner rows, and the goods heads
// of older files.
#include "partners/PartnerFixtures.h"

#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "partners/GoodsCustomerItems.h"
#include "partners/PlanGoodsItems.h"

#include "common/ItemFixtures.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kGoods = 35;

TVariantRecipe TradeRecipe()
{
    TVariantRecipe recipe = EcoRecipe(Plan, etTRADE);
    recipe.ScaleValue = 1;
    return recipe;
}

// A trade plan with the program's partners family and a goods section of
// one total row; goods rows are added under it and linked.
struct TradePlan {
    TradePlan()
    {
        RegisterPartnerFixtureClasses();
        v = std::make_unique<EcoVariant>(TradeRecipe());
        root = dynamic_cast<TTotalGoodsItem *>(v->Project->SearchObject(kGoods, 1, 0));
        if (!root)
            root = v->Row<TTotalGoodsItem>(kGoods, 1, 0, {efTOTAL, efHASNATDATA});
    }
    TGoodsItem *Goods(qint16 Ident, TKvorItem *Parent = nullptr, const QString &Name = QString())
    {
        auto *row = v->Row<TGoodsItem>(kGoods, 1, Ident, {}, Parent ? Parent : root);
        if (!Name.isEmpty())
            row->SetName(Name);
        row->SetNDSRate(Cur(18));
        v->Link();
        return row;
    }
    static TGoodsCustomerItem *Customer(TGoodsItem *Row)
    {
        return dynamic_cast<TGoodsCustomerItem *>(Row->Customers()->GetItems(0));
    }
    static TGoodsSupplierItem *Supplier(TGoodsItem *Row)
    {
        return dynamic_cast<TGoodsSupplierItem *>(Row->Suppliers()->GetItems(0));
    }
    TFamily *Family() { return v->Family(kGoods); }
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(Family()->ErrorList(), Code); }
    // Opening stock, purchases and sales of period 1 of a row, then its evaluation.
    void Trade(TGoodsItem *Row, double OpenQ, double OpenV, double BuyQ, double BuyV, double SaleQ, double SaleV = 0,
               double Lost = 0)
    {
        Row->SetGRValue(0, Cur(OpenQ));
        Row->SetCostRestValue(0, Cur(OpenV));
        Row->SetGLValue(1, Cur(Lost));
        TGoodsSupplierItem *supplier = Supplier(Row);
        supplier->SetData(Cur(BuyQ), 1, 5);
        supplier->SetData(Cur(BuyV), 1, 4);
        TGoodsCustomerItem *customer = Customer(Row);
        customer->SetData(Cur(SaleQ), 1, 1);
        customer->SetData(Cur(SaleV), 1, 10);
        Row->Evaluate(1, v->Project->GetRange());
    }

    std::unique_ptr<EcoVariant> v;
    TTotalGoodsItem *root = nullptr;
};

TEST(PlanGoods, ANewLeafGetsOneCatchAllCustomerAndSupplier)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300);
    ASSERT_EQ(row->Customers()->GetCount(), 1);
    ASSERT_EQ(row->Suppliers()->GetCount(), 1);
    TGoodsCustomerItem *customer = TradePlan::Customer(row);
    TGoodsSupplierItem *supplier = TradePlan::Supplier(row);
    ASSERT_NE(customer, nullptr);
    ASSERT_NE(supplier, nullptr);
    EXPECT_EQ(customer->GetName(), u"Прочие покупатели"_s);
    EXPECT_EQ(customer->GetIdentNo(), 11);
    EXPECT_EQ(customer->GetGroupNo(), 12300);
    EXPECT_EQ(supplier->GetName(), u"Прочие поставщики"_s);
    EXPECT_EQ(supplier->GetIdentNo(), 12);
    EXPECT_EQ(supplier->GetGroupNo(), 18300);
    // Linking again makes no second pair.
    t.v->Link();
    EXPECT_EQ(row->Customers()->GetCount(), 1);
    EXPECT_EQ(row->Suppliers()->GetCount(), 1);
}

TEST(PlanGoods, GoodsLeaveTheStockAtAverageCost)
{
    const struct Case {
        const char *Name;
        double OpenQ, OpenV, BuyQ, BuyV, SaleQ, SaleV, Lost;
        double Sold, ClosingQ, ClosingV;
    } cases[] = {
        {"opening stock first", 10, 1000, 20, 3000, 15, 0, 0, 1750, 15, 2250},
        {"losses are no cost of sales", 10, 1000, 20, 3000, 15, 0, 5, 1875, 10, 1500},
        {"money only: the purchases", 0, 0, 0, 3000, 0, 4000, 0, 3000, 0, 0},
        {"money only: the opening stock", 0, 800, 0, 0, 0, 4000, 0, 800, 0, 0},
    };
    for (const Case &c : cases) {
        TradePlan t;
        TGoodsItem *row = t.Goods(300);
        t.Trade(row, c.OpenQ, c.OpenV, c.BuyQ, c.BuyV, c.SaleQ, c.SaleV, c.Lost);
        EXPECT_EQ(row->GetGoodsSumValue(1), Cur(c.Sold)) << c.Name;
        EXPECT_EQ(row->GetGRValue(1), Cur(c.ClosingQ)) << c.Name;
        EXPECT_EQ(row->GetCostRestValue(1), Cur(c.ClosingV)) << c.Name;
    }
}

TEST(PlanGoods, AStockThatStaysNegativeKeepsItsProblemOnReevaluation)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300, nullptr, u"Сахар"_s);
    t.Trade(row, 5, 500, 0, 0, 7);
    TradePlan::Customer(row)->SetData(Cur(2), 2, 1);
    row->Evaluate(1, t.v->Project->GetRange());
    EXPECT_EQ(row->GetGRValue(1), Cur(-2));
    EXPECT_EQ(row->GetGRValue(2), Cur(-4));
    std::vector<EcoProblem> found = t.Errors(14171);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Period, 1);
    // Nothing changed: the stock is still negative and still reported.
    row->Evaluate(1, t.v->Project->GetRange());
    EXPECT_EQ(t.Errors(14171).size(), 1u);
}

TEST(PlanGoods, PurchaseAndSaleColumnsAreEditedThroughTheOnlyPartnerInTheVariantsCurrency)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300);
    for (int kind : {4, 5, 6, 0, 1, 2})
        EXPECT_FALSE(row->GetCanEdit(1, kind)) << kind;
    for (int kind : {40, 41, 42, 44, 45, 46, 8, 25})
        EXPECT_TRUE(row->GetCanEdit(1, kind)) << kind;
    EXPECT_TRUE(row->GetCanEdit(0, 7));
    EXPECT_TRUE(row->GetCanEdit(0, 17));
    EXPECT_FALSE(row->GetCanEdit(1, 7));
    // Written through the row, the figures land in the partner row.
    row->SetData(Cur(20), 1, 45);
    row->SetData(Cur(3000), 1, 44);
    EXPECT_EQ(TradePlan::Supplier(row)->GetBuyNatValue(1), Cur(20));
    EXPECT_EQ(KindOf(row, 1, 44), Cur(3000));
    EXPECT_EQ(KindOf(row, 1, 46), Cur(150));
    // A supplier in another scale keeps value and price to its own windows.
    TradePlan::Supplier(row)->SetItemScaleValue(1000);
    EXPECT_TRUE(row->GetCanEdit(1, 45));
    EXPECT_FALSE(row->GetCanEdit(1, 44));
    EXPECT_FALSE(row->GetCanEdit(1, 46));
    // A group edits nothing.
    TGoodsItem *child = t.Goods(301, row);
    (void)child;
    EXPECT_FALSE(row->GetCanEdit(1, 41));
    EXPECT_FALSE(row->GetCanEdit(1, 8));
}

TEST(PlanGoods, AnImportSupplierPaysVatAtCustomsAndNoneToTheSupplier)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300);
    row->SetHasExcise(true);
    TGoodsSupplierItem *supplier = TradePlan::Supplier(row);
    supplier->SetOptions(TItemOptions{pioCustoms});
    supplier->SetData(Cur(1000), 1, 4);
    supplier->SetData(Cur(100), 1, 25);
    supplier->SetData(Cur(50), 1, 22);
    EXPECT_EQ(KindOf(supplier, 1, 24), Cur(0.18 * 1150));
    for (int kind : {28, 71, 72})
        EXPECT_EQ(KindOf(supplier, 1, kind), Cur(0)) << kind;
    EXPECT_EQ(KindOf(row, 1, 24), Cur(207));
    EXPECT_EQ(KindOf(row, 1, 52), Cur(1150));   // the import VAT is no cost of the goods
    // A domestic purchase pays its VAT to the supplier.
    supplier->SetOptions(TItemOptions());
    EXPECT_EQ(KindOf(supplier, 1, 22), Cur(0));
    EXPECT_EQ(KindOf(supplier, 1, 28), Cur(180));
    EXPECT_EQ(KindOf(supplier, 1, 24), Cur(0));
}

TEST(PlanGoods, SwitchingExciseOffClearsTheSuppliersExcise)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300);
    row->SetHasExcise(true);
    TGoodsSupplierItem *supplier = TradePlan::Supplier(row);
    supplier->SetOptions(TItemOptions{pioCustoms});
    supplier->SetData(Cur(100), 1, 25);
    supplier->SetData(Cur(60), 3, 25);
    row->SetHasExcise(false);
    row->SetHasExcise(true);
    EXPECT_EQ(supplier->GetExciseValue(1), Cur(0));
    EXPECT_EQ(supplier->GetExciseValue(3), Cur(0));
    // Options from outside a whole-variant build change the excise mark alone.
    row->SetOptions(TItemOptions{pioCustoms});
    EXPECT_FALSE(row->GetHasExcise());
    EXPECT_FALSE(row->GetItemOptions().Contains(pioCustoms));
}

TEST(PlanGoods, RemovingImportOrExportClearsCustomsAndThePartnersMark)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300);
    TGoodsSupplierItem *supplier = TradePlan::Supplier(row);
    auto *supplierPartner = dynamic_cast<TPartnerItem *>(supplier->Master());
    ASSERT_NE(supplierPartner, nullptr);
    supplier->SetOptions(TItemOptions{pioCustoms});
    supplier->SetData(Cur(50), 2, 22);
    EXPECT_TRUE(supplierPartner->IsForImport());
    supplier->SetOptions(TItemOptions());
    supplier->SetOptions(TItemOptions{pioCustoms});
    EXPECT_EQ(supplier->GetCustomsTaxValue(2), Cur(0));
    supplier->SetOptions(TItemOptions());
    EXPECT_FALSE(supplierPartner->IsForImport());

    TGoodsCustomerItem *customer = TradePlan::Customer(row);
    customer->SetOptions(TItemOptions{pioExpCustoms});
    customer->SetData(Cur(1000), 1, 10);
    customer->SetData(Cur(30), 1, 13);
    // An export sale carries no VAT.
    EXPECT_EQ(KindOf(customer, 1, 9), Cur(0));
    EXPECT_EQ(KindOf(customer, 1, 13), Cur(30));
    customer->SetOptions(TItemOptions());
    EXPECT_EQ(KindOf(customer, 1, 9), Cur(180));
    customer->SetOptions(TItemOptions{pioExpCustoms});
    EXPECT_EQ(KindOf(customer, 1, 13), Cur(0));
}

TEST(PlanGoods, ANewRateRecomputesTheVatOfEveryPeriod)
{
    TradePlan t;
    TGoodsItem *row = t.Goods(300);
    TradePlan::Customer(row)->SetData(Cur(1000), 1, 10);
    TradePlan::Supplier(row)->SetData(Cur(500), 4, 4);
    row->SetNDSRate(Cur(10));
    EXPECT_EQ(row->GetNDSValue(1), Cur(100));
    EXPECT_EQ(row->GetPayNDSValue(4), Cur(50));
}

TEST(PlanGoods, GroupsOfDifferentUnitsSumMoneyAndShowNoQuantities)
{
    TradePlan t;
    TGoodsItem *group = t.Goods(300);
    TGoodsItem *a = t.Goods(301, group);
    a->SetUnitCode(5);
    TGoodsItem *b = t.Goods(302, group);
    b->SetUnitCode(7);
    t.v->Link();
    t.Trade(a, 0, 0, 10, 1000, 0);
    t.Trade(b, 0, 0, 4, 600, 0);
    group->Evaluate(0, t.v->Project->GetRange());
    EXPECT_EQ(group->GetBSValue(1), Cur(1600));
    EXPECT_EQ(group->GetBNValue(1), Cur(0));
    EXPECT_EQ(group->GetBCValue(1), Cur(0));
    EXPECT_EQ(group->GetGRValue(1), Cur(0));
    EXPECT_EQ(group->GetCostRestValue(1), Cur(1600));
    // A group has no partner rows of its own.
    EXPECT_EQ(group->Customers()->GetCount(), 0);
}

// The head of a plan goods row written by hand as a file of Version keeps
// it: the item head, Fields value rows, name, help, import link, char code
// (from 11) and the goods part.
TBytes GoodsHead(int Version, int Fields, int Range)
{
    TBytes b;
    b.ItemHead(1, 300, 1, 0, 2, 0);
    for (int f = 0; f < Fields; ++f)
        for (int p = 0; p <= Range; ++p)
            b.Raw64(f == 4 && p == 1 ? Cur(20).Raw() : f == 3 && p == 1 ? Cur(3000).Raw() : 0);
    b.Str(u"Сахар"_s).Int(0).Int(0).Int(0).Int(0);
    if (Version >= 11)
        b.Str(u"S1"_s);
    if (Version < 9)
        b.Int(0).Int(0).Int(1).Int(1).Int(1).Int(1);   // scales 1, currency ids 1
    else
        b.Str(u"A"_s).Str(QString()).Int(0);
    if (Version == 11)
        b.Int(10);                                     // VAT rate, percent
    b.Int(77);
    return b;
}

TEST(PlanGoods, OldHeadsReadTheirValueRowsAndGoodsPart)
{
    const struct {
        int Version, Fields;
        bool Excised;
        double Rate;
    } cases[] = {{8, 16, false, 0}, {9, 17, true, 0}, {11, 19, true, 10}};
    for (const auto &c : cases) {
        TradePlan t;
        const int range = t.v->Project->GetRange();
        TBytes bytes = GoodsHead(c.Version, c.Fields, range);
        auto *row = new TGoodsItem(t.Family());
        TMemoryStream stream(bytes.Bytes());
        {
            TStreamFormatVersionGuard guard(c.Version);
            row->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(TStreamable::ReadInteger(stream), 77) << c.Version;
        EXPECT_EQ(row->GetBSValue(1), Cur(3000)) << c.Version;
        EXPECT_EQ(row->GetHasExcise(), c.Excised) << c.Version;
        EXPECT_EQ(row->GetNDSRate(), Cur(c.Rate)) << c.Version;
        // The oldest heads kept their partner inside the row: they come out as rows.
        EXPECT_EQ(row->Suppliers()->GetCount(), c.Version < 9 ? 1 : 0) << c.Version;
        EXPECT_EQ(row->Customers()->GetCount(), c.Version < 9 ? 1 : 0) << c.Version;
        if (c.Version < 9) {
            TGoodsSupplierItem *supplier = TradePlan::Supplier(row);
            EXPECT_EQ(supplier->GetBuyNatValue(1), Cur(20));
            EXPECT_EQ(supplier->GetBuyImpSumValue(1), Cur(3000));
            EXPECT_TRUE(TradePlan::Customer(row)->Options().Contains(pioSaleTax));
        }
    }
}

} // namespace
