// The depreciation row of the expense family and the hidden linked rows of
// fixed-asset rows: how depreciation is shared among products with and
// without them, how they are made, counted, freed and read back, and that
// they and their rows may be freed in any order.

#include "assets/AssetFixtures.h"

#include "common/ItemFixtures.h"
#include "economics/EcoConsts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A product whose share of the indirect costs (value 152) and whose rate by
// the allocation method (info 281) are fixed and differ, so that a result
// tells which of them was used.
class RatedShareProduct : public TestMatrixItem
{
public:
    RatedShareProduct(TKvorHostObject *AOwner, double AShare, double AMethodRate)
        : TestMatrixItem(AOwner, 1, 1), Share(AShare), MethodRate(AMethodRate)
    {
    }
    double Share, MethodRate;
    void GetValue(void *AValue, int I, int J) override
    {
        if (J == eco::kCostShare)
            *static_cast<double *>(AValue) = Share;
        else
            TestMatrixItem::GetValue(AValue, I, J);
    }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code != eco::kInfoMethodRate)
            return TestMatrixItem::GetInfo(Dst, Code, I, J);
        Dst.Ref<double>("RatedShareProduct.GetInfo") = MethodRate;
        return Code;
    }
};

// Two buildings depreciating 30 and 10 in every month, a product taking a
// quarter of the indirect costs and half by the allocation method.
struct SharedPlan {
    explicit SharedPlan(const AssetRecipe &R = {}) : v(R)
    {
        a = v.Old(201, {.Cost = 1000, .Rate = 3});
        b = v.Old(202, {.Cost = 1000, .Rate = 1});
        v.Evaluate();
        product = std::make_unique<RatedShareProduct>(v.Project->GetFamilies(104), 0.25, 0.5);
    }
    void ByProduct() { v.Project->TProjectDescription::SetIndirectCostByProduct(icpSomeProducts); }
    TKvorItem *LinkOf(TKvorItem *Row, bool Create = true)
    {
        TKvorItem *link = nullptr;
        Row->GetInfo(&link, 283, 0, Create ? 1 : 0);
        return link;
    }
    Currency Allocated(TKvorItem *Row, int I = 1) { return AskRowInfo(Row, eco::kInfoIndirectForProduct, product.get(), I); }
    int LinkedRowsInFamily()
    {
        int n = 0;
        TKvorHostObject *family = v.Depreciation->Owner();
        for (int i = 0; i < family->GetCount(); ++i)
            n += dynamic_cast<TLinkedDepreciationItem *>(family->GetItems(i)) != nullptr;
        return n;
    }

    AssetVariant v;
    TOldFundsItem *a = nullptr, *b = nullptr;
    std::unique_ptr<RatedShareProduct> product;
};

TEST(DepreciationItems, WithoutLinkedRowsTheDepreciationRowSharesLikeAnyIndirectRow)
{
    SharedPlan p;
    ASSERT_EQ(p.v.Depreciation->GetSValue(1), Cur(40));
    EXPECT_EQ(p.v.Depreciation->LinkCount(), 0);
    EXPECT_EQ(p.Allocated(p.v.Depreciation), Cur(10));   // 40 x 0.25
}

TEST(DepreciationItems, ALinkedRowCarriesItsAssetAndStaysOutOfTheChildList)
{
    SharedPlan p;
    p.ByProduct();
    auto *link = dynamic_cast<TLinkedDepreciationItem *>(p.LinkOf(p.a));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(p.LinkOf(p.a), link);   // asked again: the same row
    EXPECT_EQ(link->Master(), p.a);
    EXPECT_EQ(link->GetName(), p.a->GetName());
    EXPECT_EQ(link->GetGroupNo(), p.a->GetGroupNo());
    EXPECT_EQ(link->GetIdentNo(), p.a->GetIdentNo());
    EXPECT_TRUE(link->EcoFlagSet(efINVISIBLE));
    EXPECT_TRUE(link->EcoFlagSet(efPARENTTUNING));
    EXPECT_FALSE(link->HasMatrix());
    EXPECT_EQ(link->GetSValue(1), Cur(30));
    link->SetSValue(1, Cur(99));
    EXPECT_EQ(link->GetSValue(1), Cur(30));
    EXPECT_EQ(link->GetParent(), p.v.Depreciation);
    EXPECT_LT(p.v.Depreciation->IndexOf(link), 0);
    EXPECT_EQ(p.v.Depreciation->LinkCount(), 1);

    // a: its link shares 30 by the method rate; b: 10 by the product's share.
    EXPECT_EQ(p.Allocated(p.a), Cur(15));
    EXPECT_EQ(p.Allocated(p.b), Cur(2.5));
    EXPECT_EQ(p.Allocated(p.v.Buildings), Cur(17.5));
    EXPECT_EQ(p.Allocated(p.v.Depreciation), Cur(17.5));
    EXPECT_EQ(p.Allocated(p.v.Depreciation, 0), Currency());   // no depreciation in the base period
}

