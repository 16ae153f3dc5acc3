#include "economics/PlanProductItems.h"

#include "core/ClassCasts.h"
#include "core/Families.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/PlanProductCommon.h"

#include <QScopeGuard>

#include <algorithm>
#include <bit>
#include <unordered_set>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TTotalGainItem, TCustomProductItem)

// ---- TTotalGainItem -------------------------------------------------------------------------------------

namespace {

// The plan product leaves below Row, depth first.
void CollectLeaves(TKvorItem *Row, std::vector<TPlanProductItem *> &Leaves)
{
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i));
        if (!child)
            continue;
        if (child->GetCount() > 0)
            CollectLeaves(child, Leaves);
        else if (auto *leaf = dynamic_cast<TPlanProductItem *>(child))
            Leaves.push_back(leaf);
    }
}

} // namespace

int TTotalGainItem::GetDefaultFieldsCount()
{
    const qint32 version = ReadingFormatVersion();
    if (version > 0 && version < 4)
        return 7;
    if (version > 0 && version < 25)
        return 13;
    if (version > 0 && version < 30)
        return 16;
    return DefaultFieldsCount();
}

bool TTotalGainItem::StoreField(int F, int I, Currency Value, int From)
{
    if (I < From || I > GetRange() || MatrixValue(I, F) == Value)
        return false;
    StoreMatrixValue(I, F, Value);
    return true;
}

std::vector<TPlanProductItem *> TTotalGainItem::CostingOrder()
{
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    std::vector<TPlanProductItem *> order;
    // Suppliers first: a semi-finished product is placed once every
    // semi-finished product it consumes is placed; those that consume none
    // come first, so two tiers keep their usual order. Products in a circle
    // are placed last in tree order (their group keeps its cost).
    std::vector<TPlanProductItem *> pending;
    for (TPlanProductItem *leaf : leaves)
        if (leaf->GetIsSemiFinishedProduct())
            pending.push_back(leaf);
    const auto placed = [&](TKvorItem *Item) { return std::find(order.begin(), order.end(), Item) != order.end(); };
    while (!pending.empty()) {
        bool progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            bool ready = true;
            planproducts::ForEachLink((*it)->HalfStuffList(), [&](TDependentItem *link) {
                auto *supplier = dynamic_cast<TPlanProductItem *>(link->OwnerItem());
                if (supplier && supplier->GetIsSemiFinishedProduct() && supplier != *it && !placed(supplier))
                    ready = false;
            });
            if (ready) {
                order.push_back(*it);
                it = pending.erase(it);
                progress = true;
            } else {
                ++it;
            }
        }
        if (!progress) {
            order.insert(order.end(), pending.begin(), pending.end());
            break;
        }
    }
    return order;
}

namespace {

// The matrix fields a costing writes: the cost of production, the stock's
// value and the unit cost of a semi-finished product.
bool IsCostingOutput(int F)
{
    return F == 5 || F == TCustomProductItem::kQSField || F == TPlanProductItem::fSemiUnitCost;
}

} // namespace

void TTotalGainItem::SetCostingFromEdit(bool Value)
{
    FCostingFromEdit = Value;
    FToRecord.clear();
}

TTotalGainItem::TCostedPeriod &TTotalGainItem::CostedPeriod(TPlanProductItem *Product, int I)
{
    TCostedPeriods &periods = FCosted[Product];
    if (periods.size() <= size_t(I))
        periods.resize(size_t(GetRange()) + 1);
    return periods[size_t(I)];
}

