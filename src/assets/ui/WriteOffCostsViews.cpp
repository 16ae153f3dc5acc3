/*
 * Shows the assets under the funds root as rows with three sub-columns per period and a total row
 * in the footer. A row reflector turns a sub-column into the data kind of its item and decides
 * what may be edited; the form asks it for cell editing and menu states alike. CreateRootReflector
 * must have found the root before UpdateItemList fills the rows, since the rows are the root's
 * children. The automatic calculation button follows the current row and reads its state from
 * flags on the items.
 */
#include "assets/ui/WriteOffCostsViews.h"

#include "assets/FundsItems.h"
#include "assets/ui/FundsViews.h"
#include "core/DateSerials.h"
#include "core/ExportInfos.h"
#include "core/Exceptions.h"
#include "core/ViewKinds.h"
#include "views/QivDrawGrid.h"
#include "views/TextMeasures.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QLayout>
#include <QPainter>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Tests the month of the period's date alone: a period dated 1 January or 1 July passes, one dated
// 1 April does not.
bool HalfYearEnd(TKvorObject *Object, int I)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Object->GetDate(I), y, m, d);
    return m == 1 || m == 7;
}

QStringList CostTitles()
{
    return {u"Расходы по ОС и НА"_s, u"Стоимость объекта"_s, u"Норма (за период), %"_s};
}

} // namespace

// Sub-column 0 is the cost (23), 1 the object's value (22) and 2 the percentage (24). The order
// must match CostTitles and DataType, which use the same positions.
int TOSCostsReflector::ConvertIndex(int J)
{
    switch (J) {
    case 0: return 23;
    case 1: return 22;
    default: return 24;
    }
}

QString TOSCostsReflector::GetName()
{
    return TPlanEcoReflector::GetName() + FundsRowSuffix(GetItem());
}

// Group rows sit at level 0 and the others at 1, which also covers a reflector without an item.
int TOSCostsReflector::GetLevel()
{
    TKvorItem *item = GetItem();
    return item && item->FlagSet(kFundsGroupRow) ? 0 : 1;
}

TColor TOSCostsReflector::GetColors(int I, int J)
{
    TKvorItem *item = GetItem();
    return item && item->FlagSet(kFundsGroupRow) ? clTeal : TPlanEcoReflector::GetColors(I, J);
}

bool TOSCostsReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    const int kind = ConvertIndex(J);
    // The object's value is display only, system and group rows take no input, and period 0 is
    // excluded before its date is looked at.
    if (!item || kind == 22 || item->FlagSet(kFundsSystem) || item->FlagSet(kFundsGroupRow) || I < 1)
        return false;
    return HalfYearEnd(item, I) && item->GetCanEdit(I, kind);
}

// With monthly periods, period 1 dated January and a copy from 1 to 13, the value is written to 7
// (July) and 13 (January). If the object's value is zero at 7, copying ends there and 13 keeps its
// data.
void TOSCostsReflector::CopyData(int J, int FromIndex, int ToIndex)
{
    TKvorItem *item = GetItem();
    if (!item)
        return;
    const int kind = ConvertIndex(J);
    Currency value;
    item->GetData(value, FromIndex, kind);
    for (int i = FromIndex + 1; i <= ToIndex; ++i) {
        if (!HalfYearEnd(item, i))
            continue;
        // A zero value skips the object check, so copying zero clears the later half-year periods
        // even where the object has no value.
        if (!value.IsZero()) {
            Currency objectValue;
            item->GetData(objectValue, i, 22);
            if (objectValue.IsZero())
                break;
        }
        item->SetData(value, i, kind);
    }
}

