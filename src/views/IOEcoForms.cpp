/*
 * Runs a data-entry grid window whose rows are items shown through reflectors, with a root
 * reflector, owned by the window, painting header and footer cells. Copied or cleared data and
 * deleted rows go through ItemChanged, which evaluates the topmost item concerned unless a later
 * evaluation covers it, then passes on to the base window. Inserting or dragging a row changes the
 * item tree first, then refreshes the views and recalculates the project where needed. Deletion
 * takes two steps joined by a posted message, with FConfirmedDelete carrying the item. FAfterEdit,
 * set by the mode buttons, steers the move after a commit.
 */
#include "views/IOEcoForms.h"

#include "core/DescItems.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "views/EditModeButtons.h"
#include "views/PostedMessages.h"
#include "views/Reflectors.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

namespace {

constexpr quint32 kStdFlag1 = 1;
// Marks a deleted row that still exists; InsertNewItem clears it to bring such a row back.
constexpr quint32 kStdDeleted = 0x80;

} // namespace

TIOEcoForm::TIOEcoForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption, int AHeaderPeriod,
                       int AFixedRows)
    : TIOGridForm(AViewLink, AViewType, DesignCaption)
{
    grItems->SetHeaderPeriod(std::max(1, AHeaderPeriod));
    // Rows are added before the fixed rows are set, so that at least one ordinary row is left
    // below them: two fixed rows need a row count of three.
    if (grItems->RowCount() <= AFixedRows)
        grItems->SetRowCount(AFixedRows + 1);
    grItems->SetFixedRows(std::max(0, AFixedRows));
    grItems->OnEditCell = [this](TQivCustomGrid *S, int C, int R, bool &E) { grItemsEditCell(S, C, R, E); };
    grItems->OnRowCanBeMarked = [](TQivCustomGrid *, int, bool &CanMark) { CanMark = false; };
    grItems->OnFooterCanBeMarked = [](TQivCustomGrid *, int, bool &CanMark) { CanMark = false; };
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    // Only the mouse-down handler: a double-click handler would keep the
    // grid from opening its editor on a double click.
    grItems->OnMouseDown = [this](TQivCustomGrid *Sender, Qt::MouseButton Button, TQivShiftState Shift, int X, int Y) {
        RunCommand([&] { grItemsMouseDown(Sender, Button, Shift, X, Y); });
    };
    CreateModeButtons();
}

void TIOEcoForm::AfterConstruction()
{
    TIOGridForm::AfterConstruction();
    // Once every class has set the window up (and hidden the modes it does
    // not offer), the mode the user left in a window of the kind comes back.
    KeepEditMode({pnEditNext, sbEditZ, sbEditRight, sbEditDown}, VWParams(), this);
    if (OnUpdate)
        InitView();
}

TIOEcoForm::~TIOEcoForm()
{
    FreeRootReflector();
}

void TIOEcoForm::CreateModeButtons()
{
    const TEditModeButtons buttons = CreateEditModeButtons(
        paToolBar, this, [this] { sbEditZClick(); }, [this] { sbEditRightClick(); },
        [this] { sbEditDownClick(); });
    pnEditNext = buttons.Panel;
    sbEditZ = buttons.EditZ;
    sbEditRight = buttons.EditRight;
    sbEditDown = buttons.EditDown;
}

// Reads the button's state instead of assuming a press, so releasing a pressed button returns to
// aeNone. The other two handlers work the same way.
void TIOEcoForm::sbEditRightClick()
{
    FAfterEdit = sbEditRight->isChecked() ? aeRight : aeNone;
}

void TIOEcoForm::sbEditDownClick()
{
    FAfterEdit = sbEditDown->isChecked() ? aeDown : aeNone;
}

void TIOEcoForm::sbEditZClick()
{
    FAfterEdit = sbEditZ->isChecked() ? aeZ : aeNone;
}

