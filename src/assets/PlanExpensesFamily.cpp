/*
 * Keeps the cost tree of a plan and passes money between its material rows and their suppliers.
 * Parse finds the standard rows and builds two totals that live outside the item list; Evaluate
 * then works through the tree, the VAT on expenses, the cost of services sold and the profit
 * change in that order, since later steps read earlier results. A material row either pushes its
 * cost to its single supplier or, in the service class, takes its cost from the supplier total.
 * The find, evaluate, reorder and load steps share the cached row pointers, so these have to
 * follow each relinking or replacement of a row. The last function fills the tree of a new
 * template.
 */
#include "assets/PlanExpensesFamily.h"

#include "assets/DefaultPartners.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPlanMatExpenseItem, TOneDataEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TOldServiceMatExpenseItem, TPlanMatExpenseItem)
KVOR_DEFINE_OBJECT_CLASS(TSimplePlanMatExpenseItem, TPlanMatExpenseItem)
KVOR_DEFINE_OBJECT_CLASS(TPlanExpensesFamily, TPlanBaseExpensesFamily)

namespace {

constexpr int kKindCost = 4;
// Reads the same as kind 4, but a write goes to the row's only supplier.
constexpr int kKindSupplierCost = 44;
// The VAT rate as a fraction, while GetNDSRate works in percent.
constexpr int kKindVatRate = 94;
constexpr int kKindVatOnCost = 72;

// A rate as data kind 95 (period 1) of a tax row times 100, 0 without the row.
Currency TaxRate(TKvorObject *Item, qint16 Group, qint16 Ident)
{
    // Currency keeps four decimals in its raw integer, so a stored fraction of 0.2 is raw 2000;
    // times 100 it is raw 200000, which reads as 20 percent. Only period 1 is asked, so one rate
    // serves the whole plan.
    const Currency k95 = ItemData(Item->SearchObject(kTaxesFamily, Group, Ident), 1, 95);
    return Currency::FromRaw(RoundHalfEvenToInt64((long double)k95.Raw() * 100.0L));
}

} // namespace

// ---- TPlanMatExpenseItem --------------------------------------------------------------------------------

TPlanMatExpenseItem::TPlanMatExpenseItem(TKvorHostObject *AOwner)
    : TOneDataEcoItem(AOwner), FSuppliers(std::make_unique<TPartnerLinksObject>(this))
{
}

// The body runs before FSuppliers is released, so the mark reaches the list while it still exists.
TPlanMatExpenseItem::~TPlanMatExpenseItem()
{
    // A variant that goes frees the supplier rows with their family.
    if (GetDestroying())
        FSuppliers->MarkDestroying();
}

TKvorHostObject *TPlanMatExpenseItem::GetPartnerList(qint16)
{
    // The group number is ignored: a material row has one partner list, whatever group is asked
    // for.
    return FSuppliers.get();
}

// Callers use this wherever a single amount has to land on a supplier. With two or more there is
// no rule for splitting it, so they get null and write nothing.
TKvorItem *TPlanMatExpenseItem::OnlySupplier()
{
    return FSuppliers->GetCount() == 1 ? dynamic_cast<TKvorItem *>(FSuppliers->GetItems(0)) : nullptr;
}

void TPlanMatExpenseItem::CopyCostToSupplier(TKvorItem *Partner)
{
    // Partner must not be null. Periods 1..Range are overwritten and period 0 is left alone; the
    // writes are grouped in one update of the partner.
    KVOR_ASSERT(Partner != nullptr, "TPlanMatExpenseItem.CopyCostToSupplier");
    Partner->RunInUpdate([&] {
        for (int t = 1; t <= GetRange(); ++t)
            Partner->SetData(GetSValue(t), t, kKindCost);
    });
}

