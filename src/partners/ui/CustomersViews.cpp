/*
 * Shows how partners share one plan row, the root, in grids that hold either one value per period
 * or value, quantity and price. SetRootItem builds the header from the root, and UpdateItemList
 * then wraps the rows of the root's partner list in reflectors, which map sub-columns to data
 * indices and convert money to the partner's scale. An edit passes through ItemChanged, which also
 * recalculates the partners family. Choosing, reordering and changing partners are done by free
 * functions that the window classes share and that end by refreshing the other views.
 */
#include "partners/ui/CustomersViews.h"

#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/CustomerItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ui/CustomProductViews.h"
#include "partners/CustomerDirectoryBinders.h"
#include "partners/PartnerItems.h"
#include "partners/PartnerLists.h"
#include "partners/ui/CustomerChangedDlgs.h"
#include "partners/ui/MoveCustomerDlgs.h"
#include "views/GraphicReflectors.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QString FooterName()
{
    return QStringLiteral("Остаток на конец периода");
}

QString Quoted(TKvorItem *Root)
{
    return Root ? QStringLiteral(" \"") + Root->GetName() + QStringLiteral("\"") : QString();
}

// Null for an empty grid row as well as for an item of another type, so callers need just one
// check.
TCustomerItem *CustomerOf(TReflector *R)
{
    return R ? dynamic_cast<TCustomerItem *>(R->Item()) : nullptr;
}

// A value kept in the row's scale as the window shows it, rounded to four decimals.
Currency DividedByScale(Currency Value, double Scale)
{
    // A zero or non-finite scale cannot divide, so the value is returned as it is.
    if (Scale == 0 || !std::isfinite(Scale))
        return Value;
    // With a scale of 1000, 1234567.89 becomes 1234.56789 and is rounded to 1234.5679.
    return Currency::FromDouble(std::round(Value.ToDouble() / Scale * 10000.0) / 10000.0);
}

// The footer line of the one-value windows: the root's closing figure.
class TNatFooterReflector : public TSumCountReflector
{
public:
    using TSumCountReflector::TSumCountReflector;
    // DrawFooterCell asks for sub-column 0, as the header does. Answering with the index of
    // sub-column 1 is what lets the footer show another figure than the header, although both are
    // built on the same root and data index.
    int ConvertIndex(int) override { return TSumCountReflector::ConvertIndex(1); }
    TColor GetColors(int, int) override { return clNavy; }
};

} // namespace

// ---- reflectors ------------------------------------------------------------------------------

int TCustomerNatReflector::ConvertIndex(int J)
{
    // Sub-column 1 has its own index for items of groups 1 and 2; other cases fall back to
    // FIdxData.
    TKvorItem *item = GetItem();
    if (J == 1 && item && item->GetGroupNo() == 1)
        return 7;
    if (J == 1 && item && item->GetGroupNo() == 2)
        return 38;
    return FIdxData;
}

void TCustomerNatReflector::SetData(Currency AData, int I, int J)
{
    // An editable customer row stores through SetDataTakingFromRest, with the index already
    // converted; other rows and blocked edits go to the base class.
    auto *row = dynamic_cast<TCustomerItem *>(GetItem());
    if (!row || row->PartnerStatus() != psCustomer || GetNoEdit()) {
        TPlanEcoReflector::SetData(AData, I, J);
        return;
    }
    row->SetDataTakingFromRest(AData, I, ConvertIndex(J));
}

// Has to run before the row is read, because ConvertIndex answers from these three indices.
// ACanEdit can narrow editing but not widen it: GetCanEdit still asks the base class.
void TCustomerReflector::InitReflector(int SIdx, int NIdx, int PIdx, bool ACanEdit)
{
    FCostIndex = SIdx;
    FNatIndex = NIdx;
    FPriceIndex = PIdx;
    FCanEdit = ACanEdit;
}

int TCustomerReflector::ConvertIndex(int J)
{
    // Sub-columns run value, quantity, price; DataType below and the index arrays of
    // AddCurrencySplit keep the same order.
    switch (J) {
    case 0: return FCostIndex;
    case 1: return FNatIndex;
    case 2: return FPriceIndex;
    default: return 0;
    }
}

TTypeEcoData TCustomerReflector::DataType(int J)
{
    switch (J) {
    case 0: return dtCost;
    case 1: return dtNat;
    case 2: return dtPrice;
    default: return dtNone;
    }
}

bool TCustomerReflector::GetNoNatEdit()
{
    TKvorObject *variant = GetItem() ? GetItem()->GetProject() : nullptr;
    if (!variant)
        return true;
    const TCalcType kind = variant->GetEntType();
    return kind == etPRODUCTION || kind == etTRADE || kind == etAGRO;
}

bool TCustomerReflector::GetCanEdit(int I, int J)
{
    return FCanEdit && TPlanEcoReflector::GetCanEdit(I, J);
}

