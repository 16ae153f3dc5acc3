// The reported goods of a trade fact variant made from its template: the
// goods rows' setters, their stock with and without option 112, the total
// row, the family's margin and purchase cost rows, the records the rows
// exchange and the captions of report rows.
#include "common/EcoFixtures.h"
#include "core/Exceptions.h"
#include "core/RowValues.h"
#include "economics/EcoConsts.h"
#include "reported/FactGoodsFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/FactTradeFamily.h"
#include "shell/ProjectOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class FactGoods : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterEcoFixtureClasses();
        InitFamilySets();   // the program's sets, as the templates are made with
        TVariantRecipe recipe;
        recipe.Kind = etTRADE;
        recipe.PlanType = ptFact;
        v = std::make_unique<EcoVariant>(recipe);
        family = dynamic_cast<TFactGoodsFamily *>(v->Project->GetFamilies(35));
        ASSERT_NE(family, nullptr);
        root = dynamic_cast<TFactGoodsItem *>(family->Root());
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        v.reset();
        InitEcoFixtureFamilySets();
    }
    // A kind of goods under Parent (the root when none), linked with the variant.
    TFactGoodsItem *Goods(qint16 Ident, TKvorItem *Parent = nullptr, std::initializer_list<TEcoFlag> Flags = {efHASNATDATA})
    {
        auto *row = new TFactGoodsItem(family);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Товар %1"_s.arg(Ident);
        for (TEcoFlag f : Flags)
            record.ItemEcoFlags.Include(f);
        Parent = Parent ? Parent : root;
        record.ItemParentGroupNo = Parent->GetGroupNo();
        record.ItemParentIdentNo = Parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Parent);
        v->Project->ParseFamilies();
        return row;
    }
    void Recalc() { v->Project->RecalcProject(35, 1, v->Project->GetRange()); }
    // Values as an evaluation or a file stores them: nothing re-derived.
    static void Stored(TFactGoodsItem *Row, int P, int Kind, Currency Value)
    {
        Row->RunInUpdate([&] { Row->SetData(Value, P, Kind); });
    }

    std::unique_ptr<EcoVariant> v;
    TFactGoodsFamily *family = nullptr;
    TFactGoodsItem *root = nullptr;
};

} // namespace

TEST_F(FactGoods, PurchasePriceIsThePurchaseValueOverTheQuantitySold)
{
    TFactGoodsItem *tea = Goods(301);
    tea->SetNValue(3, Cur(4));
    tea->SetBSValue(3, Cur(1000));
    EXPECT_EQ(tea->GetBCValue(3), Cur(250));
    EXPECT_TRUE(tea->GetModified());
    // A purchase price typed gives the value back over the same quantity.
    tea->SetBCValue(3, Cur(300));
    EXPECT_EQ(tea->GetBSValue(3), Cur(1200));
    // Nothing sold: no purchase price.
    tea->SetBSValue(4, Cur(1000));
    EXPECT_EQ(tea->GetBCValue(4), Currency());
    // A sale quantity of 0 leaves no prices; the value stays.
    tea->SetNValue(3, Currency());
    EXPECT_EQ(tea->GetBCValue(3), Currency());
    EXPECT_EQ(tea->GetBSValue(3), Cur(1200));
    // Edits inside an update only store.
    tea->RunInUpdate([&] { tea->SetBSValue(5, Cur(800)); });
    EXPECT_EQ(tea->GetBCValue(5), Currency());
}

TEST_F(FactGoods, ANewSaleQuantityFollowsTheSectionsFactor)
{
    TFactGoodsItem *tea = Goods(301);
    Stored(tea, 2, 0, Cur(600));
    Stored(tea, 2, 2, Cur(150));
    Stored(tea, 2, 4, Cur(300));
    Stored(tea, 2, 6, Cur(100));
    family->DoSetCurrentFactor(0);   // values follow
    tea->SetNValue(2, Cur(2));
    EXPECT_EQ(tea->GetSValue(2), Cur(300));
    EXPECT_EQ(tea->GetBSValue(2), Cur(200));
    family->DoSetCurrentFactor(2);   // prices follow
    tea->SetNValue(2, Cur(4));
    EXPECT_EQ(tea->GetCValue(2), Cur(75));
    EXPECT_EQ(tea->GetBCValue(2), Cur(50));
}

