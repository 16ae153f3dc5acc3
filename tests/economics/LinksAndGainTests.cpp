// Links of cost rows to products, dependent rows (totals and norms by product
// volume, their raw block by version) and revenue rows (units, heads,
// allocation data).

#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"
#include "economics/NormLinkIndexes.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct LinkedPlan {
    LinkedPlan() : v(Plan)
    {
        product = v.Row<TestProductRow>(20, 1, 5, {efHASNATDATA});
        cost = v.Row<TestCostRow>(21, 4, 300);
        norm = cost->Depend(5);
        v.Link();
    }
    EcoVariant v;
    TestProductRow *product;
    TestCostRow *cost;
    TDependentItem *norm;
};

TEST(DependentRows, LinkingFindsTheProductByKeyAndDestroyingLeavesItsList)
{
    LinkedPlan p;
    ASSERT_EQ(p.product->SlaveList()->GetCount(), 1);
    EXPECT_EQ(p.norm->GetMasterItem(), p.product);
    EXPECT_EQ(p.norm->GetMasterFamily(), eco::kPlanProductFamily);
    EXPECT_EQ(p.norm->GetParentIdentNo(), 300);   // the owner row has no parent
    auto *second = p.cost->Depend(5);
    second->Init(nullptr);
    EXPECT_EQ(p.product->SlaveList()->GetCount(), 2);
    delete p.norm;
    EXPECT_EQ(p.product->SlaveList()->GetCount(), 1);
    EXPECT_EQ(p.cost->Links->GetCount(), 1);
    EXPECT_EQ(p.product->SlaveList()->GetItems(0), second);
}

// A product's links in one expense row are found by the row's ident, in list
// order, alike by a walk of the list and, during a costing pass, by its
// index; a link made during the pass is found too.
TEST(DependentRows, TheLinksOfARowAreFoundByItsIdentWithAndWithoutTheIndex)
{
    LinkedPlan p;
    auto *other = p.v.Row<TestCostRow>(21, 4, 301);
    TDependentItem *second = p.cost->Depend(5);
    second->Init(nullptr);
    TDependentItem *third = other->Depend(5);
    third->Init(nullptr);
    TKvorHostObject *list = p.product->SlaveList();
    ASSERT_EQ(list->GetCount(), 3);
    const auto found = [&](qint16 Ident) {
        TNormLinks links;
        NormLinksOfIdent(list, Ident, links);
        return std::vector<TDependentItem *>(links.begin(), links.end());
    };
    const std::vector<TDependentItem *> both{p.norm, second}, alone{third};
    for (bool indexed : {false, true}) {
        std::optional<TNormLinkIndexScope> scope;
        if (indexed)
            scope.emplace();
        EXPECT_EQ(found(300), both) << indexed;
        EXPECT_EQ(found(301), alone) << indexed;
        EXPECT_TRUE(found(302).empty()) << indexed;
    }
    const TNormLinkIndexScope scope;
    EXPECT_EQ(found(301), alone);
    TDependentItem *fourth = other->Depend(5);
    fourth->Init(nullptr);
    EXPECT_EQ(found(301), (std::vector<TDependentItem *>{third, fourth}));
    TNormLinks none;
    NormLinksOfIdent(nullptr, 300, none);
    EXPECT_TRUE(none.isEmpty());
}

