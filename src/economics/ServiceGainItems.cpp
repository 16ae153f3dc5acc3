/*
 * Keeps the rows of sold services and works out what the services cost in each period. A service
 * holds quantity, sales, price and VAT in its matrix, plus a separate cost table that
 * CalcCostRealize fills from its norm links and its share of the common expenses. GetData and
 * GetInfo read that table, so the costs show zero until CalcCostRealize has run, and old figures
 * until it runs again. A planned service takes its figures from its customers, and rows above it
 * sum their children. Norms and customers sit on the lowest rows, so they move when a first child
 * appears or the last one is deleted.
 */
#include "economics/ServiceGainItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"

#include <cmath>
#include <functional>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TServiceGainItem, TNewGainItem)
KVOR_DEFINE_OBJECT_CLASS(TMainServiceItem, TGainItem)
KVOR_DEFINE_OBJECT_CLASS(TPlanServiceItem, TServiceGainItem)
KVOR_DEFINE_OBJECT_CLASS(TPlanMainServiceItem, TMainServiceItem)

namespace {

// Has to match the span from kCostShareRow to kCostInsuranceRow that CostInRange accepts. A row
// number added to that span without raising this count would index past the end of FCostData.
constexpr int kCostRowCount = 4;

// A money value in plain units as fixed point; 0 when it is no number or too large.
Currency Money(long double Value)
{
    // Fixed point keeps four decimals, so 12.5 becomes raw 125000. The limit lies just under the
    // largest 64-bit integer, about 9.22e18, and stops an overflow in the conversion.
    const long double raw = Value * 10000.0L;
    if (!std::isfinite(raw) || std::fabs(raw) > 9.2e18L)
        return Currency();
    return Currency::FromLongDouble(Value);
}

// A rounded raw product or quotient as fixed point.
Currency RawRounded(long double Raw)
{
    // The argument is already scaled by 10000, unlike that of Money: raw 2500000 stands for 250.
    // Mixing up the two helpers shifts a result by a factor of 10000.
    if (!std::isfinite(Raw) || std::fabs(Raw) > 9.2e18L)
        return Currency();
    return Currency::FromRaw(qint64(std::nearbyint(Raw)));
}

// Gives null without a project, and also when the object found is no TKvorItem, so a caller has to
// test the result before using it.
TKvorItem *RowOf(TKvorObject *Project, qint16 F, qint16 Group, qint16 Ident)
{
    return Project ? dynamic_cast<TKvorItem *>(Project->SearchObject(F, Group, Ident)) : nullptr;
}

// A null list means no visits. An entry of another type ends in Fail instead of being skipped,
// because a skipped link would silently lower the cost.
template <class F>
void ForEachServiceLink(TKvorHostObject *List, F &&Visit)
{
    for (int i = 0; List && i < List->GetCount(); ++i) {
        auto *link = dynamic_cast<TDependentItem *>(List->GetItems(i));
        if (!link)
            Fail("TServiceGainItem.CalcCostRealize");
        Visit(link);
    }
}

} // namespace

// ---- TServiceGainItem -------------------------------------------------------------------------

TServiceGainItem::TServiceGainItem(TKvorHostObject *AOwner, int AFieldsCount) : TNewGainItem(AOwner, AFieldsCount)
{
    CreateSlaveList();
    // Periods count from 1 to the range and column 0 comes in addition, so a range of 12 gives 13
    // columns and 52 cells. The size is set once here, and CostInRange checks against it.
    FCostColumns = std::max(0, GetRange()) + 1;
    FCostData.assign(size_t(kCostRowCount) * size_t(FCostColumns), 0.0);
}

bool TServiceGainItem::CostInRange(int Idx, int T) const
{
    return Idx >= kCostShareRow && Idx <= kCostInsuranceRow && T >= 0 && T < FCostColumns;
}

double TServiceGainItem::GetCostData(int Idx, int T)
{
    if (!CostInRange(Idx, T))
        Fail("TServiceGainItem.GetCostData");
    // The table lies row after row. With 13 columns, period 3 of the second row is at 1 * 13 + 3 =
    // 16.
    return FCostData[size_t(Idx - kCostShareRow) * size_t(FCostColumns) + size_t(T)];
}

void TServiceGainItem::SetCostData(int Idx, int T, double Value)
{
    if (!CostInRange(Idx, T))
        Fail("TServiceGainItem.SetCostData");
    FCostData[size_t(Idx - kCostShareRow) * size_t(FCostColumns) + size_t(T)] = Value;
}

// Stores a quantity and lets RecalcByNValue adjust what depends on it. A period outside 1 to the
// range, or an unchanged value, is ignored, which also keeps the modified flags as they are.
void TServiceGainItem::SetNValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TServiceGainItem.SetNValue");
    if (I < 1 || I > GetRange() || MatrixValue(I, 1) == Value)
        return;
    // Has to be read before RunInUpdate below opens an update of its own. If the caller already
    // has one open, as ServCustomersEvaluate does, the recalculation is left out and the caller
    // sets the price itself.
    const bool wasUpdating = Updating();
    RunInUpdate([&] { StoreMatrixValue(I, 1, Value); });
    // While loading, the value is just stored: no link is marked and no price is derived, so the
    // price that was loaded stays.
    if (GetLoading())
        return;
    if (!GetInUse() && FSlaveList && FSlaveList->GetCount() > 0)
        FSlaveList->SetModified(true);
    if (!wasUpdating) {
        RunInUpdate([&] { RecalcByNValue(I, Value); });
        if (FParent && FParent->EcoFlagSet(efHASNATDATA))
            FParent->SetModified(true);
    }
}

