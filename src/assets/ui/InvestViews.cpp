/*
 * Drives three investment grids (planned acquisitions, unfinished investments at the start, import
 * customs payments) and the sheet export that the first two share. In those two, the rows are
 * reflectors wrapped around funds items. A row that stands for a single asset looks up the
 * investment item behind it, then reads and writes money through it, scaling on the way. Their
 * forms build the rows by walking the funds tree and leave the in-service date to a drop-down
 * overlay, which calls back into the form so that a new date is stored and the project
 * recalculated. Periods count from 1, and a date of 0 means none is set.
 */
#include "assets/ui/InvestViews.h"

#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "core/ExportInfos.h"
#include "core/ExportManagers.h"
#include "core/OfficeConsts.h"
#include "core/ExportReflectors.h"
#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "core/PrivateMessages.h"
#include "assets/ui/OPFSaleViews.h"
#include "views/GraphicReflectors.h"
#include "core/ViewKinds.h"
#include "partners/OPFSupplierItems.h"
#include "economics/CustomerItems.h"
#include "views/GridClipboards.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A null item gives false, not true, so callers that need an item must test for it separately.
bool IsGroupOrTotal(TKvorItem *Item)
{
    return Item && (Item->FlagSet(kFundsGroupRow) || Item->FlagSet(kFundsSystem));
}

// Works only for rows whose item is a TNewFundsItem; any other class trips the assertion. Callers
// treat a null result as a row without an investment.
TCustomInvestItem *InvestOf(TKvorItem *Item)
{
    auto *funds = dynamic_cast<TNewFundsItem *>(Item);
    KVOR_ASSERT(funds, "TInvestReflector.GetItem");
    return funds->InvestSt();
}

// Periods count from 1, so 0, the mark for no date, gives an empty caption, as does a missing
// object.
QString DateCaption(TKvorObject *Object, int IDate)
{
    if (!Object || IDate <= 0)
        return QString();
    return GetPeriodCaption(Object->GetTimeType(), false, Object->GetDate(IDate));
}

void PaintDate(TReflector *R, QPainter *Canvas, const QRect &Rect, int IDate)
{
    const QString text = DateCaption(R->Item(), IDate);
    if (Canvas && !text.isEmpty())
        R->DrawCellText(Canvas, text, kDrawSingleLine | kDrawVCenter, Rect);
}

// The order is fixed by the sub-column numbers: title 0 goes with the data that ConvertIndex maps
// to 50, title 1 with 51. Grid headings, chart series and export all pick titles by that position,
// so reordering them would mislabel the amounts.
QStringList InvestTitles()
{
    return {u"Затраты на приобретение"_s, u"Прочие затраты, увеличивающие стоимость"_s};
}

} // namespace

// ---- rows ------------------------------------------------------------------------------------------

bool TInvestReflector::NeedsInvest()
{
    // Groups and totals have no single investment behind them; GetData reads their amounts from
    // the funds item itself.
    TKvorItem *item = TPlanEcoReflector::GetItem();
    return item && !IsGroupOrTotal(item);
}

TCustomInvestItem *TInvestReflector::InvestSt()
{
    // The lookup is made on first use and then remembered. FLooked is a separate flag so that a
    // null result counts as an answer too and is not searched for again on every cell. Groups and
    // totals never set it and always get the initial FInvestSt.
    if (!FLooked && NeedsInvest()) {
        FInvestSt = InvestOf(TPlanEcoReflector::GetItem());
        FLooked = true;
    }
    return FInvestSt;
}

int TInvestReflector::IDate()
{
    // A result of 0 means either that no date is set or that the row has no investment; callers
    // that must tell these apart ask InvestSt.
    TCustomInvestItem *invest = InvestSt();
    return invest ? invest->GetIDate() : 0;
}

void TInvestReflector::SetIDate(int Value)
{
    if (TCustomInvestItem *invest = InvestSt())
        invest->SetIDate(Value);
}

// Turns a grid sub-column into the data index of the item: 0 becomes 50 and 1 becomes 51. Any
// other value passes through, so a caller may also give a data index directly, as the footer does
// with 14, and converting twice does no harm.
int TInvestReflector::ConvertIndex(int J)
{
    switch (J) {
    case 0: return 50;
    case 1: return 51;
    default: return J;
    }
}

void TInvestReflector::GetData(Currency &AData, int I, int J)
{
    // The investment is preferred because it holds the costs of an asset row; the row's own item
    // serves groups and totals, which have none.
    TKvorItem *source = InvestSt();
    if (!source)
        source = GetItem();
    // The output is overwritten even when there is nothing to read, so an amount left in the
    // caller's variable is not taken for this cell's.
    if (!source) {
        AData = Currency();
        return;
    }
    Currency value;
    source->GetData(value, I, ConvertIndex(J));
    // The grid works in scaled money and the items in unscaled; SetData does the reverse before
    // storing, and both must use the same data type to agree.
    AData = ScaledMoney(value, dtCost);
}

void TInvestReflector::SetData(Currency AData, int I, int J)
{
    // Only an investment is written to. Unlike GetData there is no fallback to the funds item, so
    // a value sent to a group or total row is dropped without notice.
    if (TCustomInvestItem *invest = InvestSt())
        invest->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, ConvertIndex(J));
}

void TInvestReflector::ClearData(int J, int FromIndex, int ToIndex)
{
    // The index range is handed on as it is; only the sub-column needs converting.
    if (TCustomInvestItem *invest = InvestSt())
        invest->ClearData(ConvertIndex(J), FromIndex, ToIndex);
}

// Typing needs a plain asset row with an investment, and a period no later than the in-service
// date. With the date in period 5, periods 1 to 5 take values and 6 does not; with the date at 0
// there is no limit. Planned investments must also have exactly one supplier, so an empty supplier
// list blocks typing just as several suppliers do.
bool TInvestReflector::GetCanEdit(int I, int)
{
    TKvorItem *item = GetItem();
    TCustomInvestItem *invest = InvestSt();
    if (!item || IsGroupOrTotal(item) || !invest)
        return false;
    const int date = invest->GetIDate();
    if (date != 0 && I > date)
        return false;
    // With several suppliers the costs come from the suppliers' window.
    if (auto *planned = dynamic_cast<TNewInvestItem *>(invest))
        return planned->Suppliers() && planned->Suppliers()->GetCount() == 1;
    // Other kinds of investment are not asked for suppliers, so the tests above decide alone.
    return true;
}

