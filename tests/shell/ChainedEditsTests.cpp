// A production plan edited step after step, each step evaluated as the
// window or dialog that makes it evaluates (from the edited row's section,
// as after a typed figure), and after each step every figure of the plan --
// the links' norms and their worked-out costs, and the products' costs by
// expense row, included -- is what a whole recalculation makes of it. The
// steps build on each other: what one evaluation kept is what the next one
// starts from.
#include "ShippedTemplateFixtures.h"

#include "common/FilledPlans.h"
#include "common/VariantFingerprints.h"
#include "core/FamilyEvaluation.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/LinkedObjects.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using filled_plans_detail::NewProduct;
using filled_plans_detail::SetEveryNorm;

// One step of the chain: what it changes, evaluated as its window does.
struct ChainStep {
    const char *Name;
    std::function<void()> Edit;
    // A row restored comes back empty: nothing of it counts before it is
    // filled again.
    bool ChangesFigures = true;
};

class ChainedPlanEdits : public ShippedTemplates
{
protected:
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        Plan = FillPlan(v);
        ASSERT_TRUE(Plan.Missing.isEmpty()) << qPrintable(Plan.Missing.join(u'\n'));
        V = v;
        Table = dynamic_cast<TPlanProductItem *>(Plan.Sales);
        ASSERT_NE(Table, nullptr);
        Chair = AddProduct(302, u"Стул"_s, 80, 70);
        Board = AddProduct(304, u"Щит"_s, 60, 0);
        Shelf = AddProduct(305, u"Полка"_s, 30, 28);
        ASSERT_NE(Chair, nullptr);
        ASSERT_NE(Board, nullptr);
        ASSERT_NE(Shelf, nullptr);
        // The managers' pay, a fixed cost shared by the products.
        ASSERT_NE(Managers(), nullptr);
        for (int t = 1; t <= V->GetRange(); ++t) {
            Managers()->SetData(Currency::FromInt(2), t, 1);
            Managers()->SetData(Currency::FromInt(3000), t, 2);
        }
        // The board is made for the table: two boards a table.
        Board->SetOwnProductMode(opmSEMIPRODUCT);
        Board->UpdateMasterProductList(new std::vector<TItemsListEntry>{{Table, true}});
        auto *boards = dynamic_cast<TSemiProductLinkItem *>(Board->GetMasterItems(Table->GetIdentNo()));
        ASSERT_NE(boards, nullptr);
        for (int t = 1; t <= V->GetRange(); ++t)
            boards->SetValue(2.0, t, 0);
        Steel = dynamic_cast<TExpensesItem *>(Plan.Material);
        Piece = dynamic_cast<TExpensesItem *>(Plan.NormRow);
        ASSERT_NE(Steel, nullptr);
        ASSERT_NE(Piece, nullptr);
        SetEveryNorm(V, Steel, 2);
        SetEveryNorm(V, Piece, 60);
        V->ParseFamilies();
        V->RecalcProject(-1, 0, V->GetRange());
        ASSERT_EQ(WholeRecalcChanges(), QStringList());
    }

    TPlanProductItem *AddProduct(qint16 Ident, const QString &Name, int Made, int Sold)
    {
        TPlanProductItem *product = NewProduct(V, Ident, Name);
        if (!product)
            return nullptr;
        auto *customer = dynamic_cast<TKvorItem *>(product->Customers()->GetItems(0));
        for (int t = 1; t <= V->GetRange(); ++t) {
            product->RunInUpdate([&] { product->SetPNValue(t, Currency::FromInt(Made + t % 3)); });
            if (customer && Sold > 0)
                customer->RunInUpdate([&] {
                    customer->SetData(Currency::FromInt(Sold * 400), t, 10);
                    customer->SetData(Currency::FromInt(Sold), t, 1);
                    customer->SetData(Currency::FromInt(400), t, 12);
                });
        }
        product->SetQValue(0, Currency::FromInt(20));
        product->SetQSValue(0, Currency::FromInt(20 * 250));
        return product;
    }

    // The figures a whole recalculation changes.
    QStringList WholeRecalcChanges()
    {
        const VariantFingerprint before = FingerprintOf(V);
        V->RecalcProject(-1, 0, V->GetRange());
        return Differences(before, FingerprintOf(V));
    }

    // Evaluates as after an edit of a row of family FamilyNo in period From.
    void EvaluateAfterEdit(qint16 FamilyNo, int From)
    {
        const bool wasInUse = V->GetInUse();
        V->SetInUse(true);
        {
            const TTypedFigureEvaluation typed;
            EvaluateFamiliesFrom(V, FamilyNo, From, V->GetRange());
        }
        V->SetInUse(wasInUse);
    }

    // Deletes a row the user made as the windows' delete command does: the
    // row marked deleted and evaluated, then freed and evaluated again.
    void DeleteUserRow(TKvorItem *Row)
    {
        const qint16 family = Row->GetFamilyNo();
        Row->SetDeleted(true);
        EvaluateAfterEdit(family, 0);
        delete Row;
        EvaluateAfterEdit(family, 0);
    }

    TDependentItem *NormOf(TExpensesItem *Row, TKvorItem *Product)
    {
        TMasterObject *links = Row->GetMasterList();
        for (int k = 0; links && k < links->GetCount(); ++k)
            if (auto *link = dynamic_cast<TDependentItem *>(links->GetItems(k)); link && link->GetMasterItem() == Product)
                return link;
        return nullptr;
    }

    TKvorItem *Managers() { return dynamic_cast<TKvorItem *>(V->SearchObject(21, 4, 33)); }

    // A norm of Row on Product made as the norms window makes one, Norm per
    // unit in every period.
    void AddNorm(TExpensesItem *Row, TPlanProductItem *Product, double Norm)
    {
        auto *link = new TProductSlaveItem(Row->GetMasterList());
        Product->AddSlaveObject(link);
        link->Init(Product);
        for (int t = 1; t <= V->GetRange(); ++t)
            link->SetValue(Norm, t, 0);
    }

    // A norm taken off a product as the norms window takes it.
    void RemoveNorm(TExpensesItem *Row, TPlanProductItem *Product)
    {
        TDependentItem *link = NormOf(Row, Product);
        ASSERT_NE(link, nullptr);
        link->SetModified(true);
        delete link;
    }

    // Runs the steps in turn; after each, a whole recalculation changes
    // nothing.
    void RunChain(const std::vector<ChainStep> &Steps)
    {
        for (const ChainStep &step : Steps) {
            SCOPED_TRACE(step.Name);
            const VariantFingerprint before = FingerprintOf(V);
            step.Edit();
            ASSERT_FALSE(HasFatalFailure());
            if (step.ChangesFigures)
                EXPECT_FALSE(Differences(before, FingerprintOf(V)).isEmpty()) << "the step changed nothing";
            const QStringList changes = WholeRecalcChanges();
            EXPECT_TRUE(changes.isEmpty()) << qPrintable(changes.join(u'\n'));
        }
        EXPECT_EQ(Messages.Count(), 0) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    }

    // A typed figure of the row Row() finds when the step runs (a step may
    // make the row again).
    std::function<void()> Typed(std::function<TKvorItem *()> Row, int Period, int Kind, double Value)
    {
        return [=, this] {
            TKvorItem *row = Row();
            ASSERT_NE(row, nullptr);
            TypeFigure(V, row, Period, Kind, Currency::FromDouble(Value));
        };
    }

    // A norm typed in the norms window.
    std::function<void()> Norm(TExpensesItem *Row, TPlanProductItem *Product, int Period, double Value)
    {
        return [=, this] {
            TDependentItem *link = NormOf(Row, Product);
            ASSERT_NE(link, nullptr);
            link->SetValue(Value, Period, 0);
            EvaluateAfterEdit(Product->GetFamilyNo(), Period);
        };
    }

    TKvorItem *SteelSupplier()
    {
        auto *steel = dynamic_cast<TMatResourcesItem *>(Steel);
        return steel && steel->SupplierCount() > 0 ? steel->Supplier(0) : nullptr;
    }

    TKvorItem *CustomerOf(TPlanProductItem *Product)
    {
        return dynamic_cast<TKvorItem *>(Product->Customers()->GetItems(0));
    }

    FilledPlan Plan;
    TProject *V = nullptr;
    TPlanProductItem *Table = nullptr, *Chair = nullptr, *Board = nullptr, *Shelf = nullptr;
    TExpensesItem *Steel = nullptr, *Piece = nullptr;
};

} // namespace

