/*
 * Shows a plan's taxes as a grid with rate, base and amount per period, and in a second window
 * splits the taxes between three budgets. A reflector stands between grid cells and a plan row: it
 * maps the sub-column to the stored kind of data, converts values and decides what may be edited.
 * TTaxesForm looks up its group totals first in CreateRootReflector, then UpdateItemList builds
 * the rows from them. Inserting, deleting and moving a tax change the plan's own lists, after
 * which views are told to refresh. TNewTaxDialog only collects the choices that InsertNewItem
 * carries out.
 */
#include "assets/ui/TaxesViews.h"

#include "assets/TaxItems.h"
#include "assets/ui/ContributionViews.h"
#include "assets/ui/PaymentTermsViews.h"
#include "assets/ui/TaxCorrectionViews.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/ExportInfos.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "economics/EcoFamilies.h"
#include "core/HelpContexts.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/StringLists.h"
#include "core/ViewKinds.h"
#include "economics/ui/CustomProductViews.h"
#include "views/GraphicReflectors.h"
#include "views/QivDrawGrid.h"
#include "views/ViewColors.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Rows with this flag are painted teal, stand at level 0 and act as their own parent when a new
// tax is inserted.
constexpr quint32 kSubtotalFlag = 2;
// Blocks editing of the whole row, while kNoNatEditFlag below blocks just the tax base.
constexpr quint32 kNoEditFlag = 0x20;
constexpr quint32 kNoNatEditFlag = 0x10000000;
// The rate of a row without natural data is stored a thousand times larger than it is shown.
// GetData divides by this number and SetData multiplies by it, so both must change together.
constexpr int kTaxRateScale = 1000;

// A null item gives false, so a parent or a search result can be passed without a check.
bool IsKey(TKvorItem *Item, qint16 Group, qint16 Ident)
{
    return Item && Item->GetGroupNo() == Group && Item->GetIdentNo() == Ident;
}

// The group number is tested by bits: 4 and 6 pass, while 1, 48, 64, 2048 and 4096 do not. A new
// group number with bit 2 or 4 set would be taken for a cost group throughout this window.
bool CostGroup(qint16 Group)
{
    return (Group & 2) != 0 || (Group & 4) != 0;
}

// Rounds to a whole raw unit by the current floating-point mode, which by default sends halves to
// the even neighbour: 2500 / 1000 gives 2 and 3500 / 1000 gives 4. The value passes through a
// double, so it is exact up to 2^53.
Currency DivRound(Currency Value, qint64 Divisor)
{
    return Currency::FromRaw(qint64(std::nearbyint(double(Value.Raw()) / double(Divisor))));
}

} // namespace

// ---- the row ---------------------------------------------------------------------------------------

bool TTaxReflector::IsAdValorem()
{
    TKvorItem *item = GetItem();
    return item && !item->EcoFlagSet(efHASNATDATA);
}

// Swaps 0 and 2 and keeps 1, so the same mapping also leads from a stored kind back to its
// sub-column. Code that talks to the item needs the converted kind, while calls to the base
// reflector pass J as it came.
int TTaxReflector::ConvertIndex(int J)
{
    // Sub-columns: rate, base, amount.
    switch (J) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    default: return J;
    }
}

// The two dtEmpty cases repeat the first two conditions of ShowsCross and have to stay in step
// with them. The third cross, for land tax, is missing here because it depends on the period,
// which this method does not receive.
TTypeEcoData TTaxReflector::DataType(int J)
{
    TKvorItem *item = GetItem();
    if (!item || IsKey(item, 0, 1))
        return dtNone;
    const int kind = ConvertIndex(J);
    if (kind == 1 && (IsKey(item, 1, 1) || IsKey(item, 2048, 1) || IsKey(item, 64, 1) || IsKey(item, 64, 2)))
        return dtEmpty;
    if (kind == 0 && IsKey(item, 1, 1) && GetEntType() == etTRADE)
        return dtEmpty;
    const TTypeEcoData type = item->GetDataType(kind, 1);
    return type == dtIndex ? dtPercent : type;
}

void TTaxReflector::GetData(Currency &AData, int I, int J)
{
    // A scaled rate is read straight from the item, past the base reflector, so that the division
    // happens once. AData is cleared first, which leaves zero for a cell without a data type.
    if (ConvertIndex(J) == 2 && IsAdValorem()) {
        AData = Currency();
        if (DataType(J) == dtNone || DataType(J) == dtEmpty)
            return;
        Currency raw;
        RequireItem("TTaxReflector.GetData")->GetData(raw, I, 2);
        AData = DivRound(raw, kTaxRateScale);
        return;
    }
    TPlanEcoReflector::GetData(AData, I, J);
}

void TTaxReflector::SetData(Currency AData, int I, int J)
{
    TKvorItem *item = RequireItem("TTaxReflector.SetData");
    // Anything but a scaled rate takes the ordinary path and leaves here, so the edit check, the
    // scaling and the VAT copy below apply to rates of rows without natural data.
    if (ConvertIndex(J) != 2 || !IsAdValorem()) {
        TPlanEcoReflector::SetData(AData, I, J);
        return;
    }
    if (GetNoEdit())
        return;
    MarkCostEdited(2);
    // The reverse of the division in GetData: an entered raw value of 200000 is stored as
    // 200000000 and reads back as 200000.
    item->SetData(Currency::FromRaw(AData.Raw() * kTaxRateScale), I, 2);
    // A VAT rate holds for the whole plan.
    if (item->FlagSet(tax::kVATFlag) && I == 1)
        item->CopyData(2, 1, item->GetRange());
}

// Tells whether a cell shows an X in place of a number. Painting and GetInfo both ask here, so the
// screen and the answered text agree. A negative period index has no cross.
bool TTaxReflector::ShowsCross(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item || I < 0)
        return false;
    const int kind = ConvertIndex(J);
    if (kind == 1 && (IsKey(item, 1, 1) || IsKey(item, 2048, 1) || IsKey(item, 64, 1) || IsKey(item, 64, 2)))
        return true;
    if (kind == 0 && IsKey(item, 1, 1) && GetEntType() == etTRADE)
        return true;
    // The total's rate is compared with that of each plot until one differs. Plots with a zero
    // amount in the period are passed over: with a total rate of 0.3, a plot at 1.5 brings the
    // cross only if it has an amount.
    if (kind == 2 && IsKey(item, 48, 12) && item->GetSValue(I) != Currency()) {
        // The land tax total has no single rate when its plots differ.
        Currency rate;
        item->GetData(rate, I, 2);
        for (int k = 0; k < item->GetCount(); ++k)
            if (auto *plot = dynamic_cast<TKvorItem *>(item->GetItems(k))) {
                Currency plotRate;
                plot->GetData(plotRate, I, 2);
                if (plot->GetSValue(I) != Currency() && plotRate != rate)
                    return true;
            }
    }
    return false;
}

void TTaxReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    // The base reflector must run first, since its text and alignment flags are then replaced by
    // the centred X.
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    if (ShowsCross(I, J)) {
        S = u"X"_s;
        F = kDrawSingleLine | kDrawVCenter | kDrawCenter;
    }
}

