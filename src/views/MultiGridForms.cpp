#include "views/MultiGridForms.h"

#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "views/GraphicReflectors.h"
#include "views/QivNavigators.h"
#include "views/TextMeasures.h"
#include "views/Reflectors.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

int PeriodOf(const TQivCustomGrid *Grid)
{
    return std::max(1, Grid->HeaderPeriod());
}

} // namespace

// ---- creation ------------------------------------------------------------------------------

TMultiGridForm::TMultiGridForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TCustomGridForm(AViewLink, AViewType, DesignCaption)
{
    BuildLayout();
}

TMultiGridForm::~TMultiGridForm()
{
    FDestroying = true;
    FormDestroy();
}

void TMultiGridForm::BuildLayout()
{
    QWidget *client = ClientArea();
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    paAdditional = new QFrame(client);
    paAdditional->setFixedHeight(41);
    paAdditional->hide();
    layout->addWidget(paAdditional);

    paToolBar = new QFrame(client);
    paToolBar->setFixedHeight(28);
    auto *bar = new QHBoxLayout(paToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    Navigator = new TQivNavigator(paToolBar);
    Navigator->setFixedWidth(136);
    bar->addWidget(Navigator);
    bar->addStretch(1);
    layout->addWidget(paToolBar);

    PageControl = new QTabWidget(client);
    layout->addWidget(PageControl, 1);

    Navigator->OnButtonClick = [this](QObject *, TNavButtons NavButton) {
        RunCommand([&] { NavigatorButtonClick(NavButton); });
    };
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (!FDestroying)
            RunCommand([this] { PageControlChange(); });
    });
}

void TMultiGridForm::AfterConstruction()
{
    TCustomGridForm::AfterConstruction();
    FCurrentPeriod = 0;
    InitView();
    if (PageControl->count() > 0) {
        const QSignalBlocker block(PageControl);
        PageControl->setCurrentIndex(0);
    }
    CheckButtons();
    PageControlChange();
}

void TMultiGridForm::FormCreate()
{
    TCustomGridForm::FormCreate();
    FTestString = QStringLiteral("0000000.0");
    FLimit = -1;
    FGridList = std::make_unique<std::vector<TQivDrawGrid *>>();
    FillGridList();
    SetupGrids();
    InitColCount();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    FOnGetReflexList = [this] { return GetActivePageReflectors(); };
}

void TMultiGridForm::FormDestroy()
{
    // The rows are freed by the reflector window after this part of the
    // window is gone: nothing of it may be called back meanwhile.
    if (PageControl)
        PageControl->disconnect(this);
    if (Navigator)
        Navigator->OnButtonClick = nullptr;
    if (FGridList)
        for (TQivDrawGrid *grid : *FGridList)
            if (grid) {
                grid->OnDrawCell = nullptr;
                grid->OnGetRowLevel = nullptr;
                grid->OnCanExpanded = nullptr;
                grid->OnGetExpandedState = nullptr;
                grid->OnChangeState = nullptr;
                grid->OnSelectionChanged = nullptr;
                grid->OnEditCell = nullptr;
            }
    OnUpdate = nullptr;
    FOnGetReflexList = nullptr;
    FGridList.reset();
}

void TMultiGridForm::AddGrid(TQivDrawGrid *AGrid)
{
    KVOR_ASSERT(FGridList && AGrid, "TMultiGridForm.AddGrid");
    FGridList->push_back(AGrid);
}

void TMultiGridForm::SetupGrids()
{
    for (TQivDrawGrid *grid : *FGridList) {
        if (!grid)
            continue;
        grid->SetOptions(grid->Options() + TQivGridOptions{goRangeSelect});
        grid->SetScrollBars(ssVertical);
        grid->OnDrawCell = [this](TQivCustomGrid *Sender, int ACol, int ARow, const QRect &ARect,
                                  TQivGridDrawState AState) { GridDrawCell(Sender, ACol, ARow, ARect, AState); };
        if (grid->Options().Contains(goEditing))
            grid->SetEditorMenu(EditorPopupMenu);
        // The period buttons follow the current cell of the page shown,
        // whatever selection handler a window gives the grid.
        connect(grid, &TQivCustomGrid::CurrentCellChanged, this, [this, grid] {
            if (grid == GetActiveGrid() && !StateSet({vsCLOSING}))
                CheckButtons();
        });
    }
}

