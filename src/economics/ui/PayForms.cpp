/*
 * Shows payment lines for one root item, each line holding a single data kind of that root across
 * the periods. A new root arrives through SetRootItem, by direct call or by message; it drops the
 * old header reflector, takes over the root's family number, builds a new header reflector and
 * initialises the view again. The drawing and width code works from that shared reflector and
 * skips it while it is null. The total-line variant owns one more reflector, which is released
 * along with the header one.
 */
#include "economics/ui/PayForms.h"

#include "core/Exceptions.h"
#include "core/ExportReflectors.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "economics/ui/EcoReflectors.h"
#include "views/QivDrawGrid.h"
#include "views/Reflectors.h"
#include "views/TextMeasures.h"

#include <QAction>
#include <QPainter>

bool HandleRootItemMessage(TMessage &M, TKvorItem *Root, const std::function<void(TKvorItem *)> &SetRoot)
{
    switch (M.Msg) {
    case VmGetRootItem:
        M.Result = reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(Root));
        return true;
    case VmSetRootItem:
        // A zero LParam or an object that is not a TKvorItem becomes null here, so SetRoot must
        // accept null as "no root".
        SetRoot(dynamic_cast<TKvorItem *>(reinterpret_cast<TKvorObject *>(M.LParam)));
        return true;
    default:
        return false;
    }
}

// ---- the payment window ----------------------------------------------------------------------

TfmPayForm::TfmPayForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOPlanEcoForm(AViewLink, AViewType, DesignCaption, 1, 1)
{
    grItems->SetShowIndicator(false);
}

void TfmPayForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    miChangeActiveFactor->setVisible(false);
    miChangeActiveFactor->setEnabled(false);
}

bool TfmPayForm::HandleMessage(TMessage &M)
{
    return HandleRootItemMessage(M, FRootSt, [this](TKvorItem *Row) { SetRootItem(Row); }) ||
           TIOPlanEcoForm::HandleMessage(M);
}

void TfmPayForm::SetRootItem(TKvorItem *Row)
{
    if (Row == FRootSt)
        return;
    FRootSt = Row;
    // The call is virtual, so a window with a total line drops that line here too, before anything
    // is built for the new root. A null root leaves the family number as it was and the header
    // empty.
    FreeRootReflector();
    if (Row) {
        SetFamilyNo(Row->GetFamilyNo());
        FRootReflector = new TSumNoDataReflector(Row, this);
    }
    InitView();
}

TPayReflector *TfmPayForm::AddPayLine(const QString &Caption, int Kind)
{
    auto *line = new TPayReflector(FRootSt, this, Caption, Kind);
    AddReflector(line);
    return line;
}

void TfmPayForm::CaptionAfterOwner(const QString &Registered)
{
    QString owner;
    GetRootItemName(owner);
    // GetAliasCaption answers from the stored caption, so that is set before the window's text is
    // refreshed.
    SetStoredCaption(owner + Registered);
    UpdateCaption();
}

void TfmPayForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    // Repeated after the base's check, which could otherwise bring the command back each time the
    // menu is prepared.
    miChangeActiveFactor->setVisible(false);
    miChangeActiveFactor->setEnabled(false);
}

void TfmPayForm::DrawFixedRow(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FRootReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    // Date index -1 stands for the fixed columns, where the name goes; period columns stay blank
    // unless ShowRootValues is overridden.
    if (ACol < grItems->FixedCols())
        FRootReflector->Paint(canvas, rect, -1, 0);
    else if (ShowRootValues())
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), 0);
}

int TfmPayForm::CalcFirstColWidth()
{
    // The widest of the base width, header name and footer name wins. With margins of 3 a side, a
    // base width of 120 and a header name of 150, the column becomes 156.
    int w = TIOPlanEcoForm::CalcFirstColWidth();
    TMeasureCanvas measure(grItems->font());
    const int margins = 2 * grItems->Margins();
    if (FRootReflector)
        w = std::max(w, FRootReflector->NameWidth(measure.Canvas()) + margins);
    if (TReflector *footer = GetFooterReflectors(0))
        w = std::max(w, footer->NameWidth(measure.Canvas()) + margins);
    return w;
}

void TfmPayForm::grItemsEditCell(TQivCustomGrid *, int, int, bool &CanEdit)
{
    CanEdit = !IsReadOnly();
}

// ---- the payment window with a total line ----------------------------------------------------

TfmSumPay::TfmSumPay(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TfmPayForm(AViewLink, AViewType, DesignCaption)
{
    grItems->SetFooterRowCount(1);
}

TfmSumPay::~TfmSumPay()
{
    SetFooterReflector(nullptr);
}

void TfmSumPay::SetFooterReflector(TPayReflector *Value)
{
    TPayReflector *old = FFooterReflector;
    // The field is switched before the delete, so a VmReflectorFreed message about the old line no
    // longer matches it. Passing the current line again must not delete it.
    FFooterReflector = Value;
    if (old != Value)
        delete old;
}

void TfmSumPay::FreeRootReflector()
{
    SetFooterReflector(nullptr);
    TfmPayForm::FreeRootReflector();
}

bool TfmSumPay::HandleMessage(TMessage &M)
{
    // The line is already being freed elsewhere, so the pointer is only cleared; keeping it would
    // lead to a second delete in SetFooterReflector.
    if (M.Msg == VmReflectorFreed && FFooterReflector &&
        reinterpret_cast<TReflector *>(M.LParam) == FFooterReflector) {
        FFooterReflector = nullptr;
        return true;
    }
    return TfmPayForm::HandleMessage(M);
}

void TfmSumPay::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FFooterReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol < grItems->FixedCols())
        FFooterReflector->Paint(canvas, rect, -1, 0);
    else
        FFooterReflector->Paint(canvas, rect, GetDateIndex(ACol), 0);
}

void TfmSumPay::FillExportParams(TExportInfoStruct &Info)
{
    TfmPayForm::FillExportParams(Info);
    // The footer is looked up when the export runs, not now, so the callback needs the window to
    // be alive then.
    Info.EIOnFillFooter = [this](TExportMaster *Master) {
        if (FFooterReflector)
            ExportReflector(Master, FFooterReflector);
    };
}
