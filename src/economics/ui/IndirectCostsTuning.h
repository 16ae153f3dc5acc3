#pragma once
// The tuning of which products share an indirect cost row, as the expense,
// labour and material windows run it: the products under the revenue row
// are offered with those the row is already spread over ticked, and the
// row's product links follow the user's choice.
//
// The commands run the dialog through IndirectCostsTuningDialog(), which
// holds ExecIndirectCostsTuning.

#include "economics/ui/ProductChoiceDlgs.h"

#include <functional>

class TCustomExpensesItem;

// Runs the dialog for Item over the products under GainSt; true on OK, the
// chosen flags of the entries then set.
using TIndirectCostsTuningProc = std::function<bool(TKvorItem *GainSt, TKvorItem *Item, TProductChoiceList *Entries)>;

// The process-wide dialog: ExecIndirectCostsTuning.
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