// ---- grids and rows --------------------------------------------------------------------------

TQivDrawGrid *TMultiGridForm::GetGrids(int Idx) const
{
    if (!FGridList || Idx < 0 || Idx >= int(FGridList->size()))
        return nullptr;
    return (*FGridList)[size_t(Idx)];
}

int TMultiGridForm::IndexOfGrid(TQivCustomGrid *AGrid) const
{
    if (!FGridList)
        return -1;
    const auto it = std::find(FGridList->begin(), FGridList->end(), AGrid);
    return it == FGridList->end() ? -1 : int(it - FGridList->begin());
}

int TMultiGridForm::GetRowShifts(int Idx) const
{
    int shift = 0;
    for (int i = 0; i < Idx && i < GridCount(); ++i)
        if (TQivDrawGrid *grid = GetGrids(i))
            shift += grid->RowCount() - grid->FixedRows();
    return shift;
}

TReflector *TMultiGridForm::GetRowReflector(int APage, int ARow)
{
    try {
        TQivDrawGrid *grid = GetGrids(APage);
        if (!grid)
            return nullptr;
        return Reflectors(ARow + GetRowShifts(APage) - grid->FixedRows());
    } catch (...) {
        return nullptr;
    }
}

TReflectorRows TMultiGridForm::GetActivePageReflectors()
{
    TReflectorRows rows;
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return rows;
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        rows.push_back(GetRowReflector(GetActivePageNo(), row));
    return rows;
}

quint32 TMultiGridForm::SubColsVisability() const
{
    TVWParams *params = VWParams();
    const TVWParam *p = params ? params->FindParam(QStringLiteral("PAGE%1").arg(FActivePageIndex)) : nullptr;
    return p && !p->IsNull() ? quint32(p->AsInteger()) : 0;
}

void TMultiGridForm::SetSubColsVisability(quint32 Value)
{
    TVWParams *params = VWParams();
    if (!params)
        return;
    const QString name = QStringLiteral("PAGE%1").arg(FActivePageIndex);
    TVWParam *p = params->FindParam(name);
    if (!p)
        p = params->CreateParam(vwInteger, name);
    p->SetAsInteger(qint32(Value));
}

void TMultiGridForm::GoToPage(int Index)
{
    if (Index < 1 || Index > PageControl->count() - 1)
        return;
    const QSignalBlocker block(PageControl);
    PageControl->setCurrentIndex(Index);
}

TReflector *TMultiGridForm::FindItemReflector(TKvorItem *AItem)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!AItem || !grid)
        return nullptr;
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        if (TReflector *r = GetRowReflector(GetActivePageNo(), row); r && r->GetItem() == AItem)
            return r;
    return nullptr;
}

void TMultiGridForm::SetCurrentRow(TKvorItem *AItem)
{
    if (!AItem)
        return;
    TReflector *r = FindItemReflector(AItem);
    TQivDrawGrid *grid = GetActiveGrid();
    if (!r || !grid)
        return;
    grid->SetRow(IndexOfReflector(r) + grid->FixedRows() - GetRowShifts(GetActivePageNo()));
}

int TMultiGridForm::GetGridDateIndex(TQivCustomGrid *AGrid, int ACol)
{
    return LookUpStartIndex() + ((ACol - AGrid->FixedCols()) / PeriodOf(AGrid)) * LookUpStep();
}

int TMultiGridForm::GetGridSubColumn(TQivCustomGrid *AGrid, int ACol)
{
    if (AGrid->HeaderPeriod() < 2)
        return 0;
    return (ACol - AGrid->FixedCols()) % AGrid->HeaderPeriod();
}

int TMultiGridForm::GetDateIndex(int ACol)
{
    TQivDrawGrid *grid = GetActiveGrid();
    return grid ? GetGridDateIndex(grid, ACol) : TCustomGridForm::GetDateIndex(ACol);
}

