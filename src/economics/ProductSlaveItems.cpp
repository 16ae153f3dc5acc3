/*
 * Works out, period by period, what a master product takes from an owner row: norm, input, output,
 * work in progress and average cost, in quantity and in money. Reads meet in GetValue, which
 * answers stored figures directly and hands the ordinary kinds to PlainValue along with one set of
 * looked-up switches. CalcCurrentCost fills the closing work in progress and CalcRealizeData the
 * average costs; both build on the figures of the period before, so periods have to be calculated
 * in ascending order. Figures beyond the base rows sit in FAddData, whose column 0 is the opening.
 * The link to a semi-finished product reuses this with another price and also splits the cost into
 * components.
 */
#include "economics/ProductSlaveItems.h"

#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"
#include "core/ClassCasts.h"
#include "economics/CostItems.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "economics/MatResourceItems.h"
#include "economics/CostingPasses.h"
#include "economics/ProductItems.h"
#include "statements/PeriodLists.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

using namespace eco;
using namespace Qt::StringLiterals;

KVOR_DEFINE_OBJECT_CLASS(TProductSlaveItem, TDependentItem)

namespace {

constexpr int kKindOpeningNZP = 6;
constexpr int kKindOpeningNZPMoney = 186;
constexpr int kKindNZPPercent = 23;
constexpr int kKindOutputShare = 164;
constexpr int kKindAverageCost = 130;
constexpr int kKindAverageNat = 131;
constexpr int kKindNZPNat = 132;
constexpr int kKindNZPMoney = 133;
constexpr double kFullPercent = 100.0;
constexpr quint16 kInfoUnitCostFromRow = 282;  // a product's cost of one unit from an expense row
constexpr quint16 kInfoNormFromRow = 173;      // a product's norm per unit from an expense row   // the work-in-progress percent of a product all in progress

// x rounded to 0.0001.
double RoundTo4(double X)
{
    // Infinity and NaN become 0, so a caller may divide first and round after. For example 1.23456
    // becomes 12345.6, then 12346, then 1.2346.
    return std::isfinite(X) ? double(RoundHalfEvenToInt64((long double)X * 10000.0L)) / 10000.0 : 0.0;
}

// x rounded to a whole number, halves to even.
double Whole(double X)
{
    return std::isfinite(X) ? double(RoundHalfEvenToInt64((long double)X)) : 0.0;
}

// A missing item counts as 0. The value passes through Currency, so it is no finer than that type
// even though it comes back as a double.
double KindValue(TKvorItem *Item, int I, int J)
{
    Currency value;
    if (Item)
        Item->GetData(value, I, J);
    return value.ToDouble();
}

// Whether Row is of the class of the plan products itself (not of a class
// derived from it), known by its registered name: the class information of
// the first such row is kept and compared from then on.
bool IsPlanProductRow(TKvorItem *Row)
{
    // Each thread finds the class for itself, so the cached pointer needs no lock. Once it is set,
    // rows of other classes are turned away by the pointer comparison, without comparing names
    // again.
    thread_local TKvorObjectClass planProduct = nullptr;
    const TKvorObjectClass c = Row->KvorClassType();
    if (c == planProduct)
        return true;
    if (planProduct || std::strcmp(c->Name, "TPlanProductItem") != 0)
        return false;
    planProduct = c;
    return true;
}

// The output of period P of a link's master (kind 3). A plan product answers
// it by its output alone: asked directly, as costing asks it per norm.
double OutputOf(TKvorItem *Master, int P)
{
    // The static_cast relies on the exact class check just before it; a row that fails the check,
    // or a null master, goes through KindValue instead.
    if (Master && IsPlanProductRow(Master))
        return static_cast<TCustomProductItem *>(Master)->GetPNValue(P).ToDouble();
    return KindValue(Master, P, kKindQuantity);
}

// The ids passed to AddError and AddWarning in this code are 11541, 11551 and 11591. The order of
// the arguments has to match the placeholders: the first two take the expense, the product and the
// period, while 11591 takes the product before the expense and 11592 holds the place of the
// period.
const bool kProductSlaveItemsTexts = RegisterStringResources({
    {11541, u"Затраты по статье \"%s\" на готовую продукцию \"%s\" в %s"_s},
    {11542, u" не соответствуют заданному проценту незавершенного производства в этом периоде"_s},
    {11543, u" (см. \"Затраты на производство по видам продукции\" и \"Процент затрат в НЗП\")."_s},
    {11544, u" Проверьте корректность занесенных данных или выберите другой способ задания объемов НЗП."_s},
    {11551, u"Затраты по статье \"%s\" на производство продукции \"%s\" в %s"_s},
    {11552, u" меньше, чем необходимо для выпуска заданных объемов готовой продукции этого вида"_s},
    {11553, u" (см. \"Затраты на производство по видам продукции\")."_s},
    {11591, u"Указанные затраты на производство продукции \"%s\" по статье \"%s\" не"_s},
    {11592, u"  соответствуют заданому проценту НЗП для этого вида продукции в %s"_s},
    {11593, u" (см. \"Затраты на производство по видам продукции\", \"Процент затрат в НЗП\")."_s},
});

} // namespace

TProductSlaveItem::TProductSlaveItem(TKvorHostObject *AOwner, int ADataCount) : TDependentItem(AOwner, ADataCount)
{
}

// Creates the table at first need, one column for each period plus column 0, filled with zeros.
// Until then the two opening figures live in FOpening; they are copied in here, and from then on
// the table is the copy that is read and written.
TProductSlaveItem::TAddTable &TProductSlaveItem::AddData()
{
    if (FAddData.empty()) {
        const int columns = std::max(0, GetRange()) + 1;
        FAddColumns = columns;
        FAddRows = GetAddDataCount();
        FAddData.assign(size_t(FAddRows) * size_t(columns), 0.0);
        FAddData[AddAt(kKindNZPNat - kFirstAddKind, 0)] = FOpening[0];
        FAddData[AddAt(kKindNZPMoney - kFirstAddKind, 0)] = FOpening[1];
    }
    return FAddData;
}

// Gives the cell that stands in for the table while there is none. It covers the opening quantity
// and opening money; null sends the caller to the table itself, which keeps rows that only have an
// opening figure from allocating one.
double *TProductSlaveItem::OpeningBeforeTable(int Row, int P)
{
    if (P != 0 || !FAddData.empty())
        return nullptr;
    if (Row == kKindNZPNat - kFirstAddKind)
        return &FOpening[0];
    if (Row == kKindNZPMoney - kFirstAddKind)
        return &FOpening[1];
    return nullptr;
}

double TProductSlaveItem::GetAddData(int Kind, int P)
{
    // A caller may pass either the kind number or the bare row index; anything below kFirstAddKind
    // is taken as an index already.
    const int row = Kind >= kFirstAddKind ? Kind - kFirstAddKind : Kind;
    if (FAddData.empty()) {
        if (const double *opening = OpeningBeforeTable(row, P))
            return *opening;
        AddData();
    }
    KVOR_ASSERT(row >= 0 && row < FAddRows && P >= 0 && P < FAddColumns, "TProductSlaveItem.GetAddData");
    return FAddData[AddAt(row, P)];
}

void TProductSlaveItem::SetAddData(int Kind, int P, double Value)
{
    const int row = Kind >= kFirstAddKind ? Kind - kFirstAddKind : Kind;
    if (FAddData.empty()) {
        if (double *opening = OpeningBeforeTable(row, P)) {
            // Stored without creating the table; AddData picks the figure up later.
            StoreFigure(*opening, Value, -1);
            return;
        }
        AddData();
    }
    KVOR_ASSERT(row >= 0 && row < FAddRows && P >= 0 && P < FAddColumns, "TProductSlaveItem.SetAddData");
    StoreFigure(FAddData[AddAt(row, P)], Value, P);
}

