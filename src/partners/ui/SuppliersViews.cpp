/*
 * Fills grids with the suppliers of one bought plan row and opens the customs, excise and supplier
 * dialogs from them. The resource and expense forms take their list handling from the customer
 * forms and replace only data indexes, row reflectors and texts. The fixed asset form stands
 * directly on TIOPlanEcoForm, so it builds its own list, header, menus, row marking and chart
 * choice. In each form with a root, SetRootItem supplies the row whose suppliers are shown, and
 * the commands then act on the supplier in the current grid row.
 */
#include "partners/ui/SuppliersViews.h"

#include "core/ExportInfos.h"
#include "core/Exceptions.h"
#include "core/KvorHostObjects.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/ViewKinds.h"
#include "economics/MatResourceItems.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/CustomerItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/PartnerLists.h"
#include "partners/ui/MoveCustomerDlgs.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"

#include <QAction>
#include <QPainter>
#include <QToolButton>

namespace {

// The grid header and the export both take their sub-column names from here, so they stay the
// same; an index other than 0 or 1 gives an empty text.
QString SubColumnCaption(int Index)
{
    switch (Index) {
    case 0: return QStringLiteral("Затраты на приобретение");
    case 1: return QStringLiteral("Прочие затраты, увеличивающие стоимость");
    default: return QString();
    }
}

// Whether period I of a supplier of a fixed asset may take costs: not after
// the period in which its investment row puts the asset into operation.
bool OPFPeriodOpen(TKvorItem *Row, int I)
{
    // An item of another class is refused, which makes its cells read-only in both GetCanEdit
    // methods that ask here.
    auto *supplier = dynamic_cast<TOPFSupplierItem *>(Row);
    if (!supplier)
        return false;
    const int operation = supplier->IDate();
    // Zero means no limit. With an operation period of 5, periods up to and including 5 are open
    // and period 6 is closed.
    return operation == 0 || I <= operation;
}

// Returns null both for a missing reflector and for one whose item is not a TCustomerItem, so
// callers need to test only one pointer before reading supplier options.
TCustomerItem *SupplierCustomerOf(TReflector *R)
{
    return R ? dynamic_cast<TCustomerItem *>(R->Item()) : nullptr;
}

} // namespace

// Must run after the base constructor has created the button and the menu actions, since it only
// replaces their texts; the derived constructors call it from their bodies for that reason.
void NameSupplierCommands(TIOOneDataCustomersForm *Form)
{
    Form->sbCustomers->setToolTip(QStringLiteral("Формирование списка поставщиков"));
    Form->miCustomers->setText(QStringLiteral("Формирование списка поставщиков ..."));
    Form->miRenameCustomer->setText(QStringLiteral("Изменение характеристик поставщика ..."));
}

// ---- quantities of resources -----------------------------------------------------------------

TMatResSuppliersForm::TMatResSuppliersForm(TViewLink *AViewLink, quint16 AViewType)
    : TIONatCustomersForm(AViewLink, AViewType,
                          QStringLiteral("Планирование закупки ресурсов у поставщиков (количество)"))
{
    NameSupplierCommands(this);
}

// ---- purchases of resources ------------------------------------------------------------------

TBuySuppliersForm::TBuySuppliersForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOCustomersForm(AViewLink, AViewType,
                       QStringLiteral("Планирование приобретения материальных ресурсов у поставщиков"))
{
    miRenameCustomer->setText(QStringLiteral("Изменение характеристик поставщика ..."));
    sbCustoms = AddPanelButton(pnButtons, "sbCustoms", QStringLiteral("Т"),
                               QStringLiteral("Ввозные таможенные платежи"));
    sbExcise = AddPanelButton(pnButtons, "sbExcise", QStringLiteral("А"), QStringLiteral("Акцизы"));
    connect(sbCustoms, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomsClick(); }); });
    connect(sbExcise, &QToolButton::clicked, this, [this] { RunCommand([this] { actExciseClick(); }); });
}

// The class of the root is asserted before the base takes it. The factor action is then hidden for
// a resource planned by cost, because GetCurrentFactor gives a fixed answer there and a choice
// would have no effect.
void TBuySuppliersForm::SetRootItem(TKvorItem *Row)
{
    KVOR_ASSERT(!Row || dynamic_cast<TCustomMatResItem *>(Row), "TBuySuppliersForm.AddItem");
    TIOCustomersForm::SetRootItem(Row);
    const bool byCost = RootNormedByCost();
    miChangeActiveFactor->setVisible(!byCost);
    miChangeActiveFactor->setEnabled(!byCost);
    if (Row)
        AdjustMinFirstColWidth(Row->GetName());
}