bool TMultiGridForm::CanEditCell(int APage, int ACol, int ARow)
{
    TQivDrawGrid *grid = GetGrids(APage);
    if (!grid)
        return false;
    if (!grid->OnEditCell)
        return true;
    bool canEdit = true;
    grid->OnEditCell(grid, ACol, ARow, canEdit);
    return canEdit;
}

int TMultiGridForm::GetMarkedRowCount()
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return 0;
    int n = 0;
    for (int row = 0; row < grid->RowCount(); ++row)
        n += grid->SelectedRows(row);
    return n;
}

void TMultiGridForm::ItemsToList(int Idx, TKvorItem *AItem, quint32 ExclueFlags)
{
    KVOR_ASSERT(AItem, "TMultiGridForm.ItemsToList");
    for (int i = 0; i < AItem->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(i));
        if (!child || child->FlagSet(ExclueFlags | kFlagDeleted))
            continue;
        AddItem(Idx, child);
        if (UserReportMode() || child->GetExpandedIn(ViewType()))
            ItemsToList(Idx, child, ExclueFlags);
    }
}

// ---- initialisation --------------------------------------------------------------------------

void TMultiGridForm::CalcMinColWidth()
{
    FMinColWidth = 36;
    if (TQivDrawGrid *grid = GetGrids(0))
        FMinColWidth = TextWidth(grid->font(), FTestString) + 2 * grid->Margins();
}

void TMultiGridForm::InitColCount()
{
    KVOR_ASSERT(ViewLink() && Project(), "TMultiGridForm.InitColCount");
    KVOR_ASSERT(FGridList, "InitColCount");
    const int range = Range();
    for (TQivDrawGrid *grid : *FGridList) {
        KVOR_ASSERT(grid, "TMultiGridForm.InitColCount");
        grid->SetColCount(grid->FixedCols() + range * PeriodOf(grid));
    }
}

void TMultiGridForm::InitGrids()
{
    SetNameWidthLimits(FLimit);
    if (HasLimit())
        CalcRowHeights();
    if (FGridList)
        for (TQivDrawGrid *grid : *FGridList) {
            KVOR_ASSERT(grid, "TMultiGridForm.InitGrids");
            KVOR_ASSERT(FMinColWidth > 0, "TMultiGridForm.InitGrid");
            grid->SetDefaultColWidth(FMinColWidth);
            grid->SetColWidths(0, CalcFirstColWidth());
        }
    CalcFixedRowHeights();
}

int TMultiGridForm::CalcFirstColWidth()
{
    TQivDrawGrid *active = GetActiveGrid();
    if (!active)
        active = GetGrids(0);
    if (!active)
        return 120;
    TMeasureCanvas measure(active->font());
    const int margins = active->Margins();
    int w = TextWidth(active->font(), FirstColCaption()) + 2 * margins;
    for (int i = 0; i < ReflexCount(); ++i) {
        TReflector *r = Reflectors(i);
        if (!r)
            continue;
        int rw = r->NameWidth(measure.Canvas()) + 2 * margins;
        const int level = r->Level();
        if (Expandable() && level >= 0)
            rw += 15 + (15 * level) / 2;
        w = std::max(w, rw);
    }
    w = std::max(w, 120);
    if (HasLimit())
        w = std::min(w, FLimit);
    return w;
}

void TMultiGridForm::CalcRowHeights()
{
    for (int page = 0; page < GridCount(); ++page) {
        TQivDrawGrid *grid = GetGrids(page);
        if (!grid)
            continue;
        SetExpandable(bool(grid->OnCanExpanded));
        TMeasureCanvas measure(grid->font());
        const int h = std::max(1, QFontMetrics(grid->font()).height());
        for (int row = 0; row < grid->RowCount(); ++row) {
            TReflector *r = row >= grid->FixedRows() ? GetRowReflector(page, row) : nullptr;
            if (r) {
                r->CalcHeight(measure.Canvas());
                if ((r->RowHeight() + h - 1) / h > 1) {
                    grid->SetRowHeights(row, r->RowHeight() + grid->Margins() / 2);
                    continue;
                }
            }
            grid->SetRowHeights(row, grid->DefaultRowHeight());
        }
    }
    TQivDrawGrid *active = GetActiveGrid();
    SetExpandable(active && bool(active->OnCanExpanded));
}

