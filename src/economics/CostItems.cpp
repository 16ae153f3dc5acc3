/*
 * Works out what expense rows cost per period and how that cost reaches the products. For salary
 * rows of a plan, evaluation walks down the tree, computes the payroll charges of the leaves and
 * sums them into the groups, in a table that GetData serves by kind number. For other rows,
 * CalcIndirectRate fills the shares of linked products that GetIndirectCostForProduct reads, so it
 * has to run first. CalcCostProduct and CalcCostPrice fill a second table with output cost and
 * cost price, children before their group. Sharing settings a row lacks come from its parent and
 * finally from the owning family.
 */
#include "economics/CostItems.h"

#include "core/ClassCasts.h"
#include "core/CurrencyGuides.h"
#include "core/DateSerials.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"
#include "economics/GainItems.h"
#include "shell/ProjectOptions.h"

#include <cmath>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TCostItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TCustomExpensesItem, TCostItem)
KVOR_DEFINE_OBJECT_CLASS(TExpensesItem, TCustomExpensesItem)

namespace {

// The whole number nearest to V, halves to the even one; 0 for a value
// that is no number.
qint64 Nearest(long double V)
{
    // Infinities count as no number here too, so a quotient that went to infinity also ends as 0
    // instead of reaching the conversion.
    return std::isfinite(V) ? RoundHalfEvenToInt64(V) : 0;
}

// A contribution: base times a rate kept as the fraction x 1e9.
qint64 Contribution(qint64 Base, qint64 Rate)
{
    // Both arguments are raw values: a base of 1,000,000 at a rate of 300,000,000 gives 1,000,000
    // x 0.3 = 300,000. The product is taken in long double because at that rate a 64-bit one would
    // overflow from a base of about 3.07e10.
    return Nearest((long double)Base * (long double)Rate / 1e9L);
}

// The options belong to the row's owner, not to the row; a row without an owner has none of them.
bool HasOption(TKvorItem *Item, quint8 Option)
{
    TKvorObject *family = Item->Owner();
    return family && family->GetAddOptions().Contains(Option);
}

TKvorItem *Row(TKvorItem *Item, qint16 Family, qint16 Group, qint16 Ident)
{
    // Searches anew on each call and gives null both when nothing is found and when the object
    // found is not a row.
    return dynamic_cast<TKvorItem *>(Item->SearchObject(Family, Group, Ident));
}

// The first period of a calendar year is told by the month of its date.
bool FirstOfYear(TTimeType Type, TDateTime Date)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(Date, y, m, d);
    // A period carries the date on which it ends, so January is dated in February, the first
    // quarter in April and a whole year in January of the next one. Other period types never count
    // as the first of a year.
    switch (Type) {
    case ttYEAR: return m == 1;
    case ttQUARTER: return m == 4;
    case ttMONTH: return m == 2;
    default: return false;
    }
}

qint64 RawKindOf(TKvorItem *Item, int I, int J)
{
    return KindOf(Item, I, J).Raw();
}

constexpr qint16 kLimitsFamily = 99;
constexpr qint16 kLimitsGroup = 16384;
// The kind under which a tax row gives its rate; the raw value is the fraction x 1e9 that
// Contribution expects.
constexpr int kKindRate = 60;

} // namespace

// ---- TCostItem: fields and records -------------------------------------------------------------------

void TCostItem::SetFieldsCount(int Value)
{
    // The count grows only to exactly 4, whatever larger number is asked for, and shrinks only
    // below its present value; asking for 3 while it is 2 changes nothing. Shrinking lowers the
    // count but leaves the matrix as it is, so readers have to test the count, as
    // GetOverLimitValue does.
    if (Value >= 4) {
        ResizeMatrix(4);
        FFieldsCount = 4;
    } else if (Value >= 0 && Value < FFieldsCount) {
        FFieldsCount = Value;
    }
}

Currency TCostItem::GetOverLimitValue(int T)
{
    // The fourth column holds the row's additional rate and exists only after SetFieldsCount(4);
    // without it the rate reads as zero.
    return FFieldsCount >= 4 ? MatrixValue(T, kAdditionalRateField) : Currency();
}

void TCostItem::SetOverLimitValue(int T, Currency Value)
{
    if (FFieldsCount < 4) {
        // A zero needs no column, since an absent one already reads as zero. This keeps rows
        // without an additional rate from growing their matrix.
        if (Value.IsZero())
            return;
        SetFieldsCount(4);
    }
    // An unchanged value stops here, so that storing the same rate again does not mark the row as
    // modified.
    if (T < 0 || T > GetRange() || Value == MatrixValue(T, kAdditionalRateField))
        return;
    StoreMatrixValue(T, kAdditionalRateField, Value);
    // Values restored while loading are not edits and must not mark the row.
    if (!GetLoading())
        SetModified(true);
}

Currency TCostItem::GetSalaryData(int K, int T)
{
    // The column K comes first in the arguments, but the table is indexed by period and then by
    // column. The table is empty until Init fills it for a salary row of a plan, so an earlier
    // call fails the assertion.
    KVOR_ASSERT(T >= 0 && size_t(T) < FSalaryData.size() && K >= 0 && K < svCount, "TCostItem.GetSalaryData");
    return Currency::FromRaw(FSalaryData[size_t(T)][size_t(K)]);
}

void TCostItem::SetSalaryData(int K, int T, Currency Value)
{
    KVOR_ASSERT(T >= 0 && size_t(T) < FSalaryData.size() && K >= 0 && K < svCount, "TCostItem.SetSalaryData");
    FSalaryData[size_t(T)][size_t(K)] = Value.Raw();
}

void TCostItem::GetData(Currency &AData, int I, int J)
{
    // Cleared first because several paths below return without a value and the sum for kind 72
    // adds onto it.
    AData = Currency();
    if (J >= 49 && J <= 59) {
        // Kinds 49 to 59 have a meaning for salary rows only; other rows give zero.
        if (!EcoFlagSet(efSALARY))
            return;
        // Kind 59 is answered before the size test because the additional rate lies in the value
        // matrix, not in the salary table, and can be read where that table is empty.
        if (J == 59) {
            AData = GetOverLimitValue(I);
            return;
        }
        if (I < 0 || size_t(I) >= FSalaryData.size())
            return;
        const auto &d = FSalaryData[size_t(I)];
        switch (J) {
        case 49: case 52: AData = Currency::FromRaw(d[svLimitedBase]); return;
        case 50: AData = Currency::FromRaw(d[svCumulative]); return;
        case 51: AData = Currency::FromRaw(d[svFullBase]); return;
        case 53: AData = Currency::FromRaw(d[svSocialBase]); return;
        case 54: AData = Currency::FromRaw(d[svMedicalBase]); return;
        // The effective rate, charges over salary: raw charges of 300,000 on a raw salary of
        // 1,000,000 give 0.3 x 10000 = 3000 raw, which is 0.3. Period 0 and a zero salary give
        // zero, which also avoids the division.
        case 55: {
            const Currency s = GetSValue(I);
            if (I != 0 && !s.IsZero())
                AData = Currency::FromRaw(Nearest((long double)d[svCharges] / s.Raw() * 10000.0L));
            return;
        }
        case 56: AData = Currency::FromRaw(d[svCharges]); return;
        case 57: AData = Currency::FromRaw(d[svOverLimitBase]); return;
        case 58: AData = Currency::FromRaw(d[svAdditional]); return;
        }
        return;
    }
    // A group adds up kind 72 of its children, leaving out deleted, salary and tax rows, and gives
    // zero at once if it carries efNONDS itself. A leaf gives its whole S if it carries efHASNDS,
    // otherwise zero.
    if (J == 72) {
        if (GetCount() > 0) {
            if (EcoFlagSet(efNONDS))
                return;
            for (int i = 0; i < GetCount(); ++i)
                if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
                    child && !child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efSALARY) && !child->EcoFlagSet(efTAX))
                    AData += KindOf(child, I, 72);
            return;
        }
        if (EcoFlagSet(efHASNDS))
            AData = GetSValue(I);
        return;
    }
    TCustomEcoItem::GetData(AData, I, J);
}

