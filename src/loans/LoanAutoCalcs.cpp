// The automatic fitting of an agreement's receipts and repayments to the
// money of the plan: the money rest of each column (the variant's money-rest
// row) must not fall below a floor. No command of the program starts it; it
// stays part of the agreement's interface and runs headless.

#include "loans/LoanItems.h"

#include "core/CurrencyGuides.h"
#include "core/Families.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "loans/LoansFamily.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {


// Multiplies in long double, so the conversion back to Currency happens once, after the factor has
// been applied.
Currency TimesFactor(Currency Value, double Factor)
{
    return Currency::FromLongDouble(Value.ToLongDouble() * Factor);
}

// Repayments are fitted in whole hundreds of money units.
constexpr qint64 kFittingStep = 100 * Currency::kScale;

// The integer division drops the remainder toward zero: 1,250 units become 1,200, and anything
// under 100 becomes zero. The result therefore never exceeds a positive surplus passed in.
Currency CutToStep(Currency Value)
{
    return Currency::FromRaw(Value.Raw() / kFittingStep * kFittingStep);
}

// Sets a flag word bit for the duration of an operation, whatever way it ends.
class TFlagScope
{
public:
    // The old state of the bit is read in the initialiser list, before the body sets it, so the
    // destructor can put back what was there. A nested scope on the same bit thus leaves it set
    // for the outer one.
    TFlagScope(TLoanItem *Item, quint32 Bit) : m_item(Item), m_bit(Bit), m_was(Item->FlagSet(Bit))
    {
        m_item->SetFlags(m_bit, true);
    }
    ~TFlagScope() { m_item->SetFlags(m_bit, m_was); }

private:
    TLoanItem *m_item;
    quint32 m_bit;
    bool m_was;
};

} // namespace

// The value of the money-rest row for the single column I. If the row is absent or is not a
// TKvorItem, the rest reads as zero, which counts as a shortage against any positive floor.
Currency TLoanItem::MoneyRest(int I)
{
    auto *item = dynamic_cast<TKvorItem *>(GetMoneyRestItem());
    return item ? item->GetSumValue(100, I, I) : Currency();
}

// Returns the smallest margin over the floor in the range, not the rest itself; a negative result
// means that some column falls short. Column From is read before the loop, so the range must hold
// at least one column.
Currency TLoanItem::MinRest(int From, int To, int &ErrIndex, Currency RestMin)
{
    ErrIndex = To;
    Currency least = MoneyRest(From) - RestMin;
    for (int i = From + 1; i <= To; ++i) {
        const Currency v = MoneyRest(i) - RestMin;
        if (v < least) {
            least = v;
            if (v < Currency())
                ErrIndex = i;
        }
    }
    return least;
}

// Re-evaluates the agreement with the manual-edit mark held on, and restores the mark on both the
// normal and the throwing path. The interest paid is copied after Evaluate because it follows the
// freshly computed interest values; columns before the first payment column get zero.
void TLoanItem::DoEvaluate(int FromIndex, int ToIndex)
{
    const bool edited = GetManuallyEdited();
    SetManuallyEdited(true);
    try {
        SetModified(true);
        Evaluate(FromIndex, ToIndex);
        const int startPay = StartPayIndex();
        for (int i = FromIndex; i <= ToIndex; ++i)
            SetPercentReturn(i, i >= startPay ? GetPercentValue(i) : Currency());
    } catch (...) {
        SetManuallyEdited(edited);
        throw;
    }
    SetManuallyEdited(edited);
}

// Recalculates the project so that MoneyRest reflects the receipts and repayments just set. The
// fitting loops depend on this between a change and the next reading. Without a project it does
// nothing.
void TLoanItem::DoRecalc(int FromIndex, int ToIndex)
{
    TKvorObject *project = GetProject();
    if (!project)
        return;
    const bool edited = GetManuallyEdited();
    SetManuallyEdited(true);
    try {
        if (TKvorObject *family = project->SearchObject(kLoansFamilyNo, 0, 0))
            family->SetModified(true);
        project->RecalcProject(kLoansFamilyNo, FromIndex, ToIndex);
    } catch (...) {
        SetManuallyEdited(edited);
        throw;
    }
    SetManuallyEdited(edited);
}