// During a costing pass a walk reads a period's norms of a list's links, and
// the product of each, from a copy: it holds them in list order, and a norm
// written, a link made or a link freed during the pass is seen at the next
// question.
TEST(DependentRows, TheLinksCopiedForAPassFollowEveryChange)
{
    LinkedPlan p;
    auto *other = p.v.Row<TestProductRow>(20, 1, 6, {efHASNATDATA});
    TKvorHostObject *list = p.product->SlaveList();
    TKvorHostObject *row = p.cost->Links.get();
    TDependentItem *second = p.cost->Depend(5);
    second->Init(nullptr);
    TDependentItem *elsewhere = p.cost->Depend(6);
    elsewhere->Init(nullptr);
    p.norm->SetValue(1.5, 2, 0);
    second->SetValue(-7.25, 2, 0);
    second->SetValue(3.0, 3, 0);
    elsewhere->SetValue(8.0, 2, 0);
    const int range = p.norm->FigureColumns();
    ASSERT_GE(range, 3);
    const auto norms = [&](TKvorHostObject *List, int P) {
        const TCopiedLinks *copied = CopiedLinksOf(List);
        std::vector<double> found;
        for (size_t i = 0; copied && i < copied->Links && copied->NormAt(P, i); ++i)
            found.push_back(*copied->NormAt(P, i));
        return found;
    };
    EXPECT_EQ(CopiedLinksOf(list), nullptr);   // no pass runs
    const TNormLinkIndexScope scope;
    EXPECT_EQ(CopiedLinksOf(nullptr), nullptr);
    EXPECT_EQ(norms(list, 2), (std::vector<double>{1.5, -7.25}));
    EXPECT_EQ(norms(list, 3), (std::vector<double>{0.0, 3.0}));
    EXPECT_EQ(norms(list, range), (std::vector<double>{0.0, 0.0}));
    for (int outside : {0, -1, range + 1})
        EXPECT_EQ(CopiedLinksOf(list)->NormAt(outside, 0), nullptr) << outside;
    // The row's own list, in its order, with each link's product.
    EXPECT_EQ(norms(row, 2), (std::vector<double>{1.5, -7.25, 8.0}));
    const TCopiedLinks *copied = CopiedLinksOf(row);
    ASSERT_EQ(copied->Links, 3u);
    EXPECT_EQ((std::vector<TKvorItem *>(copied->Masters, copied->Masters + 3)),
              (std::vector<TKvorItem *>{p.product, p.product, other}));

    p.norm->SetValue(9.0, 3, 0);
    EXPECT_EQ(norms(list, 3), (std::vector<double>{9.0, 3.0}));
    TDependentItem *third = p.cost->Depend(5);
    third->Init(nullptr);
    third->SetValue(4.0, 2, 0);
    EXPECT_EQ(norms(list, 2), (std::vector<double>{1.5, -7.25, 4.0}));
    delete second;
    EXPECT_EQ(norms(list, 2), (std::vector<double>{1.5, 4.0}));
    EXPECT_EQ(norms(row, 2), (std::vector<double>{1.5, 8.0, 4.0}));
    third->ClearFields();
    EXPECT_EQ(norms(list, 2), (std::vector<double>{1.5, 0.0}));
}

TEST(DependentRows, ValuesConvertBetweenTotalAndNormByTheProductsVolume)
{
    LinkedPlan p;
    p.product->RunInUpdate([&] { p.product->SetNValue(2, Cur(4)); });
    p.norm->SetValue(10.0, 2, 0);
    p.cost->InTotal = meFOREACH;      // the row holds the product's total
    EXPECT_DOUBLE_EQ(p.norm->GetValue(2, eco::kKindNormPerUnit), 2.5);
    EXPECT_DOUBLE_EQ(p.norm->GetValue(2, 5), 10.0);
    p.cost->InTotal = meFORUNIT;      // the row holds a norm per unit
    EXPECT_DOUBLE_EQ(p.norm->GetValue(2, eco::kKindNormPerUnit), 10.0);
    EXPECT_DOUBLE_EQ(p.norm->GetValue(2, 5), 40.0);
    Currency fixed;
    p.norm->GetData(fixed, 2, 5);
    EXPECT_EQ(fixed, Cur(40));
    // No volume, no norm out of a total.
    p.cost->InTotal = meFOREACH;
    EXPECT_DOUBLE_EQ(p.norm->GetValue(3, eco::kKindNormPerUnit), 0.0);
    EXPECT_THROW(p.norm->SetData(Cur(1), 2, 0), EDataObjError);
}

