// The road of a production quantity for a product of a plan made from the
// shipped production template: stored through the product's reflector, or
// typed into the plan production window (view 21) with Enter. Either way the
// product's full cost and the cost price's part in the sold products follow
// from that period on, and after the typed edit every dependent figure equals
// what a full evaluation of the variant gives.
#include "shell/ShippedTemplateFixtures.h"

#include "EcoWindowFixtures.h"
#include "assets/ui/AssetsSubsystem.h"
#include "core/RowValues.h"
#include "economics/CostItems.h"
#include "economics/CostPriceItems.h"
#include "economics/MatResourceItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/PlanProductCommon.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "economics/CustomerItems.h"
#include "economics/ui/EconomicsSubsystem.h"
#include "partners/MainCustomerItems.h"
#include "assets/ui/NormativesViews.h"
#include "assets/ui/RatesViews.h"
#include "economics/ui/IOSaleViews.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/ProductViews.h"
#include "common/VariantFingerprints.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <functional>
#include <ostream>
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

// A product of the plan under the revenue total, as the product list makes it.
TPlanProductItem *NewPlanProduct(TProject *V, qint16 Ident, const QString &Name)
{
    auto *family = dynamic_cast<TProductFamily *>(V->GetFamilies(20));
    if (!family)
        return nullptr;
    auto *product = new TPlanProductItem(family);
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    record.ItemGroupNo = 1;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    record.ItemNDSRate = Currency::FromRaw(180000);
    record.ItemParentGroupNo = 1;
    product->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    product->SetParent(family->Root());
    product->Init(nullptr);
    return product;
}

// Every norm of Row: Norm(product, period) per unit of each product.
void SetNorms(TProject *V, TExpensesItem *Row, const std::function<double(qint16 Product, int T)> &Norm)
{
    if (TMasterObject *links = Row->GetMasterList())
        for (int i = 0; i < links->GetCount(); ++i)
            if (auto *norm = dynamic_cast<TProductSlaveItem *>(links->GetItems(i)))
                for (int t = 1; t <= V->GetRange(); ++t)
                    norm->SetValue(Norm(norm->GetMasterIdent(), t), t, 0);
}

// A variable cost row with a norm per unit of every product, Norm(product,
// period); a wage row goes under the workers' pay, which the payroll
// charges.
TVarExpenseItem *AddNormRow(TProject *V, qint16 Ident, const QString &Name, bool Wage,
                            const std::function<double(qint16 Product, int T)> &Norm)
{
    auto *costs = dynamic_cast<TCostPriceFamily *>(V->GetFamilies(21));
    auto *parent = dynamic_cast<TKvorItem *>(V->SearchObject(21, 2, Wage ? 7 : 0));
    if (!costs || !parent)
        return nullptr;
    auto *row = new TVarExpenseItem(costs);
    TEcoItemCreateStruct expense;
    KvorInitEcoItemCreateStruct(&expense);
    expense.ItemGroupNo = 2;
    expense.ItemIdentNo = Ident;
    expense.ItemName = Name;
    expense.ItemEcoFlags = Wage ? TEcoFlags{efLOCALTUNING, efSALARY} : TEcoFlags{efLOCALTUNING};
    expense.ItemParentGroupNo = 2;
    expense.ItemParentIdentNo = Wage ? 7 : 0;
    row->CreateParam(static_cast<TKvorCreateStruct *>(&expense));
    row->SetParent(parent);
    if (Wage)
        row->SetFlags(planproducts::kWageRowFlag, true);
    row->SetInTotal(meINTOTAL);
    row->Init(nullptr);
    row->SetInTotal(meFORUNIT);
    SetNorms(V, row, Norm);
    return row;
}

