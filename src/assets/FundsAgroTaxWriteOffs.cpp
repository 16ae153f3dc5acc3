// The write-off of the acquisition costs of fixed assets and intangibles for
// the unified agricultural tax (ECXN), by held and by acquired rows.

#include "assets/FundsItems.h"

#include "assets/DepreciationItems.h"

#include "assets/AssetValues.h"
#include "assets/FundsRowMath.h"
#include "assets/InvestItems.h"
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/MessageService.h"
#include "core/StreamFormat.h"
#include "core/PrivateMessages.h"
#include "core/StringResources.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "statements/PeriodLists.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::Require;

namespace {

const bool kFundsWriteOffTexts = RegisterStringResources({
    {11131, u"В %s сумма списания расходов по объекту \"%s\" для расчета ЕСХН превысила стоимость этого объекта на начало планирования (см. \"Учет расходов по ОС и НА\", \"Основные средства на начало планирования\")."_s},
    {10901, u"В %s расходы по приобретению объекта \"%s\", учитываемые для целей налогообложения ЕСХН, привысили затраты на приобретение данного объекта основных средств (см. \"Учет расходов по ОС и НА\", \"Планирование приобретения основных средств и НА\")."_s},
    {10911, u"В %s расходы по приобретению нема \"%s\", учитываемые для целей налогообложения ЕСХН, привысили затраты на приобретение данного вида нематериальных активов (см. \"Учет расходов по ОС и НА\", \"Планирование приобретения основных средств и НА\")."_s},
});

} // namespace

// ---- ECXN write-off -------------------------------------------------------------------------------

int TOldFundsItem::LifeForECXN(int Fallback)
{
    // An entered life wins. Otherwise the life follows from the rate of period 1: with one month
    // per period and a rate of 2 percent it is 1 * 100 / 2 = 50 months, cut to a whole number. The
    // fallback serves a row that has neither.
    if (FPeriodOfUsed > 0)
        return FPeriodOfUsed;
    const int mpp = MonthsPerPeriod();
    const Currency rate = GetRange() >= 1 ? GetRateValue(1) : Currency();
    if (mpp > 0 && rate > Currency())
        return int(static_cast<long double>(mpp) * 100 / rate.ToLongDouble());
    return Fallback;
}

// CalcCostsToECXN files error 11131 under the same shifted key, group plus one, so the two places
// have to change together or old messages stay.
void TOldFundsItem::ClearECXNErrors(int FromIndex, int ToIndex)
{
    // Filed under the next group so that the row's ordinary problems are cleared apart.
    if (auto *family = dynamic_cast<TFamily *>(FOwner))
        family->ClearErrorsIn(GetGroupNo() + 1, GetIdentNo(), FromIndex, ToIndex);
}

// The base is the residual value at the start of planning, reduced in proportion to the original
// cost sold up to and including period I. With a residual of 600, an original cost of 1000 and 250
// sold, it is 600 * 750 / 1000 = 450.
Currency TOldFundsItem::GetECXNBaseValue(int I)
{
    // A row other than land has no base in a period without a depreciation rate; CalcCostsToECXN
    // then clears that period's write-off.
    if (!IsLand() && GetRateValue(I).IsZero())
        return Currency();
    const Currency residual = RestCostValue(0);
    if (!FOptions.Contains(pioForSale))
        return residual;
    Currency sold;
    for (int k = 1; k <= I; ++k)
        sold += GetCostSaleValue(k);
    if (sold.IsZero())
        return residual;
    const Currency held = GetOrginalCostValue(0);
    // Once all of the original cost is sold nothing is left to write off. The test also keeps a
    // zero original cost from becoming the divisor below.
    if (sold >= held)
        return Currency();
    return funds::MulDiv(residual, (held - sold).ToLongDouble(), held.ToLongDouble());
}

Currency TOldFundsItem::GetECXNRestoreValue(int I)
{
    if (!FOptions.Contains(pioForSale) || GetCostSaleValue(I).IsZero() || I <= 1 || !FECXNFromBegOfVar)
        return Currency();
    const int mpp = MonthsPerPeriod();
    if (mpp == 0)
        return Currency();
    // The holding term is 36 months for a life of up to 180 months and 120 months above that,
    // turned into periods. With three months per period the short term is 12 periods, and a sale
    // in period 13 restores nothing.
    const int n = (LifeForECXN(36) < 181 ? 36 : 120) / mpp;
    Currency written, depreciation;
    for (int k = 1; k < I; ++k) {
        written += GetECXNCostValue(k);
        depreciation += GetDepreciationValue(k);
    }
    if (n < I || written.IsZero())
        return Currency();
    return written - depreciation;
}