namespace {

// What the costing of products reads of the settings of the cost rows and
// of the products' total, and which figures of each cost row it reads:
// worked out once a costing pass (no setting of a row changes while a pass
// runs) for the total that asked last, and at each question outside a pass.
struct TSharedCostingRows {
    struct TRow {
        TKvorItem *Row = nullptr;
        bool Material = false; // a material row: its figure 157 counts too
        bool Whole = false;    // an indirect cost or a row without norms: its sums count
        bool InTotal = false;  // counted in total: its first period's sum counts
        bool ByNorms = false;  // costing reads its price and pay through its norms alone
    };
    const TKvorItem *Total = nullptr;
    quint64 Pass = 0;
    quint64 Settings = 0;
    bool HasCosts = false;
    std::vector<TRow> Rows;
};

const TSharedCostingRows &SharedCostingRowsOf(TTotalGainItem *Total, TKvorObject *Project, TFamily *Family)
{
    thread_local TSharedCostingRows rows;
    const quint64 pass = CostingPass();
    if (pass != 0 && rows.Pass == pass && rows.Total == Total)
        return rows;
    rows.Total = Total;
    rows.Pass = pass;
    rows.Rows.clear();
    quint64 h = 0x243F6A8885A308D3ull;
    MixCostingHash(h, quint64(Family ? Family->GetCostSharing() : icmNONE));
    MixCostingHash(h, quint64(Total->GetIndirectCostByProduct()));
    MixCostingHash(h, quint64(Project && Project->GetNZPCalculation()));
    TFamily *costs = nullptr;
    thread_local TClassCast<TFamily> asFamily;
    if (auto *project = dynamic_cast<TKvorHostObject *>(Project))
        for (int f = 0; f < project->GetCount() && !costs; ++f)
            if (auto *family = asFamily(project->GetItems(f));
                family && family->GetIdentNo() == kPlanExpensesFamily)
                costs = family;
    rows.HasCosts = costs != nullptr;
    thread_local TClassCast<TKvorItem> asRow;
    thread_local TClassCast<TExpensesItem> asExpense;
    for (int k = 0; costs && k < costs->GetCount(); ++k) {
        auto *row = asRow(costs->GetItems(k));
        if (!row)
            continue;
        MixCostingHash(h, quint64(quintptr(row)));
        MixCostingHash(h, quint64(row->FlagSet(planproducts::kDeletedRowFlag)) |
                              quint64(row->FlagSet(planproducts::kMaterialRowFlag)) << 1 |
                              quint64(row->FlagSet(planproducts::kWageRowFlag)) << 2 |
                              quint64(row->EcoFlagSet(efONREALISATION)) << 3 | quint64(row->EcoFlagSet(efMATRES)) << 4 |
                              quint64(row->EcoFlagSet(efSALARY)) << 5 | quint64(row->EcoFlagSet(efDELETED)) << 6 |
                              quint64(row->EcoFlagSet(efSUBTOTAL)) << 7 | quint64(row->EcoFlagSet(efSUBSUBTOTAL)) << 8);
        // Every setting of the row besides, in case a link or a share reads
        // one more of them.
        // Bit e of the set is bit e % 8 of its byte e / 8: the bytes read as
        // two little-endian words give flag e as bit e.
        const TEcoFlags flags = row->GetEcoFlags();
        const auto &bytes = flags.Bytes();
        static_assert(kEcoFlagCount <= 128 && sizeof(bytes) <= 16);
        quint64 bits[2] = {0, 0};
        for (size_t b = 0; b < sizeof(bytes); ++b)
            bits[b / 8] |= quint64(bytes[b]) << (8 * (b % 8));
        MixCostingHash(h, bits[0]);
        MixCostingHash(h, bits[1]);
        MixCostingHash(h, quint64(row->GetFlags()));
        if (auto *expense = asExpense(row))
            MixCostingHash(h, quint64(expense->GetIsNormByCost()));
        MixCostingHash(h, quint64(row->GetInTotal()));
        MixCostingHash(h, quint64(row->GetCount()));
        MixCostingHash(h, quint64(quint16(row->GetGroupNo())) << 16 | quint16(row->GetIdentNo()));
        // The indirect costs and the rows without norms count whole; the
        // totals of rows with norms change with every product, and what a
        // product reads of them is its share in the indirect costs
        // (compared after the rates).
        const bool whole = row->GetGroupNo() == kIndirectGroup ||
                           (row->GetCount() == 0 &&
                            (row->GetInTotal() == meINTOTAL || row->FlagSet(planproducts::kWageRowFlag)));
        // The rows costing and the shares ask for by number: the groups'
        // heads, and of the direct costs the production workers' pay, the
        // other direct costs and the materials' total.
        const qint16 ident = row->GetIdentNo();
        const bool asked = ident == 0 || (row->GetGroupNo() == kDirectGroup && (ident == 7 || ident == 51 ||
                                                                               ident == 91 || ident == kSalaryIdent));
        rows.Rows.push_back(
            {row, row->FlagSet(planproducts::kMaterialRowFlag), whole, row->GetInTotal() == meINTOTAL, !asked});
    }
    rows.Settings = h;
    return rows;
}

// Which links List holds, in list order: the list's generation goes up with
// every change of it.
void MixLinks(quint64 &H, const TKvorHostObject *List)
{
    MixCostingHash(H, quint64(quintptr(List)));
    MixCostingHash(H, quint64(List ? List->GetCount() : -1));
    MixCostingHash(H, List ? List->ListGeneration() : 0);
}

} // namespace

TTotalGainItem::TCostingReaders &TTotalGainItem::CostingReaders(quint64 Key, const std::vector<TKvorItem *> &Rows,
                                                                const std::vector<TPlanProductItem *> &Units)
{
    TCostingReaders &readers = FReaders;
    readers.Pass = CostingPass();
    const int columns = GetRange() + 1;
    if (readers.Key == Key && readers.Columns == columns && readers.SlotOf.size() == Rows.size())
        return readers;
    readers.Key = Key;
    readers.Columns = columns;
    readers.SlotOf.assign(Rows.size(), kReadByAll);
    readers.Readers.clear();
    std::unordered_map<const TKvorItem *, size_t> at;
    for (size_t r = 0; r < Rows.size(); ++r)
        if (Rows[r])
            at.emplace(Rows[r], r);
    // A row a product charges as its own tax is asked for by the product.
    for (TPlanProductItem *unit : Units)
        at.erase(unit->FNDPIItem);
    for (const auto &[row, r] : at)
        readers.SlotOf[r] = kReadByNone;
    for (TPlanProductItem *unit : Units)
        planproducts::ForEachLink(unit->FSlaveList.get(), [&](TDependentItem *link) {
            const auto found = at.find(link->OwnerItem());
            if (found == at.end())
                return;
            int &slot = readers.SlotOf[found->second];
            if (slot == kReadByNone) {
                slot = int(readers.Readers.size());
                readers.Readers.emplace_back();
            }
            std::vector<TPlanProductItem *> &list = readers.Readers[size_t(slot)];
            if (list.empty() || list.back() != unit)
                list.push_back(unit);
        });
    // Nothing read under the old readers is known: every period is costed
    // anew once.
    readers.Prints.assign(readers.Readers.size() * size_t(columns), 0);
    std::fill(FCostedShared.begin(), FCostedShared.end(), 0);
    return readers;
}

