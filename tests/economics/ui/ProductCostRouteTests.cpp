// The road of a production quantity for a product of a plan made from the
// shipped production template: stored through the product's reflector, or
// typed into the plan production window (view 21) with Enter. Either way the
// product's full cost and the cost price's part in the sold products follow
// from that period on, and after the typed edit every dependent figure equals
// what a full evaluation of the variant gives.
#include "shell/ShippedTemplateFixtures.h"

#include "EcoWindowFixtures.h"
#include "core/RowValues.h"
#include "economics/CostItems.h"
#include "economics/CostPriceItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "economics/CustomerItems.h"
#include "partners/MainCustomerItems.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/ProductViews.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kKindProduced = 3;
constexpr int kKindFullCost = 33;
constexpr int kKindSoldCost = 100;

// The whole variant recalculated, every family from the first period on, as
// the program does after a change that reaches every section.
void EvaluateAll(TProject *V)
{
    V->RecalcProject(0, 0, V->GetRange());
}

std::vector<Currency> Series(TProject *V, TKvorObject *Row, int J)
{
    std::vector<Currency> values;
    for (int t = 0; t <= V->GetRange(); ++t)
        values.push_back(KindOf(Row, t, J));
    return values;
}

// A plan of production made from its template with one product under the
// revenue total, sold in every period from its opening stock, and a
// variable expense of 2.50 per produced unit.
struct TablePlan {
    TProject *v = nullptr;
    TPlanProductItem *product = nullptr;
    TCostPriceFamily *costs = nullptr;
};

void MakeTablePlan(TProjectManager *Manager, ScriptedMessageService &Messages, TablePlan &Plan)
{
    TProject *v = CreateProjectFromTemplate(Manager, NewVariantRecord({"PlanInput.PLN", false, etPRODUCTION, ptPlan}));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *products = dynamic_cast<TProductFamily *>(v->GetFamilies(20));
    ASSERT_NE(products, nullptr);
    auto *product = new TPlanProductItem(products);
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
    // A plan product sells what its customers buy: the sales go on its main customer.
    auto *customer = dynamic_cast<TMainCustomerItem *>(product->Customers()->GetItems(0));
    ASSERT_NE(customer, nullptr);
    for (int t = 1; t <= v->GetRange(); ++t)
        customer->RunInUpdate([&] {
            customer->SetData(Currency::FromInt(5000), t, 10);
            customer->SetData(Currency::FromInt(10), t, 1);
        });
    product->SetQValue(0, Currency::FromInt(100));
    auto *costs = dynamic_cast<TCostPriceFamily *>(v->GetFamilies(21));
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
    EvaluateAll(v);
    Plan = {v, product, costs};
}

class ProductCostRoute : public ShippedTemplates
{
protected:
    TablePlan plan;
};

} // namespace

TEST_F(ProductCostRoute, AProducedQuantityRecostsTheProductAndTheCostPriceFromItsPeriodOn)
{
    MakeTablePlan(&Manager, Messages, plan);
    ASSERT_FALSE(HasFailure());
    TProject *v = plan.v;
    const std::vector<Currency> fullCost = Series(v, plan.product, kKindFullCost);
    const std::vector<Currency> sold = Series(v, plan.costs->Root(), kKindSoldCost);
    const int edited = 3;

    TProductReflector reflector(plan.product, nullptr);
    reflector.SetData(Currency::FromInt(40), edited, 0);
    EXPECT_EQ(KindOf(plan.product, edited, kKindProduced), Currency::FromInt(40));
    EvaluateAll(v);

    const std::vector<Currency> fullCostAfter = Series(v, plan.product, kKindFullCost);
    const std::vector<Currency> soldAfter = Series(v, plan.costs->Root(), kKindSoldCost);
    for (int t = 0; t < edited; ++t) {
        EXPECT_EQ(fullCostAfter[t], fullCost[t]) << t;
        EXPECT_EQ(soldAfter[t], sold[t]) << t;
    }
    // The 40 tables made in the period cost 2.50 each, and the tables sold
    // after it carry a part of that cost into the cost price.
    EXPECT_EQ(fullCostAfter[edited], fullCost[edited] + Currency::FromInt(100));
    for (int t = edited; t <= v->GetRange(); ++t)
        EXPECT_GT(soldAfter[t], sold[t]) << t;
}

