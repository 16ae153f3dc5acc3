/*
 * Shows and edits a project's fixed assets in two grid windows: one with the initial cost and
 * accrued wear at period 0, one with depreciation, cost and norm for each period. Both forms look
 * up the same root item and wrap the items below it in reflectors, through which the grid reads
 * and writes; the reflectors convert column indexes, money scale and the annual norm on the way.
 * CreateRootReflector has to find the root before rows are listed. Commands change the items
 * first, recalculate the project where the change calls for it and notify the views last. Insert,
 * rename, land tax and footer export are free functions that other windows can share.
 */
#include "assets/ui/FundsViews.h"

#include "assets/DepreciationItems.h"
#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/ui/FundsDlgs.h"
#include "assets/ui/OwnMeansViews.h"
#include "assets/ui/StorageViews.h"
#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/ui/IndirectCostsDlgs.h"
#include "views/GraphicReflectors.h"
#include "views/QivDrawGrid.h"
#include "views/PanelStyles.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Gives the multiplier between a norm per period and a norm per year. Any other time type yields
// 1, which leaves the norm as it is stored.
int PeriodsPerYear(TTimeType Type)
{
    switch (Type) {
    case ttYEAR: return 1;
    case ttQUARTER: return 4;
    case ttMONTH: return 12;
    default: return 1;
    }
}

// A null item counts as no group, so callers may pass GetItem() unchecked.
bool IsFundsGroupRow(TKvorItem *Item)
{
    return Item && Item->FlagSet(kFundsGroupRow);
}

bool IsFundsTotalRow(TKvorItem *Item)
{
    return Item && Item->FlagSet(kFundsSystem);
}

// Index 0 titles the cost column and index 1 the wear column. The grid header and the export both
// read this list, so its order must follow the sub-columns.
QStringList OldFundsTitles()
{
    return {u"Первоначальная (восстановительная) стоимость"_s, u" Начисленный износ "_s};
}

} // namespace

QString FundsRowSuffix(TKvorItem *Item)
{
    // Groups and system rows keep their plain names; the suffix tells apart ordinary rows that may
    // share a name but lie in different groups.
    if (!Item || IsFundsGroupRow(Item) || IsFundsTotalRow(Item))
        return QString();
    switch (Item->GetGroupNo()) {
    case 0: return u" (нзкв)"_s;
    case 4096: return u" (нов.)"_s;
    case kFundsGroup: return u" (тек.)"_s;
    default: return QString();
    }
}

// ---- rows of the start-of-plan window --------------------------------------------------------------

void TOldOPFReflector::GetData(Currency &AData, int I, int J)
{
    TKvorItem *item = RequireItem("TOldOPFReflector.GetData");
    Currency value;
    // ConvertIndex turns the window's column into the item's own data index: column 0 reads index
    // 1 and column 1 reads index 3.
    item->GetData(value, I, ConvertIndex(J));
    AData = ScaledMoney(value, dtCost);
}

void TOldOPFReflector::SetData(Currency AData, int I, int J)
{
    TKvorItem *item = RequireItem("TOldOPFReflector.SetData");
    // Exact reverse of GetData: the entered figure is in the displayed scale and is brought back
    // to the item's units before it is stored. Both directions must use the same data type, or a
    // value would change by being edited.
    item->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, ConvertIndex(J));
}

bool TOldOPFReflector::GetNoEdit()
{
    return IsFundsGroupRow(GetItem());
}

// The row kinds are ruled out first and the item has the last word, asked under its own data
// index: for the wear column, J = 1, it is asked about index 3.
bool TOldOPFReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item || IsFundsGroupRow(item) || IsFundsTotalRow(item))
        return false;
    // Land is not worn.
    if (J == 1 && item->FlagSet(kFundsLand))
        return false;
    return item->GetCanEdit(I, ConvertIndex(J));
}

// The root is not listed, so levels move down by one: an item at level 1 is drawn at 0. The lower
// bound keeps an item at level 0 from giving -1.
int TOldOPFReflector::GetLevel()
{
    TKvorItem *item = GetItem();
    return item ? std::max(0, item->GetLevel() - 1) : 0;
}

// Having children is not enough; the item must also confirm it through info 310. The answer starts
// as false, so a row whose item does not reply cannot be expanded.
bool TOldOPFReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    bool held = false;
    if (item && item->GetCount() > 0)
        item->GetInfo(TInfoDst(&held), 310, 0, 0);
    return held;
}

TColor TOldOPFReflector::GetColors(int I, int J)
{
    return IsFundsGroupRow(GetItem()) ? clTeal : TReflector::GetColors(I, J);
}

// ---- rows of the depreciation window ---------------------------------------------------------------

QString TOPFReflector::GetName()
{
    return TPlanEcoReflector::GetName() + FundsRowSuffix(GetItem());
}

