#pragma once
// The windows of a small production plan opened through a view manager: a
// test's SetUp calls the base's, adds its rows to m_plan, then OpenPlan;
// TearDown closes the windows and frees the plan.
#include "assets/ui/AssetsSubsystem.h"
#include "assets/ui/RatesViews.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <memory>

class SmallPlanWindowFixture : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterAssetsViews();
        ViewFixture::SetUp();
        RegisterEcoFixtureClasses();
        m_plan = std::make_unique<ProductPlan>();
    }
    // Links the plan's sections (and evaluates them with Evaluate) before the
    // view manager opens on it.
    void OpenPlan(bool Evaluate)
    {
        TProject *project = m_plan->v.Project;
        project->ParseFamilies();
        if (Evaluate) {
            project->SetInUse(true);
            project->EvaluateAll();
            project->SetInUse(false);
        }
        m_manager.reset(CreateViewManager(project));
    }
    void TearDown() override
    {
        Flush();
        m_manager.reset();
        m_plan->v.Project = nullptr;
        m_plan.reset();
        ViewFixture::TearDown();
    }

    std::unique_ptr<ProductPlan> m_plan;
    std::unique_ptr<TViewManager> m_manager;
};
