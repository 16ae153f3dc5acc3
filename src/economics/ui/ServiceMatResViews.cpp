/*
 * Shows per period what was spent on and bought of the material rows of a service plan, with the
 * opening and closing rest of the current row in the footer. TServMatResReflector maps the
 * sub-columns to the item's data, and the cells, the footer and the export read through it. Moving
 * to another row re-checks the commands and repaints the footer. Commands that change rows do so
 * first and then have the project recalculated or the other windows updated.
 */
#include "economics/ui/ServiceMatResViews.h"

#include "core/ExportSheets.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/EcoConsts.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/ServiceMatResDlgs.h"
#include "views/GraphicReflectors.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The root lookup and the list of offered parents both depend on this number. The dialog tests the
// same 91 as a literal, so the two must change together.
constexpr qint16 kServiceMaterialsIdent = 91;

const QString kSpent = u"Израсходовано на работы/услуги"_s;
const QString kBought = u"Приобретено"_s;

// Sub-columns of the reflector: 0 spending, 1 purchases, 2 and 3 the rest
// (the rest columns are the footer's).
constexpr int kSpentColumn = 0;
constexpr int kBoughtColumn = 1;
constexpr int kRestColumn = 2;

} // namespace

// ---- the rows ----------------------------------------------------------------------------------

int TServMatResReflector::ConvertIndex(int J)
{
    // Both rests share data index 37. Opening and closing differ only in the period the caller
    // passes, the one before or the one shown.
    switch (J) {
    case 1: return 44;
    case 2:
    case 3: return 37;
    default: return 0;
    }
}

bool TServMatResReflector::GetCanEdit(int I, int J)
{
    // Only the two movement columns take input; the rests are for reading, whatever the item
    // itself would allow.
    TKvorItem *item = GetItem();
    return !GetNoEdit() && item && J < kRestColumn && item->GetCanEdit(I, ConvertIndex(J));
}

TColor TServMatResReflector::GetColors(int, int)
{
    TKvorItem *item = GetItem();
    return item && item->EcoFlagSet(efSUBSUBTOTAL) ? clMaroon : 0;
}

void TServMatResReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    TKvorItem *item = GetItem();
    if (!Canvas || !item)
        return;
    // The sign is read from the prepared text, so the base call must come first. A negative rest
    // is drawn in red.
    if (I >= 0 && J >= kRestColumn && S.startsWith(u'-')) {
        Canvas->setPen(ColorToQColor(clRed));
        return;
    }
    // Outside the periods, the underline marks childless rows with entry per unit or per volume,
    // the rows for which actNormUpdate enables the norms in a service project.
    if (I < 0 && item->GetCount() == 0 && item->GetInTotal() < meINTOTAL) {
        QFont font = Canvas->font();
        font.setUnderline(true);
        Canvas->setFont(font);
    }
}

// ---- the window --------------------------------------------------------------------------------