// Returns the first column whose rest is under the floor, after warning the user and raising the
// shortage flag, or -1 if there is none. An empty range counts as no shortage.
int TLoanItem::CheckAutoCalc(int From, int To, Currency RestMin)
{
    if (To < From)
        return -1;
    for (int i = From; i <= To; ++i)
        if (MoneyRest(i) - RestMin < Currency()) {
            ShowWarning(u"Продолжение расчетов начиная с %1 невозможно из-за недостатка средств на счету"_s.arg(
                GetPeriodCaption(GetTimeType(), false, GetDate(i))));
            SetFlags(kLoanShortage, true);
            return i;
        }
    return -1;
}

// Brings one column's rest to the floor by repeated small corrections, each followed by a
// recalculation and a fresh reading. Returns -1 when the column is settled, or its own index when
// it cannot be.
int TLoanItem::FitColumn(int I, Currency RestMin)
{
    // Rests and the floor are multiplied by this rate before they meet receipts, repayments and
    // debt, which are kept in the loan's currency.
    const double factor = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), FLoanScaleID, GetDate(I));
    // Two states make no progress (a shortage with a negative repayment, and a
    // surplus without receipt on a negative debt with a negative repayment):
    // each step recomputes the same column, so the number of steps is capped.
    for (int step = 0; step < kAutocalcStepLimit; ++step) {
        const Currency rest = MoneyRest(I);
        const Currency gap = TimesFactor(rest > RestMin ? rest - RestMin : RestMin - rest, factor);
        if (gap.Raw() <= 499)
            return -1;
        const Currency obtain = GetCreditObtain(I);
        const Currency repaid = GetCreditReturn(I);
        // A shortage first cancels an existing repayment and only then raises the receipt. With
        // rate 1, floor 0, rest -300 and repayment 200, the first pass clears the repayment; if
        // the rest then reads -100, the next pass adds a receipt of 100.
        if (RestMin > rest) {
            if (repaid.IsZero())
                SetCreditObtain(I, TimesFactor(RestMin - rest, factor) + obtain);
            else if (repaid > Currency())
                SetCreditReturn(I, Currency());
            DoRecalc(I, I);
            continue;
        }
        const Currency surplus = TimesFactor(rest - RestMin, factor);
        // Money to spare reduces borrowing before it repays debt. A surplus of 50 against a
        // receipt of 200 leaves 150; a surplus of 300 clears the receipt, and the next pass deals
        // with what remains.
        if (!obtain.IsZero()) {
            SetCreditObtain(I, surplus >= obtain ? Currency() : obtain - surplus);
            DoRecalc(I, I);
            continue;
        }
        const Currency debt = GetCreditRest(I);
        if (debt.IsZero())
            return -1;
        if (debt < Currency()) {
            if (repaid.IsZero()) {
                SetCreditReturn(I, Currency());
                DoRecalc(I, I);
                ShowError(u"Продолжение расчетов начиная с %1 невозможно из-за недостатка средств на счету"_s.arg(
                    GetPeriodCaption(GetTimeType(), false, GetDate(I))));
                return I;
            }
            if (repaid > Currency())
                SetCreditReturn(I, Currency());
            DoRecalc(I, I);
            continue;
        }
        // The extra repayment is bounded by both the surplus and the remaining debt: with 50
        // already repaid, surplus 300 and debt 120, it becomes 170. No further pass is needed.
        SetCreditReturn(I, repaid + std::min(surplus, debt));
        DoRecalc(I, I);
        return -1;
    }
    return I;
}

// Returns -1 on success or the column where fitting stopped. Columns after To are recalculated as
// well, since they build on the fitted ones.
int TLoanItem::DoAutocalcLoan(int From, int To, Currency RestMin)
{
    if (!GetCanBeSmart()) {
        const int result = DoAutocalcLoan2(From, To, RestMin);
        if (To < GetRange())
            DoRecalc(To + 1, GetRange());
        return result;
    }
    for (int i = From; i <= To; ++i) {
        // FitColumn recalculates only its own column, so the next one must be refreshed before its
        // rest is read.
        if (i != From)
            DoRecalc(i, i);
        if (const int stop = FitColumn(i, RestMin); stop >= 0)
            return stop;
    }
    if (To < GetRange())
        DoRecalc(To + 1, GetRange());
    return -1;
}

