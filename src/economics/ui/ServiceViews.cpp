/*
 * Drives two grid windows of a service plan, one for planned revenue and one for planned costs.
 * Each window looks up its root item in the project, and AddItem wraps an item in a reflector that
 * serves as its grid row; the menu and button handlers go back from the current row to that item.
 * Revenue commands write to the item first and then either recalculate the project or, when no
 * figures depend on the change, just refresh the other windows. The cost window mostly narrows its
 * base class by group and ident numbers and by entity type, so the same row can behave differently
 * in an etSERVICE and an etOTHER project.
 */
#include "economics/ui/ServiceViews.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "economics/EcoConsts.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/ui/GainServiceDlgs.h"
#include "economics/ui/ServiceMatResViews.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The revenue window's family and its recalculation calls must agree on this number.
constexpr qint16 kServiceFamily = 20;

// Takes a project as well as an item, and answers false for null, so callers may pass the result
// of a failed lookup.
bool ServiceVariant(TKvorObject *Object)
{
    return Object && Object->GetEntType() == etSERVICE;
}

} // namespace

// ---- the service revenue window ----------------------------------------------------------------

TIOPlanServiceGainForm::TIOPlanServiceGainForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOShowUnitForm(AViewLink, AViewType, u"Планируемая выручка от реализации услуг"_s)
{
    SetFamilyNo(kServiceFamily);
    sbCustomers = AddPanelButton(pnButtons, "sbCustomers", u"П"_s, u"Планирование выручки по потребителям"_s);
    connect(sbCustomers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomersClick(); }); });
    sbEditZ->setVisible(false);
    sbEditZ->setEnabled(false);
    miRename->setText(u"Изменение характеристик ..."_s);
    miRename->setToolTip(u"Изменение характеристик услуги (название, единица измерения и т.п.)"_s);
    miInsert->setText(u"Добавление вида услуг ..."_s);
    miDelete->setText(u"Удаление вида услуг ..."_s);
    miCanSum = AddMenuAction(u"Сложение по количественному показателю"_s, QKeySequence(),
                             [this] { miCanSumClick(); });
    miCanSum->setObjectName(u"miCanSum"_s);
    miCanSum->setCheckable(true);
    miCanSum->setEnabled(false);
    miGroupSum = AddMenuAction(u"Однородная группа услуг"_s, QKeySequence(), [this] { miGroupSumClick(); });
    miGroupSum->setObjectName(u"miGroupSum"_s);
    miGroupSum->setCheckable(true);
    miGroupSum->setVisible(false);
    miGroupSum->setEnabled(false);
    // The options are changed in a local copy, so row dragging is on only once the copy is set
    // back.
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) {
        RunCommand([&] { MoveRowByDragging(F, T, TDragRule::LeafAcrossParents, 1); });
    };
}

// Null when the grid row has no reflector; callers either assert on it or return.
TKvorItem *TIOPlanServiceGainForm::CurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    return r ? r->Item() : nullptr;
}

// May be called again: the family and FRootSt are set anew, while an existing root reflector is
// kept. A project without a gain item stops at the assertion.
void TIOPlanServiceGainForm::CreateRootReflector()
{
    SetFamilyNo(kServiceFamily);
    TKvorHostObject *project = Project();
    auto *root = project ? dynamic_cast<TKvorItem *>(project->GetGainItem()) : nullptr;
    KVOR_ASSERT(root, "TIOPlanServiceGainForm.CreateRootReflector");
    FRootSt = root;
    if (!FRootReflector)
        FRootReflector = new TPlanEcoReflector(root, this);
}

int TIOPlanServiceGainForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOPlanServiceGainForm.AddItem");
    return AddReflector(new TServiceReflector(AItem, this));
}

void TIOPlanServiceGainForm::UpdateRowButtons(int ARow)
{
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // Only a leaf has customers to plan; a row with children, or no item at all, turns the button
    // off.
    sbCustomers->setEnabled(item && item->GetCount() == 0);
}