void TProductSlaveItem::PrefetchPeriod(int P, bool WithNorm) const
{
    // The norm unless the walk reads a copy, and the money and input rows
    // only where work in progress is calculated (as far as this pass found).
    if (WithNorm)
        PrefetchRowValue(drNorm, P);
    if (const TPeriodSwitches *kept = FSwitches.Kept(); !kept || kept->Wip) {
        PrefetchRowValue(drMoney, P);
        PrefetchRowValue(drInput, P);
    }
    // The average costs of the period before and of the period itself.
    if (P < 1 || P >= FAddColumns || FAddData.empty())
        return;
    static_assert(kKindAverageNat == kKindAverageCost + 1, "the two average costs lie side by side");
    // One prefetch for each period serves both averages, which holds as long as the two kinds stay
    // neighbours. The table is left alone when it is empty, since there is no element whose
    // address could be taken.
    __builtin_prefetch(&FAddData[AddAt(kKindAverageCost - kFirstAddKind, P - 1)]);
    __builtin_prefetch(&FAddData[AddAt(kKindAverageCost - kFirstAddKind, P)]);
}

// The cast product and the kept switches were both derived from the old master, so they have to go
// or later reads would answer for the wrong product.
void TProductSlaveItem::MasterChanged()
{
    TDependentItem::MasterChanged();
    FProductKey = nullptr;
    FMasterProduct = nullptr;
    FSwitches.Forget();
}

TCustomProductItem *TProductSlaveItem::MasterProduct()
{
    TKvorItem *master = GetMasterItem();
    // The cast is repeated when the master pointer differs from the one it was made for, so
    // repeated calls for the same master cost one comparison.
    if (master != FProductKey || !master) {
        thread_local TClassCast<TCustomProductItem> asProduct;
        FMasterProduct = asProduct(master);
        FProductKey = master;
    }
    return FMasterProduct;
}

double TProductSlaveItem::GetDataValue(int Row, int P)
{
    // The base rows hold periods from 1 to the range; the opening is reached through GetAddData
    // instead.
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TProductSlaveItem.GetDataValue");
    return RowValue(Row, P);
}

void TProductSlaveItem::SetDataValue(int Row, int P, double Value)
{
    KVOR_ASSERT(P >= 1 && P <= GetRange(), "TProductSlaveItem.SetDataValue");
    // Writing the value already there changes nothing and must not mark the row as modified.
    if (RowValue(Row, P) == Value)
        return;
    StoreRowValue(Row, P, Value);
    // Figures stored while the row is in use or updating leave the mark alone. CalcCurrentCost
    // stores its results inside RunInUpdate for this reason.
    if (!GetInUse() && !Updating())
        SetModified(true);
}

void TProductSlaveItem::ClearFields()
{
    TDependentItem::ClearFields();
    FAddData.clear();
    // The value -1 means that no opening was entered, as opposed to an entered 0. It has to be set
    // before AddData, which copies both figures into column 0 of the new table.
    FOpening[0] = FOpening[1] = -1.0;
    AddData();
}

// For places that cannot go on without an owner: it throws instead of returning null, and Place
// names the method in the message.
TKvorItem *TProductSlaveItem::RequireOwnerRow(const char *Place)
{
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    if (!owner)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return owner;
}

TKvorItem *TProductSlaveItem::RequireMasterRow(const char *Place)
{
    TKvorItem *master = GetMasterItem();
    if (!master)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return master;
}

// ---- switches ----------------------------------------------------------------------------------------

bool TProductSlaveItem::GetOwnerIsMatRes()
{
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    return owner && owner->EcoFlagSet(efMATRES);
}

// Tells whether the norm and input are held in money (true) or in natural units. Without an owner
// the answer is money. A material row that is also an expense decides for itself; otherwise group
// 1 means natural units.
bool TProductSlaveItem::GetIsNormByCost()
{
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    if (!owner)
        return true;
    thread_local TClassCast<TExpensesItem> asExpense;
    if (owner->EcoFlagSet(efMATRES))
        if (auto *material = asExpense(owner))
            return material->GetIsNormByCost();
    return owner->GetGroupNo() != 1;
}

bool TProductSlaveItem::GetNZPByPercent()
{
    TKvorItem *master = GetMasterItem();
    return master && master->EcoFlagSet(efNZPBYPERCENT);
}

bool TProductSlaveItem::GetCalcNorm()
{
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    return owner && owner->EcoFlagSet(efCALCNORM);
}

// Two conditions have to hold: the product calculates work in progress at all, and this expense
// belongs in it. Materials and group 1 do whatever the method, while other expenses drop out when
// the product counts materials only (nzpMATRES).
bool TProductSlaveItem::GetNZPCalculation()
{
    TCustomProductItem *master = MasterProduct();
    if (!master || !master->GetNZPCalculation())
        return false;
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    if (GetOwnerIsMatRes() || (owner && owner->GetGroupNo() == 1))
        return true;
    return master->GetNZPMethod() != nzpMATRES;
}

bool TProductSlaveItem::GetNeedCalcData(int P)
{
    TKvorItem *master = GetMasterItem();
    // At 100 percent or more nothing can be derived by dividing by the finished share, so such
    // periods answer false.
    return GetNZPCalculation() && GetNZPByPercent() && master && KindValue(master, P, kKindNZPPercent) < kFullPercent;
}

Currency TProductSlaveItem::GetOwnerPrice(int P)
{
    Currency price;
    RequireOwnerRow("TProductSlaveItem.GetOwnerPrice")->GetData(price, P, kKindC);
    return price;
}

// The opening price is kind 39 of period 0; when that is zero, kind 27 of period 1 takes its
// place.
Currency TProductSlaveItem::GetOwnerOpeningPrice()
{
    TKvorItem *owner = RequireOwnerRow("TProductSlaveItem.GetOwnerOpeningPrice");
    Currency price;
    owner->GetData(price, 0, 39);
    if (price.IsZero())
        owner->GetData(price, 1, 27);
    return price;
}

// ---- values ------------------------------------------------------------------------------------------

double TProductSlaveItem::OpeningNZP(int Kind)
{
    TKvorItem *master = GetMasterItem();
    // The product's own opening has to be nonzero, otherwise this link reports none even if a
    // figure is stored.
    if (!GetNZPCalculation() || !master || KindValue(master, 0, kKindOpeningNZP) == 0)
        return 0.0;
    const bool byCost = GetIsNormByCost();
    // A row held in money has one opening, the money. A row in natural units answers the quantity,
    // unless the money kind was asked for.
    const int k = byCost || Kind == kKindOpeningNZPMoney ? kKindNZPMoney : kKindNZPNat;
    double v = GetValue(0, k);
    // Zero and above is an entered figure and wins. A negative one means not entered, and the
    // opening is then estimated below.
    if (v >= 0)
        return v;
    // The estimate is the money put in during period 1 times the share the product gives for
    // period 0: an input of 500 and a share of 0.2 give 100.
    v = GetValue(1, kKindSAlias33);
    if (v != 0)
        v *= master->GetValueAsDouble(0, kKindOutputShare);
    if (k == kKindNZPNat && v != 0) {
        const double p = GetOwnerOpeningPrice().ToDouble() * 10000.0;
        if (p != 0) {
            // Here n is the quantity times 10000: 100 of money at a price of 8 gives p = 80000 and
            // n = 125000, which is 12.5 units.
            double n = Whole(v / p * 1e8);
            // Quantities above 0.1 are cut to two decimals, halves up: n = 123456 gives 12350600 /
            // 10000 = 1235.06, truncated to 1235, so 12.35. Smaller ones keep four decimals,
            // because two would lose too much of them.
            if (n > 1000)
                n = std::trunc((n * 100 + 5000) / 10000) / 100 * 10000;
            v = n / 10000;
        } else {
            v = 0;
        }
    }
    return std::max(v, 0.0);
}

