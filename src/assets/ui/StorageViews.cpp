/*
 * Shows the stocks held when the plan begins, for products, goods and resources, in three windows
 * on one base form. A window picks its root item in `CreateRootReflector`, which must run before
 * `UpdateItemList` fills the rows from that root. Row classes turn a sub-column into the item's
 * data kind with `ConvertIndex`, and data types and edit rights follow from that kind. The base
 * lays out the columns, including the optional unit column, and serves drawing and export. Changes
 * that affect figures end in `RecalcToRange`, which recalculates up to the project's range.
 */
#include "assets/ui/StorageViews.h"

#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "core/Families.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/ProductItems.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/PlanProductViews.h"
#include "economics/ui/ProductDlgs.h"
#include "economics/ui/ServiceMatResDlgs.h"
#include "partners/ui/GoodsViews.h"
#include "views/FormWithUnitColExportManagers.h"
#include "views/IOShowUnitForms.h"
#include "views/QivDrawGrid.h"
#include "views/QivNavigators.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kGoodsFamilyNo = 35;
constexpr qint16 kExpensesFamilyNo = 21;
// Identifies the resources row: the root of the resources window, drawn green there and refused as
// a parent source by the insertion filters.
constexpr qint16 kResourcesIdent = 91;
// The item flag behind the homogeneous group command; `miGroupSumClick` toggles it.
constexpr quint32 kHomogeneousGroup = 0x4000000;
// The widest the unit column gets. `FormResize` and `FullColumnsWidth` reserve this much even
// while the column is hidden.
constexpr int kUnitWidth = 78;

// Goes by the flag and not by the number of sub-items, so a group that is still empty counts as
// one.
bool IsResourceGroup(TKvorItem *Item)
{
    return Item && Item->EcoFlagSet(efSUBSUBTOTAL);
}

// A missing project counts as not being a service plan.
bool IsServicePlan(TKvorObject *Project)
{
    return Project && Project->GetEntType() == etSERVICE;
}

// Null without a project or when the object found is not a `TKvorItem`; the caller asserts on it.
TKvorItem *StorageProjectRow(TKvorHostObject *Project, qint16 Family, qint16 Group, qint16 Ident)
{
    return Project ? dynamic_cast<TKvorItem *>(Project->SearchObject(Family, Group, Ident)) : nullptr;
}

} // namespace

// ---- rows ------------------------------------------------------------------------------------------

int TStorageReflector::ConvertIndex(int J)
{
    // Quantity is kind 7 and value kind 17 here; derived rows replace the mapping with kinds of
    // their own.
    switch (J) {
    case 0: return 7;
    case 1: return 17;
    default: return 0;
    }
}

// Serves the derived rows too, hence the kinds that the base mapping does not yield. Quantities
// have a type only if the item keeps natural data; otherwise, and for an unlisted kind such as -1,
// the cell has none.
TTypeEcoData TStorageReflector::KindDataType(int Kind)
{
    TKvorItem *item = GetItem();
    switch (Kind) {
    case 0:
    case 7:
    case 38: return item && item->GetHasNatData() ? dtNat : dtNone;
    case 1:
    case 6:
    case 17:
    case 19:
    case 37: return dtCost;
    default: return dtNone;
    }
}

TTypeEcoData TStorageReflector::DataType(int J)
{
    // `ConvertIndex` is virtual, so a derived row gets the type of its own kind: sub-column 0 of a
    // resource leads to 38, or to 37 on a service plan.
    return KindDataType(ConvertIndex(J));
}

bool TStorageReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    // A row with sub-items is locked; figures are typed into the leaves.
    if (!item || item->GetCount() > 0)
        return false;
    const int kind = ConvertIndex(J);
    // A negative kind means the sub-column has no data, and the item is not asked about it.
    // Otherwise the item decides.
    return kind >= 0 && item->GetCanEdit(I, kind);
}

int TProductStorageReflector::ConvertIndex(int J)
{
    TKvorItem *item = GetItem();
    TKvorObject *project = item ? item->GetProject() : nullptr;
    switch (J) {
    case 0: return 7;
    case 1: return 17;
    // The third column changes its meaning with the project: the cost of semi-finished products
    // (19) if it has them, else work in progress (6). The captions in `GetFixedRowCaption` make
    // the same choice and must stay in step with it.
    case 2: return project && project->GetHasSemiFinishedProduct() ? 19 : 6;
    case 3: return 6;
    default: return 0;
    }
}

