#pragma once
// The cash of a plan by the direct method, worked out apart from the path the
// forecast balance takes to it: every receipt and payment is summed from what
// the user typed and the rules by which each section settles it, never from
// the paid amounts the plan's rows and totals answer (which the balance's
// cash lines read). A wrong paid amount anywhere on the program's path then
// shows as a difference between the balance's cash line and this figure; the
// identity of the assets and the liabilities cannot see it when the wrong
// figure stands on both sides.
//
// Received:
//  - from customers, partner by partner: the turnover of each period split
//    by the partner's typed shares, the part settled at once paid in its
//    period; the advances typed; the repayments of the short and the long
//    credit, run here over the partner's own balances by the typed
//    repayment percentages (or the typed amounts); each amount with its VAT
//    at the partner's rate and, for a partner with excise, its excise;
//  - the other income typed in "Прочая деятельность" (its rows but those the
//    section fills from other sections: the result of a sale and the
//    exchange differences of the loans);
//  - the prices typed for the fixed assets sold and the proceeds of the
//    materials sold, with the VAT charged on them and on the rent at the
//    rate typed for the other sales;
//  - the loans received by each agreement's schedule, at the rate of the
//    period for an agreement in another currency;
//  - the repayments typed of the opening receivables and the other receipts
//    typed in "Прочие денежные потоки".
// Paid:
//  - to suppliers of resources or goods and of fixed assets, partner by
//    partner as the customers above (a supplier's short-term credit is
//    repaid by the amounts typed; the purchase of an asset whose investment
//    row settles no turnover is paid as it is typed);
//  - at customs, what the imported materials, goods and assets pay as they
//    are bought, and the other costs typed for the investments;
//  - the costs of the cost price that are paid as they are incurred: every
//    row of the costs section typed by the user but the materials and goods
//    (their suppliers are paid), the wages and the contributions and taxes
//    (paid by their payment terms) and the depreciation; the leasing
//    payments by each agreement's schedule, with the VAT to pay typed or
//    copied in each agreement (but in an agricultural plan under the
//    unified agricultural tax, whose costs bear that VAT among their taxes);
//  - the other expenses typed (the rows the section does not fill from the
//    sale of assets, the loans or the taxes);
//  - each wage or tax row by its payment terms: the accrual of the period
//    times the share paid at once, the advances typed and the repayments of
//    the debt the row runs up (by the typed repayment percentage of the
//    debt of the period before); a tax without payment terms at once; the
//    VAT, charged on the partners' turnover and the other sales less what
//    is deducted on purchases and on the leasing payments, to the budget by
//    its calendar rule;
//  - the loans repaid and the interest by each agreement's schedule (the
//    interest of a new agreement worked out here from its rate and debt);
//  - the repayments typed of the opening payables, the other payments typed
//    in "Прочие денежные потоки" (the dividends among them) and the other use
//    of profit typed (the dividends the use of profit declares are paid by
//    the other payments, not again).

#include "assets/PayItems.h"
#include "core/DateSerials.h"
#include "core/FlagLetters.h"
#include "core/KvorItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/EcoItems.h"
#include "loans/LeasingFamilies.h"
#include "loans/LeasingItems.h"
#include "loans/LoanItems.h"
#include "loans/LoansFamily.h"
#include "partners/GoodsCustomerItems.h"
#include "partners/MatResSupplierItems.h"
#include "partners/OPFSupplierItems.h"
#include "partners/PartnerItems.h"
#include "shell/Projects.h"
#include "statements/FinLocalItems.h"

#include <cmath>
#include <string>
#include <vector>

