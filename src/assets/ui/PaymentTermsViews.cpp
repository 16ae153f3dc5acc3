/*
 * Builds a five-tab window whose grid rows are plan items and whose periods take two to four
 * columns: a percentage, an amount and, where present, excise and VAT. UpdateItemList turns
 * partner and payment items into reflectors; MapColumnIndex then translates a column position into
 * a data kind for reads, writes, edit checks and footer values. Form and rows share the current
 * factor, which the view link keeps per family and which marks the column that is normally locked.
 * FormCreate must find both families and the salary item before UpdateItemList runs, since that
 * method asserts them.
 */
#include "assets/ui/PaymentTermsViews.h"

#include "core/Exceptions.h"
#include "core/ExportInfos.h"
#include "core/Families.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/ui/CustomProductViews.h"
#include "partners/PartnerItems.h"
#include "partners/PartnersFamilies.h"
#include "partners/SumPartnerItems.h"
#include "views/QivDrawGrid.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr qint16 kPaymentFamilyNo = 37;
// The two tags are stored on the salary and tax grids the way the partner group number is stored
// on the first three. Commands sent to a family pass the tag along to tell it which page is meant.
constexpr int kSalaryTag = 8192;
constexpr int kTaxesTag = 0x10000;
// Percentages are compared in raw Currency units, where 100 % is 1000000, so one percent is 10000
// raw units.
constexpr qint64 kHundredPercent = 1000000;
// Page numbers are positions in the list built by FillGridList and must also match the tab order
// made in the constructor.
constexpr int kSalaryPage = 3;
constexpr int kTaxesPage = 4;

// The sub-rows of a salary or tax payment row: caption, percentage kind, amount kind, level.
struct TPaymentLine {
    const char16_t *Caption;
    int Idx1, Idx2, Level;
};
// An index of -1 leaves the percentage cell blank, as on the advance line. Amount kind 0 marks the
// total line, which TPrognosPayReflector::GetCanEdit refuses to edit.
constexpr TPaymentLine kPaymentLines[] = {
    {u"Начислено, всего", 74, 0, 1},
    {u"- начислено и выплачено", 75, 65, 2},
    {u"- начислено в счет уплаченного аванса", 76, 66, 2},
    {u"- начислено для последующей оплаты", 77, 67, 2},
    {u"Авансовый платеж", -1, 68, 1},
    {u"Погашение кредиторской задолженности", 79, 69, 1},
};

// An item answers the query by returning the query number 181 itself; another result means the
// flag was not supplied and counts as no excise. A null item gives false.
bool HasExciseInfo(TKvorObject *Item)
{
    bool excise = false;
    return Item && Item->GetInfo(&excise, 181, 0, 0) == 181 && excise;
}

// Takes a value already in raw units. With the default floating-point mode halves go to the even
// neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
Currency Rounded(double Raw)
{
    return Currency::FromRaw(qint64(std::nearbyint(Raw)));
}

} // namespace

// ---- rows ------------------------------------------------------------------------------------------

void TPrognosEcoReflector::InitReflector(int Idx1, int Idx2, int ALevel, int AColsInPeriod)
{
    FDataIdx[0] = Idx1;
    FDataIdx[1] = Idx2;
    FDataIdx[2] = FDataIdx[3] = -1;
    if (Idx2 >= 0) {
        const int vat = Idx2 == 0 ? 24 : Idx2 + 8;
        if (AColsInPeriod > 3) {
            FDataIdx[3] = vat;
            FDataIdx[2] = Idx2 + 16;
        } else {
            FDataIdx[2] = vat;
        }
    }
    FLevel = ALevel;
    FColsInPeriod = AColsInPeriod;
}

// Non-negative positions are columns of a period; negative ones are codes made by DrawFooterCell
// for closing debts. Codes -1 to -3 stand for the amount, VAT and excise, and -4 to -6 for the
// same three in the upper footer row of customers.
int TPrognosEcoReflector::MapColumnIndex(int J)
{
    switch (J) {
    case 0: case 1: case 2: case 3: return FDataIdx[J];
    case -1: return 73;
    case -2: return 83;
    case -3: return 84;
    case -4: return 78;
    case -5: return 88;
    case -6: return 89;
    default: return 0;
    }
}

// Kind 0 is a valid kind here, the total amount, while a negative kind means an empty cell.
// GetData and SetData both depend on dtNone to skip such cells.
TTypeEcoData TPrognosEcoReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    const int kind = MapColumnIndex(J);
    return item && kind >= 0 ? item->GetDataType(kind, 1) : dtNone;
}

// AData is cleared first, so an empty cell reads as zero. Only dtCost values are scaled to the
// display unit; percentages and other types pass through unchanged.
void TPrognosEcoReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    RequireItem("TPrognosEcoReflector.GetData")->GetData(AData, I, MapColumnIndex(J));
    if (type == dtCost)
        AData = ScaledMoney(AData, type);
}

// Checks the entry before touching the item, so a refused percentage leaves the old value in
// place. Both limits are inclusive: raw 0 and raw 1000000 are accepted, raw 1000001 is not.
void TPrognosEcoReflector::SetData(Currency AData, int I, int J)
{
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    if (type == dtPercent && AData.Raw() > kHundredPercent) {
        ShowError(u"Значение в процентах не может быть больше 100!"_s);
        return;
    }
    // A negative share of a payment means nothing either.
    if (type == dtPercent && AData.Raw() < 0) {
        ShowError(u"Значение в процентах не может быть меньше 0!"_s);
        return;
    }
    // Reverses the scaling done by GetData, so the item stores money in its own unit and not in
    // the displayed one.
    const Currency value = type == dtCost ? UnscaleMoneyValue(AData, type, GetScaleValue()) : AData;
    RequireItem("TPrognosEcoReflector.SetData")->SetData(value, I, MapColumnIndex(J));
}

