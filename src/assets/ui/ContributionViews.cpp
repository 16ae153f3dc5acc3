/*
 * Builds the rows, number conversions, column captions and exports of three grid windows that show
 * charges on products and labour by period. On update, a window's OnUpdate handler clears its row
 * list and refills it inside RunInUpdate with row objects, which convert between the number an
 * item stores and the number shown or typed. The two contribution windows fix their first period
 * before the inherited FormCreate runs and measure their range from it. The insurance window
 * exports through its own manager: ExportRow marks the separator row, and the document and sheet
 * code reads that mark back to draw heavier borders. The data kinds passed to InitReflector, the
 * fixed captions and the export sub-names share one column order and have to change together.
 */
#include "assets/ui/ContributionViews.h"

#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/ExportInfos.h"
#include "core/ExportManagers.h"
#include "core/ExportReflectors.h"
#include "core/ExportSheets.h"
#include "core/KvorItems.h"
#include "core/OfficeConsts.h"
#include "core/KvorTypes.h"
#include "economics/EcoConsts.h"
#include "views/ViewColors.h"
#include "core/ViewKinds.h"
#include "economics/ui/CustomProductViews.h"
#include "views/QivDrawGrid.h"
#include "views/ViewRegistry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Stored rate units per displayed percent: a stored 22000 is shown as 22, and a typed 22 is stored
// as 22000.
constexpr int kContributionRateScale = 1000;

// Without a project the family falls back to 21, so callers get a usable number even then.
qint16 ExpensesFamilyOf(TKvorHostObject *Project)
{
    return qint16(Project ? GetExpensesFamilyNo(Project->GetEntType()) : 21);
}

// Works on the raw integer, so the result is rounded to the smallest unit Currency can hold. In
// the default rounding mode nearbyint takes exact halves to the even neighbour: raw 250 divided by
// 100 gives 2, raw 350 gives 4. The trip through double is exact only for raw values up to 2^53.
Currency RoundedDiv(Currency Value, double Divisor)
{
    return Currency::FromRaw(qint64(std::nearbyint(double(Value.Raw()) / Divisor)));
}

// Counterpart of RoundedDiv with the same rounding and the same limit of double precision.
Currency RoundedMul(Currency Value, double Factor)
{
    return Currency::FromRaw(qint64(std::nearbyint(double(Value.Raw()) * Factor)));
}

// The first period of Year, or the refusal of a window that needs it.
int RequireFirstPeriodOfYear(TKvorHostObject *Project, int Year)
{
    // The -1 of FirstPeriodOfYear becomes an exception here, so a caller that goes on holds an
    // index of at least 1.
    const int index = FirstPeriodOfYear(Project, Year);
    if (index < 1)
        throw EReflexCrtError(
            QStringLiteral("Окно не может быть открыто: плановый период не содержит %1 год.").arg(Year));
    return index;
}

} // namespace

// Finds the period by the date that ends it, not by the date that starts it. In a monthly plan
// starting in December 2012, period 1 has the date 1 January 2013, which is not later than 1
// January 2013, so the search looks for 1 February 2013 and returns 2. A missing project, an empty
// plan, an unhandled period type or a date that is not found gives -1.
int FirstPeriodOfYear(TKvorHostObject *Project, int Year)
{
    if (!Project)
        return -1;
    const int range = Project->GetRange();
    if (range < 1)
        return -1;
    // The comparison is strict because a first period dated exactly 1 January of Year still
    // belongs to the year before. A plan starting in January 2013 has 1 February as its first date
    // and returns 1 at once, as does a plan starting in a later year.
    if (Project->GetDate(1) > EncodeDate(Year, 1, 1))
        return 1;
    // A period's date is the first day after it.
    TDateTime first = 0;
    // The expected date is the end of the year's first period: for 2013 that is 1 January 2014 by
    // years, 1 April 2013 by quarters and 1 February 2013 by months.
    switch (Project->GetTimeType()) {
    case ttYEAR: first = EncodeDate(Year + 1, 1, 1); break;
    case ttQUARTER: first = EncodeDate(Year, 4, 1); break;
    case ttMONTH: first = EncodeDate(Year, 2, 1); break;
    default: return -1;
    }
    for (int i = 1; i <= range; ++i)
        if (Project->GetDate(i) == first)
            return i;
    return -1;
}

// ---- export customs duties of a product -------------------------------------------------------------

