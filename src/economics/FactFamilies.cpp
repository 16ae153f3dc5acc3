/*
 * Keeps the tree of reported costs of a variant: it creates the rows, links them to one another
 * and to other families, evaluates them, joins them into a union and brings rows of older files up
 * to date. The base family holds the tree under row 6/0 and a few computed rows outside its item
 * list; the derived family adds the rate that reconciles computed costs with the reported cost of
 * sales. A file is upgraded by its version while it loads, then `Parse` links the rows, and
 * `Evaluate` relies on those links. Both families skip evaluation when nothing is modified or in
 * use, and clear the modified mark at the end. The salary, payroll and main profit totals list
 * rows that belong elsewhere, so loops over children compare `GetParent()` to tell own rows from
 * listed ones.
 */
#include "economics/FactFamilies.h"

#include "core/Exceptions.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"
#include "economics/FactVarExpenses.h"
#include "economics/GainItems.h"
#include "economics/OneDataItems.h"
#include "economics/PlanExpensesFamilies.h"
#include "economics/ProductItems.h"
#include "core/StringResources.h"
#include "core/TextHelpers.h"
#include "statements/PeriodLists.h"

#include <cmath>

#include <functional>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TFactExpensesFamily, TEcoFamily)
KVOR_DEFINE_OBJECT_CLASS(TFactEcoFamily, TFactExpensesFamily)

namespace {

constexpr quint16 kInfoHasUserRows = 663;

// A message runs on through the strings numbered after its code, as 14311 does up to 14314. A new
// code must therefore stay out of the runs already taken in the table below.
constexpr int kMsgRateMismatch = 14311;
constexpr int kMsgRateMismatchMP = 14316;
constexpr int kMsgStockWithoutBalance = 14161;
constexpr int kMsgStockWithoutBalanceMP = 14165;
constexpr int kMsgMaterialsOverStocksMP = 14131;
constexpr int kMsgMaterialsOverStocks = 14141;

// The constant exists so that the strings are registered during static initialisation. The
// placeholders of a message and the values given in `CheckWithBalance` must agree in number and
// order: 14141 with 14142 takes seven, a date and then three pairs of amount and currency.
const bool kFactFamiliesTexts = RegisterStringResources({
    {14311, u"В %s соотношение себестоимостей произведенной и реализованной продукции"_s},
    {14312, u" не соответствуют данным по производству и реализации продукции"_s},
    {14313, u" (см. \"Отчет (форма №2)\", \"Затраты на производство\","_s},
    {14314, u" \"Производство и реализация продукции\")."_s},
    {14316, u"В %s величина прямых затрат на реализованную продукцию не соответствует"_s},
    {14317, u" данным Отчета (форма №2)"_s},
    {14161, u"На начало %s для продукции %s имеются остатки на складе,"_s},
    {14162, u" хотя стоимость запасов продукции по балансу равна нулю"_s},
    {14163, u" (см. \"Баланс (форма №1)\", \"Производство и реализация продукции\")."_s},
    {14165, u"На начало %s для продукции %s имеются остатки на складе,"_s},
    {14166, u" хотя стоимость запасов по балансу равна нулю"_s},
    {14167, u" (см. \"Баланс (форма №1)\", \"Производство и реализация продукции\")."_s},
    {14131, u"Сумма остатков материальных ресурсов на %s (%.3n %s) превышает значение"_s},
    {14132, u" по строке «Запасы» баланса (см. \"Баланс (форма №1)\", \"Материальные ресурсы\")."_s},
    {14141, u"Сумма остатков материальных ресурсов на %s (%.3n %s) превышает их стоимость"_s},
    {14142, u" по балансу (%.3n %s) на %.3n %s (см. \"Баланс (форма №1)\", \"Материальные ресурсы\")."_s},
});

// A money value in the display scale, rounded to fixed point.
Currency ScaledDown(Currency Value, double Scale)
{
    // A scale of zero leaves the value as it is instead of dividing by it.
    return Scale != 0 ? Value / Scale : Value;
}

// Turns a missing row into an assertion failure that carries Place, so that linking stops at the
// spot that needs the row instead of going on with a null pointer.
TKvorItem *Required(TKvorItem *Row, const char *Place)
{
    if (!Row)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return Row;
}

// Whether the subtree of Row holds a user row; salary subtrees are skipped
// unless Salary is set.
bool HasUserRow(TKvorItem *Row, bool Salary)
{
    // The search goes depth first and stops at the first hit. A child whose parent is another row
    // is merely listed here and is passed over, so it counts for its own place in the tree.
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child || child->GetParent() != Row || (!Salary && child->EcoFlagSet(efSALARY)))
            continue;
        // Idents up to 255 belong to standard rows, so 256 is the first one that counts as a user
        // row.
        if (child->GetIdentNo() > 255 || HasUserRow(child, Salary))
            return true;
    }
    return false;
}

// Whether every leaf below Row is already in the join list.
bool ChildrenInJoinList(TKvorItem *Row, std::vector<TTwoItemStruct> *List)
{
    // A row without children of its own gives true, which is why the caller tests `GetCount()`
    // before it relies on the answer.
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child || child->GetParent() != Row)
            continue;
        // `SearchInList` needs somewhere to put the pair it finds; only whether it found one
        // matters here.
        qint16 g = 0, id = 0;
        // A child that has rows is judged by its own leaves and need not be in the list itself.
        if (child->GetCount() > 0 ? !ChildrenInJoinList(child, List)
                                  : !SearchInList(List, child->GetGroupNo(), child->GetIdentNo(), g, id))
            return false;
    }
    return true;
}

} // namespace

// ---- construction ------------------------------------------------------------------------------

TFactExpensesFamily::TFactExpensesFamily(TKvorHostObject *AOwner) : TEcoFamily(AOwner)
{
    FIdentNo = kFactCostsFamily;
    FPriority = 101;
    CreateStandardItems();
}

TFactExpensesFamily::~TFactExpensesFamily()
{
    // The sales result of the profit family sums the root: it forgets it while
    // the variant can still be searched, so a section freed before the profit
    // family leaves nothing behind there.
    try {
        // `FRootItem` is set by linking, so a family that was never linked skips the search.
        if (FRootItem && Owner())
            if (auto *sales = dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1)))
                sales->RemoveFromList(FRootItem);
    } catch (const Exception &) {
        // A variant that cannot be searched any more holds nothing to forget.
    }
    // The main profit only refers to its rows, one of another family. (The
    // profit family, which lists the root too, evaluates and goes first.)
    while (FMainProfit && FMainProfit->GetCount() > 0)
        FMainProfit->RemoveFromList(FMainProfit->GetItems(FMainProfit->GetCount() - 1));
    // The list was emptied above, from its end so that the index stays valid, and the total is
    // released without still referring to the gain row or the root.
    FMainProfit.reset();
    FDifference.reset();
    FReportCost.reset();
    // The salary total and payroll charges only list rows that have places of
    // their own in the tree: those leave the lists before the family frees them.
    for (TKvorItem *total : {FSalaryTotal, FSalaryTax})
        for (int i = total ? total->GetCount() - 1 : -1; i >= 0; --i)
            if (auto *row = dynamic_cast<TKvorItem *>(total->GetItems(i)); row && row->GetParent() != total)
                total->RemoveFromList(row);
}