void TCostItem::SetData(Currency AData, int I, int J)
{
    // Kind 59 is the one payroll kind stored here; the computed ones are written by CalcInsurance
    // straight into the salary table.
    if (J == 59) {
        SetOverLimitValue(I, AData);
        return;
    }
    TCustomEcoItem::SetData(AData, I, J);
}

TTypeEcoData TCostItem::GetDataType(int J, int I)
{
    // The kind comes first here and the period second, the reverse of GetData. Kind 55 is left to
    // the base class, and the additional rate of kind 59 counts as an index, not as a cost.
    if ((J >= 49 && J <= 54) || (J >= 56 && J <= 58))
        return dtCost;
    if (J == 59)
        return dtIndex;
    return TCustomEcoItem::GetDataType(J, I);
}

// Compares the wanted flags with those the row still has, so it must run before the row's own
// flags change. A child receives the flag through its own SetEcoFlags, which for cost rows leads
// back here and carries it further down; descent stops at a row that already has it. The row's own
// new flag is left for the caller to set, and switching a flag off is not passed down.
void PassVatFlagDown(TKvorItem *Row, const TEcoFlags &Value, bool Enable)
{
    const auto forChildren = [&](TEcoFlag Flag) {
        for (int i = 0; i < Row->GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(i)))
                child->SetEcoFlags(TEcoFlags{Flag}, true);
    };
    if (!Enable)
        return;
    if (Value.Contains(efNONDS) && !Row->EcoFlagSet(efNONDS)) {
        forChildren(efNONDS);
        // The opposite flag is dropped so that the two exclude each other. This call comes back
        // here with Enable false and returns at once, so the children are not touched by it.
        Row->SetEcoFlags(TEcoFlags{efHASNDS}, false);
        Row->SetModified(true);
    } else if (Value.Contains(efHASNDS) && !Row->EcoFlagSet(efHASNDS)) {
        forChildren(efHASNDS);
        Row->SetEcoFlags(TEcoFlags{efNONDS}, false);
        Row->SetModified(true);
    }
}

void TCostItem::SetEcoFlags(const TEcoFlags &Value, bool Enable)
{
    const auto forChildren = [&](TEcoFlag Flag, bool On) {
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                child->SetEcoFlags(TEcoFlags{Flag}, On);
    };
    // This and the comparisons below need the old flags, so the base class, which changes them, is
    // called last.
    PassVatFlagDown(this, Value, Enable);
    // Unlike the two flags handled above, this one goes down to the children both when set and
    // when cleared.
    if (Value.Contains(efONREALISATION) && EcoFlagSet(efONREALISATION) != Enable) {
        forChildren(efONREALISATION, Enable);
        SetModified(true);
    }
    if (Value.Contains(efADDINSURANCECOSTS) && EcoFlagSet(efADDINSURANCECOSTS) != Enable) {
        // Switching the flag on just marks the row dirty, as the rates are still to be entered.
        // Switching it off wipes them from period 1 on, otherwise CalcLeafInsurance would go on
        // charging them, since it looks at the rate and not at the flag.
        if (Enable)
            SetDirty(true);
        else
            for (int t = 1; t <= GetRange(); ++t)
                SetOverLimitValue(t, Currency());
    }
    TCustomEcoItem::SetEcoFlags(Value, Enable);
}

void TCostItem::AssignData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCostItem.AssignData");
    TCustomEcoItem::AssignData(P);
    auto *r = CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P));
    // The additional rate is taken only from a record of this type and only while the row carries
    // the flag for it.
    if (!r || !EcoFlagSet(efADDINSURANCECOSTS))
        return;
    // A date outside the row's periods is passed over here, whereas AskData asserts on it. Period
    // 0 is accepted for salary rows only.
    const int period = IndexOfDate(r->Date);
    if (period >= 0 && period <= GetRange() && (period != 0 || EcoFlagSet(efSALARY)))
        SetOverLimitValue(period, r->Extra);
}

void TCostItem::AskData(void *P)
{
    KVOR_ASSERT(P != nullptr, "TCostItem.AskData");
    // A record of this type is answered completely here and the base class is not asked. Extra is
    // set to zero without the flag, so the caller does not read what was in the record before.
    if (auto *r = CreateStructAs<TEcoItemDataStruct>(static_cast<TKvorCreateStruct *>(P))) {
        const int period = IndexOfDate(r->Date);
        KVOR_ASSERT(period >= 0 && period <= GetRange(), "TCostItem.AskData");
        r->S = GetSValue(period);
        r->N = GetNValue(period);
        r->C = GetCValue(period);
        r->Extra = EcoFlagSet(efADDINSURANCECOSTS) ? GetOverLimitValue(period) : Currency();
        return;
    }
    TCustomEcoItem::AskData(P);
}

void TCostItem::Init(void *P)
{
    // The found rate rows are dropped when the row is fact or no longer a salary row. The table is
    // allocated only while empty, so a repeated Init keeps the charges already calculated.
    if (GetIsFact() || !EcoFlagSet(efSALARY)) {
        FTaxInsuranceItem = FInsurancePFItem = FInsuranceFSSItem = FInsuranceFOMSItem = FOverLimitTaxItem = nullptr;
    } else if (FSalaryData.empty()) {
        FSalaryData.assign(size_t(GetRange() + 1), {});
        // Only leaves need the total salary row: CalcLeafInsurance divides by it when it shares
        // out additional payments, while groups just sum their children.
        if (GetCount() == 0) {
            TFamily *family = OwnerFamily();
            FTotalSalaryItem = family ? dynamic_cast<TKvorItem *>(family->FindItemWord(0, 2)) : nullptr;
            KVOR_ASSERT(FTotalSalaryItem != nullptr, "TCostItem.Init");
        }
        FTaxInsuranceItem = Row(this, kTaxesFamily, 6, 9);
        FInsurancePFItem = Row(this, kTaxesFamily, 6, 105);
        FInsuranceFSSItem = Row(this, kTaxesFamily, 6, 102);
        FInsuranceFOMSItem = Row(this, kTaxesFamily, 6, 103);
        FOverLimitTaxItem = Row(this, kTaxesFamily, 6, 106);
    }
    TCustomEcoItem::Init(P);
}

void TCostItem::Evaluate(int FromIndex, int ToIndex)
{
    RunInUpdate([&] {
        if (OnEvaluate())
            OnEvaluate()(this, FromIndex, ToIndex);
        // One row starts the charges, and CalcInsurance goes down to its children by itself.
        // Periods run upwards because each leaf reads the cumulative pay stored for the period
        // before; period 0 is never calculated.
        if (GetIsPlan() && GetGroupNo() == 6 && GetIdentNo() == 2)
            for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t)
                CalcInsurance(t);
    });
    // Cleared last, so that marks set by the handler or by the calculation do not outlive the
    // evaluation.
    SetModified(false);
}

void TCostItem::LoadHeadFromStream(TStream &Stream)
{
    TCustomEcoItem::LoadHeadFromStream(Stream);
    // In formats up to 30 the flag is derived from the group, the ident and the other flags, so
    // the base class must have read those first. The base setter is called directly: nothing is
    // passed to children and the row is not marked as modified by this class.
    if (ReadingFormatVersion() <= 30 && GetIsPlan() && GetGroupNo() == 4 && GetIdentNo() != 0 &&
        !EcoFlagSet(efSALARY) && !EcoFlagSet(efTAX) && !EcoFlagSet(efNONDS))
        TCustomEcoItem::SetEcoFlags(TEcoFlags{efHASNDS}, true);
}