bool TInvestReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    return item && item->FlagSet(kFundsGroupRow);
}

int TInvestReflector::GetLevel()
{
    return IsGroupOrTotal(GetItem()) ? 0 : 1;
}

// The answer is written straight into the local flag through TInfoDst. It starts as false and the
// query is skipped for an item without children, so such rows never show as expandable.
bool TInvestReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    bool has = false;
    if (item && item->GetCount() > 0)
        item->GetInfo(TInfoDst(&has), 312, 0, 0);
    return has;
}

void TInvestReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    // Index -2 stands for the date column, which the base class does not draw here. Everything
    // else, including -1 for the name, goes on to the base.
    if (I == -2) {
        PaintDate(this, Canvas, Rect, IDate());
        return;
    }
    TPlanEcoReflector::Paint(Canvas, Rect, I, J);
}

TCustomInvestItem *TOldInvestReflector::InvestSt()
{
    // Opening investments belong to items with group number 0, the same test that TIOOldInvestForm
    // uses when it lists rows. As in the planned rows, the result is remembered once looked up,
    // even if it is null.
    TKvorItem *item = GetItem();
    if (!FLooked && item && item->GetGroupNo() == 0 && !item->FlagSet(kFundsGroupRow)) {
        FInvestSt = InvestOf(item);
        FLooked = true;
    }
    return FInvestSt;
}

int TOldInvestReflector::IDate()
{
    TCustomInvestItem *invest = InvestSt();
    return invest ? invest->GetIDate() : 0;
}

void TOldInvestReflector::SetIDate(int Value)
{
    if (TCustomInvestItem *invest = InvestSt())
        invest->SetIDate(Value);
}

void TOldInvestReflector::GetData(Currency &AData, int I, int J)
{
    // The same fallback as for planned rows: the investment if there is one, else the row's own
    // item. Without either, the amount keeps its default value and is still handed back.
    TKvorItem *source = InvestSt();
    if (!source)
        source = GetItem();
    Currency value;
    if (source)
        source->GetData(value, I, ConvertIndex(J));
    AData = ScaledMoney(value, dtCost);
}

void TOldInvestReflector::SetData(Currency AData, int I, int J)
{
    if (TCustomInvestItem *invest = InvestSt())
        invest->SetData(UnscaleMoneyValue(AData, dtCost, GetScaleValue()), I, ConvertIndex(J));
}

bool TOldInvestReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    // A row without an item is closed to editing as well, as is any item outside group number 0.
    return !item || item->GetGroupNo() != 0;
}

bool TOldInvestReflector::GetCanEdit(int I, int J)
{
    // The cost at the start is the asset's to allow (an acquisition's
    // investment row takes only its purchases typed); it is written into the
    // investment row, so a row without one takes nothing.
    return InvestSt() && TReflector::GetCanEdit(I, J);
}

int TOldInvestReflector::GetLevel()
{
    // Only the rows that can carry an investment are indented; groups, other items and empty rows
    // stay at level 0. ExportRow turns this level into leading spaces.
    TKvorItem *item = GetItem();
    return item && item->GetGroupNo() == 0 && !item->FlagSet(kFundsGroupRow) ? 1 : 0;
}

bool TOldInvestReflector::CanBeExpanded()
{
    // Works like the planned rows' version but puts query 311 to the item, so the two grids can
    // give different answers for the same item.
    TKvorItem *item = GetItem();
    bool has = false;
    if (item && item->GetCount() > 0)
        item->GetInfo(TInfoDst(&has), 311, 0, 0);
    return has;
}

TColor TOldInvestReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    return item && item->FlagSet(kFundsGroupRow) ? clTeal : TReflector::GetColors(I, J);
}

void TOldInvestReflector::Paint(QPainter *Canvas, const QRect &Rect, int I, int J)
{
    // The date cell of a group row is left blank, and the return keeps the base class from
    // painting something else there.
    if (I == -2) {
        TKvorItem *item = GetItem();
        if (item && !item->FlagSet(kFundsGroupRow))
            PaintDate(this, Canvas, Rect, IDate());
        return;
    }
    TReflector::Paint(Canvas, Rect, I, J);
}

// ---- the date list -----------------------------------------------------------------------------------

TDateListOverlay::TDateListOverlay(QWidget *Grid, std::function<void(int)> Apply)
    : QObject(Grid), FGrid(Grid), FApply(std::move(Apply))
{
    // The overlay and its combo box are both children of the grid, so Qt destroys them together
    // with it and nothing here deletes them. The filter installed below is what closes the list,
    // since it watches the combo for keys and loss of focus.
    FCombo = new QComboBox(Grid);
    FCombo->setObjectName(u"cbDate"_s);
    FCombo->setMaxVisibleItems(5);
    FCombo->hide();
    FCombo->installEventFilter(this);
}

void TDateListOverlay::Fill(TKvorObject *Project)
{
    FCombo->clear();
    // The blank first entry makes the list position equal to the period number: entry 3 is period
    // 3, and entry 0 means no date. Open and the callback both rely on this and do no conversion.
    FCombo->addItem(QString());
    if (Project)
        for (int i = 1; i <= Project->GetRange(); ++i)
            FCombo->addItem(DateCaption(Project, i));
}

void TDateListOverlay::Open(const QRect &Rect, int Index)
{
    FCombo->setGeometry(Rect);
    // A stored date beyond the list falls on its last entry: with 12 periods there are 13 entries,
    // so 15 becomes 12. The clamp needs at least one entry, so Fill must have run before the first
    // Open.
    FCombo->setCurrentIndex(std::clamp(Index, 0, FCombo->count() - 1));
    // The start is read back after clamping, so that opening and leaving the list without a choice
    // counts as no change.
    FStart = FCombo->currentIndex();
    FApplyOnExit = true;
    FCombo->show();
    FCombo->raise();
    FCombo->setFocus(Qt::OtherFocusReason);
}

