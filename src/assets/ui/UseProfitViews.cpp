/*
 * Shows two trees of the plan's profit use as rows and limits what may be done with them.
 * Construction hooks UpdateRows to the form's update event, so each update clears the rows and
 * rebuilds them from the project. CheckMenus runs after construction and then for a given cell: it
 * lets the base class decide first and overrides the result, so its own rules must come last.
 */
#include "assets/ui/UseProfitViews.h"

#include "assets/PlanUseProfitFamily.h"
#include "core/ExportInfos.h"

#include <QAction>

using namespace Qt::StringLiterals;

TTPlanUseProfitForm::TTPlanUseProfitForm(TViewLink *AViewLink, quint16 AViewType)
    : TIoOneColForm(AViewLink, AViewType, u"Планируемое использование прибыли"_s)
{
    OnUpdate = [this](TPrimaryForm *) { UpdateRows(); };
}

void TTPlanUseProfitForm::FormCreate()
{
    SetFamilyNo(kPlanUseProfitFamilyNo);
    TIoOneColForm::FormCreate();
    SetExpandable(true);
    // The rows are those of the global list.
    for (QAction *a : {miRename, miInsert, miDelete}) {
        // Hiding is not enough: CheckMenus disables these three again after the base class has set
        // its states.
        a->setVisible(false);
        a->setEnabled(false);
    }
    // Data of a row or of a period may be copied and deleted.
    for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod})
        a->setVisible(true);
}

void TTPlanUseProfitForm::AfterConstruction()
{
    TIoOneColForm::AfterConstruction();
    CheckMenus(grItems->Col(), grItems->Row());
}

void TTPlanUseProfitForm::UpdateRows()
{
    TKvorHostObject *project = Project();
    RunInUpdate([&] {
        // Cleared before the project test, so a form without a project ends with no rows instead
        // of stale ones.
        ClearReflectors();
        if (!project)
            return;
        // Root 20 is listed before root 30; a root that is not found is skipped.
        for (qint16 ident : {qint16(20), qint16(30)})
            if (auto *root = dynamic_cast<TKvorItem *>(project->SearchObject(kPlanUseProfitFamilyNo, 96, ident)))
                ItemsToListX(root, 0);
    });
}

void TTPlanUseProfitForm::CheckMenus(int ACol, int ARow)
{
    TIoOneColForm::CheckMenus(ACol, ARow);
    for (QAction *a : {miRename, miInsert, miDelete})
        a->setEnabled(false);
    if (IsReadOnly()) {
        for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod})
            a->setEnabled(false);
        return;
    }
    if (TReflector *r = RowReflector(ARow)) {
        const bool editable = r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
        miCopyStr->setEnabled(editable);
        miDelStr->setEnabled(editable);
    }
    // Whole-period commands do not depend on the row, so they stay available on a row that cannot
    // be edited.
    miCopyPeriod->setEnabled(true);
    miDelPeriod->setEnabled(true);
}

void TTPlanUseProfitForm::FillExportParams(TExportInfoStruct &Info)
{
    TIoOneColForm::FillExportParams(Info);
    // The window has no root row of its own to export.
    Info.EIOnFillFixed = nullptr;
    Info.EIBodyDelta2 = 0;
}
