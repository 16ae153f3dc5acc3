// The formula kinds of the calculated statement lines. Arithmetic runs on the
// real values of the fixed-point amounts in extended precision; the result of
// a kind is rounded once to four decimals (ties to even) when it becomes an
// amount again. A zero denominator named by a kind gives 0; any other
// invalid operation (NaN, infinity, a result beyond the amount range)
// raises and is turned into 0 by the evaluation frame.

#include "statements/FinOutItems.h"

#include "core/DateSerials.h"
#include "core/PeriodCaptions.h"
#include "shell/Projects.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kFromBeginning = -1234;
using Real = long double;

// Rounds to four decimals, ties to even.
Real Round4(Real Value)
{
    return std::nearbyint(Value * 10000.0L) / 10000.0L;
}

// Puts the variant into grand-total mode (not storing) for one scope and puts
// both modes back on every path.
class TGrandTotalScope
{
public:
    explicit TGrandTotalScope(TKvorObject *AProject) : FProject(dynamic_cast<TProject *>(AProject))
    {
        if (!FProject)
            return;
        FStoring = FProject->GetStoring();
        FPerPeriod = FProject->StoredPerPeriod();
        FProject->SetStoring(false);
        FProject->SetPerPeriod(fvGRANDTOTAL);
    }
    ~TGrandTotalScope()
    {
        if (!FProject)
            return;
        FProject->SetPerPeriod(FPerPeriod);
        FProject->SetStoring(FStoring);
    }
    TGrandTotalScope(const TGrandTotalScope &) = delete;
    TGrandTotalScope &operator=(const TGrandTotalScope &) = delete;

private:
    TProject *FProject;
    bool FStoring = false;
    TFinValuesKind FPerPeriod = fvPERPERIOD;
};

// Whole days of kind 31: rounded, values strictly between 0 and +-1 count as
// +-1, values above the integer range as its top.
qint64 WholeDays(Real a)
{
    if (a > 0 && a < 1)
        return 1;
    if (a < 0 && a > -1)
        return -1;
    if (a > 2147483647.0L)
        return 2147483647;
    return std::llround(a);
}

// Points of one scoring argument: below the first threshold the first points,
// at or above the last the last points.
Real ScorePoints(Real Value, const Real (&Thresholds)[4], const Real (&Points)[5])
{
    int band = 0;
    while (band < 4 && Value >= Thresholds[band])
        ++band;
    return Points[band];
}

} // namespace

// The shared quantities of the kinds over one evaluation (line, range, arguments).
class TFormulaFrame
{
public:
    TFormulaFrame(TFinLocalOutItem &ALine, int AStart, int AEnd, const TArgDefList &AArgs)
        : L(ALine), s(AStart), E(AEnd), Args(AArgs), n(int(AArgs.size()))
    {
    }

    TFinLocalOutItem &L;
    int s;
    const int E;
    const TArgDefList &Args;
    const int n;

    bool IsLine(int i) const { return i < n && !Args[size_t(i)].IsFixedValue && Args[size_t(i)].Item; }
    TKvorObject *Line(int i) const { return IsLine(i) ? Args[size_t(i)].Item.Get() : nullptr; }
    qint16 LineGroup(int i) const
    {
        auto *item = dynamic_cast<TKvorItem *>(Line(i));
        return item ? item->GetGroupNo() : qint16(-1);
    }
    qint16 LineIdent(int i) const
    {
        auto *item = dynamic_cast<TKvorItem *>(Line(i));
        return item ? item->GetIdentNo() : qint16(-1);
    }

    Real A(int i) { return A(i, s, E); }
    Real A(int i, int x, int y)
    {
        if (i >= n)
            return 0;
        const TArgDef &arg = Args[size_t(i)];
        if (arg.IsFixedValue)
            return arg.FixedValue.ToLongDouble();
        if (!arg.Item)
            return 0;
        return arg.Item->GetPeriodData(arg.IdxNo, x, y, &L).ToLongDouble();
    }
    // Data index 0 of argument line i over x..y (0 for a fixed value).
    Real X(int i, int x, int y)
    {
        return IsLine(i) ? Args[size_t(i)].Item->GetPeriodData(0, x, y, &L).ToLongDouble() : 0;
    }
    Real Sum(int From, int To)
    {
        Real sum = 0;
        for (int i = From; i <= To; ++i)
            sum += A(i);
        return sum;
    }