TfmWriteOffCostsOS::TfmWriteOffCostsOS(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Учет расходов по ОС, НА и земельным участкам"_s, 3, 1)
{
    grItems->SetFooterRowCount(1);
    // Refuses marking for each row, whatever its index.
    grItems->OnRowCanBeMarked = [](TQivCustomGrid *, int, bool &Allow) { Allow = false; };
    // The groups of the assets open and close by their tree buttons.
    BindTreeEvents();
    sbAutoCalc = new QToolButton(pnButtons);
    sbAutoCalc->setObjectName(u"sbAutoCalc"_s);
    sbAutoCalc->setToolTip(u"Автоматический расчет для действующих ОС и НА"_s);
    sbAutoCalc->setCheckable(true);
    sbAutoCalc->setAutoRaise(true);
    sbAutoCalc->setFixedSize(28, 28);
    if (QLayout *layout = pnButtons->layout())
        layout->addWidget(sbAutoCalc);
    // Bound to clicked, which setChecked does not emit, so refreshing the button from code never
    // starts a recalculation.
    connect(sbAutoCalc, &QToolButton::clicked, this, [this] { RunCommand([this] { sbAutoCalcClick(); }); });
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TfmWriteOffCostsOS::FormCreate()
{
    SetFamilyNo(kFundsFamilyNo);
    TIOPlanEcoForm::FormCreate();
    SetExpandable(true);
    FCalcDataIndex = -1;
    for (QAction *a : {miCopyPeriod, miDelPeriod, miChangeActiveFactor, miChangeGraphicIndex, miGraphicDivider}) {
        // Some of these actions may be null in this form, hence the test before use.
        if (!a)
            continue;
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TfmWriteOffCostsOS::AfterConstruction()
{
    TIOPlanEcoForm::AfterConstruction();
    CheckMenus(grItems->Col(), grItems->Row());
}

// The window closes itself once the project stops meeting its condition, and returns so that the
// base class does not rebuild a closing form.
void TfmWriteOffCostsOS::Reinit()
{
    TKvorHostObject *project = Project();
    if (project && !project->GetAgroWithECXN()) {
        close();
        return;
    }
    TIOPlanEcoForm::Reinit();
}

// The root is looked up on each call, while its footer reflector is made once and kept. A project
// without the funds group, or no project, fails the assertion.
void TfmWriteOffCostsOS::CreateRootReflector()
{
    SetFamilyNo(kFundsFamilyNo);
    TKvorHostObject *project = Project();
    FRootSt = project ? dynamic_cast<TKvorItem *>(project->SearchObject(kFundsFamilyNo, kFundsGroup, 0)) : nullptr;
    KVOR_ASSERT(FRootSt, "TfmWriteOffCostsOS.CreateRootReflector");
    if (!FRootReflector)
        FRootReflector = new TOSCostsReflector(FRootSt, this, u"ИТОГО:"_s);
    sbAutoCalc->setChecked(FRootSt->FlagSet(kFundsAutoECXN));
}

void TfmWriteOffCostsOS::UpdateItemList()
{
    KVOR_ASSERT(FRootSt, "TfmWriteOffCostsOS.UpdateItemList");
    RunInUpdate([this] {
        ClearReflectors();
        // The root itself is not listed because it appears as the footer total; deleted children
        // are left out.
        for (int i = 0; i < FRootSt->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(FRootSt->GetItems(i)); child && !child->GetDeleted())
                ItemsToListX(child, 0);
    });
    // Rebuilding can put another item on the current row, so the button is refreshed afterwards.
    UpdateAutoCalcButton();
}

// On a row of the funds group the button shows the flag of the root, shared by all such rows; on
// another row it shows that item's own flag. With no item on the row the button keeps its last
// state.
void TfmWriteOffCostsOS::UpdateAutoCalcButton()
{
    if (StateSet({vsCLOSING}))
        return;
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item || !FRootSt)
        return;
    if (item->GetGroupNo() == kFundsGroup) {
        sbAutoCalc->setToolTip(u"Автоматический расчет для действующих ОС и НА"_s);
        sbAutoCalc->setChecked(FRootSt->FlagSet(kFundsAutoECXN));
    } else {
        sbAutoCalc->setToolTip(u"Автоматический расчет для новых ОС и НА"_s);
        sbAutoCalc->setChecked(item->FlagSet(kFundsAutoECXN));
    }
}

void TfmWriteOffCostsOS::sbAutoCalcClick()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    TKvorHostObject *project = Project();
    if (!item || !FRootSt || !project)
        return;
    // Qt switches a checkable button before it emits clicked, so this is already the new state.
    const bool on = sbAutoCalc->isChecked();
    if (item->GetGroupNo() == kFundsGroup) {
        FRootSt->SetFlags(kFundsAutoECXN, on);
    } else {
        item->SetFlags(kFundsAutoECXN, on);
        if (on) {
            // The costs are calculated for the item's parent first and then for the root; a row of
            // another class, or a missing parent, is passed over by the cast. Switching off
            // changes the flag and leaves the calculated values in place.
            for (TKvorItem *row : {item->GetParent(), FRootSt.Get()})
                if (auto *funds = dynamic_cast<TCustomFundsItem *>(row))
                    funds->AutoCalcCostsToECXN();
        }
    }
    // The write-offs are values of the fixed assets: every section after them
    // (taxes, profit, cost price, the forecast balance) reads them.
    if (on)
        ViewLink()->RecalcProject(kFundsFamilyNo, 1, project->GetRange());
    grItems->viewport()->update();
}

int TfmWriteOffCostsOS::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmWriteOffCostsOS.AddItem");
    return AddReflector(new TOSCostsReflector(AItem, this));
}

void TfmWriteOffCostsOS::GetFixedRowCaption(int AIndex, QString &S)
{
    S = CostTitles().value(AIndex);
}

TReflector *TfmWriteOffCostsOS::GetFooterReflectors(int AIndex)
{
    return AIndex == 0 ? FRootReflector : nullptr;
}

void TfmWriteOffCostsOS::InitGrid()
{
    TIOPlanEcoForm::InitGrid();
    // The percentage column is sized by the longest part of its title, as the header row has room
    // for two lines of text (see CalcFixedRowHeights).
    const int width = TextWidth(grItems->font(), u"(за период), %"_s) + 2 * grItems->Margins();
    for (int col = grItems->FixedCols(); col < grItems->ColCount(); ++col)
        if (GetSubColumn(col) == 2)
            grItems->SetColWidths(col, width);
}

int TfmWriteOffCostsOS::CalcFirstColWidth()
{
    int width = TIOPlanEcoForm::CalcFirstColWidth();
    // The footer caption is not among the listed rows, so its width is compared separately to keep
    // it from being cut.
    if (FRootReflector)
        width = std::max(width, TextWidth(grItems->font(), FRootReflector->GetName()) + 2 * grItems->Margins());
    return width;
}

void TfmWriteOffCostsOS::CalcFixedRowHeights()
{
    KVOR_ASSERT(FRootReflector, "TfmWriteOffCostsOS.CalcFixedRowHeights");
    grItems->SetRowHeights(0, 2 * QFontMetrics(grItems->font()).height() + grItems->Margins());
}

void TfmWriteOffCostsOS::SetCurrentFactor(int Value)
{
    // Position 1 is the object's value in ConvertIndex; choosing it leaves the current factor and
    // the picture as they were.
    if (Value == 1)
        return;
    FCalcDataIndex = Value;
    grItems->viewport()->update();
}

void TfmWriteOffCostsOS::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    CanEdit = !IsReadOnly() && r && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

// Menu states reuse the cell editing rule, so copying and deleting row data are offered exactly
// where typing is allowed. In a read-only window the rule is not asked and both stay disabled.
void TfmWriteOffCostsOS::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    bool editable = false;
    if (!IsReadOnly())
        grItemsEditCell(grItems, ACol, ARow, editable);
    miCopyStr->setEnabled(editable);
    miDelStr->setEnabled(editable);
    UpdateAutoCalcButton();
}

void TfmWriteOffCostsOS::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    KVOR_ASSERT(FRootReflector, "TfmWriteOffCostsOS.DrawFooter");
    PaintRootFooterCell(ACol, ARect);
}

void TfmWriteOffCostsOS::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    // Exported sub-headings come from the same list as the grid's, so the two cannot differ.
    Info.EIOnGetSubNames = [](TExportMaster *) { return CostTitles(); };
}
