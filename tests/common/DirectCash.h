#pragma once
// The cash of a plan by the direct method: what each period receives less
// what it pays, summed from the plan's own sections and never from the lines
// of the forecast balance, so that a test can hold the balance's cash line
// against a second, independent figure (the identity of the assets and the
// liabilities cannot see a wrong figure that both sides carry).
//
// Received, with VAT where a partner pays it:
//  - from customers: paid at once, advances and repayments of their credits
//    (the cash-flow kinds 151, 152 and 156 of the summary (80; 12000, 1));
//  - the other income typed in "Прочая деятельность": the total (22; 16, 0)
//    less the rows the section fills itself (the result of a sale of assets
//    and the exchange differences of the loans move no money there);
//  - the proceeds of the fixed assets sold (kind 5 of (25; 8192, 0)) and,
//    in a production or agricultural plan, of the materials sold (kind 9 of
//    each material row);
//  - the VAT charged on these other sales and on the rent (23; 0, 25), which
//    comes in with them;
//  - the loans received (30; 0, 8), the opening receivables repaid
//    (32; 24, 100), (24, 200) and the other receipts (31; 16, 0).
// Paid:
//  - to suppliers of resources or goods and of fixed assets: paid at once,
//    advances and repayments (kinds 171 (181 for fixed assets), 172 and 176
//    of (80; 18000, 2) and (80; 24000, 3));
//  - at customs, for the imported materials: the duties and fees, the VAT
//    and the excise at customs (kinds 22 to 25 of each material row); for
//    the imported goods of a trade plan: the customs payments, the VAT and
//    the excise at customs (kinds 22, 24 and 25 of each goods row);
//  - the costs paid as they are incurred: the cost price less the materials
//    and goods (bought from suppliers), the wages and the payroll charges and
//    taxes (paid by their terms) and the depreciation (paid to no one); the
//    other costs and customs of the investments (kinds 11 and 22 of
//    (26; 4096, 0)); the other expenses typed: the total (22; 32, 0) less the
//    rows the section fills (the loss of a sale, the interest, the exchange
//    differences of the loans) and the taxes it lists;
//  - by their payment terms (data kind 61): the wages less the income tax
//    (37; 0, 2), the income tax (37; 0, 15), the taxes in the costs, among
//    the other expenses and from profit (23; 6, 35), (48, 35), (64, 0), and
//    the VAT paid to the budget (23; 0, 1);
//  - the loans repaid (30; 0, 15) and the interest paid (30; 0, 16), the
//    opening payables repaid (32; 48, 0), the other payments (31; 32, 0),
//    the dividends among them, and the other use of profit (34; 96, 33),
//    paid out as it is typed (the dividends the use of profit declares,
//    (34; 96, 21), are paid by the other payments, not again).

#include "core/FlagLetters.h"
#include "core/KvorItems.h"
#include "economics/MatResourceItems.h"
#include "shell/Projects.h"
#include "statements/FinLocalItems.h"

#include <tuple>
#include <vector>

namespace DirectCash {

inline TKvorItem *RowOf(TProject *V, qint16 Family, qint16 Group, qint16 Ident)
{
    return dynamic_cast<TKvorItem *>(V->SearchObject(Family, Group, Ident));
}

inline Currency KindAt(TKvorItem *Row, int Period, int Kind)
{
    Currency v;
    if (Row)
        Row->GetData(v, Period, Kind);
    return v;
}

inline Currency KindAt(TProject *V, qint16 Family, qint16 Group, qint16 Ident, int Period, int Kind)
{
    return KindAt(RowOf(V, Family, Group, Ident), Period, Kind);
}

// What the cost price charges that is not paid as it is incurred: the
// subtrees of the materials, the taxes, the wages and charges, the
// depreciation and the purchase cost of goods. The costs paid at once are the
// cost price less these (the sum is taken from the top, not row by row).
inline Currency CostsPaidOtherwise(TKvorItem *Row, int Period)
{
    if (!Row)
        return {};
    const qint16 group = Row->GetGroupNo(), ident = Row->GetIdentNo();
    const bool materials = group == 2 && ident == 91;
    const bool taxes = group == 4 && ident == 35;
    const bool charges = (group == 2 && ident == 27) || (group == 4 && ident == 9);
    const bool depreciation = group == 4 && ident == 12;
    const bool goods = Row->GetFamilyNo() == 35;
    if (materials || taxes || charges || depreciation || goods || Row->EcoFlagSet(efSALARY) ||
        Row->EcoFlagSet(efINSURANCETAX))
        return KindAt(Row, Period, 0);
    Currency sum;
    for (int k = 0; k < Row->GetCount(); ++k)
        sum += CostsPaidOtherwise(dynamic_cast<TKvorItem *>(Row->GetItems(k)), Period);
    return sum;
}

inline Currency CostsPaidAtOnce(TKvorItem *Row, int Period)
{
    return KindAt(Row, Period, 0) - CostsPaidOtherwise(Row, Period);
}

// The other income (Group 16) or expenses (32) the user types: the total
// less the rows the section fills itself (the result of a sale of assets,
// the interest, the exchange differences of the loans) and the taxes it
// lists among the expenses, which their own payment terms pay.
inline Currency TypedOperations(TProject *V, qint16 Group, int Period)
{
    TKvorItem *total = RowOf(V, 22, Group, 0);
    Currency sum = KindAt(total, Period, 0);
    const std::vector<qint16> filled = Group == 16 ? std::vector<qint16>{26, 32} : std::vector<qint16>{27, 20, 21, 34};
    for (qint16 ident : filled)
        sum -= KindAt(V, 22, Group, ident, Period, 0);
    for (int k = 0; total && k < total->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(total->GetItems(k)); child && child->GetFamilyNo() != 22)
            sum -= KindAt(child, Period, 0);
    return sum;
}

// The proceeds of the materials sold: what each material row under Row
// (the materials total of the costs) was sold for.
inline Currency MaterialsSold(TKvorItem *Row, int Period)
{
    Currency sum;
    for (int k = 0; Row && k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)); child && !child->FlagSet(kFlagDeleted)) {
            if (dynamic_cast<TMatResourcesItem *>(child))
                sum += KindAt(child, Period, 9);
            else
                sum += MaterialsSold(child, Period);
        }
    return sum;
}