TIOPrognosMoneyForm *TPrognosEcoReflector::Window()
{
    return dynamic_cast<TIOPrognosMoneyForm *>(Form());
}

// Gives -1 when the row does not belong to this kind of form. That matches no column, so no cell
// is then locked on account of the factor.
int TPrognosEcoReflector::CurrentFactor()
{
    TIOPrognosMoneyForm *form = Window();
    return form ? form->GetCurrentFactor(form->GetActivePageNo()) : -1;
}

// Passes the cell through a chain of refusals, from the item as a whole down to the single column.
// The order matters at the end: the factor test decides the result outright, so every other
// restriction has to come before it.
bool TPrognosEcoReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item || item->FlagSet(1))
        return false;
    // With three or four columns the last one is VAT, which is not typed in this grid. With two
    // columns the last one is the amount itself, so the test is skipped.
    if (FColsInPeriod >= 3 && J == FColsInPeriod - 1)
        return false;
    const int kind = MapColumnIndex(J);
    if (kind <= 0 || kind == 16 || kind == 32)
        return false;
    auto *partner = dynamic_cast<TPartnerItem *>(item);
    // Kinds 17 to 23 are excise amounts, each 16 above the amount it belongs to. Excise on kind
    // 19, for example, can be entered only if the partner has excise and kind 3 is not zero in
    // that period.
    if (kind >= 17 && kind <= 23) {
        if (!partner || !partner->GetHasExcise())
            return false;
        Currency base;
        item->GetData(base, I, kind - 16);
        if (base.IsZero())
            return false;
    }
    const bool customers = item->GetGroupNo() == 12000;
    // In the first period kind 7 is closed together with its excise (7 + 16 = 23) and its
    // percentage (7 + 32 = 39). For customers kind 6 is closed in the same way, through 22 and 38.
    if (I == 1 && (kind == 7 || kind == 23 || kind == 39 || (customers && (kind == 6 || kind == 22 || kind == 38))))
        return false;
    // While excise is calculated by percentage, these excise amounts are results and cannot be
    // typed over.
    if (partner && partner->IsCalcExciseByPrc() &&
        ((kind >= 17 && kind <= 20) || kind == 23 || (customers && kind == 22)))
        return false;
    // The column of the current factor is locked and the other one takes the input. A row without
    // a percentage has no other column to type into, so its amount stays open.
    if (J == CurrentFactor())
        return FDataIdx[0] < 0 && FDataIdx[1] > 0;
    return true;
}

// Looks only at the percentage column, from period 2 on, and only in rows whose percentage kind is
// 38, 39 or 79. Exactly 100 % does not count as over. The item is read directly, without scaling.
bool TPrognosEcoReflector::OverHundred(int I, int J)
{
    if (J != 0 || I < 2)
        return false;
    if (FDataIdx[0] != 38 && FDataIdx[0] != 39 && FDataIdx[0] != 79)
        return false;
    TKvorItem *item = GetItem();
    if (!item)
        return false;
    Currency value;
    item->GetData(value, I, FDataIdx[0]);
    return value.Raw() > kHundredPercent;
}

// Returning 0 means no special colour. On heading rows navy for flag 1 wins over teal for an
// expanded item; the red test can succeed only on rows that have a percentage kind.
TColor TPrognosEcoReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item)
        return 0;
    if (FLevel == 0) {
        if (item->FlagSet(1))
            return clNavy;
        if (Form() && item->GetExpandedIn(Form()->ViewType()))
            return clTeal;
    }
    return OverHundred(I, J) ? clRed : 0;
}

void TPrognosEcoReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
}

// Lets the red of an excessive percentage stay visible when the cell is highlighted.
bool TPrognosEcoReflector::KeepsColorOnHighlight(int I, int J)
{
    return OverHundred(I, J);
}

// Payment rows have just a percentage and an amount, plus one footer code. Other positions give -1
// and not 0, because 0 would be read as the total amount.
int TPrognosPayReflector::MapColumnIndex(int J)
{
    switch (J) {
    case 0: return FDataIdx[0];
    case 1: return FDataIdx[1];
    case -1: return 73;
    default: return -1;
    }
}

// Heading rows, the total line and the current factor's column are closed. In the first period the
// lines with amounts 66 and 69 are closed as a whole, percentage included, because the test looks
// at the row's amount kind and not at the clicked column.
bool TPrognosPayReflector::GetCanEdit(int I, int J)
{
    if (FLevel <= 0 || J == CurrentFactor() || FDataIdx[1] == 0)
        return false;
    if (I == 1 && (FDataIdx[1] == 66 || FDataIdx[1] == 69))
        return false;
    return MapColumnIndex(J) > 0;
}

// The salary row is permanently shown with its sub-rows, so its heading has the expanded colour
// without asking the item.
TColor TPrognosSalaryReflector::GetColors(int I, int J)
{
    if (FLevel == 0)
        return clTeal;
    return OverHundred(I, J) ? clRed : 0;
}

// ---- the window ------------------------------------------------------------------------------------