// Subtotals and the row (0, 1) are teal in any column, but the row (0, 15) only for a negative
// period index, so its period cells keep the ordinary colour.
TColor TTaxReflector::GetColors(int I, int)
{
    TKvorItem *item = GetItem();
    if (!item)
        return 0;
    if (item->FlagSet(kSubtotalFlag) || IsKey(item, 0, 1) || (I < 0 && IsKey(item, 0, 15)))
        return clTeal;
    return 0;
}

bool TTaxReflector::GetNoEdit()
{
    TKvorItem *item = GetItem();
    return !item || item->FlagSet(kNoEditFlag);
}

// Tests run from the widest to the narrowest: the row, the period, the base, and last the item
// itself, which is asked with the stored kind and not the sub-column.
bool TTaxReflector::GetCanEdit(int I, int J)
{
    TKvorItem *item = GetItem();
    if (!item || GetNoEdit())
        return false;
    // Accident insurance is charged by the contributions from 2010 on.
    if (IsKey(item, 6, 9) && I >= 0 && GetDate(I) > EncodeDate(2010, 1, 1))
        return false;
    const int kind = ConvertIndex(J);
    if (kind == 1 && GetNoNatEdit())
        return false;
    return item->GetCanEdit(I, kind);
}

// Subtotals and group 0 stand at level 0, and other rows at 1, or at 2 when the parent has ident
// 41. That parent test looks at the ident alone, so a parent with ident 41 in another group would
// also indent its children.
int TTaxReflector::GetLevel()
{
    TKvorItem *item = RequireItem("TTaxReflector.GetLevel");
    if (item->FlagSet(kSubtotalFlag) || item->GetGroupNo() == 0)
        return 0;
    if (TKvorItem *parent = item->GetParent(); parent && parent->GetIdentNo() == 41)
        return 2;
    return 1;
}

bool TTaxReflector::CanBeExpanded()
{
    TKvorItem *item = GetItem();
    return item && !IsKey(item, 6, 9) && TPlanEcoReflector::CanBeExpanded();
}

// The base cannot be typed in when it is imported from another row or when the row has children.
// GetCanEdit asks this for the base column only, so the rate of such a row may still be editable.
bool TTaxReflector::GetNoNatEdit()
{
    TKvorItem *item = GetItem();
    return !item || item->HasImport() || item->FlagSet(kNoNatEditFlag) || item->GetCount() > 0;
}

// Code 199 asks for the data type and 11 for the text. Both are overridden for a crossed cell,
// because an X reported with a numeric type would contradict itself. Other codes go to the base
// reflector.
quint16 TTaxReflector::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if ((Code == 199 || Code == 11) && ShowsCross(I, J)) {
        if (Code == 199)
            Dst.Ref<TTypeEcoData>("TTaxReflector.GetInfo(199)") = dtString;
        else
            Dst.Ref<QString>("TTaxReflector.GetInfo(11)") = u"   X "_s;
        return Code;
    }
    return TPlanEcoReflector::GetInfo(Dst, Code, I, J);
}

// ---- the window ------------------------------------------------------------------------------------

TTaxesForm::TTaxesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Расчет налогов, сборов, начислений"_s, 3, 1)
{
    // Row moving has to be switched on for OnRowMoved below to be of use. The options are taken as
    // a copy, so they must be set back after the change.
    TQivGridOptions options = grItems->Options();
    options.Include(goRowMoving);
    grItems->SetOptions(options);
    grItems->OnCanExpanded = [this](TQivCustomGrid *S, int R, bool &V) { GridCanBeExpanded(S, R, V); };
    grItems->OnGetExpandedState = [this](TQivCustomGrid *S, int R, bool &V) { GridGetExpandState(S, R, V); };
    grItems->OnGetRowLevel = [this](TQivCustomGrid *S, int R, int &V) { GridGetRowLevel(S, R, V); };
    grItems->OnChangeState = [this](TQivCustomGrid *S, int R) { GridChangeItemState(S, R); };
    grItems->OnRowMoved = [this](TQivCustomGrid *, int F, int T) { RunCommand([&] { grItemsRowMoved(F, T); }); };
    // The commands follow the current row, also for their shortcuts.
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        grItemsSelectionChanged(Sender, ACol, ARow);
        if (!ViewState().Contains(vsCLOSING))
            CheckMenus(ACol, ARow);
    };

    // A widget takes one layout, and Qt refuses a second, so a layout is created only when the
    // panel has none yet.
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    pnButtons->layout()->setAlignment(Qt::AlignLeft);
    sbNalProfit = AddPanelButton(pnButtons, "sbNalProfit", u"П"_s, u"Корректировка налоговой базы для налога на прибыль"_s);
    sbInsurancePay = AddPanelButton(pnButtons, "sbInsurancePay", u"С"_s, QString());
    sbBudgetParts = AddPanelButton(pnButtons, "sbBudgetParts", u"Б"_s, u"Распределение налогов по бюджетам"_s);
    sbRates = AddPanelButton(pnButtons, "sbRates", u"Д"_s, u"Дополнительные данные"_s);
    sbRates->setStatusTip(u"Дополнительные данные (ставки рефинансирования и др.)"_s);
    sbOilSections = AddPanelButton(pnButtons, "sbOilSections", u"Н"_s, QString());
    pnButtons->setVisible(true);

    // The insurance and oil buttons are driven by actions, because their availability changes with
    // the plan: actInsurancePayUpdate and actOilSectionsUpdate set the state on the action. The
    // other buttons are connected directly.
    actInsurancePay = new QAction(u"Расчет страховых взносов"_s, this);
    actInsurancePay->setToolTip(u"Расчет страховых взносов"_s);
    connect(actInsurancePay, &QAction::triggered, this, [this] { RunCommand([this] { sbInsurancePayClick(); }); });
    SetPanelButtonAction(sbInsurancePay, actInsurancePay);
    actOilSections = new QAction(u"Коэффициенты выработанности участков добычи  нефти"_s, this);
    actOilSections->setToolTip(u"Коэффициенты выработанности участков добычи  нефти"_s);
    connect(actOilSections, &QAction::triggered, this, [this] { RunCommand([this] { sbOilSectionsClick(); }); });
    SetPanelButtonAction(sbOilSections, actOilSections);
    connect(sbNalProfit, &QToolButton::clicked, this, [this] { RunCommand([this] { sbNalProfitClick(); }); });
    connect(sbBudgetParts, &QToolButton::clicked, this, [this] { RunCommand([this] { sbBudgetPartsClick(); }); });
    connect(sbRates, &QToolButton::clicked, this, [this] { RunCommand([this] { sbRatesClick(); }); });

    AddMenuSeparator();
    miInsert = AddMenuAction(u"Добавление налога ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Insert),
                             [this] { miInsertClick(); });
    miDelete = AddMenuAction(u"Удаление налога ..."_s, QKeySequence(Qt::CTRL | Qt::Key_Delete),
                             [this] { DeleteCurrentItem(); });
    miLoadTaxList = AddMenuAction(u"Обновить список налогов из справочника"_s, QKeySequence(), [] {});
    miLoadRate = AddMenuAction(u"Загрузить ставки налогов из справочника"_s, QKeySequence(), [] {});
    for (QAction *a : {miLoadTaxList, miLoadRate, miCopyPeriod, miDelPeriod}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
}

