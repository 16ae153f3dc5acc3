// The reported costs of a trade variant: made from the template, linked to
// the goods section's purchase cost and to the sales result, evaluated,
// saved and reopened; sections of format 12 and older renumbered as read.
#include "common/EcoFixtures.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/EcoConsts.h"
#include "reported/FactGoodsFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/FactTradeFamily.h"
#include "reported/OneDataCostItems.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The tests run with the program's own family sets, which are global and can be changed: the first
// test even removes a family from one. TearDown puts the fixture sets back, so tests that run
// later in the same process inherit neither change.
class FactTradeFamilyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEcoFixtureClasses();
        InitFamilySets();   // the program's sets, as the templates are made with
    }
    void TearDown() override { InitEcoFixtureFamilySets(); }

    static TVariantRecipe Trade()
    {
        TVariantRecipe recipe;
        recipe.Kind = etTRADE;
        recipe.PlanType = ptFact;
        return recipe;
    }
    // A kind of goods of the goods section bought for Value in period P; the
    // section's purchase cost of the goods sold, evaluated.
    static TKvorItem *BuyGoods(EcoVariant &V, int P, Currency Value)
    {
        // A missing family and one of another class both end as null here. The helper returns a
        // value, so it can't use ASSERT_NE, and the plain return after the EXPECT keeps it from
        // dereferencing null.
        auto *goods = dynamic_cast<TFactGoodsFamily *>(V.Project->GetFamilies(35));
        EXPECT_NE(goods, nullptr);
        if (!goods)
            return nullptr;
        auto *row = V.Row<TFactGoodsItem>(35, 1, 301, {efHASNATDATA}, goods->Root());
        V.Link();
        row->RunInUpdate([&] { row->SetBSValue(P, Value); });
        row->SetModified(true);
        V.Project->RecalcProject(35, 1, V.Project->GetRange());
        return goods->BuyGoods();
    }
};

TEST_F(FactTradeFamilyTest, ATemplateVariantLinksEvaluatesAndReopens)
{
    // The directory outlives the inner block, so the file is still there when the variant is
    // reopened after the first one has been destroyed.
    QTemporaryDir dir;
    const QString file = dir.filePath(u"000012.var"_s);
    {
        EcoVariant v(Trade());
        auto *family = dynamic_cast<TFactTradeFamily *>(v.Project->GetFamilies(eco::kFactCostsFamily));
        ASSERT_NE(family, nullptr);
        TKvorItem *root = family->FindItemWord(6, 1);
        ASSERT_NE(root, nullptr);
        struct Key {
            qint16 Group, Ident;
            TKvorItem *Expected;
        };
        // Several keys can lead to one row: 6:1 and 4:0 both find the root, and 6:9 finds the same
        // row as 4:9. Key 6:0 is the full cost, and 4:49 must find nothing.
        for (const Key &k : {Key{6, 1, root}, Key{4, 0, root}, Key{6, 0, family->CostPrice()},
                             Key{6, 9, family->FindItemWord(4, 9)}, Key{4, 49, nullptr}}) {
            SCOPED_TRACE(testing::Message() << k.Group << ":" << k.Ident);
            EXPECT_EQ(family->FindItemWord(k.Group, k.Ident), k.Expected);
        }
        for (qint16 ident : {4, 6, 100})
            EXPECT_NE(family->FindItemWord(0, ident), nullptr) << ident;
        ASSERT_NE(family->CostPrice(), nullptr);
        EXPECT_EQ(family->CostPrice()->GetName(), u"Полная себестоимость реализованных товаров"_s);
        EXPECT_EQ(v.Project->GetCostPriceItem(), family->CostPrice());
        // The full cost is the cost row of the sales result.
        auto *sales = v.Find(eco::kFactProfitFamily, 128, 1);
        ASSERT_NE(sales, nullptr);
        // IndexOf gives a position in the list of summed rows, so zero or more means that the full
        // cost is one of the terms.
        EXPECT_GE(sales->IndexOf(family->CostPrice()), 0);

        TKvorItem *buy = BuyGoods(v, 3, Cur(30000));
        ASSERT_NE(buy, nullptr);
        EXPECT_EQ(buy->GetSValue(3), Cur(30000));
        EXPECT_EQ(family->BuyGoods(), buy);
        TKvorItem *depreciation = family->FindItemWord(4, 15);
        ASSERT_NE(depreciation, nullptr);
        // The only distribution cost entered is 70000, so the root shows 70000, while the full
        // cost adds the purchase: 70000 + 30000 = 100000 in period 3.
        depreciation->SetSValue(3, Cur(70000));
        ASSERT_GE(family->CostPrice()->IndexOf(buy), 0);
        v.Project->RecalcProject(eco::kFactCostsFamily, 1, v.Project->GetRange());
        EXPECT_EQ(root->GetSValue(3), Cur(70000));
        EXPECT_EQ(family->CostPrice()->GetSValue(3), Cur(100000));
        v.Project->SaveToFile(file);
    }
    EcoVariant again(file);
    auto *family = dynamic_cast<TFactTradeFamily *>(again.Project->GetFamilies(eco::kFactCostsFamily));
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->FindItemWord(4, 15)->GetSValue(3), Cur(70000));
    ASSERT_NE(family->BuyGoods(), nullptr);
    // The purchase cost is computed as the variant opens, never read.
    EXPECT_EQ(family->BuyGoods()->GetSValue(3), Cur(30000));
    EXPECT_EQ(family->CostPrice()->GetSValue(3), Cur(100000));
    // Another recalculation must give the same sum; a purchase cost linked twice would show here
    // as 130000.
    again.Project->RecalcProject(eco::kFactCostsFamily, 1, again.Project->GetRange());
    EXPECT_EQ(family->CostPrice()->GetSValue(3), Cur(100000));

    // Without the goods section the full cost is the distribution costs alone.
    FamilySet(fsFactTrade).removeAll(u"TFactGoodsFamily"_s);
    EcoVariant bare(Trade());
    auto *alone = dynamic_cast<TFactTradeFamily *>(bare.Project->GetFamilies(eco::kFactCostsFamily));
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->BuyGoods(), nullptr);
    TKvorItem *rent = alone->FindItemWord(4, 15);
    rent->SetSValue(2, Cur(5000));
    bare.Project->RecalcProject(eco::kFactCostsFamily, 1, bare.Project->GetRange());
    EXPECT_EQ(alone->CostPrice()->GetSValue(2), Cur(5000));
}