TIOPrognosMoneyForm::TIOPrognosMoneyForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOMultiGridForm(AViewLink, AViewType, u"Условия оплаты"_s)
{
    auto *bar = static_cast<QHBoxLayout *>(paToolBar->layout());
    pnButtons = new QFrame(paToolBar);
    pnButtons->setObjectName(u"pnButtons"_s);
    auto *buttons = new QHBoxLayout(pnButtons);
    buttons->setContentsMargins(0, 0, 6, 0);
    buttons->setSpacing(0);
    // Inserts the button group before the last item of the toolbar layout instead of appending it
    // after that item.
    bar->insertWidget(bar->count() - 1, pnButtons);
    sbAuto = AddPanelButton(pnButtons, "sbAuto", u"А"_s, u"Автопрогноз"_s);
    actEditNDS = new QAction(u"Корректировка НДС"_s, this);
    actEditNDS->setToolTip(u"Корректировка НДС"_s);
    sbEditNDS = AddPanelButton(pnButtons, "sbEditNDS", u"Н"_s, u"Корректировка НДС"_s);
    SetPanelButtonAction(sbEditNDS, actEditNDS);
    sbPercent = AddPanelButton(pnButtons, "sbPercent", u"%"_s,
                               u"Планирование возврата кредиторской/дебиторской задолженности через проценты"_s);
    sbPercent->setCheckable(true);
    sbPercent->setChecked(true);
    actExcisePrc = new QAction(u"Расчет акцизов через %"_s, this);
    actExcisePrc->setCheckable(true);
    sbExcisePrc = AddPanelButton(pnButtons, "sbExcisePrc", u"А%"_s, u"Расчет акцизов через %"_s);
    SetPanelButtonAction(sbExcisePrc, actExcisePrc);
    connect(sbAuto, &QToolButton::clicked, this, [this] { RunCommand([this] { sbAutoClick(); }); });
    connect(sbPercent, &QToolButton::clicked, this, [this] { RunCommand([this] { sbPercentClick(); }); });
    connect(actEditNDS, &QAction::triggered, this, [this] { RunCommand([this] { actEditNDSExecute(); }); });
    connect(actExcisePrc, &QAction::triggered, this, [this] { RunCommand([this] { sbExcisePrcClick(); }); });

    Grid1 = MakePage(TabSheet1, u"Реализация продукции"_s, "Grid1", 3);
    Grid2 = MakePage(TabSheet2, u"Приобретение ресурсов"_s, "Grid2", 3);
    Grid3 = MakePage(TabSheet3, u"Приобретение ОС и НА"_s, "Grid3", 3);
    FZPGrid = MakePage(FZPTabSheet, u"  Оплата труда  "_s, "FZPGrid", 2);
    TaxGrid = MakePage(TaxTabSheet, u"Налоги и начисления"_s, "TaxGrid", 2);
    // A null receiver in disconnect drops all connections of this signal, so handlers attached
    // earlier do not run beside the one connected next.
    disconnect(miActiveFactor, &QAction::triggered, nullptr, nullptr);
    connect(miActiveFactor, &QAction::triggered, this, [this] { RunCommand([this] { miActiveFactorClick(); }); });
}

// Creates one tab with its grid and returns the grid, handing the page widget back through Page.
// Row and column counts are only starting values; UpdateItemList sets the final row counts. Page
// and grid are made without a parent and get one when they are added to the tab widget and the
// layout.
TQivDrawGrid *TIOPrognosMoneyForm::MakePage(QWidget *&Page, const QString &Caption, const char *Name, int HeaderPeriod)
{
    Page = new QWidget;
    auto *layout = new QVBoxLayout(Page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new TQivDrawGrid;
    grid->setObjectName(QString::fromLatin1(Name));
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    grid->SetColCount(7);
    grid->SetHeaderPeriod(HeaderPeriod);
    grid->SetFooterRowCount(1);
    grid->SetShowIndicator(true);
    grid->SetOptions(grid->Options() + TQivGridOptions{goEditing, goColSizing, goThumbTracking});
    grid->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grid->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grid->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grid->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    grid->OnMouseDown = [this](TQivCustomGrid *S, Qt::MouseButton B, TQivShiftState Sh, int X, int Y) {
        RunCommand([&] { GridMouseDown(S, B, Sh, X, Y); });
    };
    // The selection can still move while the window is being closed; the update of actions and
    // footer is skipped then.
    grid->OnSelectionChanged = [this](TQivCustomGrid *, int, int) {
        if (!ViewState().Contains(vsCLOSING))
            GridSelectionChanged();
    };
    // A cell opens for input only if the form is writable, the grid is one of the pages, the row
    // has a reflector and that reflector agrees. The grid column is split into period and
    // sub-column before asking.
    grid->OnEditCell = [this](TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) {
        const int page = IndexOfGrid(Sender);
        TReflector *r = page >= 0 ? GetRowReflector(page, ARow) : nullptr;
        CanEdit = !IsReadOnly() && r && r->GetCanEdit(GetGridDateIndex(Sender, ACol), GetGridSubColumn(Sender, ACol));
    };
    BindInputGrid(grid);
    layout->addWidget(grid, 1);
    PageControl->addTab(Page, Caption);
    return grid;
}

void TIOPrognosMoneyForm::FormCreate()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "TIOPrognosMoneyForm.FormCreate");
    SetFamilyNo(kPartnersFamilyNo);
    // A failed cast or search gives null, and the assertion below stops the opening of the window.
    // These fields are set ahead of the inherited FormCreate so that they are ready for
    // UpdateItemList.
    FPartnerFam = dynamic_cast<TFamily *>(project->SearchObject(kPartnersFamilyNo, 0, 0));
    FPaymentFam = dynamic_cast<TFamily *>(project->SearchObject(kPaymentFamilyNo, 0, 0));
    FFZPItem = FPaymentFam ? dynamic_cast<TKvorItem *>(FPaymentFam->FindItemWord(0, 2)) : nullptr;
    KVOR_ASSERT(FPartnerFam && FPaymentFam && FFZPItem, "TIOPrognosMoneyForm.FormCreate");
    TIOMultiGridForm::FormCreate();
    SetExpandable(true);
    SetTestString(u"000 000 000.000"_s);
    const TCalcType kind = project->GetEntType();
    // For trade the first two tabs change places in meaning, purchases first and sales second.
    // PageGroup swaps the partner groups in the same way, so the two must be kept in step.
    if (kind == etTRADE) {
        PageControl->setTabText(0, u"Приобретение товаров"_s);
        PageControl->setTabText(1, u"Реализация товаров"_s);
    } else if (kind == etSERVICE) {
        PageControl->setTabText(0, u"Реализация услуг"_s);
    }
    OnGetXLCaption = [](TPrimaryForm *, QString &Value) { Value = u"УСЛ_ОПЛ"_s; };
    sbPercent->setEnabled(false);
    sbPercent->setVisible(false);
    // Starts hidden; actExcisePrcUpdate shows it once the active grid has four columns per period.
    actExcisePrc->setEnabled(false);
    actExcisePrc->setVisible(false);
}