void TTaxesForm::FormCreate()
{
    SetFamilyNo(eco::kTaxesFamily);
    TIOPlanEcoForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    SetTestString(u"Ставка налога"_s);
    FLimit = 256;
    ShowAgroTaxBaseButton();
    SetExpandable(true);
    actInsurancePayUpdate();
    FMarkDataType = dtNone;
    FSelItem = nullptr;
    grItems->OnRowCanBeMarked = [this](TQivCustomGrid *, int ARow, bool &CanMark) { grItemsRowCanBeMarked(ARow, CanMark); };
    // The handler already installed is copied before the slot is overwritten, and the new one
    // calls it first. Capturing the slot itself instead of the copy would make the handler call
    // itself without end.
    const auto base = grItems->OnRowMarkChanged;
    grItems->OnRowMarkChanged = [this, base](TQivCustomGrid *S, int ARow, bool AMarked) {
        if (base)
            base(S, ARow, AMarked);
        grItemsRowMarkChanged(ARow, AMarked);
    };
}

void TTaxesForm::grItemsRowCanBeMarked(int ARow, bool &CanMark)
{
    // The rows of one chart share the data type of its sub-column.
    TReflector *r = RowReflector(ARow);
    const TTypeEcoData type = r ? r->DataType(GraphicIndex()) : dtNone;
    // The first marked row may have any type that holds data. Later ones must match the type that
    // grItemsRowMarkChanged remembered, so a chart started on a percentage refuses a row whose
    // type is money.
    CanMark = type != dtNone && type != dtEmpty && (GetMarkedRowCount() == 0 || type == FMarkDataType);
}

void TTaxesForm::grItemsRowMarkChanged(int ARow, bool AMarked)
{
    if (GetMarkedRowCount() == 0) {
        FMarkDataType = dtNone;
        FSelItem = nullptr;
        return;
    }
    // Only the first marked row sets the type. If that row is unmarked while others stay, the type
    // is kept, which still holds because the others had to match it. It is reset when no marks
    // remain.
    if (AMarked && !FSelItem) {
        FSelItem = RowReflector(ARow);
        FMarkDataType = FSelItem ? FSelItem->DataType(GraphicIndex()) : dtNone;
    }
}

int TTaxesForm::GetGraphicReflectors(TGraphicReflexList *AList)
{
    const int result = TIOPlanEcoForm::GetGraphicReflectors(AList);
    if (!AList || result <= 0)
        return result;
    QString title;
    GetFixedRowCaption(GraphicIndex(), title);
    AList->SetMainName(title);
    TKvorHostObject *project = Project();
    // The units follow the type shared by the marked rows. Money without a project to name the
    // currency falls through to empty units.
    if ((FMarkDataType == dtCost || FMarkDataType == dtPrice) && project)
        AList->SetYUnits(project->DoGetScaledCurrencyName());
    else if (FMarkDataType == dtPercent || FMarkDataType == dtIndex)
        AList->SetYUnits(u"Проценты"_s);
    else
        AList->SetYUnits(QString());
    return result;
}

void TTaxesForm::AfterConstruction()
{
    TIOPlanEcoForm::AfterConstruction();
    // Sets the commands for the starting row, before any change of selection has had a chance to
    // do it.
    CheckMenus(grItems->Col(), grItems->Row());
}

// Gives null without a project, when no such row exists, or when the object found is not a
// TKvorItem. Callers that can do without the row test the result.
TKvorItem *TTaxesForm::ProjectRow(qint16 Family, qint16 Group, qint16 Ident)
{
    TKvorHostObject *project = Project();
    return project ? dynamic_cast<TKvorItem *>(project->SearchObject(Family, Group, Ident)) : nullptr;
}

qint16 TTaxesForm::ExpensesFamilyNo()
{
    TKvorHostObject *project = Project();
    return qint16(project ? GetExpensesFamilyNo(project->GetEntType()) : 21);
}

// Keeps the group rows that the rest of the window works from. Four belong to the taxes family,
// but FCostTax comes from the expenses family, whose number depends on the kind of enterprise. A
// missing row stops the window here rather than at a later use.
void TTaxesForm::CreateRootReflector()
{
    SetFamilyNo(eco::kTaxesFamily);
    FSumNDS = ProjectRow(eco::kTaxesFamily, 0, 1);
    FMainTax = ProjectRow(eco::kTaxesFamily, 6, 35);
    FFinTax = ProjectRow(eco::kTaxesFamily, 48, 35);
    FCTotal = ProjectRow(eco::kTaxesFamily, 64, 0);
    FCostTax = ProjectRow(ExpensesFamilyNo(), 4, 35);
    KVOR_ASSERT(FSumNDS && FMainTax && FFinTax && FCTotal && FCostTax, "TTaxesForm.CreateRootReflector");
}

void TTaxesForm::ShowAgroTaxBaseButton()
{
    // The base of the unified agricultural tax has no other way in: a plan
    // that pays that tax opens it here. Other plans have no window for it.
    TKvorHostObject *project = Project();
    const bool agroTax = project && project->GetAgroWithECXN();
    sbNalProfit->setVisible(agroTax);
    sbNalProfit->setEnabled(agroTax);
}

void TTaxesForm::UpdateItemList()
{
    // A plan changed to or from the agricultural tax keeps its windows.
    ShowAgroTaxBaseButton();
    RunInUpdate([this] {
        ClearReflectors();
        // An empty FSumNDS means that the root rows have not been found yet. CreateRootReflector
        // checks all five together, so testing this one is enough.
        if (!FSumNDS)
            return;
        ItemsToListX(FSumNDS, 0);
        ItemsToListX(FMainTax, 0);
        // This group is listed only while it has taxes and is not marked as deleted.
        // DeleteCurrentItem marks it when its last tax goes, and BuildNewItem clears the mark when
        // a tax is added again.
        if (FFinTax->GetCount() > 0 && !FFinTax->GetDeleted())
            ItemsToListX(FFinTax, 0);
        ItemsToListX(FCTotal, 0);
        if (TKvorItem *row = ProjectRow(eco::kTaxesFamily, 0, 15); row && !row->GetDeleted())
            AddItem(row);
    });
}

int TTaxesForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TTaxesForm.AddItem");
    return AddReflector(new TTaxReflector(AItem, this));
}

bool TTaxesForm::HandleMessage(TMessage &M)
{
    if (M.Msg == VmFactorsChanged && M.WParam == eco::kTaxesFamily) {
        grItems->update();
        // The grid draws its cells on the viewport, a child widget, which needs its own request to
        // repaint.
        grItems->viewport()->update();
        return true;
    }
    return TIOPlanEcoForm::HandleMessage(M);
}

void TTaxesForm::CalcFixedRowHeights()
{
    // Leaves room for two lines of text, since the captions are drawn with word wrap.
    grItems->SetRowHeights(0, 2 * grItems->fontMetrics().height() + GridMargins());
}

