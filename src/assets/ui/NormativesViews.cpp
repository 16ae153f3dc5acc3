/*
 * Grid windows for the norms of one root item: how much of it goes to the products linked with it.
 * A root item arrives through SetRootItem, which rebuilds the root row and the captions and calls
 * Reinit; UpdateItemList, hooked to OnUpdate, then turns the links of MasterList into row
 * reflectors. A row reads and writes its values in the link and has the item that owns the link
 * evaluated again. In projects that account for work in progress (НЗП) a period has two
 * sub-columns, one computed from the other, and a second fixed column shows the opening amount.
 * Derived forms supply the link list, the row type and the captions, and two dialogs choose the
 * linked products and the way norms are entered.
 */
#include "assets/ui/NormativesViews.h"

#include "core/AppConfig.h"
#include "core/Exceptions.h"
#include "core/FormatStrings.h"
#include "core/DataPrecisions.h"
#include "core/ExportInfos.h"
#include "core/ExportManagers.h"
#include "core/ExportReflectors.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/PrivateMessages.h"
#include "core/TextHelpers.h"
#include "core/ViewKinds.h"
#include "economics/CostItems.h"
#include "economics/GainItems.h"
#include "economics/LinkedObjects.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductSlaveItems.h"
#include "views/IOShowUnitForms.h"
#include "views/PostedMessages.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The item flag of a deleted row.
constexpr quint32 kDeletedFlag = 128;

// An item that is null or not a TExpensesItem counts as having norms in physical units, so callers
// can pass the result of a failed lookup straight in.
bool ByCost(TKvorItem *Row)
{
    auto *row = dynamic_cast<TExpensesItem *>(Row);
    return row && row->GetIsNormByCost();
}

// A null project gives false, which lets callers such as WipMode test the kind first and only then
// call a method on the project.
bool ProductionKind(TKvorObject *Project)
{
    return Project && (Project->GetEntType() == etPRODUCTION || Project->GetEntType() == etAGRO);
}

// The data kind of the work in progress at the start of the plan (period 0)
// and, mapped, in each period.
constexpr int kWipIndex = 6;
// A product's share of costs left in work in progress, and its opening work in progress.
constexpr int kWipPercentKind = 23;
// Same number as kWipIndex but used differently: this one is read straight from the product
// through ItemValue, while kWipIndex is a sub-column index that a row first passes through Kind.
constexpr int kOpeningWipKind = 6;

// A null item yields a default Currency, so the callers compare the result without testing the
// item themselves.
Currency ItemValue(TKvorItem *Item, int I, int J)
{
    Currency c;
    if (Item)
        Item->GetData(c, I, J);
    return c;
}

} // namespace

// ---- TSumExpensesReflector -------------------------------------------------------------------------

bool TSumExpensesReflector::NormsByCost()
{
    return ByCost(GetItem());
}

TTypeEcoData TSumExpensesReflector::DataType(int)
{
    return NormsByCost() ? dtCost : dtNat;
}

// The same sub-column is stored under different data kinds depending on whether the norms are in
// money or in physical units. Index 1, for example, reads kind 33 by cost and 34 otherwise; an
// index not listed passes through unchanged.
int TSumExpensesReflector::ConvertIndex(int J)
{
    const bool byCost = NormsByCost();
    switch (J) {
    case 0: return byCost ? 45 : 1;
    case 1: return byCost ? 33 : 34;
    case 6: return byCost ? 133 : 132;
    default: return J;
    }
}

QString TSumExpensesReflector::GetName()
{
    QString name = TPlanEcoReflector::GetName();
    auto *form = dynamic_cast<TExpensesNormativesForm *>(Form());
    TKvorItem *item = GetItem();
    // The unit is added only to norms in physical units, since an amount of money has no unit of
    // the resource, and only for items that meet the flag or group test.
    if (form && form->ShowUnit() && !NormsByCost() && item && (item->FlagSet(0x1000) || item->GetGroupNo() == 1))
        name += u", "_s + item->GetUnitShortTitle();
    return name;
}

// ---- TResourceNormReflector ------------------------------------------------------------------------

TResourceNormReflector::TResourceNormReflector(TDependentItem *AMaster, TPrimaryForm *AForm)
    : TPlanEcoReflector(AMaster ? AMaster->GetMasterItem() : nullptr, AForm), FMaster(AMaster)
{
}

// The link ties two items together. The base class is given the linked product, so GetItem() is
// the product, while FMaster holds the norm values and leads to the consumed item through
// OwnerItem.
TDependentItem *TResourceNormReflector::Master() const
{
    return FMaster;
}

// Climbs two owners, from the link to its list and from the list to the item that holds the list.
// A missing step or an owner of another type gives null, which ByCost, OwnerInTotal and
// EvaluateOwner accept.
TKvorItem *TResourceNormReflector::OwnerItem()
{
    return FMaster ? dynamic_cast<TKvorItem *>(FMaster->Owner() ? FMaster->Owner()->Owner() : nullptr) : nullptr;
}

bool TResourceNormReflector::NormsByCost()
{
    return ByCost(OwnerItem());
}

TVarExpenses TResourceNormReflector::OwnerInTotal()
{
    TKvorItem *owner = OwnerItem();
    return owner ? owner->GetInTotal() : veNONE;
}

// Only a TProductSlaveItem link can take part in the work in progress calculation; a plain
// TDependentItem, which CreateNormLink makes for other kinds of project, always answers false.
bool TResourceNormReflector::GetNZPCalculation()
{
    auto *link = dynamic_cast<TProductSlaveItem *>(FMaster.Get());
    return link && link->GetNZPCalculation();
}

// Period 0 holds the amount at the start of the plan. The value comes through GetData, so for
// norms by cost it is already divided by the display scale.
Currency TResourceNormReflector::OpeningWip()
{
    Currency c;
    GetData(c, 0, kWipIndex);
    return c;
}

TTypeEcoData TResourceNormReflector::DataType(int)
{
    return NormsByCost() ? dtCost : dtNat;
}

int TResourceNormReflector::ConvertIndex(int J)
{
    const bool byCost = NormsByCost();
    switch (J) {
    case 1: return byCost ? 33 : 34;
    case 6: return byCost ? 133 : 132;
    default: return J;
    }
}

// Period 0 keeps the index as the data kind, later periods map it. Index 6 is thus kind 6 in
// period 0, but in period 1 it is kind 133 by cost or 132 in physical units. Reads and writes must
// both go through here to meet in the same cell.
int TResourceNormReflector::Kind(int I, int J)
{
    return I == 0 ? J : ConvertIndex(J);
}

// Decides whether a cell takes input when one sub-column is computed from the other. Without work
// in progress in the project both are open. A link that does not take part has just its computed
// sub-column closed. A link that does take part has both open, unless its product counts work in
// progress by percent; then the checks below apply.
bool TResourceNormReflector::GetCanEdit(int I, int J)
{
    // The norm is the link's: the product's own edit rights do not apply.
    if (!FMaster)
        return false;
    auto *form = dynamic_cast<TExpensesNormativesForm *>(Form());
    TKvorHostObject *project = form && form->ViewLink() ? form->ViewLink()->Project() : nullptr;
    if (!project || !project->GetNZPCalculation())
        return true;
    // The form is known to be non-null here, because the project above can only have been reached
    // through it. A factor of -1 means that no sub-column is computed, and then J never equals it.
    const int factor = form->CurrentFactor();
    if (!GetNZPCalculation())
        return J != factor;
    TKvorItem *product = GetItem();
    if (!product || !product->EcoFlagSet(efNZPBYPERCENT))
        return true;
    // All the costs stay in work in progress: nothing is computed from the other sub-column.
    if (ItemValue(product, I, kWipPercentKind) == Currency::FromDouble(100.0))
        return true;
    if (J != factor)
        return true;
    // What is left is the computed sub-column of a product with work in progress by percent. It
    // opens in one case: current costs (factor 1) in period 1, when the product has opening work
    // in progress.
    return I == 1 && factor == 1 && ItemValue(product, 0, kOpeningWipKind) > Currency();
}