// Tells the two kinds of variant that cost their products. The answer decides whether a difference
// row is made, which class the payroll charges row gets and which kinds of value `GetDirectCosts`
// adds up.
bool TFactExpensesFamily::CostingKind()
{
    const TCalcType kind = GetEntType();
    return kind == etPRODUCTION || kind == etAGRO;
}

void TFactExpensesFamily::CreateStandardItems()
{
    // Prepares a row that the family owns through a pointer of its own. Taking it out of the item
    // list keeps it out of the loops over `GetItems`, such as those that join or upgrade rows, and
    // leaves the `unique_ptr` as its owner.
    const auto outside = [&](auto *Row, TEcoItemCreateStruct Record) {
        KVOR_ASSERT(Row != nullptr, "TFactExpensesFamily.CreateStandardItems");
        RemoveItemFromList(Row);
        Row->CreateParam(static_cast<TKvorCreateStruct *>(&Record));
    };
    TEcoItemCreateStruct cost = EcoRecord(0, 4, u"Полная себестоимость по отчету"_s, {efNOEDIT, efNODELETE});
    // The import fields name the row the value comes from by family, group and ident. The group
    // depends on the project type: 111 for `ptFactMP`, otherwise 11.
    cost.ItemImportFamily = 109;
    cost.ItemImportGroupNo = GetProjectType() == ptFactMP ? 111 : 11;
    cost.ItemImportIdentNo = 200;
    FReportCost = std::make_unique<TFactImportItem>(this);
    outside(FReportCost.get(), cost);
    // Production and agricultural variants get no difference row, so `FDifference` stays null
    // there and its users have to test it.
    if (!CostingKind()) {
        TEcoItemCreateStruct difference = EcoRecord(0, 6, u"Разница"_s, {efNOEDIT, efNODELETE});
        // The import reference is to the root 6/0 of this same family, which makes the difference
        // depend on the root having been evaluated first.
        difference.ItemImportFamily = kFactCostsFamily;
        difference.ItemImportGroupNo = 6;
        difference.ItemImportIdentNo = 0;
        FDifference = std::make_unique<TFactDifferenceItem>(this);
        outside(FDifference.get(), difference);
    }
    // The row is created empty; `InitRootItem` gives it the gain row and the root, which can be
    // found only when the variant is linked.
    FMainProfit = std::make_unique<TOneDataEcoItem>(this);
    outside(FMainProfit.get(),
            EcoRecord(0, 100, u"Абсолютное изменение прибыли от основной деятельности"_s, {efTOTAL, efONLYCOST}));
}

// ---- linking --------------------------------------------------------------------------------------

void TFactExpensesFamily::InitRootItem()
{
    // Links the standard rows and creates those that are lacking. Existing rows are looked up
    // first and list entries are tested before they are added, so linking again neither duplicates
    // a row nor counts it twice.
    FRootItem = dynamic_cast<TCustomEcoItem *>(TreeRow(6, 0));
    KVOR_ASSERT(FRootItem != nullptr, "TFactExpensesFamily.InitRootItem");

    FSalaryTotal = TreeRow(6, 2);
    if (!FSalaryTotal)
        FSalaryTotal = CreateRow(u"TFactExpensesItem"_s,
                                 EcoRecord(6, 2, u"Затраты на оплату труда"_s,
                                           {efSUBTOTAL, efSALARY, efNOSUM, efHASNATDATA}));
    // Both salary rows are mandatory. The total merely lists them while they keep their parents in
    // groups 2 and 4, and for that reason the destructor has to take them out of the list again.
    TKvorItem *salary = Required(TreeRow(kDirectGroup, kSalaryIdent), "TFactExpensesFamily.InitStandardItems");
    TKvorItem *overhead = Required(TreeRow(kIndirectGroup, 33), "TFactExpensesFamily.InitStandardItems");
    for (TKvorItem *row : {salary, overhead})
        if (FSalaryTotal->IndexOf(row) < 0)
            FSalaryTotal->Add(row);
    // The project follows the direct salary row in whether the amount is entered as a whole.
    if (TKvorObject *project = GetProject())
        project->SetInTotal(salary->GetInTotal());
    FSalaryTotal->Init(nullptr);

    FSalaryTax = TreeRow(6, 9);
    // The class depends on the kind of variant, and `UpgradeAgroRows` makes the matching change
    // for agricultural files that still hold the other class.
    if (!FSalaryTax)
        FSalaryTax = CreateRow(CostingKind() ? u"TEcoItem"_s : u"TFactOneDataCostItem"_s,
                               EcoRecord(6, 9, u"Начисления на ФОТ"_s, {efSUBTOTAL, efONLYCOST, efTAX}));
    // Unlike the salary rows, these two may be absent; the total then lists whichever of them
    // exists.
    for (auto [group, ident] : {std::pair{qint16(2), qint16(27)}, std::pair{qint16(4), qint16(9)}})
        if (TKvorItem *row = TreeRow(group, ident); row && FSalaryTax->IndexOf(row) < 0)
            FSalaryTax->Add(row);
    FSalaryTax->Init(nullptr);

    // Row 47 stands for the pair: when it is absent, both 46 and 47 are created. They go under row
    // 4/35, which the derived family makes in `CreateMissingRows` before it calls this method.
    if (!TreeRow(kIndirectGroup, 47))
        for (auto [ident, name, order] : {std::tuple{qint16(46), u"Налог на имущество"_s, 10},
                                          std::tuple{qint16(47), u"Земельный налог"_s, 11}}) {
            TEcoItemCreateStruct record = EcoRecord(4, ident, name, {efNODELETE, efONLYCOST, efTAX, efNONDS}, 4, 35,
                                                    order);
            record.ItemInTotal = veNONE;
            TKvorItem *row = CreateLikeStdItem(&record);
            KVOR_ASSERT(row != nullptr, "TFactExpensesFamily.InitRootItem");
            // Both taxes start out excluded. `SetTaxInMainCost` clears the mark when the project
            // takes the tax into the main cost.
            row->SetEcoFlags(TEcoFlags{efDELETED}, true);
        }

    KVOR_ASSERT(FReportCost != nullptr, "TFactExpensesFamily.InitRootItem");
    FReportCost->Init(nullptr);
    // The full cost by report is the cost of sales of the reported income
    // statement; it is taken first whenever the family evaluates.
    FReportCost->SetOnEvaluate(DoEvaluateImport);
    if (FDifference)
        FDifference->Init(nullptr);

    auto *gain = dynamic_cast<TKvorItem *>(GetGainItem());
    KVOR_ASSERT(gain != nullptr, "TFactExpensesFamily.InitRootItem");
    // The list is emptied and filled anew, so that after any number of links it holds the gain row
    // followed by the root.
    while (FMainProfit->GetCount() > 0)
        FMainProfit->RemoveFromList(FMainProfit->GetItems(FMainProfit->GetCount() - 1));
    FMainProfit->Add(gain);
    FMainProfit->Add(FRootItem);
    FMainProfit->Init(nullptr);

    // Row 4/22 becomes a user row and gives up its standard ident. The upgrade of files before
    // version 14 copies this row under its old ident and so has to run earlier. On a second link
    // no row 22 is found and nothing happens.
    if (TKvorItem *transport = TreeRow(kIndirectGroup, 22))
        transport->SetIdentNo(GetNextUserIdent(kIndirectGroup));
}

