/*
 * Computes, period by period, the base, rate, amount, budget shares and amount paid of the tax
 * rows. TaxRuleForKey binds some of the rules to a row's group and ident; the others are called
 * directly. A rule gets its figures from the row's import source, its sub-rows or rows found with
 * SearchObject, evaluates those first where they must be fresh, then stores its results inside
 * RunInUpdate. The date of a period is the day after it closes: a period that ends with March is
 * dated 1 April, and period 0 is the state before the plan begins. Results of earlier periods feed
 * later ones in the settlement rules, so the periods are worked out in ascending order.
 */
#include "assets/TaxRules.h"

#include "assets/AssetValues.h"
#include "assets/TaxKinds.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/PrivateMessages.h"
#include "economics/CustomerItems.h"
#include "loans/LeasingItems.h"

#include <algorithm>
#include <cmath>

using AssetValues::KindOf;
using AssetValues::Require;
using namespace tax;

namespace {

// What the calendar rules need of the variant's time type.
struct TPeriodTable {
    // Divides a period's amount into monthly accruals, and a calendar month into whole periods
    // since January.
    int Months = 0;          // months in a period
    int PerYear = 0;         // periods in a year
    // The date of the first period of a year whose amount counts as an advance: April for quarters
    // and February for months, because a period is dated by the day after its end.
    int AdvanceMonth = 0;    // first month of the property tax's advance window
    // The parts of a period's VAT paid in that period and in the next; they add up to 1. Monthly
    // variants leave both at 0, since NDSPaidEvaluate pays them by thirds of a quarter.
    long double OwnVAT = 0, PrevVAT = 0;
    // Multiples of one monthly accrual paid in the same period, one period later and two periods
    // later. They add up to the months of the period, so everything accrued is paid in the end:
    // 10.5 + 1.5 = 12 for a year, 1.5 + 1.5 = 3 for a quarter, 0.5 + 0.5 = 1 for a month.
    long double DelayOwn = 0, DelayPrev = 0, DelayTwoBack = 0;
};

// False for variants without calendar periods: the calendar rules leave them alone.
bool PeriodTableOf(TKvorObject *Item, TPeriodTable &Table)
{
    switch (Item->GetTimeType()) {
    case ttYEAR: Table = {12, 1, 1, 0.75L, 0.25L, 10.5L, 1.5L, 0}; return true;
    case ttQUARTER: Table = {3, 4, 4, 0, 1.0L, 1.5L, 1.5L, 0}; return true;
    case ttMONTH: Table = {1, 12, 2, 0, 0, 0, 0.5L, 0.5L}; return true;
    default: return false;
    }
}

// The VAT of the first of the four parts of a partner row's turnover (settled
// at once, against advances, on short and on long credit); the other three follow.
constexpr int kKindVATOfFirstPart = 9;

// These three dates are compared with a period's closing date, so a test for "after" 1 January
// 2010 first holds for the period that begins on that day; the period ending with December 2009
// still follows the earlier rule.
TDateTime Jan2010() { return EncodeDate(2010, 1, 1); }
TDateTime Jan2012() { return EncodeDate(2012, 1, 1); }
TDateTime Jan2013() { return EncodeDate(2013, 1, 1); }

Currency TaxTimes(Currency A, long double Factor)
{
    return Currency::FromLongDouble(A.ToLongDouble() * Factor);
}

// N x C of an ad-valorem rate.
Currency AdValorem(Currency N, Currency C)
{
    // With N = 1000 and C = 18000 (18 %) the result is 180. The product is formed in long double,
    // so it is rounded to money once, at the end.
    return Currency::FromLongDouble(N.ToLongDouble() * C.ToLongDouble() / 100000.0L);
}

TKvorItem *ImportRow(TKvorItem *Item)
{
    return dynamic_cast<TKvorItem *>(Item->GetImportItem());
}

TKvorItem *ChildAt(TKvorItem *Item, int K)
{
    // Null when the sub-row is not a TKvorItem, which is why the loops test the result before
    // using it.
    return dynamic_cast<TKvorItem *>(Item->GetItems(K));
}

bool Live(TKvorItem *Row)
{
    return Row && !Row->EcoFlagSet(efDELETED);
}

void EvaluateChildren(TKvorItem *Item, int FromIndex, int ToIndex, bool OnlyLive)
{
    // With OnlyLive set, a deleted sub-row is not evaluated and so gets no chance to clear its own
    // deleted flag through FollowAmounts.
    for (int k = 0; k < Item->GetCount(); ++k)
        if (TKvorItem *child = ChildAt(Item, k); child && (!OnlyLive || Live(child)))
            child->Evaluate(FromIndex, ToIndex);
}

void Put(TKvorItem *Item, int I, int J, Currency Value)
{
    // SetData takes the value first; Put reorders the arguments to row, period, kind, value.
    Item->SetData(Value, I, J);
}

// The row's visibility after an evaluation wrote Computed over the range:
// a row with nothing positive hides, one with a positive amount shows.
// Returns true when the deleted state changed.
bool FollowAmounts(TKvorItem *Item, bool AnyPositive, bool OnlyOnChange)
{
    // AnyPositive covers the evaluated range alone. A row still shown therefore stays when its
    // total over all periods is positive, so that evaluating a few empty periods does not hide it.
    const bool deleted = Item->EcoFlagSet(efDELETED);
    bool hide = !AnyPositive;
    if (!AnyPositive && !deleted && Item->GetSumValue(0, 0, Item->GetRange()) > Currency())
        hide = false;
    // With OnlyOnChange the flag is not even written when the state stays as it is; without it the
    // flag is set again each time, and the result still tells whether the state changed.
    if (OnlyOnChange && hide == deleted)
        return false;
    Item->SetEcoFlags(TEcoFlags{efDELETED}, hide);
    return hide != deleted;
}

// The rate of a part of the insurance contributions after 2010 (the
// pension fund's (6, 101)): that of its first sub-row, the fund's rate within
// the limit.
Currency SalaryTaxPartRate(TKvorItem *Item, int T)
{
    // After 1 January 2012, when there are several sub-rows, a deleted first one gives a zero
    // rate; with a single sub-row, or in earlier periods, its rate is taken even if it is deleted.
    TKvorItem *first = Item->GetCount() > 0 ? ChildAt(Item, 0) : nullptr;
    if (Item->GetDate(T) > Jan2012() && Item->GetCount() > 1 && !Live(first))
        return Currency();
    return KindOf(first, T, 2);
}

// The rate of the insurance contributions total (6, 9) after 2010: the sum
// of the rates of its sub-rows in use.
Currency SalaryTaxRate(TKvorItem *Item, int T)
{
    // Reads the stored rate of the live sub-rows, so a sub-row's rate must be written before the
    // total is formed; SalaryTaxRates keeps to that order.
    Currency c;
    for (int k = 0; k < Item->GetCount(); ++k)
        if (TKvorItem *child = ChildAt(Item, k); Live(child))
            c += KindOf(child, T, kKindStoredRate);
    return c;
}

} // namespace

