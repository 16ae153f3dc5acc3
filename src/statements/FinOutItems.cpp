/*
 * Works out the values of calculated lines over ranges of periods. GetPeriodData decides whether a
 * range S..E is answered from the stored matrix, from differences of year-to-date totals or by the
 * line's formula, and the look-up reads, statistics and tendency are built on it. SuperCalculator
 * evaluates a formula, turns arithmetic failures into zero and caches the user indicators of group
 * 99. Two pieces of state change the answers: the global IntegralCalcInProgress, which loosens
 * range limits, and FWalking, which stops walks over arguments that lead back to the same line.
 * Forecast lines replace the formulas by stored amounts and shares of a sum line.
 */
#include "statements/FinOutItems.h"

#include "core/DateSerials.h"
#include "core/MessageService.h"
#include "core/PeriodCaptions.h"
#include "shell/Projects.h"

#include <cmath>

KVOR_DEFINE_OBJECT_CLASS(TFinLocalOutItem, TFinLocalBaseItem)
KVOR_DEFINE_OBJECT_CLASS(TFinLocalComplexEstimationItem, TFinLocalOutItem)
KVOR_DEFINE_OBJECT_CLASS(TFinPrognosItem, TFinLocalOutItem)

namespace {

// The start of a range that runs from the beginning of the data.
constexpr int kOutFromBeginning = -1234;

bool IsJanuaryFirst(TDateTime Date)
{
    int y, m, d;
    DecodeDate(Date, y, m, d);
    return m == 1 && d == 1;
}

// Whole months from one date to a later one; 0 when To is not later.
int WholeMonths(TDateTime From, TDateTime To)
{
    // A month counts once its day is reached: the 15th of January to the 14th of March is one
    // month, to the 15th it is two.
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(From, y1, m1, d1);
    DecodeDate(To, y2, m2, d2);
    int months = (y2 - y1) * 12 + (m2 - m1);
    if (d2 < d1)
        --months;
    return std::max(months, 0);
}

// Sets the integral-evaluation flag for one scope and puts the old value back.
class TIntegralScope
{
public:
    // Keeping the old value lets scopes nest, and the destructor restores it even when a
    // calculation throws.
    TIntegralScope() : FOld(IntegralCalcInProgress) { IntegralCalcInProgress = true; }
    ~TIntegralScope() { IntegralCalcInProgress = FOld; }
    TIntegralScope(const TIntegralScope &) = delete;
    TIntegralScope &operator=(const TIntegralScope &) = delete;

private:
    bool FOld;
};

} // namespace

// ---- master attributes ------------------------------------------------------------------------

TFinGlobalOutItem *TFinLocalOutItem::OutMaster() const
{
    // Null when the master is missing or of another class; the readers below then answer with an
    // empty or zero value.
    return dynamic_cast<TFinGlobalOutItem *>(Master());
}

TFinFlags TFinLocalOutItem::GetXFlags() const
{
    if (auto *master = OutMaster())
        return master->XGetFlags();
    return TFinFlags();
}

Currency TFinLocalOutItem::GetConstValue() const
{
    auto *master = OutMaster();
    return master ? master->ConstValue() : Currency();
}

QString TFinLocalOutItem::XName() const
{
    auto *master = OutMaster();
    return master ? master->XGetName() : QString();
}

QString TFinLocalOutItem::XAlias() const
{
    // Leading digits, dots and spaces are skipped, so "1.2. Assets" gives "Assets"; a name made of
    // nothing else gives an empty string.
    const QString name = XName();
    qsizetype k = 0;
    while (k < name.size() && (name[k].isDigit() || name[k] == u'.' || name[k] == u' '))
        ++k;
    return name.mid(k);
}

QString TFinLocalOutItem::EnglishName() const
{
    auto *master = OutMaster();
    return master ? master->GetEnglishName() : QString();
}

TCalcTypeMode TFinLocalOutItem::DoGetCalcTypeMode()
{
    const TFinFlags flags = GetXFlags();
    // One of these flags is enough to restrict the line; without them groups 55 and 56 are still
    // restricted.
    for (TFinFlagsSet f : {ffSaleOnly, ffIndustryOnly, ffUslugiOnly, ffOthersOnly, ffAgroOnly, ffUSNOUserPok})
        if (flags.Contains(f))
            return ictOneCalc;
    const qint16 group = GetGroupNo();
    return group == 55 || group == 56 ? ictOneCalc : ictAllCalcs;
}

TPlanFactModes TFinLocalOutItem::DoGetPlanFactMode()
{
    TPlanFactModes modes;
    // An undefined scope passes both tests and yields both modes; a fact-only scope yields pfFact
    // alone.
    const TFinItemScope scope = OutMaster() ? OutMaster()->GetItemScope() : fisNotDefined;
    if (scope != fisPlanOnly)
        modes.Include(pfFact);
    if (scope != fisFactOnly)
        modes.Include(pfPlan);
    return modes;
}

qint16 TFinLocalOutItem::XLevel() const
{
    auto *master = OutMaster();
    return master ? master->XGetLevel() : qint16(0);
}

// ---- modes -------------------------------------------------------------------------------------

bool TFinLocalOutItem::StoringMode()
{
    // An integral evaluation reads values the way writing to a file does, which also switches off
    // the grand total of fvGRANDTOTAL.
    return GetStoring() || IntegralCalcInProgress;
}

bool TFinLocalOutItem::GrandTotalMode()
{
    // In this mode CumulativeRange gives the total at the end period without taking off the total
    // at the start. fvALLWAYSGRANDTOTAL keeps it even while storing.
    const TFinValuesKind kind = GetPerPeriod();
    return (kind == fvGRANDTOTAL && !StoringMode()) || kind == fvALLWAYSGRANDTOTAL;
}

bool TFinLocalOutItem::PeriodPresent(int P)
{
    // Periods of a plan count as present. A fact period needs a balance or a gain that is not
    // empty; either one is enough.
    return !GetIsFact() || !ZeroBalanceValue(P, 0) || !ZeroGainValue(P, 0);
}

// ---- cache of the user indicators ---------------------------------------------------------------