namespace DirectCash {

// A figure of every period 0..Range.
using Flow = std::vector<Currency>;

// One receipt or payment of the plan, period by period.
struct Term {
    std::string Name;
    bool Received = false;
    Flow ByPeriod;
};

namespace detail {

inline Currency ValueOf(TKvorObject *Row, int I, int J)
{
    Currency v;
    if (Row)
        Row->GetData(v, I, J);
    return v;
}

inline TKvorItem *RowAt(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
}

// A money amount times a factor, rounded half away from zero to the raw unit.
inline Currency Times(Currency Value, long double Factor)
{
    if (Value.IsZero() || Factor == 0 || !std::isfinite(Factor))
        return Currency();
    return Currency::FromRaw(qint64(std::llroundl(static_cast<long double>(Value.Raw()) * Factor)));
}

inline bool Live(TKvorItem *Row)
{
    return Row && !Row->FlagSet(kFlagDeleted);
}

// The rows under Row that have none of their own, live ones only.
inline void LeavesOf(TKvorItem *Row, std::vector<TKvorItem *> &Leaves)
{
    for (int k = 0; Row && k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)); Live(child)) {
            if (child->GetCount() > 0)
                LeavesOf(child, Leaves);
            else
                Leaves.push_back(child);
        }
}

// ---- partners ------------------------------------------------------------------------------

// What one partner settles in each period, gross (amount, VAT and, with
// excise, the excise), and the VAT of the four parts of its turnover (the
// VAT charged to customers or deducted on purchases).
struct PartnerFlows {
    Flow Paid, Vat;
};

inline PartnerFlows FlowsOfPartner(TPartnerItem *P, int Range)
{
    PartnerFlows f{Flow(size_t(Range) + 1), Flow(size_t(Range) + 1)};
    const qint16 group = P->GetGroupNo();
    const bool customer = group == 12000;
    const bool excise = P->GetHasExcise();
    const bool exciseByShares = excise && P->IsCalcExciseByPrc();
    const bool byPercent = P->GetIsByPercentCalc();
    const bool mixedRates = P->CanAdjustNDS();
    // Short (index 0, row 6) and long (1, row 7) credit: the debt, its VAT
    // and its excise after the period before.
    Currency debt[2], debtVat[2], debtExcise[2];
    for (int t = 1; t <= Range; ++t) {
        const Currency turnover = ValueOf(P, t, 0);
        const double rate = P->GetNDSRate(t);
        const Currency turnoverExcise = excise ? ValueOf(P, t, 16) : Currency();
        Currency amount[5], exc[5], vat[5];
        for (int k = 1; k <= 4; ++k) {
            const Currency share = ValueOf(P, t, 64 + k);
            amount[k] = Times(turnover, static_cast<long double>(share.Raw()) / 1e9L);
            if (excise)
                exc[k] = exciseByShares ? Times(turnoverExcise, static_cast<long double>(share.Raw()) / 1e9L)
                                        : ValueOf(P, t, 16 + k);
            vat[k] = Times(amount[k] + exc[k], rate);
            f.Vat[size_t(t)] += vat[k];
        }
        Currency paid = amount[1] + vat[1] + exc[1];
        const Currency advance = ValueOf(P, t, 5), advanceExcise = excise ? ValueOf(P, t, 21) : Currency();
        paid += advance + advanceExcise + Times(advance + advanceExcise, rate);
        for (int r = 0; r < 2; ++r) {
            const int row = 6 + r;
            // A customer repays both credits by their percentages, a supplier
            // its long credit; a supplier's short credit is repaid as typed.
            const bool repaymentRow = customer || row == 7;
            Currency repaid, repaidExcise, repaidVat;
            double percent = 0;
            if (t >= 2) {
                if (repaymentRow && byPercent) {
                    // The debt times the repayment percentage, which is shown
                    // (and read here) to four decimals: an amount typed in its
                    // place stands when it lies within what that rounding
                    // leaves open.
                    percent = ValueOf(P, t, 32 + row).ToDouble();
                    repaid = Times(debt[r], percent / 100);
                    const Currency typed = ValueOf(P, t, row);
                    if (qAbs(typed.Raw() - repaid.Raw()) <= qAbs(debt[r].Raw()) / 2000000 + 1)
                        repaid = typed;
                } else {
                    repaid = ValueOf(P, t, row);
                    if (repaymentRow && !debt[r].IsZero())
                        percent = debt[r] < Currency() && repaid > Currency()
                                      ? 100
                                      : double(static_cast<long double>(repaid.Raw()) / debt[r].Raw() * 100);
                }
                if (excise)
                    repaidExcise = exciseByShares && repaymentRow ? Times(debtExcise[r], percent / 100)
                                                                  : ValueOf(P, t, 16 + row);
                repaidVat = repaymentRow && mixedRates ? Times(debtVat[r], percent / 100)
                                                        : Times(repaid + repaidExcise, rate);
            }
            paid += repaid + repaidVat + repaidExcise;
            debt[r] += amount[3 + r] - repaid;
            debtVat[r] += vat[3 + r] - repaidVat;
            debtExcise[r] += exc[3 + r] - repaidExcise;
        }
        // An investment row that settles no turnover pays its suppliers the
        // purchase as it is typed.
        if (group != 12000)
            for (TCustomerItem *row : P->CustomerRows())
                if (row->GetGroupNo() >= 24101 && row->GetGroupNo() <= 24199)
                    paid += ValueOf(row, t, 10);
        f.Paid[size_t(t)] = paid;
    }
    return f;
}