void TResourceNormReflector::GetData(Currency &AData, int I, int J)
{
    if (!FMaster) {
        AData = Currency();
        return;
    }
    // Costs are kept in the link unscaled and divided for display: with a scale of 1000 a stored
    // 5000 is read as 5, and SetData multiplies a typed 5 back to 5000. A scale of zero skips the
    // division. Physical quantities are not scaled.
    double v = FMaster->GetValue(I, Kind(I, J));
    if (DataType(J) == dtCost && GetScaleValue() != 0)
        v /= GetScaleValue();
    AData = Currency::FromDouble(v);
}

// Writes one cell, undoing the display scale for costs. An unchanged value returns before the link
// is touched, so confirming a cell without editing it does not evaluate the owner.
void TResourceNormReflector::SetData(Currency AData, int I, int J)
{
    if (!FMaster)
        return;
    const int kind = Kind(I, J);
    double v = AData.ToDouble();
    if (DataType(J) == dtCost)
        v *= GetScaleValue();
    if (FMaster->GetValue(I, kind) == v)
        return;
    FMaster->SetValue(v, I, kind);
    EvaluateOwner(I, I);
}

// Copies the stored number itself to the periods after FromIndex, without the round trip through
// the display scale. Evaluation starts at FromIndex + 1 because the source period has not changed;
// when there is no later period that range is empty and EvaluateOwner ignores it.
void TResourceNormReflector::CopyData(int J, int FromIndex, int ToIndex)
{
    if (!GetItem() || !FMaster)
        return;
    const int kind = Kind(FromIndex, J);
    const double v = FMaster->GetValue(FromIndex, kind);
    for (int p = FromIndex + 1; p <= ToIndex; ++p)
        FMaster->SetValue(v, p, kind);
    EvaluateOwner(FromIndex + 1, ToIndex);
}

// Zeroes the periods from FromIndex to ToIndex inclusive. The kind is worked out for each period,
// since period 0 and the later ones store the same sub-column under different kinds.
void TResourceNormReflector::ClearData(int J, int FromIndex, int ToIndex)
{
    if (!GetItem() || !FMaster)
        return;
    for (int p = FromIndex; p <= ToIndex; ++p)
        FMaster->SetValue(0.0, p, Kind(p, J));
    EvaluateOwner(FromIndex, ToIndex);
}

// The norms live in the link, but the totals built on them belong to the owning item, so that item
// is evaluated after a write. A range that ends before it starts does nothing.
void TResourceNormReflector::EvaluateOwner(int FromIndex, int ToIndex)
{
    if (TKvorItem *owner = OwnerItem(); owner && FromIndex <= ToIndex)
        owner->Evaluate(FromIndex, ToIndex);
}

// Zero is shown as an empty cell. An amount below 1 gets more decimals until at least two
// significant digits show, so that small norms are not rounded away.
QString TResourceNormReflector::FormatData(Currency C, int, int J)
{
    if (C == Currency())
        return QString();
    const TTypeEcoData type = FormatDataType(J, 1, pmNormal);
    int decimals = KvorGetPrecisionForType(type);
    const double v = std::fabs(C.ToDouble());
    // Example with a precision of 2 and the value 0.05: 0.05 is below 10^-1, so decimals becomes
    // 3; it is not below 10^-2, so the loop stops and the cell shows 0.050. A value of 0.5 keeps
    // its two decimals.
    if (v > 0 && v < 1)
        while (v < std::pow(10.0, 1 - decimals))
            ++decimals;
    return Format(Format(u"%%.%dn"_s, {decimals}), {C.ToDouble()});
}

QString TResourceNormReflector::GetName()
{
    QString name = TPlanEcoReflector::GetName();
    auto *form = dynamic_cast<TExpensesNormativesForm *>(Form());
    if (form && form->ShowUnit() && !NormsByCost() && GetItem())
        name += u", "_s + GetItem()->GetUnitShortTitle();
    return name;
}

// From 1000 up the editor text is built with the f pattern at the plain precision instead of the n
// pattern of the grid. Smaller values share FormatData, with its extra decimals and its empty text
// for zero.
QString TResourceNormReflector::FormatDataForEditor(Currency C, int I, int J)
{
    if (std::fabs(C.ToDouble()) >= 1000)
        return Format(Format(u"%%.%df"_s, {KvorGetPrecisionForType(FormatDataType(J, 1, pmNormal))}), {C.ToDouble()});
    return FormatData(C, I, J);
}

// ---- TNZPFooterReflector ---------------------------------------------------------------------------

TResourceNormReflector *TNZPFooterReflector::CurrentRow()
{
    auto *form = dynamic_cast<TExpensesNormativesForm *>(Form());
    return form ? dynamic_cast<TResourceNormReflector *>(form->InternalGetReflex(form->grItems->Row())) : nullptr;
}

TTypeEcoData TNZPFooterReflector::DataType(int J)
{
    TResourceNormReflector *row = CurrentRow();
    return row ? row->DataType(J) : dtNone;
}

// Work in progress appears under the current costs (J of 1) or for the opening period. Elsewhere
// the value stays zero, as it does when the cursor is not on a norm row.
void TNZPFooterReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (TResourceNormReflector *row = CurrentRow(); row && (J == 1 || I == 0))
        row->GetData(AData, I, kWipIndex);
}

// ---- TfmNormChoiceDlg ------------------------------------------------------------------------------

TfmNormChoiceDlg::TfmNormChoiceDlg(QWidget *parent) : TfmProductChoiceDlg(parent)
{
    lbTitle = new QLabel(pnMain);
    lbTitle->setObjectName(u"lbTitle"_s);
    lbTitle->setWordWrap(true);
    // The cast is unchecked: the base dialog has to give pnMain a QVBoxLayout. Position 0 puts the
    // question above the product list.
    static_cast<QVBoxLayout *>(pnMain->layout())->insertWidget(0, lbTitle);
}

// Chooses the question by kind of project, and then by whether the item is labour, a semi-finished
// product or another resource. Kinds that are neither production, agro nor service keep the
// general wording set first.
void TfmNormChoiceDlg::InitDialog(TKvorItem *AGainSt, TKvorItem *AItem, const QString &AName,
                                  TProductChoiceList *AList, bool IsSemiProduct)
{
    TfmProductChoiceDlg::InitDialog(AGainSt, AItem, AName, AList, IsSemiProduct);
    QString title = u"Отметьте виды продукции, для производства которых используется ресурс\r\n<<%s>>"_s;
    const TCalcType kind = FProject ? FProject->GetEntType() : etOTHER;
    const bool labour = AItem->EcoFlagSet(efSALARY);
    if (kind == etPRODUCTION || kind == etAGRO) {
        if (labour)
            title = u"Отметьте виды продукции, в производстве которых участвуют работники\r\n<<%s>>"_s;
        else if (IsSemiProduct)
            title.replace(u"ресурс"_s, u"полуфабрикат"_s);
    } else if (kind == etSERVICE) {
        title = labour ? u"Отметьте виды работ, услуг, выполнение которых осуществляется работниками\r\n<<%s>>"_s
                       : u"Отметьте виды работ, услуг, для выполнения которых используется ресурс\r\n<<%s>>"_s;
        setWindowTitle(u"Подключение/исключение видов работ, услуг"_s);
    }
    // An empty AName falls back to the item's own name, which is what miSelectProductClick relies
    // on when it passes an empty string.
    lbTitle->setText(Format(title, {AName.isEmpty() ? AItem->GetName() : AName}).replace(u"\r\n"_s, u"\n"_s));
}

