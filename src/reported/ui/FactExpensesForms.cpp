/*
 * Shows and edits the reported costs in three windows: product manufacture, services and other
 * activity, and trade. A shared base form sets up the grid, the menus and the update handler,
 * which clears the list and calls the window's own ListExpenseRows. CreateRootReflector must have
 * found the root row before that, because listing walks down from it. AddItem wraps each row in a
 * reflector that decides its level, its look, whether it opens and whether its amounts may be
 * copied or cleared. Clearing a period and changing a group's parameters both end in a
 * recalculation of the cost family.
 */
#include "reported/ui/FactExpensesForms.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/ServiceMatResDlgs.h"
#include "views/ReflexForms.h"
#include "views/Reflectors.h"

#include <QAction>

#include <algorithm>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kCostsFamily = 1;
constexpr qint16 kFactMaterialsIdent = 91;
constexpr int kNameColumnLimit = 224;
constexpr int kTradeNameColumnLimit = 212;

// A null item matches no row, so the result of a failed lookup can be passed in directly.
bool IsFactRow(TKvorItem *Item, qint16 Group, qint16 Ident)
{
    return Item && Item->GetGroupNo() == Group && Item->GetIdentNo() == Ident;
}

// The periods of an imported row's data kind 1 summed over the variant.
Currency ImportedQuantity(TKvorItem *Item)
{
    // Periods run from 1 to GetRange() inclusive: 5, 0 and 2 over three periods give 7. The menu
    // checks use the sum to decide whether an imported row may be deleted.
    Currency sum;
    for (int t = 1; t <= Item->GetRange(); ++t) {
        Currency v;
        Item->GetData(v, t, 1);
        sum += v;
    }
    return sum;
}

// A material row under (2,91) other than the total, or a row under (2,51),
// whose costs are entered per unit or for each product.
bool IsNormedRow(TKvorItem *Item)
{
    // The value of GetInTotal is compared by order: 2 and above takes the row out of the normed
    // ones. The handlers that change group parameters use the same limit.
    if (!Item || Item->GetGroupNo() != 2 || Item->GetInTotal() >= 2)
        return false;
    return (Item->EcoFlagSet(efMATRES) && Item->GetIdentNo() != 91) || Item->GetParentIdentNo() == 51;
}

void UnderlineName(QPainter *Canvas, int I)
{
    // Index -1 stands for the name cell, so the cells of the periods keep their font.
    if (!Canvas || I != -1)
        return;
    QFont font = Canvas->font();
    font.setUnderline(true);
    Canvas->setFont(font);
}

// Clears the row itself and then its whole branch, for data kind J in the one period given as both
// ends of the range. Flags are not looked at, so rows marked deleted are cleared as well.
void ClearSubtree(TKvorItem *Row, int J, int Period)
{
    Row->ClearData(J, Period, Period);
    for (int k = 0; k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)))
            ClearSubtree(child, J, Period);
}

} // namespace

// ---- reflectors ------------------------------------------------------------------------------

void TFactCostReflector::CopyData(int J, int FromIndex, int ToIndex)
{
    // Copying skips the rows named by LeavesRowData without a message. Each window's reflector
    // overrides that test, and ClearData obeys it too, so a row is either open to both operations
    // or closed to both.
    if (!LeavesRowData(GetItem()))
        TPlanEcoReflector::CopyData(J, FromIndex, ToIndex);
}

void TFactCostReflector::ClearData(int J, int FromIndex, int ToIndex)
{
    if (!LeavesRowData(GetItem()))
        TPlanEcoReflector::ClearData(J, FromIndex, ToIndex);
}

bool TFactCostReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    // A row flagged efSALARY stays closed even when it has children. ListChildRows relies on this
    // answer to decide whether to go down a level.
    return item && item->GetCount() > 0 && !item->EcoFlagSet(efSALARY);
}

bool TFactExpensesReflector::LeavesRowData(TKvorItem *Item)
{
    // These three rows play two parts in the product window: their data is left out of row copying
    // and clearing, and GetLevel places them at level 1. Adding a row here changes both.
    return IsFactRow(Item, 2, 91) || IsFactRow(Item, 0, 2) || IsFactRow(Item, 6, 2);
}