void TFactExpensesFamily::Parse()
{
    // The root and the totals are linked before the inherited parse, and both steps form one
    // update.
    RunInUpdate([&] {
        InitRootItem();
        TEcoFamily::Parse();
    });
    const TCalcType kind = GetEntType();
    // Outside production, trade and agriculture the materials group 2/1 takes ident 91, unless a
    // row 91 is there already.
    if (kind != etPRODUCTION && kind != etTRADE && kind != etAGRO && !TreeRow(kDirectGroup, 91))
        if (TKvorItem *materials = TreeRow(kDirectGroup, 1)) {
            materials->SetIdentNo(91);
            // The children store their parent's ident beside the pointer to it. Without this step
            // they would still name ident 1, which no longer belongs to their group.
            for (int i = 0; i < materials->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(materials->GetItems(i)); child && child->GetParent() == materials)
                    child->SetParentIdentNo(91);
        }
    // The profit family sums the root, except in trade. The test with `IndexOf` keeps it from
    // being counted twice, and the destructor takes the entry out again.
    if (kind != etTRADE)
        if (auto *profit = dynamic_cast<TKvorItem *>(SearchObject(kFactProfitFamily, 128, 1));
            profit && FRootItem && profit->IndexOf(FRootItem) < 0)
            profit->Add(FRootItem);
}

// ---- evaluation ----------------------------------------------------------------------------------

void TFactExpensesFamily::Evaluate(int FromIndex, int ToIndex)
{
    // A family in use is recalculated even when nothing marked it as modified.
    if (GetInUse())
        SetModified(true);
    if (!GetModified())
        return;
    // A start of 0 means the first period and an end of -1 means the start period alone: (0, -1)
    // gives 1 to 1, (3, -1) gives 3 to 3.
    const int from = FromIndex == 0 ? 1 : FromIndex;
    const int to = ToIndex == -1 ? from : ToIndex;
    KVOR_ASSERT(FRootItem != nullptr, "TFactExpensesFamily.Evaluate");
    RunInUpdate([&] {
        FReportCost->Evaluate(from, to);
        // The root and the two totals are skipped together when the root is unchanged and the
        // family is not in use. The rows after them are evaluated regardless, since the report
        // cost may have changed on its own.
        if (FRootItem->GetModified() || GetInUse())
            for (TKvorItem *row : {static_cast<TKvorItem *>(FRootItem), FSalaryTotal, FSalaryTax})
                if (row)
                    row->Evaluate(from, to);
        if (FDifference)
            FDifference->Evaluate(from, to);
        // In a service variant the gain row works out the cost of what was sold once the cost rows
        // are ready, and before the main profit, which lists that gain row, is evaluated.
        if (GetEntType() == etSERVICE && !GetOnlyInput()) {
            auto *gain = dynamic_cast<TGainItem *>(GetGainItem());
            KVOR_ASSERT(gain != nullptr, "TFactExpensesFamily.Evaluate");
            gain->CalcCostRealize(from, to);
        }
        FMainProfit->Evaluate(from, to);
    });
    // Clearing the mark also clears it on the child rows, through `DoSetModified`.
    SetModified(false);
}

void TFactExpensesFamily::Reorder(int &Index)
{
    // A template is saved before it is ever linked.
    if (!FRootItem)
        FRootItem = dynamic_cast<TCustomEcoItem *>(TreeRow(6, 0));
    KVOR_ASSERT(FRootItem != nullptr, "TFactExpensesFamily.Reorder");
    FRootItem->Reorder(Index);
}

// ---- questions --------------------------------------------------------------------------------

TKvorItem *TFactExpensesFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // Group 0 is an address for rows that stand outside the tree, plus a second address for the
    // salary total 6/2. Ident 4/49 leads to row 4/9, or to nothing in trade. A special row that
    // does not exist, such as the difference in a production variant, falls through to the
    // ordinary search.
    TKvorItem *special = nullptr;
    if (AGroupNo == 0)
        switch (AIdentNo) {
        case 2: special = FSalaryTotal; break;
        case 4: special = FReportCost.get(); break;
        case 6: special = FDifference.get(); break;
        case 100: special = FMainProfit.get(); break;
        default: break;
        }
    else if (AGroupNo == kIndirectGroup && AIdentNo == 49)
        return GetEntType() == etTRADE ? nullptr : TEcoFamily::FindItemWord(kIndirectGroup, 9);
    return special ? special : TEcoFamily::FindItemWord(AGroupNo, AIdentNo);
}

quint16 TFactExpensesFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code != kInfoHasUserRows)
        return TEcoFamily::GetInfo(Dst, Code, I, J);
    TKvorItem *row = FindItemWord(qint16(I), qint16(J));
    // An unknown row is answered with 0 and the destination is left untouched; otherwise the code
    // itself is returned as the sign of success.
    if (!row)
        return 0;
    // Salary subtrees count only when the question is about the salary total itself, addressed as
    // 0/2 or as 6/2. For other rows, user rows below a salary row are ignored.
    const bool salary = I == 0 ? J == 2 : (I == 6 && J == 2);
    Dst.Ref<bool>("TFactExpensesFamily.GetInfo") = HasUserRow(row, salary);
    return Code;
}

int TFactExpensesFamily::DoGetRowCount()
{
    // No rows are reported while the family is loading, when the tree is not yet linked.
    return GetLoading() ? 0 : GetCount();
}

TKvorObject *TFactExpensesFamily::DoGetCostPriceItem()
{
    return FRootItem;
}

TKvorObject *TFactExpensesFamily::DoGetSumCostItem()
{
    return FRootItem;
}

void TFactExpensesFamily::DoSetModified(bool Value)
{
    // Only clearing is passed down to the rows. Setting the mark leaves theirs alone, so
    // `Evaluate` can still tell from the root whether the tree changed.
    TEcoFamily::DoSetModified(Value);
    if (!Value)
        SetChildrenModified(false);
}

TFamilyNumbers TFactExpensesFamily::GetWatchedFamilies()
{
    TFamilyNumbers numbers;
    numbers.Include(quint8(kFactGainFamily));
    numbers.Include(quint8(105));
    return numbers;
}

void TFactExpensesFamily::SetTaxInMainCost(qint16 AIdent, bool Current, bool Value)
{
    TKvorItem *row = TreeRow(kIndirectGroup, AIdent);
    // Nothing happens unless the setting really changes, so a tax already in use keeps its values
    // and the family is not recalculated.
    if (Current == Value || !row)
        return;
    // An excluded tax is hidden and also emptied, so its old amounts cannot stay in the totals,
    // and it starts from empty fields when it is taken in again.
    row->SetEcoFlags(TEcoFlags{efDELETED}, !Value);
    if (!Value)
        row->ClearFields();
    SetModified(true);
}