void TDateListOverlay::Hide()
{
    // Cleared before hiding, so that a loss of focus caused by the hiding itself cannot apply the
    // choice.
    FApplyOnExit = false;
    FCombo->hide();
}

// Closes the list and applies the choice if it differs from the one shown on opening. The
// visibility test makes a second call harmless, which matters because moving the focus or hiding
// can lead back here.
void TDateListOverlay::Leave()
{
    if (!FCombo->isVisible())
        return;
    // The decision and the index are taken before the list is hidden. The callback comes last,
    // when the overlay is already back at rest, because it may start a recalculation or cause
    // further focus changes.
    const bool apply = FApplyOnExit && FCombo->currentIndex() != FStart;
    const int index = FCombo->currentIndex();
    FApplyOnExit = false;
    FCombo->hide();
    FGrid->update();
    if (apply && FApply)
        FApply(index);
}

// Keys do not close the list themselves: they move the focus to the grid, and the FocusOut that
// follows runs Leave. All ways of leaving thus share one path, and FApplyOnExit alone tells
// whether the choice counts.
bool TDateListOverlay::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FCombo) {
        if (Event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(Event);
            // The flag must go down before the focus moves, since the move may run Leave at once.
            // Returning true keeps the key from also acting on the combo box.
            if (key->key() == Qt::Key_Escape) {
                FApplyOnExit = false;
                FGrid->setFocus(Qt::OtherFocusReason);
                return true;
            }
            // The flag stays up here, so Leave applies the entry if it has changed.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                FGrid->setFocus(Qt::OtherFocusReason);
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent *>(Event)->reason() != Qt::PopupFocusReason && !FCombo->view()->isVisible()) {
            // Its own drop-down list takes the focus for a while, opened by
            // a key or by a click on the list's button: that is no leaving.
            Leave();
        }
    }
    return QObject::eventFilter(Watched, Event);
}

// ---- planned acquisitions ----------------------------------------------------------------------------

TInvestForm::TInvestForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Планирование приобретения основных средств и НА"_s, 2, 1)
{
    // The two fixed columns are the name and the in-service date, and the footer row holds the
    // grand total. The painting methods depend on this layout: fixed column 1 is taken to be the
    // date.
    grItems->SetFixedCols(2);
    grItems->SetFooterRowCount(1);
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    grItems->OnRowMoved = [this](TQivCustomGrid *S, int F, int T) { RunCommand([&] { grItemsRowMoved(S, F, T); }); };
    SetTestString(u"Прочие затраты, "_s);
    miDate = AddMenuAction(u"Дата ввода в действие"_s, QKeySequence(Qt::CTRL | Qt::Key_Return), [this] { miDateClick(); });
    miRename = AddMenuAction(u"Изменение характеристик ..."_s, QKeySequence(Qt::CTRL | Qt::Key_E),
                             [this] { RenameCurrentItem(); });
    miInsert = AddMenuAction(u"Добавление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { InsertInvestRow(false); });
    miDelete = AddMenuAction(u"Удаление статьи ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { DeleteCurrentItem(); });
    miGroupInsert = AddMenuAction(u"Добавление группы ..."_s, QKeySequence(), [this] { InsertInvestRow(true); });
    PopupMenu->addSeparator();
    sbSuppliers = new QToolButton(pnButtons);
    sbSuppliers->setObjectName(u"sbSuppliers"_s);
    sbSuppliers->setToolTip(u"Приобретение ОС у поставщиков"_s);
    sbSuppliers->setAutoRaise(true);
    sbSuppliers->setFixedSize(28, 28);
    if (QLayout *layout = pnButtons->layout())
        layout->addWidget(sbSuppliers);
    connect(sbSuppliers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbSuppliersClick(); }); });
    // The overlay passes a list position, which ApplyDate can use directly as a period number. The
    // callback goes through RunCommand like the other commands of the form.
    cbDate = new TDateListOverlay(grItems, [this](int Index) { RunCommand([&] { ApplyDate(Index); }); });
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    // Handlers already connected to this action are removed first; otherwise one trigger would
    // step the chart index twice.
    disconnect(miChangeGraphicIndex, &QAction::triggered, nullptr, nullptr);
    connect(miChangeGraphicIndex, &QAction::triggered, this,
            [this] { RunCommand([this] { miChangeGraphicFactorClick(); }); });
}

TInvestForm::~TInvestForm() = default;

void TInvestForm::FormCreate()
{
    SetFamilyNo(kInvestFamilyNo);
    TIOPlanEcoForm::FormCreate();
    SetExpandable(true);
    // These commands are not offered in this grid. They are disabled as well as hidden, and the
    // null test allows for actions that were never created.
    for (QAction *a : {miCopyStr, miCopyPeriod, miDelPeriod, miChangeActiveFactor, miChangeGraphicIndex,
                       miGraphicDivider}) {
        if (!a)
            continue;
        a->setVisible(false);
        a->setEnabled(false);
    }
    miDelStr->setText(u"Удаление данных по статье"_s);
    miDelStr->setToolTip(u"Удаление всех данных по объекту инвестирования"_s);
    // The list needs the project's periods, so it is filled here and not in the constructor.
    cbDate->Fill(Project());
    TKvorHostObject *project = Project();
    // InitFooter enables the button only while it is visible, so hiding it here keeps it off for
    // projects of this type.
    if (project && project->GetEntType() == etOTHER) {
        sbSuppliers->setVisible(false);
        sbSuppliers->setEnabled(false);
    }
}

void TInvestForm::AfterConstruction()
{
    TIOPlanEcoForm::AfterConstruction();
    InitFooter();
    CheckMenus(grItems->Col(), grItems->Row());
}

// Two roots are needed. The investment group backs the footer total, while the funds group is the
// top of the tree from which the rows are listed. Both must exist in the project, or the assertion
// fails.
void TInvestForm::CreateRootReflector()
{
    SetFamilyNo(kInvestFamilyNo);
    TKvorHostObject *project = Project();
    auto *root = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kInvestFamilyNo, kInvestGroup, 0)) : nullptr;
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kFundsFamilyNo, kFundsGroup, 0)) : nullptr;
    KVOR_ASSERT(root && FRootSt, "TInvestForm.CreateRootReflector");
    // The footer reflector is made once and kept if this method runs again.
    if (!FRootReflector)
        FRootReflector = new TInvestReflector(root, this);
}