// The partner rows of a status (12000 customers, 18000 suppliers, 24000
// suppliers of fixed assets), the summary and the debt rows left out.
inline std::vector<TPartnerItem *> PartnersOf(TProject *V, qint16 Group)
{
    std::vector<TPartnerItem *> rows;
    if (TKvorHostObject *family = V->GetFamilies(80))
        for (int k = 0; k < family->GetCount(); ++k)
            if (auto *row = dynamic_cast<TPartnerItem *>(family->GetItems(k));
                row && row->GetGroupNo() == Group && row->PartnerIdent() >= 0)
                rows.push_back(row);
    return rows;
}

// ---- payment terms -------------------------------------------------------------------------

// What a payment row pays of Accrual in each period by its typed terms: the
// share paid at once, the advance, and the repayment of the debt it runs up
// (the deferred share), by the repayment percentage of the debt after the
// period before or by the amount typed.
inline Flow PaidByTerms(TPaymentItem *Terms, const Flow &Accrual)
{
    const int range = int(Accrual.size()) - 1;
    Flow paid(Accrual.size());
    const bool byPercent = Terms->GetIsByPercentCalc();
    Currency debt;
    for (int t = 1; t <= range; ++t) {
        const Currency s = Accrual[size_t(t)];
        const auto part = [&](int Kind) {
            return Times(s, static_cast<long double>(ValueOf(Terms, t, Kind).Raw()) / 1e6L);
        };
        Currency repaid;
        if (byPercent)
            repaid = debt.IsZero() ? Currency() : Times(debt, static_cast<long double>(ValueOf(Terms, t, 79).Raw()) / 1e6L);
        else
            repaid = ValueOf(Terms, t, 69);
        paid[size_t(t)] = part(75) + ValueOf(Terms, t, 68) + repaid;
        debt -= repaid;
        if (debt < Currency())
            debt = Currency();
        debt += part(77);
    }
    return paid;
}

// The VAT owed to the budget, paid by its calendar rule: in a quarterly plan
// the VAT of a quarter in the next one; in a monthly plan the VAT of a
// quarter over the three months of the next, a third in whole money units in
// each of the first two and the rest in the third; in a yearly plan three
// quarters in its year and the rest in the next.
inline Flow VatToBudget(TProject *V, const Flow &Owed)
{
    const int range = int(Owed.size()) - 1;
    Flow paid(Owed.size());
    for (int t = 1; t <= range; ++t) {
        Currency p;
        switch (V->GetTimeType()) {
        case ttQUARTER:
            if (t >= 2)
                p = Owed[size_t(t - 1)];
            break;
        case ttYEAR:
            p = Times(Owed[size_t(t)], 0.75L) + (t >= 2 ? Times(Owed[size_t(t - 1)], 0.25L) : Currency());
            break;
        case ttMONTH: {
            int month = 0, day = 0, year = 0;
            DecodeDate(V->GetDate(t - 1), year, month, day);
            const int place = (month - 1) % 3;
            const int last = t - place - 1;
            if (t >= 2 && last >= 1) {
                Currency quarter;
                for (int k = std::max(last - 2, 1); k <= last; ++k)
                    quarter += Owed[size_t(k)];
                const Currency third = Currency::FromInt(qint64(std::trunc(quarter.ToLongDouble() / 3)));
                p = place < 2 ? third : quarter - third - third;
            }
            break;
        }
        default: break;
        }
        paid[size_t(t)] = p;
    }
    return paid;
}