void TFinLocalOutItem::XSetCalced(int I, bool Value)
{
    // An index outside the cache is ignored, which covers the lines that keep none.
    if (I >= 0 && size_t(I) < FCalced.size())
        FCalced[size_t(I)] = Value;
}

void TFinLocalOutItem::ClearCalced()
{
    std::fill(FCalced.begin(), FCalced.end(), false);
}

void TFinLocalOutItem::Init(void *P)
{
    // The inherited Init runs first because the cache is sized from the range. Periods 0 to the
    // range need range + 1 flags; lines outside group 99 drop the cache.
    TFinLocalBaseItem::Init(P);
    if (GetGroupNo() == 99)
        FCalced.assign(size_t(std::max(GetRange(), 0) + 1), false);
    else
        FCalced.clear();
}

void TFinLocalOutItem::Evaluate(int FromIndex, int ToIndex)
{
    // Cleared after the inherited evaluation, so that indicators cached in the course of it are
    // also worked out anew at the next read.
    TFinLocalBaseItem::Evaluate(FromIndex, ToIndex);
    ClearCalced();
}

// ---- values ------------------------------------------------------------------------------------

void TFinLocalOutItem::SetData(Currency AData, int I, int)
{
    // The line has a single column, so the column argument is ignored; a period outside 0 to the
    // range fails the assertion.
    KVOR_ASSERT(HasMatrix() && I >= 0 && I <= GetRange(), "TFinLocalOutItem.SetData");
    StoreMatrixValue(I, 0, AData);
}

TTypeEcoData TFinLocalOutItem::GetDataType(int, int)
{
    // The calculated statements (groups 10 and 11) hold money.
    const qint16 group = GetGroupNo();
    return DataTypeOfFlags(GetXFlags(), group == 10 || group == 11);
}

Currency TFinLocalOutItem::GetPeriodData(int, int S, int E, void *)
{
    // A range that ends past the data is cut to the last period. One that lies wholly outside
    // gives zero.
    const int range = GetRange();
    if (E > range)
        E = range;
    if (E < 0 || S > range)
        return Currency();
    // A start before the data is raised to -1: at period 1 with a step of 4 the start -3 becomes
    // -1. The marker for "from the beginning" must survive this, and an integral evaluation keeps
    // its real start.
    if (S < -1 && S != kOutFromBeginning && !IntegralCalcInProgress)
        S = -1;
    const quint32 group = quint32(quint16(GetGroupNo()));
    const bool statement = IsFinBaseGroupNo(group);
    const bool cumulative = IsFinTotalGroupNo(group);
    try {
        if (S < 0) {
            // With no start period there is nothing to subtract, so a statement line gives its
            // stored value at E, or its formula if it is cumulative and calculated. The marker
            // bypasses the stored values and goes to the formula.
            if (statement && S != kOutFromBeginning)
                return cumulative && HasFlag(ffCalc) ? Calculate(S, E) : MatrixValue(E, 0);
            return Calculate(S, E);
        }
        if (cumulative)
            return CumulativeRange(S, E);
        // A statement line that is not cumulative is a balance at a date, so the start plays no
        // part.
        return statement ? MatrixValue(E, 0) : Calculate(S, E);
    } catch (const EInvalidOp &) {
    } catch (const EZeroDivide &) {
    } catch (const EOverflow &) {
    }
    // Reached after one of the three arithmetic failures; other exceptions have already gone to
    // the caller. A start before period 0 is shown with zeros for its date.
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    if (S >= 0)
        DecodeDate(GetDate(S), y1, m1, d1);
    DecodeDate(GetDate(E), y2, m2, d2);
    ShowError(QStringLiteral("Группа = %1, Идент = %2, [%3,%4], %5/%6/%7-%8/%9/%10)")
                  .arg(GetGroupNo())
                  .arg(GetIdentNo())
                  .arg(S)
                  .arg(E)
                  .arg(d1, 2, 10, QLatin1Char('0'))
                  .arg(m1, 2, 10, QLatin1Char('0'))
                  .arg(y1)
                  .arg(d2, 2, 10, QLatin1Char('0'))
                  .arg(m2, 2, 10, QLatin1Char('0'))
                  .arg(y2));
    return Currency();
}

// The value of a cumulative line (stored values are totals from the start of
// the year) over S..E, S >= 0.
Currency TFinLocalOutItem::CumulativeRange(int S, int E)
{
    // An unreported end period has no total to work from.
    if (GetIsFact() && ZeroGainValue(E, 0))
        return Currency();
    // These lines are exempt from all the differencing below.
    if (HasFlag(ffOtherCase))
        return HasFlag(ffCalc) ? Calculate(S, E) : MatrixValue(E, 0);
    // Averages, and values written to a file, of a fact variant whose income
    // statement was not reported for every period: the missing periods get
    // their share of the next reported total.
    const bool storing = StoringMode();
    const TFinValuesKind kind = GetPerPeriod();
    if (GetIsFact() && !HasFlag(ffEconomy) && (kind == fvFORM2AVERAGE || kind == fvAVERAGE || storing)) {
        const TTimeType tt = storing ? GetTimeType() : GetLookUpTimeType();
        const int st = storing ? 1 : GetLookUpStep();
        if (tt != ttYEAR) {
            // The period whose total would have to be subtracted. With monthly data, a step of 3
            // and the range 3..6 it is period 3; a range shorter than 3 uses its own start.
            const int i = st == 3 && E - S < 3 ? S : E - st;
            // The averaging is needed when that total was not reported. A start in January needs
            // none, as the total at E then begins there.
            if (i >= 0 && ZeroGainValue(i, 0) && MonthOfDate(GetDate(S)) != 1)
                return AverageSince(i, E);
        }
    }
    const TDateTime d1 = GetDate(S);
    const TDateTime d2 = GetDate(E);
    const int year1 = YearOfDate(d1);
    const int year2 = YearOfDate(d2);
    const int step = GetLookUpStep();
    const bool last = E == GetRange();
    // 1 January closes the year before it, so the total at 1 January of the next year still
    // belongs to the year of S.
    if (year2 == year1 || d2 == EncodeDate(year1 + 1, 1, 1)) {
        // Totals of 100 at 1 April and 250 at 1 July give 150 for the range between them. From 1
        // January the total at E is already the answer, and a range with E equal to S also gives
        // the whole total.
        if (!IsJanuaryFirst(d1) && !GrandTotalMode() && E != S && GetPerPeriod() != fvALLWAYSGRANDTOTAL) {
            // A range that is not one look-up step long may keep the running total. With a step of
            // 3, six periods give the total at E, while two periods give the difference. With a
            // step of 4, two periods give the difference just when E is the last period.
            if (step != 1 && step != E - S && (E - S >= step || (!last && step != 3)))
                return MatrixValue(E, 0);
            return MatrixValue(E, 0) - MatrixValue(S, 0);
        }
        return MatrixValue(E, 0);
    }
    // Over several years the closing totals are added up and the ends corrected. From 1 July of
    // one year to 1 April two years later, with totals 150 at the start, 400 and 500 at the two 1
    // Januaries and 120 at the end, a step of 1 gives 400 + 500 - 150 + 120 = 870.
    Currency sum;
    for (int y = year1 + 1; y <= year2; ++y) {
        const int p = IndexOfDate(EncodeDate(y, 1, 1));
        // A 1 January outside the periods adds nothing.
        if (p >= 0 && p <= GetRange())
            sum += MatrixValue(p, 0);
    }
    // When this test fails, the first year stays in the sum whole, including what lies before S.
    if (!IsJanuaryFirst(d1) && (step == 1 || step == E - S || (E - S < step && (last || step == 3))))
        sum -= MatrixValue(S, 0);
    // A range ending on 1 January already had that total added by the loop; adding it here would
    // count it twice.
    if (!IsJanuaryFirst(d2))
        sum += MatrixValue(E, 0);
    return sum;
}

