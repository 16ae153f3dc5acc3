/*
 * Builds the plan grid for the sale of fixed assets: revenue, original cost and accumulated wear
 * by period, with the sale income in the footer. UpdateItemList walks the fund tree from FOPFSt
 * and adds a TOPFSaleReflector for each row it lists. The reflector's ConvertIndex turns a column
 * number into the value index of the item, and the grid, footer, export and charts all rely on
 * that mapping. CreateRootReflector has to run first, because the list needs FOPFSt and the header
 * height and footer drawing assert FRootReflector.
 */
#include "assets/ui/OPFSaleViews.h"

#include "assets/FundsItems.h"
#include "assets/ui/FundsViews.h"
#include "core/ExportInfos.h"
#include "core/Exceptions.h"
#include "core/ViewKinds.h"
#include "views/GraphicReflectors.h"
#include "views/QivDrawGrid.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

QStringList SaleTitles()
{
    return {u"Выручка от реализации"_s, u"Первоначальная стоимость"_s, u"Накопленный износ"_s};
}

// The flag starts as false, so an item that leaves it unwritten counts as not for sale.
bool ForSale(TKvorItem *Item)
{
    bool forSale = false;
    Item->GetInfo(TInfoDst(&forSale), 313, 0, 0);
    return forSale;
}

} // namespace

// Columns 0, 1 and 2 read values 5, 6 and 7. Any other number gives 60, the income: the footer and
// its export pass 3 to get it.
int TOPFSaleReflector::ConvertIndex(int J)
{
    switch (J) {
    case 0: return 5;
    case 1: return 6;
    case 2: return 7;
    default: return 60;
    }
}

QString TOPFSaleReflector::GetName()
{
    return TPlanEcoReflector::GetName() + FundsRowSuffix(GetItem());
}

// Group and system rows sit at level 0 and single assets at level 1. The root row, or a row
// without an item, also gets 0.
int TOPFSaleReflector::GetLevel()
{
    TKvorItem *item = GetItem();
    return !item || item->FlagSet(kFundsSystem) || item->FlagSet(kFundsGroupRow) ? 0 : 1;
}

bool TOPFSaleReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    return item && item->FlagSet(kFundsGroupRow) && ForSale(item);
}

void TOPFSaleReflector::GetData(Currency &AData, int I, int J)
{
    // The clamp applies to index 60 alone: an income of -200 reads as 0, while a negative value in
    // columns 0 to 2 passes unchanged.
    TPlanEcoReflector::GetData(AData, I, J);
    // A loss on the sale is an expense of its own: the income shows none.
    if (ConvertIndex(J) == 60 && AData < Currency())
        AData = Currency();
}

TOPFSaleForm::TOPFSaleForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u" План реализации основных средств"_s, 3, 1)
{
    grItems->SetFooterRowCount(1);
    SetTestString(u"Первоначальная"_s);
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    // Drops whatever was connected to the action before, so that one click runs this form's chart
    // step and nothing else.
    disconnect(miChangeGraphicIndex, &QAction::triggered, nullptr, nullptr);
    connect(miChangeGraphicIndex, &QAction::triggered, this,
            [this] { RunCommand([this] { miChangeGraphicFactorClick(); }); });
    const auto marked = [this](TQivCustomGrid *, int, bool) { RunCommand([this] { grItemsRowMarkChanged(); }); };
    grItems->OnRowMarkChanged = marked;
    grItems->OnFooterMarkChanged = marked;
}