// The depreciation window draws two levels whatever the depth of the item tree: groups at 0 and
// the other rows at 1.
int TOPFReflector::GetLevel()
{
    return IsFundsGroupRow(GetItem()) ? 0 : 1;
}

// The annual mode belongs to the form, so a reflector shown by a form of another class gets 1. In
// annual mode a quarterly item gives 4 and a monthly one 12.
int TOPFReflector::NormFactor()
{
    auto *form = dynamic_cast<TDepreciationForm *>(Form());
    TKvorItem *item = GetItem();
    if (!form || !item || !form->GetIsYearNorm())
        return 1;
    return PeriodsPerYear(item->GetTimeType());
}

void TOPFReflector::GetData(Currency &AData, int I, int J)
{
    TPlanEcoReflector::GetData(AData, I, J);
    // Items store the norm per period. With quarters, a stored 2.5 is shown as 10 in annual mode;
    // the other two columns pass through unchanged.
    if (J == 2 && !AData.IsZero())
        AData = AData * double(NormFactor());
}

void TOPFReflector::SetData(Currency AData, int I, int J)
{
    // The division has to come before the base call, which does the storing: an annual 10 entered
    // for a quarterly item is stored as 2.5.
    if (J == 2 && !AData.IsZero())
        AData = AData / double(NormFactor());
    TPlanEcoReflector::SetData(AData, I, J);
    TKvorItem *item = GetItem();
    if (J == 2 && !AData.IsZero() && item)
        item->CopyData(2, I, item->GetRange());
}

// Tells whether the depreciation of a period lies more than one unit below cost times norm.
// Groups, system rows and rows flagged kFundsAmountEntered are exempt, as are the other columns
// and periods before 1.
bool TOPFReflector::ShortOfNorm(int I, int J)
{
    TKvorItem *item = GetItem();
    if (J != 0 || I < 1 || !item || IsFundsGroupRow(item) || IsFundsTotalRow(item) || item->FlagSet(kFundsAmountEntered))
        return false;
    Currency amount, cost, norm;
    // The figures come straight from the item, not through GetData, so neither the display scale
    // nor the annual mode affects the test.
    item->GetData(amount, I, 0);
    item->GetData(cost, I, 1);
    item->GetData(norm, I, 2);
    // The norm is a percentage and one whole unit is left as tolerance. With cost 1000 and norm
    // 2.5 the expected amount is 25, so 24 still passes and 23.99 does not.
    return amount < cost * norm / 100.0 - Currency::FromInt(1);
}

TColor TOPFReflector::GetColors(int I, int J)
{
    if (IsFundsGroupRow(GetItem()))
        return clTeal;
    // KeepsColorOnHighlight uses the same test, so the red stays visible on a highlighted row.
    // Changing the condition here alone would make the two disagree.
    if (ShortOfNorm(I, J))
        return clRed;
    return TPlanEcoReflector::GetColors(I, J);
}

// ---- the start-of-plan windows' base ---------------------------------------------------------------

