// Materials of own production: the average price of the write-off, the
// stock carried from period to period, the sale at book value, the problems
// of a write-off or sale beyond the stock, and a material read back with
// its mode.

#include "assets/AssetsClasses.h"
#include "assets/OwnMaterialItems.h"

#include "common/EcoFixtures.h"
#include "core/RowValues.h"
#include "core/Streams.h"
#include "economics/EcoConsts.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A monthly production plan with one product made into a material of own
// use, under the own-material total of the expense family.
struct OwnMaterialPlan {
    // The comma expression runs both class registrations before EcoRecipe(Plan) is evaluated and v
    // is built from it. The row pointers start as null and are filled in the body, once v exists.
    OwnMaterialPlan() : v((RegisterEcoFixtureClasses(), RegisterAssetsClasses(), EcoRecipe(Plan)))
    {
        root = v.Row<TTotalGainItem>(20, 1, 0, {efTOTAL});
        total = v.Row<TSumOwnMaterialItem>(21, 2, 6, {efSUBSUBTOTAL, efNOEDIT, efMATRES, efHASNATDATA});
        v.Link();
        product = Product(301);
        material = new TOwnMaterialItem(v.Family(21));
        // The parent key 2, 6 put into the record is the key total was made with, so it names the
        // same row that SetParent receives.
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = 300;
        record.ItemName = u"Комбикорм"_s;
        for (TEcoFlag flag : {efSUB, efMATRES, efOWNMATERIAL, efHASNATDATA})
            record.ItemEcoFlags.Include(flag);
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = 6;
        material->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        material->SetParent(total);
        // The product is handed over here, while a material read from a stream gets nullptr and
        // has to find it.
        material->Init(product);
        // No norms: the write-off of each period is entered.
        material->GetMasterList()->SetModified(false);
    }
    // Needs root to be set, since the new row is hung under it. The constructor makes 301, the
    // product of the material, and the norm mode test adds 302 as a consumer.
    TPlanProductItem *Product(qint16 Ident)
    {
        auto *row = new TPlanProductItem(v.Family(20));
        TProductItemCreateStruct record;
        KvorInitProductItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Продукт %1"_s.arg(Ident);
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemParentGroupNo = 1;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(root);
        row->Init(nullptr);
        return row;
    }
    // Period 0 holds the opening stock, in the same kinds (38 quantity, 37 sum) that give the
    // closing stock of later periods.
    void Opening(double Quantity, double Sum)
    {
        material->SetData(Cur(Quantity), 0, 38);
        material->SetData(Cur(Sum), 0, 37);
    }
    // Evaluates the material alone, from period 1 on; the total has to be evaluated separately.
    void Evaluate()
    {
        material->SetModified(true);
        material->Evaluate(1, v.Project->GetRange());
    }
    // Filters the list of the whole family 21, so a problem with this code on another row of the
    // family would be counted too.
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(v.Family(21)->ErrorList(), Code); }
    std::vector<EcoProblem> Warnings(int Code) { return EcoProblems(v.Family(21)->WarningList(), Code); }

    EcoVariant v;
    TTotalGainItem *root = nullptr;
    TSumOwnMaterialItem *total = nullptr;
    TPlanProductItem *product = nullptr;
    TOwnMaterialItem *material = nullptr;
};

// The first row of numbers is entered, the second is expected in period 1, and the last gives the
// number of problems expected for each code.
struct StockCase {
    const char *Name;
    double OpeningQuantity, OpeningSum, ReceiptQuantity, ReceiptPrice, WrittenOff, Sold, Revenue;
    double Price, Cost, ClosingQuantity, ClosingSum, BookValue;
    int Warning11571, Error11575, Error14095;
};

