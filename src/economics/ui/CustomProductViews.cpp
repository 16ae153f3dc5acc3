/*
 * Shows the product quantity rows of a variant in a grid and, beneath it, a two-line stock grid
 * with the opening and closing rest of the current product. The constructor wires both grids, the
 * unit button and the menu; the stock grid then copies the product grid's columns, scroll position
 * and current row, so a change of layout has to be followed by a sync and a change of row by a
 * refresh. The opening stock of a period is kept as the closing stock of the period before it,
 * which is why the stock code works with a period index less one. Typed stocks, copies between
 * columns and flag changes are written through the current row and then recalculated, so that
 * dependent figures follow. The same rows also feed the export lines and the chart series.
 */
#include "economics/ui/CustomProductViews.h"

#include "core/DataPrecisions.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "views/FormWithUnitColExportManagers.h"
#include "views/GraphicReflectors.h"
#include "views/IOShowUnitForms.h"
#include "views/PanelStyles.h"
#include "views/PostedMessages.h"
#include "views/QivDrawGrid.h"
#include "views/Reflectors.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr int kIndicatorWidth = 16;
constexpr int kStockColumn = 3;      // the reflector column of the closing stock of a period

// A null item is no group and neither is a row without children, so callers that need a leaf must
// test for null themselves.
bool IsGroup(TKvorItem *Item)
{
    return Item && Item->GetCount() > 0;
}

} // namespace

QToolButton *AddPanelButton(QWidget *Panel, const char *Name, const QString &Text, const QString &Hint)
{
    QToolButton *button = AddPanelRowButton(Panel);
    button->setObjectName(QString::fromLatin1(Name));
    button->setText(Text);
    button->setToolTip(Hint);
    return button;
}

QString OpeningRestCaption()
{
    return QStringLiteral("Остаток на начало периода");
}

QString ClosingRestCaption()
{
    return QStringLiteral("Остаток на конец периода");
}

// The caption is handed to the action before setDefaultAction, because Qt then takes the button's
// text from the action's icon text; in the reverse order the short caption would be lost. A tool
// button does not follow its action's visibility by itself, hence the initial setVisible and the
// connection. The button is the context object, so the connection ends with it.
void SetPanelButtonAction(QToolButton *Button, QAction *Action)
{
    // The button shows its own short caption; the command's name is its hint.
    if (!Button->text().isEmpty())
        Action->setIconText(Button->text());
    Button->setDefaultAction(Action);
    Button->setVisible(Action->isVisible());
    QObject::connect(Action, &QAction::visibleChanged, Button, [Button, Action] { Button->setVisible(Action->isVisible()); });
}