void TInvestForm::UpdateItemList()
{
    KVOR_ASSERT(FRootSt, "TInvestForm.UpdateItemList");
    // The list is cleared and rebuilt in one RunInUpdate step. Reflectors fetched earlier must not
    // be used after this; fetch them again by row.
    RunInUpdate([this] {
        ClearReflectors();
        ItemsToList(FRootSt, 0);
    });
}

// Walks the tree depth first, so each row is followed by its own children. An item that is skipped
// takes its whole branch with it, because the recursion starts only from rows that were added.
void TInvestForm::ItemsToList(TKvorItem *AItem, quint32 ExclueFlags)
{
    const bool report = ViewLink() && ViewLink()->UserReportMode();
    for (int i = 0; i < AItem->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(i));
        if (!child || child->GetDeleted() || child->FlagSet(ExclueFlags))
            continue;
        // Group rows are let through whatever their number; plain items must belong to the
        // investment group, which keeps assets of other kinds out of this grid.
        if (!child->FlagSet(kFundsGroupRow) && child->GetGroupNo() != kInvestGroup)
            continue;
        const int index = AddItem(child);
        TReflector *r = Reflectors(index);
        // In report mode every branch is opened. Otherwise the row must be expandable and marked
        // as expanded for this view type, so the state is kept per view. The row has to be added
        // first, since its reflector is the one that answers CanBeExpanded.
        if (report || (r && r->CanBeExpanded() && child->GetExpandedIn(ViewType())))
            ItemsToList(child, ExclueFlags);
    }
}

int TInvestForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TInvestForm.AddItem");
    return AddReflector(new TInvestReflector(AItem, this));
}

void TInvestForm::InitFooter()
{
    if (!sbSuppliers)
        return;
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    // The suppliers' window belongs to a single asset, so the button is off on groups and on rows
    // without an item.
    sbSuppliers->setEnabled(sbSuppliers->isVisible() && item && !item->FlagSet(kFundsGroupRow));
}

void TInvestForm::GetFixedRowCaption(int AIndex, QString &S)
{
    // An index outside the list gives an empty caption, as QStringList::value returns a default
    // string.
    S = InvestTitles().value(AIndex);
}

TReflector *TInvestForm::GetFooterReflectors(int AIndex)
{
    KVOR_ASSERT(AIndex < grItems->FooterRowCount(), "TInvestForm.GetFooterReflectors");
    return FRootReflector;
}

int TInvestForm::CalcFirstColWidth()
{
    const int m = grItems->Margins();
    // The date column is sized from a sample caption with a long month name, not from the dates
    // present, so it does not change as dates are set.
    grItems->SetColWidths(1, TextWidth(grItems->font(), u" сентябрь 2000 г. "_s) + 2 * m);
    int width = TIOPlanEcoForm::CalcFirstColWidth();
    // The footer name is drawn in the first column too, so the column is widened to hold it, with
    // 16 pixels to spare.
    if (FRootReflector)
        width = std::max(width, TextWidth(grItems->font(), FRootReflector->GetName()) + 2 * m + 16);
    return width;
}

void TInvestForm::CalcFixedRowHeights()
{
    grItems->SetRowHeights(0, 3 * QFontMetrics(grItems->font()).height() + grItems->Margins());
    FitCaptionHeight(-1, 1, u"Дата ввода в действие"_s);
}

int TInvestForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *project = Project();
    // The argument is ignored: recalculation always runs to the last period of the project, or
    // stops at 0 when there is none.
    return project ? project->GetRange() : 0;
}

void TInvestForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (ACol == 1) {
        if (QPainter *canvas = GridCanvas())
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, u"Дата ввода в действие"_s);
        return;
    }
    TIOPlanEcoForm::DrawFixedColText(ACol, ARow, ARect);
}

void TInvestForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = grItems->Margins();
    // Fixed columns are addressed by negative indexes: column 0 becomes -1, the name, and column 1
    // becomes -2, the date that TInvestReflector::Paint handles itself.
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), ACol == 0 ? -1 : -2, 0);
}

void TInvestForm::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    KVOR_ASSERT(FRootReflector, "TInvestForm.DrawFooter");
    if (!canvas)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol == 0)
        FRootReflector->Paint(canvas, rect, -1, 0);
    else if (ACol >= grItems->FixedCols() && GetSubColumn(ACol) == 0)
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), 14);
}

void TInvestForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    // Until this class has added its own menu actions there is nothing more to set.
    if (!miDate)
        return;
    if (IsReadOnly()) {
        for (QAction *a : {miRename, miInsert, miGroupInsert, miDelete, miDelStr, miDate})
            a->setEnabled(false);
        return;
    }
    auto *r = dynamic_cast<TInvestReflector *>(RowReflector(ARow));
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // Period 1 is tested because a date in any period still allows it. The question is thus
    // whether the row takes values at all, and miDelStrClick repeats the same test before
    // clearing.
    miDelStr->setEnabled(r->GetCanEdit(1, 0));
    TCustomInvestItem *invest = item->FlagSet(kFundsGroupRow) ? nullptr : r->InvestSt();
    const int range = Project() ? Project()->GetRange() : 0;
    // A date can be set only on a fixed asset whose amounts under index 15 add up to something
    // other than zero over the whole project.
    miDate->setEnabled(invest && item->FlagSet(kFundsFixedAsset) && !invest->GetSumValue(15, 1, range).IsZero());
    // Normally a row can go if it has no children and is not the last one in the grid. For a
    // fixed-asset group the item's own answer replaces that result altogether.
    bool canDelete = ReflexCount() >= 2 && item->GetCount() == 0;
    if (item->FlagSet(kFundsGroupRow) && item->FlagSet(kFundsFixedAsset))
        canDelete = item->GetCanBeDeleted();
    miDelete->setEnabled(canDelete);
}