void TFactExpensesFamily::SetPropertyTaxInMainCost(bool Value)
{
    // The current setting is read from the project, so this has to be called before the project
    // takes the new value; afterwards the two would be equal and the row would not change. Without
    // a project the tax counts as excluded.
    TKvorObject *project = GetProject();
    SetTaxInMainCost(46, project && project->GetPropertyTaxInMainCost(), Value);
}

void TFactExpensesFamily::SetLandTaxInMainCost(bool Value)
{
    TKvorObject *project = GetProject();
    SetTaxInMainCost(47, project && project->GetLandTaxInMainCost(), Value);
}

// ---- union join --------------------------------------------------------------------------------

bool TFactExpensesFamily::CanJoinData(TKvorObject *P, bool Exactly)
{
    // Variants of other kinds are accepted without a look at the rows.
    const TCalcType kind = GetEntType();
    if (kind != etPRODUCTION && kind != etSERVICE && kind != etAGRO)
        return true;
    KVOR_ASSERT(P != nullptr, "TFactExpensesFamily.CanJoinData");
    TKvorItem *direct = TreeRow(kDirectGroup, 0);
    for (int i = 0; direct && i < direct->GetCount(); ++i) {
        // Only the groups 7 and 51 of direct costs are compared, and only when they are in use and
        // hold rows. The first group that does not fit is named in the warning and ends the test.
        auto *group = dynamic_cast<TKvorItem *>(direct->GetItems(i));
        if (!group || group->GetParent() != direct || (group->GetIdentNo() != 7 && group->GetIdentNo() != 51) ||
            group->GetDeleted() || group->GetCount() == 0)
            continue;
        if (!group->CanJoinData(P, Exactly)) {
            ShowWarningFmt(u"Невозможно перенести данные в выбранный вариант из-за несоответствия способов "
                           u"занесения затрат для статей группы \"%s\"."_s,
                           {group->GetName()});
            return false;
        }
    }
    return true;
}

void TFactExpensesFamily::JoinTo(TJoinStruct *P)
{
    KVOR_ASSERT(P != nullptr, "TFamily.JoinTo");
    auto *dest = dynamic_cast<TFamily *>(P->Dest);
    if (!dest || dest->KvorClassType() != KvorClassType())
        throw EDataObjError(u"Не совпадают типы семейства источника и приемника"_s);
    // The structure arrives as its base type, so the tag in `Field1` is tested before the cast.
    // The join list is required too, because rows find their counterparts through it.
    const auto *join = P->Field1 == TFactCostsJoinStruct::kTag ? static_cast<const TFactCostsJoinStruct *>(P) : nullptr;
    KVOR_ASSERT(join != nullptr && join->JoinList != nullptr, "DoJoinItemTo");
    // Parents before children: a user group of the union exists before its rows look for it.
    const std::function<void(TKvorItem *)> visit = [&](TKvorItem *Row) {
        DoJoinItemTo(Row, *join);
        for (int i = 0; i < Row->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)); child && child->GetParent() == Row)
                visit(child);
    };
    // The walk starts at rows without a parent and goes down through real children only. A row
    // that a total merely lists is therefore visited once, at its own place.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i)); row && !row->GetParent())
            visit(row);
}

// Finds or creates the counterpart of one source row in the destination family and then hands the
// values over. Standard rows are matched by the same group and ident; user rows and rows of
// material groups go through the join list.
void TFactExpensesFamily::DoJoinItemTo(TKvorItem *Row, const TFactCostsJoinStruct &P)
{
    auto *eco = dynamic_cast<TCustomEcoItem *>(Row);
    // Rows that get their values from others are left out: totals with ident 0, standard rows that
    // have children, and intermediate subtotals. Deleted rows and rows outside the tree of group 6
    // are left out as well.
    if (!eco || Row->GetIdentNo() == 0 || !eco->BelongsTo(6) || (Row->IsSystemItem() && Row->GetCount() > 0) ||
        Row->EcoFlagSet(efSUBSUBTOTAL) || Row->GetDeleted())
        return;
    // `Dest` is changed below from the family to a single row, so the work is done on a copy. The
    // join list behind the pointer is still shared, and pairs added here are seen by rows visited
    // later.
    TFactCostsJoinStruct copy = P;
    auto *dest = dynamic_cast<TFamily *>(copy.Dest);
    KVOR_ASSERT(dest != nullptr, "DoJoinItemTo");
    std::vector<TTwoItemStruct> *list = copy.JoinList;
    const qint16 group = Row->GetGroupNo();
    const qint16 parentIdent = Row->GetParentIdentNo();
    // Rows below parents 1 to 7 or 91 in direct costs are matched through the list even if they
    // are standard rows, because an equal ident does not settle which row of the union they belong
    // to.
    const bool materialRow = group == kDirectGroup && ((parentIdent >= 1 && parentIdent <= 7) || parentIdent == 91);
    qint16 dstGroup = group, dstIdent = Row->GetIdentNo();
    if (!Row->IsSystemItem() || materialRow) {
        const bool found = SearchInList(list, group, Row->GetIdentNo(), dstGroup, dstIdent);
        // A group needs no work once it has a counterpart, or once each leaf below it has one,
        // since the leaves carry the values.
        if (Row->GetCount() > 0 && (found || ChildrenInJoinList(Row, list)))
            return;
        if (!found) {
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            Row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            // The new row keeps the parameters of its source but takes the next free user ident of
            // the destination. Keeping the source ident could clash with a row that came from
            // another variant.
            record.ItemIdentNo = dest->GetNextUserIdent(group);
            TKvorObject *made = dest->CreateNewKvorObject(QString::fromLatin1(Row->ClassName()));
            // An object of the wrong type is deleted before the exception, as nothing else would
            // release it.
            auto *added = dynamic_cast<TKvorItem *>(made);
            if (!added) {
                delete made;
                throw EAssertionFailed(u"Assertion failure (DoJoinItemTo)"_s);
            }
            added->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            if (Row->EcoFlagSet(efMATRES) && Row->GetUnitCode() > 0)
                added->SetUnitCode(Row->GetUnitCode());
            TKvorItem *parent = Row->GetParent();
            TKvorItem *destParent = nullptr;
            if (!parent || parent->IsSystemItem()) {
                // A standard parent has the same group and ident in both families, so it is looked
                // up directly.
                destParent = dest->FindItemWord(record.ItemParentGroupNo, record.ItemParentIdentNo);
                if (!destParent)
                    return;
                // The destination group may have been hidden while it was empty; now that it
                // receives a row it has to show.
                destParent->SetEcoFlags(TEcoFlags{efDELETED}, false);
            } else {
                qint16 pg = 0, pi = 0;
                // A user parent was visited before its rows and its pair is in the list by now. If
                // user group 2/300 became 2/256, its row 2/301 finds the pair (2, 256) and goes
                // there. A parent without a pair is replaced by the group above it.
                destParent = SearchInList(list, parent->GetGroupNo(), parent->GetIdentNo(), pg, pi)
                                 ? dest->FindItemWord(pg, pi)
                                 : dest->FindItemWord(parent->GetParentGroupNo(), parent->GetParentIdentNo());
                KVOR_ASSERT(destParent != nullptr, "DoJoinItemTo");
            }
            // The stored parent key and the parent pointer are set together, because the key is
            // what a saved row is linked by.
            added->SetParentGroupNo(destParent->GetGroupNo());
            added->SetParentIdentNo(destParent->GetIdentNo());
            added->SetParent(destParent);
            dstGroup = added->GetGroupNo();
            dstIdent = added->GetIdentNo();
            // Only a group is recorded, so that its own rows can find it as their new parent.
            if (Row->GetCount() > 0)
                list->push_back({group, Row->GetIdentNo(), dstGroup, dstIdent});
        }
    }
    // The pair found or created above is resolved once more through `FindItemWord`, which also
    // covers standard rows that kept their ident. Without a destination row the values are not
    // copied.
    copy.Dest = dest->FindItemWord(dstGroup, dstIdent);
    if (copy.Dest)
        Row->JoinTo(&copy);
}