// ---- payroll charges ------------------------------------------------------------------------------------

Currency TCostItem::RateOf(TKvorItem *&Item, qint16 Ident, int T)
{
    // Item is the caller's field, so a row once found is kept for later periods, and one that was
    // missing during Init is searched for again at the next call.
    if (!Item)
        Item = Row(this, kTaxesFamily, 6, Ident);
    return KindOf(Item, T, kKindRate);
}

void TCostItem::CalcInsurance(int T)
{
    if (T < 1)
        return;
    // Children are calculated first and then read through their kinds, so a child that is not a
    // salary row adds zero. Cumulative pay and the full base are not summed, as they serve the
    // calculation of a leaf.
    if (GetCount() > 0) {
        std::array<qint64, svCount> sums{};
        for (int i = 0; i < GetCount(); ++i) {
            auto *child = dynamic_cast<TCostItem *>(GetItems(i));
            if (!child)
                continue;
            child->CalcInsurance(T);
            sums[svCharges] += RawKindOf(child, T, 56);
            sums[svLimitedBase] += RawKindOf(child, T, 52);
            sums[svOverLimitBase] += RawKindOf(child, T, 57);
            sums[svSocialBase] += RawKindOf(child, T, 53);
            sums[svMedicalBase] += RawKindOf(child, T, 54);
            sums[svAdditional] += RawKindOf(child, T, 58);
        }
        // A group may have no salary table; its children have been calculated all the same.
        if (size_t(T) < FSalaryData.size())
            for (int k : {svCharges, svLimitedBase, svOverLimitBase, svSocialBase, svMedicalBase, svAdditional})
                FSalaryData[size_t(T)][size_t(k)] = sums[size_t(k)];
        return;
    }
    if (size_t(T) < FSalaryData.size())
        CalcLeafInsurance(T);
}

void TCostItem::CalcLeafInsurance(int T)
{
    // The caller has checked that T is at least 1 and within the table, which also makes the reads
    // of T - 1 below valid.
    auto &d = FSalaryData[size_t(T)];
    const TDateTime date = GetDate(T);
    // The date is the period's end, so a period ending on 1 January 2010 still falls here. The
    // whole salary is then charged at a single rate, with no limit and no cumulative pay.
    if (date <= KeyDate20100101) {
        const qint64 s = GetSValue(T).Raw();
        d[svLimitedBase] = s;
        d[svCharges] = s != 0 ? Contribution(s, RateOf(FTaxInsuranceItem, 9, T).Raw()) : 0;
        return;
    }
    int y = 0, m = 0, day = 0;
    DecodeDate(date, y, m, day);
    // A period that ends in January closes the year before: one dated 1 January 2015 belongs to
    // 2014, while January 2015 is dated 1 February and stays in 2015.
    if (m == 1)
        --y;
    // The period ending on 1 January is the last of the old year, so the next index opens the new
    // one. If it ends at index 12, h is 13, period 13 starts from zero and period 14 adds to the
    // sum of 13. A year begun before the first period is counted from period 1.
    const int h = IndexOfDate(EncodeDate(y, 1, 1)) + 1;
    const int first = std::max(h, 1);
    const qint64 c0 = GetCValue(0).Raw();
    qint64 prev = 0;
    if (T != first)
        prev = FSalaryData[size_t(T - 1)][svCumulative];
    else if (T == 1 && h != first)
        prev = c0;
    // C is the pay of one worker and N the number of staff. The yearly limits are therefore
    // compared per head, and the staff number is applied afterwards by times.
    qint64 x = GetCValue(T).Raw();
    qint64 cum = prev + x;
    // Additional payments less deductions, shared by this row's payments.
    const qint64 extra = RawKindOf(Row(this, kTaxesFamily, 0, 240), T, kKindS) -
                         RawKindOf(Row(this, kTaxesFamily, 0, 250), T, kKindS);
    if (extra != 0) {
        const qint64 total = FTotalSalaryItem ? FTotalSalaryItem->GetSValue(T).Raw() : 0;
        // Guards the division. With an extra of 1,000, a pay of 200 and total salaries of 10,000,
        // this row's pay rises by 1,000 x 200 / 10,000 = 20 per head, both in the period and in
        // the yearly sum.
        if (total != 0) {
            const qint64 share = Nearest((long double)extra * (long double)x / (long double)total);
            cum += share;
            x += share;
        }
    }
    // Stored here because the next period starts from it.
    d[svCumulative] = cum;
    const bool firstOfYear = FirstOfYear(GetTimeType(), date);
    const qint64 p = T == 1 ? c0 : FSalaryData[size_t(T - 1)][svCumulative];
    // The part of this period's pay that still fits under the yearly limit. With a limit of 700, a
    // sum of 650 before and a pay of 100, the new sum of 750 is over and 700 - 650 = 50 is taken;
    // in the next period the sum before is 750 and nothing is left.
    const auto capped = [&](qint64 Limit) -> qint64 {
        if (cum <= Limit)
            return x;
        // Must come before p is used: in the first period of a year p still holds the sum of the
        // year before, which says nothing about the new limit.
        if (firstOfYear)
            return Limit;
        return Limit > p ? Limit - p : 0;
    };
    const bool scaled = GetScaleValue() > 2;
    const auto R = [&](qint64 V) -> qint64 { return scaled ? (V + 2000) / 10000 * 10000 : V; };
    const qint64 n = GetNValue(T).Raw();
    // Both factors are raw with four decimals, so one scale is divided out: a pay of 300,000 (30)
    // for a staff of 25,000 (2.5) gives 750,000 (75).
    const auto times = [&](qint64 V) { return Nearest((long double)V * (long double)n / 10000.0L); };
    const qint64 pensionLimit = RawKindOf(Row(this, kLimitsFamily, kLimitsGroup, 60), T, kKindS);
    const qint64 socialLimit = RawKindOf(Row(this, kLimitsFamily, kLimitsGroup, 61), T, kKindS);

    const qint64 base = R(times(capped(pensionLimit)));
    d[svLimitedBase] = base;
    qint64 c = 0;
    // After 1 January 2015 the charges are three contributions with bases of their own: the first
    // and the second are capped by different limits, the third takes the whole pay. The comparison
    // is strict because a period ending on that very day is the last one of 2014. Otherwise one
    // base and one rate serve all three, and the base is repeated in the other two columns.
    if (date > KeyDate20150101 && x != 0) {
        c = Contribution(base, RateOf(FInsurancePFItem, 105, T).Raw());
        const qint64 base2 = R(times(capped(socialLimit)));
        d[svSocialBase] = base2;
        c += Contribution(base2, RateOf(FInsuranceFSSItem, 102, T).Raw());
        const qint64 base3 = R(times(x));
        d[svMedicalBase] = base3;
        c += Contribution(base3, RateOf(FInsuranceFOMSItem, 103, T).Raw());
    } else {
        d[svSocialBase] = base;
        d[svMedicalBase] = base;
        c = base != 0 ? Contribution(base, RateOf(FTaxInsuranceItem, 9, T).Raw()) : 0;
    }
    const qint64 full = R(times(x));
    d[svFullBase] = full;
    // What the pension limit cut off, charged at its own rate in both branches above. A pay of 100
    // capped to 50 for two workers gives a full base of 200, a limited one of 100 and 100 over the
    // limit.
    const qint64 over = full - d[svLimitedBase];
    d[svOverLimitBase] = over;
    if (over != 0)
        c += Contribution(over, RateOf(FOverLimitTaxItem, 106, T).Raw());
    qint64 additional = 0;
    // The row's own additional rate applies to the full base, without a limit. Its raw value is
    // the fraction x 10000: 600 on a base of 1,000,000 gives 60,000.
    if (const qint64 a = GetOverLimitValue(T).Raw(); full != 0 && a != 0) {
        additional = Nearest((long double)full * (long double)a / 10000.0L);
        c += additional;
    }
    d[svAdditional] = additional;
    // Written last, when the contributions over the limit and the additional ones have been added.
    d[svCharges] = c;
}