TEST_F(FactGoods, StockMovesWithPurchasesSalesAndLossesAndOption112LeavesItToTheLastPeriod)
{
    TFactGoodsItem *tea = Goods(301);
    const int range = v->Project->GetRange();
    ASSERT_EQ(range, 12);
    Stored(tea, 0, 7, Cur(10));
    Stored(tea, 3, 5, Cur(5));   // bought
    Stored(tea, 3, 1, Cur(2));   // sold
    Stored(tea, 3, 8, Cur(1));   // lost
    tea->Evaluate(1, range);
    EXPECT_EQ(tea->GetGRValue(2), Cur(10));
    EXPECT_EQ(tea->GetGRValue(3), Cur(12));
    EXPECT_EQ(tea->GetGRValue(range), Cur(12));

    v->Project->IncludeAddOption(TSysCharSet{ProjectOptions::OldFileP}, true);
    Stored(tea, 3, 5, Cur(9));
    tea->Evaluate(3, 3);
    EXPECT_EQ(tea->GetGRValue(3), Cur(12));
    tea->Evaluate(3, range);
    EXPECT_EQ(tea->GetGRValue(3), Cur(16));
    EXPECT_EQ(tea->GetGRValue(range), Cur(16));
    // A stock typed while they are computed marks nothing for evaluation.
    tea->SetModified(false);
    tea->SetGRValue(5, Cur(1));
    EXPECT_FALSE(tea->GetModified());
}

TEST_F(FactGoods, RecalcGoodsRestStartsAtTheFirstPeriod)
{
    TFactGoodsItem *tea = Goods(301);
    EXPECT_THROW(tea->RecalcGoodsRest(0, 3), EAssertionFailed);
    EXPECT_THROW(tea->RecalcGoodsRest(1, v->Project->GetRange() + 1), EAssertionFailed);
    // The command recomputes also while the stocks are typed.
    Stored(tea, 0, 7, Cur(4));
    Stored(tea, 12, 5, Cur(3));
    tea->RecalcGoodsRest(1, 12);
    EXPECT_EQ(tea->GetGRValue(12), Cur(7));
    EXPECT_FALSE(tea->NeedRestAutoCalc());
}

TEST_F(FactGoods, TotalSumsMoneyOnlyAndTheFamilyGivesMarginAndPurchaseCost)
{
    TFactGoodsItem *tea = Goods(301);
    TFactGoodsItem *coffee = Goods(302);
    for (auto [row, s, n, bs] : {std::tuple{tea, 1000, 4, 700}, std::tuple{coffee, 500, 5, 450}}) {
        Stored(row, 2, 0, Cur(s));
        Stored(row, 2, 1, Cur(n));
        Stored(row, 2, 4, Cur(bs));
        Stored(row, 2, 5, Cur(n));
        row->SetModified(true);
    }
    Recalc();
    EXPECT_EQ(root->GetSValue(2), Cur(1500));
    EXPECT_EQ(root->GetBSValue(2), Cur(1150));
    for (int kind : {1, 2, 5, 6, 7, 8})
        EXPECT_EQ(KindOf(root, 2, kind), Currency()) << kind;
    EXPECT_EQ(family->Margin()->GetSValue(2), Cur(350));
    EXPECT_EQ(family->FindItemWord(1, 2), family->Margin());
    EXPECT_EQ(family->FindItemWord(6, 5), family->BuyGoods());
    EXPECT_EQ(family->BuyGoods()->GetSValue(2), Cur(1150));
    EXPECT_LT(family->IndexOf(family->Margin()), 0);
    // The reported costs of trade count the purchase cost in the full cost.
    auto *costs = dynamic_cast<TFactTradeFamily *>(v->Project->GetFamilies(eco::kFactCostsFamily));
    ASSERT_NE(costs, nullptr);
    EXPECT_EQ(costs->BuyGoods(), family->BuyGoods());
    v->Project->RecalcProject(eco::kFactCostsFamily, 1, v->Project->GetRange());
    EXPECT_EQ(costs->CostPrice()->GetSValue(2), Cur(1150));
}

TEST_F(FactGoods, AGroupSummingQuantitiesCarriesTheirPricesAndStock)
{
    TFactGoodsItem *group = Goods(301);
    TFactGoodsItem *tea = Goods(302, group);
    Stored(tea, 0, 7, Cur(3));
    Stored(tea, 2, 0, Cur(800));
    Stored(tea, 2, 1, Cur(4));
    Stored(tea, 2, 4, Cur(600));
    tea->SetModified(true);
    group->Evaluate(0, v->Project->GetRange());
    ASSERT_TRUE(group->EcoFlagSet(efHASNATDATA));
    EXPECT_EQ(group->GetGRValue(0), Cur(3));
    EXPECT_EQ(group->GetCValue(2), Cur(200));
    EXPECT_EQ(group->GetBCValue(2), Cur(150));
    EXPECT_EQ(group->GetGRValue(2), Cur(-1));
    // The purchase price over a look-up step: the step's purchases over its
    // sales, as the kind of goods gives it; nothing sold, no price.
    EXPECT_NE(KindOf(group, 2, 206), Currency());
    EXPECT_EQ(KindOf(group, 2, 206), KindOf(tea, 2, 206));
    EXPECT_EQ(KindOf(group, 3, 206), Currency());
}