// ---- files of older forms ------------------------------------------------------------------------

TKvorItem *TFactExpensesFamily::ReplaceRow(TKvorItem *Row, const QString &AClassName, const TEcoItemCreateStruct &Record)
{
    // The values are copied while both rows exist, then the new row takes the old one's position
    // and the old one is deleted. Pointers to Row are invalid afterwards, and Record has to be
    // filled from it before the call.
    TKvorItem *made = CreateRow(AClassName, Record);
    const bool material = Record.ItemEcoFlags.Contains(efMATRES);
    made->RunInUpdate([&] {
        for (int t = 1; t <= GetRange(); ++t) {
            const Currency s = ItemData(Row, t, kKindS);
            made->SetData(s, t, kKindS);
            // A material row gets the same sum in kind 4 as well, so both kinds start out equal.
            // Other kinds of value are not carried over.
            if (material)
                made->SetData(s, t, 4);
        }
    });
    Move(IndexOf(made), IndexOf(Row));
    delete Row;
    return made;
}

void TFactExpensesFamily::UpgradeAgroRows()
{
    RunInUpdate([&] {
        // The walk goes from the end so that replacing a row does not shift those still to be
        // visited.
        for (int i = GetCount() - 1; i >= 0; --i) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
            if (!row)
                continue;
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            // The keys are taken from the record before it is changed, and the tests below see the
            // row as it was stored.
            const qint16 group = record.ItemGroupNo, ident = record.ItemIdentNo, parent = record.ItemParentIdentNo;
            QString target;
            // The old materials group becomes the overall group 91. This frees ident 1 for the
            // first of the groups created after the loop.
            if (group == kDirectGroup && (ident == 1 || ident == 91)) {
                target = u"TFactSumMatExpensesItem"_s;
                record.ItemIdentNo = 91;
                record.ItemEcoFlags = TEcoFlags{efSUBTOTAL, efNOEDIT, efNODELETE, efMATRES};
            } else if (group == kDirectGroup && (parent == 1 || parent == 91)) {
                target = u"TFactMaterialExpensesItem"_s;
                // Former materials all go under ident 1, since the old file does not say which of
                // the five new groups they belong to.
                record.ItemParentIdentNo = 1;
                record.ItemEcoFlags = TEcoFlags{efMATRES, efHASNATDATA};
            } else if (group == kDirectGroup && (ident == 7 || ident == 51)) {
                target = u"TFactSumVarExpenseItem"_s;
            } else if (group == kDirectGroup && (parent == 7 || parent == 51)) {
                target = u"TFactVarExpenseItem"_s;
            } else if (QLatin1StringView(row->ClassName()) == QLatin1StringView("TFactOneDataCostItem")) {
                target = u"TEcoItem"_s;
            }
            if (!target.isEmpty())
                ReplaceRow(row, target, record);
        }
    });
    static const QString kNames[] = {u"Сырье и материалы"_s, u"Прочие материальные затраты"_s,
                                     u"Покупные и компл. изд-я"_s, u"Топливо"_s, u"Энергия"_s};
    // The five material groups are created under row 91 only after the loop, when the old row 1
    // has been renumbered. Group 1 holds the old materials and stays visible; groups 2 to 5 are
    // empty and start hidden.
    for (qint16 ident = 1; ident <= 5; ++ident) {
        TEcoItemCreateStruct record = EcoRecord(2, ident, kNames[ident - 1], {efSUBSUBTOTAL, efMATRES, efHASNATDATA},
                                                2, 91, ident + 1);
        record.ItemInTotal = meINTOTAL;
        TKvorItem *row = CreateRow(u"TFactSumMatExpensesItem"_s, record);
        if (ident > 1)
            row->SetEcoFlags(TEcoFlags{efDELETED}, true);
    }
}

void TFactExpensesFamily::LoadTailFromStream(TStream &Stream)
{
    // The inherited part is read first, so the upgrade works on rows that are complete.
    TEcoFamily::LoadTailFromStream(Stream);
    UpgradeFromVersion(ReadingFormatVersion());
}

void TFactExpensesFamily::UpgradeFromVersion(int Version)
{
    const int version = Version;
    if (version < 14) {
        // The new tax row takes class, parent, flags and order from row 22 and differs in ident
        // and name. A file this old without row 22 cannot be upgraded and fails here.
        TKvorItem *model = Required(TreeRow(kIndirectGroup, 22), "TFactExpensesFamily.LoadTailFromStream");
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        model->AskParam(static_cast<TKvorCreateStruct *>(&record));
        record.ItemIdentNo = 25;
        record.ItemName = u"Транспортный налог"_s;
        CreateRow(QString::fromLatin1(model->ClassName()), record);
    }
    if (GetEntType() == etAGRO && version < 31)
        UpgradeAgroRows();
}

// ---- TFactEcoFamily ---------------------------------------------------------------------------

TFactEcoFamily::TFactEcoFamily(TKvorHostObject *AOwner) : TFactExpensesFamily(AOwner)
{
    // The rate row is made here and not in `CreateStandardItems` because it belongs to this class
    // alone. Like the other computed rows it leaves the item list, and `FindItemWord` answers for
    // it under 0/7.
    FCostToCost = std::make_unique<TFactCostToCostItem>(this);
    KVOR_ASSERT(FCostToCost != nullptr, "TFactEcoFamily.CreateStandardItems");
    RemoveItemFromList(FCostToCost.get());
    TEcoItemCreateStruct record = EcoRecord(0, 7, u"Коэффициент пересчета"_s, {efNOEDIT, efNODELETE});
    FCostToCost->CreateParam(static_cast<TKvorCreateStruct *>(&record));
}

TFactEcoFamily::~TFactEcoFamily()
{
    // The rate row goes before the base destructor runs, while the rows it may refer to still
    // exist.
    FCostToCost.reset();
}