namespace {

// The same plan in the program's windows: the variant under a view manager
// in its entry of the project manager, which frees it with the windows.
class ProductEditRoute : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        EcoWindowFixture::SetUp();
        RegisterEconomicsViews();
        RegisterProjectFixtureClasses();
        for (int k = 0; k < kFamilySetCount; ++k)
            m_saved[k] = FamilySet(TFamilySetKind(k));
        InitFamilySets();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
        MakeTablePlan(&Manager, m_messages, plan);
        if (HasFailure())
            return;
        m_manager.reset(CreateViewManager(plan.v));
        Manager.SetViewManagers(Manager.IndexOfProject(plan.v), m_manager.get());
        plan.v->SetDirty(false);
    }
    void TearDown() override
    {
        Flush();
        if (m_manager) {
            Manager.SetViewManagers(Manager.IndexOfProject(plan.v), nullptr);
            m_manager.reset();
        }
        Manager.CloseAllProjects(true);
        SetTemplatesFolder(QString());
        for (int k = 0; k < kFamilySetCount; ++k)
            FamilySet(TFamilySetKind(k)) = m_saved[k];
        EcoWindowFixture::TearDown();
    }

    TProjectManager Manager;
    TablePlan plan;

private:
    QStringList m_saved[kFamilySetCount];
};

} // namespace

TEST_F(ProductEditRoute, AQuantityTypedInThePlanWindowRecostsEveryDependentSectionAtOnce)
{
    ASSERT_FALSE(HasFailure());
    TProject *v = plan.v;
    TestViewForm *other = Open(m_manager.get(), 5);
    ASSERT_NE(other, nullptr);
    auto *form = dynamic_cast<TPlanProductForm *>(FormFromParam(m_manager->Perform(VmOpenView, kPlanProductView, 0)));
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    form->resize(1200, 500);
    Flush();
    const std::vector<Currency> fullCost = Series(v, plan.product, kKindFullCost);
    const std::vector<Currency> sold = Series(v, plan.costs->Root(), kKindSoldCost);
    const int refreshes = other->ReceivedCount(VmUpdateGrid);
    const int edited = 3;
    const QPoint cell = CellOf(form, plan.product, edited, 0);
    ASSERT_GE(cell.x(), 0);
    ASSERT_GE(cell.y(), 0);

    TypeInCell(form->grItems, cell.x(), cell.y(), u"40"_s);
    Flush();

    EXPECT_EQ(KindOf(plan.product, edited, kKindProduced), Currency::FromInt(40));
    const std::vector<Currency> fullCostAfter = Series(v, plan.product, kKindFullCost);
    const std::vector<Currency> soldAfter = Series(v, plan.costs->Root(), kKindSoldCost);
    for (int t = 0; t < edited; ++t) {
        EXPECT_EQ(fullCostAfter[t], fullCost[t]) << t;
        EXPECT_EQ(soldAfter[t], sold[t]) << t;
    }
    EXPECT_EQ(fullCostAfter[edited], fullCost[edited] + Currency::FromInt(100));
    for (int t = edited; t <= v->GetRange(); ++t)
        EXPECT_GT(soldAfter[t], sold[t]) << t;
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_FALSE(plan.costs->GetModified());

    // Nothing is left for a later evaluation: a full one changes no figure.
    EvaluateAll(v);
    EXPECT_EQ(Series(v, plan.product, kKindFullCost), fullCostAfter);
    EXPECT_EQ(Series(v, plan.costs->Root(), kKindSoldCost), soldAfter);
    EXPECT_EQ(m_messages.Count(), 0) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
}

TEST_F(ProductCostRoute, FixedCostsSharedByRevenueGoIntoTheFullCostOfEveryPeriod)
{
    MakeTablePlan(&Manager, Messages, plan);
    ASSERT_FALSE(HasFailure());
    TProject *v = plan.v;
    for (int t = 1; t <= v->GetRange(); ++t)
        plan.product->RunInUpdate([&] { plan.product->SetPNValue(t, Currency::FromInt(10)); });
    EvaluateAll(v);
    const std::vector<Currency> fullCost = Series(v, plan.product, kKindFullCost);
    v->SetCostSharing(icmGAIN);
    auto *indirect = dynamic_cast<TKvorItem *>(v->SearchObject(21, 4, 0));
    ASSERT_NE(indirect, nullptr);
    auto *rent = new TExpensesItem(plan.costs);
    TEcoItemCreateStruct expense;
    KvorInitEcoItemCreateStruct(&expense);
    expense.ItemGroupNo = 4;
    expense.ItemIdentNo = 400;
    expense.ItemName = u"Аренда"_s;
    expense.ItemParentGroupNo = 4;
    rent->CreateParam(static_cast<TKvorCreateStruct *>(&expense));
    rent->SetParent(indirect);
    rent->Init(nullptr);
    for (int t = 1; t <= v->GetRange(); ++t)
        rent->RunInUpdate([&] { rent->SetSValue(t, Currency::FromInt(1000)); });
    v->ParseFamilies();
    EvaluateAll(v);

    // The only product earns all the revenue, so it bears the whole rent.
    const std::vector<Currency> after = Series(v, plan.product, kKindFullCost);
    for (int t = 1; t <= v->GetRange(); ++t)
        EXPECT_EQ(after[t].ToDouble(), (fullCost[t] + Currency::FromInt(1000)).ToDouble()) << t;
}
