// The planned revenue window (view 323) on a real plan of another kind of
// activity, driven as a user drives it: opened through the view manager, a
// revenue typed into a row's cell of the focused grid and Enter; the revenue
// is stored, the row's only buyer follows, the revenue with VAT (1, 10) is
// recalculated and the other windows of the variant are refreshed.
#include "assets/AssetsClasses.h"
#include "assets/PlanGainFamily.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/PlanGainViews.h"
#include "assets/ui/RatesViews.h"
#include "common/EcoFixtures.h"
#include "economics/CustomerItems.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

// The VAT row (1, 1) of the tax section at 20 %.
class VatRateRow : public TestMatrixItem
{
public:
    explicit VatRateRow(TKvorHostObject *AOwner) : TestMatrixItem(AOwner, 1, 1) {}
    void GetData(Currency &AData, int I, int J) override
    {
        if (J == 95)
            AData = Currency::FromRaw(2000);
        else
            TestMatrixItem::GetData(AData, I, J);
    }
};

class PlanGainWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        RegisterAssetsClasses();
        m_variant = std::make_unique<EcoVariant>(EcoRecipe(Plan, etOTHER));
        m_family = new TPlanGainFamily(m_variant->Project);
        new VatRateRow(m_variant->Family(23));
        m_root = Row(0, nullptr);
        m_variant->Project->SortFamilies();
        m_variant->Link();
        m_row = Row(256, m_root);
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void TearDown() override
    {
        Flush();
        // The view manager frees the variant.
        m_manager.reset();
        m_variant->Project = nullptr;
        m_variant.reset();
        ViewFixture::TearDown();
    }
    TPlanSimpleGainItem *Row(qint16 Ident, TKvorItem *Parent)
    {
        auto *row = new TPlanSimpleGainItem(m_family);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = Parent ? u"Услуги связи"_s : u"Выручка"_s;
        record.ItemParentGroupNo = Parent ? 1 : 0;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        if (Parent) {
            row->SetParent(Parent);
            row->Init(nullptr);
        }
        return row;
    }
    TPlanOtherGainForm *OpenRevenue()
    {
        auto *form = dynamic_cast<TPlanOtherGainForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkPlanOtherGain, 0)));
        if (form)
            form->grItems->resize(900, 400);
        return form;
    }

    std::unique_ptr<EcoVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
    TPlanGainFamily *m_family = nullptr;
    TPlanSimpleGainItem *m_root = nullptr;
    TPlanSimpleGainItem *m_row = nullptr;
};

TEST_F(PlanGainWindow, TypedRevenueIsStoredWithItsBuyerAndTheRevenueWithVatFollows)
{
    TestViewForm *other = Open(m_manager.get(), 5);
    TPlanOtherGainForm *form = OpenRevenue();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Планируемая выручка от реализации"_s)) << qPrintable(form->windowTitle());
    EXPECT_EQ(form->RootItem(), m_root);
    EXPECT_EQ(form->RootReflector()->GetName(), u"Чистая выручка"_s);
    EXPECT_FALSE(form->miPlanIndex->isVisible());
    ASSERT_EQ(form->ReflexCount(), 1);
    EXPECT_EQ(form->Reflectors(0)->Item(), m_row);
    Flush();
    const int refreshes = other->ReceivedCount(VmUpdateGrid);

    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols() + 1;   // period 2
    const int row = grid->FixedRows();
    TypeInCell(grid, col, row, u"150"_s);   // in thousands, the variant's display scale
    Flush();

    EXPECT_EQ(m_row->GetSValue(2), Cur(150000));
    auto *buyer = dynamic_cast<TKvorItem *>(m_row->Customers()->GetItems(0));
    ASSERT_NE(buyer, nullptr);
    EXPECT_EQ(buyer->GetSValue(2), Cur(150000));
    EXPECT_EQ(m_root->GetSValue(2), Cur(150000));
    EXPECT_EQ(m_family->FindItemWord(1, 10)->GetSValue(2), Cur(180000));
    EXPECT_GT(other->ReceivedCount(VmUpdateGrid), refreshes);
    EXPECT_EQ(EditorTextIn(grid, col, row), u"150,000"_s);
    EXPECT_TRUE(m_messages.Count() == 0) << qPrintable(m_messages.Last().Text);
}

} // namespace