bool TFactExpensesReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    // Group 2 rows with idents from 256 up are closed to editing while GetInTotal is below 2. Row
    // (2,300) with the value 1 cannot be edited; with 2 the base class alone decides.
    return TPlanEcoReflector::GetNoEdit() ||
           (item && item->GetGroupNo() == 2 && item->GetIdentNo() >= 256 && item->GetInTotal() < 2);
}

int TFactExpensesReflector::GetLevel()
{
    if (LeavesRowData(GetItem()))
        return 1;
    return TPlanEcoReflector::GetLevel();
}

bool TFactExpensesReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    // Group 6, material and wage rows do not open in this window, so their children are listed
    // only in user report mode.
    return item && item->GetCount() > 0 && item->GetGroupNo() != 6 && !item->EcoFlagSet(efMATRES) &&
           !item->EcoFlagSet(efSALARY);
}

void TFactExpensesReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TKvorItem *item = GetItem();
    // Row (2,91) skips the base preparation too, so S, F and the canvas stay as the caller passed
    // them.
    if (IsFactRow(item, 2, 91))
        return;
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    // The underline is added to whatever font the base call has left on the canvas, so it has to
    // come second.
    if (item && item->GetGroupNo() == 2 && item->GetParentIdentNo() == 51 && item->GetInTotal() < 2)
        UnderlineName(Canvas, I);
}

bool TFactIOExpensesReflector::LeavesRowData(TKvorItem *Item)
{
    return IsFactRow(Item, 2, 7);
}

bool TFactIOExpensesReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    // A subtotal of subtotals is computed.
    return !item || item->FlagSet(4) || TPlanEcoReflector::GetNoEdit();
}

int TFactIOExpensesReflector::GetLevel()
{
    TKvorItem *item = GetItem();
    // The same three rows stand at level 1 as in the product window, but here the list is separate
    // from LeavesRowData, which names only (2,7).
    if (IsFactRow(item, 2, 91) || IsFactRow(item, 0, 2) || IsFactRow(item, 6, 2))
        return 1;
    return TPlanEcoReflector::GetLevel();
}

void TFactIOExpensesReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S,
                                            quint16 &F)
{
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    if (IsNormedRow(GetItem()))
        UnderlineName(Canvas, I);
}

bool TFactTradeExpensesReflector::LeavesRowData(TKvorItem *Item)
{
    return IsFactRow(Item, 6, 2);
}

int TFactTradeExpensesReflector::GetLevel()
{
    // The expense rows stand one level below the purchase cost of the goods
    // sold, which heads the window's list.
    if (IsFactRow(GetItem(), 6, 5))
        return 0;
    // A base level of 0 is raised to 1, while 3 stays 3.
    return std::max(1, TPlanEcoReflector::GetLevel());
}

TColor TFactTradeExpensesReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    // The purchase cost row comes from the trade family while the other rows come from the cost
    // family, so the family number is enough to pick it out. It is green in each of its cells.
    if (item && item->GetFamilyNo() == eco::kTradeFamily)
        return clGreen;
    return TPlanEcoReflector::GetColors(I, J);
}

// ---- the cost window base --------------------------------------------------------------------

TFactIOExpensesForm::TFactIOExpensesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOExpensesForm(AViewLink, AViewType, DesignCaption)
{
    // Two footer rows are the default for the cost windows; the product window lowers this to one
    // in its own constructor.
    grItems->SetFooterRowCount(2);
    miRename->setText(u"Переименование статьи"_s);
    miDelPeriod->setVisible(true);
    miCopyPeriod->setVisible(true);
    // The options are read, extended and written back, so that those set earlier stay on.
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { grItemsRowMoved(F, T); }); };
    // The handlers already connected to the action are removed first. Without this, one click
    // would run the earlier insertion as well as miInsertClick.
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
}