// No root, or a root that is not a material resource, counts as planned by cost, so an empty
// window does not offer the factor choice either.
bool TBuySuppliersForm::RootNormedByCost()
{
    auto *resource = dynamic_cast<TCustomMatResItem *>(FRootSt.Get());
    return !resource || resource->GetIsNormByCost();
}

// For a root planned by cost the factor is pinned to 2, whatever the base form has selected;
// otherwise the base's choice stands.
int TBuySuppliersForm::GetCurrentFactor()
{
    return RootNormedByCost() ? 2 : TIOCustomersForm::GetCurrentFactor();
}

void TBuySuppliersForm::CheckMenus(int ACol, int ARow)
{
    TIOCustomersForm::CheckMenus(ACol, ARow);
    // Set again after the base call, so that whatever the base does to the menus cannot bring the
    // action back for a root planned by cost.
    const bool byCost = RootNormedByCost();
    miChangeActiveFactor->setVisible(!byCost);
    miChangeActiveFactor->setEnabled(!byCost);
}

TCustomerReflector *TBuySuppliersForm::NewOwnRowReflector(TCustomerItem *Row, const QString &Alias)
{
    return new TMatResSupplierReflector(Row, this, Alias);
}

TCustomerReflector *TBuySuppliersForm::NewPartnerRowReflector(TCustomerItem *Row, const QString &Alias)
{
    return new TBuyImportSupplierReflector(Row, this, Alias);
}

void TBuySuppliersForm::AddPartnerRows(TCustomerItem *Row)
{
    // The first triple is the same as HeaderKinds and serves the variant's currency, the second
    // the supplier's own. Index 5 stands in both because it is the quantity, the index the
    // quantities window also uses, and a quantity does not depend on currency; only the two outer
    // indexes change, 4 to 7 and 6 to 8.
    AddCurrencySplit(Row, {4, 5, 6}, {7, 5, 8}, QStringLiteral("  а) в %1"), QStringLiteral("  б)  в %1"));
}

// Both buttons follow the current row and are disabled when it holds no supplier. Customs depends
// on the row's Options, while excise depends on GetItemOptions and is enabled by either of two
// excise options.
void TBuySuppliersForm::UpdateRowButtons(int ARow)
{
    TCustomerItem *row = SupplierCustomerOf(RowReflector(ARow));
    sbCustoms->setEnabled(row && row->Options().Contains(pioCustoms));
    const TItemOptions options = row ? row->GetItemOptions() : TItemOptions();
    sbExcise->setEnabled(options.Contains(pioExcised) || options.Contains(pioExciseToCost));
}

void TBuySuppliersForm::sbCustomsClick()
{
    TCustomerItem *row = SupplierCustomerOf(RowReflector(grItems->Row()));
    // The pointer travels as an integer, so it is first converted to TKvorObject: the receiver can
    // only cast back correctly to the type that was stored, and a derived pointer may have a
    // different address.
    if (row && row->Options().Contains(pioCustoms))
        ViewLink()->Perform(VmOpenZoomView, VkMatResCustomPay, intptr_t(static_cast<TKvorObject *>(row)));
}

// The excise window is opened for the root resource and not for the current supplier, although the
// current row decides whether the button is enabled.
void TBuySuppliersForm::actExciseClick()
{
    if (FRootSt)
        ViewLink()->Perform(VmOpenZoomView, VkSupplierExcise, intptr_t(static_cast<TKvorObject *>(FRootSt)));
}

// ---- purchases of expenses -------------------------------------------------------------------

TIOExpensesSuppliersForm::TIOExpensesSuppliersForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOOneDataCustomersForm(AViewLink, AViewType, QStringLiteral("Поставщики материальных ресурсов"))
{
    NameSupplierCommands(this);
}

void TIOExpensesSuppliersForm::SetRootItem(TKvorItem *Row)
{
    // Taking the same root again would only rebuild the header, so it is skipped.
    if (Row == FRootSt)
        return;
    TSumCustomerReflector *header = nullptr;
    if (Row) {
        header = new TSumCustomerReflector(Row, this);
        // An expense has a single data series, so all three index slots hold the value that
        // GetDataIndex returns.
        header->InitReflector(4, 4, 4, false);
    }
    // With a null root the header is null too, which leaves the window without a root.
    TakeRoot(Row, header);
}

