// The taxes section of trade plans made from the shipped templates: the
// template carries the rows of the global tax list, and the plan evaluates
// the sums of the purchase and sales sides, is saved and reopens with them.
#include "ShippedTemplateFixtures.h"

#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"

#include <QTemporaryDir>

#include <set>

using namespace Qt::StringLiterals;

namespace {

class TaxesOfTradeTemplates : public ShippedTemplates, public ::testing::WithParamInterface<TemplateKind>
{
protected:
    static void ExpectStandardRows(TProject *V)
    {
        for (const auto &[group, ident] : {std::pair<qint16, qint16>{0, 1}, {0, 15}, {0, 23}, {0, 24}, {0, 200}, {6, 9},
                                           {6, 105}, {48, 9}, {48, 12}, {1, 1}})
            EXPECT_NE(V->SearchObject(23, group, ident), nullptr) << group << "," << ident;
        // The unified agricultural tax is no tax of a trade plan.
        EXPECT_EQ(V->SearchObject(23, 6, 1), nullptr);
    }
};

const TemplateKind kTradePlans[] = {
    {"PlanTradeInput.PLN", false, etTRADE, ptPlan},
    {"StratTradeInput.PLN", false, etTRADE, ptStrategic},
};

} // namespace

TEST_P(TaxesOfTradeTemplates, OpenEvaluateAndReopenWithTheirTaxRows)
{
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *taxes = dynamic_cast<TTaxFamily *>(v->GetFamilies(23));
    ASSERT_NE(taxes, nullptr);
    ExpectStandardRows(v);
    ASSERT_NE(taxes->CostTax(), nullptr);
    EXPECT_EQ(taxes->SumNDS(), v->SearchObject(23, 0, 1));

    auto *property = dynamic_cast<TTaxesItem *>(v->SearchObject(23, 48, 9));
    ASSERT_NE(property, nullptr);
    property->SetCValue(1, Currency::FromInt(2200));
    v->SetInUse(true);
    EXPECT_NO_THROW(v->EvaluateAll());
    v->SetInUse(false);
    Currency goodsVAT;
    v->SearchObject(35, 1, 0)->GetData(goodsVAT, 1, 13);
    EXPECT_EQ(dynamic_cast<TKvorItem *>(v->SearchObject(23, 0, 24))->GetSValue(1), goodsVAT);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    ExpectStandardRows(reopened);
    Currency rate;
    reopened->SearchObject(23, 48, 9)->GetData(rate, 1, tax::kKindStoredRate);
    EXPECT_EQ(rate, Currency::FromInt(2200));
    delete reopened;
}

// The payment terms of a new trade plan are those it reopens with: the tax
// rows the trade costs take from the template (the other taxes and levies)
// have their payment rows from the start.
TEST_P(TaxesOfTradeTemplates, PaymentRowsOfANewPlanAreThoseItReopensWith)
{
    const auto paymentRows = [](TProject *V) {
        std::set<std::pair<qint16, qint16>> keys;
        auto *payments = dynamic_cast<TFamily *>(V->GetFamilies(37));
        for (int k = 0; payments && k < payments->GetCount(); ++k)
            if (auto *row = dynamic_cast<TKvorItem *>(payments->GetItems(k)))
                keys.insert({row->GetGroupNo(), row->GetIdentNo()});
        return keys;
    };
    TProject *v = CreateProjectFromTemplate(&Manager, NewVariantRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    const auto created = paymentRows(v);
    EXPECT_TRUE(created.count({4, 15})) << "other taxes and levies";
    EXPECT_NE(v->SearchObject(36, 4, 15), nullptr);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    v->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    EXPECT_EQ(paymentRows(reopened), created);
    delete reopened;
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, TaxesOfTradeTemplates, ::testing::ValuesIn(kTradePlans),
                         TemplateTestName);