void TFactIOExpensesForm::FormCreate()
{
    FFooters.Free();
    SetFamilyNo(kCostsFamily);
    TIOExpensesForm::FormCreate();
    // ListExpenseRows is virtual, so this one handler serves the three windows. EndUpdate must
    // match BeginUpdate on the error path too, otherwise the form would stay in its updating
    // state; the exception is then passed on.
    OnUpdate = [this](TPrimaryForm *) {
        BeginUpdate();
        try {
            ClearReflectors();
            ListExpenseRows();
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    };
    // These settings follow the base creation so that they override what it has set. The trade
    // window calls this method first and then replaces the limit of 224 with 212.
    SetLimit(kNameColumnLimit);
    SetExpandable(true);
    OnValidateReflectorData = nullptr;
    miPlanIndex->setVisible(false);
    miN2->setVisible(false);
}

bool TFactIOExpensesForm::HandleMessage(TMessage &M)
{
    // A freed reflector may belong to the footers, which must drop their pointer before it is used
    // again. LParam carries the pointer as a number. The message ends here only if the footers
    // held that reflector; otherwise the base form handles it.
    if (M.Msg == VmReflectorFreed && FFooters.Forget(reinterpret_cast<TReflector *>(M.LParam)))
        return true;
    return TIOExpensesForm::HandleMessage(M);
}

// Takes ownership of Reflector. If a root reflector is already held, the new one is deleted at
// once and the old one stays, while the root row is replaced in both cases. The caller must
// therefore not use the pointer after this call.
void TFactIOExpensesForm::SetRootReflector(TKvorItem *Root, TReflector *Reflector)
{
    FRootExpenses = Root;
    FRootSt = Root;
    if (FRootReflector)
        delete Reflector;
    else
        FRootReflector = Reflector;
}

void TFactIOExpensesForm::FreeRootReflector()
{
    FFooters.Free();
    TIOExpensesForm::FreeRootReflector();
}

void TFactIOExpensesForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    // Only row 0 is fixed, and it is drawn from the root, so CreateRootReflector has to run before
    // the first painting.
    KVOR_ASSERT(ARow == 0 && FRootReflector, "TFactIOExpensesForm.DrawFixedRow");
    TIOExpensesForm::DrawFixedRow(ACol, ARow, ARect);
}

void TFactIOExpensesForm::CalcFixedRowHeights()
{
    FitHeaderRowToRootName();
}

// Gives the period at which a recalculation begun at AFrom may stop: the first period of the next
// calendar year, or the last period if the variant ends sooner. With 24 monthly periods from
// January 2020, AFrom 3 is March, so the search looks for 1 January 2021 and returns 13. With only
// 12 periods it returns 12.
int TFactIOExpensesForm::GetRecalcStopIndex(int AFrom)
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFactIOExpensesForm.GetRecalcStopIndex");
    const int range = project->GetRange();
    int y = 0, m = 0, d = 0;
    DecodeDate(project->GetDate(AFrom), y, m, d);
    // A start in January, or at or past the last period, stops at itself.
    if (AFrom >= range || m == 1)
        return AFrom;
    const TDateTime nextJanuary = EncodeDate(y + 1, 1, 1);
    for (int p = AFrom + 1; p <= range; ++p)
        if (project->GetDate(p) >= nextJanuary)
            return p;
    return range;
}

TKvorItem *TFactIOExpensesForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    // The base call has already put the new row under its parent, so a count of 1 below means that
    // it is the first child. Only rows of group 4 hand their values down.
    TKvorItem *item = TIOExpensesForm::BuildNewItem(AFamily, AParent, P);
    auto *parent = dynamic_cast<TKvorItem *>(AParent);
    // The first row under a cost row takes over the values it held.
    if (item && parent && parent->GetGroupNo() == 4 && parent->GetCount() == 1)
        parent->MoveData(item);
    return item;
}

void TFactIOExpensesForm::InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags)
{
    // The flags passed in are replaced, not extended. A row under ident 35 also gets efTAX, which
    // keeps it out of the VAT-bearing sum of TOneDataCostItem.
    Flags = TEcoFlags{efONLYSUM};
    if (AParent && AParent->GetIdentNo() == 35)
        Flags.Include(efTAX);
}

// Decides whether a new row goes under the selected one or beside it. A material row at level 3
// takes the new row as a child. So does a row just below a section heading or below group 6, such
// as (2,51) under (2,0), unless it is a wage or tax row. In the remaining cases the selected row's
// parent is returned, so the new row becomes a sibling.
TKvorItem *TFactIOExpensesForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TFactIOExpensesForm.GetItemParent");
    if (AItem->EcoFlagSet(efMATRES) && AItem->GetLevel() < 4)
        return AItem;
    if ((AItem->GetParentIdentNo() == 0 || AItem->GetParentGroupNo() == 6) && !AItem->EcoFlagSet(efSALARY) &&
        !AItem->EcoFlagSet(efTAX))
        return AItem;
    return AItem->GetParent();
}

