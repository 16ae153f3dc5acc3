/*
 * Lists debt items as rows of repayments by period and shows, in two fixed columns, the debt at
 * the start and what remains after the last period. A derived window fills the grid on update
 * through FillDebtRows; ItemsToList turns an item and its children into TCrdRetReflector rows.
 * Painting, colouring and export share one convention: sub-column 1 of period 0 is the opening
 * debt, and of Range + 1 the remainder. The copy commands store through the rows, then recalculate
 * the following periods and report the change.
 */
#include "partners/ui/CustomDebtsViews.h"

#include "core/Exceptions.h"
#include "core/ExportInfos.h"
#include "core/ExportManagers.h"
#include "core/ExportReflectors.h"
#include "core/KvorHostObjects.h"
#include "core/PrivateMessages.h"
#include "core/RowValues.h"
#include "economics/ui/CustomProductViews.h"
#include "views/QivDrawGrid.h"
#include "views/ViewColors.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kByPartnersFlag = 8;

// Accepts null, so that callers can pass the reflector's item without a check of their own.
bool SplitPayable(TKvorItem *Item)
{
    return Item && Item->GetGroupNo() == 48 && Item->FlagSet(kByPartnersFlag);
}

} // namespace

QString DebtAtStartCaption()
{
    return u"Задолженность на начало"_s;
}

QString DebtLeftCaption()
{
    return u"Остаток задолженности"_s;
}

void FillDebtsExportLayout(TExportInfoStruct &Info)
{
    // Of the grid's three fixed columns only the name is a name column.
    Info.EIFixedCols = 1;
    Info.EIPreCols = 2;
    // The pre-columns are counted from 0 here, while the grid has the same two columns at 1 and 2.
    Info.EIOnGetPreNames = [](TExportManager *, int Col, QString &Text) {
        Text = Col == 0 ? DebtAtStartCaption() : DebtLeftCaption();
    };
}

void ExportDebtsRow(TPrimaryGridForm *Form, TReflector *R, TExportReflector *ER, int DebtSubColumn)
{
    if (!R)
        throw EDataObjError(u"Не задан исходный рефлектор"_s);
    if (!ER)
        throw EDataObjError(u"Не задан рефлектор экспорта"_s);
    // Level 2 gives four blanks; a negative level is raised to 0 and gives none.
    ER->SetNames(0, QString(2 * std::max(0, R->Level()), u' ') + R->GetName());
    ER->SetTextColor(R->Colors(-1, 0));
    // The count is shared by the calls of put below, so their order decides the export columns:
    // opening debt, remainder, then periods.
    int n = 0;
    // Values go under their column counted from 1, data types under the one before.
    const auto put = [&](int I, int J) {
        ++n;
        Currency value;
        R->GetDataEx(value, I, J, nullptr, pmNormal);
        ER->SetData(value, n, 0);
        // FormatDataType takes the sub-column before the period, the reverse of the neighbouring
        // calls.
        ER->SetDataType(R->FormatDataType(J, I, pmNormal), n - 1, 0);
        ER->SetDataTextColors(n, 0, R->Colors(I, J));
    };
    TKvorHostObject *project = Form->Project();
    const int range = project ? project->GetRange() : 0;
    put(0, DebtSubColumn);
    put(range + 1, DebtSubColumn);
    TQivDrawGrid *grid = Form->grItems;
    // A period may span several grid columns; just the one with sub-column 0 is exported, read at
    // its period index.
    for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
        if (Form->GetSubColumn(c) == 0)
            put(Form->GetDateIndex(c), 0);
}

// ---- rows ------------------------------------------------------------------------------------

int TCrdRetReflector::ConvertIndex(int J)
{
    return J == 1 && SplitPayable(GetItem()) ? 73 : 0;
}