void TFactEcoFamily::UpgradeLinkedRows(int Version)
{
    // Going from the end, a deletion does not shift the rows still to be visited.
    if (Version <= 6)
        for (int i = GetCount() - 1; i >= 0; --i)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
                row && row->GetGroupNo() == 64 && row->GetIdentNo() > 1)
                delete row;
    // Files up to version 6 go through both steps, versions 7 to 11 only through the rest.
    if (Version > 11)
        return;
    // The rows of groups above 63 move to the profit family, which is required only if there is
    // such a row.
    auto *profit = dynamic_cast<TFamily *>(SearchObject(kFactProfitFamily, 0, 0));
    for (int i = GetCount() - 1; i >= 0; --i) {
        auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
        if (!row || row->GetGroupNo() <= 63)
            continue;
        KVOR_ASSERT(profit != nullptr, "TFactEcoFamily.InitStandardItems");
        // The row enters its new list before it leaves the old one and changes owner last, so it
        // is in a list throughout.
        profit->Add(row);
        RemoveItemFromList(row);
        row->SetOwner(profit);
    }
    // The old standard rows of group 4 that are still used become user rows.
    TKvorItem *first = TreeRow(kIndirectGroup, 20);
    // The order decides which user ident a row gets, since each takes the next free one: 20 comes
    // first, then 21, then 19. Rows that were marked as deleted are removed instead.
    for (qint16 ident : {20, 21, 19}) {
        TKvorItem *row = TreeRow(kIndirectGroup, ident);
        if (ident == 21 && first && !row)
            throw EAssertionFailed(u"Assertion failure"_s);
        if (!row)
            continue;
        if (row->GetDeleted())
            delete row;
        else
            row->SetIdentNo(GetNextUserIdent(0));
    }
}

void TFactEcoFamily::CreateMissingRows()
{
    constexpr const char *kPlace = "TFactEcoFamily.InitStandardItems";
    // Each block first tests for its row, so a variant that has it already is left alone. Row 33
    // has to exist before the base class links the salary total, which requires it.
    if (!TreeRow(kIndirectGroup, 33)) {
        CreateRow(u"TEcoItem"_s, EcoRecord(4, 33, u"ФЗП АУП и вспомогательных рабочих"_s,
                                          {efNODELETE, efSALARY, efNOSUM, efHASNATDATA}, 4, 0, 1));
        for (qint16 ident : {8, 29})
            Required(TreeRow(kIndirectGroup, ident), kPlace)->SetParentIdentNo(33);
    }
    // The group starts hidden and empty, and shares the order of the direct salary row.
    if (!TreeRow(kDirectGroup, 2))
        CreateRow(u"TFactSumMatExpensesItem"_s,
                  EcoRecord(2, 2, u"Прочие материальные затраты"_s, {efSUBSUBTOTAL, efDELETED, efHASNATDATA}, 2, 0,
                            Required(TreeRow(kDirectGroup, kSalaryIdent), kPlace)->GetOrder()));
    // User rows that stood directly below direct costs are gathered under the new group. It is
    // created hidden and shown only if at least one row moved into it, so no empty group appears.
    if (!TreeRow(kDirectGroup, 51)) {
        TKvorItem *other = CreateRow(u"TFactSumVarExpenseItem"_s,
                                     EcoRecord(2, 51, u"Прочие переменные затраты"_s,
                                               {efSUBSUBTOTAL, efDELETED, efONLYCOST}, 2, 0));
        bool moved = false;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
                row && row->GetGroupNo() == kDirectGroup && row->IsUserItem() &&
                (row->GetParentIdentNo() == 0 || row->GetParentIdentNo() == 51)) {
                row->SetParentIdentNo(51);
                moved = true;
            }
        if (moved)
            other->SetEcoFlags(TEcoFlags{efDELETED}, false);
        // The group is placed after the payroll charges, ten order steps on.
        other->SetOrder(Required(TreeRow(kDirectGroup, kPayrollChargesIdent), kPlace)->GetOrder() + 10);
    }
    // Each entry gives the ident and name of a new total, the row whose place it takes and further
    // rows to gather under it. Row 32 thus takes the order of row 14 and holds 14, 11, 31 and 30,
    // while row 35 takes over row 25.
    for (auto [ident, name, model, children] :
         {std::tuple{qint16(32), u"Коммерческие расходы"_s, qint16(14), std::vector<qint16>{11, 31, 30}},
          std::tuple{qint16(35), u"Налоги в составе себестоимости"_s, qint16(25), std::vector<qint16>{}}}) {
        if (TreeRow(kIndirectGroup, ident))
            continue;
        TKvorItem *total = CreateRow(u"TEcoItem"_s, EcoRecord(4, ident, name,
                                                              {efNOEDIT, efNODELETE, efONLYCOST, efNOIDX}, 4, 0));
        if (TKvorItem *row = TreeRow(kIndirectGroup, model)) {
            row->SetParentIdentNo(ident);
            total->SetOrder(row->GetOrder());
        }
        for (qint16 child : children)
            if (TKvorItem *row = TreeRow(kIndirectGroup, child)) {
                row->SetParentIdentNo(ident);
                row->SetEcoFlags(TEcoFlags{efONLYCOST}, true);
            }
    }
}

void TFactEcoFamily::LinkMatResource()
{
    // Runs after the base class has linked the tree, because it sets parent pointers directly
    // instead of stored idents. The result is kept in `FMatResource`, which later look-ups and the
    // balance check use.
    TKvorItem *direct = Required(TreeRow(kDirectGroup, 0), "TFactEcoFamily.InitStandardItems");
    FMatResource = TreeRow(kDirectGroup, 91);
    if (FMatResource) {
        FMatResource->SetOrder(2);
        return;
    }
    TEcoItemCreateStruct record = EcoRecord(2, 91, u"Затраты на материальные ресурсы"_s,
                                            {efSUBTOTAL, efNODELETE, efMATRES}, 2, 0);
    record.ItemInTotal = veNONE;
    FMatResource = CreateRow(u"TFactSumMatExpensesItem"_s, record);
    FMatResource->SetParent(direct);
    // The overall group is moved to the front of direct costs.
    direct->Move(direct->IndexOf(FMatResource), 0);
    // The groups are attached in the order in which they are to be listed, which puts the other
    // materials, ident 2, last.
    for (qint16 ident : {1, 3, 4, 5, 2})
        Required(TreeRow(kDirectGroup, ident), "Assertion failure")->SetParent(FMatResource);
}

void TFactEcoFamily::InitRootItem()
{
    // The order matters: old rows are moved out or renumbered first, then lacking ones are
    // created, and only then does the base class link the totals, which need rows such as 4/33 and
    // 4/35. The materials group and the rate follow when the root is known.
    UpgradeLinkedRows(ReadingFormatVersion());
    CreateMissingRows();
    TFactExpensesFamily::InitRootItem();
    LinkMatResource();
    KVOR_ASSERT(FCostToCost != nullptr, "TFactEcoFamily.InitStandardItems");
    FCostToCost->Init(nullptr);
    if (TKvorItem *row = TreeRow(kIndirectGroup, 23))
        row->SetEcoFlags(TEcoFlags{efONLYCOST, efNOANL}, true);
    if (TKvorItem *row = TreeRow(64, 4))
        row->SetEcoFlags(TEcoFlags{efNOANL}, true);
    // The payment rows of group 2 become user rows, in ident order.
    std::vector<TKvorItem *> payments;
    // The rows are collected before any is renumbered, so the search by ident is not disturbed by
    // idents given out meanwhile.
    for (qint16 ident = 61; ident <= 67; ++ident)
        if (TKvorItem *row = TreeRow(kDirectGroup, ident))
            payments.push_back(row);
    // The next free ident is asked for once and then counted up: with rows 61, 63 and 67 and a
    // free ident of 260 they become 260, 261 and 262.
    qint16 next = payments.empty() ? 0 : GetNextUserIdent(kDirectGroup);
    for (TKvorItem *row : payments)
        row->SetIdentNo(next++);
}