TfmMatResForService::TfmMatResForService(TViewLink *AViewLink, quint16 AViewType)
    : TIOCanInsertForm(AViewLink, AViewType, u"Планирование затрат на материальные ресурсы"_s, 2, 2)
{
    SetFamilyNo(eco::kPlanExpensesFamily);
    grItems->SetFooterRowCount(2);

    actSuppliers = new QAction(u"Поставщики материальных ресурсов"_s, this);
    actSuppliers->setToolTip(u"Поставщики материальных ресурсов"_s);
    connect(actSuppliers, &QAction::triggered, this, [this] { RunCommand([this] { actSuppliersExecute(); }); });
    sbSuppliers = AddPanelButton(pnButtons, "sbSuppliers", u"П"_s, u"Поставщики материальных ресурсов"_s);
    SetPanelButtonAction(sbSuppliers, actSuppliers);

    actNorm = new QAction(u"Расход ресурсов по видам работ, услуг "_s, this);
    actNorm->setToolTip(u"Расход ресурсов по видам работ, услуг "_s);
    actNorm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    actNorm->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actNorm, &QAction::triggered, this, [this] { RunCommand([this] { actNormExecute(); }); });
    // The window itself must carry the action for Ctrl+Enter to work while it or a child has the
    // focus; with this shortcut context a menu entry alone would not do.
    addAction(actNorm);
    sbNormative = AddPanelButton(pnButtons, "sbNormative", u"Н"_s, u"Расход ресурсов по видам работ, услуг "_s);
    SetPanelButtonAction(sbNormative, actNorm);

    miRename->setText(u"Изменение характеристик статьи ..."_s);
    AddMenuSeparator();
    miNorma = actNorm;
    PopupMenu->addAction(miNorma);
    miGroupName = AddMenuAction(u"Изменение характеристик группы статей ..."_s, QKeySequence(),
                                [this] { miGroupNameClick(); });
    // The window has no choice of the computed indicator.
    miChangeActiveFactor->setVisible(false);
    miChangeActiveFactor->setEnabled(false);

    // The handler calls grItemsSelectionChanged itself and then adds the command state and the
    // footer. During closing it does nothing, because these steps read the current row.
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        if (ViewState().Contains(vsCLOSING))
            return;
        grItemsSelectionChanged(Sender, ACol, ARow);
        actNormUpdate();
        // The footer shows the rests of the current row.
        if (!Updating())
            grItems->viewport()->update();
    };
}

void TfmMatResForService::FormCreate()
{
    SetFamilyNo(eco::kPlanExpensesFamily);
    TIOCanInsertForm::FormCreate();
    SetExpandable(true);
}

void TfmMatResForService::AfterConstruction()
{
    TIOCanInsertForm::AfterConstruction();
    OnUpdate = [this](TPrimaryForm *) { RefillRows(); };
    if (FRootItem) {
        InitView();
        CheckMenus(grItems->Col(), grItems->Row());
    }
}

void TfmMatResForService::RefillRows()
{
    if (!FRootItem)
        return;
    BeginUpdate();
    // An exception must not leave the window in its updating state: the selection handler skips
    // the footer repaint while Updating() holds.
    try {
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FRootItem), TEcoFlags());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TfmMatResForService::CreateRootReflector()
{
    SetFamilyNo(eco::kPlanExpensesFamily);
    TKvorHostObject *project = Project();
    // A missing project, no match and a match of another type all give null, which the assertion
    // then catches.
    FRootItem = project ? dynamic_cast<TKvorItem *>(project->SearchObject(eco::kPlanExpensesFamily, 2, kServiceMaterialsIdent))
                        : nullptr;
    KVOR_ASSERT(FRootItem, "TfmMatResForService.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TServMatResReflector(FRootItem, this);
}

int TfmMatResForService::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmMatResForService.AddItem");
    return AddReflector(new TServMatResReflector(AItem, this));
}

TKvorItem *TfmMatResForService::CurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    return r ? r->Item() : nullptr;
}

// Decides whether a new row becomes a sibling or a child. Two is added to a shown row's level: at
// reflector level 2 the sum is 4, over 3, and the item's parent is returned if it has one; at
// level 1 the sum is 3 and the item itself becomes the parent.
TKvorItem *TfmMatResForService::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmMatResForService.GetItemParent");
    TReflector *r = FindItemReflector(AItem);
    const int level = r ? r->Level() + 2 : AItem->GetLevel();
    return level > 3 && AItem->GetParent() ? AItem->GetParent() : AItem;
}

void TfmMatResForService::GetFixedRowCaption(int SubColumn, QString &S)
{
    S = SubColumn == kSpentColumn ? kSpent : SubColumn == kBoughtColumn ? kBought : QString();
}

int TfmMatResForService::CalcFirstColWidth()
{
    // The opening rest caption stands in this column too, so its width with two spaces and both
    // margins is the least the column may have.
    int w = TIOCanInsertForm::CalcFirstColWidth();
    TMeasureCanvas measure(grItems->font());
    return std::max(w, measure.Canvas()->fontMetrics().horizontalAdvance(OpeningRestCaption() + u"  "_s) +
                           2 * grItems->Margins());
}