TIOCustomProductForm::TIOCustomProductForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOCanInsertForm(AViewLink, AViewType, DesignCaption, 2, 2)
{
    // The panel may come without a layout; one is created first because its margins are set
    // through the pointer on the next line.
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    btnShowUnit = AddPanelButton(pnButtons, "btnShowUnit", QString(), QStringLiteral("Показать/скрыть единицы измерения"));
    btnShowUnit->setCheckable(true);
    connect(btnShowUnit, &QToolButton::clicked, this, [this] { RunCommand([this] { btnShowUnitClick(); }); });

    TQivGridOptions options = grItems->Options();
    for (TQivGridOption o : {goColSizing, goRowMoving, goEditing, goThumbTracking})
        options.Include(o);
    grItems->SetOptions(options);
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    // Selection changes that arrive while the window is closing are dropped, since the handler
    // goes on to touch the stock grid, the current row and the buttons.
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        if (!ViewState().Contains(vsCLOSING))
            grItemsSelectionChanged(Sender, ACol, ARow);
    };
    grItems->OnTopLeftChanged = [this](TQivCustomGrid *) { grItemsTopLeftChanged(); };
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { grItemsRowMoved(F, T); }); };

    // The stock grid under the product grid.
    grBottom = new TQivDrawGrid;
    grBottom->setObjectName(QStringLiteral("grBottom"));
    grBottom->SetBorderStyle(bsNone);
    grBottom->SetDefaultRowHeight(19);
    grBottom->SetRowCount(2);
    grBottom->SetFixedRows(0);
    grBottom->SetFooterRowCount(0);
    grBottom->SetHeaderHeight(0);
    grBottom->SetHeaderPeriod(2);
    grBottom->SetScrollBars(ssNone);
    grBottom->SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goPartSizeSync,
                          goDrawFixedLines});
    // The grid has neither header nor scroll bars, so its height is fixed to its two rows of 19
    // pixels plus 2 pixels, 40 in all.
    grBottom->setFixedHeight(2 * 19 + 2);
    if (QLayout *client = ClientArea()->layout())
        client->addWidget(grBottom);
    grBottom->OnSelectCell = [this](TQivCustomGrid *, int C, int R, bool &Can) { grBottomSelectCell(C, R, Can); };
    grBottom->OnDrawCell = [this](TQivCustomGrid *, int C, int R, const QRect &Rect, TQivGridDrawState) {
        grBottomDrawCell(C, R, Rect);
    };
    grBottom->OnGetEditText = [this](TQivCustomGrid *, int C, int, QString &V) { grBottomGetEditText(C, V); };
    grBottom->OnEditFinished = [this](TQivCustomGrid *, int C, int, const QString &V, bool Ok) {
        RunCommand([&] { grBottomEditFinished(C, V, Ok); });
    };
    grBottom->OnEditCell = [this](TQivCustomGrid *, int C, int R, bool &Can) { grBottomEditCell(C, R, Can); };
    // Lets eventFilter see the focus entering the stock grid, which is what lines up the product
    // grid's column.
    grBottom->installEventFilter(this);

    // The product entries of the menu, in their order after the inherited ones.
    miChangeActiveFactor->setVisible(false);
    miM1->setVisible(false);
    miCanSum = AddMenuAction(QStringLiteral("Сложение по количественному показателю"), QKeySequence(),
                             [this] { miCanSumClick(); });
    miCanSum->setCheckable(true);
    miGroupSum = AddMenuAction(QStringLiteral("Однородная группа продукции"), QKeySequence(),
                               [this] { miGroupSumClick(); });
    miGroupSum->setCheckable(true);
    miGroupSum->setVisible(false);
    miGroupSum->setEnabled(false);
    miProductSeparator = AddMenuSeparator();
    // Removing and adding an action again moves it to the end of the menu, so these inherited
    // entries land after the product entries just created, in the order of this list.
    for (QAction *a : {miRename, miInsert, miDelete, miN1}) {
        PopupMenu->removeAction(a);
        PopupMenu->addAction(a);
    }
    miRename->setText(QStringLiteral("Изменение характеристик продукции ..."));
    miRename->setToolTip(QStringLiteral("Изменение названия продукции, единиц измерения"));
    miInsert->setText(QStringLiteral("Добавление вида продукции ..."));
    miDelete->setText(QStringLiteral("Удаление вида продукции ..."));
    // Drops the connections already made to the signal; otherwise the inherited handler would run
    // along with the one connected next, and one click would be handled twice.
    disconnect(miInsert, &QAction::triggered, nullptr, nullptr);
    connect(miInsert, &QAction::triggered, this, [this] { RunCommand([this] { miInsertClick(); }); });
    // The moved separator is now the last entry, so the two transfer commands added below it form
    // a section of their own.
    miTransferSeparator = miN1;
    miToProduction = AddMenuAction(QStringLiteral("Перенос данных в производство"), QKeySequence(),
                                   [this] { miToProductionClick(); });
    miToSale = AddMenuAction(QStringLiteral("Перенос данных в реализацию"), QKeySequence(), [this] { miToSaleClick(); });
    disconnect(miChangeGraphicIndex, &QAction::triggered, nullptr, nullptr);
    connect(miChangeGraphicIndex, &QAction::triggered, this,
            [this] { RunCommand([this] { miChangeGraphicFactorClick(); }); });
}

void TIOCustomProductForm::FormCreate()
{
    TIOCanInsertForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    SetTestString(QStringLiteral("0000000000.000"));
    AdjustMinFirstColWidth(QStringLiteral("Объем продукции в количественном "));
    TKvorHostObject *project = Project();
    // The stored unit setting is read for a project with a positive variant number, the same
    // condition under which btnShowUnitClick writes it. The columns are rebuilt here just when the
    // unit column is on, as it adds a fixed column.
    if (project && project->DoGetVarNum() > 0) {
        ReadShowUnit();
        if (FShowUnit)
            InitColCount();
    }
    SetExpandable(true);
    FBegPeriod = 0;
}

bool TIOCustomProductForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmUpdateGrid) {
        // The inherited handler goes first, so the stock grid is refreshed against the rows and
        // the current row as they stand after the update.
        const bool result = TIOCanInsertForm::HandleMessage(M);
        RefreshBottomGrid();
        return result;
    }
    return TIOCanInsertForm::HandleMessage(M);
}

bool TIOCustomProductForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The event is only observed: it still goes to the inherited filter, and the grid receives its
    // focus as usual.
    if (Watched == grBottom && Event->type() == QEvent::FocusIn)
        grBottomEnter();
    return TIOCanInsertForm::eventFilter(Watched, Event);
}

TKvorItem *TIOCustomProductForm::CurrentItem()
{
    TReflector *r = CurrentReflector();
    return r ? r->Item() : nullptr;
}

