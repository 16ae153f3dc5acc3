#pragma once
// The linked children a host owns that stand outside its list: rows a family
// keeps for itself (internal totals, bases) after it took them out of its
// list with RemoveFromList. A walk over everything a variant owns visits a
// host's list and these.
//
// A child stops being one when it enters a list again or is destroyed; a
// child that got another owner is not answered for its former one.

#include <vector>

class TKvorObject;
class TKvorHostObject;

// Host's outside children, in the order they left its list.
std::vector<TKvorObject *> OutsideChildren(const TKvorHostObject *Host);

// Everything Host owns directly: the children of its list whose owner it is,
// in list order, then its outside children.
std::vector<TKvorObject *> OwnedChildren(TKvorHostObject *Host);
