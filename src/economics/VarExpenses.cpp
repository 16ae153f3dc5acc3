/*
 * Values expense rows that depend on product volumes, together with the norm links that tie a row
 * to its products. A leaf row in mode meINTOTAL keeps its own figures, while in the other modes
 * its master list holds links to leaf products and MasterEvaluate turns their figures into the
 * row's sum, quantity and price. Rows with children are added up by VarSumEvaluate. The mode, the
 * evaluator and the links depend on each other, so DoSetInTotal changes them together, and a
 * TVarExpenseItem that stores veNONE follows its parent's mode. For the cost price, NormsCostParts
 * adds the links in floating point and rounds once per period. Cloning and streaming carry the
 * mode and the norms along with the row.
 */
#include "economics/VarExpenses.h"

#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"
#include "economics/PlanProductCommon.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <QVarLengthArray>

#include <cmath>
#include <limits>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TVarExpenseItem, TExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TSumVarExpenseItem, TExpensesItem)

namespace {

// The row's norm links in list order (known already while costing runs).
template <class F>
void ForEachExpenseLink(TMasterObject *List, F &&Visit)
{
    planproducts::ForEachLink(List, Visit);
}

} // namespace

bool ProductionKind(TKvorObject *Object)
{
    return Object->GetEntType() == etPRODUCTION || Object->GetEntType() == etAGRO;
}

// ---- norms ----------------------------------------------------------------------------------------

void MakeSlaveList(TKvorItem *Products, TMasterObject *List, bool Slaves)
{
    KVOR_ASSERT(Products != nullptr && List != nullptr, "MakeSlaveList");
    // Only leaves of the product tree get a link, in depth-first order. Links already in List are
    // not looked for, so a second call over the same products would add a second set.
    for (int i = 0; i < Products->GetCount(); ++i) {
        auto *product = dynamic_cast<TGainItem *>(Products->GetItems(i));
        KVOR_ASSERT(product != nullptr, "MakeSlaveList");
        if (product->GetCount() > 0) {
            MakeSlaveList(product, List, Slaves);
            continue;
        }
        TDependentItem *link = Slaves ? new TProductSlaveItem(List) : new TDependentItem(List);
        // List is the owner given to the link's constructor, and the product registers the same
        // link as its slave before Init ties the two. CloneNormsInto keeps this order too.
        product->AddSlaveObject(link);
        link->Init(product);
    }
}