// For commands that make no sense without a row: throws with the caller's name in the text, so the
// result is never null. Use CurrentItem where having no row is a normal case.
TKvorItem *TIOCustomProductForm::RequireCurrentItem(const char *Place)
{
    TKvorItem *item = CurrentItem();
    if (!item)
        throw EAssertionFailed(QStringLiteral("Assertion failed: item (%1)").arg(QLatin1StringView(Place)));
    return item;
}

// ---- operations introduced ----------------------------------------------------------------------

int TIOCustomProductForm::GetSubColumnDataKind(int)
{
    return 1;
}

// Maps a factor number to a sub-column within a period: factor 1 is sub-column 1, any other is
// sub-column 0. CheckMenus and the two transfer commands rely on this mapping, so they must change
// together with it.
int TIOCustomProductForm::GetFactorColumn(int Factor)
{
    return Factor == 1 ? 1 : 0;
}

void TIOCustomProductForm::ReadShowUnit()
{
    FShowUnit = ReadShowUnitSetting(Project(), ViewType());
    btnShowUnit->setChecked(FShowUnit);
}

void TIOCustomProductForm::WriteShowUnit()
{
    if (!UserReportMode())
        WriteShowUnitSetting(Project(), ViewType(), FShowUnit);
}

// Writes no lines, so ExportItemRows and ExportTotalRows add nothing to an export as long as this
// body is the one they reach.
void TIOCustomProductForm::ExportProductRows(TExportMaster *, TReflector *) {}

int TIOCustomProductForm::GetStockGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIOCustomProductForm.GetStockGraphicReflectors");
    // The stock chart follows the first marked row; rows of these windows
    // are never marked, so it has no series.
    return 0;
}