void TImportCustomerReflector::GetData(Currency &AData, int I, int J)
{
    // Cleared first, so that a sub-column without a data type or an item of another type reads as
    // zero.
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    auto *row = dynamic_cast<TCustomerItem *>(RequireItem("TImportCustomerReflector.GetData"));
    if (type == dtNone || !row)
        return;
    row->GetData(AData, I, ConvertIndex(J));
    // Money is stored at full size and shown divided: a stored 5000 with a scale of 1000 reads as
    // 5. Quantities pass through unchanged.
    if (type == dtCost || type == dtPrice)
        AData = DividedByScale(AData, row->ItemScaleValue());
}

void TImportCustomerReflector::SetData(Currency AData, int I, int J)
{
    if (GetNoEdit())
        return;
    auto *row = dynamic_cast<TCustomerItem *>(RequireItem("TImportCustomerReflector.SetData"));
    KVOR_ASSERT(row, "TImportCustomerReflector.SetData");
    const TTypeEcoData type = DataType(J);
    // The reverse of GetData: a shown value is turned back to its stored size before it is
    // written. Prices are passed as dtCost too, so both are converted in the same way.
    if (type == dtCost || type == dtPrice)
        AData = UnscaleMoneyValue(AData, dtCost, row->ItemScaleValue());
    row->SetData(AData, I, ConvertIndex(J));
}

// ---- one value per period --------------------------------------------------------------------

TIOOneDataCustomersForm::TIOOneDataCustomersForm(TViewLink *AViewLink, quint16 AViewType,
                                                 const QString &DesignCaption)
    : TIOPlanEcoForm(AViewLink, AViewType, DesignCaption, 1, 1)
{
    sbCustomers = AddPanelButton(pnButtons, "sbCustomers", QStringLiteral("П"),
                                 QStringLiteral("Формирование списка покупателей"));
    connect(sbCustomers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomersClick(); }); });
    miCustomers = AddMenuAction(QStringLiteral("Формирование списка покупателей ..."), QKeySequence(),
                                [this] { RunCommand([this] { sbCustomersClick(); }); });
    miRenameCustomer = AddMenuAction(QStringLiteral("Изменение характеристик покупателя ..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_E),
                                     [this] { RunCommand([this] { RenameCurrentItem(); }); });
    miMoveData = AddMenuAction(QStringLiteral("Копирование из статьи в статью ..."), QKeySequence(),
                               [this] { RunCommand([this] { miMoveDataClick(); }); });
    grItems->SetOptions(grItems->Options() + TQivGridOptions{goRowMoving});
    // The grid reports grid row numbers; MovePartnerRow translates them into positions in the
    // partner list.
    grItems->OnRowMoved = [this](TQivCustomGrid *, int From, int To) {
        RunCommand([&] { MovePartnerRow(this, FRootSt, PartnerGroupOf(PartnerStatus()), From, To); });
    };
}

void TIOOneDataCustomersForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    // Assigned after the base class has run, so that this handler is the one left in place.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

bool TIOOneDataCustomersForm::HandleMessage(TMessage &M)
{
    // A message about the root item is tried first; the base class gets it when that handler
    // declines.
    return HandleRootItemMessage(M, FRootSt, [this](TKvorItem *Row) { SetRootItem(Row); }) ||
           TIOPlanEcoForm::HandleMessage(M);
}

void TIOOneDataCustomersForm::UpdateItemList()
{
    if (!FRootSt)
        return;
    BeginUpdate();
    // EndUpdate has to match BeginUpdate on the error path too, hence the catch that rethrows.
    try {
        ClearReflectors();
        // A root without a partner list leaves the grid empty, since the old rows are already
        // cleared. Entries of another type are skipped.
        if (TKvorHostObject *list = FRootSt->GetPartnerList(PartnerGroupOf(PartnerStatus())))
            for (int i = 0; i < list->GetCount(); ++i)
                if (auto *row = dynamic_cast<TKvorItem *>(list->GetItems(i)))
                    AddItem(row);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

int TIOOneDataCustomersForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIONatCustomersForm.AddItem");
    return AddReflector(new TCustomerNatReflector(AItem, this, GetDataIndex()));
}

namespace {

// A partner's figure changes its partner row, which the partners family
// sums for the payment terms and the forecast: that family and those after
// it are evaluated from the changed period on.
void RecalcPartnersFrom(TIOEcoForm *Form, int AFrom)
{
    TKvorHostObject *variant = Form->Project();
    // A change in period 0 is recalculated from period 1. The run goes to the end of the range,
    // not just to the last edited period.
    if (Form->ViewLink() && variant)
        Form->ViewLink()->RecalcProject(kPartnersFamilyNo, std::max(AFrom, 1), variant->GetRange());
}

} // namespace

intptr_t TIOOneDataCustomersForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    // The base class deals with the change before the partners family is recalculated, and its
    // result is what the caller gets.
    const intptr_t result = TIOPlanEcoForm::ItemChanged(R, AFrom, ATo);
    RecalcPartnersFrom(this, AFrom);
    return result;
}

intptr_t TIOCustomersForm::ItemChanged(TReflector *R, int AFrom, int ATo)
{
    const intptr_t result = TIOThreeForm::ItemChanged(R, AFrom, ATo);
    RecalcPartnersFrom(this, AFrom);
    return result;
}

void TIOOneDataCustomersForm::sbCustomersClick()
{
    KVOR_ASSERT(FRootSt, "TIOOneDataCustomersForm.sbCustomersClick");
    ChoosePartnersOfRow(this, FRootSt, PartnerStatus(), GetPartnerClassName(), true);
}