void TPlanMatExpenseItem::GetData(Currency &AData, int I, int J)
{
    // Kinds 4, 7 and 44 all answer with the row's own value, and with 0 outside 1..Range. Kind 44
    // is not read back from the supplier, so after a write of kind 44 the row may show its old
    // cost until it is evaluated.
    switch (J) {
    case kKindCost: case 7: case kKindSupplierCost:
        AData = I >= 1 && I <= GetRange() ? GetSValue(I) : Currency();
        return;
    case kKindVatRate:
        // Percent to fraction, the reverse of TaxRate: 20 percent is raw 200000, divided by 100
        // gives raw 2000, which is 0.2.
        AData = Currency::FromRaw(RoundHalfEvenToInt64((long double)GetNDSRate().Raw() / 100.0L));
        return;
    default: TOneDataEcoItem::GetData(AData, I, J); return;
    }
}

void TPlanMatExpenseItem::SetData(Currency AData, int I, int J)
{
    // Kind 4 changes only the row and kind 44 only the supplier; neither write is mirrored here.
    // Periods outside 1..Range are dropped silently and do not reach the base class.
    switch (J) {
    case kKindCost:
        if (I >= 1 && I <= GetRange())
            SetSValue(I, AData);
        return;
    case kKindSupplierCost:
        if (I >= 1 && I <= GetRange())
            if (TKvorItem *supplier = OnlySupplier())
                supplier->SetData(AData, I, kKindCost);
        return;
    default: TOneDataEcoItem::SetData(AData, I, J); return;
    }
}

void TPlanMatExpenseItem::Init(void *P)
{
    TOneDataEcoItem::Init(P);
    // Suppliers that are already there, for instance from an earlier Init, are only initialised
    // again; the default one is made just for an empty list, so repeated calls add no second row.
    if (FSuppliers->GetCount() > 0) {
        FSuppliers->Init(nullptr);
        return;
    }
    // The supplier's group number is a base plus this row's identity number, so rows with
    // different numbers get separate supplier groups. Renumbering a material row would break that
    // match.
    TKvorItem *supplier = MakeDefaultPartner(this, u"TExpenseSupplierItem"_s, qint16(kSupplierRowsGroupBase + GetIdentNo()),
                                             kOtherSuppliersRowIdent, u"Прочие поставщики"_s, TEcoFlags{efHASNATDATA});
    // The new supplier takes over the costs the row already holds, but only for a row in use in a
    // plan of the etOTHER type.
    if (GetInUse() && GetEntType() == etOTHER)
        CopyCostToSupplier(supplier);
    supplier->SetParent(this);
    supplier->Init(nullptr);
}

// ---- TOldServiceMatExpenseItem -----------------------------------------------------------------------------

void TOldServiceMatExpenseItem::SetNDSRate(Currency Value)
{
    // An equal rate returns early so that it does not mark the row as changed. A row without an
    // owner, or one in use, takes the new rate without the mark.
    if (Value == FNDSRate)
        return;
    FNDSRate = Value;
    if (FOwner && !GetInUse())
        SetModified(true);
}

bool TOldServiceMatExpenseItem::GetCanEdit(int I, int J)
{
    // Only the supplier cost is restricted. SetData hands the number to the supplier unconverted,
    // so the edit is allowed only with exactly one supplier whose currency and scale equal the
    // row's; otherwise the same figure would mean a different sum.
    if (J != kKindSupplierCost)
        return true;
    TKvorItem *supplier = OnlySupplier();
    (void)I;
    return supplier && supplier->GetCurrencyCode() == GetCurrencyCode() &&
           supplier->GetScaleValue() == GetScaleValue();
}

void TOldServiceMatExpenseItem::Init(void *P)
{
    // A row made in a new variant takes the tax section's rate.
    if (FNDSRate.IsZero() && GetInUse() && GetIsNewProject() && !GetSecondary() && StreamFormatVersion == 0)
        FNDSRate = TaxRate(this, 0, 1);
    // A zero rate counts as not set in the test above, so a rate that came with the creation
    // record is kept.
    TPlanMatExpenseItem::Init(P);
}

