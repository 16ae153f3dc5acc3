/*
 * Shows and edits the debts a plan starts with, one grid row per partner. SetRootItem hands a debt
 * row to TakeRoot, which builds the header reflector and, through the virtual
 * MakeFooterReflectors, the two footers; InitView follows. UpdateItemList then fills the grid with
 * one TDebtsReflector per partner row. Painting goes through ColumnDateIndex, which turns a grid
 * column into a date index: 0 for the opening debt, the range plus 1 for what is left. The
 * opening-debt editor and the copy command change data and then recalculate the project from index
 * 0. The two derived windows supply captions, sheet names and footers.
 */
#include "partners/ui/OldDebtsViews.h"

#include "partners/ui/CustomDebtsViews.h"
#include "core/DataPrecisions.h"
#include "core/Exceptions.h"
#include "core/ExportInfos.h"
#include "core/ExportReflectors.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "economics/ui/CustomProductViews.h"
#include "economics/CustomerItems.h"
#include "partners/PartnerItems.h"
#include "partners/PartnerLists.h"
#include "partners/ui/CustomersViews.h"
#include "partners/ui/MoveCustomerDlgs.h"
#include "economics/ui/PayForms.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {


QString UpperFirst(QString S)
{
    if (!S.isEmpty())
        S[0] = S[0].toUpper();
    return S;
}

// A null item counts as range 0, so callers that add 1 for the "debt left" index get 1 instead of
// failing.
int RangeOf(TKvorItem *Item)
{
    return Item ? Item->GetRange() : 0;
}

} // namespace

QString DebitorsSheetName(qint16 Ident)
{
    // The split lies at 200: 199 gives the long-term name, 200 the short-term one. TDebitorsForm
    // uses the same limit for its caption and footer, so the three must change together.
    return u"Погашение_%1_ДЗ"_s.arg(Ident >= 200 ? u"краткоср"_s : u"долгоср"_s);
}

QString CreditorsSheetName(qint16 Ident)
{
    QString subject;
    switch (Ident) {
    case 21: subject = u"сырье"_s; break;
    case 22: subject = u"ОС_и_НА"_s; break;
    case 23: subject = u"прочие_работы"_s; break;
    // Any other Ident leaves the subject empty, and the name then ends with the underscore of the
    // prefix.
    default: break;
    }
    return u"Погашение_КЗ_за_"_s + subject;
}

// ---- reflectors ------------------------------------------------------------------------------

int TDebtsReflector::ConvertIndex(int J)
{
    // Turns a sub-column into the data kind to read. The sum reflector computes sub-columns from 2
    // up itself, so its GetData asks the base only for 0 and 1.
    switch (J) {
    case 0: return 73;
    case 1: return 0;
    default: return -1;
    }
}

void TSumDebtsReflector::GetData(Currency &AData, int I, int J)
{
    if (J < 2) {
        TDebtsReflector::GetData(AData, I, J);
        return;
    }
    // Sub-column 0 less sub-column 1 at the same index: 120 and 100 give 20. The calls name the
    // base class on purpose: a virtual call on a footer would return to its GetData, which puts
    // FSubColumn in place of J, and with FSubColumn 2 would recurse without end.
    Currency own;
    TDebtsReflector::GetData(AData, I, 0);
    TDebtsReflector::GetData(own, I, 1);
    AData -= own;
}

TColor TSumDebtsReflector::GetColors(int I, int J)
{
    switch (J) {
    case 0: return clTeal;
    case 1: return clNavy;
    case 2: return clRed;
    default: return TDebtsReflector::GetColors(I, J);
    }
}

bool TDebtsFooterReflector::HasValue(int I)
{
    // With a range of 12 only indexes 0 and 13 have a value; 1 to 12 are the periods.
    return I == 0 || I == RangeOf(GetItem()) + 1;
}

// J is ignored: FSubColumn, fixed at construction, decides what the line shows, whichever
// sub-column the painter asks for. AData is cleared first so that a period index returns zero and
// not the caller's old value.
void TDebtsFooterReflector::GetData(Currency &AData, int I, int)
{
    AData = Currency();
    if (HasValue(I))
        TSumDebtsReflector::GetData(AData, I, FSubColumn);
}

