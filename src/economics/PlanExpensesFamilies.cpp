/*
 * Builds, links, evaluates and checks the tree of cost rows of a plan, and brings rows read from
 * older streams up to the current form. Loading first runs the version upgrades; `Parse` then
 * makes the standard rows that are absent, gathers them under their totals and caches the main
 * ones in fields such as `FRoot`, `FGain` and `FMatResource`. `Evaluate` does nothing until those
 * fields are set, then costs the products period by period and ends with the checks that raise
 * messages. Some totals are kept outside the family's list, so they are reached through the
 * overridden `FindItemWord`, while a call qualified with a base class goes past the answers of the
 * overrides below it. The free functions at the end fill an empty family with its standard rows.
 */
#include "economics/PlanExpensesFamilies.h"

#include "core/ErrorLists.h"
#include "core/Exceptions.h"
#include "core/FamilyEvaluation.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "economics/CostPriceItems.h"
#include "economics/EcoConsts.h"
#include "economics/NormLinkIndexes.h"
#include "economics/OneDataItems.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductItems.h"
#include "economics/SumMatExpensesItems.h"
#include "economics/VarExpenses.h"
#include "statements/PeriodLists.h"

#include <QtMath>

#include <cmath>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TPlanBaseExpensesFamily, TEcoFamily)
KVOR_DEFINE_OBJECT_CLASS(TCostPriceFamily, TPlanBaseExpensesFamily)

namespace {

// The checks use these numbers both to raise an error and to clear the one left by an earlier
// evaluation. Each stock message has two further pieces under the next two numbers; the first two
// pieces hold the places for two amounts and two currency names.
constexpr int kMsgOutputWithoutCosts = 11051;
constexpr int kMsgStockAboveBalance = 11651;
constexpr int kMsgStockDiffers = 11655;

// The constant exists so that the texts are registered during static initialisation; its value is
// not read here.
const bool kPlanExpensesFamiliesTexts = RegisterStringResources({
    {11051, u"В %s заданы объемы производства продукции, но не указаны затраты на ее производство "_s},
    {11651, u"Стоимость запасов материальных ресурсов на складе на начало периода планирования (%.3n %s)"_s},
    {11652, u" превышает их стоимость по балансу (%.3n %s)"_s},
    {11653, u" (см. \"Запасы материальных ресурсов\", \"Исходный баланс\")."_s},
    {11655, u"Указанная стоимость запасов материальных ресурсов на складе на начало периода планирования (%.3n %s)"_s},
    {11656, u" не соответствует их стоимости по балансу (%.3n %s)"_s},
    {11657, u" (см. \"Запасы материальных ресурсов\", \"Исходный баланс\")."_s},
});

// Standard records of EcoFamilyItemDefs by position.
enum TStdRecord { srSalaryTotal, srSalaryTax, srMatResource, srNDSBase, srProfitChange, srPropertyTax, srLandTax };

// The enumerators serve as plain positions, so their order has to follow that of the table. A
// caller that passes the record on as a non-const pointer takes a copy first.
const TEcoItemCreateStruct &StdRecord(TStdRecord Index)
{
    return EcoFamilyItemDefs()[size_t(Index)];
}

// A tax row charged to costs copies the sum of its row of the tax section,
// unless it is deleted.
void TaxImportEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    // A deleted row and a row without an import source both end here with their old values left as
    // they are; clearing them is up to whoever deletes the row.
    TKvorObject *source = Item->GetDeleted() ? nullptr : Item->GetImportItem();
    if (!source)
        return;
    // The source is evaluated first so that the sums copied below are current. Period 0 is passed
    // on to the source but not copied: for 0 to 3 the row receives periods 1, 2 and 3.
    source->Evaluate(FromIndex, ToIndex);
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t)
        Item->SetSValue(t, ItemData(source, t, kKindS));
}

// The value of a balance or stock in the display scale, as the message shows it.
Currency DisplayedRounded(Currency Value, double Scale)
{
    // A scale of 0 means no scaling, which also avoids the division by zero.
    const double scaled = Scale != 0 ? Value.ToDouble() / Scale : Value.ToDouble();
    // Rounds to three decimals; the raw form counts ten-thousandths, hence the final factor of 10.
    // With a scale of 1000, 1234567.8 becomes 1234.5678, then 1234568 thousandths, then raw
    // 12345680, that is 1234.568.
    return Currency::FromRaw(qint64(std::llround(scaled * 1000.0)) * 10);
}

} // namespace

TEcoItemCreateStruct EcoRecord(qint16 Group, qint16 Ident, const QString &Name, std::initializer_list<TEcoFlag> Flags,
                               qint16 ParentGroup, qint16 ParentIdent, qint32 Order)
{
    TEcoItemCreateStruct r;
    // The initialiser goes first because the fields that have no parameter here, such as the
    // import numbers, keep what it sets. The flags are added to its set and do not replace it.
    KvorInitEcoItemCreateStruct(&r);
    r.ItemGroupNo = Group;
    r.ItemIdentNo = Ident;
    r.ItemName = Name;
    for (TEcoFlag flag : Flags)
        r.ItemEcoFlags.Include(flag);
    r.ItemParentGroupNo = ParentGroup;
    r.ItemParentIdentNo = ParentIdent;
    r.ItemOrder = Order;
    return r;
}

// ---- TPlanBaseExpensesFamily --------------------------------------------------------------------------

TPlanBaseExpensesFamily::TPlanBaseExpensesFamily(TKvorHostObject *AOwner) : TEcoFamily(AOwner)
{
    FIdentNo = kPlanExpensesFamily;
    FPriority = 40;
}

// The list is walked backwards because each removal shifts the rows after it. Rows whose parent
// really is the charges row stay in its list.
TPlanBaseExpensesFamily::~TPlanBaseExpensesFamily()
{
    // The payroll charges row lists rows of the family that have parents of
    // their own: they leave its list before the family frees them.
    if (FSalaryTax)
        for (int i = FSalaryTax->GetCount() - 1; i >= 0; --i)
            if (auto *row = dynamic_cast<TKvorItem *>(FSalaryTax->GetItems(i)); row && row->GetParent() != FSalaryTax)
                FSalaryTax->RemoveFromList(row);
}

TFamily *TPlanBaseExpensesFamily::SiblingFamily(qint16 ANumber)
{
    // The sections of a variant share one owner, so its list is searched for the first family with
    // this number. Without an owner, or without such a family, the answer is null and callers have
    // to test it.
    for (int i = 0; FOwner && i < FOwner->GetCount(); ++i)
        if (auto *family = dynamic_cast<TFamily *>(FOwner->GetItems(i)); family && family->GetIdentNo() == ANumber)
            return family;
    return nullptr;
}

