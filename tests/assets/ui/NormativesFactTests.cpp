// The material norms window (view 36) on a reported variant of production:
// a norm typed into one period stays in that period, where a plan carries it
// on to the end.
#include "assets/ui/NormativesViews.h"
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/RatesViews.h"
#include "economics/FactFamiliesFixtures.h"
#include "economics/FactMaterialItems.h"
#include "economics/LinkedObjects.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

using namespace Qt::StringLiterals;

namespace {

// One product and one material used per unit of it, on a variant built from FactCosts; the link
// between the two holds the norm under test.
class FactNormsWindow : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        m_costs = std::make_unique<FactCosts>(etPRODUCTION, Costing);
        EcoVariant &v = m_costs->v;
        m_tables = v.Row<TestProductRow>(eco::kFactGainFamily, 1, 301, {efHASNATDATA}, m_costs->gain);
        m_tables->SetName(u"Столы"_s);
        TKvorItem *raw = m_costs->Find(2, 1);
        m_steel = m_costs->Row<TFactMaterialExpensesItem>(2, 301, {efHASNATDATA, efLOCALTUNING}, raw);
        m_steel->SetName(u"Сталь"_s);
        m_steel->SetInTotal(meFORUNIT);
        v.Link();
        m_manager.reset(CreateViewManager(v.Project));
    }
    void TearDown() override
    {
        // Work queued by the last key press runs while the windows and the variant still exist.
        Flush();
        m_manager.reset();
        // The view manager has already freed the variant, so the pointer is cleared before the
        // costs fixture goes, or it would be left dangling there.
        m_costs->v.Project = nullptr;
        m_costs.reset();
        ViewFixture::TearDown();
    }

    std::unique_ptr<FactCosts> m_costs;
    std::unique_ptr<TViewManager> m_manager;
    TKvorItem *m_tables = nullptr;
    TFactMaterialExpensesItem *m_steel = nullptr;
};

TEST_F(FactNormsWindow, ANormTypedInOnePeriodStaysInThatPeriod)
{
    // With one product linked, the window opens straight on its row; a material without links
    // would bring up the product choice first.
    ASSERT_EQ(m_steel->GetMasterList()->GetCount(), 1);
    auto *form = dynamic_cast<TMatNormativesForm *>(FormFromParam(
        m_manager->Perform(VmOpenZoomView, VkMatNormatives, intptr_t(static_cast<TKvorObject *>(m_steel)))));
    ASSERT_NE(form, nullptr);
    form->grItems->resize(900, 400);
    EXPECT_TRUE(form->windowTitle().startsWith(u"Расход ресурсов по видам продукции"_s)) << qPrintable(form->windowTitle());
    ASSERT_EQ(form->ReflexCount(), 1);
    // The norm is read from the link itself, not from the grid, so the checks below see what was
    // stored.
    auto *link = dynamic_cast<TDependentItem *>(FindSlaveLinkedObject(m_tables, m_steel->GetMasterList()));
    ASSERT_NE(link, nullptr);

    TQivDrawGrid *grid = form->grItems;
    // Each period takes HeaderPeriod() columns, so period 3 starts two periods past the fixed
    // ones: with 2 fixed columns and 2 sub-columns that is column 6.
    TypeInCell(grid, grid->FixedCols() + 2 * grid->HeaderPeriod(), grid->FixedRows(), u"2"_s);   // period 3
    Flush();
    EXPECT_EQ(link->GetValue(3, 0), 2.0);
    // Periods 1 and 2 would show a norm spread backwards, period 4 and the last one a norm carried
    // on.
    for (int p : {1, 2, 4, m_costs->v.Project->GetRange()})
        EXPECT_EQ(link->GetValue(p, 0), 0.0) << p;
    EXPECT_EQ(m_messages.Unscripted(), 0);
}

} // namespace