Currency TFinLocalOutItem::AverageSince(int I, int E)
{
    if (!(GetTimeType() == ttMONTH && GetLookUpTimeType() == ttQUARTER)) {
        Currency sum;
        for (int k = I + 1; k <= E; ++k)
            sum += PeriodValueFromTotals(k, I);
        return sum;
    }
    // Months by their place in the quarter (1, 2, 3); a missing month is
    // taken as like the months reported after it.
    Currency m[4];
    int lowest = 4, highest = 0;
    for (int k = I + 1; k <= E; ++k) {
        // A date closes the month before it: 1 February gives place 1, and 1 April gives 0, which
        // stands for the third month of its quarter.
        int place = (MonthOfDate(GetDate(k)) - 1) % 3;
        if (place == 0)
            place = 3;
        m[place] += PeriodValueFromTotals(k, I);
        lowest = std::min(lowest, place);
        highest = std::max(highest, place);
    }
    // With 10 in the first month, nothing in the second and 20 in the third, the quarter is 10 + 2
    // * 20 = 50. If just the third is known it counts three times.
    if (lowest == 1 && highest == 3) {
        if (m[1].IsZero() && m[2].IsZero())
            return m[3] * 3.0;
        if (m[2].IsZero())
            return m[1] + m[3] * 2.0;
        if (m[1].IsZero())
            return m[2] * 2.0 + m[3];
        return m[1] + m[2] + m[3];
    }
    if (lowest == 1 && highest == 1)
        return m[1];
    if (lowest == 1 && highest == 2)
        return m[1].IsZero() ? m[2] * 2.0 : m[1] + m[2];
    // Ranges that begin later in the quarter are added as they are, with no month filled in.
    return m[1] + m[2] + m[3];
}

Currency TFinLocalOutItem::PeriodValueFromTotals(int K, int B)
{
    // The total at K is reduced by the nearest earlier reported total of the same run, and what
    // remains is spread over the periods it covers. With totals 250 at period 6 and 100 at period
    // 3, nothing reported at 4 and 5, and B = 5, the share of period 6 is 150 / 3 = 50.
    Currency v = MatrixValue(K, 0);
    if (v.IsZero() || K <= 0)
        return v;
    const bool work = GetIsBeginningWork();
    int wy = 0, wm = 0, wd = 0;
    if (work)
        DecodeDate(GetBeginningWorkDate(), wy, wm, wd);
    const bool quarterly = GetTimeType() == ttQUARTER;
    int e = 0;
    int j = K - 1;
    // The walk back ends at the start of the running total or at a reported period, and j then
    // tells where the amount in v begins.
    for (; j >= 0; --j) {
        int y, m, d;
        DecodeDate(GetDate(j), y, m, d);
        const bool workYear = work && y == wy;
        // When work began inside a quarter, e keeps the months of that quarter before the start,
        // so that they are not counted below.
        if (workYear && quarterly && m < wm)
            e = wm - m;
        // The total of a year starts afresh after 1 January and at the start of work.
        if (m == 1 || (workYear && m <= wm))
            break;
        // An unreported period is passed over: its total is missing and must not be taken as zero.
        if (!ZeroGainValue(j, 0)) {
            v -= MatrixValue(j, 0);
            break;
        }
    }
    // The whole amount arose at or after B, so it belongs to the range undivided.
    if (j >= B)
        return v;
    // If the walk ran off the front, j is -1 and period 0 counts as one of the periods.
    int n = K - std::max(j, -1);
    bool monthly = false;
    if (j < 0) {
        // The total also covers the months of the year before the first period.
        int y, m, d;
        // The date at index -1 is where period 0 begins. If it is 1 March, two months of that year
        // precede the periods: monthly data gets two more periods, while quarterly data is
        // recounted in months, so n = 2 becomes 2 * 3 + 2 = 8.
        DecodeDate(GetDate(-1), y, m, d);
        const int months = m - (work && y == wy ? wm : 1);
        if (months > 0) {
            if (!quarterly)
                n += months;
            else if (months % 3 == 0)
                n += months / 3;
            else {
                n = n * 3 + months;
                monthly = true;
            }
        }
    }
    // e and monthly do not occur together, as setting e ends the walk at an existing period.
    // Quarterly data with work begun in May, 1 July unreported and 500 at 1 October has n = 2 and
    // e = 1: 500 / 5 months * 3 = 300 for the quarter.
    const int divisor = e != 0 ? n * 3 - e : n;
    if (divisor != 0) {
        v = Currency::FromLongDouble(v.ToLongDouble() / divisor);
        if (e != 0 || monthly)
            v = v * 3.0;
    }
    return v;
}

