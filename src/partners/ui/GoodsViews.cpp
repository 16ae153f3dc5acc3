/*
 * Builds the goods windows of a trade variant: quantities bought and sold, the purchase and sale
 * tables, and the losses in storage. The forms take the goods total from GoodsRoot and wrap items
 * in reflectors, which turn a grid column into a data kind (ConvertIndex) and a type of figure
 * (DataType). Partner buttons follow the current row: they are enabled for an item without
 * children, and a click sends a view message through the form's link. The plan form also creates
 * goods, going from the dialog through BuildNewItem to placing the row and then recalculating or
 * marking the project dirty.
 */
#include "partners/ui/GoodsViews.h"

#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "partners/GoodsItems.h"
#include "views/FormWithUnitColExportManagers.h"
#include "views/ItemEntryRoutines.h"
#include "views/PanelStyles.h"
#include "views/QivDrawGrid.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace {

// Shared by InitGrid and btnShowUnitClick, so the unit column is equally wide whether it is there
// from the start or switched on later.
constexpr int kGoodsUnitColumnWidth = 62;

// Goods data kinds.
constexpr int kGoodsKindSold = 1;
constexpr int kKindBought = 5;
constexpr int kGoodsKindStock = 7;

// A row without a reflector gives null, so callers have to test the result before using it.
TKvorItem *ItemOfRow(TPrimaryGridForm *Form, int ARow)
{
    TReflector *r = Form->GetRowReflector(ARow);
    return r ? r->Item() : nullptr;
}

// Does nothing for a null row or a row with children, so callers may pass the current item
// unchecked. The row is cast to TKvorObject before it becomes an integer, because the integer
// carries no type and can only be turned back into the pointer type that was put in.
void OpenPartnerWindow(TPrimaryForm *Form, quint16 Kind, TKvorItem *Row)
{
    if (Row && Row->GetCount() == 0)
        Form->ViewLink()->Perform(VmOpenZoomView, Kind, intptr_t(static_cast<TKvorObject *>(Row)));
}

// The goods total of the variant, which every goods window shows its rows under.
TKvorItem *GoodsRoot(TKvorHostObject *Project, const char *Place)
{
    // No project, no gain item and a gain item of another class all end in the exception below,
    // since a dynamic_cast of null is null again. Callers therefore never get a null root.
    auto *root = Project ? dynamic_cast<TKvorItem *>(Project->GetGainItem()) : nullptr;
    if (!dynamic_cast<TCustomEcoItem *>(root))
        throw EAssertionFailed(QStringLiteral("Assertion failed: root (%1)").arg(QLatin1StringView(Place)));
    return root;
}

} // namespace

// ---- reflectors ------------------------------------------------------------------------------

int TGoodsReflector::ConvertIndex(int J)
{
    // Plan items keep their quantities under other kinds than reported ones: column 0 gives 45 in
    // a plan and 5 otherwise, column 1 gives 41 or 1. The stock is kind 7 for both, and column 2
    // falls through to 0.
    TKvorItem *item = GetItem();
    const bool plan = item && item->GetIsPlan();
    switch (J) {
    case 0: return plan ? 45 : kKindBought;
    case 1: return plan ? 41 : kGoodsKindSold;
    case 3: return kGoodsKindStock;
    default: return 0;
    }
}

TTypeEcoData TGoodsReflector::DataType(int)
{
    // The column is not looked at: an item has natural data in all its columns or in none, and a
    // reflector without an item answers dtNone.
    TKvorItem *item = GetItem();
    return item && item->GetHasNatData() ? dtNat : dtNone;
}

TTypeEcoData TGoodsTableReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    // A group of goods in different units has a value only.
    if (J != 0 && item && item->GetCount() > 0 && !item->EcoFlagSet(efHASNATDATA))
        return dtNone;
    // Column 0 gets here for every item, so a mixed-unit group still shows its value while columns
    // 1 and 2 have already answered dtNone. Leaves, and a reflector without an item, are typed by
    // column alone.
    switch (J) {
    case 0: return dtCost;
    case 1: return dtNat;
    case 2: return dtPrice;
    default: return dtNone;
    }
}

bool TGoodsTableReflector::GetCanEdit(int I, int J)
{
    // Column 1 is refused before the base is asked, so no inherited rule can open it; the other
    // columns keep the base's answer.
    return J != 1 && TGoodsKindReflector::GetCanEdit(I, J);
}

void TGoodsTableReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TGoodsKindReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    if (Canvas && I >= 0 && J == 1)
        Canvas->setPen(ColorToQColor(clGrayText));
}

bool TLossReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    // The cast also guards the last operand: a null item fails it, so GetCount is reached only
    // with a real goods item. Keep this order.
    return TGoodsKindReflector::GetNoEdit() || !dynamic_cast<TCustomGoodsItem *>(item) || item->GetCount() > 0;
}

// ---- TIOGoodsForm ----------------------------------------------------------------------------

TIOGoodsForm::TIOGoodsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOCustomProductForm(AViewLink, AViewType, DesignCaption)
{
    SetFamilyNo(eco::kTradeFamily);
    sbGoodsLoss = AddPanelButton(pnButtons, "sbGoodsLoss", QStringLiteral("П"), QStringLiteral("Потери при хранении"));
    // With this as the context object, Qt drops the connection when the form is destroyed, so the
    // captured pointer is not used after that.
    connect(sbGoodsLoss, &QToolButton::clicked, this, [this] { RunCommand([this] { sbGoodsLossClick(); }); });
    miGroupSum->setText(QStringLiteral("Однородная группа товаров"));
    miRename->setText(QStringLiteral("Изменение характеристик товара ..."));
    miRename->setToolTip(QStringLiteral("Изменение названия товара, единиц измерения"));
    miInsert->setText(QStringLiteral("Добавление товара ..."));
    miDelete->setText(QStringLiteral("Удаление товара ..."));
    miToProduction->setText(QStringLiteral("Перенос данных в колонку \"закупка\""));
    miToSale->setText(QStringLiteral("Перенос данных в колонку \"реализация\""));
}

void TIOGoodsForm::FormCreate()
{
    // The family number is in place before the inherited FormCreate runs, so that step can rely on
    // it.
    SetFamilyNo(eco::kTradeFamily);
    TIOCustomProductForm::FormCreate();
    // The sample is the beginning of the root row's caption from CreateRootReflector; change the
    // two together.
    AdjustMinFirstColWidth(QStringLiteral("Объем товаров в количественном "));
}

void TIOGoodsForm::CreateRootReflector()
{
    FGainSt = GoodsRoot(Project(), "TIOGoodsForm.CreateRootReflector");
    // FGainSt is fetched anew on each call, but an existing root reflector is kept, so a repeated
    // call does not create a second one.
    if (!FRootReflector)
        FRootReflector =
            new TGoodsReflector(FGainSt, this, QStringLiteral("Объем товаров в количественном выражении"));
}

int TIOGoodsForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOGoodsForm.AddItem");
    return AddReflector(new TGoodsReflector(AItem, this));
}

void TIOGoodsForm::GetFixedRowCaption(int SubColumn, QString &S)
{
    switch (SubColumn) {
    case 0: S = QStringLiteral("Закуплено"); break;
    case 1: S = QStringLiteral("Реализовано"); break;
    default: S.clear(); break;
    }
}

int TIOGoodsForm::GetSubColumnDataKind(int SubColumn)
{
    // Unlike ConvertIndex, this makes no difference between plan and reported items, and any
    // sub-column other than 0 counts as sold.
    return SubColumn == 0 ? kKindBought : kGoodsKindSold;
}

void TIOGoodsForm::InitGrid()
{
    TIOCustomProductForm::InitGrid();
    // Needs the current row, so it follows the inherited grid setup. The call is virtual: in the
    // plan form it sets the two partner buttons for the row shown first.
    UpdateButtons(grItems->Row());
}

void TIOGoodsForm::sbGoodsLossClick()
{
    // The window is opened for the whole project and not for a row, so this button needs no row
    // check.
    ViewLink()->Perform(VmOpenView, VkGoodsLoss, intptr_t(static_cast<TKvorObject *>(Project())));
}

void TIOGoodsForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOCustomProductForm::FillExportParams(Info);
    // Four names, although the grid has two sub-columns: their order matches the line numbers 0 to
    // 3 that ExportProductRows passes. Assigned after the base call, so this list is the one that
    // stands.
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{QStringLiteral("остаток на начало периода"), QStringLiteral("закупка"),
                           QStringLiteral("реализация"), QStringLiteral("остаток на конец периода")};
    };
}