bool ExecNormChoice(TKvorItem *GainSt, TKvorItem *Item, const QString &Name, bool IsSemiProduct,
                    TProductChoiceList *List)
{
    TfmNormChoiceDlg dialog;
    return dialog.Execute(GainSt, Item, Name, List, IsSemiProduct) == QDialog::Accepted;
}

// ---- TExpensesNormativesForm -----------------------------------------------------------------------

TExpensesNormativesForm::TExpensesNormativesForm(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Расход ресурсов по видам "_s, 1, 1)
{
    auto *bar = qobject_cast<QHBoxLayout *>(paToolBar->layout());
    // Makes one tool button and appends it to the toolbar. If the toolbar's layout is not a
    // QHBoxLayout, the button still exists but is not laid out, so later code can use the pointers
    // without a null check.
    auto tool = [&](const QString &Name, const QString &Hint) {
        auto *b = new QToolButton(paToolBar);
        b->setObjectName(Name);
        b->setToolTip(Hint);
        b->setText(Hint.left(1));
        if (bar)
            bar->addWidget(b);
        return b;
    };
    btnShowUnit = tool(u"btnShowUnit"_s, u"Показать/скрыть единицы измерения"_s);
    btnShowUnit->setCheckable(true);
    btnShowUnit->setEnabled(false);
    btnTree = tool(u"btnTree"_s, u"Отображать иерархию статей"_s);
    btnTree->setCheckable(true);
    sbSort = tool(u"sbSort"_s, u"Сортировка по названию"_s);
    btnSelectProduct = tool(u"btnSelectProduct"_s, u"Подключение/исключение видов продукции"_s);
    lbExpenseUnit = new QLabel(paToolBar);
    QFont bold = lbExpenseUnit->font();
    bold.setBold(true);
    lbExpenseUnit->setFont(bold);
    if (bar)
        bar->addWidget(lbExpenseUnit);
    connect(btnShowUnit, &QToolButton::clicked, this, [this] { btnShowUnitClick(); });
    connect(btnTree, &QToolButton::clicked, this, [this] { btnTreeClick(); });
    connect(sbSort, &QToolButton::clicked, this, [this] { sbSortClick(); });
    connect(btnSelectProduct, &QToolButton::clicked, this, [this] { miSelectProductClick(); });
    // The editor is a child of the grid's viewport, so the rectangle from CellRect can be used as
    // its geometry as it is. The event filter handles its Enter, Escape and loss of focus.
    edNZP0 = new QLineEdit(grItems->viewport());
    edNZP0->setObjectName(u"edNZP0"_s);
    edNZP0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edNZP0->hide();
    edNZP0->installEventFilter(this);
}

// The footer reflector is created on demand in miNZPClick and is not passed to AddReflector, so
// the form deletes it itself. Deleting a null pointer is harmless if it was never shown.
TExpensesNormativesForm::~TExpensesNormativesForm()
{
    delete FNZPFooter;
}

void TExpensesNormativesForm::FormCreate()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    SetFamilyNo(project && project->GetIsFact() ? 1 : 21);
    FOldCaption = StoredCaption();
    FShowTree = false;
    TIOPlanEcoForm::FormCreate();
    miSelectProduct = AddMenuAction(u"Подключение/исключение видов продукции ..."_s, QKeySequence(),
                                    [this] { miSelectProductClick(); });
    miM0 = AddMenuSeparator();
    miNZP0 = AddMenuAction(u"Затраты в НЗП на начало планирования "_s, QKeySequence(Qt::CTRL | Qt::Key_Return),
                           [this] { miNZP0Click(); });
    miNZP0->setToolTip(u"Корректировка данных по затратам в НЗП на начало планирования"_s);
    miNZP = AddMenuAction(u"Затраты в НЗП"_s, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_J), [this] { miNZPClick(); });
    // They start hidden; ApplyWipColumns, called at the end, reaches CheckMenus, which shows them
    // when there are two sub-columns.
    for (QAction *a : {miM0, miNZP0, miNZP})
        a->setVisible(false);
    // The sub-column the model computes is switched here between the norm and the current costs.
    disconnect(miChangeActiveFactor, &QAction::triggered, nullptr, nullptr);
    connect(miChangeActiveFactor, &QAction::triggered, this, [this] { RunCommand([this] { miChangeActiveFactorClick(); }); });
    miChangeActiveFactor->setVisible(false);
    miChangeActiveFactor->setEnabled(false);
    if (IsReadOnly())
        for (QAction *a : {miCopyStr, miDelStr, miCopyPeriod, miDelPeriod})
            a->setEnabled(false);
    // View settings are stored under the variant number, so a project without a positive number
    // keeps the defaults. WriteSettings applies the same test.
    if (project && project->GetVarNum() > 0) {
        TIniFile *ini = GetConfigIniFile(kProjectsIni);
        if (ini)
            FShowTree = ini->ReadBool(u"Project_%1"_s.arg(project->GetVarNum()), u"ShowTree"_s, false);
        FShowUnit = ReadShowUnitSetting(project, ViewType());
        btnShowUnit->setChecked(FShowUnit);
    }
    SetExpandable(FShowTree);
    btnTree->setChecked(FShowTree);
    // Sorting reorders the link list, while the tree takes its order from the product hierarchy,
    // so the two modes exclude each other.
    sbSort->setEnabled(!FShowTree);
    if (project && project->GetEntType() == etSERVICE)
        btnSelectProduct->setToolTip(u"Подключение/исключение видов работ, услуг"_s);
    FGainSt = project ? dynamic_cast<TKvorItem *>(project->GetGainItem()) : nullptr;
    // AddTreeRows and the walk over products in miSelectProductClick use this root without a null
    // check, so its absence must stop here.
    KVOR_ASSERT(FGainSt != nullptr, "TExpensesNormativesForm.Create");
    // Norm rows are never marked.
    grItems->OnRowCanBeMarked = [](TQivCustomGrid *, int, bool &CanMark) { CanMark = false; };
    // The footer follows the cursor.
    auto selected = grItems->OnSelectionChanged;
    // The handler already installed is kept in the lambda and called first, so the base form's
    // reaction to a cursor move is not lost.
    grItems->OnSelectionChanged = [this, selected](TQivCustomGrid *Sender, int ACol, int ARow) {
        if (selected)
            selected(Sender, ACol, ARow);
        if (grItems->FooterRowCount() > 0)
            grItems->viewport()->update();
    };
    ApplyWipColumns();
}

// The kind test comes first because it also rejects a null project.
bool TExpensesNormativesForm::WipMode()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    return ProductionKind(project) && project->GetNZPCalculation();
}