namespace {

// Adds to Sum, from link I on, the figures of period T (1..Range) of the
// links whose table of average costs is known, each the average cost times
// the quantity its product sold, Sold as SoldIn gives it, up to the first
// link that sold nothing but has sales or that has no table (left in I) or
// the end of the list. A link that sold nothing adds nothing. Without a
// call in the loop the sum stays in a register.
[[gnu::noinline]] long double AddTabledRun(long double Sum, const TCopiedLinks &Copied, const TPeriodSold &Sold, int T,
                                           size_t &I)
{
    const double *const *averages = Copied.Averages;
    size_t i = I;
    for (; i < Copied.Links; ++i) {
        const double q = Sold.Sold[i];
        if (q == 0) {
            // The loop stops with i still on this link, so the caller can work out its figure from
            // the made volume and then resume behind it.
            if (Sold.SalesOnly[i]) [[unlikely]]
                break;
            continue;
        }
        const double *table = averages[i];
        if (!table) [[unlikely]]
            break;
        // With averages 2.5, 4 and 1 and sold quantities 10, 0 and 3, the run adds 25, skips the
        // second link and adds 3, which gives 28.
        Sum += TProductSlaveItem::PlainAverageCost(table, T) * q;
    }
    I = i;
    return Sum;
}

// The walk of NormsCostParts over a Plain copy of a row's norms (kinds 130
// and, without semi-finished consumers, 100): each link's figure from its
// product's sales and the copy alone. A period's sum takes its links in the
// list's order and is kept in a local while it grows: costing asks for one
// period at a time, and a sum written back after every link waits for its
// own store at the next.
void PlainNormsCostParts(const TCopiedLinks &Copied, const std::vector<TDependentItem *> &Links, int From, int To,
                         int ValueKind, bool PerUnitTimesQuantity, long double *Sums, char *Failed)
{
    const size_t links = Copied.Links;
    const TCopiedLinks::TProductRows *rows = Copied.Rows;
    TDependentItem *const *linkAt = Links.data();
    const double *const *averages = Copied.Averages;
    const int range = Copied.Range;
    const bool byCost = Copied.ByCost;
    const TVarExpenses inTotal = Copied.InTotal;
    const bool perUnit = ValueKind == kKindNormPerUnit2;
    for (int t = From; t <= To; ++t) {
        const size_t k = size_t(t - From);
        // This points at the norm of link 0 in period t, and the other links follow by index. A
        // null pointer is read as a norm of 0 for all links of the period.
        const double *norms = Copied.NormAt(t, 0);
        // The row's price is fetched at most once per period, and only when a link without sold
        // quantity asks for it. Both variables are declared inside the period loop, so a price
        // never carries over to the next period.
        bool priced = false;
        double price = 0;
        long double sum = Sums[k];
        bool failed = Failed[k] != 0;
        // The average cost the link's product found for the period.
        const auto average = [&](size_t i) {
            if (t > range)
                return 0.0;
            // The table is preferred because it needs no call to the link. Without one the link
            // itself is asked, and the unchecked cast there relies on a Plain copy having
            // TProductSlaveItem links.
            if (averages && averages[i])
                return TProductSlaveItem::PlainAverageCost(averages[i], t);
            return static_cast<TProductSlaveItem *>(linkAt[i])->GetAddData(kKindNormPerUnit2, t);
        };
        // The figure of a link whose product sold nothing in the period.
        const auto unsold = [&](size_t i) {
            const TCopiedLinks::TProductRows &product = rows[i];
            // A figure exists only when the product has sales money without sold quantity. The
            // norm is then applied to the made volume, since the sold quantity would make it zero.
            if (t > range || product.SalesAt(t).IsZero())
                return 0.0;
            return TProductSlaveItem::NormValue(norms ? norms[i] : 0.0, product.MadeAt(t).ToDouble(), kKindSAlias14,
                                                byCost, inTotal, [&] {
                                                    if (!priced) {
                                                        Currency c;
                                                        Copied.Owner->GetData(c, t, kKindC);
                                                        price = c.ToDouble();
                                                        priced = true;
                                                    }
                                                    return price;
                                                });
        };
        // The link's figure, its product having sold Q (not 0).
        const auto sold = [&](size_t i, double Q) {
            // With an average cost of 3 and Q = 4, the per-unit kind gives 3, or 12 when
            // multiplied by quantity. The other kind already includes the quantity once, so it
            // gives 12, or 48 with the extra factor.
            if (perUnit)
                return PerUnitTimesQuantity ? average(i) * Q : average(i);
            return PerUnitTimesQuantity ? average(i) * Q * Q : average(i) * Q;
        };
        // Without a table of sold quantities, or past the copied range, each link's quantity is
        // read from its product's rows. Past the range the average and the unsold figure are both
        // 0, so such periods add nothing.
        if (t > range || !Copied.Sold) {
            for (size_t i = 0; i < links; ++i) {
                const Currency q = rows[i].SoldAt(t);
                const double v = q.IsZero() ? unsold(i) : sold(i, q.ToDouble());
                // A link without sales in the period adds nothing: the sum is
                // not touched for it (its rounding to a cell is the same).
                if (v != 0) {
                    sum += v;
                    failed |= !std::isfinite(v);
                }
            }
        } else if (TPeriodSold quantities = SoldIn(Copied, t); quantities.Any) {
            // The products' quantities as read for the period; a link asked
            // for its figure of a product without sold quantity may read
            // the products, so they are read again after it.
            if (perUnit && PerUnitTimesQuantity && averages) {
                // Costing's own question: the links answered from their
                // tables go in a run. A zero adds nothing to a sum that
                // starts at +0 (it never becomes -0), and a figure that is
                // no number leaves the sum none, so neither needs a test
                // of its own here.
                size_t i = 0;
                // Runs alternate with single links. With five links of which link 2 has no table,
                // the run covers 0 and 1, link 2 is handled below, and the next run covers 3 and
                // 4.
                for (;;) {
                    sum = AddTabledRun(sum, Copied, quantities, t, i);
                    if (i == links)
                        break;
                    const double q = quantities.Sold[i];
                    if (q != 0) {
                        // A run stops at a link with sold quantity only when its table is missing,
                        // so this call ends in a question to the link itself.
                        sum += sold(i, q);
                    } else {
                        sum += unsold(i);
                        quantities = SoldIn(Copied, t);
                    }
                    ++i;
                }
                failed = failed || !std::isfinite(sum);
            } else {
                // The same two cases as above, but each figure is tested on its own and links with
                // neither quantity nor sales are passed over without a call.
                for (size_t i = 0; i < links; ++i) {
                    const double q = quantities.Sold[i];
                    double v = 0;
                    if (q != 0) {
                        v = sold(i, q);
                    } else if (quantities.SalesOnly[i]) {
                        v = unsold(i);
                        quantities = SoldIn(Copied, t);
                    }
                    if (v != 0) {
                        sum += v;
                        failed |= !std::isfinite(v);
                    }
                }
            }
        }
        Sums[k] = sum;
        Failed[k] = failed ? 1 : 0;
    }
}

} // namespace

