/*
 * Shows expense rows in a one-column window with commands to insert, rename, open the norms and
 * tune indirect costs; a plan window derived from it adds row moving and the renaming of a group.
 * UpdateItemList builds the grid from the first two children of the root row, and the commands act
 * on the item behind the current grid row. In a plan, rows outside group 2 are inserted and
 * renamed here, while other cases go to the base class. CheckMenus and the selection hook keep the
 * commands in step with the current row. Changes are passed on through the view link, so that
 * other views and the calculation follow.
 */
#include "economics/ui/ExpensesViews.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/CostItems.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/ui/ExpenseDlgs.h"
#include "economics/ui/IndirectCostsTuning.h"
#include "economics/ui/MatResourceDlgs.h"
#include "views/Reflectors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLayout>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {


bool IsProductionOrAgro(TCalcType Type)
{
    return Type == etPRODUCTION || Type == etAGRO;
}

// GetItemParent steps over these rows to the row above them, and CheckMenus bars their renaming
// outside production and agricultural projects.
bool TakesNoChildren(qint16 Ident)
{
    return Ident == 12 || Ident == 35 || Ident == 55;
}

// Adds column 0 over periods 1 to the range, both ends included; a range of 0 gives a zero sum.
Currency SumOverRange(TKvorItem *Item)
{
    Currency sum;
    for (int t = 1; t <= Item->GetRange(); ++t) {
        Currency v;
        Item->GetData(v, t, 0);
        sum += v;
    }
    return sum;
}

} // namespace

TIOExpensesForm::TIOExpensesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIoOneColForm(AViewLink, AViewType, DesignCaption.isEmpty() ? u"IOCanInsertForm"_s : DesignCaption)
{
    // The header row shows the root row.
    if (grItems->RowCount() < 2)
        grItems->SetRowCount(2);
    grItems->SetFixedRows(1);

    actNorm = AddMenuAction(u"Нормы расхода для прочих затрат"_s, QKeySequence(), [this] { actNormExecute(); });
    actNorm->setObjectName(u"actNorm"_s);
    actNorm->setToolTip(u"Расход прочих переменных затрат по видам работ, услуг "_s);
    miRename->setText(u"Изменение характеристик статьи ..."_s);
    actIndirectCosts = AddMenuAction(u"Настройка распределения косвенных затрат..."_s, QKeySequence(),
                                     [this] { actIndirectCostsExecute(); });
    actIndirectCosts->setObjectName(u"actIndirectCosts"_s);
    actIndirectCosts->setToolTip(u"Настройка распределения косвенных затрат"_s);
    miN2 = AddMenuSeparator();
    miPlanIndex = AddMenuAction(u"Планирование в индексах"_s, QKeySequence(Qt::CTRL | Qt::Key_I), [] {});
    miPlanIndex->setEnabled(false);

    // A layout made with the panel as its parent installs itself there and belongs to it, so the
    // pointer need not be kept; a panel that already has a layout keeps that one.
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    btnIndirectCostsTuning = AddPanelButton(pnButtons, "btnIndirectCostsTuning", u"К"_s, QString());
    SetPanelButtonAction(btnIndirectCostsTuning, actIndirectCosts);
    sbNormative = AddPanelButton(pnButtons, "sbNormative", u"Н"_s, QString());
    SetPanelButtonAction(sbNormative, actNorm);

    // The buttons follow the current row.
    auto previous = grItems->OnSelectionChanged;
    // The earlier handler is captured by value and runs first, so hooking in here adds to the
    // behaviour of the base form instead of replacing it.
    grItems->OnSelectionChanged = [this, previous](TQivCustomGrid *Sender, int ACol, int ARow) {
        if (previous)
            previous(Sender, ACol, ARow);
        // Nothing is refreshed while the window closes, since the updates read the current row and
        // the project.
        if (!ViewState().Contains(vsCLOSING))
            RunCommand([this] {
                actNormUpdate();
                actIndirectCostsUpdate();
            });
    };
}

void TIOExpensesForm::AfterConstruction()
{
    TIoOneColForm::AfterConstruction();
    // The first menu state is set here because the selection hook acts only on a move. In a
    // constructor, a virtual call would not reach the overrides of a derived form.
    CheckMenus(grItems->Col(), grItems->Row());
}

void TIOExpensesForm::FormCreate()
{
    TIoOneColForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    miPlanIndex->setVisible(false);
    miN2->setVisible(false);
    OnValidateReflectorData = nullptr;
    // Visibility is settled once from the project type and read-only state; actIndirectCostsUpdate
    // changes only whether the action is enabled.
    actIndirectCosts->setVisible(!IsReadOnly() && IsProductionOrAgro(EntType()));
    // Looked up at the first tuning in actIndirectCostsExecute and kept from then on.
    FGainSt = nullptr;
}