// Kinds with a source of their own are answered first, and some of them exist for period 0 too.
// Whatever is left needs a period from 1 to the range. A special kind added here also has to be
// added to the list in ValueWithQuantity, which would otherwise send it to PlainValue.
double TProductSlaveItem::GetValue(int P, int J)
{
    if (J == kKindAverageCost || J == kKindAverageNat)
        return P >= 0 && P <= GetRange() ? GetAddData(J, P) : 0.0;
    if (J == 100) {
        TKvorItem *master = RequireMasterRow("TProductSlaveItem.GetValue");
        // With a zero quantity the answer is 0 before the suppliers are asked.
        const double n = KindValue(master, P, kKindN);
        if (n == 0)
            return 0.0;
        // A product that consumes semi-finished products knows its unit cost
        // from this expense through its suppliers too.
        auto *product = dynamic_cast<TCustomProductItem *>(master);
        if (GetIsPlan() && product && product->GetHasSemiFinishedProduct())
            return AskRowDouble(product, kInfoUnitCostFromRow, OwnerItem(), P) * n;
        return GetValue(P, kKindAverageCost) * n;
    }
    if (J == 300 || J == 301) {
        if (GetIsFact())
            return 0.0;
        auto *product = dynamic_cast<TCustomProductItem *>(RequireMasterRow("TProductSlaveItem.GetValue"));
        if (product && product->GetIsSemiFinishedProduct()) {
            // A semi-finished product's output reaches this expense through its consumers.
            const double consumed = J == 300 ? KindValue(product, P, 25) : 0.0;
            // Kind 301 leaves consumed at 0, so a semi-finished product answers 0 for it, and only
            // kind 300 is traced through the consumers.
            return consumed > 0 ? AskRowDouble(product, kInfoNormFromRow, OwnerItem(), P) * consumed : 0.0;
        }
        return GetValue(P, J == 300 ? kKindSAlias14 : kKindQuantity);
    }
    if (P == 0 && (J == kKindOpeningNZP || J == kKindOpeningNZPMoney))
        return OpeningNZP(J);
    if (J == kKindNZPNat || J == kKindNZPMoney) {
        if (P < 0 || P > GetRange())
            return 0.0;
        const double v = GetAddData(J, P);
        // For a row in natural units the opening money is derived and not read from its cell:
        // quantity times opening price, so 10 units at 5 give 50. A negative quantity is passed on
        // as it is, which keeps the meaning of not entered for OpeningNZP.
        if (J == kKindNZPMoney && P == 0 && !GetIsNormByCost()) {
            const double q = GetAddData(kKindNZPNat, 0);
            return q > 0 ? q * GetOwnerOpeningPrice().ToDouble() : q;
        }
        return v;
    }
    if (P < 1)
        return 0.0;
    const TPeriodSwitches &switches = Switches();
    if (P > switches.Range)
        return 0.0;
    // Checked after the range, so a period outside it answers 0 even when the link has no master,
    // while one inside it throws.
    RequireMaster(switches);
    TPeriodPrice price;
    return PlainValue(switches, price, P, J, nullptr);
}

// Collects what does not depend on the period, so that a loop over periods or kinds does not ask
// the owner and master the same questions again.
const TProductSlaveItem::TPeriodSwitches &TProductSlaveItem::LookUpSwitches()
{
    TPeriodSwitches switches;
    switches.Master = GetMasterItem();
    switches.Owner = FOwner ? OwnerItem() : nullptr;
    switches.ByCost = GetIsNormByCost();
    switches.Wip = GetNZPCalculation();
    switches.InTotal = GetInTotal();
    switches.Range = GetRange();
    switches.Plan = GetIsPlan();
    // Outside a pass they are looked up again at the next call.
    return FSwitches.Keep(switches);
}

void TProductSlaveItem::RequireMaster(const TPeriodSwitches &Switches)
{
    if (!Switches.Master)
        RequireMasterRow("TProductSlaveItem.GetValue");
}

// Fetches the price at the first request and keeps it in Price. One TPeriodPrice must therefore
// serve a single period; reused for another it would give the old price.
double TProductSlaveItem::PriceOf(const TPeriodSwitches &Switches, TPeriodPrice &Price, int P)
{
    if (!Price.Known) {
        // The plain row's price is its owner's, the owner known already.
        Currency price;
        // The shortcut past GetOwnerPrice is taken for the exact class only, because a derived
        // link may override it, as TSemiProductLinkItem does.
        if (Switches.Owner && typeid(*this) == typeid(TProductSlaveItem))
            Switches.Owner->GetData(price, P, kKindC);
        else
            price = GetOwnerPrice(P);
        Price.Value = price.ToDouble();
        Price.Known = true;
    }
    return Price.Value;
}

// Answers the ordinary kinds for a period from 1 on. MasterQuantity and Norm, where given, replace
// asking the master and reading the stored norm; the caller answers for their belonging to this
// period.
double TProductSlaveItem::PlainValue(const TPeriodSwitches &Switches, TPeriodPrice &Price, int P, int J,
                                     const double *MasterQuantity, const double *Norm)
{
    TKvorItem *master = Switches.Master;
    const bool byCost = Switches.ByCost;
    const bool wip = Switches.Wip;
    const auto price = [&] { return PriceOf(Switches, Price, P); };
    const auto quantity = [&] { return MasterQuantity ? *MasterQuantity : OutputOf(master, P); };
    // The input is stored in the row's own unit and converted when the other one is asked for. At
    // a price of 5, a natural row with input 20 answers 20 and 100; a money row with input 100
    // answers 100 and 20. A zero price gives a quantity of 0.
    if (wip && (J == kKindSAlias33 || J == kKindNAlias34)) {
        const double input = RowValue(drInput, P);
        if (J == kKindSAlias33 && !byCost)
            return input * price();
        if (J == kKindNAlias34 && byCost)
            return price() == 0 ? 0.0 : input / price();
        return input;
    }
    if (wip && !byCost && (J == kKindSAlias14 || J == kKindNormPerUnit)) {
        // With work in progress the money of the output is not norm times price, since part of it
        // may come from earlier stock at another cost. CalcQuantityRow works it out and stores it
        // in this row, so the period has to be calculated before it is read.
        const double money = RowValue(drMoney, P);
        if (J == kKindSAlias14)
            return money;
        const double pn = quantity();
        return pn == 0 ? 0.0 : money / pn;
    }
    // Without work in progress what is put in is what comes out, so the two input kinds are read
    // as the matching output kinds. SetValue makes the same replacement when writing.
    if (!wip && J == kKindNAlias34)
        J = kKindQuantity;
    if (!wip && J == kKindSAlias33)
        J = kKindSAlias14;
    const double value = Norm ? *Norm : RowValue(drNorm, P);
    if (J == 0)
        return value;
    // The quantity is worked out at this point, but the price goes in as a function, so its
    // look-up can wait until it is needed.
    return NormValue(value, quantity(), J, byCost, Switches.InTotal, price);
}

double TProductSlaveItem::RoundedTo4(double X)
{
    return RoundTo4(X);
}

// Succeeds for the exact class with a master; on false, Settings is left as the caller had it.
bool TProductSlaveItem::PlainNormSettings(TDependentItem *Link, TNormSettings &Settings)
{
    if (!Link || typeid(*Link) != typeid(TProductSlaveItem))
        return false;
    const TPeriodSwitches &switches = static_cast<TProductSlaveItem *>(Link)->Switches();
    if (!switches.Master)
        return false;
    Settings = switches;
    return true;
}

