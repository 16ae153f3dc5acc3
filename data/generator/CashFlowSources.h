#pragma once
// The global line list of the reported cash-flow statement (family 10008 of
// the global information file), built from its text source:
//
//   cashflow.tsv    group  ident  parent  class  name  code  flags
//
// one row a line of a layout of the form (group 16: the form in force from
// 1 April 2000, group 35: from 1 February 2011), in the order the form lists
// them; parent is the ident of the parent line of the same group (0: none);
// class is the line's class (TInpFactFlowItem, TSumFactFlowItem,
// TBegFactFlowItem, TAddFactFlowItem); flags are the letters of the cash-flow
// lines (G total, 1 subtotal, 2 sub-subtotal, - outflow, d no delete, D
// deleted, H hidden, y no data, s no sub-lines, ...). Every ident gets one
// data row (group 0), named after its first line and marked as an outflow
// when that line is one. The calendar of the layouts is the default one.
//
// The first fault raises SourceError naming the file and line: an unknown
// class or flag letter, a key given twice, a parent that is no earlier line
// of the group.

#include "TsvSources.h"

#include <QString>

class TProjectManager;

// Adds the list to the global families of a manager that holds none yet.
void BuildCashFlowLines(const QString &SourcesFolder, TProjectManager &Manager);
