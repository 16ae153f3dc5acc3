#pragma once
// The classes a host takes as children from a stream. A host class that
// registers none (nor any of its ancestors) takes every registered class;
// one that does refuses any other class as a damaged stream (EReadError naming
// the file and the class), before anything of that class is made.

#include "core/KvorObjects.h"

class TStream;

#include <initializer_list>

// Hosts of class Host, and of its descendants that register nothing of their
// own, take children of the classes Children and their descendants only.
// Registering again replaces the list.
void RegisterChildClasses(TKvorObjectClass Host, std::initializer_list<TKvorObjectClass> Children);
// Whether a host of class Host takes a child of class Child.
bool HostTakesChildClass(TKvorObjectClass Host, TKvorObjectClass Child);
// The class registered under Name; null for an unknown name or a class that
// is not a data-model object.
TKvorObjectClass FindKvorClassType(const QString &Name);
// The read error of a stream that puts a child of ChildClass into a host of
// HostClass that does not take it, naming the file when the stream reads one.
QString ForeignChildMessage(TStream &Stream, const QString &ChildClass, const QString &HostClass);
