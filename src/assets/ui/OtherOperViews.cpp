/*
 * Builds two editable plan grids over project items found by family, group and ident. In the first
 * window the rows hang under one root item, whose figures are painted in the footer, and the user
 * can insert, delete, rename and reorder them; the item flags decide what each row allows. The
 * second window lists the trees of two roots, one after the other, and offers copying and clearing
 * along a row. In both, OnUpdate clears the reflectors and builds them again from the items, so
 * the reflectors hold no state that must survive an update.
 */
#include "assets/ui/OtherOperViews.h"

#include "assets/OperationFamilies.h"
#include "assets/ui/DebtsViews.h"
#include "core/Exceptions.h"
#include "core/ExportManagers.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/EcoConsts.h"
#include "views/QivDrawGrid.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kSubtotalItemFlag = 2;

TKvorItem *OtherOperProjectRow(TViewLink *Link, qint16 Family, qint16 Group, qint16 Ident)
{
    TKvorHostObject *project = Link ? Link->Project() : nullptr;
    return project ? dynamic_cast<TKvorItem *>(project->SearchObject(Family, Group, Ident)) : nullptr;
}

} // namespace

// ---- rows of other income and expenses --------------------------------------------------------------

bool TOperReflector::GetNoEdit()
{
    // A row without an item counts as not editable, and so does a tax row, whatever the inherited
    // answer is.
    TKvorItem *item = GetItem();
    return !item || item->EcoFlagSet(efTAX) || TPlanEcoReflector::GetNoEdit();
}

int TOperReflector::GetLevel()
{
    int level = TPlanEcoReflector::GetLevel();
    TKvorItem *item = GetItem();
    // The row with ident 100 and its direct children stand one level further out than the tree
    // gives: an inherited level of 2 becomes 1. Deeper descendants keep the inherited level.
    if (item && (item->GetIdentNo() == 100 || (item->GetParent() && item->GetParent()->GetIdentNo() == 100)))
        --level;
    return level;
}

bool TOperReflector::CanBeDeleted()
{
    TKvorItem *item = GetItem();
    if (!item || !TPlanEcoReflector::CanBeDeleted() || item->EcoFlagSet(efTAX))
        return false;
    // A row closed to editing can go only when its values over periods 1 to range add up to zero;
    // other rows that passed the tests above need no such check.
    if (!item->EcoFlagSet(efNOEDIT))
        return true;
    Currency sum;
    const int range = item->GetRange();
    for (int i = 1; i <= range; ++i)
        sum += item->GetSValue(i);
    return sum == Currency();
}

// ---- other income and expenses ---------------------------------------------------------------------

TIONonRealForm::TIONonRealForm(TViewLink *AViewLink, quint16 AViewType)
    : TIoOneColForm(AViewLink, AViewType, u"Планируемая прочая деятельность"_s)
{
    grItems->SetFooterRowCount(1);
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    // The move runs through RunCommand, while grItemsRowMoved itself only changes the order of the
    // items.
    grItems->OnRowMoved = [this](TQivCustomGrid *S, int F, int T) {
        RunCommand([&] { grItemsRowMoved(S, F, T); });
    };
}

TIONonRealForm::~TIONonRealForm() = default;

void TIONonRealForm::FormCreate()
{
    SetFamilyNo(kOperationFamilyNo);
    TIoOneColForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) {
        ClearReflectors();
        // FRootSt stays empty until CreateRootReflector has found it; an update before that just
        // leaves the list empty.
        if (FRootSt)
            ItemsToList(FRootSt, 0);
    };
}

void TIONonRealForm::AfterConstruction()
{
    TIoOneColForm::AfterConstruction();
    // The first data row is selected before CheckMenus, because the state of the menu depends on
    // the row that is current.
    grItems->SetRow(grItems->FixedRows());
    CheckMenus(grItems->Col(), grItems->Row());
}

void TIONonRealForm::CreateRootReflector()
{
    FRootSt = OtherOperProjectRow(ViewLink(), kOperationFamilyNo, 48, 0);
    FExpenSt = OtherOperProjectRow(ViewLink(), kOperationFamilyNo, 32, 0);
    // Both items are required: the root feeds the list and the footer, and the expenses item
    // stands in as the parent of tax rows. The look-up is repeated on each call, but the root
    // reflector is created only once.
    KVOR_ASSERT(FRootSt && FExpenSt, "TIONonRealForm.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TPlanEcoReflector(FRootSt, this);
}

int TIONonRealForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIONonRealForm.AddItem");
    return AddReflector(new TOperReflector(AItem, this));
}

