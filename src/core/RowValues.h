#pragma once
// What most computations of rows start from: the value of a data kind of any
// row, and the failed assertion that names its place.

#include "core/Exceptions.h"
#include "core/KvorObjects.h"
#include "core/KvorTypes.h"

// The value of data kind J of period I; 0 for a missing object.
inline Currency KindOf(TKvorObject *Object, int I, int J)
{
    Currency value;
    if (Object)
        Object->GetData(value, I, J);
    return value;
}

// EAssertionFailed naming Place.
[[noreturn]] inline void Fail(const char *Place)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
}

// EAssertionFailed naming Place when the condition does not hold.
inline void Require(bool Condition, const char *Place)
{
    if (!Condition)
        throw EAssertionFailed(QStringLiteral("Assertion failure (%1)").arg(QLatin1StringView(Place)));
}

// EAssertionFailed with Text as its message when the condition does not hold.
inline void Require(bool Condition, const char16_t *Text)
{
    if (!Condition)
        throw EAssertionFailed(QString::fromUtf16(Text));
}
