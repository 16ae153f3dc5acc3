/*
 * Keeps the value S, quantity N and price C of an economic row by period in matrix fields 0, 1 and
 * 2, and rederives one of them when another is set. The setters store through StoreAndRederive,
 * whose update state stops the derived setter from deriving in turn. Range sums build on the plain
 * getters, step values on range sums, and GetData and GetInfo hand these out by number. Init picks
 * the callback that evaluates a row from its children, its import or nothing; the callbacks
 * evaluate children before they add them up. The last functions pick out the costs that are paid
 * within their own period.
 */
#include "economics/EcoItems.h"

#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"

#include <algorithm>
#include <cmath>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TCustomEcoItem, THeaderItem)
KVOR_DEFINE_OBJECT_CLASS(TPlanEcoItem, TCustomEcoItem)

Currency EcoDivide(Currency A, Currency B)
{
    // A price or average without a quantity is shown as zero instead of failing.
    return B.IsZero() ? Currency() : A / B;
}

Currency EcoMultiply(Currency A, Currency B, long double Factor)
{
    // Rounds to Currency once, at the end, so that a small factor such as 1 / 100000 does not act
    // on an already rounded product.
    return Currency::FromLongDouble(A.ToLongDouble() * B.ToLongDouble() * Factor);
}

Currency ItemData(TKvorObject *Item, int I, int J)
{
    Currency value;
    if (Item)
        Item->GetData(value, I, J);
    return value;
}

Currency AskRowInfo(TKvorObject *Target, quint16 Code, TKvorItem *Row, int I)
{
    if (!Target)
        return Currency();
    // The query carries the asking row in and the answer out; a code the target leaves unanswered
    // yields zero.
    TRowInfoQuery query{Row, Currency()};
    Target->GetInfo(&query, Code, I, 0);
    return query.Value;
}

double AskRowDouble(TKvorObject *Target, quint16 Code, TKvorItem *Row, int I)
{
    if (!Target)
        return 0.0;
    TRowInfoDouble query{Row, 0.0};
    Target->GetInfo(&query, Code, I, 0);
    return std::isfinite(query.Value) ? query.Value : 0.0;
}

namespace {

TCustomEcoItem *AsEco(TKvorItem *Item, const char *Place)
{
    // Throws with the name of the place instead of returning null, so the callbacks use the result
    // unchecked.
    auto *eco = dynamic_cast<TCustomEcoItem *>(Item);
    if (!eco)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    return eco;
}

bool InGroups246(qint16 Group)
{
    return Group == 2 || Group == 4 || Group == 6;
}

long double SumOrZero(long double Sum)
{
    return std::isfinite(Sum) ? Sum : 0.0L;
}

} // namespace

// ---- editing --------------------------------------------------------------------------------

template <class Recalc>
void TCustomEcoItem::StoreAndRederive(int I, int F, Currency Value, bool Rederive, Recalc &&Recalculate)
{
    // Must be read before RunInUpdate opens its own update. The setter called by Recalculate comes
    // back here inside that update, stores its field and stops; otherwise S would set C, C would
    // set S and so on. While loading, fields are stored as they are read, with nothing derived.
    const bool wasUpdating = Updating();
    RunInUpdate([&] {
        StoreMatrixValue(I, F, Value);
        if (Rederive && !wasUpdating && !GetLoading())
            Recalculate();
    });
}

Currency TCustomEcoItem::GetSValue(int I)
{
    return SalesAt(I, PassRange());
}

int TCustomEcoItem::LookUpPassRange()
{
    return FPassRange.Keep(GetRange());
}

void TCustomEcoItem::OwnSNValues(int From, int To, Currency *S, Currency *N)
{
    // Writes period From to index 0, so both arrays need room for To - From + 1 values. From and
    // To are not clipped here.
    KVOR_ASSERT(HasMatrix(), "TCustomEcoItem.OwnSNValues");
    const int range = PassRange();
    for (int t = From; t <= To; ++t) {
        S[t - From] = SalesAt(t, range);
        N[t - From] = QuantityAt(t, range);
    }
}

void TCustomEcoItem::SetSValue(int I, Currency Value)
{
    // Period 0 cannot be written. An unchanged value returns early and so does not mark the row
    // modified.
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, 0))
        return;
    // A cost-only row has no quantity or price to derive, and a row closed to editing gets its
    // fields from its evaluation.
    const bool rederive = !EcoFlagSet(efONLYCOST) && !EcoFlagSet(efNOEDIT);
    StoreAndRederive(I, 0, Value, rederive, [&] { RecalcBySValue(I, Value); });
    if (!GetLoading())
        SetModified(true);
}

Currency TCustomEcoItem::GetNValue(int I)
{
    KVOR_ASSERT(HasMatrix(), "TCustomEcoItem.GetNValue");
    return QuantityAt(I, PassRange());
}

void TCustomEcoItem::SetNValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix(), "TCustomEcoItem.SetNValue");
    if (I < 1 || I > GetRange() || Value == MatrixValue(I, 1))
        return;
    // Rows closed to editing take N as it comes. The parent is marked modified below because with
    // efHASNATDATA its own quantity is the sum of its children's.
    StoreAndRederive(I, 1, Value, !EcoFlagSet(efNOEDIT), [&] { RecalcByNValue(I, Value); });
    if (FParent && FParent->EcoFlagSet(efHASNATDATA))
        FParent->SetModified(true);
}

Currency TCustomEcoItem::GetCValue(int I)
{
    // Unlike S and N, the price may also be written for period 0.
    return I >= 0 && I <= GetRange() ? MatrixValue(I, 2) : Currency();
}

void TCustomEcoItem::SetCValue(int I, Currency Value)
{
    if (I < 0 || I > GetRange() || Value == MatrixValue(I, 2))
        return;
    StoreAndRederive(I, 2, Value, true, [&] { RecalcByCValue(I, Value); });
}

void TCustomEcoItem::RecalcBySValue(int I, Currency S)
{
    // The current factor says which field follows. With factor 1 the price stays and the quantity
    // is derived: S 600 at C 50 gives N 12. Otherwise N stays and the price is derived.
    if (GetCurrentFactor() == 1 && GetCanNatEdit()) {
        SetNValue(I, EcoDivide(S, GetCValue(I)));
        return;
    }
    const bool taxPrice = GetIsPlan() && EcoFlagSet(efTAX);
    const Currency n = GetNValue(I);
    // A plan tax row keeps its rate times 100000: a tax of 20 on a base of 100 is stored as 20000.
    SetCValue(I, n.IsZero() ? Currency() : Currency::FromLongDouble(S.ToLongDouble() / n.ToLongDouble() *
                                                                      (taxPrice ? kTaxPriceFactor : 1.0)));
}