void MakeTablePlan(TProjectManager *Manager, ScriptedMessageService &Messages, TablePlan &Plan)
{
    TProject *v = CreateProjectFromTemplate(Manager, NewVariantRecord({"PlanInput.PLN", false, etPRODUCTION, ptPlan}));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TPlanProductItem *product = NewPlanProduct(v, 301, u"Стол"_s);
    ASSERT_NE(product, nullptr);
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
    ASSERT_NE(AddNormRow(v, 300, u"Комплектующие"_s, false, [](qint16 Product, int) { return Product == 301 ? 2.5 : 0.0; }),
              nullptr);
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
// A plan made from its template, in the program's windows: the variant
// under a view manager in its entry of the project manager, which frees it
// with the windows.
class PlanWindows : public EcoWindowFixture
{
protected:
    // Makes the plan linked and evaluated; null on failure.
    virtual TProject *MakePlan() = 0;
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
        m_plan = MakePlan();
        if (HasFailure() || !m_plan)
            return;
        m_manager.reset(CreateViewManager(m_plan));
        Manager.SetViewManagers(Manager.IndexOfProject(m_plan), m_manager.get());
        m_plan->SetDirty(false);
    }
    void TearDown() override
    {
        Flush();
        if (m_manager) {
            Manager.SetViewManagers(Manager.IndexOfProject(m_plan), nullptr);
            m_manager.reset();
        }
        Manager.CloseAllProjects(true);
        SetTemplatesFolder(QString());
        for (int k = 0; k < kFamilySetCount; ++k)
            FamilySet(TFamilySetKind(k)) = m_saved[k];
        EcoWindowFixture::TearDown();
    }

    TProjectManager Manager;

private:
    TProject *m_plan = nullptr;
    QStringList m_saved[kFamilySetCount];
};

class ProductEditRoute : public PlanWindows
{
protected:
    TProject *MakePlan() override
    {
        MakeTablePlan(&Manager, m_messages, plan);
        return plan.v;
    }