// Every figure outside the products that costing a product in period I
// reads: the rows' prices, wages and their contributions, the indirect
// costs and, for the first period, the opening figures of the rows; and
// every setting of the products' total and the rows (SharedCostingRowsOf).
// From the second period on, the prices and pay of a row read through norms
// alone are compared row by row instead (CostingReaders).
quint64 TTotalGainItem::SharedCostingInputs(int I, const std::vector<TPlanProductItem *> &Units)
{
    FRowReached.clear();
    const TSharedCostingRows &rows = SharedCostingRowsOf(this, GetProject(), OwnerFamily());
    if (!rows.HasCosts)
        return 0;
    quint64 h = rows.Settings;
    for (TPlanProductItem *unit : Units)
        MixCostingHash(h, quint64(quintptr(unit)));
    const TCostingReaders *readers = nullptr;
    if (I >= 2 && CostingPass() != 0 && FReaders.Pass == CostingPass() && FReaders.SlotOf.size() == rows.Rows.size()) {
        readers = &FReaders;
    } else if (I >= 2 && CostingPass() != 0) {
        // Which norms each row holds and which products there are: the key
        // of the readers.
        quint64 key = h;
        MixCostingHash(key, quint64(GetRange()));
        for (TPlanProductItem *unit : Units)
            MixLinks(key, unit->FSlaveList.get());
        thread_local std::vector<TKvorItem *> byNorms;
        byNorms.clear();
        for (const TSharedCostingRows::TRow &entry : rows.Rows) {
            byNorms.push_back(entry.ByNorms ? entry.Row : nullptr);
            if (auto *expense = entry.ByNorms ? dynamic_cast<TExpensesItem *>(entry.Row) : nullptr)
                MixLinks(key, expense->GetMasterList());
        }
        readers = &CostingReaders(key, byNorms, Units);
    } else if (I >= 1 && I < FReaders.Columns) {
        // Costed here with every row in the sum: what the rows read through
        // norms were is not known for this period any more.
        for (size_t slot = 0; slot < FReaders.Readers.size(); ++slot)
            FReaders.Prints[slot * size_t(FReaders.Columns) + size_t(I)] = 0;
    }
    const auto mix = [&](TKvorItem *Row, int T, int J) { MixCostingHash(h, quint64(KindOf(Row, T, J).Raw())); };
    for (size_t r = 0; r < rows.Rows.size(); ++r) {
        const TSharedCostingRows::TRow &entry = rows.Rows[r];
        TKvorItem *row = entry.Row;
        // The rounded price (102) is read by costing only at period 0, in
        // the first period (below); working it out costs a walk over every
        // norm of a material row.
        if (const int slot = readers ? readers->SlotOf[r] : kReadByAll; slot == kReadByNone) {
            // No product holds a norm of it: no costing reads its price or pay.
        } else if (slot >= 0) {
            quint64 print = 0x3F84D5B5B5470917ull;
            for (int kind : {kKindC, 55, 56})
                MixCostingHash(print, quint64(KindOf(row, I, kind).Raw()));
            quint64 &kept = FReaders.Prints[size_t(slot) * size_t(FReaders.Columns) + size_t(I)];
            if (kept != print) {
                kept = print;
                FRowReached.insert(FReaders.Readers[size_t(slot)].begin(), FReaders.Readers[size_t(slot)].end());
            }
        } else {
            for (int kind : {kKindC, 55, 56})
                mix(row, I, kind);
        }
        if (entry.Material)
            mix(row, I, 157);
        if (entry.Whole)
            for (int kind : {kKindS, kKindSAlias33, 47})
                mix(row, I, kind);
        if (I == 1) {
            for (int kind : {kKindCRounded, 39})
                mix(row, 0, kind);
            for (int kind : {27, 55})
                mix(row, 1, kind);
            if (entry.InTotal)
                mix(row, 1, kKindSAlias33);
        }
    }
    // The fixed costs of the first period value the opening stock of a
    // product that makes nothing in it.
    bool openingByNorms = false;
    for (TPlanProductItem *unit : Units)
        openingByNorms = openingByNorms ||
                         (unit->IsLeaf() && unit->GetQValue(0) > Currency() && unit->GetPNValue(1) <= Currency() &&
                          (unit->GetIsSemiFinishedProduct() ? unit->Field(TPlanProductItem::fSemiUnitCost, 0)
                                                            : unit->GetQSValue(0)) > Currency());
    if (I == 1 && openingByNorms)
        if (TKvorObject *expenses = SearchObject(kPlanExpensesFamily, 0, 0)) {
            qint64 base = 0;
            expenses->GetInfo(&base, 253, 1, 33);
            MixCostingHash(h, quint64(base));
        }
    // The unnormed pay of the production workers and the units that share it.
    const TUnnormedWage wage = UnnormedWage(I);
    for (Currency v : {wage.Wage, wage.Contributions, wage.Made})
        MixCostingHash(h, quint64(v.Raw()));
    return h == 0 ? 1 : h;
}