void TOldFundsItem::CalcCostsToECXN(int FromIndex, int ToIndex)
{
    // With kFundsAutoECXN set, the inherited step has already filled the amounts through
    // AutoCalcCostsToECXN, so the handling of typed amounts below is left out.
    TFundsItem::CalcCostsToECXN(FromIndex, ToIndex);
    if (FlagSet(kFundsAutoECXN))
        return;
    const int range = GetRange();
    FromIndex = std::max(FromIndex, 1);
    ClearECXNErrors(FromIndex, range);
    // The check compares a running total with the opening residual value, so the amounts before
    // FromIndex are added first and the loop goes on to the end of the range whatever ToIndex
    // says.
    Currency total;
    for (int i = 1; i < FromIndex; ++i)
        total += GetECXNCostValue(i);
    const Currency residual = RestCostValue(0);
    bool checking = true;
    for (int i = FromIndex; i <= range; ++i) {
        const Currency base = GetECXNBaseValue(i);
        if (base.IsZero()) {
            SetECXNRateValue(i, Currency());
            SetECXNCostValue(i, Currency());
        } else if (IsLand()) {
            // For land the percent leads and the amount follows from it. For other rows the amount
            // stays as it is and the percent is worked out: 120 written off against a base of 600
            // gives 20.
            SetECXNCostValue(i, funds::PartOf(base, GetECXNRateValue(i)));
        } else {
            const Currency written = GetECXNCostValue(i);
            SetECXNRateValue(i, FECXNFromBegOfVar && !written.IsZero() ? funds::Percent(written, base) : Currency());
        }
        const Currency written = GetECXNCostValue(i);
        if (written.IsZero() || !checking)
            continue;
        // With a residual of 1000 and write-offs of 600, 300 and 200 the totals are 600, 900 and
        // 1100, so the third period is reported. After that only the checking stops; the loop
        // still brings the later percents and amounts up to date.
        total += written;
        if (residual < total) {
            AddErrorDescription(11131, i, qint16(GetGroupNo() + 1), GetIdentNo(), {PeriodTitle(i), GetName()});
            checking = false;
        }
    }
}

// Spreads the write-off by length of life, posting at period dates that fall in January or July.
// Up to 36 months takes one year, up to 180 months three years at 50, 30 and 20 percent, and
// longer lives ten years at 10 percent each. A row without a life or rate gets life 0 and so falls
// into the first class.
void TOldFundsItem::AutoCalcCostsToECXN()
{
    const int range = GetRange();
    ClearECXNErrors(1, range);
    if (IsLand())
        return;
    const int life = LifeForECXN(0);
    const int mpp = MonthsPerPeriod();
    const int startMonth = MonthOfDate(GetDate(0));
    // Without a usable period length or start date no schedule can be built, so amounts and
    // percents of an earlier run are cleared.
    if (mpp == 0 || startMonth < 1 || startMonth > 12) {
        for (int i = 1; i <= range; ++i) {
            SetECXNCostValue(i, Currency());
            SetECXNRateValue(i, Currency());
        }
        return;
    }
    // Payments twice a year halve the yearly share.
    const bool byYears = GetTimeType() == ttYEAR;
    const auto share = [&](int Whole) { return Currency::FromInt(Whole) / (byYears ? 1.0 : 2.0); };
    int years = life <= 36 ? 1 : life <= 180 ? 3 : 10;
    const bool threeYears = years == 3;
    Currency part = share(life <= 36 ? 100 : life <= 180 ? 50 : 10);
    for (int i = 1; i <= range; ++i) {
        Currency written, percent;
        // Once the years are used up the month reads as 0, so the remaining periods get zero
        // amounts and percents.
        const int month = years > 0 ? MonthOfDate(GetDate(i)) : 0;
        if (month == 1 || month == 7) {
            written = funds::PartOf(GetECXNBaseValue(i), part);
            percent = part;
        }
        SetECXNCostValue(i, written);
        SetECXNRateValue(i, percent);
        // January closes a write-off year: the count drops after its posting, so a July and the
        // January after it share one percent. A half-yearly plan starting in January posts 25 and
        // 25, then 15 and 15, then 10 and 10, together 100.
        if (month == 1) {
            --years;
            if (threeYears && years == 2)
                part = share(30);
            else if (threeYears && years == 1)
                part = share(20);
        }
    }
}

