/*
 * Computes the reported economic and expense rows: what they show and export from their stored
 * figures, and the rows that are worked out from other rows. A deleted row answers zero and money
 * values are divided by 1000 in denominated periods. Expense rows also apply a cost-to-cost rate,
 * which they ask of their owning section through GetInfo. CostToCostEvaluate works that rate out
 * per period and keeps it in the cost-to-cost row. The difference and cost-to-cost rows must run
 * Init before they are evaluated, because Init finds the two source rows that the callbacks assert
 * on.
 */
#include "economics/FactEcoItems.h"

#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/Families.h"
#include "core/KvorTypes.h"
#include "core/StreamFormat.h"
#include "economics/EcoConsts.h"

#include <cmath>

using namespace eco;

KVOR_DEFINE_OBJECT_CLASS(TEcoItem, TCustomEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TFactExpensesItem, TCustomExpensesItem)
KVOR_DEFINE_OBJECT_CLASS(TFactImportItem, TEcoItem)
KVOR_DEFINE_OBJECT_CLASS(TFactDifferenceItem, TFactImportItem)
KVOR_DEFINE_OBJECT_CLASS(TFactCostToCostItem, TFactDifferenceItem)

namespace {

constexpr quint16 kInfoCostShare = 250;

bool CostingKind(TKvorObject *Item)
{
    const TCalcType kind = Item->GetEntType();
    return kind == etPRODUCTION || kind == etAGRO;
}

// The answers both reported rows give alike; 0 when the code is not one of them.
quint16 ReportedRowInfo(TCustomEcoItem *Row, TInfoDst Dst, quint16 Code, int I)
{
    constexpr const char *kPlace = "TEcoItem.GetInfo";
    switch (Code) {
    case kInfoCostShare: {
        double &share = Dst.Ref<double>(kPlace);
        // Rows outside the condition below keep the full share of 1. The others answer their part
        // of the summary cost: S of 250 against a total of 1000 gives 0.25, and a zero total gives
        // 0 instead of a division.
        share = 1.0;
        if (Row->BelongsTo(6) || (Row->GetGroupNo() == 0 && Row->GetIdentNo() == 2)) {
            const Currency total = ItemData(Row->GetSumCostItem(), I, kKindS);
            share = total.IsZero() ? 0.0 : Row->GetSValue(I).ToDouble() / total.ToDouble();
        }
        return Code;
    }
    case kInfoAnalysed: {
        const qint16 ident = Row->GetIdentNo();
        const bool payment = Row->GetGroupNo() == kDirectGroup && ident >= 61 && ident <= 67;
        const bool analysed = Row->IsSystemItem() && !Row->EcoFlagSet(efNOANL) && !Row->EcoFlagSet(efONLYPLAN) &&
                              !Row->EcoFlagSet(efNDS) && !payment;
        // The answer is -1 for yes and 0 for no. The returned code only says that the question was
        // answered, so callers must read the stored value.
        Dst.StoreInteger(analysed ? -1 : 0, kPlace);
        return Code;
    }
    default:
        // Zero sends the GetInfo methods of both row classes on to their base class.
        return 0;
    }
}

// The values of one date carried into a row of another currency scale.
void ImproveReportedData(TCustomEcoItem *Row, TKvorItem *Dest, TDateTime ADate)
{
    KVOR_ASSERT(Dest != nullptr, "TEcoItem.ImproveData");
    TEcoItemDataStruct record;
    KvorInitEcoItemDataStruct(&record);
    record.Date = ADate;
    Row->AskData(static_cast<TKvorCreateStruct *>(&record));
    if (Dest->GetScaleID() != Row->GetScaleID()) {
        double f = GetCurrencyScaleRate(Row->GetGuideID(), Row->GetScaleID(), Dest->GetScaleID(), ADate);
        // The rate is cut to four decimals before use, so 0.123456 converts as 0.1235.
        f = std::round(f * 10000.0) / 10000.0;
        record.S = record.S * f;
        // S and exactly one of the other two values are converted, which keeps S equal to N times
        // C. At rate 2, S 100, N 50, C 2 becomes 200, 100, 2 when N is money, and 200, 50, 4 when
        // N is a quantity.
        if (Row->GetNatIsCost())
            record.N = record.N * f;
        else
            record.C = record.C * f;
    }
    Dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
}

} // namespace

