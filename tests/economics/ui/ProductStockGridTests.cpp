// The stock grid of the products windows on a reported variant whose products
// stand in a test revenue family 2: which opening stocks take typing with and
// without the automatic product stocks option, what a typed stock evaluates,
// and that the closing stock row never takes typing.

#include "common/EcoFixtures.h"
#include "core/KvorItems.h"
#include "economics/ProductItems.h"
#include "economics/ui/ProductViews.h"
#include "views/GridFormTestSupport.h"
#include "views/QivDrawGrid.h"
#include "views/ViewTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr quint16 kFactProductsView = 910;

// The revenue total of the reported products: it records what is evaluated.
class RecordingTotal : public TProductItem
{
public:
    using TProductItem::TProductItem;
    std::vector<std::pair<int, int>> Evaluations;
    void Evaluate(int FromIndex, int ToIndex) override
    {
        Evaluations.emplace_back(FromIndex, ToIndex);
        TProductItem::Evaluate(FromIndex, ToIndex);
    }
};

// The production volume window on the reported revenue family.
class FactProductForm : public TIOProductForm
{
public:
    FactProductForm(TViewLink *AViewLink, quint16 AViewType) : TIOProductForm(AViewLink, AViewType)
    {
        SetFamilyNo(2);
    }
};

class ProductStockGridTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        static const bool registered = [] {
            RegisterView(u"TFactProductTestForm"_s, &CreateViewInstance<FactProductForm>, kFactProductsView);
            return true;
        }();
        (void)registered;
        m_variant = std::make_unique<EcoVariant>(Fact);
        root = m_variant->Row<RecordingTotal>(2, 1, 0, {efTOTAL, efHASNATDATA});
        group = m_variant->Row<TProductItem>(2, 1, 300, {efHASNATDATA}, root);
        leaf = m_variant->Row<TProductItem>(2, 1, 301, {efHASNATDATA}, group);
        other = m_variant->Row<TProductItem>(2, 1, 302, {efHASNATDATA}, root);
        group->SetExpandedIn(kFactProductsView, true);
        m_variant->Link();
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        m_manager.reset();   // frees the variant
        m_variant.reset();
        ViewFixture::TearDown();
    }
    FactProductForm *Open()
    {
        auto *form = dynamic_cast<FactProductForm *>(FormFromParam(m_manager->Perform(VmOpenView, kFactProductsView, 0)));
        if (form) {
            form->resize(1000, 500);
            Flush();
        }
        return form;
    }
    static int RowOf(FactProductForm *Form, TKvorItem *Item)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->Item() == Item)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    // The stock grid column of sub-column S of period P.
    static int ColumnOf(FactProductForm *Form, int P, int S)
    {
        for (int c = Form->grBottom->FixedCols(); c < Form->grBottom->ColCount(); ++c)
            if (Form->GetDateIndex(c) == P && Form->GetSubColumn(c) == S)
                return c;
        return -1;
    }
    // Whether a user can type into the stock cell: it becomes current and
    // F2 opens the editor there.
    static bool Typable(FactProductForm *Form, int P, int S, int Row)
    {
        TQivDrawGrid *grid = Form->grBottom;
        const int col = ColumnOf(Form, P, S);
        grid->SetRow(Row);
        grid->SetCol(col);
        if (grid->Col() != col || grid->Row() != Row)
            return false;
        return EditorOpensIn(grid, col, Row);
    }

    std::unique_ptr<EcoVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    RecordingTotal *root = nullptr;
    TProductItem *group = nullptr, *leaf = nullptr, *other = nullptr;
};

TEST_F(ProductStockGridTest, WithAutomaticStocksOnlyTheFirstOpeningStockIsTyped)
{
    m_variant->Project->IncludeAddOption(TSysCharSet{'p'}, true);
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    form->grItems->SetRow(RowOf(form, leaf));
    EXPECT_TRUE(form->grBottom->isEnabled());
    EXPECT_TRUE(Typable(form, 1, 0, 0));
    EXPECT_FALSE(Typable(form, 2, 0, 0));
    EXPECT_FALSE(Typable(form, 1, 1, 1));   // the closing stock

    TypeInCell(form->grBottom, ColumnOf(form, 1, 0), 0, u"-40"_s);
    // Stored as the closing stock of the base period, a minus dropped.
    Currency stock;
    leaf->GetData(stock, 0, 7);
    EXPECT_EQ(stock, Cur(40));

    // A group's stocks are not typed.
    form->grItems->SetRow(RowOf(form, group));
    EXPECT_FALSE(form->grBottom->isEnabled());
}

TEST_F(ProductStockGridTest, WithTypedStocksEveryOpeningStockTakesTypingAndEvaluatesItsTwoPeriods)
{
    FactProductForm *form = Open();
    ASSERT_NE(form, nullptr) << (m_messages.Count() ? m_messages.Last().Text.toStdString() : std::string());
    form->grItems->SetRow(RowOf(form, other));
    EXPECT_TRUE(Typable(form, 1, 0, 0));
    EXPECT_TRUE(Typable(form, 3, 0, 0));
    EXPECT_FALSE(Typable(form, 3, 1, 0));   // the opening stock shows under "Произведено" only
    EXPECT_FALSE(Typable(form, 3, 1, 1));

    root->Evaluations.clear();
    TypeInCell(form->grBottom, ColumnOf(form, 3, 0), 0, u"15"_s);
    Currency stock;
    other->GetData(stock, 2, 7);
    EXPECT_EQ(stock, Cur(15));
    ASSERT_FALSE(root->Evaluations.empty());
    EXPECT_EQ(root->Evaluations.front(), std::make_pair(2, 3));
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
