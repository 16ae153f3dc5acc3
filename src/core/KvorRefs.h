#pragma once
// References to data-model objects that cannot dangle: an object clears every
// reference to it when it is destroyed, so a reference that outlives its
// object reads null. Windows and derived lists that point at rows which
// another window may delete (a detail window's root row, a statement line's
// arguments) hold such references. Copies refer to the same object.
//
// The references to one object form a list that starts beside the object (in
// the block of what few objects have, so that an object nobody refers to
// carries nothing more); attaching, detaching and the destructor's clearing
// cost a few pointer writes, and reading a reference is a pointer read. The model lives on one
// thread; references are neither attached nor read across threads.

#include "core/KvorObjects.h"

class TKvorObjectRef
{
public:
    TKvorObjectRef() = default;
    TKvorObjectRef(TKvorObject *Object) { Attach(Object); }
    TKvorObjectRef(const TKvorObjectRef &Other) { Attach(Other.FObject); }
    TKvorObjectRef(TKvorObjectRef &&Other) noexcept
    {
        Attach(Other.FObject);
        Other.Detach();
    }
    TKvorObjectRef &operator=(const TKvorObjectRef &Other)
    {
        Reset(Other.FObject);
        return *this;
    }
    TKvorObjectRef &operator=(TKvorObjectRef &&Other) noexcept
    {
        if (this != &Other) {
            Reset(Other.FObject);
            Other.Detach();
        }
        return *this;
    }
    ~TKvorObjectRef() { Detach(); }

    TKvorObject *Get() const { return FObject; }
    void Reset(TKvorObject *Object = nullptr)
    {
        if (Object != FObject) {
            Detach();
            Attach(Object);
        }
    }

private:
    friend class TKvorObject;

    void Attach(TKvorObject *Object) noexcept
    {
        FObject = Object;
        FPrev = nullptr;
        FNext = nullptr;
        if (!Object)
            return;
        TKvorObjectRef *&head = Object->FHandlers.Hold().Refs;
        FNext = head;
        if (FNext)
            FNext->FPrev = this;
        head = this;
    }
    void Detach() noexcept
    {
        if (!FObject)
            return;
        if (FPrev)
            FPrev->FNext = FNext;
        else
            FObject->FHandlers.Held()->Refs = FNext;
        if (FNext)
            FNext->FPrev = FPrev;
        FObject = nullptr;
        FPrev = nullptr;
        FNext = nullptr;
    }

    TKvorObject *FObject = nullptr;
    TKvorObjectRef *FPrev = nullptr;
    TKvorObjectRef *FNext = nullptr;
};

// The same for an object of a class below TKvorObject; it reads and converts
// as a plain pointer of that class.
template <class T>
class TKvorRef
{
public:
    TKvorRef() = default;
    TKvorRef(T *Object) : FRef(Object) {}
    TKvorRef &operator=(T *Object)
    {
        FRef.Reset(Object);
        return *this;
    }

    T *Get() const { return static_cast<T *>(FRef.Get()); }
    operator T *() const { return Get(); }
    T *operator->() const { return Get(); }

private:
    TKvorObjectRef FRef;
};