    TablePlan plan;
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

// ---- an edit evaluates what its products' costs read ---------------------------------------------

namespace {

// What the plan holds besides its products, their norms and stocks.
enum TCoupling : unsigned {
    cpNone = 0,
    cpDirectBase = 1,   // fixed costs shared by the products' direct costs
    cpWageNorms = 2,    // a wage row with norms on two products, charged with contributions
    cpSemiProduct = 4,  // a semi-finished product consumed by the first product
    cpMaterials = 8,    // two materials bought and used by norms per unit of the products
};

struct CoupledEditCase {
    const char *Name;
    unsigned Couplings;
    int Period;          // where the quantity is typed
    int Edited;          // which product: 0 the first, 3 the semi-finished one
};

void PrintTo(const CoupledEditCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Every stored figure plus the products' cost tables, which are not stored
// but which the cost of sales and the stocks are made of.
VariantFingerprint CostedFingerprintOf(TProject *V)
{
    VariantFingerprint rows = FingerprintOf(V);
    TKvorHostObject *products = V->GetFamilies(20);
    for (int k = 0; products && k < products->GetCount(); ++k)
        if (auto *product = dynamic_cast<TPlanProductItem *>(products->GetItems(k)); product && product->GetCount() == 0) {
            std::vector<qint64> &values = rows[u"costs "_s + product->GetName()];
            for (int kind = 151; kind <= 185; ++kind)
                for (int t = 0; t <= V->GetRange(); ++t)
                    values.push_back(product->GetCostData(kind, t).Raw());
        }
    return rows;
}

TPlanProductItem *AddPlanProduct(TProject *V, qint16 Ident, const QString &Name, int Made, int Sold)
{
    TPlanProductItem *product = NewPlanProduct(V, Ident, Name);
    if (!product)
        return nullptr;
    auto *customer = dynamic_cast<TMainCustomerItem *>(product->Customers()->GetItems(0));
    for (int t = 1; t <= V->GetRange(); ++t) {
        product->RunInUpdate([&] { product->SetPNValue(t, Currency::FromInt(Made)); });
        if (customer && Sold > 0)
            customer->RunInUpdate([&] {
                customer->SetData(Currency::FromInt(Sold * (200 + Ident)), t, 10);
                customer->SetData(Currency::FromInt(Sold), t, 1);
            });
    }
    product->SetQValue(0, Currency::FromInt(30));
    product->SetQSValue(0, Currency::FromInt(30 * (50 + Ident % 7)));
    return product;
}

// A material under the raw materials, bought from its supplier in every
// period at Price a unit, with a norm per unit of every product.
TMatResourcesItem *AddMaterialRow(TProject *V, qint16 Ident, const QString &Name, int Price,
                                  const std::function<double(qint16 Product, int T)> &Norm)
{
    TKvorHostObject *costs = V->GetFamilies(21);
    auto *raw = dynamic_cast<TKvorItem *>(V->SearchObject(21, 2, 1));
    if (!costs || !raw)
        return nullptr;
    auto *row = new TMatResourcesItem(costs);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemFlags = TEcoFlags{efHASNATDATA, efMATRES, efLOCALTUNING};
    record.ItemInTotal = meFORUNIT;
    record.ItemParentGroupNo = 2;
    record.ItemParentIdentNo = raw->GetIdentNo();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(raw);
    row->Init(nullptr);
    SetNorms(V, row, Norm);
    TKvorItem *supplier = row->SupplierCount() > 0 ? row->Supplier(0) : nullptr;
    if (!supplier)
        return nullptr;
    for (int t = 1; t <= V->GetRange(); ++t) {
        supplier->SetData(Currency::FromInt(400), t, 5);
        supplier->SetData(Currency::FromInt(Price + t % 4), t, 8);
    }
    return row;
}

class CoupledPlanEdit : public PlanWindows, public ::testing::WithParamInterface<CoupledEditCase>
{
protected:
    TProject *MakePlan() override
    {
        Make(GetParam().Couplings);
        return v;
    }
    // Three products made and sold from their stocks, a fourth that is
    // semi-finished when asked; each has norms in a row of parts.
    void Make(unsigned Couplings)
    {
        v = CreateProjectFromTemplate(&Manager, NewVariantRecord({"PlanInput.PLN", false, etPRODUCTION, ptPlan}));
        ASSERT_NE(v, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        products.push_back(AddPlanProduct(v, 301, u"Стол"_s, 20, 15));
        products.push_back(AddPlanProduct(v, 302, u"Стул"_s, 40, 30));
        products.push_back(AddPlanProduct(v, 303, u"Шкаф"_s, 5, 6));
        products.push_back(AddPlanProduct(v, 304, u"Щит"_s, 50, (Couplings & cpSemiProduct) ? 0 : 20));
        for (TPlanProductItem *product : products)
            ASSERT_NE(product, nullptr);
        ASSERT_NE(AddNormRow(v, 300, u"Комплектующие"_s, false,
                             [](qint16 Product, int T) { return 2.5 + (Product - 300) + T % 3; }),
                  nullptr);
        if (Couplings & cpWageNorms) {
            ASSERT_NE(AddNormRow(v, 310, u"Сдельная оплата"_s, true,
                                 [](qint16 Product, int) { return Product <= 302 ? 10.0007 + 0.0013 * (Product - 301) : 0.0; }),
                      nullptr);
            // Contributions of 22 %, 2.9 % and 5.1 % of the pay.
            for (const auto &[ident, rate] : {std::pair{105, 22000}, std::pair{102, 2900}, std::pair{103, 5100}})
                if (auto *row = dynamic_cast<TKvorItem *>(v->SearchObject(23, 6, qint16(ident))))
                    for (int t = 1; t <= v->GetRange(); ++t)
                        row->SetData(Currency::FromDouble(rate), t, 2);
        }
        if (Couplings & cpSemiProduct) {
            TPlanProductItem *semi = products[3];
            semi->SetOwnProductMode(opmSEMIPRODUCT);
            semi->UpdateMasterProductList(new std::vector<TItemsListEntry>{{products[0], true}});
            auto *link = dynamic_cast<TSemiProductLinkItem *>(semi->GetMasterItems(products[0]->GetIdentNo()));
            ASSERT_NE(link, nullptr);
            for (int t = 1; t <= v->GetRange(); ++t)
                link->SetValue(2.0, t, 0);
        }
        if (Couplings & cpMaterials) {
            ASSERT_NE(AddMaterialRow(v, 2000, u"Сталь"_s, 30, [](qint16 Product, int T) { return 1.5 + (Product - 301) * 0.25 + T % 2; }),
                      nullptr);
            ASSERT_NE(AddMaterialRow(v, 2001, u"Краска"_s, 12, [](qint16 Product, int) { return Product == 302 ? 0.0 : 0.75; }),
                      nullptr);
        }
        if (Couplings & cpDirectBase) {
            v->SetCostSharing(icmALLDIRECT);
            TKvorItem *managers = dynamic_cast<TKvorItem *>(v->SearchObject(21, 4, 33));
            ASSERT_NE(managers, nullptr);
            for (int t = 1; t <= v->GetRange(); ++t) {
                managers->SetData(Currency::FromInt(2), t, 1);
                managers->SetData(Currency::FromInt(3000), t, 2);
            }
        }
        v->ParseFamilies();
        v->RecalcProject(0, 0, v->GetRange());
    }

    TProject *v = nullptr;
    std::vector<TPlanProductItem *> products;
};

} // namespace

// A quantity typed into the production window leaves every figure of the
// variant, and every product's costs, as a whole recalculation makes them.
TEST_P(CoupledPlanEdit, ATypedQuantityLeavesThePlanAsAWholeRecalculation)
{
    ASSERT_FALSE(HasFailure());
    const CoupledEditCase &c = GetParam();
    auto *form = dynamic_cast<TPlanProductForm *>(FormFromParam(m_manager->Perform(VmOpenView, kPlanProductView, 0)));
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    form->resize(1200, 500);
    Flush();
    TPlanProductItem *edited = products[size_t(c.Edited)];
    const Currency before = KindOf(edited, c.Period, kKindProduced);
    for (const char *typed : {"37", "41"}) {
        const QPoint cell = CellOf(form, edited, c.Period, 0);
        ASSERT_GE(cell.x(), 0);
        ASSERT_GE(cell.y(), 0);
        TypeInCell(form->grItems, cell.x(), cell.y(), QString::fromLatin1(typed));
        Flush();
        ASSERT_EQ(KindOf(edited, c.Period, kKindProduced), Currency::FromInt(QByteArray(typed).toInt()));
        ASSERT_NE(KindOf(edited, c.Period, kKindProduced), before);
        const VariantFingerprint typedIn = CostedFingerprintOf(v);
        v->RecalcProject(-1, 0, v->GetRange());
        EXPECT_EQ(Differences(typedIn, CostedFingerprintOf(v)), QStringList()) << "after " << typed;
    }
    EXPECT_EQ(m_messages.Count(), 0) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
}

// A norm typed into the window of the parts' norms by product leaves the
// plan as a whole recalculation makes it: the product whose norm changed is
// costed anew from the period on, the others may keep their costing.
TEST_P(CoupledPlanEdit, ATypedNormLeavesThePlanAsAWholeRecalculation)
{
    ASSERT_FALSE(HasFailure());
    const CoupledEditCase &c = GetParam();
    RegisterAssetsViews();
    auto *parts = dynamic_cast<TVarExpenseItem *>(v->SearchObject(21, 2, 300));
    ASSERT_NE(parts, nullptr);
    auto *form = dynamic_cast<TVarExpensesNormativesForm *>(FormFromParam(
        m_manager->Perform(VmOpenZoomView, VkVarExpensesNormatives, intptr_t(static_cast<TKvorObject *>(parts)))));
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    form->grItems->resize(1200, 500);
    Flush();
    TPlanProductItem *edited = products[size_t(c.Edited)];
    auto *link = dynamic_cast<TDependentItem *>(FindSlaveLinkedObject(edited, parts->GetMasterList()));
    ASSERT_NE(link, nullptr);
    TQivDrawGrid *grid = form->grItems;
    int row = -1;
    for (int k = 0; k < form->ReflexCount(); ++k)
        if (form->Reflectors(k)->Item() == edited)
            row = grid->FixedRows() + k;
    ASSERT_GE(row, 0);
    const int col = grid->FixedCols() + (c.Period - 1) * grid->HeaderPeriod();
    for (double typed : {4.0, 6.0}) {
        TypeInCell(grid, col, row, QString::number(typed));
        Flush();
        // The template's money is shown in thousands.
        ASSERT_EQ(link->GetValue(c.Period, 0), typed * 1000);
        const VariantFingerprint typedIn = CostedFingerprintOf(v);
        v->RecalcProject(-1, 0, v->GetRange());
        const QStringList changed = Differences(typedIn, CostedFingerprintOf(v));
        EXPECT_TRUE(changed.isEmpty()) << "after " << typed << ":\n" << changed.join(u'\n').toStdString();
    }
    EXPECT_EQ(m_messages.Count(), 0) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Couplings, CoupledPlanEdit,
    ::testing::Values(CoupledEditCase{"PlainProductsMiddlePeriod", cpNone, 3, 0},
                      CoupledEditCase{"PlainProductsFirstPeriod", cpNone, 1, 1},
                      CoupledEditCase{"SharedByDirectCosts", cpDirectBase | cpSemiProduct, 3, 1},
                      CoupledEditCase{"WageNormsOnTwoProducts", cpWageNorms, 3, 1},
                      CoupledEditCase{"WageNormsFirstPeriod", cpWageNorms, 1, 0},
                      CoupledEditCase{"SemiProductSupplier", cpSemiProduct, 3, 3},
                      CoupledEditCase{"SemiProductConsumer", cpSemiProduct, 2, 0},
                      CoupledEditCase{"MaterialsBoughtAndUsed", cpMaterials, 3, 1},
                      CoupledEditCase{"MaterialsFirstPeriod", cpMaterials | cpSemiProduct, 1, 0},
                      CoupledEditCase{"EverythingFirstPeriod", cpDirectBase | cpWageNorms | cpSemiProduct, 1, 3},
                      CoupledEditCase{"EverythingMiddlePeriod", cpDirectBase | cpWageNorms | cpSemiProduct, 3, 0}),
    [](const ::testing::TestParamInfo<CoupledEditCase> &Info) { return std::string(Info.param.Name); });

// ---- a product deleted in the production window --------------------------------------------------

namespace {

// Products with norms of parts and materials, wages charged with
// contributions and fixed costs shared by their direct costs.
class ProductDeleteRoute : public CoupledPlanEdit
{
protected:
    TProject *MakePlan() override
    {
        Make(cpDirectBase | cpWageNorms | cpMaterials);
        return v;
    }
};

} // namespace

// A product deleted with the window's delete command goes with every figure
// it gave: its sales, its share in the costs, the partners' totals. The
// plan is then what a whole recalculation makes of it without the product.
TEST_F(ProductDeleteRoute, ADeletedProductLeavesThePlanAsAWholeRecalculationWithoutIt)
{
    ASSERT_FALSE(HasFailure());
    auto *form = dynamic_cast<TPlanProductForm *>(FormFromParam(m_manager->Perform(VmOpenView, kPlanProductView, 0)));
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    form->resize(1200, 500);
    Flush();
    TPlanProductItem *gone = products[2];
    const Currency revenue = KindOf(v->SearchObject(20, 1, 0), 3, 0);
    const Currency its = KindOf(gone, 3, 0);
    ASSERT_GT(its, Currency());
    const QPoint cell = CellOf(form, gone, 3, 0);
    ASSERT_GE(cell.y(), 0);
    form->grItems->SetRow(cell.y());
    m_messages.Answer(mrYes);
    form->DeleteCurrentItem();
    Flush();
    ASSERT_EQ(m_messages.Last().Text, u"Удалить статью \"Шкаф\" ?"_s);
    ASSERT_EQ(v->SearchObject(20, 1, 303), nullptr);
    products.erase(products.begin() + 2);

    // Its sales are gone from the revenue.
    EXPECT_EQ(KindOf(v->SearchObject(20, 1, 0), 3, 0), revenue - its);
    const VariantFingerprint deleted = CostedFingerprintOf(v);
    v->RecalcProject(-1, 0, v->GetRange());
    const QStringList changed = Differences(deleted, CostedFingerprintOf(v));
    EXPECT_TRUE(changed.isEmpty()) << changed.join(u'\n').toStdString();
    EXPECT_EQ(m_messages.Count(), 1) << qPrintable(m_messages.Last().Text);
}