TEST(DependentRows, AnEditFollowedByAReadIsStillEvaluated)
{
    LinkedPlan p;
    p.product->RunInUpdate([&] { p.product->SetNValue(2, Cur(4)); });
    p.norm->SetModified(false);
    p.norm->SetValue(3.0, 2, 0);
    ASSERT_TRUE(p.norm->GetModified());
    p.cost->InTotal = meFORUNIT;
    EXPECT_DOUBLE_EQ(p.norm->GetValue(2, 5), 12.0);
    // Reading the total does not take the pending change away ...
    EXPECT_TRUE(p.norm->GetModified());
    // ... evaluating the row does.
    p.norm->Evaluate(1, p.v.Project->GetRange());
    EXPECT_FALSE(p.norm->GetModified());
}

// The head of a dependent row of master 5, then Count doubles Step, 2 Step, ...
TBytes DependentBlock(int Count, double Step)
{
    TBytes b;
    b.Int(20).Int(1).Int(5);
    for (int k = 0; k < Count; ++k)
        b.Double(Step * (k + 1));
    return b;
}

// The raw block of a dependent row as a file of the version holds it.
struct BlockCase {
    qint32 Version;
    int ValuesPerPeriod;      // 1 up to 24, the row's count from 25
    bool FixedPoint;          // before 22
};

class DependentBlocks : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(DependentBlocks, BlockIsReadByVersionAndAShortOneIsTheReadError)
{
    const BlockCase &c = GetParam();
    LinkedPlan p;
    const int range = p.v.Project->GetRange();
    TBytes b = DependentBlock(c.FixedPoint ? 0 : range * c.ValuesPerPeriod, 2.5);
    for (int k = 0; c.FixedPoint && k < range * c.ValuesPerPeriod; ++k)
        b.Raw64(25000 * (k + 1));
    {
        auto *row = new TDependentItem(p.cost->Links.get());
        TMemoryStream stream(b.Bytes());
        TStreamFormatVersionGuard guard(c.Version);
        row->LoadHeadFromStream(stream);
        EXPECT_EQ(row->GetMasterIdent(), 5);
        EXPECT_DOUBLE_EQ(row->GetValue(1, 0), 2.5);
        EXPECT_DOUBLE_EQ(row->GetValue(range, 0), 2.5 * range);
        EXPECT_EQ(stream.Remaining(), 0);
    }
    // One byte short: the whole block is refused before anything is read.
    QByteArray cut = b.Bytes();
    cut.chop(1);
    auto *row = new TDependentItem(p.cost->Links.get());
    TMemoryStream stream(cut);
    TStreamFormatVersionGuard guard(c.Version);
    EXPECT_THROW(row->LoadHeadFromStream(stream), EReadError);
    EXPECT_DOUBLE_EQ(row->GetValue(1, 0), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, DependentBlocks,
                         ::testing::Values(BlockCase{21, 1, true}, BlockCase{22, 1, false}, BlockCase{24, 1, false},
                                           BlockCase{25, 1, false}),
                         [](const auto &info) { return "v" + std::to_string(info.param.Version); });

// A row whose stored block names more values per period than it was made to hold.
class WideStoredRow : public TDependentItem
{
public:
    using TDependentItem::TDependentItem;
    int GetDataCount() override { return 2; }
};

TEST(DependentRows, ValuesPastWhatTheRowHoldsArePassedOver)
{
    LinkedPlan p;
    const int range = p.v.Project->GetRange();
    TBytes b = DependentBlock(range * 2, 1.5);
    b.Int(77);
    auto *row = new WideStoredRow(p.cost->Links.get());
    TMemoryStream stream(b.Bytes());
    TStreamFormatVersionGuard guard(25);
    row->LoadHeadFromStream(stream);
    EXPECT_DOUBLE_EQ(row->GetValue(1, 0), 1.5);
    EXPECT_DOUBLE_EQ(row->GetValue(range, 0), 1.5 * range);
    // The stream stands after the whole block.
    EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
}

TEST(DependentRows, SavedRowReadsBackWithItsValues)
{
    LinkedPlan p;
    p.norm->SetValue(1.25, 3, 0);
    TMemoryStream stream;
    p.norm->SaveHeadToStream(stream);
    auto *copy = new TDependentItem(p.cost->Links.get());
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_DOUBLE_EQ(copy->GetValue(3, 0), 1.25);
    EXPECT_EQ(copy->GetMasterIdent(), 5);
}

TEST(ItemLists, AnItemIsMarkedLinkedExactlyWhenTheLinksNameItsIdent)
{
    LinkedPlan p;
    auto *group = p.v.Row<TestProductRow>(20, 1, 6, {efSUBTOTAL});
    auto *leaf = p.v.Row<TestProductRow>(20, 1, 7, {}, group);
    std::vector<TItemsListEntry> all, leaves;
    MakeItemsListEx(p.v.Family(20), p.cost->Links.get(), &all);
    MakeItemsList(p.v.Family(20), p.cost->Links.get(), &leaves);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].Item == p.product && all[0].Linked);
    EXPECT_FALSE(all[1].Linked);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[1].Item, leaf);
    EXPECT_EQ(FindSlaveLinkedObject(group, p.cost->Links.get()), nullptr);
}