TIOFundsForm::TIOFundsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOOneDateForm(AViewLink, AViewType, DesignCaption, 1, 0)
{
    grItems->SetHeaderHeight(40);
    grItems->SetDefaultColWidth(120);
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    options.Include(goColSizing);
    grItems->SetOptions(options);
    // The grid reports a row drag here; grItemsRowMoved then decides whether the items behind the
    // rows may change places.
    grItems->OnRowMoved = [this](TQivCustomGrid *S, int F, int T) { RunCommand([&] { grItemsRowMoved(S, F, T); }); };
    miGroupInsert = AddMenuAction(u"Добавление группы ..."_s, QKeySequence(), [this] { InsertFundsItem(true); });
    miInsert = AddMenuAction(u"Добавление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { InsertFundsItem(false); });
    miRename = AddMenuAction(u"Изменение характеристик ..."_s, QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { RenameCurrentItem(); });
    miDelete = AddMenuAction(u"Удаление статьи  ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { DeleteCurrentItem(); });
    PopupMenu->addSeparator();
    SetCanBeLandscape(false);
    // Update requests for the form end in UpdateItemList, which rebuilds the rows from the items.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TIOFundsForm::FormCreate()
{
    // The family number is set before the base FormCreate runs, so that the base already finds it
    // in place.
    SetFamilyNo(kFundsFamilyNo);
    TIOOneDateForm::FormCreate();
    SetExpandable(true);
}

// Rebuilds the row list: old reflectors are cleared before ListRows adds new ones, both inside one
// RunInUpdate. Layout follows when the list is complete, since it depends on the rows.
void TIOFundsForm::UpdateItemList()
{
    KVOR_ASSERT(FRootSt, "TIOFundsForm.UpdateItemList");
    RunInUpdate([this] {
        ClearReflectors();
        ListRows();
    });
    FormResize();
}

void TIOFundsForm::InitColCount()
{
    // Two data columns follow the fixed ones: the cost and the wear.
    grItems->SetColCount(grItems->FixedCols() + 2);
}

int TIOFundsForm::CalcFirstColWidth()
{
    return HasLimit() ? Limit() : TIOOneDateForm::CalcFirstColWidth();
}

// The start period is ignored: a change is recalculated up to the project's last period, or to 0
// when there is no project.
int TIOFundsForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TIOFundsForm::PreparePopupMenu()
{
    if (IsReadOnly()) {
        for (QAction *a : {miGroupInsert, miInsert, miDelete, miRename})
            a->setEnabled(false);
        return;
    }
    TReflector *r = RowReflector(grItems->Row());
    // Without a current item the method returns early and the actions keep the state they had.
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // An ordinary row can be deleted when it has no children and at least one other row is listed.
    bool canDelete = ReflexCount() >= 2 && item->GetCount() == 0;
    // For fixed-asset groups the item's own answer replaces the test above, whatever the number of
    // rows or children.
    if (item->FlagSet(kFundsGroupRow) && item->FlagSet(kFundsFixedAsset))
        canDelete = item->GetCanBeDeleted();
    miDelete->setEnabled(canDelete);
    miInsert->setEnabled(true);
    miGroupInsert->setEnabled(true);
    miRename->setEnabled(true);
}

// The tax may be kept in the expenses, in the plot's own tax item or in the taxes, so the starting
// family is looked up for this item before recalculating from period 1 to the end.
void TIOFundsForm::RecalcLandTax(TKvorItem *Item)
{
    TKvorHostObject *project = Project();
    if (project && ViewLink())
        ViewLink()->RecalcProject(LandTaxFamilyNo(Item), 1, project->GetRange());
}

void TIOFundsForm::InsertFundsItem(bool AGroup)
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TFundsInsertRule rule;
    rule.KindFlag = GetFundsKindFlag();
    // In a window of the fixed-asset kind new rows go to group 0; for any other kind, -1 leaves
    // the group that the target supplies.
    rule.ItemGroup = GetFundsKindFlag() == kFundsFixedAsset ? 0 : -1;
    GetFundsClassName(rule.ClassName);
    TKvorItem *target = nullptr;
    TKvorItem *item = InsertFundsRow(r->Item(), AGroup, rule, target);
    // Null means that the dialog was cancelled or the row could not be created. Nothing is marked
    // dirty and no view is told.
    if (!item)
        return;
    // A new land plot affects the land tax, so that is recalculated before the views are
    // refreshed. A group carrying the land flag has no plot of its own and is skipped.
    if (item->FlagSet(kFundsLand) && !IsFundsGroupRow(item))
        RecalcLandTax(item);
    if (TKvorHostObject *project = Project())
        project->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(target, item);
}

void TIOFundsForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    RenameFundsRow(ViewLink(), r->Item(), FamilyNo());
}

// Deletes the current row after confirmation. Rows with children are refused, so a deletion never
// takes a subtree along.
void TIOFundsForm::DeleteCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TKvorItem *item = r->Item();
    KVOR_ASSERT(item, "DeleteCurrentItem");
    const QString name = item->GetName();
    if (item->GetCount() > 0) {
        ShowWarningFmt(u"Для удаления статьи \"%s\" сначала должны быть удалены все ее подстатьи!"_s, {name});
        return;
    }
    if (ConfirmYesNoFmt(u"Удалить статью \"%s\" ?"_s, {name}) != mrYes)
        return;
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "DeleteCurrentItem");
    TKvorItem *parent = item->GetParent();
    // The item is marked deleted before anything else is told, because listing skips marked items.
    // It must stay allocated through ItemChanged and UpdateViewsWithItem, which both still work
    // with it.
    item->SetDeleted(true);
    // An ordinary row's parent is flagged as modified because it has lost a child; for a group
    // this step is skipped.
    if (!IsFundsGroupRow(item)) {
        KVOR_ASSERT(parent, "DeleteCurrentItem");
        parent->SetModified(true);
    }
    ItemChanged(r, 0, project->GetRange());
    UpdateViewsWithItem(item);
    // Rows of the user go; standard groups stay hidden and may be restored.
    if (item->IsUserItem())
        delete item;
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TIOFundsForm::grItemsRowMoved(TQivCustomGrid *, int FromIndex, int ToIndex)
{
    TReflector *from = RowReflector(FromIndex);
    TReflector *to = RowReflector(ToIndex);
    // The check is made on the items, not on grid positions: rows that are neighbours on screen
    // may have different parents.
    if (from && to && FundsRowsMayMove(from->Item(), to->Item()))
        MoveRowByDragging(FromIndex, ToIndex, TDragRule::WithinParent, 1);
}

// ---- assets in use at the start ---------------------------------------------------------------------

TOldFundsForm::TOldFundsForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOFundsForm(AViewLink, AViewType, u" Основные средства и НА на начало планирования"_s)
{
}