// Colours outside sub-column 1 come from the base class. Within it the opening value can turn red,
// while the remainder keeps navy for a split payable and teal for other rows.
TColor TCrdRetReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    if (J != 1 || !item)
        return TPlanEcoReflector::GetColors(I, J);
    TColor color = SplitPayable(item) ? clNavy : clTeal;
    if (I != 0 || item->GetEntType() == etOTHER)
        return color;
    // The opening value against the debts it is made of: the partners' of a
    // split row, the children's of the budget row.
    Currency d;
    bool compared = false;
    // For the row with group 48 and ident 1, an opening 100 against children of 60 and 40 leaves 0
    // and keeps its colour, while 60 and 30 leave 10 and turn it red.
    if (item->GetGroupNo() == 48 && item->GetIdentNo() == 1) {
        d = item->GetSValue(0);
        for (int k = 0; k < item->GetCount(); ++k)
            if (TKvorObject *child = item->GetItems(k))
                d -= KindOf(child, 0, 73);
        compared = true;
    } else if (item->HasImport() && item->FlagSet(kByPartnersFlag)) {
        d = item->GetSValue(0) - KindOf(item, 0, 73);
        compared = true;
    }
    // A difference of one raw Currency unit is tolerated; two units already count as a
    // disagreement.
    if (compared && std::llabs(d.Raw()) > 1)
        color = clRed;
    return color;
}

// The base class stores first, then the owner is marked modified. Values are not compared, so
// storing an equal value marks it too.
void TCrdRetReflector::SetData(Currency AData, int I, int J)
{
    TPlanEcoReflector::SetData(AData, I, J);
    if (TKvorItem *item = GetItem())
        if (TKvorObject *owner = item->Owner())
            owner->SetModified(true);
}

// ---- the window --------------------------------------------------------------------------------

TCustomDebtsForm::TCustomDebtsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOEcoForm(AViewLink, AViewType, DesignCaption, 1, 0)
{
    grItems->SetFixedCols(3);
    // The layout is dereferenced just below, so a panel without one gets it first.
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    sbDebts = AddPanelButton(pnButtons, "sbDebts", u"Д"_s, u"Дебиторы"_s);
    pnButtons->setVisible(true);
    connect(sbDebts, &QToolButton::clicked, this, [this] { RunCommand([this] { sbDebtsClick(); }); });
    miCopyStr = AddMenuAction(u"Копирование данных по строке"_s, QKeySequence(Qt::CTRL | Qt::Key_K),
                              [this] { miCopyStrClick(); });
    miCopyPeriod = AddMenuAction(u"Копирование по периоду"_s, QKeySequence(), [this] { miCopyPeriodClick(); });
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        grItemsSelectionChanged(Sender, ACol, ARow);
        UpdateDebtsButton(ARow);
    };
}

void TCustomDebtsForm::FormCreate()
{
    TIOEcoForm::FormCreate();
    // Clearing comes first, because filling adds to the rows present and a second update would
    // double them.
    OnUpdate = [this](TPrimaryForm *) {
        RunInUpdate([this] {
            ClearReflectors();
            FillDebtRows();
        });
    };
    SetExpandable(false);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    // Hiding the button also fixes its state: UpdateDebtsButton keeps a hidden button disabled
    // whatever row is selected.
    if (project && project->GetEntType() == etOTHER) {
        sbDebts->setVisible(false);
        sbDebts->setEnabled(false);
    }
}

TReflector *TCustomDebtsForm::ItemsToList(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TCustomDebtsForm.ItemsToList");
    // A deleted item ends the descent here, so its children get no rows either.
    if (AItem->FlagSet(kFlagDeleted))
        return nullptr;
    // The parent is added before its children, which gives a depth-first order: A with children B
    // and C is listed as A, B, C.
    const int index = AddItem(AItem);
    TReflector *row = index >= 0 ? Reflectors(index) : nullptr;
    for (int k = 0; k < AItem->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(k)))
            ItemsToList(child);
    return row;
}

int TCustomDebtsForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TCustomDebtsForm.AddItem");
    return AddReflector(new TCrdRetReflector(AItem, this));
}

void TCustomDebtsForm::InitGrid()
{
    TIOEcoForm::InitGrid();
    FitCaptionHeight(-1, 1, DebtAtStartCaption());
    FitCaptionHeight(-1, 2, DebtLeftCaption());
    UpdateDebtsButton(grItems->Row());
}

void TCustomDebtsForm::UpdateDebtsButton(int ARow)
{
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    // isHidden tells the button's own state, unlike isVisible, which is also false while the
    // window is not yet shown.
    sbDebts->setEnabled(!sbDebts->isHidden() && item && item->FlagSet(kByPartnersFlag));
}