void TCustomEcoItem::RecalcByNValue(int I, Currency N)
{
    const bool taxPrice = GetIsPlan() && EcoFlagSet(efTAX);
    // With factor 0, or on a row closed to editing, the value follows the quantity; otherwise S
    // stays and the price becomes S / N. For a plan tax row a base of 100 and a stored price of
    // 20000 give 100 x 20000 / 100000 = 20.
    if (GetCurrentFactor() == 0 || EcoFlagSet(efNOEDIT)) {
        SetSValue(I, EcoMultiply(N, GetCValue(I), taxPrice ? 1.0L / kTaxPriceFactor : 1.0L));
        return;
    }
    SetCValue(I, N.IsZero() ? Currency()
                            : Currency::FromLongDouble(GetSValue(I).ToLongDouble() / N.ToLongDouble() *
                                                       (taxPrice ? kTaxPriceFactor : 1.0)));
}

void TCustomEcoItem::RecalcByCValue(int I, Currency C)
{
    const long double price =
        C.ToLongDouble() / (EcoFlagSet(efTAX) && !EcoFlagSet(efHASNATDATA) ? kTaxPriceFactor : 1.0L);
    // The value follows the price unless factor 1 is set and the quantity may be edited, in which
    // case S stays and N becomes S / price. At N 12, a new price of 50 gives S 600.
    if (GetCurrentFactor() != 1 || !GetCanNatEdit()) {
        SetSValue(I, Currency::FromLongDouble(GetNValue(I).ToLongDouble() * price));
        return;
    }
    // The test of C keeps the division below from meeting a zero price.
    SetNValue(I, C.IsZero() ? Currency() : Currency::FromLongDouble(GetSValue(I).ToLongDouble() / price));
}

// ---- derived properties -------------------------------------------------------------------

bool TCustomEcoItem::BelongsTo(quint16 Mask)
{
    // The group must share a bit with Mask and not exceed it: Mask 6 takes groups 2 to 6, Mask 7
    // takes 1 to 7, and 8192 fits neither. A negative group becomes a large unsigned number and
    // fails the second test.
    const quint16 group = quint16(GetGroupNo());
    return (group & Mask) != 0 && group <= Mask;
}

bool TCustomEcoItem::GetCanBeDeleted()
{
    return !EcoFlagSet(efTOTAL) && !EcoFlagSet(efSUBTOTAL) && !EcoFlagSet(efNODELETE);
}

bool TCustomEcoItem::GetNoEdit()
{
    // Tax and VAT rows stay open in spite of a far import, because ImportEvaluate may work from
    // the price kept in the row. Parents are closed since their values come from their children.
    return GetCount() > 0 || EcoFlagSet(efNOEDIT) ||
           (HasFarImport() && !EcoFlagSet(efTAX) && !EcoFlagSet(efNDS));
}

int TCustomEcoItem::GetLevel()
{
    int level = 0;
    // Counts the steps up to a row with ident 0, with efTOTAL or without a parent. A leaf under a
    // subtotal under a total is at level 2, the total itself at 0.
    for (TKvorItem *p = this; p->GetParent() && p->GetIdentNo() != 0 && !p->EcoFlagSet(efTOTAL); p = p->GetParent())
        ++level;
    return level;
}

bool TCustomEcoItem::CanBeParent()
{
    if (!EcoFlagSet(efSALARY))
        return EcoFlagSet(efTOTAL) || EcoFlagSet(efSUBTOTAL) || EcoFlagSet(efSUBSUBTOTAL);
    // Salary rows nest by depth, not by flags: a row at level 3 may still take children and one at
    // level 4 may not, with one more level for trade.
    return GetLevel() < (GetEntType() == etTRADE ? 5 : 4);
}

bool TCustomEcoItem::CanBeExpanded()
{
    if (GetCount() == 0)
        return false;
    // A user row expands as soon as it has children, even hidden ones; a standard row needs at
    // least one that is neither deleted nor invisible.
    if (IsUserItem())
        return true;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
            if (!child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efINVISIBLE))
                return true;
    return false;
}

TCalcTypeMode TCustomEcoItem::DoGetCalcTypeMode()
{
    const qint16 g = GetGroupNo(), i = GetIdentNo();
    // Tested before the groups, so user rows and idents 41 and 44 keep their own mode even in
    // group 4 or with efSALARY.
    if (IsUserItem() || i == 41 || i == 44)
        return ictOwn;
    const bool group4All = g == 4 && i != 0 && i != 10 && i != 26 && i != 34 && !(i >= 36 && i <= 39);
    if ((g == 1 && i == 0) || group4All || EcoFlagSet(efSALARY))
        return ictAllCalcs;
    return ictOneCalc;
}

TPlanFactModes TCustomEcoItem::DoGetPlanFactMode()
{
    // Rows of the directory serve both plan and fact, so they answer with both modes.
    if (GetFamilyNo() == kAnlEcoFamily)
        return TPlanFactModes{pfFact, pfPlan};
    return GetIsFact() ? TPlanFactModes{pfFact} : TPlanFactModes{pfPlan};
}

TVarExpenses TPlanEcoItem::DoGetInTotal()
{
    return GetGroupNo() == 2 ? meINTOTAL : TCustomEcoItem::DoGetInTotal();
}

// ---- flags ------------------------------------------------------------------------------------

void TCustomEcoItem::SetFlags(quint32)
{
    DataNotImplemented("CopyFlags");
}

void TCustomEcoItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    if (Value.IsEmpty())
        return;
    // Acts only on a real change of the flag. A row with children must change its evaluator along
    // with it, since SumEvaluate adds up quantities while TotalEvaluate clears them on rows that
    // are not taxes.
    if (Value.Contains(efHASNATDATA) && EcoFlagSet(efHASNATDATA) != Enable) {
        if (GetCount() > 0)
            SetSumEvaluator(Enable);
        // Once a child has no usable quantity, the sum in its parent is incomplete, so the loss of
        // the flag climbs through parents of the same group and stops below a subtotal.
        if (!Enable && (GetGroupNo() == 1 || EcoFlagSet(efMATRES)) && FParent &&
            FParent->GetGroupNo() == GetGroupNo() && !FParent->EcoFlagSet(efSUBTOTAL))
            FParent->SetEcoFlags(TEcoFlags{efHASNATDATA}, false);
        SetModified(true);
    }
    RunInUpdate([&] {
        // The set is compared with its state before the call, so that repeating a flag does not
        // make the row dirty. A change of efINSURANCEBASEINFO alone does not either.
        const TEcoFlags before = FEcoFlags;
        THeaderItem::SetEcoFlags(Value, Enable);
        if (FEcoFlags != before && !GetInUse() && Value != TEcoFlags{efINSURANCEBASEINFO})
            SetDirty(true);
    });
}