bool ClosesQuarter(TKvorObject *Item, int I)
{
    // A period's date is the day after it ends, so the months 1, 4, 7 and 10 mark the ends of
    // December, March, June and September.
    const int m = MonthOfDate(Item->GetDate(I));
    return m == 1 || m == 4 || m == 7 || m == 10;
}

TEvaluateProc TaxRuleForKey(qint16 Group, qint16 Ident)
{
    // The result is an empty function when no key matches, so a caller must test it before running
    // it. The rules for amounts paid, the land tax of a plot and the property tax are not bound
    // here.
    if ((Group == 1 || Group == 2048) && Ident == 1)
        return ImportNDSEvaluate;
    if (Group == 0 && Ident == 1)
        return NDSTotalEvaluate;
    if (Group == 6) {
        switch (Ident) {
        case 9: return SalaryTaxEvaluate;
        case 101: return SalaryTaxPartEvaluate;
        case 105: return SalaryBaseTaxEvaluate;
        case 106: return ExcessBaseTaxEvaluate;
        case 107: return SalaryExtraTaxEvaluate;
        default: break;
        }
    }
    if (Group == 48 && Ident == 12)
        return SumTaxEvaluate;
    if (Group == 0 && Ident >= 200 && Ident <= 203)
        return ContributionBaseEvaluate;
    return {};
}

// ---- rules bound by key ---------------------------------------------------------------------------------

void ImportNDSEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    // Without a source the row keeps the values it has. The source's amount becomes the base and
    // its kind 8 becomes the tax.
    TKvorItem *source = ImportRow(Item);
    if (!source)
        return;
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            Put(Item, t, 1, KindOf(source, t, 0));
            Put(Item, t, 0, KindOf(source, t, 8));
        }
    });
}

void NDSTotalEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    if (Item->FlagSet(kFlagDeleted))
        return;
    // The partners' totals of customers, of suppliers of resources and of
    // suppliers of fixed assets. The VAT of the four parts of a total's
    // turnover, which its terms settle, makes the VAT charged or deducted.
    const auto partners = [&](qint16 Group, qint16 Ident) {
        // A partner total that is not found counts as zero in vatOf, so the rule also works for a
        // plan without one of the three totals.
        return dynamic_cast<TKvorItem *>(Item->SearchObject(kPartnersFamilyNo, Group, Ident));
    };
    TKvorItem *sales = partners(12000, 1);
    TKvorItem *purchases[] = {partners(18000, 2), partners(24000, 3)};
    const auto vatOf = [](TKvorItem *Total, int T) {
        Currency v;
        if (Total)
            for (int kind = kKindVATOfFirstPart; kind < kKindVATOfFirstPart + 4; ++kind)
                v += KindOf(Total, T, kind);
        return v;
    };
    // The VAT charged on the other sales (rent, materials and fixed assets
    // sold), which no partner settles: the row of the VAT total that takes
    // the VAT base from sales.
    TKvorItem *otherSales = nullptr;
    for (int k = 0; k < Item->GetCount(); ++k)
        if (TKvorItem *row = ChildAt(Item, k);
            row && row->GetGroupNo() == kOtherSalesVATGroup && row->GetIdentNo() == kOtherSalesVATIdent)
            otherSales = row;
    // The VAT paid to the lessors with the leasing payments, a VAT on
    // purchases that the plan deducts as it pays it.
    auto *leasing = dynamic_cast<TKvorItem *>(Item->SearchObject(kLeasingFamilyNo, 0, 1));
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= std::min(ToIndex, Item->GetRange()); ++t) {
            // The amount is not cut off at zero: when deductions exceed the VAT charged it goes
            // negative. With 300 on sales, 120 and 50 on purchases, 20 on other sales and 10 for
            // leasing, 300 - 170 + 20 - 10 gives 140.
            Currency owed = vatOf(sales, t);
            for (TKvorItem *total : purchases)
                owed -= vatOf(total, t);
            if (otherSales)
                owed += otherSales->GetSValue(t);
            if (leasing)
                owed -= KindOf(leasing, t, kLeasingRootVATToRecover);
            Put(Item, t, 0, owed);
        }
    });
}

void SalaryTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    const int from = std::max(FromIndex, 1);
    TKvorItem *source = ImportRow(Item);
    Require(source != nullptr, "TaxRules.SalaryTaxEvaluate");
    // The order matters: the source and the fund bases are brought up to date first, then the
    // sub-rows that use them, and the total is summed last. Evaluating the sub-rows earlier would
    // leave them with the previous bases.
    source->Evaluate(from, ToIndex);
    // The bases of the funds, which the contribution rows below take as theirs.
    for (qint16 ident : {201, 202, 203})
        if (auto *base = dynamic_cast<TKvorItem *>(Item->SearchObject(23, 0, ident)))
            base->Evaluate(from, ToIndex);
    EvaluateChildren(Item, from, ToIndex, true);
    Item->RunInUpdate([&] {
        for (int t = from; t <= ToIndex; ++t) {
            // Up to the period that closes on 1 January 2010 the tax is one rate on one base; the
            // sub-rows count only in later periods.
            if (Item->GetDate(t) <= Jan2010()) {
                const Currency n = KindOf(source, t, 0);
                Put(Item, t, 1, n);
                Put(Item, t, 0, AdValorem(n, KindOf(Item, t, kKindStoredRate)));
                continue;
            }
            Currency s;
            TKvorItem *last = nullptr;
            for (int k = 0; k < Item->GetCount(); ++k)
                if (TKvorItem *child = ChildAt(Item, k); Live(child)) {
                    s += KindOf(child, t, 0);
                    last = child;
                }
            const Currency c = SalaryTaxRate(Item, t);
            TKvorItem *first = Item->GetCount() > 0 ? ChildAt(Item, 0) : nullptr;
            Put(Item, t, 0, s);
            // The funds' bases are not added up: the total shows the base of its first sub-row, or
            // zero when that one is deleted.
            Put(Item, t, 1, Live(first) ? KindOf(first, t, 1) : Currency());
            Put(Item, t, 2, c);
            // With a zero total rate the division below is impossible, and without a live sub-row
            // there is no local part; the shares then stay as they were.
            if (c.IsZero() || !last)
                continue;
            // The last live sub-row's portion of the total rate goes to the local share and the
            // remainder to the federal one, so the three shares always make exactly 100 %. For
            // rates of 22, 2.9 and 5.1 %, 5.1 / 30 gives 170000 local and 830000 federal.
            const qint64 local = std::llround(KindOf(last, t, kKindStoredRate).ToLongDouble() / c.ToLongDouble() *
                                              static_cast<long double>(kWholeShare));
            // The row is a tax row (its key bound this rule): its shares are data kinds.
            Item->SetData(Currency::FromRaw(kWholeShare - local), t, kKindFederal);
            Item->SetData(Currency(), t, kKindRegional);
            Item->SetData(Currency::FromRaw(local), t, kKindLocal);
        }
    });
}

void SalaryTaxPartEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    const int from = std::max(FromIndex, 1);
    Require(ImportRow(Item) != nullptr, "TaxRules.SalaryTaxPartEvaluate");
    // Deleted sub-rows are evaluated too, because a rule such as ExcessBaseTaxEvaluate shows its
    // row again once an amount appears.
    EvaluateChildren(Item, from, ToIndex, false);
    TKvorItem *first = Item->GetCount() > 0 ? ChildAt(Item, 0) : nullptr;
    Item->RunInUpdate([&] {
        for (int t = from; t <= ToIndex; ++t) {
            if (Item->GetDate(t) <= Jan2010())
                continue;
            // Later periods with several sub-rows add up the live amounts. As each sub-row has its
            // own base, the part's base is stored as zero and its rate is that of the first
            // sub-row.
            if (Item->GetDate(t) > Jan2012() && Item->GetCount() > 1) {
                Currency s;
                for (int k = 0; k < Item->GetCount(); ++k)
                    if (TKvorItem *child = ChildAt(Item, k); Live(child))
                        s += KindOf(child, t, 0);
                Put(Item, t, 0, s);
                Put(Item, t, 1, Currency());
                Put(Item, t, 2, SalaryTaxPartRate(Item, t));
            } else {
                // In the other periods the part mirrors its first sub-row: amount, base and rate
                // are copied together.
                for (int j = 0; j < 3; ++j)
                    Put(Item, t, j, KindOf(first, t, j));
            }
        }
    });
}

void SalaryBaseTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TKvorItem *source = ImportRow(Item);
    Require(source != nullptr, "TaxRules.SalaryBaseTaxEvaluate");
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            // Unlike the total in SalaryTaxEvaluate, this row applies its own stored rate to the
            // source's amount in every period, whatever its date.
            const Currency n = KindOf(source, t, 0);
            Put(Item, t, 1, n);
            Put(Item, t, 0, AdValorem(n, KindOf(Item, t, kKindStoredRate)));
        }
    });
}

void ExcessBaseTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TKvorItem *source = ImportRow(Item);
    Require(source != nullptr, "TaxRules.ExcessBaseTaxEvaluate");
    bool anyPositive = false;
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            Currency s;
            const Currency c = KindOf(Item, t, kKindStoredRate);
            // In a period up to 1 January 2012, or with a zero rate, the amount is reset to zero
            // while the base keeps its former value.
            if (Item->GetDate(t) > Jan2012() && !c.IsZero()) {
                const Currency n = KindOf(source, t, 57);
                Put(Item, t, 1, n);
                if (!n.IsZero())
                    s = AdValorem(n, c);
            }
            Put(Item, t, 0, s);
            anyPositive = anyPositive || s > Currency();
        }
    });
    // Runs after the update block, once the new amounts are stored, because FollowAmounts may sum
    // the whole row to decide whether it stays visible.
    FollowAmounts(Item, anyPositive, false);
}

void SalaryExtraTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TKvorItem *source = ImportRow(Item);
    Require(source != nullptr, "TaxRules.SalaryExtraTaxEvaluate");
    bool anyPositive = false;
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            // Periods dated up to 1 January 2013 keep the amount already stored, and that amount
            // still counts when the row's visibility is decided.
            if (Item->GetDate(t) > Jan2013())
                Put(Item, t, 0, KindOf(source, t, 58));
            anyPositive = anyPositive || KindOf(Item, t, 0) > Currency();
        }
    });
    // The message goes out only when the row appeared or disappeared; FollowAmounts returns false
    // when nothing changed, so a plain recalculation does not refresh the other views.
    if (FollowAmounts(Item, anyPositive, true))
        source->SendMessage(-1, VmUpdateOtherViews, 0, 0);
}

void SumTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    // Neither this call nor the sums below test for deleted sub-rows, unlike the rules of the
    // insurance contributions.
    EvaluateChildren(Item, FromIndex, ToIndex, false);
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            Currency s, n;
            for (int k = 0; k < Item->GetCount(); ++k)
                if (TKvorItem *child = ChildAt(Item, k)) {
                    s += KindOf(child, t, 0);
                    n += KindOf(child, t, 1);
                }
            Put(Item, t, 0, s);
            Put(Item, t, 1, n);
        }
    });
}

void ContributionBaseEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    // The base of each fund as the labour rows compute it: within the limit
    // for the contributions as a whole and the pension fund, and the bases of
    // the social and the medical insurance. The base is the row's amount, the
    // figure the contribution rows take as theirs.
    TKvorItem *source = Item->EcoFlagSet(efDELETED) ? nullptr : ImportRow(Item);
    // A deleted row, or one without a source, keeps the bases it last held.
    if (!source)
        return;
    // Selects which figure of the source is read; 52 serves any ident other than 201 to 203, such
    // as 200, the row that InitSalaryTaxesRates makes the source of the contributions total.
    int kind = 52;
    switch (Item->GetIdentNo()) {
    case 201: kind = 49; break;
    case 202: kind = 53; break;
    case 203: kind = 54; break;
    default: break;
    }
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            // A negative base would give negative contributions, so it is raised to zero. The same
            // figure goes to base and amount, since the dependent rows read the amount.
            const Currency base = std::max(KindOf(source, t, kind), Currency());
            Put(Item, t, 1, base);
            Put(Item, t, 0, base);
        }
    });
}