void TOldFundsForm::CreateRootReflector()
{
    SetFamilyNo(kFundsFamilyNo);
    TKvorHostObject *project = Project();
    // The root is the item with ident 0 in kFundsGroup. Listing starts from it, so a missing root
    // stops here and not later in the middle of an update.
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kFundsFamilyNo, kFundsGroup, 0)) : nullptr;
    KVOR_ASSERT(FRootSt, "TOldFundsForm.CreateRootReflector");
}

int TOldFundsForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TOldFundsForm.AddItem");
    return AddReflector(new TOldOPFReflector(AItem, this));
}

void TOldFundsForm::ListRows()
{
    KVOR_ASSERT(FRootSt, "TOldFundsForm.ItemsToList");
    // The root gets no row of its own; the list begins with its children.
    ListChildren(FRootSt, 0);
}

// Adds rows depth first, each parent directly before its children. A child that is skipped takes
// its whole subtree with it.
void TOldFundsForm::ListChildren(TKvorItem *Item, quint32 Excluded)
{
    const bool report = ViewLink() && ViewLink()->UserReportMode();
    for (int i = 0; i < Item->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i));
        if (!child || child->GetGroupNo() != kFundsGroup || child->FlagSet(Excluded) || child->GetDeleted())
            continue;
        const int index = AddItem(child);
        TReflector *r = Reflectors(index);
        // A user report lists everything, collapsed or not. Otherwise a branch is followed when
        // the row can be expanded and is marked as expanded for this view type, so each kind of
        // window keeps its own state.
        if (report || (r && r->CanBeExpanded() && child->GetExpandedIn(ViewType())))
            ListChildren(child, Excluded);
    }
}

void TOldFundsForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // Both the window and the row must agree; GetCanEdit expects the period and sub-column, so the
    // grid column is split into these two first.
    CanEdit = !IsReadOnly() && r && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TOldFundsForm::CalcFixedRowHeights()
{
    TIOFundsForm::CalcFixedRowHeights();
    // The cost title is drawn with word wrap and needs the extra height; the wear title is drawn
    // on a single line.
    FitCaptionHeight(-1, grItems->FixedCols(), OldFundsTitles()[0]);
}

void TOldFundsForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    if (ACol < grItems->FixedCols()) {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, FirstColCaption());
        return;
    }
    const int s = ACol - grItems->FixedCols();
    if (s == 0)
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, OldFundsTitles()[0]);
    else if (s == 1)
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, OldFundsTitles()[1]);
    Q_UNUSED(ARow);
}

void TOldFundsForm::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    QPainter *canvas = GridCanvas();
    TReflector *r = RowReflector(ARow);
    if (!canvas || !r)
        return;
    // Cells closed to editing get the info background, which sets them apart from those open for
    // entry. A selected cell keeps the selection's look.
    if (!GridAcceptsEdit(grItems, ACol, ARow) && !ASelected) {
        canvas->fillRect(ARect, ColorToQColor(clInfoBk));
        canvas->setPen(ColorToQColor(clWindowText));
    }
    const int m = grItems->Margins();
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), GetDateIndex(ACol), GetSubColumn(ACol));
}

void TOldFundsForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOFundsForm::FillExportParams(Info);
    // The two columns are exported as a range of 2, matching the two values ExportRow writes and
    // the two titles given below.
    Info.EIRange = 2;
    Info.EIOnGetSubNames = [](TExportMaster *) { return OldFundsTitles(); };
}

void TOldFundsForm::ExportRow(TReflector *Source, TExportReflector *Target)
{
    if (!Source)
        throw EAssertionFailed(u"Не задан исходный рефлектор"_s);
    if (!Target)
        throw EAssertionFailed(u"Не задан рефлектор экспорта"_s);
    // The tree is shown in the export by indenting names two spaces per level, so a row at level 2
    // starts after four spaces.
    Target->SetName(QString(Source->Level() * 2, u' ') + Source->GetName());
    for (int s = 0; s < 2; ++s) {
        Currency value;
        Source->GetData(value, 0, s);
        // Values under the column counted from 1, data types under the one before.
        Target->SetData(value, s + 1, 0);
        Target->SetDataType(dtCost, s, 0);
    }
}

// ---- steps shared by the fixed-asset and investment windows ------------------------------------------

TKvorItem *CreateFundsRow(TFamily *AFamily, TKvorItem *Parent, TFundsItemCreateStruct *P, const QString &ClassName)
{
    KVOR_ASSERT(P && AFamily && Parent, "TIOFundsForm.CreateNewItem");
    // The group flag outranks the class asked for: a group is created as a subtotal item whatever
    // ClassName says.
    const QString className = (P->ItemFlags & kFundsGroupRow) ? u"TSubTotalFundsItem"_s : ClassName;
    auto *item = dynamic_cast<TKvorItem *>(AFamily->CreateNewKvorObject(className));
    if (!item)
        return nullptr;
    // The record gets its parent and a fresh ident before CreateParam reads it. This replaces the
    // 0 that InsertFundsRow puts in as the ident.
    P->ItemParentGroupNo = Parent->GetGroupNo();
    P->ItemParentIdentNo = Parent->GetIdentNo();
    P->ItemIdentNo = AFamily->GetNextUserIdent(Parent->GetIdentNo());
    item->CreateParam(P);
    // The usage shares follow the row's options: nothing is stored per period.
    item->SetParent(Parent);
    item->Init(nullptr);
    return item;
}

