// What other parts of the plan ask of fixed-asset and investment rows: the
// look-up integrals, the depreciation attributed to a product with and
// without linked depreciation rows, the sums of investment kinds over a year
// or a look-up step, and rows copied into another variant.

#include "assets/AssetFixtures.h"

#include "common/ItemFixtures.h"
#include "core/CmdTargets.h"
#include "economics/EcoItems.h"

#include <gtest/gtest.h>

namespace {

// A product whose share of the indirect costs is fixed.
class ShareProduct : public TestMatrixItem
{
public:
    ShareProduct(TKvorHostObject *AOwner, double AShare) : TestMatrixItem(AOwner, 1, 1), Share(AShare) {}
    double Share;
    void GetValue(void *AValue, int I, int J) override
    {
        if (J == 152)
            *static_cast<double *>(AValue) = Share;
        else
            TestMatrixItem::GetValue(AValue, I, J);
    }
};

// A linked depreciation row that allocates a fixed amount to every product
// and tells when it is freed.
class FixedLinkRow : public TestMatrixItem
{
public:
    FixedLinkRow(TKvorHostObject *AOwner, double AAmount, bool *AFreed)
        : TestMatrixItem(AOwner, 99, 1), Amount(AAmount), Freed(AFreed)
    {
    }
    ~FixedLinkRow() override { *Freed = true; }
    double Amount;
    bool *Freed;
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        if (Code != 280)
            return TestMatrixItem::GetInfo(Dst, Code, I, J);
        Dst.Ref<TRowInfoQuery>("FixedLinkRow.GetInfo").Value = Cur(Amount);
        return Code;
    }
};

Currency Info(TKvorObject *Row, quint16 Code, int I)
{
    Currency value;
    Row->GetInfo(&value, Code, I, 0);
    return value;
}

} // namespace

// With a quarterly look-up the integrals sum the quarter up to the period.
TEST(AssetQueries, LookUpIntegralsOfDepreciationAndRate)
{
    AssetVariant v;
    v.Project->DoSetLookUpTimeType(ttQUARTER);
    TOldFundsItem *row = v.Old(201, {.Cost = 1000, .Rate = 2});
    v.Evaluate();
    EXPECT_EQ(Info(row, 200, 3), Cur(60));
    EXPECT_EQ(Info(row, 200, 4), Cur(60));
    EXPECT_EQ(Info(row, 301, 3), Cur(6));
    EXPECT_EQ(Info(v.Buildings, 200, 6), Cur(60));
}

// Without linked rows a row gives a product its share of the row's
// depreciation; a linked row answers for its fixed-asset row, a group with a
// linked row below sums its children, and a row under a linked group takes
// the group's amount in proportion to its depreciation.
TEST(AssetQueries, DepreciationOfAProductFollowsTheLinkedRows)
{
    AssetVariant v;
    TOldFundsItem *a = v.Old(201, {.Cost = 1000, .Rate = 3});
    TOldFundsItem *b = v.Old(202, {.Cost = 1000, .Rate = 1});
    v.Evaluate();
    ShareProduct product(v.Project->GetFamilies(104), 0.25);
    EXPECT_EQ(AskRowInfo(a, 280, &product, 1), Cur(7.5));
    EXPECT_EQ(AskRowInfo(v.Buildings, 280, &product, 1), Cur(10));

    bool freed = false;
    auto *link = new FixedLinkRow(v.Depreciation->Owner(), 12, &freed);
    a->SetInfo(link, 283, 0, 0);
    TKvorItem *asked = nullptr;
    a->GetInfo(&asked, 283, 1, 0);
    EXPECT_EQ(asked, link);
    EXPECT_EQ(AskRowInfo(a, 280, &product, 1), Cur(12));
    // b keeps its own share: 10 × 0.25.
    EXPECT_EQ(AskRowInfo(v.Buildings, 280, &product, 1), Cur(14.5));

    // The group's own link: b takes a quarter of the group's 40 for its 10 of 40.
    bool groupFreed = false;
    auto *groupLink = new FixedLinkRow(v.Depreciation->Owner(), 40, &groupFreed);
    a->SetInfo(nullptr, 283, 0, 0);
    EXPECT_TRUE(freed);
    v.Buildings->SetInfo(groupLink, 283, 0, 0);
    EXPECT_EQ(AskRowInfo(b, 280, &product, 1), Cur(10));
    EXPECT_EQ(AskRowInfo(v.Buildings, 280, &product, 1), Cur(40));

    // Changing how indirect costs are shared frees the links of the tree.
    v.Main->SetIndirectCostByProduct(icpSomeProducts);
    EXPECT_TRUE(groupFreed);
    v.Buildings->GetInfo(&asked, 283, 1, 0);
    EXPECT_EQ(asked, nullptr);
}