// Brings money of a denominated period to the new unit, so 5000 becomes 5. Quantities must not
// pass through here; callers check GetNatIsCost first.
Currency DenominatedValue(TKvorObject *Item, int I, Currency Value)
{
    return !Value.IsZero() && Item->ValidDenomination(I) ? Value / 1000.0 : Value;
}

void JoinDatedValues(TCustomEcoItem *Row, TJoinStruct *P, const char *Place)
{
    const TDatedJoinStruct *join = DatedJoinRecord(P);
    auto *dest = join ? dynamic_cast<TKvorItem *>(join->Dest) : nullptr;
    if (!dest)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
    // A live source revives a deleted destination, while a deleted source leaves the destination's
    // state as it is.
    if (!Row->GetDeleted())
        dest->SetDeleted(false);
    for (TDateTime date : join->Dates) {
        TEcoItemDataStruct record;
        KvorInitEcoItemDataStruct(&record);
        // Drops the time of day, so the record is asked for and assigned by whole date.
        record.Date = std::trunc(date);
        Row->AskData(static_cast<TKvorCreateStruct *>(&record));
        dest->AssignData(static_cast<TKvorCreateStruct *>(&record));
    }
}

// ---- TEcoItem ---------------------------------------------------------------------------------

void TEcoItem::Init(void *P)
{
    // A row that takes its values from another section is filled by that section.
    if (HasFarImport()) {
        SetOnEvaluate(nullptr);
        return;
    }
    TCustomEcoItem::Init(P);
}

TColor TEcoItem::GetTextColor()
{
    if (GetIdentNo() == 0 || EcoFlagSet(efTOTAL) || GetGroupNo() == 128)
        return clNavy;
    return clWindowText;
}

Currency TEcoItem::GetSRValue(int I)
{
    if (GetDeleted())
        return Currency();
    return DenominatedValue(this, I, GetSValue(I));
}

void TEcoItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    ImproveReportedData(this, Dest, ADate);
}

quint16 TEcoItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (quint16 answered = ReportedRowInfo(this, Dst, Code, I))
        return answered;
    return TCustomEcoItem::GetInfo(Dst, Code, I, J);
}

TVarExpenses TEcoItem::DoGetInTotal()
{
    return BelongsTo(6) ? meINTOTAL : veNONE;
}

void TEcoItem::JoinTo(TJoinStruct *P)
{
    JoinDatedValues(this, P, "TEcoItem.JoinTo");
}

void TEcoItem::CopyData(int J, int FromIndex, int ToIndex)
{
    // A row filled from another section refuses the copy for every column; a row with another
    // import refuses it only for column 1. ClearData keeps the same rule.
    if (HasFarImport() || (J == 1 && HasImport()))
        return;
    TCustomEcoItem::CopyData(J, FromIndex, ToIndex);
}

void TEcoItem::ClearData(int J, int FromIndex, int ToIndex)
{
    if (HasFarImport() || (J == 1 && HasImport()))
        return;
    TCustomEcoItem::ClearData(J, FromIndex, ToIndex);
}

void TEcoItem::LoadHeadFromStream(TStream &Stream)
{
    TCustomEcoItem::LoadHeadFromStream(Stream);
    // In these format versions the code string follows the inherited head, so it must be read
    // after the base call and only for them; otherwise the stream position would be wrong for
    // whatever is read next.
    const qint32 version = ReadingFormatVersion();
    if (version >= 8 && version <= 10)
        SetCharCode(ReadString(Stream));
}

// ---- TFactExpensesItem --------------------------------------------------------------------------

double TFactExpensesItem::CostToCostRate(int I)
{
    // Without an owner, or when the section does not answer, the rate stays 1 and costs are left
    // unscaled. A negative rate is a marker and not a factor.
    double f = 1.0;
    if (TKvorObject *family = Owner())
        family->GetInfo(&f, eco::kInfoCostToCostRate, I, 0);
    return f;
}