// FAfterEdit is set here as well because setChecked does not emit clicked, so the click handlers
// do not run. A button other than sbEditZ and sbEditRight counts as down.
void TIOEcoForm::PressModeButton(QToolButton *Button)
{
    for (QToolButton *b : {sbEditZ, sbEditRight, sbEditDown})
        b->setChecked(b == Button);
    FAfterEdit = Button == sbEditZ ? aeZ : (Button == sbEditRight ? aeRight : aeDown);
}

void TIOEcoForm::FormCreate()
{
    TIOGridForm::FormCreate();
    CreateRootReflector();
    if (FRootReflector)
        AdjustMinFirstColWidth(FRootReflector->GetName());
    QString test;
    GetTestString(test);
    SetTestString(test);
    // isHidden reports a button that was hidden on purpose; isVisible would also be false for a
    // button in a window not shown yet.
    if (!HasSubColumns() || sbEditZ->isHidden()) {
        sbEditZ->setVisible(false);
        sbEditZ->setEnabled(false);
    }
    // A mode button Z already pressed wins. Otherwise a single header row gets a default, down for
    // a fact project and right for the rest, and a deeper header starts with aeNone.
    FAfterEdit = aeNone;
    if (sbEditZ->isChecked()) {
        FAfterEdit = aeZ;
    } else if (grItems->HeaderPeriod() == 1) {
        TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
        const bool fact = project && project->GetIsFact();
        PressModeButton(fact ? sbEditDown : sbEditRight);
    }
}

void TIOEcoForm::GetTestString(QString &S)
{
    if (grItems->HeaderPeriod() >= 2) {
        S = QStringLiteral(" 0000000000.000");
        return;
    }
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    S = project && project->GetIsFact() ? QStringLiteral("за сентябрь 2001г.") : QStringLiteral("Сентябрь 2000 г.");
}

// The field is cleared before the delete, so a VmReflectorFreed message sent during destruction no
// longer matches it in HandleMessage and nothing can reach the dying object through the field.
void TIOEcoForm::FreeRootReflector()
{
    TReflector *r = FRootReflector;
    FRootReflector = nullptr;
    delete r;
}

// Finds where a new row belongs: an item with children takes it itself, a leaf passes it to its
// parent. For a leaf without a parent the answer is null, which the inserting methods assert
// against.
TKvorItem *TIOEcoForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOEcoForm.GetItemParent");
    return AItem->GetChildrenCount() > 0 ? AItem : AItem->GetParent();
}

void TIOEcoForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = r && !r->GetNoEdit();
}

// ---- the current factor -----------------------------------------------------------------

int TIOEcoForm::GetCurrentFactor()
{
    // Minus one means the window has no current factor, which is the case with a single header
    // row. Otherwise the view link keeps the factor by family number, not this window.
    if (grItems->HeaderPeriod() < 2)
        return -1;
    KVOR_ASSERT(ViewLink(), "TIOEcoForm.GetCurrentFactor");
    return ViewLink()->InternalGetActiveFactors(FamilyNo());
}

void TIOEcoForm::SetCurrentFactor(int Value)
{
    KVOR_ASSERT(ViewLink(), "TIOEcoForm.SetCurrentFactor");
    ViewLink()->InternalSetActiveFactors(FamilyNo(), Value);
}

// A left double click on a factor row makes that column's factor the current one. The double click
// is recognised by Shift.Double within the mouse-down event; clicks on header, footer, fixed
// columns or rows past the factor rows do nothing.
void TIOEcoForm::grItemsMouseDown(TQivCustomGrid *, Qt::MouseButton Button, TQivShiftState Shift, int X, int Y)
{
    if (grItems->HeaderPeriod() < 2 || Button != Qt::LeftButton || !Shift.Double)
        return;
    int col = 0;
    int row = 0;
    const TQivGridDrawState state = grItems->MouseToCell(X, Y, col, row);
    if (state.Contains(gdHeader) || state.Contains(gdFooter))
        return;
    const int factorRows = GetFactorRowCount();
    if (factorRows < 1 || row >= factorRows || col < grItems->FixedCols())
        return;
    SetCurrentFactor(GetSubColumn(col));
}

// ---- after a commit ------------------------------------------------------------------------

