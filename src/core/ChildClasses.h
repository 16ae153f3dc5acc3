#pragma once
// The classes a host takes as children from a stream. A host class that
// registers none (nor any of its ancestors) takes every registered class;
// one that does refuses any other class as a damaged stream (EReadError
// naming the section), before anything of that class is made.

#include "core/KvorObjects.h"

#include <initializer_list>

class TKvorHostObject;

// Hosts of class Host, and of its descendants that register nothing of their
// own, take children of the classes Children and their descendants only.
// Registering again replaces the list.
void RegisterChildClasses(TKvorObjectClass Host, std::initializer_list<TKvorObjectClass> Children);
// Hosts of class Host, and of its descendants that register nothing of their
// own, take children of exactly the named classes, not of their descendants:
// a section names every row class it holds, wherever the class is defined.
// Registering again replaces the list.
void RegisterChildClassNames(TKvorObjectClass Host, std::initializer_list<const char *> Children);
// Whether a host of class Host takes a child of class Child.
bool HostTakesChildClass(TKvorObjectClass Host, TKvorObjectClass Child);
// The class registered under Name; null for an unknown name or a class that
// is not a data-model object.
TKvorObjectClass FindKvorClassType(const QString &Name);
// The read error of a stream that puts a child of ChildClass into Host, which
// does not take it: the section that holds Host named by its number. The
// classes go to the log.
QString ForeignChildMessage(const TKvorHostObject *Host, const QString &ChildClass);
