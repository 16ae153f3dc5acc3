#pragma once
// The cash-flow window on small fact variants: the test line list of the
// cash-flow model tests (reported/FlowFixtures.h), with the test catalogue of
// budget rows, and a variant owned by a view manager as the project manager
// hands it over.

#include "core/ViewKinds.h"
#include "reported/BudgetFixtures.h"
#include "reported/ui/FactFlowForms.h"
#include "reported/ui/ReportedSubsystem.h"
#include "views/GridFormTestSupport.h"
#include "views/QivNavigators.h"
#include "views/ViewTestSupport.h"

#include <QMenu>
#include <QToolButton>
#include <QTest>

class FlowWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterReportedViews();
        ViewFixture::SetUp();
        m_world = std::make_unique<FlowWorld>();
    }
    void TearDown() override
    {
        CloseVariant();
        m_world.reset();
        ViewFixture::TearDown();
    }
    void OpenVariant(const FlowVariantRecipe &Recipe)
    {
        CloseVariant();
        m_variant = std::make_unique<FlowVariant>(*m_world, Recipe);
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    // A variant with the budget settlements made from the test catalogue, as
    // a new variant gets them from its template.
    void OpenVariantWithBudget(const FlowVariantRecipe &Recipe)
    {
        CloseVariant();
        AddBudgetCatalogue(*m_world);
        FlowVariantRecipe recipe = Recipe;
        recipe.Parse = false;
        m_variant = std::make_unique<FlowVariant>(*m_world, recipe);
        FillBudgetRowsFromCatalogue(new TInpBudgetFamily(m_variant->Project));
        m_variant->Open();
        m_manager.reset(CreateViewManager(m_variant->Project));
    }
    void CloseVariant()
    {
        Flush();
        // The view manager frees the variant.
        m_manager.reset();
        if (m_variant)
            m_variant->Project = nullptr;
        m_variant.reset();
        Flush();
    }
    TIOFactMoneyFlowForm *OpenFlow()
    {
        auto *form = dynamic_cast<TIOFactMoneyFlowForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkFactMoneyFlow, 0)));
        if (form)
            form->grItems->resize(900, 600);
        return form;
    }
    // The grid row of the line (Group, Ident); -1 when the window does not show it.
    static int RowOf(TPrimaryGridForm *Form, qint16 Group, qint16 Ident)
    {
        for (int k = 0; k < Form->ReflexCount(); ++k)
            if (Form->Reflectors(k)->GetIdentNo() == Ident && Form->Reflectors(k)->GetGroupNo() == Group)
                return Form->grItems->FixedRows() + k;
        return -1;
    }
    static QString Shown(TPrimaryGridForm *Form, int ACol, int ARow)
    {
        QString text;
        if (TReflector *r = Form->InternalGetReflex(ARow))
            r->GetDataEx(text, Form->GetDateIndex(ACol), Form->GetSubColumn(ACol), pmNormal);
        return text;
    }
    static void NextPeriod(TIOFactFlowForm *Form) { QTest::mouseClick(Form->Navigator->Button(nb_Next), Qt::LeftButton); }
    // Opens the window's menu with Alt+F10 as a user does; the menu stays open.
    static void OpenMenu(TIOFactFlowForm *Form)
    {
        Form->grItems->setFocus();
        QTest::keyClick(FocusedIn(Form->grItems), Qt::Key_F10, Qt::AltModifier);
    }
    static void ClickMenuItem(TIOFactFlowForm *Form, QAction *Item)
    {
        OpenMenu(Form);
        ASSERT_TRUE(Form->PopupMenu->isVisible());
        QTest::mouseClick(Form->PopupMenu, Qt::LeftButton, {}, Form->PopupMenu->actionGeometry(Item).center());
    }

    std::unique_ptr<FlowWorld> m_world;
    std::unique_ptr<FlowVariant> m_variant;
    std::unique_ptr<TViewManager> m_manager;
};
