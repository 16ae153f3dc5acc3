/*
 * Shows material resources in a window with two pages, quantities and values, each with a main
 * grid and a two-row stock footer under it. UpdateItemList walks the item tree under the materials
 * root and AddItem turns each item into reflectors, one row on the quantity page and four on the
 * value page; the reflectors map grid sub-columns to data kinds of the item. The footer has no
 * rows of its own: it reads the stock of the current row of its page, so selection, scrolling,
 * column layout and data changes all have to be passed on to it. Commands edit the item tree
 * through dialogs, then recalculate the project, tell the other views and, where the set of rows
 * changed, rebuild the list. The chart and export methods at the end read the same data kinds as
 * the grids.
 */
#include "economics/ui/MatResourceViews.h"

#include "core/DataPrecisions.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "core/ViewKinds.h"
#include "economics/CostItems.h"
#include "economics/EcoItems.h"
#include "economics/MatResourceItems.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/ui/EcoReflectors.h"
#include "economics/ui/IndirectCostsTuning.h"
#include "economics/ui/MatResourceDlgs.h"
#include "economics/ui/ProductChoiceDlgs.h"
#include "views/GraphicReflectors.h"
#include "views/IOPlanEcoForms.h"
#include "views/IOShowUnitForms.h"
#include "views/QivDrawGrid.h"
#include "views/Reflectors.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// InitRootItem finds the root row by this identifier, and the parent rule in InsertNewItem stops
// climbing at it.
constexpr int kMaterialsRootIdent = 91;
constexpr int kOwnMaterialsIdent = 6;
// The footer's name column is widened by this amount and its captions are moved right by it, so
// that footer columns stay under the grid's columns.
constexpr int kMatResourceIndicatorWidth = 16;
constexpr int kMaxAggregateLevel = 4;
constexpr TColor clTotalRow = 0x800000;

// A group is known by its flag and not by its rows: it may be empty. That is why callers test both
// this and HasChildren before treating a row as one that takes input.
bool IsMatResourceGroup(TKvorItem *Item)
{
    return Item && Item->EcoFlagSet(efSUBSUBTOTAL);
}

bool HasChildren(TKvorItem *Item)
{
    return Item && Item->GetCount() > 0;
}

// Reads the item without a null test, so callers check the pointer first.
bool NormsPerProduct(TKvorItem *Item)
{
    const TVarExpenses mode = Item->GetInTotal();
    return mode == meFORUNIT || mode == meFOREACH;
}

// Gives false for a null item and for one that is not a TExpensesItem, because the cast yields
// null in both cases.
bool NormByCost(TKvorItem *Item)
{
    auto *e = dynamic_cast<TExpensesItem *>(Item);
    return e && e->GetIsNormByCost();
}

bool IsPlanItem(TKvorItem *Item)
{
    return Item && Item->GetIsPlan();
}

// The kinds of purchases: plan rows of suppliers (identifier 256 and above)
// read their suppliers' purchases.
bool BuysFromSuppliers(TKvorItem *Item)
{
    return IsPlanItem(Item) && Item->GetIdentNo() >= 256;
}

// The name cell of a resource whose norms are entered per kind of product is underlined.
void UnderlineNormRows(TReflector *R, QPainter *Canvas, int I)
{
    TKvorItem *item = R->Item();
    if (I >= 0 || !Canvas || !item || HasChildren(item) || IsMatResourceGroup(item) || !NormsPerProduct(item))
        return;
    QFont font = Canvas->font();
    font.setUnderline(true);
    Canvas->setFont(font);
}

// ---- the rows of the window ------------------------------------------------------------------

// The quantity page: consumed, sold and bought quantities.
class TMatResourseReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TMatResourseReflector"; }

    // Sub-columns 0, 1 and 2 become data kinds. A value above 2 is returned as it is, so a kind
    // that has already been converted survives a second call: 34 gives 34.
    int ConvertIndex(int J) override
    {
        switch (J) {
        case 0: return 34;
        case 1: return 11;
        case 2: return PurchaseKind();
        default: return J;
        }
    }
    TTypeEcoData DataType(int) override { return dtNat; }
    int GetLevel() override { return TPlanEcoReflector::GetLevel() - 2; }
    // Figures are entered on end rows only; groups and rows with children are closed here. For the
    // others the item decides by data kind, so the sub-column is converted first.
    bool GetCanEdit(int I, int J) override
    {
        TKvorItem *item = GetItem();
        if (!item || IsMatResourceGroup(item) || HasChildren(item))
            return false;
        return item->GetCanEdit(I, ConvertIndex(J));
    }
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override
    {
        // The inherited method goes first, so that the underline is added to the font it leaves on
        // the canvas.
        TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
        UnderlineNormRows(this, Canvas, I);
    }

private:
    // The test for own production comes before the one for suppliers, so a plan row with
    // identifier 300 that carries efOWNMATERIAL reads kind 41 and not 45. Without an item the
    // ordinary kind 5 is used.
    int PurchaseKind()
    {
        TKvorItem *item = GetItem();
        if (!item)
            return 5;
        if (item->EcoFlagSet(efOWNMATERIAL) || item->GetIdentNo() == kOwnMaterialsIdent)
            return 41;
        return BuysFromSuppliers(item) ? 45 : 5;
    }
};

// The name row of a resource on the value page.
class TMatResDefReflector : public TDefEcoReflector
{
public:
    using TDefEcoReflector::TDefEcoReflector;
    const char *ClassName() const override { return "TMatResDefReflector"; }
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override
    {
        TDefEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
        UnderlineNormRows(this, Canvas, I);
    }
};

// The data rows of the value page: value, quantity and price of one movement.
class TDataResourseReflector : public TPlanEcoReflector
{
public:
    // Kinds must be given in the order value, quantity, price: DataType pairs them by position
    // with its own table of types.
    TDataResourseReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias, std::array<int, 3> Kinds)
        : TPlanEcoReflector(AItem, AForm, AnAlias), FKinds(Kinds)
    {
    }
    const char *ClassName() const override { return "TDataResourseReflector"; }

    int ConvertIndex(int J) override { return J >= 0 && J < 3 ? FKinds[size_t(J)] : J; }
    // Asked by sub-column when a cell is read and by data kind when a chart
    // is made; the kinds of these rows are never 0 to 2.
    TTypeEcoData DataType(int J) override
    {
        // Both forms of J lead to one entry. For the row with kinds 26, 34, 27 the calls
        // DataType(1) and DataType(34) both give dtNat. An index that is neither gives dtNone.
        static constexpr TTypeEcoData types[] = {dtCost, dtNat, dtPrice};
        for (size_t s = 0; s < 3; ++s)
            if (J == int(s) || J == FKinds[s])
                return types[s];
        return dtNone;
    }
    int GetLevel() override { return TPlanEcoReflector::GetLevel() - 1; }
    bool CanBeExpanded() override { return false; }
    TColor GetColors(int, int) override { return 0; }

protected:
    std::array<int, 3> FKinds;
};

// The kinds are chosen once, when the row is made, by the same supplier test as on the quantity
// page. An item that starts or stops being a supplier row therefore needs its rows rebuilt to read
// the other set.
class TBuyResourseReflector : public TDataResourseReflector
{
public:
    TBuyResourseReflector(TKvorItem *AItem, TPrimaryForm *AForm)
        : TDataResourseReflector(AItem, AForm, QStringLiteral("Приобретено"),
                                 BuysFromSuppliers(AItem) ? std::array<int, 3>{44, 45, 46} : std::array<int, 3>{4, 5, 6})
    {
    }
    const char *ClassName() const override { return "TBuyResourseReflector"; }
};

// The middle kind, 34, is the one the quantity page shows in sub-column 0, so both pages show one
// and the same consumption.
class TCostResourseReflector : public TDataResourseReflector
{
public:
    TCostResourseReflector(TKvorItem *AItem, TPrimaryForm *AForm)
        : TDataResourseReflector(AItem, AForm, QStringLiteral("Списано на производство"), {26, 34, 27})
    {
    }
    const char *ClassName() const override { return "TCostResourseReflector"; }
};

// Reported changes the caption alone. Kind 11 is also sub-column 1 of the quantity page.
class TSaleResourseReflector : public TDataResourseReflector
{
public:
    TSaleResourseReflector(TKvorItem *AItem, TPrimaryForm *AForm, bool Reported)
        : TDataResourseReflector(AItem, AForm,
                                 Reported ? QStringLiteral("Реализовано по балансовой стоимости")
                                          : QStringLiteral("Реализовано"),
                                 {10, 11, 12})
    {
    }
    const char *ClassName() const override { return "TSaleResourseReflector"; }
};

} // namespace

// ---- creation --------------------------------------------------------------------------------