// ---- TCustomExpensesItem ---------------------------------------------------------------------------------

TCustomExpensesItem::~TCustomExpensesItem() = default;

TVarExpenses TCustomExpensesItem::DoGetInTotal()
{
    // The payroll charges row answers as the row it imports does, so the charges stay on the same
    // side of the direct and indirect split in GetData as that row. Without an import it counts as
    // meINTOTAL, like the other rows.
    if (GetGroupNo() == kDirectGroup && GetIdentNo() == kPayrollChargesIdent)
        if (TKvorObject *import = HasImport() ? GetImportItem() : nullptr)
            return import->GetInTotal();
    return meINTOTAL;
}

// The list is made on first need and owned by this row. Elsewhere a null list is read as no linked
// products, so code that only looks should not call this.
TMasterObject *TCustomExpensesItem::EnsureProductList()
{
    if (!FProductList)
        FProductList = std::make_unique<TMasterObject>(this);
    return FProductList.get();
}

TProductLinkedObject *TCustomExpensesItem::AddProductLinkObject(TKvorItem *ProductItem)
{
    // The link is created under the list, and RemoveProductLinkObject is its counterpart. Adding a
    // product twice makes two links, as nothing here looks for an earlier one.
    auto *link = new TProductLinkedObject(EnsureProductList());
    link->SetMaster(ProductItem);
    SetModified(true);
    return link;
}

void TCustomExpensesItem::RemoveProductLinkObject(TKvorItem *ProductItem)
{
    // Goes from the end and removes one link at most, the last one to the product. The loop has to
    // stop after the delete, because the list it walks has changed.
    if (FProductList)
        for (int i = FProductList->GetCount() - 1; i >= 0; --i)
            if (auto *link = dynamic_cast<TProductLinkedObject *>(FProductList->GetItems(i));
                link && link->Product() == ProductItem) {
                delete link;
                break;
            }
    SetModified(true);
}

TProductLinkedObject *TCustomExpensesItem::GetProductLinkObject(int I)
{
    // Goes through GetProductList, so a row tuned by its parent may give a link that belongs to an
    // ancestor's list.
    TMasterObject *list = GetProductList();
    return list && I >= 0 && I < list->GetCount() ? dynamic_cast<TProductLinkedObject *>(list->GetItems(I)) : nullptr;
}

int TCustomExpensesItem::GetProductLinkCount()
{
    if (GetUsedParentTuning()) {
        TCustomExpensesItem *parent = ExpenseParent();
        return parent ? parent->GetProductLinkCount() : 0;
    }
    return FProductList ? FProductList->GetCount() : 0;
}

bool TCustomExpensesItem::GetUsedParentTuning()
{
    // A row with neither of the two product flags also follows its parent, so a row that was never
    // tuned needs no flag to inherit.
    return EcoFlagSet(efPARENTTUNING) || (!EcoFlagSet(efALLPRODUCTS) && !EcoFlagSet(efSOMEPRODUCTS));
}

TIndirectCostsMetod TCustomExpensesItem::GetOwnCostSharing()
{
    // The order decides if several flags are set: the first match wins, so efGAIN_SHARING together
    // with efPRICE_SHARING gives icmGAIN.
    static constexpr std::pair<TEcoFlag, TIndirectCostsMetod> kOrder[] = {
        {efGAIN_SHARING, icmGAIN},         {efMATRES_SHARING, icmMATRES}, {efSALARY_SHARING, icmSALARY},
        {efALLDIRECT_SHARING, icmALLDIRECT}, {efPRICE_SHARING, icmPRICE},  {efCOUNT_SHARING, icmCOUNT}};
    for (const auto &[flag, method] : kOrder)
        if (EcoFlagSet(flag))
            return method;
    return icmNONE;
}

TIndirectCostsMetod TCustomExpensesItem::GetCostSharing()
{
    TKvorObject *family = Owner();
    const TIndirectCostsMetod variant = family ? family->GetCostSharing() : icmNONE;
    TIndirectCostsMetod m;
    // If the variant spreads costs over all products, its method holds for the row whatever its
    // own flags say. Otherwise the row's own method or the nearest tuned ancestor's is taken, and
    // icmNONE is replaced by the variant's, so the result is icmNONE only if the variant has none
    // either.
    if (family && family->GetIndirectCostByProduct() == icpAllProducts)
        m = variant;
    else if (!GetUsedParentTuning())
        m = GetOwnCostSharing();
    else if (TCustomExpensesItem *parent = ExpenseParent())
        m = parent->GetCostSharing();
    else
        m = variant;
    return m == icmNONE ? variant : m;
}

void TCustomExpensesItem::SetCostSharing(TIndirectCostsMetod Value)
{
    if (GetOwnCostSharing() == Value)
        return;
    // All six flags are cleared before one is set, so a row keeps a single method. The base setter
    // is used because these flags concern neither the children nor the additional rates. With
    // icmNONE the row stays without a flag and GetCostSharing falls back to the variant.
    TCustomEcoItem::SetEcoFlags(TEcoFlags{efMATRES_SHARING, efSALARY_SHARING, efALLDIRECT_SHARING, efGAIN_SHARING,
                                          efPRICE_SHARING, efCOUNT_SHARING},
                                false);
    switch (Value) {
    case icmMATRES: TCustomEcoItem::SetEcoFlags(TEcoFlags{efMATRES_SHARING}, true); break;
    case icmSALARY: TCustomEcoItem::SetEcoFlags(TEcoFlags{efSALARY_SHARING}, true); break;
    case icmALLDIRECT: TCustomEcoItem::SetEcoFlags(TEcoFlags{efALLDIRECT_SHARING}, true); break;
    case icmGAIN: TCustomEcoItem::SetEcoFlags(TEcoFlags{efGAIN_SHARING}, true); break;
    case icmPRICE: TCustomEcoItem::SetEcoFlags(TEcoFlags{efPRICE_SHARING}, true); break;
    case icmCOUNT: TCustomEcoItem::SetEcoFlags(TEcoFlags{efCOUNT_SHARING}, true); break;
    case icmNONE: break;
    }
    SetModified(true);
}

TIndirectCostsByProduct TCustomExpensesItem::GetIndirectCostByProduct()
{
    TKvorObject *family = Owner();
    const TIndirectCostsByProduct v = family ? family->GetIndirectCostByProduct() : icpAllProducts;
    // The variant's choice of all products overrides the row. Only under another choice do the
    // row's flags count, then its parent's answer, and for a row without either the variant's
    // value.
    if (v == icpAllProducts)
        return v;
    if (EcoFlagSet(efSOMEPRODUCTS))
        return icpSomeProducts;
    if (EcoFlagSet(efALLPRODUCTS))
        return icpAllProducts;
    TCustomExpensesItem *parent = ExpenseParent();
    return parent ? parent->GetIndirectCostByProduct() : v;
}