// Fills one table entry so that costing can work from plain fields instead of calling the link.
// The entry is reset first and Plain is set at the end, so any early return leaves an entry that
// names the link and nothing else.
void TProductSlaveItem::DescribeLink(TDependentItem *Link, TKvorItem *Master, TProductLinkTable::TEntry &Entry)
{
    Entry = TProductLinkTable::TEntry();
    Entry.Link = Link;
    // The entry relies on switches and prices found once for a pass, so outside a costing pass the
    // link is not described further.
    if (!Link || CostingPass() == 0 || typeid(*Link) != typeid(TProductSlaveItem))
        return;
    auto *row = static_cast<TProductSlaveItem *>(Link);
    const TPeriodSwitches &switches = row->Switches();
    // What ValueWithQuantity and RealizeWithQuantities answer by PlainValue
    // and RealizeData with the master's quantities the caller gives.
    if (!switches.Master || switches.Master != Master || !switches.Owner || switches.Wip || !switches.Plan)
        return;
    Entry.Owner = switches.Owner;
    thread_local TClassCast<TMatResourcesItem> asMaterials;
    // When the owner is a materials row its prices for the pass are taken along; for other owners
    // Prices stays as the reset left it.
    if (TMatResourcesItem *materials = asMaterials(switches.Owner))
        Entry.Prices = materials->PassPrices();
    Entry.Changes = row->ChangeList();
    Entry.Range = switches.Range;
    Entry.InTotal = switches.InTotal;
    Entry.ByCost = switches.ByCost;
    Entry.Plain = true;
    // The average costs of periods 0..Range, once the link holds them.
    Entry.Averages = PlainAverages(Link, switches.Range);
}

double TProductSlaveItem::AskOwnerPrice(TKvorItem *Owner, int P)
{
    Currency price;
    Owner->GetData(price, P, eco::kKindC);
    return price.ToDouble();
}

double *TProductSlaveItem::PlainAverages(TDependentItem *Link, int Range)
{
    if (!Link || typeid(*Link) != typeid(TProductSlaveItem))
        return nullptr;
    auto *row = static_cast<TProductSlaveItem *>(Link);
    // Null means the table does not exist yet, has another number of rows, or is too narrow for
    // Range. The pointer leads into the vector itself, so it must not be used after ClearFields,
    // which empties and refills the table.
    if (!row->FAddData.empty() && row->FAddRows == kPlainAddRows && Range < row->FAddColumns &&
        row->FAddData.size() >= size_t(row->FAddColumns) * size_t(kPlainAddRows))
        return row->FAddData.data();
    return nullptr;
}

// The same answer as GetValue, but sparing the question to the master about its output. The kinds
// listed here are the ones GetValue handles apart from PlainValue, so the two lists have to agree.
double TProductSlaveItem::ValueWithQuantity(TDependentItem *Link, TKvorItem *Master, int P, int J,
                                            const double *MasterQuantity, const double *Norm)
{
    // Only the plain row answers GetValue by PlainValue; a semi-finished
    // product's link answers its own way.
    if (typeid(*Link) != typeid(TProductSlaveItem) || P < 1 || J == kKindAverageCost || J == kKindAverageNat ||
        J == 100 || J == 300 || J == 301 || J == kKindOpeningNZP || J == kKindOpeningNZPMoney || J == kKindNZPNat ||
        J == kKindNZPMoney)
        return Link->GetValue(P, J);
    auto *row = static_cast<TProductSlaveItem *>(Link);
    const TPeriodSwitches &switches = row->Switches();
    if (P > switches.Range)
        return 0.0;
    row->RequireMaster(switches);
    TPeriodPrice price;
    // The given quantity belongs to the caller's Master. If the link has another one, null is
    // passed and PlainValue asks the real master.
    return row->PlainValue(switches, price, P, J, switches.Master == Master ? MasterQuantity : nullptr, Norm);
}

void TProductSlaveItem::SetValue(double Value, int P, int J)
{
    const bool wip = GetNZPCalculation();
    if (!wip && J == kKindNAlias34)
        J = kKindQuantity;
    if (!wip && J == kKindSAlias33)
        J = kKindSAlias14;
    if (J == kKindAverageCost || J == kKindAverageNat) {
        SetAddData(J, P, Value);
        return;
    }
    const bool byCost = GetIsNormByCost();
    if (P == 0 && J == kKindOpeningNZP) {
        // The entered opening goes to the cell that matches the row's unit: money for a money row,
        // quantity for a natural one.
        const int k = byCost ? kKindNZPMoney : kKindNZPNat;
        if (GetAddData(k, 0) == Value)
            return;
        SetAddData(k, 0, Value);
        // For a natural row the opening money follows at once: 10 units at 5 store 50. While
        // updating or in use the money is not touched here, and the row is not marked.
        if (!Updating() && !GetInUse()) {
            if (!byCost) {
                TKvorItem *owner = RequireOwnerRow("TProductSlaveItem.SetValue");
                double price = KindValue(owner, 0, 39);
                if (price == 0)
                    price = KindValue(owner, 1, 27);
                SetAddData(kKindNZPMoney, 0, Value * price);
            }
            SetModified(true);
        }
        return;
    }
    if (P < 1 || P > GetRange())
        return;
    if (J == kKindSAlias33 || J == kKindNAlias34) {
        SetDataValue(drInput, P, Value);
    } else if (J == kKindSAlias14 && !byCost) {
        // For a natural row the output money has a row of its own; for a money row the same kind
        // is the norm and falls through to the last branch.
        SetDataValue(drMoney, P, Value);
    } else if (J == 0) {
        SetDataValue(drNorm, P, Value);
    } else if (J == kKindQuantity || J == kKindSAlias14) {
        // If the norm is per unit, the total that was given is divided by the product's output:
        // 200 over 50 units is stored as 4. With no output the norm becomes 0 and not infinity.
        if (GetInTotal() == meFORUNIT) {
            const double pn = KindValue(RequireMasterRow("TProductSlaveItem.SetValue"), P, kKindQuantity);
            Value = pn > 0 ? Value / pn : 0.0;
        }
        SetDataValue(drNorm, P, Value);
    }
}

void TProductSlaveItem::GetValue(void *AValue, int I, int J)
{
    *static_cast<double *>(AValue) = GetValue(I, J);
}

void TProductSlaveItem::SetValue(const void *AValue, int I, int J)
{
    // The untyped accessors work on doubles, so the caller's buffer has to hold one.
    SetValue(*static_cast<const double *>(AValue), I, J);
}

void TProductSlaveItem::GetData(Currency &AData, int I, int J)
{
    const double v = GetValue(I, J);
    // An infinite or undefined result is given as zero money, so FromDouble sees finite numbers
    // only.
    AData = std::isfinite(v) ? Currency::FromDouble(v) : Currency();
}

void TProductSlaveItem::AddPeriodsData(Currency *Sums, int From, int To, int J, const double *Norm)
{
    // These kinds are answered by PlainValue in every period from 1 on, by
    // the semi-finished product's link too; the settings it reads are
    // looked up once for all the periods.
    const bool plain = J == kKindQuantity || J == kKindSAlias14 || J == kKindSAlias33 || J == kKindNAlias34;
    if (!plain || From < 1) {
        TDependentItem::AddPeriodsData(Sums, From, To, J, Norm);
        return;
    }
    // Held as a copy on purpose: if something asked inside the loop looks up this row's switches
    // again, the settings of the running loop stay the same.
    const TPeriodSwitches switches = Switches();
    const int last = std::min(To, switches.Range);
    if (last < From)
        return;
    RequireMaster(switches);
    // A given norm is the norm of one period, so it is used only when exactly one period is asked
    // for.
    const double *norm = From == To ? Norm : nullptr;
    for (int t = From; t <= last; ++t) {
        // A fresh price holder for each period, since PriceOf keeps the first price it finds.
        TPeriodPrice price;
        const double v = PlainValue(switches, price, t, J, nullptr, norm);
        // Adds to what is already in Sums, where element 0 belongs to period From. Periods past
        // the range leave their elements as they were.
        Sums[t - From] += std::isfinite(v) ? Currency::FromDouble(v) : Currency();
    }
}

