#pragma once
// Helpers of the reader of existing documents: element names without their
// prefixes and the tags they stand for.

#include "plessa/DocxTypes.h"

#include <QString>

// The name after its first ":", trimmed (the whole name, trimmed, without one).
QString StripPrefix(const QString &Name);
// The tag whose name without prefix equals the given one without prefix,
// letter case ignored; tgNone for any other name.
TXMLTag TagOfName(const QString &Name);