void TIOCustomProductForm::UpdateItemList()
{
    KVOR_ASSERT(FGainSt, "TIOCustomProductForm.UpdateItemList");
    // BeginUpdate and EndUpdate must stay paired, so the catch block closes the update before
    // passing the exception on. The stock grid is refreshed after the update has ended, when the
    // new rows are in place.
    BeginUpdate();
    try {
        ClearReflectors();
        ItemsToList(static_cast<TKvorHostObject *>(FGainSt), TEcoFlags());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    RefreshBottomGrid();
}

void TIOCustomProductForm::RefreshBottomGrid()
{
    TKvorHostObject *project = Project();
    TKvorItem *item = CurrentItem();
    // Stocks can be worked with for a leaf row of a project that answers GetIsFact; on a group,
    // without a row or in another project the grid is disabled but still repainted, so that it
    // does not keep showing the previous row.
    grBottom->setEnabled(project && project->GetIsFact() && item && !IsGroup(item));
    grBottom->viewport()->update();
}

// Clears the opening stock of the period under the stock grid's cursor for the listed rows, not
// just for the current one. With the cursor in period 4 the cleared index is 3, and the
// recalculation runs from 3 to the end of the range because later stocks build on it. The family
// to recalculate is taken from the last row; an empty list ends the method before that.
void TIOCustomProductForm::ClearBottomGridStocks()
{
    constexpr int kKindStock = 7;
    const int p = GetDateIndex(grBottom->Col()) - 1;
    TReflector *last = nullptr;
    for (int i = 0; i < ReflexCount(); ++i) {
        last = Reflectors(i);
        if (TKvorItem *item = last ? last->Item() : nullptr)
            item->ClearData(kKindStock, p, p);
    }
    TKvorItem *item = last ? last->Item() : nullptr;
    if (!item)
        return;
    ViewLink()->RecalcProject(item->GetFamilyNo(), p, Project()->GetRange());
}

// Copies the column layout of the product grid so that both grids line up period by period. Call
// it after the product grid's columns or widths have changed, since nothing is remembered between
// calls.
void TIOCustomProductForm::SyncBottomGrid()
{
    grBottom->SetHeaderPeriod(grItems->HeaderPeriod());
    grBottom->SetColCount(grItems->ColCount());
    grBottom->SetFixedCols(grItems->FixedCols());
    // The stock grid has no indicator strip of its own, so its first column is widened by that
    // strip; without this the period columns would sit 16 pixels too far left.
    grBottom->SetColWidths(0, grItems->ColWidths(0) + (grItems->ShowIndicator() ? kIndicatorWidth : 0));
    for (int c = 1; c < grItems->ColCount(); ++c)
        grBottom->SetColWidths(c, grItems->ColWidths(c));
    // Taking goEditing away also changes the look of the cells, as grBottomDrawCell uses this
    // option to decide which ones get the editable background.
    if (IsReadOnly()) {
        TQivGridOptions options = grBottom->Options();
        options.Exclude(goEditing);
        grBottom->SetOptions(options);
    }
    grBottom->SetLeftCol(std::max(grBottom->FixedCols(), grItems->LeftCol()));
}

// Decides how far opening stocks may be typed: when true, in each period after FBegPeriod; when
// false, in the first one alone, with the later ones coming from calculation. Selection, drawing
// and the recalculation after an edit all depend on this answer and must agree on it.
bool TIOCustomProductForm::ManualStocks()
{
    TKvorHostObject *project = Project();
    return project && project->GetIsFact() && !project->DoGetAddOptions().Contains('p');
}

void TIOCustomProductForm::NotifyStockChanged()
{
    // The pointer is converted to TKvorObject before it becomes a number, because a cast to a base
    // class may change the address; the receiver has to turn the number back into that same type.
    if (QWidget *main = MainForm())
        PostMessageTo(main, VmProjectRecalculated, 0, intptr_t(static_cast<TKvorObject *>(Project())), true);
}

// Counts the lines one product takes in an export: a line for each of sub-columns 1 and 2 that is
// not hidden, plus one for the name. A set bit means hidden, so both visible gives 3, one hidden
// gives 2, and both hidden gives 0 as the name line is then not counted either.
int TIOCustomProductForm::GetExportColCount()
{
    const quint32 hidden = SubColsVisability();
    int n = 0;
    for (int s : {1, 2})
        if (!(hidden & (1u << s)))
            ++n;
    return n == 0 ? 0 : n + 1;
}

void TIOCustomProductForm::ExportItemRows(TExportMaster *Export)
{
    for (int k = 0; k < ReflexCount(); ++k)
        ExportProductRows(Export, Reflectors(k));
}

void TIOCustomProductForm::ExportTotalRows(TExportMaster *Export)
{
    ExportProductRows(Export, FRootReflector);
}

namespace {

TExportReflector *AddExportLine(TExportMaster *Export, TReflector *Reflector)
{
    TExportReflector *row = Export ? Export->AddExport() : nullptr;
    // Stops the export at once when there is no export master or it gives no row, so the callers
    // can use the result without a check of their own.
    KVOR_ASSERT(row, "Ошибка создания экспортного рефлектора");
    row->SetLevel(Reflector->Level());
    return row;
}

} // namespace

void TIOCustomProductForm::ExportNameLine(TExportMaster *Export, TReflector *Reflector)
{
    TExportReflector *name = AddExportLine(Export, Reflector);
    name->SetNames(0, Reflector->GetName());
    name->SetTextColor(Reflector->Colors(-1, 0));
    // The unit goes into the second name slot, which matches the second fixed heading that
    // FillExportParams supplies under the same flag.
    if (FShowUnit)
        if (TKvorItem *item = Reflector->Item())
            name->SetNames(1, item->GetUnitShortTitle());
}

// Writes one line of quantities under the product's name, unless the sub-column of that bit is
// hidden. Shift moves the periods that are read: with -1 a closing stock kind gives the opening
// stock of each period.
void TIOCustomProductForm::ExportKindLine(TExportMaster *Export, TReflector *Reflector, int Bit, const QString &Name,
                                          int Kind, int Shift, bool RedWhenNegative)
{
    if (SubColsVisability() & (1u << Bit))
        return;
    TKvorItem *item = Reflector->Item();
    KVOR_ASSERT(item, "TIOCustomProductForm.ExportKindLine");
    const int range = Range();
    // In a user report the first exported period is the report's start: with a start index of 5
    // the offset is 4, so export period 1 reads index 5. Elsewhere the offset is 0.
    const int d = UserReportMode() ? LookUpStartIndex() - 1 : 0;
    const TColor colour = Reflector->Colors(0, 0);
    TExportReflector *row = AddExportLine(Export, Reflector);
    row->SetNames(0, Name);
    row->SetTextColor(colour);
    FillQuantityExportLine(row, item, Kind, range, d + Shift, colour, RedWhenNegative);
}

void FillQuantityExportLine(TExportReflector *Row, TKvorItem *Item, int Kind, int Range, int Shift, TColor Colour,
                            bool RedWhenNegative)
{
    for (int m = 1; m <= Range; ++m) {
        Currency v;
        Item->GetData(v, m + Shift, Kind);
        Row->SetData(v, m, 0);
        Row->SetDataType(dtNat, m - 1, 0);
        // Red is for values strictly below zero; a zero keeps the row's colour.
        Row->SetDataTextColors(m, 0, RedWhenNegative && v.Raw() < 0 ? clRed : Colour);
    }
}

// ---- inherited operations -----------------------------------------------------------------------

int TIOCustomProductForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    return project ? project->GetRange() : 0;
}