// The cached totals are answered before the list is searched. The payroll total is not in the
// family's list, so the inherited search would not find it; until linking sets the pointers, the
// call falls through to that search.
TKvorItem *TPlanBaseExpensesFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    if (AGroupNo == 6 && AIdentNo == 2 && FSalaryTotal)
        return FSalaryTotal;
    if (AGroupNo == 6 && AIdentNo == 9 && FSalaryTax)
        return FSalaryTax;
    return TEcoFamily::FindItemWord(AGroupNo, AIdentNo);
}

void TPlanBaseExpensesFamily::SetTaxInMainCost(qint16 AIdent, bool Value)
{
    // The project's setting is only read here, so the call has to come while the project still
    // holds the old value; otherwise the comparison finds no difference and the row is not
    // touched. A missing project counts as false, and an ident other than 46 is taken as the land
    // tax.
    const bool current = AIdent == 46 ? GetProject() && GetProject()->GetPropertyTaxInMainCost()
                                      : GetProject() && GetProject()->GetLandTaxInMainCost();
    if (current == Value)
        return;
    if (TKvorItem *row = FindItemWord(kIndirectGroup, AIdent)) {
        // The flag changes before the evaluation because `TaxImportEvaluate` skips a deleted row.
        // Switching the tax off also wipes period 0, so no old sums remain on the deleted row.
        row->SetEcoFlags(TEcoFlags{efDELETED}, !Value);
        if (Value)
            row->Evaluate(1, GetRange());
        else
            row->ClearAllData(0, GetRange());
    }
    SetModified(true);
}

void TPlanBaseExpensesFamily::SetPropertyTaxInMainCost(bool Value)
{
    SetTaxInMainCost(46, Value);
}

void TPlanBaseExpensesFamily::SetLandTaxInMainCost(bool Value)
{
    SetTaxInMainCost(47, Value);
}

void TPlanBaseExpensesFamily::CloneItems(TFamily *Dest)
{
    TEcoFamily::CloneItems(Dest);
    // The copy needs correcting only in an agricultural plan whose ECXN setting differs from the
    // copy's, and only when property tax is charged to costs. In every other case the rows stay as
    // the inherited method cloned them.
    if (GetEntType() != etAGRO || !Dest || GetAgroWithECXN() == Dest->GetAgroWithECXN() ||
        !GetPropertyTaxInMainCost())
        return;
    TKvorItem *row = Dest->FindItemWord(kIndirectGroup, 46);
    if (!row)
        return;
    // A copy with ECXN gets the row deleted and its periods wiped from 1 on. A copy without it
    // only gets the row back; no figures are worked out here.
    if (Dest->GetAgroWithECXN()) {
        row->SetEcoFlags(TEcoFlags{efDELETED}, true);
        row->ClearAllData(1, Dest->GetRange());
    } else {
        row->SetEcoFlags(TEcoFlags{efDELETED}, false);
    }
}

void TPlanBaseExpensesFamily::Parse()
{
    // A variant being made takes the tax rows charged to costs from the tax section.
    if (StreamFormatVersion == 0)
        if (TFamily *taxes = SiblingFamily(kTaxesFamily))
            for (int i = taxes->GetCount() - 1; i >= 0; --i) {
                auto *row = dynamic_cast<TKvorItem *>(taxes->GetItems(i));
                if (!row || row->GetGroupNo() != kIndirectGroup)
                    continue;
                // The row leaves its old parent and the tax section's list before it enters this
                // family, so it is not held by two lists. The loop runs backwards because each
                // move shortens the list being read.
                row->SetParent(nullptr);
                taxes->RemoveItemFromList(row);
                Add(row);
                row->SetOwner(this);
            }
    // The absence of the land tax row is the sign that these rows have not been made yet. The
    // property tax row may exist already and is then kept, while a row made here starts as deleted
    // until the project charges its tax to costs.
    if (!FindItemWord(kIndirectGroup, 47)) {
        for (TStdRecord r : {srPropertyTax, srLandTax}) {
            TEcoItemCreateStruct record = StdRecord(r);
            if (FindItemWord(record.ItemGroupNo, record.ItemIdentNo))
                continue;
            TKvorItem *row = CreateLikeStdItem(&record);
            KVOR_ASSERT(row != nullptr, "TPlanBaseExpensesFamily.Parse");
            row->SetEcoFlags(TEcoFlags{efDELETED}, true);
        }
    }
    // A charged tax must have its row by now, or the assertion fails. Only the deleted flag is
    // taken off; a tax that is not charged keeps the flag its row already has.
    for (auto [ident, charged] : {std::pair{qint16(46), GetPropertyTaxInMainCost()},
                                  std::pair{qint16(47), GetLandTaxInMainCost()}})
        if (charged) {
            TKvorItem *row = FindItemWord(kIndirectGroup, ident);
            KVOR_ASSERT(row != nullptr, "TPlanBaseExpensesFamily.Parse");
            row->SetEcoFlags(TEcoFlags{efDELETED}, false);
        }
    // The inherited linking comes after the rows above are made and moved, so that it finds them
    // in the list. The handlers are attached after it.
    TEcoFamily::Parse();
    if (TKvorItem *property = FindItemWord(kIndirectGroup, 46)) {
        property->SetOnEvaluate(TaxImportEvaluate);
        // This has to follow the loop that revives charged rows: with ECXN the property tax row of
        // an agricultural plan ends up deleted even when the project charges the tax to costs.
        if (GetEntType() == etAGRO && GetAgroWithECXN())
            property->SetEcoFlags(TEcoFlags{efDELETED}, true);
    }
    TKvorItem *land = FindItemWord(kIndirectGroup, 47);
    KVOR_ASSERT(land != nullptr, "TPlanBaseExpensesFamily.Parse");
    land->SetOnEvaluate(TaxImportEvaluate);
    if (GetEntType() != etTRADE) {
        // The qualified call searches the list itself, since the override would answer with the
        // pointer kept from an earlier linking. A plan of trade has no such total, and
        // `FSalaryTax` is not set for it here.
        FSalaryTax = TEcoFamily::FindItemWord(6, 9);
        if (!FSalaryTax)
            FSalaryTax = CreateRow(ProductionKind(this) ? u"TExpensesItem"_s : u"TOneDataCostItem"_s,
                                   StdRecord(srSalaryTax));
        // The two charges rows are listed in the total as well as under their own parents. The
        // test by `IndexOf` keeps a repeated `Parse` from listing them twice, which would count
        // their sums twice.
        for (auto [group, ident] : {std::pair{qint16(2), qint16(27)}, std::pair{qint16(4), qint16(9)}})
            if (TKvorItem *row = TEcoFamily::FindItemWord(group, ident); row && FSalaryTax->IndexOf(row) < 0)
                FSalaryTax->Add(row);
        FSalaryTax->Init(nullptr);
        // The charges rows stay under their own groups: outside the costs of
        // production the total adds them up as its members.
        if (!ProductionKind(this))
            FSalaryTax->SetOnEvaluate(OneTotalEvaluate);
    }
    if (!FNDSExps) {
        // The constructor gets the family as owner, and the row is then taken out of its list, so
        // the unique pointer holds it and walks over the family's rows do not meet it. It is made
        // once and kept through later calls of `Parse`.
        FNDSExps = std::make_unique<TOneDataItem>(this);
        RemoveItemFromList(FNDSExps.get());
        const TEcoItemCreateStruct &record = StdRecord(srNDSBase);
        FNDSExps->SetGroupNo(record.ItemGroupNo);
        FNDSExps->SetIdentNo(record.ItemIdentNo);
        FNDSExps->SetName(record.ItemName);
    }
    if (TKvorItem *row = FindItemWord(kIndirectGroup, 22))
        row->SetFlags(64, false);
}