void TIOEcoForm::GoToEditCell(int ACol, int ARow)
{
    // The first callback tells MoveAfterEdit whether a cell accepts an edit, the second which
    // period a column belongs to.
    MoveAfterEdit(
        grItems, FAfterEdit, ACol, ARow, [this](int C, int R) { return GridAcceptsEdit(grItems, C, R); },
        [this](int C) { return GetDateIndex(C); });
}

namespace {

// Item, its children and the rows their evaluation evaluates with them;
// false when the evaluation of one of them may write more.
bool RowsEvaluatedWith(TKvorItem *Item, std::vector<TKvorItem *> &Rows)
{
    // Rows is filled as the recursion goes down, so after a false answer it holds only part of the
    // rows and must not be used.
    Rows.push_back(Item);
    if (!Item->AddRowsEvaluatedWith(Rows))
        return false;
    for (int i = 0; i < Item->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i));
        if (!child || !RowsEvaluatedWith(child, Rows))
            return false;
    }
    return true;
}

} // namespace

intptr_t TIOEcoForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    TKvorItem *item = R ? R->Item() : nullptr;
    // Without an item nothing is evaluated and the base window is not told either.
    if (!item)
        return 0;
    // Climbs until the parent carries kStdFlag1 or there is none. In a chain of flagged root, A, B
    // and the item, the climb ends at A, so the subtotals in between are covered by one
    // evaluation.
    TKvorItem *top = item;
    while (top->GetParent() && !top->GetParent()->FlagSet(kStdFlag1))
        top = top->GetParent();
    // The evaluation after the edit evaluates the rows again when it reaches
    // every row the top item's evaluation writes: then that is left to it.
    std::vector<TKvorItem *> rows;
    // The order of the tests matters: EvaluatedAfterEdit is asked only when RowsEvaluatedWith has
    // given the complete list. A deleted top item is not evaluated here.
    if (!top->FlagSet(kStdDeleted) && !(RowsEvaluatedWith(top, rows) && EvaluatedAfterEdit(R, rows, AFrom, ATo)))
        top->Evaluate(AFrom, ATo);
    return TIOGridForm::ItemChanged(R, AFrom, ATo);
}

void TIOEcoForm::Reinit()
{
    if (HasRootItem())
        return;
    // The old root reflector goes before the new one is created, and both steps precede the setup
    // of columns and rows, which may then rely on the new one.
    FreeRootReflector();
    CreateRootReflector();
    InitColCount();
    InitView();
}

// ---- deleting and inserting rows ---------------------------------------------------------

void TIOEcoForm::DeleteCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r)
        return;
    TKvorItem *item = r->Item();
    KVOR_ASSERT(item, "TIOEcoForm.DeleteCurrentItem");
    const QString name = item->GetName();
    // The refusals run from the graphics check to the children check, and the first that applies
    // ends the command with its own warning. The user is asked only after they have passed, and
    // even then the deletion is just posted.
    if (item->GetUsedInGraphics()) {
        ShowWarningFmt(QStringLiteral("Статья \"%s\" не может быть удалена, так как используется в графиках!"), {name});
        return;
    }
    if (!item->GetCanBeDeleted()) {
        ShowWarningFmt(QStringLiteral("Статья \"%s\" не может быть удалена!"), {name});
        return;
    }
    if (item->GetChildrenCount() > 0) {
        ShowWarningFmt(QStringLiteral("Для удаления статьи \"%s\" сначала должны быть удалены все ее подстатьи!"),
                       {name});
        return;
    }
    KVOR_ASSERT(item->GetParent(), "TIOEcoForm.DeleteCurrentItem");
    if (ConfirmYesNoFmt(QStringLiteral("Удалить статью \"%s\" ?"), {name}) != mrYes)
        return;
    PostConfirmedDelete(item);
}

void TIOEcoForm::PostConfirmedDelete(TKvorItem *AItem)
{
    // Only one item can be pending: a second call before the message arrives replaces the first.
    FConfirmedDelete = AItem;
    PostMessageTo(this, VmDeleteConfirmed, 0, 0);
}

