/*
 * Ties the labour windows to their data: two of them set a family number before the inherited
 * FormCreate runs, and the third chooses the class name for new rows.
 */
#include "assets/ui/PlanSalaryViews.h"

#include "core/KvorHostObjects.h"
#include "core/ViewKinds.h"
#include "views/ReflexForms.h"
#include "views/ViewRegistry.h"

using namespace Qt::StringLiterals;

TIOPlanSalaryForm::TIOPlanSalaryForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPromSalaryForm(AViewLink, AViewType, u"Планирование трудовых ресурсов"_s)
{
}

void TIOPlanSalaryForm::GetItemClassName(TKvorItem *AParent, QString &Name)
{
    if (AParent && AParent->GetGroupNo() == 2) {
        Name = u"TVarExpenseItem"_s;
        return;
    }
    // Without a project the type is etNONE, so the name becomes TCostItem.
    const TCalcType kind = Project() ? Project()->GetEntType() : etNONE;
    Name = kind == etPRODUCTION || kind == etAGRO ? u"TExpensesItem"_s : u"TCostItem"_s;
}

void TPlanSalaryForOtherForm::FormCreate()
{
    SetFamilyNo(21);
    TOtherPlanSalaryForm::FormCreate();
}

void TTradeSalaryForm::FormCreate()
{
    SetFamilyNo(36);
    TOtherPlanSalaryForm::FormCreate();
}