void TIOPrognosMoneyForm::showEvent(QShowEvent *Event)
{
    TIOMultiGridForm::showEvent(Event);
    Grid1->setFocus(Qt::OtherFocusReason);
}

// The order here defines the page index used by GetGrids, kSalaryPage and kTaxesPage.
void TIOPrognosMoneyForm::FillGridList()
{
    for (TQivDrawGrid *grid : {Grid1, Grid2, Grid3, FZPGrid, TaxGrid})
        AddGrid(grid);
}

// Pages 0 and 1 give customers (12000) and suppliers (18000), or the reverse for trade. Page 2
// gives 24000, and so does an enterprise type outside the listed ones on the first two pages.
// Without a project, production is assumed.
int TIOPrognosMoneyForm::PageGroup(int APage)
{
    TKvorHostObject *project = Project();
    const TCalcType kind = project ? project->GetEntType() : etPRODUCTION;
    const bool trade = kind == etTRADE;
    const bool known = kind == etPRODUCTION || kind == etSERVICE || kind == etAGRO || kind == etOTHER || trade;
    if (known && ((APage == 0 && !trade) || (APage == 1 && trade)))
        return 12000;
    if (known && ((APage == 1 && !trade) || (APage == 0 && trade)))
        return 18000;
    return 24000;
}

int TIOPrognosMoneyForm::ColsInPeriod(int APage)
{
    if (APage >= kSalaryPage)
        return 2;
    TQivDrawGrid *grid = GetGrids(APage);
    return grid ? grid->HeaderPeriod() : 3;
}

void TIOPrognosMoneyForm::InitGrids()
{
    TKvorHostObject *project = Project();
    if (project) {
        // An agricultural project with the ECXN setting uses two columns. Otherwise the present
        // width is kept but raised to at least three, so 4 stays 4 and 2 becomes 3.
        const int cols = project->GetEntType() == etAGRO && project->GetAgroWithECXN() ? 2 : std::max(3, Grid1->HeaderPeriod());
        if (cols != Grid1->HeaderPeriod()) {
            Grid1->SetHeaderPeriod(cols);
            // The column count follows from the width of a period: 3 columns over 12 periods plus
            // 1 fixed column make 37. It has to change together with HeaderPeriod, or columns
            // would be assigned to the wrong periods.
            Grid1->SetColCount(cols * project->GetRange() + Grid1->FixedCols());
        }
    }
    TIOMultiGridForm::InitGrids();
    for (int k = 0; k < GridCount(); ++k) {
        TQivDrawGrid *grid = GetGrids(k);
        const int width = grid->fontMetrics().horizontalAdvance(u"00000.000"_s) + 2 * grid->Margins();
        // Visits the first column of each period, the percentage; with one fixed column and three
        // per period that is 1, 4, 7 and so on. The lower bound of 1 keeps the loop moving if
        // HeaderPeriod is 0. This follows the inherited call so that these widths are the ones
        // that remain.
        for (int col = grid->FixedCols(); col < grid->ColCount(); col += std::max(1, grid->HeaderPeriod()))
            grid->SetColWidths(col, width);
    }
}

// The captions on these three pages can wrap, so the heading gets the height of two text lines.
// The salary and tax grids have only short captions and are left alone.
void TIOPrognosMoneyForm::CalcFixedRowHeights()
{
    for (TQivDrawGrid *grid : {Grid1, Grid2, Grid3})
        grid->SetRowHeights(0, 2 * grid->fontMetrics().height() + grid->Margins());
}