// Clearing the flag also clears it on the norm links, but setting it is not passed on. SetNValue
// marks the links itself when a quantity changes.
void TServiceGainItem::DoSetModified(bool Value)
{
    TNewGainItem::DoSetModified(Value);
    if (!Value && FSlaveList)
        FSlaveList->SetModified(false);
}

void TServiceGainItem::Insert(int Idx, TKvorObject *AItem)
{
    // The count is tested after the base insert, so a count of 1 means that the row had no
    // children before.
    TGainItem::Insert(Idx, AItem);
    if (GetInUse() || GetCount() != 1)
        return;
    // The first kind of service under a service takes over the norms spent on it.
    auto *child = dynamic_cast<TGainItem *>(GetItems(0));
    // CalcCostRealize reads norm links just on rows without children. Links left on this row would
    // drop out of the cost as soon as it has a child.
    if (child && child->GetIdentNo() > GetIdentNo())
        MoveSlaveObjects(child);
}

void TServiceGainItem::SetDeleted(bool Value)
{
    auto *parent = dynamic_cast<TGainItem *>(FParent);
    // Worked out before the base call, since that call may change both the deleted flag and the
    // parent's list. A second SetDeleted(true) finds GetDeleted() already set and moves nothing.
    const bool onlyChild = Value && !GetDeleted() && parent && parent->GetCount() == 1 && parent->GetItems(0) == this;
    TCustomEcoItem::SetDeleted(Value);
    // The counterpart of Insert: the parent is about to be a row without children again, so the
    // norms return to it.
    if (onlyChild)
        MoveSlaveObjects(parent);
}

void TServiceGainItem::Evaluate(int FromIndex, int ToIndex)
{
    TKvorItem::Evaluate(FromIndex == 0 ? 1 : FromIndex, ToIndex);
}

// ARate says how many new units make one old unit. Sales stay the same: quantity 2 with sales 500
// and rate 1000 becomes quantity 2000 at price 0.25. A per-unit norm of 3 becomes 0.003, which
// keeps the total consumption. With mode 0, a zero rate or a row with children, the figures stay
// and the call goes straight to the base method.
void TServiceGainItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    if (ACode == GetUnitCode())
        return;
    if (GetCount() == 0 && RecalcMode != 0 && ARate != 0) {
        RunInUpdate([&] {
            for (int t = 1; t <= GetRange(); ++t) {
                const Currency n = KindOf(this, t, kKindNRounded);
                if (!n.IsZero()) {
                    const Currency scaled = Money(static_cast<long double>(ARate) * n.ToLongDouble());
                    StoreMatrixValue(t, 1, scaled);
                    StoreMatrixValue(t, 2, EcoDivide(GetSValue(t), scaled));
                } else if (const Currency c = MatrixValue(t, 2); !c.IsZero()) {
                    // Without a quantity there is no S / N to derive the price from, so a price
                    // that was entered is divided by the rate directly.
                    StoreMatrixValue(t, 2, Money(c.ToLongDouble() / ARate));
                }
            }
        });
        // Norms per unit of the service follow the new unit.
        for (int i = 0; FSlaveList && i < FSlaveList->GetCount(); ++i)
            if (auto *link = dynamic_cast<TDependentItem *>(FSlaveList->GetItems(i)); link && link->GetInTotal() == meFORUNIT)
                for (int t = 1; t <= GetRange(); ++t)
                    if (const double v = link->GetValue(t, 0); v != 0)
                        link->SetValue(v / ARate, t, 0);
        SetModified(true);
    }
    TKvorItem::SetNewUnitValue(ACode, RecalcMode, ARate);
}

void TServiceGainItem::GetData(Currency &AData, int I, int J)
{
    // GetCostData fails for a period outside the table. This wrapper gives 0 instead, so that a
    // reader may ask for such a period.
    const auto costAt = [&](int Row) { return I >= 0 && I < FCostColumns ? GetCostData(Row, I) : 0.0; };
    switch (J) {
    case kKindQuantity: TNewGainItem::GetData(AData, I, kKindNRounded); return;
    case 14:
    case 15: AData = Money(costAt(kCostFullRow)); return;
    case 185: AData = Money(costAt(kCostProductionRow)); return;
    case 153:
    case 154: {
        const Currency n = GetNValue(I);
        const double cost = costAt(J == 153 ? kCostFullRow : kCostProductionRow);
        // Cost is in plain units and the quantity is raw, hence the factor 1e8, which is 10000 to
        // undo the raw quantity and 10000 to make the result raw. Cost 500 for quantity 2 gives
        // 500 / 20000 * 1e8 = 2500000, that is 250. A zero quantity gives 0 instead of a division
        // by zero.
        AData = n.IsZero() ? Currency() : RawRounded(static_cast<long double>(cost) / n.Raw() * 1e8L);
        return;
    }
    default: TNewGainItem::GetData(AData, I, J); return;
    }
}