void TOldServiceMatExpenseItem::Evaluate(int FromIndex, int ToIndex)
{
    // Here the cost flows from the suppliers to the row, the reverse of CopyCostToSupplier. The
    // work is skipped only when the suppliers are unchanged and the row is not in use.
    if (!FSuppliers->GetModified() && !GetInUse())
        return;
    RunInUpdate([&] {
        // The range is clipped at both ends: periods 0 to 15 with a Range of 12 give 1 to 12. A
        // cost typed into the row is replaced by the supplier total for these periods.
        for (int t = std::max(FromIndex, 1); t <= std::min(ToIndex, GetRange()); ++t)
            SetSValue(t, ItemData(FSuppliers.get(), t, kKindCost));
    });
    // Cleared after the copy, so that the next call outside use can return early.
    FSuppliers->SetModified(false);
}

void TOldServiceMatExpenseItem::LoadHeadFromStream(TStream &Stream)
{
    // The rate follows the inherited head, in the order SaveHeadToStream writes it. Streams before
    // format 11 hold no rate; reading one there would shift everything after it, so FNDSRate keeps
    // its value.
    TPlanMatExpenseItem::LoadHeadFromStream(Stream);
    if (ReadingFormatVersion() >= 11)
        FNDSRate = Currency::FromDouble(ReadFloat(Stream));
}

void TOldServiceMatExpenseItem::SaveHeadToStream(TStream &Stream)
{
    TPlanMatExpenseItem::SaveHeadToStream(Stream);
    // Written as a floating-point number and turned back into Currency on loading. FMatResId is
    // not written here.
    WriteFloat(Stream, FNDSRate.ToDouble());
}

void TOldServiceMatExpenseItem::CreateParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    // Two kinds of record are accepted. The material record is split: its common fields go to the
    // base class in an economic record, while the rate, the material number and the character code
    // are kept here. Anything else, null included, goes to the base class as it came.
    if (auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(record) : nullptr) {
        TEcoItemCreateStruct eco;
        KvorInitEcoItemCreateStruct(&eco);
        eco.ItemGroupNo = r->ItemGroupNo;
        eco.ItemIdentNo = r->ItemIdentNo;
        eco.ItemName = r->ItemName;
        eco.ItemEcoFlags = r->ItemFlags;
        eco.ItemHelpContext = r->ItemHelpContext;
        eco.ItemParentGroupNo = r->ItemParentGroupNo;
        eco.ItemParentIdentNo = r->ItemParentIdentNo;
        eco.ItemOrder = r->ItemOrder;
        TOneDataEcoItem::CreateParam(&eco);
        FNDSRate = r->ItemNDSRate;
        FMatResId = r->ItemMatResId;
        SetCharCode(r->ItemMatResCode);
        return;
    }
    TOneDataEcoItem::CreateParam(P);
    // A plain record names no material, so the number is reset to -1. The rate is not touched.
    FMatResId = -1;
}

void TOldServiceMatExpenseItem::AskParam(void *P)
{
    auto *record = static_cast<TKvorCreateStruct *>(P);
    auto *r = P ? CreateStructAs<TMatResourceItemCreateStruct>(record) : nullptr;
    // The mirror of CreateParam: a field added to one has to be added to the other, or a row
    // copied through the record loses it.
    if (!r) {
        TOneDataEcoItem::AskParam(P);
        return;
    }
    TEcoItemCreateStruct eco;
    KvorInitEcoItemCreateStruct(&eco);
    TOneDataEcoItem::AskParam(&eco);
    r->ItemGroupNo = eco.ItemGroupNo;
    r->ItemIdentNo = eco.ItemIdentNo;
    r->ItemName = eco.ItemName;
    // The row keeps neither options nor a unit code, so both are answered with neutral values: an
    // empty set here and -1 for the unit below. CreateParam ignores the two fields.
    r->ItemOptions = TItemOptions();
    r->ItemFlags = eco.ItemEcoFlags;
    r->ItemHelpContext = eco.ItemHelpContext;
    r->ItemParentGroupNo = eco.ItemParentGroupNo;
    r->ItemParentIdentNo = eco.ItemParentIdentNo;
    r->ItemNDSRate = FNDSRate;
    r->ItemMatResId = FMatResId;
    r->ItemMatResCode = GetCharCode();
    r->ItemUnitCode = -1;
    r->ItemOrder = eco.ItemOrder;
}

void TOldServiceMatExpenseItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    if (!r) {
        TPlanMatExpenseItem::AssignData(P);
        return;
    }
    // The record carries a date, not a period number; a date that falls outside periods 1..Range
    // is skipped without an error.
    const int t = IndexOfDate(r->Date);
    if (t < 1 || t > GetRange())
        return;
    SetSValue(t, r->S);
    // During an import the amount also goes to the only supplier. Otherwise the next Evaluate
    // would overwrite the imported cost with the supplier total.
    if (GetInUse() && GetImportDate() != 0)
        if (TKvorItem *supplier = OnlySupplier())
            supplier->RunInUpdate([&] { supplier->SetData(r->S, t, kKindCost); });
}

// ---- TSimplePlanMatExpenseItem -----------------------------------------------------------------------------

Currency TSimplePlanMatExpenseItem::GetNDSRate()
{
    // Looked up at each call under tax group 2048, where the service row uses group 0. The row
    // stores no rate, and the inherited SetNDSRate does nothing.
    return TaxRate(this, 2048, 1);
}

void TSimplePlanMatExpenseItem::SetData(Currency AData, int I, int J)
{
    // Only kinds 0, 4 and 44 are accepted; other kinds end here and do not reach the base class.
    if (I < 1 || I > GetRange() || (J != 0 && J != kKindCost && J != kKindSupplierCost))
        return;
    // Kind 44 always tries the supplier; kinds 0 and 4 do so only while the row is not in use. The
    // row itself takes the amount in each case: 500 written as kind 44 in period 3 gives 500 in
    // both the supplier and the row.
    if (J == kKindSupplierCost || !GetInUse())
        if (TKvorItem *supplier = OnlySupplier())
            supplier->SetData(AData, I, kKindCost);
    SetSValue(I, AData);
}

// ---- TPlanExpensesFamily -------------------------------------------------------------------------------------

TPlanExpensesFamily::~TPlanExpensesFamily()
{
    // The payroll total and the profit change row only refer to their rows
    // (some of another family, which may be gone already).
    for (TKvorItem *row : {FOwnSalaryTotal.get(), FMainProfit.get()})
        while (row && row->GetCount() > 0)
            row->RemoveFromList(row->GetItems(row->GetCount() - 1));
    // The inherited pointer refers to the row FOwnSalaryTotal is about to free, so it is cleared
    // before the base destructor runs.
    FSalaryTotal = nullptr;
}

