// The revenue of plans that do not plan it product by product: buyers of
// the revenue rows (written with the row when there is one, handed between a
// row and its only child), the row of revenue with VAT found by key and
// recomputed after every evaluation.

#include "assets/AssetsClasses.h"
#include "assets/PlanGainFamily.h"

#include "common/EcoFixtures.h"
#include "common/ItemFixtures.h"
#include "core/RowValues.h"
#include "economics/CustomerItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The VAT row (1, 1) of the tax section: kind 95 answers the rate as a
// fraction x 10000 (2000 stands for 20 %).
class VatRateRow : public TestMatrixItem
{
public:
    VatRateRow(TKvorHostObject *AOwner, double ARate) : TestMatrixItem(AOwner, 1, 1), Rate(ARate) {}
    double Rate;
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 95)
            AData = Currency::FromRaw(qint64(Rate));
        else
            TestMatrixItem::GetData(AData, I, J);
    }
};

// A monthly plan of another kind of activity with the revenue family, its
// root of net revenue and VAT at 20 %.
struct GainPlan {
    GainPlan() : v((RegisterEcoFixtureClasses(), RegisterAssetsClasses(), EcoRecipe(Plan, etOTHER)))
    {
        family = new TPlanGainFamily(v.Project);
        new VatRateRow(v.Family(23), 2000);
        root = Row(0, nullptr);
        root->SetEcoFlags(TEcoFlags{efTOTAL}, true);
        v.Project->SortFamilies();
        v.Link();
    }
    TPlanSimpleGainItem *Row(qint16 Ident, TKvorItem *Parent)
    {
        auto *row = new TPlanSimpleGainItem(family);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Статья %1"_s.arg(Ident);
        if (Parent) {
            record.ItemParentGroupNo = 1;
            record.ItemParentIdentNo = Parent->GetIdentNo();
        }
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        if (Parent) {
            row->SetParent(Parent);
            row->Init(nullptr);
        }
        return row;
    }
    TKvorItem *Buyer(TPlanSimpleGainItem *Row, int K = 0)
    {
        return K < Row->Customers()->GetCount() ? dynamic_cast<TKvorItem *>(Row->Customers()->GetItems(K)) : nullptr;
    }
    void Evaluate()
    {
        v.Project->SetInUse(true);
        v.Project->EvaluateAll();
        v.Project->SetInUse(false);
    }

    EcoVariant v;
    TPlanGainFamily *family = nullptr;
    TPlanSimpleGainItem *root = nullptr;
};

TEST(PlanGainFamily, ANewRowGetsItsOwnBuyerAndWritesItTooWhileItIsTheOnlyOne)
{
    GainPlan p;
    TPlanSimpleGainItem *row = p.Row(256, p.root);
    TKvorItem *buyer = p.Buyer(row);
    ASSERT_NE(buyer, nullptr);
    EXPECT_EQ(buyer->GetName(), u"Прочие покупатели"_s);
    EXPECT_EQ(buyer->GetGroupNo(), 12000 + 256);
    EXPECT_EQ(buyer->GetIdentNo(), 11);
    EXPECT_EQ(buyer->ClassName(), std::string_view("TOtherCustomerItem"));

    row->SetData(Cur(100), 1, 40);
    EXPECT_EQ(KindOf(row, 1, 0), Cur(100));
    EXPECT_EQ(KindOf(buyer, 1, 0), Cur(100));

    // A second buyer: the revenue entered is the row's alone.
    auto *second = dynamic_cast<TKvorItem *>(p.family->CreateNewKvorObject(u"TOtherCustomerItem"_s));
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    record.ItemGroupNo = 12000 + 256;
    record.ItemIdentNo = 12;
    record.ItemName = u"Покупатель"_s;
    second->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    second->SetParent(row);
    ASSERT_EQ(row->Customers()->GetCount(), 2);
    row->SetData(Cur(50), 1, 40);
    EXPECT_EQ(KindOf(row, 1, 0), Cur(50));
    EXPECT_EQ(KindOf(buyer, 1, 0), Cur(100));
    EXPECT_EQ(KindOf(second, 1, 0), Currency());
}

TEST(PlanGainFamily, BuyersPassToTheOnlyChildAndBackWhenItIsDeleted)
{
    GainPlan p;
    TPlanSimpleGainItem *group = p.Row(256, p.root);
    TKvorItem *buyer = p.Buyer(group);
    ASSERT_NE(buyer, nullptr);
    TPlanSimpleGainItem *child = p.Row(257, group);
    EXPECT_EQ(p.Buyer(child), buyer);
    EXPECT_EQ(group->Customers()->GetCount(), 0);

    child->SetDeleted(true);
    EXPECT_EQ(p.Buyer(group), buyer);
    EXPECT_EQ(child->Customers()->GetCount(), 0);
}

TEST(PlanGainFamily, RevenueWithVatIsFoundByKeyAndFollowsEveryEvaluation)
{
    GainPlan p;
    TPlanSimpleGainItem *row = p.Row(256, p.root);
    p.v.Link();
    TKvorItem *withVat = p.family->FindItemWord(1, 10);
    ASSERT_NE(withVat, nullptr);
    EXPECT_LT(p.family->IndexOf(withVat), 0);
    EXPECT_EQ(p.v.Project->GetGainItem(), p.root);

    row->SetData(Cur(100), 1, 40);
    EXPECT_EQ(KindOf(row, 1, 9), Cur(20));
    p.Evaluate();
    EXPECT_EQ(KindOf(p.root, 1, 0), Cur(100));
    EXPECT_EQ(withVat->GetSValue(1), Cur(120));

    row->SetData(Cur(250), 1, 40);
    p.family->SetModified(true);
    p.family->Evaluate(1, 1);
    EXPECT_EQ(withVat->GetSValue(1), Cur(300));
    EXPECT_TRUE(p.family->HasData(1));
    EXPECT_FALSE(p.family->HasData(2));
}

} // namespace