quint16 TServiceGainItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TServiceGainItem.GetInfo";
    switch (Code) {
    case kInfoRowTitle: {
        QString word;
        if (I == 315)
            switch (J) {
            case 54: word = u"Прибыль (убыток)"_s; break;
            case 55: word = u"Рентабельность"_s; break;
            case 56: word = u"Коммерческая маржа"_s; break;
            case 57: word = u"Уровень коммерческой маржи"_s; break;
            case 153: word = u"Себестоимость"_s; break;
            case 202: word = u"Цена"_s; break;
            default: break;
            }
        Dst.Ref<QString>(kPlace) = word.isEmpty() ? GetName() : GetName() + u" ("_s + word.toLower() + u')';
        return Code;
    }
    case kInfoName:
        Dst.Ref<QString>(kPlace) = I == 317 ? GetName() : QString();
        return Code;
    case kInfoCostFromRow: {
        auto &q = Dst.Ref<TRowInfoQuery>(kPlace);
        q.Value = CostOnRow(q.Row, I);
        return Code;
    }
    case kInfoCostFromRowStep: {
        auto &q = Dst.Ref<TRowInfoQuery>(kPlace);
        const int step = GetLookUpStep();
        Currency sum;
        if (step <= 1) {
            sum = Money(CostOnRow(q.Row, I).ToLongDouble() * GetCurrencyFactor(I));
        } else {
            for (int t = I; t >= std::max(1, I - step + 1); --t)
                sum += Money(CostOnRow(q.Row, t).ToLongDouble() * GetCurrencyFactor(t));
        }
        q.Value = sum;
        return Code;
    }
    default: return TNewGainItem::GetInfo(Dst, Code, I, J);
    }
}

// Tells how much of expense row J belongs to this service in period I. It goes down to the
// services without children first, then to the single direct expenses, and there picks one of
// three ways: the share, the stored contributions or the norms. It relies on the cost table, so
// CalcCostRealize has to come first.
Currency TServiceGainItem::CostOnRow(TKvorItem *J, int I)
{
    if (!J)
        return Currency();
    if (GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TServiceGainItem *>(GetItems(i)))
                sum += child->CostOnRow(J, I);
        return sum;
    }
    if (J->GetGroupNo() == kDirectGroup && J->GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < J->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(J->GetItems(i)))
                sum += CostOnRow(child, I);
        return sum;
    }
    const bool inCostRange = I >= 0 && I < FCostColumns;
    // Tested before the contributions below, so a contributions row kept in total is shared like
    // other such rows, in line with step 5 of CalcLeafCost. Sales of the row of 1000 and a share
    // of 0.25 give 250.
    if (J->GetGroupNo() == kIndirectGroup || J->GetInTotal() == meINTOTAL) {
        const Currency s = J->GetSValue(I);
        return s.IsZero() || !inCostRange ? Currency() : RawRounded(s.Raw() * static_cast<long double>(GetCostData(kCostShareRow, I)));
    }
    if (J->GetIdentNo() == kPayrollChargesIdent)
        return inCostRange ? RawRounded(GetCostData(kCostInsuranceRow, I) * 10000.0L) : Currency();
    // The direct cost through the norms of the expense row.
    const std::function<long double(TKvorItem *)> direct = [&](TKvorItem *Row) -> long double {
        // Links are found by identity number: a subtotal row takes the links whose parent number
        // matches, a plain row takes the first link with its own number. The sum stays in long
        // double and is rounded once, in Money, so small amounts do not add up rounding errors.
        long double sum = 0;
        if (Row->EcoFlagSet(efSUBSUBTOTAL)) {
            ForEachServiceLink(FSlaveList.get(), [&](TDependentItem *link) {
                if (link->GetParentIdentNo() == Row->GetIdentNo())
                    sum += link->GetValue(I, kKindCostOfSales);
            });
        } else if (Row->GetCount() > 0) {
            for (int i = 0; i < Row->GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)))
                    sum += direct(child);
        } else {
            for (int i = 0; FSlaveList && i < FSlaveList->GetCount(); ++i)
                if (auto *link = dynamic_cast<TDependentItem *>(FSlaveList->GetItems(i));
                    link && link->GetIdentNo() == Row->GetIdentNo()) {
                    sum = link->GetValue(I, kKindCostOfSales);
                    break;
                }
        }
        return sum;
    };
    return Money(direct(J));
}