void TCustomEcoItem::SetEcoFlags(const TEcoFlags &Value)
{
    // Replaces the whole set without the evaluator change and the climb to the parent that the
    // two-argument form does.
    if (Value == FEcoFlags)
        return;
    if (!GetLoading())
        SetDirty(true);
    THeaderItem::SetEcoFlags(Value);
}

void TCustomEcoItem::SetDeleted(bool Value)
{
    // When the last child of a user row goes, the parent has to stand by itself again: it takes
    // over efHASNATDATA and, if the units agree, the child's data. This happens before the base
    // marks the child deleted.
    if (Value && !GetDeleted() && (GetGroupNo() == 1 || GetGroupNo() == 2) && FParent && FParent->IsUserItem() &&
        FParent->GetCount() == 1 && EcoFlagSet(efHASNATDATA) && !FParent->EcoFlagSet(efHASNATDATA)) {
        FParent->SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
        if (FParent->GetUnitCode() == GetUnitCode())
            MoveData(FParent);
    }
    THeaderItem::SetDeleted(Value);
}

void TCustomEcoItem::SetUnitCode(int Value)
{
    // A parent's quantity is a sum, which needs one unit. When one of several children takes
    // another unit, the parent loses efHASNATDATA and its unit becomes -1; with a single child
    // nothing happens.
    if (GetInUse() || !FParent || FParent->GetUnitCode() == Value || FParent->GetCount() <= 1)
        return;
    FParent->SetFlags(EcoFlagToStd(efHASNATDATA), false);
    FParent->SetUnitCode(-1);
}

// ---- tree changes -------------------------------------------------------------------------------

void TCustomEcoItem::Insert(int Idx, TKvorObject *AItem)
{
    // Read before the base call, so that only the step from no children to one is handled below.
    const int before = GetCount();
    THeaderItem::Insert(Idx, AItem);
    if (GetInUse() || before != 0 || GetCount() != 1)
        return;
    Init(nullptr);
    const qint16 g = GetGroupNo();
    // From now on the row is computed from its children, which would overwrite what was entered in
    // it. For these groups the data therefore moves to the first child, provided its ident is
    // greater than the row's.
    const bool copies = ((g == 1 || g == 2 || g == 4) && !EcoFlagSet(efTOTAL) && !EcoFlagSet(efSUBSUBTOTAL)) ||
                        g == 8192;
    auto *child = dynamic_cast<TKvorItem *>(GetItems(0));
    if (copies && child && GetIdentNo() < child->GetIdentNo())
        MoveData(child);
}

void TCustomEcoItem::Delete(int Idx)
{
    const int before = GetCount();
    THeaderItem::Delete(Idx);
    // A row that loses its last child is a leaf again, and Init must replace the summing callback.
    // Totals and subtotals keep theirs, and a row being destroyed is left alone.
    if (!GetDestroying() && !EcoFlagSet(efTOTAL) && !EcoFlagSet(efSUBTOTAL) && before > 0 && GetCount() == 0)
        Init(nullptr);
}

void TCustomEcoItem::Init(void *)
{
    // The order of the cases matters: children win over an import, and the plan rows (2, 27) and
    // (4, 9) import by kind before the general import is tried. The last case clears the callback
    // of rows that are typed in; childless totals, subtotals and rows closed to editing keep the
    // one they have.
    if (GetCount() > 0)
        SetSumEvaluator(EcoFlagSet(efSALARY) || EcoFlagSet(efHASNATDATA));
    else if (GetIsPlan() && ((GetGroupNo() == 2 && GetIdentNo() == 27) || (GetGroupNo() == 4 && GetIdentNo() == 9)))
        SetOnEvaluate(ImportKindEvaluate);
    else if (HasImport())
        SetOnEvaluate(ImportEvaluate);
    else if (!EcoFlagSet(efTOTAL) && !EcoFlagSet(efSUBTOTAL) && !EcoFlagSet(efSUBSUBTOTAL) && !EcoFlagSet(efNOEDIT))
        SetOnEvaluate(nullptr);
}

void TCustomEcoItem::SetSumEvaluator(bool Enable)
{
    SetOnEvaluate(Enable ? TEvaluateProc(SumEvaluate) : TEvaluateProc(TotalEvaluate));
}

// ---- data kinds --------------------------------------------------------------------------------

int TCustomEcoItem::StepStart(int T)
{
    // The first period of the look-up step that ends at T: with a step of 3, T 12 gives 10, and T
    // 2 is held at 1.
    return std::max(1, T - GetLookUpStep() + 1);
}

int TCustomEcoItem::YearStart(int I)
{
    const TFinValuesKind kind = GetPerPeriod();
    if (kind != fvGRANDTOTAL && kind != fvALLWAYSGRANDTOTAL)
        return I - GetLookUpStep() + 1;
    int y = 0, m = 0, d = 0;
    // For grand totals a date in January belongs to the year that has just ended, so it gives 1
    // January of the year before; a date in June gives 1 January of its own year.
    DecodeDate(GetDate(I), y, m, d);
    return IndexOfDate(EncodeDate(m == 1 ? y - 1 : y, 1, 1));
}

Currency TCustomEcoItem::GetCRValue(int I)
{
    const Currency c = GetCValue(I);
    // Reported prices of periods to which the denomination applies are shown divided by 1000, so
    // 5000 becomes 5.
    if (GetIsFact() && ValidDenomination(I))
        return c / 1000.0;
    return c;
}

Currency TCustomEcoItem::GetSLValue(int T)
{
    // With a step of 3, period 6 covers periods 4 to 6.
    return GetIntegralSRValue(StepStart(T), T);
}

Currency TCustomEcoItem::GetNLValue(int T)
{
    return GetIntegralNRValue(StepStart(T), T);
}

Currency TCustomEcoItem::GetCLValue(int T)
{
    return GetIntegralCRValue(StepStart(T), T);
}

Currency TCustomEcoItem::GetIntegralSRValue(int T1, int T2)
{
    // The upper end is clipped here but the lower one is not, so callers must pass a T1 the
    // rounded getter accepts. Each period is converted by its own currency factor, and the sum is
    // rounded once at the end.
    T2 = std::min(T2, GetRange());
    long double sum = 0;
    for (int t = T1; t <= T2; ++t)
        sum += GetSRValue(t).ToLongDouble() * GetCurrencyFactor(t);
    return Currency::FromLongDouble(SumOrZero(sum));
}