void TInvestForm::GoToEditCell(int ACol, int ARow)
{
    TIOPlanEcoForm::GoToEditCell(ACol, ARow);
    CheckMenus(grItems->Col(), grItems->Row());
}

void TInvestForm::miDateClick()
{
    // The menu state is brought up to date first, because the test below uses the enabled action
    // as the permission to open the list. The rules for setting a date are then kept in CheckMenus
    // alone.
    CheckMenus(grItems->Col(), grItems->Row());
    auto *r = dynamic_cast<TInvestReflector *>(RowReflector(grItems->Row()));
    if (!r || !miDate->isEnabled())
        return;
    const QRect cell = grItems->CellRect(1, grItems->Row());
    cbDate->Open(cell, r->IDate());
}

void TInvestForm::ApplyDate(int Index)
{
    auto *r = dynamic_cast<TInvestReflector *>(RowReflector(grItems->Row()));
    TKvorHostObject *project = Project();
    if (!r || !project)
        return;
    // The row evaluates itself when its date changes, which clears its
    // modified mark: the date it keeps tells whether the variant must follow.
    const int before = r->IDate();
    // The index is already a period number; 0 takes the date away.
    r->SetIDate(Index);
    if (r->InvestSt() && (r->IDate() != before || r->InvestSt()->GetModified()))
        ViewLink()->RecalcProject(kInvestFamilyNo, 1, project->GetRange());
    grItems->viewport()->update();
}

void TInvestForm::miDelStrClick()
{
    auto *r = dynamic_cast<TInvestReflector *>(RowReflector(grItems->Row()));
    KVOR_ASSERT(r, "TInvestForm.miDelStrClick");
    TKvorHostObject *project = Project();
    if (!project || !r->GetCanEdit(1, 0))
        return;
    // Both cost columns are emptied over all periods before the date is removed, so the row is
    // left without amounts and without a date.
    r->ClearData(0, 1, project->GetRange());
    r->ClearData(1, 1, project->GetRange());
    r->SetIDate(0);
    if (r->InvestSt() && r->InvestSt()->GetModified())
        ViewLink()->RecalcProject(kInvestFamilyNo, 1, project->GetRange());
}

void TInvestForm::InsertInvestRow(bool AGroup)
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    TFundsInsertRule rule;
    // Plain rows get the group number by which ItemsToList picks its rows, so the new row appears
    // in this grid. Groups get -1, as they are listed by their flag.
    rule.ItemGroup = AGroup ? -1 : kInvestGroup;
    rule.ClassName = u"TNewFundsItem"_s;
    rule.RestoreTakesOptions = true;
    TKvorItem *target = nullptr;
    TKvorItem *item = InsertFundsRow(r->Item(), AGroup, rule, target);
    // Nothing was inserted, so the project is not marked as changed and the other views are not
    // told.
    if (!item)
        return;
    TKvorHostObject *project = Project();
    // Land also bears on the land tax, so that family is recalculated over all periods. A group of
    // land has no amounts of its own to tax and is left out.
    if (item->FlagSet(kFundsLand) && !item->FlagSet(kFundsGroupRow) && project)
        ViewLink()->RecalcProject(LandTaxFamilyNo(item), 1, project->GetRange());
    if (project)
        project->DoSetDirty(true);
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    ShowInsertedRow(target, item);
}

void TInvestForm::RenameCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    RenameFundsRow(ViewLink(), r->Item(), kFundsFamilyNo);
}

void TInvestForm::DeleteCurrentItem()
{
    auto *r = dynamic_cast<TInvestReflector *>(RowReflector(grItems->Row()));
    if (!r || IsReadOnly())
        return;
    TKvorItem *item = r->Item();
    KVOR_ASSERT(item, "DeleteCurrentItem");
    const QString name = r->GetName();
    // Groups are deleted from the bottom up: one that still has children is refused with a warning
    // before any question is asked.
    if (item->GetCount() > 0) {
        ShowWarningFmt(u"Для удаления группы \"%s\" сначала должны быть удалены все ее подстатьи!"_s, {name});
        return;
    }
    if (ConfirmYesNoFmt(u"Удалить статью \"%s\" ?"_s, {item->GetName()}) != mrYes)
        return;
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project, "DeleteCurrentItem");
    TCustomInvestItem *invest = item->FlagSet(kFundsGroupRow) ? nullptr : r->InvestSt();
    // Windows opened on this investment are closed first, while the object they show is still
    // intact.
    if (invest)
        ViewLink()->DeleteZoomViews(invest, 0);
    // The funds item and its investment are marked together, before the change is announced, so
    // that whatever reacts to it already finds both gone.
    item->SetDeleted(true);
    if (invest)
        invest->SetDeleted(true);
    ItemChanged(r, 1, project->GetRange());
    UpdateViewsWithItem(item);
    // Only items created by the user are freed; the others stay in the tree, and their mark makes
    // ItemsToList skip them. This must come after the calls that still take the item, and neither
    // the item nor its reflector may be used below.
    if (item->IsUserItem())
        delete item;
    ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

void TInvestForm::grItemsRowMoved(TQivCustomGrid *, int FromIndex, int ToIndex)
{
    TReflector *from = RowReflector(FromIndex);
    TReflector *to = RowReflector(ToIndex);
    // Both rows must agree to the move, and it stays within one parent, so dragging changes the
    // order but never the group an item belongs to.
    if (from && to && FundsRowsMayMove(from->Item(), to->Item()))
        MoveRowByDragging(FromIndex, ToIndex, TDragRule::WithinParent, 1);
}

void TInvestForm::sbSuppliersClick()
{
    auto *r = dynamic_cast<TInvestReflector *>(RowReflector(grItems->Row()));
    KVOR_ASSERT(r, "TInvestForm.sbSuppliersClick");
    // The pointer is first cast to TKvorObject and only then to an integer. The receiver must cast
    // back to that same type, since a base class pointer may differ from the derived one in its
    // address.
    if (TCustomInvestItem *invest = r->InvestSt())
        ViewLink()->Perform(VmOpenZoomView, VkOPFSupplier, reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(invest)));
}

void TInvestForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EIOnGetSubNames = [](TExportMaster *) { return InvestTitles(); };
    Info.EIOnGetFixedNames = [](TExportMaster *) {
        return QStringList{u"Наименование показателя"_s, u"Дата ввода в действие"_s};
    };
    Info.EIBreakAfter = 20;
    // The callback holds a pointer to this form, so the form must outlive the export that uses it.
    // The total comes from index 14, as in the footer on screen.
    Info.EIOnFillFooter = [this](TExportMaster *Master) {
        ExportFooterValues(Master, FRootReflector, LookUpStartIndex(), LookUpStopIndex(), 14);
    };
}

void TInvestForm::ExportRow(TReflector *Source, TExportReflector *Target)
{
    TIOPlanEcoForm::ExportRow(Source, Target);
    // Name slot 1 is the second fixed column, the in-service date; it stays empty for a row
    // without one.
    if (auto *r = dynamic_cast<TInvestReflector *>(Source); r && Target)
        Target->SetNames(1, DateCaption(r->Item(), r->IDate()));
}

bool TInvestForm::IsTotalReflector(TReflector *R)
{
    // Besides the footer, system items in the list count as totals.
    return R && (R == FRootReflector || (R->Item() && R->Item()->FlagSet(kFundsSystem)));
}

int TInvestForm::GetGraphicColumn(TReflector *R, int, bool)
{
    // A total has no split into the two costs, so the first chart shows its index 14. For other
    // rows the chart number is converted like a sub-column: 0 gives 50 and 1 gives 51.
    if (GraphicIndex() == 0 && IsTotalReflector(R))
        return 14;
    return R ? R->ConvertIndex(GraphicIndex()) : GraphicIndex();
}

int TInvestForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TInvestForm.GetGraphicReflectors");
    TKvorHostObject *project = Project();
    // The series read what the grid shows: an acquisition's costs are its investment's.
    const auto asShown = [](TGraphicReflector *Sender, int I, int J, Currency &AData) {
        if (TReflector *r = Sender->Reflect())
            r->GetData(AData, I, J);
    };
    int result = 0;
    // When the chart index equals the number of sub-columns, the chart compares the costs of one
    // row, with a series for each cost. For lower indexes the base class builds the list for the
    // chosen cost.
    if (GraphicIndex() == grItems->HeaderPeriod()) {
        AList->ParentViewType = ViewType();
        TReflector *r = FirstMarkedReflector(this);
        // Without a marked row there is nothing to draw, and the list is left without series.
        if (!r || !r->Item())
            return 0;
        const bool total = IsTotalReflector(r);
        const QStringList titles = InvestTitles();
        // An asset row gives two series, one for each title; a total gives a single one under its
        // own name.
        for (int s = 0; s < (total ? 1 : 2); ++s) {
            TGraphicReflector *g = AList->AddGraphicReflector();
            g->SetItem(r->Item());
            g->SetReflect(r);
            g->SetAlias(total ? r->GetName() : titles.value(s));
            g->SetGraphOwnIndex(s);
            g->SetGraphDataType(dtCost);
            // The index is stored already converted. If it passes through ConvertIndex again in
            // GetData, 50, 51 and 14 come out unchanged.
            g->SetSelectionIndex(total ? 14 : r->ConvertIndex(s));
        }
        AList->RangeType = rtInput;
        AList->SetStateIs(gsMoneyType, true);
        AList->SubColumn = qint16(GraphicIndex());
        AList->SetMainName(total ? QString() : r->Item()->GetName());
        InitGraphList(AList);
        result = AList->Count();
    } else {
        result = TIOPlanEcoForm::GetGraphicReflectors(AList);
        // A chart of the total alone gets no main title, because the title of the first cost would
        // describe only part of the sum.
        const bool totalOnly =
            AList->Count() == 1 && GraphicIndex() == 0 && IsTotalReflector(AList->Items(0)->Reflect());
        AList->SetMainName(totalOnly ? QString() : InvestTitles().value(GraphicIndex()));
    }
    // Set for both branches, so series made by the base class read through the reflector as well
    // and match the grid.
    for (int k = 0; k < AList->Count(); ++k)
        AList->Items(k)->OnGetData = asShown;
    AList->SetYUnits(project ? project->DoGetScaledCurrencyName().toLower() : QString());
    return result;
}

void TInvestForm::miChangeGraphicFactorClick()
{
    int next = NextChartIndex(GraphicIndex(), grItems->HeaderPeriod(), GetMarkedRowCount());
    SetGraphicIndexUnconditionally(this, next);
}

// ---- unfinished investments at the start ---------------------------------------------------------------

TIOOldInvestForm::TIOOldInvestForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOFundsForm(AViewLink, AViewType, u" Незавершенные капвложения на начало планирования"_s)
{
    grItems->SetHeaderHeight(27);
    miInsert->setText(u"Добавление статьи ОС ..."_s);
    cbDate = new TDateListOverlay(grItems, [this](int Index) { RunCommand([&] { ApplyDate(Index); }); });
    // Two filters are needed because Qt delivers keys to the grid itself but mouse events to its
    // viewport.
    grItems->installEventFilter(this);
    grItems->viewport()->installEventFilter(this);
}

void TIOOldInvestForm::FormCreate()
{
    TIOFundsForm::FormCreate();
    cbDate->Fill(Project());
}

void TIOOldInvestForm::CreateRootReflector()
{
    SetFamilyNo(kInvestFamilyNo);
    TKvorHostObject *project = Project();
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kFundsFamilyNo, kFundsGroup, 0)) : nullptr;
    KVOR_ASSERT(FRootSt, "TIOOldInvestForm.CreateRootReflector");
}

int TIOOldInvestForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOOldInvestForm.AddItem");
    return AddReflector(new TOldInvestReflector(AItem, this));
}

void TIOOldInvestForm::ListRows()
{
    KVOR_ASSERT(FRootSt, "TIOOldInvestForm.ItemsToList");
    ListChildren(FRootSt);
}