void TFactIOExpensesForm::miInsertClick()
{
    // Returning null ends the climb through the possible parents. From a row below (4,33) it
    // passes (4,33) and (4,0) and stops there, as ident 0 marks a heading. Rows of group 2 and row
    // (6,1) offer no parent above themselves.
    InsertNewItem(nullptr, [](TKvorItem *Item) -> TKvorItem * {
        KVOR_ASSERT(Item, "GetParentFunc");
        if (Item->GetGroupNo() == 2 || Item->GetIdentNo() == 0 || IsFactRow(Item, 6, 1))
            return nullptr;
        return Item->GetParent();
    });
}

void TFactIOExpensesForm::CheckMenus(int ACol, int ARow)
{
    // The one-column form is called by name, so a version of this method in TIOExpensesForm would
    // not run. The two action updates are therefore called here directly.
    TIoOneColForm::CheckMenus(ACol, ARow);
    actNormUpdate();
    actIndirectCostsUpdate();
    QAction *const editing[] = {miRename, miInsert, miDelete, miCopyStr, miDelStr, miCopyPeriod, miDelPeriod};
    // A read-only window turns off the whole set and stops; nothing below may turn an action on
    // again.
    if (IsReadOnly()) {
        for (QAction *a : editing)
            a->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // The row commands depend on whether the current cell can be edited. The period commands do
    // not, since they work on more than this row.
    const bool canEdit = r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
    miRename->setEnabled(!item->IsSystemItem());
    miInsert->setEnabled(true);
    miCopyStr->setEnabled(canEdit);
    miDelStr->setEnabled(canEdit);
    miCopyPeriod->setEnabled(true);
    miDelPeriod->setEnabled(true);
    // The last row left in the list cannot be deleted, nor can a wage row. The derived windows
    // call this method first and then tighten or replace the result.
    miDelete->setEnabled(ReflexCount() > 1 && r->CanBeDeleted() && !item->EcoFlagSet(efSALARY));
}

void TFactIOExpensesForm::DeletePeriodData()
{
    int p, s, n;
    CurrentPeriod(p, s, n);
    // Only the branch under (4,0) is cleared, for the current sub-column and period. Group 2 keeps
    // its amounts. One period has changed, so the recalculation covers just that one.
    auto *indirect = dynamic_cast<TKvorItem *>(Project()->SearchObject(kCostsFamily, 4, 0));
    KVOR_ASSERT(indirect, "TFactIOExpensesForm.miDelPeriodClick");
    ClearSubtree(indirect, s, p);
    ViewLink()->RecalcProject(kCostsFamily, p, p);
}

void TFactIOExpensesForm::grItemsRowMoved(int FromIndex, int ToIndex)
{
    // The WithinParent rule keeps a dragged row among its siblings.
    MoveRowByDragging(FromIndex, ToIndex, TDragRule::WithinParent, 0);
}

void TFactIOExpensesForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOExpensesForm::FillExportParams(Info);
    // Both callbacks use the form's root and footers, so the form must stay alive until the export
    // has finished.
    Info.EIOnFillFixed = [this](TExportMaster *Master) { ExportRootRow(Master); };
    Info.EIOnFillFooter = [this](TExportMaster *Master) { FFooters.Export(Master); };
    Info.EIBodyDelta2 = 1;
}

void TFactIOExpensesForm::ListChildRows(TKvorItem *Parent)
{
    // In user report mode closed rows are listed with their children too, whatever the user has
    // folded in the window.
    const bool all = UserReportMode();
    for (int k = 0; k < Parent->GetCount(); ++k) {
        auto *row = dynamic_cast<TKvorItem *>(Parent->GetItems(k));
        if (!row || row->EcoFlagSet(efDELETED))
            continue;
        const int index = AddItem(row);
        // AddItem may give a negative index, and then there is no reflector to ask. Such a row is
        // not opened outside report mode.
        TReflector *r = index >= 0 ? Reflectors(index) : nullptr;
        if (all || (r && r->CanBeExpanded() && row->GetExpandedIn(ViewType())))
            ItemsToList(static_cast<TKvorHostObject *>(row), TEcoFlags());
    }
}

// ---- the product cost window -----------------------------------------------------------------