void TIOCustomProductForm::InitColCount()
{
    // The number of fixed columns is set before the inherited count runs, so that the columns are
    // laid out with the unit column already taken into account.
    grItems->SetFixedCols(FShowUnit ? 2 : 1);
    TIOCanInsertForm::InitColCount();
}

void TIOCustomProductForm::InitGrid()
{
    TIOCanInsertForm::InitGrid();
    if (FShowUnit)
        grItems->SetColWidths(1, kUnitColumnWidth);
    // Comes last because it copies the finished widths, the unit column's included.
    SyncBottomGrid();
}

void TIOCustomProductForm::CalcFixedRowHeights()
{
    FitHeaderRowToRootName();
}

// Row 0 holds the captions of the sub-columns; the other fixed row is the total, painted by the
// root reflector and left blank while there is none.
void TIOCustomProductForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    if (ARow == 0) {
        QFont font = canvas->font();
        font.setBold(false);
        canvas->setFont(font);
        if (FShowUnit && ACol == 1) {
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("измерения"));
        } else if (ACol >= grItems->FixedCols()) {
            QString text;
            GetFixedRowCaption(GetSubColumn(ACol), text);
            // A caption with a space may wrap onto several lines; a single word is kept on one
            // line.
            canvas->drawText(ARect, Qt::AlignCenter | (text.contains(u' ') ? Qt::TextWordWrap : Qt::TextSingleLine),
                             text);
        }
        return;
    }
    if (!FRootReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol >= grItems->FixedCols())
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), GetSubColumn(ACol));
    else
        FRootReflector->Paint(canvas, rect, -1 - ACol, 0);
}

void TIOCustomProductForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (!DrawNameAndUnitCaption(ACol, ARect))
        TIOCanInsertForm::DrawFixedColText(ACol, ARow, ARect);
}

void TIOCustomProductForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = ACol == 0 ? GridMargins() : 0;
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), -1 - ACol, 0);
}

void TIOCustomProductForm::CheckMenus(int ACol, int ARow)
{
    // The inherited check goes first because the lines below narrow its result; miDelete in
    // particular is read back and can only be switched off further.
    TIOCanInsertForm::CheckMenus(ACol, ARow);
    miChangeActiveFactor->setVisible(false);
    miChangeActiveFactor->setEnabled(false);
    miCanSum->setChecked(FGainSt && FGainSt->EcoFlagSet(efHASNATDATA));
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miDelete, miToProduction, miToSale, miCanSum, miGroupSum})
            a->setEnabled(false);
        return;
    }
    // Deletion needs more than one row in the list, so the last remaining row cannot be removed
    // from this menu.
    miDelete->setEnabled(ReflexCount() > 1 && miDelete->isEnabled());
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // Everything that depends on the row is switched off before the null test, so that no state
    // from the previous row survives when there is none.
    miToSale->setEnabled(false);
    miToProduction->setEnabled(false);
    miGroupSum->setVisible(false);
    miGroupSum->setEnabled(false);
    if (!item)
        return;
    const int s = GetSubColumn(ACol);
    const bool leaf = !IsGroup(item);
    // Each transfer is offered for a leaf with the cursor in the column that is copied from. With
    // the mapping above, the transfer to sales starts in sub-column 0 and also asks whether the
    // target sub-column can be edited in period 1; the transfer to production starts in sub-column
    // 1.
    miToSale->setEnabled(leaf && s == GetFactorColumn(3) && r->GetCanEdit(1, GetFactorColumn(1)));
    miToProduction->setEnabled(leaf && s == GetFactorColumn(1));
    miGroupSum->setVisible(!leaf);
    miGroupSum->setEnabled(!leaf && item->CanNatSum());
    miGroupSum->setChecked(item->EcoFlagSet(efHASNATDATA));
    miCanSum->setEnabled(FGainSt && FGainSt->CanNatSum());
}

void TIOCustomProductForm::RenameCurrentItem()
{
    RequireCurrentItem("RenameCurrentItem");
    RenameFactProductRow();
}

void TIOCustomProductForm::miInsertClick()
{
    // The total row has a name of its own that does not suit as a place to insert into, so for a
    // sub-item it is replaced by a general word for goods or products, depending on the kind of
    // enterprise.
    const TGetNameProc name = [this](TKvorItem *Item, bool Sub) -> QString {
        if (Sub && Item && Item->FlagSet(kFlagTotal))
            return Project() && Project()->DoGetEntType() == etTRADE ? QStringLiteral("Товар")
                                                                     : QStringLiteral("Продукция");
        return Item ? Item->GetName() : QString();
    };
    // The total row counts as the top level and has no parent to offer, so the answer there is
    // null, as it is for a null item.
    const TGetParentFunc parent = [](TKvorItem *Item) -> TKvorItem * {
        return !Item || Item->FlagSet(kFlagTotal) ? nullptr : Item->GetParent();
    };
    InsertNewItem(name, parent);
}