TNormsCostParts NormsCostParts(TMasterObject *List, int From, int To, int ValueKind, bool PerUnitTimesQuantity)
{
    // A period range with To below From gives no periods and an empty result. Otherwise entry k of
    // the result belongs to period From + k.
    const size_t count = size_t(std::max(To - From + 1, 0));
    if (count == 0)
        return {};
    // Costing asks for one period at a time: kept on the stack then.
    QVarLengthArray<long double, 4> sums(qsizetype(count), 0);
    QVarLengthArray<char, 4> failed(qsizetype(count), 0);
    // Scratch space for one product at a time: OwnSNValues refills both arrays for each plan
    // product, and other products leave them unread.
    auto sales = QVarLengthArray<Currency, 4>(qsizetype(count));
    auto quantities = QVarLengthArray<Currency, 4>(qsizetype(count));
    // While costing runs, the links' products and norms are read from what
    // the pass copied of them: many links are left at their product's
    // figures, and the link itself is not read then.
    // The walk below goes over DependentLinksOf(List) whenever the copies
    // exist, so a link's place in the walk is its place in them.
    TNormListIndex *index = PassIndexOf(List);
    const TCopiedLinks *copied = index ? &CopiedLinksOf(*index) : nullptr;
    // The short walk needs periods from 1 on and one of the two kinds it can derive from an
    // average cost. Everything else goes through the general walk, which asks for each link's
    // value by kind and can still use the copied products and norms.
    const bool plain = copied && copied->Plain && From >= 1 &&
                       (ValueKind == kKindNormPerUnit2 || (ValueKind == kKindSRounded && !copied->SemiConsumers));
    if (plain) {
        PlainNormsCostParts(*copied, DependentLinksOf(*index), From, To, ValueKind, PerUnitTimesQuantity, sums.data(),
                            failed.data());
    } else {
        // Counts the links in walking order, which is also their place in the copies. It must
        // advance for every link, or products and norms would be paired with the wrong link.
        size_t index = 0;
        ForEachExpenseLink(List, [&](TDependentItem *link) {
            const size_t i = index++;
            TKvorItem *product = copied ? copied->Masters[i] : link->GetMasterItem();
            KVOR_ASSERT(product != nullptr, "NormsCostPart");
            // A plan product answers kinds 0 and 1 by its own sales and their
            // quantity: asked once for all the periods.
            const bool plan = typeid(*product) == typeid(TPlanProductItem);
            if (plan)
                static_cast<TPlanProductItem *>(product)->OwnSNValues(From, To, sales.data(), quantities.data());
            // Three cases: a sold quantity gives the asked kind, optionally times that quantity.
            // Sales money without quantity gives the kKindSAlias14 figure, unmultiplied because
            // the quantity is zero. With neither, the link adds 0.
            for (int t = From; t <= To; ++t) {
                const size_t k = size_t(t - From);
                const Currency q = plan ? quantities[k] : ItemData(product, t, kKindN);
                double v = 0;
                const auto value = [&](int Kind) {
                    return TProductSlaveItem::ValueWithQuantity(link, product, t, Kind, nullptr,
                                                                copied ? copied->NormAt(t, i) : nullptr);
                };
                if (!q.IsZero())
                    v = PerUnitTimesQuantity ? value(ValueKind) * q.ToDouble() : value(ValueKind);
                else if (!(plan ? sales[k] : ItemData(product, t, kKindS)).IsZero())
                    v = value(kKindSAlias14);
                sums[k] += v;
                // One bad figure marks the whole period, so a sum that lacks a proper share from
                // some link is never passed on as a result.
                failed[k] |= !std::isfinite(v);
            }
        });
    }
    // Each sum goes into a fixed-point cell: a value that is no number or
    // does not fit leaves the period as it was.
    TNormsCostParts parts(static_cast<qsizetype>(count));
    for (size_t k = 0; k < count; ++k) {
        // The cell counts ten-thousandths. A sum of 2.5 becomes 25000, and 0.03125 becomes 312.5,
        // which rounds to the even 312 and is stored as 0.0312.
        const long double raw = sums[k] * 10000.0L;
        if (!failed[k] && std::isfinite(raw) && std::fabs(raw) < (long double)std::numeric_limits<qint64>::max())
            parts[qsizetype(k)] = Currency::FromRaw(RoundHalfEvenToInt64(raw));
    }
    return parts;
}

TEcoItemCreateStruct EcoRecordOf(const TMatResourceItemCreateStruct &R)
{
    TEcoItemCreateStruct eco;
    // The record is initialised first because only part of its fields are filled below; the others
    // keep their initial values.
    KvorInitEcoItemCreateStruct(&eco);
    eco.ItemGroupNo = R.ItemGroupNo;
    eco.ItemIdentNo = R.ItemIdentNo;
    eco.ItemName = R.ItemName;
    eco.ItemEcoFlags = R.ItemFlags;
    eco.ItemOptions = R.ItemOptions;
    eco.ItemInTotal = R.ItemInTotal;
    eco.ItemCostSharing = R.ItemCostSharing;
    eco.ItemHelpContext = R.ItemHelpContext;
    eco.ItemParentGroupNo = R.ItemParentGroupNo;
    eco.ItemParentIdentNo = R.ItemParentIdentNo;
    eco.ItemOrder = R.ItemOrder;
    eco.ItemCode = R.ItemMatResCode;
    return eco;
}

void FillMatResourceRecord(const TEcoItemCreateStruct &Eco, TMatResourceItemCreateStruct &R)
{
    // ItemOptions and the cost sharing are not carried back here. R keeps what it had in them, and
    // TVarExpenseItem::AskParam sets the options after this call.
    R.ItemGroupNo = Eco.ItemGroupNo;
    R.ItemIdentNo = Eco.ItemIdentNo;
    R.ItemName = Eco.ItemName;
    R.ItemFlags = Eco.ItemEcoFlags;
    R.ItemInTotal = Eco.ItemInTotal;
    R.ItemHelpContext = Eco.ItemHelpContext;
    R.ItemParentGroupNo = Eco.ItemParentGroupNo;
    R.ItemParentIdentNo = Eco.ItemParentIdentNo;
    R.ItemOrder = Eco.ItemOrder;
    R.ItemMatResCode = Eco.ItemCode;
}

TVarExpenses VarExpensesFromStream(qint32 Value)
{
    // A number outside meFORUNIT..veNONE is read as veNONE, so a stream cannot bring in a value
    // the enumeration does not have. For a TVarExpenseItem that means following the parent.
    return Value >= meFORUNIT && Value <= veNONE ? TVarExpenses(Value) : veNONE;
}