// What the imported materials under Row (the materials total of the costs)
// pay at customs as they are bought: the duties and fees, the VAT and the
// excise at customs of each material row (their suppliers are paid the
// purchase alone).
inline Currency CustomsPaid(TKvorItem *Row, int Period)
{
    Currency sum;
    for (int k = 0; Row && k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)); child && !child->FlagSet(kFlagDeleted)) {
            if (dynamic_cast<TMatResourcesItem *>(child))
                sum += KindAt(child, Period, 22) + KindAt(child, Period, 23) + KindAt(child, Period, 24) +
                       KindAt(child, Period, 25);
            else
                sum += CustomsPaid(child, Period);
        }
    return sum;
}

// What the imported goods under Row (the goods total of a trade plan) pay at
// customs as they are bought: the customs payments, the VAT and the excise
// at customs of each goods row (their suppliers are paid the purchase alone).
inline Currency GoodsCustomsPaid(TKvorItem *Row, int Period)
{
    Currency sum;
    for (int k = 0; Row && k < Row->GetCount(); ++k)
        if (auto *child = dynamic_cast<TKvorItem *>(Row->GetItems(k)); child && !child->FlagSet(kFlagDeleted))
            sum += child->GetCount() > 0 ? GoodsCustomsPaid(child, Period)
                                         : KindAt(child, Period, 22) + KindAt(child, Period, 24) + KindAt(child, Period, 25);
    return sum;
}

// The cost price the profit of the plan charges: the second row the profit
// before tax adds up.
inline TKvorItem *CostPriceOf(TProject *V)
{
    TKvorItem *beforeTax = RowOf(V, 24, 128, 1);
    for (int k = 0; beforeTax && k < beforeTax->GetCount(); ++k)
        if (auto *row = dynamic_cast<TKvorItem *>(beforeTax->GetItems(k));
            row && row->GetFamilyNo() != 22 && row->GetGroupNo() == 6)
            return row;
    return nullptr;
}

// What period P receives less what it pays.
inline Currency NetFlow(TProject *V, int P)
{
    Currency in;
    TKvorItem *customers = RowOf(V, 80, 12000, 1);
    in += KindAt(customers, P, 151) + KindAt(customers, P, 152) + KindAt(customers, P, 156);
    in += TypedOperations(V, 16, P);
    in += KindAt(V, 25, 8192, 0, P, 5);
    if (V->GetEntType() == etPRODUCTION || V->GetEntType() == etAGRO)
        in += MaterialsSold(RowOf(V, 21, 2, 91), P);
    in += KindAt(V, 23, 0, 25, P, 0);
    in += KindAt(V, 30, 0, 8, P, 0);
    in += KindAt(V, 32, 24, 100, P, 0) + KindAt(V, 32, 24, 200, P, 0);
    in += KindAt(V, 31, 16, 0, P, 0);

    Currency out;
    TKvorItem *suppliers = RowOf(V, 80, 18000, 2), *investors = RowOf(V, 80, 24000, 3);
    out += KindAt(suppliers, P, 171) + KindAt(suppliers, P, 172) + KindAt(suppliers, P, 176);
    out += KindAt(investors, P, 181) + KindAt(investors, P, 172) + KindAt(investors, P, 176);
    out += CustomsPaid(RowOf(V, 21, 2, 91), P);
    out += GoodsCustomsPaid(RowOf(V, 35, 1, 0), P);
    out += CostsPaidAtOnce(CostPriceOf(V), P);
    out += KindAt(V, 26, 4096, 0, P, 11) + KindAt(V, 26, 4096, 0, P, 22);
    out += TypedOperations(V, 32, P);
    for (auto [family, group, ident] : {std::tuple<qint16, qint16, qint16>{37, 0, 2}, {37, 0, 15}, {23, 6, 35},
                                        {23, 48, 35}, {23, 64, 0}, {23, 0, 1}})
        out += KindAt(V, family, group, ident, P, 61);
    out += KindAt(V, 30, 0, 15, P, 0) + KindAt(V, 30, 0, 16, P, 0);
    out += KindAt(V, 32, 48, 0, P, 0);
    out += KindAt(V, 31, 32, 0, P, 0);
    out += KindAt(V, 34, 96, 33, P, 0);
    return in - out;
}

// The cash at the end of every period 0 to Range: the opening cash of the
// plan and the flows of the periods so far.
inline std::vector<Currency> CashByPeriod(TProject *V)
{
    std::vector<Currency> cash(size_t(V->GetRange() + 1));
    if (auto *opening = dynamic_cast<TFinLocalInpItem *>(V->SearchObject(104, 0, 2600)))
        cash[0] = opening->GetFinData(0, 0);
    for (int t = 1; t <= V->GetRange(); ++t)
        cash[size_t(t)] = cash[size_t(t - 1)] + NetFlow(V, t);
    return cash;
}

} // namespace DirectCash