// ---- loans and leasing -----------------------------------------------------------------------

// An agreement's amount of period I in the plan's currency, at the period's
// rate when the agreement is in another.
inline Currency InPlanCurrency(TLoanItem *Loan, int I, Currency Value)
{
    if (Value.IsZero() || Loan->GetLoanScaleID() == Loan->GetScaleID())
        return Value;
    const double rate = Loan->GetCurrRate(Loan->GetGuideID(), Loan->GetLoanScaleID(), Loan->GetScaleID(), Loan->GetDate(I));
    return Currency::FromLongDouble(Value.ToLongDouble() * rate);
}

// The interest a new agreement pays in period I: of a simple agreement whose
// schedule the user did not edit, the debt of the period before its
// repayment (this period's receipt included) times the period's rate (the
// annual rate over the periods of a year) from the first period of paying
// on; of any other, what its schedule says it pays.
inline Flow InterestOf(TLoanItem *Loan, int Range)
{
    Flow interest(size_t(Range) + 1);
    const bool ownRule = Loan->IsNewAgreement() && !Loan->GetOfComplexPercent() && !Loan->GetManuallyEdited();
    const int perYear = Loan->GetTimeType() == ttQUARTER ? 4 : Loan->GetTimeType() == ttMONTH ? 12 : 1;
    const qint64 periodRate = std::llrint(static_cast<long double>(Loan->GetPercentage().Raw()) / perYear);
    const int begin = Loan->BeginDateIndex(), end = Loan->EndDateIndex(), start = Loan->StartPayIndex();
    Currency debt;
    for (int t = 1; t <= Range; ++t) {
        Currency paid = Loan->GetPercentLiabilities(t);
        if (ownRule) {
            debt += Loan->GetCreditObtain(t) - Loan->GetCreditReturn(t);
            if (t >= begin && t <= end && t >= start) {
                // In money units held in a double, then to the raw unit and
                // to the kopeck the schedule keeps, ties to even.
                const double base = double((debt + Loan->GetCreditReturn(t)).Raw());
                const double units = base * (double(periodRate) / 1000000) / 10000;
                const qint64 raw = std::llrint(static_cast<long double>(units) * 10000);
                paid += Currency::FromRaw(std::llrint(double(raw) / 100) * 100);
            }
        } else {
            paid += Loan->GetPercentReturn(t);
        }
        interest[size_t(t)] = paid;
    }
    return interest;
}

// ---- the sections ----------------------------------------------------------------------------

// The typed rows under (Family; Group, Ident) of a section, less the rows it
// fills from other sections (Filled) and the rows it lists from another
// section (the taxes among the other expenses).
inline Flow TypedRows(TProject *V, qint16 Family, qint16 Group, qint16 Ident, std::initializer_list<qint16> Filled)
{
    Flow sum(size_t(V->GetRange()) + 1);
    std::vector<TKvorItem *> leaves;
    LeavesOf(RowAt(V, Family, Group, Ident), leaves);
    for (TKvorItem *row : leaves) {
        if (row->GetFamilyNo() != Family || std::find(Filled.begin(), Filled.end(), row->GetIdentNo()) != Filled.end())
            continue;
        for (int t = 1; t <= V->GetRange(); ++t)
            sum[size_t(t)] += ValueOf(row, t, 0);
    }
    return sum;
}