void TIOOneDataCustomersForm::RenameCurrentItem()
{
    // Both options are passed, so losing either mark closes the zoom windows of the row.
    if (TCustomerItem *row = CustomerOf(RowReflector(grItems->Row())))
        ChangePartnerRow(this, row, TItemOptions{pioCustoms, pioExpCustoms});
}

void TIOOneDataCustomersForm::miMoveDataClick()
{
    TCustomerItem *row = CustomerOf(RowReflector(grItems->Row()));
    if (!row || !FRootSt)
        return;
    // The copied periods are not known here, so a successful copy is followed by a recalculation
    // of the whole range.
    if (CopyCustomerData(FRootSt, row, PartnerGroupOf(PartnerStatus()), GetDataIndex()))
        ViewLink()->RecalcProject(FamilyNo(), 1, Project()->GetRange());
}

void TIOOneDataCustomersForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    // Copying from row to row needs at least two of them.
    miMoveData->setEnabled(ReflexCount() > 1);
}

// ---- quantities ------------------------------------------------------------------------------

TIONatCustomersForm::TIONatCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOOneDataCustomersForm(AViewLink, AViewType, DesignCaption)
{
    grItems->SetFooterRowCount(1);
}

TIONatCustomersForm::~TIONatCustomersForm()
{
    // Deleted here as well as in FreeRootReflector, because the window can close with a root still
    // set.
    delete FFooterReflector;
}

bool TIONatCustomersForm::HandleMessage(TMessage &M)
{
    // The footer reflector can be freed from outside. Forgetting it here keeps painting and a
    // later delete from touching freed memory.
    if (M.Msg == VmReflectorFreed && FFooterReflector &&
        reinterpret_cast<TReflector *>(M.LParam) == FFooterReflector) {
        FFooterReflector = nullptr;
        return true;
    }
    return TIOOneDataCustomersForm::HandleMessage(M);
}

void TIOOneDataCustomersForm::TakeRoot(TKvorItem *Row, TReflector *Header)
{
    // The old reflectors go before the new root is stored, and InitView comes last, when root,
    // header and family are in place.
    FreeRootReflector();
    FRootSt = Row;
    FRootReflector = Header;
    if (Row)
        SetFamilyNo(Row->GetFamilyNo());
    InitView();
}

void TIONatCustomersForm::SetRootItem(TKvorItem *Row)
{
    if (Row == FRootSt)
        return;
    TakeRoot(Row, Row ? new TSumCountReflector(Row, this, GetDataIndex()) : nullptr);
    if (Row) {
        // Created after TakeRoot, which frees the previous footer through FreeRootReflector and
        // would free this one too. InitView has already run by then, so the viewport is told to
        // repaint.
        FFooterReflector = new TNatFooterReflector(Row, this, GetDataIndex(), FooterName());
        grItems->viewport()->update();
    }
}

void TIONatCustomersForm::FreeRootReflector()
{
    delete FFooterReflector;
    FFooterReflector = nullptr;
    TIOOneDataCustomersForm::FreeRootReflector();
}

void TIONatCustomersForm::DrawFixedRow(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FRootReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    // The inset on both sides matches the two margins CalcFirstColWidth reserves. Fixed columns
    // have no period and pass -1.
    FRootReflector->Paint(canvas, rect, ACol < grItems->FixedCols() ? -1 : GetDateIndex(ACol), 0);
}

void TIONatCustomersForm::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FFooterReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    FFooterReflector->Paint(canvas, rect, ACol < grItems->FixedCols() ? -1 : GetDateIndex(ACol), 0);
}

int TIONatCustomersForm::CalcFirstColWidth()
{
    int w = TIOOneDataCustomersForm::CalcFirstColWidth();
    TMeasureCanvas measure(grItems->font());
    const int margins = 2 * grItems->Margins();
    // The header and footer names are drawn in the first column but are not among the listed rows,
    // so they are measured separately. The footer's text is measured directly, because its
    // reflector may not exist yet.
    if (FRootReflector)
        w = std::max(w, FRootReflector->NameWidth(measure.Canvas()) + margins);
    w = std::max(w, measure.Canvas()->fontMetrics().horizontalAdvance(FooterName()) + margins);
    return w;
}

void TIONatCustomersForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOOneDataCustomersForm::FillExportParams(Info);
    // The callback looks for the footer when it is called, not now, and throws if there is none by
    // then.
    Info.EIOnFillFooter = [this](TExportMaster *Master) {
        if (!FFooterReflector)
            throw EDataObjError(QStringLiteral("Ошибка создания экспортного рефлектора"));
        ExportReflector(Master, FFooterReflector);
    };
}

int TIONatCustomersForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIONatCustomersForm.GetGraphicReflectors");
    const int result = TIOOneDataCustomersForm::GetGraphicReflectors(AList);
    // Quantities are charted, so the money flag is cleared and the axis takes the root's unit.
    AList->SetStateIs(gsMoneyType, false);
    if (FRootSt)
        AList->SetYUnits(FRootSt->GetUnitTitle());
    AList->SetMainName(QStringLiteral("По статье") + Quoted(FRootSt));
    return result;
}

