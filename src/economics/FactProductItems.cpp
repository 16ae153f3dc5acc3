/*
 * Computes the cost of one unit sold for reported products and prepares the bases by which
 * indirect costs are shared among them. TFactGainItem::CalcCostRealize asks the costs family for a
 * period's rate and hands it down to the products, where CalcCostOneRealize builds the unit cost
 * from the product's links to expense rows and from the period totals of the costs family; group
 * rows average their children. CalcIndirectRate stores the sharing base of a period before the
 * rates are worked out from it. Both classes can also copy their values, date by date, into a
 * union row, products converting units on the way.
 */
#include "economics/FactProductItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/RowValues.h"
#include "economics/EcoConsts.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"

#include <cmath>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TFactProductItem, TProductItem)
KVOR_DEFINE_OBJECT_CLASS(TFactGainItem, TCustomProductItem)

namespace {

// A programming error naming the place where it was found.
constexpr quint16 kInfoUnitRate = 113;
constexpr int kRateShare = 151;                // the product's share per unit sold
// 158 and 159 serve twice: here as slots for SetCostData and GetCostData, below as kinds asked of
// an expense row through KindOf.
constexpr int kCostDirectOne = 158;            // direct cost of one unit sold
constexpr int kCostAllocatedOne = 159;         // allocated cost of one unit sold
constexpr int kKindCharged = 158;              // an expense row's part charged to products
constexpr int kKindEnteredAsTotal = 159;       // a material row's part entered as a total
constexpr qint16 kMaterialsTotalIdent = 91;
constexpr qint16 kOtherDirectIdent = 51;
// A costing rate at or below this counts as no rate, and the unit costs then stay zero.
constexpr double kNoRate = 0.00001;

// Rouble sums of periods before the denomination read in thousands.
Currency Denominated(TKvorObject *Row, int I, Currency S)
{
    // A sum of 2,500,000 in such a period reads as 2,500. The stored value is not touched, so this
    // belongs in reading paths only.
    return !S.IsZero() && Row->ValidDenomination(I) ? S / 1000.0 : S;
}

// A value in currency units stored as fixed point; nothing that is no number.
Currency FromUnits(double Value)
{
    // Divisions by zero in double arithmetic end here as a zero sum instead of an infinity or NaN.
    return std::isfinite(Value) ? Currency::FromDouble(Value) : Currency();
}

// A row of the reported costs family the costing cannot do without.
TKvorItem *CostRow(TKvorObject *From, qint16 Group, qint16 Ident, const char *Place)
{
    // A row that is absent and a row of another type fail the same check, so callers use the
    // result without testing it.
    auto *row = dynamic_cast<TKvorItem *>(From->SearchObject(kFactCostsFamily, Group, Ident));
    Require(row != nullptr, Place);
    return row;
}

template <class F>
void ForEachChildRow(TKvorItem *Row, F &&Visit)
{
    // Visits direct children only, deleted ones included; a visitor that must leave those out
    // checks GetDeleted itself.
    for (int i = 0; i < Row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)))
            Visit(child);
}

// The direct salary (7) and the other direct costs (51) count with all
// direct costs only when they are charged to products.
bool ChargedDirectRow(TKvorItem *Row)
{
    return Row->GetIdentNo() == kSalaryIdent || Row->GetIdentNo() == kOtherDirectIdent;
}

// A copied product record in the union row's unit: quantities scaled, the
// price kept on the same revenue.
void ConvertProductRecord(TProductDataStruct &R, double Factor)
{
    // Factor 0 is JoinUnitFactor's answer for "no conversion", so the record stays as it is.
    if (Factor == 0.0)
        return;
    R.PN = R.PN * Factor;
    R.Q = R.Q * Factor;
    if (!R.N.IsZero()) {
        // The price is derived after the quantity is scaled. With factor 1000, 2 units sold for
        // 500 at 250 become 2000 units at 0.25, still 500. With nothing sold there is no revenue
        // to divide, so the price is scaled directly.
        R.N = R.N * Factor;
        R.C = EcoDivide(R.S, R.N);
    } else {
        R.C = R.C / Factor;
    }
}