void TIOPlanServiceGainForm::sbCustomersClick()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOPlanServiceGainForm.sbCustomersClick");
    // The cast to TKvorObject comes before the integer one, because the address of a base part can
    // differ from that of the whole object. The receiver has to turn the number back into the same
    // base type.
    ViewLink()->Perform(VmOpenZoomView, kServiceCustomersView, intptr_t(static_cast<TKvorObject *>(item)));
}

void TIOPlanServiceGainForm::RenameCurrentItem()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "RenameCurrentItem");
    if (!KvorRenameGainItem(item))
        return;
    // A rename by itself changes no figures, so the project is recalculated only if the parent is
    // marked modified after the dialog; otherwise the other windows just redraw.
    if (TKvorItem *parent = item->GetParent(); parent && parent->GetModified())
        ViewLink()->RecalcProject(kServiceFamily, 1, Project()->GetRange());
    else
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

// Creates the item in the family, fills it from the record in P and hangs it under the parent. A
// null P, or a record of another type, falls back to the bare defaults.
TKvorItem *TIOPlanServiceGainForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(AFamily && parent, "TIOPlanServiceGainForm.BuildNewItem");
    auto *item = dynamic_cast<TKvorItem *>(AFamily->CreateNewKvorObject(u"TPlanServiceItem"_s));
    KVOR_ASSERT(item, "TIOPlanServiceGainForm.BuildNewItem");
    TProductItemCreateStruct bare;
    KvorInitProductItemCreateStruct(&bare);
    auto *record = P ? CreateStructAs<TProductItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : &bare;
    if (!record)
        record = &bare;
    // From here on the flags, parent numbers, group and ident are overwritten, so whatever the
    // dialog or the neighbouring row left in them does not count. The ident is the family's next
    // free user number in the parent's group.
    record->ItemFlags = TEcoFlags{efHASNATDATA};
    record->ItemParentGroupNo = parent->GetGroupNo();
    record->ItemParentIdentNo = parent->GetIdentNo();
    record->ItemGroupNo = parent->GetGroupNo();
    auto *family = dynamic_cast<TFamily *>(AFamily);
    record->ItemIdentNo = family ? family->GetNextUserIdent(parent->GetGroupNo()) : qint16(0);
    item->CreateParam(static_cast<TKvorCreateStruct *>(record));
    item->SetParent(parent);
    // Comes last, so the new item ends unmodified whatever the calls above did to the mark.
    item->SetModified(false);
    return item;
}

// Adds a service next to the current row. One record passes through the current item's AskParam,
// the dialog and BuildNewItem, and cancelling the dialog leaves the plan as it was. Neither
// callback is used.
void TIOPlanServiceGainForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TKvorItem *current = CurrentItem();
    KVOR_ASSERT(current, "TIOPlanServiceGainForm.InsertNewItem");
    TKvorItem *parent = GetItemParent(current);
    TKvorItem *own = current->GetParent();
    TProductItemCreateStruct record;
    KvorInitProductItemCreateStruct(&record);
    current->AskParam(static_cast<TKvorCreateStruct *>(&record));
    // Taken before the insertion, while the list of children is still the old one.
    const int index = own ? own->IndexOf(current) : -1;
    if (!KvorInsertGainItem(&record, parent))
        return;
    TKvorHostObject *family = current->DoGetFamily();
    KVOR_ASSERT(family, "TIOPlanServiceGainForm.InsertNewItem");
    TKvorItem *item = BuildNewItem(family, parent, &record);
    KVOR_ASSERT(item, "TIOPlanServiceGainForm.InsertNewItem");
    item->Init(nullptr);
    // Places the new item right after the current one if both share a parent. With the current row
    // at 1 among four children and the new item appended at 4, it moves to 2; with the current row
    // at 3 it already stands right.
    if (parent == own && index >= 0) {
        const int at = parent->IndexOf(item);
        if (at >= 0 && at != index + 1)
            parent->Move(at, std::min(index + 1, parent->GetCount() - 1));
    }
    // The first child turns a leaf into a group, so the parent's own figures must be worked out
    // again; the mark leads into the recalculation below.
    if (parent->GetCount() == 1)
        parent->SetModified(true);
    if (parent->GetModified())
        ViewLink()->RecalcProject(kServiceFamily, 1, Project()->GetRange());
    else
        Project()->SetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    // A collapsed parent has no row for the new item, so it is expanded and the view rebuilt
    // before the item is made current.
    if (parent != FRootSt && !parent->GetExpandedIn(ViewType())) {
        parent->SetExpandedIn(ViewType(), true);
        InitView();
    }
    SetCurrentRow(item);
}