// Selection 1 fits the principal and 2 the interest, each either as the largest affordable amounts
// or in equal shares. Any other selection changes nothing and reports success.
int TLoanItem::DoAutocalcLoan2(int From, int To, Currency RestMin)
{
    From = AfterBegin(From);
    switch (FSelectionIndex) {
    case 1: return GetOfSmartMainSum() ? AutocalcMainSumSG(From, To, RestMin) : AutocalcMainSumEQ(From, To, RestMin);
    case 2: return GetOfSmartPercent() ? AutocalcPercentsSG(From, To, RestMin) : AutocalcPercentsEQ(From, To, RestMin);
    default: return -1;
    }
}

// Moves the start past the column of the begin date: with begin column 3, a From of 2 or 3 becomes
// 4, while 5 stays 5.
int TLoanItem::AfterBegin(int From)
{
    return BeginDateIndex() >= From ? BeginDateIndex() + 1 : From;
}

Currency TLoanItem::Surplus(int I, Currency RestMin)
{
    const double factor = GetCurrencyScaleRate(GetGuideID(), GetScaleID(), FLoanScaleID, GetDate(I));
    return TimesFactor(MoneyRest(I) - RestMin, factor);
}

// Clears the chosen payments, then goes left to right giving each column the largest payment that
// keeps it and the later columns at or above the floor. Returns -1, or the column where the floor
// cannot be kept.
int TLoanItem::FitLargest(int From, int To, Currency RestMin, bool Principal)
{
    const TFlagScope running(this, kLoanAutoCalcRunning);
    const int f = std::max(StartPayIndex(), AfterBegin(From));
    if (Principal) {
        for (int i = f; i <= To; ++i)
            SetCreditReturn(i, Currency());
        DoEvaluate(f, To);
        DoRecalc(f, To);
    } else {
        for (int i = f; i <= To; ++i) {
            SetPercentReturn(i, GetPercentValue(i));
            SetPercentLiabilities(i, Currency());
            DoRecalc(i, i);
        }
    }
    // With the payments cleared, a shortage here cannot be cured by choosing smaller ones, so the
    // fitting does not begin.
    if (const int short_ = CheckAutoCalc(f, To, RestMin); short_ >= 0)
        return short_;
    const auto put = [&](int I, Currency Value) {
        if (Principal)
            SetCreditReturn(I, Value);
        else
            SetPercentLiabilities(I, Value);
    };
    for (int i = f; i <= To; ++i) {
        const Currency surplus = Surplus(i, RestMin);
        if (surplus < Currency())
            return i;
        const Currency limit = Principal ? GetCreditRest(i - 1) : GetPercentTotal(i - 1);
        // Only the surplus is cut to whole hundreds, so a small remaining debt can still be paid
        // in full: surplus 1,250 gives 1,200 against a limit of 5,000, but 730 against a limit of
        // 730.
        const Currency candidate = std::min(CutToStep(surplus), limit);
        put(i, candidate);
        if (Principal)
            DoEvaluate(i, To);
        DoRecalc(i, Principal ? To : i);
        int errIndex = To;
        Currency least = MinRest(i, To, errIndex, RestMin);
        if (least < Currency()) {
            // Halve between nothing and the candidate for the largest repayment
            // that keeps every later column above the floor.
            Currency low, high = candidate;
            // The search stops at a tolerance relative to the candidate. For principal, a
            // candidate of 1,000,000 gives 4,995, while 100,000 gives 499.5 and is raised to the
            // minimum of 1,000.
            const double share = Principal ? 0.00999 : 0.049999;
            Currency tolerance = Currency::FromLongDouble((high + low).ToLongDouble() * share / 2);
            if (Principal)
                tolerance = std::max(tolerance, Currency::FromInt(1000));
            Currency best;
            while (high - low > tolerance) {
                const Currency mid = CutToStep(Currency::FromLongDouble((high + low).ToLongDouble() / 2));
                // Steps of a hundred can stop meeting a tolerance below one.
                if (mid <= low)
                    break;
                put(i, mid);
                DoEvaluate(i, To);
                DoRecalc(i, To);
                // Low is zero or an amount that passed, high is one that failed; each trial
                // replaces one of them.
                if (MinRest(i, To, errIndex, RestMin) >= Currency()) {
                    low = mid;
                    best = std::max(best, mid);
                } else {
                    high = mid;
                }
            }
            // The last trial may have been a rejected one, so the best amount is written back and
            // everything recomputed before the margin is checked again.
            put(i, best);
            DoEvaluate(i, To);
            DoRecalc(i, To);
            least = MinRest(i, To, errIndex, RestMin);
            if (least < Currency())
                return i;
        }
        if (FProgressStep)
            FProgressStep(i - f + 1);
    }
    return -1;
}