bool TProductStorageReflector::GetCanEdit(int, int J)
{
    TKvorItem *item = GetItem();
    // Only products keep stocks: a kind of services (the window opened on a
    // service plan) keeps none, so no figure typed for it would stay.
    if (!dynamic_cast<TCustomProductItem *>(item) || item->GetCount() > 0)
        return false;
    const bool semi = item->EcoFlagSet(efSEMIPRODUCT);
    // The quantity is open for finished and semi-finished products alike, while the two cost
    // columns exclude each other: kind 17 takes finished products, kind 19 semi-finished ones.
    if (J == 0)
        return true;
    if (J == 1)
        return !semi;
    const int kind = ConvertIndex(J);
    if (kind == 19)
        return semi;
    // Work in progress can be typed just for products flagged as having it.
    if (kind == 6)
        return item->EcoFlagSet(efNZP);
    return false;
}

int TMatResStorageReflector::ConvertIndex(int J)
{
    TKvorItem *item = GetItem();
    // A service plan shows one column, the value, so sub-column 0 leads to 37 there and the rest
    // to nothing.
    if (IsServicePlan(item ? item->GetProject() : nullptr))
        return J == 0 ? 37 : -1;
    switch (J) {
    case 0: return 38;
    case 1: return 37;
    default: return -1;
    }
}

int TMatResStorageReflector::GetLevel()
{
    // The resources row stands two levels deep in its section.
    const int level = TStorageReflector::GetLevel();
    // Level 3 becomes 1, and level 1 stops at 0 instead of going negative; a level of 0 or below
    // passes unchanged.
    return level > 0 ? std::max(0, level - 2) : level;
}

TColor TMatResStorageReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    return item && item->GetIdentNo() == kResourcesIdent ? clGreen : TStorageReflector::GetColors(I, J);
}

// ---- the stock window's base -------------------------------------------------------------------------