void TOPFSaleForm::FormCreate()
{
    SetFamilyNo(kFundsFamilyNo);
    TIOPlanEcoForm::FormCreate();
    // A group holding assets for sale opens to list them.
    BindTreeEvents();
    // Either action may be null. Disabling as well as hiding keeps a shortcut from triggering it.
    for (QAction *a : {miChangeActiveFactor, miM1}) {
        if (!a)
            continue;
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TOPFSaleForm::AfterConstruction()
{
    TIOPlanEcoForm::AfterConstruction();
    CheckMenus(grItems->Col(), grItems->Row());
}

void TOPFSaleForm::CreateRootReflector()
{
    SetFamilyNo(kFundsFamilyNo);
    TKvorHostObject *project = Project();
    FOPFSt = project ? dynamic_cast<TSubTotalFundsItem *>(project->SearchObject(kFundsFamilyNo, kFundsGroup, 0))
                     : nullptr;
    KVOR_ASSERT(FOPFSt, "TOPFSaleForm.CreateRootReflector");
    // A repeated call looks up FOPFSt again but keeps the existing footer row.
    if (!FRootReflector)
        FRootReflector = new TOPFSaleReflector(FOPFSt, this, u"Доход от реализации основных средств"_s);
}

void TOPFSaleForm::UpdateItemList()
{
    KVOR_ASSERT(FOPFSt, "TOPFSaleForm.UpdateItemList");
    RunInUpdate([this] {
        ClearReflectors();
        ItemsToList(FOPFSt, 0);
    });
}

// Adds the children of AItem depth first, so a group's assets follow directly below it. A child
// that is deleted, excluded by flag or not a fixed asset is skipped together with its whole
// subtree.
void TOPFSaleForm::ItemsToList(TKvorItem *AItem, quint32 ExclueFlags)
{
    KVOR_ASSERT(AItem, "TOPFSaleForm.ItemsToList");
    const bool report = ViewLink() && ViewLink()->UserReportMode();
    for (int i = 0; i < AItem->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(i));
        if (!child || child->GetDeleted() || child->FlagSet(ExclueFlags) || !child->FlagSet(kFundsFixedAsset))
            continue;
        // Groups are listed even with nothing for sale; a single asset must be for sale.
        if (!child->FlagSet(kFundsGroupRow) && !ForSale(child))
            continue;
        const int index = AddItem(child);
        TReflector *r = Reflectors(index);
        const bool expandable = r && r->CanBeExpanded();
        // A group that no longer has anything for sale loses its stored expansion, so it does not
        // spring open by itself when it becomes expandable again.
        if (!expandable && child->GetExpandedIn(ViewType()))
            child->SetExpandedIn(ViewType(), false);
        // A report descends into every listed row, whether expanded or not.
        if (report || (expandable && child->GetExpandedIn(ViewType())))
            ItemsToList(child, ExclueFlags);
    }
}

int TOPFSaleForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TOPFSaleForm.AddItem");
    return AddReflector(new TOPFSaleReflector(AItem, this));
}

void TOPFSaleForm::GetFixedRowCaption(int AIndex, QString &S)
{
    S = SaleTitles().value(AIndex);
}

TReflector *TOPFSaleForm::GetFooterReflectors(int AIndex)
{
    KVOR_ASSERT(AIndex < grItems->FooterRowCount(), "TOPFSaleForm.GetFooterReflectors");
    return FRootReflector;
}

void TOPFSaleForm::CalcFixedRowHeights()
{
    KVOR_ASSERT(FRootReflector, "TOPFSaleForm.CalcFixedRowHeights");
    // Room for two lines of text: with a font height of 16 and margins of 4 the row is 36 high.
    grItems->SetRowHeights(0, 2 * QFontMetrics(grItems->font()).height() + grItems->Margins());
}

// Recalculation runs to the end of the plan whatever period it starts from; without a project the
// stop is 0.
int TOPFSaleForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TOPFSaleForm::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    KVOR_ASSERT(FRootReflector, "TOPFSaleForm.DrawFooter");
    if (!canvas)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    // Fixed columns pass -1 as the period. The income is painted once per period, in its first
    // sub-column, and the other two paint nothing.
    if (ACol < grItems->FixedCols())
        FRootReflector->Paint(canvas, rect, -1, 0);
    else if (GetSubColumn(ACol) == 0)
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), 3);
}

void TOPFSaleForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EIOnGetSubNames = [](TExportMaster *) { return SaleTitles(); };
    // The callback captures the form, so Info must not be used after the form is destroyed.
    Info.EIOnFillFooter = [this](TExportMaster *Master) {
        ExportFooterValues(Master, FRootReflector, LookUpStartIndex(), LookUpStopIndex(), 3);
    };
}

// Steps through the columns and wraps to 0; a single marked row adds one extra step, the combined
// chart. With three columns one marked row gives 0, 1, 2, 3, 0, and several give 0, 1, 2, 0.
int NextChartIndex(int Current, int SubColumns, int MarkedRows)
{
    const int count = MarkedRows == 1 ? SubColumns + 1 : SubColumns;
    return Current + 1 < count ? Current + 1 : 0;
}

// Searches the body rows from the top, then the footers, passing over marked rows without a
// reflector. Returns null when nothing suitable is marked.
TReflector *FirstMarkedReflector(TPrimaryGridForm *Form)
{
    TQivDrawGrid *grid = Form->grItems;
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        if (grid->SelectedRows(row))
            if (TReflector *r = Form->InternalGetReflex(row))
                return r;
    for (int k = 0; k < grid->FooterRowCount(); ++k)
        if (grid->SelectedFooters(k))
            if (TReflector *r = Form->GetFooterReflectors(k))
                return r;
    return nullptr;
}

int TOPFSaleForm::GetGraphicColumn(TReflector *R, int, bool)
{
    return R ? R->ConvertIndex(GraphicIndex()) : GraphicIndex();
}

int TOPFSaleForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TOPFSaleForm.GetGraphicReflectors");
    TKvorHostObject *project = Project();
    const QString currency = project ? project->DoGetScaledCurrencyName() : QString();
    // An index below the number of columns charts that one column through the base form; only the
    // units and the title are replaced here.
    if (GraphicIndex() != grItems->HeaderPeriod()) {
        const int result = TIOPlanEcoForm::GetGraphicReflectors(AList);
        AList->SetYUnits(currency);
        AList->SetMainName(SaleTitles().value(GraphicIndex()));
        return result;
    }
    // One row's revenue, cost and wear together.
    AList->ParentViewType = ViewType();
    TReflector *r = FirstMarkedReflector(this);
    if (!r || !r->Item())
        return 0;
    const QStringList titles = SaleTitles();
    for (int s = 0; s < 3; ++s) {
        TGraphicReflector *g = AList->AddGraphicReflector();
        g->SetItem(r->Item());
        g->SetReflect(r);
        g->SetAlias(titles.value(s));
        g->SetGraphOwnIndex(s);
        g->SetGraphDataType(dtCost);
        // The three curves share one reflector and differ by value index: 5, 6 and 7.
        g->SetSelectionIndex(r->ConvertIndex(s));
    }
    AList->RangeType = rtInput;
    AList->SetStateIs(gsMoneyType, true);
    AList->SubColumn = qint16(GraphicIndex());
    AList->SetMainName(r->Item()->GetName());
    AList->SetYUnits(currency);
    InitGraphList(AList);
    return AList->Count();
}

void TOPFSaleForm::miChangeGraphicFactorClick()
{
    // The three columns of one row together only while one row is marked.
    int next = NextChartIndex(GraphicIndex(), grItems->HeaderPeriod(), GetMarkedRowCount());
    SetGraphicIndexUnconditionally(this, next);
}

void TOPFSaleForm::grItemsRowMarkChanged()
{
    // The combined chart holds one row only, so marking a second row falls back to the first
    // column and returns before the notification below.
    if (GetMarkedRowCount() > 1 && GraphicIndex() == grItems->HeaderPeriod()) {
        int first = 0;
        SetGraphicIndexUnconditionally(this, first);
        return;
    }
    KVOR_ASSERT(ViewLink(), "TOPFSaleForm.grItemsRowMarkChanged");
    // While notifications are held back the view link is not told, but the grid is still
    // repainted.
    if (!StateSet({vsSHOULDNOTNOTIFY}))
        ViewLink()->SelectionChanged();
    grItems->viewport()->update();
}
