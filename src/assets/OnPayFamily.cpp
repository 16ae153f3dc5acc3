/*
 * Works out revenue, cost of sales and profit on the basis of money received. Parse must run
 * first: it creates the result items and binds them to the revenue, cost and profit rows. Evaluate
 * then fills the revenue received, from which DoEvaluate derives the matching cost and the profit.
 * Costs are matched to receipts by ratios of cost to revenue, taken from the period, the reported
 * figures or the earlier periods.
 */
#include "assets/OnPayFamily.h"

#include "assets/AssetValues.h"
#include "core/Exceptions.h"
#include "economics/OneDataItems.h"

using namespace Qt::StringLiterals;
using AssetValues::KindOf;
using AssetValues::RequiredRow;

KVOR_DEFINE_OBJECT_CLASS(TOnPayFamily, TFamily)

namespace {

constexpr qint16 kBalanceDataFamilyNo = 110;
constexpr qint16 kDebtsFamilyNo = 32;
constexpr qint16 kOperationsFamilyNo = 22;
constexpr qint16 kReportedFamilyNo = 105;

Currency Times(Currency Value, long double Factor)
{
    return Currency::FromLongDouble(Value.ToLongDouble() * Factor);
}

// C x (Q / R), rounded once; Q itself when R is 0.
Currency Share(Currency C, Currency Q, Currency R)
{
    if (R.IsZero())
        return Q;
    return Currency::FromLongDouble(C.ToLongDouble() * Q.ToLongDouble() / R.ToLongDouble());
}

} // namespace

TOnPayFamily::TOnPayFamily(TKvorHostObject *AOwner) : TFamily(AOwner)
{
    FIdentNo = kOnPayFamilyNo;
    FPriority = 61;
}

bool TOnPayFamily::GetPolicy()
{
    TKvorObject *project = GetProject();
    // The project's policy wins; the comparison with this keeps the call from recursing into
    // itself.
    return project && project != this ? project->GetPolicy() : TFamily::GetPolicy();
}

void TOnPayFamily::Parse()
{
    constexpr const char *place = "TOnPayFamily.Parse";
    TKvorItem *gain = RequiredRow(this, 20, 1, 0, place);
    TKvorItem *cost = RequiredRow(this, 21, 6, 0, place);
    TKvorItem *profit = RequiredRow(this, 24, 128, 1, place);
    RunInUpdate([&] {
        // The items are created on the first Parse and kept; later calls just bind them again to
        // the rows found.
        if (!FGainSt) {
            FGainSt = new TSimpleItem(this);
            FNDSGain = new TStorageItem(this);
            FNDSGain->SetGroupNo(1);
            FNDSGain->SetIdentNo(1);
            FCostSt = new TSimpleItem(this);
            FValProfit = new TSimpleItem(this);
        }
        FGainSt->SetMaster(gain);
        FCostSt->SetMaster(cost);
        FValProfit->SetMaster(profit);
    });
}

void TOnPayFamily::Evaluate(int FromIndex, int ToIndex)
{
    // Under the other policy, or when just the opening column is asked for, there is nothing to
    // compute. The opening column is also skipped when it begins the range.
    if (GetPolicy() || ToIndex == 0)
        return;
    RunInUpdate([&] { DoEvaluate(FromIndex == 0 ? 1 : FromIndex, ToIndex); });
}

long double TOnPayFamily::WithoutVatFactor()
{
    // The rate of period 1 serves the whole plan. At 20 % the raw value is 2000, the factor is
    // 10000 / 12000, and a receipt of 120 leaves 100 without VAT.
    const qint64 rate = KindOf(RequiredRow(this, 23, 1, 1, "TOnPayFamily.GainOnPayEvaluate"), 1, 95).Raw();
    // A rate of -100 % would divide by zero: nothing is left without VAT then.
    return rate + 10000 != 0 ? 10000.0L / (long double)(rate + 10000) : 0.0L;
}