TProductExportPayForm::TProductExportPayForm(TViewLink *AViewLink, quint16 AViewType)
    : TfmSumPay(AViewLink, AViewType, u"Вывозные таможенные пошлины"_s)
{
}

// The family is set before the inherited FormCreate, so it is already in place while that runs.
// The update handler is attached last; from then on an update rebuilds the list through
// UpdateItemList.
void TProductExportPayForm::FormCreate()
{
    SetFamilyNo(eco::kPlanProductFamily);
    TfmSumPay::FormCreate();
    grItems->SetFooterRowCount(0);
    OnUpdate = [this](TPrimaryForm *) { UpdateItemList(); };
}

void TProductExportPayForm::UpdateItemList()
{
    // The view manager gives the root right after creating the window.
    if (!FRootSt) {
        // Without a root row the list is left empty, so no row object is built on a null item.
        ClearReflectors();
        return;
    }
    RunInUpdate([this] {
        ClearReflectors();
        AddReflector(new TPayReflector(FRootSt, this, u"Вывозные таможенные пошлины"_s, 13));
    });
}

// The caption is rebuilt only when the row differs from the current one. The comparison has to
// come before the inherited call, because afterwards FRootSt may already be the new row;
// GetRootItemName reads FRootSt, so the caption in turn has to wait until after that call.
void TProductExportPayForm::SetRootItem(TKvorItem *Row)
{
    const bool changed = Row != FRootSt;
    TfmSumPay::SetRootItem(Row);
    grItems->SetFooterRowCount(0);
    if (!changed)
        return;
    QString owner;
    GetRootItemName(owner);
    SetStoredCaption(owner + u". "_s + u"Вывозные таможенные пошлины"_s);
    UpdateCaption();
}

// Answers the name of the parent of the root row, not of the row itself. S is emptied first, so a
// missing row or parent gives an empty name instead of whatever the caller passed in.
void TProductExportPayForm::GetRootItemName(QString &S)
{
    S.clear();
    if (FRootSt && FRootSt->GetParent())
        S = FRootSt->GetParent()->GetName();
}

// ---- additional pension contributions ---------------------------------------------------------------

TTypeEcoData TExtraTaxReflector::DataType(int J)
{
    // The type with value 5 from the inherited method is turned into dtPercent. GetData and
    // SetData both choose their conversion by this answer, so reading and writing stay each
    // other's inverse for the rate.
    const TTypeEcoData type = TTuningReflector::DataType(J);
    return type == TTypeEcoData(5) ? dtPercent : type;
}

// A column without a type reads as zero and the item is not asked. A percent is multiplied by 100
// for display, so a stored 0.06 is shown as 6; everything else goes through the money scale of the
// window.
void TExtraTaxReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    Currency value;
    RequireItem("TExtraTaxReflector.GetData")->GetData(value, I, ConvertIndex(J));
    // The item keeps percent x 100.
    AData = type == dtPercent ? RoundedMul(value, 100) : ScaledMoney(value, type);
}

// Reverses GetData: a typed 6 is stored as 0.06, and money is brought back from the display scale.
// The division rounds to whole raw units, so raw 12345 becomes 123 and reads back as 12300.
// Columns of type dtNone or dtEmpty ignore the entry.
void TExtraTaxReflector::SetData(Currency AData, int I, int J)
{
    const TTypeEcoData type = DataType(J);
    if (type == dtNone || type == dtEmpty)
        return;
    const Currency value =
        type == dtPercent ? RoundedDiv(AData, 100) : UnscaleMoneyValue(AData, type, GetScaleValue());
    RequireItem("TExtraTaxReflector.SetData")->SetData(value, I, ConvertIndex(J));
}

TfmExtraSalaryTax::TfmExtraSalaryTax(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Дополнительные страховые взносы в ПФ РФ"_s, 3, 1)
{
    // The one footer row is the total that GetFooterReflectors answers for index 0; the count here
    // and that method have to agree.
    grItems->SetFooterRowCount(1);
    grItems->OnRowCanBeMarked = [](TQivCustomGrid *, int, bool &CanMark) { CanMark = false; };
}

void TfmExtraSalaryTax::FormCreate()
{
    // Runs first because it throws when the plan has no such period, which stops the window before
    // the inherited creation starts. DoGetLookUpStartIndex also depends on this value.
    FStartIndex = RequireFirstPeriodOfYear(Project(), 2013);
    SetFamilyNo(ExpensesFamilyOf(Project()));
    TIOPlanEcoForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateRows(); };
}