// Fills the cost table for the given periods, cut to the columns that exist. Children are
// calculated before the group, because the group is summed from their finished figures. Quantities
// and sales have to be evaluated by then, as they decide which periods have a cost at all.
void TServiceGainItem::CalcCostRealize(int FromIndex, int ToIndex)
{
    if (ToIndex < FromIndex)
        return;
    FromIndex = std::max(FromIndex, 0);
    ToIndex = std::min(ToIndex, FCostColumns - 1);
    if (GetCount() == 0) {
        CalcLeafCost(FromIndex, ToIndex);
        return;
    }
    std::vector<TServiceGainItem *> children;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TServiceGainItem *>(GetItems(i))) {
            child->CalcCostRealize(FromIndex, ToIndex);
            children.push_back(child);
        }
    for (int p = FromIndex; p <= ToIndex; ++p) {
        // Old figures are cleared before the test below, otherwise a period that has lost its
        // sales would keep its former cost.
        for (int row = kCostShareRow; row <= kCostInsuranceRow; ++row)
            SetCostData(row, p, 0.0);
        if (GetNValue(p).IsZero() && GetSValue(p).IsZero())
            continue;
        Currency full, production;
        for (TServiceGainItem *child : children) {
            full += KindOf(child, p, kKindCostOfSales);
            production += KindOf(child, p, 185);
        }
        // A group gets its full and production cost but keeps 0 as share and contributions.
        // CostOnRow does not need them there, since it asks the children.
        SetCostData(kCostFullRow, p, full.ToDouble());
        SetCostData(kCostProductionRow, p, production.ToDouble());
    }
}

// Calculates one service without children, period by period, in the numbered steps below. Later
// steps use earlier ones: the share needs the material and labour sums, and the production cost
// needs both the share and the contributions. The amounts mix plain and raw units, so watch the
// factors of 10000.
void TServiceGainItem::CalcLeafCost(int FromIndex, int ToIndex)
{
    const bool fact = GetIsFact();
    const qint16 e = fact ? kFactCostsFamily : kPlanExpensesFamily;
    TKvorObject *project = GetProject();
    const TIndirectCostsMetod method = GetCostSharing();
    TKvorItem *base = nullptr;
    // Picks the row that the service is measured against: the direct expenses, the wages, or the
    // top row of the service's own family for methods based on sales. A missing row ends in Fail,
    // even if no period would have needed it.
    switch (method) {
    case icmMATRES:
    case icmALLDIRECT: base = RowOf(project, e, kDirectGroup, 0); break;
    case icmSALARY: base = RowOf(project, e, kDirectGroup, kSalaryIdent); break;
    default: base = RowOf(project, GetFamilyNo(), 1, 0); break;
    }
    if (!base)
        Fail("TServiceGainItem.CalcCostRealize");
    if (!FSlaveList)
        Fail("TServiceGainItem.CalcCostRealize");
    for (int p = FromIndex; p <= ToIndex; ++p) {
        for (int row = kCostShareRow; row <= kCostInsuranceRow; ++row)
            SetCostData(row, p, 0.0);
        const Currency s = GetSValue(p);
        if (GetNValue(p).IsZero() && s.IsZero())
            continue;
        // 1. Direct costs through the norms; materials, labour and contributions in raw units.
        long double direct = 0, materials = 0, labour = 0, contributions = 0;
        ForEachServiceLink(FSlaveList.get(), [&](TDependentItem *link) {
            const long double v = link->GetValue(p, kKindCostOfSales);
            direct += v;
            TKvorItem *owner = link->OwnerItem();
            // A link without an owner row still counts as direct cost, but its kind is unknown, so
            // it enters neither materials nor labour.
            if (!owner)
                return;
            // The materials count only for the materials method; the wages
            // count for every method: their contributions are the service's
            // whatever the indirect expenses are shared by.
            if (method == icmMATRES && owner->EcoFlagSet(efMATRES)) {
                materials += v * 10000.0L;
            } else if (owner->EcoFlagSet(efSALARY)) {
                labour += v * 10000.0L;
                if (!fact)
                    contributions += v * KindOf(owner, p, 55).Raw();
            }
        });
        // 2. A reported variant shares the contributions by the labour.
        if (fact && labour > 0) {
            TKvorItem *total = method == icmSALARY ? base : RowOf(project, e, kDirectGroup, kSalaryIdent);
            if (!total)
                Fail("TServiceGainItem.CalcCostRealize");
            // Takes the same part of the contributions as the service has of the wages. With
            // contributions of 300, total wages of 1000 and labour of 200, the service gets 300 *
            // 200 / 1000 = 60. If total wages are not above zero, the contributions stay 0 and the
            // division is avoided.
            if (const Currency ts = total->GetSValue(p); ts > Currency())
                contributions = RawRounded(ItemData(RowOf(project, e, kDirectGroup, kPayrollChargesIdent), p, 0).Raw() *
                                           labour / ts.Raw())
                                    .Raw();
        }
        // 3.
        SetCostData(kCostInsuranceRow, p, static_cast<double>(contributions / 10000.0L));
        // 4. The service's share of the allocated expenses.
        long double share = 0;
        switch (method) {
        case icmMATRES:
        case icmALLDIRECT: {
            // The sum that stands for a share of 1, in raw units. Deleted rows do not count. Under
            // icmALLDIRECT a row in the in-total mode is left out, because step 5 spreads that row
            // by the very share being worked out here.
            long double sharing = 0;
            for (int i = 0; i < base->GetCount(); ++i) {
                auto *child = dynamic_cast<TKvorItem *>(base->GetItems(i));
                if (!child || child->EcoFlagSet(efDELETED))
                    continue;
                if (child->EcoFlagSet(efMATRES))
                    sharing += KindOf(child, p, kKindSForProducts).Raw();
                else if (method == icmALLDIRECT &&
                         (child->GetIdentNo() == kSalaryIdent || child->GetIdentNo() == 51) &&
                         child->GetInTotal() < meINTOTAL)
                    sharing += KindOf(child, p, 0).Raw();
            }
            if (sharing > 0)
                share = (method == icmMATRES ? materials / 10000.0L : direct) / sharing * 10000.0L;
            break;
        }
        case icmSALARY:
            if (const Currency bs = base->GetSValue(p); !bs.IsZero())
                share = labour / bs.Raw();
            break;
        case icmGAIN:
        case icmPRICE:
            if (const Currency bs = base->GetSValue(p); !bs.IsZero())
                share = static_cast<long double>(KindOf(this, p, kKindSRounded).Raw()) / bs.Raw();
            break;
        default: break;
        }
        // An infinite or undefined share would spread into the production and full cost and into
        // CostOnRow. Zero just leaves the allocated expenses out.
        if (!std::isfinite(share))
            share = 0;
        SetCostData(kCostShareRow, p, static_cast<double>(share));
        // 5. The allocated expenses of the direct rows: the materials for
        // services, the rows in the in-total mode and the contributions, in
        // this order (a contributions row kept in total is shared).
        TKvorItem *directRoot = RowOf(project, e, kDirectGroup, 0);
        if (!directRoot)
            Fail("TServiceGainItem.CalcCostRealize");
        // Kept in raw units. Each product is rounded before it is added, the way CostOnRow rounds
        // a shared row, so the total fits the amounts shown row by row.
        long double allocated = 0;
        for (int i = 0; i < directRoot->GetCount(); ++i) {
            auto *child = dynamic_cast<TKvorItem *>(directRoot->GetItems(i));
            if (!child)
                continue;
            if (child->GetIdentNo() == 91)
                allocated += RawRounded(KindOf(child, p, kCostIndirect).Raw() * share).Raw();
            else if (child->GetInTotal() == meINTOTAL)
                allocated += RawRounded(child->GetSValue(p).Raw() * share).Raw();
            else if (child->GetIdentNo() == kPayrollChargesIdent)
                allocated += contributions;
        }
        // 6. and 7.
        const long double production = direct + allocated / 10000.0L;
        // Production cost is the direct cost plus the allocated direct rows, and full cost adds
        // the shared indirect expenses. Direct 500, allocated 100, indirect 1000 and share 0.25
        // give 600 and 850.
        SetCostData(kCostProductionRow, p, static_cast<double>(production));
        TKvorItem *indirect = RowOf(project, e, kIndirectGroup, 0);
        if (!indirect)
            Fail("TServiceGainItem.CalcCostRealize");
        SetCostData(kCostFullRow, p,
                    static_cast<double>(production + RawRounded(indirect->GetSValue(p).Raw() * share).Raw() / 10000.0L));
    }
}