void TCustomExpensesItem::SetIndirectCostByProduct(TIndirectCostsByProduct Value)
{
    // The whole subtree gets the setting as flags of its own. Choosing all products also frees the
    // list and its links, so switching back to some products starts with an empty choice.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomExpensesItem *>(GetItems(i)))
            child->SetIndirectCostByProduct(Value);
    if (Value == icpAllProducts) {
        TCustomEcoItem::SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, false);
        TCustomEcoItem::SetEcoFlags(TEcoFlags{efALLPRODUCTS}, true);
        FProductList.reset();
    } else {
        TCustomEcoItem::SetEcoFlags(TEcoFlags{efALLPRODUCTS}, false);
        TCustomEcoItem::SetEcoFlags(TEcoFlags{efSOMEPRODUCTS}, true);
    }
}

Currency TCustomExpensesItem::GetAllocationBaseValue(int I)
{
    if (EcoFlagSet(efONREALISATION))
        return Currency();
    // A plan's group is summed from its children instead of taking its own S, so that children
    // with efONREALISATION, which give zero above, are left out at any depth.
    if (GetIsPlan() && GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TCustomExpensesItem *>(GetItems(i)))
                sum += child->GetAllocationBaseValue(I);
        return sum;
    }
    return GetSValue(I);
}

Currency TCustomExpensesItem::GetShareValue(int M, int)
{
    (void)M;
    return Currency();
}

void TCustomExpensesItem::CalcCostProduct(int FromIndex, int ToIndex)
{
    // Direct children are brought up to date first, then kind 14 of all listed rows is summed, the
    // indirect ones included. Reversing the two steps would sum the outputs of the previous
    // calculation.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomExpensesItem *>(GetItems(i)); child && child->GetIsDirectCost())
            child->CalcCostProduct(FromIndex, ToIndex);
    for (int t = FromIndex; t <= ToIndex; ++t) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                sum += KindOf(child, t, kKindSAlias14);
        SetExpSValue(t, sum);
    }
}

void TCustomExpensesItem::CalcIndirectRate(int FromIndex, int ToIndex)
{
    TKvorObject *family = Owner();
    // Nothing is needed for direct leaves or when the variant spreads over all products, where the
    // product's own cost share is used. The two idents follow the split of their imported row in
    // GetIndirectCostForProduct and need no shares either.
    if ((GetIsDirectCost() && GetCount() == 0) || !family || family->GetIndirectCostByProduct() == icpAllProducts ||
        GetIdentNo() == 9 || GetIdentNo() == kPayrollChargesIdent || ToIndex == 0)
        return;
    const TIndirectCostsMetod variant = family->GetCostSharing();
    // Only a row with a setting of its own needs new shares; one tuned by its parent reads the
    // parent's links.
    if (GetIsIndirectCost() && !GetUsedParentTuning() && !EcoFlagSet(efONREALISATION)) {
        const TIndirectCostsMetod m = GetCostSharing();
        if (GetIndirectCostByProduct() == icpSomeProducts && FProductList && FProductList->GetCount() > 0) {
            for (int t = FromIndex; t <= ToIndex; ++t) {
                long double total = 0;
                std::vector<std::pair<TProductLinkedObject *, qint64>> bases;
                for (int i = 0; i < FProductList->GetCount(); ++i) {
                    auto *link = dynamic_cast<TProductLinkedObject *>(FProductList->GetItems(i));
                    auto *product = link ? dynamic_cast<TNewGainItem *>(link->Product()) : nullptr;
                    if (!product)
                        continue;
                    // If the row's method differs from the variant's, the product first calculates
                    // its rate for that method, before its base is asked for below.
                    if (variant != m)
                        product->CalcIndirectRate(m, t);
                    qint64 b = 0;
                    product->GetInfo(&b, kInfoIndirectBase, t, int(m));
                    total += b;
                    bases.push_back({link, b});
                }
                // A second pass, since a share needs the total of all bases. Raw bases of 300,000
                // and 100,000 give shares of 0.75 and 0.25 and a stored total of 40, in whole
                // units and not raw. A zero total gives zero shares.
                for (auto &[link, b] : bases) {
                    link->SetShare(t, total != 0 ? double((long double)b / total) : 0.0);
                    link->SetTotal(t, double(total / 10000.0L));
                }
            }
        } else if (variant != m && FParent) {
            auto *parent = ExpenseParent();
            // Without linked products the rates are calculated from the revenue row down, and only
            // for a method that neither the variant nor the parent uses. GetIndirectCostForProduct
            // later asks the product for this rate.
            if (parent && parent->GetCostSharing() != m)
                if (auto *revenue = dynamic_cast<TNewGainItem *>(GetGainItem()))
                    for (int t = FromIndex; t <= ToIndex; ++t)
                        revenue->CalcIndirectRate(m, t);
        }
    }
    // Every row of the subtree, indirect ones included; rows only listed here
    // to feed a total belong to another parent.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TCustomExpensesItem *>(GetItems(i)); child && child->GetParent() == this) {
            // Cached shares of the child depend on rates that may just have changed, so they are
            // dropped before the calculation goes down.
            child->ClearShareData(FromIndex, ToIndex);
            child->CalcIndirectRate(FromIndex, ToIndex);
        }
}

Currency TCustomExpensesItem::GetIndirectCostForProduct(int I, TKvorItem *Product)
{
    if (!Product || EcoFlagSet(efDELETED) || (GetIsDirectCost() && GetCount() == 0))
        return Currency();
    // Kind 33 is the amount open to allocation; rows with efONREALISATION have none and are not
    // spread here.
    const Currency base = KindOf(this, I, kKindSAlias33);
    if (base.IsZero())
        return Currency();
    if (GetCount() > 0) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TCustomExpensesItem *>(GetItems(i)))
                sum += child->GetIndirectCostForProduct(I, Product);
        return sum;
    }
    const auto productRate = [&](int Code, int J) {
        // The common cost share is asked as a value of the product, a rate by method through
        // GetInfo with the method in J; a product that does not answer leaves 0.
        double rate = 0.0;
        if (Code == kCostShare)
            Product->GetValue(&rate, I, kCostShare);
        else
            Product->GetInfo(&rate, quint16(Code), I, J);
        return rate;
    };
    TKvorObject *family = Owner();
    if (family && family->GetIndirectCostByProduct() == icpAllProducts)
        return Currency::FromLongDouble(productRate(kCostShare, 0) * base.ToLongDouble());
    // These rows are spread in the proportion of the row they import. If that row gives the
    // product 20 of its 100, a base of 30 here gives it 30 x 20 / 100 = 6.
    if (GetIdentNo() == 9 || GetIdentNo() == kPayrollChargesIdent) {
        auto *import = HasImport() ? dynamic_cast<TCustomExpensesItem *>(GetImportItem()) : nullptr;
        if (!import)
            return Currency();
        const Currency r = KindOf(import, I, kKindSAlias33);
        if (r.IsZero())
            return Currency();
        return Currency::FromLongDouble(base.ToLongDouble() *
                                        (import->GetIndirectCostForProduct(I, Product).ToLongDouble() / r.ToLongDouble()));
    }
    const TIndirectCostsMetod m = GetCostSharing();
    TMasterObject *list = GetProductList();
    // No products are chosen, so the product's own rate for the method applies.
    if (!list || list->GetCount() == 0)
        return Currency::FromLongDouble(productRate(kInfoMethodRate, int(m)) * base.ToLongDouble());
    for (int i = 0; i < list->GetCount(); ++i) {
        auto *link = dynamic_cast<TProductLinkedObject *>(list->GetItems(i));
        if (!link)
            continue;
        if (link->Product() == Product)
            return Currency::FromLongDouble(link->Share(I) * base.ToLongDouble());
        // The link may name a group above the product. The climb ends at the total row, which is
        // not matched itself, and the first link in list order that fits decides.
        for (TKvorItem *up = Product->GetParent(); up && !up->EcoFlagSet(efTOTAL); up = up->GetParent())
            if (link->Product() == up) {
                const double total = link->Total(I);
                if (total == 0)
                    return Currency();
                // The product takes its own base out of the list's total. The base is raw and the
                // total is not, hence the last division: a cost of 100 with an own base of 300,000
                // and a total of 40 gives 100 x 300,000 / 40 / 10,000 = 75.
                qint64 own = 0;
                Product->GetInfo(&own, kInfoIndirectBase, I, int(m));
                return Currency::FromLongDouble(base.ToLongDouble() * (long double)own / total / 10000.0L);
            }
    }
    // Products are chosen and this one is not among them, so it bears nothing of the row.
    return Currency();
}