void TPlanBaseExpensesFamily::LoadTailFromStream(TStream &Stream)
{
    TEcoFamily::LoadTailFromStream(Stream);
    const int version = ReadingFormatVersion();
    // Rows stored before version 33 get the insurance flag here, which is what `PaidOtherwise`
    // tests to leave a row out of the costs paid at once. The direct charges row may be absent,
    // but the indirect one is required.
    if (version < 33) {
        if (TKvorItem *row = TEcoFamily::FindItemWord(kDirectGroup, kPayrollChargesIdent))
            row->SetEcoFlags(TEcoFlags{efINSURANCETAX}, true);
        TKvorItem *row = TEcoFamily::FindItemWord(kIndirectGroup, 9);
        KVOR_ASSERT(row != nullptr, "TPlanBaseExpensesFamily.LoadTailFromStream");
        row->SetEcoFlags(TEcoFlags{efINSURANCETAX}, true);
    }
    // Streams before version 14 get the transport tax row, made with the class and parameters of
    // row 22. The import numbers are zeroed so that the new row does not take its figures from the
    // model's source.
    if (version < 14) {
        TKvorItem *model = TEcoFamily::FindItemWord(kIndirectGroup, 22);
        KVOR_ASSERT(model != nullptr, "TPlanBaseExpensesFamily.LoadTailFromStream");
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        model->AskParam(&record);
        record.ItemIdentNo = 25;
        record.ItemName = u"Транспортный налог"_s;
        record.ItemEcoFlags = TEcoFlags{efSUB, efTAX, efNONDS, efHASNATDATA, efNOIDX};
        record.ItemImportFamily = record.ItemImportGroupNo = record.ItemImportIdentNo = 0;
        CreateRow(QLatin1StringView(model->ClassName()), record);
    }
}

// ---- TCostPriceFamily: rows --------------------------------------------------------------------------

TCostPriceFamily::~TCostPriceFamily()
{
    // The payroll total and the profit change row only refer to their rows
    // (some of another family, which may be gone already).
    for (TKvorItem *row : {static_cast<TKvorItem *>(FOwnSalaryTotal.get()), FProductProfit.get()})
        while (row && row->GetCount() > 0)
            row->RemoveFromList(row->GetItems(row->GetCount() - 1));
    // The plain pointer is cleared before the row it points to is freed, because `FindItemWord`
    // hands it out whenever it is set and the base destructor has still to run.
    FSalaryTotal = nullptr;
    FOwnSalaryTotal.reset();
    FMatBuy.reset();
    FProductProfit.reset();
}

void TCostPriceFamily::CreateMissingRows()
{
    // Each row is made only when its number is not found, so a repeated `Parse` adds nothing. The
    // rows are made before the inherited linking, which can then place them by their parent
    // numbers.
    if (!FindItemWord(kDirectGroup, 2))
        CreateRow(u"TSumMatExpensesItem"_s, EcoRecord(2, 2, u"Прочие материальные затраты"_s,
                                                   {efSUBSUBTOTAL, efDELETED, efHASNATDATA}, 2, 0, 10));
    if (!FindItemWord(kDirectGroup, 51)) {
        // When this group is first made, the direct rows that are not system rows and have no
        // parent ident are assigned to it. Once the group exists the loop is not run again, so
        // later changes of parent are respected.
        CreateRow(u"TSumVarExpenseItem"_s,
                  EcoRecord(2, 51, u"Прочие переменные затраты"_s, {efSUBSUBTOTAL, efONLYCOST}, 2, 0, 100));
        for (int i = 0; i < GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
                row && row->GetGroupNo() == kDirectGroup && !row->IsSystemItem() &&
                (row->GetParentIdentNo() == 0 || row->GetParentIdentNo() == 51))
                row->SetParentIdentNo(51);
    }
    // The order is counted back from the end of the list: with 20 rows present the new row gets
    // order 17. The row starts as deleted.
    if (!FindItemWord(kIndirectGroup, 55))
        CreateRow(u"TExpensesItem"_s, EcoRecord(4, 55, u"Лизинговые платежи"_s,
                                             {efNOEDIT, efDELETED, efONLYCOST, efNONDS, efNOIDX}, 4, 0,
                                             GetCount() - 3));
    if (GetEntType() != etPRODUCTION)
        return;
    if (TKvorItem *row = FindItemWord(1, 42))
        delete row;
    // The delivery row hangs under row 32 of the same group, so that parent must exist first. It
    // starts as deleted, and `Parse` revives it once it has children.
    if (!FindItemWord(kIndirectGroup, 44)) {
        KVOR_ASSERT(FindItemWord(kIndirectGroup, 32) != nullptr, "TCostPriceFamily.Parse");
        CreateRow(u"TCommercialItem"_s, EcoRecord(4, 44, u"Расходы по доставке"_s,
                                               {efNOEDIT, efDELETED, efONLYCOST, efONREALISATION}, 4, 32));
    }
}