// ---- the evaluation frame ------------------------------------------------------------------------

Currency TFinLocalOutItem::SuperCalculator(int aStart, int aEnd, const TArgDefList *DateList, int aFormula)
{
    int kind = aFormula;
    int start = aStart;
    // Formula numbers from 1000 carry a second meaning: 1005 is kind 5 evaluated from the
    // beginning of the data instead of from aStart.
    if (kind >= 1000) {
        kind -= 1000;
        start = kOutFromBeginning;
    }
    // A cached value is good for ranges one look-up step long. With a step of 3 the range 4..7 is
    // cached under 7; a range of another length is calculated each time.
    const bool cached = GetGroupNo() == 99 && GetLookUpStep() == aEnd - start;
    if (cached && XGetCalced(aEnd))
        return MatrixValue(aEnd, 0);
    Currency result;
    bool failed = false;
    try {
        // Without an argument list the result is zero, and it counts as a success.
        result = DateList ? EvaluateKind(kind, start, aEnd, *DateList) : Currency();
    } catch (const EInvalidOp &) {
        failed = true;
    } catch (const EZeroDivide &) {
        failed = true;
    } catch (const EOverflow &) {
        failed = true;
    }
    if (failed) {
        // One message per streak of failures, none while the variant is being written.
        if (FErrCount == 0 && !GetStoring())
            ShowError(QStringLiteral("Ошибка при расчете показателя \"%1\" (Группа = %2, Идент = %3, Formula = %4)")
                          .arg(GetName())
                          .arg(GetGroupNo())
                          .arg(GetIdentNo())
                          .arg(kind));
        // A failure returns zero without caching it, so the next read tries again.
        ++FErrCount;
        return Currency();
    }
    // A success ends the streak, which lets the next failure be reported.
    FErrCount = 0;
    if (cached) {
        // The matrix holds the value and the flag says that it is valid; ClearCalced resets the
        // flags and leaves the values.
        StoreMatrixValue(aEnd, 0, result);
        XSetCalced(aEnd, true);
    }
    return result;
}

// ---- look-up reads and statistics ------------------------------------------------------------------

Currency TFinLocalOutItem::GetLookUpValue(int I)
{
    if (I < 0)
        return Currency();
    Currency value;
    try {
        // The value covers one look-up step ending at I. With a step of 3 and I = 2 the start -1
        // becomes 0, unless an integral evaluation is running.
        int start = I - GetLookUpStep();
        if (start < 0 && !IntegralCalcInProgress)
            start = 0;
        value = GetPeriodData(0, start, I, this);
        // Ratios carry no currency, so the factor of the period is applied just to the other
        // lines.
        if (!value.IsZero() && !HasFlag(ffKoeff))
            value = value * GetCurrencyFactor(I);
    } catch (const EFormulaTooBig &) {
        value = Currency();
    } catch (const EFormulaWrongArg &) {
        value = Currency();
    }
    return value;
}

void TFinLocalOutItem::GetLookUpData(Currency &AData, int I, int)
{
    AData = GetLookUpValue(I);
}

// The least (or greatest) of Read(p) over the present periods p = From,
// From + Step, ... up to To; 0 when none is present.
Currency TFinLocalOutItem::Extreme(int From, int To, int Step, bool Least, const std::function<Currency(int)> &Read)
{
    // A separate flag is needed because zero is a possible value: starting from zero would hide a
    // least value above it or a greatest value below it.
    bool any = false;
    Currency result;
    // A step of 0 would never reach To, hence the lower limit of 1.
    for (int p = From; p <= To; p += std::max(Step, 1))
        if (PeriodPresent(p)) {
            const Currency v = Read(p);
            if (!any || (Least ? v < result : v > result))
                result = v;
            any = true;
        }
    return result;
}

Currency TFinLocalOutItem::GetMinValue(int, int T1, int T2)
{
    // These values cover single periods p - 1..p without currency conversion, unlike GetMinLValue,
    // which moves by the look-up step and converts.
    return Extreme(T1 + 1, T2, 1, true, [this](int p) { return GetPeriodData(0, p - 1, p, this); });
}

Currency TFinLocalOutItem::GetMaxValue(int, int T1, int T2)
{
    return Extreme(T1, T2, 1, false, [this](int p) { return GetPeriodData(0, p - 1, p, this); });
}

Currency TFinLocalOutItem::GetIntegralUnitValue(int, int T1, int T2)
{
    // While this object lives, GetPeriodData accepts starts before -1 and the storing mode is on,
    // so it must cover all the reads below.
    TIntegralScope integral;
    const int step = std::max(GetLookUpStep(), 1);
    const double scale = GetLookUpScaleValue();
    auto scaled = [&](Currency v, int p) {
        if (v.IsZero())
            return v;
        // Currency comes before scale, and a scale of 0 means that none is applied.
        if (!HasFlag(ffKoeff))
            v = v * GetCurrencyFactor(p);
        return scale != 0 ? v * scale : v;
    };
    if (IsFinTotalGroupNo(quint32(quint16(GetGroupNo())))) {
        Currency sum;
        // Cumulative lines are summed from ranges that join end to end, so each part is converted
        // with the factor of its own period. T1 = 3, T2 = 9 and a step of 3 read 0..3, 3..6 and
        // 6..9.
        int s = T1 - step;
        for (int p = T1; p <= T2; p += step) {
            sum += scaled(GetPeriodData(0, s, p, this), p);
            s = p;
        }
        return sum;
    }
    // Other lines are read once over the whole range and converted with the factor of its last
    // period.
    return scaled(GetPeriodData(0, std::max(T1 - step, 0), T2, this), T2);
}

Currency TFinLocalOutItem::GetMinLValue(int, int T1, int T2)
{
    return Extreme(T1, T2, GetLookUpStep(), true, [this](int p) { return GetLookUpValue(p); });
}

Currency TFinLocalOutItem::GetMaxLValue(int, int T1, int T2)
{
    return Extreme(T1, T2, GetLookUpStep(), false, [this](int p) { return GetLookUpValue(p); });
}