void TProductSlaveItem::AssignData(void *P)
{
    auto *r = P ? CreateStructAs<TNormDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TProductSlaveItem.AssignData");
    // The date chooses the target: a period within the range takes norm and input, period 0 takes
    // the opening quantity and money, and any other date is ignored.
    const int period = IndexOfDate(r->Date);
    if (period >= 1 && period <= GetRange()) {
        SetDataValue(drNorm, period, r->Value);
        SetDataValue(drInput, period, r->Extra);
    } else if (period == 0) {
        SetAddData(kKindNZPNat, 0, r->Value);
        SetAddData(kKindNZPMoney, 0, r->Extra);
    }
}

void TProductSlaveItem::AskData(void *P)
{
    auto *r = P ? CreateStructAs<TNormDataStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TProductSlaveItem.AskData");
    const int period = IndexOfDate(r->Date);
    if (period >= 1 && period <= GetRange()) {
        r->Value = RowValue(drNorm, period);
        r->Extra = RowValue(drInput, period);
    } else if (period == 0) {
        // The opening goes through GetValue, so a natural row reports its money as quantity times
        // opening price; the norm and input above are the stored figures. For a date outside the
        // range the structure stays unchanged.
        r->Value = GetValue(0, kKindNZPNat);
        r->Extra = GetValue(0, kKindNZPMoney);
    }
}

// ---- problems ----------------------------------------------------------------------------------------

int TProductSlaveItem::AddError(int FormatId, int Period, TFormatArgs Args)
{
    // The problem is filed with the owner under the pair of owner and master numbers.
    // ClearOwnErrors and ClearOwnWarnings look for the same pair, so the keys have to stay alike.
    TKvorItem *owner = RequireOwnerRow("TProductSlaveItem.AddError");
    TKvorItem *master = RequireMasterRow("TProductSlaveItem.AddError");
    return owner->AddErrorDescription(FormatId, Period, owner->GetIdentNo(), master->GetIdentNo(), std::move(Args));
}

int TProductSlaveItem::AddWarning(int FormatId, int Period, TFormatArgs Args)
{
    TKvorItem *owner = RequireOwnerRow("TProductSlaveItem.AddWarning");
    TKvorItem *master = RequireMasterRow("TProductSlaveItem.AddWarning");
    return owner->AddWarningDescription(FormatId, Period, owner->GetIdentNo(), master->GetIdentNo(), std::move(Args));
}

// Unlike AddError this does nothing when the owner, its family or the master is missing, so it can
// be called before anything is known to be in place.
void TProductSlaveItem::ClearOwnErrors(int FromIndex, int ToIndex)
{
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    TKvorItem *master = GetMasterItem();
    if (auto *family = owner ? dynamic_cast<TFamily *>(owner->Owner()) : nullptr; family && master)
        family->ClearErrorsIn(owner->GetIdentNo(), master->GetIdentNo(), FromIndex, ToIndex);
}

void TProductSlaveItem::ClearOwnWarnings(int FromIndex, int ToIndex)
{
    TKvorItem *owner = FOwner ? OwnerItem() : nullptr;
    TKvorItem *master = GetMasterItem();
    if (auto *family = owner ? dynamic_cast<TFamily *>(owner->Owner()) : nullptr; family && master)
        family->ClearWarningsIn(owner->GetIdentNo(), master->GetIdentNo(), FromIndex, ToIndex);
}

QString TProductSlaveItem::PeriodTitle(int P)
{
    QString title;
    GetPeriodTitle(GetTimeType(), true, 1, title, GetDate(P - 1));
    return title;
}

// ---- evaluation --------------------------------------------------------------------------------------

void TProductSlaveItem::Evaluate(int FromIndex, int ToIndex)
{
    // Only a plan calculates costs here, and periods below 1 are skipped, as the opening is
    // entered or estimated and not calculated.
    if (GetIsPlan())
        for (int p = std::max(FromIndex, 1); p <= ToIndex; ++p)
            CalcCurrentCost(p);
    SetModified(false);
}

// Works out one period's closing work in progress. The old closings and problems are cleared
// first, so a period for which the calculation has been switched off ends with zeros and without
// stale messages.
void TProductSlaveItem::CalcCurrentCost(int P)
{
    if (P < 1)
        return;
    SetAddData(kKindNZPNat, P, 0.0);
    SetAddData(kKindNZPMoney, P, 0.0);
    // Period 1 clears index 0 as well, because SplitByPercent files problems of the opening there.
    ClearOwnErrors(P == 1 ? 0 : P, P);
    ClearOwnWarnings(P == 1 ? 0 : P, P);
    if (!GetNZPCalculation())
        return;
    RunInUpdate([&] {
        TKvorItem *master = RequireMasterRow("TProductSlaveItem.CalcCurrentCost");
        // The product's opening matters in period 1 only; later periods start from the stored
        // closing of the one before.
        const double opening = P == 1 ? KindValue(master, 0, kKindOpeningNZP) : 0.0;
        if (GetIsNormByCost())
            CalcMoneyRow(P, opening);
        else
            CalcQuantityRow(P, opening);
        if (P == GetRange())
            SetModified(false);
    });
}

// Applies the product's work-in-progress percent to one period, in money or in quantity. It may
// change the output G or the input R and store the changed one. The result true tells the caller
// to drop the earlier work in progress.
bool TProductSlaveItem::SplitByPercent(int P, bool FirstOpening, double Earlier, double &G, double &R, bool MoneyRow)
{
    if (!GetNZPByPercent())
        return false;
    TKvorItem *master = GetMasterItem();
    TKvorItem *owner = OwnerItem();
    const double pi = KindValue(master, P, kKindNZPPercent);
    // The finished share: 20 percent in progress gives f = 0.8. Above 100 percent it is held at 0
    // and does not go negative.
    const double f = pi <= 100 ? 1 - pi / 100 : 0.0;
    const double pn = KindValue(master, P, kKindQuantity);
    // The kinds are chosen in the row's own unit, so what SetValue stores needs no conversion by
    // price.
    const int outKind = MoneyRow ? kKindSAlias14 : kKindQuantity;
    const int inKind = MoneyRow ? kKindSAlias33 : kKindNAlias34;
    const TFormatArgs productFirst{master->GetName(), owner->GetName(), PeriodTitle(P)};
    // When norms are calculated the output is derived: earlier 10 and input 90 with f = 0.8 give
    // an output of 80. Without any production it is 0.
    if (GetCalcNorm()) {
        // The output follows the percent.
        if (FirstOpening)
            G = pi >= 100 ? 0.0 : (pn > 0 ? (Earlier + R) * f : 0.0);
        else
            G = pi != 100 && pn > 0 ? f * (Earlier + R) : 0.0;
        SetValue(G, P, outKind);
        return false;
    }
    if (FirstOpening) {
        // With an opening both sides are entered, so nothing is changed and the two are only
        // compared, at four decimals. Earlier 10, input 90 and output 75 leave 25, while 20
        // percent of 100 is 20, so a warning is added.
        if (Whole((Earlier + R - G) * 10000) != Whole((Earlier + R) * (1 - f) * 10000))
            AddWarning(11591, 0, productFirst);
        return false;
    }
    if (pi == 100) {
        // All in progress: an entered output cannot be. A problem of a period
        // after the first is its own, so that the period's next calculation
        // clears it; the first period's goes with the opening.
        if (G != 0) {
            AddError(11591, P > 1 ? P : 0, productFirst);
            G = 0;
        }
        return false;
    }
    // The input follows from the entered output.
    bool dropEarlier = false;
    // The reverse of the calculated output: an output of 80 with f = 0.8 needs 100, and with 10
    // there already the input is 90.
    R = RoundTo4(G / f - Earlier);
    // A negative input means the earlier work in progress is more than the percent allows. That is
    // an error, except at 0 percent with nothing finished. There a money row drops the earlier
    // amount, so that its closing comes out as 0 and not as the old sum.
    if (R < 0) {
        if (pi != 0 || (MoneyRow ? G != 0 : pn != 0))
            AddError(11541, P, {owner->GetName(), master->GetName(), PeriodTitle(P)});
        else
            dropEarlier = MoneyRow;
        R = 0;
    }
    SetValue(R, P, inKind);
    return dropEarlier;
}