TIOMatResourcesForm::TIOMatResourcesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOMultiGridForm(AViewLink, AViewType, DesignCaption)
{
    // Relies on the base form having given the tool bar a horizontal layout; the cast does not
    // check it.
    auto *bar = static_cast<QHBoxLayout *>(paToolBar->layout());
    lbTitle = new QLabel(paToolBar);
    QFont bold = lbTitle->font();
    bold.setBold(true);
    lbTitle->setFont(bold);
    lbTitle->setStyleSheet(QStringLiteral("color: olive"));
    pnButtons = new QFrame(paToolBar);
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(0, 0, 6, 0);
    buttons->setSpacing(0);
    // Both widgets go in before the last element of the bar. The count grows with the first
    // insertion, so the title lands to the right of the buttons.
    bar->insertWidget(bar->count() - 1, pnButtons);
    bar->insertWidget(bar->count() - 1, lbTitle);
    btnShowUnit = AddPanelButton(pnButtons, "btnShowUnit", QString(), QStringLiteral("Показать/скрыть единицы измерения"));
    btnShowUnit->setCheckable(true);
    connect(btnShowUnit, &QToolButton::clicked, this, [this] { RunCommand([this] { btnShowUnitClick(); }); });

    actNormative = new QAction(QStringLiteral("Расход ресурсов по видам продукции"), this);
    actNormative->setToolTip(QStringLiteral("Расход ресурсов"));
    connect(actNormative, &QAction::triggered, this, [this] { RunCommand([this] { miNormaClick(); }); });
    sbNormative = AddPanelButton(pnButtons, "sbNormative", QStringLiteral("Н"), QStringLiteral("Расход ресурсов"));
    SetPanelButtonAction(sbNormative, actNormative);
    actIndirectCosts = new QAction(QStringLiteral("Настройка распределения косвенных затрат..."), this);
    actIndirectCosts->setToolTip(QStringLiteral("Настройка распределения косвенных затрат"));
    connect(actIndirectCosts, &QAction::triggered, this, [this] { RunCommand([this] { actIndirectCostsExecute(); }); });
    btnIndirectCostsTuning = AddPanelButton(pnButtons, "btnIndirectCostsTuning", QStringLiteral("К"),
                                            QStringLiteral("Настройка распределения косвенных затрат"));
    SetPanelButtonAction(btnIndirectCostsTuning, actIndirectCosts);

    Grid1 = MakePage(QStringLiteral(" Количество "), grBottom1, 0);
    Grid2 = MakePage(QStringLiteral(" Стоимость "), grBottom2, 1);
    // Rows can be dragged on the quantity page alone. There one grid row is one item, which
    // Grid1RowMoved depends on; on the value page an item takes four rows.
    Grid1->SetOptions(Grid1->Options() + TQivGridOptions{goRowMoving});
    // The quantity page's period header holds two lines of text.
    Grid1->SetHeaderHeight(2 * QFontMetrics(Grid1->font()).boundingRect(u'H').height() + Grid1->Margins());
    Grid1->OnEditCell = [this](TQivCustomGrid *, int C, int R, bool &Can) { Grid1EditCell(C, R, Can); };
    Grid2->OnEditCell = [this](TQivCustomGrid *, int C, int R, bool &Can) { Grid2EditCell(C, R, Can); };
    Grid1->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { Grid1RowMoved(F, T); }); };
    Grid2->OnMouseDown = [this](TQivCustomGrid *, Qt::MouseButton B, TQivShiftState S, int X, int Y) {
        RunCommand([&] { Grid2MouseDown(B, S.Double, X, Y); });
    };

    // The window's commands follow the inherited ones.
    miRename->setText(QStringLiteral("Изменение характеристик статьи ..."));
    miRename->setToolTip(QStringLiteral("Изменение характеристик статьи мат.ресурсов"));
    // The handlers connected by the base are removed first. Otherwise one click would run both the
    // inherited command and this window's own.
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
    disconnect(miActiveFactor, &QAction::triggered, nullptr, nullptr);
    connect(miActiveFactor, &QAction::triggered, this, [this] { RunCommand([this] { miActiveFactorClick(); }); });
    // Makes a command of the popup menu. A null Handler leaves it without an effect, as for
    // miCanSum.
    auto add = [this](const QString &Caption, const QKeySequence &Key, void (TIOMatResourcesForm::*Handler)()) {
        auto *action = new QAction(Caption, this);
        action->setShortcut(Key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (Handler)
            connect(action, &QAction::triggered, this, [this, Handler] { RunCommand([this, Handler] { (this->*Handler)(); }); });
        PopupMenu->addAction(action);
        // The action is added to the form as well as to the menu, because Qt looks for a
        // WidgetWithChildrenShortcut in the widgets that own the action. This makes the key work
        // while a grid inside the form has the focus.
        addAction(action);
        return action;
    };
    miGroupRename = add(QStringLiteral("Изменение характеристик группы статей ..."), QKeySequence(),
                        &TIOMatResourcesForm::miGroupRenameClick);
    // Kept for its place in the menu: it is never shown.
    miCanSum = add(QStringLiteral("Сложение по количественному показателю"), QKeySequence(), nullptr);
    miGroupSum = add(QStringLiteral("Однородная группа ресурсов"), QKeySequence(), &TIOMatResourcesForm::miGroupSumClick);
    miGroupSum->setCheckable(true);
    miNorma = add(QStringLiteral("Расход ресурсов по видам продукции"), QKeySequence(Qt::CTRL | Qt::Key_Return),
                  &TIOMatResourcesForm::miNormaClick);
    // The menu entry and the tool button share one action, so enabling or hiding it in one place
    // serves both.
    miIndirectCosts = actIndirectCosts;
    PopupMenu->addAction(miIndirectCosts);
    miP3 = PopupMenu->addSeparator();
    miGroup = add(QStringLiteral("Агрегирование ..."), QKeySequence(), &TIOMatResourcesForm::miGroupClick);
    miGroup->setToolTip(QStringLiteral("Объединение статей в группы"));
    miCopyProdExps = add(QStringLiteral("Перенос данных в приобретение"), QKeySequence(),
                         &TIOMatResourcesForm::miCopyProdExpsClick);
    miP4 = PopupMenu->addSeparator();
    miChangeGraphicIndex = add(QStringLiteral("Сменить колонку для &графика"), QKeySequence(Qt::Key_F6),
                               &TIOMatResourcesForm::miChangeGraphicIndexClick);
    // These start hidden and disabled; CheckMenus turns on those that suit the row under the
    // cursor, apart from miCanSum, which it leaves alone.
    for (QAction *a : {miGroupRename, miCanSum, miGroupSum, miNorma, miP3}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    miCopyProdExps->setEnabled(false);
}

// Builds a grid with its footer and adds them as a page. Tag is the page number, and the callbacks
// keep it by value. They look the footer up by Tag when they run, since the footer is created
// after the grid's callbacks are set and the Footer reference must not be held beyond this call.
TQivDrawGrid *TIOMatResourcesForm::MakePage(const QString &Caption, TQivDrawGrid *&Footer, int Tag)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *grid = new TQivDrawGrid;
    grid->setObjectName(Tag == 0 ? QStringLiteral("Grid1") : QStringLiteral("Grid2"));
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    // Three sub-columns per period, matching the three entries of GetGridCaption and the indexes 0
    // to 2 taken by ConvertIndex.
    grid->SetHeaderPeriod(3);
    grid->SetShowIndicator(true);
    grid->SetOptions(grid->Options() + TQivGridOptions{goEditing, goColSizing, goThumbTracking});
    grid->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grid->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grid->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grid->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    // While the view is closing, selection changes are ignored, because the handler reads rows and
    // updates actions.
    grid->OnSelectionChanged = [this, Tag](TQivCustomGrid *, int ACol, int) {
        if (!ViewState().Contains(vsCLOSING))
            GridSelectionChanged(Tag, ACol);
    };
    // The footer has no scroll bars and follows the grid's horizontal position here. The left
    // column is held at or after the fixed ones: with the unit column shown it cannot go below 2.
    grid->OnTopLeftChanged = [this, Tag](TQivCustomGrid *G) {
        TQivDrawGrid *footer = FooterGrid(Tag);
        footer->SetLeftCol(std::max(footer->FixedCols(), G->LeftCol()));
        footer->viewport()->update();
    };
    BindInputGrid(grid);
    layout->addWidget(grid, 1);

    Footer = new TQivDrawGrid;
    Footer->setObjectName(Tag == 0 ? QStringLiteral("grBottom1") : QStringLiteral("grBottom2"));
    Footer->SetBorderStyle(bsNone);
    Footer->SetDefaultRowHeight(19);
    Footer->SetRowCount(2);
    Footer->SetFixedRows(0);
    Footer->SetFooterRowCount(0);
    Footer->SetHeaderHeight(0);
    Footer->SetHeaderPeriod(3);
    Footer->SetScrollBars(ssNone);
    Footer->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goDrawFixedLines});
    // Two rows of 19 and 2 more give a height of 40, so both stock rows are visible without
    // scrolling.
    Footer->setFixedHeight(2 * 19 + 2);
    Footer->OnDrawCell = [this, Tag](TQivCustomGrid *, int C, int R, const QRect &Rect, TQivGridDrawState) {
        grBottomDrawCell(Tag, C, R, Rect);
    };
    Footer->OnEditCell = [this, Tag](TQivCustomGrid *, int C, int R, bool &Can) { grBottomEditCell(Tag, C, R, Can); };
    // The upper row, the opening stock, can be selected; the closing stock below it is for
    // reading. Fixed columns cannot be selected either.
    Footer->OnSelectCell = [this, Tag](TQivCustomGrid *, int C, int R, bool &Can) {
        Can = R == 0 && C >= FooterGrid(Tag)->FixedCols();
    };
    Footer->OnGetEditText = [this, Tag](TQivCustomGrid *, int C, int, QString &V) { grBottomGetEditText(Tag, C, V); };
    Footer->OnEditFinished = [this, Tag](TQivCustomGrid *, int C, int, const QString &V, bool Ok) {
        RunCommand([&] { grBottomEditFinished(Tag, C, V, Ok); });
    };
    layout->addWidget(Footer);
    PageControl->addTab(page, Caption);
    return grid;
}

