/*
 * Shows one payables tree of the project in an opening-debt window. The root object is looked up
 * in the project and the rows are listed from it. An edit recalculates the project from the edited
 * period to the end of its range, and then goes on to the base class.
 */
#include "assets/ui/DebtsViews.h"

#include "assets/OperationFamilies.h"
#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

TCrdReturnForm::TCrdReturnForm(TViewLink *AViewLink, quint16 AViewType)
    : TCustomDebtsForm(AViewLink, AViewType,
                       u" Погашение кредиторской задолженности, возникшей на начало планирования"_s)
{
    sbDebts->setText(u"К"_s);
    sbDebts->setToolTip(u"Кредиторы"_s);
}

void TCrdReturnForm::FormCreate()
{
    SetFamilyNo(kCrdReturnFamilyNo);
    TCustomDebtsForm::FormCreate();
    SetLimit(246);
    OnGetXLCaption = [](TPrimaryForm *, QString &Value) { Value = u"Погашение_КЗ_начало"_s; };
}

void TCrdReturnForm::CreateRootReflector()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // A missing view link, a missing project and an object that is no TKvorItem all give a null
    // root, which the assertion reports.
    FRoot = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kCrdReturnFamilyNo, 48, 0)) : nullptr;
    KVOR_ASSERT(FRoot, "TCrdReturnForm.CreateRootReflector");
}

void TCrdReturnForm::FillDebtRows()
{
    if (FRoot)
        ItemsToList(FRoot);
}

intptr_t TCrdReturnForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    // The sections that read the debts follow an edit.
    if (R && ViewLink() && Project())
        ViewLink()->RecalcProject(kCrdReturnFamilyNo, AFrom, Project()->GetRange());
    return TCustomDebtsForm::ItemChanged(R, AFrom, ATo);
}