// Returns the figure by which this service is weighed under AMetod. Sales, price and quantity
// methods use the service's own values; the others add up its norm links, with materials and wages
// filtered by the owner row's flag. A method without a filter counts the links whatever their
// owner.
void TServiceGainItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    switch (AMetod) {
    case icmGAIN: Value = KindOf(this, I, kKindSRounded); return;
    case icmPRICE: Value = EcoMultiply(GetNValue(I), GetCValue(I)); return;
    case icmCOUNT: Value = GetNValue(I); return;
    default: break;
    }
    long double sum = 0;
    for (int i = 0; FSlaveList && i < FSlaveList->GetCount(); ++i) {
        auto *link = dynamic_cast<TDependentItem *>(FSlaveList->GetItems(i));
        if (!link)
            continue;
        TKvorItem *owner = link->OwnerItem();
        if (AMetod == icmMATRES && !(owner && owner->EcoFlagSet(efMATRES)))
            continue;
        if (AMetod == icmSALARY && !(owner && owner->EcoFlagSet(efSALARY)))
            continue;
        sum += link->GetValue(I, kKindCostOfSales);
    }
    Value = Money(sum);
}

// ---- TMainServiceItem -------------------------------------------------------------------------

void TMainServiceItem::CalcCostRealize(int FromIndex, int ToIndex)
{
    // The row only passes the call on and stores no cost for itself here.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TServiceGainItem *>(GetItems(i)))
            child->CalcCostRealize(FromIndex, ToIndex);
}

// ---- TPlanServiceItem -------------------------------------------------------------------------

TPlanServiceItem::TPlanServiceItem(TKvorHostObject *AOwner) : TServiceGainItem(AOwner, DefaultFieldsCount())
{
    FCustomers = std::make_unique<TPartnerLinksObject>(this);
}

TPlanServiceItem::~TPlanServiceItem()
{
    // The list has to learn that the whole tree is going before it is released. Releasing it in
    // the destructor body means that the customers go while the other members of the service still
    // exist.
    if (FCustomers && (!FOwner || FOwner->GetDestroying()))
        FCustomers->MarkDestroying();
    FCustomers.reset();
}