void CloneNormsInto(TMasterObject *List, TKvorItem *Target, TMasterObject *TargetList, bool Slaves)
{
    KVOR_ASSERT(TargetList != nullptr, "CloneMasterItems");
    // Products are looked up in the target's own tree by their ident, in the fact or the plan
    // family. They must therefore be in place before the norms are cloned; a link whose product is
    // not found ends in the assertion.
    const qint16 family = Target->GetIsFact() ? kFactGainFamily : kPlanProductFamily;
    ForEachExpenseLink(List, [&](TDependentItem *link) {
        auto *product = dynamic_cast<TGainItem *>(Target->SearchObject(family, 1, link->GetMasterIdent()));
        KVOR_ASSERT(product != nullptr, "Assertion failure");
        TDependentItem *copy = Slaves ? new TProductSlaveItem(TargetList) : new TDependentItem(TargetList);
        product->AddSlaveObject(copy);
        copy->Init(product);
        auto *own = dynamic_cast<TCustomProductItem *>(product);
        // Period 0 is copied only for products with GetNZPCalculation; for the others the norms
        // start at period 1.
        const int first = own && own->GetNZPCalculation() ? 0 : 1;
        // Currencies of two variants convert at rate 1 (the program keeps one
        // currency scale per variant), so the norms copy as they are.
        for (int i = first; i <= Target->GetRange(); ++i) {
            TNormDataStruct record;
            KvorInitNormDataStruct(&record);
            record.Date = Target->GetDate(i);
            // Periods are matched by date, not by number: if the date of target period 1 is period
            // 3 of the source, the norm of period 3 is taken. Target periods whose date lies
            // outside the source are skipped and keep what the new link has.
            const int u = link->IndexOfDate(record.Date);
            if (u < first || u > link->GetRange())
                continue;
            link->AskData(&record);
            copy->AssignData(&record);
        }
    });
}

void CopyPeriodsInto(TKvorItem *Source, TKvorItem *Dest)
{
    // Period 0 is included. Periods are matched by date, and a Dest period without a counterpart
    // in Source is left untouched.
    for (int i = 0; i <= Dest->GetRange(); ++i) {
        const TDateTime date = Dest->GetDate(i);
        const int u = Source->IndexOfDate(date);
        if (u >= 0 && u <= Source->GetRange())
            Source->ImproveData(Dest, date);
    }
}

// ---- TVarExpenseItem --------------------------------------------------------------------------------

TVarExpenseItem::TVarExpenseItem(TKvorHostObject *AOwner) : TVarExpenseItem(AOwner, DefaultFieldsCount()) {}

// The row holds its master list through a unique pointer and is also passed to it as owner. The
// list exists for every row, including groups and meINTOTAL rows, where it may be empty.
TVarExpenseItem::TVarExpenseItem(TKvorHostObject *AOwner, int AFieldsCount)
    : TExpensesItem(AOwner, AFieldsCount), FMasterList(std::make_unique<TMasterObject>(this))
{
}

TVarExpenseItem::~TVarExpenseItem() = default;

bool TVarExpenseItem::ProductionPlan()
{
    return GetIsPlan() && ProductionKind(this);
}

TVarExpenses TVarExpenseItem::DoGetInTotal()
{
    // The parent may itself pass the question upwards, so the answer comes from the nearest
    // ancestor with a mode of its own. A row without a parent answers veNONE.
    if (FExpensesMode == veNONE && FParent)
        return FParent->GetInTotal();
    return FExpensesMode;
}

void TVarExpenseItem::DoSetInTotal(TVarExpenses Value)
{
    // This is the mode in effect, possibly inherited, because the conversion below depends on how
    // the present norms are measured and not on what the row stores.
    const TVarExpenses old = GetInTotal();
    if (FParent && old != Value) {
        if (GetCount() > 0) {
            for (int i = 0; i < GetCount(); ++i)
                if (TKvorObject *child = GetItems(i))
                    child->SetInTotal(Value);
        } else if (Value == meINTOTAL) {
            // A row with direct totals has no norms, so the evaluator goes and the links are
            // deleted from the end. The loop relies on a deleted link leaving the list, since
            // nothing else here lowers the count.
            SetOnEvaluate(nullptr);
            while (FMasterList->GetCount() > 0)
                delete FMasterList->GetItems(FMasterList->GetCount() - 1);
        } else if (old == meINTOTAL || old == veNONE) {
            // Coming from direct totals or from no mode, the row gets a fresh link for each leaf
            // product. Figures of periods 1 and later are cleared because they no longer follow
            // from any norm; period 0 stays.
            SetOnEvaluate(MasterEvaluate);
            if (auto *products = dynamic_cast<TKvorItem *>(GetGainItem()))
                MakeSlaveList(products, FMasterList.get(), ProductionPlan());
            ClearAllData(1, GetRange());
        } else if (old != Value) {
            // Between the two norm modes the norms change their measure:
            // per unit to per product (kind 1 = the norm times the volume),
            // per product to per unit (kind 30).
            const int k = Value > old ? 1 : (old == meFOREACH && Value == meFORUNIT ? kKindNormPerUnit : 0);
            // A norm of 2 per unit at a volume of 50 is read through kind 1 as 100 and written
            // back as the norm per product. Each period uses its own volume.
            ForEachExpenseLink(FMasterList.get(), [&](TDependentItem *link) {
                for (int t = 1; t <= GetRange(); ++t)
                    link->SetValue(link->GetValue(t, k), t, 0);
            });
        }
        FMasterList->SetModified(false);
        if (!GetInUse())
            SetModified(true);
    }
    // Stored last, so that GetInTotal still answers the old mode while the norms are converted.
    // Without efLOCALTUNING the row keeps no mode of its own and stores veNONE, which makes it
    // follow the parent.
    FExpensesMode = EcoFlagSet(efLOCALTUNING) ? Value : veNONE;
}

