/*
 * Lays out a plan grid whose periods each have three sub-columns, cost, quantity and price, one of
 * which is the computed factor. AfterConstruction installs RefillRows as the update handler and
 * shows the rows at once if FRootSt is already set; RefillRows rebuilds them from that root.
 * Drawing, editing and graphics all turn a grid column into a sub-column with GetSubColumn and
 * compare it with CurrentFactor or GraphicIndex. A factor change is sent through the view link,
 * and a VmFactorsChanged message for the same family repaints the grid.
 */
#include "views/IOThreeForms.h"

#include "core/Exceptions.h"
#include "core/KvorItems.h"
#include "core/PrivateMessages.h"
#include "views/GraphicReflectors.h"

#include <QAction>
#include <QMenu>
#include <QPainter>

namespace {

// Also feeds the export directly, so a subclass that overrides GetFixedRowCaption changes the
// titles on screen and on the graph axis but not the exported ones.
QString SubColumnTitle(int Index)
{
    switch (Index) {
    case 0:
        return QStringLiteral("Стоимость");
    case 1:
        return QStringLiteral("Количество");
    case 2:
        return QStringLiteral("Цена");
    default:
        return QString();
    }
}

} // namespace

TIOThreeForm::TIOThreeForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption)
    : TIOPlanEcoForm(AViewLink, AViewType, DesignCaption)
{
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        // The grid can still report a selection while the window closes; neither the selection
        // handler nor the tool buttons may run then.
        if (ViewState().Contains(vsCLOSING))
            return;
        grItemsSelectionChanged(Sender, ACol, ARow);
        UpdateRowButtons(ARow);
    };
    miM1->setVisible(false);
    miM21 = AddMenuSeparator();
    miPlanIndex = AddMenuAction(QStringLiteral("Планирование в индексах ..."), QKeySequence(Qt::CTRL | Qt::Key_I),
                                [] {});
    miPlanIndex->setVisible(false);
    miPlanIndex->setEnabled(false);
}

void TIOThreeForm::FormCreate()
{
    TIOPlanEcoForm::FormCreate();
    SetExpandable(GetRowsExpandable());
}

void TIOThreeForm::AfterConstruction()
{
    TIOPlanEcoForm::AfterConstruction();
    // Set whether or not there is a root item yet: a root given later gets its rows at the next
    // update, and until then RefillRows does nothing.
    OnUpdate = [this](TPrimaryForm *) { RefillRows(); };
    QString test;
    GetTestString(test);
    SetTestString(test);
    if (FRootSt) {
        InitView();
        CheckMenus(grItems->Col(), grItems->Row());
    }
}

void TIOThreeForm::RefillRows()
{
    if (!FRootSt)
        return;
    BeginUpdate();
    try {
        ClearReflectors();
        // The cast is unchecked, so the root item has to be a TKvorHostObject.
        ItemsToList(static_cast<TKvorHostObject *>(FRootSt), TEcoFlags());
    } catch (...) {
        // Balances BeginUpdate before the error goes on; otherwise the grid would stay in its
        // update state.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Answers the item that can hold children: a group gives itself, a leaf gives the group it lies
// in.
TKvorItem *TIOThreeForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TIOThreeForm.GetItemParent");
    return AItem->CanBeParent() ? AItem : AItem->GetParent();
}

void TIOThreeForm::GetFixedRowCaption(int Index, QString &S)
{
    S = SubColumnTitle(Index);
}

void TIOThreeForm::InitGrid()
{
    TIOPlanEcoForm::InitGrid();
    UpdateRowButtons(grItems->Row());
}

void TIOThreeForm::grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit)
{
    TIOPlanEcoForm::grItemsEditCell(Sender, ACol, ARow, CanEdit);
    if (!CanEdit)
        return;
    // The computed sub-column is not typed, except the value of a row that edits only its cost.
    const int s = GetSubColumn(ACol);
    TReflector *r = RowReflector(ARow);
    // With price (2) as the current factor, cost and quantity can be typed and price cannot. With
    // cost (0) as the factor, a cost cell opens only in a row whose GetEditOnlyCost is true.
    CanEdit = s != CurrentFactor() || (s == 0 && r && r->GetEditOnlyCost());
}

void TIOThreeForm::SetCurrentFactor(int Value)
{
    // Quantity cannot be made the computed factor here; the request is dropped without a message.
    if (Value == 1)
        return;
    KVOR_ASSERT(ViewLink(), "TIOThreeForm.SetCurrentFactor");
    ViewLink()->InternalSetActiveFactors(FamilyNo(), Value);
}

bool TIOThreeForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmFactorsChanged) {
        // A negative family number means no match, even if the message carries the same value. The
        // repaint moves the bold title to the new factor.
        if (FamilyNo() >= 0 && FamilyNo() == int(M.WParam))
            grItems->viewport()->update();
        return TIOPlanEcoForm::HandleMessage(M);
    }
    return TIOPlanEcoForm::HandleMessage(M);
}

void TIOThreeForm::CalcFixedRowHeights()
{
    FitHeaderRowToRootName();
}

// Row 0 holds the sub-column titles, row 1 the root item's own name and values, painted by its
// reflector.
void TIOThreeForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    KVOR_ASSERT(ARow == 0 || ARow == 1, "TIOThreeForm.DrawFixedRow");
    QPainter *canvas = GridCanvas();
    if (!canvas)
        return;
    if (ARow == 0) {
        QString text;
        QFont font = canvas->font();
        font.setBold(false);
        if (ACol > 0) {
            const int s = GetSubColumn(ACol);
            KVOR_ASSERT(s >= 0 && s < grItems->HeaderPeriod(), "TIOThreeForm.DrawFixedRow");
            GetFixedRowCaption(s, text);
            font.setBold(s == CurrentFactor());
        } else {
            GetFirstColCaption(text);
        }
        canvas->setFont(font);
        canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    // A window opened without its root row (no product or partner chosen)
    // leaves the row empty.
    if (!FRootReflector)
        return;
    const int m = GridMargins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol > 0)
        FRootReflector->Paint(canvas, rect, GetDateIndex(ACol), GetSubColumn(ACol));
    else
        FRootReflector->Paint(canvas, rect, -1, 0);
}

bool TIOThreeForm::IsGraphicColumn(int ACol, int ARow)
{
    // The graph mark belongs to the title row alone, over the sub-column that is plotted, once per
    // period.
    return ACol >= grItems->FixedCols() && CanShowGraphics() && ARow == 0 && GetSubColumn(ACol) == GraphicIndex();
}

int TIOThreeForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    KVOR_ASSERT(AList, "TIOThreeForm.GetGraphicReflectors");
    const int result = TIOPlanEcoForm::GetGraphicReflectors(AList);
    if (result > 0) {
        // Quantities are not money, so the axis loses its unit and the list its money state; cost
        // and price both show the project's scaled currency name.
        if (GraphicIndex() == 1) {
            AList->SetYUnits(QString());
            AList->SetStateIs(gsMoneyType, false);
        } else if (TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr) {
            AList->SetYUnits(project->DoGetScaledCurrencyName());
        }
        QString name;
        GetFixedRowCaption(GraphicIndex(), name);
        AList->SetMainName(name);
    }
    return result;
}

void TIOThreeForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{SubColumnTitle(0), SubColumnTitle(1), SubColumnTitle(2)};
    };
}