void TMultiGridForm::Reinit()
{
    PrepareReinit();
    InitRoots();
    TCustomGridForm::Reinit();
    PageControlChange();
}

// ---- pages and periods ------------------------------------------------------------------------

void TMultiGridForm::PageControlChange()
{
    const int index = PageControl->currentIndex();
    if (GetActivePageNo() == index)
        return;
    SetActivePageNo(index);
    PostToMainForm(VmPeriodChanged, true, 0, 0);
}

void TMultiGridForm::SetActivePageNo(int Value)
{
    if (Value == FActivePageIndex)
        return;
    FActivePageIndex = Value;
    TQivDrawGrid *grid = GetGrids(Value);
    if (!grid || !isVisible())
        return;
    grid->setFocus();
    grid->SetCol(FCurrentPeriod * PeriodOf(grid) + grid->FixedCols());
}

void TMultiGridForm::CheckButtons()
{
    TQivDrawGrid *grid = GetActiveGrid();
    KVOR_ASSERT(grid, "TMultiGridForm.CheckButtons");
    const int c = grid->Col();
    const int period = PeriodOf(grid);
    Navigator->SetLeftEnabled(c - period >= grid->FixedCols());
    Navigator->SetRightEnabled(c + period <= grid->ColCount() - 1);
    FCurrentPeriod = (c - grid->FixedCols()) / period;
}

void TMultiGridForm::NavigatorButtonClick(TNavButtons NavButton)
{
    bool changed = false;
    for (int page = 0; page < GridCount(); ++page) {
        TQivDrawGrid *grid = GetGrids(page);
        KVOR_ASSERT(grid, "TMultiGridForm.NavigatorButtonClick");
        const int period = PeriodOf(grid);
        const int c = grid->Col();
        const int s = (c - grid->FixedCols()) % period;
        int target = c;
        switch (NavButton) {
        case nb_First:
            target = grid->FixedCols() + s;
            break;
        case nb_Prev:
            if (c - period >= grid->FixedCols())
                target = c - period;
            break;
        case nb_Next:
            if (c + period <= grid->ColCount() - 1)
                target = c + period;
            break;
        case nb_Last:
            target = grid->ColCount() - period + s;
            break;
        }
        if (target != c && target >= grid->FixedCols() && target < grid->ColCount()) {
            grid->SetCol(target);
            changed = true;
        }
    }
    if (changed)
        PostToMainForm(VmPeriodChanged, true, 0, 0);
}

// ---- painting --------------------------------------------------------------------------------

bool TMultiGridForm::DrawingSuspended()
{
    return FDestroying || StateSet({vsCLOSING, vsRELINKING, vsDEADVIEW}) || isMinimized();
}

void TMultiGridForm::GridDrawCell(TQivCustomGrid *Sender, int ACol, int ARow, const QRect &ARect,
                                  TQivGridDrawState AState)
{
    if (DrawingSuspended())
        return;
    const int page = IndexOfGrid(Sender);
    if (page < 0)
        return;
    // Painting runs inside the platform's paint event: an error is logged, never let through.
    try {
        if (!AState.Contains(gdFixed)) {
            DrawValue(page, ACol, AState.Contains(gdSelected), ARect, ARow);
        } else if (AState.Contains(gdHeader)) {
            if (!AState.Contains(gdIndicator))
                DrawHeaderCell(page, ACol, ARect, ARow);
        } else if (AState.Contains(gdFooter)) {
            DrawFooterCell(page, ACol, ARect, ARow);
        } else if (ARow < Sender->FixedRows()) {
            DrawFixedRow(page, ACol, ARect, ARow);
            TQivDrawGrid *active = GetActiveGrid();
            if (active && active->HeaderPeriod() > 1 && active->FixedRows() > 0 && IsGraphicColumn(ACol, ARow))
                DrawGraphicMark(ARect);
        } else if (ACol < Sender->FixedCols()) {
            DrawFixedCol(page, ACol, ARect, ARow);
        }
    } catch (const Exception &E) {
        qWarning("%s", qPrintable(E.Message()));
    }
}