int TLoanItem::AutocalcMainSumSG(int From, int To, Currency RestMin)
{
    return FitLargest(From, To, RestMin, true);
}

int TLoanItem::AutocalcPercentsSG(int From, int To, Currency RestMin)
{
    return FitLargest(From, To, RestMin, false);
}

// Interest is served first and principal gets what is left: 500 available with 200 of interest
// owed and a debt of 1,000 gives 200 and 300. Each column is recalculated before the next reads
// the balances it leaves.
int TLoanItem::DoAutocalcBoth(int From, int To, Currency RestMin)
{
    for (int i = std::max(StartPayIndex(), AfterBegin(From)); i <= To; ++i) {
        const Currency available = MoneyRest(i) - RestMin;
        if (available < Currency())
            return i;
        const Currency interest = std::min(available, GetPercentTotal(i - 1));
        SetPercentLiabilities(i, interest);
        SetCreditReturn(i, std::min(available - interest, GetCreditRest(i - 1)));
        DoRecalc(i, i);
    }
    return -1;
}

// Pays principal from what remains above the floor once the column's interest payment is set
// aside, up to the debt of the previous column. Stops at the first column that cannot cover that
// interest.
int TLoanItem::DoAutocalcMainSum(int From, int To, Currency RestMin)
{
    for (int i = AfterBegin(From); i <= To; ++i) {
        const Currency available = MoneyRest(i) - RestMin;
        if (available < Currency())
            return i;
        const Currency x = available - GetPercentLiabilities(i);
        if (x < Currency())
            return i;
        SetCreditReturn(i, std::min(x, GetCreditRest(i - 1)));
    }
    return -1;
}

// The mirror of DoAutocalcMainSum: the principal repayment is set aside first and interest takes
// the remainder.
int TLoanItem::DoAutocalcPercents(int From, int To, Currency RestMin)
{
    for (int i = AfterBegin(From); i <= To; ++i) {
        const Currency available = MoneyRest(i) - RestMin;
        if (available < Currency())
            return i;
        const Currency x = available - GetCreditReturn(i);
        if (x < Currency())
            return i;
        SetPercentLiabilities(i, std::min(x, GetPercentTotal(i - 1)));
    }
    return -1;
}

// Spreads the debt evenly without looking at money rests; the floor parameter is unnamed because
// it plays no part.
int TLoanItem::AutocalcMainSumEQ(int From, int To, Currency)
{
    if (BeginDateIndex() >= From)
        return -1;
    const TFlagScope running(this, kLoanAutoCalcRunning);
    const int f = std::max(StartPayIndex(), From);
    const int n = To - f + 1;
    if (n <= 0)
        return -1;
    // The debt standing before the first payment column is divided over all payment columns: 1,200
    // over four gives 300 each.
    const Currency share = GetCreditRest(f - 1) / double(n);
    for (int i = f; i <= To; ++i)
        SetCreditReturn(i, share);
    int step = 0;
    for (int c = f; c <= To; ++c) {
        // A receipt inside the range is spread over the columns after it: 300 received in column 2
        // with To at 5 adds 100 to columns 3, 4 and 5. The c < To condition also keeps the divisor
        // above zero.
        if (GetCreditObtain(c) > Currency() && c < To) {
            const Currency add = GetCreditObtain(c) / double(To - c);
            for (int k = c + 1; k <= To; ++k)
                SetCreditReturn(k, GetCreditReturn(k) + add);
        }
        if (FProgressStep)
            FProgressStep(++step);
    }
    DoRecalc(f, To);
    return -1;
}

// Shares the interest owed before the first payment column equally, again ignoring the floor. Old
// interest payments are cleared and recalculated first, so they do not linger in the balances.
int TLoanItem::AutocalcPercentsEQ(int From, int To, Currency)
{
    if (BeginDateIndex() >= From)
        return -1;
    const TFlagScope running(this, kLoanAutoCalcRunning);
    const int f = std::max(StartPayIndex(), From);
    const int n = To - f + 1;
    if (n <= 0)
        return -1;
    for (int i = f; i <= To; ++i) {
        SetPercentReturn(i, GetPercentValue(i));
        SetPercentLiabilities(i, Currency());
        DoRecalc(i, i);
    }
    const Currency share = GetPercentTotal(f - 1) / double(n);
    for (int i = f; i <= To; ++i) {
        SetPercentLiabilities(i, share);
        DoRecalc(i, i);
    }
    return -1;
}