TKvorItem *TFactEcoFamily::FindItemWord(qint16 AGroupNo, qint16 AIdentNo)
{
    // The remembered row answers for 2/91 without a search.
    if (AGroupNo == kDirectGroup && AIdentNo == 91 && FMatResource)
        return FMatResource;
    if (AGroupNo == 0 && AIdentNo == 7 && FCostToCost)
        return FCostToCost.get();
    return TFactExpensesFamily::FindItemWord(AGroupNo, AIdentNo);
}

TFamilyNumbers TFactEcoFamily::GetWatchedFamilies()
{
    // The set is built anew, not added to the inherited one. It includes 104, the family
    // `CheckWithBalance` reads its balance lines from.
    TFamilyNumbers numbers;
    for (quint8 n : {quint8(kFactGainFamily), quint8(104), quint8(105)})
        numbers.Include(n);
    return numbers;
}

Currency TFactEcoFamily::GetDirectCosts(int T, bool Reported)
{
    TKvorItem *direct = Required(TreeRow(kDirectGroup, 0), "TFactEcoFamily.GetInfo");
    // Variants that cost products use the kinds of value meant for products, the others the plain
    // ones; Reported picks the variety for reports in either case.
    const int kind = CostingKind() ? (Reported ? kKindSRForProducts : kKindSForProducts)
                                   : (Reported ? kKindSRounded : kKindS);
    Currency sum;
    for (int i = 0; i < direct->GetCount(); ++i) {
        // Rows entered as a whole count as indirect costs and are left out, except material rows,
        // which are direct however they are entered. A salary row entered as a whole is thus
        // skipped, while a materials group entered as a whole is added.
        auto *row = dynamic_cast<TKvorItem *>(direct->GetItems(i));
        if (!row || row->GetParent() != direct || row->GetDeleted() ||
            (!row->EcoFlagSet(efMATRES) && row->GetInTotal() == meINTOTAL))
            continue;
        // The reported kinds rest on cost prices, so these are calculated for the period before
        // the value is read. Among reported rows only the intermediate groups are asked to do so.
        if (Reported) {
            if (auto *plan = dynamic_cast<TExpensesItem *>(row))
                plan->CalcCostPrice(T, T);
            else if (auto *fact = dynamic_cast<TFactExpensesItem *>(row); fact && fact->EcoFlagSet(efSUBSUBTOTAL))
                fact->CalcCostPrice(T, T);
        }
        sum += ItemData(row, T, kind);
    }
    return sum;
}

quint16 TFactEcoFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case eco::kInfoCostToCostRate:
        KVOR_ASSERT(FCostToCost != nullptr, "TFactEcoFamily.GetInfo");
        Dst.Ref<double>("TFactEcoFamily.GetInfo") = FCostToCost->GetRate(I);
        return Code;
    case eco::kInfoDirectCosts:
        // The sum is passed as its raw fixed-point number, so the receiver has to supply a
        // `qint64`, not a `Currency`. J selects the reported figure when it equals
        // `kKindSRounded`.
        Dst.Ref<qint64>("TFactEcoFamily.GetInfo") = GetDirectCosts(I, J == kKindSRounded).Raw();
        return Code;
    default:
        return TFactExpensesFamily::GetInfo(Dst, Code, I, J);
    }
}

void TFactEcoFamily::Evaluate(int FromIndex, int ToIndex)
{
    if (GetInUse())
        SetModified(true);
    if (!GetModified())
        return;
    // A start below 1 becomes 1, and an end of -1 means the start period alone. The root is still
    // given the original start.
    const int from = std::max(FromIndex, 1);
    const int to = ToIndex == -1 ? from : ToIndex;
    auto *gain = dynamic_cast<TCustomProductItem *>(GetGainItem());
    KVOR_ASSERT(FRootItem != nullptr && gain != nullptr, "TFactEcoFamily.Evaluate");
    RunInUpdate([&] {
        // Errors of these periods are removed first, because the check at the end adds them again
        // where they still apply.
        ClearErrorsIn(-1, -1, from, to);
        FReportCost->Evaluate(from, to);
        // The state is noted before the root is evaluated, since evaluation may clear its modified
        // mark and the totals would then be skipped.
        const bool changed = FRootItem->GetModified() || GetInUse();
        FRootItem->Evaluate(FromIndex, to);
        if (changed)
            for (TKvorItem *row : {FSalaryTotal, FSalaryTax})
                if (row)
                    row->Evaluate(from, to);
        if (!GetOnlyInput()) {
            gain->CalcIndirectRate(from, to);
            auto *root = dynamic_cast<TCustomExpensesItem *>(FRootItem);
            const bool someProducts = GetIndirectCostByProduct() == icpSomeProducts;
            for (int t = from; t <= to; ++t) {
                // With indirect costs shared over some products only, the root prepares its rates
                // for the period before the product costs of that period are calculated.
                if (someProducts && root)
                    root->CalcIndirectRate(t, t);
                gain->CalcCostProduct(t);
            }
            // The rate needs the direct costs of what was sold, and the full cost of sales needs
            // the rate, so the three calls keep this order. With 1000 by report, 600 direct and
            // 200 indirect the rate is (1000 - 600) / 200 = 2, and 600 + 2 * 200 gives 1000 again.
            gain->CalcDirectCostRealize(from, to);
            FCostToCost->Evaluate(from, to);
            gain->CalcCostRealize(from, to);
        }
        FMainProfit->Evaluate(from, to);
        // Warnings are cleared up to the last period and not just to `to`, because the check below
        // looks at the stocks of later periods too.
        ClearWarningsIn(-1, -1, from, GetRange());
        CheckWithBalance(from, to);
    });
    SetModified(false);
}