void TIOEcoForm::DeleteConfirmedItem(TReflector *R, TKvorItem *AItem)
{
    const qint16 group = AItem->GetGroupNo();
    // Groups 1 and 2 are recalculated from period 0, other groups from period 1. The same start
    // serves ItemChanged and RowFreed.
    const int from = group == 1 || group == 2 ? 0 : 1;
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOEcoForm.DeleteCurrentItem");
    // Taken now, because R may no longer exist when RowFreed needs the number.
    const qint16 familyNo = EditedFamilyNo(R);
    ViewLink()->DeleteZoomViews(AItem, 0);
    // Marked before ItemChanged, so the evaluation already sees the row as deleted.
    AItem->SetDeleted(true);
    ItemChanged(R, from, project->GetRange());
    // The row's reflector may be gone once the windows rebuilt their rows.
    UpdateViewsWithItem(AItem);
    // Only a user's own item is freed. Other items stay in the tree with their deleted mark and
    // can be restored later. The views were updated above while the item still existed, and AItem
    // must not be touched after the delete.
    if (AItem->IsUserItem()) {
        delete AItem;
        // What the row gave while it was still there (a product's sales
        // through its customers) goes with it.
        RowFreed(familyNo, from);
        if (NotifyViewsOnDelete())
            ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    }
}

void TIOEcoForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *cur = r ? r->Item() : nullptr;
    if (!cur)
        return;
    TKvorItem *master = GetItemParent(cur);
    KVOR_ASSERT(master, "TIOEcoForm.InsertNewItem");
    TKvorItem *parent = cur->GetParent();
    TKvorItem *chosen = cur;
    QString name;
    // On success chosen is either an existing row to bring back or null, which asks for a new item
    // under the entered name.
    if (!KvorInsertItem(master, name, chosen, AOnGetName, AOnGetParent))
        return;
    TKvorHostObject *family = (parent ? parent : cur)->DoGetFamily();
    KVOR_ASSERT(family, "TIOEcoForm.InsertNewItem");
    if (chosen) {
        chosen->SetFlags(kStdDeleted, false);
    } else {
        chosen = BuildNewItem(family, master, nullptr);
        KVOR_ASSERT(chosen, "TIOEcoForm.InsertNewItem");
        chosen->SetName(name);
        TEcoFlags flags;
        InitCreateStruct(master, flags);
        if (auto *header = dynamic_cast<TCustomHeaderItem *>(chosen))
            header->SetEcoFlags(flags);
        else
            chosen->SetFlags(ConvertEcoFlagsToStd(flags));
        chosen->Init(nullptr);
    }
    // If the current row is itself the master, the new row is its child and keeps the place it
    // has; only a sibling is moved next to the current row.
    if (master == cur->GetParent())
        PlaceAfter(master, cur, chosen);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOEcoForm.InsertNewItem");
    // The row just added is the master's only live child. Families 20 and 35 are then recalculated
    // from period 0, others from period 1.
    if (cur->GetGroupNo() == 1 && master->GetChildrenCount() == 1) {
        const int start = FamilyNo() == 20 || FamilyNo() == 35 ? 0 : 1;
        ViewLink()->RecalcProject(FamilyNo(), start, project->GetRange());
    }
    project->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(master, chosen);
}

void TIOEcoForm::PlaceAfter(TKvorItem *Parent, TKvorItem *Current, TKvorItem *Row)
{
    const int curIndex = Parent->IndexOf(Current);
    const int index = Parent->IndexOf(Row);
    if (curIndex < 0 || index < 0)
        return;
    // A restored standard row before the current one leaves a gap as it moves.
    const int target = index < curIndex && Row->IsSystemItem() ? curIndex : curIndex + 1;
    Parent->Move(index, std::min(target, Parent->Count() - 1));
}