const TDatedJoinStruct *RequireJoin(TJoinStruct *P, TKvorItem *&Union, const char *Place)
{
    // A missing record and a target that is no TKvorItem both leave Union null and fail the one
    // check below.
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    Union = join ? dynamic_cast<TKvorItem *>(join->Dest) : nullptr;
    Require(Union != nullptr, Place);
    return join;
}

} // namespace

// Gives the number by which the source's quantities are multiplied to fit the union row's unit.
// Zero means copy unchanged: the units are equal, one of them is not set, or the rate is not
// finite.
double JoinUnitFactor(TKvorItem *Source, TKvorItem *Union)
{
    const int u = Source->GetUnitCode(), w = Union->GetUnitCode();
    if (u > 0 && w > 0 && u != w) {
        double f = 0.0;
        Source->Owner()->GetInfo(TInfoDst(&f), kInfoUnitRate, w, u);
        return std::isfinite(f) ? f : 0.0;
    }
    // A union row with a negative unit code takes over the source's unit, so later sources are
    // compared with that one.
    if (w < 0 && Source->EcoFlagSet(efJOINUNITCODE))
        Union->SetUnitCode(u);
    return 0.0;
}

// ---- TFactProductItem ------------------------------------------------------------------------------

Currency TFactProductItem::GetSRValue(int I)
{
    return Denominated(this, I, GetSValue(I));
}

bool TFactProductItem::GetCanEdit(int, int J)
{
    if (!IsLeaf())
        return false;
    switch (J) {
    case 0: case 1: case 2: case 3: case 7: return true;
    default: return false;
    }
}

void TFactProductItem::CalcOneDirectCost(int I)
{
    if (!IsLeaf()) {
        ForEachProduct([&](TCustomProductItem *child) { child->CalcOneDirectCost(I); });
        return;
    }
    Require(FSlaveList != nullptr, "TFactProductItem.CalcOneDirectCost");
    for (int i = 0; i < FSlaveList->GetCount(); ++i) {
        auto *link = dynamic_cast<TProductSlaveItem *>(FSlaveList->GetItems(i));
        Require(link != nullptr, "TFactProductItem.CalcOneDirectCost");
        link->CalcRealizeData(I);
    }
}

