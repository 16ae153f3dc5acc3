#pragma once
// The global tax list (family 10023 of the global information file), the
// standard rows a plan's taxes section takes, built from its text source:
//
//   taxes.tsv    group  ident  parent  name  flags  import
//
// one row a tax in list order; parent is the ident of the row's parent in
// the same group (empty: none); flags are the letters of the row's economic
// flags; vat "y" marks a sub-row of the VAT total (0, 1); import names the
// row whose values the tax is charged on as family/group/ident (empty: none).
//
// The first fault raises SourceError naming the file and line: a key given
// twice, a parent that is no earlier row of the group, an unknown flag letter,
// an import that is not three numbers.

#include "TsvSources.h"

#include <QString>

class TProjectManager;

// Adds the list to the global families of a manager that holds none yet.
void BuildGlobalTaxList(const QString &SourcesFolder, TProjectManager &Manager);