TSlaveLinkedObject *TVarExpenseItem::GetMasterItems(qint16 AIdent)
{
    KVOR_ASSERT(FMasterList != nullptr, "TVarExpenseItem.GetMasterItems");
    for (int i = 0; i < FMasterList->GetCount(); ++i)
        if (auto *link = dynamic_cast<TSlaveLinkedObject *>(FMasterList->GetItems(i));
            link && link->GetMasterIdent() == AIdent)
            return link;
    return nullptr;
}

void TVarExpenseItem::GetData(Currency &AData, int I, int J)
{
    // Only kCostOne is answered here: a group adds its children, a row with direct totals gives
    // zero, and other rows add their links.
    if (J != kCostOne) {
        TExpensesItem::GetData(AData, I, J);
        return;
    }
    AData = Currency();
    if (FlagSet(kFlagDeleted))
        return;
    if (GetCount() > 0) {
        for (int i = 0; i < GetCount(); ++i)
            AData += ItemData(GetItems(i), I, kCostOne);
        return;
    }
    if (GetInTotal() == meINTOTAL)
        return;
    ForEachExpenseLink(FMasterList.get(), [&](TDependentItem *link) {
        auto *product = dynamic_cast<TCustomProductItem *>(link->GetMasterItem());
        // For a product with semi-finished products the product's own kKindN figure is taken in
        // place of the link's.
        if (product && product->GetHasSemiFinishedProduct())
            AData += ItemData(product, I, kKindN);
        else
            AData += ItemData(link, I, kKindSAlias33);
    });
}

Currency TVarExpenseItem::GetSRValue(int I)
{
    if (!ProductionKind(this))
        return GetSValue(I);
    // For plan rows and direct costs the figure is the cost price cell filled by CalcCostPrice,
    // not the row's sum. Periods outside 0..Range give zero.
    if (GetIsPlan() || GetIsDirectCost())
        return I >= 0 && I <= GetRange() ? GetCostData(crCostPrice, I) : Currency();
    return TExpensesItem::GetSRValue(I);
}

Currency TVarExpenseItem::GetNZPValue(int I)
{
    if (!WithNZP())
        return Currency();
    if (GetInTotal() == meINTOTAL)
        return TExpensesItem::GetNZPValue(I);
    Currency sum;
    // Period 0 is asked through a different kind than the later periods, so the two numbers must
    // not be merged.
    ForEachExpenseLink(FMasterList.get(), [&](TDependentItem *link) { sum += ItemData(link, I, I == 0 ? 186 : 133); });
    return sum;
}

bool TVarExpenseItem::GetCanEdit(int, int J)
{
    // The sum can be typed only in meINTOTAL, since in the norm modes MasterEvaluate overwrites
    // it. Flag 0x200 closes the other columns; the same flag keeps MasterEvaluate from setting
    // quantity and price.
    if (J == 0)
        return GetInTotal() == meINTOTAL;
    if (J == 2)
        return GetInTotal() == meINTOTAL && !FlagSet(0x200);
    return !FlagSet(0x200);
}

void TVarExpenseItem::RecalcByNValue(int I, Currency N)
{
    // With direct totals and factor 0 the sum follows the new quantity. Otherwise the sum stands
    // and the price gives way: a sum of 100 and a quantity of 4 make a price of 25.
    if (GetCurrentFactor() == 0 && GetInTotal() == meINTOTAL)
        SetSValue(I, EcoMultiply(N, GetCValue(I)));
    else
        SetCValue(I, EcoDivide(GetSValue(I), N));
}

void TVarExpenseItem::RecalcByCValue(int I, Currency C)
{
    // For direct costs the sum stands and the quantity gives way: a sum of 100 at a price of 20
    // makes a quantity of 5. In the remaining case the sum becomes quantity times price.
    if (GetCurrentFactor() == 1 || GetIsDirectCost())
        SetNValue(I, EcoDivide(GetSValue(I), C));
    else
        SetSValue(I, EcoMultiply(GetNValue(I), C));
}

void TVarExpenseItem::CreateParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TVarExpenseItem.CreateParam");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    // Two record types are accepted. A material resource record is first translated, because the
    // base class is given a TEcoItemCreateStruct, and its code is then set separately.
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(record)) {
        TEcoItemCreateStruct eco = EcoRecordOf(*r);
        TCustomEcoItem::CreateParam(&eco);
        SetCharCode(r->ItemMatResCode);
        FExpensesMode = r->ItemInTotal;
        return;
    }
    auto *r = CreateStructAs<TEcoItemCreateStruct>(record);
    KVOR_ASSERT(r != nullptr, "TVarExpenseItem.CreateParam");
    TCustomEcoItem::CreateParam(P);
    FExpensesMode = r->ItemInTotal;
}

void TVarExpenseItem::AskParam(void *P)
{
    KVOR_ASSERT(P != nullptr, "TVarExpenseItem.AskParam");
    auto *record = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TMatResourceItemCreateStruct>(record)) {
        TEcoItemCreateStruct eco;
        TCustomEcoItem::AskParam(&eco);
        FillMatResourceRecord(eco, *r);
        r->ItemOptions = TItemOptions();
        // The mode in effect is reported, so a row that follows its parent gives the parent's mode
        // here and not veNONE.
        r->ItemInTotal = GetInTotal();
        r->ItemUnitCode = 0;
        return;
    }
    TCustomEcoItem::AskParam(P);
}