TEST_F(ChainedPlanEdits, EveryStepLeavesThePlanAsAWholeRecalculationLinksIncluded)
{
    ASSERT_FALSE(HasFailure());
    const VariantFingerprint start = FingerprintOf(V);
    // The fingerprint holds the links and the products' costs by row.
    EXPECT_TRUE(std::any_of(start.begin(), start.end(), [](const auto &Row) {
        return Row.first.contains(u" link to 20/1/301 (TSemiProductLinkItem)"_s) &&
               std::any_of(Row.second.begin(), Row.second.end(), [](qint64 V) { return V != 0; });
    }));
    EXPECT_TRUE(std::any_of(start.begin(), start.end(), [](const auto &Row) {
        return Row.first.contains(u"Стол"_s) && Row.first.endsWith(u" costs"_s) &&
               std::any_of(Row.second.begin(), Row.second.end(), [](qint64 V) { return V != 0; });
    }));
    const auto typed = [this](std::function<TKvorItem *()> Row, int Period, int Kind, double Value) {
        return Typed(std::move(Row), Period, Kind, Value);
    };
    const auto norm = [this](TExpensesItem *Row, TPlanProductItem *Product, int Period, double Value) {
        return Norm(Row, Product, Period, Value);
    };
    const std::vector<ChainStep> steps = {
        {"a norm of steel on the table", norm(Steel, Table, 3, 3.25)},
        {"a quantity made of the chair", typed([&] { return Chair; }, 3, 3, 95)},
        {"the price of steel", typed([&] { return SteelSupplier(); }, 3, 8, 47)},
        {"a quantity made of the table", typed([&] { return Table; }, 4, 3, 133)},
        {"a quantity made of the table in the first period", typed([&] { return Table; }, 1, 3, 127)},
        {"the price of steel in the first period", typed([&] { return SteelSupplier(); }, 1, 8, 45)},
        {"the opening work in progress of a piece wage norm",
         [&] {
             TDependentItem *link = NormOf(Piece, Table);
             ASSERT_NE(link, nullptr);
             TNormDataStruct record;
             record.Date = V->GetDate(0);
             ASSERT_EQ(V->IndexOfDate(record.Date), 0);
             record.Value = 5;
             record.Extra = 5 * 60;
             link->AssignData(&record);
             EvaluateAfterEdit(Piece->GetFamilyNo(), 0);
         }},
        {"a quantity made of the chair again", typed([&] { return Chair; }, 2, 3, 77)},
        {"steel's norms by cost",
         [&] {
             Steel->SetIsNormByCost(!Steel->GetIsNormByCost());
             EvaluateAfterEdit(Steel->GetFamilyNo(), 0);
         }},
        {"a quantity made of the table again", typed([&] { return Table; }, 2, 3, 141)},
        {"boards a table",
         [&] {
             auto *boards = dynamic_cast<TDependentItem *>(Board->GetMasterItems(Table->GetIdentNo()));
             ASSERT_NE(boards, nullptr);
             boards->SetValue(3.0, 3, 0);
             EvaluateAfterEdit(Table->GetFamilyNo(), 3);
         }},
        {"the chair made of boards too",
         [&] {
             Board->UpdateMasterProductList(
                 new std::vector<TItemsListEntry>{{Table, true}, {Chair, true}});
             auto *boards = dynamic_cast<TDependentItem *>(Board->GetMasterItems(Chair->GetIdentNo()));
             ASSERT_NE(boards, nullptr);
             for (int t = 1; t <= V->GetRange(); ++t)
                 boards->SetValue(0.5, t, 0);
             EvaluateAfterEdit(Board->GetFamilyNo(), 0);
         }},
        {"the table's customer's share", typed([&] { return CustomerOf(Table); }, 4, 1, 90)},
        {"a quantity made of the board", typed([&] { return Board; }, 3, 3, 71)},
        {"the managers' pay deleted",
         [&] {
             TKvorItem *managers = Managers();
             ASSERT_NE(managers, nullptr);
             ASSERT_FALSE(managers->IsUserItem());
             managers->SetDeleted(true);
             EvaluateAfterEdit(managers->GetFamilyNo(), 0);
         }},
        {"a quantity made of the table after the deletion", typed([&] { return Table; }, 3, 3, 128)},
        {"the managers' pay restored",
         [&] {
             TKvorItem *managers = Managers();
             managers->SetDeleted(false);
             EvaluateAfterEdit(managers->GetFamilyNo(), 0);
         },
         false},
        {"the managers' pay typed again", typed([&] { return Managers(); }, 2, 2, 3100)},
        {"a quantity made of the chair after the restoration", typed([&] { return Chair; }, 4, 3, 99)},
        {"the shelf deleted",
         [&] {
             DeleteUserRow(std::exchange(Shelf, nullptr));
         }},
        {"a quantity made of the table after the shelf went", typed([&] { return Table; }, 3, 3, 131)},
        {"the shelf made again",
         [&] {
             Shelf = AddProduct(305, u"Полка"_s, 30, 28);
             ASSERT_NE(Shelf, nullptr);
             V->ParseFamilies();
             EvaluateAfterEdit(Shelf->GetFamilyNo(), 0);
         }},
        {"a quantity made of the shelf made again", typed([&] { return Shelf; }, 3, 3, 35)},
        {"the chair, made of boards, deleted",
         [&] {
             DeleteUserRow(std::exchange(Chair, nullptr));
         }},
        {"a quantity made of the board after the chair went", typed([&] { return Board; }, 2, 3, 66)},
    };
    RunChain(steps);
}

