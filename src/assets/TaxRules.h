#pragma once
// The rules by which the tax rows get their base, rate, amount and amount
// paid for each period. A rule is an evaluation handler of one row (row,
// first period, last period): the tax row binds the rule of its key when it
// is initialised, the tax section binds the rules of its own total rows.
//
// Every tax row runs its rule when it is evaluated, in the tax section's
// evaluation or earlier through a row of the costs that takes its amount.
// A row without payment terms (the VAT total, the VAT paid later) computes
// what is paid by its paid-value rule after its amounts.

#include "core/KvorItems.h"

class TKvorHostObject;

// Month (1..12) of a date.
// The period's date (the first day after it) lies in January, April, July or October.
bool ClosesQuarter(TKvorObject *Item, int I);

// The rule a tax row of this key is bound to; empty for the other keys.
TEvaluateProc TaxRuleForKey(qint16 Group, qint16 Ident);

// Rules bound by key.
void ImportNDSEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The VAT total (0, 1): in each period the VAT charged on sales less the VAT
// of the resources and fixed assets bought (negative when that is greater),
// as the partners' totals split it over their parts; its paid-value rule
// pays it to the budget.
void NDSTotalEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void SalaryTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void SalaryTaxPartEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void SalaryBaseTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void ExcessBaseTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void SalaryExtraTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void SumTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The bases of the insurance contributions (0, 200)..(0, 203): the payroll's
// base of their fund as the labour rows work it out.
void ContributionBaseEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// Amounts paid (kind 61): the VAT total and the tax paid 1.5 months after accrual.
void NDSPaidEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void DelayedPaidEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The land tax of one plot.
void OneLandTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);

// Rules of the tax section's own rows.
void SumRealizeEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void CostTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void PropertyTaxBaseEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
void PropertyTaxEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The unified agricultural tax in the cost price (cost-price rows of ident 40).
void ECXNCostEvaluate(TKvorItem *Item, int FromIndex, int ToIndex);
// The advances of the property tax paid in the part of the year before a
// plan that starts inside it, N periods long.
Currency GetSumPaidTax(TKvorObject *Item, int N);

// The rate of the insurance contributions total (6, 9) as the sum of its
// sub-rows' rates, for the periods FromIndex..ToIndex dated after 2010.
void InitSalaryTaxesRates(TKvorHostObject *Taxes, int FromIndex, int ToIndex);
// The rates of the insurance contributions total Total (6, 9) and of its
// pension part (6, 101) in the periods FromIndex..ToIndex dated after 2010,
// as their rules work them out from the rates typed below them. The payroll
// reads the total's rate in those periods before the taxes are evaluated.
void SalaryTaxRates(TKvorItem *Total, int FromIndex, int ToIndex);
