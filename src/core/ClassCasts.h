#pragma once
// A checked cast for hot loops, where the objects met at one place are of a
// few classes and are cast millions of times: the answer of dynamic_cast
// depends only on the class of the object, so each place keeps it for every
// class it met and gives it again, as the same pointer adjustment, without
// walking the class tree. Each place keeps its own:
//     thread_local TClassCast<TKvorItem> asRow;
//     TKvorItem *row = asRow(object);
// What a place keeps is never freed: the rows that static objects own are
// destroyed after the thread's own objects at exit, and their destructors
// still cast through it. Nothing here then has a destructor to run.

#include <cstddef>
#include <limits>
#include <typeinfo>
#include <unordered_map>

template <class To>
class TClassCast
{
public:
    // Used with one type of pointer only: the adjustments kept are from it.
    template <class From>
    To *operator()(From *Object)
    {
        if (!Object)
            return nullptr;
        const std::type_info *cls = &typeid(*Object);
        if (cls != FLastClass) {
            if (!FShifts)
                FShifts = new std::unordered_map<const std::type_info *, std::ptrdiff_t>;
            auto known = FShifts->find(cls);
            if (known == FShifts->end()) {
                To *cast = dynamic_cast<To *>(Object);
                const std::ptrdiff_t shift =
                    cast ? reinterpret_cast<const char *>(cast) - reinterpret_cast<const char *>(Object) : kNone;
                known = FShifts->emplace(cls, shift).first;
            }
            FLastClass = cls;
            FLastShift = known->second;
        }
        if (FLastShift == kNone)
            return nullptr;
        return reinterpret_cast<To *>(reinterpret_cast<char *>(Object) + FLastShift);
    }

private:
    static constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
    std::unordered_map<const std::type_info *, std::ptrdiff_t> *FShifts = nullptr;
    const std::type_info *FLastClass = nullptr;
    std::ptrdiff_t FLastShift = kNone;
};