namespace {

// Whether a figure of Product's links of period I - 1 or I changed since
// its costing was last recorded.
bool LinksChanged(const TPlanProductItem *Product, int I)
{
    for (const TSlaveObject *list : {Product->SlaveList(), Product->HalfStuffList()})
        if (list && list->LinksChangedIn(I - 1, I))
            return true;
    return false;
}

} // namespace

// The product's own figures its costing of period I reads: the period
// before it, this period's figures but those the costing writes, and which
// norms and semi-finished inputs it has (their figures are watched by its
// lists: LinksChanged).
quint64 TTotalGainItem::ProductCostingInputs(TPlanProductItem *Product, int I)
{
    // Four chains of mixes, each figure in a chain its place picks, joined
    // at the end: one chain would wait for every multiplication in turn.
    quint64 before = 0x13198A2E03707344ull, now = 0xA4093822299F31D0ull, kindsA = 0x082EFA98EC4E6C89ull,
            kindsB = 0x452821E638D01377ull;
    const int fields = Product->MatrixFields(), columns = Product->MatrixColumns();
    if (const Currency *m = Product->MatrixData()) {
        const bool hasBefore = I - 1 < columns, hasNow = I < columns;
        for (int f = 0; f < fields; ++f) {
            const Currency *row = m + size_t(f) * size_t(columns);
            if (hasBefore)
                MixCostingHash(before, quint64(row[I - 1].Raw()));
            if (hasNow && !IsCostingOutput(f))
                MixCostingHash(now, quint64(row[I].Raw()));
        }
    }
    TProductCostTable &costs = Product->Costs();
    if (const int kinds = costs.Kinds(); kinds > 0) {
        const qint64 *cells = costs.PeriodAt(I - 1, "TTotalGainItem.ProductCostingInputs");
        int k = 0;
        for (; k + 1 < kinds; k += 2) {
            MixCostingHash(kindsA, quint64(cells[k]));
            MixCostingHash(kindsB, quint64(cells[k + 1]));
        }
        if (k < kinds)
            MixCostingHash(kindsA, quint64(cells[k]));
    }
    quint64 h = before;
    for (quint64 chain : {now, kindsA, kindsB})
        MixCostingHash(h, chain);
    MixCostingHash(h, quint64(Product->FNoDistrNZP.Raw()));
    MixCostingHash(h, quint64(Product->FNZPMethod));
    MixCostingHash(h, quint64(Product->FNormMethod));
    MixCostingHash(h, ItemOptionsToUInt32(Product->FOptions));
    MixCostingHash(h, quint64(Product->EcoFlagSet(efNZP)) | quint64(Product->EcoFlagSet(efNZPBYPERCENT)) << 1 |
                          quint64(Product->GetIsSemiFinishedProduct()) << 2 |
                          quint64(Product->GetNZPCalculation()) << 3);
    MixLinks(h, Product->FSlaveList.get());
    MixLinks(h, Product->FHalfStuffList.get());
    return h;
}

// What costing period I leaves in the product: its figures of the period,
// and for the first period those of the opening too.
void TTotalGainItem::CostingFigures(TPlanProductItem *Product, int I, std::vector<qint64> &Figures)
{
    std::vector<qint64> &figures = Figures;
    figures.clear();
    const int fields = Product->MatrixFields();
    TProductCostTable &costs = Product->Costs();
    const auto take = [&](int T) {
        for (int f = 0; f < fields; ++f)
            figures.push_back(Product->MatrixValue(T, f).Raw());
        const size_t at = figures.size();
        figures.resize(at + size_t(costs.Kinds()));
        costs.PeriodCells(T, figures.data() + at, "TTotalGainItem.CostingFigures");
    };
    take(I);
    if (I == 1) {
        take(0);
        figures.push_back(Product->FNoDistrNZP.Raw());
    }
}