// Sub-column 0 is the percentage on all pages. The meaning of sub-column 2 depends on the width:
// VAT with three columns, excise with four. Combinations not handled here leave the caption empty.
void TIOPrognosMoneyForm::GetGridCaption(int APage, int ASubCol, QString &S)
{
    S.clear();
    if (ASubCol == 0) {
        S = u"%"_s;
        return;
    }
    TKvorHostObject *project = Project();
    if (APage >= kSalaryPage) {
        if (ASubCol == 1)
            S = u"Сумма"_s;
        return;
    }
    const int cols = ColsInPeriod(APage);
    if (APage == 0 && project && project->GetAgroWithECXN() && cols == 2) {
        if (ASubCol == 1)
            S = u"Стоимость"_s;
        return;
    }
    if (cols == 3)
        S = ASubCol == 1 ? u"Стоимость без НДС"_s : u"НДС"_s;
    else if (cols == 4)
        S = ASubCol == 1 ? u"Стоимость без НДС"_s : ASubCol == 2 ? u"Акцизы"_s : u"НДС"_s;
}

// The page decides the reflector class. All three classes derive from TPrognosEcoReflector, which
// is what makes the static casts in AddPartnerRows and AddPaymentRows valid.
TReflector *TIOPrognosMoneyForm::AddItem(int APage, TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOPrognosMoneyForm.AddItem");
    TReflector *r = APage == kSalaryPage ? new TPrognosSalaryReflector(AItem, this)
                    : APage == kTaxesPage ? new TPrognosPayReflector(AItem, this)
                                          : new TPrognosEcoReflector(AItem, this);
    AddReflector(r);
    return r;
}

// TablePtr must point to a TPrognosTable. An expanded item yields a heading row with empty cells
// followed by one row per table line; a collapsed one yields a single row with the total, amount
// kind 0. In user report mode all items are treated as expanded.
void TIOPrognosMoneyForm::AddPartnerRows(int APage, TKvorItem *Group, int Cols, const void *TablePtr)
{
    const auto &table = *static_cast<const TPrognosTable *>(TablePtr);
    const auto addItem = [&](TKvorItem *Item) {
        if (UserReportMode() || Item->GetExpandedIn(ViewType())) {
            static_cast<TPrognosEcoReflector *>(AddItem(APage, Item))->InitReflector(-1, -1, 0, Cols);
            for (const TPrognosDef &line : table) {
                auto *row = static_cast<TPrognosEcoReflector *>(AddItem(APage, Item));
                row->InitReflector(line.Idx1, line.Idx2, line.Level, Cols);
                row->SetAlias(line.Name);
            }
        } else {
            static_cast<TPrognosEcoReflector *>(AddItem(APage, Item))->InitReflector(-1, 0, 0, Cols);
        }
    };
    const bool tree = Group->GetChildrenCount() >= 1;
    for (int k = 0; k < Group->GetCount(); ++k) {
        auto *item = dynamic_cast<TKvorItem *>(Group->GetItems(k));
        if (!item || item->GetDeleted())
            continue;
        // If the group reports children, only items that have children themselves are listed;
        // otherwise the items with an ident number up to 15 are.
        if (tree ? item->GetChildrenCount() >= 1 : item->GetIdentNo() <= 15)
            addItem(item);
    }
    // The group's own row comes last, and only when it has more than one child.
    if (Group->GetChildrenCount() > 1)
        addItem(Group);
}

// Works like the partner rows but with the fixed line table and two columns. Salary is listed in
// full whatever its expanded state, in line with TPrognosSalaryReflector, which cannot be expanded
// or collapsed.
void TIOPrognosMoneyForm::AddPaymentRows(int APage, TKvorItem *Item, bool Salary)
{
    if (Salary || UserReportMode() || Item->GetExpandedIn(ViewType())) {
        static_cast<TPrognosEcoReflector *>(AddItem(APage, Item))->InitReflector(-1, -1, 0, 2);
        for (const TPaymentLine &line : kPaymentLines) {
            auto *row = static_cast<TPrognosEcoReflector *>(AddItem(APage, Item));
            row->InitReflector(line.Idx1, line.Idx2, line.Level, 2);
            row->SetAlias(QString::fromUtf16(line.Caption));
        }
        return;
    }
    static_cast<TPrognosEcoReflector *>(AddItem(APage, Item))->InitReflector(-1, 0, 0, 2);
}