TProdCustomersForm::TProdCustomersForm(TViewLink *AViewLink, quint16 AViewType)
    : TIONatCustomersForm(AViewLink, AViewType, QStringLiteral("План реализации продукции покупателям"))
{
}

// ---- value, quantity and price ---------------------------------------------------------------

TIOCustomersForm::TIOCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOThreeForm(AViewLink, AViewType, DesignCaption)
{
    miRenameCustomer = AddMenuAction(QStringLiteral("Изменение характеристик покупателя ..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_E),
                                     [this] { RunCommand([this] { RenameCurrentItem(); }); });
    miMoveData = AddMenuAction(QStringLiteral("Копирование из статьи в статью ..."), QKeySequence(),
                               [this] { RunCommand([this] { miMoveDataClick(); }); });
    sbEditZ->setVisible(false);
    sbEditZ->setEnabled(false);
    grItems->SetOptions(grItems->Options() + TQivGridOptions{goRowMoving});
    grItems->OnRowMoved = [this](TQivCustomGrid *, int From, int To) {
        RunCommand([&] { MovePartnerRow(this, FRootSt, GetPartnerGroup(), From, To); });
    };
    grItems->OnRowCanBeMarked = [this](TQivCustomGrid *, int ARow, bool &V) { grItemsRowCanBeMarked(ARow, V); };
}

void TIOCustomersForm::FormCreate()
{
    TIOThreeForm::FormCreate();
    // The handler set by the base class is copied before it is replaced, or it would be lost. The
    // new one updates the marking rules first and then calls it.
    const auto base = grItems->OnRowMarkChanged;
    grItems->OnRowMarkChanged = [this, base](TQivCustomGrid *S, int ARow, bool AMarked) {
        grItemsRowMarkChanged(ARow, AMarked);
        if (base)
            base(S, ARow, AMarked);
    };
}

void TIOCustomersForm::AfterConstruction()
{
    TIOThreeForm::AfterConstruction();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

bool TIOCustomersForm::HandleMessage(TMessage &M)
{
    if (HandleRootItemMessage(M, FRootSt, [this](TKvorItem *Row) { SetRootItem(Row); }))
        return true;
    switch (M.Msg) {
    case VmUpdateGrid: {
        // The grid is refreshed first. The buttons are then set again, because an option of the
        // current row can change without the selection moving, as after ChangePartnerRow.
        const bool handled = TIOThreeForm::HandleMessage(M);
        UpdateRowButtons(grItems->Row());
        return handled;
    }
    default:
        return TIOThreeForm::HandleMessage(M);
    }
}

void TIOCustomersForm::SetRootItem(TKvorItem *Row)
{
    if (Row == FRootSt)
        return;
    // As in TakeRoot, the old reflectors are freed before the root changes. The new header must
    // have its indices before InitView runs.
    FreeRootReflector();
    FRootSt = Row;
    if (Row) {
        auto *header = new TSumCustomerReflector(Row, this);
        const std::array<int, 3> kinds = HeaderKinds();
        header->InitReflector(kinds[0], kinds[1], kinds[2], true);
        FRootReflector = header;
        SetFamilyNo(Row->GetFamilyNo());
    }
    InitView();
}

QString TIOCustomersForm::GetChartTitle()
{
    return QStringLiteral("По статье") + Quoted(FRootSt);
}

void TIOCustomersForm::CalcFixedRowHeights()
{
    if (FRootReflector)
        TIOThreeForm::CalcFixedRowHeights();
}

void TIOCustomersForm::UpdateItemList()
{
    if (!FRootSt)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        if (TKvorHostObject *list = FRootSt->GetPartnerList(GetPartnerGroup()))
            for (int i = 0; i < list->GetCount(); ++i) {
                auto *row = dynamic_cast<TCustomerItem *>(list->GetItems(i));
                // Unlike the one-value windows, which skip other types, this window requires
                // TCustomerItem entries in the list.
                KVOR_ASSERT(row, "TIOCustomersSaleForm.AddItem");
                AddPartnerRows(row);
            }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TIOCustomersForm::AddPartnerRows(TCustomerItem *Row)
{
    auto *r = new TCustomerReflector(Row, this);
    // The plain case is one editable row per partner; windows that split currencies override this
    // and may add three.
    r->InitReflector(0, 1, 2, true);
    AddReflector(r);
}

TCustomerReflector *TIOCustomersForm::NewOwnRowReflector(TCustomerItem *Row, const QString &Alias)
{
    return new TCustomerReflector(Row, this, Alias);
}

// This row reads and writes in the partner's scale, unlike the one made by NewOwnRowReflector.
TCustomerReflector *TIOCustomersForm::NewPartnerRowReflector(TCustomerItem *Row, const QString &Alias)
{
    return new TImportCustomerReflector(Row, this, Alias);
}

void TIOCustomersForm::AddCurrencySplit(TCustomerItem *Row, const std::array<int, 3> &Own,
                                        const std::array<int, 3> &Partner, const QString &OwnFormat,
                                        const QString &PartnerFormat)
{
    // The two makers leave the choice of reflector class to this window, while the decision
    // between one row and three stays in the shared function.
    AddPartnerCurrencyRows(
        this, Row, Own, Partner, OwnFormat, PartnerFormat,
        [this, Row](const QString &Alias) { return NewOwnRowReflector(Row, Alias); },
        [this, Row](const QString &Alias) { return NewPartnerRowReflector(Row, Alias); });
}

void TIOCustomersForm::RenameCurrentItem()
{
    if (TCustomerItem *row = CustomerOf(RowReflector(grItems->Row())))
        ChangePartnerRow(this, row, TItemOptions{pioCustoms, pioExpCustoms});
}

void TIOCustomersForm::miMoveDataClick()
{
    TCustomerItem *row = CustomerOf(RowReflector(grItems->Row()));
    if (!row || !FRootSt || !FRootReflector)
        return;
    // What is copied follows the cursor: its sub-column picks value, quantity or price, and the
    // header translates that to a data index.
    const int index = FRootReflector->ConvertIndex(GetSubColumn(grItems->Col()));
    if (CopyCustomerData(FRootSt, row, GetPartnerGroup(), index))
        ViewLink()->RecalcProject(FamilyNo(), 1, Project()->GetRange());
}

void TIOCustomersForm::CheckMenus(int ACol, int ARow)
{
    TIOThreeForm::CheckMenus(ACol, ARow);
    const int s = GetSubColumn(ACol);
    TKvorHostObject *variant = Project();
    // Partners are counted in the list and not in the grid, where one partner may take three rows.
    TKvorHostObject *list = FRootSt ? FRootSt->GetPartnerList(GetPartnerGroup()) : nullptr;
    // Copying is closed for the sub-column CurrentFactor returns, and for quantities unless the
    // variant is etSERVICE.
    miMoveData->setEnabled(s != CurrentFactor() && (s != 1 || (variant && variant->GetEntType() == etSERVICE)) &&
                           list && list->GetCount() > 1);
}

void TIOCustomersForm::grItemsRowCanBeMarked(int ARow, bool &CanMark)
{
    TReflector *r = RowReflector(ARow);
    // mtANY admits a row of whatever index, mtLIKE just rows with the same index as the marked
    // one, and mtNONE no further row.
    CanMark = r && r->DataType(GraphicIndex()) != dtNone && FMarkType != mtNONE;
    if (CanMark && FMarkType != mtANY)
        CanMark = r->ConvertIndex(0) == FSelectKind;
}

void TIOCustomersForm::grItemsRowMarkChanged(int ARow, bool AMarked)
{
    TReflector *r = RowReflector(ARow);
    if (AMarked && r) {
        // A row in a partner's own currency cannot be charted with others.
        FMarkType = dynamic_cast<TImportCustomerReflector *>(r) ? mtNONE : mtLIKE;
        // After a mark on a row whose value has index 0, the next marks are limited to rows with
        // index 0.
        FSelectKind = r->ConvertIndex(0);
    } else if (GetMarkedRowCount() == 0) {
        // The restriction is lifted when the last mark goes; removing one of several marks leaves
        // it in force.
        FMarkType = mtANY;
        FSelectKind = -1;
    }
}

void TIOCustomersForm::DropSelections()
{
    TIOThreeForm::DropSelections();
    // Reset along with the marks; otherwise the next mark would still be held to the old index.
    FMarkType = mtANY;
    FSelectKind = -1;
}

int TIOCustomersForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIOCustomersForm.GetGraphicReflectors");
    const int result = TIOThreeForm::GetGraphicReflectors(AList);
    // These money units stay in use unless a series in a partner's currency replaces them below.
    QString units = AList->YUnits();
    for (int i = 0; i < AList->Count(); ++i) {
        TGraphicReflector *g = AList->Items(i);
        auto *row = dynamic_cast<TCustomerItem *>(g->Item());
        if (!row)
            continue;
        // The rows of a currency split carry aliases, so the series is named after the partner
        // instead.
        g->SetName(row->GetName());
        switch (g->SelectionIndex()) {
        // The callback holds the row's reflector by plain pointer, so it must not be called after
        // the grid rows are cleared.
        case 7: case 8: case 10: case 12: case 14: case 16:
            // The series reads what its row shows: the values in the partner's own scale.
            if (TReflector *shown = g->Reflect())
                g->OnGetData = [shown](TGraphicReflector *, int I, int J, Currency &D) { shown->GetData(D, I, J); };
            // The chart has one unit for its axis. This relies on the marking rules, which do not
            // let a partner-currency row be marked together with others.
            units = row->ItemScaledCurrencyName();
            AList->SetStateIs(gsMoneyType, false);
            break;
        default: break;
        }
    }
    QString main;
    GetFixedRowCaption(GraphicIndex(), main);
    const QString shortUnit = FRootSt ? FRootSt->GetUnitShortTitle() : QString();
    // A quantity axis reads caption and unit, a price axis caption and money per unit, and a value
    // axis caption and money.
    if (GraphicIndex() == 1)
        AList->SetYUnits(shortUnit.isEmpty() ? main : main + QStringLiteral(", ") + shortUnit);
    else if (GraphicIndex() == 2)
        AList->SetYUnits(main + QStringLiteral(", ") + units + QStringLiteral(" / ") + shortUnit);
    else
        AList->SetYUnits(main + QStringLiteral(", ") + units);
    AList->SetMainName(GetChartTitle());
    return result;
}

// ---- revenue by customer ---------------------------------------------------------------------

TIOCustomersSaleForm::TIOCustomersSaleForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOCustomersForm(AViewLink, AViewType, DesignCaption)
{
    sbCustomPay = AddPanelButton(pnButtons, "sbCustomPay", QStringLiteral("П"),
                                 QStringLiteral("Вывозные таможенные пошлины"));
    sbExcise = AddPanelButton(pnButtons, "sbExcise", QStringLiteral("А"), QStringLiteral("Акцизы"));
    connect(sbCustomPay, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomPayClick(); }); });
    connect(sbExcise, &QToolButton::clicked, this, [this] { RunCommand([this] { sbExciseClick(); }); });
}