Currency TFinLocalOutItem::GetAverageLValue(int, int T1, int T2)
{
    const int step = std::max(GetLookUpStep(), 1);
    Currency sum;
    int count = 0;
    for (int p = T1; p <= T2; p += step)
        if (PeriodPresent(p)) {
            Currency v = GetPeriodData(0, p - step, p, this);
            if (!v.IsZero() && !HasFlag(ffKoeff))
                v = v * GetCurrencyFactor(p);
            // A present period with a zero value still counts, while an absent one is left out of
            // both sum and count: 10, absent, 20 gives 15.
            sum += v;
            ++count;
        }
    // With no present period the sum is zero and is returned without dividing.
    return count > 1 ? Currency::FromLongDouble(sum.ToLongDouble() / count) : sum;
}

void TFinLocalOutItem::CorrectYearValue(Currency &AData, int Idx, int Idx2)
{
    if (AData.IsZero())
        return;
    // Idx2 is the start of the range and Idx its end, which is cut to the last period.
    TDateTime from = GetDate(Idx2);
    const TDateTime to = GetDate(std::min(Idx, GetRange()));
    if (GetIsBeginningWork()) {
        const TDateTime work = GetBeginningWorkDate();
        // Work that began inside the range shortens it, so the amount is spread over the months
        // really worked.
        if (work > from && work < to)
            from = work;
    }
    // An amount of 30 over three months becomes 30 * 12 / 3 = 120. Less than one whole month
    // leaves the amount unchanged.
    const int months = WholeMonths(from, to);
    if (months != 0)
        AData = Currency::FromLongDouble(AData.ToLongDouble() * 12.0L / months);
}

void TFinLocalOutItem::AnnualiseForAnalysis(Currency &AData, int I, int J)
{
    if (GetPerPeriod() == fvAVERAGE && HasFlag(ffYearValue))
        CorrectYearValue(AData, I, J);
}

Currency TFinLocalOutItem::GetDataPerPeriod(int I, int)
{
    const int a = CorrectStartIndex(GetLookUpStartIndex());
    const int b = CorrectStopIndex(GetLookUpStopIndex());
    // With both ends equal there is no span to calculate over, so the value at the start is given
    // instead.
    if (I == 2 && a == b)
        I = 1;
    // 1 is the value at the start, 2 the value over the range, and 3 how far the second differs
    // from the first.
    switch (I) {
    case 1: return GetPeriodData(0, 0, a, this);
    case 2: return GetPeriodData(0, a, b, this);
    case 3: return GetPeriodData(0, a, b, this) - GetPeriodData(0, 0, a, this);
    default: return Currency();
    }
}

int TFinLocalOutItem::CorrectStartIndex(int AStartIndex)
{
    if (!HasFlag(ffYearTime))
        return AStartIndex;
    // Lines valid for whole years move the start forward and the stop back to a 1 January. With
    // quarterly periods from 1 July at index 0, a start of 1 moves to 2 and a stop of 5 moves back
    // to 2. If no 1 January is found, the start ends at the last period.
    const int range = GetRange();
    int p = std::max(AStartIndex, 0);
    while (p < range && !IsJanuaryFirst(GetDate(p)))
        ++p;
    return p;
}

int TFinLocalOutItem::CorrectStopIndex(int AStopIndex)
{
    if (!HasFlag(ffYearTime))
        return AStopIndex;
    int p = std::min(AStopIndex, GetRange());
    while (p > 0 && !IsJanuaryFirst(GetDate(p)))
        --p;
    return std::max(p, 0);
}

int TFinLocalOutItem::GetLocalStep()
{
    if (!HasFlag(ffYearTime))
        return GetLookUpStep();
    // Such a line moves a year at a time: four quarters or twelve months.
    switch (GetLookUpTimeType()) {
    case ttQUARTER: return 4;
    case ttMONTH: return 12;
    default: return 1;
    }
}

// ---- tendency and recommended range ---------------------------------------------------------------

int TFinLocalOutItem::GetTendency(int Year)
{
    const qint16 group = GetGroupNo();
    const qint16 ident = GetIdentNo();
    // No tendency is given for these lines; -1 stands for that here and for missing data below.
    if (group == 41 && (ident == 3100 || ident == 3400 || ident == 4500 || ident == 4600))
        return -1;
    // The comparison needs both the opening and the closing 1 January of the year among the
    // periods, and data at both.
    const int p1 = IndexOfDate(EncodeDate(Year, 1, 1));
    const int p2 = IndexOfDate(EncodeDate(Year + 1, 1, 1));
    const int range = GetRange();
    if (p1 < 0 || p1 > range || p2 < 0 || p2 > range)
        return -1;
    for (int p : {p1, p2})
        if (ZeroBalanceValue(p, 0) && ZeroGainValue(p, 0))
            return -1;
    const long double a = GetPeriodData(0, p1 - 1, p1, this).ToLongDouble();
    const long double b = GetPeriodData(0, p2 - 1, p2, this).ToLongDouble();
    // The result is 2 for stable, 1 for a rise and 0 for a fall.
    int result = 2;
    if (a != b) {
        // The change is measured against the later value; when that is practically zero the
        // division is avoided and the change counts as full. From 95 to 100 the deviation is
        // exactly 500 ten-thousandths and stays stable; from 94 it is 600, a rise.
        const long double deviation = std::fabs(b) < 0.00005L ? 1.0L : std::fabs(1.0L - a / b);
        // Compared in whole ten-thousandths, so that exactly 5 % counts as stable.
        if (std::llround(deviation * 10000.0L) > 500)
            result = a < b ? 1 : 0;
    }
    // For this line the direction is turned round: a rise answers 0 and a fall 1.
    if (group == 41 && ident == 3600 && result != 2)
        result = 1 - result;
    return result;
}

bool TFinLocalOutItem::IsRecommend(Currency AValue, bool PercentMode)
{
    if (GetAnlCalcType() != atOriginal)
        return true;
    // A percent value is compared with limits kept as fractions, so these are multiplied by 100
    // first: limits 0.1 and 0.25 accept 10 and refuse 25.
    const bool percent = PercentMode && HasFlag(ffPercent);
    const Currency low = percent ? FixMinValue * 100.0 : FixMinValue;
    const Currency high = percent ? FixMaxValue * 100.0 : FixMaxValue;
    // The lower limit belongs to the range and the upper one does not; GetRecommendString words
    // its "<" and ">=" to match.
    if (FixMinPresent && FixMaxPresent)
        return low <= AValue && AValue < high;
    if (FixMaxPresent)
        return AValue < high;
    if (FixMinPresent)
        return AValue >= low;
    return true;
}