void TIOEcoForm::ShowInsertedRow(TKvorItem *Parent, TKvorItem *Row)
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // A collapsed parent is opened first so that the new row can be selected. This is not done for
    // a parent with kStdFlag1 in a project that is not a union.
    if (!(Parent->FlagSet(kStdFlag1) && project && !project->GetIsUnion()) && !Parent->GetExpandedIn(ViewType())) {
        if (TReflector *mr = FindItemReflector(Parent)) {
            const int index = IndexOfReflector(mr);
            if (index >= 0)
                GridChangeItemState(grItems, grItems->FixedRows() + index);
        }
    }
    SetCurrentRow(Row);
}

// Both indexes are grid rows. Within one parent the drag only reorders; across parents it takes a
// leaf, the rule LeafAcrossParents and a project recalculation from RecalcFrom.
void TIOEcoForm::MoveRowByDragging(int FromIndex, int ToIndex, TDragRule Rule, int RecalcFrom)
{
    if (FromIndex == ToIndex)
        return;
    TReflector *from = RowReflector(FromIndex);
    TReflector *to = RowReflector(ToIndex);
    TKvorItem *item = from ? from->Item() : nullptr;
    TKvorItem *target = to ? to->Item() : nullptr;
    if (!item || !target)
        return;
    const bool down = ToIndex > FromIndex;
    TKvorItem *oldParent = item->GetParent();
    TKvorItem *newParent = target->GetParent();
    int anchor = newParent ? newParent->IndexOf(target) : -1;
    // Dropped downwards on an expanded group, the row goes inside that group instead of beside it.
    if (Rule == TDragRule::LeafAcrossParents && down && target->GetCount() > 0 && target->GetExpandedIn(ViewType())) {
        newParent = target;
        anchor = 0;
    }
    if (!newParent || !oldParent || anchor < 0)
        return;
    if (newParent == oldParent) {
        // The row takes the target's own index: dragging row 1 onto row 3 calls Move(1, 3). Values
        // do not change, so the views are refreshed without a recalculation.
        const int at = oldParent->IndexOf(item);
        const int index = std::clamp(anchor, 0, oldParent->GetCount() - 1);
        if (at >= 0 && at != index)
            oldParent->Move(at, index);
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
        return;
    }
    // A group keeps its rows together, and a parent never loses its last row.
    if (Rule == TDragRule::WithinParent || item->GetCount() > 0 || oldParent->GetCount() < 2)
        return;
    oldParent->SetModified(true);
    item->SetParent(newParent);
    // Looked up again after SetParent, because the index now counts within the new parent.
    const int at = newParent->IndexOf(item);
    // Downwards the row lands below its target, upwards above it. For a target at index 2 that is
    // 3 or 2, limited to the last index.
    const int index = std::clamp(anchor + (down ? 1 : 0), 0, newParent->GetCount() - 1);
    if (at >= 0 && at != index)
        newParent->Move(at, index);
    newParent->SetModified(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    TKvorHostObject *project = ViewLink()->Project();
    KVOR_ASSERT(project, "TIOEcoForm.MoveRowByDragging");
    ViewLink()->RecalcProject(FamilyNo(), RecalcFrom, project->GetRange());
}

void TIOEcoForm::InsertFactProductRow(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent, int RecalcFrom)
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *current = r ? r->Item() : nullptr;
    if (!current)
        return;
    TKvorItem *parent = GetItemParent(current);
    KVOR_ASSERT(parent, "TIOEcoForm.InsertNewItem");
    TKvorItem *ownParent = current->GetParent();
    QString name;
    int unit = -1;
    if (!KvorInsertFactProduct(parent, name, unit, AOnGetName, AOnGetParent))
        return;
    // The current row needs a parent of its own even when it takes the new row itself, since the
    // family is reached through that parent.
    KVOR_ASSERT(ownParent, "TIOEcoForm.InsertNewItem");
    auto *family = dynamic_cast<TKvorHostObject *>(ownParent->GetFamily());
    TKvorItem *item = BuildNewItem(family, parent, nullptr);
    KVOR_ASSERT(item, "TIOEcoForm.InsertNewItem");
    item->SetName(name);
    TEcoFlags flags;
    InitCreateStruct(parent, flags);
    item->SetEcoFlags(flags);
    item->SetUnitCode(unit);
    item->Init(nullptr);
    if (parent == ownParent)
        PlaceAfter(parent, current, item);
    // A parent that gets its first row is marked modified, which leads to the recalculation below.
    // If the parent is not modified, the project is only marked dirty.
    if (parent->GetCount() == 1)
        parent->SetModified(true);
    TKvorHostObject *project = ViewLink()->Project();
    KVOR_ASSERT(project, "TIOEcoForm.InsertNewItem");
    if (parent->GetModified())
        ViewLink()->RecalcProject(FamilyNo(), RecalcFrom, project->GetRange());
    else
        project->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    if (parent->FlagSet(kFlagTotal) && !project->GetIsUnion()) {
        SetCurrentRow(item);
        return;
    }
    // The parent is expanded and the view rebuilt before the selection, so that the new item has a
    // row to select.
    if (!parent->GetExpandedIn(ViewType()))
        parent->SetExpandedIn(ViewType(), true);
    InitView();
    SetCurrentRow(item);
}