void TIOCustomersSaleForm::FormCreate()
{
    TIOCustomersForm::FormCreate();
    // Once hidden, the button also stays disabled, because UpdateRowButtons tests isHidden before
    // it looks at the product.
    if (TKvorHostObject *project = Project(); project && project->GetAgroWithECXN())
        sbExcise->setVisible(false);
}

QString TIOCustomersSaleForm::GetChartTitle()
{
    return QStringLiteral("По продукции") + Quoted(FRootSt);
}

void TIOCustomersSaleForm::AddPartnerRows(TCustomerItem *Row)
{
    // The partner's row has indices 10 and 12 for value and price but shares index 1 for quantity,
    // which does not depend on the currency.
    AddCurrencySplit(Row, {0, 1, 2}, {10, 1, 12}, QStringLiteral("  а) выручка в %1"),
                     QStringLiteral("  б) выручка в %1"));
}

void TIOCustomersSaleForm::UpdateRowButtons(int ARow)
{
    TCustomerItem *row = CustomerOf(RowReflector(ARow));
    // The duty button depends on the selected partner, the excise button on the root product, so
    // the latter does not change from row to row.
    sbCustomPay->setEnabled(row && row->Options().Contains(pioExpCustoms));
    auto *product = dynamic_cast<TPlanProductItem *>(FRootSt.Get());
    sbExcise->setEnabled(!sbExcise->isHidden() && product && product->GetHasExcise());
}