void TCustomDebtsForm::sbDebtsClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item || !item->FlagSet(kByPartnersFlag) || !ViewLink())
        return;
    // The pointer is converted to TKvorObject before it becomes an integer; the receiver has to
    // convert it back to that same type.
    ViewLink()->Perform(VmOpenZoomView, DebtsViewKind(), intptr_t(static_cast<TKvorObject *>(item)));
}

TReflector *TCustomDebtsForm::CurrentLeafRow()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    return item && item->GetCount() == 0 ? r : nullptr;
}

void TCustomDebtsForm::PreparePopupMenu()
{
    // The commands call this too, because the Ctrl+K shortcut can start one without the menu
    // having been opened.
    const bool enabled = !IsReadOnly() && CurrentLeafRow() != nullptr;
    miCopyStr->setEnabled(enabled);
    miCopyPeriod->setEnabled(enabled);
}

void TCustomDebtsForm::miCopyStrClick()
{
    PreparePopupMenu();
    TReflector *r = CurrentLeafRow();
    if (!miCopyStr->isEnabled() || !r)
        return;
    int d, s, range;
    CurrentPeriod(d, s, range);
    if (d >= range)
        return;
    // With the cursor on period 3 of 12, values are copied from period 3 onward and periods 4 to
    // 12 are recalculated.
    r->CopyData(0, d, range);
    ViewLink()->RecalcProject(FamilyNo(), d + 1, range);
    // The qualified call goes to the base class directly and skips an override in a derived
    // window.
    TIOEcoForm::ItemChanged(r, d + 1, range);
}

void TCustomDebtsForm::miCopyPeriodClick()
{
    PreparePopupMenu();
    if (!miCopyPeriod->isEnabled())
        return;
    int d, s, range;
    CurrentPeriod(d, s, range);
    if (d >= range)
        return;
    // Remembers one copied row, so that the change is reported once for the whole batch, and stays
    // null when no leaf row was found.
    TReflector *last = nullptr;
    for (int k = 0; k < ReflexCount(); ++k) {
        TReflector *r = Reflectors(k);
        if (!r || !r->Item() || r->Item()->GetCount() > 0)
            continue;
        r->CopyData(0, d, d + 1);
        last = r;
    }
    if (!last)
        return;
    ViewLink()->RecalcProject(FamilyNo(), d + 1, d + 1);
    TIOEcoForm::ItemChanged(last, d + 1, d + 1);
}

void TCustomDebtsForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    // The whole row follows what its first period allows.
    TReflector *r = RowReflector(ARow);
    CanEdit = !IsReadOnly() && r && r->GetCanEdit(1, 0);
}

void TCustomDebtsForm::GetFirstColCaption(QString &S)
{
    S = u"Наименование показателя"_s;
}

void TCustomDebtsForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (ACol != 1 && ACol != 2) {
        TIOEcoForm::DrawFixedColText(ACol, ARow, ARect);
        return;
    }
    if (QPainter *canvas = GridCanvas())
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, ACol == 1 ? DebtAtStartCaption() : DebtLeftCaption());
}

void TCustomDebtsForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    if (ACol != 1 && ACol != 2) {
        TIOEcoForm::DrawFixedCol(ACol, ARow, ARect);
        return;
    }
    TReflector *r = GetRowReflector(ARow);
    QPainter *canvas = GridCanvas();
    if (!r || !canvas)
        return;
    const int m = grItems->Margins();
    // Sub-column 1 leads ConvertIndex to the partners' debt for a split payable. In a plan of 12
    // periods column 2 reads period 13.
    r->Paint(canvas, ARect.adjusted(m, 0, -m, 0), ACol == 1 ? 0 : Range() + 1, 1);
}

std::unique_ptr<TExportManager> TCustomDebtsForm::CreateExportManager(TKvorObject *AOwner)
{
    std::unique_ptr<TExportManager> manager = TIOEcoForm::CreateExportManager(AOwner);
    TuneStdColumnsToWidest(manager.get());
    return manager;
}

void TCustomDebtsForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOEcoForm::FillExportParams(Info);
    // Must follow the base class, so that the column settings made here are the ones that remain.
    FillDebtsExportLayout(Info);
}

void TCustomDebtsForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    // Sub-column 1 is the one DrawFixedCol paints, so the export takes its fixed figures from the
    // same place as the window.
    ExportDebtsRow(this, R, ER, 1);
}