void TIOCustomProductForm::InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent)
{
    InsertFactProductRow(AOnGetName, AOnGetParent, 0);
}

// A row that can have children takes the new row itself; otherwise the new row becomes its sibling
// under the same parent.
TKvorItem *TIOCustomProductForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOCustomProductForm.GetItemParent");
    return AItem->CanBeParent() ? AItem : AItem->GetParent();
}

bool TIOCustomProductForm::NotifyViewsOnDelete()
{
    TKvorHostObject *project = Project();
    return project && !project->GetIsFact();
}

std::unique_ptr<TExportManager> TIOCustomProductForm::CreateExportManager(TKvorObject *AOwner)
{
    if (FShowUnit)
        return std::make_unique<TFormWithUnitColExportManager>();
    return TIOCanInsertForm::CreateExportManager(AOwner);
}

void TIOCustomProductForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOCanInsertForm::FillExportParams(Info);
    Info.EICaption = LimitExportText(StoredCaption() + QStringLiteral(" (количество)"), 256);
    Info.EIPeriod = 1;
    Info.EIColCount = Info.EIStdCols + Info.EIFixedCols;
    // The callbacks keep a pointer to this form, so the export has to run while the window exists.
    Info.EIOnFillBody = [this](TExportMaster *M) { ExportItemRows(M); };
    Info.EIFixedRows = 1;
    // The total is exported only when quantities may be summed. The body is then moved down by the
    // number of lines the total takes, 3 with both sub-columns visible; without a total it starts
    // with no offset.
    if (miCanSum->isChecked()) {
        Info.EIOnFillFixed = [this](TExportMaster *M) { ExportTotalRows(M); };
        Info.EIBodyDelta1 = Info.EIBodyDelta2 = GetExportColCount();
    } else {
        Info.EIOnFillFixed = nullptr;
        Info.EIBodyDelta1 = Info.EIBodyDelta2 = 0;
    }
    Info.EIFlags |= 4;
    TKvorHostObject *project = Project();
    Info.EIColsToRows = project && project->GetIsFact() ? 3 : 4;
    if (FShowUnit) {
        QString caption;
        GetFirstColCaption(caption);
        // No-break spaces keep the heading from being split between words. The callback holds its
        // own copy of the text, so it does not depend on this local variable.
        caption.replace(u' ', QChar(0x00A0));
        Info.EIOnGetFixedNames = [caption](TExportMaster *) {
            return QStringList{caption, QStringLiteral("Единица измерения")};
        };
    }
}

int TIOCustomProductForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIOCustomProductForm.GetGraphicReflectors");
    if (FGRIndex >= grItems->HeaderPeriod())
        return GetStockGraphicReflectors(AList);
    const int result = TIOCanInsertForm::GetGraphicReflectors(AList);
    // Zero series or a negative answer is passed on as it is, and the chart gets neither a title
    // nor units.
    if (result <= 0)
        return result;
    AList->SetStateIs(gsMoneyType, false);
    QString caption;
    GetFixedRowCaption(FGRIndex, caption);
    AList->SetMainName(caption + QStringLiteral(". ") + QStringLiteral("Количество"));
    NameSeriesUnits(AList);
    return result;
}

// Puts the unit on the axis when the series share one, and into the series names when they differ.
// Units 5 and 5 give an axis title; units 5 and 7 leave the axis empty and append the short unit
// to each name that has one. Series without an item are passed over.
void NameSeriesUnits(TGraphicReflexList *AList, const QString &AxisPrefix)
{
    AList->SetYUnits(QString());
    // The value -2 stands for no series seen yet. The first loop must finish before anything is
    // named, as a differing unit may turn up in the last series.
    int unit = -2;
    bool mixed = false;
    for (int i = 0; i < AList->Count(); ++i)
        if (TKvorItem *item = AList->Items(i) ? AList->Items(i)->Item() : nullptr) {
            if (unit == -2)
                unit = item->GetUnitCode();
            else if (item->GetUnitCode() != unit)
                mixed = true;
        }
    for (int i = 0; i < AList->Count(); ++i) {
        TGraphicReflector *r = AList->Items(i);
        TKvorItem *item = r ? r->Item() : nullptr;
        if (!item)
            continue;
        if (mixed && !item->GetUnitShortTitle().isEmpty())
            r->SetAlias(r->GetName() + QStringLiteral(", ") + item->GetUnitShortTitle());
        else if (!mixed && unit > 0)
            AList->SetYUnits(AxisPrefix + item->GetUnitTitle());
    }
}