void TCostPriceFamily::MakeSalaryTotal()
{
    // The total outlives a single linking: its list is emptied before it is filled again, so no
    // row is listed twice. The row itself is kept, and with it the pointers that others hold to
    // it.
    if (FOwnSalaryTotal) {
        while (FOwnSalaryTotal->GetCount() > 0)
            FOwnSalaryTotal->Delete(0);
    } else {
        FOwnSalaryTotal = std::make_unique<TExpensesItem>(this);
        RemoveItemFromList(FOwnSalaryTotal.get());
        // `CreateParam` takes a pointer it may write through, so the shared standard record is
        // copied first.
        TEcoItemCreateStruct record = StdRecord(srSalaryTotal);
        FOwnSalaryTotal->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
    // Set before the inherited `Parse` runs, because from here on `FindItemWord` answers 0, 2 and
    // 6, 2 with this row.
    FSalaryTotal = FOwnSalaryTotal.get();
    if (TKvorItem *salary = TEcoFamily::FindItemWord(kDirectGroup, kSalaryIdent)) {
        FOwnSalaryTotal->Add(salary);
        // The project takes over the way the production salary row enters totals, so the two agree
        // after every linking. Without that row the project's setting is left alone.
        if (TKvorObject *project = GetProject())
            project->SetInTotal(salary->GetInTotal());
    }
    if (TKvorItem *overhead = TEcoFamily::FindItemWord(kIndirectGroup, 33)) {
        FOwnSalaryTotal->Add(overhead);
        overhead->SetFlags(4, true);
    }
    FOwnSalaryTotal->Init(nullptr);
}

void TCostPriceFamily::MakeMatResource()
{
    // The search goes past this class's own override, which would answer with the old cached
    // pointer. `FVarCost` must be set before this method is called, because the rows to regroup
    // are read from its list.
    FMatResource = dynamic_cast<TSumMatExpensesItem *>(TEcoFamily::FindItemWord(kDirectGroup, 91));
    if (FMatResource)
        return;
    auto *made = CreateRow(u"TSumMatExpensesItem"_s, StdRecord(srMatResource));
    FMatResource = dynamic_cast<TSumMatExpensesItem *>(made);
    KVOR_ASSERT(FMatResource != nullptr, "TCostPriceFamily.Parse");
    // The rows with idents 1 to 6 are collected first and moved afterwards: giving a row a new
    // parent changes the very list this loop reads.
    std::vector<TKvorItem *> materials;
    for (int i = 0; i < FVarCost->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(FVarCost->GetItems(i));
            row && row->GetIdentNo() >= 1 && row->GetIdentNo() <= 6)
            materials.push_back(row);
    FMatResource->SetParent(FVarCost);
    // The new group goes to the front of the variable costs before the material rows are moved
    // under it.
    FVarCost->Move(FVarCost->IndexOf(FMatResource), 0);
    for (TKvorItem *row : materials)
        row->SetParent(FMatResource);
    FMatResource->Init(nullptr);
}

TKvorItem *TCostPriceFamily::FindOrCreateOwnMaterialItem()
{
    // A lookup that can add a row: `FindItemWord(6, 6)` ends here, so merely asking for this
    // number may extend the family. Outside production, or before the material total is linked,
    // nothing is made and the answer is null.
    if (TKvorItem *own = TEcoFamily::FindItemWord(kDirectGroup, 6))
        return own;
    if (!ProductionKind(this) || !FMatResource)
        return nullptr;
    TKvorItem *own = CreateRow(u"TSumOwnMaterialItem"_s,
                               EcoRecord(2, 6, u"Материальные ресурсы собственного производства"_s,
                                      {efSUBSUBTOTAL, efNOEDIT, efNOADDSUBITEMS, efNODELETE, efMATRES, efHASNATDATA},
                                      2, 0));
    own->SetParent(FMatResource);
    // Places the row second in the material total. With four other rows the count is 5 and the
    // target index 1; when the row is alone the count is 1 and the index becomes 0, which keeps it
    // inside the list.
    FMatResource->Move(FMatResource->IndexOf(own), std::min(1, FMatResource->GetCount() - 1));
    return own;
}

void TCostPriceFamily::Parse()
{
    RunInUpdate([&] {
        // The order matters: rows and the payroll total are made first, the inherited linking
        // places them, and only then are the main rows looked up. The material total needs
        // `FVarCost`, and the profit change row needs `FGain` and `FRoot`.
        CreateMissingRows();
        MakeSalaryTotal();
        TPlanBaseExpensesFamily::Parse();
        // The delivery row is made as deleted, so it is revived here when linking has given it
        // children.
        if (TKvorItem *delivery = FindItemWord(kIndirectGroup, 44); delivery && delivery->GetCount() > 0)
            delivery->SetEcoFlags(TEcoFlags{efDELETED}, false);
        // `AssignStdItem` fills plain row references, so the results pass through local pointers
        // and are cast to their classes below. A row of the wrong class becomes null and is caught
        // by the test that follows.
        TKvorItem *root = nullptr, *variable = nullptr, *fixed = nullptr;
        AssignStdItem(6, 0, root);
        AssignStdItem(kDirectGroup, 0, variable);
        AssignStdItem(kIndirectGroup, 0, fixed);
        FRoot = dynamic_cast<TCostPriceItem *>(root);
        FVarCost = dynamic_cast<TExpensesItem *>(variable);
        FConstCost = dynamic_cast<TExpensesItem *>(fixed);
        // This row belongs to the products section, so that family has to exist with its total row
        // before the costs are linked; otherwise `Parse` throws.
        FGain = dynamic_cast<TCustomProductItem *>(SearchObject(kPlanProductFamily, 1, 0));
        if (!FRoot || !FVarCost || !FConstCost || !FGain)
            throw EAssertionFailed(u"Assertion failure (TCostPriceFamily.Parse)"_s);
        MakeMatResource();
        if (!FMatBuy) {
            // The adapter stands outside the list and shows one data kind of the material total.
            // It is stored in the field only after its numbers are set, so `FindItemWord` never
            // hands out a half-prepared row.
            auto adapter = std::make_unique<TAdapterItem>(this);
            RemoveItemFromList(adapter.get());
            adapter->SetGroupNo(6);
            adapter->SetIdentNo(92);
            adapter->SetDataIndex(4);
            FMatBuy = std::move(adapter);
        }
        // The master is set on every linking, not only when the adapter is made, so that it
        // follows the current `FMatResource`.
        static_cast<TAdapterItem *>(FMatBuy.get())->SetMaster(FMatResource);
        if (!FProductProfit) {
            FProductProfit = std::make_unique<TOneDataEcoItem>(this);
            RemoveItemFromList(FProductProfit.get());
            TEcoItemCreateStruct record = StdRecord(srProfitChange);
            FProductProfit->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        }
        // Emptied before it is filled, because the row survives from one linking to the next. It
        // only refers to the two rows, one of which belongs to the products section.
        while (FProductProfit->GetCount() > 0)
            FProductProfit->Delete(0);
        FProductProfit->Add(FGain);
        FProductProfit->Add(FRoot);
        FProductProfit->Init(nullptr);
        if (TKvorItem *row = FindItemWord(6, 90))
            delete row;
        if (TKvorItem *row = FindItemWord(kIndirectGroup, 23))
            row->SetFlags(1u << 30, true);
        TKvorItem *depreciation = FindItemWord(kIndirectGroup, 12);
        KVOR_ASSERT(depreciation != nullptr, "TCostPriceFamily.Parse");
        // Only a depreciation row without a source is tied to family 25; an import that is already
        // set is kept. `Init` follows so that the row takes up the new numbers.
        if (!depreciation->HasImport()) {
            depreciation->SetImportFamily(25);
            depreciation->SetImportGroupNo(8192);
            depreciation->SetImportIdentNo(12);
            depreciation->Init(nullptr);
        }
    });
}

// ---- TCostPriceFamily: questions ------------------------------------------------------------------------

TKvorItem *TCostPriceFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // Numbers in group 0 reach rows that are kept outside the list, and 4, 49 is a second name for
    // the payroll charges row 4, 9. Each cached answer is tested first, so before linking a
    // request falls through to the inherited search.
    if (AGroupNo == 0 && AIdentNo == 2 && FSalaryTotal)
        return FSalaryTotal;
    if (AGroupNo == 0 && AIdentNo == 3 && FNDSExps)
        return FNDSExps.get();
    if (AGroupNo == 0 && AIdentNo == 100 && FProductProfit)
        return FProductProfit.get();
    if (AGroupNo == kDirectGroup && AIdentNo == 91 && FMatResource)
        return FMatResource;
    if (AGroupNo == 6 && AIdentNo == 92 && FMatBuy)
        return FMatBuy.get();
    if (AGroupNo == kIndirectGroup && AIdentNo == 49)
        return TPlanBaseExpensesFamily::FindItemWord(kIndirectGroup, 9);
    if (AGroupNo == 6 && AIdentNo == 6)
        return FindOrCreateOwnMaterialItem();
    return TPlanBaseExpensesFamily::FindItemWord(AGroupNo, AIdentNo);
}