// A reported costs section as format 12 stored it: rows with their parent
// keys and 42 in S of period 3.
QByteArray Version12Tail(int Range, std::initializer_list<std::array<qint16, 4>> Rows)
{
    // The layout is the row count, a byte of 1, the rows, each led by its class name, and a
    // closing zero byte. The count comes from Rows, so it can't drift from what is written.
    TBytes b;
    b.Int(qint32(Rows.size())).Byte(1);
    for (const auto &[group, ident, parentGroup, parentIdent] : Rows) {
        b.Str(u"TFactExpensesItem"_s);
        b.ItemHead(group, ident, parentGroup, parentIdent, 0, 0);
        // Three runs of Range + 1 amounts, for periods 0 to Range, follow one another. Index 3 is
        // thus period 3 of the first run, provided Range is at least 3, and raw 420000 is 42
        // because Currency keeps four decimals.
        for (int k = 0; k < 3 * (Range + 1); ++k)
            b.Raw64(k == 3 ? 420'000 : 0);
        b.Str(u"Статья %1"_s.arg(ident)).Int(0);
        b.Int(0).Int(0).Int(0);
        b.Str(u""_s);
    }
    b.Byte(0);
    return b.Bytes();
}

TEST_F(FactTradeFamilyTest, AVersion12SectionGetsItsOldRootRenumberedUnderANewFullCostRow)
{
    EcoVariant v(Trade());
    // The section is read anew: the sales result lets go of the full cost it sums first.
    auto *template_ = dynamic_cast<TFactTradeFamily *>(v.Project->GetFamilies(eco::kFactCostsFamily));
    ASSERT_NE(template_, nullptr);
    if (auto *sales = v.Find(eco::kFactProfitFamily, 128, 1))
        sales->RemoveFromList(template_->CostPrice());
    delete template_;
    auto *family = new TFactTradeFamily(v.Project);
    // Row 6:0 is the old root and the next four hang under it. Row 4:300 hangs under 4:15, which
    // shows whether renumbering the root leaves deeper parents alone.
    const QByteArray bytes = Version12Tail(v.Project->GetRange(), {{6, 0, 0, 0},
                                                                    {6, 2, 6, 0},
                                                                    {4, 9, 6, 0},
                                                                    {4, 15, 6, 0},
                                                                    {4, 22, 6, 0},
                                                                    {4, 300, 4, 15}});
    TMemoryStream stream(bytes);
    {
        TStreamFormatVersionGuard guard(12);
        family->LoadTailFromStream(stream);
    }
    EXPECT_EQ(stream.Remaining(), 0);
    // The qualified call skips the family's own lookup, which leads some keys to other rows, and
    // so shows the keys as they stand right after the read.
    TKvorItem *old = family->TFamily::FindItemWord(6, 1);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetName(), u"Статья 0"_s);
    EXPECT_EQ(old->GetParentGroupNo(), 6);
    EXPECT_EQ(old->GetParentIdentNo(), 0);
    for (TEcoFlag flag : {efTOTAL, efNOEDIT, efNODELETE, efONLYCOST})
        EXPECT_TRUE(old->EcoFlagSet(flag)) << int(flag);
    for (qint16 ident : {9, 15})
        EXPECT_EQ(family->TFamily::FindItemWord(4, ident)->GetParentIdentNo(), 1) << ident;
    EXPECT_EQ(family->TFamily::FindItemWord(4, 300)->GetParentIdentNo(), 15);
    // No row holds 6:0 yet: the read only frees the key, and the new full cost row is found after
    // sorting and linking.
    EXPECT_EQ(family->TFamily::FindItemWord(6, 0), nullptr);

    v.Project->SortFamilies();
    v.Link();
    TKvorItem *full = family->FindItemWord(6, 0);
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full, old);
    EXPECT_STREQ(full->ClassName(), "TFactOneDataCostItem");
    EXPECT_EQ(old->GetParent(), full);
    EXPECT_EQ(family->FindItemWord(4, 0), old);
    v.Project->RecalcProject(eco::kFactCostsFamily, 1, v.Project->GetRange());
    // No goods were bought, so the full cost equals the old root alone. The check that follows
    // keeps two zeros from passing as equal.
    EXPECT_EQ(full->GetSValue(3), old->GetSValue(3));
    EXPECT_NE(old->GetSValue(3), Currency());

}

} // namespace
