// Reported products: which values a product takes, rouble sums before the
// denomination, the revenue total that only stores its summed production, and
// the classes read back by name.

#include "common/EcoFixtures.h"
#include "economics/FactProductItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

Currency Kind(TKvorItem *Row, int I, int J)
{
    Currency value;
    Row->GetData(value, I, J);
    return value;
}

// A revenue total with a group of one product and a product of its own in family 2.
struct FactProducts {
    explicit FactProducts(const TVariantRecipe &Recipe = EcoRecipe(Fact)) : v(Recipe)
    {
        root = v.Row<TFactGainItem>(2, 1, 0, {efTOTAL, efHASNATDATA});
        group = v.Row<TFactProductItem>(2, 1, 300, {efHASNATDATA}, root);
        leaf = v.Row<TFactProductItem>(2, 1, 301, {efHASNATDATA}, group);
        v.Link();
    }
    EcoVariant v;
    TFactGainItem *root = nullptr;
    TFactProductItem *group = nullptr;
    TFactProductItem *leaf = nullptr;
};

TEST(FactProductItem, ALeafTakesSalesProductionAndStockAndAGroupNothing)
{
    FactProducts p;
    for (int j : {0, 1, 2, 3, 7})
        EXPECT_TRUE(p.leaf->GetCanEdit(1, j)) << j;
    for (int j : {4, 5, 6, 15, 34})
        EXPECT_FALSE(p.leaf->GetCanEdit(1, j)) << j;
    for (int j : {0, 1, 3, 7})
        EXPECT_FALSE(p.group->GetCanEdit(1, j)) << j;
}

TEST(FactProductItem, RoubleSumsBeforeTheDenominationReadInThousands)
{
    TVariantRecipe recipe = EcoRecipe(Fact);
    recipe.From = EncodeDate(1997, 11, 1);
    recipe.To = EncodeDate(1998, 3, 1);
    recipe.CurrencyCode = 810;
    FactProducts p(recipe);
    const int last = p.leaf->GetRange();
    for (int t : {1, last})
        p.leaf->SetSValue(t, Cur(5000000));
    p.root->Evaluate(1, last);
    EXPECT_EQ(p.leaf->GetSRValue(1), Cur(5000));
    EXPECT_EQ(p.root->GetSRValue(1), Cur(5000));
    EXPECT_EQ(p.leaf->GetSRValue(last), Cur(5000000));
    EXPECT_EQ(p.root->GetSRValue(last), Cur(5000000));
    // The stored sums stay whole.
    EXPECT_EQ(p.leaf->GetSValue(1), Cur(5000000));
}

TEST(FactGainItem, TheTotalStoresSummedProductionWithoutMarkingAnything)
{
    FactProducts p;
    p.leaf->SetPNValue(2, Cur(7));
    p.root->SetModified(false);
    p.root->Evaluate(1, p.root->GetRange());
    EXPECT_EQ(Kind(p.root, 2, 3), Cur(7));

    p.root->SetModified(false);
    p.root->SetPNValue(3, Cur(4));
    EXPECT_EQ(Kind(p.root, 3, 3), Cur(4));
    EXPECT_FALSE(p.root->GetModified());
    EXPECT_THROW(p.root->SetPNValue(0, Cur(1)), EAssertionFailed);
    EXPECT_THROW(p.root->SetPNValue(p.root->GetRange() + 1, Cur(1)), EAssertionFailed);
}

TEST(FactProductItem, TheClassesAreCreatedByName)
{
    FactProducts p;
    for (const char *name : {"TFactProductItem", "TFactGainItem"}) {
        std::unique_ptr<TKvorObject> made(p.v.Family(2)->CreateNewKvorObject(QString::fromLatin1(name)));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->ClassName(), name);
    }
}

} // namespace