void TIOMatResourcesForm::FormCreate()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOMatResourcesForm.FormCreate");
    // The family number is set before the inherited FormCreate and before InitRootItem, which
    // searches by it.
    SetFamilyNo(project->GetIsFact() ? 1 : 21);
    TIOMultiGridForm::FormCreate();
    // Fetched at the first use, in actIndirectCostsExecute.
    FGainSt = nullptr;
    SetExpandable(true);
    SetTestString(QStringLiteral(" Приобретено на"));
    InitRootItem();
    FGRIndex = {0, 0};
    // Only saved variants keep the unit column's choice.
    FShowUnit = ReadShowUnitSetting(project, ViewType());
    // Setting the check mark from code does not emit clicked, so btnShowUnitClick does not run and
    // the column count has to be set up here when the unit column is on.
    btnShowUnit->setChecked(FShowUnit);
    if (FShowUnit)
        InitColCount();
    // Stock may be entered at this period even without manual input of later stocks:
    // grBottomEditFinished compares with it. Period 0 is the opening stock of period 1.
    FBegPeriod = 0;
    // Finds the row that shows data kind AKind of an item under the current chart choice. The kind
    // is needed because an item has several rows on the value page. Choice 3 of the quantity page,
    // the three quantities together, is looked up by its first sub-column.
    OnFindReflector = [this](TReflexForm *, TKvorItem *AItem, int AKind) -> TReflector * {
        const int page = ActivePageNo();
        const int s = page == 0 && FGRIndex[0] == 3 ? 0 : FGRIndex[page == 0 ? 0 : 1];
        for (int k = 0; k < ReflexCount(); ++k) {
            TReflector *r = Reflectors(k);
            if (r && r->Item() == AItem && r->ConvertIndex(s) == AKind)
                return r;
        }
        return nullptr;
    };
    OnGetXLCaption = [](TPrimaryForm *, QString &Value) { Value = QStringLiteral("Матресурсы"); };
    miChangeGraphicIndex->setVisible(false);
    miP4->setVisible(false);
    const TCalcType kind = project->DoGetEntType();
    actIndirectCosts->setVisible(!IsReadOnly() && (kind == etPRODUCTION || kind == etAGRO));
    // Stocks are typed in fact variants that are open for writing. Everywhere else the footer
    // loses its editing option as a whole, so the cell test in grBottomEditCell is not the only
    // bar.
    for (TQivDrawGrid *footer : {grBottom1, grBottom2})
        if (IsReadOnly() || !project->GetIsFact()) {
            TQivGridOptions options = footer->Options();
            options.Exclude(goEditing);
            footer->SetOptions(options);
        }
}

void TIOMatResourcesForm::showEvent(QShowEvent *Event)
{
    TIOMultiGridForm::showEvent(Event);
    Grid1->setFocus(Qt::OtherFocusReason);
}

void TIOMatResourcesForm::FillGridList()
{
    AddGrid(Grid1);
    AddGrid(Grid2);
}

void TIOMatResourcesForm::InitRootItem()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOMatResourcesForm.InitRootItem");
    // The root stays null when the row is not found or is of another type. UpdateItemList asserts
    // it, while actIndirectCostsExecute just skips its recalculation.
    FRootItem = dynamic_cast<TKvorItem *>(project->SearchObject(FamilyNo(), 2, kMaterialsRootIdent));
}

TKvorItem *TIOMatResourcesForm::CreateResourceItem(TKvorHostObject *, TKvorItem *, int, TMatResourceItemCreateStruct *)
{
    // Creates nothing here. InsertNewItem and miGroupClick both assert the result, so a window
    // that offers these commands needs a creation routine that returns a row.
    return nullptr;
}

bool TIOMatResourcesForm::IsFactVariant()
{
    TKvorHostObject *project = Project();
    return project && project->GetIsFact();
}

bool TIOMatResourcesForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmUpdateGrid) {
        // The inherited handling goes first, so the footer is repainted after the grids have taken
        // in the change.
        const bool result = TIOMultiGridForm::HandleMessage(M);
        RefreshFooter();
        return result;
    }
    return TIOMultiGridForm::HandleMessage(M);
}

// ---- rows ------------------------------------------------------------------------------------

void TIOMatResourcesForm::UpdateItemList()
{
    // The root is looked up again at each rebuild, so a pointer to a replaced row is not kept.
    InitRootItem();
    KVOR_ASSERT(FRootItem, "TIOMatResourcesForm.UpdateItemList");
    // EndUpdate has to match this call on every way out, so an exception is caught, the update is
    // closed and the exception is passed on.
    BeginUpdate();
    try {
        ClearReflectors();
        const quint32 exclude = ConvertEcoFlagsToStd(TEcoFlags{efSALARY, efTAX});
        ItemsToList(0, FRootItem, exclude);
        // The reflectors of both pages share one list, quantity page first. At this point the
        // count holds that page alone, which makes it the number of grid rows.
        Grid1->SetRowCount(ReflexCount() + Grid1->FixedRows());
        const int before = ReflexCount();
        ItemsToList(1, FRootItem, exclude);
        // The second page gets the difference. If the first pass made 10 reflectors and the total
        // is now 50, Grid2 has 40 rows plus the fixed one.
        Grid2->SetRowCount(ReflexCount() - before + Grid2->FixedRows());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Adds the rows of one item to a page and returns the last of them. On the value page that is the
// sale row.
TReflector *TIOMatResourcesForm::AddItem(int APage, TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOMatResourcesForm.AddItem");
    if (APage == 0) {
        auto *r = new TMatResourseReflector(AItem, this);
        AddReflector(r);
        return r;
    }
    return AddValueRows(AItem, false);
}

// Gives a new row its numbers, its parent and its initial contents. The group number is set before
// GetNextUserIdent, which is asked for a free identifier within that group.
void TIOMatResourcesForm::PlaceNewResourceRow(TFamily *Family, TKvorItem *Row, TKvorItem *AParent, int ACount)
{
    Row->SetParentGroupNo(AParent->GetGroupNo());
    Row->SetParentIdentNo(AParent->GetIdentNo());
    Row->SetGroupNo(AParent->GetGroupNo());
    Row->SetHelpContext(AParent->GetHelpContext() + 10);
    Row->SetIdentNo(Family->GetNextUserIdent(Row->GetGroupNo()));
    Row->SetParent(AParent);
    // Init receives the address of a local parameter, valid during the call only, or null when the
    // row is made for no members. An override must copy the count and not keep the pointer.
    Row->Init(ACount > 0 ? static_cast<void *>(&ACount) : nullptr);
}

// The order is name, receipts, consumption, sale, and ExportValueRow depends on it: it writes the
// opening stock after the name row and the closing stock after the sale row. OwnReceipts replaces
// the purchases by kinds 40 to 42.
TReflector *TIOMatResourcesForm::AddValueRows(TKvorItem *AItem, bool OwnReceipts)
{
    auto *name = new TMatResDefReflector(AItem, this);
    name->SetColors(clTotalRow);
    name->SetLevel(AItem->GetLevel() - 2);
    AddReflector(name);
    if (OwnReceipts)
        AddReflector(new TDataResourseReflector(AItem, this, QStringLiteral("Поступило из собств. производства"),
                                                {40, 41, 42}));
    else
        AddReflector(new TBuyResourseReflector(AItem, this));
    AddReflector(new TCostResourseReflector(AItem, this));
    auto *sale = new TSaleResourseReflector(AItem, this, IsFactVariant());
    AddReflector(sale);
    return sale;
}

// Gives null when the page has no grid or the cursor stands on a row without a reflector, so each
// caller tests or asserts the result.
TKvorItem *TIOMatResourcesForm::PageCurrentItem(int APage)
{
    TQivDrawGrid *grid = GetGrids(APage);
    TReflector *r = grid ? InternalGetReflex(APage, grid->Row()) : nullptr;
    return r ? r->Item() : nullptr;
}

TKvorItem *TIOMatResourcesForm::CurrentItem()
{
    return PageCurrentItem(ActivePageNo());
}

// ---- layout and painting ---------------------------------------------------------------------

void TIOMatResourcesForm::GetGridCaption(int APage, int ASubCol, QString &S)
{
    static const QString quantity[] = {QStringLiteral("Израсходовано на производство"),
                                       QStringLiteral("Реализовано на сторону"),
                                       QStringLiteral("Приобретено на производ. нужды")};
    static const QString value[] = {QStringLiteral("Стоимость"), QStringLiteral("Количество"), QStringLiteral("Цена")};
    S.clear();
    if (ASubCol < 0 || ASubCol > 2)
        return;
    S = APage == 0 ? quantity[ASubCol] : value[ASubCol];
}

void TIOMatResourcesForm::InitColCount()
{
    // Only the quantity page has a unit column. The number of fixed columns is set before the
    // inherited method goes on to the columns.
    Grid1->SetFixedCols(FShowUnit ? 2 : 1);
    TIOMultiGridForm::InitColCount();
}

// Copies the grid's columns to its footer. It must run again after any change of column count or
// width, or the stocks stand under the wrong periods.
void TIOMatResourcesForm::LayoutFooter(TQivDrawGrid *Grid, TQivDrawGrid *Footer)
{
    Footer->SetHeaderPeriod(Grid->HeaderPeriod());
    Footer->SetColCount(Grid->ColCount());
    Footer->SetFixedCols(Grid->FixedCols());
    // The name column also covers the place of the indicator: a grid column 200 wide with an
    // indicator gives a footer column of 216.
    Footer->SetColWidths(0, Grid->ColWidths(0) + (Grid->ShowIndicator() ? kMatResourceIndicatorWidth : 0));
    for (int c = 1; c < Grid->ColCount(); ++c)
        Footer->SetColWidths(c, Grid->ColWidths(c));
    Footer->SetLeftCol(std::max(Footer->FixedCols(), Grid->LeftCol()));
}

void TIOMatResourcesForm::InitGrids()
{
    TIOMultiGridForm::InitGrids();
    // The unit width is set after the inherited layout and before the footers are laid out,
    // because LayoutFooter copies the widths as they are at that moment.
    if (FShowUnit)
        Grid1->SetColWidths(1, kUnitColumnWidth);
    LayoutFooter(Grid1, grBottom1);
    LayoutFooter(Grid2, grBottom2);
}

void TIOMatResourcesForm::CalcFixedRowHeights()
{
    const QFontMetrics metrics(Grid1->font());
    // Two lines of text, since DrawFixedRow lets the long captions of the quantity page wrap.
    Grid1->SetRowHeights(0, 2 * metrics.height() + Grid1->Margins());
}

void TIOMatResourcesForm::DrawHeaderCell(int APage, int ACol, const QRect &ARect, int ARow)
{
    // This is the first half of a title that goes on in the fixed row below, where DrawFixedRow
    // writes the second word. It is aligned to the bottom so that the two read together.
    if (APage == 0 && FShowUnit && ACol == 1) {
        if (QPainter *canvas = Grid1->Canvas())
            canvas->drawText(ARect, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, QStringLiteral("Единица"));
        return;
    }
    TIOMultiGridForm::DrawHeaderCell(APage, ACol, ARect, ARow);
}

void TIOMatResourcesForm::DrawFixedRow(int APage, int ACol, const QRect &ARect, int)
{
    TQivDrawGrid *grid = GetGrids(APage);
    QPainter *canvas = grid ? grid->Canvas() : nullptr;
    if (!canvas)
        return;
    if (ACol == 0) {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, FirstColCaption());
        return;
    }
    if (APage == 0 && FShowUnit && ACol == 1) {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("измерения"));
        return;
    }
    const int s = GetGridSubColumn(grid, ACol);
    KVOR_ASSERT(s >= 0 && s <= 2, "TIOMatResourcesForm.DrawFixedRow");
    QString text;
    GetGridCaption(APage, s, text);
    if (APage == 1) {
        QFont font = canvas->font();
        // Bold marks the calculated indicator, the one Grid2EditCell closes for resources whose
        // norms are not given by cost.
        font.setBold(s == GetCurrentFactor(1));
        canvas->setFont(font);
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, text);
    }
}