void TTaxesForm::GetFixedRowCaption(int Index, QString &S)
{
    switch (Index) {
    case 0: S = u"Ставка налога"_s; break;
    case 1: S = u"Налоговая база"_s; break;
    case 2: S = u"Сумма налога"_s; break;
    default: S.clear(); break;
    }
}

void TTaxesForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || ARow != 0) {
        TIOPlanEcoForm::DrawFixedRow(ACol, ARow, ARect);
        return;
    }
    QString text;
    QFont font = canvas->font();
    if (ACol > 0) {
        GetFixedRowCaption(GetSubColumn(ACol), text);
        // Bold marks the sub-column that the plan computes, the one grItemsEditCell refuses to
        // edit.
        font.setBold(GetSubColumn(ACol) == GetCurrentFactor());
    } else {
        GetFirstColCaption(text);
        font.setBold(false);
    }
    canvas->setFont(font);
    const int half = GridMargins() / 2;
    canvas->drawText(ARect.adjusted(half, 0, -half, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

// Translates the stored active factor into a sub-column: 0 gives 2, 1 gives 1, 2 gives 0. The
// formula alone would turn 1 into 3, which is no sub-column, hence the separate case. Without a
// view link the amount counts as computed.
int TTaxesForm::GetCurrentFactor()
{
    if (!ViewLink())
        return 2;
    const int a = ViewLink()->InternalGetActiveFactors(eco::kTaxesFamily);
    return a == 1 ? 1 : (a + 2) % 4;
}

void TTaxesForm::SetCurrentFactor(int Value)
{
    // The base is never the computed indicator.
    if (Value == 1 || !ViewLink())
        return;
    // The inverse of GetCurrentFactor for rate and amount: sub-column 0 is stored as 2, and (2 +
    // 2) % 4 reads back as 0, while sub-column 2 is stored as 0 and reads back as 2.
    ViewLink()->InternalSetActiveFactors(eco::kTaxesFamily, (Value + 2) % 4);
}

void TTaxesForm::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    CanEdit = false;
    TReflector *r = RowReflector(ARow);
    if (!r || ACol < grItems->FixedCols())
        return;
    const int sub = GetSubColumn(ACol);
    // The computed sub-column follows from the other two, so it takes no input.
    if (sub == GetCurrentFactor())
        return;
    TKvorItem *item = r->Item();
    // A VAT row can be edited in the first column after the fixed ones and nowhere else, because
    // TTaxReflector::SetData copies that rate to the whole plan.
    if (item && item->FlagSet(tax::kVATFlag) && ACol != grItems->FixedCols()) {
        // Told when the user tries the cell, not when the window asks about it.
        if (!FQuietEditCheck && ACol == grItems->Col() && ARow == grItems->Row())
            ShowInfo(u"Для статей НДС возможно занесение ставки налога только в первый планируемый период."_s);
        return;
    }
    CanEdit = r->GetCanEdit(GetDateIndex(ACol), sub);
}

// Picks the family in which a change to the row counts. The order of the tests matters: cost
// groups are settled first, and property or land tax goes to the expenses only if the project
// keeps it in the main cost. A null reflector gives the taxes family, which InsertNewItem relies
// on.
qint16 TTaxesForm::AskFamilyNo(TReflector *R)
{
    TKvorItem *item = R ? R->Item() : nullptr;
    if (!item)
        return eco::kTaxesFamily;
    TKvorHostObject *project = Project();
    const qint16 group = item->GetGroupNo();
    if (CostGroup(group) || (group == 1 && !IsKey(item, 1, 1)))
        return ExpensesFamilyNo();
    if (group == 1 && project && project->GetEntType() == etPRODUCTION)
        return 20;
    if (project && IsKey(item, 48, 9) && project->GetPropertyTaxInMainCost())
        return ExpensesFamilyNo();
    if (project && project->GetLandTaxInMainCost() &&
        (IsKey(item, 48, 12) || (item->GetParent() && IsKey(item->GetParent(), 48, 12))))
        return ExpensesFamilyNo();
    if (IsKey(item, 4096, 1)) {
        // The investment row receives this window as a message parameter before the family number
        // is returned, so the call has an effect beyond its answer.
        if (TKvorItem *invest = ProjectRow(26, 0, 0))
            invest->Perform(VmTaxesAskInvest, 0, reinterpret_cast<intptr_t>(this));
        return 26;
    }
    if (item->FlagSet(tax::kVATFlag))
        return 80;
    return eco::kTaxesFamily;
}

// Finds the group that a new tax would join. A cost tax answers with FCostTax and not with its
// direct parent, and a subtotal answers with itself, so inserting while on a group row adds to
// that group. A row left without a parent fails the assertion.
TKvorItem *TTaxesForm::GetItemParent(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TTaxesForm.GetItemParent");
    TKvorItem *parent = nullptr;
    if (CostGroup(AItem->GetGroupNo()))
        parent = FCostTax;
    else if (AItem->FlagSet(kSubtotalFlag))
        parent = AItem;
    else
        parent = AItem->GetParent();
    KVOR_ASSERT(parent, "TTaxesForm.GetItemParent");
    return parent;
}

// Type 0 offers all three groups, other types just the matching one. The object slot of each line
// holds the address of the group row, which the dialog casts back, so nothing but a TKvorItem
// pointer may go in there.
void TTaxesForm::MakeGroupList(qint16 AType, TStringList *AList)
{
    if (AType == 0 || AType == 4 || AType == 6)
        AList->AddObject(u"Налоги в составе расходов по обычным видам деятельности"_s, intptr_t(FCostTax.Get()));
    if (AType == 0 || AType == 32 || AType == 48)
        AList->AddObject(u"Налоги в составе прочих расходов"_s, intptr_t(FFinTax.Get()));
    if (AType == 0 || AType == 64)
        AList->AddObject(u"Налоги, выплачиваемые из прибыли"_s, intptr_t(FCTotal.Get()));
}

// The dialog returns a position in this list, and InsertNewItem reads the object stored there: a
// row address to import the base from, 0 for another base in money, -1 for another base in
// quantity. These two marks must stay apart from real addresses.
void TTaxesForm::MakeBaseItemsList(TKvorItem *AParent, TStringList *AList)
{
    TKvorHostObject *project = Project();
    if (!project)
        return;
    const TCalcType kind = project->GetEntType();
    const bool ecxn = project->GetAgroWithECXN();
    QString revenue = u"Выручка от реализации"_s;
    if (kind == etPRODUCTION || kind == etAGRO)
        revenue += u" продукции"_s;
    else if (kind == etTRADE)
        revenue += u" товаров"_s;
    else if (kind == etSERVICE)
        revenue += u" услуг"_s;
    if (!ecxn)
        revenue += u" (без НДС)"_s;
    TKvorItem *revenueRow = kind == etTRADE ? ProjectRow(35, 1, 0) : ProjectRow(20, 1, 0);
    AList->AddObject(revenue, intptr_t(revenueRow));
    if (!ecxn) {
        if (TKvorItem *row = kind == etTRADE ? ProjectRow(35, 1, 2) : ProjectRow(20, 1, 10))
            AList->AddObject(row->GetName(), intptr_t(row));
    }
    AList->AddObject(u"Фонд оплаты труда"_s, intptr_t(ProjectRow(ExpensesFamilyNo(), 0, 2)));
    // Taxes paid from profit may also take the profit rows as their base, so these are offered for
    // group 64 alone.
    if (AParent && AParent->GetGroupNo() == 64) {
        if (TKvorItem *row = ProjectRow(24, 128, 1))
            AList->AddObject(row->GetName(), intptr_t(row));
        if (!ecxn)
            if (TKvorItem *row = ProjectRow(24, 128, 2))
                AList->AddObject(row->GetName(), intptr_t(row));
    }
    AList->AddObject(u"( Другая, стоимость )"_s, 0);
    AList->AddObject(u"( Другая, количество )"_s, -1);
}

void TTaxesForm::miInsertClick()
{
    InsertNewItem(nullptr, nullptr);
}

void TTaxesForm::InsertNewItem(TGetNameProc, TGetParentFunc)
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *current = r ? r->Item() : nullptr;
    if (!current)
        return;
    TKvorItem *parent = GetItemParent(current);
    const qint16 ident = current->GetIdentNo();
    TStringList groups;
    TStringList bases;
    // On a group row, with ident 0 or 35, the user may choose among the groups. On an ordinary tax
    // the list holds the group of that tax only.
    MakeGroupList(ident == 0 || ident == 35 ? qint16(0) : parent->GetGroupNo(), &groups);
    MakeBaseItemsList(parent, &bases);
    TKvorObject *chosen = parent;
    QString name;
    int baseNo = -1;
    if (!KvorInsertTax(&groups, &bases, chosen, name, baseNo))
        return;
    auto *group = dynamic_cast<TKvorItem *>(chosen);
    KVOR_ASSERT(group, "TTaxesForm.InsertNewItem");
    auto *family = dynamic_cast<TKvorHostObject *>(group->Owner());
    TKvorItem *row = BuildNewItem(family, group, nullptr);
    row->SetName(name);
    // A position outside the list, such as the -1 of an empty combo box, counts as 0 and so as a
    // base in money.
    const intptr_t base = baseNo >= 0 && baseNo < bases.Count() ? bases.Objects(baseNo) : 0;
    // The base must be described before Init runs: either the natural data flag or the three
    // import keys. An imported base is then also evaluated from period 1 to the end of the range.
    if (base == -1) {
        row->SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
        row->Init(nullptr);
    } else if (auto *baseRow = reinterpret_cast<TKvorItem *>(base)) {
        row->SetImportFamily(baseRow->GetFamilyNo());
        row->SetImportGroupNo(baseRow->GetGroupNo());
        row->SetImportIdentNo(baseRow->GetIdentNo());
        row->Init(nullptr);
        row->Evaluate(1, row->GetRange());
    } else {
        row->Init(nullptr);
    }
    // The new tax follows the current row inside its group.
    const int at = group->IndexOf(row);
    const int after = group->IndexOf(current);
    // Moving takes the row out first, which shifts what follows it. With the row at 5 and the
    // current one at 2 the target is 3. With the row at 1 and the current one at 4 the target is
    // 4, since the current row slides to 3. The limit keeps the target inside the list.
    if (at >= 0 && after >= 0)
        group->Move(at, std::min(after + (after < at ? 1 : 0), group->GetCount() - 1));
    // Besides its own group a tax is a member of a total, chosen by group number.
    // DeleteCurrentItem takes it out of the same totals, so a new group needs an entry in both
    // places.
    if (CostGroup(group->GetGroupNo()))
        PlaceMemberAfter(FMainTax, current, row);
    else if (group->GetGroupNo() == 48)
        PlaceMemberAfter(ProjectRow(22, 32, 0), current, row);
    else if (group->GetGroupNo() == 64)
        PlaceMemberAfter(ProjectRow(24, 128, 20), current, row);
    if (ViewLink()) {
        ViewLink()->RecalcProject(AskFamilyNo(nullptr), 1, Project()->GetRange());
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    }
    UpdateView(nullptr);
    ShowInsertedRow(group, row);
}