void TIOCustomersSaleForm::sbCustomPayClick()
{
    TCustomerItem *row = CustomerOf(RowReflector(grItems->Row()));
    // Tested again, because the button shows the state at its last update. The pointer travels as
    // TKvorObject, the type the receiver has to convert it back to.
    if (row && row->Options().Contains(pioExpCustoms))
        ViewLink()->Perform(VmOpenZoomView, VkProductExportPay, intptr_t(static_cast<TKvorObject *>(row)));
}

void TIOCustomersSaleForm::sbExciseClick()
{
    if (FRootSt)
        ViewLink()->Perform(VmOpenZoomView, VkCustomerExcise, intptr_t(static_cast<TKvorObject *>(FRootSt)));
}

// ---- windows that choose their partners ------------------------------------------------------

TCanNewCustomersForm::TCanNewCustomersForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOCustomersForm(AViewLink, AViewType, DesignCaption)
{
    sbCustomers = AddPanelButton(pnButtons, "sbCustomers", QStringLiteral("П"),
                                 QStringLiteral("Формирование списка потребителей"));
    connect(sbCustomers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomersClick(); }); });
    miCustomers = AddMenuAction(QStringLiteral("Формирование списка потребителей ..."), QKeySequence(),
                                [this] { RunCommand([this] { sbCustomersClick(); }); });
    miRenameCustomer->setText(QStringLiteral("Изменение характеристик потребителя ..."));
}

void TCanNewCustomersForm::sbCustomersClick()
{
    KVOR_ASSERT(FRootSt, "TIOOneDataCustomersForm.sbCustomersClick");
    ChoosePartnersOfRow(this, FRootSt, GetPartnerStatus(), GetPartnerClassName(), true);
}

TServiceCustomersForm::TServiceCustomersForm(TViewLink *AViewLink, quint16 AViewType)
    : TCanNewCustomersForm(AViewLink, AViewType, QStringLiteral("Планирование выручки по потребителям"))
{
}

QString TServiceCustomersForm::GetChartTitle()
{
    return QStringLiteral("По") + Quoted(FRootSt);
}

void TServiceCustomersForm::AddPartnerRows(TCustomerItem *Row)
{
    AddCurrencySplit(Row, {0, 1, 2}, {10, 1, 12}, QStringLiteral("  а) выручка в %1"),
                     QStringLiteral("  б) выручка в %1"));
}

// ---- shared mechanics ------------------------------------------------------------------------

