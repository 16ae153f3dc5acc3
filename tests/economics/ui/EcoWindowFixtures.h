#pragma once
// Windows over a test variant as the program shows them: the variant
// linked, evaluated and clean, its view manager in its entry of the project
// manager, which frees the variant with the manager at the end.
//
//   Attach(plan->v);                                   // after the rows are made
//   auto *form = OpenView<MyForm>(kMyView);            // made, shown, posted events delivered
//   QPoint cell = CellOf(form, row, 2, 0);             // period 2, sub-column 0

#include "common/ProjectFixtures.h"
#include "shell/ProjectManagers.h"
#include "shell/Projects.h"
#include "views/ViewTestSupport.h"

#include <QPoint>

#include <memory>

class EcoWindowFixture : public ViewFixture
{
protected:
    void TearDown() override
    {
        Detach();
        ViewFixture::TearDown();
    }
    void Attach(TestVariant &V)
    {
        Detach();
        TProject *project = V.Project;
        project->ParseFamilies();
        project->SetInUse(true);
        project->EvaluateAll();
        project->SetInUse(false);
        project->SetDirty(false);
        m_manager.reset(CreateViewManager(project));
        V.Manager->SetViewManagers(V.Manager->IndexOfProject(project), m_manager.get());
        m_attached = &V;
    }
    // The view manager frees the variant.
    void Detach()
    {
        if (!m_manager)
            return;
        m_attached->Manager->SetViewManagers(m_attached->Manager->IndexOfProject(m_attached->Project), nullptr);
        m_manager.reset();
        m_attached->Project = nullptr;
        m_attached = nullptr;
    }
    // A window of class Form made on the attached variant and shown.
    template <class Form>
    Form *OpenView(quint16 Kind)
    {
        auto *form = MakeView<Form>(m_manager.get(), Kind);
        form->resize(1200, 500);
        form->show();
        Flush();
        return form;
    }
    // The grid cell of Item in sub-column S of period P; (-1, -1) when not shown.
    template <class Form>
    static QPoint CellOf(Form *F, TKvorItem *Item, int P, int S)
    {
        QPoint cell(-1, -1);
        for (int k = 0; k < F->ReflexCount(); ++k)
            if (F->Reflectors(k)->Item() == Item)
                cell.setY(F->grItems->FixedRows() + k);
        for (int col = F->grItems->FixedCols(); col < F->grItems->ColCount(); ++col)
            if (F->GetDateIndex(col) == P && F->GetSubColumn(col) == S) {
                cell.setX(col);
                break;
            }
        return cell;
    }

    std::unique_ptr<TViewManager> m_manager;

private:
    TestVariant *m_attached = nullptr;
};