void TMultiGridForm::DrawHeaderCell(int APage, int ACol, const QRect &ARect, int)
{
    TQivDrawGrid *grid = GetGrids(APage);
    QPainter *canvas = grid ? grid->Canvas() : nullptr;
    if (!canvas)
        return;
    if (ACol == 0) {
        if (grid->HeaderPeriod() == 1)
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Наименование"));
        return;
    }
    if (ACol < grid->FixedCols())
        return;
    QString text = FormatLookUpDate(InternalGetDates(LookUpStartIndex() + (ACol - grid->FixedCols()) * LookUpStep()),
                                    false);
    if (TKvorHostObject *project = Project(); project && project->GetIsFact())
        text = text.toLower();
    canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

void TMultiGridForm::DrawFixedCol(int APage, int ACol, const QRect &ARect, int ARow)
{
    KVOR_ASSERT(ReflexCount() >= 0, "TMultiGridForm.DrawFixedCol");
    TQivDrawGrid *grid = GetGrids(APage);
    TReflector *r = GetRowReflector(APage, ARow);
    if (!grid || !r || !grid->Canvas())
        return;
    const int m = grid->Margins();
    // Fixed column k is the reflector's column -1 - k (-1 the name).
    r->Paint(grid->Canvas(), ARect.adjusted(m, 0, -m, 0), -1 - ACol, 0);
}

void TMultiGridForm::DrawValue(int APage, int ACol, bool ASelected, const QRect &ARect, int ARow)
{
    TQivDrawGrid *grid = GetGrids(APage);
    KVOR_ASSERT(grid, "TMultiGridForm.DrawValue");
    if (TReflector *r = GetRowReflector(APage, ARow)) {
        PaintCell(r, APage, ASelected, true, ARect, ARow, ACol);
        return;
    }
    if (QPainter *canvas = grid->Canvas()) {
        canvas->fillRect(ARect, grid->FixedColor());
        DrawRaisedFrame(canvas, ARect);
    }
}

void TMultiGridForm::PaintCell(TReflector *AReflector, int APage, bool ASelected, bool, const QRect &ARect,
                               int ARow, int ACol)
{
    TQivDrawGrid *grid = GetGrids(APage);
    QPainter *canvas = grid ? grid->Canvas() : nullptr;
    if (!AReflector || !canvas)
        return;
    const QPalette &palette = grid->palette();
    if (ASelected && !(grid->Col() == ACol && grid->Row() == ARow)) {
        canvas->setBrush(palette.color(QPalette::Highlight));
        canvas->setPen(palette.color(QPalette::HighlightedText));
        canvas->fillRect(ARect, palette.color(QPalette::Highlight));
    } else if (CanEditCell(APage, ACol, ARow)) {
        if (canvas->brush().color() == palette.color(QPalette::Highlight)) {
            canvas->setBrush(palette.color(QPalette::Base));
            canvas->setPen(palette.color(QPalette::Text));
            canvas->fillRect(ARect, palette.color(QPalette::Base));
        }
    } else {
        canvas->setBrush(palette.color(QPalette::ToolTipBase));
        canvas->setPen(palette.color(QPalette::Text));
        canvas->fillRect(ARect, palette.color(QPalette::ToolTipBase));
    }
    const int m = grid->Margins();
    AReflector->Paint(canvas, ARect.adjusted(m, 0, -m, 0), GetGridDateIndex(grid, ACol),
                      GetGridSubColumn(grid, ACol));
}

void TMultiGridForm::DrawGraphicMark(const QRect &ARect)
{
    BeforeDrawGraphicMark(ARect);
    TQivDrawGrid *grid = GetActiveGrid();
    QPainter *canvas = grid ? grid->Canvas() : nullptr;
    TdmGraphImage *images = dmGraphImage();
    if (!canvas || !images || images->GrImageList().empty())
        return;
    const QPixmap &mark = images->GrImageList().front();
    canvas->drawPixmap(ARect.right() + 1 - mark.width() - 1, ARect.top() + 1, mark);
}

// ---- tree rows --------------------------------------------------------------------------------

TReflector *TMultiGridForm::TreeRowReflector(TQivCustomGrid *Sender, int ARow)
{
    const int page = IndexOfGrid(Sender);
    if (!Expandable() || page < 0 || ARow < Sender->FixedRows())
        return nullptr;
    return GetRowReflector(page, ARow);
}

void TMultiGridForm::GridGetRowLevel(TQivCustomGrid *Sender, int ARow, int &AValue)
{
    TReflector *r = TreeRowReflector(Sender, ARow);
    AValue = r ? r->Level() : -1;
}

void TMultiGridForm::GridCanBeExpanded(TQivCustomGrid *Sender, int ARow, bool &AValue)
{
    TReflector *r = TreeRowReflector(Sender, ARow);
    AValue = r && r->CanBeExpanded();
}

void TMultiGridForm::GridGetExpandState(TQivCustomGrid *Sender, int ARow, bool &AValue)
{
    TReflector *r = TreeRowReflector(Sender, ARow);
    AValue = r && r->Expanded();
}

void TMultiGridForm::GridChangeItemState(TQivCustomGrid *Sender, int ARow)
{
    if (TReflector *r = TreeRowReflector(Sender, ARow)) {
        r->SetExpanded(!r->Expanded());
        InitView();
    }
}

int TMultiGridForm::DoGetLevelMargins()
{
    return Expandable() ? 15 : TCustomGridForm::DoGetLevelMargins();
}

int TMultiGridForm::DoGetGridMargins()
{
    TQivDrawGrid *grid = GetActiveGrid();
    return grid ? 2 * grid->Margins() : TCustomGridForm::DoGetGridMargins();
}

// ---- selections and charts ----------------------------------------------------------------------

void TMultiGridForm::DropSelections()
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid || !grid->ShowIndicator() || ReflexCount() == 0)
        return;
    SetViewState(vsSHOULDNOTNOTIFY, true);
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        grid->SetSelectedRows(row, false);
    SetViewState(vsSHOULDNOTNOTIFY, false);
    if (ViewLink())
        ViewLink()->SelectionChanged();
    grid->viewport()->update();
}

int TMultiGridForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int base = TCustomGridForm::GetGraphicReflectors(AList);
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid || !AList)
        return base;
    const int page = GetActivePageNo();
    for (int row = 0; row < grid->RowCount(); ++row) {
        if (!grid->SelectedRows(row))
            continue;
        TReflector *r = GetRowReflector(page, row);
        if (!r)
            continue;
        TTypeEcoData dt = dtNone;
        r->GetInfo(&dt, 199, 0, GetGraphicIndex(page));
        if (dt == dtNone)
            continue;
        TGraphicReflector *g = AList->AddGraphicReflector();
        if (!g)
            continue;
        g->SetItem(r->GetItem());
        g->SetAlias(SeriesAlias(r->GetName()));
        g->SetGraphOwnIndex(IndexOfReflector(r));
        g->SetGraphDataType(dt);
        g->SetSelectionIndex(GetGraphicColumn(r, row, false));
    }
    AList->RangeType = rtInput;
    AList->SetStateIs(gsMoneyType, true);
    AList->Page = page;
    AList->SubColumn = qint16(GetGraphicIndex(page));
    return AList->Count();
}

void TMultiGridForm::ApplyGraphPage(int APage)
{
    // Through the page control's change, so the window follows the page.
    PageControl->setCurrentIndex(APage);
    PageControlChange();
}