// Sets the cost of one unit sold in period I. A leaf adds its direct cost per unit to its share of
// the costs not charged to products; a group divides its children's totals by its own quantity, so
// totals of 300 and 500 over 40 units give 20.
void TFactProductItem::CalcCostOneRealize(int I, double Rate)
{
    constexpr const char *kPlace = "TFactProductItem.CalcCostOneRealize";
    // Results are cleared first, so each early return below leaves zeros and not the figures of an
    // earlier calculation.
    SetRSValue(I, 0.0);
    SetCostData(kCostOne, I, Currency());
    const double n = GetNValue(I).ToDouble();
    if (!IsLeaf()) {
        if (!(n > 0))
            return;
        Currency x, y;
        ForEachProduct([&](TCustomProductItem *child) {
            // The child is recalculated before its totals are read, so the sums rest on this
            // period's new figures.
            child->CalcCostOneRealize(I, Rate);
            if (Rate > kNoRate) {
                x += KindOf(child, I, kKindCostOfSales);
                y += KindOf(child, I, kKindShareTotal);
            }
        });
        SetRSValue(I, x.ToDouble() / n);
        SetCostData(kCostOne, I, FromUnits(y.ToDouble() / n));
        return;
    }
    SetCostData(kCostDirectOne, I, Currency());
    SetCostData(kCostAllocatedOne, I, Currency());
    SetRateData(kRateShare, I, 0.0);
    if (Rate <= kNoRate || n == 0)
        return;

    // Direct cost, method base and direct salary per unit sold.
    double d = 0, b = 0, salary = 0;
    const TIndirectCostsMetod method = GetCostSharing();
    Require(FSlaveList != nullptr, kPlace);
    for (int i = 0; i < FSlaveList->GetCount(); ++i) {
        auto *link = dynamic_cast<TProductSlaveItem *>(FSlaveList->GetItems(i));
        Require(link != nullptr, kPlace);
        // Each link ties the product to one expense row; its per-unit value always enters the
        // direct cost, and also the salary or the material base when the row's flags say so.
        const double v = link->GetValue(I, kKindNormPerUnit2);
        TKvorItem *expense = link->OwnerItem();
        Require(expense != nullptr, kPlace);
        d += v;
        if (expense->EcoFlagSet(efSALARY) && expense->GetGroupNo() == kDirectGroup)
            salary += v;
        if (method == icmMATRES && expense->EcoFlagSet(efMATRES))
            b += v;
    }
    if (method == icmSALARY)
        b = salary;
    else if (method == icmALLDIRECT)
        b = d;
    // This test relies on the order of the enum: methods before icmGAIN take their base from the
    // links above, and without one nothing is stored. The others set b in the switch below.
    if (method < icmGAIN && b == 0)
        return;

    // The total of the method's base in the period.
    Currency total;
    switch (method) {
    case icmMATRES:
    case icmALLDIRECT:
        ForEachChildRow(CostRow(this, kDirectGroup, 0, kPlace), [&](TKvorItem *row) {
            if (row->GetDeleted())
                return;
            if (row->EcoFlagSet(efMATRES))
                total += KindOf(row, I, kKindCharged);
            else if (method == icmALLDIRECT && ChargedDirectRow(row) && PerProduct(row->GetInTotal()))
                total += KindOf(row, I, kKindSRounded);
        });
        break;
    case icmSALARY: total = KindOf(CostRow(this, kDirectGroup, kSalaryIdent, kPlace), I, kKindSRounded); break;
    case icmGAIN:
    case icmPRICE: {
        TKvorObject *gain = GetGainItem();
        Require(gain != nullptr, kPlace);
        total = KindOf(gain, I, kKindS);
        // The base of one unit is its price. At a price of 20 and a total revenue of 1000 the
        // share is 0.02, so indirect costs of 500 add 10 to each unit.
        b = GetCValue(I).ToDouble();
        break;
    }
    case icmCOUNT: {
        TKvorObject *gain = GetGainItem();
        Require(gain != nullptr, kPlace);
        total = KindOf(gain, I, kKindQuantity);
        // Production is spread over the units sold. With 50 made, 40 sold and 500 made in total, b
        // is 1.25 and the share 0.0025; over 40 units that gives back 0.1, which is 50 of 500.
        b = GetPNValue(I).ToDouble() / n;
        break;
    }
    default: break;
    }
    const double share = total.IsZero() ? 0.0 : b / total.ToDouble();
    SetRateData(kRateShare, I, std::isfinite(share) ? share : 0.0);

    // Payroll charges follow the direct salary.
    if (PerProduct(GetInTotal())) {
        const double w = KindOf(CostRow(this, kDirectGroup, kSalaryIdent, kPlace), I, kKindSRounded).ToDouble();
        const double z = KindOf(CostRow(this, kDirectGroup, kPayrollChargesIdent, kPlace), I, kKindSRounded).ToDouble();
        // With 6 of salary per unit, a salary total of 300 and charges of 90, the unit bears 90 *
        // 6 / 300 = 1.8. A zero salary total adds nothing.
        d += w == 0 ? 0.0 : z * (salary / w);
    }
    SetCostData(kCostDirectOne, I, FromUnits(d));
    SetCostData(kCostOne, I, FromUnits(d));

    // The allocated costs per unit: the direct costs entered as totals and the indirect costs.
    const double rate = GetRateData(kRateShare, I);
    double allocated = 0;
    if (rate != 0) {
        ForEachChildRow(CostRow(this, kDirectGroup, 0, kPlace), [&](TKvorItem *row) {
            // Material rows give only the part entered as a total, since their charged part
            // already came through the links. Other rows count in full, unless they are kept per
            // product.
            int kind = kKindEnteredAsTotal;
            if (!row->EcoFlagSet(efMATRES)) {
                if (PerProduct(row->GetInTotal()))
                    return;
                kind = kKindSRounded;
            }
            Currency v = KindOf(row, I, kind);
            if (v.IsZero())
                return;
            v = FromUnits(v.ToDouble() * rate);
            allocated += v.ToDouble();
            SetCostData(kCostOne, I, GetCostData(kCostOne, I) + v);
        });
        // Indirect costs enter the allocated cost and the full unit cost set below, but not
        // kCostOne, which holds direct costs only.
        allocated += KindOf(CostRow(this, kIndirectGroup, 0, kPlace), I, kKindSRounded).ToDouble() * rate;
    }
    SetCostData(kCostAllocatedOne, I, FromUnits(allocated));
    SetRSValue(I, d + allocated);
}