TKvorObject *TCostPriceFamily::DoGetCostPriceItem()
{
    return FRoot;
}

TKvorObject *TCostPriceFamily::DoGetSumCostItem()
{
    return FRoot;
}

TFamilyNumbers TCostPriceFamily::GetWatchedFamilies()
{
    // The costing reads the products through `FGain`, and the depreciation row imports from family
    // 25 unless it has another source, hence these two numbers.
    TFamilyNumbers numbers;
    numbers.Include(quint8(kPlanProductFamily));
    numbers.Include(quint8(25));
    return numbers;
}

void TCostPriceFamily::Reorder(int &Index)
{
    // A family saved before it was ever linked (a template being written)
    // has no tree to number yet: its rows keep the orders they were made with.
    if (!FRoot && TEcoFamily::FindItemWord(6, 0))
        return;
    // Reached without a tree only when the list has no row 6, 0 either, which is treated as an
    // error.
    KVOR_ASSERT(FRoot != nullptr, "TCostPriceFamily.Reorder");
    FRoot->Reorder(Index);
}

bool TCostPriceFamily::HasData(int I)
{
    // Only a linked family can have data, and period 0 counts as having none, whatever the root
    // holds there.
    return FRoot && I >= 1 && I <= GetRange() && !FRoot->GetSValue(I).IsZero();
}

QString TCostPriceFamily::TranslateClassName(const QString &AClassName)
{
    // Streams may carry the class names with the older spelling; they are mapped to the present
    // ones so that the rows can be created. Case is ignored, and other names go on to the
    // inherited translation.
    if (AClassName.compare(u"TDeprecationItem"_s, Qt::CaseInsensitive) == 0)
        return u"TDepreciationItem"_s;
    if (AClassName.compare(u"TLinkedDeprecationItem"_s, Qt::CaseInsensitive) == 0)
        return u"TLinkedDepreciationItem"_s;
    return TPlanBaseExpensesFamily::TranslateClassName(AClassName);
}

Currency TCostPriceFamily::GetVarCostsSum(int T, bool Real)
{
    // Only the direct children of the variable costs are added, without the deleted ones. A row
    // marked `meINTOTAL` is left out unless it also carries flag 4096. `Real` chooses the kind
    // that `GetInfo` asks for when it wants rounded sums.
    Currency sum;
    for (int i = 0; FVarCost && i < FVarCost->GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(FVarCost->GetItems(i));
            row && !row->FlagSet(kFlagDeleted) && (row->FlagSet(4096) || row->GetInTotal() != meINTOTAL))
            sum += ItemData(row, T, Real ? kKindSRForProducts : kKindSForProducts);
    return sum;
}

quint16 TCostPriceFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TCostPriceFamily.GetInfo";
    switch (Code) {
    case 252:
        // Codes 252 and 253 split the root's sum into a variable part and the rest, so the two add
        // up to the root's figure for the same period and kind. With a root of 100 and variable
        // costs of 70, code 253 answers 30. The result is written as the raw integer of the
        // currency value.
        Dst.Ref<qint64>(kPlace) = GetVarCostsSum(I, J == kKindSRounded).Raw();
        return Code;
    case 253:
        Dst.Ref<qint64>(kPlace) = (ItemData(FRoot, I, J) - GetVarCostsSum(I, J == kKindSRounded)).Raw();
        return Code;
    case 254: {
        auto &query = Dst.Ref<TRowInfoQuery>(kPlace);
        // Zeroed first, so that the asker gets 0 and no leftover value when there is no products
        // row.
        query.Value = Currency();
        if (FGain)
            FGain->CalcRealizeCost(query.Row, I, query.Value);
        return Code;
    }
    case 260: case 264: case 266: case 274:
        return FGain ? FGain->GetInfo(Dst, Code, I, J) : 0;
    default: return TPlanBaseExpensesFamily::GetInfo(Dst, Code, I, J);
    }
}

void TCostPriceFamily::CalcNDSExps(int FromIndex, int ToIndex)
{
    TKvorItem *other = TEcoFamily::FindItemWord(kDirectGroup, 51);
    KVOR_ASSERT(FNDSExps != nullptr && other != nullptr, "TCostPriceFamily.CalcNDSExps");
    const bool withOther = !other->FlagSet(kFlagDeleted);
    // Its figures are read in the loop below, so pending changes are worked out first. A deleted
    // row is neither evaluated nor counted.
    if (withOther && other->GetModified())
        other->Evaluate(FromIndex, ToIndex);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        // The base of a period is kind 72 of row 51 plus the same kind of each indirect row that
        // is neither deleted nor marked `efNONDS`. With 200 from row 51 and two such rows of 30
        // and 50, the period gets 280.
        Currency base = withOther ? ItemData(other, t, 72) : Currency();
        for (int i = 0; FConstCost && i < FConstCost->GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(FConstCost->GetItems(i));
                row && !row->EcoFlagSet(efDELETED) && !row->EcoFlagSet(efNONDS))
                base += ItemData(row, t, 72);
        FNDSExps->SetSValue(t, base);
    }
}