namespace {

// The N integral: non-zero terms, the currency factor on money values, the
// average of the non-zero terms on rows that are not summed.
template <class Value>
Currency NatIntegral(TCustomEcoItem *Item, int T1, int T2, Value &&N)
{
    T2 = std::min(T2, Item->GetRange());
    // Without efHASNATDATA the quantity field holds money and needs the currency factor; real
    // quantities do not.
    const bool money = !Item->EcoFlagSet(efHASNATDATA);
    long double sum = 0;
    int terms = 0;
    for (int t = T1; t <= T2; ++t) {
        const Currency v = N(t);
        if (v.IsZero())
            continue;
        ++terms;
        sum += v.ToLongDouble() * (money ? Item->GetCurrencyFactor(t) : 1.0);
    }
    // Empty periods do not count in the average: 10, 0 and 20 give 15, not 10.
    if (Item->EcoFlagSet(efNOSUM) && terms > 1)
        sum /= terms;
    return Currency::FromLongDouble(SumOrZero(sum));
}

} // namespace

Currency TCustomEcoItem::GetIntegralNRValue(int T1, int T2)
{
    // A zero quantity here also makes the price of the range zero, through EcoDivide.
    if (EcoFlagSet(efONLYCOST) || EcoFlagSet(efDELETED))
        return Currency();
    return NatIntegral(this, T1, T2, [&](int t) { return GetNRValue(t); });
}

Currency TCustomEcoItem::GetIntegralCRValue(int T1, int T2)
{
    // The price of a range is its value over its quantity, not the mean of its prices: 100 for 10
    // units and 300 for 20 give 13.33, where the mean of 10 and 15 would be 12.5.
    return EcoDivide(GetIntegralSRValue(T1, T2), GetIntegralNRValue(T1, T2));
}

Currency TCustomEcoItem::GetIntegralNValue(int T1, int T2)
{
    if (EcoFlagSet(efONLYCOST) || EcoFlagSet(efDELETED))
        return Currency();
    return NatIntegral(this, std::max(T1, 1), T2, [&](int t) { return GetNValue(t); });
}

Currency TCustomEcoItem::GetIntegralCValue(int T1, int T2)
{
    return EcoDivide(GetIntegralSValue(T1, T2), GetIntegralNValue(T1, T2));
}

Currency TCustomEcoItem::GetSumUnitSValue(int T1, int T2)
{
    T1 = std::max(T1, 1);
    T2 = std::min(T2, GetRange());
    const double scale = GetLookUpScaleValue();
    Currency sum;
    // Here each period is rounded to Currency before it is added, unlike in GetIntegralSRValue, so
    // the two can differ in the last digits even at scale 1.
    for (int t = T1; t <= T2; ++t)
        sum += Currency::FromLongDouble(GetSValue(t).ToLongDouble() * GetCurrencyFactor(t) * scale);
    return sum;
}

Currency TCustomEcoItem::GetSumUnitNValue(int T1, int T2)
{
    if (EcoFlagSet(efONLYCOST) || EcoFlagSet(efDELETED))
        return Currency();
    // The look-up scale applies to money; a real quantity keeps its unit.
    const double scale = EcoFlagSet(efHASNATDATA) ? 1.0 : GetLookUpScaleValue();
    return NatIntegral(this, std::max(T1, 1), T2, [&](int t) { return GetNValue(t) * scale; });
}

Currency TCustomEcoItem::GetSumUnitCValue(int T1, int T2)
{
    return EcoDivide(GetSumUnitSValue(T1, T2), GetSumUnitNValue(T1, T2));
}

Currency TCustomEcoItem::GetStepSValue(TKvorObject *P, int T)
{
    // The step is taken from this row and the values from P, so that rows compared with each other
    // cover the same periods. An object of another class counts as zero.
    auto *item = dynamic_cast<TCustomEcoItem *>(P);
    return item ? item->GetSumUnitSValue(StepStart(T), T) : Currency();
}

Currency TCustomEcoItem::GetStepNValue(TKvorObject *P, int T)
{
    auto *item = dynamic_cast<TCustomEcoItem *>(P);
    return item ? item->GetSumUnitNValue(StepStart(T), T) : Currency();
}

Currency TCustomEcoItem::GetStepCValue(TKvorObject *P, int T)
{
    auto *item = dynamic_cast<TCustomEcoItem *>(P);
    return item ? item->GetSumUnitCValue(StepStart(T), T) : Currency();
}

void TCustomEcoItem::GetData(Currency &AData, int I, int J)
{
    // Kinds the switch does not know, and the product kinds of rows that are not shared among
    // products, answer zero.
    AData = Currency();
    const auto forProducts = [&] {
        const TVarExpenses inTotal = GetInTotal();
        return inTotal == meFORUNIT || inTotal == meFOREACH;
    };
    switch (J) {
    case kKindS: case kKindSAlias14: case kKindSAlias33: case kKindSAlias99:
        AData = GetSValue(I);
        break;
    case kKindN: case kKindNAlias34:
        AData = GetNValue(I);
        break;
    case kKindC:
        AData = GetCValue(I);
        break;
    case kKindTaxRate:
        AData = GetCValue(I);
        // A stored price of 20000 is given out as a rate of 0.2; SetData turns 0.2 back into
        // 20000.
        if ((EcoFlagSet(efTAX) || EcoFlagSet(efNDS)) && !EcoFlagSet(efHASNATDATA))
            AData = AData / kTaxPriceFactor;
        break;
    case kKindSRounded: AData = GetSRValue(I); break;
    case kKindNRounded: AData = GetNRValue(I); break;
    case kKindCRounded: AData = GetCRValue(I); break;
    case kKindSRForProducts:
        if (forProducts())
            AData = GetSRValue(I);
        break;
    case kKindSForProducts:
        if (forProducts())
            AData = GetSValue(I);
        break;
    case kKindPaidAtOnce: AData = PaidAtOnce(this, I); break;
    case kKindSL: AData = GetSLValue(I); break;
    case kKindNL: AData = GetNLValue(I); break;
    case kKindCL: AData = GetCLValue(I); break;
    case kKindIntegralS: case kKindIntegralS + 50: case kKindIntegralS + 100:
    case kKindIntegralN: case kKindIntegralN + 50: case kKindIntegralN + 100:
    case kKindIntegralC: case kKindIntegralC + 50: case kKindIntegralC + 100: {
        // The hundreds and fifties choose the range and the remainder chooses the field: 300 to
        // 302 cover the look-up step, 350 to 352 the single period, 400 to 402 the year. Kind 401
        // is thus the quantity since the start of the year.
        const int t1 = J < 350 ? I - GetLookUpStep() + 1 : J < 400 ? I : YearStart(I);
        switch (J % 50) {
        case 0: AData = GetIntegralSValue(t1, I); break;
        case 1: AData = GetIntegralNValue(t1, I); break;
        default: AData = GetIntegralCValue(t1, I); break;
        }
        break;
    }
    default:
        break;
    }
}