void TCustomExpensesItem::GetData(Currency &AData, int I, int J)
{
    AData = Currency();
    // A deleted row gives zero for all kinds, including those the base classes would answer.
    if (EcoFlagSet(efDELETED))
        return;
    const bool direct = GetInTotal() < meINTOTAL;
    switch (J) {
    case kKindN: AData = GetExpNValue(I); return;
    case kKindSAlias14: {
        // Only plans of production and agriculture keep an output cost apart from S. There a row
        // with efONREALISATION gives zero; in all other variants the kind is simply S.
        const bool productionPlan = GetIsPlan() && (GetEntType() == etPRODUCTION || GetEntType() == etAGRO);
        if (!productionPlan)
            AData = GetSValue(I);
        else if (!EcoFlagSet(efONREALISATION))
            AData = GetExpSValue(I);
        return;
    }
    case kKindSAlias33: AData = GetAllocationBaseValue(I); return;
    case kKindNAlias34: AData = GetNValue(I); return;
    case 35: AData = GetCValue(I); return;
    case 45: AData = GetSemiProductValue(I); return;
    case 47: AData = GetShareValue(0, I); return;
    case kKindSAlias99: {
        const bool rounded = (GetGroupNo() == kDirectGroup &&
                              (FlagSet(0x2000) || GetIdentNo() == kPayrollChargesIdent || GetParentIdentNo() == 1 ||
                               GetIdentNo() == 1 || GetIdentNo() == 3)) ||
                             (GetGroupNo() == kIndirectGroup && GetIdentNo() == 12);
        AData = rounded ? GetSRValue(I) : GetSValue(I);
        return;
    }
    case 133: AData = GetNZPValue(I); return;
    // Covers the look-up step that ends with period I: with a step of 12 and I = 24 it runs from
    // 13 to 24.
    case kKindIntegralS:
    case kKindIntegralN:
    case kKindIntegralC: AData = OutputIntegral(J, I - GetLookUpStep() + 1, I); return;
    // This kind and the three after it split S and SR by direct and indirect. For a row one of
    // each pair is zero, so the two kinds of a pair add up to the full value.
    case kCostIndirect: AData = direct ? Currency() : GetSValue(I); return;
    case kKindSRForProducts: AData = direct ? GetSRValue(I) : Currency(); return;
    case 159: AData = direct ? Currency() : GetSRValue(I); return;
    case kKindSForProducts: AData = direct ? GetSValue(I) : Currency(); return;
    default: TCostItem::GetData(AData, I, J); return;
    }
}

void TCustomExpensesItem::GetDataEx(Currency &AData, int I, int Idx, void *Obj, TPaintMode Mode)
{
    // The year sum starts at the first period of the year that holds I, the total at the first
    // period of the look-up, but not before period 1. A start index of 12 with a step of 12 gives
    // 12 - 12 + 1 = 1.
    if ((Mode == pmYearSum || Mode == pmTotal) && Idx >= kKindIntegralS && Idx <= kKindIntegralC) {
        const int start = Mode == pmYearSum ? GetIndexOfFirstYearLPeriod(GetDate(I))
                                            : std::max(1, GetLookUpStartIndex() - GetLookUpStep() + 1);
        AData = OutputIntegral(Idx, start, I);
        return;
    }
    TCostItem::GetDataEx(AData, I, Idx, Obj, Mode);
}

Currency TCustomExpensesItem::OutputIntegral(int Kind, int A, int B)
{
    if (Kind == kKindIntegralS)
        return GetIntegralValue(kKindSAlias14, A, B);
    Currency n;
    if (!EcoFlagSet(efONLYCOST)) {
        int terms = 0;
        for (int t = std::max(A, 1); t <= std::min(B, GetRange()); ++t) {
            const Currency v = GetExpNValue(t);
            if (!v.IsZero()) {
                n += v;
                ++terms;
            }
        }
        // Rows with efNOSUM give the mean over the periods that have a quantity: 10, 0 and 20 give
        // 30 / 2 = 15, not 10.
        if (EcoFlagSet(efNOSUM) && terms > 1)
            n = n / double(terms);
    }
    if (Kind == kKindIntegralN)
        return n;
    // A price cannot be added up over periods, so it is the summed cost over the quantity found
    // above.
    return EcoDivide(OutputIntegral(kKindIntegralS, A, B), n);
}

quint16 TCustomExpensesItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    constexpr const char *kPlace = "TCustomExpensesItem.GetInfo";
    if (Code == 277) {
        // A non-zero J asks for the list in force, perhaps an ancestor's; zero asks for the row's
        // own, which may be null.
        Dst.Ref<TMasterObject *>(kPlace) = J != 0 ? GetProductList() : FProductList.get();
        return Code;
    }
    if (Code == kInfoIndirectForProduct) {
        // The query goes both ways: Row names the product and Value takes the result.
        auto &query = Dst.Ref<TRowInfoQuery>(kPlace);
        query.Value = GetIndirectCostForProduct(I, query.Row);
        return Code;
    }
    return TCostItem::GetInfo(Dst, Code, I, J);
}

void TCustomExpensesItem::Init(void *P)
{
    if (FProductList)
        FProductList->Init(P);
    TCostItem::Init(P);
}

void TCustomExpensesItem::SaveHeadToStream(TStream &Stream)
{
    TCostItem::SaveHeadToStream(Stream);
    // The count is written even when it is zero, since the loader decides by it whether a list
    // follows. An empty list is not saved and comes back as none.
    const int count = FProductList ? FProductList->GetCount() : 0;
    WriteInteger(Stream, count);
    if (count > 0)
        FProductList->SaveToStream(Stream);
}

void TCustomExpensesItem::LoadHeadFromStream(TStream &Stream)
{
    TCostItem::LoadHeadFromStream(Stream);
    // Formats up to 32 hold no count here; reading one would take bytes that belong to the next
    // data.
    if (ReadingFormatVersion() <= 32)
        return;
    if (ReadInteger(Stream) > 0)
        EnsureProductList()->LoadFromStream(Stream);
}

// ---- TExpensesItem ----------------------------------------------------------------------------------------

int TExpensesItem::CostRows()
{
    // The table is allocated at first use, sized by the variant's kind and range at that moment,
    // so both must be set before any cost is read or written. Row and period are laid out in one
    // vector: with a range of 24, row 2 and period 3 lie at 2 x 25 + 3 = 53.
    if (FCostRows == 0) {
        const bool production = GetIsPlan() && (GetEntType() == etPRODUCTION || GetEntType() == etAGRO);
        FCostRows = production ? 5 : 1;
        FCostData.assign(size_t(FCostRows) * size_t(GetRange() + 1), Currency());
        // Raw -10000 is -1 and marks a share that has not been calculated yet, because zero is a
        // possible result.
        for (int t = 0; FCostRows > crShare && t <= GetRange(); ++t)
            FCostData[size_t(crShare) * size_t(GetRange() + 1) + size_t(t)] = Currency::FromRaw(-10000);
    }
    return FCostRows;
}