// Picks the family in three steps: the expenses when the project counts land tax in the main cost,
// else the family of the plot's own tax item, else the taxes. A null item also ends at the taxes.
qint16 LandTaxFamilyNo(TKvorItem *Item)
{
    TKvorObject *project = Item ? Item->GetProject() : nullptr;
    if (project && project->GetLandTaxInMainCost())
        return qint16(GetExpensesFamilyNo(project->GetEntType()));
    if (auto *land = dynamic_cast<TFundsItem *>(Item); land && land->LandTaxItem())
        return land->LandTaxItem()->GetFamilyNo();
    return eco::kTaxesFamily;
}

TKvorItem *InsertFundsRow(TKvorItem *Current, bool AGroup, const TFundsInsertRule &Rule, TKvorItem *&Target)
{
    KVOR_ASSERT(Current, "TIOFundsForm.InsertNewItem");
    // A group cannot be placed beside an ordinary row, so the insert starts from that row's parent
    // instead.
    if (AGroup && !IsFundsGroupRow(Current))
        Current = Current->GetParent();
    KVOR_ASSERT(Current && Current->GetParent(), "TIOFundsForm.InsertNewItem");
    TKvorItem *after = nullptr;
    // A row inserted on a group goes inside it and stays where it was attached. In the other cases
    // the new item becomes a sibling and is placed right after Current.
    if (!AGroup && IsFundsGroupRow(Current)) {
        Target = Current;
    } else {
        Target = Current->GetParent();
        after = Current;
    }
    TFundsItemCreateStruct record;
    KvorInitFundsItemCreateStruct(&record);
    if (AGroup) {
        record.ItemGroupNo = kFundsGroup;
        record.ItemIdentNo = 0;
        record.ItemOptions = TItemOptions{pioMainWork};
        record.ItemFlags = 0xC0002;
        // On the way into the dialog Reserved carries the kind flag as a plain number, not a
        // pointer.
        record.Reserved = reinterpret_cast<void *>(quintptr(Rule.KindFlag));
    } else {
        // The target fills in the defaults for a child. The group flag is then removed, since
        // CreateFundsRow would otherwise make a subtotal item.
        Target->AskParam(&record);
        record.ItemFlags &= ~kFundsGroupRow;
        // Zero is a real group number here; a negative value means that the target's own group
        // stands.
        if (Rule.ItemGroup >= 0) {
            record.ItemGroupNo = Rule.ItemGroup;
            record.ItemIdentNo = 0;
        }
    }
    if (!KvorInsertFundsItem(&record, Target))
        return nullptr;
    // Size 0 is the dialog's signal that Reserved now holds a pointer to an existing item. No new
    // item is created in this case, and the order of the children is left alone.
    if (record.Size == 0) {
        // An existing deleted group was chosen: it comes back.
        auto *item = static_cast<TKvorItem *>(record.Reserved);
        KVOR_ASSERT(item, "TIOFundsForm.InsertNewItem");
        item->SetDeleted(false);
        // The restored item keeps its former options unless the rule asks for those chosen in the
        // dialog.
        if (auto *funds = dynamic_cast<TCustomFundsItem *>(item); funds && Rule.RestoreTakesOptions)
            funds->SetOptions(record.ItemOptions);
        return item;
    }
    auto *family = dynamic_cast<TFamily *>(Target->Owner());
    KVOR_ASSERT(family, "TIOFundsForm.InsertNewItem");
    TKvorItem *item = CreateFundsRow(family, Target, &record, Rule.ClassName);
    if (item && after) {
        // Suppose the children are A, B, C and the insert started on A: the new item at index 3
        // moves to index 1. No move is made when it already follows A, and the upper bound keeps
        // the target index inside the list.
        const int at = Target->IndexOf(after);
        const int index = Target->IndexOf(item);
        if (at >= 0 && index >= 0 && index != at + 1)
            Target->Move(index, std::min(at + 1, Target->GetCount() - 1));
    }
    return item;
}