void TTotalGainItem::RecordCostedInputs()
{
    for (const auto &[product, periods] : FToRecord) {
        const int first = periods.first, last = periods.second;
        // The product's links are taken as read now. A period outside the
        // costed ones whose costing read a link figure that changed since
        // is costed anew next time.
        TCostedPeriods &costed = FCosted[product];
        const auto forget = [&](int T) {
            if ((T < first || T > last) && T >= 0 && size_t(T) < costed.size())
                costed[size_t(T)].Inputs = 0;
        };
        for (TSlaveObject *list : {product->FSlaveList.get(), product->FHalfStuffList.get()}) {
            if (!list)
                continue;
            const TSlaveObject::TLinkChanges changes = list->TakeLinkChanges();
            for (int t = 0; size_t(t) < costed.size(); ++t)
                if (changes.Marked(t)) {
                    // Costing period t reads the link figures of t - 1 and t.
                    forget(t);
                    forget(t + 1);
                }
        }
        for (int t = first; t <= last; ++t)
            if (TCostedPeriod &period = CostedPeriod(product, t); !period.Done.empty())
                period.Inputs = ProductCostingInputs(product, t);
    }
    FToRecord.clear();
}

void TTotalGainItem::RestoreCostingFigures(TPlanProductItem *Product, int I, const std::vector<qint64> &Figures)
{
    const int fields = Product->MatrixFields();
    TProductCostTable &costs = Product->Costs();
    size_t at = 0;
    const auto put = [&](int T) {
        for (int f = 0; f < fields; ++f)
            Product->StoreMatrixValue(T, f, Currency::FromRaw(Figures[at++]));
        costs.SetPeriodCells(T, Figures.data() + at, "TTotalGainItem.RestoreCostingFigures");
        at += size_t(costs.Kinds());
    };
    put(I);
    if (I == 1) {
        put(0);
        Product->FNoDistrNZP = Currency::FromRaw(Figures[at++]);
    }
}

TTotalGainItem::TUnnormedWage TTotalGainItem::UnnormedWage(int I)
{
    return I == FWagePeriod ? FWage : WorkOutUnnormedWage(I);
}

TTotalGainItem::TUnnormedWage TTotalGainItem::WorkOutUnnormedWage(int I)
{
    TUnnormedWage none;
    if (I <= 0 || I > GetRange())
        return none;
    auto *row = dynamic_cast<TKvorItem *>(SearchObject(kPlanExpensesFamily, kDirectGroup, 7));
    // A row with sub-rows or norms charges each product by its norms; a row
    // allocated as a whole goes with the indirect costs.
    if (!row || row->GetCount() > 0 || row->FlagSet(planproducts::kDeletedRowFlag) || row->EcoFlagSet(efDELETED) ||
        !row->GetHasDirectCost())
        return none;
    if (auto *expense = dynamic_cast<TExpensesItem *>(row))
        if (TMasterObject *norms = expense->GetMasterList(); norms && norms->GetCount() > 0)
            return none;
    const Currency wage = KindOf(row, I, kKindS);
    if (!(wage > Currency()))
        return none;
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    Currency made;
    for (TPlanProductItem *leaf : leaves)
        if (!leaf->FlagSet(planproducts::kDeletedRowFlag))
            if (const Currency pn = KindOf(leaf, I, kKindQuantity); pn > Currency())
                made += pn;
    if (!(made > Currency()))
        return none;
    return {wage, KindOf(row, I, 56), made};
}