TEST(DepreciationItems, AnAssetUnderALinkedGroupTakesTheGroupsAllocationByItsShare)
{
    SharedPlan p;
    p.ByProduct();
    ASSERT_NE(p.LinkOf(p.v.Buildings), nullptr);
    // The group's link: 40 x 0.5 = 20; a holds 30 of 40, b 10 of 40.
    EXPECT_EQ(p.Allocated(p.v.Buildings), Cur(20));
    EXPECT_EQ(p.Allocated(p.a), Cur(15));
    EXPECT_EQ(p.Allocated(p.b), Cur(5));
    EXPECT_EQ(p.Allocated(p.v.Depreciation), Cur(20));
}

TEST(DepreciationItems, TurningTheAllocationByProductOffFreesEveryLinkedRow)
{
    SharedPlan p;
    p.ByProduct();
    p.LinkOf(p.a);
    p.LinkOf(p.v.Buildings);
    ASSERT_EQ(p.v.Depreciation->LinkCount(), 2);
    ASSERT_EQ(p.LinkedRowsInFamily(), 2);

    p.v.Depreciation->SetIndirectCostByProduct(icpAllProducts);
    EXPECT_EQ(p.v.Depreciation->LinkCount(), 0);
    EXPECT_EQ(p.LinkedRowsInFamily(), 0);
    EXPECT_EQ(p.LinkOf(p.a, false), nullptr);
    EXPECT_EQ(p.LinkOf(p.v.Buildings, false), nullptr);
}

TEST(DepreciationItems, WithoutAnExpenseFamily21NoLinkedRowIsMadeAndNothingIsRaised)
{
    SharedPlan trade({.Trade = true});
    TKvorItem *link = reinterpret_cast<TKvorItem *>(1);
    EXPECT_NO_THROW(link = trade.LinkOf(trade.a));
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(trade.v.Depreciation->LinkCount(), 0);

    SharedPlan missing;
    delete dynamic_cast<TFamily *>(missing.v.Project->GetFamilies(21));
    EXPECT_NO_THROW(link = missing.LinkOf(missing.a));
    EXPECT_EQ(link, nullptr);
}

// Linked rows of an asset and of its group, then one side freed before the
// other and the variant after them: the sanitizers watch every pointer.
TEST(DepreciationItems, LinkedRowsAndTheirRowsMayBeFreedInEitherOrder)
{
    enum TFirst { fundsFamily, expenseFamily, depreciationRow, asset, wholeVariant };
    for (TFirst first : {fundsFamily, expenseFamily, depreciationRow, asset, wholeVariant}) {
        SCOPED_TRACE(int(first));
        SharedPlan p;
        p.ByProduct();
        p.LinkOf(p.a);
        p.LinkOf(p.v.Buildings);
        switch (first) {
        case fundsFamily:
            delete p.v.Funds;
            EXPECT_EQ(p.LinkedRowsInFamily(), 0);
            EXPECT_EQ(p.v.Depreciation->LinkCount(), 0);
            break;
        case expenseFamily:
            delete dynamic_cast<TFamily *>(p.v.Project->GetFamilies(21));
            EXPECT_EQ(p.LinkOf(p.a, false), nullptr);
            EXPECT_EQ(p.LinkOf(p.v.Buildings, false), nullptr);
            break;
        case depreciationRow:
            delete p.v.Depreciation;
            EXPECT_NE(p.LinkOf(p.a, false), nullptr);
            EXPECT_EQ(p.LinkOf(p.a, false)->GetParent(), nullptr);
            break;
        case asset:
            delete p.a;
            EXPECT_EQ(p.LinkedRowsInFamily(), 1);
            EXPECT_EQ(p.v.Depreciation->LinkCount(), 1);
            break;
        case wholeVariant: break;
        }
    }
}

TEST(DepreciationItems, LinkedRowsAreReadBackAndFindTheirAssets)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000012.var"_s);
    {
        SharedPlan p;
        p.ByProduct();
        p.LinkOf(p.a);
        p.v.Project->SaveToFile(path);
    }
    AssetVariant reopened(path);
    ASSERT_NE(reopened.Depreciation, nullptr);
    auto *a = dynamic_cast<TCustomFundsItem *>(reopened.Funds->FindItemWord(kFundsGroup, 201));
    ASSERT_NE(a, nullptr);
    auto *link = dynamic_cast<TLinkedDepreciationItem *>(a->ExpenseItem());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Master(), a);
    EXPECT_EQ(link->GetParent(), reopened.Depreciation);
    EXPECT_EQ(reopened.Depreciation->LinkCount(), 1);
    EXPECT_EQ(reopened.Depreciation->ImportRow(), reopened.Funds->FindItemWord(kFundsGroup, 12));
}

} // namespace