// ---- TCostPriceFamily: evaluation -----------------------------------------------------------------------

void TCostPriceFamily::Evaluate(int FromIndex, int ToIndex)
{
    (void)ToIndex;
    if (!FRoot || !FGain)
        return;
    // Skipped only when nothing was modified, the family is not in use and the call starts at
    // period 1 or later. A call from period 0 always goes through, because it also compares the
    // stock with the opening balance.
    if (!GetModified() && !FRoot->GetModified() && !GetInUse() && FromIndex >= 1)
        return;
    const int range = GetRange();
    RunInUpdate([&] {
        TKvorItem *balance = nullptr;
        int start = std::max(FromIndex, 1);
        if (FromIndex <= 0) {
            // Without the opening balance the stock check is left out; the
            // costing itself does not need it.
            if (!GetIsNewInvestPrj())
                balance = dynamic_cast<TKvorItem *>(SearchObject(104, 0, 2110));
            // A negative start is brought to 0. The costing loop then includes period 0, while
            // `start` stays at 1 for the steps that work on planned periods only.
            FromIndex = 0;
            start = 1;
        }
        // Read before the loop evaluates the root, so the work before and after the costing is
        // decided by the same state.
        const bool changed = FRoot->GetModified() || GetInUse();
        // No norm link is made or freed while the family is evaluated: each
        // product's links are indexed once for all the periods.
        const TNormLinkIndexScope links;
        // After a typed figure a row's sums of its norms are taken again
        // where no output, norm or price they were worked out from changed.
        const TKeptNormSumsScope sums(TTypedFigureEvaluation::Running());
        if (changed)
            CalcNDSExps(start, range);
        // After a typed figure the products whose costing reads nothing that
        // changed keep their figures.
        struct TFromEdit {
            // Takes the costing mark off when the block is left, also when an evaluation throws,
            // so that a later full evaluation does not skip products. `Total` is null when the
            // products row is of another class, and then nothing is marked.
            TTotalGainItem *Total;
            ~TFromEdit()
            {
                if (Total)
                    Total->SetCostingFromEdit(false);
            }
        } fromEdit{dynamic_cast<TTotalGainItem *>(FGain)};
        // The shortcut is allowed only for a typed figure and a start from period 1 on; an
        // evaluation that includes period 0 costs every product again.
        if (fromEdit.Total)
            fromEdit.Total->SetCostingFromEdit(FromIndex >= 1 && TTypedFigureEvaluation::Running());
        // Costing runs period by period to the end of the range: stocks and
        // work in progress carry forward.
        for (int t = FromIndex; t <= range; ++t) {
            // Within a period the semi-finished products come first, then the payroll total, then
            // the root, and only then the cost price. Payroll and cost price are left out for
            // period 0, and a family that only takes input is evaluated without costing.
            FGain->SemiFinishedProductEvaluate(t);
            if (t > 0 && FSalaryTotal)
                FSalaryTotal->Evaluate(t, t);
            FRoot->Evaluate(t, t);
            if (!GetOnlyInput() && t > 0)
                FRoot->CalcCostPrice(t, t);
            if (FMatResource && FMatResource->GetCount() > 5)
                FMatResource->Evaluate(t, t);
        }
        // Recorded after the last period, so that an evaluation broken off by an exception does
        // not pass for a complete one when the next typed figure asks what has changed.
        if (fromEdit.Total)
            fromEdit.Total->RecordCostedInputs();
        if (changed) {
            // The payroll's cost price and the charges are taken over the whole range once the
            // period loop is done, and only if there was something to recalculate at the start.
            if (auto *salary = dynamic_cast<TExpensesItem *>(FSalaryTotal))
                salary->CalcCostPrice(start, range);
            if (FSalaryTax)
                FSalaryTax->Evaluate(start, range);
        }
        // When the mineral tax row is still marked as modified after the costing, the root is
        // summed again so that its total takes the tax in.
        if (GetEntType() == etPRODUCTION)
            if (TKvorItem *mineral = FindItemWord(kIndirectGroup, 41); mineral && mineral->GetModified())
                FRoot->Evaluate(start, range);
        // Comes after the last evaluation of the root, because this row is made from the products
        // row and the root.
        FProductProfit->Evaluate(start, range);
        // Cleared only when all figures are done: an exception on the way leaves the family
        // modified, and the next call works it out again.
        SetModified(false);
        if (balance)
            CheckMaterialStock(balance);
        CheckOutputWithoutCosts();
    });
}

void TCostPriceFamily::CheckMaterialStock(TKvorItem *Balance)
{
    if (FMatResource)
        CheckMaterialStockAgainstBalance(this, Balance, FMatResource, FMatResource->GetGroupNo(),
                                         FMatResource->GetIdentNo());
}

void CheckMaterialStockAgainstBalance(TFamily *Family, TKvorItem *Balance, TKvorItem *Stock, qint16 GroupNo,
                                      qint16 IdentNo)
{
    // Both messages are cleared before the comparison, so a corrected figure removes the old
    // message even when no new one follows.
    Family->ClearErrorsWithCode(-1, -1, kMsgStockAboveBalance, 0, 0);
    Family->ClearErrorsWithCode(-1, -1, kMsgStockDiffers, 0, 0);
    const double scale = Family->GetScaleValue();
    // Both amounts are compared as the message shows them, so a difference the user could not see
    // raises nothing. With a scale of 1000, 1500000.20 and 1500000.40 both become 1500.000 and
    // count as equal.
    const Currency b = DisplayedRounded(ItemData(Balance, 0, 0), scale);
    const Currency m = DisplayedRounded(ItemData(Stock, 0, 37), scale);
    if (b == m)
        return;
    const QString currency = Family->GetCurrencyName().toLower();
    // Equal amounts have already returned, so the test separates a stock below the balance from
    // one above it. A stock of 80 against a balance of 100 gives the message that they differ, and
    // 120 against 100 the one that the stock exceeds the balance. The amounts follow the order of
    // the text, stock first.
    Family->AddErrorDescription(b >= m ? kMsgStockDiffers : kMsgStockAboveBalance, 0, GroupNo, IdentNo,
                                {m, currency, b, currency});
}