void TfmMatResForService::CalcFixedRowHeights()
{
    // Heights are set before anything is painted: measured in the grid's font.
    const int h = QFontMetrics(grItems->font()).boundingRect(u'H').height();
    // Room for two caption lines: a letter height of 9 and margins of 4 give 2 * 9 + 4 / 2 = 20.
    grItems->SetRowHeights(0, 2 * h + GridMargins() / 2);
    FitHeaderRowToRootName();
}

void TfmMatResForService::DrawFooterCell(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    // Footer rows are counted from the footer's own top.
    const bool opening = ARow <= 0;
    if (ACol < grItems->FixedCols()) {
        canvas->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         opening ? OpeningRestCaption() : ClosingRestCaption());
        return;
    }
    // The figures come from the grid's current row, not from ARow, which only tells opening from
    // closing. Without a reflector there the captions are still drawn and the figures stay blank.
    TReflector *r = RowReflector(grItems->Row());
    if (!r)
        return;
    const int s = GetSubColumn(ACol);
    const int i = GetDateIndex(ACol);
    // The rest before the period under the spending, the rest of the period under the purchases.
    if (opening && s == kSpentColumn)
        r->Paint(canvas, rect, i - 1, kRestColumn);
    else if (!opening && s == kBoughtColumn)
        r->Paint(canvas, rect, i, kRestColumn + 1);
}

// ---- commands ----------------------------------------------------------------------------------

void TfmMatResForService::CheckMenus(int ACol, int ARow)
{
    TIOCanInsertForm::CheckMenus(ACol, ARow);
    // Hidden again after the base has set the menus, so the command stays unavailable whatever
    // state the base gave it.
    miChangeActiveFactor->setVisible(false);
    miChangeActiveFactor->setEnabled(false);
    miGroupName->setEnabled(!IsReadOnly() && FRootItem);
    actNormUpdate();
}

void TfmMatResForService::actNormUpdate()
{
    TKvorItem *item = CurrentItem();
    TKvorHostObject *project = Project();
    // Norms open only in a service project and for a childless row that is not meINTOTAL.
    // Suppliers need just a current row.
    actNorm->setEnabled(project && project->GetEntType() == etSERVICE && item && item->GetInTotal() != meINTOTAL &&
                        item->GetCount() == 0);
    actSuppliers->setEnabled(item != nullptr);
}

void TfmMatResForService::actNormExecute()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TfmMatResForService.actNormExecute");
    // The item is cast to TKvorObject before it becomes an integer, because base and derived
    // addresses can differ and the receiver must convert back to the same type.
    ViewLink()->Perform(VmOpenZoomView, VkVarExpensesNormatives, intptr_t(static_cast<TKvorObject *>(item)));
}

void TfmMatResForService::actSuppliersExecute()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TfmMatResForService.sbSuppliersClick");
    ViewLink()->Perform(VmOpenZoomView, VkExpensesSuppliers, intptr_t(static_cast<TKvorObject *>(item)));
}