TIOStorageForm::TIOStorageForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption,
                               int AHeaderPeriod)
    : TIOOneDateForm(AViewLink, AViewType, DesignCaption, AHeaderPeriod, 2)
{
    miRename = AddMenuAction(u"Переименование ..."_s, QKeySequence(Qt::CTRL | Qt::Key_E), [this] { RenameCurrentItem(); });
    miInsert = AddMenuAction(u"Добавление товара ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { InsertNewItem(nullptr, nullptr); });
    miDelete = AddMenuAction(u"Удаление товара ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { DeleteCurrentItem(); });
    PopupMenu->addSeparator();
    miGroupSum = AddMenuAction(u"Однородная группа товаров"_s, QKeySequence(), [this] { miGroupSumClick(); });
    miGroupSum->setCheckable(true);
    // Hidden until `PreparePopupMenu` finds a row with sub-items.
    miGroupSum->setVisible(false);
    miGroupSum->setEnabled(false);
    btnShowUnit = new QToolButton(pnButtons);
    btnShowUnit->setObjectName(u"btnShowUnit"_s);
    btnShowUnit->setToolTip(u"Показать/скрыть единицы измерения"_s);
    btnShowUnit->setCheckable(true);
    btnShowUnit->setAutoRaise(true);
    btnShowUnit->setFixedSize(28, 28);
    if (QLayout *layout = pnButtons->layout())
        layout->addWidget(btnShowUnit);
    connect(btnShowUnit, &QToolButton::clicked, this, [this] { RunCommand([this] { btnShowUnitClick(); }); });
    // Any update of the form rebuilds the rows from the root item.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TIOStorageForm::FormCreate()
{
    TIOOneDateForm::FormCreate();
    SetExpandable(true);
    SetCanBeLandscape(false);
    if (IsReadOnly())
        for (QAction *a : {miRename, miInsert, miDelete})
            a->setEnabled(false);
    sbEditRight->setEnabled(false);
    sbEditRight->hide();
    Navigator->hide();
    TKvorHostObject *project = Project();
    // Variant number 0 is read here as well, although `btnShowUnitClick` stores the choice only
    // for numbers above 0.
    if (project && project->DoGetVarNum() >= 0) {
        FShowUnit = ReadShowUnitSetting(project, ViewType());
        btnShowUnit->setChecked(FShowUnit);
        // `InitColCount` reads FShowUnit, so the setting has to be loaded first.
        if (FShowUnit)
            InitColCount();
    }
}

void TIOStorageForm::UpdateItemList()
{
    // `CreateRootReflector` must have found the root by now.
    KVOR_ASSERT(FRootSt, "TIOStorageForm.UpdateItemList");
    RunInUpdate([this] {
        ClearReflectors();
        ItemsToList(FRootSt, 0);
    });
}

// Gives the goods window its rows; the product and resource windows override it with their own row
// classes.
int TIOStorageForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOStorageForm.AddItem");
    return AddReflector(new TStorageReflector(AItem, this));
}

void TIOStorageForm::InitColCount()
{
    // With two data columns the grid has three columns, or four once the units are shown.
    grItems->SetFixedCols(FShowUnit ? 2 : 1);
    grItems->SetColCount(grItems->FixedCols() + grItems->HeaderPeriod());
}

void TIOStorageForm::InitGrid()
{
    FormResize();
    // Three or more columns get a taller header, as their longer captions wrap.
    grItems->SetRowHeights(0, grItems->HeaderPeriod() < 3 ? 28 : 40);
}

// Shares the viewport between the name, unit and data columns. Take a 150 wide caption, two data
// columns of 90, no units and grid lines of 1. At 500 wide, 498 remain: the data columns keep 90
// and the name gets 318. At 302 wide, 300 remain, below the 408 needed, so the data columns shrink
// to (300 - 150) / 2 = 75 and the name keeps 150.
void TIOStorageForm::FormResize()
{
    if (!grItems || grItems->ColCount() < 2)
        return;
    const int fixed = grItems->FixedCols();
    const int n = grItems->ColCount() - fixed;
    int width = grItems->viewport()->width();
    int c = TextWidth(grItems->font(), TestString()) + 2 * grItems->Margins();
    const int f = TextWidth(grItems->font(), FirstColCaption());
    int limit;
    // Too narrow even for the name's caption: the data columns, and the unit column with them,
    // shrink to zero.
    if (width < f) {
        limit = width;
        c = 0;
    } else {
        width -= (grItems->ColCount() - 1) * grItems->GridLineWidth();
        // The divisor counts the unit column when it is shown. With 300 left, a 150 caption and
        // four grid columns, each share is 50; the unit column takes its share from the name's
        // part below.
        if (width < f + n * c + kUnitWidth)
            c = std::max(0, (width - f) / (grItems->ColCount() - 1));
        limit = width - n * c;
    }
    for (int col = fixed; col < grItems->ColCount(); ++col)
        grItems->SetColWidths(col, c);
    if (fixed == 2) {
        // The unit column is cut out of the space left for names, so the data columns do not move
        // when it is at its full width.
        const int unit = std::min(c, kUnitWidth);
        grItems->SetColWidths(1, unit);
        limit -= unit;
    }
    grItems->SetColWidths(0, std::max(0, limit));
    ApplyNameLimit(limit - 1);
}

// The viewport width from which `FormResize` no longer squeezes the data columns. It repeats that
// method's sum and adds the grid lines, so the two must be changed together.
int TIOStorageForm::FullColumnsWidth()
{
    const int n = grItems->ColCount() - grItems->FixedCols();
    const int c = TextWidth(grItems->font(), TestString()) + 2 * grItems->Margins();
    return TextWidth(grItems->font(), FirstColCaption()) + n * c + kUnitWidth +
           (grItems->ColCount() - 1) * grItems->GridLineWidth();
}

TKvorItem *TIOStorageForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOStorageForm.GetItemParent");
    // An item able to hold others receives the new one itself; for the rest it becomes a sibling.
    return AItem->CanBeParent() ? AItem : AItem->GetParent();
}

void TIOStorageForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // The first index is fixed at 0, as these windows hold figures for a single date.
    CanEdit = !IsReadOnly() && r && r->GetCanEdit(0, GetSubColumn(ACol));
}

void TIOStorageForm::PreparePopupMenu()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (IsReadOnly() || !item)
        return;
    // The last remaining row cannot be deleted.
    miDelete->setEnabled(ReflexCount() > 1);
    miGroupSum->setVisible(item->GetCount() > 0);
    // Visibility is set first because this line reads it back: the command is enabled for a group
    // whose quantities can be added up.
    miGroupSum->setEnabled(miGroupSum->isVisible() && item->CanNatSum());
    miGroupSum->setChecked(item->FlagSet(kHomogeneousGroup));
}