// Looks up the salary root on each call but creates the total row only once, so a repeated call
// keeps the existing reflector. UpdateRows walks the tree from FRootItem, so this lookup has to
// have run before rows can appear.
void TfmExtraSalaryTax::CreateRootReflector()
{
    TKvorHostObject *project = Project();
    FRootItem = project ? dynamic_cast<TKvorItem *>(project->SearchObject(ExpensesFamilyOf(project), 6, 2)) : nullptr;
    KVOR_ASSERT(FRootItem, "TfmExtraSalaryTax.CreateRootReflector");
    if (FRootReflector)
        return;
    auto *root = new TNoEditReflector(FRootItem, this, u"Дополнительные страховые взносы в ПФ РФ, всего"_s);
    // Each entry names the data kind behind one sub-column, with -1 for a column that has none.
    // The total therefore fills only the third column, since rates and bases are not summed here.
    root->InitReflector({-1, -1, 58}, clNavy, 0);
    FRootReflector = root;
}

int TfmExtraSalaryTax::AddItem(TKvorItem *AItem)
{
    KVOR_ASSERT(AItem, "TfmExtraSalaryTax.AddItem");
    auto *row = new TExtraTaxReflector(AItem, this);
    // Rate, base and amount, in the order of GetFixedRowCaption. TExtraTaxReflector allows editing
    // in the first of them only, the rate.
    row->InitReflector({59, 51, 58}, 0, -1);
    return AddReflector(row);
}

// Descends to the leaves and lists those that carry the contribution flag. An item with children
// gets no row of its own and its flag is not looked at; a deleted item is skipped together with
// everything below it.
void TfmExtraSalaryTax::AddRows(TKvorItem *AItem)
{
    for (int k = 0; k < AItem->GetCount(); ++k) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(k));
        if (!child || child->GetDeleted())
            continue;
        if (child->GetCount() > 0)
            AddRows(child);
        else if (child->EcoFlagSet(efADDINSURANCECOSTS))
            AddItem(child);
    }
}

void TfmExtraSalaryTax::UpdateRows()
{
    RunInUpdate([this] {
        ClearReflectors();
        if (FRootItem)
            AddRows(FRootItem);
    });
    // Without salary rows that carry the contributions there is nothing to show.
    if (ReflexCount() == 0)
        QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
}

void TfmExtraSalaryTax::GetFixedRowCaption(int Index, QString &S)
{
    switch (Index) {
    case 0: S = u"Ставка, %"_s; break;
    case 1: S = u"База"_s; break;
    case 2: S = u"Сумма дополнительных взносов"_s; break;
    default: S.clear(); break;
    }
}

void TfmExtraSalaryTax::CalcFixedRowHeights()
{
    // Leaves room for three lines of text, since the captions wrap in narrow columns.
    grItems->SetRowHeights(0, 3 * grItems->fontMetrics().height() + GridMargins() / 2);
}

int TfmExtraSalaryTax::DoGetLookUpStartIndex()
{
    // The later of the two starts wins: if the inherited start is period 1 and 2013 begins at
    // period 13, the window starts at 13.
    return std::max(FStartIndex, TIOPlanEcoForm::DoGetLookUpStartIndex());
}

int TfmExtraSalaryTax::DoGetRange()
{
    // Both ends count, so periods 13 to 24 give 12. The start comes from the override above, which
    // keeps the column count in step with the first period shown.
    return DoGetLookUpStopIndex() - DoGetLookUpStartIndex() + 1;
}

void TfmExtraSalaryTax::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    // Set after the inherited call so that these names are the ones that stay. They repeat
    // GetFixedRowCaption in the same order.
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{u"Ставка, %"_s, u"База"_s, u"Сумма дополнительных взносов"_s};
    };
}

// ---- insurance contributions ------------------------------------------------------------------------

TTypeEcoData TInsuranceBaseReflector::DataType(int J)
{
    // A column mapped to a negative kind, or a row without an item, has no type and stays blank;
    // every other column is money.
    return ConvertIndex(J) < 0 || !GetItem() ? dtNone : dtCost;
}