    TDateTime DateOf(int p) { return L.GetDate(p); }
    bool StoringMode() { return L.StoringMode(); }
    bool GrandTotal() { return L.GrandTotalMode(); }
    bool BalanceEmpty(int p) { return L.ZeroBalanceValue(p, 0); }
    bool GainEmpty(int p) { return L.ZeroGainValue(p, 0); }

    int m()
    {
        const int month = MonthOfDate(DateOf(E));
        return month == 1 ? 12 : month - 1;
    }
    int YearOfPeriod(int p)
    {
        const TDateTime d = DateOf(p);
        return MonthOfDate(d) == 1 ? YearOfDate(d) - 1 : YearOfDate(d);
    }
    // The period dated 1 January of the year of E; -1 when the variant has none.
    int YearStart()
    {
        const int p = L.IndexOfDate(EncodeDate(YearOfPeriod(E), 1, 1));
        return p >= 0 && p <= L.GetRange() ? p : -1;
    }
    Real Averaged(int i, int y)
    {
        Real sum = A(i);
        if (y > 0 && !BalanceEmpty(y))
            sum = (sum + A(i, y - 1, y)) / 2;
        int count = 0;
        for (int g = std::max(y, 0) + 1; g <= E - 1; ++g)
            if (!BalanceEmpty(g)) {
                sum += A(i, g - 1, g);
                ++count;
            }
        return sum / (1 + count);
    }
    Real B(int i)
    {
        if (GrandTotal())
            return Averaged(i, YearStart());
        s = std::max(s, 0);
        if (s < 1 || BalanceEmpty(s))
            return A(i);
        return (A(i) + A(i, s - 1, s)) / 2;
    }
    Real C(int i)
    {
        const TFinValuesKind kind = L.GetPerPeriod();
        const bool yearly = kind == fvGRANDTOTAL || kind == fvALLWAYSGRANDTOTAL;
        if (GrandTotal())
            return Averaged(i, YearStart());
        if (E - s > 1)
            return Averaged(i, yearly ? YearStart() : s);
        return B(i);
    }
    Real SumB(int From)
    {
        Real sum = 0;
        for (int i = From; i < n; ++i)
            sum += B(i);
        return sum;
    }
    Real SumC(int From)
    {
        Real sum = 0;
        for (int i = From; i < n; ++i)
            sum += C(i);
        return sum;
    }
    bool Periodic()
    {
        const TFinValuesKind kind = L.GetPerPeriod();
        return !((kind == fvGRANDTOTAL || L.GetPaintMode() == pmYearSum) && !StoringMode()) &&
               kind != fvALLWAYSGRANDTOTAL;
    }
    int QuarterMonths()
    {
        const int r = (MonthOfDate(DateOf(E)) - 1) % 3;
        return r == 0 ? 3 : r;
    }
    int MP()
    {
        if (!Periodic())
            return m();
        switch (L.GetLookUpTimeType()) {
        case ttNONE: return 0;
        case ttYEAR: return m();
        case ttQUARTER: return QuarterMonths();
        default: return 1;
        }
    }
    int MB()
    {
        if (Periodic()) {
            int months;
            switch (L.GetLookUpTimeType()) {
            case ttNONE: months = 0; break;
            case ttYEAR: months = 12; break;
            case ttQUARTER: months = QuarterMonths(); break;
            default: months = 1; break;
            }
            const int prev = E - L.GetLookUpStep();
            if (L.GetIsBeginningWork() && prev >= 0) {
                const TDateTime work = L.GetBeginningWorkDate();
                if (work > DateOf(prev) && work < DateOf(E))
                    months -= MonthOfDate(work) - MonthOfDate(DateOf(prev));
            }
            return months;
        }
        return MW();
    }
    int MW()
    {
        int months = m();
        if (L.GetIsBeginningWork() && YearOfDate(L.GetBeginningWorkDate()) == YearOfPeriod(E))
            months -= MonthOfDate(L.GetBeginningWorkDate()) - 1;
        return months;
    }
    Real D(bool PerPeriod)
    {
        return DaysInPeriod(L.GetLookUpTimeType(), L.GetFinYear_360(), PerPeriod, DateOf(E));
    }
    Real Dg() { return D(!GrandTotal()); }
    bool ZeroRule(Real Numerator, Real Denominator)
    {
        return L.HasFlag(ffSetToZero) && Numerator < 0 && Denominator < 0;
    }
    // A quotient whose zero denominator gives 0.
    static Real Div(Real a, Real b) { return b == 0 ? 0 : a / b; }