void TIOGoodsForm::ExportProductRows(TExportMaster *Export, TReflector *Reflector)
{
    KVOR_ASSERT(Reflector, "TIOGoodsForm.ExportProductRows");
    TKvorItem *item = Reflector->Item();
    KVOR_ASSERT(item, "TIOGoodsForm.ExportProductRows");
    TKvorHostObject *project = Project();
    // Without a project this is false, and the closing stock line is left out as for reported
    // data.
    const bool plan = project && !project->GetIsFact();
    const bool total = item->FlagSet(kFlagTotal);
    ExportNameLine(Export, Reflector);
    if (!total)
        ExportKindLine(Export, Reflector, 0, QStringLiteral("  - остаток на начало периода"), kGoodsKindStock, -1, true);
    ExportKindLine(Export, Reflector, 1, QStringLiteral("  - закуплено"), kKindBought, 0, false);
    ExportKindLine(Export, Reflector, 2, QStringLiteral("  - реализовано"), kGoodsKindSold, 0, false);
    if (plan && !total)
        ExportKindLine(Export, Reflector, 3, QStringLiteral("  - остаток на конец периода"), kGoodsKindStock, 0, true);
}

// ---- TIOPlanGoodsForm ------------------------------------------------------------------------

TIOPlanGoodsForm::TIOPlanGoodsForm(TViewLink *AViewLink, quint16 AViewType) : TIOGoodsForm(AViewLink, AViewType)
{
    sbSuppliers =
        AddPanelButton(pnButtons, "sbSuppliers", QStringLiteral("З"), QStringLiteral("Приобретение товаров у поставщиков"));
    sbCustomers =
        AddPanelButton(pnButtons, "sbCustomers", QStringLiteral("Р"), QStringLiteral("Реализация товаров покупателям"));
    // Both go left of the losses button.
    if (auto *layout = qobject_cast<QBoxLayout *>(pnButtons->layout())) {
        layout->removeWidget(sbSuppliers);
        layout->removeWidget(sbCustomers);
        // Read only after both buttons are out of the layout, since removing them may shift the
        // index. Inserting customers first and suppliers second at the same place gives the order
        // suppliers, customers, losses.
        const int at = layout->indexOf(sbGoodsLoss);
        layout->insertWidget(at, sbCustomers);
        layout->insertWidget(at, sbSuppliers);
    }
    connect(sbSuppliers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbSuppliersClick(); }); });
    connect(sbCustomers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomersClick(); }); });
    // The plan's stocks follow from purchases and sales; they are shown, never typed.
    grBottom->setEnabled(false);
    grBottom->setFocusPolicy(Qt::NoFocus);
    // The options are changed in a local copy and take effect with SetOptions. Together with the
    // disabled grid, the missing focus and the refused cell selection this keeps every way into
    // editing closed.
    TQivGridOptions options = grBottom->Options();
    options.Exclude(goEditing);
    grBottom->SetOptions(options);
    grBottom->OnSelectCell = [](TQivCustomGrid *, int, int, bool &CanSelect) { CanSelect = false; };
}

void TIOPlanGoodsForm::UpdateButtons(int ARow)
{
    // Tested before the row lookup, so a late call while the form closes touches neither the
    // reflectors nor the buttons.
    if (ViewState().Contains(vsCLOSING))
        return;
    TKvorItem *item = ItemOfRow(this, ARow);
    const bool leaf = item && item->GetCount() == 0;
    sbSuppliers->setEnabled(leaf);
    sbCustomers->setEnabled(leaf);
}

void TIOPlanGoodsForm::sbSuppliersClick()
{
    OpenPartnerWindow(this, VkGoodsSuppliers, CurrentItem());
}

void TIOPlanGoodsForm::sbCustomersClick()
{
    OpenPartnerWindow(this, VkGoodsCustomers, CurrentItem());
}

void TIOPlanGoodsForm::RenameCurrentItem()
{
    TKvorItem *item = RequireCurrentItem("TIOPlanGoodsForm.RenameCurrentItem");
    if (!RunGoodsRenameDialog(item))
        return;
    // An accepted dialog always refreshes the views; the recalculation over the whole range runs
    // only when the item carries the modified mark afterwards.
    ViewLink()->UpdateViews();
    if (item->GetModified())
        ViewLink()->RecalcProject(eco::kTradeFamily, 0, Project()->GetRange());
}