void TPlanExpensesFamily::Parse()
{
    // May run again after each linking: the two extra totals are made once, then emptied and
    // refilled, so no row is counted twice and none that has gone stays referenced.
    RunInUpdate([&] {
        if (!FOwnSalaryTotal) {
            auto row = std::make_unique<TCostItem>(this);
            RemoveItemFromList(row.get());
            TEcoItemCreateStruct record = EcoRecord(6, 2, u"Затраты на оплату труда"_s,
                                                    {efSUBTOTAL, efSALARY, efNOSUM, efHASNATDATA});
            row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            FOwnSalaryTotal = std::move(row);
        }
        while (FOwnSalaryTotal->GetCount() > 0)
            FOwnSalaryTotal->RemoveFromList(FOwnSalaryTotal->GetItems(FOwnSalaryTotal->GetCount() - 1));
        FSalaryTotal = FOwnSalaryTotal.get();
        // The lookups here name TEcoFamily explicitly, because this class's own FindItemWord
        // answers from the cached pointers that Parse is just renewing.
        if (TKvorItem *salary = TEcoFamily::FindItemWord(2, 7)) {
            FOwnSalaryTotal->Add(salary);
            if (TKvorObject *project = GetProject())
                project->SetInTotal(salary->GetInTotal());
        }
        if (TKvorItem *overhead = TEcoFamily::FindItemWord(4, 33))
            FOwnSalaryTotal->Add(overhead);
        FOwnSalaryTotal->Init(nullptr);

        TPlanBaseExpensesFamily::Parse();
        AssignStdItem(6, 0, FRoot);
        AssignStdItem(2, 0, FVarCost);
        AssignStdItem(4, 0, FConstCost);
        // The material group is expected as (2, 91). One still numbered (2, 1) is renumbered, and
        // its direct children get the new parent number too, since a later linking by number would
        // not find their parent.
        FMatResource = TEcoFamily::FindItemWord(2, 91);
        if (!FMatResource) {
            if (TKvorItem *group = TEcoFamily::FindItemWord(2, 1)) {
                group->SetIdentNo(91);
                for (int i = 0; i < GetCount(); ++i)
                    if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
                        row && row->GetParent() == group)
                        row->SetParentIdentNo(91);
                FMatResource = group;
            }
        }

        // The profit change cannot be built without the gain row, so a plan lacking it stops with
        // an exception instead of showing a wrong total.
        auto *gain = dynamic_cast<TKvorItem *>(GetGainItem());
        if (!gain)
            throw EAssertionFailed(u"Assertion failure (TPlanExpensesFamily.Parse)"_s);
        if (!FMainProfit) {
            auto row = std::make_unique<TOneDataEcoItem>(this);
            RemoveItemFromList(row.get());
            TEcoItemCreateStruct record = EcoRecord(0, 100, u"Абсолютное изменение прибыли от основной деятельности"_s,
                                                    {efTOTAL, efONLYCOST});
            row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            FMainProfit = std::move(row);
        }
        while (FMainProfit->GetCount() > 0)
            FMainProfit->RemoveFromList(FMainProfit->GetItems(FMainProfit->GetCount() - 1));
        FMainProfit->Add(gain);
        FMainProfit->Add(FRoot);
        FMainProfit->Init(nullptr);
    });
}

// Answers several keys with rows stored under another key or outside the list. (2, 1), (2, 91) and
// (6, 92) all give the material group, (0, 2) gives the payroll total whose own key is (6, 2), and
// (4, 49) is looked up as (4, 9). Until a pointer is set, its keys fall through to the base class.
TKvorItem *TPlanExpensesFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (FMatResource && ((AGroupNo == 2 && (AIdentNo == 1 || AIdentNo == 91)) || (AGroupNo == 6 && AIdentNo == 92)))
        return FMatResource;
    if (AGroupNo == 0 && AIdentNo == 2 && FSalaryTotal)
        return FSalaryTotal;
    if (AGroupNo == 0 && AIdentNo == 3 && FNDSExps)
        return FNDSExps.get();
    if (AGroupNo == 0 && AIdentNo == 100 && FMainProfit)
        return FMainProfit.get();
    if (AGroupNo == 4 && AIdentNo == 49)
        return TPlanBaseExpensesFamily::FindItemWord(4, 9);
    return TPlanBaseExpensesFamily::FindItemWord(AGroupNo, AIdentNo);
}

// Sums data kind 72 of row (2, 51) and of the rows directly under the fixed costs, leaving out
// deleted rows and, among the fixed ones, those flagged efNONDS. With 100 from (2, 51) and fixed
// rows of 30 and 20, the latter flagged, the period gets 130. The VAT row and row (2, 51) must
// both exist.
void TPlanExpensesFamily::CalcNDSExps(int FromIndex, int ToIndex)
{
    TKvorItem *other = TEcoFamily::FindItemWord(2, 51);
    KVOR_ASSERT(FNDSExps != nullptr && other != nullptr, "TPlanExpensesFamily.CalcNDSExps");
    const bool withOther = !other->EcoFlagSet(efDELETED);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency base = withOther ? ItemData(other, t, kKindVatOnCost) : Currency();
        for (int i = 0; FConstCost && i < FConstCost->GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(FConstCost->GetItems(i));
                row && !row->EcoFlagSet(efDELETED) && !row->EcoFlagSet(efNONDS))
                base += ItemData(row, t, kKindVatOnCost);
        FNDSExps->SetSValue(t, base);
    }
}

void TPlanExpensesFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (!GetModified() && !GetInUse())
        return;
    // -1 stands for a single period, the one in FromIndex.
    if (ToIndex == -1)
        ToIndex = FromIndex;
    RunInUpdate([&] {
        const bool service = GetEntType() == etSERVICE;
        TKvorItem *balance = nullptr;
        // The stock check runs when an evaluation starts at period 1 (0 in
        // service plans); a plan without the opening balance row has none.
        if (FromIndex == 0 && !service)
            FromIndex = 1;
        else if (!GetIsNewInvestPrj())
            balance = dynamic_cast<TKvorItem *>(SearchObject(104, 0, 2110));
        // Most steps begin at period 1 at the earliest. The cost tree gets FromIndex itself, so in
        // a service plan it can also see period 0.
        const int start = std::max(FromIndex, 1);
        // The payroll total and the salary tax are worked out before the tree. A tree that is
        // neither changed nor in use is skipped, but the steps after it still run.
        if (FRoot && (FRoot->GetModified() || GetInUse())) {
            if (FSalaryTotal)
                FSalaryTotal->Evaluate(start, ToIndex);
            if (FSalaryTax)
                FSalaryTax->Evaluate(start, ToIndex);
            FRoot->Evaluate(FromIndex, ToIndex);
        }
        CalcNDSExps(start, ToIndex);
        if (service && !GetOnlyInput())
            if (auto *gain = dynamic_cast<TGainItem *>(GetGainItem()))
                gain->CalcCostRealize(start, ToIndex);
        // Comes after the tree and the cost of services sold because it combines the gain row with
        // the cost total.
        if (FMainProfit)
            FMainProfit->Evaluate(start, ToIndex);
        if (balance && FMatResource)
            CheckMaterialStockAgainstBalance(this, balance, FMatResource, 0, 0);
        SetModified(false);
    });
}

TFamilyNumbers TPlanExpensesFamily::GetWatchedFamilies()
{
    // Costs depend on the product family and on family 25, the fixed assets from which the
    // depreciation row imports its figures.
    TFamilyNumbers numbers;
    numbers.Include(quint8(kPlanProductFamily));
    numbers.Include(quint8(25));
    return numbers;
}

void TPlanExpensesFamily::Reorder(int &Index)
{
    // A family saved before it was ever linked (a template being written)
    // has no tree to number yet: its rows keep the orders they were made with.
    if (!FRoot)
        return;
    FRoot->Reorder(Index);
}

bool TPlanExpensesFamily::HasData(int I)
{
    // Before the first Parse there is no root, and the answer is false.
    return FRoot && !FRoot->GetSValue(I).IsZero();
}

void TPlanExpensesFamily::LoadTailFromStream(TStream &Stream)
{
    TPlanBaseExpensesFamily::LoadTailFromStream(Stream);
    // Only service plans stored before format 31 go through the conversion.
    if (ReadingFormatVersion() >= 31 || GetEntType() != etSERVICE)
        return;
    // Older service plans kept their materials under a plain group: it
    // becomes the group of the materials of services.
    RunInUpdate([&] {
        // Both numbers are tried because Parse, which turns (2, 1) into (2, 91), may not have run
        // on this data yet.
        TKvorItem *group = TEcoFamily::FindItemWord(2, 91);
        if (!group)
            group = TEcoFamily::FindItemWord(2, 1);
        if (!group)
            throw EDataObjError(u"Раздел затрат варианта поврежден: нет группы \"Затраты на материальные ресурсы\"."_s);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        // The old row describes itself into the record first, so its successor keeps the key, name
        // and place; only the in-total mode and the material flag are set anew.
        group->AskParam(&record);
        record.ItemInTotal = meINTOTAL;
        record.ItemEcoFlags.Include(efMATRES);
        // The group goes: the next linking finds its successor.
        if (FMatResource == group)
            FMatResource = nullptr;
        ReplaceRowWith(this, group, CreateRow(u"TSumServiceMatExpenseItem"_s, record));
    });
}