QString TFinLocalOutItem::GetRecommendString(bool PercentMode, bool Foreign)
{
    if (!HasFlag(ffCalc))
        return QString();
    const bool percent = PercentMode && HasFlag(ffPercent);
    auto text = [&](Currency v) {
        if (percent)
            v = v * 100.0;
        return v.ToString(2, u',', QChar(0xA0));
    };
    if (FixMinPresent && FixMaxPresent)
        return text(FixMinValue) + QStringLiteral(" - ") + text(FixMaxValue);
    if (FixMaxPresent)
        return QStringLiteral("< ") + text(FixMaxValue);
    if (FixMinPresent)
        return QStringLiteral(">= ") + text(FixMinValue);
    // The Foreign argument affects just this fallback text.
    return Foreign ? QStringLiteral("Undefined") : QStringLiteral("Не задано");
}

// ---- structure ------------------------------------------------------------------------------------

bool TFinLocalOutItem::IsForPeriodData(int I)
{
    // These groups have a fixed answer; the others take theirs from the entry lines that their
    // formula reads at period I.
    switch (GetGroupNo()) {
    case 11:
    case 55:
    case 511: return true;
    case 10:
    case 14:
    case 17:
    case 18:
    case 56:
    case 510: return false;
    default: break;
    }
    const TArgDefList *list = XGetImportList(I);
    if (!list)
        return false;
    // One period-type argument is enough to decide. Arguments that are calculated lines are
    // skipped by the cast.
    for (const TArgDef &arg : *list)
        if (auto *line = dynamic_cast<TFinLocalInpItem *>(arg.Item.Get()))
            if (line->IsForPeriodData(I))
                return true;
    return false;
}

// ---- sources of the arguments -------------------------------------------------------------------

TFinLocalOutItem *TFinLocalOutItem::ArgumentLine(const TItemIdents &Arg)
{
    // Null if the group belongs to no family, there is no project, or the object found is not a
    // calculated line.
    const quint16 family = FamilyNoOfFinGroup(quint16(Arg.GroupNo), GetProjectType());
    TKvorObject *project = GetProject();
    if (family == kNoFamilyNo || !project)
        return nullptr;
    return dynamic_cast<TFinLocalOutItem *>(project->SearchObject(qint16(family), qint16(Arg.GroupNo),
                                                                  qint16(Arg.IdentNo)));
}

// The bits of the sources that Args read. With AskData set, the lines that
// answer for themselves are asked whether they hold data at period I, and a
// False answer ends the walk with Answer False.
int TFinLocalOutItem::SourceBits(const TItemIdentsList *Args, bool AskData, int I, bool &Answer)
{
    int bits = 0;
    // A line met again through its own arguments adds nothing, which ends circular references
    // instead of recursing without end.
    if (!Args || FWalking)
        return bits;
    FWalking = true;
    // The guard is released on each way out, including an exception from a line that is asked for
    // its data.
    struct Leave {
        bool &Flag;
        ~Leave() { Flag = false; }
    } leave{FWalking};
    TKvorObject *project = GetProject();
    for (int k = 0; k < Args->Count() && Answer; ++k) {
        const TItemIdents *arg = Args->Items(k);
        if (!arg || arg->IsFixedValue)
            continue;
        const qint32 family = arg->FamilyNo;
        // This family does not influence whether data exists.
        if (AskData && family == 113)
            continue;
        if (AskData && (family == 90 || family == 92)) {
            TKvorObject *line = project ? project->SearchObject(qint16(family), qint16(arg->GroupNo),
                                                               qint16(arg->IdentNo))
                                        : nullptr;
            // A line that cannot be found does not count against the answer.
            if (line && !line->HasData(I))
                Answer = false;
            continue;
        }
        if (family == 90) {
            bits |= 0x1000;
            continue;
        }
        if (family >= 1 && family <= 99) {
            bits |= 0x800;
            continue;
        }
        const qint32 g = arg->GroupNo;
        // Groups 0 to 7 map straight to bits: group 0 is 1, group 1 is 2, group 6 is 0x40 and
        // group 7 is 0x80.
        if (g >= 0 && g <= 7)
            bits |= 1 << g;
        else if ((g >= 10 && g <= 99) || g > 500) {
            // A calculated argument is followed to its own sources. When data is asked for, it
            // answers for itself and adds no bits.
            if (TFinLocalOutItem *line = ArgumentLine(*arg)) {
                if (AskData)
                    Answer = line->HasData(I);
                else
                    bits |= line->CheckSourceItems();
            }
        } else if (g >= 201 && g <= 500)
            bits |= 0x400;
        // Once groups 0 and 1 are both found the walk stops, so later bits may be missing from the
        // result when no data is asked for.
        if (!AskData && (bits & 3) == 3)
            break;
    }
    return bits;
}

int TFinLocalOutItem::CheckSourceItems()
{
    bool answer = true;
    return Master() ? SourceBits(GetMasterCalcItems(GetRange()), false, GetRange(), answer) : 0;
}