namespace {

// The partner row of Id and Status; the partners family brings its rows in
// line with the list first when a partner the directory added has none yet.
TKvorItem *PartnerRowOf(TKvorObject *Family, qint32 Id, TPartnerStatus Status)
{
    TBasePartnerItem *row = nullptr;
    Family->GetInfo(&row, 656, Id, int(Status));
    if (!row) {
        Family->Perform(VmPartnersRefresh, 0, 0);
        Family->GetInfo(&row, 656, Id, int(Status));
    }
    KVOR_ASSERT(row, "TIOOneDataCustomersForm.sbCustomersClick");
    return row;
}

void FreeDroppedRows(TKvorHostObject *Links, TSelectedPartnerList &Chosen)
{
    // Goes backwards, because deleting a row shortens the list and shifts the positions after it.
    for (int i = Links->GetCount() - 1; i >= 0; --i) {
        auto *row = dynamic_cast<TKvorItem *>(Links->GetItems(i));
        qint32 id = 0;
        // A row that does not answer with a partner ID is kept, since it cannot be matched with
        // the choice.
        if (row && row->GetInfo(&id, 195, 0, 0) == 195 && IndexOfSelectedPartner(&Chosen, id) < 0)
            delete row;
    }
}

void CreateNewRows(TKvorItem *Root, TKvorHostObject *Links, TSelectedPartnerList &Chosen, TPartnerStatus Status,
                   const QString &ClassName, bool HasNatData)
{
    TKvorObject *family = Root->GetProject() ? Root->GetProject()->SearchObject(80, 0, 0) : nullptr;
    KVOR_ASSERT(family, "TIOOneDataCustomersForm.sbCustomersClick");
    const qint16 group = PartnerGroupOf(Status);
    for (TSelectedPartner *chosen : Chosen) {
        // With a TPartnerLinksObject, partners that already have a row are passed over, so an
        // unchanged choice creates nothing.
        auto *links = dynamic_cast<TPartnerLinksObject *>(Links);
        if (!chosen || (links && links->FindByPartnerId(chosen->PartnerId)))
            continue;
        TKvorItem *partner = PartnerRowOf(family, chosen->PartnerId, Status);
        auto *row = dynamic_cast<TKvorItem *>(Root->Owner()->CreateNewKvorObject(ClassName));
        KVOR_ASSERT(row, "TIOOneDataCustomersForm.sbCustomersClick");
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        // A partner group of 24000 and a root with ident 5 give 24005. The sum is narrowed to
        // qint16, so it must not exceed 32767.
        record.ItemGroupNo = qint16(group + Root->GetIdentNo());
        record.ItemIdentNo = partner->GetIdentNo();
        record.ItemName = chosen->Name.Get();
        if (HasNatData)
            record.ItemFlags = TEcoFlags{efHASNATDATA};
        // The new row starts in the root's currency and scale; ChangePartnerRow lets the user
        // change them later.
        record.ItemCScaleId = Root->GetCurrencyCode();
        record.ItemCScaleValue = Root->GetScaleValue();
        record.ItemParentGroupNo = Root->GetGroupNo();
        record.ItemParentIdentNo = Root->GetIdentNo();
        // Counted before the row gets its parent, so with three rows present the new one gets
        // order 3.
        record.ItemOrder = Links->GetCount();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Root);
        row->Init(nullptr);
    }
}

} // namespace

void AddPartnerCurrencyRows(TReflexForm *Form, TCustomerItem *Row, const std::array<int, 3> &Own,
                            const std::array<int, 3> &Partner, const QString &OwnFormat, const QString &PartnerFormat,
                            const TPartnerRowMaker &MakeOwn, const TPartnerRowMaker &MakePartner)
{
    TKvorHostObject *variant = Form->Project();
    KVOR_ASSERT(variant, "TIOCustomersSaleForm.AddItem");
    // Currency and scale must both match for the single editable row. A partner in the same
    // currency but with scale 1 instead of 1000 already gets three rows: a heading, one in the
    // variant's units and one in the partner's.
    if (Row->ItemCurrencyCode() == variant->GetCurrencyCode() && Row->ItemScaleValue() == variant->GetScaleValue()) {
        TCustomerReflector *r = MakeOwn(QString());
        r->InitReflector(Own[0], Own[1], Own[2], true);
        Form->AddReflector(r);
        return;
    }
    Form->AddReflector(new TDefCustomerReflector(Row, Form));
    TCustomerReflector *own = MakeOwn(OwnFormat.arg(variant->DoGetScaledCurrencyName()));
    // Created read-only: figures are entered in the partner's own units in the row added below.
    own->InitReflector(Own[0], Own[1], Own[2], false);
    Form->AddReflector(own);
    TCustomerReflector *partner = MakePartner(PartnerFormat.arg(Row->ItemScaledCurrencyName()));
    partner->InitReflector(Partner[0], Partner[1], Partner[2], true);
    Form->AddReflector(partner);
}