TFactPromExpensesForm::TFactPromExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TFactIOExpensesForm(AViewLink, AViewType, u"Затраты на производство продукции"_s)
{
    // Replaces the two footer rows set by the base constructor. CreateRootReflector matches this
    // by passing -1 in the place where the other windows name group 6.
    grItems->SetFooterRowCount(1);
    miGroupRename = AddMenuAction(u"Изменение характеристик группы статей ..."_s, QKeySequence(),
                                  [this] { miGroupRenameClick(); });
    miGroupRename->setVisible(false);
    miGroupRename->setEnabled(false);
}

void TFactPromExpensesForm::GetItemClassName(TKvorItem *AParent, QString &Name)
{
    // A missing parent falls into the second case and gives the ordinary cost class.
    Name = AParent && IsFactRow(AParent, 2, 51) ? u"TFactVarExpenseItem"_s : u"TFactExpensesItem"_s;
}

void TFactPromExpensesForm::CreateRootReflector()
{
    SetFamilyNo(kCostsFamily);
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFactPromExpensesForm.CreateRootReflector");
    FFooters.Create(kCostsFamily, 4, -1, "TFactPromExpensesForm.CreateRootReflector");
    auto *root = dynamic_cast<TCustomEcoItem *>(project->SearchObject(kCostsFamily, 6, 0));
    KVOR_ASSERT(root, "TFactPromExpensesForm.CreateRootReflector");
    // Both the full cost (6,0) and the materials total (2,91) must exist in the project; the
    // window cannot be built without them.
    FMatResSt = dynamic_cast<TCustomEcoItem *>(project->SearchObject(kCostsFamily, 2, 91));
    KVOR_ASSERT(FMatResSt, "TFactPromExpensesForm.CreateRootReflector");
    SetRootReflector(root, new TFactEcoReflector(root, this, u"Себестоимость произведенной продукции"_s));
}

int TFactPromExpensesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TFactPromExpensesForm.AddItem");
    auto *r = new TFactExpensesReflector(AItem, this);
    // The titles are set on the reflector, so the names kept in the rows do not change.
    if (IsFactRow(AItem, 2, 7))
        r->SetAlias(u"Затраты на оплату труда работников основного производства"_s);
    else if (IsFactRow(AItem, 4, 33))
        r->SetAlias(u"Затраты на оплату труда ВР и АУП"_s);
    return AddReflector(r);
}

void TFactPromExpensesForm::ListExpenseRows()
{
    KVOR_ASSERT(FRootExpenses, "TFactPromExpensesForm.ListExpenseRows");
    const bool all = UserReportMode();
    // Only the first two children of the root are taken as sections; any after them are not shown.
    for (int k = 0; k < 2 && k < FRootExpenses->GetCount(); ++k) {
        auto *section = dynamic_cast<TKvorItem *>(FRootExpenses->GetItems(k));
        KVOR_ASSERT(section, "TFactPromExpensesForm.ListExpenseRows");
        const int index = AddItem(section);
        TReflector *r = Reflectors(index);
        // A folded section keeps its own line and loses only its children. A section that cannot
        // open goes on to ListChildRows, which adds nothing if it is empty.
        if (!all && r->CanBeExpanded() && !section->GetExpandedIn(ViewType()))
            continue;
        ListChildRows(section);
    }
}

void TFactPromExpensesForm::CheckMenus(int ACol, int ARow)
{
    TFactIOExpensesForm::CheckMenus(ACol, ARow);
    // The action is reset before the early returns, so that it does not keep the state of the row
    // selected earlier.
    miGroupRename->setVisible(false);
    miGroupRename->setEnabled(false);
    if (IsReadOnly())
        return;
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    auto *family = dynamic_cast<TFamily *>(item->DoGetFamily());
    if (IsFactRow(item, 2, 0)) {
        TKvorItem *other = family ? family->FindItemWord(2, 51) : nullptr;
        TKvorItem *charges = family ? family->FindItemWord(2, 27) : nullptr;
        // On the heading (2,0) insertion is open only while (2,51) or (2,27) exists and is marked
        // deleted. If both are in use, there is nothing to insert at this level.
        miInsert->setEnabled((other && other->EcoFlagSet(efDELETED)) || (charges && charges->EcoFlagSet(efDELETED)));
    } else {
        miInsert->setEnabled(item->GetGroupNo() == 4 || IsFactRow(item, 2, 51) || item->GetParentIdentNo() == 51);
    }
    // An imported row with a quantity above zero cannot be deleted. The test only turns the action
    // off, so the limits set by the base method stay in force.
    if (item->HasImport() && ImportedQuantity(item) > Currency())
        miDelete->setEnabled(false);
    // The period commands are offered on group 4 alone, the group that DeletePeriodData clears.
    if (item->GetGroupNo() != 4) {
        miCopyPeriod->setEnabled(false);
        miDelPeriod->setEnabled(false);
    }
    miGroupRename->setVisible(IsFactRow(item, 2, 51));
    miGroupRename->setEnabled(IsFactRow(item, 2, 51));
}