bool TFinLocalOutItem::HasData(int I)
{
    // Asks the lines that can answer for themselves first, then the families behind the remaining
    // sources. A formula without arguments counts as having data.
    I = std::min(I, GetRange());
    const TItemIdentsList *args = Master() ? GetMasterCalcItems(I) : nullptr;
    if (!args || args->Count() == 0)
        return true;
    bool answer = true;
    int bits = SourceBits(args, true, I, answer);
    if (!answer)
        return false;
    if (bits == 0)
        return answer;
    auto *project = dynamic_cast<TProject *>(GetProject());
    auto family = [&](qint16 No) -> TKvorObject * { return project ? project->GetFamilies(No) : nullptr; };
    // Groups 2 to 5 alone are judged by family 104: group 3 gives 8, which becomes 9.
    if (bits < 64 && (bits & 3) == 0)
        bits |= 1;
    // Bit 1 asks family 104 and bit 2 family 105. A family that does not exist does not block the
    // answer.
    for (qint16 no : {qint16(104), qint16(105)})
        if (bits & (no == 104 ? 1 : 2))
            if (TKvorObject *f = family(no); f && !f->HasData(I))
                return false;
    if (bits <= 63)
        return answer;
    // Group 7 settles the question with family 128 and skips the checks that follow.
    if (bits & 0x80) {
        TKvorObject *f = family(128);
        return f ? f->HasData(I) : answer;
    }
    if (bits & 0x40)
        if (TKvorObject *f = family(127); f && !f->HasData(I))
            return false;
    if (!(bits & 0x800))
        return answer;
    // For sources in families 1 to 99, data in either of two families is enough: family 1, or 35
    // for trade and 2 for the rest. With neither the answer is false.
    if (TKvorObject *f = family(1); f && f->HasData(I))
        return true;
    TKvorObject *other = family(GetEntType() == etTRADE ? 35 : 2);
    return other ? other->HasData(I) : false;
}

bool TFinLocalOutItem::CheckYourself()
{
    const TItemIdentsList *args = Master() ? GetMasterCalcItems(GetRange()) : nullptr;
    // A line already being checked counts as sound, so indicators that refer to each other do not
    // recurse forever.
    if (!args || FWalking)
        return true;
    FWalking = true;
    struct Leave {
        bool &Flag;
        ~Leave() { Flag = false; }
    } leave{FWalking};
    const TCalcType activity = GetEntType();
    const qint16 ownFamily = GetFamilyNo();
    TKvorObject *project = GetProject();
    for (int k = 0; k < args->Count(); ++k) {
        const TItemIdents *arg = args->Items(k);
        if (!arg || arg->IsFixedValue)
            continue;
        const qint32 family = arg->FamilyNo;
        const qint32 g = arg->GroupNo;
        const qint32 ident = arg->IdentNo;
        if (family == 1) {
            // Cost-price rows that only production and agriculture keep, and
            // those that a trade variant lacks.
            if (activity != etPRODUCTION && activity != etAGRO && g == 2 && ident >= 1 && ident <= 6)
                return false;
            if (activity == etTRADE && ((g == 2 && ident != 7) || (g == 4 && (ident == 0 || ident == 49))))
                return false;
            continue;
        }
        const bool own = family == -1 || family == ownFamily;
        // Besides family 1, just the input catalogue and groups 0, 1 and 99 of the line's own
        // family are examined; other arguments are passed over.
        if (!(family == kFinInputCatalogueNo || (own && (g == 0 || g == 1 || g == 99))))
            continue;
        // Outside group 99, idents below 20000 are accepted without a search.
        if (g != 99 && ident < 20000)
            continue;
        const quint16 holder = FamilyNoOfFinGroup(quint16(g), GetProjectType());
        TKvorObject *line = project && holder != kNoFamilyNo
                                ? project->SearchObject(qint16(holder), qint16(g), qint16(ident))
                                : nullptr;
        if (!line)
            return false;
        // A user indicator is as valid as the indicators it reads, so the check goes down into
        // them unless this line is a constant.
        if (g == 99 && !HasFlag(ffConstSt))
            if (auto *user = dynamic_cast<TFinLocalOutItem *>(line); user && !user->CheckYourself())
                return false;
    }
    return true;
}

// ---- data records ----------------------------------------------------------------------------------

void TFinLocalOutItem::AssignData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinLocalOutItem.AssignData");
    // A record whose date matches no period is dropped without an error.
    if (const int period = PeriodOfDate(record->Date); period >= 0)
        SetData(record->Values[0], period, 0);
}

void TFinLocalOutItem::AskData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinLocalOutItem.AskData");
    const int period = PeriodOfDate(record->Date);
    // Gives the value of the single period ending at the record's date, or zero for an unknown
    // date.
    record->Values[0] = period >= 0 ? GetPeriodData(0, period - 1, period, this) : Currency();
    record->Values[1] = Currency();
    record->Values[2] = Currency();
}

QString TFinLocalOutItem::SpecialName()
{
    const qint16 group = GetGroupNo();
    const qint16 ident = GetIdentNo();
    const int digit = ident % 10;
    // Idents ending in 5 or 7 in these groups put the name of the line ending in 0 before their
    // own: 1025 takes the name of 1020. If that line is not found, the own name stands alone.
    if ((group == 30 || group == 31 || group == 43 || group == 112 || group == 113) && (digit == 5 || digit == 7)) {
        auto *family = dynamic_cast<TFamily *>(GetFamily());
        auto *other = family ? dynamic_cast<TFinLocalOutItem *>(family->FindItemWord(group, qint16(ident - digit)))
                             : nullptr;
        if (other)
            return other->GetName() + QLatin1Char(' ') + GetName();
    }
    return GetName();
}

void TFinLocalOutItem::CloneItemTo(TKvorItem *Dest)
{
    auto *target = dynamic_cast<TFinLocalOutItem *>(Dest);
    if (!target)
        return;
    target->FixMaxPresent = FixMaxPresent;
    target->FixMinPresent = FixMinPresent;
    target->FixMaxValue = FixMaxValue;
    target->FixMinValue = FixMinValue;
    // The limits are copied for all lines, the values just for editable ones.
    if (!HasFlag(ffEdit))
        return;
    // Period 0 is left as it is, and copying stops at the shorter of the two ranges.
    for (int p = 1; p <= std::min(GetRange(), target->GetRange()); ++p)
        target->SetData(MatrixValue(p, 0), p, 0);
}

