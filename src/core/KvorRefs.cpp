#include "core/KvorRefs.h"

// The object's side of its list of references: each one left reads null.
void TKvorObject::ClearReferences()
{
    THandlers *held = FHandlers.Held();
    for (TKvorObjectRef *ref = held ? held->Refs : nullptr; ref;) {
        TKvorObjectRef *next = ref->FNext;
        ref->FObject = nullptr;
        ref->FPrev = nullptr;
        ref->FNext = nullptr;
        ref = next;
    }
    if (held)
        held->Refs = nullptr;
}