void FillPlanExpensesFamilyRows(TFamily *Family)
{
    // Does nothing for null, for a family of another class, or when the cost total (6, 0) exists,
    // so a second call adds no duplicate rows.
    auto *costs = dynamic_cast<TPlanExpensesFamily *>(Family);
    if (!costs || costs->TEcoFamily::FindItemWord(6, 0))
        return;
    const bool service = costs->GetEntType() == etSERVICE;
    // The rows a user adds under the variable costs and the materials are of
    // the classes the cost windows of the kind make.
    const char16_t *variable = service ? u"TSumVarExpenseItem" : u"TOneDataCostItem";
    const char16_t *materials = service ? u"TSumServiceMatExpenseItem" : u"TSumMatExpensesItem";
    // Each entry gives the class, group and identity numbers, name, flags, then the parent's two
    // numbers and the order. So (2, 91) with 2, 0, 10 hangs under the variable costs at order 10.
    // Parents are listed before their children.
    MakeTemplateRows(
        costs,
        {
            {u"TOneDataCostItem", 6, 0, u"Затраты на производство и реализацию", {efTOTAL, efNODELETE, efNOEDIT}, 0, 0, 0},
            {u"TOneDataCostItem", 2, 0, u"Прямые (переменные) затраты", {efSUBTOTAL, efNODELETE, efNOEDIT}, 6, 0, 1},
            {materials, 2, 91, u"Затраты на материальные ресурсы", {efSUBTOTAL, efNODELETE, efMATRES}, 2, 0, 10},
            {u"TCostItem", 2, 7, u"Оплата труда производственного персонала",
             {efSUBSUBTOTAL, efNODELETE, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 2, 0, 20},
            // The insurance contributions charged on the wages of each staff
            // row: rows of a class that takes its salary row's contributions.
            {u"TExpensesItem", 2, 27, u"Отчисления на социальные нужды",
             {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS, efINSURANCETAX}, 2, 0, 21},
            {variable, 2, 51, u"Прочие переменные затраты", {efSUBSUBTOTAL, efONLYCOST, efNODELETE}, 2, 0, 100},
            {u"TOneDataCostItem", 4, 0, u"Косвенные (постоянные) затраты", {efSUBTOTAL, efNODELETE, efNOEDIT}, 6, 0, 2},
            {u"TCostItem", 4, 33, u"ФЗП АУП и вспомогательных рабочих",
             {efSUBSUBTOTAL, efNODELETE, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, 4, 0, 1},
            {u"TExpensesItem", 4, 9, u"Отчисления на социальные нужды",
             {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS, efINSURANCETAX}, 4, 0, 2},
            // What the fixed assets write off, filled by the fixed-assets family.
            {u"TDepreciationItem", 4, 12, u"Амортизационные отчисления",
             {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS}, 4, 0, 4},
            // The taxes charged to costs: the taxes section places its rows here.
            {u"TOneDataCostItem", 4, 35, u"Налоги в составе себестоимости",
             {efSUBSUBTOTAL, efNOEDIT, efNODELETE, efONLYCOST, efNONDS}, 4, 0, 9},
            // The model of the tax rows the family adds itself (property and land tax).
            {u"TExpensesTaxItem", 4, 15, u"Прочие налоги и сборы", {efSUB, efONLYCOST, efTAX, efNONDS}, 4, 35, 12},
            // What the leasing agreements pay, hidden until one pays.
            {u"TOneDataCostItem", 4, 55, u"Лизинговые платежи", {efNOEDIT, efDELETED, efONLYCOST, efNONDS, efNOIDX}, 4,
             0, 13},
        });
    if (TKvorItem *group = costs->TEcoFamily::FindItemWord(2, 91); group && service) {
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        // The whole record is read, one field changed and the record written back, so the other
        // settings from the table survive.
        group->AskParam(&record);
        record.ItemInTotal = meINTOTAL;
        group->CreateParam(&record);
    }
    LinkPayrollChargesRows(costs);
    // The depreciation row reads the fixed assets' total.
    TKvorItem *depreciation = costs->TEcoFamily::FindItemWord(4, 12);
    // Relies on entry (4, 12) of the table above; removing it there would leave a null pointer
    // here.
    depreciation->SetImportFamily(25);
    depreciation->SetImportGroupNo(8192);
    depreciation->SetImportIdentNo(12);
}
