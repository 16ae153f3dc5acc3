/*
 * Maintains the generated rate rows of a variant and answers questions about rates from them and
 * from the currency directory. Loading replaces or moves rows that older files kept in another
 * form; `Parse` then finds or creates the rows, refills inflation and, in plans, writes the
 * constants. Changes of the periods or of the directory refill inflation without a new `Parse`.
 * `GetInfo` reads rows 1, 2 and 30 for the interest codes and the directory for the others it
 * answers itself. Row values are raw integers with four implied decimals, so the calculations
 * divide by 10000 for each such factor.
 */
#include "assets/ServiceFamily.h"

#include "assets/RateItems.h"
#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/PrivateMessages.h"
#include "core/StreamFormat.h"
#include "statements/FinInputChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The directory's entry whose rate the service family answers.
constexpr qint32 kGuideRateEntry = -10;

const QString &OilTaxRateName()
{
    static const QString name = u"Налоговая ставка при добыче нефти, руб."_s;
    return name;
}

const QString &OilPriceFactorName()
{
    static const QString name = u"Коэффициент динамики мировых цен на нефть"_s;
    return name;
}

qint64 RoundRate(double Rate)
{
    return RoundHalfEvenToInt64(static_cast<long double>(Rate) * 10000);
}

} // namespace

Currency OilTaxBaseRate(TDateTime Date)
{
    struct Step {
        TDateTime From;
        int Rate;
    };
    static constexpr Step steps[] = {{KeyDate20170101, 919}, {KeyDate20160101, 857}, {KeyDate20150101, 766},
                                     {KeyDate20140101, 493}, {KeyDate20130101, 470}, {KeyDate20120101, 446}};
    // The table runs from the newest date to the oldest and the first match wins, so its order
    // matters: a date in June 2015 passes over 2017 and 2016 and takes 766. Dates before the
    // oldest step fall through to 419.
    for (const Step &s : steps)
        if (Date >= s.From)
            return Currency::FromInt(s.Rate);
    return Currency::FromInt(419);
}

TServiceFamily::TServiceFamily(TKvorHostObject *AOwner) : TTreeFamily(AOwner)
{
    FIdentNo = kServiceFamilyNo;
    FPriority = 9;
}

qint64 TServiceFamily::RawValue(qint16 Ident, int I)
{
    TKvorItem *row = Row(Ident);
    return row ? row->GetSValue(I).Raw() : 0;
}

TRateItem *TServiceFamily::TakeOrCreate(qint16 Ident, const QString &Name)
{
    // A rate row found here is returned untouched, so the name serves a new row only.
    if (auto *row = dynamic_cast<TRateItem *>(Row(Ident)))
        return row;
    auto *row = new TRateItem(this);
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = kServiceGroupNo;
    record.ItemIdentNo = Ident;
    record.ItemName = Name;
    record.ItemOrder = GetCount();
    row->CreateParam(&record);
    return row;
}

void TServiceFamily::FillInflation()
{
    // There is no row to fill before the first `Parse`, or between loading and the `Parse` that
    // follows it.
    if (!FInflation)
        return;
    for (int p = 1; p <= GetRange(); ++p) {
        const TDateTime to = GetDate(p);
        int months = 0;
        // Each d is one more month after the start of the period, counted while it does not pass
        // the end. A quarter from 1 January to 1 April counts 1 February, 1 March and 1 April,
        // giving 1.01 cubed, or 1.030301. The bound of 1200 limits the loop for very long periods.
        for (TDateTime d = IncMonth(GetDate(p - 1), 1); d <= to && months < 1200; d = IncMonth(d, 1))
            ++months;
        // A period shorter than a month has a power of 0 and so a factor of 1, meaning no growth.
        FInflation->SetFactor(p, std::pow(1.01, months));
    }
}