TKvorItem *BuildNewGoods(TKvorHostObject *Family, TKvorItem *Master, TGoodsItemCreateStruct *Record)
{
    KVOR_ASSERT(Family && Master && Record, "TIOPlanGoodsForm.BuildNewGoods");
    auto *item = dynamic_cast<TKvorItem *>(Family->CreateNewKvorObject(QStringLiteral("TGoodsItem")));
    if (!item)
        return nullptr;
    // From here the caller's Record is overwritten: flags, parent numbers, group, help context and
    // ident come from Master and the family, whatever was in them. The other fields pass through
    // as the caller filled them, which is how InsertNewItem hands on the current row's settings.
    Record->ItemFlags = TEcoFlags{efHASNATDATA};
    Record->ItemParentGroupNo = Master->GetGroupNo();
    Record->ItemParentIdentNo = Master->GetIdentNo();
    Record->ItemGroupNo = Master->GetGroupNo();
    Record->ItemHelpContext = Master->GetHelpContext();
    auto *family = dynamic_cast<TFamily *>(Family);
    // The ident is asked for within Master's group; a family object that is not a TFamily gives
    // ident 0.
    Record->ItemIdentNo = family ? family->GetNextUserIdent(Master->GetGroupNo()) : qint16(0);
    item->CreateParam(static_cast<TKvorCreateStruct *>(Record));
    item->SetParent(Master);
    item->Init(nullptr);
    // Comes last, because the steps above may set the mark. InsertNewItem then decides about
    // recalculation by the master's mark, not by that of the new row.
    item->SetModified(false);
    return item;
}

TKvorItem *TIOPlanGoodsForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P)
{
    auto *master = dynamic_cast<TKvorItem *>(AParent);
    TGoodsItemCreateStruct bare;
    KvorInitGoodsItemCreateStruct(&bare);
    // Without P a freshly initialised record is used, so the row starts from the defaults plus
    // what BuildNewGoods fills in. A parent that is not a TKvorItem has become null and stops at
    // the assertion there.
    auto *record = P ? static_cast<TGoodsItemCreateStruct *>(static_cast<TKvorCreateStruct *>(P)) : &bare;
    return BuildNewGoods(AFamily, master, record);
}

void TIOPlanGoodsForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TKvorItem *current = RequireCurrentItem("TIOPlanGoodsForm.InsertNewItem");
    TKvorItem *ownParent = current->GetParent();
    KVOR_ASSERT(ownParent, "TIOPlanGoodsForm.InsertNewItem");
    // May differ from the current row's own parent; the placing further down depends on whether
    // the two are the same.
    TKvorItem *master = GetItemParent(current);
    // The new kind of goods starts with the current row's settings.
    TGoodsItemCreateStruct record;
    KvorInitGoodsItemCreateStruct(&record);
    current->AskParam(static_cast<TKvorCreateStruct *>(&record));
    // A cancelled dialog or a missing master ends here, before anything has been created or
    // marked.
    if (!RunGoodsInsertDialog(&record, master) || !master)
        return;
    auto *family = dynamic_cast<TKvorHostObject *>(ownParent->GetFamily());
    TKvorItem *item = BuildNewItem(family, master, &record);
    KVOR_ASSERT(item, "TIOPlanGoodsForm.InsertNewItem");
    // Only siblings can be put next to each other. Under another master the new row stays where
    // SetParent placed it.
    if (master == ownParent)
        PlaceAfter(master, current, item);
    TViewLink *link = ViewLink();
    TKvorHostObject *project = Project();
    // The new row is already counted, so 1 means that the master had no children until now. A
    // group of three goods counts 4 here and skips this branch.
    if (master->GetCount() == 1) {
        // A kind of goods became a group: its partner windows show a row that takes no data now.
        master->SetModified(true);
        link->DeleteZoomViews(master, 0);
    }
    // A leaf that has just become a group was marked above and gets a full recalculation. A row
    // added to an unmodified group only makes the project dirty, so that the change is still
    // noticed for saving.
    if (master->GetModified())
        link->RecalcProject(eco::kTradeFamily, 0, project->GetRange());
    else
        project->SetDirty(true);
    link->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(master, item);
}