// Brings the grid in line with the project's work in progress setting. It runs at creation and
// again on VmNZPChanged, and reshapes the grid only if the number of sub-columns differs. The
// menus are checked in either case.
void TExpensesNormativesForm::ApplyWipColumns()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (!ProductionKind(project))
        return;
    // One number drives three settings: with work in progress there are two sub-columns in a
    // period, two fixed columns (the name and the opening amount) and two fixed rows; without it
    // there is one of each.
    const int wanted = WipMode() ? 2 : 1;
    if (grItems->HeaderPeriod() != wanted) {
        grItems->SetHeaderPeriod(wanted);
        grItems->SetFixedCols(wanted);
        grItems->SetFixedRows(wanted);
        QString test;
        if (wanted == 2)
            test = u"000000000.000 "_s;
        else
            TIOPlanEcoForm::GetTestString(test);
        SetTestString(test);
        InitColCount();
        UpdateRowCount();
    }
    // The footer shows nothing but work in progress, so it goes when the mode is switched off.
    if (wanted == 1 && grItems->FooterRowCount() > 0)
        grItems->SetFooterRowCount(0);
    CheckMenus(grItems->Col(), grItems->Row());
}

void TExpensesNormativesForm::InitGrid()
{
    TIOPlanEcoForm::InitGrid();
    if (grItems->HeaderPeriod() == 2)
        edNZP0->resize(grItems->ColWidths(1), edNZP0->height());
}

void TExpensesNormativesForm::CalcFixedRowHeights()
{
    if (grItems->HeaderPeriod() == 2)
        grItems->SetRowHeights(0, 26);
}

void TExpensesNormativesForm::GetFixedRowCaption(int Index, QString &S)
{
    if (Index == 0)
        S = !FRootSt || FRootSt->GetInTotal() != meFORUNIT ? u"На готовую продукцию"_s : u"На единицу готов.продук."_s;
    else if (Index == 1)
        S = u"Текущие затраты"_s;
    else
        S.clear();
}

// Returns the sub-column the model computes: 0 for the norm when efCALCNORM is set, 1 for the
// current costs otherwise. The result -1 stands for none and matches no sub-column in the callers'
// comparisons.
int TExpensesNormativesForm::GetCurrentFactor()
{
    if (!WipMode() || !FRootSt)
        return -1;
    return FRootSt->EcoFlagSet(efCALCNORM) ? 0 : 1;
}

void TExpensesNormativesForm::SetCurrentFactor(int Value)
{
    if (Value > 1 || Value < 0 || !FRootSt)
        return;
    // The state before the change is kept, so that ItemChanged is raised, over the whole range,
    // only if setting the flag is what made the item modified. Choosing the sub-column that is
    // already computed therefore need not report a change.
    const bool wasModified = FRootSt->GetModified();
    FRootSt->SetEcoFlags(TEcoFlags{efCALCNORM}, Value == 0);
    if (FRootSt->GetModified() && !wasModified && FRootReflector) {
        TKvorHostObject *project = ViewLink()->Project();
        ItemChanged(FRootReflector, 1, project ? project->GetRange() : 1);
    }
    grItems->viewport()->update();
}

void TExpensesNormativesForm::miChangeActiveFactorClick()
{
    if (grItems->HeaderPeriod() != 2)
        return;
    SetCurrentFactor(GetCurrentFactor() == 0 ? 1 : 0);
}

// Places the editor over the opening amount of the current row, in fixed column 1, and fills it
// with three decimals. Nothing is written until Enter; leaving the editor in another way hides it
// and drops the text.
void TExpensesNormativesForm::miNZP0Click()
{
    auto *row = dynamic_cast<TResourceNormReflector *>(InternalGetReflex(grItems->Row()));
    if (!row || grItems->HeaderPeriod() != 2)
        return;
    edNZP0->setGeometry(grItems->CellRect(1, grItems->Row()));
    edNZP0->setText(Format(u"%.3f"_s, {row->OpeningWip().ToDouble()}));
    edNZP0->show();
    edNZP0->setFocus(Qt::OtherFocusReason);
    edNZP0->selectAll();
}

bool TExpensesNormativesForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == edNZP0) {
        if (Event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(Event);
            if (key->key() == Qt::Key_Escape) {
                grItems->setFocus(Qt::OtherFocusReason);
                return true;
            }
            // Enter with Ctrl is left alone, since that combination is the shortcut of the menu
            // item that opens this editor.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !key->modifiers().testFlag(Qt::ControlModifier)) {
                // Moving the focus to the grid raises FocusOut, which hides the editor. The hidden
                // editor keeps its text, so StoreOpeningWip can still read it afterwards. Escape
                // takes the same way without storing.
                grItems->setFocus(Qt::OtherFocusReason);
                RunCommand([this] { StoreOpeningWip(); });
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            edNZP0->hide();
        }
    }
    return TIOPlanEcoForm::eventFilter(Watched, Event);
}

void TExpensesNormativesForm::StoreOpeningWip()
{
    auto *row = dynamic_cast<TResourceNormReflector *>(InternalGetReflex(grItems->Row()));
    Currency value;
    // Text that does not convert to an amount leaves the stored value as it was.
    if (!row || TextToCurrency(value, edNZP0->text()) != 0)
        return;
    row->SetData(value, 0, kWipIndex);
    grItems->viewport()->update();
    // The variant is recalculated once the key that stored the value is done with.
    PostMessageTo(this, VmRecalcRequest, 0, 0);
}

// Shows the footer row and does nothing if it is already there. A footer reflector made earlier is
// reused, so hiding and showing the row does not create another.
void TExpensesNormativesForm::miNZPClick()
{
    if (!WipMode() || grItems->FooterRowCount() > 0 || !FRootSt)
        return;
    if (!FNZPFooter)
        FNZPFooter = new TNZPFooterReflector(FRootSt, this, u"Затраты в НЗП"_s);
    grItems->SetFooterRowCount(1);
    grItems->viewport()->update();
}

TReflector *TExpensesNormativesForm::GetFooterReflectors(int I)
{
    return I < grItems->FooterRowCount() ? FNZPFooter : nullptr;
}

void TExpensesNormativesForm::DrawFixedColText(int ACol, int ARow, const QRect &ARect)
{
    if (ACol == 1 && grItems->FixedCols() == 2) {
        if (QPainter *canvas = GridCanvas())
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, u"НЗП"_s);
        return;
    }
    TIOPlanEcoForm::DrawFixedColText(ACol, ARow, ARect);
}