void TIOStorageForm::miGroupSumClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item || item->GetCount() == 0)
        return;
    // The new state is derived from the item and not from the menu's tick, which the next line
    // brings back in line with it.
    item->SetFlags(kHomogeneousGroup, !item->FlagSet(kHomogeneousGroup));
    miGroupSum->setChecked(item->FlagSet(kHomogeneousGroup));
    // The flag bears on the group's figures, so everything from the start of the plan is
    // recalculated.
    RecalcToRange(0);
}

// Recalculates from From to the project's range for the family set in `CreateRootReflector`;
// without a project or view link it does nothing.
void TIOStorageForm::RecalcToRange(int From)
{
    TKvorHostObject *project = Project();
    if (project && ViewLink())
        ViewLink()->RecalcProject(FamilyNo(), From, project->GetRange());
}

void TIOStorageForm::btnShowUnitClick()
{
    FShowUnit = btnShowUnit->isChecked();
    // The row is remembered before the columns are rebuilt and selected again afterwards.
    const int row = grItems->Row();
    InitColCount();
    // Has to follow `InitColCount`, since the widths depend on the number of fixed columns.
    FormResize();
    grItems->SetRow(row);
    grItems->viewport()->update();
    TKvorHostObject *project = Project();
    // A variant never saved and the user's report keep no choice.
    if (project && project->DoGetVarNum() > 0 && !(ViewLink() && ViewLink()->UserReportMode()))
        WriteShowUnitSetting(project, ViewType(), FShowUnit);
}

// Row 0 holds the captions and row 1 the root item's totals, which stay in view above the list; a
// higher row fails the assertion.
void TIOStorageForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    KVOR_ASSERT(ARow <= 1, "TIOStorageForm.DrawFixedRow");
    if (!canvas)
        return;
    const int fixed = grItems->FixedCols();
    if (ARow == 0) {
        QFont font = canvas->font();
        font.setBold(false);
        canvas->setFont(font);
        if (ACol == 0) {
            canvas->drawText(ARect, DrawFlagsToQt(kDrawCenter | kDrawWordBreak), FirstColCaption());
        } else if (ACol < fixed) {
            canvas->drawText(ARect, DrawFlagsToQt(kDrawCenter | kDrawWordBreak), u"Единица измерения"_s);
        } else {
            QString title;
            GetFixedRowCaption(ACol - fixed, title);
            // A caption is wrapped only if it has a space to break at and is wider than its cell;
            // a single long word stays on one line.
            const bool wrap = title.contains(u' ') && TextWidth(canvas->font(), title) > ARect.width() - 2;
            const quint16 format = wrap ? kDrawCenter | kDrawVCenter | kDrawWordBreak
                                        : kDrawCenter | kDrawVCenter | kDrawSingleLine;
            canvas->drawText(ARect, DrawFlagsToQt(format), title);
        }
        return;
    }
    if (!FRootReflector)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    // Index -1 paints the name. The unit column matches neither branch, so the totals row shows no
    // unit.
    if (ACol == 0)
        FRootReflector->Paint(canvas, rect, -1, 0);
    else if (ACol >= fixed)
        FRootReflector->Paint(canvas, rect, 0, ACol - fixed);
}

void TIOStorageForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol == 0) {
        // Past the name column this is the unit column; an item with flag 1 set leaves it blank,
        // as `ExportRow` does.
        r->Paint(canvas, rect, -1, 0);
    } else if (TKvorItem *item = r->Item(); item && !item->FlagSet(1)) {
        canvas->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, item->GetUnitShortTitle());
    }
}