    // A data kind (100, 207) of the first argument line at period E.
    Real DataKind(int Kind)
    {
        auto *item = dynamic_cast<TKvorItem *>(Line(0));
        if (!item)
            return 0;
        Currency value;
        item->GetData(value, E, Kind);
        return value.ToLongDouble();
    }
    Real Info2100()
    {
        double rate = 0;
        TKvorObject *project = L.GetProject();
        if (project && project->GetInfo(TInfoDst(&rate), 2100, E, 0) == 2100)
            return rate;
        return 0;
    }
};

Currency TFinLocalOutItem::EvaluateKind(int Kind, int S, int E, const TArgDefList &Args)
{
    TFormulaFrame f(*this, S, E, Args);
    const int n = f.n;
    auto A = [&](int i) { return f.A(i); };
    Real r = 0;
    switch (Kind) {
    case 0: r = n == 1 ? A(0) : 0; break;
    case 1: r = f.Sum(0, n - 1); break;
    case 2: r = n >= 1 ? A(0) - f.Sum(1, n - 1) : 0; break;
    case 3: r = n >= 3 ? TFormulaFrame::Div(f.Sum(2, n - 1), A(0) + A(1)) * 100 : 0; break;
    case 4:
        if (n >= 2 && A(0) != 0)
            r = f.Sum(1, n - 1) / A(0) * 100;
        break;
    case 5: r = n >= 2 ? f.Sum(0, n - 2) - A(n - 1) : 0; break;
    case 6: r = n >= 2 ? TFormulaFrame::Div(A(0), f.B(1) - f.SumB(2)) : 0; break;
    case 7:
        if (n >= 2 && A(n - 1) != 0) {
            const Real num = f.Sum(0, n - 2), den = A(n - 1);
            r = f.ZeroRule(num, den) ? 0 : num / den;
        }
        break;
    case 8:
        if (n >= 2 && A(n - 1) != 0)
            r = (A(0) - f.Sum(1, n - 2)) / A(n - 1);
        break;
    case 9:
        if (n >= 2) {
            const Real d = f.SumB(1), a = A(0);
            r = f.ZeroRule(a, d) || std::fabs(d) <= 0.0005L ? 0 : a / d;
        }
        break;
    case 10:
        if (n == 12) {
            bool lines = true;
            for (int i = 0; i < 12; ++i)
                lines = lines && f.IsLine(i);
            if (!lines)
                break;
            Real x[12];
            for (int i = 0; i < 12; ++i)
                x[i] = f.X(i, f.s, E);
            r = TFormulaFrame::Div(1.2L * x[0], x[1]) + TFormulaFrame::Div(3.3L * x[2], x[3]) +
                TFormulaFrame::Div(1.4L * (x[4] - x[5]), x[6]) + TFormulaFrame::Div(0.6L * x[7], x[8] + x[9]) +
                TFormulaFrame::Div(1.0L * x[10], x[11]);
        }
        break;
    case 11: r = n >= 3 ? A(0) + A(1) - f.Sum(2, n - 1) : 0; break;
    case 12:
        if (n >= 2) {
            const Real d = f.Sum(1, n - 1), a = A(0);
            r = f.ZeroRule(a, d) ? 0 : TFormulaFrame::Div(a, d);
        }
        break;
    case 13:
        if (n == 5 && A(4) != 0)
            r = TFormulaFrame::Div(A(0), f.B(1) - f.B(2)) * (A(3) / A(4));
        break;
    case 14: r = n >= 3 ? f.Sum(0, n - 3) - A(n - 2) - A(n - 1) : 0; break;
    case 15:
    case 16: {
        if (n != 1 || !f.IsLine(0))
            break;
        const int k = Kind == 15 ? 6 : 3;
        if (f.StoringMode())
            f.s = E - 1;
        const Real v = f.X(0, f.s, E);
        auto *arg = dynamic_cast<TFinLocalBaseItem *>(f.Line(0));
        if (GetIsFact()) {
            Real o = 0;
            if (arg)
                if (const TArgDefList *list = arg->XGetImportList(E))
                    o = arg->SuperCalculator(kFromBeginning, E, list, arg->XGetCalcFormula(E)).ToLongDouble();
            r = f.m() == 0 ? 0 : (v + (v - o) * k / f.m()) / 2;
        } else {
            if (E == f.s)
                break;
            const TTimeType tt = GetLookUpTimeType();
            const int h = tt == ttYEAR ? 12 : tt == ttQUARTER ? 3 : 1;
            const Real o = f.X(0, f.s - 1, f.s);
            r = (v + (v - o) * k / (Real(h) * (E - f.s))) / 2;
        }
        break;
    }
    case 17: {
        if (n < 1 || GetGroupNo() == 2)
            break;
        Real product = 1;
        for (int i = 0; i < n; ++i)
            product *= A(i);
        if (!std::isfinite(product) || std::fabs(product) >= Real(std::numeric_limits<qint64>::max()) / 10000) {
            if (!StoringMode())
                throw EFormulaTooBig(QStringLiteral("toobig"));
            break;
        }
        r = product;
        break;
    }
    case 18:
    case 45:
    case 70:
        if (n >= 2 && A(0) != 0) {
            const Real days = Kind == 45 ? 30.0L * f.m() : f.Dg();
            if (days == 0)
                break;
            const Real d = Kind == 70 ? f.Sum(1, n - 1) : f.SumB(1);
            const Real a = A(0);
            r = f.ZeroRule(d, a) ? 0 : d / a * days;
        }
        break;
    case 19: r = n >= 2 ? TFormulaFrame::Div(A(0), A(1) - f.Sum(2, n - 1)) : 0; break;
    case 20: r = n == 1 ? f.B(0) : 0; break;
    case 21: r = n >= 3 ? TFormulaFrame::Div(A(0) + A(1), A(2) - f.Sum(3, n - 1)) : 0; break;
    case 22:
        if (n >= 4 && A(n - 2) + A(n - 1) != 0)
            r = (A(0) - f.Sum(1, n - 3)) / (A(n - 2) + A(n - 1));
        break;
    case 23: r = n == 5 ? TFormulaFrame::Div(A(0), A(1) - A(2) - A(3) - A(4)) : 0; break;
    case 24:
        if (n >= 3 && A(n - 1) != 0)
            r = (A(0) - f.Sum(1, n - 2)) / A(n - 1);
        break;
    case 27: r = n >= 1 ? TFormulaFrame::Div(A(0), 30.0L * f.m()) : 0; break;
    case 28: {
        if (n < 2 || f.GainEmpty(E))
            break;
        Real t = 0;
        for (int i = 1; i < n; ++i)
            t += (A(i) + f.A(i, kFromBeginning, E)) / 2;
        int count = 1;
        const int year = f.YearOfPeriod(E);
        for (int j = E - 1; j >= 1; --j) {
            const TDateTime d = f.DateOf(j);
            if (YearOfDate(d) != year || MonthOfDate(d) == 1)
                break;
            for (int i = 1; i < n; ++i)
                t += f.A(i, f.s, j);
            ++count;
        }
        r = t / count;
        if (A(0) != 0)
            r /= A(0);
        break;
    }
    case 29:
        if (n >= 1 && f.IsLine(0))
            r = f.DataKind(GetIdentNo() == 10 ? 207 : 100);
        break;
    case 30: {
        const qint16 ident = GetIdentNo();
        auto awayFromZero = [](Real v) { return v > 0 && v < 1 ? 1 : v < 0 && v > -1 ? -1 : v; };
        if (ident == 1000) {
            Real a;
            {
                TGrandTotalScope grand(GetProject());
                a = A(0);
            }
            r = TFormulaFrame::Div(a * 100 * 12, f.m());
        } else if (ident == 2000) {
            r = A(0) * 100;
        } else if (ident == 3000) {
            r = A(0);
        } else if (ident == 4000) {
            TGrandTotalScope grand(GetProject());
            const qint16 group = GetGroupNo();
            if (((group == 44 || group == 56) && n == 3) || (group == 117 && n == 2)) {
                const Real c = A(n - 1), days = f.D(false);
                if (c != 0 && days != 0) {
                    const Real x = n == 3 ? f.B(0) - f.B(1) : f.B(0);
                    r = x / c * days;
                    if (f.MP() != 0)
                        r = r * f.MB() / f.MP();
                    r = awayFromZero(r);
                }
            }
        } else if (ident == 5000) {
            TGrandTotalScope grand(GetProject());
            r = awayFromZero(A(0));
        }
        break;
    }
    case 31: {
        if (n < 2)
            break;
        const Real a = A(0);
        switch (f.LineIdent(0)) {
        case 1000: {
            const Real rate = f.Info2100();
            r = a > rate ? 5 : a >= rate / 2 ? 3 : a > 0 ? 1 : 0;
            break;
        }
        case 2000: r = a >= 70 ? 5 : a >= 60 ? 3 : a >= 50 ? 1 : 0; break;
        case 3000: {
            const Real d = n >= 3 ? A(2) : 1;
            r = (a > 1.1L || (a == 0 && d > 0)) ? 5 : a >= 1.0L && a <= 1.1L ? 3 : a >= 0.8L && a < 1.0L ? 1 : 0;
            break;
        }
        case 4000: {
            const qint64 k = WholeDays(a);
            r = k == 0 ? 0 : k <= 60 ? 5 : k <= 90 ? 3 : k <= 180 ? 1 : 0;
            break;
        }
        case 5000: {
            const qint64 k = WholeDays(a);
            r = k == 0 ? 0 : (k >= 1 && k <= 30) ? 5 : (k >= 31 || k >= -10) ? 3 : k >= -30 ? 1 : 0;
            break;
        }
        default: break;
        }
        break;
    }
    case 32:
        if (n == 2 && A(1) != 0) {
            const Currency a = Currency::FromLongDouble(A(0));
            r = (GetGroupNo() == 44 ? FinStepByValueA(a) : FinStepByValueB(a)).ToLongDouble();
        }
        break;
    case 33: r = n >= 1 ? TFormulaFrame::Div((A(0) - f.Sum(1, n - 1)) * 12, f.m()) : 0; break;
    case 34: {
        if (n < 1 || !f.IsLine(0))
            break;
        const Real a = A(0);
        if (f.LineIdent(0) == 5000) {
            if (n == 1)
                r = a <= 0 ? 1 : 0;
            else if (n >= 3)
                r = a <= std::max(0.1L * A(1), 0.5L * A(2)) ? 1 : 0;
        } else if (auto *line = dynamic_cast<TFinLocalOutItem *>(f.Line(0))) {
            r = a != 0 && (line->FixMinPresent || line->FixMaxPresent) &&
                        line->IsRecommend(Currency::FromLongDouble(a), false)
                    ? 1
                    : 0;
        }
        break;
    }
    case 35: r = n >= 4 ? f.Sum(0, n - 4) - A(n - 3) - A(n - 2) - A(n - 1) : 0; break;
    case 36:
    case 37: {
        if (n < (Kind == 36 ? 2 : 1) || f.BalanceEmpty(E))
            break;
        const bool opening = !ZeroBalanceValue(E, 1);
        auto value = [&](int i) { return opening ? (A(i) + f.A(i, kFromBeginning, E)) / 2 : A(i); };
        Real t = 0;
        for (int i = 1; i < n; ++i) {
            if (!dynamic_cast<TFinLocalBaseItem *>(f.Line(i)))
                continue;
            const qint16 g = f.LineGroup(i), id = f.LineIdent(i);
            const bool minus = Kind == 37 || (g == 0 && (id == 2440 || id == 2520));
            t += minus ? -value(i) : value(i);
        }
        if (Kind == 37)
            r = value(0) + t;
        else
            r = A(0) != 0 ? t * 30 * f.m() / A(0) : 0;
        break;
    }
    case 38: r = n >= 1 ? TFormulaFrame::Div(A(0), f.m()) : 0; break;
    case 39: r = f.m(); break;
    case 40: r = n >= 1 ? A(0) * 100 : 0; break;
    case 41: {
        auto *line = dynamic_cast<TKvorItem *>(f.Line(0));
        if (!line)
            break;
        if (GetTimeType() == ttYEAR) {
            r = n == 1 ? f.X(0, E - 1, E) : 0;
            break;
        }
        const int year = f.YearOfPeriod(E);
        const int month = GetTimeType() == ttQUARTER ? 4 : 2;
        const int k = std::max(IndexOfDate(EncodeDate(year, month, 1)), 1);
        r = line->GetSumValue(0, k, E).ToLongDouble();
        break;
    }
    case 42: {
        if (n < 6 || f.BalanceEmpty(E))
            break;
        static const Real thresholds[6][4] = {{0.2L, 0.3L, 0.4L, 0.5L},   {1.2L, 1.3L, 1.4L, 1.5L},
                                              {1.2L, 1.5L, 1.8L, 2.0L},   {0.2L, 0.3L, 0.4L, 0.5L},
                                              {0.44L, 0.5L, 0.56L, 0.6L}, {0.65L, 0.8L, 0.9L, 1.0L}};
        static const Real points[6][5] = {{4, 8, 12, 16, 20},           {3, 7.5L, 12, 15, 18},
                                          {1.5L, 4.5L, 9, 13.5L, 16.5L}, {3, 6, 9, 12, 15},
                                          {1, 4.4L, 9.4L, 14.2L, 17},    {1, 4.8L, 8.5L, 11, 13.5L}};
        for (int i = 0; i < 6; ++i)
            r += ScorePoints(Round4(A(i)), thresholds[i], points[i]);
        break;
    }
    case 43: {
        if (n < 1 || f.BalanceEmpty(E))
            break;
        const Real a = Round4(A(0));
        r = a > 81.7L ? 1 : a > 59.9L ? 2 : a > 35.2L ? 3 : a > 13.5L ? 4 : 5;
        break;
    }
    case 44:
        if (n == 1 && A(0) != 0)
            r = 100 / A(0);
        break;
    case 46: r = n == 1 && A(0) < 0 ? -A(0) : 0; break;
    case 47: r = n == 1 && A(0) > 0 ? A(0) : 0; break;
    case 48: r = n >= 4 ? (A(1) != 0 || A(2) != 0 ? A(0) : A(3)) : 0; break;
    case 49:
    case 86: {
        if (n < 2)
            break;
        Real t = 0;
        if (f.IsLine(1) && f.LineGroup(1) == 0) {
            for (int i = 1; i < n; ++i)
                t += A(i) + f.A(i, kFromBeginning, E);
        } else {
            if (n < 3)
                break;
            t = A(1) + A(2);
        }
        const Real half = Kind == 49 ? Round4(t / 2) : t / 2;
        r = TFormulaFrame::Div(A(0), half) * (Kind == 86 ? 100 : 1);
        break;
    }
    case 50: {
        if (n != 1)
            break;
        const TDateTime date = f.DateOf(E);
        const int year = f.YearOfPeriod(E);
        const Real days = IsLeapYear(year) ? 366 : 365;
        const int k = int(date - EncodeDate(year, 1, 1));
        r = k < 1 ? A(0) : A(0) * days / k;
        break;
    }
    case 51: {
        switch (GetLookUpTimeType()) {
        case ttNONE: r = 0; break;
        case ttYEAR: r = 1; break;
        case ttQUARTER: r = 4; break;
        default: r = 12; break;
        }
        break;
    }
    case 52: {
        switch (GetLookUpTimeType()) {
        case ttNONE: r = 0; break;
        case ttYEAR: r = 1; break;
        case ttQUARTER: r = Real(f.m()) / 3; break;
        default: r = f.m(); break;
        }
        break;
    }
    case 53: r = f.D(true); break;
    case 54: r = f.D(false); break;
    case 55: r = f.Dg(); break;
    case 56: {
        switch (GetLookUpTimeType()) {
        case ttNONE: r = 0; break;
        case ttYEAR: r = f.m(); break;
        case ttQUARTER: r = f.QuarterMonths(); break;
        default: r = 1; break;
        }
        break;
    }
    case 57: r = f.MP(); break;
    case 58: r = GetConstValue().ToLongDouble(); break;
    case 59: {
        if (n != 1 || GetLookUpRange() <= 1 || A(0) == 0)
            break;
        for (int k = f.s; k >= GetLookUpStartIndex(); k -= std::max(GetLookUpStep(), 1)) {
            const Real v = f.A(0, f.s, k);
            if (v != 0) {
                r = (A(0) - v) / v * 100;
                break;
            }
        }
        break;
    }
    case 62:
    case 66:
    case 97:
    case 98:
    case 99: {
        const int needs = Kind == 98 || Kind == 99 ? 1 : 2;
        if ((Kind == 62 || Kind == 66) ? n < needs : n != needs)
            break;
        Real value = 0;
        bool wrong = false;
        switch (Kind) {
        case 62: value = std::pow(A(0), A(1)); break;
        case 66: {
            const Real g = std::pow(A(0) + 1, A(1));
            value = std::isfinite(g) && g != 0 ? 1 / g : g;
            wrong = !std::isfinite(g);
            break;
        }
        case 97:
            if (!(A(0) > 0 && A(1) > 0))
                break;
            value = std::log(A(1)) / std::log(A(0));
            break;
        case 98: value = std::exp(A(0)); break;
        case 99:
            if (!(A(0) > 0))
                break;
            value = std::log(A(0));
            break;
        }
        if (wrong || !std::isfinite(value) ||
            std::fabs(value) >= Real(std::numeric_limits<qint64>::max()) / 10000) {
            if (!StoringMode())
                throw EFormulaWrongArg(QStringLiteral("wrongarg"));
            break;
        }
        r = value;
        break;
    }
    case 63: r = n >= 1 ? -A(0) : 0; break;
    case 64: {
        if (n != 10)
            break;
        const Real a01 = A(0) + A(1);
        if (A(2) == 0 || a01 == 0 || A(8) == 0 || A(3) == 0)
            break;
        const Real b = -2.0434L - 5.24L * a01 / A(2) + 0.0053L * A(3) / a01 - 6.6507L * A(4) / A(2) +
                       4.4009L * (A(5) + A(6)) / A(2) - 0.0791L * A(7) / A(8) - 0.102L * A(9) / A(3);
        const Real power = std::pow(2.7183L, -b);
        if (std::isfinite(power)) {
            r = 1 / (1 + power);
        } else if (!StoringMode()) {
            throw EFormulaTooBig(QStringLiteral("toobig"));
        } else {
            r = 1 + b > 0.00001L ? 1 / (1 + b) : 1 + b;
        }
        break;
    }
    case 65:
        if (n == 1 && A(0) != 0)
            r = 1 / A(0);
        break;
    case 67:
        if (n == 1 && A(0) != 0)
            r = std::fabs(A(0));
        break;
    case 68: r = f.Sum(0, n - 1) / 2; break;
    case 69:
        if (n == 6)
            r = TFormulaFrame::Div(A(0) + 0.5L * A(1) + 0.3L * A(2), A(3) + 0.5L * A(4) + 0.3L * A(5));
        break;
    case 71:
        if (n >= 6 && A(5) >= 0) {
            if (A(0) != 0 && A(1) != 0)
                r = (A(2) + A(0) - A(1)) / A(1);
            else if (A(4) > 0)
                r = (A(2) + A(3) - A(4)) / A(4);
        }
        break;
    case 72:
        if (n == 1) {
            const int step = GetLookUpStep();
            if (f.LineGroup(0) == 201 && GetTimeType() == ttQUARTER)
                r = f.A(0, 0, std::max(E - 4, 0));
            else
                r = f.A(0, f.s - step, E - step);
        }
        break;
    case 73: r = n == 2 ? (GetIsPlan() && E >= GetFirstPlanDateIndex() ? A(0) : A(1)) : 0; break;
    case 74:
        if (n == 2 && A(1) != 0) {
            r = A(0) / A(1);
            if (A(0) < 0 && A(1) < 0)
                r = -r;
        }
        break;
    case 75: {
        if (n < 2)
            break;
        const Real d = f.SumC(1), a = A(0);
        const int mb = f.MB();
        if (f.ZeroRule(a, d) || std::fabs(d) <= 0.0005L || mb == 0)
            break;
        r = (a / d) * f.MP() / mb;
        break;
    }
    case 76: {
        if (n < 2 || A(0) == 0)
            break;
        Real days = f.Dg();
        if (GetPaintMode() == pmYearSum) {
            days = f.D(false);
            if (f.s >= 0) {
                const Real before = DaysInPeriod(GetLookUpTimeType(), GetFinYear_360(), false, f.DateOf(f.s));
                if (before < days)
                    days -= before;
            }
        }
        if (days == 0)
            break;
        const Real d = f.SumC(1), a = A(0);
        if (f.ZeroRule(d, a) || f.MP() == 0)
            break;
        r = (d / a * days) * f.MB() / f.MP();
        break;
    }
    case 77: {
        const int mb = f.MB();
        r = mb != 0 ? Real(f.MP()) / mb : 0;
        break;
    }
    case 80:
        f.s = E - 1;
        r = f.Sum(0, n - 1);
        if (GetTimeType() == ttYEAR)
            r /= 4;
        break;
    case 82: r = f.Info2100(); break;
    case 83: {
        if (n != 1)
            break;
        const int y = f.YearStart();
        if (y > 0)
            r = f.s == kFromBeginning ? f.A(0, kFromBeginning, y) : f.A(0, y - 1, y);
        break;
    }
    case 84:
        if (n >= 3) {
            const Real p = A(0) + A(1), d = f.Sum(2, n - 1);
            r = f.ZeroRule(p, d) ? 0 : TFormulaFrame::Div(p, d);
        }
        break;
    case 85:
        if (n >= 3) {
            const Real p = A(0) - A(1), d = A(2) - f.Sum(3, n - 1);
            r = f.ZeroRule(p, d) ? 0 : TFormulaFrame::Div(p, d);
        }
        break;
    case 87:
        if (n == 1) {
            const Real a = Round4(A(0));
            r = a == 5 ? 1 : a == 3 ? 2 : a == 1 ? 3 : a == 0 ? 4 : a;
        }
        break;
    case 88: {
        if (n != 8)
            break;
        const int step = std::max(GetLookUpStep(), 1);
        const int first = GetLookUpStartIndex();
        const int last = GetLookUpStopIndex();
        for (int i = 0; i < 4; ++i) {
            Real sum = 0;
            int count = 0;
            for (int rr = first; rr <= last; rr += step) {
                const int q = rr - step;
                if (q < first || GetLookUpRange() <= 1 || f.A(i + 4, q, rr) == 0)
                    continue;
                bool found = false;
                for (int j = q; j >= first && !found; j -= step)
                    found = f.A(i + 4, q, j) != 0;
                if (!found)
                    continue;
                sum += f.A(i, q, rr);
                ++count;
            }
            const Real mean = count > 0 ? sum / count : 0;
            const Real a = A(i);
            if (a < 0 && a < mean)
                r += 1;
        }
        break;
    }
    case 94: {
        if (n != 1 || !f.IsLine(0))
            break;
        double rate = 0;
        if (TKvorObject *family = dynamic_cast<TKvorItem *>(f.Line(0))->GetFamily())
            if (family->GetInfo(TInfoDst(&rate), 2104, E, 0) == 2104)
                r = rate;
        break;
    }
    case 95: r = n >= 1 ? (A(0) - 1) * 100 : 0; break;
    case 96: r = n == 3 && (A(1) > 0 || A(2) <= 0) ? A(0) : 0; break;
    case 100: r = f.MW(); break;
    case 101:
        if (n >= 2) {
            r = A(0);
            if (f.DateOf(E) >= EncodeDate(2014, 11, 30))
                r += f.Sum(1, n - 2) - A(n - 1);
        }
        break;
    default:
        // Kinds without a definition (25, 26, 60, 61, 78, 79, 81, 89..93 and above 101).
        break;
    }
    if (!std::isfinite(r))
        throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
    return Currency::FromLongDouble(r);
}