// In the first case 500 / 100 gives a price of 5, the write-off costs 30 x 5 = 150, and 70 worth
// 350 remain. In the third, 15 sold at a price of 1 have a book value of 15 and take the stock of
// 10 down to -5, which is an error and not cut off at zero.
TEST(OwnMaterialItems, WriteOffAtTheAveragePriceAndTheStockThatRemains)
{
    const StockCase cases[] = {
        {"opening stock covers the write-off", 100, 500, 0, 0, 30, 0, 0, 5, 150, 70, 350, 0, 0, 0, 0},
        // (20.00 + 20 x 3.00) / 30; the stock sum is left at -0.0010 by the rounding of the price.
        {"receipts top up the stock", 10, 20, 20, 3, 30, 0, 0, 2.6667, 80.001, 0, -0.001, 0, 1, 0, 0},
        // Nothing written off: the price is the stock's average all the same.
        {"a sale beyond the stock", 10, 10, 0, 0, 0, 15, 30, 1, 0, -5, -5, 15, 0, 1, 0},
        {"revenue without a quantity sold", 10, 10, 0, 0, 0, 0, 30, 1, 0, 10, 10, 0, 0, 0, 1},
    };
    for (const StockCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new plan for each case keeps the stock and the problems of one case out of the counts
        // of the next.
        OwnMaterialPlan p;
        p.Opening(c.OpeningQuantity, c.OpeningSum);
        p.material->SetData(Cur(c.ReceiptPrice), 1, 42);
        p.material->SetData(Cur(c.ReceiptQuantity), 1, 41);
        p.material->SetNValue(1, Cur(c.WrittenOff));
        p.material->SetData(Cur(c.Sold), 1, 11);
        p.material->SetData(Cur(c.Revenue), 1, 9);
        p.Evaluate();
        EXPECT_EQ(KindOf(p.material, 1, 27), Cur(c.Price));
        // The cost is the quantity times the price already rounded to four decimals: 30 x 2.6667 =
        // 80.001, not 80.
        EXPECT_EQ(KindOf(p.material, 1, 26), Cur(c.Cost));
        EXPECT_EQ(KindOf(p.material, 1, 38), Cur(c.ClosingQuantity));
        EXPECT_EQ(KindOf(p.material, 1, 37), Cur(c.ClosingSum));
        EXPECT_EQ(KindOf(p.material, 1, 10), Cur(c.BookValue));
        EXPECT_EQ(p.Warnings(11571).size(), size_t(c.Warning11571));
        EXPECT_EQ(p.Errors(11575).size(), size_t(c.Error11575));
        EXPECT_EQ(p.Errors(14095).size(), size_t(c.Error14095));
    }
}

TEST(OwnMaterialItems, TheReceiptsOfAPeriodGoToTheProductAndCarryIntoTheNextPeriod)
{
    OwnMaterialPlan p;
    p.Opening(100, 500);
    p.material->SetData(Cur(4), 2, 42);
    p.material->SetData(Cur(50), 2, 41);
    // Read before Evaluate: the sum of the receipt follows from the price and quantity entered.
    EXPECT_EQ(KindOf(p.material, 2, 40), Cur(200));     // 50 at 4.00
    EXPECT_EQ(KindOf(p.material, 2, 42), Cur(4));
    EXPECT_EQ(KindOf(p.material, 3, 42), Currency());   // no price without a receipt
    // Period 1 takes 30 at 500 / 100 = 5, which leaves the 70 worth 350 that period 2 opens with.
    p.material->SetNValue(1, Cur(30));
    p.material->SetNValue(2, Cur(120));
    p.Evaluate();
    // Period 2 opens with 70 worth 350 and writes off 120: 50 more at 4.00,
    // (350 + 200) / 120.
    EXPECT_EQ(KindOf(p.material, 2, 27), Cur(4.5833));
    // 120 x 4.5833, the rounded price, hence not the full 550.
    EXPECT_EQ(KindOf(p.material, 2, 26), Cur(549.996));
    EXPECT_EQ(KindOf(p.material, 2, 38), Currency());
    // The size is checked first so that an empty list is not indexed. Period 1 gives no warning,
    // as its 30 are within the opening 100.
    EXPECT_TRUE(p.Warnings(11571).size() == 1 && p.Warnings(11571)[0].Period == 2);
    EXPECT_EQ(KindOf(p.material, 2, 60), Currency());

    // The total sums the opening stocks of its materials.
    p.total->Evaluate(0, p.v.Project->GetRange());
    // The opening stock lies in period 0, so the total is evaluated from 0 and not from 1. With
    // one material its sum is that material's 500.
    EXPECT_EQ(KindOf(p.total, 0, 37), Cur(500));
}