// Finishes an insertion for a new item that already has its parent. Parent and the view link must
// not be null, while Current may be.
void TIOStorageForm::AfterInsert(TKvorItem *Parent, TKvorItem *Current, TKvorItem *Item)
{
    TKvorItem *ownParent = Current ? Current->GetParent() : nullptr;
    // Only siblings are reordered; an item put inside the current group stays where it was
    // attached.
    if (Parent == ownParent && Current)
        PlaceAfter(Parent, Current, Item);
    // A count of one means the new item is the first child. Marking the parent as modified also
    // sends the code below into the recalculation.
    if (Parent->GetChildrenCount() == 1) {
        // A leaf just became a group: the windows rooted on it go.
        Parent->SetModified(true);
        ViewLink()->DeleteZoomViews(Parent, 0);
    }
    TKvorHostObject *project = Project();
    // A parent left unmodified needs no new figures, so the project is just marked as changed.
    if (Parent->GetModified())
        RecalcToRange(0);
    else if (project)
        project->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

std::unique_ptr<TExportManager> TIOStorageForm::CreateExportManager(TKvorObject *)
{
    return std::make_unique<TFormWithUnitColExportManager>();
}

void TIOStorageForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOOneDateForm::FillExportParams(Info);
    const int columns = grItems->ColCount() - grItems->FixedCols();
    // The data columns take the place of periods in the export, so their captions are supplied as
    // group names below.
    Info.EIRange = columns;
    Info.EIStdCols = columns;
    Info.EIPeriod = 1;
    Info.EIBodyDelta2 = 1;
    Info.EIOnGetGroupName = [this](TExportManager *, int Col, QString &Text) { GetFixedRowCaption(Col, Text); };
    // The totals row is exported as a fixed line. This handler and the caption handler use the
    // form itself, so it must outlive the export.
    Info.EIOnFillFixed = [this](TExportMaster *Master) { ExportReflector(Master, FRootReflector); };
    // With units hidden no names are supplied here, which matches the single name column.
    if (FShowUnit) {
        const QString caption = FirstColCaption();
        Info.EIOnGetFixedNames = [caption](TExportMaster *) {
            return QStringList{caption, u"Единица измерения"_s};
        };
    }
}

void TIOStorageForm::ExportRow(TReflector *Source, TExportReflector *Target)
{
    if (!Source)
        throw EAssertionFailed(u"Не задан исходный рефлектор"_s);
    if (!Target)
        throw EAssertionFailed(u"Не задан рефлектор экспорта"_s);
    // The tree is shown by indenting: two spaces per level, so level 2 gets four.
    Target->SetName(QString(Source->Level() * 2, u' ') + Source->GetName());
    TKvorItem *item = Source->Item();
    // The same condition as on screen, so an item without a displayed unit exports none.
    if (FShowUnit && item && !item->FlagSet(1))
        Target->SetNames(1, item->GetUnitShortTitle());
    const int columns = grItems->ColCount() - grItems->FixedCols();
    for (int s = 0; s < columns; ++s) {
        Currency value;
        Source->GetData(value, 0, s);
        // Values and colours under the column counted from 1, data types under the one before.
        Target->SetData(value, s + 1, 0);
        Target->SetDataType(Source->DataType(s), s, 0);
        Target->SetDataTextColors(s + 1, 0, Source->Colors(0, s));
    }
}

// ---- products -----------------------------------------------------------------------------------------

TIOProductStorageForm::TIOProductStorageForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOStorageForm(AViewLink, AViewType, u"Запасы продукции и НЗП на начало планирования"_s, 4)
{
    // The base constructor has already made these actions; here they just get product wording.
    miGroupSum->setText(u"Однородная группа продукции"_s);
    miRename->setText(u"Изменение характеристик ..."_s);
    miInsert->setText(u"Добавление вида продукции ..."_s);
    miDelete->setText(u"Удаление вида продукции ..."_s);
}

void TIOProductStorageForm::CreateRootReflector()
{
    SetFamilyNo(eco::kPlanProductFamily);
    TKvorHostObject *project = Project();
    // The root item is looked up anew on each call, while the totals row is created once and kept.
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->DoGetGainItem()) : nullptr;
    KVOR_ASSERT(FRootSt, "TIOProductStorageForm.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TProductStorageReflector(FRootSt, this, u"По продукции в целом"_s);
}

int TIOProductStorageForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOStorageForm.AddItem");
    return AddReflector(new TProductStorageReflector(AItem, this));
}

// Two project settings decide the columns: four with both work in progress and semi-finished
// products, three with one of them, two with neither. The header period has to be set before the
// base call, which derives the column count from it.
void TIOProductStorageForm::InitColCount()
{
    TKvorHostObject *project = Project();
    int period = 4;
    if (!project || !project->GetNZPCalculation())
        --period;
    if (!project || !project->GetHasSemiFinishedProduct())
        --period;
    grItems->SetHeaderPeriod(period);
    TIOStorageForm::InitColCount();
}