// ---- amounts paid ----------------------------------------------------------------------------------------

void NDSPaidEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TPeriodTable table;
    if (Item->FlagSet(kFlagDeleted) || !PeriodTableOf(Item, table))
        return;
    const int range = Item->GetRange();
    // In yearly and quarterly variants part or all of the VAT of period ToIndex is paid in the
    // following period, so that one is recomputed too while it lies within the range.
    const int to = ToIndex < range ? ToIndex + 1 : ToIndex;
    const auto s = [&](int k) { return Item->GetSValue(k); };
    Item->RunInUpdate([&] {
        for (int i = std::max(FromIndex, 1); i <= to; ++i) {
            Currency paid;
            if (Item->GetTimeType() == ttMONTH) {
                // The months of the current quarter that have passed when period i begins. For
                // May, h = (5 - 1) % 3 = 1, so last is March and the sum below starts at i - 4,
                // January. The payments of a quarter thus settle the quarter before it.
                const int h = (MonthOfDate(Item->GetDate(i - 1)) - 1) % 3;
                const int last = i - h - 1;
                if (i >= 2 && last >= 1) {
                    Currency quarter;
                    for (int k = std::max(i - h - 3, 1); k <= last; ++k)
                        quarter += s(k);
                    // A third in whole money units in the first two months, the rest in the third.
                    const Currency third = Currency::FromInt(qint64(std::trunc(quarter.ToLongDouble() / 3)));
                    // The third payment takes what rounding left over, so the three always make
                    // the full quarter: 100 is paid as 33, 33 and 34. Truncation is toward zero,
                    // so a negative quarter splits the same way.
                    paid = h < 2 ? third : quarter - third - third;
                }
            } else {
                // With 400 in the first year and 800 in the second, the second year pays 800 x
                // 0.75 + 400 x 0.25 = 700.
                paid = TaxTimes(s(i), table.OwnVAT);
                if (i >= 2)
                    paid += TaxTimes(s(i - 1), table.PrevVAT);
            }
            Put(Item, i, kKindPaid, paid);
        }
    });
}

void DelayedPaidEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TPeriodTable table;
    if (!PeriodTableOf(Item, table))
        return;
    // A monthly accrual is paid half one month and half two months later, so a change in period
    // ToIndex reaches two periods further.
    const int to = std::min(ToIndex + 2, Item->GetRange());
    const bool monthly = Item->GetTimeType() == ttMONTH;
    // The monthly accrual of period K; the first period of an enterprise that
    // begins work inside it counts only its months of work.
    const auto accrual = [&](int K, int Mode) -> long double {
        const long double s = Item->GetSValue(K).ToLongDouble();
        if (monthly || s == 0)
            return s;
        if (K == 1 && Item->GetIsBeginningWork()) {
            // The month that closes the first period, with January counted as 13 so that
            // subtracting the starting month gives the months worked. A quarter dated 1 April with
            // work begun in February gives 4 - 2 = 2.
            int m = Item->GetTimeType() == ttYEAR ? 13 : MonthOfDate(Item->GetDate(K));
            if (m == 1)
                m = 13;
            const int d = m - MonthOfDate(Item->GetBeginningWorkDate());
            // Mode 0 is the share paid in the period itself, Mode 1 the one paid in the next.
            // After a single month of work nothing is due yet, and 2/3 of the amount times the
            // quarter's or year's factor 1.5 settles it whole in the next period.
            if (d == 1)
                return Mode == 1 ? s * 2 / 3 : 0;
            // Scaled so that the factors of the period table still pay out the full amount. For a
            // quarter with d = 2, Mode 0 gives s / 6, times 1.5 is s / 4; Mode 1 gives s / 2,
            // times 1.5 is 3s / 4; together they make s.
            if (d != 0)
                return Mode == 1 ? s / d : s * (2 * d - 3) / (2 * table.Months - 3) / d;
        }
        return s / table.Months;
    };
    Item->RunInUpdate([&] {
        for (int i = std::max(FromIndex, 1); i <= to; ++i) {
            long double paid = 0;
            // Negative accruals are left out here and in the two steps below, so they neither
            // cause a payment nor reduce one.
            if (const long double a = accrual(i, 0); a > 0)
                paid += a * table.DelayOwn;
            if (i >= 2)
                if (const long double a = accrual(i - 1, 1); a > 0)
                    paid += a * table.DelayPrev;
            if (monthly && i >= 3)
                if (const long double a = Item->GetSValue(i - 2).ToLongDouble(); a > 0)
                    paid += a * table.DelayTwoBack;
            Put(Item, i, kKindPaid, Currency::FromLongDouble(paid));
        }
    });
}