// Lists fixed assets only: groups by their flag and plain items by group number 0, the ones for
// which TOldInvestReflector finds an investment. A skipped item takes its whole branch with it.
void TIOOldInvestForm::ListChildren(TKvorItem *Item)
{
    const bool report = ViewLink() && ViewLink()->UserReportMode();
    for (int i = 0; i < Item->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Item->GetItems(i));
        if (!child || child->GetDeleted() || !child->FlagSet(kFundsFixedAsset))
            continue;
        if (!child->FlagSet(kFundsGroupRow) && child->GetGroupNo() != 0)
            continue;
        const int index = AddItem(child);
        TReflector *r = Reflectors(index);
        if (report || (r && r->CanBeExpanded() && child->GetExpandedIn(ViewType())))
            ListChildren(child);
    }
}

void TIOOldInvestForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // The date is chosen in its list, never typed.
    CanEdit = !IsReadOnly() && r && ACol != grItems->FixedCols() && r->GetCanEdit(0, GetSubColumn(ACol));
}

void TIOOldInvestForm::OpenDateList(int ARow)
{
    auto *r = dynamic_cast<TOldInvestReflector *>(RowReflector(ARow));
    if (IsReadOnly() || !r || !r->InvestSt())
        return;
    // A date makes sense only with an opening cost, so a row with a zero cost does not open the
    // list.
    Currency cost;
    r->GetData(cost, 0, 1);
    if (cost.IsZero())
        return;
    // The row is remembered because the user may leave the list by going to another row; ApplyDate
    // must still write to this one.
    FDateRow = ARow;
    cbDate->Open(grItems->CellRect(grItems->FixedCols(), ARow), r->IDate());
}

bool TIOOldInvestForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // F2, Enter or a double click on a date cell opens the list.
    if (Watched == grItems && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const bool open = key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only the plain key on the date column is taken, so shortcuts with modifiers and keys in
        // the cost column still reach the grid. Returning true stops the grid from opening its own
        // editor.
        if (open && key->modifiers() == Qt::NoModifier && grItems->Col() == grItems->FixedCols()) {
            RunCommand([&] { OpenDateList(grItems->Row()); });
            return true;
        }
    } else if (Watched == grItems->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        // The test uses the grid's current cell and not the mouse position, so it relies on the
        // click having made that cell current.
        const int col = grItems->Col();
        if (col == grItems->FixedCols()) {
            RunCommand([&] { OpenDateList(grItems->Row()); });
            return true;
        }
    }
    return TIOFundsForm::eventFilter(Watched, Event);
}

void TIOOldInvestForm::ApplyDate(int Index)
{
    // Closing the window can take the focus from an open list, which ends in this callback; no
    // recalculation may start at that point.
    if (StateSet({vsCLOSING}))
        return;
    auto *r = dynamic_cast<TOldInvestReflector *>(RowReflector(FDateRow));
    TKvorHostObject *project = Project();
    if (!r || !project)
        return;
    r->SetIDate(Index);
    // The in-service period moves values in every later period.
    ViewLink()->RecalcProject(kInvestFamilyNo, 1, project->GetRange());
    grItems->viewport()->update();
}

// Builds plain text with tabs between cells and line breaks between rows, the form spreadsheets
// accept. A row selected over name, date and cost becomes those three separated by two tabs. Cells
// with nothing to show are added as empty strings, so that the columns stay aligned.
void TIOOldInvestForm::CopySelection(QObject *)
{
    const TGridRect sel = grItems->Selection();
    QStringList lines;
    for (int row = sel.Top; row <= sel.Bottom; ++row) {
        auto *r = dynamic_cast<TOldInvestReflector *>(RowReflector(row));
        QStringList cells;
        for (int col = sel.Left; col <= sel.Right; ++col) {
            if (!r || col < grItems->FixedCols())
                cells << (r && col == 0 ? r->GetName() : QString());
            else if (col == grItems->FixedCols())
                cells << DateCaption(r->Item(), r->IDate());
            else {
                Currency value;
                r->GetData(value, 0, 1);
                cells << r->FormatData(value, 0, 1);
            }
        }
        lines << cells.join(u'\t');
    }
    CopyTextToClipboard(lines.join(u"\r\n"_s));
}

void TIOOldInvestForm::DrawFixedColText(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    // Position 0 after the fixed columns is the date; whatever follows is the opening cost.
    const int s = ACol - grItems->FixedCols();
    if (ACol < grItems->FixedCols())
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, FirstColCaption());
    else if (s == 0)
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, u"Дата ввода в действие"_s);
    else
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, u"Первоначальная стоимость"_s);
}

void TIOOldInvestForm::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    QPainter *canvas = GridCanvas();
    TReflector *r = RowReflector(ARow);
    if (!canvas || !r)
        return;
    // Group rows get their own background, but not when selected, since the fill would cover the
    // selection.
    if (r->Item() && r->Item()->FlagSet(kFundsGroupRow) && !ASelected) {
        canvas->fillRect(ARect, ColorToQColor(clInfoBk));
        canvas->setPen(ColorToQColor(clWindowText));
    }
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol == grItems->FixedCols())
        r->Paint(canvas, rect, -2, 0);
    else
        r->Paint(canvas, rect, 0, 1);
}

void TIOOldInvestForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOFundsForm::FillExportParams(Info);
    // The opening cost is a single figure, so the export has one period with one column. The date
    // is an ordinary column on screen but is exported as a second fixed one, next to the name.
    Info.EIRange = 1;
    Info.EIStdCols = 1;
    Info.EIFixedCols = 2;
    Info.EIOnGetFixedNames = [](TExportMaster *) {
        return QStringList{u"Наименование"_s, u"Дата ввода в действие"_s};
    };
    Info.EIOnGetSubNames = [](TExportMaster *) { return QStringList{u"Первоначальная стоимость"_s}; };
}

void TIOOldInvestForm::ExportRow(TReflector *Source, TExportReflector *Target)
{
    if (!Source)
        throw EAssertionFailed(u"Не задан исходный рефлектор"_s);
    if (!Target)
        throw EAssertionFailed(u"Не задан рефлектор экспорта"_s);
    auto *r = dynamic_cast<TOldInvestReflector *>(Source);
    // Nesting is shown by two spaces for each level, so an asset at level 1 starts with two spaces
    // and a group with none.
    Target->SetName(QString(Source->Level() * 2, u' ') + Source->GetName());
    Target->SetNames(1, r ? DateCaption(r->Item(), r->IDate()) : QString());
    Currency value;
    // The cost is read at index 0, the start of the plan, but stored at index 1, the only period
    // this export has.
    Source->GetData(value, 0, 1);
    Target->SetData(value, 1, 0);
    Target->SetDataType(dtCost, 0, 0);
}