void TIOEcoForm::RenameFactProductRow()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    KVOR_ASSERT(item, "RenameCurrentItem");
    // A cancelled dialog ends here, with neither recalculation nor refresh.
    if (!item->CanRename() || !KvorRenameFactProduct(item))
        return;
    if (item->GetModified())
        ViewLink()->RecalcProject(FamilyNo(), 0, ViewLink()->Project()->GetRange());
    else
        UpdateViewsWithItem(item);
}

TKvorItem *TIOEcoForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(AFamily && parent, "TIOEcoForm.BuildNewItem");
    QString className;
    GetItemClassName(parent, className);
    // The class comes from GetItemClassName. Null is returned when the created object is not a
    // TKvorItem, and the callers in this class assert on it.
    auto *item = dynamic_cast<TKvorItem *>(AFamily->CreateNewKvorObject(className));
    if (!item)
        return nullptr;
    // With P the item sets itself up from that parameter. Without it, group, flags and unit come
    // from the parent, and a parent of group 6 gives rows of group 4.
    if (P) {
        item->CreateParam(P);
    } else {
        item->SetGroupNo(parent->GetGroupNo() == 6 ? qint16(4) : parent->GetGroupNo());
        TEcoFlags flags;
        InitCreateStruct(parent, flags);
        if (auto *header = dynamic_cast<TCustomHeaderItem *>(item))
            header->SetEcoFlags(flags);
        else
            item->SetFlags(ConvertEcoFlagsToStd(flags));
        if (parent->GetGroupNo() == 1 && !parent->FlagSet(kStdFlag1))
            item->SetUnitCode(parent->GetUnitCode());
    }
    // The number is drawn per group, so the group must be set before this step.
    if (auto *family = dynamic_cast<TFamily *>(AFamily))
        item->SetIdentNo(family->GetNextUserIdent(item->GetGroupNo()));
    item->SetParent(parent);
    return item;
}

// ---- copying and clearing data -------------------------------------------------------------

void TIOEcoForm::CurrentPeriod(int &P, int &S, int &N)
{
    P = GetDateIndex(grItems->Col());
    S = GetSubColumn(grItems->Col());
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    KVOR_ASSERT(project, "TIOEcoForm.CurrentPeriod");
    N = project->GetRange();
}

void TIOEcoForm::CopyRowData()
{
    int p, s, n;
    CurrentPeriod(p, s, n);
    TReflector *r = RowReflector(grItems->Row());
    KVOR_ASSERT(r, "TIOEcoForm.CopyRowData");
    // Period p is the source and stays unchanged: with p 3 and n 12, periods 4 to 12 are reported
    // as changed. In the last period there is nothing to copy to.
    if (p < n) {
        r->CopyData(s, p, n);
        ItemChanged(r, p + 1, n);
    }
}

void TIOEcoForm::DeleteRowData()
{
    int p, s, n;
    CurrentPeriod(p, s, n);
    TReflector *r = Reflectors(grItems->Row() - grItems->FixedRows());
    KVOR_ASSERT(r, "TIOEcoForm.DeleteRowData");
    // Unlike copying, clearing includes the current period, so it also works in the last one.
    r->ClearData(s, p, n);
    ItemChanged(r, p, n);
}