bool RenameFundsRow(TViewLink *Link, TKvorItem *Item, qint16 FamilyNo)
{
    KVOR_ASSERT(Item && Link, "RenameCurrentItem");
    bool forSale = false;
    // The state behind info 313 is read before the dialog and again afterwards, because the
    // comparison decides how the views are refreshed.
    Item->GetInfo(TInfoDst(&forSale), 313, 0, 0);
    if (!KvorRenameFunds(Item))
        return false;
    TKvorHostObject *project = Link->Project();
    KVOR_ASSERT(project, "RenameCurrentItem");
    // A modified item is recalculated from the caller's family. If just the tax item of a land
    // plot changed, recalculation starts from the land tax family instead. If neither changed,
    // nothing is recalculated.
    if (Item->GetModified()) {
        Link->RecalcProject(FamilyNo, 1, project->GetRange());
    } else if (auto *land = dynamic_cast<TFundsItem *>(Item);
               land && land->IsLand() && land->LandTaxItem() && land->LandTaxItem()->GetModified()) {
        Link->RecalcProject(LandTaxFamilyNo(Item), 1, project->GetRange());
    }
    bool nowForSale = false;
    Item->GetInfo(TInfoDst(&nowForSale), 313, 0, 0);
    // This comes after the recalculation so that the windows redraw with the new figures. A change
    // of the 313 state is announced through VmUpdateOtherViews; otherwise a plain update is
    // enough.
    if (nowForSale == forSale)
        Link->UpdateViews();
    else
        Link->Perform(VmUpdateOtherViews, 0, 0);
    return true;
}

void ExportFooterValues(TExportMaster *Master, TReflector *Root, int FirstPeriod, int LastPeriod, int J)
{
    TExportReflector *er = Master ? Master->AddExport() : nullptr;
    if (!er)
        throw EAssertionFailed(u"Ошибка создания экспортного рефлектора"_s);
    if (!Root)
        throw EAssertionFailed(u"Не задан исходный рефлектор"_s);
    er->SetHasData(true);
    er->SetNames(0, Root->GetName());
    er->SetTextColor(Root->Colors(-1, 0));
    int n = 0;
    for (int i = FirstPeriod; i <= LastPeriod; ++i) {
        // The export counts from the start of the window, not of the plan: for periods 5 to 8, n
        // runs from 1 to 4, while i still selects Root's value and colour.
        ++n;
        Currency value;
        Root->GetData(value, i, J);
        // Values under the period counted from 1, data types under the one before.
        er->SetData(value, n, 0);
        er->SetDataType(dtCost, n - 1, 0);
        er->SetDataTextColors(n, 0, Root->Colors(i, J));
    }
}

bool FundsRowsMayMove(TKvorItem *From, TKvorItem *To)
{
    // Both items must have the same parent and different idents; a null on either side refuses the
    // move.
    return From && To && From->GetIdentNo() != To->GetIdentNo() && From->GetParent() == To->GetParent();
}

// ---- depreciation -------------------------------------------------------------------------------------

TIndirectCostsTuningProc &DepreciationShareTuningDialog()
{
    // One variable for the whole program, returned by reference: assigning to the result replaces
    // the dialog for every later call.
    static TIndirectCostsTuningProc dialog = KvorDepreciationShareTuning;
    return dialog;
}

