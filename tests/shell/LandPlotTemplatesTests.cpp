// Land plots of production plans made from the shipped templates: a plot
// gets its land-tax row in the taxes section, its cadastral value lives in
// that row, the link is made again when the plan is reopened, and deleting
// the plot takes its tax row with it.
#include "ShippedTemplateFixtures.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/TaxFamily.h"
#include "assets/TaxItems.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kPlot = 101;

class LandPlotsOfTemplatePlans : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        V = CreateProjectFromTemplate(&Manager, NewVariantRecord({"PlanInput.PLN", false, etPRODUCTION, ptPlan}));
        ASSERT_NE(V, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        Funds = dynamic_cast<TFundsFamily *>(V->GetFamilies(25));
        Taxes = dynamic_cast<TTaxFamily *>(V->GetFamilies(23));
        ASSERT_NE(Funds, nullptr);
        ASSERT_NE(Taxes, nullptr);
        ASSERT_NE(Funds->LandItem(), nullptr);
    }

    // A plot held at the start of planning, under the land group, with its
    // cadastral value, linked as opening the plan links it.
    TOldFundsItem *AddPlot(double Cadastral)
    {
        auto *plot = new TOldFundsItem(Funds);
        TFundsItemCreateStruct record;
        KvorInitFundsItemCreateStruct(&record);
        record.ItemGroupNo = 8192;
        record.ItemIdentNo = kPlot;
        record.ItemName = u"Участок у реки"_s;
        record.ItemFlags = kFundsLand;
        record.ItemParentGroupNo = 8192;
        record.ItemParentIdentNo = Funds->LandItem()->GetIdentNo();
        record.ItemOrder = kPlot;
        record.ItemLandCost = Currency::FromDouble(Cadastral);
        plot->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        V->ParseFamilies();
        return plot;
    }
    static Currency Kind(TKvorObject *Row, int I, int J)
    {
        Currency value;
        Row->GetData(value, I, J);
        return value;
    }

    TProject *V = nullptr;
    TFundsFamily *Funds = nullptr;
    TTaxFamily *Taxes = nullptr;
};

} // namespace

TEST_F(LandPlotsOfTemplatePlans, APlotKeepsItsCadastralValueInItsLandTaxRowAcrossSaveAndReopen)
{
    TOldFundsItem *plot = AddPlot(5000);
    auto *tax = dynamic_cast<TOneLandTaxItem *>(plot->LandTaxItem());
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ(tax, Taxes->FindItemWord(8192, kPlot));
    EXPECT_EQ(tax->GetParent(), Taxes->FindItemWord(48, 12));
    EXPECT_EQ(tax->LandItem(), plot);
    EXPECT_EQ(tax->GetName(), u"Участок у реки"_s);
    for (int i : {0, 1, V->GetRange()})
        EXPECT_EQ(Kind(tax, i, 60), Currency::FromInt(5000)) << i;

    plot->SetLandCost(Currency::FromInt(7000));
    EXPECT_EQ(Kind(tax, V->GetRange(), 60), Currency::FromInt(7000));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"000001.var"_s);
    V->SaveToFile(path);
    TProject *reopened = nullptr;
    ASSERT_NO_THROW(reopened = ReopenSavedVariant(Manager, path));
    auto *funds = dynamic_cast<TFundsFamily *>(reopened->GetFamilies(25));
    ASSERT_NE(funds, nullptr);
    auto *again = dynamic_cast<TFundsItem *>(funds->TTreeFamily::FindItemWord(8192, kPlot));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->LandTaxItem(), nullptr);
    EXPECT_EQ(again->LandTaxItem(), reopened->SearchObject(23, 8192, kPlot));
    EXPECT_EQ(again->GetLandCost(), Currency::FromInt(7000));
    delete reopened;
}

TEST_F(LandPlotsOfTemplatePlans, DeletingAPlotTakesItsLandTaxRowWithIt)
{
    TOldFundsItem *plot = AddPlot(5000);
    TKvorItem *total = Taxes->FindItemWord(48, 12);
    ASSERT_NE(total, nullptr);
    const int before = total->GetCount();
    ASSERT_NE(Taxes->FindItemWord(8192, kPlot), nullptr);

    delete plot;
    EXPECT_EQ(Taxes->FindItemWord(8192, kPlot), nullptr);
    EXPECT_EQ(total->GetCount(), before - 1);
    // The taxes section still reads every row's name and evaluates (the
    // sanitizers catch a row left pointing at the freed plot).
    for (int k = 0; k < total->GetCount(); ++k)
        EXPECT_FALSE(dynamic_cast<TKvorItem *>(total->GetItems(k))->GetName().isNull());
    V->SetInUse(true);
    EXPECT_NO_THROW(V->EvaluateAll());
    V->SetInUse(false);
}

TEST_F(LandPlotsOfTemplatePlans, AStoredPlanThatLostItsLandGroupDoesNotOpenAndSaysWhichRow)
{
    // A damaged file: the plan was stored without the land group of its
    // fixed assets. Opening it stops with the row named, never half-linked.
    delete Funds->LandItem();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"000002.var"_s);
    V->SaveToFile(path);
    try {
        delete ReopenSavedVariant(Manager, path);
        FAIL() << "the plan opened without its land group";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"стандартная статья(8192, 100)"_s)) << e.Message().toStdString();
    }
}