// Costs the products in period I: direct costs (semi-finished products in
// supplier order first), the indirect rates, then full cost and cost of
// sales in the same order.
//
// After a typed figure a product's costing is kept when it would give what
// it gave last time: its own figures (ProductCostingInputs) and every
// figure it reads outside itself (SharedCostingInputs) are as they were,
// the semi-finished products it consumes kept theirs, and its share in the
// indirect costs (which follows from every product's direct costs) did not
// change. Its figures of the period are then put back as that costing left
// them; otherwise it is costed anew.
void TTotalGainItem::CalcCostProduct(int I)
{
    if (I <= 0 || I > GetRange())
        return;
    FWage = WorkOutUnnormedWage(I);
    FWagePeriod = I;
    const auto forget = qScopeGuard([this] { FWagePeriod = 0; });
    TFamily *family = OwnerFamily();
    if (family && family->GetCostSharing() == icmPRICE)
        SetPCValue(I, TCustomProductItem::GetPCValue(I));
    const std::vector<TPlanProductItem *> semis = GetHasSemiFinishedProduct() ? CostingOrder()
                                                                              : std::vector<TPlanProductItem *>();
    std::vector<TPlanProductItem *> others, units = semis;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TPlanProductItem *>(GetItems(i)); child && !child->GetIsSemiFinishedProduct()) {
            others.push_back(child);
            units.push_back(child);
        }
    const quint64 shared = SharedCostingInputs(I, units);
    if (FCostedShared.size() <= size_t(I))
        FCostedShared.resize(size_t(GetRange()) + 1);
    const bool keep = FCostingFromEdit && shared != 0 && FCostedShared[size_t(I)] == shared &&
                      GetIndirectCostByProduct() != icpSomeProducts;
    FCostedShared[size_t(I)] = shared;

    std::unordered_set<TPlanProductItem *> costed, directChanged, doneChanged;
    const auto consumes = [](TPlanProductItem *Product, const std::unordered_set<TPlanProductItem *> &Suppliers) {
        bool found = false;
        if (!Suppliers.empty())
            planproducts::ForEachLink(Product->FHalfStuffList.get(), [&](TDependentItem *link) {
                found = found || Suppliers.count(dynamic_cast<TPlanProductItem *>(link->OwnerItem())) > 0;
            });
        return found;
    };
    // Groups, products that write rows (taxes, own-use material) and
    // products not costed yet are always costed.
    const auto alwaysCosted = [](TPlanProductItem *Product) {
        return !Product->IsLeaf() || Product->FOptions.Contains(pioMineral) || Product->FOptions.Contains(pioOil) ||
               Product->FOwnMaterialItem || Product->GetOwnProductMode() == opmASMATERIAL;
    };
    const auto direct = [&](TPlanProductItem *Product) {
        TCostedPeriod &last = CostedPeriod(Product, I);
        bool anew = !keep || alwaysCosted(Product) || last.Done.empty() || FRowReached.count(Product) > 0 ||
                    consumes(Product, directChanged);
        if (!anew && (last.Inputs == 0 || LinksChanged(Product, I) || ProductCostingInputs(Product, I) != last.Inputs))
            anew = true;
        if (!anew) {
            // Its unit costs by row are kept too, unless its full cost is
            // made anew below.
            RestoreCostingFigures(Product, I, last.Direct);
            return;
        }
        costed.insert(Product);
        Product->CalcDirectCostProduct(I);
        CostingFigures(Product, I, FFigures);
        if (FFigures != last.Direct)
            directChanged.insert(Product);
        last.Direct.swap(FFigures);
    };
    for (TPlanProductItem *semi : semis)
        direct(semi);
    for (TPlanProductItem *child : others)
        direct(child);

    SetIndirectCostsData(icmNONE, I, -1.0, Currency());
    CalcIndirectRate(icmNONE, I);
    if (GetIndirectCostByProduct() == icpSomeProducts)
        if (auto *costPrice = dynamic_cast<TCustomExpensesItem *>(SearchObject(kPlanExpensesFamily, 6, 0)))
            costPrice->CalcIndirectRate(I, I);

    const auto done = [&](TPlanProductItem *Product) {
        TCostedPeriod &last = CostedPeriod(Product, I);
        const double share = Product->IsLeaf() ? Product->GetRateData(152, I) : 0.0;
        const bool anew = costed.count(Product) > 0 || consumes(Product, doneChanged) ||
                          std::bit_cast<quint64>(share) != std::bit_cast<quint64>(last.Share);
        if (!anew) {
            RestoreCostingFigures(Product, I, last.Done);
            return;
        }
        // Its unit costs by row follow from its share in the indirect costs
        // too, and later periods' from this one's.
        Product->ForgetUnitCostsFrom(I);
        Product->CalcCostProduct(I);
        Product->CalcSumCostRealize(I);
        CostingFigures(Product, I, FFigures);
        if (FFigures != last.Done)
            doneChanged.insert(Product);
        last.Done.swap(FFigures);
        last.Share = share;
        // Known once the periods are costed (RecordCostedInputs).
        last.Inputs = 0;
        if (Product->IsLeaf()) {
            auto [at, made] = FToRecord.try_emplace(Product, I, I);
            at->second.first = std::min(at->second.first, I);
            at->second.second = std::max(at->second.second, I);
        }
    };
    for (TPlanProductItem *semi : semis)
        done(semi);
    for (TPlanProductItem *child : others)
        done(child);
    Currency nzp;
    ForEachProduct([&](TCustomProductItem *child) { nzp += KindOf(child, I, 6); });
    SetNZPValue(I, nzp);
}

void TTotalGainItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    TFamily *family = OwnerFamily();
    if (AMetod == icmNONE)
        AMetod = family ? family->GetCostSharing() : icmNONE;
    else if (TIndirectCostsRecord *r = Record(AMetod, I); r && r->Tag == quint8(AMetod))
        return;
    if (AMetod == icmNONE)
        return;
    Currency base;
    GetAllocationBase(AMetod, I, base);
    SetIndirectCostsData(AMetod, I, -1.0, base);
    TNewGainItem::CalcIndirectRate(AMetod, I);
}

void TTotalGainItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    constexpr const char *kPlace = "TTotalGainItem.GetAllocationBase";
    Value = Currency();
    if (GetHasSemiFinishedProduct()) {
        int kind = 0;
        switch (AMetod) {
        case icmMATRES: kind = 161; break;
        case icmSALARY: kind = 162; break;
        case icmALLDIRECT: kind = 163; break;
        case icmGAIN: kind = kKindS; break;
        case icmPRICE: kind = kKindPC; break;
        case icmCOUNT: kind = kKindQuantity; break;
        default: return;
        }
        std::vector<TPlanProductItem *> leaves;
        CollectLeaves(this, leaves);
        for (TPlanProductItem *leaf : leaves)
            if (!leaf->GetIsSemiFinishedProduct() || leaf->GetNZPMethod() == nzpFULLCOST ||
                leaf->GetNZPMethod() == nzpNONE)
                Value += KindOf(leaf, I, kind);
        return;
    }
    const auto row = [&](qint16 Group, qint16 Ident) {
        auto *found = dynamic_cast<TKvorItem *>(SearchObject(kPlanExpensesFamily, Group, Ident));
        if (!found)
            Fail(kPlace);
        return found;
    };
    switch (AMetod) {
    case icmMATRES: Value = KindOf(row(2, 91), I, 166); break;
    case icmSALARY: Value = row(2, kSalaryIdent)->GetSValue(I); break;
    case icmALLDIRECT: {
        TKvorItem *direct = row(2, 0);
        for (int i = 0; i < direct->GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(direct->GetItems(i));
            if (!child || child->FlagSet(planproducts::kDeletedRowFlag))
                continue;
            if (child->FlagSet(planproducts::kMaterialRowFlag))
                Value += KindOf(child, I, 166);
            else if (auto *expense = dynamic_cast<TCustomExpensesItem *>(child);
                     expense && (child->GetIdentNo() == 7 || child->GetIdentNo() == 51) && expense->GetIsDirectCost())
                Value += child->GetSValue(I);
        }
        break;
    }
    case icmGAIN: Value = GetSValue(I); break;
    case icmPRICE: Value = KindOf(this, I, kKindPC); break;
    case icmCOUNT: Value = GetPNValue(I); break;
    default: break;
    }
}

bool TTotalGainItem::GetNZPCalculation()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetNZPCalculation())
            return true;
    return false;
}

bool TTotalGainItem::GetProductForOwnUse()
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)); child && child->GetProductForOwnUse())
            return true;
    return false;
}

bool TTotalGainItem::GetHasSemiFinishedProduct()
{
    thread_local TClassCast<TKvorItem> asRow;
    thread_local TClassCast<TPlanProductItem> asProduct;
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = asRow(GetItems(i));
        if (!child)
            continue;
        if (auto *product = asProduct(child); product && product->GetIsSemiFinishedProduct())
            return true;
        if (child->GetHasSemiFinishedProduct())
            return true;
    }
    return false;
}

void TTotalGainItem::Init(void *P)
{
    TCustomProductItem::Init(P);
    FNDSItem = SearchObject(kTaxesFamily, 1, 1);
}

void TTotalGainItem::SetFlags(quint32 Value, bool Enable)
{
    const bool wasSet = FlagSet(0x4000000);
    TCustomProductItem::SetFlags(Value, Enable);
    if ((Value & 0x4000000) && wasSet && !Enable)
        if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmCOUNT)
            SetInTotal(GetInTotal());
}

void TTotalGainItem::ChildrenModified(bool Value)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            child->ChildrenModified(Value);
}

void TTotalGainItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? PlanProductEvaluate : TotalProductEvaluate);
}

bool TTotalGainItem::AddRowsEvaluatedWith(std::vector<TKvorItem *> &)
{
    return EvaluatesAsProduct(this);
}

Currency TTotalGainItem::GetNDSRate()
{
    if (FNDSItem && !FNDSItem->GetDestroying())
        return Currency::FromRaw(KindOf(FNDSItem, 1, kKindTaxRate).Raw() * 100);
    return Currency::FromInt(18);
}

Currency TTotalGainItem::GetNDSValue(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.GetNDSValue");
    return MatrixValue(I, fNDS);
}

void TTotalGainItem::SetNDSValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.SetNDSValue");
    StoreField(fNDS, I, Value);
}

void TTotalGainItem::SetPNValue(int P, Currency Value)
{
    KVOR_ASSERT(MatrixData() != nullptr && P >= 1 && P <= GetRange(), "TTotalGainItem.SetPNValue");
    RunInUpdate([&] { StoreField(GetPNDataIndex(), P, Value); });
}

void TTotalGainItem::SetQValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 0 && P <= GetRange(), "TTotalGainItem.GetQValue");
    StoreQ(P, Value);
}

Currency TTotalGainItem::GetQPValue(int P)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TTotalGainItem.GetQPValue");
    return MatrixValue(P, fQP);
}

void TTotalGainItem::SetQPValue(int P, Currency Value)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TTotalGainItem.SetQPValue");
    const bool wasUpdating = Updating();
    bool changed = false;
    RunInUpdate([&] { changed = StoreField(fQP, P, Value); });
    if (changed && !wasUpdating && !GetInUse())
        if (TFamily *family = OwnerFamily())
            family->SetModified(true);
}

Currency TTotalGainItem::GetExciseValue(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.GetExciseValue");
    return MatrixValue(I, fExcise);
}

void TTotalGainItem::SetExciseValue(int I, Currency Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TTotalGainItem.SetExciseValue");
    StoreField(fExcise, I, Value);
}

Currency TTotalGainItem::GetNZPValue(int I)
{
    return I >= 0 && I <= GetRange() ? MatrixValue(I, fNZP) : Currency();
}

void TTotalGainItem::SetNZPValue(int I, Currency Value)
{
    StoreField(fNZP, I, Value, 0);
}