void TCustomEcoItem::SetData(Currency AData, int I, int J)
{
    if (I < 0 || I > GetRange())
        return;
    // Only stored fields can be set. Sums, rounded values and other derived kinds are ignored
    // without an error.
    switch (J) {
    case kKindS: SetSValue(I, AData); break;
    case kKindN: case kKindNAlias34: SetNValue(I, AData); break;
    case kKindC: SetCValue(I, AData); break;
    case kKindTaxRate:
        if (EcoFlagSet(efTAX) || EcoFlagSet(efNDS))
            SetCValue(I, AData * kTaxPriceFactor);
        break;
    default:
        break;
    }
}

void TCustomEcoItem::GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode)
{
    if (Mode == pmNormal) {
        GetData(AData, I, Idx);
        return;
    }
    // Both modes accumulate up to I, either from the start of the year or from the first look-up
    // step: a start index of 3 with a step of 3 begins at period 1.
    const int t1 = Mode == pmYearSum ? GetIndexOfFirstYearLPeriod(GetDate(I))
                                     : std::max(1, GetLookUpStartIndex() - GetLookUpStep() + 1);
    switch (Idx) {
    case kKindSL: AData = GetIntegralSRValue(t1, I); return;
    case kKindNL: AData = GetIntegralNRValue(t1, I); return;
    case kKindCL: AData = GetIntegralCRValue(t1, I); return;
    case kKindIntegralS: AData = GetIntegralSValue(t1, I); return;
    case kKindIntegralN: AData = GetIntegralNValue(t1, I); return;
    case kKindIntegralC: AData = GetIntegralCValue(t1, I); return;
    default: THeaderItem::GetDataEx(AData, I, Idx, Obj, Mode); return;
    }
}

TTypeEcoData TCustomEcoItem::GetDataType(int J, int)
{
    // Summed over a range like a cost, whatever the row keeps (a cost price
    // of trade keeps only its cost).
    if (J == kKindPaidAtOnce)
        return dtCost;
    // Reduces the kinds to their field: 1, 101, 201, 301 and 351 are all treated as a quantity.
    const int k = J >= 350 && J <= 399 ? J - 350 : J % 100;
    if (k != 0 && EcoFlagSet(efONLYCOST))
        return dtNone;
    // Money kept in the quantity field has no meaning of its own on parents, on rows closed to
    // editing and on idents 9 and 27 of groups 2, 4 and 6, so these show nothing there.
    const auto noValue = [&] {
        return GetCount() > 0 || EcoFlagSet(efNOEDIT) ||
               ((GetIdentNo() == 9 || GetIdentNo() == 27) && InGroups246(GetGroupNo()));
    };
    if (k == 1 || k == 34) {
        if (GetNatIsCost())
            return noValue() ? dtNone : dtCost;
        return EcoFlagSet(efSALARY) ? dtStaff : dtNat;
    }
    if (k == 2) {
        if (GetNatIsCost())
            return noValue() ? dtNone : dtIndex;
        return EcoFlagSet(efSALARY) ? dtCostOne : dtPrice;
    }
    return dtCost;
}

bool TCustomEcoItem::GetCanEdit(int, int J)
{
    if (GetNoEdit())
        return false;
    // A cost-only row accepts its value alone, whatever column is asked for.
    if (J != 0 && EcoFlagSet(efONLYCOST))
        return false;
    return J == 1 ? GetCanNatEdit() : true;
}

Currency TCustomEcoItem::GetPeriodData(int Idx, int S, int E, void *Sender)
{
    if (Idx == kKindStockChange) {
        Currency value;
        GetData(value, E, Idx);
        return value;
    }
    const TTypeEcoData type = GetDataType(Idx, E);
    switch (type) {
    case dtNone:
        return Currency();
    case dtCost: case dtNat: case dtStaff: {
        // S itself lies outside the range: S 3 and E 6 cover periods 4, 5 and 6.
        const int first = std::max(S + 1, 1);
        E = std::min(E, GetRange());
        Currency sum = GetSumValue(Idx, first, E);
        // Staff and quantities that are not summed are averaged over the length of the range,
        // empty periods included: 30, 0 and 60 give 30. NatIntegral leaves the empty ones out.
        if (E > first && (type == dtStaff || (type == dtNat && EcoFlagSet(efNOSUM))))
            sum = sum / double(E - first + 1);
        return sum;
    }
    case dtPrice: case dtCostOne:
        // A price kind stands two above its value and one above its quantity, so kind 102 divides
        // the result of 100 by that of 101.
        return EcoDivide(GetPeriodData(Idx - 2, S, E, Sender), GetPeriodData(Idx - 1, S, E, Sender));
    default: {
        Currency value;
        GetData(value, E, Idx);
        return value;
    }
    }
}

// ---- info codes -----------------------------------------------------------------------------