void TInsuranceBaseReflector::GetData(Currency &AData, int I, int J)
{
    TNoEditReflector::GetData(AData, I, J);
    // A period's date is the first day after it, so December 2014 has the date 1 January 2015 and
    // is left alone, while January 2015 is the first month to be checked. The check concerns kind
    // 52 only; the other columns keep the inherited value.
    if (ConvertIndex(J) != 52 || I < 0 || GetDate(I) <= EncodeDate(2015, 1, 1))
        return;
    // From 2015 on the general base stands only where the funds' bases agree.
    Currency social;
    RequireItem("TInsuranceBaseReflector.GetData")->GetData(social, I, 53);
    // AData is already in display scale, so the second base is scaled the same way before
    // comparing. Where they differ the cell is set to zero, because one common figure would be
    // misleading; the separate bases can be shown as rows of their own by AddLabourRows.
    if (ScaledMoney(social, dtCost) != AData)
        AData = Currency();
}

TTypeEcoData TInsurancePaymentReflector::DataType(int J)
{
    const TTypeEcoData type = TTuningReflector::DataType(J);
    return type == TTypeEcoData(5) ? dtPercent : type;
}

// Three conversions by type: a percent is divided by the rate scale (22000 becomes 22), a dtCost
// amount goes to the display scale, and any other type is passed through unchanged.
void TInsurancePaymentReflector::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    const TTypeEcoData type = DataType(J);
    if (type == dtNone)
        return;
    Currency value;
    RequireItem("TInsurancePaymentReflector.GetData")->GetData(value, I, ConvertIndex(J));
    if (type == dtPercent)
        AData = RoundedDiv(value, kContributionRateScale);
    else if (type == dtCost)
        AData = ScaledMoney(value, type);
    else
        AData = value;
}

void TInsurancePaymentReflector::SetData(Currency AData, int I, int J)
{
    const TTypeEcoData type = DataType(J);
    if (type == dtNone || type == dtEmpty)
        return;
    Currency value = AData;
    if (type == dtPercent)
        value = Currency::FromRaw(AData.Raw() * kContributionRateScale);
    else if (type == dtCost || type == dtPrice || type == dtCostOne)
        value = UnscaleMoneyValue(AData, dtCost, GetScaleValue());
    RequireItem("TInsurancePaymentReflector.SetData")->SetData(value, I, ConvertIndex(J));
}

bool TInsurancePaymentReflector::GetCanEdit(int, int J)
{
    TKvorItem *item = GetItem();
    // Only the middle column, the rate, can be typed, and only in rows without children; a row
    // that has children shows its rate read-only.
    return item && J == 1 && item->GetCount() == 0;
}

// The old value is read before the inherited method writes, because afterwards it is gone. Typing
// the same number again still goes through the inherited write but does not mark the expense
// section as modified. Both values are compared as displayed.
void TAddDataReflector::SetData(Currency AData, int I, int J)
{
    Currency old;
    GetData(old, I, J);
    TTuningReflector::SetData(AData, I, J);
    if (old == AData)
        return;
    const qint16 family = qint16(GetExpensesFamilyNo(GetEntType()));
    if (auto *expenses = GetItem() ? GetItem()->SearchObject(family, 0, 0) : nullptr)
        expenses->SetModified(true);
}

TfmInsurancePayments::TfmInsurancePayments(TViewLink *AViewLink, quint16 AViewType)
    : TIOPlanEcoForm(AViewLink, AViewType, u"Расчет страховых взносов"_s, 3, 1)
{
    grItems->SetShowIndicator(false);
    // A widget holds one layout, so a new one is created only if the panel has none yet.
    if (!pnButtons->layout())
        new QHBoxLayout(pnButtons);
    pnButtons->layout()->setContentsMargins(0, 0, 0, 0);
    pnButtons->layout()->setAlignment(Qt::AlignLeft);
    sbItemInsuranceBase = AddPanelButton(pnButtons, "sbItemInsuranceBase", u"Б"_s, QString());
    actInsuranceBase = new QAction(u"Налогооблагаемая база по видам страховых взносов"_s, this);
    actInsuranceBase->setToolTip(u"Налогооблагаемая база по видам страховых взносов"_s);
    actInsuranceBase->setCheckable(false);
    connect(actInsuranceBase, &QAction::triggered, this, [this] { RunCommand([this] { actInsuranceBaseExecute(); }); });
    SetPanelButtonAction(sbItemInsuranceBase, actInsuranceBase);
    buImport = AddPanelButton(pnButtons, "buImport", u"И"_s, u"Импорт ставок из справочника экономического окружения"_s);
    buImport->setVisible(false);
    buImport->setEnabled(false);
    pnButtons->setVisible(true);
    // Whether the command is available depends on the current row and column, so it is
    // re-evaluated on every move, after the inherited selection handling. The handler uses
    // actInsuranceBase, which therefore has to exist before this line.
    grItems->OnSelectionChanged = [this](TQivCustomGrid *Sender, int ACol, int ARow) {
        grItemsSelectionChanged(Sender, ACol, ARow);
        actInsuranceBaseUpdate();
    };
}