void TServiceFamily::Parse()
{
    RunInUpdate([&] {
        TTreeFamily::Parse();
        // The pointer is looked up again on each call because loading clears it and replaces the
        // rows.
        FInflation = dynamic_cast<TInflationItem *>(Row(10));
        if (!FInflation) {
            FInflation = new TInflationItem(this);
            TEcoItemCreateStruct record;
            KvorInitEcoItemCreateStruct(&record);
            record.ItemGroupNo = kServiceGroupNo;
            record.ItemIdentNo = 10;
            record.ItemName = u"Инфляция"_s;
            record.ItemFlags = 32;
            record.ItemOrder = GetCount();
            FInflation->CreateParam(&record);
        }
        // Factors of periods 1 to Range are generated anew on each call, so values read from a
        // file for them are overwritten.
        FillInflation();
        if (!GetIsPlan())
            return;
        // The constants are written afresh every time: what a file holds for
        // them does not survive its reading.
        const int range = GetRange();
        // Period 0 is left alone. Writing through `SetSValue` means that a period already holding
        // the constant changes nothing.
        const auto fill = [range](TKvorItem *Row, Currency Value) {
            for (int p = 1; p <= range; ++p)
                Row->SetSValue(p, Value);
        };
        FLoansRate = TakeOrCreate(30, QString());
        // Raw 11000 is a coefficient of 1.1, the same value `GetInfo` falls back on when row 30
        // gives 0.
        fill(FLoansRate, Currency::FromRaw(11000));
        fill(TakeOrCreate(60, QString()), Currency::FromInt(711000));
        fill(TakeOrCreate(61, QString()), Currency::FromInt(670000));
        fill(TakeOrCreate(62, QString()), Currency());
        if (GetEntType() != etPRODUCTION)
            return;
        // Old files and the templates may lack the oil rows: they are made here.
        TRateItem *oilRate = TakeOrCreate(21, OilTaxRateName());
        // Only zero periods are filled, so a rate already present stays. The rate is chosen by the
        // date the period begins, which is the end date of the one before.
        for (int p = 1; p <= range; ++p)
            if (oilRate->GetSValue(p).IsZero())
                oilRate->SetSValue(p, OilTaxBaseRate(GetDate(p - 1)));
        fill(TakeOrCreate(22, OilPriceFactorName()), Currency::FromInt(1));
    });
}

void TServiceFamily::LoadFromStream(TStream &Stream)
{
    // Reading replaces every row; the next Parse takes the new ones.
    FInflation = nullptr;
    FLoansRate = nullptr;
    TTreeFamily::LoadFromStream(Stream);
    RenewOilTaxRate();
}

void TServiceFamily::LoadFromNoStream()
{
    if (GetIsPlan())
        if (auto *taxes = dynamic_cast<TFamily *>(SearchObject(kTaxFamilyNo, 0, 0)))
            for (const qint16 ident : {1, 2}) {
                auto *row = dynamic_cast<TKvorItem *>(taxes->FindItemWord(kServiceGroupNo, ident));
                // A row this family already has wins, and the one in the tax section then stays
                // where it is.
                if (!row || Row(ident))
                    continue;
                // The row itself is moved, not copied: it leaves the old list before it changes
                // owner and joins this one, so two families do not hold it at once.
                taxes->Remove(row);
                row->SetOwner(this);
                Add(row);
            }
    RenewOilTaxRate();
}

void TServiceFamily::RenewOilTaxRate()
{
    if (StreamFormatVersion >= 30 || !GetIsPlan() || GetEntType() != etPRODUCTION)
        return;
    TKvorItem *old = Row(21);
    if (!old)
        return;
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = kServiceGroupNo;
    record.ItemIdentNo = 21;
    record.ItemName = OilTaxRateName();
    // The flags (hidden while no oil tax row uses it) stay those of the row replaced.
    record.ItemFlags = old->GetFlags();
    // Flags and order must be taken before the delete below, and the old row must be gone before
    // the new one is created under the same key.
    record.ItemOrder = old->GetOrder();
    delete old;
    (new TRateItem(this))->CreateParam(&record);
}

void TServiceFamily::LoadTailFromStream(TStream &Stream)
{
    TTreeFamily::LoadTailFromStream(Stream);
    if (StreamFormatVersion <= 0 || StreamFormatVersion >= 13 || !GetIsPlan())
        return;
    // Files before version 13 kept another row under this key: a fresh rate row replaces it.
    TKvorItem *old = Row(22);
    if (!old)
        return;
    const qint32 order = old->GetOrder();
    // The old row has to go first, since `TakeOrCreate` would hand it back if it were a rate row.
    // Its saved order then puts the new row in the same position.
    delete old;
    TRateItem *row = TakeOrCreate(22, OilPriceFactorName());
    row->SetOrder(order);
}

void TServiceFamily::ClearFirstRate()
{
    // Period 0 is cleared too, unlike in the fills of `Parse`, which begin at period 1.
    if (TKvorItem *row = Row(1))
        for (int p = 0; p <= GetRange(); ++p)
            row->SetSValue(p, Currency());
}

void TServiceFamily::ChangedTimeRange(int)
{
    if (GetIsFact())
        ClearFirstRate();
    // The factors depend on the period dates, so they are recomputed here; the constants are left
    // to `Parse`.
    FillInflation();
}

bool TServiceFamily::HandleMessage(TMessage &M)
{
    if (M.Msg != VmConvertInvestPlan)
        return TTreeFamily::HandleMessage(M);
    auto *record = reinterpret_cast<TProjectCreateStruct *>(M.LParam);
    KVOR_ASSERT(record != nullptr, "TServiceFamily: $B109 without a record");
    // Nothing is refilled when the record names the directory already in use, yet the message
    // still counts as handled and does not reach the base class.
    if (record->PrjIDGuide != GetGuideID()) {
        FillInflation();
        if (GetIsFact())
            ClearFirstRate();
    }
    return true;
}