quint16 TCustomEcoItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TCustomEcoItem.GetInfo";
    // Answers go out as the raw 64-bit integer of a Currency, so the caller has to supply a qint64
    // and read it back with FromRaw.
    const auto answer = [&](Currency Value) {
        Dst.Ref<qint64>(kPlace) = Value.Raw();
        return Code;
    };
    // Turns an index into a change: 1.2 becomes 0.2. An index of zero means there is none, so the
    // change is 1 if the row has only a current figure and -1 if it has only a base one. BaseFirst
    // decides which test wins when both exist.
    const auto delta = [&](Currency V, bool CurrentNonZero, bool BaseNonZero, bool BaseFirst) {
        if (!V.IsZero())
            return answer(V - Currency::FromInt(1));
        if (BaseFirst) {
            if (BaseNonZero)
                return answer(-Currency::FromInt(1));
            return answer(CurrentNonZero ? Currency::FromInt(1) : Currency());
        }
        if (CurrentNonZero)
            return answer(Currency::FromInt(1));
        return answer(BaseNonZero ? -Currency::FromInt(1) : Currency());
    };
    switch (Code) {
    case kInfoName:
        Dst.Ref<QString>(kPlace) = I == 218 && (GetGroupNo() == 2 || GetGroupNo() == 4) ? GetName() : QString();
        return Code;
    case kInfoSL: return answer(GetSLValue(I));
    case kInfoNL: return answer(GetNLValue(I));
    case kInfoCL: return answer(GetCLValue(I));
    case kInfoSIndex: return answer(GetSIndices(I, J));
    case kInfoNIndex: return answer(GetNIndices(I, J));
    case kInfoCIndex: return answer(GetCIndices(I, J));
    case kInfoSFactor: return answer(GetSFactor(I, J));
    case kInfoNFactor: return answer(GetNFactor(I, J));
    case kInfoCFactor: return answer(GetCFactor(I, J));
    case kInfoSIndexDelta:
        return delta(GetSIndices(I, J), !GetSLValue(I).IsZero(), !GetSLValue(J).IsZero(), false);
    case kInfoNIndexDelta:
        // For a leaf, the index of a period against itself is 1 if it has a quantity and 0 if not,
        // so it serves as a test of presence.
        return delta(GetNIndices(I, J), !GetNIndices(I, I).IsZero(), !GetNIndices(J, J).IsZero(), false);
    case kInfoCIndexDelta:
        return delta(GetCIndices(I, J), !GetCIndices(I, I).IsZero(), !GetCIndices(J, J).IsZero(), true);
    case kInfoLookUpIntegral: {
        const int t1 = GetLookUpStartIndex() - GetLookUpStep() + 1;
        // Brings the kind down to the rounded one: 201 becomes 101 and 301 also becomes 101.
        int kind = J;
        if (kind >= 200 && kind <= 202)
            kind -= 100;
        else if (kind > 202)
            kind -= 200;
        Currency value;
        switch (GetDataType(kind, I)) {
        case dtCost:
            value = GetIntegralValue(kind, t1, I);
            break;
        case dtNat: case dtStaff: {
            value = GetSumValue(kind, t1, I);
            const bool average = GetDataType(kind, I) == dtStaff || EcoFlagSet(efNOSUM);
            if (t1 != I && average)
                value = value / double(I - t1 + 1);
            break;
        }
        case dtPrice: case dtCostOne: {
            qint64 n = 0;
            // The quantity is asked for through the same code, so a price divides by a quantity
            // that was averaged by the same rules as the one shown.
            GetInfo(&n, Code, I, kind - 1);
            if (n != 0)
                value = EcoDivide(GetIntegralValue(kind - 2, t1, I), Currency::FromRaw(n));
            break;
        }
        default:
            break;
        }
        return answer(value);
    }
    case kInfoAnalysed:
        Dst.StoreInteger(IsSystemItem() && !EcoFlagSet(efNOANL) && !EcoFlagSet(efNDS) ? -1 : 0, kPlace);
        return Code;
    default:
        return THeaderItem::GetInfo(Dst, Code, I, J);
    }
}

Currency TCustomEcoItem::GetSumPlus(int BaseIndex, int CurrentIndex)
{
    return RequireOwner()->GetSumPlus(BaseIndex, CurrentIndex);
}

Currency TCustomEcoItem::GetSumMinus(int BaseIndex, int CurrentIndex)
{
    return RequireOwner()->GetSumMinus(BaseIndex, CurrentIndex);
}

// ---- records ----------------------------------------------------------------------------------

void TCustomEcoItem::CreateParam(void *P)
{
    auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    // A record of another type is refused before the base has changed anything in the row.
    KVOR_ASSERT(r != nullptr, "TCustomEcoItem.CreateParam");
    THeaderItem::CreateParam(P);
    // The record's flag word is for the descendants: the row takes the set alone.
    SetEcoFlags(r->ItemEcoFlags);
}

void TCustomEcoItem::AskParam(void *P)
{
    auto *r = CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(r != nullptr, "TCustomEcoItem.AskParam");
    THeaderItem::AskParam(P);
    // Outside groups 2 to 6 the field keeps what the base put there.
    if (BelongsTo(6))
        r->ItemInTotal = GetInTotal();
}

void TCustomEcoItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomEcoItem.AssignData");
    auto *r = CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    // A record of another type, or one dated outside the range, is passed over in silence. Period
    // 0 is let through for salary rows alone, and of the three fields only the price can be stored
    // there.
    if (!r)
        return;
    const int period = IndexOfDate(r->Date);
    if (period < 0 || period > GetRange() || (period == 0 && !EcoFlagSet(efSALARY)))
        return;
    if (!EcoFlagSet(efONLYCOST)) {
        // S goes last, so the record's value prevails when the three disagree. With N 10, C 5 and
        // S 60 on an ordinary row where the price follows, C ends up as 6.
        SetNValue(period, r->N);
        SetCValue(period, r->C);
    }
    SetSValue(period, r->S);
}

void TCustomEcoItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCustomEcoItem.AskData");
    auto *base = static_cast<TKvorCreateStruct *>(P);
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(base)) {
        // The full record may ask for period 0; the plain one below starts at 1 and gets the
        // rounded value. Unlike in AssignData, a date outside the range is an error here.
        const int period = IndexOfDate(r->Date);
        KVOR_ASSERT(period >= 0 && period <= GetRange(), "TCustomEcoItem.AskData");
        r->S = GetSValue(period);
        r->N = GetNValue(period);
        r->C = GetCValue(period);
    } else if (auto *one = CreateStructAs<TItemDataStruct>(base)) {
        const int period = IndexOfDate(one->Date);
        KVOR_ASSERT(period >= 1 && period <= GetRange(), "TCustomEcoItem.AskData");
        one->Value = GetSRValue(period);
    }
}

void TCustomEcoItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TCustomEcoItem.ImproveData");
    TEcoItemDataStruct record;
    KvorInitEcoItemDataStruct(&record);
    record.Date = ADate;
    AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetCurrencyCode() != GetCurrencyCode()) {
        const double rate = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), Dest->GetScaleID(), ADate);
        // S and the one money factor are converted at the rate of the date, which keeps S = N x C:
        // at a rate of 2, 600 = 12 x 50 becomes 1200 = 12 x 100.
        record.S = record.S * rate;
        if (GetNatIsCost())
            record.N = record.N * rate;
        else
            record.C = record.C * rate;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

bool TCustomEcoItem::CanJoinData(TKvorObject *P, bool)
{
    KVOR_ASSERT(P != nullptr, "TCustomEcoItem.CanJoinData");
    auto *other = dynamic_cast<TKvorItem *>(P);
    const int mine = GetUnitCode();
    const int theirs = other ? other->GetUnitCode() : -1;
    // A row without a unit can be joined with anything.
    if (mine < 0 || theirs < 0 || mine == theirs)
        return true;
    int baseMine = -1, baseTheirs = -1;
    // Different units can still be joined if the owner gives the same non-negative answer to code
    // 112 for both. No answer leaves -1 and refuses the join.
    RequireOwner()->GetInfo(&baseMine, 112, 0, mine);
    RequireOwner()->GetInfo(&baseTheirs, 112, 0, theirs);
    return baseMine >= 0 && baseTheirs >= 0 && baseMine == baseTheirs;
}

// ---- head stream --------------------------------------------------------------------------------

void TCustomEcoItem::AssignHead(TKvorObject *Source)
{
    auto *src = dynamic_cast<TCustomEcoItem *>(Source);
    KVOR_ASSERT(src != nullptr, "TCustomEcoItem.AssignHead");
    RunInUpdate([&] {
        THeaderItem::AssignHead(Source);
        FItemCode = src->FItemCode;
    });
}