// ---- land tax of one plot --------------------------------------------------------------------------------

void OneLandTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TPeriodTable table;
    if (!PeriodTableOf(Item, table))
        return;
    const bool yearly = Item->GetTimeType() == ttYEAR;
    const bool monthly = Item->GetTimeType() == ttMONTH;
    const bool plotAtStart = Item->GetGroupNo() == 8192;
    const int p = table.PerYear;
    const auto n = [&](int k) { return KindOf(Item, k, 1).ToLongDouble(); };
    const auto fraction = [&](int k) { return KindOf(Item, k, kKindRateFraction).ToLongDouble(); };
    Item->RunInUpdate([&] {
        for (int i = std::max(FromIndex, 1); i <= ToIndex; ++i) {
            long double s = 0;
            const int month = MonthOfDate(Item->GetDate(i));
            if (yearly) {
                // A year has no advances, so its tax is the base times the rate fraction.
                s = n(i) * fraction(i);
            } else if (month == 4 || month == 7 || month == 10) {
                long double base = 0;
                if (monthly) {
                    // Adds the bases of the quarter's three months, which with division by 12
                    // gives a quarter of the annual tax: 3 x 1200 x 0.01 / 12 = 3.
                    for (int k = std::max(i - 2, 1); k <= i; ++k)
                        base += n(k);
                    // When the plan starts inside the quarter, a plot of group 8192 is charged for
                    // the months before the plan as well, at the base of period 1. For i = 1 that
                    // adds 2 x N(1) and makes up three months.
                    if (plotAtStart && i <= 2)
                        base += (3 - i) * n(1);
                } else {
                    base = n(i);
                }
                s = base * fraction(i) / p;
            } else if (month == 1) {
                long double base = 0;
                // The last PerYear periods make up the year; a plan that began during it starts
                // the sum at period 1.
                const int first = std::max(i - p + 1, 1);
                for (int k = first; k <= i; ++k)
                    base += n(k);
                // Completes the first quarter of a plan shorter than a year in the same way: with
                // i = 4, two more months at the base of period 1 make six, which is two whole
                // quarters.
                if (monthly && plotAtStart && i < 12 && i % 3 != 0)
                    base += (3 - i % 3) * n(1);
                s = base * fraction(i) / p;
                // The closing period of the year is charged the year's tax less what the earlier
                // periods already hold, and never less than zero. A year's tax of 12 after three
                // advances of 3 leaves 3. The earlier amounts must therefore be final before this
                // one.
                if (i >= 2) {
                    long double before = 0;
                    for (int k = first; k < i; ++k)
                        before += Item->GetSValue(k).ToLongDouble();
                    s = before >= s ? 0 : s - before;
                }
            }
            Put(Item, i, 0, Currency::FromLongDouble(s));
        }
    });
    // The mark is cleared only when the evaluation has reached the last period; after a shorter
    // run later periods may still be out of date.
    if (ToIndex == Item->GetRange())
        Item->SetModified(false);
}

// ---- rules of the section's own rows -----------------------------------------------------------------------

void SumRealizeEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 0); t <= ToIndex; ++t) {
            Currency sum;
            int kind = 0;
            for (int k = 0; k < Item->GetCount(); ++k) {
                TKvorItem *member = ChildAt(Item, k);
                if (!member)
                    continue;
                switch (member->GetFamilyNo()) {
                case 21: kind = 9; break;
                case 22: kind = 0; break;
                case 25: kind = 5; break;
                default: break;
                }
                // Negative amounts are skipped, so a loss in one member does not reduce the sum of
                // the others.
                if (const Currency v = KindOf(member, t, kind); v > Currency())
                    sum += v;
            }
            Item->SetSValue(t, sum);
        }
    });
}

void CostTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    for (int k = 0; k < Item->GetCount(); ++k) {
        TKvorItem *member = ChildAt(Item, k);
        // These members are not evaluated from here, yet the sum below still includes the amounts
        // they already hold.
        if (!member || member->GetFamilyNo() != 23 || member->GetIdentNo() == 12 ||
            (member->GetGroupNo() == 48 && member->GetIdentNo() == 9))
            continue;
        member->Evaluate(FromIndex, ToIndex);
    }
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 0); t <= ToIndex; ++t) {
            Currency sum;
            for (int k = 0; k < Item->GetCount(); ++k)
                if (const Currency v = KindOf(ChildAt(Item, k), t, 0); v > Currency())
                    sum += v;
            Item->SetSValue(t, sum);
        }
    });
}