// ---- grid and menu events -----------------------------------------------------------------------

void TIOCustomProductForm::grItemsTopLeftChanged()
{
    grBottom->SetLeftCol(std::max(grBottom->FixedCols(), grItems->LeftCol()));
}

void TIOCustomProductForm::grItemsSelectionChanged(TQivCustomGrid *Sender, int ACol, int ARow)
{
    TPrimaryGridForm::grItemsSelectionChanged(Sender, ACol, ARow);
    // The stock cursor follows to another period but stays put while the selection moves between
    // sub-columns of the same one. Both cursors must be past the fixed columns, where a period
    // index has a meaning.
    if (HasStockGrid() && ACol >= grItems->FixedCols() && grBottom->Col() >= grBottom->FixedCols() &&
        GetDateIndex(ACol) != GetDateIndex(grBottom->Col()))
        grBottom->SetCol(ACol);
    RefreshBottomGrid();
    UpdateButtons(ARow);
}

// Typing is possible in the opening row, first sub-column, for a leaf product. The answer starts
// as false, so each early return refuses the cell.
void TIOCustomProductForm::grBottomSelectCell(int ACol, int ARow, bool &CanSelect)
{
    CanSelect = false;
    if (ARow != 0 || ACol < grBottom->FixedCols() || GetSubColumn(ACol) != 0)
        return;
    const int p = GetDateIndex(ACol);
    // With FBegPeriod at 0, manual stocks allow periods 1, 2, 3 and on; otherwise period 1 alone
    // is allowed, the one whose opening stock lies at index 0.
    if (ManualStocks() ? p <= FBegPeriod : p != FBegPeriod + 1)
        return;
    TKvorItem *item = CurrentItem();
    CanSelect = item && !IsGroup(item);
}

void TIOCustomProductForm::grBottomEditCell(int ACol, int ARow, bool &CanEdit)
{
    // Only the cells the stock grid lets select take typing.
    grBottomSelectCell(ACol, ARow, CanEdit);
}