// Adds the row to the total if it is not there and puts it behind the current one. When the
// current row is not a member of this total, the new one stays where it is. A null total is passed
// over.
void TTaxesForm::PlaceMemberAfter(TKvorItem *Total, TKvorItem *Current, TKvorItem *Row)
{
    if (!Total || !Row)
        return;
    if (Total->IndexOf(Row) < 0)
        Total->Add(Row);
    const int at = Total->IndexOf(Row);
    const int after = Total->IndexOf(Current);
    if (after >= 0 && at >= 0)
        Total->Move(at, std::min(after + (after < at ? 1 : 0), Total->GetCount() - 1));
}

TKvorItem *TTaxesForm::BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *)
{
    auto *family = dynamic_cast<TFamily *>(AFamily);
    auto *group = dynamic_cast<TKvorItem *>(AParent);
    KVOR_ASSERT(family && group, "TTaxesForm.BuildNewItem");
    TKvorHostObject *project = Project();
    const bool production = project && (project->GetEntType() == etPRODUCTION || project->GetEntType() == etAGRO);
    // Only production and agricultural plans use the expenses class, and only for cost groups.
    // Other combinations get the ordinary tax class.
    const QString className =
        production && CostGroup(group->GetGroupNo()) ? u"TExpensesTaxItem"_s : u"TTaxesItem"_s;
    auto *row = dynamic_cast<TKvorItem *>(family->CreateNewKvorObject(className));
    KVOR_ASSERT(row, "TTaxesForm.BuildNewItem");
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = group->GetGroupNo();
    // The ident is asked for within the group, so the pair of group and ident tells the new row
    // from its neighbours.
    record.ItemIdentNo = family->GetNextUserIdent(group->GetGroupNo());
    record.ItemEcoFlags = TEcoFlags{efSUB, efTAX};
    record.ItemParentGroupNo = group->GetGroupNo();
    record.ItemParentIdentNo = group->GetIdentNo();
    row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    row->SetParent(group);
    // A group that lost its last tax is marked as deleted and hidden, so it has to be revived or
    // the new tax would not be listed.
    if (group->GetDeleted())
        group->SetDeleted(false);
    return row;
}