bool TVarExpenseItem::CanBeParent()
{
    if (EcoFlagSet(efMATRES) || EcoFlagSet(efSALARY))
        return GetLevel() < 4;
    return TExpensesItem::CanBeParent();
}

void TVarExpenseItem::Init(void *P)
{
    TExpensesItem::Init(P);
    // Children are tested first, so a group is summed even if its cost is indirect. A meINTOTAL
    // leaf may get MasterEvaluate as well; with no links that returns at once and the entered
    // figures stay.
    if (GetCount() > 0)
        SetOnEvaluate(VarSumEvaluate);
    else if (GetIsIndirectCost())
        SetOnEvaluate(nullptr);
    else
        SetOnEvaluate(MasterEvaluate);
    FMasterList->Init(nullptr);
}

void VarSumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TCustomEcoItem *>(Item);
    if (!row)
        return;
    // Period 0 is an opening period and is not summed here. Deleted children are left out, and the
    // others are evaluated before their values are read below.
    FromIndex = std::max(FromIndex, 1);
    std::vector<TCustomEcoItem *> children;
    for (int i = 0; i < row->GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomEcoItem *>(row->GetItems(i)); child && !child->GetDeleted()) {
            child->Evaluate(FromIndex, ToIndex);
            children.push_back(child);
        }
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency s, n;
        for (TCustomEcoItem *child : children) {
            s += child->GetSValue(t);
            n += ItemData(child, t, kKindN);
        }
        row->SetSValue(t, s);
        row->SetNValue(t, n);
        // The price is the quotient of the totals, not a mean of the children's prices. Children
        // with sums 100 and 500 and quantities 10 and 20 give 600 / 30 = 20.
        row->SetCValue(t, EcoDivide(s, n));
    }
}

void MasterEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TVarExpenseItem *>(Item);
    if (!row)
        return;
    TMasterObject *list = row->FMasterList.get();
    // Outside a running calculation, unchanged norms leave the row as it is. An empty list also
    // returns here, which protects figures entered directly from being overwritten with zero.
    if ((!list->GetModified() && !row->GetInUse()) || list->GetCount() == 0)
        return;
    FromIndex = std::max(FromIndex, 1);
    // The links are brought up to date for the whole period range before their sums are read in
    // one call for all periods.
    list->Evaluate(FromIndex, ToIndex);
    const int factor = row->GetCurrentFactor();
    const bool wip = row->GetIsPlan() && row->GetNZPCalculation();
    // The norms' figures of a period read the row's price of that period
    // alone, which the loop below stores only after reading it.
    const std::vector<Currency> sums = list->GetPeriodsData(FromIndex, ToIndex, kKindSAlias33);
    const std::vector<Currency> money =
        wip ? list->GetPeriodsData(FromIndex, ToIndex, kKindSAlias14) : std::vector<Currency>();
    for (int t = FromIndex; t <= ToIndex; ++t) {
        const Currency s = sums[size_t(t - FromIndex)];
        row->SetSValue(t, s);
        if (!row->FlagSet(0x200)) {
            const Currency c = row->GetCValue(t);
            // The quantity is derived when the price leads (factor 1) or no quantity is known: a
            // sum of 120 at a price of 30 gives 4. If price and quantity are both zero nothing can
            // be divided, and a zero is stored under the kind the factor selects.
            if ((factor == 1 && !c.IsZero()) || row->GetNValue(t).IsZero()) {
                if (!c.IsZero()) {
                    const Currency n = EcoDivide(s, c);
                    row->SetNValue(t, n);
                    // A row whose price follows its quantity takes at once
                    // the price the next evaluation derives from the
                    // quantity just set, so that one evaluation is final.
                    if (factor != 1 && !n.IsZero())
                        row->SetCValue(t, EcoDivide(s, n));
                } else
                    row->SetData(Currency(), t, factor == 0 ? kKindC : factor);
            } else {
                // Here a quantity is known and the price follows: a sum of 120 over a quantity of
                // 5 gives 24.
                row->SetCValue(t, EcoDivide(s, row->GetNValue(t)));
            }
        }
        if (wip)
            row->SetData(money[size_t(t - FromIndex)], t, kKindSAlias14);
    }
}

void TVarExpenseItem::Evaluate(int FromIndex, int ToIndex)
{
    const bool production = ProductionPlan();
    RunInUpdate([&] {
        // Only a pass starting at period 1 marks these links, and it does so before the evaluator
        // runs, because MasterEvaluate looks at the list's modified flag to decide whether to work
        // at all.
        if (production && FromIndex == 1)
            ForEachExpenseLink(FMasterList.get(), [&](TDependentItem *link) {
                if (auto *product = dynamic_cast<TCustomProductItem *>(link->GetMasterItem());
                    product && product->GetNZPCalculation())
                    link->SetModified(true);
            });
        if (OnEvaluate())
            OnEvaluate()(this, FromIndex, ToIndex);
    });
    // A partial evaluation must run again later.
    if (!production || ToIndex == GetRange())
        SetModified(false);
}

