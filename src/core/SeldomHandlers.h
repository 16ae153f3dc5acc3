#pragma once
// Handlers that few objects of a class are ever given (change, load and store
// events), kept apart from the object: each object holds one pointer in place
// of the room of every handler. The rows and links an evaluation walks by the
// ten thousand stay small, and so more of them stay in the caches.

#include <memory>
#include <utility>

template <class THandlers>
class TSeldomHandlers
{
public:
    // The handler Member; an empty one when none was set.
    template <class F>
    const F &Get(F THandlers::*Member) const
    {
        static const F none;
        return FHeld ? (*FHeld).*Member : none;
    }
    // Sets the handler Member; an empty handler takes no room of its own.
    template <class F>
    void Set(F THandlers::*Member, F Value)
    {
        if (!FHeld) {
            if (!Value)
                return;
            FHeld = std::make_unique<THandlers>();
        }
        (*FHeld).*Member = std::move(Value);
    }
    // Calls the handler Member when one is set.
    template <class F, class... A>
    void Fire(F THandlers::*Member, A &&...Args) const
    {
        if (!FHeld)
            return;
        if (const F &handler = (*FHeld).*Member)
            handler(std::forward<A>(Args)...);
    }
    // Every handler dropped: nothing fires any more.
    void Clear() { FHeld.reset(); }

    // The held block, null while nothing was set.
    THandlers *Held() const { return FHeld.get(); }
    // The held block, made on the first call.
    THandlers &Hold()
    {
        if (!FHeld)
            FHeld = std::make_unique<THandlers>();
        return *FHeld;
    }

private:
    std::unique_ptr<THandlers> FHeld;
};