// Takes J before I, the reverse of GetData. Period indexes answer dtNone, in step with HasValue.
TTypeEcoData TDebtsFooterReflector::FormatDataType(int J, int I, TPaintMode Mode)
{
    return HasValue(I) ? TSumDebtsReflector::FormatDataType(J, I, Mode) : dtNone;
}

// ---- TCustomOldDebtsForm ---------------------------------------------------------------------

TCustomOldDebtsForm::TCustomOldDebtsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOPlanEcoForm(AViewLink, AViewType, DesignCaption, 1, 1)
{
    // The fixed columns are the name, the opening debt and the debt left. ColumnDateIndex and the
    // drawing methods rely on these positions, and the footer count must match the size of
    // FFooter.
    grItems->SetFixedCols(3);
    grItems->SetFooterRowCount(2);
    sbDebts = AddPanelButton(pnButtons, "sbDebts", u"Д"_s, u"Формирование списка дебиторов"_s);
    pnButtons->setVisible(true);
    connect(sbDebts, &QToolButton::clicked, this, [this] { RunCommand([this] { sbDebtsClick(); }); });
    miDebts = AddMenuAction(u"Формирование списка дебиторов"_s, QKeySequence(),
                            [this] { RunCommand([this] { sbDebtsClick(); }); });
    miEditStartData = AddMenuAction(u"Задолженность на начало планирования"_s, QKeySequence(Qt::CTRL | Qt::Key_Return),
                                    [this] { RunCommand([this] { miEditStartDataClick(); }); });
    miMoveData = AddMenuAction(u"Копирование из статьи в статью ..."_s, QKeySequence(),
                               [this] { RunCommand([this] { miMoveDataClick(); }); });
    grItems->SetOptions(grItems->Options() + TQivGridOptions{goRowMoving});
    // The partner group comes from the status of the current row, which is psDebts when no partner
    // can be found.
    grItems->OnRowMoved = [this](TQivCustomGrid *, int From, int To) {
        RunCommand([&] { MovePartnerRow(this, FRootSt, PartnerGroupOf(PartnerStatus()), From, To); });
    };
    // No row is charted.
    grItems->OnRowCanBeMarked = [](TQivCustomGrid *, int, bool &CanMark) { CanMark = false; };

    // A child of the viewport, so the rectangle from CellRect can be used as its geometry. The
    // event filter gives it its Enter, Escape and focus-loss handling.
    edStartData = new QLineEdit(grItems->viewport());
    edStartData->setObjectName(u"edStartData"_s);
    edStartData->hide();
    edStartData->installEventFilter(this);
}

TCustomOldDebtsForm::~TCustomOldDebtsForm()
{
    // The footers are kept in FFooter and not added to the grid's rows, so the form frees them
    // itself.
    for (TReflector *&footer : FFooter) {
        delete footer;
        footer = nullptr;
    }
}

void TCustomOldDebtsForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    SetLimit(235);
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

TReflector *TCustomOldDebtsForm::FooterReflector(int Index) const
{
    return Index >= 0 && Index < 2 ? FFooter[Index] : nullptr;
}

bool TCustomOldDebtsForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmReflectorFreed) {
        // The pointer is only compared, not dereferenced, because the reflector is going away.
        auto *freed = reinterpret_cast<TReflector *>(M.LParam);
        // If the row being edited is freed, the editor closes, so ApplyStartData cannot write
        // through a dead pointer. The message still goes on, since the same reflector may be a
        // grid row the base has to drop.
        if (freed == FStartDataRow) {
            FStartDataRow = nullptr;
            edStartData->hide();
        }
        for (TReflector *&footer : FFooter)
            if (footer && freed == footer) {
                // A footer is known only to this class, so the message ends here.
                footer = nullptr;
                return true;
            }
    }
    // Root messages come back through the virtual SetRootItem, so a derived window also renews its
    // captions. The base gets the message only if it was not handled as a root message.
    return HandleRootItemMessage(M, FRootSt, [this](TKvorItem *Row) { SetRootItem(Row); }) ||
           TIOPlanEcoForm::HandleMessage(M);
}

void TCustomOldDebtsForm::FreeRootReflector()
{
    for (TReflector *&footer : FFooter) {
        // The slot is emptied before the delete, so nothing that runs during destruction can reach
        // the dying footer through FFooter.
        TReflector *r = footer;
        footer = nullptr;
        delete r;
    }
    TIOPlanEcoForm::FreeRootReflector();
}