quint16 TFinLocalOutItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    switch (Code) {
    case 2: Dst.Ref<QString>("TFinLocalOutItem.GetInfo(2)") = SpecialName(); return Code;
    case 189:
        // The lines the formula of period I reads, appended to the caller's list.
        if (!Dst.IsNull())
            if (const TArgDefList *list = XGetImportList(I))
                for (const TArgDef &arg : *list)
                    if (!arg.IsFixedValue && arg.Item)
                        Dst.Ref<std::vector<TKvorObject *>>("TFinLocalOutItem.GetInfo(189)").push_back(arg.Item);
        return Code;
    case 196: Dst.Ref<int>("TFinLocalOutItem.GetInfo(196)") = GetTendency(I); return Code;
    case 197: {
        Currency value = GetPeriodData(0, J, I, this);
        if (!HasFlag(ffKoeff) && GetScaleValue() != 0)
            value = value / GetScaleValue();
        Dst.Ref<Currency>("TFinLocalOutItem.GetInfo(197)") = value;
        return Code;
    }
    case 901: Dst.Ref<Currency>("TFinLocalOutItem.GetInfo(901)") = GetLookUpValue(I); return Code;
    case 902: Dst.Ref<TFinFlags>("TFinLocalOutItem.GetInfo(902)") = GetXFlags(); return Code;
    case 911: Dst.Ref<bool>("TFinLocalOutItem.GetInfo(911)") = FixMinPresent; return Code;
    case 912: Dst.Ref<bool>("TFinLocalOutItem.GetInfo(912)") = FixMaxPresent; return Code;
    case 913: Dst.Ref<Currency>("TFinLocalOutItem.GetInfo(913)") = FixMinValue; return Code;
    case 914: Dst.Ref<Currency>("TFinLocalOutItem.GetInfo(914)") = FixMaxValue; return Code;
    case 923: Dst.Ref<QString>("TFinLocalOutItem.GetInfo(923)") = GetRecommendString(J != 0, false); return Code;
    default: return TFinLocalBaseItem::GetInfo(Dst, Code, I, J);
    }
}

// ---- forecast lines -------------------------------------------------------------------------------

void TFinPrognosItem::Init(void *P)
{
    TFinLocalOutItem::Init(P);
    FSumItem = nullptr;
    // The sum line is found by rounding the ident down to thousands: 3120 gives 3000, or 3050 in
    // trade. The search can return this same line, which GetData relies on.
    int ident = GetIdentNo() / 1000 * 1000;
    if (GetEntType() == etTRADE && GetIdentNo() < 7000)
        ident += 50;
    if (auto *family = dynamic_cast<TFamily *>(GetFamily()))
        FSumItem = dynamic_cast<TFinPrognosItem *>(family->FindItemWord(GetGroupNo(), qint16(ident)));
}

Currency TFinPrognosItem::Total(int I)
{
    // Stays zero without a sum line, so shares then come out as zero.
    Currency total;
    if (FSumItem)
        FSumItem->GetData(total, I, 0);
    return total;
}

void TFinPrognosItem::GetData(Currency &AData, int I, int J)
{
    KVOR_ASSERT(HasMatrix(), "TFinPrognosItem.GetData");
    AData = Currency();
    // Period 0 and periods outside the range read as zero.
    if (I <= 0 || I > GetRange())
        return;
    const Currency value = MatrixValue(I, 0);
    if (J != 1) {
        AData = value;
        return;
    }
    // The sum line is its own whole, which sets the share scale: 100000 is all of it.
    if (FSumItem == this) {
        AData = Currency::FromInt(100000);
        return;
    }
    const Currency total = Total(I);
    // An amount of 25 in a total of 200 gives 12500. A zero total leaves the share at zero and
    // avoids the division.
    if (FSumItem && !total.IsZero())
        AData = Currency::FromLongDouble(value.ToLongDouble() / total.ToLongDouble() * 100000.0L);
}

void TFinPrognosItem::SetData(Currency AData, int I, int J)
{
    KVOR_ASSERT(HasMatrix(), "TFinPrognosItem.SetData");
    if (I <= 0 || I > GetRange())
        return;
    if (J == 0) {
        StoreMatrixValue(I, 0, AData);
        return;
    }
    // The reverse of GetData: a share of 12500 in a total of 200 stores 25. Shares are not kept
    // themselves, so a later change of the total changes what is read back.
    if (FSumItem)
        StoreMatrixValue(I, 0, Currency::FromLongDouble(Total(I).ToLongDouble() * AData.ToLongDouble() / 100000.0L));
}

void TFinPrognosItem::CopyData(int Idx, int FromIndex, int ToIndex)
{
    Currency value;
    // Copying goes through the given column. A copied share keeps the share and not the amount:
    // 12500 becomes 50 in a period whose total is 400.
    GetData(value, FromIndex, Idx);
    for (int p = FromIndex + 1; p <= ToIndex; ++p)
        SetData(value, p, Idx);
}

void TFinPrognosItem::ClearData(int Idx, int FromIndex, int ToIndex)
{
    // The first period is cleared too, whereas CopyData starts after it.
    for (int p = FromIndex; p <= ToIndex; ++p)
        SetData(Currency(), p, Idx);
}

Currency TFinPrognosItem::SuperCalculator(int, int nEnd, const TArgDefList *, int)
{
    // There is no formula to evaluate: the stored amount at the end period is the result.
    Currency value;
    GetData(value, nEnd, 0);
    return value;
}

Currency TFinPrognosItem::GetPeriodData(int, int S, int E, void *)
{
    // A forecast line holds what moves in each period: over several periods
    // it answers their sum.
    E = std::min(E, GetRange());
    Currency value;
    // One period or less reads the amount at E directly. For S = 2 and E = 5 the sum below takes
    // periods 3, 4 and 5.
    if (S >= E - 1) {
        GetData(value, E, 0);
        return value;
    }
    // Period by period from the first after S, as a row's sum adds them.
    return GetSumValue(0, std::max(S + 1, 1), E);
}

void TFinPrognosItem::AssignData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinPrognosItem.AssignData");
    // Outside use the second value is taken, which is where AskData puts the amount; either way it
    // is stored as an amount.
    if (const int period = PeriodOfDate(record->Date); period >= 0)
        SetData(GetInUse() ? record->Values[0] : record->Values[1], period, 0);
}

void TFinPrognosItem::AskData(void *P)
{
    auto *record = CreateStructAs<TFinItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    KVOR_ASSERT(record != nullptr, "TFinPrognosItem.AskData");
    const int period = PeriodOfDate(record->Date);
    // An unknown date fails the assertion here, while AssignData ignores it.
    KVOR_ASSERT(period >= 0, "TFinPrognosItem.AskData");
    // The share goes first and the amount second.
    GetData(record->Values[0], period, 1);
    GetData(record->Values[1], period, 0);
}