void TIOCustomProductForm::grBottomDrawCell(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = grBottom->Canvas();
    if (!canvas)
        return;
    const QPalette &palette = grBottom->palette();
    if (ACol == 0) {
        const int indent = kIndicatorWidth + GridMargins();
        canvas->drawText(ARect.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         ARow == 0 ? OpeningRestCaption() : ClosingRestCaption());
        return;
    }
    if (ACol < grBottom->FixedCols())
        return;
    const int p = GetDateIndex(ACol);
    const int s = GetSubColumn(ACol);
    // Repeats the period rule of grBottomSelectCell, written for the index p - 1 at which the
    // stock is kept. Change both together, or cells will look editable and refuse typing, or the
    // reverse.
    const bool typable = grBottom->Options().Contains(goEditing) && ARow == 0 && s == 0 &&
                         (p - 1 == FBegPeriod || (ManualStocks() && p - 1 > FBegPeriod));
    canvas->fillRect(ARect, typable ? palette.color(QPalette::Base) : palette.color(QPalette::Button));
    TReflector *r = CurrentReflector();
    // The background is painted for both sub-columns, but the figure appears once per row: the
    // opening stock in sub-column 0 and the closing stock in sub-column 1.
    if (!r || s != ARow)
        return;
    Currency value;
    // For period 4 the opening row reads the stock at index 3 and the closing row reads it at
    // index 4.
    r->GetData(value, ARow == 0 ? p - 1 : p, kStockColumn);
    canvas->setPen(value.Raw() < 0 ? QColor(Qt::red) : palette.color(QPalette::WindowText));
    QString text;
    r->GetDataEx(text, ARow == 0 ? p - 1 : p, kStockColumn, pmNormal);
    canvas->drawText(ARect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
}

void TIOCustomProductForm::grBottomGetEditText(int ACol, QString &Value)
{
    Value.clear();
    TReflector *r = CurrentReflector();
    if (!r)
        return;
    // Must be the same index that grBottomEditFinished writes to, so that the editor opens with
    // the value it is going to replace.
    const int p = GetDateIndex(ACol) - 1;
    Currency c;
    r->GetData(c, p, kStockColumn);
    Value = r->FormatDataForEditor(c, p, kStockColumn);
}

void TIOCustomProductForm::grBottomEditFinished(int ACol, const QString &Value, bool Ok)
{
    if (!Ok)
        return;
    TReflector *r = CurrentReflector();
    if (!r)
        return;
    Currency value;
    // Text that does not convert to a number leaves the stock as it was.
    if (TextToCurrency(value, Value) != 0)
        return;
    // A stock is a quantity held: a minus typed by mistake is dropped.
    value = value.Raw() < 0 ? -value : value;
    const int p = GetDateIndex(ACol);
    r->SetData(value, p - 1, kStockColumn);
    TKvorHostObject *project = Project();
    // With manual stocks the next opening stock is entered by hand, so evaluating the two periods
    // around the edit is enough: an entry in period 4 evaluates 3 and 4. Otherwise the typed stock
    // is carried forward and the whole family is evaluated up to the end of the range.
    if (ManualStocks()) {
        FGainSt->Evaluate(p - 1, p);
    } else if (TKvorItem *item = r->Item()) {
        if (TKvorObject *family = item->GetFamily())
            family->Evaluate(p - 1, project->GetRange());
    }
    // The sections that read the stock follow, then every window refreshes.
    ItemChanged(r, p - 1, p - 1);
    grBottom->viewport()->update();
    NotifyStockChanged();
}

// Moves the product grid to the first sub-column of its period, since the stock grid can be edited
// in that sub-column alone. From column 4 with sub-column 1 the cursor goes to column 3.
void TIOCustomProductForm::grBottomEnter()
{
    const int col = grItems->Col();
    if (col < grItems->FixedCols())
        return;
    const int start = col - GetSubColumn(col);
    if (start != col)
        grItems->SetCol(start);
}

// Copies one sub-column of the current row over another, from the period under the cursor to the
// end of the range; earlier periods keep their values and later ones are overwritten. The writing
// is finished before any recalculation, which covers the whole family or just follows the changed
// row.
void TIOCustomProductForm::CopySubColumn(int From, int To, bool RecalcFamily)
{
    TReflector *r = CurrentReflector();
    if (!r)
        return;
    const int start = GetDateIndex(grItems->Col());
    const int range = Project()->GetRange();
    for (int t = start; t <= range; ++t) {
        Currency v;
        r->GetData(v, t, From);
        r->SetData(v, t, To);
    }
    if (RecalcFamily)
        ViewLink()->RecalcProject(FamilyNo(), start, range);
    else
        ItemChanged(r, start, range);
}

void TIOCustomProductForm::miToProductionClick()
{
    CopySubColumn(GetFactorColumn(1), 0, true);
}

void TIOCustomProductForm::miToSaleClick()
{
    CopySubColumn(0, GetFactorColumn(1), false);
}

void TIOCustomProductForm::miCanSumClick()
{
    // The new state comes from the flag and not from the menu entry, as Qt toggles a checkable
    // action before it reports the click; setChecked then brings the tick in line with the flag.
    const bool on = !FGainSt->EcoFlagSet(efHASNATDATA);
    miCanSum->setChecked(on);
    FGainSt->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    // Starts at period 0 so that the opening balances are summed anew as well.
    ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
}

void TIOCustomProductForm::miGroupSumClick()
{
    TKvorItem *item = CurrentItem();
    // Also covers having no current row, because IsGroup is false for null; the item can be used
    // freely below.
    if (!IsGroup(item))
        return;
    const bool on = !item->EcoFlagSet(efHASNATDATA);
    miGroupSum->setChecked(on);
    item->SetEcoFlags(TEcoFlags{efHASNATDATA}, on);
    ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
}

void TIOCustomProductForm::miChangeGraphicFactorClick()
{
    // Steps through the sub-columns of a period and returns to the first: with two of them the
    // index goes 0, 1, 0.
    FGRIndex = FGRIndex + 1 >= grItems->HeaderPeriod() ? 0 : FGRIndex + 1;
    grItems->viewport()->update();
    ViewLink()->SelectionChanged();
}

void TIOCustomProductForm::grItemsRowMoved(int FromIndex, int ToIndex)
{
    MoveRowByDragging(FromIndex, ToIndex, TDragRule::LeafAcrossParents, 0);
}

void TIOCustomProductForm::btnShowUnitClick()
{
    FShowUnit = btnShowUnit->isChecked();
    // The cursor is noted before the columns are rebuilt. The column is then shifted for the added
    // or removed unit column, so that the user stays on the same period and sub-column.
    const int row = grItems->Row();
    int col = grItems->Col();
    BeginUpdate();
    try {
        InitColCount();
        col = ShiftColumnsForUnitColumn(grItems, FShowUnit, col);
        SyncBottomGrid();
        if (Project() && Project()->DoGetVarNum() > 0)
            WriteShowUnit();
    } catch (...) {
        EndUpdate();
        throw;
    }
    grItems->SetRow(std::min(row, grItems->RowCount() - 1));
    // The clamp keeps the cursor out of the fixed columns and inside the grid, whatever the
    // rebuilt column count is.
    grItems->SetCol(std::clamp(col, grItems->FixedCols(), grItems->ColCount() - 1));
    EndUpdate();
}
