#pragma once
// The tuning of which products share an indirect cost row, as the expense,
// labour and material windows run it: the products under the revenue row
// are offered with those the row is already spread over ticked, and the
// row's product links follow the user's choice.
//
// The tuning dialog belongs to the norms and allocation windows, which
// register it in IndirectCostsTuningDialog() at start. While it is missing,
// the command tells the user that the dialog is not available.

#include "economics/ui/ProductChoiceDlgs.h"

#include <functional>

class TCustomExpensesItem;

// Runs the dialog for Item over the products under GainSt; true on OK, the
// chosen flags of the entries then set.
using TIndirectCostsTuningProc = std::function<bool(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *Entries)>;

// The process-wide dialog; empty until the windows that own it register theirs.
TIndirectCostsTuningProc &IndirectCostsTuningDialog();

// Tunes Row over the products under GainSt (required); true when its product
// links changed, and the caller then evaluates what depends on them.
bool TuneIndirectCosts(TKvorItem *GainSt, TCustomExpensesItem *Row);
// The same through Dialog (titled Title when it is missing); PlanFilter
// leaves out, in plans, the products whose costs reach the row through others.
bool TuneProductShares(TKvorItem *GainSt, TCustomExpensesItem *Row, const TIndirectCostsTuningProc &Dialog,
                       const QString &Title, bool PlanFilter);

// The topmost ancestor of Row (or Row) below the first total, subtotal or
// group row: evaluating it brings its section up to date.
TKvorItem *TopRowBelowGroup(TKvorItem *Row);