void TfmInsurancePayments::FormCreate()
{
    // Throws before the inherited creation if the plan has no period from 2010 on; the lookup
    // start depends on this value.
    FStartIndex = RequireFirstPeriodOfYear(Project(), 2010);
    SetFamilyNo(ExpensesFamilyOf(Project()));
    TIOPlanEcoForm::FormCreate();
    OnUpdate = [this](TPrimaryForm *) { UpdateRows(); };
    // Gives the command its first state, without waiting for the selection to move.
    actInsuranceBaseUpdate();
}

// Answers null when there is no project, no such row, or an object of another class; UpdateRows
// asserts on the result.
TKvorItem *TfmInsurancePayments::TaxRow(qint16 Group, qint16 Ident)
{
    TKvorHostObject *project = Project();
    return project ? dynamic_cast<TKvorItem *>(project->SearchObject(eco::kTaxesFamily, Group, Ident)) : nullptr;
}

// Lists the leaves only, so groups of the labour tree give no row. A leaf with the
// efINSURANCEBASEINFO flag is followed by three indented rows of the same item, one for each fund.
// That flag is toggled by actInsuranceBaseExecute.
void TfmInsurancePayments::AddLabourRows(TKvorItem *AItem)
{
    for (int k = 0; k < AItem->GetCount(); ++k) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(k));
        if (!child || child->GetDeleted())
            continue;
        if (child->GetCount() > 0) {
            AddLabourRows(child);
            continue;
        }
        auto *row = new TInsuranceBaseReflector(child, this);
        row->InitReflector({52, 0, 50}, 0, 1);
        AddReflector(row);
        if (!child->EcoFlagSet(efINSURANCEBASEINFO))
            continue;
        const std::pair<int, const char16_t *> funds[] = {
            {49, u"- база для начисления страховых взносов в ПФ РФ"},
            {53, u"- база для начисления страховых взносов в ФСС РФ"},
            {54, u"- база для начисления страховых взносов в федеральный ФОМС"}};
        for (const auto &[kind, name] : funds) {
            auto *fund = new TInsuranceBaseReflector(child, this, QString::fromUtf16(name));
            // The fund rows fill the first column only; the wage fund and the payment per worker
            // already stand in the leaf's own row above.
            fund->InitReflector({kind, -1, -1}, 0, 2);
            AddReflector(fund);
        }
    }
}

// An item outside groups 0 and 6 ends the walk there, so its children are not listed either.
// Descendants get level 1 at whatever depth, so only the starting item can stand at another level.
void TfmInsurancePayments::AddLimitRows(TKvorItem *AItem, int Level)
{
    if (AItem->GetGroupNo() != 0 && AItem->GetGroupNo() != 6)
        return;
    auto *row = new TNoEditReflector(AItem, this, AItem->GetName() + u" (в пределах ограничений)"_s);
    row->InitReflector({0, -1, -1}, 0, Level);
    AddReflector(row);
    for (int k = 0; k < AItem->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(k)); child && !child->GetDeleted())
            AddLimitRows(child, 1);
}

// Unlike the labour rows, a parent is listed too, directly before its children. The item passed in
// gets no row, which is why UpdateRows adds the total itself before calling this.
void TfmInsurancePayments::AddPaymentRows(TKvorItem *AItem)
{
    for (int k = 0; k < AItem->GetCount(); ++k) {
        auto *child = dynamic_cast<TKvorItem *>(AItem->GetItems(k));
        if (!child || child->GetDeleted() || (child->GetGroupNo() != 0 && child->GetGroupNo() != 6))
            continue;
        auto *row = new TInsurancePaymentReflector(child, this);
        // The indent comes from the item number and not from the depth: 104 is shown at level 1,
        // 105 at level 2.
        row->InitReflector({1, 2, 0}, 0, child->GetIdentNo() > 104 ? 2 : 1);
        AddReflector(row);
        AddPaymentRows(child);
    }
}

