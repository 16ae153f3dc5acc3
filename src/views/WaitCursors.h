#pragma once
// The hourglass while the program is busy. A scope holds it with TWaitCursor;
// calls that cannot hold a scope (a busy state switched on in one call and
// off in another) use the nesting counter: the hourglass shows from the first
// "busy" to the last matching "done", and an unmatched "done" takes back
// nothing that others showed.

class TWaitCursor
{
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// Busy shows the hourglass once more, done takes one back.
void SetNestedWaitCursor(bool Busy);
// How many "busy" calls are still not taken back.
int NestedWaitCursorDepth();