void TIOMatResourcesForm::PageControlChange()
{
    TIOMultiGridForm::PageControlChange();
    lbTitle->setText(ActivePageNo() == 0 ? QStringLiteral("Количественные показатели")
                                         : QStringLiteral("Стоимостные показатели"));
    // The unit column exists on the quantity page alone, so its button is disabled on the other
    // one.
    btnShowUnit->setEnabled(ActivePageNo() == 0);
    RefreshFooter();
}

// ---- editing ---------------------------------------------------------------------------------

int TIOMatResourcesForm::GetRecalcStopIndex(int)
{
    // Recalculation runs to the end of the project's range whatever the argument, because each
    // period's closing stock is the opening stock of the next.
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

intptr_t TIOMatResourcesForm::ItemChanged(TReflector *R, int AStart, int AStop)
{
    TKvorItem *item = R ? R->Item() : nullptr;
    if (item) {
        // Climbs to the highest row whose chain of parents still carries efMATRES and evaluates
        // from there, so the totals above the changed row are brought up to date too. The
        // inherited handling follows and finds them ready.
        TKvorItem *top = item;
        while (top->GetParent() && top->GetParent()->EcoFlagSet(efMATRES))
            top = top->GetParent();
        top->Evaluate(AStart, AStop);
    }
    return TIOMultiGridForm::ItemChanged(R, AStart, AStop);
}

void TIOMatResourcesForm::Grid1EditCell(int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = InternalGetReflex(0, ARow);
    CanEdit = r && r->GetCanEdit(GetGridDateIndex(Grid1, ACol), GetGridSubColumn(Grid1, ACol));
}

void TIOMatResourcesForm::Grid2EditCell(int ACol, int ARow, bool &CanEdit)
{
    CanEdit = false;
    const int s = GetGridSubColumn(Grid2, ACol);
    TReflector *r = InternalGetReflex(1, ARow);
    // Quantities are entered on the first page, so sub-column 1 is closed here for every row.
    if (s == 1 || !r || !r->GetCanEdit(GetGridDateIndex(Grid2, ACol), s))
        return;
    // The calculated indicator follows from the other two.
    TKvorItem *item = r->Item();
    // With price as the calculated indicator, the value cell is open and the price cell is not.
    // Rows with norms by cost, and rows of other classes, skip this test and keep both open if the
    // reflector allows it.
    if (dynamic_cast<TCustomMatResItem *>(item) && !NormByCost(item) && s == GetCurrentFactor(1))
        return;
    CanEdit = true;
}

void TIOMatResourcesForm::miActiveFactorClick()
{
    if (ActivePageNo() != 1)
        return;
    const int factor = GetCurrentFactor(1);
    if (factor == 1)
        return;
    // Switches between value (0) and price (2). Quantity is not a choice here, and the test above
    // leaves the factor alone if it is 1.
    SetCurrentFactor(1, factor == 0 ? 2 : 0);
}

// A double click on a period heading makes the sub-column under the mouse the calculated one,
// quantity excepted. With a header period of 1 there are no sub-columns to choose from.
void TIOMatResourcesForm::Grid2MouseDown(Qt::MouseButton Button, bool Double, int X, int Y)
{
    if (Button != Qt::LeftButton || !Double || Grid2->HeaderPeriod() <= 1)
        return;
    int col = 0, row = 0;
    const TQivGridDrawState state = Grid2->MouseToCell(X, Y, col, row);
    // Either the header itself or a fixed row counts as a heading.
    const bool header = state.Contains(gdHeader) || (state.Contains(gdFixed) && row < Grid2->FixedRows());
    if (!header || col < Grid2->FixedCols())
        return;
    const int s = GetGridSubColumn(Grid2, col);
    if (s != 1)
        SetCurrentFactor(1, s);
}

// ---- the stock grid --------------------------------------------------------------------------

int TIOMatResourcesForm::FooterKind(int APage, int S)
{
    // The stock kinds are 37 for value, 38 for quantity and 39 for price. On the quantity page the
    // stock stands under the first sub-column and the other two get -1, which leaves their cells
    // blank.
    if (APage == 0)
        return S == 0 ? 38 : -1;
    return S >= 0 && S <= 2 ? 37 + S : -1;
}

namespace {

TTypeEcoData StockType(int Kind)
{
    // Undoes the numbering of FooterKind; a kind other than 37 and 38 is taken as a price, so
    // callers pass stock kinds only.
    return Kind == 38 ? dtNat : (Kind == 37 ? dtCost : dtPrice);
}

} // namespace

// Translates a footer cell into item, data kind and period. Kind and Period are filled even when
// the result is null, so the result has to be tested before they are used. It is null for fixed
// columns, for sub-columns without a stock and when the page has no current row.
TKvorItem *TIOMatResourcesForm::FooterCell(int APage, int ACol, int &Kind, int &Period)
{
    TQivDrawGrid *grid = GetGrids(APage);
    TKvorItem *item = PageCurrentItem(APage);
    Kind = grid ? FooterKind(APage, GetGridSubColumn(grid, ACol)) : -1;
    Period = grid ? GetGridDateIndex(grid, ACol) : 0;
    return Kind < 0 || ACol < FooterGrid(APage)->FixedCols() ? nullptr : item;
}

int TIOMatResourcesForm::CalcFirstColWidth()
{
    // The footer names its two rows in the name column, right of the place
    // of the indicator.
    const QFontMetrics metrics(FooterGrid(0) ? FooterGrid(0)->font() : Grid1->font());
    const int footer =
        std::max(metrics.horizontalAdvance(OpeningRestCaption()), metrics.horizontalAdvance(ClosingRestCaption())) +
        2 + 2 * Grid1->Margins();
    return std::max(TIOMultiGridForm::CalcFirstColWidth(), footer);
}

QString TIOMatResourcesForm::FooterCellText(int APage, int ACol, int ARow)
{
    int kind, p;
    TKvorItem *item = FooterCell(APage, ACol, kind, p);
    if (!item)
        return QString();
    Currency value;
    // Data are kept as the stock at the end of a period, so the opening stock of period 3 is read
    // from period 2 and its closing stock from period 3.
    item->GetData(value, ARow == 0 ? p - 1 : p, kind);
    value = ScaleMoneyValue(value, StockType(kind), Project()->DoGetScaleValue());
    return KvorGetFormatStringByType(StockType(kind), true, false, value);
}

void TIOMatResourcesForm::grBottomDrawCell(int APage, int ACol, int ARow, const QRect &ARect)
{
    TQivDrawGrid *footer = FooterGrid(APage);
    QPainter *canvas = footer->Canvas();
    if (!canvas)
        return;
    const QPalette &palette = footer->palette();
    if (ACol == 0) {
        canvas->drawText(ARect.adjusted(kMatResourceIndicatorWidth + 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         ARow == 0 ? OpeningRestCaption() : ClosingRestCaption());
        return;
    }
    // The unit column of the footer stays empty.
    if (ACol < footer->FixedCols())
        return;
    // In a fact variant an opening cell that can be edited gets the input background. The question
    // goes to grBottomEditCell, so the colour and the real permission cannot differ.
    bool editable = false;
    if (ARow == 0 && IsFactVariant())
        grBottomEditCell(APage, ACol, ARow, editable);
    canvas->fillRect(ARect, editable ? palette.color(QPalette::Base) : palette.color(QPalette::Button));
    const QString text = FooterCellText(APage, ACol, ARow);
    if (text.isEmpty())
        return;
    // The sign is taken from the formatted text, so a tiny negative that is shown without a minus
    // is not red.
    canvas->setPen(text.startsWith(u'-') ? QColor(Qt::red) : palette.color(QPalette::WindowText));
    canvas->drawText(ARect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}

void TIOMatResourcesForm::grBottomEditCell(int APage, int ACol, int ARow, bool &CanEdit)
{
    CanEdit = false;
    TKvorItem *item = PageCurrentItem(APage);
    // Stocks are entered on end rows of a fact variant, in the opening row alone.
    if (ARow != 0 || !IsFactVariant() || IsReadOnly() || !item || HasChildren(item) || IsMatResourceGroup(item))
        return;
    const int s = GetGridSubColumn(GetGrids(APage), ACol);
    // On the quantity page the one stock cell is open. On the value page a row with norms by cost
    // takes the value; any other row takes whichever of value and price is not calculated, so with
    // factor 0 the price cell is open.
    if (APage == 0)
        CanEdit = s == 0;
    else if (NormByCost(item))
        CanEdit = s == 0;
    else
        CanEdit = s != 1 && s != GetCurrentFactor(1);
}

void TIOMatResourcesForm::grBottomGetEditText(int APage, int ACol, QString &Value)
{
    Value.clear();
    int kind, p;
    TKvorItem *item = FooterCell(APage, ACol, kind, p);
    if (!item)
        return;
    Currency value;
    // Period p - 1 without looking at the row, since OnSelectCell lets only the opening row be
    // selected. The number is scaled as on the screen, and grBottomEditFinished takes the scale
    // off again.
    item->GetData(value, p - 1, kind);
    value = ScaleMoneyValue(value, StockType(kind), Project()->DoGetScaleValue());
    Value = QString::asprintf("%.3f", value.ToDouble());
}

void TIOMatResourcesForm::grBottomEditFinished(int APage, int ACol, const QString &Value, bool Ok)
{
    TQivDrawGrid *footer = FooterGrid(APage);
    // The destructor repaints the footer on every way out, so that a refused or cancelled entry
    // also returns to the stored value.
    struct Repaint {
        TQivDrawGrid *Grid;
        ~Repaint() { Grid->viewport()->update(); }
    } repaint{footer};
    if (!Ok)
        return;
    int kind, period;
    TKvorItem *item = FooterCell(APage, ACol, kind, period);
    if (!item)
        return;
    Currency value;
    // Text that cannot be read as a number leaves the data unchanged.
    if (TextToCurrency(value, Value) != 0)
        return;
    // A stock is what is held: a minus typed by mistake is dropped.
    if (value.Raw() < 0)
        value = -value;
    TKvorHostObject *project = Project();
    const int p = period - 1;
    const bool manual = project->GetIsFact() && !project->DoGetAddOptions().Contains('m');
    // The stock at FBegPeriod is always accepted. Later ones need a fact project without option
    // 'm', since otherwise they are not for manual input. With FBegPeriod 0, an entry under period
    // 1 gives p = 0 and passes; under period 3 it gives p = 2 and needs manual to be true.
    if (!(p == FBegPeriod || (manual && p > FBegPeriod)))
        return;
    item->SetData(UnscaleMoneyValue(value, StockType(kind), project->DoGetScaleValue()), p, kind);
    // The recalculation starts at the stock's own period, because each later stock may build on
    // it.
    ViewLink()->RecalcProject(FamilyNo(), p, project->GetRange());
}

void TIOMatResourcesForm::RefreshFooter()
{
    TKvorItem *item = CurrentItem();
    TQivDrawGrid *footer = FooterGrid(ActivePageNo());
    if (!footer)
        return;
    // Rows with children keep an enabled footer, but grBottomEditCell still refuses input on them.
    footer->setEnabled(IsFactVariant() && item && !IsMatResourceGroup(item));
    footer->viewport()->update();
}

void TIOMatResourcesForm::GridSelectionChanged(int APage, int ACol)
{
    TQivDrawGrid *grid = GetGrids(APage);
    TQivDrawGrid *footer = FooterGrid(APage);
    // The cursor is passed on only while both grids have the same number of columns. In
    // btnShowUnitClick the main grid changes first and may report a selection before the footer
    // has been laid out.
    if (grid && ACol >= grid->FixedCols() && footer->ColCount() == grid->ColCount())
        footer->SetCol(ACol);
    CheckButtons();
    // Either grid may report a change, but the tool bar actions belong to the page on view, so the
    // hidden one does not touch them.
    if (APage == ActivePageNo()) {
        RefreshFooter();
        actNormativeUpdate();
        actIndirectCostsUpdate();
    }
}

// ---- the unit column -------------------------------------------------------------------------

void TIOMatResourcesForm::btnShowUnitClick()
{
    FShowUnit = btnShowUnit->isChecked();
    // Row and column are noted before InitColCount changes the columns, and put back within the
    // new limits at the end.
    const int row = Grid1->Row();
    int col = Grid1->Col();
    InitColCount();
    col = ShiftColumnsForUnitColumn(Grid1, FShowUnit, col);
    // The footer is laid out after the columns have been shifted, so that it copies their final
    // widths.
    LayoutFooter(Grid1, grBottom1);
    // In user report mode the choice holds for this window and is not stored.
    if (!UserReportMode())
        WriteShowUnitSetting(Project(), ViewType(), FShowUnit);
    Grid1->SetRow(std::min(row, Grid1->RowCount() - 1));
    Grid1->SetCol(std::clamp(col, Grid1->FixedCols(), Grid1->ColCount() - 1));
}

// ---- commands --------------------------------------------------------------------------------

void TIOMatResourcesForm::RecalcWholeRange()
{
    // Starts at period 0, because that is where the opening stock of period 1 is kept.
    ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
}

void TIOMatResourcesForm::CheckMenus(int ACol, int ARow)
{
    TIOMultiGridForm::CheckMenus(ACol, ARow);
    const int page = ActivePageNo();
    miActiveFactor->setEnabled(page == 1);
    miActiveFactor->setVisible(page == 1);
    miP1->setVisible(page == 1);
    // A read-only window stops here: the commands that change data keep the state the constructor
    // and the inherited method gave them.
    if (IsReadOnly())
        return;
    TQivDrawGrid *grid = GetGrids(page);
    TReflector *r = InternalGetReflex(page, ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // Everything that depends on the row is switched off first, so that nothing is left over from
    // the row the menu was opened on before.
    for (QAction *a : {miGroupRename, miNorma, miGroupSum, miCopyProdExps})
        a->setEnabled(false);
    miGroupRename->setVisible(false);
    miNorma->setVisible(false);
    miGroupSum->setVisible(false);
    miCopyProdExps->setVisible(false);
    // Aggregating follows the state the inherited method gave to insertion.
    miGroup->setEnabled(miInsert->isEnabled());
    if (!item) {
        miP3->setVisible(false);
        return;
    }
    const bool group = IsMatResourceGroup(item);
    const bool children = HasChildren(item);
    miGroupRename->setVisible(true);
    miGroupRename->setEnabled(group);
    // Shown only where it applies; a hidden action reads as disabled, so both follow one value.
    const bool norms = page == 0 && NormsPerProduct(item) && !children && !group;
    miNorma->setVisible(norms);
    miNorma->setEnabled(norms);
    miP3->setVisible(miGroupRename->isVisible() || miNorma->isVisible());
    // Offered for a row with children that is not a group. The check mark below shows
    // efHASNATDATA, the flag miGroupSumClick turns over.
    miGroupSum->setVisible(page == 0 && children && !group);
    miGroupSum->setEnabled(miGroupSum->isVisible() && item->CanNatSum());
    miGroupSum->setChecked(item->EcoFlagSet(efHASNATDATA));
    miCopyProdExps->setVisible(page == 0 && !IsFactVariant());
    // The copy goes from consumption to purchases, so the cursor must be in sub-column 0 and the
    // purchase cell of the same period, sub-column 2, must be open for input.
    miCopyProdExps->setEnabled(miCopyProdExps->isVisible() && grid && GetGridSubColumn(grid, ACol) == 0 &&
                               r->GetCanEdit(GetGridDateIndex(grid, ACol), 2));
}

void TIOMatResourcesForm::actNormativeUpdate()
{
    TKvorItem *item = CurrentItem();
    // NormByCost is 0 or 1 and is compared with the page number: norms in quantities are opened
    // from page 0, norms by cost from page 1. A row whose costs are entered in total has no norms
    // to open.
    actNormative->setEnabled(item && !HasChildren(item) && item->GetInTotal() != meINTOTAL && !IsMatResourceGroup(item) &&
                             int(NormByCost(item)) == ActivePageNo());
}

void TIOMatResourcesForm::miNormaClick()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOMatResourcesForm.miNormaClick");
    // The pointer is turned into a TKvorObject before it becomes a number, because the address of
    // a base part may differ from that of the item. A receiver has to cast back to the same type.
    ViewLink()->Perform(VmOpenZoomView, VkMatNormatives, intptr_t(static_cast<TKvorObject *>(item)));
}

// Goes down to the end rows, since norm windows belong to them. A row that is now entered in total
// loses its windows; the windows of the others are told to read the row again.
void TIOMatResourcesForm::UpdateNormViews(TKvorItem *Item)
{
    if (HasChildren(Item)) {
        for (int i = 0; i < Item->GetCount(); ++i)
            if (TKvorItem *child = Item->GetChildren(i))
                UpdateNormViews(child);
        return;
    }
    if (Item->GetInTotal() == meINTOTAL)
        ViewLink()->DeleteZoomViews(Item, VkMatNormatives);
    else
        ViewLink()->UpdateZoomViews(VmRootItemChanged, Item, VkMatNormatives);
}

void TIOMatResourcesForm::miInsertClick()
{
    InsertNewItem();
}

void TIOMatResourcesForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TKvorItem *current = CurrentItem();
    KVOR_ASSERT(current, "TIOMatResourcesForm.InsertNewItem");
    TKvorItem *ownParent = current->GetParent();
    KVOR_ASSERT(ownParent, "TIOMatResourcesForm.InsertNewItem");
    // A row that can have children becomes the suggested parent itself; otherwise the new row is
    // to be its sibling. The dialog may still replace this choice through the reference.
    TKvorItem *parent = current->CanBeParent() ? current : ownParent;
    const int index = ownParent->IndexOf(current);
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    // Gives the next parent up from an item, or null where the choice ends.
    const TGetParentFunc parentRule = [](TKvorItem *Item) -> TKvorItem * {
        if (!Item || Item->GetIdentNo() == kMaterialsRootIdent)
            return nullptr;
        TKvorItem *up = Item->GetParent();
        if (!up)
            return nullptr;
        // The materials themselves only to restore a deleted standard kind.
        if (up->GetIdentNo() != kMaterialsRootIdent)
            return up;
        for (int i = 0; i < up->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(up->GetItems(i)); child && child->GetDeleted())
                return up;
        return nullptr;
    };
    if (!KvorInsertMatResource(&record, parent, nullptr, parentRule))
        return;
    // A set Reserved is an existing deleted row to bring back: it takes the entered
    // characteristics and loses its deleted marks. Without it a new row is created.
    TKvorItem *item = static_cast<TKvorItem *>(record.Reserved);
    if (item) {
        item->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        item->SetDeleted(false);
        item->SetFlags(kFlagDeleted, false);
    } else {
        item = CreateResourceItem(dynamic_cast<TKvorHostObject *>(ownParent->GetFamily()), parent, 0, &record);
        KVOR_ASSERT(item, "TIOMatResourcesForm.InsertNewItem");
    }
    // The row is placed right after the current one, but only if it stays under the same parent. A
    // row that stood before the current one shifts it on removal, hence the two targets: with the
    // current row at 2, a row at 6 goes to 3, and a restored one at 0 goes to 2.
    if (parent == ownParent && index >= 0) {
        const int at = parent->IndexOf(item);
        const int target = at < index ? index : index + 1;
        if (at >= 0 && at != target)
            parent->Move(at, std::min(target, parent->GetCount() - 1));
    }
    // The parent was an end row until now. Its figures come from its child from here on, so its
    // windows are closed and it is marked as modified, which leads to the full recalculation
    // below.
    if (parent->GetCount() == 1) {
        parent->SetModified(true);
        ViewLink()->DeleteZoomViews(parent, 0);
    }
    if (parent->GetModified())
        RecalcWholeRange();
    else
        Project()->SetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    // The parent is opened so that the new row has a line in the grid; the view is rebuilt before
    // SetCurrentRow looks for it.
    if (!IsMatResourceGroup(item) && !parent->GetExpandedIn(ViewType())) {
        parent->SetExpandedIn(ViewType(), true);
        InitView();
    }
    SetCurrentRow(item);
}

void TIOMatResourcesForm::RenameCurrentItem()
{
    auto *item = dynamic_cast<TCustomMatExpensesItem *>(CurrentItem());
    KVOR_ASSERT(item, "TIOMatResourcesForm.RenameCurrentItem");
    // Both settings are noted before the dialog, which writes to the item itself.
    const TVarExpenses mode = item->GetInTotal();
    const bool byCost = NormByCost(item);
    if (!KvorRenameMatResource(item))
        return;
    // Norm windows can exist only if the row had norms per product before, so other rows need no
    // update here.
    if ((mode == meFORUNIT || mode == meFOREACH) && (mode != item->GetInTotal() || byCost != NormByCost(item))) {
        UpdateNormViews(item);
        const int page = ActivePageNo();
        // The window moves to the page where the norms of the row are now opened, as in
        // actNormativeUpdate: by cost on the value page, in quantities on the other.
        if (page == 0 && NormByCost(item)) {
            GoToPage(1);
            PageControlChange();
            SetCurrentRow(item);
        } else if (page == 1 && !NormByCost(item)) {
            // The signal is blocked so that the page change is handled once, by the direct call
            // below.
            const QSignalBlocker block(PageControl);
            PageControl->setCurrentIndex(0);
            PageControlChange();
            SetCurrentRow(item);
        }
    }
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    if (item->GetParent() && item->GetParent()->GetModified())
        RecalcWholeRange();
}

void TIOMatResourcesForm::miGroupRenameClick()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOMatResourcesForm.miGroupRenameClick");
    const TVarExpenses mode = item->GetInTotal();
    const bool byCost = NormByCost(item);
    if (!EditMatResGroupParams(item))
        return;
    // The row of own materials is evaluated on its own from period 1; other rows have their norm
    // windows brought up to date instead. Both cases end in the recalculation of the whole range.
    if (item->GetIdentNo() == kOwnMaterialsIdent) {
        item->Evaluate(1, Project()->GetRange());
    } else if ((mode == meFORUNIT || mode == meFOREACH) &&
               (mode != item->GetInTotal() || byCost != NormByCost(item))) {
        UpdateNormViews(item);
        if (NormByCost(item) && ActivePageNo() == 0) {
            GoToPage(1);
            PageControlChange();
            SetCurrentRow(item);
        }
    }
    RecalcWholeRange();
}

void TIOMatResourcesForm::miGroupSumClick()
{
    TKvorItem *item = CurrentItem();
    if (!HasChildren(item))
        return;
    // The new state comes from the item's flag and not from the check mark, which Qt has already
    // turned over when the command arrives; the mark is then set to agree.
    const bool on = !item->EcoFlagSet(efHASNATDATA);
    miGroupSum->setChecked(on);
    item->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    RecalcWholeRange();
}

void TIOMatResourcesForm::DeleteCurrentItem()
{
    TKvorItem *item = CurrentItem();
    KVOR_ASSERT(item, "TIOMatResourcesForm.DeleteCurrentItem");
    const QString name = item->GetName();
    if (item->GetUsedInGraphics()) {
        ShowWarningFmt(QStringLiteral("Статья \"%s\" не может быть удалена, так как используется в графиках!"), {name});
        return;
    }
    if (!item->GetCanBeDeleted()) {
        ShowWarningFmt(QStringLiteral("Статья \"%s\" не может быть удалена!"), {name});
        return;
    }
    if (HasChildren(item)) {
        ShowWarningFmt(QStringLiteral("Для удаления статьи \"%s\" сначала должны быть удалены все ее подстатьи!"),
                       {name});
        return;
    }
    if (ConfirmYesNoFmt(QStringLiteral("Удалить статью \"%s\" ?"), {name}) != mrYes)
        return;
    TKvorHostObject *project = Project();
    // Windows opened on the row go first, while the item still exists.
    ViewLink()->DeleteZoomViews(item, 0);
    item->SetDeleted(true);
    TReflector *r = FindItemReflector(item);
    // The recalculation runs with the row marked as deleted but still in the tree, so that the
    // totals above can drop its figures. Without a reflector in this window it is skipped.
    if (r)
        ItemChanged(r, project->GetBegEcoDateIndex(), project->GetRange());
    UpdateViewsWithItem(item);
    // A standard row is kept with its deleted mark, and InsertNewItem can restore it. Rows added
    // by the user are removed for good below.
    if (!item->IsUserItem())
        return;
    // Every window forgets the rows of the item before it goes.
    for (TPrimaryForm *form : ViewLink()->ViewList())
        if (auto *reflex = dynamic_cast<TReflexForm *>(form))
            while (TReflector *row = reflex->FindItemReflector(item))
                reflex->RemoveReflector(row);
    delete item;
    InitView();
    if (!project->GetIsFact())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TIOMatResourcesForm::miGroupClick()
{
    TKvorItem *current = CurrentItem();
    KVOR_ASSERT(current, "TIOMatResourcesForm.miGroupClick");
    // On a group the command groups the rows inside it; on any other row it groups that row's
    // siblings.
    TKvorItem *parent = IsMatResourceGroup(current) ? current : current->GetParent();
    KVOR_ASSERT(parent, "TIOMatResourcesForm.miGroupClick");
    const int index = IsMatResourceGroup(current) ? -1 : parent->IndexOf(current);
    // The dialog receives every child and the same list comes back with the rows to be grouped, so
    // its size and first entry are read only after the call.
    TAggregateList list;
    for (int i = 0; i < parent->GetCount(); ++i)
        if (TKvorItem *child = parent->GetChildren(i))
            list.push_back({child->GetName(), child});
    if (list.empty()) {
        ShowWarning(QStringLiteral("Доступные статьи для агрегировагия отсутствуют"));
        return;
    }
    QString name;
    if (!KvorMatResAggregate(name, &list, parent->GetLevel(), kMaxAggregateLevel) || list.empty())
        return;
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    // The group starts with the characteristics of the first chosen row; the name is then replaced
    // by the one entered.
    list.front().Item->AskParam(static_cast<TKvorCreateStruct *>(&record));
    record.ItemName = name;
    TKvorItem *group = CreateResourceItem(dynamic_cast<TKvorHostObject *>(parent->GetFamily()), parent,
                                          int(list.size()), &record);
    KVOR_ASSERT(group, "TIOMatResourcesForm.miGroupClick");
    // The group takes the place of the current row. This is done before the members leave the
    // parent, while index still counts them; when the command was given on a group, index is -1
    // and the new group stays where it was created.
    if (index >= 0) {
        const int at = parent->IndexOf(group);
        if (at >= 0 && at != index)
            parent->Move(at, std::min(index, parent->GetCount() - 1));
    }
    for (const TAggregateEntry &entry : list) {
        entry.Item->SetParent(group);
        // The members now follow their group, so the mark of a row set differently from its group
        // is taken off.
        entry.Item->SetEcoFlags(TEcoFlags{efLOCALTUNING}, false);
    }
    group->SetModified(true);
    group->SetExpandedIn(ViewType(), true);
    RecalcWholeRange();
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    InitView();
    SetCurrentRow(group);
}

namespace {

// The nearest row at or above Item that is a total or a group.
TKvorItem *NearestTotal(TKvorItem *Item)
{
    // The search begins with the item itself, so a total or a group is its own nearest total.
    for (TKvorItem *p = Item; p; p = p->GetParent())
        if (p->EcoFlagSet(efSUBTOTAL) || p->EcoFlagSet(efSUBSUBTOTAL))
            return p;
    return nullptr;
}

} // namespace

void TIOMatResourcesForm::Grid1RowMoved(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    TReflector *from = InternalGetReflex(0, FromIndex);
    TReflector *to = InternalGetReflex(0, ToIndex);
    TKvorItem *item = from ? from->Item() : nullptr;
    TKvorItem *target = to ? to->Item() : nullptr;
    if (!item || !target || item == target)
        return;
    const bool down = ToIndex > FromIndex;
    TKvorItem *newParent = target->GetParent();
    bool ontoExpanded = false;
    // Dropped downwards on an open row with children, the item goes inside as its first child,
    // because that is the line right below the drop.
    if (down && HasChildren(target) && target->GetExpandedIn(ViewType())) {
        newParent = target;
        target = target->GetChildren(0);
        ontoExpanded = true;
    }
    TKvorItem *oldParent = item->GetParent();
    if (!newParent || !oldParent || !target)
        return;
    if (newParent == oldParent) {
        const int at = oldParent->IndexOf(item);
        const int dest = std::clamp(oldParent->IndexOf(target), 0, oldParent->GetCount() - 1);
        // Within one parent the row takes the target's index: dragged from 1 to a target at 4, it
        // ends at 4. The figures do not change, so nothing is recalculated.
        if (at >= 0 && at != dest)
            oldParent->Move(at, dest);
    } else {
        // A move to another parent is refused if it would leave the old parent empty, if it would
        // cross into another total, or if the new parent is no group and does not accept the item.
        if (oldParent->GetCount() < 2 || NearestTotal(oldParent) != NearestTotal(newParent) ||
            !(IsMatResourceGroup(newParent) || newParent->CheckInTotal(item)))
            return;
        item->SetParent(newParent);
        const int at = newParent->IndexOf(item);
        const int t = newParent->IndexOf(target);
        // The item is already in the new list here. Dragged down it goes after the target,
        // otherwise in its place: with the target at 2 that is 3 or 2.
        const int dest = std::clamp(down && !ontoExpanded ? t + 1 : t, 0, newParent->GetCount() - 1);
        if (at >= 0 && at != dest)
            newParent->Move(at, dest);
        oldParent->SetModified(true);
        newParent->SetModified(true);
        // Outside a group the local mark has no use and is removed. Inside one it is set when the
        // row enters its costs in a different way from the group, so that the difference is kept.
        if (!IsMatResourceGroup(newParent))
            item->SetEcoFlags(TEcoFlags{efLOCALTUNING}, false);
        else if (newParent->GetInTotal() != item->GetInTotal())
            item->SetEcoFlags(TEcoFlags{efLOCALTUNING}, true);
        RecalcWholeRange();
    }
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TIOMatResourcesForm::miCopyProdExpsClick()
{
    TReflector *r = InternalGetReflex(0, Grid1->Row());
    if (!r)
        return;
    const int start = GetGridDateIndex(Grid1, Grid1->Col());
    const int range = Project()->GetRange();
    if (start > range)
        return;
    // Consumption is copied into purchases from the period under the cursor to the end; earlier
    // periods stay as they are.
    for (int t = start; t <= range; ++t) {
        Currency v;
        r->GetData(v, t, 0);
        r->SetData(v, t, 2);
    }
    // One recalculation after the loop covers all the periods written.
    ViewLink()->RecalcProject(FamilyNo(), start, range);
}

void TIOMatResourcesForm::actIndirectCostsUpdate()
{
    TKvorHostObject *project = Project();
    auto *item = dynamic_cast<TCustomExpensesItem *>(CurrentItem());
    // The tuning makes sense only when indirect costs are spread over some of the products and the
    // row is not a direct cost.
    actIndirectCosts->setEnabled(project && item && project->GetIndirectCostByProduct() == icpSomeProducts &&
                                 !item->GetIsDirectCost());
}

void TIOMatResourcesForm::actIndirectCostsExecute()
{
    auto *item = dynamic_cast<TCustomExpensesItem *>(CurrentItem());
    KVOR_ASSERT(item, "TIOMatResourcesForm.actIndirectCostsExecute");
    if (!FGainSt)
        FGainSt = dynamic_cast<TKvorItem *>(Project()->DoGetGainItem());
    KVOR_ASSERT(FGainSt, "TIOMatResourcesForm.actIndirectCostsExecute");
    if (TuneIndirectCosts(FGainSt, item) && FRootItem)
        FRootItem->Evaluate(1, Project()->GetRange());
}

void TIOMatResourcesForm::miChangeGraphicIndexClick()
{
    const int page = ActivePageNo() == 0 ? 0 : 1;
    // The three quantities of a row together are offered only for one marked row.
    const int count = page == 0 && GetMarkedRowCount() == 1 ? 4 : 3;
    // For one marked row of the quantity page the choice runs 0, 1, 2, 3 and back to 0; otherwise
    // 3 is left out.
    FGRIndex[page] = (FGRIndex[page] + 1) % count;
    ViewLink()->SelectionChanged();
}

int TIOMatResourcesForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIOMatResourcesForm.GetGraphicReflectors");
    const int page = ActivePageNo() == 0 ? 0 : 1;
    if (page == 0 && FGRIndex[0] == 3) {
        if (GetMarkedRowCount() == 1)
            return GetRowQuantitiesChart(AList);
        // The combined choice falls back to consumption as soon as the number of marked rows is
        // not one.
        FGRIndex[0] = 0;
    }
    // The inherited method collects the rows; the loop below then gives each series the data kind
    // of the chosen sub-column, found through the series' own reflector.
    const int result = TIOMultiGridForm::GetGraphicReflectors(AList);
    if (result <= 0)
        return result;
    const int sub = FGRIndex[page];
    for (int k = 0; k < AList->Count(); ++k) {
        TGraphicReflector *g = AList->Items(k);
        TReflector *r = Reflectors(g->GraphOwnIndex());
        if (!r || !g->Item())
            continue;
        g->SetSelectionIndex(r->ConvertIndex(sub));
        // The alias of a data row names a movement and not the resource, so the item's name is put
        // before it.
        if (page == 1)
            g->SetAlias(g->Item()->GetName().trimmed() + QStringLiteral(". ") + r->Alias());
    }
    QString title;
    GetGridCaption(page, sub, title);
    if (page == 0 && sub == 2 && IsFactVariant())
        title = QStringLiteral("Приобретено на производственные нужды");
    if (page == 0)
        title += QStringLiteral(". Количество");
    AList->SetMainName(title);
    // Value and price are amounts of money, quantity is not. A price is labelled with the currency
    // and a slash before the unit.
    AList->SetStateIs(gsMoneyType, page == 1 && sub != 1);
    TKvorHostObject *project = Project();
    const QString currency = project ? project->DoGetScaledCurrencyName() : QString();
    if (page == 1 && sub == 0)
        AList->SetYUnits(currency);
    else
        NameSeriesUnits(AList, page == 1 ? currency.toLower() + QStringLiteral(" / ") : QString());
    return result;
}

int TIOMatResourcesForm::GetRowQuantitiesChart(TGraphicReflexList *AList)
{
    AList->ParentViewType = ViewType();
    // Takes the first marked row; the caller has checked that there is just one.
    TReflector *r = nullptr;
    for (int row = Grid1->FixedRows(); row < Grid1->RowCount() && !r; ++row)
        if (Grid1->SelectedRows(row))
            r = InternalGetReflex(0, row);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return 0;
    auto kindName = [&](int Kind) {
        QString caption;
        item->GetInfo(TInfoDst(&caption), 190, ViewType(), Kind);
        return caption;
    };
    // The supplier kind 45 is charted as the ordinary purchase kind 5; kind 41 of own production
    // stays as it is.
    const int purchase = r->ConvertIndex(2) == 45 ? 5 : r->ConvertIndex(2);
    const std::pair<QString, int> series[] = {{kindName(r->ConvertIndex(0)), r->ConvertIndex(0)},
                                              {QStringLiteral("Реализовано на сторону"), 11},
                                              {kindName(purchase), purchase}};
    for (const auto &[name, kind] : series) {
        TGraphicReflector *g = AList->AddGraphicReflector();
        g->SetItem(item);
        g->SetAlias(name);
        // All three series refer to the same reflector and differ by the data kind in the
        // selection index.
        g->SetGraphOwnIndex(IndexOfReflector(r));
        g->SetGraphDataType(dtNat);
        g->SetSelectionIndex(kind);
    }
    AList->RangeType = rtInput;
    AList->Page = 0;
    // Equals the value FGRIndex has for this combined chart.
    AList->SubColumn = 3;
    AList->SetStateIs(gsMoneyType, false);
    AList->SetYUnits(item->GetUnitTitle());
    AList->SetMainName(item->GetName().trimmed() + QStringLiteral(". Количество"));
    return AList->Count();
}

// ---- export ----------------------------------------------------------------------------------

void TIOMatResourcesForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOMultiGridForm::FillExportParams(Info);
    if (ActivePageNo() == 1) {
        Info.EICaption = LimitExportText(Info.EICaption + QStringLiteral(" (стоимость, количество, цена)"), 256);
        Info.EIOnGetSubNames = [](TExportMaster *) {
            return QStringList{QStringLiteral("Стоимость"), QStringLiteral("Количество"), QStringLiteral("Цена")};
        };
        Info.EIBodyDelta1 = Info.EIBodyDelta2 = 0;
        return;
    }
    Info.EICaption = QStringLiteral("Приобретение и расход материальных ресурсов (количество)");
    if (FShowUnit)
        Info.EIOnGetFixedNames = [](TExportMaster *) {
            return QStringList{QStringLiteral("Наименование показателя"), QStringLiteral("Единица измерения")};
        };
    Info.EIPeriod = 1;
    Info.EIFixedRows = 1;
    Info.EIBodyDelta1 = Info.EIBodyDelta2 = 0;
    Info.EIColCount = Info.EIFixedCols + Info.EIStdCols;
    Info.EIFlags |= 4;
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{OpeningRestCaption(), QStringLiteral("Израсходовано на производство"),
                           QStringLiteral("Реализовано на сторону"), QStringLiteral("Приобретено на производ. нужды"),
                           ClosingRestCaption()};
    };
    const TProjectType type = Project()->GetProjectType();
    // Each exported resource has an opening stock, three movements and, outside fact variants, a
    // closing stock under its name. The count here has to agree with the lines ExportQuantityRow
    // writes.
    Info.EIColsToRows = type == ptFact || type == ptEfficient || type == ptFactMP ? 4 : 5;
}