// Finds the customer whose figures can stand for the service's one to one. With several customers,
// or with another currency or scale, an entered number could not be handed over unchanged, so the
// result is null and GetCanEdit refuses the entry.
TKvorItem *TPlanServiceItem::SingleCustomerInVariantCurrency()
{
    if (FCustomers->GetCount() != 1)
        return nullptr;
    auto *customer = dynamic_cast<TCustomerItem *>(FCustomers->GetItems(0));
    if (!customer || customer->ItemCurrencyCode() != GetCurrencyCode() ||
        customer->ItemScaleValue() != GetScaleValue())
        return nullptr;
    return customer;
}

void TPlanServiceItem::SetNDSRate(Currency Value)
{
    if (Value == FNDSRate)
        return;
    FNDSRate = Value;
    if (!GetInUse())
        SetModified(true);
}

Currency TPlanServiceItem::GetNDSValue(int I)
{
    // A group reads its stored sum, since its services may have different rates.
    // PlanServiceEvaluate and TotalServiceEvaluate write that sum.
    if (GetCount() > 0)
        return I >= 1 && I <= GetRange() ? MatrixValue(I, 4) : Currency();
    // S x rate percent / 100.
    return RawRounded(static_cast<long double>(GetSValue(I).Raw()) * FNDSRate.Raw() / 100.0L / 10000.0L);
}

void TPlanServiceItem::SetNDSValue(int I, Currency Value)
{
    if (I >= 1 && I <= GetRange() && MatrixValue(I, 4) != Value)
        StoreMatrixValue(I, 4, Value);
}

void TPlanServiceItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TPlanServiceItem.SetSValue");
    if (I < 1 || I > GetRange() || MatrixValue(I, 0) == Value)
        return;
    StoreMatrixValue(I, 0, Value);
    if (GetLoading())
        return;
    // The price follows from sales and quantity, even inside an open update. Code that wants
    // another price has to store it after the sales.
    StoreMatrixValue(I, 2, EcoDivide(Value, GetNValue(I)));
    if (FParent)
        FParent->SetModified(true);
}

// Sales are kept and the price gives way: with sales of 500, a change of quantity from 2 to 4
// lowers the price from 250 to 125.
void TPlanServiceItem::RecalcByNValue(int I, Currency N)
{
    StoreMatrixValue(I, 2, EcoDivide(GetSValue(I), N));
}

TTypeEcoData TPlanServiceItem::GetDataType(int J, int)
{
    switch (J) {
    case 1:
    case 41: return dtNat;
    case 2:
    case 12:
    case 42: return dtPrice;
    default: return dtCost;
    }
}

void TPlanServiceItem::GetData(Currency &AData, int I, int J)
{
    // Kinds 40 to 42 are the editable twins of 0 to 2. They read the same values, but SetData
    // sends them to the customer.
    if (J >= 40 && J <= 42)
        J -= 40;
    TServiceGainItem::GetData(AData, I, J);
}

void TPlanServiceItem::SetData(Currency AData, int I, int J)
{
    if (J >= 40 && J <= 42) {
        // Typed in the service revenue window: the single customer stores it
        // and re-derives by this family's factor, the window's computed figure.
        if (FCustomers->GetCount() == 1)
            if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(0)))
                customer->SetData(AData, I, J - 40);
        // Returns even when there is not exactly one customer. The entry is then dropped, as it
        // could not be split among several.
        return;
    }
    TServiceGainItem::SetData(AData, I, J);
}

bool TPlanServiceItem::GetCanEdit(int, int J)
{
    if (GetCount() > 0)
        return false;
    return J >= 40 && J <= 42 && SingleCustomerInVariantCurrency() != nullptr;
}

TKvorHostObject *TPlanServiceItem::GetPartnerList(qint16)
{
    return FCustomers.get();
}

// Groups whose services share a quantity get the evaluator that sums it. The other evaluator sums
// the money and sets quantity and price to zero.
void TPlanServiceItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? PlanServiceEvaluate : TotalServiceEvaluate);
}

// Hands the flag down through the groups until it reaches rows without children, where it lands on
// the norm lists.
void TPlanServiceItem::ChildrenModified(bool Value)
{
    if (GetCount() > 0) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                child->ChildrenModified(Value);
        return;
    }
    FSlaveList->SetModified(Value);
}

void TPlanServiceItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TPlanServiceItem.AssignData");
    auto *r = CreateStructAs<TProductDataStruct>(static_cast<TKvorCreateStruct *>(P));
    if (!r) {
        TCustomEcoItem::AssignData(P);
        return;
    }
    const int t = IndexOfDate(r->Date);
    if (t < 1 || t > GetRange())
        return;
    // Sales and quantity may each derive a new price, so the price that came with the data has to
    // be set last to stand.
    SetSValue(t, r->S);
    SetNValue(t, r->N);
    SetCValue(t, r->C);
    // The single customer needs the same figures, because ServCustomersEvaluate later overwrites
    // the service from its customers. One common update holds the three changes together.
    if ((!GetInUse() || GetImportDate() > 0) && FCustomers->GetCount() == 1)
        if (auto *customer = dynamic_cast<TKvorItem *>(FCustomers->GetItems(0)))
            customer->RunInUpdate([&] {
                customer->SetData(r->N, t, kKindN);
                customer->SetData(r->C, t, kKindC);
                customer->SetData(r->S, t, kKindS);
            });
}

void TPlanServiceItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TPlanServiceItem *>(Source);
    if (!source)
        Fail("TPlanServiceItem.AssignHead");
    RunInUpdate([&] {
        TGainItem::AssignHead(Source);
        FNDSRate = source->FNDSRate;
    });
}

// The rate follows the base head in the stream, and LoadHeadFromStream has to read in the same
// order. A change to one needs the same change in the other.
void TPlanServiceItem::SaveHeadToStream(TStream &Stream)
{
    TGainItem::SaveHeadToStream(Stream);
    WriteFloat(Stream, FNDSRate.ToDouble());
}

void TPlanServiceItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TGainItem::LoadHeadFromStream(Stream);
        const double rate = ReadFloat(Stream);
        // A rate that is no number or is 1e12 or more becomes 0. The field is written directly,
        // because SetNDSRate could mark the service as modified just by loading it.
        FNDSRate = std::isfinite(rate) && std::fabs(rate) < 1e12 ? Currency::FromDouble(rate) : Currency();
    });
}

void TPlanServiceItem::SetDeleted(bool Value)
{
    auto *parent = dynamic_cast<TPlanServiceItem *>(FParent);
    // Taken before the base call for the same reason as in TServiceGainItem::SetDeleted, which
    // moves the norms. This method then adds what a planned service has besides: its customers and
    // its VAT rate.
    const bool onlyChild = Value && !GetDeleted() && parent && parent->GetCount() == 1 && parent->GetItems(0) == this;
    TServiceGainItem::SetDeleted(Value);
    if (!onlyChild)
        return;
    // PartnerRows gives a vector of its own, so the loop is not disturbed when SetParent takes a
    // customer out of the list.
    for (TKvorItem *customer : PartnerRows(FCustomers.get()))
        customer->SetParent(parent);
    parent->SetNDSRate(FNDSRate);
}

void TPlanServiceItem::SetNewUnitValue(int ACode, int RecalcMode, double ARate)
{
    // Decided before the base call, after which the unit code may already equal ACode and the
    // customers would be left in the old unit.
    const bool scaleCustomers = ACode != GetUnitCode() && GetCount() == 0 && RecalcMode != 0 && ARate != 0;
    // The service's own values first: a customer's change re-evaluates the
    // service from its customers, which then gives the same quantities.
    TServiceGainItem::SetNewUnitValue(ACode, RecalcMode, ARate);
    if (scaleCustomers)
        for (TKvorItem *customer : PartnerRows(FCustomers.get()))
            customer->SetNewUnitValue(ACode, RecalcMode, ARate);
}

// Gives the service one row for other consumers. The service's figures come from its customers, so
// without such a row there would be no place to enter them.
void TPlanServiceItem::MakeDefaultCustomer()
{
    TKvorItem *customer = NewDefaultPartnerRow(this, u"TServiceCustomerItem"_s, kCustomerRowsGroupBase,
                                               kOtherCustomersRowIdent, u"Прочие потребители"_s);
    if (!customer)
        Fail("TPlanServiceItem.Init");
    customer->Init(nullptr);
}

// Has to run once the rows below are in place, since the child count decides between a group and a
// service. The tax row holds the VAT rate as a fraction and the service needs a percentage, hence
// the factor 100: raw 1800 for 0.18 becomes 180000, that is 18. A rate that is already set is
// kept.
void TPlanServiceItem::Init(void *P)
{
    (void)P;
    // 1. A new service of a new variant takes the VAT rate of the tax section.
    if (FNDSRate.IsZero() && GetInUse() && GetIsCreateNewProject() && !GetSecondary() && StreamFormatVersion == 0)
        if (TKvorObject *vat = SearchObject(kTaxesFamily, 0, 1))
            FNDSRate = Currency::FromRaw(KindOf(vat, 1, kKindTaxRate).Raw() * 100);
    // 2. A group sums its services.
    if (GetCount() > 0) {
        SetSumEvaluator(EcoFlagSet(efHASNATDATA));
        ClearErrorsIn(1, GetRange());
        return;
    }
    // 3. A service is evaluated from its customers.
    SetOnEvaluate(ServCustomersEvaluate);
    if (!EcoFlagSet(efHASNATDATA))
        SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
    // 4. Its customers: its own, its parent's, or the other consumers.
    if (FCustomers->GetCount() > 0) {
        for (TKvorItem *customer : PartnerRows(FCustomers.get()))
            customer->Init(nullptr);
        return;
    }
    if (auto *parent = dynamic_cast<TPlanServiceItem *>(FParent); parent && parent->FCustomers->GetCount() > 0) {
        // A service that has become the child of another takes over its customers, so that they
        // sit on the row evaluated from them. The copied vector stays valid while SetParent
        // changes the parent's list.
        std::vector<TKvorItem *> customers = PartnerRows(parent->FCustomers.get());
        for (auto it = customers.rbegin(); it != customers.rend(); ++it)
            (*it)->SetParent(this);
        return;
    }
    MakeDefaultCustomer();
}

