#pragma once
// The part of a row of costs, or of other income and expenses, that money
// moves in its own period (data kind `eco::kKindPaidAtOnce`), which the cash
// of a plan's forecast balance reads.

#include "core/Currency.h"

class TKvorItem;

namespace eco {

// The rows of the cost price under Row that are paid as they are incurred:
// the materials and the goods (bought from suppliers by their terms), the
// wages, the charges on them and the taxes (paid by the payment terms) and the
// depreciation (paid to no one) are left out, each with its subtree.
Currency CostsPaidAtOnce(TKvorItem *Row, int I);

// The rows of other income or expenses under Row that the user types: a row
// the section fills itself (marked not editable) or lists from another
// section (a tax among the other expenses, paid by its terms) is left out, and
// so is a deleted row.
Currency OperationsPaidAtOnce(TKvorItem *Row, int I);

// The kind as a row answers it for period I: a row of other income and
// expenses by the second rule, the cost price of a plan (the rows of group 6
// of the costs or of the costs of trade) by the first; any other row, and any
// period outside the plan's, answers 0.
Currency PaidAtOnce(TKvorItem *Row, int I);

} // namespace eco
