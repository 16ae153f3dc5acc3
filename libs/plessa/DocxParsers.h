#pragma once
// Helpers of the reader of existing documents: element names without their
// prefixes and the tags they stand for, searches through the XML tree of a
// part, and attribute values read with a verdict.

#include "plessa/DocxTypes.h"

#include <QDomNode>
#include <QString>

#include <vector>

using TXMLTags = std::vector<TXMLTag>;

// The name after its first ":", trimmed (the whole name, trimmed, without one).
QString StripPrefix(const QString &Name);
// The tag whose name without prefix equals the given one without prefix,
// letter case ignored; tgNone for any other name.
TXMLTag TagOfName(const QString &Name);

// The node itself when its tag is one of the tags, else the first such node
// below it, depth first in document order; a null node when there is none.
QDomNode FindFirstTag(const QDomNode &Node, const TXMLTags &Tags);
// The same by the node's trimmed name, letter case ignored.
QDomNode FindNamedNode(const QDomNode &Node, const QString &Name);
// The first direct child whose tag is one of the tags, or whose trimmed
// name is the name; a null node when there is none.
QDomNode FindChildTag(const QDomNode &Node, const TXMLTags &Tags);
QDomNode FindChildNamed(const QDomNode &Node, const QString &Name);

// The texts of every "w:t" element at or below the node, in document order,
// joined.
QString GetNodeText(const QDomNode &Node);

// An attribute's value: false (with 0 or an empty text) when it is empty,
// and for a number, when it is no whole number.
bool ReadIntAttr(const QString &Value, int &Number);
bool ReadStrAttr(const QString &Value, QString &Text);