// Both callbacks are ignored: the name is proposed from the host row, and the parents come from
// the local function below. Cancelling the dialog leaves the plan as it was.
void TfmMatResForService::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TKvorItem *current = CurrentItem();
    KVOR_ASSERT(current, "TfmMatResForService.InsertNewItem");
    // Kept apart because the dialog may replace parent with another row the user chose.
    TKvorItem *ownParent = current->GetParent();
    TKvorItem *parent = GetItemParent(current);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    // The parents offered stop at the materials root.
    const TGetParentFunc parents = [](TKvorItem *Item) -> TKvorItem * {
        KVOR_ASSERT(Item, "TfmMatResForService.InsertNewItem");
        return Item->GetIdentNo() == kServiceMaterialsIdent ? nullptr : Item->GetParent();
    };
    if (!KvorInsertServExpensesItem(&record, parent, nullptr, parents))
        return;
    TKvorHostObject *family = ownParent ? ownParent->DoGetFamily() : nullptr;
    KVOR_ASSERT(family, "TfmMatResForService.InsertNewItem");
    TKvorItem *item = BuildNewItem(family, parent, &record);
    KVOR_ASSERT(item, "TfmMatResForService.InsertNewItem");
    item->Init(nullptr);
    // Under the same parent the new row is moved directly behind the current one: with the current
    // at 2 and the new one at 5, it goes to 3. Under another parent it stays where it was created.
    if (parent == ownParent) {
        int index = parent->IndexOf(current);
        const int at = parent->IndexOf(item);
        if (index >= 0 && at >= 0) {
            if (item->GetIdentNo() < 256 && at < index)
                --index;
            if (at != index + 1)
                parent->Move(at, std::clamp(index + 1, 0, parent->GetCount() - 1));
        }
    }
    Project()->SetDirty(true);
    // Sent after the move, so the other windows read the final order.
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(parent, item);
}

void TfmMatResForService::UpdateNormViews(TKvorItem *Item)
{
    UpdateItemZoomViews(Item, VkVarExpensesNormatives);
}

void TfmMatResForService::RenameCurrentItem()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "RenameCurrentItem");
    if (!KvorRenameServExpensesItem(item))
        return;
    // Figures are recalculated only if the item reports a change, while the windows showing it are
    // updated after any confirmed edit.
    if (item->GetModified()) {
        ViewLink()->RecalcProject(eco::kPlanExpensesFamily, 1, Project()->GetRange());
        UpdateNormViews(item);
    }
    UpdateViewsWithItem(item);
}

void TfmMatResForService::miGroupNameClick()
{
    if (!FRootItem)
        return;
    // Read before the dialog, which edits the root in place. The norm windows are refreshed only
    // when the group leaves per-unit or per-volume entry for another mode; the recalculation
    // follows any confirmed edit.
    const TVarExpenses before = FRootItem->GetInTotal();
    if (!EditExpensesGroupParams(FRootItem))
        return;
    if ((before == meFORUNIT || before == meFOREACH) && FRootItem->GetInTotal() != before)
        UpdateNormViews(FRootItem);
    ViewLink()->RecalcProject(eco::kPlanExpensesFamily, 0, Project()->GetRange());
}

// ---- charts ------------------------------------------------------------------------------------

int TfmMatResForService::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TfmMatResForService.GetGraphicReflectors");
    TKvorHostObject *project = Project();
    const QString currency = project ? project->DoGetScaledCurrencyName().toLower() : QString();
    // An index inside the header period leaves the choice of rows to the base and only names the
    // result after the sub-column. Past it, the chart compares spending and purchases of one row,
    // the first selected one that has a reflector.
    if (GraphicIndex() < grItems->HeaderPeriod()) {
        const int result = TIOCanInsertForm::GetGraphicReflectors(AList);
        if (result > 0) {
            QString name;
            GetFixedRowCaption(GraphicIndex(), name);
            AList->SetMainName(name);
            AList->SetYUnits(currency);
        }
        return result;
    }
    TReflector *r = nullptr;
    for (int row = grItems->FixedRows(); row < grItems->RowCount() && !r; ++row)
        if (grItems->SelectedRows(row))
            r = RowReflector(row);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return 0;
    for (const auto &[name, kind] : {std::pair{kSpent, 0}, std::pair{kBought, 4}}) {
        TGraphicReflector *g = AList->AddGraphicReflector();
        g->SetItem(item);
        g->SetAlias(name);
        g->SetGraphOwnIndex(IndexOfReflector(r));
        g->SetGraphDataType(dtCost);
        g->SetSelectionIndex(kind);
    }
    AList->RangeType = rtInput;
    AList->SetStateIs(gsMoneyType, true);
    AList->SetMainName(item->GetName().trimmed());
    AList->SetYUnits(currency);
    return AList->Count();
}

