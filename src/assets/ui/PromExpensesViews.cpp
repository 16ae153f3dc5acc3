/*
 * Shows the costs of production and sales as a tree under object (21, 6, 0). Each cost item is
 * wrapped in a TExpenseReflector, which decides whether the row opens and how its name is painted.
 * New rows take their class and group from the parent's group and ident, and so does the rename
 * command in the menu.
 */
#include "assets/ui/PromExpensesViews.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/ViewKinds.h"
#include "views/ReflexForms.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Rows the model fills whole: they never open.
constexpr quint32 kClosedRowFlag = 0x2000;

} // namespace

bool TExpenseReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    if (!item || !TPlanEcoReflector::CanBeExpanded())
        return false;
    const qint16 group = item->GetGroupNo();
    const qint16 ident = item->GetIdentNo();
    // Group 2 is settled here, before the flag test: (2, 51) may open even if it carries
    // kClosedRowFlag, and other idents of the group stay closed.
    if (group == 2)
        return ident == 51;
    if (group == 4 && ident == 41)
        return false;
    return !item->FlagSet(kClosedRowFlag);
}

void TExpenseReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    TKvorItem *item = GetItem();
    if (I >= 0 || !Canvas || !item || item->GetGroupNo() != 2 || item->GetParentIdentNo() != 51 ||
        item->GetInTotal() >= meINTOTAL)
        return;
    // The font is copied from the canvas, so what the inherited call chose is kept and only the
    // underline is added. It is still set when the method returns.
    QFont font = Canvas->font();
    font.setUnderline(true);
    Canvas->setFont(font);
}

TIOPromExpensesForm::TIOPromExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanExpensesForm(AViewLink, AViewType)
{
    actNorm->setToolTip(u"Расход прочих переменных затрат по видам продукции"_s);
}

void TIOPromExpensesForm::CreateRootReflector()
{
    SetFamilyNo(21);
    TKvorHostObject *project = Project();
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->SearchObject(21, 6, 0)) : nullptr;
    KVOR_ASSERT(FRootSt, "CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TPlanEcoReflector(FRootSt, this, u"Затраты на производство и реализацию, всего"_s);
}

int TIOPromExpensesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOPromExpensesForm.AddItem");
    // Only (2, 7) and (4, 33) are given a caption of their own here.
    if (AItem->GetGroupNo() == 2 && AItem->GetIdentNo() == 7)
        return AddReflector(new TExpenseReflector(AItem, this, u"Затраты на оплату труда работников основного производства"_s));
    if (AItem->GetGroupNo() == 4 && AItem->GetIdentNo() == 33)
        return AddReflector(new TExpenseReflector(AItem, this, u"Затраты на оплату труда ВР и АУП"_s));
    return AddReflector(new TExpenseReflector(AItem, this));
}

TKvorItem *TIOPromExpensesForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    auto *family = dynamic_cast<TFamily *>(AFamily);
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    if (!family || !parent)
        return nullptr;
    const qint16 group = parent->GetGroupNo();
    const qint16 ident = parent->GetIdentNo();
    const QString className = group == 4 && ident == 32   ? u"TCommercialItem"_s
                              : group == 2 && ident == 51 ? u"TVarExpenseItem"_s
                                                          : u"TExpensesItem"_s;
    auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(className));
    if (!row)
        return nullptr;
    // A create structure fills the row through CreateParam. Without one, the group, flags and help
    // context are derived from the parent.
    if (P) {
        row->CreateParam(static_cast<TKvorCreateStruct *>(P));
    } else {
        row->SetGroupNo(group);
        TEcoFlags flags;
        InitCreateStruct(parent, flags);
        row->SetEcoFlags(flags, true);
        row->SetHelpContext(parent->GetHelpContext());
    }
    // The parent numbers are set in both cases, so they replace any that came with P.
    row->SetParentGroupNo(group);
    row->SetParentIdentNo(ident);
    // The row must be attached before the count test below, where a count of 1 means that the new
    // row is the parent's only child.
    row->SetParent(parent);
    // The ident is asked for by group, so the row's group has to be settled by now.
    row->SetIdentNo(family->GetNextUserIdent(row->GetGroupNo()));
    // A group's own data go to its first row.
    if (group == 4 && parent->GetCount() == 1)
        parent->MoveData(row);
    return row;
}

void TIOPromExpensesForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanExpensesForm::CheckMenus(ACol, ARow);
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    const bool group = item && item->GetGroupNo() == 2 &&
                       (item->GetIdentNo() == 51 || item->GetParentIdentNo() == 51);
    // In a read-only window the command stays visible but disabled.
    miGroupRename->setVisible(group);
    miGroupRename->setEnabled(group && !IsReadOnly());
}