Currency TExpensesItem::GetCostData(int Row, int T)
{
    KVOR_ASSERT(T >= 0 && T <= GetRange(), "TExpensesItem.GetCostData");
    // A kind of cost that this variant does not keep reads as zero, and SetCostData drops writes
    // to it, so callers need not test the variant.
    if (Row >= CostRows())
        return Currency();
    return FCostData[size_t(Row) * size_t(GetRange() + 1) + size_t(T)];
}

void TExpensesItem::SetCostData(int Row, int T, Currency Value)
{
    KVOR_ASSERT(T >= 0 && T <= GetRange(), "TExpensesItem.SetCostData");
    if (Row < CostRows())
        FCostData[size_t(Row) * size_t(GetRange() + 1) + size_t(T)] = Value;
}

bool TExpensesItem::WithNZP()
{
    return HasOption(this, ProjectOptions::NZPCalculation);
}

bool TExpensesItem::WithSemiProducts()
{
    return HasOption(this, ProjectOptions::SemiFinishedProduct);
}

Currency TExpensesItem::GetExpSValue(int I)
{
    // SetExpSValue must use the same condition. Where it holds, output cost has its own row in the
    // table; for a plain leaf it is S itself, and setting it overwrites S.
    if (WithNZP() || WithSemiProducts() || GetCount() > 0)
        return I >= 0 && I <= GetRange() ? GetCostData(crOutput, I) : Currency();
    return GetSValue(I);
}

void TExpensesItem::SetExpSValue(int I, Currency Value)
{
    if (WithNZP() || WithSemiProducts() || GetCount() > 0) {
        if (I >= 0 && I <= GetRange())
            SetCostData(crOutput, I, Value);
        return;
    }
    SetSValue(I, Value);
}

Currency TExpensesItem::GetExpNValue(int I)
{
    if (EcoFlagSet(efONLYCOST) || EcoFlagSet(efTAX))
        return Currency();
    if (!WithNZP())
        return GetNValue(I);
    // The staff of a salary row is shown only in periods with a positive output cost. It stays in
    // the usual N, which is why SetExpNValue writes it there.
    if (EcoFlagSet(efSALARY))
        return KindOf(this, I, kKindSAlias14) > Currency() ? GetNValue(I) : Currency();
    return I >= 0 && I <= GetRange() ? GetCostData(crNZPNat, I) : Currency();
}

void TExpensesItem::SetExpNValue(int I, Currency Value)
{
    if (EcoFlagSet(efSALARY) || !WithNZP())
        SetNValue(I, Value);
    else if (I >= 0 && I <= GetRange())
        SetCostData(crNZPNat, I, Value);
}

Currency TExpensesItem::GetExpCValue(int I)
{
    if (EcoFlagSet(efONLYCOST) || EcoFlagSet(efTAX))
        return Currency();
    // When output can differ from what was spent, the entered price no longer fits, so it is
    // derived from output cost and output quantity.
    if (!WithNZP() && !HasOption(this, ProjectOptions::ProductForOwnUse))
        return GetCValue(I);
    return EcoDivide(GetExpSValue(I), GetExpNValue(I));
}

Currency TExpensesItem::GetNZPValue(int I)
{
    // The products' costing knows the work in progress by expense article.
    if (EcoFlagSet(efONREALISATION) || !GetIsPlan() || !WithNZP())
        return Currency();
    return AskRowInfo(Owner(), 266, this, I);
}

Currency TExpensesItem::GetSemiProductValue(int I)
{
    if (!WithSemiProducts() || GetCount() > 0)
        return GetExpSValue(I);
    return I >= 0 && I <= GetRange() ? GetCostData(crSemiProduct, I) : Currency();
}

Currency TExpensesItem::GetShareValue(int M, int T)
{
    // A non-zero M is a method asked for by a row below; this class has no answer of its own and
    // hands it on to its parent. Zero asks for the row's own share.
    if (M != 0) {
        TCustomExpensesItem *parent = ExpenseParent();
        return parent ? parent->GetShareValue(M, T) : Currency();
    }
    if (!EcoFlagSet(efONREALISATION) || GetCount() > 0 || T < 0 || T > GetRange())
        return Currency();
    Currency r = GetCostData(crShare, T);
    // A negative value is the mark for a share not yet calculated. The result is stored, so later
    // calls skip the products until ClearShareData sets the mark again.
    if (r < Currency() && GetSValue(T) > Currency()) {
        const TIndirectCostsMetod m = GetCostSharing();
        r = Currency();
        // With chosen products the share is the sum of their parts for the method; otherwise the
        // question goes up the parents with the method in M.
        if (FProductList && FProductList->GetCount() > 0) {
            for (int i = 0; i < FProductList->GetCount(); ++i)
                if (auto *link = dynamic_cast<TProductLinkedObject *>(FProductList->GetItems(i)))
                    if (TKvorHostObject *product = link->Product()) {
                        qint64 share = 0;
                        product->GetInfo(&share, 279, T, int(m));
                        r += Currency::FromRaw(share);
                    }
        } else if (TCustomExpensesItem *parent = ExpenseParent()) {
            r = parent->GetShareValue(int(m), T);
        }
        SetCostData(crShare, T, r);
    }
    return r;
}

void TExpensesItem::ClearShareData(int FromIndex, int)
{
    if (!EcoFlagSet(efONREALISATION))
        return;
    // The mark is set from FromIndex to the end of the range, whatever the second argument is, so
    // later periods are calculated anew as well.
    for (int t = std::max(FromIndex, 0); t <= GetRange(); ++t)
        SetCostData(crShare, t, Currency::FromRaw(-10000));
}

TMasterObject *TExpensesItem::GetProductList()
{
    // The call climbs until it meets a row with its own setting, whose list is then in force. A
    // row without a parent uses its own list.
    if (GetUsedParentTuning())
        if (TCustomExpensesItem *parent = ExpenseParent())
            return parent->GetProductList();
    return FProductList.get();
}

void TExpensesItem::CalcCostProduct(int FromIndex, int ToIndex)
{
    if (GetIsFact())
        return;
    // Groups are summed from their children, except those of group 1, which go on and ask the
    // family like a leaf.
    if (GetCount() > 0 && GetGroupNo() != 1) {
        TCustomExpensesItem::CalcCostProduct(FromIndex, ToIndex);
        return;
    }
    // Without either option the output cost of a leaf is S itself, and storing here would
    // overwrite the entered value.
    if (!WithNZP() && !WithSemiProducts())
        return;
    if (GetInTotal() != meINTOTAL && GetIdentNo() != kPayrollChargesIdent)
        return;
    for (int t = FromIndex; t <= ToIndex; ++t)
        SetExpSValue(t, FamilyPart(274, t));
}

Currency TExpensesItem::FamilyPart(quint16 Code, int T)
{
    // The family's products know how much of this row falls into the period; a deleted row is not
    // asked about and gives zero.
    return GetDeleted() ? Currency() : AskRowInfo(Owner(), Code, this, T);
}

double TExpensesItem::FactConversion(int I)
{
    // The factor stays 1 without a family or an answer. A negative one is a signal: the callers
    // then give zero for the period.
    double f = 1.0;
    if (TKvorObject *family = Owner())
        family->GetInfo(&f, 251, I, 0);
    return f;
}