// Money is a plain balance: earlier 10 plus input 90 less output 80 closes at 20. The output and
// input may be replaced by SplitByPercent before the balance is drawn.
void TProductSlaveItem::CalcMoneyRow(int P, double Opening)
{
    double g = GetValue(P, kKindSAlias14);
    double r = GetValue(P, kKindSAlias33);
    double s = 0;
    if (P == 1 && Opening > 0) {
        s = GetValue(0, kKindOpeningNZP);
        SplitByPercent(P, true, s, g, r, true);
    } else {
        s = P < 2 ? 0.0 : GetAddData(kKindNZPMoney, P - 1);
        if (SplitByPercent(P, false, s, g, r, true))
            s = 0;
    }
    double c = s + r - g;
    // More money went out than there was: the shortage is reported and the closing held at 0, so
    // that the next period does not start from a negative sum.
    if (c < 0) {
        AddError(11551, P, {OwnerItem()->GetName(), GetMasterItem()->GetName(), PeriodTitle(P)});
        c = 0;
    }
    SetAddData(kKindNZPMoney, P, c);
}

// Keeps quantity and money side by side, the earlier stock leaving first. In it, w is the earlier
// quantity times 10000 and s its value in money; g and r start as quantities and are turned into
// money in the second half.
void TProductSlaveItem::CalcQuantityRow(int P, double Opening)
{
    TKvorItem *master = GetMasterItem();
    TKvorItem *owner = OwnerItem();
    double r = GetValue(P, kKindNAlias34);
    double g = GetValue(P, kKindQuantity);
    double w = 0, s = 0;
    if (P == 1 && Opening > 0) {
        w = Whole(GetAddData(kKindNZPNat, 0) * 10000);
        // For the moment s is the opening quantity, as SplitByPercent compares in natural units;
        // the branches below replace it with the money.
        s = GetValue(0, kKindOpeningNZP);
        SplitByPercent(P, true, s, g, r, false);
        // An entered quantity is valued at the opening price: 10 units at 5 give w = 100000 and s
        // = 50, which is stored as the opening money. If none was entered, the quantity and money
        // estimated by OpeningNZP are used, and w must be taken from s before s is overwritten.
        if (w >= 0) {
            s = w * GetOwnerOpeningPrice().ToDouble() * 10000.0 / 1e8;
            SetAddData(kKindNZPMoney, 0, s);
        } else {
            w = Whole(s * 10000);
            s = GetValue(0, kKindOpeningNZPMoney);
        }
    } else {
        const double q0 = P < 2 ? 0.0 : GetAddData(kKindNZPNat, P - 1);
        s = P < 2 ? 0.0 : GetAddData(kKindNZPMoney, P - 1);
        w = Whole(q0 * 10000);
        SplitByPercent(P, false, q0, g, r, false);
    }
    // Closing quantity; a shortfall within 0.0001 of a unit is rounding.
    double a = (r * 10000 + w - g * 10000) / 10000;
    if (a < 0) {
        if (a < -0.0001)
            AddError(11551, P, {owner->GetName(), master->GetName(), PeriodTitle(P)});
        a = 0;
    }
    SetAddData(kKindNZPNat, P, a);
    // Money: the price is the owner's, as a fixed-point number (x 10000).
    const double price = Whole(GetOwnerPrice(P).ToDouble() * 10000.0);
    r = r * price / 10000;
    double c = 0;
    if (g != 0 && w > 0 && w > g * 10000) {
        // The earlier work in progress covers the output: valued at its average.
        const double unit = Whole(s / w * 1e8);
        g = g * unit / 10000;
        c = s + r - g;
    } else if (g != 0) {
        // All of the earlier work in progress plus the rest at the current price.
        g = (price * (g * 10000 - w) / 10000 + s * 10000) / 10000;
        c = price * a / 10000;
    } else {
        // Nothing was finished, so the whole value stays in progress.
        c = s + r;
    }
    // This is the output money that PlainValue reads back. StoreRowValue is used directly, so the
    // calculated figure does not mark the row as modified.
    StoreRowValue(drMoney, P, g);
    SetAddData(kKindNZPMoney, P, c);
}

// Gives the average unit cost of a period from the product's stock at the end of the period before
// and the output of this one.
double TProductSlaveItem::CalcRealizeData(int P)
{
    const TPeriodSwitches &switches = Switches();
    RequireMaster(switches);
    TKvorItem *master = switches.Master;
    return RealizeData(switches, P, KindValue(master, P - 1, kKindQ), KindValue(master, P, kKindQuantity));
}

double TProductSlaveItem::RealizeWithQuantities(TDependentItem *Link, TKvorItem *Master, int P, double Held,
                                                double Produced, const double *Norm)
{
    // Links of a derived class keep their own calculation, so the quantities given are not used
    // for them.
    if (typeid(*Link) != typeid(TProductSlaveItem))
        return Link->CalcRealizeData(P);
    auto *row = static_cast<TProductSlaveItem *>(Link);
    const TPeriodSwitches &switches = row->Switches();
    row->RequireMaster(switches);
    // Held and Produced describe the caller's Master; for any other one the link asks its real
    // master itself.
    if (switches.Master != Master)
        return row->CalcRealizeData(P);
    return row->RealizeData(switches, P, Held, Produced, Norm);
}

// A weighted average over stock and output: 10 units held at 4 and 30 produced for 150 give (40 +
// 150) / 40 = 4.75. The results are stored as this period's averages, from which the next period
// takes the value of its stock.
double TProductSlaveItem::RealizeData(const TPeriodSwitches &Found, int P, double Held, double Produced,
                                      const double *Norm)
{
    const TPeriodSwitches &switches = Found;
    TKvorItem *owner = switches.Owner ? switches.Owner : RequireOwnerRow("TProductSlaveItem.CalcRealizeData");
    const bool byCost = switches.ByCost;
    // A negative stock counts as none, otherwise it would pull the average away from the cost of
    // the output.
    double q = std::max(Held, 0.0);
    double n = 0, m = 0;
    if (q > 0) {
        double unitNat = 0, unitCost = 0;
        // A plan, and any row after period 1, has averages stored for the period before. Otherwise
        // the stock of the first period is valued by the norm of period 1 at the owner's price of
        // period 0, or by the unit cost of period 1 if that gives nothing.
        if (switches.Plan || P > 1) {
            unitNat = byCost ? 0.0 : GetAddData(kKindAverageNat, P - 1);
            unitCost = GetAddData(kKindAverageCost, P - 1);
        } else {
            unitNat = byCost ? 0.0 : GetValue(1, kKindNormByNat);
            if (unitNat != 0)
                unitCost = unitNat * KindValue(owner, 0, kKindCRounded);
            if (unitCost == 0)
                unitCost = GetValue(1, kKindNormPerUnit);
        }
        m = unitCost * q;
        n = unitNat * q;
    }
    const double pn = Produced;
    if (pn > 0) {
        q += pn;
        // A derived link goes through the virtual GetValue, which may answer differently. For the
        // plain row pn is passed along, so the master is not asked again for its output.
        if (typeid(*this) == typeid(TProductSlaveItem) && P >= 1 && P <= switches.Range) {
            // Both values from one look-up of the row's price; a row held in
            // money keeps no quantity.
            TPeriodPrice price;
            if (!byCost)
                n += PlainValue(switches, price, P, kKindQuantity, &pn, Norm);
            m += PlainValue(switches, price, P, kKindSAlias14, &pn, Norm);
        } else {
            n += GetValue(P, kKindQuantity);
            m += GetValue(P, kKindSAlias14);
        }
    }
    double result = 0;
    if (q > 0) {
        SetAddData(kKindAverageNat, P, byCost ? 0.0 : n / q);
        result = m / q;
    } else {
        // With neither stock nor output there is no average. Both are set to 0, so that no figure
        // of an earlier calculation stays behind.
        SetAddData(kKindAverageNat, P, 0.0);
    }
    SetAddData(kKindAverageCost, P, result);
    return result;
}

