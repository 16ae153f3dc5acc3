#pragma once
// Global lists of catalogue rows that plan sections mirror, each built from
// its text source into a family of the global information file:
//
//   <list>.tsv    group  ident  parent  name  flags  itemflags  import
//
// one row a catalogue row in list order; parent is the ident of the row's
// parent in the same group (empty: none); flags are the letters of the row's
// economic flags; itemflags the row's item flags as a number (empty: 0);
// import names the row whose values the row takes as family/group/ident
// (empty: none).
//
// The first fault raises SourceError naming the file and line: a key given
// twice, a parent that is no earlier row of the group, an unknown flag
// letter, item flags or an import that are not numbers.

#include "TsvSources.h"

#include <QString>

class TFamily;
class TProjectManager;

// Fills List, an empty global family, from the source FileName of the folder.
void BuildGlobalItemList(const QString &SourcesFolder, const QString &FileName, TFamily *List);

// The lists of other cash flows (10031), opening debts (10032) and 10039.
void BuildOperationLists(const QString &SourcesFolder, TProjectManager &Manager);