void TTaxesForm::DeleteCurrentItem()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    const QString name = item->GetName();
    if (item->GetUsedInGraphics()) {
        ShowWarningFmt(u"Статья \"%s\" не может быть удалена, так как используется в графиках!"_s, {name});
        return;
    }
    if (!item->GetCanBeDeleted()) {
        ShowWarningFmt(u"Статья \"%s\" не может быть удалена!"_s, {name});
        return;
    }
    if (ConfirmYesNoFmt(u"Удалить статью \"%s\" ?"_s, {name}) != mrYes)
        return;
    // Parent, group and origin are read before the row is changed, because the code below still
    // needs them while the row is being taken out of its lists.
    TKvorItem *parent = item->GetParent();
    const qint16 group = item->GetGroupNo();
    const bool user = item->IsUserItem();
    item->SetDeleted(true);
    if (group == 4 && FMainTax)
        FMainTax->Remove(item);
    else if (group == 64)
        if (TKvorItem *profit = ProjectRow(24, 128, 20))
            profit->Remove(item);
    if (group == 48) {
        if (TKvorItem *operations = ProjectRow(22, 32, 0))
            operations->Remove(item);
        // A group left without taxes goes with its last one.
        bool others = false;
        // The row itself and children already marked as deleted do not count as remaining taxes.
        for (int k = 0; parent && k < parent->GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(parent->GetItems(k)); child && child != item && !child->GetDeleted())
                others = true;
        if (parent && !others)
            parent->SetDeleted(true);
    }
    const int range = Project() ? Project()->GetRange() : 0;
    // Recalculation and notices to other views come before the row may be freed below, since both
    // are given the row or its reflector.
    ItemChanged(r, 1, range);
    UpdateViewsWithItem(item);
    if (ViewLink())
        ViewLink()->UpdateZoomViews(VmUpdateOtherViews, nullptr, VkPrognosMoney);
    // A row added by the user is destroyed, while a system row stays in the plan with its deleted
    // mark. The totals are searched again regardless of group, because a pointer left in any of
    // them would outlive the row.
    if (user) {
        // A freed row leaves every list that names it.
        for (TKvorItem *total : {FMainTax.Get(), ProjectRow(22, 32, 0), ProjectRow(24, 128, 20)})
            if (total && total->IndexOf(item) >= 0)
                total->Remove(item);
        delete item;
    }
    UpdateView(nullptr);
}

void TTaxesForm::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    // The earlier value is restored, not simply cleared, so drawing that happens while the flag is
    // already on does not switch it off too soon. The catch restores it as well, or one failed
    // paint would silence the VAT message from then on.
    const bool quiet = FQuietEditCheck;
    FQuietEditCheck = true;
    try {
        TIOPlanEcoForm::DrawValue(ACol, ARow, ARect, ASelected);
    } catch (...) {
        FQuietEditCheck = quiet;
        throw;
    }
    FQuietEditCheck = quiet;
}

void TTaxesForm::CheckMenus(int ACol, int ARow)
{
    FQuietEditCheck = true;
    try {
        TIOPlanEcoForm::CheckMenus(ACol, ARow);
    } catch (...) {
        FQuietEditCheck = false;
        throw;
    }
    // From here on the flag is off again, so an attempt to edit a VAT cell can bring up its
    // message.
    FQuietEditCheck = false;
    TReflector *r = RowReflector(ARow);
    TKvorItem *item = r ? r->Item() : nullptr;
    if (IsReadOnly() || !item) {
        miInsert->setEnabled(false);
        miDelete->setEnabled(false);
        return;
    }
    const qint16 ident = item->GetIdentNo();
    // Idents 7 and 22 are let through although their rows may be system items. The test ignores
    // the group, so it holds for these idents anywhere.
    const bool system = item->IsSystemItem() && ident != 7 && ident != 22;
    const bool underMineral = item->GetGroupNo() == 1 && item->GetParent() && item->GetParent()->GetIdentNo() == 41;
    miDelete->setEnabled(!system && !underMineral);
    // A new tax cannot start from a VAT row or from groups 0 and 1, so InsertNewItem is not
    // reached from them through the menu.
    miInsert->setEnabled(!item->FlagSet(tax::kVATFlag) && item->GetGroupNo() != 0 && item->GetGroupNo() != 1);
}

void TTaxesForm::grItemsRowMoved(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    TReflector *from = RowReflector(FromIndex);
    TReflector *to = RowReflector(ToIndex);
    TKvorItem *moved = from ? from->Item() : nullptr;
    TKvorItem *target = to ? to->Item() : nullptr;
    if (!moved || !target || !moved->GetParent())
        return;
    // Cost taxes are members of two lists, FMainTax and their parent. The row (6, 9) belongs with
    // them although its group is 6.
    const auto costRow = [](TKvorItem *I) { return I->GetGroupNo() == 4 || IsKey(I, 6, 9); };
    if (costRow(moved) && costRow(target) && FMainTax) {
        const int at = FMainTax->IndexOf(moved);
        const int t = FMainTax->IndexOf(target);
        // The order in FMainTax changes even if the two rows have different parents. The list of
        // the parent, below, changes only when they share it.
        if (at >= 0 && t >= 0)
            FMainTax->Move(at, std::clamp(t, 0, FMainTax->GetCount() - 1));
    }
    TKvorItem *parent = moved->GetParent();
    if (parent == target->GetParent()) {
        const int at = parent->IndexOf(moved);
        const int t = parent->IndexOf(target);
        if (at >= 0 && t >= 0)
            parent->Move(at, std::clamp(t, 0, parent->GetCount() - 1));
    }
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    UpdateView(nullptr);
}

void TTaxesForm::InitFooter()
{
    TIOPlanEcoForm::InitFooter();
    // The oil sections apply when a mineral tax row has its own sections.
    FOilSections = false;
    if (TKvorItem *mineral = ProjectRow(21, 4, 41))
        for (int k = 0; k < mineral->GetCount(); ++k)
            if (auto *child = dynamic_cast<TKvorItem *>(mineral->GetItems(k)); child && child->GetCount() > 0)
                FOilSections = true;
    actOilSectionsUpdate();
}

void TTaxesForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EIFirstFixedName = u"Налоги и начисления"_s;
}

void TTaxesForm::OpenView(quint16 Kind)
{
    // The cast to TKvorObject comes before the conversion to an integer, because an integer no
    // longer adjusts to a base class. The receiver has to read it back as that same type.
    if (ViewLink())
        ViewLink()->Perform(VmOpenView, Kind, intptr_t(static_cast<TKvorObject *>(Project())));
}

void TTaxesForm::sbNalProfitClick()
{
    TKvorHostObject *project = Project();
    OpenView(project && project->GetAgroWithECXN() ? VkECXNProfit : VkTaxBase);
}

void TTaxesForm::sbRatesClick()
{
    OpenView(VkRates);
}

void TTaxesForm::sbBudgetPartsClick()
{
    OpenView(VkAssessmentTax);
}

void TTaxesForm::sbInsurancePayClick()
{
    // The plan's range may have changed since the last check, so the state is refreshed before it
    // is relied on.
    actInsurancePayUpdate();
    if (actInsurancePay->isEnabled())
        OpenView(VkInsurancePayments);
}

void TTaxesForm::sbOilSectionsClick()
{
    OpenView(VkOilSections);
}

void TTaxesForm::actInsurancePayUpdate()
{
    TKvorHostObject *project = Project();
    // The last period decides, so a plan that starts in 2009 and runs into 2011 can open the
    // contributions. Without a project the action is off.
    actInsurancePay->setEnabled(project && project->GetDate(project->GetRange()) > EncodeDate(2010, 1, 1));
}

void TTaxesForm::actOilSectionsUpdate()
{
    actOilSections->setEnabled(FOilSections);
    actOilSections->setVisible(FOilSections);
}

// ---- the new-tax dialog -----------------------------------------------------------------------------

