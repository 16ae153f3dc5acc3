#pragma once
// Small helpers the fixed-asset and investment rows and families share: the
// value of a data kind of any object, and the failed assertion that names a
// place given at run time.

#include "core/Exceptions.h"
#include "core/KvorObjects.h"

namespace AssetValues {

// The value of data kind J of period I; 0 for a missing object.
inline Currency KindOf(TKvorObject *Object, int I, int J)
{
    Currency value;
    if (Object)
        Object->GetData(value, I, J);
    return value;
}

// EAssertionFailed naming Place when the condition does not hold.
inline void Require(bool Condition, const char *Place)
{
    if (!Condition)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
}

} // namespace AssetValues
