// The road of a production quantity typed for a product of a plan made from
// the shipped production template: the product's reflector stores it, the
// variant evaluates as after an edit, and the product's full cost and the
// cost price's part in the sold products follow from that period on.
#include "shell/ShippedTemplateFixtures.h"

#include "economics/CostPriceItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "economics/ui/ProductViews.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kKindProduced = 3;
constexpr int kKindFullCost = 33;

Currency Kind(TKvorObject *Row, int I, int J)
{
    Currency value;
    Row->GetData(value, I, J);
    return value;
}

class ProductCostRoute : public ShippedTemplates
{
protected:
    // A plan of production made from its template with one product under
    // the revenue total, sold in every period from its opening stock, and a
    // variable expense of 2.50 per produced unit.
    void MakePlan()
    {
        v = CreateProjectFromTemplate(&Manager, NewVariantRecord({"PlanInput.PLN", false, etPRODUCTION, ptPlan}));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        auto *products = dynamic_cast<TProductFamily *>(v->GetFamilies(20));
        ASSERT_NE(products, nullptr);
        product = new TPlanProductItem(products);
        TProductItemCreateStruct record;
        KvorInitProductItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = 301;
        record.ItemName = u"Стол"_s;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        record.ItemNDSRate = Currency::FromRaw(180000);
        record.ItemParentGroupNo = 1;
        product->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        product->SetParent(products->Root());
        product->Init(nullptr);
        for (int t = 1; t <= v->GetRange(); ++t)
            product->RunInUpdate([&] {
                product->SetNValue(t, Currency::FromInt(10));
                product->SetSValue(t, Currency::FromInt(5000));
            });
        product->SetQValue(0, Currency::FromInt(100));
        costs = dynamic_cast<TCostPriceFamily *>(v->GetFamilies(21));
        ASSERT_NE(costs, nullptr);
        auto *direct = dynamic_cast<TKvorItem *>(v->SearchObject(21, 2, 0));
        ASSERT_NE(direct, nullptr);
        auto *norms = new TVarExpenseItem(costs);
        TEcoItemCreateStruct expense;
        KvorInitEcoItemCreateStruct(&expense);
        expense.ItemGroupNo = 2;
        expense.ItemIdentNo = 300;
        expense.ItemName = u"Комплектующие"_s;
        expense.ItemEcoFlags = TEcoFlags{efLOCALTUNING};
        expense.ItemParentGroupNo = 2;
        norms->CreateParam(static_cast<TKvorCreateStruct *>(&expense));
        norms->SetParent(direct);
        norms->SetInTotal(meINTOTAL);
        norms->Init(nullptr);
        norms->SetInTotal(meFORUNIT);
        TMasterObject *links = norms->GetMasterList();
        ASSERT_NE(links, nullptr);
        for (int i = 0; i < links->GetCount(); ++i)
            if (auto *norm = dynamic_cast<TProductSlaveItem *>(links->GetItems(i)); norm && norm->GetMasterIdent() == 301)
                for (int t = 1; t <= v->GetRange(); ++t)
                    norm->SetValue(2.5, t, 0);
        v->ParseFamilies();
        Evaluate();
    }
    void Evaluate()
    {
        v->SetInUse(true);
        v->EvaluateAll();
        v->SetInUse(false);
    }
    std::vector<Currency> Series(TKvorObject *Row, int J)
    {
        std::vector<Currency> values;
        for (int t = 0; t <= v->GetRange(); ++t)
            values.push_back(Kind(Row, t, J));
        return values;
    }

    TProject *v = nullptr;
    TPlanProductItem *product = nullptr;
    TCostPriceFamily *costs = nullptr;
};

} // namespace

TEST_F(ProductCostRoute, AProducedQuantityRecostsTheProductAndTheCostPriceFromItsPeriodOn)
{
    MakePlan();
    ASSERT_FALSE(HasFailure());
    const std::vector<Currency> fullCost = Series(product, kKindFullCost);
    const std::vector<Currency> sold = Series(costs->Root(), 100);
    const int edited = 3;

    TProductReflector reflector(product, nullptr);
    reflector.SetData(Currency::FromInt(40), edited, 0);
    EXPECT_EQ(Kind(product, edited, kKindProduced), Currency::FromInt(40));
    Evaluate();

    const std::vector<Currency> fullCostAfter = Series(product, kKindFullCost);
    const std::vector<Currency> soldAfter = Series(costs->Root(), 100);
    for (int t = 0; t < edited; ++t) {
        EXPECT_EQ(fullCostAfter[t], fullCost[t]) << t;
        EXPECT_EQ(soldAfter[t], sold[t]) << t;
    }
    // The 40 tables made in the period cost 2.50 each, and the tables sold
    // after it carry a part of that cost into the cost price.
    EXPECT_EQ(fullCostAfter[edited], fullCost[edited] + Currency::FromInt(100));
    for (int t = edited + 1; t <= v->GetRange(); ++t)
        EXPECT_GT(soldAfter[t], sold[t]) << t;
}