// A group with a linked row of its own and a linked row below sums its
// children: the linked child answers for itself, the other child takes the
// group's allocation in proportion to its depreciation.
TEST(AssetQueries, AGroupWithLinkedChildrenSumsThemBeforeItsOwnLinkedRow)
{
    // The links tell these when the variant frees them, so they outlive it.
    bool freed = false, groupFreed = false;
    AssetVariant v;
    TOldFundsItem *a = v.Old(201, {.Cost = 1000, .Rate = 3});
    TOldFundsItem *b = v.Old(202, {.Cost = 1000, .Rate = 1});
    v.Evaluate();
    ShareProduct product(v.Project->GetFamilies(104), 0.25);
    a->SetInfo(new FixedLinkRow(v.Depreciation->Owner(), 12, &freed), 283, 0, 0);
    v.Buildings->SetInfo(new FixedLinkRow(v.Depreciation->Owner(), 40, &groupFreed), 283, 0, 0);
    // b: 10 of the group's 40 of depreciation, of the group's 40 for the product.
    EXPECT_EQ(AskRowInfo(b, 280, &product, 1), Cur(10.0 * 40 / 40));
    EXPECT_EQ(AskRowInfo(a, 280, &product, 1), Cur(12));
    EXPECT_EQ(AskRowInfo(v.Buildings, 280, &product, 1), Cur(12 + 10));
}

// From October 2012: the year sum at February 2013 holds January and
// February only; the look-up sum runs from the first period.
TEST(AssetQueries, InvestmentKindsSummedOverTheYearOrTheLookUpStep)
{
    AssetVariant v({.From = EncodeDate(2012, 11, 1), .To = EncodeDate(2013, 4, 1)});
    TNewFundsItem *row = v.Bought(201, {.Rate = 1});
    v.Buy(row, 2, 100);
    v.Buy(row, 4, 40);
    v.Buy(row, 5, 10);
    v.Evaluate();
    TNewInvestItem *invest = v.InvestOf(row);
    Currency value;
    invest->GetDataEx(value, 5, 14, nullptr, pmYearSum);
    EXPECT_EQ(value, Cur(50));
    invest->GetDataEx(value, 5, 14, nullptr, pmTotal);
    EXPECT_EQ(value, Cur(150));
    invest->GetDataEx(value, 5, 14, nullptr, pmNormal);
    EXPECT_EQ(value, Cur(10));
}

// A plan copied into a variant that starts three months later: an existing
// asset starts with the cost and wear it has reached there and brings the
// periods both hold; an acquisition's purchases follow, and its in-service
// date moves to the copy's period of that date, or is dropped when the copy
// has no such period.
TEST(AssetQueries, RowsCopiedIntoALaterVariantStartWhereTheOriginalStands)
{
    AssetVariant from;
    TOldFundsItem *old = from.Old(201, {.Cost = 1000, .Wear = 100, .Rate = 2});
    TNewFundsItem *bought = from.Bought(202, {.Rate = 1});
    from.Buy(bought, 1, 70);
    from.Buy(bought, 5, 30);
    from.InvestOf(bought)->SetIDate(6);
    TNewFundsItem *early = from.Bought(203, {.Rate = 1});
    from.Buy(early, 1, 10);
    from.InvestOf(early)->SetIDate(1);
    from.Evaluate();
    ASSERT_EQ(old->GetWValue(3), Cur(160));

    AssetVariant to({.From = EncodeDate(2012, 5, 1), .To = EncodeDate(2013, 1, 1)});
    auto *oldCopy = new TOldFundsItem(to.Funds);
    old->CloneItemTo(oldCopy);
    EXPECT_EQ(oldCopy->GetName(), old->GetName());
    EXPECT_EQ(oldCopy->GetOrginalCostValue(0), Cur(1000));
    EXPECT_EQ(oldCopy->GetWValue(0), Cur(160));
    EXPECT_EQ(KindOf(oldCopy, 1, 2), Cur(2));
    EXPECT_EQ(KindOf(oldCopy, 1, 0), KindOf(old, 4, 0));

    auto *investCopy = new TNewInvestItem(to.Invest);
    from.InvestOf(bought)->CloneItemTo(investCopy);
    EXPECT_EQ(investCopy->GetIDate(), 3);
    EXPECT_EQ(investCopy->GetPValue(1), Currency());
    EXPECT_EQ(investCopy->GetPValue(2), Cur(30));

    auto *earlyCopy = new TNewInvestItem(to.Invest);
    from.InvestOf(early)->CloneItemTo(earlyCopy);
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    earlyCopy->AskParam(static_cast<TKvorCreateStruct *>(&record));
    EXPECT_EQ(record.ItemIDate, 0);
}