TColor TFactExpensesItem::GetTextColor()
{
    if (GetIdentNo() != 0 && !EcoFlagSet(efTOTAL))
        return clWindowText;
    return GetGroupNo() == 2 || GetGroupNo() == 4 ? TColor(0x8000) : clNavy;
}

// The special cases are tried in order and the first that fits returns; only ordinary rows reach
// the scaling at the end.
Currency TFactExpensesItem::GetSRValue(int I)
{
    if (GetDeleted())
        return Currency();
    const auto childrenSum = [&] {
        Currency sum;
        ForEachEcoChild([&](TCustomEcoItem *child) { sum += child->GetSRValue(I); });
        return sum;
    };
    const qint16 group = GetGroupNo(), ident = GetIdentNo();
    // The head row of the group does not use its own S but takes that of another row of the
    // section.
    if (group == 6 && ident == 0) {
        TKvorObject *reportCost = SearchObject(GetFamilyNo(), 0, 4);
        return DenominatedValue(this, I, ItemData(reportCost, I, kKindS));
    }
    // The children's answers are already scaled and denominated, so their sum is returned as it
    // is; adjusting it again would apply the factors twice.
    if (BelongsTo(6) && (EcoFlagSet(efTOTAL) || EcoFlagSet(efSUBTOTAL)))
        return childrenSum();
    const TVarExpenses mode = GetInTotal();
    if (group == kDirectGroup && (mode == meFORUNIT || mode == meFOREACH)) {
        if (EcoFlagSet(efSUBSUBTOTAL))
            return childrenSum();
        if (ident == kPayrollChargesIdent) {
            const Currency n = GetNValue(I);
            if (n.IsZero())
                return Currency();
            // The charges follow their base: S is scaled by the adjusted N over the stored N. With
            // S 300, N 1000 and adjusted N 800 the result is 240. Raw values can be used because
            // their common scale cancels out.
            const long double share = (long double)GetNRValue(I).Raw() / (long double)n.Raw();
            return Currency::FromRaw(RoundHalfEvenToInt64((long double)GetSValue(I).Raw() * share));
        }
    }
    Currency r = GetSValue(I);
    if (CostingKind(this) && (group == kDirectGroup || group == kIndirectGroup)) {
        const double f = CostToCostRate(I);
        // A negative rate means no reported cost is left to spread, so the row answers zero even
        // if it is not in group 6 and would not be scaled.
        if (f < 0)
            return Currency();
        if (BelongsTo(6))
            r = r * f;
    }
    return DenominatedValue(this, I, r);
}

Currency TFactExpensesItem::GetNRValue(int I)
{
    if (EcoFlagSet(efONLYCOST) || GetDeleted())
        return Currency();
    const bool costRow = BelongsTo(6);
    double f = 1.0;
    if (costRow) {
        f = CostToCostRate(I);
        if (f < 0)
            return Currency();
    }
    // The base of the charges is read from the import row, which must exist. GetSRValue relies on
    // this value for its ratio.
    if (GetGroupNo() == kDirectGroup && GetIdentNo() == kPayrollChargesIdent) {
        TKvorObject *import = HasImport() ? GetImportItem() : nullptr;
        if (!import)
            throw EAssertionFailed(QStringLiteral("Assertion failure"));
        return ItemData(import, I, kKindSRounded);
    }
    Currency r = GetNValue(I);
    if (GetNatIsCost()) {
        r = DenominatedValue(this, I, r);
        // The rows exempted here keep N unscaled because GetCRValue applies the rate to their
        // price; scaling both would count it twice.
        if (costRow && !EcoFlagSet(efSALARY) && GetIdentNo() != 12 && GetIdentNo() != 31)
            r = r * f;
    }
    return r;
}

Currency TFactExpensesItem::GetCRValue(int I)
{
    if (EcoFlagSet(efONLYCOST) || GetDeleted())
        return Currency();
    Currency r = GetCValue(I);
    if (!GetNatIsCost())
        r = DenominatedValue(this, I, r);
    // The counterpart of the exemption in GetNRValue: with N 100, C 5 and rate 0.8 the price
    // becomes 4 and N stays 100, which matches S going from 500 to 400.
    if (BelongsTo(6) && (GetIdentNo() == 12 || GetIdentNo() == 31 || EcoFlagSet(efSALARY)))
        r = r * CostToCostRate(I);
    return r;
}