void TIOMatResourcesForm::ExportReflector(TExportMaster *AMaster, TReflector *AObject)
{
    if (!AObject)
        return;
    if (ActivePageNo() == 0)
        ExportQuantityRow(AMaster, AObject);
    else
        ExportValueRow(AMaster, AObject);
}

void TIOMatResourcesForm::ExportQuantityRow(TExportMaster *AMaster, TReflector *R)
{
    TKvorItem *item = R->Item();
    KVOR_ASSERT(item && AMaster, "TIOMatResourcesForm.ExportQuantityRow");
    const bool group = IsMatResourceGroup(item);
    const QString lead = group ? QString() : QStringLiteral("  ");
    const TColor colour = R->Colors(-1, 0);
    TExportReflector *name = AMaster->AddExport();
    KVOR_ASSERT(name, "Ошибка создания экспортного рефлектора");
    name->SetNames(0, lead + R->GetName());
    name->SetLevel(R->Level());
    name->SetTextColor(colour);
    // An open row, or a group without common quantities, is exported as a name alone: its figures
    // stand in the rows below it.
    if (item->GetExpandedIn(ViewType()) || (group && !item->EcoFlagSet(efHASNATDATA)))
        return;
    if (FShowUnit && !group)
        name->SetNames(1, item->GetUnitShortTitle());
    const int range = Range();
    // In a user report the first exported column is the first period of the report. With a start
    // index of 4, d is 3 and column 1 reads period 4.
    const int d = UserReportMode() ? LookUpStartIndex() - 1 : 0;
    // Bits 0, 1 and 2 hide consumption, sale and purchase; the stock lines are not affected by
    // them.
    const quint32 hidden = SubColsVisability();
    auto subRow = [&](const QString &Name, int Kind, int Shift, bool RedWhenNegative) {
        TExportReflector *row = AMaster->AddExport();
        KVOR_ASSERT(row, "Ошибка создания экспортного рефлектора");
        row->SetLevel(R->Level() + 1);
        row->SetNames(0, lead + QStringLiteral("  ") + Name);
        row->SetTextColor(colour);
        FillQuantityExportLine(row, item, Kind, range, d + Shift, colour, RedWhenNegative);
    };
    auto kindName = [&](int Kind) {
        QString caption;
        item->GetInfo(TInfoDst(&caption), 190, ViewType(), Kind);
        return caption;
    };
    // Kind 38 holds the stock at the end of a period, so the opening stock is the same kind read
    // one period earlier.
    subRow(OpeningRestCaption(), 38, -1, true);
    if (!(hidden & 1u))
        subRow(kindName(R->ConvertIndex(0)), R->ConvertIndex(0), 0, false);
    if (!(hidden & 2u))
        subRow(QStringLiteral("Реализовано на сторону"), 11, 0, false);
    if (!(hidden & 4u))
        subRow(kindName(R->ConvertIndex(2)), R->ConvertIndex(2), 0, false);
    if (!IsFactVariant())
        subRow(ClosingRestCaption(), 38, 0, true);
}