// All items are found and asserted before the list is touched, so a missing one leaves the rows on
// screen as they were. The order of the calls below is the order on screen: labour, additional
// bases, limited bases, excess, separator, total and contributions.
void TfmInsurancePayments::UpdateRows()
{
    TKvorHostObject *project = Project();
    TKvorItem *labour = project ? dynamic_cast<TKvorItem *>(project->SearchObject(ExpensesFamilyOf(project), 6, 2))
                                : nullptr;
    TKvorItem *extra = TaxRow(0, 240);
    TKvorItem *added = TaxRow(0, 250);
    TKvorItem *limited = TaxRow(0, 200);
    TKvorItem *above = TaxRow(6, 106);
    TKvorItem *total = TaxRow(6, 9);
    KVOR_ASSERT(labour && extra && added && limited && above && total, "TfmInsurancePayments.UpdateRows");
    RunInUpdate([&] {
        ClearReflectors();
        auto *head = new TInsuranceBaseReflector(labour, this, u"Оплата труда, всего"_s);
        head->InitReflector({-1, 0, 50}, 0, 0);
        AddReflector(head);
        AddLabourRows(labour);
        for (TKvorItem *item : {extra, added}) {
            auto *row = new TAddDataReflector(item, this, item->GetName());
            row->InitReflector({0, -1, -1}, 0, 0);
            AddReflector(row);
        }
        AddLimitRows(limited, limited->GetParent() ? 1 : 0);
        if (!above->GetDeleted()) {
            AddReflector(new TDefEcoReflector(above, this, u"Превышение предельной величины базы"_s));
            auto *row = new TNoEditReflector(above, this, u"  - в Пенсионный фонд РФ"_s);
            row->InitReflector({1, -1, -1}, 0, 0);
            AddReflector(row);
        }
        // The name of a single space is what IsSeparator tests for on export, so it cannot be
        // changed here alone.
        AddReflector(new TNoDataReflector(total, this, u" "_s));
        auto *sum = new TInsurancePaymentReflector(total, this);
        // From this row on the columns mean base, rate and amount and no longer match the fixed
        // header, hence the separator with its own captions.
        sum->InitReflector({1, 2, 0}, clTeal, 0);
        AddReflector(sum);
        AddPaymentRows(total);
    });
}

void TfmInsurancePayments::GetFixedRowCaption(int Index, QString &S)
{
    switch (Index) {
    case 0: S = u"База для начисления страховых взносов"_s; break;
    case 1: S = u"Фонд оплаты труда"_s; break;
    case 2: S = u"Суммарные выплаты на 1-го работника"_s; break;
    default: S.clear(); break;
    }
}

void TfmInsurancePayments::CalcFixedRowHeights()
{
    grItems->SetRowHeights(0, 3 * grItems->fontMetrics().height() + GridMargins());
}

// Answers the last period that a change in AFrom reaches. In a monthly plan March 2013 has the
// date 1 April 2013, so the search looks for 1 January 2014 and returns December. If the plan ends
// earlier, its last period is the answer.
int TfmInsurancePayments::GetRecalcStopIndex(int AFrom)
{
    // The contributions run to the end of the calendar year.
    TKvorHostObject *project = Project();
    if (!project)
        return AFrom;
    const int range = project->GetRange();
    // A date in January means the period already closes its year: December 2013 is dated 1 January
    // 2014 and answers itself. Without this test the year of that date would point to the end of
    // 2014.
    if (AFrom >= range || project->GetTimeType() == ttYEAR || MonthOfDate(project->GetDate(AFrom)) == 1)
        return AFrom;
    const TDateTime yearEnd = EncodeDate(YearOfDate(project->GetDate(AFrom)) + 1, 1, 1);
    for (int p = AFrom + 1; p <= range; ++p)
        if (project->GetDate(p) == yearEnd)
            return p;
    return range;
}

int TfmInsurancePayments::DoGetLookUpStartIndex()
{
    return std::max(FStartIndex, TIOPlanEcoForm::DoGetLookUpStartIndex());
}

int TfmInsurancePayments::DoGetRange()
{
    return DoGetLookUpStopIndex() - DoGetLookUpStartIndex() + 1;
}