void TIOProductStorageForm::GetFixedRowCaption(int AIndex, QString &S)
{
    TKvorHostObject *project = Project();
    switch (AIndex) {
    case 0: S = u"Количество остатков"_s; break;
    case 1: S = u"Себестоимость готовой продукции"_s; break;
    // Without semi-finished products this place is taken by work in progress, the same switch as
    // in `TProductStorageReflector::ConvertIndex`.
    case 2:
        S = project && project->GetHasSemiFinishedProduct() ? u"Себестоимость полуфабрикатов"_s
                                                            : u"Затраты в незавершенном производстве"_s;
        break;
    case 3: S = u"Прочие затраты в незавершенном производстве"_s; break;
    default: S.clear();
    }
}

// Ignores the index it is given: the stop is the end of the project's range, or 0 without a
// project.
int TIOProductStorageForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

TKvorItem *TIOProductStorageForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    // P must have been passed as a `TKvorCreateStruct` pointer: the void pointer is first turned
    // back into that base and then into the product's record.
    return BuildPlanProduct(AFamily, dynamic_cast<TKvorItem *>(AParent),
                            static_cast<TProductItemCreateStruct *>(static_cast<TKvorCreateStruct *>(P)));
}

void TIOProductStorageForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    // The dialog and the creation are left to the function shared with the product plan;
    // `AfterInsert` is not called here.
    InsertPlanProduct(this, r->Item(), false);
}

void TIOProductStorageForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    RenamePlanProduct(this, r->Item());
}

// ---- goods --------------------------------------------------------------------------------------------

TIOGoodsStorageForm::TIOGoodsStorageForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOStorageForm(AViewLink, AViewType, u"Запасы товаров на складе на начало планирования"_s, 2)
{
    miRename->setText(u"Изменение характеристик товара ..."_s);
}

void TIOGoodsStorageForm::CreateRootReflector()
{
    SetFamilyNo(kGoodsFamilyNo);
    TKvorHostObject *project = Project();
    // The root is the project's gain item, as in the product window, but under the goods family.
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->DoGetGainItem()) : nullptr;
    KVOR_ASSERT(FRootSt, "TIOGoodsStorageForm.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TStorageReflector(FRootSt, this, u"Запас товаров на складе"_s);
}

void TIOGoodsStorageForm::GetFixedRowCaption(int AIndex, QString &S)
{
    // The window has two columns, so whatever follows the quantity is the value.
    S = AIndex == 0 ? u"Количество"_s : u"Стоимость"_s;
}

void TIOGoodsStorageForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TKvorItem *current = r->Item();
    KVOR_ASSERT(current && current->GetParent(), "TIOGoodsStorageForm.InsertNewItem");
    TKvorItem *parent = GetItemParent(current);
    TGoodsItemCreateStruct record;
    KvorInitGoodsItemCreateStruct(&record);
    // Starts the dialog with the current row's characteristics, laid over the initialised record.
    current->AskParam(static_cast<TKvorCreateStruct *>(&record));
    // Cancelling ends here, before anything has been created.
    if (!RunGoodsInsertDialog(&record, parent) || !parent)
        return;
    TKvorItem *item = BuildNewGoods(dynamic_cast<TKvorHostObject *>(current->GetParent()->GetFamily()), parent, &record);
    KVOR_ASSERT(item, "TIOGoodsStorageForm.InsertNewItem");
    // Places the item and recalculates first; the row is shown and selected after that.
    AfterInsert(parent, current, item);
    ShowInsertedRow(parent, item);
}

void TIOGoodsStorageForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TKvorItem *item = r->Item();
    KVOR_ASSERT(item, "RenameCurrentItem");
    if (!RunGoodsRenameDialog(item))
        return;
    ViewLink()->UpdateViews();
    // Recalculates only if the parent is marked as modified; for other changes refreshing the
    // views is enough.
    if (item->GetParent() && item->GetParent()->GetModified())
        RecalcToRange(0);
}

// ---- resources ----------------------------------------------------------------------------------------

TIOMatResStorageForm::TIOMatResStorageForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOStorageForm(AViewLink, AViewType, u"Запасы ресурсов на складе на начало планирования"_s, 2)
{
    miGroupSum->setText(u"Однородная группа ресурсов"_s);
    miRename->setText(u"Изменение характеристик статьи ..."_s);
    miInsert->setText(u"Добавление статьи ..."_s);
    miDelete->setText(u"Удаление статьи ..."_s);
    // Takes the place of the ordinary rename command on group rows; `PreparePopupMenu` switches
    // between the two.
    miGroupRename = AddMenuAction(u"Изменение характеристик группы статей ..."_s, QKeySequence(),
                                  [this] { miGroupRenameClick(); });
    miGroupRename->setVisible(false);
}