TNewTaxDialog::TNewTaxDialog(QWidget *AParent) : QDialog(AParent)
{
    setObjectName(u"NewTaxDialog"_s);
    setWindowTitle(u" Добавление нового налога"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbGroup = new QComboBox(this);
    cbGroup->setObjectName(u"cbGroup"_s);
    edName = new QLineEdit(this);
    edName->setObjectName(u"edName"_s);
    edName->setMaxLength(79);
    cbBase = new QComboBox(this);
    cbBase->setObjectName(u"cbBase"_s);
    // The letter after the ampersand moves the focus to the buddy widget, so a label without one
    // would have a dead shortcut.
    auto *lbGroup = new QLabel(u"&Группа налогов :"_s, this);
    lbGroup->setBuddy(cbGroup);
    auto *lbName = new QLabel(u"&Название налога :"_s, this);
    lbName->setBuddy(edName);
    auto *lbBase = new QLabel(u"Налоговая &база :"_s, this);
    lbBase->setBuddy(cbBase);
    form->addRow(lbGroup, cbGroup);
    form->addRow(lbName, edName);
    form->addRow(lbBase, cbBase);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"Отмена"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    buHelp = new QPushButton(u"&Помощь"_s, this);
    buHelp->setObjectName(u"buHelp"_s);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(buHelp);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(buHelp, &QPushButton::clicked, this, [this] { buHelpClick(); });
    // Each call places the second widget right after the first, so the calls have to follow the
    // order of the chain.
    setTabOrder(cbGroup, edName);
    setTabOrder(edName, cbBase);
    setTabOrder(cbBase, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, buHelp);
}

// ParentHandle carries the suggested group in and the chosen group out. It is left untouched on
// Cancel. The name and the base number are read afterwards from the dialog, which therefore has to
// outlive this call.
bool TNewTaxDialog::Execute(TKvorObject *&ParentHandle, TStringList *GroupList, TStringList *ItemList)
{
    auto *parent = dynamic_cast<TKvorItem *>(ParentHandle);
    cbGroup->clear();
    int selected = 0;
    for (int k = 0; GroupList && k < GroupList->Count(); ++k) {
        cbGroup->addItem(GroupList->Strings(k), QVariant::fromValue<qintptr>(GroupList->Objects(k)));
        auto *row = reinterpret_cast<TKvorItem *>(GroupList->Objects(k));
        // Groups match when they share a bit, so a parent of group 4 or 6 selects the cost taxes.
        // If several lines match, the last one wins, and with no match the first line stays
        // selected.
        if (row && parent && (row->GetGroupNo() & parent->GetGroupNo()) != 0)
            selected = k;
    }
    cbGroup->setCurrentIndex(cbGroup->count() > 0 ? selected : -1);
    cbBase->clear();
    for (int k = 0; ItemList && k < ItemList->Count(); ++k)
        cbBase->addItem(ItemList->Strings(k));
    cbBase->setCurrentIndex(cbBase->count() > 0 ? 0 : -1);
    edName->setText(u"Налог новый"_s);
    FHelpContext = 20617;
    cbGroup->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    // The type read here must be the qintptr stored by addItem above, or the variant would not
    // give the address back.
    if (cbGroup->currentIndex() >= 0)
        ParentHandle = reinterpret_cast<TKvorItem *>(cbGroup->currentData().value<qintptr>());
    return true;
}

QString TNewTaxDialog::NewItemName() const
{
    return edName->text();
}

int TNewTaxDialog::BaseItemNumber() const
{
    return cbBase->currentIndex();
}

void TNewTaxDialog::buHelpClick()
{
    ShowHelpContext(FHelpContext);
}

// ---- distribution of taxes by budgets ----------------------------------------------------------------

namespace {

// Rows with this flag are left out of the rates view, both for showing and for editing.
constexpr quint32 kRateIsCost = 0x4000000;
// One hundred percent with four decimal places: 100 * 10000.
constexpr qint64 kWholeShareRaw = 1000000;

qint64 RoundToRaw(double Value)
{
    return qint64(std::nearbyint(Value));
}

} // namespace

// The mode is asked from the window at every use, so switching the combo box needs a repaint and
// no new rows. A form of another type counts as mode 0.
int TTaxBudgetPathReflector::Mode()
{
    auto *form = dynamic_cast<TAssessmentTaxForm *>(Form());
    return form ? form->Mode() : 0;
}

// By shares any row can be edited. By rates the choice is narrower, and of group 4 only ident 25
// and those from 256 up take part. GetData asks this too, so a row that fails the test shows zero
// by rates.
bool TTaxBudgetPathReflector::CanEditInMode(int AMode)
{
    TKvorItem *item = GetItem();
    if (!item)
        return false;
    if (AMode == 0)
        return true;
    const qint16 group = item->GetGroupNo();
    const qint16 ident = item->GetIdentNo();
    const bool taxed = group == 6 || group == 48 || group == 64 || (group == 4 && (ident == 25 || ident >= 256)) ||
                       IsKey(item, 0, 15);
    return taxed && !item->FlagSet(kRateIsCost);
}

bool TTaxBudgetPathReflector::GetCanEdit(int, int)
{
    return CanEditInMode(Mode());
}

void TTaxBudgetPathReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    TKvorItem *item = GetItem();
    const int mode = Mode();
    if (!item || (mode == 1 && item->FlagSet(kRateIsCost)) || !CanEditInMode(mode))
        return;
    item->GetData(AData, I, ConvertIndex(J));
    if (mode == 1) {
        // The budget's part of the rate, on the stored integers.
        Currency rate;
        item->GetData(rate, I, 2);
        // A share of 50 percent is 500000 raw and a rate of 20 percent is stored as 200000000.
        // Their product divided by 1e9 gives 100000, which is 10 percent.
        AData = Currency::FromRaw(RoundToRaw(double(AData.Raw()) * double(rate.Raw()) / 1e9));
    }
}

// What is stored is a share, whatever the mode. By shares, or for a zero, the entry is written as
// it is. By rates it is first turned into a share, and if the tax has no rate yet, a rate is
// derived and stored too.
void TTaxBudgetPathReflector::SetData(Currency AData, int I, int J)
{
    TKvorItem *item = RequireItem("TTaxBudgetPathReflector.SetData");
    const int kind = ConvertIndex(J);
    if (Mode() == 0 || AData == Currency()) {
        item->SetData(AData, I, kind);
        return;
    }
    qint64 share = 0;
    if (item->FlagSet(kRateIsCost)) {
        const double value = std::nearbyint(double(AData.Raw()) * GetScaleValue());
        Currency rate;
        item->GetData(rate, I, 2);
        if (rate.Raw() != 0) {
            const double g = value / double(rate.Raw());
            // An entry equal to a quarter of the rate gives 0.25 and so a share of 250000, or 25
            // percent. An entry above the whole rate is cut to 100 percent.
            share = g > 1 ? kWholeShareRaw : RoundToRaw(g * 100 * 10000);
        } else {
            item->SetData(Currency::FromRaw(qint64(value)), I, 2);
            share = kWholeShareRaw;
        }
    } else {
        Currency fraction;
        item->GetData(fraction, I, tax::kKindRateFraction);
        if (fraction.Raw() != 0) {
            // An entry of 10 percent is 100000 raw. With a stored fraction of 2000 raw it gives 50
            // and then 500000, a share of 50 percent.
            share = RoundToRaw(double(AData.Raw()) / double(fraction.Raw()) * 10000);
        } else {
            Currency current;
            item->GetData(current, I, kind);
            // With no rate the share already set is kept and the rate is found from it: an entry
            // of 100000 raw on a share of 500000 gives 0.2 and a stored rate of 200000000, which
            // GetData turns back into 100000. With no share either, the entry becomes the full
            // rate and the share becomes 100 percent.
            const double part = current.Raw() != 0 ? double(AData.Raw()) / double(current.Raw())
                                                   : double(AData.Raw()) / 100 / 10000;
            item->SetData(Currency::FromRaw(RoundToRaw(part * 100000 * 10000)), I, 2);
            share = current.Raw() != 0 ? current.Raw() : kWholeShareRaw;
        }
    }
    item->SetData(Currency::FromRaw(share), I, kind);
}