Currency TTotalGainItem::GetKind13Value(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, fKind13) : Currency();
}

void TTotalGainItem::SetKind13Value(int I, Currency Value)
{
    StoreField(fKind13, I, Value);
}

Currency TTotalGainItem::GetPCValue(int P)
{
    if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmPRICE)
        return P >= 1 && P <= GetRange() ? MatrixValue(P, fPC) : Currency();
    return TCustomProductItem::GetPCValue(P);
}

void TTotalGainItem::SetPCValue(int P, Currency Value)
{
    StoreField(fPC, P, Value);
}

void TTotalGainItem::SemiFinishedProductEvaluate(int T)
{
    TKvorObject *project = GetProject();
    if (T < 2 || !project || !project->GetHasSemiFinishedProduct() || !project->GetNZPCalculation())
        return;
    std::vector<TPlanProductItem *> leaves;
    CollectLeaves(this, leaves);
    for (bool consuming : {true, false})
        for (TPlanProductItem *leaf : leaves)
            if (leaf->GetIsSemiFinishedProduct() && leaf->ConsumesSemiProducts() == consuming)
                leaf->SemiFinishedProductEvaluate(T);
}

void TTotalGainItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (J >= 40 && J <= 42)
        J -= 40;
    switch (J) {
    case 4: AData = MatrixValue(I, fOwnUse); return;
    case 5: AData = MatrixValue(I, fSemiUsed); return;
    case 6: AData = GetNZPValue(I); return;
    case kKindVAT: AData = I >= 1 && I <= GetRange() ? GetNDSValue(I) : Currency(); return;
    case 19: AData = MatrixValue(I, fSemiUnitCost); return;
    case 20: AData = MatrixValue(I, fKind20); return;
    case 24: AData = MatrixValue(I, fOwnUse) + MatrixValue(I, fSemiUsed); return;
    case 43: AData = GetSemiProductData(I, 43); return;
    case 46:
        if (GetProject() && GetProject()->GetHasSemiFinishedProduct())
            AData = GetSemiProductData(I, 43);
        if (GetNZPCalculation())
            AData += GetNZPValue(I);
        return;
    case 119: AData = GetSemiProductData(I, 16); return;
    case kKindShareTotal: {
        TFamily *family = OwnerFamily();
        AData = CalcData(family ? family->GetCostSharing() : icmNONE, I).Base;
        return;
    }
    case kKindExcise: AData = I >= 1 && I <= GetRange() ? GetExciseValue(I) : Currency(); return;
    case kKindQPThousands: case kKindQP:
        AData = I >= 1 && I <= GetRange() ? MatrixValue(I, fQP) : Currency();
        if (J == kKindQPThousands)
            AData = AData / 1000.0;
        return;
    default: TCustomProductItem::GetData(AData, I, J); return;
    }
}

void TTotalGainItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case 4: StoreField(fOwnUse, I, AData); return;
    case 5: StoreField(fSemiUsed, I, AData); return;
    case 6: SetNZPValue(I, AData); return;
    case 19: StoreField(fSemiUnitCost, I, AData, 0); return;
    case 20: StoreField(fKind20, I, AData); return;
    case kKindQS:
        if (I >= 0 && I <= GetRange())
            StoreMatrixValue(I, kQSField, AData);
        return;
    default: TCustomProductItem::SetData(AData, I, J); return;
    }
}

quint16 TTotalGainItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TTotalGainItem.GetInfo";
    switch (Code) {
    case 260: case 264: case 266: case 272: case 274: {
        auto *q = Dst.As<TRowInfoQuery>();
        if (!q)
            break;
        Currency sum;
        for (int i = 0; i < GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
            if (auto *product = dynamic_cast<TPlanProductItem *>(child); product && product->GetIsSemiFinishedProduct())
                continue;
            if (child)
                sum += AskRowInfo(child, Code, q->Row, I);
        }
        q->Value = sum;
        return Code;
    }
    case kInfoIndirectBase: {
        const auto method = J >= 0 && J < kIndirectMethodCount ? TIndirectCostsMetod(J) : icmNONE;
        Dst.Ref<qint64>(kPlace) = CalcData(method, I).Base.Raw();
        return Code;
    }
    case kInfoIndirectProductFilter:
        // A semi-finished product valued below its full cost reaches the
        // indirect costs through the products that consume it.
        Dst.Ref<TItemsFilter>(kPlace) = [](TKvorItem *Item, bool &Accept) {
            auto *product = dynamic_cast<TPlanProductItem *>(Item);
            Accept = !product || !product->GetIsSemiFinishedProduct() || product->GetNZPMethod() == nzpFULLCOST;
        };
        return Code;
    case kInfoRowTitle:
        if (I == 208 && (J == 6 || J == 43)) {
            Dst.Ref<QString>(kPlace) = J == 6 ? u"Прочие затраты в незавершенном производстве"_s
                                              : u"Полуфабрикаты собственного производства"_s;
            return Code;
        }
        break;
    default: break;
    }
    return TCustomProductItem::GetInfo(Dst, Code, I, J);
}
