#pragma once
// What a fuzz target asserts: a broken promise stops the run as a finding.

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