void TMultiGridForm::ApplyGraphSelection(TGraphList *AGraphList)
{
    TQivDrawGrid *grid = GetActiveGrid();
    TKvorHostObject *project = Project();
    if (!grid || !AGraphList || !project)
        return;
    const int page = GetActivePageNo();
    for (const TGraphListItem &g : AGraphList->Items) {
        auto *item = dynamic_cast<TKvorItem *>(project->SearchObject(g.FamilyNo, g.GroupNo, g.IdentNo));
        TReflector *r = item ? FindReflector(item, g.SelectionIndex) : nullptr;
        if (!r)
            continue;
        for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
            if (GetRowReflector(page, row) == r) {
                grid->SetSelectedRows(row, true);
                break;
            }
    }
}

// ---- export -----------------------------------------------------------------------------------

std::unique_ptr<TExportManager> TMultiGridForm::CreateExportManager(TKvorObject *AOwner)
{
    // The document route of the reflector window asks with the variant as
    // owner; a document still gets the document manager.
    if (AOwner && !FWordExport)
        return std::make_unique<TMainMultiExportManager>();
    return std::make_unique<TMultiExportManager>();
}

bool TMultiGridForm::ExportToWord(IRTFExport *ADoc)
{
    if (UserReportMode()) {
        ExportPagesToWord(ADoc);
        return true;
    }
    const bool saved = FWordExport;
    FWordExport = true;
    try {
        const bool ok = TCustomGridForm::ExportToWord(ADoc);
        FWordExport = saved;
        return ok;
    } catch (...) {
        FWordExport = saved;
        throw;
    }
}

void TMultiGridForm::ExportPagesToWord(IRTFExport *ADoc)
{
    const bool saved = FWordExport;
    FWordExport = true;
    try {
        for (int i = 0; i < PageControl->count(); ++i) {
            if (i > 0) {
                // The next visible tab, forward.
                int next = PageControl->currentIndex() + 1;
                while (next < PageControl->count() && !PageControl->isTabVisible(next))
                    ++next;
                if (next < PageControl->count())
                    PageControl->setCurrentIndex(next);
            }
            TCustomGridForm::ExportToWord(ADoc);
        }
    } catch (...) {
        FWordExport = saved;
        throw;
    }
    FWordExport = saved;
}

bool TMultiGridForm::ExportToExcel(TCustomExcelExporter *AExporter)
{
    if (!AExporter)
        return TCustomGridForm::ExportToExcel(nullptr);
    TExportInfoStruct info;
    InitExportInfo(info);
    FillExportInfo(info, nullptr, AExporter);
    FillExportParams(info);
    const int remembered = GetActivePageNo();
    // The manager goes and the page comes back also when the export fails.
    struct Restore {
        TMultiGridForm *Form;
        int Page;
        ~Restore()
        {
            try {
                Form->ApplyGraphPage(Page);
            } catch (...) {
            }
        }
    } restore{this, remembered};
    // Asked with an owner: the spreadsheet manager that holds the pages.
    std::unique_ptr<TExportManager> manager = CreateExportManager(Project());
    auto *holder = dynamic_cast<TMainMultiExportManager *>(manager.get());
    KVOR_ASSERT(holder, "TMultiGridForm.ExportToExcel");
    holder->CreateParam(info);
    for (int i = 0; i < PageControl->count(); ++i)
        if (TFrameExportManager *sub = holder->AddSubManager())
            PreparePageExport(i, AExporter, sub);
    holder->ExportToExcel();
    return true;
}

void TMultiGridForm::PreparePageExport(int APage, TCustomExcelExporter *AExporter, TFrameExportManager *ASub)
{
    TExportInfoStruct info;
    InitExportInfo(info);
    {
        const QSignalBlocker block(PageControl);
        PageControl->setCurrentIndex(APage);
    }
    PageControlChange();
    FillExportInfo(info, nullptr, AExporter);
    FillExportParams(info);
    QString caption = XLCaption();
    if (const int index = PageControl->currentIndex(); index >= 0)
        caption = QStringLiteral("%1 (%2)").arg(caption, PageControl->tabText(index).trimmed());
    info.EIXLCaption = LimitExportText(caption, 255);
    ASub->CreateParam(info);
    ASub->Init(nullptr);
}