// Takes the tax out of the sold cost, with the rate counted so that 2000 means 20 percent: 1200 *
// 10000 / 12000 = 1000. The cost comes back unchanged when ECXN is off or no acquisition row of
// the expected type is attached.
Currency TNewFundsItem::GetCostSaleNoVatValue(int I)
{
    const Currency cost = GetCostSaleValue(I);
    auto *invest = dynamic_cast<TNewInvestItem *>(FInvestSt);
    if (cost.IsZero() || !FECXN || !invest)
        return cost;
    return funds::MulDiv(cost, 10000, 10000 + invest->NDSRate().ToLongDouble());
}

Currency TNewFundsItem::GetECXNBaseValue(int I)
{
    if (IsLand()) {
        if (ILandDate == 0 || I < ILandDate)
            return Currency();
    } else {
        bool rated = false;
        for (int k = std::max(I, 1); k <= GetRange() && !rated; ++k)
            rated = !GetRateValue(k).IsZero();
        if (!rated)
            return Currency();
    }
    Currency base = KindOf(FInvestSt, I, 19);
    if (FOptions.Contains(pioForSale)) {
        for (int k = 1; k <= I; ++k)
            base -= GetCostSaleNoVatValue(k);
        base = std::max(base, Currency());
    }
    return base;
}

Currency TNewFundsItem::GetECXNRestoreValue(int I)
{
    if (!FOptions.Contains(pioForSale) || GetCostSaleValue(I).IsZero())
        return Currency();
    const int mpp = MonthsPerPeriod();
    if (mpp == 0)
        return Currency();
    int first = 0;
    if (FlagSet(kFundsFixedAsset)) {
        first = GetInvestIDate();
        if (first == 0 || first >= I)
            return Currency();
    } else {
        for (int k = I; k >= 1 && first == 0; --k)
            if (GetOrginalCostValue(k) > Currency())
                first = k;
        if (first == 0)
            return Currency();
    }
    const Currency cost = GetCostSaleValue(I);
    long double share = cost.ToLongDouble() / (GetOrginalCostValue(I) + cost).ToLongDouble();
    share = std::min<long double>(share, 1);
    // The holding term counts from the last write-off, not from the purchase. With the last one in
    // period 5 and a term of 12 periods, a sale in period 17 still restores and one in period 18
    // does not.
    int last = first;
    for (int k = first + 1; k <= GetRange(); ++k)
        if (GetECXNCostValue(k) > Currency())
            last = k;
    int life = FPeriodOfUsed;
    if (life <= 0) {
        const Currency rate = GetRateValue(first);
        life = rate > Currency() ? int(static_cast<long double>(mpp) * 100 / rate.ToLongDouble()) : 36;
    }
    const int n = (life < 181 ? 36 : 120) / mpp;
    Currency written, vat, depreciation;
    for (int k = first; k < I; ++k) {
        // Matrix row 9 holds the tax share that CalcECXNVat stored, so that step must have run for
        // these periods before the sum is right.
        written += GetECXNCostValue(k);
        vat += MatrixValue(k, 9);
        depreciation += GetDepreciationValue(k);
    }
    if (last + n < I || written.IsZero())
        return Currency();
    return Currency::FromLongDouble((written + vat - depreciation).ToLongDouble() * share);
}

void TNewFundsItem::CheckECXN(int FromIndex)
{
    const int range = GetRange();
    if (FlagSet(kFundsFixedAsset)) {
        const int s = GetInvestIDate();
        // A fixed asset is bought once, so its limit is the base of the period it comes into use.
        // The caller has already turned away a row where that period is 0.
        const Currency limit = GetECXNBaseValue(s);
        const int first = std::max(FromIndex, s);
        Currency total;
        if (s < first)
            for (int i = 1; i < first; ++i)
                total += GetECXNCostValue(i);
        ClearErrorsWithCode(10901, first, range);
        for (int i = first; i <= range; ++i) {
            const Currency written = GetECXNCostValue(i);
            if (written <= Currency())
                continue;
            total += written;
            if (limit < total) {
                AddError(10901, i, {PeriodTitle(i), GetName()});
                return;
            }
        }
        return;
    }
    ClearErrorsWithCode(10911, 1, range);
    Currency largest, total;
    for (int i = 1; i <= range; ++i) {
        // The limit is the largest base reached so far. Bases of 500, 800 and 0 keep it at 800, so
        // a base that ends later does not turn earlier write-offs into an error.
        largest = std::max(largest, GetECXNBaseValue(i));
        if (i >= FromIndex && GetECXNCostValue(i) > Currency())
            total += GetECXNCostValue(i);
        if (largest < total) {
            AddError(10911, i, {PeriodTitle(i), GetName()});
            return;
        }
    }
}