int TIOExpensesSuppliersForm::AddItem(TKvorItem *AItem)
{
    auto *row = dynamic_cast<TCustomerItem *>(AItem);
    KVOR_ASSERT(row, "AddItem");
    // Index 4 is read for the variant's currency and index 7 for the supplier's own. The two
    // makers let the own-currency row get an import reflector while the others get the plain one.
    AddPartnerCurrencyRows(
        this, row, {4, 4, 4}, {7, 7, 7}, QStringLiteral("  а) в %1"), QStringLiteral("  б)  в %1"),
        [this, row](const QString &Alias) { return new TCustomerReflector(row, this, Alias); },
        [this, row](const QString &Alias) { return new TImportCustomerReflector(row, this, Alias); });
    // One supplier can add several rows, and the result is the index of the last. If the list held
    // 4 reflectors and 3 were added, the count is 7 and the result is 6.
    return ReflexCount() - 1;
}

// ---- purchases of fixed assets ---------------------------------------------------------------

bool TOPFSupplierReflector::GetCanEdit(int I, int J)
{
    // The period limit only narrows what the base class allows. The import reflector repeats the
    // same test because it descends from a different base.
    return TCustomerReflector::GetCanEdit(I, J) && OPFPeriodOpen(GetItem(), I);
}

bool TOPFImportSupplierReflector::GetCanEdit(int I, int J)
{
    return TImportCustomerReflector::GetCanEdit(I, J) && OPFPeriodOpen(GetItem(), I);
}

TOPFSupplierForm::TOPFSupplierForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, QStringLiteral("План приобретения основных средств и НА у поставщиков"), 2,
                     2)
{
    sbSuppliers = AddPanelButton(pnButtons, "sbSuppliers", QStringLiteral("П"),
                                 QStringLiteral("Формирование списка поставщиков ..."));
    sbCustoms = AddPanelButton(pnButtons, "sbCustoms", QStringLiteral("Т"),
                               QStringLiteral("Ввозные таможенные платежи"));
    connect(sbSuppliers, &QToolButton::clicked, this, [this] { RunCommand([this] { sbSuppliersClick(); }); });
    connect(sbCustoms, &QToolButton::clicked, this, [this] { RunCommand([this] { sbCustomsClick(); }); });
    miSuppliers = AddMenuAction(QStringLiteral("Формирование списка поставщиков ..."), QKeySequence(),
                                [this] { RunCommand([this] { sbSuppliersClick(); }); });
    miRenameSupplier = AddMenuAction(QStringLiteral("Изменение характеристик поставщика ..."),
                                     QKeySequence(Qt::CTRL | Qt::Key_E),
                                     [this] { RunCommand([this] { RenameCurrentItem(); }); });
    miMoveData = AddMenuAction(QStringLiteral("Копирование из статьи в статью ..."), QKeySequence(),
                               [this] { RunCommand([this] { miMoveDataClick(); }); });
    // The action already has a handler from the base form. All its receivers are removed first,
    // since otherwise one click would run both the base's step and this form's.
    QObject::disconnect(miChangeGraphicIndex, &QAction::triggered, nullptr, nullptr);
    connect(miChangeGraphicIndex, &QAction::triggered, this, [this] { RunCommand([this] { ChangeGraphicIndex(); }); });
    grItems->SetOptions(grItems->Options() + TQivGridOptions{goRowMoving});
    // The list number 24000 is also used by UpdateItemList and miMoveDataClick; the three must
    // agree, or moving and copying would work on a different list from the one shown.
    grItems->OnRowMoved = [this](TQivCustomGrid *, int From, int To) {
        RunCommand([&] { MovePartnerRow(this, FRootSt, 24000, From, To); });
    };
    grItems->OnRowCanBeMarked = [this](TQivCustomGrid *, int ARow, bool &V) { grItemsRowCanBeMarked(ARow, V); };
}

void TOPFSupplierForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    // The handler set so far is kept and called second, so the chart index and mark type are
    // already up to date when it runs. It has to be read after the base FormCreate, or a handler
    // installed there would be lost.
    const auto base = grItems->OnRowMarkChanged;
    grItems->OnRowMarkChanged = [this, base](TQivCustomGrid *S, int ARow, bool AMarked) {
        grItemsRowMarkChanged(ARow, AMarked);
        if (base)
            base(S, ARow, AMarked);
    };
    // Refreshing the form rebuilds the supplier rows from the partner list.
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

// Messages about the root are offered to the shared handler first and go no further if it takes
// them. After a grid update the customs button is computed again, because the current row may now
// hold another supplier.
bool TOPFSupplierForm::HandleMessage(TMessage &M)
{
    if (HandleRootItemMessage(M, FRootSt, [this](TKvorItem *Row) { SetRootItem(Row); }))
        return true;
    switch (M.Msg) {
    case VmUpdateGrid: {
        const bool handled = TIOPlanEcoForm::HandleMessage(M);
        UpdateCustomsButton();
        return handled;
    }
    default:
        return TIOPlanEcoForm::HandleMessage(M);
    }
}