// Gives null when the grid row has no reflector behind it, so callers have to test the result.
TKvorItem *TIOExpensesForm::CurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    return r ? r->Item() : nullptr;
}

// Without a project the answer is etNONE, which fails the tests for production and agricultural
// projects.
TCalcType TIOExpensesForm::EntType()
{
    TKvorHostObject *project = Project();
    return project ? project->GetEntType() : etNONE;
}

// ---- rows --------------------------------------------------------------------------------------------

void TIOExpensesForm::UpdateItemList()
{
    KVOR_ASSERT(FRootSt, "TIOExpensesForm.UpdateItemList");
    // In report mode every section and row is opened, whatever its expanded state in this view.
    const bool all = UserReportMode();
    BeginUpdate();
    try {
        ClearReflectors();
        for (int k = 0; k < 2 && k < FRootSt->GetCount(); ++k) {
            auto *section = dynamic_cast<TKvorItem *>(FRootSt->GetItems(k));
            KVOR_ASSERT(section, "TIOExpensesForm.UpdateItemList");
            AddItem(section);
            // A collapsed section shows only its own line. One that cannot be expanded at all
            // still lists its rows.
            if (!all && section->CanBeExpanded() && !section->GetExpandedIn(ViewType()))
                continue;
            for (int i = 0; i < section->GetCount(); ++i) {
                auto *row = dynamic_cast<TKvorItem *>(section->GetItems(i));
                if (!row || row->EcoFlagSet(efDELETED))
                    continue;
                AddItem(row);
                if (all || (row->CanBeExpanded() && row->GetExpandedIn(ViewType())))
                    ItemsToList(static_cast<TKvorHostObject *>(row), TEcoFlags());
            }
        }
    } catch (...) {
        // EndUpdate is called on this path too, so a failure halfway does not leave the form stuck
        // in its updating state.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TKvorItem *TIOExpensesForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOExpensesForm.GetItemParent");
    TKvorItem *parent = AItem;
    // A nested row passes the insertion to its parent, as do salary and tax rows; other rows take
    // the new row beneath themselves. A row with ident 55 whose parent has ident 0 first picks
    // itself, and the next step then moves on to that parent.
    if ((AItem->GetParentIdentNo() != 0 && AItem->GetParentGroupNo() != 6) || AItem->EcoFlagSet(efSALARY) ||
        AItem->EcoFlagSet(efTAX))
        parent = AItem->GetParent();
    // Depreciation, taxes and leasing take no rows of their own: the row above them does.
    if (parent && TakesNoChildren(parent->GetIdentNo()))
        parent = parent->GetParent();
    return parent;
}

void TIOExpensesForm::InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags)
{
    // Overwrites whatever the caller's set held; the caller joins the result with the flags chosen
    // in the dialog.
    Flags = TEcoFlags{efONLYCOST};
    if (AParent && AParent->GetIdentNo() == 51)
        Flags.Include(efHASNDS);
}

void TIOExpensesForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOExpensesForm.InsertNewItem");
    // Reported projects, and group 2 further down, are left to the insertion of the base class.
    if (project->GetIsFact()) {
        TIoOneColForm::InsertNewItem(AOnGetName, AOnGetParent);
        return;
    }
    TKvorItem *current = CurrentItem();
    if (!current)
        return;
    if (current->GetGroupNo() == 2) {
        TIoOneColForm::InsertNewItem(AOnGetName, AOnGetParent);
        return;
    }
    TKvorItem *parent = GetItemParent(current);
    KVOR_ASSERT(parent, "TIOExpensesForm.InsertNewItem");
    // The dialog may change parent, so the current row's real parent is kept apart. It supplies
    // the family, and decides below whether the new row can be placed beside the current one.
    TKvorItem *own = current->GetParent();
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    // The dialog compares this ident with that of the proposed parent; when they match, it offers
    // the row above as a second choice.
    record.ItemIdentNo = current->GetIdentNo();
    if (!KvorInsertExpensesItem(&record, parent, AOnGetName, AOnGetParent))
        return;
    TKvorHostObject *family = own ? own->DoGetFamily() : nullptr;
    KVOR_ASSERT(family, "TIOExpensesForm.InsertNewItem");
    // Reserved is the deleted row the user picked. It is revived instead of built, and of the
    // dialog's answers only the write-off is applied to it.
    auto *row = static_cast<TKvorItem *>(record.Reserved);
    if (row && row->EcoFlagSet(efDELETED)) {
        row->SetDeleted(false);
        row->SetEcoFlags(TEcoFlags{efONREALISATION}, record.ItemEcoFlags.Contains(efONREALISATION));
    } else {
        TEcoFlags flags;
        InitCreateStruct(parent, flags);
        record.ItemEcoFlags = record.ItemEcoFlags + flags;
        // Group and help context come from the parent chosen in the dialog, which need not be the
        // one proposed.
        record.ItemGroupNo = parent->GetGroupNo();
        record.ItemHelpContext = parent->GetHelpContext();
        row = BuildNewItem(family, parent, &record);
        KVOR_ASSERT(row, "TIOExpensesForm.InsertNewItem");
        row->Init(nullptr);
    }
    // Under another parent the current row is no sibling, so there is no place after it to take.
    if (parent == own)
        PlaceAfter(parent, current, row);
    // The row has its flags and its place by now, so the other views are told of the finished
    // state, and only then is the row shown here.
    project->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(parent, row);
}