void TVarExpenseItem::CalcCostProduct(int FromIndex, int ToIndex)
{
    if (GetIsFact())
        return;
    if (GetCount() > 0 || GetIsIndirectCost()) {
        TExpensesItem::CalcCostProduct(FromIndex, ToIndex);
        return;
    }
    // With semi-finished products two cost cells are filled per period, the output from the
    // product tree and the semi-finished part from the links. With WithNZP alone, the links'
    // kKindSAlias14 figures are stored in the row instead. With neither there is nothing to do.
    if (WithSemiProducts()) {
        TKvorObject *products = GetGainItem();
        const quint16 code = WithNZP() ? 274 : 272;
        for (int t = FromIndex; t <= ToIndex; ++t) {
            SetCostData(crOutput, t, AskRowInfo(products, code, this, t));
            SetCostData(crSemiProduct, t, ItemData(FMasterList.get(), t, kKindSAlias14));
        }
    } else if (WithNZP()) {
        const std::vector<Currency> money = FMasterList->GetPeriodsData(FromIndex, ToIndex, kKindSAlias14);
        for (int t = FromIndex; t <= ToIndex; ++t)
            SetData(money[size_t(t - FromIndex)], t, kKindSAlias14);
    }
}

void TVarExpenseItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    if (GetInTotal() == meINTOTAL || GetCount() > 0) {
        TExpensesItem::CalcCostPrice(FromIndex, ToIndex);
        return;
    }
    if (WithSemiProducts()) {
        for (int t = FromIndex; t <= ToIndex; ++t)
            SetCostData(crCostPrice, t, FamilyPart(254, t));
        return;
    }
    // The average cost per unit times the sold quantity is summed over the links: an average of 3
    // with 4 sold adds 12. A period without a part keeps its earlier cost price.
    const auto parts = NormsCostParts(FMasterList.get(), FromIndex, ToIndex, kKindNormPerUnit2, true);
    for (int t = FromIndex; t <= ToIndex; ++t)
        if (const auto &part = parts[t - FromIndex])
            SetCostData(crCostPrice, t, *part);
}

void TVarExpenseItem::MoveMasterObjects(TVarExpenseItem *Dest)
{
    KVOR_ASSERT(Dest != nullptr, "TVarExpenseItem.MoveMasterObjects");
    TMasterObject *target = Dest->GetMasterList();
    // Walking backwards while inserting at the front keeps the order: A, B, C arrive as C, then B,
    // then A, ahead of any links Dest already had. The links are moved, not copied, so their norms
    // stay with them.
    for (int i = FMasterList->GetCount() - 1; i >= 0; --i) {
        TKvorObject *link = FMasterList->GetItems(i);
        FMasterList->RemoveFromList(link);
        target->Insert(0, link);
        link->SetOwner(target);
    }
}

void TVarExpenseItem::Insert(int Idx, TKvorObject *AItem)
{
    TExpensesItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TVarExpenseItem *>(AItem);
    // The first child turns a leaf into a group, which is summed from its children, so the norms
    // move down to that child. The base Insert has already run, hence the count of 1.
    if (!GetInUse() && GetCount() == 1 && child && child->GetIdentNo() > GetIdentNo())
        MoveMasterObjects(child);
}

void TVarExpenseItem::SetDeleted(bool Value)
{
    TExpensesItem::SetDeleted(Value);
    // The reverse of Insert: only when the sole child of a parent is deleted, and only for a
    // direct cost, does the parent take over. A system parent is told through ChangingInTotal,
    // another TVarExpenseItem receives the links.
    if (!Value || !FParent || FParent->GetCount() != 1 || FParent->GetItems(0) != this || !GetIsDirectCost())
        return;
    if (FParent->IsSystemItem()) {
        if (auto *parent = dynamic_cast<TCustomEcoItem *>(FParent))
            parent->ChangingInTotal(FParent->GetIdentNo());
    } else if (auto *parent = dynamic_cast<TVarExpenseItem *>(FParent)) {
        MoveMasterObjects(parent);
    }
}

void TVarExpenseItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    // Both flags are read before the base class changes them, so that the steps below react to a
    // real change only.
    const bool localTuning = EcoFlagSet(efLOCALTUNING);
    const bool calcNorm = EcoFlagSet(efCALCNORM);
    TExpensesItem::SetEcoFlags(Value, Enable);
    // The row still stores its own mode at this point, so SetInTotal can convert the norms from it
    // to the parent's. As the flag is already off, DoSetInTotal then stores veNONE.
    if (localTuning && !EcoFlagSet(efLOCALTUNING) && FParent)
        SetInTotal(FParent->GetInTotal());
    if (calcNorm != EcoFlagSet(efCALCNORM))
        ForEachExpenseLink(FMasterList.get(), [&](TDependentItem *link) { link->Evaluate(1, GetRange()); });
}

void TVarExpenseItem::CloneMasterItems(TKvorItem *Dest)
{
    auto *target = dynamic_cast<TVarExpenseItem *>(Dest);
    KVOR_ASSERT(target != nullptr, "CloneMasterItems");
    if (GetInTotal() == meINTOTAL)
        return;
    CloneNormsInto(FMasterList.get(), target, target->GetMasterList(), ProductionPlan());
}

void TVarExpenseItem::CloneItemTo(TKvorItem *Dest)
{
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    AskParam(&record);
    Dest->CreateParam(&record);
    // The norms go in before the period values. Dest must be a TVarExpenseItem whose tree already
    // has the linked products, or CloneMasterItems ends in an assertion.
    if (GetIsDirectCost())
        CloneMasterItems(Dest);
    CopyPeriodsInto(this, Dest);
}

void TVarExpenseItem::Reorder(int &Index)
{
    TExpensesItem::Reorder(Index);
    if (GetIsIndirectCost())
        return;
    // The links are numbered by a counter of their own, so they take no numbers from the sequence
    // the rows share through Index.
    int own = 0;
    for (int i = 0; i < FMasterList->GetCount(); ++i)
        if (TKvorObject *link = FMasterList->GetItems(i))
            link->Reorder(own);
}