// With two sub-columns, draws the header of the opening amount and the captions of the
// sub-columns; the remaining header cells, and the whole header in the single-column layout, go to
// the base class.
void TExpensesNormativesForm::DrawFixedRow(int ACol, int ARow, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || grItems->HeaderPeriod() != 2) {
        TIOPlanEcoForm::DrawFixedRow(ACol, ARow, ARect);
        return;
    }
    if (ACol == 1) {
        if (ARow == 0)
            canvas->drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, u"на начало"_s);
        return;
    }
    if (ARow == 0 && ACol >= grItems->FixedCols()) {
        // The sub-column the model computes is headed in bold.
        QString text;
        const int sub = GetSubColumn(ACol);
        GetFixedRowCaption(sub, text);
        QFont font = canvas->font();
        // Bold is set to true or false for each caption, so the heavy font of the computed
        // sub-column does not carry over to the next one.
        font.setBold(sub == GetCurrentFactor());
        canvas->setFont(font);
        const int half = GridMargins() / 2;
        canvas->drawText(ARect.adjusted(half, 0, -half, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
        return;
    }
    TIOPlanEcoForm::DrawFixedRow(ACol, ARow, ARect);
}

// Column 1 shows the opening amount only in the layout with two fixed columns. Rows that are not
// norm rows, such as product groups, leave the cell empty.
void TExpensesNormativesForm::DrawFixedCol(int ACol, int ARow, const QRect &ARect)
{
    if (ACol != 1 || grItems->FixedCols() != 2) {
        TIOPlanEcoForm::DrawFixedCol(ACol, ARow, ARect);
        return;
    }
    auto *row = dynamic_cast<TResourceNormReflector *>(InternalGetReflex(ARow));
    QPainter *canvas = GridCanvas();
    if (!row || !canvas)
        return;
    const int m = grItems->Margins();
    canvas->drawText(ARect.adjusted(m, 0, -m, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     row->FormatData(row->OpeningWip(), 0, kWipIndex));
}

void TExpensesNormativesForm::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EICaption = LimitExportText(StoredCaption() + u"\n"_s + lbExpenseUnit->text().toLower(), 256);
    if (grItems->HeaderPeriod() != 2)
        return;
    QStringList subNames;
    for (int k = 0; k < 2; ++k) {
        QString caption;
        GetFixedRowCaption(k, caption);
        subNames << caption;
    }
    // The names are captured by value because the callback outlives this call and its local list.
    Info.EIOnGetSubNames = [subNames](TExportMaster *) { return subNames; };
    // Of the two fixed columns only the name is a name column.
    Info.EIFixedCols = 1;
    Info.EIPreCols = 1;
    Info.EIOnGetPreNames = [](TExportManager *, int, QString &Text) { Text = u"НЗП на начало"_s; };
}

std::unique_ptr<TExportManager> TExpensesNormativesForm::CreateExportManager(TKvorObject *AOwner)
{
    std::unique_ptr<TExportManager> manager = TIOPlanEcoForm::CreateExportManager(AOwner);
    TuneStdColumnsToWidest(manager.get());
    return manager;
}

// In the single-column layout the base class fills the row and only the name is set anew with its
// indent. With work in progress the row is filled here, because the opening amount takes a column
// before the periods.
void TExpensesNormativesForm::ExportRow(TReflector *R, TExportReflector *ER)
{
    KVOR_ASSERT(R, "Не задан исходный рефлектор");
    KVOR_ASSERT(ER, "Не задан рефлектор экспорта");
    const bool wip = grItems->HeaderPeriod() == 2;
    if (!wip)
        TIOPlanEcoForm::ExportRow(R, ER);
    // Under the product groups the rows stand one step further in.
    const int level = R->Level();
    // Two spaces for each level, and two more in tree mode: level 1 gives 2 spaces in the flat
    // list and 4 in the tree. A negative level gets no indent in either mode.
    const int indent = 2 * std::max(0, level) + (FShowTree && level >= 0 ? 2 : 0);
    ER->SetNames(0, QString(indent, u' ') + R->GetName());
    if (!wip)
        return;
    ER->SetTextColor(R->Colors(-1, 0));
    // Column 1 is the opening amount. The counter starts there for rows of other types too, so
    // their periods stay aligned with the norm rows even though this cell is left unset.
    int n = 1;
    if (auto *norm = dynamic_cast<TResourceNormReflector *>(R)) {
        ER->SetData(norm->OpeningWip(), n, 0);
        ER->SetDataType(norm->DataType(kWipIndex), n - 1, 0);
        ER->SetDataTextColors(n, 0, R->Colors(0, kWipIndex));
    }
    for (int c = grItems->FixedCols(); c < grItems->ColCount(); ++c) {
        const int i = GetDateIndex(c);
        const int j = GetSubColumn(c);
        // A new export column begins at sub-column 0, and sub-column 1 joins it. The first period
        // thus fills column 2 with sub-indexes 0 and 1. Data types are numbered one lower than the
        // data, hence n - 1.
        if (j == 0)
            ++n;
        Currency value;
        R->GetDataEx(value, i, j, nullptr, pmNormal);
        ER->SetData(value, n, j);
        ER->SetDataType(R->FormatDataType(j, i, pmNormal), n - 1, j);
        ER->SetDataTextColors(n, j, R->Colors(i, j));
    }
}

// Amounts are printed in the opening column and under the current costs; the norm sub-column stays
// blank. They are formatted by the current row, so the footer has the same precision as the cells
// above it.
void TExpensesNormativesForm::DrawFooterCell(int ACol, int, const QRect &ARect)
{
    QPainter *canvas = GridCanvas();
    if (!canvas || !FNZPFooter)
        return;
    const int m = grItems->Margins();
    const QRect rect = ARect.adjusted(m, 0, -m, 0);
    if (ACol == 0) {
        canvas->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FNZPFooter->GetName());
        return;
    }
    TResourceNormReflector *row = FNZPFooter->CurrentRow();
    if (!row)
        return;
    Currency value;
    if (ACol == 1)
        value = row->OpeningWip();
    else if (GetSubColumn(ACol) == 1)
        FNZPFooter->GetData(value, GetDateIndex(ACol), 1);
    else
        return;
    canvas->drawText(rect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, row->FormatData(value, 0, kWipIndex));
}

// The update handler is set before the inherited call, so that an update started from there
// already builds the rows.
void TExpensesNormativesForm::AfterConstruction()
{
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
    TIOPlanEcoForm::AfterConstruction();
}

bool TExpensesNormativesForm::HandleMessage(TMessage &M)
{
    switch (M.Msg) {
    case VmGetRootItem:
        // The pointer travels through the message as a TKvorObject pointer, and VmSetRootItem
        // reads it back as the same type. Both sides must keep that type, because a cast through
        // an integer does not adjust between base classes.
        M.Result = reinterpret_cast<intptr_t>(static_cast<TKvorObject *>(FRootSt));
        return true;
    case VmSetRootItem:
        SetRootItem(dynamic_cast<TKvorItem *>(reinterpret_cast<TKvorObject *>(M.LParam)));
        return true;
    case VmReflectorFreed:
        // The footer goes with its item.
        if (FNZPFooter && reinterpret_cast<TReflector *>(M.LParam) == FNZPFooter) {
            // The pointer is cleared before the grid changes, so nothing drawn or deleted later
            // uses the freed reflector. The message value is only compared, not dereferenced.
            FNZPFooter = nullptr;
            grItems->SetFooterRowCount(0);
            return true;
        }
        break;
    // Posted by StoreOpeningWip; the recalculation covers the project from period 0 because the
    // opening amount lies there.
    case VmRecalcRequest:
        if (TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr)
            ViewLink()->RecalcProject(FamilyNo(), 0, project->GetRange());
        return true;
    case VmNZPChanged:
        ApplyWipColumns();
        Reinit();
        break;
    case VmRootItemChanged:
        if (FRootSt && reinterpret_cast<TKvorObject *>(M.LParam) == FRootSt) {
            UpdateUnitLabel();
            UpdateShowUnitButton();
        }
        break;
    default:
        break;
    }
    return TIOPlanEcoForm::HandleMessage(M);
}

// Without an override there is no link list: UpdateItemList then shows no rows, LinkOf finds
// nothing and miSelectProductClick returns at once.
TMasterObject *TExpensesNormativesForm::MasterList()
{
    return nullptr;
}

