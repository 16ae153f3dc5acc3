#pragma once
// The global information file (InputGlobalInfo.MNG) built from its text
// sources, with the program's own classes, so that the file is exactly what
// the project manager reads and writes.
//
//   catalogue/calendar.tsv           the finance calendar: one edition date a line
//   catalogue/10103/group-<n>.tsv    input catalogue lines of group n, one row per
//                                    line and range of editions; or, for the
//                                    single-column statements, one row a line
//                                    (ident, parent, name, flags, level, help)
//   catalogue/10107/group-<n>.tsv    output catalogue lines (fact), one row a line
//   catalogue/10108/group-<n>.tsv    output catalogue lines (plan)
//   catalogue/formulas.tsv           calculations and checks of the lines
//
// An input line's name goes into every edition of its row's range (a line
// exists in an edition exactly when it has a name there); its code, flags,
// level, order and help context go into the row's first edition only and
// stay in force until a later row of the line sets them again. The argument
// lists of input lines are read for their own edition only, so a formula row
// is written into every edition from its first up to the line's next row of
// the same use or the line's last edition; a row without arguments ends an
// earlier formula of the line. Single-column and output lines keep one description
// and their formulas stay in force from the edition of their row.
//
// The sources are checked as they are read; the first fault raises
// SourceError naming the file and line: an unknown flag letter, a date that
// is no edition of the calendar, a key given twice, an argument that names
// no line at an edition where the formula applies, a constant argument (a
// constant is an output line of kind 58, whose value the file keeps).

#include "TsvSources.h"

#include <QString>

class TProjectManager;

// Fills the calendar and the catalogue families (10103, 10107, 10108, in
// this order) of a manager that holds neither yet, and the cash-flow line
// list (10008, see CashFlowSources.h) when the folder has its source.
void BuildGlobalInfo(const QString &SourcesFolder, TProjectManager &Manager);