void TVarExpenseItem::DoSetModified(bool Value)
{
    TExpensesItem::DoSetModified(Value);
    // Only clearing the flag is passed on to the list. Marking the row as modified does not mark
    // its norms.
    if (!Value && FMasterList)
        FMasterList->SetModified(false);
}

void TVarExpenseItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TVarExpenseItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TVarExpenseItem.AssignHead");
    TExpensesItem::AssignHead(Source);
    // The stored mode is copied, not the one in effect, so a source that follows its parent gives
    // a row that follows its own.
    FExpensesMode = source->FExpensesMode;
}

void TVarExpenseItem::SaveHeadToStream(TStream &Stream)
{
    TCustomExpensesItem::SaveHeadToStream(Stream);
    // The links come before the mode, and LoadHeadFromStream must read them in the same order.
    FMasterList->SaveToStream(Stream);
    WriteInteger(Stream, qint32(FExpensesMode));
}

void TVarExpenseItem::LoadHeadFromStream(TStream &Stream)
{
    TExpensesItem::LoadHeadFromStream(Stream);
    FMasterList->LoadFromStream(Stream);
    // Up to format version 30 no mode is read and FExpensesMode stays as it was. Reading one there
    // would take bytes that belong to the data after it.
    if (ReadingFormatVersion() > 30)
        FExpensesMode = VarExpensesFromStream(ReadInteger(Stream));
}

// ---- TSumVarExpenseItem ------------------------------------------------------------------------------

void SetGroupExpensesMode(TCustomEcoItem *Group, TVarExpenses &Mode, TVarExpenses Value)
{
    if (Value == Mode)
        return;
    // Children are told only when one real mode replaces another. A change from or to veNONE
    // alters the group's own mode without touching their norms.
    if (Mode != veNONE && Value != veNONE)
        for (int i = 0; i < Group->GetCount(); ++i) {
            TKvorObject *child = Group->GetItems(i);
            KVOR_ASSERT(child != nullptr, "Assertion failure");
            child->SetInTotal(Value);
        }
    // Stored after the children have changed. A child that follows its parent reads its old mode
    // from the group, and if the group already gave the new one, the child would see no difference
    // and leave its norms unconverted.
    Mode = Value;
    if (Value == meINTOTAL)
        Group->ChangingInTotal(Group->GetIdentNo());
    // A salary group also hands the mode to the project, so the setting reaches beyond this
    // group's own rows.
    if (Group->EcoFlagSet(efSALARY))
        if (TKvorObject *project = Group->GetProject())
            project->SetInTotal(Value);
    if (!Group->GetInUse())
        Group->SetDirty(true);
}

void TSumVarExpenseItem::DoSetInTotal(TVarExpenses Value)
{
    SetGroupExpensesMode(this, FExpensesMode, Value);
}

Currency TSumVarExpenseItem::GetSRValue(int I)
{
    return ProductionKind(this) ? TExpensesItem::GetSRValue(I) : GetSValue(I);
}

void TSumVarExpenseItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    if (FlagSet(kFlagDeleted))
        return;
    switch (J) {
    // These kinds are not taken from the group's own cells but added up from its children on every
    // request; the remaining kinds go to the base class.
    case kCostOne: case kCostIndirect: case kKindSRForProducts: case 159: case kKindSForProducts:
        for (int i = 0; i < GetCount(); ++i)
            AData += ItemData(GetItems(i), I, J);
        return;
    default: TCustomExpensesItem::GetData(AData, I, J); return;
    }
}

void TSumVarExpenseItem::CreateParam(void *P)
{
    auto *r = P ? CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TSumVarExpenseItem.CreateParam");
    TCustomEcoItem::CreateParam(P);
    // A group created without a mode starts with direct totals, whereas a TVarExpenseItem keeps
    // veNONE and asks its parent.
    FExpensesMode = r->ItemInTotal == veNONE ? meINTOTAL : r->ItemInTotal;
}

void TSumVarExpenseItem::AskParam(void *P)
{
    auto *r = P ? CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P)) : nullptr;
    KVOR_ASSERT(r != nullptr, "TSumVarExpenseItem.AskParam");
    TCustomEcoItem::AskParam(P);
    r->ItemInTotal = FExpensesMode;
}

void TSumVarExpenseItem::Evaluate(int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        if (OnEvaluate())
            OnEvaluate()(this, FromIndex, ToIndex);
    });
    // A production plan evaluated only up to an earlier period stays modified, so the remaining
    // periods are still calculated later.
    if (!(GetIsPlan() && ProductionKind(this)) || ToIndex == GetRange())
        SetModified(false);
}

void TSumVarExpenseItem::AssignHead(TKvorObject *Source)
{
    auto *source = dynamic_cast<TSumVarExpenseItem *>(Source);
    KVOR_ASSERT(source != nullptr, "TSumVarExpenseItem.AssignHead");
    TExpensesItem::AssignHead(Source);
    FExpensesMode = source->FExpensesMode;
}

void TSumVarExpenseItem::SaveHeadToStream(TStream &Stream)
{
    TCustomExpensesItem::SaveHeadToStream(Stream);
    // The mode follows directly after the base class's data, and loading reads it from the same
    // place.
    WriteInteger(Stream, qint32(FExpensesMode));
}

void TSumVarExpenseItem::LoadHeadFromStream(TStream &Stream)
{
    TExpensesItem::LoadHeadFromStream(Stream);
    FExpensesMode = VarExpensesFromStream(ReadInteger(Stream));
}