void TIOMatResourcesForm::ExportValueRow(TExportMaster *AMaster, TReflector *R)
{
    // The inherited method writes the row itself; a stock line is then added after the name row
    // and, outside fact variants, after the sale row.
    TIOMultiGridForm::ExportReflector(AMaster, R);
    TKvorItem *item = R->Item();
    const bool nameRow = dynamic_cast<TMatResDefReflector *>(R) != nullptr;
    const bool saleRow = dynamic_cast<TSaleResourseReflector *>(R) != nullptr;
    if (!item || (!nameRow && !(saleRow && !IsFactVariant())))
        return;
    const int level = R->Level();
    const int range = Range();
    const int d = UserReportMode() ? LookUpStartIndex() - 1 : 0;
    TExportReflector *row = AMaster->AddExport();
    KVOR_ASSERT(row, "Ошибка создания экспортного рефлектора");
    row->SetLevel(level + 1);
    // Opening stock is read one period back, closing stock from the period itself.
    const int shift = nameRow ? -1 : 0;
    // The name row counts one level more for its indent, so that both stock captions line up: a
    // name row at level 1 and a sale row at level 2 both give four spaces.
    if (nameRow)
        row->SetNames(0, QString(2 * (std::max(0, level) + 1), u' ') + OpeningRestCaption());
    else
        row->SetNames(0, QString(2 * std::max(0, level), u' ') + ClosingRestCaption());
    const double scale = Project()->DoGetScaleValue();
    for (int m = 1; m <= range; ++m)
        for (int j = 0; j < 3; ++j) {
            Currency v;
            // Kinds 37, 38 and 39 in the order value, quantity, price, the same as in FooterKind.
            item->GetData(v, m + d + shift, 37 + j);
            const TTypeEcoData type = j == 0 ? dtCost : (j == 1 ? dtNat : dtPrice);
            row->SetData(ScaleMoneyValue(v, type, scale), m, j);
            // Values and colours count periods from 1 here, but the data type is set by an index
            // from 0.
            row->SetDataType(type, m - 1, j);
            // A negative quantity is shown in red; the test uses the stored value, before scaling.
            row->SetDataTextColors(m, j, j == 1 && v.Raw() < 0 ? clRed : 0);
        }
}