void TfmInsurancePayments::grItemsEditCell(TQivCustomGrid *, int ACol, int ARow, bool &CanEdit)
{
    TReflector *r = RowReflector(ARow);
    // The window, the row and the cell each have to allow the edit. The null test stands first
    // because the later ones use the row.
    CanEdit = r && !IsReadOnly() && !r->GetNoEdit() && r->GetCanEdit(GetDateIndex(ACol), GetSubColumn(ACol));
}

void TfmInsurancePayments::DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected)
{
    TReflector *r = RowReflector(ARow);
    QPainter *canvas = GridCanvas();
    // A TDefEcoReflector is a heading with a name of its own, so it keeps the inherited drawing;
    // only the plain separator is painted below.
    if (!canvas || !dynamic_cast<TNoDataReflector *>(r) || dynamic_cast<TDefEcoReflector *>(r)) {
        TIOPlanEcoForm::DrawValue(ACol, ARow, ARect, ASelected);
        return;
    }
    // The separator carries the captions of the contribution columns.
    static const char16_t *const captions[] = {u"База", u"Ставка", u"Сумма взносов"};
    const int sub = GetSubColumn(ACol);
    canvas->save();
    canvas->fillRect(ARect, ColorToQColor(clBtnFace));
    canvas->setPen(Qt::black);
    // With a one-pixel pen drawRect draws one pixel beyond the rectangle's width and height, so
    // the size is reduced to keep the right and bottom lines inside the cell.
    canvas->drawRect(ARect.adjusted(0, 0, -1, -1));
    if (sub >= 0 && sub < 3)
        canvas->drawText(ARect, Qt::AlignCenter, QString::fromUtf16(captions[sub]));
    canvas->restore();
}

void TfmInsurancePayments::FillExportParams(TExportInfoStruct &Info)
{
    TIOPlanEcoForm::FillExportParams(Info);
    Info.EIOnGetSubNames = [](TExportMaster *) {
        return QStringList{u"База для начисления страховых взносов"_s, u"Фонд оплаты труда"_s,
                           u"Суммарные выплаты на 1-го работника"_s};
    };
}

namespace {

// The same captions as in DrawValue; screen and export match only while both lists are changed
// together.
const char16_t *const kPaymentCaptions[] = {u"База", u"Ставка", u"Сумма взносов"};

bool IsSeparator(TReflector *R)
{
    // The name is tested as well as the class, so a dataless row with a real name is exported
    // normally.
    return dynamic_cast<TNoDataReflector *>(R) && !dynamic_cast<TDefEcoReflector *>(R) && R->GetName() == u" "_s;
}

} // namespace

void TfmInsurancePayments::ExportRow(TReflector *R, TExportReflector *ER)
{
    TIOPlanEcoForm::ExportRow(R, ER);
    if (!IsSeparator(R) || !ER)
        return;
    // The cast succeeds for rows made by TInsuranceExportManager. With another manager the
    // captions below are still written, but the row gets no mark and so no heavier lines.
    if (auto *row = dynamic_cast<TInsuranceExportReflector *>(ER))
        row->SetIsSpec(true);
    // The separator carries the captions of the contribution columns as text.
    for (int p = DoGetLookUpStartIndex(); p <= DoGetLookUpStopIndex(); ++p)
        for (int j = 0; j < 3; ++j) {
            // The type is set per cell, replacing what the inherited export chose, because the
            // captions are text in columns that otherwise hold numbers.
            ER->SetDataType(dtString, p, j);
            ER->SetStringData(QString::fromUtf16(kPaymentCaptions[j]), p, j);
        }
}

std::unique_ptr<TExportManager> TfmInsurancePayments::CreateExportManager(TKvorObject *AOwner)
{
    return std::make_unique<TInsuranceExportManager>(AOwner ? AOwner : Project());
}

// ---- TInsuranceExportManager --------------------------------------------------------------------

namespace {

bool IsSpecRow(TExportReflector *R)
{
    auto *row = dynamic_cast<TInsuranceExportReflector *>(R);
    return row && row->IsSpec();
}

} // namespace

// Makes all three masters create TInsuranceExportReflector rows, the class that can hold the
// separator mark. This has to be in place before rows are exported, or the cast in ExportRow finds
// nothing to mark.
TInsuranceExportManager::TInsuranceExportManager(TKvorObject *AOwner) : TSheetExportManager(AOwner)
{
    const auto rowClass = [](TExportMaster *Master) -> std::unique_ptr<TExportReflector> {
        return std::make_unique<TInsuranceExportReflector>(Master);
    };
    for (TExportMaster *master : {FixedRowsMaster(), BodyMaster(), FooterMaster()})
        master->SetReflectorClass(rowClass);
}

