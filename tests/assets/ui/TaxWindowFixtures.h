#pragma once
// Plans made from the shipped templates in the program's windows, for the
// windows of taxes, payment terms and contributions: the variant in its
// entry of the project manager under a view manager, which frees it with
// the windows at the end.
//
//   TProject *v = MakePlan({.TimeType = ttMONTH, .From = EncodeDate(2012, 2, 1), .To = EncodeDate(2013, 1, 1)});
//   auto *form = OpenKind<TTaxesForm>(VkTaxes);
//   TypeInCell(form->grItems, ...);

#include "assets/ui/AssetsSubsystem.h"
#include "shell/ShippedTemplateFixtures.h"

#include "assets/ui/RatesViews.h"
#include "common/ModalDrivers.h"
#include "economics/ui/EcoWindowFixtures.h"
#include "shell/ProjectCommands.h"
#include "views/GridFormTestSupport.h"
#include "views/ViewTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QTest>

struct PlanRecipe {
    TCalcType Kind = etPRODUCTION;
    TTimeType TimeType = ttMONTH;
    // The dates of periods 1 and Range, each the first day after its period.
    TDateTime From = EncodeDate(2012, 2, 1);
    TDateTime To = EncodeDate(2013, 1, 1);
    // An agricultural plan that pays the unified agricultural tax.
    bool ECXN = false;
};

class PlanWindowFixture : public EcoWindowFixture
{
protected:
    void SetUp() override
    {
        EcoWindowFixture::SetUp();
        RegisterAssetsViews();
        RegisterProjectFixtureClasses();
        for (int k = 0; k < kFamilySetCount; ++k)
            m_saved[k] = FamilySet(TFamilySetKind(k));
        InitFamilySets();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
    }
    void TearDown() override
    {
        Flush();
        if (m_manager) {
            Manager.SetViewManagers(Manager.IndexOfProject(v), nullptr);
            m_manager.reset();
        }
        Manager.CloseAllProjects(true);
        SetTemplatesFolder(QString());
        for (int k = 0; k < kFamilySetCount; ++k)
            FamilySet(TFamilySetKind(k)) = m_saved[k];
        EcoWindowFixture::TearDown();
    }

    // A plan made from its template, evaluated, clean and under a view manager.
    TProject *MakePlan(const PlanRecipe &R = {})
    {
        TProjectCreateStruct record = MakeCreateRecord(
            {.IsFact = false, .Kind = R.Kind, .TimeType = R.TimeType, .From = R.From, .To = R.To, .VarNum = kProjectNone});
        record.PrjProjectType = ptPlan;
        v = CreateProjectFromTemplate(&Manager, record);
        if (!v)
            return nullptr;
        if (R.ECXN)
            v->SetAgroWithECXN(true);
        v->ParseFamilies();
        v->SetInUse(true);
        v->EvaluateAll();
        v->SetInUse(false);
        v->SetDirty(false);
        m_manager.reset(CreateViewManager(v));
        Manager.SetViewManagers(Manager.IndexOfProject(v), m_manager.get());
        return v;
    }
    template <class Form>
    Form *OpenKind(quint16 Kind)
    {
        auto *form = dynamic_cast<Form *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->resize(1200, 600);
            QApplication::setActiveWindow(m_main.get());
            m_area->setActiveSubWindow(form);
            Flush();
        }
        return form;
    }
    TKvorItem *Row(qint16 F, qint16 Group, qint16 Ident)
    {
        return dynamic_cast<TKvorItem *>(v->SearchObject(F, Group, Ident));
    }
    static Currency Kind(TKvorObject *Item, int I, int J)
    {
        Currency value;
        Item->GetData(value, I, J);
        return value;
    }
    // Sends a key with modifiers to the focused widget of the window's grid.
    template <class Form>
    void PressOnGrid(Form *F, int ARow, Qt::Key Key, Qt::KeyboardModifiers Mods = {})
    {
        QApplication::setActiveWindow(m_main.get());
        m_area->setActiveSubWindow(F);
        F->grItems->SetRow(ARow);
        F->grItems->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(FocusedIn(F->grItems), Key, Mods);
        Flush();
    }

    // Clicks the expand button of a grid row, as a user opens a tree.
    template <class Form>
    static void ClickExpandButton(Form *F, int ARow)
    {
        TQivDrawGrid *grid = F->grItems;
        const int level = F->RowReflector(ARow)->Level();
        const QRect cell = grid->CellRect(0, ARow);
        const int x = grid->Layout().IndicatorBoundary + level * 15 / 2 + 7;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        Flush();
    }

    TProjectManager Manager;
    TProject *v = nullptr;

private:
    QStringList m_saved[kFamilySetCount];
};