TEST_F(FactGoods, RecordsOfAnotherKindOrOutsideTheVariantAreRefused)
{
    TFactGoodsItem *tea = Goods(301);
    TEcoItemDataStruct eco;
    KvorInitEcoItemDataStruct(&eco);
    eco.Date = v->Project->GetDate(2);
    EXPECT_THROW(tea->AssignData(static_cast<TKvorCreateStruct *>(&eco)), EAssertionFailed);
    TGoodsItemDataStruct record;
    KvorInitGoodsItemDataStruct(&record);
    record.Date = EncodeDate(1990, 1, 1);
    EXPECT_THROW(tea->AssignData(static_cast<TKvorCreateStruct *>(&record)), EAssertionFailed);
    EXPECT_THROW(tea->AskData(static_cast<TKvorCreateStruct *>(&record)), EAssertionFailed);

    // A record of a period round trips; the opening period carries the stock only.
    record.Date = v->Project->GetDate(2);
    record.S = Cur(900);
    record.N = Cur(3);
    record.C = Cur(300);
    record.BS = Cur(600);
    record.GR = Cur(8);
    tea->AssignData(static_cast<TKvorCreateStruct *>(&record));
    TGoodsItemDataStruct back;
    KvorInitGoodsItemDataStruct(&back);
    back.Date = record.Date;
    tea->AskData(static_cast<TKvorCreateStruct *>(&back));
    EXPECT_EQ(back.S, Cur(900));
    EXPECT_EQ(back.C, Cur(300));
    EXPECT_EQ(back.BS, Cur(600));
    EXPECT_EQ(back.GR, Cur(8));
    back.Date = v->Project->GetDate(0);
    tea->AskData(static_cast<TKvorCreateStruct *>(&back));
    EXPECT_EQ(back.S, Currency());
}

TEST_F(FactGoods, ReportCaptionsNameTheSaleOrThePurchase)
{
    TFactGoodsItem *tea = Goods(301);
    const auto caption = [](TKvorItem *Row, int I, int J) {
        QString s;
        Row->GetInfo(TInfoDst(&s), 2, I, J);
        return s;
    };
    EXPECT_EQ(caption(tea, 370, 201), QString());
    EXPECT_EQ(caption(root, 370, 201), u"Выручка от реализации"_s);
    EXPECT_EQ(caption(tea, 372, 0), u"Товар 301 (продажа)"_s);
    EXPECT_EQ(caption(tea, 372, 4), u"Товар 301 (закупка)"_s);
    EXPECT_EQ(caption(root, 372, 4), u"Закупочная стоимость реализованных товаров"_s);
}

TEST_F(FactGoods, ATradeVariantFromItsTemplateKeepsItsGoodsThroughSaveAndReopen)
{
    TFactGoodsItem *tea = Goods(301);
    Stored(tea, 4, 0, Cur(2000));
    Stored(tea, 4, 4, Cur(1500));
    Stored(tea, 0, 7, Cur(6));
    tea->SetModified(true);
    Recalc();
    // The sales result sums the goods revenue and the full cost.
    auto *sales = v->Find(eco::kFactProfitFamily, 128, 1);
    ASSERT_NE(sales, nullptr);
    EXPECT_GE(sales->IndexOf(root), 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"000012.var"_s);
    v->Project->SaveToFile(file);
    v.reset();

    EcoVariant again(file);
    auto *goods = dynamic_cast<TFactGoodsFamily *>(again.Project->GetFamilies(35));
    ASSERT_NE(goods, nullptr);
    ASSERT_NE(goods->Root(), nullptr);
    EXPECT_STREQ(goods->Root()->ClassName(), "TFactGoodsItem");
    auto *kept = dynamic_cast<TFactGoodsItem *>(goods->FindItemWord(1, 301));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetSValue(4), Cur(2000));
    EXPECT_EQ(kept->GetGRValue(0), Cur(6));
    again.Project->RecalcProject(35, 1, again.Project->GetRange());
    EXPECT_EQ(goods->Margin()->GetSValue(4), Cur(500));
    EXPECT_EQ(goods->BuyGoods()->GetSValue(4), Cur(1500));
    EXPECT_EQ(again.Project->GetFamilies(eco::kFactGainFamily), nullptr);
}