void TExpensesItem::CalcCostPrice(int FromIndex, int ToIndex)
{
    // Own children are calculated before the sum below reads them. Rows that are only listed here
    // belong to another parent, which calculates them, but they do count in the sum. Ident 12 is
    // treated as a leaf even when it has children.
    if (GetCount() > 0 && GetIdentNo() != 12) {
        // Shared by all levels of the recursion, which does no harm because it keeps only the
        // class met last, not an object.
        thread_local TClassCast<TExpensesItem> asExpense;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = asExpense(GetItems(i)); child && child->GetParent() == this)
                child->CalcCostPrice(FromIndex, ToIndex);
        if (GetIsPlan() && (GetIsDirectCost() || EcoFlagSet(efMATRES)))
            for (int t = FromIndex; t <= ToIndex; ++t) {
                Currency sum;
                for (int i = 0; i < GetCount(); ++i)
                    if (auto *child = asExpense(GetItems(i)))
                        sum += child->GetSRValue(t);
                SetCostData(crCostPrice, t, sum);
            }
        return;
    }
    // Nothing is stored for these rows, as GetSRValue derives their cost price from S or from
    // their children.
    if (GetIsFact() || EcoFlagSet(efONREALISATION))
        return;
    const qint16 g = GetGroupNo();
    const bool applies = g == kIndirectGroup || g == 1 ||
                         (g == kDirectGroup && ((GetIdentNo() != 0 && GetInTotal() == meINTOTAL) ||
                                                GetIdentNo() == kPayrollChargesIdent));
    if (!applies)
        return;
    for (int t = FromIndex; t <= ToIndex; ++t)
        SetCostData(crCostPrice, t, FamilyPart(254, t));
}

Currency TExpensesItem::GetSRValue(int I)
{
    if (GetDeleted())
        return Currency();
    // From here the order of the cases matters: each takes the rows that the later ones would
    // otherwise answer from the table or from the children.
    if (EcoFlagSet(efONREALISATION))
        return GetSValue(I);
    if (GetIsFact()) {
        const double f = FactConversion(I);
        if (f < 0)
            return Currency();
        // An S of 200 with a factor of 0.9 gives 180. Material groups are not answered here; they
        // fall through to the sum of their children, each of which applies the factor itself.
        if ((GetInTotal() == meINTOTAL && GetCount() == 0) || !EcoFlagSet(efMATRES))
            return GetSValue(I) * f;
    }
    thread_local TClassCast<TCustomEcoItem> asEco;
    if (GetIsPlan() && GetEntType() != etPRODUCTION && GetEntType() != etAGRO) {
        // Plans without products of their own keep no stock and no work in
        // progress: all of a period's cost is in that period's cost price,
        // as their variable expenses give it, and a group's is its rows'.
        if (GetCount() == 0)
            return GetSValue(I);
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = asEco(GetItems(i)))
                sum += child->GetSRValue(I);
        return sum;
    }
    // Plans and leaves read what CalcCostPrice stored, so it must have run for the period. The sum
    // below serves rows with flag 2 and groups of fact variants.
    if (!FlagSet(2) && (GetIsPlan() || GetCount() == 0))
        return I >= 0 && I <= GetRange() ? GetCostData(crCostPrice, I) : Currency();
    Currency sum;
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = asEco(GetItems(i)))
            sum += child->GetSRValue(I);
    return sum;
}

Currency TExpensesItem::GetNRValue(int I)
{
    if ((EcoFlagSet(efONLYCOST) && !EcoFlagSet(efOPF)) || GetDeleted())
        return Currency();
    if (GetIsFact()) {
        const double f = FactConversion(I);
        if (f < 0)
            return Currency();
        if (GetInTotal() == meINTOTAL && !FlagSet(4))
            return FlagSet(0x2000) ? GetNValue(I) : GetNValue(I) * f;
    }
    if (EcoFlagSet(efSALARY) || EcoFlagSet(efOPF))
        return GetNValue(I);
    // The charges have no quantity of their own and show the cost price of the row they import as
    // their base.
    if (GetGroupNo() == kDirectGroup && GetIdentNo() == kPayrollChargesIdent)
        return HasImport() ? KindOf(dynamic_cast<TKvorItem *>(GetImportItem()), I, kKindSRounded) : Currency();
    if (EcoFlagSet(efSUBSUBTOTAL) && EcoFlagSet(efHASNATDATA)) {
        Currency sum;
        for (int i = 0; i < GetCount(); ++i)
            if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i)))
                sum += KindOf(child, I, kKindNRounded);
        return sum;
    }
    // The quantity that the cost price stands for at the period's price: a cost price of 500 at a
    // price of 25 gives 20.
    return EcoDivide(GetSRValue(I), GetCValue(I));
}

Currency TExpensesItem::GetCRValue(int I)
{
    if (FlagSet(0x200) && !FlagSet(0x40000))
        return Currency();
    // The average price inside the cost price. For rows whose NR was itself found by dividing by
    // C, this leads back to C, apart from rounding.
    return EcoDivide(GetSRValue(I), GetNRValue(I));
}

void TExpensesItem::SetData(Currency AData, int I, int J)
{
    switch (J) {
    case kKindN: SetExpNValue(I, AData); return;
    // Goes straight to the table and not through SetExpSValue, so S of a plain leaf is left alone.
    case kKindSAlias14:
        if (I >= 0 && I <= GetRange())
            SetCostData(crOutput, I, AData);
        return;
    case kKindNAlias34: SetNValue(I, AData); return;
    case 45:
        if (I >= 0 && I <= GetRange())
            SetCostData(WithSemiProducts() && GetCount() == 0 ? crSemiProduct : crOutput, I, AData);
        return;
    case kKindSRounded:
        if (I >= 0 && I <= GetRange())
            SetCostData(crCostPrice, I, AData);
        return;
    default: TCustomExpensesItem::SetData(AData, I, J); return;
    }
}

TTypeEcoData TExpensesItem::GetDataType(int J, int I)
{
    if (J == kKindNAlias34) {
        // N of a salary row is a number of staff; a row with cost only has no quantity to show.
        if (EcoFlagSet(efSALARY))
            return dtStaff;
        return EcoFlagSet(efONLYCOST) ? dtNone : dtNat;
    }
    return TCustomExpensesItem::GetDataType(J, I);
}

quint16 TExpensesItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == 276) {
        Dst.Ref<TMasterObject *>("TExpensesItem.GetInfo") = GetMasterList();
        return Code;
    }
    return TCustomExpensesItem::GetInfo(Dst, Code, I, J);
}

void TExpensesItem::Insert(int Idx, TKvorObject *AItem)
{
    TCustomExpensesItem::Insert(Idx, AItem);
    auto *child = dynamic_cast<TExpensesItem *>(AItem);
    // When a row gets its first child it turns from a leaf into a group, whose cost price is
    // summed from its children. The stored values are handed to that child so that the total stays
    // the same until the next calculation. The copy assumes that the child has as many periods as
    // the group.
    if (GetInUse() || GetCount() != 1 || !child)
        return;
    for (int t = 0; t <= GetRange(); ++t)
        child->SetCostData(crCostPrice, t, GetCostData(crCostPrice, t));
}

int TExpensesItem::GetChildrenCount()
{
    int n = 0;
    // GetCount includes deleted and invisible rows; this count leaves them out.
    for (int i = 0; i < GetCount(); ++i)
        if (auto *child = dynamic_cast<TKvorItem *>(GetItems(i));
            child && !child->EcoFlagSet(efDELETED) && !child->EcoFlagSet(efINVISIBLE))
            ++n;
    return n;
}

void TExpensesItem::LoadHeadFromStream(TStream &Stream)
{
    TCustomExpensesItem::LoadHeadFromStream(Stream);
    const int version = ReadingFormatVersion();
    // Only these two formats hold a string at this place, after all other head data. It must be
    // read there and nowhere else, or what follows in the stream would be read from the wrong
    // position.
    if (version == 9 || version == 10)
        SetCharCode(ReadString(Stream));
}