// ---- export ------------------------------------------------------------------------------------

void TfmMatResForService::FillExportParams(TExportInfoStruct &Info)
{
    TIOCanInsertForm::FillExportParams(Info);
    // A set bit hides a sub-column: 1 is spending, 2 is purchases. With a value of 2 the names are
    // opening rest, spending and closing rest, as the rests are listed regardless.
    const quint32 hidden = SubColsVisability();
    QStringList names{OpeningRestCaption()};
    if (!(hidden & 1u))
        names << kSpent;
    if (!(hidden & 2u))
        names << kBought;
    names << ClosingRestCaption();
    Info.EIPeriod = 1;
    Info.EIFixedRows = 1;
    Info.EIBodyDelta1 = Info.EIBodyDelta2 = 0;
    Info.EIColCount = Info.EIFixedCols + Info.EIStdCols;
    Info.EIFlags |= 4;
    // The list is copied into the callback, which can therefore outlive this call. Its order must
    // match the subRow calls in ExportReflector.
    Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
    // Sub-columns become rows of the sheet, from 2 with both movements hidden up to 4.
    Info.EIColsToRows = int(names.size());
    Info.EIStdInvisible = 0;
    // Each row is a head row with its movements as rows below it.
    Info.EIOnFillBody = [this](TExportMaster *Master) {
        for (int i = 0; i < ReflexCount(); ++i)
            ExportReflector(Master, Reflectors(i));
    };
}

void TfmMatResForService::ExportReflector(TExportMaster *AMaster, TReflector *AObject)
{
    if (!AObject)
        return;
    TKvorItem *item = AObject->Item();
    KVOR_ASSERT(item && AMaster, "TfmMatResForService.ExportReflector");
    const bool group = item->EcoFlagSet(efSUBSUBTOTAL);
    const QString lead = group ? QString() : u"  "_s;
    const TColor colour = group ? clMaroon : clNavy;
    TExportReflector *head = AMaster->AddExport();
    if (!head)
        throw EAssertionFailed(u"Ошибка создания экспортного рефлектора"_s);
    head->SetNames(0, lead + AObject->GetName());
    head->SetLevel(AObject->Level());
    head->SetTextColor(colour);
    // An item expanded in this window gives only its head row, without movements.
    if (item->GetExpandedIn(ViewType()))
        return;
    const int range = Range();
    // In user report mode the columns start at the chosen period: with LookUpStartIndex() at 4, d
    // is 3 and column 1 reads period 4.
    const int d = UserReportMode() ? LookUpStartIndex() - 1 : 0;
    const quint32 hidden = SubColsVisability();
    // Writes one movement over all periods. Shift moves the period read: the opening rest uses -1,
    // so with d at 0 column 1 takes it from period 0, while the closing rest takes period 1.
    auto subRow = [&](const QString &Name, int Column, int Shift, bool Rest) {
        TExportReflector *row = AMaster->AddExport();
        if (!row)
            throw EAssertionFailed(u"Ошибка создания экспортного рефлектора"_s);
        row->SetLevel(AObject->Level() + 1);
        row->SetNames(0, lead + u"  "_s + Name);
        row->SetTextColor(colour);
        for (int m = 1; m <= range; ++m) {
            Currency v;
            AObject->GetData(v, m + d + Shift, Column);
            row->SetData(v, m, 0);
            row->SetDataType(dtCost, m - 1, 0);
            // Red is kept for negative rests, as on the screen; a negative movement keeps the
            // row's colour.
            row->SetDataTextColors(m, 0, Rest && v.Raw() < 0 ? clRed : colour);
        }
    };
    subRow(OpeningRestCaption(), kRestColumn, -1, true);
    if (!(hidden & 1u))
        subRow(kSpent, kSpentColumn, 0, false);
    if (!(hidden & 2u))
        subRow(kBought, kBoughtColumn, 0, false);
    subRow(ClosingRestCaption(), kRestColumn + 1, 0, true);
}