void TCostPriceFamily::CheckOutputWithoutCosts()
{
    const int range = GetRange();
    // The whole range is cleared first, since the period that carried the earlier message may now
    // have costs.
    ClearErrorsWithCode(-1, -1, kMsgOutputWithoutCosts, 1, range);
    TPeriodList periods;
    for (int t = 1; t <= range; ++t) {
        // A period is reported when its cost price is zero and at least one child of the products
        // row has a positive quantity. The search stops at the first such child.
        if (!FRoot->GetSValue(t).IsZero())
            continue;
        bool output = false;
        for (int i = 0; i < FGain->GetCount() && !output; ++i)
            output = ItemData(FGain->GetItems(i), t, kKindQuantity) > Currency();
        // Periods count from 1 and dates from 0, so period 1 takes the date with index 0.
        if (output)
            periods.AddDate(t, GetDate(t - 1));
    }
    if (periods.Count() == 0)
        return;
    QString text;
    DoErrorDateText(&periods, GetTimeType(), text);
    // One message covers all the periods found and is filed under the first of them: with output
    // but no costs in periods 2 and 3, a single error stands at period 2 and its text names both.
    AddErrorDescription(kMsgOutputWithoutCosts, periods.GetDateItems(0)->Num, FRoot->GetGroupNo(),
                        FRoot->GetIdentNo(), {text});
}

void TCostPriceFamily::CloneItems(TFamily *Dest)
{
    TPlanBaseExpensesFamily::CloneItems(Dest);
    // Applies only when an agricultural plan with ECXN is copied to one without it. Row 40 of the
    // copy then loses flag 32 and its figures from period 1 on; period 0 is kept.
    if (GetEntType() != etAGRO || !GetAgroWithECXN() || !Dest || Dest->GetAgroWithECXN())
        return;
    if (TKvorItem *row = Dest->FindItemWord(kIndirectGroup, 40)) {
        row->SetFlags(32, false);
        row->ClearAllData(1, Dest->GetRange());
    }
}

// ---- TCostPriceFamily: files of older forms -------------------------------------------------------------------

TKvorItem *TCostPriceFamily::ReplaceItemClass(TKvorItem *Item, const QString &AClassName)
{
    // The new row takes its parameters from the old one and then its place in the family. Callers
    // have to go on with the returned row and not with the one they passed in.
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    Item->AskParam(&record);
    TKvorItem *made = CreateRow(AClassName, record);
    ReplaceRowWith(this, Item, made);
    return made;
}

void TCostPriceFamily::ReplaceLegacyClasses(int Version)
{
    // Walked from the end because replacing a row changes the list while it is being read.
    for (int i = GetCount() - 1; i >= 0; --i) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!row)
            continue;
        const qint16 group = row->GetGroupNo(), ident = row->GetIdentNo(), parent = row->GetParentIdentNo();
        QString replacement;
        // Before version 16 the material groups 1 to 5 and the rows under them did not carry flag
        // 4096, which `GetVarCostsSum` tests. The class chosen here for rows under group 5 can
        // still be overridden below.
        if (Version < 16 && group == kDirectGroup) {
            if ((parent >= 1 && parent <= 5) || (ident >= 1 && ident <= 5))
                row->SetFlags(4096, true);
            if (parent == 5)
                replacement = u"TMatResourcesItem"_s;
        }
        // Direct rows are converted further only for versions up to 8, in two forms: from 5 to 8
        // the salary and other variable costs, below 5 the materials. In version 7 a row with
        // ident 300 and parent 0 becomes `TVarExpenseItem`; in version 4 a row with ident 3
        // becomes `TSumMatExpensesItem`.
        if (Version > 8 || group != kDirectGroup) {
            if (Version < 11 && group == kIndirectGroup && parent == 35)
                replacement = u"TExpensesTaxItem"_s;
            else if (Version < 33 && group == kIndirectGroup && ident == 12)
                replacement = u"TDepreciationItem"_s;
        } else if (Version >= 5) {
            if (ident == kSalaryIdent || ident == 51)
                replacement = u"TSumVarExpenseItem"_s;
            else if ((parent == 0 || parent == kSalaryIdent || parent == 51) && ident > 255)
                replacement = u"TVarExpenseItem"_s;
        } else if (ident >= 1 && ident <= 5) {
            replacement = u"TSumMatExpensesItem"_s;
        } else if (parent >= 1 && parent <= 5) {
            replacement = u"TMatResourcesItem"_s;
        }
        // A row that already has the wanted class is left alone, so it keeps its identity and its
        // data.
        if (replacement.isEmpty() || replacement == QLatin1StringView(row->ClassName()))
            continue;
        TKvorItem *made = ReplaceItemClass(row, replacement);
        // A converted group row must be marked `meINTOTAL`; its parameters are read back and
        // applied again with only that field changed.
        if (auto *sum = dynamic_cast<TSumVarExpenseItem *>(made); sum && sum->GetInTotal() != meINTOTAL) {
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            sum->AskParam(&record);
            record.ItemInTotal = meINTOTAL;
            sum->CreateParam(&record);
        }
    }
}

void TCostPriceFamily::LoadTailFromStream(TStream &Stream)
{
    // The inherited step goes first, so the rows it adds or marks are in the list when the classes
    // are replaced.
    TPlanBaseExpensesFamily::LoadTailFromStream(Stream);
    UpgradeFromVersion(ReadingFormatVersion());
}

void TCostPriceFamily::UpgradeFromVersion(int Version)
{
    const int version = Version;
    // Version 33 needs its depreciation row remade whatever its class; for earlier versions
    // `ReplaceLegacyClasses` does it, and only when the class differs.
    if (version == 33) {
        TKvorItem *depreciation = TEcoFamily::FindItemWord(kIndirectGroup, 12);
        KVOR_ASSERT(depreciation != nullptr, "TCostPriceFamily.LoadTailFromStream");
        ReplaceItemClass(depreciation, u"TDepreciationItem"_s);
    }
    if (version != kCurrentStreamFormatVersion)
        RunInUpdate([&] { ReplaceLegacyClasses(version); });
    // Done after the class replacement, so the rows made here in their current classes are not
    // visited by it. Rows 20 and 21 of the indirect group are dropped in the same step.
    if (version < 11) {
        CreateRow(u"TExpensesTaxItem"_s, EcoRecord(4, 40, u"НДС, относимый на себестоимость"_s,
                                                {efSUB, efTAX, efNONDS, efNOIDX}, 4, 35, GetCount() - 3));
        if (GetEntType() == etPRODUCTION)
            CreateRow(u"TSumMineralTaxItem"_s,
                      EcoRecord(4, 41, u"Налог на добычу полезных ископаемых"_s,
                             {efSUB, efNOEDIT, efDELETED, efONLYCOST, efTAX, efNONDS}, 4, 35, GetCount() - 3));
        for (qint16 ident : {qint16(20), qint16(21)})
            if (TKvorItem *row = TEcoFamily::FindItemWord(kIndirectGroup, ident))
                delete row;
    }
}