TDepreciationForm::TDepreciationForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Планируемые амортизационные отчисления"_s, 3, 1)
{
    grItems->SetFooterRowCount(1);
    SetTestString(u"  Первоначальная  "_s);
    // Copying and deleting periods are inherited commands; they are both hidden and disabled here,
    // so a shortcut cannot reach them either.
    for (QAction *a : {miCopyPeriod, miDelPeriod}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    actSharingByProduct = AddMenuAction(u"Распределение по видам продукции..."_s, QKeySequence(),
                                        [this] { actSharingByProductExecute(); });
    actSharingByProduct->setToolTip(u"Настройка распределения амортизационных отчислений по видам продукции"_s);
    const auto button = [this](const QString &Hint) {
        QToolButton *b = AddPanelRowButton(pnButtons);
        b->setToolTip(Hint);
        return b;
    };
    btnIndirectCostsTuning = button(actSharingByProduct->toolTip());
    btnIndirectCostsTuning->setObjectName(u"btnIndirectCostsTuning"_s);
    // The button shows a short caption; the command's name is its hint.
    actSharingByProduct->setIconText(u"Р"_s);
    // As the default action, the command passes its text, hint and enabled state to the button, so
    // UpdateSharingAction has to deal with the action alone.
    btnIndirectCostsTuning->setDefaultAction(actSharingByProduct);
    sbOnYear = button(u"Норма амортизации (годовая / за период)"_s);
    sbOnYear->setObjectName(u"sbOnYear"_s);
    sbOnYear->setCheckable(true);
    connect(sbOnYear, &QToolButton::clicked, this, [this] { RunCommand([this] { sbOnYearClick(); }); });
    sbOSCostsToECXN = button(u"Учет расходов по ОС и НА для исчислениия ЕСХН"_s);
    sbOSCostsToECXN->setObjectName(u"sbOSCostsToECXN"_s);
    sbOSCostsToECXN->setText(u"ОС"_s);
    // Hidden until FormCreate has a project to ask whether the button applies.
    sbOSCostsToECXN->setVisible(false);
    sbOSCostsToECXN->setEnabled(false);
    connect(sbOSCostsToECXN, &QToolButton::clicked, this, [this] { RunCommand([this] { sbOSCostsToECXNClick(); }); });
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

TDepreciationForm::~TDepreciationForm() = default;

void TDepreciationForm::FormCreate()
{
    SetFamilyNo(kFundsFamilyNo);
    TIOPlanEcoForm::FormCreate();
    SetExpandable(true);
    TKvorHostObject *project = Project();
    // These choices depend on the project and therefore wait until the base FormCreate has run.
    // Without a project both features stay hidden.
    const bool ecxn = project && project->GetAgroWithECXN();
    sbOSCostsToECXN->setVisible(ecxn);
    sbOSCostsToECXN->setEnabled(ecxn);
    const TCalcType kind = project ? project->GetEntType() : etNONE;
    const bool sharing = !IsReadOnly() && (kind == etPRODUCTION || kind == etAGRO);
    // Visibility is set on the action and on the button separately, so the two lines must be kept
    // together.
    actSharingByProduct->setVisible(sharing);
    btnIndirectCostsTuning->setVisible(sharing);
    UpdateSharingAction();
}

void TDepreciationForm::AfterConstruction()
{
    TIOPlanEcoForm::AfterConstruction();
    CheckMenus(grItems->Col(), grItems->Row());
}

// The button's checked state is itself the mode; no copy is kept. The column title, the row values
// and the chart all ask here and so change together.
bool TDepreciationForm::GetIsYearNorm() const
{
    return sbOnYear && sbOnYear->isChecked();
}

// Product shares can be tuned when the project spreads indirect costs over some products; in the
// other modes the command is disabled.
void TDepreciationForm::UpdateSharingAction()
{
    TKvorHostObject *project = Project();
    actSharingByProduct->setEnabled(project && project->GetIndirectCostByProduct() == icpSomeProducts);
}

void TDepreciationForm::CreateRootReflector()
{
    SetFamilyNo(kFundsFamilyNo);
    TKvorHostObject *project = Project();
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kFundsFamilyNo, kFundsGroup, 0)) : nullptr;
    KVOR_ASSERT(FRootSt, "TDepreciationForm.CreateRootReflector");
    // The reflector for the footer total is created once and reused if this method runs again.
    if (!FRootReflector)
        FRootReflector = new TOPFReflector(FRootSt, this, u"Амортизационные отчисления, всего"_s);
}

void TDepreciationForm::UpdateItemList()
{
    KVOR_ASSERT(FRootSt, "TDepreciationForm.UpdateItemList");
    RunInUpdate([this] {
        ClearReflectors();
        for (int i = 0; i < FRootSt->GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(FRootSt->GetItems(i));
            // The filter applies to the root's direct children; what lies below an accepted child
            // is left to ItemsToListX.
            if (child && child->FlagSet(kFundsDepreciable) && !child->GetDeleted())
                ItemsToListX(child, 0);
        }
    });
}

int TDepreciationForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TDepreciationForm.AddItem");
    return AddReflector(new TOPFReflector(AItem, this));
}

void TDepreciationForm::GetFixedRowCaption(int AIndex, QString &S)
{
    switch (AIndex) {
    case 0: S = u"Сумма амортиз. отчислений"_s; break;
    case 1: S = u"Первоначальная стоимость"_s; break;
    // The title follows the mode, so a reader can tell whether 10 means a year or a single period.
    case 2: S = GetIsYearNorm() ? u"Норма (годовая), %"_s : u"Норма (за период), %"_s; break;
    default: S.clear();
    }
}

TReflector *TDepreciationForm::GetFooterReflectors(int AIndex)
{
    return AIndex == 0 ? FRootReflector : nullptr;
}

void TDepreciationForm::InitGrid()
{
    TIOPlanEcoForm::InitGrid();
    // Norm columns are made just wide enough for the second line of their title. This runs after
    // the base InitGrid so that the base widths do not replace it.
    const int width = TextWidth(grItems->font(), u"(за период), %"_s) + 2 * grItems->Margins();
    for (int col = grItems->FixedCols(); col < grItems->ColCount(); ++col)
        if (GetSubColumn(col) == 2)
            grItems->SetColWidths(col, width);
}

void TDepreciationForm::CalcFixedRowHeights()
{
    const int h = QFontMetrics(grItems->font()).height();
    // Room for two lines of text, as the column titles wrap.
    grItems->SetRowHeights(0, 2 * h + grItems->Margins());
}

int TDepreciationForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TDepreciationForm::SetCurrentFactor(int Value)
{
    // The initial cost, column 1, cannot become the current factor; such a request leaves the
    // previous choice in force.
    if (Value == 1)
        return;
    TIOPlanEcoForm::SetCurrentFactor(Value);
}