qint16 TIONonRealForm::AskFamilyNo(TReflector *R)
{
    TKvorItem *item = R ? R->Item() : nullptr;
    // The row with group 16 and ident 4 answers with the taxes family instead of the window's own.
    return item && item->GetGroupNo() == 16 && item->GetIdentNo() == 4 ? eco::kTaxesFamily : kOperationFamilyNo;
}

TKvorItem *TIONonRealForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIONonRealForm.GetItemParent");
    // Chooses where a row added at AItem goes, and the order of the tests matters. A row closed to
    // editing that is no subtotal gives its own parent, even if it is also a tax row; another tax
    // row gives the expenses. A row directly under a total or subtotal gives itself, so the new
    // row becomes its sub-row. Anything deeper gives its parent, so the new row becomes a sibling
    // and no further level opens.
    if (AItem->EcoFlagSet(efNOEDIT) && !AItem->EcoFlagSet(efSUBTOTAL))
        return AItem->GetParent();
    if (AItem->EcoFlagSet(efTAX))
        return FExpenSt;
    TKvorItem *parent = AItem->GetParent();
    if (parent && (parent->EcoFlagSet(efTOTAL) || parent->EcoFlagSet(efSUBTOTAL)))
        return AItem;
    return parent;
}

TKvorItem *TIONonRealForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *)
{
    auto *family = dynamic_cast<TFamily *>(AFamily);
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(family && parent, "TIONonRealForm.BuildNewItem");
    auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(u"TOneDataEcoItem"_s));
    KVOR_ASSERT(row, "TIONonRealForm.BuildNewItem");
    row->SetParent(parent);
    row->SetParentGroupNo(parent->GetGroupNo());
    row->SetParentIdentNo(parent->GetIdentNo());
    row->SetGroupNo(parent->GetGroupNo());
    // The ident is asked for within the parent's group, so it must be the same group that the row
    // has just been given.
    row->SetIdentNo(family->GetNextUserIdent(parent->GetGroupNo()));
    // A row split into sub-rows passes its values to the first of them.
    if (parent->GetCount() == 1)
        parent->MoveData(row);
    return row;
}

void TIONonRealForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    // The dialog offers no subtotal as the parent of a restored row.
    if (!AOnGetParent)
        AOnGetParent = [](TKvorItem *Item) -> TKvorItem * {
            return !Item || Item->FlagSet(kSubtotalItemFlag) ? nullptr : Item->GetParent();
        };
    TIoOneColForm::InsertNewItem(AOnGetName, AOnGetParent);
}

TKvorItem *TIONonRealForm::MoveParent(TKvorItem *AItem)
{
    return AItem->EcoFlagSet(efTAX) ? FExpenSt.Get() : AItem->GetParent();
}