void TFactPromExpensesForm::miGroupRenameClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // The value is read before the dialog, because the dialog changes the row in place.
    const TVarExpenses before = item->GetInTotal();
    if (!EditExpensesGroupParams(item))
        return;
    // The views of the norms are refreshed only when a row that was below 2 has changed: going
    // from 1 to 2 refreshes them, going from 2 to 1 does not. The recalculation runs either way,
    // since other parameters may have been edited.
    if (before < 2 && item->GetInTotal() != before)
        UpdateItemZoomViews(item, VkVarExpensesNormatives);
    ViewLink()->RecalcProject(kCostsFamily, 0, Project()->GetRange());
}

// ---- the service and other cost window ----------------------------------------------------------

namespace {

// A free function, because the caption is needed for the base constructor, before the form can be
// asked for its project. A missing link or project gives the general title.
QString ServiceCostsCaption(TViewLink *AViewLink)
{
    TKvorHostObject *project = AViewLink ? AViewLink->Project() : nullptr;
    return project && project->GetEntType() == etSERVICE ? u"Затраты на оказание услуг"_s : u"Затраты"_s;
}

} // namespace

TFactServiceExpensesForm::TFactServiceExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TFactIOExpensesForm(AViewLink, AViewType, ServiceCostsCaption(AViewLink))
{
    miGroupName = AddMenuAction(u"Изменение характеристик группы статей ..."_s, QKeySequence(),
                                [this] { miGroupNameClick(); });
    miGroupName->setVisible(false);
    miGroupName->setEnabled(false);
    actNorm->setToolTip(u"Расход прочих переменных затрат по видам работ, услуг "_s);
}

void TFactServiceExpensesForm::GetItemClassName(TKvorItem *AParent, QString &Name)
{
    TKvorHostObject *project = Project();
    const bool service = project && project->GetEntType() == etSERVICE;
    // The variable-cost class needs both a service enterprise and a parent that is (2,51), (2,91)
    // or a material row. Under (4,33), or in another kind of enterprise, the new row is a
    // one-value cost row.
    const bool variable = AParent && (IsFactRow(AParent, 2, 51) || IsFactRow(AParent, 2, 91) || AParent->EcoFlagSet(efMATRES));
    Name = service && variable ? u"TFactVarExpenseItem"_s : u"TFactOneDataCostItem"_s;
}

void TFactServiceExpensesForm::CreateRootReflector()
{
    SetFamilyNo(kCostsFamily);
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFactServiceExpensesForm.CreateRootReflector");
    auto *root = dynamic_cast<TCustomEcoItem *>(project->SearchObject(kCostsFamily, 6, 0));
    KVOR_ASSERT(root, "TFactServiceExpensesForm.CreateRootReflector");
    FFooters.Create(kCostsFamily, 4, 6, "TFactServiceExpensesForm.CreateRootReflector");
    // Only a service enterprise gets a title of its own; elsewhere the reflector is made without
    // one.
    SetRootReflector(root, project->GetEntType() == etSERVICE
                               ? new TFactEcoReflector(root, this, u"Себестоимость оказанных услуг"_s)
                               : new TFactEcoReflector(root, this));
}

int TFactServiceExpensesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TFactServiceExpensesForm.AddItem");
    auto *r = new TFactIOExpensesReflector(AItem, this);
    if (IsFactRow(AItem, 2, 7))
        r->SetAlias(u"Затраты на оплату труда основного персонала"_s);
    else if (IsFactRow(AItem, 4, 33))
        r->SetAlias(u"Затраты на оплату труда ВП и АУП"_s);
    return AddReflector(r);
}