void TFactProductItem::JoinTo(TJoinStruct *P)
{
    constexpr const char *kPlace = "TFactProductItem.JoinTo";
    TKvorItem *target = nullptr;
    const TDatedJoinStruct *join = RequireJoin(P, target, kPlace);
    auto *product = dynamic_cast<TCustomProductItem *>(target);
    Require(product != nullptr, kPlace);
    // The first source with a code names the union product; later sources do not overwrite it.
    if (product->GetCharCode().isEmpty() && !GetCharCode().isEmpty()) {
        if (auto *gain = dynamic_cast<TGainItem *>(product))
            gain->SetProductId(GetProductId());
        product->SetCharCode(GetCharCode());
    }
    if (IsLeaf()) {
        const double factor = JoinUnitFactor(this, product);
        TProductDataStruct record;
        for (TDateTime date : join->Dates) {
            KvorInitProductDataStruct(&record);
            record.Date = date;
            AskData(static_cast<TKvorCreateStruct *>(&record));
            ConvertProductRecord(record, factor);
            product->AssignData(static_cast<TKvorCreateStruct *>(&record));
            // The opening stock of the union's first joined period, and every
            // stock where the union's stocks are typed.
            const int m = product->IndexOfDate(date);
            if (m == 1 || (m > 1 && !product->NeedRestAutoCalc())) {
                // Periods are matched by date, as the two rows may number them differently. For
                // the union's period 3 the date of its period 2 is looked up in the source, and
                // the stock is skipped when the source lacks that date.
                const int e = IndexOfDate(product->GetDate(m - 1));
                if (e >= 0 && e <= GetRange()) {
                    const Currency q = factor != 0.0 ? GetQValue(e) * factor : GetQValue(e);
                    product->SetQValue(m - 1, q);
                    product->SetQSValue(m - 1, GetQSValue(e));
                }
            }
        }
    }
    // Join state only: the reported variable expense and material rows find
    // the product's counterpart by it; the source is not changed by a join.
    SetImportIdentNo(product->GetIdentNo());
}

// ---- TFactGainItem ---------------------------------------------------------------------------------

Currency TFactGainItem::GetSRValue(int I)
{
    return Denominated(this, I, TCustomProductItem::GetSRValue(I));
}

void TFactGainItem::SetPNValue(int P, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && P >= 1 && P <= GetRange(), "TTotalGainItem.SetPNValue");
    if (Value == MatrixValue(P, GetPNDataIndex()))
        return;
    RunInUpdate([&] { StoreMatrixValue(P, GetPNDataIndex(), Value); });
}

void TFactGainItem::SetFlags(quint32 Value, bool Enable)
{
    const quint32 natData = EcoFlagToStd(efHASNATDATA);
    // Read before the inherited call changes the flags, so that only a real switch from on to off
    // reaches the family.
    const bool hadNatData = FlagSet(natData);
    TCustomProductItem::SetFlags(Value, Enable);
    // Without summed quantities the production volumes of the range are gone:
    // a sharing of indirect costs by them cannot go on.
    if ((Value & natData) && !Enable && hadNatData)
        if (TFamily *family = OwnerFamily(); family && family->GetCostSharing() == icmCOUNT)
            ChangingInTotal(GetIdentNo());
}