// ---- revenue rows ----------------------------------------------------------------------------

TEST(GainRows, ParentKeepsNaturalDataOnlyWhileItsChildrenShareItsUnit)
{
    EcoVariant v(Plan);
    auto *parent = v.Row<TGainItem>(20, 1, 300, {efHASNATDATA});
    EXPECT_EQ(parent->GetProductId(), -1);
    EXPECT_EQ(parent->GetUnitCode(), -1);
    parent->SetUnitCode(6);
    auto *a = v.Row<TGainItem>(20, 1, 301, {efHASNATDATA});
    a->SetUnitCode(6);
    a->SetParent(parent);
    EXPECT_TRUE(parent->EcoFlagSet(efHASNATDATA));
    EXPECT_EQ(parent->GetUnitCode(), 6);
    auto *b = v.Row<TGainItem>(20, 1, 302, {efHASNATDATA});
    b->SetUnitCode(5);
    b->SetParent(parent);
    EXPECT_FALSE(parent->EcoFlagSet(efHASNATDATA));
    EXPECT_EQ(parent->GetUnitCode(), -1);
}

TEST(GainRows, AllowedUnitChangeOfAParent)
{
    EcoVariant v(Plan);
    auto *parent = v.Row<TGainItem>(20, 1, 300, {efHASNATDATA});
    EXPECT_EQ(parent->GetAllowedChangingUnit(), 0);   // no children
    for (qint16 ident : {301, 302}) {
        auto *child = v.Row<TGainItem>(20, 1, ident, {efHASNATDATA});
        child->SetUnitCode(5);
        child->SetParent(parent);
    }
    EXPECT_EQ(parent->GetAllowedChangingUnit(), 5);
    dynamic_cast<TGainItem *>(parent->GetItems(1))->SetUnitCode(6);
    EXPECT_EQ(parent->GetAllowedChangingUnit(), -1);
    auto *total = v.Row<TGainItem>(20, 1, 0, {efTOTAL});
    v.Row<TGainItem>(20, 1, 303, {}, total);
    EXPECT_EQ(total->GetAllowedChangingUnit(), -1);
}

struct GainHeadCase {
    qint32 Version;
    bool Total;
    bool CharCodeBeforeUnit;
    bool Unit;
};

class GainHeads : public ::testing::TestWithParam<GainHeadCase>
{
};

TEST_P(GainHeads, UnitAndOldCharCodeFollowTheEcoHeadByVersion)
{
    const GainHeadCase &c = GetParam();
    EcoVariant v(Plan);
    // An eco head of the version (flag word only, no char code before 11).
    TBytes b;
    b.ItemHead(1, 300, 0, 0, 0, c.Total ? 1u : 0u);
    if (c.Version >= 27)
        b.Int(3);
    for (int k = 0; k < 3 * (v.Project->GetRange() + 1); ++k)
        b.Raw64(0);
    b.Str(u"Изделие"_s).Int(0);
    b.Int(0).Int(0).Int(0);
    if (c.Version >= 11)
        b.Str(u"E1"_s);
    if (c.CharCodeBeforeUnit)
        b.Str(u"G8"_s);
    if (c.Unit)
        b.Int(796);
    b.Int(77);
    auto *row = new TGainItem(v.Family(20));
    TMemoryStream stream(b.Bytes());
    {
        TStreamFormatVersionGuard guard(c.Version);
        row->LoadHeadFromStream(stream);
    }
    EXPECT_EQ(row->GetUnitCode(), c.Unit ? 796 : -1);
    if (c.CharCodeBeforeUnit)
        EXPECT_EQ(row->GetCharCode(), u"G8"_s);
    EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
}