void TOPFSupplierForm::SetRootItem(TKvorItem *Row)
{
    if (Row == FRootSt)
        return;
    // The old header reflects the old root, so it is freed before the reference is replaced. With
    // a null row no new header is made, but the view is still initialised again and so drops the
    // old content.
    FreeRootReflector();
    FRootSt = Row;
    if (Row) {
        auto *header = new TOPFSumSupplierReflector(Row, this);
        // Indexes 10 and 11 feed sub-columns 0 and 1, the same pairing miMoveDataClick uses; the
        // third slot stays 0 because there are only two sub-columns.
        header->InitReflector(10, 11, 0, true);
        FRootReflector = header;
        // The window works in the family of its root, and miMoveDataClick later recalculates that
        // family.
        SetFamilyNo(Row->GetFamilyNo());
    }
    InitView();
}

// Rebuilds all supplier rows between BeginUpdate and EndUpdate. The catch block ends the update
// before passing the exception on, so the pair stays balanced even when a row of the wrong class
// trips the assertion. A root without a partner list simply gives no supplier rows.
void TOPFSupplierForm::UpdateItemList()
{
    if (!FRootSt)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        if (TKvorHostObject *list = FRootSt->GetPartnerList(24000))
            for (int i = 0; i < list->GetCount(); ++i) {
                auto *row = dynamic_cast<TCustomerItem *>(list->GetItems(i));
                KVOR_ASSERT(row, "TOPFSupplierForm.AddItem");
                // The variant's currency uses indexes 10 and 11, the supplier's own currency 17
                // and 18.
                AddPartnerCurrencyRows(
                    this, row, {10, 11, 0}, {17, 18, 0}, QStringLiteral("  а) в %1"), QStringLiteral("  б)  в %1"),
                    [this, row](const QString &Alias) { return new TOPFSupplierReflector(row, this, Alias); },
                    [this, row](const QString &Alias) { return new TOPFImportSupplierReflector(row, this, Alias); });
            }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    // Done after the rebuild, when the current grid row can be matched to its new reflector.
    UpdateCustomsButton();
}

void TOPFSupplierForm::UpdateCustomsButton()
{
    TCustomerItem *row = SupplierCustomerOf(RowReflector(grItems->Row()));
    sbCustoms->setEnabled(row && row->Options().Contains(pioCustoms));
}

void TOPFSupplierForm::sbCustomsClick()
{
    TCustomerItem *row = SupplierCustomerOf(RowReflector(grItems->Row()));
    // UpdateCustomsButton disables the button when there is no supplier row, so a missing row here
    // is treated as a program error and not as something to ignore.
    KVOR_ASSERT(row, "TOPFSupplierForm.sbCustomsClick");
    if (row->Options().Contains(pioCustoms))
        ViewLink()->Perform(VmOpenZoomView, VkInvestCustomPay, intptr_t(static_cast<TKvorObject *>(row)));
}

void TOPFSupplierForm::sbSuppliersClick()
{
    KVOR_ASSERT(FRootSt, "TOPFSupplierForm.sbSuppliersClick");
    // This class name has to match the class OPFPeriodOpen casts to; supplier rows of another
    // class would be read-only in every period.
    ChoosePartnersOfRow(this, FRootSt, psInvestor, QStringLiteral("TOPFSupplierItem"), false);
}

// A row without a supplier is ignored, and the other views are told to refresh only when the
// dialog reports a change.
void TOPFSupplierForm::RenameCurrentItem()
{
    if (TCustomerItem *row = SupplierCustomerOf(RowReflector(grItems->Row())))
        if (ChangePartnerRow(this, row, TItemOptions{pioCustoms}))
            Perform(VmUpdateOtherViews, 0, 0);
}

void TOPFSupplierForm::miMoveDataClick()
{
    TCustomerItem *row = SupplierCustomerOf(RowReflector(grItems->Row()));
    if (!row || !FRootSt)
        return;
    const int s = GetSubColumn(grItems->Col());
    // The cursor's sub-column picks the series to copy: sub-column 0 gives index 10, sub-column 1
    // gives 11, and anything else gives 0.
    const int index = s == 0 ? 10 : (s == 1 ? 11 : 0);
    // The project is recalculated from period 1 to the end of its range, and only if something was
    // copied.
    if (CopyCustomerData(FRootSt, row, 24000, index))
        ViewLink()->RecalcProject(FamilyNo(), 1, Project()->GetRange());
}