void TIOExpensesForm::RenameCurrentItem()
{
    TKvorHostObject *project = Project();
    TKvorItem *item = CurrentItem();
    if (!project || project->GetIsFact() || !item || item->GetGroupNo() == 2) {
        TIoOneColForm::RenameCurrentItem();
        return;
    }
    if (!KvorRenameExpensesItem(item))
        return;
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    // Other views are refreshed after each OK, while the recalculation waits until the row reports
    // itself modified.
    if (item->GetModified())
        ViewLink()->RecalcProject(item->GetFamilyNo(), 0, project->GetRange());
}

// ---- menus and actions ----------------------------------------------------------------------------

void TIOExpensesForm::CheckMenus(int ACol, int ARow)
{
    // Runs first because the lines below build on its result: the state of Delete is only
    // narrowed, and Insert keeps it outside production and agricultural projects.
    TIoOneColForm::CheckMenus(ACol, ARow);
    actNormUpdate();
    actIndirectCostsUpdate();
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miDelete, miPlanIndex})
            a->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    const qint16 group = item->GetGroupNo();
    const qint16 ident = item->GetIdentNo();
    const qint16 parentIdent = item->GetParentIdentNo();
    const bool productionOrAgro = IsProductionOrAgro(EntType());

    // In group 2 only the row 51 and the rows directly under 51 or 91 can be renamed.
    if (group == 2)
        miRename->setEnabled(ident == 51 || parentIdent == 51 || parentIdent == 91);
    else
        miRename->setEnabled(!item->EcoFlagSet(efSUBTOTAL) && !item->EcoFlagSet(efSALARY) &&
                             (productionOrAgro || (!item->EcoFlagSet(efTAX) && !TakesNoChildren(ident))));

    if (productionOrAgro) {
        // On the head row of group 2, Insert is open only while the row (2, 51) is deleted. The
        // family must hold that row even then, or the assertion fails.
        if (group == 2 && ident == 0) {
            auto *family = dynamic_cast<TFamily *>(item->DoGetFamily());
            TKvorItem *other = family ? family->FindItemWord(2, 51) : nullptr;
            KVOR_ASSERT(other, "TIOExpensesForm.CheckMenus");
            miInsert->setEnabled(other->EcoFlagSet(efDELETED));
        } else {
            miInsert->setEnabled(group == 4 || ident == 51 || parentIdent == 51);
        }
    }

    // Leasing stays while it holds payments.
    const bool leasingInUse = group == 4 && ident == 55 && SumOverRange(item) > Currency();
    // Can only take the permission away. A leasing row whose payments add up to 0 may go if the
    // other tests pass; one with a positive sum stays.
    miDelete->setEnabled(miDelete->isEnabled() && parentIdent != 35 && !item->EcoFlagSet(efSALARY) &&
                         !item->HasImport() && !leasingInUse);
}

void TIOExpensesForm::actNormUpdate()
{
    const TCalcType type = EntType();
    // The project type decides whether the action is seen, the current row whether it can be used:
    // it must lie directly under 51 in group 2 and be counted as meFORUNIT or meFOREACH.
    if (!(IsProductionOrAgro(type) || type == etSERVICE)) {
        actNorm->setVisible(false);
        actNorm->setEnabled(false);
        return;
    }
    actNorm->setVisible(true);
    TKvorItem *item = CurrentItem();
    actNorm->setEnabled(item && item->GetGroupNo() == 2 && item->GetParentIdentNo() == 51 &&
                        (item->GetInTotal() == meFORUNIT || item->GetInTotal() == meFOREACH));
}