void TOnPayFamily::GainOnPayEvaluate(int FromIndex, int ToIndex)
{
    constexpr const char *place = "TOnPayFamily.GainOnPayEvaluate";
    KVOR_ASSERT(FGainSt && FNDSGain, "TOnPayFamily.GainOnPayEvaluate");
    const long double m = WithoutVatFactor();
    TKvorItem *receipts[] = {
        RequiredRow(this, kBalanceDataFamilyNo, 6, 1100, place), RequiredRow(this, kBalanceDataFamilyNo, 6, 1200, place),
        RequiredRow(this, kBalanceDataFamilyNo, 6, 3100, place), RequiredRow(this, kBalanceDataFamilyNo, 6, 3200, place),
        RequiredRow(this, kDebtsFamilyNo, 24, 110, place),       RequiredRow(this, kDebtsFamilyNo, 24, 210, place)};
    for (int i = FromIndex; i <= ToIndex; ++i) {
        Currency g;
        for (TKvorItem *row : receipts)
            g += row->GetSValue(i);
        // The sum with VAT goes to FNDSGain and the sum without it to FGainSt, both from the same
        // receipts.
        FNDSGain->SetSValue(i, g);
        FGainSt->SetSValue(i, Times(g, m));
    }
}

void TOnPayFamily::DoEvaluate(int FromIndex, int ToIndex)
{
    constexpr const char *place = "TOnPayFamily.DoEvaluate";
    // The receipts must be computed first, because the profit below reads FGainSt.
    GainOnPayEvaluate(FromIndex, ToIndex);
    auto *G = dynamic_cast<TKvorItem *>(GetGainItem());
    auto *P = dynamic_cast<TKvorItem *>(GetCostPriceItem());
    KVOR_ASSERT(G && P, "TOnPayFamily.DoEvaluate");
    const long double m = WithoutVatFactor();
    TKvorItem *sales1 = RequiredRow(this, kBalanceDataFamilyNo, 6, 1100, place);
    TKvorItem *sales2 = RequiredRow(this, kBalanceDataFamilyNo, 6, 1200, place);
    TKvorItem *other1 = RequiredRow(this, kBalanceDataFamilyNo, 6, 3100, place);
    TKvorItem *other2 = RequiredRow(this, kBalanceDataFamilyNo, 6, 3200, place);
    TKvorItem *debts1 = RequiredRow(this, kDebtsFamilyNo, 24, 110, place);
    TKvorItem *debts2 = RequiredRow(this, kDebtsFamilyNo, 24, 210, place);
    TKvorItem *operations = RequiredRow(this, kOperationsFamilyNo, 48, 0, place);
    const Currency reportedGain = KindOf(RequiredRow(this, kReportedFamilyNo, 1, 100, place), 0, 0);
    const Currency reportedCost = KindOf(RequiredRow(this, kReportedFamilyNo, 1, 200, place), 0, 0);
    const auto costOf = [&](int i) { return KindOf(P, i, 100); };
    // Revenue and cost of the periods before the one computed, for the share of other receipts.
    Currency gainBefore, costBefore;
    // The running totals are rebuilt from period 1, so that a calculation starting midway gives
    // the same shares as a full one.
    for (int k = 1; k < FromIndex; ++k) {
        gainBefore += G->GetSValue(k);
        costBefore += costOf(k);
    }
    const int range = GetRange();
    // The loop goes on to the last period, past ToIndex, because a change in one period alters the
    // totals that later periods use.
    for (int i = FromIndex; i <= range; ++i) {
        const Currency gain = G->GetSValue(i);
        const Currency cost = costOf(i);
        // Sales revenue received: the cost of sales in the share that was paid.
        Currency q = Times(sales1->GetSValue(i) + sales2->GetSValue(i), m);
        // With a cost of 600, revenue of 1000 and 500 received, the cost is 300. Without revenue
        // it is zero; Share would otherwise return the receipt itself.
        Currency s = gain.IsZero() ? gain : Share(cost, q, gain);
        // Opening receivables collected, at the reported margin (or the period's own).
        q = Times(debts1->GetSValue(i) + debts2->GetSValue(i), m);
        if (!q.IsZero())
            s += reportedGain.IsZero() ? Share(cost, q, gain) : Share(reportedCost, q, reportedGain);
        // Other receipts, at the margin of the periods before (of period 1 itself at first).
        q = Times(other1->GetSValue(i) + other2->GetSValue(i), m);
        if (!q.IsZero())
            s += i < 2 ? Share(cost, q, gain) : Share(costBefore, q, gainBefore);
        FCostSt->SetSValue(i, s);
        FValProfit->SetSValue(i, FGainSt->GetSValue(i) - s + operations->GetSValue(i));
        // The totals grow after use, so each period sees just those before it.
        gainBefore += gain;
        costBefore += cost;
    }
}