// ---- purchases and sales ---------------------------------------------------------------------

TGoodsTableForm::TGoodsTableForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOShowUnitForm(AViewLink, AViewType, DesignCaption)
{
    SetFamilyNo(eco::kTradeFamily);
    // The tooltip is left empty here: the derived constructors set it together with the object
    // name, so that one button serves as suppliers or customers button.
    sbPartners = AddPanelButton(pnButtons, "sbPartners", QStringLiteral("П"), QString());
    connect(sbPartners, &QToolButton::clicked, this, [this] { RunCommand([this] { sbPartnersClick(); }); });
    sbEditZ->setVisible(false);
    sbEditZ->setEnabled(false);
}

void TGoodsTableForm::FormCreate()
{
    SetFamilyNo(eco::kTradeFamily);
    TIOShowUnitForm::FormCreate();
}

void TGoodsTableForm::CreateRootReflector()
{
    FRootSt = GoodsRoot(Project(), "TGoodsTableForm.CreateRootReflector");
    // NewReflector and RootAlias are pure virtual in this class, so this must not be called from
    // its constructor.
    if (!FRootReflector)
        FRootReflector = NewReflector(FRootSt, RootAlias());
}

void TGoodsTableForm::UpdateRowButtons(int ARow)
{
    TKvorItem *item = ItemOfRow(this, ARow);
    // The same test as in OpenPartnerWindow, so an enabled button always belongs to a row the
    // click accepts.
    sbPartners->setEnabled(item && item->GetCount() == 0);
}

void TGoodsTableForm::sbPartnersClick()
{
    OpenPartnerWindow(this, PartnerViewKind(), ItemOfRow(this, grItems->Row()));
}

TBuyGoodsForm::TBuyGoodsForm(TViewLink *AViewLink, quint16 AViewType)
    : TGoodsTableForm(AViewLink, AViewType, QStringLiteral("Планирование приобретения  товаров"))
{
    sbPartners->setObjectName(QStringLiteral("sbSuppliers"));
    sbPartners->setToolTip(QStringLiteral("Приобретение товаров у поставщиков"));
}

void TBuyGoodsForm::FormCreate()
{
    TGoodsTableForm::FormCreate();
    // The sample is taken from the caption in RootAlias; change the two together.
    AdjustMinFirstColWidth(QStringLiteral("приобретаемых товаров, всего "));
}

quint16 TBuyGoodsForm::PartnerViewKind()
{
    // Not the kind the plan quantities form uses: that one opens VkGoodsSuppliers for the same
    // row.
    return VkGoodsSuppliersBuy;
}

TSaleGoodsForm::TSaleGoodsForm(TViewLink *AViewLink, quint16 AViewType)
    : TGoodsTableForm(AViewLink, AViewType, QStringLiteral("Планируемая выручка от реализации товаров"))
{
    sbPartners->setObjectName(QStringLiteral("sbCustomers"));
    sbPartners->setToolTip(QStringLiteral("Реализация товаров покупателям"));
}

quint16 TSaleGoodsForm::PartnerViewKind()
{
    return VkGoodsCustomersSale;
}

// ---- losses in storage -----------------------------------------------------------------------

TfmGoodsLoss::TfmGoodsLoss(TViewLink *AViewLink, quint16 AViewType)
    : TIOEcoForm(AViewLink, AViewType, QStringLiteral("Ожидаемые потери при хранении товаров на складе"), 1, 1)
{
    SetFamilyNo(eco::kTradeFamily);
    btnShowUnit = AddPanelRowButton(pnButtons);
    btnShowUnit->setObjectName(QStringLiteral("btnShowUnit"));
    btnShowUnit->setToolTip(QStringLiteral("Показать/скрыть единицы измерения"));
    btnShowUnit->setCheckable(true);
    connect(btnShowUnit, &QToolButton::clicked, this, [this] { RunCommand([this] { btnShowUnitClick(); }); });
}