void TIOPlanServiceGainForm::CheckMenus(int ACol, int ARow)
{
    TIOShowUnitForm::CheckMenus(ACol, ARow);
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miDelete})
            a->setEnabled(false);
    } else {
        miDelete->setEnabled(ReflexCount() > 1);
    }
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    const bool group = item && item->GetCount() > 0;
    // The command exists only on rows with children, and its check mark mirrors the group's
    // efHASNATDATA flag.
    miGroupSum->setVisible(group);
    miGroupSum->setEnabled(group && item->CanNatSum());
    miGroupSum->setChecked(group && item->EcoFlagSet(efHASNATDATA));
    miCanSum->setEnabled(FRootSt && FRootSt->CanNatSum());
    miCanSum->setChecked(FRootSt && FRootSt->EcoFlagSet(efHASNATDATA));
}

void TIOPlanServiceGainForm::miCanSumClick()
{
    if (!FRootSt)
        return;
    // The new state comes from the item's flag, not from the checkable action, whose own mark may
    // already have flipped on the click.
    const bool on = !FRootSt->EcoFlagSet(efHASNATDATA);
    miCanSum->setChecked(on);
    FRootSt->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    FRootSt->Init(nullptr);
    // The flag, Init and the modified mark must all be in place before the recalculation reads the
    // item.
    FRootSt->SetModified(true);
    ViewLink()->RecalcProject(kServiceFamily, 0, Project()->GetRange());
}

void TIOPlanServiceGainForm::miGroupSumClick()
{
    TKvorItem *item = CurrentItem();
    // A leaf has no quantities of children to add up, so the command does nothing there.
    if (!item || item->GetCount() == 0)
        return;
    const bool on = !item->EcoFlagSet(efHASNATDATA);
    miGroupSum->setChecked(on);
    item->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    item->Init(nullptr);
    item->SetModified(true);
    ViewLink()->RecalcProject(kServiceFamily, 1, Project()->GetRange());
}

// ---- the service costs window ------------------------------------------------------------------

int TServExpenseReflector::ConvertIndex(int)
{
    TKvorItem *item = GetItem();
    if (item && item->GetEntType() == etOTHER && item->GetParentIdentNo() == 91)
        return 44;
    return 0;
}

bool TServExpenseReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    // Ident 7 stays closed even when it has children.
    if (!item || item->GetCount() == 0 || item->GetIdentNo() == 7)
        return false;
    // The materials for services have a window of their own.
    return !(ServiceVariant(item) && item->GetIdentNo() == 91);
}

bool TServExpenseReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    // Adds to the base class's refusals and never lifts one.
    return TPlanEcoReflector::GetNoEdit() || (item && (item->EcoFlagSet(efSUBSUBTOTAL) || item->EcoFlagSet(efTAX)));
}

TIOServExpensesForm::TIOServExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanExpensesForm(AViewLink, AViewType, u"Планируемые затраты на оказание услуг"_s)
{
    SetFamilyNo(eco::kPlanExpensesFamily);
}

void TIOServExpensesForm::FormCreate()
{
    if (TKvorHostObject *project = Project(); project && project->GetEntType() == etOTHER)
        setWindowTitle(u"Планируемые затраты"_s);
    SetFamilyNo(eco::kPlanExpensesFamily);
    TIOPlanExpensesForm::FormCreate();
    // Done after the base FormCreate, so nothing that step sets on the action outlasts it.
    actIndirectCosts->setVisible(false);
    actIndirectCosts->setEnabled(false);
}