void TIONonRealForm::grItemsRowMoved(TQivCustomGrid *, int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    // The grid reports row numbers, but the order is kept in the parent's item list, where
    // sub-rows of other items do not count. So both rows are turned into items and then into
    // positions: dragging grid row 7 to row 4 may mean moving position 3 to position 1.
    TReflector *from = RowReflector(FromIndex);
    TReflector *to = RowReflector(ToIndex);
    TKvorItem *moved = from ? from->Item() : nullptr;
    TKvorItem *target = to ? to->Item() : nullptr;
    if (!moved || !target || moved->FlagSet(1) || moved->FlagSet(kSubtotalItemFlag))
        return;
    TKvorItem *parent = MoveParent(moved);
    // Rows change places only within one parent. A tax row is compared by the expenses item, so it
    // can be dropped among the expenses but not among the income.
    if (!parent || parent != MoveParent(target))
        return;
    const int at = parent->IndexOf(moved);
    const int t = parent->IndexOf(target);
    // MoveParent may name an item that does not hold the row directly; a negative index then ends
    // the move with nothing changed.
    if (at < 0 || t < 0)
        return;
    parent->Move(at, std::clamp(t, 0, parent->GetCount() - 1));
    // The order belongs to the shared items, so other views that list them have to be told.
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TIONonRealForm::CheckMenus(int ACol, int ARow)
{
    TIoOneColForm::CheckMenus(ACol, ARow);
    if (IsReadOnly()) {
        // These actions are switched off after the inherited check, which would otherwise have the
        // last word on them.
        for (QAction *a : {miRename, miInsert, miDelete, miCopyStr, miDelStr, miCopyPeriod, miDelPeriod})
            a->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    miRename->setEnabled(!item->IsSystemItem());
    // The last remaining row is kept, even if the row itself could be deleted.
    miDelete->setEnabled(ReflexCount() > 1 && r->CanBeDeleted());
    // A pair of sub-rows (the currency differences) takes no third one.
    const auto pair = [](TKvorItem *Row) {
        return Row && (Row->GetIdentNo() == 11 || Row->GetIdentNo() == 14) && Row->GetCount() == 2;
    };
    // The row and its parent are both tested, so insertion is closed on the pair's own row and on
    // either of its two sub-rows.
    miInsert->setEnabled(!pair(item) && !pair(item->GetParent()));
    // Copying and clearing follow the current cell and not just the row, so moving to another
    // column can change them.
    const bool editable = r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
    miCopyStr->setEnabled(editable);
    miDelStr->setEnabled(editable);
}

void TIONonRealForm::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    PaintRootFooterCell(ACol, ARect);
}

// ---- other cash flows ---------------------------------------------------------------------------------

TOtherOperForm::TOtherOperForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOEcoForm(AViewLink, AViewType, u"Планируемые прочие притоки и оттоки денежных средств"_s, 1, 0)
{
    miStrCopy = AddMenuAction(u"Копирование данных по строке"_s, QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miStrDel = AddMenuAction(u"Удаление данных по строке"_s, QKeySequence(), [this] { miDelStrClick(); });
}

void TOtherOperForm::FormCreate()
{
    SetFamilyNo(kOtherOperationFamilyNo);
    TIOEcoForm::FormCreate();
    SetLimit(256);
    SetExpandable(true);
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TOtherOperForm::CreateRootReflector()
{
    FProfit = OtherOperProjectRow(ViewLink(), kOtherOperationFamilyNo, 16, 0);
    FExpences = OtherOperProjectRow(ViewLink(), kOtherOperationFamilyNo, 32, 0);
    KVOR_ASSERT(FProfit && FExpences, "TOtherOperForm.CreateRootReflector");
}

void TOtherOperForm::UpdateItemList()
{
    KVOR_ASSERT(FProfit && FExpences, "TOtherOperForm.UpdateItemList");
    RunInUpdate([this] {
        ClearReflectors();
        // The order of the roots is the order on screen: the group 16 tree first, then the group
        // 32 tree.
        for (TKvorItem *root : {FProfit, FExpences})
            ItemsToListX(root, 0);
    });
}

int TOtherOperForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TOtherOperForm.AddItem");
    return AddReflector(new TPlanEcoReflector(AItem, this));
}

void TOtherOperForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // Only a row without sub-rows takes input; PreparePopupMenu applies the same condition to
    // copying and clearing.
    CanEdit = !IsReadOnly() && item && item->GetCount() == 0;
}

void TOtherOperForm::PreparePopupMenu()
{
    TReflector *r = RowReflector(grItems->Row());
    const bool enabled = !IsReadOnly() && r && r->Item() && r->Item()->GetCount() == 0;
    miStrCopy->setEnabled(enabled);
    miStrDel->setEnabled(enabled);
}

void TOtherOperForm::miCopyStrClick()
{
    // The shortcut can fire without the popup menu having been opened, so the enabled state is
    // brought up to date here before it is read.
    PreparePopupMenu();
    TReflector *r = RowReflector(grItems->Row());
    if (!miStrCopy->isEnabled() || !r)
        return;
    int d, s, range;
    CurrentPeriod(d, s, range);
    // Copying needs at least one period after the current one. With d = 3 and a range of 12,
    // periods 4 to 12 change and are reported; period 3 is the source and stays as it is.
    if (d >= range)
        return;
    r->CopyData(0, d, range);
    ItemChanged(r, d + 1, range);
}

void TOtherOperForm::miDelStrClick()
{
    PreparePopupMenu();
    TReflector *r = RowReflector(grItems->Row());
    if (!miStrDel->isEnabled() || !r)
        return;
    int d, s, range;
    CurrentPeriod(d, s, range);
    // Clearing includes the current period, so the last one is accepted here, unlike in copying,
    // and the change is reported from d and not from d + 1.
    if (d < 1 || d > range)
        return;
    r->ClearData(0, d, range);
    ItemChanged(r, d, range);
}

void TIONonRealForm::FillExportParams(TExportInfoStruct &Info)
{
    TIoOneColForm::FillExportParams(Info);
    // The inherited call has to come first, since these lines replace what it may have set.
    Info.EIOnFillFixed = nullptr;
    Info.EIOnFillFooter = nullptr;
    Info.EIBodyDelta2 = 0;
    Info.EIOnGetSubNames = nullptr;
}

std::unique_ptr<TExportManager> TOtherOperForm::CreateExportManager(TKvorObject *AOwner)
{
    std::unique_ptr<TExportManager> manager = TIOEcoForm::CreateExportManager(AOwner);
    TuneStdColumnsToWidest(manager.get());
    return manager;
}

// ---- registration -------------------------------------------------------------------------------------