void TMultiGridForm::FillExportParams(TExportInfoStruct &Info)
{
    TCustomGridForm::FillExportParams(Info);
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return;
    const int period = PeriodOf(grid);
    Info.EIPeriod = period;
    Info.EIOnFillBody = [this](TExportMaster *AMaster) { ExportActivePageRows(AMaster); };
    Info.EIColCount = grid->ColCount();
    Info.EIFixedCols = grid->FixedCols();
    Info.EIStdCols = (grid->ColCount() - grid->FixedCols()) / period;
    Info.EIGridCount = PageControl->count();
    Info.EIGridNo = GetActivePageNo();
    Info.EIStdInvisible = SubColsVisability();
    const bool header = grid->HeaderHeight() > 0;
    Info.EIHasHeader = header;
    Info.EIFixedRows = grid->FixedRows() + (header ? 1 : 0);
    if (grid->HeaderPeriod() < 2)
        Info.EIBodyDelta1 = header && grid->FixedRows() >= 1 ? 1 : 0;
    else
        Info.EIBodyDelta1 = grid->FixedRows() >= 2 ? grid->FixedRows() : grid->FixedRows() - 1;
    Info.EIBodyDelta2 = Info.EIBodyDelta1 > 0 ? 1 : 0;
    Info.EIBreakAfter = 15;
}

void TMultiGridForm::ExportActivePageRows(TExportMaster *AMaster)
{
    TQivDrawGrid *grid = GetActiveGrid();
    if (!grid)
        return;
    for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
        if (TReflector *r = GetRowReflector(GetActivePageNo(), row))
            ExportReflector(AMaster, r);
}

void TMultiGridForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    KVOR_ASSERT(R, "Не задан исходный рефлектор");
    KVOR_ASSERT(ER, "Не задан рефлектор экспорта");
    TQivDrawGrid *grid = GetActiveGrid();
    KVOR_ASSERT(grid, "TMultiGridForm.ExportRow");
    ER->SetNames(0, QString(2 * std::max(0, R->Level()), u' ') + R->GetName());
    ER->SetTextColor(R->GetColors(-1, 0));
    int n = 0;
    int last = -1;
    for (int c = grid->FixedCols(); c < grid->ColCount(); ++c) {
        const int i = GetGridDateIndex(grid, c);
        if (i > last) {
            last = i;
            ++n;
        }
        const int j = GetGridSubColumn(grid, c);
        Currency value;
        R->GetData(value, i, j);
        ER->SetData(value, n, j);
        // The type is that of period index 1 in every column.
        ER->SetDataType(R->FormatDataType(j, 1, pmNormal), n - 1, j);
        ER->SetDataTextColors(n, j, R->GetColors(i, j));
    }
}

// ---- messages ---------------------------------------------------------------------------------

bool TMultiGridForm::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmUpdateGrid: {
        TQivDrawGrid *grid = GetActiveGrid();
        KVOR_ASSERT(grid, "TMultiGridForm.VmUpdateGrid");
        grid->viewport()->update();
        return true;
    }
    case VmSetSubColumns:
        SetSubColsVisability(quint32(M.LParam));
        return true;
    case VmGetCellInfo: {
        auto *rec = reinterpret_cast<TClipBRecord *>(M.LParam);
        if (!rec || !rec->Grid) {
            M.Result = -1;
            return true;
        }
        switch (M.WParam) {
        case kCellQueryBoth:
            rec->I = GetGridDateIndex(rec->Grid, rec->AbsColumn);
            rec->J = GetGridSubColumn(rec->Grid, rec->AbsColumn);
            M.Result = 0;
            break;
        case kCellQueryIndex:
            rec->I = GetGridDateIndex(rec->Grid, rec->AbsColumn);
            M.Result = rec->I;
            break;
        case kCellQuerySubColumn:
            rec->J = GetGridSubColumn(rec->Grid, rec->AbsColumn);
            M.Result = rec->J;
            break;
        default:
            M.Result = -1;
            break;
        }
        return true;
    }
    default:
        return TCustomGridForm::HandleMessage(M);
    }
}
