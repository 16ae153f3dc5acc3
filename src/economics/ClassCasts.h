#pragma once
// A checked cast for the costing loops, where the rows met at one place are
// of a few classes and are cast millions of times: the answer of
// dynamic_cast depends only on the class of the object, so each place keeps
// it for the class it met last and gives it again, as the same pointer
// adjustment, while objects of that class come. Each place keeps its own:
//     thread_local TClassCast<TKvorItem> asRow;
//     TKvorItem *row = asRow(object);

#include <cstddef>
#include <limits>
#include <typeinfo>

template <class To>
class TClassCast
{
public:
    // Used with one type of pointer only: the adjustment kept is from it.
    template <class From>
    To *operator()(From *Object)
    {
        if (!Object)
            return nullptr;
        const std::type_info *cls = &typeid(*Object);
        if (cls != FClass) {
            To *cast = dynamic_cast<To *>(Object);
            FShift = cast ? reinterpret_cast<const char *>(cast) - reinterpret_cast<const char *>(Object) : kNone;
            FClass = cls;
        }
        if (FShift == kNone)
            return nullptr;
        return reinterpret_cast<To *>(reinterpret_cast<char *>(Object) + FShift);
    }

private:
    static constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
    const std::type_info *FClass = nullptr;
    std::ptrdiff_t FShift = kNone;
};