void TCustomOldDebtsForm::TakeRoot(TKvorItem *Row)
{
    // The old reflectors go before the root changes, as they were built for the previous row. A
    // null Row stops after that, leaving no header and no footers. The view is not refreshed here:
    // callers do so with InitView once they have set the alias and caption on the new header
    // reflector.
    FreeRootReflector();
    FRootSt = Row;
    if (!Row)
        return;
    FRootReflector = new TSumDebtsReflector(Row, this);
    SetFamilyNo(Row->GetFamilyNo());
    MakeFooterReflectors(Row);
}

void TCustomOldDebtsForm::SetRootItem(TKvorItem *Row)
{
    TakeRoot(Row);
    InitView();
}

TPartnerStatus TCustomOldDebtsForm::GetPartnerStatus()
{
    // Goes from the current grid row to its customer row, then to that row's master, the partner.
    // If any link is absent or of another type, the answer is psDebts.
    TReflector *r = RowReflector(grItems->Row());
    auto *row = r ? dynamic_cast<TCustomerItem *>(r->Item()) : nullptr;
    if (auto *partner = row ? dynamic_cast<TBasePartnerItem *>(row->Master()) : nullptr)
        return partner->PartnerStatus();
    return psDebts;
}

void TCustomOldDebtsForm::UpdateItemList()
{
    if (!FRootSt)
        return;
    // Clearing and refilling form one update. The group is that of psDebts and not of the current
    // row, whose reflector has just been cleared. List entries that are not TKvorItem are skipped.
    RunInUpdate([this] {
        ClearReflectors();
        if (TKvorHostObject *list = FRootSt->GetPartnerList(PartnerGroupOf(psDebts)))
            for (int i = 0; i < list->GetCount(); ++i)
                if (auto *row = dynamic_cast<TKvorItem *>(list->GetItems(i)))
                    AddItem(row);
    });
}

int TCustomOldDebtsForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TCustomOldDebtsForm.AddItem");
    return AddReflector(new TDebtsReflector(AItem, this));
}

void TCustomOldDebtsForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    // Copying needs a second row as its destination.
    miMoveData->setEnabled(ReflexCount() > 1);
    miEditStartData->setEnabled(!IsReadOnly() && RowReflector(grItems->Row()) != nullptr);
}

void TCustomOldDebtsForm::sbDebtsClick()
{
    if (!FRootSt)
        return;
    ChoosePartnersOfRow(this, FRootSt, PartnerStatus(), u"TPartnerDebtItem"_s, false, true);
}

void TCustomOldDebtsForm::miMoveDataClick()
{
    TReflector *r = RowReflector(grItems->Row());
    auto *row = r ? dynamic_cast<TCustomerItem *>(r->Item()) : nullptr;
    if (!row || !FRootSt)
        return;
    // The copy leaves recalculation to its caller; it is done over the whole range, and only if
    // the user confirmed.
    if (CopyCustomerData(FRootSt, row, PartnerGroupOf(PartnerStatus()), GetDataIndex()))
        ViewLink()->RecalcProject(FamilyNo(), 0, Project()->GetRange());
}

// ---- the opening-debt editor -----------------------------------------------------------------

void TCustomOldDebtsForm::miEditStartDataClick()
{
    TReflector *r = RowReflector(grItems->Row());
    if (!r || IsReadOnly())
        return;
    // The row is remembered because the current grid row may change while the editor is open; the
    // value must go where it was read.
    FStartDataRow = r;
    Currency debt;
    r->GetData(debt, 0, 0);
    edStartData->setGeometry(grItems->CellRect(1, grItems->Row()));
    // QString::number always writes a dot, so it is replaced by the configured separator: 1234.5
    // becomes "1234,500" where that is a comma.
    edStartData->setText(
        QString::number(debt.ToDouble(), 'f', 3).replace(u'.', DataPrecision().DecimalSeparator()));
    edStartData->selectAll();
    edStartData->show();
    edStartData->setFocus();
}

void TCustomOldDebtsForm::HideStartData()
{
    // Cleared before hiding: hiding a focused editor raises FocusOut, which enters this method
    // again through eventFilter. The second pass finds nothing left to do.
    FStartDataRow = nullptr;
    edStartData->hide();
}