TEST(OwnMaterialItems, OnlyTheSaleTheReceiptsAndTheOpeningStockAreEditable)
{
    OwnMaterialPlan p;
    EXPECT_TRUE(p.material->GetCanEdit(1, 11));
    EXPECT_TRUE(p.material->GetCanEdit(1, 41));
    // The stock sum is entered only as the opening of period 0; from period 1 on it is a result of
    // the evaluation.
    EXPECT_TRUE(p.material->GetCanEdit(0, 37));
    EXPECT_FALSE(p.material->GetCanEdit(1, 37));
    EXPECT_FALSE(p.material->GetCanEdit(1, 26));
    // An excise on the product closes the quantity sold of its material, which was editable above.
    p.product->SetHasExcise(true);
    EXPECT_FALSE(p.material->GetCanEdit(1, 11));
    EXPECT_FALSE(p.total->GetCanEdit(0, 37));
}

// A consumer made in volumes 10, 11, 12... with a norm of 2 per unit: per
// each product the link holds 20, 22, 24...; back per unit, 2 again.
TEST(OwnMaterialItems, SwitchingTheNormModeMultipliesAndDividesTheLinkValuesByTheVolumes)
{
    OwnMaterialPlan p;
    TPlanProductItem *consumer = p.Product(302);
    auto *link = new TProductSlaveItem(p.material->GetMasterList());
    // The link knows its consumer by number only and resolves it in Init, so product 302 must
    // exist by then.
    link->SetMasterIdent(302);
    link->Init(nullptr);
    ASSERT_EQ(link->GetMasterItem(), consumer);
    const int range = p.v.Project->GetRange();
    for (int t = 1; t <= range; ++t) {
        // The volumes must be in place before the mode is switched, because the switch converts
        // each period by its own volume. All are 10 or more, so the division back meets no zero.
        consumer->SetData(Cur(9 + t), t, eco::kKindQuantity);
        link->SetValue(2.0, t, 0);
    }
    ASSERT_EQ(KindOf(consumer, 1, eco::kKindQuantity), Cur(10));
    // The starting mode matters: the values entered as 2 count as norms per unit only in
    // meFORUNIT.
    ASSERT_EQ(p.material->ExpensesMode(), meFORUNIT);

    p.material->SetInTotal(meFOREACH);
    EXPECT_EQ(p.material->ExpensesMode(), meFOREACH);
    for (int t = 1; t <= range; ++t)
        EXPECT_DOUBLE_EQ(link->GetValue(t, 0), 2.0 * (9 + t)) << t;

    p.material->SetInTotal(meFORUNIT);
    for (int t = 1; t <= range; ++t)
        EXPECT_DOUBLE_EQ(link->GetValue(t, 0), 2.0) << t;
}

TEST(OwnMaterialItems, AMaterialIsReadBackWithItsModeAndFindsItsProduct)
{
    OwnMaterialPlan p;
    // A new material starts in meFORUNIT, so the other mode shows that the value came from the
    // stream and not from the default.
    p.material->SetInTotal(meFOREACH);
    p.Opening(10, 20);
    TMemoryStream stream;
    p.material->SaveToStream(stream);
    // Saving leaves the position at the end of the data; reading must start from the beginning.
    stream.SetPosition(0);
    auto *copy = new TOwnMaterialItem(p.v.Family(21));
    copy->LoadFromStream(stream);
    // No product is passed, so the copy has to find it from what was read.
    copy->Init(nullptr);
    EXPECT_EQ(copy->ExpensesMode(), meFOREACH);
    EXPECT_EQ(copy->ProductItem(), p.product);
    // The product now points to the copy, although the first material still exists.
    EXPECT_EQ(p.product->OwnMaterialItem(), copy);
    EXPECT_EQ(KindOf(copy, 0, 37), Cur(20));
}

} // namespace