INSTANTIATE_TEST_SUITE_P(Versions, GainHeads,
                         ::testing::Values(GainHeadCase{7, false, false, false}, GainHeadCase{8, false, true, true},
                                           GainHeadCase{10, false, true, true}, GainHeadCase{11, false, false, true},
                                           GainHeadCase{22, true, false, false}),
                         [](const auto &info) {
                             return "v" + std::to_string(info.param.Version) + (info.param.Total ? "total" : "");
                         });

TEST(GainRows, ResetAllocationDataIsComputedAgainOnFirstUse)
{
    EcoVariant v(Plan);
    auto *total = v.Row<TNewGainItem>(20, 1, 0, {efTOTAL});
    auto *product = v.Row<TNewGainItem>(20, 1, 300, {}, total);
    product->RunInUpdate([&] { product->SetSValue(1, Cur(80)); });
    qint64 base = 0;
    product->GetInfo(&base, eco::kInfoIndirectBase, 1, icmGAIN);
    EXPECT_EQ(base, Cur(80).Raw());
    product->RunInUpdate([&] { product->SetSValue(1, Cur(90)); });
    product->GetInfo(&base, eco::kInfoIndirectBase, 1, icmGAIN);
    EXPECT_EQ(base, Cur(80).Raw());          // cached until reset
    product->SetIndirectCostsData(icmGAIN, 1, 0.25, Cur(80));
    total->SetIndirectCostsData(icmNONE, 1, 0, Currency());
    EXPECT_LT(product->CalcData(icmGAIN, 1).Rate, 0.0);
    product->GetInfo(&base, eco::kInfoIndirectBase, 1, icmGAIN);
    EXPECT_EQ(base, Cur(90).Raw());
}

} // namespace

// A row made to hold two values per period.
class TwoValueRow : public TDependentItem
{
public:
    explicit TwoValueRow(TKvorHostObject *Owner) : TDependentItem(Owner, 2) {}
    int GetDataCount() override { return 2; }
    using TDependentItem::RowValue;
};

TEST(DependentRows, ARowReadFromAFileHoldsZerosWhereTheFileHasNoValues)
{
    LinkedPlan p;
    const int range = p.v.Project->GetRange();
    // Up to version 24 a block holds one value per period, from 25 on the row's count.
    for (const int version : {24, 25}) {
        const int stored = version < 25 ? 1 : 2;
        const TBytes b = DependentBlock(range * stored, 0.5);
        auto *row = new TwoValueRow(p.cost->Links.get());
        TMemoryStream stream(b.Bytes());
        TStreamFormatVersionGuard guard(version);
        row->LoadHeadFromStream(stream);
        for (int t = 1; t <= range; ++t) {
            EXPECT_DOUBLE_EQ(row->RowValue(0, t), 0.5 * t) << version << " period " << t;
            EXPECT_DOUBLE_EQ(row->RowValue(1, t), stored == 2 ? 0.5 * (range + t) : 0.0) << version << " period " << t;
        }
    }
    // A row never given a figure is saved with every value 0 and reads back so.
    auto *empty = new TwoValueRow(p.cost->Links.get());
    TMemoryStream stream;
    empty->SaveHeadToStream(stream);
    auto *copy = new TwoValueRow(p.cost->Links.get());
    copy->SetValue(3.0, 1, 0);
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    for (int t = 1; t <= range; ++t)
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(copy->RowValue(r, t), 0.0) << r << " period " << t;
}
