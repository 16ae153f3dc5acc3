/*
 * Binds a revenue window to the plan's revenue family. The root row is looked up in the project,
 * and AddItem wraps each item in a reflector. The menu overrides run after the inherited steps, so
 * their settings stand last.
 */
#include "assets/ui/PlanGainViews.h"

#include "assets/PlanGainFamily.h"
#include "core/Exceptions.h"

#include <QAction>

using namespace Qt::StringLiterals;

TPlanOtherGainForm::TPlanOtherGainForm(TViewLink *AViewLink, quint16 AViewType)
    : TIoSimpleGainForm(AViewLink, AViewType, u"Планируемая выручка от реализации"_s)
{
}

void TPlanOtherGainForm::FormCreate()
{
    // The family number is set before the inherited FormCreate, so the base set-up already finds
    // it.
    SetFamilyNo(kPlanGainFamilyNo);
    TIoSimpleGainForm::FormCreate();
    // Planning in indices has no meaning for this revenue.
    miPlanIndex->setVisible(false);
    miM12->setVisible(false);
}

void TPlanOtherGainForm::CreateRootReflector()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    auto *root = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kPlanGainFamilyNo, 1, 0)) : nullptr;
    KVOR_ASSERT(root, "TPlanOtherGainForm.CreateRootReflector");
    FRootItem = root;
    // The reflector is made once and kept on later calls, which renew FRootItem.
    if (!FRootReflector)
        FRootReflector = new TPlanEcoReflector(root, this, u"Чистая выручка"_s);
}

int TPlanOtherGainForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TPlanOtherGainForm.AddItem");
    return AddReflector(new TPlanOtherGainReflector(AItem, this));
}

void TPlanOtherGainForm::CheckMenus(int ACol, int ARow)
{
    TIoSimpleGainForm::CheckMenus(ACol, ARow);
    if (IsReadOnly())
        return;
    miDelStr->setVisible(true);
    miDelStr->setEnabled(true);
}