void TFactEcoFamily::CheckWithBalance(int From, int To)
{
    const bool mp = GetProjectType() == ptFactMP;
    const qint16 group = GetBalanceGroupNo();
    const int range = GetRange();
    // The line of product stocks depends on the form of the balance: 2140 from April 2000 on and
    // 2150 before, or 2100 for `ptFactMP`. The date of the last evaluated period decides for the
    // whole pass.
    const qint16 stockLine = mp ? 2100 : (GetDate(To) >= EncodeDate(2000, 4, 1) ? 2140 : 2150);
    // A balance sheet without a line (a catalogue that lacks it, a file
    // edited by hand) leaves out the check that reads it, not the others.
    auto *stocks = dynamic_cast<TKvorItem *>(SearchObject(104, group, stockLine));
    // For `ptFactMP` materials and products are compared with one and the same line.
    auto *materials = mp ? stocks : dynamic_cast<TKvorItem *>(SearchObject(104, 0, 2110));
    const double scale = GetScaleValue();
    const TTimeType timeType = GetTimeType();
    const auto title = [&](int DateIndex, qint16 Case) {
        QString text;
        GetPeriodTitle(timeType, true, Case, text, GetDate(DateIndex));
        return text;
    };
    TKvorItem *indirect = TreeRow(kIndirectGroup, 0);
    // The material stock just before the first period is the starting point for telling whether
    // the stock has changed.
    Currency prev = FMatResource ? ScaledDown(ItemData(FMatResource, From - 1, 37), scale) : Currency();
    const TDateTime firstChecked = EncodeDate(1996, 7, 1);
    for (int t = From; t <= range; ++t) {
        if (GetDate(t) <= firstChecked)
            continue;
        if (t <= To) {
            // The rate is compared after rounding to four decimals, so 0.00004 counts as 0. A
            // negative rate means the direct costs reach or exceed the report; a zero rate is an
            // error only when there are indirect costs to be scaled.
            const qint64 rate = std::llround(FCostToCost->GetRate(t) * 10000.0);
            if (rate < 0 || (rate == 0 && ItemData(indirect, t, kKindS) > Currency()))
                AddErrorDescription(mp ? kMsgRateMismatchMP : kMsgRateMismatch, t, 0, 0, {title(t - 1, 1)});
        }
        // The last period gets the rate check alone. The checks below speak of the start of the
        // period that follows t, and there is none after the last.
        if (t == range)
            break;
        // A balance of zero contradicts any product with a quantity left. The products are
        // collected so that a period yields one warning with all their names.
        if (stocks && ItemData(stocks, t, kKindS).IsZero()) {
            QStringList names;
            TKvorItem *gain = dynamic_cast<TKvorItem *>(GetGainItem());
            for (int i = 0; gain && i < gain->GetCount(); ++i)
                if (auto *product = dynamic_cast<TKvorItem *>(gain->GetItems(i));
                    product && product->GetParent() == gain && ItemData(product, t, kKindQ) > Currency())
                    names << u"\"%1\""_s.arg(product->GetName());
            if (!names.isEmpty())
                AddWarningDescription(mp ? kMsgStockWithoutBalanceMP : kMsgStockWithoutBalance, t, 0, 0,
                                      {title(t, 2), names.join(u", "_s)});
        }
        const Currency mat = FMatResource ? ScaledDown(ItemData(FMatResource, t, 37), scale) : Currency();
        const Currency bal = materials ? ScaledDown(ItemData(materials, t, kKindS), scale) : Currency();
        // Differences of up to 10 raw units pass as rounding. A stock equal to the previous one is
        // not reported again: against a balance of 100, stocks of 120, 120 and 130 after a stock
        // of 90 give warnings for the first and the third.
        if (materials && (mat - bal).Raw() > 10 && mat != prev) {
            const QString currency = GetCurrencyName().toLower();
            const QString date = KvorDateToStr(GetDate(t));
            if (mp)
                AddWarningDescription(kMsgMaterialsOverStocksMP, t, 0, 0, {date, mat, currency});
            else
                AddWarningDescription(kMsgMaterialsOverStocks, t, 0, 0,
                                      {date, mat, currency, bal, currency, mat - bal, currency});
        }
        prev = mat;
    }
}

QString TFactEcoFamily::OldRowClass(TKvorItem *Row)
{
    // Gives the class a row of an old file should have, judged by its keys, or an empty string if
    // it keeps its class. Rows below a material group are tested before the groups themselves.
    const qint16 group = Row->GetGroupNo(), ident = Row->GetIdentNo(), parent = Row->GetParentIdentNo();
    if (group == kDirectGroup && parent >= 1 && parent <= 5)
        return u"TFactMaterialExpensesItem"_s;
    if (group == kDirectGroup && ident >= 1 && ident <= 5)
        return u"TFactSumMatExpensesItem"_s;
    if (group == 1 && ident >= 256)
        return u"TFactProductItem"_s;
    // These are rows directly below direct costs that are none of the standard ones: 2/61 with
    // parent 0 counts as a variable expense, while 2/6 and 2/27 do not.
    const bool otherVariable = parent == 0 && !(ident >= 0 && ident <= 7) && ident != 27 && ident != 51;
    if (group == kDirectGroup && (parent == 7 || parent == 51 || otherVariable))
        return u"TFactVarExpenseItem"_s;
    if (group == kDirectGroup && (ident == 7 || ident == 51))
        return u"TFactSumVarExpenseItem"_s;
    return QString();
}

void TFactEcoFamily::UpgradeFromVersion(int Version)
{
    // The base class goes first, so the loop below already sees the rows it added or replaced.
    TFactExpensesFamily::UpgradeFromVersion(Version);
    if (Version == kCurrentStreamFormatVersion)
        return;
    RunInUpdate([&] {
        for (int i = GetCount() - 1; i >= 0; --i) {
            auto *row = dynamic_cast<TKvorItem *>(GetItems(i));
            if (!row)
                continue;
            const qint16 group = row->GetGroupNo(), ident = row->GetIdentNo(), parent = row->GetParentIdentNo();
            // The flag is set on the old row before its parameters are read, so that a replacement
            // made below inherits it.
            if (Version < 16 && group == kDirectGroup &&
                ((parent >= 1 && parent <= 5) || (ident >= 1 && ident <= 5)))
                row->SetEcoFlags(TEcoFlags{efMATRES}, true);
            QString target;
            if (Version < 10 && group == 1) {
                // Standard rows of group 1 other than its head are dropped. The head becomes the
                // revenue row below 128/1, and products that stood under row 2 move directly below
                // the head.
                if (ident != 0 && ident < 256) {
                    delete row;
                    continue;
                }
                if (ident == 0) {
                    row->SetName(u"Выручка от реализации"_s);
                    row->SetParentGroupNo(128);
                    row->SetParentIdentNo(1);
                    row->SetOrder(1);
                    target = u"TFactGainItem"_s;
                } else if (parent == 2) {
                    row->SetParentIdentNo(0);
                }
            }
            // The class chosen for the revenue row takes precedence over the one derived from the
            // keys.
            if (target.isEmpty() && Version < 9)
                target = OldRowClass(row);
            if (target.isEmpty() || QLatin1StringView(row->ClassName()) == target)
                continue;
            // The parameters are read after the changes above, so the new row receives the new
            // name, parent, order and flags.
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            row->AskParam(static_cast<TKvorCreateStruct *>(&record));
            TKvorItem *made = CreateRow(target, record);
            ReplaceRowWith(this, row, made);
            // A group of variable expenses made this way has to be entered as a whole. The same
            // record is applied a second time with just that setting changed.
            if (auto *sum = dynamic_cast<TFactSumVarExpenseItem *>(made); sum && sum->GetInTotal() != meINTOTAL) {
                record.ItemInTotal = meINTOTAL;
                sum->CreateParam(static_cast<TKvorCreateStruct *>(&record));
            }
        }
    });
}