// The base call may switch the copy and delete actions on again, so they are hidden afterwards at
// every menu check, as FormCreate did at the start.
void TOPFSupplierForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    miMoveData->setEnabled(ReflexCount() > 1);
}

void TOPFSupplierForm::GetFixedRowCaption(int Index, QString &S)
{
    S = SubColumnCaption(Index);
}

void TOPFSupplierForm::CalcFixedRowHeights()
{
    KVOR_ASSERT(grItems->FixedRows() <= 2, "TOPFSupplierForm.CalcFixedRowHeights");
    const QFontMetrics metrics(grItems->font());
    // Row 0 gets room for three lines of text, which the long sub-column captions need. With a
    // font height of 16 that is 48 plus the grid margins.
    grItems->SetRowHeights(0, 3 * metrics.height() + GridMargins());
}

int TOPFSupplierForm::CalcFirstColWidth()
{
    int w = TIOPlanEcoForm::CalcFirstColWidth();
    if (FRootReflector) {
        TMeasureCanvas measure(grItems->font());
        // The column is widened for the header's name with a margin on both sides: a base width of
        // 120, a name of 150 and margins of 3 give 156.
        w = std::max(w, FRootReflector->NameWidth(measure.Canvas()) + 2 * grItems->Margins());
    }
    return w;
}

int TOPFSupplierForm::GetRecalcStopIndex(int)
{
    TKvorHostObject *variant = Project();
    // The index passed in is not used, and without a project the result is 0.
    return variant ? variant->GetRange() : 0;
}

bool TOPFSupplierForm::IsGraphicColumn(int ACol, int ARow)
{
    // A graphic index equal to HeaderPeriod stands for both sub-columns, so each data column then
    // qualifies; otherwise only the sub-column with that index does. Grid row 1 is left out in
    // either case.
    return CanShowGraphics() && ACol >= grItems->FixedCols() && ARow != 1 &&
           (GetSubColumn(ACol) == GraphicIndex() || GraphicIndex() == grItems->HeaderPeriod());
}

void TOPFSupplierForm::ChangeGraphicIndex()
{
    const int both = grItems->HeaderPeriod();
    // With two sub-columns and exactly one marked row the index runs 0, 1, 2 and back to 0; with
    // no marks or several it runs 0, 1, 0.
    int next = GraphicIndex() + 1;
    // Both sub-columns make one chart of a single row.
    if (next > both || (next == both && GetMarkedRowCount() != 1))
        next = 0;
    FGRIndex = next;
    grItems->viewport()->update();
    KVOR_ASSERT(ViewLink(), "TOPFSupplierForm.miChangeGraphicFactorClick");
    ViewLink()->SelectionChanged();
}

// A row needs a reflector with data, and marking must not be blocked by FMarkType. This covers one
// order of marking, an own-currency row after others; grItemsRowMarkChanged covers the reverse.
void TOPFSupplierForm::grItemsRowCanBeMarked(int ARow, bool &CanMark)
{
    TReflector *r = RowReflector(ARow);
    CanMark = r && r->DataType(0) != dtNone && FMarkType != mtNONE;
    // A row in a partner's own currency is charted alone.
    if (CanMark && dynamic_cast<TOPFImportSupplierReflector *>(r) && GetMarkedRowCount() > 0)
        CanMark = false;
}

void TOPFSupplierForm::grItemsRowMarkChanged(int ARow, bool AMarked)
{
    // The combined chart holds for one row only, so a second mark sends the index back to
    // sub-column 0.
    if (GetMarkedRowCount() > 1 && FGRIndex == grItems->HeaderPeriod())
        FGRIndex = 0;
    // Marking an own-currency row sets mtNONE, which makes grItemsRowCanBeMarked refuse further
    // rows; removing a mark sets mtANY and opens marking again.
    if (AMarked && dynamic_cast<TOPFImportSupplierReflector *>(RowReflector(ARow)))
        FMarkType = mtNONE;
    else if (!AMarked)
        FMarkType = mtANY;
}

void TOPFSupplierForm::DropSelections()
{
    TIOPlanEcoForm::DropSelections();
    // Without this reset, an mtNONE left by an own-currency row could go on blocking marks after
    // the selection is gone.
    FMarkType = mtANY;
}

void TOPFSupplierForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    // The callback captures nothing, so it does not depend on the form still existing when the
    // export calls it.
    Info.EIOnGetSubNames = [](TExportMaster *) { return QStringList{SubColumnCaption(0), SubColumnCaption(1)}; };
}