bool ChoosePartnersOfRow(TPrimaryForm *Form, TKvorItem *Root, TPartnerStatus Status, const QString &ClassName,
                         bool HasNatData, bool CreateFirst)
{
    KVOR_ASSERT(Form && Root, "TIOOneDataCustomersForm.sbCustomersClick");
    TKvorHostObject *variant = Form->Project();
    KVOR_ASSERT(variant, "TIOOneDataCustomersForm.sbCustomersClick");
    const qint16 group = PartnerGroupOf(Status);
    TKvorHostObject *links = Root->GetPartnerList(group);
    KVOR_ASSERT(links, "TIOOneDataCustomersForm.sbCustomersClick");

    // The records below keep bare pointers into these two strings, so both must live unchanged
    // until the selection call returns.
    const QString rootName = Root->GetName();
    const QString orgName = variant->GetEntName();
    TSelectCustomersForItem item;
    ClearSelectCustomersForItem(item);
    item.ItemId = Root->GetGroupNo();
    item.Name = reinterpret_cast<const char16_t *>(rootName.utf16());
    item.Status = Status;
    TSelectCustomers record;
    ClearSelectCustomers(record);
    record.OrgId = variant->GetEntNum();
    record.OrgName = reinterpret_cast<const char16_t *>(orgName.utf16());
    record.PrjId = variant->GetVarNum();
    record.CalcType = quint8(variant->GetEntType());
    variant->GetInfo(&record.PartnerList, 655, 0, 0);
    KVOR_ASSERT(record.PartnerList, "TIOOneDataCustomersForm.sbCustomersClick");
    record.ItemInfo = &item;
    record.ReadOnly = false;

    // Starts with the partners that have rows now. After the selection call, comparing it with
    // links shows which rows to create and which to delete.
    TSelectedPartnerList chosen;
    for (int i = 0; i < links->GetCount(); ++i) {
        auto *row = dynamic_cast<TKvorItem *>(links->GetItems(i));
        qint32 id = 0;
        if (row && row->GetInfo(&id, 195, 0, 0) == 195)
            chosen.push_back(NewSelectedPartner(row->GetIdentNo(), id, row->GetName()));
    }
    bool ok = false;
    try {
        ok = CallSelectCustomersToItem(record, chosen);
        QApplication::processEvents();
        if (ok) {
            // The order affects numbering, because a new row takes the list's count: with three
            // rows and one to drop, it gets 3 if created first and 2 if the drop comes first.
            if (CreateFirst) {
                CreateNewRows(Root, links, chosen, Status, ClassName, HasNatData);
                FreeDroppedRows(links, chosen);
            } else {
                FreeDroppedRows(links, chosen);
                CreateNewRows(Root, links, chosen, Status, ClassName, HasNatData);
            }
        }
    } catch (...) {
        // The list holds plain pointers, so they are released on the error path as well as after
        // normal use.
        FreeSelectedPartners(&chosen);
        throw;
    }
    FreeSelectedPartners(&chosen);
    if (!ok)
        return false;
    TViewLink *link = Form->ViewLink();
    // Recalculated before the other views are told to update, so that they read the new figures.
    link->RecalcProject(Form->FamilyNo(), 1, variant->GetRange());
    link->Perform(VmUpdateOtherViews, 0, 0);
    return true;
}

void MovePartnerRow(TIOGridForm *Form, TKvorItem *Root, qint16 Group, int FromRow, int ToRow)
{
    TReflector *from = Form->RowReflector(FromRow);
    TReflector *to = Form->RowReflector(ToRow);
    if (FromRow == ToRow || !from || !to)
        return;
    TKvorItem *moved = from->Item();
    TKvorItem *target = to->Item();
    KVOR_ASSERT(Root && moved && target, "TIOOneDataCustomersForm.grItemsRowMoved");
    TKvorHostObject *links = Root->GetPartnerList(Group);
    KVOR_ASSERT(links, "TIOOneDataCustomersForm.grItemsRowMoved");
    // Grid rows are translated to list positions, because a partner with its own currency or scale
    // takes three of them; a move within those gives a == t and changes nothing.
    const int a = links->IndexOf(moved);
    int t = links->IndexOf(target);
    if (a < 0 || t < 0 || a == t)
        return;
    t = ToRow > FromRow ? std::min(t, links->GetCount() - 1) : std::max(t, 0);
    links->Move(a, t);
    moved->SetOrder(t + 1);
    target->SetOrder(a + 1);
    Form->ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
}

bool ChangePartnerRow(TPrimaryForm *Form, TCustomerItem *Row, TItemOptions LostCloses)
{
    KVOR_ASSERT(Form && Row, "RenameCurrentItem");
    // Copied before the dialog writes to the row, to tell afterwards which option was lost.
    const TItemOptions before = Row->Options();
    if (!EditCustomerItem(Row, Form->ViewType()))
        return false;
    const TItemOptions after = Row->Options();
    TViewLink *link = Form->ViewLink();
    // A row that was marked for export and no longer is loses its zoom windows, provided
    // LostCloses names that option. One lost option is enough, hence the break.
    for (TItemOption option : {pioCustoms, pioExpCustoms})
        if (LostCloses.Contains(option) && before.Contains(option) && !after.Contains(option)) {
            link->DeleteZoomViews(Row, 0);
            break;
        }
    link->Perform(VmUpdateOtherViews, 0, 0);
    TKvorItem *parent = Row->GetParent();
    // A modified parent calls for a recalculation of the whole range. If just the options differ,
    // refreshing the grid is enough, and TIOCustomersForm sets its row buttons again on that
    // message.
    if (parent && parent->GetModified())
        link->RecalcProject(Form->FamilyNo(), 1, Form->Project()->GetRange());
    else if (!(after == before))
        link->Perform(VmUpdateGrid, 0, 0);
    // True says that the dialog was confirmed, even if nothing in the row differs.
    return true;
}