namespace {

// The fixed-assets line of the plan balance; null in a variant that keeps
// no balance, whose property tax then has no base.
TKvorItem *BalanceAccount(TKvorObject *Item)
{
    return dynamic_cast<TKvorItem *>(Item->SearchObject(104, 0, 1220));
}

} // namespace

void PropertyTaxBaseEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TPeriodTable table;
    if (!PeriodTableOf(Item, table))
        return;
    TKvorItem *account = BalanceAccount(Item);
    if (!account)
        return;
    const auto value = [&](int k, int j) { return KindOf(account, k, j).ToLongDouble(); };
    const int c = table.Months;
    Item->RunInUpdate([&] {
        for (int i = std::max(FromIndex, 0); i <= ToIndex; ++i) {
            long double b = 0;
            const int month = MonthOfDate(Item->GetDate(i));
            if (Item->GetTimeType() == ttYEAR) {
                // The mean of the values at the start and end of the year; period 0 has no earlier
                // value and stays at zero.
                if (i > 0)
                    b = (value(i, 0) + value(i - 1, 0)) / 2;
            } else if (i > 0 && (month == 1 || month == 4 || month == 7 || month == 10)) {
                int y = 0, m = 0, d = 0;
                DecodeDate(Item->GetDate(i), y, m, d);
                const TDateTime yearStart = EncodeDate(month == 1 ? y - 1 : y, 1, 1);
                int k0 = Item->IndexOfDate(yearStart);
                // The year began before the plan. Period 0 then supplies the sum of the earlier
                // points, so its value must have been computed before this one.
                if (k0 < 0) {
                    k0 = 0;
                    b = Item->GetSValue(0).ToLongDouble();
                }
                for (int k = k0; k <= i; ++k)
                    b += value(k, 0);
                // The number of intervals since the start of the year; the mean has one point
                // more. For a quarterly period dated 1 July n = (7 - 1) / 3 = 2, so the values of
                // 1 January, 1 April and 1 July are divided by 3.
                const int n = month == 1 ? table.PerYear : (month - 1) / c;
                b /= n + 1;
            } else if (i == 0) {
                // The whole periods between the start of the year and the start of the plan. Zero
                // means the plan begins with the year and nothing has to be made up.
                const int g = (MonthOfDate(Item->GetDate(0)) - 1) / c;
                if (g > 0) {
                    const long double e = value(0, 0), s = value(0, 1);
                    // Stores a sum, not a mean: the points before the plan, interpolated between
                    // the two values kept for period 0. With s = 100, e = 400 and g = 3 it is 100
                    // + 200 + 300 = 600; the point 400 is left out because the loop over later
                    // periods adds it as period 0.
                    b = s;
                    for (int j = 1; j <= g - 1; ++j)
                        b += s + Currency::FromLongDouble(j * (e - s) / g).ToLongDouble();
                }
            }
            Item->SetSValue(i, Currency::FromLongDouble(b));
        }
    });
}

Currency GetSumPaidTax(TKvorObject *Item, int N)
{
    TKvorItem *account = N > 0 ? BalanceAccount(Item) : nullptr;
    // Without a balance line, or with no period before the plan, there is nothing to estimate, and
    // this also keeps N = 0 out of the division below.
    if (!account)
        return Currency();
    const long double s = KindOf(account, 0, 1).ToLongDouble();
    const long double e = KindOf(account, 0, 0).ToLongDouble();
    const long double step = (e - s) / N;
    const bool monthly = Item->GetTimeType() == ttMONTH;
    long double x = s, result = 0;
    for (int j = 1; j <= N; ++j) {
        // x is the running sum of the interpolated points, so x / (j + 1) is the mean from the
        // start of the year to point j. With s = 100, e = 400 and N = 3 the means are 150, 200 and
        // 250, and the result is 600.
        x = x + s + j * step;
        if (!monthly || j % 3 == 0)
            result += x / (j + 1);
    }
    return Currency::FromLongDouble(result);
}

void PropertyTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    TPeriodTable table;
    if (Item->EcoFlagSet(efDELETED) || Item->GetAgroWithECXN() || !PeriodTableOf(Item, table))
        return;
    TKvorItem *account = BalanceAccount(Item);
    if (!account)
        return;
    // The balance line is evaluated before the base, which averages its values, and the base
    // before the tax. Another order would compute the tax from old figures.
    if (ToIndex != 0)
        account->Evaluate(FromIndex, ToIndex);
    // Period 0 holds the points and advances from before the plan, on which later periods build,
    // so a run from the first period includes it.
    const int from = FromIndex == 1 ? 0 : FromIndex;
    TKvorItem *base = ImportRow(Item);
    if (!base)
        return;
    base->Evaluate(from, ToIndex);
    const bool yearly = Item->GetTimeType() == ttYEAR;
    Item->RunInUpdate([&] {
        for (int i = from; i <= ToIndex; ++i) {
            Currency s;
            if (i > 0) {
                const Currency n = std::max(base->GetSValue(i), Currency());
                Put(Item, i, 1, n);
                const Currency c = KindOf(Item, i, kKindStoredRate);
                if (!n.IsZero() && !c.IsZero()) {
                    s = AdValorem(n, c);
                    if (!yearly) {
                        if (MonthOfDate(Item->GetDate(i)) == 1) {
                            // The annual settlement: the year's tax less the advances paid in it.
                            int y = 0, m = 0, d = 0;
                            DecodeDate(Item->GetDate(i), y, m, d);
                            // Index 0 is used when the first advance date lies before the plan.
                            // Its amount is the estimate of the advances paid earlier that year,
                            // so they are deducted as well.
                            const int first = std::max(Item->IndexOfDate(EncodeDate(y - 1, table.AdvanceMonth, 1)), 0);
                            Currency advances;
                            for (int k = first; k < i; ++k)
                                advances += Item->GetSValue(k);
                            // With a year's tax of 8800 and three advances of 2200, the settlement
                            // is 2200; advances above the year's tax give zero, not a refund.
                            s = std::max(s - advances, Currency());
                        } else {
                            // An advance is a quarter of the annual tax on the mean value so far.
                            // Months that do not close a quarter have a zero base and never get
                            // here.
                            s = Currency::FromLongDouble(s.ToLongDouble() / 4);
                        }
                    }
                }
            } else if (const int month = MonthOfDate(Item->GetDate(0)); month != 1) {
                // A plan that starts after January estimates the advances already due from the
                // interpolated balance, at the rate of period 1, as period 0 has none of its own
                // here.
                const Currency paid = GetSumPaidTax(Item, month / table.Months);
                if (!paid.IsZero())
                    s = Currency::FromLongDouble(paid.ToLongDouble() * KindOf(Item, 1, kKindStoredRate).ToLongDouble() /
                                                 100000.0L / table.PerYear);
            }
            Put(Item, i, 0, s);
        }
    });
}

void ECXNCostEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *costs = dynamic_cast<TKvorItem *>(Item->SearchObject(21, 2, 91));
    auto *tax = dynamic_cast<TKvorItem *>(Item->SearchObject(23, 6, 1));
    Require(costs && tax, "TaxRules.DoEvaluate");
    auto *leasing = dynamic_cast<TKvorItem *>(Item->SearchObject(kLeasingFamilyNo, 0, 1));
    Item->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            // The tax is evaluated one period at a time, so when period t + 1 is worked out this
            // row already holds its amount for t; one call over the whole range would lose that
            // order.
            tax->Evaluate(t, t);
            Currency s = KindOf(costs, t, 71) + tax->GetSValue(t);
            if (leasing)
                s += KindOf(leasing, t, kLeasingRootVAT);
            Item->SetSValue(t, s);
        }
    });
}

void InitSalaryTaxesRates(TKvorHostObject *Taxes, int FromIndex, int ToIndex)
{
    auto *family = dynamic_cast<TFamily *>(Taxes);
    TKvorItem *total = family ? family->FindItemWord(6, 9) : nullptr;
    Require(total != nullptr, "TTaxFamily.InitSalaryTaxesRates");
    // Makes row (0, 200) of family 23 the source of the total, the row whose amount
    // ContributionBaseEvaluate fills; SalaryTaxEvaluate requires such a source.
    total->SetImportFamily(23);
    total->SetImportGroupNo(0);
    total->SetImportIdentNo(200);
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        if (total->GetDate(t) <= Jan2010())
            continue;
        Currency sum;
        for (int k = 0; k < total->GetCount(); ++k) {
            TKvorItem *child = ChildAt(total, k);
            if (!Live(child))
                continue;
            Currency rate = KindOf(child, t, kKindStoredRate);
            // A part without a rate of its own takes that of its single sub-row and stores it.
            // With several sub-rows no choice is made and the part adds zero to the total.
            if (rate.IsZero() && child->GetCount() == 1) {
                rate = KindOf(ChildAt(child, 0), t, kKindStoredRate);
                child->SetData(rate, t, 2);
            }
            sum += rate;
        }
        total->SetData(sum, t, 2);
    }
}

void SalaryTaxRates(TKvorItem *Total, int FromIndex, int ToIndex)
{
    Total->RunInUpdate([&] {
        for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
            if (Total->GetDate(t) <= Jan2010())
                continue;
            for (int k = 0; k < Total->GetCount(); ++k)
                if (TKvorItem *part = ChildAt(Total, k); part && part->GetGroupNo() == 6 && part->GetIdentNo() == 101)
                    part->RunInUpdate([&] { Put(part, t, 2, SalaryTaxPartRate(part, t)); });
            Put(Total, t, 2, SalaryTaxRate(Total, t));
        }
    });
}