void TTaxBudgetPathReflector::PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F)
{
    TPlanEcoReflector::PreparePaint(Canvas, Rect, I, J, S, F);
    // By shares an empty period cell is drawn as 0. By rates it stays blank, as there a blank can
    // mean that the row takes no part.
    if (I >= 0 && Mode() == 0 && S.trimmed().isEmpty())
        S = u"0"_s;
}

TAssessmentTaxForm::TAssessmentTaxForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Распределение налогов по бюджетам"_s, 3, 1)
{
    grItems->SetShowIndicator(false);
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    pnButtons->layout()->setAlignment(Qt::AlignLeft);
    cbTypeAssessment = new QComboBox(pnButtons);
    cbTypeAssessment->setObjectName(u"cbTypeAssessment"_s);
    cbTypeAssessment->addItems({u" по долям в бюджете"_s, u" по ставкам налога"_s});
    pnButtons->layout()->addWidget(cbTypeAssessment);
    pnButtons->setVisible(true);
    // Connected after the two lines are added, because the first line put into an empty combo box
    // already changes the index and would call the handler.
    connect(cbTypeAssessment, &QComboBox::currentIndexChanged, this,
            [this] { RunCommand([this] { cbTypeAssessmentChange(); }); });
}

void TAssessmentTaxForm::FormCreate()
{
    SetFamilyNo(eco::kTaxesFamily);
    TIOPlanEcoForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateRows(); };
    cbTypeAssessment->setCurrentIndex(0);
}

int TAssessmentTaxForm::Mode() const
{
    return cbTypeAssessment && cbTypeAssessment->currentIndex() == 1 ? 1 : 0;
}

int TAssessmentTaxForm::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TAssessmentTaxForm.AddItem");
    // The row (4, 40) gets no line in the grid, but AddTree still goes on to its children.
    if (IsKey(AItem, 4, 40))
        return -1;
    return AddReflector(new TTaxBudgetPathReflector(AItem, this));
}

void TAssessmentTaxForm::AddTree(TKvorItem *AItem)
{
    // Flag 128 cuts off the row together with its whole branch. Null ends the descent quietly,
    // which covers children that are not TKvorItem.
    if (!AItem || AItem->FlagSet(128))
        return;
    AddItem(AItem);
    // The parent was added before its children, so the list keeps the order of the tree.
    for (int k = 0; k < AItem->GetCount(); ++k)
        AddTree(dynamic_cast<TKvorItem *>(AItem->GetItems(k)));
}

void TAssessmentTaxForm::UpdateRows()
{
    TKvorHostObject *project = Project();
    KVOR_ASSERT(project && project->SearchObject(eco::kTaxesFamily, 0, 0), "TAssessmentTaxForm.UpdateRows");
    const auto row = [&](qint16 Group, qint16 Ident) {
        return dynamic_cast<TKvorItem *>(project->SearchObject(eco::kTaxesFamily, Group, Ident));
    };
    RunInUpdate([&] {
        ClearReflectors();
        // A plan on the unified agricultural tax has no VAT line here. For other plans that row
        // must exist, as must the three totals and the row (0, 15), while (0, 22) is added only if
        // found.
        if (!project->GetAgroWithECXN()) {
            TKvorItem *vat = row(0, 1);
            KVOR_ASSERT(vat, "TAssessmentTaxForm.UpdateRows");
            AddItem(vat);
        }
        for (auto [group, ident] : {std::pair<qint16, qint16>{6, 35}, {48, 35}, {64, 0}}) {
            TKvorItem *total = row(group, ident);
            KVOR_ASSERT(total, "TAssessmentTaxForm.UpdateRows");
            AddTree(total);
        }
        TKvorItem *income = row(0, 15);
        KVOR_ASSERT(income, "TAssessmentTaxForm.UpdateRows");
        AddItem(income);
        if (TKvorItem *deferred = row(0, 22))
            AddItem(deferred);
    });
}

void TAssessmentTaxForm::CalcFixedRowHeights()
{
    grItems->SetRowHeights(0, 2 * grItems->fontMetrics().height() + GridMargins());
}

// The caption depends on the mode, so sub-column 0 reads "Федеральный, доля в %" by shares and
// "Федеральный, ставка" by rates. A number outside 0 to 2 gives an empty text.
QString TAssessmentTaxForm::SubColumnCaption(int Sub) const
{
    static const char16_t *const budgets[] = {u"Федеральный, ", u"Региональный, ", u"Местный, "};
    if (Sub < 0 || Sub > 2)
        return QString();
    return QString::fromUtf16(budgets[Sub]) + (Mode() == 1 ? u"ставка"_s : u"доля в %"_s);
}

void TAssessmentTaxForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || ARow != 0) {
        TIOPlanEcoForm::DrawFixedRow(ACol, ARow, ARect);
        return;
    }
    const QString text = ACol > 0 ? SubColumnCaption(GetSubColumn(ACol)) : u"Наименование налога"_s;
    QFont font = canvas->font();
    font.setBold(false);
    canvas->setFont(font);
    const int half = GridMargins() / 2;
    canvas->drawText(ARect.adjusted(half, 0, -half, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void TAssessmentTaxForm::grItemsEditCell(TQivCustomGrid *, int, int ARow, bool &CanEdit)
{
    auto *r = dynamic_cast<TTaxBudgetPathReflector *>(RowReflector(ARow));
    // The column plays no part: a row is open in all three budgets or in none. A row of another
    // reflector type stays closed.
    CanEdit = r && !IsReadOnly() && r->CanEditInMode(Mode());
}

void TAssessmentTaxForm::cbTypeAssessmentChange()
{
    // Setting the index while the window is hidden or disabled must not pull the focus to the
    // grid.
    if (!isVisible() || !isEnabled())
        return;
    grItems->setFocus();
    grItems->viewport()->update();
}

void TAssessmentTaxForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    // The captions are taken when the export is prepared and captured by value, so a later switch
    // of the mode does not change the headings of an export already set up.
    const QStringList names{SubColumnCaption(0), SubColumnCaption(1), SubColumnCaption(2)};
    Info.EIOnGetSubNames = [names](TExportMaster *) { return names; };
    Info.EIOnFillFixed = nullptr;
    Info.EIBodyDelta2 = 0;
}

// ---- registration -----------------------------------------------------------------------------------