void TInsuranceExportManager::InitRTFTableLayout(IRTFTable *Table)
{
    TSheetExportManager::InitRTFTableLayout(Table);
    Table->SetAutoAllignCells(false);
    Table->SetFixedColWidth(0, 62);
}

void TInsuranceExportManager::FillRTFRow(IRTFTable *Table, TExportReflector *R, int Row)
{
    TSheetExportManager::FillRTFRow(Table, R, Row);
    if (!IsSpecRow(R) || !R->HasData())
        return;
    // The cells of a separator get top and bottom lines three times as
    // thick as their right line.
    const int first = FixedCols() + PreCols();
    const int count = StdCols() * ExportedColsInPeriod();
    for (int col = first; col < first + count; ++col) {
        TRTFPtr<IRTFCell> cell = Table->GetCells(Row, col);
        KVOR_ASSERT(cell, "TInsuranceExportManager.FillRTFRow");
        // Read after the inherited call has filled the row, so the width follows the cell's own
        // line: a right line of 0.5 gives 1.5 above and below.
        const double width = 3 * cell->GetBorderRight();
        cell->SetBorderTop(width);
        cell->SetBorderBottom(width);
    }
}

void TInsuranceExportManager::DoXLFinalOperations(TCustomSheet *Sheet, TxlCellRect &CellRect)
{
    // The separators of the body get a medium frame around the whole row.
    const int top = CellRect.Top + FixedRowsMaster()->Count();
    // Without a sheet the loop does not run, and the inherited final step is still called.
    for (int k = 0; Sheet && k < BodyMaster()->Count(); ++k) {
        if (!IsSpecRow(BodyMaster()->Reflectors(k)))
            continue;
        TxlCellRect row = CellRect;
        row.Top = row.Bottom = top + k;
        row.Left = 1;
        row.Right = ExportedColCount();
        Sheet->MakeBorders(row, TxlBorders{xlbLeft, xlbTop, xlbRight, xlbBottom}, xllsContinuous, xlbwMedium);
    }
    TSheetExportManager::DoXLFinalOperations(Sheet, CellRect);
}

// Enables the command for leaf salary rows shown by a TInsuranceBaseReflector. If the fund rows
// are already open it is enabled in any column, so they can be closed again. Otherwise the current
// column has to be a period after 2014, and the bases of kinds 53 and 54 have to differ somewhere
// from 2015 on.
void TfmInsurancePayments::actInsuranceBaseUpdate()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    TKvorHostObject *project = Project();
    bool enabled = false;
    if (item && project && item->EcoFlagSet(efSALARY) && item->GetCount() == 0 &&
        dynamic_cast<TInsuranceBaseReflector *>(r)) {
        if (item->EcoFlagSet(efINSURANCEBASEINFO)) {
            enabled = true;
        } else {
            const TDateTime from = EncodeDate(2015, 1, 1);
            const int i = GetDateIndex(grItems->Col());
            // The strict comparison again leaves out the period dated 1 January 2015, which is the
            // end of 2014.
            if (i >= 0 && project->GetDate(i) > from) {
                int first = 1;
                while (first <= project->GetRange() && project->GetDate(first) <= from)
                    ++first;
                // Searches the whole plan from 2015 and not just the current column, since the
                // flag belongs to the row and opens the fund rows for all periods. The first
                // difference ends the search.
                for (int p = first; p <= project->GetRange() && !enabled; ++p) {
                    Currency social, medical;
                    item->GetData(social, p, 53);
                    item->GetData(medical, p, 54);
                    enabled = social != medical;
                }
            }
        }
    }
    actInsuranceBase->setEnabled(enabled);
}

void TfmInsurancePayments::actInsuranceBaseExecute()
{
    TReflector *r = RowReflector(grItems->Row());
    TKvorItem *item = r ? r->Item() : nullptr;
    if (!item)
        return;
    // Flips the flag that AddLabourRows reads, so the view is updated right after it. Which rows
    // qualify is decided in actInsuranceBaseUpdate; here only a missing row or item is turned
    // away.
    item->SetEcoFlags(TEcoFlags{efINSURANCEBASEINFO}, !item->EcoFlagSet(efINSURANCEBASEINFO));
    UpdateView(nullptr);
}

// ---- registration -----------------------------------------------------------------------------------
