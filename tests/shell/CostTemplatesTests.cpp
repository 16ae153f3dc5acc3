// The cost price, taxes, fixed assets and investments of production and
// agricultural plans made from the shipped templates: the sections link
// each other's rows, a cost typed into the plan reaches the cost price of
// the period, and the plan is saved and reopens with them.
#include "ShippedTemplateFixtures.h"

#include "assets/FundsFamily.h"
#include "assets/InvestFamilies.h"
#include "assets/TaxFamily.h"
#include "economics/CostPriceItems.h"
#include "economics/PlanExpensesFamilies.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class CostsOfProductionTemplates : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    static Currency S(TProject *V, qint16 Family, qint16 Group, qint16 Ident, int Period)
    {
        Currency value;
        if (TKvorObject *row = V->SearchObject(Family, Group, Ident))
            row->GetData(value, Period, 0);
        return value;
    }
    static void ExpectLinkedSections(TProject *V)
    {
        auto *costs = dynamic_cast<TCostPriceFamily *>(V->GetFamilies(21));
        ASSERT_NE(costs, nullptr);
        ASSERT_NE(costs->Root(), nullptr);
        EXPECT_EQ(V->GetCostPriceItem(), costs->Root());
        EXPECT_NE(dynamic_cast<TTaxFamily *>(V->GetFamilies(23)), nullptr);
        EXPECT_NE(dynamic_cast<TFundsFamily *>(V->GetFamilies(25)), nullptr);
        EXPECT_NE(dynamic_cast<TInvestFamily *>(V->GetFamilies(26)), nullptr);
        EXPECT_NE(dynamic_cast<TSubInvestFamily *>(V->GetFamilies(27)), nullptr);
        // The depreciation of the cost price is what the fixed assets write off.
        TKvorItem *depreciation = costs->FindItemWord(4, 12);
        ASSERT_NE(depreciation, nullptr);
        EXPECT_EQ(depreciation->GetImportFamily(), 25);
        // The taxes section counts the taxes charged to costs in its total
        // and the property and land taxes land in the fixed costs.
        auto *taxes = dynamic_cast<TTaxFamily *>(V->GetFamilies(23));
        ASSERT_NE(taxes->CostTax(), nullptr);
        for (qint16 ident : {qint16(46), qint16(47)})
            EXPECT_NE(costs->FindItemWord(4, ident), nullptr) << ident;
        EXPECT_NE(costs->MatResource(), nullptr);
    }
};

const TemplateKind kProductionPlans[] = {
    {"PlanInput.PLN", false, etPRODUCTION, ptPlan},
    {"StratInput.PLN", false, etPRODUCTION, ptStrategic},
    {"PlanAgroInput.PLN", false, etAGRO, ptPlan},
    {"StratAgroInput.PLN", false, etAGRO, ptStrategic},
};

} // namespace

TEST_P(CostsOfProductionTemplates, LinkEvaluateAndReopenWithTheirCostPriceTaxesAndAssets)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    ExpectLinkedSections(v);

    // Wages of the managing staff are a fixed cost of the period they are paid in.
    auto *staff = dynamic_cast<TKvorItem *>(v->SearchObject(21, 4, 33));
    ASSERT_NE(staff, nullptr);
    staff->SetSValue(2, Currency::FromInt(1200));
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    const Currency fixed = S(v, 21, 4, 0, 2);
    EXPECT_GE(fixed, Currency::FromInt(1200));
    EXPECT_EQ(S(v, 21, 6, 0, 2), fixed + S(v, 21, 2, 0, 2));
    EXPECT_EQ(S(v, 21, 6, 0, 1), S(v, 21, 2, 0, 1) + S(v, 21, 4, 0, 1));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    ExpectLinkedSections(reopened);
    EXPECT_EQ(S(reopened, 21, 4, 33, 2), Currency::FromInt(1200));
    EXPECT_EQ(S(reopened, 21, 6, 0, 2), S(v, 21, 6, 0, 2));
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, CostsOfProductionTemplates, ::testing::ValuesIn(kProductionPlans),
                         TemplateTestName);