TMasterObject *TFactExpensesItem::GetProductList()
{
    // Climbs while rows use their parent's tuning, and stops below a total or subtotal, whose list
    // is not taken over.
    if (GetUsedParentTuning())
        if (TCustomExpensesItem *parent = ExpenseParent();
            parent && !parent->EcoFlagSet(efTOTAL) && !parent->EcoFlagSet(efSUBTOTAL))
            return parent->GetProductList();
    return GetOwnProductList();
}

TVarExpenses TFactExpensesItem::DoGetInTotal()
{
    const TCalcType kind = GetEntType();
    if (kind != etPRODUCTION && kind != etSERVICE && kind != etAGRO)
        return veNONE;
    return TCustomExpensesItem::DoGetInTotal();
}

TIndirectCostsByProduct TFactExpensesItem::GetIndirectCostByProduct()
{
    return EcoFlagSet(efTOTAL) ? icpAllProducts : TCustomExpensesItem::GetIndirectCostByProduct();
}

bool TFactExpensesItem::GetIsIndirectCost()
{
    return BelongsTo(6) && GetInTotal() == meINTOTAL;
}

bool TFactExpensesItem::GetNatIsCost()
{
    // Narrower than the base rule: a row with natural data that imports from another section keeps
    // N as a quantity, so N is neither denominated nor scaled by the rate.
    return !EcoFlagSet(efHASNATDATA) || (HasImport() && !HasFarImport());
}

void TFactExpensesItem::ImproveData(TKvorItem *Dest, TDateTime ADate)
{
    ImproveReportedData(this, Dest, ADate);
}

quint16 TFactExpensesItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (quint16 answered = ReportedRowInfo(this, Dst, Code, I))
        return answered;
    return TCustomExpensesItem::GetInfo(Dst, Code, I, J);
}

void TFactExpensesItem::JoinTo(TJoinStruct *P)
{
    JoinDatedValues(this, P, "TFactExpensesItem.JoinTo");
}

// ---- computed rows ----------------------------------------------------------------------------

void TFactImportItem::Init(void *)
{
    FImport = dynamic_cast<TKvorItem *>(GetImportItem());
    SetOnEvaluate(nullptr);
}

// Stores S alone; N and C are not re-derived from it.
void TFactImportItem::SetSValue(int I, Currency Value)
{
    KVOR_ASSERT(HasMatrix() && I >= 1 && I <= GetRange(), "TFactImportItem.SetSValue");
    if (Value == MatrixValue(I, 0))
        return;
    // Must be read before RunInUpdate starts an update of its own. Only a change from outside
    // marks the row modified; evaluation and loading do not.
    const bool wasUpdating = Updating();
    RunInUpdate([&] { StoreMatrixValue(I, 0, Value); });
    if (!wasUpdating && !GetLoading())
        SetModified(true);
}

void TFactDifferenceItem::Init(void *)
{
    FImport = dynamic_cast<TKvorItem *>(GetImportItem());
    KVOR_ASSERT(FImport != nullptr, "TFactDifferenceItem.Init");
    auto *eco = dynamic_cast<TCustomEcoItem *>(FImport);
    // Product rows are compared with a different row of the section than cost rows, and this
    // choice selects it.
    const bool product = eco ? eco->BelongsTo(1) : FImport->GetGroupNo() == 1;
    FSecond = dynamic_cast<TKvorItem *>(SearchObject(GetFamilyNo(), 0, product ? 3 : 4));
    KVOR_ASSERT(FSecond != nullptr, "TFactDifferenceItem.Init");
    SetOnEvaluate(DifferenceEvaluate);
}

void TFactCostToCostItem::Init(void *)
{
    // The first source is the cost price row here, not the import row that the parent class uses.
    FImport = dynamic_cast<TKvorItem *>(GetCostPriceItem());
    KVOR_ASSERT(FImport != nullptr, "TFactCostToCostItem.Init");
    FSecond = dynamic_cast<TKvorItem *>(SearchObject(Owner() ? Owner()->GetIdentNo() : 0, 0, 4));
    KVOR_ASSERT(FSecond != nullptr, "TFactCostToCostItem.Init");
    SetOnEvaluate(CostToCostEvaluate);
}