// The same plan with each cost row's norms on a few products and the fixed
// costs shared by the quantity made: a price or a norm reaches only the
// products that hold a norm of its row (and those made of them), until the
// norms themselves change.
TEST_F(ChainedPlanEdits, NormsOfAFewProductsLeaveThePlanAsAWholeRecalculation)
{
    ASSERT_FALSE(HasFailure());
    V->SetCostSharing(icmCOUNT);
    ASSERT_EQ(V->GetCostSharing(), icmCOUNT);
    // Steel goes into the table and its boards, the piece wage into the
    // chair and the shelf (the products made here hold no norms yet).
    AddNorm(Steel, Board, 1.5);
    AddNorm(Piece, Chair, 50);
    AddNorm(Piece, Shelf, 40);
    RemoveNorm(Piece, Table);
    ASSERT_FALSE(HasFatalFailure());
    V->RecalcProject(-1, 0, V->GetRange());
    ASSERT_EQ(WholeRecalcChanges(), QStringList());
    const auto steelPrice = [this](int Period, double Value) {
        return Typed([this] { return SteelSupplier(); }, Period, 8, Value);
    };
    const auto rowsChanged = [this](TExpensesItem *Row) {
        EvaluateAfterEdit(Row->GetFamilyNo(), 0);
    };
    RunChain({
        {"the price of steel", steelPrice(3, 47)},
        {"a piece norm of the chair", Norm(Piece, Chair, 4, 75)},
        {"a quantity made of the shelf", Typed([this] { return Shelf; }, 3, 3, 35)},
        {"the price of steel later on", steelPrice(5, 52)},
        {"a steel norm for the shelf",
         [&] {
             AddNorm(Steel, Shelf, 1.5);
             rowsChanged(Steel);
         }},
        {"the price of steel once the shelf holds a norm of it", steelPrice(4, 49)},
        {"the chair's piece norm taken off",
         [&] {
             RemoveNorm(Piece, Chair);
             rowsChanged(Piece);
         }},
        {"a quantity made of the chair without its norm", Typed([this] { return Chair; }, 3, 3, 91)},
        {"a piece norm of the shelf", Norm(Piece, Shelf, 3, 66)},
        {"the shelf made of boards",
         [&] {
             Board->UpdateMasterProductList(new std::vector<TItemsListEntry>{{Table, true}, {Shelf, true}});
             auto *boards = dynamic_cast<TDependentItem *>(Board->GetMasterItems(Shelf->GetIdentNo()));
             ASSERT_NE(boards, nullptr);
             for (int t = 1; t <= V->GetRange(); ++t)
                 boards->SetValue(1.0, t, 0);
             EvaluateAfterEdit(Board->GetFamilyNo(), 0);
         }},
        {"the price of steel reaching the shelf through its boards", steelPrice(3, 44)},
        {"the chair becoming a semi-finished product of the table",
         [&] {
             Chair->SetOwnProductMode(opmSEMIPRODUCT);
             Chair->UpdateMasterProductList(new std::vector<TItemsListEntry>{{Table, true}});
             auto *chairs = dynamic_cast<TDependentItem *>(Chair->GetMasterItems(Table->GetIdentNo()));
             ASSERT_NE(chairs, nullptr);
             for (int t = 1; t <= V->GetRange(); ++t)
                 chairs->SetValue(1.0, t, 0);
             EvaluateAfterEdit(Chair->GetFamilyNo(), 0);
         }},
        {"a quantity made of the chair made for the table", Typed([this] { return Chair; }, 4, 3, 88)},
        {"the managers' pay, shared by every product", Typed([this] { return Managers(); }, 3, 2, 3300)},
        {"the price of steel in the first period", steelPrice(1, 43)},
        {"a quantity made of the shelf in the first period", Typed([this] { return Shelf; }, 1, 3, 33)},
    });
}