// Makes an empty link owned by the list; the caller still has to call Init with the product.
// Production and agro projects get the type that can carry work in progress, which the
// GetNZPCalculation of a row looks for.
TDependentItem *TExpensesNormativesForm::CreateNormLink()
{
    TMasterObject *list = MasterList();
    KVOR_ASSERT(list != nullptr, "TExpensesNormativesForm.CreateNormLink");
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (ProductionKind(project))
        return new TProductSlaveItem(list);
    return new TDependentItem(list);
}

bool TExpensesNormativesForm::NormsByCost()
{
    return ByCost(FRootSt);
}

bool TExpensesNormativesForm::NormsPerTotal()
{
    return FRootSt && FRootSt->GetInTotal() != meFORUNIT;
}

// The new item must be in FRootSt before the rest runs, since the captions, the unit label and the
// row list all read it. Setting the same item again does nothing, and null is accepted and leaves
// the form without a root row.
void TExpensesNormativesForm::SetRootItem(TKvorItem *Value)
{
    if (Value == FRootSt)
        return;
    FRootSt = Value;
    FreeRootReflector();
    if (FRootSt)
        FRootReflector = CreateRootRow(FRootSt);
    UpdateNormCaption();
    UpdateUnitLabel();
    UpdateShowUnitButton();
    Reinit();
}

// Norms in money for the whole volume have no unit to show, so the button is switched off and
// cleared. The saved choice survives, because WriteSettings writes nothing while the button is
// disabled.
void TExpensesNormativesForm::UpdateShowUnitButton()
{
    const bool enabled = !(NormsPerTotal() && NormsByCost());
    btnShowUnit->setEnabled(enabled);
    if (!enabled) {
        btnShowUnit->setChecked(false);
        FShowUnit = false;
    }
}

void TExpensesNormativesForm::btnShowUnitClick()
{
    FShowUnit = btnShowUnit->isChecked();
    WriteSettings();
    Reinit();
}

void TExpensesNormativesForm::WriteSettings()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (!project || project->GetVarNum() <= 0 || UserReportMode() || !btnShowUnit->isEnabled())
        return;
    if (TIniFile *ini = GetConfigIniFile(kProjectsIni))
        ini->WriteBool(u"Project_%1"_s.arg(project->GetVarNum()), u"ShowTree"_s, FShowTree);
    WriteShowUnitSetting(project, ViewType(), FShowUnit);
}

// Returns the larger of the two shortages, so that the toolbar fits as well as the grid. If the
// toolbar needs 600 and has 520, it asks for 80 more unless the base class asks for more.
int TExpensesNormativesForm::MissingOpeningWidth()
{
    return std::max(TIOPlanEcoForm::MissingOpeningWidth(), paToolBar->sizeHint().width() - paToolBar->width());
}

// The text joins three independent choices: money or quantity, whole volume or one unit, products
// or services. NormsPerTotal is overridden for semi-finished products, and the same text goes into
// the export caption.
void TExpensesNormativesForm::UpdateUnitLabel()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    QString text = NormsByCost() ? u"В стоимостном выражении "_s : u"В количественном выражении "_s;
    text += NormsPerTotal() ? u"на весь объем каждого вида "_s : u"на единицу "_s;
    text += ProductionKind(project) ? u"продукции"_s : u"работ, услуг"_s;
    lbExpenseUnit->setText(text);
}

TReflector *TExpensesNormativesForm::CreateRootRow(TKvorItem *Root)
{
    return new TSumExpensesReflector(Root, this);
}

void TExpensesNormativesForm::AddNormRow(TDependentItem *Link)
{
    AddReflector(new TResourceNormReflector(Link, this));
}

TDependentItem *TExpensesNormativesForm::LinkOf(TKvorItem *Product)
{
    TMasterObject *list = MasterList();
    return list && Product ? dynamic_cast<TDependentItem *>(FindSlaveLinkedObject(Product, list)) : nullptr;
}

// An item with children is judged by its descendants alone, a leaf by its own link. The search
// stops at the first link found.
bool TExpensesNormativesForm::HasLinkBelow(TKvorItem *Item)
{
    for (int i = 0; i < Item->GetCount(); ++i) {
        TKvorItem *child = Item->GetChildren(i);
        if (child && (child->GetCount() > 0 ? HasLinkBelow(child) : LinkOf(child) != nullptr))
            return true;
    }
    return false;
}

// Walks the product hierarchy depth first, so a group row is followed directly by its contents.
// Groups with no linked product beneath them are left out.
void TExpensesNormativesForm::AddTreeRows(TKvorItem *Parent)
{
    for (int i = 0; i < Parent->GetCount(); ++i) {
        TKvorItem *item = Parent->GetChildren(i);
        if (!item)
            continue;
        if (item->GetCount() == 0) {
            if (TDependentItem *link = LinkOf(item))
                AddNormRow(link);
            continue;
        }
        if (!HasLinkBelow(item))
            continue;
        AddReflector(new TSumProductReflector(item, this));
        // A collapsed group keeps its own row and hides what lies below it. Reports ignore the
        // collapsed state and list everything linked.
        if (UserReportMode() || item->GetExpandedIn(ViewType()))
            AddTreeRows(item);
    }
}