void TIOExpensesForm::actNormExecute()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOExpensesForm.actNormExecute");
    // The message carries a bare integer, so the item is first cast to TKvorObject *. Under
    // multiple inheritance that address can differ from the item's own, and the type has to match
    // on the receiving side.
    ViewLink()->Perform(VmOpenZoomView, VkVarExpensesNormatives, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(item)));
}

void TIOExpensesForm::actIndirectCostsUpdate()
{
    TKvorHostObject *project = Project();
    // The cast gives null both for an empty grid row and for an item of another class; either way
    // the action ends up disabled.
    auto *row = dynamic_cast<TCustomExpensesItem *>(CurrentItem());
    const qint16 ident = row ? row->GetIdentNo() : 0;
    // Tuning makes sense only where the project spreads indirect costs over some products and the
    // row is an indirect cost that is no total or salary. Ident 12 is refused in a plan but
    // accepted otherwise.
    actIndirectCosts->setEnabled(project && project->GetIndirectCostByProduct() == icpSomeProducts && row &&
                                 !row->GetIsDirectCost() && !row->EcoFlagSet(efTOTAL) &&
                                 !row->EcoFlagSet(efSUBTOTAL) && !row->EcoFlagSet(efSALARY) && ident != 9 &&
                                 ident != 27 && ident != 91 && !(ident == 12 && project->GetIsPlan()));
}

void TIOExpensesForm::actIndirectCostsExecute()
{
    auto *row = dynamic_cast<TCustomExpensesItem *>(CurrentItem());
    if (!row)
        return;
    if (!FGainSt)
        FGainSt = dynamic_cast<TKvorItem *>(Project()->GetGainItem());
    KVOR_ASSERT(FGainSt, "TIOExpensesForm.actIndirectCostsExecute");
    // Only an accepted tuning is evaluated, over periods 1 to the project's range and from the row
    // TopRowBelowGroup picks, not just the tuned one.
    if (TuneIndirectCosts(FGainSt, row))
        TopRowBelowGroup(row)->Evaluate(1, Project()->GetRange());
}

// ---- the plan window ----------------------------------------------------------------------------------

TIOPlanExpensesForm::TIOPlanExpensesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOExpensesForm(AViewLink, AViewType, DesignCaption)
{
    miGroupRename = AddMenuAction(u"Изменение характеристик группы статей ..."_s, QKeySequence(),
                                  [this] { miGroupRenameClick(); });
    miGroupRename->setVisible(false);
    miGroupRename->setEnabled(false);
    TQivGridOptions options = grItems->Options();
    // Added to the options already set, so the choices of the base form survive.
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    miDelStr->setVisible(true);
    miDelStr->setEnabled(true);
    // Removes the connection made by the base form; otherwise one click would run both insertions.
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
}

void TIOPlanExpensesForm::miInsertClick()
{
    // No name callback is given, so outside group 2 the proposal starts from the parent's name.
    // The second callback returns null in group 2 and for ident 0, and the dialog then offers no
    // parent above.
    InsertNewItem(nullptr, [](TKvorItem *Item) -> TKvorItem * {
        KVOR_ASSERT(Item, "GetParentFunc");
        if (Item->GetGroupNo() == 2 || Item->GetIdentNo() == 0)
            return nullptr;
        return Item->GetParent();
    });
}

void TIOPlanExpensesForm::grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit)
{
    CanEdit = false;
    if (IsReadOnly())
        return;
    // The base form answers first, and the row can only withdraw its consent. The item is tested
    // before r is used again, since a null r gives a null item.
    TIOExpensesForm::grItemsEditCell(Sender, ACol, ARow, CanEdit);
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // The row answers for its cell as well: a sum of materials or of other
    // rows, or a figure the norms give, is evaluated, never typed.
    CanEdit = CanEdit && item && !item->EcoFlagSet(efTAX) && !item->HasImport() &&
              r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TIOPlanExpensesForm::miGroupRenameClick()
{
    // Climbs from the current row, itself included, to the nearest one marked efSUBSUBTOTAL;
    // without one the command does nothing.
    TKvorItem *group = CurrentItem();
    while (group && !group->EcoFlagSet(efSUBSUBTOTAL))
        group = group->GetParent();
    if (!group)
        return;
    // Read before the dialog, which may change it on the group itself.
    const TVarExpenses before = group->GetInTotal();
    if (!EditExpensesGroupParams(group))
        return;
    // The norm views are refreshed when the group leaves its former kind, as from meFORUNIT to
    // meFOREACH; a group that was of neither kind before does not cause it.
    if ((before == meFORUNIT || before == meFOREACH) && group->GetInTotal() != before)
        UpdateItemZoomViews(group, VkVarExpensesNormatives);
    ViewLink()->RecalcProject(group->GetFamilyNo(), 0, Project()->GetRange());
}