// ---- stream --------------------------------------------------------------------------------------------

void TProductSlaveItem::SaveHeadToStream(TStream &Stream)
{
    TDependentItem::SaveHeadToStream(Stream);
    if (GetIsPlan()) {
        // The raw figures are written, quantity first and then money. An opening that was not
        // entered goes out as its negative mark and is still not entered after loading.
        WriteFloat(Stream, GetAddData(kKindNZPNat, 0));
        WriteFloat(Stream, GetAddData(kKindNZPMoney, 0));
    }
}

void TProductSlaveItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        TDependentItem::LoadHeadFromStream(Stream);
        // The condition has to agree with what SaveHeadToStream writes: format versions up to 32
        // hold no opening figures, and reading them would shift everything after them in the
        // stream.
        if (ReadingFormatVersion() > 32 && GetIsPlan()) {
            const double nat = ReadFloat(Stream);
            const double money = ReadFloat(Stream);
            // If the table does not exist yet the figures land in FOpening, so loading alone does
            // not create it.
            SetAddData(kKindNZPNat, 0, nat);
            SetAddData(kKindNZPMoney, 0, money);
        }
    });
}

// ---- links to semi-finished products ---------------------------------------------------------

KVOR_DEFINE_OBJECT_CLASS(TSemiProductLinkItem, TProductSlaveItem)

namespace {

constexpr int kSemiUnitCost = 19;
constexpr int kSemiRS = 30;
// The link answers this code and also asks its product with it, so a request passes along a chain
// of products under one number.
constexpr int kInfoSemiNorm = kInfoNormFromRow;
constexpr int kInfoSemiOutput = 166;
constexpr int kInfoSemiNZP = 266;
constexpr int kInfoSemiIndirect = 280;
constexpr int kInfoCostOne = kInfoUnitCostFromRow;

// One component of the semi-finished product in the consumer's work in
// progress: Earlier is its value before the period (money), Unit its value
// per unit this period (x10000), Input the quantity put in, Output the
// quantity finished and EarlierQty the quantity in progress before. The
// earlier work in progress leaves first.
struct TComponentSplit {
    double Out = 0;
    double Closing = 0;
};

// The row (as an added kind) of an output or closing kind of a component.
int ComponentRow(int J)
{
    // Kinds 177 to 180 are turned into rows 138 to 141 by the default branch, so 178 gives 139. No
    // check is made: any other number would point to an unrelated row, and callers must pass the
    // listed kinds only.
    switch (J) {
    case 166: return 134;
    case 167: return 135;
    case 169: return 136;
    case 155: return 137;
    default: return 138 + (J - 177);   // closings 177..180
    }
}

TComponentSplit SplitComponent(double Earlier, double Unit, double Input, double Output, double EarlierQty)
{
    TComponentSplit r;
    // The whole value to be split. An earlier 40, an input of 90 and a unit value of 5 (50000)
    // give 490.
    const double total = (Earlier * 10000 + Whole(Input * Unit)) / 10000;
    if (Output != 0) {
        // Output past the earlier quantity takes the whole earlier value and the rest at this
        // period's unit value: 80 finished with 10 earlier cost 40 + 70 * 5 = 390. Finishing 5
        // takes them at the earlier average, 5 * 4 = 20. The test for zero keeps that average from
        // dividing by nothing.
        if (Output > EarlierQty)
            r.Out = (Earlier * 10000 + Unit * (Output - EarlierQty)) / 10000;
        else
            r.Out = EarlierQty == 0 ? 0.0 : Output * Whole(Earlier / EarlierQty * 10000) / 10000;
    }
    // Taken as the remainder, so that output and closing add up to the total whatever was rounded
    // in the output.
    r.Closing = total - r.Out;
    return r;
}

} // namespace

TKvorItem *TSemiProductLinkItem::SemiProduct(const char *Place)
{
    return RequireOwnerRow(Place);
}

// Whether the norm is a total or per unit follows the semi-finished product's own method; without
// a product the answer is veNONE.
TVarExpenses TSemiProductLinkItem::DoGetInTotal()
{
    auto *product = dynamic_cast<TCustomProductItem *>(FOwner ? OwnerItem() : nullptr);
    return product ? product->GetNormMethod() : veNONE;
}

// A semi-finished product has no purchase price, so its unit cost serves as the price. The
// inherited calculations reach it through this override.
Currency TSemiProductLinkItem::GetOwnerPrice(int P)
{
    Currency price;
    SemiProduct("TSemiProductLinkItem.GetOwnerPrice")->GetData(price, P, kSemiUnitCost);
    return price;
}

Currency TSemiProductLinkItem::GetOwnerOpeningPrice()
{
    const double rs = SemiProduct("TSemiProductLinkItem.GetOwnerOpeningPrice")->GetValueAsDouble(0, kSemiRS);
    const Currency price = std::isfinite(rs) ? Currency::FromDouble(rs) : Currency();
    // Without an opening price of its own the product is valued at its unit cost of period 1.
    return price.IsZero() ? GetOwnerPrice(1) : price;
}

double TSemiProductLinkItem::OpeningSemiNZP(int Kind)
{
    TKvorItem *master = GetMasterItem();
    if (!GetNZPCalculation() || !master || KindValue(master, 0, kKindOpeningNZP) == 0)
        return 0.0;
    // Calls the base class directly to get the entered figure, where a negative result again means
    // that there is none.
    const double entered = TProductSlaveItem::GetValue(0, Kind == kKindOpeningNZP ? kKindNZPNat : kKindNZPMoney);
    if (entered >= 0)
        return entered;
    TKvorItem *owner = SemiProduct("TSemiProductLinkItem.GetValue");
    // The estimate starts in money: an input of 100 at a unit cost of 5 and a share of 0.2 give
    // 100. For the quantity it is divided by the opening price, so at 4 it is 25 units.
    double v = TProductSlaveItem::GetValue(1, kKindNAlias34) * KindValue(owner, 1, kSemiUnitCost);
    if (v != 0)
        v *= master->GetValueAsDouble(0, kKindOutputShare);
    if (Kind == kKindOpeningNZP) {
        const double price = GetOwnerOpeningPrice().ToDouble();
        v = price == 0 ? 0.0 : v / price;
    }
    return v;
}

// Component outputs and closings come from this link's added rows. Kinds 173 to 176 are unit
// values that belong to the semi-finished product, apart from period 0, for which the link keeps
// its own. Everything else is left to the base class.
double TSemiProductLinkItem::GetValue(int P, int J)
{
    switch (J) {
    case 155: case 166: case 167: case 169: case 177: case 178: case 179: case 180:
        return P >= 0 && P <= GetRange() ? GetAddData(ComponentRow(J), P) : 0.0;
    case 173: case 174: case 175: case 176:
        if (P == 0)
            return FCostData[size_t(J - 173)];
        return P <= GetRange() ? KindValue(SemiProduct("TSemiProductLinkItem.GetValue"), P, J) : 0.0;
    case kKindOpeningNZP:
    case kKindOpeningNZPMoney:
        if (P == 0)
            return OpeningSemiNZP(J);
        break;
    default: break;
    }
    return TProductSlaveItem::GetValue(P, J);
}