inline void Add(Flow &Sum, const Flow &More)
{
    for (size_t t = 0; t < Sum.size() && t < More.size(); ++t)
        Sum[t] += More[t];
}

} // namespace detail

// Every receipt and payment of the plan, period by period.
inline std::vector<Term> Terms(TProject *V)
{
    using namespace detail;
    const int range = V->GetRange();
    const size_t n = size_t(range) + 1;
    std::vector<Term> terms;
    const auto add = [&](const char *Name, bool Received, Flow F) { terms.push_back({Name, Received, std::move(F)}); };

    // Partners, and the VAT of their turnover.
    Flow vatOwed(n);
    for (const auto &[group, name] : {std::pair<qint16, const char *>{12000, "customers"}, {18000, "suppliers"},
                                      {24000, "suppliers of fixed assets"}}) {
        Flow paid(n);
        for (TPartnerItem *partner : PartnersOf(V, group)) {
            const PartnerFlows f = FlowsOfPartner(partner, range);
            Add(paid, f.Paid);
            for (size_t t = 0; t < n; ++t)
                vatOwed[t] += group == 12000 ? f.Vat[t] : -f.Vat[t];
        }
        add(name, group == 12000, paid);
    }

    // The other income and expenses typed.
    add("other income", true, TypedRows(V, 22, 16, 0, {26, 32}));
    add("other expenses", false, TypedRows(V, 22, 32, 0, {27, 20, 21, 34}));

    // Sales of fixed assets and materials, with the VAT charged on them and on the rent.
    Flow assetsSold(n), materialsSold(n), otherSalesVat(n);
    {
        std::vector<TKvorItem *> assets;
        LeavesOf(RowAt(V, 25, 8192, 0), assets);
        for (TKvorItem *row : assets)
            for (int t = 1; t <= range; ++t)
                assetsSold[size_t(t)] += ValueOf(row, t, 5);
        if (V->GetEntType() == etPRODUCTION || V->GetEntType() == etAGRO) {
            std::vector<TKvorItem *> materials;
            LeavesOf(RowAt(V, 21, 2, 91), materials);
            for (TKvorItem *row : materials)
                if (row->EcoFlagSet(efMATRES))
                    for (int t = 1; t <= range; ++t)
                        materialsSold[size_t(t)] += ValueOf(row, t, 9);
        }
        TKvorItem *rent = RowAt(V, 22, 16, 4);
        TKvorItem *vatRow = RowAt(V, 23, 0, 25);
        for (int t = 1; vatRow && Live(vatRow) && t <= range; ++t) {
            Currency base;
            for (Currency sale : {Live(rent) ? ValueOf(rent, t, 0) : Currency(), materialsSold[size_t(t)], assetsSold[size_t(t)]})
                if (sale > Currency())
                    base += sale;
            otherSalesVat[size_t(t)] = Times(base, static_cast<long double>(ValueOf(vatRow, t, 95).Raw()) / 10000);
        }
        Add(vatOwed, otherSalesVat);
    }
    add("fixed assets sold", true, assetsSold);
    add("materials sold", true, materialsSold);
    add("VAT of the other sales", true, otherSalesVat);

    // Loans, by each agreement's schedule.
    Flow received(n), repaid(n), interest(n);
    if (auto *loans = dynamic_cast<TLoansFamily *>(V->GetFamilies(kLoansFamilyNo)))
        for (int k = 0; k < loans->GetCount(); ++k)
            if (TLoanItem *loan = loans->Agreement(k); loan && !loan->FlagSet(kLoanDeleted)) {
                const Flow own = InterestOf(loan, range);
                for (int t = 1; t <= range; ++t) {
                    if (loan->IsNewAgreement())
                        received[size_t(t)] += InPlanCurrency(loan, t, loan->GetCreditObtain(t));
                    repaid[size_t(t)] += InPlanCurrency(loan, t, loan->GetCreditReturn(t));
                    interest[size_t(t)] += InPlanCurrency(loan, t, own[size_t(t)]);
                }
            }
    add("loans received", true, received);
    add("loans repaid", false, repaid);
    add("interest paid", false, interest);

    // The opening debts repaid and the other cash flows, as typed.
    {
        Flow receivables = TypedRows(V, 32, 24, 100, {});
        Add(receivables, TypedRows(V, 32, 24, 200, {}));
        add("opening receivables repaid", true, receivables);
        add("opening payables repaid", false, TypedRows(V, 32, 48, 0, {}));
        add("other receipts", true, TypedRows(V, 31, 16, 0, {}));
        add("other payments", false, TypedRows(V, 31, 32, 0, {}));
        // The other use of profit is paid out as it is typed; the dividends
        // the use of profit declares are paid by the other payments above.
        Flow uses(n);
        if (TKvorItem *row = RowAt(V, 34, 96, 33); Live(row))
            for (int t = 1; t <= range; ++t)
                uses[size_t(t)] = ValueOf(row, t, 0);
        add("other use of profit", false, uses);
    }

    // The costs paid as they are incurred: the rows of the cost price the
    // user types, but the materials and goods (their suppliers are paid), the
    // wages and the contributions and taxes (their payment terms pay them);
    // a row the user cannot type into is filled from the section that settles
    // it (the depreciation, the taxes, the leasing payments).
    Flow costs(n);
    {
        const qint16 costsNo = qint16(GetExpensesFamilyNo(V->GetEntType()));
        std::vector<TKvorItem *> rows;
        LeavesOf(RowAt(V, costsNo, 6, 0), rows);
        for (TKvorItem *row : rows) {
            if (row->GetFamilyNo() != costsNo || row->EcoFlagSet(efMATRES) || row->EcoFlagSet(efSALARY) ||
                row->EcoFlagSet(efINSURANCETAX) || row->EcoFlagSet(efTAX) || row->EcoFlagSet(efNOEDIT))
                continue;
            for (int t = 1; t <= range; ++t)
                costs[size_t(t)] += row->GetSValue(t);
        }
    }
    add("costs paid at once", false, costs);

    // What is paid at customs as it is bought, which no supplier is paid:
    // the customs tax and duty, the VAT and the excise of the imported
    // materials and goods; and the other costs and the customs typed for the
    // fixed assets bought.
    Flow customs(n), investments(n);
    for (qint16 group : {qint16(18000), qint16(24000)})
        for (TPartnerItem *partner : PartnersOf(V, group))
            for (TCustomerItem *row : partner->CustomerRows())
                for (int t = 1; t <= range; ++t) {
                    if (auto *material = dynamic_cast<TMatResSupplierItem *>(row); material && material->IsImport())
                        for (int kind : {22, 23, 24, 25})
                            customs[size_t(t)] += ValueOf(row, t, kind);
                    else if (auto *goods = dynamic_cast<TGoodsSupplierItem *>(row); goods && goods->IsImport())
                        for (int kind : {22, 24, 25})
                            customs[size_t(t)] += ValueOf(row, t, kind);
                    else if (dynamic_cast<TOPFSupplierItem *>(row))
                        for (int kind : {11, 23, 24})
                            investments[size_t(t)] += ValueOf(row, t, kind);
                }
    add("customs", false, customs);
    add("investments' other costs and customs", false, investments);

    // Leasing, by each agreement's payments, and the VAT to pay of each
    // agreement, paid to the lessor with them: a VAT on purchases, deducted
    // from the VAT owed to the budget, but in an agricultural plan under the
    // unified agricultural tax, whose costs bear it among their taxes.
    Flow leasing(n), leasingVat(n);
    const bool deductsVat = !(V->GetEntType() == etAGRO && V->GetAgroWithECXN());
    if (auto *family = dynamic_cast<TLeasingFamily *>(V->GetFamilies(kLeasingFamilyNo)))
        for (int k = 0; k < family->GetCount(); ++k)
            if (TLeasingItem *a = family->Agreement(k)) {
                if (TCustomLeasingItem *payments = a->FindSubItem(llPaymentsToPay))
                    for (int t = 1; t <= range; ++t)
                        leasing[size_t(t)] += ValueOf(payments, t, 0);
                if (TCustomLeasingItem *vat = a->FindSubItem(llPayValue); vat && deductsVat)
                    for (int t = 1; t <= range; ++t)
                        leasingVat[size_t(t)] += ValueOf(vat, t, 0);
            }
    add("leasing payments", false, leasing);
    add("VAT of the leasing payments", false, leasingVat);
    for (size_t t = 0; t < n; ++t)
        vatOwed[t] -= leasingVat[t];

    // Wages and taxes by their payment terms, the VAT by its rule.
    const qint16 costsNo = qint16(GetExpensesFamilyNo(V->GetEntType()));
    const auto accrualOf = [&](TKvorItem *Row) {
        Flow s(n);
        for (int t = 1; Row && t <= range; ++t)
            s[size_t(t)] = Row->GetSValue(t);
        return s;
    };
    const auto termsOf = [&](qint16 Group, qint16 Ident) {
        auto *terms = dynamic_cast<TPaymentItem *>(RowAt(V, kPaymentFamilyNo, Group, Ident));
        return terms && Live(terms) ? terms : nullptr;
    };
    {
        Flow wages = accrualOf(RowAt(V, costsNo, 0, 2));
        const Flow incomeTax = accrualOf(RowAt(V, 23, 0, 15));
        for (size_t t = 0; t < n; ++t)
            wages[t] -= incomeTax[t];
        TPaymentItem *salary = termsOf(0, 2);
        add("wages", false, salary ? PaidByTerms(salary, wages) : wages);
        TPaymentItem *taxTerms = termsOf(0, 15);
        add("income tax", false, taxTerms ? PaidByTerms(taxTerms, incomeTax) : incomeTax);
    }
    {
        Flow taxes(n);
        for (const auto &[group, ident] : {std::pair<qint16, qint16>{6, 35}, {48, 35}, {64, 0}})
            if (TKvorItem *total = RowAt(V, 23, group, ident))
                for (int k = 0; k < total->GetCount(); ++k) {
                    auto *tax = dynamic_cast<TKvorItem *>(total->GetItems(k));
                    if (!tax)
                        continue;
                    const Flow s = accrualOf(tax);
                    TPaymentItem *terms = termsOf(tax->GetGroupNo(), tax->GetIdentNo());
                    Add(taxes, terms ? PaidByTerms(terms, s) : s);
                }
        add("taxes", false, taxes);
        TPaymentItem *vatTerms = termsOf(0, 1);
        add("VAT to the budget", false, vatTerms ? PaidByTerms(vatTerms, vatOwed) : VatToBudget(V, vatOwed));
    }
    return terms;
}

// What period P receives less what it pays.
inline std::vector<Currency> NetFlows(TProject *V)
{
    std::vector<Currency> net(size_t(V->GetRange()) + 1);
    for (const Term &term : Terms(V))
        for (size_t t = 1; t < net.size(); ++t)
            net[t] += term.Received ? term.ByPeriod[t] : -term.ByPeriod[t];
    return net;
}

// The cash at the end of every period 0 to Range: the opening cash of the
// plan and the flows of the periods so far.
inline std::vector<Currency> CashByPeriod(TProject *V)
{
    std::vector<Currency> cash = NetFlows(V);
    if (auto *opening = dynamic_cast<TFinLocalInpItem *>(V->SearchObject(104, 0, 2600)))
        cash[0] = opening->GetFinData(0, 0);
    for (size_t t = 1; t < cash.size(); ++t)
        cash[t] += cash[t - 1];
    return cash;
}

} // namespace DirectCash