void TDepreciationForm::grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit)
{
    TIOPlanEcoForm::grItemsEditCell(Sender, ACol, ARow, CanEdit);
    const int s = GetSubColumn(ACol);
    // The base answer can be narrowed here but not widened. With factor 2, for instance, cost and
    // norm are closed and the amount keeps the base's answer.
    if (s == 1 || s == GetCurrentFactor())
        CanEdit = false;
}

void TDepreciationForm::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    KVOR_ASSERT(FRootReflector, "TDepreciationForm.DrawFooter");
    PaintRootFooterCell(ACol, ARect);
}

void TDepreciationForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    QStringList titles;
    for (int s = 0; s < 3; ++s) {
        QString t;
        GetFixedRowCaption(s, t);
        titles << t;
    }
    // The titles are captured by value because the export calls this later, after the local list
    // is gone. The norm title therefore shows the mode at the time the parameters were filled.
    Info.EIOnGetSubNames = [titles](TExportMaster *) { return titles; };
}

int TDepreciationForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int result = TIOPlanEcoForm::GetGraphicReflectors(AList);
    if (!AList)
        return result;
    const int index = GraphicIndex();
    TKvorHostObject *project = Project();
    // Only the norm, index 2, is scaled, and only in annual mode, so the chart agrees with the
    // grid: a quarterly project gives 4.
    const int factor = index == 2 && GetIsYearNorm() && project ? PeriodsPerYear(project->GetTimeType()) : 1;
    for (int k = 0; k < AList->Count(); ++k) {
        TGraphicReflector *g = AList->Items(k);
        // Idents divisible by 100 keep their plain names: 203 gets its parent's name in front, 200
        // does not.
        TKvorItem *item = g->Item();
        // An object is told apart by its group: "Здания. Офис".
        if (item && item->GetIdentNo() % 100 != 0 && item->GetParent())
            g->SetAlias(item->GetParent()->GetName() + u". "_s + item->GetName());
        // The handler fetches the item's stored value itself and then multiplies it. With a factor
        // of 1 the handler set by the base stays in place.
        if (factor != 1)
            g->OnGetData = [factor](TGraphicReflector *Sender, int I, int J, Currency &AData) {
                Sender->GetItemData(AData, I, J);
                AData = AData * double(factor);
            };
    }
    switch (index) {
    case 0:
        AList->SetYUnits(project ? project->DoGetScaledCurrencyName().toLower() : QString());
        AList->SetMainName(u"Сумма амортизационных отчислений"_s);
        break;
    case 2: {
        AList->SetYUnits(u"Проценты"_s);
        QString title;
        GetFixedRowCaption(2, title);
        AList->SetMainName(title);
        break;
    }
    default:
        AList->SetYUnits(QString());
        AList->SetMainName(u"Первоначальная стоимость"_s);
    }
    return result;
}

bool TDepreciationForm::HandleMessage(TMessage &M)
{
    // A factor change in this family needs a repaint and nothing more, and the message ends here.
    // Those for other families go on to the base.
    if (M.Msg == VmFactorsChanged && M.WParam == quintptr(FamilyNo())) {
        grItems->viewport()->update();
        return true;
    }
    return TIOPlanEcoForm::HandleMessage(M);
}

// Switching the mode changes how norms are shown, not what is stored, so a repaint is enough and
// nothing is recalculated. The main form is told as well.
void TDepreciationForm::sbOnYearClick()
{
    grItems->viewport()->update();
    PostToMainForm(VmPeriodChanged, true, 0, 0);
}

void TDepreciationForm::sbOSCostsToECXNClick()
{
    if (ViewLink())
        ViewLink()->Perform(VmOpenView, VkWriteOffCostsOS, 0);
}

void TDepreciationForm::actSharingByProductExecute()
{
    // The project's mode may have changed since the form was created, so the action's state is
    // refreshed before it is tested below.
    UpdateSharingAction();
    TReflector *r = RowReflector(grItems->Row());
    auto *item = r ? dynamic_cast<TCustomFundsItem *>(r->Item()) : nullptr;
    TKvorHostObject *project = Project();
    if (!item || !project || !actSharingByProduct->isEnabled())
        return;
    // The shares are kept on the expense item linked to this row, not on the row itself, so the
    // dialog works on that link.
    auto *link = dynamic_cast<TCustomExpensesItem *>(item->ExpenseItem(true));
    KVOR_ASSERT(link, "TDepreciationForm.actSharingByProductExecute");
    auto *gain = dynamic_cast<TKvorItem *>(project->DoGetGainItem());
    if (!gain)
        return;
    const bool changed = TuneProductShares(gain, link, DepreciationShareTuningDialog(),
                                           u"Распределение амортизационных отчислений"_s, false);
    // A row that follows its parent's tuning needs no link of its own.
    if (link->GetUsedParentTuning())
        item->SetInfo(nullptr, 283, 0, 0);
    if (changed)
        ViewLink()->RecalcProject(FamilyNo(), 1, project->GetRange());
}

// ---- registration -------------------------------------------------------------------------------------