void TFactGainItem::GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value)
{
    constexpr const char *kPlace = "TFactGainItem.GetAllocationBase";
    // Cleared first, so a method without a case below yields a zero base.
    Value = Currency();
    switch (AMetod) {
    case icmMATRES: Value = KindOf(CostRow(this, kDirectGroup, kMaterialsTotalIdent, kPlace), I, kKindSForProducts); break;
    case icmSALARY: Value = KindOf(CostRow(this, kDirectGroup, kSalaryIdent, kPlace), I, kKindS); break;
    case icmALLDIRECT:
        ForEachChildRow(CostRow(this, kDirectGroup, 0, kPlace), [&](TKvorItem *row) {
            if (row->GetDeleted())
                return;
            if (row->EcoFlagSet(efMATRES))
                Value += KindOf(row, I, kKindSForProducts);
            else if (ChargedDirectRow(row) && row->GetIsDirectCost())
                Value += KindOf(row, I, kKindS);
        });
        break;
    case icmGAIN: Value = KindOf(this, I, kKindS); break;
    case icmPRICE: Value = KindOf(this, I, kKindPC); break;
    case icmCOUNT: Value = KindOf(this, I, kKindQuantity); break;
    default: break;
    }
}

void TFactGainItem::CalcIndirectRate(int FromIndex, int ToIndex)
{
    const TIndirectCostsMetod method = GetCostSharing();
    for (int t = FromIndex; t <= ToIndex; ++t) {
        SetIndirectCostsData(icmNONE, t, -1.0, Currency());
        Currency base;
        GetAllocationBase(method, t, base);
        // The base must be in the record, and the direct costs calculated, before the inherited
        // method runs. The qualified call bypasses this class's own override, which would return
        // early on a matching tag.
        if (TIndirectCostsRecord *r = Record(method, t)) {
            r->Base = base;
            r->Rate = -1.0;
        }
        CalcDirectCostProduct(t);
        TCustomProductItem::CalcIndirectRate(method, t);
    }
}

void TFactGainItem::CalcIndirectRate(TIndirectCostsMetod AMetod, int I)
{
    // A record already tagged with this method is kept, so its base is not read again.
    if (CalcData(AMetod, I).Tag == quint8(AMetod))
        return;
    Currency base;
    GetAllocationBase(AMetod, I, base);
    SetIndirectCostsData(AMetod, I, -1.0, base);
    for (int i = 0; i < GetCount(); ++i) {
        auto *child = dynamic_cast<TNewGainItem *>(GetItems(i));
        KVOR_ASSERT(child != nullptr, "TFactGainItem.CalcIndirectRate");
        child->CalcIndirectRate(AMetod, I);
    }
}

void TFactGainItem::CalcCostRealize(int FromIndex, int ToIndex)
{
    TKvorObject *costs = SearchObject(kFactCostsFamily, 0, 0);
    // Period 0 is left out. Without a costs row the rate stays 0, which makes the products clear
    // their unit costs.
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        double rate = 0.0;
        if (costs)
            costs->GetInfo(TInfoDst(&rate), eco::kInfoCostToCostRate, t, 0);
        ForEachProduct([&](TCustomProductItem *child) { child->CalcCostOneRealize(t, rate); });
    }
}

void TFactGainItem::JoinTo(TJoinStruct *P)
{
    TKvorItem *target = nullptr;
    const TDatedJoinStruct *join = RequireJoin(P, target, "TFactGainItem.JoinTo");
    TProductDataStruct record;
    for (TDateTime date : join->Dates) {
        KvorInitProductDataStruct(&record);
        record.Date = date;
        AskData(static_cast<TKvorCreateStruct *>(&record));
        // Unlike the products' join, this one copies the totals without unit conversion.
        target->AssignData(static_cast<TKvorCreateStruct *>(&record));
    }
    SetImportIdentNo(target->GetIdentNo());
}