void TfmGoodsLoss::FormCreate()
{
    SetFamilyNo(eco::kTradeFamily);
    TIOEcoForm::FormCreate();
    TKvorHostObject *project = Project();
    // The constructor's caption speaks of expected losses, which does not fit reported data, so
    // the stored caption is replaced.
    if (project && project->GetIsFact())
    {
        SetStoredCaption(QStringLiteral("Потери при хранении товаров на складе"));
        UpdateCaption();
    }
    FRoot = GoodsRoot(project, "TfmGoodsLoss.FormCreate");
    SetExpandable(true);
    // FRoot is set before this, because UpdateItemList returns without filling anything while it
    // is null.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    if (project && project->DoGetVarNum() > 0) {
        FShowUnit = ReadShowUnitSetting(project, ViewType());
        // setChecked does not emit clicked, so btnShowUnitClick does not run and the setting is
        // not written back. The columns are therefore set up by the explicit call below.
        btnShowUnit->setChecked(FShowUnit);
        if (FShowUnit)
            InitColCount();
    }
}

void TfmGoodsLoss::UpdateItemList()
{
    if (!FRoot)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FRoot), TEcoFlags());
    } catch (...) {
        // The update is ended on the failing path too, so an exception while filling does not
        // leave the grid in its update state; the exception itself goes on to the caller.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TfmGoodsLoss::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TfmGoodsLoss::InitColCount()
{
    // One fixed column for the name and a second one for the unit, set before the inherited column
    // count runs.
    grItems->SetFixedCols(FShowUnit ? 2 : 1);
    TIOEcoForm::InitColCount();
}

void TfmGoodsLoss::InitGrid()
{
    TIOEcoForm::InitGrid();
    if (FShowUnit)
        grItems->SetColWidths(1, kGoodsUnitColumnWidth);
}

void TfmGoodsLoss::btnShowUnitClick()
{
    FShowUnit = btnShowUnit->isChecked();
    // Row and column are saved before the column count changes, as the grid may move its position
    // while it is rebuilt.
    const int row = grItems->Row();
    int col = grItems->Col();
    BeginUpdate();
    try {
        InitColCount();
        col = ShiftColumnsForUnitColumn(grItems, FShowUnit, col, kGoodsUnitColumnWidth);
        // In user report mode the choice holds for this window only and is not stored.
        if (!UserReportMode())
            WriteShowUnitSetting(Project(), ViewType(), FShowUnit);
    } catch (...) {
        EndUpdate();
        throw;
    }
    grItems->SetRow(std::min(row, grItems->RowCount() - 1));
    // The shifted column may lie outside the new layout. With 2 fixed columns and 10 in all,
    // column 1 becomes 2 and column 12 becomes 9, so the cursor stays on a data cell.
    grItems->SetCol(std::clamp(col, grItems->FixedCols(), grItems->ColCount() - 1));
    EndUpdate();
}

void TfmGoodsLoss::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    // Column 1 is the unit column only while units are shown; otherwise it is a data column and
    // goes to the inherited drawing.
    if (FShowUnit && ACol == 1 && canvas) {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Единица измерения"));
        return;
    }
    TIOEcoForm::DrawFixedColText(ACol, ARow, ARect);
}

void TfmGoodsLoss::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    // The name keeps the cell margin the name column's width is measured with.
    const int m = ACol == 0 ? grItems->Margins() : 0;
    // Fixed columns are handed over as negative indexes, so they cannot clash with data columns
    // counted from 0: the name is -1 and the unit is -2.
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), -1 - ACol, 0);
}

void TfmGoodsLoss::FillExportParams(TExportInfoStruct &Info)
{
    TIOEcoForm::FillExportParams(Info);
    if (!FShowUnit)
        return;
    // Two names for the two fixed columns; without the unit column the inherited names stay.
    // ExportRow fills the second one under index 1.
    Info.EIOnGetFixedNames = [](TExportMaster *) {
        return QStringList{QStringLiteral("Наименование показателя"), QStringLiteral("Единица измерения")};
    };
}

std::unique_ptr<TExportManager> TfmGoodsLoss::CreateExportManager(TKvorObject *AOwner)
{
    if (FShowUnit)
        return std::make_unique<TFormWithUnitColExportManager>();
    return TIOEcoForm::CreateExportManager(AOwner);
}

void TfmGoodsLoss::ExportRow(TReflector *Source, TExportReflector *Target)
{
    TIOEcoForm::ExportRow(Source, Target);
    if (FShowUnit && Source && Target)
        if (TKvorItem *item = Source->Item())
            Target->SetNames(1, item->GetUnitShortTitle());
}