void TFactServiceExpensesForm::ListExpenseRows()
{
    KVOR_ASSERT(FRootExpenses, "TFactServiceExpensesForm.ListExpenseRows");
    // The children of the root are listed without a limit on their number, unlike in the product
    // window.
    ListChildRows(FRootExpenses);
}

void TFactServiceExpensesForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // CanEdit is set on each path, so the value the grid passed in does not matter. A line without
    // a reflector cannot be edited.
    CanEdit = !IsReadOnly() && r && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TFactServiceExpensesForm::CheckMenus(int ACol, int ARow)
{
    TFactIOExpensesForm::CheckMenus(ACol, ARow);
    miGroupName->setVisible(false);
    miGroupName->setEnabled(false);
    if (IsReadOnly())
        return;
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    TKvorHostObject *project = Project();
    const TCalcType kind = project ? project->GetEntType() : etNONE;
    const bool material = item->EcoFlagSet(efMATRES);
    // The text depends on whether renaming is enabled, which the base call above has just decided
    // for this row.
    miRename->setText(miRename->isEnabled() && material && item->GetGroupNo() == 2 && kind != etSERVICE
                          ? u"Изменение характеристик статьи ..."_s
                          : u"Переименование статьи ..."_s);
    bool insert = item->GetGroupNo() == 4 || item->GetIdentNo() == 51 || item->GetIdentNo() == 91 ||
                  item->GetParentIdentNo() == 51 || item->GetParentIdentNo() == 91 || material;
    // A heading allows insertion if at least one child is marked deleted and is not a wage row.
    // The loop stops at the first such child, so a later one cannot undo the answer.
    if (item->GetIdentNo() == 0)
        for (int k = 0; k < item->GetCount() && !insert; ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(item->GetItems(k)))
                insert = child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efSALARY);
    miInsert->setEnabled(insert);
    // Any sum other than zero blocks deletion here, a negative one included.
    if (item->HasImport() && !ImportedQuantity(item).IsZero())
        miDelete->setEnabled(false);
    // Group parameters can be changed from any group 2 row except wages and (2,27), and not at all
    // for an enterprise of kind etOTHER. The row need not be the group itself, because
    // miGroupNameClick climbs to it.
    const bool groupName = item->GetGroupNo() == 2 && !item->EcoFlagSet(efSALARY) && !IsFactRow(item, 2, 27) &&
                           kind != etOTHER;
    miGroupName->setVisible(groupName);
    miGroupName->setEnabled(groupName);
}

void TFactServiceExpensesForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    TKvorItem *current = CurrentItem();
    // Only material rows need the dialog with material data; with another row, or none, selected
    // the shared insertion does the work.
    if (!current || !current->EcoFlagSet(efMATRES)) {
        TFactIOExpensesForm::InsertNewItem(AOnGetName, AOnGetParent);
        return;
    }
    TKvorItem *parent = GetItemParent(current);
    KVOR_ASSERT(parent, "TFactServiceExpensesForm.InsertNewItem");
    // Kept to tell a child from a sibling later: GetItemParent may have returned the current row
    // itself.
    TKvorItem *own = current->GetParent();
    TMatResourceItemCreateStruct record;
    // The record must be initialised before the dialog fills it; BuildNewItem then creates the row
    // from it.
    KvorInitMatResourceItemCreateStruct(&record);
    // The parents offered stop at the materials total.
    const TGetParentFunc parents = [](TKvorItem *Item) -> TKvorItem * {
        return Item->GetIdentNo() == kFactMaterialsIdent ? nullptr : Item->GetParent();
    };
    if (!KvorInsertServExpensesItem(&record, parent, nullptr, parents))
        return;
    TKvorHostObject *family = current->DoGetFamily();
    KVOR_ASSERT(family, "TFactServiceExpensesForm.InsertNewItem");
    TKvorItem *item = BuildNewItem(family, parent, &record);
    KVOR_ASSERT(item, "TFactServiceExpensesForm.InsertNewItem");
    item->Init(nullptr);
    // Only a sibling is moved next to the current row. A new child stays where BuildNewItem put
    // it.
    if (parent == own)
        PlaceAfter(parent, current, item);
    Project()->SetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(parent, item);
}