void MakeTemplateRows(TFamily *Family, std::initializer_list<TTemplateRow> Rows)
{
    for (const TTemplateRow &r : Rows) {
        // The qualified search looks past the overrides, which could answer with a row from
        // outside the list or even create one. A row that exists is left as it is, so a second
        // call does not make it again.
        if (Family->TFamily::FindItemWord(r.Group, r.Ident))
            continue;
        TKvorObject *made = Family->CreateNewKvorObject(QString::fromUtf16(r.ClassName));
        auto *row = dynamic_cast<TKvorItem *>(made);
        if (!row) {
            // An object of the wrong class is freed before the exception leaves, since nothing
            // else here keeps a pointer to it.
            delete made;
            throw EAssertionFailed(u"Assertion failure (MakeTemplateRows %1)"_s.arg(QString::fromUtf16(r.ClassName)));
        }
        TEcoItemCreateStruct record =
            EcoRecord(r.Group, r.Ident, QString::fromUtf16(r.Name), r.Flags, r.ParentGroup, r.ParentIdent, r.Order);
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    }
}

void LinkPayrollChargesRows(TFamily *Family)
{
    // Each charges row reads the contributions of its salary row in the same family.
    for (auto [charges, salary] : {std::pair{kPayrollChargesIdent, kSalaryIdent}, std::pair{qint16(9), qint16(33)}}) {
        const qint16 group = charges == kPayrollChargesIdent ? kDirectGroup : kIndirectGroup;
        TKvorItem *row = Family->TFamily::FindItemWord(group, charges);
        // Both rows of a pair must be present, otherwise the charges row keeps its import as it
        // was. For the second pair, row 9 of the indirect group is pointed at row 33 of the same
        // group.
        if (!row || !Family->TFamily::FindItemWord(group, salary))
            continue;
        row->SetImportFamily(0);
        row->SetImportGroupNo(group);
        row->SetImportIdentNo(salary);
    }
}

void FillCostPriceFamilyRows(TFamily *Family)
{
    auto *costs = dynamic_cast<TCostPriceFamily *>(Family);
    // Only a cost price family without a root is filled; any other family, or one that already has
    // its tree, is left untouched.
    if (!costs || costs->TEcoFamily::FindItemWord(6, 0))
        return;
    // The variable costs stay the root's first child: the allocation of
    // indirect costs by direct costs reads them there.
    MakeTemplateRows(
        costs,
        {
            {u"TCostPriceItem", 6, 0, u"Себестоимость продукции", {efTOTAL, efNODELETE, efNOEDIT}, 0, 0, 0},
            {u"TExpensesItem", kDirectGroup, 0, u"Прямые (переменные) затраты", {efSUBTOTAL, efNODELETE, efNOEDIT}, 6, 0,
             1},
            {u"TCostItem", kDirectGroup, kSalaryIdent, u"Оплата труда производственного персонала",
             {efSUBSUBTOTAL, efNODELETE, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, kDirectGroup, 0, 20},
            // The insurance contributions charged on the production staff's
            // wages: the salary row's contributions (kind 56) in each period.
            {u"TExpensesItem", kDirectGroup, kPayrollChargesIdent, u"Отчисления на социальные нужды",
             {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS, efINSURANCETAX}, kDirectGroup, 0, 21},
            {u"TExpensesItem", kIndirectGroup, 0, u"Косвенные (постоянные) затраты", {efSUBTOTAL, efNODELETE, efNOEDIT}, 6,
             0, 2},
            {u"TCostItem", kIndirectGroup, 33, u"ФЗП АУП и вспомогательных рабочих",
             {efSUBSUBTOTAL, efNODELETE, efSALARY, efNONDS, efNOSUM, efHASNATDATA}, kIndirectGroup, 0, 1},
            // The same for the managing and auxiliary staff.
            {u"TExpensesItem", kIndirectGroup, 9, u"Отчисления на социальные нужды",
             {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS, efINSURANCETAX}, kIndirectGroup, 0, 2},
            // What the fixed assets write off, filled by the fixed-assets family.
            {u"TDepreciationItem", kIndirectGroup, 12, u"Амортизационные отчисления",
             {efSUB, efNOEDIT, efNODELETE, efONLYCOST, efNONDS}, kIndirectGroup, 0, 4},
            {u"TExpensesItem", kIndirectGroup, 32, u"Коммерческие расходы", {efSUBSUBTOTAL, efNODELETE, efONLYCOST, efNOIDX},
             kIndirectGroup, 0, 8},
            // The taxes charged to costs: the taxes section places its rows here.
            {u"TExpensesItem", kIndirectGroup, 35, u"Налоги в составе себестоимости",
             {efSUBSUBTOTAL, efNOEDIT, efNODELETE, efONLYCOST, efNONDS}, kIndirectGroup, 0, 9},
            // The model of the tax rows the family adds itself (property and land tax).
            {u"TExpensesTaxItem", kIndirectGroup, 15, u"Прочие налоги и сборы", {efSUB, efONLYCOST, efTAX, efNONDS},
             kIndirectGroup, 35, 12},
            // The standard groups of materials, which linking puts under the
            // material costs (2, 91): the materials window adds the user's
            // resources beside or under its current row, so it needs them.
            {u"TSumMatExpensesItem", kDirectGroup, 1, u"Сырье и материалы", {efSUBSUBTOTAL, efMATRES, efHASNATDATA},
             kDirectGroup, 0, 2},
            {u"TSumMatExpensesItem", kDirectGroup, 3, u"Покупные и компл. изд-я",
             {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, kDirectGroup, 0, 4},
            {u"TSumMatExpensesItem", kDirectGroup, 4, u"Топливо", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, kDirectGroup,
             0, 5},
            {u"TSumMatExpensesItem", kDirectGroup, 5, u"Энергия", {efSUBSUBTOTAL, efMATRES, efHASNATDATA}, kDirectGroup,
             0, 6},
        });
    // The rows are used without a test because the table above has just made sure they exist;
    // taking one of these idents out of the table would leave a null pointer here.
    for (qint16 ident : {1, 3, 4, 5})
        costs->TEcoFamily::FindItemWord(kDirectGroup, ident)->SetInTotal(meINTOTAL);
    // Comes last, since it links only rows that are already in the family.
    LinkPayrollChargesRows(costs);
}