void TIOServExpensesForm::CreateRootReflector()
{
    SetFamilyNo(eco::kPlanExpensesFamily);
    TKvorHostObject *project = Project();
    auto *root = project ? dynamic_cast<TKvorItem *>(project->SearchObject(eco::kPlanExpensesFamily, 6, 0)) : nullptr;
    KVOR_ASSERT(root, "CreateRootReflector");
    FRootSt = root;
    if (!FRootReflector) {
        FRootReflector = new TServExpenseReflector(root, this);
        if (ServiceVariant(project))
            FRootReflector->SetName(u"Себестоимость оказанных услуг"_s);
    }
}

int TIOServExpensesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOServExpensesForm.AddItem");
    auto *r = new TServExpenseReflector(AItem, this);
    // The caption goes to the reflector, so the item keeps its own name.
    if (AItem->GetGroupNo() == 2 && AItem->GetIdentNo() == 7)
        r->SetName(u"Затраты на оплату труда основного персонала"_s);
    else if (AItem->GetGroupNo() == 4 && AItem->GetIdentNo() == 33)
        r->SetName(u"Затраты на оплату труда ВП и АУП"_s);
    return AddReflector(r);
}

// The class of a new row depends on its parent: TVarExpenseItem under (2, 51) of a service,
// TSimplePlanMatExpenseItem under (2, 91) of an etOTHER project, TOneDataCostItem elsewhere and
// for a null parent.
void TIOServExpensesForm::GetItemClassName(TKvorItem *AParent, QString &Name)
{
    Name = u"TOneDataCostItem"_s;
    if (!AParent)
        return;
    if (ServiceVariant(AParent) && AParent->GetGroupNo() == 2 && AParent->GetIdentNo() == 51)
        Name = u"TVarExpenseItem"_s;
    else if (AParent->GetEntType() == etOTHER && AParent->GetGroupNo() == 2 && AParent->GetIdentNo() == 91)
        Name = u"TSimplePlanMatExpenseItem"_s;
}

// Goes by the parent's ident alone: a child of 91 gets efONLYCOST and efSUB, a child of 51 gets
// efONLYCOST and efHASNDS.
void TIOServExpensesForm::InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags)
{
    Flags = TEcoFlags{efONLYCOST};
    if (AParent && AParent->GetIdentNo() == 91)
        Flags.Include(efSUB);
    else if (AParent && AParent->GetIdentNo() == 51)
        Flags.Include(efHASNDS);
}

void TIOServExpensesForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanExpensesForm::CheckMenus(ACol, ARow);
    if (IsReadOnly()) {
        miGroupRename->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    const qint16 group = item->GetGroupNo(), ident = item->GetIdentNo(), parentIdent = item->GetParentIdentNo();
    // True for row 51 of group 2 and for the rows directly below it.
    const bool labour51 = group == 2 && (ident == 51 || parentIdent == 51);
    miGroupRename->setVisible(ServiceVariant(item) && labour51);
    miGroupRename->setEnabled(ServiceVariant(item) && labour51);
    // The first matching case wins, so order matters: in an etOTHER project (2, 91) allows
    // insertion here, while in a service the same row falls through to the last branch and refuses
    // it. Rows outside groups 2 and 4 mostly keep the base class's answer.
    if (group == 4 || labour51 || (item->GetEntType() == etOTHER && (ident == 91 || parentIdent == 91)))
        miInsert->setEnabled(true);
    else if (group == 2 && ident == 0) {
        // The root of group 2 takes no new rows; insertion stays as the base left it only while a
        // deleted child is there to bring back.
        bool deletedChild = false;
        for (int i = 0; i < item->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(item->GetItems(i)); child && child->GetDeleted())
                deletedChild = true;
        if (!deletedChild)
            miInsert->setEnabled(false);
    } else if (group == 2) {
        miInsert->setEnabled(false);
    }
}