// Gives each period the part of the acquisition tax that matches its write-off. Tax gathered so
// far of 200 with 250 written off against a base of 1000 gives 50. The tax accumulates, so the
// loop starts at period 1 every time.
void TNewFundsItem::CalcECXNVat(int ToIndex)
{
    Currency vat;
    for (int i = 1; i <= ToIndex; ++i) {
        Currency part;
        const Currency base = GetECXNBaseValue(i);
        if (base > Currency()) {
            vat += KindOf(FInvestSt, i, 71);
            const Currency written = GetECXNCostValue(i);
            if (!vat.IsZero() && !written.IsZero())
                part = funds::MulDiv(vat, written.ToLongDouble(), base.ToLongDouble());
        }
        StoreMatrixValue(i, 9, part);
    }
}

void TNewFundsItem::CalcCostsToECXN(int FromIndex, int ToIndex)
{
    // Automatic amounts must be in place before the tax is shared out by them below. The check
    // after this call is for typed amounts only.
    TFundsItem::CalcCostsToECXN(FromIndex, ToIndex);
    if (IsLand())
        return;
    if (FlagSet(kFundsFixedAsset) && GetInvestIDate() == 0)
        return;
    if (!FlagSet(kFundsAutoECXN))
        CheckECXN(FromIndex);
    if (GetGroupNo() != 0)
        CalcECXNVat(std::min(ToIndex, GetRange()));
}

void TNewFundsItem::AutoCalcCostsToECXN()
{
    const int range = GetRange();
    if (IsLand()) {
        if (ILandDate == 0)
            return;
        // Land is written off in seven yearly or fourteen half-yearly shares. A half-yearly share
        // is 100 / 14, about 7.14 percent, and when left reaches zero the later periods get
        // nothing.
        int left = GetTimeType() == ttYEAR ? 7 : 14;
        const Currency share = Currency::FromLongDouble(100.0L / left);
        for (int i = 1; i <= range; ++i) {
            Currency written, percent;
            const int month = MonthOfDate(GetDate(i));
            if (i >= ILandDate && left > 0 && (month == 1 || month == 7)) {
                // A first point in January takes two half-year shares at once:
                // it counts as both, so the plot is written off exactly once.
                const int points = month == 1 && left == 14 ? 2 : 1;
                percent = share * double(points);
                written = funds::PartOf(GetECXNBaseValue(i), percent);
                left -= points;
            }
            SetECXNCostValue(i, written);
            SetECXNRateValue(i, percent);
        }
        return;
    }
    if (!FlagSet(kFundsFixedAsset)) {
        Currency done;
        for (int i = 1; i <= range; ++i) {
            Currency written;
            const int month = MonthOfDate(GetDate(i));
            const Currency base = GetECXNBaseValue(i);
            if ((month == 1 || month == 7) && base > Currency()) {
                // Each January or July posts only what the base has gained since the last posting:
                // bases of 300 and then 500 give 300 and 200.
                written = base - done;
                done = base;
            }
            SetECXNCostValue(i, written);
        }
        return;
    }
    const int s = GetInvestIDate();
    if (s == 0)
        return;
    Currency due = GetECXNBaseValue(s);
    int year = 0, month = 0, day = 0;
    DecodeDate(GetDate(s), year, month, day);
    int first = s, second = s;
    // An asset whose period date is in January is written off whole at that point. From February
    // to July it goes half in July and half in the next January; from August on, whole in the next
    // January.
    if (month != 1) {
        second = IndexOfDate(EncodeDate(year + 1, 1, 1));
        first = month <= 7 ? IndexOfDate(EncodeDate(year, 7, 1)) : second;
    }
    for (int i = 1; i <= range; ++i) {
        const Currency sold = GetCostSaleNoVatValue(i);
        if (sold > Currency())
            due -= sold;
        // The sum due is not lowered by the first posting, so each posting takes half of it: 1000
        // gives 500 and 500.
        Currency now = due;
        if (!now.IsZero() && first != second)
            now = Currency::FromLongDouble(now.ToLongDouble() / 2);
        SetECXNCostValue(i, (i == first || i == second) && i > 0 ? now : Currency());
    }
}