void TFactServiceExpensesForm::RenameCurrentItem()
{
    TKvorItem *item = CurrentItem();
    if (!item || !item->EcoFlagSet(efMATRES)) {
        TFactIOExpensesForm::RenameCurrentItem();
        return;
    }
    if (!KvorRenameServExpensesItem(item))
        return;
    // A change that marks the row as modified recalculates the costs and refreshes its norm views.
    // Otherwise only the views that show the row are updated, which happens in both cases.
    if (item->GetModified()) {
        ViewLink()->RecalcProject(kCostsFamily, 1, Project()->GetRange());
        UpdateItemZoomViews(item, VkVarExpensesNormatives);
    }
    UpdateViewsWithItem(item);
}

void TFactServiceExpensesForm::miGroupNameClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *group = r ? r->Item() : nullptr;
    // Climbs from the selected row, itself included, to the nearest one flagged efSUBSUBTOTAL. If
    // there is none, the command does nothing.
    while (group && !group->EcoFlagSet(efSUBSUBTOTAL))
        group = group->GetParent();
    if (!group)
        return;
    // Read before the dialog for the same reason as in the product window, and compared by the
    // same rule afterwards.
    const TVarExpenses before = group->GetInTotal();
    if (!EditExpensesGroupParams(group))
        return;
    if (before < 2 && group->GetInTotal() != before)
        UpdateItemZoomViews(group, VkVarExpensesNormatives);
    ViewLink()->RecalcProject(kCostsFamily, 0, Project()->GetRange());
}

// ---- the trade cost window ------------------------------------------------------------------

TFactTradeExpensesForm::TFactTradeExpensesForm(TViewLink *AViewLink, quint16 AViewType)
    : TFactIOExpensesForm(AViewLink, AViewType, u"Затраты на торговую деятельность"_s)
{
}

void TFactTradeExpensesForm::FormCreate()
{
    TFactIOExpensesForm::FormCreate();
    // Must follow the base call, which sets its own wider limit.
    SetLimit(kTradeNameColumnLimit);
}

void TFactTradeExpensesForm::CreateRootReflector()
{
    SetFamilyNo(kCostsFamily);
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TFactTradeExpensesForm.CreateRootReflector");
    auto *distribution = dynamic_cast<TKvorItem *>(project->SearchObject(kCostsFamily, 6, 1));
    auto *fullCost = dynamic_cast<TKvorItem *>(project->SearchObject(kCostsFamily, 6, 0));
    // FBuyGoods is not checked with these two: it may be null, and ListExpenseRows then leaves its
    // line out.
    KVOR_ASSERT(distribution && fullCost, "TFactTradeExpensesForm.CreateRootReflector");
    // The purchase cost of the goods sold, while the variant holds the goods section.
    FBuyGoods = dynamic_cast<TKvorItem *>(project->SearchObject(eco::kTradeFamily, 6, 5));
    FFooters.Create(kCostsFamily, 4, 6, "TFactTradeExpensesForm.CreateRootReflector");
    // The two roots differ on purpose: the list walks the children of (6,1), while the header line
    // shows the full cost (6,0).
    SetRootReflector(distribution, new TFactEcoReflector(fullCost, this));
}

int TFactTradeExpensesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TFactTradeExpensesForm.AddItem");
    return AddReflector(new TFactTradeExpensesReflector(AItem, this));
}

void TFactTradeExpensesForm::ListExpenseRows()
{
    KVOR_ASSERT(FRootExpenses, "TFactTradeExpensesForm.ListExpenseRows");
    // This row belongs to another family and is not among the root's children, so it is added by
    // hand, ahead of them.
    if (FBuyGoods)
        AddItem(FBuyGoods);
    ListChildRows(FRootExpenses);
}

void TFactTradeExpensesForm::CheckMenus(int ACol, int ARow)
{
    TFactIOExpensesForm::CheckMenus(ACol, ARow);
    if (IsReadOnly())
        return;
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // Replaces the base answer, which allows insertion on any row: here only group 4 takes new
    // rows.
    miInsert->setEnabled(item->GetGroupNo() == 4);
    if (item->HasImport() && ImportedQuantity(item) > Currency())
        miDelete->setEnabled(false);
}


void RegisterFactExpensesExpandRules()
{
    // Both windows get rules for the headings (2,0) and (4,0) of the cost family. The trade window
    // has none here.
    for (quint16 kind : {VkFactPromExpenses, VkFactServiceExpenses}) {
        RegisterExpandRule(kind, {kCostsFamily, 2, 0});
        RegisterExpandRule(kind, {kCostsFamily, 4, 0});
    }
}
