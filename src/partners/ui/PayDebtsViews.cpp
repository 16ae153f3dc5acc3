/*
 * Shows the receivables a plan starts with and passes edits of their repayment on to the rest of
 * the calculation. CreateRootReflector looks up the rows and holds them in references, and
 * FillDebtRows puts them into the grid, so the lookup has to come first. ItemChanged recalculates
 * the project from the first edited period to the end of its range before the base form handles
 * the edit.
 */
#include "partners/ui/PayDebtsViews.h"

#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/ViewKinds.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kDebtsFamily = 32;

// Gives null without a project, and also when the object found is not a TKvorItem.
TKvorItem *DebtRow(TKvorHostObject *Project, qint16 Group, qint16 Ident)
{
    return Project ? dynamic_cast<TKvorItem *>(Project->SearchObject(kDebtsFamily, Group, Ident)) : nullptr;
}

} // namespace

TPayDebtsForm::TPayDebtsForm(TViewLink *AViewLink, quint16 AViewType)
    : TCustomDebtsForm(AViewLink, AViewType, u"Погашение дебиторской задолженности, возникшей на начало планирования"_s)
{
}

void TPayDebtsForm::FormCreate()
{
    SetFamilyNo(kDebtsFamily);
    TCustomDebtsForm::FormCreate();
    SetLimit(236);
    OnGetXLCaption = [](TPrimaryForm *, QString &Value) { Value = u"Погашение_ДЗ_начало"_s; };
}

quint16 TPayDebtsForm::DebtsViewKind()
{
    return VkDebitors;
}

void TPayDebtsForm::CreateRootReflector()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    FLongDebt = DebtRow(project, 24, 100);
    FShortDebt = DebtRow(project, 24, 200);
    KVOR_ASSERT(FLongDebt && FShortDebt, "TPayDebtsForm.CreateRootReflector");
    // This row is optional and so stays outside the assertion; without it FillDebtRows stops after
    // the two required rows.
    FBudget = DebtRow(project, 48, 10);
}

void TPayDebtsForm::FillDebtRows()
{
    if (!FLongDebt || !FShortDebt)
        return;
    ItemsToList(FLongDebt);
    ItemsToList(FShortDebt);
    if (!FBudget)
        return;
    TReflector *budget = ItemsToList(FBudget);
    if (!budget)
        return;
    // The alias is set on the reflector only, so the item keeps its own name.
    switch (FBudget->GetEntType()) {
    case etPRODUCTION:
    case etAGRO: budget->SetAlias(FBudget->GetName() + u" за ресурсы для продукции"_s); break;
    case etTRADE: budget->SetAlias(FBudget->GetName() + u" по товарам"_s); break;
    default: break;
    }
}

intptr_t TPayDebtsForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    // The sections that read the debts follow an edit.
    if (R && ViewLink() && Project())
        ViewLink()->RecalcProject(kDebtsFamily, AFrom, Project()->GetRange());
    return TCustomDebtsForm::ItemChanged(R, AFrom, ATo);
}