bool TIOMatResStorageForm::IsService()
{
    return IsServicePlan(Project());
}

void TIOMatResStorageForm::FormCreate()
{
    // A service plan keeps the value of its resources only.
    if (IsService())
        grItems->SetHeaderPeriod(1);
    TIOStorageForm::FormCreate();
    // With the value alone on show the unit button has no use, so it is hidden with `sbEditZ` once
    // the base has set up the form.
    if (IsService()) {
        for (QToolButton *b : {btnShowUnit, sbEditZ}) {
            b->hide();
            b->setEnabled(false);
        }
    }
}

void TIOMatResStorageForm::CreateRootReflector()
{
    SetFamilyNo(kExpensesFamilyNo);
    FRootSt = StorageProjectRow(Project(), kExpensesFamilyNo, 2, kResourcesIdent);
    // The window cannot work without the resources row, so a plan lacking it stops here.
    KVOR_ASSERT(FRootSt, "TIOMatResStorageForm.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TMatResStorageReflector(FRootSt, this, u"Запасы материальных ресурсов на складе"_s);
}

int TIOMatResStorageForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOStorageForm.AddItem");
    return AddReflector(new TMatResStorageReflector(AItem, this));
}

void TIOMatResStorageForm::GetFixedRowCaption(int AIndex, QString &S)
{
    // On a service plan the first column already is the value, in step with
    // `TMatResStorageReflector::ConvertIndex`.
    S = AIndex == 0 && !IsService() ? u"Количество"_s : u"Стоимость"_s;
}

int TIOMatResStorageForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TIOMatResStorageForm::GetItemClassName(TKvorItem *, QString &Name)
{
    // The class depends on the kind of plan alone; the item passed in is ignored.
    Name = IsService() ? u"TServiceMatExpenseItem"_s : u"TMatResourcesItem"_s;
}

// Replaces the base version without calling it, so the shared commands are set here as well.
void TIOMatResStorageForm::PreparePopupMenu()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (IsReadOnly() || !item)
        return;
    const bool group = IsResourceGroup(item);
    miDelete->setEnabled(ReflexCount() > 1 && r->CanBeDeleted());
    // A group is changed through its own command, which is made visible at the end of this method.
    miRename->setEnabled(!group);
    miInsert->setEnabled(!item->EcoFlagSet(efNOADDSUBITEMS));
    // A group row does not offer the homogeneous command, even if it has sub-items.
    miGroupSum->setVisible(item->GetCount() > 0 && !group);
    miGroupSum->setEnabled(miGroupSum->isVisible() && item->CanNatSum());
    miGroupSum->setChecked(item->FlagSet(kHomogeneousGroup));
    miGroupRename->setVisible(group);
    miGroupRename->setEnabled(group);
}

void TIOMatResStorageForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TKvorItem *current = r->Item();
    KVOR_ASSERT(current && current->GetParent(), "TIOMatResStorageForm.InsertNewItem");
    TKvorItem *parent = GetItemParent(current);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    // For a plan of another kind no dialog opens, ok stays false and the method ends without a
    // change.
    const TCalcType kind = Project() ? Project()->GetEntType() : etNONE;
    bool ok = false;
    if (kind == etPRODUCTION || kind == etAGRO) {
        // Gives the dialog the parent belonging to an item. The resources row itself gives none,
        // and an item inside a group gives that group. An item directly under the resources row
        // gives that row only while its two child counts differ.
        const TGetParentFunc filter = [](TKvorItem *Item) -> TKvorItem * {
            if (!Item || Item->GetIdentNo() == kResourcesIdent)
                return nullptr;
            TKvorItem *up = Item->GetParent();
            if (!up)
                return nullptr;
            if (up->GetIdentNo() == kResourcesIdent)
                return up->GetChildrenCount() == up->GetCount() ? nullptr : up;
            return up;
        };
        ok = KvorInsertMatResource(&record, parent, nullptr, filter);
    } else if (kind == etSERVICE) {
        // The service variant refuses the resources row too, but returns any other item's parent
        // without comparing counts.
        const TGetParentFunc filter = [](TKvorItem *Item) -> TKvorItem * {
            return !Item || Item->GetIdentNo() == kResourcesIdent ? nullptr : Item->GetParent();
        };
        ok = KvorInsertServExpensesItem(&record, parent, nullptr, filter);
    }
    if (!ok || !parent)
        return;
    // The dialog may hand back an existing item through Reserved; null means a new one has to be
    // created.
    TKvorItem *item = static_cast<TKvorItem *>(record.Reserved);
    auto *family = dynamic_cast<TFamily *>(current->GetFamily());
    KVOR_ASSERT(family, "TIOMatResStorageForm.InsertNewItem");
    if (item) {
        // A deleted resource of the same kind comes back.
        if (auto *expenses = dynamic_cast<TCustomMatExpensesItem *>(item))
            expenses->SetInTotal(record.ItemInTotal);
        // A returning item skips `CreateParam` and keeps its identifier, so the choice made in the
        // dialog is copied over separately above.
        item->SetDeleted(false);
        item->SetFlags(kFlagDeleted, false);
    } else {
        QString className;
        GetItemClassName(parent, className);
        item = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(className));
        KVOR_ASSERT(item, "TIOMatResStorageForm.InsertNewItem");
        // On a service plan the flags stay as the dialog left them in the record.
        if (!IsService())
            record.ItemFlags = TEcoFlags{efSUB, efMATRES, efHASNATDATA};
        record.ItemParentGroupNo = parent->GetGroupNo();
        record.ItemParentIdentNo = parent->GetIdentNo();
        // The new item shares its parent's group number, and its identifier is the next free user
        // number in that group.
        record.ItemGroupNo = parent->GetGroupNo();
        record.ItemHelpContext = parent->DoGetHelpContext() + 10;
        record.ItemIdentNo = family->GetNextUserIdent(parent->GetGroupNo());
        item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        // The order matters: the parameters first, then the parent, and `Init` below once both are
        // in place.
        item->SetParent(parent);
    }
    item->Init(nullptr);
    AfterInsert(parent, current, item);
    // In a collapsed parent the new item would have no row, so the parent is expanded and the view
    // rebuilt before the row is selected. A new group does not cause this.
    if (!IsResourceGroup(item) && !parent->GetExpandedIn(ViewType())) {
        parent->SetExpandedIn(ViewType(), true);
        InitView();
    }
    SetCurrentRow(item);
}

void TIOMatResStorageForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TKvorItem *item = r->Item();
    KVOR_ASSERT(item, "RenameCurrentItem");
    const bool service = IsService();
    if (!(service ? KvorRenameServExpensesItem(item) : KvorRenameMatResource(item)))
        return;
    TKvorItem *parent = item->GetParent();
    // The two kinds of plan look at different marks: here the parent's, with a recalculation from
    // 0; on a service plan the item's own, from period 1. Each refreshes its own kind of
    // normatives window.
    if (!service && parent && parent->GetModified()) {
        UpdateItemZoomViews(item, VkMatNormatives);
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
        RecalcToRange(0);
    } else if (service && item->GetModified()) {
        UpdateItemZoomViews(item, VkVarExpensesNormatives);
        RecalcToRange(1);
    }
    // Runs after any accepted dialog, so a change of name alone also reaches the views.
    UpdateViewsWithItem(item);
}

void TIOMatResStorageForm::miGroupRenameClick()
{
    TReflector *r = RowReflector(grItems->Row());
    auto *item = r ? dynamic_cast<TCustomMatExpensesItem *>(r->Item()) : nullptr;
    if (!item || IsReadOnly())
        return;
    // Both values are taken before the dialog, which changes the item in place, so that they can
    // be compared afterwards.
    const TVarExpenses mode = item->GetInTotal();
    const bool byCost = item->GetIsNormByCost();
    if (!EditMatResGroupParams(item))
        return;
    // The normatives windows are refreshed if the earlier mode was below 2 and either value
    // changed: staying in mode 1 while norm by cost is switched on does it, going from mode 2 to 0
    // does not. The recalculation follows in both cases.
    if (mode < 2 && (mode != item->GetInTotal() || byCost != item->GetIsNormByCost()))
        UpdateItemZoomViews(item, VkMatNormatives);
    RecalcToRange(0);
}

// ---- registration -------------------------------------------------------------------------------------