// ---- import customs payments ---------------------------------------------------------------------------

TInvestCustomPayForm::TInvestCustomPayForm(TViewLink *AViewLink, quint16 AViewType)
    : TfmSumPay(AViewLink, AViewType, u". Ввозные таможенные платежи"_s)
{
    setToolTip(u"Планируемые суммы импортных таможенных платежей по ОС"_s);
}

void TInvestCustomPayForm::FormCreate()
{
    SetFamilyNo(kInvestFamilyNo);
    TfmSumPay::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TInvestCustomPayForm::UpdateItemList()
{
    // The view manager gives the root right after creating the window.
    if (!FRootSt) {
        ClearReflectors();
        return;
    }
    RunInUpdate([this] {
        ClearReflectors();
        // The last argument selects the data each row shows. The row with 21 is for display only,
        // as grItemsEditCell refuses it, and the footer takes its total from 22.
        AddReflector(new TPayReflector(FRootSt, this, u"Ввозные сборы за таможенное оформление"_s, 24));
        AddReflector(new TPayReflector(FRootSt, this, u"Ввозные таможенные пошлины"_s, 23));
        AddReflector(new TPayReflector(FRootSt, this, u"НДС, уплачиваемый органам таможенного оформления"_s, 21));
        SetFooterReflector(new TSumPayReflector(FRootSt, this, u"Ввозные таможенные платежи, всего"_s, 22));
    });
}

void TInvestCustomPayForm::SetRootItem(TKvorItem *Row)
{
    // Compared before the base call, which stores the new root; afterwards the two would be equal.
    // The caption is rebuilt only when the owner has really changed.
    const bool changed = Row != FRootSt;
    TfmSumPay::SetRootItem(Row);
    if (changed)
        CaptionAfterOwner(u". Ввозные таможенные платежи"_s);
}

void TInvestCustomPayForm::GetRootItemName(QString &S)
{
    // Cleared first, so a root without a parent gives an empty name and not whatever the caller
    // passed in. The name is the parent's, not the supplier's own.
    S.clear();
    if (FRootSt && FRootSt->GetParent())
        S = FRootSt->GetParent()->GetName();
}

void TInvestCustomPayForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    auto *supplier = dynamic_cast<TOPFSupplierItem *>(FRootSt.Get());
    // The root may be missing, but if there is one it must be a supplier item.
    KVOR_ASSERT(!FRootSt || supplier, "TInvestCustomPayForm.grItemsEditCell");
    auto *r = dynamic_cast<TPayReflector *>(RowReflector(ARow));
    CanEdit = !IsReadOnly() && supplier && r && r->IdxData() != 21 && supplier->IsImport();
    if (!CanEdit)
        return;
    const int supply = supplier->IDate();
    // With a supply date in period 4, periods 1 to 4 take values and 5 does not; a date of 0 sets
    // no limit.
    CanEdit = supply == 0 || GetDateIndex(ACol) <= supply;
}

void TInvestCustomPayForm::CheckMenus(int ACol, int ARow)
{
    TfmSumPay::CheckMenus(ACol, ARow);
    auto *supplier = dynamic_cast<TOPFSupplierItem *>(FRootSt.Get());
    if (!supplier)
        return;
    const int supply = supplier->IDate();
    // The comparison is strict here, unlike the one for typing: with a supply date in period 4
    // these commands work in periods 1 to 3 only.
    const bool before = supply == 0 || GetDateIndex(ACol) < supply;
    // The date can only switch off what the base class has allowed; it never enables a command.
    for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod})
        a->setEnabled(a->isEnabled() && before);
}

TInvestExportManager::TInvestExportManager(TKvorObject *AOwner) : TSheetExportManager(AOwner)
{
    SetBeforeFillTable([](TExportManager *, IRTFTable *Table) {
        if (!Table)
            return;
        Table->SetFixedColWidth(0, 55);
        Table->SetFixedColWidth(1, 25);
    });
}

// Fills the fixed columns one at a time, each running down through the header, body and footer
// rows in that order. The result is the row just below the last one written, where the caller can
// go on.
int TInvestExportManager::XLFillFixedColumns(TCustomSheet *Sheet, TxlCellRect CellRect)
{
    if (!Sheet || CellRect.Inverted())
        return CellRect.Top;
    int row = CellRect.Top;
    for (int k = 0; k < FixedCols(); ++k) {
        row = CellRect.Top;
        for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()})
            for (int i = 0; master && i < master->Count(); ++i, ++row) {
                // A missing reflector or cell is skipped, but the row number still advances, so
                // the names stay level with the data beside them.
                TExportReflector *r = master->GetReflectors(i);
                IxlCellObject *cell = r ? Sheet->GetCellObject(row, CellRect.Left + k) : nullptr;
                if (!cell)
                    continue;
                cell->SetAsString(r->Names(k));
                if (k == 1)
                    cell->SetHorzAlignment(xlhaCentered);
            }
    }
    // Without fixed columns the loop never ran and the row is still at the top, so the number of
    // rows is added directly to give the same result.
    if (FixedCols() == 0)
        row += MasterRowCount();
    // When there are heading rows, the range for fitting the width starts one row higher, so that
    // the text just above counts too.
    TxlCellRect fit = CellRect;
    if (FixedRows() > 0)
        --fit.Top;
    XLAutoFitCol(Sheet, fit);
    return row;
}

std::unique_ptr<TExportManager> TInvestForm::CreateExportManager(TKvorObject *AOwner)
{
    return std::make_unique<TInvestExportManager>(AOwner);
}

std::unique_ptr<TExportManager> TIOOldInvestForm::CreateExportManager(TKvorObject *AOwner)
{
    return std::make_unique<TInvestExportManager>(AOwner);
}