// ---- TPlanMainServiceItem ---------------------------------------------------------------------

Currency TPlanMainServiceItem::GetNDSRate()
{
    // Without a tax row the rate is 18 percent. During destruction the tax row is not touched
    // either, since it belongs to another part of the project and may be gone already.
    if (!FNDSItem || GetDestroying())
        return Currency::FromInt(18);
    return Currency::FromRaw(KindOf(FNDSItem, 1, kKindTaxRate).Raw() * 100);
}

Currency TPlanMainServiceItem::GetNDSValue(int I)
{
    return I >= 1 && I <= GetRange() ? MatrixValue(I, 4) : Currency();
}

void TPlanMainServiceItem::SetNDSValue(int I, Currency Value)
{
    if (I >= 1 && I <= GetRange() && MatrixValue(I, 4) != Value)
        StoreMatrixValue(I, 4, Value);
}

void TPlanMainServiceItem::ChildrenModified(bool Value)
{
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            child->ChildrenModified(Value);
}

void TPlanMainServiceItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? PlanServiceEvaluate : TotalServiceEvaluate);
}

void TPlanMainServiceItem::Init(void *P)
{
    TCustomEcoItem::Init(P);
    FNDSItem = SearchObject(kTaxesFamily, 1, 1);
}

// ---- evaluation ---------------------------------------------------------------------------------

namespace {

// Checks the types of the children before evaluating them, so a foreign child ends in Fail with
// nothing half done. Children that are neither modified nor in use are returned without a new
// evaluation and enter the sums with the values they have.
std::vector<TGainItem *> EvaluatedChildren(TKvorItem *Row, int FromIndex, int ToIndex, const char *Place)
{
    std::vector<TGainItem *> children;
    for (int i = 0; i < Row->GetCount(); ++i) {
        auto *child = dynamic_cast<TGainItem *>(Row->GetItems(i));
        if (!child)
            Fail(Place);
        children.push_back(child);
    }
    for (TGainItem *child : children)
        if (child->GetModified() || child->GetInUse())
            child->Evaluate(FromIndex, ToIndex);
    return children;
}

} // namespace

void PlanServiceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TGainItem *>(Item);
    if (!row)
        Fail("PlanServiceEvaluate");
    FromIndex = std::max(FromIndex, 1);
    const std::vector<TGainItem *> children = EvaluatedChildren(row, FromIndex, ToIndex, "PlanServiceEvaluate");
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency s, n, vat;
        for (TGainItem *child : children) {
            s += child->GetSValue(t);
            n += KindOf(child, t, kKindN);
            vat += KindOf(child, t, kKindVAT);
        }
        row->SetSValue(t, s);
        row->SetNValue(t, n);
        // The group price is the average weighted by quantity: 2 at 100 and 3 at 50 give 350 / 5 =
        // 70. It is set after sales and quantity, since those setters may derive a price
        // themselves.
        row->SetCValue(t, EcoDivide(s, n));
        row->SetNDSValue(t, vat);
    }
}

// Sums sales and VAT for services without a common quantity. The money still adds up, but
// quantities in different units do not.
void TotalServiceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TGainItem *>(Item);
    if (!row)
        Fail("TotalServiceEvaluate");
    FromIndex = std::max(FromIndex, 1);
    const std::vector<TGainItem *> children = EvaluatedChildren(row, FromIndex, ToIndex, "TotalServiceEvaluate");
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency s, vat;
        for (TGainItem *child : children) {
            s += child->GetSValue(t);
            vat += KindOf(child, t, kKindVAT);
        }
        row->SetSValue(t, s);
        // Zeros are written on purpose, so that no quantity or price from an earlier evaluation
        // remains beside the new sales.
        row->SetNValue(t, Currency());
        row->SetCValue(t, Currency());
        row->SetNDSValue(t, vat);
    }
}

// Carries the totals of the customer list into the service. An unmodified service that is not in
// use is left alone, so a change at a customer has to mark the service as modified to show up
// here.
void ServCustomersEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TPlanServiceItem *>(Item);
    if (!row)
        Fail("ServCustomersEvaluate");
    if (!row->GetModified() && !row->GetInUse())
        return;
    FromIndex = std::max(FromIndex, 1);
    TPartnerLinksObject *customers = row->FCustomers.get();
    // With the update open, SetNValue skips its own recalculation, and the price is settled by the
    // last store of each period.
    row->RunInUpdate([&] {
        for (int t = FromIndex; t <= ToIndex; ++t) {
            const Currency n = KindOf(customers, t, kKindN);
            const Currency s = KindOf(customers, t, kKindS);
            row->SetNValue(t, n);
            row->SetSValue(t, s);
            // A single customer's price is copied, because S / N could differ from it by rounding:
            // 3 pieces for 10 give 3.3333, which no longer multiplies back to 10. Several
            // customers have no common price, so the average is used.
            row->StoreMatrixValue(t, 2, customers->GetCount() == 1 ? KindOf(customers, t, kKindC) : EcoDivide(s, n));
        }
    });
    // Cleared last, once their totals have been taken over.
    customers->SetModified(false);
}
