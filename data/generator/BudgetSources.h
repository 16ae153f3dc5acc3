#pragma once
// The catalogue of budget settlement rows (family 10009 of the global
// information file), built from its text source:
//
//   budget.tsv    group  ident  parent  name  import
//
// one row a budget row in the order the window lists them; group 16 holds
// the receipts from the budget, group 32 the payments to it, each under its
// root row (ident 0, empty parent); parent is the ident of the parent row of
// the same group; import is the ident of the cash-flow row before the three
// rows (federal, regional, municipal) from which files of format 31 and older
// take the row's amounts, empty when the row takes none. The shipped
// cash-flow list keeps no rows split by budget, so the shipped rows import
// nothing.
//
// The first fault raises SourceError naming the file and line: a key given
// twice, a parent that is no earlier row of the group, a group without its
// root row.

#include "TsvSources.h"

#include <QString>

class TProjectManager;

// Adds the catalogue to the global families of a manager that holds none yet.
void BuildBudgetRows(const QString &SourcesFolder, TProjectManager &Manager);