void TSemiProductLinkItem::SetValue(double Value, int P, int J)
{
    switch (J) {
    case 155: case 166: case 167: case 169: case 177: case 178: case 179: case 180:
        if (P >= 0 && P <= GetRange())
            SetAddData(ComponentRow(J), P, Value);
        return;
    case 173: case 174: case 175: case 176:
        // Only the values of period 0 can be set. For later periods the product answers these
        // kinds, so a write is ignored.
        if (P == 0)
            StoreFigure(FCostData[size_t(J - 173)], Value, -1);
        return;
    default: TProductSlaveItem::SetValue(Value, P, J); return;
    }
}

double TSemiProductLinkItem::EarlierQuantity(int P)
{
    // Period 1 goes through GetValue, which estimates an opening that was not entered; the stored
    // cell would give the negative mark.
    return P == 1 ? GetValue(0, kKindOpeningNZP) : GetAddData(kKindNZPNat, P - 1);
}

void TSemiProductLinkItem::CalcCurrentCost(int P)
{
    // Has to run first: it settles the input, the output and the closing quantities that the split
    // below starts from.
    TProductSlaveItem::CalcCurrentCost(P);
    if (P < 1 || !GetNZPCalculation())
        return;
    auto *owner = dynamic_cast<TCustomProductItem *>(SemiProduct("TSemiProductLinkItem.CalcCurrentCost"));
    const double r = GetValue(P, kKindNAlias34);
    const double g = GetValue(P, kKindQuantity);
    double u = KindValue(owner, P, 173) * 10000;
    double q0 = 0, e = 0, k = 0;
    if (P == 1) {
        q0 = GetValue(0, kKindOpeningNZP);
        e = GetValue(0, kKindOpeningNZPMoney);
        const double x = GetValue(P, kKindSAlias33);
        // Restates the opening money in terms of kind 173. With 50 of opening, an input price x /
        // r of 5 and a unit value of 4 (u = 40000) it becomes 50 * 0.8 = 40.
        if (r != 0 && x != 0)
            e = e * (u / (x / r) / 10000);
        SetAddData(138, 0, e);
        // The quantity that the opening stands for at this unit value: 40 / 40000 * 10000 = 10.
        // The components below use it to get openings of their own.
        if (u != 0)
            k = e / u * 10000;
    } else {
        q0 = GetAddData(kKindNZPNat, P - 1);
        // Row 138 is the closing of the total, which becomes the earlier value of the next period.
        e = GetAddData(138, P - 1);
    }
    const TComponentSplit total = SplitComponent(e, u, r, g, q0);
    SetAddData(134, P, total.Out);
    SetAddData(138, P, total.Closing);
    if (owner && owner->GetNZPMethod() == nzpMATRES) {
        // Materials only: the material part is the whole of it.
        SetAddData(135, P, total.Out);
        SetAddData(139, P, total.Closing);
        // The other components are written as 0 and not skipped, so that figures from an earlier
        // method do not remain.
        for (int row : {136, 140, 137, 141})
            SetAddData(row, P, 0.0);
        return;
    }
    // (component kind, output row, closing row)
    static constexpr int kParts[3][3] = {{174, 135, 139}, {175, 136, 140}, {176, 137, 141}};
    for (const auto &part : kParts) {
        u = KindValue(owner, P, part[0]) * 10000;
        // In period 1 a component's opening is its unit value times k: 2 (20000) and k = 10 give
        // 20. Later periods take the component's own closing.
        const double earlier = P < 2 ? u * k / 10000 : GetAddData(part[2], P - 1);
        const TComponentSplit split = SplitComponent(earlier, u, r, g, q0);
        SetAddData(part[1], P, split.Out);
        SetAddData(part[2], P, split.Closing);
    }
}

// Value of the expense row J inside this link's work in progress at the end of period P. Each
// period needs the one before, so the call goes back step by step to period 0, and its cost grows
// with P.
double TSemiProductLinkItem::GetNZPComponent(TKvorItem *J, int P)
{
    if (!GetNZPCalculation() || P < 0 || P > GetRange())
        return 0.0;
    TKvorItem *owner = SemiProduct("TSemiProductLinkItem.GetNZPComponent");
    if (P == 0) {
        const double v = GetValue(0, kKindOpeningNZPMoney);
        const double unit = KindValue(owner, 1, kSemiUnitCost);
        // The opening is divided by the row's share in the unit cost of period 1: with 100 in
        // progress, a unit cost of 5 and 2 of it from this row, 40 belong to it.
        return v != 0 && unit != 0 ? v * (AskRowDouble(owner, kInfoCostOne, J, 1) / unit) : 0.0;
    }
    const double u = AskRowDouble(owner, kInfoCostOne, J, P);
    const double e = GetNZPComponent(J, P - 1);
    const double total = u * GetValue(P, kKindNAlias34) + e;
    const double g = GetValue(P, kKindQuantity);
    // With no output all of the value stays in progress, and with no value there is nothing to
    // take out.
    if (total == 0 || g == 0)
        return total;
    const double q0 = EarlierQuantity(P);
    // Earlier stock leaves first, as in SplitComponent. With e = 40 on 10 units and u = 5, an
    // output of 80 takes 390 and an output of 5 takes 20.
    const double out = g >= q0 ? RoundTo4((g - q0) * u + e) : RoundTo4(q0 == 0 ? 0.0 : g * (e / q0));
    return total - out;
}

// Answers questions about one expense row as seen through the semi-finished product. The row comes
// in the query and the value goes back in it; a handled code is returned as it is, and other codes
// go to the base class.
quint16 TSemiProductLinkItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TSemiProductLinkItem.GetInfo";
    switch (Code) {
    case kInfoSemiNorm: {
        auto &query = Dst.Ref<TRowInfoDouble>(kPlace);
        TKvorItem *owner = SemiProduct(kPlace);
        double v = AskRowDouble(owner, kInfoSemiNorm, query.Row, I);
        // The norm per unit of the semi-finished product becomes one per unit of the consumer: 2
        // per unit, 30 units put in and 20 produced give 3. No output gives 0.
        if (v != 0)
            v *= GetValue(I, kKindNAlias34);
        const double pn = KindValue(GetMasterItem(), I, kKindQuantity);
        query.Value = pn == 0 ? 0.0 : v / pn;
        return Code;
    }
    case kInfoSemiOutput:
    case kInfoSemiIndirect: {
        auto &query = Dst.Ref<TRowInfoDouble>(kPlace);
        query.Value = 0;
        const double s = I >= 1 ? GetValue(I, kKindQuantity) : 0.0;
        // Without output there is nothing to report. This also keeps periods below 1 away from the
        // look-ups of I - 1 further down.
        if (s <= 0)
            return Code;
        const double u = AskRowDouble(SemiProduct(kPlace), kInfoCostOne, query.Row, I);
        const double r = GetValue(I, kKindNAlias34);
        if (!GetNZPCalculation()) {
            // Without work in progress PlainValue answers the input kind like the output kind, so
            // both codes come to the same figure here.
            query.Value = Code == kInfoSemiOutput ? u * s : u * r;
            return Code;
        }
        KVOR_ASSERT(query.Row != nullptr, "TSemiProductLinkItem.GetInfo");
        const double q0 = EarlierQuantity(I);
        const double e = GetNZPComponent(query.Row, I - 1);
        // In period 1 the output code mixes opening and input into one average: 10 units worth 40
        // and 90 at 5 make 490 over 100, so 80 finished units carry 392. The other code, and later
        // periods, let the earlier stock leave first, which would give 390.
        if (Code == kInfoSemiOutput && I == 1)
            query.Value = q0 + r > 0 ? s * Whole((r * u + e) * 10000) / (q0 + r) / 10000 : u;
        else
            query.Value = s >= q0 ? (s - q0) * u + e : (q0 == 0 ? 0.0 : s * (e / q0));
        return Code;
    }
    case kInfoSemiNZP: {
        auto &query = Dst.Ref<TRowInfoDouble>(kPlace);
        query.Value = GetNZPComponent(query.Row, I);
        return Code;
    }
    default: return TProductSlaveItem::GetInfo(Dst, Code, I, J);
    }
}