// Rebuilds the rows of all five pages in page order. They go into one common list, so a page's row
// count is the growth of that list plus the fixed rows: 12 reflectors before, 20 after and 1 fixed
// row give 9.
void TIOPrognosMoneyForm::UpdateItemList()
{
    auto *partners = dynamic_cast<TPartnersFamily *>(FPartnerFam);
    KVOR_ASSERT(partners && FPaymentFam && FFZPItem, "TIOPrognosMoneyForm.UpdateItemList");
    TKvorHostObject *project = Project();
    BeginUpdate();
    try {
        ClearReflectors();
        for (int page = 0; page < 3; ++page) {
            const int before = ReflexCount();
            const int group = PageGroup(page);
            TKvorItem *groupRow = group == 12000   ? static_cast<TKvorItem *>(partners->SumCustomer())
                                  : group == 18000 ? static_cast<TKvorItem *>(partners->SumSupplier())
                                                   : static_cast<TKvorItem *>(partners->SumInvestor());
            KVOR_ASSERT(groupRow, "TIOPrognosMoneyForm.UpdateItemList");
            const int cols = group != 24000 && HasExciseInfo(groupRow) ? 4 : 3;
            TQivDrawGrid *grid = GetGrids(page);
            // Columns are changed only when the excise state calls for it, and a grid set to two
            // columns by InitGrids is left as it is. This has to precede AddPartnerRows, which
            // passes the resulting HeaderPeriod to the reflectors.
            if (grid->HeaderPeriod() != cols && grid->HeaderPeriod() != 2) {
                grid->SetHeaderPeriod(cols);
                grid->SetColCount(cols * project->GetRange() + grid->FixedCols());
            }
            const TPrognosTable &table = partners->PrognosTable(group == 12000 ? 0 : group == 18000 ? 1 : 2);
            AddPartnerRows(page, groupRow, grid->HeaderPeriod(), &table);
            // Customers have two footer rows, for short-term and long-term receivables; the other
            // groups show a single debt.
            grid->SetFooterRowCount(group == 12000 ? 2 : 1);
            grid->SetRowCount(ReflexCount() - before + grid->FixedRows());
            grid->setProperty("tag", group);
        }
        int before = ReflexCount();
        AddPaymentRows(kSalaryPage, FFZPItem, true);
        FZPGrid->SetRowCount(ReflexCount() - before + FZPGrid->FixedRows());
        FZPGrid->setProperty("tag", kSalaryTag);
        before = ReflexCount();
        for (int k = 0; k < FPaymentFam->GetCount(); ++k) {
            auto *item = dynamic_cast<TKvorItem *>(FPaymentFam->GetItems(k));
            // The salary item has its own page and would otherwise appear twice. Deleted items and
            // ident numbers 101 to 107 are left out as well.
            if (!item || item == FFZPItem || item->GetDeleted() ||
                (item->GetIdentNo() >= 101 && item->GetIdentNo() <= 107))
                continue;
            AddPaymentRows(kTaxesPage, item, false);
        }
        TaxGrid->SetRowCount(ReflexCount() - before + TaxGrid->FixedRows());
        TaxGrid->setProperty("tag", kTaxesTag);
    } catch (...) {
        // EndUpdate must match BeginUpdate on the failure path too, otherwise the form would stay
        // in its updating state. The exception is then passed on.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The item is evaluated for the changed periods before the inherited handling, so that what
// follows sees the new results. A missing reflector or a deleted item skips only the evaluation.
intptr_t TIOPrognosMoneyForm::ItemChanged(TReflector *R, int AStart, int AStop)
{
    if (TKvorItem *item = R ? R->Item() : nullptr; item && !item->GetDeleted())
        item->Evaluate(AStart, AStop);
    return TIOMultiGridForm::ItemChanged(R, AStart, AStop);
}

void TIOPrognosMoneyForm::DrawFixedRow(int APage, int ACol, const QRect &ARect, int ARow)
{
    TQivDrawGrid *pageGrid = GetGrids(APage);
    QPainter *canvas = pageGrid ? pageGrid->Canvas() : nullptr;
    if (!canvas || ARow != 0)
        return;
    QString text;
    QFont font = canvas->font();
    font.setBold(false);
    if (ACol == 0) {
        text = u"Наименование показателя"_s;
    } else {
        const int sub = GetGridSubColumn(GetGrids(APage), ACol);
        GetGridCaption(APage, sub, text);
        // Bold type marks the column of the current factor, the one GetCanEdit normally locks.
        font.setBold(sub == GetCurrentFactor(APage));
    }
    canvas->setFont(font);
    canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, text);
}

// Shows the closing debt of the item in the grid's current row, so the footer has to be repainted
// whenever the selection moves. The percentage column stays blank, as do zero values.
void TIOPrognosMoneyForm::DrawFooterCell(int APage, int ACol, const QRect &ARect, int ARow)
{
    TQivDrawGrid *grid = GetGrids(APage);
    QPainter *canvas = grid ? grid->Canvas() : nullptr;
    if (!canvas || !grid)
        return;
    auto *r = dynamic_cast<TPrognosEcoReflector *>(GetRowReflector(APage, grid->Row()));
    TKvorItem *item = r ? r->Item() : nullptr;
    const bool customers = grid->property("tag").toInt() == 12000;
    // Footer rows may arrive numbered on from the data rows: with RowCount 9, row 10 becomes
    // footer row 1. Smaller numbers are taken as they are.
    const int footerRow = ARow >= grid->RowCount() ? ARow - grid->RowCount() : ARow;
    if (ACol < grid->FixedCols()) {
        QString text = u"Остаток кредиторской задолженности"_s;
        if (item && item->GetGroupNo() == 12000)
            text = footerRow == 0 && grid->FooterRowCount() > 1 ? u"Остаток краткосрочной дебит. задолженности"_s
                                                                : u"Остаток долгосрочной дебит. задолженности"_s;
        canvas->drawText(ARect.adjusted(grid->Margins(), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    const int sub = GetGridSubColumn(grid, ACol);
    if (!r || sub <= 0)
        return;
    const int cols = grid->HeaderPeriod();
    // Counts back from the end of the period, so VAT is -2 in both layouts: 2 - 4 with three
    // columns, 3 - 5 with four. Excise, sub-column 2 of four, becomes -3. The upper customer row
    // subtracts 3 more, turning -2 into -5, which MapColumnIndex maps to kind 88.
    int code = sub == 1 ? -1 : sub - (cols + 1);
    if (customers && footerRow == 0 && grid->FooterRowCount() > 1)
        code -= 3;
    const int kind = r->MapColumnIndex(code);
    if (kind <= 0)
        return;
    Currency value;
    item->GetData(value, GetGridDateIndex(grid, ACol), kind);
    const double scale = r->GetScaleValue();
    // A scale of zero or less leaves the value unscaled and avoids a division by zero.
    if (scale > 0)
        value = Rounded(double(value.Raw()) / scale);
    if (value.IsZero())
        return;
    canvas->save();
    if (value < Currency())
        canvas->setPen(ColorToQColor(clRed));
    canvas->drawText(ARect.adjusted(0, 0, -grid->Margins(), 0), Qt::AlignRight | Qt::AlignVCenter,
                     r->FormatData(value, GetGridDateIndex(grid, ACol), 1));
    canvas->restore();
}

// The factor is stored per family and not per page, so the three partner pages share one setting
// and the salary and tax pages share another.
int TIOPrognosMoneyForm::GetCurrentFactor(int APageNo)
{
    if (!ViewLink())
        return 0;
    return ViewLink()->InternalGetActiveFactors(PageFamilyNo(APageNo));
}

// Only 0 (percentage) and 1 (amount) are accepted. A double click on an excise or VAT heading
// therefore changes nothing.
void TIOPrognosMoneyForm::SetCurrentFactor(int APageNo, int Value)
{
    if (!ViewLink() || (Value != 0 && Value != 1))
        return;
    ViewLink()->InternalSetActiveFactors(PageFamilyNo(APageNo), Value);
    if (TQivDrawGrid *grid = GetGrids(APageNo))
        grid->viewport()->update();
}

void TIOPrognosMoneyForm::GridMouseDown(TQivCustomGrid *Sender, Qt::MouseButton Button, TQivShiftState Shift, int X,
                                        int Y)
{
    if (Button != Qt::LeftButton || !Shift.Double)
        return;
    int col = 0, row = 0;
    const TQivGridDrawState state = Sender->MouseToCell(X, Y, col, row);
    // Only a double click in the heading area continues; in data rows it has no effect on the
    // factor.
    if (!state.Contains(gdHeader) && row >= static_cast<TQivDrawGrid *>(Sender)->FixedRows())
        return;
    const int page = IndexOfGrid(Sender);
    if (page >= 0 && col >= static_cast<TQivDrawGrid *>(Sender)->FixedCols())
        SetCurrentFactor(page, GetGridSubColumn(Sender, col));
}

void TIOPrognosMoneyForm::miActiveFactorClick()
{
    const int page = GetActivePageNo();
    SetCurrentFactor(page, GetCurrentFactor(page) == 0 ? 1 : 0);
}

TReflector *TIOPrognosMoneyForm::CurrentReflector()
{
    TQivDrawGrid *grid = GetGrids(GetActivePageNo());
    return grid ? GetRowReflector(GetActivePageNo(), grid->Row()) : nullptr;
}

// Both actions depend on the selected item, and the repaint refreshes the footer, which shows that
// item's debt.
void TIOPrognosMoneyForm::GridSelectionChanged()
{
    actExcisePrcUpdate();
    actEditNDSUpdate();
    if (TQivDrawGrid *grid = GetGrids(GetActivePageNo()))
        grid->viewport()->update();
}

// After confirmation the family fills in its forecast for the group or page given by the tag. The
// project is recalculated afterwards, from period 1 to the last, so that the new values are taken
// into account.
void TIOPrognosMoneyForm::sbAutoClick()
{
    if (ConfirmOkCancel(u"Все данные, занесенные ранее пользователем, будут потеряны."_s) != mrOk)
        return;
    const int page = GetActivePageNo();
    TQivDrawGrid *grid = GetGrids(page);
    const intptr_t tag = grid ? grid->property("tag").toInt() : 0;
    TFamily *family = page >= kSalaryPage ? FPaymentFam : FPartnerFam;
    family->Perform(VmAutoPrognosis, 0, tag);
    UpdatePercentButton();
    ViewLink()->RecalcProject(PageFamilyNo(page), 1, Project()->GetRange());
}

void TIOPrognosMoneyForm::sbPercentClick()
{
    const int page = GetActivePageNo();
    TQivDrawGrid *grid = GetGrids(page);
    const intptr_t tag = grid ? grid->property("tag").toInt() : 0;
    TFamily *family = page >= kSalaryPage ? FPaymentFam : FPartnerFam;
    // Qt has already toggled the checkable button when clicked arrives, so isChecked gives the
    // newly chosen mode: 1 for percentages, 0 for money.
    family->Perform(VmSetPaymentPercent, sbPercent->isChecked() ? 1 : 0, tag);
    sbPercent->setToolTip(sbPercent->isChecked()
                              ? u"Планирование возврата кредиторской/дебиторской задолженности через проценты"_s
                              : u"Планирование возврата кредиторской/дебиторской задолженности в денежном выражении"_s);
}

// Reads the mode back from the family; without an answer the button ends up unchecked. setChecked
// does not emit clicked, so sbPercentClick is not started by this.
void TIOPrognosMoneyForm::UpdatePercentButton()
{
    const int page = GetActivePageNo();
    TQivDrawGrid *grid = GetGrids(page);
    TFamily *family = page >= kSalaryPage ? FPaymentFam : FPartnerFam;
    bool byPercent = false;
    if (grid && family)
        family->GetInfo(&byPercent, 192, grid->property("tag").toInt(), 0);
    sbPercent->setChecked(byPercent);
}

// Visibility depends on the page's grid, the enabled state on the selected partner: neither flag 1
// nor 2 set, a customer or supplier group, and excise present. Setting the check mark here does
// not emit triggered, so the command does not run again.
void TIOPrognosMoneyForm::actExcisePrcUpdate()
{
    TQivDrawGrid *grid = GetGrids(GetActivePageNo());
    actExcisePrc->setVisible(grid && grid->HeaderPeriod() == 4);
    TReflector *r = CurrentReflector();
    auto *partner = r ? dynamic_cast<TPartnerItem *>(r->Item()) : nullptr;
    const bool enabled = partner && !partner->FlagSet(1) && !partner->FlagSet(2) &&
                         (partner->GetGroupNo() == 12000 || partner->GetGroupNo() == 18000) && HasExciseInfo(partner);
    actExcisePrc->setEnabled(enabled);
    // The check mark has the reverse sense of the calculation: checked means that excise is
    // entered by hand.
    actExcisePrc->setChecked(partner && partner->GetOptions().Contains(pioExciseNoPrc));
    actExcisePrc->setToolTip(actExcisePrc->isChecked() ? u"Ввод акцизов вручную"_s : u"Расчет акцизов через %"_s);
}

void TIOPrognosMoneyForm::sbExcisePrcClick()
{
    TReflector *r = CurrentReflector();
    auto *partner = r ? dynamic_cast<TPartnerItem *>(r->Item()) : nullptr;
    if (!partner)
        return;
    // The action has toggled before triggered is emitted, so a fresh check mark switches the
    // percentage calculation off. The update after it takes the state from the partner again.
    partner->SetIsCalcExciseByPrc(!actExcisePrc->isChecked());
    actExcisePrcUpdate();
    if (TQivDrawGrid *grid = GetGrids(GetActivePageNo()))
        grid->viewport()->update();
}

void TIOPrognosMoneyForm::actEditNDSUpdate()
{
    TReflector *r = CurrentReflector();
    auto *partner = r ? dynamic_cast<TPartnerItem *>(r->Item()) : nullptr;
    actEditNDS->setEnabled(GetActivePageNo() <= 1 && partner && partner->CanAdjustNDS());
}

void TIOPrognosMoneyForm::actEditNDSExecute()
{
    // The enabled state is worked out anew before it is tested, so the decision rests on the row
    // selected now.
    actEditNDSUpdate();
    TReflector *r = CurrentReflector();
    if (!actEditNDS->isEnabled() || !r || !r->Item())
        return;
    // The item is converted to TKvorObject before becoming an integer, because the address of a
    // base part can differ from that of the derived object.
    ViewLink()->Perform(VmOpenZoomView, VkAdjustNDS, intptr_t(static_cast<TKvorObject *>(r->Item())));
}

// The excise action follows HeaderPeriod, which UpdateItemList can change, so it is refreshed
// after the inherited rebuild.
void TIOPrognosMoneyForm::Rebuild()
{
    TIOMultiGridForm::Rebuild();
    actExcisePrcUpdate();
}

// Expanding is switched off for the salary page alone. The family number and the buttons are then
// brought into line with the new page, since tag, family and selected row all differ from page to
// page.
void TIOPrognosMoneyForm::PageControlChange()
{
    SetExpandable(PageControl->currentIndex() != kSalaryPage);
    TIOMultiGridForm::PageControlChange();
    SetFamilyNo(PageFamilyNo(GetActivePageNo()));
    UpdatePercentButton();
    actExcisePrcUpdate();
    actEditNDSUpdate();
}

// The first two pages have separate topics for trade, where purchases and sales change places.
int TIOPrognosMoneyForm::GetHelpContextID()
{
    const bool trade = Project() && Project()->GetEntType() == etTRADE;
    switch (GetActivePageNo()) {
    case 0: return trade ? 80118 : 94338;
    case 1: return trade ? 94869 : 94336;
    case 2: return 94337;
    case 3: return 94334;
    default: return 94335;
    }
}

void TIOPrognosMoneyForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOMultiGridForm::FillExportParams(Info);
    TKvorHostObject *project = Project();
    const bool trade = project && project->GetEntType() == etTRADE;
    const int page = GetActivePageNo();
    if (ReflexCount() > 0) {
        static const char16_t *const titles[] = {u"Условия оплаты продукции", u"Условия оплаты материальных ресурсов",
                                                 u"Условия оплаты основных средств и нематериальных активов",
                                                 u"Условия оплаты труда", u"Условия выплаты налогов"};
        // The clamp keeps the index inside the five titles even if no page is active. Trade and
        // service titles then replace the default on the pages whose meaning differs.
        QString title = QString::fromUtf16(titles[std::clamp(page, 0, 4)]);
        if (trade && page == 0)
            title = u"Условия оплаты приобретаемых товаров"_s;
        else if (trade && page == 1)
            title = u"Условия оплаты реализованных товаров"_s;
        else if (page == 0 && project && project->GetEntType() == etSERVICE)
            title = u"Условия оплаты услуг"_s;
        Info.EICaption = title;
    }
    QStringList names;
    if (page >= kSalaryPage)
        names = {u"%"_s, u"Сумма"_s, QString()};
    else if (project && project->GetAgroWithECXN())
        names = {u"%"_s, u"Стоимость"_s, QString()};
    else
        names = {u"%"_s, u"Стоимость без НДС"_s, u"НДС"_s};
    // The list is captured by copy because the callback can be called after this method has
    // returned.
    Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
}