void TCustomOldDebtsForm::ApplyStartData()
{
    // Copied first, because a focus loss during the steps below would clear FStartDataRow.
    TReflector *r = FStartDataRow;
    if (!r)
        return;
    Currency value;
    // A text that does not read is reported there and changes nothing.
    if (TextToCurrency(value, edStartData->text()) != 0)
        return;
    // Writes to the same place miEditStartDataClick read: index 0, sub-column 0. Recalculation
    // therefore starts at 0 too.
    r->SetData(value, 0, 0);
    grItems->viewport()->update();
    if (TKvorItem *item = r->Item())
        ViewLink()->RecalcProject(item->GetFamilyNo(), 0, Project()->GetRange());
}

bool TCustomOldDebtsForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != edStartData)
        return TIOPlanEcoForm::eventFilter(Watched, Event);
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        // Ctrl+Return is left out because it is the shortcut that opens the editor.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           !key->modifiers().testFlag(Qt::ControlModifier);
        if (key->key() == Qt::Key_Escape || enter) {
            // Must run before the focus moves. setFocus on the grid raises FocusOut on the editor,
            // HideStartData then clears FStartDataRow, and the typed value would be dropped.
            if (enter)
                RunCommand([this] { ApplyStartData(); });
            grItems->setFocus();
            HideStartData();
            return true;
        }
    } else if (Event->type() == QEvent::FocusOut) {
        // Leaving the editor in any way other than Enter discards the text.
        HideStartData();
    }
    return TIOPlanEcoForm::eventFilter(Watched, Event);
}

// ---- drawing ---------------------------------------------------------------------------------

int TCustomOldDebtsForm::ColumnDateIndex(int ACol)
{
    // With a range of 12, column 1 gives 0 and column 2 gives 13. Column 0 holds the name and has
    // no date, hence -1.
    switch (ACol) {
    case 0: return -1;
    case 1: return 0;
    case 2: return RangeOf(FRootSt) + 1;
    default: return GetDateIndex(ACol);
    }
}

void TCustomOldDebtsForm::CalcFixedRowHeights()
{
    // DrawFixedColText wraps the two debt captions, so the header has to be high enough for them
    // as well as for the root name.
    FitHeaderRowToRootName();
    FitCaptionHeight(-1, 1, DebtAtStartCaption());
    FitCaptionHeight(-1, 2, DebtLeftCaption());
}

void TCustomOldDebtsForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (ACol != 1 && ACol != 2) {
        TIOPlanEcoForm::DrawFixedColText(ACol, ARow, ARect);
        return;
    }
    if (QPainter *canvas = GridCanvas())
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, ACol == 1 ? DebtAtStartCaption() : DebtLeftCaption());
}

void TCustomOldDebtsForm::DrawFixedRow(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FRootReflector)
        return;
    const int m = GridMargins();
    // Sub-column 0 of the root reflector is the partners' total.
    FRootReflector->Paint(canvas, ARect.adjusted(m, 0, -m, 0), ColumnDateIndex(ACol), 0);
}

void TCustomOldDebtsForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    if (ACol != 1 && ACol != 2) {
        TIOPlanEcoForm::DrawFixedCol(ACol, ARow, ARect);
        return;
    }
    TReflector *r = GetRowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = GridMargins();
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), ColumnDateIndex(ACol), 0);
}

void TCustomOldDebtsForm::DrawFooterCell(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    TReflector *footer = FooterReflector(ARow);
    // Period columns stay empty in the footer. The sub-column 0 passed below has no effect on the
    // value, as the footer reads its own FSubColumn.
    if (!canvas || !footer || ACol > 2)
        return;
    const int m = GridMargins();
    footer->Paint(canvas, ARect.adjusted(m, 0, -m, 0), ColumnDateIndex(ACol), 0);
}

int TCustomOldDebtsForm::CalcFirstColWidth()
{
    int w = TIOPlanEcoForm::CalcFirstColWidth();
    TMeasureCanvas measure(grItems->font());
    const int margins = 2 * grItems->Margins();
    // The first column also has to hold the footer names. Slots are null until a root is set.
    for (TReflector *footer : FFooter)
        if (footer)
            w = std::max(w, footer->NameWidth(measure.Canvas()) + margins);
    return w;
}

// ---- export ----------------------------------------------------------------------------------

void TCustomOldDebtsForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    FillDebtsExportLayout(Info);
    // The footers are read when the export runs, not when it is set up. A missing one stops the
    // export instead of yielding a sheet without its totals.
    Info.EIOnFillFooter = [this](TExportMaster *Master) {
        for (TReflector *footer : FFooter) {
            if (!footer)
                throw EDataObjError(u"Ошибка создания экспортного рефлектора"_s);
            ExportReflector(Master, footer);
        }
    };
}

void TCustomOldDebtsForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    ExportDebtsRow(this, R, ER, 0);
}

// ---- TDebitorsForm ---------------------------------------------------------------------------

TDebitorsForm::TDebitorsForm(TViewLink *AViewLink, quint16 AViewType)
    : TCustomOldDebtsForm(AViewLink, AViewType, u"Погашение"_s)
{
}

void TDebitorsForm::SetRootItem(TKvorItem *Row)
{
    // The same row again keeps the present reflectors and view.
    if (Row == FRootSt)
        return;
    TakeRoot(Row);
    if (FRootReflector) {
        FRootReflector->SetAlias(UpperFirst(Row->GetName()) + u", всего"_s);
        SetStoredCaption(u"Погашение %1 дебиторской задолженности покупателями"_s.arg(
            Row->GetIdentNo() >= 200 ? u"краткосрочной"_s : u"долгосрочной"_s));
        UpdateCaption();
        const QString sheet = DebitorsSheetName(Row->GetIdentNo());
        // The name is captured by value, so the handler does not depend on the row later.
        OnGetXLCaption = [sheet](TPrimaryForm *, QString &Value) { Value = sheet; };
    }
    InitView();
}

void TDebitorsForm::MakeFooterReflectors(TKvorItem *Row)
{
    const QString name = Row->GetIdentNo() > 199 ? u"Краткосрочная задолженность покупателей"_s
                                                 : u"Долгосрочная задолженность покупателей"_s;
    FFooter[0] = new TDebtsFooterReflector(Row, this, 1, clNavy, name);
    FFooter[1] = new TDebtsFooterReflector(Row, this, 2, clRed, u"Разница"_s);
}

void TDebitorsForm::GetRootItemName(QString &S)
{
    S = FRootSt ? UpperFirst(FRootSt->GetName()) : QString();
}

// ---- TCreditorsForm --------------------------------------------------------------------------

TCreditorsForm::TCreditorsForm(TViewLink *AViewLink, quint16 AViewType)
    : TCustomOldDebtsForm(AViewLink, AViewType, u"Погашение кредиторской задолженности перед поставщиками  "_s)
{
    // The base constructor has already given these controls their debtor texts.
    sbDebts->setToolTip(u"Формирование списка кредиторов"_s);
    sbDebts->setText(u"К"_s);
    miDebts->setText(u"Формирование списка кредиторов"_s);
}

void TCreditorsForm::SetRootItem(TKvorItem *Row)
{
    if (Row == FRootSt)
        return;
    TakeRoot(Row);
    if (FRootReflector) {
        FRootReflector->SetAlias(u"Всего "_s + Row->GetName());
        SetStoredCaption(u"Погашение кредиторской задолженности перед поставщиками  "_s + Row->GetName());
        UpdateCaption();
        const QString sheet = CreditorsSheetName(Row->GetIdentNo());
        OnGetXLCaption = [sheet](TPrimaryForm *, QString &Value) { Value = sheet; };
    }
    InitView();
}

void TCreditorsForm::MakeFooterReflectors(TKvorItem *Row)
{
    // Unlike the debtors window, the footers here stand on the parent row, so they compare the
    // figures of all its suppliers while the header covers only Row. A root without a parent is
    // therefore not accepted.
    TKvorItem *parent = Row->GetParent();
    KVOR_ASSERT(parent, "TCreditorsForm.SetRootItem");
    const QString name = u"Задолженность перед поставщиками, всего"_s;
    FFooter[0] = new TDebtsFooterReflector(parent, this, 1, clNavy, name);
    FFooter[1] = new TDebtsFooterReflector(parent, this, 2, clRed, u"Разница"_s);
}

void TCreditorsForm::GetRootItemName(QString &S)
{
    // Drops the first three characters before raising the next: "за сырье" gives "Сырье". A name
    // of three characters or fewer gives an empty string.
    S = FRootSt ? UpperFirst(FRootSt->GetName().mid(3)) : QString();
}
