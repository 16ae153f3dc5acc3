// The reported costs of a production fact variant made as the program makes
// it (its sets and template rows, family 1 the costing family) in a costs
// window whose rows are reported-row reflectors, as the reported costs
// windows show them: a cost typed with keys is stored in the display scale,
// its totals follow, a parent takes no input, and the reflector's columns
// show money scaled and natural values as they are.

#include "EcoWindowFixtures.h"
#include "common/EcoFixtures.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"
#include "economics/FactFamilies.h"
#include "economics/ui/EcoReflectors.h"
#include "economics/ui/ExpensesViews.h"
#include "shell/FamilySets.h"
#include "views/GridFormTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kTestFactCostsView = 16;

// The reported costs window: the tree under (1: 6, 0), one reported-row
// reflector per row.
class TestFactCostsForm : public TIOExpensesForm
{
public:
    TestFactCostsForm(TViewLink *AViewLink, quint16 AViewType) : TIOExpensesForm(AViewLink, AViewType)
    {
        SetFamilyNo(eco::kFactCostsFamily);
    }
    void CreateRootReflector() override
    {
        FRootSt = dynamic_cast<TKvorItem *>(Project()->SearchObject(eco::kFactCostsFamily, 6, 0));
        if (!FRootReflector)
            FRootReflector = new TFactEcoReflector(FRootSt, this);
    }
    int AddItem(TKvorItem *AItem) override { return AddReflector(new TFactEcoReflector(AItem, this)); }
    void GetItemClassName(TKvorItem *, QString &Name) override { Name = u"TFactExpensesItem"_s; }
};

class FactCostsWindowTest : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        EcoWindowFixture::SetUp();
        RegisterEcoFixtureClasses();
        InitFamilySets();   // the program's sets: family 1 is the costing family
        TVariantRecipe recipe;
        recipe.Kind = etPRODUCTION;
        recipe.PlanType = ptFact;
        v = std::make_unique<TestVariant>(recipe);
        family = dynamic_cast<TFactEcoFamily *>(v->Project->GetFamilies(eco::kFactCostsFamily));
    }
    void TearDown() override
    {
        EcoWindowFixture::TearDown();
        InitEcoFixtureFamilySets();
    }
    TestFactCostsForm *Open()
    {
        for (qint16 group : {2, 4})
            family->FindItemWord(group, 0)->SetExpandedIn(kTestFactCostsView, true);
        Attach(*v);
        return OpenView<TestFactCostsForm>(kTestFactCostsView);
    }
    TFactExpensesItem *Row(qint16 Group, qint16 Ident)
    {
        return dynamic_cast<TFactExpensesItem *>(family->FindItemWord(Group, Ident));
    }

    std::unique_ptr<TestVariant> v;
    TFactEcoFamily *family = nullptr;
};

TEST_F(FactCostsWindowTest, ACostTypedInTheWindowIsStoredScaledAndItsTotalsFollow)
{
    ASSERT_NE(family, nullptr);
    TestFactCostsForm *form = Open();
    ASSERT_NE(form, nullptr);
    TFactExpensesItem *amortisation = Row(4, 15), *indirect = Row(4, 0);
    ASSERT_TRUE(amortisation && indirect);
    const double scale = v->Project->GetScaleValue();
    const QPoint cell = CellOf(form, amortisation, 2, 0);
    ASSERT_GE(cell.x(), 0);
    ASSERT_GE(cell.y(), 0);

    TypeInCell(form->grItems, cell.x(), cell.y(), u"150"_s);

    EXPECT_FALSE(form->grItems->EditorMode());
    EXPECT_EQ(amortisation->GetSValue(2), Cur(150) * scale) << "typed in the display scale";
    EXPECT_EQ(indirect->GetSValue(2), Cur(150) * scale);
    // The window shows the total in the display scale again.
    const QPoint total = CellOf(form, indirect, 2, 0);
    ASSERT_GE(total.y(), 0);
    Currency shown;
    form->Reflectors(total.y() - form->grItems->FixedRows())->GetData(shown, 2, 0);
    EXPECT_EQ(shown, Cur(150));
    // A parent row sums its rows: the grid opens no editor on it.
    EXPECT_FALSE(EditorOpensIn(form->grItems, total.x(), total.y()));
    EXPECT_TRUE(v->Project->GetDirty());
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

TEST_F(FactCostsWindowTest, TheColumnsShowMoneyScaledAndNaturalValuesAsTheyAre)
{
    TestFactCostsForm *form = Open();
    const double scale = v->Project->GetScaleValue();
    ASSERT_GT(scale, 1.0) << "the test needs a display scale that differs from the stored money";
    const auto reflectorOf = [&](TKvorItem *Item) -> TReflector * {
        for (int k = 0; k < form->ReflexCount(); ++k)
            if (form->Reflectors(k)->Item() == Item)
                return form->Reflectors(k);
        return nullptr;
    };
    // The overhead salary holds headcounts (natural data); amortisation is money only.
    TFactExpensesItem *salary = Row(4, 33), *amortisation = Row(4, 15), *indirect = Row(4, 0);
    TReflector *salaryRow = reflectorOf(salary), *moneyRow = reflectorOf(amortisation);
    TReflector *parentRow = reflectorOf(indirect);
    ASSERT_TRUE(salaryRow && moneyRow && parentRow);

    salaryRow->SetData(Cur(7), 1, 1);
    moneyRow->SetData(Cur(3), 1, 1);
    parentRow->SetData(Cur(9), 1, 0);
    EXPECT_EQ(salary->GetNValue(1), Cur(7)) << "natural data is typed as it is";
    EXPECT_EQ(amortisation->GetNValue(1), Cur(3) * scale) << "a money quantity follows the display scale";
    EXPECT_TRUE(indirect->GetSValue(1).IsZero()) << "a parent takes no input";

    Currency shown;
    salaryRow->GetData(shown, 1, 1);
    EXPECT_EQ(shown, Cur(7));
    moneyRow->GetData(shown, 1, 1);
    EXPECT_EQ(shown, Cur(3));
    // A parent without natural data shows no quantity and no price.
    parentRow->GetData(shown, 1, 1);
    EXPECT_TRUE(shown.IsZero());
    parentRow->GetData(shown, 1, 2);
    EXPECT_TRUE(shown.IsZero());
    // Rows of a reported costs section are shown in their own colours.
    EXPECT_EQ(salaryRow->Colors(1, 0), clWindowText);
    EXPECT_EQ(parentRow->Colors(1, 0), clGreen);
}

} // namespace