double TFactCostToCostItem::GetRate(int I)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TFactCostToCostItem.GetRate");
    // Periods whose rate was never stored answer 0, including before the first SetRate.
    return size_t(I) < FRates.size() ? FRates[size_t(I)] : 0.0;
}

void TFactCostToCostItem::SetRate(int I, double Value)
{
    KVOR_ASSERT(I >= 1 && I <= GetRange(), "TFactCostToCostItem.SetRate");
    // One slot more than the range, because periods count from 1. A changed range resizes the
    // list, keeping the rates that still fit and filling new slots with 0.
    if (FRates.size() != size_t(GetRange()) + 1)
        FRates.resize(size_t(GetRange()) + 1, 0.0);
    FRates[size_t(I)] = Value;
}

void TFactCostToCostItem::GetData(Currency &AData, int I, int)
{
    const double rate = I >= 1 && I <= GetRange() ? GetRate(I) : 0.0;
    // Shows the rate as a fixed-point number, 0.8 as raw 8000, with the negative marker shown as
    // 0.
    const qint64 raw = std::llround(rate * 10000.0);
    AData = Currency::FromRaw(raw < 0 ? 0 : raw);
}

quint16 TFactCostToCostItem::GetInfo(TInfoDst Dst, quint16 Code, int I, int J)
{
    if (Code == eco::kInfoCostToCostRate) {
        // Hands out the rate unclamped, unlike GetData, so that expense rows can recognise the
        // negative marker.
        Dst.Ref<double>("TFactCostToCostItem.GetInfo") = GetRate(I);
        return Code;
    }
    return TFactDifferenceItem::GetInfo(Dst, Code, I, J);
}

// ---- evaluation callbacks -------------------------------------------------------------------------

void DifferenceEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TFactDifferenceItem *>(Item);
    KVOR_ASSERT(row != nullptr && row->FImport != nullptr && row->FSecond != nullptr, "DifferenceEvaluate");
    // Starts at period 1 at the earliest because SetSValue asserts it; for the same reason ToIndex
    // must stay within the row's range.
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t)
        row->SetSValue(t, ItemData(row->FImport, t, kKindS) - ItemData(row->FSecond, t, kKindS));
}

void CostToCostEvaluate(TKvorItem *Item, int FromIndex, int ToIndex)
{
    auto *row = dynamic_cast<TFactCostToCostItem *>(Item);
    KVOR_ASSERT(row != nullptr && row->FImport != nullptr && row->FSecond != nullptr, "CostToCostEvaluate");
    TKvorObject *family = row->Owner();
    const auto directCosts = [&](int T, int J) {
        // Stays zero when there is no section or it gives no answer, so the whole cost then counts
        // as indirect.
        qint64 raw = 0;
        if (family)
            family->GetInfo(&raw, eco::kInfoDirectCosts, T, J);
        return Currency::FromRaw(raw);
    };
    for (int t = std::max(FromIndex, 1); t <= ToIndex; ++t) {
        // Cleared first, so a row that asks for the rate while this period is being worked out
        // gets 0 and not the result of an earlier evaluation.
        row->SetRate(t, 0.0);
        const Currency total = ItemData(row->FImport, t, kKindS);
        const Currency indirect = total - directCosts(t, 0);
        const Currency directReported = directCosts(t, kKindSRounded);
        double rate = 0.0;
        if (indirect > Currency()) {
            const Currency reported = ItemData(row->FSecond, t, kKindS) - directReported;
            // With a total of 1000 and direct costs of 400, 600 is indirect; reported costs of 880
            // less 400 direct leave 480, so the rate is 0.8. Nothing left on the reported side
            // gives the marker -1, and no indirect cost at all leaves 0.
            rate = reported > Currency() ? reported.ToDouble() / indirect.ToDouble() : -1.0;
        }
        row->SetRate(t, rate);
    }
}