void TIOEcoForm::CopyPeriodData()
{
    int p, s, n;
    CurrentPeriod(p, s, n);
    if (p >= n || ReflexCount() == 0)
        return;
    TReflector *last = nullptr;
    for (int i = 0; i < ReflexCount(); ++i) {
        last = Reflectors(i);
        KVOR_ASSERT(last, "TIOEcoForm.CopyPeriodData");
        last->CopyData(s, p, p + 1);
    }
    // Called once, after the loop has copied the rows, with the last reflector standing for the
    // change.
    ItemChanged(last, p + 1, p + 1);
}

void TIOEcoForm::DeletePeriodData()
{
    int p, s, n;
    CurrentPeriod(p, s, n);
    if (ReflexCount() == 0)
        return;
    TReflector *last = nullptr;
    for (int i = 0; i < ReflexCount(); ++i) {
        last = Reflectors(i);
        KVOR_ASSERT(last, "TIOEcoForm.DeletePeriodData");
        last->ClearData(s, p, p);
    }
    ItemChanged(last, p, p);
}

// ---- drawing and messages ---------------------------------------------------------------------

void TIOEcoForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    // In a deeper header the top row carries sub-column captions; the remaining fixed rows are
    // painted by the root reflector, where period -1 stands for the first column.
    if (ARow == 0 && grItems->HeaderPeriod() > 1) {
        QString text;
        QRect rect = ARect;
        if (ACol > 0) {
            GetFixedRowCaption(GetSubColumn(ACol), text);
            const int half = GridMargins() / 2;
            rect.adjust(half, 0, -half, 0);
        } else {
            GetFirstColCaption(text);
        }
        QFont font = canvas->font();
        font.setBold(false);
        canvas->setFont(font);
        canvas->drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, text);
        return;
    }
    if (!FRootReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol > 0)
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), GetSubColumn(ACol));
    else
        FRootReflector->Paint(canvas, rect, -1, 0);
}

void TIOEcoForm::PaintRootFooterCell(int ACol, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FRootReflector)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol < grItems->FixedCols())
        FRootReflector->Paint(canvas, rect, -1, 0);
    else
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), GetSubColumn(ACol));
}

bool TIOEcoForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmDeleteConfirmed) {
        // A row rebuilt away meanwhile (its item deleted elsewhere) is left alone.
        TKvorItem *item = std::exchange(FConfirmedDelete, nullptr);
        if (TReflector *r = item ? FindItemReflector(item) : nullptr)
            DeleteConfirmedItem(r, item);
        return true;
    }
    // Only the addresses are compared, because the reflector may already be gone. Clearing the
    // field keeps FreeRootReflector from deleting it a second time.
    if (M.Msg == VmReflectorFreed && FRootReflector &&
        reinterpret_cast<TReflector *>(M.LParam) == FRootReflector) {
        FRootReflector = nullptr;
        return true;
    }
    return TIOGridForm::HandleMessage(M);
}

void TIOEcoForm::UpdateItemZoomViews(TKvorItem *AItem, quint16 AViewKind)
{
    if (!AItem)
        return;
    // Groups are followed down to their leaves, and only leaves touch zoom views. A leaf whose
    // state is meINTOTAL has its views removed; the others are told that their root item changed.
    if (AItem->GetChildrenCount() > 0) {
        // Every child in the list: the live count would stop short once one was deleted.
        for (int i = 0; i < AItem->GetCount(); ++i)
            UpdateItemZoomViews(AItem->GetChildren(i), AViewKind);
        return;
    }
    KVOR_ASSERT(ViewLink(), "TIOEcoForm.UpdateItemZoomViews");
    if (AItem->DoGetInTotal() == meINTOTAL)
        ViewLink()->DeleteZoomViews(AItem, AViewKind);
    else
        ViewLink()->UpdateZoomViews(VmRootItemChanged, AItem, AViewKind);
}