void TCustomEcoItem::LoadHeadFromStream(TStream &Stream)
{
    RunInUpdate([&] {
        THeaderItem::LoadHeadFromStream(Stream);
        // Reads in the order SaveHeadToStream writes, base first and then the item code. Streams
        // before version 11 have no code; asking for one would shift whatever is read next.
        const qint32 version = ReadingFormatVersion();
        FItemCode = version >= 11 ? ReadString(Stream) : QString();
        // Flags before version 23 are converted from the old flag word. Versions 23 to 25 hold
        // them as a string, which has to be read at this point; in later ones they stay as the
        // base read them.
        if (version < 23) {
            FEcoFlags = ConvertFlagsToEco(FFlags);
        } else if (version <= 25) {
            TEcoFlags letters;
            StrToFinFlags(ReadString(Stream), letters);
            THeaderItem::SetEcoFlags(letters);
        }
    });
}

void TCustomEcoItem::SaveHeadToStream(TStream &Stream)
{
    THeaderItem::SaveHeadToStream(Stream);
    WriteString(Stream, FItemCode);
}

// ---- cost-sharing check ---------------------------------------------------------------------------

void TCustomEcoItem::ChangingInTotal(int AIdent)
{
    const TIndirectCostsMetod m = GetCostSharing();
    // A sharing method fails once the direct costs it rests on go: ident 7 for salary, idents 1 to
    // 6 for materials if CanCostSharing no longer holds, and any ident for direct costs as a whole
    // under the same test. Sharing by count fails on ident 0. Sharing then falls back to revenue,
    // after a warning that names the old method.
    const bool unusable = (AIdent == 7 && m == icmSALARY) ||
                          (((m == icmMATRES && AIdent >= 1 && AIdent <= 6) || m == icmALLDIRECT) &&
                           !CanCostSharing(m)) ||
                          (m == icmCOUNT && AIdent == 0);
    if (!unusable)
        return;
    QString text;
    switch (m) {
    case icmMATRES: text = QStringLiteral("пропорционально прямым материальным затратам"); break;
    case icmSALARY: text = QStringLiteral("пропорционально прямым затратам на заработную плату"); break;
    case icmALLDIRECT: text = QStringLiteral("пропорционально прямым затратам в целом"); break;
    case icmCOUNT: text = QStringLiteral("пропорционально объемам произведенной продукции"); break;
    default: break;
    }
    ShowWarningFmt(QStringLiteral("Невозможно дальнейшее использование метода распределения косвенных затрат %s. "
                                  "Будет использоваться метод распределения пропорционально выручке от реализации."),
                   {text});
    SetCostSharing(icmGAIN);
}

// ---- evaluation callbacks -----------------------------------------------------------------------

void ImportEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "ImportEvaluate");
    TCustomEcoItem *item = AsEco(Item, "ImportEvaluate");
    // A deleted row, or one whose source is not found, keeps the values it has.
    TKvorObject *source = item->GetDeleted() ? nullptr : item->GetImportItem();
    if (!source)
        return;
    const bool taxRate = item->GetIsPlan() && (item->EcoFlagSet(efTAX) || item->EcoFlagSet(efNDS));
    // For reported rows and rows with efCOSTEDITED the value stays and the price follows: S 50 on
    // an imported 200 gives 0.25. Otherwise the price stays and the value follows: in a plan, a
    // base of 1000 at a stored rate of 20000 gives a tax of 200.
    const bool priceFollows = item->GetIsFact() || item->EcoFlagSet(efCOSTEDITED);
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        Currency v;
        source->GetData(v, t, kKindS);
        if (item->GetGroupNo() == 6 && item->GetIdentNo() == 104 && item->GetCValue(t).IsZero())
            v = Currency();
        // A negative tax base counts as zero, so that a loss does not produce a negative tax.
        if (item->EcoFlagSet(efTAX) && v < Currency())
            v = Currency();
        item->SetNValue(t, v);
        if (priceFollows)
            item->SetCValue(t, v.IsZero() ? Currency()
                                          : Currency::FromLongDouble(item->GetSValue(t).ToLongDouble() /
                                                                     v.ToLongDouble() *
                                                                     (taxRate ? kTaxPriceFactor : 1.0)));
        else
            item->SetSValue(t, EcoMultiply(v, item->GetCValue(t), taxRate ? 1.0L / kTaxPriceFactor : 1.0L));
    }
}

void ImportKindEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "ImportKindEvaluate");
    TCustomEcoItem *item = AsEco(Item, "ImportKindEvaluate");
    TKvorObject *source = item->GetDeleted() ? nullptr : item->GetImportItem();
    if (!source)
        return;
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        Currency v;
        source->GetData(v, t, kKindImported);
        // The quantity is cleared before the value is stored. The other way round, RecalcByNValue
        // could set S to 0 x C and wipe out the imported value.
        item->SetNValue(t, Currency());
        item->SetSValue(t, v);
    }
}

void TotalEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "TotalEvaluate");
    TCustomEcoItem *item = AsEco(Item, "TotalEvaluate");
    FromIndex = std::max(FromIndex, 1);
    const bool total = item->EcoFlagSet(efTOTAL);
    thread_local TClassCast<TKvorItem> asRow;
    // Children are evaluated before their values are read below. A total evaluates every row it
    // lists, even one that belongs to another parent; other rows evaluate just their own children
    // that are not deleted.
    for (int i = 0; i < item->GetCount(); ++i)
        if (auto *child = asRow(item->GetItems(i)))
            if (total || (!child->GetDeleted() && child->GetParent() == item))
                child->Evaluate(FromIndex, ToIndex);
    const bool onlySum = item->EcoFlagSet(efONLYSUM);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency sum;
        for (int i = 0; i < item->GetCount(); ++i) {
            auto *child = asRow(item->GetItems(i));
            if (!child || child->GetDeleted())
                continue;
            // With efONLYSUM the sign flag is ignored: 100 and a negative row of 30 add up to 130
            // instead of 70.
            if (child->EcoFlagSet(efNEGATIVE) && !onlySum)
                sum -= child->GetSValue(t);
            else
                sum += child->GetSValue(t);
        }
        item->SetSValue(t, sum);
        // A sum over different units has no quantity or price, so both are cleared; tax rows keep
        // theirs.
        if (!item->EcoFlagSet(efTAX)) {
            item->SetNValue(t, Currency());
            item->SetCValue(t, Currency());
        }
    }
}

void SumEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    KVOR_ASSERT(Item != nullptr, "SumEvaluate");
    TCustomEcoItem *item = AsEco(Item, "SumEvaluate");
    FromIndex = std::max(FromIndex, 1);
    std::vector<TCustomEcoItem *> children;
    // A child of another class throws here, before any child has been evaluated.
    for (int i = 0; i < item->GetCount(); ++i)
        children.push_back(AsEco(dynamic_cast<TKvorItem *>(item->GetItems(i)), "SumEvaluate"));
    // A row with ident 2 evaluates every child it lists, even deleted ones or those with another
    // parent. Deleted ones are still left out of the sums below.
    const bool every = item->GetIdentNo() == 2;
    for (TCustomEcoItem *child : children)
        if (every || (!child->GetDeleted() && child->GetParent() == item))
            child->Evaluate(FromIndex, ToIndex);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency s, n;
        for (TCustomEcoItem *child : children) {
            if (child->GetDeleted())
                continue;
            const bool negative = child->EcoFlagSet(efNEGATIVE);
            s = negative ? s - child->GetSValue(t) : s + child->GetSValue(t);
            n = negative ? n - child->GetNValue(t) : n + child->GetNValue(t);
        }
        item->SetSValue(t, s);
        item->SetNValue(t, n);
        // The price is the average over the children: 10 units at 5 and 20 units at 15 give 350 /
        // 30, about 11.67.
        item->SetCValue(t, EcoDivide(s, n));
    }
}

// ---- chart value kinds -------------------------------------------------------------------------

int GetItemValueKind(TKvorItem *Item, int Column)
{
    if (!Item || Column < 0 || Column > 2)
        return 0;
    const bool tax = Item->EcoFlagSet(efTAX), salary = Item->EcoFlagSet(efSALARY), opf = Item->EcoFlagSet(efOPF);
    // Rows are the columns S, N and C; within a row come tax, salary, efOPF and plain rows. The
    // numbers index the titles in GetValueKindTitle, counted from 1.
    static constexpr int kinds[3][4] = {{4, 7, 10, 1}, {6, 8, 11, 2}, {5, 9, 5, 3}};
    const int *row = kinds[Column];
    if (Column == 2)
        return tax || opf ? 5 : salary ? 9 : 3;
    return tax ? row[0] : salary ? row[1] : opf ? row[2] : row[3];
}

void MergeValueKind(int New, int &Kind)
{
    if (New == Kind)
        return;
    // 0 means that nothing has been added yet, so the first kind is taken as it is.
    if (Kind == 0) {
        Kind = New;
        return;
    }
    // Two different kinds of one column fall back to its general kind: a tax amount, 4, merged
    // with a wage fund, 7, becomes 1, plain value.
    switch (Kind) {
    case 1: case 4: case 7: case 10: Kind = 1; break;
    case 2: case 6: case 8: case 11: Kind = 2; break;
    case 3: case 5: case 9: Kind = 3; break;
    default: break;
    }
}

void AddItemValueKind(TKvorItem *Item, int Column, int &Kind)
{
    MergeValueKind(GetItemValueKind(Item, Column), Kind);
}

QString GetValueKindTitle(int Kind)
{
    // The order must match the numbers used by GetItemValueKind and MergeValueKind.
    static const char16_t *const titles[] = {
        u"Стоимость", u"Количество", u"Цена", u"Сумма налога", u"Ставка", u"Налогооблагаемая база",
        u"Фонд оплаты труда", u"Численность", u"Средняя заработная плата", u"Сумма амортизационных отчислений",
        u"Первоначальная стоимость"};
    return Kind >= 1 && Kind <= 11 ? QString::fromUtf16(titles[Kind - 1]) : QString();
}

// ---- what a row pays at once ----------------------------------------------------------

namespace eco {

namespace {

constexpr qint16 kOtherOperationsFamily = 22;

// The subtrees of a cost price that its own period does not pay at once.
bool PaidOtherwise(TKvorItem *Row)
{
    const qint16 group = Row->GetGroupNo(), ident = Row->GetIdentNo();
    if (Row->GetFamilyNo() == kTradeFamily)
        return true;
    // CostsPaidAtOnce stops at these rows, so whatever hangs below them is left out too. Under (4,
    // 35), for instance, EcoFamilyItemDefs places the taxes (4, 46) and (4, 47).
    if ((group == kDirectGroup && (ident == 91 || ident == 27)) ||
        (group == kIndirectGroup && (ident == 35 || ident == 9 || ident == 12)))
        return true;
    // Asked for every row of the cost price in every period the cash reads.
    thread_local TClassCast<TCustomEcoItem> asEco;
    auto *eco = asEco(Row);
    return eco && (eco->EcoFlagSet(efSALARY) || eco->EcoFlagSet(efINSURANCETAX));
}

} // namespace

Currency CostsPaidAtOnce(TKvorItem *Row, int I)
{
    if (!Row || PaidOtherwise(Row))
        return {};
    // Values are read from leaves alone. A parent's own value would bring back the subtrees that
    // PaidOtherwise cuts out further down.
    if (Row->GetCount() == 0)
        return Row->GetSValue(I);
    thread_local TClassCast<TKvorItem> asRow;
    Currency sum;
    for (int k = 0; k < Row->GetCount(); ++k)
        sum += CostsPaidAtOnce(asRow(Row->GetItems(k)), I);
    return sum;
}

Currency OperationsPaidAtOnce(TKvorItem *Row, int I)
{
    thread_local TClassCast<TKvorItem> asRow;
    Currency sum;
    // Looks at the children and not at the row's own value, so a row without children gives zero.
    for (int k = 0; Row && k < Row->GetCount(); ++k) {
        auto *child = asRow(Row->GetItems(k));
        if (!child || child->GetFamilyNo() != Row->GetFamilyNo() || child->FlagSet(kFlagDeleted) ||
            child->FlagSet(kNotEditableFlag))
            continue;
        // A leaf must be read directly, because the recursion would return zero for it.
        sum += child->GetCount() > 0 ? OperationsPaidAtOnce(child, I) : child->GetSValue(I);
    }
    return sum;
}

Currency PaidAtOnce(TKvorItem *Row, int I)
{
    // Period 0 has no payments of its own, so it counts as zero like periods past the range.
    if (!Row || I < 1 || I > Row->GetRange())
        return {};
    const qint16 family = Row->GetFamilyNo();
    if (family == kOtherOperationsFamily)
        return OperationsPaidAtOnce(Row, I);
    // The cost price of a plan and its parts of group 6.
    if ((family == kPlanExpensesFamily || family == kTradeCostsFamily) && Row->GetGroupNo() == 6)
        return CostsPaidAtOnce(Row, I);
    // Rows of other families, and rows of the cost families outside group 6, pay nothing by this
    // measure.
    return {};
}

} // namespace eco