double TServiceFamily::YearToDateAverage(int Idx)
{
    const TTimeType type = GetTimeType();
    const int ppy = PeriodsPerYear(type);
    const int mpp = ppy > 0 ? 12 / ppy : 1;
    // Dates mark the ends of periods, so the first period of a year ends in April for quarters and
    // in February for months.
    const int firstMonth = type == ttQUARTER ? 4 : 2;
    const TDateTime date = GetDate(Idx);
    // An end date in January closes the last period of the previous year.
    const int year = YearOfDate(date) - (MonthOfDate(date) == 1 ? 1 : 0);
    int fm = firstMonth;
    int s = IndexOfDate(EncodeDate(year, fm, 1));
    if (s < 0) {
        // The year began before the variant's first period.
        s = 0;
        fm = MonthOfDate(GetDate(0));
    }
    qint64 sum = 0;
    qint64 k = 1;
    for (int i = s; i <= Idx; ++i) {
        if (i == s && fm != firstMonth) {
            // The periods of the year that passed before the plan are given the rate of period 0.
            // For a quarterly plan starting on 1 July, k is (7 - 1) / 3 = 2; with raw rates 25000
            // in period 0 and 28000 in period 1, the sum for period 1 is 78000 over 3 periods, and
            // the result is 4 * 78000 / 3 / 10000 = 10.4.
            k = (fm - 1) / mpp;
            sum = k * RawValue(1, s);
        } else {
            sum += RawValue(1, i);
        }
    }
    k += Idx - s;
    // The count is 0 for period 0 of a plan that starts in January, where no period of the year
    // has run yet; the answer is then 0.
    return k != 0 ? double(ppy) * double(sum) / double(k) / 10000 : 0.0;
}

quint16 TServiceFamily::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    static const char *const kPlace = "TServiceFamily.GetInfo";
    const auto rateAt = [](TDateTime Date) {
        return RoundRate(GuideGetRateToBase(CurrencyGuide(), kGuideRateEntry, Date));
    };
    switch (Code) {
    case 291:
    case 292: {
        qint64 best = Code == 291 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        const int from = std::max(GetLookUpStartIndex() - GetLookUpStep(), 1);
        bool any = false;
        for (int i = from; i <= I; ++i) {
            // One day before the end date is the last day of the period, the day whose rate stands
            // for it.
            const qint64 v = rateAt(GetDate(i) - 1);
            best = Code == 291 ? std::max(best, v) : std::min(best, v);
            any = true;
        }
        // An empty window answers 0 instead of the extreme value the search started from.
        Dst.StoreInteger(any ? best : 0, kPlace);
        return Code;
    }
    case 293: {
        // Here the index serves as a date boundary, so it may be 0, the start of the first period,
        // while the search above begins at 1.
        const int s = std::max(GetLookUpStartIndex() - GetLookUpStep(), 0);
        Dst.StoreInteger(RoundRate(GuideGetAverageRate(CurrencyGuide(), kGuideRateEntry, GetDate(s), GetDate(I) - 1)),
                         kPlace);
        return Code;
    }
    case 2104:
        Dst.StoreInteger(rateAt(GetDate(I) - 1), kPlace);
        return Code;
    case 2100:
    case 2101:
    case 2102:
    case 2103: {
        // Both rows must exist for any of these four codes, even those that read just one of them.
        KVOR_ASSERT(Row(1) != nullptr && Row(2) != nullptr, "TServiceFamily.GetInfo: rows 1 and 2");
        double &dst = Dst.Ref<double>(kPlace);
        if (Code == 2102) {
            qint64 k = RawValue(30, I);
            if (k == 0)
                k = 11000;
            // Both factors are raw, hence the division by 10000 twice: a rate of 12 with a
            // coefficient of 1.1 is 120000 * 11000 / 100000000 = 13.2.
            dst = double(RawValue(1, I)) * double(k) / 100000000.0;
        } else if (Code == 2103) {
            dst = double(RawValue(2, I)) / 10000;
        } else if (Code == 2101) {
            // The rate of one period is scaled to a year without compounding: 2.5 per quarter
            // answers 10.
            dst = PeriodsPerYear(GetTimeType()) * double(RawValue(2, I)) / 10000;
        } else {
            dst = GetTimeType() == ttYEAR ? double(RawValue(1, I)) / 10000 : YearToDateAverage(I);
        }
        return Code;
    }
    default:
        return TTreeFamily::GetInfo(Dst, Code, I, J);
    }
}

KVOR_DEFINE_OBJECT_CLASS(TServiceFamily, TTreeFamily)
