#pragma once
// The global lists whose items a plan section mirrors (a global family
// numbered 10000 above the section): the rows of each list from its text
// source, one row an item in list order:
//
//   <list>.tsv    group  ident  parent  name  flags  help
//
// parent is the ident of the item's parent in the same group (empty: none);
// flags are the letters of the item's economic flags; help is the item's help
// context (empty: none).
//
// The first fault raises SourceError naming the file and line: a key given
// twice, a parent that is no earlier row of the group, an unknown flag letter.

#include "TsvSources.h"

#include "core/KvorTypes.h"

#include <QString>

#include <set>
#include <utility>

class TFamily;
class TProjectManager;

// The creation record of row Row of a list source whose first columns are
// group, ident, parent, name and flags; Keys holds the keys of the rows
// before it and takes this one's. Its order is its place in the source.
TEcoItemCreateStruct ListRowRecord(const TsvSource &Src, std::size_t Row, std::set<std::pair<qint16, qint16>> &Keys);

// Fills the global list List (of no items yet) from the source file.
void BuildGlobalList(const QString &SourceFile, TFamily *List);

// The mirrored lists of the plan sections, each from its source in the folder:
// profit.tsv (10024) and useprofit.tsv (10034).
void BuildMirroredLists(const QString &SourcesFolder, TProjectManager &Manager);