// Rebuilds the rows from the current links, either along the product tree or in list order.
// BeginUpdate must be matched by one EndUpdate on the way out, including the early return and an
// exception.
void TExpensesNormativesForm::UpdateItemList()
{
    BeginUpdate();
    try {
        ClearReflectors();
        if (FRootSt && FRootSt->FlagSet(kDeletedFlag)) {
            EndUpdate();
            // The close is queued because this runs inside the form's own update, which has to
            // finish first.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
        if (TMasterObject *list = FRootSt ? MasterList() : nullptr) {
            if (FShowTree) {
                AddTreeRows(FGainSt);
            } else {
                for (int i = 0; i < list->GetCount(); ++i) {
                    auto *link = dynamic_cast<TDependentItem *>(list->GetItems(i));
                    KVOR_ASSERT(link && link->GetMasterItem(), "TExpensesNormativesForm.UpdateItemList");
                    // Links to deleted products are hidden from the flat list but stay in the list
                    // itself.
                    if (!link->GetMasterItem()->FlagSet(kDeletedFlag))
                        AddNormRow(link);
                }
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Collects the leaf products that may be linked, lets the user tick them, and then applies just
// the differences. Cancelling leaves the links as they are, and with no candidates the dialog does
// not open.
void TExpensesNormativesForm::miSelectProductClick()
{
    TMasterObject *list = MasterList();
    if (!FRootSt || !list)
        return;
    TProductChoiceList entries;
    std::function<void(TKvorItem *)> walk = [&](TKvorItem *Parent) {
        for (int i = 0; i < Parent->GetCount(); ++i) {
            TKvorItem *item = Parent->GetChildren(i);
            if (!item)
                continue;
            if (item->GetCount() > 0)
                walk(item);
            else if (CanLinkProduct(item))
                entries.push_back({item, LinkOf(item) != nullptr, false});
        }
    };
    walk(FGainSt);
    if (entries.empty())
        return;
    if (!ExecNormChoice(FGainSt, FRootSt, QString(), IsSemiProductChoice(), &entries))
        return;
    int removed = 0;
    for (const TProductChoiceEntry &entry : entries) {
        // An entry whose choice matches its present state is skipped, so an existing link keeps
        // its norms.
        if (entry.Chosen == entry.In)
            continue;
        if (entry.Chosen) {
            TDependentItem *link = CreateNormLink();
            if (auto *gain = dynamic_cast<TGainItem *>(entry.Item))
                gain->AddSlaveObject(link);
            link->Init(entry.Item);
        } else {
            TDependentItem *link = LinkOf(entry.Item);
            KVOR_ASSERT(link != nullptr, "TExpensesNormativesForm.miSelectProductClick");
            // The change has to be marked while the link still exists, that is, before the delete.
            link->SetModified(true);
            delete link;
            ++removed;
        }
    }
    if (ViewLink())
        ViewLink()->Perform(VmUpdateOtherViews, 0, 0);
    Reinit();
    // Links that were only added mark the item as dirty. A removal takes norms out of the
    // calculation, so the costs are evaluated again from period 1 to the end of the range.
    if (removed == 0) {
        FRootSt->SetDirty(true);
        return;
    }
    TKvorItem *top = FRootSt;
    // Climbs to the highest ancestor below the first parent that passes FlagSet(7), or to the top
    // if none does, so that the totals above the item are evaluated too.
    while (top->GetParent() && !top->GetParent()->FlagSet(7))
        top = top->GetParent();
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    top->Evaluate(1, project ? project->GetRange() : 1);
}

// Sorts the link list itself, not just the display, and so marks it dirty. Links with equal names
// keep their order.
void TExpensesNormativesForm::sbSortClick()
{
    TMasterObject *list = MasterList();
    if (!list || FShowTree)
        return;
    std::vector<TKvorObject *> links;
    for (int i = 0; i < list->GetCount(); ++i)
        links.push_back(list->GetItems(i));
    // Ordinal, case-sensitive comparison of the names.
    std::stable_sort(links.begin(), links.end(), [](TKvorObject *A, TKvorObject *B) {
        return QString::compare(A->GetName(), B->GetName(), Qt::CaseSensitive) < 0;
    });
    for (int i = 0; i < int(links.size()); ++i) {
        // Positions before i are already final, so the search starts at i. For C, A, B: A is found
        // at 1 and moved to 0, giving A, C, B; then B is found at 2 and moved to 1, giving A, B,
        // C.
        int from = i;
        while (from < list->GetCount() && list->GetItems(from) != links[size_t(i)])
            ++from;
        if (from != i)
            list->Move(from, i);
    }
    list->SetDirty(true);
    Reinit();
}

void TExpensesNormativesForm::btnTreeClick()
{
    FShowTree = btnTree->isChecked();
    SetExpandable(FShowTree);
    sbSort->setEnabled(!FShowTree);
    WriteSettings();
    Reinit();
}

// In a plan a change reaches through to the last period. With actual data, or without a project,
// it stays within the period where it was made.
int TExpensesNormativesForm::GetRecalcStopIndex(int AFrom)
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (!project || project->GetIsFact())
        return AFrom;
    return project->GetRange();
}

// Spreads a typed norm over the rest of a plan and returns the last period affected. With a range
// of 12, a per-unit norm typed in period 3 is copied to periods 4 to 12 and the result is 12.
// Norms on the whole volume, current costs (S of 1) and actual data stay in their own period.
int TExpensesNormativesForm::AfterValueTyped(TReflector *R, int P, int S)
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    auto *norm = dynamic_cast<TResourceNormReflector *>(R);
    if (!norm || !project || project->GetIsFact() || S != 0)
        return P;
    const int range = project->GetRange();
    if (norm->OwnerInTotal() != meFORUNIT || P >= range)
        return P;
    norm->CopyData(S, P, range);
    return range;
}

void TExpensesNormativesForm::CheckMenus(int ACol, int ARow)
{
    TIOPlanEcoForm::CheckMenus(ACol, ARow);
    if (miSelectProduct)
        miSelectProduct->setEnabled(FRootSt && !IsReadOnly());
    // These items are created in FormCreate after the inherited FormCreate, so a check made
    // earlier finds them missing and must stop here.
    if (!miNZP0)
        return;
    const bool two = grItems->HeaderPeriod() == 2;
    miChangeActiveFactor->setVisible(two);
    miChangeActiveFactor->setEnabled(two && !IsReadOnly());
    miM0->setVisible(two);
    miNZP0->setVisible(two);
    auto *row = dynamic_cast<TResourceNormReflector *>(InternalGetReflex(ARow));
    // The opening amount of a row can be edited only if its link takes part in the calculation and
    // the product itself has opening work in progress for the costs to belong to.
    miNZP0->setEnabled(two && !IsReadOnly() && row && row->GetNZPCalculation() &&
                       ItemValue(row->GetItem(), 0, kOpeningWipKind) != Currency());
    miNZP->setVisible(two);
    miNZP->setEnabled(two && grItems->FooterRowCount() == 0);
}

// ---- TMatNormativesForm ----------------------------------------------------------------------------

void TMatNormativesForm::FormCreate()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    QString caption = project && !project->GetIsFact() ? u"Планируемый расход ресурсов по видам "_s
                                                       : u"Расход ресурсов по видам "_s;
    caption += ProductionKind(project) ? u"продукции"_s : u"работ, услуг"_s;
    TExpensesNormativesForm::FormCreate();
    SetStoredCaption(caption);
    UpdateCaption();
}

TMasterObject *TMatNormativesForm::MasterList()
{
    auto *row = dynamic_cast<TExpensesItem *>(FRootSt.Get());
    return row ? row->GetMasterList() : nullptr;
}

void TMatNormativesForm::SetRootItem(TKvorItem *Value)
{
    // The comparison is made before the inherited call, which overwrites FRootSt.
    const bool changed = Value != FRootSt;
    TExpensesNormativesForm::SetRootItem(Value);
    // A newly set item that produced no rows leads straight to the choice of products. If there
    // are still no rows after it, the window closes through the event queue, once the current call
    // has returned.
    if (!changed || !FRootSt || ReflexCount() > 0)
        return;
    miSelectProductClick();
    // A material that goes to no product has no norms to show.
    if (ReflexCount() == 0)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// ---- TVarExpensesNormativesForm --------------------------------------------------------------------

void TVarExpensesNormativesForm::FormCreate()
{
    TExpensesNormativesForm::FormCreate();
    btnShowUnit->setVisible(false);
    miM2 = AddMenuSeparator();
    miPlanIndex = AddMenuAction(u"Планирование в индексах ..."_s, QKeySequence(Qt::CTRL | Qt::Key_I), [] {});
    if (IsReadOnly())
        miPlanIndex->setEnabled(false);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (project && project->GetIsFact()) {
        miPlanIndex->setVisible(false);
        miM2->setVisible(false);
    }
}

TMasterObject *TVarExpensesNormativesForm::MasterList()
{
    auto *row = dynamic_cast<TExpensesItem *>(FRootSt.Get());
    return row ? row->GetMasterList() : nullptr;
}

// The wording depends on the root item, so SetRootItem calls this for each new one. For a plan the
// first capital letter is replaced: "Затраты по видам" becomes "Планируемые затраты по видам".
void TVarExpensesNormativesForm::UpdateNormCaption()
{
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    QString caption = FRootSt && FRootSt->EcoFlagSet(efSALARY) ? u"Затраты на оплату труда по видам "_s
                                                                 : u"Затраты по видам "_s;
    caption += ProductionKind(project) ? u"продукции"_s : u"работ, услуг"_s;
    if (project && !project->GetIsFact())
        caption.replace(caption.indexOf(u'З'), 1, u"Планируемые з"_s);
    SetStoredCaption(caption);
    UpdateCaption();
}

void TVarExpensesNormativesForm::AddNormRow(TDependentItem *Link)
{
    AddReflector(new TVarExpensesNormReflector(Link, this));
}

// ---- TfmSemiProductNormatives ----------------------------------------------------------------------

int TRootItemReflector::ConvertIndex(int J)
{
    switch (J) {
    case 0: return 25;
    case 1: return 5;
    case 6: return 26;
    default: return J;
    }
}

// The owner here is a product, whose norm basis is its norm method. AfterValueTyped asks through
// this override whether a typed norm is carried to later periods.
TVarExpenses TMasterProductReflector::OwnerInTotal()
{
    auto *product = dynamic_cast<TCustomProductItem *>(OwnerItem());
    return product ? product->GetNormMethod() : veNONE;
}

void TfmSemiProductNormatives::FormCreate()
{
    TExpensesNormativesForm::FormCreate();
    // Set after the inherited FormCreate, which assigns its own family number and would overwrite
    // this one. miNormMethodClick recalculates with the same number.
    SetFamilyNo(20);
    SetStoredCaption(u"Планируемый расход полуфабрикатов"_s);
    UpdateCaption();
    miNormMethod = AddMenuAction(u"Способ занесения норм расхода"_s, QKeySequence(), [this] { miNormMethodClick(); });
}

TMasterObject *TfmSemiProductNormatives::MasterList()
{
    auto *product = dynamic_cast<TPlanProductItem *>(FRootSt.Get());
    return product ? product->ProductMasterList() : nullptr;
}

TDependentItem *TfmSemiProductNormatives::CreateNormLink()
{
    TMasterObject *list = MasterList();
    KVOR_ASSERT(list != nullptr, "TfmSemiProductNormatives.CreateNormLink");
    return new TSemiProductLinkItem(list);
}

// The root cannot be linked to itself, which is tested by identity number. Ordinary products are
// always allowed, while semi-finished ones must first pass the check against a circle.
bool TfmSemiProductNormatives::CanLinkProduct(TKvorItem *Product)
{
    if (!Product || !FRootSt || Product->GetIdentNo() == FRootSt->GetIdentNo())
        return false;
    // A semi-finished product the root already goes into would close a circle.
    auto *semi = dynamic_cast<TPlanProductItem *>(Product);
    if (semi && semi->GetIsSemiFinishedProduct())
        return semi->CheckSemiFinishedProduct(FRootSt);
    return true;
}

bool TfmSemiProductNormatives::NormsPerTotal()
{
    auto *product = dynamic_cast<TCustomProductItem *>(FRootSt.Get());
    return product && product->GetNormMethod() != meFORUNIT;
}

void TfmSemiProductNormatives::AddNormRow(TDependentItem *Link)
{
    AddReflector(new TMasterProductReflector(Link, this));
}

TReflector *TfmSemiProductNormatives::CreateRootRow(TKvorItem *Root)
{
    return new TRootItemReflector(Root, this);
}

void TfmSemiProductNormatives::SetRootItem(TKvorItem *Value)
{
    const bool changed = Value != FRootSt;
    TExpensesNormativesForm::SetRootItem(Value);
    // The list is tested instead of the rows, so links that exist but give no visible row do not
    // open the choice.
    if (!changed || !FRootSt || !MasterList() || MasterList()->GetCount() > 0)
        return;
    // No consumers yet: the choice comes first; the window stays open without them.
    miSelectProductClick();
}

void TfmSemiProductNormatives::miNormMethodClick()
{
    auto *product = dynamic_cast<TPlanProductItem *>(FRootSt.Get());
    if (!product)
        return;
    // The dialog knows two methods: 0 is per unit, and whatever else the product holds counts as
    // 1, the whole volume. On acceptance 1 is stored as meFOREACH.
    quint8 method = quint8(product->GetNormMethod() == meFORUNIT ? 0 : 1);
    if (!ExecSemiproductChanged(product->GetName(), method))
        return;
    product->SetNormMethod(method == 0 ? meFORUNIT : meFOREACH);
    TKvorHostObject *project = ViewLink() ? ViewLink()->Project() : nullptr;
    if (project)
        ViewLink()->RecalcProject(20, 0, project->GetRange());
    grItems->viewport()->update();
    UpdateUnitLabel();
}

// ---- TSemiproductChangedDialog ---------------------------------------------------------------------

TSemiproductChangedDialog::TSemiproductChangedDialog(QWidget *parent) : TCustomChangedDialog(parent)
{
    setWindowTitle(u"Изменение характеристик полуфабриката"_s);
    lbName->setText(u"&Название полуфабриката:"_s);
    auto *layout = new QVBoxLayout(pnMain);
    layout->addWidget(lbName);
    edName = new QLineEdit(pnMain);
    edName->setObjectName(u"edName"_s);
    edName->setReadOnly(true);
    edName->setMaxLength(79);
    lbName->setBuddy(edName);
    rgInputNormMethod = new QGroupBox(u" &Способ занесения норм расхода  "_s, pnMain);
    auto *radios = new QVBoxLayout(rgInputNormMethod);
    rbPerUnit = new QRadioButton(u"- На &единицу каждого вида продукции"_s, rgInputNormMethod);
    rbPerVolume = new QRadioButton(u"- На &весь объем каждого вида продукции"_s, rgInputNormMethod);
    radios->addWidget(rbPerUnit);
    radios->addWidget(rbPerVolume);
    layout->addWidget(edName);
    layout->addWidget(rgInputNormMethod);
    setFixedSize(448, 230);
    connect(rbPerUnit, &QRadioButton::clicked, this, [this] { UpdateOkButton(); });
    connect(rbPerVolume, &QRadioButton::clicked, this, [this] { UpdateOkButton(); });
}

// Returns -1 when neither button is checked, which UpdateOkButton uses to keep OK disabled.
int TSemiproductChangedDialog::Selected() const
{
    return rbPerVolume->isChecked() ? 1 : rbPerUnit->isChecked() ? 0 : -1;
}

void TSemiproductChangedDialog::UpdateOkButton()
{
    btnOk->setEnabled(Selected() >= 0 && Selected() != FNormMethod);
}

// Method is both input and output: it preselects a button and is overwritten only when the dialog
// is accepted.
bool TSemiproductChangedDialog::Execute(const QString &Name, quint8 &Method)
{
    FNormMethod = Method;
    (Method == 0 ? rbPerUnit : rbPerVolume)->setChecked(true);
    edName->setText(Name);
    // Checking a radio button from code does not emit clicked, so the button state is updated by
    // hand. The selection equals the old method at this point, and OK starts disabled.
    UpdateOkButton();
    if (exec() != QDialog::Accepted)
        return false;
    Method = quint8(Selected());
    return true;
}

// Accepting a changed method asks for confirmation first. If it is refused, the inherited done is
// not called, so the dialog stays open with the selection as it was; cancelling passes without a
// question.
void TSemiproductChangedDialog::done(int Result)
{
    if (Result == QDialog::Accepted && Selected() != FNormMethod &&
        AskWarningOkCancel(Format(u"Изменение способа занесения норм расхода полуфабриката \"%s\" может привести к "
                              u"потере ранее введенных данных.\nВы уверены, что хотите изменить способ занесения "
                              u"норм расхода?"_s,
                              {edName->text()})) != mrOk)
        return;
    TCustomChangedDialog::done(Result);
}

bool ExecSemiproductChanged(const QString &Name, quint8 &Method)
{
    TSemiproductChangedDialog dialog;
    return dialog.Execute(Name, Method);
}
